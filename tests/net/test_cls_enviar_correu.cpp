// The mail sender's public face without a server: defaults, setter rules,
// the failure list as `Send` raises it before connecting, address checks and
// the persistent settings.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QFile>

#include "mail_sender_fixture.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// A message that passes every check, to a server that must never be reached.
void fillValid(clsEnviarCorreu& sender) {
    // Level 0 stores a host as given: HostChecksByLevel shows that even a name without a dot is
    // taken there. It is set before the host so that tests built on this helper do not depend on a
    // lookup.
    sender.setSMTPHostValidation(0);
    sender.setSMTPHost("127.0.0.1");
    sender.setFrom("caixa@parquing.test");
    sender.setRecipient("anna@client.test");
    // One try and a one second wait keep a test short if a message got past the checks and Send
    // did try to connect.
    sender.setConnectRetry(1);
    sender.setConnectTimeout(1);
}

}  // namespace

TEST_F(MailSenderTest, DefaultsWithoutStoredSettings) {
    auto sender = makeSender();
    EXPECT_EQ(sender->SMTPPort(), 25);
    EXPECT_EQ(sender->SMTPHostValidation(), 3);
    EXPECT_EQ(sender->EmailAddressValidation(), 1);
    EXPECT_EQ(sender->ConnectTimeout(), 30);
    EXPECT_EQ(sender->MessageTimeout(), 60);
    EXPECT_EQ(sender->ConnectRetry(), 4);
    EXPECT_EQ(sender->EncodeType(), 0);
    EXPECT_EQ(sender->Priority(), 3);
    EXPECT_EQ(sender->Delimiter(), ";");
    EXPECT_FALSE(sender->PersistentSettings());
    // The text comes from the fixture's clock and not from the computer's time zone, so the result
    // is the same wherever the test runs.
    EXPECT_EQ(sender->TimeZone(), "+0100");
}

