// A data file as the tests and benchmarks of stations sharing it use: the
// console's core tables, members who may pass at any hour of any day (cards
// T1..Tn), the parameter table, and a table the stations save rows into
// (Moviments), filled beforehand with some rows for grids to page through.
#pragma once

#include <QString>
#include <QStringList>

#include "access/taules_nucli.h"
#include "data/connection.h"
#include "data/connection_string.h"

namespace orvalda::test {

inline void CreaFitxerCompartit(const QString& path, const QString& password, int socis, int movimentsPrevis) {
    Connection::createFile(path, password);
    Connection c;
    c.open(FormaCadenaConnexio(path, password));
    QStringList sql = taulesNucli();
    sql << "CREATE TABLE Moviments (Estacio Text (20) COLLATE NOCASE NOT NULL, Numero Long NOT NULL, "
           "Import Currency, Nota Text (20) DEFAULT 'nou', PRIMARY KEY (Estacio, Numero))"
        << "CREATE TABLE Configuracio (Parametre Text (50) COLLATE NOCASE NOT NULL PRIMARY KEY, Valor Text (255))"
        << "INSERT INTO TipusSoci VALUES ('GEN', 'General', '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'LMXJVSD')";
    Transaction tx(c, true);
    for (const QString& statement : sql) c.execute(statement);
    for (int i = 1; i <= socis; ++i)
        c.execute(QStringLiteral("INSERT INTO Socis (CodiSoci, Nom, Tarja, TipusSoci, CobrarExcesos, DataAlta, Dins, "
                                 "PassarPerRecepcio) VALUES (?, 'Soci', ?, 'GEN', '0', '2020-01-01 00:00:00', 0, 0)"),
                  {QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("T%1").arg(i)});
    for (int i = 1; i <= movimentsPrevis; ++i)
        c.execute(QStringLiteral("INSERT INTO Moviments (Estacio, Numero, Import) VALUES ('PREVI', ?, 1)"), {i});
    tx.commit();
}

}  // namespace orvalda::test
