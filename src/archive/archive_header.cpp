/*
 * Turns the header's fields into bytes and back, lowest byte first whatever the machine's own byte
 * order. A writer starts from forName, sets the two sizes and then calls encode. A reader gives
 * decodeFixed the fixed bytes and can then ask fitsFileOf whether the sizes are possible.
 */
#include "archive/archive_header.h"

#include <cstring>

namespace orvalda {
namespace {

template <typename T>
void put(QByteArray& out, T value) {
    using U = std::make_unsigned_t<T>;
    const auto u = static_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i) out.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

template <typename T>
T get(const char* bytes) {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    // Through unsigned char first: where char is signed, 0xFF would widen to -1 and its sign bits
    // would fill the higher bytes.
    for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return static_cast<T>(u);
}

}  // namespace

ArchiveHeader ArchiveHeader::forName(const QByteArray& storedName) {
    ArchiveHeader h;
    h.storedName = storedName;
    h.nameLength = static_cast<qint16>(storedName.size());
    // Fits 16 bits only for names of up to 32759 bytes (32759 + 8 = 32767).
    h.nameField = static_cast<qint16>(storedName.size() + 8);
    return h;
}

QByteArray ArchiveHeader::encode() const {
    QByteArray out;
    out.reserve(kFixedSize + storedName.size());
    put<qint16>(out, first);
    put<qint32>(out, second);
    put<qint16>(out, nameField);
    put<qint32>(out, compressedSize);
    put<qint32>(out, originalSize);
    put<qint16>(out, nameLength);
    out.append(storedName);
    return out;
}

ArchiveHeader ArchiveHeader::decodeFixed(const char* bytes) {
    ArchiveHeader h;
    h.first = get<qint16>(bytes);
    h.second = get<qint32>(bytes + 2);
    h.nameField = get<qint16>(bytes + 6);
    h.compressedSize = get<qint32>(bytes + 8);
    h.originalSize = get<qint32>(bytes + 12);
    h.nameLength = get<qint16>(bytes + 16);
    return h;
}

bool ArchiveHeader::fitsFileOf(qint64 fileSize) const {
    if (compressedSize <= 0 || originalSize < 0 || nameLength < 0) return false;
    // Added in 64 bits: 18 plus a compressed size of 2147483647 would overflow 32.
    return kFixedSize + qint64(nameLength) + qint64(compressedSize) <= fileSize;
}

}  // namespace orvalda
