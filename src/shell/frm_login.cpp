/*
 * Checks a code and password against the tables `Usuaris` and `Perfils` and, when they match,
 * records the user and rights in the shared context. ValidaUsuari does the lookup without touching
 * the window or the current user. The dialog passes it the typed text and either stores the result
 * and accepts, or shows a message and waits for another try. Cancelling or failing leaves the
 * previous user and rights in the context.
 */
#include "shell/frm_login.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/recordset.h"
#include "platform/password_storage.h"
#include "shell/icones.h"
#include "shell/versio.h"
#include "moc_frm_login.cpp"

namespace orvalda {

std::optional<UsuariValidat> ValidaUsuari(Context& context, const QString& codi, const QString& contrasenya) {
    // The blanks around the typed code are dropped to match how the user window stores it, so "
    // ANNA " finds "ANNA".
    Recordset usuari(context.Connexio,
                     QStringLiteral("Select CodiUsuari, PasswordUsuari, Perfil From Usuaris Where CodiUsuari = ?"),
                     {codi.trimmed()});
    // An unknown code gives the same empty result as a wrong password or a missing profile, so the
    // caller shows one message for them all.
    if (usuari.eof()) return std::nullopt;
    const Value desada = usuari.value(QStringLiteral("PasswordUsuari"));
    // A Null password is passed on as no value, which keeps it distinct from an empty text;
    // ComprovaContrasenya decides what each means.
    if (!ComprovaContrasenya(contrasenya, desada.isNull() ? std::nullopt : std::optional<QString>(desada.toString())))
        return std::nullopt;
    const Value perfil = usuari.value(QStringLiteral("Perfil"));
    // In SQL nothing equals Null, so the query below could find no profile; leaving here gives the
    // same answer without asking.
    if (perfil.isNull()) return std::nullopt;
    Recordset perfils(context.Connexio, QStringLiteral("Select Accessos From Perfils Where CodiPerfil = ?"), {perfil});
    if (perfils.eof()) return std::nullopt;
    // The code comes from the row, not from the box: typing "admin" yields the stored "ADMIN",
    // which the main window compares exactly when it decides on the BIC and IBAN command.
    return UsuariValidat{usuari.value(QStringLiteral("CodiUsuari")).toString().trimmed(),
                         perfils.value(QStringLiteral("Accessos")).toString()};
}

frmLogin::frmLogin(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Control de acceso"));

    fraMainFrame = new QFrame(this);
    fraMainFrame->setObjectName(QStringLiteral("fraMainFrame"));
    fraMainFrame->setFrameShape(QFrame::StyledPanel);

    pPC = new QLabel(fraMainFrame);
    pPC->setObjectName(QStringLiteral("pPC"));
    pPC->setPixmap(Imatge(QStringLiteral("PC"), 72));
    pPC->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    lblCompanyProduct = new QLabel(QStringLiteral("Orvalda"), fraMainFrame);
    lblCompanyProduct->setObjectName(QStringLiteral("lblCompanyProduct"));
    QFont product = lblCompanyProduct->font();
    // Twice the inherited size, so the title follows the desktop's font.
    product.setPointSizeF(product.pointSizeF() * 2);
    product.setBold(true);
    lblCompanyProduct->setFont(product);
    // The operating system this station runs, shown beside the version for support calls.
    lblPlatform = new QLabel(QSysInfo::prettyProductName(), fraMainFrame);
    lblPlatform->setObjectName(QStringLiteral("lblPlatform"));
    lblVersion = new QLabel(fraMainFrame);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    txtUserName = new QLineEdit(fraMainFrame);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit(fraMainFrame);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
    lblLabels[0] = new QLabel(QStringLiteral("Nom d'usuari:"), fraMainFrame);
    lblLabels[1] = new QLabel(QStringLiteral("Contrasenya:"), fraMainFrame);
    for (int i = 0; i < 2; ++i) lblLabels[static_cast<size_t>(i)]->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
    lblLabels[0]->setBuddy(txtUserName);
    lblLabels[1]->setBuddy(txtPassword);

    cmdOK = new QPushButton(QStringLiteral("Aceptar"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter in either box presses this button. cmdCancel has its auto-default turned off, so it
    // does not take over that role when it gets the focus.
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);

    auto* titles = new QVBoxLayout;
    titles->addWidget(lblCompanyProduct);
    titles->addWidget(lblPlatform);
    titles->addWidget(lblVersion);
    titles->addStretch();
    auto* head = new QHBoxLayout;
    head->addWidget(pPC);
    head->addSpacing(12);
    head->addLayout(titles, 1);
    auto* fields = new QFormLayout;
    fields->addRow(lblLabels[0], txtUserName);
    fields->addRow(lblLabels[1], txtPassword);
    auto* frame = new QVBoxLayout(fraMainFrame);
    frame->addLayout(head);
    frame->addSpacing(8);
    frame->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraMainFrame);
    layout->addLayout(buttons);

    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setMinimumWidth(380);

    // Called once the widgets exist, as it fills the version label and sets the focus.
    Form_Load();
}

void frmLogin::Form_Load() {
    lblVersion->setText(QStringLiteral("Versió ") + VersioCompleta());
    txtUserName->clear();
    // The window is not shown yet; Qt remembers the request and gives the box the keyboard once
    // the window is active.
    txtUserName->setFocus();
}

void frmLogin::cmdOK_Click() {
    try {
        if (const auto usuari = ValidaUsuari(context_, txtUserName->text(), txtPassword->text())) {
            // User and rights are set together and before accept(), because whoever showed the
            // dialog goes on as soon as it closes and may read both, as the main window's
            // PosarAccessos does.
            context_.UsuariActual = usuari->codi;
            context_.AccessosUsuari = usuari->accessos;
            accept();
            return;
        }
    } catch (const Error& error) {
        // Nobody is logged in after a failed lookup; the previous user stays.
        falla(error.numberAndDescription(), msg::Critical);
        return;
    }
    // Reached only when the lookup worked but found no match, since the success and error paths
    // have returned.
    falla(QStringLiteral("Usuario/Password Incorrecto!"), msg::Critical);
}

// Both boxes are emptied after the message is dismissed, so the next try starts from the user
// name. The dialog itself stays open.
void frmLogin::falla(const QString& text, int icon) {
    context_.dialogs.messageBox(text, msg::OKOnly | icon, QString());
    txtUserName->clear();
    txtPassword->clear();
    txtUserName->setFocus();
}

// Closes with the rejected result, by which the caller can tell that nobody logged in.
void frmLogin::cmdCancel_Click() { reject(); }

}  // namespace orvalda
