// Ferrundo's program entry: the SQL script tool's main window, maximised; the
// program ends when that window closes.
#include <QApplication>

#include "forms/icona_programa.h"
#include "platform/core_dumps.h"
#include "platform/qt_dialog_port.h"
#include "platform/qt_translations.h"
#include "platform/window_rules.h"
#include "sqlscript/frm_main.h"

int main(int argc, char** argv) {
    // Before anything holds a password or a key.
    orvalda::disableCoreDumps();
    QApplication app(argc, argv);
    // Qt's own dialogs and buttons in the language of the locale.
    const orvalda::QtTranslations qtTranslations;
    orvalda::installWindowRules();
    QApplication::setApplicationName(QStringLiteral("Ferrundo"));
    // The programs' picture on every window and message box, as Orvalda's.
    const QIcon icona = orvalda::IconaPrograma();
    QApplication::setWindowIcon(icona);
    orvalda::QtDialogPort dialogs(orvalda::ferrundo::frmMain::kProgramTitle, icona);
    orvalda::ferrundo::frmMain window(dialogs);
    window.showMaximized();
    return app.exec();
}
