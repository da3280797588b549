// The chart builder on chart streams written here: the chart kinds, the data sheet
// with its headings and cells, one series per column (one per slice for pies),
// the format records, the axes and the 3-D view; and streams whose counts
// disagree with their records, which must stay inside the sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chartdoc.h"
#include "chartrec.h"
#include "cvtcmap.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "pptchart.h"
#include "pptstate.h"

namespace {

std::string u16(std::initializer_list<uint32_t> v) {
  std::string s;
  for (uint32_t w : v) s += {char(w), char(w >> 8)};
  return s;
}
std::string u32(uint32_t v) { return u16({v & 0xFFFF, v >> 16}); }
std::string f64(double d) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &d, 8);
  return s;
}
std::string rec(uint16_t number, const std::string& body) { return u16({number, uint32_t(body.size())}) + body; }

std::string bof() { return rec(pptChBOF, u16({0x0600, 0x0020})); }
std::string number(int row, int column, double v) { return rec(pptChNumber, u16({uint32_t(row), uint32_t(column)}) + std::string(3, '\0') + f64(v)); }
std::string label(int row, int column, const std::string& t) {
  return rec(pptChLabel, u16({uint32_t(row), uint32_t(column), 0, uint32_t(t.size())}) + t);
}
std::string rows(int n) { return rec(pptChExcludeRows, u16({uint32_t(n)})); }
// A 2-byte body: the last column, counted from 0.
std::string cols(int n) { return rec(pptChExcludeCols, u16({uint32_t(n - 1)})); }
std::string series(int index, const std::string& formats = "") {
  return rec(pptChSeries, u16({1, 1, 3, 3})) + rec(pptChDataFormat, u16({0xFFFF, uint32_t(index), uint32_t(index), 0})) +
         formats + rec(pptChEnd, "");
}
std::string lineFmt(uint32_t colour, int pattern, int weight) {
  return rec(pptChLineFmt, u32(colour) + u16({uint32_t(pattern), uint32_t(weight), 0, 0}));
}

// One conversion's state holding a document, made current for the builder.
struct Doc {
  pptInfo info;
  pptInfo* saved = ppt;
  Doc() {
    info.geState = new GE{};
    info.cvtState = new CvtState{};
    ResetGEstate(info.geState);
    mlInit(info.geState, info.cvtState);
    ppt = &info;
  }
  ~Doc() {
    mlCleanupCvt(info.geState, info.cvtState);
    mlFreeDocument(info.geState);
    delete info.cvtState;
    delete info.geState;
    ppt = saved;
  }
  GE* ge() { return info.geState; }
  int read(const std::string& stream, bool* made = nullptr) {
    return pptReadChartBlock(ge(), stream.data(), int32_t(stream.size()), made);
  }
  Chart& last() { return ge()->charts[ge()->chartCount - 1]; }
  uint32_t rgb(int index) {
    int r = 0, g = 0, b = 0;
    ExtractRGBCmapEntry(ge(), nullptr, 0, index, &r, &g, &b);
    return uint32_t(r | g << 8 | b << 16);
  }
};

// Two series (North, South) over three quarters, a column each.
std::string sheet() {
  return rows(4) + cols(3) + label(0, 1, "North") + label(0, 2, "South") + label(1, 0, "Q1") + label(2, 0, "Q2") +
         label(3, 0, "Q3") + number(1, 1, 10) + number(2, 1, 20) + number(3, 1, 30) + number(1, 2, 4) +
         number(2, 2, 5) + number(3, 2, 6);
}

