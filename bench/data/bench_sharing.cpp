// Stations sharing one data file, timed: the turnstile station decides a
// passage every 50 ms while a pay desk saves a row every 20 ms, each a
// separate process (the station driver of tests/peers). Reports refused
// passages, failed saves and rows lost, and the p50/p99 of one passage and
// one save, together and with each station alone (the ratio is what sharing
// costs). A timed program rather than Google Benchmark: its figures are
// those of minutes of paced work, not of a loop.
//
//   bench_sharing [--seconds N]      (60 by default)
//
// The same two stations run once more with the SQL script tool beside them,
// running a 5,000-command script again and again (its p50/p99 are those of
// one whole run of the script).
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "support/shared_data_file.h"
#include "support/station_process.h"

using namespace orvalda;
using orvalda::test::StationProcess;

namespace {

constexpr int kSocis = 50;
constexpr int kPasEveryMs = 50;
constexpr int kDesaEveryMs = 20;
constexpr int kOrdresScript = 5000;

// One station of the run: how it starts, what it does, which figure of its
// answer counts what went right and which what went wrong.
struct Side {
    QString name;
    QStringList setup;  // after "open"
    QString work;
    QString good, bad;
};

struct Outcome {
    QString name;
    long long good = 0, bad = 0, p50 = 0, p99 = 0;
    QString answer;
};

// Runs the sides at once, each in its own process, on one data file.
std::vector<Outcome> run(const QString& connectionString, const std::vector<Side>& sides) {
    std::vector<std::unique_ptr<StationProcess>> stations;
    for (const Side& side : sides) {
        auto station = std::make_unique<StationProcess>(QStringLiteral(STATION_DRIVER_PATH));
        for (const QString& command : QStringList{QStringLiteral("open ") + connectionString} + side.setup) {
            const QString answer = station->command(command);
            if (!answer.startsWith(QLatin1String("ok")))
                std::fprintf(stderr, "%s: %s -> %s\n", qPrintable(side.name), qPrintable(command), qPrintable(answer));
        }
        stations.push_back(std::move(station));
    }
    for (size_t i = 0; i < sides.size(); ++i) stations[i]->send(sides[i].work);
    std::vector<Outcome> outcomes;
    for (size_t i = 0; i < sides.size(); ++i) {
        Outcome o;
        o.name = sides[i].name;
        o.answer = stations[i]->answer(30 * 60 * 1000);
        o.good = StationProcess::figure(o.answer, sides[i].good);
        o.bad = StationProcess::figure(o.answer, sides[i].bad);
        o.p50 = StationProcess::figure(o.answer, QStringLiteral("p50"));
        o.p99 = StationProcess::figure(o.answer, QStringLiteral("p99"));
        outcomes.push_back(o);
    }
    return outcomes;
}

long long count(const QString& connectionString, const QString& sql) {
    Connection c;
    c.open(connectionString);
    return c.scalar(sql).toLong();
}

// Prints one shared run beside each side's run alone; says whether nothing
// was refused, failed or lost. The first side decides passages, the second
// saves rows.
bool report(const char* title, const std::vector<const Outcome*>& alone, const std::vector<Outcome>& together,
            const QString& connectionString) {
    std::printf("\n%s\n", title);
    std::printf("%-26s %8s %8s %10s %10s %10s %10s %8s %8s\n", "side", "done", "refused", "p50 alone", "p99 alone",
                "p50 shared", "p99 shared", "p50 x", "p99 x");
    bool ok = true;
    for (size_t i = 0; i < together.size(); ++i) {
        const Outcome& a = *alone[i];
        const Outcome& b = together[i];
        std::printf("%-26s %8lld %8lld %8lldus %8lldus %8lldus %8lldus %8.2f %8.2f\n", qPrintable(b.name), b.good, b.bad,
                    a.p50, a.p99, b.p50, b.p99, a.p50 > 0 ? double(b.p50) / a.p50 : 0.0,
                    a.p99 > 0 ? double(b.p99) / a.p99 : 0.0);
        if (b.bad != 0) std::printf("  last: %s\n", qPrintable(b.answer));
        ok = ok && b.bad == 0;
    }
    const long long passages = count(connectionString, QStringLiteral("SELECT count(*) FROM RegistreEntrades WHERE Correcte <> 0"));
    const long long rows = count(connectionString, QStringLiteral("SELECT count(*) FROM Moviments"));
    std::printf("rows lost: passages %lld, saves %lld\n", together[0].good - passages, together[1].good - rows);
    return ok && passages == together[0].good && rows == together[1].good;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int seconds = 60;
    const QStringList args = app.arguments();
    if (const auto at = args.indexOf(QStringLiteral("--seconds")); at >= 0 && at + 1 < args.size())
        seconds = args[at + 1].toInt();

    const int passos = seconds * 1000 / kPasEveryMs;
    const int desats = seconds * 1000 / kDesaEveryMs;
    const Side torns{QStringLiteral("passage (every 50 ms)"), {QStringLiteral("load")},
                     QStringLiteral("pass %1 %2").arg(passos).arg(kPasEveryMs), QStringLiteral("accepted"),
                     QStringLiteral("refused")};
    const Side caixa{QStringLiteral("save (every 20 ms)"), {}, QStringLiteral("insert %1 %2").arg(desats).arg(kDesaEveryMs),
                     QStringLiteral("saved"), QStringLiteral("failed")};
    const Side script{QStringLiteral("script (5,000 commands)"), {},
                      QStringLiteral("script %1 %2").arg(kOrdresScript).arg(seconds), QStringLiteral("commands"),
                      QStringLiteral("failed")};

    QTemporaryDir folder;
    auto freshFile = [&](const QString& name) {
        const QString path = folder.filePath(name);
        test::CreaFitxerCompartit(path, QString(), kSocis, 0);
        return FormaCadenaConnexio(path, QString());
    };

    std::printf("Stations sharing one data file, %d s each run\n", seconds);
    const Outcome solePas = run(freshFile(QStringLiteral("a.mdb")), {torns}).front();
    const Outcome soleDesa = run(freshFile(QStringLiteral("b.mdb")), {caixa}).front();
    const QString shared = freshFile(QStringLiteral("c.mdb"));
    const std::vector<Outcome> together = run(shared, {torns, caixa});

    const Outcome soleScript = run(freshFile(QStringLiteral("d.mdb")), {script}).front();
    const QString withScript = freshFile(QStringLiteral("e.mdb"));
    const std::vector<Outcome> besideScript = run(withScript, {torns, caixa, script});

    const bool ok = report("Two stations", {&solePas, &soleDesa}, together, shared);
    const bool okScript = report("Two stations and a script", {&solePas, &soleDesa, &soleScript}, besideScript, withScript);
    return ok && okScript ? 0 : 1;
}
