// Reading a .sql file into the SQL box, in either encoding scripts come in.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/error.h"
#include "sqlscript/script_file.h"
#include "support/temp_folder.h"

using namespace orvalda;
using namespace orvalda::ferrundo;

TEST(ScriptFile, ReadsEitherEncodingWithEveryLineEnded) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    const std::vector<Case> cases = {
        {"UTF-8 with CRLF and no final break", "UPDATE t SET a = 'pl\xC3\xA0\xC3\xA7\x61 \xE2\x82\xAC';\r\nDELETE FROM t",
         QStringLiteral("UPDATE t SET a = 'plàça €';\nDELETE FROM t\n")},
        {"UTF-8 with its byte-order mark", "\xEF\xBB\xBFSELECT 1\n", QStringLiteral("SELECT 1\n")},
        {"Windows-1252 from the older system", "UPDATE t SET a = 'pl\xE0\xE7\x61 \x80';\r\n",
         QStringLiteral("UPDATE t SET a = 'plàça €';\n")},
        {"old Mac line ends", "A\rB\r", QStringLiteral("A\nB\n")},
        {"an empty file stays empty", "", QString()},
    };
    test::TempFolder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = temp.file(QStringLiteral("script.sql"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(readScriptFile(path), c.text);
    }
}

TEST(ScriptFile, MissingFileIsAnError) {
    test::TempFolder temp;
    EXPECT_THROW(readScriptFile(temp.file(QStringLiteral("none.sql"))), Error);
}
