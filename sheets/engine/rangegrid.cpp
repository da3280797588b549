// Dependents of ranges and names, kept as back pointers in the range's existing cells
// and in the name's dependents list, and the marking of a name's dependents when its
// definition changes.
#include "rangegrid.h"

#include "cellput.h"
#include "names.h"
#include "objtable.h"
#include "sheetstore.h"
#include "zarray.h"

namespace {

template <typename Step>
void eachCell(SSX* ctx, const Rng* r, Step step) {
  for (int s = r->sheet1; s <= r->sheet2 && s <= SS_LAST_SHEET; ++s) {
    if (!ctx->doc->sheets[s]) continue;
    for (int row = r->row1; row <= r->row2; ++row) {
      zArrayHdr* h = ssGetRowP(ctx, s, row);
      if (!h) continue;
      int last = r->col2 < h->count ? r->col2 : h->count - 1;
      for (int col = r->col1; col <= last; ++col)
        if (uint32_t id = GetCell(ctx, col, row, s)) step(id);
    }
  }
}

}  // namespace

void ssAddRngBackPtr(SSX* ctx, const Rng* range, uint32_t cellId) {
  eachCell(ctx, range, [&](uint32_t id) { add_bkptr(ctx, id, cellId); });
}

void ssRmvRngBackPtr(SSX* ctx, const Rng* range, uint32_t cellId) {
  eachCell(ctx, range, [&](uint32_t id) { rem_bkptr(ctx, id, cellId); });
}

void ssAddNameBackPtr(SSX* ctx, uint32_t nameId, uint32_t cellId) {
  NameObj* nm = NamePtr(ctx, nameId);
  if (!nm) return;
  uint32_t list = nm->dependents;
  int n = zSizeArray(ctx, list);
  for (int i = 0; i < n; ++i)
    if (zReadArray(ctx, list, nullptr, i, nullptr) == cellId) return;
  zAppendId(ctx, list, cellId);
}

void ssRmvNameBackPtr(SSX* ctx, uint32_t nameId, uint32_t cellId) {
  NameObj* nm = NamePtr(ctx, nameId);
  if (!nm) return;
  uint32_t list = nm->dependents;
  for (int i = zSizeArray(ctx, list) - 1; i >= 0; --i)
    if (zReadArray(ctx, list, nullptr, i, nullptr) == cellId) RmvElement(ctx, list, i);
}

void ssBksGridName(SSX* ctx, uint32_t nameId) {
  NameObj* nm = NamePtr(ctx, nameId);
  if (!nm) return;
  uint32_t list = nm->dependents;
  int n = zSizeArray(ctx, list);
  for (int i = 0; i < n; ++i) {
    uint32_t id = zReadArray(ctx, list, nullptr, i, nullptr);
    if (CellObj* c = CellPtr(ctx, id)) {
      c->setFlag(CELL_F_OBS);
      SetChanged(ctx, id, -1);
    }
  }
  if (n) ctx->doc->modified = 1;
}

namespace {
bool absoluteDefined(const NameObj* nm) {
  return nm && !(nm->flags & (NAME_F_UNDEFINED | NAME_F_RELATIVE)) && !nm->exprForm;
}
}  // namespace

void ssFixNames(SSX* ctx, uint32_t nameId, const NameObj* before, const NameObj* after) {
  const Coord origin{0, 0, 0};
  Rng r;
  if (absoluteDefined(before)) {
    RRngToRng(ctx, &before->def, &r, &origin);
    ssRmvRngBackPtr(ctx, &r, nameId);
  }
  if (absoluteDefined(after)) {
    RRngToRng(ctx, &after->def, &r, &origin);
    ssAddRngBackPtr(ctx, &r, nameId);
  }
}
