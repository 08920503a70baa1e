// The maker's side of signed files, done by the openssl program as the maker
// would: an Ed25519 key pair made for the test, raw signatures with
// `openssl pkeyutl -sign -rawin`, manifests in their text form, and the
// system-folder setting that names the public key.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include "platform/settings_store.h"
#include "platform/signed_files.h"

namespace orvalda::test {

class MakerSigner {
public:
    // Makes the key pair in `folder` (created when missing).
    explicit MakerSigner(const QString& folder) : folder_(folder) {
        QDir().mkpath(folder);
        run({"genpkey", "-algorithm", "ed25519", "-out", privatePath()});
        run({"pkey", "-in", privatePath(), "-pubout", "-out", publicPath()});
    }

    QString privatePath() const { return folder_ + "/maker-private.pem"; }
    QString publicPath() const { return folder_ + "/maker-public.pem"; }

    // The bytes followed by their signature and the byte 0x40.
    QByteArray sign(const QByteArray& bytes) const {
        const QString in = folder_ + "/to-sign.bin", out = folder_ + "/signature.bin";
        write(in, bytes);
        run({"pkeyutl", "-sign", "-rawin", "-inkey", privatePath(), "-in", in, "-out", out});
        QFile sig(out);
        EXPECT_TRUE(sig.open(QIODevice::ReadOnly));
        const QByteArray signature = sig.readAll();
        EXPECT_EQ(signature.size(), signed_files::kSignatureSize);
        return bytes + signature + char(signed_files::kTrailerByte);
    }

    // Names this key in a system configuration folder, as an installer would.
    void install(const QString& systemFolder) const {
        SettingsStore system(QString(), systemFolder);
        EXPECT_TRUE(system.setRegistryValue(SettingsStore::Root::LocalMachine, signed_files::kKeySettingPath,
                                            signed_files::kKeySettingName, publicPath()));
    }

    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

private:
    static void run(const QStringList& arguments) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        ASSERT_TRUE(openssl.waitForFinished(30000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    }

    QString folder_;
};

// One manifest line per file: name and bytes, version "1.0.0" unless given.
struct ManifestLine {
    QString name;
    QByteArray bytes;
    QString version = QStringLiteral("1.0.0");
};

// The manifest text (unsigned), hashed by Qt's own SHA-256.
inline QByteArray manifestText(const std::vector<ManifestLine>& lines) {
    QByteArray text = QByteArray(signed_files::kManifestHeader) + "\n";
    for (const ManifestLine& line : lines)
        text += QCryptographicHash::hash(line.bytes, QCryptographicHash::Sha256).toHex() + ' ' + line.version.toUtf8() +
                ' ' + line.name.toUtf8() + '\n';
    return text;
}

}  // namespace orvalda::test
