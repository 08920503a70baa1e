// The bank return readers on a real keyed data file: hand-written pain.002
// reports (default namespace and prefixed, checked well-formed by xmllint),
// round trips through the remittance writers, a report whose DOCTYPE names a
// local file and an address served on loopback (neither is read), and Norma
// 19 return files well and badly aligned.
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>

#include "billing/remesa_n19.h"
#include "billing/remesa_xml.h"
#include "billing/retorn_banc.h"
#include "remesa_fixture.h"

namespace orvalda::test {
namespace {

// Each test builds or loads a file's bytes, hands them to LlegeixRetornXML or LlegeixRetornN19,
// and gets back a RetornLlegit or an ErrorRetorn; resum flattens the result into one string to
// compare. Reading and writing are separate steps: the readers must leave the Rebuts table as it
// was, and MarcaRetornats then sets DataImpagament on the receipts it is given. That is why
// retornats() is expected to be empty after every reading that was not followed by a marking,
// including refused and cancelled ones. The receipts the tests name, such as A/1, are already in
// db() when a test body starts.
class RetornBanc : public RemesaTest {
protected:
    // Number and returned date of each receipt.
    QStringList retornats() {
        // The cast drops the leading zeros of NumFactura, so '0000000001' of series A comes out as
        // "A/1", and the row reads "A/1|2026-12-20 00:00:00". The explicit order lets callers
        // compare whole lists.
        return files(QStringLiteral("Select Serie || '/' || CAST(NumFactura AS INTEGER), DataImpagament From Rebuts "
                                    "Where DataImpagament Is Not Null Order By Serie, NumFactura"));
    }
    // Gives "processed de total: keys". Keys stay in the reader's order and repeats are kept, so a
    // comparison also catches a change of order or a dropped duplicate. toLongLong strips the zero
    // padding, as the cast in retornats() does.
    static QString resum(const RetornLlegit& r) {
        QStringList claus;
        for (const ClauRebut& c : r.rebuts) claus << c.Serie + QLatin1Char('/') + QString::number(c.NumFactura.toLongLong());
        return QStringLiteral("%1 de %2: %3").arg(r.processats).arg(r.total).arg(claus.join(QLatin1Char(',')));
    }
    static bool benFormat(const QString& cami) {
        QProcess xmllint;
        // The --nonet option keeps xmllint itself off the network, so this check cannot cause a
        // request in the test that watches a loopback server. If xmllint cannot be started,
        // waitForFinished returns false and the file counts as badly formed.
        xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), cami});
        return xmllint.waitForFinished(30000) && xmllint.exitCode() == 0;
    }
    // A Norma 19 return: two headers, a "5695" record per reference, the totals.
    static QByteArray retornN19(const QStringList& referencies, const QByteArray& fi = "\r\n") {
        // Every record is padded to 162 characters and followed by fi: 164 bytes with the default
        // CR LF, 163 with a single character. The tests below cut and splice at multiples of 164,
        // so a change of width here breaks them.
        const auto registre = [&](const QByteArray& text) { return text.leftJustified(162, ' ') + fi; };
        QByteArray bytes = registre("5190A00000000000201226") + registre("5390A00000000000201226");
        // The text before the reference is 16 characters long, so the 12-character reference
        // starts at offset 16, the same place it is read from in the 5680 records of a remittance.
        // toLatin1 gives one byte per character, which keeps the offsets fixed.
        for (const QString& ref : referencies)
            bytes += registre("5695A00000000000" + ref.toLatin1() + "Nom del deutor");
        bytes += registre("5895A00000000000") + registre("5995A00000000000");
        return bytes;
    }
};

