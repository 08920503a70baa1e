/*
 * Gives out zero-padded numeric member codes from a counter row, passing over codes already in
 * use. PrenCodiAbonat does the reading and writing inside one Transaction and returns either a
 * code or the reason there is none; other errors leave it as exceptions. NouCodiAbonat calls it
 * and turns both kinds of failure into a message box and an empty string, so its caller need only
 * test for emptiness.
 */
#include "members/nou_codi_abonat.h"

#include "data/engine_error.h"
#include "forms/text_helpers.h"

namespace orvalda {
namespace {

const QString kParametre = QStringLiteral("CodiAbonat");

bool nomesDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (!isAsciiDigit(c)) return false;
    return true;
}

// Where the counter starts when its row is missing: the highest code made of
// digits alone (codes typed by hand with letters do not count).
qint64 codiMesAlt(Connection& connexio) {
    qint64 maxim = 0;
    Statement consulta = connexio.prepare(QStringLiteral("Select CodiSoci From Socis"));
    try {
        while (consulta.step()) {
            const QString codi = TreuBlancs(consulta.column(0).toString());
            // Eighteen digits fit a qint64, whose largest value has nineteen, so the conversion
            // cannot overflow; longer codes are passed over.
            if (nomesDigits(codi) && codi.size() <= 18) maxim = std::max(maxim, codi.toLongLong());
        }
    } catch (...) {
        consulta.reset();
        throw;
    }
    consulta.reset();
    return maxim;
}

QString ambZeros(qint64 numero) {
    // 42 becomes "00042"; a longer number would not be cut, so the caller's limit is what keeps
    // codes to five digits.
    return QStringLiteral("%1").arg(numero, kDigitsCodiAbonat, 10, QLatin1Char('0'));
}

}  // namespace

CodiAbonat PrenCodiAbonat(Connection& connexio) {
    CodiAbonat resultat;
    try {
        Transaction transaccio(connexio, true);
        const Value valor = connexio.scalar(
            QStringLiteral("Select Valor From Configuracio Where Parametre = ?"), {kParametre});
        // A null can mean a missing row or a row whose Valor is null, so the rows are counted. A
        // missing row starts from `Socis`; a null value reads as empty text below and ends as
        // ComptadorErroni.
        const bool hiHaFila =
            valor.isNull()
                ? connexio.scalar(QStringLiteral("Select Count(*) From Configuracio Where Parametre = ?"), {kParametre})
                          .toLong() > 0
                : true;
        qint64 darrer = 0;
        if (hiHaFila) {
            resultat.valorComptador = valor.toString();
            const QString text = TreuBlancs(resultat.valorComptador);
            if (!nomesDigits(text) || text.size() > 18) {
                resultat.falla = FallaCodiAbonat::ComptadorErroni;
                return resultat;
            }
            darrer = text.toLongLong();
        } else {
            darrer = codiMesAlt(connexio);
        }
        // Codes already given to a member (typed by hand, or by a counter
        // put back) are passed over.
        QString codi;
        do {
            // Tested before the increment: 99998 can still give 99999, while 99999 ends as
            // Exhaurit. With a counter of 00041 and 00042 already taken, the second turn tries
            // 00043.
            if (darrer >= kCodiAbonatMaxim) {
                resultat.falla = FallaCodiAbonat::Exhaurit;
                return resultat;
            }
            codi = ambZeros(++darrer);
        } while (connexio.scalar(QStringLiteral("Select Count(*) From Socis Where CodiSoci = ?"), {codi}).toLong() > 0);

        if (hiHaFila)
            connexio.execute(QStringLiteral("Update Configuracio Set Valor = ? Where Parametre = ?"), {codi, kParametre});
        else
            connexio.execute(QStringLiteral("Insert Into Configuracio (Parametre, Valor) Values (?, ?)"),
                             {kParametre, codi});
        transaccio.commit();
        // Set only after the commit, so a commit that throws leaves no code in the result.
        resultat.codi = codi;
    } catch (const Error& error) {
        if (!esFitxerOcupat(error)) throw;
        resultat.falla = FallaCodiAbonat::Ocupat;
    }
    return resultat;
}

QString NouCodiAbonat(Context& context) {
    CodiAbonat resultat;
    try {
        resultat = PrenCodiAbonat(context.Connexio);
    } catch (const Error& error) {
        context.dialogs.messageBox(error.numberAndDescription(), msg::OKOnly | msg::Critical, QString());
        return {};
    }
    if (resultat.codi) return *resultat.codi;
    QString text;
    switch (*resultat.falla) {
    case FallaCodiAbonat::Ocupat: text = kTextCodiOcupat; break;
    case FallaCodiAbonat::ComptadorErroni: text = kTextComptadorErroni.arg(resultat.valorComptador); break;
    case FallaCodiAbonat::Exhaurit: text = kTextCodisExhaurits; break;
    }
    context.dialogs.messageBox(text, msg::OKOnly | msg::Critical, QString());
    return {};
}

}  // namespace orvalda
