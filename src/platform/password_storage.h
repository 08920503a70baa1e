// The stored forms of the two kinds of password. The database password is
// kept in the per-user settings (`C2`) protected with the user's own key, so
// start-up can read it back; user passwords are kept in `Usuaris` as a salted
// PBKDF2-HMAC-SHA-256 hash, "count:salt:key", and are only ever compared.
// No password passes through a log or a message.
#pragma once

#include <QString>
#include <optional>

namespace orvalda {

class SettingsStore;

// Iterations for new user password hashes. Each value keeps its own count,
// so raising this later still verifies the values stored before.
constexpr int kIteracionsContrasenya = 250000;

// The text to store in `C2`: "" for a password of blanks only, else the
// trimmed password protected with the user's key (made on first use in the
// settings' user folder) as Base64. Throws orvalda::Error when there is no
// usable key.
QString CodificaContrasenya(const SettingsStore& settings, const QString& contrasenya);

// The database password from `C2`. A text that does not unprotect with this
// user's key (another user's, another machine's, typed by hand) comes back
// unchanged and is taken as the password itself.
QString DescodificaContrasenya(const SettingsStore& settings, const QString& desada);

// The value to store in `PasswordUsuari`: "" for a password of blanks only.
QString ResumContrasenya(const QString& contrasenya, int iteracions = kIteracionsContrasenya);

// Whether the typed password matches the stored `PasswordUsuari`; a Null
// stored value (nothing) matches nothing, an empty one only an empty password.
bool ComprovaContrasenya(const QString& teclejada, const std::optional<QString>& desada);

}  // namespace orvalda
