/*
 * Turns pointer input into selection, moving and resizing of objects. SSPointerShapeForObj finds
 * the handle under the pointer and leaves its drag state in the shared ObjDrag, so it belongs
 * before SSStartDragging, which reads that state. SSMoveDragging then passes each pointer position
 * through getNewObjRect and insideView and keeps the outline in the object's dragRect.
 * SSEndDragging turns that rectangle into document coordinates, a cell range and view positions,
 * and compares the object with the copy in ctx->dragCopy taken at the press. The object's own
 * position and size stay unchanged until the release.
 */
#include "objdrag.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "entrysvc.h"
#include "kvtaskmem.h"
#include "objdraw.h"
#include "objgeom.h"
#include "objlist.h"
#include "ssmacro.h"
#include "ssobj.h"
#include "sshost.h"
#include "ssunits.h"
#include "uisvc.h"
#include "xlt.h"

SSOutlinePainter ssOutlinePainterHook = nullptr;
SSHandlePainter ssHandlePainterHook = nullptr;

ObjDrag& ssObjDrag() {
  static ObjDrag d;
  return d;
}

namespace {

// Without a current window the sheet is taken to be 0.
int curSheet(SSX* ctx) { return ctx->curWin ? ctx->curWin->curSheet : 0; }

// The object's own flag or a locked sheet is enough. Press, move and release each ask again, so a
// lock set during a drag stops the later steps too.
bool locked(SSX* ctx, const SSObj* obj) {
  return (obj->flags[0] & OBJ_F1_LOCKED) || isSheetLocked(ctx, curSheet(ctx));
}

// False means that the window's list holds no rectangle for the object; out is then left
// untouched.
bool winRect(SSX* ctx, const SSObj* obj, SSRect* out) {
  const SSRect* r = ssGetObjRectFromWinList(ctx, obj);
  if (!r) return false;
  *out = *r;
  return true;
}

void outline(SSX* ctx, SSRect r, bool dashed) {
  if (ssOutlinePainterHook) ssOutlinePainterHook(ctx, r, dashed);
}

SSRect dragRectOf(const SSObj* o) { return SSRect{o->dragRect[0], o->dragRect[1], o->dragRect[2], o->dragRect[3]}; }
void setDragRect(SSObj* o, SSRect r) {
  o->dragRect[0] = r.x, o->dragRect[1] = r.y, o->dragRect[2] = r.width, o->dragRect[3] = r.height;
}

// Both points grow into 6 by 6 boxes centred on them, so a pointer a few pixels off a handle still
// hits it.
bool boxesMeet(int ax, int ay, int bx, int by) { return SSCoordsIntersect(ax - 3, ay - 3, 6, 6, bx - 3, by - 3, 6, 6); }

// Keeps a window rectangle inside the document space of the view.
SSRect insideView(SSX* ctx, SSRect r) {
  if (!ctx->curWin) return r;
  // The limits below are document coordinates, so the rectangle is converted for the test and
  // converted back at the end.
  SSRect d = ssObjScreenToDocPos(ctx->curWin, r);
  const uint32_t view = ssCurView(ctx);
  // The left edge of the last column plus its width gives the width of the whole sheet; the height
  // is found the same way from the last row.
  const int32_t docW = ssConvertColToLoc(ctx, view, SS_LAST_COL) + ssGetSplColWidth(ctx, view, SS_LAST_COL);
  const int32_t docH = ssConvertRowToLoc(ctx, view, SS_LAST_ROW) + ssGetSplRowHeight(ctx, view, SS_LAST_ROW);
  // The rectangle is shifted and keeps its size. With docW 1000 and a width of 100, an x of 950
  // reaches 1050 and becomes 900.
  if (d.x < 0) d.x = 0;
  else if (d.x + d.width >= docW - 1) d.x = docW - d.width;
  if (d.y < 0) d.y = 0;
  else if (d.y + d.height >= docH - 1) d.y = docH - d.height;
  return ssObjDocToScreenPos(ctx->curWin, d);
}

// One side from the fixed coordinate to the pointer, inclusive.
void span(int fixed, int pointer, int32_t* origin, int32_t* size) {
  *origin = std::min(fixed, pointer);
  *size = std::abs(pointer - fixed) + 1;
}

}  // namespace

