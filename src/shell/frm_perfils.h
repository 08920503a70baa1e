// `frmPerfils`: the record window of the access profiles (table `Perfils`): a
// code, a description and the rights string, one letter per area, edited in
// eleven boxes that each hold exactly "D", "L" or "E".
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <array>

#include "forms/finestra_registre.h"

namespace orvalda {

class frmPerfils : public FinestraRegistre {
    Q_OBJECT
public:
    static constexpr int kPosicioAcces = 5;
    static constexpr int kNumPosicions = 11;

    explicit frmPerfils(Context& context, QWidget* parent = nullptr);

    // The caption of the label beside box i (position i + 1).
    static QString CaptionDe(int index);

    // 0 the code, 1 the description, 2 the hidden rights string.
    std::array<QLineEdit*, 3> txtFields{};
    std::array<QComboBox*, kNumPosicions> comboboxFields{};
    std::array<QLabel*, kNumPosicions> lblLabels{};
    QLabel* lblPerfil = nullptr;
    QLabel* lblDescripcio = nullptr;
    QGroupBox* fraPrivilegis = nullptr;

    // The accept checks; rebuilds the rights string on the way.
    bool ComprovaPerfil();

protected:
    bool ComprovaRegistre() override { return ComprovaPerfil(); }
    bool PotEsborrar() override;
    QString MotiuNoEsborrar() override;
    void OmpleControlsPropis() override;
    // The letter boxes follow the access string, which the accept checks set
    // from them: kept as typed when the user changed a letter, read again
    // otherwise.
    void RellegitAmbEdicions() override { OmpleControlsPropis(); }

private:
    int usuarisDelPerfil(const QString& codi) const;
};

}  // namespace orvalda
