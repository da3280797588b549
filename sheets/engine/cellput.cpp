// PutCell and the removal of cells, the registration of a formula's references as
// back pointers in the cells, ranges and names it reads and in the document's
// function registries, and formula entry at the window's open cell. Every change is
// journalled for undo before it is made.
#include "cellput.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "attrpool.h"
#include "celltimers.h"
#include "formula.h"
#include "funcs.h"
#include "names.h"
#include "rangegrid.h"
#include "recalc.h"
#include "tokens.h"
#include "entrysvc.h"
#include "refstr.h"
#include "rngtest.h"
#include "uisvc.h"
#include "objtable.h"
#include "ofruntime.h"
#include "rowcol.h"
#include "sheetstore.h"
#include "shared.h"
#include "sshost.h"
#include "ssutil.h"
#include "undo.h"
#include "xlt.h"
#include "zarray.h"

namespace {

bool isFormula(int kind) { return kind >= SS_KIND_FORM_NUM && kind <= SS_KIND_FORM_LAST; }
bool isText(int kind) { return kind >= SS_KIND_TEXT && kind <= SS_KIND_FILE_TEXT2; }

// Writes a cell id into its row.
void setRowElem(SSX* ctx, const Coord* c, uint32_t id) {
  uint32_t plate = ctx->doc->sheets[c->sheet];
  // A sheet's array holds row ids and a row holds cell ids by column. The callers have either made
  // the plate and the row first (mkplate, mkrow) or just found a cell there.
  uint32_t row = zReadArray(ctx, plate, nullptr, c->row, nullptr);
  zWriteArray(ctx, row, c->col, &id);
}

// Coordinates beyond the sheet limits set the put status and store nothing. The
// sheet is tested too, so that no put indexes past the sheet table.
bool refuseOutside(SSX* ctx, const Coord* c) {
  // The sheet is tested against the size of the sheet table, not SS_LAST_SHEET, so the service
  // sheets past the user sheets can still take cells. rangeInside is stricter and stops at
  // SS_LAST_SHEET.
  if (c->col >= 0 && c->col <= SS_LAST_COL && c->row >= 0 && c->row <= SS_LAST_ROW && c->sheet >= 0 &&
      c->sheet < SS_SHEET_TABLE)
    return false;
  ctx->putStatus = PUT_OUTSIDE;
  return true;
}

// A count equal to the limit still passes. PutCell tests it just in mode 2, while AsciiLoadPutCell
// always tests it and allows 200 objects more.
void checkObjectLimit(SSX* ctx, uint32_t limit) {
  if (objNumObjs(ctx) > limit) tempAbort(XLT("64 million object limit exceeded"));
}

// The extents only grow here; a removal does not shrink them. PutCell calls this for user sheets
// alone.
void growExtent(SSX* ctx, const Coord* c) {
  SSDoc* d = ctx->doc;
  if (c->sheet > d->maxSheet) d->maxSheet = c->sheet;
  if (c->row > d->maxRow) d->maxRow = c->row;
  if (c->col > d->maxCol) d->maxCol = c->col;
  PlateInfo& p = d->plates[c->sheet];
  if (c->col > p.maxCol) p.maxCol = c->col;
  if (c->row > p.maxRow) p.maxRow = int16_t(c->row);
  if (c->col > p.maxCol2) p.maxCol2 = c->col;
  if (c->row > p.maxRow2) p.maxRow2 = int16_t(c->row);
}

// The registry of the document that a built-in's formulas are entered in; volatile
// built-ins make the formula volatile.
uint32_t registryOf(SSX* ctx, int n, bool* isVolatile) {
  // A built-in without a registry yields 0 and the caller then registers nothing. The flag is set
  // but never cleared, so one volatile function anywhere among the formula's tokens is enough.
  SSDoc* d = ctx->doc;
  switch (n) {
    case BLT_PREDICT: return d->registries[REG_PREDICT];
    case BLT_RAND: *isVolatile = true; return d->registries[REG_RAND];
    case BLT_TODAY: *isVolatile = true; return d->registries[REG_TODAY];
    case BLT_NOW: *isVolatile = true; return d->registries[REG_NOW];
    case BLT_INDIRECT:
    case BLT_XLINDIRECT: *isVolatile = true; return d->registries[REG_INDIRECT];
    case BLT_OFFSET: *isVolatile = true; return d->registries[REG_OFFSET];
    case BLT_ROW: return d->registries[REG_ROW];
    case BLT_COLUMN: return d->registries[REG_COLUMN];
    case BLT_SHEET: return d->registries[REG_SHEET];
    case BLT_REFERENCE: return d->registries[REG_REFERENCE];
    case BLT_GOAL: return d->goalRegistry;
    case BLT_RTINSERT:
    case BLT_MVPUT: return d->rtContribRegistry;
    default: return 0;
  }
}

void registerIn(SSX* ctx, int mode, uint32_t registry, uint32_t cellId, bool append) {
  // Nothing happens when the registry array does not exist.
  if (!ArrayHdr(ctx, registry)) return;
  if (mode) {
    // The append path does no search: the id goes to the end, so the order holds only if ids come
    // in rising order. formRefs asks for it just for macro formulas while a document is loading.
    if (append) InsertArrayElement(ctx, registry, zSizeArray(ctx, registry), &cellId);
    else zAppendId(ctx, registry, cellId);   // the registries are sorted: no duplicates
    return;
  }
  // An id that is not found is passed over. A formula that uses RAND twice is entered once, so
  // when its references are taken back the second RAND token finds nothing to remove.
  int at = zSrchArray(ctx, registry, &cellId);
  if (at >= 0) RmvElement(ctx, registry, at);
}

// Named expressions may refer to names that hold expressions; a loop among them
// stops here instead of recursing without end.
constexpr int kMaxNameDepth = 32;

// Registers (mode 1) or unregisters (mode 0) the references of formula formId held by
// the cell at coord. Tokens are read by offset: puts made on the way may allocate.
void formRefs(SSX* ctx, int mode, uint32_t cellId, const Coord* coord, uint32_t formId, int depth) {
  auto* f = static_cast<FormObj*>(ObjPtr(ctx, formId));
  if (!f || ObjType(ctx, formId) != SS_TYPE_FORM) return;
  // The count starts at 0 in both modes and is written again only when registering, so a formula
  // whose references were taken back is left with 0. This also happens before the noRegister test.
  f->rtRefs = 0;
  if (ctx->noRegister) return;
  bool isVolatile = false;
  int rtRefs = 0;
  for (int32_t at = FORM_TOKENS_AT;;) {
    // The formula is looked up again on each turn because a PutCell or a nested call in the
    // previous turn may have moved it.
    f = static_cast<FormObj*>(ObjPtr(ctx, formId));
    if (!f || at + 4 > f->size) break;
    unsigned char tok[28];
    const auto* bytes = reinterpret_cast<const unsigned char*>(f);
    int kind = TokWord(bytes + at, 0);
    // The kind is checked against the bounds of ZtkSizes before the table is indexed with it. An
    // unknown kind, or a token that would run past the formula's size, ends the walk.
    if (kind <= ZTK_PART || kind >= ZTK_KINDS || at + ZtkSizes[kind] > f->size) break;
    // The token is copied out because the calls below may allocate, after which bytes no longer
    // has to point at the formula. tok must be large enough for the longest token in ZtkSizes.
    std::memcpy(tok, bytes + at, size_t(ZtkSizes[kind]));
    // The offset moves on before the switch, so a break inside a case skips just that reference
    // and the walk continues with the next token.
    at += ZtkSizes[kind];
    switch (kind) {
      case ZTK_CELL: {
        Coord c;
        CoordFromRef(ctx, &c, tok, coord);
        // A relative reference can leave the sheet: an offset of -2 read from column 1 gives
        // column -1. Such a reference has no cell and is skipped in both modes.
        if (c.col < 0 || c.col > SS_LAST_COL || c.row < 0 || c.row > SS_LAST_ROW || c.sheet < 0 ||
            c.sheet >= SS_SHEET_TABLE)
          break;
        int refMode = TokWord(tok, 8);
        uint32_t target = GetCell(ctx, c.col, c.row, c.sheet);
        if (target) {
          // A reference of mode 2 leaves no trace: it adds no back pointer here, and below it does
          // not turn an empty place into a blank.
          if (refMode == 2) break;
          if (mode) add_bkptr(ctx, target, cellId);
          else rem_bkptr(ctx, target, cellId);
        } else if (mode && refMode != 2) {
          // An empty cell that a formula reads becomes a blank holding the back pointer.
          target = PutCell(ctx, 2, &c, SS_KIND_BLANK, 0, 0, 0, 0);
          // The put of the blank can fail, for example when no row can be made; the reference then
          // stays without a back pointer.
          if (target) add_bkptr(ctx, target, cellId);
        }
        break;
      }
      case ZTK_FUNC: {
        int n = TokWord(tok, 2);
        if (n < 0 || n >= SS_BUILTINS) break;
        if (n == BLT_RTINSERT || n == BLT_MVPUT || n == BLT_RTS || n == BLT_MVGET) {
          // Each occurrence counts, so a formula with two such calls ends with rtRefs 2.
          ++rtRefs;
          // The formula's interest in its real-time items goes with its references.
          if (!mode) RemoveMyRealTimeBackptrs(ctx, cellId);
        }
        if (uint32_t reg = registryOf(ctx, n, &isVolatile)) registerIn(ctx, mode, reg, cellId, false);
        break;
      }
      case ZTK_RANGE: {
        Rng r;
        RngFromRef(ctx, &r, tok, coord);
        // Ranges are taken on user sheets only. A range that reaches outside is skipped when
        // registering and when unregistering, so the two modes stay in step.
        if (!rangeInside(r)) break;
        if (mode) {
          // The back pointer is added only when the grid has accepted the range; without a grid
          // entry there is nothing for it to hang on.
          if (ssAddRngToGrid(ctx, &r)) ssAddRngBackPtr(ctx, &r, cellId);
        } else {
          ssRmvRngBackPtr(ctx, &r, cellId);
        }
        break;
      }
      case ZTK_NAME: {
        uint32_t nameId = TokLong(tok, 8);
        const NameObj* nm = NamePtr(ctx, nameId);
        if (!nm) break;
        // A name that holds an expression is walked as if its tokens stood in this cell: cellId
        // and coord stay the same, so its relative references count from the cell. Two names that
        // refer to each other are followed until depth reaches kMaxNameDepth.
        if (nm->exprForm) {
          if (depth < kMaxNameDepth) formRefs(ctx, mode, cellId, coord, nm->exprForm, depth + 1);
          break;
        }
        if (mode) {
          if (ssAddNameToGrid(ctx, nm)) ssAddNameBackPtr(ctx, nm, cellId);
        } else {
          ssRmvNameBackPtr(ctx, nm, cellId);
        }
        // A relative name means a different range for each cell that uses it. Besides the back
        // pointer on the name, the formula therefore gets one on the range as seen from its own
        // coordinate, and unregistering has to work out that same range from the same coordinate.
        if ((nm->flags & NAME_F_RELATIVE) && !(nm->flags & NAME_F_UNDEFINED)) {
          Rng r;
          getRngFromNameP(ctx, nm, &r, coord);
          if (!rangeInside(r)) break;
          if (mode) {
            if (ssAddRngToGrid(ctx, &r)) ssAddRngBackPtr(ctx, &r, cellId);
          } else {
            ssRmvRngBackPtr(ctx, &r, cellId);
          }
        }
        break;
      }
      default: break;
    }
  }
  f = static_cast<FormObj*>(ObjPtr(ctx, formId));
  if (!f) return;
  // In a nested call formId is the formula of the name, so the count is stored there and is not
  // added to that of the cell's own formula.
  if (mode) f->rtRefs = int16_t(rtRefs);
  // The macro registry takes formulas marked as macro that have no volatile built-in among their
  // own tokens. isVolatile is local to each call, so a volatile function found inside a named
  // expression does not count here, and the depth test keeps nested calls from entering the cell
  // themselves.
  if (!isVolatile && f->macro && depth == 0)
    registerIn(ctx, mode, ctx->doc->registries[REG_MACRO], cellId, mode && ctx->loadingDoc);
}

// Releases a formula that no cell took.
void dropUnusedFormula(SSX* ctx, uint32_t formId) {
  // A shared formula has other users and is left alone. Otherwise one use is taken first, because
  // the put that would have taken it did not happen, and formfree then gives that use back.
  if (formIsShared(ctx, formId)) return;
  form_in_use(ctx, formId);
  formfree(ctx, formId);
}

}  // namespace

