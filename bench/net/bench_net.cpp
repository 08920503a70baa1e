// The mail encoder and the DNS reply parser.
//
//   build/bench/net/bench_net [--benchmark_filter=...]
//
// Base64: 100 MB encoded in the mail sender's 11,400-byte blocks, by ours and
// by QByteArray::toBase64 on the same blocks in the same run; the counter
// "ours_over_qt" is our time over Qt's (below 1: ours is faster). Qt's
// encoder writes no line breaks, ours 2 bytes per 76.
// Parser: one call on a reply that fills the 2,048-byte buffer with MX
// records, as many as fit.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QRandomGenerator>

#include <chrono>

#include "net/dns_reply.h"
#include "net/mod_correu.h"

namespace {

constexpr qsizetype kTotal = 100 * 1000 * 1000;
constexpr qsizetype kBlock = 11400;

const QByteArray& sample() {
    static const QByteArray data = [] {
        QByteArray bytes(kTotal, Qt::Uninitialized);
        QRandomGenerator random(42);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), kTotal / 4);
        return bytes;
    }();
    return data;
}

template <typename Encode>
double secondsFor(Encode encode, qsizetype& out) {
    const QByteArray& data = sample();
    const auto start = std::chrono::steady_clock::now();
    for (qsizetype at = 0; at < kTotal; at += kBlock) {
        const QByteArray block = QByteArray::fromRawData(data.constData() + at, std::min(kBlock, kTotal - at));
        out += encode(block).size();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void EncodeBase64_100MB_InMailBlocks(benchmark::State& state) {
    sample();
    double ours = 0, qt = 0;
    qsizetype out = 0;
    for (auto _ : state) {
        const double o = secondsFor([](const QByteArray& b) { return orvalda::modCorreu::EncodeBase64(b); }, out);
        const double q = secondsFor([](const QByteArray& b) { return b.toBase64(); }, out);
        state.SetIterationTime(o);
        ours += o;
        qt += q;
    }
    benchmark::DoNotOptimize(out);
    state.SetBytesProcessed(state.iterations() * kTotal);
    state.counters["ours_over_qt"] = ours / qt;
    state.counters["qt_MB_per_s"] = double(kTotal) * state.iterations() / qt / 1e6;
}
BENCHMARK(EncodeBase64_100MB_InMailBlocks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

QByteArray fullReply() {
    auto word = [](int v) { return QByteArray(1, char(v >> 8)) + char(v & 0xFF); };
    QByteArray reply = QByteArray::fromHex("123481800001000000000000") + "\x04mail\x04test" + '\0' + word(15) + word(1);
    int answers = 0;
    while (true) {
        const QByteArray name = "\x0f" + QByteArray("exchanger-") + QByteArray::number(10000 + answers).right(5) + "\xc0\x0c";
        const QByteArray data = word(answers % 50) + name;
        const QByteArray answer = QByteArray("\xc0\x0c") + word(15) + word(1) + QByteArray::fromHex("0000003c") +
                                  word(static_cast<int>(data.size())) + data;
        if (reply.size() + answer.size() > 2048) break;
        reply += answer;
        ++answers;
    }
    reply[6] = char(answers >> 8);
    reply[7] = char(answers & 0xFF);
    return reply;
}

void ParseMXResponse_Full2048ByteReply(benchmark::State& state) {
    const QByteArray reply = fullReply();
    const int answers = (static_cast<unsigned char>(reply[6]) << 8) | static_cast<unsigned char>(reply[7]);
    for (auto _ : state) {
        auto found = orvalda::dns::ParseMXResponse(reply, orvalda::dns::kHeaderSize, answers);
        benchmark::DoNotOptimize(found);
    }
    state.counters["answers"] = answers;
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(ParseMXResponse_Full2048ByteReply)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
