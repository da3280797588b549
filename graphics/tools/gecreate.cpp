// The creation tools. A shape tool leaves the press and the motions to the rubber
// band and makes its thing at the release from the press point and the release
// point; the new thing goes onto the page with an undo step, is drawn and marked,
// and the pointer tool comes back unless the user keeps the tool.
#include "gecreate.h"

#include <cstdlib>

#include "cvtprim.h"
#include "cvtview.h"
#include "gedocflags.h"
#include "geshapeedit.h"
#include "geshapeedit.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gewindowhooks.h"
#include "gelayers.h"
#include "gedraw.h"
#include "gemarks.h"
#include "gestroke.h"
#include "getextedit.h"
#include "getools.h"

namespace {

constexpr int kFillSolid = 5;
constexpr uint8_t kThingChart = 0x01;  // flags[0] of a library thing placed by a click


bool onPaintList(GE* ge, const thing* t) {
  GroupData* g = geMembers(ge->paintList);
  for (int i = 0; g && i < g->count; i++)
    if (g->members[i] == t) return true;
  return false;
}

// One sub-path of n points for a new thing.
bool givePath(GE* ge, thing* t, const Point* pts, int n) {
  auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* copy = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(n)));
  if (!p || !copy) {
    gfree(ge, p);
    gfree(ge, copy);
    return false;
  }
  for (int i = 0; i < n; i++) copy[i] = pts[i];
  *p = {n, 0, copy, nullptr};
  t->paths = p;
  t->npaths = 1;
  return true;
}

// The drag of a shape tool as a box, squared with the constrain bit (which is then
// used up), unless the tool is the line's.
void dragBox(GE* ge, int32_t* r, bool square) {
  r[0] = ge->dragStart.x, r[1] = ge->dragStart.y, r[2] = ge->dragPoint.x, r[3] = ge->dragPoint.y;
  if (square && (ge->aidFlags & kAidConstrain)) gesquarify(ge, r);
  ge->aidFlags &= uint8_t(~kAidConstrain);
}

// The release of a shape tool: the thing of the kind in the dragged box, given its
// kind data by fill, then shown.
template <typename Fill>
void makeShape(GE* ge, int mode, int kind, Fill fill) {
  if (mode != 0) return;
  const bool line = kind == LINE;
  const Point a = ge->dragStart, b = ge->dragPoint;
  if (line ? (a.x == b.x && a.y == b.y) : (a.x == b.x || a.y == b.y)) return;
  thing* t = geMakePrim(ge, kind);
  if (!t) return;
  int32_t r[4];
  dragBox(ge, r, !line);
  t->extent = {r[0], r[1], r[2], r[3]};
  const Point box[5] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}, {r[0], r[1]}};
  const Point ends[2] = {a, b};
  if (!(line ? givePath(ge, t, ends, 2) : givePath(ge, t, box, 5))) {
    disposeThing(ge, t, 1);
    ge->newThing = ge->lastMade = nullptr;
    return;
  }
  fill(t, r);
  calcExtents(ge, t);
  primFix(ge, t, kind);
  textLoc(ge, t);
  showPrim(ge, 0);
}

void setEll(thing* t, int sides) {
  if (auto* e = static_cast<EllData*>(t->data)) e->sides = sides, e->startAngle = 0, e->endAngle = 3600;
}

void setRadii(thing* t, int32_t rx, int32_t ry) {
  if (auto* d = static_cast<RectData*>(t->data)) d->radiusX = rx, d->radiusY = ry;
}

// One axis of a library part's transform: its corner (device units) to a target,
// stretched span / size when the part has a size on that axis, else to the middle
// of the dragged box.
void placeAxis(int32_t corner, int32_t to, int64_t span, int64_t size, int32_t middle, int32_t& fromOut,
               int32_t& toOut, int32_t& num, int32_t& den) {
  fromOut = corner;
  num = den = 1;
  if (size != 0) {
    toOut = to;
    num = int32_t(span), den = int32_t(size);
  } else {
    toOut = middle;
  }
}

// A corner rounded to the grid: down to the line at or below, up past half a spacing.
int32_t toGrid(int32_t c, int32_t spacing) {
  if (spacing <= 0) return c;
  int32_t r = c % spacing;
  if (r < 0) r += spacing;
  return 2 * r > spacing ? c - r + spacing : c - r;
}

}  // namespace

