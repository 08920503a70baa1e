#include <gtest/gtest.h>

#include <tuple>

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
        "CREATE TABLE Socis (CodiSoci Text (5) NOT NULL PRIMARY KEY COLLATE NOCASE, CodiBanc Text (4) COLLATE NOCASE, "
        "CodiAgencia Text (4) COLLATE NOCASE, DC Text (2) COLLATE NOCASE, Compte Text (10) COLLATE NOCASE, "
        "BIC Text (11) COLLATE NOCASE, IBAN Text (34) COLLATE NOCASE, Nom Text (30) COLLATE NOCASE, "
        "Cognom1 Text (30) COLLATE NOCASE, Cognom2 Text (30) COLLATE NOCASE)",
        "CREATE TABLE BancsFact (CodiBancFact Text (10) NOT NULL PRIMARY KEY COLLATE NOCASE, CodiBanc Text (4) "
        "COLLATE NOCASE, CodiOficina Text (4) COLLATE NOCASE, DC Text (2) COLLATE NOCASE, CodiCompte Text (10) "
        "COLLATE NOCASE, BIC Text (11) COLLATE NOCASE, IBAN Text (34) COLLATE NOCASE, Descripcio Text (50) COLLATE "
        "NOCASE)",
        "CREATE TABLE LlistaBancs (CodiBanc Text (4) NOT NULL PRIMARY KEY COLLATE NOCASE, CodiBIC Text (11) COLLATE NOCASE)",
        "INSERT INTO LlistaBancs VALUES ('2100', 'CAIXESBBXXX'), ('1234', 'BANKESMMXXX')",
    };
}

struct Fila {
    const char* codi;
    Value banc, agencia, dc, compte, bic, iban;  // as stored before
    Value bicDespres, ibanDespres;                // as expected after
    Value nom;                                    // `Nom` of a member, `Descripcio` of a bank
};

const QString kSocis = "Socis (CodiSoci, CodiBanc, CodiAgencia, DC, Compte, BIC, IBAN, Nom)";
const QString kBancsFact = "BancsFact (CodiBancFact, CodiBanc, CodiOficina, DC, CodiCompte, BIC, IBAN, Descripcio)";

void insereix(Connection& connection, const QString& taula, const Fila& f) {
    connection.execute("INSERT INTO " + taula + " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       {f.codi, f.banc, f.agencia, f.dc, f.compte, f.bic, f.iban, f.nom});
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
        {"00001", "2100", "0418", "45", "0200051332", kNull, "", "CAIXESBBXXX", "ES9121000418450200051332"},
        // No BIC and a bank not in the list, empty-text IBAN, the control
        // digits wrong (40 is right): no IBAN, and the member is named.
        {"00002", "9999", "0001", "00", "0000000000", kNull, "", kNull, "", "Jordi"},
        // A BIC and a Null IBAN, account incomplete: stays Null.
        {"00003", "1234", "5678", "06", "123456789", "BANKESMMXXX", kNull, "BANKESMMXXX", kNull},
        // No BIC, bank in the list, Null IBAN: the new BIC brings the IBAN.
        {"00004", "1234", "5678", "06", "1234567890", kNull, kNull, "BANKESMMXXX", "ES6812345678061234567890"},
        // Complete already: untouched.
        {"00005", "2100", "0418", "45", "0200051332", "OTHERBIC", "ES00X", "OTHERBIC", "ES00X"},
        // Blank BIC, bank not in the list, Null IBAN: not selected.
        {"00006", "8888", "0001", "00", "0000000000", "", kNull, "", kNull},
        // Twenty characters that are not an account: no IBAN from them.
        {"00007", "ABCD", "0418", "45", "0200051332", "", "", "", ""},
        // Null parts count as empty: 16 characters, no IBAN.
        {"00008", "2100", kNull, "45", "0200051332", "CAIXESBBXXX", kNull, "CAIXESBBXXX", kNull},
        // The new BIC brings the row in, the control digits (45) keep the IBAN out.
        {"00009", "2100", "0418", "99", "0200051332", kNull, kNull, "CAIXESBBXXX", kNull, "Pere"},
    };
    const Fila bancs[] = {
        {"B1", "2100", "0418", "45", "0200051332", "", kNull, "CAIXESBBXXX", "ES9121000418450200051332"},
        // A billing bank not in the list keeps an empty BIC.
        {"B2", "7777", "0001", "00", "0000000000", "", kNull, "", kNull},
        {"B3", "2100", "0418", "54", "0200051332", "", "", "CAIXESBBXXX", "", "Caixa del carrer Major"},
    };
    for (const Fila& f : socis) insereix(t.context.Connexio, kSocis, f);
    for (const Fila& f : bancs) insereix(t.context.Connexio, kBancsFact, f);
    t.context.Connexio.execute("UPDATE Socis SET Cognom2 = 'Vila' WHERE CodiSoci = '00002'");

    OmpleBICIBAN(t.context);

    auto check = [&](const QString& table, const QString& key, const Fila& f) {
        Recordset row(t.context.Connexio, "SELECT BIC, IBAN FROM " + table + " WHERE " + key + " = ?", {f.codi});
        EXPECT_EQ(row.value("BIC"), f.bicDespres) << table.toStdString() << " " << f.codi;
        EXPECT_EQ(row.value("IBAN"), f.ibanDespres) << table.toStdString() << " " << f.codi;
    };
    for (const Fila& f : socis) check("Socis", "CodiSoci", f);
    for (const Fila& f : bancs) check("BancsFact", "CodiBancFact", f);

    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text,
              "Procés finaliztat\n\n" + kIBANsNoFets +
                  "\nSoci 00002 Jordi Vila: compte 9999 0001 00 0000000000"
                  "\nSoci 00009 Pere: compte 2100 0418 99 0200051332"
                  "\nBanc de cobrament B3 Caixa del carrer Major: compte 2100 0418 54 0200051332");
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Exclamation);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The accounts mended, the next run fills their IBANs and says no more.
    t.context.Connexio.execute("UPDATE Socis SET DC = '40' WHERE CodiSoci = '00002'");
    t.context.Connexio.execute("UPDATE Socis SET DC = '45' WHERE CodiSoci = '00009'");
    t.context.Connexio.execute("UPDATE BancsFact SET DC = '45' WHERE CodiBancFact = 'B3'");
    t.dialogs.clear();
    OmpleBICIBAN(t.context);
    for (const auto& [taula, clau, codi, iban] :
         {std::tuple{"Socis", "CodiSoci", "00002", "ES2999990001400000000000"},
          std::tuple{"Socis", "CodiSoci", "00009", "ES9121000418450200051332"},
          std::tuple{"BancsFact", "CodiBancFact", "B3", "ES9121000418450200051332"}}) {
        Recordset row(t.context.Connexio, QStringLiteral("SELECT IBAN FROM %1 WHERE %2 = ?").arg(taula, clau), {codi});
        EXPECT_EQ(row.value("IBAN"), Value(iban)) << codi;
    }
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "Procés finaliztat");
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Information);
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
