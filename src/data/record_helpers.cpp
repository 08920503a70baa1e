/*
 * Puts the recordset's save, add and delete behind message boxes, so that a window gets a bool
 * where the recordset would throw Error. A confirmed delete goes on to EliminarRegistre, which
 * checks and deletes inside one transaction. When a step fails, these functions also settle the
 * recordset, by cancelling the pending edit or reading the rows again, so memory and table agree
 * before control returns.
 */
#include "data/record_helpers.h"

#include "platform/slot_guard.h"

namespace orvalda {

bool EsborrarRegistre(Context& context, Recordset& recordset, const MotiuNoEsborrar& motiuNoEsborrar) {
    const int answer = context.dialogs.messageBox(QStringLiteral("Està segur de voler esborrar aquest registre?"),
                                                  msg::YesNo | msg::Critical | msg::DefaultButton2,
                                                  QStringLiteral("ATENCIÓ"));
    if (answer != msg::Yes) return false;
    if (!EliminarRegistre(context, recordset, motiuNoEsborrar)) return false;
    // The reread leaves the recordset on its first visible row, not beside the deleted one.
    recordset.requery();
    return true;
}

bool EliminarRegistre(Context& context, Recordset& recordset, const MotiuNoEsborrar& motiuNoEsborrar) {
    QString motiu;
    bool treta = false;  // the recordset has let the row go
    try {
        Transaction transaccio(recordset.connection(), true);
        if (motiuNoEsborrar) motiu = motiuNoEsborrar();
        // With a reason to refuse, nothing is deleted or committed, and the transaction ends with
        // the try block, before the message below waits for the user.
        if (motiu.isEmpty()) {
            recordset.deleteCurrent();
            treta = true;
            transaccio.commit();
            return true;
        }
    } catch (const Error& error) {
        context.dialogs.messageBox(QStringLiteral("No es pot esborrar el registre\r\n") + error.description(),
                                   msg::OKOnly | msg::Critical, QString());
        // A row the recordset let go is still stored: it is read again.
        if (treta) recordset.requery();
        else recordset.cancelUpdate();
        return false;
    }
    context.dialogs.messageBox(motiu, msg::OKOnly | msg::Critical, QString());
    return false;
}

bool GravarRegistre(Context& context, Recordset& recordset, long* numeroError) {
    if (numeroError) *numeroError = 0;
    try {
        recordset.update();
        return true;
    } catch (const Error& error) {
        if (numeroError) *numeroError = error.number();
        showError(context.dialogs, error);
        // A row another station changed since it was read keeps the user's
        // edit: the window reads the row again and the user saves or cancels.
        if (error.number() != error_numbers::kRowChangedElsewhere) recordset.cancelUpdate();
        return false;
    }
}

bool AfegirRegistre(Context& context, Recordset& recordset) {
    for (;;) {
        try {
            // Adding first saves a pending edit, and that save can throw. The edit stays pending
            // after the failure, so answering Yes tries the same save again.
            recordset.addNew();
            return true;
        } catch (const Error& error) {
            const int answer = context.dialogs.messageBox(
                QStringLiteral("Error afegint registre: ") + QString::number(error.number()) + QStringLiteral("\r\n") +
                    error.description() + QStringLiteral("\r\nHo reintentem?"),
                msg::YesNo | msg::Critical | msg::DefaultButton1, QString());
            if (answer != msg::Yes) return false;
        }
    }
}

}  // namespace orvalda
