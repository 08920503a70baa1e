// The programs' own picture: a computer screen with the euro sign. Orvalda's
// windows and message boxes carry it, from the login on, and so do the two
// companion tools', Plomvik and Ferrundo, so the desktop shows the same
// picture for all three.
#pragma once

#include <QIcon>

class QPainter;

namespace orvalda {

// Draws the picture on the pictures' 32 x 32 grid (forms/dibuix_icones.h).
void DibuixaPrograma(QPainter& p);

// The picture at the sizes a title bar, a task bar and a message box take.
QIcon IconaPrograma();

}  // namespace orvalda
