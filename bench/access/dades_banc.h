// What the access benchmarks share: the data file of 5,000 members and
// 30,000,000 recorded passages (made once and kept, see bench_valida_pas.cpp),
// a dialog port and a passage list that show nothing, and percentiles.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "access/llista_passos.h"
#include "access/taules_nucli.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "platform/dialog_port.h"
#include "support/silent_dialogs.h"

namespace orvalda::banc {

inline constexpr int kSocis = 5000;
inline constexpr int kPassos = 10000;
inline constexpr int kRegistresPerDia = 15000;
inline const QString kContrasenya = QStringLiteral("contrasenya del banc de proves");
inline const QDate kPrimerDia(2021, 1, 1);

using SenseDialegs = orvalda::test::SilentDialogs;

class SenseLlista : public MostradorPassos {
public:
    void MostraPas(const QString&, const QString&, const QString&, const QString&, int, const QString&, bool) override {}
};

inline qint64 registresDemanats() {
    bool ok = false;
    const qint64 n = qEnvironmentVariable("ORVALDA_BENCH_REGISTRE").toLongLong(&ok);
    return ok && n > 0 ? n : 30000000;
}

inline QString carpetaDades() {
    const QString carpeta = qEnvironmentVariable("ORVALDA_BENCH_DATA");
    return carpeta.isEmpty() ? QDir::temp().filePath(QStringLiteral("orvalda-bench-access")) : carpeta;
}

// The data file with its members and passages, made when missing (the SQL
// holds printf formats, so its numbers go in by name, not by QString::arg). A file
// whose making was cut short lacks the finishing mark and is made again.
inline QString fitxerDades(qint64 registres) {
    QDir().mkpath(carpetaDades());
    const QString path = QDir(carpetaDades()).filePath(QStringLiteral("passos_v2_%1.mdb").arg(registres));
    if (QFileInfo::exists(path)) {
        Connection c;
        c.open(FormaCadenaConnexio(path, kContrasenya));
        if (c.scalar(QStringLiteral("PRAGMA user_version")).toLong() == 2) return path;
        c.close();
        QFile::remove(path);
    }
    std::fprintf(stderr, "Making %s with %lld passages (once)...\n", qPrintable(path), static_cast<long long>(registres));
    Connection::createFile(path, kContrasenya);
    Connection c;
    c.open(FormaCadenaConnexio(path, kContrasenya));
    c.execute(QStringLiteral("PRAGMA cache_size = -400000"));
    c.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    // Indexes are built after the rows, which is much faster than keeping them up.
    QStringList taules, indexos;
    for (const QString& sql : test::taulesNucli())
        (sql.startsWith(QLatin1String("CREATE INDEX")) ? indexos : taules) << sql;
    Transaction tx(c);
    for (const QString& sql : taules) c.execute(sql);
    c.execute(QStringLiteral("INSERT INTO TipusSoci VALUES ('GEN', 'General', '1899-12-30 08:00:00', "
                             "'1899-12-30 20:00:00', 'LMXJVSD')"));
    c.execute(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < {socis}) "
        "INSERT INTO Socis (CodiSoci, Nom, Cognom1, Cognom2, Matricula, Tarja, TipusSoci, CobrarExcesos, DataAlta, "
        "Dins, PassarPerRecepcio) SELECT printf('%05d', x), 'Nom ' || x, 'Cognom ' || x, NULL, printf('%04dBCD', x), "
        "printf('C%010d', x * 7919), 'GEN', CAST(x % 5 AS TEXT), '2020-01-01 00:00:00', 0, 0 FROM n")
                  .replace(QStringLiteral("{socis}"), QString::number(kSocis)));
    c.execute(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < {darrer}) "
        "INSERT INTO RegistreEntrades (CodiSoci, DataRegistre, HoraEntrada, Torn, Correcte, Perque, Exces, "
        "FacturatOBorrat, Serie, NumFactura) "
        "SELECT printf('%05d', x % {socis} + 1), date('2021-01-01', '+' || (x / {perdia}) || ' days') || ' 00:00:00', "
        "printf('1899-12-30 %02d:%02d:%02d', (x / 3600) % 14 + 7, (x / 60) % 60, x % 60), x % 4 + 1, "
        "CASE WHEN x % 20 = 0 THEN 0 ELSE -1 END, CASE WHEN x % 20 = 0 THEN 'Sentit incorrecte' END, 0, "
        "CASE WHEN x / {perdia} < 1900 THEN -1 ELSE 0 END, NULL, NULL FROM n")
                  .replace(QStringLiteral("{darrer}"), QString::number(registres - 1))
                  .replace(QStringLiteral("{socis}"), QString::number(kSocis))
                  .replace(QStringLiteral("{perdia}"), QString::number(kRegistresPerDia)));
    for (const QString& sql : indexos) c.execute(sql);
    tx.commit();
    // The finishing mark goes in a synchronous commit, whose sync also puts
    // the whole file on disk: otherwise the disk would still be writing it
    // back while the passages are timed.
    c.execute(QStringLiteral("PRAGMA synchronous = FULL"));
    c.execute(QStringLiteral("PRAGMA user_version = 2"));
    std::fprintf(stderr, "done.\n");
    return path;
}

inline double percentil(std::vector<double> mostres, double p) {
    std::sort(mostres.begin(), mostres.end());
    const size_t i = std::min(mostres.size() - 1, static_cast<size_t>(p * static_cast<double>(mostres.size())));
    return mostres[i];
}

// "Today" in the data file: the last day of its recorded passages.
inline QDate avuiDe(qint64 registres) { return kPrimerDia.addDays((registres - 1) / kRegistresPerDia); }

}  // namespace orvalda::banc
