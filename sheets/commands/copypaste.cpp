/*
 * Copies, moves, pastes and clears blocks of cells, together with their formulas, formats and
 * array outputs. Marking only records a range and a copy or cut state in the document; the cells
 * are read when the paste runs. A copy is tiled over each marked target, cell by cell, with
 * optional transposing and arithmetic, while a cut goes to one target and then has names, array,
 * database and chart ranges follow it. Both paths test their limits before the first cell changes,
 * and walk the cells in an order that lets source and target overlap. They share the move state,
 * which must be opened with MvBegin and closed with MvFinish around the cell loop. Deleting and
 * format clearing use the same cell and empty-place routines.
 */
#include "copypaste.h"
#include "chartfix.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arrayform.h"
#include "calcarray.h"
#include "cellput.h"
#include "entrysvc.h"
#include "formula.h"
#include "marks.h"
#include "dbcmds.h"
#include "movefix.h"
#include "objtable.h"
#include "refstr.h"
#include "rngtest.h"
#include "rowcol.h"
#include "rowheight.h"
#include "shared.h"
#include "sheetstore.h"
#include "ssutil.h"
#include "tokens.h"
#include "uisvc.h"
#include "undo.h"
#include "xlt.h"
#include "zarray.h"

namespace {

// Relies on the formula kinds being numbered without a gap from SS_KIND_FORM_NUM to
// SS_KIND_FORM_LAST, so a new formula kind has to be placed between them.
bool isFormulaKind(int kind) { return kind >= SS_KIND_FORM_NUM && kind <= SS_KIND_FORM_LAST; }
bool isTextKind(int kind) { return kind >= SS_KIND_TEXT && kind <= SS_KIND_FILE_TEXT2; }

// The first array formula whose output meets the range (or only cuts through it);
// its corner cell in out.
bool arrayMeets(SSX* ctx, const Rng* r, bool partialOnly, Coord* out) {
  // With partialOnly the index found by RangeContainsArrayOutput is the single slot looked at, and
  // a result of 0 or less runs no loop pass. Otherwise the slots are searched from 1, because
  // array number 0 stands for no array.
  const int i = partialOnly ? RangeContainsArrayOutput(ctx, r, nullptr) : 0;
  const uint32_t table = ctx->doc->arrayRanges;
  for (int k = partialOnly ? i : 1, n = partialOnly ? i + 1 : zSizeArray(ctx, table); k > 0 && k < n; ++k) {
    const auto* slot = static_cast<const Rng*>(ReadArrayP(ctx, table, k));
    // Slots that can't be read or have a negative first row hold no output range and are passed
    // over.
    if (!slot || slot->row1 < 0 || !RngXRng(ctx, slot, r)) continue;
    *out = Coord{slot->row1, slot->col1, slot->sheet1};
    return true;
  }
  return false;
}

// Whether a cell of the range carries the protected attribute.
bool hasProtectedCell(SSX* ctx, const Rng* r) {
  int prot = 0;
  // The callback returns 1 to go on to the next cell and 0 at the first protected one, since later
  // cells can't change the answer.
  RngAction(
      ctx, r,
      [](SSX* x, uint32_t, const Coord* c, void* p) {
        if (!IsProtected(x, c)) return 1;
        *static_cast<int*>(p) = 1;
        return 0;
      },
      &prot);
  return prot != 0;
}

}  // namespace

std::string ssCellText(SSX* ctx, const Coord& c) {
  char buf[64] = {};
  getfullstrcord(ctx, buf, &c);
  return buf;
}

namespace {

// The extent of the source after the transposition, as column, row and sheet counts.
void transposedExtent(const Rng* s, int mode, int* w, int* h, int* d) {
  *w = s->col2 - s->col1 + 1;
  *h = s->row2 - s->row1 + 1;
  *d = s->sheet2 - s->sheet1 + 1;
  // A source 3 columns wide and 5 rows high gives w 5 and h 3 with TRANSPOSE_ROWS_COLS; the sheet
  // count stays as it was.
  if (mode == TRANSPOSE_ROWS_COLS) std::swap(*w, *h);
  else if (mode == TRANSPOSE_ROWS_SHEETS) std::swap(*h, *d);
  else if (mode == TRANSPOSE_COLS_SHEETS) std::swap(*w, *d);
}

// Works on offsets from the source's first corner, not on absolute places. Each mode is a plain
// swap, so applying it twice gives the offsets back.
void transposeOffset(int mode, int* c, int* r, int* s) {
  if (mode == TRANSPOSE_ROWS_COLS) std::swap(*c, *r);
  else if (mode == TRANSPOSE_ROWS_SHEETS) std::swap(*r, *s);
  else if (mode == TRANSPOSE_COLS_SHEETS) std::swap(*c, *s);
}

// The range's walk in one dimension: first to last, or last to first.
struct Walk {
  int from, to, step;
  // Holds in both directions: 3 places walked backwards are from 2, to 0, step -1, so (0 - 2) / -1
  // + 1 = 3, and at(0) is 2. For n of 0 the count is 0 either way, so the loops over it do
  // nothing.
  int count() const { return (to - from) / step + 1; }
  int at(int i) const { return from + i * step; }
};
Walk walk(int n, bool ascending) { return ascending ? Walk{0, n - 1, 1} : Walk{n - 1, 0, -1}; }

// A formula pasted at a new place keeps its relative offsets; references that then
// leave the sheet become invalid.
void checkPastedRefs(SSX* ctx, uint32_t id, const Coord* at) {
  // Runs the move code's formula fixer in check-only mode, inside the empty move that PasteCopy
  // has set up. Undo recording is held off by a counter, so raising and lowering it must stay
  // paired.
  MoveState& m = ssMoveState(ctx);
  m.checkOnly = 1;
  ++ctx->undoSuppressed;
  MvFixForm(ctx, id, at);
  --ctx->undoSuppressed;
  m.checkOnly = 0;
}

// Gives the formula's text as seen from the given place, without its first character, so that it
// can stand between brackets in a longer formula. An empty text gives an empty string.
std::string formulaBody(SSX* ctx, uint32_t formId, const Coord& at) {
  char text[FORM_TEXT_MAX + 2] = {};
  eGetDspForm(ctx, formId, text, at.col, at.row, at.sheet);
  return text[0] ? std::string(text + 1) : std::string();
}

}  // namespace

