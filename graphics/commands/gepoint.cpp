// The pointer tool. A press searches the page from the top: first the handles of
// the marked things, which win over anything lying above them, then the things
// themselves. What it hits chooses the edit function that takes the drag; a press on
// nothing starts an area selection.
#include "gepoint.h"

#include <cstdlib>

#include "cvt_text.h"
#include "gecmds.h"
#include "gecreate.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gelayers.h"
#include "geedit.h"
#include "gehit.h"
#include "gemarks.h"
#include "geshell.h"
#include "gestroke.h"
#include "getextedit.h"

namespace {

constexpr uint8_t kAidGuides = 0x02;
constexpr uint8_t kShear = 0x10;
constexpr uint8_t kAreaPending = 0x08;  // downFlags2
constexpr int kSorter = 3, kOutliner = 5;

// The member of a group a press hit last, plus 1 (0 for none), kept in the group's
// first spare word.
int32_t& lastHit(thing* group) { return group->spare[0]; }

// presView counts here only for a document of kind 2; for other kinds the answer is false whatever
// value it holds.
bool presentationView(const GE* ge, int view) { return ge->docKind == 2 && ge->presView == view; }
bool marked(const thing* t) { return t->flags[0] & F0_SELECTED; }
bool pointEdit(uint8_t flags) { return flags & kPointEdit; }

// The handle test of a marked thing that prefers handles.
bool handles(const thing* t, int prefer) { return prefer && marked(t); }

// Leaves *handle alone on a miss, so a body hit reports kHandleMove and a failed test cannot
// disturb the code.
int hitOr(int hit, int* handle) {
  if (hit) *handle = kHandleMove;
  return hit;
}

// An active text that is not a bounded box takes the press straight to the inside test, which
// gives kHandleText. Otherwise a box not in point edit tries its marks, then its edge, then its
// inside, and the last two give kHandleMove. While a bounded box is active, the inside of a marked
// box does not count as a hit here.
int atText(GE* ge, thing* t, uint8_t flags, int* handle, int* index, int* sub, Point* at, int prefer) {
  thing* active = geGetActiveText(ge);
  const bool bounded = active && isaBoundedTextbox(ge, active);
  const int32_t x = at->x, y = at->y;
  bool toText = active && !bounded;
  if (!toText) {
    if (!pointEdit(flags)) {
      if (handles(t, prefer))
        if (int h = atRectMark(ge, x, y, t, index, sub, at)) return *handle = h, 1;
      if (nearTextbox(ge, x, y, t, at)) return *handle = kHandleMove, 1;
      if (active) return !marked(t) && hitOr(insideTextbox(ge, x, y, t), handle);
      return hitOr(insideTextbox(ge, x, y, t), handle);
    }
    if (int h = atPolyMark(ge, x, y, t, index, sub, at)) return *handle = h, 1;
    if (int h = atCtrlMark(ge, x, y, t, index, sub, at)) return *handle = h, 1;
    if (nearPoly(ge, x, y, t, index, sub, at)) return *handle = kHandleSegment, 1;
    // In point edit the inside of the box is reached only when some text is active and this box is
    // marked; otherwise a press away from vertices, controls and segments misses.
    if (!(active && marked(t))) return 0;
  }
  if (insideTextbox(ge, x, y, t)) return *handle = kHandleText, 1;
  return 0;
}

}  // namespace

// The first pass of pointSub accepts a hit only if its code is listed here. A handle code left out
// of the list loses its precedence over things lying above it.
int is_a_handle(GE*, int h) {
  switch (h) {
    case 1: case 2: case 3: case 4: case 6: case 8: case 9: case 12:
    case kHandleVertex: case kHandleSegment: case kHandleControl: case kHandleText: return 1;
    default: return 0;
  }
}

