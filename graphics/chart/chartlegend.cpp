// The legend: a sample in each series' attributes beside the series' label, laid
// out by rows or columns in a box under an optional title, placed in the chart's
// inner area and, when asked, taking its room from the plot area.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "chart.h"
#include "chartthings.h"
#include "gedoc.h"
#include "series.h"

using namespace chartthings;

namespace {

constexpr int kLegend = 21;

// The thin, unstyled stroke that the high-low marks are drawn with: a thick or dashed series line,
// its markers and its arrowheads would blur ticks only a quarter of the sample long.
ThingAttr plain(const ThingAttr& data) {
  ThingAttr a = data;
  a.w[TA_THICKNESS] = 1;
  a.w[TA_MARKER] = a.w[TA_L_ARROW] = a.w[TA_R_ARROW] = a.w[TA_STYLE] = 0;
  return a;
}
ThingAttr solid(const ThingAttr& a) {
  ThingAttr s = a;
  taSet(s, TA_FILL_TYPE, 5);
  taSet(s, TA_FILL_PAT, 1000);
  return s;
}

thing* line(GE* ge, const ThingAttr& a, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const Point p[2] = {{x0, y0}, {x1, y1}};
  return pathThing(ge, LINE, a, p, 2);
}
// The first corner is repeated as the fifth point to close the outline. Callers that need an exact
// size set the extent themselves afterwards.
thing* box(GE* ge, int kind, const ThingAttr& a, int32_t l, int32_t t, int32_t r, int32_t b) {
  const Point p[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
  return pathThing(ge, kind, a, p, 5);
}

// A sample group of the given members, its attributes those of the series.
thing* sampleGroup(GE* ge, const ThingAttr& data, std::initializer_list<thing*> members) {
  thing* g = newGroup(ge, data, int(members.size()));
  for (thing* m : members) appendMember(ge, g, m);
  if (g) {
    g->flags[1] |= F1_TOP_ATTR;
    calcExtents(ge, g);
  }
  return g;
}

bool hasText(const char* s) { return s && s[0]; }

// Picks the shape createLegSample draws. The box test comes first, so a series of type 0 gives a
// line sample (2) in a flat chart but a square (1) in a 3D one.
int sampleKind(GE* ge, Chart* c, int type) {
  if (legend_needs_a_box(ge, c, type)) return 1;
  switch (type) {
    case 0: case 1: case 15: return 2;
    case 4: case 11: return 3;
    case 5: return 4;
    case 6: return 7;
    case 9: return 8;
    case 13: return 5;
    case 14: return 6;
    case 16: return 9;
    default: return 1;
  }
}

// A text box moved so that its extents start at the origin.
thing* atOrigin(GE* ge, thing* t) {
  if (t) shiftThing(ge, t, -t->extent.left, -t->extent.top);
  return t;
}

int32_t width(const Extent& e) { return e.right - e.left; }
int32_t height(const Extent& e) { return e.bottom - e.top; }

}  // namespace

// Only the five lower-case letters g, j, p, q and y count; null or empty text gives 0.
int has_descent(const char* text) {
  for (const char* p = text; p && *p; p++)
    if (std::strchr("gjpqy", *p)) return 1;
  return 0;
}

// The chart decides before the series: a 3D chart, or one of the listed kinds, answers 1 for every
// type. For sampleKind the type list changes nothing, as those types reach its default of 1
// anyway.
int legend_needs_a_box(GE*, Chart* c, int type) {
  if (c->threeD) return 1;
  const unsigned k = c->kind;
  if (k == 0 || k == 3 || k == 5 || k == 6 || k == 10) return 1;
  for (int t : {2, 3, 7, 8, 10, 12, 18, 19})
    if (type == t) return 1;
  return 0;
}

thing* createLegSample(GE* ge, Chart* c, int series, int32_t size) {
  ChartGroup& g = c->groups[series];
  const int32_t shadow = g.dataAttr.w[TA_SHADOW_TYPE];
  // The shadow is switched off in the series' own record, so that the copy taken next has none,
  // and is put back just before the single return. A return added in between would leave the
  // series without its shadow.
  g.dataAttr.w[TA_SHADOW_TYPE] = 0;
  const ThingAttr data = g.dataAttr;
  // All samples are drawn on a size by size square from its half, quarter and third. A size of 240
  // gives h 120, q 60 and t 80.
  const int32_t v = size, h = v / 2, q = v / 4, t = v / 3;
  thing* s = nullptr;
  switch (sampleKind(ge, c, int(g.seriesType))) {
    // Two members share the work: the full-width line carries the stroke without marker or arrows,
    // and a line of no length at the centre carries the marker with no thickness. pushDown relies
    // on this order.
    case 2: {
      ThingAttr bare = data, dot = data;
      bare.w[TA_MARKER] = bare.w[TA_L_ARROW] = bare.w[TA_R_ARROW] = 0;
      dot.w[TA_THICKNESS] = 0;
      s = sampleGroup(ge, data, {line(ge, bare, 0, h, v, h), line(ge, dot, h, h, h, h)});
      break;
    }
    case 4:
      s = box(ge, ELLIPSE, data, 0, 0, v, v);
      if (s && s->data) {
        auto* e = static_cast<EllData*>(s->data);
        e->sides = 0, e->startAngle = 0, e->endAngle = 3600;
      }
      break;
    // An upright stroke with the top tick to the left and the bottom tick to the right; for a size
    // of 240 they run from x 60 to 120 and from 120 to 180.
    case 5: {
      const ThingAttr p = plain(data);
      s = sampleGroup(ge, data, {line(ge, p, h, 0, h, v), line(ge, p, q, 0, h, 0), line(ge, p, h, v, 3 * q, v)});
      break;
    }
    case 6: {
      const ThingAttr p = plain(data);
      s = sampleGroup(ge, data, {line(ge, p, h, 0, h, v), line(ge, p, q, 0, 3 * q, 0), line(ge, p, q, v, 3 * q, v)});
      break;
    }
    case 7: {
      const ThingAttr p = plain(data);
      s = sampleGroup(ge, data,
                      {line(ge, p, h, 0, h, v), line(ge, p, q, q, h, q), line(ge, p, h, 3 * q, 3 * q, 3 * q)});
      break;
    }
    // The box must stay the fourth member, since pushDown makes the member at index 3 solid. For a
    // size of 240 it covers 60 to 180 across and 80 to 160 down.
    case 8: {
      const ThingAttr p = plain(data);
      s = sampleGroup(ge, data,
                      {line(ge, p, h, 0, h, v), line(ge, p, q, 0, 3 * q, 0), line(ge, p, q, v, 3 * q, v),
                       box(ge, RECTANGLE, solid(p), q, t, 3 * q, 2 * t)});
      break;
    }
    case 9: {
      const ThingAttr p = plain(data);
      s = sampleGroup(ge, data, {line(ge, p, h, 0, h, v), box(ge, RECTANGLE, solid(p), q, t, 3 * q, 2 * t)});
      break;
    }
    case 3:  // the custom bar's picture, or a square without it
      if (const thing* picture = extractUDOThing(ge, g.pictureName)) {
        thing* copy = ch_picture_copy(ge, picture, v, v);
        if (copy) shiftThing(ge, copy, -copy->extent.left, -copy->extent.top);
        s = sampleGroup(ge, data, {copy});
        break;
      }
      [[fallthrough]];
    default:
      s = box(ge, RECTANGLE, data, 0, 0, v, v);
  }
  // Box samples count as exactly size by size, whatever their outline, because the legend's layout
  // measures entries by their extents.
  if (s && (s->kind == RECTANGLE || s->kind == ELLIPSE)) s->extent = {0, 0, v, v};
  g.dataAttr.w[TA_SHADOW_TYPE] = shadow;
  return s;
}

namespace {

// A sample group's own attributes pushed down to its members (more than `least` of
// them), plain for the high-low marks, the last of four a solid box.
void pushDown(GE* ge, thing* sample, int least, int kind) {
  GroupData* g = geMembers(sample);
  if (!g || g->count <= least) return;
  const ThingAttr& own = sample->attr;
  for (int i = 0; i < g->count; i++) {
    thing* m = g->members[i];
    if (!m) continue;
    // Repeats the split made in createLegSample: the first member keeps the stroke, the other
    // keeps the marker.
    if (kind == 2) {
      m->attr = own;
      if (i == 0) m->attr.w[TA_MARKER] = m->attr.w[TA_L_ARROW] = m->attr.w[TA_R_ARROW] = 0;
      else m->attr.w[TA_THICKNESS] = 0;
    } else {
      m->attr = kind == 8 && i == 3 ? solid(plain(own)) : plain(own);
    }
    calcExtents(ge, m);
  }
  calcExtents(ge, sample);
}

}  // namespace

// The limits 1, 2 and 3 here and below are one less than the members these samples are built with,
// so a sample with fewer is left untouched.
void attrLegS2(GE* ge, Chart*, thing* sample) { pushDown(ge, sample, 1, 2); }
void attrLegS5(GE* ge, Chart*, thing* sample) { pushDown(ge, sample, 2, 5); }
void attrLegS8(GE* ge, Chart*, thing* sample) { pushDown(ge, sample, 3, 8); }

void resetLegAttr(GE* ge, Chart* c, int type, thing* sample) {
  if (type == 0 || type == 1) attrLegS2(ge, c, sample);
  else if (type == 6 || type == 13 || type == 14) attrLegS5(ge, c, sample);
  else if (type == 9) attrLegS8(ge, c, sample);
}

// Gives null without a title, and the layout then reserves no height for one.
thing* createLegTitle(GE* ge, Chart* c) {
  if (!hasText(c->legend.title)) return nullptr;
  thing* t = textBox(ge, c->legend.title, c->legend.titleAttr, c->inner[2] - c->inner[0]);
  if (t) t->flags[2] |= F2_ISA_LEGEND;  // a legend text
  return atOrigin(ge, t);
}

thing* createLegLabel(GE* ge, Chart* c, int series) {
  const ChartGroup& g = c->groups[series];
  const char* text = hasText(g.legendLabel) ? g.legendLabel : g.name;
  thing* t = textBox(ge, text, c->legend.labelAttr, c->inner[2] - c->inner[0]);
  if (!t) return nullptr;
  t->flags[2] |= F2_ISA_LEGEND;
  // A label with descenders sits lower, so that their baselines line up.
  if (has_descent(text)) {
    // Only the extent moves up, so atOrigin then pushes the text itself down by d. With a line
    // space of 240, d is 60: an extent of 0 to 240 becomes -60 to 180, and the shift of 60
    // restores it with the text 60 lower.
    const int32_t d = c->legend.labelAttr.w[TA_L_SPACE] / 4;
    t->extent.top -= d, t->extent.bottom -= d;
  }
  return atOrigin(ge, t);
}

void createChartLegend(GE* ge, Chart* c) {
  ChartLegend& l = c->legend;
  const int n = c->groupCount;
  if (l.hidden || n <= 0 || !c->groups) return;
  // Automatic margins are 72 percent of the label line space and overwrite the record's own: 240
  // gives 172, the fraction dropped. In use they are 0 top, 1 bottom, 2 left, 3 right, 4 between
  // rows and 5 between columns.
  if (l.autoMargins)
    for (int32_t& m : l.margins) m = int32_t(int64_t(l.labelAttr.w[TA_L_SPACE]) * 7200 / 10000);
  const int32_t* m = l.margins;
  thing* legend = newGroup(ge, l.boxAttr, n + 3);
  GroupData* lg = geMembers(legend);
  if (!lg) return;
  // Members are stored by index and out of order: 0 the frame, 1 the title, 2 the labels, 3
  // onwards the samples. The slots start as null because the frame comes last, once the layout has
  // given its size.
  std::memset(lg->members, 0, sizeof(thing*) * size_t(n + 3));
  lg->count = n + 3;
  thing* title = createLegTitle(ge, c);
  lg->members[1] = title;
  // The top margin is used twice with a title, above it and again between it and the entries.
  const int32_t TH = title ? height(title->extent) + m[0] : 0;
  const int32_t v = l.labelAttr.w[TA_L_SPACE];
  // Entries of sample and label; the widest label.
  std::vector<thing*> samples(static_cast<size_t>(n), nullptr), labels(static_cast<size_t>(n), nullptr);
  int32_t W = 0;
  for (int i = 0; i < n; i++) {
    samples[size_t(i)] = createLegSample(ge, c, i, v);
    labels[size_t(i)] = createLegLabel(ge, c, i);
    if (labels[size_t(i)]) W = std::max(W, width(labels[size_t(i)]->extent));
  }
  std::vector<Extent> entry(static_cast<size_t>(n), Extent{});
  int32_t F = 0;
  for (int i = 0; i < n; i++) {
    thing *s = samples[size_t(i)], *t = labels[size_t(i)];
    // With labels first, the samples line up at the widest label's width. Otherwise a label starts
    // at twice the sample size, leaving a gap of one sample, and its bottom is brought level with
    // the sample's.
    if (l.labelFirst) shiftThing(ge, s, W, 0);
    else if (t) shiftThing(ge, t, 2 * v, v - t->extent.bottom);
    Extent e = s ? s->extent : Extent{0, 0, 0, 0};
    if (t) {
      // Without a sample the union starts from the label alone, so the empty extent at the origin
      // does not stretch it.
      if (!s) e = t->extent;
      e.left = std::min(e.left, t->extent.left), e.top = std::min(e.top, t->extent.top);
      e.right = std::max(e.right, t->extent.right), e.bottom = std::max(e.bottom, t->extent.bottom);
    }
    entry[size_t(i)] = e;
    F = std::max(F, height(e));
  }
  // A negative lineCount puts everything in one row, or in one column when filling by columns.
  // Otherwise it is held between 1 and n and the other count is rounded up: 7 entries with a
  // lineCount of 3 give 3 by 3.
  int C, R;
  if (!l.columnMajor) {
    if (l.lineCount < 0) C = n, R = 1;
    else C = std::max(std::min(int(l.lineCount), n), 1), R = (n + C - 1) / C;
  } else if (l.lineCount < 0) {
    R = n, C = 1;
  } else {
    R = std::max(std::min(int(l.lineCount), n), 1), C = (n + R - 1) / R;
  }
  // Entry 5 of a 3 by 3 layout falls in column 2, row 1 when filling by rows, and in column 1, row
  // 2 when filling by columns.
  auto colOf = [&](int k) { return l.columnMajor ? k / R : k % C; };
  auto rowOf = [&](int k) { return l.columnMajor ? k % R : k / C; };
  std::vector<int32_t> colW(static_cast<size_t>(C), 0), rowH(static_cast<size_t>(R), 0);
  for (int k = 0; k < n; k++) {
    colW[size_t(colOf(k))] = std::max(colW[size_t(colOf(k))], std::abs(width(entry[size_t(k)])));
    rowH[size_t(rowOf(k))] = std::max(rowH[size_t(rowOf(k))], std::abs(height(entry[size_t(k)])));
  }
  // A single column steps by each row's own height, several columns by the tallest entry of all.
  // The frame height below makes the same choice and must change with it.
  auto advance = [&](int row) { return m[4] + (C == 1 ? rowH[size_t(row)] : F); };
  int32_t x = m[2], y = TH + m[0];
  for (int k = 0; k < n; k++) {
    // Sample and label get the same shift, which keeps their places relative to each other.
    const int32_t dx = x - entry[size_t(k)].left, dy = y - entry[size_t(k)].top;
    shiftThing(ge, samples[size_t(k)], dx, dy);
    shiftThing(ge, labels[size_t(k)], dx, dy);
    if (!l.columnMajor) {
      x += m[5] + colW[size_t(colOf(k))];
      if (colOf(k) == C - 1) x = m[2], y += advance(rowOf(k));
    } else {
      y += advance(rowOf(k));
      if (rowOf(k) == R - 1) y = TH + m[0], x += m[5] + colW[size_t(colOf(k))];
    }
  }
  thing* labelGroup = newGroup(ge, l.labelAttr, n);
  for (int k = 0; k < n; k++) {
    appendMember(ge, labelGroup, labels[size_t(k)]);
    lg->members[3 + k] = samples[size_t(k)];
  }
  lg->members[2] = tCleanupGroup(ge, labelGroup);
  int32_t BW = (C - 1) * m[5] + m[2] + m[3], BH = (R - 1) * m[4] + m[0] + m[1];
  for (int32_t w : colW) BW += w;
  if (C == 1)
    for (int32_t h : rowH) BH += h;
  else
    BH += R * F;
  if (title) BH += height(title->extent) + m[0];
  thing* frame = box(ge, RECTANGLE, l.boxAttr, 0, 0, BW, BH);
  if (frame) frame->extent = {0, 0, BW, BH};
  lg->members[0] = frame;
  // The title can be placed only now that the frame's width is known. Centred in a frame 2000
  // wide, a title with an extent of 0 to 600 moves by 700.
  if (title) {
    const Extent& e = title->extent;
    const Extent& d = title->bounds;
    int32_t dx;
    if (l.titleAlign == 0) dx = m[2] - d.left;
    else if (l.titleAlign == 2) dx = (BW - m[3]) - (d.right - d.left);
    else dx = int32_t(std::trunc(int32_t(BW * 0.5) - (e.left + e.right) * 0.5));
    shiftThing(ge, title, dx, m[0] - d.top);
  }
  calcExtents(ge, legend);
  // A copy, taken after calcExtents has brought the bounds up to date. The legend keeps 50 units
  // from the inner area's left or right edge but none from its top or bottom, and the offsets are
  // added to the aligned place.
  const Extent d = legend->bounds;
  const int32_t* in = c->inner;
  int32_t dx, dy;
  if (l.horzAlign == 0) dx = in[0] - d.left + 50;
  else if (l.horzAlign == 2) dx = in[2] - d.right - 50;
  else dx = int32_t(std::trunc((in[0] + in[2]) * 0.5 - (d.left + d.right) * 0.5));
  if (l.vertAlign == 0) dy = in[1] - d.top;
  else if (l.vertAlign == 2) dy = in[3] - d.bottom;
  else dy = int32_t(std::trunc((in[1] + in[3]) * 0.5 - (d.top + d.bottom) * 0.5));
  shiftThing(ge, legend, dx + l.offsetX, dy + l.offsetY);
  legend->flags[2] |= F2_ISA_LEGEND;
  const int32_t drawnW = legend->bounds.right - legend->bounds.left;
  const int32_t drawnH = legend->bounds.bottom - legend->bounds.top;
  putInSlot(ge, c, kLegend, 0, legend);
  // A legend beside the plot area takes its room, unless that leaves none.
  int32_t saved[4];
  // Takes room from the side the legend is aligned to: lowSide is 0 for left and right, 1 for top
  // and bottom, and the opposite edge is two further on. A centred legend takes nothing and still
  // succeeds. If the inner area would become empty, it is restored and the caller clears the
  // reserve flag in the record.
  auto reserve = [&](unsigned align, int lowSide, int32_t lowRoom, int32_t highRoom) {
    std::memcpy(saved, c->inner, sizeof saved);
    if (align == 0) c->inner[lowSide] += lowRoom;
    else if (align == 2) c->inner[lowSide + 2] -= highRoom;
    else return true;
    if (c->inner[0] < c->inner[2] && c->inner[1] < c->inner[3]) return true;
    std::memcpy(c->inner, saved, sizeof saved);
    return false;
  };
  // This must follow the placement, which uses the full inner area. A left legend 2000 wide with a
  // margin of 172 moves the left edge in by 2172, and the height step then works on the narrowed
  // area.
  if (l.reserveWidth && chart_has_room_for_body(ge, c) && !reserve(l.horzAlign, 0, drawnW + m[2], drawnW + m[3]))
    l.reserveWidth = 0;
  if (l.reserveHeight && chart_has_room_for_body(ge, c) && !reserve(l.vertAlign, 1, drawnH + m[0], drawnH + m[1]))
    l.reserveHeight = 0;
}
