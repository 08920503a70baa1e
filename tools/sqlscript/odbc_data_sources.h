// The names of the ODBC data sources the driver manager knows, user and
// system ones, in the order it gives them (duplicates included).
#pragma once

#include <QString>
#include <vector>

namespace orvalda::ferrundo {

// Names are read into a buffer of kNameBuffer characters; a name that does
// not fit (the driver manager answers "data truncated") is read again with a
// buffer of its full length, so a long name neither ends the list nor appears
// cut. When the driver manager gives no environment, or refuses ODBC 3, the
// list is empty.
constexpr int kNameBuffer = 256;

std::vector<QString> listDataSources();

}  // namespace orvalda::ferrundo
