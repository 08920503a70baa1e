#include "data/exclusive_use.h"

#include <QApplication>

#include "data/connection_string.h"
#include "data/lock_file.h"

namespace orvalda {

bool ComprovaUsExclusiu(Context& context, const QString& connectionString) {
    bool usable = false;
    QString why;
    {
        LockFile exclusive;
        usable = exclusive.acquire(ConnectionString::parse(connectionString).dataSource, LockFile::Mode::Exclusive) ==
                 LockFile::Outcome::Held;
        why = exclusive.why();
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
        // A lock that cannot be held at all says why: sole use is refused
        // then, as nobody can tell who else has the file open.
        QString text = QStringLiteral("Si us plau, revisi l'estat de les connexions");
        if (!why.isEmpty()) text += QStringLiteral("\r\n\r\n") + why;
        context.dialogs.messageBox(text, msg::OKOnly | msg::Critical, QString());
    }
    return usable;
}

}  // namespace orvalda
