// The reply parser on replies made byte by byte: what servers write, what the
// walk by lengths now reads right, and hostile replies that must end it.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "dns_reply_builder.h"
#include "net/dns_reply.h"

using namespace orvalda;
using namespace orvalda::dns;
using orvalda::test::ReplyBuilder;

namespace {

// "label" followed by a pointer to the question's name.
QByteArray under(const QByteArray& label) { return char(label.size()) + label + ReplyBuilder::pointer(12); }

MXAnswer parse(const ReplyBuilder& reply, int answers) { return ParseMXResponse(reply.bytes(), 12, answers); }

}  // namespace

TEST(DnsReply, PreferredExchangerIsTheFirstOfTheLowestPreference) {
    ReplyBuilder reply("example.com", 3);
    reply.mx(20, under("mx2")).mx(10, under("mx1")).mx(10, under("mx3"));
    const MXAnswer found = parse(reply, 3);
    EXPECT_EQ(found.BestMX, "mx1.example.com");
    const QList<MXRecord> sorted{{"mx1.example.com", 10}, {"mx3.example.com", 10}, {"mx2.example.com", 20}};
    EXPECT_EQ(found.MXRecords, sorted);
}

TEST(DnsReply, PreferencesCompareUnsigned) {
    ReplyBuilder reply("example.com", 3);
    reply.mx(0x8000, under("high")).mx(65535, under("top")).mx(1, under("low"));
    const MXAnswer found = parse(reply, 3);
    EXPECT_EQ(found.BestMX, "low.example.com");
    EXPECT_EQ(found.MXRecords.last().preference, 65535);
}

TEST(DnsReply, WalkStopsAtTheFirstAnswerThatIsNotMX) {
    ReplyBuilder cnameFirst("example.com", 2);
    cnameFirst.answer(ReplyBuilder::pointer(12), 5, ReplyBuilder::name("alias.example.com")).mx(10, under("mx"));
    EXPECT_EQ(parse(cnameFirst, 2).BestMX, "");
    EXPECT_TRUE(parse(cnameFirst, 2).MXRecords.isEmpty());

    ReplyBuilder cnameAfter("example.com", 2);
    cnameAfter.mx(10, under("mx")).answer(ReplyBuilder::pointer(12), 5, ReplyBuilder::name("x.example.com"));
    EXPECT_EQ(parse(cnameAfter, 2).MXRecords.size(), 1);
}

TEST(DnsReply, NamesWrittenInFullAndPointersAbove255AreRead) {
    // Owner names in full rather than as pointers.
    ReplyBuilder full("example.com", 2);
    full.answer(ReplyBuilder::name("example.com"), 15, ReplyBuilder::word(5) + ReplyBuilder::name("a.example.com"))
        .answer(ReplyBuilder::name("example.com"), 15, ReplyBuilder::word(3) + ReplyBuilder::name("b.example.com"));
    EXPECT_EQ(parse(full, 2).BestMX, "b.example.com");
    EXPECT_EQ(parse(full, 2).MXRecords.size(), 2);

    // A long first exchanger whose last label lies past byte 255, and a
    // second one that points there.
    ReplyBuilder far("example.com", 2);
    QByteArray longName;
    for (char c : {'a', 'b', 'c', 'd', 'e'}) longName += char(60) + QByteArray(60, c);
    const int firstExchange = far.size() + 2 + 10 + 2;
    far.mx(20, longName + ReplyBuilder::pointer(12));
    const int lastLabel = firstExchange + 4 * 61;
    ASSERT_GT(lastLabel, 255);
    far.mx(10, "\x04mail" + ReplyBuilder::pointer(lastLabel));
    EXPECT_EQ(parse(far, 2).BestMX, "mail." + QString(60, 'e') + ".example.com");
}

