// The upgrade log `ConversioA<major>.<minor>.log` in the program folder: one
// line per event, each the date and time followed by ": " and the text
// ("14/12/2024 21:34:05: Inici actualitzacio"), lines ended by CR LF, written
// in UTF-8. Every phase writes through the one open log. The one-time
// script's failures go to a log of the same form (upgrade/registre_script.h).
#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

#include "platform/error.h"

namespace orvalda {

class Clock;

// "ConversioA3.3.log" for version "3.3".
QString NomLogActualitzacio(const QString& versioPrograma);

// The date and time as a line begins: "dd/mm/yyyy hh:mm:ss", the date alone
// at midnight exactly, as the regional general date-and-time format writes it.
QString DataHoraLinia(const QDateTime& moment);

// The failure line of a refused command, after its date and time:
// ":         Error: ", the number, a blank, the description, " Comanda: "
// and the command, on one line.
QString LiniaError(const Error& error, const QString& comanda);

class LogActualitzacio {
public:
    explicit LogActualitzacio(const Clock& clock) : clock_(clock) {}
    ~LogActualitzacio() { Tanca(); }
    LogActualitzacio(const LogActualitzacio&) = delete;
    LogActualitzacio& operator=(const LogActualitzacio&) = delete;

    // Creates the file empty, replacing a log of the same name. Throws Error
    // (number and description) when it cannot be created.
    void Obre(const QString& cami);
    // Lines go after those the file already has (it is made when missing).
    // Throws Error as Obre.
    void ObreAlFinal(const QString& cami);

    // One line; `text` begins with ": ". Each line is handed to the system
    // before the call returns, so a run that stops half-way leaves what it did. A
    // line that cannot be written is passed over (false): the log is a trace
    // and never stops the work it records.
    bool Escriu(const QString& text);
    // The failure line of a refused command (LiniaError).
    bool EscriuError(const Error& error, const QString& comanda);

    void Tanca();
    bool obert() const { return file_.isOpen(); }
    QString cami() const { return file_.fileName(); }

private:
    void obre(const QString& cami, QIODevice::OpenModeFlag mode);

    const Clock& clock_;
    QFile file_;
};

}  // namespace orvalda
