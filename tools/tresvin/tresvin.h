// Tresvin puts a received program file in place of a program that was running
// when the start-up refresh found it, once that program has ended, and then
// starts the program again. Its arguments, one each, never joined or split:
// the running program's process id, the program folder, the source folder,
// the file name, then the program's own arguments, passed on unchanged (a
// data path with blanks stays one argument). The file is checked against the
// signed manifest of the source folder again, while it is copied: a file that
// is not the one the maker signed changes nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tresvin {

struct Encarrec {
    qint64 pid = 0;  // the program to wait for
    QString carpetaPrograma;
    QString carpetaOrigen;
    QString nom;
    QStringList arguments;
};

// Exit statuses.
inline constexpr int kArgumentsIncorrectes = 1;
inline constexpr int kNoInstallat = 2;  // the program started again unchanged
inline constexpr int kNoIniciat = 3;
inline constexpr int kNoHaAcabat = 4;  // the program still runs: nothing done

// How long the program may take to end before Tresvin gives up.
inline constexpr int kEsperaMaximaSegons = 60;

// The task from Tresvin's arguments (without its own path); nothing when they
// are fewer than four, the process id is not one, a folder is empty or the
// name is not a plain file name.
std::optional<Encarrec> Llegeix(const QStringList& arguments);

// Whether the process still runs (a process that has ended but was not yet
// reaped by its parent counts as ended).
bool EnMarxa(qint64 pid);
// Waits, at most the given seconds, for the process to end; whether it did.
bool EsperaFinal(qint64 pid, int segons);

// The whole task; the exit status of the program.
int Executa(const Encarrec& encarrec);

}  // namespace tresvin
