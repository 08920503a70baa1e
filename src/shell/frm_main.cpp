#include "shell/frm_main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "forms/guarda_finestra.h"
#include "platform/adreca_web.h"
#include "platform/computer_name.h"
#include "shell/comandes_manteniment.h"
#include "shell/frm_ajuda_botons.h"
#include "shell/icones.h"
#include "moc_frm_main.cpp"

namespace orvalda {
namespace {

const QKeySequence kTeclaTancaFinestra(Qt::CTRL | Qt::Key_F4);

// Positions of the rights string (1-based) and the areas they govern.
constexpr int kAbonats = 1, kCobraments = 2, kFacturacio = 3, kUsuaris = 4, kPerfils = 5, kAuxiliar = 6,
              kLlistes = 7, kImpressions = 8, kParametres = 9, kInformes = 10, kAssignacioTiquets = 11;

// A window of the frame: it keeps the control the user was in, and gives it
// back each time the window comes to the front again, however it comes
// (Ctrl+Tab, its menu entry or button, closing the window in front).
//
// The frame keeps the window in front maximised and the others restored
// behind it. Restoring the window it takes the front from, and maximising
// the one it brings, hides each for a moment, and Qt moves the focus of a
// window hidden while it has it on to its next control (the user typing in
// Cobraments' "Fins a" came back to "Aplicar Filtre"); the box left would
// run its checks on leaving mid-switch. As it activates a window, Qt also
// hands the focus to a control as if the user had entered it, so a box
// selects its text and typing replaces it.
//
// So, as another window comes forward, the control leaves the focus as it
// would for another program (`Qt::ActiveWindowFocusReason`, which the boxes'
// checks on leaving let pass) to the window itself, which keeps it through
// the frame's moves, and the window coming forward holds the focus the same
// way. Once the moves are over the control gets it back for that same
// reason: a box keeps its caret and selection, and typing goes on where it
// stopped. The turnstile console gives the focus to the cashier's box after
// this, on its own activation: its rule wins there.
class SubfinestraMarc : public QMdiSubWindow {
public:
    explicit SubfinestraMarc(QWidget* finestra) {
        setWidget(finestra);
        setAttribute(Qt::WA_DeleteOnClose);
        // Before the frame's area hears of it, so the window that has the
        // focus lets it go before the area restores that window.
        connect(this, &QMdiSubWindow::aboutToActivate, this, [this] {
            if (auto* sortint = SubfinestraAmbFocus(); sortint && sortint != this) sortint->guardaElFocus();
        });
        // The user's moves inside the window: a click, Tab, a box's shortcut,
        // or the window's own choice (the console's amount box).
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ara) {
            if (!tornant_ && !guardant_ && dins(ara)) control_ = ara;
            // A click on a part of the window that takes no focus (a tool
            // button, a label, its ground) leaves the keyboard in the control
            // that has it, caret and selection as they were ("Desmarcar Tots"
            // clicked while typing "Fins a"). Qt gives such a click's focus to
            // the nearest container that takes one, this frame, which hands
            // it back to the control as if the user entered it, selecting its
            // text. So the frame takes no click while a control of its window
            // has the focus; otherwise (a window behind, the keyboard on the
            // menu bar) a click anywhere on the window brings it the keyboard.
            setFocusPolicy(dins(ara) ? Qt::TabFocus : Qt::StrongFocus);
        });
    }

    // After the frame's area has taken the front from the window before.
    void seguirActivacions() {
        connect(this, &QMdiSubWindow::aboutToActivate, this, &SubfinestraMarc::enActivar);
    }

protected:
    // Restored or maximised (by the frame or by the user), the window is
    // hidden for a moment and Qt hands the focus back to the control it had
    // as if the user entered it: the window holds it meanwhile, and gives it
    // back to the control once the moves are over, if it is still in front.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) {
            // Only a change of size: Qt marks the window active the same way.
            const auto* canvi = static_cast<QWindowStateChangeEvent*>(event);
            const Qt::WindowStates mida = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
            const bool canviaDeMida = !canvi->isOverride() && ((canvi->oldState() ^ windowState()) & mida);
            if (canviaDeMida && dins(QApplication::focusWidget())) guardaIRetorna();
        }
        QMdiSubWindow::changeEvent(event);
    }

    // Asked to move the focus on as it hides with the focus inside: the
    // window keeps it.
    bool focusNextPrevChild(bool next) override {
        if (!isHidden()) return QMdiSubWindow::focusNextPrevChild(next);
        guardaIRetorna();
        return true;
    }

