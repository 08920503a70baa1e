#include "support/scripted_dialog_port.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/keyboard_focus.h"

namespace orvalda::test {
namespace {

// The box shown and closed over the window in front, which then has the
// keyboard back as the window system gives it back.
void mostraSobreLaFinestra(const QString& text) {
    QWidget* davant = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, davant);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    EXPECT_TRUE(waitForKeyboard(box)) << "the message did not get the keyboard: " << text.toStdString();
    box.hide();
    if (!davant) return;
    davant->activateWindow();
    EXPECT_TRUE(waitForKeyboard(*davant)) << "the window under the message did not get the keyboard back";
}

}  // namespace

ScriptedDialogPort::~ScriptedDialogPort() {
    EXPECT_TRUE(messageAnswers_.empty()) << "planned message answers left unused: " << messageAnswers_.size();
    EXPECT_TRUE(inputAnswers_.empty()) << "planned input answers left unused";
    EXPECT_TRUE(fileAnswers_.empty()) << "planned file answers left unused";
    EXPECT_TRUE(modalAnswers_.empty()) << "planned modal answers left unused";
    EXPECT_TRUE(colorAnswers_.empty()) << "planned colour answers left unused";
    EXPECT_TRUE(fontAnswers_.empty()) << "planned font answers left unused";
}

std::vector<QString> ScriptedDialogPort::messages() const {
    std::vector<QString> texts;
    for (const auto& call : calls_)
        if (call.kind == DialogCall::Message) texts.push_back(call.text);
    return texts;
}

int ScriptedDialogPort::messageBox(const QString& text, int style, const QString& title) {
    calls_.push_back({DialogCall::Message, text, title, style, {}, {}});
    if (whileShown_) whileShown_();
    if (showMessages_) mostraSobreLaFinestra(text);
    if (messageAnswers_.empty()) {
        // An unplanned OK-only box is a plain notice; anything else is a question
        // the test forgot to answer.
        if (msg::buttonsOf(style) != msg::OKOnly) ADD_FAILURE() << "unplanned question: " << text.toStdString();
        return msg::buttonsOf(style) == msg::YesNo || msg::buttonsOf(style) == msg::YesNoCancel ? msg::Yes : msg::OK;
    }
    const int answer = messageAnswers_.front();
    messageAnswers_.pop_front();
    return answer;
}

QString ScriptedDialogPort::inputBox(const QString& prompt, const QString& title, const QString& initial) {
    calls_.push_back({DialogCall::Input, prompt, title, 0, initial, {}});
    if (whileShown_) whileShown_();
    if (inputAnswers_.empty()) {
        ADD_FAILURE() << "unplanned input box: " << prompt.toStdString();
        return {};
    }
    QString answer = inputAnswers_.front();
    inputAnswers_.pop_front();
    return answer;
}

QString ScriptedDialogPort::openFileName(const QString& title, const QString& folder, const QString& filter) {
    calls_.push_back({DialogCall::OpenFile, QString(), title, 0, folder, filter});
    if (whileShown_) whileShown_();
    if (fileAnswers_.empty()) {
        ADD_FAILURE() << "unplanned open-file dialog: " << title.toStdString();
        return {};
    }
    QString answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    return answer;
}

QString ScriptedDialogPort::saveFileName(const QString& title, const QString& folder, const QString& filter) {
    calls_.push_back({DialogCall::SaveFile, QString(), title, 0, folder, filter});
    if (whileShown_) whileShown_();
    if (fileAnswers_.empty()) {
        ADD_FAILURE() << "unplanned save-file dialog: " << title.toStdString();
        return {};
    }
    QString answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    return answer;
}

int ScriptedDialogPort::showModal(QWidget& window) {
    calls_.push_back({DialogCall::Modal, window.objectName(), window.windowTitle(), 0, {}, {}});
    if (whileShown_) whileShown_();
    if (modalAnswers_.empty()) {
        ADD_FAILURE() << "unplanned modal window: " << window.objectName().toStdString();
        return 0;
    }
    auto drive = std::move(modalAnswers_.front());
    modalAnswers_.pop_front();
    return drive(window);
}

std::optional<QColor> ScriptedDialogPort::colorDialog(const QColor& initial) {
    calls_.push_back({DialogCall::Color, initial.name(), {}, 0, {}, {}});
    if (colorAnswers_.empty()) {
        ADD_FAILURE() << "unplanned colour dialog";
        return std::nullopt;
    }
    const auto answer = colorAnswers_.front();
    colorAnswers_.pop_front();
    return answer;
}

std::optional<QFont> ScriptedDialogPort::fontDialog(const QFont& initial) {
    calls_.push_back({DialogCall::Font, initial.family(), {}, 0, {}, {}});
    if (fontAnswers_.empty()) {
        ADD_FAILURE() << "unplanned font dialog";
        return std::nullopt;
    }
    const auto answer = fontAnswers_.front();
    fontAnswers_.pop_front();
    return answer;
}

}  // namespace orvalda::test
