// The visitor tickets' data file of the benchmarks: 7,000,000 tickets, 3,000
// per exit day, the last 3,000 still open and the last 100,000 paid and not
// used yet, made once and kept in $ORVALDA_BENCH_DATA (see dades_banc.h).
#pragma once

#include "dades_banc.h"
#include "data/context.h"

namespace orvalda::banc {

inline constexpr int kTiquets = 7000000;
inline constexpr int kOberts = 3000;
inline constexpr int kPerUsar = 100000;
inline constexpr int kPerDia = 3000;
inline const QDate kDia0(2020, 1, 1);

// Ticket x entered on day x / 3000 at a time of its own, with number "%07d".
inline QDate diaDe(int x) { return kDia0.addDays(x / kPerDia); }
inline QTime horaDe(int x) { return QTime(7 + (x / 60) % 14, x % 60); }

inline QString fitxerTiquets() {
    QDir().mkpath(carpetaDades());
    const QString path = QDir(carpetaDades()).filePath(QStringLiteral("tiquets_v2_%1.mdb").arg(kTiquets));
    if (QFileInfo::exists(path)) {
        Connection c;
        c.open(FormaCadenaConnexio(path, kContrasenya));
        if (c.scalar(QStringLiteral("PRAGMA user_version")).toLong() == 2) return path;
        c.close();
        QFile::remove(path);
    }
    std::fprintf(stderr, "Making %s with %d tickets (once)...\n", qPrintable(path), kTiquets);
    Connection::createFile(path, kContrasenya);
    Connection c;
    c.open(FormaCadenaConnexio(path, kContrasenya));
    c.execute(QStringLiteral("PRAGMA cache_size = -400000"));
    c.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    Transaction tx(c);
    // The table as the model database defines it; its indexes after the rows.
    c.execute(QStringLiteral(
        "Create Table [Tiquets] ([NumTiquet] Long Not Null Primary Key, [DataEntrada] DateTime, [HoraEntrada] DateTime, "
        "[DataSortida] DateTime, [HoraSortida] DateTime, [Import] Currency, [NumIntern] Text (7), [Tarifa] Byte, "
        "[ValidacioSortida] SmallInt Default 0, [Tancat] Text (20), [Serie] Text (1), [Numero] Long)"));
    c.execute(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < {total}) "
        "INSERT INTO Tiquets (NumTiquet, DataEntrada, HoraEntrada, DataSortida, HoraSortida, Import, NumIntern, Tarifa, "
        "ValidacioSortida, Tancat) "
        "SELECT x, date('2020-01-01', '+' || (x / {perdia}) || ' days') || ' 00:00:00', "
        "printf('1899-12-30 %02d:%02d:00', 7 + (x / 60) % 14, x % 60), "
        "date('2020-01-01', '+' || (x / {perdia}) || ' days') || ' 00:00:00', '1899-12-30 22:00:00', 2.5, "
        "printf('%07d', x), 1, CASE WHEN x > {usats} THEN 0 ELSE 1 END, "
        "CASE WHEN x > {tancats} THEN NULL ELSE 'CAIXER' END FROM n")
                  .replace(QStringLiteral("{total}"), QString::number(kTiquets))
                  .replace(QStringLiteral("{perdia}"), QString::number(kPerDia))
                  .replace(QStringLiteral("{usats}"), QString::number(kTiquets - kPerUsar))
                  .replace(QStringLiteral("{tancats}"), QString::number(kTiquets - kOberts)));
    c.execute(QStringLiteral("Create Index [DataSortida] On [Tiquets] ([DataSortida], [HoraSortida])"));
    c.execute(QStringLiteral("Create Index [NumIntern] On [Tiquets] ([NumIntern])"));
    c.execute(QStringLiteral("Create Index [Tancat] On [Tiquets] ([Tancat])"));
    c.execute(QStringLiteral("Create Index [Numero] On [Tiquets] ([Numero])"));
    tx.commit();
    c.execute(QStringLiteral("PRAGMA synchronous = FULL"));
    c.execute(QStringLiteral("PRAGMA user_version = 2"));
    std::fprintf(stderr, "done.\n");
    return path;
}

// A station on the tickets' file: its dialogs silent, its clock at noon on
// 17/12/2026, its settings in the temporary folder.
struct EstacioTiquets {
    EstacioTiquets()
        : settings(QDir::temp().filePath(QStringLiteral("orvalda-bench-user")),
                   QDir::temp().filePath(QStringLiteral("orvalda-bench-machine"))),
          context(dialegs, rellotge, settings) {
        context.Connexio.open(FormaCadenaConnexio(fitxerTiquets(), kContrasenya));
    }
    SenseDialegs dialegs;
    SettableClock rellotge{QDateTime(QDate(2026, 12, 17), QTime(12, 0))};
    SettingsStore settings;
    Context context;
};

}  // namespace orvalda::banc
