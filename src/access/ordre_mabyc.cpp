/*
 * Builds the byte frames the console sends to the turnstiles, taking turnstile indexes that count
 * from 0 where the line counts from 1.
 */
#include "access/ordre_mabyc.h"

namespace orvalda::mabyc {

QByteArray AdrecaMabyc(int IndexTorn) { return QByteArray::number(IndexTorn + 1); }

// For "P1" the two codes 0x50 and 0x31 combine to 0x61, the letter "a"; an empty text gives 0.
char CaracterControl(const QString& TextOrdre) {
    unsigned char x = 0;
    for (const char c : TextOrdre.toLatin1()) x ^= static_cast<unsigned char>(c);
    return static_cast<char>(x);
}

QByteArray FormaOrdreMabyc(const QString& TextOrdre, int IndexTorn) {
    QByteArray trama;
    trama.append(kUS);
    trama.append(AdrecaMabyc(IndexTorn));
    trama.append(kSTX);
    trama.append(TextOrdre.toLatin1());
    trama.append(kETX);
    trama.append(CaracterControl(TextOrdre));
    return trama;
}

QByteArray FormaInterrogacio(int IndexTorn) { return kENQ + AdrecaMabyc(IndexTorn); }

}  // namespace orvalda::mabyc
