#include "net/missatge_mime.h"

#include <cmath>

#include "platform/windows1252.h"
#include "net/mod_correu.h"

namespace orvalda::missatge {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kFold = QStringLiteral("\r\n\t");
constexpr int kQChunk = 54;
constexpr int kBPiece = 42;
const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString stuffed(const QString& line) {
    return line.startsWith(QLatin1Char('.')) ? QLatin1Char('.') + line : line;
}

// One line, stuffed, broken into pieces of at most 998 characters.
void appendBrokenLine(QString line, QString& out) {
    line = stuffed(line);
    while (line.size() > kMaxLineLength) {
        const qsizetype blank = line.lastIndexOf(QLatin1Char(' '), kMaxLineLength - 1);
        const qsizetype pieceLength = blank >= 0 ? blank + 1 : kMaxLineLength;
        out += line.left(pieceLength);
        out += kCrLf;
        line = stuffed(line.mid(pieceLength));
    }
    out += line;
}

QString qForm(const QByteArray& bytes, const QString& charset) {
    const QString open = QStringLiteral("=?") + charset + QStringLiteral("?Q?");
    QString form, chunk;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes.at(i));
        const bool plain = (c >= 33 && c <= 60) || c == 62 || (c >= 64 && c <= 94) || (c >= 96 && c <= 126);
        if (plain) {
            chunk += QLatin1Char(static_cast<char>(c));
        } else if (c == ' ') {
            chunk += QLatin1Char('_');
        } else {
            chunk += QStringLiteral("=%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
        }
        if (chunk.size() >= kQChunk) {
            form += open + chunk + QStringLiteral("?=");
            if (i + 1 < bytes.size()) form += kFold;
            chunk.clear();
        }
    }
    if (!chunk.isEmpty()) form += open + chunk + QStringLiteral("?=");
    return form;
}

QString bForm(const QByteArray& bytes, const QString& charset) {
    const QString open = QStringLiteral("=?") + charset + QStringLiteral("?B?");
    QStringList words;
    for (qsizetype at = 0; at < bytes.size(); at += kBPiece) {
        QByteArray encoded = modCorreu::EncodeBase64(bytes.mid(at, kBPiece));
        encoded.chop(2);  // its CR LF
        words << open + QString::fromLatin1(encoded) + QStringLiteral("?=");
    }
    return words.join(kFold);
}

bool fitsLatin1(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0xFF) return false;
    return true;
}

}  // namespace

QString PrepareMessageText(const QString& text) {
    if (text.isEmpty()) return {};
    QString unified = text;
    unified.replace(kCrLf, QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    out.reserve(unified.size() + unified.size() / 16);
    const QStringList lines = unified.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) out += kCrLf;
        appendBrokenLine(lines.at(i), out);
    }
    return out;
}

bool HasEightBitCharacters(const QString& text) {
    const QByteArray bytes = windows1252::encode(text);
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) > 126) return true;
    return false;
}

QString CharsetFor(const QString& text) {
    return fitsLatin1(text) ? QStringLiteral("iso-8859-1") : QStringLiteral("windows-1252");
}

QString SingleLine(const QString& text) {
    QString line = text;
    for (QChar& c : line)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    return line;
}

QString QuotedString(const QString& text) {
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QString EncodeHeaderText(const QString& text, bool quote) {
    if (!HasEightBitCharacters(text)) return quote ? QuotedString(text) : text;
    const QString charset = fitsLatin1(text) ? QStringLiteral("ISO-8859-1") : QStringLiteral("windows-1252");
    const QByteArray bytes = windows1252::encode(text);
    const QString q = qForm(bytes, charset);
    const QString b = bForm(bytes, charset);
    return q.size() < b.size() ? q : b;
}

QString DateHeader(const QDateTime& now, const QString& timeZone) {
    const QDate date = now.date();
    return QStringLiteral("Date: ") + QLatin1String(kDayNames[date.dayOfWeek() % 7]) + QStringLiteral(", ") +
           QString::number(date.day()) + QLatin1Char(' ') + QLatin1String(kMonthNames[date.month() - 1]) +
           now.toString(QStringLiteral(" yyyy hh:mm:ss ")) + timeZone + kCrLf;
}

QString TimeZoneText(int offsetSeconds) {
    const int minutes = static_cast<int>(std::lround(offsetSeconds / 60.0));
    const int magnitude = std::abs(minutes);
    return QStringLiteral("%1%2%3")
        .arg(minutes >= 0 ? QLatin1Char('+') : QLatin1Char('-'))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

QString Boundary(const QDateTime& now) {
    const qint64 day = QDate(1899, 12, 30).daysTo(now.date());
    const auto fraction =
        static_cast<qint64>(std::llround(now.time().msecsSinceStartOfDay() / 86400000.0 * 100000000.0));
    return QStringLiteral("----_=_NextPart_000_%1.%2")
        .arg(QString::number(day, 16).toUpper().rightJustified(8, QLatin1Char('0')),
             QString::number(fraction, 16).toUpper().rightJustified(8, QLatin1Char('0')));
}

bool LinkEmbeddedFiles(QString& html, const QStringList& names, QList<bool>& embedded) {
    embedded = QList<bool>(names.size(), false);
    bool linked = false;
    for (qsizetype n = 0; n < names.size(); ++n) {
        const QString& name = names.at(n);
        if (name.isEmpty()) continue;
        const QString cid = QStringLiteral("cid:") + name;
        qsizetype p = html.indexOf(name, 0, Qt::CaseInsensitive);
        while (p >= 0) {
            const qsizetype lt = html.lastIndexOf(QLatin1Char('<'), p);
            const qsizetype gt = lt >= 0 ? html.indexOf(QLatin1Char('>'), lt) : -1;
            const qsizetype eq = html.lastIndexOf(QLatin1Char('='), p);
            qsizetype next = p + name.size();
            if (lt >= 0 && gt >= 0 && lt < p && p < gt && eq >= 0) {
                const qsizetype q = html.indexOf(QLatin1Char('"'), eq);
                const qsizetype start = (q >= 0 && q < p) ? q : eq;
                html.replace(start + 1, p + name.size() - (start + 1), cid);
                embedded[n] = true;
                linked = true;
                next = start + 1 + cid.size();
            }
            p = html.indexOf(name, next, Qt::CaseInsensitive);
        }
    }
    return linked;
}

}  // namespace orvalda::missatge
