// Expressions and data statements of the Jet dialect, carried over to the
// engine's dialect:
// - operators whose meaning differs become calls of the functions that
//   jet_functions registers: & (text joining where Null counts as ""), + and -
//   (which also join texts and move dates), / (never whole-number division),
//   \, Mod (which round their operands first), ^, Xor, Eqv, Imp;
// - IIf, Switch and Choose become CASE; True/False become -1/0; #dates# become
//   the stored date text; Jet's functions get the names they are registered
//   under (so Left() never meets the engine's LEFT keyword);
// - a comparison of two values that are not columns is made without regard
//   to case, as every text comparison of Jet is (columns carry NOCASE);
// - SELECT TOP n becomes LIMIT n; an unnamed computed column is named
//   Expr1000, Expr1001... as Jet names it; RIGHT JOIN becomes LEFT JOIN;
// - UPDATE or DELETE over joined tables becomes a correlated statement on the
//   one table it changes, and table-qualified columns in SET lose their table.
// Operands that keep their operator are put in parentheses where the two
// dialects would group them differently.
#include "data/jet_translator_impl.h"

#include <QSet>

#include "data/jet_dates.h"

namespace orvalda::jet {
namespace {

// Thrown inside the translator to read the statement again once it knows
// which alias must be read as a table name.
struct ReadAgain {};

// One row of the function table. The jet name must be in lower case, because findFunction compares
// it exactly with a name already lowered; both argument limits are inclusive.
struct JetFunction {
    const char* jet;
    const char* engine;
    int minArgs;
    int maxArgs;
};

// Jet's functions and the names they are registered under (jet_functions.cpp).
const JetFunction kFunctions[] = {
    {"cdate", "jet_cdate", 1, 1},         {"cvdate", "jet_cdate", 1, 1},        {"datevalue", "jet_datevalue", 1, 1},
    {"timevalue", "jet_timevalue", 1, 1}, {"nz", "jet_nz", 1, 2},               {"isnull", "jet_isnull", 1, 1},
    {"isdate", "jet_isdate", 1, 1},       {"isnumeric", "jet_isnumeric", 1, 1}, {"isempty", "jet_isnull", 1, 1},
    {"format", "jet_format", 1, 2},       {"date", "jet_date", 0, 0},           {"now", "jet_now", 0, 0},
    {"time", "jet_time", 0, 0},           {"year", "jet_year", 1, 1},           {"month", "jet_month", 1, 1},
    {"day", "jet_day", 1, 1},             {"hour", "jet_hour", 1, 1},           {"minute", "jet_minute", 1, 1},
    {"second", "jet_second", 1, 1},       {"weekday", "jet_weekday", 1, 2},     {"dateadd", "jet_dateadd", 3, 3},
    {"datediff", "jet_datediff", 3, 4},   {"datepart", "jet_datepart", 2, 3},   {"dateserial", "jet_dateserial", 3, 3},
    {"timeserial", "jet_timeserial", 3, 3}, {"left", "jet_left", 2, 2},         {"right", "jet_right", 2, 2},
    {"mid", "jet_mid", 2, 3},             {"len", "jet_len", 1, 1},             {"instr", "jet_instr", 2, 4},
    {"instrrev", "jet_instrrev", 2, 4},   {"ucase", "jet_ucase", 1, 1},         {"lcase", "jet_lcase", 1, 1},
    {"trim", "jet_trim", 1, 1},           {"ltrim", "jet_ltrim", 1, 1},         {"rtrim", "jet_rtrim", 1, 1},
    {"space", "jet_space", 1, 1},         {"string", "jet_string", 2, 2},       {"replace", "jet_replace", 3, 6},
    {"strcomp", "jet_strcomp", 2, 3},     {"asc", "jet_asc", 1, 1},             {"chr", "jet_chr", 1, 1},
    {"val", "jet_val", 1, 1},             {"str", "jet_str", 1, 1},             {"cstr", "jet_cstr", 1, 1},
    {"clng", "jet_clng", 1, 1},           {"cint", "jet_cint", 1, 1},           {"cbyte", "jet_cbyte", 1, 1},
    {"cdbl", "jet_cdbl", 1, 1},           {"csng", "jet_csng", 1, 1},           {"cdec", "jet_cdbl", 1, 1},
    {"ccur", "jet_ccur", 1, 1},           {"cbool", "jet_cbool", 1, 1},         {"int", "jet_int", 1, 1},
    {"fix", "jet_fix", 1, 1},             {"round", "jet_round", 1, 2},
    {"sgn", "jet_sgn", 1, 1},             {"sqr", "jet_sqr", 1, 1},             {"exp", "jet_exp", 1, 1},
    {"log", "jet_log", 1, 1},             {"sum", "jet_sum", 1, 1},             {"first", "jet_first", 1, 1},
    {"last", "jet_last", 1, 1},           {"stdev", "jet_stdev", 1, 1},         {"stdevp", "jet_stdevp", 1, 1},
    {"var", "jet_var", 1, 1},             {"varp", "jet_varp", 1, 1},
};

// Names that the engine also knows with other arities (date('now'), trim(x, y)...):
// called that way they are the engine's own.
const QSet<QString>& engineFunctions() {
    static const QSet<QString> names{QStringLiteral("date"),   QStringLiteral("time"),  QStringLiteral("round"),
                                     QStringLiteral("trim"),   QStringLiteral("ltrim"), QStringLiteral("rtrim"),
                                     QStringLiteral("replace"), QStringLiteral("instr"), QStringLiteral("sum")};
    return names;
}

// Null means the name is not one of Jet's. parsePrimary uses this to tell a call from a clause
// word, parseFunction to pick the new name.
const JetFunction* findFunction(const QString& lowerName) {
    for (const auto& f : kFunctions)
        if (lowerName == QLatin1String(f.jet)) return &f;
    return nullptr;
}

// Words that end an expression and can never be an implicit alias.
const QSet<QString>& clauseWords() {
    // left, right, asc and isnull stand both here and in kFunctions. Before a "(" parsePrimary
    // reads them as functions; elsewhere they count as clause words and so cannot become an alias
    // without AS.
    static const QSet<QString> words = [] {
        QSet<QString> w;
        for (const char* s : {"select", "from", "where", "group", "order", "having", "union", "except", "intersect", "on",
                              "join", "inner", "left", "right", "full", "cross", "natural", "outer", "as", "set",
                              "values", "into", "limit", "offset", "asc", "desc", "then", "when", "else", "end", "using",
                              "indexed", "not", "and", "or", "xor", "eqv", "imp", "mod", "like", "is", "in", "between",
                              "escape", "collate", "with", "window", "glob", "regexp", "match", "isnull", "notnull",
                              "distinct", "distinctrow", "top", "all", "by", "default", "case"})
            w.insert(QString::fromLatin1(s));
        return w;
    }();
    return words;
}

bool isComparison(const Token& t) {
    if (t.kind != Token::Kind::Operator) return false;
    for (const char* op : {"=", "<>", "<", ">", "<=", ">=", "==", "!="})
        if (t.text == QLatin1String(op)) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- FromNode

bool FromNode::contains(const FromNode* node) const {
    // Compares addresses, not names, so the node must come from this same tree. emitFrom asks it
    // whether the changed table lies on the side of an outer join that may be missing.
    if (this == node) return true;
    if (left && left->contains(node)) return true;
    if (right && right->contains(node)) return true;
    if (inner && inner->contains(node)) return true;
    for (const auto& item : items)
        if (item->contains(node)) return true;
    return false;
}

// Lists the tables and subqueries in the order the tree holds them, which is the written order;
// translateDelete relies on it when it takes the first one. Tables inside a subquery are not
// listed. The pointers are good as long as the tree lives.
std::vector<const FromNode*> FromNode::leaves() const {
    std::vector<const FromNode*> out;
    if (kind == Kind::Table || kind == Kind::Subquery) out.push_back(this);
    for (const FromNode* child : {left.get(), right.get(), inner.get()})
        if (child) {
            const auto more = child->leaves();
            out.insert(out.end(), more.begin(), more.end());
        }
    for (const auto& item : items) {
        const auto more = item->leaves();
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// ---------------------------------------------------------------- buffer and reading

Translator::Translator(const QString& sql, const ColumnLookup& lookup) : tok_(tokenize(sql)), lookup_(lookup) {}

// Joins the current text of the tokens, with all rewriting done so far. The blanks before the
// first token are left out, so a caller that builds new text around the result must add its own
// separators.
QString Translator::textOf(int first, int last) const {
    QString out;
    for (int i = first; i <= last; ++i) {
        if (i > first) out += before_[static_cast<size_t>(i)];
        out += text_[static_cast<size_t>(i)];
    }
    return out;
}

// Puts the new text in the first token and empties the others instead of removing them. Token
// positions therefore stay the same, and the first and last kept in every Expr and FromNode remain
// valid. Text taken from the range has to be read with textOf before this call, as it is gone
// afterwards.
void Translator::replace(int first, int last, const QString& text) {
    text_[static_cast<size_t>(first)] = text;
    for (int i = first + 1; i <= last; ++i) {
        text_[static_cast<size_t>(i)].clear();
        before_[static_cast<size_t>(i)].clear();
    }
}

// The parentheses are glued to the texts of the edge tokens and are not tokens themselves, so the
// range of the expression does not change and textOf includes them.
void Translator::wrap(const Expr& e) {
    text_[static_cast<size_t>(e.first)].prepend(QLatin1Char('('));
    text_[static_cast<size_t>(e.last)].append(QLatin1Char(')'));
}

// Looking past the end gives the End token, so callers may look several tokens ahead without
// checking the size.
const Token& Translator::peek(int ahead) const {
    const size_t at = std::min(static_cast<size_t>(pos_ + ahead), tok_.size() - 1);
    return tok_[at];
}

// Stays on the End token once there, so a loop that skips tokens must test atEnd() or it would not
// finish. The reference points into tok_, which keeps the original tokens while text_ is
// rewritten.
const Token& Translator::next() {
    const Token& t = peek();
    if (!t.is(Token::Kind::End)) ++pos_;
    return t;
}

bool Translator::atEnd() const { return peek().is(Token::Kind::End); }

// Moves on only when the word matches, so a call whose result is ignored reads an optional word,
// as with OUTER or ALL.
bool Translator::acceptWord(const char* word) {
    if (!peek().isWord(word)) return false;
    ++pos_;
    return true;
}

bool Translator::acceptOperator(const char* op) {
    if (!peek().isOperator(op)) return false;
    ++pos_;
    return true;
}

void Translator::expectWord(const char* word) {
    if (!acceptWord(word)) {
        if (atEnd()) throw syntaxError(QStringLiteral("falta %1 al final").arg(QString::fromLatin1(word).toUpper()));
        throw syntaxError(QStringLiteral("se esperaba %1 cerca de '%2'").arg(QString::fromLatin1(word).toUpper(), peek().text));
    }
}

void Translator::expectOperator(const char* op) {
    if (!acceptOperator(op)) {
        if (atEnd()) throw syntaxError(QStringLiteral("falta '%1' al final").arg(QString::fromLatin1(op)));
        throw syntaxError(QStringLiteral("se esperaba '%1' cerca de '%2'").arg(QString::fromLatin1(op), peek().text));
    }
}

// Throws on both paths; the cases of parsePrimary that end with this call have no return of their
// own because of it.
void Translator::unexpected() const {
    if (atEnd()) throw syntaxError(QStringLiteral("la instrucción acaba antes de tiempo"));
    throw syntaxError(QStringLiteral("cerca de '%1'").arg(peek().text));
}

bool Translator::isClauseWord(const Token& t) const {
    return t.kind == Token::Kind::Word && clauseWords().contains(t.text.toLower());
}

// ---------------------------------------------------------------- expressions

namespace {

// Gives the binding level of the token as a binary or postfix operator, or 0 when it is none,
// which ends the loop in parseExpr. The token after it matters only for NOT: in "a NOT LIKE b" it
// belongs to a comparison, while a NOT with no such word after it does not continue the
// expression.
int binaryLevelOf(const Token& t, const Token& after) {
    if (t.kind == Token::Kind::Operator) {
        const QString& o = t.text;
        if (o == QLatin1String("^")) return kPow;
        if (o == QLatin1String("*") || o == QLatin1String("/") || o == QLatin1String("%")) return kMul;
        if (o == QLatin1String("\\")) return kIntDiv;
        if (o == QLatin1String("+") || o == QLatin1String("-")) return kAdd;
        if (o == QLatin1String("&") || o == QLatin1String("||") || o == QLatin1String("|") || o == QLatin1String("<<") ||
            o == QLatin1String(">>"))
            return kConcat;
        if (isComparison(t)) return kCompare;
        return 0;
    }
    if (t.kind != Token::Kind::Word) return 0;
    const QString w = t.text.toLower();
    if (w == QLatin1String("mod")) return kMod;
    if (w == QLatin1String("and")) return kAnd;
    if (w == QLatin1String("or")) return kOr;
    if (w == QLatin1String("xor")) return kXor;
    if (w == QLatin1String("eqv")) return kEqv;
    if (w == QLatin1String("imp")) return kImp;
    for (const char* c : {"like", "is", "in", "between", "glob", "regexp", "match", "isnull", "notnull"})
        if (w == QLatin1String(c)) return kCompare;
    if (w == QLatin1String("not"))
        for (const char* c : {"like", "in", "between", "glob", "regexp", "match", "null"})
            if (after.isWord(c)) return kCompare;
    return 0;
}

}  // namespace

// Climbs through the levels: reads one operand, then takes operators of at least minLevel, and
// reads each right side one level higher. For a + b * c the call for the right side of + takes b *
// c whole, and the result is jet_add(a, b * c). Operands are already rewritten when they are
// joined, so the translation grows from the inside out.
Expr Translator::parseExpr(int minLevel) {
    Expr left = parseUnary();
    for (;;) {
        const int level = binaryLevelOf(peek(), peek(1));
        if (level == 0 || level < minLevel) break;
        const int opToken = pos_;
        const Token& op = peek();

        if (op.isWord("ISNULL") || op.isWord("NOTNULL") || (op.isWord("NOT") && peek(1).isWord("NULL"))) {
            if (op.isWord("NOT")) next();
            next();
            // What follows applies to the whole left side, so anything that is not atomic gets
            // parentheses first. The new range runs from the start of the left side to pos_ - 1,
            // the last token read; the other comparisons below close their range in the same way.
            if (!left.atomic()) wrap(left);
            left = Expr{left.first, pos_ - 1, kCompare, Expr::Kind::Other};
            continue;
        }
        if (op.isWord("IS")) {
            next();
            acceptWord("NOT");
            if (acceptWord("NULL")) {
                if (!left.atomic()) wrap(left);
            } else {
                // Reading one level above the comparisons leaves a following =, IS or AND to the
                // loop, so the right side of IS ends before it.
                const Expr right = parseExpr(kCompare + 1);
                if (!left.atomic()) wrap(left);
                if (!right.atomic()) wrap(right);
            }
            left = Expr{left.first, pos_ - 1, kCompare, Expr::Kind::Other};
            continue;
        }
        // Only the position moves past the NOT. Its text stays where it was written, in front of
        // BETWEEN, IN or LIKE.
        const bool negated = acceptWord("NOT");
        Q_UNUSED(negated);
        if (acceptWord("BETWEEN")) {
            // Both limits are read from the level of & upwards. At a lower level the first one
            // would swallow the AND that separates it from the second and take it for the logical
            // operator.
            const Expr low = parseExpr(kConcat);
            expectWord("AND");
            const Expr high = parseExpr(kConcat);
            // An upper limit that is a column or a number makes the call do nothing; otherwise the
            // lower limit decides. So UCase(x) BETWEEN 'a' AND 'f' gets COLLATE NOCASE on its left
            // side, while UCase(x) BETWEEN 'a' AND Nom does not.
            if (high.kind == Expr::Kind::Column || high.kind == Expr::Kind::Number) caseInsensitive(left, high);
            else caseInsensitive(left, low);
            if (!left.atomic()) wrap(left);
            left = Expr{left.first, pos_ - 1, kCompare, Expr::Kind::Other};
            continue;
        }
        if (acceptWord("IN")) {
            Expr list;
            if (peek().isOperator("(")) {
                list = parseParenthesized();
                // The engine compares IN by the collation of the left side alone. A single column
                // in the list, as in 'a' IN (Nom), would otherwise look like a column comparison
                // and keep caseInsensitive from adding NOCASE.
                if (list.kind == Expr::Kind::Column) list.kind = Expr::Kind::Other;
            } else {
                list = parseName();
            }
            caseInsensitive(left, list);
            if (!left.atomic()) wrap(left);
            left = Expr{left.first, pos_ - 1, kCompare, Expr::Kind::Other};
            continue;
        }
        if (peek().isWord("LIKE") || peek().isWord("GLOB") || peek().isWord("REGEXP") || peek().isWord("MATCH")) {
            // Jet's wildcards (*, ?, #, [list]) are read by the LIKE of
            // jet_functions, so the pattern needs no change.
            next();
            // The pattern is read above the comparison level, so & and + still belong to it: Nom
            // LIKE 'a' & '*' has jet_concat('a', '*') as its pattern.
            const Expr pattern = parseExpr(kCompare + 1);
            if (!pattern.atomic()) wrap(pattern);
            if (acceptWord("ESCAPE")) parseExpr(kCompare + 1);
            if (!left.atomic()) wrap(left);
            left = Expr{left.first, pos_ - 1, kCompare, Expr::Kind::Other};
            continue;
        }
        next();
        // Left to right within one level; ^ too, as Jet reads 2^3^2.
        const Expr right = parseExpr(level + 1);
        left = binary(left, op, opToken, right, level);
    }
    return left;
}

// Joins two operands that are already translated. Most of Jet's operators become a function call;
// those that mean the same in both dialects keep their text, with parentheses where needed. The
// level is the one parseExpr found for the operator, and it stays with the result only when the
// operator stays.
Expr Translator::binary(const Expr& left, const Token& op, int opToken, const Expr& right, int level) {
    Q_UNUSED(opToken);
    const QString o = op.text.toLower();
    // Puts the whole call into the first token of the left side. The result counts as primary, so
    // it needs no parentheses later. For Nom & ' ' & Cognom the first round gives jet_concat(Nom,
    // ' ') and the second jet_concat(jet_concat(Nom, ' '), Cognom).
    auto call = [&](const char* function) {
        replace(left.first, right.last,
                QString::fromLatin1(function) + QLatin1Char('(') + textOf(left) + QStringLiteral(", ") + textOf(right) +
                    QLatin1Char(')'));
        return Expr{left.first, right.last, kPrimary, Expr::Kind::Other};
    };
    if (o == QLatin1String("&")) return call("jet_concat");
    if (o == QLatin1String("+")) return call("jet_add");
    if (o == QLatin1String("-")) return call("jet_sub");
    if (o == QLatin1String("/")) return call("jet_div");
    if (o == QLatin1String("\\")) return call("jet_idiv");
    if (o == QLatin1String("mod")) return call("jet_mod");
    if (o == QLatin1String("^")) return call("jet_pow");
    if (o == QLatin1String("xor")) return call("jet_xor");
    if (o == QLatin1String("eqv")) return call("jet_eqv");
    if (o == QLatin1String("imp")) return call("jet_imp");

    // The operator stays. Where the engine ranks operators otherwise than Jet
    // (it puts < above =, and || above everything), the operands go between
    // parentheses; elsewhere both dialects group alike and the text stays.
    auto group = [&](const Expr& operand) {
        // With a = b < c the left side a = b is itself a comparison, so the text becomes (a = b) <
        // c. With a * b || c it becomes (a * b) || c. Arithmetic beside a comparison stays bare.
        if (operand.atomic()) return;
        if (level == kCompare && operand.level <= kCompare) wrap(operand);
        else if (level == kConcat) wrap(operand);
    };
    if (isComparison(op)) caseInsensitive(left, right);
    group(left);
    group(right);
    return Expr{left.first, right.last, level, Expr::Kind::Other};
}

// Marks the left side only, because in the engine an explicit collation on one operand rules the
// whole comparison. Thus UCase(a) = 'x' becomes jet_ucase(a) COLLATE NOCASE = 'x'. A column,
// number, Null or star on either side leaves the text alone.
void Translator::caseInsensitive(const Expr& left, const Expr& right) {
    // A column compares by its own collation (NOCASE for text, as the data
    // file declares it). Two values that are not columns would compare as
    // bytes: make that comparison ignore case too, as Jet's does.
    auto plain = [](const Expr& e) {
        return e.kind == Expr::Kind::Column || e.kind == Expr::Kind::Number || e.kind == Expr::Kind::Null ||
               e.kind == Expr::Kind::Star;
    };
    if (plain(left) || plain(right)) return;
    // COLLATE binds tighter than the binary operators: without the parentheses it would apply to
    // the last operand of the left side and not to its result.
    if (!left.atomic()) wrap(left);
    text_[static_cast<size_t>(left.last)].append(QStringLiteral(" COLLATE NOCASE"));
}

Expr Translator::parseUnary() {
    const Token& t = peek();
    const int first = pos_;
    if (t.isOperator("-") || t.isOperator("+") || t.isOperator("~")) {
        next();
        // Jet ranks the sign below ^: -2^2 is -(2^2).
        const Expr operand = parseExpr(kPow);
        // A signed number stays a number, so comparing with -5 adds no collation. Any other
        // operand under a sign counts as computed.
        return Expr{first, operand.last, kUnary,
                    operand.kind == Expr::Kind::Number ? Expr::Kind::Number : Expr::Kind::Other};
    }
    if (t.isWord("NOT")) {
        next();
        // NOT takes a whole comparison but stops at AND and OR: NOT a = b AND c negates a = b. An
        // operand of lower level comes from a second NOT, and NOT NOT a is written NOT (NOT a).
        const Expr operand = parseExpr(kCompare);
        if (operand.level < kCompare) wrap(operand);
        return Expr{first, operand.last, kNot, Expr::Kind::Other};
    }
    Expr e = parsePrimary();
    // COLLATE and the name after it are two tokens. The range has to grow over them, or
    // parentheses added later would close before them.
    while (peek().isWord("COLLATE")) {
        next();
        next();
        e.last = pos_ - 1;
        e.kind = Expr::Kind::Other;
    }
    return e;
}

// Reads one operand: a literal, a parameter, a name, a call, a CASE, or anything in parentheses.
// For words the order of the tests matters: NULL, TRUE, CASE, CAST and EXISTS come first, then
// calls, and a clause word that is none of these is refused before parseName could take it for a
// column.
Expr Translator::parsePrimary() {
    const Token& t = peek();
    const int first = pos_;
    switch (t.kind) {
    case Token::Kind::Number:
        next();
        return Expr{first, first, kPrimary, Expr::Kind::Number};
    case Token::Kind::String:
        next();
        return Expr{first, first, kPrimary, Expr::Kind::String};
    case Token::Kind::Date: {
        next();
        // The content between the # signs is parsed and written again as quoted text in the stored
        // form, so it compares with stored dates as text. From here on it counts as a string. A
        // date that cannot be read stops the translation.
        const QString inside = t.text.mid(1, t.text.size() - 2);
        const auto date = parseDateLiteral(inside);
        if (!date) throw syntaxError(QStringLiteral("fecha no válida %1").arg(t.text));
        replace(first, first, QLatin1Char('\'') + storedText(*date) + QLatin1Char('\''));
        return Expr{first, first, kPrimary, Expr::Kind::String};
    }
    // What will be bound is not known while translating, so a parameter counts as computed: ? =
    // 'a' is compared without regard to case.
    case Token::Kind::Parameter:
        next();
        return Expr{first, first, kPrimary, Expr::Kind::Other};
    case Token::Kind::Operator:
        if (t.isOperator("(")) return parseParenthesized();
        // A star where an operand is expected is the one of SELECT * or Count(*). Between two
        // operands the loop of parseExpr takes it as multiplication before it could get here.
        if (t.isOperator("*")) {
            next();
            return Expr{first, first, kPrimary, Expr::Kind::Star};
        }
        unexpected();
    case Token::Kind::Bracketed:
    case Token::Kind::Quoted:
    case Token::Kind::Backquoted:
        return parseName();
    case Token::Kind::Word: {
        if (t.isWord("NULL")) {
            next();
            return Expr{first, first, kPrimary, Expr::Kind::Null};
        }
        if (t.isWord("TRUE") || t.isWord("FALSE")) {
            // Jet's True is -1, as yes/no columns store it.
            replace(first, first, t.isWord("TRUE") ? QStringLiteral("-1") : QStringLiteral("0"));
            next();
            return Expr{first, first, kPrimary, Expr::Kind::Number};
        }
        if (t.isWord("CASE")) return parseCase();
        if (t.isWord("CAST") && peek(1).isOperator("(")) {
            next();
            next();
            parseExpr();
            expectWord("AS");
            // The type is passed over unread up to the ")" that closes the CAST. The depth keeps
            // the inner pair of DECIMAL(10,2) from ending it: the first ")" is met at depth 1, the
            // second at depth 0.
            int depth = 0;
            while (!atEnd() && !(depth == 0 && peek().isOperator(")"))) {
                if (peek().isOperator("(")) ++depth;
                if (peek().isOperator(")")) --depth;
                next();
            }
            expectOperator(")");
            return Expr{first, pos_ - 1, kPrimary, Expr::Kind::Other};
        }
        if (t.isWord("EXISTS") && peek(1).isOperator("(")) {
            next();
            const Expr sub = parseParenthesized();
            return Expr{first, sub.last, kPrimary, Expr::Kind::Other};
        }
        // Left( and Right( are Jet's functions, never the join words.
        if (peek(1).isOperator("(") &&
            (!isClauseWord(t) || findFunction(t.text.toLower()) || t.isWord("IIF") || t.isWord("SWITCH") ||
             t.isWord("CHOOSE")))
            return parseFunction();
        // These words head Jet's crosstab queries, which have no counterpart here, so the message
        // names the construct instead of giving a plain syntax error.
        if (t.isWord("TRANSFORM") || t.isWord("PIVOT")) throw untranslatable(t.text.toUpper());
        if (isClauseWord(t)) unexpected();
        return parseName();
    }
    case Token::Kind::End:
        unexpected();
    }
    unexpected();
}

// Reads a name with its qualifiers and notes the token of each part. The names stay as written
// except for "!" and for a qualifier that must be renamed.
Expr Translator::parseName() {
    const int first = pos_;
    if (!peek().isName()) unexpected();
    std::vector<int> parts{pos_};
    next();
    while ((peek().isOperator(".") || peek().isOperator("!")) && (peek(1).isName() || peek(1).isOperator("*"))) {
        // Jet also qualifies with "!" (Socis!Nom).
        if (peek().isOperator("!")) text_[static_cast<size_t>(pos_)] = QStringLiteral(".");
        next();
        if (acceptOperator("*")) return Expr{first, pos_ - 1, kPrimary, Expr::Kind::Star};
        parts.push_back(pos_);
        next();
    }
    // The last part but one is the qualifier. The map is empty on a first reading; translateUpdate
    // and translateDelete fill it under the alias in lower case before the second. With UPDATE
    // Socis AS s, a later s.Quota is then written [Socis].Quota.
    if (parts.size() >= 2 && !renameQualifier_.isEmpty()) {
        const int qualifier = parts[parts.size() - 2];
        const auto it = renameQualifier_.constFind(tok_[static_cast<size_t>(qualifier)].name().toLower());
        if (it != renameQualifier_.constEnd()) text_[static_cast<size_t>(qualifier)] = it.value();
    }
    return Expr{first, pos_ - 1, kPrimary, Expr::Kind::Column};
}

// Starts after the "(" and reads through the ")". DISTINCT or ALL is stepped over and stays in the
// text of the call, but is not part of an argument.
std::vector<Expr> Translator::parseArguments() {
    std::vector<Expr> args;
    if (acceptOperator(")")) return args;
    if (!acceptWord("DISTINCT")) acceptWord("ALL");
    do {
        args.push_back(parseExpr());
    } while (acceptOperator(","));
    expectOperator(")");
    return args;
}

// The arguments are read and rewritten before the function itself is looked at, so calls inside
// calls are done when textOf copies them. A name that Jet's table does not have passes unchanged,
// for the engine to know or refuse.
Expr Translator::parseFunction() {
    const int first = pos_;
    const Token& name = next();
    expectOperator("(");
    const std::vector<Expr> args = parseArguments();
    const int last = pos_ - 1;
    const QString lower = name.text.toLower();
    const int n = static_cast<int>(args.size());
    auto arityError = [&] {
        return syntaxError(QStringLiteral("número de argumentos incorrecto en la función %1").arg(name.text));
    };

    // IIf(a > 1, 'x') becomes CASE WHEN a > 1 THEN 'x' END; without a third argument a false
    // condition gives Null, as a CASE with no ELSE does.
    if (lower == QLatin1String("iif")) {
        if (n < 2 || n > 3) throw arityError();
        QString s = QStringLiteral("CASE WHEN ") + textOf(args[0]) + QStringLiteral(" THEN ") + textOf(args[1]);
        if (n == 3) s += QStringLiteral(" ELSE ") + textOf(args[2]);
        replace(first, last, s + QStringLiteral(" END"));
    } else if (lower == QLatin1String("switch")) {
        // The arguments come as pairs of condition and value, so an odd count is refused. The
        // first true condition wins, and Null results when none is true.
        if (n < 2 || n % 2 != 0) throw arityError();
        QString s = QStringLiteral("CASE");
        for (int i = 0; i < n; i += 2)
            s += QStringLiteral(" WHEN ") + textOf(args[static_cast<size_t>(i)]) + QStringLiteral(" THEN ") +
                 textOf(args[static_cast<size_t>(i + 1)]);
        replace(first, last, s + QStringLiteral(" END"));
    } else if (lower == QLatin1String("choose")) {
        if (n < 2) throw arityError();
        // The index is rounded and then compared with 1, 2, 3...: Choose(2, 'a', 'b') becomes CASE
        // jet_round(2) WHEN 1 THEN 'a' WHEN 2 THEN 'b' END, which is 'b'. An index outside the
        // list gives Null.
        QString s = QStringLiteral("CASE jet_round(") + textOf(args[0]) + QLatin1Char(')');
        for (int i = 1; i < n; ++i)
            s += QStringLiteral(" WHEN %1 THEN ").arg(i) + textOf(args[static_cast<size_t>(i)]);
        replace(first, last, s + QStringLiteral(" END"));
    } else if (const JetFunction* f = findFunction(lower)) {
        // Only the token of the name changes, so the arguments keep their place and their blanks.
        // With a count that Jet does not take, Trim(x, '-') stays the engine's trim, while Left(x)
        // is an error.
        if (n >= f->minArgs && n <= f->maxArgs)
            text_[static_cast<size_t>(first)] = QString::fromLatin1(f->engine);
        else if (!engineFunctions().contains(lower))
            throw arityError();
    }
    return Expr{first, last, kPrimary, Expr::Kind::Other};
}

Expr Translator::parseCase() {
    const int first = pos_;
    next();
    // An expression before the first WHEN is the value that the branches compare with; without it
    // each WHEN holds a condition of its own. Both forms stay in place, and only the expressions
    // inside them change.
    if (!peek().isWord("WHEN")) parseExpr();
    while (acceptWord("WHEN")) {
        parseExpr();
        expectWord("THEN");
        parseExpr();
    }
    if (acceptWord("ELSE")) parseExpr();
    expectWord("END");
    return Expr{first, pos_ - 1, kPrimary, Expr::Kind::Other};
}

// Serves subqueries, grouped expressions and the lists of IN and VALUES. The result is primary in
// all three, since the parentheses are already there.
Expr Translator::parseParenthesized() {
    const int first = pos_;
    expectOperator("(");
    if (peek().isWord("SELECT") || peek().isWord("VALUES") || peek().isWord("WITH")) {
        if (peek().isWord("WITH")) throw untranslatable(QStringLiteral("WITH"));
        parseSelect();
        expectOperator(")");
        return Expr{first, pos_ - 1, kPrimary, Expr::Kind::Other};
    }
    const Expr inner = parseExpr();
    int count = 1;
    while (acceptOperator(",")) {
        parseExpr();
        ++count;
    }
    expectOperator(")");
    // One expression keeps its kind through the parentheses, so (Nom) = 'a' still compares by the
    // collation of the column. A list, or a star, counts as computed.
    const Expr::Kind kind = count == 1 && inner.kind != Expr::Kind::Star ? inner.kind : Expr::Kind::Other;
    return Expr{first, pos_ - 1, kPrimary, kind};
}

// ---------------------------------------------------------------- SELECT

int Translator::parseSelect() {
    // The token range of one member of a union and its TOP, kept until the end because where the
    // LIMIT goes depends on how many members there are.
    struct Core {
        int first, last;
        bool top;
        QString count;
    };
    std::vector<Core> cores;
    for (;;) {
        Core core{pos_, pos_, false, {}};
        if (acceptWord("VALUES")) {
            do {
                parseParenthesized();
            } while (acceptOperator(","));
        } else {
            expectWord("SELECT");
            int itemsEnd = 0;
            parseSelectCore(core.top, core.count, itemsEnd);
        }
        core.last = pos_ - 1;
        cores.push_back(core);
        if (acceptWord("UNION")) {
            acceptWord("ALL");
            continue;
        }
        if (acceptWord("EXCEPT") || acceptWord("INTERSECT")) continue;
        break;
    }
    if (acceptWord("ORDER")) {
        expectWord("BY");
        do {
            const Expr e = parseExpr();
            // Computed sort keys sort without regard to case, as Jet sorts.
            if (e.kind == Expr::Kind::Other || e.kind == Expr::Kind::String) {
                if (!e.atomic()) wrap(e);
                text_[static_cast<size_t>(e.last)].append(QStringLiteral(" COLLATE NOCASE"));
            }
            if (!acceptWord("ASC")) acceptWord("DESC");
        } while (acceptOperator(","));
    }
    bool hasLimit = false;
    if (acceptWord("LIMIT")) {
        hasLimit = true;
        parseExpr();
        if (acceptWord("OFFSET") || acceptOperator(",")) parseExpr();
    }
    const int last = pos_ - 1;
    // The limit goes after the last token of the query, behind ORDER BY, so that it cuts the
    // sorted rows: SELECT TOP 3 Nom FROM Socis ORDER BY Nom ends in ORDER BY Nom LIMIT 3.
    if (cores.size() == 1 && cores.front().top) {
        if (hasLimit) throw untranslatable(QStringLiteral("TOP junto con LIMIT"));
        text_[static_cast<size_t>(last)].append(QStringLiteral(" LIMIT ") + cores.front().count);
    } else {
        // In a union each member keeps its own TOP.
        for (const Core& core : cores) {
            if (!core.top) continue;
            // The engine takes LIMIT only at the end of a whole union, so a member with TOP is put
            // into a subquery: SELECT TOP 3 Nom FROM A UNION ... starts with SELECT * FROM (SELECT
            // Nom FROM A LIMIT 3).
            text_[static_cast<size_t>(core.first)].prepend(QStringLiteral("SELECT * FROM ("));
            text_[static_cast<size_t>(core.last)].append(QStringLiteral(" LIMIT ") + core.count + QLatin1Char(')'));
        }
    }
    return last;
}

// Starts after SELECT and reads one member up to HAVING. The loop takes DISTINCT, ALL, DISTINCTROW
// and TOP in whatever order they come; TOP is cut from the text and handed back, because its LIMIT
// belongs further on.
void Translator::parseSelectCore(bool& hasTop, QString& topCount, int& itemsEnd) {
    for (;;) {
        if (peek().isWord("DISTINCTROW")) {
            // Over one table it changes nothing; over joins Jet keeps whole
            // rows, which is what a plain select gives.
            replace(pos_, pos_, QString());
            next();
        } else if (acceptWord("DISTINCT") || acceptWord("ALL")) {
        } else if (peek().isWord("TOP")) {
            const int first = pos_;
            next();
            const Token& count = next();
            if (!count.is(Token::Kind::Number) && !count.is(Token::Kind::Parameter))
                throw syntaxError(QStringLiteral("TOP sin número"));
            if (peek().isWord("PERCENT")) throw untranslatable(QStringLiteral("TOP n PERCENT"));
            hasTop = true;
            topCount = count.text;
            replace(first, pos_ - 1, QString());
        } else {
            break;
        }
    }
    do {
        const Expr e = parseExpr();
        bool named = false;
        if (acceptWord("AS")) {
            if (!peek().isName() && !peek().is(Token::Kind::String)) unexpected();
            next();
            named = true;
        } else if ((peek().isName() && !isClauseWord(peek())) || peek().is(Token::Kind::String)) {
            next();
            named = true;
        }
        // The counter starts at 1000 and runs through the whole statement: SELECT Nom, Preu * 2, 1
        // gives Expr1000 to Preu * 2 and Expr1001 to 1. A subquery inside a column is read before
        // the column is named, so its own unnamed columns take the earlier numbers.
        if (!named && e.kind != Expr::Kind::Column && e.kind != Expr::Kind::Star)
            text_[static_cast<size_t>(e.last)].append(QStringLiteral(" AS Expr%1").arg(exprNumber_++));
    } while (acceptOperator(","));
    itemsEnd = pos_ - 1;
    if (peek().isWord("INTO")) throw untranslatable(QStringLiteral("SELECT ... INTO"));
    if (acceptWord("FROM")) {
        const int first = pos_;
        const auto from = parseFromList();
        // The tables are read into a tree because a RIGHT JOIN has to be turned round. The text
        // built from the tree already holds the translated conditions and subqueries, and takes
        // the place of the whole FROM part.
        replace(first, pos_ - 1, emitFrom(*from, nullptr));
    }
    if (acceptWord("WHERE")) parseExpr();
    if (acceptWord("GROUP")) {
        expectWord("BY");
        do {
            parseExpr();
        } while (acceptOperator(","));
    }
    if (acceptWord("HAVING")) parseExpr();
}

// ---------------------------------------------------------------- FROM

std::unique_ptr<FromNode> Translator::parseFromList() {
    auto first = parseFromItem();
    if (!peek().isOperator(",")) return first;
    auto list = std::make_unique<FromNode>();
    list->kind = FromNode::Kind::List;
    list->items.push_back(std::move(first));
    while (acceptOperator(",")) list->items.push_back(parseFromItem());
    return list;
}

// Joins group from the left: a JOIN b JOIN c is read as (a JOIN b) JOIN c, the join made so far
// becoming the left side of the next. The right side is a single table, a subquery or a group in
// parentheses.
std::unique_ptr<FromNode> Translator::parseFromItem() {
    auto left = parseFromPrimary();
    for (;;) {
        QString type;
        if (peek().isWord("FULL")) throw untranslatable(QStringLiteral("FULL JOIN"));
        if (peek().isWord("NATURAL")) throw untranslatable(QStringLiteral("NATURAL JOIN"));
        if (acceptWord("INNER")) {
            type = QStringLiteral("INNER");
        } else if (acceptWord("LEFT")) {
            acceptWord("OUTER");
            type = QStringLiteral("LEFT");
        } else if (acceptWord("RIGHT")) {
            acceptWord("OUTER");
            type = QStringLiteral("RIGHT");
        } else if (acceptWord("CROSS")) {
            type = QStringLiteral("CROSS");
        } else if (peek().isWord("JOIN")) {
            type = QStringLiteral("INNER");
        } else {
            break;
        }
        expectWord("JOIN");
        auto join = std::make_unique<FromNode>();
        join->kind = FromNode::Kind::Join;
        join->joinType = type;
        join->left = std::move(left);
        join->right = parseFromPrimary();
        if (acceptWord("ON")) {
            // Positions are kept instead of text, so that emitFrom reads the condition after its
            // rewriting. The range of ON leaves out the word itself, while the range of USING
            // includes it; emitFrom adds the missing ON.
            join->onFirst = pos_;
            join->onLast = parseExpr().last;
        } else if (peek().isWord("USING")) {
            join->usingFirst = pos_;
            next();
            nameList();
            join->usingLast = pos_ - 1;
        }
        left = std::move(join);
    }
    return left;
}

// After AS any name will do. Without it a clause word is left unread, since in FROM a LEFT JOIN b
// the LEFT begins a join.
void Translator::parseAlias(FromNode& node) {
    if (acceptWord("AS")) {
        if (!peek().isName()) unexpected();
        node.alias = next().name();
    } else if (peek().isName() && !isClauseWord(peek())) {
        node.alias = next().name();
    }
}

std::unique_ptr<FromNode> Translator::parseFromPrimary() {
    auto node = std::make_unique<FromNode>();
    node->first = pos_;
    if (peek().isOperator("(")) {
        // A "(" in FROM opens either a subquery or a group of joined tables, and the word after it
        // decides which. A subquery is later copied as one piece, while a group keeps its inner
        // tree, so that its tables can be found and its joins turned.
        if (peek(1).isWord("SELECT") || peek(1).isWord("VALUES")) {
            next();
            parseSelect();
            expectOperator(")");
            node->kind = FromNode::Kind::Subquery;
            parseAlias(*node);
            node->last = pos_ - 1;
            return node;
        }
        next();
        node->kind = FromNode::Kind::Group;
        node->inner = parseFromList();
        expectOperator(")");
        node->last = pos_ - 1;
        return node;
    }
    if (!peek().isName()) unexpected();
    node->kind = FromNode::Kind::Table;
    node->table = next().name();
    // With a qualified name the last part counts as the table, while nameFirst and nameLast still
    // cover all the parts.
    while (peek().isOperator(".") && peek(1).isName()) {
        next();
        node->table = next().name();
    }
    if (peek().isWord("IN") && peek(1).is(Token::Kind::String))
        throw untranslatable(QStringLiteral("IN '<otra base de datos>'"));
    // Taken before the alias is read, so that tableText can give the name without it; node->last
    // also covers the alias and any INDEXED BY.
    const int nameLast = pos_ - 1;
    parseAlias(*node);
    if (acceptWord("INDEXED")) {
        expectWord("BY");
        next();
    } else if (peek().isWord("NOT") && peek(1).isWord("INDEXED")) {
        next();
        next();
    }
    node->last = pos_ - 1;
    node->nameFirst = node->first;
    node->nameLast = nameLast;
    return node;
}

// Builds the FROM text again from the tree. For a query the target is null; for a joined update or
// delete it is the leaf that changes, recognised by its address.
QString Translator::emitFrom(const FromNode& node, const FromNode* target) const {
    switch (node.kind) {
    case FromNode::Kind::Table:
        // The table an update or delete changes is the outer statement's row:
        // inside the correlated query it stands as one empty row.
        if (&node == target) return QStringLiteral("(SELECT 1)");
        return textOf(node.first, node.last);
    case FromNode::Kind::Subquery: return textOf(node.first, node.last);
    case FromNode::Kind::Group: return QLatin1Char('(') + emitFrom(*node.inner, target) + QLatin1Char(')');
    case FromNode::Kind::List: {
        QStringList parts;
        for (const auto& item : node.items) parts << emitFrom(*item, target);
        return parts.join(QStringLiteral(", "));
    }
    case FromNode::Kind::Join: {
        const FromNode* l = node.left.get();
        const FromNode* r = node.right.get();
        QString type = node.joinType;
        if (type == QLatin1String("RIGHT")) {
            // The engine has no RIGHT JOIN: the same rows come from the
            // tables the other way round.
            std::swap(l, r);
            type = QStringLiteral("LEFT");
        }
        // Rows of the changed table on the side that may be missing exist
        // only where they match: for them the outer join is an inner one.
        if (type == QLatin1String("LEFT") && target && r->contains(target)) type = QStringLiteral("INNER");
        QString right = emitFrom(*r, target);
        // A right side is never read as a bare join, so this happens only after a swap: a JOIN b
        // ON x RIGHT JOIN c ON y becomes c LEFT JOIN (a INNER JOIN b ON x) ON y. Without the
        // parentheses the joins would group from the left.
        if (r->kind == FromNode::Kind::Join) right = QLatin1Char('(') + right + QLatin1Char(')');
        QString s = emitFrom(*l, target) + QLatin1Char(' ') + type + QStringLiteral(" JOIN ") + right;
        if (node.onFirst >= 0) s += QStringLiteral(" ON ") + textOf(node.onFirst, node.onLast);
        if (node.usingFirst >= 0) s += QLatin1Char(' ') + textOf(node.usingFirst, node.usingLast);
        return s;
    }
    }
    return {};
}

// ---------------------------------------------------------------- UPDATE, DELETE, INSERT

namespace {

// The tokens of a table leaf that name the table (without its alias).
QString tableText(const Translator& t, const FromNode& leaf) { return t.textOf(leaf.nameFirst, leaf.nameLast); }

// A table with an alias answers to the alias alone, not to its own name. The first match wins, and
// null means that the qualifier names nothing in the list.
const FromNode* leafNamed(const std::vector<const FromNode*>& leaves, const QString& qualifier) {
    for (const FromNode* leaf : leaves) {
        const QString& name = leaf->alias.isEmpty() ? leaf->table : leaf->alias;
        if (name.compare(qualifier, Qt::CaseInsensitive) == 0) return leaf;
    }
    return nullptr;
}

}  // namespace

// Reads the tables, the assignments and the condition first, then finds the one table they change.
// A single table is rewritten in place; joined tables lead to a statement built anew. An alias on
// the changed table costs a second reading.
void Translator::translateUpdate() {
    next();  // UPDATE
    if (acceptWord("OR")) next();
    if (peek().isWord("DISTINCTROW")) {
        replace(pos_, pos_, QString());
        next();
    }
    const int fromFirst = pos_;
    const auto from = parseFromList();
    const int fromLast = pos_ - 1;
    expectWord("SET");

    // One column = value pair of SET. The column is kept twice: with its quotes to be written out,
    // and without them for the lookup in the table.
    struct Assignment {
        int first, last;       // the target as written
        QString qualifier;     // "" when unqualified
        QString column;        // the column as written (quotes kept)
        QString columnName;
        Expr value;
    };
    std::vector<Assignment> sets;
    do {
        Assignment a;
        a.first = pos_;
        if (!peek().isName()) unexpected();
        int columnToken = pos_;
        next();
        // At each separator the name read last becomes the qualifier and the next one the column,
        // so a.b.c ends with qualifier b and column c. The names come from tok_, which still holds
        // the written alias on a second reading.
        while (peek().isOperator(".") || peek().isOperator("!")) {
            a.qualifier = tok_[static_cast<size_t>(columnToken)].name();
            next();
            if (!peek().isName()) unexpected();
            columnToken = pos_;
            next();
        }
        a.last = pos_ - 1;
        a.column = tok_[static_cast<size_t>(columnToken)].text;
        a.columnName = tok_[static_cast<size_t>(columnToken)].name();
        expectOperator("=");
        // The = of the assignment is already read, so another one is a comparison: SET a = b = c
        // assigns the result of b = c. The value ends at a comma, as that joins no operands.
        a.value = parseExpr();
        sets.push_back(a);
    } while (acceptOperator(","));
    Expr where;
    const bool hasWhere = acceptWord("WHERE");
    if (hasWhere) where = parseExpr();
    const int last = pos_ - 1;

    const auto leaves = from->leaves();
    const FromNode* target = nullptr;
    for (const Assignment& a : sets) {
        const FromNode* leaf = nullptr;
        if (!a.qualifier.isEmpty()) {
            leaf = leafNamed(leaves, a.qualifier);
            if (!leaf) throw syntaxError(QStringLiteral("la tabla '%1' no está en la instrucción UPDATE").arg(a.qualifier));
        } else if (leaves.size() == 1) {
            leaf = leaves.front();
        } else {
            // An unqualified column belongs to the one joined table that has it.
            std::vector<const FromNode*> owners;
            if (lookup_) {
                // The result now depends on which columns the tables have and not on the text
                // alone, so it must not be kept for later use.
                result_.cacheable = false;
                for (const FromNode* candidate : leaves)
                    if (candidate->kind == FromNode::Kind::Table && lookup_(candidate->table, a.columnName))
                        owners.push_back(candidate);
            }
            // Neither none nor several will do: with two owners the choice would be a guess.
            // Without a lookup the list is empty and the statement is refused as well.
            if (owners.size() != 1)
                throw syntaxError(QStringLiteral("no se puede saber a qué tabla pertenece el campo '%1'").arg(a.columnName));
            leaf = owners.front();
        }
        if (leaf->kind != FromNode::Kind::Table) throw untranslatable(QStringLiteral("UPDATE de una subconsulta"));
        // The engine changes one table per UPDATE. The loop runs at least once, since SET needs an
        // assignment, so target is set after it.
        if (target && leaf != target) throw untranslatable(QStringLiteral("UPDATE que cambia varias tablas a la vez"));
        target = leaf;
    }
    // The statement is written with the name of the table and without its alias, so names already
    // read with the alias no longer fit. The map is filled and reading starts over, with parseName
    // changing the qualifiers. The test for an empty map keeps the second reading from throwing
    // again.
    if (!target->alias.isEmpty() && renameQualifier_.isEmpty()) {
        renameQualifier_.insert(target->alias.toLower(), quoteName(target->table));
        throw ReadAgain{};
    }

    if (from->kind == FromNode::Kind::Table) {
        // One table: the engine takes SET columns without their table.
        for (const Assignment& a : sets) replace(a.first, a.last, a.column);
        if (!from->alias.isEmpty()) replace(fromFirst, fromLast, tableText(*this, *from));
        result_.statements = {textOf(start_, last)};
        return;
    }

    // The joined tables go into a subquery where the changed one stands as (SELECT 1), so its
    // columns refer to the outer row. UPDATE Q INNER JOIN S ON Q.Id = S.Id SET Q.Preu = S.Preu
    // gives Preu = (SELECT S.Preu FROM (SELECT 1) INNER JOIN S ON Q.Id = S.Id LIMIT 1). LIMIT 1
    // takes one row when several match.
    const QString source = emitFrom(*from, target);
    const QString condition = hasWhere ? QStringLiteral(" WHERE ") + textOf(where) : QString();
    QStringList assignments;
    for (const Assignment& a : sets)
        assignments << a.column + QStringLiteral(" = (SELECT ") + textOf(a.value) + QStringLiteral(" FROM ") + source +
                           condition + QStringLiteral(" LIMIT 1)");
    // Without the EXISTS a row that matches nothing would have its columns set to Null, because an
    // empty subquery gives Null; it repeats the same tables and condition to leave such rows
    // alone.
    result_.statements = {QStringLiteral("UPDATE ") + tableText(*this, *target) + QStringLiteral(" SET ") +
                          assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE EXISTS (SELECT 1 FROM ") +
                          source + condition + QLatin1Char(')')};
}

// Works like translateUpdate, but the changed table comes from the names between DELETE and FROM,
// and a joined delete needs only the EXISTS test.
void Translator::translateDelete() {
    next();  // DELETE
    // Jet names what it deletes: DELETE *, DELETE Socis.*, DELETE Socis.* , ...
    QString qualifier;
    const int namesFirst = pos_;
    while (!atEnd() && !peek().isWord("FROM")) {
        // The first name before a point decides: DELETE Socis.* FROM ... deletes from Socis. With
        // DELETE * or nothing there, the qualifier stays empty and the first table of FROM is
        // taken. The words themselves are then blanked.
        if (peek().isName() && peek(1).isOperator(".") && qualifier.isEmpty()) qualifier = peek().name();
        next();
    }
    if (pos_ > namesFirst) replace(namesFirst, pos_ - 1, QString());
    expectWord("FROM");
    const int fromFirst = pos_;
    const auto from = parseFromList();
    const int fromLast = pos_ - 1;
    Expr where;
    const bool hasWhere = acceptWord("WHERE");
    if (hasWhere) where = parseExpr();
    const int last = pos_ - 1;

    const auto leaves = from->leaves();
    const FromNode* target = qualifier.isEmpty() ? leaves.front() : leafNamed(leaves, qualifier);
    if (!target) throw syntaxError(QStringLiteral("la tabla '%1' no está en la instrucción DELETE").arg(qualifier));
    if (target->kind != FromNode::Kind::Table) throw untranslatable(QStringLiteral("DELETE de una subconsulta"));
    // The same second reading as in translateUpdate: the statement names the table without its
    // alias, so the qualifiers must follow.
    if (!target->alias.isEmpty() && renameQualifier_.isEmpty()) {
        renameQualifier_.insert(target->alias.toLower(), quoteName(target->table));
        throw ReadAgain{};
    }
    if (from->kind == FromNode::Kind::Table) {
        if (!from->alias.isEmpty()) replace(fromFirst, fromLast, tableText(*this, *from));
        result_.statements = {textOf(start_, last).trimmed()};
        return;
    }
    const QString condition = hasWhere ? QStringLiteral(" WHERE ") + textOf(where) : QString();
    // A row goes when at least one combination of the other tables fits it; how many fit does not
    // matter.
    result_.statements = {QStringLiteral("DELETE FROM ") + tableText(*this, *target) +
                          QStringLiteral(" WHERE EXISTS (SELECT 1 FROM ") + emitFrom(*from, target) + condition +
                          QLatin1Char(')')};
}

// Changes the tokens in place and leaves result_.statements empty, so run() joins the tokens
// itself. The column list and the source of the rows are all that gets rewritten.
void Translator::translateInsert() {
    next();  // INSERT or REPLACE
    if (acceptWord("OR")) next();
    expectWord("INTO");
    if (!peek().isName()) unexpected();
    next();
    while (peek().isOperator(".") && peek(1).isName()) {
        next();
        next();
    }
    if (peek().isWord("IN") && peek(1).is(Token::Kind::String))
        throw untranslatable(QStringLiteral("IN '<otra base de datos>'"));
    // A "(" followed by SELECT is the source of the rows in parentheses and is read further down;
    // otherwise it opens the column list.
    if (peek().isOperator("(") && !peek(1).isWord("SELECT")) {
        next();
        do {
            // INSERT INTO Socis (Socis.Nom): the engine wants the bare column.
            const int first = pos_;
            if (!peek().isName()) unexpected();
            int column = pos_;
            next();
            while (peek().isOperator(".") && peek(1).isName()) {
                next();
                column = pos_;
                next();
            }
            if (column != first) replace(first, pos_ - 1, tok_[static_cast<size_t>(column)].text);
        } while (acceptOperator(","));
        expectOperator(")");
    }
    if (acceptWord("DEFAULT")) {
        expectWord("VALUES");
    } else if (peek().isWord("SELECT") || peek().isWord("VALUES")) {
        parseSelect();
    } else if (peek().isOperator("(")) {
        next();
        parseSelect();
        expectOperator(")");
    } else {
        unexpected();
    }
}

// Leaves result_.statements empty, so run() gives the tokens back as written, apart from the query
// of a view.
void Translator::translateRest() {
    // Statements of the engine's own (PRAGMA, BEGIN, COMMIT...) and views:
    // a view's query is Jet text like any other.
    if (peek().isWord("CREATE")) {
        int k = 1;
        while (peek(k).isWord("TEMP") || peek(k).isWord("TEMPORARY")) ++k;
        if (peek(k).isWord("VIEW")) {
            while (!atEnd() && !peek().isWord("AS")) next();
            expectWord("AS");
            parseSelect();
            return;
        }
    }
    while (!atEnd()) next();
}

// ---------------------------------------------------------------- the statement

Translation Translator::run() {
    // Repeats only after ReadAgain. translateUpdate and translateDelete throw it while
    // renameQualifier_ is empty and fill it first, so they cause one more round at most.
    for (;;) {
        // A round broken off leaves tokens half rewritten, so texts and blanks are copied from
        // tok_ again. renameQualifier_ is not cleared, as it carries what the last round found.
        text_.clear();
        before_.clear();
        for (const Token& t : tok_) {
            text_.push_back(t.text);
            before_.push_back(t.before);
        }
        pos_ = 0;
        start_ = 0;
        exprNumber_ = 1000;
        result_.statements.clear();
        result_.tableChange.reset();
        try {
            // EXPLAIN [QUERY PLAN] before any statement: the statement is translated.
            QString prefix;
            if (acceptWord("EXPLAIN")) {
                if (acceptWord("QUERY")) expectWord("PLAN");
                // Statements built anew begin at start_ and do not hold these words, so they are
                // kept aside and put in front at the end.
                prefix = textOf(0, pos_ - 1) + QLatin1Char(' ');
            }
            start_ = pos_;
            const Token& first = peek();
            if (first.isWord("SELECT") || first.isWord("VALUES") || first.isOperator("(")) {
                if (first.isOperator("(")) {
                    parseParenthesized();
                    // (SELECT ...) UNION ... is read by the engine only without
                    // the parentheses around the first member.
                    if (!atEnd() && !peek().isOperator(";")) unexpected();
                } else {
                    parseSelect();
                }
            } else if (first.isWord("UPDATE")) {
                translateUpdate();
            } else if (first.isWord("DELETE")) {
                translateDelete();
            } else if (first.isWord("INSERT") || first.isWord("REPLACE")) {
                translateInsert();
            } else if (first.isWord("CREATE") && (peek(1).isWord("TABLE") ||
                                                  ((peek(1).isWord("TEMP") || peek(1).isWord("TEMPORARY")) &&
                                                   peek(2).isWord("TABLE")))) {
                translateCreateTable();
            } else if (first.isWord("CREATE") &&
                       (peek(1).isWord("INDEX") || (peek(1).isWord("UNIQUE") && peek(2).isWord("INDEX")))) {
                translateCreateIndex();
            } else if (first.isWord("ALTER") && peek(1).isWord("TABLE")) {
                translateAlterTable();
            } else if (first.isWord("DROP") && peek(1).isWord("INDEX")) {
                translateDropIndex();
            } else if (first.isWord("TRANSFORM") || first.isWord("PARAMETERS") || first.isWord("PROCEDURE") ||
                       first.isWord("EXECUTE") || first.isWord("EXEC")) {
                throw untranslatable(first.text.toUpper());
            } else if (first.isWord("WITH")) {
                // The engine's own common table expressions: passed as written.
                while (!atEnd()) next();
            } else {
                translateRest();
            }
            // What follows the statement (";", comments, or another statement
            // the engine will refuse or leave unread, as preparing one
            // statement does) goes on untouched.
            const int last = pos_ - 1;
            // Whatever the branch has not read must begin with ";". A stray word, as in SELECT 1
            // FROM a b c, is reported here.
            if (!atEnd() && !peek().isOperator(";")) unexpected();
            QString tail;
            for (size_t i = static_cast<size_t>(pos_); i < tok_.size(); ++i) tail += tok_[i].before + tok_[i].text;
            // Nothing was built anew, so the statement is its own tokens after rewriting. They are
            // taken from token 0 and so include any EXPLAIN, which is why the prefix is not added
            // on this path.
            if (result_.statements.empty() && !result_.tableChange) {
                result_.statements = {(last >= 0 ? textOf(0, last) : QString()) + tail};
            } else {
                for (QString& statement : result_.statements) statement.prepend(prefix);
                // A statement built anew does not carry the tail, so a second statement after the
                // ";" would be dropped without notice. Extra semicolons are let through; the End
                // token is not looked at.
                const bool onlySemicolons = [&] {
                    for (size_t i = static_cast<size_t>(pos_); i + 1 < tok_.size(); ++i)
                        if (!tok_[i].isOperator(";")) return false;
                    return true;
                }();
                // The statement ended at its ";": what follows is another.
                if (!onlySemicolons) throw severalStatements();
            }
            return result_;
        } catch (const ReadAgain&) {
            // renameQualifier_ is set now; read the statement again.
        }
    }
}

Translation translate(const QString& jetSql, const ColumnLookup& lookup) {
    Translator translator(jetSql, lookup);
    return translator.run();
}

// Index names are unique in a whole database for the engine but only within a table for Jet, so
// the table goes in front: index Nom of Socis is stored as Socis.Nom.
QString storedIndexName(const QString& table, const QString& index) { return table + QLatin1Char('.') + index; }

}  // namespace orvalda::jet