// Turns a stored cell into what has to be put at the target for this paste type. An id without a
// cell leaves the cleared PutInfo, and a cell that is no formula goes out with its own kind, value
// and content.
void GetPutInfo(SSX* ctx, uint32_t cellId, int type, PutInfo* out) {
  const CellObj* c = CellPtr(ctx, cellId);
  *out = PutInfo{};
  if (!c) return;
  out->value = c->value;
  out->data = c->content;
  out->kind = c->kind;
  out->attr = type == PASTE_ALL || type == PASTE_FORMATS ? c->attr : 0;
  if (!isFormulaKind(c->kind)) return;
  out->flags |= PUTINFO_FORMULA;
  // Pasting values replaces the formula by its last result, so the formula id must not travel
  // along in data. PUTINFO_FORMULA stays set, but the kind is no longer a formula kind, and
  // PasteCopy goes by the kind for its array and reference work.
  if (type == PASTE_VALUES) {
    out->data = 0;
    if (c->kind >= SS_KIND_FORM_OBS && c->kind <= SS_KIND_FORM_LAST) {
      out->kind = SS_KIND_ERROR;
    } else if (c->kind == SS_KIND_FORM_TEXT) {
      out->kind = SS_KIND_TEXT;
      // A text formula keeps the id of its result text in the numeric value, whereas a text cell
      // carries it in data; it is moved across and the value cleared.
      out->data = uint32_t(c->value);
      out->value = 0;
    } else if (c->value == SS_NOT_COMPUTED) {
      // A formula without a result yet has no value to paste and becomes a blank cell.
      out->kind = SS_KIND_BLANK;
      out->value = 0;
    } else {
      out->kind = SS_KIND_NUMBER;
    }
    return;
  }
  // Formulas that stay formulas go out as SS_KIND_FORM_NUM whatever their last result was; only a
  // text formula with calcMode 0 keeps its kind.
  out->kind = ctx->doc->calcMode == 0 && c->kind == SS_KIND_FORM_TEXT ? SS_KIND_FORM_TEXT : SS_KIND_FORM_NUM;
}

// Swaps column and row in the formula's cell and range references and returns the id to use. The
// first pass only looks for references: without one the given formula is returned and no copy is
// made. The changes go into a copy, so other users of the original formula aren't affected.
uint32_t transposeRefs(SSX* ctx, uint32_t formId) {
  auto* f = static_cast<FormObj*>(ObjPtr(ctx, formId));
  if (!f || ObjType(ctx, formId) != SS_TYPE_FORM) return formId;
  bool any = false;
  for (int32_t at = FORM_TOKENS_AT; at + 4 <= f->size;) {
    const auto* t = reinterpret_cast<const unsigned char*>(f) + at;
    const int kind = TokWord(t, 0);
    if (kind == ZTK_END || kind < 0 || kind >= ZTK_KINDS) break;
    if (kind == ZTK_CELL || kind == ZTK_RANGE) any = true;
    at += kind == ZTK_PART ? 4 : ZtkSizes[kind];
  }
  if (!any) return formId;
  const uint32_t copy = FormulaObjCopy(ctx, formId);
  // The tokens must now be those of the copy, so the pointer is taken again from its id; if there
  // is none, the caller gets the unchanged formula.
  f = static_cast<FormObj*>(ObjPtr(ctx, copy));
  if (!f) return formId;
  for (int32_t at = FORM_TOKENS_AT; at + 4 <= f->size;) {
    auto* t = reinterpret_cast<unsigned char*>(f) + at;
    const int kind = TokWord(t, 0);
    if (kind == ZTK_END || kind < 0 || kind >= ZTK_KINDS) break;
    if (kind == ZTK_CELL || kind == ZTK_RANGE) {
      for (int corner = 0; corner < (kind == ZTK_RANGE ? 2 : 1); ++corner) {
        // A range token holds its second corner six words after the first, so the columns are in
        // words 2 and 8 and the rows in 3 and 9. The flag of each part lies three words behind it.
        const int col = 2 + corner * 6, row = col + 1;
        // Both values are read before either is written, as each may replace the other. A part
        // whose own flag is set stays: with no flags, column 2 and row 5 become column 5 and row
        // 2.
        const int colValue = TokWord(t, col), rowValue = TokWord(t, row);
        if (!TokWord(t, col + 3)) SetTokWord(t, col, rowValue);
        if (!TokWord(t, row + 3)) SetTokWord(t, row, colValue);
      }
    }
    at += kind == ZTK_PART ? 4 : ZtkSizes[kind];
  }
  return shareform(ctx, copy);
}

