// A chart group's values made into the graphics module's chart-part record
// (chartupdate.h) for the chart of the same name in the chart object's graphic:
// titles and legend texts as displayed, axis labels as texts, a data group as ready
// points (HiLo and HLCO as a mid value and offsets from it). The record and its texts
// are made in the graphic's memory, which the graphics module frees after use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kvvalue.h"
#include "ssx.h"

struct ChartPartUpdate;

// The graphics module's entries the charts call, reached through the module's lazy
// imports: the spreadsheet module's import set-up installs them. Until then (and in
// programs without the module) no chart is sent to.
struct SSChartGraphics {
  void* (*fromUid)(int uid);
  void* (*alloc)(void* ge, size_t size);
  int (*chartIndex)(void* ge, uintptr_t name, void** chart, int* index);
  int (*groupIndex)(void* ge, void* chart, const char* group, int* index);
  int (*update)(void* ge, const char* chart, const char* group, int part, uintptr_t record);
  int (*isPie)(void* ge, const char* chart);
  int (*deletePie)(void* ge, const char* chart, const char* group);
};
extern SSChartGraphics ssChartGraphics;

// The record of a group, or null when none is to be sent: no graphic for the
// instance, no chart of that name (*answer then 23584), no such data series, or a
// data group short of the series its chart needs. values is the group's array of
// per-list value arrays (numbers or texts, null where a cell gives none).
ChartPartUpdate* ssbgChartWriteGroup(int instanceId, const char* chartName, const char* groupName, int type,
                                     KelData values, int* answer);
// The numbers of a data group's series, as ssGetSeries reads them: a value and a
// missing mark per cell (a series with no cells is an empty one).
struct ChartSeriesValues {
  std::vector<double> value;
  std::vector<char> missing;
};
// The data group's record from its series read straight into numbers.
int ssbgChartSendDataGroup(int instanceId, const char* chartName, const char* groupName,
                           std::vector<ChartSeriesValues>&& series);
// Hands the group's values to the graphic: the graphics module's answer, 23584 when
// the chart is unknown, 0 when nothing was to be sent.
int ssbgChartSendGroup(int instanceId, const char* chartName, const char* groupName, int type, KelData values);

// A chart of the sheet lives in its object's graphic: when the graphic lacks the
// chart, or a series for one of its data groups, the chart package makes them there
// ("ss_gfx_make_chart$"), with the chart's type and the object's size, so that the
// groups sent next find their places. Nothing without the object, its instance or
// the graphics module.
void ssChartSetUpGraphic(SSX* ctx, uint32_t chartId);

// The text of a cell that wraps its text, broken into the lines that fit its column
// and joined by newlines; an empty text for any other cell.
void ssGetWrapTextForBg(SSX* ctx, uint32_t cellId, int row, int col, std::string* out);

inline double mid_val(double a, double b) { return (a + b) * 0.5; }
