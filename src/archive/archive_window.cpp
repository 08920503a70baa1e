/*
 * Builds the widgets of a dialog and returns them with no signal connected, which is left to the
 * caller. Ownership follows Qt's parents: a widget belongs to the parent passed in, or to the tab
 * control or layout's dialog it is added to. layOut comes last, as it needs the tabs and buttons
 * already made.
 */
#include "archive/archive_window.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvalda::archive_window {

void fixedDialog(QDialog& dialog, const QString& name) {
    dialog.setObjectName(name);
    // CustomizeWindowHint drops the default title-bar buttons, so just the hints listed here
    // count. Changing flags hides a window already on screen, so this has to run before the dialog
    // is shown.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

QTabWidget* twoTabs(QWidget* parent, const QString& first, const QString& second) {
    auto* tabs = new QTabWidget(parent);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    // The page is created without a parent because addTab takes ownership of it.
    tabs->addTab(new QWidget, first);
    tabs->addTab(new QWidget, second);
    return tabs;
}

QLabel* label(QWidget* parent, int index, bool value) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lblFields_%1").arg(index));
    if (value) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMinimumWidth(200);
    }
    return label;
}

QPushButton* selectButton(QWidget* parent, int index) {
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QStringLiteral("cmdSeleccio_%1").arg(index));
    button->setFixedWidth(28);
    return button;
}

QComboBox* levelList(QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("Nivell"));
    // Level -1 is at index 0, so a level's index is the level plus 1: level 6 is at index 7.
    for (int level = -1; level <= 9; ++level) list->addItem(QString::number(level));
    return list;
}

QPushButton* pictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap image,
                           const QString& tooltip) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    // The icon comes from the parent's style, so `parent` must not be null here.
    button->setIcon(parent->style()->standardIcon(image));
    button->setIconSize(QSize(32, 32));
    setTooltip(button, tooltip);
    return button;
}

void setTooltip(QPushButton* button, const QString& tooltip) {
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
}

void layOut(QDialog& dialog, QTabWidget* tabs, std::initializer_list<QPushButton*> buttons, QPushButton* last) {
    auto* row = new QHBoxLayout;
    for (QPushButton* button : buttons) row->addWidget(button);
    row->addStretch(1);
    row->addWidget(last);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(tabs);
    layout->addLayout(row);
    // Holds the dialog at its layout's preferred size: the user cannot resize it, yet it grows
    // when a value label receives a longer text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace orvalda::archive_window