// Moves a range lying in or beside S to where it lands when S is transposed about its first
// corner. With S starting at row 10, column 2, row 10 with columns 3 to 5 has column offsets 1 to
// 3; TRANSPOSE_ROWS_COLS makes them row offsets, giving rows 11 to 13 of column 2.
void transposeRng(SSX*, Rng* r, const Rng* S, int mode) {
  int c1 = r->col1 - S->col1, r1 = r->row1 - S->row1, s1 = r->sheet1 - S->sheet1;
  int c2 = r->col2 - S->col1, r2 = r->row2 - S->row1, s2 = r->sheet2 - S->sheet1;
  transposeOffset(mode, &c1, &r1, &s1);
  transposeOffset(mode, &c2, &r2, &s2);
  *r = Rng{S->row1 + r1, S->row1 + r2, int16_t(S->col1 + c1), int16_t(S->sheet1 + s1), int16_t(S->col1 + c2),
           int16_t(S->sheet1 + s2)};
}

// Returns 1 only for a formula cell with an array number whose entry still gives a range; a cell
// that merely shows an array's output and is no formula gives 0.
int getThisArrayRange(SSX* ctx, uint32_t cellId, Rng* out) {
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c || !isFormulaKind(c->kind) || !c->arrayNum) return 0;
  return ssArrayFormulaRange(ctx, c->arrayNum, out) ? 1 : 0;
}

// A cell that already has the format is left alone, so it gets neither an undo record nor a change
// mark. NoteCell has to come before the new index is written, since it must record the old state.
void ssNoteSetCellAttrDex(SSX* ctx, uint32_t cellId, const Coord* coord, int index) {
  CellObj* c = CellPtr(ctx, cellId);
  if (!c || c->attr == index) return;
  NoteCell(ctx, coord, c);
  CellPtr(ctx, cellId)->attr = uint16_t(index);
  SetChanged(ctx, cellId, -1);
}

uint32_t doMathOperationAndPutCell(SSX* ctx, int mode, const Coord* target, int kind, double value, uint32_t data,
                                   int arrayNum, int calc, int arith, const Coord* source) {
  const uint32_t tid = GetCell(ctx, target->col, target->row, target->sheet);
  // An empty target takes the source cell as it is, whatever the operation: multiplying into an
  // empty place gives the source value and not 0.
  if (arith == PASTE_MATH_NONE || !tid)
    return ssPutCellWithCallback(ctx, mode, target, kind, value, data, arrayNum, calc, 5);
  const CellObj* t = CellPtr(ctx, tid);
  const int tkind = t->kind;
  const double tvalue = t->value;
  const uint32_t tform = t->content;
  // Arithmetic with a text on either side leaves the target unchanged, and its id is returned as
  // if it had been put.
  if (isTextKind(kind) || isTextKind(tkind)) return tid;
  if (kind == SS_KIND_NUMBER && tkind == SS_KIND_NUMBER) {
    double r = tvalue;
    switch (arith) {
      case PASTE_ADD: r = tvalue + value; break;
      case PASTE_SUBTRACT: r = tvalue - value; break;
      case PASTE_MULTIPLY: r = tvalue * value; break;
      default: r = tvalue / value; break;
    }
    return ssPutCellWithCallback(ctx, mode, target, SS_KIND_NUMBER, r, 0, 0, 0, 5);
  }
  // The operator is picked by arith - 1, so the codes from PASTE_ADD on must follow each other in
  // the order of this string.
  static const char ops[] = "+-*/";
  char number[64];
  // When a formula is involved, both operands are written out in brackets and parsed as one new
  // formula. A target body A1*2 with the number 3 added becomes +(A1*2)+(3.000000); the brackets
  // keep each operand whole whatever operators it contains.
  std::string text = "+(";
  if (isFormulaKind(tkind)) {
    text += formulaBody(ctx, tform, *target);
  } else {
    std::snprintf(number, sizeof number, "%f", tvalue);
    text += number;
  }
  text += ')';
  text += ops[arith - 1];
  text += '(';
  if (isFormulaKind(kind)) {
    // The source's body is written from the source's place and the target's from its own, while
    // the joined text is parsed at the target.
    text += formulaBody(ctx, data, *source);
  } else {
    std::snprintf(number, sizeof number, "%f", value);
    text += number;
  }
  text += ')';
  if (text.size() > size_t(FORM_TEXT_MAX)) {
    // Too long to be one formula: the target keeps what it holds.
    bellmsg(ctx, FERR_TOO_MANY_TOKENS);
    return tid;
  }
  int msg = 0, pos = 0;
  const uint32_t form = GetExp(ctx, text.data(), target->col, target->row, target->sheet, &msg, &pos);
  // A joined text that doesn't parse is stored as plain text, so the user still sees what was
  // built.
  if (!form) return ssPutCellWithCallback(ctx, mode, target, SS_KIND_TEXT, 0, mkshared(ctx, text.c_str()), 0, 0, 5);
  return ssPutCellWithCallback(ctx, mode, target, SS_KIND_FORM_NUM, 0, form, arrayNum, 1, 5);
}

