// The setter builds one attribute change set: every part starts at its "unchanged"
// value, so the engine's merge keeps what the macro did not give.
#include "kelattrinfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "attrpool.h"
#include "colortab.h"
#include "comments.h"
#include "entrysvc.h"
#include "formatrange.h"
#include "kelborders.h"
#include "kelcall.h"
#include "kelcells.h"
#include "kelrange.h"
#include "marks.h"
#include "refparse.h"
#include "rowcol.h"
#include "rowheight.h"
#include "sheetstore.h"
#include "borders.h"
#include "ssutil.h"
#include "typeface.h"
#include "undo.h"
#include "xlt.h"

namespace {

bool given(KelData a, int i) { return KvIsArray(a) && KvArrayElement(a, i) != KV_NULL; }

}  // namespace

KelData SSKelGetCellAttrInfo(SSX* ctx, KelData textArg, KelData bordersArg) {
  const char* text = KvStrPtrFromDataPtr(textArg);
  KelData borders = KV_NULL;
  if (KvIsInt(bordersArg) && KvIntFromDataPtr(bordersArg) != 0) borders = SSKelGetBorders(ctx, textArg);
  if (const int number = VfyPrompt(ctx, 0, text, 0); number != 0) {
    KvFreeData(borders);
    SSKelAbort(ctx, number, text, nullptr);
  }
  SSRngList* list = ssConRngStr(ctx, text);
  SSRangeState s;
  ssGetRangeState(ctx, list, &s);
  ssFreeRngList(list);
  KelData a = KvMakeArray(9);
  if (borders != KV_NULL) a = KvAddArrayToArray(a, 0, borders);
  KelData font = KvMakeArray(5);
  if (s.bold != 3) font = KvAddIntToArray(font, 0, s.bold);
  if (s.italic != 3) font = KvAddIntToArray(font, 1, s.italic);
  if (s.underline != 7) font = KvAddIntToArray(font, 2, s.underline);
  if (s.face != 255)
    if (const char* name = SSGetFontNameFromIndex(ctx, &ctx->doc->faceTable, s.face)) font = KvAddStrToArray(font, 3, name);
  if (s.size != 255) font = KvAddIntToArray(font, 4, s.size);
  a = KvAddArrayToArray(a, 1, font);
  KelData style = KvMakeArray(2);
  if (s.style != 255) style = KvAddIntToArray(style, 0, s.style);
  if (s.precision != 255) style = KvAddIntToArray(style, 1, s.precision);
  a = KvAddArrayToArray(a, 2, style);
  if (s.color != 255) {
    const char* name = s.color == 253 ? XLT("WorkArea Foreground") : SSGetColorNameFromIndex(ctx, s.color);
    if (name) a = KvAddStrToArray(a, 3, name);
  }
  if (s.hAlign != 7) a = KvAddIntToArray(a, 4, s.hAlign);
  if (s.vAlign != 7) a = KvAddIntToArray(a, 5, s.vAlign);
  if (s.wrap != 3) a = KvAddIntToArray(a, 6, s.wrap);
  if (s.protect != 3) a = KvAddIntToArray(a, 7, s.protect);
  if (s.hidden != 3) a = KvAddIntToArray(a, 8, s.hidden);
  return a;
}

void ssKelDoSetCellStyle(SSX* ctx, KelData pair, AttrSet* set) {
  int style = given(pair, 0) ? KvIntFromArray(pair, 0) : 255;
  int p = given(pair, 1) ? KvIntFromArray(pair, 1) : 255;
  if (style == 255 && p == 255) return;
  set->given |= ASET_STYLE;
  switch (style) {
    case 1: case 9: p = 0; break;
    case 2: case 3: case 4: case 5: case 6: case 7: p = p >= -1 && p <= 9 ? p : 15; break;
    case 8: p = p == -1 || (p >= 1 && p <= 15) ? p : 1; break;
    case 10: p = p >= -1 && p <= 3 ? p : 0; break;
    case 12: case 13: p = p >= 0 && p <= 15 ? p : 0; break;
    case 14: {
      const int custom = ssCustomStyleCount(ctx);
      if (!(p >= 0 && p < custom)) style = 2, p = 2;
      break;
    }
    case 99: style = 2, p = 15; break;
    case -1: case 255: break;
    default: style = 2, p = 2; break;
  }
  set->style.code = uint8_t(style);
  set->style.prec = uint8_t(p);
}