void CoordFromRef(SSX*, Coord* out, const unsigned char* tok, const Coord* base) {
  // Words 2 to 4 hold column, row and sheet, and words 5 to 7 say whether each is absolute. With
  // base column 3, a word 2 of -1 gives column 2 when word 5 is 0, and -1 itself when word 5 is
  // set. The result is not checked for limits; formRefs does that.
  out->col = int16_t(TokWord(tok, 2) + (TokWord(tok, 5) ? 0 : base->col));
  out->row = TokWord(tok, 3) + (TokWord(tok, 6) ? 0 : base->row);
  out->sheet = int16_t(TokWord(tok, 4) + (TokWord(tok, 7) ? 0 : base->sheet));
}

void RngFromRef(SSX*, Rng* out, const unsigned char* tok, const Coord* base) {
  // The flag of a part lies three words after its value: the first corner uses words 2 to 4 with
  // flags 5 to 7, the second words 8 to 10 with flags 11 to 13.
  auto part = [&](int word, int baseValue) {
    return TokWord(tok, word) + (TokWord(tok, word + 3) ? 0 : baseValue);
  };
  out->col1 = int16_t(part(2, base->col));
  out->row1 = part(3, base->row);
  out->sheet1 = int16_t(part(4, base->sheet));
  out->col2 = int16_t(part(8, base->col));
  out->row2 = part(9, base->row);
  out->sheet2 = int16_t(part(10, base->sheet));
  // When one corner is absolute and the other relative, the corners can change places as the base
  // moves. With row1 fixed at 4 and row2 two rows below the base, a base row of 0 gives 4 to 2,
  // which has to be put in order.
  ssVfySwapRange(out);
}

