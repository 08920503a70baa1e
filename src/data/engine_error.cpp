#include "data/engine_error.h"

#include <QRegularExpression>
#include <QStringList>
#include <sqlite3.h>

#include "data/length_check.h"

namespace orvalda {
namespace {

// "T.a, T.b" as the engine names the columns of a failed constraint: the
// table and the columns, in order.
struct ColumnesRestriccio {
    QString taula;
    QStringList columnes;
};

ColumnesRestriccio columnesDe(const QString& llista) {
    ColumnesRestriccio resultat;
    for (const QString& part : llista.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const qsizetype punt = part.indexOf(QLatin1Char('.'));
        if (punt < 0) {
            resultat.columnes << part.trimmed();
            continue;
        }
        // Index names hold a dot ("Table.Index"), column names never do: the
        // table is what comes before the first one.
        if (resultat.taula.isEmpty()) resultat.taula = part.left(punt).trimmed();
        resultat.columnes << part.mid(punt + 1).trimmed();
    }
    return resultat;
}

// "a", "a i b", "a, b i c".
QString enumera(const QStringList& noms) {
    if (noms.size() <= 1) return noms.value(0);
    return QStringList(noms.mid(0, noms.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" i ") + noms.last();
}

// What follows the engine's "...: " in a message of a fixed beginning; empty
// when the message does not begin so.
QString darrera(const QString& text, const char* inici) {
    const QString prefix = QString::fromLatin1(inici);
    return text.startsWith(prefix) ? text.mid(prefix.size()).trimmed() : QString();
}

QString repetit(const QString& text) {
    const ColumnesRestriccio c = columnesDe(darrera(text, "UNIQUE constraint failed:"));
    if (c.columnes.isEmpty()) return QStringLiteral("Ja hi ha un registre amb aquests valors");
    const QString taula = c.taula.isEmpty() ? QString() : QStringLiteral(" a la taula ") + c.taula;
    if (c.columnes.size() == 1)
        return QStringLiteral("Ja hi ha un registre amb aquest valor de %1%2").arg(c.columnes[0], taula);
    return QStringLiteral("Ja hi ha un registre amb aquests valors de %1%2").arg(enumera(c.columnes), taula);
}

QString buit(const QString& text) {
    const ColumnesRestriccio c = columnesDe(darrera(text, "NOT NULL constraint failed:"));
    if (c.columnes.isEmpty()) return QStringLiteral("Un camp obligatori ha quedat buit");
    const QString taula = c.taula.isEmpty() ? QString() : QStringLiteral(" de la taula ") + c.taula;
    return QStringLiteral("La columna %1%2 no pot quedar buida").arg(c.columnes[0], taula);
}

QString condicio(const QString& text) {
    const QString nom = darrera(text, "CHECK constraint failed:");
    if (nom.isEmpty()) return QStringLiteral("Un valor no compleix les condicions de la taula");
    return QStringLiteral("Un valor no compleix la condició '%1'").arg(nom);
}

// "El valor de la columna CodiSoci de la taula Socis és massa llarg: té 6
// caràcters i només n'hi caben 5".
QString valorMassaLlarg(const LengthCheckFailure& f) {
    const QString hiCaben = f.limit == 1 ? QStringLiteral("només n'hi cap 1")
                                         : QStringLiteral("només n'hi caben %1").arg(f.limit);
    const QString perQue =
        f.valueLength ? QStringLiteral("té %1 caràcters i %2").arg(*f.valueLength).arg(hiCaben)
                      : hiCaben + (f.limit == 1 ? QStringLiteral(" caràcter") : QStringLiteral(" caràcters"));
    return QStringLiteral("El valor de la columna %1 de la taula %2 és massa llarg: %3").arg(f.column, f.table, perQue);
}

// The shapes of a refused statement the users meet: a list's or a filter's
// query, a script in the SQL tool, a table the file lacks.
struct Forma {
    QRegularExpression patro;
    QString text;  // %1, %2... the captured parts
};

const std::vector<Forma>& formesError() {
    static const std::vector<Forma> formes = [] {
        const std::pair<const char*, const char*> parelles[] = {
            {R"re(^no such table: (.+)$)re", "No existeix la taula %1"},
            {R"re(^no such column: (.+)$)re", "No existeix la columna %1"},
            {R"re(^no such function: (.+)$)re", "No existeix la funció %1"},
            {R"re(^no such index: (.+)$)re", "No existeix l'índex %1"},
            {R"re(^near "(.*)": syntax error$)re", "Error de sintaxi a prop de \"%1\""},
            {R"re(^unrecognized token: "(.*)"$)re", "Text no reconegut: \"%1\""},
            {R"re(^incomplete input$)re", "La instrucció SQL és incompleta"},
            {R"re(^ambiguous column name: (.+)$)re", "El nom de columna %1 és ambigu"},
            {R"re(^table (.+) already exists$)re", "La taula %1 ja existeix"},
            {R"re(^index (.+) already exists$)re", "L'índex %1 ja existeix"},
            {R"re(^table (.+) has no column named (.+)$)re", "La taula %1 no té cap columna %2"},
            {R"re(^table (.+) has (\d+) columns but (\d+) values were supplied$)re",
             "La taula %1 té %2 columnes però s'hi donen %3 valors"},
            {R"re(^(\d+) values for (\d+) columns$)re", "%1 valors per a %2 columnes"},
            {R"re(^wrong number of arguments to function (.+)$)re", "Nombre d'arguments incorrecte a la funció %1"},
            {R"re(^misuse of aggregate(?: function)?:? (.+)$)re", "Ús incorrecte de la funció d'agregació %1"},
            {R"re(^no tables specified$)re", "No s'ha indicat cap taula"},
            {R"re(^too many SQL variables$)re", "La instrucció té massa paràmetres"},
        };
        std::vector<Forma> v;
        for (const auto& [patro, text] : parelles)
            v.push_back({QRegularExpression(QString::fromLatin1(patro)), QString::fromUtf8(text)});
        return v;
    }();
    return formes;
}

QString errorSql(const QString& text) {
    for (const Forma& forma : formesError()) {
        const QRegularExpressionMatch m = forma.patro.match(text);
        if (!m.hasMatch()) continue;
        // In one pass: a name holding "%2" stays as it is.
        QString resultat;
        for (qsizetype i = 0; i < forma.text.size(); ++i) {
            const QChar c = forma.text[i];
            if (c == QLatin1Char('%') && i + 1 < forma.text.size() && forma.text[i + 1].isDigit()) {
                resultat += m.captured(forma.text[++i].digitValue());
                continue;
            }
            resultat += c;
        }
        return resultat;
    }
    // A text of the system's own (a Jet function refusing its argument) or a
    // rare shape: as the engine gave it.
    return text;
}

}  // namespace

QString textDelMotor(int code, const QString& text) {
    switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID: return repetit(text);
    case SQLITE_CONSTRAINT_NOTNULL: return buit(text);
    case SQLITE_CONSTRAINT_CHECK: return condicio(text);
    case SQLITE_CONSTRAINT_FOREIGNKEY: return QStringLiteral("La relació amb una altra taula no permet aquest canvi");
    // A trigger's refusal is the system's own text, and so is a function's.
    case SQLITE_CONSTRAINT_TRIGGER:
    case SQLITE_CONSTRAINT_FUNCTION: return text;
    default: break;
    }
    switch (code & 0xFF) {
    case SQLITE_ERROR: return errorSql(text);
    case SQLITE_PERM: return QStringLiteral("Accés denegat");
    case SQLITE_ABORT: return QStringLiteral("Operació avortada");
    case SQLITE_BUSY: return QStringLiteral("La base de dades està bloquejada per una altra estació");
    case SQLITE_LOCKED: return QStringLiteral("Una taula de la base de dades està bloquejada");
    case SQLITE_NOMEM: return QStringLiteral("No hi ha prou memòria");
    case SQLITE_READONLY: return QStringLiteral("La base de dades només es pot llegir");
    case SQLITE_INTERRUPT: return QStringLiteral("Operació interrompuda");
    case SQLITE_IOERR: return QStringLiteral("Error de lectura o escriptura al disc");
    case SQLITE_CORRUPT: return QStringLiteral("El fitxer de dades està malmès");
    case SQLITE_FULL: return QStringLiteral("La base de dades o el disc són plens");
    case SQLITE_CANTOPEN: {
        // The file, when the engine names it (an attached file).
        const QString fitxer = darrera(text, "unable to open database:");
        return QStringLiteral("No es pot obrir el fitxer de dades") + (fitxer.isEmpty() ? QString() : QStringLiteral(" ") + fitxer);
    }
    case SQLITE_PROTOCOL: return QStringLiteral("Error en el protocol de bloqueig de la base de dades");
    case SQLITE_SCHEMA: return QStringLiteral("L'estructura de la base de dades ha canviat");
    case SQLITE_TOOBIG: return QStringLiteral("Un text o un valor és massa gran");
    case SQLITE_CONSTRAINT: return QStringLiteral("Una restricció de la taula no permet aquest canvi");
    case SQLITE_MISMATCH: return QStringLiteral("El tipus de dades no coincideix");
    case SQLITE_MISUSE: return QStringLiteral("Ús incorrecte de la base de dades");
    case SQLITE_AUTH: return QStringLiteral("Operació no autoritzada");
    case SQLITE_RANGE: return QStringLiteral("Paràmetre fora de rang");
    case SQLITE_NOTADB: return QStringLiteral("El fitxer no és una base de dades");
    default: return text;
    }
}

Error engineError(sqlite3* db, int resultCode, sqlite3_stmt* stmt) {
    const int code = db ? sqlite3_extended_errcode(db) : resultCode;
    const QString text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode));
    if (code == SQLITE_CONSTRAINT_CHECK && stmt)
        if (const auto massaLlarg = lengthCheckFailure(db, stmt, darrera(text, "CHECK constraint failed:")))
            return Error(code, valorMassaLlarg(*massaLlarg));
    return Error(code, textDelMotor(code, text));
}

// The engine's numbers are positive; the system's own are negative, and one
// of them (0x80004005) ends in the same byte as "busy".
bool esFitxerOcupat(const Error& error) { return error.number() > 0 && (error.number() & 0xFF) == SQLITE_BUSY; }

}  // namespace orvalda
