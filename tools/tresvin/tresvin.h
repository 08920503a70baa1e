// Tresvin puts a received program file in place of a program that was running
// when the start-up refresh found it, once that program has ended, and then
// starts the program again. Its one argument holds four fields joined by "|":
// the program folder, the source folder, the file name, and the program's own
// arguments joined by blanks. The file is checked against the signed manifest
// of the source folder again, while it is copied: a file that is not the one
// the maker signed changes nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tresvin {

struct Encarrec {
    QString carpetaPrograma;
    QString carpetaOrigen;
    QString nom;
    QStringList arguments;
};

// The four fields of the argument; nothing when it is not of that form or
// when the name is not a plain file name.
std::optional<Encarrec> Llegeix(const QString& argument);

// Waits, at most the given seconds, until no process of this user runs the file.
void EsperaFinal(const QString& programa, int segons);

// The whole task; the exit status of the program.
int Executa(const Encarrec& encarrec);

}  // namespace tresvin
