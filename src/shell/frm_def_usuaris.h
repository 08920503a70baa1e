// `frmDefUsuaris`: the record window of the user accounts (table `Usuaris`):
// code, name, profile and password. A stored password is never shown: the
// two password boxes stay empty for an existing user, and a password typed in
// them is stored as its hash.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <memory>

#include "data/recordset.h"
#include "forms/finestra_registre.h"

namespace orvalda {

class frmDefUsuaris : public FinestraRegistre {
    Q_OBJECT
public:
    static constexpr int kPosicioAcces = 4;
    static constexpr int kLlargadaContrasenya = 10;

    explicit frmDefUsuaris(Context& context, QWidget* parent = nullptr);

    // 0 the code, 1 the name, 4 the password, 5 its confirmation (2 and 3 unused).
    std::array<QLineEdit*, 6> txtFields{};
    std::array<QComboBox*, 1> comboFields{};  // the profile, listed by description
    QLabel* lblUsuari = nullptr;
    QLabel* lblNom = nullptr;
    QLabel* lblContrasenya = nullptr;
    QLabel* lblConfirmar = nullptr;
    QLabel* lblPerfil = nullptr;

    // The accept checks; every check runs and shows its own message.
    bool ComprovaUsuari();

protected:
    bool ComprovaRegistre() override { return ComprovaUsuari(); }
    void EscriuCampsPropis() override;
    bool PotEsborrar() override;
    void OmpleControlsPropis() override;

private:
    bool hiHaAltreAdmin() const;
};

}  // namespace orvalda
