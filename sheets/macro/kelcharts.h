// The chart built-ins of the macro entry: a data group defined from range texts, the
// chart utilities by sub-code (titles, axis texts, legend, data groups and their
// legend strings read and written as range texts, the label guess, range compaction
// and explosion, series lists, a rectangle from anchor cells, the split of a block
// into series) and the range evaluation the graphics module's charts ask for.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

// [chart name, group name, group type, array of range texts], each text one area.
KelData SSKelChartDefineDataGroup(SSX* ctx, KelData args);
// [sub-code, ...]: the sub-code's result, or null.
KelData SSKelChartUtils(SSX* ctx, KelData args);
// [range text, orientation, header rows, label columns, unused].
KelData SSKelEvaluateGERng(SSX* ctx, KelData args);
// [x, y, width, height] in mils of an anchor given as its two corners and fractions.
KelData ssChartSizeFromLoc(SSX* ctx, KelData args);

// A chart made in two steps: the object (incomplete) and its chart record from
// [name, ..., range text at 7] and the chart type, then completed by name.
KelData SSKelInitChartObj(SSX* ctx, KelData args, KelData chartType);
KelData SSKelChartComplete(SSX* ctx, KelData name);
// Fails when the chart name ([name] or the name) is unknown; else null.
KelData SSKelGraphInfo(SSX* ctx, KelData args);
// [chart, group type, group name, quiet flag] -> ["", series range texts], or null.
KelData SSKelGetChartGroupInfo(SSX* ctx, KelData args);
// [chart, group type, group name].
KelData SSKelChartDeleteGroup(SSX* ctx, KelData args);
// [chart types, legend range text] -> the label cells' reference texts, or null.
KelData SSKelGetLegendLabels(SSX* ctx, KelData args);
// The named chart object's identifier becomes graphics data of the calling task.
KelData SSKelSetChartGfx(SSX* ctx, KelData name);
