/*
 * Loads one computer's mail settings from its row in the database into a plain structure, turning
 * null text into empty strings and decoding the password only when SMTP login is on.
 */
#include "net/configuracio_correu.h"

#include "data/recordset.h"
#include "data/sql_helpers.h"
#include "platform/password_storage.h"

namespace orvalda {
namespace {

QString textCamp(const Recordset& fila, const QString& camp) {
    const Value valor = fila.value(camp);
    return valor.isNull() ? QString() : valor.toString();
}

}  // namespace

std::optional<ConfiguracioCorreu> LlegeixConfiguracioCorreu(Connection& connexio, const SettingsStore& settings,
                                                            const QString& ordinador) {
    Recordset fila(connexio, QStringLiteral("Select * From CorreuConfiguracio Where Ordinador = ?"),
                   {Value(ordinador)});
    // No row gives nullopt, which callers can tell from a row whose fields are empty. If several
    // rows match, only the first is read.
    if (fila.eof()) return std::nullopt;
    ConfiguracioCorreu configuracio;
    configuracio.ServidorSMTP = textCamp(fila, QStringLiteral("ServidorSMTP"));
    configuracio.AdrecaCorreu = textCamp(fila, QStringLiteral("AdrecaCorreu"));
    configuracio.NomMostrar = textCamp(fila, QStringLiteral("NomMostrar"));
    configuracio.AutentificarSMTP = ValorBoolea(fila.value(QStringLiteral("AutentificarSMTP")));
    // Without SMTP login the user name and password keep their initial values, even if the row
    // holds some.
    if (configuracio.AutentificarSMTP) {
        configuracio.UsuariSMTP = textCamp(fila, QStringLiteral("UsuariSMTP"));
        configuracio.ContrasenyaSMTP = DescodificaContrasenya(settings, textCamp(fila, QStringLiteral("ContrasenyaSMTP")));
    }
    return configuracio;
}

}  // namespace orvalda
