/*
 * Rewrites formulas and names so that they still point at the right cells when a block is moved,
 * inserted or deleted. MvBegin sets the operation and its dimension; MvPrep then records the
 * blocks and deltas in the one shared MoveState, adjusts the names and goes through the formulas.
 * A formula that needs new registrations is parked as a placeholder number holding its form id.
 * The cells have to be moved after MvPrep and before MvFinish, which turns the placeholders back
 * into formulas. Mv1Names and Mv1RNames flag the names they change, and Mv2Names and Mv2RNames
 * clear those flags afterwards.
 */
#include "movefix.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "arrayform.h"
#include "cellput.h"
#include "names.h"
#include "objtable.h"
#include "rangegrid.h"
#include "recalc.h"
#include "refparse.h"
#include "rowcol.h"
#include "rngtest.h"
#include "shared.h"
#include "sheetstore.h"
#include "tokens.h"
#include "uisvc.h"
#include "undo.h"
#include "zarray.h"

// Chooses the rule MvAdjRange applies: 0 moves corners, non-zero moves whole sides. Names and
// formula ranges both go through it, so they follow the same rule.
int16_t SSMoveUsingRangeSides = 0;

namespace {

// One state for all contexts, so two moves cannot overlap: a second MvBegin would wipe the touched
// list that the first MvFinish still needs.
MoveState gMove;

bool isFormulaKind(int kind) { return kind >= SS_KIND_FORM_NUM && kind <= SS_KIND_FORM_LAST; }

bool insideSheet(int col, int row, int sheet) {
  return col >= 0 && col <= SS_LAST_COL && row >= 0 && row <= SS_LAST_ROW && sheet >= 0 && sheet <= SS_LAST_SHEET;
}

bool sameRng(const Rng& a, const Rng& b) {
  return a.row1 == b.row1 && a.row2 == b.row2 && a.col1 == b.col1 && a.col2 == b.col2 && a.sheet1 == b.sheet1 &&
         a.sheet2 == b.sheet2;
}

void orderRng(Rng* g) {
  if (g->sheet1 > g->sheet2) std::swap(g->sheet1, g->sheet2);
  if (g->row1 > g->row2) std::swap(g->row1, g->row2);
  if (g->col1 > g->col2) std::swap(g->col1, g->col2);
}

// Bounds are inclusive on both ends, and b must be ordered, since a reversed range holds nothing.
bool cornerIn(int col, int row, int sheet, const Rng* b) {
  return col >= b->col1 && col <= b->col2 && row >= b->row1 && row <= b->row2 && sheet >= b->sheet1 &&
         sheet <= b->sheet2;
}

}  // namespace

MoveState& ssMoveState(SSX* ctx) {
  gMove.ctx = ctx;
  return gMove;
}

// Has to come before MvPrep, which reads op and dim but does not set them. The blocks and deltas
// keep their old values until MvPrep fills them in; hasD at 0 keeps a stale D from being used.
void MvBegin(SSX* ctx, int op, int dim) {
  MoveState& m = ssMoveState(ctx);
  m.op = op;
  m.dim = dim;
  m.checkOnly = 0;
  m.refsLost = 0;
  m.moving = 0;
  m.hasD = 0;
  m.touched.clear();
}

// Counts the corners of g, first and last, that lie in x: 0, 1 or 2. A result of 0 does not mean
// the ranges are apart: rows 3 to 12 against a block of rows 6 to 9 give 0, because both corners
// lie outside it.
int get_range_overlap(SSX*, const Rng* g, const Rng* x) {
  return (cornerIn(g->col1, g->row1, g->sheet1, x) ? 1 : 0) + (cornerIn(g->col2, g->row2, g->sheet2, x) ? 1 : 0);
}

// As get_range_overlap, but the last corner is tested on the first sheet of g, so a range over
// several sheets is judged by its first one.
int x_get_range_overlap(SSX*, const Rng* g, const Rng* x) {
  return (cornerIn(g->col1, g->row1, g->sheet1, x) ? 1 : 0) + (cornerIn(g->col2, g->row2, g->sheet1, x) ? 1 : 0);
}

// Shifts just the corners that lie in x, so a range partly in the block stretches or shrinks. With
// x from row 5 down and dr 2, rows 3 to 8 become 3 to 10. The result is the number of corners that
// were in x; at 0 the range is unchanged.
int MvAdjRangeByCorners(SSX* ctx, Rng* g, const Rng* x, int dc, int dr, int ds) {
  const int n = get_range_overlap(ctx, g, x);
  if (n == 0) return 0;
  const bool first = cornerIn(g->col1, g->row1, g->sheet1, x);
  const bool last = cornerIn(g->col2, g->row2, g->sheet2, x);
  if (first) {
    g->row1 += dr;
    g->col1 = int16_t(g->col1 + dc);
    g->sheet1 = int16_t(g->sheet1 + ds);
  }
  if (last) {
    g->row2 += dr;
    g->col2 = int16_t(g->col2 + dc);
    g->sheet2 = int16_t(g->sheet2 + ds);
  }
  // One corner can pass the other: rows 5 to 7 with only row 5 in x and dr 4 give 9 and 7, which
  // are stored as 7 to 9.
  orderRng(g);
  return n;
}

