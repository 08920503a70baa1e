/*
 * Shows the report definitions on one tab and the per-computer printer rows on the other, and
 * passes each action to an editor window, a copy or delete function, or a SQL statement. Both
 * lists read through `dades_`, while the deletes and the duplication made here go through
 * `context_.Connexio`; the affected list is then queried again. `assignacioPerTipus` chooses the
 * table behind the second list, and with it what each column means to the delete and to the
 * editor. Rows are renumbered by a refresh, so a definition is found again by its key.
 */
#include "reports/frm_impresions.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/context.h"
#include "forms/activar_botons.h"
#include "forms/centrar_form.h"
#include "forms/entry_behaviour.h"
#include "forms/estat_edicio.h"
#include "forms/guarda_finestra.h"
#include "forms/imatges_barra.h"
#include "forms/model_consulta.h"
#include "forms/text_helpers.h"
#include "reports/cataleg_informes.h"
#include "reports/finestres_informes.h"
#include "reports/frm_assignacio_impressions.h"
#include "reports/frm_impresio_especifica.h"
#include "reports/frm_importar_informes.h"
#include "reports/frm_mod_imp_def_general.h"
#include "moc_frm_impresions.cpp"

namespace orvalda {

frmImpresions::frmImpresions(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmImpresions"));
    construeix();
}

frmImpresions::~frmImpresions() {
    // The lists read through the window's connection: they go first.
    grdImpressions->setModel(nullptr);
    grdEspecific->setModel(nullptr);
    // Deleted by hand because Qt destroys a window's children in the base class destructor, which
    // runs after members such as `dades_` are gone. Deleting a child also takes it off its
    // parent's list, so it is not destroyed twice.
    delete dcImpressions_;
    delete dcEspecific_;
}

void frmImpresions::construeix() {
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // `grid` is a reference to the member pointer, so each call fills in the window's own field.
    // The tabs get their titles later, in `Form_Load`.
    auto pestanya = [this](QTableView*& grid, const char* nom) {
        auto* full = new QWidget(SSTab1);
        auto* v = new QVBoxLayout(full);
        grid = GraellaConsulta(full, QString::fromLatin1(nom));
        v->addWidget(grid);
        SSTab1->addTab(full, QString());
    };
    // The order of these two calls gives the tabs their indexes, which must agree with
    // `kTabGenerica` (0) and `kTabAssignacio` (1).
    pestanya(grdImpressions, "grdImpressions");
    pestanya(grdEspecific, "grdEspecific");

    Altas = BotoImatgeRegistre(this, QStringLiteral("Altas"), QStringLiteral("Altas"));
    Altas2 = BotoImatgeRegistre(this, QStringLiteral("Altas2"), QStringLiteral("Duplicar"));
    Borrar = BotoImatgeRegistre(this, QStringLiteral("Borrar"), QStringLiteral("Borrar"));
    Importar = BotoImatgeRegistre(this, QStringLiteral("Importar"), QStringLiteral("Importar"));
    Exportar = BotoImatgeRegistre(this, QStringLiteral("Exportar"), QStringLiteral("Exportar"));
    Salida = BotoImatgeRegistre(this, QStringLiteral("Salida"), QStringLiteral("Salida"));
    auto* peu = new QHBoxLayout;
    for (QPushButton* boto : {Altas, Altas2, Borrar}) peu->addWidget(boto);
    peu->addStretch();
    for (QPushButton* boto : {Importar, Exportar}) peu->addWidget(boto);
    peu->addStretch();
    peu->addWidget(Salida);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(peu);
    resize(Twips(9210), Twips(6300));

    // The models are tied to `dades_` while it is still closed; they get their rows when the
    // refresh methods open it and call `obre`.
    dcImpressions_ = new ModelConsulta(dades_, this);
    dcEspecific_ = new ModelConsulta(dades_, this);
    grdImpressions->setModel(dcImpressions_);
    grdEspecific->setModel(dcEspecific_);

    // Connected only now because adding the first tab already changes the current index, from -1
    // to 0, and `SSTab1_Click` uses buttons that did not exist at that point.
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmImpresions::SSTab1_Click);
    connect(Altas, &QPushButton::clicked, this, &frmImpresions::Altas_Click);
    connect(Altas2, &QPushButton::clicked, this, &frmImpresions::Altas2_Click);
    connect(Borrar, &QPushButton::clicked, this, &frmImpresions::Borrar_Click);
    connect(Importar, &QPushButton::clicked, this, &frmImpresions::Importar_Click);
    connect(Exportar, &QPushButton::clicked, this, &frmImpresions::Exportar_Click);
    connect(Salida, &QPushButton::clicked, this, &frmImpresions::Salida_Click);
    connect(grdImpressions, &QTableView::doubleClicked, this, &frmImpresions::grdImpressions_DblClick);
    connect(grdEspecific, &QTableView::doubleClicked, this, &frmImpresions::grdEspecific_DblClick);
    enterMovesFocus(*this);
}

