// The core tables the turnstile console reads and writes (members, member
// types, receipts, passages), with the columns the system uses, for tests and
// benchmarks that need a real data file.
#pragma once

#include <QStringList>

namespace orvalda::test {

// The statements are meant to run in list order on an empty database, since each index needs its
// table to exist. Callers may append their own INSERTs to the list. Those written without column
// names, such as a five-value row for TipusSoci, depend on the column order here, so adding or
// moving a column breaks them. No foreign keys are declared: a member row can name a type that has
// no row in TipusSoci.
inline QStringList taulesNucli() {
    // Text columns keep leading zeros, so '00001' and '0777' are not turned into numbers, and
    // SQLite does not enforce the lengths in brackets. With NOCASE, the keys 'GEN' and 'gen'
    // collide. The index names are quoted because an unquoted dot would be read as a database name
    // before the index name. Neither Tarja nor the passages are unique, so duplicates are
    // accepted; a receipt is unique only by Serie and NumFactura together.
    return {
        "CREATE TABLE TipusSoci (TipusSoci Text (20) COLLATE NOCASE NOT NULL PRIMARY KEY, "
        "Descripcio Text (50) COLLATE NOCASE, HoraEntradaMinima DateTime, HoraEntradaMaxima DateTime, "
        "DiesAcces Text (7) COLLATE NOCASE)",

        "CREATE TABLE Socis (CodiSoci Text (5) COLLATE NOCASE NOT NULL PRIMARY KEY, Nom Text (50) COLLATE NOCASE, "
        "Cognom1 Text (50) COLLATE NOCASE, Cognom2 Text (50) COLLATE NOCASE, Matricula Text (10) COLLATE NOCASE, "
        "NumeroCarnet SmallInt, Tarja Text (20) COLLATE NOCASE, TipusSoci Text (20) COLLATE NOCASE, "
        "TipusQuota Text (20) COLLATE NOCASE, FormaPagament Double, CobrarExcesos Text (1) COLLATE NOCASE, "
        "Descompte Double, DataAlta DateTime, DataBaixa DateTime, DataSignaturaMandat DateTime, Dins Logical, "
        "PassarPerRecepcio Logical, OffLine Logical, PrimerRebut Logical, PersonaFisica Logical, "
        "CodiBanc Text (4) COLLATE NOCASE, CodiAgencia Text (4) COLLATE NOCASE, DC Text (2) COLLATE NOCASE, "
        "Compte Text (10) COLLATE NOCASE, IBAN Text (34) COLLATE NOCASE, BIC Text (11) COLLATE NOCASE, "
        "RefMandat Text (35) COLLATE NOCASE, NIF Text (10) COLLATE NOCASE, Adreca Text (50) COLLATE NOCASE, "
        "Poblacio Text (50) COLLATE NOCASE, CP Text (5) COLLATE NOCASE, Telefon Text (9) COLLATE NOCASE, "
        "Model Text (50) COLLATE NOCASE, Diposit Text (8) COLLATE NOCASE, Observacions LongText COLLATE NOCASE)",
        "CREATE INDEX \"Socis.Tarja\" ON Socis (Tarja)",

        "CREATE TABLE Rebuts (CodiSoci Text (5) COLLATE NOCASE, Serie Text (5) COLLATE NOCASE NOT NULL, "
        "NumFactura Text (10) COLLATE NOCASE NOT NULL, Data DateTime, Import Currency, FormaPagament Double, "
        "CodiBancFact Text (10) COLLATE NOCASE, Impres Logical, Marca Text (10) COLLATE NOCASE, "
        "DataCobrament DateTime, DataImpagament DateTime, PRIMARY KEY (Serie, NumFactura))",

        "CREATE TABLE RegistreEntrades (CodiSoci Text (5) COLLATE NOCASE, DataRegistre DateTime, "
        "HoraEntrada DateTime, Torn SmallInt, Correcte Logical, Perque Text (50) COLLATE NOCASE, Exces Currency, "
        "FacturatOBorrat Logical, Serie Text (5) COLLATE NOCASE, NumFactura Text (10) COLLATE NOCASE)",
        "CREATE INDEX \"RegistreEntrades.DataRegistre\" ON RegistreEntrades (DataRegistre)",
        "CREATE INDEX \"RegistreEntrades.CodiSoci\" ON RegistreEntrades (CodiSoci)",
    };
}

}  // namespace orvalda::test
