#include "members/frm_abonats.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <utility>

#include "data/record_helpers.h"
#include "forms/entry_behaviour.h"
#include "forms/guarda_finestra.h"
#include "forms/limit_caracters.h"
#include "forms/model_consulta.h"
#include "forms/obre_cercar_llista.h"
#include "moc_frm_abonats.cpp"

namespace orvalda {
namespace {

// The text boxes: index, caption, column of `Socis`, longest text (0: no limit).
struct CampText {
    int index;
    const char* titol;
    const char* camp;
    int llargada;
};

const CampText kCampsText[] = {
    {0, "Codi Soci:", "CodiSoci", 0},       {5, "Número carnet:", "NumeroCarnet", 0},
    {1, "Nom:", "Nom", 50},                 {2, "Primer cognom:", "Cognom1", 50},
    {3, "Segon cognom:", "Cognom2", 50},    {15, "N.I.F.:", "NIF", 10},
    {4, "Matricula:", "Matricula", 10},     {16, "Model:", "Model", 50},
    {11, "Adreça:", "Adreca", 50},          {12, "Població:", "Poblacio", 50},
    {13, "Codi Postal:", "CP", 5},          {14, "Telèfon:", "Telefon", 9},
    {17, "Descompte:", "Descompte", 5},     {19, "Diposit:", "Diposit", 8},
    {6, "Compte:", "CodiBanc", 4},          {7, "Compte:", "CodiAgencia", 4},
    {8, "Compte:", "DC", 2},                {9, "Compte:", "Compte", 10},
    {21, "IBAN:", "IBAN", 34},              {23, "Ref. Mandat:", "RefMandat", 35},
    {10, "Tarifa excesos:", "CobrarExcesos", 1}, {20, "Tarja assignada:", "Tarja", 20},
};

const char* const kCampsData[] = {"DataAlta", "DataBaixa", "DataSignaturaMandat"};
const char* const kCampsCombo[] = {"TipusSoci", "TipusQuota", "FormaPagament", "BIC"};
const char* const kCampsCheck[] = {"PassarPerRecepcio", "Dins", "OffLine", "PersonaFisica", "PrimerRebut"};

}  // namespace

frmAbonats::frmAbonats(Context& context, QWidget* parent)
    : FinestraRegistre(context, kPosicioAcces, BarraRegistre::totsElsBotons(), parent) {
    setObjectName(QStringLiteral("frmAbonats"));
    setWindowTitle(QStringLiteral("Abonats"));
    AnuncTB->accio(QStringLiteral("Llista"))->setToolTip(QStringLiteral("Llista"));
    AnuncTB->accio(QStringLiteral("Cercar"))->setToolTip(QStringLiteral("Cercar"));

    creaControls();
    disposaControls();

    dcRebuts_ = std::make_unique<ModelConsulta>(context.Connexio);
    dcRegistre_ = std::make_unique<ModelConsulta>(context.Connexio);
    grdRebuts->setModel(dcRebuts_.get());
    grdRegistre->setModel(dcRegistre_.get());
    carregaLlistes();

    for (const CampText& c : kCampsText) binder().bindText(txtFields[c.index], QString::fromLatin1(c.camp));
    binder().bindText(txtObservacions, QStringLiteral("Observacions"));
    for (int i = 0; i < 4; ++i) binder().bindLookup(comboFields[i], QString::fromLatin1(kCampsCombo[i]));
    for (int i = 0; i < 5; ++i) binder().bindCheck(chkFields[i], QString::fromLatin1(kCampsCheck[i]));

    // The account's control digits (on its last part), the N.I.F.'s letter
    // and the IBAN's check digits, checked as the user leaves the box.
    for (int index : {9, 15, 21}) ComprovaEnSortir(txtFields[index], [this, index] { txtFields_LostFocus(index); });

    setObreLlista(ObreFrmLlista(QStringLiteral("Abonats"), QStringLiteral("CodiSoci")));
    ObreRegistres(QStringLiteral("Select * From Socis Order By CodiSoci"));
}

frmAbonats::~frmAbonats() {
    // The grids go before their models.
    delete grdRebuts;
    delete grdRegistre;
    grdRebuts = grdRegistre = nullptr;
}

QLabel* frmAbonats::etiqueta(QWidget* control, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setBuddy(control);
    etiquetes_.emplace(control, label);
    return label;
}

void frmAbonats::creaControls() {
    for (const CampText& c : kCampsText) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtFields_%1").arg(c.index));
        if (c.llargada > 0) LimitaCaracters(*box, c.llargada);
        txtFields[c.index] = box;
        etiqueta(box, QString::fromUtf8(c.titol));
    }
    QFont negreta = txtFields[0]->font();
    negreta.setBold(true);
    txtFields[0]->setFont(negreta);

