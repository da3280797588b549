/*
 * Walks the cells of a range from the cursor, tests each one's text against a pattern and, on
 * request, enters the cell again with the matches replaced. FindReplace drives the walk with
 * ssMoveGetNextCell, and matchCell does the work on one cell: it builds the text, searches it with
 * ssFullSearch or ssStrStr, has replaceText splice the result and hands that to LoadCell. The
 * cursor, openCell of the current window, is shared state: a pass starts from it, a match moves
 * it, and LoadCell is called with it set to the cell to be entered. ssSpellGotoText is a separate
 * walk, over a single sheet, that also leaves its result in the cursor.
 */
#include "ssfind.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arrayform.h"
#include "attrpool.h"
#include "cellput.h"
#include "entrysvc.h"
#include "formula.h"
#include "glob.h"
#include "pokemarks.h"
#include "marks.h"
#include "numfmt.h"
#include "objtable.h"
#include "ofruntime.h"
#include "recalc.h"
#include "refstr.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssutil.h"
#include "undo.h"
#include "viewspans.h"
#include "zarray.h"

namespace {

bool isFormulaKind(int kind) { return kind >= SS_KIND_FORM_NUM && kind <= SS_KIND_FORM_LAST; }

// The wildcard match of the pattern from the text's start; the matched length, or
// -1 when it does not match there.
int globPrefix(SSX* ctx, int caseFlag, const char* text, const char* pattern) {
  // The fourth field is 1 here and 0 in ssFullSearch, which is what separates a match at the
  // text's start from a match of the whole text. The case flag is turned round on its way into the
  // record.
  GlobMatchRec rec{text, pattern, caseFlag ? 0 : 1, 1, 0};
  return SSGlobStrCmp(ctx, &rec) ? rec.matched : -1;
}

// What a pass over the cells asks of each row and column, asked once a line: whether
// the view shows it and whether it is a title.
class LineLooks {
 public:
  // The tables hold one byte for each row and column, not one for each cell, so memory grows with
  // the sides of the range and not its area. An inverted range gives empty tables, and visible
  // then takes its direct path.
  LineLooks(SSX* ctx, const Rng& range)
      : ctx_(ctx),
        view_(ctx->curWin ? ctx->curWin->view : 0),
        firstRow_(range.row1),
        firstCol_(range.col1),
        rows_(size_t(std::max(0, range.row2 - range.row1 + 1))),
        cols_(size_t(std::max(0, range.col2 - range.col1 + 1))) {}

  bool visible(const Coord& at) {
    // A pass may start outside its range (a cursor past the document's last cell).
    const int row = at.row - firstRow_, col = at.col - firstCol_;
    if (row < 0 || col < 0 || size_t(row) >= rows_.size() || size_t(col) >= cols_.size())
      return isCellReallyVisible(ctx_, &at, view_);
    const uint8_t r = look(rows_, row, at.row, true);
    const uint8_t c = look(cols_, col, at.col, false);
    // A cell counts as visible when both its row and its column are shown, or when either of them
    // is a title.
    return ((r & c & kShown) != 0) || ((r | c) & kTitle) != 0;
  }

 private:
  static constexpr uint8_t kKnown = 1, kShown = 2, kTitle = 4;

  uint8_t look(std::vector<uint8_t>& lines, int index, int line, bool isRow) {
    uint8_t& b = lines[size_t(index)];
    // Zero means not asked yet. kKnown is set in every stored answer, so a line that is neither
    // shown nor a title is stored as 1 and is not asked again.
    if (!b) {
      const bool shown = isRow ? RowVisible(ctx_, line, view_) : ColVisible(ctx_, line, view_);
      const bool title = isRow ? IsTitleRow(ctx_, line, view_) : IsTitleCol(ctx_, line, view_);
      b = uint8_t(kKnown | (shown ? kShown : 0) | (title ? kTitle : 0));
    }
    return b;
  }

