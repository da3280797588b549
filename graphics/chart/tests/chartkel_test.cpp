// Chart information as macro arrays: every writer's array read back by its reader
// into a fresh chart gives the same array again, also after a trip through macro data
// text; names of parts, axes, kinds and new series; and the readers' rules for
// counts, labels and their flags, points, buffers, trends and the legend.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "chartfixture.h"
#include "chartkel.h"
#include "ssbgchart.h"
#include "kvdatafile.h"
#include "kvvalue.h"

namespace {

// Moves chart settings between chart records and macro arrays in both directions and compares the
// outcome as data text or field by field. The fixture puts two category-value charts in one
// document; round trips write from a and read into b, while the rule tests feed hand-built arrays
// to a reader and look at the record. Values passed to keep stay alive until TearDown, which frees
// them before it deletes the charts and checks that the task holds no memory blocks.
class ChartKel : public ChartDoc {
 protected:
  void SetUp() override {
    ChartDoc::SetUp();
    addChart(4000, 3000);
    addChart(4000, 3000);  // the list moves as it grows
    // Taken only after both charts exist. A test that adds another chart has to take both pointers
    // again.
    a = &ge->charts[0], b = &ge->charts[1];
    a->kind = b->kind = 1;
  }
  // The value as macro data text, and that text read back.
  static std::string dataText(KelData v) {
    // The text is copied by its length before KelDestroyDataBuf runs, so the result does not
    // depend on the writer's buffer. The value itself stays with the caller.
    char* text = nullptr;
    int length = 0;
    KelWriteDataToBuf(v, &text, &length);
    std::string copy(text, size_t(length));
    KelDestroyDataBuf();
    return copy;
  }
  // Registers only the newly read value with keep; v still belongs to whoever passed it.
  KelData viaText(KelData v) {
    std::string text = dataText(v);
    return keep(KvReadKelDatumFromBuf(text.data()));
  }
  static std::vector<int> ints(KelData array) {
    std::vector<int> out;
    for (int i = 0; i < KvArraySize(array); i++) out.push_back(KvIntFromArray(array, i));
    return out;
  }
  // The handle returned by each add replaces the old one, so it has to be assigned back. A literal
  // 0 among the items is the null value and stands for an element not given. Callers keep the
  // outermost array, not its items.
  KelData array(std::initializer_list<KelData> items) {
    KelData out = KvMakeArray(int(items.size()));
    int i = 0;
    for (KelData v : items) out = KvAddDataToArray(out, i++, v);
    return out;
  }
  KelData str(const char* s) { return KvMakeStrData(-1, s); }
  KelData num(double v) { return KvMakeFloatData(v); }
  Chart* a = nullptr;
  Chart* b = nullptr;
};

// Each pair writes an array from a, reads it into b and writes b again; equal data text means the
// reader took in what the writer put out. A dropped field shows only if a's value differs from the
// one b already has, so a field added to the arrays needs such a value here.
TEST_F(ChartKel, EveryWriterReadsBackToTheSameArray) {
  ChartAxis& y = a->yAxes[0];
  y.autoMax = 0, y.max = 250, y.autoMin = 0, y.min = -20, y.autoBase = 0, y.base = 5;
  y.position = 2, y.crossValue = 7.5, y.minorTickStyle = 2, y.minorTickLength = 40, y.autoMinor = 0, y.minorCount = 4;
  y.majorTickStyle = 3, y.majorTickLength = 90, y.autoMajor = 0, y.majorCount = 6, y.labelWidth = 700;
  y.labelHeight = 300, y.labelGap = 55, y.titleAlign = 2, y.labelAlign = 1, y.barGap = 30, y.barOverlap = 10;
  y.titleMovesWithAxis = 1, y.tickUsesTickAttr = 1, y.reversed = 1, y.labelFilter = 2;
  y.title = text("Sales\nin euros");
  setLabels(y, {"low", nullptr, "high\nend", "top"});
  // One flag per label: the four entries match the count setLabels has just stored, giving 1, 0,
  // 1, 0.
  y.labelFlags = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * 4));
  for (int i = 0; i < 4; i++) y.labelFlags[i] = i % 2 == 0;
  y.numberFormat.formatKind = 1, y.numberFormat.formatSubKind = 1, y.numberFormat.decimals = 3;
  // The old text is freed first because the next assignment overwrites the pointer to it.
  gfree(ge, y.numberFormat.textA);
  y.numberFormat.textA = text("EUR"), y.numberFormat.thousandsSeparator = '.', y.numberFormat.flagB = 1;
  ChartLegend& l = a->legend;
  l.hidden = 0, l.reserveWidth = 1, l.columnMajor = 1, l.lineCount = 3, l.horzAlign = 1, l.vertAlign = 2;
  l.offsetX = 120, l.offsetY = -40, l.autoMargins = 0, l.titleAlign = 3, l.title = text("Key");
  // Gives 10, 20 up to 60, so each margin can be told from its neighbours; margins[4] is the 50
  // looked for at the end.
  for (int k = 0; k < 6; k++) l.margins[k] = 10 * (k + 1);
  ChartGroup& g = addSeries(*a, 15, {1.5, 2.5, 4});
  g.data[1].label = text("peak");
  g.data[1].hasLabelOffsetX = 1, g.data[1].labelOffsetX = 25, g.data[2].pointType = 3;
  // A point without x or z values reads back as a null point: give every list.
  for (int i = 0; i < 3; i++) g.data[i].xCount = 1, g.data[i].zCount = 1, g.data[i].z[0] = i;
  g.data[0].xCount = 2, g.data[0].x[1] = 9;
  // The buffer size equals the number of points, so all three fit and b should end with three as
  // well.
  g.stackKey = 2, g.yAxisIndex = 0, g.dataLabelKind = 4, g.dataLabelPos = 2, g.hidden = 1, g.bufferSize = 3;
  g.legendLabel = text("first\nseries"), g.trendKind = 4, g.trendOrder = 3, g.trendParam = 0.5;
  g.trendCoefCount = 3, g.trendCoefs[0] = 1, g.trendCoefs[1] = -2, g.trendCoefs[2] = 0.25;
  // The target starts as a line series with a single point, so the reader has to change its type
  // and enlarge its data. The reference h is used after the reads, so b must get no further
  // series: addSeries may move the array.
  ChartGroup& h = addSeries(*b, 0, {0});
  b->kind = a->kind;

  struct Pair {
    const char* name;
    std::function<KelData(Chart*)> write;
    std::function<void(Chart*, KelData)> read;
  };
  // The order matters. The datum entry writes point 1 of the first series, which b has only after
  // the group entry has given it three points.
  const Pair pairs[] = {
      {"axis information", [&](Chart* c) { KelData v = 0; createAxisInfoForKEL(ge, c, 1, 0, &v); return v; },
       [&](Chart* c, KelData v) { EXPECT_EQ(extractAxisInfoFromKEL(ge, c, 1, 0, v), 0); }},
      {"axis line", [&](Chart* c) { KelData v = 0; createAxisLineForKEL(ge, c, 1, 0, &v); return v; },
       [&](Chart* c, KelData v) { EXPECT_EQ(extractAxisLineFromKEL(ge, c, 1, 0, v), 0); }},
      {"axis labels", [&](Chart* c) { KelData v = 0; createAxisLabelsForKEL(ge, c, 1, 0, &v); return v; },
       [&](Chart* c, KelData v) { EXPECT_EQ(extractAxisLabelsFromKEL(ge, c, 1, 0, v), 0); }},
      {"group", [&](Chart* c) { KelData v = 0; createGroupInfoForKEL(ge, c, &c->groups[0], &v); return v; },
       [&](Chart* c, KelData v) { extractGroupInfoFromKEL(ge, v, c, &c->groups[0]); }},
      {"datum", [&](Chart* c) { KelData v = 0; createDatumForKEL(ge, &c->groups[0].data[1], &v); return v; },
       [&](Chart* c, KelData v) { extractDatumFromKEL(ge, v, c, &c->groups[0].data[0]); }},
      {"legend", [&](Chart* c) { KelData v = 0; createLegendInfoForKEL(ge, c, &c->legend, &v); return v; },
       [&](Chart* c, KelData v) { extractLegendInfoFromKEL(ge, v, c, &c->legend); }},
      {"type", [&](Chart* c) { KelData v = 0; createChartTypeNameForKEL(ge, int(c->kind), &v); return v; },
       [&](Chart* c, KelData v) { int k = 0; extractChartTypeNameFromKEL(ge, v, &k); c->kind = unsigned(k); }},
      {"trend", [&](Chart* c) { KelData v = 0; createTrendFormatForKEL(ge, &v, &c->groups[0]); return v; },
       [&](Chart* c, KelData v) { extractTrendFormatFromKEL(ge, &c->groups[0], v); }},
      {"number format", [&](Chart* c) { KelData v = 0; createNumberFormatForKEL(ge, &v, &c->yAxes[0].numberFormat); return v; },
       [&](Chart* c, KelData v) { extractNumberFormatFromKEL(ge, &c->yAxes[0].numberFormat, v); }},
  };
  for (const Pair& p : pairs) {
    // The first pass hands over the array as built, the second one parsed from text. By the second
    // pass b already holds the values, so the readers also have to cope with replacing existing
    // titles, labels and points.
    for (bool text : {false, true}) {
      const KelData first = keep(p.write(a));
      // The chart type is written as a plain string, the other entries as arrays. The assertion
      // also stops a writer that stored nothing, since two null values could compare equal.
      ASSERT_TRUE(KvIsArray(first) || KvIsString(first)) << p.name;
      p.read(b, text ? viaText(first) : first);
      const KelData again = keep(p.write(b));
      EXPECT_EQ(dataText(first), dataText(again)) << p.name << (text ? " through data text" : "");
    }
  }
  // The records agree where the arrays carry them.
  EXPECT_STREQ(b->yAxes[0].title, "Sales\nin euros");
  EXPECT_EQ(b->yAxes[0].labelCount, 4);
  // A label that was never set has to come back as null and not as an empty text.
  EXPECT_EQ(b->yAxes[0].labels[1], nullptr);
  EXPECT_STREQ(b->yAxes[0].labels[2], "high\nend");
  // Points 1 and 2 are checked here because the datum entry has since read into point 0.
  EXPECT_EQ(h.dataCount, 3);
  EXPECT_STREQ(h.data[1].label, "peak");
  EXPECT_EQ(h.data[1].labelOffsetX, 25);
  EXPECT_EQ(h.data[2].pointType, 3u);
  EXPECT_EQ(h.trendCoefCount, 3);
  EXPECT_EQ(h.stackKey, 2);
  EXPECT_STREQ(b->legend.title, "Key");
  EXPECT_EQ(b->legend.margins[4], 50);
  EXPECT_STREQ(b->yAxes[0].numberFormat.textA, "EUR");
}

