/*
 * Edits one row of `Llistes`, either a new one or the one current in the grid handed to the
 * constructor. `Mostrar` runs the steps in a fixed order: `Form_Load` fills the texts and the list
 * combo, `Form_Activate` puts in the starting values, and then the dialog goes modal. Choosing a
 * list refills the field combo and proposes a position, and choosing a field may fill the title.
 * `Aceptar_Click` writes everything in one transaction and leaves the window open. The `Afegint`
 * flag joins these steps: it decides both what is shown at the start and whether a save adds a
 * row.
 */
#include "forms/frm_modif_llistes.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>

#include "data/context.h"
#include "data/recordset.h"
#include "forms/activar_botons.h"
#include "forms/centrar_form.h"
#include "forms/combo_llistes.h"
#include "forms/consulta_llista.h"
#include "forms/entry_behaviour.h"
#include "forms/estat_edicio.h"
#include "forms/imatges_barra.h"
#include "platform/slot_guard.h"
#include "moc_frm_modif_llistes.cpp"

namespace orvalda {
namespace {

// The text is left empty here and set in `Form_Load`; the parent owns the label.
QLabel* etiqueta(QWidget* parent, const char* nom) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(nom));
    return label;
}

}  // namespace

// Builds the widgets as children of the dialog, which deletes them with itself. The grid is only
// pointed to, and is read in `Form_Activate` when a row is modified, so it must still exist then.
frmModifLlistes::frmModifLlistes(Context& context, QAbstractItemView* grdLlistes, QWidget* parent)
    : QDialog(parent), context_(context), grdLlistes_(grdLlistes) {
    setObjectName(QStringLiteral("frmModifLlistes"));
    Label1 = etiqueta(this, "Label1");
    comboTaules = new QComboBox(this);
    comboTaules->setObjectName(QStringLiteral("comboTaules"));
    Label2 = etiqueta(this, "Label2");
    txtOrdre = new QLineEdit(this);
    txtOrdre->setObjectName(QStringLiteral("txtOrdre"));
    // The position is the program's to give: never typed.
    txtOrdre->setEnabled(false);
    Label3 = etiqueta(this, "Label3");
    comboCamps = new QComboBox(this);
    comboCamps->setObjectName(QStringLiteral("comboCamps"));
    Label5 = etiqueta(this, "Label5");
    txtTitol = new QLineEdit(this);
    txtTitol->setObjectName(QStringLiteral("txtTitol"));
    Label4 = etiqueta(this, "Label4");
    txtTamany = new QLineEdit(this);
    txtTamany->setObjectName(QStringLiteral("txtTamany"));
    chkOrdreInicial = new QCheckBox(this);
    chkOrdreInicial->setObjectName(QStringLiteral("chkOrdreInicial"));
    Aceptar = BotoImatgeRegistre(this, QStringLiteral("Aceptar"), QStringLiteral("Aceptar"));
    // The button named `Cancelar` carries the `Salida` picture, not the one stored under its own
    // name.
    Cancelar = BotoImatgeRegistre(this, QStringLiteral("Cancelar"), QStringLiteral("Salida"));

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(comboTaules, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txtOrdre, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(comboCamps, 2, 1);
    grid->addWidget(Label5, 3, 0);
    grid->addWidget(txtTitol, 3, 1);
    grid->addWidget(Label4, 4, 0);
    grid->addWidget(txtTamany, 4, 1);
    grid->addWidget(chkOrdreInicial, 5, 1);
    auto* botons = new QHBoxLayout;
    botons->addStretch();
    botons->addWidget(Aceptar);
    botons->addWidget(Cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(botons);
    setMinimumWidth(420);

    // `activated` comes only from a choice by the user, not from an index set in code, so
    // `Form_Activate` has to call `comboTaules_Click` itself.
    connect(comboTaules, &QComboBox::activated, this, &frmModifLlistes::comboTaules_Click);
    connect(comboCamps, &QComboBox::activated, this, &frmModifLlistes::comboCamps_Click);
    connect(Aceptar, &QPushButton::clicked, this, &frmModifLlistes::Aceptar_Click);
    connect(Cancelar, &QPushButton::clicked, this, &frmModifLlistes::Cancelar_Click);
    for (QLineEdit* box : {txtOrdre, txtTamany, txtTitol}) selectAllOnFocus(*box);
    enterMovesFocus(*this);
}

// `Afegint` and, for a modification, the grid's current row must be set before this call, because
// `Form_Activate` reads both before the dialog appears.
int frmModifLlistes::Mostrar() {
    Form_Load();
    Form_Activate();
    return context_.dialogs.showModal(*this);
}

void frmModifLlistes::Form_Load() {
    setWindowTitle(QStringLiteral("Modificar llistes"));
    Label1->setText(QStringLiteral("Llista"));
    Label2->setText(QStringLiteral("Ordre"));
    Label3->setText(QStringLiteral("Camp"));
    Label5->setText(QStringLiteral("Títol"));
    Label4->setText(QStringLiteral("Tamany"));
    chkOrdreInicial->setText(QStringLiteral("Ordre Inicial"));
    Aceptar->setToolTip(QStringLiteral("Gravar"));
    Cancelar->setToolTip(QStringLiteral("Sortir"));
    CentrarForm(*this);
    // The lists must be in the combo before `Form_Activate` looks for the row's list among them.
    OmpleComboLlistes(context_, *comboTaules, QStringLiteral("SELECT Llista FROM SeleccioLlistes"));
    MostrarBotonsEdicio(*this, LletraAcces(context_.AccessosUsuari, kPosicioLlistes));
}

// Sets the starting values for the mode. When adding, the position shows 0 until the user picks a
// list and `comboTaules_Click` proposes a real one. When modifying, the list is locked and the
// values come from the grid's cells, not from a new read of the table.
void frmModifLlistes::Form_Activate() {
    if (Afegint) {
        comboTaules->setEnabled(true);
        comboCamps->setEnabled(true);
        txtOrdre->setText(QStringLiteral("0"));
        txtTamany->setText(QStringLiteral("1000"));
        txtTitol->clear();
        chkOrdreInicial->setChecked(false);
        return;
    }
    // The six cells of the grid's current row, in order.
    const QString llista = CellaActual(grdLlistes_, 0);
    // The list is chosen first, since `comboTaules_Click` works on the combo's current text.
    TriaLlista(*comboTaules, llista);
    comboTaules_Click();  // offers the list's fields, as the user's choice does
    comboTaules->setEnabled(false);
    const QString posicio = CellaActual(grdLlistes_, 1);
    // Must come after `comboTaules_Click`, which has just written the position for a new column.
    // With columns 1 to 4 and column 2 being modified, the box holds 5 at this point and goes back
    // to 2.
    txtOrdre->setText(posicio);
    // A stored field the query no longer offers leaves no field chosen.
    comboCamps->setCurrentIndex(comboCamps->findText(CellaActual(grdLlistes_, 2), Qt::MatchFixedString));
    // The first column's field is fixed.
    comboCamps->setEnabled(posicio.trimmed() != QLatin1String("1"));
    txtTitol->setText(CellaActual(grdLlistes_, 3));
    txtTamany->setText(CellaActual(grdLlistes_, 4));
    // The grid gives the mark as text, so anything but exactly "Sí" leaves the box unticked.
    chkOrdreInicial->setChecked(CellaActual(grdLlistes_, 5) == QStringLiteral("Sí"));
}

// Refills the field combo from the chosen list's query, then proposes a position. The two halves
// catch their errors separately, so a query that cannot be prepared still gets a position, only
// with no fields on offer.
void frmModifLlistes::comboTaules_Click() {
    const QString llista = comboTaules->currentText();
    comboCamps->clear();
    try {
        const Value sql = context_.Connexio.scalar(QStringLiteral("SELECT SQL FROM SeleccioLlistes WHERE Llista = ?"),
                                                   {llista});
        // Prepared only, to read its fields: the query never runs here.
        const Statement consulta = context_.Connexio.prepareQuery(sql.toString());
        for (const CampConsulta& camp : CampsConsulta(consulta)) comboCamps->addItem(EntradaCamp(camp));
    } catch (const Error&) {
        context_.dialogs.messageBox(QStringLiteral("Instrucció SQL incorrecta"), msg::Critical, QString());
    }
    // Qt makes the first item added to an empty combo the current one. Clearing the choice makes
    // the user pick a field instead of saving the first by accident.
    comboCamps->setCurrentIndex(-1);
    try {
        // The highest position plus one, so a new column never takes the
        // number of one that is already there, whatever was deleted before.
        const Value darrera =
            context_.Connexio.scalar(QStringLiteral("SELECT Max(NumCamp) FROM Llistes WHERE Llista = ?"), {llista});
        // With positions 1, 2 and 5 in the table the proposal is 6, not the free 3.
        txtOrdre->setText(QString::number(darrera.toLong() + 1));
    } catch (const Error& error) {
        context_.dialogs.messageBox(error.numberAndDescription(),
                                    msg::Critical, QString());
    }
}

void frmModifLlistes::comboCamps_Click() {
    // Only an empty title is filled, so a typed one is kept. A second choice of field therefore
    // also leaves the title taken from the first.
    if (txtTitol->text().isEmpty()) txtTitol->setText(comboCamps->currentText());
}

// Saves the column under its list and position. A failure at any step before the commit jumps to
// the handler, which leaves `Afegint` as it was.
void frmModifLlistes::Aceptar_Click() {
    const QString llista = comboTaules->currentText();
    const bool ordreInicial = chkOrdreInicial->isChecked();
    try {
        // The mark moves and the row is written together, or nothing changes.
        Connection& db = context_.Connexio;
        Transaction transaccio(db, true);
        // Clears the mark on the whole list before the row is written, so the value set below is
        // the only mark left. With the box unticked, the other columns keep theirs.
        if (ordreInicial)
            db.execute(QStringLiteral("UPDATE Llistes SET OrdreInicial = 0 WHERE Llista = ?"), {llista});
        Recordset columna(db, QStringLiteral("SELECT * FROM Llistes WHERE Llista = ? AND NumCamp = ?"),
                          {llista, txtOrdre->text()});
        // A row being modified that is no longer in the table is added again under the same list
        // and position.
        if (Afegint || columna.eof()) {
            columna.addNew();
            columna.setValue(QStringLiteral("Llista"), llista);
            columna.setValue(QStringLiteral("NumCamp"), txtOrdre->text());
        }
        columna.setValue(QStringLiteral("Titol"), txtTitol->text());
        columna.setValue(QStringLiteral("NomCamp"), comboCamps->currentText());
        columna.setValue(QStringLiteral("Tamany"), txtTamany->text());
        columna.setValue(QStringLiteral("OrdreInicial"), ordreInicial);
        columna.update();
        transaccio.commit();
    } catch (const Error& error) {
        // Refused by the database: said, nothing written, the next save still adds.
        showError(context_.dialogs, error);
        return;
    }
    // The window stays open, so a second save must find the row just written and change it. The
    // list is locked because choosing another would replace the position that identifies that row.
    Afegint = false;
    comboTaules->setEnabled(false);
}

void frmModifLlistes::Cancelar_Click() { reject(); }

}  // namespace orvalda
