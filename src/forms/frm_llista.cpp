#include "forms/frm_llista.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "data/context.h"
#include "data/user_query_guard.h"
#include "forms/amplada_columnes.h"
#include "forms/aturada_consulta.h"
#include "forms/centrar_form.h"
#include "forms/consulta_llista.h"
#include "forms/model_consulta.h"
#include "forms/traduccio_camp.h"
#include "moc_frm_llista.cpp"

namespace orvalda {
namespace {

const QString kErrorSQL = QStringLiteral("Error en la instrucció SQL de la llista");

}  // namespace

frmLlista::frmLlista(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmLlista"));
    setWindowTitle(QStringLiteral("Llista"));
    grdLlista = GraellaConsulta(this, QStringLiteral("grdLlista"));
    grdLlista->horizontalHeader()->setSectionsClickable(true);
    model_ = new ModelConsulta(connexio_, this);
    // The list's query is the user's own: the user can stop it, and it is bounded.
    aturada_ = new AturadaConsulta(this);
    model_->setConsultaUsuari(aturada_);
    grdLlista->setModel(model_);
    AmpladaColumnes::de(*grdLlista);
    // A page that fails as the grid scrolls is told once the grid's own work
    // is done, and once until a page reads again.
    AvisaLecturaFallida(*model_, *this, context_.dialogs);

    cmdOrdenar = new QPushButton(this);
    cmdOrdenar->setObjectName(QStringLiteral("cmdOrdenar"));
    cmdOrdenar->setAutoDefault(false);
    cmdSortir = new QPushButton(QStringLiteral("Sortir"), this);
    cmdSortir->setObjectName(QStringLiteral("cmdSortir"));
    cmdSortir->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOrdenar);
    buttons->addStretch();
    buttons->addWidget(cmdSortir);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdLlista);
    layout->addLayout(buttons);

    connect(cmdOrdenar, &QPushButton::clicked, this, &frmLlista::cmdOrdenar_Click);
    connect(cmdSortir, &QPushButton::clicked, this, &frmLlista::cmdSortir_Click);
    connect(grdLlista, &QTableView::doubleClicked, this, &frmLlista::grdLlista_DblClick);
    connect(grdLlista->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmLlista::grdLlista_HeadClick);
    connect(grdLlista->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmLlista::grdLlista_RowColChange);
}

frmLlista::~frmLlista() {
    // The grid's rows are read through the window's connection: they go first.
    grdLlista->setModel(nullptr);
    delete model_;
}

int frmLlista::Mostrar() {
    Form_Load();
    int result = QDialog::Rejected;
    if (Form_Activate()) result = context_.dialogs.showModal(*this);
    Form_Unload();
    return result;
}

void frmLlista::Form_Load() {
    descarregat_ = false;
    posicioInicial_.reset();
    if (TaulaDades && TaulaDades->isOpen() && !TaulaDades->bof() && !TaulaDades->eof())
        posicioInicial_ = TaulaDades->bookmark();
    CentrarForm(*this);
}

bool frmLlista::Form_Activate() {
    try {
        if (!connexio_.isOpen()) connexio_.open(context_.CadenaConnexio);
    } catch (const Error& error) {
        context_.dialogs.messageBox(error.numberAndDescription(),
                                    msg::Critical, QString());
        return false;
    }
    return ConstrueixLlista();
}

QString frmLlista::Titol(int columna) const {
    return columna >= 0 && columna < NumColumnes() ? columnes_[static_cast<size_t>(columna)].titol : QString();
}

