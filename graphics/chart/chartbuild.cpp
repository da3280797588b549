// Building a chart's things from its record: the record's and its axes' defaults,
// new axes, the bar stacks, the plot area inside frame, margins, titles and label
// boxes, the dispatch to the builder of the chart kind, the placing of the finished
// group thing, and the rebuild of charts that were resized or marked for it.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chart.h"
#include "chartdims.h"
#include "chartthings.h"
#include "charthooks.h"
#include "gehooks.h"
#include "series.h"
#include "cvt_text.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "ofruntime.h"

using namespace chartdims;
using namespace chartthings;

namespace {

// Angles count ten-thousandths of a degree, so a quarter turn is 900000.
constexpr int32_t kDegrees90 = 900000, kDegrees270 = 2700000;

// The printer's own fonts stand for the screen ones when the host prints to it.
bool printerFonts() {
  // The lookup can yield null, so the pointer is tested before the comparison, and an unset
  // default means the screen fonts.
  const char* v = UPbyName("kvPrintDefaultType");
  return v && std::strcmp(v, "PCL5") == 0;
}
const char* serifFont() { return printerFonts() ? "CGTimes" : "Times"; }
const char* sansFont() { return printerFonts() ? "Univers" : "Helvetica"; }

// A text size and the spacings that follow from it; the third vertical spacing of an
// axis text carries the line spacing too.
void setTextSize(ThingAttr& a, int32_t size, bool axisText) {
  // The spacings are derived values: writing TA_SIZE alone would leave the line spacing of the
  // previous size behind.
  taSet(a, TA_SIZE, size);
  taSet(a, TA_VSPACE0, 0);
  taSet(a, TA_VSPACE1, 0);
  taSet(a, TA_VSPACE2, axisText ? lineSpacing(size) : 0);
  taSet(a, TA_L_SPACE, lineSpacing(size));
}

ThingAttr textAttr(GE* ge, const Chart* c, const char* font, int32_t points, bool bold, bool italic, bool centred,
                   double scale) {
  // Starts as a copy of the chart's default attributes, so whatever is not set below is inherited.
  // The three flags are only ever switched on: passing false for bold keeps a bold default bold.
  ThingAttr a = c->defaultAttr;
  taSet(a, TA_FONT, GetFontIndex(ge, font));
  // Sizes are held in ten-thousandths of a point: 18 points go in as 180000 before the chart's
  // scale is applied.
  setTextSize(a, getChartTextSize(ge, c, points * 10000, scale, 1), false);
  if (bold) taSet(a, TA_BOLD, 1);
  if (italic) taSet(a, TA_ITALICS, 1);
  if (centred) taSet(a, TA_HOR_JUST, 1);
  return a;
}

void rescaleText(GE* ge, const Chart* c, ThingAttr& a, double r) {
  setTextSize(a, getChartTextSize(ge, c, a.w[TA_SIZE], r, 0), false);
}

// Rounds toward zero, so repeated scaling can lose units: 250 halved twice gives 125 and then 62,
// and doubling that gives 124.
int32_t scaled(int32_t v, double s) { return int32_t(std::trunc(v * s)); }

bool present(const char* s) { return s && s[0]; }

// The eight corners of the box over the body, rotated for the rotated view, and
// their bounding box.
struct Box {
  int32_t xmin, xmax, ymin, ymax;
};
// Reads body and bodyDepth as they stand, so the caller must have set the depth before asking for
// the outline.
Box rotatedCorners(GE* ge, Chart* c) {
  ChartPoint3 corners[8];
  // The three bits of i pick the x side, the y side and the depth: i = 5 takes body[2], body[1]
  // and bodyDepth. The points are turned in place, which is why the box below is read from the
  // same array.
  for (int i = 0; i < 8; i++)
    corners[i] = {i & 1 ? c->body[2] : c->body[0], i & 2 ? c->body[3] : c->body[1], i & 4 ? c->bodyDepth : 0, 0};
  ChartPointSet set{{8, 0}, {corners, nullptr}};
  bg_rotate_points(ge, c, &set);
  Box b{corners[0].x, corners[0].x, corners[0].y, corners[0].y};
  for (const ChartPoint3& p : corners) {
    b.xmin = std::min(b.xmin, p.x), b.xmax = std::max(b.xmax, p.x);
    b.ymin = std::min(b.ymin, p.y), b.ymax = std::max(b.ymax, p.y);
  }
  return b;
}

// A percentage of the body's shorter side, with the percentage held to 0 to 100. The edges are
// inclusive, hence the + 1: a body of 0..999 by 0..499 at 50 percent is 250 deep.
int32_t depthOf(const Chart* c) {
  const double w = double(c->body[2]) - c->body[0] + 1, h = double(c->body[3]) - c->body[1] + 1;
  return int32_t(std::trunc(std::min(w, h) * std::clamp(c->depthPercent, 0, 100) / 100));
}

// The rotated box fitted into the body: scaled about the body's centre until its
// turned outline fits, then shifted so that the outline is centred where it was.
void fitRotatedBody(GE* ge, Chart* c) {
  const double w = double(c->body[2]) - c->body[0] + 1, h = double(c->body[3]) - c->body[1] + 1;
  // The depth has to be known before the corners are turned, since four of the eight lie at that
  // depth.
  c->bodyDepth = depthOf(c);
  Box b = rotatedCorners(ge, c);
  // The tighter direction decides, so both fit. With a body of 0..999 and an outline 1250 wide, f
  // is 0.8 and the x edges become 99 and 899. A factor above 1 enlarges the body.
  const double f = std::min(w / (double(b.xmax) - b.xmin + 1), h / (double(b.ymax) - b.ymin + 1));
  const double cx = (double(c->body[0]) + c->body[2]) / 2, cy = (double(c->body[1]) + c->body[3]) / 2;
  for (int k : {0, 2}) c->body[k] = int32_t(std::trunc(cx + f * (c->body[k] - cx)));
  for (int k : {1, 3}) c->body[k] = int32_t(std::trunc(cy + f * (c->body[k] - cy)));
  // The depth shrinks by the same factor as the sides, so the second outline is the first one
  // scaled and not another shape.
  c->bodyDepth = int32_t(std::trunc(c->bodyDepth * f));
  b = rotatedCorners(ge, c);
  // The turned outline need not be centred on the body it came from, so its centre is measured
  // again and the difference is added to the body.
  const double dx = cx - (double(b.xmin) + b.xmax) / 2, dy = cy - (double(b.ymin) + b.ymax) / 2;
  for (int k : {0, 2}) c->body[k] = int32_t(std::trunc(c->body[k] + dx));
  for (int k : {1, 3}) c->body[k] = int32_t(std::trunc(c->body[k] + dy));
  // Truncation may have changed the sides by a unit, so the depth is taken once more from the
  // final body.
  c->bodyDepth = depthOf(c);
}

// The build shared by the kinds that have a frame: titles, legend, the plot area
// that is left, then the frame and the data of the kind.
int buildFramed(GE* ge, Chart* c, int (*series)(GE*, Chart*) = nullptr) {
  // Runs on the extents createChart has already worked out. Each failure disposes of the group and
  // clears groupThing, which is how createChart knows that there is nothing to place; the code
  // returned is 2 for no room, or whatever the frame or series builder gave.
  createChartTitles(ge, c);
  createChartLegend(ge, c);
  // The body is derived again here, because the inner rectangle may have become smaller since the
  // first pass.
  adjustChartExtent(ge, c);
  if (!chart_has_room_for_body(ge, c)) {
    disposeThing(ge, c->groupThing, 1);
    c->groupThing = nullptr;
    return 2;
  }
  int r = createChartFrame(ge, c);
  if (r) {
    disposeThing(ge, c->groupThing, 1);
    c->groupThing = nullptr;
    return r;
  }
  if (series) r = series(ge, c);
  if (r) {  // a series that cannot be drawn takes the chart's things with it
    disposeThing(ge, c->groupThing, 1);
    c->groupThing = nullptr;
    return r;
  }
  // A group without a single member comes back as null, so a result of 0 does not promise that
  // groupThing is set.
  c->groupThing = tCleanupGroup(ge, c->groupThing);
  return r;
}

// Puts a finished group thing where the chart shows: into its placeholder, in place
// of its previous thing on the current page, or at the end of the paint list. A
// slide's chart with a data sheet shows only in a placeholder; a drawing has none,
// and its chart, data sheet or not, shows on the page (else it could never be drawn).
bool place(GE* ge, Chart* c, thing* previous, thing* placeholder) {
  // Returns true once the thing belongs to a page or placeholder, and false if it is still the
  // chart's. The previous thing is only unhooked here; disposing of it is left to
  // updateChartObject and gRedrawCharts, which may still need it.
  thing* t = c->groupThing;
  if (c->sheet && (placeholder || ge->docKind == 2)) {
    TemplateData* td = gePlaceholder(placeholder);
    if (!td) return false;
    t->flags[1] |= F1_TEMPLATED;
    td->part = t;
    return true;
  }
  GroupData* list = geMembers(ge->paintList);
  for (int i = 0; previous && list && i < list->count; i++)
    if (list->members[i] == previous) {
      // Taking over the same index keeps the chart's position in the paint order, so things drawn
      // above it stay above it.
      list->members[i] = t;
      calcExtents(ge, ge->paintList);
      return true;
    }
  return tAddToPaintList(ge, t, -1, 0) != 0;
}

}  // namespace

