// The numbered series of the paid tickets. Every ticket collected on an exit
// day belongs to the invoicing series "A", numbered in one unbroken run
// across the days: the day's tickets follow the highest number of the days
// before it, in order of exit time, then ticket number. No ticket is ever
// left out of the series: a paid ticket is a sale, and a sale belongs in the
// invoicing records.
#pragma once

#include <QDate>
#include <QString>

#include "data/connection.h"
#include "data/money.h"

namespace orvalda {

namespace serie {
inline const QString kSerieA = QStringLiteral("A");
// The day's tickets as the office window shows them, in the order the
// numbering gives them; "?" is the exit day.
inline const QString kSqlTiquetsDia = QStringLiteral(
    "Select DataSortida, HoraSortida, NumTiquet, DataEntrada, HoraEntrada, Import, Tancat, NumIntern, Tarifa, "
    "Serie, Numero From Tiquets Where DataSortida=? Order By HoraSortida, NumTiquet");
// A later day already numbered: numbering this one again would give its
// numbers a second time.
inline const QString kDiaPosteriorNumerat = QStringLiteral(
    "No es pot renumerar el dia %1: el dia %2, posterior, ja té tíquets numerats. "
    "Els dies es numeren per ordre.");
}  // namespace serie

// The four amounts of a day's tickets by series. A ticket without an amount
// counts as 0.
struct TotalsTiquets {
    Money dia;         // every ticket
    Money noAssignat;  // without a series
    Money serieA;      // in series "A"
    Money serieN;      // in any other series
    int tiquets = 0;
};

// Sums the tickets of `dia`. Throws the engine's Error.
TotalsTiquets CalculaTotalsDia(Connection& db, const QDate& dia);

struct ResultatRenumeracio {
    int tiquets = 0;  // the day's tickets, all now in series "A"
    long primer = 0;  // the first and last numbers given (0 when none)
    long darrer = 0;
};

// Puts every ticket of `dia` into series "A" and numbers them on from the
// highest `Numero` of the earlier days (from 1 when they have none), in one
// immediate transaction: two stations never give one number twice, and a
// failure leaves the day as it was. Refuses (Error with
// serie::kDiaPosteriorNumerat) a day after which some ticket already has a
// number. Throws the engine's Error otherwise.
ResultatRenumeracio RenumeraDia(Connection& db, const QDate& dia);

// The print engine's selection of the day's numbered tickets.
QString FiltreSerieDia(const QDate& dia);

}  // namespace orvalda
