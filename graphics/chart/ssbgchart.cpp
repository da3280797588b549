/*
 * Finds a chart by graphic handle and name, changes its record in place and returns 0 or a message
 * number. An update goes through a table indexed by the part code, and the chosen routine copies
 * out what the flags announce. The update record is freed once afterwards, so the chart must hold
 * copies and no pointer into it. Series data either replaces the points one by one or scrolls
 * through a buffer of fixed size.
 */
#include "ssbgchart.h"

#include <algorithm>
#include <cstring>

#include "charthooks.h"
#include "chartkel.h"
#include "gedoc.h"

namespace {

constexpr int kPercent = 0;


// The old text is freed before the new one is read, so text must not point into field.
void replace(GE* ge, char*& field, const char* text, size_t limit) {
  gfree(ge, field);
  field = ch_copy_text(ge, text, limit);
}

// The record and everything it carries go back to the graphic's memory.
void release(GE* ge, ChartPartUpdate* u) {
  if (!u) return;
  gfree(ge, u->title);
  gfree(ge, u->subtitle);
  gfree(ge, u->footer);
  for (int i = 0; u->labels && i < u->count; i++) gfree(ge, u->labels[i]);
  gfree(ge, u->labels);
  gfree(ge, u->points);
  gfree(ge, u);
}

// A null graphic gives null here, so callers can pass on a failed handle lookup and test only the
// chart.
Chart* chartNamed(GE* ge, const char* name, int* index) {
  if (!ge || !name) return nullptr;
  const KelData key = KvMakeStrData(-1, name);
  Chart* chart = nullptr;
  const int missing = extractChartIndexFromKEL(ge, key, &chart, index);
  KvFreeData(key);
  return missing ? nullptr : chart;
}

ChartAxis* axisNamed(GE* ge, Chart* c, const char* name) {
  int kind = 0, index = 0;
  if (!name || getAxisIndex(ge, c, name, &kind, &index) != 0) return nullptr;
  ChartAxis* axes = kind == 1 ? c->yAxes : kind == 2 ? c->zAxes : c->xAxes;
  return axes ? &axes[index] : nullptr;
}

int count(int32_t n) { return std::clamp(n, 0, kChartUpdateValues); }

// A point takes what the record gives of it; a scrolling series keeps its z count
// and takes a pie's second value whatever its sign.
void takePoint(const Chart* c, ChartDatum& d, const ChartDataPoint& u, bool scrolling) {
  if (u.flags & kPointXGiven) {
    std::copy(u.x, u.x + kChartValueSlots, d.x);
    d.xCount = count(u.xCount);
  }
  if (u.flags & kPointYGiven) {
    if (c->kind == kPercent) {
      d.y[0] = u.y[0];
      if (scrolling || u.y[1] > 0) d.y[1] = u.y[1];
    } else {
      std::copy(u.y, u.y + kChartValueSlots, d.y);
    }
    // The type and the value count count only together with y values; without this flag both stay
    // as they were. The mask keeps three bits, so a type of 9 becomes 1.
    if (u.flags & kPointTypeGiven) {
      d.pointType = u.pointType & 7;
      d.yCount = count(u.yCount);
    }
  }
  if (u.flags & kPointZGiven) {
    std::copy(u.z, u.z + kChartValueSlots, d.z);
    if (!scrolling) d.zCount = count(u.zCount);
  }
}

// Covers from up to but not including to. The freed pointers stay in the points, so the caller has
// to drop or overwrite those places.
void freeLabels(GE* ge, ChartDatum* points, int from, int to) {
  for (int i = from; points && i < to; i++) gfree(ge, points[i].label);
}

// The series' points resized to n: new places cleared, or copies of the point before
// them without its label.
bool resize(GE* ge, ChartGroup& g, int n, bool repeat) {
  if (n == g.dataCount) return true;
  freeLabels(ge, g.data, n, g.dataCount);
  auto* points = n > 0 ? static_cast<ChartDatum*>(regloc(ge, g.data, sizeof(ChartDatum) * size_t(n))) : nullptr;
  if (n > 0 && !points) return false;
  if (n == 0) gfree(ge, g.data);
  // Growing from 3 to 5 with repeat makes point 3 a copy of point 2 and point 4 a copy of point 3.
  // Each label is owned by one point and freed with it, so a copy must not keep the pointer.
  for (int i = std::max(g.dataCount, 0); i < n; i++) {
    points[i] = repeat && i > 0 ? points[i - 1] : ChartDatum{};
    points[i].label = nullptr;
  }
  g.data = points;
  g.dataCount = n;
  return true;
}

int textUpdate(GE* ge, char*& field, uint32_t bit, char*& carried, ChartPartUpdate* u) {
  if (u->flags & bit) replace(ge, field, carried, SIZE_MAX);
  return 0;
}

}  // namespace