int frmImpresions::Mostrar() {
    Form_Load();
    return context_.dialogs.showModal(*this);
}

bool frmImpresions::teEscriptura() const { return TeEscripturaInformes(context_); }

// Asked of the context each time rather than kept: the list's query, the delete and the editor
// must all go by the same answer.
bool frmImpresions::assignacioPerTipus() const { return context_.Impressions.UsarTipusImpressora; }

void frmImpresions::missatge(const QString& text) {
    context_.dialogs.messageBox(text, msg::OKOnly | msg::Critical, QString());
}

void frmImpresions::Form_Load() {
    CentrarForm(*this);
    setWindowTitle(QStringLiteral("Configuració de impressions"));
    SSTab1->setTabText(kTabGenerica, QStringLiteral("Genèrica"));
    SSTab1->setTabText(kTabAssignacio, QStringLiteral("Assignació"));
    Altas->setToolTip(QStringLiteral("Afegir clau"));
    Altas2->setToolTip(QStringLiteral("Duplicar clau"));
    Borrar->setToolTip(QStringLiteral("Esborrar clau"));
    Importar->setToolTip(QStringLiteral("Importar informes"));
    Exportar->setToolTip(QStringLiteral("Exportar informes"));
    Salida->setToolTip(QStringLiteral("Sortir"));
    GuardaFinestra(context_, [this] {
        if (!dades_.isOpen()) dades_.open(context_.CadenaConnexio);
    });
    refrescaImpressions();
    refrescaEspecific();
    MostrarBotonsEdicio(*this, LletraAcces(context_.AccessosUsuari, kPosicioInformes));
    // Importing overwrites definitions: it needs the right to change them.
    Importar->setVisible(teEscriptura());
    {
        // Blocked so that the slot does not run from here; it is called once below, whether or not
        // the index changes.
        const QSignalBlocker blocker(SSTab1);
        SSTab1->setCurrentIndex(kTabGenerica);
    }
    // Comes after `MostrarBotonsEdicio`, so the rule for the current tab has the last word on
    // `Importar`, `Exportar` and `Altas2`.
    SSTab1_Click();
}

void frmImpresions::refrescaImpressions() {
    GuardaFinestra(context_, [this] {
        // Opens the connection if it is still closed, so a refresh does not depend on `Form_Load`
        // having managed to do it.
        if (!dades_.isOpen()) dades_.open(context_.CadenaConnexio);
        // `Clau` has to stay column 0: the duplicate, the delete, the double click and
        // `tornaAClau` all read the key from there.
        dcImpressions_->obre(QStringLiteral("Select Clau, Descripcio, Impresora, InstruccioSQL "
                                            "From ImpressionsDefinicioGeneral Order By Clau"));
    });
    // The query is there for the print engine's callers, not for reading here.
    ColumnesGraella(*grdImpressions, *dcImpressions_, {3},
                    {{0, "Clau", 2280}, {1, "Descripció", 4215}, {2, "Impressora", 1875}});
}

