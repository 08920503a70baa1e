#include "billing/frm_cobraments.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "billing/frm_cbanc.h"
#include "billing/grava_remesa.h"
#include "billing/remeses_interrompudes.h"
#include "billing/remeses_pendents.h"
#include "billing/remesa_n19.h"
#include "billing/remesa_xml.h"
#include "billing/retorn_banc.h"
#include "billing/recorre_files.h"
#include "forms/amplada_columnes.h"
#include "forms/dibuix_icones.h"
#include "forms/entry_behaviour.h"
#include "forms/estat_edicio.h"
#include "forms/guarda_finestra.h"
#include "forms/imatges_barra.h"
#include "platform/cursor_espera.h"
#include "platform/user_paths.h"
#include "moc_frm_cobraments.cpp"

namespace orvalda {
namespace {

const QString kSenseSeleccio = QStringLiteral("No hi ha cap rebut per seleccionar");
const QString kMarcarAlgun = QStringLiteral("Marcar algun registre!");
const QString kSenseBanc = QStringLiteral("Ha de sel·leccionar com a mínim un banc!!");
const QString kBancsDiferents = QStringLiteral("ERROR: Està fent servir bancs diferents");
const QString kCapBancRemesa = QStringLiteral("Cap dels rebuts sel·leccionats no té banc de cobrament");
const QString kBancInexistent = QStringLiteral("Banc %1: no és a la taula de bancs");
const QString kPreguntaData = QStringLiteral("Si us plau. Introduexi la Data de Càrrec...");
const QString kTitolData = QStringLiteral("Disquette bancari");
const QString kPreguntaNorma = QStringLiteral("Vols fer servir la nova norma 19.14?");
const QString kFiltreXML = QStringLiteral("Arxius XML | *.xml");
const QString kFiltreText = QStringLiteral("Arxius de text | *.txt");
const QString kDisquetGenerat = QStringLiteral("Disquet generat");
const QString kCobratsDeixatsFora = QStringLiteral(
    "%1 dels rebuts marcats s'han cobrat en una altra estació després que la llista els mostrés: es deixen fora de "
    "la remesa.");
const QString kUnCobratDeixatFora = QStringLiteral(
    "1 dels rebuts marcats s'ha cobrat en una altra estació després que la llista el mostrés: es deixa fora de la "
    "remesa.");
const QString kCapRebutQueda = QStringLiteral("No queda cap rebut per posar a la remesa.");
const QString kFiltreRetorn = QStringLiteral("Archivos XML|*.xml|Archivos de texto | *.txt");
const QString kErrorComunicacio = QStringLiteral("Error en la comunicació");
const QString kFormatNoReconegut = QStringLiteral("Format d'arxiu no reconegut");
const QString kDisquetLlegit = QStringLiteral("Disquet llegit. Processats %1 rebuts d'un total de %2.");
const QString kLlegintRetorn = QStringLiteral("Llegint el fitxer de retorn del banc...");
const QString kLecturaAturada = QStringLiteral("Lectura aturada: no s'ha marcat cap rebut.");

// A charge date as typed: day, month and four-digit year in that order.
std::optional<QDate> dataCarrec(const QString& text) {
    const QDate dia = QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
    return dia.isValid() ? std::optional<QDate>(dia) : std::nullopt;
}

// A toolbar picture: a coloured card with a short sign on it.
QIcon icona(const QColor& color, const QString& signe) {
    using namespace dibuix;
    QIcon resultat;
    for (int mida : {16, 24, 32}) {
        resultat.addPixmap(pinta(
            [&](QPainter& p) {
                p.setPen(ploma(kTinta, 1.2));
                p.setBrush(kPaper);
                p.drawRoundedRect(QRectF(3, 3, 26, 26), 4, 4);
                p.setPen(ploma(color, 2));
                QFont lletra = p.font();
                lletra.setBold(true);
                lletra.setPixelSize(signe.size() > 1 ? 11 : 18);
                p.setFont(lletra);
                p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, signe);
            },
            mida));
    }
    return resultat;
}

// The print button's picture: a printer with its sheet.
QIcon iconaImpressora() {
    using namespace dibuix;
    QIcon resultat;
    for (int mida : {16, 24, 32}) {
        resultat.addPixmap(pinta(
            [](QPainter& p) {
                p.setPen(ploma(kTinta, 1.2));
                p.setBrush(kPaper);
                p.drawRect(QRectF(9, 4, 14, 9));
                p.setBrush(QColor(0xb0, 0xb8, 0xc0));
                p.drawRoundedRect(QRectF(4, 12, 24, 11), 2, 2);
                p.setBrush(kPaper);
                p.drawRect(QRectF(9, 19, 14, 9));
                p.setPen(ploma(kTinta, 1));
                for (int i = 0; i < 2; ++i) p.drawLine(QPointF(11, 22.5 + i * 3), QPointF(21, 22.5 + i * 3));
            },
            mida));
    }
    return resultat;
}

QGroupBox* marc(const QString& nom, const QString& titol, QWidget* pare) {
    auto* g = new QGroupBox(titol, pare);
    g->setObjectName(nom);
    return g;
}

QRadioButton* opcio(const QString& nom, const QString& text, QWidget* pare) {
    auto* o = new QRadioButton(text, pare);
    o->setObjectName(nom);
    return o;
}

int triada(const auto& opcions) {
    for (size_t i = 0; i < opcions.size(); ++i)
        if (opcions[i]->isChecked()) return static_cast<int>(i);
    return 0;
}

// The entry of a data combo whose text the combo shows, -1 when none matches.
int entradaTriada(const QComboBox& combo) {
    if (combo.currentText().isEmpty()) return -1;
    return combo.findText(combo.currentText(), Qt::MatchFixedString);
}

}  // namespace

GraellaRebuts::GraellaRebuts(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Dragging the scroll bar moves the list where it is let go: a page far
    // from both ends of a long list takes a while to read, and reading one
    // at every step of the drag would hold the thumb back.
    verticalScrollBar()->setTracking(false);
}

