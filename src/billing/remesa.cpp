/*
 * Reads from the data file what a remittance needs and checks the values that go into it.
 * LlegeixRebutsRemesa joins the chosen receipts to their members, returns them in the selection's
 * order and works out whether they share one billing bank; LlegeixBancRemesa reads a bank's row by
 * its code. Neither changes the data. The rest are small functions without state: rounding, the
 * checks of IBAN, BIC and digit fields, and the wording of faults.
 */
#include "billing/remesa.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

#include "billing/recorre_files.h"
#include "forms/arrodonir.h"
#include "forms/iban.h"

namespace orvalda {
namespace {

QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }

std::optional<QDate> data(const Value& v) {
    if (v.isNull()) return std::nullopt;
    const QDateTime quan = v.toDateTime();
    if (!quan.isValid()) return std::nullopt;
    return quan.date();
}

}  // namespace

RebutsRemesa LlegeixRebutsRemesa(Connection& connexio, const std::vector<ClauRebut>& claus) {
    // The receipts are read a few hundred numbers at a time (a remittance may
    // hold tens of thousands), then put back in the selection's order.
    constexpr size_t kPerConsulta = 50;
    // Read below by position, 0 to 20, so a column added or moved here shifts the indexes in the
    // row callback.
    const QString columnes = QStringLiteral(
        "Select Rebuts.Serie, Rebuts.NumFactura, Rebuts.CodiSoci, Rebuts.Import, Rebuts.CodiBancFact, "
        "Socis.PrimerRebut, Socis.RefMandat, Socis.DataSignaturaMandat, Socis.BIC, Socis.Nom, Socis.Cognom1, "
        "Socis.Cognom2, Socis.PersonaFisica, Socis.NIF, Socis.IBAN, Socis.CodiBanc, Socis.CodiAgencia, Socis.DC, "
        "Socis.Compte, Rebuts.DataCobrament, Rebuts.DataImpagament From Rebuts Inner Join Socis On "
        "Socis.CodiSoci=Rebuts.CodiSoci Where Rebuts.Serie=? And Rebuts.NumFactura In (");
    QHash<QString, RebutRemesa> llegits;
    // The control character keeps the two parts apart: without it series A1 with number 2 and
    // series A with number 12 would share a key.
    const auto clauText = [](const QString& serie, const QString& numero) {
        return serie.toUpper() + QChar(0x1f) + numero.toUpper();
    };
    // By series, so each read goes through the receipts' key.
    std::vector<std::pair<QString, std::vector<Value>>> perSerie;
    for (const ClauRebut& clau : claus) {
        auto serie = std::find_if(perSerie.begin(), perSerie.end(),
                                  [&](const auto& s) { return s.first.compare(clau.Serie, Qt::CaseInsensitive) == 0; });
        if (serie == perSerie.end()) serie = perSerie.insert(perSerie.end(), {clau.Serie, {}});
        serie->second.emplace_back(clau.NumFactura);
    }
    std::optional<Statement> consulta;
    size_t midaConsulta = 0;
    for (const auto& [serie, numeros] : perSerie) {
        for (size_t inici = 0; inici < numeros.size(); inici += kPerConsulta) {
            const size_t quants = std::min(kPerConsulta, numeros.size() - inici);
            // A statement is prepared again only when the number of marks changes: 120 numbers of
            // one series go as 50, 50 and 20, which takes two.
            if (!consulta || midaConsulta != quants) {
                QStringList marques;
                for (size_t i = 0; i < quants; ++i) marques << QStringLiteral("?");
                consulta.emplace(connexio.prepare(columnes + marques.join(QLatin1Char(',')) + QLatin1Char(')')));
                midaConsulta = quants;
            }
            std::vector<Value> valors{serie};
            valors.insert(valors.end(), numeros.begin() + static_cast<std::ptrdiff_t>(inici),
                          numeros.begin() + static_cast<std::ptrdiff_t>(inici + quants));
            RecorreFiles(*consulta, valors, [&](const Statement& fila) {
                RebutRemesa r;
                r.Serie = text(fila.column(0));
                r.NumFactura = text(fila.column(1));
                r.CodiSoci = text(fila.column(2));
                r.Import = fila.column(3).toMoney();
                const QString banc = text(fila.column(4));
                if (!banc.trimmed().isEmpty()) r.CodiBancFact = banc;
                r.PrimerRebut = fila.column(5).toBool();
                if (!fila.column(6).isNull()) r.RefMandat = fila.column(6).toString();
                r.DataSignaturaMandat = data(fila.column(7));
                r.BIC = text(fila.column(8));
                r.Nom = text(fila.column(9));
                r.Cognom1 = text(fila.column(10));
                r.Cognom2 = text(fila.column(11));
                r.PersonaFisica = fila.column(12).toBool();
                r.NIF = text(fila.column(13));
                r.IBAN = text(fila.column(14));
                r.CodiBanc = text(fila.column(15));
                r.CodiAgencia = text(fila.column(16));
                r.DC = text(fila.column(17));
                r.Compte = text(fila.column(18));
                // Kept as read, since GravaRemesa compares them with the row again before it marks
                // the receipt.
                r.DataCobrament = fila.column(19);
                r.DataImpagament = fila.column(20);
                llegits.insert(clauText(r.Serie, r.NumFactura), std::move(r));
                return true;
            });
        }
    }
    RebutsRemesa resultat;
    resultat.rebuts.reserve(claus.size());
    // A key with no row, or whose member is missing, is left out without an error, so the result
    // can be shorter than claus; a key given twice comes out twice.
    for (const ClauRebut& clau : claus) {
        const auto trobat = llegits.constFind(clauText(clau.Serie, clau.NumFactura));
        if (trobat != llegits.cend()) resultat.rebuts.push_back(*trobat);
    }
    // Banks 01, none, 01 give Un; 01, 02, 01 give Diferents, which a later match does not take
    // back.
    for (const RebutRemesa& r : resultat.rebuts) {
        (r.PrimerRebut ? resultat.HiHaPrimers : resultat.HiHaRecurrents) = true;
        if (!r.CodiBancFact) continue;
        if (resultat.bancs == BancsSeleccio::Cap) {
            resultat.bancs = BancsSeleccio::Un;
            resultat.CodiBancFact = *r.CodiBancFact;
        } else if (r.CodiBancFact->compare(resultat.CodiBancFact, Qt::CaseInsensitive) != 0) {
            // Codes compare as the data file compares text, regardless of case.
            resultat.bancs = BancsSeleccio::Diferents;
        }
    }
    // Cleared only after the loop, which compares each receipt with this first code.
    if (resultat.bancs == BancsSeleccio::Diferents) resultat.CodiBancFact.clear();
    return resultat;
}

