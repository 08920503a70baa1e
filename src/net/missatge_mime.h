// The text side of a mail message as the mail sender writes it between DATA
// and the end-of-data line: the preparation of the message text, header-safe
// words and quoted strings, the Date header and the MIME boundary, and the
// rewriting of an HTML text so that it points at its embedded pictures.
//
// Everything here is text in, text out; the sender turns the result into
// bytes through the Windows-1252 code page, one byte a character.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvalda::missatge {

// SMTP's limit of a line without its CR LF.
constexpr int kMaxLineLength = 998;

// The text ready to go after DATA: every line end (CR LF, a lone CR or a
// lone LF) becomes CR LF, every line that begins with "." gains one more,
// and a line over 998 characters is broken after its last blank within the
// limit (or at the limit), each piece stuffed in turn.
QString PrepareMessageText(const QString& text);

// True when a character of the text has a byte above 126 in the code page.
bool HasEightBitCharacters(const QString& text);

// The charset a text is declared in: "iso-8859-1" when every character fits
// Latin-1 (the bytes are then the same in both), else "windows-1252", whose
// bytes are what is sent.
QString CharsetFor(const QString& text);

// CR and LF replaced by blanks: names, subjects and file names cannot add
// header lines or commands.
QString SingleLine(const QString& text);

// A quoted string: the text between double quotes, with `"` and `\` escaped.
QString QuotedString(const QString& text);

// A text as a header carries it: 7-bit text as it is (as a quoted string
// with `quote`), else the shorter of its Q and B encoded words (the B form
// when both are as long), in the text's charset.
QString EncodeHeaderText(const QString& text, bool quote);

// "Date: Tue, 1 Mar 2005 09:05:07 +0100" with its CR LF.
QString DateHeader(const QDateTime& now, const QString& timeZone);

// "+0100", "-0330": the offset from UTC as the Date header writes it.
QString TimeZoneText(int offsetSeconds);

// "----_=_NextPart_000_" with the day number and the time of day in hex.
QString Boundary(const QDateTime& now);

// Points every tag attribute of an HTML text that names an attached file at
// its content identifier ("cid:" and the name). `embedded` receives, per
// name, whether it was referenced. True when anything was rewritten.
bool LinkEmbeddedFiles(QString& html, const QStringList& names, QList<bool>& embedded);

}  // namespace orvalda::missatge
