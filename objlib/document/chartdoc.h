// The chart records of a graphics document's chart list: a chart with its x, y and
// z axes, data series and their points, legend and optional data sheet, and what the
// document's record does with them (release, hand to a task, remove from the list).
// Every block a record points to belongs to the document (gloc). Colours are entries
// of colour map 0. The chart library's operations on them are in chart.h.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cvtutl2.h"  // ThingAttr, thing

struct GE;
struct Page;

// A number format: how the value labels of an axis or series are written.
struct NumberFormat {
  int32_t flagA, flagB;
  int32_t formatKind;
  int32_t formatSubKind;
  int32_t valueA;
  int32_t decimals;
  char* textA;
  char* textB;
  char* beforeNoonText;
  char* afterNoonText;
  char* trueText;
  char* falseText;
  char thousandsSeparator;
  char decimalPoint;
};

struct ChartAxis {
  unsigned scale : 3;
  unsigned hidden : 1;
  unsigned reversed : 1;
  unsigned autoMax : 1;
  unsigned autoMin : 1;
  unsigned autoBase : 1;
  unsigned autoMajor : 1;
  unsigned autoMinor : 1;
  unsigned majorTickStyle : 2;
  unsigned minorTickStyle : 2;
  unsigned position : 3;
  unsigned titleAlign : 2;
  unsigned labelAlign : 2;
  unsigned labelsChanged : 1;
  unsigned titleMovesWithAxis : 1;
  unsigned labelsMoveWithAxis : 1;
  unsigned noRoom : 1;
  unsigned behindData : 1;
  unsigned tickUsesTickAttr : 1;
  double barGap;
  double barOverlap;
  int32_t barSeriesCount;
  int32_t stackCount;
  int32_t* stackKeys;
  int32_t labelWidth;
  int32_t labelHeight;
  int32_t labelGap;
  double crossValue;
  int32_t majorTickLength;
  int32_t majorCount;
  double majorSpacing;
  double majorStep;
  int32_t minorTickLength;
  int32_t minorCount;
  double minorSpacing;
  double minorStep;
  double firstTickOffset;
  int32_t labelFilter;
  char** labels;  // labelCount owned texts
  int32_t* labelFlags;
  int32_t labelCount;
  int32_t labelFilter1, labelFilter2;
  NumberFormat numberFormat;
  double min, max;
  double base;
  ThingAttr lineAttr;       // the axis line
  ThingAttr tickAttr;       // tick marks
  ThingAttr titleAttr;      // the axis title
  ThingAttr tickLabelAttr;  // tick labels
  char* title;
  int32_t labelAngle;  // of the tick labels, in ten-thousandths of a degree
};

constexpr int kChartValueSlots = 5;

// A point's type, its y count and its first y value lead the record, in its first
// 16 bytes: the range pass and the value mapping read these of every point, and at
// 160 bytes a record's first 16 bytes never cross a cache line.
struct ChartDatum {
  unsigned pointType : 3;
  unsigned hasLabelOffsetX : 1;
  unsigned hasLabelOffsetY : 1;
  int32_t yCount;
  double y[kChartValueSlots];
  int32_t xCount, zCount;
  double x[kChartValueSlots];
  double z[kChartValueSlots];
  double stackTotal;
  int32_t labelOffsetX, labelOffsetY;
  char* label;
};
static_assert(sizeof(ChartDatum) == 160 && offsetof(ChartDatum, y) == 8);

constexpr int kChartTrendCoefs = 13;
constexpr int kChartSeriesNameSize = 1025;

struct ChartGroup {
  unsigned built : 1;
  unsigned isNewGroup : 1;
  unsigned hidden : 1;
  unsigned seriesType : 5;
  unsigned dataLabelKind : 3;
  unsigned dataLabelPos : 2;
  int32_t oldIndex;
  ThingAttr dataLabelAttr;
  NumberFormat numberFormat;
  int32_t dataLabelOffsetX, dataLabelOffsetY;
  int32_t xAxisIndex, yAxisIndex, zAxisIndex;
  ThingAttr dataAttr;
  int32_t stackKey;
  char* pictureName;
  ChartDatum* data;
  int32_t dataCount;
  int32_t bufferSize;
  int32_t bufferMode;
  int32_t trendKind;
  int32_t trendOrder;
  int32_t trendCoefCount;
  double trendParam;
  double trendCoefs[kChartTrendCoefs];
  char* legendLabel;
  char name[kChartSeriesNameSize];
};

