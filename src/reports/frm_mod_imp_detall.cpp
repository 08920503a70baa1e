/*
 * Edits one item of a report: a line, box, picture, single text or value, composite text, or a
 * body that holds further items. `Obre` sets key and level; `Mostrar` runs `Form_Load`, then
 * `Form_Activate`, which fills the boxes with defaults and then with the stored row. The kind in
 * `comboTipus` decides which of five frames shows, what `ValidaParametres` demands and which
 * columns `grava` writes. A stored body lists its items, relations and filters; an item opens in
 * this same window one level deeper. When such an editor closes, `Form_Activate` rereads
 * everything, replacing values not yet saved.
 */
#include "reports/frm_mod_imp_detall.h"

#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cmath>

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
#include "forms/model_consulta.h"
#include "forms/text_helpers.h"
#include "forms/valida_numero.h"
#include "platform/slot_guard.h"
#include "reports/consultes_informe.h"
#include "reports/cossos_informe.h"
#include "reports/finestres_informes.h"
#include "reports/frm_mod_imp_detall_filtre.h"
#include "reports/frm_mod_imp_relacions.h"
#include "reports/model_items.h"
#include "reports/rutines_impressions.h"
#include "moc_frm_mod_imp_detall.cpp"

namespace orvalda {
namespace {

// Captions and patterns alternate between the bars, and semicolons separate the patterns of one
// entry. A new picture type therefore needs two places: the combined list in the first entry and a
// caption with its pattern further on.
const QString kFiltreImatges = QStringLiteral(
    "Pictures|*.bmp;*.wmf;*.emf;*.cur;*.ico;*.dib|Bitmaps (*.bmp)|*.bmp|Windows meta file (*.wmf)|*.wmf|"
    "Enhanced windows meta file (*.emf)|*.emf|Windows cursor (*.cur)|*.cur|Windows icon (*.ico)|*.ico|"
    "Bitmap (*.dib)|*.dib");

// The largest thickness and maximum length: their columns are small integers.
constexpr qint64 kMaximPetit = 32767;

// Refused when a body would take the number another body of the report uses,
// or one that items, relations or filters with no body are filed under.
const QString kCosRepetit = QStringLiteral("Aquest número de cos ja el fa servir un altre cos de l'informe");
// `gravaCos` shows this for a result that is neither `Lliure` nor `AltreCos`.
const QString kCosAmbRestes = QStringLiteral("Ja hi ha elements de l'informe amb aquest número de cos");

// With `NoInsert`, pressing Enter on a typed text does not add it to the list, so an editable
// combo offers just the entries loaded into it. The combo belongs to `parent`, which deletes it.
QComboBox* llista(QWidget* parent, const QString& nom, bool editable) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(nom);
    combo->setEditable(editable);
    if (editable) combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

// Selects by a position read from the database. A position outside the list is ignored and the
// selection set earlier by `posaValorsDefecte` stays: a stored alignment of 3 leaves
// `comboJustificat(0)`, which has entries 0 to 2, at entry 0.
void triaEntrada(QComboBox* combo, int64_t posicio) {
    if (posicio >= 0 && posicio < combo->count()) combo->setCurrentIndex(static_cast<int>(posicio));
}

}  // namespace

// Builds widgets only; no data is read here. `Obre` still has to set the level and the key before
// `Mostrar` loads anything.
frmModImpDetall::frmModImpDetall(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmModImpDetall"));
    construeix();
}

// The models are children of the window, but Qt deletes children in the base class destructor,
// after members such as `dades_` are gone. They are deleted by hand here so that they do not
// outlive the connection they refer to. Deleting a child also takes it off its parent's list, so
// it is not deleted twice.
frmModImpDetall::~frmModImpDetall() {
    // The grids read through the window's connection: they go first.
    grdDetall->setModel(nullptr);
    // Detached before the deletes below, so that no grid still points to a model while that model
    // is being destroyed.
    grdRelacions->setModel(nullptr);
    grdFiltres->setModel(nullptr);
    delete dcCamps_;
    delete dcRelacions_;
    delete dcFiltres_;
}

// Creates the widgets and files them in arrays by number. Those numbers are the contract of the
// class: `posaValorsDefecte`, `carregaItem`, `ValidaParametres` and `grava` address the boxes by
// them, so renumbering a box here means changing it in all four. The loop over `txtFields_` at the
// end needs the array filled, so it stays last.
void frmModImpDetall::construeix() {
    auto etiqueta = [this](QWidget* parent, int index) {
        auto* label = new QLabel(parent);
        label->setObjectName(QStringLiteral("lblFields(%1)").arg(index));
        lblFields_[static_cast<size_t>(index)] = label;
        return label;
    };
    auto caixa = [this](QWidget* parent, int index) {
        auto* box = new QLineEdit(parent);
        box->setObjectName(QStringLiteral("txtFields(%1)").arg(index));
        txtFields_[static_cast<size_t>(index)] = box;
        return box;
    };
    // Shares the array and the numbering of `caixa`, which is why the array holds plain `QWidget`
    // pointers and `TextCamp` has to find out the type. Tab leaves the box instead of typing a tab
    // into the query or text.
    auto multilinia = [this](QWidget* parent, int index) {
        auto* box = new QPlainTextEdit(parent);
        box->setObjectName(QStringLiteral("txtFields(%1)").arg(index));
        box->setTabChangesFocus(true);
        txtFields_[static_cast<size_t>(index)] = box;
        return box;
    };
    // Combos 5 and 6 are closed lists because `grava` stores their position. The others are
    // editable because their text is what gets stored or, for combo 3, copied into the composite
    // text; a name that the list does not offer can be typed.
    auto camps = [this](QWidget* parent, int index, bool editable) {
        auto* combo = llista(parent, QStringLiteral("comboCamps(%1)").arg(index), editable);
        comboCamps_[static_cast<size_t>(index)] = combo;
        return combo;
    };
    auto text = [](QWidget* parent, const char* caption) { return new QLabel(QString::fromUtf8(caption), parent); };
    // Makes a swatch and its button as a pair under one number: 0 for lines and boxes, 1 for
    // single texts, 2 for composite texts. The lambda in `connect` copies `index`, as the
    // parameter no longer exists when the click comes. `posaColor` gives the pair a colour from
    // the start.
    auto color = [this](QWidget* parent, int index) {
        auto* swatch = new QLabel(parent);
        swatch->setObjectName(QStringLiteral("lblColor(%1)").arg(index));
        swatch->setFixedSize(48, 20);
        swatch->setFrameShape(QFrame::Box);
        swatch->setAutoFillBackground(true);
        lblColor_[static_cast<size_t>(index)] = swatch;
        auto* button = new QPushButton(QStringLiteral("..."), parent);
        button->setObjectName(QStringLiteral("cmbColor(%1)").arg(index));
        cmbColor_[static_cast<size_t>(index)] = button;
        connect(button, &QPushButton::clicked, this, [this, index] { cmbColor_Click(index); });
        posaColor(index, Qt::black);
    };
    // Label and button 0 stand in `frameCamp`, 1 in `frameTextCompost`. Both pairs show and change
    // the same four hidden boxes, 13 to 16, since an item has a single font.
    auto font = [this](QWidget* parent, int index) {
        auto* display = new QLabel(parent);
        display->setObjectName(QStringLiteral("lblFont(%1)").arg(index));
        display->setFrameShape(QFrame::Panel);
        display->setFrameShadow(QFrame::Sunken);
        lblFont_[static_cast<size_t>(index)] = display;
        auto* button = new QPushButton(QStringLiteral("..."), parent);
        button->setObjectName(QStringLiteral("cmbFont(%1)").arg(index));
        cmbFont_[static_cast<size_t>(index)] = button;
        connect(button, &QPushButton::clicked, this, [this, index] { cmbFont_Click(index); });
    };

    // Top of the window.
    comboTipus = llista(this, QStringLiteral("comboTipus"), true);
    // Closed list: its position, not its text, is stored in `ImprimirEnPlanes`.
    comboPlanes = llista(this, QStringLiteral("comboPlanes"), false);
    chkAbsolut = new QCheckBox(this);
    chkAbsolut->setObjectName(QStringLiteral("chkAbsolut"));
    auto* dalt = new QGridLayout;
    dalt->addWidget(etiqueta(this, 0), 0, 0);
    dalt->addWidget(comboTipus, 0, 1);
    dalt->addWidget(etiqueta(this, 29), 0, 2);
    dalt->addWidget(comboPlanes, 0, 3);
    dalt->addWidget(etiqueta(this, 28), 1, 2);
    dalt->addWidget(chkAbsolut, 1, 3);
    dalt->setColumnStretch(1, 1);

    // Lines and boxes.
    frameLinies = new QWidget(this);
    frameLinies->setObjectName(QStringLiteral("frameLinies"));
    {
        auto* g = new QGridLayout(frameLinies);
        g->addWidget(text(frameLinies, "X1:"), 0, 0);
        g->addWidget(caixa(frameLinies, 0), 0, 1);
        g->addWidget(text(frameLinies, "Y1:"), 0, 2);
        g->addWidget(caixa(frameLinies, 1), 0, 3);
        g->addWidget(text(frameLinies, "X2:"), 1, 0);
        g->addWidget(caixa(frameLinies, 2), 1, 1);
        g->addWidget(text(frameLinies, "Y2:"), 1, 2);
        g->addWidget(caixa(frameLinies, 3), 1, 3);
        g->addWidget(etiqueta(frameLinies, 5), 2, 0);
        g->addWidget(caixa(frameLinies, 4), 2, 1);
        g->addWidget(etiqueta(frameLinies, 41), 2, 2);
        g->addWidget(camps(frameLinies, 5, false), 2, 3);
        g->addWidget(text(frameLinies, "Color:"), 3, 0);
        color(frameLinies, 0);
        g->addWidget(lblColor_[0], 3, 1);
        g->addWidget(cmbColor_[0], 3, 2);
        g->setRowStretch(4, 1);
    }

    // Pictures.
    frameBitmap = new QWidget(this);
    frameBitmap->setObjectName(QStringLiteral("frameBitmap"));
    {
        auto* g = new QGridLayout(frameBitmap);
        g->addWidget(etiqueta(frameBitmap, 11), 0, 0);
        g->addWidget(caixa(frameBitmap, 9), 0, 1, 1, 3);
        g->addWidget(camps(frameBitmap, 0, true), 0, 1, 1, 3);
        cmbCami = new QPushButton(QStringLiteral("..."), frameBitmap);
        cmbCami->setObjectName(QStringLiteral("cmbCami"));
        g->addWidget(cmbCami, 0, 4);
        g->addWidget(text(frameBitmap, "X1:"), 1, 0);
        g->addWidget(caixa(frameBitmap, 5), 1, 1);
        g->addWidget(text(frameBitmap, "Y1:"), 1, 2);
        g->addWidget(caixa(frameBitmap, 6), 1, 3);
        g->addWidget(etiqueta(frameBitmap, 9), 2, 0);
        g->addWidget(caixa(frameBitmap, 7), 2, 1);
        g->addWidget(etiqueta(frameBitmap, 10), 2, 2);
        g->addWidget(caixa(frameBitmap, 8), 2, 3);
        g->addWidget(etiqueta(frameBitmap, 42), 3, 0);
        g->addWidget(camps(frameBitmap, 6, false), 3, 1);
        g->setRowStretch(4, 1);
    }

    // Texts, columns and the other single-value kinds.
    frameCamp = new QWidget(this);
    frameCamp->setObjectName(QStringLiteral("frameCamp"));
    {
        auto* g = new QGridLayout(frameCamp);
        // Kept because `comboTipus_Change` moves `comboCamps(2)` between rows 0 and 7 of this
        // grid. Box 10 and combos 1 and 4 share the first row's cell, where the kind decides which
        // of them is visible.
        filesCamp_ = g;
        g->addWidget(etiqueta(frameCamp, 12), 0, 0);
        g->addWidget(caixa(frameCamp, 10), 0, 1, 1, 3);
        g->addWidget(camps(frameCamp, 1, true), 0, 1, 1, 3);
        g->addWidget(camps(frameCamp, 4, true), 0, 1, 1, 3);
        g->addWidget(text(frameCamp, "X1:"), 1, 0);
        g->addWidget(caixa(frameCamp, 11), 1, 1);
        g->addWidget(text(frameCamp, "Y1:"), 1, 2);
        g->addWidget(caixa(frameCamp, 12), 1, 3);
        g->addWidget(etiqueta(frameCamp, 18), 2, 0);
        g->addWidget(caixa(frameCamp, 17), 2, 1);
        g->addWidget(etiqueta(frameCamp, 19), 2, 2);
        chkLinies = new QCheckBox(frameCamp);
        chkLinies->setObjectName(QStringLiteral("chkLinies"));
        g->addWidget(chkLinies, 2, 3);
        g->addWidget(etiqueta(frameCamp, 20), 3, 0);
        g->addWidget(caixa(frameCamp, 18), 3, 1);
        g->addWidget(etiqueta(frameCamp, 17), 3, 2);
        comboJustificat_[0] = llista(frameCamp, QStringLiteral("comboJustificat(0)"), false);
        g->addWidget(comboJustificat_[0], 3, 3);
        g->addWidget(etiqueta(frameCamp, 25), 4, 0);
        g->addWidget(caixa(frameCamp, 23), 4, 1);
        g->addWidget(text(frameCamp, "Font:"), 5, 0);
        font(frameCamp, 0);
        g->addWidget(lblFont_[0], 5, 1, 1, 3);
        g->addWidget(cmbFont_[0], 5, 4);
        g->addWidget(text(frameCamp, "Color:"), 6, 0);
        color(frameCamp, 1);
        g->addWidget(lblColor_[1], 6, 1);
        g->addWidget(cmbColor_[1], 6, 2);
        g->addWidget(etiqueta(frameCamp, 27), 7, 0);
        g->addWidget(camps(frameCamp, 2, true), 7, 1, 1, 3);
        frameSuma = new QWidget(frameCamp);
        frameSuma->setObjectName(QStringLiteral("frameSuma"));
        auto* suma = new QHBoxLayout(frameSuma);
        suma->setContentsMargins(0, 0, 0, 0);
        suma->addWidget(etiqueta(frameSuma, 30));
        chkSuma = new QCheckBox(frameSuma);
        chkSuma->setObjectName(QStringLiteral("chkSuma"));
        suma->addWidget(chkSuma);
        suma->addStretch();
        g->addWidget(frameSuma, 8, 0, 1, 4);
        g->setRowStretch(9, 1);
    }
    // The font of both text frames, kept in four boxes never shown.
    for (int i = 13; i <= 16; ++i) caixa(this, i)->hide();

    // Bodies.
    frameCos = new QWidget(this);
    frameCos->setObjectName(QStringLiteral("frameCos"));
    {
        auto* g = new QGridLayout(frameCos);
        g->addWidget(text(frameCos, "Y1:"), 0, 0);
        g->addWidget(caixa(frameCos, 19), 0, 1);
        g->addWidget(text(frameCos, "Y2:"), 0, 2);
        g->addWidget(caixa(frameCos, 20), 0, 3);
        g->addWidget(etiqueta(frameCos, 23), 1, 0);
        g->addWidget(caixa(frameCos, 21), 1, 1);
        g->addWidget(etiqueta(frameCos, 26), 1, 2);
        g->addWidget(caixa(frameCos, 24), 1, 3);
        g->addWidget(etiqueta(frameCos, 24), 2, 0, Qt::AlignTop);
        // The query takes a few lines; the grids below take the rest.
        multilinia(frameCos, 22)->setMaximumHeight(96);
        g->addWidget(txtFields(22), 2, 1, 1, 3);
        SSTab1 = new QTabWidget(frameCos);
        SSTab1->setObjectName(QStringLiteral("SSTab1"));
        grdDetall = GraellaConsulta(SSTab1, QStringLiteral("grdDetall"));
        grdRelacions = GraellaConsulta(SSTab1, QStringLiteral("grdRelacions"));
        grdFiltres = GraellaConsulta(SSTab1, QStringLiteral("grdFiltres"));
        // The order of these calls gives the pages their indexes. `kTabCamps`, `kTabRelacions` and
        // `kTabFiltres` are used as those indexes to set captions, enable pages and choose what
        // `Altas` and `Borrar` act on, so the order and the constants must change together.
        SSTab1->addTab(grdDetall, QString());
        SSTab1->addTab(grdRelacions, QString());
        SSTab1->addTab(grdFiltres, QString());
        g->addWidget(SSTab1, 3, 0, 1, 4);
        // One pair of buttons serves the three grids; the page in front decides which list they
        // work on.
        Altas = BotoImatgeRegistre(frameCos, QStringLiteral("Altas"), QStringLiteral("Altas"));
        Borrar = BotoImatgeRegistre(frameCos, QStringLiteral("Borrar"), QStringLiteral("Borrar"));
        auto* botons = new QHBoxLayout;
        botons->addWidget(Altas);
        botons->addWidget(Borrar);
        botons->addStretch();
        g->addLayout(botons, 4, 0, 1, 4);
        g->setRowStretch(3, 1);
    }

    // Composite texts.
    frameTextCompost = new QWidget(this);
    frameTextCompost->setObjectName(QStringLiteral("frameTextCompost"));
    {
        auto* g = new QGridLayout(frameTextCompost);
        g->addWidget(text(frameTextCompost, "X1:"), 0, 0);
        g->addWidget(caixa(frameTextCompost, 28), 0, 1);
        g->addWidget(text(frameTextCompost, "Y1:"), 0, 2);
        g->addWidget(caixa(frameTextCompost, 27), 0, 3);
        g->addWidget(text(frameTextCompost, "X2:"), 1, 0);
        g->addWidget(caixa(frameTextCompost, 26), 1, 1);
        g->addWidget(text(frameTextCompost, "Y2:"), 1, 2);
        g->addWidget(caixa(frameTextCompost, 25), 1, 3);
        g->addWidget(etiqueta(frameTextCompost, 35), 2, 0);
        g->addWidget(caixa(frameTextCompost, 29), 2, 1);
        g->addWidget(etiqueta(frameTextCompost, 36), 2, 2);
        comboJustificat_[1] = llista(frameTextCompost, QStringLiteral("comboJustificat(1)"), false);
        g->addWidget(comboJustificat_[1], 2, 3);
        g->addWidget(text(frameTextCompost, "Font:"), 3, 0);
        font(frameTextCompost, 1);
        g->addWidget(lblFont_[1], 3, 1, 1, 3);
        g->addWidget(cmbFont_[1], 3, 4);
        g->addWidget(text(frameTextCompost, "Color:"), 4, 0);
        color(frameTextCompost, 2);
        g->addWidget(lblColor_[2], 4, 1);
        g->addWidget(cmbColor_[2], 4, 2);
        g->addWidget(etiqueta(frameTextCompost, 40), 5, 0);
        g->addWidget(camps(frameTextCompost, 3, true), 5, 1, 1, 3);
        cmbCopiaCamp = new QPushButton(QStringLiteral("{ }"), frameTextCompost);
        cmbCopiaCamp->setObjectName(QStringLiteral("cmbCopiaCamp"));
        g->addWidget(cmbCopiaCamp, 5, 4);
        g->addWidget(etiqueta(frameTextCompost, 39), 6, 0, Qt::AlignTop);
        g->addWidget(multilinia(frameTextCompost, 30), 6, 1, 1, 4);
        g->setRowStretch(6, 1);
    }

    auto* peu = PeuAceptarCancelar(this, Aceptar, Cancelar);

    // The five frames stand one below the other in the same layout. Qt gives hidden widgets no
    // room in a layout, so the one frame that shows takes the place of all five.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dalt);
    for (QWidget* frame : {frameLinies, frameBitmap, frameCamp, frameCos, frameTextCompost}) layout->addWidget(frame);
    layout->addStretch();
    layout->addLayout(peu);
    resize(620, 560);

    // The models may be created while `dades_` is still closed: `Form_Load` opens it, and
    // `RefrescaGridsDetall` opens it if need be before running a query.
    dcCamps_ = new ModelConsulta(dades_, this);
    dcRelacions_ = new ModelConsulta(dades_, this);
    dcFiltres_ = new ModelConsulta(dades_, this);
    grdDetall->setModel(dcCamps_);
    grdRelacions->setModel(dcRelacions_);
    grdFiltres->setModel(dcFiltres_);

    // This signal comes both when an entry is picked and when text is typed or set, so the frames
    // also follow a kind typed by hand and the one that `carregaItem` selects.
    connect(comboTipus, &QComboBox::currentTextChanged, this, &frmModImpDetall::comboTipus_Change);
    connect(Aceptar, &QPushButton::clicked, this, &frmModImpDetall::Aceptar_Click);
    connect(Cancelar, &QPushButton::clicked, this, &frmModImpDetall::Cancelar_Click);
    connect(cmbCami, &QPushButton::clicked, this, &frmModImpDetall::cmbCami_Click);
    connect(cmbCopiaCamp, &QPushButton::clicked, this, &frmModImpDetall::cmbCopiaCamp_Click);
    connect(Altas, &QPushButton::clicked, this, &frmModImpDetall::Altas_Click);
    connect(Borrar, &QPushButton::clicked, this, &frmModImpDetall::Borrar_Click);
    connect(grdDetall, &QTableView::doubleClicked, this, &frmModImpDetall::grdDetall_DblClick);
    connect(grdRelacions, &QTableView::doubleClicked, this, &frmModImpDetall::grdRelacions_DblClick);
    connect(grdFiltres, &QTableView::doubleClicked, this, &frmModImpDetall::grdFiltres_DblClick);
    // `Altas` depends on the page in front, so its state is worked out again on each change of
    // page.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { actualitzaAltas(); });

    // Keys: Enter moves on, the keypad's decimal key types ",", a box selects
    // its text on getting the focus (the composite text keeps its selection).
    enterMovesFocus(*this);
    keypadDecimalTypesComma(*this);
    for (int i = 0; i < static_cast<int>(txtFields_.size()); ++i) {
        if (i == 30) continue;
        if (auto* line = qobject_cast<QLineEdit*>(txtFields_[static_cast<size_t>(i)])) selectAllOnFocus(*line);
        else if (auto* box = qobject_cast<QPlainTextEdit*>(txtFields_[static_cast<size_t>(i)])) selectAllOnFocus(*box);
    }
}

// Reads a box by number whether it has one line or several. A widget of another type, or a null
// pointer, gives an empty text, because `qobject_cast` then yields null.
QString frmModImpDetall::TextCamp(int index) const {
    QWidget* box = txtFields(index);
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(box)) return text->toPlainText();
    return {};
}

