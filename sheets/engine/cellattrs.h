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
// Whether the alignment or the wrap setting is given.
bool ssHasAlign(SSX* ctx, const CellAttrs* attrs);
// Not-given bold, italic and underline become off, a not-given face and size the
// document's default ones.
void ssSetDefaultAttrs4(SSX* ctx, CellAttrs* attrs);
// Every not-given font part becomes the document default's.
void ssSetDefaultAttrs(SSX* ctx, CellAttrs* attrs);
void ssFixFattrs(SSX* ctx, CellAttrs* attrs);
// An older writer's point-size code after the border section: for a text starting
// with "P", the code of the next "P" and digit 1..8 (sizes 7, 8, 1, 4, 5, 6, 9, 10);
// 1 when one was found before ")" or the end.
int GetPointSize(SSX* ctx, const char* text, int* code);