namespace {

// The broad test's margins in document units: the aperture and a handle.
int64_t marginX(const GE* ge) { return int64_t(geApertureX(ge) + 1000.0 / (ge->zoomX ? ge->zoomX : 1000) * ge->handleSizeX); }
int64_t marginY(const GE* ge) { return int64_t(geApertureY(ge) + 1000.0 / (ge->zoomY ? ge->zoomY : 1000) * ge->handleSizeY); }

// Whether a member can be hit at all: most fail the box test, which comes first.
bool candidate(GE* ge, thing* m, Point at, int64_t tx, int64_t ty) {
  // A placeholder skips the box test because pointedAt tests the box of the part it holds instead.
  return m && (m->kind == TEMPLATE || geInBox(m->bounds, at.x, at.y, tx, ty)) && !tNotSelectable(ge, m);
}

}  // namespace

// Returns nonzero on a hit, with the code in *handle; on some misses *handle is left untouched, so
// it means something only after a hit. The flags are passed in separately because for a
// placeholder they are the placeholder's own, while t becomes its part.
int pointedAt(GE* ge, thing* t, uint8_t flags, int* handle, int* index, int* sub, Point* at, int prefer) {
  if (t->kind == TEMPLATE)
    if (TemplateData* td = gePlaceholder(t); td && td->part) t = td->part;
  const int32_t x = at->x, y = at->y;
  if (t->kind == TEXT || t->kind == STXTBOX) return 0;
  if (!geInBox(t->bounds, x, y, marginX(ge), marginY(ge))) return 0;
  *handle = 0;
  const bool h = handles(t, prefer);
  auto mark = [&]() {
    if (!h) return 0;
    const int m = atRectMark(ge, x, y, t, index, sub, at);
    if (m) *handle = m;
    return m;
  };
  switch (t->kind) {
    case LINE:
      if (h)
        if (int m = atLineMark(ge, x, y, t, index, sub, at)) return *handle = m, 1;
      return hitOr(nearLine(ge, x, y, t, at), handle);
    case ELLIPSE: case REGULAR_POLY:
      // In point edit an ellipse answers at its arc ends alone; its outline and inside no longer
      // count as hits.
      if (pointEdit(flags)) {
        if (atEllMark(ge, x, y, t, index, sub, at)) return *handle = kHandleArcEnd, 1;
        return 0;
      }
      if (mark()) return 1;
      return hitOr(insideEll(ge, x, y, t) || nearEll(ge, x, y, t, at), handle);
    case RECTANGLE: {
      // While the rectangle's own text box is the active text, the press is judged as one on that
      // box, with the box's flags, and the rectangle's marks are not tried.
      auto* r = static_cast<RectData*>(t->data);
      if (r && r->textBox && r->textBox == geGetActiveText(ge))
        return atText(ge, r->textBox, r->textBox->flags[0], handle, index, sub, at, prefer);
      if (mark()) return 1;
      return hitOr(insideRect(ge, x, y, t) || nearRect(ge, x, y, t, at), handle);
    }
    case POLYLINE: case STROKE:
      if (pointEdit(flags)) {
        // Vertices come before control points and both before segments, since a vertex also lies
        // on a segment and would otherwise never be reached.
        if (int m = atPolyMark(ge, x, y, t, index, sub, at)) return *handle = m, 1;
        if (int m = atCtrlMark(ge, x, y, t, index, sub, at)) return *handle = m, 1;
        if (nearPoly(ge, x, y, t, index, sub, at)) return *handle = kHandleSegment, 1;
        return 0;
      }
      if (mark()) return 1;
      return hitOr(insidePoly(ge, x, y, t) || nearPoly(ge, x, y, t, index, sub, at), handle);
    case IMAGE:
      if (mark()) return 1;
      return hitOr(insideImage(ge, x, y, t) || nearImage(ge, x, y, t, at), handle);
    case INSET:
      if (mark()) return 1;
      return hitOr(insideInset(ge, x, y, t) || nearInset(ge, x, y, t, at), handle);
    case TEMPLATE:
      // Reached only by a placeholder without a part, as one with a part was replaced by it above.
      // Any point that passed the box test hits.
      if (mark()) return 1;
      return hitOr(1, handle);
    case REGION:
      // A region has no body to hit: it answers through its marks, and so only when marked and the
      // caller prefers handles.
      return mark() != 0;
    case GROUP: {
      if (h) {
        if (mark()) return 1;
        if (int m = atChildMark(ge, x, y, t, index, sub, at)) return *handle = m, 1;
      }
      int mh = 0;
      // Members are searched with prefer 0, so their rectangle marks are not tried. Whichever
      // member is hit, the group as a whole reports kHandleMove, and the member's number is kept
      // for getSmallestChild.
      thing* m = pointSub(ge, t, &mh, index, sub, at, 0);
      if (!m) return 0;
      GroupData* g = geMembers(t);
      for (int i = 0; i < g->count; i++)
        if (g->members[i] == m) lastHit(t) = i + 1;
      if (!marked(t)) clearAllMarks(ge, t);
      *handle = kHandleMove;
      return 1;
    }
    case TEXTBOX:
      return atText(ge, t, flags, handle, index, sub, at, prefer);
    default:
      return 0;
  }
}