struct ChartLegend {
  unsigned hidden : 1;
  unsigned reserveWidth : 1;
  unsigned reserveHeight : 1;
  unsigned labelFirst : 1;
  unsigned columnMajor : 1;
  unsigned autoMargins : 1;
  unsigned horzAlign : 2;
  unsigned vertAlign : 2;
  unsigned titleAlign : 2;
  int32_t offsetX, offsetY;
  int32_t lineCount;
  int32_t margins[6];  // top, bottom, left, right, between rows, between columns
  ThingAttr boxAttr;
  ThingAttr labelAttr;
  ThingAttr titleAttr;
  char* title;
};

// A cell of type 1 owns a text.
struct DataSheetCell {
  int32_t type;
  char* text;
  double number;  // of type 2
};

// A named part of a data sheet: a tree of texts (range texts, or words such as
// "Category Range"). A leaf (isList 0, count 1) holds one text; a list holds count
// child pointers, any of which may be null.
struct PartElement {
  int32_t isList;
  int32_t count;
  char* text;
  PartElement** items;
};

struct DataSheetPart {
  char* name;
  PartElement element;
};

// The headings of the columns are kept in columnHeadings (columnCount of them) and
// those of the rows in rowHeadings (rowCount), except in a chart of orientation 1,
// where the two arrays trade places: rowHeadings then holds columnCount texts.
struct DataSheet {
  int32_t columnCount;
  int32_t rowCount;
  int32_t partCount;
  int32_t columnWidthCount;
  int32_t* columnWidths;
  char** rowHeadings;
  char** columnHeadings;
  DataSheetCell*** cells;  // rows x columns
  DataSheetPart** parts;  // partCount, a slot may be null
};

struct ChartOldGroup {
  int32_t mark, dataCount, seriesType, stackKey, xAxisIndex;
};

constexpr int kChartNameSize = 1028;  // names of at most 1027 characters

struct Chart {
  unsigned kind : 4;
  unsigned oldKind : 4;
  unsigned horizontal : 1;
  unsigned oldHorizontal : 1;
  unsigned nullFormat : 2;
  unsigned titleAlign : 2;
  unsigned subtitleAlign : 2;
  unsigned footerAlign : 2;
  unsigned titleRoom : 1;
  unsigned subtitleRoom : 1;
  unsigned footerRoom : 1;
  unsigned frameTop : 1;
  unsigned frameBottom : 1;
  unsigned frameLeft : 1;
  unsigned frameRight : 1;
  unsigned frameBack : 1;
  unsigned frameFront : 1;
  unsigned majorHorzGridShown : 1;
  unsigned minorHorzGridShown : 1;
  unsigned majorVertGridShown : 1;
  unsigned minorVertGridShown : 1;
  unsigned majorDepthGridShown : 1;
  unsigned minorDepthGridShown : 1;
  unsigned needsRebuild : 1;
  unsigned isNew : 1;
  // Set by macros: the sheet ranges are not used; a 3-D switch since the last build; a
  // chart dropped when its build fails.
  unsigned noRanges : 1;
  unsigned threeDSwitched : 1;
  unsigned discardOnFailedBuild : 1;
  ThingAttr majorHorzGridAttr, minorHorzGridAttr, majorVertGridAttr, minorVertGridAttr, majorDepthGridAttr,
      minorDepthGridAttr;
  int32_t defaultLabelWidth;
  int32_t defaultLabelHeight;
  int32_t xAxisCount, oldXAxisCount;
  int32_t yAxisCount, oldYAxisCount;
  int32_t zAxisCount, oldZAxisCount;
  ChartAxis* xAxes;
  ChartAxis* yAxes;
  ChartAxis* zAxes;
  int32_t frame[4];   // left, top, right, bottom
  int32_t margin[4];  // left, top, right, bottom
  int32_t inner[4];
  int32_t body[4];
  int32_t bodyDepth;
  int32_t chartInfo;
  double barGap;
  double barOverlap;
  int32_t pieStartAngle;
  int32_t chartInfo2, chartInfo3, chartInfo4;
  ThingAttr titleAttr, subtitleAttr, footerAttr;
  char* title;
  char* subtitle;
  char* footer;
  int32_t titleOffset[2];
  int32_t subtitleOffset[2];
  int32_t footerOffset[2];
  int32_t groupCount;
  ChartGroup* groups;
  int32_t oldGroupCount;
  ChartOldGroup* oldGroups;
  ChartLegend legend;
  ThingAttr defaultAttr;
  // The 3-D view now and at the last saved state.
  int32_t threeD, elevation, rotation, depthPercent, perspective, rightAngle;
  int32_t oldThreeD, oldElevation, oldRotation, oldDepthPercent, oldPerspective, oldRightAngle;
  int32_t volumeRight, volumeLeft, volumeBottom, volumeTop, volumeFar, volumeNear;
  double projScaleX, projScaleY;
  int32_t projOffsetX, projOffsetY;
  // 1: series names from the column headings, and the sheet's heading arrays are
  // counted by columns.
  int32_t sheetOrientation;
  int32_t linkKind;
  int32_t linkIndex;
  DataSheet* sheet;
  thing* groupThing;
  thing* oldGroupThing;
  int32_t savedShadowKind;
  char name[kChartNameSize];
};

