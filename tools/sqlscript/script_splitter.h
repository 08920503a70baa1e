// Splits the text of the SQL box or of a script file into the commands that
// are run one by one. A ";" ends a command only where it stands outside a
// quoted literal or name ('...', "...", `...`, [...]) and outside a comment
// (-- to the end of the line, /* ... */); a ";" inside them is just a
// character. Line breaks between words become blanks, so a command written
// over several lines keeps its words apart; inside a literal they are data and
// stay. Comments are dropped, so a commented-out command is not run.
#pragma once

#include <QString>
#include <vector>

namespace orvalda::ferrundo {

struct SplitScript {
    // The commands in order, trimmed; empty pieces (a ";" at the end, blank
    // lines, comments alone) are left out.
    std::vector<QString> commands;
    // True when the text holds a ";" that separates commands; a text without
    // one is run whole as a single command.
    bool separated = false;
};

SplitScript splitScript(const QString& text);

}  // namespace orvalda::ferrundo
