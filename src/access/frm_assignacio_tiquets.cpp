/*
 * Shows the tickets of one working day in a grid with four totals beside it, numbers that day's
 * tickets and prints them. The constructor builds and connects the widgets, then calls Form_Load,
 * which opens the query once so that the grid has its columns. Each of the three commands reads
 * the typed day again, so Renumerar and Imprimir work on that day even when the grid shows
 * another. Veure and Renumerar both end in mostra, which reads rows and totals in one transaction
 * and then refreshes the labels.
 */
#include "access/frm_assignacio_tiquets.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "data/imprimeix_informe.h"
#include "forms/amplada_columnes.h"
#include "forms/entry_behaviour.h"
#include "forms/estat_edicio.h"
#include "forms/guarda_finestra.h"
#include "forms/imatges_barra.h"
#include "platform/cursor_espera.h"
#include "moc_frm_assignacio_tiquets.cpp"

namespace orvalda {
namespace {

// The grid's columns, in the order of the query (serie::kSqlTiquetsDia).
enum ColumnaSerie { DataSortida, HoraSortida, NumTiquet, DataEntrada, HoraEntrada, Import, Usuari, NumIntern, Tarifa, Serie, Numero };
// Indexed by ColumnaSerie, so both lists must keep the same order and length: entry 7 (NumIntern)
// is "Nº Tarja" and entry 10 (Numero) is "Nou Nº". The accents are UTF-8 bytes, hence fromUtf8
// where they are used.
constexpr const char* kTitolsSerie[] = {"DataSortida", "HoraSortida", "NumTiquet", "DataEntrada", "HoraEntrada", "Import",
                                   "Usuari",      "Nº Tarja",    "Tarifa",    "Serie",       "Nou Nº"};

// A null gives an empty cell. The capitals in "MM" matter: in a Qt format "mm" means minutes.
QString textDataSerie(const Value& v) { return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd/MM/yyyy")); }
// Shows only the time part of the stored date and time, on the 24-hour clock without a leading
// zero: five past nine reads "9:05:00".
QString textHoraSerie(const Value& v) { return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("H:mm:ss")); }
QString textImportSerie(const Value& v) { return v.isNull() ? QString() : v.toMoney().format(); }

}  // namespace

frmAssignacioTiquets::frmAssignacioTiquets(Context& context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("frmAssignacioTiquets"));
    setWindowTitle(QStringLiteral("Assignació de tíquets"));

