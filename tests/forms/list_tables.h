// The list and display-name tables as the model database defines them, and a
// small members table to list, for the forms tests.
#pragma once

#include <QStringList>

namespace orvalda::test {

inline QStringList listTables() {
    return {
        "CREATE TABLE SeleccioLlistes (Llista Text (50) COLLATE NOCASE NOT NULL PRIMARY KEY, SQL LongText)",
        "CREATE TABLE Llistes (Llista Text (50) COLLATE NOCASE NOT NULL, NumCamp SmallInt NOT NULL, "
        "NomCamp Text (255) COLLATE NOCASE, Titol Text (50) COLLATE NOCASE, Tamany Long DEFAULT 1000, "
        "OrdreInicial Logical DEFAULT 0, PRIMARY KEY (Llista, NumCamp))",
        "CREATE TABLE LlistesPossibles (Llista Text (50) COLLATE NOCASE NOT NULL PRIMARY KEY)",
        "CREATE TABLE NomCamps (NomCamp Text (64) COLLATE NOCASE NOT NULL PRIMARY KEY, "
        "Traduccio0 Text (100) COLLATE NOCASE)",
    };
}

inline QStringList memberTables() {
    return {
        "CREATE TABLE TipusSoci (CodiTipus Long NOT NULL PRIMARY KEY, Descripcio Text (30) COLLATE NOCASE)",
        "CREATE TABLE Socis (CodiSoci Long NOT NULL PRIMARY KEY, Nom Text (40) COLLATE NOCASE, "
        "CodiTipus Long, Quota Currency, Alta DateTime, Dins Logical DEFAULT 0, Notes LongText)",
        "INSERT INTO TipusSoci VALUES (1, 'Diürn'), (2, 'Nocturn')",
        "INSERT INTO Socis VALUES (10, 'Anna Puig', 1, 1234.5, '2026-01-02 00:00:00', -1, 'nota a'), "
        "(20, 'Pere Vila', 2, 30, NULL, 0, 'nota b'), "
        "(30, 'O''Neil Roca', 1, 12.25, '2026-03-04 00:00:00', NULL, NULL), "
        "(40, 'Marta 1250', 2, 45, '2025-12-17 00:00:00', 0, 'nota d')",
    };
}

}  // namespace orvalda::test
