#include "access/cobra_tiquet.h"

#include <sqlite3.h>

#include "platform/error.h"

namespace orvalda {
namespace {

const QString kTransaccioObertaCobrar =
    QStringLiteral("La connexió té una transacció oberta per una altra operació: el tiquet no s'ha desat.");
const QString kNoEsLlegeix = QStringLiteral("El tiquet %1 no es torna a llegir després de desar-lo.");

bool esClauRepetida(const Error& error) {
    return error.number() == SQLITE_CONSTRAINT_PRIMARYKEY || error.number() == SQLITE_CONSTRAINT_UNIQUE;
}

long desa(Connection& db, Recordset& rs, const TiquetCobrat& t) {
    Transaction transaccio(db, true);
    const Value maxim = db.scalar(QStringLiteral("Select Max(NumTiquet) From Tiquets"));
    const long numero = maxim.isNull() ? 1 : static_cast<long>(maxim.toLong()) + 1;

    rs.addNew();
    rs.setValue(QStringLiteral("DataSortida"), Value(t.DataSortida));
    rs.setValue(QStringLiteral("HoraSortida"), Value(QDateTime(Value::zeroDate(), t.HoraSortida)));
    rs.setValue(QStringLiteral("NumTiquet"), static_cast<int64_t>(numero));
    rs.setValue(QStringLiteral("DataEntrada"), Value(t.DataEntrada));
    rs.setValue(QStringLiteral("HoraEntrada"), Value(QDateTime(Value::zeroDate(), t.HoraEntrada)));
    rs.setValue(QStringLiteral("Import"), Value(t.Import));
    rs.setValue(QStringLiteral("NumIntern"), t.NumIntern);
    rs.setValue(QStringLiteral("Tarifa"), t.Tarifa);
    rs.setValue(QStringLiteral("ValidacioSortida"), 0);
    rs.update();

    // Read back once, inside the transaction: a row that is not there now
    // never will be, and waiting for it would hold the desk after the money
    // has been taken.
    Recordset llegit(db, QStringLiteral("Select NumTiquet From Tiquets Where DataSortida=? And NumTiquet=?"),
                     {Value(t.DataSortida), static_cast<int64_t>(numero)});
    if (llegit.eof()) throw Error(error_numbers::kUnspecified, kNoEsLlegeix.arg(numero));
    transaccio.commit();
    return numero;
}

}  // namespace

long DesaTiquet(Connection& db, Recordset& rsTiquets, const TiquetCobrat& tiquet) {
    if (db.inTransaction()) throw Error(error_numbers::kUnspecified, kTransaccioObertaCobrar);
    for (int intent = 1;; ++intent) {
        const int filesAbans = rsTiquets.recordCount();
        try {
            return desa(db, rsTiquets, tiquet);
        } catch (const Error& error) {
            // The transaction is rolled back by now: the recordset must not
            // keep a row that was added to it but never stored.
            if (rsTiquets.editMode() != Recordset::EditMode::None) rsTiquets.cancelUpdate();
            if (rsTiquets.recordCount() != filesAbans) {
                try {
                    rsTiquets.requery();
                } catch (const std::exception&) {
                    // Still failing: the first failure is the one to report.
                }
            }
            if (!esClauRepetida(error) || intent == kIntentsNumTiquet) throw;
        }
    }
}

}  // namespace orvalda
