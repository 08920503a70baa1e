// How a script's text becomes the commands that run one by one.
#include <gtest/gtest.h>

#include "sqlscript/script_splitter.h"

using orvalda::ferrundo::splitScript;

namespace {

struct SplitCase {
    const char* name;
    QString text;
    std::vector<QString> commands;
    bool separated;
};

}  // namespace

TEST(ScriptSplitter, CasesTable) {
    const std::vector<SplitCase> cases = {
        {"two commands on lines of their own, empty tail skipped",
         "INSERT INTO t VALUES (1);\r\nINSERT INTO t VALUES (2);\r\n",
         {"INSERT INTO t VALUES (1)", "INSERT INTO t VALUES (2)"}, true},
        {"lines of one command are joined by a blank, never glued",
         "UPDATE t\r\nSET a = 1\nWHERE b = 2;", {"UPDATE t SET a = 1 WHERE b = 2"}, true},
        {"a semicolon inside a literal is a character",
         "INSERT INTO t VALUES ('a;b');INSERT INTO t VALUES ('c')",
         {"INSERT INTO t VALUES ('a;b')", "INSERT INTO t VALUES ('c')"}, true},
        {"doubled quotes stay inside the literal",
         "INSERT INTO t VALUES ('l''hora; ara');SELECT 1",
         {"INSERT INTO t VALUES ('l''hora; ara')", "SELECT 1"}, true},
        {"double-quoted and backquoted names",
         "UPDATE \"a;b\" SET `c;d` = 1;X", {"UPDATE \"a;b\" SET `c;d` = 1", "X"}, true},
        {"bracketed names, with a quote inside",
         "DELETE FROM [Taula; l'antiga];X", {"DELETE FROM [Taula; l'antiga]", "X"}, true},
        {"a line break inside a literal is data and stays",
         "INSERT INTO t VALUES ('a\nb');", {"INSERT INTO t VALUES ('a\nb')"}, true},
        {"line comments are dropped with their semicolons",
         "-- old; commented out\nINSERT INTO t VALUES (1); -- done;\n",
         {"INSERT INTO t VALUES (1)"}, true},
        {"a line comment ends at the line break, which still separates words",
         "SELECT a -- first\nFROM t;", {"SELECT a  FROM t"}, true},
        {"block comments across lines are dropped",
         "/* a; b\n c */ DELETE FROM t; /* only a comment; */", {"DELETE FROM t"}, true},
        {"without a separating semicolon the text runs whole",
         "INSERT INTO t VALUES ('x;y')", {"INSERT INTO t VALUES ('x;y')"}, false},
        {"a lone semicolon separates nothing but is a separator",
         " ; \r\n ;", {}, true},
        {"an unclosed literal keeps the rest of the text",
         "INSERT INTO t VALUES ('a;b);X", {"INSERT INTO t VALUES ('a;b);X"}, false},
        {"a minus sign is not a comment", "SELECT 5-3;SELECT -1", {"SELECT 5-3", "SELECT -1"}, true},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = splitScript(c.text);
        EXPECT_EQ(result.commands, c.commands);
        EXPECT_EQ(result.separated, c.separated);
    }
}
