#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <fcntl.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/serial_line.h"
#include "platform/settings_store.h"
#include "support/pty_pair.h"

using namespace orvalda;
using orvalda::test::esperaFins;
using orvalda::test::PtyPair;

namespace {

// The far end of the pair, opened raw by the test itself.
class Peer {
public:
    explicit Peer(const QString& path) : fd_(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        EXPECT_GE(fd_, 0);
    }
    ~Peer() {
        if (fd_ >= 0) ::close(fd_);
    }
    void write(const QByteArray& bytes) { EXPECT_EQ(::write(fd_, bytes.constData(), bytes.size()), bytes.size()); }
    QByteArray read() {
        QByteArray got;
        char buffer[256];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
        return got;
    }

private:
    int fd_;
};

long failureNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        EXPECT_FALSE(error.description().isEmpty());
        return error.number();
    }
    return 0;
}

}  // namespace

TEST(SerialLine, SettingsTextsAreReadOrRefused) {
    const SerialSettings hub = SerialSettings::parse("9600,n,8,1");
    EXPECT_EQ(hub.baud, 9600);
    EXPECT_EQ(hub.parity, QSerialPort::NoParity);
    EXPECT_EQ(hub.dataBits, QSerialPort::Data8);
    EXPECT_EQ(hub.stopBits, QSerialPort::OneStop);
    const SerialSettings polled = SerialSettings::parse("1200,O,7,1");
    EXPECT_EQ(polled.baud, 1200);
    EXPECT_EQ(polled.parity, QSerialPort::OddParity);
    EXPECT_EQ(polled.dataBits, QSerialPort::Data7);
    EXPECT_EQ(SerialSettings::parse("19200,e,8,2").stopBits, QSerialPort::TwoStop);

    for (const char* bad : {"", "9600", "9600,n,8", "9600,x,8,1", "abc,n,8,1", "9600,n,9,1", "9600,n,8,3", "0,n,8,1"})
        EXPECT_EQ(failureNumber([&] { SerialSettings::parse(bad); }), serial_errors::kInvalidSettings) << bad;
}

TEST(SerialLine, ADeviceThatCannotOpenFailsWithNumberAndDescription) {
    test::TempFolder temp;
    SettingsStore settings(temp.file("user"), temp.file("machine"));
    SerialLine line;
    line.setPort(settings, 0);
    EXPECT_EQ(failureNumber([&] { line.open(); }), serial_errors::kInvalidPort);
    line.setDevice(temp.file("no-such-device"));
    EXPECT_EQ(failureNumber([&] { line.open(); }), serial_errors::kInvalidPort);
    EXPECT_FALSE(line.isOpen());
    // Reading or writing a closed line fails; closing it again does nothing.
    EXPECT_EQ(failureNumber([&] { line.output("x"); }), serial_errors::kPortNotOpen);
    EXPECT_EQ(failureNumber([&] { line.input(); }), serial_errors::kPortNotOpen);
    EXPECT_EQ(line.inBufferCount(), 0);
    line.close();
}

TEST(SerialLine, TextGoesBothWaysOverAPseudoTerminal) {
    PtyPair pair;
    SerialLine line;
    line.setDevice(pair.programEnd());
    line.setSettings("9600,n,8,1");
    line.setInBufferSize(1024);
    line.setOutBufferSize(512);
    line.open();
    ASSERT_TRUE(line.isOpen());
    EXPECT_EQ(failureNumber([&] { line.open(); }), serial_errors::kPortAlreadyOpen);
    Peer peer(pair.peerEnd());

    line.output(QByteArray("\x02" "00000020\x03"));
    QByteArray atPeer;
    ASSERT_TRUE(esperaFins([&] {
        atPeer += peer.read();
        return atPeer.size() >= 10;
    }));
    EXPECT_EQ(atPeer, QByteArray("\x02" "00000020\x03"));

    QSignalSpy arrived(&line, &SerialLine::dataReceived);
    // Every character, the Latin-1 ones included, arrives as sent.
    peer.write(QByteArray("\x02" "01CB03*\xE7Z") + char(0));
    ASSERT_TRUE(esperaFins([&] { return line.inBufferCount() >= 10; }));
    EXPECT_GE(arrived.count(), 1);
    EXPECT_EQ(line.input(), QByteArray("\x02" "01CB03*\xE7Z") + char(0));
    EXPECT_EQ(line.inBufferCount(), 0);
    EXPECT_TRUE(line.input().isEmpty());

    // A pseudo-terminal has no modem lines: the state asked for is kept.
    line.setRts(true);
    line.setDtr(true);
    EXPECT_TRUE(line.rts());
    EXPECT_TRUE(line.dtr());
    line.setRts(false);
    EXPECT_FALSE(line.rts());
    EXPECT_TRUE(line.isOpen());

    line.close();
    EXPECT_FALSE(line.isOpen());
    // It opens again after closing.
    line.open();
    EXPECT_TRUE(line.isOpen());
}
