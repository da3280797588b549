// Charts as macros see them: names of charts, series, axes and parts looked up from
// macro values, and each kind of chart information as a positional array, with a
// reader (extract...FromKEL) that changes the record and a writer (create...ForKEL)
// that makes a new array from it. Lengths travel in the document's user units.
// Readers with a result give 0, or 1 for a missing or non-array argument; lookups 1
// when nothing matches (a name over 1024 characters matches nothing).
#pragma once

#include "chart.h"
#include "kvvalue.h"

// Lookups.
int extractChartIndexFromKEL(GE* ge, KelData name, Chart** chart, int* index);
int extractGroupIndexFromKEL(GE* ge, Chart* chart, KelData name, int* index);
int extractAxisIndexFromKEL(GE* ge, Chart* chart, KelData name, int* kind, int* index);
int extractChartPartFromKEL(GE* ge, Chart* chart, KelData name, int* part, int* index);
void createAxisListForKEL(GE* ge, Chart* chart, KelData* list);
// "data <name>", null when a series has it; without a name "data <n>" from n =
// groupCount + 1 up to the first free one. A block of the document.
char* createNewGroupName(GE* ge, Chart* chart, const char* name);

// Axes (kind 0 x, 1 y, 2 z; any other x): the 37-element information, the 23-element
// line and the 15-element labels arrays; the position keyword and crossing value.
int extractAxisInfoFromKEL(GE* ge, Chart* chart, int kind, int index, KelData array);
int extractAxisLineFromKEL(GE* ge, Chart* chart, int kind, int index, KelData array);
int extractAxisLabelsFromKEL(GE* ge, Chart* chart, int kind, int index, KelData array);
void extractAxisPositionFromKEL(GE* ge, KelData keyword, KelData value, ChartAxis* axis);
void createAxisInfoForKEL(GE* ge, Chart* chart, int kind, int index, KelData* array);
void createAxisLineForKEL(GE* ge, Chart* chart, int kind, int index, KelData* array);
void createAxisLabelsForKEL(GE* ge, Chart* chart, int kind, int index, KelData* array);
void createAxisPositionForKEL(GE* ge, const ChartAxis* axis, KelData* keyword, KelData* value);
// An axis's label flags made as long as its labels after their number changed from
// oldCount (new entries 1, so a label shows), so that no reader of the flags runs past
// their end.
void ch_fit_label_flags(GE* ge, ChartAxis& axis, int oldCount);

// Series and points.
void extractDataTypeFromKEL(GE* ge, KelData value, Chart* chart, ChartGroup* group);
void extractDatumFromKEL(GE* ge, KelData array, Chart* chart, ChartDatum* datum);
void extractGroupInfoFromKEL(GE* ge, KelData array, Chart* chart, ChartGroup* group);
void createDatumForKEL(GE* ge, const ChartDatum* datum, KelData* array);
void createGroupInfoForKEL(GE* ge, Chart* chart, const ChartGroup* group, KelData* array);

// Formats, kinds, the legend and the data sheet.
void extractNumberFormatFromKEL(GE* ge, NumberFormat* format, KelData array);
void createNumberFormatForKEL(GE* ge, KelData* array, const NumberFormat* format);
void extractTrendFormatFromKEL(GE* ge, ChartGroup* trend, KelData array);
void createTrendFormatForKEL(GE* ge, KelData* array, const ChartGroup* trend);
void extractChartTypeNameFromKEL(GE* ge, KelData name, int* kind);
void createChartTypeNameForKEL(GE* ge, int kind, KelData* name);
void extractChartTypeInfoFromKEL(GE* ge, KelData array, Chart* chart);
void createChartTypeInfoForKEL(GE* ge, Chart* chart, KelData* array);
void extractLegendInfoFromKEL(GE* ge, KelData array, Chart* chart, ChartLegend* legend);
void createLegendInfoForKEL(GE* ge, Chart* chart, const ChartLegend* legend, KelData* array);
void extractSheetInfoFromKEL(GE* ge, KelData array, Chart* chart, DataSheet* sheet, int* rows, int* columns,
                             int sizesGiven);
void createSheetInfoForKEL(GE* ge, Chart* chart, const DataSheet* sheet, KelData* array);
void extractSheetHeadingsInfoFromKEL(GE* ge, KelData array, Chart* chart, DataSheet* sheet);
void createSheetHeadingsInfoForKEL(GE* ge, Chart* chart, const DataSheet* sheet, KelData* array);