// Moves a side only when both its end cells lie in x, so a block that covers just part of a side
// leaves it where it is. The result is the corner count and can be non-zero although nothing
// moved; callers that must know compare the ranges.
int MvAdjRangeBySides(SSX* ctx, Rng* g, const Rng* x, int dc, int dr, int ds) {
  const int s = g->sheet1;
  auto rowIn = [&](int row) { return cornerIn(g->col1, row, s, x) && cornerIn(g->col2, row, s, x); };
  auto colIn = [&](int col) { return cornerIn(col, g->row1, s, x) && cornerIn(col, g->row2, s, x); };
  const bool top = rowIn(g->row1), bottom = rowIn(g->row2), left = colIn(g->col1), right = colIn(g->col2);
  const int n = x_get_range_overlap(ctx, g, x);
  if (n == 0) return 0;
  // All four corners are in x, so the range travels as a whole, in this case sheets included; the
  // partial cases below never change the sheets.
  if (top && bottom && left && right) {
    g->row1 += dr;
    g->row2 += dr;
    g->col1 = int16_t(g->col1 + dc);
    g->col2 = int16_t(g->col2 + dc);
    g->sheet1 = int16_t(g->sheet1 + ds);
    g->sheet2 = int16_t(g->sheet2 + ds);
    return 2;
  }
  // With a diagonal shift no single side can follow the block and still leave a rectangle over the
  // same cells, so a range that is partly inside stays as it was.
  if (dc && dr) return n;
  if (top && dr) {
    // Moving the top up only enlarges the range. Moving it down needs enough rows: for rows 5 to
    // 10 with x ending at row 9 and dr 4, the top goes to 9 and the bottom to 13, to hold the
    // moved cells. With dr 6 the span of 5 is too short and the range stays.
    if (dr < 0) {
      g->row1 += dr;
    } else if (g->row2 - g->row1 >= dr) {
      g->row1 += dr;
      g->row2 = std::max(g->row2, x->row2 + dr);
    }
  }
  if (bottom && dr) {
    g->row2 += dr;
    // The bottom may not rise above the top: rows 5 to 10 with dr -8 would end at row 2 and are
    // cut to the single row 5.
    if (dr < 0 && g->row2 < g->row1) g->row2 = g->row1;
  }
  if (left && dc) {
    if (dc < 0) {
      g->col1 = int16_t(g->col1 + dc);
    } else if (g->col2 - g->col1 >= dc) {
      g->col1 = int16_t(g->col1 + dc);
      g->col2 = int16_t(std::max<int>(g->col2, x->col2 + dc));
    }
  }
  if (right && dc) {
    if (dc > 0) {
      g->col2 = int16_t(g->col2 + dc);
    } else if (g->col2 - g->col1 >= -dc) {
      g->col2 = int16_t(std::max<int>(g->col2 + dc, g->col1));
    }
  }
  return n;
}

int MvAdjRange(SSX* ctx, Rng* g, const Rng* x, int dc, int dr, int ds) {
  return SSMoveUsingRangeSides ? MvAdjRangeBySides(ctx, g, x, dc, dr, ds) : MvAdjRangeByCorners(ctx, g, x, dc, dr, ds);
}

// Visits the stored cells of the range by sheet, row and column. Bounds are cut to the sizes of
// the arrays, so a whole-sheet range costs no more than what is stored, and empty slots are
// skipped. An action that returns 0 ends the walk, and so does the result.
int RngAction(SSX* ctx, const Rng* r, CellAction action, void* data) {
  SSDoc* d = ctx->doc;
  for (int s = std::max<int>(r->sheet1, 0); s <= r->sheet2 && s < SS_SHEET_TABLE; ++s) {
    const uint32_t sheet = d->sheets[s];
    if (!ArrayHdr(ctx, sheet)) continue;
    const int lastRow = std::min<int>(r->row2, zSizeArray(ctx, sheet) - 1);
    for (int row = std::max(r->row1, 0); row <= lastRow; ++row) {
      const uint32_t rowId = zReadArray(ctx, sheet, nullptr, row, nullptr);
      if (!ArrayHdr(ctx, rowId)) continue;
      const int lastCol = std::min<int>(r->col2, zSizeArray(ctx, rowId) - 1);
      for (int col = std::max<int>(r->col1, 0); col <= lastCol; ++col) {
        const uint32_t id = zReadArray(ctx, rowId, nullptr, col, nullptr);
        if (!id) continue;
        const Coord c{row, int16_t(col), int16_t(s)};
        if (!action(ctx, id, &c, data)) return 0;
      }
    }
  }
  return 1;
}

int SSaction(SSX* ctx, CellAction action, void* data) {
  // The fields run first row, last row, first column, first sheet, last column, last sheet. The
  // sheet bound is the end of the table, not SS_LAST_SHEET, so the table's sheets beyond the
  // user's are visited too.
  const Rng all{0, SS_LAST_ROW, 0, 0, SS_LAST_COL, SS_SHEET_TABLE - 1};
  return RngAction(ctx, &all, action, data);
}

