// Reading a .sql script file into the SQL box, UTF-8 or Windows-1252 as
// platform/script_text.h tells them apart.
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/script_text.h"

namespace orvalda::ferrundo {

using orvalda::decodeScript;

// The file's text with every line ended by a line break, as the SQL box
// holds it. Throws Error when the file cannot be read.
QString readScriptFile(const QString& path);

}  // namespace orvalda::ferrundo