int ssbgChartUpdateTitle(GE* ge, Chart* c, const char*, ChartPartUpdate* u) {
  return textUpdate(ge, c->title, kUpdTitle, u->title, u);
}
int ssbgChartUpdateSubtitle(GE* ge, Chart* c, const char*, ChartPartUpdate* u) {
  return textUpdate(ge, c->subtitle, kUpdSubtitle, u->subtitle, u);
}
int ssbgChartUpdateFooter(GE* ge, Chart* c, const char*, ChartPartUpdate* u) {
  return textUpdate(ge, c->footer, kUpdFooter, u->footer, u);
}

int ssbgChartUpdateLegendTitle(GE* ge, Chart* c, const char*, ChartPartUpdate* u) {
  if (u->flags & kUpdLegendTitle) replace(ge, c->legend.title, u->legendTitle, kChartUpdateTextSize - 1);
  return 0;
}

int ssbgChartUpdateLegendLabels(GE* ge, Chart* c, const char* item, ChartPartUpdate* u) {
  int series = 0;
  if (getGroupIndex(ge, c, item, &series) != 0) return 1;
  if (u->flags & kUpdLegendLabel) replace(ge, c->groups[series].legendLabel, u->legendLabel, kChartUpdateTextSize - 1);
  return 0;
}

// An unknown axis name still gives 0, whereas an unknown series name in the label and data updates
// gives 1.
int ssbgChartUpdateAxisTitle(GE* ge, Chart* c, const char* item, ChartPartUpdate* u) {
  ChartAxis* a = axisNamed(ge, c, item);
  if (a && (u->flags & kUpdAxisTitle)) replace(ge, a->title, u->axisTitle, kChartUpdateTextSize - 1);
  return 0;
}

int ssbgChartUpdateAxisLabel(GE* ge, Chart* c, const char* item, ChartPartUpdate* u) {
  ChartAxis* a = axisNamed(ge, c, item);
  if (!a || !(u->flags & kUpdLabels)) return 0;
  const int n = std::max(u->count, 0);
  // The new list is built before the old one is freed, so a failed allocation of the list leaves
  // the axis as it was. A count of 0 or less empties the list.
  auto* labels = n > 0 ? static_cast<char**>(gloc(ge, sizeof(char*) * size_t(n))) : nullptr;
  if (n > 0 && !labels) return 0;
  for (int i = 0; i < n; i++) labels[i] = ch_copy_text(ge, u->labels ? u->labels[i] : nullptr, SIZE_MAX);
  for (int i = 0; a->labels && i < a->labelCount; i++) gfree(ge, a->labels[i]);
  gfree(ge, a->labels);
  const int oldCount = a->labelCount;
  a->labels = labels;
  a->labelCount = n;
  // Needs both counts: the new one is already in the axis, so the old one is saved before it is
  // overwritten.
  ch_fit_label_flags(ge, *a, oldCount);
  return 0;
}

int ssbgChartUpdateDataGroup(GE* ge, Chart* c, const char* item, ChartPartUpdate* u) {
  int series = 0;
  if (getGroupIndex(ge, c, item, &series) != 0) return 1;
  ChartGroup& g = c->groups[series];
  const int n = u->points ? std::max(u->count, 0) : 0;
  if (!g.bufferMode) {
    // A percent chart takes one point per series at most. Resizing comes first, so an added point
    // starts as a copy of the last old one and keeps those values wherever its record gives none.
    const int taken = c->kind == kPercent ? std::min(n, 1) : n;
    if (!resize(ge, g, taken, true)) return 0;
    for (int i = 0; i < taken; i++) takePoint(c, g.data[i], u->points[i], false);
    return 0;
  }
  if (!resize(ge, g, std::max(g.bufferSize, 0), false)) return 0;
  const int size = g.dataCount;
  // With a buffer of 5 and 2 incoming points, shift is 2: points 0 and 1 lose their labels, 2 to 4
  // move to 0 to 2, and places 3 and 4 are cleared and filled from the record.
  const int shift = std::min(n, size);
  freeLabels(ge, g.data, 0, shift);
  if (shift < size) std::memmove(g.data, g.data + shift, sizeof(ChartDatum) * size_t(size - shift));
  // The moved points still have their label pointers in the old places; clearing these keeps one
  // owner for each label.
  for (int i = size - shift; i < size; i++) g.data[i] = ChartDatum{};
  for (int k = 0; k < shift; k++) takePoint(c, g.data[size - shift + k], u->points[k], true);
  return 0;
}

