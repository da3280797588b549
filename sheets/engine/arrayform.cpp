/*
 * Keeps the table of ranges in ctx->doc->arrayRanges and the numbers in the cells' arrayNum fields
 * in step. A range is entered first and its number then written into its cells; removal clears the
 * cells and sets the slot's row1 to -1, so that the slot can be filled again or compacted away.
 * Lookups either go from a cell through its number to the slot, or scan the slots from 1 for one
 * that meets a range. The verifier walks the used area and compares both sides, while
 * ssMendArrayTable moves or drops entries whose corner no longer holds their formula.
 */
#include "arrayform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "funcs.h"
#include "ssutil.h"
#include "marks.h"
#include "movefix.h"
#include "objtable.h"
#include "refstr.h"
#include "rngtest.h"
#include "sheetstore.h"
#include "undo.h"
#include "verify.h"
#include "xlt.h"
#include "zarray.h"

namespace {

// Hides deleted slots behind nullptr, so a caller needs one test for both a missing and a deleted
// entry. The pointer leads to the table's own slot: writing through it changes the entry, and
// callers that go on to alter cells copy the range first.
Rng* slotAt(SSX* ctx, int i) {
  auto* slot = static_cast<Rng*>(ReadArrayP(ctx, ctx->doc->arrayRanges, i));
  return slot && slot->row1 >= 0 ? slot : nullptr;
}

// The first live entry the range cuts through (meets without holding it wholly).
int firstCut(SSX* ctx, const Rng* range) {
  // An entry on rows 0 to 2 is cut by a range on rows 1 to 5 of the same column, but not by one on
  // rows 0 to 5, which holds it whole. The result 0 can mean "none" because slot 0 is never
  // examined.
  for (int i = 1, n = zSizeArray(ctx, ctx->doc->arrayRanges); i < n; ++i) {
    const Rng* slot = slotAt(ctx, i);
    if (slot && RngXRng(ctx, slot, range) && !RngInCube(ctx, slot, range)) return i;
  }
  return 0;
}

// Runs f on the existing cells of the range, bounds included, sheet by sheet and then row by row.
// Positions without a cell are passed over and none are created.
template <typename F>
void eachCell(SSX* ctx, const Rng* r, F&& f) {
  for (int s = r->sheet1; s <= r->sheet2; ++s)
    for (int row = r->row1; row <= r->row2; ++row)
      for (int col = r->col1; col <= r->col2; ++col)
        if (CellObj* c = CellPtr(ctx, GetCell(ctx, col, row, s))) f(c, GetCell(ctx, col, row, s));
}

}  // namespace

int addArrayFormulaRange(SSX* ctx, const Rng* range) {
  const uint32_t table = ctx->doc->arrayRanges;
  const int n = zSizeArray(ctx, table);
  for (int i = 1; i < n; ++i) {
    auto* slot = static_cast<Rng*>(ReadArrayP(ctx, table, i));
    // A deleted slot is filled before the table grows; live entries keep their numbers, which
    // their cells hold.
    if (slot && slot->row1 < 0) {
      *slot = *range;
      return i;
    }
  }
  // n counts slot 0 too, so the highest number given out is SS_MAX_ARRAY_FORMULAS itself: at n =
  // 64000 the append still succeeds and returns 64000. That fits the 16 bits of a cell's arrayNum.
  if (n > SS_MAX_ARRAY_FORMULAS) return -1;
  zWriteArray(ctx, table, -1, range);
  return n;
}

// Ignores number 0 and slots already deleted. The cells are left alone, so a caller must clear
// their arrayNum itself, as deleteArrayFormula does.
void deleteArrayFormulaRange(SSX* ctx, int number) {
  Rng* slot = number > 0 ? slotAt(ctx, number) : nullptr;
  if (!slot) return;
  // Has to come before row1 is overwritten, while the slot still holds the whole range.
  NoteArrayFormEntry(ctx, slot, number);
  slot->row1 = -1;
}

int rangeIsArrayFormula(SSX* ctx, const Rng* range) {
  for (int i = 1, n = zSizeArray(ctx, ctx->doc->arrayRanges); i < n; ++i) {
    const Rng* slot = slotAt(ctx, i);
    if (!slot || !RngXRng(ctx, slot, range)) continue;
    if (!RngInCube(ctx, slot, range)) return -1;
    // Only the first corners are compared, so an entry on rows 0 to 2 also matches a larger range
    // on rows 0 to 9 that starts at the same cell.
    if (slot->row1 == range->row1 && slot->col1 == range->col1 && slot->sheet1 == range->sheet1) return i;
  }
  return 0;
}

