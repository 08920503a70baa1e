/*
 * Drives one serial port through QSerialPort and turns its error states into Error exceptions with
 * a number and a text. The device, settings and input buffer size are only remembered when set;
 * open() hands them to the port, so a change made while the line is open waits for the next open.
 * Reading and writing need an open line, and arriving data is announced by passing on the port's
 * own readyRead. Port errors are cleared once handled, so that an old one is not taken for the
 * result of a later call.
 */
#include "platform/serial_line.h"

#include <QStringList>

#include "platform/error.h"
#include "platform/serial_ports.h"
#include "moc_serial_line.cpp"

namespace orvalda {
namespace {

Error invalidSettings(const QString& text) {
    return Error(serial_errors::kInvalidSettings,
                 QStringLiteral("La configuració del port «%1» no és vàlida.").arg(text));
}

// The detail is the port's own error text; without one the message stands alone, with no empty
// parentheses.
QString withDetail(const QString& text, const QString& detail) {
    return detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QLatin1Char(')');
}

}  // namespace

SerialSettings SerialSettings::parse(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    // Empty fields are kept by the split, so "9600,n,8" gives three parts and "9600,n,8,1," gives
    // five; both are refused.
    if (parts.size() != 4) throw invalidSettings(text);
    SerialSettings s;
    bool ok = false;
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0) throw invalidSettings(text);

    // Blanks and case do not matter: " N" is read as "n".
    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n")) s.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("o")) s.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("e")) s.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("m")) s.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("s")) s.parity = QSerialPort::SpaceParity;
    else throw invalidSettings(text);

    const int data = parts[2].trimmed().toInt(&ok);
    if (!ok || data < 5 || data > 8) throw invalidSettings(text);
    // The cast relies on the enum values being the bit counts themselves (Data7 is 7), which is
    // why the range 5 to 8 is checked first.
    s.dataBits = static_cast<QSerialPort::DataBits>(data);

    // Compared as text because 1.5 is no integer; another spelling such as "1.0" is refused.
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1")) s.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5")) s.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2")) s.stopBits = QSerialPort::TwoStop;
    else throw invalidSettings(text);
    return s;
}

SerialLine::SerialLine(QObject* parent) : QObject(parent) {
    // Signal joined to signal: listeners hear dataReceived from the event loop and then fetch the
    // characters with input().
    connect(&port_, &QSerialPort::readyRead, this, &SerialLine::dataReceived);
}

SerialLine::~SerialLine() { close(); }

void SerialLine::setPort(const SettingsStore& settings, int port) { device_ = serialDevicePath(settings, port); }

// A bad text throws before the assignment, so the earlier settings stay in force.
void SerialLine::setSettings(const QString& text) { settings_ = SerialSettings::parse(text); }

void SerialLine::open() {
    if (port_.isOpen())
        throw Error(serial_errors::kPortAlreadyOpen, QStringLiteral("El port %1 ja està obert.").arg(device_));
    if (device_.trimmed().isEmpty())
        throw Error(serial_errors::kInvalidPort, QStringLiteral("No hi ha cap port de comunicacions triat."));

    // Set while the port is closed, these values are applied by QSerialPort as part of opening, so
    // a setting the device refuses shows up as a failed open.
    port_.setPortName(device_);
    port_.setBaudRate(settings_.baud);
    port_.setParity(settings_.parity);
    port_.setDataBits(settings_.dataBits);
    port_.setStopBits(settings_.stopBits);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    // QSerialPort takes a size of 0 as no limit.
    port_.setReadBufferSize(inBufferSize_);
    // Whatever error is found after the attempt then belongs to this attempt.
    port_.clearError();
    if (port_.open(QIODevice::ReadWrite)) return;

    // The text and the code are copied before clearError(), which resets both.
    const QString detail = port_.errorString();
    const QSerialPort::SerialPortError error = port_.error();
    port_.clearError();
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        throw Error(serial_errors::kInvalidPort,
                    withDetail(QStringLiteral("El dispositiu %1 no existeix.").arg(device_), detail));
    case QSerialPort::PermissionError:
        throw Error(serial_errors::kDeviceUnavailable,
                    withDetail(QStringLiteral("El dispositiu %1 no està disponible: el fa servir un altre programa "
                                              "o no hi té permís.")
                                   .arg(device_),
                               detail));
    case QSerialPort::OpenError:
        throw Error(serial_errors::kPortAlreadyOpen,
                    withDetail(QStringLiteral("El port %1 ja està obert.").arg(device_), detail));
    // Everything else that stops the opening lands here, with the port's own text as the detail to
    // tell the cases apart.
    default:
        throw Error(serial_errors::kSettingsRefused,
                    withDetail(QStringLiteral("No s'ha pogut obrir el dispositiu %1 amb la configuració demanada.")
                                   .arg(device_),
                               detail));
    }
}

void SerialLine::close() noexcept {
    // Closing a closed QSerialPort would raise an error of its own, so it is asked first; this
    // lets the destructor and callers close twice.
    if (port_.isOpen()) port_.close();
    port_.clearError();
}

bool SerialLine::isOpen() const { return port_.isOpen(); }

qint64 SerialLine::inBufferCount() const { return port_.isOpen() ? port_.bytesAvailable() : 0; }

QByteArray SerialLine::input() {
    if (!port_.isOpen())
        throw Error(serial_errors::kPortNotOpen, QStringLiteral("El port de comunicacions no està obert."));
    const QByteArray text = port_.readAll();
    // An empty result means either that nothing was waiting or that the read failed; only the
    // error state tells them apart.
    if (port_.error() == QSerialPort::ReadError) {
        const QString detail = port_.errorString();
        // Without this the next input() would find the same error and throw again, even after a
        // good read.
        port_.clearError();
        throw Error(serial_errors::kReadFailed,
                    withDetail(QStringLiteral("Error de lectura del dispositiu %1.").arg(device_), detail));
    }
    return text;
}

void SerialLine::output(const QByteArray& text) {
    if (!port_.isOpen())
        throw Error(serial_errors::kPortNotOpen, QStringLiteral("El port de comunicacions no està obert."));
    // A failed write returns -1 and a short one fewer bytes than given; both count as failures.
    if (port_.write(text) != text.size()) {
        const QString detail = port_.errorString();
        port_.clearError();
        throw Error(serial_errors::kWriteFailed,
                    withDetail(QStringLiteral("Error d'escriptura al dispositiu %1.").arg(device_), detail));
    }
    // Out now rather than at the next turn of the event loop: a turnstile
    // waits for its open command.
    port_.flush();
}

void SerialLine::setRts(bool on) {
    rts_ = on;
    // A device without modem lines refuses; the state asked for is kept.
    if (port_.isOpen() && !port_.setRequestToSend(on)) port_.clearError();
}

void SerialLine::setDtr(bool on) {
    // Recorded before the port is asked, as in setRts, so a request made on a closed line also
    // reads back.
    dtr_ = on;
    if (port_.isOpen() && !port_.setDataTerminalReady(on)) port_.clearError();
}

}  // namespace orvalda
