#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace orvalda {
namespace {

const QString kCatalogue = QStringLiteral("qtbase_");

}  // namespace

QStringList QtTranslations::languagesFor(const QLocale& locale) {
    QStringList languages;
    const auto add = [&languages](QLocale::Language language) {
        if (language == QLocale::AnyLanguage || language == QLocale::C) return;
        const QString code = QLocale::languageToCode(language);
        if (!languages.contains(code)) languages << code;
    };
    // uiLanguages() follows LANGUAGE, then LC_ALL, LC_MESSAGES and LANG.
    for (const QString& name : locale.uiLanguages()) {
        const QLocale::Language language = QLocale(name).language();
        add(language);
        if (language == QLocale::Catalan) add(QLocale::Spanish);
    }
    return languages;
}

QtTranslations::QtTranslations(const QLocale& locale) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QStringList languages = languagesFor(locale);
    // The translator installed last is asked first: install the least wanted first.
    for (auto language = languages.crbegin(); language != languages.crend(); ++language) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(kCatalogue + *language, folder)) continue;
        QCoreApplication::installTranslator(translator.get());
        translators_.push_back(std::move(translator));
        loaded_.prepend(*language);
    }
}

QtTranslations::~QtTranslations() {
    for (const auto& translator : translators_) QCoreApplication::removeTranslator(translator.get());
}

}  // namespace orvalda
