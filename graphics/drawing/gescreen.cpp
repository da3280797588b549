// Flushing the repaint queues: the erase queue repaints its area from the background
// up through the whole paint list; the draw queue draws the queued things over the
// picture with everything stacked above them. Whole-window redraws go the same way.
#include <algorithm>

#include "gedevice.h"
#include "gedoc.h"
#include "gedrawhooks.h"
#include "gedraw.h"
#include "getools.h"
#include "kvtext.h"

namespace {

constexpr uint8_t kStateDeferred = 0x08;                                // stateFlags
constexpr uint8_t kDrawingSuspended = 0x02, kRedrawAsked = 0x04;        // drawFlags
constexpr uint8_t kGuidesShown = 0x02;                                  // aidFlags

void ordered(const int32_t* in, int32_t* out) {
  out[0] = std::min(in[0], in[2]), out[2] = std::max(in[0], in[2]);
  out[1] = std::min(in[1], in[3]), out[3] = std::max(in[1], in[3]);
}


// The device point of the page origin, where desk and page patterns start.
Point pageOrigin(GE* ge) {
  int32_t r[4] = {ge->pageOriginX, ge->pageOriginY, ge->pageOriginX, ge->pageOriginY};
  vectToVp(ge, r);
  return {r[0], r[1]};
}

void fillArea(GE* ge, const int32_t* r, int pattern, Point origin) {
  if (r[0] <= r[2] && r[1] <= r[3]) geFillArea(ge, 0, r, pattern, origin.x, origin.y);
}

// Draws a child of the paint list with its marked bit and bit 0x01 cleared for the call.
int drawChild(GE* ge, thing* t) {
  const uint8_t saved = t->flags[0];
  t->flags[0] &= uint8_t(~(kThingMarked | 0x01));
  const int drawn = drawPart(ge, t, 1);
  t->flags[0] = uint8_t((t->flags[0] & ~(kThingMarked | 0x01)) | (saved & (kThingMarked | 0x01)));
  return drawn;
}

}  // namespace

void clearPage(GE* ge, const int32_t* area) {
  int32_t a[4];
  ordered(area, a);
  const Point desk = pageOrigin(ge);
  const GePrintInfo* p = grGetPrint(ge);
  int32_t page[4] = {0, 0, -1, -1}, in[4];
  // Beside the page the editor shows its desk; a show or an inset, whose picture may
  // reach past the page, shows paper there.
  const int beside = ge->drawMode & kGeDrawShow ? 0 : 14;
  if (p) {
    const int32_t r[4] = {p->pageX, p->pageY, p->pageX + p->pageWidth - 1, p->pageY + p->pageHeight - 1};
    std::copy(r, r + 4, page);
    vectToVp(ge, page);
  }
  // Drawn over the target's own picture, the page leaves it as it is.
  const bool fill = !(ge->drawMode & kGeDrawOver);
  if (p && vectorsIntersect(ge, page, a, in)) {
    const int32_t bands[4][4] = {{a[0], a[1], a[2], in[1] - 1},
                                 {a[0], in[3] + 1, a[2], a[3]},
                                 {a[0], in[1], in[0] - 1, in[3]},
                                 {in[2] + 1, in[1], a[2], in[3]}};
    if (fill) {
      if (a[1] < in[1]) fillArea(ge, bands[0], beside, desk);
      if (in[3] < a[3]) fillArea(ge, bands[1], beside, desk);
      if (a[0] < in[0]) fillArea(ge, bands[2], beside, desk);
      if (in[2] < a[2]) fillArea(ge, bands[3], beside, desk);
      fillArea(ge, in, 0, {ge->viewX, ge->viewY});
    }
    drawPageBG(ge, ge->curPage);
    drawPageHdrFtr(ge, ge->curPage, ge->pageCount, 0);
  } else if (fill) {
    fillArea(ge, a, beside, desk);
  }
  if (ge->activeText) kvtTextEditCleared(&ge->textEdit);
}

void drawBackground(GE* ge, const int32_t* area) {
  if (ge->docKind == 2 && (ge->presView == 3 || ge->presView == 5)) {
    int32_t a[4];
    ordered(area, a);
    fillArea(ge, a, 0, pageOrigin(ge));
    if (ge->presView == 5) drawPageBG(ge, ge->curPage);
    return;
  }
  clearPage(ge, area);
  drawPage(ge);
}

