// `ActualitzaBaseDades`: the database upgrade driver. Start-up calls it when
// the data file's version mark is older than the program; it asks for a
// backup, takes the file for itself, writes the upgrade log
// `ConversioA<major>.<minor>.log` in the program folder, and runs the four
// phases: 1 and 3 in `frmSQL`, 2 (the structure alignment, through its hook)
// and 4 (`frmActualitzarDades`) only when the model database `Buida.mdb` is
// in the program folder. It never stores the version: start-up does that
// afterwards, so an upgrade that ends the program half-way runs again.
//
// The file is held with BEGIN EXCLUSIVE from the backup question's Yes until
// phase 2 has committed, so no other station writes while keys and tables are
// rebuilt; the version is read again under that lock, and a file another
// station has upgraded meanwhile is left as it is. Phase 4 commits once per
// family. An error nobody expected rolls back what is open, is shown as
// number and description, closes the log and ends the program.
#pragma once

#include <QString>

#include "data/context.h"
#include "data/versio_dades.h"

namespace orvalda {

class FaseAlineacio;

namespace missatges_actualitzacio {
inline const QString CopiaSeguretat = QStringLiteral(
    "Es recomana fer una còpia de seguretat abans de procedir a l'actualització de les dades.\r\nJa l'heu fet?");
inline const QString FitxerOcupat =
    QStringLiteral("Un altre ordinador està fent servir la base de dades. Torneu-ho a provar més tard.");
inline const QString ModelsRepetits =
    QStringLiteral("Hi ha més d'una base de dades model a la carpeta del programa (%1): cal deixar-ne només una.");
}  // namespace missatges_actualitzacio

struct OpcionsActualitzacio {
    QString versioPrograma;               // "major.minor" of the running program
    FaseAlineacio* alineacio = nullptr;   // phase 2; none: a model stops the upgrade
    bool SobreescriureTot = false;        // `BuidaComuns` of phase 4
};

// The model database of the program folder: "Buida.mdb" in any letter case,
// the exact name first. "" when there is none; throws Error when several
// names differ only in case and none is exact.
QString CercaModel(const QString& carpeta);

ResultatActualitzacio ActualitzaBaseDades(Context& context, const OpcionsActualitzacio& opcions);

}  // namespace orvalda
