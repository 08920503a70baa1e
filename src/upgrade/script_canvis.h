// The one-time script `Canvis.SQL` of the program folder: one SQL command
// per line, run once at the next start of each station that finds it.
//
// "Once" is kept by moving the file away before any line runs: a script that
// cannot be moved is not run at all (it would run again, from its first line,
// at every start), and a run that stops half-way is not repeated (the next
// start tells the user, upgrade/script_interromput.h). The moved file is
// deleted after the run. Its failed lines are written, in the upgrade log's
// failure-line form, to a log of its name beside it
// ("Canvis-<yyyymmdd-hhmmss>.log"), or beside the data file where the
// program folder's disk refuses them (upgrade/registre_script.h).
#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

namespace orvalda {

// The lines of a script's text. A carriage return, a line feed, or the two
// together end a line; a last line without an ending counts; a blank line
// is a line like any other. An empty text has no line.
std::vector<QString> LiniesScript(const QString& text);

// Reads the script: UTF-8, or Windows-1252 when it is not valid UTF-8.
// Throws Error naming the file and the reason.
std::vector<QString> LlegeixScript(const QString& cami);

// "Canvis-20261217-100000" for a script taken at that moment.
QString NomScriptApartat(const QDateTime& moment);

// Where the script is moved to: "<NomScriptApartat>.SQL" in its own folder,
// another free name when that one is taken.
QString DestiScriptApartat(const QString& nomSQL, const QDateTime& moment);

// Moves the script to `desti`. Throws Error naming the file and the reason;
// the script then stays where it was.
void ApartaScript(const QString& nomSQL, const QString& desti);

// The file beside the moved script with its name and another extension
// ("Canvis-20261217-100000.log" for "log").
QString FitxerDelScript(const QString& script, const QString& extensio);

}  // namespace orvalda
