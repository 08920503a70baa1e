#include "net/frm_enviar_correu.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "archive/archive_window.h"
#include "archive/crypto_api_and_compression.h"
#include "forms/centrar_form.h"
#include "forms/guarda_finestra.h"
#include "net/configuracio_correu.h"
#include "platform/computer_name.h"
#include "platform/cursor_espera.h"
#include "platform/error.h"
#include "moc_frm_enviar_correu.cpp"

namespace orvalda {
namespace {

constexpr qint16 kNivellComprimit = 9;

}  // namespace

frmEnviarCorreu::frmEnviarCorreu(Context& context, Entorn entorn, QWidget* parent)
    : QDialog(parent), context_(context), entorn_(std::move(entorn)) {
    setObjectName(QStringLiteral("frmEnviarCorreu"));
    setWindowTitle(QStringLiteral("Enviar e-mail"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lblStatus = new QLabel(QStringLiteral("Status"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lstStatus = new QListWidget(this);
    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    lstStatus->setSelectionMode(QAbstractItemView::SingleSelection);
    pbProgres = new QProgressBar(this);
    pbProgres->setObjectName(QStringLiteral("pbProgres"));
    pbProgres->setRange(0, 100);
    pbProgres->setValue(0);
    cmbSortir = archive_window::pictureButton(this, QStringLiteral("cmbSortir"), QStyle::SP_DialogCloseButton,
                                              QStringLiteral("Sortir"));
    cmbSortir->setAutoDefault(false);
    connect(cmbSortir, &QPushButton::clicked, this, &frmEnviarCorreu::cmbSortir_Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    layout->addWidget(lstStatus, 1);
    auto* peu = new QHBoxLayout;
    peu->addWidget(pbProgres, 1);
    peu->addWidget(cmbSortir);
    layout->addLayout(peu);
    resize(440, 260);

    Form_Load();
}

frmEnviarCorreu::~frmEnviarCorreu() { Form_Unload(); }

void frmEnviarCorreu::Form_Load() {
    CentrarForm(*this);
    cmbSortir->hide();
}

void frmEnviarCorreu::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing sends once, as soon as the window is up.
    activat_ = false;
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) Form_Activate();
    });
}

void frmEnviarCorreu::Form_Activate() {
    if (activat_) return;
    activat_ = true;
    tancar_ = false;
    fallat_ = false;
    enviant_ = true;
    poSendMail_ = new clsEnviarCorreu(context_.settings, context_.clock, entorn_.xarxa, this);
    connect(poSendMail_, &clsEnviarCorreu::Progress, this, &frmEnviarCorreu::poSendMail_Progress);
    connect(poSendMail_, &clsEnviarCorreu::Status, this, &frmEnviarCorreu::poSendMail_Status);
    connect(poSendMail_, &clsEnviarCorreu::SendFailed, this, &frmEnviarCorreu::poSendMail_SendFailed);
    connect(poSendMail_, &clsEnviarCorreu::SendSuccesful, this, &frmEnviarCorreu::poSendMail_SendSuccesful);
    GuardaFinestra(
        context_, [this] { EnviaCorreu(); },
        [this] {
            // The failure has been shown: the user reads the status lines and leaves.
            pbProgres->setValue(0);
            cmbSortir->show();
        });
    enviant_ = false;
    if (tancar_) done(resultatTancar_);
}

void frmEnviarCorreu::EnviaCorreu() {
    lstStatus->clear();
    CursorEspera espera;
    espera_ = &espera;
    const auto oblida = qScopeGuard([this] { espera_ = nullptr; });
    context_.CorreuEnviat = false;

    // The platform dials nothing: off line is off line.
    if (!entorn_.enLinia()) {
        espera.restaura();
        context_.dialogs.messageBox(kSenseConnexio, msg::OKOnly | msg::Critical, QString());
        tancaEnAcabar(Rejected);
        return;
    }

    if (Comprimir) {
        try {
            Annex = comprimeixAnnex();
        } catch (const Error& error) {
            // Told as a send that failed: nothing goes without its attachment.
            poSendMail_SendFailed(error.description());
            return;
        }
    }

    const std::optional<ConfiguracioCorreu> configuracio =
        LlegeixConfiguracioCorreu(context_.Connexio, context_.settings, NomOrdinador());
    if (!configuracio) {
        espera.restaura();
        context_.dialogs.messageBox(kSenseConfiguracio, msg::OKOnly | msg::Critical, QString());
        tancaEnAcabar(Rejected);
        return;
    }

    clsEnviarCorreu& correu = *poSendMail_;
    const bool autentificar = configuracio->AutentificarSMTP;
    // Told before anything goes out: the server would take it for commands.
    if (autentificar && (clsEnviarCorreu::HasLineBreak(configuracio->UsuariSMTP) ||
                         clsEnviarCorreu::HasLineBreak(configuracio->ContrasenyaSMTP))) {
        espera.restaura();
        context_.dialogs.messageBox(kSaltDeLinia, msg::OKOnly | msg::Critical, QString());
        tancaEnAcabar(Rejected);
        return;
    }
    correu.setSMTPHostValidation(0);
    correu.setEmailAddressValidation(1);
    correu.setDelimiter(QStringLiteral(";"));
    correu.setSMTPHost(configuracio->ServidorSMTP);
    correu.setFrom(configuracio->AdrecaCorreu);
    correu.setFromDisplayName(configuracio->NomMostrar);
    correu.setRecipient(AdreTo);
    correu.setRecipientDisplayName(NomTo);
    correu.setCcRecipient(AdreCc);
    correu.setCcDisplayName(NomCC);
    correu.setBccRecipient(AdreBcc);
    correu.setReplyToAddress(configuracio->AdrecaCorreu);
    correu.setSubject(Tema);
    correu.setMessage(Missatge);
    correu.setAttachment(Annex);
    correu.setAsHTML(true);
    correu.setContentBase(QString());
    correu.setEncodeType(0);
    correu.setPriority(3);
    correu.setReceipt(false);
    correu.setUseAuthentication(autentificar);
    correu.setUsePopAuthentication(false);
    correu.setUserName(autentificar ? configuracio->UsuariSMTP : QString());
    correu.setPassword(autentificar ? configuracio->ContrasenyaSMTP : QString());
    correu.setPOP3Host(QString());
    // What the window mails goes over an encrypted connection or not at all.
    correu.setRequireEncryption(true);

    correu.Send();
    espera.restaura();
}

QString frmEnviarCorreu::comprimeixAnnex() {
    // A folder of this user's alone, so that no file of the caller's (an
    // attachment already named .VKZ, one without an extension) is written
    // over or removed, and nobody else reads the archive meanwhile.
    carpetaComprimit_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/Orvalda-correu-XXXXXX"));
    if (!carpetaComprimit_->isValid()) {
        const QString motiu = carpetaComprimit_->errorString();
        carpetaComprimit_.reset();
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("No s'ha pogut crear la carpeta temporal per comprimir l'annex: ") + motiu);
    }
    const QString comprimit =
        carpetaComprimit_->filePath(QFileInfo(Annex).completeBaseName() + QStringLiteral(".VKZ"));
    // Its result is not looked at: an archive that was not written is
    // reported by the mail sender as a missing attachment.
    clsCryptoAPIandCompression arxiu(context_.dialogs);
    arxiu.CompressFile(Annex, comprimit, kNivellComprimit);
    return comprimit;
}

void frmEnviarCorreu::poSendMail_Progress(int percentatge) {
    // Bytes that leave after a failure (the goodbye) are no progress.
    if (fallat_) return;
    pbProgres->setValue(percentatge);
    // The bar is drawn now; the socket's own events wait for the sender's loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

void frmEnviarCorreu::poSendMail_Status(const QString& text) {
    lstStatus->addItem(text);
    QListWidgetItem* darrera = lstStatus->item(lstStatus->count() - 1);
    lstStatus->setCurrentItem(darrera);
    lstStatus->scrollToItem(darrera);
    lstStatus->clearSelection();
}

void frmEnviarCorreu::poSendMail_SendFailed(const QString& explicacio) {
    fallat_ = true;
    pbProgres->setValue(0);
    if (espera_) espera_->restaura();
    context_.dialogs.messageBox(kNoEnviat + QStringLiteral("\r\n") + explicacio, msg::OKOnly | msg::NoIcon, QString());
    cmbSortir->show();
}

void frmEnviarCorreu::poSendMail_SendSuccesful() {
    pbProgres->setValue(100);
    context_.CorreuEnviat = true;
    // The window closes once the send routine has finished its steps.
    tancaEnAcabar(Accepted);
}

void frmEnviarCorreu::cmbSortir_Click() { reject(); }

void frmEnviarCorreu::tancaEnAcabar(int result) {
    tancar_ = true;
    resultatTancar_ = result;
}

void frmEnviarCorreu::done(int result) {
    if (enviant_) {
        tancaEnAcabar(result);
        return;
    }
    Form_Unload();
    QDialog::done(result);
}

void frmEnviarCorreu::Form_Unload() {
    if (poSendMail_) {
        // The sender may still be on the stack of a signal it raised.
        poSendMail_->disconnect(this);
        poSendMail_->deleteLater();
        poSendMail_ = nullptr;
    }
    // The compressed attachment and its folder; a failure is of no matter.
    carpetaComprimit_.reset();
}

}  // namespace orvalda
