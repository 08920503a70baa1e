/*
 * Binds six queries to six grid and model pairs, one pair per tab, and sees that a row still in
 * edit is written before its tab or the window is left. The constructor builds the tabs, connects
 * the signals and write hooks, and then calls Form_Load, which opens the tables and sets what may
 * be changed in each. A row saved in either type grid makes the fee grid read its table again.
 * tabDades_Click and closeEvent index graelles() by tab number, and pestanyaActual_ remembers the
 * tab whose grid is written on the next change.
 */
#include "members/frm_taules.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "forms/amplada_columnes.h"
#include "forms/estat_edicio.h"
#include "members/tipus_auxiliars.h"
#include "moc_frm_taules.cpp"

namespace orvalda {
namespace {

constexpr int kPosicioTaules = 6;  // the window's position in the rights string

const QString kSqlQuotes = QStringLiteral("Select * From TipusQuota Order By TipusQuota");
const QString kSqlSocis = QStringLiteral("Select * From TipusSoci Order By TipusSoci");
// Both type tables have a Descripcio, so Form_Load names these columns with their table in front.
// The inner joins leave out a fee whose member type or fee type has no row.
const QString kSqlImports = QStringLiteral(
    "SELECT DefImports.*, TipusQuota.Descripcio, TipusSoci.Descripcio\r\n"
    "FROM TipusSoci INNER JOIN (TipusQuota INNER JOIN DefImports ON TipusQuota.TipusQuota = DefImports.TipusQuota) "
    "ON TipusSoci.TipusSoci = DefImports.TipusSoci;\r\n");
const QString kSqlFormes = QStringLiteral("Select * From FormesPagament Order By CodiFormaPagament");
const QString kSqlBancs = QStringLiteral("Select * From BancsFact Order By CodiBancFact");
const QString kSqlLlistaBancs = QStringLiteral("Select * From LlistaBancs Order By CodiBIC");

// Columns shown under their own field names.
std::vector<ModelTaula::Columna> ambElSeuNom(const QStringList& camps) {
    std::vector<ModelTaula::Columna> columnes;
    for (const QString& camp : camps) columnes.push_back({camp, QString()});
    return columnes;
}

}  // namespace

frmTaules::frmTaules(Context& context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("frmTaules"));
    tabDades = new QTabWidget(this);
    tabDades->setObjectName(QStringLiteral("tabDades"));
    grdQuotes = afegeixPestanya(QStringLiteral("Tipus Quota"), "grdQuotes", dcQuotes_);
    grdSocis = afegeixPestanya(QStringLiteral("Tipus Socis"), "grdSocis", dcSocis_);
    grdImports = afegeixPestanya(QStringLiteral("Imports"), "grdImports", dcImports_);
    grdFormes = afegeixPestanya(QStringLiteral("Formes Pag."), "grdFormes", dcFormes_);
    grdBancs = afegeixPestanya(QStringLiteral("Bancs propis"), "grdBancs", dcBancs_);
    grdLlistaBancs = afegeixPestanya(QStringLiteral("Bancs"), "grdLlistaBancs", dcLlistaBancs_);

    AnuncTB = new BarraRegistre({QStringLiteral("Salida")}, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabDades);
    layout->addWidget(AnuncTB);
    resize(960, 560);

    connect(AnuncTB, &BarraRegistre::ButtonClick, this, [this](const QString& clau) {
        if (clau == QLatin1String("Salida")) Salida_Click();
    });
    // Connected once the six tabs exist, so the currentChanged that Qt sends for the first addTab
    // does not reach the handler.
    connect(tabDades, &QTabWidget::currentChanged, this, &frmTaules::tabDades_Click);

    // A saved type changes what the fee table holds: it is read again once.
    for (ModelTaula* tipus : {dcQuotes_, dcSocis_})
        connect(tipus, &ModelTaula::canviDesat, this, [this] { grdImports->executa([this] { dcImports_->requery(); }); });
    dcQuotes_->setEnTransaccio([this](const CanviFila& canvi) { AbansDeDesarTipus(context_.Connexio, kTipusQuota, canvi); });
    dcSocis_->setEnTransaccio([this](const CanviFila& canvi) { AbansDeDesarTipus(context_.Connexio, kTipusSoci, canvi); });
    dcFormes_->setEnTransaccio(
        [this](const CanviFila& canvi) { AbansDeDesarTipus(context_.Connexio, kFormesPagament, canvi); });
    dcBancs_->setEnTransaccio([this](const CanviFila& canvi) { AbansDeDesarTipus(context_.Connexio, kBancsFact, canvi); });
    Form_Load();
}

