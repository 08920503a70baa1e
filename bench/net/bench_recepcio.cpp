// The update download's reception and the signed-file check.
//
//   build/bench/net/bench_recepcio [--benchmark_filter=...]
//
// Reception: 100 MB sent over loopback by a plain socket server in a thread,
// read with a QTcpSocket on the event loop as the update window reads it (the
// same read buffer): the response reader writing the body to its temporary
// file and committing it (flushed to disk), once with Content-Length and once
// in 64 KB chunks. In the same run the same bytes are read by a bare
// QTcpSocket that only counts them; "over_bare" is our time over that one's,
// most of the difference being the file written and flushed.
// Check: a 50 MB file hashed and looked up in a signed manifest, against the
// `sha256sum` program on the same file; "over_sha256sum" is our time over its.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "platform/replacing_file.h"
#include "net/frm_actualitzar_per_web.h"
#include "net/resposta_http.h"
#include "platform/signed_files.h"

namespace {

constexpr qsizetype kRebuda = 100 * 1000 * 1000;
constexpr qsizetype kVerificada = 50 * 1000 * 1000;

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(38);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

const QByteArray& cos() {
    static const QByteArray bytes = randomBytes(kRebuda);
    return bytes;
}

QByteArray ambLongitud() {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(cos().size()) + "\r\nConnection: close\r\n\r\n" +
           cos();
}

QByteArray fragmentada() {
    QByteArray out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    constexpr qsizetype kTros = 64 * 1024;
    for (qsizetype at = 0; at < cos().size(); at += kTros) {
        const qsizetype n = qMin(kTros, cos().size() - at);
        out += QByteArray::number(n, 16) + "\r\n" + cos().mid(at, n) + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// Serves `resposta` to one connection after reading its request, then closes.
class Servidor {
public:
    explicit Servidor(QByteArray resposta) : resposta_(std::move(resposta)) {
        escolta_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in adreca{};
        adreca.sin_family = AF_INET;
        adreca.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(escolta_, reinterpret_cast<sockaddr*>(&adreca), sizeof adreca);
        ::listen(escolta_, 1);
        socklen_t mida = sizeof adreca;
        ::getsockname(escolta_, reinterpret_cast<sockaddr*>(&adreca), &mida);
        port_ = ntohs(adreca.sin_port);
        fil_ = std::thread([this] {
            const int client = ::accept(escolta_, nullptr, nullptr);
            char peticio[4096];
            QByteArray rebut;
            while (!rebut.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(client, peticio, sizeof peticio, 0);
                if (n <= 0) break;
                rebut.append(peticio, n);
            }
            for (qsizetype at = 0; at < resposta_.size();) {
                const ssize_t n =
                    ::send(client, resposta_.constData() + at, size_t(resposta_.size() - at), MSG_NOSIGNAL);
                if (n <= 0) break;
                at += n;
            }
            ::close(client);
        });
    }
    ~Servidor() {
        fil_.join();
        ::close(escolta_);
    }
    quint16 port() const { return port_; }

private:
    QByteArray resposta_;
    int escolta_ = -1;
    quint16 port_ = 0;
    std::thread fil_;
};

// Seconds to receive one response; `llegeix` takes each piece as it arrives.
double rep(const QByteArray& resposta, const std::function<void(const QByteArray&)>& llegeix) {
    Servidor servidor(resposta);
    QTcpSocket socol;
    socol.setReadBufferSize(orvalda::frmActualitzarPerWeb::kMidaBufferLectura);  // as the window reads
    QEventLoop bucle;
    QObject::connect(&socol, &QTcpSocket::connected, [&] { socol.write("GET /x HTTP/1.1\r\nHost: b\r\n\r\n"); });
    QObject::connect(&socol, &QTcpSocket::readyRead, [&] { llegeix(socol.readAll()); });
    QObject::connect(&socol, &QTcpSocket::disconnected, &bucle, &QEventLoop::quit);
    QElapsedTimer rellotge;
    rellotge.start();
    socol.connectToHost(QStringLiteral("127.0.0.1"), servidor.port());
    bucle.exec();
    llegeix(socol.readAll());
    return double(rellotge.nsecsElapsed()) / 1e9;
}

double repAmbLector(const QByteArray& resposta, const QString& desti) {
    orvalda::ReplacingFile fitxer(desti);
    orvalda::RespostaHttp lector([&](const char* b, qint64 n) { fitxer.write(b, n); },
                                 orvalda::kMidaMaximaArxiuActualitzacio);
    const double segons = rep(resposta, [&](const QByteArray& b) { lector.rep(b); });
    if (!lector.completa()) throw std::runtime_error("incomplete response");
    fitxer.commit();
    return segons;
}

void Recepcio100MB(benchmark::State& state, bool fragments) {
    const QByteArray resposta = fragments ? fragmentada() : ambLongitud();
    QTemporaryDir carpeta;
    double nostre = 0, nu = 0;
    for (auto _ : state) {
        const double o = repAmbLector(resposta, carpeta.filePath(QStringLiteral("rebut.vkz")));
        qint64 comptats = 0;
        nu += rep(resposta, [&](const QByteArray& b) { comptats += b.size(); });
        benchmark::DoNotOptimize(comptats);
        state.SetIterationTime(o);
        nostre += o;
    }
    state.SetBytesProcessed(state.iterations() * kRebuda);
    state.counters["over_bare"] = nostre / nu;
}

void Reception100MB_WithLength(benchmark::State& state) { Recepcio100MB(state, false); }
void Reception100MB_Chunked(benchmark::State& state) { Recepcio100MB(state, true); }

void Verification50MB(benchmark::State& state) {
    QTemporaryDir carpeta;
    const QString fitxer = carpeta.filePath(QStringLiteral("Orvalda"));
    QFile f(fitxer);
    f.open(QIODevice::WriteOnly);
    f.write(randomBytes(kVerificada));
    f.close();
    double nostre = 0, sha256sum = 0;
    for (auto _ : state) {
        QElapsedTimer rellotge;
        rellotge.start();
        const QByteArray digest = orvalda::Sha256::ofFile(fitxer);
        benchmark::DoNotOptimize(digest);
        const double o = double(rellotge.nsecsElapsed()) / 1e9;
        rellotge.restart();
        QProcess programa;
        programa.start(QStringLiteral("sha256sum"), {fitxer});
        programa.waitForFinished(-1);
        sha256sum += double(rellotge.nsecsElapsed()) / 1e9;
        state.SetIterationTime(o);
        nostre += o;
    }
    state.SetBytesProcessed(state.iterations() * kVerificada);
    state.counters["over_sha256sum"] = nostre / sha256sum;
}

}  // namespace

BENCHMARK(Reception100MB_WithLength)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Reception100MB_Chunked)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Verification50MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
