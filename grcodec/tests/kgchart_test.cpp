// Charts: building them as an import filter does (names, series, points, axes,
// sheet parts and range texts), writing their "CHART" sections, and reading the
// sections back to the same records and the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cmaps.h"
#include "docfixture.h"
#include "kgchartfixture.h"
#include "gedoc.h"
#include "kgchart.h"
#include "kgwrite.h"
#include "mlinattr.h"
#include "mlintok.h"
#include "mlread.h"

namespace {

// Font statements are read by the attribute reader; until it has them, a plain
// index will do for these documents.
void ensureFontHandler() {
  const int font = cvtKeyword("FONT");
  if (TokFuncs[font]) return;
  TokFuncs[font] = [](GE* ge, CvtState* st, thing*, uint8_t*) {
    mlInTok(ge, st, 0);
    st->curAttrs.w[TA_FONT] = cvtTokToInt(st);
  };
}

class KgChart : public DocTest {
 protected:
  std::string write() { return writeDocument(); }
  // The document read into a fresh one.
  void read(const std::string& text, int expected = 0) {
    ensureFontHandler();
    DocTest::TearDown();
    CvtTest::SetUp();
    st->fileName = nullptr;
    st->inSize = int(text.size());
    EXPECT_EQ(grRead(&ge, st, text.c_str(), 0), expected);
  }
  Chart& chart(int i = 0) { return ge.charts[i]; }
  // The section of the first chart alone.
  std::string section(const std::string& text) {
    const size_t from = text.find("CHART ");
    const size_t to = text.find("END CHART\n");
    return from == std::string::npos || to == std::string::npos ? std::string() : text.substr(from, to + 10 - from);
  }
  char* copy(const char* s) { return chartText(&ge, s); }
  // The chart of the fixture, built in this document.
  Chart& buildChart() { return buildSalesChart(&ge, st); }
};

TEST_F(KgChart, ConstructedChartIsWrittenAsTheFixture) {
  buildChart();
  const std::string text = write();
  EXPECT_EQ(section(text), kBuiltChart);
  // Before the pages, after the fonts its text blocks use.
  EXPECT_LT(text.find("END FONT"), text.find("CHART \""));
  EXPECT_LT(text.find("END CHART"), text.find("PICTURE"));
}

TEST_F(KgChart, ConstructedChartReadsBackToTheSameRecordsAndBytes) {
  buildChart();
  const std::string first = write();
  read(first);
  ASSERT_EQ(ge.chartCount, 1);
  const Chart& c = chart();
  EXPECT_STREQ(c.name, "Chart");
  EXPECT_STREQ(c.title, "Sales");
  ASSERT_EQ(c.groupCount, 1);
  ASSERT_EQ(c.groups[0].dataCount, 2);
  EXPECT_EQ(c.groups[0].data[1].y[0], 2.5e10);
  EXPECT_STREQ(c.groups[0].data[1].label, "peak");
  EXPECT_STREQ(c.groups[0].legendLabel, "North");
  ASSERT_NE(c.sheet, nullptr);
  EXPECT_EQ(c.sheet->cells[1][0]->type, 1);
  EXPECT_STREQ(c.sheet->cells[1][0]->text, "n/a");
  EXPECT_EQ(c.sheet->cells[0][1]->number, 11.0);
  EXPECT_EQ(c.sheet->partCount, 2);
  // The series block and its label block each come back as written.
  EXPECT_EQ(c.groups[0].dataAttr.w[TA_FILL_PAT], 1000);
  EXPECT_EQ(c.groups[0].dataAttr.w[TA_FILL_TYPE], 5);
  EXPECT_EQ(c.groups[0].dataLabelAttr.w[TA_FILL_PAT], 0);
  // A bar series on x axis 0.
  EXPECT_EQ(c.xAxes[0].barSeriesCount, 1);
  EXPECT_EQ(section(write()), section(first));
}

TEST_F(KgChart, ChartNamesAreUniqueAndBounded) {
  EXPECT_EQ(bgAddChart(&ge, st, nullptr), 1);
  EXPECT_EQ(bgAddChart(&ge, st, nullptr), 2);
  EXPECT_STREQ(chart(0).name, "Chart");
  EXPECT_STREQ(chart(1).name, "Chart2");
  char* next = GetUniqueChartName(&ge);
  EXPECT_STREQ(next, "Chart3");
  gfree(&ge, next);
  // The comparison restarts from the first chart after each increase.
  std::strcpy(chart(0).name, "Chart2");
  std::strcpy(chart(1).name, "Chart");
  bgAddChart(&ge, st, nullptr);
  EXPECT_STREQ(chart(2).name, "Chart3");

  Chart* found = nullptr;
  int index = -1;
  bgGetChartIndexFromName(&ge, "Chart", &found, &index);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(found, &chart(1));
  bgGetChartIndexFromName(&ge, "", &found, &index);
  EXPECT_EQ(index, 1);

  const std::string longName(2000, 'n');
  bg_get_chart_name(&ge, &chart(2), longName.c_str());
  EXPECT_EQ(std::strlen(chart(2).name), size_t(kChartNameSize - 1));
  // Read back, a long name is cut the same way.
  const std::string text = write();
  read(text);
  ASSERT_EQ(ge.chartCount, 3);
  EXPECT_EQ(std::string(chart(2).name), longName.substr(0, kChartNameSize - 1));
}

// Many series added at once take the names they would one by one, past the numbers
// series already hold ("data 6" and "data 8" here), and so do series met one at a
// time with their names kept, also past a series added without the kept names in
// between; kept names of another chart with more series are started again.
TEST_F(KgChart, SeriesAddedAtOnceOrWithTheirNamesKeptTakeTheNamesOfOneByOne) {
  bgAddChart(&ge, st, "One by one");
  bgAddChart(&ge, st, "At once");
  bgAddChart(&ge, st, "Kept");
  bgAddChart(&ge, st, "Next");
  Chart& one = chart(0);
  Chart& many = chart(1);
  Chart& kept = chart(2);
  for (Chart* twin : {&one, &many, &kept}) {
    for (int i = 0; i < 3; i++) bgAddChartGroup(&ge, st, twin);
    std::strcpy(twin->groups[1].name, "data 6");
    std::strcpy(twin->groups[2].name, "data 8");
  }
  for (int i = 0; i < 7; i++) bgAddChartGroup(&ge, st, &one);
  EXPECT_EQ(bgAddChartGroups(&ge, st, &many, 6), 3);
  ASSERT_EQ(many.groupCount, one.groupCount - 1);
  for (int i = 0; i < many.groupCount; i++) {
    EXPECT_STREQ(many.groups[i].name, one.groups[i].name) << i;
    EXPECT_EQ(many.groups[i].bufferSize, one.groups[i].bufferSize) << i;
    EXPECT_EQ(many.groups[i].dataAttr.w[TA_FILL_TYPE], one.groups[i].dataAttr.w[TA_FILL_TYPE]) << i;
  }
  const char* names[] = {"data 3", "data 4", "data 5", "data 7", "data 9", "data 10"};
  for (int i = 0; i < 6; i++) EXPECT_STREQ(many.groups[3 + i].name, names[i]) << i;
  EXPECT_EQ(bgAddChartGroups(&ge, st, &many, 0), 9);
  EXPECT_EQ(many.groupCount, 9);
  ChartGroupNames seen;
  for (int i = 0; i < 7; i++)
    EXPECT_EQ(i == 3 ? bgAddChartGroup(&ge, st, &kept) : bgAddChartGroups(&ge, st, &kept, 1, &seen), 3 + i);
  ASSERT_EQ(kept.groupCount, one.groupCount);
  for (int i = 0; i < one.groupCount; i++) EXPECT_STREQ(kept.groups[i].name, one.groups[i].name) << i;
  Chart& next = chart(3);
  EXPECT_EQ(bgAddChartGroups(&ge, st, &next, 1, &seen), 0);
  EXPECT_STREQ(next.groups[0].name, "data 0");
}

TEST_F(KgChart, SeriesPointsAndAxesOfAConstructedChart) {
  Chart& c = chart(bgAddChart(&ge, st, "Figures") - 1);
  for (int i = 0; i < 3; i++) EXPECT_EQ(bgAddChartGroup(&ge, st, &c), i);
  EXPECT_STREQ(c.groups[0].name, "data 0");
  EXPECT_STREQ(c.groups[2].name, "data 2");
  std::strcpy(c.groups[1].name, "data 3");
  const int g = bgAddChartGroup(&ge, st, &c);
  EXPECT_STREQ(c.groups[g].name, "data 4");
  EXPECT_EQ(bgcreateNewGroupName(&ge, &c, "3"), nullptr);
  int index = -1;
  EXPECT_EQ(bgGetGroupIndexFromName(&ge, &c, "data 3", &index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(bgGetGroupIndexFromName(&ge, &c, "data 9", &index), 1);
  EXPECT_EQ(bgGetGroupIndexFromName(&ge, &c, "", &index), 1);

  const ChartDatum* d = bgAddChartGroupData(&ge, &c, &c.groups[0]);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->xCount + d->yCount + d->zCount, 3);
  EXPECT_EQ(d->x[0] + d->y[0] + d->z[0], 3.0);

  int kind = -1;
  index = -1;
  EXPECT_EQ(bgGetAxisIndexFromName(&ge, &c, "axis y1", &kind, &index), 1);
  EXPECT_EQ(bgGetAxisIndexFromName(&ge, &c, "axis y0", &kind, &index), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(index, 0);
  char* name = bgcreateNewAxisName(&ge, &c, 2, nullptr);
  EXPECT_STREQ(name, "axis z1");
  gfree(&ge, name);
  // Defaults as the statements carry them.
  EXPECT_EQ(c.xAxes[0].position, 2u);
  EXPECT_EQ(c.yAxes[0].position, 0u);
  EXPECT_EQ(c.yAxes[0].titleAttr.w[TA_SHR_ANG1], 900000);
  EXPECT_EQ(c.groups[0].bufferSize, 50);
  EXPECT_EQ(c.groups[0].oldIndex, -1);
  EXPECT_EQ(c.nullFormat, 3u);
  EXPECT_TRUE(c.isNew && c.needsRebuild);
}

TEST_F(KgChart, ColumnLettersAndRangeTexts) {
  const struct {
    int index;
    const char* letter;
  } letters[] = {{0, "A"}, {1, "A"}, {2, "B"}, {26, "Z"}, {27, "A"}, {-3, "A"}};
  for (const auto& l : letters) EXPECT_STREQ(getCharFromIndex(l.index), l.letter) << l.index;
  const int column[4] = {3, 2, 7, 2}, row[4] = {3, 2, 3, 4};
  char* byColumns = geGetDataRangeStr(&ge, column, 0);
  char* byRows = geGetDataRangeStr(&ge, row, 1);
  EXPECT_STREQ(byColumns, "B3..B7");
  EXPECT_STREQ(byRows, "B3..D3");
  gfree(&ge, byColumns);
  gfree(&ge, byRows);

  // An x-y chart names the x values of a line series in its part.
  Chart& c = chart(bgAddChart(&ge, st, nullptr) - 1);
  c.kind = 2;
  bgAddChartGroup(&ge, st, &c);
  char* legend = pptAddGroupPartToChartSheet(&ge, &c, "data 0", row, 0);
  EXPECT_STREQ(legend, "Legend2");
  gfree(&ge, legend);
  const PartElement& values = *c.sheet->parts[0]->element.items[0];
  ASSERT_EQ(values.count, 2);
  EXPECT_STREQ(values.items[0]->text, "X-Values");
  EXPECT_STREQ(values.items[1]->text, "B3..B3");
  pptAddPiePartsToChartSheet(&ge, &c, row);
  EXPECT_STREQ(c.sheet->parts[1]->element.items[0]->items[0]->text, "A3");
}

TEST_F(KgChart, RealsTakeTheFormatOfTheirPlace) {
  const struct {
    double v;
    ChartReal place;
    const char* text;
  } cases[] = {
      {0, ChartReal::Point, "0.000000"},           {1e10, ChartReal::Point, "1.0000000e+10"},
      {1e-8, ChartReal::Point, "1.0000000e-08"},   {-2.5, ChartReal::Point, "-2.500000"},
      {0, ChartReal::TrendFirst, "0.0000000e+00"}, {2e7, ChartReal::TrendFirst, "2.0000000e+07"},
      {0, ChartReal::TrendCoef, "0.00000e+00"},    {123.5, ChartReal::TrendCoef, "123.500000"},
      {2e5, ChartReal::TrendCoef, "2.00000e+05"},  {0, ChartReal::AxisFirst, "0.000000"},
      {1e-6, ChartReal::AxisFirst, "1.00000e-06"}, {0, ChartReal::AxisScale, "0.000000000"},
      {0.5, ChartReal::AxisScale, "0.500000000"},  {1e-10, ChartReal::AxisScale, "1.00000e-10"},
      {3e8, ChartReal::AxisScale, "3.00000e+08"},  {1e-10, ChartReal::Plain, "0.000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(mlChartReal(c.v, c.place), c.text) << c.v;
}

TEST_F(KgChart, WhatASectionLeavesOutAndHowLongRowsBreak) {
  Chart& c = chart(bgAddChart(&ge, st, nullptr) - 1);
  std::string text = section(write());
  for (const char* absent : {"ROWDAT", "SH_ARR", "SH_ELEM", "COLUMNS", "MAJDPT", "MINDPT", "TITLE \"", "LABEL <"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;

  // A 3-D chart with a z axis writes its depth grids; labels without numbers are 1.
  c.threeD = 1;
  auto* labels = static_cast<char**>(gloc(&ge, sizeof(char*)));
  labels[0] = copy("Jan");
  c.xAxes[0].labels = labels;
  c.xAxes[0].labelCount = 1;
  auto* s = static_cast<DataSheet*>(gloc(&ge, sizeof(DataSheet)));
  *s = DataSheet{};
  s->columnWidthCount = 25;
  s->columnWidths = static_cast<int32_t*>(gloc(&ge, 25 * sizeof(int32_t)));
  for (int i = 0; i < 25; i++) s->columnWidths[i] = 80 + i;
  c.sheet = s;
  const int added = bgAddChartGroup(&ge, st, &c);
  ChartGroup& g = c.groups[added];
  ChartDatum* d = bgAddChartGroupData(&ge, &c, &g);
  d->pointType = 6;
  d->hasLabelOffsetY = 1;
  d->labelOffsetY = -40;
  d->xCount = 2;
  d->x[1] = 1e-8;
  text = section(write());
  EXPECT_NE(text.find(" MAJDPT\n"), std::string::npos);
  EXPECT_NE(text.find(" MINDPT\n"), std::string::npos);
  EXPECT_NE(text.find("  LABEL <\"Jan\" 1>\n"), std::string::npos);
  EXPECT_NE(text.find("  DAT <0 \"\" \"\" -40>\n   X <1.000000  1.0000000e-08 >\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" COLUMNS <80 81 82 83 84 85 86 87 88 \n 89 90 91 92 93 94 95 96 97 98 \n 99 100 101 102 "
                      "103 104>\n"),
            std::string::npos)
      << text;
}

TEST_F(KgChart, ReadingSectionsOfSeveralChartsAndStrayValues) {
  const std::string header = "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n";
  const std::string trailer = "*END GRAPHICS\n";
  // Two names in one section: what follows the second fills the second chart.
  read(header + "CHART \"one\"\n TYPE <2 0 0>\n \"two\"\n TYPE <5 1 0>\n DEFATR\n  SIZE 120000\n"
                " DATGROUP <\"s\" 0>\n  DATATYPE <10 7 \"\" 0 0 0>\n  DAT <1 \"p\" 3 \"\">\n"
                "   X <1 2 3 4 5 6 7>\n  END DATGROUP\n X_AXIS \"x\"\n END X_AXIS\nEND CHART\n" +
       trailer);
  ASSERT_EQ(ge.chartCount, 2);
  EXPECT_EQ(chart(0).kind, 2u);
  EXPECT_EQ(chart(1).kind, 5u);
  EXPECT_TRUE(chart(1).horizontal);
  EXPECT_EQ(chart(1).defaultAttr.w[TA_SIZE], 120000);
  EXPECT_EQ(chart(0).defaultAttr.w[TA_SIZE], 0);
  ASSERT_EQ(chart(1).groupCount, 1);
  const ChartDatum& d = chart(1).groups[0].data[0];
  EXPECT_EQ(d.xCount, 5);
  EXPECT_EQ(d.x[4], 5.0);
  EXPECT_TRUE(d.hasLabelOffsetX && !d.hasLabelOffsetY);
  // A stacked series on x axis 0 gives that axis its stack.
  ASSERT_EQ(chart(1).xAxes[0].stackCount, 1);
  EXPECT_EQ(chart(1).xAxes[0].stackKeys[0], 7);

  // A stray number drops the charts read so far; a later name starts again.
  read(header + "CHART \"one\"\n 12\n TITLE \"lost\"\n \"three\"\n TITLE \"kept\"\nEND CHART\n" + trailer);
  ASSERT_EQ(ge.chartCount, 1);
  EXPECT_STREQ(chart(0).name, "three");
  EXPECT_STREQ(chart(0).title, "kept");

  // A CHART keyword inside a chart's axis is not followed.
  read(header + "CHART \"a\"\n X_AXIS \"x\"\n  CHART \"b\"\n END X_AXIS\nEND CHART\n" + trailer);
  ASSERT_EQ(ge.chartCount, 1);
  EXPECT_STREQ(chart().name, "a");
  EXPECT_EQ(chart().xAxisCount, 1);

  // The sheet's first row holds the column headings, whatever came before it.
  read(header + "CHART \"w\"\n COLUMNS <90 95>\n ROWDAT <\"\" \"a\" \"b\">\n ROWDAT <\"r\" 1 \"t\" 7>\n"
                "END CHART\n" + trailer);
  ASSERT_NE(chart().sheet, nullptr);
  const DataSheet& sheet = *chart().sheet;
  EXPECT_EQ(sheet.columnWidthCount, 2);
  ASSERT_EQ(sheet.columnCount, 2);
  ASSERT_EQ(sheet.rowCount, 1);
  EXPECT_STREQ(sheet.columnHeadings[1], "b");
  EXPECT_STREQ(sheet.rowHeadings[0], "r");
  EXPECT_EQ(sheet.cells[0][0]->number, 1.0);
  EXPECT_STREQ(sheet.cells[0][1]->text, "t");

  // A switch word ends the section; a section cut by the end of input is an error.
  read(header + "CHART \"one\"\n ON\n" + trailer);
  EXPECT_EQ(ge.chartCount, 1);
  read(header + "CHART \"one\"\n TYPE <1 0", kGrReadError);
}

// A keyword that begins another section ends the chart (and any body of it) that
// lacks its END, and is read as its own section; these documents once never ended.
TEST_F(KgChart, SectionKeywordsEndAChartThatLacksItsEnd) {
  const std::string picture = "PICTURE\n.RECT AT (0,0) CORNER (100,100)\nEND PICTURE\n*END GRAPHICS\n";
  struct Case {
    const char* what;
    std::string text;
    int groups;
  };
  const Case cases[] = {
      // Before 3.20 a series' flag is a token of its own: here the END of the series.
      {"old series", "*BEGIN GRAPHICS VERSION=319/0 ENCODING=7BIT\nCHART \"c1\"\n DATGROUP <\"North\" 0>\n"
                     " END DATGROUP\nEND CHART\n" + picture, 1},
      {"no END", "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\nCHART \"c1\"\n TITLE \"t\"\n" + picture, 0},
      {"series without END", "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\nCHART \"c1\"\n"
                             " DATGROUP <\"s\" 0>\n  LABEL \"l\"\n" + picture, 1},
      {"axis before a part", "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\nCHART \"c1\"\n X_AXIS \"x\"\n"
                             "PART \"p\" .RECT AT (0,0) CORNER (5,5)\n" + picture, 0},
      {"legend before links", "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\nCHART \"c1\"\n LEGEND \"\"\n"
                              "HYPERLINKS\n HLINK <\"a\" \"b\">\nEND HYPERLINKS\n" + picture, 0},
      {"legend before a page's section", "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\nCHART \"c1\"\n LEGEND \"\"\n"
                                         "PHDRFTR\nEND PHDRFTR\n" + picture, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    read(c.text);
    ASSERT_EQ(ge.chartCount, 1);
    EXPECT_STREQ(chart().name, "c1");
    EXPECT_EQ(chart().groupCount, c.groups);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(member(0)->kind, RECTANGLE);
  }
  // The same keyword at the start of a colour map ends the chart there too.
  read("*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\nCHART \"c1\"\n Y_AXIS \"y\"\n"
       "COLORMAP\n <\"red\" 1 0 255 255 0 0>\nEND COLORMAP\n" + picture);
  EXPECT_EQ(chart().yAxisCount, 1);
  // The chart's checks gave the document its default map; the section adds its own.
  ASSERT_EQ(ge.cmapCount, 2);
  EXPECT_EQ(ge.cmaps[1].count, 1);
}

// Documents before version 3.20 wrote separate numbers where groups stand now.
TEST_F(KgChart, OlderStatementForms) {
  read("*BEGIN GRAPHICS VERSION=311/300 ENCODING=7BIT\n"
       "CHART \"old\"\n TYPE \"val-val\"\n TITLE_ALIGN 2 1 0\n OFFSET 700 300\n"
       " CHART_COUNTS 1 1 0 0 3\n BAR_INFO 30 5\n GRIDS 1 0 1 0\n"
       " DATGROUP \"s\" TRUE\n  AXES 0 1 0\n  DATATYPE 4 2 \"\"\n"
       "  DAT GAP \"p\" 5 X 1.5 2.5 Y 3 Z 4 Z\n END DATGROUP\n"
       " LEGEND \"\" 1 10 2 20 0 1 0 0 0 0 75 75 75 75 75 75 1 1\n END LEGEND\n"
       "END CHART\n*END GRAPHICS\n");
  ASSERT_EQ(ge.chartCount, 1);
  const Chart& c = chart();
  EXPECT_EQ(c.kind, 2u);
  EXPECT_EQ(c.titleAlign, 2u);
  EXPECT_TRUE(c.titleRoom && c.subtitleRoom && c.footerRoom);
  EXPECT_EQ(c.defaultLabelWidth, 700);
  EXPECT_EQ(c.oldKind, 3u);
  EXPECT_EQ(c.barGap, 30.0);
  EXPECT_TRUE(c.majorHorzGridShown && c.majorVertGridShown && !c.minorHorzGridShown);
  ASSERT_EQ(c.groupCount, 1);
  const ChartGroup& g = c.groups[0];
  EXPECT_EQ(g.yAxisIndex, 1);
  EXPECT_EQ(g.seriesType, 4u);
  EXPECT_EQ(g.stackKey, 2);
  ASSERT_EQ(g.dataCount, 1);
  EXPECT_EQ(g.data[0].pointType, 3u);
  EXPECT_TRUE(g.data[0].hasLabelOffsetX && !g.data[0].hasLabelOffsetY);
  EXPECT_EQ(g.data[0].xCount, 2);
  EXPECT_EQ(g.data[0].x[1], 2.5);
  EXPECT_EQ(g.data[0].yCount, 1);
  EXPECT_EQ(g.data[0].z[0], 4.0);
  EXPECT_EQ(c.legend.offsetY, 20);
  EXPECT_EQ(c.legend.lineCount, 1);
}

// Every cut of a chart document is refused or read, and nothing of it is lost
// (the sanitizer build checks the release).
TEST_F(KgChart, ChartDocumentCutAtEveryLine) {
  buildChart();
  const std::string whole = write();
  for (size_t end = whole.find('\n'); end != std::string::npos; end = whole.find('\n', end + 1)) {
    DocTest::TearDown();
    CvtTest::SetUp();
    ensureFontHandler();
    const std::string cut = whole.substr(0, end + 1);
    st->fileName = nullptr;
    st->inSize = int(cut.size());
    const int result = grRead(&ge, st, cut.c_str(), 0);
    EXPECT_EQ(result, end + 1 == whole.size() ? 0 : kGrReadError) << cut.size();
  }
}

TEST_F(KgChart, OlderDocumentsAreRepairedWhenAGroupShowsTheirChart) {
  bgAddChart(&ge, st, nullptr);
  Chart& c = chart();
  thing group{};
  group.chartRef = 1;
  c.titleAttr.w[TA_SIZE] = 360000;
  c.threeD = 1;
  cvtSet(st, kHeaderSeen);
  const struct {
    int version;
    bool repaired, viewReset;
  } cases[] = {{500, false, false}, {420, false, false}, {399, true, false}, {310, true, true}};
  for (const auto& k : cases) {
    st->fileInfo.version = k.version;
    c.needsRebuild = 0;
    c.titleAttr.w[TA_L_SPACE] = 1;
    c.threeD = 1;
    EXPECT_EQ(cvtRepairChart(&ge, st, &group), 0);
    EXPECT_EQ(c.needsRebuild, k.version <= 420 ? 1u : 0u) << k.version;
    EXPECT_EQ(c.titleAttr.w[TA_L_SPACE], k.repaired ? 500 : 1) << k.version;
    EXPECT_EQ(c.titleAttr.w[TA_MARGIN0 + 3], k.repaired ? 125 : c.titleAttr.w[TA_MARGIN0 + 3]);
    EXPECT_EQ(c.threeD, k.viewReset ? 0 : 1) << k.version;
  }
  // Without the suite header the group stays an ordinary group, or goes.
  cvtClear(st, kHeaderSeen);
  group.flags[2] = F2_CHART_PART | F2_ISA_TITLE;
  EXPECT_EQ(cvtRepairChart(&ge, st, &group), 0);
  EXPECT_EQ(group.chartRef, 0);
  EXPECT_EQ(group.flags[2], F2_ISA_TITLE);
  EXPECT_EQ(c.oldKind, 0u);
  thing* shown = makeThing(&ge, GROUP, nullptr);
  shown->chartRef = 1;
  cvtSet(st, kRev21Form);
  EXPECT_EQ(cvtRepairChart(&ge, st, shown), 1);

  setChartData(&ge, st, nullptr, 1);
  EXPECT_EQ(st->chartWidth, 10000);
  EXPECT_EQ(st->chartHeight, 4000);
  EXPECT_STREQ(dump_chart0(&ge), "Chart");
}

// A page's chart group takes up its chart: an older document's chart is marked for
// rebuilding, and a text of the group without a width of its own takes the chart's.
TEST_F(KgChart, ChartGroupsOfAPictureTakeUpTheirChart) {
  read("*BEGIN GRAPHICS VERSION=400/400 ENCODING=7BIT\nCHART \"c\"\n EXTENT <60250 58500 70250 62500>\n"
       "END CHART\nPICTURE\nCHART 0\n.GRP\n .TXT AT (0,0) .STR \"x\"\nEND .GRP\nEND PICTURE\n*END GRAPHICS\n");
  ASSERT_EQ(ge.chartCount, 1);
  EXPECT_TRUE(chart().needsRebuild);
  ASSERT_EQ(count(), 1);
  thing* group = member(0);
  EXPECT_EQ(group->chartRef, 1);
  auto* g = static_cast<GroupData*>(group->data);
  ASSERT_EQ(g->count, 1);
  ASSERT_EQ(g->members[0]->kind, TEXTBOX);
  EXPECT_EQ(static_cast<TextboxData*>(g->members[0]->data)->fieldWidth, 10000);
  // The chart's data ends with its group.
  EXPECT_EQ(st->chartWidth, 0);
}

TEST_F(KgChart, TextBoxesOfTheDrawingGetTheirFrames) {
  thing* box = makeThing(&ge, TEXTBOX, nullptr);
  auto* data = static_cast<TextboxData*>(box->data);
  data->bounder.pts = static_cast<Point*>(gloc(&ge, 7 * sizeof(Point)));
  data->bounder.npts = 7;
  const Point frame[7] = {{100, 200}, {900, 200}, {900, 600}, {100, 600}, {100, 200}, {0, 0}, {0, 0}};
  std::memcpy(data->bounder.pts, frame, sizeof frame);
  data->textOffsetX = 10;
  data->textOffsetY = 20;
  box->attr.w[TA_L_SPACE] = 200;
  thing* group = makeThing(&ge, GROUP, nullptr);
  tAddToGroup(&ge, group, box, -1);
  Chart& c = chart(bgAddChart(&ge, st, nullptr) - 1);
  c.groupThing = group;
  mlConvertChartTextXform(&ge, st, &c);
  ASSERT_EQ(box->npaths, 1);
  const Point expected[5] = {{10, 20}, {1020, 20}, {1020, 650}, {10, 650}, {10, 20}};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(box->paths[0].pts[i].x, expected[i].x) << i;
    EXPECT_EQ(box->paths[0].pts[i].y, expected[i].y) << i;
  }
  EXPECT_EQ(box->attr.w[TA_MARGIN0 + 2], 200);
  // A box that has its frame already is left alone.
  mlConvertChartTextXform(&ge, st, &c);
  EXPECT_EQ(box->npaths, 1);
}

TEST_F(KgChart, StandAloneGraphicWithTwoStates) {
  BgGraphic* g = bgCreateGraphic("/usr/share/kv", 3);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->ge->printInfo.flags & 0x10);
  EXPECT_EQ(g->reader->imgDepth, 8);
  EXPECT_EQ(g->writer->flags[5] & 0x08, 0x08);
  EXPECT_EQ(bgAddChart(g->ge, g->writer, nullptr), 1);
  bgAddChartGroup(g->ge, g->writer, &g->ge->charts[0]);
  bgDestroyGraphic(g);
}

}  // namespace
