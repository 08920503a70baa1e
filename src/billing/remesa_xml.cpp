/*
 * Lists the data faults that would get a direct-debit message refused, and builds that message in
 * memory for one creditor bank and its receipts. The builder goes over the receipts twice: first
 * to count and add up each sequence type, because those figures stand ahead of the transactions,
 * then to write each block with its own receipts. Elements are streamed in the order the schema
 * fixes, so the calls to the writer cannot be swapped freely. A receipt without mandate data or
 * debtor bank gets substitute values, not a fault.
 */
#include "billing/remesa_xml.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include "forms/iban.h"

namespace orvalda {
namespace {

const QString kNamespace = QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.008.001.02");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
// A debtor's bank that the member's record does not name.
const QString kSenseBIC = QStringLiteral("NOTPROVIDED");
// Written as the signature date of a receipt that has none of its own.
const QString kDataMandatAntic = QStringLiteral("2009-10-31");
constexpr int kMaxNom = 140;   // Max140Text
constexpr int kMidaMandat = 35;

// Cents as "1234.50"; the transaction form drops a lone 0 before the point (".50").
QString importText(Money import, bool formaTransaccio) {
    // Meant for amounts that are not negative: the remainder keeps its sign, so -0.50 would lose
    // it from the euros and show it after the point. FaltesRemesaXML lets through only amounts
    // above zero.
    const int64_t cents = import.units() / (Money::kScale / 100);
    const int64_t euros = cents / 100;
    QString text = QStringLiteral("%1.%2").arg(euros).arg(cents % 100, 2, 10, QLatin1Char('0'));
    if (formaTransaccio && euros == 0) text.remove(0, 1);
    return text;
}

QString segellCompacte(const QDateTime& quan) { return quan.toString(QStringLiteral("yyyyMMddHHmmss")); }
QString segellISO(const QDateTime& quan) { return quan.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }

// Elements each the only child of the one before, the last holding the text.
void cadena(QXmlStreamWriter& xml, std::initializer_list<const char*> noms, const QString& valor) {
    // {"CdtrAcct", "Id", "IBAN"} gives <CdtrAcct><Id><IBAN>text and then the three end tags.
    // writeEndElement closes the innermost open element, so there must be one call per name.
    // writeCharacters escapes characters such as "&" in the text.
    for (const char* nom : noms) xml.writeStartElement(QLatin1String(nom));
    xml.writeCharacters(valor);
    for (size_t i = 0; i < noms.size(); ++i) xml.writeEndElement();
}

// A reference is cut or padded with blanks to exactly 35 characters; the receipt number that
// stands in for a missing one is written without padding.
QString mandat(const RebutRemesa& r) {
    if (!r.RefMandat) return r.NumFactura;
    return r.RefMandat->left(kMidaMandat).leftJustified(kMidaMandat, QLatin1Char(' '));
}

// Writes one receipt as a DrctDbtTxInf element and leaves the writer where it found it, inside the
// open PmtInf: each element started here is also closed here.
void transaccio(QXmlStreamWriter& xml, const RebutRemesa& r) {
    xml.writeStartElement(QStringLiteral("DrctDbtTxInf"));
    xml.writeStartElement(QStringLiteral("PmtId"));
    xml.writeTextElement(QStringLiteral("InstrId"), r.referencia());
    xml.writeTextElement(QStringLiteral("EndToEndId"), r.referencia());
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("InstdAmt"));
    xml.writeAttribute(QStringLiteral("Ccy"), QStringLiteral("EUR"));
    // The short form applies here and not to the control sums: 0.50 is written ".50" here and
    // "0.50" in CtrlSum.
    xml.writeCharacters(importText(ImportRemesa(r), true));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("DrctDbtTx"));
    xml.writeStartElement(QStringLiteral("MndtRltdInf"));
    xml.writeTextElement(QStringLiteral("MndtId"), mandat(r));
    xml.writeTextElement(QStringLiteral("DtOfSgntr"), r.DataSignaturaMandat
                                                          ? r.DataSignaturaMandat->toString(QStringLiteral("yyyy-MM-dd"))
                                                          : kDataMandatAntic);
    xml.writeEndElement();
    xml.writeEndElement();
    // The schema wants a bank: one the member's record does not name is "not provided".
    if (r.BIC.isEmpty())
        cadena(xml, {"DbtrAgt", "FinInstnId", "Othr", "Id"}, kSenseBIC);
    else
        cadena(xml, {"DbtrAgt", "FinInstnId", "BIC"}, r.BIC);
    xml.writeStartElement(QStringLiteral("Dbtr"));
    const QString nom = r.Nom + QLatin1Char(' ') + r.Cognom1 + QLatin1Char(' ') + r.Cognom2;
    // The cut keeps a long name within the schema's limit, so it needs no fault of its own.
    xml.writeTextElement(QStringLiteral("Nm"), nom.left(kMaxNom));
    // The same identifier goes under a private person or an organisation, as PersonaFisica says.
    cadena(xml, {"Id", r.PersonaFisica ? "PrvtId" : "OrgId", "Othr", "Id"}, IdentificadorDeutor(r));
    xml.writeEndElement();
    cadena(xml, {"DbtrAcct", "Id", "IBAN"}, r.IBAN);
    cadena(xml, {"RmtInf", "Ustrd"}, QStringLiteral("Nuestra factura num. ") + r.NumFactura);
    xml.writeEndElement();
}

