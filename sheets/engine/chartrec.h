// The chart record of a sheet, an object of the document's table (type 5), with the
// groups of chart parts that take their content from cells: what the engine looks up
// by id and name and raises the recompute flag of when a source cell changes. Making,
// defining, drawing and sending charts are the layers' above (charts.h).
#pragma once

#include <cstdint>

#include "ssx.h"

// Flags of a range entry: lost (the range no longer exists: sent as missing values)
// and empty (a placeholder without a range: passed over).
enum : uint8_t { CHART_ENTRY_LOST = 1 << 0, CHART_ENTRY_EMPTY = 1 << 1 };

struct ChartRangeEntry {
  Rng range;
  uint8_t flags;
};
// The ranges of one series, task heap.
struct ChartRangeList {
  int32_t count;
  ChartRangeEntry* entries;
};

// Group types, as their keywords name them.
enum {
  CHART_MAIN_TITLE = 0, CHART_SUB_TITLE, CHART_FOOTER, CHART_LEGEND_TITLE, CHART_LEGEND_STRINGS,
  CHART_AXIS_TITLE, CHART_AXIS_LABELS, CHART_DATA_GROUP,
};

struct SSChartGroup {
  int32_t type;
  int32_t column;          // its definition cell's column on the chart sheet
  char* name;
  int32_t invalid;
  int32_t listCount;       // one range list per series
  ChartRangeList* lists;
};

// The chart record. Its first two fields are what the engine reads: the recompute
// flag that a changed source raises, and the update switch under which CVX_GRAPH
// sends the chart's groups.
struct SSChart {
  int16_t obsolete;
  int32_t taskId;
  int32_t row;             // the chart's row on the chart sheet
  int32_t invalid;
  char chartType[32];
  char* name;
  int32_t groupCount;
  SSChartGroup* groups;
  int32_t seriesCount;
  ChartRangeList* series;
};

// The groups a chart holds at most (one definition cell per column, A..ZZ).
constexpr int CHART_MAX_GROUPS = 702;

// The chart record of an id, null for an id that names none.
SSChart* ChartPtr(SSX* ctx, uint32_t chartId);
// The chart id of the registry's first chart of the name, 0 when none.
uint32_t ssGetGidFromName(SSX* ctx, const char* name);
// A chart that stands as a dependent of a changed cell: its recompute flag is raised.
void BksGraph(SSX* ctx, uint32_t chartId);
// CVX_GRAPH's refresh of the group at the column, which the chart code installs: it
// hands the group's values to the chart's graphic. Nothing is installed where no chart
// code is linked, and then no chart can have been made.
extern int (*SSChartGroupRefresh)(SSX* ctx, uint32_t chartId, int column);