// Searches from the last member, which lies on top, to the first, in two passes: marked members
// hit on a handle, then any member hit at all. Returns null with *handle 0 when nothing is hit.
// For a group inside the group, pointedAt calls back into this function.
thing* pointSub(GE* ge, thing* group, int* handle, int* index, int* sub, Point* at, int prefer) {
  GroupData* g = group && group->kind == GROUP ? geMembers(group) : nullptr;
  if (!g) return nullptr;
  thing* hit = nullptr;
  int h = 0;
  // Each member is tested from the original point through its own copy, because a test may move
  // the point it is given. Only the winner's point is written back to *at.
  const Point start = *at;
  const int64_t tx = marginX(ge), ty = marginY(ge);
  // With nothing marked there are no handles to try.
  for (int i = ge->markCount > 0 ? g->count - 1 : -1; i >= 0 && !hit; i--) {
    thing* m = g->members[i];
    if (!m || !marked(m) || !candidate(ge, m, start, tx, ty)) continue;
    Point p = start;
    // A marked thing hit on its body, or one that may not be moved, is passed over here and
    // competes by stacking order in the second pass.
    if (pointedAt(ge, m, m->flags[0], &h, index, sub, &p, prefer) && is_a_handle(ge, h) && !tNotMovable(ge, m))
      hit = m, *at = p;
  }
  for (int i = g->count - 1; i >= 0 && !hit; i--) {
    thing* m = g->members[i];
    if (!candidate(ge, m, start, tx, ty)) continue;
    Point p = start;
    if (pointedAt(ge, m, m->flags[0], &h, index, sub, &p, prefer)) hit = m, *at = p;
  }
  if (!hit) {
    *handle = 0;
    return nullptr;
  }
  const Extent& e = group->extent;
  // A forced handle overrides the code found, but not the thing hit.
  if (ge->forcedHandle) {
    h = ge->forcedHandle;
  } else if (e.left == e.right && e.top == e.bottom) {
    h = kHandleMove;
  } else if (h <= 14 && ge->markCount >= 2) {
    // With several things marked, a flat extent cannot be stretched across its missing dimension.
    // If left equals right, a corner code keeps just its top or bottom bit, and a plain left or
    // right code becomes 0 and so turns into a move.
    if (e.left == e.right) h &= kHandleBottom | kHandleTop;
    if (e.top == e.bottom) h &= kHandleRight | kHandleLeft;
    if (h == 0) h = kHandleMove;
  }
  *handle = h;
  return hit;
}