// The counterpart of `TextCamp`, with the same handling of both box types; for any other widget it
// does nothing.
void frmModImpDetall::PosaTextCamp(int index, const QString& text) {
    QWidget* box = txtFields(index);
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(text);
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(box)) multi->setPlainText(text);
}

// Keeps the colour in `colors_` and paints the swatch to match, so a colour must be changed
// through here for both to agree. `name()` gives the form #rrggbb without transparency: black
// becomes "background-color: #000000;".
void frmModImpDetall::posaColor(int index, const QColor& color) {
    colors_[static_cast<size_t>(index)] = color;
    QLabel* swatch = lblColor_[static_cast<size_t>(index)];
    swatch->setStyleSheet(QStringLiteral("background-color: %1;").arg(color.name()));
}

// Derives the right to write from the letter the user's access string has at the reports position.
// `Form_Load` uses it to disable the pickers, and the handlers that save, add, delete or open a
// picker ask again before acting, so they do not depend on the state of a button.
bool frmModImpDetall::teEscriptura() const {
    return TeEscriptura(LletraAcces(context_.AccessosUsuari, kPosicioInformes));
}

void frmModImpDetall::missatge(const QString& text) {
    context_.dialogs.messageBox(text, msg::OKOnly | msg::Critical, QString());
}

