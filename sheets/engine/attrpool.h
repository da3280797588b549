// The attribute pool: every distinct cell format is interned once and named by a
// 16-bit index; a record holds its own parts and takes the rest from the document
// default record (index 1). Setters intern a new record and give the cell its index;
// the SS_GET_ accessors read a part by cell id, cell record, index or default.
#pragma once

#include <cstdint>

#include "ssx.h"

constexpr int ATTR_NODES_PER_BLOCK = 512;

// The record hash: h = 2h + b for each byte, kept below 1009.
int SSHashBuf(const void* bytes, int n);

void InitAttrPool(SSX* ctx);
void TossAttrPool(SSX* ctx);
int SSAttrDex(SSX* ctx, const AttrRecord* rec);
int SSBorderDex(SSX* ctx, const BorderRecord* rec);
int SSFontDex(SSX* ctx, const FontRecord* rec);
int SSStyleDex(SSX* ctx, const StyleRecord* rec);

// The interned records by index (null beyond the count).
const AttrRecord* AttrAt(SSX* ctx, int index);
const FontRecord* FontAt(SSX* ctx, int index);
const StyleRecord* StyleAt(SSX* ctx, int index);
const BorderRecord* BorderAt(SSX* ctx, int index);

// Setters: each stores the resulting index in the cell and returns it.
int ssSetCellFont(SSX* ctx, CellObj* cell, const FontRecord* request);
int ssSetCellStyle(SSX* ctx, CellObj* cell, const StyleRecord* request);
int ssSetCellBorders(SSX* ctx, CellObj* cell, const BorderSide sides[4]);
int ssSetCellShade(SSX* ctx, CellObj* cell, const ShadeRecord* shade);
int ssSetCellShadeBorders(SSX* ctx, CellObj* cell, const ShadeRecord* shade, const BorderSide sides[4]);
int ssSetCellShadeParts(SSX* ctx, CellObj* cell, int pattern, int fg, int bg);
int ssSetCellAlign(SSX* ctx, CellObj* cell, int horizontal, int vertical, int wrap);
int ssSetCellColor(SSX* ctx, CellObj* cell, int color);
int ssSetCellProt(SSX* ctx, CellObj* cell, int protection);
int ssSetCellVisib(SSX* ctx, CellObj* cell, int visibility);
int ssSetCellAllAttrs(SSX* ctx, CellObj* cell, const AttrSet* set);
int ssMergedAttrDex(SSX* ctx, const AttrSet* set, int index);
int ssMergedDex(SSX* ctx, int a, int b);
int getBorderDex(SSX* ctx, uint32_t cellId);
// Merges the set into every position of the range: cells get the merged index,
// empty places a formatted-empty-cell entry; each is journalled for undo first.
void ssSetRngAllAttrs(SSX* ctx, const Rng* range, const AttrSet* set);

// ---- file support ----------------------------------------------------------------
struct CellAttrs;
// The complete format of an attribute record as the file writes it: parts the
// record does not own are not given, except the number style (general, 15 decimals).
void ssGetCellAttrsForDump(SSX* ctx, CellAttrs* out, int index);
// Builds ctx->shrinkTable: per attribute index two words, the index and a second word
// with bit 0 set when a cell, row or column format or formatted empty cell uses it
// and bits 1..16 its number among the used ones. Returns the attribute count.
int ssShrinkAttrTableForDump(SSX* ctx);

// ---- accessors -----------------------------------------------------------------
// For each value V: SS_GET_CELL_V (cell id), SS_GET_CELL_V_CP (cell record),
// SS_GET_V_DEX (attribute index) and SS_GET_DEF_V (the default record).
#define SS_ATTR_ACCESSORS(V, T)                            \
  T SS_GET_CELL_##V(SSX* ctx, uint32_t cellId);            \
  T SS_GET_CELL_##V##_CP(SSX* ctx, const CellObj* cell);   \
  T SS_GET_##V##_DEX(SSX* ctx, int index);                 \
  T SS_GET_DEF_##V(SSX* ctx);
SS_ATTR_ACCESSORS(STYLE, int)
SS_ATTR_ACCESSORS(PREC, int)
SS_ATTR_ACCESSORS(STYLE_INFO, const StyleRecord*)
SS_ATTR_ACCESSORS(FACE, int)
SS_ATTR_ACCESSORS(FSIZE, int)
SS_ATTR_ACCESSORS(BOLD, int)
SS_ATTR_ACCESSORS(ITALIC, int)
SS_ATTR_ACCESSORS(ULINE, int)
SS_ATTR_ACCESSORS(FONT_INFO, const FontRecord*)
SS_ATTR_ACCESSORS(BORDERS, const BorderSide*)
SS_ATTR_ACCESSORS(SHADES, const ShadeRecord*)
SS_ATTR_ACCESSORS(COLOR, int)
SS_ATTR_ACCESSORS(HALIGN, int)
SS_ATTR_ACCESSORS(VALIGN, int)
SS_ATTR_ACCESSORS(WRAP_TEXT, int)
SS_ATTR_ACCESSORS(VISIB, int)
SS_ATTR_ACCESSORS(PROT, int)
#undef SS_ATTR_ACCESSORS

// The other names under which the same values are read.
int SS_GET_CELL_STYLE_DEX(SSX* ctx, int index);
int SS_GET_DEF_NUM_STYLE(SSX* ctx);
int SS_GET_DEF_NUM_PREC(SSX* ctx);
const StyleRecord* SS_GET_DEF_NUM_STYLE_INFO(SSX* ctx);
const BorderSide* SS_GET_CELL_BORDERS_DEX(SSX* ctx, int index);
const ShadeRecord* SS_GET_CELL_SHADES_DEX(SSX* ctx, int index);
const BorderRecord* SS_GET_CELL_BORDERS_INFO_CP(SSX* ctx, const CellObj* cell);
const BorderRecord* SS_GET_CELL_BORDER_INFO_CP(SSX* ctx, const CellObj* cell);
int SS_GET_CELL_BRDR_DEX(SSX* ctx, int index);
int SS_GET_CELL_BRDR_DEX_CID(SSX* ctx, uint32_t cellId);
int SS_GET_CELL_DISP_HALIGN_CP(SSX* ctx, const CellObj* cell);
int SS_GET_DEF_FG_COLOR(SSX* ctx);
int SS_GET_DEF_BG_COLOR(SSX* ctx);
int SS_CELL_HAS_LOCAL_STYLE(SSX* ctx, const CellObj* cell);
int SS_CELL_HAS_LOCAL_FONT(SSX* ctx, const CellObj* cell);
int SS_CELL_HAS_LOCAL_COLOR(SSX* ctx, const CellObj* cell);
int SS_CELL_HAS_LOCAL_ALIGN(SSX* ctx, const CellObj* cell);
int SS_CELL_HAS_LOCAL_PROT(SSX* ctx, const CellObj* cell);
int SS_CELL_HAS_LOCAL_VISIB(SSX* ctx, const CellObj* cell);