// Frees what hangs from the axis, not the axis itself, which sits inside an array. labelCount
// keeps its value, so a reader must test labels before indexing, as the loop here does.
void ch_free_axis_data(GE* ge, ChartAxis* axis) {
  gfree(ge, axis->title);
  axis->title = nullptr;
  for (int i = 0; axis->labels && i < axis->labelCount; i++) gfree(ge, axis->labels[i]);
  gfree(ge, axis->labels);
  axis->labels = nullptr;
  NumberFormat& f = axis->numberFormat;
  for (char** s : {&f.textA, &f.textB, &f.beforeNoonText, &f.afterNoonText, &f.trueText, &f.falseText}) {
    gfree(ge, *s);
    *s = nullptr;
  }
}

// One filled slot is enough to keep the group, and empty slots are not closed up, so members keep
// their slot numbers. A group with nothing in it is disposed of and null is returned, so the
// caller must store the result over its own pointer. A thing that is no group passes through
// unchanged.
thing* tCleanupGroup(GE* ge, thing* t) {
  GroupData* g = geMembers(t);
  if (!g) return t;
  for (int i = 0; i < g->count; i++)
    if (g->members[i]) {
      // If the block cannot be cut down, the larger one simply stays in use; count is unaffected
      // either way.
      if (g->spare > g->count)
        if (auto* cut = static_cast<thing**>(regloc(ge, g->members, sizeof(thing*) * size_t(g->count)))) g->members = cut;
      g->spare = 0;
      calcExtents(ge, t);
      return t;
    }
  disposeThing(ge, t, 1);
  return nullptr;
}

