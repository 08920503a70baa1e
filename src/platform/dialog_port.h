// Every message box, input box, file dialog and modal window of the system goes
// through this port: the program shows Qt dialogs, tests answer from a script.
#pragma once

#include <QString>

class QWidget;

namespace orvalda {

// Button sets, icons and default buttons keep the numbers of the original's
// message box style, so a style is written as buttons | icon | default.
namespace msg {
// Buttons
constexpr int OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
// Icons
constexpr int NoIcon = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64;
// Default button
constexpr int DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512;
// Answers
constexpr int OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;

inline int buttonsOf(int style) { return style & 0x0F; }
inline int iconOf(int style) { return style & 0xF0; }
inline int defaultOf(int style) { return style & 0xF00; }
}  // namespace msg

class DialogPort {
public:
    virtual ~DialogPort() = default;

    // A message box; an empty title shows the program's title. Returns a msg::Answer.
    virtual int messageBox(const QString& text, int style, const QString& title) = 0;

    // An input box; Cancel gives "" as the original's did.
    virtual QString inputBox(const QString& prompt, const QString& title, const QString& initial) = 0;

    // File dialogs; "" when the user cancels. The filter is Qt's ("Arxius (*.sql)").
    virtual QString openFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& folder, const QString& filter) = 0;

    // Shows a window modally and returns its result code.
    virtual int showModal(QWidget& window) = 0;
};

}  // namespace orvalda
