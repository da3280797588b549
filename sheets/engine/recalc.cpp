// The obsolete bit and the calculation lists: singly linked nodes from the document's
// list pool, each counted in its cell's list count so that a cell is never queued
// twice on the calculation list and leaves every list when it is removed.
#include "recalc.h"

#include "objtable.h"
#include "sheetstore.h"
#include "sshost.h"
#include "verify.h"

static_assert(sizeof(CalcNode) <= LIST_NODE_SIZE, "a node must fit the list pool's records");

namespace {

int listCount(const CellObj* c) { return c->flags2 & CELL_F2_LISTS; }
void setListCount(CellObj* c, int n) { c->flags2 = uint8_t((c->flags2 & ~CELL_F2_LISTS) | (n & CELL_F2_LISTS)); }

bool append(SSX* ctx, SSX::CalcQueue* q, uint32_t cellId) {
  auto* n = static_cast<CalcNode*>(KvPoolAllocate(ctx->listPool));
  if (!n) return false;
  n->next = nullptr;
  n->cell = cellId;
  if (q->tail) q->tail->next = n;
  else q->head = n;
  q->tail = n;
  return true;
}

}  // namespace

void ssMakeCellObs(SSX* ctx, uint32_t cellId, int obsolete) {
  CellObj* c = CellPtr(ctx, cellId);
  if (!c) return;
  if (c->hasFlag(CELL_F_OBS) != (obsolete != 0)) {
    if (obsolete) {
      c->setFlag(CELL_F_OBS);
      ++ctx->obsCount;
    } else {
      c->clearFlag(CELL_F_OBS);
      --ctx->obsCount;
    }
  }
  if (!obsolete) return;
  ctx->obsExist = 1;
  if (listCount(c) == 0 && ssAddCellToList(ctx, cellId)) setListCount(CellPtr(ctx, cellId), 1);
}

int ssAddCellToList(SSX* ctx, uint32_t cellId) {
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c || ctx->doc->calcStyle != 0 || c->sheet() > SS_LAST_SHEET) return 0;
  return append(ctx, &ctx->calcQueue, cellId) ? 1 : 0;
}

void ssQuickAddCellToObsList(SSX* ctx, uint32_t cellId) {
  CellObj* c = CellPtr(ctx, cellId);
  if (!c || listCount(c) != 1) return;
  if (append(ctx, &ctx->screenQueue, cellId)) setListCount(c, 2);
}

void ssUnlinkCellFromObsList(SSX* ctx, void* pool, CalcNode* node) {
  if (CellObj* c = CellPtr(ctx, node->cell)) {
    if (listCount(c) == 0) SSFault(ctx, __FILE__, __LINE__);
    else setListCount(c, listCount(c) - 1);
  }
  KvPoolFree(pool, node);
}

void ssRemoveCellFromObsList(SSX* ctx, SSX::CalcQueue* q, uint32_t cellId) {
  CalcNode* prev = nullptr;
  for (CalcNode* n = q->head; n; prev = n, n = n->next) {
    if (n->cell != cellId) continue;
    (prev ? prev->next : q->head) = n->next;
    if (q->tail == n) q->tail = prev;
    ssUnlinkCellFromObsList(ctx, ctx->listPool, n);
    return;
  }
}

int ssRebuildScreenCalcList(SSX* ctx, SSX::CalcQueue* q) {
  while (CalcNode* n = q->head) {
    q->head = n->next;
    ssUnlinkCellFromObsList(ctx, ctx->listPool, n);
  }
  q->tail = nullptr;
  return 1;
}

int ssBackCalcEnabled(SSX* ctx) {
  const SSDoc* d = ctx->doc;
  if (d->calcMode != 1 || d->calcStyle != 0) return 0;
  if (ctx->screenQueue.head) return 1;
  return !(d->calcFlags[2] & CALC3_VISIBLE_ONLY) && ctx->calcQueue.head ? 1 : 0;
}
