// Staleness of a view's document positions.
#include "docpos.h"

#include "objtable.h"

int ssGetDocRowIndex(int row) { return row / DOC_ROW_GROUP_SIZE; }
int ssGetDocColIndex(int col) { return col / DOC_COL_GROUP_SIZE; }

void ssTouchDocPositionFlags(SSX* ctx, uint32_t viewId, const Rng* r) {
  auto* v = static_cast<ViewObj*>(ObjPtr(ctx, viewId));
  if (!v || !v->docPosTable) return;
  const int row1 = r->row1 < 0 ? 0 : r->row1, col1 = r->col1 < 0 ? 0 : r->col1;
  for (int g = ssGetDocRowIndex(row1); g <= ssGetDocRowIndex(r->row2) && g < DOC_ROW_GROUPS; ++g)
    v->docPosTable[g] |= DOC_POS_STALE;
  for (int g = ssGetDocColIndex(col1); g <= ssGetDocColIndex(r->col2) && g < DOC_COL_GROUPS; ++g)
    v->docPosTable[DOC_ROW_GROUPS + g] |= DOC_POS_STALE;
  v->viewFlags |= VIEW_ROWS_STALE | VIEW_COLS_STALE;
}
