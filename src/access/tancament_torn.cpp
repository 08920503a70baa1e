#include "access/tancament_torn.h"

#include <sqlite3.h>

#include <vector>

#include "platform/error.h"

namespace orvalda {
namespace {

const QString kTransaccioObertaTancament =
    QStringLiteral("La connexió té una transacció oberta per una altra operació: no s'ha fet el tancament.");

// The condition repeats the test made on the recordset's copy, so a ticket
// that another station closed meanwhile is left as that station wrote it.
const QString kTancaTiquet = QStringLiteral(
    "Update Tiquets Set Tancat=? Where NumTiquet=? And (Tancat Is Null Or Trim(Tancat)='')");

}  // namespace

bool TiquetObert(const Value& Tancat) { return Tancat.isNull() || Tancat.toString().trimmed().isEmpty(); }

ResultatTancament TancaTiquets(Connection& db, Recordset& rsTiquets, const QString& usuari) {
    if (db.inTransaction()) throw Error(error_numbers::kUnspecified, kTransaccioObertaTancament);
    const Connection::Call call(db);
    if (rsTiquets.editMode() != Recordset::EditMode::None) rsTiquets.cancelUpdate();

    std::vector<Recordset::Bookmark> oberts;
    std::vector<Value> numeros;
    if (rsTiquets.recordCount() > 0) {
        for (rsTiquets.moveFirst(); !rsTiquets.eof(); rsTiquets.moveNext()) {
            if (!TiquetObert(rsTiquets.value(QStringLiteral("Tancat")))) continue;
            oberts.push_back(rsTiquets.bookmark());
            numeros.push_back(rsTiquets.value(QStringLiteral("NumTiquet")));
        }
    }
    ResultatTancament resultat;
    if (oberts.empty()) return resultat;

    {
        Transaction transaccio(db, true);
        Statement tanca = db.prepare(kTancaTiquet);
        for (const Value& numero : numeros) {
            tanca.reset();
            tanca.bindAll({Value(usuari), numero});
            tanca.step();
            if (sqlite3_changes(db.handle()) > 0) ++resultat.tancats;
            else ++resultat.jaTancats;
        }
        tanca.reset();
        transaccio.commit();
    }

    // The file is closed; the copy follows it. A row another station removed
    // meanwhile has nothing to read and keeps its old values.
    for (const Recordset::Bookmark mark : oberts) {
        rsTiquets.setBookmark(mark);
        try {
            rsTiquets.resync();
        } catch (const Error& error) {
            if (error.number() != error_numbers::kRowChangedElsewhere) throw;
        }
    }
    rsTiquets.moveFirst();
    return resultat;
}

}  // namespace orvalda
