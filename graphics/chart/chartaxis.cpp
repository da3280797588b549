// The small questions the axis, grid and series builders ask about axes and series,
// the range of a category-like axis, and the removal of an axis with its series
// bound again.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart.h"
#include "chartdims.h"
#include "gedoc.h"

using namespace chartdims;

namespace {

constexpr unsigned kValueScale = 1, kLogScale = 2, kIllegalLogScale = 5, kCentCategoryScale = 6;
constexpr unsigned kCentVal = 7, kNegStrata = 8, kValStrata = 9;

}  // namespace

double get_new_strata_val(GE*, const Chart* chart, double value, int series) {
  if (chart->kind == kValStrata || (chart->kind == kNegStrata && series == chart->groupCount - 1)) return value;
  return std::fabs(value);
}

int is_vert_axis(GE*, const Chart* chart, int dimension) {
  return (dimension == 1 && !chart->horizontal) || (dimension == 0 && chart->horizontal);
}

int ch_axis_is_hidden(GE*, const Chart* chart, const ChartAxis* axis, int dimension) {
  if (dimension != 2) return axis->hidden;
  // The depth axis shows with the first axis that runs across.
  const ChartAxis* across = chart->horizontal ? chart->yAxes : chart->xAxes;
  return across ? across[0].hidden : axis->hidden;
}

int is_cent_axis(GE*, Chart* chart, int dimension, int axis) {
  if (axis < 0 || axis >= countOf(chart, dimension) || !axesOf(chart, dimension)) return 0;
  return axesOf(chart, dimension)[axis].scale == kValueScale && chart->kind == kCentVal;
}

int is_pure_cat_axis(GE*, const Chart* chart) {
  if (chart->groupCount < 1) return 0;
  for (int i = 0; i < chart->groupCount; i++)
    if (chart->groups[i].seriesType > 1) return 0;
  return 1;
}

int catAxisNGroups(GE*, const Chart* chart) {
  int most = 0;
  for (int i = 0; i < chart->groupCount; i++) most = std::max(most, int(chart->groups[i].dataCount));
  return most;
}

int has_tik_labels(GE*, const Chart*, const ChartAxis* axis) {
  const unsigned s = axis->scale;
  if (s == kValueScale || s == kLogScale || s == kIllegalLogScale || s == kCentCategoryScale) return 1;
  for (int i = 0; axis->labels && i < axis->labelCount; i++)
    if (axis->labels[i] && axis->labels[i][0]) return 1;
  return 0;
}

void catAxisMinMax(GE*, Chart*, int, int, ChartAxis* axis) {
  if (axis->autoMin) axis->min = 0;
  if (axis->autoMax) axis->max = axis->labelCount - 1;
  if (axis->autoBase) axis->base = 0;
}

void ch_destroy_axis(GE* ge, Chart* chart, int dimension, int axis) {
  int32_t& count = countOf(chart, dimension);
  ChartAxis*& axes = axesOf(chart, dimension);
  if (count <= 1 || axis < 0 || axis >= count || !axes) return;
  geFreeChartAxis(ge, chart, &axes[axis]);
  std::memmove(static_cast<void*>(axes + axis), axes + axis + 1, sizeof(ChartAxis) * size_t(count - axis - 1));
  count--;
  if (auto* shrunk = static_cast<ChartAxis*>(regloc(ge, axes, sizeof(ChartAxis) * size_t(count)))) axes = shrunk;
  // Series on the removed axis go to the first; those on later axes keep theirs.
  for (int i = 0; i < chart->groupCount; i++) {
    int32_t& bound = axisIndexOf(chart->groups[i], dimension);
    if (bound == axis) bound = 0;
    else if (bound > axis) bound--;
  }
}
