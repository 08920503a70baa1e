#include "forms/stdnum_oracle.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace orvalda::test {

std::vector<QString> askStdnum(const std::vector<std::pair<QString, QString>>& cases) {
    const QString script = QStringLiteral(STDNUM_ORACLE);
    QByteArray input;
    for (const auto& [kind, value] : cases) input += (kind + QLatin1Char('\t') + value + QLatin1Char('\n')).toUtf8();

    QProcess python;
    python.start(QStringLiteral(SYSTEM_PYTHON3), {script});
    if (!python.waitForStarted()) {
        ADD_FAILURE() << "cannot start " << SYSTEM_PYTHON3;
        return {};
    }
    python.write(input);
    python.closeWriteChannel();
    python.waitForFinished(-1);
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        ADD_FAILURE() << "stdnum oracle failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    std::vector<QString> answers;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) answers.push_back(QString::fromUtf8(line));
    EXPECT_EQ(answers.size(), cases.size());
    return answers;
}

}  // namespace orvalda::test
