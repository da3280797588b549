// Charts of a sheet as the document holds them: a chart record (object type 5) per
// chart and a group per chart part that takes its content from cells (titles, legend,
// axis texts, data groups). Each group is mirrored by a hidden formula on the chart
// sheet (256), at the chart's row and the group's column, that calls CVX_GRAPH over
// the group's ranges: the engine's dependents then recalculate it whenever a source
// cell changes, and CVX_GRAPH refreshes the group (ssUpdateChartGroup), which hands
// the group's current values to the chart of the object's graphics instance.
#pragma once

#include <cstdint>

#include "kvvalue.h"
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

// A new chart record at the document's next chart row, recompute flag and update
// switch set, at most 31 characters of the chart type kept. 0 when no record can be
// made.
uint32_t SSInitBG(SSX* ctx, const char* name, const char* chartType);
uint32_t SSCreateBG(SSX* ctx, int row, const char* name);
// The chart id of the registry's first chart of the name, 0 when none.
uint32_t ssGetGidFromName(SSX* ctx, const char* name);

// Group-type keywords: "" for an unknown type, -1 for an unknown keyword (exact).
const char* getSSGroupTypeStr(SSX* ctx, int type);
int getGroupTypeFromStr(SSX* ctx, const char* keyword);

// Defines or redefines a group: ranges is an array of texts, one per series, each of
// range references separated by commas or blanks. A redefined group keeps its column.
// The group's definition cell gets the CVX_GRAPH formula over every range, or the
// number 0 for a group without ranges. 0 on success; 1 when the chart already holds
// CHART_MAX_GROUPS groups, or the formula cannot be compiled or stored.
int GrphDef(SSX* ctx, uint32_t chartId, const char* groupName, int type, KelData ranges);
// The column of a group being (re)defined: a group of that type and name is deleted
// and gives its column; otherwise the lowest column no group holds, or -1 when
// limited and the chart already holds CHART_MAX_GROUPS groups.
int ssChartGroupColumn(SSX* ctx, uint32_t chartId, int type, const char* name, bool limited);
// Appends a group built from the range texts; writes no cell. Returns 1.
int SSAddGroup(SSX* ctx, uint32_t chartId, KelData ranges, int column, int type, const char* name);
// Titles (types 0 to 3) are found by type alone, other groups by type and name.
SSChartGroup* getGroupFromName(SSX* ctx, uint32_t chartId, int type, const char* name);
// The first group of that type and name, whatever the type.
SSChartGroup* ssGetGroupPtrFromType(SSX* ctx, uint32_t chartId, int type, const char* name);
// The first group at that column.
SSChartGroup* ssGetGroupPtr(SSX* ctx, uint32_t chartId, int column);
// Deletes the first group of exactly that type and name (its definition cell becomes
// the number 0): 1, or 0 when none matches.
int SSChartDeleteGroup(SSX* ctx, uint32_t chartId, int type, const char* name);
void deleteGroupElements(SSX* ctx, SSChartGroup* group);

// Release: the definition cells become plain numbers (their columns), the groups
// and the name are freed, and GraphObjRelease also drops the record itself.
void ssFreeGraphFormulas(SSX* ctx, uint32_t chartId);
void ssFreeGraphGroups(SSX* ctx, uint32_t chartId);
void freeGraph(SSX* ctx, uint32_t chartId);
void GraphObjRelease(SSX* ctx, uint32_t chartId);
// Frees what every chart of the document owns (the document is being freed).
void ssFreeAllCharts(SSX* ctx);

// A chart that stands as a dependent of a changed cell: its recompute flag is raised.
void BksGraph(SSX* ctx, uint32_t chartId);

// The values of a range, one per cell (sheet by sheet, row by row, column by column):
// numbers (null where a cell holds none), or the display texts of numbers and texts,
// formula results among them (null for empty and error cells and for formulas not
// computed yet). Task arrays of the context's task.
KelData ssGetSeries(SSX* ctx, const Rng* range);
KelData ssGetVectorValues(SSX* ctx, const Rng* range);

// Refreshes the group at the column: its values go to the graphics module with the
// chart's name, the group's name and type. 1 when the group was handled (also when the
// chart's object is locked and nothing is sent), 0 when the chart has no group there
// or the group has no lists.
int ssUpdateChartGroup(SSX* ctx, uint32_t chartId, int column);

// Draws one group from its definition cell: the cell is computed when it is out of
// date (or always with force), which runs CVX_GRAPH. Non-zero when the group was sent;
// 0 when there is no cell or nothing was out of date.
int DrawGroup(SSX* ctx, uint32_t chartId, int column, int force);

// Renames the registry's first chart of the old name (its object is renamed apart):
// 1, or 0 when none has it.
int ChartRename(SSX* ctx, const char* oldName, const char* newName);
// Redrawing: every group of the chart whose definition cell is out of date (all of
// them while the document redraws all charts) is sent, then "ss_update_chart$" brings
// the object's picture up to date. Non-zero when a group was sent.
int draw_one(SSX* ctx, uint32_t chartId);
// Every obsolete chart shown on screen is redrawn; one out of view is marked stale
// for ssVfyChartUpdate when it is next shown.
void DrawGraphs(SSX* ctx);
int ssVfyChartUpdate(SSX* ctx, struct SSObj* obj);
int ssChartVisibleOnScreen(SSX* ctx, const struct SSObj* obj);
// The chart record of an object: its cache copy while it is edited in a graphics
// task, else the registry's chart of that name; 0 when none.
uint32_t ssChartGetGraphID(SSX* ctx, const char* objectName);
// Clears every group (and the definition cells, unless the chart is a cache copy).
void ssChartDestroyAllGroups(SSX* ctx, const char* chartName);