// Goes over the stored cells first, then over places that have a format but no cell; for those the
// action gets id 0 and must work from the coordinate alone.
int RngActionAll(SSX* ctx, const Rng* r, CellAction action, void* data) {
  if (!RngAction(ctx, r, action, data)) return 0;
  const int lastSheet = std::min<int>(r->sheet2, std::max<int>(ctx->doc->nPlates - 1, 0));
  for (int s = std::max<int>(r->sheet1, 0); s <= lastSheet && s <= SS_LAST_SHEET; ++s) {
    if (!ctx->doc->plates || !ctx->doc->plates[s].formats) continue;
    for (int row = std::max(r->row1, 0); row <= std::min(r->row2, SS_LAST_ROW); ++row) {
      const RowColFormat* e = ssGetRowColFormat(ctx, s, row, 1);
      if (!e || !e->list) continue;
      const int lastCol = std::min<int>(r->col2, e->listCount - 1);
      for (int col = std::max<int>(r->col1, 0); col <= lastCol; ++col) {
        if (!e->list[col] || GetCell(ctx, col, row, s)) continue;
        const Coord c{row, int16_t(col), int16_t(s)};
        if (!action(ctx, 0, &c, data)) return 0;
        // The action may have changed the row's formats, so the entry is fetched again before the
        // next column; if the list is gone, the row ends here.
        e = ssGetRowColFormat(ctx, s, row, 1);
        if (!e || !e->list) break;
      }
    }
  }
  return 1;
}

int SSactionAll(SSX* ctx, CellAction action, void* data) {
  const Rng all{0, SS_LAST_ROW, 0, 0, SS_LAST_COL, SS_SHEET_TABLE - 1};
  return RngActionAll(ctx, &all, action, data);
}

// Returns 0 when the copy fails. The copy starts with no users, so whoever stores it must count
// itself in. The walk ends at the end token, at an unknown kind or where a token would run past
// the object's size.
uint32_t FormulaObjCopy(SSX* ctx, uint32_t formId) {
  const uint32_t copy = objCopy(ctx, formId);
  auto* f = static_cast<FormObj*>(ObjPtr(ctx, copy));
  if (!f) return 0;
  f->refs = 0;
  for (int32_t at = FORM_TOKENS_AT;;) {
    f = static_cast<FormObj*>(ObjPtr(ctx, copy));
    auto* t = reinterpret_cast<unsigned char*>(f) + at;
    if (at + 4 > f->size) break;
    const int kind = TokWord(t, 0);
    if (kind == ZTK_END || kind < 0 || kind >= ZTK_KINDS) break;
    const int size = kind == ZTK_PART ? 4 : ZtkSizes[kind];
    if (at + size > f->size) break;
    if (kind == ZTK_COMMENT || kind == ZTK_TEXT) strcopy(ctx, TokLong(t, 4));
    else if (kind == ZTK_ARRAY) SetTokLong(t, 4, ssAddArrayConst(ctx, KvCopyData(ssArrayConst(ctx, TokLong(t, 4)))));
    at += size;
  }
  return copy;
}

namespace {

// A reference part: stored value, absolute flag, the formula cell's own coordinate
// and the move's delta in that dimension.
struct Part {
  int word, absWord, base, delta;
};

// Whether an insert pushes the place (its last corner, on sheets first..last) off
// the sheet: beyond the block that moves, in the inserting dimension.
bool pushedOff(const MoveState& m, int col, int row, int first, int last) {
  const bool onF = first <= m.F.sheet2 && last >= m.F.sheet1;
  if (m.dim == MV_ROWS) return onF && row > m.F.row2;
  if (m.dim == MV_COLS) return onF && col > m.F.col2;
  return last > m.F.sheet2;
}

// The new token of a cell reference for the move, or false when it is unchanged.
// Sets invalid when the reference loses its target.
void fixCellRef(MoveState& m, unsigned char* t, const Coord* c, bool inF, bool* invalid) {
  Coord r;
  CoordFromRef(m.ctx, &r, t, c);
  // In this mode nothing is shifted; the reference is only tested against the bounds of the sheet.
  if (m.checkOnly) {
    *invalid = !insideSheet(r.col, r.row, r.sheet);
    return;
  }
  if (m.op == MV_INSERT && pushedOff(m, r.col, r.row, r.sheet, r.sheet)) {
    *invalid = true;
    return;
  }
  if (m.op == MV_DELETE && m.hasD && cornerIn(r.col, r.row, r.sheet, &m.D)) {
    *invalid = true;
    return;
  }
  const bool inR = cornerIn(r.col, r.row, r.sheet, &m.F);
  const Part parts[3] = {{2, 5, c->col, m.dc}, {3, 6, c->row, m.dr}, {4, 7, c->sheet, m.ds}};
  for (const Part& p : parts) {
    const bool abs = TokWord(t, p.absWord) != 0;
    int v = TokWord(t, p.word);
    // When formula and target move together, an offset still fits and only an absolute part
    // shifts. When only the formula moves, the offset has to make up for it: a formula in row 10
    // with offset -6 reads row 4; moved down 3 to row 13 it needs -9. When only the target moves,
    // both forms shift by the delta.
    if (inF && inR) {
      if (abs) v += p.delta;
    } else if (inF) {
      if (!abs) v -= p.delta;
    } else if (inR) {
      v += p.delta;
    }
    SetTokWord(t, p.word, v);
  }
}

// Takes final absolute places and turns them back into the token's form: first corner in words 2
// to 4, last in 8 to 10, each flag three words further on. Offsets are counted from where the
// formula will stand: for row 4, a formula in row 10 that moves down 3 stores 4 - 10 - 3 = -9.
void writeRangeToken(MoveState& m, unsigned char* t, const Rng& g, const Coord* c, bool inF) {
  const int values[6] = {g.col1, g.row1, g.sheet1, g.col2, g.row2, g.sheet2};
  const int bases[3] = {c->col, int(c->row), c->sheet};
  const int deltas[3] = {m.dc, m.dr, m.ds};
  for (int i = 0; i < 6; ++i) {
    const int word = (i < 3 ? 2 : 8) + i % 3;
    const bool abs = TokWord(t, word + 3) != 0;
    int v = values[i];
    if (!abs) {
      v -= bases[i % 3];
      if (inF) v -= deltas[i % 3];
    }
    SetTokWord(t, word, v);
  }
}

// Rewrites a range reference; invalid when it loses its cells.
void fixRangeRef(MoveState& m, unsigned char* t, const Coord* c, bool inF, bool* invalid) {
  Rng g;
  RngFromRef(m.ctx, &g, t, c);
  if (m.checkOnly) {
    *invalid = !insideSheet(g.col1, g.row1, g.sheet1) || !insideSheet(g.col2, g.row2, g.sheet2);
    return;
  }
  bool adjust = true;
  if (m.op == MV_INSERT) {
    if (pushedOff(m, g.col2, g.row2, g.sheet1, g.sheet2)) {
      *invalid = true;
      return;
    }
  } else if (m.op == MV_DELETE && m.hasD) {
    // With one corner in D the range is cut back to its surviving cells. Deleting rows 6 to 9,
    // rows 3 to 8 become 3 to 5 and need no shift, as they lie before the gap. Rows 7 to 12 become
    // 10 to 12 and are then shifted by -4 to 6 to 8. With both corners in D nothing survives.
    const int n = get_range_overlap(m.ctx, &g, &m.D);
    if (n == 2) {
      *invalid = true;
      return;
    }
    if (n == 1) {
      if (m.dim == MV_ROWS) {
        if (g.row1 < m.D.row1) g.row2 = m.D.row1 - 1, adjust = false;
        else g.row1 = m.D.row2 + 1;
      } else if (m.dim == MV_COLS) {
        if (g.col1 < m.D.col1) g.col2 = int16_t(m.D.col1 - 1), adjust = false;
        else g.col1 = int16_t(m.D.col2 + 1);
      } else {
        if (g.sheet1 < m.D.sheet1) g.sheet2 = int16_t(m.D.sheet1 - 1), adjust = false;
        else g.sheet1 = int16_t(m.D.sheet2 + 1);
      }
    }
  }
  if (adjust) MvAdjRange(m.ctx, &g, &m.F, m.dc, m.dr, m.ds);
  writeRangeToken(m, t, g, c, inF);
}

// True for a relative name that Mv1RNames has redefined in this move: its old definition is in
// saved and the flag is still set. Once Mv2RNames has cleared the flag the name is no longer
// recognised.
bool redefinedRelative(const NameObj* nm) {
  return (nm->flags & NAME_F_RELATIVE) && (nm->flags & NAME_F_SAVED_CURRENT) && !(nm->flags & NAME_F_UNDEFINED);
}

void swapDefinitions(SSX* ctx, const std::vector<uint32_t>& names) {
  for (uint32_t id : names)
    if (NameObj* nm = NamePtr(ctx, id)) std::swap(nm->def, nm->saved);
}

}  // namespace