// The order matters: `Form_Load` fills `comboTipus` and hides the frames, then `Form_Activate`
// selects the stored kind in it, which shows the right frame. The other way round there would be
// no entry to select and the frame would end up hidden. Returns the result of the modal dialog.
int frmModImpDetall::Mostrar() {
    Form_Load();
    Form_Activate();
    return context_.dialogs.showModal(*this);
}

// Runs once for each showing. The kinds are read on the shared connection and the grids'
// connection is opened in a separate guarded step, with a check that lets it be called again while
// the connection is open.
void frmModImpDetall::Form_Load() {
    GuardaFinestra(context_, [this] { carregaTipus(); });
    CentrarForm(*this);
    GuardaFinestra(context_, [this] {
        if (!dades_.isOpen()) dades_.open(context_.CadenaConnexio);
    });
    // `PosarTextos` clears the other lists before filling them but only adds to this one, so
    // without this line a second load would double its entries.
    comboPlanes->clear();
    PosarTextos();
    MostrarBotonsEdicio(*this, LletraAcces(context_.AccessosUsuari, kPosicioInformes));
    // A user who may not write changes nothing: the pickers stay shut too.
    const bool escriptura = teEscriptura();
    for (QPushButton* boto : {cmbCami, cmbCopiaCamp}) boto->setEnabled(escriptura);
    for (QPushButton* boto : cmbColor_) boto->setEnabled(escriptura);
    for (QPushButton* boto : cmbFont_) boto->setEnabled(escriptura);
    // No frame shows until a kind is known. A new item therefore opens with just the top row, and
    // picking a kind brings up its boxes.
    for (QWidget* frame : {frameLinies, frameBitmap, frameCamp, frameCos, frameTextCompost}) frame->hide();
    actualitzaAltas();
}

// The kinds the item's level may take, as `ImpressionsTipusCamps` names them.
void frmModImpDetall::carregaTipus() {
    // On the page, at level 0, no condition is added and the table's kinds are all offered. Inside
    // a body each permitted kind adds one condition and one parameter in the same order: three
    // kinds give "TipusCamp = ? Or TipusCamp = ? Or TipusCamp = ?" with three values.
    QStringList condicions;
    std::vector<Value> params;
    if (NivellCos > 0) {
        for (int tipus : TipusPermesos(NivellCos)) {
            condicions << QStringLiteral("TipusCamp = ?");
            params.emplace_back(tipus);
        }
        // Nothing may stand deeper than the second level.
        if (condicions.isEmpty()) condicions << QStringLiteral("1 = 0");
    }
    QString sql = QStringLiteral("Select TipusCamp, Descripcio From ImpressionsTipusCamps");
    // An empty list here can only mean the page. A level that permits nothing has already received
    // "1 = 0"; without it, the missing condition would list every kind instead of none.
    if (!condicions.isEmpty()) sql += QStringLiteral(" Where ") + condicions.join(QStringLiteral(" Or "));
    sql += QStringLiteral(" Order By TipusCamp");
    Recordset tipus(context_.Connexio, sql, params);
    // Qt selects the first entry added to an empty combo, which would run `comboTipus_Change` and
    // show a frame nobody asked for. Signals stay blocked until the function ends, past the two
    // lines that clear the selection.
    const QSignalBlocker blocker(comboTipus);
    comboTipus->clear();
    // The kind's code travels with the entry as a `qlonglong`. `carregaItem` searches with the
    // same type, and `TipusTriat` reads it back.
    for (; !tipus.eof(); tipus.moveNext())
        comboTipus->addItem(tipus.value(1).toString(), QVariant::fromValue(static_cast<qlonglong>(tipus.value(0).toLong())));
    // Leaves no kind chosen, so a new item cannot be saved under the first kind of the list by
    // accident: `Aceptar_Click` refuses it until a kind is picked or typed.
    comboTipus->setCurrentIndex(-1);
    comboTipus->setEditText(QString());
}