    txtObservacions = new QPlainTextEdit(this);
    txtObservacions->setObjectName(QStringLiteral("txtFields_18"));
    txtObservacions->setLineWrapMode(QPlainTextEdit::NoWrap);  // both scroll bars, as typed
    etiquetes_.emplace(txtObservacions, new QLabel(QStringLiteral("Observacions"), this));
    etiquetes_[txtObservacions]->hide();

    const char* titolsData[] = {"Data d'alta:", "Baixa:", "Data sig. mandat:"};
    for (int i = 0; i < 3; ++i) {
        mtxtFields[i] = new MaskedEdit(MaskedEdit::Format::Date, this);
        mtxtFields[i]->setObjectName(QStringLiteral("mtxtFields_%1").arg(i));
        selectAllOnFocus(*mtxtFields[i]);
        etiqueta(mtxtFields[i], QString::fromUtf8(titolsData[i]));
    }
    const char* titolsCombo[] = {"Tipus de Soci:", "Tipus de quota:", "Forma pagament:", "BIC:"};
    for (int i = 0; i < 4; ++i) {
        comboFields[i] = new QComboBox(this);
        comboFields[i]->setObjectName(QStringLiteral("comboFields_%1").arg(i));
        etiqueta(comboFields[i], QString::fromUtf8(titolsCombo[i]));
    }
    const char* titolsCheck[] = {"Passar per recepció:", "Ara és dins:", "Off Line:", "Persona física:",
                                 "Primer rebut:"};
    for (int i = 0; i < 5; ++i) {
        chkFields[i] = new QCheckBox(this);
        chkFields[i]->setObjectName(QStringLiteral("chkFields_%1").arg(i));
        etiqueta(chkFields[i], QString::fromUtf8(titolsCheck[i]));
    }

    lblBaixa = new QLabel(QStringLiteral("BAIXA"), this);
    lblBaixa->setObjectName(QStringLiteral("lblBaixa"));
    QFont baixa = lblBaixa->font();
    baixa.setBold(true);
    lblBaixa->setFont(baixa);
    lblBaixa->setStyleSheet(QStringLiteral("color: red"));
    lblBaixa->hide();

    tabDades = new QTabWidget(this);
    tabDades->setObjectName(QStringLiteral("tabDades"));
    grdRebuts = new QTableView(this);
    grdRebuts->setObjectName(QStringLiteral("grdRebuts"));
    grdRegistre = new QTableView(this);
    grdRegistre->setObjectName(QStringLiteral("grdRegistre"));
    for (QTableView* grid : {grdRebuts, grdRegistre}) {
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    }
    const char* titolsRebuts[] = {"Tots", "Cobrats", "Impagats", "Pendents"};
    for (int i = 0; i < 4; ++i) {
        optRebuts[i] = new QRadioButton(QString::fromUtf8(titolsRebuts[i]), this);
        optRebuts[i]->setObjectName(QStringLiteral("optRebuts_%1").arg(i));
        connect(optRebuts[i], &QRadioButton::clicked, this, &frmAbonats::optRebuts_Click);
    }
    const char* titolsRegistre[] = {"Tots", "Correctes", "Incorrectes"};
    for (int i = 0; i < 3; ++i) {
        optRegistre[i] = new QRadioButton(QString::fromUtf8(titolsRegistre[i]), this);
        optRegistre[i]->setObjectName(QStringLiteral("optRegistre_%1").arg(i));
        connect(optRegistre[i], &QRadioButton::clicked, this, &frmAbonats::optRegistre_Click);
    }
    optRebuts[0]->setChecked(true);
    optRegistre[0]->setChecked(true);
}