void markPrim(GE* ge, int t, int noSetup) {
  if (t != 0) ge->modeFlags &= uint8_t(~kGeModePath);
  if (t < 0 || t >= ge->libCount + kToolLibrary) t = 0;
  ge->chosenTool = ge->tool = t;
  geWindowHooks().setPaletteTool(ge, t);
  if (noSetup) return;
  if (t == 1 || t == 13) {
    ge->dragStart = ge->dragPoint = {ge->textCursor[0], ge->textCursor[1]};
    if (t == 1) initTextEdit(ge, ge->textCursor[0], ge->textCursor[1]);
  } else {
    terminateTextEdit(ge);
  }
  if (ge->modeFlags & kModeRotate) {
    geWindowHooks().subRot(ge);
  } else {
    ge->pointStrokeJob = 0;
    ge->pointStrokeFollows = 1;
    resetStrokeHandler(ge);
  }
}

thing* geMakePrim(GE* ge, int kind) {
  ge->newThing = nullptr;
  if (!(ge->pressFlags & kPressAdds)) unMarkAll(ge);
  thing* t = nullptr;
  if (kind == TEXTBOX && ge->pendingTextAttrs) {
    t = makeThing(ge, kind, ge->pendingTextAttrs);
  } else {
    ThingAttr a = ge->curAttr;
    if (kind == TEXTBOX && (ge->textBoxPrefs & kTextBoxFilled))
      taSet(a, TA_FILL_TYPE, kFillSolid), taSet(a, TA_FILL_PAT, 1000), taSet(a, TA_THICKNESS, 0);
    if (kind == STROKE || kind == IMAGE) taSet(a, TA_MARKER, 0), taSet(a, TA_L_ARROW, 0), taSet(a, TA_R_ARROW, 0);
    if (kind == IMAGE && (ge->prefFlags & kPrefImageNoLine)) taSet(a, TA_THICKNESS, 0);
    t = makeThing(ge, kind, &a);
    if (t) tRecolor(ge, t);
  }
  if (!t) return nullptr;
  if (kind == TEXTBOX) t->extent = {ge->textCursor[0], ge->textCursor[1], ge->textCursor[0], ge->textCursor[1]};
  t->id = ge->nextThingId++;
  ge->lastMade = ge->newThing = t;
  return t;
}

void tRecolor(GE* ge, thing* t) {
  if (ge->docKind != 2 || ge->presView == 4) return;
  t->flags[0] |= F0_RECOLOR;
  tApplyColorScheme(ge, t);
}

int needToEraseStroke(GE* ge, thing* t) {
  const ThingAttr& a = ge->curAttr;
  return t->kind == POLYLINE || a.w[TA_STYLE] != 0 || a.w[TA_THICKNESS] == 0 || a.w[TA_MARKER] != 0 ||
         tHidden(ge, t);
}

void showPrim(GE* ge, int erase) {
  thing* t = ge->newThing;
  if (!t) return;
  if (!onPaintList(ge, t)) {
    setUndo(ge, 1, 1);
    incrementUndoCounter(ge);
    if (!tAddToPaintList(ge, t, -1, 0)) return;  // refused: the tool keeps its thing
  }
  if (erase && needToEraseStroke(ge, t)) hidePart(ge, t);
  ge->newThing = nullptr;
  ge->stateFlags |= kStateDeferred;
  drawPart(ge, t, 0);
  doPicture(ge, 0);
  markPrim(ge, (ge->prefFlags & kPrefKeepTool) ? ge->chosenTool : 0, 15);
  markPart(ge, t, 1, 1);
}

void doLine(GE* ge, int mode) { makeShape(ge, mode, LINE, [](thing*, const int32_t*) {}); }

void doRect(GE* ge, int mode) {
  makeShape(ge, mode, RECTANGLE, [](thing* t, const int32_t*) { setRadii(t, 0, 0); });
}

void doRRect(GE* ge, int mode) {
  makeShape(ge, mode, RECTANGLE, [](thing* t, const int32_t* r) {
    setRadii(t, int32_t(std::llabs(int64_t(r[2]) - r[0]) / 4), int32_t(std::llabs(int64_t(r[3]) - r[1]) / 4));
  });
}

void doEll(GE* ge, int mode) { makeShape(ge, mode, ELLIPSE, [](thing* t, const int32_t*) { setEll(t, 0); }); }

