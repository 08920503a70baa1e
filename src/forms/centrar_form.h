// Centring of a window on the screen it is on.
#pragma once

class QWidget;

namespace orvalda {

// Moves the window, without changing its size, to the middle of its screen;
// a window larger than the screen gets a negative position.
void CentrarForm(QWidget& formulari);

}  // namespace orvalda