void drawPaintList(GE* ge, thing* list) {
  if (!list) return;
  geDrawingHooks().geSnapshotTextEdit(ge, 1);
  GroupData* g = geMembers(list);
  if (!g) {
    drawPart(ge, list, 1);
    return;
  }
  if (!(ge->stateFlags & kStateDeferred)) shadowDraw(ge, list, 1, 1, 0);
  for (int i = 0; i < g->count; i++)
    if (g->members[i]) drawChild(ge, g->members[i]);
}

void flushEraseCache(GE* ge) {
  if (ge->eraseCount == 0) return;
  ge->eraseCount = 0;
  int32_t area[4];
  geRepaintArea(ge, &ge->eraseArea, area);
  gsetClip(ge, area);
  const bool visible = !zipClip(ge);
  if (visible && geDevice().clearDots) geDevice().clearDots(ge, area);
  if (visible) drawBackground(ge, area);
  drawPaintList(ge, ge->paintList);
  if (GroupData* g = geMembers(ge->paintList))
    for (int i = 0; i < g->count; i++)
      if (g->members[i]) g->members[i]->flags[2] &= uint8_t(~kThingUnshown);
  geDrawingHooks().noMarks(ge, 0, 1);
  if (visible) drawForeground(ge, area);
}

void flushDrawCache(GE* ge) {
  ge->stateFlags &= uint8_t(~kStateDeferred);
  if (ge->eraseCount) flushEraseCache(ge);
  if (ge->drawCount == 0) return;
  ge->drawCount = 0;
  int32_t area[4];
  geRepaintArea(ge, &ge->drawArea, area);
  gsetClip(ge, area);
  geDrawingHooks().noMarks(ge, 0, 1);
  // The xor guides come off before the things are drawn and go back on after.
  if (ge->aidFlags & kGuidesShown) drawGuides(ge, area, 1, 1, 0, 0);
  int rest = shadowDraw(ge, ge->paintList, 0, 0, 1);
  if (GroupData* g = geMembers(ge->paintList)) {
    for (int i = 0; i < g->count; i++) {
      thing* t = g->members[i];
      if (!t) continue;
      if (rest || (t->flags[1] & kThingQueued)) {
        drawPart(ge, t, 1);
        rest = 1;
      }
      t->flags[1] &= uint8_t(~kThingQueued);
    }
  }
  geDrawingHooks().noMarks(ge, 0, 1);
  drawForeground(ge, area);
}

void grDrawEdits(GE* ge) {
  if (ge->newThing && ge->newThing->kind == POLYLINE) {
    gsetSysAttrs(ge);
    if (thing* c = geDeviceCopy(ge, ge->newThing, 0)) {
      geDrawKind(ge, c, kThingGhost);
      gTossCopy(ge, c, 0);
    }
  }
}

void doPicture(GE* ge, int mode) {
  if (ge->drawFlags & kDrawingSuspended) {
    ge->drawFlags |= kRedrawAsked;
    return;
  }
  const uint32_t transform = ge->cvt.xform.flags & kXformAny;
  ge->cvt.xform.flags &= ~kXformAny;
  gSetHourglass(ge);
  if (mode == 1)
    flushEraseCache(ge);
  else
    flushDrawCache(ge);
  grDrawEdits(ge);
  if (ge->docKind == 2 && ge->presView == 5) geDrawingHooks().geDrawOutlineCursor(ge);
  ge->cvt.xform.flags |= transform;
  gsetClip(ge, ge->winRect);
}

void rePicture(GE* ge, int, const int32_t* rect) {
  ge->eraseCount = 1;
  ge->stateFlags &= uint8_t(~kStateDeferred);
  int32_t r[4] = {rect[0], rect[1], rect[2], rect[3]};
  vectToWin(ge, r);
  ge->eraseArea = {r[0], r[1], r[2], r[3]};
  ge->eraseBounds = ge->eraseArea;
  doPicture(ge, 1);
}

void drawScreen(GE* ge) {
  if (ge->docKind == 1) return;
  rePicture(ge, 0, ge->viewRect);
}
