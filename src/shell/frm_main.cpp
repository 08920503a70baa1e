#include "shell/frm_main.h"

#include <QCloseEvent>
#include <QDialog>
#include <QAction>
#include <QMdiSubWindow>
#include <QMenuBar>

#include "forms/guarda_finestra.h"
#include "platform/adreca_web.h"
#include "platform/computer_name.h"
#include "shell/comandes_manteniment.h"
#include "shell/frm_ajuda_botons.h"
#include "shell/icones.h"
#include "moc_frm_main.cpp"

namespace orvalda {
namespace {

// Positions of the rights string (1-based) and the areas they govern.
const QKeySequence kTeclaTancaFinestra(Qt::CTRL | Qt::Key_F4);

constexpr int kAbonats = 1, kCobraments = 2, kFacturacio = 3, kUsuaris = 4, kPerfils = 5, kAuxiliar = 6,
              kLlistes = 7, kImpressions = 8, kParametres = 9, kInformes = 10, kAssignacioTiquets = 11;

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
    QMdiSubWindow* sub = mdiArea->addSubWindow(finestra);
    sub->setAttribute(Qt::WA_DeleteOnClose);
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
    // Failures are ignored.
    if (const auto url = AdrecaWeb(context_.URLNovetats)) serveis_.obreAdreca(*url);
}

void frmMain::cmbTorns_Click() { obre(finestres::frmTorns); }

}  // namespace orvalda
