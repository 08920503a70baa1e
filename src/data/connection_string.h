// The ADO connection string as the system writes it:
// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<file>[;Persist Security Info=False;
//  JET OLEDB:DATABASE PASSWORD=<password>]". Keys are case-insensitive.
#pragma once

#include <QString>

namespace orvalda {

struct ConnectionString {
    QString provider;
    QString dataSource;
    QString password;  // empty when the file has none

    static ConnectionString parse(const QString& text);
};

// `CadenaConnexio` for a data file and its password: the password part is
// added only when the trimmed password is not empty, and then as stored.
QString FormaCadenaConnexio(const QString& camiDades, const QString& contrasenya);

}  // namespace orvalda
