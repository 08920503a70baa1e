#include "archive/zlib_streams.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace orvalda::zlib_streams {
namespace {

constexpr qint64 kInflateInputPiece = 1 << 20;

// Ends the stream however the work leaves, a writer's exception included.
struct DeflateGuard {
    z_stream* s;
    ~DeflateGuard() { deflateEnd(s); }
};
struct InflateGuard {
    z_stream* s;
    ~InflateGuard() { inflateEnd(s); }
};

// Reads until max bytes or the end of the input.
qint64 readFully(const Reader& read, char* buffer, qint64 max) {
    qint64 total = 0;
    while (total < max) {
        const qint64 n = read(buffer + total, max - total);
        if (n <= 0) break;
        total += n;
    }
    return total;
}

}  // namespace

qint64 bufferSize(qint64 n) {
    // nearbyint rounds in the default mode, to nearest with halves to even.
    return static_cast<qint64>(std::nearbyint(double(n) + double(n) * 0.01 + 12.0));
}

int deflateAll(int level, const Reader& read, const Writer& write) {
    z_stream s{};
    int err = deflateInit(&s, level);
    if (err != Z_OK) return err;
    DeflateGuard guard{&s};

    // One piece is read ahead, so the last piece goes in with Z_FINISH exactly
    // as the whole input goes into compress2; the output buffer takes any
    // piece whole, so stored blocks are never cut short by a full buffer.
    auto current = std::make_unique_for_overwrite<char[]>(kDeflateInputPiece);
    auto next = std::make_unique_for_overwrite<char[]>(kDeflateInputPiece);
    const qint64 outSize = qint64(deflateBound(&s, kDeflateInputPiece)) + 1024;
    auto out = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(outSize));
    qint64 have = readFully(read, current.get(), kDeflateInputPiece);
    for (;;) {
        const qint64 following = have < kDeflateInputPiece ? 0 : readFully(read, next.get(), kDeflateInputPiece);
        const int flush = following == 0 ? Z_FINISH : Z_NO_FLUSH;
        s.next_in = reinterpret_cast<Bytef*>(current.get());
        s.avail_in = static_cast<uInt>(have);
        do {
            s.next_out = reinterpret_cast<Bytef*>(out.get());
            s.avail_out = static_cast<uInt>(outSize);
            err = deflate(&s, flush);
            if (err == Z_STREAM_ERROR) return err;
            const qint64 produced = outSize - s.avail_out;
            if (produced > 0) write(out.get(), produced);
        } while (s.avail_out == 0 || (flush == Z_FINISH && err != Z_STREAM_END));
        if (flush == Z_FINISH) return Z_OK;
        std::swap(current, next);
        have = following;
    }
}

int inflateCapped(const Reader& read, const Writer& write, qint64 cap, qint64 outputPiece) {
    z_stream s{};
    int err = inflateInit(&s);
    if (err != Z_OK) return err;
    InflateGuard guard{&s};

    auto in = std::make_unique_for_overwrite<char[]>(kInflateInputPiece);
    const qint64 outSize = std::max<qint64>(1, std::min(cap, outputPiece));
    auto out = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(outSize));
    qint64 left = cap;  // output room not yet handed to zlib
    qint64 given = 0;   // room handed over for the current piece
    bool inputOver = false;
    s.avail_out = 0;
    s.avail_in = 0;
    // The loop of uncompress, with the output going out piece by piece.
    do {
        if (s.avail_out == 0) {
            if (given > 0) write(out.get(), given);
            given = std::min(outSize, left);
            left -= given;
            s.next_out = reinterpret_cast<Bytef*>(out.get());
            s.avail_out = static_cast<uInt>(given);
        }
        if (s.avail_in == 0 && !inputOver) {
            const qint64 n = readFully(read, in.get(), kInflateInputPiece);
            inputOver = n == 0;
            s.next_in = reinterpret_cast<Bytef*>(in.get());
            s.avail_in = static_cast<uInt>(n);
        }
        err = inflate(&s, Z_NO_FLUSH);
    } while (err == Z_OK);
    // What a failing stream produced goes out too, as uncompress leaves it in
    // its buffer; the callers that write files throw it away.
    const qint64 filled = given - s.avail_out;
    if (filled > 0) write(out.get(), filled);

    if (err == Z_STREAM_END) return Z_OK;
    if (err == Z_NEED_DICT) return Z_DATA_ERROR;
    if (err == Z_BUF_ERROR && left + s.avail_out > 0) return Z_DATA_ERROR;
    return err;
}

}  // namespace orvalda::zlib_streams
