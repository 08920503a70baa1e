// The turnstile console as the hub sees it, on the data file of the passage
// decision's benchmark (5,000 members, 30,000,000 passages; see dades_banc.h;
// $ORVALDA_BENCH_REGISTRE for a smaller one, $ORVALDA_BENCH_DATA for its
// folder, a RAM disk for the in-memory figure).
//
// BM_TarjaAObertura: from the last byte of a member's read written by the hub
// to the first byte of the open command back, through a pseudo-terminal; in
// the same run `ValidaPas` alone and, as the floor, one bare single-row
// durable commit on the same file. Figures: p50 and p99 of each, and the
// ratio of the card-to-open p99 to the floor's.
//
// BM_VintTorns: 20 turnstiles each sending a read every 2 s for
// $ORVALDA_BENCH_SEGONS seconds (default 600): reads lost or unanswered, and
// the console's processor time as a share of the wall time, busy and idle.
//
// BM_CarregaConsola: the console's load on the turnstile computer with 3,000
// open tickets among 7,000,000 (the tickets are added to the data file once).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include "access/bucle_principal.h"
#include "access/decisio_pas.h"
#include "access/frm_torns.h"
#include "access/linia_concentrador.h"
#include "access/trama_concentrador.h"
#include "dades_banc.h"
#include "temps_banc.h"
#include "platform/computer_name.h"
#include "platform/serial_ports.h"

using namespace orvalda;
using namespace orvalda::banc;

namespace {

using Rellotge = std::chrono::steady_clock;

double microsegons(Rellotge::time_point de, Rellotge::time_point fins) {
    return std::chrono::duration<double, std::micro>(fins - de).count();
}

// The hub's end of a pseudo-terminal; the console opens `dispositiu`.
class Hub {
public:
    Hub() {
        fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0 || ::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0) std::abort();
        dispositiu_ = QString::fromLocal8Bit(::ptsname(fd_));
    }
    ~Hub() { ::close(fd_); }
    const QString& dispositiu() const { return dispositiu_; }
    void escriu(const QByteArray& bytes) {
        if (::write(fd_, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size()) std::abort();
    }
    // What has arrived, without waiting.
    QByteArray llegeix() {
        QByteArray rebut;
        char buffer[512];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) rebut.append(buffer, n);
        return rebut;
    }
    bool hiHaDades() {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
    }

private:
    int fd_ = -1;
    QString dispositiu_;
};

QByteArray lectura(int IndexTorn, const QString& text) {
    return FormaTrama(IndexTorn, QStringLiteral("CB%1").arg(text.size(), 2, 16, QLatin1Char('0')).toUpper() + text);
}

QString numeroSoci(int soci) { return QStringLiteral("X12345%1").arg(soci, 5, 10, QLatin1Char('0')); }

// A console's context on the data file, with turnstile 1 an entry and
// turnstile 2 an exit, both with magnetic readers.
struct Consola {
    explicit Consola(const QString& cami, const QDate& avui)
        : rellotge(QDateTime(avui, QTime(7, 0))), context(dialegs, rellotge, settings) {
        context.CadenaConnexio = FormaCadenaConnexio(cami, kContrasenya);
        context.Connexio.open(context.CadenaConnexio);
        context.Connexio.execute(QStringLiteral("UPDATE Socis SET Dins = 0"));
        DadesParametres& p = context.Parametres;
        p.IdParking = QStringLiteral("12345");
        for (int i = 0; i < kNumTorns; ++i) {
            p.TornsTipus[static_cast<size_t>(i)] = static_cast<int16_t>(i % 2 + 1);
            p.TornsTarges[static_cast<size_t>(i)] = true;
        }
        p.MinutsGracia = 5;
        p.MinutsTram = {60, 120, 0, 0};
        for (int b = 0; b < kNumTrams; ++b)
            for (int t = 0; t < kNumTarifes; ++t)
                p.Tarifes[static_cast<size_t>(b)][static_cast<size_t>(t)] = Money::fromUnits(300 - 50 * b + 10 * t);
    }
    SenseDialegs dialegs;
    SettableClock rellotge;
    SettingsStore settings{QDir::temp().filePath(QStringLiteral("orvalda-bench-user")),
                           QDir::temp().filePath(QStringLiteral("orvalda-bench-machine"))};
    Context context;
};

// The console's reading loop on the data file, the hub at the other end.
struct LecturaEnMarxa {
    LecturaEnMarxa(const QString& cami, const QDate& avui) : consola(cami, avui) {
        decisio.Carrega();
        linia.ObrePort(hub.dispositiu());
        bucle.Engega();
    }
    Consola consola;
    SenseLlista llista;
    DecisioPas decisio{consola.context, llista};
    Hub hub;
    LiniaConcentrador linia;
    BuclePrincipal bucle{linia, consola.context.Parametres, decisio, llista};
};