TEST_F(ChartKel, TheDataSheetReadsBack) {
  a->sheet = static_cast<DataSheet*>(gloc(ge, sizeof(DataSheet)));
  *a->sheet = DataSheet{};
  b->sheet = static_cast<DataSheet*>(gloc(ge, sizeof(DataSheet)));
  *b->sheet = DataSheet{};
  // The first row and first column are headings, so three rows of three elements make a sheet of
  // two by two cells. The counts returned in r and c include the headings, while rowCount and
  // columnCount do not.
  KelData rows = keep(array({array({str(""), str("Q1"), str("Q2")}), array({str("North"), num(4), str("n/a")}),
                             array({str("South"), num(-1.5), 0})}));
  int r = 0, c = 0;
  extractSheetInfoFromKEL(ge, viaText(rows), a, a->sheet, &r, &c, 0);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(c, 3);
  ASSERT_EQ(a->sheet->rowCount, 2);
  ASSERT_EQ(a->sheet->columnCount, 2);
  // A text cell has type 1 and a null element gives type 0. Cell indexes leave out the headings,
  // so cells[0][1] is the "n/a" of North under Q2.
  EXPECT_EQ(a->sheet->cells[0][1]->type, 1);
  EXPECT_EQ(a->sheet->cells[1][0]->number, -1.5);
  EXPECT_EQ(a->sheet->cells[1][1]->type, 0);
  KelData written = 0;
  createSheetInfoForKEL(ge, a, a->sheet, &written);
  keep(written);
  r = c = 0;
  extractSheetInfoFromKEL(ge, viaText(written), b, b->sheet, &r, &c, 0);
  KelData again = 0;
  createSheetInfoForKEL(ge, b, b->sheet, &again);
  EXPECT_EQ(dataText(written), dataText(keep(again)));
  // Column widths: given, or 80 for each column and the headings.
  KelData widths = 0;
  createSheetHeadingsInfoForKEL(ge, a, a->sheet, &widths);
  // Three widths for two columns, because the heading column has one too.
  EXPECT_EQ(ints(keep(widths)), (std::vector<int>{80, 80, 80}));
  extractSheetHeadingsInfoFromKEL(ge, keep(array({KvMakeIntData(50), KvMakeIntData(120)})), a, a->sheet);
  createSheetHeadingsInfoForKEL(ge, a, a->sheet, &widths);
  // Two widths were given and two come back; the list is not filled up to three.
  EXPECT_EQ(ints(keep(widths)), (std::vector<int>{50, 120}));
  // The variable still holds the previous array, so 0 proves that the writer stores null for a
  // chart without a sheet instead of leaving the result alone.
  createSheetInfoForKEL(ge, a, nullptr, &widths);
  EXPECT_EQ(widths, KelData(0));
}