void frmModImpDetall::PosarTextos() {
    // The title counts levels from 1 and leaves the first one out: an item on the page has no
    // suffix, and one inside a body, at `NivellCos` 1, shows "(2)".
    QString titol = QStringLiteral("Modificar camps d'impressió");
    if (NivellCos > 0) titol += QStringLiteral(" (%1)").arg(NivellCos + 1);
    setWindowTitle(titol);

    // Pairs a label's number with its caption. Each number must be one that `construeix` created
    // with `etiqueta`, as the loop below uses the label without testing it for null.
    const std::pair<int, const char*> etiquetes[] = {
        {0, "Tipus de camp:"}, {29, "Imprimir en:"},  {28, "Posició Y absoluta:"},
        {5, "Gruix:"},         {41, "Estil:"},        {11, "Ubicació:"},
        {9, "Ample:"},         {10, "Alt:"},          {42, "Estil:"},
        {12, "Camp:"},         {18, "Tamany màxim:"}, {19, "Texte en més d'una línia:"},
        {20, "Interlineat:"},  {17, "Justificat:"},   {25, "Format:"},
        {27, "Camp"},          {30, "Suma:"},         {35, "Interlineat:"},
        {36, "Justificat:"},   {40, "Camp:"},         {39, "Definició del text:"},
        {23, "Interlineat:"},  {26, "Nº cos:"},       {24, "Instrucció SQL:"}};
    for (const auto& [index, caption] : etiquetes) lblFields(index)->setText(QString::fromUtf8(caption));

    comboPlanes->addItems(TextosImprimirEnPlanes());
    comboJustificat(0)->clear();
    // A single text offers the first three alignments, a composite text the whole list. The
    // position is what gets stored, so the entries of these lists cannot be reordered without
    // changing the meaning of stored items.
    comboJustificat(0)->addItems(TextosAlineacio().mid(0, 3));
    comboJustificat(1)->clear();
    comboJustificat(1)->addItems(TextosAlineacio());
    comboCamps(5)->clear();
    comboCamps(5)->addItems(TextosEstilLinia());
    comboCamps(6)->clear();
    comboCamps(6)->addItems(TextosModeImatge());

    SSTab1->setTabText(kTabCamps, QStringLiteral("Camps"));
    SSTab1->setTabText(kTabRelacions, QStringLiteral("Relacions"));
    SSTab1->setTabText(kTabFiltres, QStringLiteral("Filtres"));

    Aceptar->setToolTip(QStringLiteral("Gravar els canvis"));
    Cancelar->setToolTip(QStringLiteral("Sortir"));
    Borrar->setToolTip(QStringLiteral("Esborrar element"));
    Altas->setToolTip(QStringLiteral("Afegir element"));
}

// Runs on showing and after each editor opened from here closes. The steps build on one another:
// the source query gives the column lists, the defaults fill every kind's boxes, and the stored
// row is laid over them, since a Null column changes nothing. `cosDesat_` is cleared first, so if
// a later step fails `Altas_Click` finds no body to add to.
void frmModImpDetall::Form_Activate() {
    GuardaFinestra(context_, [this] {
        cosDesat_.reset();
        carregaOrigen();
        carregaLlistes();
        posaValorsDefecte();
        if (Afegint) {
            NumLinia = static_cast<int>(context_.Connexio
                                            .scalar(QStringLiteral("Select Max(NumLinia) From ImpressionsDefinicioCamps "
                                                                   "Where Clau = ? And NumCos = ?"),
                                                    {Clau, NumCos})
                                            .toLong()) +
                       1;
            // A new body is offered the next free number, so that it does
            // not share the items of a body already there.
            PosaTextCamp(24, QString::number(SeguentNumeroCos(context_.Connexio, Clau)));
            // Leaves the lambda, not the method, so `actualitzaAltas` below still runs. A new item
            // keeps the defaults just set.
            return;
        }
        carregaItem();
    });
    actualitzaAltas();
}

// The source query: the report's own on the page, the enclosing body's inside a body.
void frmModImpDetall::carregaOrigen() {
    // The two variables tell a missing row from a row whose query is Null. Either way `sqlOrigen_`
    // becomes empty and the relations page is disabled, as there are no source columns to relate.
    Value consulta;
    bool trobat = false;
    // Level 0 takes the report's own query, offers filters for its bodies and hides the sum box.
    // Deeper levels do the reverse, which fits `carregaLlistes`: it gathers summed items from
    // inside bodies only.
    if (NivellCos == 0) {
        Recordset general(context_.Connexio,
                          QStringLiteral("Select InstruccioSQL From ImpressionsDefinicioGeneral Where Clau = ?"), {Clau});
        if (!general.eof()) {
            trobat = true;
            consulta = general.value(0);
        }
        frameSuma->hide();
        SSTab1->setTabEnabled(kTabFiltres, true);
    } else {
        // A body's row keeps its own number as text in `NomCamp`, while its `NumCos` says where
        // the body stands. Body 2 on the page has `NumCos` 0 and `NomCamp` "2", and the items
        // inside it have `NumCos` 2; that is why the enclosing body is sought by `NomCamp` here.
        Recordset cos(context_.Connexio,
                      QStringLiteral("Select InstruccioSQL From ImpressionsDefinicioCamps "
                                     "Where Clau = ? And TipusCamp = ? And NomCamp = ?"),
                      {Clau, tipus_item::Cos, QString::number(NumCos)});
        if (!cos.eof()) {
            trobat = true;
            consulta = cos.value(0);
        }
        SSTab1->setTabEnabled(kTabFiltres, false);
        frameSuma->show();
    }
    // A report not saved yet, or a body that is no longer there, has no query.
    sqlOrigen_ = trobat && !consulta.isNull() ? consulta.toString() : QString();
    SSTab1->setTabEnabled(kTabRelacions, trobat && !consulta.isNull());
}

// Refills the name lists from three sources: combos 0, 1 and 3 get the columns of the source
// query, 2 the summed items and 4 the report's filter titles. It runs at each activation, so items
// and filters just added in another window are offered at once.
void frmModImpDetall::carregaLlistes() {
    if (!TreuBlancs(sqlOrigen_).isEmpty()) {
        QStringList columnes;
        try {
            for (const FieldInfo& camp : ColumnesConsulta(context_.Connexio, sqlOrigen_)) columnes << camp.name;
        } catch (const Error&) {
            // A query that no longer prepares offers no columns.
        }
        // The selection is removed after filling because Qt selects the first entry by itself.
        // Otherwise the first column would look chosen and the check in `Aceptar_Click` for a
        // missing field would let it through.
        for (int i : {0, 1, 3}) {
            comboCamps(i)->clear();
            comboCamps(i)->addItems(columnes);
            comboCamps(i)->setCurrentIndex(-1);
        }
    }
    // The summed items: those inside bodies, of the whole report, marked to be summed.
    Recordset sumats(context_.Connexio,
                     QStringLiteral("Select NomCamp From ImpressionsDefinicioCamps "
                                    "Where Clau = ? And NumCos > 0 And (Not Sumar = 0)"),
                     {Clau});
    comboCamps(2)->clear();
    for (; !sumats.eof(); sumats.moveNext()) comboCamps(2)->addItem(sumats.value(0).toString());
    comboCamps(2)->setCurrentIndex(-1);
    Recordset filtres(context_.Connexio, QStringLiteral("Select Titol From ImpressionsFiltres Where Clau = ?"), {Clau});
    comboCamps(4)->clear();
    for (; !filtres.eof(); filtres.moveNext()) comboCamps(4)->addItem(filtres.value(0).toString());
    comboCamps(4)->setCurrentIndex(-1);
}

// Fills the boxes for new and stored items alike; in a stored one these values remain wherever its
// column is Null. The zeros also let the numeric checks pass for coordinates the user does not
// touch.
void frmModImpDetall::posaValorsDefecte() {
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8, 11, 12, 17, 18, 19, 20}) PosaTextCamp(i, QStringLiteral("0"));
    for (int i : {9, 10, 23}) PosaTextCamp(i, QString());
    PosaTextCamp(4, QStringLiteral("1"));
    PosaTextCamp(21, QStringLiteral("6"));
    // Provisional as well: `Form_Activate` replaces it with a free number for a new item, and
    // `carregaItem` with the stored one for a body.
    PosaTextCamp(24, QStringLiteral("1"));
    posaColor(0, Qt::black);
    posaColor(1, Qt::black);
    // Emptied beforehand because `MostraFont` leaves the label alone when there is no font name.
    lblFont(0)->setText(QString());
    // These defaults are shared through the context, and `MostraFont` writes to them. The font
    // last shown in one item is thus what the next new item starts with.
    const DefImpressions& defecte = context_.Impressions;
    PosaTextCamp(13, defecte.NomFontDefecte);
    PosaTextCamp(14, QString::number(defecte.MidaFontDefecte));
    PosaTextCamp(15, QString::number(defecte.ItalicaDefecte));
    PosaTextCamp(16, QString::number(defecte.NegretaDefecte));
    MostraFont(0);
    MostraFont(1);
    for (QComboBox* combo : {comboJustificat(0), comboJustificat(1), comboCamps(5), comboCamps(6), comboPlanes})
        if (combo->count() > 0) combo->setCurrentIndex(0);
    chkLinies->setChecked(false);
    chkSuma->setChecked(false);
    // A new item starts with an absolute Y position; `carregaItem` then sets the box from the row.
    chkAbsolut->setChecked(true);
}

