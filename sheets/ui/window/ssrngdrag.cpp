// The selected range dragged by its border to another place of the sheet: the range
// object of the context stands for it during the drag and snaps to whole cells; the
// drop moves the cells, or copies them with Control held.
#include "ssrngdrag.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "copypaste.h"
#include "entrysvc.h"
#include "ssmacrohooks.h"
#include "kvtaskmem.h"
#include "marks.h"
#include "objdrag.h"
#include "objgeom.h"
#include "ofruntime.h"
#include "refstr.h"
#include "sheetstore.h"
#include "ssobj.h"
#include "ssprofile.h"
#include "ssregions.h"
#include "ssgrid.h"
#include "ssunits.h"
#include "uisvc.h"
#include "undo.h"
#include "viewspans.h"
#include "winlayout.h"

namespace {

// What the current window keeps of a range drag.
struct RangeDrag {
  SSRect rect{};            // the range's window rectangle
  Coord grab{0, 0, 0};      // the cell under the pointer at the press
  int edge = 0;             // 0 none, 1 left, 2 right, 3 top, 4 bottom
  // Lines of the range on each side of the grabbed cell. Rows 2 to 6 grabbed at row 3 give above 1
  // and below 3.
  int above = 0, below = 0, left = 0, right = 0;
  // The last snapped place; it starts as the source range.
  Rng target{0, 0, 0, 0, 0, 0};
};

// Looking up a context creates an entry with edge 0, meaning no grab. The callback, registered
// once, erases the entry with its context, so that a later one at the same address does not
// inherit it.
std::map<const SSX*, RangeDrag>& drags() {
  static std::map<const SSX*, RangeDrag> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}

int sheetOf(SSX* ctx) {
  if (!ctx->curWin || ObjType(ctx, ctx->curWin->view) != SS_TYPE_VIEW) return 0;
  return static_cast<const ViewObj*>(ObjPtr(ctx, ctx->curWin->view))->sheet;
}

// The cell under a window point; false off the cells. A coordinate off the cells in
// one direction only takes the window's first row or column.
bool cellUnder(SSX* ctx, int x, int y, Coord* cell) {
  const SSGridView& g = ssGridView(ctx);
  if (g.rows.empty() || g.cols.empty()) return false;
  const int region = XYtoRgnWithTitle(ctx, x, y);
  if (region < 0) return false;
  int c = 0, r = 0;
  RgnToCoord(ctx, region, &c, &r);
  if (c < 0 && r < 0) return false;
  if (c >= int(g.cols.size()) || r >= int(g.rows.size())) return false;
  // Region indexes count the window's shown lines; the grid's lists turn them into sheet rows and
  // columns.
  cell->col = int16_t(g.cols[size_t(std::max(c, 0))]);
  cell->row = g.rows[size_t(std::max(r, 0))];
  cell->sheet = int16_t(sheetOf(ctx));
  return true;
}

// From a row (column) `steps` lines towards the end given by `dir`, stopping at the
// sheet's edge; a hidden line reached gives the last shown line passed on the way.
int stepLines(SSX* ctx, int from, int steps, int dir, bool rows) {
  const uint32_t view = ssCurView(ctx);
  const int last = rows ? SS_LAST_ROW : SS_LAST_COL;
  auto shown = [&](int i) { return rows ? RowVisible(ctx, i, view) : ColVisible(ctx, i, view); };
  int at = from, lastShown = from;
  // Hidden lines count as steps. From row 5, three steps down with row 8 hidden end at row 7.
  for (int i = 0; i < steps; ++i) {
    const int next = at + dir;
    if (next < 0 || next > last) break;
    at = next;
    if (shown(at)) lastShown = at;
  }
  return shown(at) ? at : lastShown;
}

SSRect windowRectOf(SSX* ctx, const Rng& r) {
  const SSRect doc = SSCvtRngToDocLoc(ctx, &r);
  return ctx->curWin ? ssObjDocToScreenPos(ctx->curWin, doc) : doc;
}

// The user has already been told when this answers true, so callers just return.
bool targetRefused(SSX* ctx, const Rng& target) {
  for (int s = target.sheet1; s <= target.sheet2; ++s)
    if (isSheetLocked(ctx, s)) {
      ssThrowSheetLockError(ctx, s);
      return true;
    }
  if (SSMacroHook.rangeProtected(ctx, &target)) {
    bellmsg(ctx, 27714);
    return true;
  }
  return false;
}

// The target selected with the cursor in its first cell.
void selectTarget(SSX* ctx, const Rng& target) {
  MarksKill(ctx);
  PutMark(ctx, &target);
  if (ctx->curWin) ctx->curWin->openCell = Coord{target.row1, target.col1, target.sheet1};
  if (ctx->rangeObj) ctx->rangeObj->flags[3] |= OBJ_F4_SELECTED;
}

}  // namespace