TEST_F(ChartKel, Names) {
  // Together with the axis the chart already has, this makes three x axes with indexes 0 to 2.
  // That is why the names below accept x 2 and refuse x3.
  ch_create_axis(ge, a, 0);
  ch_create_axis(ge, a, 0);
  ASSERT_EQ(a->xAxisCount, 3);
  addSeries(*a, 0, {1});
  // A series is found by its own name, so it must be called what the cases ask for; addSeries
  // would have left it as "Series 1".
  std::snprintf(a->groups[0].name, sizeof a->groups[0].name, "data 1");
  struct Case {
    const char* name;
    int result, part, index;
  } parts[] = {
      {"line, axis x", 0, 7, 0},    {"line, axis x 2", 0, 7, 2},      {"line, axis x3", 1, 7, 0},
      {"line, axis w", 1, 0, 0},    {"tik label, axis y0", 0, 14, 0}, {"label, axis z", 0, 17, 0},
      {"tik, axis y", 0, 12, 0},    {"data", 1, 19, 0},               {"data 1", 0, 19, 0},
      {"label, data 1", 0, 20, 0},  {"label, data 2", 1, 20, 0},      {"minor y grid", 0, 3, 0},
      {"legend labels", 0, 26, 0},  {"Title", 1, 0, 0},
  };
  // The part is compared even when the name is refused: "line, axis x3" still reports 7 and an
  // unknown name reports 0. The index counts only on success. Both start at -1, so a result that
  // was not stored shows up.
  for (const Case& k : parts) {
    int part = -1, index = -1;
    EXPECT_EQ(extractChartPartFromKEL(ge, a, keep(str(k.name)), &part, &index), k.result) << k.name;
    EXPECT_EQ(part, k.part) << k.name;
    if (k.result == 0) {
      EXPECT_EQ(index, k.index) << k.name;
    }
  }
  // The name asked for has 1105 characters, while the series carries at most its first 1024.
  // Agreement over that beginning must not count as a match.
  const std::string huge = "data " + std::string(1100, 'x');
  std::snprintf(a->groups[0].name, sizeof a->groups[0].name, "%s", huge.substr(0, 1024).c_str());
  int part = 0, index = 0;
  EXPECT_EQ(extractChartPartFromKEL(ge, a, keep(str(huge.c_str())), &part, &index), 1);
  EXPECT_EQ(extractChartPartFromKEL(ge, a, KvMakeIntData(3), &part, &index), 1);

  // Here an axis without a number is refused, although "line, axis x" above means index 0. Letters
  // after the direction give index 0, and a space before the number is allowed.
  struct Axis {
    const char* name;
    int result, kind, index;
  } axes[] = {{"axis x", 1, 0, 0}, {"axis xabc", 0, 0, 0}, {"axis x 2", 0, 0, 2}, {"axis x3", 1, 0, 0},
              {"axis y0", 0, 1, 0}, {"axis z0", 0, 2, 0},  {"axis q0", 1, 0, 0}, {"axis x-1", 1, 0, 0}};
  for (const Axis& k : axes) {
    int kind = -1, i = -1;
    EXPECT_EQ(extractAxisIndexFromKEL(ge, a, keep(str(k.name)), &kind, &i), k.result) << k.name;
    if (k.result == 0) {
      // Kind and index are compared as one number, such as 20 for "axis z0". This is unambiguous
      // while indexes stay below 10.
      EXPECT_EQ(kind * 10 + i, k.kind * 10 + k.index) << k.name;
    }
  }
  KelData list = 0;
  createAxisListForKEL(ge, a, &list);
  keep(list);
  // Axis names count from 0, so the third x axis is "axis x2".
  EXPECT_STREQ(KvStrPtrFromArray(KvArrayElement(list, 0), 2), "axis x2");
  EXPECT_STREQ(KvStrPtrFromArray(KvArrayElement(list, 1), 0), "axis y0");

  // The name "val-strata" stands twice in the name table, at 9 and 10, and reads as 9; kind 10 is
  // reached through "histo_hyt". An unknown name falls back to 1, cat-val, as does a value that is
  // not a string.
  for (auto [name, kind] : std::vector<std::pair<const char*, int>>{
           {"histogram", 3}, {"histo_hyt", 10}, {"val-strata", 9}, {"percent", 0}, {"bogus", 1}}) {
    int k = -1;
    extractChartTypeNameFromKEL(ge, keep(str(name)), &k);
    EXPECT_EQ(k, kind) << name;
  }
  int k = -1;
  extractChartTypeNameFromKEL(ge, KvMakeIntData(3), &k);
  EXPECT_EQ(k, 1);
  KelData written = 0;
  // The name table ends at kind 10, so 14 is written with the fallback name.
  createChartTypeNameForKEL(ge, 14, &written);
  EXPECT_STREQ(KvStrPtrFromDataPtr(keep(written)), "cat-val");
}

