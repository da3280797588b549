// Histograms: every bar series one class, as wide as its first x value and as high
// as its first y value, laid along the x axis by the class layout; flat bars, or 3-D
// blocks in the depth band the z axis's gap leaves, each with its label.
#include <algorithm>

#include "chartthings.h"
#include "gedoc.h"
#include "series.h"

using namespace chartthings;

namespace {

constexpr int k3DData = 11, kSeriesData = 12, kSeriesLabels = 13;

// Only the first datum counts, so a series is drawn or skipped on that point's type alone.
bool plotted(const Chart* c, const ChartGroup& g) {
  if (g.seriesType != 2 || !g.data || g.dataCount < 1) return false;
  return ch_point_type(c, g.data[0]) == 0;
}

// Despite the name this is the largest first y value, not a sum: 30, 50 and 20 give 50. It starts
// at 0, so all-negative classes give 0. needsWidth leaves out the zero-width classes that the flat
// drawing skips.
double classTotal(const Chart* c, bool needsWidth) {
  double total = 0;
  for (int i = 0; i < c->groupCount; i++)
    if (plotted(c, c->groups[i]) && (!needsWidth || c->groups[i].data[0].x[0] != 0))
      total = std::max(total, c->groups[i].data[0].y[0]);
  return total;
}

// The class's two corners, base first.
BarBox classBox(GE* ge, Chart* c, int i) {
  const ChartGroup& g = c->groups[i];
  int32_t pos = 0, width = 0;
  ch_get_histo_info(ge, c, i, &pos, &width);
  const int32_t base = ch_get_coord(ge, c, 1, g.yAxisIndex, 0, 0.0);
  const int32_t v = ch_get_coord(ge, c, 1, g.yAxisIndex, 0, g.data[0].y[0]);
  // Corners are not sorted, so the value end may lie on either side of the base. Horizontally the
  // class runs from pos towards smaller y: pos 1000 and width 200 span 1000 to 800.
  if (c->horizontal) return {base, pos, 0, v, pos - width, 0};
  return {pos, base, 0, pos + width, v, 0};
}

}  // namespace

void get_z_hst_info(GE*, Chart* c, int32_t* front, int32_t* back) {
  const double d = c->bodyDepth, g = c->zAxes && c->zAxisCount > 0 ? c->zAxes[0].barGap : 0;
  // The gap is a percentage of the block's depth, left in front and behind. Depth 1000 with a gap
  // of 50 gives 50000 / 200 = 250, so the block runs from 250 to 750. A gap of -50 would divide by
  // zero and counts as none.
  const double gap = 2 * g + 100 == 0 ? 0 : d * g / (2 * g + 100);
  *front = int32_t(gap);
  *back = int32_t(d - gap);
}

int createDataBar_2DHisto(GE* ge, Chart* c) {
  const double total = classTotal(c, true);
  for (int i = 0; i < c->groupCount; i++) {
    ChartGroup& g = c->groups[i];
    if (!plotted(c, g) || g.data[0].x[0] == 0) continue;
    ChartDatum& d = g.data[0];
    const BarBox b = classBox(ge, c, i);
    thing* bar = create_bg_bar(ge, b.x0, b.y0, b.x1, b.y1, g.dataAttr);
    if (bar) bar->flags[3] |= F3_ISA_DATGRP;
    putInSlot(ge, c, kSeriesData, i, bar);
    const int32_t lx = get_x_dat_lab_offset(ge, &g, &d), ly = get_y_dat_lab_offset(ge, &g, &d);
    int32_t ax, ay;
    // A positive ly moves the label from the value end towards the base, on whichever side the bar
    // lies. In horizontal charts the two offsets swap axes.
    if (c->horizontal) {
      const int32_t pos = b.y0, width = b.y0 - b.y1;
      ax = b.x1 < b.x0 ? b.x1 + ly : b.x1 - ly;
      ay = pos - width / 2 - lx;
    } else {
      ax = b.x0 + (b.x1 - b.x0) / 2 + lx;
      ay = b.y1 > b.y0 ? b.y1 - ly : b.y1 + ly;
    }
    thing* t = create_bg_lab(ge, ax, ay, total, &d, &g, c);
    if (!t) continue;
    // The label already exists at its own extent, so it is shifted into place: centred on ay for
    // horizontal bars, its bottom edge on ay otherwise.
    const int32_t dy = c->horizontal ? int32_t(ay - (t->extent.top + t->extent.bottom) / 2.0) : ay - t->extent.bottom;
    shiftThing(ge, t, justify(t, g.dataLabelPos, ax), dy);
    putInSlot(ge, c, kSeriesLabels, i, t);
  }
  return 0;
}

int createDataBar_3DHisto(GE* ge, Chart* c) {
  int count = 0;
  for (int i = 0; i < c->groupCount; i++) count += plotted(c, c->groups[i]);
  const double total = classTotal(c, false);
  thing* sides = newGroup(ge, c->defaultAttr, count);
  // All the bars share this one group, kept in the last series' slot. That index needs at least
  // one group, which createHistoData checks.
  putInSlot(ge, c, k3DData, c->groupCount - 1, sides);
  int32_t front, back;
  get_z_hst_info(ge, c, &front, &back);
  for (int i = 0; i < c->groupCount; i++) {
    ChartGroup& g = c->groups[i];
    if (!plotted(c, g)) continue;
    BarBox b = classBox(ge, c, i);
    b.z0 = front, b.z1 = back;
    thing* bar = newGroup(ge, g.dataAttr, 3);
    ch_create_3D_bar2(ge, c, &g, bar, sides, b, g.dataAttr, i);
    if (bar) bar->flags[3] |= F3_ISA_DATGRP;
    putInSlot(ge, c, kSeriesData, i, tCleanupGroup(ge, bar));
    thing* labels = newGroup(ge, g.dataLabelAttr, 1);
    if (labels) labels->flags[3] |= F3_ISA_DATLAB;
    create_bar_dlabel(ge, c, &g, &g.data[0], b, total, labels);
    putInSlot(ge, c, kSeriesLabels, i, tCleanupGroup(ge, labels));
  }
  // Extents and depth order wait until here because each bar adds to the shared group during the
  // loop.
  if (sides) calcExtents(ge, sides);
  reorder_for_3D(ge, c, sides, 0);
  return 0;
}

int createHistoData(GE* ge, Chart* c) {
  if (!c->groups || c->groupCount <= 0) return 0;
  return c->threeD ? createDataBar_3DHisto(ge, c) : createDataBar_2DHisto(ge, c);
}