// obj->rng must be set before the call. The object takes the document rectangle, the drag record
// the window rectangle.
void SSLoadRangeObj(SSX* ctx, SSObj* obj) {
  obj->type = SSOBJ_RANGE;
  obj->topXOff = obj->topYOff = 0;
  obj->botXOff = obj->botYOff = 1;
  const SSRect doc = SSCvtRngToDocLoc(ctx, &obj->rng);
  obj->x = doc.x, obj->y = doc.y, obj->width = doc.width, obj->height = doc.height;
  drags()[ctx].rect = ctx->curWin ? ssObjDocToScreenPos(ctx->curWin, doc) : doc;
}

int SSInitRangeObj(SSX* ctx) {
  if (!ctx->rangeObj) {
    ctx->rangeObj = static_cast<SSObj*>(TaskAlloc(ctx->om.heap, sizeof(SSObj)));
    if (!ctx->rangeObj) return 0;
    std::memset(ctx->rangeObj, 0, sizeof(SSObj));
    ctx->rangeObj->instanceId = -1;
  }
  SSObj* o = ctx->rangeObj;
  // Cleared before the tests, so that each early return below leaves the range object unselected.
  o->flags[3] &= uint8_t(~OBJ_F4_SELECTED);
  if (!SSdragCopyPaste || !ctx->curWin) return 0;
  const int marks = InfoMarks(ctx, 0);
  const Coord cur = ctx->curWin->openCell;
  Rng range{cur.row, cur.row, cur.col, cur.sheet, cur.col, cur.sheet};
  // Only one block can be dragged: with no mark it is the cursor's cell, with one mark that range,
  // provided the cursor lies inside it.
  if (marks > 1) return 0;
  if (marks == 1) {
    if (GetMark(ctx, 1, 0, &range)) return 0;
    if (cur.row < range.row1 || cur.row > range.row2 || cur.col < range.col1 || cur.col > range.col2 ||
        cur.sheet < range.sheet1 || cur.sheet > range.sheet2)
      return 0;
  }
  o->rng = range;
  o->flags[3] |= OBJ_F4_SELECTED;
  SSLoadRangeObj(ctx, o);
  return 1;
}

int SSCreateObjFromCurSelection(SSX* ctx) { return SSInitRangeObj(ctx); }

void ssCellRangeInitializeStruct(SSX* ctx, SSObj* obj, SSRect start, int x, int y) {
  RangeDrag& d = drags()[ctx];
  // Reset first, so that a press away from the border leaves no grab and getNewCellObjCoord
  // answers 0.
  d.edge = 0;
  Coord cell;
  if (!cellUnder(ctx, x, y, &cell)) return;
  const Rng& r = obj->rng;
  const int rightEdge = start.x + start.width - 1, bottomEdge = start.y + start.height - 1;
  // Four pixels either side of the border count: with x 100 and width 80 the right edge is 179,
  // grabbed from 175 to 183. The order decides at corners, so the bottom right one is a right
  // edge.
  if (std::abs(x - rightEdge) <= 4) {
    d.edge = 2;
    // A press just outside the border lies over a neighbouring cell, so the column is pulled back
    // into the range.
    cell.col = r.col2;
  } else if (std::abs(y - bottomEdge) <= 4) {
    d.edge = 4;
    cell.row = r.row2;
  } else if (std::abs(x - start.x) <= 4) {
    d.edge = 1;
    cell.col = r.col1;
  } else if (std::abs(y - start.y) <= 4) {
    d.edge = 3;
    cell.row = r.row1;
  } else {
    return;
  }
  // Clamping the other direction too keeps the four distances below from going negative.
  cell.row = std::clamp(cell.row, r.row1, r.row2);
  cell.col = std::clamp(cell.col, r.col1, r.col2);
  d.grab = cell;
  d.above = cell.row - r.row1, d.below = r.row2 - cell.row;
  d.left = cell.col - r.col1, d.right = r.col2 - cell.col;
  d.target = r;
}