TEST_F(ChartKel, NewSeriesNames) {
  a->groupCount = 0;
  addSeries(*a, 0, {1});
  addSeries(*a, 0, {1});
  std::snprintf(a->groups[0].name, sizeof a->groups[0].name, "data 1");
  std::snprintf(a->groups[1].name, sizeof a->groups[1].name, "data 2");
  // The returned name belongs to the caller and is freed after copying. Null means that the wished
  // name is already in use.
  auto fresh = [&](const char* wish) {
    char* n = createNewGroupName(ge, a, wish);
    std::string s = n ? n : "(null)";
    gfree(ge, n);
    return s;
  };
  // With two series the numbering begins at 3, which is free.
  EXPECT_EQ(fresh(nullptr), "data 3");
  EXPECT_EQ(fresh("data 2"), "(null)");
  EXPECT_EQ(fresh("costs"), "costs");
  // With the first gone, n starts at 2, which is taken.
  geFreeChartGroup(ge, a, &a->groups[0]);
  // The first series' contents were freed just before, so its slot can be overwritten. Lowering
  // the count then drops the old slot, which would otherwise share its pointers with the copy.
  a->groups[0] = a->groups[1];
  a->groupCount = 1;
  EXPECT_EQ(fresh(nullptr), "data 3");
}

