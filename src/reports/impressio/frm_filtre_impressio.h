// The list a drop-down filter offers before a report prints: the filter's
// title as the caption, its choices (labels) in a list, Aceptar and Cancelar.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;

namespace orvalda {

class frmFiltreImpressio : public QDialog {
public:
    frmFiltreImpressio(const QString& titol, const QStringList& etiquetes);
    QLabel* lblTitol;
    QComboBox* comboValors;
};

}  // namespace orvalda
