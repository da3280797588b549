// The slots of a built chart's parts in its group thing: from the current fields of
// the record for the thing being built, and from the old state for the thing the
// last successful build left on the page. Members are drawn in slot order.
#include <vector>

#include "chart.h"
#include "gedoc.h"

namespace {

constexpr int kCatVal = 1, kStrata = 5, kNegStrata = 8, kValStrata = 9;

// The counts and kind a slot computation reads, now or at the last saved state.
struct Layout {
  int x, y, z, series, kind, threeD;
  bool forwards() const { return (kind == kStrata && threeD) || kind == kNegStrata || kind == kValStrata; }
};

Layout newLayout(const Chart* c) {
  return {c->xAxisCount, c->yAxisCount, c->zAxisCount, c->groupCount, int(c->kind), c->threeD};
}
Layout oldLayout(const Chart* c) {
  return {c->oldXAxisCount, c->oldYAxisCount, c->oldZAxisCount, c->oldGroupCount, int(c->oldKind), c->oldThreeD};
}

bool stackingType(int type) { return type == 8 || type == 10 || type == 12 || type == 18 || type == 19; }
bool stacksBy(int type, int axis, int key, int withAxis, int withKey) {
  return (type == 10 || type == 18) && axis == withAxis && key == withKey;
}

// How many series are drawn before series i in a 3-D cat-val chart: walking from the
// last series down, a plain series counts once; a stack counts all its members, and
// meeting the stack of series i counts its members above i and ends the walk.
template <class Type, class Axis, class Key>
int relativePosition(int count, int i, Type type, Axis axis, Key key) {
  std::vector<char> counted(size_t(count > 0 ? count : 0), 0);
  auto stacksWith = [&](int j, int with) { return stacksBy(type(j), axis(j), key(j), axis(with), key(with)); };
  int n = 0;
  for (int m = count - 1; m > i; m--) {
    if (counted[size_t(m)]) continue;
    if (!stackingType(type(m))) {
      counted[size_t(m)] = 1, n++;
    } else if (stacksWith(m, i)) {
      for (int j = count - 1; j > i; j--)
        if (stacksWith(j, i)) counted[size_t(j)] = 1, n++;
      break;
    } else {
      for (int k = count - 1; k >= 0; k--)
        if (!counted[size_t(k)] && stacksWith(k, m)) counted[size_t(k)] = 1, n++;
    }
  }
  return n;
}

template <class Relative>
int slot(const Layout& l, int code, int i, Relative relative) {
  const int c = l.x + l.y + l.z, g = l.series;
  switch (code) {
    case 8: return 8 + i;
    case 9: return 8 + l.x + i;
    case 10: return slot(l, 17, i, relative);
    case 11: return l.kind == kCatVal && l.threeD ? slot(l, 12, i, relative) - 1 : c + 2 * g - 2 * i + 5;
    case 12:
      if (l.forwards()) return c + 2 * i + 8;
      if (l.kind == kCatVal && l.threeD) return c + 2 * relative(i) + 8;
      return c + 2 * g - 2 * i + 6;
    case 13: return l.forwards() ? c + 2 * g + 7 + i : c + 3 * g + 6 - i;
    case 14: return c + 3 * g + 7;
    case 15: return c + 3 * g + 8 + i;
    case 16: return c + 3 * g + 8 + l.x + i;
    case 17: return c + 3 * g + 8 + l.x + l.y + i;
    case 18: case 19: case 20: case 21: case 22: return 2 * c + 3 * g + 9 + (code - 18);
    default: return code;  // 0 to 7 and codes outside the table
  }
}

}  // namespace

int ch_get_new_relative_pos(GE*, Chart* chart, int series) {
  const ChartGroup* g = chart->groups;
  return relativePosition(
      chart->groupCount, series, [g](int j) { return int(g[j].seriesType); }, [g](int j) { return g[j].xAxisIndex; },
      [g](int j) { return g[j].stackKey; });
}

int ch_get_old_relative_pos(GE*, Chart* chart, int series) {
  const ChartOldGroup* g = chart->oldGroups;
  return relativePosition(
      chart->oldGroupCount, series, [g](int j) { return g[j].seriesType; }, [g](int j) { return g[j].xAxisIndex; },
      [g](int j) { return g[j].stackKey; });
}

int old_grp_is_stacked(GE*, Chart*, const ChartOldGroup* old, int xAxis, int stackKey) {
  return stacksBy(old->seriesType, old->xAxisIndex, old->stackKey, xAxis, stackKey) ? 1 : 0;
}

int ch_new_pos(GE* ge, Chart* chart, int code, int index) {
  return slot(newLayout(chart), code, index, [&](int i) { return ch_get_new_relative_pos(ge, chart, i); });
}

int ch_old_pos(GE* ge, Chart* chart, int code, int index) {
  return slot(oldLayout(chart), code, index, [&](int i) { return ch_get_old_relative_pos(ge, chart, i); });
}

int ch_new_size(GE*, Chart* chart) {
  const Layout l = newLayout(chart);
  return 2 * (l.x + l.y + l.z) + 3 * l.series + 14;
}

#define CHART_SLOT(name, code)                                                       \
  int ch_new_##name(GE* ge, Chart* chart, int i) { return ch_new_pos(ge, chart, code, i); } \
  int ch_old_##name(GE* ge, Chart* chart, int i) { return ch_old_pos(ge, chart, code, i); }
#define CHART_FIXED_SLOT(name, code)                                           \
  int ch_new_##name(GE* ge, Chart* chart) { return ch_new_pos(ge, chart, code, 0); } \
  int ch_old_##name(GE* ge, Chart* chart) { return ch_old_pos(ge, chart, code, 0); }
CHART_SLOT(bg_x_axis_pos, 8)
CHART_SLOT(bg_y_axis_pos, 9)
CHART_SLOT(bg_z_axis_pos, 10)
CHART_SLOT(3D_data_pos, 11)
CHART_SLOT(datagrp_pos, 12)
CHART_SLOT(datalab_pos, 13)
CHART_FIXED_SLOT(fg_border_pos, 14)
CHART_SLOT(fg_x_axis_pos, 15)
CHART_SLOT(fg_y_axis_pos, 16)
CHART_SLOT(fg_z_axis_pos, 17)
CHART_FIXED_SLOT(title_pos, 18)
CHART_FIXED_SLOT(subtitle_pos, 19)
CHART_FIXED_SLOT(footer_pos, 20)
CHART_FIXED_SLOT(legend_pos, 21)
CHART_FIXED_SLOT(error_pos, 22)
#undef CHART_SLOT
#undef CHART_FIXED_SLOT

thing* ch_drawing(GE* ge, Chart* chart) {
  thing* built = chart->groupThing;
  if (!built && chart >= ge->charts && chart < ge->charts + ge->chartCount) {
    int page;
    built = findChartObject(ge, int(chart - ge->charts), &page);
    if (TemplateData* td = gePlaceholder(built)) built = td->part;
  }
  return built;
}

thing* findChartElementThing(GE* ge, Chart* chart, int code, int index) {
  const GroupData* g = geMembers(ch_drawing(ge, chart));
  const int at = ch_old_pos(ge, chart, code, index);
  return g && at >= 0 && at < g->count ? g->members[at] : nullptr;
}
