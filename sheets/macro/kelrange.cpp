// Range state over whole rows and columns stays cheap: the used part of a range is
// read cell by cell, what lies beyond it only through its row and column formats.
#include "kelrange.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "attrpool.h"
#include "colortab.h"
#include "entrysvc.h"
#include "kelcall.h"
#include "kelcells.h"
#include "movefix.h"
#include "refparse.h"
#include "refstr.h"
#include "rowcol.h"
#include "sheetstore.h"
#include "ssloop.h"
#include "uisvc.h"
#include "zarray.h"
#include "xlt.h"
#include "ssmacrohooks.h"

// A result of 0 means the text passed. Any other result is itself the message number to raise, so
// callers that get control back may go on to read the text.
void ssKelVfyLocation(SSX* ctx, const char* text, int kind, int count) {
  if (const int number = VfyPrompt(ctx, kind, text, count); number != 0) SSKelAbort(ctx, number, text, nullptr);
}

void ssKelThrowSheetLockError(SSX* ctx, int sheet) {
  char message[128];
  // A number outside the document's sheets, such as -1, takes the message without a sheet name,
  // because there would be no sheet to look up.
  if (sheet >= 0 && sheet < ctx->doc->nPlates) {
    char prefix[40] = "";
    getplatestr(ctx, prefix, sheet, 1);
    std::snprintf(message, sizeof message, XLT("Sheet %s is locked"), prefix);
  } else {
    std::snprintf(message, sizeof message, "%s", XLT("Sheet is locked"));
  }
  SSKelAbort(ctx, 1, nullptr, message);
}

void ssKelCheckSheetLock(SSX* ctx, const Rng* r) {
  // The range is held to existing sheets on both sides. The first locked sheet raises the error
  // and control does not come back, so later sheets are not looked at.
  for (int s = std::max<int>(r->sheet1, 0); s <= r->sheet2 && s < ctx->doc->nPlates; ++s)
    if (isSheetLocked(ctx, s)) ssKelThrowSheetLockError(ctx, s);
}

void ssKelRedisplay(SSX* ctx) { ssLoopState(ctx).displayDirty = true; }

void ssKelRepaintAll(SSX* ctx) {
  ssKelRedisplay(ctx);
  ctx->platesStale = 1;
}