// Lays the stored row over the defaults. It selects the kind first, then reads just the columns
// that kind uses, because the same column means different things from one kind to another. The
// cases must mirror those of `grava`, or a save without changes would alter the item.
void frmModImpDetall::carregaItem() {
    Recordset item(context_.Connexio,
                   QStringLiteral("Select * From ImpressionsDefinicioCamps Where Clau = ? And NumCos = ? And NumLinia = ?"),
                   {Clau, NumCos, NumLinia});
    if (item.eof()) return;  // removed meanwhile: the defaults stay
    auto valor = [&item](const char* camp) { return item.value(QString::fromLatin1(camp)); };
    // A Null column leaves its box at the default.
    auto caixa = [&](int index, const char* camp) {
        const Value v = valor(camp);
        if (!v.isNull()) PosaTextCamp(index, TextNumero(v));
    };
    auto text = [&](QComboBox* combo, const char* camp) {
        const Value v = valor(camp);
        if (!v.isNull()) combo->setEditText(v.toString());
    };
    auto color = [&](int index) {
        const Value v = valor("Color");
        if (!v.isNull()) posaColor(index, ColorDeValor(v));
    };
    // The font goes to the hidden boxes first and the label is drawn from them. Italic and bold
    // are written as exactly "1" or "0" because `MostraFont` and `cmbFont_Click` compare with 1.
    auto font = [&](int index) {
        caixa(13, "NomFont");
        caixa(14, "MidaFont");
        PosaTextCamp(15, ValorBoolea(valor("Italica")) ? QStringLiteral("1") : QStringLiteral("0"));
        PosaTextCamp(16, ValorBoolea(valor("Negreta")) ? QStringLiteral("1") : QStringLiteral("0"));
        MostraFont(index);
    };

    const int tipus = static_cast<int>(valor("TipusCamp").toLong());
    // Gives -1 when the kind is not among those offered at this level. The combo is then left as
    // it was, while the boxes below are still filled from the row.
    const int posicio = comboTipus->findData(QVariant::fromValue(static_cast<qlonglong>(tipus)));
    if (posicio >= 0) comboTipus->setCurrentIndex(posicio);  // the kind switch shows its frame
    chkAbsolut->setChecked(ValorBoolea(valor("Absolut")));
    if (!valor("ImprimirEnPlanes").isNull()) triaEntrada(comboPlanes, valor("ImprimirEnPlanes").toLong());

    switch (tipus) {
    case tipus_item::Linia:
    case tipus_item::Caixa:
        caixa(0, "X1");
        caixa(1, "Y1");
        caixa(2, "X2");
        caixa(3, "Y2");
        caixa(4, "Gruix");
        color(0);
        // For lines and boxes `Interliniat` holds the position of the line style, for pictures
        // that of the picture mode. In bodies and texts the same column is the line spacing.
        triaEntrada(comboCamps(5), CodiInterliniat(valor("Interliniat")));
        break;
    case tipus_item::Imatge:
    case tipus_item::ImatgeEnCamp:
        caixa(5, "X1");
        caixa(6, "Y1");
        caixa(7, "X2");
        caixa(8, "Y2");
        if (tipus == tipus_item::Imatge) caixa(9, "NomCamp");
        else text(comboCamps(0), "NomCamp");
        triaEntrada(comboCamps(6), CodiInterliniat(valor("Interliniat")));
        break;
    case tipus_item::Cos:
        caixa(19, "Y1");
        caixa(20, "Y2");
        caixa(21, "Interliniat");
        caixa(22, "InstruccioSQL");
        caixa(24, "NomCamp");
        // The number as stored is remembered apart from the box, which the user may edit before
        // saving. Box 24 must be filled before the grids are refreshed, since they list what is
        // filed under the number in it.
        cosDesat_ = NumeroCos(TextCamp(24));
        RefrescaGridsDetall();
        break;
    case tipus_item::TexteCompost:
        caixa(28, "X1");
        caixa(27, "Y1");
        caixa(26, "X2");
        caixa(25, "Y2");
        caixa(29, "Interliniat");
        color(2);
        font(1);
        if (!valor("Alineacio").isNull()) triaEntrada(comboJustificat(1), valor("Alineacio").toLong());
        caixa(30, "InstruccioSQL");
        break;
    default:
        // A kind that is not a text either has no boxes of its own to fill, so only the common
        // fields read above apply.
        if (!EsTipusTexte(tipus)) break;
        caixa(11, "X1");
        caixa(12, "Y1");
        color(1);
        switch (tipus) {
        case tipus_item::Texte: caixa(10, "NomCamp"); break;
        case tipus_item::Camp:
        case tipus_item::CampCB39:
        case tipus_item::CampCB128C: text(comboCamps(1), "NomCamp"); break;
        // The text of a sum needs two columns: `NomCamp` holds the fixed text and `InstruccioSQL`
        // the name of the summed item. The value of a sum needs just the name and keeps it in
        // `NomCamp`.
        case tipus_item::TexteSuma:
            caixa(10, "NomCamp");
            text(comboCamps(2), "InstruccioSQL");
            break;
        case tipus_item::ValorSuma: text(comboCamps(2), "NomCamp"); break;
        case tipus_item::Filtre: text(comboCamps(4), "NomCamp"); break;
        default: break;
        }
        font(0);
        if (!valor("Alineacio").isNull()) triaEntrada(comboJustificat(0), valor("Alineacio").toLong());
        caixa(17, "LongitudMaxima");
        caixa(18, "Interliniat");
        chkLinies->setChecked(ValorBoolea(valor("MultiLinia")));
        chkSuma->setChecked(ValorBoolea(valor("Sumar")));
        caixa(23, "FormatNumeric");
        break;
    }
}

// Shows the font of the hidden boxes and also makes it the default for items created later. The
// default size is a whole number while the label keeps the text as typed: 10,5 shows as 10,5 but
// is kept as 10, since `nearbyint` rounds halves to the even number. With a blank name nothing
// changes, neither label nor defaults.
void frmModImpDetall::MostraFont(int index) {
    const QString nom = TextCamp(13);
    if (TreuBlancs(nom).isEmpty()) return;
    DefImpressions& defecte = context_.Impressions;
    defecte.NomFontDefecte = nom;
    // A size that is no number keeps the default size it had.
    if (const auto mida = LlegeixNumero(TextCamp(14)); mida && std::abs(*mida) < 32768)
        defecte.MidaFontDefecte = static_cast<int>(std::nearbyint(*mida));
    // Both marks are cleared and then set again from the boxes, so a plain font does not inherit
    // bold or italic from the item shown before.
    defecte.NegretaDefecte = 0;
    defecte.ItalicaDefecte = 0;
    const bool italica = ValorNumeric(TextCamp(15)) == 1;
    const bool negreta = ValorNumeric(TextCamp(16)) == 1;
    QString text = nom + QLatin1Char(' ') + TextCamp(14);
    if (italica && negreta) text += QStringLiteral(" Italica Bold");
    else if (negreta) text += QStringLiteral(" Bold");
    else if (italica) text += QStringLiteral(" Italica");
    else text += QStringLiteral(" Standard");
    if (negreta) defecte.NegretaDefecte = 1;
    if (italica) defecte.ItalicaDefecte = 1;
    lblFont(index)->setText(text);
}

void frmModImpDetall::RefrescaGridsDetall() {
    // The body's number as a whole number, bound: anything else lists nothing.
    const auto numero = NumeroCos(TextCamp(24));
    // An unreadable number becomes a Null parameter. A comparison with Null is not true in SQL, so
    // the lists come back empty instead of failing or showing another body's contents.
    const Value cos = numero ? Value(*numero) : Value();
    GuardaFinestra(context_, [&] {
        // Tries again in case the connection could not be opened while loading.
        if (!dades_.isOpen()) dades_.open(context_.CadenaConnexio);
        // The order of these columns is relied on by position: `grdDetall_DblClick` and
        // `Borrar_Click` take the body's number from column 0 and the line from column 1. New
        // columns belong at the end.
        dcCamps_->obre(QStringLiteral("Select ImpressionsDefinicioCamps.NumCos, ImpressionsDefinicioCamps.NumLinia, "
                                      "ImpressionsTipusCamps.Descripcio, ImpressionsDefinicioCamps.NomCamp, "
                                      "ImpressionsDefinicioCamps.Y1, ImpressionsDefinicioCamps.X1 "
                                      "From ImpressionsDefinicioCamps, ImpressionsTipusCamps "
                                      "Where ImpressionsDefinicioCamps.TipusCamp = ImpressionsTipusCamps.TipusCamp "
                                      "And Clau = ? And NumCos = ? Order By Y1, X1"),
                       {Clau, cos});
        // A relation links two bodies: `NumCos1` is the one this body stands in and `NumCos2` is
        // this body. Both are needed, as the line number counts only within the pair.
        dcRelacions_->obre(QStringLiteral("Select Clau, NumCos1, NumCos2, NumLinia, NomCamp1, NomCamp2, Separador "
                                          "From ImpressionsRelacions Where Clau = ? And NumCos1 = ? And NumCos2 = ? "
                                          "Order By NumLinia"),
                           {Clau, NumCos, cos});
        ObreLlistaFiltres(*dcFiltres_, Clau, cos);
    });
    // The key columns the double-clicks read are not shown.
    ColumnesGraella(*grdDetall, *dcCamps_, {0, 1}, {{2, "Tipus", 1740}, {3, "Camp", 3045}, {4, "Y", 450}, {5, "X", 435}});
    // The first list names the columns to hide. They stay in the model, so column 2 can still be
    // read there to open or delete a relation.
    ColumnesGraella(*grdRelacions, *dcRelacions_, {0, 1, 2},
                    {{3, "Nº", 735}, {4, "Camp 1", 2205}, {5, "Camp 2", 2235}, {6, "Sep.", 480}});
    ColumnesGraellaFiltres(*grdFiltres, *dcFiltres_, 1500, 2655);
}

// Goes by the text, because in an editable combo what is typed need not be the selected entry. An
// exact match comes first, so if two names differ only in letter case the one typed exactly wins.
// No match gives an empty result, which `Aceptar_Click` refuses.
std::optional<int> frmModImpDetall::TipusTriat() const {
    const QString text = comboTipus->currentText();
    int posicio = comboTipus->findText(text, Qt::MatchExactly);
    if (posicio < 0) posicio = comboTipus->findText(text, Qt::MatchFixedString);  // any letter case
    if (posicio < 0) return std::nullopt;
    return static_cast<int>(comboTipus->itemData(posicio).toLongLong());
}

