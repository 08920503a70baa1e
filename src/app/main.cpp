// Orvalda's program entry. For now it opens the data file of the station
// settings (or the one named on the command line) and reports what it found.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "data/connection_string.h"
#include "data/context.h"
#include "platform/qt_dialog_port.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    orvalda::QtDialogPort dialogs(QStringLiteral("Orvalda"));
    orvalda::SystemClock clock;
    orvalda::SettingsStore settings = orvalda::SettingsStore::forCurrentUser();
    orvalda::Context context(dialogs, clock, settings);
    context.programFolder = QCoreApplication::applicationDirPath();

    const QStringList args = QCoreApplication::arguments();
    QString dataFile = args.size() > 1 ? args.at(1)
                                       : settings.userValue(QStringLiteral("Orvalda"), QStringLiteral("Dades"),
                                                            QStringLiteral("CamiDades"),
                                                            QDir(context.programFolder).filePath("Orvalda.mdb"));
    context.CadenaConnexio = orvalda::FormaCadenaConnexio(QFileInfo(dataFile).absoluteFilePath(), QString());
    try {
        context.Connexio.open(context.CadenaConnexio);
        const auto tables = context.Connexio.scalar(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
        dialogs.messageBox(QStringLiteral("%1\r\n%2 taules").arg(dataFile).arg(tables.toLong()),
                           orvalda::msg::OKOnly | orvalda::msg::Information, QString());
        return 0;
    } catch (const orvalda::Error& error) {
        dialogs.messageBox(QString::number(error.number()) + QLatin1Char(' ') + error.description(),
                           orvalda::msg::OKOnly | orvalda::msg::Critical, QString());
        return 1;
    }
}
