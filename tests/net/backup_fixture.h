// What the backup tests share: a real data file made from the built
// Buida.mdb (plain, or keyed with SQLCipher) holding one marked parameter,
// a folder for archives, the context the backup window reads, and the
// independent archive peer (tests/peers/vkz_peer.py).
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "archive/archive_test_files.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/rewrite_data_file.h"
#include "support/sqlite_cli.h"
#include "support/test_context.h"

namespace orvalda::test {

inline const QString kMarca = QStringLiteral("SELECT Valor FROM Configuracio WHERE Parametre = 'Marca'");

// Makes `path` from the model database, keyed when a password is given, with
// the parameter Marca set to `marca`.
inline void creaFitxerDades(const QString& path, const QString& password, const QString& marca) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path)) << "Buida.mdb is built with the tests";
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    if (!password.isEmpty()) RewriteDataFile(path, QString(), password);
    Connection c;
    c.open(FormaCadenaConnexio(path, password));
    c.execute(QStringLiteral("INSERT INTO Configuracio (Parametre, Valor) VALUES ('Marca', ?)"), {Value(marca)});
}

// The archive peer; its exit status (0 done).
inline int vkzPeer(const QStringList& arguments) {
    QProcess peer;
    peer.start(QStringLiteral(SYSTEM_PYTHON3),
               QStringList{QStringLiteral(ORVALDA_SOURCE_DIR "/tests/peers/vkz_peer.py")} + arguments);
    if (!peer.waitForFinished(-1) || peer.exitStatus() != QProcess::NormalExit) return -1;
    const QByteArray errors = peer.readAllStandardError();
    if (!errors.isEmpty()) ADD_FAILURE() << errors.toStdString();
    return peer.exitCode();
}

class BackupTest : public ::testing::Test {
protected:
    // The data file in a folder of its own, the archives in another.
    void prepara(const QString& password = QString()) {
        contrasenya = password;
        dades = t.temp.file(QStringLiteral("dades/Orvalda.mdb"));
        carpetaDades = t.temp.file(QStringLiteral("dades"));
        copies = t.temp.file(QStringLiteral("Còpies/"));
        QDir(carpetaDades).removeRecursively();  // a test may prepare more than one
        QDir(copies).removeRecursively();
        QDir().mkpath(copies);
        creaFitxerDades(dades, password, QStringLiteral("abans"));
        t.context.CamiBaseDades = dades;
        t.context.CadenaConnexio = FormaCadenaConnexio(dades, password);
        t.context.RutaBackup = copies;
    }
    // The parameter Marca as the engine's own shell reads it.
    std::optional<QString> marca(const QString& path) { return consultaSqlcipher(path, contrasenya, kMarca); }
    void canviaMarca(const QString& valor) {
        Connection c;
        c.open(t.context.CadenaConnexio);
        c.execute(QStringLiteral("UPDATE Configuracio SET Valor = ? WHERE Parametre = 'Marca'"), {Value(valor)});
    }

    TestContext t;
    QString contrasenya, dades, carpetaDades, copies;
};

}  // namespace orvalda::test
