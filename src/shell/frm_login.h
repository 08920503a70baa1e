// `frmLogin`: who works at this workstation. A successful login sets
// `UsuariActual` and `AccessosUsuari`; shown by start-up and again by the
// turnstile console at each shift change.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <optional>

#include "data/context.h"

namespace orvalda {

// The user and rights a code and password open, or nothing when the code has
// no user, the password does not match or the user's profile is missing. The
// code reaches the database as a bound value and is compared without regard
// to case. Throws the engine's error when the tables cannot be read.
struct UsuariValidat {
    QString codi;      // as stored, blanks removed
    QString accessos;  // "" when the profile's rights are Null
};
std::optional<UsuariValidat> ValidaUsuari(Context& context, const QString& codi, const QString& contrasenya);

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(Context& context, QWidget* parent = nullptr);

    QFrame* fraMainFrame = nullptr;
    QLabel* pPC = nullptr;
    QLabel* lblCompanyProduct = nullptr;
    QLabel* lblPlatform = nullptr;
    QLabel* lblVersion = nullptr;
    std::array<QLabel*, 2> lblLabels{};
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void falla(const QString& text, int icon);
    Context& context_;
};

}  // namespace orvalda