void SSSelectObj(SSX* ctx, SSObj* obj) {
  // An object already selected returns here, because the handle painter works in exclusive-or mode
  // and a second call would wipe the handles out.
  if (!obj || (obj->flags[3] & OBJ_F4_SELECTED)) return;
  obj->flags[3] |= OBJ_F4_SELECTED;
  std::snprintf(ctx->doc->selObjName, sizeof ctx->doc->selObjName, "%.1024s", obj->name);
  SSRect r;
  // Range objects are selected without handles.
  if (obj->type != SSOBJ_RANGE && ssHandlePainterHook && winRect(ctx, obj, &r)) ssHandlePainterHook(ctx, obj, r);
}

// Clears flags and the stored name without calling the handle painter. The name belongs to the
// document and rangeObj to the context, so both are reset whichever sheet is passed.
void SSDeselectAllObjs(SSX* ctx, int sheet) {
  SSObj** list = ssGetObjList(ctx, sheet);
  for (int i = 0, n = ssGetNumObjs(ctx, sheet); i < n; ++i)
    if (list[i] && !ssObjIncomplete(list[i])) list[i]->flags[3] &= uint8_t(~OBJ_F4_SELECTED);
  ctx->doc->selObjName[0] = 0;
  if (ctx->rangeObj) ctx->rangeObj->flags[3] &= uint8_t(~OBJ_F4_SELECTED);
}

void SSUnSelectAllObjs(SSX* ctx) {
  for (int s = 0; s < ctx->doc->nPlates; ++s) SSDeselectAllObjs(ctx, s);
}

// The count covers every complete object in the list, including those that were selected before
// the call.
int SSSelectMarkAllObjs(SSX* ctx, int sheet) {
  int count = 0;
  SSObj** list = ssGetObjList(ctx, sheet);
  for (int i = 0, n = ssGetNumObjs(ctx, sheet); i < n; ++i) {
    if (!list[i] || ssObjIncomplete(list[i])) continue;
    SSSelectObj(ctx, list[i]);
    ++count;
  }
  return count;
}

// With several objects selected, the lowest sheet wins, then the earliest place in its list; null
// when there is none.
SSObj* ssGetSelectedObj(SSX* ctx) {
  for (int s = 0; s < ctx->doc->nPlates; ++s) {
    SSObj** list = ssGetObjList(ctx, s);
    for (int i = 0, n = ssGetNumObjs(ctx, s); i < n; ++i)
      if (list[i] && (list[i]->flags[3] & OBJ_F4_SELECTED)) return list[i];
  }
  return nullptr;
}

// Corners come first, clockwise from the top left, then the edge middles from the top. Halves are
// rounded down: for x 10, y 20, width 101 and height 50 the top middle is (60, 20) and the right
// middle (111, 45).
void ssObjHandlePoints(SSRect r, int32_t xs[8], int32_t ys[8]) {
  const int32_t w2 = r.width / 2, h2 = r.height / 2;
  const int32_t px[8] = {r.x, r.x + r.width, r.x + r.width, r.x, r.x + w2, r.x + r.width, r.x + w2, r.x};
  const int32_t py[8] = {r.y, r.y, r.y + r.height, r.y + r.height, r.y, r.y + h2, r.y + r.height, r.y + h2};
  std::memcpy(xs, px, sizeof px);
  std::memcpy(ys, py, sizeof py);
}

