// A text box limited to a text column's size counts the limit in characters,
// as the data file counts the column's size (see `Caracters`). Qt's own
// maximum length of a line edit counts UTF-16 units, so a character outside
// the basic plane (an emoji) took two places: 30 of them pasted into a box of
// 50 were cut to 25.
#pragma once

class QLineEdit;

namespace orvalda {

// At most `caracters` characters in the box. Typing past the limit types
// nothing; a paste that fits is kept whole, and one that does not is cut to
// the characters that fit, never between the two halves of a character. A
// text put into the box longer than the limit (a stored value) is cut the same
// way, at its end.
void LimitaCaracters(QLineEdit& box, int caracters);

}  // namespace orvalda
