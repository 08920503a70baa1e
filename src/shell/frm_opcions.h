// `frmOpcions` ("Paràmetres generals"): the settings all stations share and
// that pricing, the turnstile console and billing use: tariffs and time
// bands, minutes, VAT, report keys, the invoice series and counters, the site
// code and the master card. It shows what `Configuracio` holds now; "Gravar"
// checks every value, writes in one transaction only what changed in this
// visit, and puts the values into `Parametres` at once.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "data/context.h"

namespace orvalda {

class frmOpcions : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNumCamps = 35;
    // Field indexes: (0) grace, (1) minimum, (2) billing unit, (3) VAT,
    // (4) series, (5) invoice number, (6)-(9) report keys, (10) last member
    // code, (11) site code, (12) master card, (13) tariffs, (14) bands, then
    // the matrix: "Fins a" of band b at 15 + 5 (b - 1), its price under
    // tariff t right after it.
    static constexpr int campLimit(int tram) { return 15 + 5 * (tram - 1); }
    static constexpr int campPreu(int tram, int tarifa) { return campLimit(tram) + tarifa; }

    explicit frmOpcions(Context& context, QWidget* parent = nullptr);

    std::array<QLineEdit*, kNumCamps> txtFields{};
    // Ticked, "Gravar" removes the master card.
    QCheckBox* chkTreureTarja = nullptr;
    QPushButton* Aceptar = nullptr;
    QPushButton* Salida = nullptr;

    // The last key pressed was the numeric keypad's decimal key.
    bool PuntDecimal = false;

public slots:
    void Form_Load();
    void Aceptar_Click();
    void Salida_Click();
    void ObreMatriu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Valors;
    bool llegeix(Valors& valors);
    void grava(const Valors& valors);
    void refusa(int camp, const QString& text);
    bool canviat(int camp) const;

    Context& context_;
    std::array<QString, kNumCamps> mostrats_;  // each field's text when loaded or last saved
    QString tarjaDesada_;                      // the master card's stored form when loaded
};

}  // namespace orvalda
