// Results of the archive operations: zlib's own return codes, unchanged, plus
// one status of ours for a 0-byte source or archive (nothing was written).
#pragma once

#include <QString>

namespace orvalda::archive_result {

constexpr int Ok = 0;            // Z_OK
constexpr int StreamError = -2;  // Z_STREAM_ERROR: a bad level or bad arguments
constexpr int DataError = -3;    // Z_DATA_ERROR: damaged data, or not an archive at all
constexpr int MemError = -4;     // Z_MEM_ERROR
constexpr int BufError = -5;     // Z_BUF_ERROR: the data is longer than the archive says
// A 0-byte source or archive. zlib never returns it, so callers can tell it
// from a success and from a zlib failure.
constexpr int EmptyFile = -100;

// A short Catalan explanation of a non-zero result, for the windows that report it.
QString Descripcio(int result);

// The message of a failed operation: "No s'ha pogut <accio> l'arxiu (codi N).
// <Descripcio>". `accio` is the verb, "comprimir" or "descomprimir".
QString MissatgeFallada(const QString& accio, int result);

}  // namespace orvalda::archive_result
