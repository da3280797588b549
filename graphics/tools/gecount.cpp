// Counting and measuring the things of the current page, the nothing-selected check,
// marking every thing, ghost outlines, page extents and the user-defined object of
// the palette's tool.
#include "geselcount.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "chart.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gedrag.h"
#include "gemarks.h"
#include "kvmsgcat.h"
#include "xlt.h"

namespace {

GroupData* pageMembers(GE* ge) { return geMembers(ge->paintList); }

// Null slots are passed over, so a callback may use its thing unchecked. Only the top level of the
// page is visited: a group counts as one thing and its members aren't reached.
template <typename F>
void eachThing(GE* ge, F f) {
  if (GroupData* g = pageMembers(ge))
    for (int i = 0; i < g->count; i++)
      if (g->members[i]) f(g->members[i]);
}

// The catalogue text of a message, cut to the status line's 100 bytes.
std::string message(int number) {
  char text[100];
  getStr(number, text, sizeof text);
  return text;
}

}  // namespace

// This is the length of the member list, so a null slot would count here, though eachThing skips
// it.
int countAll(GE* ge, int, int* hasUserObjects) {
  *hasUserObjects = ge->udoCount > 0 ? 1 : 0;
  const GroupData* g = pageMembers(ge);
  return g ? g->count : 0;
}

int countInLayer(GE* ge, int layer) {
  int n = 0;
  eachThing(ge, [&](thing* t) { n += t->layer == layer; });
  return n;
}

int numOfTypeMarked(GE* ge, int kind) {
  int n = 0;
  eachThing(ge, [&](thing* t) { n += t->kind == kind && (t->flags[0] & F0_SELECTED) && !tNotSelectable(ge, t); });
  return n;
}

// The kind is reported for a single marked thing, and 0 for no mark, several marks or a marked
// thing that is hidden.
int objKind(GE* ge) {
  if (ge->markCount != 1) return 0;
  int kind = 0;
  bool found = false;
  eachThing(ge, [&](thing* t) {
    if (!found && (t->flags[0] & F0_SELECTED) && !tHidden(ge, t)) {
      kind = t->kind;
      found = true;
    }
  });
  return kind;
}

int countHidden(GE* ge) {
  int hidden = 0;
  eachThing(ge, [&](thing* t) { hidden += tHidden(ge, t) != 0; });
  char text[160];
  // The zoom is in tenths of a percent: 1255 is shown as 125 and 5, that is 125.5%.
  std::snprintf(text, sizeof text, XLT2("Percentage magnification", "?t%d.%d%% zoom"), ge->zoomX / 10,
                ge->zoomX % 10);
  std::string shown = text;
  if (hidden == 0) {
    shown += ".";
  } else if (hidden == 1) {
    shown += XLT(": 1 hidden object.");
  } else {
    std::snprintf(text, sizeof text, XLT(": %d hidden objects."), hidden);
    shown += text;
  }
  textMsg(ge, shown.c_str());
  return hidden;
}

int noObjs(GE* ge, int number) {
  if (ge->markCount > 0) return 0;
  // Number 23562 asks for the answer alone, with neither message nor beep. Any other number puts
  // its own text before that of 23563, and 0 leaves just the latter.
  if (number == 23562) return 1;
  std::string text = number ? message(number) : std::string();
  text += message(23563);
  if (text.size() > 99) text.resize(99);
  textMsg(ge, text.c_str());
  doBeep(ge);
  return 1;
}

// Mode 1 marks, 0 unmarks and 2 sends each selectable thing to markPart. In modes 0 and 1 a thing
// already in the wanted state doesn't go through markPart; its F0_SAVED_MARK bit is set or cleared
// to match the mode instead.
void markSub(GE* ge, int mode) {
  eachThing(ge, [&](thing* t) {
    if (tNotSelectable(ge, t)) return;
    const int marked = (t->flags[0] & F0_SELECTED) ? 1 : 0;
    if (mode != 2 && marked == mode)
      t->flags[0] = mode ? uint8_t(t->flags[0] | F0_SAVED_MARK) : uint8_t(t->flags[0] & ~F0_SAVED_MARK);
    else
      markPart(ge, t, 1, 1);
  });
}

void clearGhosts(GE* ge, thing* t) {
  if (!t) return;
  // Contents come before their holder, so a group is redrawn after its members. The outline bit is
  // cleared before hidePart and drawPart, so neither sees the thing as an outline any more.
  if (TemplateData* td = gePlaceholder(t)) clearGhosts(ge, td->part);
  if (GroupData* g = geMembers(t))
    for (int i = 0; i < g->count; i++) clearGhosts(ge, g->members[i]);
  if (t->flags[0] & F0_OUTLINE) {
    t->flags[0] &= uint8_t(~F0_OUTLINE);
    hidePart(ge, t);
    drawPart(ge, t, 0);
  }
}

void markedSize(GE* ge, int32_t* width, int32_t* height) {
  *width = *height = 0;
  thing* box = getOutlineBox(ge, ge->paintList, 1);
  if (!box) return;
  *width = int32_t(int64_t(box->extent.right - box->extent.left) * ge->zoomX / 1000);
  *height = int32_t(int64_t(box->extent.bottom - box->extent.top) * ge->zoomY / 1000);
  // The outline box is made for this measurement and belongs to this function, so it is released
  // once its extent has been read.
  disposeThing(ge, box, 1);
}