bool rangeInside(const Rng& r) {
  return r.row1 >= 0 && r.col1 >= 0 && r.sheet1 >= 0 && r.row2 >= 0 && r.col2 >= 0 && r.sheet2 >= 0 &&
         r.col1 <= SS_LAST_COL && r.col2 <= SS_LAST_COL && r.row1 <= SS_LAST_ROW &&
         r.row2 <= SS_LAST_ROW && r.sheet1 <= SS_LAST_SHEET && r.sheet2 <= SS_LAST_SHEET;
}

int form_mgr(SSX* ctx, int mode, uint32_t cellId, CellObj* cell, const Coord* coord) {
  // The return value 0 means that nothing was done. Cells on the sort sheet never register
  // references, so there are none to take back either.
  if (!cell || !isFormula(cell->kind) || coord->sheet == SS_SORT_SHEET) return 0;
  uint32_t formId = cell->content;
  formRefs(ctx, mode, cellId, coord, formId, 0);
  // Mode 0 also gives back the cell's use of the formula, and does so after the walk because the
  // walk still reads the tokens. Mode 1 takes no use; PutCell has already called form_in_use by
  // then.
  if (mode == 0) {
    formfree(ctx, formId);
    // A copy of the record that walks a named expression for the cell leaves the
    // cell's own formula alone.
    if (CellObj* c = CellPtr(ctx, cellId); c && c->content == formId) c->content = 0;
  }
  return 1;
}

int add_bkptr(SSX* ctx, uint32_t target, uint32_t dependent) {
  if (target == dependent) {
    ctx->hiddenReads = 1;   // a formula reading its own cell: a circle no marking finds
    return 0;
  }
  // A new dependency may close a circle among cells already obsolete.
  ctx->obsAcyclic = 0;
  // A cell holds its dependents in one of two forms. With CELL_F_INLINE_BKP set, backPtrs is the
  // id of the one dependent or 0; with it clear, backPtrs is the id of an array of dependents.
  // Whoever changes one must change the other with it.
  CellObj* c = CellPtr(ctx, target);
  if (!c) return 0;
  if (!c->hasFlag(CELL_F_INLINE_BKP)) {
    zAppendId(ctx, c->backPtrs, dependent);
    return 1;
  }
  // Example: dependent 40 is stored inline, a second 40 changes nothing, and then 57 makes the
  // list {40, 57} and clears the flag.
  if (c->backPtrs == 0 || c->backPtrs == dependent) {
    c->backPtrs = dependent;
    return 1;
  }
  uint32_t list = xMakeArray(ctx, 4, 0, 2, 4, 1, 0);
  // When no list can be made the cell keeps its one inline dependent and the new one is refused
  // with 0.
  if (!list) return 0;
  c = CellPtr(ctx, target);
  zAppendId(ctx, list, c->backPtrs);
  zAppendId(ctx, list, dependent);
  // The calls before this may allocate, so the cell is fetched again. The list id and the cleared
  // flag are set together at the end, when the list already holds both dependents.
  c = CellPtr(ctx, target);
  c->backPtrs = list;
  c->clearFlag(CELL_F_INLINE_BKP);
  return 1;
}

void rem_bkptr(SSX* ctx, uint32_t target, uint32_t dependent) {
  CellObj* c = CellPtr(ctx, target);
  if (!c) return;
  if (c->hasFlag(CELL_F_INLINE_BKP)) {
    // The inline form needs no more than a 0. A cell that once had a list keeps the list form
    // here, even when its last dependent goes.
    if (c->backPtrs == dependent) c->backPtrs = 0;
    return;
  }
  uint32_t list = c->backPtrs;
  zArrayHdr* h = ArrayHdr(ctx, list);
  // A freed entry keeps its place and reads as all ones, the value the readers below skip, so the
  // index simply moves on. The header is fetched again after each removal, and duplicates of the
  // dependent go too.
  for (int i = 0; h && i < h->count; ++i) {
    if (ArrayIds(h)[i] == dependent) FFRmvElement(ctx, list, i);
    h = ArrayHdr(ctx, list);
  }
}

int check_for_bkptr(SSX* ctx, uint32_t target, uint32_t dependent) {
  const CellObj* c = CellPtr(ctx, target);
  if (!c) return 0;
  // An inline 0 means no dependent, so a search for id 0 must not match it.
  if (c->hasFlag(CELL_F_INLINE_BKP)) return c->backPtrs == dependent && dependent ? 1 : 0;
  zArrayHdr* h = ArrayHdr(ctx, c->backPtrs);
  for (int i = 0; h && i < h->count; ++i)
    if (ArrayIds(h)[i] == dependent) return 1;
  return 0;
}

// Returns the n-th dependent, 0 when there is none at n, and -1 for a freed entry. A caller that
// counts n upwards has to skip -1 and may stop at 0; the 64-bit result keeps -1 apart from every
// id.
int64_t GetBkptr(SSX* ctx, uint32_t target, int n) {
  const CellObj* c = CellPtr(ctx, target);
  if (!c) return 0;
  if (c->hasFlag(CELL_F_INLINE_BKP)) return n == 0 ? c->backPtrs : 0;
  zArrayHdr* h = ArrayHdr(ctx, c->backPtrs);
  if (!h || n < 0 || n >= h->count) return 0;
  uint32_t v = ArrayIds(h)[n];
  return v == 0xFFFFFFFFu ? -1 : int64_t(v);
}

void AppendBkptrs(SSX* ctx, uint32_t target, std::vector<uint32_t>& out) {
  const CellObj* c = CellPtr(ctx, target);
  if (!c) return;
  if (c->hasFlag(CELL_F_INLINE_BKP)) {
    if (c->backPtrs) out.push_back(c->backPtrs);
    return;
  }
  const zArrayHdr* h = ArrayHdr(ctx, c->backPtrs);
  if (!h) return;
  // The list ends at its first 0; freed entries (all ones) are left out. A cell that
  // many formulas read has a long list: it is copied as one block into room that is not
  // cleared first, and the freed entries are then taken out.
  const uint32_t* ids = ArrayIds(const_cast<zArrayHdr*>(h));
  // A list of 7, all ones, 9, 0, 12 adds 7 and 9 to out: the 0 ends it before 12, and the freed
  // entry is dropped below.
  const uint32_t* end = std::find(ids, ids + h->count, 0u);
  const size_t at = out.size();
  out.insert(out.end(), ids, end);
  // The clean-up starts at the old end of out, so what the caller had collected before is not
  // touched.
  out.erase(std::remove(out.begin() + std::ptrdiff_t(at), out.end(), 0xFFFFFFFFu), out.end());
}

void ssRemoveMyBackPtrs(SSX* ctx, uint32_t target) {
  CellObj* c = CellPtr(ctx, target);
  if (!c) return;
  if (!c->hasFlag(CELL_F_INLINE_BKP) && c->backPtrs) KillArray(ctx, c->backPtrs);
  c = CellPtr(ctx, target);
  // The cell goes back to the inline form with no dependent. The flag must be set along with the
  // 0, or later code would take backPtrs for an array id.
  c->backPtrs = 0;
  c->setFlag(CELL_F_INLINE_BKP);
}

int RePutOne(SSX* ctx, uint32_t cellId, const Coord* coord) {
  CellObj* c = CellPtr(ctx, cellId);
  // Kinds below SS_KIND_NUMBER that hold no formula do no harm here, because formRefs checks the
  // type of the object before it reads tokens.
  if (c && c->kind < SS_KIND_NUMBER) formRefs(ctx, 1, cellId, coord, c->content, 0);
  return 1;
}