// Pastes one copy of S with its first corner at the given place, returning 1 when done and 0 when
// refused. Every refusal comes before the first change, so a refused copy leaves the sheet as it
// was; new tests belong in that block too.
int PasteCopy(SSX* ctx, const Rng* S, const Coord* at, int type, int mode, int arith, int skip) {
  SSDoc* d = ctx->doc;
  int w, h, dd;
  transposedExtent(S, mode, &w, &h, &dd);
  const Rng T{at->row, at->row + h - 1, at->col, at->sheet, int16_t(at->col + w - 1), int16_t(at->sheet + dd - 1)};
  if (T.sheet1 < 0 || T.sheet2 >= std::max<int>(d->nPlates, 1)) {
    // Reported to a running macro, not shown.
    std::snprintf(ctx->errText, sizeof ctx->errText, "%s",
                  XLT("Size of pasted range does not match size of copied range for some ranges."));
    ctx->errPending = 1;
    ctx->macroError = 1;
    return 0;
  }
  // A transposed copy can't overlap its source, since no walking order would keep every source
  // cell unwritten until it has been read. Overlap is allowed only for a plain copy.
  if (mode != TRANSPOSE_NONE && RngXRng(ctx, &T, S)) {
    bellmsg(ctx, 20484);
    return 0;
  }
  if (T.col2 > SS_LAST_COL || T.row2 > SS_LAST_ROW || T.col1 < 0 || T.row1 < 0) {
    bellmsg(ctx, 20485);
    return 0;
  }
  for (int s = T.sheet1; s <= T.sheet2; ++s)
    if (isSheetLocked(ctx, s)) {
      ssThrowSheetLockError(ctx, s);
      return 0;
    }
  if (hasProtectedCell(ctx, &T)) {
    bellmsg(ctx, 27714);
    return 0;
  }
  Coord corner;
  // Any contact with an array's output refuses the paste, even when the output lies wholly inside
  // the target; RangeDelete is less strict and objects only to a partial cut.
  if (arrayMeets(ctx, &T, false, &corner)) {
    bellmsg(ctx, 27714, "Range intersects output from array formula");
    return 0;
  }
  const bool wholeCols = S->row1 == 0 && S->row2 == SS_LAST_ROW;
  const bool wholeRows = S->col1 == 0 && S->col2 == SS_LAST_COL;
  // Whole rows or columns pasted as they stand bring their row or column formats:
  // the target's go first, the source's are copied over at the end.
  const bool rowColFormats = (wholeCols || wholeRows) && mode == TRANSPOSE_NONE && type != PASTE_VALUES;
  if (rowColFormats)
    for (int s = T.sheet1; s <= T.sheet2; ++s) {
      Rng one = T;
      one.sheet1 = one.sheet2 = int16_t(s);
      clearRowColFormats(ctx, &one);
    }
  int nc = S->col2 - S->col1 + 1, nr = S->row2 - S->row1 + 1;
  const int ns = S->sheet2 - S->sheet1 + 1;
  // Whole columns are walked only down to the last used row: with maxRow 99 that is 100 rows.
  // Whole rows are cut at the last used column in the same way.
  if (wholeCols) nr = std::min(nr, d->maxRow - S->row1 + 1);
  if (wholeRows) nc = std::min(nc, d->maxCol - S->col1 + 1);
  const bool plain = mode == TRANSPOSE_NONE;
  // Overlapping cells must be read before they are overwritten. Rows 0 to 2 copied to row 1 are
  // walked backwards, 2 to 3, 1 to 2, 0 to 1; going forwards, row 1 would be replaced before it
  // was copied. A source at or beyond the target is walked forwards.
  const Walk ws = walk(ns, !plain || S->sheet1 >= T.sheet1);
  const Walk wc = walk(nc, !plain || S->col1 >= T.col1);
  const Walk wr = walk(nr, !plain || S->row1 >= T.row1);
  MoveState& m = ssMoveState(ctx);
  MvBegin(ctx, MV_MOVE, MV_ROWS);
  m.F = Rng{1, 0, 1, 1, 0, 0};   // nothing moves: pasted formulas are only checked
  m.T = m.F;
  m.moving = 1;
  for (int is = 0; is < ws.count(); ++is)
    for (int ic = 0; ic < wc.count(); ++ic)
      for (int ir = 0; ir < wr.count(); ++ir) {
        int oc = wc.at(ic), orow = wr.at(ir), os = ws.at(is);
        const Coord src{S->row1 + orow, int16_t(S->col1 + oc), int16_t(S->sheet1 + os)};
        // The offsets are swapped in place, so the source coordinate has to be built before this
        // call and the target after it.
        transposeOffset(mode, &oc, &orow, &os);
        const Coord tgt{T.row1 + orow, int16_t(T.col1 + oc), int16_t(T.sheet1 + os)};
        const uint32_t id = GetCell(ctx, src.col, src.row, src.sheet);
        if (id) {
          PutInfo info;
          GetPutInfo(ctx, id, type, &info);
          // Judged from the converted kind, so with PASTE_VALUES a former formula counts as a
          // plain value here and gets no array entry.
          const bool formula = isFormulaKind(info.kind);
          uint32_t put = GetCell(ctx, tgt.col, tgt.row, tgt.sheet);
          if (type != PASTE_FORMATS) {
            uint32_t data = info.data;
            if (formula && !plain) data = transposeRefs(ctx, data);
            // A pasted array formula gets an entry of its own: its output moved with
            // it and cut to the target.
            int arrayNum = 0;
            Rng out;
            if (formula && getThisArrayRange(ctx, id, &out)) {
              if (!plain) transposeRng(ctx, &out, S, mode);
              out.row1 += T.row1 - S->row1, out.row2 += T.row1 - S->row1;
              out.col1 = int16_t(out.col1 + T.col1 - S->col1), out.col2 = int16_t(out.col2 + T.col1 - S->col1);
              out.sheet1 = int16_t(out.sheet1 + T.sheet1 - S->sheet1), out.sheet2 = int16_t(out.sheet2 + T.sheet1 - S->sheet1);
              ssVfySwapRange(&out);
              // An output of rows 0 to 4 whose source rows 0 to 2 are pasted at row 10 moves to
              // rows 10 to 14 and is cut to 10 to 12.
              out.row2 = std::min(out.row2, T.row2), out.col2 = std::min(out.col2, T.col2);
              out.sheet2 = std::min(out.sheet2, T.sheet2);
              // An entry that couldn't be added gives array number 0, and the formula is pasted as
              // an ordinary one.
              arrayNum = std::max(addArrayFormulaRange(ctx, &out), 0);
            }
            put = doMathOperationAndPutCell(ctx, 2, &tgt, info.kind, info.value, data, arrayNum,
                                            (info.flags & PUTINFO_FORMULA) ? 1 : 0, arith, &src);
          }
          if (type == PASTE_ALL || type == PASTE_FORMATS) {
            // An empty target keeps the format in its row's list instead of in a cell. Index 0
            // there would drop the entry, so 1 is passed in its place.
            if (put) ssNoteSetCellAttrDex(ctx, put, &tgt, info.attr);
            else addNoteCellToRowList(ctx, nullptr, tgt.sheet, tgt.row, tgt.col, info.attr ? info.attr : 1);
          }
          if (put && formula && type != PASTE_FORMATS && type != PASTE_VALUES) checkPastedRefs(ctx, put, &tgt);
          continue;
        }
        // With skip an empty source place leaves the target's contents and format untouched;
        // otherwise emptiness is pasted too, as the branches below do by type.
        if (skip) continue;
        const uint32_t old = GetCell(ctx, tgt.col, tgt.row, tgt.sheet);
        if (type == PASTE_ALL) {
          // The whole place is replaced: the target's cell goes first, then the source's
          // empty-place format, if there is one, is entered for it.
          const int entry = getEmptyCellListItem(ctx, &src);
          if (old) PutCell(ctx, 2, &tgt, SS_KIND_REMOVE, 0, 0, 0, 0);
          if (entry) addNoteCellToRowList(ctx, nullptr, tgt.sheet, tgt.row, tgt.col, entry);
        } else if (type == PASTE_FORMATS) {
          const int dex = getEmptyCellDex(ctx, &src);
          if (old) ssNoteSetCellAttrDex(ctx, old, &tgt, dex >= 1 ? dex : ctx->defaultAttr);
          else if (dex >= 0) addNoteCellToRowList(ctx, nullptr, tgt.sheet, tgt.row, tgt.col, dex ? dex : 1);
        } else if (old) {
          // Pasting contents alone empties the target but must not lose its look, so a format
          // other than the default is read before the removal and put back as an empty-place
          // entry.
          const int attr = CellPtr(ctx, old)->attr;
          PutCell(ctx, 2, &tgt, SS_KIND_REMOVE, 0, 0, 0, 0);
          if (attr != ctx->defaultAttr)
            addNoteCellToRowList(ctx, nullptr, tgt.sheet, tgt.row, tgt.col, attr ? attr : 1);
        }
      }
  m.moving = 0;
  MvFinish(ctx);
  if (m.refsLost) ssMoveState(ctx).refsLost = 1;
  // Comes after the cell loop, when the target's own row and column formats have long been
  // cleared.
  if (rowColFormats) ssCopyRowColAttrs(ctx, S, &T);
  return 1;
}

