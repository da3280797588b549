// The pointer's drag of things in the edit-part mode. The press records the snapped
// press point, the scale base and, for sets larger than the ghost limit, one outline
// box that moves in their place; each motion redraws the ghosts under the new
// transform; the release after a drag applies it as one undo step and runs the
// thing's drag callback. A press and release without motion is a click (geclick.cpp).
#include <cstdlib>

#include "cvt_text.h"
#include "geclick.h"
#include "gecmds.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gedrag.h"
#include "geedit.h"
#include "gelayers.h"
#include "gemarks.h"
#include "geshell.h"
#include "kvgrsvc.h"
#include "gestroke.h"

namespace {

constexpr uint8_t kStickyPoints = 0x80, kAutoGrid = 0x40;  // stateFlags
constexpr uint8_t kReadOutShown = 0x04;                     // textBoxPrefs
constexpr uint8_t kSlowDrag = 0x20;                         // aidFlags
constexpr uint32_t kScaleDirections = 0x08 | 0x10;          // cvt.xform.flags

bool markedSet(const GE* ge) { return ge->downFlags & kDownMarkedSet; }
bool dragging(const GE* ge) { return ge->downFlags & kDownDragging; }
bool movable(GE* ge, thing* t) { return t && !tNotMovable(ge, t); }
bool shownMark(GE* ge, thing* t) { return t && (t->flags[0] & F0_SAVED_MARK) && movable(ge, t); }

template <typename Visit>
void eachPageThing(GE* ge, Visit visit) {
  if (GroupData* g = geMembers(ge->paintList))
    for (int i = 0; i < g->count; i++)
      if (g->members[i]) visit(g->members[i]);
}

// What stands for the hit thing on the screen: a group larger than the ghost limit
// moves as its first member with the outline box around all of them.
thing* shownThing(GE* ge, thing* t) {
  GroupData* g = geMembers(t);
  if (g && g->count > ge->dragDetailLimit)
    if (thing* first = get_group_first_object(ge, t)) return first;
  return t;
}

void scaleFrom(GE* ge, thing* t) {
  Extent e{};
  tGetScaleExtent(ge, t, &e);
  const int32_t box[4] = {e.left, e.top, e.right, e.bottom};
  calcScale(ge, box);
}

void setDragging(GE* ge, bool on) {
  ge->downFlags = on ? uint8_t(ge->downFlags | kDownDragging) : uint8_t(ge->downFlags & ~kDownDragging);
  ge->downFlags2 = on ? uint8_t(ge->downFlags2 | kDownDragging) : uint8_t(ge->downFlags2 & ~kDownDragging);
}

// The ghosts of a marked-set drag, drawn or hidden (each draw of a ghost toggles it).
void markedGhosts(GE* ge, thing* t, bool draw) {
  if (ge->ghostThing) {
    thing* shown = shownThing(ge, t);
    if (draw) {
      drawPart(ge, shown, 0);
      drawPart(ge, ge->ghostThing, 0);
    } else {
      hidePart(ge, shown);
      hidePart(ge, ge->ghostThing);
    }
    return;
  }
  eachPageThing(ge, [&](thing* m) {
    if (!shownMark(ge, m)) return;
    if (draw)
      drawPart(ge, m, 0);
    else
      hidePart(ge, m);
  });
}

void singleGhost(GE* ge, thing* t, bool draw) {
  thing* shown = shownThing(ge, t);
  if (draw) {
    drawPart(ge, shown, 0);
    if (ge->ghostThing) drawPart(ge, ge->ghostThing, 0);
  } else {
    hidePart(ge, shown);
    if (ge->ghostThing) hidePart(ge, ge->ghostThing);
  }
}

// The moving things into the erase region, their erased flags cleared after.
void eraseMoving(GE* ge, thing* t) {
  if (markedSet(ge)) {
    eachPageThing(ge, [&](thing* m) {
      if (!shownMark(ge, m)) return;
      hidePart(ge, m);
      m->flags[2] &= uint8_t(~F2_ERASED);
    });
  } else {
    hidePart(ge, t);
    t->flags[2] &= uint8_t(~F2_ERASED);
  }
}

void freeOutlineBox(GE* ge) {
  if (!ge->ghostThing) return;
  disposeThing(ge, ge->ghostThing, 1);
  ge->ghostThing = nullptr;
}

}  // namespace

