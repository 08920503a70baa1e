// `frmcbanc` ("Canvi de domicialiació bancària"): the chooser of the billing
// bank that the collections window moves its selected receipts to. It hands
// its answer back in the caller's `CanviBanc`: the chosen bank's code after
// the user confirms, "" when the user leaves in any other way.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "data/context.h"

namespace orvalda {

class frmcbanc : public QDialog {
    Q_OBJECT
public:
    // `canviBanc`: the caller's variable; set to "" now and to the chosen code on a confirmed save.
    frmcbanc(Context& context, QString& canviBanc, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QComboBox* comboBanc = nullptr;  // shows Descripcio, holds CodiBancFact
    QPushButton* cmdGravar = nullptr;
    QPushButton* cmdSortir = nullptr;

public slots:
    void Form_Load();
    void cmdGravar_Click();
    void cmdSortir_Click();

private:
    Context& context_;
    QString& CanviBanc;
};

}  // namespace orvalda
