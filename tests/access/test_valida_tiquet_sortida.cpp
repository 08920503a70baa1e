// The exit check of paid tickets on a real data file made from the model.
#include <gtest/gtest.h>

#include "access/dades_buida.h"
#include "access/simulador_lector.h"
#include "access/valida_tiquet_sortida.h"
#include "support/idle_statements.h"

using namespace orvalda;
using orvalda::test::SimuladorLector;
using orvalda::test::TestContext;

namespace {

class PassosSortida : public MostradorPassos {
public:
    void MostraPas(const QString& Nom, const QString&, const QString& Tarja, const QString&, int IndexTorn,
                   const QString& Motiu, bool Correcte) override {
        files << QStringLiteral("%1|%2|%3|%4|%5").arg(Nom, Tarja).arg(IndexTorn).arg(Motiu).arg(Correcte);
    }
    QStringList files;
};

struct EscenariSortida {
    EscenariSortida() {
        test::obreBuida(t);
        for (const char* sql : {
                 // Paid, not used: two alike, and one typed at the desk (no internal number).
                 "INSERT INTO Tiquets (NumTiquet, DataEntrada, HoraEntrada, NumIntern, ValidacioSortida) "
                 "VALUES (1, '2024-03-25 00:00:00', '1899-12-30 17:42:00', 'P001234', 0)",
                 "INSERT INTO Tiquets (NumTiquet, DataEntrada, HoraEntrada, NumIntern, ValidacioSortida) "
                 "VALUES (2, '2024-03-25 00:00:00', '1899-12-30 17:42:00', 'P001234', 0)",
                 "INSERT INTO Tiquets (NumTiquet, DataEntrada, HoraEntrada, NumIntern, ValidacioSortida) "
                 "VALUES (3, '2025-12-31 00:00:00', '1899-12-30 23:58:00', 'Z000777', 0)",
                 "INSERT INTO Tiquets (NumTiquet, DataEntrada, HoraEntrada, NumIntern, ValidacioSortida) "
                 "VALUES (4, '2024-03-26 00:00:00', '1899-12-30 09:00:00', '', 0)",
                 // Used already.
                 "INSERT INTO Tiquets (NumTiquet, DataEntrada, HoraEntrada, NumIntern, ValidacioSortida) "
                 "VALUES (5, '2024-03-27 00:00:00', '1899-12-30 09:00:00', 'U000001', 1)",
             })
            t.context.Connexio.execute(QString::fromLatin1(sql));
    }
    bool valida(const QString& text) {
        const bool obre = validacio.ValidaTiquetSortida(text, 2);
        EXPECT_TRUE(test::NoActiveStatement(t.context.Connexio));
        return obre;
    }
    long usats() { return t.context.Connexio.scalar("SELECT count(*) FROM Tiquets WHERE ValidacioSortida = 1").toLong(); }

    TestContext t;
    PassosSortida llista;
    ValidacioTiquets validacio{t.context, llista};
};

QString lecturaSortida(const QString& moment, const QString& numIntern) { return SimuladorLector::registreTiquet(moment, numIntern); }

}  // namespace

TEST(ValidaTiquetSortida, EachPaidTicketOpensOnce) {
    EscenariSortida e;
    // Two tickets alike: each insertion marks one row, so both open once.
    EXPECT_TRUE(e.valida(lecturaSortida("2403251742", "P001234")));
    EXPECT_EQ(e.t.context.Connexio.scalar("SELECT ValidacioSortida FROM Tiquets WHERE NumTiquet = 1").toLong(), 1);
    EXPECT_EQ(e.t.context.Connexio.scalar("SELECT ValidacioSortida FROM Tiquets WHERE NumTiquet = 2").toLong(), 0);
    EXPECT_TRUE(e.valida(lecturaSortida("2403251742", "P001234")));
    EXPECT_FALSE(e.valida(lecturaSortida("2403251742", "P001234")));
    // Entered on 31 December, leaving in the new year: the text's own year counts.
    EXPECT_TRUE(e.valida(lecturaSortida("2512312358", "Z000777")));
    EXPECT_EQ(e.usats(), 4);
    EXPECT_TRUE(e.llista.files.isEmpty());
}

TEST(ValidaTiquetSortida, RefusesWhatWasNotPaidOrCannotBeAsked) {
    EscenariSortida e;
    const QString refusats[] = {
        lecturaSortida("2403251743", "P001234"),  // another minute
        lecturaSortida("2403241742", "P001234"),  // another day
        lecturaSortida("2403251742", "P001235"),  // another ticket
        lecturaSortida("2403270900", "U000001"),  // used already
        lecturaSortida("2403260900", "       "),  // typed at the desk: no internal number to match
        lecturaSortida("2403260900", "' OR 1="),  // a quote is just a character of the number
    };
    for (const QString& text : refusats) EXPECT_FALSE(e.valida(text)) << text.toStdString();
    EXPECT_EQ(e.usats(), 1);

    // Fields that are no date and time are refused before the data file is
    // asked: with the connection closed, nothing fails.
    e.t.context.Connexio.close();
    EXPECT_FALSE(e.valida(lecturaSortida("2413251742", "P001234")));
    EXPECT_TRUE(e.llista.files.isEmpty());
}

TEST(ValidaTiquetSortida, ADatabaseFailureKeepsTheTurnstileClosedAndShowsOnTheList) {
    EscenariSortida e;
    e.t.context.Connexio.execute("DROP TABLE Tiquets");
    const QString text = lecturaSortida("2403251742", "P001234");
    EXPECT_FALSE(e.valida(text));
    ASSERT_EQ(e.llista.files.size(), 1);
    EXPECT_TRUE(e.llista.files[0].startsWith("Tiquet|" + text + "|2|Error de base de dades ")) << e.llista.files[0].toStdString();
    EXPECT_TRUE(e.llista.files[0].endsWith("|0"));

    // A transaction another caller left open is not joined.
    EscenariSortida f;
    f.t.context.Connexio.begin();
    EXPECT_FALSE(f.validacio.ValidaTiquetSortida(text, 0));
    f.t.context.Connexio.rollback();
    EXPECT_EQ(f.usats(), 1);
    ASSERT_EQ(f.llista.files.size(), 1);
    EXPECT_TRUE(f.llista.files[0].contains("transacció oberta"));
}