TEST_F(RetornBanc, APain002MarksTheRejectedAndUnstatedDebitsAndCountsEveryOne) {
    struct Cas {
        const char* fitxer;
        const char* resum;
    };
    const Cas casos[] = {
        // Accepted (ACCP) stays paid; no receipt, or no "/", counts only in the total.
        {"retorn_pain002.xml", "2 de 5: A/1,A/3"},
        // Prefixed; a receipt listed twice is marked twice; only the report's own path counts.
        {"retorn_pain002_prefix.xml", "3 de 4: A/4,A/4,A/2"},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.fitxer);
        EXPECT_TRUE(benFormat(fixture(c.fitxer)));
        const RetornLlegit r = LlegeixRetornXML(db(), llegeixFitxer(fixture(c.fitxer)));
        EXPECT_EQ(resum(r), QString::fromUtf8(c.resum));
        // A statement left open by the reader would show here, before the next case uses the same
        // connection.
        EXPECT_TRUE(NoActiveStatement(db()));
    }
    // Nothing is written until the marks are made, all in one go.
    EXPECT_TRUE(retornats().isEmpty());
    // Gives every receipt a payment date first; otherwise the last check could not tell a date
    // that was kept from one that was never there.
    db().execute(QStringLiteral("Update Rebuts Set DataCobrament=#12/18/2026#"));
    MarcaRetornats(db(), LlegeixRetornXML(db(), llegeixFitxer(fixture("retorn_pain002.xml"))).rebuts,
                   QDate(2026, 12, 20));
    EXPECT_EQ(retornats(), QStringList({"A/1|2026-12-20 00:00:00", "A/3|2026-12-20 00:00:00"}));
    // The payment date stays.
    EXPECT_EQ(valor(QStringLiteral("Select DataCobrament From Rebuts Where NumFactura='0000000001'")),
              "2026-12-18 00:00:00");
}

TEST_F(RetornBanc, ReportsOnTheWritersOwnFilesFindTheirReceipts) {
    // SEPA: a status report naming two of the remittance's instruction identifiers.
    const QByteArray remesa = GeneraRemesaXML(banc(), llegeix({1, 2, 3, 4}).rebuts, QDate(2026, 12, 19), t.clock);
    // The remittance goes to disk because xpath works on a path. The file must be closed before
    // that call, since QFile buffers what is written to it.
    const QString cami = t.temp.file(QStringLiteral("remesa.xml"));
    QFile f(cami);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(remesa);
    f.close();
    const QStringList ids =
        xpath(cami, nomsLocals(QStringLiteral("//PmtInf[2]/DrctDbtTxInf[position()<3]/PmtId/InstrId/text()")))
            .split(QRegularExpression(QStringLiteral("\\s+")));
    // The split is on whitespace, so an empty or differently separated xpath result gives another
    // count and stops the test here, before a meaningless report is built.
    ASSERT_EQ(ids.size(), 2);
    QByteArray informe = "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.002.001.03\"><CstmrPmtStsRpt>"
                         "<OrgnlPmtInfAndSts>";
    for (const QString& id : ids)
        informe += "<TxInfAndSts><OrgnlInstrId>" + id.toUtf8() + "</OrgnlInstrId><TxSts>RJCT</TxSts></TxInfAndSts>";
    informe += "</OrgnlPmtInfAndSts></CstmrPmtStsRpt></Document>";
    EXPECT_EQ(resum(LlegeixRetornXML(db(), informe)), "2 de 2: A/2,A/3");

    // Norma 19: the "5695" records carry references of the remittance's 5680 records.
    const QByteArray n19 = GeneraRemesaN19(banc(), llegeix({1, 2, 3, 4}).rebuts, QDate(2026, 12, 19), t.clock, 21);
    QStringList referencies;
    // Splitting at the line feed leaves the carriage return at the end of each record, which does
    // not matter to a field taken from offset 16. Records that mention "Garatge" are skipped, so
    // one reference is left for each of A/1, A/2 and A/4.
    for (const QByteArray& registre : n19.split('\n'))
        if (registre.startsWith("5680") && !registre.contains("Garatge")) referencies << QString::fromLatin1(registre.mid(16, 12));
    // The first six digits are the end of the receipt number and the last six are the member:
    // "000004000002" is receipt 4 of member 00002. In "000001000001" the two halves look alike, so
    // it is the A/4 reference that shows their order.
    EXPECT_EQ(referencies, QStringList({"000001000001", "000002000002", "000004000002"}));
    EXPECT_EQ(resum(LlegeixRetornN19(db(), retornN19(referencies))), "3 de 3: A/1,A/2,A/4");
}

