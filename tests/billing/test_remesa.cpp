// The remittance files on a real keyed data file: the selection's one bank,
// the SEPA file checked by xmllint against the pain.008.001.02 schema and
// read back by XPath, the identifiers against python-stdnum, the Norma 19
// file against a golden file built by hand from the record tables, and the
// checks that keep a file the bank would reject from being written.
#include <QProcess>
#include <QTemporaryFile>

#include "billing/remesa_n19.h"
#include "billing/remesa_xml.h"
#include "forms/stdnum_oracle.h"
#include "remesa_fixture.h"

namespace orvalda::test {
namespace {

// The charge date handed to both generators, two days after the fixture clock's 2026-12-17
// 10:00:00. Because the two differ, a test can tell a charge date (ReqdColltnDt, 2026-12-19) from
// a creation time (CreDtTm).
const QDate kCarrec(2026, 12, 19);

// Carries a selection through the whole XML path: llegeix reads the receipts, GeneraRemesaXML
// builds the bytes, escriu puts them on disk, and x queries them there. The file has a default
// namespace, which a bare XPath name does not match, so x passes each expression through
// nomsLocals first.
class RemesaXML : public RemesaTest {
protected:
    // The file of the receipts, written where xmllint reads it.
    QString escriu(const std::vector<int>& numeros, const char* nom = "remesa.xml") {
        const QString cami = t.temp.file(QString::fromUtf8(nom));
        QFile f(cami);
        // EXPECT and not ASSERT: the fatal form returns without a value, which does not compile in
        // a function returning QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes may still sit in QFile's buffer after this call. The destructor of f flushes
        // and closes it on return, so the caller gets the path of a complete file.
        f.write(GeneraRemesaXML(banc(), llegeix(numeros).rebuts, kCarrec, t.clock));
        return cami;
    }
    QString x(const QString& cami, const char* expressio) {
        return xpath(cami, nomsLocals(QString::fromUtf8(expressio)));
    }
};

using RemesaN19 = RemesaTest;
using Remesa = RemesaTest;

// Receipts 1, 2 and 4 belong to B1 and receipt 3 has no bank. Receipt 1 is the one that raises
// HiHaPrimers, which is why the flag follows its presence in each case below.
TEST_F(Remesa, TheSelectionHasOneBankReceiptsWithoutOneGoWithIt) {
    db().execute(QStringLiteral("Insert Into BancsFact (CodiBancFact, Descripcio) Values ('B2', 'Banc dos')"));
    // A second bank is needed to reach BancsSeleccio::Diferents. Receipt 5 takes a number the
    // fixture leaves free, so receipts 1 to 4 stay as the other cases expect them.
    rebut(5, "00003", "7", QStringLiteral("B2"));
    struct Cas {
        std::vector<int> numeros;
        BancsSeleccio bancs;
        const char* banc;
        bool primers, recurrents;
    };
    // Selection 1, 3, 5 meets B1, no bank and B2: the blank one is ignored and the other two
    // disagree, so no code is given. Cap and Diferents expect the same CodiBancFact, so a caller
    // has to look at bancs to tell them apart.
    const Cas casos[] = {
        {{1, 2}, BancsSeleccio::Un, "B1", true, true},
        {{3, 1}, BancsSeleccio::Un, "B1", true, true},  // the first has none: the bank is still B1
        {{2, 3, 4}, BancsSeleccio::Un, "B1", false, true},
        {{3}, BancsSeleccio::Cap, "", false, true},
        {{1, 3, 5}, BancsSeleccio::Diferents, "", true, true},
    };
    for (const Cas& c : casos) {
        const RebutsRemesa r = llegeix(c.numeros);
        // front() on an empty vector is undefined, so a read that finds nothing must not reach it;
        // the size check just below then reports the failure.
        SCOPED_TRACE(r.rebuts.empty() ? std::string() : r.rebuts.front().NumFactura.toStdString());
        EXPECT_EQ(r.rebuts.size(), c.numeros.size());
        EXPECT_EQ(r.bancs, c.bancs);
        EXPECT_EQ(r.CodiBancFact, QString::fromUtf8(c.banc));
        EXPECT_EQ(r.HiHaPrimers, c.primers);
        EXPECT_EQ(r.HiHaRecurrents, c.recurrents);
    }
    // A receipt deleted since it was selected is left out.
    db().execute(QStringLiteral("Delete From Rebuts Where NumFactura='0000000002'"));
    // Three numbers are asked for and two receipts come back, with no error. A caller that needs
    // all of them has to compare the sizes. The deletion comes after the loop because the cases
    // above still use receipt 2.
    EXPECT_EQ(llegeix({1, 2, 4}).rebuts.size(), 2u);
}

TEST_F(RemesaXML, IdentifiersAndIBANChecksAgreeWithStdnum) {
    BancRemesa exemple;
    exemple.NIF = QStringLiteral("A00000000");
    exemple.Sufixe = QStringLiteral("000");
    // The check digits come from the NIF followed by the country, not from the suffix:
    // A00000000ES00 with letters as numbers (A=10, E=14, S=28) is 1000000000142800, which leaves
    // 61 modulo 97, and 98 - 61 = 37. The suffix 000 then stands between the digits and the NIF.
    EXPECT_EQ(IdentificadorCreditor(exemple), "ES37000A00000000");

    const RebutsRemesa r = llegeix({1, 2, 3});
    // One good IBAN, then the same one with its last digit changed, with blanks and in lower case;
    // then a British one, a stub and nothing. IBANValid has to agree with the oracle on each,
    // apart from the two forms the file itself cannot carry.
    const std::vector<QString> ibans = {
        QStringLiteral("ES9121000418450200051332"), QStringLiteral("ES9121000418450200051333"),
        QStringLiteral("ES91 2100 0418 4502 0005 1332"), QStringLiteral("es9121000418450200051332"),
        QStringLiteral("GB82WEST12345698765432"), QStringLiteral("ES00"), QString(),
        // Built from an account whose control digits are wrong (06, not 99):
        // its own check digits hold.
        QStringLiteral("ES2512345678991234567890")};
    // All questions go in one call and the answers are matched by position: two creditor
    // identifiers, then one answer per receipt, then one per IBAN. Adding a question at the front
    // shifts the 2 used as an offset below.
    std::vector<std::pair<QString, QString>> preguntes = {{"at02", IdentificadorCreditor(exemple)},
                                                          {"at02", IdentificadorCreditor(banc())}};
    // The NIF goes with the country behind it, the order in which the check digits are computed.
    // The answer is just those two digits, not a verdict as in the other questions.
    for (const RebutRemesa& rebut : r.rebuts) preguntes.push_back({"iban", rebut.NIF + "ES"});
    for (const QString& iban : ibans) preguntes.push_back({"anyiban", iban});
    const std::vector<QString> respostes = askStdnum(preguntes);
    // Fatal, because the lines below index respostes by position and a short answer would be read
    // past its end.
    ASSERT_EQ(respostes.size(), preguntes.size());
    EXPECT_EQ(respostes[0], "valid");
    EXPECT_EQ(respostes[1], "valid");
    // The expected identifier is put together from the oracle's digits: for 12345678Z it answers
    // 58, giving ES5812345678Z.
    for (size_t i = 0; i < r.rebuts.size(); ++i)
        EXPECT_EQ(IdentificadorDeutor(r.rebuts[i]), "ES" + respostes[2 + i] + r.rebuts[i].NIF);
    for (size_t i = 0; i < ibans.size(); ++i) {
        // Blanks and lower case pass stdnum's cleaning, not the schema: the file takes neither.
        const bool formaDelFitxer = !ibans[i].contains(' ') && ibans[i] == ibans[i].toUpper();
        EXPECT_EQ(IBANValid(ibans[i]), formaDelFitxer && respostes[2 + r.rebuts.size() + i] == "valid") << ibans[i].toStdString();
    }
}

// The selection starts with a recurrent receipt on purpose. Receipt 1 must move into the first
// block while 2, 3 and 4 keep their order in the second. The sums follow: 0.50 + 1234.51 + 12.30 =
// 1247.31, and with 121.00 the header has 1368.31.
TEST_F(RemesaXML, AMixedSelectionValidatesAndItsSumsAndCountsAgree) {
    const QString cami = escriu({2, 1, 3, 4});
    EXPECT_EQ(errorsEsquema(cami), "");
    struct Cas {
        const char* expressio;
        const char* valor;
    };
    // A comparison inside string() comes back as "true" or "false", so it fits the same table as
    // the values. The brackets added by concat make blanks inside and at the end of a value count.
    // 12345678Z is expected under PrvtId and B58378431 under OrgId, since a person and a company
    // use different elements.
    const Cas casos[] = {
        {"string(/Document/CstmrDrctDbtInitn/GrpHdr/MsgId)", "PRE20261217100000"},
        {"string(//GrpHdr/CreDtTm)", "2026-12-17T10:00:00"},
        {"string(//GrpHdr/NbOfTxs)", "4"},
        {"string(//GrpHdr/CtrlSum)", "1368.31"},
        {"string(//GrpHdr/InitgPty/Nm)", "Pàrquing Central, SL"},
        {"string(//GrpHdr/InitgPty/Id/OrgId/Othr/Id)", "ES37000A00000000"},
        {"count(//PmtInf)", "2"},
        // First debits first, whatever the selection's order.
        {"string(//PmtInf[1]/PmtTpInf/SeqTp)", "FRST"},
        {"string(//PmtInf[2]/PmtTpInf/SeqTp)", "RCUR"},
        {"string(//PmtInf[1]/NbOfTxs)", "1"},
        {"string(//PmtInf[1]/CtrlSum)", "121.00"},
        {"string(//PmtInf[2]/NbOfTxs)", "3"},
        {"string(//PmtInf[2]/CtrlSum)", "1247.31"},
        {"string(//PmtInf[1]/PmtInfId != //PmtInf[2]/PmtInfId)", "true"},
        {"string(//PmtInf[1]/ReqdColltnDt)", "2026-12-19"},
        {"string(//PmtInf[1]/CdtrSchmeId/Id/PrvtId/Othr/Id)", "ES37000A00000000"},
        {"string(//PmtInf[1]/CdtrSchmeId/Id/PrvtId/Othr/SchmeNm/Prtry)", "SEPA"},
        {"count(//DrctDbtTxInf)", "4"},
        {"string(sum(//PmtInf[1]/DrctDbtTxInf/InstdAmt) = //PmtInf[1]/CtrlSum)", "true"},
        {"string(sum(//PmtInf[2]/DrctDbtTxInf/InstdAmt) = //PmtInf[2]/CtrlSum)", "true"},
        {"string(//PmtInf[1]/CtrlSum + //PmtInf[2]/CtrlSum = //GrpHdr/CtrlSum)", "true"},
        {"count(//DrctDbtTxInf[PmtId/InstrId != PmtId/EndToEndId])", "0"},
        // The recurrent block keeps the selection's order.
        {"string(//PmtInf[2]/DrctDbtTxInf[1]/PmtId/InstrId)", "A/0000000002"},
        {"string(//PmtInf[2]/DrctDbtTxInf[3]/PmtId/InstrId)", "A/0000000004"},
        // Below one euro a transaction's amount has no 0 before the point; the half cent goes up.
        {"string(//DrctDbtTxInf[PmtId/InstrId='A/0000000002']/InstdAmt)", ".50"},
        {"string(//DrctDbtTxInf[PmtId/InstrId='A/0000000003']/InstdAmt)", "1234.51"},
        {"string(//DrctDbtTxInf[PmtId/InstrId='A/0000000001']/InstdAmt/@Ccy)", "EUR"},
        {"concat('[', //DrctDbtTxInf[PmtId/InstrId='A/0000000001']//MndtId, ']')",
         "[M1                                 ]"},
        {"string(//DrctDbtTxInf[PmtId/InstrId='A/0000000003']//MndtId)", "MANDAT-0003-ABCDEFGHIJKLMNOPQRSTUVW"},
        {"string(//DrctDbtTxInf[PmtId/InstrId='A/0000000002']//MndtId)", "0000000002"},
        {"string(//DrctDbtTxInf[PmtId/InstrId='A/0000000001']//DtOfSgntr)", "2020-05-01"},
        {"string(//DrctDbtTxInf[PmtId/InstrId='A/0000000002']//DtOfSgntr)", "2009-10-31"},
        {"string(//DrctDbtTxInf[PmtId/InstrId='A/0000000001']/DbtrAgt/FinInstnId/BIC)", "CAHMESMMXXX"},
        // No BIC: the bank is "not provided", which the schema takes.
        {"string(//DrctDbtTxInf[PmtId/InstrId='A/0000000002']/DbtrAgt/FinInstnId/Othr/Id)", "NOTPROVIDED"},
        {"concat('[', //DrctDbtTxInf[PmtId/InstrId='A/0000000002']/Dbtr/Nm, ']')", "[Jordi  Vila]"},
        {"string(//DrctDbtTxInf[PmtId/InstrId='A/0000000001']/Dbtr/Nm)", "Núria Puig Sàez"},
        {"string(//DrctDbtTxInf[PmtId/InstrId='A/0000000001']/Dbtr/Id/PrvtId/Othr/Id)", "ES5812345678Z"},
        {"string(//DrctDbtTxInf[PmtId/InstrId='A/0000000002']/Dbtr/Id/OrgId/Othr/Id)", "ES46B58378431"},
        {"string(//DrctDbtTxInf[PmtId/InstrId='A/0000000003']/DbtrAcct/Id/IBAN)", "ES1801821234861234567890"},
        {"string(//DrctDbtTxInf[PmtId/InstrId='A/0000000004']/RmtInf/Ustrd)", "Nuestra factura num. 0000000004"},
    };
    for (const Cas& c : casos) EXPECT_EQ(x(cami, c.expressio), QString::fromUtf8(c.valor)) << c.expressio;

    // UTF-8 with its declaration, the two namespace declarations in order, no indentation.
    const QByteArray bytes = llegeixFitxer(cami);
    // XPath sees the parsed tree, where declaration, namespace order and white space between
    // elements are lost, so these are checked on the raw bytes.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document "
                                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                 "xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.008.001.02\"><CstmrDrctDbtInitn><GrpHdr>"))
        << bytes.left(300).toStdString();
    // trimmed() lets a line end at the very end of the file pass; one anywhere else fails.
    EXPECT_FALSE(bytes.trimmed().contains('\n'));
    // The accented letter must be there as UTF-8 bytes. A character reference would give the same
    // XPath result and go unnoticed above.
    EXPECT_TRUE(bytes.contains(QStringLiteral("Núria").toUtf8()));
}