// Only the nearer guide is considered, and a tie goes to the vertical one. The reach is twice the
// aperture scaled by zoom: an aperture of 4 reaches 8 units at zoom 1000 and 4 at zoom 2000.
// *handle is not written when 0 is returned.
int grGuideSub(GE* ge, int* handle) {
  if (presentationView(ge, kSorter) || presentationView(ge, kOutliner) || !(ge->aidFlags & kAidGuides)) return 0;
  const int64_t dx = std::llabs(int64_t(ge->dragPoint.x) - gr_get_x_guide(ge));
  const int64_t dy = std::llabs(int64_t(ge->dragPoint.y) - gr_get_y_guide(ge));
  const double zx = ge->zoomX ? ge->zoomX : 1000, zy = ge->zoomY ? ge->zoomY : 1000;
  if (dy < dx) {
    if (dy > 1000 / zy * 2 * ge->pickAperture) return 0;
    *handle = kHandleHGuide;
  } else {
    if (dx > 1000 / zx * 2 * ge->pickAperture) return 0;
    *handle = kHandleVGuide;
  }
  return 1;
}

void grInitPointMode(GE* ge) {
  int h = 0;
  ge->downIndex = ge->downSubpath = 0;
  // Guides win over everything on the page. A guide press leaves downThing null with a nonzero
  // handle, so a null thing alone does not mean an empty press; doPoint checks both.
  if (grGuideSub(ge, &h)) {
    ge->downHandle = h;
    ge->downThing = nullptr;
    return;
  }
  // The search works on a copy, so a point adjusted by the hit tests does not alter dragPoint.
  Point at = ge->dragPoint;
  ge->downThing = pointSub(ge, ge->paintList, &h, &ge->downIndex, &ge->downSubpath, &at, 1);
  ge->downHandle = ge->downThing ? h : 0;
}

void grLoadEditFunction(GE* ge) {
  if (presentationView(ge, kSorter)) {
    ge->editFunc = sortSlides;
  } else if (presentationView(ge, kOutliner)) {
    ge->editFunc = ge->downHandle == kHandleText ? shapeOTextData : sortOutline;
  } else {
    switch (ge->downHandle) {
      case kHandleHGuide: ge->editFunc = shapeHGuide; break;
      case kHandleVGuide: ge->editFunc = shapeVGuide; break;
      case kHandleArcEnd: ge->editFunc = shapeEll; break;
      case kHandleVertex: ge->editFunc = shapeVertex; break;
      case kHandleSegment: ge->editFunc = shapeSeg; break;
      case kHandleControl: ge->editFunc = shapeCtl; break;
      case kHandleText: ge->editFunc = shapeTextData; break;
      default: ge->editFunc = editPart; break;
    }
  }
}

// Resizing by a side or corner mark also runs through editPart, so it counts as dragging too; the
// vertex, segment, control, text and guide edits do not.
int grIsDragging(GE* ge) { return ge->editFunc == editPart; }