private:
    static SubfinestraMarc* SubfinestraAmbFocus() {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (auto* sub = dynamic_cast<SubfinestraMarc*>(w)) return sub;
        return nullptr;
    }

    bool dins(const QWidget* control) const { return control && isAncestorOf(control) && control != widget(); }

    bool potTornar(const QWidget* control) const {
        return dins(control) && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus;
    }

    // The control with the focus lets it go to the window itself. A control
    // that goes as it loses the focus and hands it to another one (a popup of
    // its own) leaves it in a control again, which lets it go in turn and is
    // then the place to come back to. A grid's cell being typed in stays open.
    void guardaElFocus() {
        QWidget* finestra = widget();
        if (!finestra) return;
        guardant_ = true;
        for (int volta = 0; volta < 4; ++volta) {
            QWidget* focus = QApplication::focusWidget();
            if (!dins(focus)) break;
            if (!potTornar(control_)) control_ = focus;
            finestra->setFocus(Qt::ActiveWindowFocusReason);
        }
        guardant_ = false;
    }

    // The control gets the focus back once the frame's moves are over: once
    // the events they posted have run.
    void retornaEnAcabar() {
        if (tornant_) return;
        tornant_ = true;
        QTimer::singleShot(0, this, &SubfinestraMarc::retorna);
    }

    void guardaIRetorna() {
        guardaElFocus();
        retornaEnAcabar();
    }

    void enActivar() {
        QWidget* focus = QApplication::focusWidget();
        QWidget* finestra = widget();
        if (!tornant_ && dins(focus)) {
            // A click or a box's shortcut that brought the window forward is
            // the user's choice of control.
            control_ = focus;
        } else if (finestra) {
            // The window's own first choice, as it opens.
            if (!potTornar(control_) && dins(finestra->focusWidget())) control_ = finestra->focusWidget();
            // Held by the window through the frame's moves, the focus is not
            // handed by Qt to a control of its own choosing.
            guardant_ = true;
            finestra->setFocus(Qt::ActiveWindowFocusReason);
            guardant_ = false;
        }
        retornaEnAcabar();
    }

    void retorna() {
        tornant_ = false;
        if (!mdiArea() || mdiArea()->activeSubWindow() != this) return;
        QWidget* focus = QApplication::focusWidget();
        if (potTornar(control_)) {
            if (focus != control_) control_->setFocus(Qt::ActiveWindowFocusReason);
        } else if (dins(focus)) {
            control_ = focus;
        } else if (QWidget* primer = primerControl()) {
            // A window the user has not been in: its first control.
            primer->setFocus(Qt::OtherFocusReason);
        }
    }

    // The first control of the window in its tab order that takes the focus.
    QWidget* primerControl() const {
        QWidget* finestra = widget();
        if (!finestra) return nullptr;
        for (QWidget* w = finestra->nextInFocusChain(); w && w != finestra; w = w->nextInFocusChain())
            if (finestra->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                return w;
        return nullptr;
    }

    QPointer<QWidget> control_;  // the control the user was in
    bool tornant_ = false;       // the frame is bringing the window to the front
    bool guardant_ = false;      // the window is taking the focus from its control
};

}  // namespace