void doCircle(GE* ge, int mode) { makeShape(ge, mode, ELLIPSE, [](thing* t, const int32_t*) { setEll(t, 8); }); }

void doImage(GE* ge, int mode) {
  if (mode == 1) {
    if (!(ge->pressFlags & kPressAdds)) unMarkAll(ge);
    ge->aidFlags &= uint8_t(~kAidSnap);
    int32_t at[4] = {ge->dragPoint.x, ge->dragPoint.y, ge->dragPoint.x, ge->dragPoint.y};
    vectToVp(ge, at);
    const Point anchor{at[0], at[1]};
    setPrimStroke(ge, &anchor);
  } else if (mode == 0) {
    statMsg(ge, 0, 0);
    captureImage(ge);
  }
}

void doUDO(GE* ge, int mode) {
  if (mode == 1) ge->textCursor[0] = ge->dragPoint.x, ge->textCursor[1] = ge->dragPoint.y;
  if (mode != 0) return;
  thing* src = udoThing(ge);
  if (!src) return;
  const bool click = ge->dragStart.x == ge->dragPoint.x && ge->dragStart.y == ge->dragPoint.y;
  if (click && !(src->flags[0] & kThingChart)) return;
  unMarkAll(ge);
  thing* c = tCopy(ge, src, 1, 0, 0, 0);
  if (!c) return;
  clearFlags(ge, c);
  GeTransform& x = ge->cvt.xform;
  const int64_t w = int64_t(c->extent.right) - c->extent.left, h = int64_t(c->extent.bottom) - c->extent.top;
  int32_t corner[4] = {c->extent.left, c->extent.top, c->extent.left, c->extent.top};
  vectToVp(ge, corner);
  if (!click) {
    int32_t r[4];
    dragBox(ge, r, true);
    ge->textCursor[0] = r[0] / 2 + r[2] / 2, ge->textCursor[1] = r[1] / 2 + r[3] / 2;
    int32_t dev[4] = {r[0], r[1], r[2], r[3]};
    int32_t mid[4] = {ge->textCursor[0], ge->textCursor[1], ge->textCursor[0], ge->textCursor[1]};
    vectToVp(ge, dev);
    vectToVp(ge, mid);
    placeAxis(corner[0], dev[0], int64_t(r[2]) - r[0], w, mid[0], x.fromX, x.toX, x.scaleNumX, x.scaleDenX);
    placeAxis(corner[1], dev[1], int64_t(r[3]) - r[1], h, mid[1], x.fromY, x.toY, x.scaleNumY, x.scaleDenY);
  } else {
    ge->textCursor[0] = ge->dragPoint.x, ge->textCursor[1] = ge->dragPoint.y;
    Point target{int32_t(ge->dragPoint.x - w / 2), int32_t(ge->dragPoint.y - h / 2)};
    if (ge->stateFlags & kStateGrid)
      target = {toGrid(target.x, ge->cvt.gridSpacing), toGrid(target.y, ge->cvt.gridSpacing)};
    int32_t to[4] = {target.x, target.y, target.x, target.y};
    vectToVp(ge, to);
    x.fromX = corner[0], x.fromY = corner[1], x.toX = to[0], x.toY = to[1];
    x.scaleNumX = x.scaleDenX = x.scaleNumY = x.scaleDenY = 1;
  }
  setUndo(ge, 1, 1);
  incrementUndoCounter(ge);
  thing* p = c;
  GroupData* g = c->kind == GROUP ? geMembers(c) : nullptr;
  const bool single = g && g->count == 1 && g->members[0];
  if (single) {
    p = g->members[0];
    g->members[0] = nullptr;
    g->count = 0;
    p->layer = ge->curLayer;
    disposeThing(ge, c, 1);
  }
  updatePart(ge, p, 1);
  if (!tAddToPaintList(ge, p, -1, 0)) {
    disposeThing(ge, p, 1);
    return;
  }
  ge->stateFlags |= kStateDeferred;
  drawPart(ge, p, 0);
  doPicture(ge, 0);
  if (single) markPart(ge, p, 1, 1);
  if (ge->prefFlags & kPrefKeepTool) {
    markPrim(ge, ge->chosenTool, 15);
  } else {
    markPrim(ge, 0, 15);
    gePokeDialogs(ge, 10206, nullptr);
  }
}
