#include "billing/filtre_cobraments.h"

#include <cmath>

namespace orvalda {
namespace {

const QString kJoin = QStringLiteral(
    " From ((Socis INNER JOIN Rebuts ON Socis.CodiSoci = Rebuts.CodiSoci) LEFT JOIN BancsFact ON "
    "Rebuts.CodiBancFact = BancsFact.CodiBancFact) LEFT JOIN FormesPagament ON Rebuts.FormaPagament = "
    "FormesPagament.CodiFormaPagament");

const ColumnaCobraments* columnaDe(const QString& camp) {
    for (const ColumnaCobraments& c : ColumnesCobraments())
        if (camp.compare(QLatin1String(c.camp), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

QString ordre(const QString& campOrdenacio, bool descendent) {
    const ColumnaCobraments* columna = columnaDe(campOrdenacio);
    const QString sentit = descendent ? QStringLiteral(" Desc") : QString();
    const QString expressio = QLatin1String(columna ? columna->expressio : "Rebuts.NumFactura");
    // The key after the chosen column: rows that tie keep one order between pages.
    return QStringLiteral(" Order By %1%2, Rebuts.NumFactura%2, Rebuts.Serie%2").arg(expressio, sentit);
}

// "1.234.567"
QString agrupa(int64_t n) {
    QString digits = QString::number(n < 0 ? -n : n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char('.'));
    return n < 0 ? QStringLiteral("-") + digits : digits;
}

}  // namespace

const std::vector<ColumnaCobraments>& ColumnesCobraments() {
    static const std::vector<ColumnaCobraments> columnes = {
        {"Matricula", "Matricula", "Socis.Matricula", 900},
        {"Primer Cognom", "Cognom1", "Socis.Cognom1", 1305},
        {"Serie", "Serie", "Rebuts.Serie", 465},
        {"Nº Factura", "NumFactura", "Rebuts.NumFactura", 1035},
        {"CodiSoci", "CodiSoci", "Socis.CodiSoci", 15},
        {"Import", "Import", "Rebuts.Import", 780},
        {"Emisió", "Data", "Rebuts.Data", 795},
        {"Imp.", "Impres", "Rebuts.Impres", 345},
        {"Cobrat", "DataCobrament", "Rebuts.DataCobrament", 795},
        {"Impagat", "DataImpagament", "Rebuts.DataImpagament", 795},
        {"Pagament", "FormesPagament.Descripcio", "FormesPagament.Descripcio", 1260},
        {"Banc", "BancsFact.Descripcio", "BancsFact.Descripcio", 1605},
        {"Primer", "PrimerRebut", "Socis.PrimerRebut", 615},
        {"BIC", "Socis.BIC", "Socis.BIC", 1335},
        {"IBAN", "Socis.IBAN", "Socis.IBAN", 2715},
    };
    return columnes;
}

bool EsCampOrdenable(const QString& camp) { return columnaDe(camp) != nullptr; }

ConsultaCobraments CondicioCobraments(const FiltreCobraments& filtre) {
    ConsultaCobraments c;
    c.sql = QStringLiteral(" Rebuts.Data>=? And Rebuts.Data<=?");
    c.parametres = {Value(filtre.desde), Value(filtre.finsA)};
    switch (filtre.estat) {
    case EstatFiltre::Tots: break;
    case EstatFiltre::Pendents: c.sql += QStringLiteral(" And Rebuts.DataCobrament Is Null"); break;
    case EstatFiltre::Cobrats:
        c.sql += QStringLiteral(" And Rebuts.DataCobrament Is Not Null And Rebuts.DataImpagament Is Null");
        break;
    case EstatFiltre::Impagats: c.sql += QStringLiteral(" And Rebuts.DataImpagament Is Not Null"); break;
    }
    // A Null flag reads as not printed.
    if (filtre.impres == ImpresFiltre::Si) c.sql += QStringLiteral(" And Rebuts.Impres<>0");
    if (filtre.impres == ImpresFiltre::No) c.sql += QStringLiteral(" And (Rebuts.Impres=0 Or Rebuts.Impres Is Null)");
    if (filtre.formaPagament) {
        c.sql += QStringLiteral(" And Rebuts.FormaPagament=?");
        c.parametres.emplace_back(*filtre.formaPagament);
    }
    if (filtre.bancFact) {
        c.sql += QStringLiteral(" And Rebuts.CodiBancFact=?");
        c.parametres.emplace_back(*filtre.bancFact);
    }
    return c;
}

ConsultaCobraments ConsultaGraellaCobraments(const FiltreCobraments& filtre, const QString& campOrdenacio,
                                             bool descendent) {
    QStringList camps;
    for (const ColumnaCobraments& c : ColumnesCobraments()) camps << QLatin1String(c.expressio);
    camps << QStringLiteral("Rebuts.CodiBancFact");
    ConsultaCobraments c = CondicioCobraments(filtre);
    c.sql = QStringLiteral("Select ") + camps.join(QStringLiteral(", ")) + kJoin + QStringLiteral(" Where") + c.sql +
            ordre(campOrdenacio, descendent);
    return c;
}

ConsultaCobraments ConsultaClausCobraments(const FiltreCobraments& filtre, const QString& campOrdenacio,
                                           bool descendent) {
    ConsultaCobraments c = CondicioCobraments(filtre);
    c.sql = QStringLiteral("Select Rebuts.Serie, Rebuts.NumFactura") + kJoin + QStringLiteral(" Where") + c.sql +
            ordre(campOrdenacio, descendent);
    return c;
}

SumaCobraments SumaFiltre(Connection& connexio, const FiltreCobraments& filtre) {
    // The two left joins add no rows (their keys are unique), so the count
    // and sum read the inner join alone. Amounts are summed as whole
    // ten-thousandths, which the engine adds exactly.
    const ConsultaCobraments c = CondicioCobraments(filtre);
    Statement s = connexio.prepare(
        QStringLiteral("Select Sum(Round(Rebuts.Import*10000)) As Suma, Count(*) As Quants From Socis INNER JOIN "
                       "Rebuts ON Socis.CodiSoci = Rebuts.CodiSoci Where") +
        c.sql);
    s.bindAll(c.parametres);
    SumaCobraments suma;
    try {
        if (s.step()) {
            const Value total = s.column(0);
            suma.quants = s.column(1).toLong();
            if (!total.isNull() && suma.quants > 0) suma.suma = Money::fromUnits(std::llround(total.toDouble()));
        }
    } catch (...) {
        s.reset();
        throw;
    }
    s.reset();
    return suma;
}

QString TextSuma(const SumaCobraments& suma) {
    return agrupa(suma.quants) + QStringLiteral(" / ") + (suma.suma ? suma.suma->format() : QString());
}

}  // namespace orvalda