bool frmLlista::ConstrueixLlista() {
    QString sqlLlista;
    std::vector<Columna> columnes;
    bool mesColumnes = false;
    try {
        // The list's definition, read on the shared connection; its name is bound.
        Statement definicio =
            context_.Connexio.prepare(QStringLiteral("SELECT SQL FROM SeleccioLlistes WHERE Llista = ?"));
        definicio.bind(1, NomLlista);
        if (!definicio.step()) {
            context_.dialogs.messageBox(QStringLiteral("No s'ha trobat cap llista disponible"), msg::Critical,
                                        QString());
            return false;
        }
        sqlLlista = definicio.column(0).toString();

        // The columns in the order the editor numbers them.
        Statement camps = context_.Connexio.prepare(
            QStringLiteral("SELECT NomCamp, Titol, Tamany, OrdreInicial FROM Llistes WHERE Llista = ? ORDER BY NumCamp"));
        camps.bind(1, NomLlista);
        columnaOrdre_ = 0;
        posicioClau_ = {-1, -1, -1};
        const std::array<QString, 3> claus = {QLatin1Char('[') + NomCamp1Clau + QLatin1Char(']'),
                                              QLatin1Char('[') + NomCamp2Clau + QLatin1Char(']'),
                                              QLatin1Char('[') + NomCamp3Clau + QLatin1Char(']')};
        while (camps.step()) {
            if (static_cast<int>(columnes.size()) == kMaxColumnes) {
                mesColumnes = true;
                break;
            }
            const int posicio = static_cast<int>(columnes.size());
            Columna columna;
            // A Null mark reads as False; the last marked column wins.
            if (camps.column(3).toBool()) columnaOrdre_ = posicio;
            columna.item = camps.column(0).toString();
            columna.tamany = camps.column(2).toDouble();
            columna.coincidencia = NomCoincidencia(columna.item);
            for (size_t k = 0; k < claus.size(); ++k) {
                // An empty key name, "[]", matches no named column.
                if (claus[k] != QLatin1String("[]") &&
                    columna.coincidencia.compare(claus[k], Qt::CaseInsensitive) == 0)
                    posicioClau_[k] = posicio;
            }
            const Value titol = camps.column(1);
            columna.titol = titol.isNull() ? QString() : TraduccioCamp(context_.Connexio, titol.toString());
            columnes.push_back(columna);
        }
    } catch (const Error& error) {
        context_.dialogs.messageBox(error.numberAndDescription(),
                                    msg::Critical, QString());
        return false;
    }
    if (mesColumnes)
        context_.dialogs.messageBox(QStringLiteral("No s'admeten més de 10 camps en una  llista"), msg::Information,
                                    QString());

    columnes_ = std::move(columnes);
    ampladaTotal_ = 0;
    QStringList items;
    for (const Columna& columna : columnes_) {
        items << columna.item;
        // To the nearest whole number, a half going to the even one; the total
        // is a full-width integer, so wide lists cannot overflow it.
        ampladaTotal_ += static_cast<qint64>(std::nearbyint(columna.tamany));
    }

    // The stored query must itself be one statement that only reads, before
    // its select list is replaced: a stored "DELETE FROM ..." is refused, not
    // turned into a list.
    consultaBase_ = ConsultaBaseLlista(sqlLlista, items, Filtre);
    bool valida = !consultaBase_.isEmpty();
    if (valida) {
        try {
            connexio_.prepareQuery(sqlLlista);
        } catch (const Error&) {
            valida = false;
        }
    }
    if (!valida) {
        context_.dialogs.messageBox(kErrorSQL, msg::Critical, QString());
        return false;
    }
    if (!OrdenaLlista()) return false;
    disposa();
    return true;
}

bool frmLlista::OrdenaLlista() {
    const QString ordre = ExpressioOrdre(columnes_[static_cast<size_t>(columnaOrdre_)].item);
    ordenant_ = true;
    try {
        model_->obre(consultaBase_ + QStringLiteral(" Order By ") + ordre);
    } catch (const Error& error) {
        ordenant_ = false;
        // A stopped query is no fault of its SQL: the stop is told as it is.
        if (UserQueryGuard::isStop(error)) MostraError(error.number(), error.description());
        else context_.dialogs.messageBox(kErrorSQL, msg::Critical, QString());
        return false;
    }
    // The list's widths are the least its columns take; a title or a value
    // that needs more widens its column.
    AmpladaColumnes& amplades = AmpladaColumnes::de(*grdLlista);
    for (int i = 0; i < NumColumnes(); ++i) {
        model_->setTitol(i, columnes_[static_cast<size_t>(i)].titol);
        amplades.setMinim(i, pixels(columnes_[static_cast<size_t>(i)].tamany));
    }
    if (model_->rowCount() > 0) grdLlista->setCurrentIndex(model_->index(0, 0));
    ordenant_ = false;
    FiltraLlista();

    // The next column the button offers: the following one that is not long
    // text, after the last the first. One full round at most: with every
    // column long text the list keeps its order.
    seguentOrdre_ = columnaOrdre_;
    const auto& camps = model_->camps();
    for (int pas = 1; pas <= NumColumnes(); ++pas) {
        const int posicio = (columnaOrdre_ + pas) % NumColumnes();
        if (posicio < static_cast<int>(camps.size()) && camps[static_cast<size_t>(posicio)].tipus.adoType != 203) {
            seguentOrdre_ = posicio;
            break;
        }
    }
    cmdOrdenar->setText(QStringLiteral("Ordenar per ") + Titol(seguentOrdre_));
    setWindowTitle(QStringLiteral("LLISTA (Ordenat per ") + Titol(columnaOrdre_) + QLatin1Char(')'));
    return true;
}

