// The initialisation of the "Quimbra" hub as the turnstile console loads:
// the hub port opened, the hub probed, and each turnstile in use probed and
// given the configuration of its readers. Failures are told to the user;
// a turnstile that does not answer is served or dropped by the user's answer
// to the retry question.
#pragma once

#include <QString>
#include <array>

#include "data/context.h"

namespace orvalda {

class Error;
class LiniaConcentrador;

// The six configuration bytes of a turnstile with the readers it has, as 12
// hexadecimal digits: proximity "C0", magnetic "81", then "0A0063 00".
QString ConfiguracioTorn(bool proximitat, bool targes);

// "Torns: " number ": " description, the turnstile line that cannot be
// opened or written; shared by both hub kinds.
void MostraErrorPortTorns(DialogPort& dialogs, const Error& error);

// "ATENCIÓ: Error de comunicaciones amb el torn <n>" / "¿Reintentem la
// inicializació?"; whether the user answered Yes.
bool PreguntaReintent(DialogPort& dialogs, int IndexTorn);

// Opens `linia` on the hub port of the settings and initialises the hub and
// every turnstile in use; `TornActiu` says which are served. Shows its own
// messages and never throws: a line that fails leaves every turnstile unserved.
void IniciaConcentrador(Context& context, LiniaConcentrador& linia, std::array<bool, kNumTorns>& TornActiu);

}  // namespace orvalda
