// `frmConfigTorn` ("Configurar els torns"): the settings of turnstiles 1 to
// 20, one at a time: in use, kind, and which readers it has. It edits the four
// arrays of `Parametres` in place and writes no store: the station settings
// window, which opens it, saves the arrays on accept or restores them on
// cancel.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "data/context.h"

namespace orvalda {

class frmConfigTorn : public QDialog {
    Q_OBJECT
public:
    explicit frmConfigTorn(Context& context, QWidget* parent = nullptr);

    // (0) "Fer servir:", (1) "Té lector de targes:", (2) "Té lector de proximitat:"
    std::array<QCheckBox*, 3> chkFields{};
    // (0) "Tipus de torn:": "Cap", "Entrada", "Sortida", "Porta"; the position is the kind.
    std::array<QComboBox*, 1> comboFields{};
    // (0) the number of the turnstile shown.
    std::array<QLabel*, 1> lblFields{};
    QPushButton* Aceptar = nullptr;
    QPushButton* Salida = nullptr;
    QPushButton* Siguiente = nullptr;
    QPushButton* Previo = nullptr;

    int TornActual() const { return tornActual_; }
    // Whether the kind list takes no change from the user (a turnstile out of use).
    bool tipusBloquejat() const;

public slots:
    void Form_Load();
    void MostraTorn();
    void Siguiente_Click();
    void Previo_Click();
    void Aceptar_Click();
    void Salida_Click();
    void chkFields_Click(int index);

private:
    Context& context_;
    int tornActual_ = 0;
};

}  // namespace orvalda
