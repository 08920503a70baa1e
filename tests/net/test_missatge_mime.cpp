// The text side of a mail message: preparation of the text, header words and
// their charsets, the Date header and boundary, the rewriting of an HTML
// text's picture references; and the gathering of a server's replies.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "net/missatge_mime.h"
#include "net/respostes_servidor.h"

using namespace orvalda;
using namespace orvalda::missatge;

TEST(PrepareMessageText, LineEndsStuffingAndLongLines) {
    const QString longLine(2000, 'x');
    struct Case {
        QString text, prepared;
    } cases[] = {
        {"", ""},
        {"Hola", "Hola"},
        {".", ".."},
        {"a\r\n.b\r\n..c", "a\r\n..b\r\n...c"},
        // Lone LF and lone CR are line ends too: LF "." LF must not end DATA.
        {"a\n.\nb", "a\r\n..\r\nb"},
        {"a\rb\r\n\nc", "a\r\nb\r\n\r\nc"},
        {longLine, QString(998, 'x') + "\r\n" + QString(998, 'x') + "\r\n" + QString(4, 'x')},
        // A break after the last blank within the limit; a piece that begins
        // with "." is stuffed as well.
        {QString(990, 'a') + " " + QString(20, 'b'), QString(990, 'a') + " \r\n" + QString(20, 'b')},
        {QString(997, 'a') + " ." + QString(10, 'b'), QString(997, 'a') + " \r\n.." + QString(10, 'b')},
    };
    for (const Case& c : cases) EXPECT_EQ(PrepareMessageText(c.text), c.prepared) << c.text.left(40).toStdString();
}

TEST(EncodeHeaderText, PlainQuotedAndEncodedWords) {
    struct Case {
        QString text;
        bool quote;
        QString encoded;
    } cases[] = {
        {"Factures de març", false, "=?ISO-8859-1?Q?Factures_de_mar=E7?="},
        {"Hola", false, "Hola"},
        {"Hola", true, "\"Hola\""},
        // Quotes and backslashes inside a quoted string are escaped.
        {"Anna \"la\" C:\\", true, "\"Anna \\\"la\\\" C:\\\\\""},
        {QString::fromUtf8("Còpia"), false, "=?ISO-8859-1?Q?C=F2pia?="},
        {QString::fromUtf8("Còpia"), true, "=?ISO-8859-1?Q?C=F2pia?="},
        {QString::fromUtf8("Preu de la plaça: 5 = cinc? sí_no"), false,
         "=?ISO-8859-1?Q?Preu_de_la_pla=E7a:_5_=3D_cinc=3F_s=ED=5Fno?="},
        // The B form when it is shorter.
        {QString::fromUtf8("àèìòù"), false, "=?ISO-8859-1?B?4Ojs8vk=?="},
        // A character Latin-1 lacks: the bytes are Windows-1252 and say so.
        {QString::fromUtf8("Import: 12,00 €"), false, "=?windows-1252?Q?Import:_12,00_=80?="},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeHeaderText(c.text, c.quote), c.encoded) << c.text.toStdString();
}

TEST(EncodeHeaderText, LongSubjectsFoldIntoWordsOf54To56Characters) {
    const QString subject = QString::fromUtf8("Còpia de seguretat de la base de dades del pàrquing, feta el dilluns a la nit");
    const QString encoded = EncodeHeaderText(subject, false);
    const QStringList words = encoded.split("\r\n\t");
    ASSERT_GT(words.size(), 1);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        ASSERT_TRUE(word.startsWith("=?ISO-8859-1?Q?") && word.endsWith("?=")) << word.toStdString();
        const qsizetype length = word.size() - 17;
        EXPECT_GT(length, 0);
        if (i + 1 < words.size()) {
            EXPECT_GE(length, 54);
            EXPECT_LE(length, 56);
        }
    }
}

TEST(Charset, Latin1TextsKeepTheirNameOthersSayWindows1252) {
    EXPECT_EQ(CharsetFor("Bon dia"), "iso-8859-1");
    EXPECT_EQ(CharsetFor(QString::fromUtf8("Plaça")), "iso-8859-1");
    EXPECT_EQ(CharsetFor(QString::fromUtf8("Import: 12,00 €")), "windows-1252");
    EXPECT_FALSE(HasEightBitCharacters("~ plain"));
    EXPECT_TRUE(HasEightBitCharacters(QString(QChar(127))));
    EXPECT_TRUE(HasEightBitCharacters(QString::fromUtf8("€")));
}

