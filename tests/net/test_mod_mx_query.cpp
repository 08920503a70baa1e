// The MX lookup over UDP against real servers on loopback: the scripted
// dnslib peer for crafted and hostile replies, dnsmasq for ordinary ones
// (with dig as the reference reading of its replies).
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>

#include "dns_peers.h"
#include "net/mod_mx_query.h"
#include "platform/error.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

constexpr int kShortWaitMs = 300;

// [[preference, host], ...] as the peer takes it.
QJsonArray exchangers(std::initializer_list<std::pair<int, const char*>> records) {
    QJsonArray list;
    for (const auto& [preference, host] : records) list.append(QJsonArray{preference, host});
    return list;
}

QJsonObject mxEntry(const QJsonArray& records, const char* kind = "mx") {
    return QJsonObject{{"kind", kind}, {"records", records}};
}

const QJsonArray kThreeExchangers = exchangers({{20, "mx2.mail.test"}, {10, "mx1.mail.test"}, {10, "mx3.mail.test"}});

modMXQuery lookupOn(const QString& resolverConfig, quint16 port, int waitMs = 2000) {
    modMXQuery::Settings settings;
    settings.resolverConfig = resolverConfig;
    settings.port = port;
    settings.replyWaitMs = waitMs;
    return modMXQuery(settings);
}

// The name a query asked for.
QString askedFor(const QByteArray& query) {
    QStringList labels;
    for (int at = 12; at < query.size() && query.at(at) != 0; at += 1 + query.at(at))
        labels << QString::fromLatin1(query.mid(at + 1, query.at(at)));
    return labels.join('.');
}

QStringList askedFor(const QList<QByteArray>& queries) {
    QStringList names;
    for (const QByteArray& q : queries) names << askedFor(q);
    return names;
}

// The description of the Error `call` throws, "" when it throws none.
template <typename Call>
QString failureOf(Call call) {
    try {
        call();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), modMXQuery::kErrorNumber);
        return e.description();
    }
    return {};
}

struct PeerLookup {
    QTemporaryDir dir;
    DnsPeer peer;
    modMXQuery lookup;
    PeerLookup(const QJsonObject& scenario, const QString& domainLine = "domain mail.test",
               int waitMs = 2000)
        : peer(scenario),
          lookup(lookupOn(writeResolverConfig(dir, "nameserver 127.0.0.1\n" + domainLine + "\n"), peer.port(),
                          waitMs)) {}
};

}  // namespace

TEST(MXQuery, QueryPacketByteForByte) {
    EXPECT_EQ(modMXQuery::BuildQuery("example.com", 0x11DF).toHex(),
              "11df01000001000000000000076578616d706c6503636f6d00000f0001");
    EXPECT_EQ(modMXQuery::BuildQName("a.bc"), QByteArray("\x01" "a\x02" "bc"));
    for (const char* bad : {"", "a..b", ".ab.c", "ab.c."}) EXPECT_TRUE(modMXQuery::BuildQName(bad).isEmpty()) << bad;
    EXPECT_TRUE(modMXQuery::BuildQName(QString(64, 'a') + ".com").isEmpty());
    EXPECT_EQ(modMXQuery::BuildQName(QString(63, 'a') + ".com").size(), 1 + 63 + 1 + 3);
}

TEST(MXQuery, PreferredExchangerFromTheServer) {
    PeerLookup t(QJsonObject{{"mail.test", mxEntry(kThreeExchangers)}});
    ASSERT_TRUE(t.peer.started());
    EXPECT_EQ(t.lookup.DoMXQuery("mail.test"), "mx1.mail.test");
    EXPECT_EQ(t.lookup.BestMX, "mx1.mail.test");
    EXPECT_EQ(t.lookup.MXRecordCount, 3);
    const QList<dns::MXRecord> sorted{{"mx1.mail.test", 10}, {"mx3.mail.test", 10}, {"mx2.mail.test", 20}};
    EXPECT_EQ(t.lookup.MXRecords, sorted);

    // The datagram sent is the query packet; only the identifier changes,
    // query by query.
    EXPECT_EQ(t.lookup.DoMXQuery("mail.test"), "mx1.mail.test");
    EXPECT_EQ(t.lookup.DoMXQuery("mail.test"), "mx1.mail.test");
    const QList<QByteArray> sent = t.peer.queries();
    ASSERT_EQ(sent.size(), 3);
    for (const QByteArray& q : sent) EXPECT_EQ(q.mid(2), modMXQuery::BuildQuery("mail.test", 0).mid(2));
    EXPECT_FALSE(sent[0].left(2) == sent[1].left(2) && sent[1].left(2) == sent[2].left(2));
}

