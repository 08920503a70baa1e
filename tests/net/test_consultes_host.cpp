// The mail sender's lookups: content types against the system's table (read
// by Python as the reference), host names against the system's resolver,
// the echo on loopback in a network namespace of the test's own, and the MX
// lookup's status texts.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "child_process.h"
#include "dns_peers.h"
#include "net/consultes_host.h"
#include "support/temp_folder.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// The fallback is the caller's own: GetContentType returns it unchanged when the table has no
// answer.
const QString kDefault = QStringLiteral("application/octet-stream");

QByteArray runPython(const QString& script) { return programOutput(SYSTEM_PYTHON3, {"-c", script}); }

// Linux lets a program open an ICMP datagram socket without privileges if its group is within
// ping_group_range. Opening one is the whole test; nothing is sent.
bool unprivilegedEchoAllowed() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

int systemPing(const QString& address) {
    QProcess ping;
    // One request and one second for the reply; exit code 0 means that an answer came. The five
    // seconds below leave ping time to end by itself.
    ping.start("ping", {"-c", "1", "-W", "1", address});
    ping.waitForFinished(5000);
    return ping.exitCode();
}

}  // namespace

TEST(ContentType, AgreesWithTheSystemTable) {
    modMXQuery lookup;
    // The content type needs neither the MX lookup nor a status receiver, so a default lookup and
    // an empty callback will do.
    ConsultesHost host(lookup, {});
    // Only the text after the last dot counts, in any case: PDF here, not 2024. A name without a
    // dot, or with nothing after it, gets the fallback.
    EXPECT_EQ(host.GetContentType("factura.2024.PDF", kDefault), "application/pdf");
    EXPECT_EQ(host.GetContentType("llegiu.txt", kDefault), "text/plain");
    EXPECT_EQ(host.GetContentType("informe", kDefault), kDefault);
    EXPECT_EQ(host.GetContentType("informe.", kDefault), kDefault);
    EXPECT_EQ(host.GetContentType("dades.desconegut", kDefault), kDefault);

    // Python's reading of the same table, every entry (the extensions the
    // table lists twice included).
    const QByteArray table = runPython(
        "import mimetypes\n"
        "m = mimetypes.MimeTypes()\n"
        "m.types_map = ({}, {}); m.types_map_inv = ({}, {})\n"
        "m.read('/etc/mime.types')\n"
        "for ext, t in sorted(m.types_map[True].items()): print(ext[1:] + '\\t' + t)\n");
    // The script empties Python's built-in types first, so only the system table speaks. Each line
    // is an extension without its dot, a tab and the type; trimming drops the last newline, which
    // would otherwise give an empty entry.
    const QList<QByteArray> lines = table.trimmed().split('\n');
    // If Python failed there would be next to no lines, and the loop below would prove nothing.
    ASSERT_GT(lines.size(), 500);
    int checked = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        ASSERT_EQ(fields.size(), 2);
        const QString extension = QString::fromUtf8(fields[0]);
        // Entries like "pcf.Z": the name's last extension is what is looked up.
        if (extension.contains('.')) continue;
        EXPECT_EQ(host.GetContentType("fitxer." + extension, kDefault), QString::fromUtf8(fields[1]))
            << extension.toStdString();
        ++checked;
    }
    // Counts the entries really compared, as those with a dot inside were skipped.
    EXPECT_GT(checked, 1000);
}

