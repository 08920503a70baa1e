// The ticket text's fields and the desk reader's records, as pure functions.
#include <gtest/gtest.h>

#include "access/lector_targetes.h"
#include "access/simulador_lector.h"
#include "access/text_tiquet.h"

using namespace orvalda;
using orvalda::test::SimuladorLector;

namespace {

// moment is ten characters, two each for year, month, day, hour and minute. It is handed on
// unchecked, so a case can ask for a date that does not exist.
QString registreLector(const QString& moment, const QString& numIntern = QStringLiteral("P001234")) {
    return SimuladorLector::registreTiquet(moment, numIntern);
}

}  // namespace

TEST(TextTiquet, TheEntryComesFromItsFixedPositions) {
    struct Cas {
        QString text;
        bool valid;
        // Left empty in the refused rows, where they are never compared.
        QString data, hora;
    };
    // Worked through, 2403251742 splits into 24, 03, 25, 17 and 42, giving 25/03/2024 and 17:42.
    // Each refused row but the last spoils the moment alone, so the date and time checks must
    // catch it.
    const Cas casos[] = {
        {registreLector("2403251742"), true, "25/03/2024", "17:42"},
        {registreLector("9912312359"), true, "31/12/2099", "23:59"},  // the 2000s, never 1999
        {registreLector("2402290000"), true, "29/02/2024", "00:00"},
        {registreLector("2302290000"), false, {}, {}},  // no 29 February in 2023
        {registreLector("2413011000"), false, {}, {}},  // month 13
        {registreLector("2401012400"), false, {}, {}},  // hour 24
        {registreLector("2401011060"), false, {}, {}},  // minute 60
        {registreLector("24 1011000"), false, {}, {}},  // a blank
        {registreLector("24-1011000"), false, {}, {}},  // a sign
        {registreLector("2400011000"), false, {}, {}},  // month 0
        {QStringLiteral("short"), false, {}, {}},
    };
    for (const Cas& c : casos) {
        const std::optional<EntradaTiquet> e = LlegeixEntradaTiquet(c.text);
        ASSERT_EQ(e.has_value(), c.valid) << c.text.toStdString();
        // A refused text has no entry to look into, and dereferencing the empty optional would be
        // undefined.
        if (!e) continue;
        EXPECT_EQ(e->textData(), c.data);
        EXPECT_EQ(e->textHora(), c.hora);
        EXPECT_EQ(e->NumIntern, "P001234");
    }
}

TEST(LectorTargetes, RecordsAreGatheredAcrossReadsAndNoiseIsDropped) {
    const QString t1 = registreLector("2403251742");
    // Both moment and number differ from t1, so a swapped or repeated record shows up in the
    // comparison.
    const QString t2 = registreLector("2403251800", "Q000001");
    // Built like a ticket and just as long, but its date is refused, so it must not be gathered as
    // one.
    const QString dolent = registreLector("2413011000");  // month 13
    struct Cas {
        const char* nom;
        // Each element stands for one read from the port, in order of arrival.
        QStringList trossos;
        QStringList registres;
        // What must stay in the buffer for the next read to complete.
        QString queda;
    };
    // A ticket takes 33 characters and a short record 9, both ending in the mark. Thirty z and
    // %B1;0123? make 39 characters, but the last 33 are no ticket, so only the last 9 come out.
    // Without a mark at most 32 characters are kept, one less than a ticket.
    const Cas casos[] = {
        {"whole", {t1}, {t1}, ""},
        {"in pieces", {t1.left(4), t1.mid(4, 20), t1.mid(24)}, {t1}, ""},
        {"two in one read", {t1 + t2}, {t1, t2}, ""},
        {"short record", {"%B1;0123?"}, {"%B1;0123?"}, ""},
        {"33 characters without the closing mark wait", {t1.left(32) + "X"}, {}, (t1.left(32) + "X").right(32)},
        {"noise with a mark too short for a record is dropped", {"0123?", "?", t1}, {t1}, ""},
        {"noise before a ticket", {"\r\n#noise#", t1}, {t1}, ""},
        {"a long run of noise keeps only what may still be a record", {QString(100, 'z')}, {}, QString(32, 'z')},
        {"the record after endless noise is still read", {QString(100, 'z'), t2}, {t2}, ""},
        // After stray characters a short record is still a short record,
        // however long the piece they make together.
        {"noise before a short record", {"\r\n#", "%B1;0123?"}, {"%B1;0123?"}, ""},
        {"long noise before a short record", {QString(30, 'z') + "%B1;0123?"}, {"%B1;0123?"}, ""},
        {"endless noise before a short record", {QString(100, 'z'), "%B1;0123?", t1}, {"%B1;0123?", t1}, ""},
        {"a reading the reader could not complete is a short one", {t1.left(20) + "?", t2}, {t1.mid(12, 8) + "?", t2}, ""},
        {"no ticket at the end of a longer piece: a short reading", {"zz" + dolent}, {dolent.right(9)}, ""},
    };
    for (const Cas& c : casos) {
        // The buffer starts empty for each case but lives across its reads, since RecullRegistres
        // leaves the unfinished tail in it.
        QString text;
        QStringList registres;
        for (const QString& tros : c.trossos) registres += RecullRegistres(text, tros);
        EXPECT_EQ(registres, c.registres) << c.nom;
        EXPECT_EQ(text, c.queda) << c.nom;
    }
}
