// The program's shared state (`Connexio`, `CadenaConnexio`, `Parametres`,
// `UsuariActual`...). Start-up fills one; windows and helpers receive it, and
// each test builds its own.
#pragma once

#include <QString>
#include <memory>

#include "data/connection.h"
#include "data/dades_parametres.h"
#include "data/def_impressions.h"
#include "platform/clock.h"
#include "platform/dialog_port.h"
#include "platform/motor_impressio.h"
#include "platform/printers.h"
#include "platform/settings_store.h"

namespace orvalda {

struct Context {
    Context(DialogPort& dialogs, Clock& clock, SettingsStore& settings)
        : dialogs(dialogs), clock(clock), settings(settings) {
        // Date() and Now() in SQL read the program's clock.
        Connexio.setClock(&clock);
    }

    DialogPort& dialogs;
    Clock& clock;
    SettingsStore& settings;

    QString programTitle = QStringLiteral("Orvalda");
    QString programFolder;  // the folder of the running program

    QString CadenaConnexio;
    Connection Connexio;
    DadesParametres Parametres;
    QString UsuariActual;     // logged-in user, blanks removed; "" before the login
    QString AccessosUsuari;   // rights of the user's profile, one letter per area
    QString DirectoriDades;   // folder of the data file, ending in the separator
    QString CamiBaseDades;    // data file in use
    QString VersioDades;      // `VersioOrvalda` as found at start-up
    QString ContrasenyaBD;    // copy of the password taken at start-up
    QString RutaBackup;       // folder of backup archives
    QString URLNovetats;      // address of the news page
    bool CorreuEnviat = false;  // whether the mail window's last send went through
    // Whether the backup window's last showing put the data file back from a
    // copy: what was read from the file before then belongs to another file.
    bool DadesRecuperades = false;

    // The installed printers; none until the program gives the system's.
    std::shared_ptr<PrinterPort> printers = std::make_shared<FixedPrinters>();
    DefImpressions Impressions;  // the report windows' shared state
    // Where every document's print engine comes from (ImprimeixInforme); by
    // default the jobs are recorded in memory, and the program sets its own.
    std::shared_ptr<FabricaMotorImpressio> motorsImpressio = std::make_shared<TreballsEnregistrats>(dialogs);
};

}  // namespace orvalda