namespace {

// The values stand in the field order of SSRangeState, and stateOf fills its record in the same
// order. A field that is moved or added has to be changed in all three places.
constexpr SSRangeState kDiffer{3, 3, 7, 255, 255, 255, 255, 7, 7, 3, 255, 3, 3};

// An index of 0 or below stands for the default format. The two-state parts are brought to exactly
// 0 or 1, so that equal states compare equal and cannot be mistaken for the "differ" value 3.
SSRangeState stateOf(SSX* ctx, int index) {
  if (index <= 0) index = ctx->defaultAttr;
  return {SS_GET_BOLD_DEX(ctx, index) ? 1 : 0, SS_GET_ITALIC_DEX(ctx, index) ? 1 : 0, SS_GET_ULINE_DEX(ctx, index),
          SS_GET_FACE_DEX(ctx, index), SS_GET_FSIZE_DEX(ctx, index), SS_GET_STYLE_DEX(ctx, index),
          SS_GET_PREC_DEX(ctx, index), SS_GET_HALIGN_DEX(ctx, index), SS_GET_VALIGN_DEX(ctx, index),
          SS_GET_WRAP_TEXT_DEX(ctx, index) ? 1 : 0, SS_GET_COLOR_DEX(ctx, index), SS_GET_PROT_DEX(ctx, index) ? 1 : 0,
          SS_GET_VISIB_DEX(ctx, index) ? 1 : 0};
}

// The mixed-attribute accumulator: the first set fed, and which parts differed.
struct Mixed {
  bool first = true;
  SSRangeState values{};
  bool differs[13] = {};
  int lastIndex = -1;  // an index equal to the last one fed cannot differ again
  SSX* ctx;
  explicit Mixed(SSX* c) : ctx(c) {}
  void feed(int index) {
    // Done before the comparison with the last index, so that 0 and the default's own index count
    // as the same format.
    if (index <= 0) index = ctx->defaultAttr;
    if (index == lastIndex) return;
    lastIndex = index;
    const SSRangeState s = stateOf(ctx, index);
    if (first) {
      values = s;
      first = false;
      return;
    }
    // Walks the record as 13 consecutive numbers starting at bold. This works because SSRangeState
    // holds nothing but int32_t fields; a field of another type would break it.
    const int32_t* a = &values.bold;
    const int32_t* b = &s.bold;
    for (int i = 0; i < 13; ++i)
      if (a[i] != b[i]) differs[i] = true;
  }
  // A part that differed is written as its value from kDiffer, the rest as first fed. Bold 1
  // followed by bold 0 gives 3, while an equal font size in both stays as it is.
  void write(SSRangeState* out) const {
    int32_t* o = &out->bold;
    const int32_t* v = &values.bold;
    const int32_t* d = &kDiffer.bold;
    for (int i = 0; i < 13; ++i) o[i] = differs[i] ? d[i] : v[i];
  }
};

// Every row or column format of the sheet whose key lies in [first, last].
template <typename F>
void forFormats(SSX* ctx, int sheet, int isRow, int first, int last, F&& f) {
  if (sheet >= ctx->doc->nPlates || !ctx->doc->plates[sheet].formats) return;
  PlateFormats* pf = ctx->doc->plates[sheet].formats;
  for (RowColBucket* b : isRow ? pf->rows : pf->cols) {
    if (!b) continue;
    // The low 15 bits hold the number of entries. The top bit is masked off, or the loop would run
    // far past the end.
    const int n = b->countSorted & 0x7FFF;
    for (int i = 0; i < n; ++i)
      if (b->entries[i].key >= first && b->entries[i].key <= last) f(b->entries[i]);
  }
}

// A part of a range beyond the used area: its row and column formats, and the
// default once when some of its places neither gives a format.
void feedRemainder(SSX* ctx, Mixed& m, const Rng& r, int sheet) {
  long rows = 0, cols = 0;
  forFormats(ctx, sheet, 1, r.row1, r.row2, [&](const RowColFormat& e) {
    if (e.attr) {
      m.feed(e.attr);
      ++rows;
    }
    // A row format can also carry a list by column. In it 0 means no entry and 1 stands for the
    // default format; columns from listCount on have no entry.
    for (int c = r.col1; c <= r.col2 && c < e.listCount; ++c)
      if (e.list[c]) m.feed(e.list[c] == 1 ? ctx->defaultAttr : e.list[c]);
  });
  forFormats(ctx, sheet, 0, r.col1, r.col2, [&](const RowColFormat& e) {
    if (e.attr) {
      m.feed(e.attr);
      ++cols;
    }
  });
  // The default is fed when at least one row and at least one column have no format, because the
  // place where they cross then has none either. With 100 rows in the part and all 100 formatted,
  // no such place exists.
  if (rows < long(r.row2) - r.row1 + 1 && cols < long(r.col2) - r.col1 + 1) m.feed(ctx->defaultAttr);
}

void feedRange(SSX* ctx, Mixed& m, const Rng& range) {
  const SSDoc* d = ctx->doc;
  // Sheets past the last used one are not visited, but sheet 0 is, even in an empty document.
  for (int s = std::max<int>(range.sheet1, 0); s <= range.sheet2 && s <= std::max<int>(d->maxSheet, 0); ++s) {
    Rng r = range;
    r.sheet1 = r.sheet2 = int16_t(s);
    // A single cell is read directly even when it lies beyond the used area. Larger ranges are cut
    // to that area here, and the rest goes to feedRemainder.
    const bool single = r.row1 == r.row2 && r.col1 == r.col2;
    const int lastRow = single ? r.row2 : std::min<int>(r.row2, d->maxRow);
    const int lastCol = single ? r.col2 : std::min<int>(r.col2, d->maxCol);
    for (int row = std::max(r.row1, 0); row <= lastRow; ++row) {
      // The row's cells are read in place: a range state can visit every cell of a sheet.
      zArrayHdr* cells = ssGetRowP(ctx, s, row);
      const uint32_t* ids = cells ? ArrayIds(cells) : nullptr;
      const int count = cells ? cells->count : 0;
      for (int col = std::max<int>(r.col1, 0); col <= lastCol; ++col) {
        // A row's array may be shorter than the range is wide. Columns past its count are empty
        // cells and take the format worked out for an empty place.
        const uint32_t id = col < count ? ids[col] : 0;
        if (id) {
          m.feed(CellPtr(ctx, id)->attr);
        } else {
          const Coord at{row, int16_t(col), int16_t(s)};
          m.feed(getEmptyCellDex(ctx, &at));
        }
      }
    }
    if (single) continue;
    // With the used area ending at row 9 and column 4, a range of rows 0 to 19 and columns 0 to 9
    // splits in three: its cells up to row 9 and column 4, columns 5 to 9 over all 20 rows, and
    // rows 10 to 19 of columns 0 to 4.
    if (lastCol < r.col2) {
      Rng right = r;
      right.col1 = int16_t(std::max<int>(r.col1, lastCol + 1));
      feedRemainder(ctx, m, right, s);
    }
    // The lower part stops at lastCol because the right part already reaches down to the last row.
    // When the range starts right of the used area, the right part covers it whole and this one is
    // skipped.
    if (lastRow < r.row2 && lastCol >= r.col1) {
      Rng below = r;
      below.row1 = std::max<int>(r.row1, lastRow + 1);
      below.col2 = int16_t(lastCol);
      feedRemainder(ctx, m, below, s);
    }
  }
}

// Takes either the text itself or an array with the text in slot 0. The caller owns the list and
// has to free it. On failure it is freed here first, since the error does not return.
SSRngList* listOf(SSX* ctx, KelData args) {
  const char* text = KvIsArray(args) ? KvStrPtrFromArray(args, 0) : KvStrPtrFromDataPtr(args);
  SSRngList* list = ssConRngStr(ctx, text);
  if (!list || list->count == 0) {
    ssFreeRngList(list);
    SSKelAbort(ctx, 20576, text, nullptr);
  }
  return list;
}

}  // namespace