frmTaules::~frmTaules() {
    // The grids go before the models they show.
    for (GraellaEditable* graella : graelles()) graella->setModel(nullptr);
}

// Hands back the pair in two ways: the model through the reference parameter, the grid as the
// result. addTab gives the grid to the tab widget, which then owns it, and the order of the calls
// in the constructor fixes each tab's number.
GraellaEditable* frmTaules::afegeixPestanya(const QString& titol, const char* nom, ModelTaula*& model) {
    auto* graella = new GraellaEditable(context_);
    graella->setObjectName(QString::fromLatin1(nom));
    // The writes that keep the fee table complete run on the shared
    // connection, in the same transaction as the row: the grids write there.
    model = new ModelTaula(context_.Connexio, this);
    graella->setModelTaula(model);
    tabDades->addTab(graella, titol);
    return graella;
}

// The order here must stay that of the afegeixPestanya calls, since a position in this list is
// used as a tab number. A tab added in one place only would make the wrong grid save its row.
std::vector<GraellaEditable*> frmTaules::graelles() const {
    return {grdQuotes, grdSocis, grdImports, grdFormes, grdBancs, grdLlistaBancs};
}

void frmTaules::obre(GraellaEditable& graella, ModelTaula& model, const QString& sql,
                     std::vector<ModelTaula::Columna> columnes) {
    // The lambda moves the column list out, so it can open the model with the full list just once.
    graella.executa([&] { model.obre(sql, std::move(columnes)); });
}

void frmTaules::Form_Load() {
    setWindowTitle(QStringLiteral("Taules Auxiliars"));
    obre(*grdQuotes, *dcQuotes_, kSqlQuotes,
         {{QStringLiteral("TipusQuota"), QStringLiteral("Codi")},
          {QStringLiteral("Descripcio"), QStringLiteral("Descripció")},
          {QStringLiteral("NumRebuts"), QStringLiteral("Nº Rebuts")}});
    obre(*grdSocis, *dcSocis_, kSqlSocis,
         {{QStringLiteral("TipusSoci"), QStringLiteral("Codi")},
          {QStringLiteral("Descripcio"), QStringLiteral("Descripció")},
          {QStringLiteral("HoraEntradaMinima"), QStringLiteral("Hora Mínima")},
          {QStringLiteral("HoraEntradaMaxima"), QStringLiteral("Hora Màxima")},
          {QStringLiteral("DiesAcces"), QStringLiteral("Dies d'acces")}});
    // The positions in this list are the column numbers used further down: 0 and 1 the
    // descriptions, 2 the amount, 3 and 4 the two codes.
    obre(*grdImports, *dcImports_, kSqlImports,
         {{QStringLiteral("TipusSoci.Descripcio"), QStringLiteral("Soci")},
          {QStringLiteral("TipusQuota.Descripcio"), QStringLiteral("Quota")},
          {QStringLiteral("Import"), QStringLiteral("Import")},
          {QStringLiteral("TipusQuota"), QString()},
          {QStringLiteral("TipusSoci"), QString()}});
    obre(*grdFormes, *dcFormes_, kSqlFormes,
         {{QStringLiteral("CodiFormaPagament"), QStringLiteral("Codi")},
          {QStringLiteral("Descripcio"), QStringLiteral("Descripció")},
          {QStringLiteral("RebutDomiciliat"), QStringLiteral("Rebut?")}});
    std::vector<ModelTaula::Columna> bancs = {
        {QStringLiteral("CodiBancFact"), QStringLiteral("Codi")}, {QStringLiteral("Descripcio"), QStringLiteral("Descripció")},
        {QStringLiteral("CodiBanc"), QStringLiteral("C.Banc")},    {QStringLiteral("CodiOficina"), QStringLiteral("Oficina")},
        {QStringLiteral("DC"), QStringLiteral("DC")},              {QStringLiteral("CodiCompte"), QStringLiteral("Compte")}};
    for (auto& columna : ambElSeuNom({"IBAN", "BIC", "Titular", "NIF", "Sufixe", "Adreca", "Poblacio", "CP", "Telefon",
                                      "Fax", "Contacte", "Ordre", "FinsAImport"}))
        bancs.push_back(columna);
    obre(*grdBancs, *dcBancs_, kSqlBancs, std::move(bancs));
    obre(*grdLlistaBancs, *dcLlistaBancs_, kSqlLlistaBancs, ambElSeuNom({"CodiBIC", "NomBanc", "CodiBanc"}));

    const bool escriptura = TeEscriptura(LletraAcces(context_.AccessosUsuari, kPosicioTaules));
    for (ModelTaula* model : {dcQuotes_, dcSocis_, dcFormes_, dcBancs_, dcLlistaBancs_})
        model->setPermisos(escriptura, escriptura, escriptura);
    // Only changing a row can be allowed here, because the rows themselves come and go with the
    // types.
    dcImports_->setPermisos(false, escriptura, false);
    // Columns 0 and 1 show text joined in from the type tables, so they stay locked even for a
    // user with write access.
    dcImports_->setBloquejada(0);
    dcImports_->setBloquejada(1);
    // The codes stay in the model but out of sight. This has to follow obre, as QTableView ignores
    // a request to hide a column its model does not have yet.
    grdImports->setColumnHidden(3, true);
    grdImports->setColumnHidden(4, true);

    // A null amount gives an empty cell and never reaches toMoney.
    dcImports_->setFormat(2, [](const Value& v) { return v.isNull() ? QString() : v.toMoney().format(); });
    dcSocis_->setHora(2);
    dcSocis_->setHora(3);

    for (GraellaEditable* graella : graelles()) {
        // Room to type in a column whose rows are still short.
        graella->horizontalHeader()->setMinimumSectionSize(90);
        AmpladaColumnes::de(*graella);
    }
}

