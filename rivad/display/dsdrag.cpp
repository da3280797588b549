// Dragging with the pointer.
#include "dsdrag.h"

#include <gdk/gdk.h>

#include <algorithm>

#include "dscache.h"
#include "dscoords.h"
#include "dsmain.h"
#include "dspointer.h"
#include "kvcursors.h"
#include "kvfont.h"
#include "kvutils.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wptable.h"

namespace {

// One drag at a time in the process.
struct Drag {
  bool active = false, moved = false;
  FmRectangle rect{};  // window pixels
  int pressX = 0, pressY = 0, pressViewLeft = 0, pressViewTop = 0;
  // Table edges: the line's x, top and height, the rows it changes, the smallest
  // x it may reach (document pixels) and the rect x at the press.
  int lineX = 0, lineTop = 0, lineHeight = 0;
  int firstRow = 0, lastRow = 0, minX = 0, rectX = 0, cellLeft = 0;
} gDrag;

// Pixels to mils by the axis's zoom fraction, rounded up as the display does.
int pixToMilsX(const DsDisplay* d, int p) { return int((int64_t(d->xScaleNum) + int64_t(p) * d->xScaleDen - 1) / d->xScaleNum); }

void invertLine(WPX* wp, int x) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || !d->xWindow || !d->invertGC || d->batch || wp->remoteClient) return;
  if (x < 0 || x >= d->winWidth) return;
  const int top = std::max(0, gDrag.lineTop), bottom = std::min(d->winHeight, gDrag.lineTop + gDrag.lineHeight);
  if (bottom <= top) return;
  kvDrawLine(Dpy, d->xWindow, d->invertGC, x, top, x, bottom - 1);
}

int rowOf(WPX* wp, const FmURect* u) { return u && u->start.bead ? WpRowOfBead(wp, u->start.bead + 1) : 0; }

}  // namespace

FmRectangle DsDragRectangle() { return gDrag.rect; }
bool DsDragMoved() { return gDrag.moved; }

void WpStartCellDragging(WPX* wp) {
  DsDisplay* d = DsState(wp);
  FmURect* u = d->pressTableUrect;
  if ((d->dragStatus != DS_DRAG_ROW && d->dragStatus != DS_DRAG_COLUMN_EDGE) || !u) return;
  gDrag = {};
  gDrag.active = true;
  gDrag.pressViewLeft = d->viewLeft, gDrag.pressViewTop = d->viewTop;
  const int row = rowOf(wp, u);
  gDrag.firstRow = gDrag.lastRow = row;
  // A selection reaching into the row widens the drag to every row it touches.
  const int r0 = WpRowOfBead(wp, wp->selStart.bead), r1 = WpRowOfBead(wp, wp->selEnd.bead);
  if (WpHaveSelection(wp) && r0 && r1 && wp->selStart.bead <= row && wp->selEnd.bead >= row) {
    gDrag.firstRow = std::min(r0, row);
    gDrag.lastRow = std::max(r1, row);
  }
  gDrag.cellLeft = u->x;
  gDrag.rectX = u->rect->x;
  if (d->dragStatus == DS_DRAG_ROW) {
    gDrag.lineX = u->x - d->viewLeft;
    gDrag.minX = 0;
  } else {
    gDrag.lineX = u->x + u->width - 1 - d->viewLeft;
    gDrag.minX = u->x + 2;
  }
  gDrag.lineTop = u->y - d->viewTop, gDrag.lineHeight = u->height;
  invertLine(wp, gDrag.lineX);
}

void WpMoveCellDragging(WPX* wp, int x, int) {
  if (!gDrag.active) return;
  invertLine(wp, gDrag.lineX);
  gDrag.lineX = std::max(x, gDrag.minX - gDrag.pressViewLeft);
  gDrag.moved = true;
  invertLine(wp, gDrag.lineX);
}

