/*
 * Builds, checks and reads the hub's frames, which run from STX to ETX with a two-digit checksum
 * before the end. Outgoing orders are put together by `FormaTrama`. Incoming bytes go into
 * `SeparadorTrames`, which cuts them into frames without judging their content;
 * `LlegeixLecturaTorn` then checks a frame and takes out the card reading.
 */
#include "access/trama_concentrador.h"

namespace orvalda {

// Anything that is no hexadecimal digit counts as 0, so callers that must refuse bad text have to
// test it first, as `LlegeixLecturaTorn` does.
int ValorHex(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return 0;
}

int ValorHex(const QString& c) { return c.size() == 1 ? ValorHex(c[0]) : 0; }

int HexAByte(const QString& text) {
    if (text.isEmpty()) return 0;
    return ValorHex(text.front()) * 16 + ValorHex(text.back());
}

// "01" adds 48 and 49 to 97, giving "61"; only the low byte of the sum is kept.
QString CalculaChecksum(const QString& Text) {
    unsigned suma = 0;
    for (QChar c : Text) suma += c.unicode();
    return QStringLiteral("%1").arg(suma % 256, 2, 16, QLatin1Char('0')).toUpper();
}

QString AdrecaTorn(int IndexTorn) { return QStringLiteral("%1").arg(IndexTorn + 1, 2, 10, QLatin1Char('0')); }

// Order "A" for index 0 gives the body "01A", whose codes add up to 162, so the frame is STX,
// "01AA2", ETX.
QByteArray FormaTrama(int IndexTorn, const QString& TextOrdre) {
    const QString cos = AdrecaTorn(IndexTorn) + TextOrdre;
    QByteArray trama;
    trama.append(kSTX);
    trama.append((cos + CalculaChecksum(cos)).toLatin1());
    trama.append(kETX);
    return trama;
}

bool ChecksumCorrecte(const QByteArray& trama) {
    // STX, at least one character, two checksum digits, ETX.
    if (trama.size() < 5 || trama.front() != kSTX || trama.back() != kETX) return false;
    const QString cos = QString::fromLatin1(trama.mid(1, trama.size() - 4));
    const QString rebut = QString::fromLatin1(trama.mid(trama.size() - 3, 2)).toUpper();
    // The sum depends on letter case, "a" being 32 more than "A", so a checksum made over the
    // upper-case body is accepted as well.
    return rebut == CalculaChecksum(cos) || rebut == CalculaChecksum(cos.toUpper());
}

// The shortest reading is 10 bytes, with a length of 0. A length of "0A" means 10 characters of
// text and a frame of 20.
std::optional<LecturaTorn> LlegeixLecturaTorn(const QByteArray& trama) {
    // STX, address, "CB", length, text, checksum, ETX.
    if (trama.size() < 10 || !ChecksumCorrecte(trama)) return std::nullopt;
    const QString text = QString::fromLatin1(trama).toUpper();
    if (text.mid(3, 2) != QLatin1String("CB")) return std::nullopt;
    const QString adreca = text.mid(1, 2);
    if (!adreca[0].isDigit() || !adreca[1].isDigit()) return std::nullopt;
    const int numero = adreca.toInt();
    if (numero < 1 || numero > 20) return std::nullopt;
    const QString llargada = text.mid(5, 2);
    for (QChar c : llargada)
        if (!c.isDigit() && (c < QLatin1Char('A') || c > QLatin1Char('F'))) return std::nullopt;
    const int L = HexAByte(llargada);
    // The text runs from position 8 up to the checksum: exactly L characters.
    if (text.size() != 7 + L + 3) return std::nullopt;
    // The line's numbers 1 to 20 become indexes 0 to 19; the text returned is in upper case.
    return LecturaTorn{numero - 1, text.mid(7, L)};
}

void SeparadorTrames::afegeix(const QByteArray& rebut) { pendent_.append(rebut); }

// Gives at most one frame a call, so call it until it returns nothing. A frame cut short by the
// end of the input stays in `trama_` and is continued when more bytes arrive.
std::optional<QByteArray> SeparadorTrames::seguent() {
    qsizetype i = 0;
    std::optional<QByteArray> acabada;
    for (; i < pendent_.size() && !acabada; ++i) {
        const char c = pendent_[i];
        if (c == kSTX) {
            // A new frame: whatever was gathered without its end is dropped.
            trama_.clear();
            trama_.append(c);
            dinsTrama_ = true;
        } else if (!dinsTrama_) {
            continue;
        } else {
            trama_.append(c);
            if (c == kETX) {
                acabada = trama_;
                trama_.clear();
                dinsTrama_ = false;
            } else if (trama_.size() >= kLlargadaMaximaTrama) {
                // An overlong frame is dropped, which bounds the memory used; bytes are then
                // skipped until the next STX.
                trama_.clear();
                dinsTrama_ = false;
            }
        }
    }
    // `i` has already moved past the ETX, so just the bytes examined go and those of a following
    // frame remain.
    pendent_.remove(0, i);
    return acabada;
}

// The half-gathered frame must go too, or later bytes would be joined to it.
void SeparadorTrames::buida() {
    pendent_.clear();
    trama_.clear();
    dinsTrama_ = false;
}

}  // namespace orvalda