// Meant for an axis that has just been zeroed: the label, title and stack pointers are
// overwritten, not freed. For an index above 0, axis 0 of the same dimension must already be
// filled in, because sizes and attributes are copied from it.
void setAxisDefaults(GE* ge, Chart* c, int dimension, int index, int scale) {
  ChartAxis& a = axesOf(c, dimension)[index];
  a.scale = unsigned(scale) & 7;
  // The first x axis gets position 2, the first y or depth axis 0, and each further axis 1
  // whatever its dimension.
  a.position = index > 0 ? 1 : dimension == 0 ? 2 : 0;
  a.labelFilter = 0;
  a.majorTickLength = 50, a.minorTickLength = 20;
  a.labelCount = 0, a.labels = nullptr, a.labelFlags = nullptr;
  a.title = nullptr;
  a.crossValue = 0.0;
  a.hidden = 0;
  a.autoMax = a.autoMin = a.autoBase = 1;
  a.autoMajor = a.autoMinor = 1;
  a.majorTickStyle = a.minorTickStyle = 2;
  a.titleAlign = a.labelAlign = 1;
  a.labelsChanged = 0;
  a.titleMovesWithAxis = a.labelsMoveWithAxis = 1;
  // Copied from the chart, so the chart's own gap and overlap must be set before its axes are
  // made.
  a.barGap = c->barGap, a.barOverlap = c->barOverlap;
  a.barSeriesCount = a.stackCount = 0;
  a.stackKeys = nullptr;
  a.labelGap = 50;
  setNumberFormatDefaults(ge, &a.numberFormat);
  // The first axis's sizes already include the chart's scale, so a further axis copies them and
  // returns before the scaling below, which would otherwise be applied twice.
  if (index > 0) {
    const ChartAxis& first = axesOf(c, dimension)[0];
    a.labelWidth = first.labelWidth, a.labelHeight = first.labelHeight;
    a.lineAttr = first.lineAttr, a.tickAttr = first.tickAttr;
    a.titleAttr = first.titleAttr, a.tickLabelAttr = first.tickLabelAttr;
    return;
  }
  double s;
  getChartScale(ge, c, c->frame, &s);
  a.labelWidth = scaled(c->defaultLabelWidth, s);
  a.labelHeight = scaled(c->defaultLabelHeight, s);
  a.lineAttr = a.tickAttr = a.tickLabelAttr = a.titleAttr = c->defaultAttr;
  taSet(a.tickLabelAttr, TA_FONT, GetFontIndex(ge, sansFont()));
  // Tick labels start at 10 points and titles at 12, in the units textAttr uses.
  setTextSize(a.tickLabelAttr, getChartTextSize(ge, c, 100000, s, 1), true);
  taSet(a.titleAttr, TA_FONT, GetFontIndex(ge, serifFont()));
  setTextSize(a.titleAttr, getChartTextSize(ge, c, 120000, s, 1), true);
  // The first y axis's title reads upwards while it runs vertically.
  taSet(a.titleAttr, TA_ANGLE, dimension == 1 && is_vert_axis(ge, c, 1) ? kDegrees90 : 0);
}

// Appends one axis. The array may move, so a ChartAxis pointer or reference taken before the call
// must not be used after it. If memory runs out, the old array and count stand and the caller gets
// no sign of it.
void ch_create_axis(GE* ge, Chart* c, int dimension) {
  int32_t& count = countOf(c, dimension);
  ChartAxis*& axes = axesOf(c, dimension);
  // A negative count is treated as no axes, so the new one lands at index 0.
  const int n = std::max(count, int32_t(0));
  auto* grown = static_cast<ChartAxis*>(regloc(ge, axes, sizeof(ChartAxis) * size_t(n + 1)));
  if (!grown) return;
  axes = grown;
  std::memset(static_cast<void*>(&axes[n]), 0, sizeof(ChartAxis));
  count = n + 1;
  const unsigned kind = c->kind;
  int scale;
  if (dimension == 0) {
    // A further x axis shares the scale of the first; only the first takes its scale from the
    // chart kind, for example 3 for kinds 3 and 10, and 0 for a kind not listed.
    if (n > 0) scale = int(axes[0].scale);
    else scale = kind == 2 || kind == 4 ? 1 : kind == 3 || kind == 10 ? 3 : kind == 5 ? 4 : 0;
  } else if (dimension == 1) {
    scale = n > 0 ? int(axes[0].scale) : 1;
  } else {
    scale = kind == 3 || kind == 10 ? 3 : 0;
  }
  setAxisDefaults(ge, c, dimension, n, scale);
  // Replaces the angle set by setAxisDefaults, which knows neither the further axes' side nor a
  // vertical x axis. On a horizontal chart the first x axis gets 90 degrees here, and a second
  // one, at position 1, gets 270.
  if (dimension != 2 && is_vert_axis(ge, c, dimension))
    taSet(axes[n].titleAttr, TA_ANGLE, axes[n].position == 1 ? kDegrees270 : kDegrees90);
}

