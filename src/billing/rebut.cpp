/*
 * Turns a Rebut into one Rebuts row and gives a receipt's state and stored number form.
 * AfegidorRebuts prepares its insert once and runs it through RecorreFiles, which resets it so
 * that the next receipt can be bound; AfegeixRebut prepares one for a single receipt.
 */
#include "billing/rebut.h"

#include "billing/recorre_files.h"

namespace orvalda {
namespace {

Value dataOpcional(const std::optional<QDate>& dia) { return dia ? Value(*dia) : Value(); }
Value textOpcional(const std::optional<QString>& text) { return text ? Value(*text) : Value(); }

}  // namespace

QString NumFacturaText(qint64 numero) {
    return QStringLiteral("%1").arg(numero, kDigitsNumFactura, 10, QLatin1Char('0'));
}

// A receipt with both dates is Retornat, so the return date is tested first.
EstatRebut Rebut::estat() const {
    if (DataImpagament) return EstatRebut::Retornat;
    if (DataCobrament) return EstatRebut::Cobrat;
    return EstatRebut::Pendent;
}

AfegidorRebuts::AfegidorRebuts(Connection& connexio)
    : insercio_(connexio.prepare(
          QStringLiteral("Insert Into Rebuts (CodiSoci, NumFactura, Serie, Import, Data, FormaPagament, Impres, "
                         "CodiBancFact, Marca, DataCobrament, DataImpagament) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {}

// Values are bound by position, so their order must match the column list above.
void AfegidorRebuts::afegeix(const Rebut& rebut) {
    RecorreFiles(insercio_, {rebut.CodiSoci, rebut.NumFactura, rebut.Serie, rebut.Import, rebut.Data, rebut.FormaPagament,
                             rebut.Impres, textOpcional(rebut.CodiBancFact), textOpcional(rebut.Marca),
                             dataOpcional(rebut.DataCobrament), dataOpcional(rebut.DataImpagament)});
}

void AfegeixRebut(Connection& connexio, const Rebut& rebut) { AfegidorRebuts(connexio).afegeix(rebut); }

}  // namespace orvalda
