// The program's shared state: what the original kept in module globals
// (`Connexio`, `CadenaConnexio`, `Parametres`, `UsuariActual`...). Start-up
// fills one; windows and helpers receive it, and each test builds its own.
#pragma once

#include <QString>

#include "data/connection.h"
#include "data/dades_parametres.h"
#include "platform/clock.h"
#include "platform/dialog_port.h"
#include "platform/settings_store.h"

namespace orvalda {

struct Context {
    Context(DialogPort& dialogs, Clock& clock, SettingsStore& settings)
        : dialogs(dialogs), clock(clock), settings(settings) {}

    DialogPort& dialogs;
    Clock& clock;
    SettingsStore& settings;

    QString programTitle = QStringLiteral("Orvalda");
    QString programFolder;  // the folder of the running program

    QString CadenaConnexio;
    Connection Connexio;
    QString DirectoriDades;
    QString UsuariActual;
    QString AccessosUsuari;
    DadesParametres Parametres;
};

}  // namespace orvalda
