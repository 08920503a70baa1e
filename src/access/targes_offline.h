// What a "Quimbra" turnstile keeps to work offline: its configuration for
// offline work and its list of up to 100 member cards, each stored as a
// 40-bit number. Plain functions over values, used by the offline
// programming window and its tests.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace orvalda {

// The cards a turnstile's list holds.
inline constexpr int kMaximTargesOffline = 100;
// Card numbers are 40 bits wide in the turnstile.
inline constexpr std::uint64_t kLimitNumeroTarja = std::uint64_t{1} << 40;

// The six configuration bytes for offline work, as 12 hexadecimal digits:
// proximity "C8", magnetic "91", then "0A006300".
QString ConfiguracioOffline(bool proximitat, bool targes);

// A card code (`Socis.Tarja`) as the turnstile's number: a whole decimal
// number below 2^40, blanks around it allowed. Nothing for any other text:
// its highest digits would be lost and another card's number stored.
std::optional<std::uint64_t> NumeroTarjaOffline(const QString& Tarja);

// The six data bytes of a "1106" command as 12 upper-case hexadecimal digits:
// the position in the list (0..99), then the card number, 40 bits big-endian.
QString RegistreTarja(int posicio, std::uint64_t numero);

}  // namespace orvalda
