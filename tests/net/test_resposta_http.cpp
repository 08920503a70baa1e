// The response reader fed the way a socket feeds it: whole, and cut at every
// size from one byte up, so no state of the chunked reader is missed.
#include <gtest/gtest.h>

#include "net/resposta_http.h"

namespace orvalda::test {
namespace {

struct Lectura {
    QByteArray cos;
    bool completa = false;
    qint64 bytesRebuts = 0;
};

Lectura llegeix(const QByteArray& resposta, int tros) {
    Lectura lectura;
    RespostaHttp r([&](const char* bytes, qint64 size) { lectura.cos.append(bytes, size); }, 1 << 20);
    for (qsizetype i = 0; i < resposta.size(); i += tros) r.rep(resposta.mid(i, tros));
    lectura.completa = r.completa();
    lectura.bytesRebuts = r.bytesRebuts();
    return lectura;
}

TEST(RespostaHttp, BodiesAreReadWholeHoweverTheyArriveAndOnlyWholeOnesCount) {
    const QByteArray cos = "0123456789abcdefghijklmnopqrstuvwxyz\r\n\r\nmés";
    const QByteArray fragments =
        "a;ext=\"x\"\r\n0123456789\r\n1A\r\nabcdefghijklmnopqrstuvwxyz\r\n"
        "8 \r\n\r\n\r\nmés\r\n0\r\nX-Fi: 1\r\n\r\n";
    ASSERT_EQ(cos.size(), 44);
    struct Cas {
        const char* que;
        QByteArray resposta;
        bool completa;
        QByteArray cos;  // what reaches the sink
    };
    const std::vector<Cas> casos{
        {"with its length", "HTTP/1.1 200 OK\r\nContent-Length: 44\r\n\r\n" + cos, true, cos},
        {"length named in lower case", "HTTP/1.1 200 OK\r\ncontent-length:44\r\n\r\n" + cos, true, cos},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n" + fragments, true,
         cos},
        {"chunked in lower case", "HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n" + fragments, true, cos},
        {"ended by the close", "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n" + cos, true, cos},
        {"an empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true, ""},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 45\r\n\r\n" + cos, false, cos},
        // What follows the announced length is no part of the body, as what
        // follows the last chunk: whole however the bytes were cut.
        {"bytes past its length", "HTTP/1.1 200 OK\r\nContent-Length: 43\r\n\r\n" + cos, true, cos.left(43)},
        {"bytes past the last chunk",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + fragments + "HTTP/1.1 200 OK\r\n", true, cos},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 4x\r\n\r\n" + cos, false, ""},
        {"no last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n0123456789\r\n", false,
         "0123456789"},
        {"a chunk size that is no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n",
         false, ""},
        {"a chunk without its CR LF", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n",
         false, "ab"},
        {"an unknown coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + fragments, false, ""},
        // A field on several lines is one list: its lines are read together.
        {"the same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 44\r\nContent-Length: 44\r\n\r\n" + cos, true,
         cos},
        {"two lengths, the body's first",
         "HTTP/1.1 200 OK\r\nContent-Length: 44\r\nContent-Length: 40\r\n\r\n" + cos, false, ""},
        {"two lengths, the body's last", "HTTP/1.1 200 OK\r\nContent-Length: 40\r\nContent-Length: 44\r\n\r\n" + cos,
         false, ""},
        {"a coding on a second line",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n\r\n" + fragments, false,
         ""},
        // Interim answers (1xx) come before the answer and are passed over.
        {"interim answers first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n"
         "HTTP/1.1 200 OK\r\nContent-Length: 44\r\n\r\n" +
             cos,
         true, cos},
        {"a switch of protocols, never asked for",
         "HTTP/1.1 101 Switching Protocols\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 44\r\n\r\n" + cos, false, ""},
        {"a 404", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", false, ""},
        {"a 206", "HTTP/1.1 206 Partial Content\r\nContent-Length: 3\r\n\r\nabc", false, ""},
        {"no header end", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n", false, ""},
        {"no HTTP at all", "SSH-2.0-OpenSSH\r\n\r\nabc", false, ""},
    };
    for (const Cas& c : casos) {
        for (const int tros : {int(c.resposta.size()), 1, 2, 3, 7, 13}) {
            const Lectura l = llegeix(c.resposta, tros);
            EXPECT_EQ(l.completa, c.completa) << c.que << " in pieces of " << tros;
            if (c.completa || c.cos.size() > 0) {
                EXPECT_EQ(l.cos, c.cos) << c.que << " in pieces of " << tros;
            }
        }
    }
    // The progress counts the body's bytes as they travel, header left out.
    EXPECT_EQ(llegeix("HTTP/1.1 200 OK\r\nContent-Length: 44\r\n\r\n" + cos, 5).bytesRebuts, 44);
    EXPECT_EQ(llegeix("HTTP/1.1 200 OK\r\nContent-Length: 44\r\n\r\n" + cos + "\r\n", 1000).bytesRebuts, 44);
}

TEST(RespostaHttp, ABodyLargerThanTheMaximumIsRefusedAsSoonAsItShows) {
    constexpr qint64 kMaxim = 100;
    const QByteArray cent(kMaxim, 'a');
    const QByteArray chunks = "40\r\n" + QByteArray(64, 'a') + "\r\n40\r\n" + QByteArray(64, 'a') + "\r\n";
    struct Cas {
        const char* que;
        QByteArray capcalera;
        QByteArray cos;
        bool excedida;
        qsizetype rebutsAlSumidor;  // the most that reaches the sink
    };
    const std::vector<Cas> casos{
        {"the maximum exactly", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", cent, false, kMaxim},
        {"the maximum exactly, bytes past its length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n",
         cent + "\r\n", false, kMaxim},
        {"a length above it, refused before any byte", "HTTP/1.1 200 OK\r\nContent-Length: 101\r\n\r\n", cent + "a",
         true, 0},
        {"no length, a byte more", "HTTP/1.1 200 OK\r\n\r\n", cent + "a", true, kMaxim},
        {"chunked past it", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", chunks, true, kMaxim},
        {"an error page past it", "HTTP/1.1 404 Not Found\r\n\r\n", cent + "a", true, 0},
    };
    for (const Cas& c : casos) {
        for (const int tros : {1, 7, 1000}) {
            QByteArray sumidor;
            RespostaHttp r([&](const char* bytes, qint64 size) { sumidor.append(bytes, size); }, kMaxim);
            const QByteArray resposta = c.capcalera + c.cos;
            for (qsizetype i = 0; i < resposta.size(); i += tros) {
                r.rep(resposta.mid(i, tros));
                // Nothing past the maximum ever reaches the sink.
                ASSERT_LE(sumidor.size(), kMaxim) << c.que;
            }
            EXPECT_EQ(r.excedida(), c.excedida) << c.que << " in pieces of " << tros;
            EXPECT_LE(sumidor.size(), c.rebutsAlSumidor) << c.que << " in pieces of " << tros;
            EXPECT_EQ(r.completa(), !c.excedida && c.capcalera.contains(" 200 ")) << c.que;
        }
    }
    // A length above the maximum is known from the header alone.
    RespostaHttp r([](const char*, qint64) {}, kMaxim);
    r.rep(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\n"));
    EXPECT_TRUE(r.excedida());
}

TEST(RespostaHttp, AHeaderWhoseEndDoesNotComeWithinItsBoundIsRefused) {
    constexpr qsizetype kBound = RespostaHttp::kMidaMaximaCapcalera;
    const QByteArray linia = "HTTP/1.1 200 OK\r\nX: ";
    // The header's size with its empty line, and how it arrives.
    const struct {
        qsizetype mida;
        int tros;
        bool refusada;
    } casos[] = {
        {kBound, kBound, false},   {kBound, 1000, false},      {kBound + 1, 1000, true},
        {kBound + 1, 1 << 20, true},  // its end in the same piece as the bytes past the bound
        {4 * kBound, 1 << 20, true},
    };
    for (const auto& c : casos) {
        const QByteArray resposta = linia + QByteArray(c.mida - linia.size() - 4, 'a') + "\r\n\r\nabc";
        RespostaHttp r([](const char*, qint64) {}, 1 << 20);
        for (qsizetype i = 0; i < resposta.size(); i += c.tros) r.rep(resposta.mid(i, c.tros));
        EXPECT_EQ(r.falla() == RespostaHttp::Falla::CapcaleraLlarga, c.refusada) << c.mida << " in pieces of " << c.tros;
        EXPECT_EQ(r.completa(), !c.refusada) << c.mida;
    }
    // A header line without end is refused once past the bound, and whatever
    // follows is ignored.
    RespostaHttp r([](const char*, qint64) {}, 1 << 20);
    r.rep(linia);
    for (int i = 0; i < 100; ++i) r.rep(QByteArray(4096, 'a'));
    EXPECT_EQ(r.falla(), RespostaHttp::Falla::CapcaleraLlarga);
    EXPECT_FALSE(r.capcaleraRebuda());
    r.rep(QByteArray("\r\n\r\n"));
    EXPECT_FALSE(r.capcaleraRebuda());

    // Interim answers count towards the bound with the answer's own header:
    // a server sending them without end is stopped there too.
    const QByteArray continua = "HTTP/1.1 100 Continue\r\n\r\n";
    for (const int tros : {1, 1000, 1 << 20}) {
        RespostaHttp interines([](const char*, qint64) {}, 1 << 20);
        QByteArray resposta;
        while (resposta.size() <= kBound) resposta += continua;
        resposta += "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc";
        for (qsizetype i = 0; i < resposta.size(); i += tros) interines.rep(resposta.mid(i, tros));
        EXPECT_EQ(interines.falla(), RespostaHttp::Falla::CapcaleraLlarga) << tros;
        EXPECT_FALSE(interines.completa()) << tros;
    }
}

TEST(RespostaHttp, StatusAndHeaderFields) {
    const QByteArray capcalera = "HTTP/1.1 301 Moved\r\nLocation: /a\r\ncontent-TYPE:  text/xml \r\nX: 1";
    EXPECT_EQ(CodiEstat(capcalera), 301);
    EXPECT_EQ(CodiEstat("HTTP/1.1 2x0 OK"), 0);
    EXPECT_EQ(CodiEstat("HTTP/1.1"), 0);
    EXPECT_EQ(CodiEstat("HTTP/1.1 20"), 0);
    EXPECT_EQ(ValorCapcalera(capcalera, "Content-Type"), "text/xml");
    EXPECT_EQ(ValorCapcalera(capcalera, "location"), "/a");
    EXPECT_EQ(ValorCapcalera(capcalera, "X"), "1");
    EXPECT_EQ(ValorCapcalera(capcalera, "Content-Length"), "");
    // The status line is never a field.
    EXPECT_EQ(ValorCapcalera("HTTP/1.1: 200\r\n", "HTTP/1.1"), "");

    // After interim answers, the answer's own header is the one read.
    RespostaHttp amb([](const char*, qint64) {}, 1 << 20);
    amb.rep(QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n"));
    EXPECT_EQ(amb.capcalera(), "HTTP/1.1 200 OK\r\nContent-Type: text/xml");
    EXPECT_EQ(amb.codiEstat(), 200);

    // Lengths that disagree are said, and nothing of the body is taken.
    QByteArray cos;
    RespostaHttp r([&](const char* bytes, qint64 size) { cos.append(bytes, size); }, 1 << 20);
    r.rep(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\ncontent-length: 12\r\n\r\n<r>hello</r>"));
    EXPECT_EQ(r.falla(), RespostaHttp::Falla::Format);
    EXPECT_EQ(r.error(), "Content-Length amb valors diferents: 5, 12");
    EXPECT_TRUE(cos.isEmpty());
}

}  // namespace
}  // namespace orvalda::test
