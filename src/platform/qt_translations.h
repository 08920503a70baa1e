// Qt's own texts (the standard buttons of message and input boxes, the file
// dialogs, the text boxes' context menus) in the language of the process
// locale, so that they read as the program's own Catalan and Spanish windows
// do. The catalogues come from Qt's translations folder; Catalan falls back to
// Spanish for the texts Qt has not translated into Catalan, and what neither
// has stays in Qt's built-in English. All three programs load them at start.
#pragma once

#include <QLocale>
#include <QStringList>
#include <memory>
#include <vector>

class QTranslator;

namespace orvalda {

class QtTranslations {
public:
    // Installs the catalogues for `locale` into the running application. A
    // missing catalogue (the translations package not installed, a language
    // Qt has none for) is skipped without a word.
    explicit QtTranslations(const QLocale& locale = QLocale::system());
    // Takes them out again; the texts go back to Qt's own.
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // The languages whose catalogues were installed, most wanted first ("ca", "es").
    QStringList loaded() const { return loaded_; }

    // The languages to look for, most wanted first: those the locale names,
    // Spanish behind Catalan.
    static QStringList languagesFor(const QLocale& locale);

private:
    std::vector<std::unique_ptr<QTranslator>> translators_;
    QStringList loaded_;
};

}  // namespace orvalda