int loadCellIsEditable(SSX* ctx, const Coord* c) {
  const uint32_t id = GetCell(ctx, c->col, c->row, c->sheet);
  const int index = id ? CellPtr(ctx, id)->arrayNum : 0;
  if (!index) return 1;
  const Rng* slot = slotAt(ctx, index);
  // A number whose slot is deleted, or a document without a current window, counts as not
  // editable.
  if (!slot || !ctx->curWin || !IsMarked(ctx, slot)) return 0;
  const Coord& cur = ctx->curWin->openCell;
  return cur.row == slot->row1 && cur.col == slot->col1 && cur.sheet == slot->sheet1 ? 1 : 0;
}

int deleteArrayFormula(SSX* ctx, uint32_t cellId) {
  const CellObj* c = CellPtr(ctx, cellId);
  const int index = c ? c->arrayNum : 0;
  const Rng* slot = index ? slotAt(ctx, index) : nullptr;
  if (!slot) return 0;
  // The copy keeps the extent at hand for the walk, independent of the slot.
  const Rng r = *slot;
  eachCell(ctx, &r, [&](CellObj* cell, uint32_t) {
    // Cells in the range that carry another number belong to another entry and keep both number
    // and tag.
    if (cell->arrayNum != index) return;
    cell->arrayNum = 0;
    cell->clearFlag(CELL_F_ARRAY_OUT);
  });
  deleteArrayFormulaRange(ctx, index);
  return 1;
}

// With tag 0 only the numbers are rewritten and the other cells keep their tags, which is what
// renumbering needs. Index 0 with a tag detaches the cells.
void refreshArrayFormulaCells(SSX* ctx, const Rng* r, int index, int tag) {
  eachCell(ctx, r, [&](CellObj* cell, uint32_t id) {
    cell->arrayNum = uint16_t(index);
    if (!tag) return;
    if (index) {
      cell->setFlag(CELL_F_ARRAY_OUT);
      SetChanged(ctx, id, -1);
    } else {
      cell->clearFlag(CELL_F_ARRAY_OUT);
    }
  });
  // The loop above tags the first cell along with the rest, so its tag is taken off again here. It
  // holds the formula and must not count as output.
  if (CellObj* first = CellPtr(ctx, GetCell(ctx, r->col1, r->row1, r->sheet1))) first->clearFlag(CELL_F_ARRAY_OUT);
}

// Entry numbers change here, so a number kept by a caller from before the call may afterwards name
// another entry.
void shrinkArrayFormulaTable(SSX* ctx) {
  const uint32_t table = ctx->doc->arrayRanges;
  int from = -1;
  // Going down from the end means a removal shifts only slots already visited. The variable from
  // ends as the lowest number removed: with 2 and 4 deleted out of 1 to 5, 4 goes first, then 2,
  // and old entries 3 and 5 become 2 and 3.
  for (int i = zSizeArray(ctx, table) - 1; i >= 1; --i) {
    const auto* slot = static_cast<const Rng*>(ReadArrayP(ctx, table, i));
    if (!slot || slot->row1 >= 0) continue;
    RmvElement(ctx, table, i);
    from = i;
  }
  if (from < 0) return;
  // Entries below the first gap kept their numbers, so their cells need no visit.
  for (int i = from, n = zSizeArray(ctx, table); i < n; ++i)
    if (const Rng* slot = slotAt(ctx, i)) {
      const Rng r = *slot;
      refreshArrayFormulaCells(ctx, &r, i, 0);
    }
}

void FixArrayFormulaRanges(SSX* ctx, const Rng* source, const Rng* destination) {
  // The shift comes from the first corners alone; a move from row 0 to row 5 turns an entry on
  // rows 2 to 4 into rows 7 to 9.
  const int dr = destination->row1 - source->row1;
  const int dc = destination->col1 - source->col1;
  const int ds = destination->sheet1 - source->sheet1;
  for (int i = 1, n = zSizeArray(ctx, ctx->doc->arrayRanges); i < n; ++i) {
    Rng* slot = slotAt(ctx, i);
    if (!slot || !RngInCube(ctx, slot, source)) continue;
    slot->row1 += dr, slot->row2 += dr;
    slot->col1 = int16_t(slot->col1 + dc), slot->col2 = int16_t(slot->col2 + dc);
    slot->sheet1 = int16_t(slot->sheet1 + ds), slot->sheet2 = int16_t(slot->sheet2 + ds);
    const Rng r = *slot;
    // The formula cell is looked up at the new place, so the cells must have been moved before
    // this call. Only a formula with CELL_F_OBS gets its output cells tagged and marked changed;
    // otherwise just the numbers are written.
    const CellObj* formula = CellPtr(ctx, GetCell(ctx, r.col1, r.row1, r.sheet1));
    refreshArrayFormulaCells(ctx, &r, i, formula && formula->hasFlag(CELL_F_OBS) ? 1 : 0);
  }
}

