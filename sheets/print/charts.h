// Charts of a sheet as the document holds them: a chart record (object type 5) per
// chart and a group per chart part that takes its content from cells (titles, legend,
// axis texts, data groups). Each group is mirrored by a hidden formula on the chart
// sheet (256), at the chart's row and the group's column, that calls CVX_GRAPH over
// the group's ranges: the engine's dependents then recalculate it whenever a source
// cell changes, and CVX_GRAPH refreshes the group (ssUpdateChartGroup), which hands
// the group's current values to the chart of the object's graphics instance.
#pragma once

#include <cstdint>

#include "chartrec.h"
#include "kvvalue.h"
#include "ssx.h"

// A new chart record at the document's next chart row, recompute flag and update
// switch set, at most 31 characters of the chart type kept. 0 when no record can be
// made.
uint32_t SSInitBG(SSX* ctx, const char* name, const char* chartType);
uint32_t SSCreateBG(SSX* ctx, int row, const char* name);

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
