// The text encoders of the mail sender: base64 for attachments, header words
// and the SMTP login, the base64 decoder for the server's login prompts, and
// one uuencoded line for attachments sent the old way. Text and bytes convert
// through the system's 8-bit code page (Windows-1252), one character a byte.
#pragma once

#include <QByteArray>
#include <QString>

namespace orvalda::modCorreu {

// Base64 (RFC 2045 alphabet, "=" pad) broken into 76-character lines, each
// followed by CR LF, the last one too. The mail sender calls it once per
// block of 11,400 bytes (200 whole lines). An empty array gives an empty one.
QByteArray EncodeBase64(const QByteArray& bytes);

// `EncodeBase64` of the text's bytes, as text; "" for "".
QString EncodeBase64String(const QString& text);

// The decoded bytes as text. CR LF pairs are skipped; a character that is
// neither in the alphabet nor "=" gives "". A short last group reads its
// missing characters as "A", and decoding goes on past a pad.
QString DecodeBase64(const QString& text);

// One uuencoded line of at most 63 characters, without its line end: the
// length character, then four characters per three bytes; a short last group
// is completed with encoded zero bits (grave accents). "" when the text is
// longer than 63 characters; the grave accent alone for an empty one.
QString UUEncodeLine(const QString& text);

}  // namespace orvalda::modCorreu