TEST_F(MailSenderTest, TimeZoneTextIsTakenAtCreation) {
    // The offset is -12600 seconds, three hours and a half behind UTC. The sign belongs to the
    // whole text, so hours and minutes are both written as positive numbers: -0330, not -03-30.
    clock.set(QDateTime(QDate(2024, 7, 1), QTime(10, 0), Qt::OffsetFromUTC, -(3 * 3600 + 1800)));
    EXPECT_EQ(makeSender()->TimeZone(), "-0330");
    // A zero offset takes the plus sign.
    clock.set(QDateTime(QDate(2024, 7, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(makeSender()->TimeZone(), "+0000");
}

TEST_F(MailSenderTest, RejectedValuesKeepThePreviousOne) {
    auto sender = makeSender();
    // The setters treat a bad value in two ways. 21 retries and a timeout of 0 are refused and the
    // defaults 4 and 30 stay, while -90 loses its sign and is stored as 90, and the delimiter
    // loses its blank.
    sender->setConnectRetry(21);
    sender->setConnectTimeout(0);
    sender->setMessageTimeout(-90);
    sender->setDelimiter(", ");
    EXPECT_EQ(sender->ConnectRetry(), 4);
    EXPECT_EQ(sender->ConnectTimeout(), 30);
    EXPECT_EQ(sender->MessageTimeout(), 90);
    EXPECT_EQ(sender->Delimiter(), ",");
    // The delimiter set above is now a comma, so this text is split at the comma and joined again
    // without the blank.
    sender->setRecipient("a@b.test, c@d.test");
    EXPECT_EQ(sender->Recipient(), "a@b.test,c@d.test");
    // A content base is completed rather than refused: the scheme is put in front, the backslash
    // becomes a slash and a closing slash is added.
    sender->setContentBase("www.parquing.test\\fotos");
    EXPECT_EQ(sender->ContentBase(), "http://www.parquing.test/fotos/");
}

// Setters do not report a bad value themselves. They add a text to a list, and Send raises that
// list as one event before it connects.
TEST_F(MailSenderTest, PendingFailuresAreRaisedOnceBySendAndNothingIsSent) {
    auto sender = makeSender();
    fillValid(*sender);
    sender->setSMTPPort(0);
    EXPECT_EQ(sender->SMTPPort(), 25);
    sender->setRecipient("anna@client.test;");  // an empty last address
    sender->setRecipient("anna@client.test;");  // the same failure twice, listed once
    // Two at signs here and a domain without a dot on the next line fail the address check. Each
    // list has its own failure text, so the report tells Cc from Bcc.
    sender->setCcRecipient("x@@y.test");
    sender->setBccRecipient("nodot@localhost");
    sender->setAttachment(folder.file("missing.pdf"));
    sender->Send();
    // A single event carries all the texts, in the order in which the setters first failed, each
    // ended by CR LF. Comparing the whole log also shows that no status event came before it, so
    // no connection was announced.
    EXPECT_EQ(events.log, QStringList{"SendFailed: Invalid Remote Port\r\n"
                                      "Missing or Invalid Recipient E-mail Address\r\n"
                                      "Invalid Cc: Recipient E-mail Address\r\n"
                                      "Invalid Bcc: Recipient E-mail Address\r\n"
                                      "The file you tried to attach does not exist\r\n"});

    // Good values clear their own texts; the list starts empty after a report.
    events.log.clear();
    sender->setSMTPPort(587);
    // An empty list is not an invalid address: these three calls add no text of their own. The
    // lack of any recipient is noticed by Send, which is why that text comes last in the report.
    sender->setRecipient("");
    sender->setCcRecipient("");
    sender->setBccRecipient("");
    sender->setAttachment("");
    sender->setFrom("");
    // Neither value is wrong alone. The failure comes from asking for HTML together with encode
    // type 1.
    sender->setAsHTML(true);
    sender->setEncodeType(1);
    sender->Send();
    EXPECT_EQ(events.log, QStringList{"SendFailed: Missing or Invalid Sender E-mail Address\r\n"
                                      "Sending HTML requires MIME encoding\r\n"
                                      "No Recipient E-mail Address Specified\r\n"});
}

// The limit holds for To, Cc and Bcc together: each list here is well below a hundred, and only
// their sum of 101 is too many.
TEST_F(MailSenderTest, AHundredRecipientsAtMost) {
    auto sender = makeSender();
    fillValid(*sender);
    QStringList addresses;
    for (int i = 0; i < 101; ++i) addresses << QString("r%1@client.test").arg(i);
    // r0 to r59 go to To, r60 to r89 to Cc and the remaining eleven, r90 to r100, to Bcc: 60 + 30
    // + 11 = 101.
    sender->setRecipient(addresses.mid(0, 60).join(';'));
    sender->setCcRecipient(addresses.mid(60, 30).join(';'));
    sender->setBccRecipient(addresses.mid(90).join(';'));
    sender->Send();
    EXPECT_EQ(events.log, QStringList{"SendFailed: Too many recipients\r\n"});
}

TEST_F(MailSenderTest, AddressChecks) {
    auto sender = makeSender();
    // The check is looser than the mail standards. It wants one at sign with a dotted name or
    // number after it; an empty part before the sign passes, and so do blanks around the domain.
    struct Case {
        const char* address;
        bool valid;
    } cases[] = {
        {"anna@client.test", true}, {"@client.test", true},       {"anna@10.0.0.1", true},
        {"anna@240.0.0.1", true},   {"anna@localhost", false},    {"a@b@c.test", false},
        {"anna.client.test", false}, {"anna@", false},            {"anna@ client.test ", true},
    };
    for (const Case& c : cases) EXPECT_EQ(sender->IsValidEmailAddress(c.address), c.valid) << c.address;
    // Lone CR or LF in an address cannot start a new command.
    sender->setRecipient("anna@client.test\r;joan@client.test\nRCPT TO:<x@y.test>; \tpere@client.test\r\n");
    // Blanks, tabs and line breaks around an address are dropped. The line feed inside the second
    // one is removed too, so the text after it stays joined to joan's address on the same line.
    EXPECT_EQ(sender->Recipient(), "anna@client.test;joan@client.testRCPT TO:<x@y.test>;pere@client.test");
}

TEST_F(MailSenderTest, HostChecksByLevel) {
    auto sender = makeSender();
    sender->setSMTPHostValidation(3);
    sender->setSMTPHost("  127.0.0.1 ");
    EXPECT_EQ(sender->SMTPHost(), "127.0.0.1");
    sender->setSMTPHost("");
    EXPECT_EQ(sender->SMTPHost(), "");
    // Level 1 judges the form of a name: one with a dot is accepted although the ending .test is
    // reserved and does not exist in public DNS.
    sender->setSMTPHostValidation(1);
    sender->setSMTPHost("smtp.parquing.test");
    // The SMTP validation level governs the POP3 host too. The refused name leaves the earlier
    // value, here still empty.
    sender->setPOP3Host("nodot");
    EXPECT_EQ(sender->POP3Host(), "");
    sender->setSMTPHost("nodot");
    EXPECT_EQ(sender->SMTPHost(), "smtp.parquing.test");
    // A stricter level checks the stored host again and keeps it either way.
    sender->setSMTPHostValidation(0);
    sender->setSMTPHost("nodot");
    // Raising the level records a failure for the stored name but does not erase it, so the
    // property still reads "nodot" while Send refuses to go on.
    sender->setSMTPHostValidation(1);
    EXPECT_EQ(sender->SMTPHost(), "nodot");
    sender->setFrom("caixa@parquing.test");
    sender->setRecipient("anna@client.test");
    sender->Send();
    // The POP3 text comes first because that setter failed first. The SMTP host failed twice at
    // level 1, once when set and once when checked again, yet its text is listed once.
    EXPECT_EQ(events.log, QStringList{"SendFailed: Invalid or Missing POP3 Host Name\r\n"
                                      "Invalid or Missing SMTP Host Name\r\n"});
}

TEST_F(MailSenderTest, PersistentSettingsAreWrittenReadBackAndNeverHoldThePassword) {
    {
        // The first sender lives in its own block, so it is gone before the stored values are read
        // and before a second one is made.
        auto sender = makeSender();
        sender->setSMTPPort(2525);  // not kept: persistence is off
        EXPECT_EQ(storedSetting("RemotePort"), "<missing>");
        sender->setPersistentSettings(true);
        // The level goes down before the hosts are set, so both names are stored without being
        // looked up.
        sender->setSMTPHostValidation(0);
        sender->setSMTPHost("smtp.parquing.test");
        sender->setPOP3Host("pop.parquing.test");
        sender->setSMTPPort(587);
        sender->setFrom(" caixa@parquing.test ");
        sender->setFromDisplayName(" Caixa ");
        sender->setUserName("caixa");
        sender->setPassword("s3cret-pass");
        sender->setUseAuthentication(true);
        sender->setUsePopAuthentication(true);
        sender->setConnectTimeout(12);
        sender->setMessageTimeout(-45);
        sender->setConnectRetry(2);
        sender->setEncodeType(1);
        sender->setEmailAddressValidation(0);
    }
    // True is stored as -1, and numbers and texts are stored as the setters left them: -45 became
    // 45 and the sender's address lost its outer blanks.
    const QStringList expected{"PersistentSettings=-1", "RemoteHost=smtp.parquing.test", "Pop3Host=pop.parquing.test",
                               "RemotePort=587", "From=caixa@parquing.test", "FromDisplayName=Caixa",
                               "Username=caixa", "UseAuthentication=-1", "UsePopAuthentication=-1",
                               "ConnectTimeout=12", "MessageTimeout=45", "ConnectRetry=2", "EncodeType=1",
                               "EmailValidation=0", "SMTPHostValidation=0"};
    for (const QString& pair : expected) EXPECT_EQ(storedSetting(pair.section('=', 0, 0)), pair.section('=', 1));
    QFile ini(folder.file("user/Correvan.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The search covers the whole file, so the password would be found under whatever key it had
    // been written.
    EXPECT_FALSE(ini.readAll().contains("s3cret"));
    {
        // A new sender finds persistence switched on in the store and takes its values from there.
        // The password alone starts empty and has to be set again.
        auto sender = makeSender();
        EXPECT_TRUE(sender->PersistentSettings());
        EXPECT_EQ(sender->SMTPHost(), "smtp.parquing.test");
        EXPECT_EQ(sender->SMTPPort(), 587);
        EXPECT_EQ(sender->from(), "caixa@parquing.test");
        EXPECT_EQ(sender->UserName(), "caixa");
        EXPECT_EQ(sender->Password(), "");
        EXPECT_TRUE(sender->UseAuthentication());
        EXPECT_EQ(sender->ConnectTimeout(), 12);
        EXPECT_EQ(sender->EncodeType(), 1);
        EXPECT_EQ(sender->EmailAddressValidation(), 0);
        // Switching persistence off is itself stored, as 0, so the next sender starts from the
        // defaults again.
        sender->setPersistentSettings(false);
    }
    EXPECT_EQ(storedSetting("PersistentSettings"), "0");
    auto fresh = makeSender();
    EXPECT_EQ(fresh->SMTPHost(), "");
    EXPECT_EQ(fresh->SMTPPort(), 25);
}

TEST_F(MailSenderTest, AnAttachmentListStopsAtTheFirstMissingFile) {
    QFile first(folder.file("primer.txt"));
    ASSERT_TRUE(first.open(QIODevice::WriteOnly));
    first.write(QByteArray(1000, 'a'));
    // Closing writes out what QFile still buffers; the size on disk must be 1000 before the sender
    // looks at it.
    first.close();
    auto sender = makeSender();
    sender->setAttachment(folder.file("primer.txt") + ";" + folder.file("segon.txt"));
    EXPECT_EQ(sender->Attachment(), folder.file("primer.txt") + ";" + folder.file("segon.txt"));
    // The first file's size counts in the estimate: (1000 * 4) / 3 and its lines.
    const qint64 withFirst = sender->EstimateMessageSize();
    // Both estimates come from the same sender, so the attachment is all that differs: 1333 + 42 +
    // 34 + 20 + 364 + 290 = 2083.
    sender->setAttachment("");
    EXPECT_EQ(withFirst - sender->EstimateMessageSize(), 1333 + 42 + 17 * 2 + 2 * 10 + 182 * 2 + 290);
}

TEST_F(MailSenderTest, NoServerAndNoMailExchangerFound) {
    TempFolder config;
    QFile resolver(config.file("resolv.conf"));
    ASSERT_TRUE(resolver.open(QIODevice::WriteOnly));
    // Opened for writing and closed at once, the file exists but names no server, so the lookup
    // fails without asking the network.
    resolver.close();
    MailNetwork network;
    network.mxLookup.resolverConfig = config.file("resolv.conf");
    auto sender = makeSender(network);
    fillValid(*sender);
    // With no host set, Send first looks for a mail exchanger itself. The missing host becomes a
    // failure after that search has found nothing, which gives the order of the three events.
    sender->setSMTPHost("");
    sender->Send();
    EXPECT_EQ(events.log, (QStringList{"Status: Performing MX Query", "Status: No DNS entries found, MX Query cannot contine.",
                                       "SendFailed: Invalid or Missing SMTP Host Name\r\n"}));
}
