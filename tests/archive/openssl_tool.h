// The openssl command-line tool as an independent peer of the encryption
// members: runs it with an argument list (never a shell) and reports its
// exit code, with what it wrote to stderr when it fails.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

namespace orvalda::test {

// The exit code of `openssl arguments...`; -1 when it did not run.
inline int runOpenssl(const QStringList& arguments, QByteArray* output = nullptr) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (tool.isEmpty()) {
        ADD_FAILURE() << "the openssl tool is not installed";
        return -1;
    }
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) return -1;
    if (output) *output = process.readAllStandardOutput();
    if (process.exitCode() != 0)
        ADD_FAILURE() << "openssl " << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
    return process.exitCode();
}

// The arguments that give openssl RC4: its legacy provider beside the default one.
inline QStringList withLegacyProvider(QStringList arguments) {
    return arguments << QStringLiteral("-provider") << QStringLiteral("legacy") << QStringLiteral("-provider")
                     << QStringLiteral("default");
}

}  // namespace orvalda::test
