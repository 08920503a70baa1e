/*
 * Compresses and inflates zlib data, either in memory or between a source file and an archive
 * whose header and stored name come before the stream. The array and text calls all end in
 * compressBytes or decompressBytes. The file calls stream through read and write lambdas handed to
 * zlib_streams, and those lambdas do the counting and enforce the limits. zlib failures come back
 * as codes, while empty arrays and oversized sources throw. Each run overwrites the two size
 * members, and a file target becomes visible only through commit.
 */
#include "archive/crypto_api_and_compression.h"

#include <QFile>
#include <zlib.h>

#include <limits>
#include <new>
#include <optional>
#include <unistd.h>

#include "archive/archive_errors.h"
#include "archive/archive_header.h"
#include "archive/archive_paths.h"
#include "archive/archive_result.h"
#include "archive/input_file.h"
#include "platform/replacing_file.h"
#include "platform/windows1252.h"
#include "archive/zlib_streams.h"

namespace orvalda {
namespace {

// Sizes are kept in qint32 members and header fields, so 2147483647 is the largest that the casts
// below can carry.
constexpr qint64 kMaxSize = std::numeric_limits<qint32>::max();
constexpr qint64 kMemoryPiece = 1 << 20;

void warnEmpty(DialogPort& dialogs, const QString& text) {
    dialogs.messageBox(text, msg::OKOnly | msg::Critical, QString());
}

}  // namespace

qint32 clsCryptoAPIandCompression::compressBytes(QByteArray& data, int level) {
    if (data.size() > kMaxSize) throw Error(archive_errors::kOverflow, QStringLiteral("Massa dades per comprimir"));
    const auto n = static_cast<qint32>(data.size());
    decompressedSize_ = n;
    QByteArray buffer(zlib_streams::bufferSize(n), '\0');
    // In and out value: compress2 takes the buffer's capacity here and leaves the stream's real
    // length, to which the zero-filled buffer is then cut.
    uLongf produced = static_cast<uLongf>(buffer.size());
    const int code = compress2(reinterpret_cast<Bytef*>(buffer.data()), &produced,
                               reinterpret_cast<const Bytef*>(data.constData()), static_cast<uLong>(n), level);
    buffer.truncate(static_cast<qsizetype>(produced));
    data = buffer;
    compressedSize_ = static_cast<qint32>(data.size());
    return code;
}

// Inflates into a separate result, so the two early error returns leave data as it was. After any
// other code, data is replaced by whatever write had received, even if the stream turned out bad.
qint32 clsCryptoAPIandCompression::decompressBytes(QByteArray& data, qint32 originalSize) {
    decompressedSize_ = originalSize;
    compressedSize_ = static_cast<qint32>(std::min<qint64>(data.size(), kMaxSize));
    if (originalSize < 0) return archive_result::StreamError;
    QByteArray result;
    qint64 offset = 0;
    // Hands out data in order and returns 0 at its end: for 10 bytes and a max of 4 the calls give
    // 4, 4, 2 and 0.
    const auto read = [&](char* buffer, qint64 max) {
        const qint64 n = std::min(max, qint64(data.size()) - offset);
        std::memcpy(buffer, data.constData() + offset, static_cast<size_t>(n));
        offset += n;
        return n;
    };
    const auto write = [&](const char* bytes, qint64 size) { result.append(bytes, size); };
    int code;
    try {
        code = zlib_streams::inflateCapped(read, write, zlib_streams::bufferSize(originalSize), kMemoryPiece);
    } catch (const std::bad_alloc&) {
        return archive_result::MemError;
    }
    data = result;
    return code;
}

qint32 clsCryptoAPIandCompression::CompressByteArray(QByteArray& TheData, qint16 CompressionLevel) {
    if (TheData.isEmpty()) throw archive_errors::emptyArray();
    return compressBytes(TheData, CompressionLevel);
}

// Unlike the array call this accepts an empty text, which becomes zlib's short stream for no data.
// Text is replaced whatever the code.
qint32 clsCryptoAPIandCompression::CompressString(QString& Text, qint16 CompressionLevel) {
    QByteArray bytes = windows1252::encode(Text);
    const qint32 code = compressBytes(bytes, CompressionLevel);
    Text = windows1252::decode(bytes);
    return code;
}

qint32 clsCryptoAPIandCompression::DecompressByteArray(QByteArray& TheData, qint32 OriginalSize) {
    if (TheData.isEmpty()) throw archive_errors::emptyArray();
    return decompressBytes(TheData, OriginalSize);
}

qint32 clsCryptoAPIandCompression::DecompressString(QString& Text, qint32 OriginalSize) {
    QByteArray bytes = windows1252::encode(Text);
    const qint32 code = decompressBytes(bytes, OriginalSize);
    Text = windows1252::decode(bytes);
    return code;
}

qint32 clsCryptoAPIandCompression::CompressFile(const QString& FilePathIn, const QString& FilePathOut,
                                                qint16 CompressionLevel) {
    InputFile source(FilePathIn);
    if (source.size() == 0) {
        warnEmpty(dialogs_, QStringLiteral("Atenció: arxiu de 0 bytes."));
        return archive_result::EmptyFile;
    }
    if (source.size() > kMaxSize) throw archive_errors::sourceTooLarge(FilePathIn);
    const QByteArray name = archive_paths::storedNameOf(FilePathIn);
    // Names up to 32767 - 8 = 32759 bytes pass.
    if (name.size() > std::numeric_limits<qint16>::max() - 8) throw archive_errors::nameTooLong(FilePathIn);

    // The archive is made only once zlib has accepted the level and given its
    // first bytes; the sizes go into the header when the stream is complete.
    ArchiveHeader header = ArchiveHeader::forName(name);
    std::optional<ReplacingFile> archive;
    qint64 originalSize = 0;
    qint64 compressedSize = 0;
    // The size test above saw the file before reading began. Counting the bytes really read also
    // stops a source that grows meanwhile, before originalSize could exceed the header's qint32.
    const auto read = [&](char* buffer, qint64 max) {
        const qint64 n = source.read(buffer, max);
        originalSize += n;
        if (originalSize > kMaxSize) throw archive_errors::sourceTooLarge(FilePathIn);
        return n;
    };
    const auto write = [&](const char* bytes, qint64 size) {
        if (!archive) {
            archive.emplace(FilePathOut);
            // This first header holds the place in front of the stream. The final one is written
            // over it at offset 0, so both must encode to the same length; only the size fields
            // differ.
            const QByteArray start = header.encode();
            archive->write(start.constData(), start.size());
        }
        archive->write(bytes, size);
        compressedSize += size;
    };
    const int code = zlib_streams::deflateAll(CompressionLevel, read, write);
    source.close();
    // Both sizes are recorded before the code is looked at, so they can be read after a zlib
    // failure too. The compressed one is clamped because write does not limit it.
    decompressedSize_ = static_cast<qint32>(originalSize);
    compressedSize_ = static_cast<qint32>(std::min(compressedSize, kMaxSize));
    if (code != Z_OK) {
        if (archive) archive->discard();
        return code;
    }
    // Data that does not compress grows a little, so a source just under the limit can still give
    // a stream too long for the header field.
    if (compressedSize > kMaxSize) throw archive_errors::sourceTooLarge(FilePathIn);
    header.compressedSize = static_cast<qint32>(compressedSize);
    header.originalSize = static_cast<qint32>(originalSize);
    // A finished zlib stream is never empty, so after Z_OK write has run and archive holds a
    // value.
    archive->writeAt(0, header.encode());
    archive->commit();
    return archive_result::Ok;
}

qint32 clsCryptoAPIandCompression::DecompressFile(const QString& FilePathIn, QString& FilePathOut) {
    // Optional so that reset() can let go of the archive before it is unlinked, or before the
    // target is committed.
    std::optional<InputFile> input(std::in_place, FilePathIn);
    const qint64 size = input->size();
    if (size == 0) {
        input.reset();
        warnEmpty(dialogs_, QStringLiteral("Atenció: arxiu de 0 bytes. Ha sigut esborrat per seguretat."));
        ::unlink(QFile::encodeName(FilePathIn).constData());
        return archive_result::EmptyFile;
    }

    // The header is checked against the file's size before anything is sized
    // from it: a damaged or hostile archive ends here with nothing written.
    char fixed[ArchiveHeader::kFixedSize];
    if (input->read(fixed, ArchiveHeader::kFixedSize) != ArchiveHeader::kFixedSize)
        return archive_result::DataError;
    ArchiveHeader header = ArchiveHeader::decodeFixed(fixed);
    if (!header.fitsFileOf(size)) return archive_result::DataError;
    header.storedName.resize(header.nameLength);
    if (input->read(header.storedName.data(), header.nameLength) != header.nameLength)
        return archive_result::DataError;

    // The caller's path changes only once header and name have been read, and it keeps the full
    // file name even if inflating then fails.
    if (archive_paths::namesFolder(FilePathOut))
        FilePathOut = archive_paths::inFolder(FilePathOut, archive_paths::restoredNameOf(header.storedName));
    decompressedSize_ = header.originalSize;
    compressedSize_ = header.compressedSize;

    ReplacingFile target(FilePathOut);
    qint64 dataLeft = header.compressedSize;
    // Stops at the compressed size the header declares, so later bytes in the file never reach
    // zlib. With 100 declared and a max of 64, the calls ask for 64, then 36, then 0.
    const auto read = [&](char* buffer, qint64 max) {
        const qint64 n = input->read(buffer, std::min(max, dataLeft));
        dataLeft -= n;
        return n;
    };
    const auto write = [&](const char* bytes, qint64 count) { target.write(bytes, count); };
    const int code =
        zlib_streams::inflateCapped(read, write, zlib_streams::bufferSize(header.originalSize), kRestorePiece);
    input.reset();
    if (code != Z_OK) {
        target.discard();
        return code;
    }
    target.commit();
    return archive_result::Ok;
}

}  // namespace orvalda