// Counts afresh on every build, so nothing from the previous series survives. Results go to the x
// axes only: barSeriesCount for series that take a bar each, stackCount and stackKeys for the
// distinct stacks. Three series of type 10 with keys 1, 1 and 2 give a stackCount of 2.
void ch_count_stacks(GE* ge, Chart* c) {
  for (int i = 0; c->xAxes && i < c->xAxisCount; i++) {
    ChartAxis& a = c->xAxes[i];
    a.barSeriesCount = a.stackCount = 0;
    gfree(ge, a.stackKeys);
    a.stackKeys = nullptr;
  }
  auto addKey = [ge](ChartAxis& a, int32_t key) {
    for (int k = 0; k < a.stackCount; k++)
      if (a.stackKeys[k] == key) return;
    // The count rises only after the array has grown, so it never exceeds the keys stored; a key
    // that finds no memory is left out.
    auto* grown = static_cast<int32_t*>(regloc(ge, a.stackKeys, sizeof(int32_t) * size_t(a.stackCount + 1)));
    if (!grown) return;
    a.stackKeys = grown;
    a.stackKeys[a.stackCount++] = key;
  };
  for (int g = 0; g < c->groupCount; g++) {
    const ChartGroup& s = c->groups[g];
    // A series bound to no existing axis is passed over, as its index would reach outside the
    // array.
    if (!c->xAxes || s.xAxisIndex < 0 || s.xAxisIndex >= c->xAxisCount) continue;
    ChartAxis& a = c->xAxes[s.xAxisIndex];
    const unsigned t = s.seriesType;
    // Kind 5 reads the types differently: type 7 is a bar of its own and any other type joins a
    // stack.
    if (c->kind == 5) {
      if (t == 7) a.barSeriesCount++;
      else addKey(a, s.stackKey);
    } else if (t == 2 || t == 3 || t == 4 || t == 11) {
      a.barSeriesCount++;
    } else if (t == 10 || t == 18) {
      addKey(a, s.stackKey);
    }
  }
}

// Needs frame and defaultAttr set beforehand, since the scale comes from one and the text
// attributes are copies of the other. Pointers are overwritten without being freed, so it suits a
// new record, not one in use.
void setChartDefaults(GE* ge, Chart* c) {
  double s;
  getChartScale(ge, c, c->frame, &s);
  c->kind = c->oldKind = 2;
  c->horizontal = c->oldHorizontal = 0;
  c->title = c->subtitle = c->footer = nullptr;
  for (int32_t* off : {c->titleOffset, c->subtitleOffset, c->footerOffset}) off[0] = off[1] = 0;
  for (int32_t& m : c->margin) m = scaled(250, s);
  c->titleAlign = c->subtitleAlign = 1;
  c->footerAlign = 0;
  c->titleRoom = c->subtitleRoom = c->footerRoom = 1;
  c->titleAttr = textAttr(ge, c, serifFont(), 18, true, false, true, s);
  c->subtitleAttr = textAttr(ge, c, sansFont(), 14, true, false, true, s);
  c->footerAttr = textAttr(ge, c, sansFont(), 10, false, true, true, s);
  c->frameBack = 1;
  c->frameTop = c->frameBottom = c->frameLeft = c->frameRight = c->frameFront = 0;
  c->majorHorzGridShown = c->minorHorzGridShown = c->majorVertGridShown = 0;
  c->minorVertGridShown = c->majorDepthGridShown = c->minorDepthGridShown = 0;
  for (ThingAttr* a : {&c->majorHorzGridAttr, &c->minorHorzGridAttr, &c->majorVertGridAttr, &c->minorVertGridAttr,
                       &c->majorDepthGridAttr, &c->minorDepthGridAttr})
    *a = c->defaultAttr;
  c->defaultLabelWidth = 1000, c->defaultLabelHeight = 500;
  ChartLegend& l = c->legend;
  l.hidden = 0, l.reserveWidth = 1, l.reserveHeight = 0, l.labelFirst = 0, l.columnMajor = 0, l.autoMargins = 1;
  l.horzAlign = 2, l.vertAlign = 0, l.titleAlign = 1;
  l.offsetX = l.offsetY = 0;
  l.lineCount = 1;
  for (int32_t& m : l.margins) m = scaled(100, s);
  l.title = nullptr;
  l.titleAttr = textAttr(ge, c, sansFont(), 10, false, false, true, s);
  l.labelAttr = textAttr(ge, c, sansFont(), 10, false, false, false, s);
  l.boxAttr = c->defaultAttr;
  c->threeD = 0, c->perspective = 0, c->rotation = -45, c->elevation = -10, c->depthPercent = 50, c->rightAngle = 1;
  // The first half of the table names the current view settings and the second half their old
  // counterparts, so a new chart starts with no difference between the two.
  for (int k = 0; k < kChart3DWords / 2; k++) c->*kChart3D[k + kChart3DWords / 2] = c->*kChart3D[k];
  c->groupCount = 0, c->groups = nullptr;
  c->chartInfo = 0;
  c->barGap = 25.0, c->barOverlap = 0.0;
  c->pieStartAngle = 0;
  c->nullFormat = 1;
  const int scales[3] = {0, 1, 0};
  for (int d = 0; d < 3; d++) {
    ChartAxis*& axes = axesOf(c, d);
    axes = static_cast<ChartAxis*>(gloc(ge, sizeof(ChartAxis)));
    // An axis that could not be allocated is recorded as count 0, which makes createChart try
    // again through ch_create_axis.
    countOf(c, d) = axes ? 1 : 0;
    if (!axes) continue;
    std::memset(static_cast<void*>(axes), 0, sizeof(ChartAxis));
    setAxisDefaults(ge, c, d, 0, scales[d]);
  }
  if (c->yAxes) taSet(c->yAxes[0].titleAttr, TA_ANGLE, kDegrees90);
  if (ge->docKind == 2)
    if (ColorScheme* scheme = getColorScheme(ge)) chartAttrColorScheme(ge, c, scheme, nullptr, 0);
  c->sheetOrientation = 0;
  c->isNew = 1;
}

