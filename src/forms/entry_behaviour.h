// Small behaviours the system's entry windows share: a text box selects its
// text when it gets the focus, and Enter moves to the next control.
#pragma once

class QWidget;
class QLineEdit;
class QPlainTextEdit;

namespace orvalda {

// On getting the focus the box selects its text from the first character for
// as many characters as the text has once trimmed of blanks.
void selectTrimmedTextOnFocus(QLineEdit& box);
// On getting the focus the box selects its whole text.
void selectAllOnFocus(QLineEdit& box);
void selectAllOnFocus(QPlainTextEdit& box);
// Enter pressed in any control of the window is swallowed and moves the
// focus to the next control in tab order.
void enterMovesFocus(QWidget& window);

}  // namespace orvalda