TEST_F(ChartKel, AxisReaderRules) {
  ChartAxis& y = a->yAxes[0];
  // No title element: the information array removes it, the labels array keeps it.
  y.title = text("old");
  // An array of three null elements is a valid array that ends before any title, so it tests what
  // a reader does with absent elements.
  extractAxisLabelsFromKEL(ge, a, 1, 0, keep(KvMakeArray(3)));
  EXPECT_STREQ(y.title, "old");
  extractAxisInfoFromKEL(ge, a, 1, 0, keep(KvMakeArray(3)));
  EXPECT_EQ(y.title, nullptr);
  // Manual minor ticks without a count: the information array stores 0 and turns
  // automatic ticks on; the line array keeps the count.
  for (bool line : {false, true}) {
    y.autoMinor = 0, y.minorCount = 6;
    KelData arr = KvMakeArray(0);
    // The automatic minor tick flag is element 12 of the information array but 11 of the line
    // array. The count is left out in both cases, against a stored count of 6.
    arr = KvAddIntToArray(arr, line ? 11 : 12, 0);
    keep(arr);
    if (line)
      extractAxisLineFromKEL(ge, a, 1, 0, arr);
    else
      extractAxisInfoFromKEL(ge, a, 1, 0, arr);
    EXPECT_EQ(y.minorCount, line ? 6 : 0) << line;
    EXPECT_EQ(y.autoMinor, line ? 0u : 1u) << line;
  }
  // A min above the automatic base lifts the base; max is raised to min.
  y.autoBase = 1, y.base = 0;
  // Elements 2 and 3 are the automatic flag and value of max, 4 and 5 those of min. A max of 5
  // with a min of 12 would be an inverted range, so max becomes 12, and the base of 0 rises to 12
  // too.
  KelData limits = KvMakeArray(0);
  limits = KvAddIntToArray(limits, 2, 0);
  limits = KvAddFloatToArray(limits, 3, 5);
  limits = KvAddIntToArray(limits, 4, 0);
  limits = KvAddFloatToArray(limits, 5, 12);
  extractAxisInfoFromKEL(ge, a, 1, 0, keep(limits));
  EXPECT_EQ(y.min, 12);
  EXPECT_EQ(y.base, 12);
  EXPECT_EQ(y.max, 12);
  // Null and a plain number are both refused with 1, since neither is an array.
  EXPECT_EQ(extractAxisInfoFromKEL(ge, a, 1, 0, 0), 1);
  EXPECT_EQ(extractAxisLineFromKEL(ge, a, 1, 0, KvMakeIntData(2)), 1);
}