namespace {

// The font conversion; also takes the colour.
void fontAndColor(SSX* ctx, KelData font, KelData color, AttrSet* set) {
  set->font = FontRecord{255, 255, 0x7F, 0};
  bool changed = false;
  if (given(font, 0)) {
    set->font.style = uint8_t((set->font.style & ~0x03) | (KvIntFromArray(font, 0) ? 1 : 0));
    changed = true;
  }
  if (given(font, 1)) {
    set->font.style = uint8_t((set->font.style & ~0x0C) | ((KvIntFromArray(font, 1) ? 1 : 0) << 2));
    changed = true;
  }
  if (given(font, 2) && KvIntFromArray(font, 2) != -1) {
    set->font.style = uint8_t((set->font.style & ~0x70) | ((KvIntFromArray(font, 2) & 7) << 4));
    changed = true;
  }
  if (KvIsString(color) && *KvStrPtrFromDataPtr(color)) {
    const char* name = KvStrPtrFromDataPtr(color);
    const int index = std::strcmp(name, XLT("WorkArea Foreground")) == 0 ? 253 : SSGetColorIndexFromName(ctx, name);
    if (index >= 0) {
      set->color = uint8_t(index);
      set->given |= ASET_COLOR;
    }
  }
  if (given(font, 4)) {
    const int size = KvIntFromArray(font, 4);
    if (size >= 1 && size <= 253) {
      set->font.size = uint8_t(size);
      changed = true;
    }
  }
  if (given(font, 6) && KvIntFromArray(font, 6) != 0) {
    set->font.size = uint8_t(ctx->doc->pointSize);
    changed = true;
  }
  if (given(font, 3) && *KvStrPtrFromArray(font, 3)) {
    TypefaceTable* faces = &ctx->doc->faceTable;
    if (faces->count > 255) SSKelAbort(ctx, 20499, nullptr, nullptr);
    const char* name = KvStrPtrFromArray(font, 3);
    int index = SSGetFaceIndexFromName(ctx, faces, name);
    if (index < 0) index = SSAddFontFace(ctx, faces, name);
    if (index < 0 || index > 255) SSKelAbort(ctx, 20499, nullptr, nullptr);
    set->font.face = uint8_t(index);
    changed = true;
  }
  if (changed) set->given |= ASET_FONT;
}

void alignment(KelData info, AttrSet* set) {
  int h = 7, v = 7, w = 3;
  if (given(info, 4)) {
    h = KvIntFromArray(info, 4) & 7;
    if (h > 5) h = 7;
  }
  if (given(info, 6)) w = KvIntFromArray(info, 6) ? 1 : 0;
  if (given(info, 5)) v = KvIntFromArray(info, 5) & 7;
  if (v & 4) v = 7;
  const uint8_t byte = uint8_t(v | h << 3 | w << 6);
  if (byte != 255) {
    set->align = byte;
    set->given |= ASET_ALIGN;
  }
}

}  // namespace