// Works on one formula cell and returns 1 in every case, so the walk over the cells goes on.
// References are read against c, the place before the move, so this must run while the cells still
// stand there.
int MvFixForm(SSX* ctx, uint32_t cellId, const Coord* c) {
  MoveState& m = ssMoveState(ctx);
  CellObj* cell = CellPtr(ctx, cellId);
  if (!cell || !isFormulaKind(cell->kind)) return 1;
  // A formula in the deleted block goes with it, and its array formula with it.
  if (m.op == MV_DELETE && m.hasD && CoordInRng(ctx, c, &m.D)) {
    if (cell->arrayNum) deleteArrayFormula(ctx, cellId);
    return 1;
  }
  const bool inF = CoordInRng(ctx, c, &m.F) != 0;
  const uint32_t formId = cell->content;
  auto* f = static_cast<FormObj*>(ObjPtr(ctx, formId));
  if (!f || ObjType(ctx, formId) != SS_TYPE_FORM) return 1;
  // The tokens are edited in a buffer because a form can serve several cells, and the same offset
  // may need a different change in each.
  std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(f), reinterpret_cast<unsigned char*>(f) + f->size);
  bool changed = false, sees = false, lost = false, ranges = false;
  std::vector<uint32_t> redefined;   // relative names this move gave a new definition
  for (int32_t at = FORM_TOKENS_AT; at + 4 <= int32_t(bytes.size());) {
    unsigned char* t = bytes.data() + at;
    const int kind = TokWord(t, 0);
    if (kind == ZTK_END || kind < 0 || kind >= ZTK_KINDS) break;
    const int size = kind == ZTK_PART ? 4 : ZtkSizes[kind];
    if (at + size > int32_t(bytes.size())) break;
    if (kind == ZTK_RANGE || kind == ZTK_NAME) ranges = true;
    if (kind == ZTK_NAME)
      if (const NameObj* nm = NamePtr(ctx, TokLong(t, 8)); nm && redefinedRelative(nm)) redefined.push_back(TokLong(t, 8));
    if (kind == ZTK_CELL || kind == ZTK_RANGE) {
      unsigned char before[28];
      std::memcpy(before, t, size_t(size));
      bool invalid = false;
      if (kind == ZTK_CELL) fixCellRef(m, t, c, inF, &invalid);
      else fixRangeRef(m, t, c, inF, &invalid);
      // The operands are put back and only the kind changes, so the token keeps its size and the
      // tokens after it stay in place.
      if (invalid) {
        std::memcpy(t, before, size_t(size));
        SetTokWord(t, 0, kind == ZTK_CELL ? ZTK_BADCELL : ZTK_BADRANGE);
        lost = true;
      }
      if (std::memcmp(before, t, size_t(size)) != 0) changed = true;
      // A range that meets the moving cells is read anew.
      Rng g;
      if (kind == ZTK_RANGE) {
        RngFromRef(ctx, &g, before, c);
        if (RngXRng(ctx, &g, &m.F) || RngXRng(ctx, &g, &m.T)) sees = true;
      }
    }
    at += size;
  }
  if (lost) m.refsLost = 1;
  // A formula that moves, or whose references change, is put back after the move so
  // that its references are registered where their cells then stand.
  // A formula that moves with every cell it reads keeps its registrations: back
  // pointers name cells, which move with their ids. Ranges are registered by place.
  if (!changed && (!inF || !ranges) && redefined.empty()) {
    if (sees && m.op != MV_MOVE) ssMakeCellObs(ctx, cellId, 1);
    return 1;
  }
  uint32_t newForm = formId;
  if (changed) {
    newForm = FormulaObjCopy(ctx, formId);
    if (!newForm) return 1;
    auto* nf = static_cast<FormObj*>(ObjPtr(ctx, newForm));
    std::memcpy(reinterpret_cast<unsigned char*>(nf) + FORM_TOKENS_AT, bytes.data() + FORM_TOKENS_AT,
                bytes.size() - FORM_TOKENS_AT);
    nf->refs = 0;
    // The id that comes back is the one to use from here on; it need not be that of the copy just
    // made.
    newForm = shareform(ctx, newForm);
  }
  // When no token changed, newForm is the form the cell holds now. This count keeps it alive while
  // PutCell replaces the cell's content; UnGorch gives it back.
  form_in_use(ctx, newForm);   // the placeholder's reference
  cell = CellPtr(ctx, cellId);
  // Kept here because PutCell is called without them; they are written back to the placeholder,
  // from which UnGorch takes them for the restored formula.
  const uint16_t attr = cell->attr, arrayNum = cell->arrayNum;
  const int leave = ctx->overPut[0];
  const bool chartSheet = c->sheet == SS_CHART_SHEET;
  if (chartSheet) ++ctx->undoSuppressed;
  // The formula's registrations through a redefined relative name were made with its
  // old definition: they are removed with it, and the re-store registers the new one.
  swapDefinitions(ctx, redefined);
  // The form id travels as the cell's number, which a double holds exactly for any 32-bit id. The
  // cell becomes a plain number first and gets the placeholder kind only afterwards.
  PutCell(ctx, 1, c, SS_KIND_NUMBER, double(newForm), 0, 0, 0);
  swapDefinitions(ctx, redefined);
  if (chartSheet) --ctx->undoSuppressed;
  ctx->overPut[0] = leave;
  if (CellObj* p = CellPtr(ctx, cellId)) {
    p->kind = SS_KIND_MOVE_FORM;
    p->arrayNum = arrayNum;
    p->attr = attr;
  }
  m.touched.push_back(cellId);
  return 1;
}

