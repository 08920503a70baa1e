/*
 * Cuts SQL text into tokens in a single pass from left to right, and offers the small readers the
 * later steps need. Blanks and comments gather in a buffer that goes to the next token, so joining
 * before and text over the whole list gives the input back. splitStatements runs on that list and
 * not on the text, which is why a semicolon inside a quote or a comment does not cut a statement.
 * Text that cannot be cut ends the pass with an Error built by syntaxError.
 */
#include "data/jet_tokenizer.h"

namespace orvalda::jet {
namespace {

// Every code unit from 0x80 up counts as a letter, so both halves of a surrogate pair stay in one
// word.
bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80; }
bool isWordPart(QChar c) { return isWordStart(c) || c.isDigit() || c == QLatin1Char('$'); }

// Operators of two characters first, so "<>" is never read as "<" and ">".
const char* const kTwoCharOperators[] = {"<>", "<=", ">=", "==", "!=", "||", "<<", ">>"};

}  // namespace

Error syntaxError(const QString& what) {
    return Error(kSyntaxError, QStringLiteral("Error de sintaxis en la instrucción SQL: %1.").arg(what));
}

Error severalStatements() { return syntaxError(QStringLiteral("hay más de una instrucción; no se ha ejecutado ninguna")); }

Error untranslatable(const QString& construct) {
    return Error(kSyntaxError, QStringLiteral("La instrucción SQL usa %1, que no se puede ejecutar en esta base de datos.")
                                   .arg(construct));
}

// Names in brackets or quotes have another kind and fail here, so a column written [Select] is not
// taken for the keyword.
bool Token::isWord(const char* word) const {
    return kind == Kind::Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool Token::isOperator(const char* op) const { return kind == Kind::Operator && text == QLatin1String(op); }

// A doubled quote shrinks to one: "a""b" gives a"b. Brackets know no doubling, so what stands
// between them is taken as it is.
QString Token::name() const {
    switch (kind) {
    case Kind::Bracketed: return text.mid(1, text.size() - 2);
    case Kind::Quoted: return text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    case Kind::Backquoted: return text.mid(1, text.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
    default: return text;
    }
}

QString Token::stringValue() const {
    if (kind != Kind::String) return text;
    return text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

std::vector<Token> tokenize(const QString& sql) {
    std::vector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    QString before;
    // Takes the index of the opening quote; -1 means the text ended first. With doubled set, two
    // quotes in a row are content: for 'a''b' the scan goes 1, 2, jumps to 4, finds the last quote
    // at 5 and returns 6.
    auto closeQuote = [&](QChar quote, qsizetype from, bool doubled) -> qsizetype {
        // Returns the index just past the closing quote.
        qsizetype j = from + 1;
        while (j < n) {
            if (sql[j] == quote) {
                if (doubled && j + 1 < n && sql[j + 1] == quote) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return -1;
    };

    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            before += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0) j = n;
            before += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (j < 0) throw syntaxError(QStringLiteral("comentario sin cerrar"));
            before += sql.mid(i, j + 2 - i);
            i = j + 2;
            continue;
        }

        Token t;
        t.before = before;
        before.clear();
        t.offset = i;
        qsizetype end = i + 1;
        if (isWordStart(c)) {
            t.kind = Token::Kind::Word;
            while (end < n && isWordPart(sql[end])) ++end;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            t.kind = Token::Kind::Number;
            // Starts again at the first character so that .5 works: no digits are taken, then the
            // point, then the 5.
            end = i;
            while (end < n && sql[end].isDigit()) ++end;
            if (end < n && sql[end] == QLatin1Char('.')) {
                ++end;
                while (end < n && sql[end].isDigit()) ++end;
            }
            if (end < n && (sql[end] == QLatin1Char('e') || sql[end] == QLatin1Char('E'))) {
                // The exponent belongs to the number only if a digit follows: 2e+3 is one token,
                // while 2e gives the number 2 and the word e.
                qsizetype k = end + 1;
                if (k < n && (sql[k] == QLatin1Char('+') || sql[k] == QLatin1Char('-'))) ++k;
                if (k < n && sql[k].isDigit()) {
                    end = k;
                    while (end < n && sql[end].isDigit()) ++end;
                }
            }
        } else if (c == QLatin1Char('\'')) {
            t.kind = Token::Kind::String;
            end = closeQuote(c, i, true);
            if (end < 0) throw syntaxError(QStringLiteral("cadena sin cerrar"));
        } else if (c == QLatin1Char('"')) {
            t.kind = Token::Kind::Quoted;
            end = closeQuote(c, i, true);
            if (end < 0) throw syntaxError(QStringLiteral("comillas sin cerrar"));
        } else if (c == QLatin1Char('`')) {
            t.kind = Token::Kind::Backquoted;
            end = closeQuote(c, i, true);
            if (end < 0) throw syntaxError(QStringLiteral("comillas sin cerrar"));
        } else if (c == QLatin1Char('[')) {
            t.kind = Token::Kind::Bracketed;
            end = closeQuote(QLatin1Char(']'), i, false);
            if (end < 0) throw syntaxError(QStringLiteral("corchete sin cerrar"));
        } else if (c == QLatin1Char('#')) {
            // Only the closing # is looked for; whether the content is a date is decided in
            // parsePrimary.
            t.kind = Token::Kind::Date;
            end = closeQuote(c, i, false);
            if (end < 0) throw syntaxError(QStringLiteral("fecha sin cerrar"));
        } else if (c == QLatin1Char('?')) {
            t.kind = Token::Kind::Parameter;
            while (end < n && sql[end].isDigit()) ++end;
        } else if ((c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) && i + 1 < n &&
                   isWordStart(sql[i + 1])) {
            t.kind = Token::Kind::Parameter;
            while (end < n && isWordPart(sql[end])) ++end;
        } else {
            // Whatever no branch above claims becomes an operator of one character, since end is
            // already i + 1; a ":" with no word after it ends up here too.
            t.kind = Token::Kind::Operator;
            for (const char* op : kTwoCharOperators) {
                if (i + 1 < n && sql[i] == QLatin1Char(op[0]) && sql[i + 1] == QLatin1Char(op[1])) {
                    end = i + 2;
                    break;
                }
            }
        }
        t.text = sql.mid(i, end - i);
        tokens.push_back(std::move(t));
        i = end;
    }
    Token last;
    last.kind = Token::Kind::End;
    last.before = before;
    last.offset = n;
    tokens.push_back(std::move(last));
    return tokens;
}

std::vector<QString> splitStatements(const QString& script) {
    std::vector<QString> statements;
    const std::vector<Token> tokens = tokenize(script);
    QString current;
    auto flush = [&] {
        if (!current.trimmed().isEmpty()) statements.push_back(current.trimmed());
        current.clear();
    };
    for (const Token& t : tokens) {
        if (t.is(Token::Kind::End)) break;
        if (t.isOperator(";")) {
            flush();
            continue;
        }
        // Comments ahead of a token travel with it into the statement; those right before a ";" or
        // at the end of the script are dropped.
        current += t.before + t.text;
    }
    flush();
    return statements;
}

// A bracketed name cannot hold "]", because the first one closes it. So a]b"c is written "a]b""c",
// while plain names keep the brackets.
QString quoteName(const QString& name) {
    if (!name.contains(QLatin1Char(']'))) return QLatin1Char('[') + name + QLatin1Char(']');
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace orvalda::jet