// Fills the target with as many whole copies of the clip range as fit, and at least one. A clip of
// 3 rows on a target of 7 gives 7 / 3 = 2 copies and leaves the last row alone; on a target of 1
// row it still pastes all 3.
int MultiPaste(SSX* ctx, const Rng* target, int type, int mode, int arith, int skip) {
  const Rng& clip = ctx->doc->clipRange;
  int w = clip.col2 - clip.col1 + 1, h = clip.row2 - clip.row1 + 1, dd = clip.sheet2 - clip.sheet1 + 1;
  if (mode != TRANSPOSE_NONE) std::swap(w, h);
  const int ts = std::max(1, (target->sheet2 - target->sheet1 + 1) / dd);
  const int tc = std::max(1, (target->col2 - target->col1 + 1) / w);
  const int tr = std::max(1, (target->row2 - target->row1 + 1) / h);
  const Rng source = clip;
  // The array entries live before the paste: any other live one afterwards is new.
  std::vector<bool> before;
  for (int i = 0, n = zSizeArray(ctx, ctx->doc->arrayRanges); i < n; ++i) {
    Rng out;
    // Slot 0 is pushed as not live, so that positions in the vector equal array numbers.
    before.push_back(i > 0 && ssArrayFormulaRange(ctx, i, &out));
  }
  [&] {
    for (int s = 0; s < ts; ++s)
      for (int c = 0; c < tc; ++c)
        for (int r = 0; r < tr; ++r) {
          const Coord at{target->row1 + r * h, int16_t(target->col1 + c * w), int16_t(target->sheet1 + s * dd)};
          // The return leaves all three loops at once. Copies already pasted stay, and the new
          // array entries are still handled below.
          if (!PasteCopy(ctx, &source, &at, type, mode, arith, skip)) return;
        }
  }();
  // The output cells pasted with a new array formula take its index; in automatic
  // calculation they are tagged to be refreshed from it.
  for (int i = 1, n = zSizeArray(ctx, ctx->doc->arrayRanges); i < n; ++i) {
    Rng out;
    // An entry is new if its number lies beyond the old table or if its slot was not live before,
    // which covers slots that were taken again.
    if ((i >= int(before.size()) || !before[size_t(i)]) && ssArrayFormulaRange(ctx, i, &out))
      refreshArrayFormulaCells(ctx, &out, i, ctx->doc->calcMode != 1 ? 1 : 0);
  }
  return 1;
}

