// Plomvik's program entry: the archive tool's one window; the program ends
// when it closes.
#include <QApplication>

#include "archiver/frm_plomvik.h"
#include "forms/icona_programa.h"
#include "platform/clock.h"
#include "platform/core_dumps.h"
#include "platform/qt_dialog_port.h"
#include "platform/qt_translations.h"
#include "platform/window_rules.h"

int main(int argc, char** argv) {
    // Before anything holds a password or a key.
    orvalda::disableCoreDumps();
    QApplication app(argc, argv);
    // Qt's own dialogs and buttons in the language of the locale.
    const orvalda::QtTranslations qtTranslations;
    orvalda::installWindowRules();
    QApplication::setApplicationName(orvalda::plomvik::frmPlomvik::kProgramTitle);
    // The programs' picture on every window and message box, as Orvalda's.
    const QIcon icona = orvalda::IconaPrograma();
    QApplication::setWindowIcon(icona);
    orvalda::QtDialogPort dialogs(orvalda::plomvik::frmPlomvik::kProgramTitle, icona);
    orvalda::SystemClock clock;
    orvalda::plomvik::frmPlomvik window(dialogs, clock, PLOMVIK_MAJOR, PLOMVIK_MINOR);
    // The window is the program: its event loop runs until the window closes,
    // whichever way (Sortir, Esc, Enter, the title bar).
    window.exec();
    return 0;
}
