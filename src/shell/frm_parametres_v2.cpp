/*
 * Builds and runs a two-tab settings window that mixes two kinds of values: this station's own
 * (data file, external program, password, serial devices), kept in `SettingsStore`, and the ones
 * shared through the database. Loading fills the controls from `context_.Parametres` and then
 * copies that record to `CopiaParametres`, which serves both to detect changes and to cancel.
 * Accepting checks the file, password and connection first, writes the station's settings, updates
 * the record, and saves the shared part last. If a later step is refused, the earlier writes are
 * put back from two undo lists and the window stays open.
 */
#include "shell/frm_parametres_v2.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "access/frm_config_torn.h"
#include "data/connection_string.h"
#include "forms/centrar_form.h"
#include "forms/entry_behaviour.h"
#include "platform/password_storage.h"
#include "platform/user_paths.h"
#include "shell/parametres_estacio.h"
#include "moc_frm_parametres_v2.cpp"

namespace orvalda {
namespace {

// `gravaEstacio` writes under this application and section and `desfesEstacio` restores under the
// same pair, so the two must keep using the same constants.
const QString kAplicacio = QStringLiteral("Orvalda");
const QString kSeccio = QStringLiteral("Dades");
// The position in the list is the port number that gets stored: 0 is "CAP", 3 is "COM3".
// Reordering or inserting entries would change the meaning of ports already saved.
const QStringList kPorts = {QStringLiteral("CAP"), QStringLiteral("COM1"), QStringLiteral("COM2"),
                            QStringLiteral("COM3"), QStringLiteral("COM4")};

// A plain file at the path: folders and hidden files do not count.
bool existeixFitxer(const QString& cami) {
    // `isFile` follows symbolic links, so a link to a file counts. On Unix a name that starts with
    // a dot is hidden: "/dades/.club.mdb" gives false even when it exists.
    const QFileInfo info(cami);
    return !cami.isEmpty() && info.isFile() && !info.isHidden();
}

// The index goes into the object name, so field 2 is found as "txtFields_2". The parent owns the
// box.
QLineEdit* campText(QWidget* parent, int index) {
    auto* camp = new QLineEdit(parent);
    camp->setObjectName(QStringLiteral("txtFields_%1").arg(index));
    selectAllOnFocus(*camp);
    return camp;
}

}  // namespace

frmParametresV2::frmParametresV2(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmParametresV2"));
    setWindowTitle(context_.programTitle);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* dades = new QWidget;
    auto* comunicacions = new QWidget;
    SSTab1->addTab(dades, QStringLiteral("Base de dades"));
    SSTab1->addTab(comunicacions, QStringLiteral("Comunicacions"));

    // Field 2, the control computer, belongs to the communications tab; 0, 1, 3 and 4 belong to
    // the data tab. The rest of the class addresses the boxes by these numbers.
    for (int i = 0; i < 5; ++i) txtFields[static_cast<size_t>(i)] = campText(i == 2 ? comunicacions : dades, i);
    for (int i : {3, 4}) {
        txtFields[static_cast<size_t>(i)]->setEchoMode(QLineEdit::Password);
        txtFields[static_cast<size_t>(i)]->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
    }
    cmbDades = new QPushButton(QStringLiteral("..."), dades);
    cmbDades->setObjectName(QStringLiteral("cmbDades"));
    cmbAccess = new QPushButton(QStringLiteral("..."), dades);
    cmbAccess->setObjectName(QStringLiteral("cmbAccess"));

    auto* fitxer = new QHBoxLayout;
    fitxer->addWidget(txtFields[0], 1);
    fitxer->addWidget(cmbDades);
    auto* programa = new QHBoxLayout;
    programa->addWidget(txtFields[1], 1);
    programa->addWidget(cmbAccess);
    auto* formDades = new QFormLayout(dades);
    formDades->addRow(QStringLiteral("Ubicació de la base de dades:"), fitxer);
    formDades->addRow(QStringLiteral("Ruta d'accés al programa Micorsoft Access:"), programa);
    formDades->addRow(QStringLiteral("Contraseña:"), txtFields[3]);
    formDades->addRow(QStringLiteral("Confirmación:"), txtFields[4]);

    comboTipusTorn = new QComboBox(comunicacions);
    comboTipusTorn->setObjectName(QStringLiteral("comboTipusTorn"));
    // These texts are themselves the stored values: loading looks for `TipusTorns` among them and
    // accepting copies the chosen text back. Translating or respelling one would stop saved
    // settings from matching.
    comboTipusTorn->addItems({QStringLiteral("Cap"), QStringLiteral("Quimbra"), QStringLiteral("Mabyc")});
    for (size_t i = 0; i < comboFields.size(); ++i) {
        comboFields[i] = new QComboBox(comunicacions);
        comboFields[i]->setObjectName(QStringLiteral("comboFields_%1").arg(i));
    }
    cmbConfiguraTorns = new QPushButton(QStringLiteral("Configurar els torns"), comunicacions);
    cmbConfiguraTorns->setObjectName(QStringLiteral("cmbConfiguraTorns"));

    auto* dispositius = new QGroupBox(QStringLiteral("Ports sèrie d'aquest ordinador"), comunicacions);
    dispositius->setObjectName(QStringLiteral("fraDispositius"));
    auto* formDispositius = new QFormLayout(dispositius);
    // Ports count from 1 and the array from 0, so COM1 sits in `comboDispositius[0]`. The label
    // comes from `kPorts[port]`, so `kSerialPortCount` can't go above 4 without extending that
    // list.
    for (int port = 1; port <= kSerialPortCount; ++port) {
        auto* combo = new QComboBox(dispositius);
        combo->setObjectName(QStringLiteral("comboDispositius_%1").arg(port - 1));
        // A device path that isn't in the list can be typed. `NoInsert` keeps Enter from adding
        // the typed text as a new item; accepting reads the text, not the index.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        comboDispositius[static_cast<size_t>(port - 1)] = combo;
        formDispositius->addRow(kPorts[port] + QLatin1Char(':'), combo);
    }

    auto* formComunicacions = new QFormLayout;
    formComunicacions->addRow(QStringLiteral("Electrònica de control:"), comboTipusTorn);
    formComunicacions->addRow(QStringLiteral("Ordinador de control:"), txtFields[2]);
    formComunicacions->addRow(QStringLiteral("Port com. targes:"), comboFields[0]);
    formComunicacions->addRow(QStringLiteral("Port com. torns:"), comboFields[1]);
    auto* layoutComunicacions = new QVBoxLayout(comunicacions);
    layoutComunicacions->addLayout(formComunicacions);
    layoutComunicacions->addWidget(cmbConfiguraTorns, 0, Qt::AlignLeft);
    layoutComunicacions->addWidget(dispositius);
    layoutComunicacions->addStretch();

    cmbAcceptar = new QPushButton(QStringLiteral("Acceptar"), this);
    cmbAcceptar->setObjectName(QStringLiteral("cmbAcceptar"));
    cmbAcceptar->setDefault(true);
    cmbSortir = new QPushButton(QStringLiteral("Cancel·lar"), this);
    cmbSortir->setObjectName(QStringLiteral("cmbSortir"));
    // Buttons in a `QDialog` are auto-default unless told otherwise, and Enter would then press
    // whichever one has the focus. With it off here and on the three buttons below, Enter goes to
    // "Acceptar".
    cmbSortir->setAutoDefault(false);
    for (QPushButton* boto : {cmbDades, cmbAccess, cmbConfiguraTorns}) boto->setAutoDefault(false);

    connect(cmbAcceptar, &QPushButton::clicked, this, &frmParametresV2::cmbAcceptar_Click);
    connect(cmbSortir, &QPushButton::clicked, this, &frmParametresV2::cmbSortir_Click);
    connect(cmbConfiguraTorns, &QPushButton::clicked, this, &frmParametresV2::cmbConfiguraTorns_Click);
    connect(cmbDades, &QPushButton::clicked, this, &frmParametresV2::cmbDades_Click);
    connect(cmbAccess, &QPushButton::clicked, this, &frmParametresV2::cmbAccess_Click);

    auto* botons = new QHBoxLayout;
    botons->addStretch();
    botons->addWidget(cmbAcceptar);
    botons->addWidget(cmbSortir);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(botons);
    setMinimumWidth(560);

    // Has to come last, because loading touches controls from both tabs and sizes the window from
    // the finished layout.
    Form_Load();
}

// The window takes its size before it is centred, so the position is worked out from the real
// dimensions. `CopiaParametres` is taken once per visit and must stay untouched until the window
// closes: change detection and cancelling both rely on it.
void frmParametresV2::Form_Load() {
    adjustSize();
    CentrarForm(*this);
    OmpleCamps();
    CopiaParametres = context_.Parametres;
}

void frmParametresV2::OmpleCamps() {
    const DadesParametres& p = context_.Parametres;
    // Emptied first, so that filling the window again doesn't list the ports twice.
    for (QComboBox* combo : comboFields) {
        combo->clear();
        combo->addItems(kPorts);
    }
    txtFields[0]->setText(p.CamiDades);
    txtFields[1]->setText(p.CamiAccess);
    txtFields[2]->setText(p.OrdinadorTorns);
    // Both password boxes start with the stored password, so accepting without touching them
    // passes the check that they are equal.
    txtFields[3]->setText(p.ContrasenyaDades);
    txtFields[4]->setText(p.ContrasenyaDades);
    // A stored port outside the list (a hand-edited setting) selects nothing
    // and stays as it is unless a port is chosen.
    comboFields[0]->setCurrentIndex(p.PortTarges >= 0 && p.PortTarges < kPorts.size() ? p.PortTarges : -1);
    comboFields[1]->setCurrentIndex(p.PortComunicacions >= 0 && p.PortComunicacions < kPorts.size() ? p.PortComunicacions : -1);
    // With no exact match, including a difference in case such as "quimbra", `findText` gives -1
    // and the box shows no selection.
    comboTipusTorn->setCurrentIndex(comboTipusTorn->findText(p.TipusTorns, Qt::MatchExactly | Qt::MatchCaseSensitive));

    const QStringList maquina = availableSerialDevices();
    for (int port = 1; port <= kSerialPortCount; ++port) {
        QComboBox* combo = comboDispositius[static_cast<size_t>(port - 1)];
        const QString actual = serialDevicePath(context_.settings, port);
        QStringList opcions = maquina;
        // The configured device is offered even if the computer doesn't list it now, for example
        // an unplugged adapter. Otherwise it couldn't be picked again after trying another.
        if (!opcions.contains(actual)) opcions.prepend(actual);
        combo->clear();
        combo->addItems(opcions);
        combo->setCurrentText(actual);
        // The baseline that `gravaEstacio` compares with: a port whose text still equals it isn't
        // written.
        dispositiusMostrats_[static_cast<size_t>(port - 1)] = actual;
    }

    // Without the shared database (start-up could not open it) the shared
    // settings can be neither shown truly nor saved; this station's own can.
    const bool baseOberta = context_.Connexio.isOpen();
    // Disabled boxes keep their loaded contents, so accepting copies the same values back into the
    // record.
    for (QWidget* control : std::initializer_list<QWidget*>{comboTipusTorn, txtFields[2], comboFields[0], comboFields[1],
                                                            cmbConfiguraTorns})
        control->setEnabled(baseOberta);
}

// The second button, "No", is the default, so a hasty Enter doesn't confirm. Callers go on unless
// the answer is `msg::No`.
int frmParametresV2::pregunta(const QString& text) {
    return context_.dialogs.messageBox(text, msg::YesNo | msg::Question | msg::DefaultButton2, QString());
}

void frmParametresV2::avisa(const QString& text, int icona) {
    context_.dialogs.messageBox(text, msg::OKOnly | icona, QString());
}

// Every check comes before the first write, so a return from this first part leaves the settings
// and the record as they were; only the path box may have been rewritten. After that the order is
// station settings, record in memory, shared database, and a failure in the last one undoes the
// other two.
void frmParametresV2::cmbAcceptar_Click() {
    // The data file as the next start will open it: a relative path from the
    // program folder, shown so before it is checked and stored.
    txtFields[0]->setText(user_paths::absolutePath(txtFields[0]->text(), context_.programFolder));
    const QString cami = txtFields[0]->text();
    const QString contrasenya = txtFields[3]->text();
    if (contrasenya != txtFields[4]->text()) {
        avisa(QStringLiteral("Les contrassenyes han de ser iguals"), msg::Critical);
        return;
    }
    // The stored form keeps the password without its surrounding blanks, so
    // such a password would open the file now and never again.
    if (!contrasenya.trimmed().isEmpty() && contrasenya != contrasenya.trimmed()) {
        avisa(QStringLiteral("La contraseña no puede empezar ni acabar con espacios"), msg::Critical);
        return;
    }
    // A missing file is a question and not a refusal, so a path that isn't reachable at the moment
    // can still be saved.
    if (!existeixFitxer(cami) &&
        pregunta(QStringLiteral("La base de datos especificada no existe.\r\n¿Seguro que quiere seguir?")) == msg::No)
        return;

    const QString candidata = FormaCadenaConnexio(cami, contrasenya);
    // The trial opening and the restart notice are needed only when the path or the password gives
    // a connection string other than the one in use.
    if (candidata != context_.CadenaConnexio) {
        try {
            // A separate connection, local to the `try` block, so the trial doesn't disturb
            // `context_.Connexio`, which the program goes on using.
            Connection prova;
            prova.open(candidata);
        } catch (const Error& error) {
            if (pregunta(error.numberAndDescription() +
                         QStringLiteral("\r\nNo se puede abrir la base de datos.\r\n¿Seguro que quiere guardar esta configuración?")) ==
                msg::No)
                return;
        }
        avisa(QStringLiteral("Los cambios no se activarán hasta que reinicie el programa"), msg::Information);
    }

    // On false the user has already been told and anything written has been through
    // `desfesEstacio`, so there is nothing left to do here.
    if (!gravaEstacio()) return;

    DadesParametres& p = context_.Parametres;
    // Not the same as `CopiaParametres`: this copy also holds what the per-turnstile window
    // changed during the visit. Going back to it after a refusal keeps those changes for another
    // try.
    const DadesParametres abans = p;
    // `CamiDades` isn't assigned in the record: a new data file goes only to the station's
    // settings, in line with the restart notice above.
    p.CamiAccess = txtFields[1]->text();
    p.OrdinadorTorns = txtFields[2]->text();
    // The index is the port number itself. -1 means nothing is selected, and the stored port is
    // kept.
    if (comboFields[1]->currentIndex() >= 0) p.PortComunicacions = static_cast<int16_t>(comboFields[1]->currentIndex());
    if (comboFields[0]->currentIndex() >= 0) p.PortTarges = static_cast<int16_t>(comboFields[0]->currentIndex());
    // A stored hub kind that is none of the three stays unless one is chosen.
    if (comboTipusTorn->currentIndex() >= 0) p.TipusTorns = comboTipusTorn->currentText();
    p.ContrasenyaDades = contrasenya;

    // With the shared database closed, this step is skipped and the window still accepts, since
    // the station's own settings are already written.
    if (context_.Connexio.isOpen()) {
        try {
            GravaParametresEstacio(context_, CopiaParametres, p);
        } catch (const Error& error) {
            // Refused: this station's values and the record go back as they
            // were, and the window stays open to try again or cancel.
            p = abans;
            desfesEstacio();
            avisa(error.numberAndDescription(), msg::Critical);
            return;
        }
    }
    accept();
}

// This station's own settings, those that changed in this visit: the data
// file, the external program, the password (`C2`) and the port devices.
bool frmParametresV2::gravaEstacio() {
    SettingsStore& settings = context_.settings;
    // Values are gathered before any is written, so a password that can't be encoded makes the
    // method return with the store untouched.
    std::vector<std::pair<QString, QString>> valors;
    if (txtFields[0]->text() != CopiaParametres.CamiDades) valors.emplace_back(QStringLiteral("CamiDades"), txtFields[0]->text());
    if (txtFields[1]->text() != CopiaParametres.CamiAccess) valors.emplace_back(QStringLiteral("CamiAccess"), txtFields[1]->text());
    if (txtFields[4]->text() != CopiaParametres.ContrasenyaDades) {
        try {
            valors.emplace_back(QStringLiteral("C2"), CodificaContrasenya(settings, txtFields[4]->text()));
        } catch (const Error& error) {
            avisa(error.numberAndDescription(), msg::Critical);
            return false;
        }
    }
    // The undo lists must cover this accept alone; entries left from an earlier one would put back
    // values that are no longer the previous ones.
    dadesDesades_.clear();
    dispositiusDesats_.clear();
    bool correcte = true;
    for (const auto& [nom, valor] : valors) {
        // An empty optional records that the user had no value under this name. Undoing then
        // removes the entry instead of leaving an empty text in its place.
        std::optional<QString> abans;
        if (settings.hasUserValue(kAplicacio, kSeccio, nom)) abans = settings.userValue(kAplicacio, kSeccio, nom);
        correcte = settings.setUserValue(kAplicacio, kSeccio, nom, valor);
        if (!correcte) break;
        // Noted only after a successful write, so the undo list holds exactly the entries that
        // were changed.
        dadesDesades_.push_back({nom, abans});
    }
    for (int port = 1; port <= kSerialPortCount && correcte; ++port) {
        const QString dispositiu = comboDispositius[static_cast<size_t>(port - 1)]->currentText().trimmed();
        QString& mostrat = dispositiusMostrats_[static_cast<size_t>(port - 1)];
        if (dispositiu == mostrat) continue;
        // The stored path is kept for undoing, not the displayed one, because a port may have
        // nothing stored and still show a device.
        const std::optional<QString> abans = storedSerialDevicePath(settings, port);
        correcte = setSerialDevicePath(settings, port, dispositiu);
        if (!correcte) break;
        dispositiusDesats_.emplace_back(port, abans);
        // The baseline moves to the path now in force, so a later accept compares with what is
        // stored and not with what was first shown.
        mostrat = serialDevicePath(settings, port);
    }
    if (!correcte) {
        // Not half of them: what was written goes back.
        desfesEstacio();
        avisa(QStringLiteral("No se ha podido guardar la configuración de este ordenador en '%1'.")
                  .arg(QDir::toNativeSeparators(settings.userFolder())),
              msg::Critical);
        return false;
    }
    return true;
}

// Puts back, last first, what gravaEstacio wrote in this accept.
void frmParametresV2::desfesEstacio() {
    SettingsStore& settings = context_.settings;
    bool correcte = true;
    for (auto it = dispositiusDesats_.rbegin(); it != dispositiusDesats_.rend(); ++it) {
        const auto& [port, abans] = *it;
        // The call stands before `&& correcte` on purpose: the other way round, one failure would
        // short-circuit the remaining restores. The same holds for the named values below.
        correcte = restoreSerialDevicePath(settings, port, abans) && correcte;
        // The baseline has to go back too. Otherwise a second accept would find the box equal to
        // it and skip the port, though its new path had just been undone.
        dispositiusMostrats_[static_cast<size_t>(port - 1)] = serialDevicePath(settings, port);
    }
    for (auto it = dadesDesades_.rbegin(); it != dadesDesades_.rend(); ++it) {
        correcte = (it->abans ? settings.setUserValue(kAplicacio, kSeccio, it->nom, *it->abans)
                              : settings.removeUserValue(kAplicacio, kSeccio, it->nom)) &&
                   correcte;
    }
    // Emptied so that a second call has nothing to restore.
    dadesDesades_.clear();
    dispositiusDesats_.clear();
    if (!correcte)
        avisa(QStringLiteral("No se ha podido guardar la configuración de este ordenador en '%1'.")
                  .arg(QDir::toNativeSeparators(settings.userFolder())),
              msg::Critical);
}

// Only the record in memory needs restoring here: the station's settings are written by accepting
// alone, and a refused accept has already run its undo.
void frmParametresV2::cmbSortir_Click() {
    // Also undoes what the per-turnstile window changed during this visit.
    context_.Parametres = CopiaParametres;
    reject();
}

// The inner window works on the same `context_`, so what it changes in the record is saved or
// dropped together with this window's own values.
void frmParametresV2::cmbConfiguraTorns_Click() {
    frmConfigTorn torns(context_, this);
    context_.dialogs.showModal(torns);
}

void frmParametresV2::cmbDades_Click() { triaFitxer(txtFields[0], QStringLiteral("Bases de datos (*.mdb)")); }

// The external program is any executable file here, not only an ".exe".
void frmParametresV2::cmbAccess_Click() { triaFitxer(txtFields[1], QStringLiteral("Programas (*)")); }

// Opens at the home folder when the box is blank, otherwise at the current path resolved from the
// program folder. The choice goes only into the box; nothing is checked or stored until
// "Acceptar".
void frmParametresV2::triaFitxer(QLineEdit* camp, const QString& filtre) {
    const QString inicial = camp->text().trimmed().isEmpty() ? user_paths::homeFolder()
                                                             : user_paths::absolutePath(camp->text(), context_.programFolder);
    const QString triat = context_.dialogs.openFileName(QString(), inicial, filtre);
    // Cancelling leaves the box as it was.
    if (!triat.isEmpty()) camp->setText(triat);
}

}  // namespace orvalda