// Mode 1 is the press, 2 a motion and 0 the release. The press decides between an area selection
// and an edit function, and kAreaPending carries that choice to the later calls, which must
// therefore follow a press.
void doPoint(GE* ge, int mode) {
  if (mode == 1) {
    grInitPointMode(ge);
    if (ge->downHandle == 0)
      ge->downFlags2 |= kAreaPending;
    else
      ge->downFlags2 &= uint8_t(~kAreaPending);
    if (ge->downHandle == 0 && !ge->downThing) {
      if (ge->presView == kOutliner) return;
      ge->modeFlags &= uint8_t(~kGeModePath);
      if (!(ge->pressFlags & kPressAdds)) unMarkAll(ge);
      // Snapping is off while the area is dragged; the release that ends the selection sets the
      // bit again.
      ge->aidFlags &= uint8_t(~kAidSnap);
      ge->pointStrokeJob = kStkRect;
      ge->pointStrokeFollows = 0;
      int32_t r[4] = {ge->dragPoint.x, ge->dragPoint.y, ge->dragPoint.x, ge->dragPoint.y};
      vectToVp(ge, r);
      const Point anchor{r[0], r[1]};
      setPrimStroke(ge, &anchor);
    } else {
      // The first press on an unmarked thing moves it whole, whichever part was hit. The handle
      // must be replaced before grLoadEditFunction, which chooses by it.
      if (ge->downThing && !marked(ge->downThing)) {
        ge->modeFlags &= uint8_t(~kGeModePath);
        ge->downHandle = kHandleMove;
      }
      // The edit function draws its own feedback and takes every motion, whatever
      // band an earlier area selection left.
      if (!(ge->modeFlags & kModeRotate)) {
        ge->pointStrokeJob = kStkNone;
        ge->pointStrokeFollows = 1;
        resetStrokeHandler(ge);
      }
      grLoadEditFunction(ge);
      ge->editFunc(ge, 1);
    }
    ge->textCursor[0] = ge->dragPoint.x, ge->textCursor[1] = ge->dragPoint.y;
    return;
  }
  const bool area = ge->downFlags2 & kAreaPending;
  if (mode == 2) {
    // The null test covers motions that arrive with no edit under way, since the release clears
    // editFunc.
    if (ge->editFunc && !area) ge->editFunc(ge, 2);
    return;
  }
  if (mode != 0) return;
  if (!area && ge->editFunc) {
    ge->editFunc(ge, 0);
    newScrollBars(ge, 0, 1);
  } else if (ge->presView != kOutliner) {
    statMsg(ge, 0, 0);
    grAreaSelect(ge);
    ge->downFlags2 &= uint8_t(~kAreaPending);
    ge->aidFlags |= kAidSnap;
    ge->textCursor[0] = ge->dragPoint.x, ge->textCursor[1] = ge->dragPoint.y;
  }
  // Cleared after the edit function's last call, which may still need them; with editFunc null,
  // grIsDragging is false between drags.
  ge->downThing = nullptr;
  ge->editFunc = nullptr;
  ge->editMode = 0;
  textMsg(ge, nullptr);
}

// Reports what lies under dragPoint without touching the press state. It uses its own codes: 4 for
// the horizontal guide, 2 for the vertical, 15 for a body, 0 for nothing. It is not free of
// effects, as pointSub may record a group's last hit member and clear marks inside unmarked
// groups.
int getHandleType(GE* ge) {
  int h = 0, index = 0, sub = 0;
  if (grGuideSub(ge, &h)) return h == kHandleHGuide ? 4 : 2;
  Point at = ge->dragPoint;
  thing* t = pointSub(ge, ge->paintList, &h, &index, &sub, &at, 1);
  if (!t) return (ge->modeFlags & kGeModePath) ? 64 : 0;
  if (t->kind == TEMPLATE)
    if (TemplateData* td = gePlaceholder(t); td && td->part) t = td->part;
  if (presentationView(ge, kOutliner)) return t->kind != INSET ? kHandleText : 0;
  const int32_t x = ge->dragPoint.x, y = ge->dragPoint.y;
  const bool shear = ge->modeFlags & kShear;
  // In shear mode a body gives 0, so just the marks answer.
  auto body = [&]() { return shear ? 0 : (nearThing(ge, x, y, t, &at) || insideThing(ge, x, y, t)) ? 15 : 0; };
  if (!marked(t) || tNotMovable(ge, t)) return body();
  // Tools 1 and 13 are doText and doTxtbox in doFunc; under other tools the text of a marked box
  // answers as a body.
  if (t->kind == TEXTBOX && h == kHandleText) return (ge->tool == 1 || ge->tool == 13) ? kHandleText : 15;
  if (pointEdit(t->flags[0])) {
    if (t->kind == ELLIPSE) return h == kHandleArcEnd ? 16 : 64;
    switch (ge->editMode) {
      case 0: return 16;
      case 1: return h == kHandleControl ? 64 : 32;
      case 2: return 48;
      default: return 0;
    }
  }
  if (thing* a = geGetActiveText(ge); a && !isaBoundedTextbox(ge, a)) return 0;
  // A fresh copy of the press point, since pointSub may have moved the other one.
  Point p = ge->dragPoint;
  int m = t->kind == GROUP ? atChildMark(ge, x, y, t, &index, &sub, &p) : atRectMark(ge, x, y, t, &index, &sub, &p);
  // Shear folds the marks into two codes: one with a top or bottom bit, corners included, gives 2,
  // and a plain left or right one gives 4.
  if (m && shear) m = (m & (kHandleBottom | kHandleTop)) ? 2 : 4;
  return m ? m : body();
}