bool frmLlista::ordenaPer(int columna) {
    if (columna < 0 || columna >= NumColumnes()) return false;
    const int abans = columnaOrdre_;
    columnaOrdre_ = columna;
    if (OrdenaLlista()) return true;
    // The grid still shows the rows in the order before: so does the caption.
    columnaOrdre_ = abans;
    return false;
}

void frmLlista::cmdOrdenar_Click() { ordenaPer(seguentOrdre_); }

void frmLlista::grdLlista_HeadClick(int columna) { ordenaPer(columna); }

void frmLlista::FiltraLlista() {
    if (!TaulaDades) return;
    if (model_->rowCount() > 0) {
        // Without a column of the first key the caller's record cannot be told.
        if (posicioClau_[0] < 0) return;
        int fila = grdLlista->currentIndex().row();
        if (fila < 0) fila = 0;
        const std::array<QString, 3> noms = {NomCamp1Clau, NomCamp2Clau, NomCamp3Clau};
        CriteriaGroup grup;
        for (size_t k = 0; k < noms.size(); ++k) {
            // The key's value itself, compared as a value: a quote in it is
            // just a character.
            if (posicioClau_[k] >= 0)
                grup.push_back({noms[k], Criterion::Op::Equal, model_->valor(fila, posicioClau_[k])});
        }
        filtre_ = {grup};
    }
    try {
        TaulaDades->setFilter(filtre_);
    } catch (const Error&) {
        // A filter the recordset refuses (a key field it lacks) leaves it as it was.
    }
    if (QuinForm) QuinForm();
}

void frmLlista::grdLlista_RowColChange() {
    if (ordenant_) return;
    const QModelIndex actual = grdLlista->currentIndex();
    if (actual.row() < 0 || actual.column() < 0) return;
    if (model_->text(actual.row(), 0).isEmpty()) return;
    FiltraLlista();
}

void frmLlista::MostraError(long number, const QString& description) {
    context_.dialogs.messageBox(Error(number, description).numberAndDescription(), msg::Critical, QString());
}

void frmLlista::grdLlista_DblClick() { accept(); }

void frmLlista::cmdSortir_Click() { accept(); }

void frmLlista::done(int result) {
    Form_Unload();
    QDialog::done(result);
}

void frmLlista::Form_Unload() {
    if (descarregat_) return;
    descarregat_ = true;
    if (!TaulaDades || !TaulaDades->isOpen()) return;
    try {
        if (!TaulaDades->bof() && !TaulaDades->eof()) {
            const Recordset::Bookmark aqui = TaulaDades->bookmark();
            TaulaDades->clearFilter();
            TaulaDades->setBookmark(aqui);
        } else {
            // No record under the filter (the list's row is not among the
            // caller's rows): the filter still goes, and the caller returns to
            // the record it was on, rather than being left with nothing to show.
            TaulaDades->clearFilter();
            if (posicioInicial_) TaulaDades->setBookmark(*posicioInicial_);
        }
    } catch (const Error&) {
    }
    if (QuinForm) QuinForm();
}

int frmLlista::pixels(double twips) const {
    return std::max(0, static_cast<int>(std::lround(twips * logicalDpiX() / 1440.0)));
}

void frmLlista::disposa() {
    // The grid as wide as its columns and a margin; the window a little wider,
    // within the screen (the grid scrolls beyond it). Columns widened for
    // their titles or values count as they are shown.
    const int columnes = grdLlista->horizontalHeader()->length() + grdLlista->verticalScrollBar()->sizeHint().width() +
                         2 * grdLlista->frameWidth();
    const int grid = std::max(pixels(static_cast<double>(ampladaTotal_) + 250), columnes);
    int width = grid + pixels(250);
    int height = 480;
    if (const QScreen* pantalla = screen()) {
        width = std::min(width, pantalla->availableGeometry().width());
        height = std::min(height, pantalla->availableGeometry().height());
    }
    // Narrower only where the screen cuts the window.
    grdLlista->setMinimumWidth(width < grid + pixels(250) ? width - 20 : grid);
    resize(width, height);
    CentrarForm(*this);
}

}  // namespace orvalda
