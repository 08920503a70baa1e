#include "billing/grava_remesa.h"

#include <sqlite3.h>

#include "billing/recorre_files.h"
#include "platform/replacing_file.h"

namespace orvalda {

void GravaRemesa(Connection& connexio, const QString& cami, const QByteArray& bytes,
                 const std::vector<RebutRemesa>& rebuts, const QDate& avui) {
    ReplacingFile fitxer(cami);
    fitxer.write(bytes.constData(), bytes.size());

    Transaction transaccio(connexio, true);
    // A receipt is marked only as it was read: same amount (to the four
    // decimals it is kept to), same bank. One that another station changed or
    // removed meanwhile would be charged otherwise than the file says.
    Statement marca = connexio.prepare(QStringLiteral(
        "Update Rebuts Set DataCobrament=?, DataImpagament=Null, Impres=? Where Serie=? And NumFactura=? And "
        "Abs(Import-?)<0.00005 And (CodiBancFact=? Or (CodiBancFact Is Null And ? Is Null) Or (Trim(CodiBancFact)='' And ? Is "
        "Null))"));
    for (const RebutRemesa& r : rebuts) {
        const Value banc = r.CodiBancFact ? Value(*r.CodiBancFact) : Value();
        RecorreFiles(marca, {Value(avui), true, r.Serie, r.NumFactura, r.Import, banc, banc, banc});
        if (sqlite3_changes(connexio.handle()) == 0)
            throw Error(error_numbers::kRowChangedElsewhere,
                        QStringLiteral("El rebut %1 ha canviat en una altra estació des que s'ha llegit. Torni-ho a "
                                       "provar.")
                            .arg(r.referencia()));
    }
    fitxer.commitRevocably();
    try {
        transaccio.commit();
    } catch (...) {
        fitxer.revoke();
        throw;
    }
    fitxer.confirm();
}

}  // namespace orvalda
