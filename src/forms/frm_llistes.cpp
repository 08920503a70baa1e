/*
 * Runs the window that lists the list definitions on one tab and their columns on another, and
 * lets the user add, modify or delete them. Both grids show models that read through the window's
 * own connection, while the deletions here run on the shared connection of the context. A change
 * therefore reaches the grids by a requery, which the handlers request once the editor has closed
 * or the deletion has been answered. Mostrar loads the window before showing it, since the
 * constructor only builds the widgets, models and signal connections.
 */
#include "forms/frm_llistes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "data/context.h"
#include "forms/activar_botons.h"
#include "forms/amplada_columnes.h"
#include "forms/centrar_form.h"
#include "forms/combo_llistes.h"
#include "forms/estat_edicio.h"
#include "forms/frm_modif_def_llistes.h"
#include "forms/frm_modif_llistes.h"
#include "forms/imatges_barra.h"
#include "forms/model_consulta.h"
#include "moc_frm_llistes.cpp"

namespace orvalda {
namespace {

const QString kSqlDefs = QStringLiteral("SELECT Llista, SQL FROM SeleccioLlistes ORDER BY Llista");
// The column order matters: titles, the format of column 5 and the deletion of a column address
// the result by position, with Llista at 0, NumCamp at 1 and OrdreInicial at 5.
const QString kSqlLlistes = QStringLiteral(
    "SELECT Llista, NumCamp, NomCamp, Titol, Tamany, OrdreInicial FROM Llistes ORDER BY Llista, NumCamp");

}  // namespace

frmLlistes::frmLlistes(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmLlistes"));
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    auto* definicions = new QWidget;
    grdDefs = GraellaConsulta(definicions, QStringLiteral("grdDefs"));
    Altas2 = BotoImatgeRegistre(definicions, QStringLiteral("Altas2"), QStringLiteral("Altas"));
    Borrar2 = BotoImatgeRegistre(definicions, QStringLiteral("Borrar2"), QStringLiteral("Borrar"));
    auto* botonsDefs = new QHBoxLayout;
    botonsDefs->addWidget(Altas2);
    botonsDefs->addWidget(Borrar2);
    botonsDefs->addStretch();
    auto* pagina0 = new QVBoxLayout(definicions);
    pagina0->addWidget(grdDefs);
    pagina0->addLayout(botonsDefs);

    auto* camps = new QWidget;
    grdLlistes = GraellaConsulta(camps, QStringLiteral("grdLlistes"));
    Altas = BotoImatgeRegistre(camps, QStringLiteral("Altas"), QStringLiteral("Altas"));
    Borrar = BotoImatgeRegistre(camps, QStringLiteral("Borrar"), QStringLiteral("Borrar"));
    auto* botonsCamps = new QHBoxLayout;
    botonsCamps->addWidget(Altas);
    botonsCamps->addWidget(Borrar);
    botonsCamps->addStretch();
    auto* pagina1 = new QVBoxLayout(camps);
    pagina1->addWidget(grdLlistes);
    pagina1->addLayout(botonsCamps);

    // The two pages were created without a parent; adding them hands them to the tab widget. Their
    // texts stay empty until Form_Load sets them by index, 0 for definitions and 1 for columns.
    SSTab1->addTab(definicions, QString());
    SSTab1->addTab(camps, QString());
    Cancelar = BotoImatgeRegistre(this, QStringLiteral("Cancelar"), QStringLiteral("Cancelar"));
    auto* peu = new QHBoxLayout;
    peu->addStretch();
    peu->addWidget(Cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(peu);
    resize(720, 420);

    // The models get a connection that is not open yet; Form_Load opens it before their first
    // query.
    dcDefs_ = new ModelConsulta(connexio_, this);
    dcLlistes_ = new ModelConsulta(connexio_, this);
    grdDefs->setModel(dcDefs_);
    grdLlistes->setModel(dcLlistes_);
    AmpladaColumnes::de(*grdDefs);
    AmpladaColumnes::de(*grdLlistes);

    connect(Altas2, &QPushButton::clicked, this, &frmLlistes::Altas2_Click);
    connect(Borrar2, &QPushButton::clicked, this, &frmLlistes::Borrar2_Click);
    connect(Altas, &QPushButton::clicked, this, &frmLlistes::Altas_Click);
    connect(Borrar, &QPushButton::clicked, this, &frmLlistes::Borrar_Click);
    connect(Cancelar, &QPushButton::clicked, this, &frmLlistes::Cancelar_Click);
    connect(grdDefs, &QTableView::doubleClicked, this, &frmLlistes::grdDefs_DblClick);
    connect(grdLlistes, &QTableView::doubleClicked, this, &frmLlistes::grdLlistes_DblClick);
}

frmLlistes::~frmLlistes() {
    // The grids read through the window's connection: they go first.
    grdDefs->setModel(nullptr);
    grdLlistes->setModel(nullptr);
    // Deleted here rather than left to the parent: Qt would delete these children in the base
    // destructor, after the member connection they read through is already gone.
    delete dcDefs_;
    delete dcLlistes_;
}

int frmLlistes::Mostrar() {
    Form_Load();
    return context_.dialogs.showModal(*this);
}

// An error while opening or reading is reported and loading goes on, so the window still appears,
// with its titles and button state set.
void frmLlistes::Form_Load() {
    setWindowTitle(QStringLiteral("Configuració de llistes"));
    SSTab1->setTabText(0, QStringLiteral("Definició"));
    SSTab1->setTabText(1, QStringLiteral("Camps"));
    Altas2->setToolTip(QStringLiteral("Afegir Definició"));
    Borrar2->setToolTip(QStringLiteral("Eliminar Definició"));
    Altas->setToolTip(QStringLiteral("Afegir Llista"));
    Borrar->setToolTip(QStringLiteral("Eliminar Llista"));
    CentrarForm(*this);
    try {
        // The check lets the window be loaded again on a connection that is already open.
        if (!connexio_.isOpen()) connexio_.open(context_.CadenaConnexio);
        dcDefs_->obre(kSqlDefs);
        dcLlistes_->obre(kSqlLlistes);
    } catch (const Error& error) {
        MostraError(error);
    }
    // A current row from the start gives double-click and delete something to act on.
    if (dcDefs_->rowCount() > 0) grdDefs->setCurrentIndex(dcDefs_->index(0, 0));
    if (dcLlistes_->rowCount() > 0) grdLlistes->setCurrentIndex(dcLlistes_->index(0, 0));
    const QStringList titolsDefs = {QStringLiteral("Llista"), QStringLiteral("Instrucció SQL")};
    for (int i = 0; i < titolsDefs.size(); ++i) dcDefs_->setTitol(i, titolsDefs[i]);
    // Two columns are both titled "Ordre": position 1 is the column's number in its list, position
    // 5 the initial-order mark.
    const QStringList titolsLlistes = {QStringLiteral("Llista"), QStringLiteral("Ordre"), QStringLiteral("Camp"),
                                       QStringLiteral("Títol"),  QStringLiteral("Tamany"), QStringLiteral("Ordre")};
    for (int i = 0; i < titolsLlistes.size(); ++i) dcLlistes_->setTitol(i, titolsLlistes[i]);
    // The initial-order mark reads "Sí" or "No"; an empty one is "No".
    dcLlistes_->setFormat(5, [](const Value& v) { return v.toBool() ? QStringLiteral("Sí") : QStringLiteral("No"); });
    MostrarBotonsEdicio(*this, LletraAcces(context_.AccessosUsuari, kPosicioLlistes));
}

void frmLlistes::MostraError(const Error& error) {
    context_.dialogs.messageBox(error.numberAndDescription(),
                                msg::Critical, QString());
}

// The current row is not remembered: after a requery that finds rows, the first becomes current,
// even if the user was on the tenth.
void frmLlistes::Refresca(ModelConsulta& model, QTableView& grid) {
    try {
        model.requery();
    } catch (const Error& error) {
        MostraError(error);
    }
    if (model.rowCount() > 0) grid.setCurrentIndex(model.index(0, 0));
}

void frmLlistes::ModificaDefinicio(bool afegint) {
    {
        // The editor reads the current row of the grid it is given, so the refresh waits until the
        // inner block has destroyed it. Afegint must be set before Mostrar, which uses it to
        // choose between an empty entry and the current row's values.
        frmModifDefLlistes editor(context_, grdDefs, this);
        editor.Afegint = afegint;
        editor.Mostrar();
    }
    // Whatever the editor did, the grid shows the table as it is now.
    Refresca(*dcDefs_, *grdDefs);
}

void frmLlistes::ModificaColumna(bool afegint) {
    {
        frmModifLlistes editor(context_, grdLlistes, this);
        editor.Afegint = afegint;
        editor.Mostrar();
    }
    // Only the columns grid is read again; the definitions grid keeps its rows and its current
    // one.
    Refresca(*dcLlistes_, *grdLlistes);
}

void frmLlistes::Altas2_Click() { ModificaDefinicio(true); }
void frmLlistes::Altas_Click() { ModificaColumna(true); }

// A modification needs a row: on an empty grid a double-click does nothing.
void frmLlistes::grdDefs_DblClick() {
    if (grdDefs->currentIndex().isValid()) ModificaDefinicio(false);
}

void frmLlistes::grdLlistes_DblClick() {
    if (grdLlistes->currentIndex().isValid()) ModificaColumna(false);
}

// With no current row the index gives -1 and nothing happens. The two key values are taken from
// the model before any dialog opens, and the deletion is bound to them, not to the grid's
// position.
void frmLlistes::Borrar_Click() {
    const int fila = grdLlistes->currentIndex().row();
    if (fila < 0) return;
    const Value llista = dcLlistes_->valor(fila, 0);
    const Value numCamp = dcLlistes_->valor(fila, 1);
    // The column numbered 1 is refused before the question is even asked, while number 2 goes on
    // to the confirmation. Removing column 1 from this window means deleting the whole definition
    // in Borrar2_Click.
    if (numCamp.toLong() == 1) {
        context_.dialogs.messageBox(QStringLiteral("No es pot esborrar el primer element de la llista"),
                                    msg::Critical, QString());
        return;
    }
    const int resposta = context_.dialogs.messageBox(QStringLiteral("Està segur de voler esborrar aquest element?"),
                                                     msg::YesNo | msg::Question | msg::DefaultButton2, QString());
    if (resposta == msg::Yes) {
        try {
            context_.Connexio.execute(QStringLiteral("DELETE FROM Llistes WHERE Llista = ? AND NumCamp = ?"),
                                      {llista, numCamp});
        } catch (const Error& error) {
            MostraError(error);
        }
    }
    // Reached after a "No" and after a failed deletion too, so in those cases the current row also
    // returns to the first.
    Refresca(*dcLlistes_, *grdLlistes);
}

// Deletes the current definition with its columns: for a list with four columns, five rows go.
void frmLlistes::Borrar2_Click() {
    const int fila = grdDefs->currentIndex().row();
    if (fila < 0) return;
    const Value llista = dcDefs_->valor(fila, 0);
    const int resposta = context_.dialogs.messageBox(QStringLiteral("Està segur de voler esborrar aquest element?"),
                                                     msg::YesNo | msg::Question | msg::DefaultButton2, QString());
    if (resposta == msg::Yes) {
        try {
            // The columns first, then the definition: together or not at all.
            Transaction transaccio(context_.Connexio, true);
            context_.Connexio.execute(QStringLiteral("DELETE FROM Llistes WHERE Llista = ?"), {llista});
            context_.Connexio.execute(QStringLiteral("DELETE FROM SeleccioLlistes WHERE Llista = ?"), {llista});
            // An error in either deletion jumps to the handler without reaching this line.
            transaccio.commit();
        } catch (const Error& error) {
            MostraError(error);
        }
    }
    // Both tables may have lost rows, so both grids are read again.
    Refresca(*dcDefs_, *grdDefs);
    Refresca(*dcLlistes_, *grdLlistes);
}

// Closes the window with the rejected result, which Mostrar returns even when rows were changed;
// it undoes no edit or deletion.
void frmLlistes::Cancelar_Click() { reject(); }

}  // namespace orvalda