  SSX* ctx_;
  uint32_t view_;
  int firstRow_, firstCol_;
  std::vector<uint8_t> rows_, cols_;
};

// The cell's search text with the document's number symbols taken by the caller.
void cellSearchText(SSX* ctx, const NumFmtSymbols& sym, char* out, uint32_t cellId, int kind, int displayed) {
  out[0] = 0;
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c) return;
  // The displayed flag goes before the kind. Without it the text depends on the kind: numbers are
  // formatted here except in two styles, text up to error kinds use the display string, and
  // formulas give their formula text. A missing cell or another kind leaves the empty string set
  // at the start.
  if (displayed) {
    NewDspStr(ctx, cellId, c, -1, out, 0);
    return;
  }
  if (kind == SS_KIND_NUMBER) {
    const int style = SS_GET_CELL_STYLE_CP(ctx, c);
    if (style == 8 || style == 10) {
      NewDspStr(ctx, cellId, c, -1, out, 0);
      return;
    }
    FmtNumber(sym, c->value, style == 4 ? 4 : 16, 15, out, SS_FIND_TEXT + 1, 0);
    return;
  }
  if (kind >= SS_KIND_TEXT && kind <= SS_KIND_ERROR) {
    NewDspStr(ctx, cellId, c, -1, out, 0);
    return;
  }
  if (isFormulaKind(kind)) {
    char text[SS_FIND_TEXT + 1] = "";
    GetDspForm(ctx, c->content, text, c->col(), c->row, c->sheet());
    std::snprintf(out, SS_FIND_TEXT + 1, "%s", text);
  }
}

// replaceCellText with the number symbols taken once for a whole pass.
int matchCell(SSX* ctx, const NumFmtSymbols& sym, int replace, uint32_t cellId, const char* pattern,
              const char* replacement, int wholeCell, int caseFlag, const Coord* at, int displayed, int wildcards) {
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c || !ctx->curWin) return 0;
  char text[SS_FIND_TEXT + 1];
  cellSearchText(ctx, sym, text, cellId, c->kind, displayed);
  bool match = false;
  if (wholeCell) {
    match = ssFullSearch(ctx, caseFlag, text, pattern, wildcards) == 0;
    if (match && replace) std::snprintf(text, sizeof text, "%s", replacement);
  } else {
    int end = -1;
    const int start = ssStrStr(ctx, caseFlag, text, pattern, wildcards, &end);
    match = start >= 0;
    if (match && replace) replaceText(ctx, text, start, end, pattern, replacement, caseFlag, wildcards);
  }
  if (!match) return 0;
  // The cursor moves on every match, with or without replacement, and stays put when the cell does
  // not match.
  ctx->curWin->openCell = *at;
  if (replace) {
    // A cell of an array formula is entered again as the whole array.
    Rng array{};
    // LoadCell gets no position, so the cursor is put on the array's first cell for the entry and
    // set back to the matched cell after it. arrayEntry is on only around this one call, so that
    // later entries are not taken as arrays.
    if (selectRangeForArrayFormula(ctx, cellId, &array)) {
      ctx->arrayEntry = 1;
      ctx->arraySel = array;
      ctx->curWin->openCell = Coord{array.row1, array.col1, array.sheet1};
    }
    LoadCell(ctx, text);
    ctx->arrayEntry = 0;
    ctx->curWin->openCell = *at;
  }
  return 1;
}

}  // namespace

int isCellReallyVisible(SSX* ctx, const Coord* cell, uint32_t viewId) {
  if (!viewId && ctx->curWin) viewId = ctx->curWin->view;
  return (RowVisible(ctx, cell->row, viewId) && ColVisible(ctx, cell->col, viewId)) ||
         IsCellInTitleArea(ctx, cell, viewId);
}

void getCellStr(SSX* ctx, char* out, uint32_t cellId, int kind, int displayed) {
  cellSearchText(ctx, ssNumFmtSymbols(ctx->symbols), out, cellId, kind, displayed);
}

