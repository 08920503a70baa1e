/*
 * Keeps the data file's record of remittances on their way, and decides which station and run may
 * settle each. A row is noted with its run and file, then either removed once the file is in place
 * or undone by restoring its receipts' earlier values. An undone row whose file must still be
 * looked for stays with a Null DataCobrament, the one sign of that state: a run claims it, deals
 * with the file and then forgets it. Reading or changing rows needs both tables, so callers ask
 * TeRemesesPendents first.
 */
#include "billing/remeses_pendents.h"

#include <QStringList>

#include <sqlite3.h>

#include "billing/recorre_files.h"
#include "platform/computer_name.h"
#include "platform/installation_id.h"
#include "platform/run_identity.h"

namespace orvalda {
namespace {

// The receipt's earlier values, as recorded.
struct ValorsAnteriors {
    // Held as read, not converted, so a Null date goes back to the receipt as Null.
    Value Serie, NumFactura, DataCobrament, DataImpagament, Impres;
};

// "<station>/<boot>/<process>/<start>"; a row of an earlier build has the
// run's three parts alone.
bool nomenaEstacio(const RemesaPendent& r) { return r.Execucio.count(QLatin1Char('/')) == 3; }

}  // namespace

EstacioRemeses AquestaEstacio(SettingsStore& settings) {
    return {NomOrdinador(), StationId(settings), StoredInstallationId(settings)};
}

// The station id must hold no "/": nomenaEstacio counts exactly three, and the readers cut at the
// first one.
QString ExecucioRemesa(const QString& idEstacio) {
    // A station without an id names the run alone, as rows of earlier builds do.
    return idEstacio.isEmpty() ? CurrentRunId() : idEstacio + QLatin1Char('/') + CurrentRunId();
}

// Either of the station's ids will do. An empty one is skipped, or it would match a row whose text
// starts with "/".
bool EscritaAmbAquestId(const RemesaPendent& r, const EstacioRemeses& estacio) {
    if (!nomenaEstacio(r)) return false;
    const QString id = r.Execucio.left(r.Execucio.indexOf(QLatin1Char('/')));
    return (!estacio.Id.isEmpty() && id == estacio.Id) ||
           (!estacio.IdInstalacio.isEmpty() && id == estacio.IdInstalacio);
}

// The computer's name must match first, then the station id where the row has one. For
// "E1/b/55/9", "E1" is checked against this station and "b/55/9" is what RunHasEnded gets. A row
// without a station id is judged by the computer's name and its run alone.
QuiResol QuiResolLaRemesa(const RemesaPendent& r, const EstacioRemeses& estacio) {
    if (r.Ordinador != estacio.Ordinador) return QuiResol::UnAltreOrdinador;
    QString execucio = r.Execucio;
    if (nomenaEstacio(r)) {
        if (!EscritaAmbAquestId(r, estacio)) return QuiResol::UnAltreOrdinador;
        execucio = r.Execucio.mid(r.Execucio.indexOf(QLatin1Char('/')) + 1);
    }
    return execucio == CurrentRunId() || RunHasEnded(execucio) ? QuiResol::AquestaExecucio
                                                               : QuiResol::UnaAltraExecucio;
}

// Both tables or nothing: with only one the count is 1 and the answer false. Names are lowered
// because SQLite ignores case in table names but not in this comparison.
bool TeRemesesPendents(Connection& connexio) {
    return connexio
               .scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) IN "
                                      "('remesespendents', 'remesespendentsrebuts')"))
               .toLong() == 2;
}

// Opens no transaction and writes no receipt rows. Mida travels as a double, exact up to 2^53
// bytes, and is read back the same way.
void AnotaRemesaPendent(Connection& connexio, const RemesaPendent& r) {
    connexio.execute(QStringLiteral("Insert Into RemesesPendents (IdRemesa, Ordinador, Execucio, DataHora, Cami, "
                                    "CamiTemporal, Mida, Resum, DataCobrament, NumRebuts) Values (?, ?, ?, ?, ?, ?, ?, "
                                    "?, ?, ?)"),
                     {r.IdRemesa, r.Ordinador, r.Execucio, r.DataHora, r.Cami, r.CamiTemporal,
                      static_cast<double>(r.Mida), r.Resum, r.DataCobrament, static_cast<int64_t>(r.NumRebuts)});
}

std::vector<RemesaPendent> LlegeixRemesesPendents(Connection& connexio) {
    Statement consulta = connexio.prepare(QStringLiteral(
        "Select IdRemesa, Ordinador, Execucio, DataHora, Cami, CamiTemporal, Mida, Resum, DataCobrament, NumRebuts "
        "From RemesesPendents Order By DataHora"));
    std::vector<RemesaPendent> remeses;
    RecorreFiles(consulta, {}, [&](const Statement& fila) {
        RemesaPendent r;
        r.IdRemesa = fila.column(0).toString();
        r.Ordinador = fila.column(1).toString();
        r.Execucio = fila.column(2).toString();
        r.DataHora = fila.column(3).toDateTime();
        r.Cami = fila.column(4).toString();
        r.CamiTemporal = fila.column(5).toString();
        r.Mida = static_cast<qint64>(fila.column(6).toDouble());
        r.Resum = fila.column(7).toString();
        r.DataCobrament = fila.column(8).toDateTime().date();
        r.NumRebuts = fila.column(9).toLong();
        // For an undone row the DataCobrament field above means nothing; go by this flag.
        r.Desfeta = fila.column(8).isNull();
        remeses.push_back(std::move(r));
        return true;
    });
    return remeses;
}

