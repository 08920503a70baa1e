// The question for a data file's password: an input box that masks what is
// typed. It is shown through the dialog port like every modal window.
#pragma once

#include <QInputDialog>

namespace orvalda::ferrundo {

class PasswordPrompt : public QInputDialog {
    Q_OBJECT
public:
    PasswordPrompt(const QString& prompt, const QString& title, QWidget* parent = nullptr);
};

}  // namespace orvalda::ferrundo