void LoadAddBackPtrs(SSX* ctx) {
  uint32_t list = ctx->doc->names;
  for (int i = 0, n = zSizeArray(ctx, list); i < n; ++i) {
    uint32_t id = zReadArray(ctx, list, nullptr, i, nullptr);
    const NameObj* nm = NamePtr(ctx, id);
    if (nm && !(nm->flags & (NAME_F_UNDEFINED | NAME_F_RELATIVE))) {
      // The definition is copied first, so RedefName does not get a pointer into the very name it
      // redefines.
      RRng def = nm->def;
      RedefName(ctx, id, &def);
    }
  }
  // Cells are collected first: registering creates blanks, which changes the rows.
  std::vector<std::pair<uint32_t, Coord>> cells;
  // The whole sheet table is walked, service sheets included. Blanks that are created later by the
  // registering need no visit, as they hold no formula.
  for (int s = 0; s < SS_SHEET_TABLE; ++s) {
    uint32_t plate = ctx->doc->sheets[s];
    if (!plate) continue;
    for (int row = 0, rows = zSizeArray(ctx, plate); row < rows; ++row) {
      zArrayHdr* h = ssGetRowP(ctx, s, row);
      for (int col = 0; h && col < h->count; ++col)
        if (uint32_t id = GetCell(ctx, col, row, s)) cells.push_back({id, Coord{row, int16_t(col), int16_t(s)}});
    }
  }
  for (auto& [id, coord] : cells) RePutOne(ctx, id, &coord);
}

uint32_t PutForm(SSX* ctx, const char* text, int arrayNum) {
  if (!ctx->curWin) return 0;
  Coord at = ctx->curWin->openCell;
  // GetExp gets its own writable copy, so the caller's text stays constant.
  std::vector<char> copy(text, text + std::strlen(text) + 1);
  int msg = 0, pos = 0;
  uint32_t form = GetExp(ctx, copy.data(), at.col, at.row, at.sheet, &msg, &pos);
  if (!form) {
    bellmsg(ctx, msg);
    ctx->formErrPos = pos;
    // The edit line's cursor goes to the fault and the entry stays open.
    ctx->curWin->editCursor = int16_t(pos < 0 ? 0 : pos > INT16_MAX ? INT16_MAX : pos);
    ctx->curWin->entryAccepted = 0;
    return 0;
  }
  // The formula is stored as numeric with value 0 and marked obsolete; its real result comes from
  // the calculation.
  uint32_t id = PutCell(ctx, 2, &at, SS_KIND_FORM_NUM, 0, form, arrayNum, 1);
  if (!id) dropUnusedFormula(ctx, form);
  return id;
}

uint32_t PutStr(SSX* ctx, const char* text) {
  if (!ctx->curWin) return 0;
  Coord at = ctx->curWin->openCell;
  // Empty text clears the cell and returns 0, the same value as a refused put. loadEntry does not
  // test the id on this path and still marks the entry as accepted.
  if (!*text) {
    ClearCell(ctx, &at);
    return 0;
  }
  // Label prefixes: left, right and centred text, and repeated text when more follows.
  int align = 0;
  // Only the first character of the slot's string counts, and a slot without a string matches
  // nothing.
  auto prefix = [&](int slot) { return ZstlStrings[slot] && *text == ZstlStrings[slot][0]; };
  if (prefix(15)) align = 1;
  else if (prefix(16)) align = 2;
  else if (prefix(17)) align = 3;
  if (align) {
    ++text;
  } else if (prefix(18)) {
    ++text;
    // The prefix of slot 18 is dropped in any case, but alignment 4 is set only if text follows.
    // The prefix alone stores an empty text with the alignment left as it was.
    if (*text) align = 4;
  }
  uint32_t id = PutCell(ctx, 2, &at, SS_KIND_TEXT, 0, mkshared(ctx, text), 0, 0);
  if (id && align) {
    CellObj* c = CellPtr(ctx, id);
    // Only the horizontal alignment changes; the vertical one and the wrapping are read from the
    // cell and passed back.
    ssSetCellAlign(ctx, c, align, SS_GET_CELL_VALIGN_CP(ctx, c), SS_GET_CELL_WRAP_TEXT_CP(ctx, c));
  }
  return id;
}

void SSRealTimeUnregisterRange(SSX* ctx, const Coord* coord) {
  // In a row of real-time items column 1 holds the item's text and column 0 its status: 1 for a
  // contributed item, -1 once it has been unregistered.
  const CellObj* textCell = CellPtr(ctx, GetCell(ctx, 1, coord->row, coord->sheet));
  if (!textCell || !isText(textCell->kind)) return;
  CellObj* status = CellPtr(ctx, GetCell(ctx, 0, coord->row, coord->sheet));
  // A status of -1 stops a second call, so the macro does not run twice for one registration.
  if (status && status->value == -1) return;
  const char* text = StrText(ctx, textCell->content);
  // The item is what follows the first star: "a*b*c" gives "b*c". A text without a star names no
  // item.
  const char* star = text ? std::strchr(text, '*') : nullptr;
  if (!star) return;
  const bool contributed = status && status->value == 1;
  KelData item = KvMakeStrData(-1, star + 1), row = KvMakeIntData(coord->row);
  KelCallByName(contributed ? "ss_rt_uncontrib$" : "ss_rt_unregister$", nullptr, 2, item, row);
  KvFreeData(item);
  KvFreeData(row);
  // The macro may have stored cells: the status cell is looked up again.
  if ((status = CellPtr(ctx, GetCell(ctx, 0, coord->row, coord->sheet)))) status->value = -1;
}

void UnRegisterThisRealTimeItem(SSX* ctx, uint32_t formulaCell, int row) {
  uint32_t statusId = GetCell(ctx, 0, row, SS_RT_SHEET);
  // The formulas that use an item are the back pointers of its status cell. When the last of them
  // goes, the item itself is unregistered; while others remain, just this formula's interest ends.
  if (!statusId || !check_for_bkptr(ctx, statusId, formulaCell)) return;
  rem_bkptr(ctx, statusId, formulaCell);
  if (have_bkptrs(ctx, statusId)) return;
  const Coord at{row, 0, int16_t(SS_RT_SHEET)};
  SSRealTimeUnregisterRange(ctx, &at);
}

void RemoveMyRealTimeBackptrs(SSX* ctx, uint32_t formulaCell) {
  // The walk starts at row 1 and ends at the first missing row, so items after a gap are not
  // reached.
  for (int row = 1; row <= SS_LAST_ROW && ssGetRowP(ctx, SS_RT_SHEET, row); ++row)
    UnRegisterThisRealTimeItem(ctx, formulaCell, row);
}

int have_bkptrs(SSX* ctx, uint32_t targetId) {
  const CellObj* c = CellPtr(ctx, targetId);
  if (!c) return 0;
  if (c->hasFlag(CELL_F_INLINE_BKP)) return c->backPtrs ? 1 : 0;
  zArrayHdr* h = ArrayHdr(ctx, c->backPtrs);
  if (!h) return 0;
  // A list with nothing but freed entries counts as empty. cell_remove relies on this to free a
  // cell whose readers have all gone, although the list array still exists.
  for (int i = 0; i < h->count; ++i)
    if (ArrayIds(h)[i] != 0xFFFFFFFFu) return 1;
  return 0;
}

