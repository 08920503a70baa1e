/*
 * Fills two column lists, one from the parent level's query and one from the body's, and stores
 * the chosen pair with its separator as a row of `ImpressionsRelacions`. `Mostrar` calls
 * `Form_Load` for the texts and button state and then `Form_Activate` for the data, before the
 * window is shown. `Aceptar_Click` requires the access right and both columns, then hands the
 * write to `grava`. `Afegint` and `NumLinia` carry the state between them: a successful first save
 * turns the window from adding to editing the same row.
 */
#include "reports/frm_mod_imp_relacions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/columnes_consulta.h"
#include "data/context.h"
#include "data/record_helpers.h"
#include "data/recordset.h"
#include "data/sql_helpers.h"
#include "forms/activar_botons.h"
#include "forms/centrar_form.h"
#include "forms/entry_behaviour.h"
#include "forms/estat_edicio.h"
#include "forms/guarda_finestra.h"
#include "forms/imatges_barra.h"
#include "forms/text_helpers.h"
#include "reports/finestres_informes.h"
#include "reports/model_items.h"
#include "reports/rutines_impressions.h"
#include "moc_frm_mod_imp_relacions.cpp"

namespace orvalda {
namespace {

// Selects the entry that holds the text; a text the list lacks leaves it as it was.
void triaText(QComboBox* combo, const Value& valor) {
    // A null column in the stored row selects nothing, so the list keeps the empty choice
    // `Form_Activate` gave it.
    if (valor.isNull()) return;
    const int posicio = combo->findText(valor.toString(), Qt::MatchExactly);
    if (posicio >= 0) combo->setCurrentIndex(posicio);
}

}  // namespace

frmModImpRelacions::frmModImpRelacions(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmModImpRelacions"));
    construeix();
}

void frmModImpRelacions::construeix() {
    auto* g = new QGridLayout;
    // Label i sits on grid row i: the two lists take rows 0 and 1 and the separator row 2, so the
    // numbers of the labels and boxes must keep matching.
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblFields(%1)").arg(i));
        lblFields_[static_cast<size_t>(i)] = label;
        g->addWidget(label, i, 0);
    }
    for (int i = 0; i < 2; ++i) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("comboCamps(%1)").arg(i));
        combo->setMinimumWidth(Twips(3600));
        comboCamps_[static_cast<size_t>(i)] = combo;
        g->addWidget(combo, i, 1);
    }
    txtSeparador_ = new QLineEdit(this);
    txtSeparador_->setObjectName(QStringLiteral("txtFields(0)"));
    g->addWidget(txtSeparador_, 2, 1);
    g->setColumnStretch(1, 1);

    // Gives `Aceptar` and `Cancelar` their buttons; the connections below need them.
    auto* peu = PeuAceptarCancelar(this, Aceptar, Cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addStretch();
    layout->addLayout(peu);

    connect(Aceptar, &QPushButton::clicked, this, &frmModImpRelacions::Aceptar_Click);
    connect(Cancelar, &QPushButton::clicked, this, &frmModImpRelacions::Cancelar_Click);
    enterMovesFocus(*this);
    selectAllOnFocus(*txtSeparador_);
}

bool frmModImpRelacions::guarda(const std::function<void()>& work) { return GuardaFinestra(context_, work); }

int frmModImpRelacions::Mostrar() {
    Form_Load();
    // Called by hand after `Form_Load`, which empties the separator of a new relation; in the
    // other order, the data step would come before the window's texts and button state are set.
    Form_Activate();
    return context_.dialogs.showModal(*this);
}

void frmModImpRelacions::Form_Load() {
    CentrarForm(*this);
    setWindowTitle(QStringLiteral("Modificar relacions de impressió"));
    lblFields(0)->setText(QStringLiteral("Camp 1:"));
    lblFields(1)->setText(QStringLiteral("Camp 2:"));
    lblFields(2)->setText(QStringLiteral("Separador:"));
    Aceptar->setToolTip(QStringLiteral("Gravar els canvis"));
    Cancelar->setToolTip(QStringLiteral("Sortir"));
    MostrarBotonsEdicio(*this, LletraAcces(context_.AccessosUsuari, kPosicioInformes));
    // Only a new relation is cleared here; when editing, `Form_Activate` puts the stored separator
    // in the box.
    if (Afegint) txtSeparador_->clear();
}

