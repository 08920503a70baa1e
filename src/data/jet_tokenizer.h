// Splits SQL text, as the system and its users write it in the Jet dialect,
// into tokens. Every token keeps the text exactly as written and the blanks
// before it, so a statement that needs no change is given back unchanged.
// The translator works only on these tokens, never on the raw text.
#pragma once

#include <QString>
#include <vector>

#include "platform/error.h"

namespace orvalda::jet {

// 0x80040E14, the number the provider gives a statement it cannot read.
constexpr long kSyntaxError = -2147217900;

// A statement the bridge cannot read or cannot turn into the engine's form;
// the description names the construct.
Error syntaxError(const QString& what);
// A command text holding more than one statement, refused whole.
Error severalStatements();
Error untranslatable(const QString& construct);

struct Token {
    enum class Kind {
        Word,       // names and keywords
        Bracketed,  // [name]
        Quoted,     // "name" (an identifier for the engine; Jet also reads it as text)
        Backquoted, // `name`
        String,     // 'text' with '' inside
        Date,       // #date#
        Number,
        Parameter,  // ? ?1 :name @name $name
        Operator,   // punctuation and operators
        End,
    };
    Kind kind = Kind::End;
    QString text;    // as written
    QString before;  // blanks and comments before the token
    qsizetype offset = 0;

    bool is(Kind k) const { return kind == k; }
    // A word compared without regard to case ("select" is SELECT).
    bool isWord(const char* word) const;
    bool isOperator(const char* op) const;
    // Names: a word, [name], "name" or `name`.
    bool isName() const {
        return kind == Kind::Word || kind == Kind::Bracketed || kind == Kind::Quoted || kind == Kind::Backquoted;
    }
    // The name without its quotes.
    QString name() const;
    // The value of a 'string' token.
    QString stringValue() const;
};

// Throws Error for an unterminated quote, bracket or date. The list always
// ends with one End token that carries the trailing blanks.
std::vector<Token> tokenize(const QString& sql);

// Splits a script into statements at the semicolons outside quotes; blank
// statements are left out.
std::vector<QString> splitStatements(const QString& script);

// An identifier written so the engine reads it back unchanged: [name], or
// "name" with its double quotes doubled when the name holds a "]".
QString quoteName(const QString& name);

}  // namespace orvalda::jet
