// Rules that every window of the three programs keeps, held in one place so
// that no window has to remember them: a window is at least as wide as the
// window manager needs to show its whole title, and Return or Enter on a
// focused push or tool button presses that button, as the space bar does.
#pragma once

#include <QString>

namespace orvalda {

// How wide a window must be for a window manager to show its whole title:
// the title's text and room for the frame's icon and buttons. Small windows
// and boxes otherwise size themselves to their contents alone, and a title
// such as "Canvi de domicialiació bancària" came cut in the middle.
int widthForTitle(const QString& title);

// Installs the rules on the running application, once its QApplication
// exists; a second call changes nothing. Each program calls it at start, and
// the test programs do as well, so windows are tested as they run.
//
// A window that has the keyboard focus on a button and gives Return its own
// meaning must not let that button take the focus (Qt::NoFocus): the rule
// presses whatever button holds the focus.
void installWindowRules();

}  // namespace orvalda
