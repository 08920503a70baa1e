// The one-time script run by a station in a process of its own, as start-up
// runs it, for the tests that kill it half-way and start again:
//   script_driver <data file> <password> <script> [<stops> [<busy wait ms>]]
// <stops> is a list such as "fila:5,registre:3": the process stops itself
// (SIGSTOP) at the n-th time the engine reaches each moment, in turn, after
// writing "aturat" on its output, for the test to kill it there (kill -9) or
// let it go on (SIGCONT):
//   fila      the n-th row the script's lines change
//   registre  the n-th change of the run's record (its row made, its line
//             count, then each count of lines run)
//   commit    the n-th commit of the data file, before it is made
// Each message the window shows is written on the output as "missatge: ..."
// once the run ends. The exit status is 0 when the script ran to its end
// with no line refused.
#include <QApplication>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <vector>

#include "data/connection_string.h"
#include "data/context.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "upgrade/frm_sql.h"

using namespace orvalda;

namespace {

enum Moment { Fila, Registre, Commit };

struct Aturada {
    Moment moment;
    int n;
};
std::vector<Aturada> aturades;
size_t seguent = 0;
int vegades[3] = {0, 0, 0};

void arriba(Moment moment) {
    ++vegades[moment];
    if (seguent >= aturades.size() || aturades[seguent].moment != moment || aturades[seguent].n != vegades[moment])
        return;
    ++seguent;
    std::fputs("aturat\n", stdout);
    std::fflush(stdout);
    std::raise(SIGSTOP);
}

void canviFila(void*, int, const char*, const char* taula, sqlite3_int64) {
    arriba(std::strncmp(taula, "ProgresCanvis_", 14) == 0 ? Registre : Fila);
}

int commit(void*) {
    arriba(Commit);
    return 0;
}

bool llegeixAturades(const QString& text) {
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QStringList mots = part.split(QLatin1Char(':'));
        if (mots.size() != 2) return false;
        const Moment moment = mots[0] == QLatin1String("fila")       ? Fila
                              : mots[0] == QLatin1String("registre") ? Registre
                                                                     : Commit;
        if (moment == Commit && mots[0] != QLatin1String("commit")) return false;
        aturades.push_back({moment, mots[1].toInt()});
    }
    return true;
}

class DialegsEscrits : public DialogPort {
public:
    int messageBox(const QString& text, int, const QString&) override {
        missatges << text;
        return msg::OK;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int showModal(QWidget&) override { return 0; }

    QStringList missatges;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4 || argc > 6) return 2;
    DialegsEscrits dialogs;
    SystemClock clock;
    QTemporaryDir configuracio;
    SettingsStore settings(configuracio.filePath(QStringLiteral("user")), configuracio.filePath(QStringLiteral("machine")));
    Context context(dialogs, clock, settings);
    context.Connexio.open(FormaCadenaConnexio(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
    if (argc >= 5) {
        if (!llegeixAturades(QString::fromLocal8Bit(argv[4]))) return 2;
        sqlite3_update_hook(context.Connexio.handle(), canviFila, nullptr);
        sqlite3_commit_hook(context.Connexio.handle(), commit, nullptr);
    }
    if (argc == 6) context.Connexio.setBusyWait(std::atoi(argv[5]));
    frmSQL finestra(context, QStringLiteral("1.0"));
    finestra.NomSQL = QString::fromLocal8Bit(argv[3]);
    finestra.CanviVersions = false;
    finestra.show();
    finestra.Form_Activate();
    for (const QString& missatge : dialogs.missatges)
        std::printf("missatge: %s\n", missatge.toUtf8().replace("\r\n", "\\r\\n").constData());
    return finestra.fallades() == 0 && finestra.ComandesFetes == finestra.TotalComandes ? 0 : 1;
}