// One PmtInf element to be written: `primers` is the PrimerRebut value of the receipts it takes,
// and `quants` and `suma` are filled before any output starts.
struct Bloc {
    const char* seqTp;
    bool primers;
    int quants = 0;
    Money suma;
};

}  // namespace

QString IdentificadorCreditor(const BancRemesa& banc) {
    // The check digits cover the NIF followed by "ES" and leave the suffix out. For A00000000,
    // letters turn into numbers (A is 10, E 14, S 28) and two zeros are added: 10000000001428 and
    // 00 leave 61 modulo 97, and 98 - 61 gives 37.
    return QStringLiteral("ES") + DigitsControlIBAN(banc.NIF + QStringLiteral("ES")) + banc.Sufixe + banc.NIF;
}

QString IdentificadorDeutor(const RebutRemesa& rebut) {
    return QStringLiteral("ES") + DigitsControlIBAN(rebut.NIF + QStringLiteral("ES")) + rebut.NIF;
}

QStringList FaltesRemesaXML(const BancRemesa& banc, const std::vector<RebutRemesa>& rebuts) {
    QStringList faltes;
    const QString b = QStringLiteral("Banc %1: ").arg(banc.CodiBancFact);
    if (banc.Titular.trimmed().isEmpty()) faltes << b + QStringLiteral("falta el titular");
    if (banc.NIF.trimmed().isEmpty()) faltes << b + QStringLiteral("falta el NIF");
    if (banc.Sufixe.trimmed().isEmpty()) faltes << b + QStringLiteral("falta el sufix");
    if (!IBANValid(banc.IBAN)) faltes << b + QStringLiteral("l'IBAN \"%1\" no és vàlid").arg(banc.IBAN);
    if (!BICValid(banc.BIC)) faltes << b + QStringLiteral("el BIC \"%1\" no és vàlid").arg(banc.BIC);
    for (const RebutRemesa& r : rebuts) {
        const QString p = r.descripcio() + QStringLiteral(": ");
        if (!IBANValid(r.IBAN)) faltes << p + QStringLiteral("l'IBAN del soci \"%1\" no és vàlid").arg(r.IBAN);
        // A member's BIC may be empty, since transaccio then writes kSenseBIC; the creditor bank's
        // may not, because it is written as it stands.
        if (!r.BIC.isEmpty() && !BICValid(r.BIC))
            faltes << p + QStringLiteral("el BIC del soci \"%1\" no és vàlid").arg(r.BIC);
        if (r.NIF.trimmed().isEmpty()) faltes << p + QStringLiteral("falta el NIF del soci");
        // The test is on the rounded amount: 0.004 is above zero as stored but would be written as
        // .00, so it is refused.
        if (ImportRemesa(r) <= Money()) faltes << p + QStringLiteral("l'import ha de ser més gran que 0");
    }
    return faltes;
}