TEST(DnsReply, HostileNamesEndTheWalk) {
    struct Case {
        const char* what;
        QByteArray exchange;  // placed at offset 43: header, question, answer fields, preference
    };
    const int at = 12 + 13 + 4 + 2 + 10 + 2;
    const Case cases[] = {
        {"pointer to itself", ReplyBuilder::pointer(at)},
        {"forward pointer", ReplyBuilder::pointer(at + 2) + ReplyBuilder::name("mx.example.com")},
        {"label over 63", char(64) + QByteArray(64, 'x') + char(0)},
        {"reserved label kind", QByteArray("\x80\x01x\x00", 4)},
        {"pointer out of the reply", ReplyBuilder::pointer(0x3FFF)},
        {"label past the end", QByteArray("\x3fshort")},
        {"name without its end", QByteArray("\x02mx")},
    };
    for (const Case& c : cases) {
        ReplyBuilder reply("example.com", 1);
        ASSERT_EQ(reply.size() + 2 + 10 + 2, at);
        reply.mx(10, c.exchange);
        const MXAnswer found = parse(reply, 1);
        EXPECT_EQ(found.BestMX, "") << c.what;
        EXPECT_TRUE(found.MXRecords.isEmpty()) << c.what;
    }

    // A question name that points at itself gives nothing at all.
    QByteArray loop = QByteArray::fromHex("11df81800001000100000000") + ReplyBuilder::pointer(12);
    EXPECT_EQ(ParseMXResponse(loop, 12, 1).BestMX, "");
}

TEST(DnsReply, AtMostSixteenPointersPerName) {
    // The first answer's data carries, after its exchanger, "deep" and a chain
    // of pointers, each to the one before; the second answer's exchanger is a
    // pointer to the end of the chain.
    for (int chain : {15, 16}) {
        ReplyBuilder reply("example.com", 2);
        const int data = reply.size() + 2 + 10;
        QByteArray first = ReplyBuilder::word(20) + under("mx1");
        const int deep = data + static_cast<int>(first.size());
        first += ReplyBuilder::name("deep");
        int previous = deep;
        for (int i = 0; i < chain; ++i) {
            const int here = data + static_cast<int>(first.size());
            first += ReplyBuilder::pointer(previous);
            previous = here;
        }
        reply.answer(ReplyBuilder::pointer(12), 15, first).mx(10, ReplyBuilder::pointer(previous));
        const MXAnswer found = parse(reply, 2);
        // 15 in the chain and the exchanger's own: 16. One more is refused.
        EXPECT_EQ(found.BestMX, chain == 15 ? "deep" : "mx1.example.com") << chain;
        EXPECT_EQ(found.MXRecords.size(), chain == 15 ? 2 : 1) << chain;
    }
}

TEST(DnsReply, ReplyCutAnywhereKeepsOnlyWhatWasWhole) {
    ReplyBuilder reply("example.com", 3);
    reply.mx(20, under("mx2")).mx(10, under("mx1")).mx(30, under("mx3"));
    const QByteArray whole = reply.bytes();
    const int answerSize = 2 + 10 + 2 + 6;
    for (int cut = 0; cut <= whole.size(); ++cut) {
        const MXAnswer found = ParseMXResponse(whole.left(cut), 12, 3);
        const int complete = cut < 29 ? 0 : std::min(3, (cut - 29) / answerSize);
        EXPECT_EQ(found.MXRecords.size(), complete) << "cut at " << cut;
    }
    // More answers announced than present.
    EXPECT_EQ(ParseMXResponse(whole, 12, 200).MXRecords.size(), 3);
}

TEST(DnsReply, ReadDNSNameMovesPastTheName) {
    const QByteArray reply = QByteArray(12, '\0') + ReplyBuilder::name("example.com") + under("mx");
    int position = 12;
    QString name;
    ASSERT_TRUE(ReadDNSName(reply, position, name));
    EXPECT_EQ(name, "example.com");
    EXPECT_EQ(position, 25);
    name = "x";
    ASSERT_TRUE(ReadDNSName(reply, position, name));
    EXPECT_EQ(name, "xmx.example.com");
    EXPECT_EQ(position, reply.size());
}

TEST(DnsReply, SortKeepsTheReplyOrderOfEqualPreferences) {
    QList<MXRecord> records{{"a", 20}, {"b", 10}, {"c", 20}, {"d", 5}, {"e", 10}};
    SortMXRecords(records, false);
    EXPECT_EQ(records, (QList<MXRecord>{{"d", 5}, {"b", 10}, {"e", 10}, {"a", 20}, {"c", 20}}));
    SortMXRecords(records, true);
    EXPECT_EQ(records, (QList<MXRecord>{{"a", 20}, {"c", 20}, {"b", 10}, {"e", 10}, {"d", 5}}));
    QList<MXRecord> none;
    SortMXRecords(none, false);
    EXPECT_TRUE(none.isEmpty());
}
