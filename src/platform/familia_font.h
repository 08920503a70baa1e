// The installed font family a font name draws in, asked of fontconfig: a
// report's items name Windows fonts ("Arial", "Times New Roman"), which a
// Linux station has under other names or not at all. One answer for the
// layout view and the print engine alike, so the screen and the paper show
// the same letters.
#pragma once

#include <QString>

namespace orvalda {

// The family of the installed font fontconfig matches to `nom`, when that
// is the name itself or one of the aliases fontconfig's configuration binds
// to it (Times New Roman gives Liberation Serif, Arial Liberation Sans,
// Courier New Liberation Mono where those are installed). A name fontconfig
// knows nothing of, and an empty one, take what "Arial" gives. Each name is
// asked once a run: fonts are installed at start-up, before anything is
// drawn.
QString FamiliaFont(const QString& nom);

}  // namespace orvalda
