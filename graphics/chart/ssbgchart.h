// The services the spreadsheet reaches through the graphics module's export table
// for the charts it keeps in a window-less graphic (named by its handle): titles,
// legend and axis texts and the data of a series replaced from an update record
// (chartupdate.h), the pie test and the removal of a pie's series. They change the
// chart record only; a redraw builds the chart again.
#pragma once

#include <cstdint>

#include "chart.h"
#include "chartupdate.h"

// Message numbers the spreadsheet shows for a non-zero result.
constexpr int kNoSuchChart = 23584, kNoSuchSeries = 23587;

extern "C" {
// 0 or the part's result; 23584 for no such graphic or chart; 0 and nothing done for
// an update code outside 0 to 7. The record is released in every case where the
// graphic is known.
int ssbgChartUpdateGroup(intptr_t graphic, const char* chartName, const char* itemName, int part,
                         ChartPartUpdate* update);
// 23584 for no such chart, else 1 for a percent chart and 0 for any other.
int GEIsPieChart(intptr_t graphic, const char* chartName);
// 23584, 23587 for no such series, else 0 with the series gone (not redrawn).
int GEDeletePieGroup(intptr_t graphic, const char* chartName, const char* seriesName);
}

// The part updates: 0, or 1 for a series name that names none (legend labels, data).
int ssbgChartUpdateTitle(GE* ge, Chart* chart, const char* item, ChartPartUpdate* update);
int ssbgChartUpdateSubtitle(GE* ge, Chart* chart, const char* item, ChartPartUpdate* update);
int ssbgChartUpdateFooter(GE* ge, Chart* chart, const char* item, ChartPartUpdate* update);
int ssbgChartUpdateLegendTitle(GE* ge, Chart* chart, const char* item, ChartPartUpdate* update);
int ssbgChartUpdateLegendLabels(GE* ge, Chart* chart, const char* item, ChartPartUpdate* update);
int ssbgChartUpdateAxisTitle(GE* ge, Chart* chart, const char* item, ChartPartUpdate* update);
int ssbgChartUpdateAxisLabel(GE* ge, Chart* chart, const char* item, ChartPartUpdate* update);
int ssbgChartUpdateDataGroup(GE* ge, Chart* chart, const char* item, ChartPartUpdate* update);

// The frame (left, top, right, bottom) of chart `chartNumber` (1-based); the rectangle
// is left as it is for a number outside the list.
void grGetChartExtent(GE* ge, int chartNumber, int32_t* rect);