// The result follows strcmp: 0 is a match, unlike the 1 for success of most functions here.
int ssFullSearch(SSX* ctx, int caseFlag, const char* text, const char* pattern, int wildcards) {
  if (wildcards) {
    GlobMatchRec rec{text, pattern, caseFlag ? 0 : 1, 0, 0};
    return SSGlobStrCmp(ctx, &rec) ? 0 : 1;
  }
  return caseFlag ? std::strcmp(text, pattern) : Astrcmp(text, pattern);
}

int ssStrStr(SSX* ctx, int caseFlag, const char* text, const char* pattern, int wildcards, int* end) {
  *end = -1;
  // An empty pattern matches nowhere. Otherwise it would match at 0 with an end of -1, and
  // replaceText would not move forward.
  if (!*pattern) return -1;
  if (wildcards) {
    for (int i = 0; text[i]; ++i) {
      const int n = globPrefix(ctx, caseFlag, text + i, pattern);
      // A wildcard match of length 0 is passed over, since the end index has to lie at or after
      // the start. A match of 3 characters at index 2 gives start 2 and end 4.
      if (n > 0) {
        *end = i + n - 1;
        return i;
      }
    }
    return -1;
  }
  int start = -1;
  if (caseFlag) {
    const char* p = std::strstr(text, pattern);
    start = p ? int(p - text) : -1;
  } else {
    start = strdexNC(text, pattern);
  }
  if (start >= 0) *end = start + int(std::strlen(pattern)) - 1;
  return start;
}

// The caller passes the first match, and the later ones are searched for here. The search runs on
// the original text after each match, never on inserted text, so a replacement that contains the
// pattern cannot loop. With "aXbX", pattern "X" and replacement "XX", the matches are at 1 and 3
// and the result is "aXXbXX".
int replaceText(SSX* ctx, char* text, int start, int end, const char* pattern, const char* replacement,
                int caseFlag, int wildcards) {
  std::string out;
  int from = 0;
  while (start >= 0) {
    out.append(text + from, size_t(start - from));
    out += replacement;
    from = end + 1;
    if (!text[from]) break;
    int nextEnd = -1;
    const int next = ssStrStr(ctx, caseFlag, text + from, pattern, wildcards, &nextEnd);
    if (next < 0) break;
    start = from + next;
    end = from + nextEnd;
  }
  out += text + from;
  // The length is checked on the finished string before text is written, so a result that is too
  // long changes nothing in the buffer.
  if (out.size() > size_t(SS_FIND_TEXT)) {
    char name[64] = "";
    if (ctx->curWin) getfullstrcord(ctx, name, &ctx->curWin->openCell);
    SSBellMsg(ctx, 20510, name, nullptr);
    return 0;
  }
  std::snprintf(text, SS_FIND_TEXT + 1, "%s", out.c_str());
  return 1;
}

int selectRangeForArrayFormula(SSX* ctx, uint32_t cellId, Rng* out) {
  const CellObj* c = CellPtr(ctx, cellId);
  // Array number 0 means that the cell belongs to no array formula. A slot with a negative first
  // row is not a live range either.
  if (!c || !isFormulaKind(c->kind) || !c->arrayNum || !ctx->doc->arrayRanges) return 0;
  if (int(c->arrayNum) >= zSizeArray(ctx, ctx->doc->arrayRanges)) return 0;
  const auto* slot = static_cast<const Rng*>(ReadArrayP(ctx, ctx->doc->arrayRanges, c->arrayNum));
  if (!slot || slot->row1 < 0) return 0;
  *out = *slot;
  return 1;
}

int replaceCellText(SSX* ctx, int replace, uint32_t cellId, const char* pattern, const char* replacement,
                    int wholeCell, int caseFlag, const Coord* at, int displayed, int wildcards) {
  return matchCell(ctx, ssNumFmtSymbols(ctx->symbols), replace, cellId, pattern, replacement, wholeCell, caseFlag, at,
                   displayed, wildcards);
}