// Besides returning a shape, a hit stores the drag state for the next press. The two early returns
// leave the stored state as it was.
int SSPointerShapeForObj(SSX* ctx, const SSObj* obj, int px, int py) {
  SSRect r;
  if (!winRect(ctx, obj, &r) || !(obj->flags[3] & OBJ_F4_SELECTED)) return obj->type == SSOBJ_RANGE ? 15 : 6;
  // On so small an object the handles would overlap, so none is tested.
  if (r.width <= 5 || r.height <= 5) return 6;
  int32_t hx[8], hy[8];
  ssObjHandlePoints(r, hx, hy);
  // Handle order: top-left, top-right, bottom-right, bottom-left, top, right, bottom, left.
  ObjDrag& d = ssObjDrag();
  // A miss gives 0, which lets the tests below be chained with ||, since the real shapes are all
  // non-zero.
  auto hit = [&](int i, int16_t state, int shape) {
    if (!boxesMeet(hx[i], hy[i], px, py)) return 0;
    d.state = state;
    return shape;
  };
  int shape = 0;
  // The left handles are tried first, and the right ones only for a pointer past the middle, so a
  // narrow object whose handles lie close together gives a fixed answer.
  if (px - 3 < r.x + 3 && ((shape = hit(0, DRAG_TL, 8)) || (shape = hit(7, DRAG_L, 11)) || (shape = hit(3, DRAG_BL, 9))))
    return shape;
  if (px - 3 > r.x + r.width / 2 + 3 &&
      ((shape = hit(1, DRAG_TR, 10)) || (shape = hit(5, DRAG_R, 11)) || (shape = hit(2, DRAG_BR, 12))))
    return shape;
  if ((shape = hit(4, DRAG_T, 13)) || (shape = hit(6, DRAG_B, 13))) return shape;
  // On the body of a selected object, away from the handles, a press starts a move.
  d.state = DRAG_MOVE;
  return 6;
}

SSRect getNewObjRect(SSX* ctx, int x, int y, int16_t* state, const SSObj* obj, int dx, int dy) {
  const SSRect s = dragRectOf(obj);
  if (ctx->curWin) {
    const int32_t* a = ctx->curWin->workRect;
    // An empty work area leaves the pointer unclamped; otherwise a pointer outside it is brought
    // back to the nearest edge, less dx or dy.
    if (a[2] > 0 && a[3] > 0) {
      if (x < a[0]) x = a[0] - dx;
      else if (x > a[0] + a[2] - 1) x = a[0] + a[2] - 1 - dx;
      if (y < a[1]) y = a[1] - dy;
      else if (y > a[1] + a[3] - 1) y = a[1] + a[3] - 1 - dy;
    }
  }
  // Inclusive edges: x 100 with width 50 gives right 149. The span helper adds 1 to the distance
  // to match.
  const int right = s.x + s.width - 1, bottom = s.y + s.height - 1;
  SSRect r = s;
  // DRAG_BR_MOVE is resized as DRAG_BR, and the assignment after the switch stores DRAG_BR in its
  // place.
  int16_t st = *state == DRAG_BR_MOVE ? int16_t(DRAG_BR) : *state;
  const ObjDrag& d = ssObjDrag();
  switch (st) {
    case DRAG_MOVE:
    case DRAG_COPY:
      // The offset is measured from the press, not from the last position, so steps do not add up
      // errors: origin 100, press 120 and pointer 150 give 130. Size and state stay as they are.
      r.x = x + obj->dragOrigin[0] - d.pressX;
      r.y = y + obj->dragOrigin[1] - d.pressY;
      return r;
    case DRAG_TL:
      // The bottom-right corner is fixed. With right at 149, a pointer at x 160 gives x 149, width
      // 12 and, while y stays above the bottom, DRAG_TR. The next call must see that new state, as
      // the fixed side is now the left edge of the stored rectangle.
      st = x > right ? (y > bottom ? DRAG_BR : DRAG_TR) : (y > bottom ? DRAG_BL : DRAG_TL);
      span(right, x, &r.x, &r.width), span(bottom, y, &r.y, &r.height);
      break;
    case DRAG_TR:
      st = x < s.x ? (y > bottom ? DRAG_BL : DRAG_TL) : (y > bottom ? DRAG_BR : DRAG_TR);
      span(s.x, x, &r.x, &r.width), span(bottom, y, &r.y, &r.height);
      break;
    case DRAG_BL:
      st = x > right ? (y < s.y ? DRAG_TR : DRAG_BR) : (y < s.y ? DRAG_TL : DRAG_BL);
      span(right, x, &r.x, &r.width), span(s.y, y, &r.y, &r.height);
      break;
    case DRAG_BR:
      st = x < s.x ? (y < s.y ? DRAG_TL : DRAG_BL) : (y < s.y ? DRAG_TR : DRAG_BR);
      span(s.x, x, &r.x, &r.width), span(s.y, y, &r.y, &r.height);
      break;
    // An edge handle changes one axis and can flip only to the edge opposite.
    case DRAG_T:
      st = y > bottom ? DRAG_B : DRAG_T;
      span(bottom, y, &r.y, &r.height);
      break;
    case DRAG_B:
      st = y < s.y ? DRAG_T : DRAG_B;
      span(s.y, y, &r.y, &r.height);
      break;
    case DRAG_L:
      st = x > right ? DRAG_R : DRAG_L;
      span(right, x, &r.x, &r.width);
      break;
    case DRAG_R:
      st = x < s.x ? DRAG_L : DRAG_R;
      span(s.x, x, &r.x, &r.width);
      break;
    default:
      r.x = x, r.y = y;
      return r;
  }
  *state = st;
  return r;
}

