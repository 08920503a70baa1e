// The one-time script run by a station in a process of its own, as start-up
// runs it, for the tests that kill it half-way and start again:
//   script_driver <data file> <password> <script>
// The exit status is 0 when the script ran to its end with no line refused.
#include <QApplication>
#include <QTemporaryDir>

#include "data/connection_string.h"
#include "data/context.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "support/silent_dialogs.h"
#include "upgrade/frm_sql.h"

using namespace orvalda;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) return 2;
    test::SilentDialogs dialogs;
    SystemClock clock;
    QTemporaryDir configuracio;
    SettingsStore settings(configuracio.filePath(QStringLiteral("user")), configuracio.filePath(QStringLiteral("machine")));
    Context context(dialogs, clock, settings);
    context.Connexio.open(FormaCadenaConnexio(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
    frmSQL finestra(context, QStringLiteral("1.0"));
    finestra.NomSQL = QString::fromLocal8Bit(argv[3]);
    finestra.CanviVersions = false;
    finestra.show();
    finestra.Form_Activate();
    return finestra.fallades() == 0 && finestra.ComandesFetes == finestra.TotalComandes ? 0 : 1;
}