QByteArray GeneraRemesaXML(const BancRemesa& banc, const std::vector<RebutRemesa>& rebuts, const QDate& DataCarrec,
                           const Clock& rellotge) {
    // The order matters: index 0 takes the first debits and index 1 the recurrent ones, and the
    // blocks are written in this order.
    Bloc blocs[] = {{"FRST", true, 0, Money()}, {"RCUR", false, 0, Money()}};
    Money total;
    for (const RebutRemesa& r : rebuts) {
        Bloc& bloc = blocs[r.PrimerRebut ? 0 : 1];
        ++bloc.quants;
        // Adding rounded amounts keeps CtrlSum equal to the sum of the transactions: two receipts
        // of 10.005 are written as 10.01 each and give 20.02, while their unrounded sum is 20.01.
        bloc.suma += ImportRemesa(r);
        total += ImportRemesa(r);
    }
    const QString creditor = IdentificadorCreditor(banc);

    QByteArray bytes;
    // The buffer writes straight into `bytes`, which is declared first so that it outlives both
    // the buffer and the writer.
    QBuffer sortida(&bytes);
    sortida.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml(&sortida);
    xml.setAutoFormatting(false);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("Document"));
    // Both namespace declarations belong to Document, so they must come before its first child is
    // started.
    xml.writeNamespace(kXsi, QStringLiteral("xsi"));
    xml.writeDefaultNamespace(kNamespace);
    xml.writeStartElement(QStringLiteral("CstmrDrctDbtInitn"));

    xml.writeStartElement(QStringLiteral("GrpHdr"));
    xml.writeTextElement(QStringLiteral("MsgId"), QStringLiteral("PRE") + segellCompacte(rellotge.now()));
    xml.writeTextElement(QStringLiteral("CreDtTm"), segellISO(rellotge.now()));
    // Equals the sum of the blocks' own counts, since each receipt falls in exactly one block.
    xml.writeTextElement(QStringLiteral("NbOfTxs"), QString::number(rebuts.size()));
    xml.writeTextElement(QStringLiteral("CtrlSum"), importText(total, false));
    xml.writeStartElement(QStringLiteral("InitgPty"));
    xml.writeTextElement(QStringLiteral("Nm"), banc.Titular);
    cadena(xml, {"Id", "OrgId", "Othr", "Id"}, creditor);
    xml.writeEndElement();
    xml.writeEndElement();

    for (const Bloc& bloc : blocs) {
        // The schema wants at least one transaction in a PmtInf, so a selection with recurrent
        // debits alone gives a single block.
        if (bloc.quants == 0) continue;
        xml.writeStartElement(QStringLiteral("PmtInf"));
        // The block's sequence type follows its time stamp, so the two blocks
        // of one file never share an identifier.
        xml.writeTextElement(QStringLiteral("PmtInfId"),
                             segellCompacte(rellotge.now()) + QLatin1Char('-') + QLatin1String(bloc.seqTp));
        xml.writeTextElement(QStringLiteral("PmtMtd"), QStringLiteral("DD"));
        xml.writeTextElement(QStringLiteral("NbOfTxs"), QString::number(bloc.quants));
        xml.writeTextElement(QStringLiteral("CtrlSum"), importText(bloc.suma, false));
        xml.writeStartElement(QStringLiteral("PmtTpInf"));
        cadena(xml, {"SvcLvl", "Cd"}, QStringLiteral("SEPA"));
        cadena(xml, {"LclInstrm", "Cd"}, QStringLiteral("CORE"));
        xml.writeTextElement(QStringLiteral("SeqTp"), QLatin1String(bloc.seqTp));
        xml.writeEndElement();
        xml.writeTextElement(QStringLiteral("ReqdColltnDt"), DataCarrec.toString(QStringLiteral("yyyy-MM-dd")));
        cadena(xml, {"Cdtr", "Nm"}, banc.Titular);
        cadena(xml, {"CdtrAcct", "Id", "IBAN"}, banc.IBAN);
        cadena(xml, {"CdtrAgt", "FinInstnId", "BIC"}, banc.BIC);
        xml.writeTextElement(QStringLiteral("ChrgBr"), QStringLiteral("SLEV"));
        xml.writeStartElement(QStringLiteral("CdtrSchmeId"));
        xml.writeStartElement(QStringLiteral("Id"));
        xml.writeStartElement(QStringLiteral("PrvtId"));
        // Othr holds two children, Id and SchmeNm, so cadena cannot write the whole path; the loop
        // below closes Othr, PrvtId, Id and CdtrSchmeId.
        xml.writeStartElement(QStringLiteral("Othr"));
        xml.writeTextElement(QStringLiteral("Id"), creditor);
        cadena(xml, {"SchmeNm", "Prtry"}, QStringLiteral("SEPA"));
        for (int i = 0; i < 4; ++i) xml.writeEndElement();
        // The same split by PrimerRebut as in the counting pass, so the block holds exactly the
        // receipts that its NbOfTxs and CtrlSum announce, in selection order.
        for (const RebutRemesa& r : rebuts)
            if (r.PrimerRebut == bloc.primers) transaccio(xml, r);
        xml.writeEndElement();
    }
    // Also closes the two elements still open, CstmrDrctDbtInitn and Document; `bytes` is complete
    // only after this call.
    xml.writeEndDocument();
    return bytes;
}

}  // namespace orvalda