TEST_F(ChartKel, LabelFlags) {
  ChartAxis& x = a->xAxes[0];
  // Makes labels L0, L1 and so on, leaving the one at nullAt null; -1 leaves none out.
  auto labels = [&](int n, int nullAt) {
    KelData l = KvMakeArray(n);
    for (int i = 0; i < n; i++)
      if (i != nullAt) l = KvAddStrToArray(l, i, std::string(1, 'L').append(std::to_string(i)).c_str());
    return l;
  };
  // Every third label shows.
  KelData info = KvMakeArray(0);
  // In the information array element 22 holds the step and 23 the labels. With step 3, labels 0, 3
  // and 6 of the seven get flag 1.
  info = KvAddIntToArray(info, 22, 3);
  info = KvAddArrayToArray(info, 23, labels(7, -1));
  extractAxisInfoFromKEL(ge, a, 0, 0, keep(info));
  // The flags are copied by label count below, so a wrong count has to stop the test before it
  // reads past them.
  ASSERT_EQ(x.labelCount, 7);
  EXPECT_EQ(std::vector<int>(x.labelFlags, x.labelFlags + 7), (std::vector<int>{1, 0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(x.labelsChanged, 1u);
  // Runs of two labels every five.
  KelData runs = KvAddIntToArray(KvAddIntToArray(KvMakeArray(2), 0, 2), 1, 5);
  KelData byRuns = KvMakeArray(0);
  byRuns = KvAddArrayToArray(byRuns, 9, labels(12, -1));
  byRuns = KvAddIntToArray(byRuns, 12, -2);
  byRuns = KvAddArrayToArray(byRuns, 14, runs);
  extractAxisLabelsFromKEL(ge, a, 0, 0, keep(byRuns));
  EXPECT_EQ(std::vector<int>(x.labelFlags, x.labelFlags + 12), (std::vector<int>{1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1}));
  // Explicit flags, 1 past their end; a null label resets the filters.
  KelData flags = KvAddIntToArray(KvAddIntToArray(KvMakeArray(2), 0, 0), 1, 0);
  KelData given = KvMakeArray(0);
  given = KvAddArrayToArray(given, 9, labels(4, 2));
  given = KvAddIntToArray(given, 12, 0);
  given = KvAddArrayToArray(given, 13, flags);
  // Set to a value other than 0 so that the reset becomes visible.
  x.labelFilter = 5;
  extractAxisLabelsFromKEL(ge, a, 0, 0, keep(given));
  EXPECT_EQ(x.labelFilter, 0);
  EXPECT_EQ(x.labelFilter1, 0);
  EXPECT_EQ(x.labels[2], nullptr);
  // Labels 0 and 1 take the two given flags; labels 2 and 3 lie past their end and get 1, even
  // though label 2 is null.
  EXPECT_EQ(std::vector<int>(x.labelFlags, x.labelFlags + 4), (std::vector<int>{0, 0, 1, 1}));
  // Fewer labels with no flag rule: the flags follow the labels' number, so no reader
  // of them runs past their end.
  x.labelFilter = 0;
  KelData fewer = KvMakeArray(0);
  fewer = KvAddArrayToArray(fewer, 9, labels(6, -1));
  extractAxisLabelsFromKEL(ge, a, 0, 0, keep(fewer));
  ASSERT_EQ(x.labelCount, 6);
  // The four flags of the previous read stay as 0, 0, 1, 1, and the two added labels get 1.
  EXPECT_EQ(std::vector<int>(x.labelFlags, x.labelFlags + 6), (std::vector<int>{0, 0, 1, 1, 1, 1}));
}

TEST_F(ChartKel, PointsAndSeries) {
  ChartGroup& g = addSeries(*a, 2, {0});
  // Elements 3 to 6 of a point are its type, x, y and z. A missing z makes a null point unless the
  // type says gap, and a y that is not a number does the same and leaves no y values. Naming the
  // type "null" does not make a complete point null. Of seven y values five are kept, and a text
  // such as "2.5" counts as a number.
  struct Case {
    const char* what;
    std::function<KelData()> make;
    unsigned type;
    int yCount;
  } cases[] = {
      {"x and y, no z", [&] { return array({0, 0, 0, 0, num(1), num(2)}); }, 4, 1},
      {"gap", [&] { return array({0, 0, 0, str("gap"), num(1), num(2)}); }, 3, 1},
      {"plot with all", [&] { return array({0, 0, 0, str("plot"), num(1), num(2), num(3)}); }, 0, 1},
      {"null with all", [&] { return array({0, 0, 0, str("null"), num(1), num(2), num(3)}); }, 0, 1},
      {"seven values", [&] { return array({0, 0, 0, 0, num(1), array({num(1), num(2), num(3), num(4), num(5), num(6), num(7)}), num(1)}); }, 0, 5},
      {"a numeric text", [&] { return array({0, 0, 0, 0, num(1), array({str("2.5"), num(1)}), num(1)}); }, 0, 2},
      {"a word", [&] { return array({0, 0, 0, 0, num(1), array({str("high"), num(1)}), num(1)}); }, 4, 0},
  };
  for (const Case& k : cases) {
    extractDatumFromKEL(ge, keep(k.make()), a, &g.data[0]);
    EXPECT_EQ(g.data[0].pointType, k.type) << k.what;
    EXPECT_EQ(g.data[0].yCount, k.yCount) << k.what;
  }
  EXPECT_EQ(g.data[0].z[0], 1);
  g.data[0].yCount = 3;
  // A null value marks the point as null but leaves its y count at 3.
  extractDatumFromKEL(ge, 0, a, &g.data[0]);
  EXPECT_EQ(g.data[0].pointType, 4u);
  EXPECT_EQ(g.data[0].yCount, 3);

  // A custom bar without a picture reads back as a bar; trends keep 13 coefficients.
  KelData coefs = KvMakeArray(20);
  for (int i = 0; i < 20; i++) coefs = KvAddFloatToArray(coefs, i, i);
  KelData trend = array({str("power"), KvMakeIntData(2), num(0.5), coefs});
  extractGroupInfoFromKEL(ge, keep(array({str("custom bar"), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, trend})), a, &g);
  EXPECT_EQ(g.seriesType, 2u);
  EXPECT_EQ(g.trendKind, 2);
  EXPECT_EQ(g.trendCoefCount, 13);
  EXPECT_EQ(g.trendCoefs[12], 12);
  extractGroupInfoFromKEL(ge, keep(array({str("stacked bar")})), a, &g);
  EXPECT_EQ(g.seriesType, 10u);
  // The array gives no stack key, and a stacked type then gets 1 instead of 0.
  EXPECT_EQ(g.stackKey, 1);

  // A scrolling buffer of five points given two more.
  KelData five = KvMakeArray(5);
  // The y values run from 1 to 5, one more than the index, so the order of the surviving points
  // can be read from them.
  for (int i = 0; i < 5; i++) five = KvAddArrayToArray(five, i, array({0, 0, 0, 0, num(i), num(i + 1)}));
  extractGroupInfoFromKEL(ge, keep(array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, five})), a, &g);
  ASSERT_EQ(g.dataCount, 5);
  KelData two = array({array({0, 0, 0, 0, num(0), num(6)}), array({0, 0, 0, 0, num(0), num(7)})});
  KelData buffered = KvMakeArray(18);
  buffered = KvAddArrayToArray(buffered, 10, two);
  // Element 16 is the buffer size. Five stored points and two new ones make seven, so the two
  // oldest, 1 and 2, drop out and 3 to 7 remain.
  buffered = KvAddIntToArray(buffered, 16, 5);
  buffered = KvAddIntToArray(buffered, 17, -1);
  extractGroupInfoFromKEL(ge, keep(buffered), a, &g);
  ASSERT_EQ(g.dataCount, 5);
  std::vector<double> ys;
  for (int i = 0; i < 5; i++) ys.push_back(g.data[i].y[0]);
  EXPECT_EQ(ys, (std::vector<double>{3, 4, 5, 6, 7}));
  // A legend keyword that is not a horizontal one gives right.
  extractLegendInfoFromKEL(ge, keep(array({0, 0, 0, 0, 0, KvMakeIntData(0), 0, str("middle"), 0, str("middle")})), a,
                           &a->legend);
  // The word "middle" is given for both directions but is valid only for the vertical one, where
  // it reads as 1.
  EXPECT_EQ(a->legend.horzAlign, 2u);
  EXPECT_EQ(a->legend.vertAlign, 1u);
  EXPECT_EQ(a->legend.lineCount, 1);
}

// The graphics commands read a chart's frame by the number its thing carries; a number
// outside the list leaves the rectangle as it was.
TEST_F(ChartKel, ChartExtentByNumber) {
  int32_t rect[4] = {-1, -1, -1, -1};
  // Charts are numbered from 1, so with two charts both 0 and 3 are outside. The -1 in the
  // rectangle shows that it was not written.
  for (int outside : {0, 3, -7}) {
    grGetChartExtent(ge, outside, rect);
    EXPECT_EQ(rect[0], -1) << outside;
  }
  // Both charts were created with the same frame; without this change, number 2 could return the
  // first chart's frame unnoticed.
  b->frame[0] = 123;
  grGetChartExtent(ge, 2, rect);
  EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), std::vector<int32_t>(b->frame, b->frame + 4));
}

}  // namespace
