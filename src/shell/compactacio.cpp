/*
 * Runs the rewrite of the data file behind an hourglass and turns a thrown Error into a message
 * box and a false result.
 */
#include "shell/compactacio.h"

#include "data/connection_string.h"
#include "data/rewrite_data_file.h"
#include "platform/cursor_espera.h"

namespace orvalda {

void CompactaBaseDades(const QString& dataFile, const QString& password) { RewriteDataFile(dataFile, password, password); }

bool ReparaICompacta(Context& context, const QString& connectionString) {
    // Parsed outside the try, so an error thrown here would reach the caller instead of the
    // message box.
    const ConnectionString parts = ConnectionString::parse(connectionString);
    CursorEspera espera;
    try {
        CompactaBaseDades(parts.dataSource, parts.password);
    } catch (const Error& error) {
        // The hourglass goes before the message box, which waits for the user.
        espera.restaura();
        context.dialogs.messageBox(error.numberAndDescription(),
                                   msg::OKOnly | msg::Critical, QString());
        return false;
    }
    espera.restaura();
    context.dialogs.messageBox(QStringLiteral("Base de Datos reparada y compactada"), msg::OKOnly | msg::Exclamation,
                               QString());
    return true;
}

}  // namespace orvalda