void ssGetRangeState(SSX* ctx, const SSRngList* list, SSRangeState* out) {
  Mixed m(ctx);
  m.feed(ctx->defaultAttr);
  // Starts the accumulator afresh, so the default fed above does not count as a format of the
  // range.
  m.first = true;
  m.lastIndex = -1;
  for (int i = 0; list && i < list->count; ++i) feedRange(ctx, m, list->ranges[i]);
  // No format was fed, as with a null or empty list, so the default's state is reported.
  if (m.first) m.feed(ctx->defaultAttr);
  m.write(out);
}

namespace {

struct Style {
  int style, precision, hidden;
};
Style styleOf(SSX* ctx, int index) {
  if (index <= 0) index = ctx->defaultAttr;
  return {SS_GET_STYLE_DEX(ctx, index), SS_GET_PREC_DEX(ctx, index), SS_GET_VISIB_DEX(ctx, index) ? 1 : 0};
}
// The style of a whole row or column range: its first row's or column's format.
Style rowColStyle(SSX* ctx, const Rng& r, int type) {
  // Type 1 looks up the row's format, other types the column's. A missing one passes 0 on, which
  // styleOf turns into the default.
  const RowColFormat* f = ssGetRowColFormat(ctx, r.sheet1, type == 1 ? r.row1 : r.col1, type == 1 ? 1 : 0);
  return styleOf(ctx, f ? f->attr : 0);
}
Style placeStyle(SSX* ctx, int col, int row, int sheet) {
  if (const uint32_t id = GetCell(ctx, col, row, sheet)) return styleOf(ctx, CellPtr(ctx, id)->attr);
  const Coord at{row, int16_t(col), int16_t(sheet)};
  return styleOf(ctx, getEmptyCellDex(ctx, &at));
}

}  // namespace

