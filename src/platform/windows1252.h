// The 8-bit code page of archive names, of the text forms of the archive
// class, of mail texts and of Norma 19 bank files: Windows-1252, one byte per
// character. Every byte decodes to one
// character and encodes back to itself (the five unassigned bytes stand for the
// control characters of the same number, as Windows maps them).
#pragma once

#include <QByteArray>
#include <QString>

namespace orvalda::windows1252 {

// A character with no byte in the code page becomes "?".
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);

}  // namespace orvalda::windows1252
