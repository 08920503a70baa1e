// What the update download and remote-support tests share: the raw HTTP peer
// serving a folder, the maker's key named in a system folder of the test,
// and archives of files made with the archive class.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/crypto_api_and_compression.h"
#include "data/registre.h"
#include "support/maker_signing.h"
#include "support/test_context.h"
#include "update_peers.h"

namespace orvalda::test {

class UpdateDownloadFixture : public ::testing::Test {
protected:
    UpdateDownloadFixture() {
        QDir().mkpath(web());
        QDir().mkpath(system());
        QDir().mkpath(dades());
        maker.install(system());
        t.context.DirectoriDades = dades() + "/";
    }

    QString web() const { return t.temp.file("web"); }
    QString system() const { return t.temp.file("system"); }
    QString dades() const { return t.temp.file("dades"); }
    QString correu() const { return dades() + "/DadesCorreu"; }
    QString ftp() const { return t.temp.file("DadesFTP"); }

    // An archive in the served folder holding `bytes` under `name`.
    void serveArchive(const QString& archive, const QString& name, const QByteArray& bytes) {
        const QString source = t.temp.file("source/") + name;
        QDir().mkpath(t.temp.file("source"));
        MakerSigner::write(source, bytes);
        clsCryptoAPIandCompression archiver(t.dialogs);
        ASSERT_EQ(archiver.CompressFile(source, web() + "/" + archive, 6), 0);
        QFile::remove(source);
    }

    // The names and bytes of a folder's files (hidden ones too).
    static std::map<QString, QByteArray> contents(const QString& folder) {
        std::map<QString, QByteArray> files;
        for (const QFileInfo& info :
             QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFile f(info.filePath());
            files[info.fileName()] =
                info.isDir() ? QByteArray("<folder>") : (f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
        }
        return files;
    }

    static unsigned modeOf(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    TestContext t;
    MakerSigner maker{t.temp.file("maker")};
    RawHttpPeer peer{web()};
};

}  // namespace orvalda::test
