// `frmOffline` ("Programar torn off-line"): programs one turnstile of the
// "Quimbra" hub to work without the turnstile computer. It configures the
// turnstile for offline work with the readers ticked, clears its card list
// and loads the cards of the current members marked for offline use, up to
// 100. Start-up opens it instead of the main window for "/t".
//
// It talks to the hub through the console's own line class, on a port,
// timers and flags of its own. The port stays open until the window closes,
// so another turnstile can be programmed after this one.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <array>
#include <optional>

#include "access/linia_concentrador.h"
#include "data/context.h"

namespace orvalda {

class frmOffline : public QDialog {
    Q_OBJECT
public:
    static inline const QString kCanal = QStringLiteral("Cal seleccionar un canal de comunicacions");
    static inline const QString kNumeroTorn = QStringLiteral("Cal indicar un número de torn");
    static inline const QString kLector = QStringLiteral("Quina mena de lector hi ha connectat en aquest torn?");
    static inline const QString kConcentrador = QStringLiteral("No trobo el concentrador. Està connectat?");
    static inline const QString kTorn = QStringLiteral("No trobo el torn. Està connectat?");
    static inline const QString kConfigurar = QStringLiteral("No puc configurar el torn.");
    static inline const QString kEsborrar = QStringLiteral("No puc esborrar la llista de targes del torn.");
    static inline const QString kMesDe100 =
        QStringLiteral("Hi ha més de 100 targes. Sols han quedat enregistrades les 100 primeres.");
    static inline const QString kCorrecte = QStringLiteral("Programació realitzada correctament");
    static inline const QString kConsultaTarges =
        QStringLiteral("Select Tarja From Socis Where DataBaixa Is Null And Not Tarja Is Null And OffLine<>0");

    explicit frmOffline(Context& context, QWidget* parent = nullptr);
    ~frmOffline() override;

    // (0) "Canal de comunicacions:": "CAP", "COM1" to "COM4"; the position is the port number.
    std::array<QComboBox*, 1> comboFields{};
    // (0) "Nº de torn:"
    std::array<QLineEdit*, 1> txtFields{};
    // (0) "Lector de proximitat:", (1) "Lecctor de targes:"
    std::array<QCheckBox*, 2> chkFields{};
    QPushButton* Aceptar = nullptr;
    QPushButton* Salida = nullptr;
    LiniaConcentrador commTorns;

    // "No puc escriure la tarja <position> (<10 digits>) en el torn."
    static QString ErrorEscriptura(int posicio, const QString& registre);
    // A card code the turnstile cannot hold; nothing has been sent.
    static QString TarjaNoValida(const QString& Tarja);

public slots:
    void Form_Load();
    void Aceptar_Click();
    void Salida_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The card records to store, in the query's order, and whether the
    // query held more than fit; nothing (after its message) when a code
    // cannot be stored.
    struct Targes {
        QStringList registres;
        bool sobren = false;
    };
    std::optional<Targes> llegeixTarges();
    void programa();
    void missatge(const QString& text, int icona);

    Context& context_;
};

}  // namespace orvalda
