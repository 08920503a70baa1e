/*
 * Checks the text handling behind a list's query. Plain string tables cover finding a clause word
 * in SQL, putting the list's own columns over a stored query, and reducing a column entry to what
 * it sorts by or matches on. The last test goes the other way, from a prepared query to the column
 * entries it can offer, and is the one that needs a database.
 */
#include <gtest/gtest.h>

#include "forms/consulta_llista.h"
#include "list_tables.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

TEST(ConsultaLlista, FindsWholeWordsOutsideQuotesAndNames) {
    const struct {
        QString sql, paraula;
        // Zero-based position of the word itself, -1 when it is absent. In "Select [Data From]
        // From X" the bracketed name fills 7 to 17, so the match is at 19.
        qsizetype at;
    } cases[] = {
        {"Select * From Socis", "From", 9},
        {"select * from Socis", "FROM", 9},
        {"Select DataFrom From X", "From", 16},
        {"Select [Data From] From X", "From", 19},
        {"Select 'x from y' As a From X", "From", 23},
        {"Select 'It''s from' From X", "From", 20},
        {"Select Nom\nFrom X", "From", 11},
        {"Select Nom", "From", -1},
        {"Select FromDate From X", "From", 16},
    };
    for (const auto& c : cases) EXPECT_EQ(CercaParaula(c.sql, c.paraula), c.at) << c.sql.toStdString();
}

TEST(ConsultaLlista, BuildsTheListsSelectOverTheStoredQuery) {
    const QStringList items{"[CodiSoci]", "[Nom]"};
    const struct {
        // Text from the From onwards keeps its own spelling, while the head is rebuilt: a leading
        // distinct survives as "Distinct". A closing semicolon and its blanks must go before
        // filtre is appended, or the Where would follow the end of the statement.
        QString sql, filtre, esperat;
    } cases[] = {
        {"Select * From Socis", "", "Select [CodiSoci],[Nom] From Socis"},
        {"SELECT CodiSoci, Nom, Quota FROM Socis WHERE Quota > 10", "",
         "Select [CodiSoci],[Nom] FROM Socis WHERE Quota > 10"},
        {"select distinct nom from Socis", "", "Select Distinct [CodiSoci],[Nom] from Socis"},
        {"Select * From Socis Where Nom <> 'distinct'", "", "Select [CodiSoci],[Nom] From Socis Where Nom <> 'distinct'"},
        {"Select * From Socis ; ", " Where Dins = 0", "Select [CodiSoci],[Nom] From Socis Where Dins = 0"},
        {"From Socis", "", "Select [CodiSoci],[Nom] From Socis"},
        {"Select 1", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ConsultaBaseLlista(c.sql, items, c.filtre), c.esperat) << c.sql.toStdString();
    EXPECT_EQ(ConsultaBaseLlista("Select * From Socis", {}, ""), "") << "a list without columns has no query";
}

TEST(ConsultaLlista, SortExpressionsAndKeyMatchNames) {
    const struct {
        // Only an As outside brackets, quotes and function arguments starts an alias.
        QString item, ordre;
    } ordres[] = {
        {"[Nom]", "[Nom]"},
        {"[Nom] As Titol", "[Nom]"},
        {"[Nom] as Titol", "[Nom]"},  // an alias in small letters sorts as well
        {"[Has As] As X", "[Has As]"},
        {"Format([Alta],'yyyy as x') AS Any", "Format([Alta],'yyyy as x')"},
        {"Aspecte", "Aspecte"},
    };
    for (const auto& c : ordres) EXPECT_EQ(ExpressioOrdre(c.item), c.ordre) << c.item.toStdString();

    const struct {
        // A table prefix ends at a dot outside the brackets: "[Socis].[Socis.CodiSoci]" keeps the
        // dot within its second name.
        QString nomCamp, nom;
    } noms[] = {
        {"[CodiSoci]", "[CodiSoci]"},
        {" [Socis].[CodiSoci] ", "[CodiSoci]"},
        {"Socis.`Nom`", "[Nom]"},
        {"CodiSoci", "[CodiSoci]"},
        {"[Socis].[Socis.CodiSoci]", "[Socis.CodiSoci]"},
    };
    for (const auto& c : noms) EXPECT_EQ(NomCoincidencia(c.nomCamp), c.nom) << c.nomCamp.toStdString();
}

TEST(ConsultaLlista, OffersEachFieldOfAQueryAsAColumnEntry) {
    TestContext t;
    t.openNewDatabase(test::memberTables());
    Statement consulta = t.context.Connexio.prepareQuery(
        "SELECT Socis.*, TipusSoci.*, Nom || '!' AS Crit FROM Socis INNER JOIN TipusSoci "
        "ON Socis.CodiTipus = TipusSoci.CodiTipus");
    QStringList entrades;
    for (const CampConsulta& camp : CampsConsulta(consulta)) entrades << EntradaCamp(camp);
    // CodiTipus comes from both tables, so its two entries carry the table name; the others are
    // unambiguous without it.
    EXPECT_EQ(entrades, (QStringList{"[CodiSoci]", "[Nom]", "[Socis].[CodiTipus]", "[Quota]", "[Alta]", "[Dins]",
                                     "[Notes]", "[TipusSoci].[CodiTipus]", "[Descripcio]", "[Crit]"}));
    EXPECT_EQ(EntreClaudators("a]b\"c"), "\"a]b\"\"c\"") << "a closing bracket cannot end the name early";
}
