// The member window's figure: moving to the next member and showing the first
// screen of both history grids, on a data file made from the built empty
// model database with 3,000 members, each with 7,000 turnstile passages and
// 120 receipts (21 million passages in all). Prints p50 and p99 of one move
// and whether p99 stays within 200 ms. Making the file takes a few minutes and
// about 3 GB of disk in the temporary folder; it is removed at the end.
//
//   bench_members [members [passages [receipts]]]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/connection_string.h"
#include "support/motor_sql.h"
#include "data/context.h"
#include "members/frm_abonats.h"
#include "platform/clock.h"
#include "platform/qt_dialog_port.h"
#include "platform/settings_store.h"

using namespace orvalda;

namespace {

constexpr qint64 kLimitMs = 200;

void omple(Connection& db, int socis, int passos, int rebuts) {
    test::ExecutaMotor(db, "PRAGMA synchronous = OFF");
    test::ExecutaMotor(db, "PRAGMA cache_size = -1000000");
    for (const char* sql : {
             "Insert Into TipusSoci Values ('GEN', 'General', #00:00#, #23:59#, 'LMXJVSD')",
             "Insert Into TipusQuota Values ('MEN', 'Mensual', 12)",
             "Insert Into FormesPagament Values (1, 'Domiciliat', True)",
         })
        db.execute(QString::fromLatin1(sql));
    Transaction tx(db, true);
    test::ExecutaMotor(db, QStringLiteral(
                   "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                   "INSERT INTO Socis (CodiSoci, Nom, Cognom1, TipusSoci, TipusQuota, FormaPagament, CobrarExcesos, "
                   "DataAlta, Dins, PassarPerRecepcio, OffLine, PrimerRebut, PersonaFisica) "
                   "SELECT substr('0000' || n, -5), 'Soci ' || n, 'Cognom', 'GEN', 'MEN', 1, '1', "
                   "'2020-01-01 00:00:00', 0, 0, 0, 0, -1 FROM s")
                   .arg(socis));
    // Passages of each member spread over the last years, a few a day,
    // written member after member as the turnstiles would have.
    test::ExecutaMotor(db, QStringLiteral(
                   "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1), "
                   "p(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM p WHERE n < %2) "
                   "INSERT INTO RegistreEntrades (CodiSoci, DataRegistre, HoraEntrada, Torn, Correcte, Perque, Exces, "
                   "FacturatOBorrat) "
                   "SELECT substr('0000' || s.n, -5), date('2026-12-17', '-' || (p.n / 3) || ' days') || ' 00:00:00', "
                   "'1899-12-30 ' || substr('0' || (7 + (p.n % 3) * 5), -2) || ':' || "
                   "substr('0' || ((s.n + p.n) % 60), -2) || ':00', 1 + p.n % 4, "
                   "CASE WHEN p.n % 50 = 0 THEN 0 ELSE -1 END, CASE WHEN p.n % 50 = 0 THEN 'Dia/hora no permes' END, "
                   "0, 0 FROM s CROSS JOIN p")
                   .arg(socis)
                   .arg(passos));
    test::ExecutaMotor(db, QStringLiteral(
                   "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1), "
                   "r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < %2) "
                   "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Data, Import, FormaPagament, Impres, "
                   "DataCobrament) "
                   "SELECT substr('0000' || s.n, -5), 'A', substr('000000000' || ((s.n - 1) * %2 + r.n), -10), "
                   "date('2016-12-01', '+' || r.n || ' months') || ' 00:00:00', 45.1, 1, -1, "
                   "date('2016-12-05', '+' || r.n || ' months') || ' 00:00:00' FROM s CROSS JOIN r")
                   .arg(socis)
                   .arg(rebuts));
    tx.commit();
}

qint64 percentil(std::vector<qint64> mostres, double q) {
    std::sort(mostres.begin(), mostres.end());
    return mostres[std::min(mostres.size() - 1, static_cast<size_t>(q * static_cast<double>(mostres.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
    const int socis = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int passos = argc > 2 ? std::atoi(argv[2]) : 7000;
    const int rebuts = argc > 3 ? std::atoi(argv[3]) : 120;

    QTemporaryDir dir;
    QtDialogPort dialogs(QStringLiteral("Orvalda"));
    SystemClock clock;
    SettingsStore settings(dir.filePath("user"), dir.filePath("machine"));
    Context context(dialogs, clock, settings);
    const QString path = dir.filePath("Orvalda.mdb");
    if (!QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path)) return 2;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    context.CadenaConnexio = FormaCadenaConnexio(path, QString());
    context.AccessosUsuari = QStringLiteral("EEEEEEEEEEE");

    QElapsedTimer rellotge;
    rellotge.start();
    {
        Connection db;
        db.open(context.CadenaConnexio);
        omple(db, socis, passos, rebuts);
    }
    std::printf("file of %d members, %d passages and %d receipts each made in %.1f s\n", socis, passos, rebuts,
                static_cast<double>(rellotge.elapsed()) / 1000.0);

    context.Connexio.open(context.CadenaConnexio);
    rellotge.restart();
    frmAbonats finestra(context);
    finestra.resize(1280, 900);
    finestra.show();
    QApplication::processEvents();
    std::printf("window opened in %lld ms\n", static_cast<long long>(rellotge.elapsed()));

    // Each move: the next member, its receipts and passages read to their
    // first screen, and the window painted.
    std::vector<qint64> mostres;
    const int moviments = std::min(socis - 1, 500);
    for (int i = 0; i < moviments; ++i) {
        QElapsedTimer una;
        una.start();
        finestra.Siguiente_Click();
        finestra.tabDades->setCurrentIndex(i % 2);
        QApplication::processEvents();
        mostres.push_back(una.nsecsElapsed() / 1000);
    }
    const qint64 p50 = percentil(mostres, 0.50), p99 = percentil(mostres, 0.99);
    std::printf("next member with both history grids (%d moves): p50 %.1f ms, p99 %.1f ms; bound %lld ms: %s\n",
                moviments, static_cast<double>(p50) / 1000.0, static_cast<double>(p99) / 1000.0,
                static_cast<long long>(kLimitMs), p99 <= kLimitMs * 1000 ? "met" : "EXCEEDED");
    return p99 <= kLimitMs * 1000 ? 0 : 1;
}