TEST_F(RetornBanc, ANorma19ReferenceMatchesTheNumbersEndExactlyAndTheLatestReceipt) {
    // Two receipts of member 00002 end in 000002: the later one is taken, then the higher series.
    rebut(1000002, "00002", "5", QStringLiteral("B1"));
    // The number 0001000002 ends in 000002 just as 0000000002 does, so the reference fits both A/2
    // and A/1000002, and the later date has to decide.
    db().execute(QStringLiteral("Update Rebuts Set Data=#12/5/2026# Where NumFactura='0001000002'"));
    EXPECT_EQ(resum(LlegeixRetornN19(db(), retornN19({"000002000002"}))), "1 de 1: A/1000002");
    // This receipt has the same date as A/1000002, so the date no longer decides. B/2 wins by its
    // series although its number is the lower one.
    db().execute(QStringLiteral("Insert Into Rebuts (CodiSoci, Serie, NumFactura, Data, Import) Values "
                                "('00002', 'B', '0000000002', #12/5/2026#, 1)"));
    EXPECT_EQ(resum(LlegeixRetornN19(db(), retornN19({"000002000002"}))), "1 de 1: B/2");
    // Wildcards in a file are characters; another member's receipt is not this one's.
    EXPECT_EQ(resum(LlegeixRetornN19(db(), retornN19({"*00002000002", "0000_1000001", "000001000002"}))),
              "0 de 3: ");
    // A return of totals only; the last record's line end may be missing.
    EXPECT_EQ(resum(LlegeixRetornN19(db(), retornN19({}))), "0 de 0: ");
    // chopped(2) removes just the final CR LF, leaving the last record with its full 162
    // characters.
    EXPECT_EQ(resum(LlegeixRetornN19(db(), retornN19({"000001000001"}).chopped(2))), "1 de 1: A/1");
}

TEST_F(RetornBanc, FilesNotInTheirFormChangeNothing) {
    struct Cas {
        const char* nom;
        QByteArray bytes;
        bool xml;
        ErrorRetorn::Tipus tipus;
    };
    const QByteArray bo = retornN19({"000001000001"});
    // Bytes that do not begin as XML at all are expected to give Comunicacio, while XML that
    // starts well and then breaks gives Analisi. The Norma 19 cases are spliced from bo, whose
    // records start at multiples of 164: left(328) is the two headers, and dropping byte 400
    // shortens the third record and shifts everything after it by one.
    const Cas casos[] = {
        {"XML buit", "", true, ErrorRetorn::Tipus::Comunicacio},
        {"no és XML", "Error 404: no trobat", true, ErrorRetorn::Tipus::Comunicacio},
        {"XML tallat", "<Document><CstmrPmtStsRpt><OrgnlPmtInfAndSts><TxInfAndSts><OrgnlInstrId>A/1", true,
         ErrorRetorn::Tipus::Analisi},
        {"XML mal format", "<Document><CstmrPmtStsRpt></Document>", true, ErrorRetorn::Tipus::Analisi},
        {"N19 buit", "", false, ErrorRetorn::Tipus::FormatN19},
        {"N19 amb salts de línia sols", retornN19({"000001000001"}, "\n"), false, ErrorRetorn::Tipus::FormatN19},
        {"N19 de registres de 163", retornN19({"000001000001"}, "\r"), false, ErrorRetorn::Tipus::FormatN19},
        {"N19 d'un sol registre", bo.left(164), false, ErrorRetorn::Tipus::FormatN19},
        {"N19 amb un registre desconegut", bo.left(328) + QByteArray("5700").leftJustified(162, ' ') + "\r\n" +
                                               bo.mid(328), false, ErrorRetorn::Tipus::FormatN19},
        {"N19 desalineat", bo.left(400) + bo.mid(401), false, ErrorRetorn::Tipus::FormatN19},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        try {
            // The results are thrown away because only the exception matters. The line after it is
            // reached only when a reader accepted the file, and then fails the case.
            c.xml ? LlegeixRetornXML(db(), c.bytes) : LlegeixRetornN19(db(), c.bytes);
            ADD_FAILURE() << "the file was read";
        } catch (const ErrorRetorn& error) {
            EXPECT_EQ(error.tipus(), c.tipus);
            // Errors of the XML parser must also carry its message and a code other than zero; the
            // other types are checked by type alone.
            if (c.tipus == ErrorRetorn::Tipus::Analisi) {
                EXPECT_FALSE(error.motiu().isEmpty());
                EXPECT_NE(error.codi(), 0);
            }
        }
    }
    EXPECT_TRUE(retornats().isEmpty());
}

