// A station for the program-side refresh: a program folder, a data folder with
// its "DadesCorreu", a system folder naming a maker key made for the test, a
// fonts folder under its own XDG_DATA_HOME, and a starter that records what
// the refresh would start.
#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/maker_signing.h"
#include "support/test_context.h"
#include "upgrade/actualitzar.h"

namespace orvalda::test {

inline const QDateTime kAhir(QDate(2026, 12, 16), QTime(9, 0, 0));
inline const QDateTime kAvui(QDate(2026, 12, 17), QTime(9, 0, 0));
inline const QDateTime kDema(QDate(2026, 12, 18), QTime(9, 0, 0));

struct Inici {
    QString programa;
    QStringList arguments;
};

class Estacio {
public:
    Estacio() : signer(t.temp.file("claus")) {
        for (const QString& f : {programa, correu, sistema, xdg}) QDir().mkpath(f);
        signer.install(sistema);
        t.context.DirectoriDades = dades;
        qputenv("XDG_DATA_HOME", QFile::encodeName(xdg));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(t.temp.file("cache")));
    }

    EntornActualitzacio entorn() {
        EntornActualitzacio e;
        e.carpetaPrograma = programa;
        e.nomPrograma = QStringLiteral("Orvalda");
        e.arguments = {QStringLiteral("/cs"), QStringLiteral("/home/u/Dades de prova/Orvalda.mdb")};
        e.carpetaSistema = sistema;
        e.inicia = [this](const QString& p, const QStringList& a) {
            inicis.push_back({p, a});
            if (QFileInfo(p).fileName() == QLatin1String("fc-cache")) return QProcess::execute(p, a) == 0;
            return iniciaBe;
        };
        e.registraFont = [this](const QString& f) { fontsRegistrades << f; };
        return e;
    }

    // Runs the whole refresh; false when the program would end.
    bool refresca() {
        Actualitzar a(t.context, entorn());
        return a.ActualitzaPrograma();
    }

    static void escriu(const QString& path, const QByteArray& bytes, const QDateTime& data) {
        MakerSigner::write(path, bytes);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(data, QFileDevice::FileModificationTime));
    }
    static QByteArray llegeix(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    // The maker's signed manifest of a folder.
    void signa(const QString& carpeta, const std::vector<ManifestLine>& linies) {
        MakerSigner::write(carpeta + "/" + signed_files::kManifestName, signer.sign(manifestText(linies)));
    }

    TestContext t;
    QString programa = t.temp.file("programa/");
    QString dades = t.temp.file("dades/");
    QString correu = t.temp.file("dades/DadesCorreu/");
    QString sistema = t.temp.file("sistema");
    QString xdg = t.temp.file("xdg");
    MakerSigner signer;
    std::vector<Inici> inicis;
    bool iniciaBe = true;
    QStringList fontsRegistrades;
};

}  // namespace orvalda::test