frmMain::frmMain(Context& context, const Serveis& serveis, QWidget* parent)
    : QMainWindow(parent), context_(context), serveis_(serveis) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Orvalda"));
    setWindowIcon(Icona(QStringLiteral("PC")));

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Closing the window in front gives the front back to the one used before it.
    mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // Every window the frame holds works maximised whenever it is activated,
    // also after the user restored it.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
        if (sub && !sub->isMaximized()) sub->showMaximized();
    });
    setCentralWidget(mdiArea);

    // Ctrl+F4 closes the window in front, maximised or not, whatever keys the
    // desktop binds to closing (an X11 desktop binds Ctrl+W alone); it closes
    // it as its own close box does, so the window's checks on closing (a row
    // being typed, the console's question) run as they always do.
    auto* tancaDavantera = new QAction(this);
    tancaDavantera->setObjectName(QStringLiteral("tancaFinestraDavantera"));
    tancaDavantera->setShortcut(kTeclaTancaFinestra);
    tancaDavantera->setShortcutContext(Qt::WindowShortcut);
    connect(tancaDavantera, &QAction::triggered, this, [this] {
        if (QMdiSubWindow* davantera = mdiArea->activeSubWindow()) davantera->close();
    });
    addAction(tancaDavantera);

    auto* bar = menuBar();
    mnuArxiu = bar->addMenu(QStringLiteral("Arxiu"));
    mnuArxiu->setObjectName(QStringLiteral("mnuArxiu"));
    mnuAbonats = afegeix(mnuArxiu, "mnuAbonats", QStringLiteral("Abonats"), &frmMain::mnuAbonats_Click);
    mnuCobraments = afegeix(mnuArxiu, "mnuCobraments", QStringLiteral("Cobraments"), &frmMain::mnuCobraments_Click);
    mnuArxiuRatlla2 = mnuArxiu->addSeparator();
    mnuArxiuRatlla2->setObjectName(QStringLiteral("mnuArxiuRatlla2"));
    mnuAuxiliar = afegeix(mnuArxiu, "mnuAuxiliar", QStringLiteral("Taules Auxiliars"), &frmMain::mnuAuxiliar_Click);
    mnuArxiuRatlla1 = mnuArxiu->addSeparator();
    mnuArxiuRatlla1->setObjectName(QStringLiteral("mnuArxiuRatlla1"));
    mnuSortir = afegeix(mnuArxiu, "mnuSortir", QStringLiteral("Sortir"), &frmMain::mnuSortir_Click);

    mnuProcessos = bar->addMenu(QStringLiteral("Processos"));
    mnuProcessos->setObjectName(QStringLiteral("mnuProcessos"));
    mnuFacturacio = afegeix(mnuProcessos, "mnuFacturacio", QStringLiteral("Facturació"), &frmMain::mnuFacturacio_Click);
    mnuAssignacioTiquets = afegeix(mnuProcessos, "mnuAssignacioTiquets", QStringLiteral("Assignació tíquets"),
                                   &frmMain::mnuAssignacioTiquets_Click);

    mnuConfiguracio = bar->addMenu(QStringLiteral("Configuracio"));
    mnuConfiguracio->setObjectName(QStringLiteral("mnuConfiguracio"));
    mnuAccesos = mnuConfiguracio->addMenu(QStringLiteral("Accesos"));
    mnuAccesos->setObjectName(QStringLiteral("mnuAccesos"));
    mnuAccesos->menuAction()->setObjectName(QStringLiteral("mnuAccesos"));
    mnuPerfils = afegeix(mnuAccesos, "mnuPerfils", QStringLiteral("Perfils"), &frmMain::mnuPerfils_Click);
    mnuUsuaris = afegeix(mnuAccesos, "mnuUsuaris", QStringLiteral("Usuaris"), &frmMain::mnuUsuaris_Click);
    mnuLlistes = afegeix(mnuConfiguracio, "mnuLlistes", QStringLiteral("Llistes"), &frmMain::mnuLlistes_Click);
    mnuImpressions = afegeix(mnuConfiguracio, "mnuImpressions", QStringLiteral("Impressions"), &frmMain::mnuImpressions_Click);
    mnuParametres = mnuConfiguracio->addMenu(QStringLiteral("Orvalda"));
    mnuParametres->setObjectName(QStringLiteral("mnuParametres"));
    mnuParametres->menuAction()->setObjectName(QStringLiteral("mnuParametres"));
    mnuContraAccess = afegeix(mnuParametres, "mnuContraAccess", QStringLiteral("Establir contrassenya Access"),
                              &frmMain::mnuContraAccess_Click);
    mnuParamGeneral = afegeix(mnuParametres, "mnuParamGeneral", QStringLiteral("General"), &frmMain::mnuParamGeneral_Click);
    mnuParamRestringida = afegeix(mnuParametres, "mnuParamRestringida", QStringLiteral("Restringida"),
                                  &frmMain::mnuParamRestringida_Click);

    mnuUtilitats = bar->addMenu(QStringLiteral("Utilitats"));
    mnuUtilitats->setObjectName(QStringLiteral("mnuUtilitats"));
    mnuInformes = afegeix(mnuUtilitats, "mnuInformes", QStringLiteral("Informes"), &frmMain::mnuInformes_Click);
    mnuCopiaSeguretat = afegeix(mnuUtilitats, "mnuCopiaSeguretat", QStringLiteral("Còpia de seguretat"),
                                &frmMain::mnuCopiaSeguretat_Click);
    mnuReparar = afegeix(mnuUtilitats, "mnuReparar", QStringLiteral("Reparar la base de dades"), &frmMain::mnuReparar_Click);
    mnuAssistenciaRemota = afegeix(mnuUtilitats, "mnuAssistenciaRemota", QStringLiteral("Assistència remota d'Quimbra"),
                                   &frmMain::mnuAssistenciaRemota_Click);
    mnuActualitzarWeb = afegeix(mnuUtilitats, "mnuActualitzarWeb", QStringLiteral("Actualitzar per web"),
                                &frmMain::mnuActualitzarWeb_Click);
    mnuBICIBAN = afegeix(mnuUtilitats, "mnuBICIBAN", QStringLiteral("BIC I IBAN"), &frmMain::mnuBICIBAN_Click);

    mnuAjuda = bar->addMenu(QStringLiteral("Ajuda"));
    mnuAjuda->setObjectName(QStringLiteral("mnuAjuda"));
    mnuAjudaBotons = afegeix(mnuAjuda, "mnuAjudaBotons", QStringLiteral("Explicació dels botons"), &frmMain::mnuAjudaBotons_Click);
    mnuAjudaNovetats = afegeix(mnuAjuda, "mnuAjudaNovetats", QStringLiteral("Últimes novetats"),
                               &frmMain::mnuAjudaNovetats_Click);

    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setIconSize(QSize(40, 40));  // 600 x 600 twips
    cmbAbonats = boto("cmbAbonats", QStringLiteral("Abonats"), QStringLiteral("Abonats"), &frmMain::mnuAbonats_Click);
    cmbCobraments = boto("cmbCobraments", QStringLiteral("Cobraments"), QStringLiteral("Cobraments"),
                         &frmMain::mnuCobraments_Click);
    cmbFacturacio = boto("cmbFacturacio", QStringLiteral("Facturacio"), QStringLiteral("Procés de Facturació"),
                         &frmMain::mnuFacturacio_Click);
    cmbTorns = boto("cmbTorns", QStringLiteral("Torns"), QStringLiteral("Comunicacions amb els torns"), &frmMain::cmbTorns_Click);
    cmbCopia = boto("cmbCopia", QStringLiteral("Copia"), QStringLiteral("Còpia de seguretat"), &frmMain::mnuCopiaSeguretat_Click);
    cmbInformes = boto("cmbInformes", QStringLiteral("Informes"), QStringLiteral("Informes"), &frmMain::mnuInformes_Click);
    // "Sortir" stands apart at the right end of the bar.
    auto* gap = new QWidget(Toolbar1);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Toolbar1->addWidget(gap);
    Sortir = boto("Sortir", QStringLiteral("Sortir"), QStringLiteral("Finalitzar el programa"), &frmMain::mnuSortir_Click);

    entrades_ = {
        {mnuAbonats, finestres::frmAbonats, kAbonats},
        {cmbAbonats, finestres::frmAbonats, kAbonats},
        {mnuCobraments, finestres::frmCobraments, kCobraments},
        {cmbCobraments, finestres::frmCobraments, kCobraments},
        {mnuFacturacio, finestres::frmFacturacio, kFacturacio},
        {cmbFacturacio, finestres::frmFacturacio, kFacturacio},
        {mnuUsuaris, finestres::frmDefUsuaris, kUsuaris},
        {mnuPerfils, finestres::frmPerfils, kPerfils},
        {mnuAuxiliar, finestres::frmTaules, kAuxiliar},
        {mnuLlistes, finestres::frmLlistes, kLlistes},
        {mnuImpressions, finestres::frmImpresions, kImpressions},
        {mnuParametres->menuAction(), QString(), kParametres},
        {mnuInformes, QString(), kInformes},
        {cmbInformes, QString(), kInformes},
        {mnuAssignacioTiquets, finestres::frmAssignacioTiquets, kAssignacioTiquets},
        {mnuContraAccess, finestres::frmContrassenyAccess, 0},
        {mnuParamGeneral, finestres::frmOpcions, 0},
        {mnuParamRestringida, finestres::frmParametresV2, 0},
        {mnuCopiaSeguretat, finestres::frmBackup, 0},
        {cmbCopia, finestres::frmBackup, 0},
        {cmbTorns, finestres::frmTorns, 0},
        {mnuAssistenciaRemota, finestres::AssistenciaRemota, 0},
        {mnuActualitzarWeb, finestres::frmActualitzarPerWeb, 0},
    };
    actualitzaEstat();
}

