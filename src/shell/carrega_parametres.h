// Loading of the global settings record `Parametres` from the shared
// parameter table `Configuracio` at start-up: every key with its default and
// its conversion. Numbers are stored in the euro form ("," decimal, "."
// thousands) and read that way whatever the process's locale.
#pragma once

#include <QString>
#include <optional>

#include "data/context.h"
#include "data/euro_number.h"  // LlegeixNombre, LlegeixEnter16: the settings' conversions

namespace orvalda {

// Defaults of the installation for the two site values.
inline const QString kIdParkingInstallacio = QStringLiteral("00000");
// No master card unless one is configured: a built-in card code would open
// every reader turnstile of every site to whoever learnt it.
inline const QString kTarjaDirecteInstallacio = QString();

// Fills the `Configuracio` part of `Parametres` (every shared key, in the
// order of the table, each with its default); `MinutsFacturacio` is set to 1.
// A value that does not convert takes the key's default. Never throws: a
// missing table gives every default.
void CarregaParametres(Context& context);

}  // namespace orvalda