void frmImpresions::refrescaEspecific() {
    GuardaFinestra(context_, [this] {
        if (!dades_.isOpen()) dades_.open(context_.CadenaConnexio);
        // The same positions hold different things. With the switch on, columns 0 and 1 are
        // `Ordinador` and `TipusImpresora`; with it off, they are `Clau` and `Ordinador`.
        // `Borrar_Click` and `obreEspecifica` read by position, so a change in either column order
        // must be made there too.
        dcEspecific_->obre(assignacioPerTipus()
                               ? QStringLiteral("Select Ordinador, TipusImpresora, Impresora, NomSafata, NomPaper "
                                                "From ImpressionsAssignacions Order By Ordinador, TipusImpresora")
                               : QStringLiteral("Select Clau, Ordinador, Impressora From ImpressionsPerOrdinador "
                                                "Order By Ordinador,Clau"));
    });
    if (assignacioPerTipus())
        ColumnesGraella(*grdEspecific, *dcEspecific_, {},
                        {{0, "Ordinador", 1800}, {1, "Tipus", 1800}, {2, "Impressora", 2400}, {3, "Safata", 1500},
                         {4, "Paper", 1500}});
    else
        ColumnesGraella(*grdEspecific, *dcEspecific_, {},
                        {{0, "Clau", 2715}, {1, "Ordinador", 2820}, {2, "Impressora", 2865}});
}

int frmImpresions::filaActual(const QTableView& grid, const ModelConsulta& model) {
    const int fila = grid.currentIndex().row();
    // With no current cell Qt gives row -1, which fails the first test; the second refuses a row
    // past those the model holds, so callers may read the result directly once it is not negative.
    return fila >= 0 && fila < model.rowCount() ? fila : -1;
}

void frmImpresions::tornaAClau(const QString& clau) {
    ModelConsulta& model = *dcImpressions_;
    GuardaFinestra(context_, [&] {
        // `rowCount` covers only the rows fetched so far, so more are fetched whenever the search
        // reaches the end. With 100 rows loaded and the key in row 150, the step to row 100
        // fetches more and the search goes on.
        for (int fila = 0;; ++fila) {
            while (fila >= model.rowCount() && model.canFetchMore()) model.fetchMore();
            // Reached with nothing left to fetch: the key is not in the list, and the current row
            // is left as it was.
            if (fila >= model.rowCount()) break;
            if (model.valor(fila, 0).toString() == clau) {
                grdImpressions->setCurrentIndex(model.index(fila, 0));
                return;
            }
        }
    });
}

// Duplicating, importing and exporting concern definitions only, so their buttons go away on the
// other tab; `Altas` and `Borrar` work on both. Exporting is offered without the right to write.
void frmImpresions::SSTab1_Click() {
    const bool generica = SSTab1->currentIndex() == kTabGenerica;
    Importar->setVisible(generica && teEscriptura());
    Exportar->setVisible(generica);
    Altas2->setVisible(generica && teEscriptura());
}

void frmImpresions::Altas_Click() {
    if (!teEscriptura()) return;
    if (SSTab1->currentIndex() == kTabGenerica) {
        {
            // The block destroys the editor before the list is queried again.
            frmModImpDefGeneral definicio(context_, this);
            definicio.Afegint = true;
            definicio.Clau = QString();
            definicio.Mostrar();
        }
        refrescaImpressions();
    } else {
        // The -1 stands for no row: when adding, `obreEspecifica` does not read it.
        obreEspecifica(true, -1);
    }
}

void frmImpresions::Altas2_Click() {
    if (!teEscriptura() || SSTab1->currentIndex() != kTabGenerica) return;
    const int fila = filaActual(*grdImpressions, *dcImpressions_);
    if (fila < 0) return;
    const QString clau = dcImpressions_->valor(fila, 0).toString();
    const QString novaClau = context_.dialogs.inputBox(QStringLiteral("Nova Clau"), QString(), clau);
    // A blank answer copies nothing, and the list is still refreshed below.
    if (!TreuBlancs(novaClau).isEmpty()) {
        // Starts as `Copiat`, so if the copy fails with an error and `resultat` is not assigned,
        // neither message below is shown for it.
        ResultatDuplicat resultat = ResultatDuplicat::Copiat;
        GuardaFinestra(context_, [&] { resultat = DuplicaInforme(context_.Connexio, clau, novaClau); });
        if (resultat == ResultatDuplicat::ClauDuplicada) missatge(kClauDuplicada);
        else if (resultat == ResultatDuplicat::OrigenDesaparegut) missatge(kInformeDesaparegut);
    }
    refrescaImpressions();
}

