#include <gtest/gtest.h>

#include "data/recordset.h"
#include "shell/comandes_manteniment.h"
#include "shell/frm_main.h"
#include "shell_fixture.h"

namespace orvalda {
// Values print as the user would read them.
inline void PrintTo(const Value& value, std::ostream* out) {
    *out << (value.isNull() ? std::string("Null") : '"' + value.toString().toStdString() + '"');
}
}  // namespace orvalda

using namespace orvalda;
using namespace orvalda::test;

namespace {

QStringList taulesBancs() {
    return {
        "CREATE TABLE Socis (CodiSoci Long NOT NULL PRIMARY KEY, CodiBanc Text (4) COLLATE NOCASE, "
        "CodiAgencia Text (4) COLLATE NOCASE, DC Text (2) COLLATE NOCASE, Compte Text (10) COLLATE NOCASE, "
        "BIC Text (11) COLLATE NOCASE, IBAN Text (34) COLLATE NOCASE)",
        "CREATE TABLE BancsFact (CodiBancFact Long NOT NULL PRIMARY KEY, CodiBanc Text (4) COLLATE NOCASE, "
        "CodiOficina Text (4) COLLATE NOCASE, DC Text (2) COLLATE NOCASE, CodiCompte Text (10) COLLATE NOCASE, "
        "BIC Text (11) COLLATE NOCASE, IBAN Text (34) COLLATE NOCASE)",
        "CREATE TABLE LlistaBancs (CodiBanc Text (4) NOT NULL PRIMARY KEY COLLATE NOCASE, CodiBIC Text (11) COLLATE NOCASE)",
        "INSERT INTO LlistaBancs VALUES ('2100', 'CAIXESBBXXX'), ('1234', 'BANKESMMXXX')",
    };
}

struct Fila {
    int codi;
    Value banc, agencia, dc, compte, bic, iban;  // as stored before
    Value bicDespres, ibanDespres;                // as expected after
};

void insereix(Connection& connection, const QString& table, const Fila& f) {
    connection.execute("INSERT INTO " + table + " VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {f.codi, f.banc, f.agencia, f.dc, f.compte, f.bic, f.iban});
}

const Value kNull;

}  // namespace

TEST(OmpleBICIBAN, FillsWhatIsMissingAndNothingElse) {
    TestContext t;
    QStringList setup = taulesShell();
    setup << taulesBancs();
    t.openNewDatabase(setup);

    const Fila socis[] = {
        // No BIC, bank in the list, empty IBAN: both filled.
        {1, "2100", "0418", "45", "0200051332", kNull, "", "CAIXESBBXXX", "ES9121000418450200051332"},
        // No BIC and a bank not in the list, empty-text IBAN: the IBAN only.
        {2, "9999", "0001", "00", "0000000000", kNull, "", kNull, "ES8499990001000000000000"},
        // A BIC and a Null IBAN, account incomplete: stays Null.
        {3, "1234", "5678", "06", "123456789", "BANKESMMXXX", kNull, "BANKESMMXXX", kNull},
        // No BIC, bank in the list, Null IBAN: the new BIC brings the IBAN.
        {4, "1234", "5678", "06", "1234567890", kNull, kNull, "BANKESMMXXX", "ES6812345678061234567890"},
        // Complete already: untouched.
        {5, "2100", "0418", "45", "0200051332", "OTHERBIC", "ES00X", "OTHERBIC", "ES00X"},
        // Blank BIC, bank not in the list, Null IBAN: not selected.
        {6, "8888", "0001", "00", "0000000000", "", kNull, "", kNull},
        // Twenty characters that are not an account: no IBAN from them.
        {7, "ABCD", "0418", "45", "0200051332", "", "", "", ""},
        // Null parts count as empty: 16 characters, no IBAN.
        {8, "2100", kNull, "45", "0200051332", "CAIXESBBXXX", kNull, "CAIXESBBXXX", kNull},
    };
    const Fila bancs[] = {
        {1, "2100", "0418", "45", "0200051332", "", kNull, "CAIXESBBXXX", "ES9121000418450200051332"},
        // A billing bank not in the list keeps an empty BIC.
        {2, "7777", "0001", "00", "0000000000", "", kNull, "", kNull},
    };
    for (const Fila& f : socis) insereix(t.context.Connexio, "Socis", f);
    for (const Fila& f : bancs) insereix(t.context.Connexio, "BancsFact", f);

    OmpleBICIBAN(t.context);

    auto check = [&](const QString& table, const QString& key, const Fila& f) {
        Recordset row(t.context.Connexio, "SELECT BIC, IBAN FROM " + table + " WHERE " + key + " = ?", {f.codi});
        EXPECT_EQ(row.value("BIC"), f.bicDespres) << table.toStdString() << " " << f.codi;
        EXPECT_EQ(row.value("IBAN"), f.ibanDespres) << table.toStdString() << " " << f.codi;
    };
    for (const Fila& f : socis) check("Socis", "CodiSoci", f);
    for (const Fila& f : bancs) check("BancsFact", "CodiBancFact", f);

    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "Procés finaliztat");
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Information);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(OmpleBICIBAN, AFailureIsShownByTheMainWindow) {
    TestContext t;
    t.openNewDatabase(taulesShell());  // no member tables at all
    t.context.UsuariActual = "ADMIN";
    Serveis serveis;
    frmMain main(t.context, serveis);
    main.Form_Load();
    main.mnuBICIBAN->trigger();
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_TRUE(t.dialogs.calls()[0].text.contains("No existeix la taula")) << t.dialogs.calls()[0].text.toStdString();
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(t.context.Connexio.isOpen());
}