std::optional<BancRemesa> LlegeixBancRemesa(Connection& connexio, const QString& CodiBancFact) {
    Statement consulta = connexio.prepare(QStringLiteral(
        "Select CodiBancFact, Titular, NIF, Sufixe, IBAN, BIC, CodiBanc, CodiOficina, DC, CodiCompte From BancsFact "
        "Where CodiBancFact=?"));
    std::optional<BancRemesa> banc;
    RecorreFiles(consulta, {CodiBancFact}, [&](const Statement& fila) {
        banc = BancRemesa{text(fila.column(0)), text(fila.column(1)), text(fila.column(2)), text(fila.column(3)),
                          text(fila.column(4)), text(fila.column(5)), text(fila.column(6)), text(fila.column(7)),
                          text(fila.column(8)), text(fila.column(9))};
        return false;
    });
    return banc;
}

// Blank name parts are skipped, and with none left the text ends at the member's code, with no
// space after it. The three-argument arg() replaces the marks in one pass, so a %1 inside a name
// stays as it is.
QString RebutRemesa::descripcio() const {
    QStringList nom;
    for (const QString& part : {Nom, Cognom1, Cognom2})
        if (!part.trimmed().isEmpty()) nom << part.trimmed();
    return QStringLiteral("%1 (soci %2%3)")
        .arg(referencia(), CodiSoci, nom.isEmpty() ? QString() : QLatin1Char(' ') + nom.join(QLatin1Char(' ')));
}

Money ImportRemesa(const RebutRemesa& rebut) { return Arrodonir(rebut.Import); }

bool IBANValid(const QString& iban) {
    static const QRegularExpression forma(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Za-z0-9]{1,30}$"));
    if (!forma.match(iban).hasMatch()) return false;
    // The check digits are worked out on the rest, with the country moved behind it: for
    // ES9121000418450200051332 on 21000418450200051332ES, to be compared with 91.
    return DigitsControlIBAN(iban.mid(4) + iban.left(2)) == iban.mid(2, 2);
}

bool BICValid(const QString& bic) {
    // Eight or eleven characters: the seventh may not be 0 or 1, nor the eighth the letter O, and
    // the last three are optional.
    static const QRegularExpression forma(QStringLiteral("^[A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3})?$"));
    return forma.match(bic).hasMatch();
}

// Compares with the characters 0 to 9 because QChar::isDigit also accepts the digits of other
// scripts. Leading zeros count: 0049 is four digits, 49 is not.
bool SonXifres(const QString& text, int digits) {
    if (text.size() != digits) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// An empty list gives the heading alone. Three entries past the limit become the line "... i 3
// més"; a heading passed as the first entry, as MissatgeCobratsDesDeMostrats does, counts towards
// the limit.
QString MissatgeFaltes(const QStringList& faltes) {
    QStringList linies{kFaltesRemesa};
    linies += faltes.mid(0, kMaxLiniesFaltes);
    if (faltes.size() > kMaxLiniesFaltes)
        linies << QStringLiteral("... i %1 més").arg(faltes.size() - kMaxLiniesFaltes);
    return linies.join(QLatin1Char('\n'));
}

}  // namespace orvalda