// Turns one placeholder back into a formula at c, where its cell now stands; other kinds are left
// alone. The kind is set to a plain number before PutCell, so that the store replaces an ordinary
// cell.
int UnGorch(SSX* ctx, uint32_t cellId, const Coord* c) {
  CellObj* cell = CellPtr(ctx, cellId);
  if (!cell || cell->kind != SS_KIND_MOVE_FORM) return 1;
  const uint32_t formId = uint32_t(cell->value);
  const uint16_t attr = cell->attr, arrayNum = cell->arrayNum;
  cell->kind = SS_KIND_NUMBER;
  const uint32_t id = PutCell(ctx, 1, c, SS_KIND_FORM_NUM, 0, formId, arrayNum, 1);
  if (CellObj* p = CellPtr(ctx, id)) p->attr = attr;
  // Released last: dropped before PutCell, the placeholder's count might be the form's only one.
  formfree(ctx, formId);
  return 1;
}

// To be called once the moved cells are in their new places. Undo recording is off during the
// re-store.
void MvFinish(SSX* ctx) {
  MoveState& m = ssMoveState(ctx);
  ++ctx->undoSuppressed;
  for (uint32_t id : m.touched) {
    const CellObj* c = CellPtr(ctx, id);
    // An id noted during MvPrep may since have been freed or reused, so type and kind are checked
    // before it is touched.
    if (!c || (ctx->om.types[id] & SS_TYPE_MASK) != SS_TYPE_CELL || c->kind != SS_KIND_MOVE_FORM) continue;
    // The place is read from the cell itself, since the one known to MvFixForm may be out of date
    // after the move.
    const Coord at{c->row, int16_t(c->col()), int16_t(c->sheet())};
    UnGorch(ctx, id, &at);
  }
  --ctx->undoSuppressed;
  m.touched.clear();
}

