// Bodies on the layout view's plane: a body of the page (item kind 7) is
// shown once, with samples from its own query's columns, as a band across
// the page whose items are laid out in rows, with at most one more level of
// bodies inside it. The band's height is known only once its items are
// drawn: its element is listed first (so an item inside wins a press) and
// its bottom set afterwards.
#pragma once

#include "data/recordset.h"

namespace orvalda {

struct Redibuix;

// Lays out the body item `cos` of the page whose band starts at `top` (its
// `Y1` as the page placed it) and was stored down to `y2`. Returns the
// band's bottom; the page items after it move down by its height. Throws
// Error when the body's query does not prepare or a number it needs is Null.
float DibuixaCosPagina(Redibuix& r, const Recordset& cos, float top, float y2);

}  // namespace orvalda