// Forgets the last hit member down through marked groups. An unmarked subgroup is not entered and
// keeps its number.
void clearUDOChildren(GE* ge, thing* t) {
  GroupData* g = t && t->kind == GROUP ? geMembers(t) : nullptr;
  if (!g) return;
  for (int i = 0; i < g->count; i++)
    if (g->members[i] && marked(g->members[i])) clearUDOChildren(ge, g->members[i]);
  lastHit(t) = 0;
}

// Follows the recorded hits down through marked groups: a stored 3 leads to members[2]. The walk
// stops at a group that is unmarked, has no record, or whose number no longer fits its members,
// and returns the thing reached.
thing* getSmallestChild(GE*, thing* t) {
  while (t && t->kind == GROUP && marked(t)) {
    GroupData* g = geMembers(t);
    const int32_t k = lastHit(t);
    if (!g || k < 1 || k > g->count || !g->members[k - 1]) break;
    t = g->members[k - 1];
  }
  return t;
}

// The first matching entry wins, so the order matters: flags[2] of 0x14 gives 2, not 10. Type 10
// comes last, so 0x10 together with 0x08 in flags[3] gives 11.
int getSmallestChartType(GE*, const thing* t) {
  if (!t) return 0;
  const uint8_t a = t->flags[2], b = t->flags[3];
  const struct {
    uint8_t byte, bit;
    int type;
  } order[] = {{0, 0x04, 2}, {0, 0x08, 3}, {0, 0x20, 4}, {0, 0x40, 5}, {0, 0x80, 6}, {1, 0x01, 7},
               {1, 0x02, 8}, {1, 0x04, 9}, {1, 0x08, 11}, {0, 0x10, 10}};
  for (const auto& o : order)
    if ((o.byte ? b : a) & o.bit) return o.type;
  return 0;
}

thing* getParentOfSmallestChild(GE* ge, thing* t) {
  thing* c = getSmallestChild(ge, t);
  // The mask covers the bits that getSmallestChartType maps to types 2 to 8 and 11. A thing
  // carrying one of them passes the choice to its parent; one with only the bits of 9 or 10, or
  // none, is the answer. The climb does not go above t.
  while (c && c != t && ((c->flags[2] | (c->flags[3] << 8)) & 0x0BEC)) {
    thing* p = getParent(ge, t, c);
    if (!p) break;
    c = p;
  }
  return c;
}

namespace {

// The callback record a thing's attributes name (1-based), or null.
GeCallback* callbackOf(GE* ge, const thing* t) {
  if (!taIsSet(t->attr, TA_CBACK)) return nullptr;
  const int32_t k = t->attr.w[TA_CBACK];
  // A number of 0 or past the count gives null, so a single click then treats the thing as having
  // no callback.
  return k >= 1 && k <= ge->callbackCount && ge->callbacks ? &ge->callbacks[k - 1] : nullptr;
}

// The 0x02 bit acts differently by click: a single click opens the inset itself, while a double
// click runs the callback record.
constexpr uint32_t kCallbackRuns = 0x04, kCallbackOpensInset = 0x02;

thing* content(thing* t) {
  if (TemplateData* td = gePlaceholder(t); td && td->part) return td->part;
  return t;
}

bool hit(GE* ge, thing* tested, Point at) {
  int h = 0, index = 0, sub = 0;
  return pointedAt(ge, tested, tested->flags[0], &h, &index, &sub, &at, 1) != 0;
}

}  // namespace

