#include "billing/filtre_cobraments.h"

#include <algorithm>

namespace orvalda {
namespace {

// The tables the list reads. The left joins add no rows (their keys are
// unique): what needs no column of theirs reads the inner join alone.
// `socisPrimer` makes the engine walk the members first (a cross join keeps
// the order written), in the order of the index the grid is ordered by, so
// it sorts only each member's receipts and stops at the first page.
QString taules(bool auxiliars, bool socisPrimer) {
    const QString unio = QStringLiteral("Socis %1 JOIN Rebuts ON Socis.CodiSoci = Rebuts.CodiSoci")
                             .arg(socisPrimer ? QStringLiteral("CROSS") : QStringLiteral("INNER"));
    if (!auxiliars) return QStringLiteral(" From ") + unio;
    return QStringLiteral(" From ((") + unio +
           QStringLiteral(") LEFT JOIN BancsFact ON Rebuts.CodiBancFact = BancsFact.CodiBancFact) LEFT JOIN "
                          "FormesPagament ON Rebuts.FormaPagament = FormesPagament.CodiFormaPagament");
}

const ColumnaCobraments* columnaDe(const QString& camp) {
    for (const ColumnaCobraments& c : ColumnesCobraments())
        if (camp.compare(QLatin1String(c.camp), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

QString expressioOrdre(const QString& campOrdenacio) {
    const ColumnaCobraments* columna = columnaDe(campOrdenacio);
    return QLatin1String(columna ? columna->expressio : "Rebuts.NumFactura");
}

// The grid's order: the chosen column, then the receipt's key, so rows that
// tie keep one order and every row has a place of its own (the list is read
// page by page from the rows next to each page). A key column is not named
// twice, so the engine sees that the key's index gives the order.
std::vector<LlistaPerClau::Terme> termesOrdre(const QString& campOrdenacio, bool descendent) {
    const QString expressio = expressioOrdre(campOrdenacio);
    int columna = kColumnaNumFactura;
    const auto& columnes = ColumnesCobraments();
    for (size_t c = 0; c < columnes.size(); ++c)
        if (expressio == QLatin1String(columnes[c].expressio)) columna = static_cast<int>(c);
    // The key's columns are never Null, nor are the issue dates listed (the
    // filter bounds them) or the members' codes joined.
    const auto potSerNul = [](const QString& e) {
        return e != QLatin1String("Rebuts.NumFactura") && e != QLatin1String("Rebuts.Serie") &&
               e != QLatin1String("Rebuts.Data") && e != QLatin1String("Socis.CodiSoci");
    };
    std::vector<LlistaPerClau::Terme> termes{{expressio, columna, descendent, potSerNul(expressio)}};
    const std::pair<const char*, int> clau[] = {{"Rebuts.NumFactura", kColumnaNumFactura},
                                                 {"Rebuts.Serie", kColumnaSerie}};
    for (const auto& [nom, c] : clau)
        if (expressio != QLatin1String(nom)) termes.push_back({QLatin1String(nom), c, descendent, false});
    return termes;
}

QString ordre(const QString& campOrdenacio, bool descendent) {
    LlistaPerClau llista;
    llista.ordre = termesOrdre(campOrdenacio, descendent);
    return TextOrdre(llista, SentitLectura::Endavant);
}

// The member codes of receipts that are no member's (found once per code, in
// the index of the receipts by member): the list leaves those receipts out.
QString codisSenseSoci() {
    return QStringLiteral(
        "SELECT r.CodiSoci FROM (SELECT DISTINCT CodiSoci FROM Rebuts WHERE CodiSoci IS NOT NULL) AS r "
        "WHERE NOT EXISTS (SELECT 1 FROM Socis WHERE Socis.CodiSoci = r.CodiSoci)");
}

QDate diaDe(const Value& valor) { return valor.isNull() ? QDate() : valor.toDateTime().date(); }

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

CamiRebuts TriaCami(Connection& connexio, const FiltreCobraments& filtre) {
    // Each end is one step down the issue-date index.
    const QDate primera = diaDe(connexio.scalar(QStringLiteral("Select Min(Data) From Rebuts")));
    const QDate darrera = diaDe(connexio.scalar(QStringLiteral("Select Max(Data) From Rebuts")));
    if (!primera.isValid() || !darrera.isValid()) return CamiRebuts::PerData;
    const QDate desde = std::max(filtre.desde, primera);
    const QDate finsA = std::min(filtre.finsA, darrera);
    if (finsA < desde) return CamiRebuts::PerData;  // the index finds nothing at once
    // Receipts are issued all along the period: the share of days is the share of rows.
    return (desde.daysTo(finsA) + 1) * 2 >= primera.daysTo(darrera) + 1 ? CamiRebuts::PerOrdre
                                                                         : CamiRebuts::PerData;
}

ConsultaCobraments CondicioCobraments(const FiltreCobraments& filtre, CamiRebuts cami) {
    ConsultaCobraments c;
    // A sign in front of the column keeps the engine off its index.
    c.sql = cami == CamiRebuts::PerOrdre ? QStringLiteral(" +Rebuts.Data>=? And +Rebuts.Data<=?")
                                         : QStringLiteral(" Rebuts.Data>=? And Rebuts.Data<=?");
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

namespace {

// Ordered by issue date, the date's index gives both the rows and their order.
CamiRebuts camiPerOrdre(CamiRebuts cami, const QString& campOrdenacio) {
    return expressioOrdre(campOrdenacio) == QLatin1String("Rebuts.Data") ? CamiRebuts::PerData : cami;
}

// The members' columns that an index of theirs orders.
bool socisPrimer(CamiRebuts cami, const QString& campOrdenacio) {
    const QString expressio = expressioOrdre(campOrdenacio);
    return cami == CamiRebuts::PerOrdre &&
           (expressio == QLatin1String("Socis.Cognom1") || expressio == QLatin1String("Socis.CodiSoci"));
}

}  // namespace

LlistaPerClau LlistaGraellaCobraments(const FiltreCobraments& filtre, const QString& campOrdenacio, bool descendent,
                                      CamiRebuts cami) {
    QStringList camps;
    for (const ColumnaCobraments& c : ColumnesCobraments()) camps << QLatin1String(c.expressio);
    camps << QStringLiteral("Rebuts.CodiBancFact");
    const ConsultaCobraments condicio = CondicioCobraments(filtre, camiPerOrdre(cami, campOrdenacio));
    LlistaPerClau llista;
    llista.seleccio = QStringLiteral("Select ") + camps.join(QStringLiteral(", ")) +
                      taules(true, socisPrimer(cami, campOrdenacio));
    llista.condicio = condicio.sql;
    llista.parametres = condicio.parametres;
    llista.ordre = termesOrdre(campOrdenacio, descendent);
    return llista;
}

ConsultaCobraments ConsultaGraellaCobraments(const FiltreCobraments& filtre, const QString& campOrdenacio,
                                             bool descendent, CamiRebuts cami) {
    const LlistaPerClau llista = LlistaGraellaCobraments(filtre, campOrdenacio, descendent, cami);
    return {llista.seleccio + QStringLiteral(" Where") + llista.condicio + TextOrdre(llista, SentitLectura::Endavant),
            llista.parametres};
}

ConsultaCobraments ConsultaClausCobraments(const FiltreCobraments& filtre, const QString& campOrdenacio,
                                           bool descendent, CamiRebuts cami) {
    ConsultaCobraments c = CondicioCobraments(filtre, camiPerOrdre(cami, campOrdenacio));
    const QString expressio = expressioOrdre(campOrdenacio);
    const bool nomesSocisIRebuts =
        expressio.startsWith(QLatin1String("Socis.")) || expressio.startsWith(QLatin1String("Rebuts."));
    c.sql = QStringLiteral("Select Rebuts.Serie, Rebuts.NumFactura, Rebuts.rowid, Rebuts.DataCobrament, "
                           "Rebuts.DataImpagament") +
            taules(!nomesSocisIRebuts, socisPrimer(cami, campOrdenacio)) + QStringLiteral(" Where") + c.sql +
            ordre(campOrdenacio, descendent);
    return c;
}

ConsultaCobraments ConsultaNoCobrats(const FiltreCobraments& filtre, CamiRebuts cami) {
    ConsultaCobraments c = CondicioCobraments(filtre, cami);
    const QString noCobrat = QStringLiteral(" And (Rebuts.DataCobrament Is Null Or Rebuts.DataImpagament Is Not Null)");
    if (cami == CamiRebuts::PerData) {
        c.sql = QStringLiteral("SELECT Rebuts.rowid") + taules(false, false) + QStringLiteral(" WHERE") + c.sql +
                noCobrat;
        return c;
    }
    // Most of the receipts: rather than look a member up for each, the codes
    // that are no member's are found once, as for the count and sum.
    c.sql = QStringLiteral("SELECT Rebuts.rowid FROM Rebuts WHERE Rebuts.CodiSoci IS NOT NULL AND Rebuts.CodiSoci "
                           "NOT IN (%1) AND")
                .arg(codisSenseSoci()) +
            c.sql + noCobrat;
    return c;
}

ConsultaCobraments ConsultaClausLlistades(const FiltreCobraments& filtre, const QString& condicioClaus) {
    // The keys find the receipts: the issue date is only checked.
    ConsultaCobraments c = CondicioCobraments(filtre, CamiRebuts::PerOrdre);
    c.sql = QStringLiteral("Select Rebuts.Serie, Rebuts.NumFactura") + taules(false, false) + QStringLiteral(" Where") +
            c.sql + QStringLiteral(" And ") + condicioClaus;
    return c;
}

ConsultaCobraments ConsultaSumaCobraments(const FiltreCobraments& filtre, CamiRebuts cami) {
    // Over the list's inner join (the left joins add no rows: their keys are
    // unique). Amounts are summed as whole ten-thousandths, which the engine
    // adds exactly, with its own functions: the dialect's would be called
    // once a row.
    const ConsultaCobraments condicio = CondicioCobraments(filtre, cami);
    const QString suma = QStringLiteral("sum(CAST(round(Rebuts.Import*10000) AS INTEGER))");
    const QString extrems = QStringLiteral("max(Rebuts.Import), min(Rebuts.Import)");
    ConsultaCobraments c;
    c.parametres = condicio.parametres;
    if (cami == CamiRebuts::PerData) {
        c.sql = QStringLiteral("SELECT %1, count(*), %2").arg(suma, extrems) + taules(false, false) +
                QStringLiteral(" WHERE") + condicio.sql;
        return c;
    }
    // Most of the receipts: rather than look a member up for each, take the
    // receipts that have a member code, less those whose code is no member's
    // (found once per code, in the index of the receipts by member).
    c.sql = QStringLiteral("SELECT sum(u), sum(n), max(mx), min(mn) FROM (SELECT %1 AS u, count(*) AS n, "
                           "max(Rebuts.Import) AS mx, min(Rebuts.Import) AS mn FROM Rebuts WHERE "
                           "Rebuts.CodiSoci IS NOT NULL AND%2 UNION ALL SELECT -%1, -count(*), NULL, NULL FROM Rebuts "
                           "WHERE Rebuts.CodiSoci IN (%3) AND%2)")
                .arg(suma, condicio.sql, codisSenseSoci());
    c.parametres.insert(c.parametres.end(), condicio.parametres.begin(), condicio.parametres.end());
    return c;
}

SumaCobraments SumaFiltre(Connection& connexio, const FiltreCobraments& filtre) {
    return SumaFiltre(connexio, filtre, TriaCami(connexio, filtre));
}

SumaCobraments SumaFiltre(Connection& connexio, const FiltreCobraments& filtre, CamiRebuts cami) {
    const ConsultaCobraments c = ConsultaSumaCobraments(filtre, cami);
    Statement s = connexio.prepareQuery(c.sql, Connection::QueryText::Engine);
    s.bindAll(c.parametres);
    SumaCobraments suma;
    try {
        if (s.step()) {
            const Value total = s.column(0);
            suma.quants = s.column(1).toLong();
            if (!total.isNull() && suma.quants > 0) suma.suma = Money::fromUnits(total.toLong());
            for (const auto& [columna, extrem] : {std::pair{2, &suma.maxim}, std::pair{3, &suma.minim}}) {
                const Value valor = s.column(columna);
                if (!valor.isNull() && suma.quants > 0) *extrem = valor.toMoney();
            }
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
