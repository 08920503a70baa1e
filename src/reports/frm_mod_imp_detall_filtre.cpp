/*
 * Builds the filter window, fills it from the database and writes one `ImpressionsFiltres` row
 * back. `Mostrar` runs `Form_Load`, which lists the level's columns when adding or reads the
 * stored row when editing, and then shows the window. Two lists work as a pair: `comboCamps` shows
 * the columns, and the hidden `comboCampsTipus` holds their kinds under the same item numbers.
 * `Aceptar_Click` checks the access right, then the contents, and only then calls `grava`; it does
 * not close the window. Changing the type shows or hides `Frame1`, so the order in which the
 * loaders fill the boxes matters.
 */
#include "reports/frm_mod_imp_detall_filtre.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/columnes_consulta.h"
#include "data/context.h"
#include "data/record_helpers.h"
#include "data/recordset.h"
#include "data/sql_helpers.h"
#include "forms/activar_botons.h"
#include "forms/bloquejar_controls.h"
#include "forms/centrar_form.h"
#include "forms/entry_behaviour.h"
#include "forms/estat_edicio.h"
#include "forms/guarda_finestra.h"
#include "forms/imatges_barra.h"
#include "forms/text_helpers.h"
#include "reports/cadena_valors.h"
#include "reports/consultes_informe.h"
#include "reports/finestres_informes.h"
#include "reports/rutines_impressions.h"
#include "moc_frm_mod_imp_detall_filtre.cpp"

namespace orvalda {

frmModImpDetallFiltre::frmModImpDetallFiltre(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmModImpDetallFiltre"));
    construeix();
}

void frmModImpDetallFiltre::construeix() {
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblFields(%1)").arg(i));
        lblFields_[static_cast<size_t>(i)] = label;
    }
    // Each list gets the window as its owner and an object name; its place in a layout comes
    // later, and `comboCampsTipus` gets none because it stays hidden.
    auto llista = [this](const char* nom) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(nom));
        return combo;
    };
    comboCamps = llista("comboCamps");
    comboCamps->setMinimumWidth(Twips(3600));
    comboCampsTipus = llista("comboCampsTipus");
    comboCampsTipus->hide();
    comboTipus = llista("comboTipus");
    txtTitol = new QLineEdit(this);
    txtTitol->setObjectName(QStringLiteral("txtFields(0)"));

    auto* g = new QGridLayout;
    g->addWidget(lblFields(2), 0, 0);
    g->addWidget(comboCamps, 0, 1);
    g->addWidget(lblFields(0), 1, 0);
    g->addWidget(comboTipus, 1, 1);
    g->addWidget(lblFields(1), 2, 0);
    g->addWidget(txtTitol, 2, 1);
    g->setColumnStretch(1, 1);

    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    {
        auto* v = new QVBoxLayout(Frame1);
        v->setContentsMargins(0, 0, 0, 0);
        // The label moves into `Frame1` so that hiding the frame hides the caption together with
        // its text box.
        lblFields_[3]->setParent(Frame1);
        v->addWidget(lblFields(3));
        txtContingut = new QPlainTextEdit(Frame1);
        txtContingut->setObjectName(QStringLiteral("txtFields(1)"));
        // Tab leaves the box instead of writing a tab character into the query.
        txtContingut->setTabChangesFocus(true);
        v->addWidget(txtContingut);
    }

    // `Aceptar` and `Cancelar` are null until this call, so it has to come before the connections
    // below.
    auto* peu = PeuAceptarCancelar(this, Aceptar, Cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addWidget(Frame1, 1);
    layout->addLayout(peu);
    resize(Twips(6600), Twips(4800));

    // `currentIndexChanged` also fires when code changes the index, not just on a user's choice;
    // that is why the loaders block signals while they refill a list.
    connect(comboCamps, &QComboBox::currentIndexChanged, this, &frmModImpDetallFiltre::comboCamps_Click);
    connect(comboTipus, &QComboBox::currentIndexChanged, this, &frmModImpDetallFiltre::comboTipus_Click);
    connect(Aceptar, &QPushButton::clicked, this, &frmModImpDetallFiltre::Aceptar_Click);
    connect(Cancelar, &QPushButton::clicked, this, &frmModImpDetallFiltre::Cancelar_Click);
    enterMovesFocus(*this);
    selectAllOnFocus(*txtTitol);
}

