// Report definitions to list, copy and move: a copy of the built Buida.mdb as
// the working file, with helpers that write a whole definition (items of the
// page and of a body, a relation, filters) and read the four tables of a
// definition back row by row with the engines' own shells.
#pragma once

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include "data/car_park_fixture.h"
#include "data/connection_string.h"
#include "data/rewrite_data_file.h"
#include "support/sqlite_cli.h"
#include "support/test_context.h"

namespace orvalda::test {

inline QString builtExportModelPath() { return QStringLiteral(MODEL_MDB_PATH); }

// A definition with `items` text items on the page, a body (number 1) with
// one field and one line, a relation of that body and two filters. Values of
// every kind the tables hold: text, numbers with decimals, yes/no, Null.
inline void EscriuInforme(Connection& db, const QString& clau, int items = 3,
                          const QString& descripcio = QString()) {
    db.execute("Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio, Impresora, InstruccioSQL, Proporcional, "
               "NumCaracters, Etiqueta, X1, Y1, DeltaX, DeltaY, NumX, NumY, ColorFons, Nivell, Categoria) "
               "Values (?, ?, 'Oficina', 'Select CodiSoci, Nom From Socis', True, 80, False, 1.5, 2.25, 70, 35.5, "
               "3, 8, 16777215, 5, 'FAC')",
               {clau, descripcio.isEmpty() ? QStringLiteral("Informe ") + clau : descripcio});
    for (int i = 1; i <= items; ++i)
        db.execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, "
                   "NomFont, MidaFont, Negreta, Alineacio, FormatNumeric) "
                   "Values (?, 0, ?, 5, ?, ?, ?, 'Arial', 8.5, True, 1, '#,##0.00')",
                   {clau, i, QStringLiteral("Texte %1 d'%2").arg(i).arg(clau), 10.25 + i, 5 * i});
    db.execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, "
               "Interliniat, InstruccioSQL) Values (?, 0, ?, 7, '1', 10, 100, 200, 250, 5, "
               "'Select CodiSoci, Import From Rebuts')",
               {clau, items + 1});
    db.execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1) "
               "Values (?, 1, 1, 6, 'Import', 20, 0)",
               {clau});
    db.execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, X1, Y1, X2, Y2, Gruix, "
               "Color) Values (?, 1, 2, 1, 10, 0, 200, 0, 2, 255)",
               {clau});
    db.execute("Insert Into ImpressionsRelacions Values (?, 0, 1, 1, 'CodiSoci', 'Rebuts.CodiSoci', ' - ')", {clau});
    db.execute("Insert Into ImpressionsFiltres Values (?, 0, 'Nom', 'Quin nom?', 2, Null, '0')", {clau});
    db.execute("Insert Into ImpressionsFiltres Values (?, 1, 'Data', 'Des de', 1, Null, '2')", {clau});
}

// The rows of one definition in the four tables, each line "table|values",
// as the engine's shell prints them (the password sent when there is one).
inline QStringList FilesInforme(const QString& fitxer, const QString& clau, const QString& contrasenya = QString()) {
    QString k = clau;
    k.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString script =
        QStringLiteral(
            "SELECT 'G', * FROM ImpressionsDefinicioGeneral WHERE Clau = '%1';\n"
            "SELECT 'C', * FROM ImpressionsDefinicioCamps WHERE Clau = '%1' ORDER BY NumCos, NumLinia;\n"
            "SELECT 'R', * FROM ImpressionsRelacions WHERE Clau = '%1' ORDER BY NumCos1, NumCos2, NumLinia;\n"
            "SELECT 'F', * FROM ImpressionsFiltres WHERE Clau = '%1' ORDER BY NumCos, NomCamp")
            .arg(k);
    const auto lines = sortidaShell(contrasenya.isEmpty() ? QStringLiteral("sqlite3") : QStringLiteral("sqlcipher"),
                                    fitxer, contrasenya, script);
    return lines.value_or(QStringList{QStringLiteral("(the shell could not read the file)")});
}

// The model's own documents taken out of a copy of Buida.mdb: these tests
// count and list the catalogue's rows.
inline void SenseDocumentsDelModel(const QString& cami) {
    Connection c;
    c.open(FormaCadenaConnexio(cami, QString()));
    c.execute("Delete From ImpressionsDefinicioCamps");
    c.execute("Delete From ImpressionsDefinicioGeneral");
}

// A copy of the built Buida.mdb, keyed when a password is given.
inline QString CopiaBuida(TestContext& t, const QString& nom, const QString& contrasenya = QString()) {
    const QString cami = t.temp.file(nom);
    EXPECT_TRUE(QFile::copy(builtModelPath(), cami));
    QFile::setPermissions(cami, QFile::ReadOwner | QFile::WriteOwner);
    SenseDocumentsDelModel(cami);
    if (!contrasenya.isEmpty()) RewriteDataFile(cami, QString(), contrasenya);
    return cami;
}

class InformesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fitxer = openModelCopy(t);
        t.context.Connexio.execute("Delete From ImpressionsDefinicioCamps");
        t.context.Connexio.execute("Delete From ImpressionsDefinicioGeneral");
        t.context.AccessosUsuari = QStringLiteral("EEEEEEEEE");
    }

    Connection& db() { return t.context.Connexio; }
    int64_t compta(const QString& taula, const QString& clau) {
        return db().scalar("Select Count(*) From " + taula + " Where Clau = ?", {clau}).toLong();
    }

    TestContext t;
    QString fitxer;
};

}  // namespace orvalda::test