// The comparison is strict: a body whose opposite edges coincide has no room.
int chart_has_room_for_body(GE*, Chart* c) { return c->body[0] < c->body[2] && c->body[1] < c->body[3]; }

// The inner rectangle can only shrink here, so room already taken from it survives repeated calls.
// With a frame of 0..10000 and margins of 250 it becomes 250..9750, but a right edge already moved
// in to 8000 stays at 8000.
void adjustChartExtent(GE* ge, Chart* c) {
  c->inner[0] = std::max(c->inner[0], c->frame[0] + c->margin[0]);
  c->inner[1] = std::max(c->inner[1], c->frame[1] + c->margin[1]);
  c->inner[2] = std::min(c->inner[2], c->frame[2] - c->margin[2]);
  c->inner[3] = std::min(c->inner[3], c->frame[3] - c->margin[3]);
  // The edges are put in order, so that the body's width and height are not negative even where
  // the inner edges have crossed.
  c->body[0] = std::min(c->inner[0], c->inner[2]), c->body[2] = std::max(c->inner[0], c->inner[2]);
  c->body[1] = std::min(c->inner[1], c->inner[3]), c->body[3] = std::max(c->inner[1], c->inner[3]);
  // A flat chart has no depth. The freely rotated view is fitted before the width and height are
  // adjusted, while the right-angled one gets its view volume afterwards, from the adjusted body.
  if (!c->threeD) c->bodyDepth = 0;
  else if (!c->rightAngle) fitRotatedBody(ge, c);
  adjustBodyWidth(ge, c);
  adjustBodyHeight(ge, c);
  if (c->threeD && c->rightAngle) adjustViewVolume(ge, c);
}

// Title and subtitle are stacked downwards from the top margin by a running y, and the footer is
// placed on its own from the bottom of the frame.
void createChartTitles(GE* ge, Chart* c) {
  constexpr int kTitle = 18, kSubtitle = 19, kFooter = 20;
  const int32_t width = c->body[2] - c->body[0] + 1;
  int32_t y = c->frame[1] + c->margin[1];
  auto heading = [&](const char* text, const ThingAttr& attr, unsigned align, const int32_t* offset, int code,
                     uint8_t flag) {
    // An absent heading returns before y moves, so a subtitle without a title takes the title's
    // place.
    if (!present(text)) return;
    thing* t = textBoxAt(ge, text, attr, width, c->body[0], y);
    if (!t) return;
    int32_t h;
    // The box was made at body[0], so h is a shift and not a position: centred on the inner
    // rectangle, flush with the body's right edge, or moved to the left edge of the frame.
    if (align == 1) h = (c->inner[0] + c->inner[2]) / 2 - (t->extent.left + t->extent.right) / 2;
    else if (align == 2) h = c->body[2] - t->extent.right;
    else h = c->frame[0] - c->body[0];
    // The gap above a heading follows its text size: 180000 gives 125.
    const int32_t g = attr.w[TA_SIZE] / 1440;
    shiftThing(ge, t, h + offset[0], g + offset[1]);
    // The user's offset is left out of y, so dragging the title does not push the subtitle along.
    y += g + (t->extent.bottom - t->extent.top);
    t->flags[2] |= F2_CHART_PART | flag;
    putInSlot(ge, c, code, 0, t);
  };
  heading(c->title, c->titleAttr, c->titleAlign, c->titleOffset, kTitle, F2_ISA_TITLE);
  heading(c->subtitle, c->subtitleAttr, c->subtitleAlign, c->subtitleOffset, kSubtitle, F2_ISA_SUBTITLE);
  if (!present(c->footer)) return;
  thing* t = textBoxAt(ge, c->footer, c->footerAttr, width, c->body[0], c->frame[3] - c->margin[3]);
  if (!t) return;
  int32_t x = 0;
  if (c->footerAlign == 1) x = (c->body[0] + c->body[2]) / 2 - (t->extent.left + t->extent.right) / 2;
  else if (c->footerAlign == 2) x = c->body[2] - t->extent.right;
  // The box was made with its top at the margin line; this lifts it until its bottom sits just
  // inside the frame. For a text size of 100000 the gap is 69, which puts the bottom at frame[3] -
  // 70 before the footer's own offset is added.
  const int32_t dy = -c->footerAttr.w[TA_SIZE] / 1440 + t->extent.top + c->footerOffset[1] + c->margin[3] -
                     t->extent.bottom - 1;
  shiftThing(ge, t, x + c->footerOffset[0], dy);
  t->flags[2] |= F2_CHART_PART | F2_ISA_FOOTER;
  putInSlot(ge, c, kFooter, 0, t);
}