// Loading and saving reach the database through this wrapper. The callers ignore the returned
// flag, so `Form_Load` carries on with its next steps whatever it says.
bool frmModImpDetallFiltre::guarda(const std::function<void()>& work) { return GuardaFinestra(context_, work); }

void frmModImpDetallFiltre::missatge(const QString& text, int icona) {
    context_.dialogs.messageBox(text, msg::OKOnly | icona, QString());
}

// The window is filled before it is shown, so the public variables must already be set:
// `Form_Load` reads `Afegint` to choose its path.
int frmModImpDetallFiltre::Mostrar() {
    Form_Load();
    return context_.dialogs.showModal(*this);
}

void frmModImpDetallFiltre::Form_Load() {
    CentrarForm(*this);
    {
        // Without the blocker, filling the list would select its first entry and run
        // `comboTipus_Click`, which could hide the frame and empty the contents before anything is
        // loaded.
        const QSignalBlocker blocker(comboTipus);
        comboTipus->clear();
        comboTipus->addItems(TextosTipusFiltre());
        comboTipus->setCurrentIndex(-1);
    }
    PosarTextos();
    // Without the right to change reports the window only shows.
    MostrarBotonsEdicio(*this, LletraAcces(context_.AccessosUsuari, kPosicioInformes));
    if (Afegint) {
        // Nothing of an earlier opening stays behind, even when the level has no query.
        comboCamps->clear();
        comboCampsTipus->clear();
        txtContingut->clear();
        guarda([this] { carregaColumnes(); });
        // A new filter starts with no type chosen, so the contents box stays hidden until the
        // drop-down type is picked.
        Frame1->hide();
        txtTitol->clear();
    } else {
        guarda([this] { carregaFiltre(); });
        // A stored filter's column never changes.
        BloquejaControl(*comboCamps, true);
    }
}

void frmModImpDetallFiltre::PosarTextos() {
    setWindowTitle(QStringLiteral("Filtre"));
    Aceptar->setToolTip(QStringLiteral("Grabar"));
    Cancelar->setToolTip(QStringLiteral("Salir"));
    lblFields(0)->setText(QStringLiteral("Tipus Camp:"));
    lblFields(1)->setText(QStringLiteral("Títol:"));
    lblFields(2)->setText(QStringLiteral("Nom Camp:"));
    lblFields(3)->setText(QStringLiteral("Contingut:"));
}

// The stored filter: its column alone in the list, with its kind; the type
// chosen by the text the opener gave, then the title and contents.
void frmModImpDetallFiltre::carregaFiltre() {
    comboCamps->clear();
    // Both lists get a single item numbered 0, the same pairing by number that `carregaColumnes`
    // uses for a whole query.
    comboCamps->addItem(NomCamp, 0);
    comboCampsTipus->clear();
    Recordset filtre(context_.Connexio,
                     QStringLiteral("Select Titol, InstruccioSQL, TipusCamp From ImpressionsFiltres "
                                    "Where Clau = ? And NumCos = ? And NomCamp = ?"),
                     {Clau, NumCos, NomCamp});
    if (filtre.eof() || filtre.value(2).isNull()) return;  // removed meanwhile: nothing more is shown
    // The stored kind goes into the hidden list because `grava` writes `TipusCamp` from there; an
    // edit therefore saves the same kind again.
    comboCampsTipus->addItem(filtre.value(2).toString(), 0);
    comboCamps->setCurrentIndex(0);
    comboCampsTipus->setCurrentIndex(0);
    // The type is looked up by its text, not by the stored number. If the text is not in the list,
    // the index stays at -1 and `ValidaFiltre` refuses the save until a type is chosen.
    const int tipus = comboTipus->findText(Descripcio, Qt::MatchExactly);
    if (tipus >= 0) comboTipus->setCurrentIndex(tipus);
    // Set after the type: a stored text shows even where the type hides it.
    if (!filtre.value(0).isNull()) txtTitol->setText(filtre.value(0).toString());
    if (!filtre.value(1).isNull()) txtContingut->setPlainText(filtre.value(1).toString());
}