void SSStartDragging(SSX* ctx, SSObj* obj, int x, int y) {
  if (locked(ctx, obj)) return;
  SSRect r;
  if (!winRect(ctx, obj, &r)) return;
  ObjDrag& d = ssObjDrag();
  // A press without a handle hit before it counts as a move.
  if (d.state == DRAG_IDLE) d.state = DRAG_MOVE;
  d.pressX = x, d.pressY = y;
  // Press point, dragRect and dragOrigin must all be set before getNewObjRect, which reads them.
  setDragRect(obj, r);
  // The copy is allocated once and reused by later drags. If the allocation fails it stays null,
  // and SSEndDragging then changes nothing.
  if (!ctx->dragCopy) ctx->dragCopy = static_cast<SSObj*>(TaskAlloc(ctx->om.heap, sizeof(SSObj)));
  if (ctx->dragCopy) std::memcpy(ctx->dragCopy, obj, sizeof(SSObj));
  obj->dragOrigin[0] = r.x, obj->dragOrigin[1] = r.y;
  insideView(ctx, getNewObjRect(ctx, x, y, &d.state, obj, 0, 0));
  if (ssHandlePainterHook) ssHandlePainterHook(ctx, obj, r);   // the handles go while dragging
  if (d.state != DRAG_MOVE && d.state != DRAG_BR_MOVE && d.state != DRAG_COPY) outline(ctx, r, false);
}

void SSMoveDragging(SSX* ctx, SSObj* obj, int x, int y) {
  if (locked(ctx, obj)) return;
  ObjDrag& d = ssObjDrag();
  // Only moving is refused for a multiple selection; a handle drag still resizes the one object
  // passed in.
  if (NumOfSelectedObjs(ctx) > 1 && (d.state == DRAG_MOVE || d.state == DRAG_COPY)) {
    SSStatusMessage(ctx, XLT("Cannot move multiple objects"));
    return;
  }
  const bool dashed = d.state != DRAG_MOVE && d.state != DRAG_COPY;
  // The previous rectangle is kept only in dragRect, so its outline must be painted before the new
  // one is stored.
  outline(ctx, dragRectOf(obj), dashed);
  const SSRect r = insideView(ctx, getNewObjRect(ctx, x, y, &d.state, obj, 0, 0));
  setDragRect(obj, r);
  outline(ctx, r, d.state != DRAG_MOVE && d.state != DRAG_COPY);
}