int ssRangeGrabEdge(SSX* ctx) { return drags()[ctx].edge; }
Rng ssRangeDragTarget(SSX* ctx) { return drags()[ctx].target; }

int getNewCellObjCoord(SSX* ctx, SSObj* obj, SSRect* out, int x, int y) {
  RangeDrag& d = drags()[ctx];
  if (!d.edge) return 0;
  Coord cell;
  if (!cellUnder(ctx, x, y, &cell)) return 0;
  Rng t{0, 0, 0, cell.sheet, 0, cell.sheet};
  // The grabbed cell follows the pointer and the range is laid out around it: with above 1 and
  // below 3, pointer row 10 gives rows 9 to 13.
  t.row1 = stepLines(ctx, cell.row, d.above, -1, true);
  t.row2 = stepLines(ctx, cell.row, d.below, 1, true);
  t.col1 = int16_t(stepLines(ctx, cell.col, d.left, -1, false));
  t.col2 = int16_t(stepLines(ctx, cell.col, d.right, 1, false));
  // The target keeps the source's size.
  const Rng& s = obj->rng;
  // Steps cut short by the sheet's edge or a hidden line are made up at the far end. Pointer row 0
  // with above 1 and below 3 gives rows 0 to 3, widened to 0 to 4. At the last row or column the
  // sheet's limit wins.
  if (t.row2 - t.row1 < s.row2 - s.row1) t.row2 = std::min(SS_LAST_ROW, t.row1 + (s.row2 - s.row1));
  if (t.col2 - t.col1 < s.col2 - s.col1) t.col2 = int16_t(std::min(SS_LAST_COL, t.col1 + (s.col2 - s.col1)));
  d.target = t;
  *out = windowRectOf(ctx, t);
  return 1;
}

// A move also empties the source, so a locked sheet or protected cells there stop it, here without
// a message.
int SSStartDragMoveRngObj(SSX* ctx, SSObj* obj) {
  const Rng& r = obj->rng;
  for (int s = r.sheet1; s <= r.sheet2; ++s)
    if (isSheetLocked(ctx, s)) return 0;
  if (SSMacroHook.rangeProtected(ctx, &r)) return 0;
  ctx->doc->clipRange = r;
  ctx->doc->clipState = 2;
  return 1;
}

// The least distance is six points turned into pixels; reaching it in one direction is enough.
int HasRngObjMoved(SSX* ctx, const SSObj* before, const SSObj* obj) {
  const int least = SSypointtopix(ctx, 6);
  return std::abs(obj->dragRect[0] - before->dragRect[0]) >= least ||
         std::abs(obj->dragRect[1] - before->dragRect[1]) >= least;
}

int ssRangeTargetFrom(SSX*, const SSObj* before, SSObj* obj, bool movedEnough) {
  const Rng& src = before->rng;
  Rng& r = obj->rng;
  // A drop that is too short or lands on the same first cell puts the source range back in the
  // object and answers 0.
  if (!movedEnough || (r.row1 == src.row1 && r.col1 == src.col1 && r.sheet1 == src.sheet1)) {
    r = src;
    return 0;
  }
  // Only the first cell of the dropped range is used; the far corner comes from the source. Rows 2
  // to 6 dropped at row 10 end at 6 + 8 = 14, cut at the sheet's end.
  r.col2 = int16_t(std::min<int>(SS_LAST_COL, src.col2 + (r.col1 - src.col1)));
  r.row2 = std::min(SS_LAST_ROW, src.row2 + (r.row1 - src.row1));
  r.sheet2 = r.sheet1;
  return 1;
}

