/*
 * Totals a day's tickets by series, numbers them within series "A" and builds the filter that
 * selects them for printing. The totals only read. The numbering works in one transaction: it
 * refuses a day that has numbered tickets after it, finds the highest number before the day, lists
 * the day's tickets and then writes each one. Days must therefore be numbered in date order.
 */
#include "access/serie_tiquets.h"

#include <vector>

#include "data/recordset.h"
#include "platform/error.h"

namespace orvalda {
namespace {

const QString kTransaccioObertaRenumerar =
    QStringLiteral("La connexió té una transacció oberta per una altra operació: no s'ha renumerat.");

QString textDiaSerie(const QDate& dia) { return dia.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

TotalsTiquets CalculaTotalsDia(Connection& db, const QDate& dia) {
    const Connection::Call call(db);
    TotalsTiquets totals;
    Statement files = db.prepare(QStringLiteral("Select Import, Serie From Tiquets Where DataSortida=?"));
    files.bindAll({Value(dia)});
    while (files.step()) {
        const Value import = files.column(0);
        // Adding a Null amount as zero keeps the ticket in the count and in its series.
        const Money quantitat = import.isNull() ? Money() : import.toMoney();
        const Value serie = files.column(1);
        ++totals.tiquets;
        totals.dia += quantitat;
        // Null must be tested before the text is compared. Each ticket falls in exactly one of the
        // three branches, so the three series amounts add up to `dia`.
        if (serie.isNull()) totals.noAssignat += quantitat;
        else if (serie.toString() == serie::kSerieA) totals.serieA += quantitat;
        else totals.serieN += quantitat;
    }
    files.reset();
    return totals;
}

ResultatRenumeracio RenumeraDia(Connection& db, const QDate& dia) {
    // The numbering has to commit or fail as a unit of its own, which it could not do inside
    // another operation's transaction.
    if (db.inTransaction()) throw Error(error_numbers::kUnspecified, kTransaccioObertaRenumerar);
    const Connection::Call call(db);
    // Being immediate, it takes the write lock before the first read, so no other station can
    // change the highest number between its reading and the updates below.
    Transaction transaccio(db, true);

    // Numbers already given after this day would be given again.
    {
        // Ordered by date, the first row is the nearest later day with numbers, the one the
        // message names.
        Statement posterior = db.prepare(QStringLiteral(
            "Select Top 1 DataSortida From Tiquets Where DataSortida>? And Numero>0 Order By DataSortida"));
        posterior.bindAll({Value(dia)});
        if (posterior.step()) {
            const QDate altre = posterior.column(0).toDateTime().date();
            posterior.reset();
            throw Error(error_numbers::kUnspecified,
                        serie::kDiaPosteriorNumerat.arg(textDiaSerie(dia), textDiaSerie(altre)));
        }
    }

    // The highest number of the earlier days. Numbers grow with the days
    // (a later day numbered is refused above), so the number index finds it
    // at its end.
    const Value maxim = db.scalar(
        QStringLiteral("Select Top 1 Numero As Valor From Tiquets Where DataSortida<? And Numero>0 Order By Numero Desc"),
        {Value(dia)});
    // The day's own numbers are not looked at, so numbering the same unchanged day again gives the
    // same numbers. With 120 as the highest earlier number, three tickets get 121, 122 and 123;
    // with none, 1, 2 and 3.
    long comptador = maxim.isNull() ? 0 : static_cast<long>(maxim.toLong());

    // The whole list is read before the first update, so no query is still walking the table while
    // its rows are rewritten.
    std::vector<Value> tiquets;
    {
        Statement dia_ = db.prepare(
            QStringLiteral("Select NumTiquet From Tiquets Where DataSortida=? Order By HoraSortida, NumTiquet"));
        dia_.bindAll({Value(dia)});
        while (dia_.step()) tiquets.push_back(dia_.column(0));
        dia_.reset();
    }

    ResultatRenumeracio resultat;
    Statement numera = db.prepare(QStringLiteral("Update Tiquets Set Serie=?, Numero=? Where NumTiquet=?"));
    for (const Value& numero : tiquets) {
        ++comptador;
        numera.reset();
        numera.bindAll({Value(serie::kSerieA), static_cast<int64_t>(comptador), numero});
        numera.step();
        // 0 can mean "none given yet" because the counter is already at least 1 here.
        if (resultat.primer == 0) resultat.primer = comptador;
        resultat.darrer = comptador;
        ++resultat.tiquets;
    }
    numera.reset();
    transaccio.commit();
    return resultat;
}

QString FiltreSerieDia(const QDate& dia) {
    // The filter is plain text with no parameters, so the date and the series are written into it;
    // the 'A' here must stay equal to `serie::kSerieA`.
    return QStringLiteral("DataSortida=CDate('") + textDiaSerie(dia) + QStringLiteral("') And Serie='A'");
}

}  // namespace orvalda
