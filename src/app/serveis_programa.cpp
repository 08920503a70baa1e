#include "app/serveis_programa.h"

#include <QCoreApplication>
#include <QDesktopServices>

#include "access/frm_assignacio_tiquets.h"
#include "access/frm_offline.h"
#include "access/frm_torns.h"
#include "billing/frm_cobraments.h"
#include "billing/frm_facturacio.h"
#include "billing/remeses_interrompudes.h"
#include "forms/frm_llistes.h"
#include "members/frm_abonats.h"
#include "members/frm_taules.h"
#include "net/cls_assistencia_remota.h"
#include "net/copia_seguretat.h"
#include "net/frm_actualitzar_per_web.h"
#include "net/frm_backup.h"
#include "net/frm_novetats.h"
#include "net/revisio_web.h"
#include "reports/frm_impresions.h"
#include "reports/rutines_impressions.h"
#include "shell/frm_contrassenya_access.h"
#include "shell/frm_def_usuaris.h"
#include "shell/frm_login.h"
#include "shell/frm_main.h"
#include "shell/frm_opcions.h"
#include "shell/frm_parametres_v2.h"
#include "shell/frm_perfils.h"
#include "shell/principal.h"
#include "shell/versio.h"
#include "upgrade/actualitza_base_dades.h"
#include "upgrade/actualitzar.h"
#include "upgrade/frm_buida.h"
#include "upgrade/frm_sql.h"
#include "upgrade/script_interromput.h"