void WpEndCellDragging(WPX* wp, int x, int y) {
  DsDisplay* d = DsState(wp);
  if (gDrag.active) {
    invertLine(wp, gDrag.lineX);
    const int lastBead = gDrag.lastRow ? WpLastCellOfRow(wp, gDrag.lastRow) : 0;
    if (d->dragStatus == DS_DRAG_ROW) {
      WpSetRowIndent(wp, gDrag.firstRow, lastBead, pixToMilsX(d, d->viewLeft + gDrag.lineX - gDrag.rectX));
    } else if (d->dragStatus == DS_DRAG_COLUMN_EDGE) {
      const int width = pixToMilsX(d, d->viewLeft + gDrag.lineX + 1 - gDrag.cellLeft);
      WpSetTableColWidth(wp, gDrag.firstRow, lastBead, d->dragColumn, width);
    }
  }
  WpEndDragging(wp, x, y);
}

void DsDrawXORBoundingRect(WPX* wp, int x, int y, int w, int h, int, int) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || !d->xWindow || !d->invertGC || d->batch || wp->remoteClient || w < 1 || h < 1) return;
  gdk_draw_rectangle(d->xWindow, d->invertGC, FALSE, x, y, w - 1, h - 1);
}

bool WpStartDragging(WPX* wp, FmRect* rect, int pressX, int pressY) {
  DsDisplay* d = DsState(wp);
  if (d->dragStatus == DS_DRAG_NONE) return false;
  if (!d->newFrameMode && (!rect || FmRectKindOf(rect) != FM_FRAME_RECT)) return false;
  DsUnPaintCursor(wp);
  gDrag = {};
  gDrag.active = true;
  gDrag.pressX = pressX, gDrag.pressY = pressY;
  gDrag.pressViewLeft = d->viewLeft, gDrag.pressViewTop = d->viewTop;
  gDrag.rect = d->newFrameMode ? FmRectangle{pressX, pressY, 1, 1}
                               : FmRectangle{rect->x - d->viewLeft, rect->y - d->viewTop, rect->width, rect->height};
  return true;
}

void DsResizeDragRect(int* status, FmRectangle* r, int px, int py) {
  const int x0 = r->x, y0 = r->y, right = x0 + r->width - 1, bottom = y0 + r->height - 1;
  // A corner the pointer crosses becomes the opposite one first.
  switch (*status) {
    case DS_DRAG_TOP_LEFT:
      if (px > right) *status = py > bottom ? DS_DRAG_BOTTOM_RIGHT : DS_DRAG_TOP_RIGHT;
      else if (py > bottom) *status = DS_DRAG_BOTTOM_LEFT;
      break;
    case DS_DRAG_TOP_RIGHT:
      if (px < x0) *status = py > bottom ? DS_DRAG_BOTTOM_LEFT : DS_DRAG_TOP_LEFT;
      else if (py > bottom) *status = DS_DRAG_BOTTOM_RIGHT;
      break;
    case DS_DRAG_BOTTOM_LEFT:
      if (px > right) *status = py < y0 ? DS_DRAG_TOP_RIGHT : DS_DRAG_BOTTOM_RIGHT;
      else if (py < y0) *status = DS_DRAG_TOP_LEFT;
      break;
    case DS_DRAG_BOTTOM_RIGHT:
      if (px < x0) *status = py < y0 ? DS_DRAG_TOP_LEFT : DS_DRAG_BOTTOM_LEFT;
      else if (py < y0) *status = DS_DRAG_TOP_RIGHT;
      break;
    default: break;
  }
  const int s = *status;
  auto nearEdge = [](int p, int far, int* pos, int* len) {  // the dragged edge is the near one
    if (p < far) *pos = p, *len = far + 1 - p;
    else if (p > far) *pos = far, *len = p - far + 1;
    else *pos = far, *len = 0;
  };
  auto farEdge = [](int p, int near, int* pos, int* len) {  // the dragged edge is the far one
    if (p > near) *pos = near, *len = p - near + 1;
    else if (p < near) *pos = p, *len = near - p + 1;
    else *pos = near, *len = 0;
  };
  if (s == DS_DRAG_TOP_LEFT || s == DS_DRAG_BOTTOM_LEFT || s == DS_DRAG_LEFT) nearEdge(px, right, &r->x, &r->width);
  if (s == DS_DRAG_TOP_RIGHT || s == DS_DRAG_BOTTOM_RIGHT || s == DS_DRAG_RIGHT) farEdge(px, x0, &r->x, &r->width);
  if (s == DS_DRAG_TOP_LEFT || s == DS_DRAG_TOP_RIGHT || s == DS_DRAG_TOP) nearEdge(py, bottom, &r->y, &r->height);
  if (s == DS_DRAG_BOTTOM_LEFT || s == DS_DRAG_BOTTOM_RIGHT || s == DS_DRAG_BOTTOM) farEdge(py, y0, &r->y, &r->height);
  // An edge flips once the pointer has passed the opposite one.
  if (s == DS_DRAG_TOP && py > bottom) *status = DS_DRAG_BOTTOM;
  if (s == DS_DRAG_BOTTOM && py < y0) *status = DS_DRAG_TOP;
  if (s == DS_DRAG_LEFT && px > right) *status = DS_DRAG_RIGHT;
  if (s == DS_DRAG_RIGHT && px < x0) *status = DS_DRAG_LEFT;
}

