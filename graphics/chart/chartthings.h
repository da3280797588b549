// The things a chart build makes: groups filled by appending, lines and outlines of
// one path, text boxes laid out at the origin and moved, 3-D points taken onto the
// page, and the member slots of the chart's group thing.
#pragma once

#include <cstdint>

#include "chart.h"
#include "gedoc.h"

namespace chartthings {

// A wrap width no label reaches: 100 inches of mils.
constexpr int32_t kUnwrapped = 100 * 1000;

// A GROUP with the chart-part flag and room for `capacity` members, none yet.
thing* newGroup(GE* ge, const ThingAttr& attr, int capacity);
// The members a group holds (0 for any other thing).
inline int membersOf(const thing* t) {
  const GroupData* g = geMembers(t);
  return g ? g->count : 0;
}
// Appends a member (null too), growing the member array when it is full.
void appendMember(GE* ge, thing* group, thing* member);
// A thing of a kind with one path of those points, its extents and the chart-part flag.
thing* pathThing(GE* ge, int kind, const ThingAttr& attr, const Point* points, int count);
// A text box laid out with a wrap width at the origin, with the chart-part flag; null
// for a null or empty text.
thing* textBox(GE* ge, const char* text, const ThingAttr& attr, int32_t width);
// The same moved so that its left-top corner lies at (x, y).
thing* textBoxAt(GE* ge, const char* text, const ThingAttr& attr, int32_t width, int32_t x, int32_t y);
// 3-D points of the chart's box onto the page: rotated unless the view is at right
// angles, then projected.
void toPage(GE* ge, Chart* chart, ChartPoint3* points, int count, Point* out);
// The member at the new slot of a part in the group thing being built: stored (what
// it held goes; the thing goes when there is no such slot) and read.
void putInSlot(GE* ge, Chart* chart, int code, int index, thing* t);
thing* slotThing(GE* ge, Chart* chart, int code, int index);
// The line spacing of a text size (1/10000 point) in mils: at least 1.
inline int32_t lineSpacing(int32_t size) {
  const int64_t s = int64_t(size) * 1000 / 720000;
  return s < 1 ? 1 : int32_t(s);
}

}  // namespace chartthings