// Qt calls this when the new tab is already in front, so the grid to save is found through
// pestanyaActual_. Going from tab 0 to tab 2, grid 0 is asked to save: if it agrees,
// pestanyaActual_ becomes 2, otherwise tab 0 is brought back and the value stays 0.
void frmTaules::tabDades_Click(int pestanya) {
    const std::vector<GraellaEditable*> totes = graelles();
    if (pestanya == pestanyaActual_ || pestanyaActual_ < 0 || pestanyaActual_ >= static_cast<int>(totes.size())) {
        pestanyaActual_ = pestanya;
        return;
    }
    if (!totes[static_cast<size_t>(pestanyaActual_)]->desaPendent()) {
        // The row left is refused: its tab stays in front, the row in edit.
        const QSignalBlocker bloqueig(tabDades);
        // The blocker silences only the signals of tabDades itself. The page still switches, but
        // this handler is not entered a second time.
        tabDades->setCurrentIndex(pestanyaActual_);
        return;
    }
    pestanyaActual_ = pestanya;
}

// Grids are asked in tab order and the first refusal stops the close. If grid 2 refuses, pending
// rows of grids 0 and 1 are already written and grids 3 to 5 have not been asked.
void frmTaules::closeEvent(QCloseEvent* event) {
    const std::vector<GraellaEditable*> totes = graelles();
    for (size_t i = 0; i < totes.size(); ++i) {
        if (totes[i]->desaPendent()) continue;
        // A refused row keeps the window open on it.
        const QSignalBlocker bloqueig(tabDades);
        tabDades->setCurrentIndex(static_cast<int>(i));
        // Set by hand because the blocked signal does not run tabDades_Click. With the old number
        // left here, the next tab change would save the wrong grid.
        pestanyaActual_ = static_cast<int>(i);
        event->ignore();
        return;
    }
    event->accept();
}

// Closing the frame also asks the widget inside it to close, so closeEvent can refuse on either
// path.
void frmTaules::Salida_Click() {
    // Inside the main window the frame around the window closes with it.
    if (auto* marc = qobject_cast<QMdiSubWindow*>(parentWidget())) marc->close();
    else close();
}

}  // namespace orvalda