void ssClearCellFormats(SSX* ctx, uint32_t cellId, CellObj* cell, const Coord*) {
  // Kept: the back pointers and their form, flag bits 2, 3, 5, 6 and 7 and the
  // recalculation-list count.
  CellObj keep = *cell;
  ++ctx->cellEpoch;
  // Content, value and array number are wiped without being given back, so the caller must first
  // release the text or formula, as cell_remove does.
  std::memset(cell, 0, sizeof *cell);
  cell->backPtrs = keep.backPtrs;
  cell->kind = SS_KIND_BLANK;
  cell->attr = ctx->defaultAttr;
  cell->row = keep.row;
  cell->colWord = keep.colWord;
  // The low ten bits of the word stay as they were and the flags go eight bits up. The mask 0xEC
  // lands on bits 10, 11, 13, 14 and 15, clear of those ten.
  cell->sheetWord = uint16_t((keep.sheetWord & 0x3FF) |
                             ((keep.flags() & (CELL_F_INLINE_BKP | 0xEC)) << 8));
  cell->flags2 = uint8_t(keep.flags2 & CELL_F2_LISTS);
  SetChanged(ctx, cellId, -1);
}

int cell_remove(SSX* ctx, uint32_t cellId, const Coord* coord) {
  // The cell must exist. The result is 1 when it was freed, and the caller must then clear its
  // place in the row, or 0 when it stays as a blank.
  CellObj* c = CellPtr(ctx, cellId);
  if (isFormula(c->kind)) {
    // A time function's timers go with its formula: left behind they would fire for a
    // cell that no longer asks for them.
    if (ctx->cellTimers) SSClearCellTimer(ctx, cellId);
    // A text formula keeps the id of its result text in value, so that text is given back
    // separately from the formula.
    if (c->kind == SS_KIND_FORM_TEXT && c->value != 0) strfree(ctx, uint32_t(c->value));
    form_mgr(ctx, 0, cellId, c, coord);
    c = CellPtr(ctx, cellId);
  } else if (isText(c->kind)) {
    strfree(ctx, c->content);
    c = CellPtr(ctx, cellId);
    c->content = 0;
  }
  SetRowChanged(ctx, coord->sheet, coord->row, -1, 1);
  // Nothing is left to compute: the cell leaves the obsolete count and the lists,
  // whether it is freed or stays as a blank that formulas read.
  ssMakeCellObs(ctx, cellId, 0);
  if (CellPtr(ctx, cellId)->flags2 & CELL_F2_LISTS) {
    ssRemoveCellFromObsList(ctx, &ctx->screenQueue, cellId);
    ssRemoveCellFromObsList(ctx, &ctx->calcQueue, cellId);
  }
  // A cell that formulas still read must live on as a blank to hold their back pointers. During
  // undo replay it is freed all the same.
  if (!ctx->undoReplay && have_bkptrs(ctx, cellId)) {
    ssClearCellFormats(ctx, cellId, CellPtr(ctx, cellId), coord);
    return 0;
  }
  if (!c->hasFlag(CELL_F_INLINE_BKP) && c->backPtrs) KillArray(ctx, c->backPtrs);
  if (coord->sheet <= SS_LAST_SHEET) --ctx->doc->plates[coord->sheet].nCells;
  objPoolFree(ctx, cellId, ctx->cellPool);
  return 1;
}

