// What the mail window's tests share: a real keyed data file made from the
// built Buida.mdb holding this computer's row of `CorreuConfiguracio` (its
// password protected as the program keeps it), aiosmtpd on loopback with
// STARTTLS on a certificate made here, and a temporary folder of the test's
// own (TMPDIR), so that whatever a window leaves there is seen.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <optional>

#include "backup_fixture.h"
#include "mail_peers.h"
#include "net/frm_enviar_correu.h"
#include "platform/computer_name.h"
#include "platform/password_storage.h"

namespace orvalda::test {

inline const QString kSmtpUser = QStringLiteral("caixa");
inline const QString kSmtpPassword = QStringLiteral("secret pass");

// One row of `CorreuConfiguracio`; a Null Value leaves its column Null.
struct FilaCorreu {
    Value Ordinador = NomOrdinador();
    Value ServidorSMTP = QStringLiteral("127.0.0.1");
    Value AdrecaCorreu = QStringLiteral("caixa@parquing.test");
    Value NomMostrar = QString::fromUtf8("Caixa del Pàrquing");
    Value AutentificarSMTP = true;
    Value UsuariSMTP = kSmtpUser;
    std::optional<Value> ContrasenyaSMTP = std::nullopt;  // the protected kSmtpPassword when not given
};

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QStringList jsonStrings(const QJsonValue& array) {
    QStringList list;
    for (const QJsonValue& v : array.toArray()) list << v.toString();
    return list;
}

class MailWindowTest : public BackupTest {
protected:
    void SetUp() override {
        hadTmpdir_ = qEnvironmentVariableIsSet("TMPDIR");
        previousTmpdir_ = qgetenv("TMPDIR");
        tmp = t.temp.file(QStringLiteral("tmp"));
        QDir().mkpath(tmp);
        qputenv("TMPDIR", QFile::encodeName(tmp));
        certificate = makeCertificate(certificates);
        prepara(QStringLiteral("Clau"));
    }
    void TearDown() override {
        if (hadTmpdir_)
            qputenv("TMPDIR", previousTmpdir_);
        else
            qunsetenv("TMPDIR");
    }

    // The peer's arguments with STARTTLS and a login of kSmtpUser.
    QStringList ambTls() const {
        return {"--auth", kSmtpUser + ":" + kSmtpPassword, "--tls", certificate.certificate + "," + certificate.key};
    }
    frmEnviarCorreu::Entorn entorn(quint16 port, bool enLinia = true) const {
        frmEnviarCorreu::Entorn e;
        e.xarxa.smtpPort = port;
        e.xarxa.extraCaCertificates = QSslCertificate::fromPath(certificate.certificate);
        e.enLinia = [enLinia] { return enLinia; };
        return e;
    }
    void afegeixFila(FilaCorreu fila) {
        const Value contrasenya = fila.ContrasenyaSMTP.value_or(Value(CodificaContrasenya(t.settings, kSmtpPassword)));
        Connection c;
        c.open(t.context.CadenaConnexio);
        c.execute(QStringLiteral("INSERT INTO CorreuConfiguracio (Ordinador, ServidorSMTP, AdrecaCorreu, NomMostrar, "
                                 "AutentificarSMTP, UsuariSMTP, ContrasenyaSMTP) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {fila.Ordinador, fila.ServidorSMTP, fila.AdrecaCorreu, fila.NomMostrar, fila.AutentificarSMTP,
                   fila.UsuariSMTP, contrasenya});
    }
    // What the windows left in the temporary folder (the peers' own folders aside).
    QStringList restesTemporals() const {
        QStringList restes = QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        restes.removeIf([](const QString& name) { return name.startsWith(QCoreApplication::applicationName() + "-"); });
        return restes;
    }
    // The attachment named `name` of a received message, decoded.
    static QByteArray annex(const QJsonObject& message, const QString& name) {
        const QJsonObject mime = readMime(SmtpPeer::data(message));
        for (const QJsonValue& part : mime["parts"].toArray()) {
            if (part["filename"].toString() == name)
                return QByteArray::fromBase64(part["payload"].toString().toLatin1());
        }
        ADD_FAILURE() << "no attachment named " << name.toStdString();
        return {};
    }

    QTemporaryDir certificates;
    Certificate certificate;
    QString tmp;

private:
    bool hadTmpdir_ = false;
    QByteArray previousTmpdir_;
};

}  // namespace orvalda::test
