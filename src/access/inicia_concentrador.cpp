/*
 * Brings the hub line into service in a fixed order: open the port, probe the hub, then take the
 * turnstiles in use one by one. Each exchange blocks its caller but keeps serving the window
 * system, so the line can be closed in the middle of a step. Failed exchanges come back as empty
 * replies or result codes, while failed opens and writes arrive as Error and end the start.
 */
#include "access/inicia_concentrador.h"

#include "access/linia_concentrador.h"
#include "platform/error.h"
#include "platform/serial_ports.h"

namespace orvalda {
namespace {

const QString& kSonda = LiniaConcentrador::kSonda;
const QString& kRespostaSonda = LiniaConcentrador::kRespostaSonda;
constexpr int kConcentrador = LiniaConcentrador::kIndexConcentrador;

// One turnstile: probe, then configuration, each repeated while the user
// asks to. Whether it is served.
bool iniciaTorn(DialogPort& dialogs, LiniaConcentrador& linia, int index, const QString& configuracio) {
    for (;;) {
        if (!linia.Pregunta(index, kSonda, kRespostaSonda).isEmpty()) break;
        // A closed line ends the wait with an empty reply too; asking again would be pointless,
        // since sending on it throws.
        if (!linia.obert() || !PreguntaReintent(dialogs, index)) return false;
    }
    for (;;) {
        // A turnstile that answers but still holds other bytes after three writes leads to the
        // same question as a silent one; Yes grants three more writes.
        if (linia.ConfiguraTorn(index, configuracio) == LiniaConcentrador::ResultatConfiguracio::Configurat)
            return true;
        if (!linia.obert() || !PreguntaReintent(dialogs, index)) return false;
    }
}

}  // namespace

QString ConfiguracioTorn(bool proximitat, bool targes) {
    // Proximity alone gives "C0000A006300". ConfiguraTorn compares this text with an upper-cased
    // reply, so its digits must be upper case.
    return QString(proximitat ? QStringLiteral("C0") : QStringLiteral("00")) +
           (targes ? QStringLiteral("81") : QStringLiteral("00")) + QStringLiteral("0A006300");
}

void MostraErrorPortTorns(DialogPort& dialogs, const Error& error) {
    dialogs.messageBox(QStringLiteral("Torns: %1: %2").arg(error.number()).arg(error.description()),
                       msg::OKOnly | msg::Critical, QString());
}

bool PreguntaReintent(DialogPort& dialogs, int IndexTorn) {
    const QString text = QStringLiteral("ATENCIÓ: Error de comunicaciones amb el torn ") + QString::number(IndexTorn + 1) +
                         QStringLiteral("\r¿Reintentem la inicializació?");
    return dialogs.messageBox(text, msg::YesNo | msg::Question, QString()) == msg::Yes;
}

void IniciaConcentrador(Context& context, LiniaConcentrador& linia, std::array<bool, kNumTorns>& TornActiu) {
    // Cleared first, so that each early return below leaves no turnstile served.
    TornActiu.fill(false);
    const DadesParametres& p = context.Parametres;
    DialogPort& dialogs = context.dialogs;
    try {
        linia.ObrePort(serialDevicePath(context.settings, p.PortComunicacions));
    } catch (const Error& error) {
        MostraErrorPortTorns(dialogs, error);
        return;
    }

    try {
        if (linia.Pregunta(kConcentrador, kSonda, kRespostaSonda).isEmpty()) {
            dialogs.messageBox(QStringLiteral("Comunicació amb el concentrador impossible.\r\n"
                                              "S'han deshabilitat totes les comunicacions amb els torns."),
                               msg::OKOnly | msg::Critical, QString());
            return;
        }
        for (int i = 0; i < kNumTorns && linia.obert(); ++i) {
            const auto index = static_cast<size_t>(i);
            if (!p.UtilitzarTorns[index]) continue;
            TornActiu[index] = iniciaTorn(dialogs, linia, i, ConfiguracioTorn(p.TornsProximitat[index], p.TornsTarges[index]));
        }
    } catch (const Error& error) {
        // The line failed while writing: nothing further can be served.
        TornActiu.fill(false);
        MostraErrorPortTorns(dialogs, error);
    }
}

}  // namespace orvalda