uint32_t PutCell(SSX* ctx, int mode, const Coord* coord, int kind, double value, uint32_t content,
                 int arrayNum, int obsolete) {
  SSDoc* d = ctx->doc;
  ctx->didPut = 1;
  ctx->lastPut = *coord;
  ++ctx->cellEpoch;
  // An array number makes sense for a formula and for the output placeholders of the two error
  // kinds; for other kinds it is dropped.
  if (!isFormula(kind) && kind != SS_KIND_NA && kind != SS_KIND_ERROR) arrayNum = 0;

  const bool userSheet = coord->sheet >= 0 && coord->sheet <= SS_LAST_SHEET;
  if (kind == SS_KIND_REMOVE) {
    uint32_t id = GetCell(ctx, coord->col, coord->row, coord->sheet);
    if (!id) return 0;
    if (userSheet) SSCallBack(ctx, SSCB_BEFORE_CHANGE, coord, nullptr, nullptr, nullptr, nullptr);
    ssNoteChangedCell(ctx, coord->col, int(coord->row), coord->sheet);
    NoteCell(ctx, coord, CellPtr(ctx, id));
    // The dependents are marked while the cell and its back pointers still exist; after
    // cell_remove the way to them could be gone.
    ssSenseScan(ctx, id);
    // If the cell stays as a blank, its row entry is kept and its id is returned. A result of 0
    // therefore means the place is now empty.
    if (cell_remove(ctx, id, coord)) {
      setRowElem(ctx, coord, 0);
      id = 0;
    }
    d->modified = 1;
    return id;
  }

  if (userSheet) SSCallBack(ctx, SSCB_BEFORE_CHANGE, coord, nullptr, nullptr, nullptr, nullptr);
  bool clear = false;
  // Both kinds turn into the put of a blank over the existing cell. Unlike a removal, the cell
  // stays in its row with its format and back pointers.
  if (kind == SS_KIND_CLEAR || kind == SS_KIND_DELETE) {
    kind = SS_KIND_BLANK;
    clear = true;
    d->modified = 1;
  } else {
    if (refuseOutside(ctx, coord)) return 0;
    if (mode == 2) checkObjectLimit(ctx, PUT_OBJECT_LIMIT);
  }

  if (!mkplate(ctx, coord->sheet)) return 0;
  if (!ssGetRowP(ctx, coord->sheet, coord->row) && !mkrow(ctx, coord->sheet, coord->row)) return 0;
  uint32_t id = GetCell(ctx, coord->col, coord->row, coord->sheet);

  int oldKind = SS_KIND_BLANK;
  double oldValue = 0;
  uint32_t oldContent = 0;
  bool isNew = false;
  if (id) {
    // The lock protects cells that exist; an empty place can still be filled while it is on.
    if (ctx->putLock) {
      ctx->putStatus = PUT_LOCKED;
      return 0;
    }
    CellObj* c = CellPtr(ctx, id);
    // Kind, value and content are saved before the kind is overwritten, because the release of the
    // old text or formula further down depends on them.
    oldKind = c->kind;
    oldValue = c->value;
    oldContent = c->content;
    NoteCell(ctx, coord, c);
    if (oldKind == SS_KIND_BLANK && c->attr == ctx->defaultAttr) isNew = true;
    // The undo step warns of protected cells that were written over.
    if (SS_GET_CELL_PROT_CP(ctx, c)) ctx->overPut[0] = 1;
    c->kind = uint16_t(kind);
  } else {
    // Clearing an empty place creates no cell.
    if (clear) return 0;
    id = objPoolAlloc(ctx, sizeof(CellObj), SS_TYPE_CELL, ctx->cellPool);
    if (!id) return 0;
    if (userSheet) ++d->plates[coord->sheet].nCells;
    CellObj* c = CellPtr(ctx, id);
    c->setFlag(CELL_F_INLINE_BKP);
    c->kind = uint16_t(kind);
    if (!isFormula(kind) && arrayNum > 0) c->setFlag(CELL_F_ARRAY_OUT);
    setRowElem(ctx, coord, id);
    // A null cell in the journal stands for a place that was empty.
    NoteCell(ctx, coord, nullptr);
    // A formatted empty place gives the new cell its format.
    int dex = userSheet ? getAttrDexForEmptyCell(ctx, coord, 1) : 0;
    CellPtr(ctx, id)->attr = uint16_t(dex ? dex : ctx->defaultAttr);
    isNew = true;
  }
  CellObj* c = CellPtr(ctx, id);
  c->row = uint16_t(coord->row);
  c->setCol(coord->col);
  c->setSheet(coord->sheet);
  SetChanged(ctx, id, -1);
  if (isNew && userSheet) growExtent(ctx, coord);

  // New references are taken before old ones are given back, so putting the same
  // text again keeps it alive.
  if (isText(kind)) strcopy(ctx, content);
  else if (isFormula(kind)) form_in_use(ctx, content);
  if (oldKind == SS_KIND_FORM_TEXT && oldValue != 0) {
    strfree(ctx, uint32_t(oldValue));
    // The field is zeroed as soon as its text is given back, so the cell does not keep an id it no
    // longer owns.
    CellPtr(ctx, id)->value = 0;
  } else if (isText(oldKind)) {
    strfree(ctx, oldContent);
    CellPtr(ctx, id)->content = 0;
  }
  if (isFormula(oldKind)) {
    // The old formula's timers go with it; a new time function sets its own.
    if (ctx->cellTimers) SSClearCellTimer(ctx, id);
    // form_mgr cannot be used here: it judges by the cell's kind, which is already the new one.
    // formRefs is given the old formula directly, and must run before formfree because it reads
    // the tokens.
    if (coord->sheet != SS_SORT_SHEET) formRefs(ctx, 0, id, coord, oldContent, 0);
    formfree(ctx, oldContent);
    CellPtr(ctx, id)->content = 0;
  }

  c = CellPtr(ctx, id);
  c->arrayNum = uint16_t(clear ? 0 : arrayNum);
  ssMakeCellObs(ctx, id, obsolete);
  if (isText(kind)) {
    c->content = content;
    c->value = 0;
  } else if (isFormula(kind)) {
    c->content = content;
    // Registering may create blanks for empty cells the formula reads, so the cell is fetched
    // again before its value is written.
    form_mgr(ctx, 1, id, c, coord);
    c = CellPtr(ctx, id);
    c->value = value;
  } else {
    c->value = value;
  }
  d->modified = 1;
  c->flags2 &= uint8_t(~CELL_F2_WAIT_CALC);
  c->setFlag(CELL_F_NEW);
  // Everything that reads the cell, directly or through other formulas, is out of date;
  // under optimal calculation a put that changes nothing leaves them as they are.
  const bool unchanged = kind == oldKind && value == oldValue && content == oldContent;
  // Example: with optimal calculation on, putting 5 into a cell that holds the number 5 marks no
  // dependents. Texts and formulas are compared by id, not by their characters.
  if (coord->sheet != SS_SORT_SHEET && !((d->calcFlags[2] & CALC3_OPTIMAL) && unchanged))
    ssSenseScan(ctx, id);
  // The value given by the caller may be replaced here: outside automatic calculation by the
  // result of CalcCell, and under it by SS_NOT_COMPUTED for a numeric formula until the
  // recalculation reaches it.
  if (obsolete) {
    ctx->recalcNeeded = 1;
    // Calculation on command computes an entered cell at once; automatic calculation
    // leaves it to the recalculation.
    if (d->calcMode != 1 && coord->sheet != SS_SORT_SHEET)
      CalcCell(ctx, id, coord->col, coord->row, coord->sheet);
    else if (kind == SS_KIND_FORM_NUM && d->calcMode == 1)
      CellPtr(ctx, id)->value = SS_NOT_COMPUTED;
  }
  return id;
}

uint32_t ClearCell(SSX* ctx, const Coord* coord) {
  return PutCell(ctx, 0, coord, SS_KIND_CLEAR, 0, 0, 0, 0);
}

// A result other than 0 means that formulas still read the cell and it stayed behind as a blank.
uint32_t RemoveCell(SSX* ctx, const Coord* coord) {
  return PutCell(ctx, 0, coord, SS_KIND_REMOVE, 0, 0, 0, 0);
}

// The put used for loading does no callback, no undo entry and no marking of dependents. It does
// not register a formula's references either; that needs a separate pass such as LoadAddBackPtrs,
// once the cells are in place.
uint32_t AsciiLoadPutCell(SSX* ctx, const Coord* coord, int kind, double value, uint32_t content,
                          int arrayNum, int obsolete) {
  SSDoc* d = ctx->doc;
  if (refuseOutside(ctx, coord)) return 0;
  checkObjectLimit(ctx, PUT_OBJECT_LIMIT + 200);
  if (!mkplate(ctx, coord->sheet)) return 0;
  if (!ssGetRowP(ctx, coord->sheet, coord->row) && !mkrow(ctx, coord->sheet, coord->row)) return 0;
  const bool userSheet = coord->sheet <= SS_LAST_SHEET;
  uint32_t id = GetCell(ctx, coord->col, coord->row, coord->sheet);
  if (!id) {
    id = objPoolAlloc(ctx, sizeof(CellObj), SS_TYPE_CELL, ctx->cellPool);
    if (!id) return 0;
    CellPtr(ctx, id)->setFlag(CELL_F_INLINE_BKP);
    if (userSheet) ++d->plates[coord->sheet].nCells;
  }
  if (userSheet) getAttrDexForEmptyCell(ctx, coord, 1);
  CellObj* c = CellPtr(ctx, id);
  c->row = uint16_t(coord->row);
  c->setCol(coord->col);
  c->setSheet(coord->sheet);
  SetChanged(ctx, id, -1);
  c->kind = uint16_t(kind);
  setRowElem(ctx, coord, id);
  c = CellPtr(ctx, id);
  c->arrayNum = uint16_t(arrayNum > 0 ? arrayNum : 0);
  if (!isFormula(kind) && arrayNum > 0) c->setFlag(CELL_F_ARRAY_OUT);
  c->attr = ctx->defaultAttr;
  if (isText(kind)) {
    strcopy(ctx, content);
    c = CellPtr(ctx, id);
    c->content = content;
    c->value = 0;
  } else if (isFormula(kind)) {
    form_in_use(ctx, content);
    // A text formula can arrive with its last result, whose text id is in value. The cell takes a
    // use of that text, which cell_remove or a later put gives back.
    if (kind == SS_KIND_FORM_TEXT && value > 0) strcopy(ctx, uint32_t(value));
    c = CellPtr(ctx, id);
    c->content = content;
    c->value = value;
  } else {
    c->value = value;
  }
  d->modified = 1;
  ssMakeCellObs(ctx, id, obsolete);
  c = CellPtr(ctx, id);
  if (obsolete) ctx->recalcNeeded = 1;
  if (userSheet) {
    if (coord->sheet > d->maxSheet) d->maxSheet = coord->sheet;
    if (coord->row > d->maxRow) d->maxRow = coord->row;
    if (coord->col > d->maxCol) d->maxCol = coord->col;
    PlateInfo& p = d->plates[coord->sheet];
    if (coord->col > p.maxCol) p.maxCol = coord->col;
    if (coord->row > p.maxRow) p.maxRow = int16_t(coord->row);
  }
  c->setFlag(CELL_F_NEW);
  // The waiting mark is set only for an obsolete numeric formula, with display and automatic
  // calculation on and CALC2_RT_NO_AUTO off. PutCell clears the mark again.
  if (!ctx->noDisplay && d->calcMode == 1 && !(d->calcFlags[1] & CALC2_RT_NO_AUTO) && obsolete &&
      kind == SS_KIND_FORM_NUM)
    c->flags2 |= CELL_F2_WAIT_CALC;
  return id;
}

