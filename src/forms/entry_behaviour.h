// Small behaviours the system's entry windows share: a text box selects its
// text when the user enters it, Enter moves to the next control, and the
// numeric keypad's decimal key types the decimal comma.
#pragma once

class QWidget;
class QFocusEvent;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;

namespace orvalda {

// Whether a control's focus-in is the user (or the window) entering it,
// rather than the focus coming back: with its window (activated again, or
// brought back to the front of the main window, which hands the focus back to
// the control the user was in for that reason alone), or from the menu bar or
// a menu or list that opened over it. A window opening, or one a dialog
// over it leaves, gives the focus for the same reason as a window coming
// back: only how the keyboard left the control tells them apart (see
// selectAllOnFocus).
bool EntraElUsuari(const QFocusEvent& event);
// The other side of it: whether a control's focus-out is the user (or the
// window) leaving it, rather than the focus going away with its window, to
// the menu bar or to a menu or list that opens over it, from where it comes
// back. What a control does on being left (a check, a cell editor closing)
// waits until the user really leaves it.
bool DeixaElUsuari(const QFocusEvent& event);

// A box that selects its text as it gets the keyboard, so that typing
// replaces it: as the user enters it, as its window opens with the keyboard
// in it, and as a dialog of the program over it (a message, a question, a
// window opened modally) closes. Coming back with its window it keeps its
// caret and selection. Asked again for the same box, nothing changes.
//
// The box selects its text from the first character for as many characters
// as the text has once trimmed of blanks.
void selectTrimmedTextOnFocus(QLineEdit& box);
// The box selects its whole text.
void selectAllOnFocus(QLineEdit& box);
void selectAllOnFocus(QPlainTextEdit& box);
// Enter pressed in any control of the window is swallowed and moves the
// focus to the next control in tab order.
void enterMovesFocus(QWidget& window);
// The decimal key of the numeric keypad, pressed with no Shift, Ctrl or Alt,
// types "," in any editable text box of the window, whatever the keyboard's
// layout gives for it.
void keypadDecimalTypesComma(QWidget& window);
// Whether the key is that keypad decimal key with no Shift, Ctrl or Alt.
bool esComaTeclatNumeric(const QKeyEvent& key);

}  // namespace orvalda
