/*
 * Lists the faults that would break a fixed-width bank file, and builds that file in memory from
 * one billing bank and its receipts. The check has to come first: the writer puts down account
 * digits, codes and amounts without testing them and counts on the check for their widths. Each
 * record is composed from left to right by a small builder, whose last call appends it to the
 * file. Every amount is rounded to cents once, before it is split, printed or summed, and the
 * running total and the receipt count end up in the two closing records.
 */
#include "billing/remesa_n19.h"

#include <cmath>

#include "forms/compte_bancari.h"
#include "platform/windows1252.h"

namespace orvalda {
namespace {

constexpr int64_t kMaxCents = 9'999'999'999;  // ten digits of cents
constexpr int64_t kUnitsPerCent = Money::kScale / 100;

// One record, built field by field in the file's own bytes, so a field's
// width is counted in the characters the bank reads.
class Registre {
public:
    // `codi` has four characters and `presentador` twelve, so the fields of each record start
    // after column 16. The builder is used as a temporary that dies with its statement: a chain
    // must end in afegeixA or its record is lost.
    explicit Registre(const char* codi, const QByteArray& presentador) {
        bytes_.reserve(kLlargadaRegistreN19 + 2);
        bytes_ += codi;
        bytes_ += presentador;
    }
    // Text followed by blanks and cut to exactly `mida` characters.
    Registre& esquerra(const QString& text, int mida) {
        bytes_ += windows1252::encode(text).left(mida).leftJustified(mida, ' ');
        return *this;
    }
    // Text preceded by blanks to exactly `mida` characters (never longer).
    Registre& dreta(const QString& text, int mida) {
        // A longer text keeps its right end, so cents and units stay and leading digits would go.
        // Forty columns are ample for a checked amount: "99.999.999,99" takes 13.
        bytes_ += windows1252::encode(text).right(mida).rightJustified(mida, ' ');
        return *this;
    }
    // Pads with zeros but cuts nothing: 1250 in ten columns gives "0000001250", while an
    // eleven-digit value would shift the rest of the record. A negative value would carry its sign
    // after the zeros. FaltesRemesaN19 refuses both kinds of amount.
    Registre& xifres(int64_t valor, int mida) {
        bytes_ += QByteArray::number(valor).rightJustified(mida, '0');
        return *this;
    }
    Registre& blancs(int mida) {
        bytes_ += QByteArray(mida, ' ');
        return *this;
    }
    // Text exactly as it stands, neither padded nor cut: its length must already be the field's
    // width.
    Registre& tal(const QString& text) {
        bytes_ += windows1252::encode(text);
        return *this;
    }
    void afegeixA(QByteArray& fitxer) {
        // Catches a miscounted layout in debug builds only. CR LF comes after the 162 characters
        // and is not part of them.
        Q_ASSERT(bytes_.size() == kLlargadaRegistreN19);
        fitxer += bytes_;
        fitxer += "\r\n";
    }

private:
    QByteArray bytes_;
};

// The division drops whatever lies below a cent, so it is exact only for amounts already in whole
// cents, as ImportRemesa and baseImposable return them.
int64_t cents(Money import) { return import.units() / kUnitsPerCent; }

// "1.234,50": thousands ".", decimals ",", always two decimals.
QString importEuros(Money import) {
    const int64_t c = cents(import);
    QString euros = QString::number(std::llabs(c) / 100);
    // Points go in from the right while digits remain to their left: "1234" gets one at 1 and
    // becomes "1.234", and "123" gets none because the index starts at 0. The sign is added
    // afterwards so that it does not count as a digit.
    for (auto i = euros.size() - 3; i > 0; i -= 3) euros.insert(i, QLatin1Char('.'));
    return (c < 0 ? QStringLiteral("-") : QString()) + euros + QLatin1Char(',') +
           QStringLiteral("%1").arg(std::llabs(c) % 100, 2, 10, QLatin1Char('0'));
}

// 5 March 2024 gives "050324". An invalid date gives an empty text, which would leave the record
// six characters short.
QString data6(const QDate& dia) { return dia.toString(QStringLiteral("ddMMyy")); }

// The taxable base: the amount without its VAT, to cents, a half to the even
// neighbour, as the bank files always carried it.
Money baseImposable(Money import, float percentIVA) {
    // At 21 %, 10.00 gives 8.2644..., so 826 cents. The tie to even comes from nearbyint under the
    // default rounding mode.
    const double base = import.toDouble() * 100.0 / (100.0 + percentIVA);
    return Money::fromCents(static_cast<int64_t>(std::nearbyint(base * 100.0)));
}

QString nomDeutor(const RebutRemesa& r) {
    return r.Nom + QLatin1Char(' ') + r.Cognom1 + QLatin1Char(' ') + r.Cognom2;
}

int64_t sisXifresFactura(const RebutRemesa& r) { return r.NumFactura.right(6).toLongLong(); }

// The four parts of an account as one, when each is its width in digits;
// "" otherwise (those faults are told part by part).
QString compteSencer(const QString& banc, const QString& oficina, const QString& dc, const QString& compte) {
    if (!SonXifres(banc, 4) || !SonXifres(oficina, 4) || !SonXifres(dc, 2) || !SonXifres(compte, 10)) return QString();
    return banc + oficina + dc + compte;
}

// An empty text is refused here first, since asking SonXifres for zero digits would not rule it
// out.
bool totXifres(const QString& text) { return !text.isEmpty() && SonXifres(text, static_cast<int>(text.size())); }

}  // namespace

QString ReferenciaN19(const RebutRemesa& rebut) {
    // The widths are minimums, so a member code of seven digits would lengthen the reference;
    // FaltesRemesaN19 refuses codes longer than six.
    return QStringLiteral("%1%2")
        .arg(sisXifresFactura(rebut), 6, 10, QLatin1Char('0'))
        .arg(rebut.CodiSoci.toLongLong(), 6, 10, QLatin1Char('0'));
}

// Goes through all the data without stopping at the first fault, so the user can mend everything
// in one go.
QStringList FaltesRemesaN19(const BancRemesa& banc, const std::vector<RebutRemesa>& rebuts) {
    QStringList faltes;
    const QString b = QStringLiteral("Banc %1: ").arg(banc.CodiBancFact);
    if (banc.NIF.trimmed().isEmpty()) faltes << b + QStringLiteral("falta el NIF");
    if (banc.Sufixe.trimmed().isEmpty()) faltes << b + QStringLiteral("falta el sufix");
    const auto xifres = [&faltes](const QString& prefix, const QString& valor, int mida, const char* que) {
        if (!SonXifres(valor, mida))
            faltes << prefix + QStringLiteral("%1 \"%2\" ha de tenir %3 xifres").arg(QString::fromUtf8(que), valor).arg(mida);
    };
    xifres(b, banc.CodiBanc, 4, "el codi de banc");
    xifres(b, banc.CodiOficina, 4, "el codi d'oficina");
    xifres(b, banc.DC, 2, "el DC");
    xifres(b, banc.CodiCompte, 10, "el compte");
    // The control digits, once the account is whole: a wrong one makes the
    // bank reject the debit, or charge or credit someone else's account.
    const auto control = [&faltes](const QString& prefix, const QString& compte, const char* que) {
        // An empty account means that a part has the wrong width and was already reported, so no
        // second fault is added for it.
        if (!compte.isEmpty() && !CompteCorrecte(compte))
            faltes << prefix + QStringLiteral("els dígits de control %1 \"%2\" no són correctes")
                                   .arg(QString::fromUtf8(que), CompteLlegible(compte));
    };
    control(b, compteSencer(banc.CodiBanc, banc.CodiOficina, banc.DC, banc.CodiCompte), "del compte");
    int64_t total = 0;
    for (const RebutRemesa& r : rebuts) {
        const QString p = r.descripcio() + QStringLiteral(": ");
        xifres(p, r.CodiBanc, 4, "el codi de banc del soci");
        xifres(p, r.CodiAgencia, 4, "l'agència del soci");
        xifres(p, r.DC, 2, "el DC del soci");
        xifres(p, r.Compte, 10, "el compte del soci");
        control(p, compteSencer(r.CodiBanc, r.CodiAgencia, r.DC, r.Compte), "del compte del soci");
        if (!totXifres(r.CodiSoci) || r.CodiSoci.size() > 6)
            faltes << p + QStringLiteral("el codi de soci \"%1\" ha de ser de xifres").arg(r.CodiSoci);
        // Any length will do, because just the last six digits are written.
        if (!totXifres(r.NumFactura)) faltes << p + QStringLiteral("el número de factura ha de ser de xifres");
        const int64_t c = cents(ImportRemesa(r));
        if (c <= 0) faltes << p + QStringLiteral("l'import ha de ser més gran que 0");
        if (c > kMaxCents) faltes << p + QStringLiteral("l'import no cap en deu xifres de cèntims");
        // Capping each amount just above the limit keeps the sum far from overflow and still makes
        // an oversized one fail the total. Amounts that fit one by one may not fit together: 60
        // and 50 million euros add up to 11,000,000,000 cents, which has eleven digits.
        if (c > 0) total += std::min(c, kMaxCents + 1);
    }
    if (total > kMaxCents) faltes << QStringLiteral("El total de la remesa no cap en deu xifres de cèntims");
    return faltes;
}

QByteArray GeneraRemesaN19(const BancRemesa& banc, const std::vector<RebutRemesa>& rebuts, const QDate& DataCarrec,
                           const Clock& rellotge, float PercentIVA) {
    const QByteArray presentador = windows1252::encode(banc.NIF).left(9).leftJustified(9, ' ') +
                                   windows1252::encode(banc.Sufixe).left(3).leftJustified(3, ' ');
    const QString avui = data6(rellotge.today());
    // The label alone shows the rounded percentage, with two digits at least (4 gives "04%"); the
    // base is worked out from the unrounded one.
    const QString percent = QStringLiteral("%1% d'IVA:").arg(qRound(PercentIVA), 2, 10, QLatin1Char('0'));

    QByteArray fitxer;
    // Three records per receipt plus the four fixed ones, each with its CR LF: two receipts take
    // 10 records of 164 bytes.
    fitxer.reserve(static_cast<qsizetype>((rebuts.size() * 3 + 4) * (kLlargadaRegistreN19 + 2)));
    Registre("5180", presentador)
        .tal(avui).blancs(6).esquerra(banc.Titular, 40).blancs(20)
        .tal(banc.CodiBanc).tal(banc.CodiOficina).blancs(66)
        .afegeixA(fitxer);
    Registre("5380", presentador)
        .tal(avui).tal(data6(DataCarrec)).esquerra(banc.Titular, 40)
        .tal(banc.CodiBanc).tal(banc.CodiOficina).tal(banc.DC).tal(banc.CodiCompte)
        .blancs(8).tal(QStringLiteral("01")).blancs(64)
        .afegeixA(fitxer);

    Money total;
    for (const RebutRemesa& r : rebuts) {
        const QString referencia = ReferenciaN19(r);
        // The debit, its breakdown and its total all start from the amount
        // the bank collects, so the three records agree to the cent.
        const Money import = ImportRemesa(r);
        const Money base = baseImposable(import, PercentIVA);
        total += import;
        Registre("5680", presentador)
            .tal(referencia).esquerra(nomDeutor(r), 40)
            .tal(r.CodiBanc).tal(r.CodiAgencia).tal(r.DC).tal(r.Compte)
            .xifres(cents(import), 10).xifres(sisXifresFactura(r), 6).xifres(r.CodiSoci.toLongLong(), 10)
            .esquerra(QStringLiteral("Base imposable:"), 40).blancs(8)
            .afegeixA(fitxer);
        // The VAT is the difference and not a rounding of its own, so base and VAT always add up
        // to the debit: 10.00 at 21 % prints 8,26 and 1,74.
        Registre("5681", presentador)
            .tal(referencia).dreta(importEuros(base), 40).esquerra(percent, 40).dreta(importEuros(import - base), 40)
            .blancs(14)
            .afegeixA(fitxer);
        Registre("5682", presentador)
            .tal(referencia).esquerra(QStringLiteral("Total Quota Parking:"), 40).dreta(importEuros(import), 40)
            .blancs(54)
            .afegeixA(fitxer);
    }
    const auto quants = static_cast<int64_t>(rebuts.size());
    // This count covers the ordering party's block: three records per receipt, its 5380 and this
    // one. Two receipts give 8.
    Registre("5880", presentador)
        .blancs(72).xifres(cents(total), 10).blancs(6).xifres(quants, 10).xifres(quants * 3 + 2, 10).blancs(38)
        .afegeixA(fitxer);
    // The file's count adds the presenter's record and this one, so two receipts give 10. "0001"
    // is written as a constant because a single 5380 is ever written.
    Registre("5980", presentador)
        .blancs(52).tal(QStringLiteral("0001")).blancs(16).xifres(cents(total), 10).blancs(6).xifres(quants, 10)
        .xifres(quants * 3 + 4, 10).blancs(38)
        .afegeixA(fitxer);
    return fitxer;
}

}  // namespace orvalda
