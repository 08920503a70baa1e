// The URL class: splitting, building, joining and canonicalizing addresses.
#include <gtest/gtest.h>

#include "net/cwininet_url.h"

namespace orvalda::test {
namespace {

TEST(CWinInetUrl, CrackUrlSplitsAnAddressIntoItsParts) {
    struct Cas {
        const char* adreca;
        int esquema;
        const char* host;
        int port;
        const char* usuari;
        const char* contrasenya;
        const char* cami;
        const char* extra;
    };
    // A missing port is filled in from the scheme: 80, 443, 21 and 70. An unknown scheme still
    // splits, with scheme -1 and port 0. The host comes back in lower case, while %20 in the path
    // stays encoded, and the extra part keeps its ? or # and runs to the end.
    const Cas casos[] = {
        {"http://h:8080/a/b.vkz?x=1", 3, "h", 8080, "", "", "/a/b.vkz", "?x=1"},
        {"http://actualitzacions.example/Orvalda.vkz", 3, "actualitzacions.example", 80, "", "", "/Orvalda.vkz", ""},
        {"https://h/a#part", 4, "h", 443, "", "", "/a", "#part"},
        {"ftp://anna:secret@h/f.txt", 1, "h", 21, "anna", "secret", "/f.txt", ""},
        {"HTTP://H/p%20q?a=b#c", 3, "h", 80, "", "", "/p%20q", "?a=b#c"},
        {"gopher://h/x", 2, "h", 70, "", "", "/x", ""},
        {"svn://h/x", -1, "h", 0, "", "", "/x", ""},
    };
    for (const Cas& c : casos) {
        CWinInet_URL url;
        ASSERT_TRUE(url.CrackUrl(c.adreca)) << c.adreca;
        EXPECT_EQ(url.Scheme(), c.esquema) << c.adreca;
        EXPECT_EQ(url.HostHame(), c.host) << c.adreca;
        EXPECT_EQ(url.Port(), c.port) << c.adreca;
        EXPECT_EQ(url.UserName(), c.usuari) << c.adreca;
        EXPECT_EQ(url.Password(), c.contrasenya) << c.adreca;
        EXPECT_EQ(url.URLPath(), c.cami) << c.adreca;
        EXPECT_EQ(url.ExtraInfo(), c.extra) << c.adreca;
    }
}

TEST(CWinInetUrl, AFailedSplitLeavesBlanks) {
    // After a failed split the five text parts hold 1024 blanks each, not empty texts, so a caller
    // must go by the result of CrackUrl and not test the parts for emptiness. The last address
    // fails by its length: its path has 1101 characters.
    const QString blancs(1024, ' ');
    for (const QString& adreca : {QString("no és cap adreça"), QString(""), QString("/relativa/a.vkz"),
                                  "http://h/" + QString(1100, 'a')}) {
        CWinInet_URL url;
        // Set beforehand to show that a failed split leaves the scheme and the port as they were.
        url.setScheme(3);
        url.setPort(80);
        EXPECT_FALSE(url.CrackUrl(adreca)) << adreca.toStdString();
        for (const QString& part : {url.HostHame(), url.UserName(), url.Password(), url.URLPath(), url.ExtraInfo()})
            EXPECT_EQ(part, blancs);
        EXPECT_EQ(url.Scheme(), 3);
        EXPECT_EQ(url.Port(), 80);
    }
}

TEST(CWinInetUrl, CreateURLBuildsFromTheProperties) {
    CWinInet_URL url;
    EXPECT_EQ(url.Scheme(), 0);
    EXPECT_EQ(url.HostHame(), "");
    EXPECT_EQ(url.CreateURL(), "");  // scheme 0 names no scheme

    url.setScheme(3);
    url.setHostHame("h");
    // 80 is the usual port for http and is left out of the address; 8080 further down is written.
    url.setPort(80);
    url.setURLPath("/a/b.vkz");
    url.setExtraInfo("?x=1");
    EXPECT_EQ(url.CreateURL(), "http://h/a/b.vkz?x=1");
    url.setPort(8080);
    url.setUserName("anna");
    url.setPassword("secret");
    EXPECT_EQ(url.CreateURL(), "http://anna:secret@h:8080/a/b.vkz?x=1");

    // A long address is not cut at the first buffer's size.
    url.setURLPath("/" + QString(400, 'a'));
    // The literal counts the 30 characters around the run of letters, its slash included, so the
    // whole address has 430.
    EXPECT_EQ(url.CreateURL().size(), 400 + QString("http://anna:secret@h:8080/?x=1").size());

    CWinInet_URL esplit;
    // A split fills all that CreateURL needs, so the address comes back unchanged; 8443 is kept
    // because https implies 443.
    ASSERT_TRUE(esplit.CrackUrl("https://h:8443/p?q"));
    EXPECT_EQ(esplit.CreateURL(), "https://h:8443/p?q");
}

TEST(CWinInetUrl, CombineAndCanonicalize) {
    CWinInet_URL url;
    struct Cas {
        const char* base;
        const char* relativa;
        QString resultat;
    };
    // A plain name replaces the last part of the base's path, a leading slash replaces the whole
    // path, and a full address replaces the base altogether. An empty base or an empty relative
    // part gives an empty text.
    const Cas casos[] = {
        {"http://h/a/b.xml", "c.vkz", "http://h/a/c.vkz"},
        {"http://h/a/b.xml", "/c.vkz", "http://h/c.vkz"},
        {"http://h/a/b.xml", "https://k/d", "https://k/d"},
        {"", "c.vkz", ""},
        {"http://h/a/", "", ""},
        {"http://h/", QByteArray(300, 'a').constData(), ""},  // does not fit in 256 bytes
    };
    for (const Cas& c : casos) EXPECT_EQ(url.CombineUrl(c.base, c.relativa, 0), c.resultat) << c.base << " " << c.relativa;

    // The single dot disappears, b is cancelled by the two dots after it, and the blank becomes
    // %20.
    EXPECT_EQ(url.CanonicalizeUrl("http://h/a/./b/../c d.vkz", 0), "http://h/a/c%20d.vkz");
    EXPECT_EQ(url.CanonicalizeUrl("", 0), "");
    // Without a scheme there is nothing to canonicalize against, and the result is empty.
    EXPECT_EQ(url.CanonicalizeUrl("relativa/a", 0), "");
}

}  // namespace
}  // namespace orvalda::test
