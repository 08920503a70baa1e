// The archive file's header. One archive holds one file; integers are
// little-endian two's complement:
//
//   offset 0   int16  1 (ignored on reading)
//   offset 2   int32  1 (ignored on reading)
//   offset 6   int16  N + 8 (ignored on reading)
//   offset 8   int32  C, bytes of compressed data
//   offset 12  int32  U, bytes of the original file
//   offset 16  int16  N, bytes of the stored name
//   offset 18  N bytes of stored name (Windows-1252), then C bytes of zlib stream
//
// Nothing follows the compressed data; a reader ignores anything that does.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace orvalda {

struct ArchiveHeader {
    static constexpr qint64 kFixedSize = 18;

    qint16 first = 1;           // offset 0
    qint32 second = 1;          // offset 2
    qint16 nameField = 8;       // offset 6: N + 8 as written
    qint32 compressedSize = 0;  // C
    qint32 originalSize = 0;    // U
    qint16 nameLength = 0;      // N
    QByteArray storedName;

    // A header as the writer makes it for a name and sizes.
    static ArchiveHeader forName(const QByteArray& storedName);

    // The 18 + N bytes that start the archive.
    QByteArray encode() const;

    // The fixed 18 bytes read back; the name is read separately, N bytes.
    static ArchiveHeader decodeFixed(const char* bytes);

    // Whether the sizes can describe an archive of fileSize bytes: no negative
    // size, some compressed data, and the name and data inside the file.
    bool fitsFileOf(qint64 fileSize) const;

    qint64 dataOffset() const { return kFixedSize + nameLength; }
};

}  // namespace orvalda
