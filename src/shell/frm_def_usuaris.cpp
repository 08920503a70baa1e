/*
 * Edits the rows of `Usuaris` through the record window it derives from. Code, name and profile
 * are bound to their fields, while the two password boxes are left unbound: they are emptied by
 * OmpleControlsPropis, checked by ComprovaUsuari and written by EscriuCampsPropis. The checks and
 * PotEsborrar together protect the administrator's account, which must keep its code and profile
 * and cannot be deleted. The checks compare the boxes with the stored row, so they depend on
 * whether the window is adding or modifying.
 */
#include "shell/frm_def_usuaris.h"

#include <QGridLayout>

#include "forms/limit_caracters.h"
#include "forms/text_helpers.h"
#include "platform/password_storage.h"
#include "shell/codi_admin.h"
#include "moc_frm_def_usuaris.cpp"

namespace orvalda {
namespace {

QLineEdit* quadreContrasenya(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
    return box;
}

}  // namespace

// kPosicioAcces is 4, the same position of the rights string by which the main window enables its
// entry for this window.
frmDefUsuaris::frmDefUsuaris(Context& context, QWidget* parent)
    : FinestraRegistre(context, kPosicioAcces, BarraRegistre::botonsSenseLlistaNiCercar(), parent) {
    setObjectName(QStringLiteral("frmDefUsuaris"));
    setWindowTitle(QStringLiteral("Definició d'Usuaris"));

    txtFields[0] = new QLineEdit(this);
    txtFields[1] = new QLineEdit(this);
    txtFields[4] = quadreContrasenya(this);
    LimitaCaracters(*txtFields[4], kLlargadaContrasenya);
    txtFields[5] = quadreContrasenya(this);
    for (int i : {0, 1, 4, 5}) txtFields[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
    QFont negreta = txtFields[0]->font();
    negreta.setBold(true);
    txtFields[0]->setFont(negreta);
    comboFields[0] = new QComboBox(this);
    comboFields[0]->setObjectName(QStringLiteral("comboFields_0"));

    lblUsuari = new QLabel(QStringLiteral("Usuario"), this);
    lblNom = new QLabel(QStringLiteral("Nom"), this);
    lblContrasenya = new QLabel(QStringLiteral("Contrasenya"), this);
    lblConfirmar = new QLabel(QStringLiteral("Confirmar Contras."), this);
    lblPerfil = new QLabel(QStringLiteral("Perfil d'Usuari"), this);

    auto* graella = new QGridLayout;
    const std::pair<QLabel*, QWidget*> files[] = {{lblUsuari, txtFields[0]},     {lblNom, txtFields[1]},
                                                  {lblContrasenya, txtFields[4]}, {lblConfirmar, txtFields[5]},
                                                  {lblPerfil, comboFields[0]}};
    int fila = 0;
    for (const auto& [label, control] : files) {
        label->setBuddy(control);
        // The row number advances only in the second call, so label and control share a row.
        graella->addWidget(label, fila, 0);
        graella->addWidget(control, fila++, 1);
    }
    graella->setColumnStretch(1, 1);
    disposicio()->addLayout(graella);

    setTabOrder(txtFields[0], txtFields[1]);
    setTabOrder(txtFields[1], txtFields[4]);
    setTabOrder(txtFields[4], txtFields[5]);
    setTabOrder(txtFields[5], comboFields[0]);

    // The profiles first: the profile list is filled from them.
    LlistaDeTaula(comboFields[0], QStringLiteral("select * from Perfils Order by CodiPerfil"),
                  QStringLiteral("DescripcioPerfil"), QStringLiteral("CodiPerfil"));

    binder().bindText(txtFields[0], QStringLiteral("CodiUsuari"));
    binder().bindText(txtFields[1], QStringLiteral("NomUsuari"));
    binder().bindLookup(comboFields[0], QStringLiteral("Perfil"));

    adjustSize();
    ObreRegistres(QStringLiteral("select * from Usuaris Order by CodiUsuari"));
}

// EscriuCampsPropis takes a filled box for a new password, so text left over from one user would
// be stored for another.
void frmDefUsuaris::OmpleControlsPropis() {
    txtFields[4]->clear();
    txtFields[5]->clear();
}

bool frmDefUsuaris::hiHaAltreAdmin() const {
    // The administrator's row, other than the one being edited.
    const bool modificant = Estat == estat::Modificant;
    // Read from the stored row, not from the box, which may already hold a different code.
    const QString actual = modificant ? registres().value(QStringLiteral("CodiUsuari")).toString() : QString();
    if (modificant && esAdmin(actual)) return false;
    return context().Connexio
               .scalar(QStringLiteral("select count(*) from Usuaris where upper(trim(CodiUsuari)) = 'ADMIN'"))
               .toLong() > 0;
}

bool frmDefUsuaris::ComprovaUsuari() {
    bool correcte = true;
    // Whatever the icon, a message shown through this refuses the row; the checks below go on, so
    // one attempt may show several.
    auto avisa = [&](const QString& text, int icona) {
        context().dialogs.messageBox(text, msg::OKOnly | icona, QString());
        correcte = false;
    };

    // The code is stored without the blanks around it: the login looks the
    // user up by the code typed with its blanks removed, so a stored blank
    // would leave an account nobody can enter.
    if (TreuBlancs(txtFields[0]->text()).isEmpty()) avisa(QStringLiteral("Ha de asignar un Código de Usuario"), msg::Critical);
    else txtFields[0]->setText(MajusculesAscii(TreuBlancs(txtFields[0]->text())));
    // Read again after the box was rewritten in capitals, which the exact comparison with kAdmin
    // needs. It is empty when no code was typed, and the rules on the administrator's code are
    // then skipped.
    const QString codi = TreuBlancs(txtFields[0]->text());

    if (codi == kAdmin && TreuBlancs(binder().lookupValue(comboFields[0])) != kAdmin)
        avisa(QStringLiteral("No se puede modificar el perfil del usuario ADMIN"), msg::Critical);

    // The administrator can be neither deleted nor moved: renaming it, or
    // giving its code to another row, would get round both rules.
    if (!codi.isEmpty()) {
        // Tells which row is being edited by its stored code. Retyping ADMIN's code as "ANNA" is
        // refused by the first branch. Adding a second "ADMIN" is refused by the second, as the
        // count is then 1. With no administrator in the table the count is 0 and the new row
        // passes.
        const bool eraAdmin =
            Estat == estat::Modificant && esAdmin(registres().value(QStringLiteral("CodiUsuari")).toString());
        if (eraAdmin && !esAdmin(codi)) avisa(QStringLiteral("No se puede cambiar el código del usuario ADMIN"), msg::Critical);
        else if (!eraAdmin && esAdmin(codi) && hiHaAltreAdmin())
            avisa(QStringLiteral("El código de usuario ADMIN está reservado al administrador"), msg::Critical);
    }

    const QString contrasenya = TreuBlancs(txtFields[4]->text());
    const QString confirmacio = TreuBlancs(txtFields[5]->text());
    if (!contrasenya.isEmpty() && confirmacio.isEmpty()) {
        avisa(QStringLiteral("Por favor, confirme la contraseña"), msg::Information);
    } else if (!contrasenya.isEmpty() && contrasenya != confirmacio) {
        avisa(QStringLiteral("Error en la introducción de la contraseña"), msg::Critical);
    } else if (contrasenya.isEmpty()) {
        // Modifying with both boxes empty keeps the stored password.
        const bool conserva = Estat == estat::Modificant && confirmacio.isEmpty() &&
                              !TreuBlancs(registres().value(QStringLiteral("PasswordUsuari")).toString()).isEmpty();
        // Reached with an empty password box. A new user always gets the message, and so does an
        // existing one when only the confirmation was filled or no password is stored.
        if (!conserva) avisa(QStringLiteral("Introduzca una contraseña"), msg::Critical);
    }
    return correcte;
}

void frmDefUsuaris::EscriuCampsPropis() {
    // An empty box leaves the field alone, so the stored hash survives a change of name or
    // profile.
    if (!TreuBlancs(txtFields[4]->text()).isEmpty())
        registres().setValue(QStringLiteral("PasswordUsuari"), ResumContrasenya(txtFields[4]->text()));
}

// False stops the deletion, and the user has by then been told why.
bool frmDefUsuaris::PotEsborrar() {
    if (!esAdmin(txtFields[0]->text())) return true;
    context().dialogs.messageBox(QStringLiteral("No se puede borrar el usuario ADMIN"), msg::OKOnly | msg::Critical,
                                 QString());
    return false;
}

}  // namespace orvalda