thing* get_group_first_object(GE*, thing* group) {
  GroupData* g = geMembers(group);
  for (int i = 0; g && i < g->count; i++)
    if (g->members[i]) return g->members[i];
  return nullptr;
}

void fixEntry(GE* ge, int32_t* c, int32_t low, int32_t high) {
  const int64_t g = ge->cvt.gridSpacing, h = g / 2;
  const int64_t dl = int64_t(low) - *c, dh = int64_t(high) - *c;
  if (std::llabs(dl) < h) {
    *c = low;
  } else if (std::llabs(dh) < h) {
    *c = high;
  } else if ((ge->stateFlags & kAutoGrid) && g > 0) {
    // A whole number of grid steps from the nearer edge; C++'s remainder takes the
    // sign of the dividend, as the step towards the edge needs.
    const int64_t toEdge = std::llabs(dl) <= std::llabs(dh) ? dl : dh;
    *c = int32_t(*c + toEdge % g);
  }
}

void setMouseDownState(GE* ge) {
  thing* t = ge->downThing;
  if (!t) return;
  ge->downFlags = (t->flags[0] & F0_SELECTED) ? uint8_t(ge->downFlags | kDownMarkedSet)
                                              : uint8_t(ge->downFlags & ~kDownMarkedSet);
  if (TemplateData* td = gePlaceholder(t); td && td->part) t = td->part;
  if (ge->stateFlags & (kAutoGrid | kStickyPoints)) {
    int32_t r[4];
    get_sticky_mouse_boundary(ge, t, r);
    fixEntry(ge, &ge->dragStart.x, r[0], r[2]);
    fixEntry(ge, &ge->dragStart.y, r[1], r[3]);
  }
  const Extent& e = (t->kind == TEXTBOX && !isaBoundedTextbox(ge, t)) ? t->bounds : t->extent;
  const int64_t w = int64_t(double(ge->zoomX) / 1000 * (int64_t(e.right) - e.left));
  const int64_t h = int64_t(double(ge->zoomY) / 1000 * (int64_t(e.bottom) - e.top));
  ge->downBoxSize[0] = int32_t(w < 1 ? 1 : w > INT32_MAX ? INT32_MAX : w);
  ge->downBoxSize[1] = int32_t(h < 1 ? 1 : h > INT32_MAX ? INT32_MAX : h);
  freeOutlineBox(ge);
  GroupData* g = geMembers(t);
  if (markedSet(ge) && ge->markCount > ge->dragDetailLimit)
    ge->ghostThing = getOutlineBox(ge, ge->paintList, 1);
  else if (g && g->count > ge->dragDetailLimit)
    ge->ghostThing = getOutlineBox(ge, t, 0);
}

void changeGhost(GE* ge) {
  thing* t = ge->downThing;
  const int handles = ge->downHandle;
  const bool dx = (handles & (kHandleRight | kHandleLeft)) && ge->prevPoint.x != ge->dragPoint.x;
  const bool dy = (handles & (kHandleBottom | kHandleTop)) && ge->prevPoint.y != ge->dragPoint.y;
  if (!dx && !dy && dragging(ge)) return;
  if (!movable(ge, t)) return;
  if (!dragging(ge)) {
    gSetHourglass(ge);
    setDragging(ge, true);
    if (!markedSet(ge)) {
      thing* active = geGetActiveText(ge);
      geSetActiveText(ge, nullptr);
      unMarkAll(ge);
      geSetActiveText(ge, active);
    }
    if (markedSet(ge)) {
      ge->downFlags = ge->markCount ? uint8_t(ge->downFlags | kDownMarksShown) : uint8_t(ge->downFlags & ~kDownMarksShown);
      // The marks come down; the first toggle records the marked set in the things'
      // shown-mark flags, which say from now on what moves and what is marked again.
      if (ge->markCount > 0) {
        markPart(ge, nullptr, 1, 0);
        noMarks(ge, 1, 0);
      }
      eachPageThing(ge, [&](thing* m) {
        if (shownMark(ge, m)) m->flags[0] |= kThingGhost;
      });
      gsetSysAttrs(ge);
      if (!ge->ghostThing) scaleFrom(ge, t);
      markedGhosts(ge, t, true);
    } else {
      t->flags[0] |= kThingGhost;
      shownThing(ge, t)->flags[0] |= kThingGhost;
      gsetSysAttrs(ge);
      if (!ge->ghostThing) scaleFrom(ge, t);
      singleGhost(ge, t, true);
    }
    return;
  }
  if (markedSet(ge)) {
    markedGhosts(ge, t, false);
    scaleFrom(ge, t);
    markedGhosts(ge, t, true);
  } else {
    singleGhost(ge, t, false);
    scaleFrom(ge, t);
    singleGhost(ge, t, true);
  }
}

