#include "net/mod_correu.h"

#include "platform/windows1252.h"

namespace orvalda::modCorreu {
namespace {

constexpr char kBase64Table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kGroupsPerLine = 19;  // 76 characters
constexpr int kMaxUULineBytes = 63;

// The four 6-bit values of one group of three bytes.
struct Sextets {
    unsigned char v[4];
};

Sextets split(unsigned char b1, unsigned char b2, unsigned char b3) {
    return {{static_cast<unsigned char>(b1 >> 2), static_cast<unsigned char>(((b1 & 3) << 4) | (b2 >> 4)),
             static_cast<unsigned char>(((b2 & 15) << 2) | (b3 >> 6)), static_cast<unsigned char>(b3 & 63)}};
}

// The uuencode character of a 6-bit value: a space would be lost at a line
// end, so zero is the grave accent.
char uuChar(unsigned char value) { return value == 0 ? '`' : static_cast<char>(32 + value); }

// The value of a base64 character, -1 for "=", -2 for anything else.
int base64Value(char16_t c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return -1;
    return -2;
}

}  // namespace

QByteArray EncodeBase64(const QByteArray& bytes) {
    const qsizetype n = bytes.size();
    if (n == 0) return {};
    const qsizetype groups = (n + 2) / 3;
    const qsizetype lines = (groups + kGroupsPerLine - 1) / kGroupsPerLine;
    // One buffer of the exact size: the file encoder's blocks never grow it.
    QByteArray out(groups * 4 + lines * 2, Qt::Uninitialized);
    char* o = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype whole = n / 3;
    int onLine = 0;
    for (qsizetype g = 0; g < whole; ++g, in += 3) {
        if (onLine == kGroupsPerLine) {
            *o++ = '\r';
            *o++ = '\n';
            onLine = 0;
        }
        const unsigned char b1 = in[0], b2 = in[1], b3 = in[2];
        o[0] = kBase64Table[b1 >> 2];
        o[1] = kBase64Table[((b1 & 3) << 4) | (b2 >> 4)];
        o[2] = kBase64Table[((b2 & 15) << 2) | (b3 >> 6)];
        o[3] = kBase64Table[b3 & 63];
        o += 4;
        ++onLine;
    }
    const qsizetype rest = n - whole * 3;
    if (rest > 0) {
        if (onLine == kGroupsPerLine) {
            *o++ = '\r';
            *o++ = '\n';
        }
        const Sextets s = split(in[0], rest == 2 ? in[1] : 0, 0);
        o[0] = kBase64Table[s.v[0]];
        o[1] = kBase64Table[s.v[1]];
        o[2] = rest == 2 ? kBase64Table[s.v[2]] : '=';
        o[3] = '=';
        o += 4;
    }
    *o++ = '\r';
    *o++ = '\n';
    return out;
}

QString EncodeBase64String(const QString& text) {
    if (text.isEmpty()) return {};
    return windows1252::decode(EncodeBase64(windows1252::encode(text)));
}

QString DecodeBase64(const QString& text) {
    const QString input = QString(text).remove(QStringLiteral("\r\n"));
    QByteArray out;
    out.reserve(input.size() / 4 * 3 + 3);
    for (qsizetype at = 0; at < input.size(); at += 4) {
        int values[4] = {0, 0, 0, 0};
        int count = 4;
        for (int i = 0; i < 4; ++i) {
            // Past the end reads as "A": a short last group still gives three bytes.
            if (at + i >= input.size()) continue;
            const int v = base64Value(input.at(at + i).unicode());
            if (v == -2) return {};
            if (v == -1) {
                count = i;
                break;
            }
            values[i] = v;
        }
        const char decoded[3] = {static_cast<char>((values[0] << 2) | ((values[1] >> 4) & 3)),
                                 static_cast<char>(((values[1] & 15) << 4) | ((values[2] >> 2) & 15)),
                                 static_cast<char>(((values[2] & 3) << 6) | values[3])};
        if (count > 1) out.append(decoded, count - 1);
    }
    return windows1252::decode(out);
}

QString UUEncodeLine(const QString& text) {
    if (text.size() > kMaxUULineBytes) return {};
    const QByteArray bytes = windows1252::encode(text);
    const qsizetype n = bytes.size();
    QByteArray line;
    line.reserve(1 + (n + 2) / 3 * 4);
    line.append(uuChar(static_cast<unsigned char>(n)));
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < n; i += 3) {
        const Sextets s = split(in[i], i + 1 < n ? in[i + 1] : 0, i + 2 < n ? in[i + 2] : 0);
        for (unsigned char v : s.v) line.append(uuChar(v));
    }
    return QString::fromLatin1(line);
}

}  // namespace orvalda::modCorreu
