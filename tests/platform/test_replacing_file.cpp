// The temporary files of ReplacingFile and the clearing of those a run left:
// one a live writer holds stays, one no one holds goes, and nothing else in
// the folder is touched.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/replacing_file.h"
#include "support/temp_folder.h"

using namespace orvalda;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

TEST(ReplacingFile, TheTemporaryFileIsBesideTheTargetUntilTheRename) {
    test::TempFolder dir;
    writeFile(dir.file("remesa.xml"), "anterior");
    ReplacingFile file(dir.file("remesa.xml"));
    file.write("nova", 4);
    file.flush();
    const QString temp = file.tempPath();
    EXPECT_EQ(QFileInfo(temp).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(temp).fileName().startsWith(".orvalda-"));
    QFile flushed(temp);
    ASSERT_TRUE(flushed.open(QIODevice::ReadOnly));
    EXPECT_EQ(flushed.readAll(), "nova");
    file.commit();
    EXPECT_EQ(file.tempPath(), QString());
    EXPECT_EQ(namesIn(dir.path()), QStringList{"remesa.xml"});
    QFile target(dir.file("remesa.xml"));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "nova");
}

TEST(ReplacingFile, OnlyTemporaryFilesNoRunIsWritingAreClearedAway) {
    test::TempFolder dir;
    // Left by runs that died: no one holds them.
    const QString abandoned = dir.file(".orvalda-00000000000000aa.tmp");
    const QString abandonedEmpty = dir.file(".orvalda-00000000000000bb.tmp");
    writeFile(abandoned, QByteArray(100000, 'x'));
    writeFile(abandonedEmpty, {});
    // Named by work still on its way, or not ours at all.
    const QString named = dir.file(".orvalda-00000000000000cc.tmp");
    writeFile(named, "d'una remesa pendent");
    for (const char* other : {"remesa.xml", ".orvalda-.tmp", ".orvalda-1234.kept", "orvalda-1234.tmp", ".Orvalda.mdb.recuperant"})
        writeFile(dir.file(other), "altres");
    // Being written now, by this process: flushed, and after a failed write too.
    ReplacingFile live(dir.file("remesa.txt"));
    live.write("a mig", 5);
    live.flush();

    const QStringList removed = RemoveAbandonedTempFiles(dir.path(), {named});
    QStringList expected{QFileInfo(abandoned).absoluteFilePath(), QFileInfo(abandonedEmpty).absoluteFilePath()};
    QStringList got = removed;
    got.sort();
    expected.sort();
    EXPECT_EQ(got, expected);
    QStringList left = namesIn(dir.path());
    QStringList stays{".Orvalda.mdb.recuperant", ".orvalda-.tmp", ".orvalda-00000000000000cc.tmp",
                      ".orvalda-1234.kept", QFileInfo(live.tempPath()).fileName(), "orvalda-1234.tmp", "remesa.xml"};
    left.sort();
    stays.sort();
    EXPECT_EQ(left, stays);

    // Once the writer is done, its file is the target's and nothing is left to clear.
    live.commit();
    EXPECT_EQ(RemoveAbandonedTempFiles(dir.path(), {named}), QStringList());
    EXPECT_TRUE(QFileInfo::exists(dir.file("remesa.txt")));
    // A folder that does not exist, or none: nothing.
    EXPECT_EQ(RemoveAbandonedTempFiles(dir.file("no-hi-és")), QStringList());
    EXPECT_EQ(RemoveAbandonedTempFiles(QString()), QStringList());
}
