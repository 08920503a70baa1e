#include "data/exclusive_use.h"

#include <QApplication>

#include "data/connection_string.h"
#include "data/lock_file.h"

namespace orvalda {

bool ComprovaUsExclusiu(Context& context, const QString& connectionString) {
    bool usable = false;
    {
        LockFile exclusive;
        usable = exclusive.acquire(ConnectionString::parse(connectionString).dataSource, LockFile::Mode::Exclusive);
    }
    if (usable) {
        // The file must also open with the given password.
        try {
            Connection probe;
            probe.open(connectionString);
        } catch (const Error&) {
            usable = false;
        }
    }
    if (!usable) {
        if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        context.dialogs.messageBox(QStringLiteral("Si us plau, revisi l'estat de les connexions"),
                                   msg::OKOnly | msg::Critical, QString());
    }
    return usable;
}

}  // namespace orvalda
