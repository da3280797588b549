// The look-ups the chart code shares: a series or an axis by name, the chart's scale
// and the size steps of its texts, and the series types of a chart kind.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "chart.h"
#include "gedoc.h"

namespace {

// Read-only queries on a Chart record and its axes, series and points, computed from the fields as
// they stand. The two name look-ups return 0 for success and write their outputs only then, so a
// caller must test the result before reading them. Kinds, types and indexes without a case of
// their own get a default answer, not an error.
bool between(int v, int low, int high) { return v >= low && v <= high; }

}  // namespace

// The first series with the name wins when names repeat, and an empty name is refused even if a
// series has one.
int getGroupIndex(GE*, const Chart* chart, const char* name, int* series) {
  if (!name || !*name) return 1;
  for (int i = 0; i < chart->groupCount; i++)
    if (std::strcmp(chart->groups[i].name, name) == 0) {
      *series = i;
      return 0;
    }
  return 1;
}

int getAxisIndex(GE*, const Chart* chart, const char* name, int* direction, int* axis) {
  // The length test guarantees at least one character after the axis letter: "axis y1" gives
  // direction 1 and axis 1, counted from 0.
  if (!name || std::strlen(name) <= 6 || std::strncmp(name, "axis ", 5) != 0) return 1;
  const char* letters = "xyz";
  const char* d = std::strchr(letters, name[5]);
  if (!d || !*d) return 1;
  const int dir = int(d - letters);
  const int number = std::atoi(name + 6);
  const int count = dir == 0 ? chart->xAxisCount : dir == 1 ? chart->yAxisCount : chart->zAxisCount;
  if (number < 0 || number >= count) return 1;
  *direction = dir;
  *axis = number;
  return 0;
}

void getChartScale(GE*, const Chart*, const int32_t* rect, double* scale) {
  // The rectangle's edges are inclusive, hence the + 1: 0 to 1999 across and 0 to 2999 down give
  // 0.5 and 1, so the scale is 0.5. The cap at 1 means a large chart is never scaled up.
  const double w = (double(rect[2]) - rect[0] + 1) / 4000, h = (double(rect[3]) - rect[1] + 1) / 3000;
  *scale = std::min(std::min(w, h), 1.0);
}

int32_t getChartTextSize(GE*, const Chart*, int32_t size, double factor, int keep) {
  if (factor >= 1 && keep) return size;
  const int32_t a = int32_t(size * factor);
  if (a <= 1) return 1;
  if (a <= 59999) return a;
  // The point sizes 6, 8, 10, 12, 14, 18, 24 and 36, each taking the sizes up to 10 % above it.
  static constexpr int32_t steps[][2] = {{65999, 60000},  {87999, 80000},  {109999, 100000}, {131999, 120000},
                                         {153999, 140000}, {197999, 180000}, {263999, 240000}, {395999, 360000}};
  // The first limit not exceeded decides, so the table must stay ascending: 85000 becomes 80000,
  // but 90000 is past 87999 and goes up to 100000.
  for (const auto& s : steps)
    if (a <= s[0]) return s[1];
  return (a + 5000) / 10000 * 10000;
}

int is_hilo(GE*, const Chart*, int type) {
  switch (type) {
    case 6: case 13: return 1;
    case 9: case 14: return 2;
    case 16: case 17: return 3;
    default: return 0;
  }
}

int ch_update_grp_type(GE*, const Chart* chart, int type) {
  auto among = [type](std::initializer_list<int> types) {
    for (int t : types)
      if (t == type) return true;
    return false;
  };
  switch (chart->kind) {
    case 0: return 8;
    case 1: return among({7, 8, 12, 19}) ? 2 : type;
    case 2: return among({0, 1, 5, 6, 9, 13, 14, 15, 16, 17}) ? type : 0;
    case 3: case 10: return 2;
    // Of the types 0 to 19 only 0, 1 and 15 are kept here.
    case 4: case 6: return between(type, 2, 14) || between(type, 16, 19) ? 0 : type;
    case 5: case 8: case 9: return among({0, 2, 19}) ? type : 12;
    case 7: return type;
    default: return 0;
  }
}

// Gives a slot code for ch_new_pos and ch_old_pos, 8 to 10 behind the data or 15 to 17 in front,
// and 0 if there is no such axis.
int getAxisPos(GE*, const Chart* chart, int direction, int axis) {
  const ChartAxis* axes = direction == 0 ? chart->xAxes : direction == 1 ? chart->yAxes : direction == 2 ? chart->zAxes : nullptr;
  const int count = direction == 0 ? chart->xAxisCount : direction == 1 ? chart->yAxisCount : chart->zAxisCount;
  if (!axes || axis < 0 || axis >= count) return 0;
  // In a flat chart an axis drawn behind the data takes the background slot.
  return (!chart->threeD && axes[axis].behindData ? 8 : 15) + direction;
}

int32_t get_x_dat_lab_offset(GE*, const ChartGroup* series, const ChartDatum* point) {
  return series->dataLabelOffsetX + (point && point->hasLabelOffsetX ? point->labelOffsetX : 0);
}

int32_t get_y_dat_lab_offset(GE*, const ChartGroup* series, const ChartDatum* point) {
  return series->dataLabelOffsetY + (point && point->hasLabelOffsetY ? point->labelOffsetY : 0);
}

// Returns 1 for a label to leave out, one whose flag is 0. Without a filter or flags, or for a
// label out of range, nothing is skipped.
int ch_skip_tik(GE*, const ChartAxis* axis, int label) {
  constexpr unsigned kValue = 1, kLog10 = 2;
  if (axis->scale == kValue || axis->scale == kLog10 || !axis->labelFilter || !axis->labelFlags) return 0;
  if (label < 0 || label >= axis->labelCount) return 0;
  return axis->labelFlags[label] == 0 ? 1 : 0;
}