void GraellaRebuts::setModel(QAbstractItemModel* model) {
    if (model == this->model()) return;
    for (const QMetaObject::Connection& connexio : connexions_) disconnect(connexio);
    connexions_.clear();
    QTableView::setModel(model);
    if (!model) return;
    // Rows inserted or removed above the first row in sight move it: the
    // scroll bar follows, so the rows in sight stay where they were.
    connexions_ = {
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { recordaVista(); }),
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { recordaVista(); }),
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& pare, int primera, int darrera) {
                    if (!pare.isValid() && primera <= dalt_ && dalt_ > 0) desplacaFiles(darrera - primera + 1);
                }),
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& pare, int primera, int darrera) {
                    if (!pare.isValid() && primera < dalt_)
                        desplacaFiles(-(std::min(darrera, dalt_ - 1) - primera + 1));
                }),
    };
    // Rows read while only part of the grid is drawn (a scroll draws the rows
    // it brings in and moves the others as they were) are drawn whole next:
    // rows in sight that could not be read before, and are now, do not stay blank.
    if (auto* llista = qobject_cast<ModelGraella*>(model))
        connexions_.push_back(connect(llista, &ModelGraella::filesLlegides, viewport(), [this] { viewport()->update(); }));
}

int GraellaRebuts::pasFila() const {
    return verticalScrollMode() == ScrollPerItem ? 1 : std::max(verticalHeader()->defaultSectionSize(), 1);
}

void GraellaRebuts::recordaVista() {
    valorBarra_ = verticalScrollBar()->value();
    dalt_ = valorBarra_ / pasFila();
}

void GraellaRebuts::desplacaFiles(int quantes) {
    // From where the scroll bar stood before: the grid may have moved it
    // already to keep it within the rows left. Its range first takes the
    // rows in.
    updateGeometries();
    verticalScrollBar()->setValue(valorBarra_ + quantes * pasFila());
}

void GraellaRebuts::paintEvent(QPaintEvent* event) {
    // The rows about to be drawn are read first, so they are drawn with
    // their selection. A read that finds the list longer or shorter there
    // moves rows: the rows in sight are looked at again once laid out.
    if (auto* llista = qobject_cast<ModelConsulta*>(model()); llista && llista->rowCount() > 0) {
        for (int volta = 0; volta < 8 && llista->rowCount() > 0; ++volta) {
            const int dalt = std::max(rowAt(0), 0);
            const int baix = rowAt(viewport()->height() - 1);
            const int darrera = baix < 0 ? llista->rowCount() - 1 : baix;
            const auto llegides = llista->tramsLlegits(dalt, darrera);
            if (llegides.size() == 1 && llegides.front() == std::make_pair(dalt, darrera)) break;
            const int files = llista->rowCount();
            {
                // A jump far into a long list takes a second or two, and so
                // does each page of an order no index gives.
                std::optional<CursorEspera> espera;
                if (llista->lecturaLlarga(dalt, darrera) || llista->lecturesLentes()) espera.emplace();
                llista->llegeixFiles(dalt, darrera);
            }
            if (llista->rowCount() == files) break;
            executeDelayedItemsLayout();
        }
    }
    QTableView::paintEvent(event);
}

QItemSelectionModel::SelectionFlags GraellaRebuts::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags ordre = QTableView::selectionCommand(index, event);
    if (ordre & QItemSelectionModel::Clear) emit const_cast<GraellaRebuts*>(this)->seleccioEsborrada();
    return ordre;
}

frmCobraments::frmCobraments(Context& context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("frmCobraments"));
    setWindowTitle(QStringLiteral("Gestió de cobraments"));
    construeixControls();
    Form_Load();
}

frmCobraments::~frmCobraments() {
    // The grid goes before the model it shows.
    grdRebuts->setModel(nullptr);
}

QAction* frmCobraments::afegeixBoto(const QString& nom, const QString& tooltip, const QIcon& imatge) {
    QAction* accio = AnuncTB->addAction(imatge, tooltip);
    accio->setObjectName(nom);
    accio->setToolTip(tooltip);
    if (QWidget* w = AnuncTB->widgetForAction(accio)) w->setObjectName(nom);
    return accio;
}

QAction* frmCobraments::boto(const QString& nom) const { return AnuncTB->findChild<QAction*>(nom); }