void GetRangeStyle(SSX* ctx, const SSRngList* list, int* style, int* precision, int* hidden) {
  *style = 0, *precision = 15, *hidden = 0;
  if (!list || list->count == 0) return;
  const SSDoc* d = ctx->doc;
  bool haveFirst = false, beyond = false;
  Style first{};
  for (int i = 0; i < list->count; ++i) {
    // Ranges are checked on a copy, so the caller's list stays as it was given.
    Rng r = list->ranges[i];
    ssVfyRange(ctx, &r);
    const int type = RngRowColType(ctx, &r);
    if (type >= 0 && !beyond) {
      // A whole row or column met before any range reaching past the used area decides.
      const Style s = rowColStyle(ctx, r, type);
      *style = s.style, *precision = s.precision, *hidden = s.hidden;
      return;
    }
    // The first range that reaches past the used area supplies the reference style from its
    // top-left place. From then on a whole row or column no longer decides the result alone.
    if (r.row2 > d->maxRow || r.col2 > d->maxCol) {
      if (!beyond && !haveFirst) {
        first = placeStyle(ctx, r.col1, r.row1, r.sheet1);
        haveFirst = true;
      }
      beyond = true;
    }
  }
  // With no such range, the top-left place of the first range is the reference.
  if (!haveFirst) {
    Rng r = list->ranges[0];
    ssVfyRange(ctx, &r);
    first = placeStyle(ctx, r.col1, r.row1, r.sheet1);
  }
  bool differs[3] = {};
  // Ends early once all three parts are known to differ, because further cells could not change
  // the result.
  for (int i = 0; i < list->count && !(differs[0] && differs[1] && differs[2]); ++i) {
    Rng r = list->ranges[i];
    ssVfyRange(ctx, &r);
    auto compare = [&](const Style& s) {
      differs[0] = differs[0] || s.style != first.style;
      differs[1] = differs[1] || s.precision != first.precision;
      differs[2] = differs[2] || s.hidden != first.hidden;
    };
    if (const int type = RngRowColType(ctx, &r); type >= 0) {
      compare(rowColStyle(ctx, r, type));
      break;
    }
    // RngAction passes its data as a plain pointer to a function without captures, so the
    // comparing closure travels as a std::function behind that pointer. It has to live until the
    // call ends.
    std::function<void(const Style&)> each = compare;
    RngAction(
        ctx, &r,
        [](SSX* x, uint32_t id, const Coord*, void* data) {
          // Places without a cell are skipped, so empty places inside a range do not make the
          // style mixed.
          if (id) (*static_cast<std::function<void(const Style&)>*>(data))(styleOf(x, CellPtr(x, id)->attr));
          return 1;
        },
        &each);
  }
  *style = differs[0] ? 0 : first.style;
  *precision = differs[1] ? 15 : first.precision;
  *hidden = differs[2] ? 0 : first.hidden;
}

int GetRangeProtection(SSX* ctx, const SSRngList* list, int* protect, int* hidden, int, int message) {
  SSRangeState s;
  ssGetRangeState(ctx, list, &s);
  *protect = s.protect;
  *hidden = s.hidden;
  // A mixed range has the value 3 and rings the bell too. A message of 0 keeps the call silent.
  if (message && s.protect) bellmsg(ctx, message);
  return s.protect;
}

int RngContainsProtectedCells(SSX* ctx, const Rng* range) {
  // A list of one is built around the caller's range without copying it. The cast is harmless
  // because the state reader works on its own copies, and this list must not go to ssFreeRngList.
  SSRngList list{1, const_cast<Rng*>(range)};
  SSRangeState s;
  ssGetRangeState(ctx, &list, &s);
  return s.protect;
}

