// Every message box, input box, file dialog and modal window of the system goes
// through this port: the program shows Qt dialogs, tests answer from a script.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace orvalda {

// Button sets, icons and default buttons are numbered so that a style is
// written as buttons | icon | default, and answers compare with msg::Answer.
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

    // An input box; Cancel gives "", which callers read as no answer.
    virtual QString inputBox(const QString& prompt, const QString& title, const QString& initial) = 0;

    // File dialogs; "" when the user cancels. The filter is Qt's ("Arxius (*.sql)")
    // or the system's own ("Arxius|*.sql|Tots|*.*"), which `FiltreQt` converts.
    virtual QString openFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& folder, const QString& filter) = 0;

    // Shows a window modally and returns its result code.
    virtual int showModal(QWidget& window) = 0;

    // The colour and font dialogs, opened on the value given; nothing when the
    // user cancels (a port without them cancels).
    virtual std::optional<QColor> colorDialog(const QColor& initial) {
        (void)initial;
        return std::nullopt;
    }
    // Lists screen and printer fonts.
    virtual std::optional<QFont> fontDialog(const QFont& initial) {
        (void)initial;
        return std::nullopt;
    }
};

// Several texts told as one message, a blank line between them, with the
// icon given (msg::Information, msg::Exclamation...); nothing when there
// are none.
inline void MostraAvisos(DialogPort& dialogs, const QStringList& avisos, int icona) {
    if (!avisos.isEmpty()) dialogs.messageBox(avisos.join(QStringLiteral("\n\n")), msg::OKOnly | icona, QString());
}

// A heading and a line per item as one message's text; past `maxLinies` the
// rest are counted ("... i 12 més"), so the box still fits on the screen.
inline QString LlistaLimitada(const QString& capcalera, const QStringList& linies, int maxLinies = 30) {
    QStringList text{capcalera};
    text += linies.mid(0, maxLinies);
    if (linies.size() > maxLinies) text << QStringLiteral("... i %1 més").arg(linies.size() - maxLinies);
    return text.join(QLatin1Char('\n'));
}

// A filter in the system's form, caption and patterns in turn separated by
// "|" ("Pictures|*.bmp;*.wmf|Bitmaps (*.bmp)|*.bmp"), in Qt's form: each
// caption as written followed by its patterns in brackets, the patterns
// matching names in any letter case ("*.[bB][mM][pP]"). A filter already in
// Qt's form comes back unchanged.
QString FiltreQt(const QString& filtre);
// Whether the text is in the system's form.
bool EsFiltreSistema(const QString& filtre);

}  // namespace orvalda