    const auto boto = [](QWidget* pare, const QString& nom, const QString& caption) {
        auto* button = new QPushButton(caption, pare);
        button->setObjectName(nom);
        button->setAutoDefault(false);
        return button;
    };
    grdTiquets = GraellaConsulta(this, QStringLiteral("grdTiquets"));
    dcTiquetsRS_ = new ModelConsulta(context_.Connexio, this);
    grdTiquets->setModel(dcTiquetsRS_);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    mtxtFields0 = new MaskedEdit(MaskedEdit::Format::Date, Frame1);
    mtxtFields0->setObjectName(QStringLiteral("mtxtFields(0)"));
    // In a Qt mask each 9 is a required digit, and the character after the semicolon is shown
    // where a digit is still to be typed.
    mtxtFields0->setInputMask(QStringLiteral("99/99/9999;_"));
    selectAllOnFocus(*mtxtFields0);
    cmbVeure = boto(Frame1, QStringLiteral("cmbVeure"), QStringLiteral("Veure"));
    // In the order of the amounts in FormataImport; a label and its amount are paired by index
    // alone, so both lists change together.
    const char* etiquetes[] = {"Total:", "No assignat:", "Serie A:", "Serie N:"};
    auto* opcions = new QFormLayout;
    opcions->addRow(QStringLiteral("Dia de treball:"), mtxtFields0);
    auto* veure = new QVBoxLayout(Frame1);
    veure->addLayout(opcions);
    veure->addWidget(cmbVeure);
    auto* totals = new QFormLayout;
    for (size_t i = 0; i < lblFields.size(); ++i) {
        lblFields[i] = new QLabel(Frame1);
        lblFields[i]->setObjectName(QStringLiteral("lblFields(%1)").arg(i));
        lblFields[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for an amount in the millions, so the panel does not change width when "0" gives
        // way to real totals.
        lblFields[i]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0.000.000,00 €")));
        totals->addRow(QString::fromUtf8(etiquetes[i]), lblFields[i]);
    }
    veure->addSpacing(12);
    veure->addLayout(totals);
    veure->addSpacing(12);
    cmbRenumerar = boto(Frame1, QStringLiteral("cmbRenumerar"), QStringLiteral("Renumerar"));
    cmbImprimir = boto(Frame1, QStringLiteral("cmbImprimir"), QStringLiteral("Imprimir"));
    veure->addWidget(cmbRenumerar);
    veure->addWidget(cmbImprimir);
    veure->addStretch();

    AnuncTB = new QToolBar(this);
    AnuncTB->setObjectName(QStringLiteral("AnuncTB"));
    AnuncTB->setIconSize(QSize(32, 32));
    Salida = AnuncTB->addAction(IconaBotoRegistre(QStringLiteral("Salida")), QStringLiteral("Sortir"));
    Salida->setObjectName(QStringLiteral("Salida"));
    Salida->setToolTip(QStringLiteral("Sortir"));

    auto* cos = new QHBoxLayout;
    cos->addWidget(grdTiquets, 1);
    cos->addWidget(Frame1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cos, 1);
    layout->addWidget(AnuncTB);
    resize(1100, 600);
    enterMovesFocus(*this);

    connect(cmbVeure, &QPushButton::clicked, this, &frmAssignacioTiquets::cmbVeure_Click);
    connect(cmbRenumerar, &QPushButton::clicked, this, &frmAssignacioTiquets::cmbRenumerar_Click);
    connect(cmbImprimir, &QPushButton::clicked, this, &frmAssignacioTiquets::cmbImprimir_Click);
    connect(Salida, &QAction::triggered, this, &frmAssignacioTiquets::Salida_Click);
    // Connected before Form_Load, which makes the model's first read.
    AvisaLecturaFallida(*dcTiquetsRS_, *this, context_.dialogs, QStringLiteral("tots els tíquets"));
    Form_Load();
}

frmAssignacioTiquets::~frmAssignacioTiquets() {
    // The grid goes before the model it shows.
    grdTiquets->setModel(nullptr);
}

void frmAssignacioTiquets::Form_Load() {
    mtxtFields0->setText(context_.clock.today().addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
    // No day is shown until "Veure": the grid has its columns and no rows.
    GuardaFinestra(context_, [this] {
        // A fixed day lets the real query run before the user has chosen one. Captions and formats
        // are set only here: mostra opens the same query again without repeating them and relies
        // on the model keeping them.
        dcTiquetsRS_->obre(serie::kSqlTiquetsDia, {Value(QDate(1980, 1, 1))});
        for (int c = 0; c < static_cast<int>(std::size(kTitolsSerie)); ++c)
            dcTiquetsRS_->setTitol(c, QString::fromUtf8(kTitolsSerie[c]));
        for (int c : {DataSortida, DataEntrada}) dcTiquetsRS_->setFormat(c, textDataSerie);
        for (int c : {HoraSortida, HoraEntrada}) dcTiquetsRS_->setFormat(c, textHoraSerie);
        dcTiquetsRS_->setFormat(Import, textImportSerie);
    });
    for (QLabel* label : lblFields) label->setText(QStringLiteral("0"));
    // Numbering writes: only for a user who may write in the ticket series.
    cmbRenumerar->setEnabled(teEscriptura());
}

// Asked at load to enable the button and again at each click on Renumerar.
bool frmAssignacioTiquets::teEscriptura() const {
    return TeEscriptura(LletraAcces(context_.AccessosUsuari, kPosicioAcces));
}

// Maximises on the first show only, so a later show leaves the size the user has since chosen.
void frmAssignacioTiquets::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!primerCop_) return;
    primerCop_ = false;
    // Inside the main window it opens maximised, the grid taking the width.
    if (auto* subfinestra = qobject_cast<QMdiSubWindow*>(parentWidget()); subfinestra && !subfinestra->isMaximized())
        subfinestra->showMaximized();
}