void WpMoveDragging(WPX* wp, int x, int y) {
  DsDisplay* d = DsState(wp);
  if (d->dragStatus == DS_DRAG_ANCHOR) return;
  if (d->dragStatus >= DS_DRAG_ROW) {
    WpMoveCellDragging(wp, x, y);
    return;
  }
  if (!gDrag.active) return;
  DsUnPaintCursor(wp);
  FmRectangle& r = gDrag.rect;
  if (gDrag.moved || !d->newFrameMode) DsDrawXORBoundingRect(wp, r.x, r.y, r.width, r.height, x, y);
  gDrag.moved = true;
  const int before = d->dragStatus;
  if (d->dragStatus == DS_DRAG_MOVE_FRAME) {
    r.x += x - gDrag.pressX - (d->viewLeft - gDrag.pressViewLeft);
    r.y += y - gDrag.pressY - (d->viewTop - gDrag.pressViewTop);
    gDrag.pressX = x, gDrag.pressY = y;
    gDrag.pressViewLeft = d->viewLeft, gDrag.pressViewTop = d->viewTop;
  } else {
    int status = d->dragStatus;
    DsResizeDragRect(&status, &r, x, y);
    d->dragStatus = status;
  }
  DsDrawXORBoundingRect(wp, r.x, r.y, r.width, r.height, x, y);
  if (d->dragStatus != before) DsSetPointerShape(wp, DsPointerShapeFromDragStatus(wp));
}

void WpEndDragging(WPX* wp, int x, int y) {
  DsDisplay* d = DsState(wp);
  const int status = d->dragStatus;
  d->dragStatus = DS_DRAG_NONE;
  if (status != DS_DRAG_ANCHOR && status < DS_DRAG_ROW && gDrag.active) {
    DsUnPaintCursor(wp);
    const FmRectangle r = gDrag.rect;
    if (gDrag.moved && (x != gDrag.pressX || y != gDrag.pressY) && r.width > 0 && r.height > 0) {
      DsClearArea(wp, r.x, r.y, r.width, r.height);
      DsExpose(wp, r.x, r.y, r.width, r.height, nullptr);
    }
  }
  gDrag.active = false;
  gDrag.rect.width = gDrag.rect.height = 0;
}

void WpStartNewFrame(WPX* wp) {
  DsDisplay* d = DsState(wp);
  d->newFrameMode = true;
  d->dragStatus = DS_DRAG_BOTTOM_RIGHT;
  if (!wp->remoteClient && KvMakeHostCursors()) DsSetPointerShape(wp, RuveCrosshairCursor);
}