// In row order the column runs fastest, then the row, then the sheet. With rows 0 to 1, columns 0
// to 2 and sheets 0 to 1, the cell after row 0, column 2 is row 1, column 0, and the cell after
// row 1, column 2 of sheet 1 is the first cell of sheet 0.
void ssMoveGetNextCell(const Rng* r, Coord* at, int rowOrder) {
  auto nextSheet = [&] { at->sheet = at->sheet >= r->sheet2 ? r->sheet1 : int16_t(at->sheet + 1); };
  if (rowOrder) {
    if (at->col < r->col2) {
      ++at->col;
      return;
    }
    at->col = r->col1;
    if (at->row < r->row2) {
      ++at->row;
      return;
    }
    at->row = r->row1;
    nextSheet();
  } else {
    if (at->row < r->row2) {
      ++at->row;
      return;
    }
    at->row = r->row1;
    if (at->col < r->col2) {
      ++at->col;
      return;
    }
    at->col = r->col1;
    nextSheet();
  }
}

// The distance in steps of row order, negative when the target comes first; sheets are not
// counted. With columns 0 to 4, going from row 1, column 3 to row 2, column 1 gives -2 + 5 = 3.
int ssMoveGetCellDiff(const Rng* r, const Coord* from, const Coord* to) {
  const int width = r->col2 - r->col1 + 1;
  return (to->col - from->col) - width * (from->row - to->row);
}

int FindReplace(SSX* ctx, int kind, const Rng* given, const char* pattern, const char* replacement, int caseFlag,
                int wholeCell, int rowOrder, int displayed) {
  SSWin* w = ctx->curWin;
  if (!w || !ctx->doc || !pattern) return 0;
  if (!replacement) replacement = "";
  const Rng range = given ? *given
                          : Rng{0, ctx->doc->maxRow, 0, 0, ctx->doc->maxCol, ctx->doc->maxSheet};
  const int wildcards = hasGlobChars(ctx, pattern);
  const Coord start = w->openCell;
  Coord replacedAt = start;
  // Replace here and find next: the cursor cell first, inside its own undo step.
  if (kind == SS_REPLACE_FIND) {
    const uint32_t id = GetCell(ctx, start.col, start.row, start.sheet);
    if (!id) return 0;
    UndoStart(ctx, 27);
    const int replaced = replaceCellText(ctx, 1, id, pattern, replacement, wholeCell, caseFlag, &start, displayed,
                                         wildcards);
    UndoEnd(ctx);
    // When the cursor cell does not match, the command ends here without looking further.
    if (!replaced) return 0;
  }
  if (kind == SS_REPLACE_ALL) UndoStart(ctx, 28);
  const bool inRange = start.row >= range.row1 && start.row <= range.row2 && start.col >= range.col1 &&
                       start.col <= range.col2 && start.sheet >= range.sheet1 && start.sheet <= range.sheet2;
  Coord at = start;
  // Stepping on first makes the cursor cell the last one visited: in a range of 6 cells, the sixth
  // visit is the cursor's own. A cursor outside a given range starts the pass at the range's first
  // cell instead.
  if (!given || inRange)
    ssMoveGetNextCell(&range, &at, rowOrder);
  else
    at = Coord{range.row1, range.col1, range.sheet1};
  // The first factor is widened so that the product of rows, columns and sheets is computed in 64
  // bits.
  const long long total = (long long)(range.row2 - range.row1 + 1) * (range.col2 - range.col1 + 1) *
                          (range.sheet2 - range.sheet1 + 1);
  int done = 0;
  bool found = false;
  const NumFmtSymbols sym = ssNumFmtSymbols(ctx->symbols);
  LineLooks looks(ctx, range);
  for (long long visited = 0; visited < total; ++visited) {
    // The sheet number is checked before it indexes plates, as a range may name sheets past the
    // last one.
    const bool sheetEmpty = at.sheet >= ctx->doc->nPlates || ctx->doc->plates[at.sheet].nCells == 0;
    // Sheets without cells and missing rows are passed over whole.
    if (sheetEmpty) {
      // Counts the cells after this one on the sheet; the loop's own increment counts this one.
      // With rows 0 to 9, columns 0 to 4 and the position at row 2, column 1, that is 7 * 5 + 3 =
      // 38, and 39 with the increment. If visited did not keep step with the position, the pass
      // would end at the wrong cell.
      const long long left = rowOrder ? (long long)(range.row2 - at.row) * (range.col2 - range.col1 + 1) +
                                            (range.col2 - at.col)
                                      : (long long)(range.col2 - at.col) * (range.row2 - range.row1 + 1) +
                                            (range.row2 - at.row);
      visited += left;
      at.row = range.row2;
      at.col = range.col2;
      ssMoveGetNextCell(&range, &at, rowOrder);
      continue;
    }
    // Only row order can skip a missing row, because in column order the next cell lies in another
    // row.
    if (rowOrder && !ssGetRowP(ctx, at.sheet, at.row)) {
      visited += range.col2 - at.col;
      at.col = range.col2;
      ssMoveGetNextCell(&range, &at, rowOrder);
      continue;
    }
    const uint32_t id = GetCell(ctx, at.col, at.row, at.sheet);
    if (id && looks.visible(at)) {
      w->openCell = at;
      // Only replace all replaces in this loop. For replace and find, the replacement is already
      // done and this is a plain search for the next match.
      if (matchCell(ctx, sym, kind == SS_REPLACE_ALL, id, pattern, replacement, wholeCell, caseFlag, &at, displayed,
                    wildcards)) {
        if (kind != SS_REPLACE_ALL) {
          found = true;
          break;
        }
        ++done;
      }
    }
    ssMoveGetNextCell(&range, &at, rowOrder);
  }
  if (kind == SS_REPLACE_ALL) {
    // The step is closed whether or not anything was replaced, so that no open step
    // is left for the next command to fall into.
    UndoEnd(ctx);
    return done > 0;
  }
  if (found) return 1;
  // The replacement before the loop succeeded, so the result is 1 even with no further match, and
  // the cursor goes back to the replaced cell.
  if (kind == SS_REPLACE_FIND) {
    w->openCell = replacedAt;
    return 1;
  }
  w->openCell = start;
  return 0;
}