// Tells the user about an invalid date itself; callers only have to stop when the result is empty.
std::optional<QDate> frmAssignacioTiquets::diaTriat() {
    const std::optional<QDate> dia = mtxtFields0->data();
    if (!dia) context_.dialogs.messageBox(kDataIncorrecte, msg::OKOnly | msg::Critical, QString());
    return dia;
}

void frmAssignacioTiquets::cmbVeure_Click() {
    GuardaFinestra(context_, [this] {
        const std::optional<QDate> dia = diaTriat();
        if (!dia) return;
        // Created after the day is accepted, so the invalid-date message does not appear under the
        // wait cursor.
        CursorEspera cursor;
        mostra(*dia);
    });
}

void frmAssignacioTiquets::mostra(const QDate& dia) {
    // The rows and the totals are read together, so they add up even while
    // a pay desk collects on the same day.
    {
        Transaction lectura(context_.Connexio);
        dcTiquetsRS_->obre(serie::kSqlTiquetsDia, {Value(dia)});
        // Set after the rows are opened: if obre throws, the former day stays recorded.
        diaMostrat_ = dia;
        CalculaTotals(dia);
        lectura.commit();
    }
    FormataImport();
    // Every column as wide as its caption or the rows read.
    AmpladaColumnes::de(*grdTiquets);
    // An empty day has no first row to select.
    if (dcTiquetsRS_->rowCount() > 0) grdTiquets->setCurrentIndex(dcTiquetsRS_->index(0, 0));
}

// After an empty day only the ticket count is reset; the amounts in totals_ may still belong to an
// earlier day. The count must therefore be tested before they are used, as FormataImport does.
void frmAssignacioTiquets::CalculaTotals(const QDate& dia) {
    // A day without tickets shows "0" and keeps the totals as they were.
    const TotalsTiquets llegits = CalculaTotalsDia(context_.Connexio, dia);
    if (llegits.tiquets > 0) totals_ = llegits;
    else totals_.tiquets = 0;
}

// Shows what CalculaTotals left in totals_, so it must run after it. A count of zero gives a plain
// "0" in each label, without currency format.
void frmAssignacioTiquets::FormataImport() {
    if (totals_.tiquets == 0) {
        for (QLabel* label : lblFields) label->setText(QStringLiteral("0"));
        return;
    }
    const Money imports[] = {totals_.dia, totals_.noAssignat, totals_.serieA, totals_.serieN};
    for (size_t i = 0; i < lblFields.size(); ++i) lblFields[i]->setText(imports[i].format());
}

void frmAssignacioTiquets::cmbRenumerar_Click() {
    GuardaFinestra(context_, [this] {
        if (!teEscriptura()) return;
        const std::optional<QDate> dia = diaTriat();
        if (!dia) return;
        // Numbering finishes before mostra opens its reading transaction. If it throws, mostra is
        // not reached and the grid keeps its former rows.
        CursorEspera cursor;
        // The day typed is the day numbered, read afresh and then shown.
        RenumeraDia(context_.Connexio, *dia);
        mostra(*dia);
    });
}

// Counts the typed day's tickets in the database instead of using totals_, which describes the day
// last shown and may be a different one.
void frmAssignacioTiquets::cmbImprimir_Click() {
    GuardaFinestra(context_, [this] {
        const std::optional<QDate> dia = diaTriat();
        if (!dia) return;
        // A day without tickets prints nothing.
        if (context_.Connexio.scalar(QStringLiteral("Select Count(*) From Tiquets Where DataSortida=?"), {Value(*dia)})
                .toLong() == 0)
            return;
        ImprimeixInforme(context_, context_.Parametres.DocTancamentEspecial, QString(), FiltreSerieDia(*dia));
    });
}

// The cast gives null when the window is not inside an MDI frame, and then it closes itself.
void frmAssignacioTiquets::Salida_Click() {
    // Inside the main window the frame around the window closes with it.
    if (auto* subfinestra = qobject_cast<QMdiSubWindow*>(parentWidget())) subfinestra->close();
    else close();
}

}  // namespace orvalda
