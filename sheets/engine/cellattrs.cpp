// The not-given state of a cell's complete format.
#include "cellattrs.h"

#include "attrpool.h"

// Handles cell formats in which a field that is not given holds a marker, such as 255 or all bits
// of a style part set. The initialisers write the markers; ssHasAlign and the default setters look
// for them, so a merely zeroed record would count as fully given.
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

namespace {

void setStyleBits(FontRecord* f, int shift, int width, int value) {
  // With shift 4 and width 3 the mask is 0x70, so underline 1 turns style 0x7F into 0x1F and
  // leaves bold and italic alone.
  const int mask = ((1 << width) - 1) << shift;
  f->style = uint8_t((f->style & ~mask) | ((value << shift) & mask));
}

// Fills the font parts that are not given, bold, italic and underline from the
// given values.
void fillFont(SSX* ctx, FontRecord* f, int bold, int italic, int underline) {
  if ((f->style & 3) == 3) setStyleBits(f, 0, 2, bold);
  if (((f->style >> 2) & 3) == 3) setStyleBits(f, 2, 2, italic);
  if (((f->style >> 4) & 7) == 7) setStyleBits(f, 4, 3, underline);
  if (f->face == 255) f->face = uint8_t(SS_GET_DEF_FACE(ctx));
  if (f->size == 255) f->size = uint8_t(SS_GET_DEF_FSIZE(ctx));
}

}  // namespace

bool ssHasAlign(SSX*, const CellAttrs* a) { return a->hAlign != 7 || a->vAlign != 7 || a->wrap != 3; }

void ssSetDefaultAttrs4(SSX* ctx, CellAttrs* a) { fillFont(ctx, &a->font, 0, 0, 0); }

void ssSetDefaultAttrs(SSX* ctx, CellAttrs* a) {
  fillFont(ctx, &a->font, SS_GET_DEF_BOLD(ctx), SS_GET_DEF_ITALIC(ctx), SS_GET_DEF_ULINE(ctx));
}

void ssFixFattrs(SSX*, CellAttrs*) {}

int GetPointSize(SSX*, const char* text, int* code) {
  static constexpr int kSizes[8] = {7, 8, 1, 4, 5, 6, 9, 10};
  if (!text || *text != 'P') return 0;
  // The search starts after the leading P: "P1P3)" skips the 1, meets P3 and yields code 1.
  for (const char* p = text + 1; *p && *p != ')'; ++p)
    if (*p == 'P' && p[1] >= '1' && p[1] <= '8') {
      *code = kSizes[p[1] - '1'];
      return 1;
    }
  return 0;
}
