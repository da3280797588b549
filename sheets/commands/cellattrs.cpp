// The not-given state of a cell's complete format.
#include "cellattrs.h"

void ssInitFontAttrs(SSX*, FontRecord* font) { *font = FontRecord{255, 255, 0x7F, 0}; }

void ssInitAllCellAttrs(SSX* ctx, CellAttrs* a) {
  *a = CellAttrs{};
  a->numStyle = 255;
  a->precision = 255;
  a->hAlign = 7;
  ssInitFontAttrs(ctx, &a->font);
  a->wrap = 3;
  a->color = 255;
  a->vAlign = 7;
  a->protect = 3;
  a->hidden = 3;
}
