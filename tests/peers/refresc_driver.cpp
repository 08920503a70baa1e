// A station's program-side refresh in a process of its own, for the tests of
// two stations refreshing from one data folder at once:
//   refresc_driver <program folder> <data folder> <system folder>
// Every message the refresh shows is written on standard error; the exit
// status is 0 when the refresh returned and none was shown.
#include <QCoreApplication>
#include <cstdio>

#include "data/context.h"
#include "support/silent_dialogs.h"
#include "upgrade/actualitzar.h"

using namespace orvalda;

namespace {

class Missatges : public test::SilentDialogs {
public:
    int messageBox(const QString& text, int style, const QString& title) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        ++mostrats;
        return test::SilentDialogs::messageBox(text, style, title);
    }
    int mostrats = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) return 2;
    Missatges dialogs;
    SystemClock clock;
    SettingsStore settings(QString::fromLocal8Bit(argv[1]) + "/user", QString::fromLocal8Bit(argv[1]) + "/machine");
    Context context(dialogs, clock, settings);
    context.DirectoriDades = QString::fromLocal8Bit(argv[2]);
    EntornActualitzacio entorn;
    entorn.carpetaPrograma = QString::fromLocal8Bit(argv[1]);
    entorn.carpetaSistema = QString::fromLocal8Bit(argv[3]);
    entorn.inicia = [](const QString&, const QStringList&) { return false; };
    Actualitzar actualitzar(context, entorn);
    const bool continua = actualitzar.ActualitzaPrograma();
    return continua && dialogs.mostrats == 0 ? 0 : 1;
}