int createPercentChart(GE* ge, Chart* c) { return buildFramed(ge, c, createPercentData); }
int createCatValChart(GE* ge, Chart* c) { return buildFramed(ge, c, createCatValData); }
int createValValChart(GE* ge, Chart* c) { return buildFramed(ge, c, createValValData); }
int createHistoChart(GE* ge, Chart* c) { return buildFramed(ge, c, createHistoData); }
int createStrValChart(GE* ge, Chart* c) { return buildFramed(ge, c, createStrValData); }
int createSurfaceChart(GE* ge, Chart* c) { return buildFramed(ge, c, createSurfaceData); }

// A spider chart has no frame: the titles and legend take their room and the plot
// area is whatever is left.
int createSpiderChart(GE* ge, Chart* c) {
  createChartTitles(ge, c);
  adjustChartExtent(ge, c);
  adjustChartExtent(ge, c);
  c->groupThing = tCleanupGroup(ge, c->groupThing);
  return 0;
}

// Percentage strata alone make a strata chart, their category axes strata axes.
int createCentValChart(GE* ge, Chart* c) {
  // One series of another type is enough to fall back to the category chart, and so is having no
  // series at all. The scale change from 6 to 4 is written to the record, so it outlasts this
  // build.
  bool strata = c->groupCount > 0;
  for (int i = 0; strata && i < c->groupCount; i++) strata = c->groups[i].seriesType == 19;
  if (!strata) return createCatValChart(ge, c);
  for (int i = 0; c->xAxes && i < c->xAxisCount; i++)
    if (c->xAxes[i].scale == 6) c->xAxes[i].scale = 4;
  return createStrValChart(ge, c);
}

// Builds the group thing and hands it to place. The result is 0 when built, 1 for an unknown kind,
// and 2 for lack of room or memory, unless a frame or series builder returns a code of its own.
// Disposing of the previous thing is the caller's task.
int createChart(GE* ge, Chart* c, int index, thing* previous, thing* placeholder) {
  // Tested before anything is allocated or changed, so a frame smaller than its margins leaves the
  // record untouched.
  if (c->frame[0] + c->margin[0] >= c->frame[2] - c->margin[2] ||
      c->frame[1] + c->margin[1] >= c->frame[3] - c->margin[3])
    return 2;
  // The axes must exist before the stacks are counted, because the counts are stored in the x
  // axes.
  for (int d = 0; d < 3; d++)
    if (countOf(c, d) <= 0) ch_create_axis(ge, c, d);
  ch_count_stacks(ge, c);
  // Starts again from the whole frame. As adjustChartExtent only shrinks this rectangle, keeping
  // the last build's values would make the plot smaller with every rebuild.
  std::memcpy(c->inner, c->frame, sizeof c->inner);
  thing* group = makeThing(ge, GROUP, &c->defaultAttr);
  if (!group) return 2;
  group->flags[2] |= F2_CHART_PART;
  GroupData* g = geMembers(group);
  const int slots = ch_new_size(ge, c);
  g->members = static_cast<thing**>(gloc(ge, sizeof(thing*) * size_t(slots)));
  if (!g->members) {
    disposeThing(ge, group, 1);
    return 2;
  }
  // Parts are put into numbered slots and many may stay unused; tCleanupGroup tells those apart by
  // their null pointers.
  std::memset(g->members, 0, sizeof(thing*) * size_t(slots));
  g->count = slots;
  c->groupThing = group;
  char* message = adjustAxesMinMax(ge, c);
  adjustChartExtent(ge, c);
  int result;
  switch (c->kind) {
    case 0: result = createPercentChart(ge, c); break;
    case 1: result = createCatValChart(ge, c); break;
    case 2: result = createValValChart(ge, c); break;
    case 3: case 10: result = createHistoChart(ge, c); break;
    case 4: result = createSpiderChart(ge, c); break;
    case 6: result = createSurfaceChart(ge, c); break;
    case 7: result = createCentValChart(ge, c); break;
    case 5: case 8: case 9: result = createStrValChart(ge, c); break;
    default:
      disposeThing(ge, c->groupThing, 1);
      c->groupThing = nullptr;
      result = 1;
  }
  addErrStringToChart(ge, c, message);
  gfree(ge, message);
  // Null after a failed build or an empty one; in both cases the thing shown before stays where it
  // is.
  if (c->groupThing) {
    // Stored one higher than the index so that 0 can mean no chart; updateChartObject turns away
    // references below 1.
    c->groupThing->chartRef = index + 1;
    c->isNew = 0;
    // Once placed the thing belongs to its page or placeholder.
    if (place(ge, c, previous, placeholder)) c->groupThing = nullptr;
  }
  return result;
}

