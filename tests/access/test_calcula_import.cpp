#include <gtest/gtest.h>

#include "access/calcula_import.h"
#include "access/euros.h"

using namespace orvalda;
using orvalda::test::euros;

namespace {

// The settings of the worked examples: grace 10, minimum 0, unit 1, limits
// 60, 120, 0, 0; tariff 1 priced 0,0200, 0,0150 and 0,0100 per unit for bands
// 1 to 3. Tariff 2 carries other prices so that a wrong column shows.
DadesParametres exemple() {
    DadesParametres p;
    p.MinutsGracia = 10;
    p.MinutsFacturacioMinima = 0;
    p.MinutsFacturacio = 1;
    p.MinutsTram = {60, 120, 0, 0};
    p.Tarifes[0][0] = euros("0,02");
    p.Tarifes[1][0] = euros("0,015");
    p.Tarifes[2][0] = euros("0,01");
    p.Tarifes[3][0] = euros("0,005");
    p.Tarifes[0][1] = euros("1");
    p.Tarifes[1][1] = euros("1");
    p.Tarifes[2][1] = euros("1");
    p.Tarifes[3][1] = euros("1");
    return p;
}

QDate dia(int d) { return QDate(2026, 3, d); }
QTime hora(const char* text) {
    const QString t = QString::fromLatin1(text);
    return QTime::fromString(t, t.size() > 5 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

struct Cas {
    const char* nom;
    void (*ajust)(DadesParametres&);
    QDate dataIn;
    const char* horaIn;
    QDate dataOut;
    const char* horaOut;
    int tarifa;
    const char* preu;
};

void cap(DadesParametres&) {}
void senseGracia(DadesParametres& p) { p.MinutsGracia = 0; }
void unitat15(DadesParametres& p) {
    p.MinutsFacturacio = 15;
    p.MinutsTram = {4, 8, 0, 0};
    p.Tarifes[0][0] = euros("0,30");
    p.Tarifes[1][0] = euros("0,25");
    p.Tarifes[2][0] = euros("0,20");
}
void minim30(DadesParametres& p) { p.MinutsFacturacioMinima = 30; }
void preu0275(DadesParametres& p) {
    p.MinutsGracia = 0;
    p.MinutsTram = {0, 0, 0, 0};
    p.Tarifes[0][0] = euros("0,0275");
}
void limitsZero(DadesParametres& p) {
    p.MinutsGracia = 0;
    p.MinutsTram = {0, 0, 0, 0};
}
void quatreTrams(DadesParametres& p) {
    p.MinutsGracia = 0;
    p.MinutsTram = {60, 120, 180, 240};
}
void limitsDecreixents(DadesParametres& p) {
    p.MinutsGracia = 0;
    p.MinutsTram = {60, 30, 0, 0};
}
void unitatZero(DadesParametres& p) {
    p.MinutsGracia = 0;
    p.MinutsFacturacio = 0;
}
void unitatNegativa(DadesParametres& p) {
    p.MinutsGracia = 0;
    p.MinutsFacturacio = -5;
}

}  // namespace

TEST(CalculaImport, PricesStaysThroughGraceMinimumUnitsAndBands) {
    const Cas casos[] = {
        // The worked examples.
        {"two and a half hours over three bands", cap, dia(2), "09:15", dia(2), "11:47:30", 0, "2,32"},
        {"a stay within the grace", cap, dia(2), "09:15", dia(2), "09:23", 0, "0,00"},
        {"across midnight", cap, dia(2), "23:00", dia(3), "00:05", 0, "1,10"},
        {"no grace, two bands", senseGracia, dia(2), "08:00", dia(2), "09:10", 0, "1,35"},
        {"units of 15 minutes", unitat15, dia(2), "09:15", dia(2), "11:47", 0, "2,60"},
        {"the minimum raises a short stay", minim30, dia(2), "10:00", dia(2), "10:15", 0, "0,60"},
        {"four decimals rounded to cents", preu0275, dia(2), "10:00", dia(2), "11:15", 0, "2,06"},
        // The tariff chooses the price column; -1 charges nothing whatever the stay.
        {"tariff 2", senseGracia, dia(2), "08:00", dia(2), "09:10", 1, "70,00"},
        {"no tariff", cap, dia(1), "00:00", dia(9), "23:59", kSenseTarifa, "0,00"},
        // Seconds never add a minute: 10:00 to 10:30:59 is 30 minutes.
        {"exit seconds", senseGracia, dia(2), "10:00:45", dia(2), "10:30:59", 0, "0,60"},
        // A stay ending exactly on a band limit uses nothing of the next band.
        {"exactly on the first limit", senseGracia, dia(2), "08:00", dia(2), "09:00", 0, "1,20"},
        {"one unit into band 2", senseGracia, dia(2), "08:00", dia(2), "09:01", 0, "1,22"},
        {"all limits open price at band 1", limitsZero, dia(2), "08:00", dia(2), "11:00", 0, "3,60"},
        // Whole days count 1440 minutes each, whatever the times.
        {"two days later", senseGracia, dia(2), "10:00", dia(4), "09:00", 0, "29,10"},
        // An exit before the entry is no stay: the minimum, here 0.
        {"exit before entry", cap, dia(5), "10:00", dia(4), "11:00", 0, "0,00"},
        {"exit before entry, same day", minim30, dia(5), "10:00", dia(5), "09:00", 0, "0,60"},
    };
    for (const Cas& c : casos) {
        DadesParametres p = exemple();
        c.ajust(p);
        EXPECT_EQ(CalculaImport(p, c.dataIn, hora(c.horaIn), c.dataOut, hora(c.horaOut), c.tarifa), euros(c.preu))
            << c.nom;
    }
}

// Settings the options window does not produce still give a sound price:
// units past a closed fourth band are priced at band 4, limits that go down
// never price a unit twice or negatively, and a unit under one minute counts
// as one.
TEST(CalculaImport, SettingsOutsideTheOptionsWindowStillPriceSoundly) {
    const Cas casos[] = {
        // 300 units: 60 at 0,02 + 60 at 0,015 + 60 at 0,01 + 120 at 0,005 (the 60
        // beyond the fourth limit included).
        {"beyond the fourth limit", quatreTrams, dia(2), "08:00", dia(2), "13:00", 0, "3,30"},
        {"within the fourth band", quatreTrams, dia(2), "08:00", dia(2), "11:30", 0, "2,85"},
        // Limits 60 then 30: band 2 is empty, band 3 takes the 40 left.
        {"decreasing limits", limitsDecreixents, dia(2), "08:00", dia(2), "09:40", 0, "1,60"},
        {"unit of 0 minutes", unitatZero, dia(2), "08:00", dia(2), "08:30", 0, "0,60"},
        {"negative unit", unitatNegativa, dia(2), "08:00", dia(2), "08:30", 0, "0,60"},
        {"tariff beyond the fourth", cap, dia(2), "08:00", dia(2), "12:00", 4, "0,00"},
        {"negative tariff other than -1", cap, dia(2), "08:00", dia(2), "12:00", -7, "0,00"},
    };
    for (const Cas& c : casos) {
        DadesParametres p = exemple();
        c.ajust(p);
        EXPECT_EQ(CalculaImport(p, c.dataIn, hora(c.horaIn), c.dataOut, hora(c.horaOut), c.tarifa), euros(c.preu))
            << c.nom;
    }
}

// The sum of the bands is kept to four decimals and rounded to cents only at
// the end, an exact half upward (toward positive infinity).
TEST(CalculaImport, RoundsTheSumOfTheBandsHalvesUpwardToCents) {
    const struct {
        const char* preu;  // per minute, one band
        int minuts;
        const char* import;
    } casos[] = {
        {"0,005", 1, "0,01"},    {"0,005", 3, "0,02"},   {"0,0049", 1, "0"},      {"0,0275", 75, "2,06"},
        {"-0,005", 1, "0"},      {"-0,005", 3, "-0,01"}, {"-0,0051", 1, "-0,01"}, {"0,3333", 3, "1"},
    };
    for (const auto& c : casos) {
        DadesParametres p;
        p.MinutsTram = {0, 0, 0, 0};
        p.Tarifes[0][2] = euros(c.preu);
        const QTime entrada(10, 0);
        EXPECT_EQ(CalculaImport(p, dia(2), entrada, dia(2), entrada.addSecs(60 * c.minuts), 2), euros(c.import))
            << c.preu << " x " << c.minuts;
    }
}

TEST(CalculaCanvi, GivesTheChangeAndWhetherToCollect) {
    const struct {
        const char* cobrat;
        const char* import;
        const char* text;
        bool cobrar;
    } casos[] = {
        {"", "2,32", "-2,32", false},     // empty counts as "0": a positive price cannot be collected
        {"", "0", "0", true},
        {"2,32", "2,32", "0", true},      // exactly the price
        {"10", "2,50", "7,5", true},      // plain number text, no fixed decimals
        {"20,00", "2,32", "17,68", true},
        {"1.000", "2,32", "997,68", true},  // thousands point of the euro form
        {"2", "2,32", "-0,32", false},
        {"12,5 €", "2,5", "10", true},
        {"abc", "2,32", "", false},       // no amount: no change and no collecting
        {"1,2,3", "2,32", "", false},
    };
    for (const auto& c : casos) {
        const Canvi canvi = CalculaCanvi(QString::fromUtf8(c.cobrat), euros(c.import));
        EXPECT_EQ(canvi.text, QString::fromUtf8(c.text)) << c.cobrat;
        EXPECT_EQ(canvi.cobrarHabilitat, c.cobrar) << c.cobrat;
        EXPECT_EQ(canvi.canvi.has_value(), *c.text != '\0') << c.cobrat;
    }
}