QAction* frmMain::afegeix(QMenu* menu, const char* name, const QString& caption, void (frmMain::*slot)()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, slot);
    return action;
}

QAction* frmMain::boto(const char* name, const QString& picture, const QString& tooltip, void (frmMain::*slot)()) {
    QAction* action = Toolbar1->addAction(Icona(picture), tooltip);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(tooltip);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void frmMain::Form_Load() {
    setWindowState(windowState() | Qt::WindowMaximized);
    PosarAccessos();
    if (NomOrdinador().trimmed().toUpper() == context_.Parametres.OrdinadorTorns.trimmed().toUpper())
        obre(finestres::frmTorns);
}

void frmMain::PosarAccessos() {
    accessos_ = context_.AccessosUsuari;
    // Applied with the rights, so a shift change from "ADMIN" to a cashier
    // takes the command away again.
    bicIbanPermes_ = context_.UsuariActual == QStringLiteral("ADMIN");
    actualitzaEstat();
}

void frmMain::actualitzaEstat() {
    for (const Entrada& entrada : entrades_) {
        const bool existeix = entrada.finestra.isEmpty() || serveis_.te(entrada.finestra);
        const bool denegat = entrada.posicio > 0 && entrada.posicio <= accessos_.size() &&
                             accessos_[entrada.posicio - 1] == QLatin1Char('D');
        entrada.action->setEnabled(existeix && !denegat);
    }
    mnuBICIBAN->setEnabled(bicIbanPermes_);
}

QWidget* frmMain::mostraFinestra(QWidget* finestra) {
    auto* sub = new SubfinestraMarc(finestra);
    mdiArea->addSubWindow(sub);
    sub->seguirActivacions();
    // The frame's Ctrl+F4 closes the window; the window's own menu keeps the
    // desktop's other closing keys, but not a second Ctrl+F4, which would
    // make the key ambiguous and close nothing.
    for (QAction* accio : sub->systemMenu()->actions()) {
        QList<QKeySequence> tecles = accio->shortcuts();
        if (tecles.removeAll(kTeclaTancaFinestra) > 0) accio->setShortcuts(tecles);
    }
    if (auto* dialeg = qobject_cast<QDialog*>(finestra))
        connect(dialeg, &QDialog::finished, sub, [sub] { sub->close(); });
    // The area keeps the active window maximised and shows the others behind
    // it restored; a window that maximised itself whenever it was shown again
    // would take the front back from the one just opened. The frame is
    // maximised before the window shows, as showing the window shows the frame.
    sub->setWindowState(sub->windowState() | Qt::WindowMaximized);
    finestra->show();
    sub->show();
    mdiArea->setActiveSubWindow(sub);
    return sub;
}

QWidget* frmMain::portaAlDavant(const QString& nom) {
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        if (!sub->widget() || sub->widget()->objectName() != nom) continue;
        if (sub->isMinimized()) sub->showNormal();
        mdiArea->setActiveSubWindow(sub);
        sub->raise();
        return sub->widget();
    }
    return nullptr;
}

