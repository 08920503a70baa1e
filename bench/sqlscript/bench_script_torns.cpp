// The one-time script at start-up (the script window drawn off screen) and
// the SQL tool's script run, each in the three shapes a user writes: lines
// the run groups, the script's own BEGIN ... COMMIT blocks of 200 lines, and
// lines that each commit on their own (a PRAGMA first makes the run take
// them one by one). Each shape is timed alone, the median of a few rounds,
// and once more with another station beside it (the station driver of
// tests/peers, its usual 10 s busy wait) saving a row every 100 ms for as
// long as the run lasts: how long the run takes then, and how long the
// station's saves waited (p50, p99, the longest). A timed program rather
// than Google Benchmark: its figures are those of whole runs.
//
//   bench_script_torns [--folder DIR] [--rounds N] [--scale F]
//
// --folder puts the data files there (a tmpfs takes the disk's flushes out
// of the figures); --scale multiplies the number of lines (1 by default:
// 500,000 grouped lines, 200,000 in blocks, 6,000 committing alone).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/connection_string.h"
#include "data/context.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "sqlscript/file_source.h"
#include "support/shared_data_file.h"
#include "support/silent_dialogs.h"
#include "support/station_process.h"
#include "upgrade/frm_sql.h"

using namespace orvalda;
using orvalda::test::StationProcess;

namespace {

constexpr int kSaveEveryMs = 100;

struct Shape {
    const char* name;
    int lines;
    QByteArray script;  // CR LF lines, as Canvis.SQL
    std::vector<QString> commands;
};

Shape makeShape(const char* name, int lines) {
    Shape shape{name, lines, {}, {}};
    const bool blocks = std::strcmp(name, "blocks") == 0;
    const bool alone = std::strcmp(name, "alone") == 0;
    const auto add = [&](const QByteArray& line) {
        shape.script += line + "\r\n";
        shape.commands.push_back(QString::fromLatin1(line));
    };
    if (alone) add("PRAGMA user_version = 1");
    for (int i = 1; i <= lines; ++i) {
        if (blocks && i % 200 == 1) add("BEGIN");
        add("Insert Into T Values (" + QByteArray::number(i) + ")");
        if (blocks && (i % 200 == 0 || i == lines)) add("COMMIT");
    }
    return shape;
}

QString newDataFile(const QString& folder, const QString& name) {
    const QString path = folder + QLatin1Char('/') + name;
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".lock"));
    test::CreaFitxerCompartit(path, QString(), 10, 0);
    Connection c;
    c.open(FormaCadenaConnexio(path, QString()));
    c.execute("Create Table T (N Long)");
    return path;
}

// The start-up run of the script on a fresh file; seconds, or -1 when a line
// did not run.
double startUpRun(const QString& folder, const Shape& shape, StationProcess* beside, int saves, QString* stationAnswer) {
    test::SilentDialogs dialogs;
    SystemClock clock;
    QTemporaryDir settingsDir;
    SettingsStore settings(settingsDir.filePath("user"), settingsDir.filePath("machine"));
    Context context(dialogs, clock, settings);
    context.programFolder = folder;
    const QString path = newDataFile(folder, QStringLiteral("Orvalda.mdb"));
    context.CadenaConnexio = FormaCadenaConnexio(path, QString());
    context.Connexio.open(context.CadenaConnexio);
    const QString script = folder + QStringLiteral("/Canvis.SQL");
    {
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write(shape.script);
    }
    if (beside) {
        beside->command(QStringLiteral("open ") + context.CadenaConnexio);
        beside->send(QStringLiteral("insert %1 %2").arg(saves).arg(kSaveEveryMs));
    }
    QElapsedTimer timer;
    timer.start();
    frmSQL window(context, QStringLiteral("1.0"));
    window.NomSQL = script;
    window.show();
    window.Form_Activate();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (beside) {
        *stationAnswer = beside->answer(600000);
        beside->command(QStringLiteral("close"));
    }
    const bool whole = window.fallades() == 0 && window.ComandesFetes == window.TotalComandes &&
                       context.Connexio.scalar("Select Count(*) From T").toLong() == shape.lines;
    return whole ? seconds : -1;
}

// The SQL tool's run of the same commands on a fresh file.
double toolRun(const QString& folder, const Shape& shape) {
    const QString path = newDataFile(folder, QStringLiteral("Ferrundo.mdb"));
    ferrundo::FileSource source(path, QString());
    QElapsedTimer timer;
    timer.start();
    const int failed = source.runCommands(shape.commands, {});
    const double seconds = timer.nsecsElapsed() / 1e9;
    return failed == 0 && source.connection().scalar("Select Count(*) From T").toLong() == shape.lines ? seconds : -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double ms(const QString& answer, const char* word) {
    const long long micros = StationProcess::figure(answer, QString::fromLatin1(word));
    return micros < 0 ? -1 : micros / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir temp;
    QString folder = temp.path();
    int rounds = 3;
    double scale = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--folder") == 0) folder = QString::fromLocal8Bit(argv[i + 1]);
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--scale") == 0) scale = std::atof(argv[i + 1]);
    }
    const Shape shapes[] = {makeShape("grouped", static_cast<int>(500000 * scale)),
                            makeShape("blocks", static_cast<int>(200000 * scale)),
                            makeShape("alone", static_cast<int>(6000 * scale))};
    std::printf("%-8s %7s %10s %10s | beside a station: %8s %6s %6s %8s %8s %8s\n", "shape", "lines", "start-up s",
                "tool s", "run s", "saved", "failed", "p50 ms", "p99 ms", "max ms");
    for (const Shape& shape : shapes) {
        std::vector<double> startUp, tool;
        for (int r = 0; r < rounds; ++r) {
            startUp.push_back(startUpRun(folder, shape, nullptr, 0, nullptr));
            tool.push_back(toolRun(folder, shape));
        }
        StationProcess station(QStringLiteral(STATION_DRIVER_PATH));
        QString answer;
        // Saves for as long as the run may last beside the station (half as
        // long again as alone); those after it wait for nothing.
        const int saves = static_cast<int>(median(startUp) * 1.6 * 1000 / kSaveEveryMs) + 5;
        const double beside = startUpRun(folder, shape, &station, saves, &answer);
        std::printf("%-8s %7d %10.3f %10.3f | %26.3f %6lld %6lld %8.1f %8.1f %8.1f\n", shape.name, shape.lines,
                    median(startUp), median(tool), beside, StationProcess::figure(answer, QStringLiteral("saved")),
                    StationProcess::figure(answer, QStringLiteral("failed")), ms(answer, "p50"), ms(answer, "p99"),
                    ms(answer, "max"));
        std::fflush(stdout);
    }
    return 0;
}
