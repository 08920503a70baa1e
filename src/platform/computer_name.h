// The workstation's computer name, which keys the per-computer rows (printers,
// mail) and picks the turnstile computer. Stock installs often share a host
// name: where one computer must never act for another (a half-done
// remittance), the name goes with the installation's id
// (platform/installation_id.h).
#pragma once

#include <QString>

namespace orvalda {

// The host name up to its first ".", in capitals and at most 31 characters,
// the form per-computer rows are keyed by; "" when the system cannot give it.
QString NomOrdinador();

// The same rule over a given host name, for callers that already hold one.
QString NomOrdinadorDe(const QByteArray& hostName);

}  // namespace orvalda
