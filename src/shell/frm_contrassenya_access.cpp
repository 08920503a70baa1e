/*
 * Changes the password of the data file from three boxes and one button. A click first checks the
 * typed values, which touches nothing, then closes the shared connection, checks that the file can
 * be had alone, makes the change and opens the connection again. The context carries the state
 * between these steps: the password in force, the connection string and the connection itself.
 * Once the connection has been closed, each way out of the click goes through reobre().
 */
#include "shell/frm_contrassenya_access.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/exclusive_use.h"
#include "forms/centrar_form.h"
#include "forms/entry_behaviour.h"
#include "shell/canvi_contrasenya.h"
#include "platform/cursor_espera.h"
#include "moc_frm_contrassenya_access.cpp"

namespace orvalda {

frmContrassenyAccess::frmContrassenyAccess(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmContrassenyAccess"));
    setWindowTitle(QStringLiteral("Contrassenya Access"));

    frameAccess = new QGroupBox(QStringLiteral("Establir contrassenya d'Access"), this);
    frameAccess->setObjectName(QStringLiteral("frameAccess"));
    // The indexes are 17, 18 and 19, so the other slots of the array stay null and a loop over it
    // must name these three.
    for (int index : {kAntiga, kNova, kConfirmacio}) {
        auto* camp = new QLineEdit(frameAccess);
        camp->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        camp->setEchoMode(QLineEdit::Password);
        camp->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
        selectAllOnFocus(*camp);
        txtFields[static_cast<size_t>(index)] = camp;
    }
    Label1 = new QLabel(QStringLiteral("Antiga:"), frameAccess);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label6 = new QLabel(QStringLiteral("Nova:"), frameAccess);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label7 = new QLabel(QStringLiteral("Confirmació:"), frameAccess);
    Label7->setObjectName(QStringLiteral("Label7"));
    cmbContrassenya = new QPushButton(QStringLiteral("Establir"), frameAccess);
    cmbContrassenya->setObjectName(QStringLiteral("cmbContrassenya"));
    // Without this, Enter in one of the boxes could press the button and start the change.
    cmbContrassenya->setAutoDefault(false);
    connect(cmbContrassenya, &QPushButton::clicked, this, &frmContrassenyAccess::cmbContrassenya_Click);

    auto* camps = new QFormLayout;
    camps->addRow(Label1, txtFields[kAntiga]);
    camps->addRow(Label6, txtFields[kNova]);
    camps->addRow(Label7, txtFields[kConfirmacio]);
    auto* boto = new QHBoxLayout;
    boto->addStretch();
    boto->addWidget(cmbContrassenya);
    auto* frame = new QVBoxLayout(frameAccess);
    frame->addLayout(camps);
    frame->addLayout(boto);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frameAccess);
    setTabOrder(txtFields[kAntiga], txtFields[kNova]);
    setTabOrder(txtFields[kNova], txtFields[kConfirmacio]);
    setTabOrder(txtFields[kConfirmacio], cmbContrassenya);
    setMinimumWidth(320);

    // Comes last because the window is sized to its contents before it is centred.
    Form_Load();
}

void frmContrassenyAccess::Form_Load() {
    adjustSize();
    CentrarForm(*this);
}

void frmContrassenyAccess::avisa(const QString& text, int icona) {
    context_.dialogs.messageBox(text, msg::OKOnly | icona, QString());
}

// Opens the shared connection with the connection string in force; a failure
// is shown and leaves the program without it.
bool frmContrassenyAccess::reobre() {
    try {
        context_.Connexio.open(context_.CadenaConnexio);
        return true;
    } catch (const Error& error) {
        avisa(error.numberAndDescription(), msg::Critical);
        return false;
    }
}

void frmContrassenyAccess::cmbContrassenya_Click() {
    const QString antiga = txtFields[kAntiga]->text();
    const QString nova = txtFields[kNova]->text();
    if (nova != txtFields[kConfirmacio]->text()) {
        avisa(QStringLiteral("Contrassenyes noves diferents"), msg::Critical);
        return;
    }
    // Compared with the password this station holds in memory; the file itself is not asked.
    if (antiga != context_.Parametres.ContrasenyaDades) {
        avisa(QStringLiteral("Contrassenya incorrecta"), msg::Critical);
        return;
    }
    // Where no password is in force and all three boxes are empty, the click ends here, before the
    // question about removing it.
    if (nova == antiga) {
        avisa(QStringLiteral("La contrassenyaa nova i l'antigua són iguals"), msg::Critical);
        return;
    }
    // The stored form keeps the password without its surrounding blanks, so
    // the file would get one password and the next start would try another.
    if (!nova.trimmed().isEmpty() && nova != nova.trimmed()) {
        avisa(QStringLiteral("La contrassenya no pot començar ni acabar amb espais"), msg::Critical);
        return;
    }
    // A new password that is empty or only blanks brings up this question. No is the default
    // button, so a hasty Enter keeps the password.
    if (nova.trimmed().isEmpty() &&
        context_.dialogs.messageBox(QStringLiteral("¿Segur que vol treure la contrassenya d'acces a la base de dades?"),
                                    msg::YesNo | msg::Question | msg::DefaultButton2, QString()) == msg::No)
        return;

    // The program's own connection has to let go of the file before exclusive use is tested and
    // the password changed.
    context_.Connexio.close();
    if (!ComprovaUsExclusiu(context_, context_.CadenaConnexio)) {
        reobre();
        return;
    }
    {
        CursorEspera espera;
        try {
            CanviaContrasenyaBaseDades(context_, nova);
        } catch (const Error& error) {
            espera.restaura();
            // Nothing changed: back on the file with the password it has.
            reobre();
            // Shown after the reopening: if that fails too, its message comes first and this one
            // then tells why the change failed.
            avisa(error.numberAndDescription(), msg::Critical);
            return;
        }
    }
    // reobre() reads the connection string from the context at this moment, so it must already
    // carry the new password. If the reopening fails, the boxes keep their text and no success is
    // announced, although the file's password has changed.
    if (!reobre()) return;
    for (int index : {kAntiga, kNova, kConfirmacio}) txtFields[static_cast<size_t>(index)]->clear();
    avisa(QStringLiteral("Contraseña cambiada"), msg::Information);
}

}  // namespace orvalda