TEST(PptChart, KindsAndSeries) {
  const struct {
    const char* name;
    std::string typeRecords;
    int kind, seriesType, horizontal;
  } cases[] = {
      {"no type record: a pie", "", 0, 8, 0},
      {"line", rec(pptChLine, u16({0})), 1, 0, 0},
      {"bar", rec(pptChBar, u16({0, 150, 0})), 1, 2, 0},
      {"horizontal bar", rec(pptChBar, u16({0, 150, 1})), 1, 2, 1},
      {"area", rec(pptChArea, u16({0})), 5, 12, 0},
      {"scatter", rec(pptChScatter, u16({100, 1, 0})), 2, 0, 0},
  };
  for (const auto& c : cases) {
    Doc d;
    const std::string stream = bof() + c.typeRecords + sheet() + series(0) + series(1) + rec(pptChEOF, "");
    bool made = false;
    ASSERT_EQ(d.read(stream, &made), 0) << c.name;
    ASSERT_TRUE(made) << c.name;
    Chart& ch = d.last();
    EXPECT_STREQ(ch.name, "Chart") << c.name;
    EXPECT_EQ(int(ch.kind), c.kind) << c.name;
    EXPECT_EQ(int(ch.horizontal), c.horizontal) << c.name;
    // A pie gets one group per category, from the first series only.
    ASSERT_EQ(ch.groupCount, c.kind == 0 ? 3 : 2) << c.name;
    EXPECT_EQ(int(ch.groups[0].seriesType), c.seriesType) << c.name;
    ASSERT_TRUE(ch.sheet && ch.sheet->rowCount == 3 && ch.sheet->columnCount == 2) << c.name;
    if (c.kind == 0) {
      for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(ch.groups[i].dataCount, 1);
        EXPECT_EQ(ch.groups[i].data[0].y[0], 10.0 * (i + 1)) << i;
        EXPECT_STREQ(ch.groups[i].legendLabel, std::string(1, 'Q').append(std::to_string(i + 1)).c_str());
      }
    } else {
      ASSERT_EQ(ch.groups[1].dataCount, 3) << c.name;
      EXPECT_EQ(ch.groups[1].data[2].y[0], 6.0) << c.name;
      EXPECT_STREQ(ch.groups[0].legendLabel, "North") << c.name;
      EXPECT_STREQ(ch.groups[1].legendLabel, "South") << c.name;
    }
    // The previous state is the one at the EOF record.
    EXPECT_EQ(ch.oldGroupCount, ch.groupCount) << c.name;
  }
}

// The kind a chart-type record sets is kept for the next chart of the document.
TEST(PptChart, PendingKindCarriesOver) {
  Doc d;
  ASSERT_EQ(d.read(bof() + rec(pptChBar, u16({0, 150, 0})) + sheet() + series(0) + rec(pptChEOF, "")), 0);
  ASSERT_EQ(d.read(bof() + sheet() + series(0) + rec(pptChEOF, "")), 0);
  ASSERT_EQ(d.ge()->chartCount, 2);
  EXPECT_EQ(int(d.last().kind), 1);
  EXPECT_STREQ(d.last().name, "Chart2");
}

TEST(PptChart, ValValHeadingsAndGaps) {
  Doc d;
  // Row 0 gives the x values as category headings; "abc" reads as 0, a gap.
  const std::string stream = bof() + rec(pptChScatter, u16({100, 1, 0})) + rows(4) + cols(3) + number(0, 1, 2.9) +
                             number(0, 2, -2.9) + label(3, 0, "abc") + number(1, 1, 1) + number(2, 1, 2) +
                             number(3, 1, 3) + series(0) + rec(pptChEOF, "");
  ASSERT_EQ(d.read(stream), 0);
  Chart& ch = d.last();
  EXPECT_STREQ(ch.sheet->columnHeadings[0], "2");
  EXPECT_STREQ(ch.sheet->columnHeadings[1], "-2");
  EXPECT_STREQ(ch.sheet->columnHeadings[2], "abc");
  ASSERT_EQ(ch.groupCount, 1);
  const ChartGroup& g = ch.groups[0];
  ASSERT_EQ(g.dataCount, 3);
  EXPECT_EQ(g.data[0].x[0], 2.0);
  EXPECT_EQ(g.data[0].xCount, 1);
  EXPECT_EQ(int(g.data[0].pointType), 0);
  EXPECT_EQ(g.data[1].x[0], -2.0);
  EXPECT_EQ(int(g.data[2].pointType), 3);  // x of "abc" is 0
}

// A number heading beyond an int's range keeps its whole part.
TEST(PptChart, HeadingsOfNumbersBeyondAnInt) {
  Doc d;
  const std::string stream = bof() + rec(pptChScatter, u16({100, 1, 0})) + rows(4) + cols(3) + number(0, 1, 5e9 + 0.5) +
                             number(0, 2, -1e20) + number(1, 1, 1) + series(0) + rec(pptChEOF, "");
  ASSERT_EQ(d.read(stream), 0);
  Chart& ch = d.last();
  EXPECT_STREQ(ch.sheet->columnHeadings[0], "5000000000");
  EXPECT_STREQ(ch.sheet->columnHeadings[1], "-100000000000000000000");
}

