/*
 * Makes the things of a chart and settles who owns them. A maker returns a finished thing or null,
 * having released what it had begun; appendMember and putInSlot take a thing over and dispose of
 * it when they cannot place it. newGroup leaves the array's capacity in `spare`, which
 * appendMember reads and raises.
 */
#include "chartthings.h"

#include <cstring>

#include "cvt_text.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "gedoc.h"

namespace chartthings {

thing* newGroup(GE* ge, const ThingAttr& attr, int capacity) {
  thing* g = makeThing(ge, GROUP, &attr);
  if (!g) return nullptr;
  g->flags[2] |= F2_CHART_PART;
  GroupData* d = geMembers(g);
  d->count = 0;
  d->spare = capacity > 0 ? capacity : 0;
  d->members = capacity > 0 ? static_cast<thing**>(gloc(ge, sizeof(thing*) * size_t(capacity))) : nullptr;
  // Without an array the capacity must read 0, so that the first append allocates.
  if (!d->members) d->spare = 0;
  return g;
}

// The spare word of a group being filled holds its member array's capacity.
void appendMember(GE* ge, thing* group, thing* member) {
  GroupData* d = geMembers(group);
  if (!d) {
    disposeThing(ge, member, 1);
    return;
  }
  if (d->count >= d->spare) {
    // An empty group grows to 4 places, a full one of 4 to 8.
    const int grown = d->count > 2 ? d->count * 2 : 4;
    auto* m = static_cast<thing**>(regloc(ge, d->members, sizeof(thing*) * size_t(grown)));
    if (!m) {
      disposeThing(ge, member, 1);
      return;
    }
    d->members = m, d->spare = grown;
  }
  d->members[d->count++] = member;
}

thing* pathThing(GE* ge, int kind, const ThingAttr& attr, const Point* points, int count) {
  thing* t = makeThing(ge, kind, &attr);
  if (!t) return nullptr;
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  Point* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(count)));
  if (!t->paths || !pts) {
    // The points are not attached to the thing yet, so they need their own release.
    gfree(ge, pts);
    disposeThing(ge, t, 1);
    return nullptr;
  }
  std::memcpy(pts, points, sizeof(Point) * size_t(count));
  t->paths[0] = {count, 0, pts, nullptr};
  t->npaths = 1;
  t->flags[2] |= F2_CHART_PART;
  calcExtents(ge, t);
  return t;
}

thing* textBox(GE* ge, const char* text, const ThingAttr& attr, int32_t width) {
  if (!text || !text[0]) return nullptr;
  CvtState st{};
  // The zeroed state would scale the text by 0.
  st.textScale = st.vertFieldScale = 1;
  thing* t = CvtCreateTextObject(ge, &st, {0, 0}, &attr, -1, text, 1, width);
  if (t) t->flags[2] |= F2_CHART_PART;
  return t;
}

thing* textBoxAt(GE* ge, const char* text, const ThingAttr& attr, int32_t width, int32_t x, int32_t y) {
  thing* t = textBox(ge, text, attr, width);
  if (t) shiftThing(ge, t, x - t->extent.left, y - t->extent.top);
  return t;
}

void toPage(GE* ge, Chart* c, ChartPoint3* points, int count, Point* out) {
  ChartPointSet set{{count, 0}, {points, nullptr}};
  // Rotation and projection share one set over the caller's array, so `points` may hold rotated
  // values afterwards.
  if (!c->rightAngle) bg_rotate_points(ge, c, &set);
  ChartPath2 page{{0, 0}, {out, nullptr}};
  bg_project_points(ge, c, &set, &page);
}

void putInSlot(GE* ge, Chart* c, int code, int index, thing* t) {
  GroupData* g = geMembers(c->groupThing);
  const int at = ch_new_pos(ge, c, code, index);
  if (!g || at < 0 || at >= g->count) {
    disposeThing(ge, t, 1);
    return;
  }
  disposeThing(ge, g->members[at], 1);
  g->members[at] = t;
}

// The group keeps ownership of the thing returned.
thing* slotThing(GE* ge, Chart* c, int code, int index) {
  GroupData* g = geMembers(c->groupThing);
  const int at = ch_new_pos(ge, c, code, index);
  return g && at >= 0 && at < g->count ? g->members[at] : nullptr;
}

}  // namespace chartthings