void frmCobraments::construeixControls() {
    using namespace dibuix;
    grdRebuts = new GraellaRebuts(this);
    grdRebuts->setObjectName(QStringLiteral("grdRebuts"));
    dcRebuts_ = new ModelConsulta(context_.Connexio, this);
    grdRebuts->setModel(dcRebuts_);
    // Each column as wide as its caption and its first rows, at least as the
    // window was drawn and as its widest date or amount, set once each time
    // the list is read: scrolling leaves the widths alone.
    AmpladaColumnes::de(*grdRebuts).setUnCopPerLectura(true);
    mideMinims({});

    Label22 = new QLabel(QStringLiteral("Nº Recibos / Importe total:"), this);
    Label22->setObjectName(QStringLiteral("Label22"));
    lblSuma = new QLabel(this);
    lblSuma->setObjectName(QStringLiteral("lblSuma"));

    frmDates = marc(QStringLiteral("frmDates"), QStringLiteral("Filtre per dates"), this);
    const char* etiquetes[] = {"Desde:", "Fins a:"};
    auto* dates = new QGridLayout(frmDates);
    for (int i = 0; i < 2; ++i) {
        lblFields[i] = new QLabel(QString::fromUtf8(etiquetes[i]), frmDates);
        lblFields[i]->setObjectName(QStringLiteral("lblFields(%1)").arg(i));
        mtxtFields[i] = new MaskedEdit(MaskedEdit::Format::Date, frmDates);
        mtxtFields[i]->setObjectName(QStringLiteral("mtxtFields(%1)").arg(i));
        mtxtFields[i]->setInputMask(QStringLiteral("99/99/9999;_"));
        selectAllOnFocus(*mtxtFields[i]);
        lblFields[i]->setBuddy(mtxtFields[i]);
        dates->addWidget(lblFields[i], i, 0);
        dates->addWidget(mtxtFields[i], i, 1);
    }
    cmbFiltreDates = new QPushButton(QStringLiteral("Aplicar Filtre"), frmDates);
    cmbFiltreDates->setObjectName(QStringLiteral("cmbFiltreDates"));
    cmbFiltreDates->setAutoDefault(false);
    dates->addWidget(cmbFiltreDates, 0, 2, 2, 1);

    frmEstat = marc(QStringLiteral("frmEstat"), QStringLiteral("Estat"), this);
    auto* estat = new QVBoxLayout(frmEstat);
    const char* estats[] = {"Tots", "Pendents", "Cobrats", "Impagats"};
    for (int i = 0; i < 4; ++i) {
        optEstat[i] = opcio(QStringLiteral("optEstat(%1)").arg(i), QString::fromUtf8(estats[i]), frmEstat);
        estat->addWidget(optEstat[i]);
    }
    Frame1 = marc(QStringLiteral("Frame1"), QStringLiteral("Impres/remesat"), this);
    auto* impres = new QVBoxLayout(Frame1);
    const char* impresos[] = {"Tots", "Sí", "No"};
    for (int i = 0; i < 3; ++i) {
        optImpres[i] = opcio(QStringLiteral("optImpres(%1)").arg(i), QString::fromUtf8(impresos[i]), Frame1);
        impres->addWidget(optImpres[i]);
    }
    Frame2 = marc(QStringLiteral("Frame2"), QStringLiteral("Forma Pagament:"), this);
    auto* forma = new QVBoxLayout(Frame2);
    optForma[0] = opcio(QStringLiteral("optForma(0)"), QStringLiteral("Totes"), Frame2);
    optForma[1] = opcio(QStringLiteral("optForma(1)"), QStringLiteral("Una"), Frame2);
    comboForma = new QComboBox(Frame2);
    comboForma->setObjectName(QStringLiteral("comboForma"));
    for (QWidget* w : {static_cast<QWidget*>(optForma[0]), static_cast<QWidget*>(optForma[1]),
                       static_cast<QWidget*>(comboForma)})
        forma->addWidget(w);
    frmQuin = marc(QStringLiteral("frmQuin"), QStringLiteral("Banc"), this);
    auto* quin = new QVBoxLayout(frmQuin);
    optQuin[0] = opcio(QStringLiteral("optQuin(0)"), QStringLiteral("Tots"), frmQuin);
    optQuin[1] = opcio(QStringLiteral("optQuin(1)"), QStringLiteral("Un"), frmQuin);
    comboBancFact = new QComboBox(frmQuin);
    comboBancFact->setObjectName(QStringLiteral("comboBancFact"));
    for (QWidget* w : {static_cast<QWidget*>(optQuin[0]), static_cast<QWidget*>(optQuin[1]),
                       static_cast<QWidget*>(comboBancFact)})
        quin->addWidget(w);
    for (QComboBox* combo : {comboForma, comboBancFact}) {
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMinimumWidth(160);
    }

    AnuncTB = new QToolBar(this);
    AnuncTB->setObjectName(QStringLiteral("AnuncTB"));
    AnuncTB->setIconSize(QSize(32, 32));
    afegeixBoto(QStringLiteral("cmbCobrar"), QStringLiteral("Cobrar"), icona(kVerd, QStringLiteral("€")));
    afegeixBoto(QStringLiteral("cmbImpagar"), QStringLiteral("Impagar"), icona(kVermell, QStringLiteral("€")));
    afegeixBoto(QStringLiteral("cmbBanc"), QStringLiteral("Canviar el Banc"), icona(kBlau, QStringLiteral("B")));
    afegeixBoto(QStringLiteral("cmbMarcar"), QStringLiteral("Marcar Tots"), icona(kTinta, QStringLiteral("✓")));
    afegeixBoto(QStringLiteral("cmbDesmarcar"), QStringLiteral("Desmarcar Tots"), icona(kTinta, QStringLiteral("☐")));
    afegeixBoto(QStringLiteral("Command1"), QStringLiteral("Borrar marca de primer rebut"),
                icona(kGroc, QStringLiteral("1")));
    afegeixBoto(QStringLiteral("cmbImprimir"), QStringLiteral("Imprimir"), iconaImpressora());
    afegeixBoto(QStringLiteral("cmbGravarD"), QStringLiteral("Gravar Disquet"), icona(kBlau, QStringLiteral("→")));
    afegeixBoto(QStringLiteral("cmbLlegirD"), QStringLiteral("Llegir Disquet"), icona(kBlau, QStringLiteral("←")));
    afegeixBoto(QStringLiteral("Salida"), QStringLiteral("Sortir"), IconaBotoRegistre(QStringLiteral("Salida")));

    auto* suma = new QHBoxLayout;
    suma->addWidget(Label22);
    suma->addWidget(lblSuma);
    suma->addStretch();
    auto* filtres = new QHBoxLayout;
    for (QGroupBox* g : {frmDates, frmEstat, Frame1, Frame2, frmQuin}) filtres->addWidget(g);
    filtres->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdRebuts, 1);
    layout->addLayout(suma);
    layout->addLayout(filtres);
    layout->addWidget(AnuncTB);
    resize(1100, 640);
    enterMovesFocus(*this);

    connect(cmbFiltreDates, &QPushButton::clicked, this, &frmCobraments::RefrescaGrid);
    for (auto* o : optEstat) connect(o, &QRadioButton::clicked, this, &frmCobraments::RefrescaGrid);
    for (auto* o : optImpres) connect(o, &QRadioButton::clicked, this, &frmCobraments::RefrescaGrid);
    for (auto* o : optForma) connect(o, &QRadioButton::clicked, this, &frmCobraments::optForma_Click);
    for (auto* o : optQuin) connect(o, &QRadioButton::clicked, this, &frmCobraments::optQuin_Click);
    for (QComboBox* combo : {comboForma, comboBancFact})
        connect(combo, &QComboBox::activated, this, &frmCobraments::RefrescaGrid);
    connect(grdRebuts, &QTableView::doubleClicked, this, &frmCobraments::grdRebuts_DblClick);
    connect(grdRebuts, &GraellaRebuts::seleccioEsborrada, this, [this] {
        if (!sincronitzant_) seleccio_.buida();
    });
    connect(grdRebuts->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmCobraments::seleccioCanviada);
    // Rows read as the grid scrolls or jumps show whether they are selected.
    connect(dcRebuts_, &ModelGraella::filesLlegides, this, &frmCobraments::reflecteixSeleccio);
    // Rows the grid inserts or removes where it finds the list longer or
    // shorter change no receipt's selection: the selection is kept by key.
    // Rows the grid's own selection takes in with them are set right as
    // they are read.
    const auto reorganitza = [this] { reorganitzant_ = true; };
    connect(dcRebuts_, &QAbstractItemModel::rowsAboutToBeInserted, this, reorganitza);
    connect(dcRebuts_, &QAbstractItemModel::rowsAboutToBeRemoved, this, reorganitza);
    const auto reorganitzat = [this] {
        reorganitzant_ = false;
        llistaCanviada();
    };
    connect(dcRebuts_, &QAbstractItemModel::rowsInserted, this, reorganitzat);
    connect(dcRebuts_, &QAbstractItemModel::rowsRemoved, this, reorganitzat);
    // A page that cannot be read where the user went is told once the grid's
    // own work is done; the list tells it once until its rows read again.
    AvisaLecturaFallida(*dcRebuts_, *this, context_.dialogs, QStringLiteral("alguns rebuts"),
                        QStringLiteral("Les files en blanc no es poden seleccionar. "));

    const std::pair<const char*, void (frmCobraments::*)()> accions[] = {
        {"cmbCobrar", &frmCobraments::cmbCobrar_Click},     {"cmbImpagar", &frmCobraments::cmbImpagar_Click},
        {"cmbBanc", &frmCobraments::cmbBanc_Click},         {"cmbMarcar", &frmCobraments::cmbMarcar_Click},
        {"cmbDesmarcar", &frmCobraments::cmbDesmarcar_Click}, {"Command1", &frmCobraments::Command1_Click},
        {"cmbImprimir", &frmCobraments::cmbImprimir_Click}, {"cmbGravarD", &frmCobraments::cmbGravarD_Click},
        {"cmbLlegirD", &frmCobraments::cmbLlegirD_Click},   {"Salida", &frmCobraments::Salida_Click},
    };
    for (const auto& [nom, slot] : accions) connect(boto(QString::fromLatin1(nom)), &QAction::triggered, this, slot);
}

