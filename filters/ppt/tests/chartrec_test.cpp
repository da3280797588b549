// The chart record catalogue on streams built in the test: the field layouts that
// differ by version or body size, the type pre-pass, the chart BOF, the records
// that stop the walk, and records cut short by the body or the stream.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chartrec.h"

namespace {

// Packs the low 16 bits of each value, low byte first, and drops higher bits: 0x0680 becomes the
// bytes 80 06.
std::string u16(std::initializer_list<uint32_t> v) {
  std::string s;
  for (uint32_t w : v) s += {char(w), char(w >> 8)};
  return s;
}

// Builds a whole record: number, body length, body. The length takes 16 bits, so a body over
// 65,535 bytes would get a wrapped length.
std::string rec(uint16_t number, const std::string& body) { return u16({number, uint32_t(body.size())}) + body; }

// Records every action it is given as one line.
struct Recorder : pptChartActions {
  std::vector<std::string> calls;
  // Serial numbers of the charts opened so far, from 1; the last one doubles as the current
  // chart's handle.
  std::vector<int> charts;
  Chart* doChartBOF(const pptChWindow* w) override {
    charts.push_back(int(charts.size()) + 1);
    calls.push_back(w ? "BOF " + std::to_string(w->width) + "x" + std::to_string(w->height) : "BOF");
    // The handle is the serial number cast to a pointer. It starts at 1 so that it is never null,
    // and must not be dereferenced; getChartName casts it back, giving "Chart2" for the second
    // chart.
    return reinterpret_cast<Chart*>(intptr_t(charts.back()));
  }
  std::string getChartName(Chart* c) override { return "Chart" + std::to_string(intptr_t(c)); }
  int doChartEOF(Chart*) override { return note("EOF"); }
  int doChartFont(const std::string& n) override { return note("Font " + n); }
  int doChartChart(Chart*, int32_t w, int32_t h) override { return note("Chart " + std::to_string(w) + " " + std::to_string(h)); }
  int doChartExcludeRows(Chart*, const ChartTypeInfo&, int32_t n) override { return note("Rows " + std::to_string(n)); }
  int doChartExcludeCols(Chart*, const ChartTypeInfo&, int32_t n) override { return note("Cols " + std::to_string(n)); }
  int doChartSkipCols(Chart*, const ChartTypeInfo&, int32_t n) override { return note("Skip " + std::to_string(n)); }
  int doChartNumber(Chart*, const ChartTypeInfo&, int r, int c, double v) override {
    // The value is logged through int, which cuts any fraction, so streams checked this way should
    // hold whole numbers. Exact doubles are compared in NumbersFromTheirBits.
    return note("Number " + std::to_string(r) + "," + std::to_string(c) + "=" + std::to_string(int(v)));
  }
  int doChartLabel(Chart*, const ChartTypeInfo&, int r, int c, const std::string& t) override {
    return note("Label " + std::to_string(r) + "," + std::to_string(c) + " " + t);
  }
  int doChartMarkerFmt(Chart*, uint32_t, uint32_t, int type) override { return note("Marker " + std::to_string(type)); }
  int doChartBar(Chart*) override { return note("Bar"); }
  int doChart3D(Chart*, int e, int d) override { return note("3D " + std::to_string(e) + " " + std::to_string(d)); }
  int note(const std::string& s) {
    calls.push_back(s);
    return 0;
  }
};

// The second word, 0x0020, makes this BOF open a chart; the same record with 0x0005 opens none.
const std::string kChartBOF = rec(pptChBOF, u16({0x0600, 0x0020}));

// Returns the log of the recorder, including calls from earlier walks, so each check needs a fresh
// Recorder. The state is cleaned up before returning, so its fields can't be inspected through
// this helper.
std::vector<std::string> walk(const std::string& stream, Recorder& r, int* result = nullptr, pptChartState* keep = nullptr) {
  pptChartState local;
  pptChartState& s = keep ? *keep : local;
  s.actions = &r;
  const int rc = pptReadChartStream(stream.data(), int32_t(stream.size()), &s);
  if (result) *result = rc;
  pptCleanupChartReference(&s);
  return r.calls;
}

using Calls = std::vector<std::string>;

TEST(ChartRecords, FieldLayouts) {
  // The count bytes 00 05 are 5 read high byte first and 0x0500 = 1280 read low byte first. The
  // "x" is a byte the newer layout skips and the older one takes as text. The explicit length 2
  // keeps the leading zero byte, which would end a C string.
  const std::string label6 = u16({1, 2, 0}) + std::string("\x00\x05", 2) + "x" + "Sales";
  const std::string label0 = u16({1, 2, 0, 5}) + "Sales";
  // Frame sizes carry whole points in their high word: 72 gives 72 * 1000 / 72 = 1000 and 100
  // gives 1388.9, cut to 1388. Column counts run from the skipped column through the last: 5 - 2 +
  // 1 = 4 for the long body, 5 - 0 + 1 = 6 for the short one.
  struct Case {
    const char* what;
    // In the font case 80 name bytes make 40 two-byte characters, cut to 31; their high bytes are
    // mostly nonzero, which shows that they are ignored.
    std::string stream;
    // The complete expected log in order, so an extra call fails a case as much as a missing one.
    Calls calls;
  } cases[] = {
      {"big-endian label count from version 0x0680",
       rec(pptChBOF, u16({0x0680, 0x0020})) + rec(pptChLabel, label6), {"BOF", "Label 1,2 Sales"}},
      {"version 0x0600: the same bytes give 1280, cut to the body",
       rec(pptChBOF, u16({0x0600, 0x0020})) + rec(pptChLabel, label6), {"BOF", "Label 1,2 xSales"}},
      {"little-endian count", kChartBOF + rec(pptChLabel, label0), {"BOF", "Label 1,2 Sales"}},
      {"window width 100 and 1", rec(pptChWindow1, u16({0, 0, 100, 1})) + kChartBOF, {"BOF 126x1"}},
      {"chart frame from points", kChartBOF + rec(pptChChart, u16({0, 0, 0, 0, 0, 72, 0, 100})), {"BOF", "Chart 1000 1388"}},
      {"signed elevation", kChartBOF + rec(pptCh3D, u16({0, 0xFFF1, 0, 0, 7, 0})), {"BOF", "3D -15 7"}},
      {"8-byte ExcludeCols", kChartBOF + rec(pptChExcludeCols, u16({0, 0, 2, 5})), {"BOF", "Skip 2", "Cols 4"}},
      {"4-byte ExcludeCols", kChartBOF + rec(pptChExcludeCols, u16({9, 5})), {"BOF", "Skip 0", "Cols 6"}},
      {"ExcludeRows takes the last value", kChartBOF + rec(pptChExcludeRows, u16({1, 2, 3})), {"BOF", "Rows 3"}},
      {"zero marker type calls nothing", kChartBOF + rec(pptChMarkerFmt, u16({0, 0, 0, 0, 0})), {"BOF"}},
      {"font name: low bytes, at most 31",
       rec(pptChFont, std::string(16, '\0') + std::string(80, 'A').replace(1, 1, 1, '\0')),
       {"Font " + std::string(31, 'A')}},
      {"number", kChartBOF + rec(pptChNumber, u16({3, 4}) + std::string(3, '\0') + std::string("\0\0\0\0\0\0\x24\x40", 8)),
       {"BOF", "Number 3,4=10"}},
      {"only workbook BOFs: no chart, EOF does nothing",
       rec(pptChBOF, u16({0x0600, 0x0005})) + rec(pptChNumber, std::string(15, '\0')) + rec(pptChEOF, ""), {}},
      {"two chart BOFs make two charts", kChartBOF + rec(pptChEOF, "") + kChartBOF, {"BOF", "EOF", "BOF"}},
      {"a body too short for its fields is passed over", kChartBOF + rec(pptChChart, u16({0, 0, 0, 72})), {"BOF"}},
      {"a header past the stream ends the walk", kChartBOF + u16({pptChEOF, 40}) + "xx", {"BOF"}},
      {"unknown records are ignored", rec(0x7777, "abc") + kChartBOF, {"BOF"}},
  };
  for (const Case& c : cases) {
    Recorder r;
    EXPECT_EQ(walk(c.stream, r), c.calls) << c.what;
  }
}

// A number's double is decoded from its bits: the sign, a subnormal, a fraction
// that needs every bit, and the non-finite values, which read as zero.
TEST(ChartRecords, NumbersFromTheirBits) {
  struct Case {
    std::string bits;
    double value;
    // Checked apart from the value because -0.0 == 0.0: the negative not-a-number must read as
    // minus zero, which comparing values can't tell from plus zero.
    bool negative;
  } cases[] = {
      {std::string("\0\0\0\0\0\0\xF0\x3F", 8), 1.0, false},
      {std::string("\0\0\0\0\0\0\xF0\xBF", 8), -1.0, true},
      {std::string("\0\0\0\0\0\0\xF0\x7F", 8), 0.0, false},  // infinity
      {std::string("\0\0\0\0\0\0\xF8\xFF", 8), 0.0, true},   // not a number, sign set
      {std::string("\1\0\0\0\0\0\0\0", 8), std::ldexp(1.0, -1074), false},
      {"\x9A\x99\x99\x99\x99\x99\xB9\x3F", 0.1, false},
  };
  for (const Case& c : cases) {
    // Row and column take 4 bytes and three more follow, so the double starts at offset 7 of a
    // 15-byte body.
    const std::string body = u16({1, 2}) + std::string(3, '\0') + c.bits;
    pptChNumberBody n{};
    ASSERT_TRUE(pptChReadNumber(body.data(), int(body.size()), &n));
    // Exact equality is intended: a decoder that lost the lowest bit would miss 0.1 or the
    // smallest subnormal.
    EXPECT_EQ(n.value, c.value);
    EXPECT_EQ(std::signbit(n.value), c.negative);
  }
}

TEST(ChartRecords, ShortExcludeStopsTheWalk) {
  for (uint16_t number : {pptChExcludeRows, pptChExcludeCols}) {
    Recorder r;
    int rc = 0;
    // The EOF after the short record would log "EOF", so its absence shows the walk stopped there.
    // A short Chart record, by contrast, is passed over.
    EXPECT_EQ(walk(kChartBOF + rec(number, "x") + rec(pptChEOF, ""), r, &rc), Calls{"BOF"});
    EXPECT_EQ(rc, 1);
  }
}

TEST(ChartRecords, TypePrePass) {
  // ChartFormat, Begin, Bar: Bar is processed in the pre-pass twice (straight after
  // Begin and when the walk reaches it) and once more in the main pass.
  const std::string bar = rec(pptChBar, u16({0, 150, 1}));
  const std::string stream = rec(pptChChartFormat, "") + rec(pptChBegin, "") + bar + kChartBOF +
                             rec(pptChMarkerFmt, u16({0, 0, 0, 0, 2}));
  Recorder r;
  pptChartState s;
  s.actions = &r;
  // Runs the pre-pass alone, so the log and the type can be checked before a main pass adds to
  // them.
  pptGetChartType(stream.data(), int32_t(stream.size()), &s);
  EXPECT_EQ(r.calls, (Calls{"Bar", "Bar"}));
  ASSERT_TRUE(s.typeInfo);
  EXPECT_EQ(s.typeInfo->horizontal, 1);
  EXPECT_EQ(s.typeInfo->vertical, 0);
  EXPECT_EQ(s.typeInfo->marker, 1);  // no chart yet: the type is kept, no action

  // Not Begin after ChartFormat: that record is passed unprocessed.
  Recorder r2;
  pptChartState s2;
  s2.actions = &r2;
  // Of the two Bars the first directly follows ChartFormat and is passed, so one call remains.
  const std::string skipped = rec(pptChChartFormat, "") + bar + bar;
  pptGetChartType(skipped.data(), int32_t(skipped.size()), &s2);
  EXPECT_EQ(r2.calls, Calls{"Bar"});

  Recorder full;
  // Two Bars come from the pre-pass and the third from the main pass; the marker is now logged
  // because a chart is open.
  EXPECT_EQ(walk(stream, full), (Calls{"Bar", "Bar", "Bar", "BOF", "Marker 2"}));
}

TEST(ChartRecords, StateAndCleanup) {
  Recorder r;
  pptChartState s;
  s.actions = &r;
  const std::string stream = rec(pptChWindow1, u16({5, 6, 100, 100})) + kChartBOF + kChartBOF;
  // Called directly instead of through walk, which would clean the state before these checks.
  ASSERT_EQ(pptReadChartStream(stream.data(), int32_t(stream.size()), &s), 0);
  // Still 1 after two chart BOFs with no EOF between them: a flag, not a count of charts.
  EXPECT_EQ(s.chartOpen, 1);
  EXPECT_EQ(s.chartName, "Chart2");  // the second chart is the current one
  EXPECT_EQ(s.biffVersion, 0x0600);
  ASSERT_TRUE(s.window);
  EXPECT_EQ(s.window->x, 5);
  pptCleanupChartReference(&s);
  EXPECT_EQ(s.chartOpen, 0);
  EXPECT_FALSE(s.window);
  EXPECT_FALSE(s.chart);
  EXPECT_TRUE(s.chartName.empty());
}

TEST(ChartRecords, Catalogue) {
  const pptChRecordType* t = pptChFindRecordType(pptChValueRng);
  // Stops the test here on a null result, since the next line reads through the pointer.
  ASSERT_TRUE(t);
  EXPECT_STREQ(t->name, "ValueRng");
  EXPECT_STREQ(pptChFindRecordType(pptChBOF)->name, "BOF");
  EXPECT_FALSE(pptChFindRecordType(pptChBopPopCustom));  // falls to the default
  EXPECT_FALSE(pptChFindRecordType(0x1000));
  std::vector<uint32_t> colours;
  // The count claims 9 colours, but the 10-byte body has room for (10 - 2) / 4 = 2. The words
  // 0x2211, 0x0033 join low word first into 0x00332211.
  ASSERT_TRUE(pptChReadPalette(u16({9, 0x2211, 0x0033, 0x5544, 0x0066}).data(), 10, &colours));
  EXPECT_EQ(colours, (std::vector<uint32_t>{0x00332211, 0x00665544}));  // count cut to the body
}

}  // namespace
