#include "reports/rutines_impressions.h"

#include <cmath>

#include "forms/valida_numero.h"

namespace orvalda {

void InicialitzaImpressores(Context& context) {
    DefImpressions& estat = context.Impressions;
    estat.ParametreMotor2.clear();
    QStringList noms;
    try {
        noms = context.printers->printerNames();
    } catch (const std::exception&) {
        noms.clear();  // no printer can be offered; start-up goes on
    }
    for (int i = 0; i < DefImpressions::kMaxImpressores; ++i)
        estat.NomsImpressores[static_cast<size_t>(i)] = i < noms.size() ? noms.at(i) : QString();
    estat.NomFontDefecte = QStringLiteral("Arial");
    estat.MidaFontDefecte = 8;
    estat.NegretaDefecte = 0;
    estat.ItalicaDefecte = 0;
}

double ValorNumeric(const Value& valor) {
    switch (valor.type()) {
    case Value::Type::Null: return 0;
    case Value::Type::Long:
    case Value::Type::Double:
    case Value::Type::Money:
    case Value::Type::Bool: return valor.toDouble();
    default: break;
    }
    const QString text = valor.toString().trimmed();
    if (text.isEmpty()) return 0;
    return LlegeixNumero(text).value_or(0);
}

std::optional<qint64> EnterDeCaixa(const QString& text, qint64 minim, qint64 maxim) {
    const auto valor = LlegeixNumero(text.trimmed());
    if (!valor || std::trunc(*valor) != *valor) return std::nullopt;
    if (*valor < static_cast<double>(minim) || *valor > static_cast<double>(maxim)) return std::nullopt;
    return static_cast<qint64>(*valor);
}

namespace {

// Where the query's first word starts: after the blanks and the comments
// ("-- ..." to the end of the line, "/* ... */") a user may put before it.
qsizetype iniciConsulta(const QString& sql) {
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype fi = sql.indexOf(QLatin1Char('\n'), i);
            i = fi < 0 ? n : fi + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype fi = sql.indexOf(QLatin1String("*/"), i + 2);
            if (fi < 0) return 0;  // never closed: no query follows, the rule applies as it stands
            i = fi + 2;
        } else {
            break;
        }
    }
    return i < n ? i : 0;
}

}  // namespace

QString SQLPrimerRegistre(const QString& sql) {
    const QString majuscules = sql.toUpper();
    if (majuscules.contains(QLatin1String("DISTINCT")) || majuscules.contains(QLatin1String(" TOP ")) ||
        majuscules.contains(QLatin1String(" LIMIT ")))
        return sql;
    // The leading blanks and comments stay; the "Select " after them takes the limit.
    const qsizetype inici = iniciConsulta(sql);
    return sql.left(inici) + QStringLiteral("Select Top 1 ") + sql.mid(inici + 7);
}

QSizeF PaginaImpressora(const Context& context, const QString& impresora) {
    const PrinterPort& impressores = *context.printers;
    if (const auto pagina = impressores.printablePageMm(impresora)) return *pagina;
    if (const auto pagina = impressores.printablePageMm(impressores.defaultPrinter())) return *pagina;
    return QSizeF(210, 297);
}

}  // namespace orvalda
