// Percent charts: each pie series one slice of a single pie, its angle its share of
// the absolute values, exploded slices moved out along their middle and the pie made
// small enough for the most exploded one; each slice with its label at the rim.
#include <algorithm>
#include <cmath>
#include <vector>

#include "chartthings.h"
#include "gedoc.h"
#include "series.h"

using namespace chartthings;

namespace {

constexpr int kBackground = 0, kSeriesData = 12, kSeriesLabels = 13;

bool isSlice(const Chart* c, const ChartGroup& g) {
  if (g.seriesType != 8 || !g.data || g.dataCount < 1) return false;
  return ch_point_type(c, g.data[0]) == 0 && g.data[0].yCount > 0;
}

}  // namespace

double pie_direction(int angle) {
  int j = angle % 3600 - 900;
  if (j < 0) j += 3600;
  return 2 * M_PI * (3600 - j) / 3600;
}

int pie_layout(GE* ge, Chart* c, PieSlice* slices, PieBox* box) {
  double total = 0, largest = 0;
  int explode = 0;
  for (int i = 0; i < c->groupCount; i++) {
    const ChartGroup& g = c->groups[i];
    if (!isSlice(c, g)) continue;
    const double v = std::fabs(g.data[0].y[0]);
    total += v;
    if (v > largest) largest = v, box->largest = i;
    if (g.data[0].yCount >= 2 && int(g.data[0].y[1]) > explode) explode = int(g.data[0].y[1]);
  }
  box->total = total;
  box->largestValue = largest;
  if (!(largest > 0)) return 0;
  const thing* bg = slotThing(ge, c, kBackground, 0);
  const Extent e = bg ? bg->extent : Extent{c->body[0], c->body[1], c->body[2], c->body[3]};
  const int32_t w = e.right - e.left, h = e.bottom - e.top;
  box->cx = int32_t(e.left + 0.5 * w), box->cy = int32_t(e.top + 0.5 * h);
  const int32_t m = w <= h ? w : h;
  box->D = int32_t(100.0 * m / (2.0 * explode + 100));
  box->L = int32_t(box->cx - 0.5 * box->D), box->R = box->L + box->D;
  box->T = int32_t(box->cy - 0.5 * box->D), box->B = box->T + box->D;
  box->r = 0.5 * box->D;
  int start = c->pieStartAngle % 3600;
  for (int i = 0; i < c->groupCount; i++) {
    PieSlice& s = slices[i];
    s.drawn = isSlice(c, c->groups[i]);
    if (!s.drawn) continue;
    const ChartDatum& p = c->groups[i].data[0];
    s.start = start;
    s.end = i == c->groupCount - 1 ? c->pieStartAngle % 3600 + 3600
                                   : int(start + std::fabs(p.y[0]) * 3600 / total);
    start = s.end;
    s.mid = int(s.start + 0.5 * (s.end - s.start));
    s.theta = pie_direction(s.mid);
    const int x = p.yCount >= 2 ? int(p.y[1]) : 0;
    const int32_t lx = int32_t(int64_t(x) * box->D / 100);
    s.dx = int32_t(lx * std::cos(s.theta)), s.dy = int32_t(-lx * std::sin(s.theta));
  }
  return 1;
}

void pie_label(GE* ge, Chart* c, int i, const PieBox& b, double cosA, double sinA, int32_t X, int32_t Y) {
  ChartGroup& g = c->groups[i];
  ChartDatum& d = g.data[0];
  thing* t = create_bg_lab(ge, X, Y, b.total, &d, &g, c);
  if (t) {
    t->flags[3] |= F3_ISA_DATLAB;
    const Extent& e = t->extent;
    const int32_t cx = int32_t(X - 0.5 * (e.left + e.right)), cy = int32_t(Y - 0.5 * (e.top + e.bottom));
    const int32_t wl = std::abs(e.right - e.left) + 100, hl = std::abs(e.bottom - e.top) + 100;
    int32_t mx = cx, my = cy;
    if (g.dataLabelPos == 0) mx = int32_t(cx + 0.5 * cosA * wl), my = int32_t(cy - 0.5 * sinA * hl);
    else if (g.dataLabelPos == 2) mx = int32_t(cx - 0.5 * cosA * wl), my = int32_t(cy + 0.5 * sinA * hl);
    shiftThing(ge, t, mx, my);
  }
  putInSlot(ge, c, kSeriesLabels, i, t);
  g.built = 1;
}

void create2DPercentData(GE* ge, Chart* c) {
  std::vector<PieSlice> slices(static_cast<size_t>(c->groupCount));
  PieBox b{};
  if (!pie_layout(ge, c, slices.data(), &b)) return;
  for (int i = 0; i < c->groupCount; i++) {
    const PieSlice& s = slices[size_t(i)];
    if (!s.drawn) continue;
    ChartGroup& g = c->groups[i];
    const Point p[5] = {{b.L + s.dx, b.T + s.dy}, {b.R + s.dx, b.T + s.dy}, {b.R + s.dx, b.B + s.dy},
                        {b.L + s.dx, b.B + s.dy}, {b.L + s.dx, b.T + s.dy}};
    thing* t = pathThing(ge, ELLIPSE, g.dataAttr, p, 5);
    if (t) {
      if (auto* e = static_cast<EllData*>(t->data)) e->sides = 0, e->startAngle = s.start, e->endAngle = s.end;
      t->flags[3] |= F3_ISA_DATGRP;
    }
    putInSlot(ge, c, kSeriesData, i, t);
    ChartDatum& d = g.data[0];
    const double ct = std::cos(s.theta), st = std::sin(s.theta);
    const int32_t X = int32_t(b.cx + s.dx + ct * int32_t(b.r + get_x_dat_lab_offset(ge, &g, &d)));
    const int32_t Y = int32_t(b.cy + s.dy - st * int32_t(b.r + get_y_dat_lab_offset(ge, &g, &d)));
    pie_label(ge, c, i, b, ct, st, X, Y);
  }
}

int createPercentData(GE* ge, Chart* c) {
  if (!c->groups || c->groupCount <= 0) return 0;
  if (c->threeD) create3DPercentData(ge, c);
  else create2DPercentData(ge, c);
  return 0;
}

void create3DPercentData(GE*, Chart*) {}