extern "C" int ssbgChartUpdateGroup(intptr_t graphic, const char* chartName, const char* itemName, int part,
                                    ChartPartUpdate* update) {
  // The range is checked before the handle is narrowed to int, so a wide value cannot turn into
  // another graphic's number.
  GE* ge = graphic > 0 && graphic <= INT32_MAX ? chartHooks().KvGetGFXfromUID(int(graphic)) : nullptr;
  if (!ge) return kNoSuchChart;
  int index = 0;
  Chart* c = chartNamed(ge, chartName, &index);
  int result = kNoSuchChart;
  if (c && update) {
    using Update = int (*)(GE*, Chart*, const char*, ChartPartUpdate*);
    // The position in the table is the part code, so the order is fixed: 0 is the title and 7 the
    // series data.
    static constexpr Update kParts[] = {ssbgChartUpdateTitle,        ssbgChartUpdateSubtitle,    ssbgChartUpdateFooter,
                                        ssbgChartUpdateLegendTitle,  ssbgChartUpdateLegendLabels, ssbgChartUpdateAxisTitle,
                                        ssbgChartUpdateAxisLabel,    ssbgChartUpdateDataGroup};
    result = part >= 0 && part < int(std::size(kParts)) ? kParts[part](ge, c, itemName, update) : 0;
  } else if (c) {
    result = 0;
  }
  // Comes last because the parts read the record, and runs for an unknown chart or part code too.
  // Without a graphic there is no memory to return it to.
  release(ge, update);
  return result;
}

extern "C" int GEIsPieChart(intptr_t graphic, const char* chartName) {
  GE* ge = graphic > 0 && graphic <= INT32_MAX ? chartHooks().KvGetGFXfromUID(int(graphic)) : nullptr;
  int index = 0;
  const Chart* c = chartNamed(ge, chartName, &index);
  return !c ? kNoSuchChart : c->kind == kPercent ? 1 : 0;
}

extern "C" int GEDeletePieGroup(intptr_t graphic, const char* chartName, const char* seriesName) {
  GE* ge = graphic > 0 && graphic <= INT32_MAX ? chartHooks().KvGetGFXfromUID(int(graphic)) : nullptr;
  int index = 0;
  Chart* c = chartNamed(ge, chartName, &index);
  if (!c) return kNoSuchChart;
  const KelData key = KvMakeStrData(-1, seriesName ? seriesName : "");
  int series = 0;
  const int missing = extractGroupIndexFromKEL(ge, c, key, &series);
  KvFreeData(key);
  if (missing) return kNoSuchSeries;
  geFreeChartGroup(ge, c, &c->groups[series]);
  // Removing series 1 of 4 moves 2 to 1 and 3 to 2. The last place then repeats pointers its
  // neighbour now owns, so it is cut off, not freed. If the block cannot be shrunk, the old one
  // stays in use.
  for (int i = series + 1; i < c->groupCount; i++) c->groups[i - 1] = c->groups[i];
  c->groupCount--;
  if (c->groupCount == 0) {
    gfree(ge, c->groups);
    c->groups = nullptr;
  } else if (auto* kept = static_cast<ChartGroup*>(regloc(ge, c->groups, sizeof(ChartGroup) * size_t(c->groupCount)))) {
    c->groups = kept;
  }
  return 0;
}

void grGetChartExtent(GE* ge, int chartNumber, int32_t* rect) {
  if (!ge || !ge->charts || chartNumber < 1 || chartNumber > ge->chartCount || !rect) return;
  // The whole frame is copied, so rect must have room for it.
  std::memcpy(rect, ge->charts[chartNumber - 1].frame, sizeof ge->charts[0].frame);
}
