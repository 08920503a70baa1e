// A run of the one-time script that stops half-way (the program killed, the
// computer switched off, the data file refusing the run's record) is told,
// with the exact lines that did not run.
//
// The count of lines run lives in the data file itself, in a small table
// made for the run ("ProgresCanvis_<yyyymmdd_hhmmss>_<8 hex digits>"), and is
// written inside the very transaction that commits the lines it counts
// (CommandObserver::committing): one file and one commit, so whenever the run
// stops the count is exactly what the data file kept. A count kept in a file
// of its own, committed together with the data file, would hang on the
// engine's master journal beside the data file: another station that finds
// the data file's journal after a crash rolls it back and deletes that master
// journal, since it cannot see this station's program folder, and the other
// file then keeps a count of lines the data file undid.
//
// Beside the moved script, "Canvis-<yyyymmdd-hhmmss>.progres" names the
// run's table and the data file: written whole before anything else, locked
// while the run goes on, removed when it ends (after the table). A run that
// cannot write its count rolls back the lines of that transaction and stops
// there, telling the user at once.
//
// At the next start, a progress file that nobody holds is a run cut off: the
// user is told which lines did not run and where the script and its log are,
// the log says the same, and the table and the file go. The moved script
// stays where it is and is never run again by itself: its first lines would
// apply twice. The lines that did not run can be put back as Canvis.SQL.
// A progress file that cannot be read stays, and is named to the user.
#pragma once

#include <QDateTime>
#include <QString>

#include "data/context.h"

namespace orvalda {

class Connection;

namespace missatges_script {
// "no s'han executat les línies de la 5 a la 9", for a run whose first
// `primera` - 1 lines stayed, of `total`.
QString LiniesPendents(qint64 primera, qint64 total);
// The last argument of each message below is the sentence that names the
// run's log (missatges_registre::Frase).
// %1 the script, %2 LiniesPendents, %3 its log.
inline const QString Interromput = QStringLiteral(
    "L'execució de l'script %1 es va interrompre: %2.\r\nL'script no es tornarà a executar sol; per acabar-lo, "
    "desi les línies que no s'han executat com a Canvis.SQL. %3");
// %1 the script, %2 the reason, %3 LiniesPendents, %4 its log.
inline const QString Aturat = QStringLiteral(
    "L'execució de l'script %1 s'ha aturat perquè no s'ha pogut anotar el seu progrés a les dades (%2): %3.\r\n"
    "L'script no es tornarà a executar sol; per acabar-lo, desi les línies que no s'han executat com a "
    "Canvis.SQL. %4");
// %1 the script, %2 the line that failed, %3 the reason, %4 LiniesPendents,
// %5 its log.
inline const QString Desfet = QStringLiteral(
    "L'execució de l'script %1 s'ha aturat: la línia %2 ha fallat (%3) i s'ha desfet la transacció de "
    "l'script, amb totes les seves ordres; %4.\r\nL'script no es tornarà a executar sol; per acabar-lo, desi les "
    "línies que no s'han executat com a Canvis.SQL. %5");
// %1 the script, %2 LiniesPendents, %3 its log.
inline const QString Oberta = QStringLiteral(
    "L'script %1 ha acabat sense tancar la transacció que havia començat: s'ha desfet, amb totes les seves ordres; "
    "%2.\r\nL'script no es tornarà a executar sol; per acabar-lo, desi les línies que no s'han executat, amb el "
    "COMMIT que els falta, com a Canvis.SQL. %3");
// %1 the progress file, %2 the script, %3 the reason.
inline const QString ProgresIllegible = QStringLiteral(
    "No es pot llegir el fitxer %1, que anota fins on va arribar l'execució interrompuda de l'script %2: %3.\r\n"
    "No se sap quines línies de l'script s'han executat: revisi les dades. El fitxer es conserva fins que "
    "l'esborri, i l'script no es tornarà a executar sol.");
// %1 the script, %2 the data file open now, %3 the data file of the run, %4 its log.
inline const QString RegistreAbsent = QStringLiteral(
    "L'execució de l'script %1 es va interrompre, però el registre del seu progrés no és a les dades %2 (l'script "
    "s'executava sobre %3): no se sap quines línies s'han executat.\r\nL'script no es tornarà a executar sol. "
    "%4");
// The log's lines: %1 LiniesPendents; %1 the reason and %2 LiniesPendents;
// %1 the line, %2 the reason and %3 LiniesPendents; %1 the progress file and
// %2 the reason; %1 the data file of the run.
inline const QString LiniaLog = QStringLiteral(": Execució interrompuda: %1");
inline const QString LiniaLogAturat = QStringLiteral(": Execució aturada, no s'ha pogut anotar el progrés (%1): %2");
inline const QString LiniaLogDesfet =
    QStringLiteral(": Execució aturada a la línia %1, s'ha desfet la transacció de l'script (%2): %3");
inline const QString LiniaLogIllegible = QStringLiteral(": No es pot llegir el fitxer de progrés %1: %2");
inline const QString LiniaLogAbsent =
    QStringLiteral(": Execució interrompuda: el registre del progrés no és a les dades obertes (s'executava sobre %1)");
}  // namespace missatges_script

// The extension of the progress file.
inline const QString kExtensioProgres = QStringLiteral("progres");

// The progress file was there already: another run, started in the same
// second on this program folder, has made it and is taking the script.
class ProgresJaFet : public Error {
public:
    explicit ProgresJaFet(const Error& error) : Error(error.number(), error.description()) {}
};

class ProgresScript {
public:
    // Makes the progress file `cami` (which must not exist) for the script
    // `script`, to be moved there, holds its lock, and makes the run's table
    // in the data file of `connexio` (not inside a transaction) with no line
    // run yet; `moment` names the table. Throws Error naming what failed,
    // leaving nothing behind; ProgresJaFet when the file exists.
    ProgresScript(Connection& connexio, const QString& cami, const QString& script, const QDateTime& moment);
    // Lets the lock go; the file and the table stay, telling of a run cut
    // off, unless the run was ended with Acaba.
    ~ProgresScript();
    ProgresScript(const ProgresScript&) = delete;
    ProgresScript& operator=(const ProgresScript&) = delete;

    // The script's lines, once read. Throws Error.
    void Linies(qint64 total);
    // The first `fetes` lines have run: written in the caller's transaction
    // (see CommandObserver::committing). Throws Error.
    void Executades(qint64 fetes);
    // The count the data file holds. Throws Error.
    qint64 LlegeixExecutades();
    // The run is over: its table goes, then the progress file. False when
    // the table could not be removed: the file then stays, and the next start
    // tells of the run from the count the table holds, and tidies up.
    bool Acaba();

    const QString& taula() const { return taula_; }

private:
    void treuTaula();

    Connection& connexio_;
    QString cami_;
    QString taula_;
    int bloqueig_ = -1;
};

// Whether another run has taken the script `nomSQL` (the folder's
// Canvis.SQL) by now: its name is gone, or a run going on in another program
// has made its progress file in that folder and not yet moved its script
// beside it (a progress file beside a moved script is a run of an earlier
// script).
bool ScriptPresPerUnaAltraExecucio(const QString& nomSQL);

// Tells of every run cut off whose progress file is in `carpeta` (see the
// top of this file). Runs going on in another program are left alone, and so
// are progress files another station tells of meanwhile. Never throws; shows
// its messages through the context's dialogs.
void AvisaScriptsInterromputs(Context& context, const QString& carpeta);

}  // namespace orvalda