void frmMain::obre(const QString& finestra) {
    executa([&] { serveis_.obre(finestra, context_, this); });
}

void frmMain::executa(const std::function<void()>& command) {
    GuardaFinestra(context_, command);
    // Every window works through the shared connection: when it could not be
    // opened again, the program cannot go on.
    if (!context_.Connexio.isOpen()) close();
}

void frmMain::closeEvent(QCloseEvent* event) {
    event->accept();
    emit programaAcabat();
}

void frmMain::mnuAbonats_Click() { obre(finestres::frmAbonats); }
void frmMain::mnuCobraments_Click() { obre(finestres::frmCobraments); }
void frmMain::mnuAuxiliar_Click() { obre(finestres::frmTaules); }
void frmMain::mnuSortir_Click() { close(); }
void frmMain::mnuFacturacio_Click() { obre(finestres::frmFacturacio); }
void frmMain::mnuAssignacioTiquets_Click() { obre(finestres::frmAssignacioTiquets); }
void frmMain::mnuPerfils_Click() { obre(finestres::frmPerfils); }
void frmMain::mnuUsuaris_Click() { obre(finestres::frmDefUsuaris); }
void frmMain::mnuLlistes_Click() { obre(finestres::frmLlistes); }
void frmMain::mnuImpressions_Click() { obre(finestres::frmImpresions); }
void frmMain::mnuContraAccess_Click() { obre(finestres::frmContrassenyAccess); }
void frmMain::mnuParamGeneral_Click() { obre(finestres::frmOpcions); }

