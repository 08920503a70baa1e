// The version a data file is marked with (`VersioOrvalda`, "major.minor")
// against the running program's. The two are compared as numbers, never as
// text: "3.10" is newer than "3.9", and an older program must never take a
// newer file for one to upgrade. Start-up and the upgrade driver both decide
// through this one comparison.
#pragma once

#include <QString>
#include <optional>

namespace orvalda {

struct VersioDades {
    int major = 0;
    int minor = 0;
    friend auto operator<=>(const VersioDades&, const VersioDades&) = default;
};

// "3.3" as two numbers; nothing for any other text (blanks around the text
// are allowed, nothing else).
std::optional<VersioDades> LlegeixVersio(const QString& text);

enum class EstatVersio {
    AlDia,     // the same major.minor: no upgrade
    MesAntiga, // the file is older (or its mark is not two numbers): upgrade it
    MesNova,   // the file is newer than the program: leave it alone
};

// The file's mark against the program's version ("major.minor" as well).
EstatVersio ComparaVersio(const QString& versioDades, const QString& versioPrograma);

// What a program older than its data file says before it ends.
QString MissatgeBaseMesNova(const QString& versioDades, const QString& versioPrograma);

// How the upgrade driver ends, as start-up goes on from it.
enum class ResultatActualitzacio {
    Actualitzada,      // the file is at the program's version: mark it so
    SenseActualitzar,  // no upgrade could run here: the file keeps its mark
    Acabar,            // the program ends (the user's No, a failure shown)
};

}  // namespace orvalda
