// `frmContrassenyAccess` ("Contrassenya Access"): sets, changes or removes the
// password of the data file itself, stores it for this station and reconnects
// at once. Other stations must be given the new password in their station
// settings before their next start.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "data/context.h"

namespace orvalda {

class frmContrassenyAccess : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNova = 17, kConfirmacio = 18, kAntiga = 19;

    explicit frmContrassenyAccess(Context& context, QWidget* parent = nullptr);

    QGroupBox* frameAccess = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    // (19) the current password, (17) the new one, (18) the new one again.
    std::array<QLineEdit*, 20> txtFields{};
    QPushButton* cmbContrassenya = nullptr;

public slots:
    void Form_Load();
    void cmbContrassenya_Click();

private:
    void avisa(const QString& text, int icona);
    bool reobre();

    Context& context_;
};

}  // namespace orvalda
