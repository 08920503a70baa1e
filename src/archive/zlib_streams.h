// zlib between a reader and a writer, so that neither side need hold a whole
// file: deflate that gives the very bytes of one compress2 call, and inflate
// with the output cap that the archive's recorded size allows, giving the
// codes that one uncompress call would give.
#pragma once

#include <QtGlobal>
#include <functional>

namespace orvalda::zlib_streams {

// Fills buffer with up to max bytes; fewer only at the end of the input.
using Reader = std::function<qint64(char* buffer, qint64 max)>;
// Takes bytes of output; throws to abandon the work.
using Writer = std::function<void(const char* bytes, qint64 size)>;

// The output buffer for an input of n bytes: n + n * 0.01 + 12, in double
// precision, rounded half to even. Decompression is capped by it too, so an
// archive whose stream inflates past its stated size is refused (-5).
qint64 bufferSize(qint64 n);

// Input is read in pieces of this many bytes: a multiple of the largest stored
// block, so that level 0 cuts its blocks where one compress2 call does.
constexpr qint64 kDeflateInputPiece = 16 * 65535;

// Deflates everything read, with zlib's wrapper, at level. Returns zlib's code
// (0, or -2 for a bad level before anything is written).
int deflateAll(int level, const Reader& read, const Writer& write);

// Inflates one zlib stream from read, producing at most cap bytes, handed to
// write in pieces of outputPiece bytes (the last piece holds the rest).
// Returns what uncompress would with a buffer of cap bytes: 0; -3 for damaged
// or incomplete data; -5 when the data goes past cap; -4 out of memory.
int inflateCapped(const Reader& read, const Writer& write, qint64 cap, qint64 outputPiece);

}  // namespace orvalda::zlib_streams
