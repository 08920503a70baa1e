#include "access/valida_tiquet_sortida.h"

#include "access/llista_passos.h"
#include "access/text_tiquet.h"
#include "data/recordset.h"
#include "platform/error.h"

namespace orvalda {
namespace {

const QString kTransaccioObertaSortida =
    QStringLiteral("La connexió té una transacció oberta per una altra operació: el tiquet no s'ha validat.");

// The ticket's values go in as parameters: the text comes from a turnstile.
const QString kConsulta = QStringLiteral(
    "Select * From Tiquets Where DataEntrada=? And HoraEntrada=? And NumIntern=? And ValidacioSortida=0 "
    "Order By NumTiquet");

}  // namespace

bool ValidacioTiquets::ValidaTiquetSortida(const QString& Lectura, int IndexTorn) {
    QString error;
    try {
        return marca(Lectura);
    } catch (const Error& e) {
        error = QStringLiteral("Error de base de dades %1: %2").arg(e.number()).arg(e.description());
    } catch (const std::exception& e) {
        error = QStringLiteral("Error de base de dades: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    llista_.MostraPas(BuclePrincipal::kNomTiquet, QString(), Lectura, QString(), IndexTorn, error, false);
    return false;
}

bool ValidacioTiquets::marca(const QString& Lectura) {
    const std::optional<EntradaTiquet> entrada = LlegeixEntradaTiquet(Lectura);
    if (!entrada) return false;
    Connection& db = context_.Connexio;
    // A write joined to another caller's transaction could be undone by its
    // rollback after the turnstile had opened, and the ticket would open it again.
    if (db.inTransaction()) throw Error(error_numbers::kUnspecified, kTransaccioObertaSortida);

    const std::vector<Value> valors{Value(entrada->data), Value(QDateTime(Value::zeroDate(), entrada->hora)),
                                    Value(entrada->NumIntern)};
    for (int intent = 1;; ++intent) {
        Recordset tiquets(db, kConsulta, valors);
        if (tiquets.eof()) return false;
        tiquets.setValue(QStringLiteral("ValidacioSortida"), 1);
        try {
            // Saved only where it still reads 0: another exit that took the
            // same ticket meanwhile leaves it to that exit.
            tiquets.update();
            return true;
        } catch (const Error& e) {
            if (e.number() != error_numbers::kRowChangedElsewhere || intent == kIntents) throw;
        }
    }
}

}  // namespace orvalda