MarquesDesfetes DesfesMarquesRemesa(Connection& connexio, const QString& IdRemesa, bool recordaFitxer) {
    MarquesDesfetes resultat;
    Transaction transaccio(connexio, true);
    // Read again under the write lock: another run may have dealt with it
    // (settled it, or undone it already and kept it for its file).
    const Value data =
        connexio.scalar(QStringLiteral("Select DataCobrament From RemesesPendents Where IdRemesa=?"), {IdRemesa});
    // Nothing has been written yet, and `trobada` stays false, which tells the caller to report
    // nothing.
    if (data.isNull()) return resultat;
    Statement anteriors = connexio.prepare(QStringLiteral(
        "Select Serie, NumFactura, DataCobrament, DataImpagament, Impres From RemesesPendentsRebuts Where IdRemesa=?"));
    std::vector<ValorsAnteriors> rebuts;
    RecorreFiles(anteriors, {IdRemesa}, [&](const Statement& fila) {
        rebuts.push_back({fila.column(0), fila.column(1), fila.column(2), fila.column(3), fila.column(4)});
        return true;
    });
    resultat.trobada = true;
    // Only a receipt the marks still describe: one paid, returned or moved
    // at another station since keeps what that station gave it.
    Statement desfa = connexio.prepare(QStringLiteral(
        "Update Rebuts Set DataCobrament=?, DataImpagament=?, Impres=? Where Serie=? And NumFactura=? And "
        "DataCobrament=? And DataImpagament Is Null And Impres<>0"));
    for (const ValorsAnteriors& r : rebuts) {
        // The first three values are restored; the rest pick the receipt and require the date this
        // remittance gave it. sqlite3_changes speaks of the latest update only, so it is read
        // before anything else runs. With five receipts, one of them paid elsewhere since,
        // `desfets` ends at 4 and `canviats` at 1.
        RecorreFiles(desfa, {r.DataCobrament, r.DataImpagament, r.Impres, r.Serie, r.NumFactura, data});
        if (sqlite3_changes(connexio.handle()) > 0)
            ++resultat.desfets;
        else
            ++resultat.canviats;
    }
    // The earlier values go in both cases: once restored they must not be applied again. The same
    // commit covers the receipts and the row, so a run cut off here leaves all of it still to
    // undo.
    connexio.execute(QStringLiteral("Delete From RemesesPendentsRebuts Where IdRemesa=?"), {IdRemesa});
    if (recordaFitxer)
        connexio.execute(QStringLiteral("Update RemesesPendents Set DataCobrament=Null Where IdRemesa=?"), {IdRemesa});
    else
        connexio.execute(QStringLiteral("Delete From RemesesPendents Where IdRemesa=?"), {IdRemesa});
    transaccio.commit();
    return resultat;
}

// Leaves the receipts themselves alone, so their marks stand. Rows already gone are no error, so
// two starts may both settle the same remittance.
void TreuRemesaPendent(Connection& connexio, const QString& IdRemesa) {
    Transaction transaccio(connexio, true);
    connexio.execute(QStringLiteral("Delete From RemesesPendentsRebuts Where IdRemesa=?"), {IdRemesa});
    connexio.execute(QStringLiteral("Delete From RemesesPendents Where IdRemesa=?"), {IdRemesa});
    transaccio.commit();
}

// Claims the row by swapping the run it was read with for the caller's. If two runs read the same
// Execucio, the first update changes it, the second matches no row and gets false. A run that
// already holds the row can take it again.
bool PrenRemesaDesfeta(Connection& connexio, const RemesaPendent& r, const QString& execucio) {
    Transaction transaccio(connexio, true);
    connexio.execute(QStringLiteral("Update RemesesPendents Set Execucio=? Where IdRemesa=? And Execucio=? And "
                                    "DataCobrament Is Null"),
                     {execucio, r.IdRemesa, r.Execucio});
    const bool presa = sqlite3_changes(connexio.handle()) > 0;
    transaccio.commit();
    return presa;
}

// The Null condition keeps a remittance still on its way from being dropped here. There are no
// receipt rows to clear, as undoing removed them. False means the row was gone or not undone.
bool OblidaRemesaDesfeta(Connection& connexio, const QString& IdRemesa) {
    Transaction transaccio(connexio, true);
    connexio.execute(QStringLiteral("Delete From RemesesPendents Where IdRemesa=? And DataCobrament Is Null"),
                     {IdRemesa});
    const bool oblidada = sqlite3_changes(connexio.handle()) > 0;
    transaccio.commit();
    return oblidada;
}

}  // namespace orvalda