// A sequence type without receipts gets no PmtInf at all, rather than one with a zero count.
TEST_F(RemesaXML, OneSequenceGivesOneBlockAndBlocksOfOneSecondStillDiffer) {
    const std::pair<std::vector<int>, const char*> casos[] = {{{1}, "FRST"}, {{2, 4}, "RCUR"}};
    for (const auto& [numeros, tipus] : casos) {
        const QString cami = escriu(numeros);
        EXPECT_EQ(errorsEsquema(cami).toStdString(), "");
        EXPECT_EQ(x(cami, "count(//PmtInf)"), "1");
        EXPECT_EQ(x(cami, "string(//PmtInf/PmtTpInf/SeqTp)"), tipus);
    }
    // The clock stands still: both blocks begin in the same second.
    const QString cami = escriu({1, 2});
    EXPECT_EQ(x(cami, "count(//PmtInf)"), "2");
    // The block identifier is the clock's time plus the sequence type. The time alone would give
    // both blocks the same identifier here.
    EXPECT_EQ(x(cami, "string(//PmtInf[1]/PmtInfId)"), "20261217100000-FRST");
    EXPECT_EQ(x(cami, "string(//PmtInf[2]/PmtInfId)"), "20261217100000-RCUR");
}

TEST_F(RemesaXML, ANameLongerThanTheSchemaTakesIsCutAndMarkupIsEscaped) {
    // The three parts have 50 characters each (16 of markup and 34 C in the middle one), so with
    // two blanks the name has 152 and the cut takes the last 12 D. Bound parameters keep the
    // quotes out of the SQL text.
    db().execute(QStringLiteral("Update Socis Set Nom=?, Cognom1=?, Cognom2=? Where CodiSoci='00001'"),
                 {QString(50, QLatin1Char('N')), QStringLiteral("<Puig & \"Fills\">") + QString(34, QLatin1Char('C')),
                  QString(50, QLatin1Char('D'))});
    const QString cami = escriu({1});
    EXPECT_EQ(errorsEsquema(cami), "");
    const QString nom = x(cami, "string(//Dbtr/Nm)");
    // The length is that of the parsed text, where an escaped & is one character again. Cutting
    // after escaping would come out shorter, and could split an entity.
    EXPECT_EQ(nom.size(), 140);
    EXPECT_TRUE(nom.startsWith(QString(50, QLatin1Char('N')) + QStringLiteral(" <Puig & \"Fills\">"))) << nom.toStdString();
}