TEST_F(RetornBanc, HostileAndOversizedFilesAreRefusedWithTheirReason) {
    const QByteArray capcalera = "<Document><CstmrPmtStsRpt><OrgnlPmtInfAndSts>";
    const QByteArray transaccio = "<TxInfAndSts><OrgnlInstrId>A/0000000001</OrgnlInstrId></TxInfAndSts>";
    const QByteArray peu = "</OrgnlPmtInfAndSts></CstmrPmtStsRpt></Document>";
    // 1.1 MB: 100,000 attributes on one element.
    QByteArray atributs = "<TxInfAndSts";
    // The names run from a0 to a99999 without repeats, so the element is legal XML and it is the
    // limit of 32 attributes that must stop it.
    for (int i = 0; i < 100000; ++i) atributs += " a" + QByteArray::number(i) + "=\"\"";
    atributs += "><OrgnlInstrId>A/0000000002</OrgnlInstrId></TxInfAndSts>";
    // Namespaces declared one inside the other, each costing a look through all the ones before.
    QByteArray espais;
    // Forty levels pass the limit of 32 namespaces but, even with the three elements around them,
    // stay under the 64 levels of depth, so the namespace reason is the one reported. The elements
    // are never closed, so the refusal must also come before the parser meets the mismatched end
    // tags.
    for (int i = 0; i < 40; ++i) espais += "<TxInfAndSts xmlns:p" + QByteArray::number(i) + "=\"urn:x\">";
    // 1.2 million transactions one inside the other (33 MB closed, 16 MB left open).
    const QByteArray obertes = QByteArray("<TxInfAndSts>").repeated(1200000);
    // About 33 MB, well under the size limit, so the depth has to be what refuses it. The valid
    // transaction in front shows that a receipt already read does not save the file.
    const QByteArray fondaTancada = capcalera + transaccio + obertes + QByteArray("</TxInfAndSts>").repeated(1200000) + peu;
    QByteArray massaGran = capcalera + transaccio;
    // Spaces fill the gap so that the whole report is exactly one byte over kMidaMaximaRetorn: the
    // 1 added here remains once the lengths of the head and the foot cancel out.
    massaGran += QByteArray(kMidaMaximaRetorn - massaGran.size() - peu.size() + 1, ' ') + peu;
    QByteArray n19MassaGran = retornN19({"000001000001"});
    // Adds whole copies of the last 164-byte record until the limit is passed, so the records stay
    // aligned and size is the reason for the refusal rather than the format.
    n19MassaGran += n19MassaGran.right(164).repeated((kMidaMaximaRetorn - n19MassaGran.size()) / 164 + 1);

    const struct {
        const char* nom;
        QByteArray bytes;
        bool xml;
        const char* motiu;
    } casos[] = {
        {"100,000 attributes", capcalera + transaccio + atributs + peu, true,
         "L'element de la línia 1 té més de 32 atributs."},
        {"namespaces in scope", capcalera + transaccio + espais + peu, true,
         "A la línia 1 hi ha més de 32 espais de noms declarats alhora."},
        {"1.2 million levels, closed", fondaTancada, true,
         "L'element de la línia 1 és a més de 64 nivells de profunditat."},
        {"1.2 million levels, left open", capcalera + transaccio + obertes, true,
         "L'element de la línia 1 és a més de 64 nivells de profunditat."},
        {"internal entities", "<!DOCTYPE Document [<!ENTITY id 'A/0000000001'>]>" + capcalera +
                                  "<TxInfAndSts><OrgnlInstrId>&id;</OrgnlInstrId></TxInfAndSts>" + peu,
         true, "El fitxer declara un tipus de document (DOCTYPE, línia 1): un fitxer del banc no en porta."},
        {"a status report past 64 MB", massaGran, true,
         "El fitxer fa 65 MB: un fitxer de retorn del banc no pot passar de 64 MB."},
        {"a Norma 19 return past 64 MB", n19MassaGran, false,
         "El fitxer fa 65 MB: un fitxer de retorn del banc no pot passar de 64 MB."},
    };
    // The reason is compared word for word, so the texts above must change together with the
    // reader's. The generated files hold no line breaks, which is why each reason that names a
    // line says 1.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nom);
        try {
            c.xml ? LlegeixRetornXML(db(), c.bytes) : LlegeixRetornN19(db(), c.bytes);
            ADD_FAILURE() << "the file was read";
        } catch (const ErrorRetorn& error) {
            EXPECT_EQ(error.tipus(), ErrorRetorn::Tipus::Refusat);
            EXPECT_EQ(error.motiu(), QString::fromUtf8(c.motiu));
        }
    }
    // One byte less is read.
    massaGran.remove(capcalera.size() + transaccio.size(), 1);
    // With one filler space removed the report is exactly kMidaMaximaRetorn bytes long, so the
    // limit itself is still accepted.
    EXPECT_EQ(resum(LlegeixRetornXML(db(), massaGran)), "1 de 1: A/1");
    EXPECT_TRUE(retornats().isEmpty());
}

