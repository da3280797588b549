// The chart records of a graphics document's chart list: a chart with its x, y and
// z axes, data series and their points, legend and optional data sheet. Every block
// a record points to belongs to the document (gloc). Colours are entries of colour
// map 0.
#pragma once

#include <cstdint>

#include "cvtutl2.h"  // ThingAttr, thing

struct GE;

// The texts of a number format (the numeric settings are not kept here).
struct NumberFormat {
  char* textA;
  char* textB;
  char* beforeNoonText;
  char* afterNoonText;
  char* trueText;
  char* falseText;
};

struct ChartAxis {
  int32_t* stackKeys;
  char** labels;  // labelCount owned texts
  int32_t* labelFlags;
  int32_t labelCount;
  NumberFormat numberFormat;
  ThingAttr lineAttr;       // the axis line
  ThingAttr tickAttr;       // tick marks
  ThingAttr titleAttr;      // the axis title
  ThingAttr tickLabelAttr;  // tick labels
  char* title;
};

struct ChartDatum {
  char* label;
};

struct ChartGroup {
  ThingAttr dataLabelAttr;
  NumberFormat numberFormat;
  ThingAttr dataAttr;
  char* pictureName;
  ChartDatum* data;
  int32_t dataCount;
  char* legendLabel;
};

struct ChartLegend {
  ThingAttr boxAttr;
  ThingAttr labelAttr;
  ThingAttr titleAttr;
  char* title;
};

// A cell of type 1 owns a text.
struct DataSheetCell {
  int32_t type;
  char* text;
};

// A part of a data sheet: a leaf (kind 0, count 1) holds one text, a node count
// child items.
struct DataSheetItem {
  int32_t kind;
  int32_t count;
  char* text;
  DataSheetItem* items;
};

struct DataSheet {
  int32_t columnCount;
  int32_t rowCount;
  int32_t partCount;
  int32_t* columnWidths;
  char** rowHeadings;
  char** columnHeadings;
  DataSheetCell*** cells;  // rows x columns
  DataSheetItem** parts;
};

struct ChartOldGroup {
  int32_t mark, dataCount, seriesType, stackKey, xAxisIndex;
};

struct Chart {
  int32_t xAxisCount, yAxisCount, zAxisCount;
  ChartAxis* xAxes;
  ChartAxis* yAxes;
  ChartAxis* zAxes;
  char* title;
  char* subtitle;
  char* footer;
  int32_t groupCount;
  ChartGroup* groups;
  int32_t oldGroupCount;
  ChartOldGroup* oldGroups;
  ChartLegend legend;
  // 1: series names from the column headings, and the sheet's heading arrays are
  // counted by columns.
  int32_t sheetOrientation;
  DataSheet* sheet;
  thing* groupThing;
};

// Releases every block of the chart; the record itself stays the caller's.
void geFreeChart(GE* ge, Chart* chart);
// The parts of that release: an axis's and a series' blocks (the records stay), a
// data-sheet item's text or children, a part with its record, a whole data sheet.
void geFreeChartAxis(GE* ge, Chart* chart, ChartAxis* axis);
void geFreeChartGroup(GE* ge, Chart* chart, ChartGroup* group);
void bgFreeItem(GE* ge, DataSheetItem* item);
void bgFreePart(GE* ge, DataSheetItem* part);
void bgFreeDataSheet(GE* ge, DataSheet* sheet, int orientation);
void grDeleteChartFromList(GE* ge, int index);
