// Inside the translator: a recursive-descent reader over the tokens that edits
// a copy of the token texts in place. Each rewrite replaces the text of the
// tokens it covers, innermost first, so an outer rewrite reads its operands
// already translated; tokens nobody rewrites keep their text and blanks.
// Only jet_translator.cpp (expressions and data statements) and jet_ddl.cpp
// (data definition) include this file.
#pragma once

#include <QHash>
#include <memory>

#include "data/jet_tokenizer.h"
#include "data/jet_translator.h"
#include "data/table_definition.h"

namespace orvalda::jet {

// Jet's operator precedence, loosest first.
enum Level : int {
    kImp = 1,
    kEqv,
    kXor,
    kOr,
    kAnd,
    kNot,
    kCompare,
    kConcat,
    kAdd,
    kMod,
    kIntDiv,
    kMul,
    kUnary,
    kPow,
    kPrimary,
};

struct Expr {
    enum class Kind { Other, Column, Number, String, Null, Star };
    int first = 0;
    int last = -1;
    int level = kPrimary;
    Kind kind = Kind::Other;
    bool atomic() const { return level >= kUnary; }
};

// A table source of a FROM clause.
struct FromNode {
    enum class Kind { Table, Subquery, Group, Join, List };
    Kind kind = Kind::Table;
    int first = 0, last = -1;  // tokens of a table or subquery, alias included
    QString table;             // Table: the table's name
    int nameFirst = -1, nameLast = -1;  // Table: the tokens that name it, without the alias
    QString alias;             // Table or Subquery: the alias, "" when none
    QString joinType;          // Join: "INNER", "LEFT", "RIGHT", "CROSS", ","
    int onFirst = -1, onLast = -1;
    int usingFirst = -1, usingLast = -1;  // USING (...) as written
    std::unique_ptr<FromNode> left, right;              // Join
    std::unique_ptr<FromNode> inner;                    // Group
    std::vector<std::unique_ptr<FromNode>> items;       // List
    bool contains(const FromNode* node) const;
    std::vector<const FromNode*> leaves() const;
};

class Translator {
public:
    Translator(const QString& sql, const ColumnLookup& lookup);
    Translation run();

    // -- the token buffer
    QString textOf(int first, int last) const;  // the texts of tokens first..last, blanks between them
    QString textOf(const Expr& e) const { return textOf(e.first, e.last); }
    void replace(int first, int last, const QString& text);
    void wrap(const Expr& e);  // puts the expression between parentheses

    // -- reading
    const Token& peek(int ahead = 0) const;
    const Token& next();
    bool atEnd() const;
    bool acceptWord(const char* word);
    bool acceptOperator(const char* op);
    void expectWord(const char* word);
    void expectOperator(const char* op);
    [[noreturn]] void unexpected() const;
    bool isClauseWord(const Token& t) const;

    // -- expressions (jet_translator.cpp)
    Expr parseExpr(int minLevel = 0);
    Expr parseUnary();
    Expr parsePrimary();
    Expr parseName();
    Expr parseFunction();
    Expr parseCase();
    Expr parseParenthesized();
    std::vector<Expr> parseArguments();  // after "(", up to and with ")"
    Expr binary(const Expr& left, const Token& op, int opToken, const Expr& right, int level);
    void caseInsensitive(const Expr& left, const Expr& right);

    // -- data statements (jet_translator.cpp)
    int parseSelect();  // a whole query; returns its last token
    void parseSelectCore(bool& hasTop, QString& topCount, int& itemsEnd);
    std::unique_ptr<FromNode> parseFromList();
    std::unique_ptr<FromNode> parseFromItem();
    std::unique_ptr<FromNode> parseFromPrimary();
    QString emitFrom(const FromNode& node, const FromNode* target) const;
    void parseAlias(FromNode& node);
    void translateUpdate();
    void translateDelete();
    void translateInsert();
    void translateRest();  // statements the bridge passes through

    // -- data definition (jet_ddl.cpp)
    void translateCreateTable();
    void translateCreateIndex();
    void translateAlterTable();
    void translateDropIndex();
    // A column as written in Jet, with what the table around it gets from it.
    struct ColumnDef : ColumnDefinition {
        bool primary = false;
        QString primaryName;
        QStringList uniqueNames;  // one unique index per UNIQUE written on the column
        QString foreignKey;       // as a table constraint of the engine
    };
    struct TableConstraint {
        enum class Kind { PrimaryKey, Unique, ForeignKey, Check };
        Kind kind = Kind::Check;
        QString name;
        QStringList columns;
        QString definition;  // as a table constraint of the engine
    };
    ColumnDef parseColumnDef(const QString& table);
    TableConstraint parseTableConstraint(const QString& table);  // after an optional CONSTRAINT name
    QString parseReferences(const QString& table, const QString& name, const QStringList& columns);
    QString parseDefault();
    QStringList nameList();       // "(" name {"," name} ")", each with an optional ASC/DESC
    QStringList indexColumns();   // the same, written for the engine with their ASC/DESC
    QString tableName();          // a table name, without its quotes

    std::vector<Token> tok_;
    std::vector<QString> text_;
    std::vector<QString> before_;
    int pos_ = 0;
    int start_ = 0;  // the statement's first token, after EXPLAIN
    const ColumnLookup& lookup_;
    Translation result_;
    int exprNumber_ = 1000;
    // Qualifiers read as another name (an update's target alias as its table).
    QHash<QString, QString> renameQualifier_;
};

}  // namespace orvalda::jet