// Sizes are stored already scaled, so they are multiplied by the ratio of the scales: from 1.0 to
// 1.5, a margin of 250 becomes 375. The old scale must not be zero. Equal scales return before the
// chart is marked for a rebuild.
void rescaleChart(GE* ge, Chart* c, double oldScale, double newScale) {
  if (oldScale == newScale) return;
  c->needsRebuild = 1;
  const double r = newScale / oldScale;
  for (int32_t& m : c->margin) m = scaled(m, r);
  for (ThingAttr* a : {&c->titleAttr, &c->subtitleAttr, &c->footerAttr}) rescaleText(ge, c, *a, r);
  for (int32_t& m : c->legend.margins) m = scaled(m, r);
  rescaleText(ge, c, c->legend.titleAttr, r);
  rescaleText(ge, c, c->legend.labelAttr, r);
  for (int d = 0; d < 3; d++)
    for (int i = 0; axesOf(c, d) && i < countOf(c, d); i++) {
      ChartAxis& a = axesOf(c, d)[i];
      a.labelWidth = scaled(a.labelWidth, r);
      a.labelHeight = scaled(a.labelHeight, r);
      rescaleText(ge, c, a.titleAttr, r);
      rescaleText(ge, c, a.tickLabelAttr, r);
    }
}

// Returns 1 if the size is unchanged, moved or not, and 0 if it differs.
int checkForChartScaling(GE* ge, Chart* c, const int32_t* rect) {
  if (std::memcmp(rect, c->frame, sizeof c->frame) == 0) return 1;
  const bool sameSize = rect[2] - rect[0] == c->frame[2] - c->frame[0] && rect[3] - rect[1] == c->frame[3] - c->frame[1];
  if (!sameSize) {
    double from, to;
    getChartScale(ge, c, c->frame, &from);
    getChartScale(ge, c, rect, &to);
    rescaleChart(ge, c, from, to);
  }
  // The frame is replaced last, since the old scale has to be measured from the old one.
  std::memcpy(c->frame, rect, sizeof c->frame);
  return sameSize ? 1 : 0;
}

// Records the kind, view, axis counts and series as they were last built, to be compared with
// later edits. Call it only after a successful build.
void ch_save_old_state(GE* ge, Chart* c) {
  c->oldKind = c->kind;
  for (int k = 0; k < kChart3DWords / 2; k++) c->*kChart3D[k + kChart3DWords / 2] = c->*kChart3D[k];
  c->oldHorizontal = c->horizontal;
  c->oldXAxisCount = c->xAxisCount, c->oldYAxisCount = c->yAxisCount, c->oldZAxisCount = c->zAxisCount;
  if (c->groupCount <= 0) {
    gfree(ge, c->oldGroups);
    c->oldGroups = nullptr;
  } else {
    auto* grown = static_cast<ChartOldGroup*>(regloc(ge, c->oldGroups, sizeof(ChartOldGroup) * size_t(c->groupCount)));
    // Returning here also leaves oldGroupCount alone, so the count still matches the array that
    // was kept.
    if (!grown) return;  // the old series stay as they were
    c->oldGroups = grown;
  }
  c->oldGroupCount = c->groupCount;
  for (int i = 0; i < c->groupCount; i++) {
    ChartGroup& g = c->groups[i];
    c->oldGroups[i] = {0, g.dataCount, int32_t(g.seriesType), g.stackKey, g.xAxisIndex};
    // Ties the series to its entry in oldGroups, so it can still be matched after series are
    // inserted, removed or reordered.
    g.oldIndex = i;
    g.isNewGroup = 0;
  }
}

// Returns 1 for a thing that refers to no chart, otherwise the result of createChart. The order
// matters: rescale, build, copy attributes from the old thing, dispose of it, then save the state.
int updateChartObject(GE* ge, thing* chartThing, const int32_t* rect) {
  if (!chartThing || chartThing->chartRef < 1 || chartThing->chartRef > ge->chartCount) return 1;
  const int index = chartThing->chartRef - 1;
  Chart* c = &ge->charts[index];
  int32_t oldFrame[4];
  // checkForChartScaling overwrites the frame, so the old one is kept here to be put back if the
  // build fails.
  std::memcpy(oldFrame, c->frame, sizeof oldFrame);
  const int moved = checkForChartScaling(ge, c, rect);
  int page;
  thing* shown = findChartObject(ge, index, &page);
  thing* placeholder = nullptr;
  // In a placeholder the chart is its part: from here on shown is the chart's own thing and
  // placeholder the thing around it.
  if (TemplateData* td = gePlaceholder(shown)) placeholder = shown, shown = td->part;
  const bool slides = ge->docKind == 2;
  // A slide's chart is built without a background fill of its own.
  if (slides) c->defaultAttr.w[TA_FILL_TYPE] = c->defaultAttr.w[TA_FILL_PAT] = 0;
  const int result = createChart(ge, c, index, shown, placeholder);
  c = &ge->charts[index];
  if (result != 0) {
    std::memcpy(c->frame, oldFrame, sizeof oldFrame);
    chartHooks().vectToWin(ge, &chartThing->extent.left);
    return result;
  }
  thing* now = findChartObject(ge, index, &page);
  if (TemplateData* td = gePlaceholder(now)) now = td->part;
  if (shown && now && now != shown) {
    // The attributes are read from the old thing, so it may be disposed of only after this copy.
    copyChartAttrs(ge, c, shown, now, moved);
    disposeThing(ge, shown, 1);
  }
  ch_save_old_state(ge, c);
  if (slides) c->defaultAttr.w[TA_FILL_PAT] = ge->curAttr.w[TA_FILL_PAT], c->defaultAttr.w[TA_FILL_TYPE] = ge->curAttr.w[TA_FILL_TYPE];
  // Rescaling marks the chart for a rebuild; that has just happened, and a flag left set would
  // make gRedrawCharts build it again.
  c->needsRebuild = 0;
  geHooks().gePokeDialogs(ge, kPokeChartUpdated, nullptr);
  return 0;
}

