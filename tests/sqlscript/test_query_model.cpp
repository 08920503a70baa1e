// The grid's model: batches read as the grid scrolls, the data file's read
// lock given back when idle, and what the cells show.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <sqlite3.h>

#include "data/connection_string.h"
#include "sqlscript/file_source.h"
#include "sqlscript/query_model.h"
#include "support/test_context.h"

using namespace orvalda;
using namespace orvalda::ferrundo;
using orvalda::test::TestContext;

namespace {

constexpr int kRows = 1000;

QString numbered(TestContext& t) {
    const QString path = t.makeDatabase({"CREATE TABLE RegistreEntrades (Codi Long, Soci Text (10))"});
    FileSource source(path, QString());
    source.connection().begin();
    for (int i = 1; i <= kRows; ++i)
        source.connection().execute("INSERT INTO RegistreEntrades VALUES (?, ?)", {i, QStringLiteral("S%1").arg(i)});
    source.connection().commit();
    return path;
}

bool statementsPending(FileSource& source) { return sqlite3_next_stmt(source.connection().handle(), nullptr) != nullptr; }

}  // namespace

TEST(QueryModel, ReadsInBatchesAndResumesAfterGivingTheLockBack) {
    TestContext t;
    const QString path = numbered(t);
    FileSource source(path, QString());
    QueryModel model(source, "SELECT * FROM RegistreEntrades ORDER BY Codi");
    EXPECT_EQ(model.rowCount(), QueryModel::kBatchRows);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    EXPECT_TRUE(statementsPending(source));

    // Idle: the read is let go, and another station can commit at once.
    model.releaseCursor();
    EXPECT_FALSE(statementsPending(source));
    {
        Connection other;
        other.open(FileSource::connectionString(path, QString()));
        other.setBusyWait(0);  // a held lock would fail here, not wait
        Transaction write(other);
        other.execute("UPDATE RegistreEntrades SET Soci = 'canviat' WHERE Codi = 1");
        write.commit();
    }

    // The next batch starts where the shown rows end.
    model.fetchMore(QModelIndex());
    ASSERT_EQ(model.rowCount(), 2 * QueryModel::kBatchRows);
    for (int row : {0, QueryModel::kBatchRows - 1, QueryModel::kBatchRows, 2 * QueryModel::kBatchRows - 1})
        EXPECT_EQ(model.data(model.index(row, 0)).toString(), QString::number(row + 1)) << row;

    while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_TRUE(model.atEnd());
    EXPECT_FALSE(model.cursorOpen());  // the end gives the lock back too
    EXPECT_EQ(model.data(model.index(kRows - 1, 1)).toString(), QStringLiteral("S%1").arg(kRows));
}

TEST(QueryModel, FailedFurtherReadKeepsTheRowsAndStops) {
    TestContext t;
    const QString path = numbered(t);
    FileSource source(path, QString());
    QueryModel model(source, "SELECT * FROM RegistreEntrades");
    QSignalSpy failed(&model, &QueryModel::fetchFailed);
    model.releaseCursor();
    source.execute("DROP TABLE RegistreEntrades");
    model.fetchMore(QModelIndex());
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(model.rowCount(), QueryModel::kBatchRows);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
}

TEST(QueryModel, DetachedModelKeepsItsRowsAndReadsNoMore) {
    TestContext t;
    const QString path = numbered(t);
    auto source = std::make_unique<FileSource>(path, QString());
    QueryModel model(*source, "SELECT * FROM RegistreEntrades");
    model.detach();
    source.reset();
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), QueryModel::kBatchRows);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "S1");
}

TEST(QueryModel, WhatCellsShow) {
    TestContext t;
    const QString path = t.makeDatabase(
        {"CREATE TABLE Tiquets (Numero Long, Import Currency, Entrada DateTime, Dia DateTime, Hora DateTime, "
         "Pagat Logical, Nota Text (10), Pes Double, Foto image, Buit Text (5))",
         });
    FileSource source(path, QString());
    source.execute("INSERT INTO Tiquets VALUES (12, 3.5, '2026-12-17 10:05:30', '2026-12-17 00:00:00', "
                   "'1899-12-30 08:15:00', -1, 'nota', 0.25, NULL, NULL)");
    source.connection().execute("UPDATE Tiquets SET Foto = ?", {QByteArray("\x00\xff\x10", 3)});
    QueryModel model(source, "SELECT * FROM Tiquets");
    ASSERT_EQ(model.rowCount(), 1);
    const std::vector<QString> shown = {"12", "3,5", "17/12/2026 10:05:30", "17/12/2026", "08:15:00",
                                        "", "nota", "0,25", "(3 bytes)", ""};
    for (int c = 0; c < model.columnCount(); ++c)
        EXPECT_EQ(model.data(model.index(0, c)).toString(), shown[static_cast<size_t>(c)]) << c;
    EXPECT_EQ(model.data(model.index(0, 5), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_FALSE(model.data(model.index(0, 6), Qt::CheckStateRole).isValid());
    const auto alignment = [&](int c) {
        return model.data(model.index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(0), Qt::AlignRight);
    EXPECT_EQ(alignment(1), Qt::AlignRight);  // money, shown as text, is still a number
    EXPECT_EQ(alignment(6), Qt::AlignLeft);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Entrada");
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
}