int geExecInset(GE* ge, thing* t) {
  if (!t || t->kind != INSET || !t->data) return 0;
  const auto* d = static_cast<const InsetData*>(t->data);
  // Bits 6 to 8 choose the table: 1 is the linked files, 2 the embedded data, so flags of 128 (2
  // << 6) mean embedded. Other kinds find no link and return 0.
  const int kind = (d->flags >> 6) & 7;
  const Link* link = nullptr;
  if (kind == 1 && d->index >= 0 && d->index < ge->linkCount && ge->links) link = &ge->links[d->index];
  if (kind == 2 && d->index >= 0 && d->index < ge->embedCount && ge->embeds) link = &ge->embeds[d->index].link;
  // Bit 0 of the record's last word: the inset opens on a single click.
  if (!link || !(link->flags & 1)) return 0;
  doInsetDoubleClick(ge, t);
  return 1;
}

// The hit test and the callback use tested, the part a placeholder holds, but the callback is
// given the id of t, the thing on the page.
int geExecSingleClick(GE* ge, thing* t, thing* tested, Point at) {
  if (!hit(ge, tested, at)) return 0;
  GeCallback* cb = callbackOf(ge, tested);
  if (!cb) return geExecInset(ge, tested);
  if (cb->flags & kCallbackRuns) {
    geRunCallback(ge, cb, at, at, t->id, 1);
    return 1;
  }
  if (cb->flags & kCallbackOpensInset) return geExecInset(ge, tested);
  return 0;
}

int geExecDoubleClick(GE* ge, thing* t, thing* tested, Point at) {
  if (!hit(ge, tested, at)) return 0;
  GeCallback* cb = callbackOf(ge, tested);
  // Unlike a single click, a double click on a thing without a callback does nothing here, even on
  // an inset.
  if (!cb || !(cb->flags & kCallbackOpensInset)) return 0;
  geRunCallback(ge, cb, at, at, t->id, 2);
  return 1;
}

int geExecSlideshowButton(GE* ge, Point at, int clicks) {
  const Point saved = ge->dragPoint;
  // dragPoint stands at the click for the whole walk and is restored at the end, so the loop must
  // not return early.
  ge->dragPoint = at;
  int ran = 0;
  GroupData* g = geMembers(ge->paintList);
  // From the bottom up: the first thing whose action runs ends the walk.
  for (int i = 0; g && i < g->count && !ran; i++) {
    thing* m = g->members[i];
    if (!m) continue;
    thing* tested = content(m);
    ran = clicks == 2 ? geExecDoubleClick(ge, m, tested, at) : geExecSingleClick(ge, m, tested, at);
  }
  ge->dragPoint = saved;
  return ran;
}

// The tools by number: the function that runs each, and their macro names.
const GeToolFn doFunc[kToolLibrary + 1] = {
    doPoint, doText, doLine, doPoly, doRect, doEll, doStrok, doImage,
    doRRect, doCircle, doCurve, doImage, doZoom, doTxtbox, doUDO,
};

// Indexed like doFunc but one entry shorter: kToolLibrary itself has a function and no name, so
// check the number before looking up a name.
const char* const gr_tool_names[kToolLibrary] = {
    "selection_tool",  "text_tool",           "line_tool",    "polyline_tool",      "rectangle_tool",
    "ellipse_tool",    "freeform_tool",       "mono_digitizer_tool", "rounded_rectangle_tool",
    "polygon_tool",    "curve_tool",          "color_digitizer_tool", "zoom_tool", "formatted_text_tool",
};

// Out-of-range numbers are clamped: -1 gives doPoint and anything past kToolLibrary gives the
// table's last entry.
GeToolFn geToolFunction(int tool) { return doFunc[tool < 0 ? 0 : tool > kToolLibrary ? kToolLibrary : tool]; }