// Shows the frame of the kind and, within the shared frames, the widgets it uses. A text that
// names no kind returns before anything is hidden, so the frame already there stays while a name
// is being typed.
void frmModImpDetall::comboTipus_Change() {
    const auto tipus = TipusTriat();
    if (!tipus) return;
    for (QWidget* frame : {frameLinies, frameBitmap, frameCamp, frameCos, frameTextCompost}) frame->hide();
    // Hides first and shows afterwards, so that two widgets sharing a grid cell are not both
    // visible in between.
    auto mostra = [](std::initializer_list<QWidget*> visibles, std::initializer_list<QWidget*> amagats) {
        for (QWidget* w : amagats) w->hide();
        for (QWidget* w : visibles) w->show();
    };
    // `comboCamps(2)` stands on its own row for a sum's text, on the first row for a sum's value.
    auto mouSuma = [this](int fila) {
        // `removeWidget` takes the combo out of the grid only; it remains a child of `frameCamp`.
        // Without it the combo would be entered in the layout twice.
        filesCamp_->removeWidget(comboCamps(2));
        filesCamp_->addWidget(comboCamps(2), fila, 1, 1, 3);
    };
    QWidget* txt10 = txtFields(10);
    QLabel* lbl12 = lblFields(12);
    QLabel* lbl27 = lblFields(27);
    switch (*tipus) {
    case tipus_item::Linia:
    case tipus_item::Caixa: frameLinies->show(); break;
    case tipus_item::Imatge:
        frameBitmap->show();
        mostra({txtFields(9), cmbCami}, {comboCamps(0)});
        break;
    case tipus_item::ImatgeEnCamp:
        frameBitmap->show();
        mostra({comboCamps(0)}, {txtFields(9), cmbCami});
        break;
    case tipus_item::Texte:
        frameCamp->show();
        mostra({txt10, lbl12}, {comboCamps(1), comboCamps(2), lbl27, comboCamps(4)});
        break;
    case tipus_item::Camp:
    case tipus_item::CampCB39:
    case tipus_item::CampCB128C:
        frameCamp->show();
        mostra({comboCamps(1), lbl12}, {txt10, comboCamps(2), lbl27, comboCamps(4)});
        break;
    case tipus_item::Cos: frameCos->show(); break;
    case tipus_item::DataImpressio:
    case tipus_item::HoraImpressio:
    case tipus_item::NumeroPagina:
    case tipus_item::NumeroRegistre:
        // These four kinds need no name from the user, so the first row and the sum row are empty.
        // `grava` accordingly writes no `NomCamp` for them.
        frameCamp->show();
        mostra({}, {txt10, comboCamps(1), lbl12, comboCamps(2), lbl27, comboCamps(4)});
        break;
    case tipus_item::TexteSuma:
        frameCamp->show();
        // The text of a sum needs box 10 on the first row, so the combo goes to row 7 beside its
        // own label. For the value of a sum the first row is free and the combo takes it.
        mouSuma(7);
        mostra({txt10, lbl12, comboCamps(2), lbl27}, {comboCamps(1), comboCamps(4)});
        break;
    case tipus_item::ValorSuma:
        frameCamp->show();
        mouSuma(0);
        mostra({lbl12, comboCamps(2)}, {txt10, comboCamps(1), lbl27, comboCamps(4)});
        break;
    case tipus_item::TexteCompost: frameTextCompost->show(); break;
    case tipus_item::Filtre:
        frameCamp->show();
        mostra({lbl12, comboCamps(4)}, {txt10, comboCamps(1), comboCamps(2), lbl27});
        break;
    default: break;
    }
}

void frmModImpDetall::Cancelar_Click() { reject(); }

void frmModImpDetall::cmbCami_Click() {
    if (!teEscriptura()) return;
    const QString actual = TextCamp(9);
    // The file shown, else the home folder.
    const QString inici = TreuBlancs(actual).isEmpty() ? QDir::homePath() : actual;
    const QString triat = context_.dialogs.openFileName(QString(), inici, kFiltreImatges);
    // Cancel leaves the path as it was.
    if (!triat.isEmpty()) PosaTextCamp(9, triat);
}

void frmModImpDetall::cmbColor_Click(int index) {
    if (!teEscriptura()) return;
    // Cancel leaves the colour as it was.
    if (const auto triat = context_.dialogs.colorDialog(ColorMostrat(index))) posaColor(index, *triat);
}

// Opens the font dialog on the font in the hidden boxes and writes the choice back to them. Both
// buttons come here, and `index` only says which label to redraw.
void frmModImpDetall::cmbFont_Click(int index) {
    if (!teEscriptura()) return;
    QFont inicial(TextCamp(13));
    // Qt accepts only point sizes above zero; with a zero, negative or unreadable size the dialog
    // opens with Qt's default size.
    if (const auto mida = LlegeixNumero(TextCamp(14)); mida && *mida > 0) inicial.setPointSizeF(*mida);
    inicial.setItalic(ValorNumeric(TextCamp(15)) == 1);
    inicial.setBold(ValorNumeric(TextCamp(16)) == 1);
    const auto triat = context_.dialogs.fontDialog(inicial);
    // Cancel shows again the font the boxes hold.
    if (!triat) {
        MostraFont(index);
        return;
    }
    PosaTextCamp(13, triat->family());
    // Written with a decimal comma, the form the boxes use: 10.5 becomes "10,5" and 12 stays "12".
    PosaTextCamp(14, QString::number(triat->pointSizeF(), 'g', 6).replace(QLatin1Char('.'), QLatin1Char(',')));
    PosaTextCamp(15, triat->italic() ? QStringLiteral("1") : QStringLiteral("0"));
    PosaTextCamp(16, triat->bold() ? QStringLiteral("1") : QStringLiteral("0"));
    MostraFont(index);
}

// Inserts the chosen column in braces at the cursor: with "Total: ", the cursor at 7 and the
// column Import, the box holds "Total: {Import}". The text is rebuilt around the cursor position,
// so selected text is kept, not replaced.
void frmModImpDetall::cmbCopiaCamp_Click() {
    auto* box = qobject_cast<QPlainTextEdit*>(txtFields(30));
    const QString s = box->toPlainText();
    const int p = box->textCursor().position();
    box->setPlainText(s.left(p) + QLatin1Char('{') + comboCamps(3)->currentText() + QLatin1Char('}') + s.mid(p));
}

// Accepts a composite text when each name in braces is a column of the source query. In "Ref.
// {Codi}" the brace is found at 5, its end at 10, and the four characters from 6, "Codi", are
// looked up. A brace left open is refused. The columns are read at the first name met and kept for
// the rest, so a text without names runs no query.
bool frmModImpDetall::AnalitzaTextCompost(const QString& text) {
    std::optional<std::vector<FieldInfo>> columnes;
    auto esColumna = [&](const QString& nom) {
        if (!columnes) {
            // Without a query to read the names from, no name can be found.
            try {
                columnes = TreuBlancs(sqlOrigen_).isEmpty() ? std::vector<FieldInfo>{}
                                                            : ColumnesConsulta(context_.Connexio, sqlOrigen_);
            } catch (const Error&) {
                // An empty list, not an unset one: the names that follow fail as well without
                // running the broken query again.
                columnes = std::vector<FieldInfo>{};
            }
        }
        return IndexCamp(*columnes, nom) >= 0;
    };
    qsizetype p = text.indexOf(QLatin1Char('{'));
    while (p >= 0) {
        if (p + 1 < text.size() && text[p + 1] == QLatin1Char('{')) {
            // Steps onto the second brace, and the search goes on after it. In "{{Codi}" the name
            // is therefore not looked up, while in "{{{Codi}" the third brace opens a name that
            // is.
            p += 1;  // "{{" is a literal brace
        } else {
            const qsizetype q = text.indexOf(QLatin1Char('}'), p + 1);
            if (q < 0) return false;
            if (!esColumna(text.mid(p + 1, q - p - 1))) return false;
            p = q;
        }
        // The search resumes after the closing brace, or after the second of a pair. A closing
        // brace met outside a name is plain text.
        p = text.indexOf(QLatin1Char('{'), p + 1);
    }
    return true;
}

// Lists the boxes that matter for the kind, tests each and reports the failing ones together in a
// single message, so the user can correct them in one go. Boxes of other kinds are not looked at.
// A kind with no numeric boxes passes.
bool frmModImpDetall::ValidaParametres(int tipus) {
    // What a box must hold: any number, a whole number that its small-integer
    // column holds (a thickness, a maximum length), or a body's number.
    enum class Forma { Nombre, Enter, Cos };
    struct Caixa {
        int index;
        const char* etiqueta;
        // Boxes listed without a form need just a number, decimals and negatives included.
        Forma forma = Forma::Nombre;
    };
    std::vector<Caixa> caixes;
    switch (tipus) {
    case tipus_item::Linia:
    case tipus_item::Caixa:
        // The order of the entries is the order of the lines in the message; it does not follow
        // the numbers of the boxes.
        caixes = {{0, "Coordenada X1"}, {1, "Coordenada Y1"}, {3, "Coordenada Y2"}, {2, "Coordenada X2"},
                  {4, "Gruix de línia", Forma::Enter}};
        break;
    case tipus_item::Imatge:
    case tipus_item::ImatgeEnCamp:
        caixes = {{5, "Coordenada X1"}, {6, "Coordenada Y1"}, {8, "Alçada"}, {7, "Amplada"}};
        break;
    case tipus_item::Cos:
        caixes = {{19, "Coordenada Y1"}, {20, "Coordenada Y2"}, {21, "Interlineat"}, {24, "Nº cos", Forma::Cos}};
        break;
    case tipus_item::TexteCompost:
        caixes = {{27, "Coordenada Y1"}, {28, "Coordenada X1"}, {25, "Coordenada Y2"}, {26, "Coordenada X2"},
                  {29, "Interlineat"}};
        break;
    default:
        if (EsTipusTexte(tipus))
            caixes = {{12, "Coordenada Y1"}, {11, "Coordenada X1"}, {17, "Tamany Màxim", Forma::Enter},
                      {18, "Interlineat"}};
        break;
    }
    QString llistaErrors;
    for (const Caixa& caixa : caixes) {
        const QString text = TextCamp(caixa.index);
        bool correcte = false;
        switch (caixa.forma) {
        case Forma::Nombre: correcte = LlegeixNumero(text).has_value(); break;
        // Accepts whole numbers from 0 to 32767, so 40000 is reported here by name and does not
        // fail later at the database.
        case Forma::Enter: correcte = EnterDeCaixa(text, 0, kMaximPetit).has_value(); break;
        // The body's number is a whole number from 1: its items carry it.
        case Forma::Cos: correcte = NumeroCos(text).has_value(); break;
        }
        if (!correcte) llistaErrors += QString::fromUtf8(caixa.etiqueta) + QStringLiteral("\r\n");
    }
    if (llistaErrors.isEmpty()) return true;
    missatge(QStringLiteral("Paràmetres incorrectes:\r\n\r\n") + llistaErrors);
    return false;
}

