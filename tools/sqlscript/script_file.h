// Reading a .sql script file into the SQL box. Scripts written by the older
// system are in the Windows Western code page; newer ones are UTF-8. A file
// that is valid UTF-8 (with or without its byte-order mark) is read as UTF-8,
// any other as Windows-1252, so accented Catalan text survives either way.
#pragma once

#include <QByteArray>
#include <QString>

namespace orvalda::ferrundo {

QString decodeScript(const QByteArray& bytes);

// The file's text with every line ended by a line break, as the SQL box
// holds it. Throws Error when the file cannot be read.
QString readScriptFile(const QString& path);

}  // namespace orvalda::ferrundo
