// `frmSQL`: the small progress window that runs SQL on the working database.
//  - Phase mode (`CanviVersions` True): phases 1 and 3 of the upgrade. They
//    run no command: the window writes the phase's two lines into the upgrade
//    log and closes itself.
//  - Script-file mode (`CanviVersions` False): the one-time script `NomSQL`
//    (upgrade/script_canvis.h), each line one command, with a counter and a
//    bar; the window then waits for `Salida` unless the script had no line.
// The work starts when the window is first shown; until it is over neither
// `Salida` nor the title bar's close leaves the window.
#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include "data/context.h"
#include "upgrade/finestra_fase.h"

namespace orvalda {

class LogActualitzacio;

namespace missatges_sql {
inline const QString Titol = QStringLiteral("Actualització");
inline const QString Esperi = QStringLiteral("Esperi mentre es realitza l'actualització de les dades");
inline const QString Finalitzat = QStringLiteral("Procés finalitzat");
inline const QString Numero = QStringLiteral("Actualització Nº");
inline const QString Sortir = QStringLiteral("Salir");
// After the number and text of a failure before any line ran: %1 the
// script, which stays where it is; %1 where the script was moved to and %2
// its first name.
inline const QString NoExecutat = QStringLiteral(
    "\r\nNo s'ha executat cap ordre. L'script %1 es conserva i s'executarà quan torni a iniciar el programa.");
inline const QString NoExecutatApartat = QStringLiteral(
    "\r\nNo s'ha executat cap ordre. L'script és ara %1 i no s'executarà sol: per executar-lo, torni-li a posar el "
    "nom %2.");
// The script was taken by a run of another station (%1 its first name).
inline const QString PresPerUnaAltra =
    QStringLiteral("Una altra estació està executant o ja ha executat l'script %1: aquesta estació no l'executarà.");
// The failures' log, when a script leaves a transaction of its own open (%1
// the lines that did not run, missatges_script::LiniesPendents).
inline const QString TransaccioOberta = QStringLiteral(
    ": L'script va deixar una transacció sense acabar, i les seves ordres des que la va començar s'han desfet: %1");
}  // namespace missatges_sql

class frmSQL : public FinestraFase {
    Q_OBJECT
public:
    // `versioPrograma`: "major.minor", for the phase captions.
    frmSQL(Context& context, QString versioPrograma, QWidget* parent = nullptr);

    // Set by the caller before the window is shown.
    QString NomSQL;               // the script file (script-file mode)
    bool CanviVersions = false;   // True: phase mode
    bool PreBuida = false;        // phase mode: True phase 1, False phase 3
    LogActualitzacio* log = nullptr;  // phase mode: the open upgrade log

    QLabel* lblMis;
    QLabel* Label1;
    QLabel* lblNumSQL;
    QProgressBar* pbSQL;
    QToolButton* Salida;

    // Lines of the script and lines run so far.
    qint64 TotalComandes = 0;
    qint64 ComandesFetes = 0;

    // Script-file mode: how many lines the database refused, and the log
    // that lists them ("" when none failed, or none could be written).
    qint64 fallades() const { return fallades_; }
    QString logFallades() const { return logFallades_; }

    void Salida_Click();

protected:
    void Treballa() override;

private:
    void Form_Load();
    void fase();
    // What the user is told at the end, with its icon; no text, nothing.
    struct Avis {
        QString text;
        int icona = msg::Critical;
    };
    // Runs the script; a text for the user when the file could not be taken
    // or read, or the run stopped.
    Avis scriptFile();
    // The script did not run because of `error`: it stays for the next
    // start, unless another run has taken it meanwhile.
    Avis noExecutat(const Error& error) const;
    void mostraComptador();
    void repinta(bool ara);

    Context& context_;
    QString versioPrograma_;
    qint64 fallades_ = 0;
    QString logFallades_;
    qint64 darrerRepintat_ = -1;
    QElapsedTimer rellotge_;
};

}  // namespace orvalda
