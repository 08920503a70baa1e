/*
 * Edits one row of `ImpressionsPerOrdinador`, the printer used for a pair of key and computer.
 * `Mostrar` fills the lists in `Form_Load`, puts the opener's values in the boxes in
 * `Form_Activate`, then runs the window modally. `Aceptar_Click` checks the right and the three
 * fields, and `grava` looks the pair up in the table before it adds or updates. A save does not
 * close the window: it clears `Afegint`, so later saves update the same row until `Cancelar_Click`
 * rejects the dialog.
 */
#include "reports/frm_impresio_especifica.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/context.h"
#include "data/record_helpers.h"
#include "data/recordset.h"
#include "forms/activar_botons.h"
#include "forms/centrar_form.h"
#include "forms/entry_behaviour.h"
#include "forms/estat_edicio.h"
#include "forms/guarda_finestra.h"
#include "forms/imatges_barra.h"
#include "forms/limit_caracters.h"
#include "forms/text_helpers.h"
#include "reports/finestres_informes.h"
#include "moc_frm_impresio_especifica.cpp"

namespace orvalda {
namespace {

constexpr int kMidaOrdinador = 50;  // `ImpressionsPerOrdinador.Ordinador`

}  // namespace

frmImpresioEspecifica::frmImpresioEspecifica(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmImpresioEspecifica"));
    construeix();
}

void frmImpresioEspecifica::construeix() {
    auto* g = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblFields(%1)").arg(i));
        lblFields_[static_cast<size_t>(i)] = label;
        g->addWidget(label, i, 0);
    }
    cmbClaus = new QComboBox(this);
    cmbClaus->setObjectName(QStringLiteral("cmbClaus"));
    cmbClaus->setEditable(false);
    g->addWidget(cmbClaus, 0, 1);
    txtOrdinador_ = new QLineEdit(this);
    txtOrdinador_->setObjectName(QStringLiteral("txtFields(1)"));
    LimitaCaracters(*txtOrdinador_, kMidaOrdinador);
    g->addWidget(txtOrdinador_, 1, 1);
    cmbImpresora = new QComboBox(this);
    cmbImpresora->setObjectName(QStringLiteral("cmbImpresora"));
    // Editable, so a printer missing from this station's list can still be named; `NoInsert` keeps
    // Enter from adding the typed text to the list.
    cmbImpresora->setEditable(true);
    cmbImpresora->setInsertPolicy(QComboBox::NoInsert);
    cmbImpresora->setMinimumWidth(Twips(3600));
    g->addWidget(cmbImpresora, 2, 1);
    g->setColumnStretch(1, 1);

