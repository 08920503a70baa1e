// The log of a run of the one-time script ("Canvis-<yyyymmdd-hhmmss>.log"
// beside the moved script): the lines the data file refused, in the upgrade
// log's line form, and what stopped the run. A run that ends is never run
// again, so this log is the user's only list of what did not apply: a line
// it cannot take must not pass unseen.
//
// Lines go out one by one, each whole or not at all (a line cut by a full
// disk is taken back). When the program folder's disk refuses a line, every
// line of the run goes to another folder where the user finds it (the data
// file's), under the same name; the log beside the script, now incomplete,
// is removed. Where that fails too, or no other folder is at hand, the log
// keeps the lines it took and the run tells how many it lacks; a log left
// with no line is removed, so no message names an empty file.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/error.h"

namespace orvalda {

class Clock;

// Where a run's lines stand, for the message that names its log.
struct EstatRegistre {
    QString cami;       // the file that holds them; "" when none does
    qint64 falten = 0;  // lines that could not be written
    // Why a line could not be written where it belonged (in Catalan, then the
    // system's text); "" when every line went where it belonged.
    QString motiu;
};

namespace missatges_registre {
// The sentence that closes a message about a run: where its log is and
// whether it is complete.
QString Frase(const EstatRegistre& registre);
}  // namespace missatges_registre

// The other folder for the log `cami`: the data file's folder, under the same
// name; "" when that is the log's own folder.
QString RegistreAlternatiu(const QString& cami, const QString& dades);

// The log a run left: the one beside the script, or, when there is none,
// the one it moved to the data file's folder.
QString RegistreDeLExecucio(const QString& cami, const QString& dades);

class RegistreScript {
public:
    enum class Obertura {
        AlPrimerEscrit,  // made, empty, by the first line; `alternatiu` when that disk refuses
        AlFinal,         // lines go after those the file has (made when missing)
    };
    // `alternatiu`: where the lines go when `cami` refuses one ("" none).
    // Only a log this run makes moves: one it adds to keeps the lines it had
    // where they are, so `alternatiu` is not used with AlFinal.
    RegistreScript(const Clock& clock, QString cami, QString alternatiu, Obertura obertura);
    ~RegistreScript();
    RegistreScript(const RegistreScript&) = delete;
    RegistreScript& operator=(const RegistreScript&) = delete;

    // One line after the date and time; `text` begins with ": ". False when
    // it could not be written anywhere: counted as missing.
    bool Escriu(const QString& text);
    // The failure line of a refused command.
    bool EscriuError(const Error& error, const QString& comanda);
    // Hands the lines to the disk and closes the file. A disk that refuses
    // them then is a write that failed.
    void Tanca();

    EstatRegistre estat() const;

private:
    bool escriu(const QByteArray& linia);
    // Every line so far into the other folder; false, with nothing left
    // there, when it cannot take them.
    bool passaAlAlternatiu();
    // The line being written is lost, and every line after it.
    void perd();

    const Clock& clock_;
    QString cami_;
    QString alternatiu_;
    Obertura obertura_;
    int fd_ = -1;
    QString actual_;                  // the file being written ("" before the first line)
    std::vector<QByteArray> linies_;  // every line given, while the other folder may need them
    qint64 escrites_ = 0;             // this run's lines in actual_
    qint64 previes_ = 0;              // bytes the file had (AlFinal)
    qint64 falten_ = 0;
    QString motiu_;
    bool perdut_ = false;
};

}  // namespace orvalda
