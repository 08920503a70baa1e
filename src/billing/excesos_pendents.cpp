/*
 * Sums or closes a member's open rows through three prepared statements, with suma called first
 * because rows closed by marcaFacturats or descarta no longer match its condition.
 */
#include "billing/excesos_pendents.h"

#include "billing/recorre_files.h"

namespace orvalda {

// The three Where conditions must stay the same, or a row could be closed without having been
// summed.
ExcesosPendents::ExcesosPendents(Connection& connexio)
    : suma_(connexio.prepare(QStringLiteral(
          "Select Exces From RegistreEntrades Where CodiSoci = ? And FacturatOBorrat = False"))),
      factura_(connexio.prepare(QStringLiteral("Update RegistreEntrades Set FacturatOBorrat = True, Serie = ?, "
                                               "NumFactura = ? Where CodiSoci = ? And FacturatOBorrat = False"))),
      descarta_(connexio.prepare(QStringLiteral(
          "Update RegistreEntrades Set FacturatOBorrat = True Where CodiSoci = ? And FacturatOBorrat = False"))) {}

ExcesosPendents::~ExcesosPendents() = default;

Money ExcesosPendents::suma(const QString& codiSoci) {
    // Summed in Money, never in double: four decimals exact over any count.
    Money total;
    RecorreFiles(suma_, {codiSoci}, [&](const Statement& fila) {
        total += fila.column(0).toMoney();
        return true;
    });
    return total;
}

void ExcesosPendents::marcaFacturats(const QString& codiSoci, const QString& serie, const QString& numFactura) {
    // Values follow the order of the question marks: the receipt's two for the Set, then the
    // member for the Where.
    RecorreFiles(factura_, {serie, numFactura, codiSoci});
}

// Sets the same flag as marcaFacturats, so FacturatOBorrat alone does not tell a discarded row
// from a billed one.
void ExcesosPendents::descarta(const QString& codiSoci) { RecorreFiles(descarta_, {codiSoci}); }

}  // namespace orvalda