KelData SSKelSetCellAttrInfo(SSX* ctx, KelData textArg, KelData info) {
  char text[1026];
  std::snprintf(text, sizeof text, "%s", KvStrPtrFromDataPtr(textArg));
  ssKelVfyLocation(ctx, text, 0, 0);
  AttrSet set{};
  set.color = 255;
  set.align = 255;
  set.style = StyleRecord{255, 255, 0, 0};
  if (given(info, 2)) ssKelDoSetCellStyle(ctx, KvArrayElement(info, 2), &set);
  if (given(info, 1)) fontAndColor(ctx, KvArrayElement(info, 1), KvArrayElement(info, 3), &set);
  if (given(info, 4) || given(info, 5) || given(info, 6)) alignment(info, &set);
  if (given(info, 7)) {
    set.settings = uint8_t((set.settings & 0x3F) | ((KvIntFromArray(info, 7) ? 1 : 0) << 6));
    set.given |= ASET_PROT;
  }
  if (given(info, 8)) {
    set.settings = uint8_t((set.settings & ~0x30) | ((KvIntFromArray(info, 8) ? 1 : 0) << 4));
    set.given |= ASET_VISIB;
  }
  BorderRecord borders{};
  BorderSide outline{255, 255, 255, 255};
  const bool withBorders = given(info, 0) && ssKelExtractBorders(ctx, KvArrayElement(info, 0), &borders, &outline);
  if (withBorders) {
    // A side not given keeps what each cell has.
    for (BorderSide& s : borders.side)
      if (s.type == 255) s = BorderSide{255, 255, 255, 255};
    if (outline.type == 255) outline = BorderSide{255, 255, 255, 255};
  }

  ctx->doc->modified = 1;
  UndoStart(ctx, 11);
  ssInitKelErrorVars(ctx);
  Rng extent{};
  bool any = false;
  const char* p = text;
  Rng r;
  while (*p && ReadPrompt(ctx, 0, p, &r, &p) == PROMPT_OK) {
    ssVfySwapRange(&r);
    ssVfyRange(ctx, &r);
    const bool rowCol = RngIsRowCol(ctx, &r) != 0;
    if (withBorders) {
      if (rowCol) {
        const BorderPieces rc = ssRangesForRowColBorders(ctx, &r, &set, outline, borders.side[0], borders.side[1],
                                                         borders.side[2], borders.side[3], borders.shade);
        for (int i = 0; i < rc.count; ++i) ssSetRowColAttr(ctx, &rc.ranges[i], &rc.sets[i]);
      }
      const BorderPieces pieces = ssKelBreakUpRangesForBorders(ctx, &r, &set, outline, borders.side[0],
                                                               borders.side[1], borders.side[2], borders.side[3],
                                                               borders.shade);
      for (int i = 0; i < pieces.count; ++i) {
        Rng piece = pieces.ranges[i];
        if (rowCol && !ssTruncRangeToBounds(ctx, &piece)) continue;
        ssSetRangeAllAttrs(ctx, &piece, &pieces.sets[i], rowCol);
      }
    } else if (set.given) {
      if (rowCol) {
        ssSetRowColAttr(ctx, &r, &set);
        Rng used = r;
        if (ssTruncRangeToBounds(ctx, &used)) ssSetRangeAllAttrs(ctx, &used, &set, 1);
      } else {
        ssSetRangeAllAttrs(ctx, &r, &set, 0);
      }
    }
    if (!any) extent = r;
    extent.row1 = std::min(extent.row1, r.row1);
    extent.row2 = std::max(extent.row2, r.row2);
    extent.sheet1 = std::min(extent.sheet1, r.sheet1);
    extent.sheet2 = std::max(extent.sheet2, r.sheet2);
    any = true;
  }
  const bool sizeGiven = (set.given & ASET_FONT) && set.font.size != 255;
  const bool wrapGiven = (set.given & ASET_ALIGN) && ((set.align >> 6) & 3) != 3;
  if (any && (sizeGiven || wrapGiven) && SSAutoResizeRows) {
    Rng rows{extent.row1, extent.row2, 0, extent.sheet1, 701, extent.sheet2};
    AutoResizeRows(ctx, &rows);
    ctx->rowFitPending = 1;
  }
  ssKelRedisplay(ctx);
  UndoEnd(ctx);
  ssPokeDialogs(ctx, 10301, text);
  if (ctx->kelError) {
    const int code = ctx->kelError;
    ssInitKelErrorVars(ctx);
    SSKelAbort(ctx, code, nullptr, nullptr);
  }
  if (withBorders) ssKelRepaintAll(ctx);
  return KV_NULL;
}

KelData SSKelClearFormatsClear(SSX* ctx, KelData textArg) {
  const char* text = KvStrPtrFromDataPtr(textArg);
  ssKelVfyLocation(ctx, text, 0, 0);
  SSRngList* list = ssConRngStr(ctx, text);
  if (list->count == 0) {
    ssFreeRngList(list);
    return KV_NULL;
  }
  for (int i = 0; i < list->count; ++i)
    for (int s = std::max<int>(list->ranges[i].sheet1, 0); s <= list->ranges[i].sheet2 && s < ctx->doc->nPlates; ++s)
      if (isSheetLocked(ctx, s)) {
        ssFreeRngList(list);
        ssKelThrowSheetLockError(ctx, -1);
      }
  UndoStart(ctx, 32);
  ssKelRedisplay(ctx);
  for (int i = 0; i < list->count; ++i) {
    Rng r = list->ranges[i];
    ssVfyRange(ctx, &r);
    if (RngContainsProtectedCells(ctx, &r)) {
      UndoEnd(ctx);
      ssFreeRngList(list);
      SSKelAbort(ctx, 1, nullptr, XLT("Some cells in the range is protected"));
    }
    Rng used = r;
    if (!ssTruncRangeToBounds(ctx, &used)) continue;
    for (int s = used.sheet1; s <= used.sheet2; ++s)
      for (int row = used.row1; row <= used.row2; ++row)
        for (int col = used.col1; col <= used.col2; ++col) {
          const Coord at{row, int16_t(col), int16_t(s)};
          if (const uint32_t id = GetCell(ctx, col, row, s)) {
            CellObj* c = CellPtr(ctx, id);
            NoteCell(ctx, &at, c);
            c->attr = ctx->defaultAttr;
            SetChanged(ctx, id, -1);
          } else if (getEmptyCellDex(ctx, &at) > 0) {
            DoNoteCell(ctx, &at, nullptr, -1);
          }
        }
  }
  UndoEnd(ctx);
  ssFreeRngList(list);
  return KV_NULL;
}
