// The polled turnstile line and the offline programming, against the hub
// simulator of tests/peers on a socat pseudo-terminal pair, on a copy of the
// built empty model database.
//
// BM_ProgramacioOffline: one programming of a turnstile with 100 cards by
// `frmOffline`: the total and the time per card (bound: 30 s in all).
//
// BM_MabycSenseTorns: a "Mabyc" console with no turnstile served, idle for
// $ORVALDA_BENCH_SEGONS seconds (default 60): its processor time as a share of
// the wall time (bound: under 1 %).
//
// BM_PasVintTorns: a "Mabyc" console serving 20 turnstiles that answer every
// poll with ACK: the time of one pass over them.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <chrono>

#include "access/frm_offline.h"
#include "access/frm_torns.h"
#include "data/connection_string.h"
#include "platform/clock.h"
#include "platform/computer_name.h"
#include "platform/serial_ports.h"
#include "platform/settings_store.h"
#include "support/silent_dialogs.h"
#include "temps_banc.h"

using namespace orvalda;
using namespace orvalda::banc;

namespace {

using Rellotge = std::chrono::steady_clock;

bool serveixFins(const std::function<bool()>& fet, int ms) {
    QElapsedTimer rellotge;
    rellotge.start();
    while (!fet()) {
        if (rellotge.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// The hub simulator (its "--mabyc" side when asked) on one end of a socat
// pair; the program opens `dispositiu`.
class Simulador {
public:
    explicit Simulador(bool mabyc) {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        if (socat.isEmpty()) throw std::runtime_error("socat is not installed");
        socat_.start(socat, {QStringLiteral("PTY,raw,echo=0,link=") + dispositiu(),
                             QStringLiteral("PTY,raw,echo=0,link=") + peer()});
        if (!serveixFins([&] { return QFileInfo::exists(dispositiu()) && QFileInfo::exists(peer()); }, 5000))
            throw std::runtime_error("socat made no pseudo-terminals");
        QStringList arguments = {QStringLiteral(ORVALDA_SOURCE_DIR "/tests/peers/hub_simulator.py")};
        if (mabyc) arguments << QStringLiteral("--mabyc");
        arguments << peer();
        // Only its readiness is read: what it prints of each byte is dropped.
        python_.setStandardOutputFile(QProcess::nullDevice());
        python_.start(QStringLiteral("/usr/bin/python3"), arguments);
        // The simulator prints READY before serving; with its output dropped,
        // a command it echoes cannot be read back, so give it a moment.
        if (!python_.waitForStarted(5000)) throw std::runtime_error("the simulator did not start");
        serveix(500);
    }
    ~Simulador() {
        python_.closeWriteChannel();
        if (!python_.waitForFinished(2000)) python_.kill();
        python_.waitForFinished(2000);
        socat_.terminate();
        if (!socat_.waitForFinished(2000)) socat_.kill();
        socat_.waitForFinished(2000);
    }
    QString dispositiu() const { return carpeta_.filePath(QStringLiteral("programa")); }
    QString peer() const { return carpeta_.filePath(QStringLiteral("peer")); }

private:
    QTemporaryDir carpeta_;
    QProcess socat_;
    QProcess python_;
};

// Answers OK to everything, keeping the last message.
class Dialegs : public test::SilentDialogs {
public:
    int messageBox(const QString& text, int style, const QString& title) override {
        darrer = text;
        return test::SilentDialogs::messageBox(text, style, title);
    }
    QString darrer;
};

// A context on a fresh copy of the empty model database.
struct Estacio {
    Estacio() : context(dialegs, rellotge, settings) {
        const QString cami = carpeta.filePath(QStringLiteral("Orvalda.mdb"));
        if (!QFile::copy(QStringLiteral(BUIDA_MDB_PATH), cami)) throw std::runtime_error("no Buida.mdb");
        QFile(cami).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        context.CadenaConnexio = FormaCadenaConnexio(cami, QString());
        context.Connexio.open(context.CadenaConnexio);
    }
    QTemporaryDir carpeta;
    Dialegs dialegs;
    SettableClock rellotge{QDateTime(QDate(2026, 12, 17), QTime(10, 0))};
    SettingsStore settings{carpeta.filePath(QStringLiteral("user")), carpeta.filePath(QStringLiteral("machine"))};
    Context context;
};

void BM_ProgramacioOffline(benchmark::State& state) {
    Estacio e;
    e.context.Connexio.execute(
        QStringLiteral("INSERT INTO TipusSoci (TipusSoci, HoraEntradaMinima, HoraEntradaMaxima, DiesAcces) "
                       "VALUES ('GEN', '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'LMXJVSD')"));
    for (int s = 1; s <= 100; ++s)
        e.context.Connexio.execute(
            QStringLiteral("INSERT INTO Socis (CodiSoci, Nom, Tarja, TipusSoci, OffLine) VALUES (?, 'Soci', ?, 'GEN', -1)"),
            {Value(QStringLiteral("%1").arg(s, 5, 10, QLatin1Char('0'))), Value(QString::number(1000000 + s))});
    Simulador sim(false);
    e.context.Parametres.PortComunicacions = 1;
    setSerialDevicePath(e.settings, 1, sim.dispositiu());
    frmOffline finestra(e.context);
    double total = 0;
    for (auto _ : state) {
        e.dialegs.darrer.clear();
        const auto inici = Rellotge::now();
        finestra.Aceptar_Click();
        const double segons = std::chrono::duration<double>(Rellotge::now() - inici).count();
        if (e.dialegs.darrer != frmOffline::kCorrecte) {
            state.SkipWithError(("programming failed: " + e.dialegs.darrer.toStdString()).c_str());
            return;
        }
        state.SetIterationTime(segons);
        total += segons;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["total_s"] = total / n;
    state.counters["per_card_ms"] = 1000.0 * total / n / 100.0;
}

// The turnstile computer with hub kind "Mabyc" and `torns` turnstiles in use.
void consolaMabyc(Estacio& e, const Simulador& sim, int torns) {
    DadesParametres& p = e.context.Parametres;
    p.OrdinadorTorns = NomOrdinador();
    p.TipusTorns = QStringLiteral("Mabyc");
    p.PortComunicacions = 1;
    p.NumTarifes = 1;
    p.IdParking = QStringLiteral("12345");
    for (int i = 0; i < torns; ++i) {
        p.UtilitzarTorns[static_cast<size_t>(i)] = true;
        p.TornsTipus[static_cast<size_t>(i)] = 1;
    }
    setSerialDevicePath(e.settings, 1, sim.dispositiu());
}

void BM_MabycSenseTorns(benchmark::State& state) {
    Estacio e;
    Simulador sim(true);
    consolaMabyc(e, sim, 0);
    frmTorns consola(e.context);
    consola.Form_Load();
    consola.show();
    consola.Form_Activate();
    const int segons = segonsDemanats(60);
    for (auto _ : state) {
        const double cpu = cpuSegons();
        QElapsedTimer rellotge;
        rellotge.start();
        serveix(segons * 1000);
        state.counters["idle_cpu_pct"] =
            100.0 * (cpuSegons() - cpu) / (static_cast<double>(rellotge.elapsed()) / 1000.0);
        state.counters["timer_active"] = consola.timerInterrogarMabyc.isActive() ? 1 : 0;
    }
    consola.Finalitza();
}

void BM_PasVintTorns(benchmark::State& state) {
    Estacio e;
    Simulador sim(true);
    consolaMabyc(e, sim, kNumTorns);
    frmTorns consola(e.context);
    consola.Form_Load();
    int servits = 0;
    for (bool actiu : consola.TornActiu) servits += actiu ? 1 : 0;
    if (servits != kNumTorns) {
        state.SkipWithError("not every turnstile answered its initialisation");
        return;
    }
    int passos = 0;
    QObject::connect(&consola.mabyc(), &TornsMabyc::pasAcabat, [&] { ++passos; });
    consola.show();
    consola.Form_Activate();
    // The first pass begins as soon as the console runs; time whole passes.
    serveixFins([&] { return passos >= 1; }, 10000);
    for (auto _ : state) {
        const int abans = passos;
        const auto inici = Rellotge::now();
        serveixFins([&] { return passos > abans; }, 60000);
        state.SetIterationTime(std::chrono::duration<double>(Rellotge::now() - inici).count());
    }
    consola.Finalitza();
}

}  // namespace

BENCHMARK(BM_ProgramacioOffline)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MabycSenseTorns)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PasVintTorns)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
