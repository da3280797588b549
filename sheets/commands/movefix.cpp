/*
 * Keeps formulas and names pointing at the right cells while a block is moved, inserted or
 * deleted. MvBegin sets the operation in one shared MoveState; MvPrep then works out the target
 * and the deltas, adjusts the names and walks the stored cells. A formula that must change or be
 * registered again is replaced by a placeholder cell that carries the new formula's id. Once the
 * cells stand in their new places, MvFinish turns the placeholders back into formulas. The corner
 * and side helpers decide how a range follows a block that covers part of it.
 */
#include "movefix.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "arrayform.h"
#include "cellput.h"
#include "names.h"
#include "objtable.h"
#include "recalc.h"
#include "refparse.h"
#include "rngtest.h"
#include "shared.h"
#include "sheetstore.h"
#include "tokens.h"
#include "uisvc.h"
#include "undo.h"
#include "zarray.h"

// Non-zero makes MvAdjRange move ranges by whole sides instead of by single corners.
int16_t SSMoveUsingRangeSides = 0;

namespace {

// There is one state for all documents, so a move has to be finished before the next one begins.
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

bool cornerIn(int col, int row, int sheet, const Rng* b) {
  return col >= b->col1 && col <= b->col2 && row >= b->row1 && row <= b->row2 && sheet >= b->sheet1 &&
         sheet <= b->sheet2;
}

}  // namespace

MoveState& ssMoveState(SSX* ctx) {
  gMove.ctx = ctx;
  return gMove;
}

// Must run before MvPrep, which reads op and dim but does not set them. Clearing touched drops the
// record of placeholders that MvFinish has not yet put back.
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

// Counts how many of the range's first and last corners lie in x, from 0 to 2. It is not a test
// for shared cells: rows 1..10 around a block of rows 3..5 give 0.
int get_range_overlap(SSX*, const Rng* g, const Rng* x) {
  return (cornerIn(g->col1, g->row1, g->sheet1, x) ? 1 : 0) + (cornerIn(g->col2, g->row2, g->sheet2, x) ? 1 : 0);
}

// Tests both corners on the range's first sheet, as the side tests in MvAdjRangeBySides do, so
// sheet2 has no say.
int x_get_range_overlap(SSX*, const Rng* g, const Rng* x) {
  return (cornerIn(g->col1, g->row1, g->sheet1, x) ? 1 : 0) + (cornerIn(g->col2, g->row2, g->sheet1, x) ? 1 : 0);
}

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
  orderRng(g);
  return n;
}

