// PutCell and the removal of cells. Registration of formula references and the
// notification of dependents belong to the dependency code and are not made here.
// Every change is journalled for undo before it is made.
#include "cellput.h"

#include <cstring>

#include "attrpool.h"
#include "objtable.h"
#include "ofruntime.h"
#include "rowcol.h"
#include "sheetstore.h"
#include "shared.h"
#include "undo.h"
#include "xlt.h"
#include "zarray.h"

namespace {

bool isFormula(int kind) { return kind >= SS_KIND_FORM_NUM && kind <= SS_KIND_FORM_LAST; }
bool isText(int kind) { return kind >= SS_KIND_TEXT && kind <= SS_KIND_FILE_TEXT2; }

// Writes a cell id into its row.
void setRowElem(SSX* ctx, const Coord* c, uint32_t id) {
  uint32_t plate = ctx->doc->sheets[c->sheet];
  uint32_t row = zReadArray(ctx, plate, nullptr, c->row, nullptr);
  zWriteArray(ctx, row, c->col, &id);
}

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

}  // namespace

int have_bkptrs(SSX* ctx, uint32_t targetId) {
  const CellObj* c = CellPtr(ctx, targetId);
  if (!c) return 0;
  if (c->hasFlag(CELL_F_INLINE_BKP)) return c->backPtrs ? 1 : 0;
  zArrayHdr* h = ArrayHdr(ctx, c->backPtrs);
  if (!h) return 0;
  for (int i = 0; i < h->count; ++i)
    if (ArrayIds(h)[i] != 0xFFFFFFFFu) return 1;
  return 0;
}

void ssClearCellFormats(SSX* ctx, uint32_t cellId, CellObj* cell, const Coord*) {
  // Kept: the back pointers and their form, flag bits 2, 3, 5, 6 and 7 and the
  // recalculation-list count.
  CellObj keep = *cell;
  std::memset(cell, 0, sizeof *cell);
  cell->backPtrs = keep.backPtrs;
  cell->kind = SS_KIND_BLANK;
  cell->attr = ctx->defaultAttr;
  cell->row = keep.row;
  cell->colWord = keep.colWord;
  cell->sheetWord = uint16_t((keep.sheetWord & 0x3FF) |
                             ((keep.flags() & (CELL_F_INLINE_BKP | 0xEC)) << 8));
  cell->flags2 = uint8_t(keep.flags2 & CELL_F2_LISTS);
  SetChanged(ctx, cellId, -1);
}

int cell_remove(SSX* ctx, uint32_t cellId, const Coord* coord) {
  CellObj* c = CellPtr(ctx, cellId);
  if (isFormula(c->kind)) {
    if (c->kind == SS_KIND_FORM_TEXT && c->value != 0) strfree(ctx, uint32_t(c->value));
    formfree(ctx, c->content);
    c = CellPtr(ctx, cellId);
    c->content = 0;
  } else if (isText(c->kind)) {
    strfree(ctx, c->content);
    c = CellPtr(ctx, cellId);
    c->content = 0;
  }
  SetRowChanged(ctx, coord->sheet, coord->row, -1, 1);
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
  if (!isFormula(kind) && kind != SS_KIND_NA && kind != SS_KIND_ERROR) arrayNum = 0;

  if (kind == SS_KIND_REMOVE) {
    uint32_t id = GetCell(ctx, coord->col, coord->row, coord->sheet);
    if (!id) return 0;
    NoteCell(ctx, coord, CellPtr(ctx, id));
    if (cell_remove(ctx, id, coord)) {
      setRowElem(ctx, coord, 0);
      id = 0;
    }
    d->modified = 1;
    return id;
  }

  bool clear = false;
  if (kind == SS_KIND_CLEAR || kind == SS_KIND_DELETE) {
    kind = SS_KIND_BLANK;
    clear = true;
    d->modified = 1;
  } else {
    if (coord->col < 0 || coord->col > SS_LAST_COL || coord->row < 0 || coord->row > SS_LAST_ROW ||
        coord->sheet < 0 || coord->sheet >= SS_SHEET_TABLE) {
      ctx->putStatus = PUT_OUTSIDE;
      return 0;
    }
    if (mode == 2 && objNumObjs(ctx) > PUT_OBJECT_LIMIT) tempAbort(XLT("64 million object limit exceeded"));
  }

  if (!mkplate(ctx, coord->sheet)) return 0;
  if (!ssGetRowP(ctx, coord->sheet, coord->row) && !mkrow(ctx, coord->sheet, coord->row)) return 0;
  uint32_t id = GetCell(ctx, coord->col, coord->row, coord->sheet);
  const bool userSheet = coord->sheet <= SS_LAST_SHEET;

  int oldKind = SS_KIND_BLANK;
  double oldValue = 0;
  uint32_t oldContent = 0;
  bool isNew = false;
  if (id) {
    if (ctx->putLock) {
      ctx->putStatus = PUT_LOCKED;
      return 0;
    }
    CellObj* c = CellPtr(ctx, id);
    oldKind = c->kind;
    oldValue = c->value;
    oldContent = c->content;
    NoteCell(ctx, coord, c);
    if (oldKind == SS_KIND_BLANK && c->attr == ctx->defaultAttr) isNew = true;
    // The undo step warns of protected cells that were written over.
    if (SS_GET_CELL_PROT_CP(ctx, c)) ctx->overPut[0] = 1;
    c->kind = uint16_t(kind);
  } else {
    if (clear) return 0;
    id = objPoolAlloc(ctx, sizeof(CellObj), SS_TYPE_CELL, ctx->cellPool);
    if (!id) return 0;
    if (userSheet) ++d->plates[coord->sheet].nCells;
    CellObj* c = CellPtr(ctx, id);
    c->setFlag(CELL_F_INLINE_BKP);
    c->kind = uint16_t(kind);
    if (!isFormula(kind) && arrayNum > 0) c->setFlag(CELL_F_ARRAY_OUT);
    setRowElem(ctx, coord, id);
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
    CellPtr(ctx, id)->value = 0;
  } else if (isText(oldKind)) {
    strfree(ctx, oldContent);
    CellPtr(ctx, id)->content = 0;
  }
  if (isFormula(oldKind)) {
    formfree(ctx, oldContent);
    CellPtr(ctx, id)->content = 0;
  }

  c = CellPtr(ctx, id);
  c->arrayNum = uint16_t(clear ? 0 : arrayNum);
  if (obsolete) c->setFlag(CELL_F_OBS);
  else c->clearFlag(CELL_F_OBS);
  if (isText(kind)) {
    c->content = content;
    c->value = 0;
  } else if (isFormula(kind)) {
    c->content = content;
    c->value = value;
  } else {
    c->value = value;
  }
  d->modified = 1;
  c->flags2 &= uint8_t(~CELL_F2_WAIT_CALC);
  c->setFlag(CELL_F_NEW);
  if (obsolete && kind == SS_KIND_FORM_NUM && d->calcMode == 1) c->value = SS_NOT_COMPUTED;
  return id;
}

uint32_t ClearCell(SSX* ctx, const Coord* coord) {
  return PutCell(ctx, 0, coord, SS_KIND_CLEAR, 0, 0, 0, 0);
}

uint32_t RemoveCell(SSX* ctx, const Coord* coord) {
  return PutCell(ctx, 0, coord, SS_KIND_REMOVE, 0, 0, 0, 0);
}