void frmMain::mnuParamRestringida_Click() {
    // An error while the station settings window loads or shows ends the command quietly.
    try {
        serveis_.obre(finestres::frmParametresV2, context_, this);
    } catch (...) {
    }
}

void frmMain::mnuInformes_Click() {
    executa([&] { ObreProgramaInformes(context_); });
}

void frmMain::mnuCopiaSeguretat_Click() {
    executa([&] { CopiaSeguretat(context_, serveis_, [this] { emit dadesRecuperades(); }); });
}

void frmMain::mnuReparar_Click() {
    executa([&] { ReparaBaseDades(context_); });
}

void frmMain::mnuAssistenciaRemota_Click() { obre(finestres::AssistenciaRemota); }
void frmMain::mnuActualitzarWeb_Click() { obre(finestres::frmActualitzarPerWeb); }

void frmMain::mnuBICIBAN_Click() {
    if (!bicIbanPermes_) return;
    executa([&] { OmpleBICIBAN(context_); });
}

void frmMain::mnuAjudaBotons_Click() {
    frmAjudaBotons ajuda(this);
    context_.dialogs.showModal(ajuda);
}

void frmMain::mnuAjudaNovetats_Click() {
    if (!serveis_.obreAdreca) return;
    // The address may come from the update server: only web pages are opened.
    const auto url = AdrecaWeb(context_.URLNovetats);
    if (!url || serveis_.obreAdreca(*url)) return;
    // The desktop found no browser to take it (or could not start it): the
    // user is told, with the address to open elsewhere.
    context_.dialogs.messageBox(QStringLiteral("No s'ha pogut obrir la pàgina de les novetats: aquest ordinador no té "
                                               "cap navegador web que la pugui obrir.\r\nL'adreça és %1")
                                    .arg(url->toString()),
                                msg::OKOnly | msg::Exclamation, QString());
}

void frmMain::cmbTorns_Click() { obre(finestres::frmTorns); }

}  // namespace orvalda