namespace orvalda {
namespace {

// A window shown modally over the main window; the command returns when it closes.
template <typename Finestra>
Obridor modal() {
    return [](Context& context, frmMain* main) {
        Finestra finestra(context, main);
        context.dialogs.showModal(finestra);
    };
}

// A modeless window inside the main window, one instance of it: opened again,
// the open one comes to the front.
template <typename Finestra>
Obridor unaFinestra(const QString& nom) {
    return [nom](Context& context, frmMain* main) {
        if (main && main->portaAlDavant(nom)) return;
        auto* finestra = new Finestra(context);
        if (main) {
            main->mostraFinestra(finestra);
        } else {
            finestra->setAttribute(Qt::WA_DeleteOnClose);
            finestra->show();
        }
    };
}

// The turnstile console: one per program. It opens beside the other windows,
// initialising the hub as it loads, and starts reading once shown. Stopping
// its communications ends the program; the main window's closing ends it
// too, the console first closing its lines and recordsets.
void obreConsola(Context& context, frmMain* main) {
    if (main && main->portaAlDavant(finestres::frmTorns)) return;
    auto* torns = new frmTorns(context);
    torns->acabaPrograma = [] { QCoreApplication::quit(); };
    // The shift closing's login and the new user's rights on the menus.
    torns->mostraLogin = [&context, main] {
        frmLogin login(context, main);
        context.dialogs.showModal(login);
    };
    if (main) torns->posarAccessos = [main] { main->PosarAccessos(); };
    if (main) QObject::connect(main, &frmMain::programaAcabat, torns, &frmTorns::Finalitza);
    // A restore replaced the file the console read its members and tickets from.
    if (main) QObject::connect(main, &frmMain::dadesRecuperades, torns, &frmTorns::RecarregaDades);
    torns->Form_Load();
    if (main) {
        main->mostraFinestra(torns);
    } else {
        torns->setAttribute(Qt::WA_DeleteOnClose);
        torns->show();
    }
    torns->Form_Activate();
}

}  // namespace

Serveis ServeisDelPrograma() {
    Serveis serveis;
    // The desktop's browser; frmMain hands it only http and https addresses.
    serveis.obreAdreca = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    // Program-side files from the data folder, before the database opens.
    serveis.ActualitzaPrograma = [](Context& context) { return ActualitzaPrograma(context); };

    serveis.InicialitzaImpressores = [](Context& context) { InicialitzaImpressores(context); };

    // Remittances a run that died left half-done; leftovers of killed
    // remittances (in the folder of the last one) and restores (beside the data file).
    serveis.AcabaFeinesInterrompudes = [](Context& context) {
        const AvisosRemeses remeses = AcabaRemesesInterrompudes(context.Connexio, context.dialogs, context.settings,
                                                                CarpetaDisquets(context.settings), Alertes::DAquestNom);
        AvisosInterrupcions avisos{remeses.fets, remeses.alertes,
                                   [&connexio = context.Connexio, remeses] { AvisosRemesesDits(connexio, remeses); }};
        // A data file too busy to say which temporary files are a remittance's
        // on its way leaves the clearing for the next start.
        try {
            const QStringList pendents = TemporalsRemesesPendents(context.Connexio);
            avisos.fets += EsborraRestesRecuperacio(context.CamiBaseDades, pendents);
        } catch (const Error& error) {
            qWarning("start-up: leftover temporary files beside %s left for the next start: %s",
                     qPrintable(context.CamiBaseDades), qPrintable(error.numberAndDescription()));
        }
        return avisos;
    };

    // The database upgrade, with the structure alignment as its phase 2.
    serveis.ActualitzaBaseDades = [](Context& context) {
        AlineacioBuida alineacio(VersioPrograma());
        OpcionsActualitzacio opcions;
        opcions.versioPrograma = VersioPrograma();
        opcions.alineacio = &alineacio;
        return ActualitzaBaseDades(context, opcions);
    };
    serveis.ExecutaScript = [](Context& context, const QString& nomSQL) {
        frmSQL finestra(context, VersioPrograma());
        finestra.NomSQL = nomSQL;
        finestra.CanviVersions = false;
        context.dialogs.showModal(finestra);
    };
    serveis.AvisaScriptsInterromputs = [](Context& context) {
        AvisaScriptsInterromputs(context, context.programFolder);
    };

    // The update search keeps what it found for the whole run; the update
    // download window reads the same object.
    auto revisio = std::make_shared<RevisioWeb>(kNomPrograma, VersioNumeros::de(VersioCompleta()));
    serveis.CercaActualitzacions = [revisio](Context& context) { revisio->CercaActualitzacions(context, true, false); };
    serveis.finestres[finestres::frmNovetats] = [obreAdreca = serveis.obreAdreca](Context& context, frmMain*) {
        frmNovetats finestra(context, kNomPrograma, obreAdreca);
        context.dialogs.showModal(finestra);
    };
    serveis.finestres[finestres::frmActualitzarPerWeb] = [revisio, obreAdreca = serveis.obreAdreca](Context& context,
                                                                                                   frmMain* main) {
        frmActualitzarPerWeb finestra(context, *revisio, kNomPrograma, obreAdreca, main);
        context.dialogs.showModal(finestra);
    };
    serveis.finestres[finestres::AssistenciaRemota] = [](Context& context, frmMain*) {
        clsAssistenciaRemota assistencia(context, kNomPrograma);
        assistencia.ConnectarAmbQuimbra();
    };

    serveis.finestres[finestres::frmAbonats] = unaFinestra<frmAbonats>(finestres::frmAbonats);
    serveis.finestres[finestres::frmTaules] = unaFinestra<frmTaules>(finestres::frmTaules);
    serveis.finestres[finestres::frmCobraments] = unaFinestra<frmCobraments>(finestres::frmCobraments);
    serveis.finestres[finestres::frmAssignacioTiquets] =
        unaFinestra<frmAssignacioTiquets>(finestres::frmAssignacioTiquets);
    serveis.finestres[finestres::frmFacturacio] = modal<frmFacturacio>();
    serveis.finestres[finestres::frmPerfils] = modal<frmPerfils>();
    serveis.finestres[finestres::frmDefUsuaris] = modal<frmDefUsuaris>();
    serveis.finestres[finestres::frmParametresV2] = modal<frmParametresV2>();
    serveis.finestres[finestres::frmOpcions] = modal<frmOpcions>();
    serveis.finestres[finestres::frmContrassenyAccess] = modal<frmContrassenyAccess>();
    serveis.finestres[finestres::frmTorns] = obreConsola;
    // "/t": start-up shows it instead of the main window and the program ends when it closes.
    serveis.finestres[finestres::frmOffline] = modal<frmOffline>();
    serveis.finestres[finestres::frmBackup] = [](Context& context, frmMain* main) { MostraFrmBackup(context, main); };
    serveis.finestres[finestres::frmImpresions] = [](Context& context, frmMain* main) {
        frmImpresions finestra(context, main);
        finestra.Mostrar();
    };
    serveis.finestres[finestres::frmLlistes] = [](Context& context, frmMain* main) {
        frmLlistes finestra(context, main);
        finestra.Mostrar();
    };
    return serveis;
}

}  // namespace orvalda
