// The member passage decision as the turnstile sees it: from the text read at
// the turnstile to the verdict, with the passage row and the inside flag
// written, on a keyed data file with 5,000 members and 30,000,000 recorded
// passages. Each passage is timed on its own; the figures are p50 and p99.
//
// The data file is made once (it takes minutes) and kept for later runs in
// $ORVALDA_BENCH_DATA (default: the temporary folder); $ORVALDA_BENCH_REGISTRE
// sets a smaller number of recorded passages for a quick run. The second
// variant truncates the rollback journal instead of deleting it, to show what
// the journal's file handling costs on the machine at hand.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "access/decisio_pas.h"
#include "access/taules_nucli.h"
#include "data/connection_string.h"

using namespace orvalda;

namespace {

constexpr int kSocis = 5000;
constexpr int kPassos = 10000;
constexpr int kRegistresPerDia = 15000;
const QString kContrasenya = QStringLiteral("contrasenya del banc de proves");
const QDate kPrimerDia(2021, 1, 1);

class SenseDialegs : public DialogPort {
public:
    int messageBox(const QString&, int, const QString&) override { return msg::OK; }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int showModal(QWidget&) override { return 0; }
};

class SenseLlista : public MostradorPassos {
public:
    void MostraPas(const QString&, const QString&, const QString&, const QString&, int, const QString&, bool) override {}
};

qint64 registresDemanats() {
    bool ok = false;
    const qint64 n = qEnvironmentVariable("ORVALDA_BENCH_REGISTRE").toLongLong(&ok);
    return ok && n > 0 ? n : 30000000;
}

QString carpetaDades() {
    const QString carpeta = qEnvironmentVariable("ORVALDA_BENCH_DATA");
    return carpeta.isEmpty() ? QDir::temp().filePath(QStringLiteral("orvalda-bench-access")) : carpeta;
}

// The data file with its members and passages, made when missing (the SQL
// holds printf formats, so its numbers go in by name, not by QString::arg). A file
// whose making was cut short lacks the finishing mark and is made again.
QString fitxerDades(qint64 registres) {
    QDir().mkpath(carpetaDades());
    const QString path = QDir(carpetaDades()).filePath(QStringLiteral("passos_v2_%1.mdb").arg(registres));
    if (QFileInfo::exists(path)) {
        Connection c;
        c.open(FormaCadenaConnexio(path, kContrasenya));
        if (c.scalar(QStringLiteral("PRAGMA user_version")).toLong() == 2) return path;
        c.close();
        QFile::remove(path);
    }
    std::fprintf(stderr, "Making %s with %lld passages (once)...\n", qPrintable(path), static_cast<long long>(registres));
    Connection::createFile(path, kContrasenya);
    Connection c;
    c.open(FormaCadenaConnexio(path, kContrasenya));
    c.execute(QStringLiteral("PRAGMA cache_size = -400000"));
    c.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    // Indexes are built after the rows, which is much faster than keeping them up.
    QStringList taules, indexos;
    for (const QString& sql : test::taulesNucli())
        (sql.startsWith(QLatin1String("CREATE INDEX")) ? indexos : taules) << sql;
    Transaction tx(c);
    for (const QString& sql : taules) c.execute(sql);
    c.execute(QStringLiteral("INSERT INTO TipusSoci VALUES ('GEN', 'General', '1899-12-30 08:00:00', "
                             "'1899-12-30 20:00:00', 'LMXJVSD')"));
    c.execute(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < {socis}) "
        "INSERT INTO Socis (CodiSoci, Nom, Cognom1, Cognom2, Matricula, Tarja, TipusSoci, CobrarExcesos, DataAlta, "
        "Dins, PassarPerRecepcio) SELECT printf('%05d', x), 'Nom ' || x, 'Cognom ' || x, NULL, printf('%04dBCD', x), "
        "printf('C%010d', x * 7919), 'GEN', CAST(x % 5 AS TEXT), '2020-01-01 00:00:00', 0, 0 FROM n")
                  .replace(QStringLiteral("{socis}"), QString::number(kSocis)));
    c.execute(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < {darrer}) "
        "INSERT INTO RegistreEntrades (CodiSoci, DataRegistre, HoraEntrada, Torn, Correcte, Perque, Exces, "
        "FacturatOBorrat, Serie, NumFactura) "
        "SELECT printf('%05d', x % {socis} + 1), date('2021-01-01', '+' || (x / {perdia}) || ' days') || ' 00:00:00', "
        "printf('1899-12-30 %02d:%02d:%02d', (x / 3600) % 14 + 7, (x / 60) % 60, x % 60), x % 4 + 1, "
        "CASE WHEN x % 20 = 0 THEN 0 ELSE -1 END, CASE WHEN x % 20 = 0 THEN 'Sentit incorrecte' END, 0, "
        "CASE WHEN x / {perdia} < 1900 THEN -1 ELSE 0 END, NULL, NULL FROM n")
                  .replace(QStringLiteral("{darrer}"), QString::number(registres - 1))
                  .replace(QStringLiteral("{socis}"), QString::number(kSocis))
                  .replace(QStringLiteral("{perdia}"), QString::number(kRegistresPerDia)));
    for (const QString& sql : indexos) c.execute(sql);
    tx.commit();
    // The finishing mark goes in a synchronous commit, whose sync also puts
    // the whole file on disk: otherwise the disk would still be writing it
    // back while the passages are timed.
    c.execute(QStringLiteral("PRAGMA synchronous = FULL"));
    c.execute(QStringLiteral("PRAGMA user_version = 2"));
    std::fprintf(stderr, "done.\n");
    return path;
}