    auto* peu = PeuAceptarCancelar(this, Aceptar, Cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addStretch();
    layout->addLayout(peu);

    connect(Aceptar, &QPushButton::clicked, this, &frmImpresioEspecifica::Aceptar_Click);
    connect(Cancelar, &QPushButton::clicked, this, &frmImpresioEspecifica::Cancelar_Click);
    enterMovesFocus(*this);
    selectAllOnFocus(*txtOrdinador_);
}

int frmImpresioEspecifica::Mostrar() {
    Form_Load();
    // Must follow `Form_Load`, which clears the printer box and leaves it with no current item: in
    // the other order the opener's printer would be lost.
    Form_Activate();
    return context_.dialogs.showModal(*this);
}

void frmImpresioEspecifica::Form_Load() {
    CentrarForm(*this);
    setWindowTitle(QStringLiteral("Modificar desti de impressió"));
    lblFields(0)->setText(QStringLiteral("Clau:"));
    lblFields(1)->setText(QStringLiteral("Ordinador:"));
    lblFields(2)->setText(QStringLiteral("Impressora:"));
    Aceptar->setToolTip(QStringLiteral("Gravar els canvis"));
    Cancelar->setToolTip(QStringLiteral("Sortir"));
    MostrarBotonsEdicio(*this, LletraAcces(context_.AccessosUsuari, kPosicioInformes));

    cmbImpresora->clear();
    cmbImpresora->addItems(context_.Impressions.ImpressoresOferides());
    // Qt makes the first item current when an empty combo box is filled; -1 undoes that, so no
    // printer is proposed by itself.
    cmbImpresora->setCurrentIndex(-1);

    cmbClaus->clear();
    // Added before the query, so "*" heads the list and can be picked even when there are no
    // definitions.
    cmbClaus->addItem(QStringLiteral("*"));
    GuardaFinestra(context_, [this] {
        Recordset claus(context_.Connexio,
                        QStringLiteral("Select Clau From ImpressionsDefinicioGeneral Order by Clau"));
        for (; !claus.eof(); claus.moveNext()) cmbClaus->addItem(claus.value(0).toString());
    });
    cmbClaus->setCurrentIndex(-1);
    if (!TreuBlancs(Clau).isEmpty()) {
        int posicio = cmbClaus->findText(Clau, Qt::MatchExactly);
        // A row whose definition another station deleted still shows its key.
        if (posicio < 0) {
            cmbClaus->addItem(Clau);
            posicio = cmbClaus->count() - 1;
        }
        cmbClaus->setCurrentIndex(posicio);
    }
}

void frmImpresioEspecifica::Form_Activate() {
    txtOrdinador_->setText(Ordinador);
    cmbImpresora->setEditText(Impresora);
    // Key and computer identify the row, so they are open only while adding. When changing,
    // `grava` looks the row up by these two texts and has to find the one that was opened.
    cmbClaus->setEnabled(Afegint);
    txtOrdinador_->setEnabled(Afegint);
}

void frmImpresioEspecifica::missatge(const QString& text) {
    context_.dialogs.messageBox(text, msg::OKOnly | msg::Critical, QString());
}

void frmImpresioEspecifica::Aceptar_Click() {
    if (!TeEscripturaInformes(context_)) return;
    if (TreuBlancs(cmbClaus->currentText()).isEmpty() || TreuBlancs(txtOrdinador_->text()).isEmpty() ||
        TreuBlancs(cmbImpresora->currentText()).isEmpty()) {
        missatge(kTotsElsCampsObligatoris);
        return;
    }
    GuardaFinestra(context_, [this] { grava(); });
}

void frmImpresioEspecifica::grava() {
    Clau = cmbClaus->currentText();
    // In capitals before the lookup as well as the write: "pc01" typed when "PC01" is stored for
    // the same key is looked up as "PC01" and reported as a duplicate.
    Ordinador = txtOrdinador_->text().toUpper();
    Impresora = cmbImpresora->currentText();
    const QString clau = Clau, ordinador = Ordinador, impresora = Impresora;
    // One lookup serves both cases: adding requires that it finds no row, changing requires that
    // it finds one.
    Recordset fila(context_.Connexio,
                   QStringLiteral("Select * From ImpressionsPerOrdinador Where Clau = ? And Ordinador = ?"),
                   {clau, ordinador});
    if (Afegint) {
        if (!fila.eof()) {
            fila.close();
            missatge(kRegistreDuplicat);
            return;
        }
        // False ends the save before a field is set, and `Afegint` stays True, so the next click
        // is still an add.
        if (!AfegirRegistre(context_, fila)) return;
    } else if (fila.eof()) {
        // Deleted by another station while the window showed it.
        missatge(kElementDesaparegut);
        return;
    }
    try {
        // The row being changed was found by these same two values, so only a new row needs them
        // written.
        if (Afegint) {
            fila.setValue(QStringLiteral("Clau"), clau);
            fila.setValue(QStringLiteral("Ordinador"), ordinador);
        }
        fila.setValue(QStringLiteral("Impressora"), impresora);
    } catch (const Error&) {
        // A value that does not fit its column: nothing is written.
        fila.cancelUpdate();
        // Passed on to the guard in `Aceptar_Click`, skipping the lines below that clear
        // `Afegint`: after a failed add the key and the computer can still be corrected.
        throw;
    }
    if (!GravarRegistre(context_, fila)) return;
    // From now on the window changes the row it wrote.
    Afegint = false;
    cmbClaus->setEnabled(false);
    txtOrdinador_->setEnabled(false);
}

void frmImpresioEspecifica::Cancelar_Click() { reject(); }

}  // namespace orvalda
