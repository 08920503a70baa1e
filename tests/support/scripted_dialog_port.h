// The dialog port for tests: records every call and answers from a script.
// A call with no planned answer fails the test and answers the first button,
// so a test never blocks on a dialog.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "platform/dialog_port.h"

namespace orvalda::test {

// In a table of cases, where a case expects no question at all.
inline constexpr int kNoQuestion = 0;

struct DialogCall {
    enum Kind { Message, Input, OpenFile, SaveFile, Modal, Color, Font } kind;
    QString text;   // message or prompt; the window's object name for Modal
    QString title;  // as passed (empty means the program's title)
    int style = 0;  // buttons | icon | default, for Message
    QString folder;  // file dialogs: the folder or file name offered; input boxes: the suggested answer
    QString filter;  // file dialogs: the filter as passed
    int buttons() const { return msg::buttonsOf(style); }
    int icon() const { return msg::iconOf(style); }
    int defaultButton() const { return msg::defaultOf(style); }
};

class ScriptedDialogPort : public DialogPort {
public:
    ~ScriptedDialogPort() override;

    // Planned answers, used in order by calls of the same kind.
    void answerMessage(int answer) { messageAnswers_.push_back(answer); }
    void answerInput(const QString& text) { inputAnswers_.push_back(text); }
    void answerFile(const QString& path) { fileAnswers_.push_back(path); }
    // A modal window is handed to the planned function, which may drive it and
    // returns the window's result.
    void answerModal(std::function<int(QWidget&)> drive) { modalAnswers_.push_back(std::move(drive)); }
    // The colour or font the user picks; nothing for Cancel.
    void answerColor(std::optional<QColor> color) { colorAnswers_.push_back(color); }
    void answerFont(std::optional<QFont> font) { fontAnswers_.push_back(font); }

    // Runs as each dialog opens, before it answers: what must hold while the
    // user is being asked (TestContext checks that no transaction is open).
    void whileShown(std::function<void()> check) { whileShown_ = std::move(check); }

    // Each message box also shows on screen, modal over the window in front,
    // and closes before it answers: the keyboard leaves that window and comes
    // back to it as it does for the user.
    void showMessages(bool show = true) { showMessages_ = show; }

    const std::vector<DialogCall>& calls() const { return calls_; }
    std::vector<QString> messages() const;  // texts of Message calls, in order
    void clear() { calls_.clear(); }

    int messageBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& initial) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder, const QString& filter) override;
    int showModal(QWidget& window) override;
    // Recorded with the initial value's name ("#rrggbb", the font family) as text.
    std::optional<QColor> colorDialog(const QColor& initial) override;
    std::optional<QFont> fontDialog(const QFont& initial) override;

private:
    std::vector<DialogCall> calls_;
    std::deque<int> messageAnswers_;
    std::deque<QString> inputAnswers_;
    std::deque<QString> fileAnswers_;
    std::deque<std::function<int(QWidget&)>> modalAnswers_;
    std::deque<std::optional<QColor>> colorAnswers_;
    std::deque<std::optional<QFont>> fontAnswers_;
    std::function<void()> whileShown_;
    bool showMessages_ = false;
};

}  // namespace orvalda::test