int GetArrayIndex(SSX* ctx, uint32_t cellId) {
  const CellObj* c = CellPtr(ctx, cellId);
  return c ? c->arrayNum : 0;
}

int getArrayDex(SSX* ctx, const Coord* c) { return GetArrayIndex(ctx, GetCell(ctx, c->col, c->row, c->sheet)); }

int RangeContainsArrayOutput(SSX* ctx, const Rng* range, char* text) {
  const int i = firstCut(ctx, range);
  if (i && text) getrngstr(ctx, text, slotAt(ctx, i));
  return i;
}

// Unlike RangeContainsArrayOutput this also counts entries lying wholly inside the range.
int RngXArrayFormulaRngs(SSX* ctx, const Rng* range) {
  for (int i = 1, n = zSizeArray(ctx, ctx->doc->arrayRanges); i < n; ++i) {
    const Rng* slot = slotAt(ctx, i);
    if (slot && RngXRng(ctx, slot, range)) return 1;
  }
  return 0;
}

int ssCheckArrayFormulas(SSX* ctx, const Rng* range, const Rng* second, char* text) {
  // A given second range replaces the first one entirely; the first is then not tested.
  const int i = firstCut(ctx, second ? second : range);
  if (!i) return 1;
  const Rng* slot = slotAt(ctx, i);
  const Coord corner{slot->row1, slot->col1, slot->sheet1};
  if (text) getstrcord(ctx, text, &corner);
  return 0;
}

void quickTagOutputCells(SSX* ctx) {
  for (int i = 1, n = zSizeArray(ctx, ctx->doc->arrayRanges); i < n; ++i) {
    const Rng* slot = slotAt(ctx, i);
    if (!slot) continue;
    const Rng r = *slot;
    eachCell(ctx, &r, [&](CellObj* cell, uint32_t id) {
      cell->arrayNum = uint16_t(i);
      // The formula cell gets its number but no output tag, and is not marked changed.
      if (cell->col() == r.col1 && cell->row == r.row1 && cell->sheet() == r.sheet1) return;
      cell->setFlag(CELL_F_ARRAY_OUT);
      // In calcMode 1 the tags are still set, but the cells are not marked changed.
      if (ctx->doc->calcMode != 1) SetChanged(ctx, id, -1);
    });
  }
}

int CellNotOutputCell(SSX* ctx, uint32_t cellId, int, char* text) {
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c || !c->arrayNum) return 1;
  const Rng* slot = slotAt(ctx, c->arrayNum);
  if (!slot) return 1;
  // The formula cell is the formula at the entry's first corner.
  const Coord corner{slot->row1, slot->col1, slot->sheet1};
  // Standing on the corner is not enough: kinds below SS_KIND_NUMBER are the formulas, and a plain
  // value found there is still reported as an output cell.
  if (c->kind < SS_KIND_NUMBER && c->col() == corner.col && c->row == corner.row && c->sheet() == corner.sheet)
    return 1;
  if (text) getstrcord(ctx, text, &corner);
  return 0;
}

int CellIsEditable(SSX*, uint32_t) { return 1; }

int SelectArrayOutPutRange(SSX* ctx, const Coord* at) {
  for (int i = 1, n = zSizeArray(ctx, ctx->doc->arrayRanges); i < n; ++i) {
    const Rng* slot = slotAt(ctx, i);
    if (!slot || !CoordInRng(ctx, at, slot)) continue;
    const Rng r = *slot;
    // The mark, the window's current cell and the text for the dialogs all come from the same copy
    // of the range.
    PutMark(ctx, &r);
    SSWin* w = ctx->curWin;
    if (w) {
      ssUnHighlightCursorDescs(ctx, w);
      w->openCell.row = r.row1;
      w->openCell.col = r.col1;
    }
    UnDrawOpen(ctx, 1);
    DspMarked(ctx);
    DrawOpen(ctx, 1);
    char text[96] = {};
    getfullrngstr(ctx, text, &r);
    ssPokeDialogs(ctx, 10301, text);
    return 1;
  }
  return 0;
}

