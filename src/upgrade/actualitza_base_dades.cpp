#include "upgrade/actualitza_base_dades.h"

#include <QDir>

#include "data/engine_error.h"
#include "data/parametres_store.h"
#include "upgrade/fase_alineacio.h"
#include "upgrade/frm_actualitzar_dades.h"
#include "upgrade/frm_sql.h"
#include "upgrade/log_actualitzacio.h"

namespace orvalda {
namespace {

const QString kNomModel = QStringLiteral("Buida.mdb");

// Phases 1 and 3: the window writes its two lines and closes itself; it
// never waits for the user, so it is shown while the file is held.
void faseScript(Context& context, const OpcionsActualitzacio& opcions, LogActualitzacio& log, bool preBuida) {
    frmSQL finestra(context, opcions.versioPrograma);
    finestra.CanviVersions = true;
    finestra.PreBuida = preBuida;
    finestra.log = &log;
    finestra.show();
    finestra.Form_Activate();
    finestra.close();
}

// Shown as start-up shows an unexpected error, with nothing left open.
ResultatActualitzacio acaba(Context& context, LogActualitzacio& log, const QString& text) {
    try {
        context.Connexio.rollback();
    } catch (const Error&) {
        // The engine has already dropped the transaction.
    }
    log.Tanca();
    context.dialogs.messageBox(text, msg::OKOnly | msg::Critical, QString());
    return ResultatActualitzacio::Acabar;
}

}  // namespace

QString CercaModel(const QString& carpeta) {
    const QDir dir(carpeta);
    if (dir.exists(kNomModel) && QFileInfo(dir.filePath(kNomModel)).isFile()) return dir.filePath(kNomModel);
    QStringList semblants;
    for (const QString& nom : dir.entryList(QDir::Files | QDir::Hidden))
        if (nom.compare(kNomModel, Qt::CaseInsensitive) == 0) semblants << nom;
    if (semblants.isEmpty()) return QString();
    if (semblants.size() > 1)
        throw Error(error_numbers::kUnspecified, missatges_actualitzacio::ModelsRepetits.arg(semblants.join(QStringLiteral(", "))));
    return dir.filePath(semblants.first());
}

ResultatActualitzacio ActualitzaBaseDades(Context& context, const OpcionsActualitzacio& opcions) {
    Connection& connexio = context.Connexio;
    LogActualitzacio log(context.clock);
    QString model;
    try {
        model = CercaModel(context.programFolder);
    } catch (const Error& error) {
        return acaba(context, log, error.description());
    }
    // Phase 4 fills tables that only the alignment makes: without it the
    // file stays as it is and keeps its mark.
    if (!model.isEmpty() && !opcions.alineacio) return ResultatActualitzacio::SenseActualitzar;

    // 1. The backup question; No ends the program with nothing touched.
    const int resposta = context.dialogs.messageBox(missatges_actualitzacio::CopiaSeguretat,
                                                    msg::YesNo | msg::Question | msg::DefaultButton2,
                                                    context.programTitle);
    if (resposta != msg::Yes) return ResultatActualitzacio::Acabar;

    try {
        // The file for this station alone until the structure is aligned.
        try {
            connexio.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        } catch (const Error& error) {
            if (esFitxerOcupat(error)) return acaba(context, log, missatges_actualitzacio::FitxerOcupat);
            throw;
        }

        // Another station may have upgraded the file meanwhile.
        const QString versioDades =
            LlegirParametre(context, QStringLiteral("VersioOrvalda"), QStringLiteral("1.0")).toString();
        switch (ComparaVersio(versioDades, opcions.versioPrograma)) {
        case EstatVersio::AlDia:
            connexio.rollback();
            return ResultatActualitzacio::Actualitzada;
        case EstatVersio::MesNova:
            return acaba(context, log, MissatgeBaseMesNova(versioDades, opcions.versioPrograma));
        case EstatVersio::MesAntiga: break;
        }

        // 2-4. The log, replacing one of an earlier run for this version.
        try {
            log.Obre(context.programFolder + QLatin1Char('/') + NomLogActualitzacio(opcions.versioPrograma));
        } catch (const Error& error) {
            return acaba(context, log, error.numberAndDescription());
        }
        log.Escriu(QStringLiteral(": Inici actualitzacio"));

        faseScript(context, opcions, log, true);

        if (!model.isEmpty()) {
            if (!opcions.alineacio->Alinea(context, model, log)) {
                // Shown already, with nothing left open.
                if (connexio.inTransaction()) connexio.rollback();
                log.Tanca();
                return ResultatActualitzacio::Acabar;
            }
            // Committed with manual changes pending too: what was aligned stays.
            connexio.commit();
            if (!opcions.alineacio->Finalitza(context, log)) {
                log.Tanca();
                return ResultatActualitzacio::Acabar;
            }
        } else {
            connexio.commit();
        }

        faseScript(context, opcions, log, false);

        if (!model.isEmpty()) {
            frmActualitzarDades finestra(context, model, opcions.versioPrograma, log);
            finestra.BuidaComuns = opcions.SobreescriureTot;
            finestra.UtilitzarJet = QString();
            context.dialogs.showModal(finestra);
            // A failure there has been shown; the upgrade stops.
            if (!finestra.fet()) {
                log.Tanca();
                return ResultatActualitzacio::Acabar;
            }
        }

        log.Escriu(QStringLiteral(": Final actualitzacio"));
        log.Tanca();
        return ResultatActualitzacio::Actualitzada;
    } catch (const Error& error) {
        return acaba(context, log, error.numberAndDescription());
    } catch (const std::exception& error) {
        return acaba(context, log, QString::fromLocal8Bit(error.what()));
    }
}

}  // namespace orvalda
