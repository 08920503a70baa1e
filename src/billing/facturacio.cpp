/*
 * Runs the invoicing as a single write transaction: it counts the date's receipts again, gathers
 * members, banks, series and counter, and stops with a list if any problem turned up. Only then
 * does it loop over the members, giving each the next number, pricing the receipt with its excess
 * charges, choosing a bank for direct debits and inserting it. The counter is stored after the
 * loop, just before the commit, so numbers and receipts change together or not at all. Early
 * returns and errors leave the transaction uncommitted, which undoes whatever was written.
 */
#include "billing/facturacio.h"

#include <limits>

#include "billing/excesos_pendents.h"
#include "billing/import_rebut.h"
#include "billing/rebut.h"
#include "billing/recorre_files.h"
#include "billing/rotacio_bancs.h"
#include "billing/socis_a_facturar.h"
#include "data/engine_error.h"
#include "data/parametres_store.h"

namespace orvalda {
namespace {

const QString kParametreNumero = QStringLiteral("NumFactura");
const QString kParametreSerie = QStringLiteral("SerieFacturacio");
constexpr int64_t kNumeroMaxim = std::numeric_limits<int32_t>::max();
// A message names at most this many members or numbers of one problem.
constexpr int kMaximLlistats = 20;

// A setting as `LlegirParametre` reads it: the stored text, "" for Null, the
// default when there is no row. Read here on the run's own connection and
// inside its transaction.
QString parametre(Connection& connexio, const QString& nom, const QString& defecte) {
    // With no matching row the callback never runs and the default stands; a Null row gives empty
    // text instead, which the counter check then refuses.
    Statement consulta = connexio.prepare(QStringLiteral("Select Valor From Configuracio Where Parametre = ?"));
    QString valor = defecte;
    RecorreFiles(consulta, {nom}, [&](const Statement& fila) {
        valor = fila.column(0).isNull() ? QString() : fila.column(0).toString();
        // One value is enough, so the walk ends here; `numerosOcupats` returns true to go through
        // all its rows.
        return false;
    });
    return valor;
}

// The counter as a whole number from 0 that the run's numbers cannot carry
// past the 32-bit limit; nothing otherwise.
std::optional<int64_t> llegeixNumero(const QString& text) {
    const QString t = text.trimmed();
    // The length is limited before the conversion below. Empty text, as a Null setting gives, is
    // no number either.
    if (t.isEmpty() || t.size() > kDigitsNumFactura) return std::nullopt;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const int64_t numero = t.toLongLong();
    if (numero > kNumeroMaxim) return std::nullopt;
    return numero;
}

QString llista(const QStringList& elements) {
    if (elements.size() <= kMaximLlistats) return elements.join(QStringLiteral(", "));
    // With 23 elements, the first 20 are named and " i 3 més" follows.
    return elements.mid(0, kMaximLlistats).join(QStringLiteral(", ")) +
           QStringLiteral(" i %1 més").arg(elements.size() - kMaximLlistats);
}

// Numbers of the run already given to receipts of the series.
QStringList numerosOcupats(Connection& connexio, const QString& serie, int64_t primer, int64_t darrer) {
    QStringList ocupats;
    Statement consulta = connexio.prepare(QStringLiteral(
        "Select NumFactura From Rebuts Where Serie = ? And NumFactura >= ? And NumFactura <= ? Order By NumFactura"));
    RecorreFiles(consulta, {serie, NumFacturaText(primer), NumFacturaText(darrer)}, [&](const Statement& fila) {
        const QString numero = fila.column(0).toString();
        const std::optional<int64_t> valor = llegeixNumero(numero);
        // The query bounds the column with text, so each hit is checked again as a number: only
        // one of full width and inside the run's range counts as taken.
        if (numero.size() == kDigitsNumFactura && valor && *valor >= primer && *valor <= darrer) ocupats << numero;
        return true;
    });
    return ocupats;
}

// The problems travel inside `socis.problemes`; the other fields are fit for billing only when
// that list is empty.
struct Preparacio {
    SocisAFacturar socis;
    std::vector<BancFacturacio> bancs;
    QString serie;
    int64_t primerNumero = 0;
};

// Everything the run reads before it writes, with every problem found.
Preparacio prepara(Connection& connexio, const QDate& data) {
    Preparacio p;
    p.socis = LlegeixSocisAFacturar(connexio, data);
    // A reference, not a copy: what is added here joins the problems found while reading the
    // members, and `Factura` tests that one list.
    QStringList& problemes = p.socis.problemes;

    const QString textNumero = parametre(connexio, kParametreNumero, QStringLiteral("1"));
    const std::optional<int64_t> numero = llegeixNumero(textNumero);
    const auto quants = static_cast<int64_t>(p.socis.socis.size());
    if (!numero) {
        // Put first, so that the counter is read about before the members. The stored text is
        // filled in last, so a "%1" inside it is not taken for a placeholder.
        problemes.prepend(QStringLiteral("El comptador de rebuts (NumFactura de Configuracio) no és un número enter "
                                         "de 0 a %1: '%2'.")
                              .arg(kNumeroMaxim)
                              .arg(textNumero));
    } else if (*numero + quants > kNumeroMaxim) {
        // The sum is the counter left after the run, so that must fit too: from 2147483640, 7
        // receipts leave 2147483647 and pass, while 8 are refused.
        problemes.prepend(QStringLiteral("El comptador de rebuts (NumFactura de Configuracio) és %1: amb %2 rebuts "
                                         "passaria de %3.")
                              .arg(*numero)
                              .arg(quants)
                              .arg(kNumeroMaxim));
    }
    // The 0 only fills the field: without a valid number a problem is already listed and nothing
    // is billed.
    p.primerNumero = numero.value_or(0);
    p.serie = parametre(connexio, kParametreSerie, QStringLiteral("A"));

    p.bancs = RotacioBancs::Llegeix(connexio);
    // Having no banks matters only if some member pays by direct debit; otherwise the run goes on
    // without them.
    if (p.bancs.empty()) {
        QStringList domiciliats;
        for (const SociAFacturar& soci : p.socis.socis)
            if (soci.domiciliat) domiciliats << soci.CodiSoci;
        if (!domiciliats.isEmpty())
            problemes << QStringLiteral("No hi ha cap banc de facturació (BancsFact) per als rebuts domiciliats dels "
                                        "abonats %1.")
                             .arg(llista(domiciliats));
    }

    // Looked up only for a valid, non-empty range: counter 120 with 5 members checks 120 to 124.
    if (numero && quants > 0 && *numero + quants <= kNumeroMaxim) {
        const QStringList ocupats = numerosOcupats(connexio, p.serie, *numero, *numero + quants - 1);
        if (!ocupats.isEmpty())
            problemes << QStringLiteral("La sèrie %1 ja té rebuts amb els números %2: revisi el comptador de rebuts "
                                        "(NumFactura de Configuracio).")
                             .arg(p.serie, llista(ocupats));
    }
    return p;
}

}  // namespace

ResultatFacturacio Factura(Connection& connexio, const OpcionsFacturacio& opcions, const ProgresFacturacio& progres) {
    ResultatFacturacio resultat;
    try {
        // The lock is taken before the counter is read, so two stations cannot number receipts
        // from the same value.
        Transaction transaccio(connexio, true);
        // The question was asked before the lock: the date may have been
        // billed since, and is never billed twice unasked.
        const int64_t deLaData = RebutsDeLaData(connexio, opcions.data);
        // If 40 were accepted, finding 40 or fewer goes on and finding 41 stops the run.
        if (deLaData > opcions.rebutsDeLaDataAcceptats) {
            resultat.fi = ResultatFacturacio::Fi::JaFacturada;
            resultat.rebutsDeLaData = deLaData;
            return resultat;  // rolled back: nothing was written
        }
        Preparacio p = prepara(connexio, opcions.data);
        if (!p.socis.problemes.isEmpty()) {
            resultat.fi = ResultatFacturacio::Fi::Problemes;
            resultat.problemes = p.socis.problemes;
            return resultat;  // rolled back: nothing was written
        }
        resultat.serie = p.serie;
        resultat.primerNumero = p.primerNumero;

        const float factor = FactorIVA(opcions.percentIVA);
        const bool facturaExcesos = opcions.facturarExcesos;
        // Billing wins when both options are set, so charges are discarded only in a run that does
        // not bill them.
        const bool descartaExcesos = !opcions.facturarExcesos && opcions.borrarExcesos;
        ExcesosPendents excesos(connexio);
        AfegidorRebuts afegidor(connexio);
        // One rotation serves the whole run, so its choices can take earlier receipts into
        // account. `p.bancs` is moved from and must not be read afterwards.
        RotacioBancs bancs(std::move(p.bancs));

        const int total = static_cast<int>(p.socis.socis.size());
        int64_t numero = p.primerNumero;
        for (int i = 0; i < total; ++i) {
            const SociAFacturar& soci = p.socis.socis[static_cast<size_t>(i)];
            Rebut rebut;
            rebut.CodiSoci = soci.CodiSoci;
            rebut.NumFactura = NumFacturaText(numero);
            rebut.Serie = p.serie;
            rebut.Data = opcions.data;
            rebut.FormaPagament = soci.FormaPagament;

            // A member's excess rows are billed together or not at all: a
            // credit is never left behind to be subtracted again, and rows
            // are marked only on a receipt that carries them.
            Money exces;
            const auto inici = std::chrono::steady_clock::now();
            // In a billing run, a member without `cobraExcesos` falls through both branches and
            // the rows stay pending.
            if (facturaExcesos && soci.cobraExcesos) {
                const Money suma = excesos.suma(soci.CodiSoci);
                // A sum of zero or less is neither billed nor marked: charges of 3 with a credit
                // of 5 give -2, and `exces` stays zero.
                if (suma > Money()) {
                    exces = suma;
                    // The rows are marked before the receipt is inserted; the shared transaction
                    // undoes the mark if the insertion fails.
                    excesos.marcaFacturats(soci.CodiSoci, rebut.Serie, rebut.NumFactura);
                }
            } else if (descartaExcesos) {
                excesos.descarta(soci.CodiSoci);
            }
            resultat.tempsExcesos += std::chrono::steady_clock::now() - inici;

            rebut.Import = ImportRebut(soci.quota, soci.descompte, factor, exces);
            resultat.total += rebut.Import;
            // The bank is chosen from the final amount, so this has to follow `ImportRebut`. Other
            // receipts never reach the rotation.
            if (soci.domiciliat) rebut.CodiBancFact = bancs.assigna(rebut.Import);
            afegidor.afegeix(rebut);
            ++numero;
            // Called with the transaction still open, so a slow callback prolongs the write lock.
            if (progres) progres(i + 1, total);
        }
        // By now `numero` is one past the last receipt: 120 with 3 members stores 123. With no
        // members the counter keeps its value.
        DesaParametre(connexio, kParametreNumero, QString::number(numero));
        transaccio.commit();
        resultat.rebuts = total;
    } catch (const Error& error) {
        if (!esFitxerOcupat(error)) throw;
        // Series, first number and total may already be filled in, so the result starts afresh
        // rather than describe receipts that were rolled back.
        resultat = ResultatFacturacio();
        resultat.fi = ResultatFacturacio::Fi::Ocupat;
    }
    return resultat;
}

int64_t RebutsDeLaData(Connection& connexio, const QDate& data) {
    // Counts across all series, both for the question before a run and for the check under the
    // lock.
    return connexio.scalar(QStringLiteral("Select Count(*) From Rebuts Where Data = ?"), {data}).toLong();
}

QString TextFinalFacturacio(const ResultatFacturacio& resultat) {
    return QStringLiteral("S'han creat %1 rebuts per un import total de %2")
        .arg(resultat.rebuts)
        .arg(ImportSenseZeros(resultat.total));
}

QString TextProblemesFacturacio(const QStringList& problemes) {
    // The heading ends with the first dash and the separator supplies the others.
    return QStringLiteral("No s'ha facturat res. Corregiu primer:\n- ") + problemes.join(QStringLiteral("\n- "));
}

}  // namespace orvalda