void frmAbonats::disposaControls() {
    auto* graella = new QGridLayout;
    int fila = 0;
    // One row of label and control pairs; a null control leaves its place empty.
    auto afegeix = [&](std::initializer_list<std::pair<QWidget*, int>> parelles) {
        int columna = 0;
        for (const auto& [control, amplada] : parelles) {
            if (control) {
                graella->addWidget(etiquetes_.at(control), fila, columna);
                graella->addWidget(control, fila, columna + 1, 1, amplada);
            }
            columna += 1 + amplada;
        }
        ++fila;
    };
    afegeix({{txtFields[0], 1}, {txtFields[5], 1}});
    afegeix({{txtFields[1], 3}});
    afegeix({{txtFields[2], 1}, {txtFields[3], 1}});
    afegeix({{txtFields[15], 1}, {txtFields[4], 1}});
    afegeix({{txtFields[16], 3}});
    afegeix({{txtFields[11], 3}});
    afegeix({{txtFields[12], 1}, {txtFields[13], 1}});
    afegeix({{txtFields[14], 1}});
    afegeix({{mtxtFields[0], 1}, {mtxtFields[1], 1}});
    graella->addWidget(lblBaixa, fila - 1, 4);
    afegeix({{comboFields[0], 1}, {comboFields[1], 1}});
    afegeix({{txtFields[17], 1}, {txtFields[19], 1}});
    {
        // The domestic account in its four parts, on one line.
        auto* compte = new QHBoxLayout;
        for (int i : {6, 7, 8, 9}) compte->addWidget(txtFields[i], i == 9 ? 3 : (i == 8 ? 1 : 2));
        graella->addWidget(etiquetes_.at(txtFields[6]), fila, 0);
        graella->addLayout(compte, fila, 1, 1, 3);
        for (int i : {7, 8, 9}) etiquetes_.at(txtFields[i])->hide();
        ++fila;
    }
    afegeix({{txtFields[21], 3}});
    afegeix({{comboFields[3], 3}});
    afegeix({{txtFields[23], 1}, {mtxtFields[2], 1}});
    afegeix({{chkFields[3], 1}, {chkFields[4], 1}});
    afegeix({{comboFields[2], 1}, {txtFields[10], 1}});
    afegeix({{chkFields[0], 1}, {chkFields[1], 1}});
    afegeix({{txtFields[20], 1}, {chkFields[2], 1}});
    graella->setColumnStretch(1, 1);
    graella->setColumnStretch(3, 1);
    graella->setRowStretch(fila, 1);

    // The history, each grid over its row of filter options.
    auto pestanya = [this](QTableView* grid, auto& opcions) {
        auto* pagina = new QWidget(tabDades);
        auto* vertical = new QVBoxLayout(pagina);
        vertical->addWidget(grid, 1);
        auto* marc = new QGroupBox(pagina);
        auto* fila = new QHBoxLayout(marc);
        for (QRadioButton* opcio : opcions) fila->addWidget(opcio);
        fila->addStretch(1);
        vertical->addWidget(marc);
        return pagina;
    };
    tabDades->addTab(pestanya(grdRebuts, optRebuts), QStringLiteral("Rebuts"));
    tabDades->addTab(pestanya(grdRegistre, optRegistre), QStringLiteral("Moviments"));
    auto* observacions = new QWidget(tabDades);
    (new QVBoxLayout(observacions))->addWidget(txtObservacions);
    tabDades->addTab(observacions, QStringLiteral("Observacions"));

    // On a small screen the fields scroll, so the toolbar stays in view.
    auto* camps = new QWidget;
    camps->setLayout(graella);
    auto* desplacament = new QScrollArea(this);
    desplacament->setObjectName(QStringLiteral("scrCamps"));
    desplacament->setFrameShape(QFrame::NoFrame);
    desplacament->setWidgetResizable(true);
    desplacament->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplacament->setWidget(camps);
    desplacament->setMinimumWidth(camps->sizeHint().width() + desplacament->verticalScrollBar()->sizeHint().width());
    auto* horitzontal = new QHBoxLayout;
    horitzontal->addWidget(desplacament, 0);
    horitzontal->addWidget(tabDades, 1);
    // The record toolbar runs along the foot of the window.
    disposicio()->removeWidget(AnuncTB);
    disposicio()->addLayout(horitzontal, 1);
    disposicio()->addWidget(AnuncTB);

    // Tab goes through the fields in the order they are read on screen.
    QWidget* ordre[] = {txtFields[0],  txtFields[5],  txtFields[1],   txtFields[2],   txtFields[3],  txtFields[15],
                        txtFields[4],  txtFields[16], txtFields[11],  txtFields[12],  txtFields[13], txtFields[14],
                        mtxtFields[0], mtxtFields[1], comboFields[0], comboFields[1], txtFields[17], txtFields[19],
                        txtFields[6],  txtFields[7],  txtFields[8],   txtFields[9],   txtFields[21], comboFields[3],
                        txtFields[23], mtxtFields[2], chkFields[3],   chkFields[4],   comboFields[2], txtFields[10],
                        chkFields[0],  chkFields[1],  txtFields[20],  chkFields[2]};
    for (size_t i = 1; i < std::size(ordre); ++i) setTabOrder(ordre[i - 1], ordre[i]);
    resize(1100, 640);
}

