#include "platform/bounded_xml.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <optional>
#include <vector>

namespace orvalda {
namespace {

// The encoding the XML declaration names, "" when it names none. The
// declaration is ASCII whatever the encoding that follows it.
QByteArray declaredEncoding(const QByteArray& bytes) {
    if (!bytes.startsWith("<?xml")) return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0 || end > 1024) return {};
    static const QRegularExpression encoding(QStringLiteral("\\sencoding\\s*=\\s*[\"']([A-Za-z][A-Za-z0-9._-]*)[\"']"));
    const QRegularExpressionMatch match = encoding.match(QString::fromLatin1(bytes.left(end)));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

bool isSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n';
}

int lineAt(const QString& text, qsizetype at) {
    return static_cast<int>(QStringView(text).left(at).count(QLatin1Char('\n'))) + 1;
}

// Goes through the markup once and says what is past the bounds. Markup that
// is not well formed ends the look: the stream reader stops there as well,
// with its own error, having read only what was looked through.
class MarkupCount {
public:
    MarkupCount(const QString& text, const XmlLimits& limits) : text_(text), limits_(limits) {}

    std::optional<QString> overLimit() {
        const qsizetype n = text_.size();
        while (i_ < n) {
            i_ = text_.indexOf(QLatin1Char('<'), i_);
            if (i_ < 0) return std::nullopt;
            if (at("<!--")) {
                if (!skipPast("-->", 4)) return std::nullopt;
            } else if (at("<![CDATA[")) {
                if (!skipPast("]]>", 9)) return std::nullopt;
            } else if (at("<!DOCTYPE")) {
                return QStringLiteral("El fitxer declara un tipus de document (DOCTYPE, línia %1): un fitxer del "
                                      "banc no en porta.")
                    .arg(lineAt(text_, i_));
            } else if (at("<!")) {
                return std::nullopt;
            } else if (at("<?")) {
                if (!skipPast("?>", 2)) return std::nullopt;
            } else if (at("</")) {
                if (!skipPast(">", 2)) return std::nullopt;
                if (!declaredPerLevel_.empty()) {
                    inScope_ -= declaredPerLevel_.back();
                    declaredPerLevel_.pop_back();
                }
            } else {
                std::optional<QString> over;
                if (!startTag(over)) return over;
            }
        }
        return std::nullopt;
    }

private:
    bool at(const char* markup) const { return QStringView(text_).mid(i_).startsWith(QLatin1StringView(markup)); }

    // Moves past the next `end` from `from` characters on; false when there is none.
    bool skipPast(const char* end, qsizetype from) {
        const qsizetype found = text_.indexOf(QLatin1StringView(end), i_ + from);
        if (found < 0) return false;
        i_ = found + static_cast<qsizetype>(qstrlen(end));
        return true;
    }

    void skipSpaces() {
        while (i_ < text_.size() && isSpace(text_[i_])) ++i_;
    }

    // Name characters as far as what ends a name in a tag.
    QStringView name() {
        const qsizetype start = i_;
        while (i_ < text_.size()) {
            const QChar c = text_[i_];
            if (isSpace(c) || c == QLatin1Char('=') || c == QLatin1Char('>') || c == QLatin1Char('/')) break;
            ++i_;
        }
        return QStringView(text_).mid(start, i_ - start);
    }

    // One start tag, from its "<": false when the look ends here, with
    // `over` set when something is past a bound.
    bool startTag(std::optional<QString>& over) {
        const qsizetype tag = i_;
        ++i_;
        if (name().isEmpty()) return false;
        int attributes = 0;
        int declared = 0;
        for (;;) {
            skipSpaces();
            if (i_ >= text_.size()) return false;
            const QChar c = text_[i_];
            if (c == QLatin1Char('>') || c == QLatin1Char('/')) {
                // An element closed at once is as deep as one left open.
                if (static_cast<qsizetype>(declaredPerLevel_.size()) >= limits_.depth) {
                    over = QStringLiteral("L'element de la línia %1 és a més de %2 nivells de profunditat.")
                               .arg(lineAt(text_, tag))
                               .arg(limits_.depth);
                    return false;
                }
            }
            if (c == QLatin1Char('>')) {
                ++i_;
                declaredPerLevel_.push_back(declared);
                inScope_ += declared;
                return true;
            }
            if (c == QLatin1Char('/')) {
                if (i_ + 1 >= text_.size() || text_[i_ + 1] != QLatin1Char('>')) return false;
                i_ += 2;
                return true;
            }
            const QStringView attribute = name();
            if (attribute.isEmpty()) return false;
            if (++attributes > limits_.attributesPerElement) {
                over = QStringLiteral("L'element de la línia %1 té més de %2 atributs.")
                           .arg(lineAt(text_, tag))
                           .arg(limits_.attributesPerElement);
                return false;
            }
            if (attribute == QLatin1String("xmlns") || attribute.startsWith(QLatin1String("xmlns:"))) {
                if (inScope_ + ++declared > limits_.namespacesInScope) {
                    over = QStringLiteral("A la línia %1 hi ha més de %2 espais de noms declarats alhora.")
                               .arg(lineAt(text_, tag))
                               .arg(limits_.namespacesInScope);
                    return false;
                }
            }
            skipSpaces();
            if (i_ >= text_.size() || text_[i_] != QLatin1Char('=')) return false;
            ++i_;
            skipSpaces();
            if (i_ >= text_.size()) return false;
            const QChar quote = text_[i_];
            if (quote != QLatin1Char('"') && quote != QLatin1Char('\'')) return false;
            const qsizetype close = text_.indexOf(quote, i_ + 1);
            if (close < 0) return false;
            i_ = close + 1;
        }
    }

    const QString& text_;
    const XmlLimits& limits_;
    qsizetype i_ = 0;
    // Namespace declarations of each open element (one entry an element, so
    // its size is the depth), and their sum.
    std::vector<int> declaredPerLevel_;
    int inScope_ = 0;
};

}  // namespace

XmlDocument PrepareXml(const QByteArray& bytes, const XmlLimits& limits) {
    XmlDocument document;
    // A byte-order mark, or a first "<" in two or four bytes, says the
    // encoding; otherwise the declaration does, and UTF-8 without one.
    QStringDecoder decoder;
    if (const auto found = QStringConverter::encodingForData(bytes, u'<')) {
        decoder = QStringDecoder(*found);
    } else {
        const QByteArray declared = declaredEncoding(bytes);
        decoder = declared.isEmpty() ? QStringDecoder(QStringConverter::Utf8) : QStringDecoder(declared.constData());
        if (!decoder.isValid()) {
            document.refusal =
                QStringLiteral("El fitxer declara la codificació %1, que no es pot llegir.").arg(QString::fromLatin1(declared));
            return document;
        }
    }
    document.text = decoder.decode(bytes);
    if (decoder.hasError()) {
        document.text.clear();
        document.refusal = QStringLiteral("El fitxer té bytes que no són text de la seva codificació (%1).")
                               .arg(QString::fromLatin1(decoder.name()));
        return document;
    }
    if (const std::optional<QString> over = MarkupCount(document.text, limits).overLimit()) {
        document.text.clear();
        document.refusal = *over;
    }
    return document;
}

}  // namespace orvalda