TEST_F(RetornBanc, TheProgressGoesFromStartToEndAndStopsTheReadingWhenAsked) {
    // A report in UTF-16 with its mark reads as its UTF-8 original does.
    const QString informe = QString::fromUtf8(llegeixFitxer(fixture("retorn_pain002.xml")));
    // WriteBom puts the byte order mark in front, which lets a reader recognise UTF-16 and its
    // byte order.
    QStringEncoder utf16(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    const QByteArray xml = utf16.encode(informe);
    const QByteArray n19 = retornN19({"000001000001", "000004000002"});
    for (const bool esXml : {true, false}) {
        SCOPED_TRACE(esXml ? "pain.002" : "Norma 19");
        // Runs the same progress checks over both readers. Inside this loop the name hides the
        // llegeix that other tests use to load receipts.
        const auto llegeix = [&](const ProgresRetorn& progres) {
            return esXml ? LlegeixRetornXML(db(), xml, progres) : LlegeixRetornN19(db(), n19, progres);
        };
        std::vector<std::pair<int64_t, int64_t>> avisos;
        // The callback receives the work done and the total, and returns true to go on. It must be
        // called outside any transaction, so that a slow or re-entrant caller does not hold one
        // open.
        const RetornLlegit r = llegeix([&](int64_t fet, int64_t total) {
            EXPECT_FALSE(db().inTransaction()) << "told with the reading's transaction open";
            avisos.emplace_back(fet, total);
            return true;
        });
        EXPECT_EQ(resum(r), esXml ? "2 de 5: A/1,A/3" : "2 de 2: A/1,A/4");
        // At least two notices are needed before front() and back() are used, and they make the
        // first and last stopping points below two different calls.
        ASSERT_GE(avisos.size(), 2u);
        EXPECT_EQ(avisos.front().first, 0);
        EXPECT_EQ(avisos.back().first, avisos.back().second);
        EXPECT_GT(avisos.back().second, 0);
        // Progress may repeat a value but must never go back.
        for (size_t i = 1; i < avisos.size(); ++i) EXPECT_LE(avisos[i - 1].first, avisos[i].first);

        // Stopped at the start or at the very end: the reading gives nothing.
        for (const size_t atura : {size_t{0}, avisos.size() - 1}) {
            size_t vegada = 0;
            try {
                // Returns false on the call whose index equals atura and true on the ones before
                // it. Stopping at the last index relies on a second reading giving as many notices
                // as the first, and it shows that even a refusal at 100% discards the result.
                llegeix([&](int64_t, int64_t) { return vegada++ != atura; });
                ADD_FAILURE() << "the reading went on";
            } catch (const ErrorRetorn& error) {
                EXPECT_EQ(error.tipus(), ErrorRetorn::Tipus::Cancellat);
            }
            EXPECT_FALSE(db().inTransaction());
        }
    }
    EXPECT_TRUE(retornats().isEmpty());
}

TEST_F(RetornBanc, NoExternalEntityIsEverFetched) {
    // A local file that holds a real receipt's identifier, and an address served on loopback.
    const QString secret = t.temp.file(QStringLiteral("secret.txt"));
    {
        // The inner block destroys the QFile, which closes it and flushes the text to disk before
        // anything could read it.
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("A/0000000001");
    }
    QProcess servidor;
    // The server offers its working directory, so secret.txt would really be delivered if the
    // remote entity were fetched.
    servidor.setWorkingDirectory(t.temp.path());
    // Port 0 lets the system pick a free one, and -u turns off Python's output buffering so that
    // the line naming the port arrives at once.
    servidor.start(QStringLiteral(SYSTEM_PYTHON3), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                                  QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(servidor.waitForStarted());
    QString port;
    // Waits up to about ten seconds, in steps of 100 ms. peek leaves the output in the buffer, so
    // a line that arrives in pieces is matched again from its beginning.
    for (int i = 0; i < 100 && port.isEmpty(); ++i) {
        servidor.waitForReadyRead(100);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("port (\\d+)")).match(QString::fromUtf8(servidor.peek(4096)));
        if (m.hasMatch()) port = m.captured(1);
    }
    ASSERT_FALSE(port.isEmpty()) << "the loopback server did not start";

    // Three ways out are tried: a local file, a remote general entity, and a parameter entity that
    // a loading parser would fetch while still in the DOCTYPE. Had either general entity been
    // expanded, its transaction would name receipt A/1.
    const QByteArray informe =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE Document [\n"
        "  <!ENTITY local SYSTEM \"file://" + secret.toUtf8() + "\">\n"
        "  <!ENTITY remot SYSTEM \"http://127.0.0.1:" + port.toUtf8() + "/secret.txt\">\n"
        "  <!ENTITY % param SYSTEM \"http://127.0.0.1:" + port.toUtf8() + "/dtd\">\n"
        "  %param;\n"
        "]>\n"
        "<Document><CstmrPmtStsRpt><OrgnlPmtInfAndSts>"
        "<TxInfAndSts><OrgnlInstrId>&local;</OrgnlInstrId></TxInfAndSts>"
        "<TxInfAndSts><OrgnlInstrId>&remot;</OrgnlInstrId></TxInfAndSts>"
        "</OrgnlPmtInfAndSts></CstmrPmtStsRpt></Document>";
    const QString cami = t.temp.file(QStringLiteral("retorn.xml"));
    {
        QFile f(cami);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(informe);
    }
    EXPECT_TRUE(benFormat(cami));
    try {
        const RetornLlegit r = LlegeixRetornXML(db(), informe);
        EXPECT_EQ(r.processats, 0);
        // Marks whatever was read, so that a receipt found through an entity would also show up in
        // the table check below.
        MarcaRetornats(db(), r.rebuts, QDate(2026, 12, 20));
    } catch (const ErrorRetorn&) {
        // Refusing the file is as good: nothing is read either way.
    }
    EXPECT_TRUE(retornats().isEmpty());
    // The server is stopped first so that its log is complete when it is read. Python's
    // http.server writes a line to standard error for each request, and a fetch would appear there
    // as GET.
    servidor.terminate();
    servidor.waitForFinished(5000);
    EXPECT_FALSE(QString::fromUtf8(servidor.readAllStandardError()).contains(QStringLiteral("GET")))
        << "the loopback server was asked for something";
}

}  // namespace
}  // namespace orvalda::test
