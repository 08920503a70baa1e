// The polled line's frames and the offline card records, byte for byte.
#include <gtest/gtest.h>

#include "access/ordre_mabyc.h"
#include "access/targes_offline.h"

using namespace orvalda;

// The frame carries the turnstile number in decimal, one more than the index, so index 3 is sent
// as 4. For P1 the checksum is 0x50 xor 0x31 = 0x61, the letter a; a single letter is its own
// checksum.
TEST(OrdreMabyc, FramesCarryTheNumberAndTheXorOfTheCommandText) {
    struct Cas {
        QString ordre;
        int IndexTorn;
        QByteArray trama;
    };
    // The literals are split because a hex escape takes in every hex digit after it: joined, \x02
    // and A would be read as one escape.
    const Cas casos[] = {
        {"P1", 3, QByteArray("\x1f" "4" "\x02" "P1" "\x03" "a")},
        {"A", 0, QByteArray("\x1f" "1" "\x02" "A" "\x03" "A")},
        {"N", 11, QByteArray("\x1f" "12" "\x02" "N" "\x03" "N")},
        {"P1", 19, QByteArray("\x1f" "20" "\x02" "P1" "\x03" "a")},
    };
    for (const Cas& c : casos)
        EXPECT_EQ(mabyc::FormaOrdreMabyc(c.ordre, c.IndexTorn), c.trama) << c.ordre.toStdString() << c.IndexTorn;
    // A poll is only 0x05 and the number, with no text or checksum.
    EXPECT_EQ(mabyc::FormaInterrogacio(0), QByteArray("\x05" "1"));
    EXPECT_EQ(mabyc::FormaInterrogacio(19), QByteArray("\x05" "20"));
}

TEST(TargesOffline, ConfigurationAndCardRecords) {
    EXPECT_EQ(ConfiguracioOffline(true, true), "C8910A006300");
    EXPECT_EQ(ConfiguracioOffline(false, true), "00910A006300");
    EXPECT_EQ(ConfiguracioOffline(true, false), "C8000A006300");

    struct Cas {
        QString Tarja;
        std::optional<std::uint64_t> numero;
    };
    // Zero is a valid number, distinct from no value, and leading zeros do not count towards the
    // limit.
    const Cas casos[] = {
        {"0777", 777},
        {" 42 ", 42},
        {"0", 0},
        {"1099511627775", 1099511627775ULL},  // 2^40 - 1, the largest
        {"0001099511627775", 1099511627775ULL},
        {"1099511627776", std::nullopt},  // 2^40 would lose its top digits
        {"99999999999999999999", std::nullopt},
        {"12A4", std::nullopt},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
    };
    for (const Cas& c : casos) EXPECT_EQ(NumeroTarjaOffline(c.Tarja), c.numero) << c.Tarja.toStdString();

    // Two hex digits for the position, then ten for the card: 777 is 0x309, padded to 0000000309.
    EXPECT_EQ(RegistreTarja(0, 777), "000000000309");
    EXPECT_EQ(RegistreTarja(99, 1099511627775ULL), "63FFFFFFFFFF");
    EXPECT_EQ(RegistreTarja(5, 0x12'3456'789AULL), "05123456789A");
}