int ssRangeProtected(SSX* ctx, const Rng* range, int message) {
  const int p = RngContainsProtectedCells(ctx, range);
  if (p && message) bellmsg(ctx, message);
  return p;
}

KelData SSGetRangeState(SSX* ctx, KelData args) {
  SSRngList* list = listOf(ctx, args);
  SSRangeState s;
  ssGetRangeState(ctx, list, &s);
  ssFreeRngList(list);
  KelData a = KvMakeArray(10);
  // Macros get 2 for mixed bold, italic and underline, while wrap and the alignments below are
  // passed on with their own "differ" values, 3 and 7.
  a = KvAddIntToArray(a, 0, s.bold == 3 ? 2 : s.bold);
  a = KvAddIntToArray(a, 1, s.italic == 3 ? 2 : s.italic);
  // Underline is split over two slots: 1 gives 1 and 0, 2 gives 0 and 1, and a mixed range gives 2
  // in both.
  a = KvAddIntToArray(a, 2, s.underline == 7 ? 2 : s.underline == 1 ? 1 : 0);
  a = KvAddIntToArray(a, 3, s.underline == 7 ? 2 : s.underline == 2 ? 1 : 0);
  // For a mixed colour, or one without a name, slot 4 stays null. Face and size are left out in
  // the same way when they differ.
  if (s.color != 255) {
    const char* name = s.color == 253 ? XLT("WorkArea Foreground") : SSGetColorNameFromIndex(ctx, s.color);
    if (name) a = KvAddStrToArray(a, 4, name);
  }
  const TypefaceTable& faces = ctx->doc->faceTable;
  if (s.face != 255 && s.face < faces.count && faces.names[s.face]) a = KvAddStrToArray(a, 5, faces.names[s.face]);
  a = KvAddIntToArray(a, 6, s.hAlign);
  if (s.size != 255) a = KvAddIntToArray(a, 7, s.size);
  a = KvAddIntToArray(a, 8, s.wrap);
  a = KvAddIntToArray(a, 9, s.vAlign);
  return a;
}

KelData SSGetRangeProtection(SSX* ctx, KelData args) {
  SSRngList* list = listOf(ctx, args);
  int protect = 0, hidden = 0;
  GetRangeProtection(ctx, list, &protect, &hidden, 0, 0);
  ssFreeRngList(list);
  KelData a = KvMakeArray(2);
  a = KvAddIntToArray(a, 0, protect);
  return KvAddIntToArray(a, 1, hidden);
}

KelData SSGetRangeStyle(SSX* ctx, KelData args) {
  SSRngList* list = listOf(ctx, args);
  int style = 0, precision = 15, hidden = 0;
  GetRangeStyle(ctx, list, &style, &precision, &hidden);
  ssFreeRngList(list);
  KelData a = KvMakeArray(3);
  a = KvAddIntToArray(a, 0, style);
  a = KvAddIntToArray(a, 1, precision);
  return KvAddIntToArray(a, 2, hidden);
}

KelData SSKelGetColorTable(SSX* ctx) {
  const SSColorTable& t = ctx->doc->colorMap;
  KelData a = KvMakeArray(t.count);
  for (int i = 0; i < t.count; ++i) {
    KelData e = KvMakeArray(5);
    e = KvAddStrToArray(e, 0, t.entries[i].name ? t.entries[i].name : "");
    // Slot 0 holds the name, so the four colour parts follow in slots 1 to 4.
    for (int k = 0; k < 4; ++k) e = KvAddIntToArray(e, 1 + k, t.entries[i].cmyk[k]);
    a = KvAddArrayToArray(a, i, e);
  }
  return a;
}

// Dragging a range onto protected cells is refused in the window.
[[maybe_unused]] const bool kRangeProtectedInstalled = (SSMacroHook.rangeProtected = RngContainsProtectedCells, true);