TEST(MXQuery, ServersAreReadOnceAndOnlyTheFirstIsAsked) {
    QTemporaryDir dir;
    DnsPeer peer(QJsonObject{{"mail.test", mxEntry(kThreeExchangers)}});
    const QString config = writeResolverConfig(dir, "nameserver 127.0.0.1\nnameserver 127.0.0.2\ndomain mail.test\n");
    modMXQuery lookup = lookupOn(config, peer.port());
    EXPECT_EQ(lookup.DoMXQuery(""), "mx1.mail.test");
    EXPECT_EQ(lookup.DNSServers, (QStringList{"127.0.0.1", "127.0.0.2"}));
    // A later change of the file is not read again.
    writeResolverConfig(dir, "nameserver 127.0.0.2\n");
    EXPECT_EQ(lookup.DoMXQuery("mail.test"), "mx1.mail.test");
    EXPECT_EQ(peer.queries().size(), 2);
}

TEST(MXQuery, NoAnswersAskTheParentDomainDownToTheBase) {
    // One server; each case a lookup of its own with its own domain.
    const QJsonObject nameError{{"kind", "empty"}, {"rcode", "NXDOMAIN"}};
    DnsPeer peer(QJsonObject{{"*", QJsonObject{{"kind", "empty"}}},
                             {"y.z", mxEntry(exchangers({{5, "mx.y.z"}}))},
                             {"a.b.corp.test", nameError},
                             {"b.corp.test", nameError},
                             {"corp.test", nameError}});
    struct Case {
        const char* domainLine;
        const char* query;
        const char* found;
        QStringList asked;
    };
    const Case cases[] = {
        {"domain a.b.c", "m.b.c", "", {"m.b.c", "b.c"}},
        {"domain x.y.z", "m.y.z", "mx.y.z", {"m.y.z", "y.z"}},
        // A name error counts as no answers; the base domain is the last asked.
        {"search office.corp.test", "a.b.corp.test", "", {"a.b.corp.test", "b.corp.test", "corp.test"}},
        // Outside the base domain: no retry.
        {"domain corp.test", "a.other.test", "", {"a.other.test"}},
    };
    qsizetype seen = 0;
    for (const Case& c : cases) {
        QTemporaryDir dir;
        modMXQuery lookup =
            lookupOn(writeResolverConfig(dir, QString("nameserver 127.0.0.1\n") + c.domainLine + "\n"), peer.port());
        EXPECT_EQ(lookup.DoMXQuery(c.query), c.found) << c.query;
        const QList<QByteArray> queries = peer.queries();
        EXPECT_EQ(askedFor(queries.mid(seen)), c.asked) << c.query;
        seen = queries.size();
    }
}

TEST(MXQuery, EmptyDomainAsksThisComputersDomain) {
    PeerLookup t(QJsonObject{{"office.corp.test", mxEntry(exchangers({{10, "mx.corp.test"}}))}},
                 "search office.corp.test other.test");
    EXPECT_EQ(t.lookup.DoMXQuery(""), "mx.corp.test");
    EXPECT_EQ(t.lookup.LocalDomain, "office.corp.test");
    EXPECT_EQ(t.lookup.BaseDomain, "corp.test");
    EXPECT_EQ(askedFor(t.peer.queries()), QStringList{"office.corp.test"});
}

TEST(MXQuery, CnameFirstGivesNoExchanger) {
    PeerLookup t(QJsonObject{{"mail.test", mxEntry(kThreeExchangers, "cname_first")}});
    EXPECT_EQ(t.lookup.DoMXQuery("mail.test"), "");
    EXPECT_EQ(t.lookup.MXRecordCount, 0);
}

