// Ferrundo's program entry: the SQL script tool's main window, maximised; the
// program ends when that window closes.
#include <QApplication>

#include "platform/qt_dialog_port.h"
#include "sqlscript/frm_main.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ferrundo"));
    orvalda::QtDialogPort dialogs(orvalda::ferrundo::frmMain::kProgramTitle);
    orvalda::ferrundo::frmMain window(dialogs);
    window.showMaximized();
    return app.exec();
}
