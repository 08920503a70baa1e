// Loading of the global settings record `Parametres` from the shared
// parameter table `Configuracio` at start-up: every key with its default and
// its conversion. Numbers are stored in the euro form ("," decimal, "."
// thousands) and read that way whatever the process's locale.
#pragma once

#include <QString>
#include <optional>

#include "data/context.h"

namespace orvalda {

// Defaults of the installation for the two site values.
inline const QString kIdParkingInstallacio = QStringLiteral("00000");
// No master card unless one is configured: a built-in card code would open
// every reader turnstile of every site to whoever learnt it.
inline const QString kTarjaDirecteInstallacio = QString();

// A number typed or stored in the euro form: optional sign, digits with "."
// between thousands, "," before the decimals ("1.234,5", "-7", "16"). Nothing
// when the text is not a number.
std::optional<double> LlegeixNombre(const QString& text);

// The whole-number conversion of a stored setting: the nearest whole number,
// a half going to the even neighbour; nothing when the text is not a number
// or the value does not fit a 16-bit integer.
std::optional<int16_t> LlegeixEnter16(const QString& text);

// Fills the `Configuracio` part of `Parametres` (every shared key, in the
// order of the table, each with its default); `MinutsFacturacio` is set to 1.
// A value that does not convert takes the key's default. Never throws: a
// missing table gives every default.
void CarregaParametres(Context& context);

}  // namespace orvalda
