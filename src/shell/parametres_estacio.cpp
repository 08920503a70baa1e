/*
 * Compares two copies of the settings record and stores only what differs. Plain settings are
 * gathered as pairs of key and text, while the per-turnstile arrays go through kCadenes, which
 * ties each key to the function that builds its string and to its fill character.
 * GravaParametresEstacio opens a transaction only if there is something to write, and
 * FusionaCadenaTorns merges each changed string into the stored one.
 */
#include "shell/parametres_estacio.h"

#include "data/parametres_store.h"

namespace orvalda {
namespace {

// Gives one character per element in array order, so position k of the string is element k of the
// array.
template <typename Array, typename Char>
QString cadena(const Array& values, Char character) {
    QString text;
    for (const auto& value : values) text += character(value);
    return text;
}

QChar indicador(bool on) { return on ? QLatin1Char('1') : QLatin1Char('0'); }

// One decimal digit per turnstile; a kind that is not one digit counts as none.
QChar digit(int16_t kind) { return kind >= 0 && kind <= 9 ? QLatin1Char(static_cast<char>('0' + kind)) : QLatin1Char('0'); }

// The same `forma` builds the string before and after the visit, so the two can be compared
// character by character.
struct CadenaTorns {
    const char* clau;
    QString (*forma)(const DadesParametres&);
    QChar falta;  // what a missing character is read as: in use for the flags, no kind for the kind
};

const CadenaTorns kCadenes[] = {
    {"UtilitzarTorns", CadenaUtilitzarTorns, QLatin1Char('1')},
    {"TornsTipus", CadenaTornsTipus, QLatin1Char('0')},
    {"TornsTarges", CadenaTornsTarges, QLatin1Char('1')},
    {"TornsProximitat", CadenaTornsProximitat, QLatin1Char('1')},
};

}  // namespace

QString CadenaUtilitzarTorns(const DadesParametres& p) { return cadena(p.UtilitzarTorns, indicador); }
QString CadenaTornsTipus(const DadesParametres& p) { return cadena(p.TornsTipus, digit); }
QString CadenaTornsTarges(const DadesParametres& p) { return cadena(p.TornsTarges, indicador); }
QString CadenaTornsProximitat(const DadesParametres& p) { return cadena(p.TornsProximitat, indicador); }

// `abans` and `ara` must have at least kNumTorns characters; anything stored beyond that length is
// dropped. With "10" stored, `falta` "1" and only turnstile 1 changed from "1" to "0", the stored
// text is first completed to "1011..." and the result is "0011...".
QString FusionaCadenaTorns(const QString& desada, const QString& abans, const QString& ara, QChar falta) {
    QString result = desada.left(kNumTorns);
    while (result.size() < kNumTorns) result += falta;
    for (int k = 0; k < kNumTorns; ++k)
        if (abans.at(k) != ara.at(k)) result[k] = ara.at(k);
    return result;
}

void GravaParametresEstacio(Context& context, const DadesParametres& abans, const DadesParametres& ara) {
    std::vector<std::pair<QString, QString>> canvis;
    if (ara.OrdinadorTorns != abans.OrdinadorTorns) canvis.emplace_back(QStringLiteral("OrdinadorTorns"), ara.OrdinadorTorns);
    if (ara.TipusTorns != abans.TipusTorns) canvis.emplace_back(QStringLiteral("TipusTorns"), ara.TipusTorns);
    if (ara.PortComunicacions != abans.PortComunicacions)
        canvis.emplace_back(QStringLiteral("PortComunicacions"), QString::number(ara.PortComunicacions));
    if (ara.PortTarges != abans.PortTarges) canvis.emplace_back(QStringLiteral("PortTarges"), QString::number(ara.PortTarges));

    bool cadenes = false;
    for (const CadenaTorns& c : kCadenes) cadenes = cadenes || c.forma(abans) != c.forma(ara);
    // With nothing changed it returns before the transaction, so the write lock is not taken.
    if (canvis.empty() && !cadenes) return;

    // The strings are read and written under the write lock, so two stations
    // saving at once each keep the other's turnstiles.
    Transaction transaccio(context.Connexio, true);
    // The default for a key with no stored value is already full length, so `falta` only ever
    // completes a stored string that is too short.
    const QString zeros(kNumTorns, QLatin1Char('0'));
    for (const CadenaTorns& c : kCadenes) {
        const QString vella = c.forma(abans), nova = c.forma(ara);
        if (vella == nova) continue;
        const QString clau = QString::fromLatin1(c.clau);
        const QString desada = LlegirParametre(context, clau, zeros).toString();
        DesaParametre(context.Connexio, clau, FusionaCadenaTorns(desada, vella, nova, c.falta));
    }
    for (const auto& [clau, valor] : canvis) DesaParametre(context.Connexio, clau, valor);
    // Reached only when every write succeeded; an Error thrown earlier leaves the strings and the
    // plain settings uncommitted together.
    transaccio.commit();
}

}  // namespace orvalda