void frmImpresions::Borrar_Click() {
    if (!teEscriptura()) return;
    const bool generica = SSTab1->currentIndex() == kTabGenerica;
    const int fila = generica ? filaActual(*grdImpressions, *dcImpressions_) : filaActual(*grdEspecific, *dcEspecific_);
    if (fila < 0) return;
    // The second button, No, is the default, so pressing Enter at once deletes nothing.
    const bool si = context_.dialogs.messageBox(kSegurBorrar, msg::YesNo | msg::Question | msg::DefaultButton2,
                                                QString()) == msg::Yes;
    if (generica) {
        // Read before the refresh, after which `fila` may point to another definition.
        const QString clau = dcImpressions_->valor(fila, 0).toString();
        if (si) {
            GuardaFinestra(context_, [&] { EsborraInforme(context_.Connexio, clau); });
            // Its per-computer rows went with it.
            refrescaEspecific();
        }
        refrescaImpressions();
        // Kept on the definition the user declined to delete.
        if (!si) tornaAClau(clau);
        return;
    }
    if (!si) return;
    // The two columns that identify the row under either setting, in the order in which the
    // matching `Where` below names them. Deleting by value means that a row already removed
    // elsewhere simply matches nothing.
    const Value columna0 = dcEspecific_->valor(fila, 0);
    const Value columna1 = dcEspecific_->valor(fila, 1);
    GuardaFinestra(context_, [&] {
        if (assignacioPerTipus())
            context_.Connexio.execute(
                QStringLiteral("Delete From ImpressionsAssignacions Where Ordinador = ? And TipusImpresora = ?"),
                {columna0, columna1});
        else
            context_.Connexio.execute(
                QStringLiteral("Delete From ImpressionsPerOrdinador Where Clau = ? And Ordinador = ?"),
                {columna0, columna1});
    });
    // Once, whether the row went now or another station had removed it.
    refrescaEspecific();
}

void frmImpresions::grdImpressions_DblClick() {
    const int fila = filaActual(*grdImpressions, *dcImpressions_);
    if (fila < 0) return;
    // Kept because the refresh after the editor may move the definition to another row;
    // `tornaAClau` finds it by this key.
    const QString clau = dcImpressions_->valor(fila, 0).toString();
    {
        frmModImpDefGeneral definicio(context_, this);
        definicio.Afegint = false;
        definicio.Clau = clau;
        definicio.Mostrar();
    }
    refrescaImpressions();
    tornaAClau(clau);
}

void frmImpresions::grdEspecific_DblClick() {
    const int fila = filaActual(*grdEspecific, *dcEspecific_);
    if (fila < 0) return;
    obreEspecifica(false, fila);
}

// Opens the editor that suits the switch. `fila` is read only when `afegint` is False, and must
// then be a valid row of the second list.
void frmImpresions::obreEspecifica(bool afegint, int fila) {
    if (assignacioPerTipus()) {
        {
            frmAssignacioImpressions assignacio(context_, this);
            assignacio.Afegint = afegint;
            if (!afegint) {
                assignacio.Ordinador = dcEspecific_->valor(fila, 0).toString();
                // Column 1 is `TipusImpresora` in this query, so the field receives the printer
                // kind, not the printer in column 2.
                assignacio.NomImpresoraAssignar = dcEspecific_->valor(fila, 1).toString();
            }
            assignacio.Mostrar();
        }
        refrescaEspecific();
        return;
    }
    {
        frmImpresioEspecifica especifica(context_, this);
        especifica.Afegint = afegint;
        if (!afegint) {
            especifica.Clau = dcEspecific_->valor(fila, 0).toString();
            especifica.Ordinador = dcEspecific_->valor(fila, 1).toString();
            especifica.Impresora = dcEspecific_->valor(fila, 2).toString();
        }
        // The result says nothing about a save: the window stays open after one and is then closed
        // through `reject`. That is why the list is refreshed whatever the outcome.
        especifica.Mostrar();
    }
    refrescaEspecific();
}

void frmImpresions::Importar_Click() {
    if (!teEscriptura()) return;
    obreTransferencia(true);
    refrescaImpressions();
}

// Neither asks for the right to write nor refreshes a list, since the definitions are copied out
// and those shown here stay the same.
void frmImpresions::Exportar_Click() { obreTransferencia(false); }

void frmImpresions::obreTransferencia(bool importacio) {
    frmImportarInformes transferencia(context_, this);
    transferencia.EsImportacio = importacio;
    transferencia.Mostrar();
}

void frmImpresions::Salida_Click() { reject(); }

}  // namespace orvalda
