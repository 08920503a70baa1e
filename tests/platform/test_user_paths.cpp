#include <gtest/gtest.h>

#include <QDir>

#include "platform/user_paths.h"

using namespace orvalda;

TEST(UserPaths, TypedPathsAsALinuxUserMeansThem) {
    const QString home = QDir::homePath();
    struct Case {
        QString typed, absolute, folder;
    } cases[] = {
        {"", "", ""},
        {"out", "/base/out", "/base/out/"},
        {"out/", "/base/out", "/base/out/"},
        {"./out//", "/base/out", "/base/out/"},
        {"a//b/./c/../d", "/base/a/b/d", "/base/a/b/d/"},
        {"../germana", "/germana", "/germana/"},
        {"/srv/copies", "/srv/copies", "/srv/copies/"},
        {"/srv/copies/", "/srv/copies", "/srv/copies/"},
        {"/", "/", "/"},
        {"~", home, home + "/"},
        {"~/Còpies", home + QString::fromUtf8("/Còpies"), home + QString::fromUtf8("/Còpies/")},
        {"~altre", "/base/~altre", "/base/~altre/"},  // no other user's home
        {"C:\\", home, home + "/"},
        {"c:/", home, home + "/"},
        {"D:\\Copies", "/base/D:\\Copies", "/base/D:\\Copies/"},  // no drive here: an odd name, not a folder
        {" Dades amb espais ", "/base/ Dades amb espais ", "/base/ Dades amb espais /"},
        {"MAJÚSCULES/x.mdb", QString::fromUtf8("/base/MAJÚSCULES/x.mdb"), QString::fromUtf8("/base/MAJÚSCULES/x.mdb/")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(user_paths::absolutePath(c.typed, "/base"), c.absolute) << c.typed.toStdString();
        EXPECT_EQ(user_paths::folderPath(c.typed, "/base"), c.folder) << c.typed.toStdString();
    }
}
