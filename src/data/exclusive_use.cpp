#include "data/exclusive_use.h"

#include <QApplication>

#include "data/connection_string.h"
#include "data/rewrite_data_file.h"

namespace orvalda {

bool ComprovaUsExclusiu(Context& context, const QString& connectionString) {
    LockFile sole;
    return ComprovaUsExclusiu(context, connectionString, sole);
}

bool ComprovaUsExclusiu(Context& context, const QString& connectionString, LockFile& sole) {
    const ConnectionString parts = ConnectionString::parse(connectionString);
    LockFile exclusive;
    bool usable = exclusive.acquire(parts.dataSource, LockFile::Mode::Exclusive) == LockFile::Outcome::Held;
    const QString why = exclusive.why();
    if (usable) {
        // The file must also open with the given password; opened under the
        // lock, as no connection of ours could while it is held.
        try {
            SettleDataFile(parts.dataSource, parts.password);
        } catch (const Error&) {
            usable = false;
        }
    }
    if (!usable) {
        if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        // A lock that cannot be held at all says why: sole use is refused
        // then, as nobody can tell who else has the file open.
        QString text = QStringLiteral("Si us plau, revisi l'estat de les connexions");
        if (!why.isEmpty()) text += QStringLiteral("\r\n\r\n") + why;
        context.dialogs.messageBox(text, msg::OKOnly | msg::Critical, QString());
        return false;
    }
    sole = std::move(exclusive);
    return true;
}

}  // namespace orvalda
