// Pictures painted: the pictures of bitmap beads and cells' picture shadings,
// through the editors that show them, at the size the layout gave them.
#pragma once

#include "fmtypes.h"
#include "wpdoc.h"

// Paints the picture of a bitmap gob at its screen position (only when printing
// or when pictures are shown).
void DsDrawPicture(WPX* wp, int x, int y, FmGob* gob);
// A cell's picture shading (style 22, the picture its fill names) painted over the
// shading gob's area through the picture's editor.
void DsDrawCellShadingBitmap(WPX* wp, int x, int y, FmGob* gob);