void ClearTaggedArrayCells(SSX* ctx, int index) {
  const Rng* slot = index > 0 ? slotAt(ctx, index) : nullptr;
  // A missing entry is a fault here, whereas deleteArrayFormulaRange passes over it silently. The
  // cells' numbers stay as they are; only tags are cleared.
  if (!slot) {
    SSFault(ctx, __FILE__, __LINE__);
    return;
  }
  Rng r = *slot;
  r.sheet2 = r.sheet1;
  eachCell(ctx, &r, [](CellObj* cell, uint32_t) { cell->clearFlag(CELL_F_ARRAY_OUT); });
}

namespace {

// One consistency test of the table over the used area; the first fault's message
// goes to text.
struct ArrayCheck {
  SSX* ctx;
  // Selects the rules, 1 to 4. Tests 1 and 2 look at every numbered cell, test 3 at cells with
  // CELL_F_OBS, and test 4 at tagged cells that are not formulas.
  int test;
  std::string text;

  std::string msg(int number) {
    char buf[256] = {};
    Get_String(number, buf, sizeof buf);
    return buf;
  }
  std::string cellText(const Coord& c) {
    char buf[40] = {};
    getstrcord(ctx, buf, &c);
    return buf;
  }
  std::string rangeText(const Rng& r) {
    char buf[96] = {};
    getrngstr(ctx, buf, &r);
    return buf;
  }
  // "%s %s": a message and a cell.
  int fail(int number, const Coord& c) {
    text = msg(number) + " " + cellText(c);
    return 0;
  }
  // "%s: %s %s": a message, the cell and its entry's range.
  int failOutside(const Coord& c, const Rng& r) {
    text = msg(20555) + ": " + cellText(c) + " " + rangeText(r);
    return 0;
  }
  // "%s %s %s": a message, the cell and the formula cell.
  int failIndex(const Coord& c, const Coord& formula) {
    text = msg(20554) + " " + cellText(c) + " " + cellText(formula);
    return 0;
  }

  static bool isFormula(const CellObj* c) { return c && c->kind < SS_KIND_NUMBER; }

  // Every cell of the range (or of its sheet when given) that exists carries the
  // index; with tags, every one but the formula cell is tagged and the formula cell
  // is not. Missing cells fail only with mustExist.
  int rangeCells(const Rng& range, int index, bool tags, bool mustExist, int sheet) {
    Rng r = range;
    // The sheet value -1 walks all sheets of the entry.
    if (sheet >= 0) r.sheet1 = r.sheet2 = int16_t(sheet);
    for (int s = r.sheet1; s <= r.sheet2; ++s)
      for (int row = r.row1; row <= r.row2; ++row)
        for (int col = r.col1; col <= r.col2; ++col) {
          const Coord at{row, int16_t(col), int16_t(s)};
          const CellObj* c = CellPtr(ctx, GetCell(ctx, col, row, s));
          if (!c) {
            if (mustExist) return fail(20554, at);
            continue;
          }
          if (c->arrayNum != index) return fail(20554, at);
          if (!tags) continue;
          // Compared with the full range and not the narrowed copy: on a later sheet of the entry
          // no cell is the formula cell, so each must be tagged there.
          const bool first = s == range.sheet1 && row == range.row1 && col == range.col1;
          if (first && c->hasFlag(CELL_F_ARRAY_OUT)) {
            text = std::string(XLT("needs recalc set for formula cell")) + " " + cellText(at);
            return 0;
          }
          if (!first && !c->hasFlag(CELL_F_ARRAY_OUT)) return fail(20589, at);
        }
    return 1;
  }