TEST(DateAndBoundary, FromTheClock) {
    const QDateTime at(QDate(2005, 3, 1), QTime(9, 5, 7));
    EXPECT_EQ(DateHeader(at, "+0100"), "Date: Tue, 1 Mar 2005 09:05:07 +0100\r\n");
    EXPECT_EQ(DateHeader(QDateTime(QDate(2024, 12, 29), QTime(23, 59, 59)), "-0330"),
              "Date: Sun, 29 Dec 2024 23:59:59 -0330\r\n");
    EXPECT_EQ(Boundary(QDateTime(QDate(2005, 3, 1), QTime(12, 0))), "----_=_NextPart_000_0000960C.02FAF080");
    EXPECT_EQ(TimeZoneText(-(3 * 3600 + 1800)), "-0330");
    EXPECT_EQ(TimeZoneText(0), "+0000");
    EXPECT_EQ(TimeZoneText(19800), "+0530");
}

TEST(LinkEmbeddedFiles, TagReferencesBecomeContentIdentifiers) {
    QString html = "<p>Vegeu logo.png</p><img src=\"/home/anna/Imatges/Logo.PNG\" alt=x><a href=plànol.pdf>p</a>";
    QList<bool> embedded;
    EXPECT_TRUE(LinkEmbeddedFiles(html, {"logo.png", "plànol.pdf", "factura.pdf"}, embedded));
    EXPECT_EQ(html, "<p>Vegeu logo.png</p><img src=\"cid:logo.png\" alt=x><a href=cid:plànol.pdf>p</a>");
    EXPECT_EQ(embedded, (QList<bool>{true, true, false}));

    QString text = "logo.png is attached";
    EXPECT_FALSE(LinkEmbeddedFiles(text, {"logo.png"}, embedded));
    EXPECT_EQ(text, "logo.png is attached");
}

TEST(RespostesServidor, WholeRepliesHoweverTheyArrive) {
    RespostesServidor replies;
    replies.reset(RespostesServidor::Protocol::SMTP);
    // A multi-line EHLO answer cut in the middle of its lines.
    for (const char* piece : {"250-peer.te", "st\r\n250-AUTH LO", "GIN PLAIN\r", "\n250 HELP\r\n220 next\n"})
        ASSERT_TRUE(replies.append(piece));
    EXPECT_EQ(replies.next(), "250-peer.test\r\n250-AUTH LOGIN PLAIN\r\n250 HELP\r\n");
    EXPECT_EQ(replies.next(), "220 next\r\n");
    EXPECT_EQ(replies.next(), std::nullopt);
    ASSERT_TRUE(replies.append("hello"));
    EXPECT_EQ(replies.next(), std::nullopt);
    ASSERT_TRUE(replies.append(" there\r\n"));
    EXPECT_EQ(replies.next(), "hello there\r\n");

    // POP3: one line, or a list up to "." when asked for.
    replies.reset(RespostesServidor::Protocol::POP3);
    replies.expectList();
    ASSERT_TRUE(replies.append("+OK\r\nUSER\r\nST"));
    EXPECT_EQ(replies.next(), std::nullopt);
    ASSERT_TRUE(replies.append("LS\r\n.\r\n+OK ready\r\n"));
    EXPECT_EQ(replies.next(), "+OK\r\nUSER\r\nSTLS\r\n.\r\n");
    EXPECT_EQ(replies.next(), "+OK ready\r\n");
    replies.expectList();
    ASSERT_TRUE(replies.append("-ERR unknown command\r\n"));
    EXPECT_EQ(replies.next(), "-ERR unknown command\r\n");
}

TEST(RespostesServidor, EndlessLinesAndRepliesAreCut) {
    RespostesServidor replies;
    replies.reset(RespostesServidor::Protocol::SMTP);
    const QByteArray full(RespostesServidor::kMaxLineLength, 'x');
    EXPECT_TRUE(replies.append(full + "\r"));
    EXPECT_TRUE(replies.append("\n"));
    EXPECT_EQ(replies.next()->size(), RespostesServidor::kMaxLineLength + 2);
    EXPECT_FALSE(replies.append(full + "x"));
    replies.reset(RespostesServidor::Protocol::SMTP);
    bool accepted = true;
    for (int i = 0; i < 1000 && accepted; ++i) accepted = replies.append("250-" + QByteArray(200, 'y') + "\r\n");
    EXPECT_FALSE(accepted);
}
