// The start-up refresh when there is nothing to install (200 data-folder
// files, 20 received ones, a 20 MB manual, all already installed), against
// listing the same folders alone; and installing a verified 20 MB program
// file, against cp.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "data/context.h"
#include "support/silent_dialogs.h"
#include "upgrade/actualitzar.h"

using namespace orvalda;

namespace {

// The date is set while the file is still open, because setFileTime fails on a closed one.
void Escriu(const QString& path, const QByteArray& bytes, const QDateTime& data) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    f.setFileTime(data, QFileDevice::FileModificationTime);
}

QByteArray Llegeix(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Waits for the command, at most 60 seconds. False means it did not start, did not finish in time
// or returned a non-zero code.
bool Openssl(const QStringList& arguments) {
    QProcess p;
    p.start("openssl", arguments);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// A maker key named in a system folder, and a signed manifest of one file.
struct Signant {
    // The public half goes into sistema, the folder that Estacio::entorn names as carpetaSistema.
    // That folder must already exist, so the Estacio is built first.
    explicit Signant(const QTemporaryDir& dir) : dir(dir) {
        Openssl({"genpkey", "-algorithm", "ed25519", "-out", dir.filePath("priv.pem")});
        Openssl({"pkey", "-in", dir.filePath("priv.pem"), "-pubout", "-out", dir.filePath("sistema/ClauPublica.pem")});
    }
    void signa(const QString& carpeta, const QString& nom, const QByteArray& bytes) {
        // The signed text is the header line, then one line with the SHA-256 in hex, the version
        // 1.0.0 and the file name.
        const QByteArray text = QByteArray(signed_files::kManifestHeader) + "\n" + Sha256::of(bytes).toHex() +
                                " 1.0.0 " + nom.toUtf8() + "\n";
        Escriu(dir.filePath("text"), text, QDateTime::currentDateTime());
        // The text goes through a file for openssl to read; -rawin is there because Ed25519 signs
        // the message itself and not a digest made beforehand.
        Openssl({"pkeyutl", "-sign", "-rawin", "-inkey", dir.filePath("priv.pem"), "-in", dir.filePath("text"), "-out",
                 dir.filePath("sig")});
        // The manifest is the text, the raw signature and one last byte, 0x40. The signature
        // covers the text alone.
        Escriu(carpeta + signed_files::kManifestName, text + Llegeix(dir.filePath("sig")) + char(0x40),
               QDateTime::currentDateTime());
    }
    // Only a reference, so the folder's owner must outlive this object.
    const QTemporaryDir& dir;
};

struct Estacio {
    Estacio() : context(dialogs, clock, settings) {
        for (const char* f : {"programa", "dades/DadesCorreu", "sistema", "xdg"}) QDir().mkpath(dir.filePath(f));
        // This changes the environment of the whole process, keeping anything written under the
        // user's data folder inside the temporary one.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("xdg")));
        context.DirectoriDades = dades;
    }
    EntornActualitzacio entorn() {
        EntornActualitzacio e;
        e.carpetaPrograma = programa;
        e.carpetaSistema = dir.filePath("sistema");
        e.inicia = [](const QString&, const QStringList&) { return true; };
        e.registraFont = [](const QString&) {};
        return e;
    }
    QTemporaryDir dir;
    test::SilentDialogs dialogs;
    SystemClock clock;
    SettingsStore settings{dir.filePath("user"), dir.filePath("machine")};
    Context context;
    // The closing slashes are needed, as file names are simply appended to these paths.
    QString programa = dir.filePath("programa/"), dades = dir.filePath("dades/"),
            correu = dir.filePath("dades/DadesCorreu/");
};

void NothingToInstall(benchmark::State& state) {
    Estacio e;
    const QDateTime data(QDate(2026, 12, 1), QTime(8, 0));
    const char* extensions[] = {"bmp", "xls", "doc", "txt"};
    for (int i = 0; i < 200; ++i) {
        const QString nom = QStringLiteral("fitxer%1.%2").arg(i).arg(extensions[i % 4]);
        Escriu(e.dades + nom, "dades", data);
        // Both sides get the same bytes and date. The txt files, one in four, stay only in the
        // data folder, so 150 of the 200 have an installed twin.
        if (i % 4 != 3) Escriu(e.programa + nom, "dades", data);
    }
    for (int i = 0; i < 20; ++i) {
        const QString nom = QStringLiteral("rebut%1.%2").arg(i).arg(extensions[i % 3]);
        Escriu(e.correu + nom, "rebut", data);
        Escriu(e.programa + nom, "rebut", data);
    }
    const QByteArray manual(20 << 20, 'm');
    Escriu(e.correu + "Manual.pdf", manual, data);
    Escriu(e.programa + "Manual.pdf", manual, data);

    double llistar = 0;
    for (auto _ : state) {
        Actualitzar a(e.context, e.entorn());
        benchmark::DoNotOptimize(a.ActualitzaPrograma());
        state.PauseTiming();
        QElapsedTimer rellotge;
        rellotge.start();
        for (const QString& f : {e.correu, e.programa, e.dades}) benchmark::DoNotOptimize(QDir(f).entryInfoList(QDir::Files));
        // Overwritten on each pass, so the counter shows the last listing, in seconds.
        llistar = rellotge.nsecsElapsed() / 1e9;
        state.ResumeTiming();
    }
    state.counters["listing_alone_s"] = llistar;
}
BENCHMARK(NothingToInstall)->Unit(benchmark::kMillisecond)->Iterations(20);

void VerifiedProgramOf20MB(benchmark::State& state) {
    Estacio e;
    Signant signant(e.dir);
    const QByteArray programa(20 << 20, 'p');
    // Signed once: every iteration writes the same bytes again, so the hash in the manifest still
    // matches.
    signant.signa(e.correu, "Plomvik", programa);
    double cp = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(e.programa + "Plomvik");
        // The installed copy has just been removed, and ++n moves the source's date further ahead
        // on each pass.
        Escriu(e.correu + "Plomvik", programa, QDateTime::currentDateTime().addSecs(++n));
        state.ResumeTiming();
        Actualitzar a(e.context, e.entorn());
        a.CopiaFitxer(e.correu, e.programa, "Plomvik");
        state.PauseTiming();
        if (QFile(e.programa + "Plomvik").size() != programa.size()) state.SkipWithError("not installed");
        // Removed so that cp creates a new file, as the install does. Its figure includes starting
        // the process.
        QFile::remove(e.dir.filePath("copia"));
        QElapsedTimer rellotge;
        rellotge.start();
        QProcess::execute("cp", {e.correu + "Plomvik", e.dir.filePath("copia")});
        cp = rellotge.nsecsElapsed() / 1e9;
        state.ResumeTiming();
    }
    state.counters["cp_s"] = cp;
}
BENCHMARK(VerifiedProgramOf20MB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
