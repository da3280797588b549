// The depth axis of 3-D charts: the rows along the depth, and the ticks and labels of
// the axis drawn as a vertical axis along its slanted projection.
#include <vector>

#include "chart.h"
#include "series.h"

int z_cat_group_count(GE* ge, Chart* c) {
  const int n = c->groups ? c->groupCount : 0;
  // The built marks serve as the counted marks; the builders' own are put back after.
  std::vector<unsigned> saved(size_t(n > 0 ? n : 0));
  for (int i = 0; i < n; i++) saved[size_t(i)] = c->groups[i].built, c->groups[i].built = 0;
  int stacks = 0, members = 0;
  for (int j = 0; j < n; j++) {
    ChartGroup& g = c->groups[j];
    if (g.built) continue;
    int (*together)(GE*, const Chart*, const ChartGroup*, int, int) = nullptr;
    if (g.seriesType == 10 || g.seriesType == 18) together = grp_is_stacked;
    else if (g.seriesType == 8 || g.seriesType == 12 || g.seriesType == 19) together = str_is_stacked;
    if (!together) continue;
    const int axis = g.xAxisIndex, key = g.stackKey;
    for (int k = 0; k < n; k++)
      if (!c->groups[k].built && together(ge, c, &c->groups[k], axis, key)) c->groups[k].built = 1, members++;
    stacks++;
  }
  for (int i = 0; i < n; i++) c->groups[i].built = saved[size_t(i)];
  return n + stacks - members;
}
