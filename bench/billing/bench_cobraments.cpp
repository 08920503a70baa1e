// The collections window's figures on a data file made from the built empty
// model database with 1,000,000 receipts of 20,000 members: the grid's first
// screen with its count and sum, "Marcar Tots" (and reading the whole
// filter's keys, which the first action on it does), "Cobrar" on 100,000
// selected receipts, and ordering by surname as a ratio to ordering by
// number. Prints each figure and whether it stays within its bound. Making
// the file takes a minute and about 200 MB of disk in the temporary folder.
//
//   bench_cobraments [receipts members]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "billing/accions_cobraments.h"
#include "billing/rebut.h"
#include "data/connection_string.h"
#include "forms/model_consulta.h"
#include "support/motor_sql.h"

using namespace orvalda;

namespace {

constexpr double kLimitPantallaS = 0.5;
constexpr double kLimitCobrarS = 5.0;
constexpr int kCobrats = 100000;

void omple(Connection& db, int rebuts, int socis) {
    test::ExecutaMotor(db, "PRAGMA synchronous = OFF");
    test::ExecutaMotor(db, "PRAGMA cache_size = -1000000");
    for (const char* sql : {
             "Insert Into FormesPagament Values (1, 'Domiciliat', True)",
             "Insert Into FormesPagament Values (2, 'Efectiu', False)",
             "Insert Into BancsFact (CodiBancFact, Descripcio, Ordre) Values ('B1', 'Banc u', 1)",
             "Insert Into BancsFact (CodiBancFact, Descripcio, Ordre) Values ('B2', 'Banc dos', 2)",
         })
        db.execute(QString::fromLatin1(sql));
    Transaction tx(db, true);
    test::ExecutaMotor(db, QStringLiteral(
                               "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                               "INSERT INTO Socis (CodiSoci, Nom, Cognom1, Matricula, FormaPagament, PrimerRebut, IBAN) "
                               "SELECT substr('0000' || n, -5), 'Soci ' || n, 'Cognom ' || ((n * 7919) % 5000), "
                               "'M' || n, 1 + (n % 5 = 0), n % 3 = 0, 'ES00' || n FROM s")
                               .arg(socis));
    test::ExecutaMotor(db, QStringLiteral(
                               "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                               "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Data, Import, FormaPagament, "
                               "CodiBancFact, Impres, Marca, DataCobrament) "
                               "SELECT substr('0000' || (1 + n % %2), -5), 'A', substr('000000000' || n, -10), "
                               "date('2020-01-01', '+' || (n / 500) || ' days') || ' 00:00:00', 30 + (n % 100) / 4.0, "
                               "1 + (n % 5 = 0), CASE WHEN n % 5 = 0 THEN NULL ELSE 'B' || (1 + n % 2) END, n % 2 = 0, "
                               "'', CASE WHEN n % 4 = 0 THEN '2024-01-01 00:00:00' END FROM s")
                               .arg(rebuts)
                               .arg(socis));
    tx.commit();
    test::ExecutaMotor(db, "PRAGMA synchronous = FULL");
}

double segons(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

FiltreCobraments totElPeriode() {
    FiltreCobraments f;
    f.desde = QDate(1980, 1, 1);
    f.finsA = QDate(2029, 1, 1);
    return f;
}

// The grid's first page and the label, as "Aplicar Filtre" reads them.
double primeraPantalla(Connection& db, const QString& camp, bool descendent, QString& etiqueta) {
    const FiltreCobraments filtre = totElPeriode();
    QElapsedTimer t;
    t.start();
    ModelConsulta model(db);
    const ConsultaCobraments c = ConsultaGraellaCobraments(filtre, camp, descendent);
    model.obre(c.sql, c.parametres);
    etiqueta = TextSuma(SumaFiltre(db, filtre));
    return segons(t);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rebuts = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int socis = argc > 2 ? std::atoi(argv[2]) : 20000;
    QTemporaryDir dir;
    const QString path = dir.filePath("Orvalda.mdb");
    if (!QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path)) return 1;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Connection db;
    db.open(FormaCadenaConnexio(path, QString()));
    std::printf("Making %d receipts of %d members...\n", rebuts, socis);
    std::fflush(stdout);
    omple(db, rebuts, socis);
    db.close();
    db.open(FormaCadenaConnexio(path, QString()));

    bool dins = true;
    QString etiqueta;
    const double perNumero = primeraPantalla(db, QStringLiteral("NumFactura"), true, etiqueta);
    std::printf("first screen with its label (by number, highest first): %.3f s [%s]  %s\n", perNumero,
                etiqueta.toUtf8().constData(), perNumero <= kLimitPantallaS ? "within 0.5 s" : "OVER 0.5 s");
    std::fflush(stdout);
    dins &= perNumero <= kLimitPantallaS;
    const double perCognom = primeraPantalla(db, QStringLiteral("Cognom1"), false, etiqueta);
    std::printf("first screen by Cognom1: %.3f s; ratio to by number %.2f\n", perCognom, perCognom / perNumero);
    std::fflush(stdout);

    // "Marcar Tots" keeps the filter; the first action reads its keys.
    QElapsedTimer t;
    t.start();
    SeleccioRebuts tots;
    const SumaCobraments suma = SumaFiltre(db, totElPeriode());
    tots.seleccionaTot({totElPeriode(), QStringLiteral("NumFactura"), true}, suma.quants);
    const double marcar = segons(t);
    std::printf("Marcar Tots (%lld receipts): %.3f s  %s\n", static_cast<long long>(suma.quants), marcar,
                marcar <= kLimitPantallaS ? "within 0.5 s" : "OVER 0.5 s");
    dins &= marcar <= kLimitPantallaS;
    t.restart();
    tots.concreta(db);
    std::printf("reading the whole filter's keys for an action: %.3f s\n", segons(t));
    std::fflush(stdout);

    SeleccioRebuts cent;
    for (int n = 1; n <= kCobrats; ++n) cent.afegeix({QStringLiteral("A"), NumFacturaText(n * (rebuts / kCobrats))});
    t.restart();
    const int canviats = CobraRebuts(db, cent, QDate(2026, 12, 17));
    const double cobrar = segons(t);
    std::printf("Cobrar on %d selected receipts (%d changed): %.3f s  %s\n", kCobrats, canviats, cobrar,
                cobrar <= kLimitCobrarS ? "within 5 s" : "OVER 5 s");
    dins &= cobrar <= kLimitCobrarS;
    return dins ? 0 : 3;
}
