// Dragging with the pointer.
#include "dsdrag.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstdlib>

#include "dscache.h"
#include "dscoords.h"
#include "dsgob.h"
#include "dshit.h"
#include "dsmain.h"
#include "dspointer.h"
#include "kvcursors.h"
#include "kvfont.h"
#include "kvutils.h"
#include "fmlookup.h"
#include "fmrefs.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpexecute.h"
#include "wpinset.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wptable.h"
#include "wpundo.h"
#include "xlt.h"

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
  // Where the button went down and the view origin then, kept for the release.
  int startX = 0, startY = 0, startViewLeft = 0, startViewTop = 0;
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

namespace {

// The whole column of the cell: its first bead at 0 to its last bead's end.
bool selectColumnOf(WPX* wp, int bead, WpLoc* start, WpLoc* end) {
  int first = 0, last = 0;
  WpFindBeadsOfCol(wp, bead, &first, &last);
  if (!first || !last) return false;
  *start = {first, 0};
  *end = {last, edBeadEnd(wp, last)};
  return true;
}

// A bead inside the urect's cell (the urect starts at its row's or cell's edge).
int cellBeadOf(WPX* wp, const FmURect* u) {
  if (!u || !u->start.bead) return 0;
  return u->start.bead + 1 < wp->numBeads && !WpBeadInCell(wp, u->start.bead) ? u->start.bead + 1 : u->start.bead;
}

// Column selection: the pointer's column against the column the drag started in.
void trackColumns(WPX* wp, int x, int y) {
  DsDisplay* d = DsState(wp);
  WpLoc at{};
  int16_t past = 0;
  if (!DsGetGobAndLocationFromXY(wp, &at, x, y, &past) || !at.bead) return;
  const int anchor = wp->selAnchor.start.bead;
  int tableFirst = 0, tableLast = 0, hereFirst = 0, hereLast = 0;
  WpFindBeadsOfTable(wp, anchor, &tableFirst, &tableLast);
  if (!tableFirst) return;
  WpFindBeadsOfTable(wp, at.bead, &hereFirst, &hereLast);
  DsUnPaintCursor(wp);
  if (hereFirst != tableFirst) {
    // Outside the table the selection runs in text order; a row of another table
    // counts whole.
    WpLoc p = at;
    if (const int row = WpRowOfBead(wp, at.bead)) {
      int rowFirst = 0, rowLast = 0;
      WpFindBeadsOfRow(wp, row, &rowFirst, &rowLast);
      p = at.bead < anchor ? WpLoc{rowFirst, 0} : WpLoc{rowLast, edBeadEnd(wp, rowLast)};
    }
    if (p.bead < tableFirst) {
      wp->selStart = p;
      wp->selEnd = {tableLast, edBeadEnd(wp, tableLast)};
    } else {
      wp->selStart = {tableFirst, 0};
      wp->selEnd = p;
    }
    wp->selColumns = 0;
    return;
  }
  const int column = WpColNumOfBead(wp, at.bead);
  const bool anchorLeft = d->selColumn <= column;
  const int leftBead = anchorLeft ? anchor : at.bead, rightBead = anchorLeft ? at.bead : anchor;
  WpLoc ls{}, le{}, rs{}, re{};
  if (!selectColumnOf(wp, leftBead, &ls, &le) || !selectColumnOf(wp, rightBead, &rs, &re)) return;
  wp->selStart = ls;
  wp->selEnd = re;
  if (re.bead < le.bead) {
    // The right column ends above the left one: to the end of the left one's row.
    const int last = WpLastCellOfRow(wp, WpRowOfBead(wp, le.bead));
    if (last) wp->selEnd = {last, edBeadEnd(wp, last)};
  }
  wp->selColumns = std::abs(column - d->selColumn) + 1;
}

}  // namespace