// A side counts as inside when both its ends lie in x. As x is a box, two different sides inside
// mean that all four are, so after the whole-range case at most one side is left to move. When
// just a single corner is inside, the range stays as it is, yet the count is still returned.
int MvAdjRangeBySides(SSX* ctx, Rng* g, const Rng* x, int dc, int dr, int ds) {
  const int s = g->sheet1;
  auto rowIn = [&](int row) { return cornerIn(g->col1, row, s, x) && cornerIn(g->col2, row, s, x); };
  auto colIn = [&](int col) { return cornerIn(col, g->row1, s, x) && cornerIn(col, g->row2, s, x); };
  const bool top = rowIn(g->row1), bottom = rowIn(g->row2), left = colIn(g->col1), right = colIn(g->col2);
  const int n = x_get_range_overlap(ctx, g, x);
  if (n == 0) return 0;
  if (top && bottom && left && right) {
    g->row1 += dr;
    g->row2 += dr;
    g->col1 = int16_t(g->col1 + dc);
    g->col2 = int16_t(g->col2 + dc);
    g->sheet1 = int16_t(g->sheet1 + ds);
    g->sheet2 = int16_t(g->sheet2 + ds);
    return 2;
  }
  // A part of a range cannot follow a diagonal move and leave a rectangle, so the range is kept.
  if (dc && dr) return n;
  if (top && dr) {
    // Moving the top side up stretches the range. Moving it down shrinks the range, but not past
    // its last row, and the end is kept at or below the block's new end: rows 2..10 with a block
    // of rows 1..3 moving down 4 become 6..10.
    if (dr < 0) {
      g->row1 += dr;
    } else if (g->row2 - g->row1 >= dr) {
      g->row1 += dr;
      g->row2 = std::max(g->row2, x->row2 + dr);
    }
  }
  if (bottom && dr) {
    g->row2 += dr;
    // At least one row is kept: rows 2..10 whose bottom moves up 12 would end at -2 and become
    // 2..2.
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

// Visits stored cells by sheet, then row, then column, skipping sheets and rows without an array.
// It stops and returns 0 as soon as the action returns 0. The last row and column are read before
// the loops over them, so cells that an action appends beyond them are not visited.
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

// Goes to the end of the sheet table rather than to the last ordinary sheet.
int SSaction(SSX* ctx, CellAction action, void* data) {
  const Rng all{0, SS_LAST_ROW, 0, 0, SS_LAST_COL, SS_SHEET_TABLE - 1};
  return RngAction(ctx, &all, action, data);
}

uint32_t FormulaObjCopy(SSX* ctx, uint32_t formId) {
  const uint32_t copy = objCopy(ctx, formId);
  auto* f = static_cast<FormObj*>(ObjPtr(ctx, copy));
  if (!f) return 0;
  // The copy starts with no users; a caller that keeps it takes its own reference.
  f->refs = 0;
  for (int32_t at = FORM_TOKENS_AT;;) {
    // Fetched again on each turn, so that no pointer is carried over the calls made for the
    // previous token.
    f = static_cast<FormObj*>(ObjPtr(ctx, copy));
    auto* t = reinterpret_cast<unsigned char*>(f) + at;
    // The kind can be read only if four more bytes exist; the check after the size lookup then
    // covers the whole token.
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
  // word and absWord are positions in the token, not values; base and delta are values.
  int word, absWord, base, delta;
};

// Whether an insert pushes the place (its last corner, on sheets first..last) off
// the sheet: beyond the block that moves, in the inserting dimension.
bool pushedOff(const MoveState& m, int col, int row, int first, int last) {
  // The block F ends at the last place that still fits after the insert. With rows 0..99 and two
  // rows inserted, F ends at row 97, so a reference to row 98 is pushed off. Rows and columns
  // matter just on the sheets of F.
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
  // A check tests the reference as it stands and leaves the token alone.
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
    // A relative word holds the distance from the formula's cell, an absolute one the place
    // itself. If both cell and target move, the distance holds and just absolute words shift. If
    // the formula alone moves, relative words take the opposite shift: at row 10, moving down 3
    // and reading row 4, -6 becomes -9, and 13 - 9 is still 4. If the target alone moves, both
    // kinds follow it.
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

// Expects g in sheet coordinates with the move already applied. A relative word is measured from
// where the formula will stand: a corner at row 4 seen from row 10, moving down 3, is stored as 4
// - 10 - 3 = -9.
void writeRangeToken(MoveState& m, unsigned char* t, const Rng& g, const Coord* c, bool inF) {
  const int values[6] = {g.col1, g.row1, g.sheet1, g.col2, g.row2, g.sheet2};
  const int bases[3] = {c->col, int(c->row), c->sheet};
  const int deltas[3] = {m.dc, m.dr, m.ds};
  for (int i = 0; i < 6; ++i) {
    // The first corner sits in words 2-4 with its absolute flags in 5-7, the second in words 8-10
    // with its flags in 11-13.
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
    // Two corners in the deleted block mean that nothing is left. A range that reaches beyond the
    // block on both ends gives 0 and is shortened by the adjustment below, as its last corner
    // moves with F.
    const int n = get_range_overlap(m.ctx, &g, &m.D);
    if (n == 2) {
      *invalid = true;
      return;
    }
    if (n == 1) {
      if (m.dim == MV_ROWS) {
        // With one end deleted, the range is cut at the block. If rows 4..6 go, 2..5 becomes 2..3,
        // which lies before the cells that move and needs no adjustment. 5..9 becomes 7..9 and
        // then follows the cells that move up 3, giving 4..6.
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
  // Written even when the range kept its place, because a formula that moves needs new distances.
  writeRangeToken(m, t, g, c, inF);
}

}  // namespace

// Returns 1 on every path, so the walk over the cells goes on whatever happens to a single
// formula.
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
  // The tokens are edited in a private copy, since other cells may share the formula object.
  std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(f), reinterpret_cast<unsigned char*>(f) + f->size);
  bool changed = false, sees = false, lost = false, ranges = false;
  for (int32_t at = FORM_TOKENS_AT; at + 4 <= int32_t(bytes.size());) {
    unsigned char* t = bytes.data() + at;
    const int kind = TokWord(t, 0);
    if (kind == ZTK_END || kind < 0 || kind >= ZTK_KINDS) break;
    const int size = kind == ZTK_PART ? 4 : ZtkSizes[kind];
    if (at + size > int32_t(bytes.size())) break;
    if (kind == ZTK_RANGE || kind == ZTK_NAME) ranges = true;
    if (kind == ZTK_CELL || kind == ZTK_RANGE) {
      unsigned char before[28];
      std::memcpy(before, t, size_t(size));
      bool invalid = false;
      if (kind == ZTK_CELL) fixCellRef(m, t, c, inF, &invalid);
      else fixRangeRef(m, t, c, inF, &invalid);
      if (invalid) {
        // The old operands are put back and just the kind changes, so the bad reference keeps the
        // words it had before the move.
        std::memcpy(t, before, size_t(size));
        SetTokWord(t, 0, kind == ZTK_CELL ? ZTK_BADCELL : ZTK_BADRANGE);
        lost = true;
      }
      if (std::memcmp(before, t, size_t(size)) != 0) changed = true;
      // A range that meets the moving cells is read anew.
      Rng g;
      if (kind == ZTK_RANGE) {
        // The old token is used here, as the rewritten one may already name the new place.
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
  if (!changed && (!inF || !ranges)) {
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
    newForm = shareform(ctx, newForm);
  }
  // MvFixForm takes this reference and UnGorch gives it back with formfree.
  form_in_use(ctx, newForm);   // the placeholder's reference
  cell = CellPtr(ctx, cellId);
  // Saved because the put writes a plain number, while the formula that returns later needs the
  // cell's format and array number.
  const uint16_t attr = cell->attr, arrayNum = cell->arrayNum;
  const int leave = ctx->overPut[0];
  const bool chartSheet = c->sheet == SS_CHART_SHEET;
  if (chartSheet) ++ctx->undoSuppressed;
  // The formula's id travels as the cell's numeric value; a double holds every 32-bit integer
  // exactly.
  PutCell(ctx, 1, c, SS_KIND_NUMBER, double(newForm), 0, 0, 0);
  if (chartSheet) --ctx->undoSuppressed;
  ctx->overPut[0] = leave;
  if (CellObj* p = CellPtr(ctx, cellId)) {
    p->kind = SS_KIND_MOVE_FORM;
    p->arrayNum = arrayNum;
    p->attr = attr;
  }
  // The id is kept rather than the place, because the cell is about to move and MvFinish reads its
  // place afterwards.
  m.touched.push_back(cellId);
  return 1;
}

int UnGorch(SSX* ctx, uint32_t cellId, const Coord* c) {
  CellObj* cell = CellPtr(ctx, cellId);
  if (!cell || cell->kind != SS_KIND_MOVE_FORM) return 1;
  const uint32_t formId = uint32_t(cell->value);
  const uint16_t attr = cell->attr, arrayNum = cell->arrayNum;
  // Turned into an ordinary number first, so that PutCell replaces a plain cell and not a
  // placeholder.
  cell->kind = SS_KIND_NUMBER;
  const uint32_t id = PutCell(ctx, 1, c, SS_KIND_FORM_NUM, 0, formId, arrayNum, 1);
  if (CellObj* p = CellPtr(ctx, id)) p->attr = attr;
  // The placeholder's reference is released after the put, so the formula still has a user while
  // the cell takes it over.
  formfree(ctx, formId);
  return 1;
}

// Must run after the cells have moved, since each place is read from the cell itself. Ids that no
// longer belong to a placeholder cell are skipped, and nothing is recorded for undo.
void MvFinish(SSX* ctx) {
  MoveState& m = ssMoveState(ctx);
  ++ctx->undoSuppressed;
  for (uint32_t id : m.touched) {
    const CellObj* c = CellPtr(ctx, id);
    if (!c || (ctx->om.types[id] & SS_TYPE_MASK) != SS_TYPE_CELL || c->kind != SS_KIND_MOVE_FORM) continue;
    const Coord at{c->row, int16_t(c->col()), int16_t(c->sheet())};
    UnGorch(ctx, id, &at);
  }
  --ctx->undoSuppressed;
  m.touched.clear();
}

// Works in two passes. The first picks the names that stand for a fixed range in this document and
// returns 0 if an insert would push one off the sheet, before a single name has changed. The
// second deletes or redefines them. During undo replay the names are left alone.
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
    // Looked up again by id, as earlier turns may have deleted or redefined names.
    const NameObj* nm = NamePtr(ctx, id);
    Rng g;
    getRngFromNameP(ctx, nm, &g, &cursor);
    const Rng old = g;
    bool store = true;
    if (m.op == MV_DELETE && D) {
      const int o = get_range_overlap(ctx, &g, D);
      if (o == 2) {
        // The undo note comes first, while the name still exists.
        NoteName(ctx, UNDO_NAME, id);
        DelName(ctx, NamePtr(ctx, id)->text);
        continue;
      }
      bool adjust = true;
      if (o == 1) {
        // The same cut as for a range reference in a formula.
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
      if (a == 0 && m.op == MV_MOVE && !RngXRng(ctx, &g, T)) store = false;
    }
    if (!store || sameRng(g, old)) continue;
    NoteName(ctx, UNDO_NAME, id);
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

int MvPrep(SSX* ctx, const Rng* F, Rng* T, const Rng* D) {
  MoveState& m = ssMoveState(ctx);
  m.F = *F;
  if (D) m.D = *D;
  m.hasD = D ? 1 : 0;
  // A block that stays in place ends here without a message.
  if (T->col1 == F->col1 && T->row1 == F->row1 && T->sheet1 == F->sheet1) return 0;
  T->col2 = int16_t(T->col1 + F->col2 - F->col1);
  T->row2 = T->row1 + F->row2 - F->row1;
  T->sheet2 = int16_t(T->sheet1 + F->sheet2 - F->sheet1);
  m.T = *T;
  m.dc = T->col1 - F->col1;
  m.dr = T->row1 - F->row1;
  m.ds = T->sheet1 - F->sheet1;
  const bool ordered = F->col1 <= F->col2 && F->row1 <= F->row2 && F->sheet1 <= F->sheet2;
  // Mv1Names stands last in the chain, so names are touched only after the bounds have passed.
  if (T->col2 > SS_LAST_COL || T->row2 > SS_LAST_ROW || T->sheet2 > SS_LAST_SHEET || T->col1 < 0 || T->row1 < 0 ||
      T->sheet1 < 0 || !ordered || !Mv1Names(ctx, F, T, D)) {
    bellmsg(ctx, 20485);
    return 0;
  }
  m.moving = 1;
  SSaction(ctx, [](SSX* x, uint32_t id, const Coord* c, void*) { return MvFixForm(x, id, c); }, nullptr);
  m.moving = 0;
  return 1;
}
