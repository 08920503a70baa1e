#include "net/cls_assistencia_remota.h"

#include <sys/stat.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <algorithm>

#include "platform/replacing_file.h"
#include "data/registre.h"
#include "net/connexio_internet.h"
#include "net/revisio_web.h"
#include "platform/adreca_web.h"
#include "platform/cursor_espera.h"

namespace orvalda {
namespace {

// The most of a Content-Type a message shows.
constexpr qsizetype kMaximTipusEnMissatge = 80;

// The ELF identification and machine fields: class (byte 4), byte order
// (byte 5) and e_machine (bytes 18 and 19).
QByteArray marcaELF(const QByteArray& inici) {
    if (inici.size() < 20 || !inici.startsWith("\x7f"
                                               "ELF"))
        return {};
    return inici.mid(4, 2) + inici.mid(18, 2);
}

// What has come of the program, shown under the progress window's text: in
// bytes, or in KB once there is more than 10 KB to count.
QString textRebut(qint64 rebuts, qint64 total) {
    const bool kb = std::max(rebuts, total) >= 10240;
    const auto xifra = [kb](qint64 bytes) { return QString::number(kb ? bytes / 1024 : bytes); };
    const QString unitat = kb ? QStringLiteral("KB") : QStringLiteral("bytes");
    return total > 0 ? QStringLiteral("Rebuts %1 de %2 %3").arg(xifra(rebuts), xifra(total), unitat)
                     : QStringLiteral("Rebuts %1 %2").arg(xifra(rebuts), unitat);
}

QByteArray marcaDaquestPrograma() {
    QFile jo(QStringLiteral("/proc/self/exe"));
    if (!jo.open(QIODevice::ReadOnly)) return {};
    return marcaELF(jo.read(20));
}

}  // namespace

QString TextTipusIncorrecte(const QByteArray& tipus) {
    QString text;
    for (const char c : tipus.left(kMaximTipusEnMissatge))
        if (c >= 0x20 && c < 0x7f) text += QLatin1Char(c);
    return missatges_assistencia::TipusIncorrecte.arg(text.isEmpty() ? QStringLiteral("cap") : text);
}

bool ProgramaExecutableAqui(const QByteArray& programa) {
    if (programa.startsWith("#!/")) return true;
    const QByteArray marca = marcaELF(programa);
    return !marca.isEmpty() && marca == marcaDaquestPrograma();
}

clsAssistenciaRemota::clsAssistenciaRemota(Context& context, QString nomPrograma)
    : connectat(ConnexioInternet),
      tempsMaximMs(kTempsMaximWebMs),
      context_(context),
      nomPrograma_(std::move(nomPrograma)) {}

QString clsAssistenciaRemota::AdrecaDocumentPerDefecte() {
    return QStringLiteral(ORVALDA_UPDATE_BASE_URL) + QStringLiteral("ConnexioRemota/Adreca.xml");
}

QString clsAssistenciaRemota::AdrecaDocument() const {
    const QString valor =
        LlegirClauRegistre(context_.settings, RegistryRoot::LocalMachine,
                           machineKeyPath(nomPrograma_, QStringLiteral("Registre")), QStringLiteral("URLAssistencia"))
            .toString()
            .trimmed();
    return valor.isEmpty() ? AdrecaDocumentPerDefecte() : valor;
}

void clsAssistenciaRemota::ConnectarAmbQuimbra() {
    if (context_.dialogs.messageBox(missatges_assistencia::Pregunta, msg::YesNo | msg::Question | msg::DefaultButton2,
                                    QString()) != msg::Yes)
        return;
    if (connectat && !connectat()) {
        context_.dialogs.messageBox(missatges_assistencia::SenseConnexio, msg::OKOnly | msg::Critical, QString());
        return;
    }

    CursorEspera espera;
    QDomDocument document;
    if (!CarregaDocumentXML(context_, AdrecaDocument(), document, true, tempsMaximMs, &espera)) return;
    QString adreca;
    for (QDomNode n = document.documentElement().firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isElement() && n.nodeName().toUpper() == QStringLiteral("URL")) adreca = n.toElement().text();
    // Only a web address is fetched; anything else counts as none.
    const auto url = AdrecaWeb(adreca);
    if (!url) {
        espera.restaura();
        context_.dialogs.messageBox(missatges_assistencia::SenseAdreca, msg::OKOnly | msg::Critical, QString());
        return;
    }

    // No limit on the time of the whole transfer (a slow line), but a server
    // below the minimum pace is given up, one that sends too much is stopped
    // (DescarregaWeb), and the user may stop it from its progress window.
    RespostaWeb resposta;
    {
        ProgresCancel progres(nullptr, missatges_assistencia::Descarregant, msFinsAlProgres);
        resposta = DescarregaWeb(*url, 0, kMidaMaximaProgramaRemot, ritmeMinim, [&](qint64 rebuts, qint64 total) {
            if (!progres.avanca(total > 0 ? rebuts : 0, total > 0 ? total : 1)) return false;
            if (QProgressDialog* dialeg = progres.dialeg())
                dialeg->setLabelText(missatges_assistencia::Descarregant + QStringLiteral("\n") +
                                     textRebut(rebuts, total));
            return true;
        });
    }
    espera.restaura();
    if (resposta.aturada) {
        context_.dialogs.messageBox(missatges_assistencia::Aturada, msg::OKOnly | msg::Information, QString());
        return;
    }
    // No answer, another status (an error page), a transfer broken off on
    // the way: its reason. Nothing is kept or started.
    if (!resposta.correcta) {
        context_.dialogs.messageBox(resposta.error, msg::OKOnly | msg::Critical, QString());
        return;
    }
    // Anything but the program itself (a page served in its place) is told too.
    if (resposta.tipusContingut != kTipusProgramaRemot) {
        context_.dialogs.messageBox(TextTipusIncorrecte(resposta.tipusContingut), msg::OKOnly | msg::Critical,
                                    QString());
        return;
    }

    QByteArray programa;
    try {
        programa = OpenSigned(resposta.cos, MakerKey::installed(carpetaSistema));
    } catch (const Error& e) {
        context_.dialogs.messageBox(
            e.number() == signed_files::kNoKey ? missatges_assistencia::SenseClau : missatges_assistencia::NoVerificat,
            msg::OKOnly | msg::Critical, QString());
        return;
    }
    if (!ProgramaExecutableAqui(programa)) {
        context_.dialogs.messageBox(missatges_assistencia::NoExecutable, msg::OKOnly | msg::Critical, QString());
        return;
    }

    // Written from memory, never read back from a folder before it starts.
    const QString carpeta = QDir(context_.programFolder).filePath(QStringLiteral("DadesFTP"));
    if (!QFileInfo(carpeta).isDir() && QDir().mkpath(carpeta)) ::chmod(QFile::encodeName(carpeta).constData(), 0700);
    const QString cami = QDir(carpeta).filePath(kNomProgramaRemot);
    ReplacingFile fitxer(cami, 0700);
    fitxer.write(programa.constData(), programa.size());
    fitxer.commit();
    // An older copy made narrower must not keep the new one from running.
    ::chmod(QFile::encodeName(cami).constData(), 0700);

    if (!QProcess::startDetached(cami, {}, carpeta))
        context_.dialogs.messageBox(missatges_assistencia::NoIniciat, msg::OKOnly | msg::Critical, QString());
}

}  // namespace orvalda
