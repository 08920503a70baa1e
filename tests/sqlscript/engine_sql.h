// Statements for the engine itself in test set-ups and checks: what is
// SQLite's own (views, statistics, version pragmas) goes to the engine as it
// is, past the data layer's dialect.
#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace orvalda::test {

inline void engineExec(sqlite3* db, const QString& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << " in " << sql.toStdString();
    sqlite3_free(message);
}

// The first column of the first row as text ("" when there is none).
inline QString engineText(sqlite3* db, const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return text;
}

}  // namespace orvalda::test