TEST(PptChart, FormatsAndViews) {
  const struct {
    int pattern, weight, style, width;
  } lines[] = {{1, 1, 1, 28}, {4, 65535, 5, 28}, {9, 2, 0, 56}, {2, 0, 2, 0}};
  for (const auto& l : lines) {
    Doc d;
    ASSERT_EQ(d.read(bof() + rec(pptChBar, u16({0, 150, 0})) + sheet() + series(0, lineFmt(0x0000FF, l.pattern, l.weight)) +
                     rec(pptChEOF, "")),
              0);
    const ChartGroup& g = d.last().groups[0];
    EXPECT_EQ(g.dataAttr.w[TA_STYLE], l.style) << l.pattern;
    EXPECT_EQ(g.dataAttr.w[TA_THICKNESS], l.width ? l.width : 1) << l.weight;
    EXPECT_EQ(d.rgb(g.dataAttr.w[TA_LINE_FG]), 0x0000FFu) << l.pattern;
  }
  const struct {
    int elevation, depth, wantElevation, wantDepth;
  } views[] = {{120, 250, 90, 31}, {-120, 150, -90, 37}, {20, 99, 20, 99}};
  for (const auto& v : views) {
    Doc d;
    ASSERT_EQ(d.read(bof() + sheet() +
                     rec(pptCh3D, u16({30, uint32_t(uint16_t(int16_t(v.elevation))), 30, 100, uint32_t(v.depth), 150})) +
                     rec(pptChEOF, "")),
              0);
    const Chart& ch = d.last();
    EXPECT_EQ(ch.threeD, 1);
    EXPECT_EQ(ch.rotation, 60);
    EXPECT_EQ(ch.elevation, v.wantElevation) << v.elevation;
    EXPECT_EQ(ch.depthPercent, v.wantDepth) << v.depth;
    EXPECT_EQ(ch.oldDepthPercent, v.wantDepth) << v.depth;
  }
  // A value range and tick marks of the y axis.
  Doc d;
  const std::string axis = rec(pptChAxis, u16({1}) + std::string(16, '\0')) +
                           rec(pptChValueRng, f64(-5) + f64(50) + f64(0) + f64(0) + f64(0) + u16({0})) +
                           rec(pptChTick, std::string(1, '\3') + std::string(1, '\0') + std::string(2, '\0') + u32(0x00FF00) +
                                              std::string(16, '\0') + u16({0, 0})) +
                           rec(pptChEnd, "");
  ASSERT_EQ(d.read(bof() + rec(pptChBar, u16({0, 150, 0})) + sheet() + series(0) + axis + rec(pptChEOF, "")), 0);
  const ChartAxis& y = d.last().yAxes[0];
  EXPECT_EQ(y.autoMin, 0u);
  EXPECT_EQ(y.min, -5.0);
  EXPECT_EQ(y.max, 50.0);
  EXPECT_EQ(y.majorTickStyle, 3u);
  EXPECT_EQ(d.rgb(y.tickAttr.w[TA_LINE_FG]), 0x00FF00u);
}

// Streams whose records name cells and series outside the sheet: no write or read
// outside it, and no group for a series the sheet has not.
TEST(PptChart, OutsideTheSheet) {
  const struct {
    const char* name;
    std::string body;
    int groups;
  } cases[] = {
      {"series index equal to the series count", sheet() + series(2), 0},
      {"cells beyond the counts", sheet() + number(9, 1, 1) + number(1, 9, 1) + label(9, 0, "x") + series(0), 1},
      {"data before the sheet", number(1, 1, 1) + label(0, 1, "x") + series(0) + sheet() + series(1), 1},
      {"one row: no arrays", rows(1) + cols(3) + number(1, 1, 1) + series(0), 0},
      {"rows of 0 refused", rows(0) + cols(3) + series(0), 0},
      {"orient after the sheet", sheet() + rec(pptChOrient, u16({1})) + series(0) + series(1), 2},
      {"corner cell", sheet() + number(0, 0, 7) + label(0, 0, "corner") + series(0), 1},
      {"end without a block", rec(pptChEnd, "") + sheet() + series(0), 1},
  };
  for (const auto& c : cases) {
    Doc d;
    ASSERT_EQ(d.read(bof() + rec(pptChBar, u16({0, 150, 0})) + c.body + rec(pptChEOF, "")), 0) << c.name;
    EXPECT_EQ(d.last().groupCount, c.groups) << c.name;
  }
}

