#include "forms/traduccio_camp.h"

#include "data/connection.h"

namespace orvalda {

QString TraduccioCamp(Connection& connexio, const QString& NomCamp) {
    try {
        // The name is bound, never spliced into the SQL text.
        const Value traduccio =
            connexio.scalar(QStringLiteral("SELECT Traduccio0 FROM NomCamps WHERE NomCamp = ?"), {NomCamp});
        // A Null display name falls back on the field name, so a caption or a
        // column title never reads empty.
        if (!traduccio.isNull() && !traduccio.toString().isEmpty()) return traduccio.toString();
    } catch (const Error&) {
        // A missing table or column leaves the field name, as no row does.
    }
    return NomCamp;
}

}  // namespace orvalda
