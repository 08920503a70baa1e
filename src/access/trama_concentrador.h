// Frames of the "Quimbra" turnstile hub. Every message, both ways, is
// printable text: STX, a two-digit address ("00" the hub, "01" to "20" the
// turnstiles), a command written as hexadecimal text, a two-digit checksum
// and ETX. The checksum is the sum of the character codes of address and
// command, modulo 256, as two upper-case hexadecimal digits.
//
// These are plain functions over text, shared by the console, the offline
// programming window and their tests.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace orvalda {

inline constexpr char kSTX = 0x02;
inline constexpr char kETX = 0x03;
// The longest frame the console gathers; bytes past it without an ETX are noise.
inline constexpr int kLlargadaMaximaTrama = 1024;

// A hexadecimal digit's value: "A" to "F" and "a" to "f" give 10 to 15, a
// decimal digit its value, anything else 0.
int ValorHex(QChar c);
int ValorHex(const QString& c);
// Two hexadecimal digits as a number: first * 16 + last.
int HexAByte(const QString& text);
// The two checksum digits of `Text` (address and command).
QString CalculaChecksum(const QString& Text);

// "00" for the hub (index -1), "01" to "20" for turnstiles 0 to 19.
QString AdrecaTorn(int IndexTorn);
// The whole frame carrying `TextOrdre` to the turnstile (or hub) `IndexTorn`.
QByteArray FormaTrama(int IndexTorn, const QString& TextOrdre);

// A received frame from STX to ETX whose checksum is right. The hub may
// checksum its text as it sent it or upper-cased; either is accepted.
bool ChecksumCorrecte(const QByteArray& trama);

// A card or ticket read that the hub reports from a turnstile: "CB", the
// length as two hexadecimal digits, then that many plain characters.
struct LecturaTorn {
    int IndexTorn = 0;  // 0..19
    QString text;       // the characters read, upper-cased
};
// The read carried by `trama` (STX to ETX), or nothing when it is not one:
// wrong checksum, another command, an address outside 01 to 20, a length
// that does not match the frame.
std::optional<LecturaTorn> LlegeixLecturaTorn(const QByteArray& trama);

// Cuts the characters received into frames. A frame starts at each STX (a
// frame begun and not ended is dropped), ends at its ETX, and what follows
// waits for the next call; bytes outside a frame, and a frame with no ETX
// within `kLlargadaMaximaTrama` characters, are dropped.
class SeparadorTrames {
public:
    void afegeix(const QByteArray& rebut);
    // The next complete frame, STX to ETX included.
    std::optional<QByteArray> seguent();
    void buida();
    bool dinsTrama() const { return dinsTrama_; }

private:
    QByteArray pendent_;  // received and not yet cut
    QByteArray trama_;    // the frame being gathered
    bool dinsTrama_ = false;
};

}  // namespace orvalda