void WpStartCellDragging(WPX* wp) {
  DsDisplay* d = DsState(wp);
  FmURect* u = d->pressTableUrect;
  if (d->dragStatus == DS_DRAG_SELECT_COLUMN && u) {
    const int bead = cellBeadOf(wp, u);
    WpLoc s{}, e{};
    if (!bead || !selectColumnOf(wp, bead, &s, &e)) return;
    DsUnPaintCursor(wp);
    gDrag = {};
    gDrag.active = true;
    wp->selStart = s, wp->selEnd = e;
    d->selColumn = WpColNumOfBead(wp, bead);
    wp->selAnchor = {{bead, 0}, {bead, 0}};
    wp->selColumns = 1;
    return;
  }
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

void WpMoveCellDragging(WPX* wp, int x, int y) {
  if (!gDrag.active) return;
  if (DsState(wp)->dragStatus == DS_DRAG_SELECT_COLUMN) {
    gDrag.moved = true;
    trackColumns(wp, x, y);
    return;
  }
  invertLine(wp, gDrag.lineX);
  gDrag.lineX = std::max(x, gDrag.minX - gDrag.pressViewLeft);
  gDrag.moved = true;
  invertLine(wp, gDrag.lineX);
}

void WpEndCellDragging(WPX* wp, int x, int y) {
  DsDisplay* d = DsState(wp);
  if (gDrag.active && d->dragStatus != DS_DRAG_SELECT_COLUMN) {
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
  gDrag.startX = pressX, gDrag.startY = pressY;
  gDrag.startViewLeft = d->viewLeft, gDrag.startViewTop = d->viewTop;
  gDrag.rect = d->newFrameMode ? FmRectangle{pressX, pressY, 1, 1}
                               : FmRectangle{rect->x - d->viewLeft, rect->y - d->viewTop, rect->width, rect->height};
  if (!d->newFrameMode) DsDrawTransientAnchor(wp);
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
  // Before the first motion no outline is on the screen, unless the frame's own
  // boundary is shown with every boundary, which the first outline takes off.
  if (gDrag.moved || (!d->newFrameMode && d->showAllBoundaries))
    DsDrawXORBoundingRect(wp, r.x, r.y, r.width, r.height, x, y);
  gDrag.moved = true;
  const int before = d->dragStatus;
  if (d->dragStatus == DS_DRAG_MOVE_FRAME) {
    r.x += x - gDrag.pressX - (d->viewLeft - gDrag.pressViewLeft);
    r.y += y - gDrag.pressY - (d->viewTop - gDrag.pressViewTop);
    gDrag.pressX = x, gDrag.pressY = y;
    gDrag.pressViewLeft = d->viewLeft, gDrag.pressViewTop = d->viewTop;
    // The line the frame would be anchored to follows it.
    DsMoveTransientAnchor(wp, r.x, r.y);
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
    // Measured from the press itself: a move drag follows the pointer with pressX.
    if (gDrag.moved && (x != gDrag.startX || y != gDrag.startY) && r.width > 0 && r.height > 0) {
      DsClearArea(wp, r.x, r.y, r.width, r.height);
      DsExpose(wp, r.x, r.y, r.width, r.height, nullptr);
    }
  }
  DsClearTransientAnchors(wp);
  gDrag.active = false;
  gDrag.rect.width = gDrag.rect.height = 0;
}

void WpStartNewFrame(WPX* wp) {
  DsDisplay* d = DsState(wp);
  d->newFrameMode = true;
  d->dragStatus = DS_DRAG_BOTTOM_RIGHT;
  if (!wp->remoteClient && KvMakeHostCursors()) DsSetPointerShape(wp, RuveCrosshairCursor);
}

namespace {

// Mils of a signed pixel distance, each way rounded up as the display does.
int milsX(WPX* wp, int p) { return p < 0 ? -DsPixToMilsX(wp, -p) : DsPixToMilsX(wp, p); }
int milsY(WPX* wp, int p) { return p < 0 ? -DsPixToMilsY(wp, -p) : DsPixToMilsY(wp, p); }

// A negative size counts from the other edge.
void positive(int* pos, int* len) {
  if (*len < 0) *pos = *pos + *len + 1, *len = -*len;
}

// The frame holding the bead: its bounds, first paragraph bead and attributes.
struct Frame {
  int first = 0, last = 0, para = 0;
  WpFrameAttrs attrs{};
};
bool frameOf(WPX* wp, int bead, Frame* f) {
  if (bead <= 0 || bead >= wp->numBeads || !EdGetFrameBounds(wp, bead, &f->first, &f->last)) return false;
  for (int b = f->first; b <= f->last && !f->para; ++b)
    if (WpClassOf(wp, b) == ED_PARAGRAPH) f->para = b;
  return f->para && WpResolveFrameAttrs(wp, &f->attrs, f->para);
}

// The frame's offsets follow a move of (dx, dy) pixels: against a reference from
// the far edge (2) the offset shrinks as the frame moves on.
void shiftOffsets(WPX* wp, WpFrameAttrs* a, int dx, int dy) {
  const int hRef = (a->frameBits >> 2) & 7, vRef = (a->frameBits >> 7) & 3;
  if (dx) a->xpos += hRef == 2 ? -milsX(wp, dx) : milsX(wp, dx);
  if (dy) a->ypos += vRef == 2 ? -milsY(wp, dy) : milsY(wp, dy);
}

// The frame's paragraphs take the new attributes as their own; its pictures are
// laid out again and its cells' ends renewed; its link and inset fields follow.
void applyFrame(WPX* wp, const Frame& f, const WpFrameAttrs& attrs) {
  FmBeadsChanged(wp, f.first, f.last);
  for (int b = f.first; b <= f.last && b < wp->numBeads; ++b) {
    const int cls = WpClassOf(wp, b);
    if (cls == ED_PARAGRAPH) {
      auto* copy = static_cast<EdParagraphBead*>(edCopyBead(wp, wp->beads[b]));
      copy->attrs->frame.frameType = 2;
      copy->attrs->frame.v = attrs;
      edReplaceBead(wp, b, copy);
    } else if (cls == ED_BITMAP) {
      auto* copy = static_cast<EdBitmapBead*>(edCopyBead(wp, wp->beads[b]));
      copy->bitmapFlags &= ~1u;
      edReplaceBead(wp, b, copy);
    } else if (cls == ED_CELL_END && (WpBead<EdCellEndBead>(wp, b)->cellFlags & 1)) {
      edReplaceBead(wp, b, edCopyBead(wp, wp->beads[b]));
    }
  }
  for (int b = f.first; b <= f.last && b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_FIELD_START) {
      const int type = WpBead<EdFieldStartBead>(wp, b)->fieldType;
      if (type == 6 || type == 7) WpReformatField(wp, b, nullptr);
    }
}

}  // namespace

void WpNewFrameFromMetrics(WPX* wp, int x, int y, int width, int height) {
  if (!width || !height) return;
  positive(&x, &width);
  positive(&y, &height);
  FmLine* line = FmLineFromLocation(wp, 0, wp->selStart);
  if (!line || !line->urect || !line->urect->rect) return;
  const FmRect* rect = line->urect->rect;
  const int pageY = rect->page ? rect->page->y : 0;
  const int values[15] = {0, 0, 2, DsPixToMilsX(wp, x) - rect->x, 0, 2, DsPixToMilsY(wp, y) - line->y - pageY, 1,
                          DsPixToMilsX(wp, width), 2, DsPixToMilsY(wp, height), 150, 150, 0, 0};
  KelData a = KvMakeArray(0);
  for (int v : values) a = KvAddIntToArray(a, KvArraySize(a), v);
  KelData result = KV_NULL;
  WpCallMacroByName(wp, "WP_APPLY_FRAME@", &a, 1, &result);
  if (result) KvFreeData(result);
  KvFreeData(a);
}

void WpNewFrame(WPX* wp) {
  DsDisplay* d = DsState(wp);
  if (WpHaveSelection(wp)) return;
  const FmRectangle r = gDrag.rect;
  WpNewFrameFromMetrics(wp, r.x + d->viewLeft, r.y + d->viewTop, r.width, r.height);
}

void WpResizeFrameFromDocXY(WPX* wp, int oldX, int oldY, int oldWidth, int oldHeight, int newX, int newY,
                            int newWidth, int newHeight, int bead) {
  positive(&newX, &newWidth);
  positive(&newY, &newHeight);
  Frame f;
  if (!newWidth || !newHeight || !frameOf(wp, bead, &f)) return;
  const char* label = XLT("Resize Frame");
  WpUndoStart(wp, label);
  WpFrameAttrs a = f.attrs;
  shiftOffsets(wp, &a, newX - oldX, newY - oldY);
  if (newWidth != oldWidth) {
    a.frameBits |= 1u << 11;
    a.width = DsPixToMilsX(wp, newWidth);
  }
  if (newHeight != oldHeight) {
    a.frameBits = (a.frameBits & ~(3u << 12)) | (1u << 12);
    a.height = DsPixToMilsY(wp, newHeight);
  }
  applyFrame(wp, f, a);
  WpLegalizeCursorForwards(wp);
  WpUndoEnd(wp, label);
}

void WpResizeFrameFromXY(WPX* wp, int, int, int bead) {
  DsDisplay* d = DsState(wp);
  const FmURect* u = d->pressFrameUrect;
  if (!u || !u->rect || FmRectKindOf(u->rect) != FM_FRAME_RECT) return;
  const FmRect* r = u->rect;
  const FmRectangle n = gDrag.rect;
  WpResizeFrameFromDocXY(wp, r->x, r->y, r->width, r->height, n.x + d->viewLeft, n.y + d->viewTop, n.width, n.height,
                         bead);
}

void WpMoveFrameFromXY(WPX* wp, int x, int y, int bead, bool byLocation) {
  DsDisplay* d = DsState(wp);
  int dx = x, dy = y;
  if (byLocation) {
    const FmRect* r = DsRectFromLocation(wp, {bead, 0});
    if (!r || FmRectKindOf(r) != FM_FRAME_RECT) return;
  } else {
    const FmURect* u = d->pressFrameUrect;
    if (!u || !u->rect || FmRectKindOf(u->rect) != FM_FRAME_RECT) return;
    dx = x + d->viewLeft - (gDrag.startX + gDrag.startViewLeft);
    dy = y + d->viewTop - (gDrag.startY + gDrag.startViewTop);
  }
  Frame f;
  if ((!dx && !dy) || !frameOf(wp, bead, &f)) return;
  const char* label = XLT("Move Frame");
  WpUndoStart(wp, label);
  WpFrameAttrs a = f.attrs;
  shiftOffsets(wp, &a, dx, dy);
  applyFrame(wp, f, a);
  WpLegalizeCursorForwards(wp);
  WpUndoEnd(wp, label);
}
