// The invoicing run's figures, on data files made from the built empty model
// database: 3,000 members due with 1.5 million passages (three unbilled
// excess rows each), and 20,000 members due with 10 million passages (60,000
// unbilled excess rows). Prints each run's time, the share of it spent
// summing and marking excess charges, and whether the larger run stays
// within 5 s. Making the larger file takes a few minutes and about 1 GB of
// disk in the temporary folder; it is removed at the end.
//
//   bench_billing [members passages unbilled-per-member]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <cstdio>
#include <ctime>
#include <unistd.h>

#include "billing/facturacio.h"
#include "data/connection_string.h"
#include "support/motor_sql.h"

using namespace orvalda;

namespace {

constexpr double kLimitS = 5.0;

// Members of a monthly fee, most paying by direct debit, some with a
// discount; their passages billed long ago but for the last few, which carry
// excess charges and credits.
void omple(Connection& db, int socis, int passos, int pendents) {
    test::ExecutaMotor(db, "PRAGMA synchronous = OFF");
    test::ExecutaMotor(db, "PRAGMA cache_size = -1000000");
    for (const char* sql : {
             "Insert Into TipusSoci Values ('GEN', 'General', #00:00#, #23:59#, 'LMXJVSD')",
             "Insert Into TipusQuota Values ('MEN', 'Mensual', 12)",
             "Insert Into DefImports Values ('GEN', 'MEN', 45.1)",
             "Insert Into FormesPagament Values (1, 'Domiciliat', True)",
             "Insert Into FormesPagament Values (2, 'Efectiu', False)",
             "Insert Into BancsFact (CodiBancFact, Ordre, FinsAImport) Values ('B1', 1, 200000)",
             "Insert Into BancsFact (CodiBancFact, Ordre, FinsAImport) Values ('B2', 2, 150000)",
             "Insert Into BancsFact (CodiBancFact, Ordre, FinsAImport) Values ('B3', 3, Null)",
         })
        db.execute(QString::fromLatin1(sql));
    const int perSoci = passos / socis;
    Transaction tx(db, true);
    test::ExecutaMotor(db, QStringLiteral(
                   "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                   "INSERT INTO Socis (CodiSoci, Nom, Cognom1, TipusSoci, TipusQuota, FormaPagament, CobrarExcesos, "
                   "Descompte, DataAlta, Dins, PassarPerRecepcio, OffLine, PrimerRebut, PersonaFisica) "
                   "SELECT substr('0000' || n, -5), 'Soci ' || n, 'Cognom', 'GEN', 'MEN', 1 + (n % 5 = 0), "
                   "CASE WHEN n % 10 = 0 THEN '0' ELSE '1' END, CASE WHEN n % 7 = 0 THEN 12.5 END, "
                   "'2020-01-01 00:00:00', 0, 0, 0, 0, -1 FROM s")
                   .arg(socis));
    test::ExecutaMotor(db, QStringLiteral(
                   "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1), "
                   "p(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM p WHERE n < %2) "
                   "INSERT INTO RegistreEntrades (CodiSoci, DataRegistre, HoraEntrada, Torn, Correcte, Exces, "
                   "FacturatOBorrat, Serie, NumFactura) "
                   "SELECT substr('0000' || s.n, -5), date('2026-12-17', '-' || ((%2 - p.n) / 3) || ' days') || "
                   "' 00:00:00', '1899-12-30 09:00:00', 1 + p.n % 4, -1, "
                   "CASE WHEN p.n > %2 - %3 THEN (CASE p.n % 3 WHEN 0 THEN 3.2 WHEN 1 THEN 1.75 ELSE -0.8 END) "
                   "WHEN p.n % 9 = 0 THEN 2.5 ELSE 0 END, "
                   "CASE WHEN p.n > %2 - %3 THEN 0 ELSE -1 END, "
                   "CASE WHEN p.n > %2 - %3 THEN NULL ELSE 'A' END, "
                   "CASE WHEN p.n > %2 - %3 THEN NULL ELSE '0000000001' END FROM s CROSS JOIN p")
                   .arg(socis)
                   .arg(perSoci)
                   .arg(pendents));
    tx.commit();
    test::ExecutaMotor(db, "PRAGMA synchronous = FULL");
}

// One run on a file of this size; true when the larger run met its bound.
bool mesura(int socis, int passos, int pendents, bool ambLimit) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Orvalda.mdb");
    if (!QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path)) return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QString cadena = FormaCadenaConnexio(path, QString());

    QElapsedTimer rellotge;
    rellotge.start();
    {
        Connection db;
        db.open(cadena);
        omple(db, socis, passos, pendents);
    }
    // Made without waiting for the disk; a data file in daily use is on
    // disk already, so the run's first sync must not pay for making it.
    {
        QFile fitxer(path);
        if (!fitxer.open(QIODevice::ReadOnly) || fsync(fitxer.handle()) != 0) return false;
    }
    std::printf("file of %d members, %d passages, %d unbilled excess rows made in %.1f s\n", socis, passos,
                socis * pendents, static_cast<double>(rellotge.elapsed()) / 1000.0);

    Connection db;
    db.open(cadena);
    OpcionsFacturacio opcions;
    opcions.data = QDate(2027, 1, 1);
    opcions.percentIVA = 21;
    rellotge.restart();
    const std::clock_t cpu = std::clock();
    const ResultatFacturacio r = Factura(db, opcions);
    const double segons = static_cast<double>(rellotge.nsecsElapsed()) / 1e9;
    const double segonsCpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    const double excesos = std::chrono::duration<double>(r.tempsExcesos).count();
    const bool dinsLimit = segons <= kLimitS;
    std::printf("run: %d receipts, total %s, in %.2f s (processor %.2f s); excess sums and marks %.2f s (%.0f %% of "
                "the run)%s\n",
                r.rebuts, qPrintable(r.total.format()), segons, segonsCpu, excesos, 100.0 * excesos / segons,
                ambLimit ? (dinsLimit ? "; bound 5 s: met" : "; bound 5 s: EXCEEDED") : "");
    return r.fi == ResultatFacturacio::Fi::Fet && r.rebuts == socis && (!ambLimit || dinsLimit);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
    if (argc > 3) return mesura(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), false) ? 0 : 1;
    const bool petita = mesura(3000, 1500000, 3, false);
    const bool gran = mesura(20000, 10000000, 3, true);
    return petita && gran ? 0 : 1;
}