void frmAbonats::carregaLlistes() {
    LlistaDeTaula(comboFields[0], QStringLiteral("Select * From TipusSoci Order By TipusSoci"), QStringLiteral("Descripcio"),
                  QStringLiteral("TipusSoci"));
    LlistaDeTaula(comboFields[1], QStringLiteral("Select * From TipusQuota Order By TipusQuota"),
                  QStringLiteral("Descripcio"), QStringLiteral("TipusQuota"));
    LlistaDeTaula(comboFields[2], QStringLiteral("Select * From FormesPagament Order By CodiFormaPagament"),
                  QStringLiteral("Descripcio"), QStringLiteral("CodiFormaPagament"));
    LlistaDeTaula(comboFields[3], QStringLiteral("Select * From LlistaBancs Order By CodiBIC"), QStringLiteral("NomBanc"),
                  QStringLiteral("CodiBIC"));
}

QString frmAbonats::codiActual() const {
    Recordset& rs = registres();
    if (!rs.isOpen() || rs.bof() || rs.eof() || rs.editMode() == Recordset::EditMode::Adding) return {};
    return rs.value(QStringLiteral("CodiSoci")).toString();
}

void frmAbonats::OmpleControlsPropis() {
    Recordset& rs = registres();
    if (rs.editMode() == Recordset::EditMode::Adding) {
        // A new member's defaults.
        lblBaixa->hide();
        mtxtFields[0]->setText(context().clock.today().toString(QStringLiteral("dd/MM/yyyy")));
        mtxtFields[1]->clear();
        mtxtFields[2]->clear();
        comboFields[2]->setCurrentIndex(comboFields[2]->findData(QStringLiteral("0")));
        for (int i : {0, 1, 2}) chkFields[i]->setChecked(false);
        txtFields[10]->setText(QStringLiteral("1"));
        RefrescaGrids(QString());
    } else {
        for (int i = 0; i < 3; ++i) mostraData(i);
        RefrescaGrids(codiActual());
    }
    ajustaBotons();
}