TEST_F(RemesaXML, DataTheBankWouldRejectIsListedByBankAndReceipt) {
    struct Cas {
        const char* nom;
        std::function<void(BancRemesa&, std::vector<RebutRemesa>&)> canvi;
        const char* faltes;
    };
    // Faults are expected bank first, then receipt by receipt in the selection's order, and one
    // fault does not hide the next. The unchanged case shows that the fixture's own data raises
    // none, so whatever the others list comes from their change.
    const Cas casos[] = {
        {"tot bé", [](BancRemesa&, std::vector<RebutRemesa>&) {}, ""},
        {"banc sense titular, NIF ni sufix",
         [](BancRemesa& b, auto&) { b.Titular = b.NIF = b.Sufixe = QStringLiteral(" "); },
         "Banc B1: falta el titular|Banc B1: falta el NIF|Banc B1: falta el sufix"},
        {"IBAN i BIC del banc",
         [](BancRemesa& b, auto&) {
             // The right IBAN with its last digit raised from 2 to 3: form and length still hold,
             // so the check digits have to catch it.
             b.IBAN = QStringLiteral("ES9121000418450200051333");
             b.BIC = QStringLiteral("CAIXES");
         },
         "Banc B1: l'IBAN \"ES9121000418450200051333\" no és vàlid|Banc B1: el BIC \"CAIXES\" no és vàlid"},
        {"deutor",
         [](BancRemesa&, std::vector<RebutRemesa>& r) {
             r[0].IBAN.clear();
             r[0].BIC = QStringLiteral("caixesbb");
             r[1].NIF.clear();
             r[1].Import = Money::fromUnits(49);  // 0,0049 rounds to nothing
         },
         "A/0000000001 (soci 00001 Núria Puig Sàez): l'IBAN del soci \"\" no és vàlid|"
         "A/0000000001 (soci 00001 Núria Puig Sàez): el BIC del soci \"caixesbb\" no és vàlid|"
         "A/0000000002 (soci 00002 Jordi Vila): falta el NIF del soci|"
         "A/0000000002 (soci 00002 Jordi Vila): l'import ha de ser més gran que 0"},
        // The IBAN the fill-in used to build from a mistyped account: the
        // member is named, the receipts of the others pass.
        {"IBAN fet d'un compte amb els dígits de control errats",
         [](BancRemesa&, std::vector<RebutRemesa>& r) { r[1].IBAN = QStringLiteral("ES2512345678991234567890"); },
         "A/0000000002 (soci 00002 Jordi Vila): l'IBAN del soci \"ES2512345678991234567890\" no és vàlid"},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        BancRemesa b = banc();
        std::vector<RebutRemesa> rebuts = llegeix({1, 2, 3}).rebuts;
        // The change is made on copies read anew for each case. Nothing is written to the data
        // file, so the cases do not depend on their order.
        c.canvi(b, rebuts);
        EXPECT_EQ(FaltesRemesaXML(b, rebuts).join('|'), QString::fromUtf8(c.faltes));
    }
}