// Checks everything that can be refused before touching the row; each refusal returns with the
// window open and the typed values in place. The kind comes first because every later check
// depends on it, and those that query the database come after the plain ones.
void frmModImpDetall::Aceptar_Click() {
    if (!teEscriptura()) return;
    const auto tipus = TipusTriat();
    if (!tipus) {
        missatge(QStringLiteral("Tipus de camp incorrecte"));
        return;
    }
    // Must stay ahead of the write: `grava` and `gravaCos` take the value of `NumeroCos` for box
    // 24 without testing it, relying on this check having passed.
    if (!ValidaParametres(*tipus)) return;
    if (*tipus == tipus_item::Imatge && TextCamp(9).isEmpty()) {
        missatge(QStringLiteral("Nom de fitxer incorrecte"));
        return;
    }
    auto buit = [](QComboBox* combo) { return TreuBlancs(combo->currentText()).isEmpty(); };
    switch (*tipus) {
    case tipus_item::ImatgeEnCamp:
    case tipus_item::TexteSuma:
    case tipus_item::ValorSuma:
    case tipus_item::Camp:
    case tipus_item::CampCB39:
    case tipus_item::CampCB128C: {
        // Picks the combo whose text `grava` will store for the kind: 0 for a picture from a
        // column, 2 for both sorts of sum and 1 for fields and bar codes.
        QComboBox* combo = *tipus == tipus_item::ImatgeEnCamp ? comboCamps(0)
                           : (*tipus == tipus_item::TexteSuma || *tipus == tipus_item::ValorSuma) ? comboCamps(2)
                                                                                                   : comboCamps(1);
        if (buit(combo)) {
            missatge(QStringLiteral("Cal posar un camp"));
            return;
        }
        break;
    }
    default: break;
    }
    if ((*tipus == tipus_item::Texte || *tipus == tipus_item::TexteSuma) && TextCamp(10).isEmpty()) {
        missatge(QStringLiteral("És obligatori posar algun texte"));
        return;
    }
    if (*tipus == tipus_item::Cos) {
        // Checked as it will be stored, as the definition editor checks the report's.
        if (!ConsultaCorrecta(context_.Connexio, TextCamp(22))) {
            missatge(kInstruccioSQLIncorrecta);
            return;
        }
        // Whether the number is free is checked with the write (`gravaCos`).
    }
    if (*tipus == tipus_item::TexteCompost) {
        if (!AnalitzaTextCompost(TextCamp(30))) {
            missatge(QStringLiteral("Definició incorrecta del text compost"));
            return;
        }
        // X2 must be strictly greater, as the two values bound the width of the text: 50 and 50
        // are refused, 50 and 51 pass. Both boxes are known to hold numbers by now.
        if (!(ValorNumeric(TextCamp(28)) < ValorNumeric(TextCamp(26)))) {
            missatge(QStringLiteral("X2 ha de ser major que X1 en el text compost"));
            return;
        }
        // `ValidaNumero` answers true when the number is refused; the focus then goes to the box
        // to be corrected.
        if (ValidaNumero(context_.dialogs, TextCamp(29), tipus_numero::kEnterPositiu)) {
            txtFields(29)->setFocus();
            return;
        }
    }
    GuardaFinestra(context_, [&] { grava(*tipus); });
}

// Writes the item: finds or adds its row, sets the columns of its kind and saves. The window stays
// open afterwards, so the state has to be brought up to date too: `Afegint`, and for a body
// `cosDesat_` and the grids. Errors are passed on to the guard in `Aceptar_Click`.
void frmModImpDetall::grava(int tipus) {
    const bool nou = Afegint;
    if (nou) {
        // Numbered again at the write: another station may have added an item meanwhile.
        NumLinia = static_cast<int>(context_.Connexio
                                        .scalar(QStringLiteral("Select Max(NumLinia) From ImpressionsDefinicioCamps "
                                                               "Where Clau = ? And NumCos = ?"),
                                                {Clau, NumCos})
                                        .toLong()) +
                   1;
    }
    // The row is read again at each save. This is what reveals that a stored item has been deleted
    // elsewhere meanwhile, in which case nothing is written and no new row takes its place.
    Recordset item(context_.Connexio,
                   QStringLiteral("Select * From ImpressionsDefinicioCamps Where Clau = ? And NumCos = ? And NumLinia = ?"),
                   {Clau, NumCos, NumLinia});
    if (nou) {
        if (!AfegirRegistre(context_, item)) return;
    } else if (item.eof()) {
        missatge(kElementDesaparegut);
        return;
    }
    // The number a stored body had: what it holds is filed under it.
    std::optional<int> cosAnterior;
    // Taken before the assignments below, which overwrite `NomCamp` with the new number. Later the
    // old one could no longer be told, and `gravaCos` needs it to move the contents.
    if (!nou && item.value(QStringLiteral("TipusCamp")).toLong() == tipus_item::Cos)
        cosAnterior = NumeroCos(item.value(QStringLiteral("NomCamp")).toString());
    try {
        auto posa = [&item](const char* camp, const Value& valor) { item.setValue(QString::fromLatin1(camp), valor); };
        // `numero` turns the text into a number itself, while `text` hands over what was typed.
        // `indicador` makes a yes/no value of the "1" or "0" in a hidden box.
        auto numero = [this](int index) { return Value(ValorNumeric(TextCamp(index))); };
        auto text = [this](int index) { return Value(TextCamp(index)); };
        auto color = [this](int index) { return Value(ValorDeColor(ColorMostrat(index))); };
        auto indicador = [this](int index) { return Value(ValorNumeric(TextCamp(index)) != 0); };
        // The three key columns are set on a new row only. In a stored one they were used to find
        // it and do not change.
        if (nou) {
            posa("Clau", Clau);
            posa("NumCos", NumCos);
            posa("NumLinia", NumLinia);
        }
        posa("TipusCamp", tipus);
        posa("Absolut", chkAbsolut->isChecked());
        posa("ImprimirEnPlanes", comboPlanes->currentIndex());
        switch (tipus) {
        case tipus_item::Linia:
        case tipus_item::Caixa:
            posa("X1", numero(0));
            posa("Y1", numero(1));
            posa("X2", numero(2));
            posa("Y2", numero(3));
            posa("Gruix", numero(4));
            posa("Color", color(0));
            // Positions of the style lists go into `Interliniat`, matching how `carregaItem` reads
            // them for these kinds.
            posa("Interliniat", comboCamps(5)->currentIndex());
            break;
        case tipus_item::Imatge:
        case tipus_item::ImatgeEnCamp:
            posa("X1", numero(5));
            posa("Y1", numero(6));
            posa("X2", numero(7));
            posa("Y2", numero(8));
            posa("NomCamp", tipus == tipus_item::Imatge ? text(9) : Value(comboCamps(0)->currentText()));
            posa("Interliniat", comboCamps(6)->currentIndex());
            break;
        case tipus_item::Cos:
            posa("Y1", text(19));
            posa("Y2", text(20));
            posa("Interliniat", text(21));
            posa("InstruccioSQL", text(22));
            // Written as a plain number, the form its items find it by.
            posa("NomCamp", QString::number(*NumeroCos(TextCamp(24))));
            break;
        case tipus_item::TexteCompost:
            posa("X1", numero(28));
            posa("Y1", numero(27));
            posa("X2", numero(26));
            posa("Y2", numero(25));
            posa("Interliniat", text(29));
            posa("Color", color(2));
            posa("NomFont", text(13));
            posa("MidaFont", text(14));
            posa("Italica", indicador(15));
            posa("Negreta", indicador(16));
            posa("Alineacio", comboJustificat(1)->currentIndex());
            posa("InstruccioSQL", text(30));
            break;
        default:
            if (!EsTipusTexte(tipus)) break;
            posa("X1", text(11));
            posa("Y1", text(12));
            posa("Color", color(1));
            switch (tipus) {
            case tipus_item::Texte: posa("NomCamp", text(10)); break;
            case tipus_item::Camp:
            case tipus_item::CampCB39:
            case tipus_item::CampCB128C: posa("NomCamp", comboCamps(1)->currentText()); break;
            case tipus_item::TexteSuma:
                posa("NomCamp", text(10));
                posa("InstruccioSQL", comboCamps(2)->currentText());
                break;
            case tipus_item::ValorSuma: posa("NomCamp", comboCamps(2)->currentText()); break;
            case tipus_item::Filtre: posa("NomCamp", comboCamps(4)->currentText()); break;
            default: break;
            }
            posa("NomFont", text(13));
            posa("MidaFont", text(14));
            posa("Italica", indicador(15));
            posa("Negreta", indicador(16));
            posa("Alineacio", comboJustificat(0)->currentIndex());
            posa("LongitudMaxima", text(17));
            posa("Interliniat", text(18));
            posa("MultiLinia", chkLinies->isChecked());
            posa("Sumar", chkSuma->isChecked());
            posa("FormatNumeric", text(23));
            break;
        }
    } catch (const Error&) {
        // A value that does not fit its column: nothing is written.
        item.cancelUpdate();
        // Passed on after the edit is dropped, so the guard around `grava` reports it and the
        // state changes below are skipped: a new item stays new.
        throw;
    }
    if (tipus == tipus_item::Cos) {
        // Only a body has contents that must follow its number, so only a body needs the check and
        // the move in `gravaCos`; the other kinds are saved as a single row.
        if (!gravaCos(item, cosAnterior)) return;
    } else if (!GravarRegistre(context_, item)) {
        return;
    }
    // Done only after a successful write. From here a second Aceptar updates the same row instead
    // of adding another, and `Altas_Click` lets contents be added.
    if (nou) Afegint = false;
    if (tipus == tipus_item::Cos) {
        cosDesat_ = NumeroCos(TextCamp(24));
        // Shows the number in the form it was stored in, before the grids read it from the box.
        PosaTextCamp(24, QString::number(*cosDesat_));
        RefrescaGridsDetall();
    }
    actualitzaAltas();
}

