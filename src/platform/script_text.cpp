/*
 * Turns script bytes into text in two tries: a strict UTF-8 decode of the whole input, then a
 * byte-for-byte Windows-1252 mapping that has a result for every byte, so decoding itself reports
 * no failure.
 */
#include "platform/script_text.h"

#include <QStringDecoder>

namespace orvalda {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unused
// places read as the replacement character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

QString fromCp1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        // The unsigned copy keeps high bytes from going negative: 0x80 takes table entry 0,
        // U+20AC, while 0xE9 lies outside the table and is its own code point, U+00E9.
        text += (u >= 0x80 && u < 0xA0) ? QChar(kCp1252High[u - 0x80]) : QChar(u);
    }
    return text;
}

}  // namespace

QString decodeScript(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // One malformed sequence anywhere sends the whole input to the fallback; the two encodings are
    // not mixed within a text.
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        return text;
    }
    return fromCp1252(bytes);
}

}  // namespace orvalda
