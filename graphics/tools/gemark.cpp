// The Select menu: all, reverse, last, by the current tool's kind, and the selection
// moved one step to the front or to the back of the drawing order.
#include "geselcount.h"

#include "cvtutl2.h"
#include "gedocflags.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gemarks.h"
#include "xlt.h"

namespace {

GroupData* pageMembers(GE* ge) { return geMembers(ge->paintList); }

bool marked(const thing* t) { return t->flags[0] & F0_SELECTED; }

// Marks every present, unmarked, selectable thing that passes the test.
template <typename Test>
int markWhere(GE* ge, Test test) {
  int n = 0;
  if (GroupData* g = pageMembers(ge))
    for (int i = 0; i < g->count; i++) {
      thing* t = g->members[i];
      if (!t || marked(t) || tNotSelectable(ge, t) || !test(t)) continue;
      markPart(ge, t, 1, 1);
      n++;
    }
  return n;
}

// The pointer and zoom tools draw nothing, so they select nothing.
int markPointerType(GE*) { return 0; }
int markZoomType(GE*) { return 0; }
int markTextType(GE* ge) { return markWhere(ge, [&](thing* t) { return t->kind == TEXTBOX && !isaBoundedTextbox(ge, t); }); }
int markLineType(GE* ge) { return markWhere(ge, [](thing* t) { return t->kind == LINE; }); }
int markPolyType(GE* ge) { return markWhere(ge, [&](thing* t) { return t->kind == POLYLINE && !isaCurvedPoly(ge, t); }); }
int markRectType(GE* ge) { return markWhere(ge, [&](thing* t) { return t->kind == RECTANGLE && !isaRoundedRect(ge, t); }); }
int markEllType(GE* ge) { return markWhere(ge, [&](thing* t) { return t->kind == ELLIPSE && !isaRegularPoly(ge, t); }); }
int markStrokeType(GE* ge) { return markWhere(ge, [](thing* t) { return t->kind == STROKE; }); }
int markImageType(GE* ge) { return markWhere(ge, [&](thing* t) { return t->kind == IMAGE && !isaColorImage(ge, t); }); }
int markRoundedRectType(GE* ge) { return markWhere(ge, [&](thing* t) { return t->kind == RECTANGLE && isaRoundedRect(ge, t); }); }
int markRegularPolyType(GE* ge) { return markWhere(ge, [&](thing* t) { return t->kind == ELLIPSE && isaRegularPoly(ge, t); }); }
int markCurveType(GE* ge) { return markWhere(ge, [&](thing* t) { return t->kind == POLYLINE && isaCurvedPoly(ge, t); }); }
int markColorImageType(GE* ge) { return markWhere(ge, [&](thing* t) { return t->kind == IMAGE && isaColorImage(ge, t); }); }
int markTextboxType(GE* ge) { return markWhere(ge, [&](thing* t) { return t->kind == TEXTBOX && isaBoundedTextbox(ge, t); }); }

// The mark of a thing passes to its neighbour; a neighbour that cannot be selected
// is stepped over, so the mark lands on the next selectable one in that direction or,
// when there is none, is dropped.
void passMark(GE* ge, GroupData* g, int from, int step) {
  for (int to = from + step; to >= 0 && to < g->count; to += step) {
    thing* n = g->members[to];
    if (!n || tNotSelectable(ge, n)) continue;
    if (!marked(n)) markPart(ge, n, 1, 1);
    break;
  }
  markPart(ge, g->members[from], 1, 1);
}

// Moves the selection one step: the end thing's mark is dropped first, then each mark
// passes to its neighbour, walking from the end backwards so that runs move whole.
void shiftMarks(GE* ge, int step) {
  GroupData* g = pageMembers(ge);
  if (!g || g->count == 0) return;
  const int end = step > 0 ? g->count - 1 : 0;
  if (thing* t = g->members[end]; t && marked(t) && !tNotSelectable(ge, t)) markPart(ge, t, 1, 1);
  for (int i = end - step; i >= 0 && i < g->count; i -= step) {
    thing* t = g->members[i];
    if (t && marked(t) && !tNotSelectable(ge, t)) passMark(ge, g, i, step);
  }
}

}  // namespace

const GeMarkTypeFn kMarkTypeFns[14] = {
    markPointerType, markTextType,        markLineType,        markPolyType,        markRectType,
    markEllType,   markStrokeType,      markImageType,       markRoundedRectType, markRegularPolyType,
    markCurveType, markColorImageType,  markZoomType,        markTextboxType,
};

void markAll(GE* ge) { markSub(ge, 1); }

void revMark(GE* ge) { markSub(ge, 2); }

void markLast(GE* ge) {
  ge->macroFlags &= uint8_t(~kGeMacroNewSelection);
  if (GroupData* g = pageMembers(ge))
    for (int i = 0; i < g->count; i++) {
      thing* t = g->members[i];
      if (!t || tNotSelectable(ge, t)) continue;
      const bool was = t->flags[0] & F0_SAVED_MARK;
      if (was == marked(t)) continue;
      t->flags[0] ^= F0_SAVED_MARK;
      markPart(ge, t, 1, 1);
    }
}

void markType(GE* ge) {
  const int tool = ge->tool;
  if (tool == 0 || tool == 12 || tool >= 14 || tool < 0) {
    textMsg(ge, XLT("?tSelect built-in drawing tool."));
    return;
  }
  doPoly(ge, 4);
  if (kMarkTypeFns[tool](ge) == 0) textMsg(ge, XLT("?tNothing happens."));
}

void markNext(GE* ge) { shiftMarks(ge, 1); }

void markPrev(GE* ge) { shiftMarks(ge, -1); }