double percentil(std::vector<double> mostres, double p) {
    std::sort(mostres.begin(), mostres.end());
    const size_t i = std::min(mostres.size() - 1, static_cast<size_t>(p * static_cast<double>(mostres.size())));
    return mostres[i];
}

void BM_ValidaPas(benchmark::State& state) {
    const qint64 registres = registresDemanats();
    const QString path = fitxerDades(registres);
    // The last day of the recorded passages is "today", so the console loads
    // a full day of them.
    const QDate avui = kPrimerDia.addDays((registres - 1) / kRegistresPerDia);

    SenseDialegs dialegs;
    SettableClock rellotge(QDateTime(avui, QTime(7, 0)));
    SettingsStore settings(QDir::temp().filePath(QStringLiteral("orvalda-bench-user")),
                           QDir::temp().filePath(QStringLiteral("orvalda-bench-machine")));
    Context context(dialegs, rellotge, settings);
    context.Connexio.open(FormaCadenaConnexio(path, kContrasenya));
    // For comparison only: a rollback journal truncated rather than deleted
    // at each commit (the program's connection deletes it).
    if (state.range(0) == 1) context.Connexio.execute(QStringLiteral("PRAGMA journal_mode = TRUNCATE"));
    // Members may start inside after an interrupted run: every run starts outside.
    context.Connexio.execute(QStringLiteral("UPDATE Socis SET Dins = 0"));
    DadesParametres& p = context.Parametres;
    p.IdParking = QStringLiteral("12345");
    p.TornsTipus[0] = 1;
    p.TornsTipus[1] = 2;
    p.MinutsGracia = 5;
    p.MinutsTram = {60, 120, 0, 0};
    for (int b = 0; b < kNumTrams; ++b)
        for (int t = 0; t < kNumTarifes; ++t)
            p.Tarifes[static_cast<size_t>(b)][static_cast<size_t>(t)] = Money::fromUnits(300 - 50 * b + 10 * t);

    SenseLlista llista;
    DecisioPas decisio(context, llista);
    decisio.Carrega();

    std::vector<double> mostres;
    mostres.reserve(kPassos);
    int k = 0;
    int permesos = 0;
    for (auto _ : state) {
        // Every member enters in the first round and leaves in the second,
        // by card and by member number in turn, five seconds apart.
        const int soci = k % kSocis + 1;
        const int torn = (k / kSocis) % 2;
        const QString lectura = k % 2 == 0 ? QStringLiteral("C%1").arg(soci * 7919, 10, 10, QLatin1Char('0'))
                                           : QStringLiteral("12345%1").arg(soci, 5, 10, QLatin1Char('0')) +
                                                 QStringLiteral("00");
        rellotge.advanceSeconds(5);
        const auto inici = std::chrono::steady_clock::now();
        const bool obre = decisio.ValidaPas(lectura, torn, k % 2 == 0);
        const auto fi = std::chrono::steady_clock::now();
        const double segons = std::chrono::duration<double>(fi - inici).count();
        state.SetIterationTime(segons);
        mostres.push_back(segons * 1e6);
        permesos += obre ? 1 : 0;
        ++k;
    }
    state.counters["p50_us"] = percentil(mostres, 0.50);
    state.counters["p99_us"] = percentil(mostres, 0.99);
    state.counters["max_us"] = *std::max_element(mostres.begin(), mostres.end());
    state.counters["allowed"] = permesos;
    state.counters["registre_rows"] = static_cast<double>(registres);
}

}  // namespace

BENCHMARK(BM_ValidaPas)
    ->ArgName("journal_truncate")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kPassos)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
