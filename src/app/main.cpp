// Orvalda's program entry: builds the program's context and services and runs
// start-up; the program then lives until its main window closes.
#include <QApplication>

#include "app/serveis_programa.h"
#include "data/context.h"
#include "platform/core_dumps.h"
#include "platform/qt_dialog_port.h"
#include "platform/qt_printers.h"
#include "platform/qt_translations.h"
#include "platform/window_rules.h"
#include "reports/impressio/motor_informes.h"
#include "shell/icones.h"
#include "shell/principal.h"

int main(int argc, char** argv) {
    // Before anything holds a password or a key.
    orvalda::disableCoreDumps();
    QApplication app(argc, argv);
    // Qt's own dialogs and buttons in the language of the locale.
    const orvalda::QtTranslations qtTranslations;
    QApplication::setApplicationName(orvalda::kNomPrograma);
    // The main window's closing ends the program, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    orvalda::installWindowRules();
    // Every window and message box carries the program's icon, from the
    // login on.
    const QIcon icona = orvalda::Icona(QStringLiteral("PC"));
    QApplication::setWindowIcon(icona);

    orvalda::QtDialogPort dialogs(QStringLiteral("Orvalda"), icona);
    orvalda::SystemClock clock;
    orvalda::SettingsStore settings = orvalda::SettingsStore::forCurrentUser();
    orvalda::Context context(dialogs, clock, settings);
    context.programFolder = QCoreApplication::applicationDirPath();
    context.printers = std::make_shared<orvalda::QtPrinters>();
    // Every document is drawn from its report definition, on the printer chosen
    // for it on this computer or into the station's PDF folder.
    context.motorsImpressio = std::make_shared<orvalda::FabricaMotorInformes>(context);
    const orvalda::Serveis serveis = orvalda::ServeisDelPrograma();

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    orvalda::Principal principal(context, serveis, arguments);
    if (!principal.Main()) return 0;
    QObject::connect(principal.finestraPrincipal(), &orvalda::frmMain::programaAcabat, &app, &QCoreApplication::quit);
    return app.exec();
}
