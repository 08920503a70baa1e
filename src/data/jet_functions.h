// Jet's functions and operators as engine functions, registered on every
// connection under the names the translator writes (jet_cdate, jet_concat...),
// with Jet's LIKE (wildcards *, ?, #, [list], [!list], and also % and _; no
// regard to case) in place of the engine's, and a NOCASE collation that
// ignores the case of every letter (the engine's own knows only A to Z) and
// sorts accented letters with their base letter ("Àngel" among the A's).
// Money sums (jet_sum) are exact for amounts of up to four decimals.
#pragma once

#include <QString>

struct sqlite3;

namespace orvalda {

class Clock;

namespace jet {

// What the functions read besides their arguments; owned by the connection.
struct FunctionEnvironment {
    const Clock* clock = nullptr;  // Date(), Now(), Time(); the system clock when null
};

// Returns the engine's result code.
int registerFunctions(sqlite3* db, FunctionEnvironment* environment);

// Jet's LIKE: the whole text must match the pattern.
bool jetLike(const QString& text, const QString& pattern, QChar escape = QChar());

}  // namespace jet
}  // namespace orvalda
