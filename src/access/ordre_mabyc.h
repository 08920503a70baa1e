// Frames of the polled turnstile line ("Mabyc"): the turnstiles share one
// serial line and are told apart by their number, written "1" to "20". The
// console polls each one with ENQ and its number; a turnstile answers ACK
// alone, or STX, what it read, ETX. Commands go as US, number, STX, command
// text, ETX and a check character: the exclusive-or of the command text's
// character codes (address and control characters left out).
//
// Plain functions over bytes, shared by the console, its tests and benchmarks.
#pragma once

#include <QByteArray>
#include <QString>

namespace orvalda::mabyc {

inline constexpr char kUS = 0x1F;
inline constexpr char kSTX = 0x02;
inline constexpr char kETX = 0x03;
inline constexpr char kENQ = 0x05;
inline constexpr char kACK = 0x06;

// Commands to a turnstile: back to its initial state, let the member
// through (sent twice), refuse.
inline const QString kInicia = QStringLiteral("A");
inline const QString kDeixaPassar = QStringLiteral("P1");
inline const QString kRefusa = QStringLiteral("N");

// The turnstile's address: its number 1 to 20 without leading zero.
QByteArray AdrecaMabyc(int IndexTorn);
// The check character of a command text ("P1" gives "a").
char CaracterControl(const QString& TextOrdre);
// US, address, STX, command, ETX, check character.
QByteArray FormaOrdreMabyc(const QString& TextOrdre, int IndexTorn);
// ENQ and the address.
QByteArray FormaInterrogacio(int IndexTorn);

// What a poll answer's read text holds: from its fifth character on, the
// member number read; a text of 4 characters or fewer is not a read.
inline constexpr int kPrefixLectura = 4;

}  // namespace orvalda::mabyc
