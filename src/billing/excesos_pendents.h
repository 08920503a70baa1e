// A member's unbilled excess charges (`RegistreEntrades` rows with
// `FacturatOBorrat` False) during an invoicing run: their sum, and marking
// them billed on a receipt or discarded. The run holds the write lock, so the
// rows marked are exactly the rows summed. The statements are prepared once
// per run: a run goes through thousands of members.
#pragma once

#include <QString>

#include "data/connection.h"
#include "data/money.h"

namespace orvalda {

class ExcesosPendents {
public:
    explicit ExcesosPendents(Connection& connexio);
    ~ExcesosPendents();
    ExcesosPendents(const ExcesosPendents&) = delete;
    ExcesosPendents& operator=(const ExcesosPendents&) = delete;

    // The sum of every unbilled row of the member, credits included.
    Money suma(const QString& codiSoci);
    // Every unbilled row of the member, whatever its sign, marked as billed
    // on the receipt.
    void marcaFacturats(const QString& codiSoci, const QString& serie, const QString& numFactura);
    // Every unbilled row of the member marked as discarded; the receipt
    // columns stay as they were.
    void descarta(const QString& codiSoci);

private:
    Statement suma_;
    Statement factura_;
    Statement descarta_;
};

}  // namespace orvalda
