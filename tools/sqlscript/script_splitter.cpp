#include "sqlscript/script_splitter.h"

namespace orvalda::ferrundo {
namespace {

enum class State { Plain, Quoted, Bracketed, LineComment, BlockComment };

bool isLineBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// A blank piece is dropped, so "a;;b" gives two commands.
void finish(QString& piece, SplitScript& result) {
    const QString command = piece.trimmed();
    if (!command.isEmpty()) result.commands.push_back(command);
    piece.clear();
}

}  // namespace

SplitScript splitScript(const QString& text) {
    SplitScript result;
    QString piece;
    State state = State::Plain;
    QChar closing;  // the quote that ends the literal being read
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        switch (state) {
        case State::Plain:
            if (c == QLatin1Char(';')) {
                // Set by a semicolon even when no command stands before it.
                result.separated = true;
                finish(piece, result);
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
                // A doubled quote inside a literal closes and reopens it, which
                // reads the same as one literal.
                state = State::Quoted;
                closing = c;
                piece += c;
            } else if (c == QLatin1Char('[')) {
                state = State::Bracketed;
                piece += c;
            } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
                state = State::LineComment;
                ++i;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = State::BlockComment;
                ++i;
            } else if (isLineBreak(c)) {
                if (c == QLatin1Char('\r') && next == QLatin1Char('\n')) ++i;
                piece += QLatin1Char(' ');
            } else {
                piece += c;
            }
            break;
        case State::Quoted:
            // Semicolons, comment marks and line breaks inside a literal are copied unchanged.
            piece += c;
            if (c == closing) state = State::Plain;
            break;
        case State::Bracketed:
            piece += c;
            if (c == QLatin1Char(']')) state = State::Plain;
            break;
        case State::LineComment:
            if (isLineBreak(c)) {
                if (c == QLatin1Char('\r') && next == QLatin1Char('\n')) ++i;
                piece += QLatin1Char(' ');
                state = State::Plain;
            }
            break;
        case State::BlockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                ++i;
                piece += QLatin1Char(' ');
                state = State::Plain;
            }
            break;
        }
    }
    // A literal left open at the end is kept as typed, while an open comment adds nothing.
    finish(piece, result);
    return result;
}

}  // namespace orvalda::ferrundo