TEST_F(RemesaN19, TheFileMatchesItsGoldenFileByteForByte) {
    const QByteArray bytes =
        GeneraRemesaN19(banc(), llegeix({1, 2, 3, 4}).rebuts, kCarrec, t.clock, t.context.Parametres.PercentIVA);
    const QByteArray esperat = llegeixFitxer(fixture("remesa_n19.txt"));
    // Compared as std::string so that a mismatch is printed as text.
    EXPECT_EQ(bytes.toStdString(), esperat.toStdString());
    const QList<QByteArray> linies = bytes.split('\n');
    // Two header records, three for each of the four receipts and two of totals make 16.
    ASSERT_EQ(linies.size(), 17);  // 16 records and the empty rest after the last line end
    for (int i = 0; i < 16; ++i) EXPECT_EQ(linies[i].size(), 163) << i;  // 162 and the CR

    // Accented names read back through an independent decoder; what the code page lacks is "?".
    const QString cami = t.temp.file(QStringLiteral("remesa.txt"));
    QFile f(cami);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closed before iconv opens the path, or it could read a file whose last bytes are still in
    // the buffer.
    f.close();
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1252"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8"), cami});
    ASSERT_TRUE(iconv.waitForFinished(10000));
    const QStringList text = QString::fromUtf8(iconv.readAllStandardOutput()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(text[0].mid(28, 40), "Pàrquing Central, SL                    ");
    EXPECT_EQ(text[2].mid(28, 40), "Núria Puig Sàez                         ");
    EXPECT_EQ(text[8].mid(28, 40), "Garatge ?o? Vallès i Fills Societat Limi");
}

