#include "billing/socis_a_facturar.h"

#include <cmath>
#include <set>
#include <sqlite3.h>

#include "billing/recorre_files.h"
#include "data/euro_number.h"

namespace orvalda {
namespace {

// The join of members, fee pairs and payment forms, without the month
// and leaving-date tests, which are made here so that a fee type whose
// `NumRebuts` cannot divide the year is reported rather than billed wrongly.
const QString kConsulta = QStringLiteral(
    "Select Socis.CodiSoci, Socis.FormaPagament, Socis.CobrarExcesos, Socis.Descompte, Socis.DataBaixa, "
    "DefImports.Import, FormesPagament.RebutDomiciliat, TipusQuota.TipusQuota, TipusQuota.NumRebuts "
    "From FormesPagament Inner Join ((TipusQuota Inner Join (TipusSoci Inner Join DefImports "
    "On TipusSoci.TipusSoci = DefImports.TipusSoci) On TipusQuota.TipusQuota = DefImports.TipusQuota) "
    "Inner Join Socis On (TipusSoci.TipusSoci = Socis.TipusSoci) And (TipusQuota.TipusQuota = Socis.TipusQuota)) "
    "On FormesPagament.CodiFormaPagament = Socis.FormaPagament "
    "Where DefImports.Import > 0 Order By Socis.CodiSoci");

enum Columna { kCodi, kForma, kCobrar, kDescompte, kBaixa, kImport, kDomiciliat, kTipusQuota, kNumRebuts };

// A leaving date that is no date at all does not stop billing; one on or
// before the billing date does.
bool encaraEsSoci(const Value& baixa, const QDate& data) {
    if (baixa.type() != Value::Type::Date) return true;
    return baixa.toDateTime() > QDateTime(data, QTime(0, 0));
}

// The discount as stored: a number, Null, or text that may still read as a
// number in the euro form ("12,5"); nothing in `valid` otherwise.
std::optional<double> descompteDe(const Statement& consulta, bool& valid, QString& tal) {
    valid = true;
    sqlite3_stmt* stmt = consulta.handle();
    switch (sqlite3_column_type(stmt, kDescompte)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, kDescompte);
    default: break;
    }
    tal = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, kDescompte)),
                            sqlite3_column_bytes(stmt, kDescompte));
    const std::optional<double> numero = LlegeixNombre(tal.trimmed());
    valid = numero.has_value();
    return numero;
}

// A whole number as stored (12, or 12.0 from another program); nothing else.
std::optional<int64_t> enter(const Value& valor) {
    if (valor.type() == Value::Type::Long) return valor.toLong();
    if (valor.type() == Value::Type::Double && valor.toDouble() == std::trunc(valor.toDouble()) &&
        std::fabs(valor.toDouble()) < 1e9)
        return static_cast<int64_t>(valor.toDouble());
    return std::nullopt;
}

QString problemaNumRebuts(const QString& tipus, const Value& numRebuts) {
    const QString valors = QStringLiteral(": han de ser 1, 2, 3, 4, 6 o 12.");
    if (numRebuts.isNull())
        return QStringLiteral("El tipus de quota '%1' no diu quants rebuts té l'any (NumRebuts)").arg(tipus) + valors;
    return QStringLiteral("El tipus de quota '%1' té %2 rebuts l'any (NumRebuts)").arg(tipus, numRebuts.toString()) +
           valors;
}

}  // namespace

std::optional<bool> MesDeFacturacio(int mes, int64_t numRebuts) {
    switch (numRebuts) {
    case 1: case 2: case 3: case 4: case 6: case 12: return (mes - 1) % (12 / numRebuts) == 0;
    default: return std::nullopt;
    }
}

bool CobraExcesos(const QString& cobrarExcesos) {
    int64_t valor = 0;
    for (const QChar c : cobrarExcesos.trimmed()) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        valor = valor * 10 + (c.unicode() - '0');
    }
    return valor != 0;
}

SocisAFacturar LlegeixSocisAFacturar(Connection& connexio, const QDate& data) {
    SocisAFacturar resultat;
    std::set<QString> tipusErronis;
    Statement consulta = connexio.prepare(kConsulta);
    RecorreFiles(consulta, {}, [&](const Statement& fila) {
        if (!encaraEsSoci(fila.column(kBaixa), data)) return true;
        const QString codi = fila.column(kCodi).toString();
        const Value numRebuts = fila.column(kNumRebuts);
        const std::optional<int64_t> rebutsAny = enter(numRebuts);
        const std::optional<bool> toca = rebutsAny ? MesDeFacturacio(data.month(), *rebutsAny) : std::nullopt;
        if (!toca) {
            const QString tipus = fila.column(kTipusQuota).toString();
            if (tipusErronis.insert(tipus.toUpper()).second) resultat.problemes << problemaNumRebuts(tipus, numRebuts);
            return true;
        }
        if (!*toca) return true;

        bool descompteValid = true;
        QString descompteText;
        SociAFacturar soci;
        soci.descompte = descompteDe(fila, descompteValid, descompteText);
        if (!descompteValid) {
            resultat.problemes << QStringLiteral("L'abonat %1 té un descompte que no és un número: '%2'.")
                                      .arg(codi, descompteText);
            return true;
        }
        soci.CodiSoci = codi;
        soci.FormaPagament = fila.column(kForma).toLong();
        soci.cobraExcesos = CobraExcesos(fila.column(kCobrar).toString());
        soci.quota = fila.column(kImport).toMoney();
        soci.domiciliat = fila.column(kDomiciliat).toBool();
        resultat.socis.push_back(soci);
        return true;
    });
    return resultat;
}

}  // namespace orvalda
