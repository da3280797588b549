// The complete format of one cell as the attribute texts carry it (CellAttrs): every
// field has a value that means "not given".
#pragma once

#include <cstdint>

#include "ssx.h"

struct CellAttrs {
  int32_t cellKind;    // 201 for a text cell
  int32_t numStyle;    // 255 not given
  int32_t precision;   // 255
  int32_t hAlign;      // 7
  FontRecord font;     // face 255, size 255, style 0x7F (bold 3, italic 3, underline 7)
  int32_t wrap;        // 3
  int32_t color;       // 255
  int32_t vAlign;      // 7
  int32_t protect;     // 3
  int32_t hidden;      // 3
  BorderRecord borders;   // all zero
};

// Every field not given and the borders zero.
void ssInitAllCellAttrs(SSX* ctx, CellAttrs* attrs);
// The font fields alone not given.
void ssInitFontAttrs(SSX* ctx, FontRecord* font);
