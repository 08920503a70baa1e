// A context of its own for each test: temporary folder, scripted dialogs,
// a clock that stands still, settings and a machine id of their own in the
// temporary folder, and helpers to make real data files there.
#pragma once

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "data/connection_string.h"
#include "data/context.h"
#include "support/scripted_dialog_port.h"
#include "support/temp_folder.h"

namespace orvalda::test {

class TestContext {
public:
    TestContext() : context(dialogs, clock, settings) {
        context.programFolder = temp.path();
        writeMachineId(machineIdFile());
        // While a dialog waits for the user, a transaction would hold the data
        // file's write lock and keep every other station waiting.
        dialogs.whileShown([this] {
            EXPECT_FALSE(context.Connexio.inTransaction()) << "a dialog waits for the user inside a transaction";
        });
    }

    // Makes a data file, runs the setup statements on it and opens the
    // context's shared connection on it.
    QString openNewDatabase(const QStringList& setup = {}, const QString& password = QString(),
                            const QString& name = QStringLiteral("Orvalda.mdb")) {
        const QString path = makeDatabase(setup, password, name);
        context.CadenaConnexio = FormaCadenaConnexio(path, password);
        context.Connexio.open(context.CadenaConnexio);
        return path;
    }

    QString makeDatabase(const QStringList& setup = {}, const QString& password = QString(),
                         const QString& name = QStringLiteral("Orvalda.mdb")) {
        const QString path = temp.file(name);
        Connection::createFile(path, password);
        Connection connection;
        connection.open(FormaCadenaConnexio(path, password));
        for (const QString& sql : setup) connection.execute(sql);
        return path;
    }

    // The shared connection waits on a busy file a fifth of a second, not the
    // program's ten, so a test of a file locked elsewhere does not stand still.
    void shortBusyWait() { context.Connexio.setBusyWait(200); }

    // This computer's machine id, as the system keeps it: one line of 32
    // hexadecimal digits, made at random. In a folder of its own, so that the
    // test's folder holds only what the test puts there.
    QString machineIdFile() const { return system.file(QStringLiteral("machine-id")); }
    static void writeMachineId(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        quint64 halves[2];
        QRandomGenerator::system()->fillRange(halves);
        file.write(QByteArray(reinterpret_cast<const char*>(halves), sizeof halves).toHex() + '\n');
    }

    TempFolder temp;
    TempFolder system;
    ScriptedDialogPort dialogs;
    SettableClock clock{QDateTime(QDate(2026, 12, 17), QTime(10, 0))};
    SettingsStore settings{temp.file(QStringLiteral("user")), temp.file(QStringLiteral("machine")),
                           {system.file(QStringLiteral("machine-id"))}};
    Context context;
};

}  // namespace orvalda::test
