// The archive class: turns one file into one archive file and back, and
// compresses byte arrays and texts in memory. Orvalda (backups, updates, mail
// attachments) and Plomvik both use it; it is the only writer and reader of the
// archive format (archive_header.h).
//
// Results are zlib's codes (archive_result.h), 0 for success. A 0-byte source
// or archive gives archive_result::EmptyFile after the class's own warning, and
// nothing is written. Files that cannot be found, read or written, a source of
// 2 GiB or more and a stored name that is no file name raise orvalda::Error.
// A target is replaced only by a complete new file (written beside it and
// renamed into place): any failure leaves it as it was.
//
// The encryption and signing members belong to this class as well; they share
// no state with the compression members.
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/dialog_port.h"
#include "platform/error.h"

namespace orvalda {

class clsCryptoAPIandCompression {
public:
    explicit clsCryptoAPIandCompression(DialogPort& dialogs) : dialogs_(dialogs) {}

    // Sizes of the compressed and uncompressed sides of the last operation.
    qint32 ValueCompressedSize() const { return compressedSize_; }
    qint32 ValueDecompressedSize() const { return decompressedSize_; }

    // TheData is replaced by its zlib stream (compress2 at the level). An empty
    // array raises an index-out-of-range error.
    qint32 CompressByteArray(QByteArray& TheData, qint16 CompressionLevel);
    // The text's characters as Windows-1252 bytes; the result one character per byte.
    qint32 CompressString(QString& Text, qint16 CompressionLevel);
    // TheData is replaced by the inflated bytes, at most the buffer that
    // OriginalSize allows (OriginalSize + 1 % + 12 bytes). An empty array
    // raises an index-out-of-range error; a negative OriginalSize gives -2.
    qint32 DecompressByteArray(QByteArray& TheData, qint32 OriginalSize);
    qint32 DecompressString(QString& Text, qint32 OriginalSize);

    // Writes an archive of FilePathIn at FilePathOut, replacing any file there.
    qint32 CompressFile(const QString& FilePathIn, const QString& FilePathOut, qint16 CompressionLevel);
    // Restores the archive FilePathIn at FilePathOut; a FilePathOut ending in
    // "/" (or "\") is a folder, and the stored name's last component is
    // appended to it and handed back. The archive stays in place. A damaged
    // archive gives -3 and writes nothing.
    qint32 DecompressFile(const QString& FilePathIn, QString& FilePathOut);

    // Restored files are written in pieces of this size (31 MiB).
    static constexpr qint64 kRestorePiece = 31 * 1048576;

private:
    qint32 compressBytes(QByteArray& data, int level);
    qint32 decompressBytes(QByteArray& data, qint32 originalSize);

    DialogPort& dialogs_;
    qint32 compressedSize_ = 0;
    qint32 decompressedSize_ = 0;
};

}  // namespace orvalda
