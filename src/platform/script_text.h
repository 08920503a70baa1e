// The text of a script file (a .sql file, the one-time upgrade script).
// Scripts written by the older system are in the Windows Western code page;
// newer ones are UTF-8. A file that is valid UTF-8 (with or without its
// byte-order mark) is read as UTF-8, any other as Windows-1252, so accented
// Catalan text survives either way.
#pragma once

#include <QByteArray>
#include <QString>

namespace orvalda {

QString decodeScript(const QByteArray& bytes);

}  // namespace orvalda
