// The data layer's rule of sharing, checked by tests: between two calls into
// it no statement of a connection is active (each would hold the data file's
// read lock and keep every other station's save waiting).
#pragma once

#include <QStringList>
#include <gtest/gtest.h>

#include "data/connection.h"

namespace orvalda::test {

// EXPECT_TRUE(NoActiveStatement(connection)) after each operation.
inline ::testing::AssertionResult NoActiveStatement(const Connection& connection) {
    const std::vector<QString> active = connection.activeStatements();
    if (active.empty()) return ::testing::AssertionSuccess();
    QStringList texts;
    for (const QString& sql : active) texts << sql;
    return ::testing::AssertionFailure() << active.size() << " statement(s) left active: "
                                         << texts.join(QStringLiteral(" | ")).toStdString();
}

}  // namespace orvalda::test