void ssCreateArrayRangeCells(SSX* ctx, const Rng* r, int arrayNum, int tag) {
  for (int s = r->sheet1; s <= r->sheet2; ++s)
    for (int row = r->row1; row <= r->row2; ++row)
      for (int col = r->col1; col <= r->col2; ++col) {
        // The first corner is left out because the formula itself is put there.
        if (s == r->sheet1 && row == r->row1 && col == r->col1) continue;
        Coord at{row, int16_t(col), int16_t(s)};
        uint32_t id = PutCell(ctx, 0, &at, SS_KIND_NA, 0, 0, arrayNum, 0);
        if (!id) continue;
        CellObj* c = CellPtr(ctx, id);
        // PutCell sets the flag on cells it creates but not on cells that existed, so it is set or
        // cleared here for both.
        if (tag) c->setFlag(CELL_F_ARRAY_OUT);
        else c->clearFlag(CELL_F_ARRAY_OUT);
        c->arrayNum = uint16_t(arrayNum);
      }
}

void GetArrayRange(SSX* ctx, const Coord* coord, Rng* out) {
  uint32_t list = ctx->curWin ? ctx->curWin->arrayRanges : 0;
  // The list is searched from its end, so of two ranges that hold the cell the later entry wins. A
  // cell in no array range gets a range of just itself.
  for (int i = list ? zSizeArray(ctx, list) : 0; i-- > 0;) {
    const auto* r = static_cast<const Rng*>(ReadArrayP(ctx, list, i));
    if (r && CoordInRng(ctx, coord, r)) {
      *out = *r;
      return;
    }
  }
  *out = Rng{coord->row, coord->row, coord->col, coord->sheet, coord->col, coord->sheet};
}

namespace {

void refuseEntry(SSX* ctx, const Coord* at, const char* why) {
  char where[40];
  getstrcord(ctx, where, at);
  SSBellMsg(ctx, 20543, where, why ? XLT(why) : nullptr);
}

// The array-entry path of LoadCell: the formula goes to the first corner of the
// selected range with a new array number and the rest of the range becomes its output.
uint32_t loadArrayFormula(SSX* ctx, const char* text) {
  SSWin* w = ctx->curWin;
  Rng sel = ctx->arraySel;
  // The corners are ordered in a copy, so ctx->arraySel keeps the order in which the user selected
  // it.
  ssVfySwapRange(&sel);
  // PutForm stores at the open cell, so that is moved to the first corner; LoadCell puts it back
  // afterwards.
  w->openCell = Coord{sel.row1, sel.col1, sel.sheet1};
  char range[96];
  getrngstr(ctx, range, &sel);
  uint32_t cornerId = GetCell(ctx, sel.col1, sel.row1, sel.sheet1);
  const CellObj* corner = CellPtr(ctx, cornerId);
  int held = rangeIsArrayFormula(ctx, &sel);
  // Going on needs a range free of arrays (0), or one whose number is that of the corner cell,
  // which is how an existing array formula is entered again.
  if (held && (!corner || held != corner->arrayNum)) {
    char why[160];
    if (held == -1) std::snprintf(why, sizeof why, "%s", XLT("Cannot change part of an array"));
    else std::snprintf(why, sizeof why, XLT("Range intersects with other array formula output %s"), range);
    SSBellMsg(ctx, 1, range, why);
    return 0;
  }
  int number = addArrayFormulaRange(ctx, &sel);
  if (number < 0) {
    if (!ctx->quiet) {
      char why[200];
      std::snprintf(why, sizeof why, XLT("Reached the limit of %d special formulas \n %s"),
                    SS_MAX_ARRAY_FORMULAS, XLT("This formula cannot be created"));
      SSBellMsg(ctx, 1, why, nullptr);
    }
    w->editCursor = 0;
    w->entryAccepted = 0;
    return 0;
  }
  ssCreateArrayRangeCells(ctx, &sel, number, corner && corner->hasFlag(CELL_F_OBS));
  uint32_t id = PutForm(ctx, text, number);
  // If the formula is refused, the array number taken above is given up again.
  if (!id || ctx->putStatus != PUT_OK) {
    deleteArrayFormulaRange(ctx, number);
    return 0;
  }
  return id;
}

uint32_t loadEntry(SSX* ctx, const char* text) {
  SSWin* w = ctx->curWin;
  const Coord at = w->openCell;
  if (isSheetLocked(ctx, at.sheet)) {
    ssThrowSheetLockError(ctx, at.sheet);
    return 0;
  }
  // An array entry skips this test because loadArrayFormula makes its own for the whole range.
  if (!ctx->arrayEntry && !loadCellIsEditable(ctx, &at)) {
    refuseEntry(ctx, &at, "Cannot edit, cell is output from an array formula");
    return 0;
  }
  if (!ctx->protectOverride && IsProtected(ctx, &at)) {
    refuseEntry(ctx, &at, nullptr);
    return 0;
  }
  // The status is reset first, so the tests below see what this entry caused and not an earlier
  // put.
  ctx->putStatus = PUT_OK;
  w->entryAccepted = 0;
  uint32_t id = 0;
  if (*text == '+' || *text == '=') {
    id = ctx->arrayEntry ? loadArrayFormula(ctx, text) : PutForm(ctx, text, 0);
    if (!id || ctx->putStatus != PUT_OK) return 0;
  } else if (!PutValue(ctx, text, &id)) {
    // PutValue found no value in the text. A status of outside from that attempt is cleared so
    // that the entry can go on as text; another refusal ends it.
    if (ctx->putStatus == PUT_OUTSIDE) ctx->putStatus = PUT_OK;
    if (ctx->putStatus != PUT_OK) return 0;
    id = PutStr(ctx, text);
  } else if (ctx->putStatus != PUT_OK) {
    if (ctx->putStatus == PUT_OUTSIDE) ctx->putStatus = PUT_OK;
    return 0;
  }
  w->entryAccepted = 1;
  const CellObj* c = CellPtr(ctx, id);
  if (c && SS_GET_CELL_WRAP_TEXT_CP(ctx, c) && ctx->autoResize && SS_GET_CELL_HALIGN_CP(ctx, c) != 4) {
    const Coord put = w->openCell;
    Rng& f = ctx->rowFit;
    // The range collects rows over several entries until the pending flag is cleared elsewhere.
    // Entries in rows 5, 9 and 3 give rows 3 to 9; the columns stay 0, since just rows and sheets
    // matter.
    if (!ctx->rowFitPending) {
      f = Rng{put.row, put.row, 0, put.sheet, 0, put.sheet};
      ctx->rowFitPending = 1;
    }
    if (put.row < f.row1) f.row1 = put.row;
    if (put.row > f.row2) f.row2 = put.row;
    if (put.sheet < f.sheet1) f.sheet1 = put.sheet;
    if (put.sheet > f.sheet2) f.sheet2 = put.sheet;
  }
  return id;
}

}  // namespace

