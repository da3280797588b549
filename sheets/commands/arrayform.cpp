#include "arrayform.h"

#include <cstring>

#include "objtable.h"
#include "refstr.h"
#include "rngtest.h"
#include "sheetstore.h"
#include "undo.h"
#include "zarray.h"

namespace {

Rng* slotAt(SSX* ctx, int i) {
  auto* slot = static_cast<Rng*>(ReadArrayP(ctx, ctx->doc->arrayRanges, i));
  return slot && slot->row1 >= 0 ? slot : nullptr;
}

// The first live entry the range cuts through (meets without holding it wholly).
int firstCut(SSX* ctx, const Rng* range) {
  for (int i = 1, n = zSizeArray(ctx, ctx->doc->arrayRanges); i < n; ++i) {
    const Rng* slot = slotAt(ctx, i);
    if (slot && RngXRng(ctx, slot, range) && !RngInCube(ctx, slot, range)) return i;
  }
  return 0;
}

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
    if (slot && slot->row1 < 0) {
      *slot = *range;
      return i;
    }
  }
  if (n > SS_MAX_ARRAY_FORMULAS) return -1;
  zWriteArray(ctx, table, -1, range);
  return n;
}

void deleteArrayFormulaRange(SSX* ctx, int number) {
  Rng* slot = number > 0 ? slotAt(ctx, number) : nullptr;
  if (!slot) return;
  NoteArrayFormEntry(ctx, slot, number);
  slot->row1 = -1;
}

int rangeIsArrayFormula(SSX* ctx, const Rng* range) {
  for (int i = 1, n = zSizeArray(ctx, ctx->doc->arrayRanges); i < n; ++i) {
    const Rng* slot = slotAt(ctx, i);
    if (!slot || !RngXRng(ctx, slot, range)) continue;
    if (!RngInCube(ctx, slot, range)) return -1;
    if (slot->row1 == range->row1 && slot->col1 == range->col1 && slot->sheet1 == range->sheet1) return i;
  }
  return 0;
}

int loadCellIsEditable(SSX* ctx, const Coord* c) {
  const uint32_t id = GetCell(ctx, c->col, c->row, c->sheet);
  return id && CellPtr(ctx, id)->arrayNum > 0 ? 0 : 1;
}

int deleteArrayFormula(SSX* ctx, uint32_t cellId) {
  const CellObj* c = CellPtr(ctx, cellId);
  const int index = c ? c->arrayNum : 0;
  const Rng* slot = index ? slotAt(ctx, index) : nullptr;
  if (!slot) return 0;
  const Rng r = *slot;
  eachCell(ctx, &r, [&](CellObj* cell, uint32_t) {
    if (cell->arrayNum != index) return;
    cell->arrayNum = 0;
    cell->clearFlag(CELL_F_ARRAY_OUT);
  });
  deleteArrayFormulaRange(ctx, index);
  return 1;
}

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
  if (CellObj* first = CellPtr(ctx, GetCell(ctx, r->col1, r->row1, r->sheet1))) first->clearFlag(CELL_F_ARRAY_OUT);
}

void shrinkArrayFormulaTable(SSX* ctx) {
  const uint32_t table = ctx->doc->arrayRanges;
  int from = -1;
  for (int i = zSizeArray(ctx, table) - 1; i >= 1; --i) {
    const auto* slot = static_cast<const Rng*>(ReadArrayP(ctx, table, i));
    if (!slot || slot->row1 >= 0) continue;
    RmvElement(ctx, table, i);
    from = i;
  }
  if (from < 0) return;
  for (int i = from, n = zSizeArray(ctx, table); i < n; ++i)
    if (const Rng* slot = slotAt(ctx, i)) {
      const Rng r = *slot;
      refreshArrayFormulaCells(ctx, &r, i, 0);
    }
}

void FixArrayFormulaRanges(SSX* ctx, const Rng* source, const Rng* destination) {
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

int RngXArrayFormulaRngs(SSX* ctx, const Rng* range) {
  for (int i = 1, n = zSizeArray(ctx, ctx->doc->arrayRanges); i < n; ++i) {
    const Rng* slot = slotAt(ctx, i);
    if (slot && RngXRng(ctx, slot, range)) return 1;
  }
  return 0;
}

int ssCheckArrayFormulas(SSX* ctx, const Rng* range, const Rng* second, char* text) {
  const int i = firstCut(ctx, second ? second : range);
  if (!i) return 1;
  const Rng* slot = slotAt(ctx, i);
  const Coord corner{slot->row1, slot->col1, slot->sheet1};
  if (text) getstrcord(ctx, text, &corner);
  return 0;
}