// The columns of the level's source query, each with the kind of its data,
// learnt by preparing the query's one-row form, never by running it.
void frmModImpDetallFiltre::carregaColumnes() {
    const auto consulta = ConsultaNivell(context_.Connexio, Clau, NumCos);
    // A level with no query, or a blank one, leaves both lists as `Form_Load` emptied them, so no
    // column can be chosen and the save is refused.
    if (!consulta || TreuBlancs(*consulta).isEmpty()) return;
    const std::vector<FieldInfo> columnes = ColumnesNivell(context_.Connexio, *consulta);
    const QSignalBlocker blocker(comboCamps);
    comboCamps->clear();
    comboCampsTipus->clear();
    // The position becomes the item number in both lists. The third column, for example, is number
    // 2 in `comboCamps` and its kind is number 2 in `comboCampsTipus`.
    for (int i = 0; i < static_cast<int>(columnes.size()); ++i) {
        const FieldInfo& camp = columnes[static_cast<size_t>(i)];
        comboCamps->addItem(IndexCampsTaula(camp, true, *consulta), i);
        comboCampsTipus->addItem(TipusCampFiltre(camp.adoType()), i);
    }
    // Qt selects the first item added to an empty list. Going back to -1 makes the user choose a
    // column, and the save check relies on that to notice a missing choice.
    comboCamps->setCurrentIndex(-1);
    comboCampsTipus->setCurrentIndex(-1);
}

void frmModImpDetallFiltre::comboCamps_Click() {
    // The kind is found by item number, so the two lists need not be in the same order. Clearing
    // `comboCamps` also lands here with index -1, and then nothing changes.
    const int posicio = comboCampsTipus->findData(comboCamps->currentData());
    if (comboCamps->currentIndex() >= 0 && posicio >= 0) comboCampsTipus->setCurrentIndex(posicio);
}

void frmModImpDetallFiltre::comboTipus_Click() {
    const int tipus = comboTipus->currentIndex();
    // No type chosen: the frame and its text stay as they are.
    if (tipus < 0) return;
    if (tipus == kTipusFiltreDesplegable) {
        Frame1->show();
        return;
    }
    Frame1->hide();
    // Only a drop-down has contents, so moving to another type erases them; going back to the
    // drop-down type shows an empty box.
    txtContingut->clear();
}

bool frmModImpDetallFiltre::ValidaFiltre() {
    // A flag gathers the result instead of an early return, so a missing title and a bad query are
    // both reported in one save.
    bool correcte = true;
    if (TreuBlancs(comboCamps->currentText()).isEmpty() || TreuBlancs(comboTipus->currentText()).isEmpty() ||
        TreuBlancs(txtTitol->text()).isEmpty()) {
        missatge(kCampObligatoriBuit, msg::Critical);
        correcte = false;
    }
    const bool buit = TreuBlancs(txtContingut->toPlainText()).isEmpty();
    if (comboTipus->currentIndex() == kTipusFiltreDesplegable) {
        if (buit) {
            missatge(QStringLiteral("Ha de indicar una ordre SQL vàlida"), msg::Critical);
            correcte = false;
        } else if (!ValidaContingut()) {
            correcte = false;
        }
    } else if (!buit) {
        missatge(QStringLiteral("Les instruccions SQL només són vàlides per a camps desplegables"), msg::Critical);
        correcte = false;
    }
    return correcte;
}

