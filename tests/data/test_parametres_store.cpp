/*
 * Exercises named settings stored as rows of a Configuracio table, in a database set up before
 * each test. LlegirParametre reads with a default, GravarParametre writes and returns whether the
 * value was stored, and stored() reads the column by plain SQL, so a write is checked without
 * relying on the reader. What the user would have been shown is read from the recorded dialogs.
 */
#include <gtest/gtest.h>

#include "data/parametres_store.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

class ParametresTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three states are told apart: IVA has a value, Nul has a row holding NULL, and other
        // names have no row.
        t.openNewDatabase({"CREATE TABLE Configuracio (Parametre Text (50) NOT NULL PRIMARY KEY COLLATE NOCASE, "
                           "Valor Text (20))",
                           "INSERT INTO Configuracio VALUES ('Nul', NULL), ('IVA', '21')"});
    }
    QString stored(const QString& name) {
        return t.context.Connexio.scalar("SELECT Valor FROM Configuracio WHERE Parametre = ?", {name}).toString();
    }
    TestContext t;
};

}  // namespace

TEST_F(ParametresTest, ReadsWithDefaultsAndNulls) {
    EXPECT_EQ(LlegirParametre(t.context, "IVA", "16").toString(), "21");
    EXPECT_EQ(LlegirParametre(t.context, "Absent", "x").toString(), "x");
    // The default stands in for a missing row, not for a NULL: that reads as empty text.
    EXPECT_EQ(LlegirParametre(t.context, "Nul", "x").toString(), "");
    EXPECT_EQ(LlegirParametre(t.context, "O'Brien", "q").toString(), "q") << "a quote in a name is just a character";
}

TEST_F(ParametresTest, ANamelessTableGivesEveryDefault) {
    t.context.Connexio.execute("DROP TABLE Configuracio");
    EXPECT_EQ(LlegirParametre(t.context, "IVA", "16").toString(), "16");
}

TEST_F(ParametresTest, WritesAddCutAndBlank) {
    const auto cotxes = [](int n) { return QString::fromUtf8("\U0001F697").repeated(n); };
    // The column holds 20 characters. Envoltat is 23 with its blanks and is stored as the inner
    // 19, while " a " fits and keeps its spaces. Empty or blank text becomes one space.
    struct Case {
        const char* name;
        QString written;
        QString stored;
    } cases[] = {
        {"IVA", "18", "18"},
        {"Nou", "abc", "abc"},
        {"Buit", "", " "},
        {"Blancs", "    ", " "},
        {"Llarg", "0123456789012345678901234", "01234567890123456789"},
        {"Envoltat", "  0123456789012345678  ", "0123456789012345678"},
        {"Espais", " a ", " a "},
        // The size counts characters: 20 cars (40 UTF-16 units) fit whole,
        // and a 21st is cut without splitting a character.
        {"Cotxes", cotxes(20), cotxes(20)},
        {"MassaCotxes", "a" + cotxes(20), "a" + cotxes(19)},
    };
    for (const auto& c : cases) {
        GravarParametre(t.context, c.name, c.written);
        EXPECT_EQ(stored(c.name), c.stored) << c.name;
        EXPECT_EQ(LlegirParametre(t.context, c.name, "d").toString(), c.stored) << c.name;
    }
    EXPECT_EQ(t.context.Connexio.scalar("SELECT count(*) FROM Configuracio WHERE Parametre = 'IVA'").toLong(), 1);
    // Cutting a long value is silent; a dialog appears only when the write fails.
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST_F(ParametresTest, AWriteSaysWhetherTheValueWasStored) {
    // Only the value 'no' is refused, so IVA can first become 18 and the failed write must leave
    // that 18 in place.
    t.context.Connexio.execute("CREATE TRIGGER refusa BEFORE UPDATE ON Configuracio WHEN NEW.Valor = 'no' "
                               "BEGIN SELECT RAISE(ABORT, 'refusat'); END");
    EXPECT_TRUE(GravarParametre(t.context, "IVA", "18"));
    EXPECT_TRUE(GravarParametre(t.context, "Nou", "x"));
    EXPECT_TRUE(t.dialogs.calls().empty());
    EXPECT_FALSE(GravarParametre(t.context, "IVA", "no"));
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].contains("refusat"));
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
    EXPECT_EQ(stored("IVA"), "18");
}
