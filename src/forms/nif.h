// The Spanish tax number (NIF/DNI) with its check letter, modulus 23.
#pragma once

#include <QChar>
#include <QString>

namespace orvalda {

class DialogPort;

// The check letter for a number given as digits (any length; leading digits
// are read and the rest ignored).
QChar LletraNIF(const QString& digits);

// The NIF to store for a typed one. The text is trimmed, raised and reduced
// to digits and capitals. A text that does not start with a positive number
// (foreign residents, companies) is only reduced. Otherwise the letter is
// checked; when it is wrong or missing the user is asked whether to take the
// right one: Yes gives the number with that letter, No the typed text as it was.
QString ComprovaNIF(DialogPort& dialogs, const QString& nif);

}  // namespace orvalda
