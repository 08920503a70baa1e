// Qt's own texts in the locale's language: the standard buttons of the
// dialog port's message boxes, as the user reads them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPixmap>

#include "platform/qt_dialog_port.h"
#include "platform/qt_translations.h"

using namespace orvalda;

TEST(QtTranslations, TheDialogPortsButtonsSpeakTheLocalesLanguage) {
    struct Case {
        const char* locale;
        QStringList loaded;
        const char* yes;
        const char* cancel;
    } cases[] = {
        {"ca_ES.UTF-8", {"ca", "es"}, "&Sí", "Cancel·la"},
        {"es_ES.UTF-8", {"es"}, "&Sí", "Cancelar"},
        {"C", {}, "&Yes", "Cancel"},
    };
    QtDialogPort port(QStringLiteral("Orvalda"));
    for (const Case& c : cases) {
        const QtTranslations translations{QLocale(QString::fromLatin1(c.locale))};
        EXPECT_EQ(translations.loaded(), c.loaded) << c.locale;
        const auto box = port.makeMessageBox("Segur?", msg::YesNoCancel | msg::Question, QString());
        EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QString::fromUtf8(c.yes)) << c.locale;
        EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QString::fromUtf8(c.cancel)) << c.locale;
    }
    // Taken out again, Qt's own texts come back.
    const auto box = port.makeMessageBox("Segur?", msg::OKCancel, QString());
    EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), "Cancel");
}

TEST(QtTranslations, CatalanFallsBackToSpanishThenToQtsOwnText) {
    EXPECT_EQ(QtTranslations::languagesFor(QLocale("ca_ES.UTF-8")), QStringList({"ca", "es"}));
    EXPECT_EQ(QtTranslations::languagesFor(QLocale("es_ES")), QStringList({"es"}));
    EXPECT_EQ(QtTranslations::languagesFor(QLocale::c()), QStringList());
    {
        // The file dialog's texts: Catalan where Qt has it, else Spanish.
        const QtTranslations catalan{QLocale("ca_ES.UTF-8")};
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Cerca a:");
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "My Computer"), "Mi equipo");
    }
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
    // A language Qt has no catalogue for: nothing loaded, nothing said.
    const QtTranslations none{QLocale(QLocale::Esperanto)};
    EXPECT_EQ(none.loaded(), QStringList());
}

// A short message under a long title: the box is as wide as a window
// manager needs to show the whole title, not just as wide as "Disquet generat".
TEST(QtDialogPortBoxes, AShortMessageBoxIsWideEnoughForItsTitle) {
    QtDialogPort port(QStringLiteral("Orvalda"));
    for (const QString title : {QStringLiteral("Orvalda"), QStringLiteral("Disquette bancari amb un títol llarg")}) {
        const auto box = port.makeMessageBox("Disquet generat", msg::OKOnly, title);
        box->show();
        const int titleWidth = QFontMetrics(QApplication::font()).horizontalAdvance(title);
        EXPECT_GE(box->width(), titleWidth + 100) << title.toStdString();
        box->hide();
    }
}

// Every box carries the program's icon in its frame, whatever window is
// active (none at all during start-up).
TEST(QtDialogPortBoxes, BoxesCarryTheProgramsIcon) {
    QPixmap dibuix(16, 16);
    dibuix.fill(Qt::darkGreen);
    const QIcon icona(dibuix);
    QtDialogPort port(QStringLiteral("Orvalda"), icona);
    for (const int estil : {msg::OKOnly | msg::Critical, msg::YesNo | msg::Question, msg::OKOnly})
        EXPECT_EQ(port.makeMessageBox("Disquet generat", estil, QString())->windowIcon().cacheKey(), icona.cacheKey())
            << estil;
}