void frmModImpRelacions::Form_Activate() {
    guarda([this] {
        Connection& connexio = context_.Connexio;
        // The parent's columns by the names its query gives them.
        comboCamps(0)->clear();
        // A level without a query passes on an empty text, so the loop needs no separate case for
        // it.
        for (const FieldInfo& camp : ColumnesNivell(connexio, ConsultaNivell(connexio, Clau, NumCos1).value_or(QString())))
            comboCamps(0)->addItem(camp.name);
        // Undoes the automatic choice of the first item. A stored column that has since left the
        // query then shows as no choice, and `Aceptar_Click` asks for one instead of saving the
        // wrong column.
        comboCamps(0)->setCurrentIndex(-1);
        // The body's columns by table and column; a computed one is not offered.
        const QString consultaCos = ConsultaNivell(connexio, Clau, NumCos2).value_or(QString());
        comboCamps(1)->clear();
        for (const FieldInfo& camp : ColumnesNivell(connexio, consultaCos)) {
            const QString origen = IndexCampsTaula(camp, false, consultaCos);
            if (!TreuBlancs(origen).isEmpty()) comboCamps(1)->addItem(origen);
        }
        comboCamps(1)->setCurrentIndex(-1);

        if (Afegint) {
            // One more than the highest number in use between these two levels: with 1, 2 and 5
            // stored, the new one is 6, and gaps are not filled. It is provisional, as `grava`
            // counts again.
            NumLinia = static_cast<int>(connexio
                                            .scalar(QStringLiteral("Select Max(NumLinia) From ImpressionsRelacions "
                                                                   "Where Clau = ? And NumCos1 = ? And NumCos2 = ?"),
                                                    {Clau, NumCos1, NumCos2})
                                            .toLong()) +
                       1;
            // A new relation has no row to read, so both lists stay without a choice.
            return;
        }
        Recordset relacio(connexio,
                          QStringLiteral("Select NomCamp1, NomCamp2, Separador From ImpressionsRelacions "
                                         "Where Clau = ? And NumCos1 = ? And NumCos2 = ? And NumLinia = ?"),
                          {Clau, NumCos1, NumCos2, NumLinia});
        if (relacio.eof()) return;  // removed meanwhile: the boxes stay as they are
        // This must come after the lists are filled, because `triaText` can only select a text
        // that is already there.
        triaText(comboCamps(0), relacio.value(0));
        triaText(comboCamps(1), relacio.value(1));
        if (!relacio.value(2).isNull()) txtSeparador_->setText(relacio.value(2).toString());
    });
}

void frmModImpRelacions::Aceptar_Click() {
    if (!TeEscripturaInformes(context_)) return;
    // Both columns are required; the separator is not checked and may be empty.
    if (TreuBlancs(comboCamps(1)->currentText()).isEmpty() || TreuBlancs(comboCamps(0)->currentText()).isEmpty()) {
        context_.dialogs.messageBox(kCalPosarCamp, msg::OKOnly | msg::Critical, QString());
        return;
    }
    guarda([this] { grava(); });
}

void frmModImpRelacions::grava() {
    Connection& connexio = context_.Connexio;
    // The mode is read once, so that the steps below agree on it even though a successful save
    // changes `Afegint` at the end.
    const bool nou = Afegint;
    if (nou) {
        // Numbered again at the write: another station may have added one meanwhile.
        NumLinia = static_cast<int>(connexio
                                        .scalar(QStringLiteral("Select Max(NumLinia) From ImpressionsRelacions "
                                                               "Where Clau = ? And NumCos1 = ? And NumCos2 = ?"),
                                                {Clau, NumCos1, NumCos2})
                                        .toLong()) +
                   1;
    }
    // For a new relation the search uses the number just counted and the row is added to this
    // recordset; for an edit it must find the existing row.
    Recordset relacio(connexio,
                      QStringLiteral("Select * From ImpressionsRelacions "
                                     "Where Clau = ? And NumCos1 = ? And NumCos2 = ? And NumLinia = ?"),
                      {Clau, NumCos1, NumCos2, NumLinia});
    if (nou) {
        if (!AfegirRegistre(context_, relacio)) return;
    } else if (relacio.eof()) {
        context_.dialogs.messageBox(kElementDesaparegut, msg::OKOnly | msg::Critical, QString());
        return;
    }
    try {
        // The key is written once, when the row is created; later saves change just the two
        // columns and the separator.
        if (nou) {
            relacio.setValue(QStringLiteral("Clau"), Clau);
            relacio.setValue(QStringLiteral("NumCos1"), NumCos1);
            relacio.setValue(QStringLiteral("NumCos2"), NumCos2);
            relacio.setValue(QStringLiteral("NumLinia"), NumLinia);
        }
        // The list texts are stored as they are shown, and `Form_Activate` later looks for these
        // same texts. If the lists began to write column names differently, relations already
        // stored would no longer be selected.
        relacio.setValue(QStringLiteral("NomCamp1"), comboCamps(0)->currentText());
        relacio.setValue(QStringLiteral("NomCamp2"), comboCamps(1)->currentText());
        relacio.setValue(QStringLiteral("Separador"), txtSeparador_->text());
    } catch (const Error&) {
        // Discards the partly set row, then lets the error travel on to `guarda`.
        relacio.cancelUpdate();
        throw;
    }
    // After a failed write `Afegint` stays True, so the next Aceptar counts a new number and tries
    // to add again. After a good one, it finds the row by `NumLinia` and updates it.
    if (!GravarRegistre(context_, relacio)) return;
    // From now on the window edits the relation it wrote.
    if (nou) Afegint = false;
}

void frmModImpRelacions::Cancelar_Click() { reject(); }

}  // namespace orvalda