int (*SSCellStoredHook)(SSX* ctx, uint32_t cellId, const Coord* at) = nullptr;

uint32_t LoadCell(SSX* ctx, const char* text) {
  if (!ctx->curWin) return 0;
  const Coord open = ctx->curWin->openCell;
  uint32_t id = loadEntry(ctx, text);
  // The array path moves the open cell. It is restored before the hook and the recording, because
  // SSRecordPutCell reads its coordinate from there.
  ctx->curWin->openCell = open;
  if (id && SSCellStoredHook) SSCellStoredHook(ctx, id, &open);
  if (id && ctx->recording && SSRecorder) {
    if (ctx->arrayEntry) SSRecordArrayFormula(ctx, text, &ctx->arraySel);
    else SSRecordPutCell(ctx, text);
  }
  return id;
}

namespace {

// Local ids of the spreadsheet macro functions that store a cell and an array formula.
constexpr int MACRO_PUT_CELL = 48;
constexpr int MACRO_ARRAY_FORMULA = 49;

void recordCall(SSX* ctx, int localId, const char* where, const char* text) {
  if (!ctx->recording || !SSRecorder || !SSRecorder->record || !SSRecorder->symbolName) return;
  const char* name = SSRecorder->symbolName(SSKelMacroId(localId));
  // In the worst case each character is a quote and needs a backslash, hence twice the length plus
  // the end mark.
  std::vector<char> fixed(2 * std::strlen(text) + 1);
  ssFixString(ctx, text, fixed.data());
  // The recorded call has the form name("where","text"), so quotes inside the text must be escaped
  // first.
  std::string call = std::string(name ? name : "") + "(\"" + where + "\",\"" + fixed.data() + "\")";
  SSRecorder->record(5, call.c_str());
}

}  // namespace

void SSRecordPutCell(SSX* ctx, const char* text) {
  char where[40];
  getstrcord(ctx, where, &ctx->curWin->openCell);
  recordCall(ctx, MACRO_PUT_CELL, where, text);
}

void SSRecordArrayFormula(SSX* ctx, const char* text, const Rng* range) {
  char where[96];
  getrngstr(ctx, where, range);
  recordCall(ctx, MACRO_ARRAY_FORMULA, where, text);
}

namespace {

struct CellTexts {
  char entry[FORM_TEXT_MAX + 1] = "";
  char value[FORM_TEXT_MAX + 1] = "";
  // The parameter hides the member of the same name, hence this->value below. A value other than 0
  // is printed in place of the cell's displayed text.
  void take(SSX* ctx, const Coord* at, double value) {
    uint32_t id = GetCell(ctx, at->col, at->row, at->sheet);
    getEntryString(ctx, id, entry, sizeof entry);
    getValueString(ctx, id, this->value, sizeof this->value, value);
  }
};

// The callback after a put: the cell-load kind gets the cell's texts before and after.
void callAfterPut(SSX* ctx, int kind, const Coord* at, const CellTexts& before, double value) {
  if (kind != SSCB_CELL_LOAD) {
    SSCallBack(ctx, kind, at, nullptr, nullptr, nullptr, nullptr);
    return;
  }
  CellTexts after;
  after.take(ctx, at, value);
  SSCallBack(ctx, kind, at, before.entry, before.value, after.entry, after.value);
}

}  // namespace

uint32_t ssLoadCellWithCallback(SSX* ctx, const char* text, int callbackKind) {
  // Callbacks are made only while ctx->macroPut is set; otherwise the put goes ahead silently.
  if (!ctx->macroPut) callbackKind = 0;
  if (!ctx->curWin) return 0;
  const Coord at = ctx->curWin->openCell;
  CellTexts before;
  // The old texts must be taken before the put overwrites them, and only the cell-load kind needs
  // them.
  if (callbackKind == SSCB_CELL_LOAD) before.take(ctx, &at, 0);
  uint32_t id = LoadCell(ctx, text);
  // Clearing a cell with empty text gives id 0, so no callback follows it.
  if (id && callbackKind) callAfterPut(ctx, callbackKind, &at, before, 0);
  return id;
}

uint32_t ssPutCellWithCallback(SSX* ctx, int mode, const Coord* coord, int kind, double value,
                               uint32_t content, int arrayNum, int obsolete, int callbackKind) {
  if (!ctx->macroPut) callbackKind = 0;
  CellTexts before;
  if (callbackKind == SSCB_CELL_LOAD) before.take(ctx, coord, 0);
  uint32_t id = PutCell(ctx, mode, coord, kind, value, content, arrayNum, obsolete);
  if (id && SSCellStoredHook) SSCellStoredHook(ctx, id, coord);
  if (id && callbackKind) callAfterPut(ctx, callbackKind, coord, before, value);
  return id;
}

void getEntryString(SSX* ctx, uint32_t cellId, char* out, size_t size) {
  if (!size) return;
  *out = 0;
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c) return;
  if (isFormula(c->kind)) {
    FormTextOptions edit;
    edit.entryNumbers = true;
    xGetDspForm(ctx, c->content, out, int(size < 0x7FFFFFFF ? size : 0x7FFFFFFF), c->col(), c->row,
                c->sheet(), edit);
    return;
  }
  // Cells of other kinds, such as errors, have no entry text and leave out empty.
  if (c->kind != SS_KIND_NUMBER && c->kind != SS_KIND_BLANK && !isText(c->kind)) return;
  ssNewDspStr(ctx, cellId, out, size, c->kind == SS_KIND_NUMBER);
  if (c->kind != SS_KIND_NUMBER) return;
  // The number's edit form without the spaces around it.
  size_t n = std::strlen(out), first = 0;
  while (first < n && out[first] == ' ') ++first;
  while (n > first && out[n - 1] == ' ') --n;
  // The regions overlap, so memmove is needed. For "  12 " first is 2 and n is 4, and "12" is
  // moved to the front.
  std::memmove(out, out + first, n - first);
  out[n - first] = 0;
}

void getValueString(SSX* ctx, uint32_t cellId, char* out, size_t size, double value) {
  if (!size) return;
  // A value of 2.5 gives "2.500000". A value of 0 cannot be told from none given and falls back to
  // the cell's displayed text.
  if (value != 0) std::snprintf(out, size, "%lf", value);
  else ssNewDspStr(ctx, cellId, out, size, 0);
}

const char* qrngstr(SSX* ctx, const Rng* range) {
  // The buffer is shared by all calls, so each call overwrites the text of the one before. Two
  // results used in one expression would show the same range; copy the first if both are needed.
  static char text[96];
  getrngstr(ctx, text, range);
  return text;
}

void ssFixString(SSX*, const char* text, char* out) {
  // The caller must provide room for twice the text's length plus one, as recordCall does.
  for (; *text; ++text) {
    if (*text == '"') *out++ = '\\';
    *out++ = *text;
  }
  *out = 0;
}