namespace {

// Formats of empty places: under a row or column format the place takes the
// default again, else its own entry goes.
void clearEmptyPlaceFormats(SSX* ctx, const Rng& r) {
  for (int s = r.sheet1; s <= r.sheet2; ++s)
    for (int row = r.row1; row <= r.row2; ++row) {
      const RowColFormat* re = ssGetRowColFormat(ctx, s, row, 1);
      if (!re || !re->list) continue;
      // Places past the end of the row's list have no entry, so the walk stops there.
      const int last = std::min<int>(r.col2, re->listCount - 1);
      for (int col = r.col1; col <= last; ++col) {
        const Coord c{row, int16_t(col), int16_t(s)};
        if (GetCell(ctx, col, row, s) || !getEmptyCellListItem(ctx, &c)) continue;
        const RowColFormat* ce = ssGetRowColFormat(ctx, s, col, 0);
        // The row's format is looked up again for each place instead of using the earlier pointer,
        // because the calls below change this row's entries.
        const RowColFormat* again = ssGetRowColFormat(ctx, s, row, 1);
        const bool under = (ce && ce->attr) || (again && again->attr);
        addNoteCellToRowList(ctx, nullptr, s, row, col, under ? 1 : 0);
      }
    }
}

}  // namespace

// Removes or clears the cells of the range with the given kind; an array lying wholly inside may
// go, one that is cut refuses the call. A range outside the used area has nothing to delete and
// counts as success.
int RangeDelete(SSX* ctx, const Rng* range, int kind, int withFormats) {
  Coord corner;
  if (arrayMeets(ctx, range, true, &corner)) {
    bellmsg(ctx, 27721, ("Range contains part of array\n" + ssCellText(ctx, corner)).c_str());
    return 0;
  }
  Rng r = *range;
  r.row1 = std::max(r.row1, 0);
  r.col1 = std::max<int16_t>(r.col1, 0);
  r.sheet1 = std::max<int16_t>(r.sheet1, 0);
  // Must be tested before the range is cut to the used bounds, after which whole rows or columns
  // could no longer be recognised.
  if (withFormats && ((r.row1 == 0 && r.row2 == SS_LAST_ROW) || (r.col1 == 0 && r.col2 == SS_LAST_COL)))
    clearRowColFormats(ctx, &r);
  // The used bounds are the user sheets': an internal sheet's range is walked whole.
  if (r.sheet1 <= SS_LAST_SHEET && !ssTruncRangeToBounds(ctx, &r)) return 1;
  std::vector<Coord> cells;
  // The coordinates are gathered first and the cells changed afterwards, so that PutCell doesn't
  // alter the cells while they are being walked.
  RngAction(
      ctx, &r,
      [](SSX*, uint32_t, const Coord* c, void* p) {
        static_cast<std::vector<Coord>*>(p)->push_back(*c);
        return 1;
      },
      &cells);
  for (const Coord& c : cells) PutCell(ctx, 2, &c, kind, 0, 0, 0, 0);
  if (withFormats) clearEmptyPlaceFormats(ctx, r);
  return 1;
}

// Sets cells back to the default format and keeps their contents; formats of empty places are
// handled at the end. Row and column formats themselves are not cleared here.
void ssClearRangeFormats(SSX* ctx, const Rng* range) {
  Rng r = *range;
  if (r.sheet1 <= SS_LAST_SHEET && !ssTruncRangeToBounds(ctx, &r)) return;
  for (int s = r.sheet1; s <= r.sheet2; ++s)
    for (int row = r.row1; row <= r.row2; ++row)
      for (int col = r.col1; col <= r.col2; ++col) {
        const uint32_t id = GetCell(ctx, col, row, s);
        if (!id || CellPtr(ctx, id)->attr == ctx->defaultAttr) continue;
        const Coord at{row, int16_t(col), int16_t(s)};
        // The undo record has to hold the old format, so it is made before the change, and the
        // cell is looked up again after the call.
        NoteCell(ctx, &at, CellPtr(ctx, id));
        CellPtr(ctx, id)->attr = ctx->defaultAttr;
        SetChanged(ctx, id, -1);
      }
  clearEmptyPlaceFormats(ctx, r);
}


