// The remittance files' figures, on data files made from the built empty
// model database with 3,000 and 20,000 pending receipts of one billing bank
// (a fifth of them first debits): each file built from the data file, written
// and its receipts marked, as "Gravar Disquet" does after its questions. The
// SEPA time is also given as a ratio to xmllint validating the same file
// against the schema, and the processor time beside the elapsed time (on a
// busy machine the first tells more). Bounds at 20,000: SEPA 2 s, Norma 19 1 s.
//
//   bench_remesa [receipts]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

#include "billing/grava_remesa.h"
#include "billing/remesa_n19.h"
#include "billing/remesa_xml.h"
#include "data/connection_string.h"
#include "support/motor_sql.h"

using namespace orvalda;

namespace {

// Member n and receipt n are made from the same number, so each receipt has its own member. The
// five-digit codes stay distinct up to 99,999 members: n = 7 gives '00007', n = 20000 gives
// '20000'.
void omple(Connection& db, int rebuts) {
    db.execute(QStringLiteral(
        "Insert Into BancsFact (CodiBancFact, Titular, NIF, Sufixe, IBAN, BIC, CodiBanc, CodiOficina, DC, CodiCompte) "
        "Values ('B1', 'Pàrquing Central, SL', 'A00000000', '000', 'ES9121000418450200051332', 'CAIXESBBXXX', "
        "'2100', '0418', '45', '0200051332')"));
    Transaction tx(db, true);
    // PrimerRebut is -1 where n divides by 5 and 0 elsewhere, so 3,000 members hold 600 first
    // debits.
    test::ExecutaMotor(db, QStringLiteral(
                   "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                   "INSERT INTO Socis (CodiSoci, Nom, Cognom1, Cognom2, PrimerRebut, PersonaFisica, NIF, IBAN, BIC, "
                   "CodiBanc, CodiAgencia, DC, Compte, RefMandat) "
                   "SELECT substr('0000' || n, -5), 'Núria ' || n, 'Puig', 'Sàez', CASE WHEN n % 5 = 0 THEN -1 ELSE "
                   "0 END, -1, '12345678Z', 'ES7620770024003102575766', 'CAHMESMMXXX', '2077', '0024', '00', "
                   "'3102575766', 'M' || n FROM s")
                   .arg(rebuts));
    // Amounts run from 30 (n % 17 = 0) to 49.752 (n % 17 = 16) and can carry four decimals, as
    // 31.2345 for n = 1, so the builders are given amounts finer than a cent.
    test::ExecutaMotor(db, QStringLiteral(
                   "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                   "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Data, Import, FormaPagament, CodiBancFact, "
                   "Impres) SELECT substr('0000' || n, -5), 'A', substr('000000000' || n, -10), "
                   "'2026-12-01 00:00:00', round(30 + (n % 17) * 1.2345, 4), 1, 'B1', 0 FROM s")
                   .arg(rebuts));
    tx.commit();
}

// The keys must match the Serie and NumFactura that omple stored: n = 7 gives "0000000007" here
// and there.
std::vector<ClauRebut> claus(int rebuts) {
    std::vector<ClauRebut> out;
    for (int n = 1; n <= rebuts; ++n) out.push_back({QStringLiteral("A"), QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'))});
    return out;
}

double segonsDe(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// One remittance of each kind on a fresh file; true when the bounds hold (or are not asked).
bool mesura(int rebuts, bool ambLimit) {
    // Declared before the connection, so the connection is destroyed first and the folder is then
    // removed with everything in it.
    QTemporaryDir dir;
    const QString path = dir.filePath("Orvalda.mdb");
    if (!QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path)) return false;
    // The copy takes the model's permissions with it; if the model is read-only, the inserts would
    // fail without this.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Connection db;
    db.open(FormaCadenaConnexio(path, QString()));
    omple(db, rebuts);
    const SystemClock rellotge;
    SettingsStore settings(dir.filePath("user"), dir.filePath("machine"));
    const QDate carrec = QDate::currentDate().addDays(2);
    bool bo = true;
    for (const bool sepa : {true, false}) {
        // The SEPA pass leaves its receipts marked. Unless the marks are cleared, the count after
        // the Norma 19 pass would be full even if that pass marked nothing.
        db.execute(QStringLiteral("Update Rebuts Set DataCobrament=Null, Impres=0"));
        const QString cami = dir.filePath(sepa ? "remesa.xml" : "remesa.txt");
        QElapsedTimer t;
        const std::clock_t cpu = std::clock();
        t.start();
        // Building the key list falls inside the timed part, so it counts in the read figure.
        const RebutsRemesa remesa = LlegeixRebutsRemesa(db, claus(rebuts));
        // The bank's code comes from the receipts just read, so this must follow them.
        const BancRemesa banc = *LlegeixBancRemesa(db, remesa.CodiBancFact);
        const double lectura = segonsDe(t);
        // Faults do not stop the file from being built; they make the run fail at the end of the
        // pass.
        const QStringList faltes = sepa ? FaltesRemesaXML(banc, remesa.rebuts) : FaltesRemesaN19(banc, remesa.rebuts);
        const QByteArray bytes = sepa ? GeneraRemesaXML(banc, remesa.rebuts, carrec, rellotge)
                                      : GeneraRemesaN19(banc, remesa.rebuts, carrec, rellotge, 21);
        // The timer is never restarted between steps, so each reading is a running total and a
        // step's cost is a difference: 0.2 s, then 0.9 s, means 0.7 s to check and build.
        const double fet = segonsDe(t);
        GravaRemesa(db, settings, cami, bytes, remesa.rebuts, QDate::currentDate());
        const double segons = segonsDe(t);
        const double segonsCpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
        std::printf("  (processor time %.3f s; read %.3f s, checked and built %.3f s, written and marked %.3f s)\n", segonsCpu, lectura, fet - lectura,
                    segons - fet);
        const double limit = sepa ? 2.0 : 1.0;
        const bool dins = segons <= limit;
        const QString marcats = db.scalar(QStringLiteral("Select Count(*) From Rebuts Where Impres<>0")).toString();
        std::printf("%s, %d receipts (%s marked, %lld faults): %.3f s, %lld bytes",
                    sepa ? "SEPA" : "Norma 19", rebuts, qPrintable(marcats), static_cast<long long>(faltes.size()),
                    segons, static_cast<long long>(bytes.size()));
        if (sepa) {
            QProcess xmllint;
            t.restart();
            xmllint.start(QStringLiteral("xmllint"),
                          {QStringLiteral("--noout"), QStringLiteral("--schema"), QStringLiteral(SEPA_SCHEMA), cami});
            // -1 waits without limit; the default would give up after 30 seconds.
            xmllint.waitForFinished(-1);
            const double validacio = segonsDe(t);
            // Above 1, making the remittance took longer than validating it: 0.6 s against 0.3 s
            // prints 2.00. The validation time includes starting the process.
            std::printf("; xmllint validates it in %.3f s (%s): ratio %.2f", validacio,
                        xmllint.exitCode() == 0 ? "valid" : "INVALID", segons / validacio);
            bo = bo && xmllint.exitCode() == 0;
        }
        if (ambLimit) std::printf("; bound %.0f s: %s", limit, dins ? "met" : "EXCEEDED");
        std::printf("\n");
        // A pass holds only with no faults, every receipt marked and, when asked, the time within
        // bound; one failed pass fails the whole measure.
        bo = bo && faltes.isEmpty() && marcats.toInt() == rebuts && (!ambLimit || dins);
    }
    return bo;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Line buffering shows each finished line at once even when the output goes to a pipe or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 1) return mesura(std::atoi(argv[1]), false) ? 0 : 1;
    // Both sizes run before their results are joined, so a failure at 3,000 does not skip the
    // 20,000 figures.
    const bool petita = mesura(3000, false);
    const bool gran = mesura(20000, true);
    return petita && gran ? 0 : 1;
}