// A sheet's counts beyond the last index any record gives data at make no blank
// rows or columns: a stream of a hundred bytes claiming 62,978 rows holds three,
// however its counts are ordered.
TEST(PptChart, CountsBeyondTheDataMakeNoBlankRows) {
  const std::string data = label(0, 1, "North") + label(1, 0, "Q1") + number(2, 1, 20) + number(3, 2, 6);
  const struct {
    const char* name;
    std::string body;
    int rows, columns;
  } cases[] = {
      {"rows beyond the data", rows(62979) + cols(3) + data, 3, 2},
      {"columns beyond the data", rows(4) + cols(60000) + data, 3, 2},
      {"both, columns first", cols(65535) + rows(65535) + data, 3, 2},
      // A number heading names a category by its column, and categories are rows.
      {"number headings", rows(9) + cols(9) + data + number(0, 5, 1), 5, 5},
      {"counts within the data", rows(3) + cols(2) + data, 2, 1},
  };
  for (const auto& c : cases) {
    Doc d;
    ASSERT_EQ(d.read(bof() + rec(pptChBar, u16({0, 150, 0})) + c.body + series(0) + rec(pptChEOF, "")), 0) << c.name;
    const DataSheet* s = d.last().sheet;
    ASSERT_TRUE(s) << c.name;
    EXPECT_EQ(s->rowCount, c.rows) << c.name;
    EXPECT_EQ(s->columnCount, c.columns) << c.name;
    EXPECT_STREQ(s->rowHeadings[0], "North") << c.name;
    EXPECT_STREQ(s->columnHeadings[0], "Q1") << c.name;
    EXPECT_EQ(d.last().groups[0].data[1].y[0], 20.0) << c.name;
    EXPECT_FALSE(d.info.damaged) << c.name;
  }
  // Headings at the far ends of both dimensions: a sheet of 65,534 by 65,534 blanks
  // from 60 bytes is held to what the stream can have, and reported as damage.
  Doc d;
  const std::string far = rows(65535) + cols(65535) + label(65534, 0, "a") + label(0, 65534, "b");
  const std::string stream = bof() + rec(pptChBar, u16({0, 150, 0})) + far + rec(pptChEOF, "");
  ASSERT_EQ(d.read(stream), 0);
  const DataSheet* s = d.last().sheet;
  ASSERT_TRUE(s);
  EXPECT_GE(s->rowCount, 1);
  EXPECT_GE(s->columnCount, 1);
  EXPECT_LE(int64_t(s->rowCount) * s->columnCount, 4 * int64_t(stream.size()));
  EXPECT_TRUE(d.info.damaged);
}

// One far number heading in a pie's stream makes a slice for every category up to
// it: 64,000 slices from 16 KB, each a group named by the next free number, with
// its one point and its part of the data sheet.
TEST(PptChart, FarHeadingMakesAPieOfManySlices) {
  constexpr int slices = 64000;
  const std::string pad = label(1, 0, std::string(16000, 'q'));
  const std::string stream = bof() + rows(65535) + cols(2) + pad + label(0, 1, "North") + number(2, 1, 20) +
                             number(0, slices, 1) + series(0) + rec(pptChEOF, "");
  Doc d;
  ASSERT_EQ(d.read(stream), 0);
  const Chart& c = d.last();
  EXPECT_EQ(int(c.kind), 0);
  EXPECT_FALSE(d.info.damaged);
  ASSERT_EQ(c.groupCount, slices);
  for (int i : {0, 1, 2, 999, slices - 1}) {
    EXPECT_STREQ(c.groups[i].name, ("data " + std::to_string(i)).c_str()) << i;
    EXPECT_EQ(int(c.groups[i].seriesType), 8) << i;
    EXPECT_EQ(c.groups[i].dataCount, 1) << i;
  }
  EXPECT_EQ(c.groups[1].data[0].y[0], 20.0);
  ASSERT_TRUE(c.sheet);
  EXPECT_EQ(c.sheet->partCount, slices);
  EXPECT_STREQ(c.sheet->parts[slices - 1]->name, ("data " + std::to_string(slices - 1)).c_str());
}

// A walk that a record stops leaves no chart behind.
TEST(PptChart, StoppedWalkLeavesNoChart) {
  Doc d;
  bool made = true;
  const std::string stream = bof() + rec(pptChBar, u16({0, 150, 0})) + sheet() + rec(pptChExcludeRows, "");
  EXPECT_EQ(d.read(stream, &made), 1);
  EXPECT_FALSE(made);
  EXPECT_EQ(d.ge()->chartCount, 0);
  // Two charts opened before the record that stops the walk.
  EXPECT_EQ(d.read(bof() + bof() + rec(pptChExcludeCols, ""), &made), 1);
  EXPECT_FALSE(made);
  EXPECT_EQ(d.ge()->chartCount, 0);
}

}  // namespace
