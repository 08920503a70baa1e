#include "reports/impressio/seleccio_consulta.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "data/jet_tokenizer.h"
#include "platform/error.h"

namespace orvalda {
namespace {

using jet::Token;

// Number the engine gives a selection it refuses: the provider's "errors in
// the command", as for any statement it cannot run.
constexpr long kSeleccioIncorrecta = jet::kSyntaxError;

bool EsParaula(const Token& t, std::initializer_list<const char*> paraules) {
    return std::any_of(paraules.begin(), paraules.end(), [&t](const char* p) { return t.isWord(p); });
}

// Words that start a clause of a query: a condition never holds one outside parentheses.
const std::initializer_list<const char*> kClausules = {"SELECT", "FROM",   "WHERE",     "GROUP",  "HAVING", "ORDER",
                                                       "UNION",  "LIMIT",  "INTERSECT", "EXCEPT", "INTO",   "TRANSFORM",
                                                       "PIVOT",  "OFFSET", "PARAMETERS"};
// Words that end the WHERE of one SELECT.
const std::initializer_list<const char*> kFinalsWhere = {"GROUP", "HAVING", "ORDER", "LIMIT", "PIVOT"};
const std::initializer_list<const char*> kUnions = {"UNION", "INTERSECT", "EXCEPT"};

Error Refusa(const QString& condicio, const QString& perque) {
    return Error(kSeleccioIncorrecta, QStringLiteral("La selecció «%1» no és una condició: %2").arg(condicio, perque));
}

// One SELECT at the top level: where its WHERE is (or -1) and where its
// conditions end (the token that follows them).
struct Part {
    int where = -1;
    int final = -1;
    int from = -1;
};

std::vector<Part> Parts(const std::vector<Token>& tokens) {
    std::vector<Part> parts(1);
    int profunditat = 0;
    for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
        const Token& t = tokens[static_cast<size_t>(i)];
        if (t.isOperator("(")) ++profunditat;
        else if (t.isOperator(")")) --profunditat;
        if (profunditat != 0) continue;
        Part& part = parts.back();
        const bool fi = t.is(Token::Kind::End) || t.isOperator(";") || EsParaula(t, kUnions);
        if (part.final < 0 && (fi || EsParaula(t, kFinalsWhere))) part.final = i;
        if (part.final >= 0) {
            if (EsParaula(t, kUnions)) parts.emplace_back();
            continue;
        }
        if (t.isWord("WHERE") && part.where < 0) part.where = i;
        if (t.isWord("FROM") && part.from < 0) part.from = i;
    }
    return parts;
}

}  // namespace

void ValidaCondicio(const QString& condicio, int marques) {
    const std::vector<Token> tokens = jet::tokenize(condicio);
    int profunditat = 0;
    for (const Token& t : tokens) {
        if (t.is(Token::Kind::Parameter) && (t.text != QLatin1String("?") || --marques < 0))
            throw Refusa(condicio, QStringLiteral("porta un paràmetre"));
        if (t.isOperator(";")) throw Refusa(condicio, QStringLiteral("porta un punt i coma"));
        if (t.isOperator("(")) ++profunditat;
        if (t.isOperator(")") && --profunditat < 0) throw Refusa(condicio, QStringLiteral("tanca un parèntesi que no ha obert"));
        if (profunditat == 0 && EsParaula(t, kClausules)) throw Refusa(condicio, QStringLiteral("porta ") + t.text);
    }
    if (profunditat != 0) throw Refusa(condicio, QStringLiteral("deixa un parèntesi obert"));
    if (marques > 0) throw Refusa(condicio, QStringLiteral("li falten marques per als seus valors"));
}

int PartsConsulta(const QString& consulta) { return static_cast<int>(Parts(jet::tokenize(consulta)).size()); }

QString AfegeixCondicions(const QString& consulta, const QStringList& condicions, const std::vector<int>& marques) {
    QStringList valides;
    for (qsizetype i = 0; i < condicions.size(); ++i) {
        const QString& c = condicions[i];
        if (c.trimmed().isEmpty()) continue;
        ValidaCondicio(c, static_cast<size_t>(i) < marques.size() ? marques[static_cast<size_t>(i)] : 0);
        valides << QLatin1Char('(') + c.trimmed() + QLatin1Char(')');
    }
    if (valides.isEmpty()) return consulta;
    const QString unides = valides.join(QStringLiteral(" And "));

    const std::vector<Token> tokens = jet::tokenize(consulta);
    // Insertions by offset in the text, made from the last so the earlier offsets hold.
    std::vector<std::pair<qsizetype, QString>> insercions;
    // Just after the token before it: ahead of any comment, so a trailing
    // "-- note" never swallows what is added.
    auto inici = [&tokens](int i) {
        const Token& t = tokens[static_cast<size_t>(i)];
        return t.offset - t.before.size();
    };
    for (const Part& part : Parts(tokens)) {
        if (part.from < 0) throw Error(kSeleccioIncorrecta, QStringLiteral("La consulta no llegeix cap taula: ") + consulta);
        if (part.where >= 0) {
            const Token& w = tokens[static_cast<size_t>(part.where)];
            insercions.emplace_back(w.offset + w.text.size(), QStringLiteral(" ("));
            insercions.emplace_back(inici(part.final), QStringLiteral(") And ") + unides + QLatin1Char(' '));
        } else {
            insercions.emplace_back(inici(part.final), QStringLiteral(" Where ") + unides + QLatin1Char(' '));
        }
    }
    std::stable_sort(insercions.begin(), insercions.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QString resultat = consulta;
    for (const auto& [on, text] : insercions) resultat.insert(on, text);
    return resultat;
}

}  // namespace orvalda
