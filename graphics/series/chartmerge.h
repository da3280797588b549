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
// 1 when a chart takes its data from link `link` (1-based) of the document.
int checkChartforLinks(GE* ge, int link);