// Adjusts names with fixed places. The first pass only collects and checks, so the 0 for a name
// pushed off the sheet comes before any name has changed.
int Mv1Names(SSX* ctx, const Rng* F, const Rng* T, const Rng* D) {
  if (ctx->undoReplay) return 1;
  MoveState& m = ssMoveState(ctx);
  const uint32_t list = ctx->doc->names;
  const int n = zSizeArray(ctx, list);
  const Coord cursor = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  std::vector<uint32_t> ids;
  for (int i = 0; i < n; ++i) {
    const uint32_t id = zReadArray(ctx, list, nullptr, i, nullptr);
    const NameObj* nm = NamePtr(ctx, id);
    if (!nm || ObjType(ctx, id) != SS_TYPE_NAME || nm->exprForm || nm->linkDoc ||
        (nm->flags & (NAME_F_UNDEFINED | NAME_F_RELATIVE)))
      continue;
    Rng g;
    getRngFromNameP(ctx, nm, &g, &cursor);
    if (g.sheet1 > SS_LAST_SHEET) continue;
    if (m.op == MV_INSERT) {
      if (pushedOff(m, g.col2, g.row2, g.sheet1, g.sheet2)) return 0;
    }
    ids.push_back(id);
  }
  for (uint32_t id : ids) {
    const NameObj* nm = NamePtr(ctx, id);
    Rng g;
    getRngFromNameP(ctx, nm, &g, &cursor);
    const Rng old = g;
    bool store = true;
    if (m.op == MV_DELETE && D) {
      const int o = get_range_overlap(ctx, &g, D);
      // A name whose two corners lie in the deleted block is deleted, and it is journalled first,
      // while its definition is still there.
      if (o == 2) {
        NoteName(ctx, UNDO_NAME, id);
        DelName(ctx, NamePtr(ctx, id)->text);
        continue;
      }
      bool adjust = true;
      // The same cut as in fixRangeRef, so a name and a formula range over the same cells still
      // agree after the delete.
      if (o == 1) {
        if (m.dim == MV_ROWS) {
          if (g.row1 < D->row1) g.row2 = D->row1 - 1, adjust = false;
          else g.row1 = D->row2 + 1;
        } else if (m.dim == MV_COLS) {
          if (g.col1 < D->col1) g.col2 = int16_t(D->col1 - 1), adjust = false;
          else g.col1 = int16_t(D->col2 + 1);
        } else {
          if (g.sheet1 < D->sheet1) g.sheet2 = int16_t(D->sheet1 - 1), adjust = false;
          else g.sheet1 = int16_t(D->sheet2 + 1);
        }
      }
      if (adjust) MvAdjRange(ctx, &g, F, m.dc, m.dr, m.ds);
    } else {
      const int a = MvAdjRange(ctx, &g, F, m.dc, m.dr, m.ds);
      // A name over cells that move or are overwritten gives its users new values.
      const bool meets = RngXRng(ctx, &old, F) || RngXRng(ctx, &old, T);
      if (a == 0 && m.op == MV_MOVE && !RngXRng(ctx, &g, T)) store = false;
      if (meets || a == 1) BksName(ctx, id);
    }
    if (!store || sameRng(g, old)) continue;
    NoteName(ctx, UNDO_NAME, id);
    // The first change in a move keeps the old definition; the flag stops a later one from
    // overwriting it and tells Mv2Names which names to handle.
    if (NameObj* nm = NamePtr(ctx, id); !(nm->flags & NAME_F_SAVED_CURRENT)) {
      nm->saved = nm->def;
      nm->flags |= NAME_F_SAVED_CURRENT;
    }
    RRng def{};
    def.colA = g.col1;
    def.rowA = g.row1;
    def.sheetA = g.sheet1;
    def.colB = g.col2;
    def.rowB = g.row2;
    def.sheetB = g.sheet2;
    absolutifyRRng(ctx, &def);
    RedefName(ctx, id, &def);
  }
  return 1;
}

namespace {

// The live names of the document: range names on user sheets, plain or relative.
std::vector<uint32_t> rangeNames(SSX* ctx, bool relative, bool undefinedToo = false) {
  std::vector<uint32_t> out;
  const uint32_t list = ctx->doc->names;
  for (int i = 0, n = zSizeArray(ctx, list); i < n; ++i) {
    const uint32_t id = zReadArray(ctx, list, nullptr, i, nullptr);
    const NameObj* nm = NamePtr(ctx, id);
    if (!nm || ObjType(ctx, id) != SS_TYPE_NAME || nm->exprForm || nm->linkDoc ||
        ((nm->flags & NAME_F_UNDEFINED) && !undefinedToo))
      continue;
    if (((nm->flags & NAME_F_RELATIVE) != 0) == relative) out.push_back(id);
  }
  return out;
}

Coord cursorOf(SSX* ctx) { return ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0}; }

// The parts of a definition in the moving dimension: first and last, with their
// absolute flags.
struct DimParts {
  int first, last;
  bool firstAbs, lastAbs;
};
DimParts dimParts(const RRng& d, int dim) {
  if (dim == MV_ROWS) return {d.rowA, d.rowB, d.rowAAbs != 0, d.rowBAbs != 0};
  if (dim == MV_COLS) return {d.colA, d.colB, d.colAAbs != 0, d.colBAbs != 0};
  return {d.sheetA, d.sheetB, d.sheetAAbs != 0, d.sheetBAbs != 0};
}

// An insert pushes an absolute last part of a relative name beyond the block.
bool relativeNamePushedOff(SSX* ctx, const MoveState& m) {
  if (m.op != MV_INSERT) return false;
  const int bound = m.dim == MV_ROWS ? m.F.row2 : m.dim == MV_COLS ? m.F.col2 : m.F.sheet2;
  for (uint32_t id : rangeNames(ctx, true)) {
    const DimParts p = dimParts(NamePtr(ctx, id)->def, m.dim);
    if (p.lastAbs && p.last > bound) return true;
  }
  return false;
}

}  // namespace

