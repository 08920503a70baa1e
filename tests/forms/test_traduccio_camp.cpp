#include <gtest/gtest.h>

#include "forms/traduccio_camp.h"
#include "list_tables.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

TEST(TraduccioCamp, GivesTheDisplayNameOrTheFieldNameItself) {
    TestContext t;
    t.openNewDatabase(test::listTables() +
                      QStringList{"INSERT INTO NomCamps VALUES ('CodiSoci', 'Codi del soci'), ('O''Nom', 'Amb cometa'), "
                                  "('Buit', NULL), ('Blanc', '')"});
    const struct {
        QString camp, esperat;
    } cases[] = {
        {"CodiSoci", "Codi del soci"},
        {"codisoci", "Codi del soci"},  // names compare as the engine does, without regard to case
        {"O'Nom", "Amb cometa"},        // a quote is part of the name, not SQL
        {"Nom' OR '1'='1", "Nom' OR '1'='1"},
        {"SenseFila", "SenseFila"},
        {"Buit", "Buit"},    // a Null display name falls back on the field name
        {"Blanc", "Blanc"},
    };
    for (const auto& c : cases) EXPECT_EQ(TraduccioCamp(t.context.Connexio, c.camp), c.esperat) << c.camp.toStdString();
}

TEST(TraduccioCamp, WithoutTheTableOrItsColumnGivesTheFieldName) {
    TestContext noTable;
    noTable.openNewDatabase();
    EXPECT_EQ(TraduccioCamp(noTable.context.Connexio, "CodiSoci"), "CodiSoci");

    TestContext noColumn;
    noColumn.openNewDatabase({"CREATE TABLE NomCamps (NomCamp Text (50))", "INSERT INTO NomCamps VALUES ('Nom')"});
    EXPECT_EQ(TraduccioCamp(noColumn.context.Connexio, "Nom"), "Nom");
}
