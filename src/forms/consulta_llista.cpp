/*
 * Text and metadata work that turns a stored query into the one a list viewer runs, and a query's
 * columns into entries a column editor can offer. The keyword search underlies both the rebuilt
 * SELECT and the removal of an alias, so both pass over words inside quotes or brackets. On the
 * metadata side, a prepared statement is read into field records, and each record then becomes a
 * quoted identifier. The functions keep no state between calls.
 */
#include "forms/consulta_llista.h"

#include <QHash>

namespace orvalda {
namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

}  // namespace

qsizetype CercaParaula(const QString& sql, const QString& paraula, qsizetype desDe) {
    const qsizetype n = sql.size();
    QChar closing;  // the character that ends the quoted text or name being skipped
    // The scan starts at 0 even when `desDe` is larger, because only the text before it tells
    // whether that position lies inside quotes. A quote left open hides the rest, giving -1.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (!closing.isNull()) {
            if (c == closing) closing = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            closing = c;  // a doubled quote closes and reopens: the same outcome
            continue;
        }
        if (c == QLatin1Char('[')) {
            closing = QLatin1Char(']');
            continue;
        }
        if (i < desDe || (i > 0 && isWordChar(sql[i - 1]))) continue;
        if (sql.mid(i, paraula.size()).compare(paraula, Qt::CaseInsensitive) != 0) continue;
        const qsizetype after = i + paraula.size();
        if (after < n && isWordChar(sql[after])) continue;
        return i;
    }
    return -1;
}

QString ConsultaBaseLlista(const QString& sqlLlista, const QStringList& items, const QString& filtre) {
    QString sql = sqlLlista;
    // A closing ";" would end the statement before the order the viewer adds.
    while (!sql.isEmpty() && (sql.back().isSpace() || sql.back() == QLatin1Char(';'))) sql.chop(1);
    // With "Select A From T;" and items [X] and [Y], the trimmed text has From at 9, so the copy
    // from 8 keeps the blank: "Select [X],[Y] From T". `filtre` is appended with no separator and
    // must bring its own leading blank.
    const qsizetype from = CercaParaula(sql, QStringLiteral("From"));
    if (from < 0 || items.isEmpty()) return {};
    const bool distinct = CercaParaula(sql, QStringLiteral("Distinct")) >= 0;
    QString base = distinct ? QStringLiteral("Select Distinct ") : QStringLiteral("Select ");
    base += items.join(QLatin1Char(','));
    base += from > 0 ? sql.mid(from - 1) : QLatin1Char(' ') + sql;
    return base + filtre;
}

QString ExpressioOrdre(const QString& item) {
    // Any letter case: " as " in small letters names an alias just the same.
    const qsizetype as = CercaParaula(item, QStringLiteral("As"), 1);
    // "[Nom] As Client" gives "[Nom]". The search starts at 1, so an item that begins with the
    // word is not cut to nothing.
    return as < 0 ? item : item.left(as).trimmed();
}

QString NomCoincidencia(const QString& nomCamp) {
    const QString text = nomCamp.trimmed();
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString nom = dot < 0 ? text : text.mid(dot + 1);
    // Stripping first makes "Clients.[Nom]", "`Nom`" and "Nom" all give "[Nom]".
    nom.remove(QLatin1Char('`'));
    nom.remove(QLatin1Char('['));
    nom.remove(QLatin1Char(']'));
    return QLatin1Char('[') + nom + QLatin1Char(']');
}

std::vector<CampConsulta> CampsConsulta(const Statement& consulta) {
    const int columns = consulta.columnCount();
    QHash<QString, int> count;
    // Names are counted in a first pass so that the first of two equal names is qualified too;
    // "Id" and "ID" count as one name.
    for (int i = 0; i < columns; ++i) count[consulta.columnName(i).toLower()]++;
    std::vector<CampConsulta> camps;
    for (int i = 0; i < columns; ++i) {
        CampConsulta camp;
        camp.nom = consulta.columnName(i);
        camp.taula = consulta.tableName(i);
        camp.columna = consulta.originName(i);
        // Over a join a shared name carries its table, as the recordset names it.
        if (count.value(camp.nom.toLower()) > 1 && !camp.taula.isEmpty())
            camp.nom = camp.taula + QLatin1Char('.') + camp.columna;
        camp.tipus = DeclaredType::of(consulta.declaredType(i));
        camps.push_back(camp);
    }
    return camps;
}

QString EntreClaudators(const QString& nom) {
    if (nom.contains(QLatin1Char(']'))) {
        QString quoted = nom;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return QLatin1Char('[') + nom + QLatin1Char(']');
}

QString EntradaCamp(const CampConsulta& camp) {
    // An expression has no base table, so a dot in its name stays inside a single pair of
    // brackets.
    if (camp.nom.contains(QLatin1Char('.')) && !camp.taula.isEmpty() && !camp.columna.isEmpty())
        return EntreClaudators(camp.taula) + QLatin1Char('.') + EntreClaudators(camp.columna);
    return EntreClaudators(camp.nom);
}

}  // namespace orvalda
