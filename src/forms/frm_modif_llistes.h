// `frmModifLlistes`: the editor of one list column (a row of `Llistes`). It
// offers the fields of the list's query, proposes the position of a new
// column, and keeps the initial-order mark on one column per list.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class QAbstractItemView;

namespace orvalda {

struct Context;

class frmModifLlistes : public QDialog {
    Q_OBJECT
public:
    // `grdLlistes`: the columns grid whose current row is modified.
    frmModifLlistes(Context& context, QAbstractItemView* grdLlistes, QWidget* parent = nullptr);

    // True: the next save adds a column; False: it modifies the one shown.
    bool Afegint = true;

    int Mostrar();

    QLabel* Label1 = nullptr;
    QComboBox* comboTaules = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtOrdre = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* comboCamps = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* txtTitol = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtTamany = nullptr;
    QCheckBox* chkOrdreInicial = nullptr;
    QPushButton* Aceptar = nullptr;
    QPushButton* Cancelar = nullptr;

public slots:
    void Form_Load();
    void Form_Activate();
    void comboTaules_Click();
    void comboCamps_Click();
    void Aceptar_Click();
    void Cancelar_Click();

private:
    Context& context_;
    QAbstractItemView* grdLlistes_;
};

}  // namespace orvalda
