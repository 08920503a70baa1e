/*
 * Reads a stored query with its conditions into memory and finds columns there by the name a
 * report item uses. LlegeixFiles gets the text from ConsultaAmbCondicions, gathers the values,
 * then prepares, binds and steps the statement to its end. Values meet their "?" marks by position
 * only, so a condition with blank text must be skipped both in the text and in the values.
 */
#include "reports/impressio/files_consulta.h"

#include "data/connection.h"
#include "data/jet_tokenizer.h"
#include "data/statement.h"
#include "reports/impressio/seleccio_consulta.h"

namespace orvalda {
namespace {

// "[Taula].[Camp]", "Taula.Camp": the two names without their quotes.
bool PartsNom(const QString& nom, QString& taula, QString& camp) {
    try {
        const std::vector<jet::Token> t = jet::tokenize(nom);
        // The token list closes with an end token, so "Taula.Camp" counts four: name, dot, name,
        // end. Text that cannot be tokenized is simply not a qualified name.
        if (t.size() == 4 && t[0].isName() && t[1].isOperator(".") && t[2].isName()) {
            taula = t[0].name();
            camp = t[2].name();
            return true;
        }
    } catch (const Error&) {
    }
    return false;
}

}  // namespace

int FilesConsulta::columna(const QString& nom) const {
    const int i = IndexCamp(camps, nom);
    if (i >= 0) return i;
    QString taula, camp;
    if (!PartsNom(nom.trimmed(), taula, camp)) {
        // A bracketed name alone: "[Camp]".
        try {
            const std::vector<jet::Token> t = jet::tokenize(nom);
            if (t.size() == 2 && t[0].isName()) return IndexCamp(camps, t[0].name());
        } catch (const Error&) {
        }
        return -1;
    }
    for (size_t c = 0; c < camps.size(); ++c)
        if (camps[c].table.compare(taula, Qt::CaseInsensitive) == 0 &&
            camps[c].column.compare(camp, Qt::CaseInsensitive) == 0)
            return static_cast<int>(c);
    // No column comes from that table, so the column name alone decides: "Clients.Nom" can still
    // find a "Nom" that the query computes.
    return IndexCamp(camps, camp);
}

QString ConsultaAmbCondicions(const QString& consulta, const std::vector<Condicio>& condicions) {
    QStringList textos;
    std::vector<int> marques;
    for (const Condicio& c : condicions) {
        // The number of values goes along with each text, so that a condition with more or fewer
        // "?" marks than values is refused.
        textos << c.sql;
        marques.push_back(static_cast<int>(c.valors.size()));
    }
    return AfegeixCondicions(consulta, textos, marques);
}

FilesConsulta LlegeixFiles(Connection& connexio, const QString& consulta, const std::vector<Condicio>& condicions) {
    const QString sql = ConsultaAmbCondicions(consulta, condicions);
    std::vector<Value> valors;
    bool algunaCondicio = false;
    for (const Condicio& c : condicions) algunaCondicio = algunaCondicio || !c.sql.trimmed().isEmpty();
    // Each SELECT of a UNION got its own copy of the conditions, and so of their values.
    const int parts = algunaCondicio ? PartsConsulta(consulta) : 1;
    // With two SELECTs and conditions holding 1 and 2, the order is 1, 2, 1, 2: the whole set once
    // per SELECT.
    for (int p = 0; p < parts; ++p)
        for (const Condicio& c : condicions)
            if (!c.sql.trimmed().isEmpty()) valors.insert(valors.end(), c.valors.begin(), c.valors.end());

    const Connection::Call crida(connexio);
    Statement consultaPreparada = connexio.prepareQuery(sql);
    consultaPreparada.bindAll(valors);
    FilesConsulta resultat;
    // Described before the first step, so columna() also works on a result without rows.
    resultat.camps = describeColumns(connexio, consultaPreparada);
    const int columnes = consultaPreparada.columnCount();
    try {
        while (consultaPreparada.step()) {
            std::vector<Value> fila;
            fila.reserve(static_cast<size_t>(columnes));
            for (int i = 0; i < columnes; ++i) fila.push_back(consultaPreparada.column(i));
            resultat.files.push_back(std::move(fila));
        }
    } catch (...) {
        consultaPreparada.reset();
        throw;
    }
    consultaPreparada.reset();
    return resultat;
}

}  // namespace orvalda
