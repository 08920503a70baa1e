// The controls that the two archive windows share, Plomvik's and the backup
// window: two tabs, framed labels for the values they show, "..." buttons,
// the compression-level list and picture buttons in a row under the tabs.
#pragma once

#include <QString>
#include <QStyle>
#include <initializer_list>

class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace orvalda::archive_window {

// A dialog of fixed size with a close button only.
void fixedDialog(QDialog& dialog, const QString& name);

// The tab control `SSTab1` with two pages.
QTabWidget* twoTabs(QWidget* parent, const QString& first, const QString& second);

// Label `lblFields_<index>`: a framed value when `value`, else a caption.
QLabel* label(QWidget* parent, int index, bool value);

// The "..." button `cmdSeleccio_<index>`.
QPushButton* selectButton(QWidget* parent, int index);

// `Nivell`: the compression levels "-1" to "9", in that order.
QComboBox* levelList(QWidget* parent);

// A picture button: an image and a tooltip, no caption.
QPushButton* pictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap image,
                           const QString& tooltip = QString());
void setTooltip(QPushButton* button, const QString& tooltip);

// The dialog's layout: the tabs, and under them the buttons in a row, `last`
// on the right.
void layOut(QDialog& dialog, QTabWidget* tabs, std::initializer_list<QPushButton*> buttons, QPushButton* last);

}  // namespace orvalda::archive_window
