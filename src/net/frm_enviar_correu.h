// `frmEnviarCorreu` ("Enviar e-mail"): sends one message as soon as it is
// shown, with the recipients, subject, text and attachment of its public
// variables and the sender and server of this computer's row of
// `CorreuConfiguracio`, and shows the mail sender's status lines and progress
// while it works. Its only caller is the backup window's send step, which
// reads `CorreuEnviat` once the window has closed.
//
// The window asks the sender for an encrypted connection: what it mails (a
// backup holds the members' bank data) never crosses the network in clear.
// A compressed attachment is written into a private temporary folder that
// the window removes at its close; the caller's file is never touched.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "data/context.h"
#include "net/cls_enviar_correu.h"
#include "net/connexio_internet.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace orvalda {

class CursorEspera;

// What the mail window reaches besides the data file: where the mail sender's
// servers are, and whether the computer is on line. Tests set their own.
struct EntornCorreu {
    MailNetwork xarxa;
    std::function<bool()> enLinia = ConnexioInternet;
};

class frmEnviarCorreu : public QDialog {
    Q_OBJECT
public:
    static inline const QString kSenseConnexio = QStringLiteral("No hi ha connexio a Internet");
    static inline const QString kSenseConfiguracio =
        QStringLiteral("No hi ha configuració de correu electrònic per aquest ordinador");
    static inline const QString kNoEnviat = QStringLiteral("Correu no enviat: ");
    static inline const QString kSaltDeLinia = QStringLiteral(
        "L'usuari o la contrasenya SMTP de la configuració de correu electrònic d'aquest ordinador conté un salt de "
        "línia");

    using Entorn = EntornCorreu;

    // The caller's shared connection `Connexio` must be open while the window
    // sends: the settings row is read through it.
    explicit frmEnviarCorreu(Context& context, Entorn entorn = {}, QWidget* parent = nullptr);
    ~frmEnviarCorreu() override;

    // Set by the caller before the window is shown.
    QString NomTo;
    QString AdreTo;
    QString NomCC;
    QString AdreCc;
    QString AdreBcc;
    QString Tema;
    QString Missatge;
    QString Annex;
    bool Comprimir = false;

    QLabel* lblStatus = nullptr;
    QListWidget* lstStatus = nullptr;
    QProgressBar* pbProgres = nullptr;
    QPushButton* cmbSortir = nullptr;

    // The mail sender of the send under way; null when none is.
    clsEnviarCorreu* poSendMail() const { return poSendMail_; }

public slots:
    // Starts the send of this showing: a window sends once per showing.
    void Form_Activate();
    void cmbSortir_Click();
    void poSendMail_Progress(int percentatge);
    void poSendMail_Status(const QString& text);
    void poSendMail_SendFailed(const QString& explicacio);
    void poSendMail_SendSuccesful();

protected:
    void showEvent(QShowEvent* event) override;
    // A close asked for while the send runs takes effect at its end.
    void done(int result) override;

private:
    void Form_Load();
    void EnviaCorreu();
    // The attachment compressed into a private folder; its path. Throws
    // orvalda::Error when the folder cannot be made.
    QString comprimeixAnnex();
    void Form_Unload();
    void tancaEnAcabar(int result);

    Context& context_;
    Entorn entorn_;
    QPointer<clsEnviarCorreu> poSendMail_;
    std::unique_ptr<QTemporaryDir> carpetaComprimit_;
    CursorEspera* espera_ = nullptr;
    bool activat_ = false;
    bool enviant_ = false;
    bool fallat_ = false;  // the send of this showing has failed
    bool tancar_ = false;
    int resultatTancar_ = Rejected;
};

}  // namespace orvalda
