// The mail sender with a 50 MB attachment, sent to aiosmtpd on loopback.
//
//   build/bench/net/bench_mail_send [--benchmark_filter=...]
//
// The same message (the bytes the server received from us) is then sent by
// Python's smtplib to the same server in the same run; "ours_over_smtplib"
// is our time over smtplib's (below 1: ours is faster). Both include the
// server's own work, which dominates on loopback.
// "max_loop_gap_ms": the longest the event loop went without running a 10 ms
// timer during our send (the window stays responsive while it is small).
// "peak_rss_growth_MB": how much the process's peak resident memory grew
// during the send (block by block, it stays far below the file's size).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>

#include "aiosmtpd_peer.h"
#include "net/cls_enviar_correu.h"
#include "platform/clock.h"
#include "platform/settings_store.h"

namespace {

constexpr qint64 kAttachmentBytes = 50 * 1000 * 1000;

// The process's peak resident memory so far, in kB.
qint64 peakResidentKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

bool writeRandomFile(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QRandomGenerator random(7);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += block.size()) {
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        file.write(block.constData(), std::min<qint64>(block.size(), size - written));
    }
    return true;
}


// smtplib's time to send the file's bytes as a message, in seconds.
double smtplibSeconds(quint16 port, const QString& message) {
    QProcess python;
    python.start(SYSTEM_PYTHON3,
                 {"-c",
                  "import smtplib, sys, time\n"
                  "data = open(sys.argv[2], 'rb').read()\n"
                  "start = time.monotonic()\n"
                  "with smtplib.SMTP('127.0.0.1', int(sys.argv[1])) as s:\n"
                  "    s.sendmail('caixa@parquing.test', ['anna@client.test'], data)\n"
                  "print(time.monotonic() - start)\n",
                  QString::number(port), message});
    python.waitForFinished(600000);
    return python.readAllStandardOutput().trimmed().toDouble();
}

void Send_50MBAttachment_ToAiosmtpd(benchmark::State& state) {
    QTemporaryDir dir;
    const QString attachment = dir.filePath("copia.bin");
    if (!writeRandomFile(attachment, kAttachmentBytes)) {
        state.SkipWithError("cannot write the attachment");
        return;
    }
    QDir().mkpath(dir.filePath("out"));
    AiosmtpdPeer peer(dir.filePath("out"));
    if (peer.port() == 0) {
        state.SkipWithError("aiosmtpd did not start");
        return;
    }
    orvalda::SettingsStore settings(dir.filePath("user"), dir.filePath("machine"));
    orvalda::SystemClock clock;
    double ours = 0, theirs = 0;
    qint64 maxGapMs = 0, rssGrowthKb = 0;
    int received = 0;  // messages the server has written, ours and smtplib's
    for (auto _ : state) {
        orvalda::clsEnviarCorreu sender(settings, clock);
        sender.setSMTPHostValidation(0);
        sender.setSMTPHost("127.0.0.1");
        sender.setSMTPPort(peer.port());
        sender.setFrom("caixa@parquing.test");
        sender.setRecipient("anna@client.test");
        sender.setSubject("Còpia de seguretat");
        sender.setMessage("Còpia adjunta.");
        sender.setAttachment(attachment);
        bool succeeded = false;
        QObject::connect(&sender, &orvalda::clsEnviarCorreu::SendSuccesful, [&] { succeeded = true; });

        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            maxGapMs = std::max(maxGapMs, sinceTick.restart());
        });
        const qint64 rssBefore = peakResidentKb();
        sinceTick.start();
        ticker.start();
        const auto start = std::chrono::steady_clock::now();
        sender.Send();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ticker.stop();
        rssGrowthKb = std::max(rssGrowthKb, peakResidentKb() - rssBefore);
        if (!succeeded) {
            state.SkipWithError("the send failed");
            return;
        }
        state.SetIterationTime(seconds);
        ours += seconds;
        theirs += smtplibSeconds(peer.port(), dir.filePath(QString("out/message-%1.eml").arg(++received)));
        ++received;
    }
    state.SetBytesProcessed(state.iterations() * kAttachmentBytes);
    state.counters["ours_over_smtplib"] = theirs > 0 ? ours / theirs : 0;
    state.counters["max_loop_gap_ms"] = static_cast<double>(maxGapMs);
    state.counters["peak_rss_growth_MB"] = static_cast<double>(rssGrowthKb) / 1024.0;
}
BENCHMARK(Send_50MBAttachment_ToAiosmtpd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