bool frmCobraments::teEscriptura() const {
    return TeEscriptura(LletraAcces(context_.AccessosUsuari, kPosicioAcces));
}

void frmCobraments::omple(QComboBox& combo, const QString& sql) {
    combo.clear();
    Statement files = context_.Connexio.prepare(sql);
    RecorreFiles(files, {}, [&](const Statement& fila) {
        combo.addItem(fila.column(1).toString(), QVariant(fila.column(0).toString()));
        return true;
    });
    combo.setCurrentIndex(-1);
}

void frmCobraments::Form_Load() {
    lblSuma->clear();
    GuardaFinestra(context_, [this] {
        omple(*comboForma, QStringLiteral("Select CodiFormaPagament, Descripcio From FormesPagament Order By "
                                          "CodiFormaPagament"));
        omple(*comboBancFact, QStringLiteral("Select CodiBancFact, Descripcio From BancsFact Order By CodiBancFact"));
    });
    mtxtFields[0]->setText(QStringLiteral("01/01/1980"));
    mtxtFields[1]->setText(QStringLiteral("01/01/2029"));
    optEstat[0]->setChecked(true);
    optImpres[0]->setChecked(true);
    optForma[0]->setChecked(true);
    optQuin[0]->setChecked(true);
    comboForma->setEnabled(false);
    comboBancFact->setEnabled(false);
    OrdreDescendent = true;
    CampOrdenacio = QStringLiteral("NumFactura");

    // The actions that write are there only for a user who may write here.
    const bool escriptura = teEscriptura();
    for (const char* nom : {"cmbCobrar", "cmbImpagar", "cmbBanc", "Command1", "cmbImprimir", "cmbGravarD", "cmbLlegirD"})
        boto(QString::fromLatin1(nom))->setVisible(escriptura);
}

void frmCobraments::Form_Activate() {
    GuardaFinestra(context_, [this] { BorraMarquesUsuari(context_.Connexio, context_.UsuariActual); });
    RefrescaGrid();
}

void frmCobraments::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    auto* subfinestra = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!primerCop_) return;
    primerCop_ = false;
    // Inside the main window it opens maximised, its grid as wide as the frame.
    if (subfinestra && !subfinestra->isMaximized()) subfinestra->showMaximized();
    if (subfinestra && subfinestra->mdiArea()) {
        enllacaActivacio(subfinestra);
    } else {
        Form_Activate();
    }
}

void frmCobraments::enllacaActivacio(QMdiSubWindow* subfinestra) {
    QMdiArea* area = subfinestra->mdiArea();
    // Only another child of the main window giving way to this one is an
    // activation; the program as a whole losing and regaining the focus
    // (no active child in between) is not.
    darreraActiva_ = area->activeSubWindow();
    connect(area, &QMdiArea::subWindowActivated, this, [this, subfinestra](QMdiSubWindow* activa) {
        if (!activa) return;
        const bool ara = activa == subfinestra && darreraActiva_ != subfinestra;
        darreraActiva_ = activa;
        if (ara) Form_Activate();
    });
    if (darreraActiva_ == subfinestra) Form_Activate();
}

std::optional<FiltreCobraments> frmCobraments::filtreActual() const {
    const std::optional<QDate> desde = mtxtFields[0]->data();
    const std::optional<QDate> finsA = mtxtFields[1]->data();
    if (!desde || !finsA) return std::nullopt;
    FiltreCobraments filtre;
    filtre.desde = *desde;
    filtre.finsA = *finsA;
    filtre.estat = static_cast<EstatFiltre>(triada(optEstat));
    filtre.impres = static_cast<ImpresFiltre>(triada(optImpres));
    if (optForma[1]->isChecked()) {
        const int entrada = entradaTriada(*comboForma);
        if (entrada >= 0) filtre.formaPagament = comboForma->itemData(entrada).toLongLong();
    }
    if (optQuin[1]->isChecked()) {
        const int entrada = entradaTriada(*comboBancFact);
        if (entrada >= 0) filtre.bancFact = comboBancFact->itemData(entrada).toString();
    }
    return filtre;
}

