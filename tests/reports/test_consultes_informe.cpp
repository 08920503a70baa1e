// The columns of a stored report query, learnt by preparing it on a copy of
// the model database: names, types and sizes, base tables, the source each
// column gives a filter; and stored texts that are not one read-only query are
// refused with nothing run.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "data/car_park_fixture.h"
#include "data/columnes_consulta.h"
#include "data/sql_helpers.h"
#include "reports/consultes_informe.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

// CodiSoci comes out twice, once through Socis.* and once by name, so the two columns can only be
// told apart by a table prefix. Cognoms is computed and has no base table.
const QString kCos = QStringLiteral(
    "Select Socis.*, Rebuts.Serie, Rebuts.Import, Rebuts.Data, Cognom1 & ' ' & Cognom2 As Cognoms, "
    "Rebuts.CodiSoci From Socis Inner Join Rebuts On Socis.CodiSoci = Rebuts.CodiSoci Order By Rebuts.Data");

// The result refers into `camps`, so the vector must outlive it. The match is exact, including
// case, and a missing name throws, which fails the test instead of reading past the end.
const FieldInfo& camp(const std::vector<FieldInfo>& camps, const QString& nom) {
    for (const FieldInfo& f : camps)
        if (f.name == nom) return f;
    throw std::runtime_error("no column " + nom.toStdString());
}

// With a null second argument SQLite returns the connection's first prepared statement, so true
// means that none is left unfinalized.
bool capInstruccioActiva(Connection& db) { return sqlite3_next_stmt(db.handle(), nullptr) == nullptr; }

}  // namespace

TEST(ConsultesInforme, ColumnsOfABodyQueryWithTheirTypesSizesAndSources) {
    TestContext t;
    test::openModelCopy(t);
    test::fillCarPark(t.context.Connexio);
    const std::vector<FieldInfo> camps = ColumnesConsulta(t.context.Connexio, kCos);

    const FieldInfo& nom = camp(camps, "Nom");
    EXPECT_EQ(nom.adoType(), 202);
    EXPECT_EQ(nom.definedSize(), 50);
    EXPECT_EQ(nom.table, "Socis");
    EXPECT_EQ(camp(camps, "Import").adoType(), 6);
    EXPECT_EQ(camp(camps, "Data").adoType(), 7);
    EXPECT_EQ(camp(camps, "Dins").adoType(), 11);
    EXPECT_EQ(camp(camps, "Observacions").adoType(), 203);
    const FieldInfo& cognoms = camp(camps, "Cognoms");
    EXPECT_EQ(cognoms.adoType(), 201) << "an expression without a declared type";
    EXPECT_EQ(cognoms.table, "");
    // The member code comes from both tables: each carries its table.
    EXPECT_EQ(camp(camps, "Socis.CodiSoci").table, "Socis");
    EXPECT_EQ(camp(camps, "Rebuts.CodiSoci").table, "Rebuts");

    // A column with a base table becomes a bracketed table and field. The prefix in the name
    // "Rebuts.CodiSoci" is not repeated inside the brackets.
    EXPECT_EQ(IndexCampsTaula(nom, true, kCos), "[Socis].[Nom]");
    EXPECT_EQ(IndexCampsTaula(camp(camps, "Rebuts.CodiSoci"), true, kCos), "[Rebuts].[CodiSoci]");
    // An expression has no table to name, so its source is the text before "As" in the query; with
    // the flag false it comes back empty.
    EXPECT_EQ(IndexCampsTaula(cognoms, true, kCos), "Cognom1 & ' ' & Cognom2");
    EXPECT_EQ(IndexCampsTaula(cognoms, false, kCos), "");

    // Types 202 and 201 share filter kind "0", so the computed Cognoms is filtered like the stored
    // Nom.
    EXPECT_EQ(TipusCampFiltre(nom.adoType()), "0");
    EXPECT_EQ(TipusCampFiltre(cognoms.adoType()), "0");
    EXPECT_EQ(TipusCampFiltre(camp(camps, "Data").adoType()), "2");
    EXPECT_EQ(TipusCampFiltre(camp(camps, "Dins").adoType()), "3");
    EXPECT_EQ(TipusCampFiltre(camp(camps, "Import").adoType()), "1");
    EXPECT_TRUE(capInstruccioActiva(t.context.Connexio));
}

TEST(ConsultesInforme, AStoredTextThatIsNotOneReadOnlyQueryIsRefusedAndRunsNothing) {
    TestContext t;
    test::openModelCopy(t);
    test::fillCarPark(t.context.Connexio);
    Connection& db = t.context.Connexio;
    // Counted before the refusals, so the check at the end does not depend on how many members the
    // fixture adds.
    const int64_t socis = db.scalar("Select Count(*) From Socis").toLong();
    const QString refusats[] = {
        "Delete From Socis",
        "DELETE FROM Socis",
        "Select * From Socis; Delete From Socis",
        "Select Distinct Nom From Socis; Delete From Socis",  // passes the one-row rule unchanged
        "Update Socis Set Nom = 'X'",
        "Insert Into Socis (CodiSoci) Values ('99999')",
        "Drop Table Socis",
        "Select * From NoHiEs",
        "Select Nom Fromm Socis",
        "",
    };
    for (const QString& sql : refusats) {
        EXPECT_THROW(ColumnesConsulta(db, sql), Error) << sql.toStdString();
        // The statement must be finalized on the throwing path too.
        EXPECT_TRUE(capInstruccioActiva(db)) << sql.toStdString();
    }
    EXPECT_EQ(db.scalar("Select Count(*) From Socis").toLong(), socis);
    // An update leaves the row count unchanged, so the count above would miss it; this looks for
    // the value it would have written.
    EXPECT_EQ(db.scalar("Select Count(*) From Socis Where Nom = 'X'").toLong(), 0);
    EXPECT_EQ(kInstruccioSQLIncorrecta, "Instrucció SQL incorrecta");
}
