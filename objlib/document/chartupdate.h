// The record with which the spreadsheet sends new titles, labels and data to a chart
// of its window-less graphic. The spreadsheet makes it zero-filled in the graphic's
// memory (gloc) and hands it over with the call; the graphics module releases it,
// with the texts and points it carries, whatever the result. Only the items of the
// update asked for are read; the flag bits say which were given.
#pragma once

#include <cstdint>

constexpr int kChartUpdateTextSize = 1025;  // texts held in the record, zero included
constexpr int kChartUpdateValues = 5;

// Flag bits of the record.
constexpr uint32_t kUpdTitle = 1u << 0, kUpdSubtitle = 1u << 5, kUpdLegendTitle = 1u << 6, kUpdLabels = 1u << 9,
                   kUpdFooter = 1u << 10, kUpdLegendLabel = 1u << 11, kUpdAxisTitle = 1u << 25;
// Flag bits of a point: type and y count, x, y and z values given.
constexpr uint8_t kPointTypeGiven = 1u << 3, kPointXGiven = 1u << 4, kPointYGiven = 1u << 5, kPointZGiven = 1u << 6;

struct ChartDataPoint {
  uint8_t flags;
  uint8_t pointType;  // the low three bits
  int32_t xCount, yCount, zCount;  // at most 5 each
  double x[kChartUpdateValues];
  double y[kChartUpdateValues];
  double z[kChartUpdateValues];
};

struct ChartPartUpdate {
  uint32_t flags;
  char* title;     // each a text of the graphic's memory
  char* subtitle;
  char* footer;
  char legendTitle[kChartUpdateTextSize];
  char legendLabel[kChartUpdateTextSize];
  char axisTitle[kChartUpdateTextSize];
  char** labels;  // count texts of the graphic's memory; null for an empty label
  int32_t count;  // of the labels or of the points
  ChartDataPoint* points;
};

// The update codes of ssbgChartUpdateGroup.
enum ChartUpdatePart : int {
  kUpdateTitle = 0,
  kUpdateSubtitle = 1,
  kUpdateFooter = 2,
  kUpdateLegendTitle = 3,
  kUpdateLegendLabels = 4,  // the item is a series name
  kUpdateAxisTitle = 5,     // the item is an axis name ("axis y0")
  kUpdateAxisLabels = 6,
  kUpdateDataGroup = 7,  // the item is a series name
};
