// One serial line as the turnstile console and the desk reader drive it: a
// device of this station (a port number named through `serialDevicePath`), a
// settings text such as "9600,n,8,1", input and output buffer sizes, text in
// and out, the count of characters waiting, and the RTS and DTR lines.
// Failures carry a number and a description, as the console shows them
// ("Torns: " number ": " description).
//
// Nothing here waits: `dataReceived` says when characters have arrived, and
// writing hands the text to the device without waiting for it to leave.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

namespace orvalda {

class SettingsStore;

// Numbers of the line's failures, one per kind, stable across versions.
namespace serial_errors {
constexpr long kInvalidSettings = 380;      // a settings text that names no line setting
constexpr long kInvalidPort = 8002;         // no device for the port, or no such device
constexpr long kPortAlreadyOpen = 8005;     // the device is already in use by this program
constexpr long kDeviceUnavailable = 8010;   // in use elsewhere, or no permission
constexpr long kSettingsRefused = 8015;     // the device refused the line settings
constexpr long kPortNotOpen = 8018;         // reading or writing a closed line
constexpr long kReadFailed = 8020;
constexpr long kWriteFailed = 8021;
}  // namespace serial_errors

// Line settings as the settings text gives them: baud, parity letter
// (n, o, e, m, s), data bits, stop bits.
struct SerialSettings {
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    // Throws Error (kInvalidSettings) for a text that is not four such fields.
    static SerialSettings parse(const QString& text);
};

class SerialLine : public QObject {
    Q_OBJECT
public:
    explicit SerialLine(QObject* parent = nullptr);
    ~SerialLine() override;

    // The device of port number `port` on this station; port 0 (none) leaves
    // the line without a device, and opening it then fails.
    void setPort(const SettingsStore& settings, int port);
    void setDevice(const QString& path) { device_ = path; }
    const QString& device() const { return device_; }

    // Taken at the next open. Throws Error (kInvalidSettings) for a bad text.
    void setSettings(const QString& text);
    // The input buffer holds at most this many characters; beyond it the
    // device keeps them until they are read. The output size is kept for the
    // callers that set it; output is never refused for it.
    void setInBufferSize(int size) { inBufferSize_ = size; }
    void setOutBufferSize(int size) { outBufferSize_ = size; }
    int inBufferSize() const { return inBufferSize_; }
    int outBufferSize() const { return outBufferSize_; }

    // Opens the device with the settings; throws Error on failure (the line
    // stays closed). Opening an open line fails with kPortAlreadyOpen.
    void open();
    // Closes the line; never fails.
    void close() noexcept;
    bool isOpen() const;

    // Characters waiting to be read; 0 on a closed line.
    qint64 inBufferCount() const;
    // Every character waiting (possibly none). Throws Error on a closed line.
    QByteArray input();
    // Hands the text to the device. Throws Error on a closed line or a failed write.
    void output(const QByteArray& text);

    // The modem lines. A device without them (a pseudo-terminal) refuses the
    // request; the requested state is kept all the same and reads back here.
    void setRts(bool on);
    void setDtr(bool on);
    bool rts() const { return rts_; }
    bool dtr() const { return dtr_; }

signals:
    // Characters have arrived since the last signal.
    void dataReceived();

private:
    QSerialPort port_;
    QString device_;
    SerialSettings settings_;
    int inBufferSize_ = 1024;
    int outBufferSize_ = 512;
    bool rts_ = false;
    bool dtr_ = false;
};

}  // namespace orvalda
