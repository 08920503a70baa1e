/*
 * Builds fragments of Jet SQL as text and, in SQLCrearTaula, runs one finished statement. Column
 * definitions come in layers: TipusCampAccess turns a type code into a type name, NomTipusCamp
 * adds the quoted column name and reports unknown codes to the user, and SQLCrearTaula strings the
 * definitions together from the columns rowset of the source file. IndexCampsTaula goes the other
 * way and finds the source of a query's column, in the field's own data or in the SQL text. Apart
 * from names, which are quoted, the pieces passed in are inserted as they stand.
 */
#include "data/sql_helpers.h"

#include "data/connection.h"
#include "data/context.h"
#include "data/jet_dates.h"
#include "data/jet_tokenizer.h"
#include "data/recordset.h"
#include "data/schema_rowsets.h"

namespace orvalda {

// Table and column are quoted apart, so the dot between them stays a separator.
QString NomCampSQL(const QString& nomCamp, const QString& nomTaula) {
    if (nomTaula.isEmpty()) return jet::quoteName(nomCamp);
    return jet::quoteName(nomTaula) + QLatin1Char('.') + jet::quoteName(nomCamp);
}

QString DataSQL(const QDateTime& valor) {
    return QStringLiteral("CDate('") + jet::regionalText(jet::JetDate::of(valor)) + QStringLiteral("')");
}

// Null is tested first, so toBool is not asked to convert it.
bool ValorBoolea(const Value& valor) { return !valor.isNull() && valor.toBool(); }

// The arguments must already be valid SQL. With "" as the last one, a condition x > 1 and a value
// 2 give IIf(x > 1, 2).
QString SQLIIf(const QString& condicio, const QString& siCert, const QString& siFals) {
    QString s = QStringLiteral("IIf(") + condicio + QStringLiteral(", ") + siCert;
    if (!siFals.isEmpty()) s += QStringLiteral(", ") + siFals;
    return s + QLatin1Char(')');
}

// For type 2, "[Nom]" becomes "`Nom`"; brackets are replaced wherever they stand in the text.
QString AdaptaDelimitadors(const QString& text, int tipusBaseDades) {
    if (tipusBaseDades != 2) return text;
    QString s = text;
    s.replace(QLatin1Char('['), QLatin1Char('`')).replace(QLatin1Char(']'), QLatin1Char('`'));
    return s;
}

// DeclaredType::of can read back each name returned here. Code 131 is written as Double and so
// comes back as 5, without its precision and scale. The date codes depend on `mode`: 7 has no type
// in mode 1, and 135 has one in mode 1 alone.
std::optional<QString> TipusCampAccess(int tipus, int64_t tamany, int mode) {
    switch (tipus) {
    case 11: return QStringLiteral("Logical");
    case 17: return QStringLiteral("Byte");
    case 2: return QStringLiteral("SmallInt");
    case 3: return QStringLiteral("Long");
    case 4: return QStringLiteral("Single");
    case 5:
    case 131: return QStringLiteral("Double");
    case 6: return QStringLiteral("Currency");
    case 7:
        if (mode == 0 || mode == 2) return QStringLiteral("DateTime");
        break;
    case 135:
        if (mode == 1) return QStringLiteral("DateTime");
        break;
    case 128: return QStringLiteral("image");
    case 129:
    case 130:
        // A text beyond 255 characters has no Text form: it is a memo.
        return tamany >= 1 && tamany <= 255 ? QStringLiteral("Text (%1)").arg(tamany) : QStringLiteral("Memo");
    default: break;
    }
    return std::nullopt;
}

QString MissatgeTipusNoPrevist(const QString& nomCamp, int tipus) {
    return QStringLiteral("Tipus de camp no previst: %1(%2)").arg(nomCamp).arg(tipus);
}

// A Null size counts as 0, which makes a text column a Memo.
QString NomTipusCamp(Context& context, int tipus, const Value& tamany, const QString& nomCamp, int mode,
                     int tipusBaseDades) {
    Q_UNUSED(tipusBaseDades);  // only the Access forms exist
    const std::optional<QString> type = TipusCampAccess(tipus, tamany.isNull() ? 0 : tamany.toLong(), mode);
    if (!type) {
        context.dialogs.messageBox(MissatgeTipusNoPrevist(nomCamp, tipus), msg::OKOnly | msg::Critical, QString());
        return {};
    }
    return NomCampSQL(nomCamp) + QLatin1Char(' ') + *type;
}

// Copies names, types and nullability; keys, indexes and defaults are not carried over. Two
// columns might give: Create Table [T] ([Id] Long NOT NULL , [Nom] Text (50) NULL ).
void SQLCrearTaula(Context& context, int tipusOrigen, Connection& origen, int tipusDesti, Connection& desti,
                   const QString& taula) {
    Q_UNUSED(tipusOrigen);
    QString sql = QStringLiteral("Create Table ") + NomCampSQL(taula) + QStringLiteral(" (");
    Recordset columns(origen);
    columns.openSchema(adSchemaColumns);
    columns.setFilter({{{QStringLiteral("TABLE_NAME"), Criterion::Op::Equal, taula}}});
    // The rowset lists columns by name: walk them by position.
    const QString position = QStringLiteral("ORDINAL_POSITION");
    columns.moveFirst();
    if (!columns.eof() && columns.value(position).toLong() != 1) columns.find({position, Criterion::Op::Equal, 1});
    int n = 1;
    while (!columns.eof()) {
        const Value length = columns.value(QStringLiteral("CHARACTER_MAXIMUM_LENGTH"));
        const int type = static_cast<int>(columns.value(QStringLiteral("DATA_TYPE")).toLong());
        const QString name = columns.value(QStringLiteral("COLUMN_NAME")).toString();
        // 32 is the 0x20 bit that columnsRowset sets for a column that may hold Null.
        const bool nullable = (columns.value(QStringLiteral("COLUMN_FLAGS")).toLong() & 32) == 32;
        sql += NomTipusCamp(context, type, length.isNull() ? Value(0) : length, name, 0, tipusDesti) +
               (nullable ? QStringLiteral(" NULL ") : QStringLiteral(" NOT NULL ")) + QStringLiteral(", ");
        // Each search starts again from the first row, because the next position may sort earlier
        // by name. With Id at 1 and Data at 2 the rows run Data, Id: after Id the walk has to go
        // back. When no row has position `n`, the search ends past the last row and so ends the
        // loop.
        columns.moveFirst();
        ++n;
        if (columns.value(position).toLong() != n) columns.find({position, Criterion::Op::Equal, n});
    }
    // Drops the ", " left after the last column.
    sql.chop(2);
    sql += QLatin1Char(')');
    desti.execute(sql);
}

// Looks the field up by name and hands it to the overload below; an unknown name shows a message
// and gives "".
QString IndexCampsTaula(Context& context, const Recordset& recordset, const QString& camp, bool expressions,
                        const QString& sql) {
    const int index = recordset.fieldIndex(camp);
    if (index < 0) {
        context.dialogs.messageBox(QStringLiteral("Error en el càlcul dels index de nom de camp i de taula"),
                                   msg::OKOnly, QString());
        return {};
    }
    return IndexCampsTaula(recordset.field(index), expressions, sql);
}

QString IndexCampsTaula(const FieldInfo& field, bool expressions, const QString& sql) {
    const QString baseColumn = field.column;  // "" for a computed column
    // A field whose name does not contain its base column is an alias and is handled like an
    // expression: Nom As Client gives "" or, with `expressions`, Nom.
    const bool computed = baseColumn.isEmpty() || !field.name.contains(baseColumn);
    if (computed) {
        if (!expressions) return {};
        // Walk back from the field's name over "As" to the expression's start:
        // a comma outside brackets and quotes, or the end of "Select".
        const QString upper = sql.toUpper();
        const qsizetype at = upper.indexOf(field.name.toUpper());
        if (at < 0) return {};
        qsizetype p = at - 1;
        while (p >= 0 && sql[p] == QLatin1Char(' ')) --p;
        if (p >= 1 && upper.mid(p - 1, 2) == QLatin1String("AS")) {
            p -= 2;
            while (p >= 0 && sql[p] == QLatin1Char(' ')) --p;
        }
        // The scan runs backwards, so closing brackets raise the depth and opening ones lower it.
        // The commas within IIf(a, b, c) are met at depth 1 and do not stop it.
        int depth = 0;
        bool outside = true;
        qsizetype stop = p;
        constexpr qsizetype kSelectEnd = 5;  // the last letter of "Select"
        // In "Select a+b As Total" the name starts at 14 and `p` ends on the b at 9. No comma is
        // met, so `stop` reaches 5 and mid(7, 3) returns "a+b".
        for (; stop > kSelectEnd; --stop) {
            const QChar c = sql[stop];
            if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == DelimitadorFinal.front()) ++depth;
            else if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == DelimitadorInici.front()) --depth;
            else if (c == QLatin1Char('\'')) outside = !outside;
            else if (c == QLatin1Char(',') && depth == 0 && outside) break;
        }
        // The character right after the comma (or after "Select") is skipped.
        return sql.mid(stop + 2, p - stop - 1).trimmed();
    }
    // A name that already carries its table, such as Clients.Nom, is split at the first dot into
    // [Clients].[Nom]; otherwise the field's own table is used.
    const qsizetype dot = field.name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        return QLatin1Char('[') + field.name.left(dot) + QStringLiteral("].[") + field.name.mid(dot + 1) + QLatin1Char(']');
    return QLatin1Char('[') + field.table.trimmed() + QStringLiteral("].[") + field.name.trimmed() + QLatin1Char(']');
}

}  // namespace orvalda
