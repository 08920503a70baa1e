// A data file with the users and profiles tables as the users and profiles
// windows use them, and a context logged in with the rights a test chooses.
#pragma once

#include <QStringList>
#include <gtest/gtest.h>

#include "forms/activar_botons.h"
#include "support/test_context.h"

namespace orvalda::test {

inline QStringList taulesUsuaris() {
    return {
        "CREATE TABLE Perfils (CodiPerfil Text (20) NOT NULL PRIMARY KEY COLLATE NOCASE, "
        "DescripcioPerfil Text (50) COLLATE NOCASE, Accessos Text (20) COLLATE NOCASE)",
        "CREATE TABLE Usuaris (CodiUsuari Text (20) NOT NULL PRIMARY KEY COLLATE NOCASE, "
        "NomUsuari Text (50) COLLATE NOCASE, Perfil Text (20) COLLATE NOCASE, PasswordUsuari Text (80) COLLATE NOCASE)",
        "INSERT INTO Perfils VALUES ('ADMIN', 'Administradors', 'EEEEEEEEEEE')",
        "INSERT INTO Perfils VALUES ('CAIXA', 'Caixers', 'LLDEEDDDDLE')",
        "INSERT INTO Perfils VALUES ('CURT', 'Perfil antic', 'EEELLDDDD')",
        "INSERT INTO Perfils VALUES ('BUIT', NULL, NULL)",
        "INSERT INTO Usuaris VALUES ('ADMIN', 'Administrador', 'ADMIN', '')",
        "INSERT INTO Usuaris VALUES ('MARTA', 'Marta Puig', 'CAIXA', NULL)",
    };
}

class UsuarisTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.openNewDatabase(taulesUsuaris());
        t.context.UsuariActual = "ADMIN";
        t.context.AccessosUsuari = "EEEEEEEEEEE";
    }

    Value valor(const QString& sql, const std::vector<Value>& params = {}) {
        return t.context.Connexio.scalar(sql, params);
    }
    long long compta(const QString& taula) { return valor("SELECT count(*) FROM " + taula).toLong(); }

    // The last message shown, with its style.
    const DialogCall& darrer() const { return t.dialogs.calls().back(); }

    TestContext t;
};

}  // namespace orvalda::test