bool frmModImpDetallFiltre::ValidaContingut() {
    const QString contingut = TreuBlancs(txtContingut->toPlainText());
    // The first six letters decide, in upper or lower case: "select a, b from t" is checked as a
    // query, and a text with another beginning as a value list.
    if (contingut.left(6).toUpper() == QLatin1String("SELECT")) {
        // Prepared as one read-only statement, never run: the check needs
        // only its columns, and a drop-down must not change anything.
        std::vector<FieldInfo> columnes;
        try {
            columnes = ColumnesConsulta(context_.Connexio, SQLPrimerRegistre(contingut));
        } catch (const Error&) {
            missatge(kInstruccioSQLIncorrecta, msg::Critical);
            return false;
        }
        if (columnes.size() != 2) {
            missatge(QStringLiteral("La instrucció SQL ha de incorporar 2 camps"), msg::NoIcon);
            return false;
        }
        return true;
    }
    if (CadenaValorsCorrecta(contingut)) return true;
    missatge(QStringLiteral("La cadena de valors no és correcta"), msg::Critical);
    return false;
}

void frmModImpDetallFiltre::Aceptar_Click() {
    // The right is tested again at the click, in addition to the locking done when the window
    // loads.
    if (!TeEscripturaInformes(context_)) return;
    if (!ValidaFiltre()) return;
    guarda([this] { grava(); });
}

void frmModImpDetallFiltre::grava() {
    const QString columna = comboCamps->currentText();
    // One search serves both cases: when adding, the row must not exist yet; when editing, it must
    // still be there.
    Recordset filtre(context_.Connexio,
                     QStringLiteral("Select * From ImpressionsFiltres Where Clau = ? And NumCos = ? And NomCamp = ?"),
                     {Clau, NumCos, TreuBlancs(columna)});
    if (Afegint) {
        // A second save from the same window finds the row it wrote.
        if (!filtre.eof()) {
            missatge(kClauDuplicada, msg::Critical);
            return;
        }
        if (!AfegirRegistre(context_, filtre)) return;
    } else if (filtre.eof()) {
        missatge(QStringLiteral("El camp indicat no existeix"), msg::Critical);
        return;
    }
    try {
        // The three key columns are written for a new row only. An edit leaves them alone, in line
        // with the locked column list.
        if (Afegint) {
            filtre.setValue(QStringLiteral("Clau"), Clau);
            filtre.setValue(QStringLiteral("NumCos"), NumCos);
            filtre.setValue(QStringLiteral("NomCamp"), columna);
        }
        filtre.setValue(QStringLiteral("Titol"), txtTitol->text());
        // The position in the list is what gets stored, so changing the order of
        // `TextosTipusFiltre` would change the meaning of rows already saved.
        filtre.setValue(QStringLiteral("TipusDada"), comboTipus->currentIndex());
        filtre.setValue(QStringLiteral("TipusCamp"), comboCampsTipus->currentText());
        filtre.setValue(QStringLiteral("InstruccioSQL"), txtContingut->toPlainText());
    } catch (const Error&) {
        // Drops the half-filled row before the error goes on to `guarda`, so no pending change is
        // left on the recordset.
        filtre.cancelUpdate();
        throw;
    }
    GravarRegistre(context_, filtre);
}

void frmModImpDetallFiltre::Cancelar_Click() { reject(); }

int frmModImpDetallFiltre::Obre(Context& context, QWidget* parent, bool afegint, const QString& clau, int numCos,
                                const QString& nomCamp, const QString& descripcio) {
    frmModImpDetallFiltre filtre(context, parent);
    filtre.Afegint = afegint;
    filtre.Clau = clau;
    filtre.NumCos = numCos;
    filtre.NomCamp = nomCamp;
    filtre.Descripcio = descripcio;
    return filtre.Mostrar();
}

}  // namespace orvalda