TEST(MXQuery, HostileRepliesGiveAnEmptyResult) {
    // Answers after the echoed question (which ends at 12 + 11 + 4 = 27).
    struct Case {
        const char* what;
        int count;
        const char* hex;
    };
    const Case cases[] = {
        {"exchanger pointing at itself", 1, "c00c000f00010000003c00040001c029"},
        {"forward pointer", 1, "c00c000f00010000003c00080001c02b026d7800"},
        {"owner pointing at itself", 1, "c01b000f00010000003c00040001c00c"},
        {"label over 63", 1, "c00c000f00010000003c0044000140" "6161616161616161616161616161616161616161616161616161616161616161"
                             "6161616161616161616161616161616161616161616161616161616161616161" "00"},
        {"record cut short", 2, "c00c000f00010000003c00050001c00c"},
        {"data length past the end", 1, "c00c000f00010000003c01000001c00c"},
    };
    // One peer, a name of its own for each case, as long as mail.test so the
    // offsets above hold: bad0.test, bad1.test...
    QJsonObject scenario;
    for (size_t i = 0; i < std::size(cases); ++i)
        scenario.insert(QString("bad%1.test").arg(i),
                        QJsonObject{{"kind", "raw"}, {"count", cases[i].count}, {"hex", cases[i].hex}});
    // Cut inside the first answer.
    scenario.insert("cut.mail.test", QJsonObject{{"kind", "cut"}, {"keep", 45}, {"records", kThreeExchangers}});
    PeerLookup t(scenario);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(t.lookup.DoMXQuery(QString("bad%1.test").arg(i)), "") << cases[i].what;
        EXPECT_TRUE(t.lookup.MXRecords.isEmpty()) << cases[i].what;
    }
    EXPECT_EQ(t.lookup.DoMXQuery("cut.mail.test"), "");
}

TEST(MXQuery, RepliesThatAreNotOursAreNotTaken) {
    const char* kinds[] = {"wrong_id", "other_sender", "other_question", "short", "silent"};
    QJsonObject scenario;
    for (const char* kind : kinds) scenario.insert(QString(kind).replace('_', '-') + ".mail.test", mxEntry(kThreeExchangers, kind));
    PeerLookup t(scenario, "domain mail.test", kShortWaitMs);
    for (const char* kind : kinds) {
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(failureOf([&] { t.lookup.DoMXQuery(QString(kind).replace('_', '-') + ".mail.test"); }),
                  modMXQuery::kProblemReceiving)
            << kind;
        EXPECT_LT(waited.elapsed(), 3000) << kind;
        EXPECT_EQ(t.lookup.BestMX, "") << kind;
    }
    // Forged replies that come first (another port, a wrong identifier) are
    // passed over for the server's own.
    PeerLookup forged(QJsonObject{{"mail.test", QJsonObject{{"kind", "forged_first"},
                                                            {"records", kThreeExchangers},
                                                            {"forged", exchangers({{0, "evil.example"}})}}}});
    EXPECT_EQ(forged.lookup.DoMXQuery("mail.test"), "mx1.mail.test");
}

TEST(MXQuery, InvalidDomainsSendNothing) {
    PeerLookup t(QJsonObject{{"*", mxEntry(kThreeExchangers)}});
    for (const QString& domain : {QString("a.de"), QString("mail..test"), QString(".mail.test"), QString("mail.test."),
                                  QString(64, 'x') + ".test"})
        EXPECT_EQ(failureOf([&] { t.lookup.DoMXQuery(domain); }), modMXQuery::kNoValidDomain) << domain.toStdString();
    EXPECT_TRUE(t.peer.queries().isEmpty());

    // No domain configured, and the server's own name (localhost) has none.
    PeerLookup bare(QJsonObject{{"*", mxEntry(kThreeExchangers)}}, "");
    EXPECT_EQ(failureOf([&] { bare.lookup.DoMXQuery(""); }), modMXQuery::kNoValidDomain);
    EXPECT_TRUE(bare.peer.queries().isEmpty());
}

TEST(MXQuery, NoServerConfigured) {
    QTemporaryDir dir;
    for (const QString& config : {dir.filePath("missing"), writeResolverConfig(dir, "domain mail.test\n# nameserver 1.2.3.4\n")}) {
        modMXQuery lookup = lookupOn(config, 53);
        EXPECT_EQ(failureOf([&] { lookup.DoMXQuery("mail.test"); }), modMXQuery::kNoDNSEntries);
        EXPECT_EQ(lookup.DNSServerCount, 0);
    }
}