// A date box shows its field of the current row; what it shows is kept, to
// tell later whether the user changed it.
void frmAbonats::mostraData(int i) {
    Recordset& rs = registres();
    const bool hiHaFila = rs.isOpen() && !rs.bof() && !rs.eof();
    const Value data = hiHaFila ? rs.value(QString::fromLatin1(kCampsData[i])) : Value();
    if (data.isNull()) mtxtFields[i]->clear();
    else mtxtFields[i]->setText(data.toDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    datesMostrades_[i] = mtxtFields[i]->text();
    if (i == 1) lblBaixa->setVisible(!data.isNull() && data.toDateTime().date() < context().clock.today());
}

void frmAbonats::RellegitAmbEdicions() {
    // The dates are written by comparing the boxes with the row: a date the
    // user left as it was shown takes what the other station stored, or the
    // next save would put the old date back over it.
    for (int i = 0; i < 3; ++i)
        if (mtxtFields[i]->text() == datesMostrades_[i]) mostraData(i);
}

void frmAbonats::EstatCanviat() {
    // A member's code is typed only when adding: renamed, it would leave the
    // member's receipts and passages behind, or take another member's code.
    txtFields[0]->setReadOnly(Estat != estat::Afegint);
    ajustaBotons();
}

void frmAbonats::ajustaBotons() {
    // With no member to show, only adding and leaving are of use.
    if (Estat != estat::Navegant || !codiActual().isNull() || registres().recordCount() > 0) return;
    for (const char* nom : {"Primero", "Previo", "Siguiente", "Ultimo", "Llista", "Cercar", "Borrar", "Modificaciones"})
        if (QAction* accio = AnuncTB->accio(QString::fromLatin1(nom))) accio->setEnabled(false);
}

bool frmAbonats::EsCampDeCerca(const QWidget& control) const {
    if (&control == txtObservacions) return true;
    for (const QLineEdit* box : txtFields)
        if (box == &control) return true;
    return false;
}

void frmAbonats::RefrescaGrids(const QString& CodiSoci) {
    RefrescaGridRebuts(CodiSoci);
    RefrescaGridRegistre(CodiSoci);
}

void frmAbonats::RefrescaGridRebuts(const QString& CodiSoci) {
    int filtre = 0;
    for (int i = 0; i < 4; ++i)
        if (optRebuts[i]->isChecked()) filtre = i;
    dcRebuts_->obre(ConsultaRebuts(static_cast<FiltreRebuts>(filtre)), {CodiSoci});
    PreparaGridRebuts(*grdRebuts, *dcRebuts_);
}

void frmAbonats::RefrescaGridRegistre(const QString& CodiSoci) {
    int filtre = 0;
    for (int i = 0; i < 3; ++i)
        if (optRegistre[i]->isChecked()) filtre = i;
    dcRegistre_->obre(ConsultaRegistre(static_cast<FiltreRegistre>(filtre)), {CodiSoci});
    PreparaGridRegistre(*grdRegistre, *dcRegistre_);
}

void frmAbonats::optRebuts_Click() {
    GuardaFinestra(context(), [this] { RefrescaGridRebuts(txtFields[0]->text()); });
}

void frmAbonats::optRegistre_Click() {
    GuardaFinestra(context(), [this] { RefrescaGridRegistre(txtFields[0]->text()); });
}

bool frmAbonats::teDadesAssociades(const QString& codi) {
    Connection& connexio = context().Connexio;
    if (connexio.scalar(QStringLiteral("Select Count(*) From Rebuts Where CodiSoci = ?"), {codi}).toLong() > 0)
        return true;
    return connexio.scalar(QStringLiteral("Select Count(*) From RegistreEntrades Where CodiSoci = ?"), {codi})
               .toLong() > 0;
}

QString frmAbonats::MotiuNoEsborrar() { return teDadesAssociades(codiActual()) ? kDadesAssociades : QString(); }

}  // namespace orvalda