TEST_F(RemesaN19, OneReceiptGivesSevenRecordsAndItsTotals) {
    const QByteArray bytes = GeneraRemesaN19(banc(), llegeix({4}).rebuts, kCarrec, t.clock, 21);
    const QList<QByteArray> r = bytes.split('\n');
    ASSERT_EQ(r.size(), 8);
    QStringList codis;
    for (int i = 0; i < 7; ++i) codis << QString::fromLatin1(r[i].left(4));
    EXPECT_EQ(codis.join(','), "5180,5380,5680,5681,5682,5880,5980");
    // The reference: last six digits of the number, then the member as six digits.
    EXPECT_EQ(r[2].mid(16, 12).toStdString(), "000004000002");
    // Amounts are cents in ten digits with leading zeros: 12,30 is 0000001230. With a single
    // receipt, the 5880 total below must repeat it.
    EXPECT_EQ(r[2].mid(88, 10).toStdString(), "0000001230");
    EXPECT_EQ(r[2].mid(98, 6).toStdString(), "000004");
    EXPECT_EQ(r[2].mid(104, 10).toStdString(), "0000000002");
    EXPECT_EQ(r[5].mid(88, 10).toStdString(), "0000001230");
    // Two ten-digit counts, of receipts and of records. The 5880 record counts from 5380 to
    // itself, which is five; the 5980 record counts the whole file, which is seven.
    EXPECT_EQ(r[5].mid(104, 20).toStdString(), "00000000010000000005");
    EXPECT_EQ(r[6].mid(104, 20).toStdString(), "00000000010000000007");
    // A bank NIF past nine characters is cut, a shorter one padded before the suffix.
    BancRemesa b = banc();
    // The presenter field is nine characters of NIF and three of suffix. B123456789X keeps
    // B12345678, and X12 gets six blanks, so the suffix always starts at the same column.
    for (const auto& [nif, presentador] : {std::pair{"B123456789X", "B12345678000"}, std::pair{"X12", "X12      000"}}) {
        b.NIF = QString::fromLatin1(nif);
        const QByteArray fitxer = GeneraRemesaN19(b, llegeix({4}).rebuts, kCarrec, t.clock, 21);
        // The field is repeated in each record, totals included, so all are looked at; the empty
        // piece after the last line end is skipped.
        for (const QByteArray& registre : fitxer.split('\n'))
            if (!registre.isEmpty()) {
                EXPECT_EQ(registre.mid(4, 12).toStdString(), presentador);
            }
    }
}

