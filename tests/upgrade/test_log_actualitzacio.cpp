// The upgrade log's file: its name, its dated CR LF lines in UTF-8 as outside
// tools read them, the failure line, and a log that cannot be made.
#include <QProcess>
#include <gtest/gtest.h>

#include "upgrade/log_actualitzacio.h"
#include "upgrade_fixture.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

QString executa(const QString& programa, const QStringList& arguments, int* codi = nullptr) {
    QProcess process;
    process.start(programa, arguments);
    process.waitForFinished(10000);
    if (codi) *codi = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

TEST(LogActualitzacio, DatedLinesEndedByCrLfInUtf8) {
    TestContext t;
    EXPECT_EQ(NomLogActualitzacio("3.3"), "ConversioA3.3.log");
    const QString cami = t.temp.file(NomLogActualitzacio("1.0"));
    {
        LogActualitzacio log(t.clock);
        log.Obre(cami);
        EXPECT_TRUE(log.Escriu(": Inici actualitzacio"));
        log.EscriuError(Error(-2147217900, "Error de sintaxi a l'ordre\nde la línia"), "Insert Into Taula Values ('Què')");
    }
    EXPECT_EQ(test::bytesDe(cami),
              QString("17/12/2026 10:00:00: Inici actualitzacio\r\n"
                      "17/12/2026 10:00:00:         Error: -2147217900 Error de sintaxi a l'ordre de la línia "
                      "Comanda: Insert Into Taula Values ('Què')\r\n")
                  .toUtf8());
    // Outside readers: iconv takes it as UTF-8, od shows the CR LF endings.
    int codi = -1;
    executa("iconv", {"-f", "UTF-8", "-t", "UTF-16", cami, "-o", t.temp.file("utf16")}, &codi);
    EXPECT_EQ(codi, 0);
    EXPECT_TRUE(executa("od", {"-c", cami}).contains("i   o  \\r  \\n"));

    // A second run for the same version replaces the log.
    LogActualitzacio log(t.clock);
    log.Obre(cami);
    log.Escriu(": Inici actualitzacio");
    log.Tanca();
    EXPECT_EQ(test::liniesLog(cami), QStringList{": Inici actualitzacio"});
}

TEST(LogActualitzacio, MidnightWritesTheDateAlone) {
    EXPECT_EQ(DataHoraLinia(QDateTime(QDate(2024, 12, 14), QTime(21, 34, 5))), "14/12/2024 21:34:05");
    EXPECT_EQ(DataHoraLinia(QDateTime(QDate(2024, 12, 14), QTime(0, 0))), "14/12/2024");
    EXPECT_EQ(DataHoraLinia(QDateTime(QDate(2024, 12, 14), QTime(0, 0, 1))), "14/12/2024 00:00:01");
}

TEST(LogActualitzacio, RefusedWhereNoFileCanBe) {
    TestContext t;
    LogActualitzacio log(t.clock);
    // A folder in place of the file: no user, root included, can create it.
    QDir(t.temp.path()).mkdir("ConversioA1.0.log");
    try {
        log.Obre(t.temp.file("ConversioA1.0.log"));
        ADD_FAILURE() << "a folder taken for the log";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), error_numbers::kUnspecified);
        EXPECT_TRUE(error.description().contains("ConversioA1.0.log"));
    }
}
