#include "data/parametres_store.h"

#include "data/record_helpers.h"
#include "data/recordset.h"

namespace orvalda {
namespace {

const QString kQuery = QStringLiteral("Select * from Configuracio Where Parametre=?");

}  // namespace

Value LlegirParametre(Context& context, const QString& name, const Value& defaultValue) {
    try {
        Recordset recordset(context.Connexio, kQuery, {name});
        if (recordset.eof()) return defaultValue;
        const Value stored = recordset.value(QStringLiteral("Valor"));
        return stored.isNull() ? Value(QString()) : stored;
    } catch (const Error&) {
        return defaultValue;
    }
}

bool GravarParametre(Context& context, const QString& name, const Value& value) {
    Recordset recordset(context.Connexio, kQuery, {name});
    if (recordset.eof()) {
        if (!AfegirRegistre(context, recordset)) return false;
        recordset.setValue(QStringLiteral("Parametre"), name);
    } else {
        NetejaError(context);
    }

    QString text = value.toString();
    const QString trimmed = text.trimmed();
    const int size = recordset.field(QStringLiteral("Valor")).definedSize();
    if (size > 0 && trimmed.size() > size) {
        text = text.left(size);
    } else if (size > 0 && text.size() > size) {
        // Fits once its surrounding blanks go: keep every character that matters.
        text = trimmed;
    }
    recordset.setValue(QStringLiteral("Valor"), trimmed.isEmpty() ? QStringLiteral(" ") : text);
    return GravarRegistre(context, recordset);
}

}  // namespace orvalda