TEST(MXQuery, ResolverFileGivesServersAndDomains) {
    struct Case {
        const char* file;
        QStringList servers;
        const char* local;
        const char* base;
    };
    const Case cases[] = {
        {"# comment\nnameserver 127.0.0.1\n; nameserver 10.9.9.9\nnameserver ::1\nnameserver\t10.0.0.2\n"
         "domain a.b.c\n",
         {"127.0.0.1", "10.0.0.2"}, "a.b.c", "b.c"},
        {"search x.corp.test y.test\nnameserver 127.0.0.1\n", {"127.0.0.1"}, "x.corp.test", "corp.test"},
        {"search y.test\ndomain single\nnameserver 10.0.0.1\n", {"10.0.0.1"}, "single", "single"},
        // No domain: the one of the first server's own name (localhost: none).
        {"nameserver 127.0.0.1\n", {"127.0.0.1"}, "", "localhost"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        modMXQuery lookup = lookupOn(writeResolverConfig(dir, c.file), 53);
        lookup.GetDNSServers();
        EXPECT_EQ(lookup.DNSServers, c.servers) << c.file;
        EXPECT_EQ(lookup.DNSServerCount, c.servers.size()) << c.file;
        EXPECT_EQ(lookup.LocalDomain, c.local) << c.file;
        EXPECT_EQ(lookup.BaseDomain, c.base) << c.file;
    }
}

TEST(MXQuery, HostAddressAndNameHelpers) {
    EXPECT_EQ(modMXQuery::ResolveHostAddress("127.0.0.1"), 0x7F000001u);
    EXPECT_EQ(modMXQuery::ResolveHostAddress("localhost"), 0x7F000001u);
    EXPECT_EQ(modMXQuery::ResolveHostAddress(""), 0xFFFFFFFFu);
    EXPECT_EQ(modMXQuery::ResolveHostName("127.0.0.1"), "localhost");
    EXPECT_EQ(modMXQuery::ResolveHostName("not an address"), "");
    EXPECT_EQ(modMXQuery::StripNull(QString("  host ") + QChar(0) + "rest"), "host");
    EXPECT_EQ(modMXQuery::StripNull(QString(QChar(0)) + "rest"), "");
    EXPECT_EQ(modMXQuery::StripNull(" no nul "), " no nul ");
}

TEST(MXQueryDnsmasq, PreferredExchangerAsDigReadsIt) {
    const QStringList mxHosts{"mail.test,mx2.mail.test,20", "mail.test,mx1.mail.test,10",
                              "mail.test,mx3.mail.test,30"};
    quint16 port = 0;
    std::unique_ptr<Dnsmasq> server;
    for (int attempt = 0; attempt < 3 && !(server && server->started()); ++attempt) {
        port = freeUdpPort();
        server = std::make_unique<Dnsmasq>("127.0.0.1", port, mxHosts);
    }
    ASSERT_TRUE(server->started()) << server->failure().toStdString();

    QTemporaryDir dir;
    modMXQuery lookup = lookupOn(writeResolverConfig(dir, "nameserver 127.0.0.1\ndomain mail.test\n"), port);
    EXPECT_EQ(lookup.DoMXQuery("mail.test"), "mx1.mail.test");
    QStringList ours;
    for (const dns::MXRecord& r : lookup.MXRecords) ours << QString::number(r.preference) + ' ' + r.host;
    EXPECT_EQ(ours, (QStringList{"10 mx1.mail.test", "20 mx2.mail.test", "30 mx3.mail.test"}));
    QStringList reference = digMX("127.0.0.1", port, "mail.test");
    std::stable_sort(reference.begin(), reference.end(),
                     [](const QString& a, const QString& b) { return a.section(' ', 0, 0).toInt() < b.section(' ', 0, 0).toInt(); });
    EXPECT_EQ(ours, reference);

    // dnsmasq refuses names it does not know: the lookup climbs to mail.test.
    EXPECT_EQ(lookup.DoMXQuery("a.b.mail.test"), "mx1.mail.test");
}

TEST(MXQueryDnsmasq, DnsPortOnALoopbackAddressOfItsOwn) {
    const QString address = QString("127.53.%1.%2")
                                .arg(QRandomGenerator::global()->bounded(1, 255))
                                .arg(QRandomGenerator::global()->bounded(1, 255));
    Dnsmasq server(address, modMXQuery::kDNSPort, {"mail.test,mx.mail.test,10"});
    if (!server.started())
        GTEST_SKIP() << "dnsmasq cannot serve port 53 on " << address.toStdString() << ": "
                     << server.failure().toStdString();
    QTemporaryDir dir;
    modMXQuery::Settings settings;
    settings.resolverConfig = writeResolverConfig(dir, "nameserver " + address + "\ndomain mail.test\n");
    modMXQuery lookup(settings);
    EXPECT_EQ(lookup.DoMXQuery(""), "mx.mail.test");
}
