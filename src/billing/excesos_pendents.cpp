#include "billing/excesos_pendents.h"

namespace orvalda {
namespace {

// Runs a write statement prepared once; left reset, so it holds no lock
// between two members.
void executa(Statement& sentencia, const std::vector<Value>& valors) {
    sentencia.bindAll(valors);
    try {
        while (sentencia.step()) {
        }
    } catch (...) {
        sentencia.reset();
        throw;
    }
    sentencia.reset();
}

}  // namespace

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
    suma_.bindAll({codiSoci});
    try {
        while (suma_.step()) total += suma_.column(0).toMoney();
    } catch (...) {
        suma_.reset();
        throw;
    }
    suma_.reset();
    return total;
}

void ExcesosPendents::marcaFacturats(const QString& codiSoci, const QString& serie, const QString& numFactura) {
    executa(factura_, {serie, numFactura, codiSoci});
}

void ExcesosPendents::descarta(const QString& codiSoci) { executa(descarta_, {codiSoci}); }

}  // namespace orvalda