int ssSpellGotoText(SSX* ctx, char* out, int direction) {
  SSWin* w = ctx->curWin;
  out[0] = 0;
  if (!w) return 0;
  const int sheet = w->openCell.sheet;
  if (sheet < 0 || sheet >= ctx->doc->nPlates) return 0;
  const PlateInfo& p = ctx->doc->plates[sheet];
  const int lastRow = std::max(p.maxRow, p.maxRow2), lastCol = std::max(p.maxCol, p.maxCol2);
  Coord at = w->openCell;
  // Moves one cell in row order over the used area and returns false past either end. Unlike the
  // walk of FindReplace it neither wraps round nor leaves the sheet.
  auto step = [&](int d) {
    if (d > 0) {
      if (++at.col > lastCol) {
        at.col = 0;
        ++at.row;
      }
      return at.row <= lastRow;
    }
    if (--at.col < 0) {
      at.col = int16_t(lastCol);
      --at.row;
    }
    return at.row >= 0;
  };
  int result = 0;
  // Direction 0 tests the cursor cell itself first and then goes forward; 1 and -1 leave the
  // cursor cell before the first test.
  bool ok = direction == 0 || step(direction);
  const int dir = direction < 0 ? -1 : 1;
  while (ok) {
    const uint32_t id = GetCell(ctx, at.col, at.row, at.sheet);
    const CellObj* c = id ? CellPtr(ctx, id) : nullptr;
    if (c && c->kind == SS_KIND_TEXT && isCellReallyVisible(ctx, &at, 0)) {
      char text[SS_FIND_TEXT + 1];
      NewDspStr(ctx, id, c, -1, text, 0);
      // At most 1025 characters go to the checker.
      const size_t n = std::min<size_t>(std::strlen(text), 1025);
      std::memcpy(out, text, n);
      out[n] = 0;
      w->openCell = at;
      result = 1;
      break;
    }
    ok = step(dir);
  }
  // Reached with or without a hit. Without one the cursor has not moved and out is still empty,
  // because the walk uses its own copy of the position.
  ssPokeMarks(ctx);
  return result;
}
