#include "forms/llista_per_clau.h"

#include <QStringList>

#include "forms/consulta_llista.h"

namespace orvalda {
namespace {

// A condition on the rows, or one known to hold always or never (a bound on
// Null, where the engine's comparisons would give no answer).
struct Condicio {
    enum class Tipus { Sempre, Mai, Text };
    Tipus tipus = Tipus::Sempre;
    QString sql;
    std::vector<Value> valors;
};

Condicio sempre() { return {}; }
Condicio mai() { return {Condicio::Tipus::Mai, {}, {}}; }
Condicio text(QString sql, std::vector<Value> valors = {}) {
    return {Condicio::Tipus::Text, std::move(sql), std::move(valors)};
}

Condicio uneix(Condicio a, Condicio b, const char* paraula) {
    Condicio c = text(QStringLiteral("(") + a.sql + QLatin1String(paraula) + b.sql + QStringLiteral(")"),
                      std::move(a.valors));
    c.valors.insert(c.valors.end(), b.valors.begin(), b.valors.end());
    return c;
}

Condicio i(Condicio a, Condicio b) {
    if (a.tipus == Condicio::Tipus::Mai || b.tipus == Condicio::Tipus::Mai) return mai();
    if (a.tipus == Condicio::Tipus::Sempre) return b;
    if (b.tipus == Condicio::Tipus::Sempre) return a;
    return uneix(std::move(a), std::move(b), " And ");
}

Condicio o(Condicio a, Condicio b) {
    if (a.tipus == Condicio::Tipus::Sempre || b.tipus == Condicio::Tipus::Sempre) return sempre();
    if (a.tipus == Condicio::Tipus::Mai) return b;
    if (b.tipus == Condicio::Tipus::Mai) return a;
    return uneix(std::move(a), std::move(b), " Or ");
}

// One term against one value, in the direction the term runs (`desc`):
// ascending puts Nulls first, descending last.
// Rows strictly past `v`.
Condicio passat(const LlistaPerClau::Terme& t, bool desc, const Value& v) {
    const QString& x = t.expressio;
    if (!desc) return v.isNull() ? text(x + QStringLiteral(" Is Not Null")) : text(x + QStringLiteral(" > ?"), {v});
    if (v.isNull()) return mai();
    if (!t.potSerNul) return text(x + QStringLiteral(" < ?"), {v});
    return text(QStringLiteral("(") + x + QStringLiteral(" < ? Or ") + x + QStringLiteral(" Is Null)"), {v});
}

// Rows at `v` or past it. It leads the condition so the engine can start
// from `v` in an index of the term instead of walking the list to it.
Condicio desDe(const LlistaPerClau::Terme& t, bool desc, const Value& v) {
    const QString& x = t.expressio;
    if (!desc) return v.isNull() ? sempre() : text(x + QStringLiteral(" >= ?"), {v});
    if (v.isNull()) return text(x + QStringLiteral(" Is Null"));
    if (!t.potSerNul) return text(x + QStringLiteral(" <= ?"), {v});
    return text(QStringLiteral("(") + x + QStringLiteral(" <= ? Or ") + x + QStringLiteral(" Is Null)"), {v});
}

Condicio igual(const LlistaPerClau::Terme& t, const Value& v) {
    return v.isNull() ? text(t.expressio + QStringLiteral(" Is Null")) : text(t.expressio + QStringLiteral(" = ?"), {v});
}

// The rows that come after the row whose order values are `clau`, every
// term's direction turned round when `girat` (the rows before it). Terms
// compare in turn: a later term counts only where the earlier ones tie.
Condicio despresDe(const LlistaPerClau& llista, const ClauOrdre& clau, bool girat, size_t n = 0) {
    const LlistaPerClau::Terme& t = llista.ordre[n];
    const bool desc = t.descendent != girat;
    const Value& v = clau[n];
    if (n + 1 == llista.ordre.size()) return passat(t, desc, v);
    Condicio resta = o(passat(t, desc, v), i(igual(t, v), despresDe(llista, clau, girat, n + 1)));
    return n == 0 ? i(desDe(t, desc, v), std::move(resta)) : resta;
}

}  // namespace

QString TextOrdre(const LlistaPerClau& llista, SentitLectura sentit) {
    QStringList termes;
    for (const LlistaPerClau::Terme& t : llista.ordre)
        termes << t.expressio + ((t.descendent != (sentit == SentitLectura::Enrere)) ? QStringLiteral(" Desc")
                                                                                        : QString());
    return QStringLiteral(" Order By ") + termes.join(QStringLiteral(", "));
}

namespace {

TextLectura entre(const LlistaPerClau& llista, SentitLectura sentit, const ClauOrdre* abans, const ClauOrdre* despres,
                  const QString& seleccio) {
    // The rows between two rows are the same whichever way they are read:
    // after `abans` and before `despres` in the list's own order.
    Condicio limits = sempre();
    if (abans) limits = despresDe(llista, *abans, false);
    if (despres) limits = i(std::move(limits), despresDe(llista, *despres, true));
    TextLectura lectura;
    lectura.sql = seleccio;
    lectura.parametres = llista.parametres;
    QStringList condicions;
    if (!llista.condicio.trimmed().isEmpty()) condicions << QStringLiteral("(") + llista.condicio + QStringLiteral(")");
    switch (limits.tipus) {
    case Condicio::Tipus::Sempre: break;
    case Condicio::Tipus::Mai: condicions << QStringLiteral("1=0"); break;
    case Condicio::Tipus::Text:
        condicions << limits.sql;
        lectura.parametres.insert(lectura.parametres.end(), limits.valors.begin(), limits.valors.end());
        break;
    }
    if (!condicions.isEmpty()) lectura.sql += QStringLiteral(" Where ") + condicions.join(QStringLiteral(" And "));
    lectura.sql += TextOrdre(llista, sentit);
    return lectura;
}

}  // namespace

TextLectura ConsultaEntre(const LlistaPerClau& llista, SentitLectura sentit, const ClauOrdre* abans,
                          const ClauOrdre* despres) {
    return entre(llista, sentit, abans, despres, llista.seleccio);
}

TextLectura ConsultaClausEntre(const LlistaPerClau& llista, SentitLectura sentit, const ClauOrdre* abans,
                               const ClauOrdre* despres) {
    QStringList termes;
    for (const LlistaPerClau::Terme& t : llista.ordre) termes << t.expressio;
    // The list's own From on; its select list may hold no "?" of its own.
    const qsizetype from = CercaParaula(llista.seleccio, QStringLiteral("From"));
    const QString taules = from < 0 ? QString() : llista.seleccio.mid(from);
    return entre(llista, sentit, abans, despres, QStringLiteral("Select ") + termes.join(QStringLiteral(", ")) +
                                                     QLatin1Char(' ') + taules);
}

}  // namespace orvalda
