#include "shell/principal.h"

#include <QFileInfo>

#include "data/connection_string.h"
#include "data/parametres_store.h"
#include "data/registre.h"
#include "data/engine_error.h"
#include "data/versio_dades.h"
#include "forms/espera_dades.h"
#include "platform/euro_locale.h"
#include "platform/password_storage.h"
#include "platform/user_paths.h"
#include "shell/carrega_parametres.h"
#include "shell/compactacio.h"
#include "shell/frm_login.h"
#include "shell/versio.h"

namespace orvalda {
namespace {

const QString kDades = QStringLiteral("Dades");
const QString kRegistre = QStringLiteral("Registre");

// After the number and text of a data file another station kept held.
const QString kTorniAIniciar =
    QStringLiteral("\r\nTorni a iniciar el programa quan l'altra estació hagi deixat lliures les dades.");
const QString kVersioPendent =
    QStringLiteral("\r\nNo s'ha pogut anotar la versió del programa a les dades: s'anotarà quan torni a iniciar el "
                   "programa.");

// An error of the data file at start, with the critical icon; `siOcupat`
// follows the text when another station kept the file held.
void avisaErrorDades(Context& context, const Error& error, const QString& siOcupat) {
    context.dialogs.messageBox(error.numberAndDescription() + (esFitxerOcupat(error) ? siOcupat : QString()),
                               msg::OKOnly | msg::Critical, QString());
}

}  // namespace

Principal::Principal(Context& context, const Serveis& serveis, const QStringList& arguments)
    : context_(context), serveis_(serveis), commutadors_(LlegeixCommutadors(arguments)) {}

QString Principal::AdrecaNovetats() {
    return QStringLiteral(ORVALDA_NEWS_BASE_URL) + kNomPrograma + QStringLiteral("/Novetats.html");
}

bool Principal::Main() {
    // 1. The euro settings, else the message and the end.
    if (!ComprovaEuro(context_.dialogs)) return false;

    // 2. Identifier quotes of the SQL text helpers: "[" and "]" are the only
    //    ones the system writes.

    // 3. Station settings of this user.
    DadesParametres& p = context_.Parametres;
    // A relative data file is taken from the program folder, wherever the
    // program was started from.
    p.CamiDades = user_paths::absolutePath(
        context_.settings.userValue(kNomPrograma, kDades, QStringLiteral("CamiDades"),
                                    context_.programFolder + QStringLiteral("/Orvalda.mdb")),
        context_.programFolder);
    p.ContrasenyaDades =
        DescodificaContrasenya(context_.settings, context_.settings.userValue(kNomPrograma, kDades, QStringLiteral("C2")));
    context_.ContrasenyaBD = p.ContrasenyaDades;
    p.CamiAccess = context_.settings.userValue(kNomPrograma, kDades, QStringLiteral("CamiAccess"));
    const qsizetype slash = p.CamiDades.lastIndexOf(QLatin1Char('/'));
    context_.DirectoriDades = slash < 0 ? QString() : p.CamiDades.left(slash + 1);
    context_.CamiBaseDades = p.CamiDades;

    // 4. Program-side files; replacing the program file itself ends the program.
    if (serveis_.ActualitzaPrograma && !serveis_.ActualitzaPrograma(context_)) return false;

    // 5. The connection string.
    context_.CadenaConnexio = FormaCadenaConnexio(p.CamiDades, p.ContrasenyaDades);

    // 6. "/cs": the backup window first, while the database is closed.
    if (commutadors_.copiaSeguretat) serveis_.obre(finestres::frmBackup, context_, nullptr);

    // 7. "/r": compact and repair; a failure is shown, the file stays as it
    //    was, and start-up goes on with it.
    if (commutadors_.reparar) ReparaICompacta(context_, context_.CadenaConnexio);

    // 8. The shared connection.
    if (!obreBaseDades()) return false;

    // From here an error has no way round it: it is shown and the program ends.
    try {
        return arrencaAmbLaBase();
    } catch (const Error& error) {
        context_.dialogs.messageBox(error.numberAndDescription(), msg::OKOnly | msg::Critical, QString());
    } catch (const std::exception& error) {
        context_.dialogs.messageBox(QString::fromLocal8Bit(error.what()), msg::OKOnly | msg::Critical, QString());
    }
    main_.reset();
    return false;
}

bool Principal::obreBaseDades() {
    try {
        // Another station holding the file is waited for with a window that
        // says so: at this point nothing else is on the screen.
        EsperaDades(context_.Connexio, [this] { context_.Connexio.open(context_.CadenaConnexio); });
        return true;
    } catch (const Error& error) {
        if (error.number() == error_numbers::kAccessRefused || error.number() == error_numbers::kUnspecified) {
            context_.dialogs.messageBox(QStringLiteral("No se puede acceder a la base de datos"),
                                        msg::OKOnly | msg::Critical, QString());
            // Corrected settings take effect at the next start.
            serveis_.obre(finestres::frmParametresV2, context_, nullptr);
        } else {
            avisaErrorDades(context_, error, kTorniAIniciar);
        }
        return false;
    }
}

bool Principal::arrencaAmbLaBase() {
    // 9. The version of the data against the program's, as numbers: an older
    //    program never "upgrades" a newer file.
    //    A mark that cannot be read ends the start: taken for "1.0" it would
    //    offer to upgrade a file that is up to date.
    const QString versio = VersioPrograma();
    try {
        EsperaDades(context_.Connexio, [this] {
            context_.VersioDades =
                LlegeixParametre(context_.Connexio, QStringLiteral("VersioOrvalda"), QStringLiteral("1.0")).toString();
        });
    } catch (const Error& error) {
        avisaErrorDades(context_, error, kTorniAIniciar);
        return false;
    }
    const EstatVersio estat = ComparaVersio(context_.VersioDades, versio);
    if (estat == EstatVersio::MesNova) {
        context_.dialogs.messageBox(MissatgeBaseMesNova(context_.VersioDades, versio), msg::OKOnly | msg::Critical,
                                    QString());
        return false;
    }
    bool alDia = estat == EstatVersio::AlDia;
    if (!alDia && serveis_.ActualitzaBaseDades) {
        switch (serveis_.ActualitzaBaseDades(context_)) {
        case ResultatActualitzacio::Acabar: return false;
        case ResultatActualitzacio::Actualitzada: alDia = true; break;
        case ResultatActualitzacio::SenseActualitzar: break;
        }
    }

    // 10. The one-time script, at every start where it is present; first, an
    //     earlier run that was cut off is told.
    if (serveis_.AvisaScriptsInterromputs) serveis_.AvisaScriptsInterromputs(context_);
    const QString script = context_.programFolder + QStringLiteral("/Canvis.SQL");
    if (QFileInfo(script).isFile() && serveis_.ExecutaScript) serveis_.ExecutaScript(context_, script);

    // 11. The data is marked with this program's version. Without an upgrade
    //     to bring it there, a file of another version keeps its own mark, so
    //     the upgrade still runs once it is available.
    //     A mark that already reads so is left as it is: writing it again
    //     would only wait on a file another station holds.
    if (alDia && context_.VersioDades != versio) desaVersio(versio);
    context_.VersioDades = LlegirParametre(context_, QStringLiteral("VersioOrvalda"), QStringLiteral("1.0")).toString();

    // Before the data is used: a remittance or a restore that a run which
    // died left half-done is finished or undone, and the user is told, as of
    // what this station may not settle.
    if (serveis_.AcabaFeinesInterrompudes) {
        const AvisosInterrupcions avisos = serveis_.AcabaFeinesInterrompudes(context_);
        MostraAvisos(context_.dialogs, avisos.fets, msg::Information);
        MostraAvisos(context_.dialogs, avisos.alertes, msg::Exclamation);
        if (avisos.dits) avisos.dits();
    }

    // 12. Shared settings.
    CarregaParametres(context_);

    // 13. Login; nobody logged in ends the program.
    context_.UsuariActual.clear();
    {
        frmLogin login(context_);
        context_.dialogs.showModal(login);
    }
    if (context_.UsuariActual.trimmed().isEmpty()) return false;

    // 14. Printers.
    if (serveis_.InicialitzaImpressores) serveis_.InicialitzaImpressores(context_);

    // 15. News: the window only when the user asked to see it (nothing stored hides it).
    context_.URLNovetats = LlegirRegistre(context_.settings, true, kNomPrograma, kRegistre, QStringLiteral("URLNovetats"),
                                          AdrecaNovetats())
                               .toString();
    const Value amagar =
        LlegirRegistre(context_.settings, true, kNomPrograma, kRegistre, QStringLiteral("AmagarNovetats"), 1);
    const auto amagarNombre = LlegeixNombre(amagar.toString());
    if (amagarNombre && *amagarNombre == 0) serveis_.obre(finestres::frmNovetats, context_, nullptr);

    // 16. Automatic update check.
    actualitzacioAutomatica();

    // 17. The first window.
    if (commutadors_.torns && context_.AccessosUsuari.mid(8, 1) == QStringLiteral("E") &&
        serveis_.te(finestres::frmOffline)) {
        serveis_.obre(finestres::frmOffline, context_, nullptr);
        return false;
    }
    main_ = std::make_unique<frmMain>(context_, serveis_);
    main_->Form_Load();
    main_->show();
    return true;
}

void Principal::desaVersio(const QString& versio) {
    try {
        EsperaDades(context_.Connexio,
                    [&] { DesaParametre(context_.Connexio, QStringLiteral("VersioOrvalda"), versio); });
    } catch (const Error& error) {
        avisaErrorDades(context_, error, kVersioPendent);
    }
}

void Principal::actualitzacioAutomatica() {
    if (LlegirParametre(context_, QStringLiteral("WebAuto"), QStringLiteral("N")).toString().trimmed() != QStringLiteral("S"))
        return;
    const QString darrera = LlegirParametre(context_, QStringLiteral("DataActWeb"), QString()).toString().trimmed();
    const QDate avui = context_.clock.today();
    bool toca = darrera.isEmpty();
    if (!toca) {
        // The program writes "dd/mm/yyyy" there; a value that is not such a
        // date makes the check due, and the check writes a proper one.
        const QDate data = QDate::fromString(darrera, QStringLiteral("dd/MM/yyyy"));
        const auto frequencia =
            LlegeixNombre(LlegirParametre(context_, QStringLiteral("FrequenciaAct"), QStringLiteral("0")).toString());
        toca = !data.isValid() || !frequencia || data.daysTo(avui) >= *frequencia;
    }
    // A check that cannot run yet is not recorded as made.
    if (!toca || !serveis_.CercaActualitzacions) return;
    serveis_.CercaActualitzacions(context_);
    GravarParametre(context_, QStringLiteral("DataActWeb"), avui.toString(QStringLiteral("dd/MM/yyyy")));
}

}  // namespace orvalda
