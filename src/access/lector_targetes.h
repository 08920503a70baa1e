// The desk ticket reader: a magnetic reader on a serial port of its own that
// reads the visitor's entry ticket at the pay desk. Opening powers it through
// its RTS and DTR lines and waits for its banner; afterwards it sends each
// reading as plain characters ending in "?": 33 for a whole ticket, 9 when
// only one side could be read.
#pragma once

#include <QString>
#include <QStringList>

#include "data/context.h"
#include "platform/serial_line.h"

namespace orvalda {

namespace lector {
inline const QString kConfiguracioPort = QStringLiteral("9600,n,8,1");
constexpr int kBufferEntrada = 1024;
constexpr int kBufferSortida = 512;
constexpr int kEsperaMs = 300;  // before and after raising the lines
inline const QString kBanner = QStringLiteral("PORTPOWER READER");
constexpr int kLlargadaCurta = 9;
constexpr int kLlargadaTiquet = 33;
inline const QString kPreguntaReintent =
    QStringLiteral("ATENCIO: Lector de targes no trobat\r¿Reintentem la inicialització?");
inline const QString kErrorLectura = QStringLiteral("Error de lectura de tarja");
inline const QString kUnaCara = QStringLiteral("Error de lectura de tarja\r\nSols té una cara i un sentit de lectura!");
}  // namespace lector

// Opens and powers the reader on the station's port `PortTarges` (0: no
// reader, and nothing is said) and waits for its banner, asking whether to
// try again when none comes. True when the reader answered; the line is then
// left open. Shows its own messages; never throws. A port that cannot be
// opened is said once per console: `avisPortMostrat` keeps whether it has
// been, so the start after every shift closing does not say it again.
// Whoever reads the line must leave it alone meanwhile: the banner is the
// start's to read.
bool IniciaLector(Context& context, SerialLine& commTarges, bool& avisPortMostrat);

// Appends what the reader sent to the gathered text and takes out every
// record it completes, in order. The text is cut at each "?", and what cannot
// belong to a record is dropped rather than kept forever: a piece of 9 or 33
// characters is a record; in a longer piece, stray characters came before
// the record, which is the ticket of its last 33 characters when they hold
// one, and otherwise a reading the reader could not complete (its last 9
// characters, a short record); a piece under 9 characters is noise. No more
// than 32 characters wait for their "?".
QStringList RecullRegistres(QString& TextLector, const QString& rebut);

}  // namespace orvalda
