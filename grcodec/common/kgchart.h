// Charts of the graphics text document: the "CHART" sections that carry each
// chart's model (written by mlOutChart, read by ReadCHART), and the library with
// which import filters build charts of a stand-alone document.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "chartdoc.h"
#include "cvtstate.h"

// --- Writing ------------------------------------------------------------------------

// The "CHART" sections of every chart of the document (nothing in the revision-2.1
// form). The text boxes of each chart's drawing get their frames first.
void mlOutChart(GE* ge, CvtState* st);
void mlOutChartData(GE* ge, CvtState* st, Chart* chart);
void mlConvertChartTextXform(GE* ge, CvtState* st, Chart* chart);
void ConvertTextXform(GE* ge, thing* t);

// The C-locale forms of the section's reals: the value by the format its place
// takes ("%f", "%.9f", "%.7e", "%.5e"), whatever the process's locale.
enum class ChartReal { Point, TrendFirst, TrendCoef, AxisFirst, AxisScale, Plain };
std::string mlChartReal(double v, ChartReal place);

// --- Reading ------------------------------------------------------------------------

// The top-level CHART keyword: the checks of the sections before it, then the section.
void mlInCHART(GE* ge, CvtState* st);
// One CHART section (also the handler of CHART inside a group body).
void ReadCHART(GE* ge, CvtState* st, thing* t, uint8_t* flags);
Chart* mlNewChart(GE* ge, CvtState* st);
// The chart of that number (1-based; a group's own number when a group is given)
// becomes the current chart of the state.
void setChartData(GE* ge, CvtState* st, thing* group, int number);
// The bar count and stack numbers of each x axis, from the series.
void CalcNumBars(GE* ge, CvtState* st, int chartIndex);
// Charts of older documents, when a page's group shows them: 1 when the group is to
// be dropped.
int cvtRepairChart(GE* ge, CvtState* st, thing* group);
void cvtRepairAttr(GE* ge, ThingAttr* attr);
// The name of the first chart, or null.
const char* dump_chart0(GE* ge);

// --- Building charts of converted documents ------------------------------------------

// A stand-alone document with two conversion states (reading and writing).
struct BgGraphic {
  GE* ge;
  CvtState* reader;
  CvtState* writer;
};
BgGraphic* bgCreateGraphic(const char* home, int option);
CvtState* sbgmlInit(BgGraphic* holder, const char* home, int option);
void bgDestroyGraphic(BgGraphic* holder);

// Appends a chart with every default; its 1-based number.
int bgAddChart(GE* ge, CvtState* st, const char* name);
void bgChartDefaults(GE* ge, CvtState* st, Chart* chart);
char* bg_get_chart_name(GE* ge, Chart* chart, const char* name);
char* GetUniqueChartName(GE* ge);
void bgGetChartIndexFromName(GE* ge, const char* name, Chart** chart, int* index);
char* bgAddTitle(GE* ge, Chart* chart, const char* text);
char* bgAddSubTitle(GE* ge, Chart* chart, const char* text);
char* bgAddFooter(GE* ge, Chart* chart, const char* text);

// Series and their points. bgAddChartGroup: the new series' index.
int bgAddChartGroup(GE* ge, CvtState* st, Chart* chart);
// count series at once, named as bgAddChartGroup would one by one, in one growth of
// the table: the first one's index (-1 when memory runs out, nothing added).
int bgAddChartGroups(GE* ge, CvtState* st, Chart* chart, int count);
// The series names of one chart, kept from one addition to the next by a builder
// that adds series as it meets them (an import filter's series records), so that
// each is named without a look through every series. Series added otherwise are
// taken in when they appear; a series renamed in between is not seen. A builder
// keeps one for each chart it builds.
struct ChartGroupNames {
  int32_t known = 0;  // the chart's series whose names are in `taken`
  std::unordered_set<std::string> taken;
};
// bgAddChartGroups with the names kept in `names`.
int bgAddChartGroups(GE* ge, CvtState* st, Chart* chart, int count, ChartGroupNames* names);
char* bgcreateNewGroupName(GE* ge, Chart* chart, const char* suffix);
int bgGetGroupIndexFromName(GE* ge, Chart* chart, const char* name, int* index);
ChartDatum* bgAddChartGroupData(GE* ge, Chart* chart, ChartGroup* series);

// Axes: kind 0 x, 1 y, 2 z.
int bgGetAxisIndexFromName(GE* ge, Chart* chart, const char* name, int* kind, int* index);
char* bgcreateNewAxisName(GE* ge, Chart* chart, int kind, const char* suffix);
void bg_set_kvis_defaults(GE* ge, CvtState* st, Chart* chart, int kind, int index, int tickKind);
void bg_set_number_format_defaults(GE* ge, NumberFormat* format);
void pptModifyAxis(GE* ge, CvtState* st, Chart* chart, int unused, int partKind);

// The data sheet's named parts and range texts. A range: first row, first column,
// last row, last column.
const char* getCharFromIndex(int index);
char* geGetDataRangeStr(GE* ge, const int range[4], int byRows);
void pptAddAxisPartToChartSheet(GE* ge, Chart* chart, const char* name, int partKind);
char* pptAddGroupPartToChartSheet(GE* ge, Chart* chart, const char* seriesName, const int range[4], int byRows);
void pptAddPiePartsToChartSheet(GE* ge, Chart* chart, const int range[4]);
void pptAddLegendStringToGroup(GE* ge, Chart* chart, ChartGroup* series, int heading);

// The finished chart's settings become its old state.
void pptChartCreateOldState(GE* ge, Chart* chart);