void doDrag(GE* ge) {
  setDragging(ge, false);
  thing* t = ge->downThing;
  if (!t) {
    freeOutlineBox(ge);
    return;
  }
  if (markedSet(ge)) {
    if (ge->ghostThing) {
      if (movable(ge, t)) hidePart(ge, shownThing(ge, t));
      eachPageThing(ge, [&](thing* m) {
        if (shownMark(ge, m)) m->flags[0] &= uint8_t(~kThingGhost);
      });
      hidePart(ge, ge->ghostThing);
    } else {
      eachPageThing(ge, [&](thing* m) {
        if (!shownMark(ge, m)) return;
        hidePart(ge, m);
        m->flags[0] &= uint8_t(~kThingGhost);
      });
    }
  } else if (movable(ge, t)) {
    thing* shown = shownThing(ge, t);
    hidePart(ge, shown);
    if (ge->ghostThing) hidePart(ge, ge->ghostThing);
    shown->flags[0] &= uint8_t(~kThingGhost);
    t->flags[0] &= uint8_t(~kThingGhost);
  }
  freeOutlineBox(ge);
  if (movable(ge, t) && (ge->dragStart.x != ge->dragPoint.x || ge->dragStart.y != ge->dragPoint.y)) {
    ge->eraseCount = 0;
    eraseMoving(ge, t);
    setUndo(ge, 4, 1);
    scaleFrom(ge, t);
    saveXform(ge, 1, ge->downHandle);
    updateAll(ge, t, markedSet(ge) ? 1 : 0);
    ge->cvt.xform.flags &= ~kScaleDirections;
    ge->aidFlags &= uint8_t(~kSlowDrag);
    eraseMoving(ge, t);
    reset_erase_flag(ge, t);
    doPicture(ge, 1);
    if (markedSet(ge)) markLast(ge);
    for (int i = 0; i < ge->undoCount; i++) reset_erase_flag(ge, ge->undoNodes[i].thing);
  }
  ge->aidFlags &= uint8_t(~kAidConstrain);
  doCallback(ge, t, 0);
}

int amTranslatingObject(GE* ge, int handles) {
  if ((handles & kHandleTop) && (handles & kHandleBottom)) return 1;
  return (handles & kHandleLeft) && (handles & kHandleRight) &&
         (ge->dragPoint.x != ge->prevPoint.x || ge->dragPoint.y != ge->prevPoint.y);
}

void editPart(GE* ge, int mode) {
  switch (mode) {
    case 1:
      setMouseDownState(ge);
      ge->downFlags2 = (ge->textBoxPrefs & kReadOutShown) ? uint8_t(ge->downFlags2 | kDownReadOutSaved)
                                                          : uint8_t(ge->downFlags2 & ~kDownReadOutSaved);
      if ((ge->textBoxPrefs & kReadOutShown) && (ge->markCount > 1 || ge->downHandle == 0))
        ge->textBoxPrefs &= uint8_t(~kReadOutShown);
      break;
    case 2:
      changeGhost(ge);
      // The ghost is drawn whole at each motion: the latest point is enough.
      KvNoteAllMousePoints = 0;
      break;
    case 0:
      if (ge->textBoxPrefs & kReadOutShown)
        doReadOut(ge, 0, 0, nullptr);
      else if (ge->downFlags2 & kDownReadOutSaved)
        ge->textBoxPrefs |= kReadOutShown;
      if (dragging(ge))
        doDrag(ge);
      else if (isDoubleClickEvent(ge))
        doDoubleClick(ge);
      else
        doSingleClick(ge);
      freeOutlineBox(ge);
      break;
    default:
      break;
  }
}
