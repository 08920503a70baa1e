/*
 * Fills an editable combo with the billing banks and turns the text the user leaves in it back
 * into a bank code. The constructor builds the widgets and then loads the list; saving checks the
 * text against that list, asks for confirmation and writes the code through the reference the
 * caller passed. The caller looks at that string, not at the dialog's result, so it must be empty
 * on every path but a confirmed save.
 */
#include "billing/frm_cbanc.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "billing/recorre_files.h"
#include "forms/centrar_form.h"
#include "forms/entry_behaviour.h"
#include "forms/guarda_finestra.h"
#include "forms/imatges_barra.h"
#include "moc_frm_cbanc.cpp"

namespace orvalda {

frmcbanc::frmcbanc(Context& context, QString& canviBanc, QWidget* parent)
    : QDialog(parent), context_(context), CanviBanc(canviBanc) {
    setObjectName(QStringLiteral("frmcbanc"));
    setWindowTitle(QStringLiteral("Canvi de domicialiació bancària"));
    // Cleared up front because Esc and the title bar's close button do not go through
    // cmdSortir_Click.
    CanviBanc.clear();

    Label1 = new QLabel(QStringLiteral("Sel·leccionar nou Banc"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    comboBanc = new QComboBox(this);
    comboBanc->setObjectName(QStringLiteral("comboBanc"));
    comboBanc->setEditable(true);
    // Typed text is only a search: Enter must not add it as an entry, which would carry no bank
    // code.
    comboBanc->setInsertPolicy(QComboBox::NoInsert);
    comboBanc->setMinimumWidth(260);
    Label1->setBuddy(comboBanc);
    cmdGravar = BotoImatgeRegistre(this, QStringLiteral("cmdGravar"), QStringLiteral("Aceptar"));
    cmdGravar->setToolTip(QStringLiteral("Gravar"));
    cmdSortir = BotoImatgeRegistre(this, QStringLiteral("cmdSortir"), QStringLiteral("Salida"));
    cmdSortir->setToolTip(QStringLiteral("Sortir"));
    connect(cmdGravar, &QPushButton::clicked, this, &frmcbanc::cmdGravar_Click);
    connect(cmdSortir, &QPushButton::clicked, this, &frmcbanc::cmdSortir_Click);

    auto* botons = new QHBoxLayout;
    botons->addStretch();
    botons->addWidget(cmdGravar);
    botons->addWidget(cmdSortir);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(comboBanc);
    layout->addLayout(botons);
    enterMovesFocus(*this);
    Form_Load();
    adjustSize();
    CentrarForm(*this);
}

void frmcbanc::Form_Load() {
    GuardaFinestra(context_, [this] {
        comboBanc->clear();
        Statement bancs = context_.Connexio.prepare(
            QStringLiteral("select CodiBancFact, Descripcio from BancsFact  Order by Descripcio"));
        RecorreFiles(bancs, {}, [this](const Statement& fila) {
            comboBanc->addItem(fila.column(1).toString(), fila.column(0).toString());
            return true;
        });
        // The first entry added to an empty combo becomes current; -1 undoes that, so no bank is
        // proposed by default.
        comboBanc->setCurrentIndex(-1);
    });
}

void frmcbanc::cmdGravar_Click() {
    GuardaFinestra(context_, [this] {
        // Looks up the text, not the current index, since the user may have typed it; case is
        // ignored, so "caixa" finds "Caixa".
        const int entrada = comboBanc->findText(comboBanc->currentText(), Qt::MatchFixedString);
        if (comboBanc->currentText().isEmpty() || entrada < 0) {
            context_.dialogs.messageBox(QStringLiteral("Ha de sel·leccionar un banc!!"), msg::OKOnly | msg::Exclamation,
                                        QStringLiteral("Error"));
            return;
        }
        if (context_.dialogs.messageBox(QStringLiteral("Està segur de canviar el codi del banc?"),
                                        msg::YesNo | msg::Question, QStringLiteral("Gravar Dades")) != msg::Yes)
            return;
        CanviBanc = comboBanc->itemData(entrada).toString();
        accept();
    });
}

void frmcbanc::cmdSortir_Click() {
    CanviBanc.clear();
    reject();
}

}  // namespace orvalda