// Clears the flag as well, so that the next move saves a fresh old definition.
void Mv2Names(SSX* ctx, const Rng*, const Rng*) {
  for (uint32_t id : rangeNames(ctx, false)) {
    NameObj* nm = NamePtr(ctx, id);
    if (!(nm->flags & NAME_F_SAVED_CURRENT)) continue;
    nm->flags &= ~NAME_F_SAVED_CURRENT;
    BksName(ctx, id);
  }
}

// Answers 1 when the name loses its place, 2 when the move does not concern it, and 3 with the new
// definition in out. The name itself is not changed.
int MvRNamesUsingSides(SSX* ctx, const NameObj* nm, RRng* out, const Rng* F, const Rng* T, const Rng* D) {
  const MoveState& m = ssMoveState(ctx);
  const RRng& def = nm->def;
  const DimParts p = dimParts(def, m.dim);
  if (m.op != MV_MOVE && !p.firstAbs && !p.lastAbs) return 2;
  const Coord cursor = cursorOf(ctx);
  Rng g;
  getRngFromNameP(ctx, nm, &g, &cursor);
  const bool sheetDelete = m.op == MV_DELETE && m.dim == MV_SHEETS;
  // The test is skipped for a sheet delete: F holds the sheets that move, so a name on a deleted
  // sheet would be passed over as unconcerned before D is looked at.
  if (!sheetDelete && (g.sheet1 < F->sheet1 || g.sheet1 > F->sheet2)) return 2;
  if (m.op == MV_DELETE && D) {
    const int lo = m.dim == MV_ROWS ? D->row1 : m.dim == MV_COLS ? D->col1 : D->sheet1;
    const int hi = m.dim == MV_ROWS ? D->row2 : m.dim == MV_COLS ? D->col2 : D->sheet2;
    // One absolute edge in D is enough to lose the name, unlike a fixed name, which is cut back.
    // With rows 6 to 9 deleted, a name whose first row is fixed at 7 is lost whatever its last row
    // is.
    if ((p.firstAbs && p.first >= lo && p.first <= hi) || (p.lastAbs && p.last >= lo && p.last <= hi)) return 1;
  }
  // The side range: the absolute parts, the sheet's bounds for the relative ones.
  Rng side{def.rowAAbs ? def.rowA : 0, def.rowBAbs ? def.rowB : SS_LAST_ROW, int16_t(def.colAAbs ? def.colA : 0),
           int16_t(def.sheetAAbs ? def.sheetA : 0), int16_t(def.colBAbs ? def.colB : SS_LAST_COL),
           int16_t(def.sheetBAbs ? def.sheetB : SS_LAST_SHEET)};
  const bool atD = D && (D->col2 == side.col2 || D->row2 == side.row2 || D->sheet2 == side.sheet2);
  MvAdjRange(ctx, &side, atD ? T : F, m.dc, m.dr, m.ds);
  *out = def;
  // Only absolute parts are taken over. The relative ones were replaced by the sheet's bounds for
  // the shift, and their stored offsets must stay.
  if (def.rowAAbs) out->rowA = side.row1;
  if (def.rowBAbs) out->rowB = side.row2;
  if (def.colAAbs) out->colA = side.col1;
  if (def.colBAbs) out->colB = side.col2;
  if (def.sheetAAbs) out->sheetA = side.sheet1;
  if (def.sheetBAbs) out->sheetB = side.sheet2;
  return 3;
}

int Mv1RNames(SSX* ctx, const Rng* F, const Rng* T, const Rng* D) {
  if (ctx->undoReplay) return 1;
  MoveState& m = ssMoveState(ctx);
  // Only an insert or delete moves relative names: a cut leaves them as they are.
  if (m.op == MV_MOVE) return 1;
  if (relativeNamePushedOff(ctx, m)) return 0;
  const Coord cursor = cursorOf(ctx);
  for (uint32_t id : rangeNames(ctx, true)) {
    Rng g;
    getRngFromNameP(ctx, NamePtr(ctx, id), &g, &cursor);
    if (g.sheet1 > SS_LAST_SHEET) continue;
    RRng def{};
    const int how = MvRNamesUsingSides(ctx, NamePtr(ctx, id), &def, F, T, D);
    if (how == 1) {
      // Journalled by Mv2RNames, after the structure record, like a changed name.
      NameObj* nm = NamePtr(ctx, id);
      nm->saved = nm->def;
      nm->flags |= NAME_F_SAVED_CURRENT;
      DelName(ctx, nm->text);
    } else if (how == 3 && std::memcmp(&def, &NamePtr(ctx, id)->def, sizeof def) != 0) {
      // The definition is changed in place and the flag set, which is how MvFixForm finds the
      // formulas that use the name. This therefore has to run before the formulas are gone
      // through.
      NameObj* nm = NamePtr(ctx, id);
      nm->saved = nm->def;
      nm->def = def;
      nm->flags |= NAME_F_SAVED_CURRENT;
    }
  }
  return 1;
}

// Runs after the formulas have been gone through, because clearing the flag hides the name from
// MvFixForm. In an undo replay it acts only when replay is set.
void Mv2RNames(SSX* ctx, const Rng*, const Rng*, int replay) {
  if (ctx->undoReplay && !replay) return;
  // Undefined names are included here, since a name that Mv1RNames deleted still has to be
  // journalled.
  for (uint32_t id : rangeNames(ctx, true, true)) {
    NameObj* nm = NamePtr(ctx, id);
    if (!(nm->flags & NAME_F_SAVED_CURRENT)) continue;
    nm->flags &= ~NAME_F_SAVED_CURRENT;
    // Journalled as it was before the move (a deleted name defined), so that undo
    // gives it back.
    const RRng now = nm->def;
    const uint32_t flags = nm->flags;
    nm->def = nm->saved;
    nm->flags &= ~NAME_F_UNDEFINED;
    NoteName(ctx, UNDO_NAME, id);
    nm = NamePtr(ctx, id);
    nm->def = now;
    nm->flags = flags;
    if (!(flags & NAME_F_UNDEFINED)) BksName(ctx, id);
  }
}

