#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <sqlite3.h>

#include "members/nou_codi_abonat.h"
#include "members_fixture.h"
#include "net/qstring_printer.h"

using namespace orvalda;
using orvalda::test::MembersTest;

namespace {

using NouCodiAbonatTest = MembersTest;

// The counter as stored, "<cap>" when its row is missing.
QString comptador(Connection& c) {
    const Value v = c.scalar("Select Valor From Configuracio Where Parametre = 'CodiAbonat'");
    if (v.isNull() && c.scalar("Select Count(*) From Configuracio Where Parametre = 'CodiAbonat'").toLong() == 0)
        return "<cap>";
    return v.toString();
}

}  // namespace

// The counter moves past codes that members already have; a missing counter
// starts from the highest all-digit code and is created; a counter that is
// not a number, or one at the last five-digit code, gives no code.
TEST_F(NouCodiAbonatTest, TheCounterGivesTheNextFreeFiveDigitCode) {
    Connection& c = t.context.Connexio;
    c.execute("Insert Into Socis (CodiSoci) Values ('A9999')");  // typed by hand: not a number
    struct Cas {
        const char* comptador;  // nullptr: no row
        const char* codi;       // "" when none is given
        const QString missatge;
        const char* comptadorDespres;
    };
    const Cas casos[] = {
        {nullptr, "00008", QString(), "00008"},  // 00007 is the highest member
        {"0", "00005", QString(), "00005"},       // 00001 to 00004 are taken
        {"6", "00008", QString(), "00008"},
        {" 41 ", "00042", QString(), "00042"},
        {"99998", "99999", QString(), "99999"},
        {"99999", "", kTextCodisExhaurits, "99999"},
        {"1x", "", kTextComptadorErroni.arg("1x"), "1x"},
        {" ", "", kTextComptadorErroni.arg(" "), " "},
    };
    for (const Cas& cas : casos) {
        SCOPED_TRACE(cas.comptador ? cas.comptador : "no row");
        c.execute("Delete From Configuracio Where Parametre = 'CodiAbonat'");
        if (cas.comptador) c.execute("Insert Into Configuracio Values ('CodiAbonat', ?)", {cas.comptador});
        t.dialogs.clear();
        EXPECT_EQ(NouCodiAbonat(t.context), cas.codi);
        if (cas.missatge.isNull()) {
            EXPECT_TRUE(t.dialogs.messages().empty());
        } else {
            ASSERT_EQ(t.dialogs.messages(), std::vector<QString>({cas.missatge}));
            EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
        }
        EXPECT_EQ(comptador(c), cas.comptadorDespres);
        EXPECT_FALSE(c.inTransaction());
    }
}

// Two stations adding members at once never receive the same code, and the
// counter ends on the last code given.
TEST_F(NouCodiAbonatTest, TwoStationsAddingAtOnceNeverShareACode) {
    t.context.Connexio.close();
    constexpr int kPerEstacio = 40;
    QProcess a, b;
    for (QProcess* p : {&a, &b}) {
        p->start(CODI_ABONAT_PEER, {t.context.CadenaConnexio, QString::number(kPerEstacio)});
        ASSERT_TRUE(p->waitForReadyRead(30000));
        ASSERT_EQ(p->readLine().trimmed(), "open");
    }
    for (QProcess* p : {&a, &b}) {
        p->write("go\n");
        p->waitForBytesWritten(5000);
    }
    QSet<QString> codis;
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QString sortida = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << sortida.toStdString() << p->readAllStandardError().toStdString();
        const QStringList linies = sortida.split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(linies.size(), kPerEstacio);
        for (const QString& codi : linies) {
            EXPECT_FALSE(codis.contains(codi)) << "given twice: " << codi.toStdString();
            codis.insert(codi);
        }
    }
    EXPECT_EQ(codis.size(), 2 * kPerEstacio);
    EXPECT_EQ(shell("Select Valor From Configuracio Where Parametre = 'CodiAbonat'"), "00087");
    EXPECT_EQ(shell("Select Count(*) From Socis Where Nom = 'Peer'"), "80");
}

// Another program holding the write lock: the code is refused once the busy
// wait is over, with its message, and the counter is left as it was.
TEST_F(NouCodiAbonatTest, AFileLockedElsewhereGivesNoCodeAfterTheWait) {
    if (QStandardPaths::findExecutable("sqlcipher").isEmpty()) GTEST_SKIP() << "sqlcipher is not installed";
    Connection& c = t.context.Connexio;
    c.execute("Insert Into Configuracio Values ('CodiAbonat', '00011')");
    QProcess holder;
    holder.start("sqlcipher", {"-batch", path});
    ASSERT_TRUE(holder.waitForStarted());
    QString clau = QString::fromUtf8(kContrasenya);
    clau.replace("'", "''");
    holder.write(QStringLiteral("PRAGMA key = '%1';\nBEGIN IMMEDIATE;\n"
                                "UPDATE Configuracio SET Valor = Valor WHERE Parametre = 'IVA';\n")
                     .arg(clau)
                     .toUtf8());
    ASSERT_TRUE(holder.waitForBytesWritten(5000));
    // Wait until the shell really holds the write lock.
    c.setBusyWait(0);
    bool bloquejat = false;
    for (int i = 0; i < 200 && !bloquejat; ++i) {
        try {
            c.begin(true);
            c.rollback();
            QThread::msleep(25);
        } catch (const Error&) {
            bloquejat = true;
        }
    }
    ASSERT_TRUE(bloquejat) << holder.readAllStandardError().toStdString() << holder.readAllStandardOutput().toStdString();

    c.setBusyWait(400);
    QElapsedTimer rellotge;
    rellotge.start();
    EXPECT_EQ(NouCodiAbonat(t.context), "");
    EXPECT_GE(rellotge.elapsed(), 350) << "it waited for the lock first";
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({kTextCodiOcupat}));
    EXPECT_FALSE(c.inTransaction());

    holder.write("ROLLBACK;\n.quit\n");
    holder.waitForBytesWritten(5000);
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(shell("Select Valor From Configuracio Where Parametre = 'CodiAbonat'"), "00011");
    t.dialogs.clear();
    EXPECT_EQ(NouCodiAbonat(t.context), "00012") << "free again once the lock is gone";
}