void BM_TarjaAObertura(benchmark::State& state) {
    const qint64 registres = registresDemanats();
    LecturaEnMarxa marxa(fitxerDades(registres), avuiDe(registres));
    Consola& c = marxa.consola;
    Hub& hub = marxa.hub;
    DecisioPas& decisio = marxa.decisio;

    std::vector<double> obertura, decisions, commits;
    int k = 0, oberts = 0;
    for (auto _ : state) {
        // Every member enters in one round and leaves in the next.
        const int soci = k % kSocis + 1;
        const int torn = (k / kSocis) % 2;
        c.rellotge.advanceSeconds(5);
        hub.escriu(lectura(torn, numeroSoci(soci)));
        const auto escrit = Rellotge::now();
        while (!hub.hiHaDades()) QCoreApplication::processEvents();
        const auto primer = Rellotge::now();
        // The open command and the closing command, or the closing alone.
        QByteArray resposta = hub.llegeix();
        while (resposta.count(kETX) < 2 && !resposta.startsWith(FormaTrama(torn, BuclePrincipal::kTancaLectura))) {
            QCoreApplication::processEvents();
            resposta += hub.llegeix();
        }
        const bool obert = resposta.startsWith(FormaTrama(torn, BuclePrincipal::kObre));
        oberts += obert ? 1 : 0;
        obertura.push_back(microsegons(escrit, primer));
        state.SetIterationTime(microsegons(escrit, primer) / 1e6);
        ++k;
    }

    // The decision alone, the next rounds of the same members.
    for (int i = 0; i < static_cast<int>(obertura.size()); ++i, ++k) {
        c.rellotge.advanceSeconds(5);
        const auto inici = Rellotge::now();
        decisio.ValidaPas(numeroSoci(k % kSocis + 1).mid(1), (k / kSocis) % 2, false);
        decisions.push_back(microsegons(inici, Rellotge::now()));
    }

    // The floor: one row, one durable commit, on the same file.
    c.context.Connexio.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS BancCommit (n Long)"));
    for (int i = 0; i < static_cast<int>(obertura.size()); ++i) {
        const auto inici = Rellotge::now();
        c.context.Connexio.execute(QStringLiteral("INSERT INTO BancCommit VALUES (?)"), {Value(i)});
        commits.push_back(microsegons(inici, Rellotge::now()));
    }
    c.context.Connexio.execute(QStringLiteral("DELETE FROM BancCommit"));

    state.counters["open_p50_us"] = percentil(obertura, 0.50);
    state.counters["open_p99_us"] = percentil(obertura, 0.99);
    state.counters["validapas_p50_us"] = percentil(decisions, 0.50);
    state.counters["validapas_p99_us"] = percentil(decisions, 0.99);
    state.counters["commit_p50_us"] = percentil(commits, 0.50);
    state.counters["commit_p99_us"] = percentil(commits, 0.99);
    state.counters["open_p99_over_commit_p99"] = percentil(obertura, 0.99) / percentil(commits, 0.99);
    state.counters["opened"] = oberts;
    state.counters["registre_rows"] = static_cast<double>(registres);
}

void BM_VintTorns(benchmark::State& state) {
    const qint64 registres = registresDemanats();
    LecturaEnMarxa marxa(fitxerDades(registres), avuiDe(registres));
    Consola& c = marxa.consola;
    Hub& hub = marxa.hub;

    const int segons = segonsDemanats(600);
    for (auto _ : state) {
        // Idle first: the console with nothing to read.
        double cpu = cpuSegons();
        QElapsedTimer rellotge;
        rellotge.start();
        serveix(10000);
        state.counters["idle_cpu_pct"] = 100.0 * (cpuSegons() - cpu) / (static_cast<double>(rellotge.elapsed()) / 1000.0);

        // Every 100 ms the next turnstile of the 20 reads a card: each one
        // every 2 s. The hub's own work here is small beside the console's.
        int enviades = 0, respostes = 0;
        QByteArray rebut;
        cpu = cpuSegons();
        rellotge.restart();
        QTimer pas;
        pas.setTimerType(Qt::PreciseTimer);
        QObject::connect(&pas, &QTimer::timeout, [&] {
            const int torn = enviades % kNumTorns;
            c.rellotge.advanceSeconds(1);
            hub.escriu(lectura(torn, numeroSoci(enviades % kSocis + 1)));
            ++enviades;
        });
        QTimer recull;
        QObject::connect(&recull, &QTimer::timeout, [&] {
            rebut += hub.llegeix();
            // Each read ends with the closing command, whatever its verdict.
            respostes = static_cast<int>(rebut.count(BuclePrincipal::kTancaLectura.toLatin1()));
        });
        pas.start(100);
        recull.start(50);
        serveix(segons * 1000);
        pas.stop();
        serveix(500);
        recull.stop();
        rebut += hub.llegeix();
        respostes = static_cast<int>(rebut.count(BuclePrincipal::kTancaLectura.toLatin1()));
        state.counters["busy_cpu_pct"] = 100.0 * (cpuSegons() - cpu) / (static_cast<double>(rellotge.elapsed()) / 1000.0);
        state.counters["reads"] = enviades;
        state.counters["unanswered"] = enviades - respostes;
        state.counters["seconds"] = segons;
    }
}