int getSizeOfGEPage(GE* ge, Extent* out, int pageIndex, int excludeCharts) {
  Extent geometry{}, outline{};
  bool empty = true, printable = false;
  // Here the box starts as the page within its margins, and things can only enlarge it. The right
  // and bottom edges are inclusive: with pageX 0, a width of 1000 and margins of 50 it runs from
  // 50 to 949.
  if (ge->docKind == 2 || ge->tmpl) {
    empty = false;
    printable = true;
    const GePrintInfo* p = grGetPrint(ge);
    geometry = {p->pageX + p->margins[0], p->pageY + p->margins[1],
                p->pageX + p->pageWidth - (p->margins[2] + 1), p->pageY + p->pageHeight - (p->margins[3] + 1)};
    outline = geometry;
  }
  bool merged = false;
  if (GroupData* g = geMembers(grGetThinglist(ge, pageIndex)))
    for (int i = 0; i < g->count; i++) {
      thing* t = g->members[i];
      if (!t || tHidden(ge, t)) continue;
      if (TemplateData* td = gePlaceholder(t); td && td->part) t = td->part;
      // The first merge into an empty start replaces both boxes.
      unionExtents(ge, t, &geometry, &outline, empty ? 1 : 0);
      empty = false;
      merged = true;
      // A part of a chart also brings in the chart's whole frame. The 1-based reference is checked
      // against chartCount before it is used as an index.
      if (!excludeCharts && t->chartRef) {
        if (t->chartRef <= ge->chartCount && ge->charts) {
          const int32_t* frame = ge->charts[t->chartRef - 1].frame;
          geometry.left = std::min(geometry.left, frame[0]);
          geometry.top = std::min(geometry.top, frame[1]);
          geometry.right = std::max(geometry.right, frame[2]);
          geometry.bottom = std::max(geometry.bottom, frame[3]);
        }
      }
    }
  // With no visible thing and no printable area the result is a box of one unit at the page
  // origin, so its size isn't zero; the return value 1 tells the caller that the page was empty.
  if (!merged && !printable) {
    *out = {ge->pageOriginX, ge->pageOriginY, ge->pageOriginX + 1, ge->pageOriginY + 1};
    return 1;
  }
  *out = {std::min(geometry.left, outline.left), std::min(geometry.top, outline.top),
          std::max(geometry.right, outline.right), std::max(geometry.bottom, outline.bottom)};
  return 0;
}

int getSizeOfGE(GE* ge, Extent* out) { return getSizeOfGEPage(ge, out, ge->curPage, 0); }

void sizeOfGE(GE* ge, Extent* out) {
  *out = {ge->contentBox[0], ge->contentBox[1], ge->contentBox[2], ge->contentBox[3]};
}

char* udoInfo(GE* ge, int* flag) {
  *flag = 0;
  // Tools from 14 on stand for user objects, so tool 16 is entry 2. Null means there is no such
  // object or no memory; otherwise the caller owns the returned name.
  const int k = ge->chosenTool - 14;
  if (ge->chosenTool < 14 || k >= ge->udoCount || !ge->udos) return nullptr;
  const UserObject& u = ge->udos[k];
  auto* name = static_cast<char*>(gloc(ge, size_t(u.nameLength) + 1));
  if (!name) return nullptr;
  // Each character keeps just its low byte.
  for (int i = 0; i < u.nameLength; i++) name[i] = char(u.name[i] & 0xFF);
  name[u.nameLength] = 0;
  if (u.obj) *flag = u.obj->flags[0] & 0x01;
  return name;
}

void resizeGroup(GE* ge, thing* group) {
  GroupData* g = geMembers(group);
  if (!g) return;
  if (g->count == 0) {
    gfree(ge, g->members);
    g->members = nullptr;
    return;
  }
  // The old array stays in use if the reallocation fails. An empty group is handled above, so a
  // size of 0 isn't requested here.
  if (auto* m = static_cast<thing**>(regloc(ge, g->members, sizeof(thing*) * size_t(g->count)))) g->members = m;
}

int gcd(GE*, int a, int b) {
  // Callers pass positive device resolutions; anything else ends at once.
  if (a <= 0 || b <= 0) return a > 0 ? a : (b > 0 ? b : 1);
  // Repeated subtraction: 12 and 8 leave 4 and 8, then 4 and 4, then 0, and the result is 4. Both
  // values must be positive, or the loop might not end.
  do {
    if (a < b) std::swap(a, b);
    a -= b;
  } while (a != 0);
  return b;
}

void objStat(GE* ge, int count, int singular, int plural, int beep) {
  // The count is narrowed to 16 bits before the test for zero and the choice of singular or
  // plural, so the number shown is the one that was tested.
  const int16_t n = int16_t(count);
  if (n == 0) return;
  const std::string format = message(n == 1 ? singular : plural);
  char text[100];
  std::snprintf(text, sizeof text, format.c_str(), int(n));
  textMsg(ge, text);
  if (beep) doBeep(ge);
}

void geBadAssert(int, int) {}
