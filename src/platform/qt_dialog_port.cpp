#include "platform/qt_dialog_port.h"

#include "platform/window_rules.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpacerItem>
#include <vector>

namespace orvalda {
namespace {

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonAnswer> buttonsFor(int buttons) {
    switch (buttons) {
    case msg::OKCancel: return {{QMessageBox::Ok, msg::OK}, {QMessageBox::Cancel, msg::Cancel}};
    case msg::AbortRetryIgnore:
        return {{QMessageBox::Abort, msg::Abort}, {QMessageBox::Retry, msg::Retry}, {QMessageBox::Ignore, msg::Ignore}};
    case msg::YesNoCancel:
        return {{QMessageBox::Yes, msg::Yes}, {QMessageBox::No, msg::No}, {QMessageBox::Cancel, msg::Cancel}};
    case msg::YesNo: return {{QMessageBox::Yes, msg::Yes}, {QMessageBox::No, msg::No}};
    case msg::RetryCancel: return {{QMessageBox::Retry, msg::Retry}, {QMessageBox::Cancel, msg::Cancel}};
    default: return {{QMessageBox::Ok, msg::OK}};
    }
}

QMessageBox::Icon iconFor(int icon) {
    switch (icon) {
    case msg::Critical: return QMessageBox::Critical;
    case msg::Question: return QMessageBox::Question;
    case msg::Exclamation: return QMessageBox::Warning;
    case msg::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

}  // namespace

std::unique_ptr<QMessageBox> QtDialogPort::makeMessageBox(const QString& text, int style, const QString& title) const {
    auto box = std::make_unique<QMessageBox>(iconFor(msg::iconOf(style)), titleOr(title), text, QMessageBox::NoButton,
                                             QApplication::activeWindow());
    if (!programIcon_.isNull()) box->setWindowIcon(programIcon_);
    const auto buttons = buttonsFor(msg::buttonsOf(style));
    QMessageBox::StandardButtons set;
    for (const auto& b : buttons) set |= b.button;
    box->setStandardButtons(set);
    const size_t defaultIndex = static_cast<size_t>(msg::defaultOf(style) / msg::DefaultButton2);
    if (defaultIndex < buttons.size()) box->setDefaultButton(buttons[defaultIndex].button);
    // A message box sizes itself to its text as it shows, whatever its
    // minimum width ("Disquet generat" came with its title cut to "O..."):
    // a spacer across its grid holds the title's width.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(widthForTitle(box->windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

int QtDialogPort::messageBox(const QString& text, int style, const QString& title) {
    const auto box = makeMessageBox(text, style, title);
    const auto buttons = buttonsFor(msg::buttonsOf(style));
    const auto pressed = static_cast<QMessageBox::StandardButton>(box->exec());
    for (const auto& b : buttons)
        if (b.button == pressed) return b.answer;
    // Closing the box with Escape: Cancel where there is one, else the last button.
    for (const auto& b : buttons)
        if (b.answer == msg::Cancel) return msg::Cancel;
    return buttons.back().answer;
}

QString QtDialogPort::inputBox(const QString& prompt, const QString& title, const QString& initial) {
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(titleOr(title));
    if (!programIcon_.isNull()) box.setWindowIcon(programIcon_);
    box.setLabelText(prompt);
    box.setTextValue(initial);
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

namespace {
// A filter in the system's form shows its captions as written: the widened
// patterns that follow each caption are not shown.
QFileDialog::Options optionsFor(const QString& filter) {
    return EsFiltreSistema(filter) ? QFileDialog::HideNameFilterDetails : QFileDialog::Options();
}
}  // namespace

QString QtDialogPort::openFileName(const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), titleOr(title), folder, FiltreQt(filter),
                                        nullptr, optionsFor(filter));
}

QString QtDialogPort::saveFileName(const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), titleOr(title), folder, FiltreQt(filter),
                                        nullptr, optionsFor(filter));
}

std::optional<QColor> QtDialogPort::colorDialog(const QColor& initial) {
    const QColor chosen = QColorDialog::getColor(initial, QApplication::activeWindow());
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

std::optional<QFont> QtDialogPort::fontDialog(const QFont& initial) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, QApplication::activeWindow());
    if (!ok) return std::nullopt;
    return chosen;
}

int QtDialogPort::showModal(QWidget& window) {
    if (auto* dialog = qobject_cast<QDialog*>(&window)) return dialog->exec();
    // A plain widget shown modally: run until it closes.
    window.setWindowModality(Qt::ApplicationModal);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    while (window.isVisible()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return 0;
}

}  // namespace orvalda
