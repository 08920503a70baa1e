// The real Tresvin on a program folder holding copies of programs: it waits
// for the running program's process to end, puts the signed received file in
// its place and starts it again with the arguments it was given, each as it
// came; a file that is not the signed one changes nothing.
#include <QProcess>
#include <QThread>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "refresc_fixture.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// A program that writes its name, each of its arguments in brackets on a line
// of its own, and the hand-over marker, to a file.
QByteArray ProgramaQueAnota(const QString& nota, const QString& text) {
    return QStringLiteral(
               "#!/bin/sh\n{ echo '%1'; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; "
               "echo \"${ORVALDA_RELLEU_FALLIT}\"; } > '%2'\n")
        .arg(text, nota)
        .toUtf8();
}

QStringList Espera(const QString& path) {
    // Tresvin starts the program detached: its note appears a moment after Tresvin ends.
    for (int i = 0; i < 300 && !QFile::exists(path); ++i) QThread::msleep(100);
    QThread::msleep(100);
    return QString::fromUtf8(Estacio::llegeix(path)).split('\n');
}

int Tresvin(Estacio& e, const QString& tresvin, const QStringList& arguments) {
    QProcess proces;
    QProcessEnvironment entorn = QProcessEnvironment::systemEnvironment();
    entorn.insert("ORVALDA_CARPETA_SISTEMA", e.sistema);
    proces.setProcessEnvironment(entorn);
    proces.start(tresvin, arguments);
    EXPECT_TRUE(proces.waitForFinished(120000));
    return proces.exitCode();
}

// The id of a process that has ended and been reaped.
QString ProcesAcabat() {
    QProcess fet;
    fet.start("/bin/true");
    EXPECT_TRUE(fet.waitForStarted());
    const qint64 pid = fet.processId();
    EXPECT_TRUE(fet.waitForFinished());
    EXPECT_GT(pid, 0);
    return QString::number(pid);
}

}  // namespace

TEST(Tresvin, ReplacesTheEndedProgramWithTheSignedFileAndStartsItAgainWithItsArgumentsAsTheyCame) {
    Estacio e;
    // A program folder whose path holds blanks, as a user's may.
    const QString carpeta = e.t.temp.file("Programa de prova/");
    QDir().mkpath(carpeta);
    ASSERT_TRUE(QFile::copy(TRESVIN_PATH, carpeta + "Tresvin"));
    // The installed program is a copy of a real binary, running while Tresvin starts.
    ASSERT_TRUE(QFile::copy("/bin/sleep", carpeta + "Orvalda"));
    const QString nota = e.t.temp.file("nota");
    const QByteArray nou = ProgramaQueAnota(nota, "nou");
    Estacio::escriu(e.correu + "Orvalda", nou, kAvui);
    e.signa(e.correu, {{"Orvalda", nou}});

    QProcess antic;
    antic.start(carpeta + "Orvalda", {"2"});
    ASSERT_TRUE(antic.waitForStarted());
    EXPECT_EQ(Tresvin(e, carpeta + "Tresvin",
                      {QString::number(antic.processId()), carpeta, e.correu, "Orvalda", "/cs",
                       "/home/u/Dades de prova/Orvalda.mdb", "a|b", ""}),
              0);
    // Tresvin went on only after the program it replaced had ended.
    EXPECT_TRUE(antic.waitForFinished(0) || antic.state() == QProcess::NotRunning);

    EXPECT_EQ(Estacio::llegeix(carpeta + "Orvalda"), nou);
    EXPECT_EQ(Espera(nota), (QStringList{"nou", "[/cs]", "[/home/u/Dades de prova/Orvalda.mdb]", "[a|b]", "[]", "", ""}));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(carpeta + "Orvalda").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec), kAvui);
}

TEST(Tresvin, AFileThatIsNotTheSignedOneChangesNothingAndTheOldProgramStarts) {
    struct Cas {
        const char* que;
        bool signat;
        bool manipulat;
    } casos[] = {
        {"tampered after signing", true, true},
        {"no manifest", false, false},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.que);
        Estacio e;
        ASSERT_TRUE(QFile::copy(TRESVIN_PATH, e.programa + "Tresvin"));
        const QString nota = e.t.temp.file("nota");
        const QByteArray antic = ProgramaQueAnota(nota, "antic"), nou = ProgramaQueAnota(nota, "nou");
        Estacio::escriu(e.programa + "Orvalda", antic, kAhir);
        ::chmod(QFile::encodeName(e.programa + "Orvalda").constData(), 0755);
        Estacio::escriu(e.correu + "Orvalda", c.manipulat ? nou + "# canviat\n" : nou, kAvui);
        if (c.signat) e.signa(e.correu, {{"Orvalda", nou}});

        EXPECT_EQ(Tresvin(e, e.programa + "Tresvin", {ProcesAcabat(), e.programa, e.correu, "Orvalda", "/cs"}), 2);
        EXPECT_EQ(Estacio::llegeix(e.programa + "Orvalda"), antic);
        // Started again, told that this hand-over failed.
        EXPECT_EQ(Espera(nota), (QStringList{"antic", "[/cs]", "Orvalda", ""}));
        EXPECT_EQ(QDir(e.programa).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

TEST(Tresvin, ArgumentsOfAnotherFormAreRefused) {
    Estacio e;
    ASSERT_TRUE(QFile::copy(TRESVIN_PATH, e.programa + "Tresvin"));
    const QString pid = ProcesAcabat();
    const QStringList casos[] = {
        {pid, e.programa, e.correu},
        {e.programa + "|" + e.correu + "|Orvalda|"},
        {"", e.programa, e.correu, "Orvalda"},
        {"12a", e.programa, e.correu, "Orvalda"},
        {"-5", e.programa, e.correu, "Orvalda"},
        {"0", e.programa, e.correu, "Orvalda"},
        {pid, e.programa, e.correu, "../Orvalda"},
        {pid, e.programa, "", "Orvalda"},
    };
    for (const QStringList& arguments : casos)
        EXPECT_EQ(Tresvin(e, e.programa + "Tresvin", arguments), 1) << arguments.join(" ").toStdString();
}
