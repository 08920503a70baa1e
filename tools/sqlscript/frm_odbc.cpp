/*
 * Builds the chooser's widgets, fills the list once on construction, and turns the user's choice
 * into a name written through a reference to the caller's string. Button and double click share
 * one path that writes the name and accepts; leaving rejects and writes nothing.
 */
#include "sqlscript/frm_odbc.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include "platform/dialog_port.h"
#include "sqlscript/odbc_data_sources.h"
#include "moc_frm_odbc.cpp"

namespace orvalda::ferrundo {

frmODBC::frmODBC(DialogPort& dialogs, QString& OrigenODBC, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), OrigenODBC_(OrigenODBC) {
    setObjectName(QStringLiteral("frmODBC"));
    // Emptied before the user can act, so a name from an earlier choice doesn't survive a cancel:
    // `frmMain` tests this string, not the dialog's result.
    OrigenODBC_.clear();

    lstODBC = new QListWidget(this);
    lstODBC->setObjectName(QStringLiteral("lstODBC"));
    cmbGravar = new QToolButton(this);
    cmbGravar->setObjectName(QStringLiteral("cmbGravar"));
    cmbGravar->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    cmbGravar->setIconSize(QSize(32, 32));
    cmbSortir = new QToolButton(this);
    cmbSortir->setObjectName(QStringLiteral("cmbSortir"));
    cmbSortir->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmbSortir->setIconSize(QSize(32, 32));

    auto* layout = new QGridLayout(this);
    layout->addWidget(lstODBC, 0, 0, 1, 3);
    layout->addWidget(cmbGravar, 1, 0, Qt::AlignLeft);
    layout->setColumnStretch(1, 1);
    layout->addWidget(cmbSortir, 1, 2, Qt::AlignRight);

    setWindowTitle(QStringLiteral("Escollir un origen de dades ODBC"));
    cmbSortir->setToolTip(QStringLiteral("Sortir"));
    cmbGravar->setToolTip(QStringLiteral("Escollir l'origen de dades marcat"));

    connect(cmbGravar, &QToolButton::clicked, this, &frmODBC::cmbGravar_Click);
    connect(cmbSortir, &QToolButton::clicked, this, &frmODBC::cmbSortir_Click);
    connect(lstODBC, &QListWidget::itemDoubleClicked, this, &frmODBC::lstODBC_DblClick);

    // 3840 x 3435 twips, centred on the screen.
    resize(256, 229);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Offsets by the area's origin, which panels can move from 0,0. An area of 1920 x 1040 at
        // 0,0 gives x = (1920 - 256) / 2 = 832 and y = (1040 - 229) / 2 = 405.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }

    LlistaOrigensODBC();
}

void frmODBC::LlistaOrigensODBC() {
    lstODBC->clear();
    for (const QString& name : listDataSources()) lstODBC->addItem(name);
}

void frmODBC::cmbGravar_Click() {
    QListWidgetItem* item = lstODBC->currentItem();
    // Current and selected are separate states in Qt: an item can be current yet unmarked, and an
    // empty list has no current item.
    if (!item || !item->isSelected()) {
        dialogs_.messageBox(QStringLiteral("Cal seleccionar un origen de dades"), msg::OKOnly, QString());
        return;
    }
    // Set before `accept()` ends the dialog, as the caller reads it next.
    OrigenODBC_ = item->text();
    accept();
}

void frmODBC::lstODBC_DblClick() { cmbGravar_Click(); }

void frmODBC::cmbSortir_Click() { reject(); }

}  // namespace orvalda::ferrundo