int SSMoveObjRngDesc(SSX* ctx, const SSObj* before, SSObj* obj) {
  // This overwrites obj->rng while the source is still read from before, so the two must be
  // separate objects.
  obj->rng = SSCvtScreenRectToRng(ctx, SSRect{obj->dragRect[0], obj->dragRect[1], obj->dragRect[2], obj->dragRect[3]});
  return ssRangeTargetFrom(ctx, before, obj, HasRngObjMoved(ctx, before, obj) != 0);
}

int SSDragCopyRngObj(SSX* ctx, const SSObj* before, SSObj* obj) {
  ctx->doc->clipRange = before->rng;
  // State 1 stands for a copy, where the move uses 2; it is left set after the drop.
  ctx->doc->clipState = 1;
  if (!SSMoveObjRngDesc(ctx, before, obj)) {
    // Nothing was moved, so the source range is marked again.
    PutMark(ctx, &before->rng);
    return 0;
  }
  const Rng target = obj->rng;
  if (targetRefused(ctx, target)) return 0;
  UndoStart(ctx, 2);
  MultiPaste(ctx, &target, PASTE_ALL, TRANSPOSE_NONE, PASTE_MATH_NONE, 0);
  UndoEnd(ctx);
  ctx->doc->modified = 1;
  selectTarget(ctx, target);
  return 1;
}

int SSDragMoveRngObj(SSX* ctx, const SSObj* before, SSObj* obj) {
  if (!SSMoveObjRngDesc(ctx, before, obj)) {
    PutMark(ctx, &before->rng);
    return 0;
  }
  const Rng target = obj->rng;
  if (targetRefused(ctx, target)) return 0;
  // The cells go straight from the copied range (mode 2, a move) to the target: the
  // user's clipboard is not taken over for a drag.
  ctx->doc->clipRange = before->rng;
  ctx->doc->clipState = 2;
  UndoStart(ctx, 3);
  NoteMarks(ctx);
  const int moved = PasteCut(ctx, &target, PASTE_ALL, TRANSPOSE_NONE, PASTE_MATH_NONE, 0);
  if (!moved) ctx->doc->undoState = 0;
  // Reset on failure as well as success, ahead of the return below, so that the move does not stay
  // pending.
  ctx->doc->clipState = 0;
  UndoEnd(ctx);
  if (!moved) return 0;
  ctx->doc->modified = 1;
  char text[1100];
  getfullrngstr(ctx, text, &target);
  ssPokeDialogs(ctx, 10301, text);
  selectTarget(ctx, target);
  SSTouchRng(ctx, &target);
  return 1;
}

int ssHandleDragDrop(SSX* ctx, const SSObj* before, SSObj* obj, int state) {
  const SSRect r{obj->dragRect[0], obj->dragRect[1], obj->dragRect[2], obj->dragRect[3]};
  // A press and release on the same spot is no drag: the lift marks go and the source stays
  // selected.
  if (r.x == before->dragRect[0] && r.y == before->dragRect[1]) {
    RmvLiftMarks(ctx);
    PutMark(ctx, &before->rng);
    return 0;
  }
  RmvLiftMarks(ctx);
  // The object's position is in document units and dragRect in window ones, so only the difference
  // is carried over: a drag from x 120 to 200 adds 80.
  obj->x += r.x - before->dragRect[0];
  obj->y += r.y - before->dragRect[1];
  obj->width = r.width, obj->height = r.height;
  // The test is on the top left corner of the dropped rectangle, not the pointer; outside the
  // window the drop is given up.
  if (!IsPtInCurWin(ctx, r.x, r.y)) {
    PutMark(ctx, &before->rng);
    return 0;
  }
  return state == DRAG_MOVE ? SSDragMoveRngObj(ctx, before, obj) : SSDragCopyRngObj(ctx, before, obj);
}
