// Charts carried from one graphics document into another.
#pragma once

#include "chart.h"
#include "gedoc.h"

// The chart of a thing of the source appended to the target's chart list, deep
// copied in the target's memory: its name with "+" appended while taken, its link
// or embedded data carried, its attributes remapped, custom-bar pictures merged.
// The 1-based number of the new chart, which the caller gives the thing; 0 when the
// thing has no chart.
int mergeChart(GE* source, GE* target, thing* t);
void mergeAxis(GE* source, GE* target, const ChartAxis* from, ChartAxis* axis);
// The texts of a number format that the source has, copied into the target.
void mergeNumberFormat(GE* source, GE* target, const NumberFormat* from, NumberFormat* format);
// A chart of another graphic applied to one of this: its kind, switches, formats, y
// axes and series, its attributes remapped; the target keeps its name, sheet, geometry
// and the titles it has. grLoadChart applies the source's first chart to the
// target's last (made when it has none): 1 when the source has no chart, else 0.
void bgCopyChart(GE* source, GE* target, const Chart* from, Chart* to);
int grLoadChart(GE* source, GE* target);
// The axis format alone: scale, switches, spacing, range and label counts.
void bgCopyAxes(const ChartAxis* from, ChartAxis* to);
// The target record cleared, given the items set in the source, and remapped.
void CopyMergeAttr(GE* source, GE* target, const ThingAttr* from, ThingAttr* to);
// 1 when a chart takes its data from link `link` (1-based) of the document.
int checkChartforLinks(GE* ge, int link);