void frmCobraments::RefrescaGrid() {
    const std::optional<FiltreCobraments> filtre = filtreActual();
    // A date that is no date leaves the list as it was.
    if (!filtre) return;
    GuardaFinestra(context_, [&] {
        const CamiRebuts cami = TriaCami(context_.Connexio, *filtre);
        // Another filter or order starts at its first rows; the same one read
        // again (coming back to the window, after an action) stays where it was.
        const bool nova = filtre != filtreMostrat_ || CampOrdenacio != campMostrat_ || OrdreDescendent != descendentMostrat_;
        {
            const QSignalBlocker bloqueig(grdRebuts->selectionModel());
            seleccio_.buida();
            obreLlista(*filtre, cami);
        }
        filtreMostrat_ = filtre;
        campMostrat_ = CampOrdenacio;
        descendentMostrat_ = OrdreDescendent;
        if (nova) grdRebuts->scrollToTop();
        const auto& columnes = ColumnesCobraments();
        for (size_t i = 0; i < columnes.size(); ++i)
            dcRebuts_->setTitol(static_cast<int>(i), QString::fromUtf8(columnes[i].titol));
        // The member's code is there for the actions, not to be read.
        grdRebuts->setColumnHidden(kColumnaCodiSoci, true);
        const auto data = [](const Value& v) {
            return v.isNull() ? QString() : v.toDateTime().date().toString(QStringLiteral("dd/MM/yy"));
        };
        const auto siNo = [](const Value& v) { return v.toBool() ? QStringLiteral("Sí") : QStringLiteral("No"); };
        dcRebuts_->setFormat(5, [](const Value& v) { return v.isNull() ? QString() : v.toMoney().format(); });
        for (int c : {6, 8, 9}) dcRebuts_->setFormat(c, data);
        for (int c : {7, 12}) dcRebuts_->setFormat(c, siNo);
        grdRebuts->setColumnHidden(kColumnaCodiBancFact, true);
    });
}

void frmCobraments::obreLlista(const FiltreCobraments& filtre, CamiRebuts cami) {
    LlistaPerClau llista = LlistaGraellaCobraments(filtre, CampOrdenacio, OrdreDescendent, cami);
    // The count the grid takes as its length and its first page are read
    // together, so they agree while other stations write (inside a caller's
    // transaction they are already).
    std::optional<Transaction> lectura;
    if (!context_.Connexio.inTransaction()) lectura.emplace(context_.Connexio);
    const SumaCobraments suma = SumaFiltre(context_.Connexio, filtre, cami);
    llista.files = suma.quants;
    dcRebuts_->obre(llista);
    if (lectura) lectura->commit();
    quantsMostrats_ = suma.quants;
    sumaPendent_ = false;
    lblSuma->setText(TextSuma(suma));
    mideMinims(suma);
}

void frmCobraments::mideMinims(const SumaCobraments& suma) {
    AmpladaColumnes& amplades = AmpladaColumnes::de(*grdRebuts);
    const auto& columnes = ColumnesCobraments();
    const int dpi = grdRebuts->logicalDpiX();
    for (size_t i = 0; i < columnes.size(); ++i) {
        const int c = static_cast<int>(i);
        int minim = static_cast<int>(std::lround(columnes[i].ampladaTwips * dpi / 1440.0));
        // Rows further down are not measured as the grid scrolls: a date or
        // an amount there must fit all the same.
        if (c == 6 || c == 8 || c == 9) minim = std::max(minim, amplades.ampladaText(QStringLiteral("00/00/00")));
        if (c == 5)
            for (const std::optional<Money>& import : {suma.maxim, suma.minim})
                if (import) minim = std::max(minim, amplades.ampladaText(import->format()));
        amplades.setMinim(c, minim);
    }
}

void frmCobraments::llistaCanviada() {
    // Read once the grid's own work is done (it may be drawing), and once for
    // all the rows a read inserted or removed.
    if (sumaPendent_ || !filtreMostrat_) return;
    sumaPendent_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!sumaPendent_ || !filtreMostrat_) return;
            sumaPendent_ = false;
            GuardaFinestra(context_, [this] {
                const SumaCobraments suma = SumaFiltre(context_.Connexio, *filtreMostrat_);
                quantsMostrats_ = suma.quants;
                lblSuma->setText(TextSuma(suma));
            });
        },
        Qt::QueuedConnection);
}

void frmCobraments::mostraCanvis() {
    if (!filtreMostrat_) return;
    const CamiRebuts cami = TriaCami(context_.Connexio, *filtreMostrat_);
    {
        const QSignalBlocker bloqueig(grdRebuts->selectionModel());
        obreLlista(*filtreMostrat_, cami);
    }
    // Receipts the action took out of the filter are no longer shown: they
    // leave the selection too, or the next action would write them unseen.
    seleccio_.nomesLlistats(context_.Connexio, *filtreMostrat_, quantsMostrats_);
    reflecteixSeleccio(0, dcRebuts_->rowCount() - 1);
}

ClauRebut frmCobraments::clauDeFila(int fila) const {
    return {dcRebuts_->valor(fila, kColumnaSerie).toString(), dcRebuts_->valor(fila, kColumnaNumFactura).toString()};
}

EstatMostrat frmCobraments::estatDeFila(int fila) const {
    return EstatDe(dcRebuts_->valor(fila, kColumnaDataCobrament), dcRebuts_->valor(fila, kColumnaDataImpagament));
}