void gRedrawCharts(GE* ge) {
  for (int i = 0; i < ge->chartCount; i++) {
    if (!ge->charts[i].needsRebuild) continue;
    const int32_t zoomX = ge->zoomX, zoomY = ge->zoomY;
    // Charts are built at a fixed zoom of 1000, and the user's zoom is put back whether or not the
    // build succeeds.
    ge->zoomX = ge->zoomY = 1000;
    int page;
    thing* shown = findChartObject(ge, i, &page);
    thing* placeholder = nullptr;
    if (TemplateData* td = gePlaceholder(shown)) placeholder = shown, shown = td->part;
    const int result = createChart(ge, &ge->charts[i], i, shown, placeholder);
    if (result == 0) {
      ch_save_old_state(ge, &ge->charts[i]);
      // The thing shown before goes once the rebuilt one has taken its place.
      thing* now = findChartObject(ge, i, &page);
      if (TemplateData* td = gePlaceholder(now)) now = td->part;
      // If the build produced no thing, the search finds the old one again; comparing the two
      // keeps it from being disposed of while it is still shown.
      if (shown && now != shown) disposeThing(ge, shown, 1);
    }
    ge->zoomX = zoomX, ge->zoomY = zoomY;
    // Cleared after a failure too, so a chart that cannot be built is not tried again until
    // something marks it.
    ge->charts[i].needsRebuild = 0;
  }
}

namespace {

// The copy belongs to the caller, who frees it with gfree; null means that memory ran out. The
// source must not be null.
char* copyOf(GE* ge, const char* s) {
  auto* out = static_cast<char*>(gloc(ge, std::strlen(s) + 1));
  if (out) std::strcpy(out, s);
  return out;
}

// A new file of the temporary directory that only its owner may read, holding the
// bytes; its path (the document's), or null with nothing left behind.
char* writeTemporary(GE* ge, const char* bytes, size_t length) {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkstemp replaces the trailing X's in this string, so name
  // holds the real path only after the call.
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/chXXXXXXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  size_t done = 0;
  while (done < length) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped, and an
    // error or no progress ends it.
    const ssize_t n = write(fd, bytes + done, length - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  // Some write errors are reported only by close, so its result counts as much as the number of
  // bytes written.
  if (close(fd) != 0 || done < length) {
    unlink(name.c_str());
    return nullptr;
  }
  char* path = copyOf(ge, name.c_str());
  // Without the path nobody could find the file to delete it, so it goes now.
  if (!path) unlink(name.c_str());
  return path;
}

}  // namespace

// Returns 0 with a null path for a chart that has no link, so callers must check the path as well
// as the result. The path is the caller's to free, and when temporary is 1 the file is the
// caller's to delete.
int grChartGetPathname(GE* ge, Chart* c, char** path, int* temporary) {
  *path = nullptr;
  *temporary = 0;
  if (c->linkKind == 1) {
    // This kind of link counts from 1, so linkIndex 1 is links[0], whereas the embedded kind below
    // counts from 0.
    const int entry = c->linkIndex - 1;
    if (entry < 0 || entry >= ge->linkCount || !ge->links || !ge->links[entry].name) return 1;
    *path = copyOf(ge, ge->links[entry].name);
    return *path ? 0 : 1;
  }
  if (c->linkKind != 2) return 0;
  if (c->linkIndex < 0 || c->linkIndex >= ge->embedCount || !ge->embeds) return 1;
  // The embedded data is a string: it ends at its first zero byte, and a null one gives an empty
  // file.
  const char* data = ge->embeds[c->linkIndex].link.name;
  *path = writeTemporary(ge, data ? data : "", data ? std::strlen(data) : 0);
  if (!*path) return 1;
  *temporary = 1;
  return 0;
}

// Rewrites each series' attributes for the current value of threeD, so that must be set first.
// Markers and arrowheads are dropped in both directions and do not come back when the view is
// switched back.
void resetAttrsFor3D(GE*, Chart* c, int) {
  for (int i = 0; i < c->groupCount; i++) {
    ChartGroup& s = c->groups[i];
    ThingAttr& a = s.dataAttr;
    a.w[TA_MARKER] = a.w[TA_L_ARROW] = a.w[TA_R_ARROW] = 0;
    const unsigned t = s.seriesType;
    const bool lines = t == 0 || t == 1 || t == 5, highLow = t == 6 || t == 9 || t == 13 || t == 14 || t == 16 || t == 17;
    if (c->threeD) {
      a.w[TA_THICKNESS] = 1;
      // Lines, curves, bubbles and high-low series become solid bodies.
      if (lines || highLow) a.w[TA_FILL_TYPE] = 5, a.w[TA_FILL_PAT] = 1000;
    } else if (lines || highLow) {
      // In a flat chart, lines keep a thickness of 1 and high-low series get 0, and both lose the
      // solid fill given in 3D. The remaining types keep their fill in either view.
      a.w[TA_THICKNESS] = lines ? 1 : 0;
      a.w[TA_FILL_TYPE] = a.w[TA_FILL_PAT] = 0;
    } else {
      a.w[TA_THICKNESS] = 1;
    }
  }
}
