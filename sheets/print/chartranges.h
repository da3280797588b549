// A picked block of cells turned into a chart's parts: which way the series run,
// whether the first row and column hold labels, which cells name the series and
// which the categories, how several blocks combine; the main chart types with the
// columns a data group of each uses; the guess whether a block has label rows or
// columns; the text forms of range lists; and a chart's series list.
#pragma once

#include <cstdint>
#include <string>

#include "charts.h"
#include "kvvalue.h"
#include "ssx.h"

// The code of a main chart type name (exact), -1 for none.
int ssGetMainTypeFromStr(const char* name);
// Columns per legend entry and whether a shared X column comes first: 1, or 0 (size
// 1, offset 0) for an unknown name.
int ssGetLegendPos(SSX* ctx, const char* typeName, int* size, int* offset);
// A name with "X-Y" but without "Paired".
bool ssTypeIsXYUnPaired(const char* typeName);

// The shape of a range list text: 0 no range, 1 one range, 2 side by side, 3 one
// above the other, 4 anything else; group gets the lists (task heap, freed with
// deleteGroupElements).
int ssChartRngStrToGrp(SSX* ctx, const char* text, SSChartGroup* group);
int ssChartRngRowSize(SSX* ctx, const SSChartGroup* group, int shape);
int ssChartRngColSize(SSX* ctx, const SSChartGroup* group, int shape);
// 1 (a series per column) when the block is taller than wide, else 0.
int ssChartOrderFromGrp(SSX* ctx, const SSChartGroup* group, int shape);
// One range text per column (order 1) or per row.
KelData ssGetSubSeriesFromRng(SSX* ctx, const Rng* range, int order);

// [split options used, [categories text or null, name cell texts or null, series
// texts]]. A text that does not read (here and below) gives null with the text in
// *bad, for the macro to be aborted with 20576.
KelData ssChartRangeToSeries(SSX* ctx, KelData text, KelData options, std::string* bad);
// [first row are labels, first column are labels] for [range text, orientation word,
// test-row, test-column].
KelData ssParseRngForChart(SSX* ctx, KelData args, std::string* bad);
// 1 when every cell of the range is a text or a date or time of one style.
int ssVfyCheckStyle(SSX* ctx, const Rng* range);
// [row, column] of the cell that names each data group.
KelData ssGetLegendCells(SSX* ctx, KelData typeNames, const Rng* labels);
// One series text of the ranges with neighbours merged.
KelData ssChartCompactRanges(SSX* ctx, KelData texts, std::string* bad);
// The texts of every cell of the series text's ranges; null when it does not parse
// or names more than a million cells.
KelData ssChartExplodeRanges(SSX* ctx, KelData text);

// Replaces the chart's series list from series texts (texts that do not parse are
// dropped); nothing without such a chart or with a null array.
void ssChartSetSeries(SSX* ctx, const char* chartName, KelData texts);
void ssFreeChartSeries(SSX* ctx, SSChart* chart);
// Appends the series of a series text: 1, or 0 when it does not parse.
int ssChartAddSeries(SSX* ctx, uint32_t chartId, const char* text);