  int check(const CellObj* c, const Coord& at) {
    const int index = c->arrayNum;
    if (test == 3 && !c->hasFlag(CELL_F_OBS)) return 1;
    if (test == 4 && (c->kind < SS_KIND_NUMBER || !c->hasFlag(CELL_F_ARRAY_OUT))) return 1;
    // A cell without a number is fine unless it is tagged as output, since a tag needs an entry to
    // refresh from.
    if (!index) return test == 4 ? fail(20551, at) : 1;
    // The number is held against the table size before the slot is read, so a number past the end
    // is reported as a missing entry.
    const Rng* slot = index < zSizeArray(ctx, ctx->doc->arrayRanges) ? slotAt(ctx, index) : nullptr;
    if (!slot) return fail(20551, at);
    const Rng r = *slot;
    const Coord corner{r.row1, r.col1, r.sheet1};
    const bool inside = CoordInRng(ctx, &at, &r);
    if (test == 3) {
      // A cell with CELL_F_OBS must itself be the first corner of its entry.
      if (!CoordInCoord(ctx, &at, &corner)) return failOutside(at, r);
      return rangeCells(r, index, true, false, at.sheet);
    }
    if ((test == 1 || test == 4) && !inside) return failOutside(at, r);
    const CellObj* formula = CellPtr(ctx, GetCell(ctx, r.col1, r.row1, r.sheet1));
    if (!isFormula(formula)) return fail(20552, corner);
    if (formula->arrayNum != index) return failIndex(at, corner);
    if (test == 1) return rangeCells(r, index, false, false, at.sheet);
    if (test == 2) return inside ? 1 : failOutside(at, r);
    if (!formula->hasFlag(CELL_F_OBS)) return fail(20598, corner);
    // The strictest walk: all sheets, every cell present, numbered and correctly tagged.
    return rangeCells(r, index, true, true, -1);
  }
};

int TestArrayFormulas(SSX* ctx, ArrayCheck& check) {
  const SSDoc* d = ctx->doc;
  // The fields run row1, row2, col1, sheet1, col2, sheet2. Negative maxima are raised to 0, so an
  // empty document still gives a valid range of one cell.
  const Rng used{0, std::max<int32_t>(d->maxRow, 0), 0, 0, int16_t(std::max<int>(d->maxCol, 0)),
                 int16_t(std::max<int>(d->maxSheet, 0))};
  return RngAction(
      ctx, &used,
      [](SSX* x, uint32_t id, const Coord* at, void* p) { return static_cast<ArrayCheck*>(p)->check(CellPtr(x, id), *at); },
      &check);
}

}  // namespace

// The first failing test ends the run, and its message is cut to fit size. On success text is not
// written.
int VfyArrayFormulas(SSX* ctx, char* text, size_t size) {
  for (int test = 1; test <= 4; ++test) {
    ArrayCheck check{ctx, test, {}};
    if (TestArrayFormulas(ctx, check)) continue;
    if (text && size) std::snprintf(text, size, "%s", check.text.c_str());
    return 0;
  }
  return 1;
}

void ssMendArrayTable(SSX* ctx) {
  for (int i = 1, n = zSizeArray(ctx, ctx->doc->arrayRanges); i < n; ++i) {
    Rng* slot = slotAt(ctx, i);
    if (!slot) continue;
    const CellObj* corner = CellPtr(ctx, GetCell(ctx, slot->col1, slot->row1, slot->sheet1));
    if (corner && corner->kind < SS_KIND_NUMBER && corner->arrayNum == i) continue;
    struct Find {
      int index;
      Coord at;
      bool found;
    } find{i, {}, false};
    // The search must run before the old cells are cleared: a formula cell still inside the old
    // range would otherwise lose its number and not be found. Returning 0 ends the walk at the
    // first match.
    SSaction(
        ctx,
        [](SSX* x, uint32_t id, const Coord* c, void* p) {
          auto* f = static_cast<Find*>(p);
          const CellObj* cell = CellPtr(x, id);
          if (cell->kind >= SS_KIND_NUMBER || cell->arrayNum != f->index) return 1;
          f->at = *c;
          f->found = true;
          return 0;
        },
        &find);
    const Rng old = *slot;
    // The cells that carry the index where the entry stood lose it.
    eachCell(ctx, &old, [&](CellObj* cell, uint32_t) {
      if (cell->arrayNum != i) return;
      cell->arrayNum = 0;
      cell->clearFlag(CELL_F_ARRAY_OUT);
    });
    slot = slotAt(ctx, i);
    if (!find.found) {
      slot->row1 = -1;
      continue;
    }
    // Same extent at the new corner: an old entry on rows 2 to 4 whose formula turns up at row 7
    // becomes rows 7 to 9. Its cells are numbered after the old ones were cleared, so an overlap
    // ends up with the number.
    const Rng moved{find.at.row, find.at.row + old.row2 - old.row1, find.at.col, find.at.sheet,
                    int16_t(find.at.col + old.col2 - old.col1), int16_t(find.at.sheet + old.sheet2 - old.sheet1)};
    *slot = moved;
    refreshArrayFormulaCells(ctx, &moved, i, 1);
  }
}
