#include "data/parametres_store.h"

#include <optional>

#include "data/length_check.h"
#include "data/recordset.h"

namespace orvalda {
namespace {

const QString kQuery = QStringLiteral("Select * from Configuracio Where Parametre=?");

// The value as `Valor` stores it: one blank for an empty value, cut to the
// column's size in characters, as the data file counts it.
void posaValor(Recordset& recordset, const Value& value) {
    QString text = value.toString();
    const QString trimmed = text.trimmed();
    const int size = recordset.field(QStringLiteral("Valor")).definedSize();
    if (size > 0 && Caracters(trimmed) > size) {
        text = PrimersCaracters(text, size);
    } else if (size > 0 && Caracters(text) > size) {
        // Fits once its surrounding blanks go: keep every character that matters.
        text = trimmed;
    }
    recordset.setValue(QStringLiteral("Valor"), trimmed.isEmpty() ? QStringLiteral(" ") : text);
}

}  // namespace

Value LlegeixParametre(Connection& connection, const QString& name, const Value& defaultValue) {
    Recordset recordset(connection, kQuery, {name});
    if (recordset.eof()) return defaultValue;
    const Value stored = recordset.value(QStringLiteral("Valor"));
    return stored.isNull() ? Value(QString()) : stored;
}

Value LlegirParametre(Context& context, const QString& name, const Value& defaultValue) {
    try {
        return LlegeixParametre(context.Connexio, name, defaultValue);
    } catch (const Error&) {
        return defaultValue;
    }
}

void DesaParametre(Connection& connection, const QString& name, const Value& value) {
    // Read and written under the write lock (update, or add when there is no
    // row): two stations writing a new name at once store it once, never fail
    // on the key. Inside a caller's transaction, that one holds the lock.
    std::optional<Transaction> transaction;
    if (!connection.inTransaction()) transaction.emplace(connection, true);
    Recordset recordset(connection, kQuery, {name});
    if (recordset.eof()) {
        recordset.addNew();
        recordset.setValue(QStringLiteral("Parametre"), name);
    }
    posaValor(recordset, value);
    recordset.update();
    if (transaction) transaction->commit();
}

bool GravarParametre(Context& context, const QString& name, const Value& value) {
    try {
        DesaParametre(context.Connexio, name, value);
        return true;
    } catch (const Error& error) {
        // Shown once the write lock is let go (unless a caller's transaction
        // holds it): other stations never wait on this message. A value not
        // stored is an error, with its icon as every error message has.
        context.dialogs.messageBox(error.numberAndDescription(), msg::OKOnly | msg::Critical, QString());
        return false;
    }
}

}  // namespace orvalda