int SSEndDragging(SSX* ctx, SSObj* obj, int, int) {
  ObjDrag& d = ssObjDrag();
  const int16_t state = d.state;
  // Reset ahead of the early returns, so that no way out leaves a drag under way.
  d.state = DRAG_IDLE;
  if (locked(ctx, obj) || !ctx->dragCopy) return 0;
  SSObj* before = ctx->dragCopy;
  SSRect old;
  if (!winRect(ctx, obj, &old)) return 0;
  const SSRect r = dragRectOf(obj);
  // A press and release without a change of rectangle is a click: it selects the object and leaves
  // the document unmodified.
  if (r.x == old.x && r.y == old.y && r.width == old.width && r.height == old.height) {
    SSSelectObj(ctx, obj);
    return 0;
  }
  if (state != DRAG_MOVE && state != DRAG_COPY) outline(ctx, r, true);
  const SSRect doc = ctx->curWin ? ssObjScreenToDocPos(ctx->curWin, r) : r;
  obj->x = doc.x, obj->y = doc.y, obj->width = doc.width, obj->height = doc.height;
  const uint32_t view = ssCurView(ctx);
  // The cell range is set before SSScaleObj, which works out the size from obj->rng.
  ssSetObjRngFromPos(ctx, view, obj, doc);
  ssObjAddDocPosToAllViews(ctx, obj, view, doc.x, doc.y, doc.width, doc.height);
  ssSetBuilderContainerContext(ctx, obj);
  if (WasGraphicObjScaled(before, obj)) SSScaleObj(ctx, obj);
  SSFormatGrObjs(ctx);
  obj->flags[3] |= OBJ_F4_REDRAW;
  // The object is painted first and the ones stacked above it afterwards, so they end up on top of
  // it.
  SSDrawGraphicObj(ctx, obj, nullptr);
  ssRedispDamagedObjs(ctx, obj);
  const int moved = WasGraphicObjMoved(before, obj);
  SSUpdateObjBounds(ctx);
  ctx->objDisplayUpdate |= 1;
  ctx->doc->modified = 1;
  return moved;
}

void SSScaleObj(SSX* ctx, SSObj* obj) {
  const uint32_t view = ssMainViewOfSheet(ctx, ssObjSheet(obj));
  const SSRect t = ssGetTrueObjPos(ctx, view, &obj->rng, obj->topXOff, obj->topYOff, obj->botXOff, obj->botYOff);
  // Other objects keep their source size, and the new destination size alone changes their scale.
  if (obj->type != SSOBJ_CHART) {
    obj->dstWidth = SSxpixtomil(ctx, t.width);
    obj->dstHeight = SSypixtomil(ctx, t.height);
    return;
  }
  const int zoom = ctx->doc->zoom > 0 ? ctx->doc->zoom : 100;
  // At 100% this is the size that ssInsetScaleFactors converts too, so the redrawn chart gets a
  // factor of 1.
  const int32_t w = SSxpixtomil(ctx, zoom == 100 ? obj->width : t.width);
  const int32_t h = SSypixtomil(ctx, zoom == 100 ? obj->height : t.height);
  SetCurSSTask(ctx->task);
  KelData args = KvMakeArray(0);
  args = KvAddDataToArray(args, 0, KvMakeIntData(obj->instanceId));
  args = KvAddDataToArray(args, 1, KvMakeStrData(int(std::strlen(obj->name)), obj->name));
  args = KvAddDataToArray(args, 2, KvMakeIntData(obj->openTask));
  args = KvAddDataToArray(args, 3, KvMakeIntData(w));
  args = KvAddDataToArray(args, 4, KvMakeIntData(h));
  uintptr_t result = 0;
  const int status = KelCallByNameKelArgArray("ss_update_chart$", &result, args);
  if (status == 0) {
    obj->flags[3] |= OBJ_F4_REDRAW;
  } else if (status != KEL_NO_SUCH_FUNCTION) {
    ssShowMacroError(status, result);
  }
  KvFreeData(result);
  KvFreeData(args);
  // Source and destination become equal whatever the status of the call.
  obj->srcWidth = obj->dstWidth = w;
  obj->srcHeight = obj->dstHeight = h;
}

std::string ssObjsStatusText(SSX* ctx) {
  std::string names;
  const int sheet = curSheet(ctx);
  SSObj** list = ssGetObjList(ctx, sheet);
  for (int i = 0, n = ssGetNumObjs(ctx, sheet); i < n; ++i) {
    const SSObj* o = list[i];
    if (!o || ssObjIncomplete(o) || !(o->flags[3] & OBJ_F4_SELECTED)) continue;
    // The names stop before one that would take the text past 1024 characters.
    if (!names.empty() && names.size() + std::strlen(o->name) > SSOBJ_NAME_MAX - 1) break;
    if (!names.empty()) names += ", ";
    names += o->name;
  }
  // With nothing selected the text is empty, without the leading label.
  return names.empty() ? names : XLT("Selected Object(s): ") + names;
}

void ssDispObjsStatusLine(SSX* ctx) { SSStatusMessage(ctx, ssObjsStatusText(ctx).c_str()); }
