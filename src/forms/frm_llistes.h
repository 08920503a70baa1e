// `frmLlistes`: the list definitions window. Two tabs list the definitions
// (`SeleccioLlistes`) and their columns (`Llistes`); the editors open from
// here to add or modify one row, and rows are deleted here with their
// confirmations. Users without write access see the rows but no editing
// buttons.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "data/connection.h"
#include "platform/error.h"

namespace orvalda {

struct Context;
class ModelConsulta;

class frmLlistes : public QDialog {
    Q_OBJECT
public:
    explicit frmLlistes(Context& context, QWidget* parent = nullptr);
    ~frmLlistes() override;

    // Loads the window and shows it modally through the dialog port.
    int Mostrar();

    QTabWidget* SSTab1 = nullptr;
    QTableView* grdDefs = nullptr;
    QTableView* grdLlistes = nullptr;
    QPushButton* Altas2 = nullptr;
    QPushButton* Borrar2 = nullptr;
    QPushButton* Altas = nullptr;
    QPushButton* Borrar = nullptr;
    QPushButton* Cancelar = nullptr;

    ModelConsulta& dcDefs() const { return *dcDefs_; }
    ModelConsulta& dcLlistes() const { return *dcLlistes_; }

public slots:
    void Form_Load();
    void Altas2_Click();
    void Borrar2_Click();
    void Altas_Click();
    void Borrar_Click();
    void Cancelar_Click();
    void grdDefs_DblClick();
    void grdLlistes_DblClick();

private:
    void ModificaDefinicio(bool afegint);
    void ModificaColumna(bool afegint);
    void Refresca(ModelConsulta& model, QTableView& grid);
    void MostraError(const Error& error);

    Context& context_;
    Connection connexio_;  // the grids read on a connection of the window's own
    ModelConsulta* dcDefs_ = nullptr;
    ModelConsulta* dcLlistes_ = nullptr;
};

}  // namespace orvalda
