/*
 * Sets up an input box for one line of masked text; showing it and fetching the answer are left to
 * the caller.
 */
#include "sqlscript/password_prompt.h"

#include <QLineEdit>
#include "moc_password_prompt.cpp"

namespace orvalda::ferrundo {

PasswordPrompt::PasswordPrompt(const QString& prompt, const QString& title, QWidget* parent) : QInputDialog(parent) {
    setObjectName(QStringLiteral("PasswordPrompt"));
    setWindowTitle(title);
    setLabelText(prompt);
    setInputMode(QInputDialog::TextInput);
    setTextEchoMode(QLineEdit::Password);
}

}  // namespace orvalda::ferrundo
