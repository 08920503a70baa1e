#include "data/length_check.h"

#include <sqlite3.h>
#include <vector>

#include "data/jet_tokenizer.h"
#include "data/table_definition.h"

namespace orvalda {
namespace {

using jet::Token;
using Tokens = std::vector<Token>;

// The table an INSERT, REPLACE or UPDATE writes, and where its statement
// goes on after the name.
struct Target {
    QString schema;  // empty: the main file
    QString table;
    size_t next = 0;
};

std::optional<Target> targetOf(const Tokens& t) {
    size_t i = 0;
    const auto word = [&](const char* w) { return i < t.size() && t[i].isWord(w); };
    const bool insert = word("INSERT") || word("REPLACE");
    if (!insert && !word("UPDATE")) return std::nullopt;
    ++i;
    if (word("OR")) i += 2;  // OR ROLLBACK, OR REPLACE...
    if (insert) {
        if (!word("INTO")) return std::nullopt;
        ++i;
    }
    if (i >= t.size() || !t[i].isName()) return std::nullopt;
    Target target;
    target.table = t[i++].name();
    if (i + 1 < t.size() && t[i].isOperator(".") && t[i + 1].isName()) {
        target.schema = target.table;
        target.table = t[i + 1].name();
        i += 2;
    }
    target.next = i;
    return target;
}

// Token ranges [first, last) of the comma-separated items from `i` on, at
// the depth of `i`, up to the closing bracket or a word in `stops` at that
// depth; `i` is left on what ended the list.
using Items = std::vector<std::pair<size_t, size_t>>;
Items itemsFrom(const Tokens& t, size_t& i, std::initializer_list<const char*> stops) {
    Items items;
    size_t first = i;
    int depth = 0;
    for (; i < t.size() && !t[i].is(Token::Kind::End); ++i) {
        if (depth == 0) {
            bool stop = t[i].isOperator(")") || t[i].isOperator(";");
            for (const char* w : stops) stop = stop || t[i].isWord(w);
            if (stop) break;
            if (t[i].isOperator(",")) {
                items.emplace_back(first, i);
                first = i + 1;
                continue;
            }
        }
        if (t[i].isOperator("(")) ++depth;
        else if (t[i].isOperator(")")) --depth;
    }
    items.emplace_back(first, i);
    return items;
}

// The characters of a value written as one text; nothing for anything else
// (an expression, a number, a Null).
std::optional<qsizetype> textLength(const Tokens& t, std::pair<size_t, size_t> item) {
    if (item.second != item.first + 1 || !t[item.first].is(Token::Kind::String)) return std::nullopt;
    return Caracters(t[item.first].stringValue());
}

// The length of the value the statement, with its values written in, gives
// `column`: INSERT ... (columns) VALUES (one row) or UPDATE ... SET column = value.
std::optional<qsizetype> valueLength(const Tokens& t, const QString& column) {
    const auto target = targetOf(t);
    if (!target) return std::nullopt;
    size_t i = target->next;
    if (t[0].isWord("UPDATE")) {
        if (!t[i].isWord("SET")) return std::nullopt;
        ++i;
        for (const auto& [first, last] : itemsFrom(t, i, {"WHERE", "ORDER", "LIMIT"})) {
            if (last < first + 3 || !t[first].isName() || !t[first + 1].isOperator("=")) continue;
            if (jet::sameName(t[first].name(), column)) return textLength(t, {first + 2, last});
        }
        return std::nullopt;
    }
    if (!t[i].isOperator("(")) return std::nullopt;
    ++i;
    const Items columns = itemsFrom(t, i, {});
    if (!t[i].isOperator(")") || !t[i + 1].isWord("VALUES") || !t[i + 2].isOperator("(")) return std::nullopt;
    i += 3;
    const Items values = itemsFrom(t, i, {});
    // One row only: of several, the engine does not say which it refused.
    if (!t[i].isOperator(")") || !(t[i + 1].is(Token::Kind::End) || t[i + 1].isOperator(";")) ||
        values.size() != columns.size())
        return std::nullopt;
    for (size_t k = 0; k < columns.size(); ++k) {
        const auto [first, last] = columns[k];
        if (last == first + 1 && t[first].isName() && jet::sameName(t[first].name(), column))
            return textLength(t, values[k]);
    }
    return std::nullopt;
}

// The table's CREATE text and its name as the file writes it.
std::optional<std::pair<QString, QString>> createText(sqlite3* db, const Target& target) {
    QString schema = target.schema.isEmpty() ? QStringLiteral("main") : target.schema;
    schema.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const QByteArray sql = QStringLiteral("SELECT name, sql FROM \"%1\".sqlite_master WHERE type = 'table' AND name = ?1 "
                                          "COLLATE NOCASE")
                               .arg(schema)
                               .toUtf8();
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &read, nullptr) != SQLITE_OK) {
        sqlite3_finalize(read);
        return std::nullopt;
    }
    const QByteArray table = target.table.toUtf8();
    sqlite3_bind_text(read, 1, table.constData(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    std::optional<std::pair<QString, QString>> found;
    if (sqlite3_step(read) == SQLITE_ROW)
        found.emplace(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read, 0))),
                      QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read, 1))));
    sqlite3_finalize(read);
    return found;
}

// Whether a check of the table other than a column's length check carries the name.
bool otherCheckNamed(const jet::TableDefinition& table, const QString& name) {
    for (const jet::CheckDefinition& check : table.checks)
        if (jet::sameName(check.name, name)) return true;
    for (const jet::ColumnDefinition& column : table.columns)
        for (const QString& text : column.checks) {
            const Tokens t = jet::tokenize(text);
            if (t.size() > 1 && t[0].isWord("CONSTRAINT") && t[1].isName() && jet::sameName(t[1].name(), name))
                return true;
        }
    return false;
}

std::optional<LengthCheckFailure> failure(sqlite3* db, sqlite3_stmt* stmt, const QString& checkName) {
    const auto target = targetOf(jet::tokenize(QString::fromUtf8(sqlite3_sql(stmt))));
    if (!target) return std::nullopt;
    const auto create = createText(db, *target);
    if (!create) return std::nullopt;
    const jet::TableDefinition table = jet::parseCreateTable(create->second);
    const jet::ColumnDefinition* column = table.column(checkName);
    if (!column || column->length <= 0 || otherCheckNamed(table, checkName)) return std::nullopt;

    LengthCheckFailure result{create->first, column->name, column->length, std::nullopt};
    // The statement with its bound values written in, as the engine writes them.
    if (char* expanded = sqlite3_expanded_sql(stmt)) {
        const QString text = QString::fromUtf8(expanded);
        sqlite3_free(expanded);
        const auto length = valueLength(jet::tokenize(text), column->name);
        // A value that fits was not what the check refused.
        if (length && *length > result.limit) result.valueLength = length;
    }
    return result;
}

}  // namespace

qsizetype Caracters(QStringView text) {
    qsizetype caracters = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++caracters)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    return caracters;
}

QString PrimersCaracters(const QString& text, qsizetype caracters) {
    qsizetype i = 0;
    for (; i < text.size() && caracters > 0; ++i, --caracters)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    return text.left(i);
}

std::optional<LengthCheckFailure> lengthCheckFailure(sqlite3* db, sqlite3_stmt* stmt, const QString& checkName) {
    if (!db || !stmt || checkName.isEmpty()) return std::nullopt;
    try {
        return failure(db, stmt, checkName);
    } catch (...) {
        // A statement or a definition this reading does not follow: the
        // engine's own words are told instead.
        return std::nullopt;
    }
}

}  // namespace orvalda
