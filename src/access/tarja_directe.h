// The master card `TarjaDirecte`: a card that opens any turnstile with a
// magnetic reader. Its code is a secret, so `Configuracio` keeps it in the
// same salted one-way form as user passwords, with a count of iterations low
// enough for the turnstile console, which checks every card read against it,
// to stay under 10 ms a comparison. Nothing shows, logs or reads it back.
#pragma once

#include <QString>

namespace orvalda {

// Iterations of the stored form; each stored value keeps its own count.
constexpr int kIteracionsTarjaDirecte = 5000;

// The text to store for a typed master card code: "" for a code of blanks
// only (no master card), else the salted one-way form.
QString ResumTarjaDirecte(const QString& codi);

// Whether the stored value is in the one-way form. A value stored before
// the code was kept that way is the code itself.
bool TarjaDirecteResumida(const QString& desada);

// Whether the card read is the master card. No master card ("" or blanks
// stored) matches nothing, nor does an empty reading. A value still stored
// in clear matches the reading exactly, as it always did.
bool ComprovaTarjaDirecte(const QString& lectura, const QString& desada);

}  // namespace orvalda