// Moves S to the target's first corner; the size comes from S and the target's own extent is
// ignored. Returns 0 when refused and also when source and target start at the same place, as
// nothing would move.
int DoPasteCut(SSX* ctx, const Rng* S, const Rng* target, int type, int, int, int keepEmpty) {
  SSDoc* d = ctx->doc;
  if (S->sheet2 + (target->sheet1 - S->sheet1) >= std::max<int>(d->nPlates, 1)) {
    SSStatusMessage(ctx, XLT("Size of pasted range does not match size of cut range"));
    return 0;
  }
  if (target->col1 == S->col1 && target->row1 == S->row1 && target->sheet1 == S->sheet1) return 0;
  Rng T = *target;
  T.col2 = int16_t(T.col1 + S->col2 - S->col1);
  T.row2 = T.row1 + S->row2 - S->row1;
  T.sheet2 = int16_t(T.sheet1 + S->sheet2 - S->sheet1);
  if (T.col2 > SS_LAST_COL || T.row2 > SS_LAST_ROW || T.sheet2 > SS_LAST_SHEET) {
    bellmsg(ctx, 20485);
    return 0;
  }
  Coord corner;
  if (arrayMeets(ctx, &T, false, &corner)) {
    bellmsg(ctx, 27714, "Range intersects output from array formula");
    return 0;
  }
  MvBegin(ctx, MV_MOVE, MV_ROWS);
  if (!MvPrep(ctx, S, &T, nullptr)) return 0;
  MoveState& m = ssMoveState(ctx);
  m.moving = 1;
  const int dc = T.col1 - S->col1, dr = T.row1 - S->row1, ds = T.sheet1 - S->sheet1;
  // Moving down, right or to later sheets walks from the far end, so that a source cell is moved
  // away before another one lands on it. Moving rows 0 to 2 down by one handles row 2 first.
  const Walk ws = walk(S->sheet2 - S->sheet1 + 1, ds <= 0);
  const Walk wc = walk(S->col2 - S->col1 + 1, dc <= 0);
  const Walk wr = walk(S->row2 - S->row1 + 1, dr <= 0);
  for (int is = 0; is < ws.count(); ++is)
    for (int ic = 0; ic < wc.count(); ++ic)
      for (int ir = 0; ir < wr.count(); ++ir) {
        const Coord src{S->row1 + wr.at(ir), int16_t(S->col1 + wc.at(ic)), int16_t(S->sheet1 + ws.at(is))};
        const Coord tgt{src.row + dr, int16_t(src.col + dc), int16_t(src.sheet + ds)};
        const uint32_t id = GetCell(ctx, src.col, src.row, src.sheet);
        if (!id) {
          // With keepEmpty an empty source place leaves whatever the target holds; without it the
          // target is emptied and takes over the source's empty-place format.
          if (keepEmpty) continue;
          const int entry = getEmptyCellListItem(ctx, &src);
          if (entry) addNoteCellToRowList(ctx, nullptr, src.sheet, src.row, src.col, 0);
          if (GetCell(ctx, tgt.col, tgt.row, tgt.sheet)) PutCell(ctx, 2, &tgt, SS_KIND_REMOVE, 0, 0, 0, 0);
          if (entry) addNoteCellToRowList(ctx, nullptr, tgt.sheet, tgt.row, tgt.col, entry);
          continue;
        }
        const CellObj* c = CellPtr(ctx, id);
        const uint16_t attr = c->attr;
        uint32_t put;
        if (c->kind == SS_KIND_MOVE_FORM) {
          // Such a cell carries the id of its formula in the value. The target is given the
          // formula before formfree gives up this cell's hold on it, and the kind is then changed
          // so that the removal below doesn't take the value for a formula any more.
          const uint32_t form = uint32_t(c->value);
          const int arrayNum = c->arrayNum;
          put = PutCell(ctx, 2, &tgt, SS_KIND_FORM_NUM, 0, form, arrayNum, 1);
          formfree(ctx, form);
          CellPtr(ctx, id)->kind = SS_KIND_NUMBER;
        } else {
          PutInfo info;
          GetPutInfo(ctx, id, PASTE_ALL, &info);
          put = ssPutCellWithCallback(ctx, 2, &tgt, info.kind, info.value, info.data, c->arrayNum,
                                      (info.flags & PUTINFO_FORMULA) ? 1 : 0, 5);
        }
        if (put && type == PASTE_ALL) ssNoteSetCellAttrDex(ctx, put, &tgt, attr);
        // The source goes only after its contents and format have reached the target.
        PutCell(ctx, 2, &src, SS_KIND_REMOVE, 0, 0, 0, 0);
      }
  m.moving = 0;
  MvFinish(ctx);
  // With the cells in place, everything that refers to S by range is moved after them: names,
  // array outputs, database ranges and chart ranges. The clip state is cleared because the source
  // is now empty, and the used bounds are computed from the final contents.
  Mv2Names(ctx, S, &T);
  FixArrayFormulaRanges(ctx, S, &T);
  MvDbRanges(ctx, S, &T, nullptr);
  MvFixChartRanges(ctx, S, &T, nullptr);
  d->clipState = 0;
  ComputeBounds(ctx);
  return 1;
}

int PasteCut(SSX* ctx, const Rng* target, int type, int mode, int arith, int keepEmpty) {
  // Taken as a copy, so the old place is still known after the move for touching it and resizing
  // its rows.
  const Rng source = ctx->doc->clipRange;
  if (!DoPasteCut(ctx, &source, target, type, mode, arith, keepEmpty)) return 0;
  Rng both = source;
  SSTouchRng(ctx, &both);
  // The rows of both places follow their new contents.
  if (SSAutoResizeRows) {
    // Spans both places and the rows between: source rows 2 to 4 moved to row 10 give rows 2 to
    // 12.
    Rng rows{std::min(source.row1, target->row1), std::max(source.row2, target->row1 + source.row2 - source.row1), 0,
             int16_t(std::min(source.sheet1, target->sheet1)), SS_LAST_COL,
             int16_t(std::max<int>(source.sheet2, target->sheet1 + source.sheet2 - source.sheet1))};
    rows.row2 = std::min(rows.row2, SS_LAST_ROW);
    rows.sheet2 = std::min<int16_t>(rows.sheet2, SS_LAST_SHEET);
    AutoResizeRows(ctx, &rows);
  }
  return 1;
}

namespace {

// The clip range's cell count beyond which a copy is not pasted: one whole sheet.
constexpr int64_t kMaxPasteCells = int64_t(SS_LAST_ROW + 1) * SS_NUM_COLS;

}  // namespace

