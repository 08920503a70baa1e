// A run of the one-time script that stops half-way (the program killed, the
// computer switched off) is told at the next start.
//
// While the script runs, a small plain data file beside it,
// "Canvis-<yyyymmdd-hhmmss>.progres", records the script's name, its lines and
// how many of them have run. It is attached to the data file's connection and
// the count is written inside the transaction that commits those lines (the
// engine commits both files together), so at any moment it counts exactly
// the lines the data file kept. The running program holds a lock on it; a run
// that ends removes it.
//
// At the next start, a progress file that nobody holds is a run cut off: the
// user is told how many lines ran and where the script and its log are, the
// log says the same, and the file goes. The moved script stays where it is
// and is never run again by itself: its first lines would apply twice. The
// user may put what is left of it back as Canvis.SQL.
#pragma once

#include <QString>

#include "data/context.h"

namespace orvalda {

class Connection;

namespace missatges_script {
// %1 the script, %2 the lines run, %3 its lines, %4 its log.
inline const QString Interromput = QStringLiteral(
    "L'execució de l'script %1 es va interrompre després de la línia %2 de %3: les línies següents no s'han "
    "executat.\r\nL'script no es tornarà a executar sol. Vegeu el registre %4.");
// %1 the script, %2 its log.
inline const QString InterromputAlPrincipi = QStringLiteral(
    "L'execució de l'script %1 es va interrompre abans d'executar-ne cap línia.\r\nL'script no es tornarà a "
    "executar sol. Vegeu el registre %2.");
// The log's line: %1 the lines run, %2 its lines.
inline const QString LiniaLog =
    QStringLiteral(": Execució interrompuda després de la línia %1 de %2: les línies següents no s'han executat");
inline const QString LiniaLogAlPrincipi = QStringLiteral(": Execució interrompuda abans d'executar cap línia");
}  // namespace missatges_script

// The extension of the progress file.
inline const QString kExtensioProgres = QStringLiteral("progres");

class ProgresScript {
public:
    // Makes the progress file `cami` (which must not exist) for the script
    // `script`, to be moved there, with no line run yet; holds its lock and
    // attaches it to `connexio`, which must not be inside a transaction.
    // Throws Error naming the file and the reason, leaving nothing behind.
    ProgresScript(Connection& connexio, const QString& cami, const QString& script);
    // Detaches the file; it stays, telling of a run cut off, unless the run
    // was ended with Acaba.
    ~ProgresScript();
    ProgresScript(const ProgresScript&) = delete;
    ProgresScript& operator=(const ProgresScript&) = delete;

    // The script's lines, once read. Throws Error.
    void Linies(qint64 total);
    // The first `fetes` lines have run (see CommandObserver::committing).
    // Never throws: a count that cannot be written leaves the one before.
    void Executades(qint64 fetes);
    // The run is over: the file is detached and removed.
    void Acaba();

private:
    void desvincula();

    Connection& connexio_;
    QString cami_;
    int bloqueig_ = -1;
    bool vinculat_ = false;
};

// Tells of every run cut off whose progress file is in `carpeta` (see the
// top of this file). Runs going on in another program are left alone. Never
// throws; shows its messages through the context's dialogs.
void AvisaScriptsInterromputs(Context& context, const QString& carpeta);

}  // namespace orvalda
