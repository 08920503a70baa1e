// The real Tresvin on a program folder holding copies of programs: it waits
// for the running program to end, puts the signed received file in its place
// and starts it again with the arguments it was given; a file that is not the
// signed one changes nothing.
#include <QProcess>
#include <QThread>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "refresc_fixture.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// A program that writes its arguments, and the hand-over marker when set, to a file.
QByteArray ProgramaQueAnota(const QString& nota, const QString& text) {
    return QStringLiteral("#!/bin/sh\necho \"%1 $* ${ORVALDA_RELLEU_FALLIT}\" > '%2'\n").arg(text, nota).toUtf8();
}

QByteArray Espera(const QString& path) {
    // Tresvin starts the program detached: its note appears a moment after Tresvin ends.
    for (int i = 0; i < 300 && !QFile::exists(path); ++i) QThread::msleep(100);
    QThread::msleep(100);
    return Estacio::llegeix(path).trimmed();
}

int Tresvin(Estacio& e, const QString& argument) {
    QProcess tresvin;
    QProcessEnvironment entorn = QProcessEnvironment::systemEnvironment();
    entorn.insert("ORVALDA_CARPETA_SISTEMA", e.sistema);
    tresvin.setProcessEnvironment(entorn);
    tresvin.start(e.programa + "Tresvin", {argument});
    EXPECT_TRUE(tresvin.waitForFinished(120000));
    return tresvin.exitCode();
}

}  // namespace

TEST(Tresvin, ReplacesTheEndedProgramWithTheSignedFileAndStartsItAgain) {
    Estacio e;
    ASSERT_TRUE(QFile::copy(TRESVIN_PATH, e.programa + "Tresvin"));
    // The installed program is a copy of a real binary, running while Tresvin starts.
    ASSERT_TRUE(QFile::copy("/bin/sleep", e.programa + "Orvalda"));
    const QString nota = e.t.temp.file("nota");
    const QByteArray nou = ProgramaQueAnota(nota, "nou");
    Estacio::escriu(e.correu + "Orvalda", nou, kAvui);
    e.signa(e.correu, {{"Orvalda", nou}});

    QProcess antic;
    antic.start(e.programa + "Orvalda", {"2"});
    ASSERT_TRUE(antic.waitForStarted());
    EXPECT_EQ(Tresvin(e, e.programa + "|" + e.correu + "|Orvalda|/r /cs"), 0);
    // Tresvin ended only after the program it replaced had.
    EXPECT_TRUE(antic.waitForFinished(0) || antic.state() == QProcess::NotRunning);

    EXPECT_EQ(Estacio::llegeix(e.programa + "Orvalda"), nou);
    EXPECT_EQ(Espera(nota), "nou /r /cs");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(e.programa + "Orvalda").constData(), &info), 0);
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

        EXPECT_EQ(Tresvin(e, e.programa + "|" + e.correu + "|Orvalda|"), 2);
        EXPECT_EQ(Estacio::llegeix(e.programa + "Orvalda"), antic);
        // Started again, told that this hand-over failed.
        EXPECT_EQ(Espera(nota), "antic  Orvalda");
        EXPECT_EQ(QDir(e.programa).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

TEST(Tresvin, AnArgumentOfAnotherFormIsRefused) {
    Estacio e;
    ASSERT_TRUE(QFile::copy(TRESVIN_PATH, e.programa + "Tresvin"));
    for (const QString& argument : {QString("nomes|tres|camps"), e.programa + "|" + e.correu + "|../Orvalda|",
                                    e.programa + "||Orvalda|"})
        EXPECT_EQ(Tresvin(e, argument), 1) << argument.toStdString();
}
