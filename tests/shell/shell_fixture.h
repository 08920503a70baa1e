// What the shell's tests share: a data file with the tables the shell reads
// (the same columns as the model database), services that record what was
// opened, and the login window driven as a user would.
#pragma once

#include <QLineEdit>
#include <QStringList>

#include "shell/frm_login.h"
#include "shell/serveis.h"
#include "support/test_context.h"

namespace orvalda::test {

inline QStringList taulesShell() {
    return {
        "CREATE TABLE Configuracio (Parametre Text (50) NOT NULL PRIMARY KEY COLLATE NOCASE, Valor Text (255) COLLATE NOCASE)",
        "CREATE TABLE Perfils (CodiPerfil Text (20) NOT NULL PRIMARY KEY COLLATE NOCASE, "
        "DescripcioPerfil Text (50) COLLATE NOCASE, Accessos Text (11) COLLATE NOCASE)",
        "CREATE TABLE Usuaris (CodiUsuari Text (20) NOT NULL PRIMARY KEY COLLATE NOCASE, Nom Text (50) COLLATE NOCASE, "
        "PasswordUsuari Text (80) COLLATE NOCASE, Perfil Text (20) COLLATE NOCASE)",
        "INSERT INTO Perfils VALUES ('ADMIN', 'Administrador', 'EEEEEEEEEEE')",
        "INSERT INTO Usuaris VALUES ('ADMIN', 'Administrador', '', 'ADMIN')",
    };
}

// Services that only record which window or step was asked for.
struct ServeisEnregistrats {
    QStringList obertes;  // in order
    Serveis serveis;

    Obridor enregistra(const QString& nom) {
        return [this, nom](Context&, frmMain*) { obertes << nom; };
    }
    void registraTotes() {
        for (const QString& nom :
             {finestres::frmAbonats, finestres::frmCobraments, finestres::frmTaules, finestres::frmFacturacio,
              finestres::frmAssignacioTiquets, finestres::frmPerfils, finestres::frmDefUsuaris, finestres::frmLlistes,
              finestres::frmImpresions, finestres::frmContrassenyAccess, finestres::frmOpcions,
              finestres::frmParametresV2, finestres::frmActualitzarPerWeb, finestres::frmTorns, finestres::frmBackup,
              finestres::frmNovetats, finestres::frmOffline, finestres::AssistenciaRemota})
            serveis.finestres[nom] = enregistra(nom);
    }
};

// A modal answer that types a code and password into the login window and presses "Aceptar".
inline std::function<int(QWidget&)> entra(const QString& codi, const QString& contrasenya) {
    return [codi, contrasenya](QWidget& window) {
        auto& login = dynamic_cast<frmLogin&>(window);
        login.txtUserName->setText(codi);
        login.txtPassword->setText(contrasenya);
        login.cmdOK_Click();
        return login.result();
    };
}

}  // namespace orvalda::test
