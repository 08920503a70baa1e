// The console's commands beside the pay desk: the cash-shift closing (F8),
// the inside-flag correction (F9) and the refresh of the members.
#include "access/frm_torns.h"

#include "access/tancament_torn.h"
#include "data/imprimeix_informe.h"
#include "data/record_helpers.h"
#include "forms/guarda_finestra.h"
#include "platform/cursor_espera.h"
#include "platform/error.h"

namespace orvalda {

void frmTorns::cmbTancar_Click() {
    GuardaFinestra(context_, [&] {
        const int resposta =
            context_.dialogs.messageBox(kPreguntaTancament, msg::YesNo | msg::Question | msg::DefaultButton2, QString());
        if (resposta != msg::Yes) return;
        // The document selects the open tickets itself, so it goes before
        // they are closed. Once closed they could never be listed again: a
        // document that did not print (the engine has said why) closes
        // nothing unless the cashier chooses to, so that a station whose
        // printer is down can still end its shift.
        if (!ImprimeixInforme(context_, context_.Parametres.DocTancament, QString(), QString()) &&
            context_.dialogs.messageBox(kPreguntaTancarSenseDocument, msg::YesNo | msg::Question | msg::DefaultButton2,
                                        QString()) != msg::Yes)
            return;
        if (rsTiquets_) {
            CursorEspera cursor;
            TancaTiquets(context_.Connexio, *rsTiquets_, context_.UsuariActual);
        }
        // The next cashier; a cancelled login leaves the user as it was.
        if (mostraLogin) mostraLogin();
        if (posarAccessos) posarAccessos();
        cmdRefresc_Click();
        lblUsuari->setText(context_.UsuariActual);
    });
}

void frmTorns::cmbCanviaEstat_Click() {
    GuardaFinestra(context_, [&] {
        const FilaPas& pas = llista_.fila(llista_.filaDarrera());
        if (pas.lblMotiu != DecisioPas::kSentitIncorrecte) return;
        if (!decisio_.carregat()) return;
        const QString codi = pas.lblCodi;
        Recordset& socis = decisio_.rsSocis();
        if (socis.editMode() != Recordset::EditMode::None) socis.cancelUpdate();
        if (socis.recordCount() > 0) socis.moveFirst();
        if (socis.recordCount() == 0 || !socis.find(Criterion{QStringLiteral("CodiSoci"), Criterion::Op::Equal, codi})) {
            context_.dialogs.messageBox(kSociNoTrobat.arg(codi), msg::OKOnly | msg::Information, QString());
            return;
        }
        const bool dins = !socis.value(QStringLiteral("Dins")).toBool();
        socis.setValue(QStringLiteral("Dins"), dins);
        if (!GravarRegistre(context_, socis)) {
            // The failure has been shown. A member changed elsewhere is read
            // again, so the next passage is decided on what the file holds.
            if (socis.editMode() != Recordset::EditMode::None) {
                socis.cancelUpdate();
                socis.resync();
            }
            return;
        }
        context_.dialogs.messageBox(kAraAbonat + codi + (dins ? kSiEsDins : kNoEsDins), msg::OKOnly | msg::Information,
                                    QString());
    });
}

void frmTorns::cmdRefresc_Click() {
    GuardaFinestra(context_, [&] {
        {
            // A console without turnstiles has no members to read.
            CursorEspera cursor;
            decisio_.Refresca();
        }
        IniciaLectorTargetes();
    });
}

}  // namespace orvalda