TEST(ContentType, ExactCaseFirstThenAnyCase) {
    TempFolder dir;
    QFile f(dir.file("mime.types"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# a table of our own\n"
            "text/upper\tDAT\n"
            "text/lower dat   # a comment text/not\n"
            "text/later dades\n"
            "text/override dades\n");
    f.close();
    modMXQuery lookup;
    ConsultesHost host(lookup, {}, dir.file("mime.types"));
    EXPECT_EQ(host.GetContentType("a.DAT", kDefault), "text/upper");
    EXPECT_EQ(host.GetContentType("a.dat", kDefault), "text/lower");
    // Neither spelling in the table matches "Dat" exactly, so the search without regard to case
    // decides, and the lower case entry answers.
    EXPECT_EQ(host.GetContentType("a.Dat", kDefault), "text/lower");
    // Two lines give the same extension; the later one wins.
    EXPECT_EQ(host.GetContentType("a.dades", kDefault), "text/override");
    EXPECT_EQ(host.GetContentType("a.not", kDefault), kDefault);
    // A table that cannot be read is no error for the caller: every name simply gets the fallback.
    ConsultesHost noTable(lookup, {}, dir.file("missing"));
    EXPECT_EQ(noTable.GetContentType("a.pdf", kDefault), kDefault);
}

TEST(HostLookup, AddressesAndThisComputersName) {
    QProcess hostname;
    hostname.start("hostname", QStringList{});
    ASSERT_TRUE(hostname.waitForFinished(5000));
    const QString own = QString::fromLocal8Bit(hostname.readAllStandardOutput().trimmed());
    EXPECT_EQ(ConsultesHost::GetIPHost(), own);

    // The name is passed by reference and changed: the blanks are gone after the call.
    QString name = "  localhost\t";
    EXPECT_EQ(ConsultesHost::GetIPAddress(name), "127.0.0.1");
    EXPECT_EQ(name, "localhost");

    // An empty name stands for this computer, and the call writes the computer's own name into it.
    // Python resolves the same name as the reference.
    QString empty;
    const QString expected =
        QString::fromLatin1(runPython("import socket\nprint(socket.gethostbyname(socket.gethostname()))").trimmed());
    EXPECT_EQ(ConsultesHost::GetIPAddress(empty), expected);
    EXPECT_EQ(empty, own);
}

TEST(HostLookup, IsIPAddress) {
    // Four numbers, the first up to 239 and the others up to 255. Blanks within a part and a minus
    // sign are accepted.
    for (const char* yes : {"127.0.0.1", "239.255.255.255", " 10. 0.0.1", "-1.2.3.4"}) EXPECT_TRUE(IsIPAddress(yes)) << yes;
    // One step over each limit, then too few and too many parts, letters, and an empty part.
    for (const char* no : {"240.0.0.1", "1.2.3.256", "1.2.3", "1.2.3.4.5", "a.b.c.d", "1..2.3", ""})
        EXPECT_FALSE(IsIPAddress(no)) << no;
}

// In this process: an echo exactly where the system lets an ordinary
// program open an echo socket, as the system's ping shows.
TEST(Ping, OnLoopbackWhereTheSystemAllowsIt) {
    QString host = "127.0.0.1", roundTrip, size;
    bool matches = false;
    const bool allowed = unprivilegedEchoAllowed();
    EXPECT_EQ(ConsultesHost::Ping(host, roundTrip, size, matches), allowed);
    if (allowed) {
        EXPECT_EQ(systemPing("127.0.0.1"), 0);
    } else {
        EXPECT_EQ(host, "0.0.0.0");
        EXPECT_EQ(size, "0 bytes");
    }
}

// In a network namespace of its own, where the test may allow echo sockets
// and silence the echo: the answer and its absence.
TEST(Ping, AnswerAndSilenceInANamespaceOfItsOwn) {
    // The test plays two parts. Without the variable it starts itself again inside a new
    // namespace; with it, it is that inner run and does the real checks.
    if (qEnvironmentVariableIsSet("ORVALDA_PING_NAMESPACE")) {
        QString host = "localhost", roundTrip, size;
        bool matches = false;
        // The system's ping must work first, or a failure below could be the namespace's and not
        // Ping's.
        ASSERT_EQ(systemPing("127.0.0.1"), 0);
        EXPECT_TRUE(ConsultesHost::Ping(host, roundTrip, size, matches));
        EXPECT_EQ(host, "127.0.0.1");
        EXPECT_EQ(size, "32 bytes");
        EXPECT_TRUE(matches);
        EXPECT_LT(roundTrip.toInt(), 255);

        QFile ignore("/proc/sys/net/ipv4/icmp_echo_ignore_all");
        ASSERT_TRUE(ignore.open(QIODevice::WriteOnly));
        ignore.write("1\n");
        // Closing hands the buffered text to the kernel, so the echo is silenced before the next
        // ping.
        ignore.close();
        ASSERT_NE(systemPing("127.0.0.1"), 0);
        host = "127.0.0.1";
        matches = false;
        // roundTrip and size still hold the first answer here, so the zeros below show that a
        // failed call overwrites them.
        EXPECT_FALSE(ConsultesHost::Ping(host, roundTrip, size, matches));
        EXPECT_EQ(host, "0.0.0.0");
        EXPECT_EQ(roundTrip, "0");
        EXPECT_EQ(size, "0 bytes");
        EXPECT_FALSE(matches);
        // The inner run ends here; going on would start yet another namespace.
        return;
    }
    // The command opens echo sockets to every group inside the namespace, which has its own copy
    // of this setting.
    const NamespaceRun run = runInOwnNetworkNamespace(
        "Ping.AnswerAndSilenceInANamespaceOfItsOwn", "ORVALDA_PING_NAMESPACE",
        "echo '0 2147483647' > /proc/sys/net/ipv4/ping_group_range", 20000);
    if (!run.ran) GTEST_SKIP() << "no network namespace of our own here: " << run.output.trimmed().toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

TEST(MXQueryStatus, TellsWhatItDoesAndWhyItFailed) {
    // Two exchangers with preferences 10 and 20: the lower number is preferred, so mx.mail.test is
    // the expected answer.
    DnsPeer peer(QJsonObject{{"mail.test", QJsonObject{{"kind", "mx"}, {"records", QJsonArray{QJsonArray{10, "mx.mail.test"}, QJsonArray{20, "backup.mail.test"}}}}}});
    modMXQuery::Settings settings;
    QStringList statuses;
    // Both blocks add to the same list, so the final comparison covers the order of the messages
    // across the two lookups.
    const auto record = [&statuses](const QString& s) { statuses << s; };
    {
        QTemporaryDir config;
        settings.resolverConfig = writeResolverConfig(config, "nameserver 127.0.0.1\ndomain mail.test\n");
        settings.port = peer.port();
        modMXQuery lookup(settings);
        ConsultesHost host(lookup, record);
        // With no domain given, the one in the resolver configuration is used, and the status text
        // names none.
        EXPECT_EQ(host.MXQuery(""), "mx.mail.test");
        EXPECT_EQ(host.MXQuery("  mail.test "), "mx.mail.test");
        EXPECT_EQ(host.MXQuery("a.de"), "");
    }
    {
        QTemporaryDir config;
        settings.resolverConfig = writeResolverConfig(config, "");
        modMXQuery lookup(settings);
        ConsultesHost host(lookup, record);
        EXPECT_EQ(host.MXQuery("mail.test"), "");
    }
    // A lookup that succeeds leaves one text, a failed one two: the start and then the reason.
    EXPECT_EQ(statuses, (QStringList{"Performing MX Query", "Performing MX Query, Domain: mail.test",
                                     "Performing MX Query, Domain: a.de", "No Valid Domain Specified",
                                     "Performing MX Query, Domain: mail.test",
                                     "No DNS entries found, MX Query cannot contine."}));
}
