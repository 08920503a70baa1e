// What start-up and the main window call in the later subsystems: the file
// refresh, the database upgrade, the script window, the printer list, the
// update check, and the windows behind the menus. The program fills these in
// as the subsystems exist; an empty slot is a step that does nothing and a
// menu entry that stays disabled.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <map>

#include "data/context.h"
#include "data/versio_dades.h"

namespace orvalda {

class frmMain;

// Shows one window or runs one command of a later subsystem. Modal windows
// go through the dialog port and return when closed; modeless ones are shown
// inside the main window (`frmMain::mostraFinestra`) and return at once. The
// main window is null when start-up opens the window before it exists.
using Obridor = std::function<void(Context&, frmMain*)>;

// Names of the windows and commands, as the system names them.
namespace finestres {
inline const QString frmAbonats = QStringLiteral("frmAbonats");
inline const QString frmCobraments = QStringLiteral("frmCobraments");
inline const QString frmTaules = QStringLiteral("frmTaules");
inline const QString frmFacturacio = QStringLiteral("frmFacturacio");
inline const QString frmAssignacioTiquets = QStringLiteral("frmAssignacioTiquets");
inline const QString frmPerfils = QStringLiteral("frmPerfils");
inline const QString frmDefUsuaris = QStringLiteral("frmDefUsuaris");
inline const QString frmLlistes = QStringLiteral("frmLlistes");
inline const QString frmImpresions = QStringLiteral("frmImpresions");
inline const QString frmContrassenyAccess = QStringLiteral("frmContrassenyAccess");
inline const QString frmOpcions = QStringLiteral("frmOpcions");
inline const QString frmParametresV2 = QStringLiteral("frmParametresV2");
inline const QString frmActualitzarPerWeb = QStringLiteral("frmActualitzarPerWeb");
inline const QString frmTorns = QStringLiteral("frmTorns");
// The backup window with its send-by-mail button hidden (`AmagarButoMail`
// True), shown modally while the shared connection is closed.
inline const QString frmBackup = QStringLiteral("frmBackup");
inline const QString frmNovetats = QStringLiteral("frmNovetats");
inline const QString frmOffline = QStringLiteral("frmOffline");
// `clsAssistenciaRemota`.`ConnectarAmbQuimbra`: fetches and starts the remote-support program.
inline const QString AssistenciaRemota = QStringLiteral("clsAssistenciaRemota");
}  // namespace finestres

// What start-up tells after settling what runs that died left: `fets` (what
// was finished, undone or removed) in one message with the information
// icon, `alertes` (what this station may not settle) in one with the
// exclamation icon; then `dits`, when given, once the user has read them.
struct AvisosInterrupcions {
    QStringList fets;
    QStringList alertes;
    std::function<void()> dits;
};

struct Serveis {
    // Copies newer program-side files from the data folder; false when the
    // program file itself is being replaced and the program must end.
    std::function<bool(Context&)> ActualitzaPrograma;
    // Upgrades the open database, older than the program, to its version:
    // whether the file is now at the program's version, stays at its own
    // (no upgrade could run), or the program must end.
    std::function<ResultatActualitzacio(Context&)> ActualitzaBaseDades;
    // The script window: runs the file one command per line on the shared
    // connection, then removes it.
    std::function<void(Context&, const QString& nomSQL)> ExecutaScript;
    // Tells of a run of an earlier script that stopped half-way.
    std::function<void(Context&)> AvisaScriptsInterromputs;
    // Fills the program's list of printers.
    std::function<void(Context&)> InicialitzaImpressores;
    // Looks for updates on the web, showing its own messages.
    std::function<void(Context&)> CercaActualitzacions;
    // Finishes or undoes what a run that died left half-done (a remittance
    // file and its marks) and removes what it left behind (temporary files, a
    // restore's copy), on the open database. Returns what it did and what it
    // may not settle, one text per thing, for start-up to tell.
    std::function<AvisosInterrupcions(Context&)> AcabaFeinesInterrompudes;

    // Windows and commands by name (namespace finestres).
    std::map<QString, Obridor> finestres;

    // Hands an address to the desktop's browser; only http and https addresses
    // ever reach it (the news address may come from a server). False when the
    // desktop has no browser to take it or could not start it.
    std::function<bool(const QUrl&)> obreAdreca;

    bool te(const QString& nom) const {
        const auto it = finestres.find(nom);
        return it != finestres.end() && it->second;
    }
    // Runs the window or command when it exists; false when it does not.
    bool obre(const QString& nom, Context& context, frmMain* main) const {
        if (!te(nom)) return false;
        finestres.at(nom)(context, main);
        return true;
    }
};

}  // namespace orvalda
