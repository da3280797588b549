// Chart definitions kept right when cells move (insert and delete of rows, columns
// and sheets, a cut block pasted), when a chart object is copied with its cells, and
// while the chart's document is edited in a graphics task of its own (the edit cache:
// a second chart record, outside the registry, that takes the group definitions until
// the graphics task reports a change).
#pragma once

#include <cstdint>

#include "charts.h"
#include "kvvalue.h"
#include "ssx.h"

struct SSObj;

// One range through a move: 0 unchanged, 1 moved (range updated), 2 lost.
int mvChartOneRange(SSX* ctx, const Rng* from, const Rng* to, const Rng* deleted, Rng* range);
// The groups of one chart; their entries from before the change are appended to
// *undoGroups (an array, made when null). The chart's invalid flag after the pass.
int moveChartRanges(SSX* ctx, uint32_t chartId, const Rng* from, const Rng* to, const Rng* deleted,
                    KelData* undoGroups);
// The chart's series list: [chart name, series texts before the change], or null
// when nothing changed.
KelData moveChartSeries(SSX* ctx, uint32_t chartId, const Rng* from, const Rng* to, const Rng* deleted);
// Every chart of the document after cells moved: what changed is journalled once,
// and "Some charts have become invalid" is reported once when ranges were lost.
void MvFixChartRanges(SSX* ctx, const Rng* from, const Rng* to, const Rng* deleted);
// Appends [chart name, group name, type, list texts] for a group.
void NoteChartGroup(SSX* ctx, const char* chartName, const SSChartGroup* group, KelData* undoGroups);
// The journal's chart entry read back: series lists and groups redefined from their
// texts, the charts marked for redrawing.
void ssRedefineChartGroups(SSX* ctx, KelData entry);

// Copies: the new object gets its own chart record with the source's groups and
// series, whose definition cells depend on the same cells ("ss_rename_chart$" then
// renames the chart in the new object's graphics document).
void ssHandleChartCopy(SSX* ctx, const SSObj* source, const SSObj* copy);
// The chart of the instance's graphics document takes its object's new name
// ("ss_rename_chart$"); a failure is shown with the macro's message.
void ssRenameChartInGraphic(SSX* ctx, int instanceId, const char* from, const char* to);
uint32_t ssCopyChart(SSX* ctx, const SSObj* source, const SSObj* copy);
// Writes a group's definition cell, marked for recalculation: 0, or 1 when the
// formula cannot be compiled or stored.
int putGroup(SSX* ctx, uint32_t chartId, const SSChartGroup* group);
void copyGraphData(SSX* ctx, uint32_t sourceId, uint32_t targetId);

// The edit cache.
uint32_t SSCacheCopyGraphs(SSX* ctx, const char* chartName);
int SSCacheGrphDef(SSX* ctx, uint32_t cacheId, const char* groupName, int type, KelData ranges);
// Merges the cache back into the chart and frees the cache copy; the definition cells
// of groups the cache no longer holds are cleared.
int SSCacheUpdateFromCache(SSX* ctx, uint32_t chartId, uint32_t cacheId);
int SSCacheDestroyGid(SSX* ctx, uint32_t cacheId);

// Removes the lost groups of pie charts from the graphic and the chart, journalled.
void ssAddRemoveDataGroups(SSX* ctx);
