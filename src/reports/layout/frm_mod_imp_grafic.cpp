/*
 * Shows a report's page with its rulers at a zoom and lets the user select, drag, add, delete and
 * open its items. Form_Load takes the page size, ColocaControls sizes plane and rulers from it and
 * the zoom, and redibuixa paints them and refills elements_. The mouse handlers work on an index
 * into that list, so a redraw, which empties it, also drops the selection. A drag changes just the
 * list and the marks until the release stores it and redraws from the database.
 */
#include "reports/layout/frm_mod_imp_grafic.h"

#include <QKeyEvent>
#include <QScreen>
#include <cmath>

#include "data/context.h"
#include "forms/activar_botons.h"
#include "forms/estat_edicio.h"
#include "forms/guarda_finestra.h"
#include "forms/imatges_barra.h"
#include "platform/error.h"
#include "reports/cossos_informe.h"
#include "reports/finestres_informes.h"
#include "reports/frm_mod_imp_detall.h"
#include "reports/layout/dades_vista.h"
#include "reports/layout/redibuix_plana.h"
#include "reports/model_items.h"
#include "reports/rutines_impressions.h"
#include "moc_frm_mod_imp_grafic.cpp"

namespace orvalda {
namespace {

// The marks of the selection, drawn in exclusive-or: on the white page the
// plane's shows red; the rulers' is its own colour.
const QColor kColorMarcaPlana(0, 255, 255);
const QColor kColorMarcaRegle(255, 1, 0);

const QString kSegurCos = QStringLiteral("Està a punt d'eliminar un cos!");

// The scroll bar of a plane `plana` twips long in a viewport `finestra` long.
void posaRecorregut(QScrollBar* barra, double plana, double finestra) {
    barra->setEnabled(true);
    barra->setMinimum(0);
    if (plana <= finestra) {
        barra->setMaximum(0);
        return;
    }
    // The bar covers the part that does not fit: a plane of 12000 twips in a viewport of 9000
    // gives a maximum of 3000, a page step of 300 and a single step of 30. Short ranges leave the
    // steps as they were.
    const int maxim = static_cast<int>(std::lround(plana - finestra));
    barra->setMaximum(maxim);
    if (maxim > 10) barra->setPageStep(static_cast<int>(std::lround(maxim / 10.0)));
    if (maxim > 100) barra->setSingleStep(static_cast<int>(std::lround(maxim / 100.0)));
}

}  // namespace

frmModImpGrafic::frmModImpGrafic(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmModImpGrafic"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    construeix();
}

frmModImpGrafic::~frmModImpGrafic() = default;

// With 1440 twips to an inch, 96 dpi makes 15 twips a pixel, and 615 become 41. The horizontal
// resolution serves for heights too.
int frmModImpGrafic::Pixels(double twips) const {
    return static_cast<int>(std::lround(twips * logicalDpiX() / 1440.0));
}

double frmModImpGrafic::TwipsDe(int pixels) const { return pixels * 1440.0 / logicalDpiX(); }

void frmModImpGrafic::posaGeometria(QWidget* control, int esquerra, int dalt, int ample, int alt) {
    control->setGeometry(Pixels(esquerra), Pixels(dalt), Pixels(ample), Pixels(alt));
}

void frmModImpGrafic::construeix() {
    auto boto = [this](QPushButton*& b, const char* nom, const char* imatge, int dalt) {
        b = BotoImatgeRegistre(this, QString::fromLatin1(nom), QString::fromLatin1(imatge));
        posaGeometria(b, 60, dalt, 615, 600);
        b->setFocusPolicy(Qt::NoFocus);  // keys reach the window
    };
    boto(Borrar, "Borrar", "Borrar", 960);
    boto(Altas, "Altas", "Altas", 1620);
    boto(cmbAmplia, "cmbAmplia", "Ampliar", 2280);
    boto(cmbRedueix, "cmbRedueix", "Reduir", 2880);
    boto(Cancelar, "Cancelar", "Cancelar", 3540);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    posaGeometria(lblInfo, 1320, 60, 10755, 255);

    auto marc = [this](const char* nom) {
        auto* w = new QWidget(this);
        w->setObjectName(QString::fromLatin1(nom));
        return w;
    };
    scrHor = new QScrollBar(Qt::Horizontal, this);
    scrHor->setObjectName(QStringLiteral("scrHor"));
    scrVert = new QScrollBar(Qt::Vertical, this);
    scrVert->setObjectName(QStringLiteral("scrVert"));
    frameReglaHor = marc("frameReglaHor");
    frameReglaVert = marc("frameReglaVert");
    frameDades = marc("frameDades");
    // Rulers and plane are children of their frames, which clip them: scrolling moves the child
    // while the frame stays put.
    picReglaHor = new QuadreImatge(frameReglaHor);
    picReglaHor->setObjectName(QStringLiteral("picReglaHor"));
    picReglaVert = new QuadreImatge(frameReglaVert);
    picReglaVert->setObjectName(QStringLiteral("picReglaVert"));
    picPlana = new QuadreImatge(frameDades);
    picPlana->setObjectName(QStringLiteral("picPlana"));
    picPlana->setMouseTracking(false);
    picGrafic = new QuadreImatge(this);
    picGrafic->setObjectName(QStringLiteral("picGrafic"));
    posaGeometria(picGrafic, 240, 7020, 435, 435);
    picGrafic->hide();  // a work surface, never looked at

    connect(Borrar, &QPushButton::clicked, this, &frmModImpGrafic::Borrar_Click);
    connect(Altas, &QPushButton::clicked, this, &frmModImpGrafic::Altas_Click);
    connect(cmbAmplia, &QPushButton::clicked, this, &frmModImpGrafic::cmbAmplia_Click);
    connect(cmbRedueix, &QPushButton::clicked, this, &frmModImpGrafic::cmbRedueix_Click);
    connect(Cancelar, &QPushButton::clicked, this, &frmModImpGrafic::Cancelar_Click);
    connect(scrHor, &QScrollBar::valueChanged, this, &frmModImpGrafic::scrHor_Change);
    connect(scrVert, &QScrollBar::valueChanged, this, &frmModImpGrafic::scrVert_Change);
    connect(picPlana, &QuadreImatge::MouseDown, this, &frmModImpGrafic::picPlana_MouseDown);
    connect(picPlana, &QuadreImatge::MouseMove, this, &frmModImpGrafic::picPlana_MouseMove);
    connect(picPlana, &QuadreImatge::MouseUp, this, &frmModImpGrafic::picPlana_MouseUp);
    connect(picPlana, &QuadreImatge::DblClick, this, &frmModImpGrafic::picPlana_DblClick);
}

bool frmModImpGrafic::teEscriptura() const { return TeEscripturaInformes(context_); }

bool frmModImpGrafic::guarda(const std::function<void()>& work) { return GuardaFinestra(context_, work); }

// Resizing redraws too, so a lasting failure is passed to guarda once: senseDefinicio_ remembers a
// vanished report, errorRedibuix_ the text of another error, and the same one again ends quietly.
// A successful redraw resets both, so a later failure is passed on again.
void frmModImpGrafic::redibuixa() {
    guarda([this] {
        try {
            DibuixaPlana();
            senseDefinicio_ = false;
            errorRedibuix_.clear();
        } catch (const InformeDesaparegut&) {
            if (senseDefinicio_) return;
            senseDefinicio_ = true;
            throw;
        } catch (const Error& e) {
            if (e.numberAndDescription() == errorRedibuix_) return;
            errorRedibuix_ = e.numberAndDescription();
            throw;
        }
    });
}

int frmModImpGrafic::Mostrar() {
    // Form_Load reads Clau and Impresora, so both must be set before this call.
    Form_Load();
    return context_.dialogs.showModal(*this);
}

void frmModImpGrafic::PosarTextos() {
    setWindowTitle(QStringLiteral("Modificar impressions ") + Clau);
    Borrar->setToolTip(QStringLiteral("Eliminar registre"));
    Altas->setToolTip(QStringLiteral("Afegir registre"));
    Cancelar->setToolTip(QStringLiteral("Sortir de modificar impressions"));
    cmbAmplia->setToolTip(QStringLiteral("Ampliar"));
    cmbRedueix->setToolTip(QStringLiteral("Reduir"));
}

void frmModImpGrafic::Form_Load() {
    // Each opening starts afresh, whatever a previous one left.
    seleccionat_ = -1;
    elements_.Buida();
    PosarTextos();
    MostrarBotonsEdicio(*this, LletraAcces(context_.AccessosUsuari, kPosicioInformes));
    ampliacio_ = 0;  // the resize of maximising lays nothing out yet
    setMinimumSize(Pixels(kAmpleMinim), Pixels(kAltMinim));
    if (QScreen* pantalla = screen()) resize(pantalla->availableGeometry().size());
    setWindowState(windowState() | Qt::WindowMaximized);
    ampliacio_ = kAmpliacioMaxima;
    pagina_ = QSizeF(0, 0);
    // The page: without the report's definition the printer's page shows
    // its rulers and nothing else.
    pagina_ = PaginaImpressora(context_, Impresora);
    senseDefinicio_ = false;
    // When PaginaVista throws, the assignment does not happen and pagina_ keeps the printer's
    // page. Noting the vanished report here keeps the redraw below from raising the same error a
    // second time.
    guarda([this] {
        try {
            pagina_ = PaginaVista(context_, Clau, Impresora);
        } catch (const InformeDesaparegut&) {
            senseDefinicio_ = true;
            throw;
        }
    });
    ColocaControls();
    redibuixa();
}

void frmModImpGrafic::ColocaControls() {
    if (isMinimized() || colocant_) return;
    // The resize below can send a resize event to Form_Resize, which sees this flag and does not
    // start a second layout inside the first.
    colocant_ = true;
    if (width() < Pixels(kAmpleMinim) || height() < Pixels(kAltMinim))
        resize(std::max(width(), Pixels(kAmpleMinim)), std::max(height(), Pixels(kAltMinim)));
    const double ampleFinestra = TwipsDe(width()), altFinestra = TwipsDe(height());
    // Twice the zoom is the number of twips to a millimetre: at a zoom of 28 a page 210 mm wide
    // takes 11760 twips, 784 pixels at 96 dpi.
    const double amplePlana = 2.0 * ampliacio_ * AmplePagina();
    const double altPlana = 2.0 * ampliacio_ * AltPagina();
    double w = std::nearbyint(amplePlana);
    // The frame takes the page's width or what the window leaves, whichever is less. It starts at
    // 1320 twips, so holding back 1500 leaves 180 at its right; for the height, a start at 960 and
    // 1400 held back leave 440 below.
    if (ampleFinestra - 1500 < w) w = std::nearbyint(ampleFinestra - 1500);
    double h = std::nearbyint(altPlana);
    if (altFinestra - 1400 < h) h = std::nearbyint(altFinestra - 1400);
    const int wi = static_cast<int>(w), hi = static_cast<int>(h);
    posaGeometria(frameDades, 1320, 960, wi, hi);
    posaGeometria(frameReglaHor, 1320, 660, wi, kGruixRegle);
    posaGeometria(scrHor, 1320, 360, wi, 255);
    posaGeometria(frameReglaVert, 1020, 960, kGruixRegle, hi);
    posaGeometria(scrVert, 720, 960, 255, hi);

    const int planaPx = Pixels(amplePlana), altPx = Pixels(altPlana);
    picPlana->Coloca(QRect(0, 0, planaPx, altPx), QRectF(0, 0, AmplePagina(), AltPagina()));
    picReglaHor->Coloca(QRect(0, 0, planaPx, Pixels(kGruixRegle)), QRectF(0, 0, AmplePagina(), kMmRegle));
    picReglaVert->Coloca(QRect(0, 0, Pixels(kGruixRegle), altPx), QRectF(0, 0, kMmRegle, AltPagina()));

    posaRecorregut(scrHor, amplePlana, w);
    posaRecorregut(scrVert, altPlana, h);
    {
        // The bars go back to 0 without signals and both handlers are then called directly,
        // because setValue emits nothing for a bar that already stood at 0.
        const QSignalBlocker bh(scrHor), bv(scrVert);
        scrHor->setValue(0);
        scrVert->setValue(0);
    }
    scrHor_Change();
    scrVert_Change();
    colocant_ = false;
}

void frmModImpGrafic::DibuixaPlana() {
    lblInfo->clear();
    // Whatever the redraw reaches, no entry of an older list stays selected.
    seleccionat_ = -1;
    picPlana->Cls();
    picReglaHor->Cls();
    {
        SessioDibuix sessio(picReglaHor->Superficie(), picReglaHor->Imatge());
        DibuixaReglaHoritzontal(picReglaHor->Superficie(), AmplePagina());
    }
    picReglaVert->Cls();
    {
        SessioDibuix sessio(picReglaVert->Superficie(), picReglaVert->Imatge());
        DibuixaReglaVertical(picReglaVert->Superficie(), AltPagina());
    }
    // Emptied just before the drawing that fills it again; otherwise the pointer would still hit
    // entries of the previous redraw.
    elements_.Buida();
    Redibuix r{context_.Connexio, Clau, picPlana->Superficie(), elements_, ampliacio_, {}, 0, context_.clock.now()};
    r.amplePagina = AmplePagina();
    {
        SessioDibuix sessio(picPlana->Superficie(), picPlana->Imatge());
        DibuixaItemsPagina(r);
    }
    picPlana->update();
}

void frmModImpGrafic::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmModImpGrafic::Form_Resize() {
    // A zoom of 0 marks the resizes that Form_Load causes before the page size is known.
    if (ampliacio_ == 0 || colocant_) return;
    ColocaControls();
    redibuixa();
}

void frmModImpGrafic::keyReleaseEvent(QKeyEvent* event) {
    // A key held down sends repeated releases; skipping them makes one Delete ask its question
    // once.
    if (event->isAutoRepeat()) return;
    Form_KeyUp(event->key());
}

void frmModImpGrafic::Form_KeyUp(int tecla) {
    if (tecla == Qt::Key_Delete) Borrar_Click();
    else if (tecla == Qt::Key_Insert) Altas_Click();
}

void frmModImpGrafic::canviaAmpliacio(float nova) {
    ampliacio_ = nova;
    // The layout comes first because it gives plane and rulers the size the redraw paints on. It
    // also scrolls back to the top-left corner.
    ColocaControls();
    redibuixa();
}

void frmModImpGrafic::cmbAmplia_Click() {
    if (ampliacio_ >= kAmpliacioMaxima) return;
    canviaAmpliacio(std::min(ampliacio_ * 2, kAmpliacioMaxima));
}

void frmModImpGrafic::cmbRedueix_Click() {
    if (ampliacio_ <= kAmpliacioMinima) return;
    canviaAmpliacio(std::max(ampliacio_ / 2, kAmpliacioMinima));
}

void frmModImpGrafic::Cancelar_Click() { reject(); }

void frmModImpGrafic::scrHor_Change() {
    // Scroll values are the twips hidden to the left or above: 1500 moves the plane 100 pixels
    // left at 96 dpi. The plane follows both bars, a ruler just the bar of its own direction.
    const int x = -Pixels(scrHor->value()), y = -Pixels(scrVert->value());
    picPlana->move(x, y);
    picReglaHor->move(x, 0);
}

void frmModImpGrafic::scrVert_Change() {
    const int x = -Pixels(scrHor->value()), y = -Pixels(scrVert->value());
    picPlana->move(x, y);
    picReglaVert->move(0, y);
}

void frmModImpGrafic::ObreDetall(bool afegint, int numCos, int numLinia, int nivellCos) {
    frmModImpDetall::Obre(context_, this, nivellCos, afegint, Clau, numCos, numLinia);
    redibuixa();
}

void frmModImpGrafic::Altas_Click() {
    if (!teEscriptura()) return;
    // The new item goes where the selected one stands: into its body, or onto the page.
    if (seleccionat_ >= 0) {
        const ElementPlana& e = elements_[seleccionat_];
        ObreDetall(true, e.NumCos, 0, e.NivellCos);
    } else {
        ObreDetall(true, 0, 0, 0);
    }
}

void frmModImpGrafic::Borrar_Click() {
    if (!teEscriptura() || seleccionat_ < 0) return;
    // A copy, since a redraw while a question is open, after a resize for example, empties the
    // list and would end a reference's life.
    const ElementPlana e = elements_[seleccionat_];
    if (context_.dialogs.messageBox(kSegurEsborrar, msg::YesNo | msg::Question | msg::DefaultButton2, QString()) !=
        msg::Yes)
        return;
    std::optional<int> tipus;
    if (!guarda([&] {
            // The list does not keep an item's kind, so it is read from the database, which also
            // tells whether the row still exists. If it is gone, the error ends the deletion and
            // the redraw drops the item from the plane.
            tipus = TipusItem(context_.Connexio, Clau, e.NumCos, e.NumLinia);
            if (!tipus) throw Error(error_numbers::kNoCurrentRecord, kElementDesaparegut);
        })) {
        redibuixa();
        return;
    }
    // A body needs a second yes because its contents go with it.
    if (*tipus == tipus_item::Cos &&
        context_.dialogs.messageBox(kSegurCos + QLatin1Char('\n') + kSegurEsborrar,
                                    msg::YesNo | msg::Question | msg::DefaultButton2, QString()) != msg::Yes)
        return;
    // The row with everything a body holds, nested bodies included, in one
    // transaction; a body whose number is not a whole number from 1 holds nothing.
    guarda([&] { EsborraItemInforme(context_.Connexio, Clau, e.NumCos, e.NumLinia); });
    redibuixa();
}

// In exclusive-or a first call shows the marks and a second with the same box removes them. The
// surfaces must be in that mode, which picPlana_MouseDown sets, and the erasing call needs the box
// exactly as it was marked.
void frmModImpGrafic::Marca(const ElementPlana& e) {
    SuperficieMm& plana = picPlana->Superficie();
    SuperficieMm& hor = picReglaHor->Superficie();
    SuperficieMm& vert = picReglaVert->Superficie();
    {
        SessioDibuix sp(plana, picPlana->Imatge()), sh(hor, picReglaHor->Imatge()), sv(vert, picReglaVert->Imatge());
        const QPointF a(e.X1, e.Y1), b(e.X2, e.Y2);
        // An item without height, say from X 10 to 50 at Y 20, gets a line on the plane, a tick at
        // 20 on the vertical ruler and a band from 10 to 50 on the horizontal one. The next case
        // is the same turned round; a real box gets a band on both rulers.
        if (e.Y1 == e.Y2) {
            plana.Linia(a, b, kColorMarcaPlana);
            vert.Linia(QPointF(0, e.Y1), QPointF(kMmRegle, e.Y2), kColorMarcaRegle);
            hor.Ple(QPointF(e.X1, 0), QPointF(e.X2, kMmRegle), kColorMarcaRegle);
        } else if (e.X1 == e.X2) {
            plana.Linia(a, b, kColorMarcaPlana);
            vert.Ple(QPointF(0, e.Y1), QPointF(kMmRegle, e.Y2), kColorMarcaRegle);
            hor.Linia(QPointF(e.X1, 0), QPointF(e.X2, kMmRegle), kColorMarcaRegle);
        } else {
            plana.Rectangle(a, b, kColorMarcaPlana);
            vert.Ple(QPointF(0, e.Y1), QPointF(kMmRegle, e.Y2), kColorMarcaRegle);
            hor.Ple(QPointF(e.X1, 0), QPointF(e.X2, kMmRegle), kColorMarcaRegle);
        }
    }
    picPlana->update();
    picReglaHor->update();
    picReglaVert->update();
}

void frmModImpGrafic::picPlana_MouseDown(Qt::MouseButtons, QPointF mm) {
    guarda([&] {
        for (QuadreImatge* q : {picPlana, picReglaHor, picReglaVert}) q->Superficie().DrawMode = SuperficieMm::Mode::OExclusiva;
        // The old mark has to go before seleccionat_ changes, as its entry holds the box needed to
        // erase it.
        if (seleccionat_ >= 0) Marca(elements_[seleccionat_]);
        seleccionat_ = elements_.Tocat(static_cast<float>(mm.x()), static_cast<float>(mm.y()));
        if (seleccionat_ < 0) {
            lblInfo->clear();
            return;
        }
        // The drag counts in whole millimetres, while the hit test above uses the unrounded point.
        // inicial_ keeps the box as it was at the press, and later moves start from it, so steps
        // do not add up errors.
        xInicial_ = std::floor(static_cast<float>(mm.x()));
        yInicial_ = std::floor(static_cast<float>(mm.y()));
        inicial_ = elements_[seleccionat_];
        Marca(inicial_);
        lblInfo->setText(TextInformacio(inicial_));
    });
}

void frmModImpGrafic::picPlana_MouseMove(Qt::MouseButtons botons, QPointF mm) {
    // A user who may not change the definition looks without dragging.
    if (botons == Qt::NoButton || seleccionat_ < 0 || !teEscriptura()) return;
    guarda([&] {
        const float x = std::floor(static_cast<float>(mm.x())), y = std::floor(static_cast<float>(mm.y()));
        // Erase, change, draw: with the entry changed first, the old mark would stay on the plane
        // and a second one appear.
        Marca(elements_[seleccionat_]);
        elements_[seleccionat_] = MouElement(inicial_, xInicial_, yInicial_, x, y);
        Marca(elements_[seleccionat_]);
        lblInfo->setText(TextInformacio(elements_[seleccionat_]));
    });
}

void frmModImpGrafic::picPlana_MouseUp(Qt::MouseButtons, QPointF mm) {
    if (seleccionat_ < 0 || !teEscriptura()) return;
    const float x = std::floor(static_cast<float>(mm.x())), y = std::floor(static_cast<float>(mm.y()));
    // Floored positions are compared: a press at 12.7 and a release at 12.2 both give 12 and store
    // nothing, while a release at 15.2 is a move of 3.
    if (x == xInicial_ && y == yInicial_) return;
    const ElementPlana e = elements_[seleccionat_];
    guarda([&] {
        // What is passed on is the pointer's displacement, not the box in the list: it does not
        // include the stop at 0 that MouElement applies, and carries the downward part for items
        // of bodies too.
        DesaDesplacament(context_.Connexio, Clau, e.NumCos, e.NumLinia, static_cast<int>(x - xInicial_),
                         static_cast<int>(y - yInicial_));
    });
    // Stored or refused, the plane shows the rows as they now stand.
    redibuixa();
}

void frmModImpGrafic::picPlana_DblClick() {
    if (seleccionat_ < 0) return;
    // Copied because ObreDetall ends in a redraw that empties the list.
    const ElementPlana e = elements_[seleccionat_];
    ObreDetall(false, e.NumCos, e.NumLinia, e.NivellCos);
}

}  // namespace orvalda