TEST_F(RemesaN19, FieldsNotTheirWidthInDigitsAndWrongControlDigitsAreListed) {
    struct Cas {
        const char* nom;
        std::function<void(BancRemesa&, std::vector<RebutRemesa>&)> canvi;
        const char* faltes;
    };
    const Cas casos[] = {
        {"tot bé", [](BancRemesa&, std::vector<RebutRemesa>&) {}, ""},
        {"banc",
         [](BancRemesa& b, auto&) {
             // The wrong values fail in different ways: too short, the right length with a blank
             // inside, empty, and one digit too many. No control digit fault is expected as well,
             // since that check has nothing to work on until the fields have their widths.
             b.NIF.clear();
             b.CodiBanc = QStringLiteral("210");
             b.CodiOficina = QStringLiteral("04 8");
             b.DC.clear();
             b.CodiCompte = QStringLiteral("02000513320");
         },
         "Banc B1: falta el NIF|Banc B1: el codi de banc \"210\" ha de tenir 4 xifres|"
         "Banc B1: el codi d'oficina \"04 8\" ha de tenir 4 xifres|Banc B1: el DC \"\" ha de tenir 2 xifres|"
         "Banc B1: el compte \"02000513320\" ha de tenir 10 xifres"},
        {"deutor",
         [](BancRemesa&, std::vector<RebutRemesa>& r) {
             r[0].CodiBanc = QStringLiteral("20a7");
             r[0].Compte.clear();
             // The code goes into the record's reference as digits, so X2 has no place there. The
             // messages name the receipt with the changed code because they are built from the
             // same row.
             r[1].CodiSoci = QStringLiteral("X2");
             r[1].Import = Money();
         },
         "A/0000000001 (soci 00001 Núria Puig Sàez): el codi de banc del soci \"20a7\" ha de tenir 4 xifres|"
         "A/0000000001 (soci 00001 Núria Puig Sàez): el compte del soci \"\" ha de tenir 10 xifres|"
         "A/0000000002 (soci X2 Jordi Vila): el codi de soci \"X2\" ha de ser de xifres|"
         "A/0000000002 (soci X2 Jordi Vila): l'import ha de ser més gran que 0"},
        {"import i total de més de deu xifres",
         [](BancRemesa&, std::vector<RebutRemesa>& r) {
             // 10,000,000,000 cents has eleven digits and is a fault of its own receipt.
             // 9,999,999,999 just fits, so receipt 2 is not named, but the sum of 19,999,999,999
             // adds the fault of the total.
             r[0].Import = Money::fromCents(10'000'000'000);
             r[1].Import = Money::fromCents(9'999'999'999);
         },
         "A/0000000001 (soci 00001 Núria Puig Sàez): l'import no cap en deu xifres de cèntims|"
         "El total de la remesa no cap en deu xifres de cèntims"},
        // Whole accounts whose control digits are wrong, the bank's and a
        // member's (45 and 40 are right): named; a member without a first
        // surname is named without the blank.
        {"dígits de control errats",
         [](BancRemesa& b, std::vector<RebutRemesa>& r) {
             // The right digits, 45, in the wrong order: each one covers a different part of the
             // account, so a swap must be caught too.
             b.DC = QStringLiteral("54");
             r[1].DC = QStringLiteral("99");
         },
         "Banc B1: els dígits de control del compte \"2100 0418 54 0200051332\" no són correctes|"
         "A/0000000002 (soci 00002 Jordi Vila): els dígits de control del compte del soci "
         "\"0049 0075 99 3102575766\" no són correctes"},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        BancRemesa b = banc();
        std::vector<RebutRemesa> rebuts = llegeix({1, 2}).rebuts;
        c.canvi(b, rebuts);
        EXPECT_EQ(FaltesRemesaN19(b, rebuts).join('|'), QString::fromUtf8(c.faltes));
    }
}

}  // namespace
}  // namespace orvalda::test
