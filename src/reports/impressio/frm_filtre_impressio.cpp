/*
 * Builds the modal list for a drop-down filter and leaves reading the choice to the caller,
 * through the public comboValors.
 */
#include "reports/impressio/frm_filtre_impressio.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvalda {

frmFiltreImpressio::frmFiltreImpressio(const QString& titol, const QStringList& etiquetes) {
    setObjectName(QStringLiteral("frmFiltreImpressio"));
    setWindowTitle(titol);
    auto* disposicio = new QVBoxLayout(this);
    lblTitol = new QLabel(titol, this);
    comboValors = new QComboBox(this);
    comboValors->setObjectName(QStringLiteral("comboValors"));
    // Items keep the order of etiquetes, so currentIndex() is also the position in the caller's
    // own list of choices. An empty list leaves the index at -1, which the caller has to test.
    comboValors->addItems(etiquetes);
    auto* botons = new QDialogButtonBox(this);
    botons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    botons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(botons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    disposicio->addWidget(lblTitol);
    disposicio->addWidget(comboValors);
    disposicio->addWidget(botons);
}

}  // namespace orvalda
