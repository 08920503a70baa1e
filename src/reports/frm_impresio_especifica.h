// `frmImpresioEspecifica` ("Modificar desti de impressió"): the printer one
// computer uses for one report, or for all its reports with the key "*" (a
// row of `ImpressionsPerOrdinador`). Adding, the key is picked from the
// definitions and the computer typed; changing, only the printer. After the
// first save of a new row the window changes that row. The catalogue sets
// the public variables, then calls `Mostrar`.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <functional>

namespace orvalda {

struct Context;

inline const QString kTotsElsCampsObligatoris = QStringLiteral("Tots els camps són obligatoris.");
inline const QString kRegistreDuplicat = QStringLiteral("Registre duplicat");

class frmImpresioEspecifica : public QDialog {
    Q_OBJECT
public:
    explicit frmImpresioEspecifica(Context& context, QWidget* parent = nullptr);

    // Set by the opener before `Mostrar`; a save sets them to what was
    // stored (the computer in capitals) and `Afegint` to False.
    bool Afegint = false;
    QString Clau;
    QString Ordinador;
    QString Impresora;

    // Loads the window and shows it modally through the dialog port.
    int Mostrar();

    QLabel* lblFields(int index) const { return lblFields_.at(static_cast<size_t>(index)); }
    // `txtFields(1)`, the computer: the window's one text box.
    QLineEdit* txtFields(int index) const { return index == 1 ? txtOrdinador_ : nullptr; }
    QComboBox* cmbClaus = nullptr;      // "*" and the definitions' keys; pick only
    QComboBox* cmbImpresora = nullptr;  // the installed printers; a name may be typed
    QPushButton* Aceptar = nullptr;
    QPushButton* Cancelar = nullptr;

public slots:
    void Form_Load();
    void Form_Activate();
    void Aceptar_Click();
    void Cancelar_Click();

private:
    void construeix();
    void grava();
    void missatge(const QString& text);

    Context& context_;
    std::array<QLabel*, 3> lblFields_{};
    QLineEdit* txtOrdinador_ = nullptr;
};

}  // namespace orvalda
