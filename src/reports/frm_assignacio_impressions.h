// `frmAssignacioImpressions` ("Assignació d'impressores"): with the
// printer-kind switch on, the printer named in a report definition stands for
// a kind of printer, and each computer (or every computer, "*") maps that
// kind to one of its installed printers with a tray, a paper and an
// orientation: one row of `ImpressionsAssignacions`. The catalogue sets the
// public variables, then calls `Mostrar`. After the first save of a new
// mapping the window edits that row.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <vector>

#include "reports/capacitats_impressora.h"

namespace orvalda {

struct Context;

inline const QString kInformacioEnregistrada = QStringLiteral("Informació enregistrada");
inline const QString kTipusJaDefinit =
    QStringLiteral("Aquest tipus d'impressora ja està definit per a aquest ordinador");

class frmAssignacioImpressions : public QDialog {
    Q_OBJECT
public:
    explicit frmAssignacioImpressions(Context& context, QWidget* parent = nullptr);

    // Set by the opener before `Mostrar`.
    QString NomImpresoraAssignar;  // the kind to edit; adding, a kind to propose ("" none)
    int AmplePaperAssignar = 0;    // tenths of a millimetre of a paper to preselect; 0 none
    int AltPaperAssignar = 0;
    bool Afegint = false;
    QString Ordinador;  // "*" every computer; after a save, the computer of the row written

    // Loads the window and shows it modally through the dialog port.
    int Mostrar();

    // 0 "Vertical", 1 "Horitzontal", 2 every computer ("Todos"), 3 this computer.
    QRadioButton* optFields(int index) const { return optFields_.at(static_cast<size_t>(index)); }
    QLabel* lblLabels(int index) const { return lblLabels_.at(static_cast<size_t>(index)); }
    QLabel* lblFields(int index) const { return index == 0 ? lblMidaDemanada_ : nullptr; }
    QComboBox* cmbTipusImpresora = nullptr;
    QComboBox* cmbImpresora = nullptr;
    QComboBox* cmbSafates = nullptr;
    QComboBox* cmbPaper = nullptr;
    QLabel* lblTamanyPaper = nullptr;
    QGroupBox* frameOrdinador = nullptr;
    QGroupBox* frameOrientacio = nullptr;
    QPushButton* Aceptar = nullptr;
    QPushButton* Cancelar = nullptr;

public slots:
    void Form_Load();
    void cmbImpresora_Click();
    void cmbPaper_Click();
    void cmbSafates_Click();
    void optFields_Click();
    void Aceptar_Click();
    void Cancelar_Click();

private:
    void construeix();
    void PosarTextos();
    void MostraTamanyPaper();
    void SeleccionaPaper();
    void carregaFila();
    void grava();
    void missatge(const QString& text, int icona);

    Context& context_;
    std::array<QRadioButton*, 4> optFields_{};
    std::array<QLabel*, 7> lblLabels_{};
    QLabel* lblMidaDemanada_ = nullptr;
    std::vector<DadesSafata> Safates;
    std::vector<DadesPaper> Papers;
    int SafataSeleccionada = -1;  // index into Safates; -1 none
    int PaperSeleccionat = -1;    // index into Papers; -1 none
};

}  // namespace orvalda
