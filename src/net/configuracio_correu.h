// The mail settings of one computer: its row of `CorreuConfiguracio`, which
// the mail window reads before every send. Nothing in the program writes the
// table (the README says how a site fills it). The password is stored in the
// protected form of platform/password_storage.h; a value that does not
// unprotect is the password as typed, so rows written by hand still work.
#pragma once

#include <QString>
#include <optional>

namespace orvalda {

class Connection;
class SettingsStore;

struct ConfiguracioCorreu {
    QString ServidorSMTP;  // "": the mail exchanger of this computer's domain
    QString AdrecaCorreu;  // sender and reply address
    QString NomMostrar;
    bool AutentificarSMTP = false;
    QString UsuariSMTP;       // "" without a login
    QString ContrasenyaSMTP;  // unprotected; "" without a login. Never shown or logged.
};

// The first row whose `Ordinador` is `ordinador` (the name bound as a value),
// nothing when there is none. Null texts read as "", a Null flag as false.
// Throws orvalda::Error when the table cannot be read.
std::optional<ConfiguracioCorreu> LlegeixConfiguracioCorreu(Connection& connexio, const SettingsStore& settings,
                                                            const QString& ordinador);

}  // namespace orvalda