// Marks the formulas that read the cell, and the cell itself if it is one. Marking first and
// rewriting later means that a formula reading many moving cells is rewritten once, not once for
// each of them.
int MvScan(SSX* ctx, uint32_t cellId, const Coord* c) {
  for (int n = 0;; ++n) {
    const int64_t d = GetBkptr(ctx, cellId, n);
    if (d == 0) break;
    if (d < 0 || (ctx->om.types[uint32_t(d)] & SS_TYPE_MASK) != SS_TYPE_CELL) continue;
    CellObj* dep = CellPtr(ctx, uint32_t(d));
    if (isFormulaKind(dep->kind)) dep->kind = SS_KIND_MOVE_MARK;
  }
  ssMvScanCell(ctx, c);
  if (CellObj* cell = CellPtr(ctx, cellId); cell && isFormulaKind(cell->kind)) cell->kind = SS_KIND_MOVE_MARK;
  return 1;
}

// The mark has overwritten the formula's own kind, so each marked one comes back as
// SS_KIND_FORM_NUM. That must happen before MvFixForm, which passes over cells that are not of a
// formula kind.
int MvFixAllMT(SSX* ctx, uint32_t cellId, const Coord* c) {
  CellObj* cell = CellPtr(ctx, cellId);
  if (!cell || cell->kind != SS_KIND_MOVE_MARK) return 1;
  cell->kind = SS_KIND_FORM_NUM;
  if (c->sheet == SS_CHART_SHEET) ssObsTagCid(ctx, cellId, 0);
  else ssMakeCellObs(ctx, cellId, 1);
  return MvFixForm(ctx, cellId, c);
}

// Only the first corner of T has to be given; the rest is sized from F. With F in rows 5 to 7 and
// T starting at row 8, T ends at row 10 and dr is 3. It returns 0 without a bell when T starts
// where F does, and 0 with one when the move is refused.
int MvPrep(SSX* ctx, const Rng* F, Rng* T, const Rng* D) {
  MoveState& m = ssMoveState(ctx);
  m.F = *F;
  if (D) m.D = *D;
  m.hasD = D ? 1 : 0;
  if (T->col1 == F->col1 && T->row1 == F->row1 && T->sheet1 == F->sheet1) return 0;
  T->col2 = int16_t(T->col1 + F->col2 - F->col1);
  T->row2 = T->row1 + F->row2 - F->row1;
  T->sheet2 = int16_t(T->sheet1 + F->sheet2 - F->sheet1);
  m.T = *T;
  m.dc = T->col1 - F->col1;
  m.dr = T->row1 - F->row1;
  m.ds = T->sheet1 - F->sheet1;
  // The order of these tests matters: bounds and relative names come before Mv1Names, which is the
  // first to change anything. Mv1RNames fails only on the test already passed here, so a refusal
  // leaves the names as they were.
  const bool ordered = F->col1 <= F->col2 && F->row1 <= F->row2 && F->sheet1 <= F->sheet2;
  if (T->col2 > SS_LAST_COL || T->row2 > SS_LAST_ROW || T->sheet2 > SS_LAST_SHEET || T->col1 < 0 || T->row1 < 0 ||
      T->sheet1 < 0 || !ordered || relativeNamePushedOff(ctx, m) || !Mv1Names(ctx, F, T, D) ||
      !Mv1RNames(ctx, F, T, D)) {
    bellmsg(ctx, 20485);
    return 0;
  }
  m.moving = 1;
  // An insert or delete can shift what any formula refers to, so every stored cell is visited, on
  // all sheets of the table.
  if (m.op != MV_MOVE) {
    SSaction(ctx, [](SSX* x, uint32_t id, const Coord* c, void*) { return MvFixForm(x, id, c); }, nullptr);
  } else {
    // A cut rewrites only what can see its cells: their readers, the cells themselves,
    // and the goal-seeking and predicting formulas, which name cells as arguments.
    RngAction(ctx, F, [](SSX* x, uint32_t id, const Coord* c, void*) { return MvScan(x, id, c); }, nullptr);
    for (const uint32_t registry : {ctx->doc->registries[REG_PREDICT], ctx->doc->goalRegistry})
      for (int i = 0, n = ArrayHdr(ctx, registry) ? zSizeArray(ctx, registry) : 0; i < n; ++i) {
        const uint32_t id = zReadArray(ctx, registry, nullptr, i, nullptr);
        // An entry need not be a cell, so its type is checked before its kind is read.
        if ((ctx->om.types[id] & SS_TYPE_MASK) != SS_TYPE_CELL) continue;
        if (CellObj* cell = CellPtr(ctx, id); cell && isFormulaKind(cell->kind)) cell->kind = SS_KIND_MOVE_MARK;
      }
    // Has to follow all the marking above; cells without the mark pass through unchanged.
    SSaction(ctx, [](SSX* x, uint32_t id, const Coord* c, void*) { return MvFixAllMT(x, id, c); }, nullptr);
  }
  m.moving = 0;
  return 1;
}