// Remembers the first mark as the clip range, with state 1 for a copy and 2 for a cut. No cell is
// read or changed here, so edits made before the paste show up in it.
int CopyMarked(SSX* ctx, int cut) {
  Rng mark;
  if (GetMark(ctx, 1, 0, &mark)) {
    bellmsg(ctx, 20483);
    return 0;
  }
  NoteMarks(ctx);
  SSDoc* d = ctx->doc;
  d->clipState = cut ? 2 : 1;
  d->clipRange = mark;
  KillMark(ctx, &mark);
  char text[31] = {};
  DspOneRange(ctx, &mark, text, sizeof text);
  infomsg(ctx, cut ? 20511 : 20624, text);
  ssRegisterSelection(ctx, 1);
  return 1;
}

// Pastes the clip range at the marks as one undo step. A copy goes to every mark and can be pasted
// again; a cut needs a single mark and is used up.
int PasteAtMark(SSX* ctx, int type, int mode) {
  MoveState& m = ssMoveState(ctx);
  m.touched.clear();
  SSDoc* d = ctx->doc;
  Rng mark;
  if (GetMark(ctx, 1, 0, &mark)) {
    bellmsg(ctx, 20486);
    return 0;
  }
  if (d->clipState != 1 && d->clipState != 2) {
    bellmsg(ctx, 20625);
    return 0;
  }
  if (d->clipState == 2) {
    if (InfoMarks(ctx, 1) > 1) {
      bellmsg(ctx, 20487);
      return 0;
    }
    UndoStart(ctx, 3);
    NoteMarks(ctx);
    const int moved = PasteCut(ctx, &mark, type, mode, 0, 0);
    // A refused move resets the undo state before UndoEnd. The clip range is given up and the mark
    // removed in either case.
    if (!moved) d->undoState = 0;
    d->clipState = 0;
    KillMark(ctx, &mark);
    UndoEnd(ctx);
    return moved;
  }
  const Rng& clip = d->clipRange;
  // The first factor is widened, so the whole product is computed in 64 bits.
  const int64_t cells = int64_t(clip.row2 - clip.row1 + 1) * (clip.col2 - clip.col1 + 1) * (clip.sheet2 - clip.sheet1 + 1);
  if (cells > kMaxPasteCells) return 0;
  NoteMarks(ctx);
  UndoStart(ctx, 2);
  m.refsLost = 0;
  int row1 = SS_LAST_ROW, row2 = 0, sheet1 = SS_LAST_SHEET, sheet2 = 0;
  // GetMark gives 0 while a mark is left, and KillMark takes away the one just pasted; without it
  // the loop would not end.
  while (!GetMark(ctx, 1, 0, &mark)) {
    MultiPaste(ctx, &mark, type, mode, 0, 0);
    KillMark(ctx, &mark);
    row1 = std::min(row1, mark.row1), row2 = std::max(row2, mark.row2);
    sheet1 = std::min<int>(sheet1, mark.sheet1), sheet2 = std::max<int>(sheet2, mark.sheet2);
  }
  if (SSAutoResizeRows) {
    // Pasting may reach below a small mark, so at least the clip's height is resized: 3 rows
    // pasted at a mark on row 5 give rows 5 to 7.
    const Rng rows{row1, std::min(SS_LAST_ROW, std::max(row2, row1 + clip.row2 - clip.row1)), 0, int16_t(sheet1),
                   SS_LAST_COL, int16_t(sheet2)};
    AutoResizeRows(ctx, &rows);
  }
  const bool lost = ssMoveState(ctx).refsLost != 0;
  UndoEnd(ctx);
  // The lost-reference message appears only when WarnOverPut has reported nothing, so the user
  // gets one warning at most from here.
  if (!WarnOverPut(ctx) && lost) bellmsg(ctx, 20689);
  return 1;
}

// Gives a window's selection: its single mark, or its open cell when there is no mark. Several
// marks or a bad index return 0 and leave out unchanged.
int ssGetSelectionFromWinDex(SSX* ctx, int index, Rng* out) {
  if (index < 0 || index >= ctx->nWins) return 0;
  SSWin* const current = ctx->curWin;
  // The mark calls work on the current window, so the asked one is made current for them; it must
  // be set back before any return.
  ctx->curWin = &ctx->wins[index];
  const int marks = InfoMarks(ctx, 1);
  Rng mark;
  const bool one = marks == 1 && !GetMark(ctx, 1, 0, &mark);
  const Coord at = ctx->curWin->openCell;
  ctx->curWin = current;
  if (marks > 1) return 0;
  *out = one ? mark : Rng{at.row, at.row, at.col, at.sheet, at.col, at.sheet};
  return 1;
}

// Deletes or clears every marked range, taking the marks off one by one. A refusal stops at that
// range: those handled before stay deleted and the later marks remain.
int ClearOrDelete(SSX* ctx, int kind) {
  Rng mark;
  if (GetMark(ctx, 1, 0, &mark)) return 0;
  NoteMarks(ctx);
  while (!GetMark(ctx, 1, 0, &mark)) {
    for (int s : {int(mark.sheet1), int(mark.sheet2)})
      if (isSheetLocked(ctx, s)) {
        ssThrowSheetLockError(ctx, s);
        return 0;
      }
    // Only this copy is cut to the used bounds, to keep the protection test short. RangeDelete
    // gets the full mark, from which it recognises whole rows and columns.
    Rng used = mark;
    if (ssTruncRangeToBounds(ctx, &used) && hasProtectedCell(ctx, &used)) {
      bellmsg(ctx, 27680);
      return 0;
    }
    KillMark(ctx, &mark);
    // SS_KIND_CLEAR leaves the formats of empty places, rows and columns alone; the other kinds
    // remove them too.
    if (!RangeDelete(ctx, &mark, kind, kind != SS_KIND_CLEAR)) return 0;
  }
  WarnOverPut(ctx);
  return 1;
}
