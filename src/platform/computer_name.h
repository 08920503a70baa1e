// The workstation's computer name, which keys the per-computer rows (printers,
// mail) and picks the turnstile computer.
#pragma once

#include <QString>

namespace orvalda {

// The host name up to its first ".", in capitals and at most 31 characters,
// the form per-computer rows are keyed by; "" when the system cannot give it.
QString NomOrdinador();

// The same rule over a given host name, for callers that already hold one.
QString NomOrdinadorDe(const QByteArray& hostName);

}  // namespace orvalda