// 7,000,000 tickets of which the last 3,000 are open, added once.
void afegeixTiquets(Connection& c) {
    if (c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Tiquets'")).toLong() > 0) return;
    std::fprintf(stderr, "Adding 7,000,000 tickets (once)...\n");
    Transaction tx(c);
    c.execute(QStringLiteral(
        "CREATE TABLE Tiquets (NumTiquet Long NOT NULL PRIMARY KEY, DataEntrada DateTime, HoraEntrada DateTime, "
        "DataSortida DateTime, HoraSortida DateTime, Import Currency, NumIntern Text (7) COLLATE NOCASE, Tarifa Byte, "
        "ValidacioSortida SmallInt DEFAULT 0, Tancat Text (20) COLLATE NOCASE, Serie Text (1) COLLATE NOCASE, Numero Long)"));
    c.execute(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 7000000) "
        "INSERT INTO Tiquets (NumTiquet, DataEntrada, HoraEntrada, Import, NumIntern, Tarifa, ValidacioSortida, Tancat) "
        "SELECT x, '2024-01-01 00:00:00', '1899-12-30 10:00:00', 2.5, printf('%07d', x % 10000000), 1, 1, "
        "CASE WHEN x > 6997000 THEN NULL ELSE 'CAIXER' END FROM n"));
    c.execute(QStringLiteral("CREATE INDEX \"Tiquets.Tancat\" ON Tiquets (Tancat)"));
    c.execute(QStringLiteral("CREATE INDEX \"Tiquets.NumIntern\" ON Tiquets (NumIntern)"));
    tx.commit();
    std::fprintf(stderr, "done.\n");
}

void BM_CarregaConsola(benchmark::State& state) {
    const qint64 registres = registresDemanats();
    const QString cami = fitxerDades(registres);
    Consola c(cami, avuiDe(registres));
    afegeixTiquets(c.context.Connexio);
    // This computer drives the turnstiles; turnstile 1 answers on a hub of
    // this benchmark's own.
    DadesParametres& p = c.context.Parametres;
    p.OrdinadorTorns = NomOrdinador();
    p.TipusTorns = QStringLiteral("Quimbra");
    p.PortComunicacions = 1;
    p.UtilitzarTorns = {};
    p.UtilitzarTorns[0] = true;
    p.NumTarifes = 4;
    Hub hub;
    setSerialDevicePath(c.settings, 1, hub.dispositiu());
    QTimer respon;
    QObject::connect(&respon, &QTimer::timeout, [&] {
        const QByteArray rebut = hub.llegeix();
        if (rebut.contains("000000")) hub.escriu(FormaTrama(-1, QStringLiteral("8000")));
        if (rebut.contains("010000")) hub.escriu(FormaTrama(0, QStringLiteral("8000")));
        if (rebut.contains("014300")) hub.escriu(FormaTrama(0, QStringLiteral("B20600810A006300")));
    });
    respon.start(1);

    std::vector<double> carregues;
    for (auto _ : state) {
        frmTorns torns(c.context);
        const auto inici = Rellotge::now();
        torns.Form_Load();
        const auto fi = Rellotge::now();
        if (!torns.Comunicacions) std::abort();
        carregues.push_back(microsegons(inici, fi));
        state.SetIterationTime(microsegons(inici, fi) / 1e6);
        state.counters["open_tickets"] = torns.rsTiquets()->recordCount();
        state.counters["passages_today"] = torns.decisio().rsRegistre().recordCount();
        torns.Finalitza();
    }
    state.counters["load_p50_ms"] = percentil(carregues, 0.5) / 1000.0;
    state.counters["load_max_ms"] = *std::max_element(carregues.begin(), carregues.end()) / 1000.0;
}

}  // namespace

BENCHMARK(BM_TarjaAObertura)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VintTorns)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_CarregaConsola)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