void frmCobraments::reflecteixSeleccio(int primera, int darrera) {
    if (primera > darrera) return;
    QItemSelectionModel& model = *grdRebuts->selectionModel();
    if (seleccio_.esBuida() && !model.hasSelection()) return;
    QItemSelection triades, deixades;
    const int ultimaColumna = dcRebuts_->columnCount() - 1;
    // Rows not read yet are shown selected when they are read. A row the
    // grid's selection took in when the list grew, whose receipt the user
    // never chose, is let go. A selected receipt whose row is read (again)
    // is chosen with the charge the row now shows.
    for (const auto& [desDe, finsA] : dcRebuts_->tramsLlegits(primera, darrera)) {
        for (int fila = desDe; fila <= finsA; ++fila) {
            const ClauRebut clau = clauDeFila(fila);
            const bool triada = seleccio_.conte(clau);
            if (triada) seleccio_.mostra(clau, estatDeFila(fila));
            if (triada == model.isRowSelected(fila, {})) continue;
            (triada ? triades : deixades).select(dcRebuts_->index(fila, 0), dcRebuts_->index(fila, ultimaColumna));
        }
    }
    if (triades.isEmpty() && deixades.isEmpty()) return;
    sincronitzant_ = true;
    model.select(triades, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    model.select(deixades, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    sincronitzant_ = false;
}

void frmCobraments::seleccioCanviada(const QItemSelection& triades, const QItemSelection& deixades) {
    if (sincronitzant_ || reorganitzant_) return;
    // The grid shows selected exactly the receipts the actions will take:
    // a change that cannot be made is taken back in the grid too.
    QItemSelection noTriades, noDeixades;
    const bool fet = GuardaFinestra(
        context_,
        [&] {
            // The user changes a whole-filter selection row by row: it becomes its keys first.
            if (seleccio_.esTotElFiltre()) seleccio_.concreta(context_.Connexio);
            // A selection just cleared (a click without Ctrl) has nothing to take out.
            std::vector<RebutDeFila> treure;
            if (!seleccio_.esBuida()) treure = clausDeFiles(deixades, noDeixades);
            const std::vector<RebutDeFila> afegir = clausDeFiles(triades, noTriades);
            for (const RebutDeFila& rebut : treure) seleccio_.treu(rebut.clau);
            // Each with its charge as its row shows it.
            for (const RebutDeFila& rebut : afegir) seleccio_.afegeix(rebut.clau, rebut.estat);
        },
        [&] {
            marcaFiles(triades, false);
            if (!seleccio_.esBuida()) marcaFiles(deixades, true);
        });
    if (!fet) return;
    // Rows that could not be read stay as they were: a blank row is no receipt.
    marcaFiles(noTriades, false);
    marcaFiles(noDeixades, true);
}

void frmCobraments::marcaFiles(const QItemSelection& files, bool seleccionades) {
    if (files.isEmpty()) return;
    sincronitzant_ = true;
    grdRebuts->selectionModel()->select(files, (seleccionades ? QItemSelectionModel::Select
                                                              : QItemSelectionModel::Deselect) |
                                                   QItemSelectionModel::Rows);
    sincronitzant_ = false;
}

std::vector<frmCobraments::RebutDeFila> frmCobraments::clausDeFiles(const QItemSelection& files,
                                                                    QItemSelection& illegibles) const {
    std::vector<std::pair<int, int>> trams;
    for (const QItemSelectionRange& tram : files) trams.emplace_back(tram.top(), tram.bottom());
    std::sort(trams.begin(), trams.end());
    std::vector<RebutDeFila> claus;
    const int ultimaColumna = dcRebuts_->columnCount() - 1;
    const std::vector<int> columnes{kColumnaSerie, kColumnaNumFactura, kColumnaDataCobrament, kColumnaDataImpagament};
    const auto pren = [&](const std::vector<std::vector<Value>>& valors) {
        for (const std::vector<Value>& fila : valors)
            if (!fila[1].isNull())
                claus.push_back({{fila[0].toString(), fila[1].toString()}, EstatDe(fila[2], fila[3])});
    };
    // Rows not at hand: a span far from the rows shown (a Shift+click) is
    // read in one go. While the list cannot read its rows they are blank
    // rows, and no receipt.
    const auto llegeix = [&](int dalt, int baix) {
        if (!dcRebuts_->lecturaEnFallida()) {
            try {
                pren(dcRebuts_->valors(dalt, baix, columnes));
                return;
            } catch (const Error&) {
                // The list tells the user of it.
            }
        }
        illegibles.select(dcRebuts_->index(dalt, 0), dcRebuts_->index(baix, ultimaColumna));
    };
    int presa = -1;  // the last row taken: spans of one row's cells overlap
    for (auto [dalt, baix] : trams) {
        dalt = std::max(dalt, presa + 1);
        if (dalt > baix) continue;
        presa = baix;
        int seguent = dalt;
        for (const auto& [desDe, finsA] : dcRebuts_->tramsLlegits(dalt, baix)) {
            if (desDe > seguent) llegeix(seguent, desDe - 1);
            pren(dcRebuts_->valors(desDe, finsA, columnes));
            seguent = finsA + 1;
        }
        if (seguent <= baix) llegeix(seguent, baix);
    }
    return claus;
}

std::vector<ClauRebut> frmCobraments::clausSeleccionades() { return seleccio_.claus(context_.Connexio); }

void frmCobraments::grdRebuts_DblClick(const QModelIndex& index) {
    const auto& columnes = ColumnesCobraments();
    const int columna = index.isValid() ? index.column() : grdRebuts->currentIndex().column();
    if (columna < 0 || columna >= static_cast<int>(columnes.size())) return;
    const QString camp = QString::fromUtf8(columnes[static_cast<size_t>(columna)].camp);
    OrdreDescendent = camp == CampOrdenacio ? !OrdreDescendent : false;
    CampOrdenacio = camp;
    RefrescaGrid();
}

void frmCobraments::optForma_Click() {
    comboForma->setEnabled(optForma[1]->isChecked());
    RefrescaGrid();
}

void frmCobraments::optQuin_Click() {
    comboBancFact->setEnabled(optQuin[1]->isChecked());
    RefrescaGrid();
}

void frmCobraments::cmbMarcar_Click() {
    if (!filtreMostrat_ || quantsMostrats_ == 0) {
        context_.dialogs.messageBox(kSenseSeleccio, msg::OKOnly | msg::Critical, QString());
        return;
    }
    // The rows not read yet are chosen as not charged, or charged, as the
    // file holds them now; the rows the grid shows, as they show.
    const bool fet = GuardaFinestra(context_, [this] {
        NoCobratsFiltre noCobrats;
        {
            CursorEspera espera;
            noCobrats = NoCobratsDelFiltre(context_.Connexio, *filtreMostrat_);
        }
        seleccio_.seleccionaTot({*filtreMostrat_, CampOrdenacio, OrdreDescendent}, quantsMostrats_,
                                std::move(noCobrats));
        for (const auto& [desDe, finsA] : dcRebuts_->tramsLlegits(0, dcRebuts_->rowCount() - 1))
            for (int fila = desDe; fila <= finsA; ++fila) seleccio_.mostra(clauDeFila(fila), estatDeFila(fila));
    });
    if (!fet) return;
    sincronitzant_ = true;
    grdRebuts->selectAll();
    sincronitzant_ = false;
}

void frmCobraments::cmbDesmarcar_Click() {
    seleccio_.buida();
    sincronitzant_ = true;
    grdRebuts->clearSelection();
    sincronitzant_ = false;
}

void frmCobraments::cmbCobrar_Click() { marcaCobrament(CobraRebuts); }

void frmCobraments::cmbImpagar_Click() { marcaCobrament(ImpagaRebuts); }

void frmCobraments::marcaCobrament(const std::function<int(Connection&, const SeleccioRebuts&, const QDate&,
                                                            RebutsCanviats*, RebutsNoTocats*)>& accio) {
    if (!teEscriptura()) return;
    // Filled only once the action's write committed: told even when the
    // list could not be read again after it.
    RebutsNoTocats noTocats;
    GuardaFinestra(context_, [&] {
        CursorEspera espera;
        seleccio_.concreta(context_.Connexio);
        RebutsCanviats canviats;
        accio(context_.Connexio, seleccio_, context_.clock.now().date(), &canviats, &noTocats);
        mostraPropis(canviats);
        // Those another station changed since they were shown leave the
        // selection: chosen again, they are as the list shows them now.
        for (const RebutNoTocat& rebut : noTocats) seleccio_.treu(rebut.clau);
        mostraCanvis();
    });
    if (!noTocats.empty())
        context_.dialogs.messageBox(MissatgeNoTocats(noTocats), msg::OKOnly | msg::Exclamation, QString());
}

void frmCobraments::mostraPropis(const RebutsCanviats& canviats) {
    for (const auto& [clau, estat] : canviats) seleccio_.mostra(clau, estat);
}

void frmCobraments::cmbBanc_Click() {
    if (!teEscriptura()) return;
    GuardaFinestra(context_, [this] {
        if (seleccio_.esBuida()) {
            context_.dialogs.messageBox(kSenseBanc, msg::OKOnly | msg::Exclamation, QStringLiteral("Error"));
            RefrescaGrid();
            return;
        }
        seleccio_.concreta(context_.Connexio);
        {
            frmcbanc chooser(context_, CanviBanc, this);
            context_.dialogs.showModal(chooser);
        }
        if (!CanviBanc.isEmpty()) {
            CursorEspera espera;
            CanviaBancRebuts(context_.Connexio, seleccio_, CanviBanc);
        }
        RefrescaGrid();
    });
}

void frmCobraments::Command1_Click() {
    if (!teEscriptura()) return;
    GuardaFinestra(context_, [this] {
        seleccio_.concreta(context_.Connexio);
        BorraPrimerRebut(context_.Connexio, seleccio_);
        mostraCanvis();
    });
}

void frmCobraments::cmbImprimir_Click() {
    if (!teEscriptura()) return;
    GuardaFinestra(context_, [this] {
        if (seleccio_.esBuida()) {
            context_.dialogs.messageBox(kMarcarAlgun, msg::OKOnly, QString());
            return;
        }
        seleccio_.concreta(context_.Connexio);
        const MarquesImpressio marques = MarcaPerImprimir(context_.Connexio, seleccio_, context_.UsuariActual);
        const QString filtre = FiltreImpressioRebuts(context_.UsuariActual);
        bool imprès = false;
        if (imprimeixInforme) {
            imprès = imprimeixInforme(context_, context_.Parametres.DocRebut, filtre, filtre);
        } else {
            context_.dialogs.messageBox(QStringLiteral("No hi ha motor d'impressió."), msg::OKOnly | msg::Critical,
                                        QString());
        }
        // What did not print does not count as printed.
        if (!imprès) DesfesImpres(context_.Connexio, marques.nousImpresos);
        mostraCanvis();
    });
}

QString frmCobraments::carpetaDisquets() const {
    const QString carpeta = CarpetaDisquets(context_.settings);
    return !carpeta.isEmpty() && QFileInfo(carpeta).isDir() ? carpeta : user_paths::homeFolder();
}

void frmCobraments::recordaCarpetaDisquets(const QString& cami) { RecordaCarpetaDisquets(context_.settings, cami); }

void frmCobraments::cmbGravarD_Click() {
    if (!teEscriptura()) return;
    if (seleccio_.esBuida()) {
        context_.dialogs.messageBox(kMarcarAlgun, msg::OKOnly, QString());
        return;
    }
    GuardaFinestra(context_, [this] { gravaDisquet(); });
}

void frmCobraments::gravaDisquet() {
    // What a remittance of a run that died left half-done is settled first,
    // so this one starts from marks and files that agree; what this station
    // may not settle (another computer's) is told, since its receipts count
    // as charged.
    ExplicaAvisosRemeses(context_.dialogs, context_.Connexio,
                         AcabaRemesesInterrompudes(context_.Connexio, context_.dialogs, context_.settings,
                                                   CarpetaDisquets(context_.settings), Alertes::DeTots),
                         kRemesesAlienesAlDisquet);
    HiHaPrimers = false;
    HiHaRecurrents = false;
    RebutsRemesa remesa;
    std::vector<ClauRebut> deixats;
    {
        CursorEspera espera;
        // "Marcar Tots" chose the receipts the filter listed: those another
        // station charged since are left out, and told.
        deixats = seleccio_.concreta(context_.Connexio);
        for (const ClauRebut& clau : deixats) seleccio_.treu(clau);
        remesa = LlegeixRebutsRemesa(context_.Connexio, seleccio_.claus(context_.Connexio));
        for (RebutRemesa& r : remesa.rebuts) r.mostrat = seleccio_.mostrat({r.Serie, r.NumFactura});
    }
    if (!deixats.empty()) {
        mostraCanvis();
        const qsizetype quants = static_cast<qsizetype>(deixats.size());
        QString text = (quants == 1 ? kUnCobratDeixatFora : kCobratsDeixatsFora.arg(quants));
        if (remesa.rebuts.empty()) text += QStringLiteral("\n") + kCapRebutQueda;
        context_.dialogs.messageBox(text, msg::OKOnly | msg::Exclamation, QString());
        if (remesa.rebuts.empty()) return;
    }
    // Receipts chosen one by one that another station charged since they
    // were shown go into no remittance: the user sees them as they are now.
    if (const std::vector<RebutRemesa> cobrats = CobratsDesDeMostrats(remesa.rebuts); !cobrats.empty()) {
        refusaCobrats(cobrats);
        return;
    }
    if (remesa.bancs == BancsSeleccio::Diferents) {
        context_.dialogs.messageBox(kBancsDiferents, msg::OKOnly | msg::Critical, QString());
        return;
    }
    if (remesa.bancs == BancsSeleccio::Cap) {
        context_.dialogs.messageBox(kCapBancRemesa, msg::OKOnly | msg::Exclamation, QString());
        return;
    }
    if (!TeRemesesPendents(context_.Connexio)) {
        context_.dialogs.messageBox(kSenseRemesesPendents, msg::OKOnly | msg::Exclamation, QString());
        return;
    }
    HiHaPrimers = remesa.HiHaPrimers;
    HiHaRecurrents = remesa.HiHaRecurrents;

    // The charge date is asked until it is one; Cancel asks again.
    const QString suggerida = context_.clock.today().addDays(2).toString(QStringLiteral("dd/MM/yyyy"));
    std::optional<QDate> DataCarrec;
    while (!DataCarrec) DataCarrec = dataCarrec(context_.dialogs.inputBox(kPreguntaData, kTitolData, suggerida));
    const bool sepa = context_.dialogs.messageBox(kPreguntaNorma, msg::YesNo | msg::Question, QString()) == msg::Yes;

    const std::optional<BancRemesa> banc = LlegeixBancRemesa(context_.Connexio, remesa.CodiBancFact);
    const QStringList faltes = !banc  ? QStringList{kBancInexistent.arg(remesa.CodiBancFact)}
                               : sepa ? FaltesRemesaXML(*banc, remesa.rebuts)
                                      : FaltesRemesaN19(*banc, remesa.rebuts);
    if (!faltes.isEmpty()) {
        context_.dialogs.messageBox(MissatgeFaltes(faltes), msg::OKOnly | msg::Exclamation, QString());
        return;
    }

    const QString cami = context_.dialogs.saveFileName(QString(), carpetaDisquets(), sepa ? kFiltreXML : kFiltreText);
    if (cami.isEmpty()) return;
    recordaCarpetaDisquets(cami);
    // A folder chosen now may be one that could not be seen before (a stick
    // put back): a whole file of an undone remittance there goes aside first,
    // so it is never sent beside this one.
    ExplicaAvisosRemeses(context_.dialogs, context_.Connexio,
                         ApartaRemesesDesfetes(context_.Connexio, context_.settings));
    try {
        CursorEspera espera;
        const QDateTime ara = context_.clock.now();
        const QByteArray bytes =
            sepa ? GeneraRemesaXML(*banc, remesa.rebuts, *DataCarrec, context_.clock)
                 : GeneraRemesaN19(*banc, remesa.rebuts, *DataCarrec, context_.clock, context_.Parametres.PercentIVA);
        GravaRemesa(context_.Connexio, context_.settings, cami, bytes, remesa.rebuts, ara.date());
    } catch (const RebutsCobratsDesDeMostrats& cobrats) {
        // Charged at another station while the dialogs were open.
        refusaCobrats(cobrats.rebuts());
        return;
    }
    context_.dialogs.messageBox(kDisquetGenerat, msg::OKOnly, QString());
    RefrescaGrid();
}

void frmCobraments::refusaCobrats(const std::vector<RebutRemesa>& cobrats) {
    // They leave the selection: chosen again, it is as the list shows them now.
    for (const RebutRemesa& r : cobrats) seleccio_.treu({r.Serie, r.NumFactura});
    mostraCanvis();
    context_.dialogs.messageBox(MissatgeCobratsDesDeMostrats(cobrats), msg::OKOnly | msg::Exclamation, QString());
}

void frmCobraments::cmbLlegirD_Click() {
    if (!teEscriptura()) return;
    const QString cami = context_.dialogs.openFileName(QString(), carpetaDisquets(), kFiltreRetorn);
    if (cami.isEmpty()) return;
    recordaCarpetaDisquets(cami);
    GuardaFinestra(context_, [&] { llegeixRetorn(cami); });
}

void frmCobraments::llegeixRetorn(const QString& cami) {
    // A file no bank sends is not read into memory at all.
    if (const qint64 mida = QFileInfo(cami).size(); mida > kMidaMaximaRetorn) {
        context_.dialogs.messageBox(TextRetornMassaGran(mida), msg::OKOnly | msg::Critical, QString());
        return;
    }
    CursorEspera espera;
    QFile fitxer(cami);
    if (!fitxer.open(QIODevice::ReadOnly)) {
        espera.restaura();
        context_.dialogs.messageBox(QStringLiteral("No s'ha pogut llegir el fitxer %1: %2").arg(cami, fitxer.errorString()),
                                    msg::OKOnly | msg::Critical, QString());
        return;
    }
    const QByteArray bytes = fitxer.read(kMidaMaximaRetorn + 1);
    if (fitxer.error() != QFileDevice::NoError) {
        espera.restaura();
        context_.dialogs.messageBox(QStringLiteral("No s'ha pogut llegir el fitxer %1: %2").arg(cami, fitxer.errorString()),
                                    msg::OKOnly | msg::Critical, QString());
        return;
    }
    // A name ending in "xml", in any case, is the status report; anything else Norma 19.
    const bool xml = cami.right(3).compare(QLatin1String("XML"), Qt::CaseInsensitive) == 0;
    RetornLlegit retorn;
    try {
        // A long file shows its progress, and Cancel stops it before anything is marked.
        ProgresCancel progres(this, kLlegintRetorn, msFinsAlProgres);
        const ProgresRetorn avanca = [&progres](int64_t fet, int64_t total) { return progres.avanca(fet, total); };
        retorn = xml ? LlegeixRetornXML(context_.Connexio, bytes, avanca)
                     : LlegeixRetornN19(context_.Connexio, bytes, avanca);
    } catch (const ErrorRetorn& error) {
        espera.restaura();
        switch (error.tipus()) {
        case ErrorRetorn::Tipus::Comunicacio:
            context_.dialogs.messageBox(kErrorComunicacio, msg::OKOnly | msg::Information, QString());
            break;
        case ErrorRetorn::Tipus::Analisi:
            context_.dialogs.messageBox(
                error.motiu() + QStringLiteral("\r\n Codi d'error: ") + QString::number(error.codi()),
                msg::OKOnly | msg::Critical, QString());
            break;
        case ErrorRetorn::Tipus::FormatN19:
            context_.dialogs.messageBox(kFormatNoReconegut, msg::OKOnly | msg::Critical, QString());
            break;
        case ErrorRetorn::Tipus::Refusat:
            context_.dialogs.messageBox(error.motiu(), msg::OKOnly | msg::Critical, QString());
            break;
        case ErrorRetorn::Tipus::Cancellat:
            context_.dialogs.messageBox(kLecturaAturada, msg::OKOnly | msg::Information, QString());
            break;
        }
        return;
    }
    MarcaRetornats(context_.Connexio, retorn.rebuts, context_.clock.today());
    espera.restaura();
    context_.dialogs.messageBox(kDisquetLlegit.arg(retorn.processats).arg(retorn.total),
                                msg::OKOnly | msg::Information, QString());
    RefrescaGrid();
}

void frmCobraments::Salida_Click() {
    // Inside the main window the frame around the window closes with it.
    if (auto* subfinestra = qobject_cast<QMdiSubWindow*>(parentWidget())) subfinestra->close();
    else close();
}

}  // namespace orvalda