// A body's row, the check that its number is free and the move of what the
// body held under its former number go in one transaction: no other station
// takes the number in between, and a failure leaves the body and all it
// holds as they were. Messages wait until the transaction is over.
bool frmModImpDetall::gravaCos(Recordset& item, std::optional<int> anterior) {
    // Relies on `ValidaParametres` having accepted box 24; the value is taken without a test.
    const int numero = *NumeroCos(TextCamp(24));
    UsNumeroCos us = UsNumeroCos::Lliure;
    try {
        Transaction transaccio(context_.Connexio, true);
        // The body's own line is passed along to identify its row; a new body has no stored row
        // yet and passes -1 instead.
        us = UsDelNumeroCos(context_.Connexio, Clau, numero, NumCos, Afegint ? -1 : NumLinia);
        if (us == UsNumeroCos::Lliure) {
            item.update();
            // Only for a body that was already stored. If body 2 is saved as 4, what was filed
            // under 2 must go to 4, or the grids, which look under 4, would come up empty.
            if (anterior) MouCos(context_.Connexio, Clau, *anterior, numero);
            transaccio.commit();
        }
    } catch (const Error& error) {
        // As a refused save says it: a row changed elsewhere keeps the edit.
        showError(context_.dialogs, error);
        if (error.number() != error_numbers::kRowChangedElsewhere) item.cancelUpdate();
        return false;
    }
    // Past this point the number was taken: neither `update` nor `commit` has run, so it remains
    // to drop the pending edit and say why.
    if (us == UsNumeroCos::Lliure) return true;
    item.cancelUpdate();
    missatge(us == UsNumeroCos::AltreCos ? kCosRepetit : kCosAmbRestes);
    return false;
}

// True for the three pages there are, and false for -1, which Qt gives when no page is current.
bool frmModImpDetall::TeEditor(int tab) const {
    return tab == kTabCamps || tab == kTabRelacions || tab == kTabFiltres;
}

// Looks at the page alone. Whether the user may write and whether the body is stored is tested in
// `Altas_Click`.
void frmModImpDetall::actualitzaAltas() {
    Altas->setEnabled(TeEditor(SSTab1->currentIndex()));
}

void frmModImpDetall::Altas_Click() {
    if (!teEscriptura() || Afegint) return;  // a body fills up once it is saved
    // The number the body is stored with, not one typed and not saved yet:
    // what is added must be found under the body.
    const auto numero = cosDesat_;
    // The typed number has to be readable as well, though the stored one is what gets used.
    if (!numero || !NumeroCos(TextCamp(24))) return;
    const int tab = SSTab1->currentIndex();
    // Counts the rows listed in the grid; once they reach the limit the editor is not opened.
    if (tab == kTabFiltres && dcFiltres_->rowCount() >= kMaxFiltresInforme) {
        missatge(kNomesCincFiltres);
        return;
    }
    if (!TeEditor(tab)) return;
    switch (tab) {
    case kTabCamps: ObreDetall(true, *numero, 0); break;
    case kTabRelacions: ObreRelacio(true, *numero, 0); break;
    case kTabFiltres: ObreFiltre(true, *numero, QString(), QString()); break;
    default: break;
    }
}

// Deletes the selected row of the page in front, after a question whose default answer is No. The
// row is identified by the key columns hidden in the model, not by what the grid displays.
void frmModImpDetall::Borrar_Click() {
    if (!teEscriptura()) return;
    const int tab = SSTab1->currentIndex();
    QTableView* grid = tab == kTabCamps ? grdDetall : tab == kTabRelacions ? grdRelacions : grdFiltres;
    ModelConsulta* model = tab == kTabCamps ? dcCamps_ : tab == kTabRelacions ? dcRelacions_ : dcFiltres_;
    const int fila = grid->currentIndex().row();
    // With no row selected the index is -1, so nothing is asked or deleted.
    if (fila < 0 || fila >= model->rowCount()) return;
    const QString pregunta = tab == kTabFiltres ? kSegurEsborrar
                                                : QStringLiteral("¿Segur que vol borrar aquest element?");
    if (context_.dialogs.messageBox(pregunta, msg::YesNo | msg::Question | msg::DefaultButton2, QString()) != msg::Yes)
        return;
    GuardaFinestra(context_, [&] {
        switch (tab) {
        case kTabCamps:
            // An item goes through a helper and not through a plain delete like the other two
            // lists, as an item may be a body with contents of its own. Columns 0 and 1 are its
            // body and line.
            EsborraItemInforme(context_.Connexio, Clau, static_cast<int>(model->valor(fila, 0).toLong()),
                               static_cast<int>(model->valor(fila, 1).toLong()));
            break;
        case kTabRelacions:
            // The full key of a relation: the enclosing body comes from the window, the second
            // body and the line from columns 2 and 3.
            context_.Connexio.execute(QStringLiteral("Delete From ImpressionsRelacions Where Clau = ? And NumCos1 = ? "
                                                     "And NumCos2 = ? And NumLinia = ?"),
                                      {Clau, NumCos, model->valor(fila, 2), model->valor(fila, 3)});
            break;
        default:
            context_.Connexio.execute(
                QStringLiteral("Delete From ImpressionsFiltres Where Clau = ? And NumCos = ? And NomCamp = ?"),
                {Clau, model->valor(fila, 1), model->valor(fila, 2)});
            break;
        }
    });
    // Once, whether the row went or another station had removed it already.
    RefrescaGridsDetall();
}

// Opens the selected item in a further window of this class. The body's number is taken from the
// row, so it is the one the item is stored under even if box 24 has been edited since.
void frmModImpDetall::grdDetall_DblClick() {
    const int fila = grdDetall->currentIndex().row();
    if (fila < 0 || fila >= dcCamps_->rowCount()) return;
    ObreDetall(false, static_cast<int>(dcCamps_->valor(fila, 0).toLong()),
               static_cast<int>(dcCamps_->valor(fila, 1).toLong()));
}

// Columns 2 and 3 are the second body and the line; the first body is not passed because
// `ObreRelacio` takes it from `NumCos`.
void frmModImpDetall::grdRelacions_DblClick() {
    const int fila = grdRelacions->currentIndex().row();
    if (fila < 0 || fila >= dcRelacions_->rowCount() || !TeEditor(kTabRelacions)) return;
    ObreRelacio(false, static_cast<int>(dcRelacions_->valor(fila, 2).toLong()),
                static_cast<int>(dcRelacions_->valor(fila, 3).toLong()));
}

// Columns 1, 2 and 5 of the filter list give the body, the field name and the description the
// editor starts from, so this depends on the column order `ObreLlistaFiltres` uses.
void frmModImpDetall::grdFiltres_DblClick() {
    const int fila = grdFiltres->currentIndex().row();
    if (fila < 0 || fila >= dcFiltres_->rowCount() || !TeEditor(kTabFiltres)) return;
    ObreFiltre(false, static_cast<int>(dcFiltres_->valor(fila, 1).toLong()), dcFiltres_->valor(fila, 2).toString(),
               dcFiltres_->valor(fila, 5).toString());
}

// The usual way in. All fields must be set before `Mostrar`, which reads the level to choose the
// kinds and the key to find the row. For a new item `numLinia` is ignored. The window lives on the
// stack and is gone when the call returns.
int frmModImpDetall::Obre(Context& context, QWidget* parent, int nivellCos, bool afegint, const QString& clau,
                          int numCos, int numLinia) {
    frmModImpDetall detall(context, parent);
    detall.NivellCos = nivellCos;
    detall.Afegint = afegint;
    detall.Clau = clau;
    detall.NumCos = numCos;
    detall.NumLinia = numLinia;
    return detall.Mostrar();
}

// The item opens one level deeper, with this body's number as its `NumCos`: from a body on the
// page at level 0, its items open at level 1. Everything is then reloaded, as the grids may have
// changed; values typed here and not saved are lost.
void frmModImpDetall::ObreDetall(bool afegint, int numCos, int numLinia) {
    Obre(context_, this, NivellCos + 1, afegint, Clau, numCos, numLinia);
    Form_Activate();
}

void frmModImpDetall::ObreRelacio(bool afegint, int numCos2, int numLinia) {
    {
        // The inner block ends the life of the relation window, and of anything it holds, before
        // this one reloads.
        frmModImpRelacions relacio(context_, this);
        relacio.Afegint = afegint;
        relacio.Clau = Clau;
        relacio.NumCos1 = NumCos;
        relacio.NumCos2 = numCos2;
        relacio.NumLinia = numLinia;
        relacio.Mostrar();
    }
    Form_Activate();
}

// Filters are edited in a window of their own, which gets its whole key here. The reload
// afterwards also refreshes the filter titles offered in `comboCamps(4)`.
void frmModImpDetall::ObreFiltre(bool afegint, int numCos, const QString& nomCamp, const QString& descripcio) {
    frmModImpDetallFiltre::Obre(context_, this, afegint, Clau, numCos, nomCamp, descripcio);
    Form_Activate();
}

}  // namespace orvalda