// A {name, code} pair of the chart code tables.
struct ChartCode {
  const char* name;
  int code;
};
// Chart kinds (kind 10 is a histogram variant, named like 9), series types, point
// types (4: the chart's nullFormat applies) and trend kinds, each in code order.
constexpr int kChartKindCount = 11, kSeriesTypeCount = 20, kPointTypeCount = 5, kTrendKindCount = 6;
extern const ChartCode bg_chart_types[kChartKindCount];
extern const ChartCode bg_types[kSeriesTypeCount];
extern const ChartCode bg_datapoint_types[kPointTypeCount];
extern const ChartCode bg_trend_types[kTrendKindCount];

// The part numbers of a chart's attribute records; the axis parts and the two series
// parts take the axis or series number as a second index. Any other number stands
// for the default attributes.
enum ChartPart : int {
  kPartDefault = 0,
  kPartMinorHorzGrid = 1,
  kPartMajorHorzGrid = 2,
  kPartMinorVertGrid = 3,
  kPartMajorVertGrid = 4,
  kPartMinorDepthGrid = 5,
  kPartMajorDepthGrid = 6,
  kPartXAxisLine = 7,  // then tick, title and tick label of x axis n (8, 9, 10)
  kPartYAxisLine = 11,  // the same four of y axis n (11 to 14)
  kPartZAxisLine = 15,  // and of z axis n (15 to 18)
  kPartSeriesData = 19,
  kPartSeriesDataLabel = 20,
  kPartTitle = 21,
  kPartSubtitle = 22,
  kPartFooter = 23,
  kPartLegendBox = 24,
  kPartLegendTitle = 25,
  kPartLegendLabel = 26,
};
// The offsets of an axis's four records from its direction's first part.
constexpr int kAxisPartLine = 0, kAxisPartTick = 1, kAxisPartTitle = 2, kAxisPartTickLabel = 3;

// The twelve words of the 3-D view in their order: the six current, the six old.
constexpr int kChart3DWords = 12;
// Inline, so that the graphics module and a host that carries the chart code hold one
// table between them.
inline constexpr int32_t Chart::* kChart3D[kChart3DWords] = {
    &Chart::threeD,    &Chart::elevation,    &Chart::rotation,    &Chart::depthPercent,
    &Chart::perspective, &Chart::rightAngle, &Chart::oldThreeD,   &Chart::oldElevation,
    &Chart::oldRotation, &Chart::oldDepthPercent, &Chart::oldPerspective, &Chart::oldRightAngle,
};

// A copy in the document's memory of at most `limit` characters of a text (null: the
// empty text); null when memory ran out.
char* ch_copy_text(GE* ge, const char* text, size_t limit);

// Releases every block of the chart; the record itself stays the caller's.
void geFreeChart(GE* ge, Chart* chart);
// The parts of that release: an axis's and a series' blocks (the records stay), a
// data-sheet item's text or children, a part with its record, a whole data sheet.
void geFreeChartAxis(GE* ge, Chart* chart, ChartAxis* axis);
void geFreeChartGroup(GE* ge, Chart* chart, ChartGroup* group);
void bgFreeItem(GE* ge, PartElement* element);  // its text and children; not the record
void bgFreePart(GE* ge, DataSheetPart* part);
void bgFreeDataSheet(GE* ge, DataSheet* sheet, int orientation);
// A sheet's headings and cells alone (left null); its sizes, widths and parts stay.
void bgFreeSheetGrid(GE* ge, DataSheet* sheet, int orientation);
// Frees chart `index` (0-based) and closes the gap in the list, the chart things of the
// later charts renumbered; the closing alone for a record already freed.
void grDeleteChartFromList(GE* ge, int index);
void compressChartList(GE* ge, int position);
// The thing that shows a chart on the first page that has it, and that page; null
// and -1 when no page does.
thing* findChartObject(GE* ge, int position, int* pageNumber);

// Hands every block of the chart to a task in place (the record stays the caller's):
// the axes with their labels, texts and formats, the series with their data, the
// data sheet and the chart's things.
void geAssignChartAxis(GE* ge, Chart* chart, ChartAxis* axis, int task);
void geAssignChart(GE* ge, int task);
// The same for a table of charts kept elsewhere (an undo step's copies), and the table.
void geAssignCharts(GE* ge, Chart* charts, int count, int task);
// The first thing of a page that shows chart `index` (0-based): a chart placeholder
// or a thing whose chart number is index + 1; null when none.
thing* findChartinPage(GE* ge, Page* page, int index);
