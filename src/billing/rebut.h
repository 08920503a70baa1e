// A receipt (`Rebuts` row) as billing handles it: the invoicing run creates
// them, collections mark them paid or returned and move them between billing
// banks, the remittance writers and the bank-return readers find them by
// series and number. One model, so every step reads and writes the same
// columns the same way.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "data/connection.h"
#include "data/money.h"

namespace orvalda {

// `NumFactura` is stored as ten digits with leading zeros.
inline constexpr int kDigitsNumFactura = 10;

// A receipt's number in its stored form: "0000000042".
QString NumFacturaText(qint64 numero);

// Pending while `DataCobrament` is Null; paid (or charged) once it is set;
// returned when `DataImpagament` is set.
enum class EstatRebut { Pendent, Cobrat, Retornat };

struct Rebut {
    QString CodiSoci;
    QString Serie;
    QString NumFactura;  // ten digits
    QDate Data;
    Money Import;         // kept to four decimals, never rounded to cents here
    int64_t FormaPagament = 0;
    std::optional<QString> CodiBancFact;  // only for receipts collected by direct debit
    bool Impres = false;
    std::optional<QString> Marca;
    std::optional<QDate> DataCobrament;
    std::optional<QDate> DataImpagament;

    EstatRebut estat() const;
};

// Adds receipts as new rows through one statement prepared once, for runs
// that add thousands. Throws Error, among others the engine's constraint
// failure when the series and number are taken.
class AfegidorRebuts {
public:
    explicit AfegidorRebuts(Connection& connexio);
    void afegeix(const Rebut& rebut);

private:
    Statement insercio_;
};

// Adds one receipt (see AfegidorRebuts).
void AfegeixRebut(Connection& connexio, const Rebut& rebut);

}  // namespace orvalda
