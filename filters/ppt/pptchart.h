// The chart builder of a presentation's embedded charts: the actions the chart
// record walk calls, building a chart of the document being converted (`ppt`).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chartdoc.h"
#include "chartrec.h"
#include "kgchart.h"
#include "pptstate.h"

// The series or axis block being read: 2 series, 3 axis, -1 finished.
struct ChartGroupInfo {
  int32_t kind = 0;
  int32_t seriesIndex = 0;
  int32_t fillGiven = 0;
  int32_t lineGiven = 0;
  // 0 the first x axis, 1 the first y axis, 2 the second y axis, 3 the first x
  // axis of a val-val chart.
  int32_t axisSlot = 0;
};

class PptChartBuilder : public pptChartActions {
 public:
  Chart* doChartBOF(const pptChWindow* window) override;
  std::string getChartName(Chart* chart) override;
  int doChartEOF(Chart*) override;
  int doChartFont(const std::string&) override;
  int doChartPalette(const std::vector<uint32_t>&) override;
  int doChartChart(Chart*, int32_t width, int32_t height) override;
  int doChartOrient(Chart*, const ChartTypeInfo&) override;
  int doChartExcludeRows(Chart*, const ChartTypeInfo&, int32_t n) override;
  int doChartExcludeCols(Chart*, const ChartTypeInfo&, int32_t n) override;
  int doChartNumber(Chart*, const ChartTypeInfo&, int row, int column, double value) override;
  int doChartLabel(Chart*, const ChartTypeInfo&, int row, int column, const std::string& text) override;
  int doChartSeries(Chart*, const pptChSeriesBody&) override;
  int doChartDataFormat(Chart*, int pointIndex, int seriesIndex) override;
  int doChartAxis(Chart*, int axisType) override;
  int doChartCatsErrange(Chart*, int tickInterval, int flags) override;
  int doChartTick(Chart*, int major, int minor, uint32_t colour) override;
  int doChartValueRng(Chart*, double minimum, double maximum, int flags) override;
  int doChartLineFmt(Chart*, uint32_t colour, int pattern, int weight) override;
  int doChartMarkerFmt(Chart*, uint32_t foreground, uint32_t background, int type) override;
  int doChartAreaFmt(Chart*, uint32_t foreground, uint32_t background) override;
  int doChartBar(Chart*) override;
  int doChartLine(Chart*) override;
  int doChartArea(Chart*) override;
  int doChartPie(Chart*) override;
  int doChartScatter(Chart*) override;
  int doChart3D(Chart*, int elevation, int depth) override;
  int doChartEnd(Chart*, const ChartTypeInfo&) override;

  // How far the stream's records give the data sheet data, and the stream's size.
  pptChDataExtent data;
  int32_t streamBytes = 0;
  // The most cells a data sheet has for each byte of its stream: every cell with a
  // value takes a record of 19 bytes, and a sheet of headings alone (a 100 by 100
  // one needs 12,800 cells) some 16 bytes a heading.
  static constexpr int64_t kSheetCellsPerByte = 4;

 private:
  // Whether the sheet's series run down its columns (Orient 0 when its arrays
  // were made).
  bool seriesByColumn = true;
  std::optional<ChartGroupInfo> block;
  ChartGroupNames seriesNames;  // of the chart being built

  int seriesCount(const DataSheet* s) const;
  int categoryCount(const DataSheet* s) const;
  bool sheetReady(const Chart* c) const;
  DataSheetCell* cell(Chart* c, int row, int column);
  char** heading(Chart* c, bool series, int index);
  void setHeading(Chart* c, bool series, int index, const std::string& text);
  void setNumber(Chart* c, int row, int column, double value);
  int exclude(Chart* c, const ChartTypeInfo& t, int32_t n, bool rows);
  ChartAxis* blockAxis(Chart* c);
  void finishSeries(Chart* c, const ChartTypeInfo& t);
  double value(Chart* c, int series, int category, bool* inside);
  static void setData(GE* ge, ChartGroup& g, int count);
  void modifyGroup(Chart* c, int group, int series, const ChartTypeInfo& t);
  void modifyGroupAttrs(Chart* c, int group, const ChartTypeInfo& t);
};

// The chart of one chart stream, built into the document: 0 when the walk ran to
// the end; a walk that stopped leaves no chart behind. `made` tells whether a
// chart was made.
int pptReadChartBlock(GE* ge, const char* bytes, int32_t size, bool* made = nullptr);
// The current placeholder, or else a new chart placeholder at the shape's anchor,
// shows the last chart; the chart count.
int pptSetChartIndex(GE* ge, CvtState* st);
// Frees the last chart of the document.
void pptDeleteChartObject(GE* ge);
