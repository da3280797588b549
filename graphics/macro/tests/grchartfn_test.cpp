// The chart functions of the graphics built-in: charts named and made, their series,
// axes, kinds, orientation, decorations, titles, missing values and trends, a chart
// built onto the page and found selected, reached through the dispatcher's codes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chart.h"
#include "fontsuite.h"
#include "gedoc.h"
#include "gesel.h"
#include "geshell.h"
#include "grargs.h"
#include "grmacro.h"
#include "kvhostsvc.h"
#include "kvtaskmem.h"
#include "kvtasks.h"
#include "kvvalue.h"

namespace {

// The same number goes to grMainInit and to KvTaskBlockCount, so the leak check in TearDown looks
// at the memory of the task the graphic was made for. Change it in one place only and the check
// would count the blocks of some other task.
constexpr int kTask = 73;

// Each test works on a fresh graphic. Argument arrays and results are collected as they arise and
// freed together in TearDown, so a test frees by hand only what it neither kept nor handed to
// another array.
class ChartFunctions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(startTestFontLayer()); }
  void SetUp() override {
    ge = grMainInit(kTask, 0, 1);
    initGE(ge, 1);
    ge->zoomX = ge->zoomY = 1000;
  }
  void TearDown() override {
    // The block count comes last, after the kept values, the charts and the graphic are gone.
    // Whatever is still allocated to the task by then fails the test, so a value that a test
    // forgets to keep or free shows up here.
    for (KelData v : values) KvFreeData(v);
    while (ge->chartCount > 0) grDeleteChartFromList(ge, ge->chartCount - 1);
    grFreeGraphic(ge);
    EXPECT_EQ(KvTaskBlockCount(kTask), 0u);
  }
  // Takes over the value and gives the same handle back, so it can wrap an expression. A kept
  // value must not be freed by the test or placed in another array as it is, because TearDown
  // would then free it a second time.
  KelData keep(KelData v) {
    values.push_back(v);
    return v;
  }
  // An argument array: texts, integers, numbers and arrays (taken over).
  using Arg = MacroArg;
  // Only the outermost array is kept. Arrays nested in it belong to it and go with it, which is
  // why they are made with list() and not with this method.
  KelData args(std::vector<Arg> items) { return keep(makeArgs(items)); }
  // An array for another array to take over.
  KelData list(std::vector<Arg> items) { return makeArgs(items); }
  // Runs a function: its error text ("" for none) and its result.
  std::string run(GrMacroFn fn, KelData in, KelData* out = nullptr) {
    // Starts as null so that a function which refuses its arguments without touching the result
    // still leaves a defined value to keep and to hand out.
    KelData result = KV_NULL;
    char* e = fn(ge, in, &result);
    // The text is copied before gfree releases it, and a null pointer, meaning success, becomes
    // the empty string.
    std::string error = e ? e : "";
    gfree(ge, e);
    keep(result);
    if (out) *out = result;
    return error;
  }
  // Fetches a numbered message from the graphic itself, so the tests compare against message
  // numbers and do not depend on the wording.
  std::string message(int n) {
    char* m = grMessageString(ge, n);
    std::string s = m;
    gfree(ge, m);
    return s;
  }
  // An element that is not a string is shown as "?" and a value that is not an array gives an
  // empty list, so a wrong answer appears as a readable mismatch in the comparison.
  static std::vector<std::string> texts(KelData a) {
    std::vector<std::string> out;
    for (int i = 0; KvIsArray(a) && i < KvArraySize(a); i++)
      out.push_back(KvIsString(KvArrayElement(a, i)) ? KvStrPtrFromArray(a, i) : "?");
    return out;
  }
  // Expects the creation to succeed and returns the name the chart was given, which the caller may
  // not have chosen. A result that is not a string gives "".
  std::string create(std::vector<Arg> in = {}) {
    KelData r;
    EXPECT_EQ(run(grChartCreate, args(std::move(in)), &r), "");
    return KvIsString(r) ? KvStrPtrFromDataPtr(r) : "";
  }
  Chart& chart(int i = 0) { return ge->charts[i]; }
  // A point's datum array: x, y and z values.
  KelData point(double x, double y) {
    // The first four elements stay empty, and each coordinate is an array of its own with one
    // number. point(2, 3) gives {2.0} at 4, {3.0} at 5 and {0.0} at 6. The result is not kept, so
    // it has to be put into another array.
    return list({Arg(), Arg(), Arg(), Arg(), Arg::of(list({x})), Arg::of(list({y})), Arg::of(list({0.0}))});
  }

  GE* ge = nullptr;
  // Every value here is freed exactly once, in TearDown, in the order it was added.
  std::vector<KelData> values;
};

// An unnamed chart gets the plain name first and then numbers from 2 upwards, while a name given
// by the caller is never altered: it is either taken or refused.
TEST_F(ChartFunctions, NamesAreMadeUniqueAndKept) {
  EXPECT_EQ(create(), "Chart");
  EXPECT_EQ(create(), "Chart2");
  EXPECT_EQ(create(), "Chart3");
  KelData names;
  run(grChartGetCharts, args({}), &names);
  EXPECT_EQ(texts(names), (std::vector<std::string>{"Chart", "Chart2", "Chart3"}));
  EXPECT_EQ(run(grChartCreate, args({"Chart2"})), message(23585));
  // A name that is not a text and an argument that is not an array are told apart from a name in
  // use, each by its own message.
  EXPECT_EQ(run(grChartCreate, args({7})), message(23607));
  EXPECT_EQ(run(grChartCreate, KV_NULL), message(23583));
  // Renaming to any name in use, its own included, is refused.
  EXPECT_EQ(run(grChartRename, args({"Chart3", "Chart3"})), message(23585));
  EXPECT_EQ(run(grChartRename, args({"Chart3", "Chart"})), message(23585));
  EXPECT_EQ(run(grChartRename, args({"Chart3", "Sales"})), "");
  // Renaming works in place: the chart keeps its position in the list and only the name changes.
  EXPECT_STREQ(chart(2).name, "Sales");
  // Removing the first leaves the others under their names.
  EXPECT_EQ(run(grChartDestroy, args({"Chart"})), "");
  run(grChartGetCharts, args({}), &names);
  EXPECT_EQ(texts(names), (std::vector<std::string>{"Chart2", "Sales"}));
  // The plain name became free when its chart was destroyed, so it is used again before any number
  // is tried, although two other charts still exist.
  EXPECT_EQ(create(), "Chart");
}

// The chart's linked data is found in the spreadsheet task that holds its file open;
// none for a file no sheet holds, a chart without ranges or an unknown name.
TEST_F(ChartFunctions, TheDataSourceIsTheSheetHoldingTheLinkedFile) {
  // mkstemp writes the final name over the X's, so this has to be a writable array. Only the name
  // matters to the test, and the descriptor is closed at once.
  char file[] = "/tmp/kvchartsrcXXXXXX";
  const int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  close(fd);
  create({"Sales"});
  Link* l = geGrowTable(ge, ge->links, ge->linkCount);
  ASSERT_NE(l, nullptr);
  // sizeof counts the terminating zero, so the copy is a complete string. It is allocated through
  // the graphic because TearDown expects every block of the task to be gone once the graphic is
  // freed.
  l->name = static_cast<char*>(gloc(ge, sizeof file));
  std::memcpy(l->name, file, sizeof file);
  // The link just added is the first in the table and is referred to as 1, so the chart's link
  // index counts from one.
  chart().linkKind = 1, chart().linkIndex = 1;
  KelData r = KV_NULL;
  EXPECT_EQ(run(grLoadDataSource, args({"Sales"}), &r), "");
  EXPECT_TRUE(KvIsNullWord(r)) << "no sheet holds it";
  // Two things together make the task a data source: it is registered as a spreadsheet, and the
  // lock ties the file to its process number.
  KvTask sheet;
  sheet.appKind = KV_APP_SS;
  const int pid = KvTaskStart(sheet, -1);
  ASSERT_GE(pid, 0);
  int readOnly = 0;
  ASSERT_EQ(AFTaskLockFile(file, pid, &readOnly, 0), 0);
  EXPECT_EQ(run(grLoadDataSource, args({"Sales", 3, 4}), &r), "");
  ASSERT_TRUE(KvIsInt(r));
  // The answer is the task's uid, not the process number used to start and lock it. The two extra
  // arguments in the call do no harm.
  EXPECT_EQ(KvIntFromDataPtr(r), TaskInfo(pid)->uid);
  // The link and the lock are still in place here, so the null answer that follows comes from this
  // flag alone.
  chart().noRanges = 1;
  EXPECT_EQ(run(grLoadDataSource, args({"Sales"}), &r), "");
  EXPECT_TRUE(KvIsNullWord(r));
  EXPECT_EQ(run(grLoadDataSource, args({"Costs"})), message(23584));
  // The lock, the task and the file are outside what the fixture cleans up, so the test undoes
  // them itself.
  AFTaskUnlockFile(file, pid, 0);
  KvTaskEnd(pid);
  unlink(file);
}

TEST_F(ChartFunctions, FrameIsOrderedAndOffsetByTheOrigin) {
  // The origin is not zero and differs between the two directions, so an offset left out or
  // applied to the wrong coordinate would show.
  ge->pageOriginX = 500, ge->pageOriginY = 700;
  // The corners are given with x reversed: 3 then 1 across, 1 then 2 down. They are stored as left
  // 1, top 1, right 3, bottom 2, converted to dots and moved by the page origin.
  create({"a", Arg::of(list({3.0, 1.0, 1.0, 2.0}))});
  const int32_t x1 = grUnitsToDots(ge, 1), y1 = grUnitsToDots(ge, 1), x3 = grUnitsToDots(ge, 3), y2 = grUnitsToDots(ge, 2);
  EXPECT_EQ(chart().frame[0], x1 + 500);
  EXPECT_EQ(chart().frame[1], y1 + 700);
  EXPECT_EQ(chart().frame[2], x3 + 500);
  EXPECT_EQ(chart().frame[3], y2 + 700);
  KelData extent;
  run(grChartGetExtent, args({"a"}), &extent);
  // Reading the extent takes the origin off again and converts back, so the caller sees 1.0 and
  // 3.0 in units as it gave them.
  EXPECT_DOUBLE_EQ(KvFloatFromArray(extent, 0), 1.0);
  EXPECT_DOUBLE_EQ(KvFloatFromArray(extent, 2), 3.0);
  // A frame that is not four numbers gives the default 4000 square.
  create({"b", Arg::of(list({1.0, 2.0}))});
  // Comparing the width and not the corners keeps the check independent of the page origin.
  EXPECT_EQ(chart(1).frame[2] - chart(1).frame[0], 4000);
  // The extent is set coordinate by coordinate and ordered again.
  EXPECT_EQ(run(grChartSetExtent, args({"a", Arg(), Arg(), 0.5, Arg()})), "");
  // Only the right edge was given, as 0.5, while the left edge stood at 1. Ordering swaps them, so
  // the new value ends up as the left edge and the old left edge becomes the right one.
  EXPECT_EQ(chart().frame[0], grUnitsToDots(ge, 0.5) + 500);
  EXPECT_EQ(chart().frame[2], x1 + 500);
}

// The only chart is called "Chart" and the functions are asked for "chart", so the refusals also
// show that names are compared with regard to case.
TEST_F(ChartFunctions, UnknownChartsAreRefusedEverywhere) {
  create();
  const GrMacroFn named[] = {
      grChartGetGroups,      grChartGetGroup,        grChartGetAxes,          grChartCreateAxis,
      grChartCreateGroup,    grChartSetLegend,       grChartDestroy,          grChartDestroyAxis,
      grChartDestroyGroup,   grChartGetLegend,       grChartSetGroup,         grChartDraw,
      grChartRename,         grChartSetDataLink,     grChartGetDataLink,      grChartNoRanges,
      grChartCreateDataSheet, grChartDestroyDataSheet, grChartGetData,        grChartSetData,
      grChartHasDataSheet,   grChartGetRangeStr,     grChartGetGroupName,     grChartGetGrpRange,
      grChartSetSheetHeadings, grChartGetSheetHeadings, grChartSheetDestroyPart, grChartGetCoordinate,
      grChartSetType,        grChartGetTypeName,     grChartGetTypeInfo,      grChartSetOrientation,
      grChartGetOrientation, grChartSetDecorations,  grChartGetDecorations,   grChartSetExtent,
      grChartGetExtent,      grChartSetMargin,       grChartGetMargin,        grChartSetAxis,
      grChartGetAxis,        grChartSetAxisLine,     grChartGetAxisLine,      grChartSetAxisLabels,
      grChartGetAxisLabels,  grChartSetTitle,        grChartGetTitle,         grChartSetDatum,
      grChartGetDatum,       grChartSetFormat,       grChartGetFormat,        grChartSetNullFormat,
      grChartGetNullFormat,  grChartSet3D,           grChartGet3D,            grChartDoTrend,
      grChartChangeType};
  // Each function gets nothing but the name. The chart must therefore be looked up before the
  // other arguments are checked, or a message about a missing argument would come back instead of
  // this one.
  for (GrMacroFn fn : named) EXPECT_EQ(run(fn, args({"chart"})), message(23584));
  // This function takes the chart's name as its second argument, after a number, so it cannot
  // share the loop above.
  EXPECT_EQ(run(grChartSheetUtils, args({1, "chart", "part"})), message(23584));
  // None of the refused calls has added or removed a chart.
  EXPECT_EQ(ge->chartCount, 1);
}

// An axis has no stored name to rely on: its name is its letter and its current position, so names
// shift when an earlier axis goes.
TEST_F(ChartFunctions, AxesAreNamedByPosition) {
  create();
  KelData axes;
  run(grChartGetAxes, args({"Chart"}), &axes);
  ASSERT_TRUE(KvIsArray(axes));
  EXPECT_EQ(texts(KvArrayElement(axes, 0)), (std::vector<std::string>{"axis x0"}));
  KelData made;
  // Without an information array the axis stays and the refusal is told.
  EXPECT_EQ(run(grChartCreateAxis, args({"Chart", "x"}), &made), message(23592));
  // The result is filled in even though an error text came back, so a caller must not take that
  // error as a sign that nothing was made.
  EXPECT_STREQ(KvStrPtrFromDataPtr(made), "axis x1");
  EXPECT_EQ(chart().xAxisCount, 2);
  // The empty array is there so that the missing information is not what gets refused; the unknown
  // letter is.
  EXPECT_EQ(run(grChartCreateAxis, args({"Chart", "w", Arg::of(list({}))})), message(23606));
  EXPECT_EQ(run(grChartDestroyAxis, args({"Chart", "axis x0"}), &axes), "");
  // Of x0 and x1 the first was destroyed, and the one that remains has moved down and answers to
  // x0.
  EXPECT_EQ(texts(KvArrayElement(axes, 0)), (std::vector<std::string>{"axis x0"}));
  // A proper axis name whose number does not exist is refused here with 23593; the letter q, which
  // is no axis direction, gets 23591 below.
  EXPECT_EQ(run(grChartDestroyAxis, args({"Chart", "axis x5"})), message(23593));
  EXPECT_EQ(run(grChartGetAxis, args({"Chart", "axis q0"})), message(23591));
}

TEST_F(ChartFunctions, KindsSetTheAxesScales) {
  create();
  Chart& c = chart();
  // The scales are set to distinct values beforehand so that an axis the kind leaves alone can be
  // told from one it resets.
  c.yAxes[0].scale = 2;  // log10
  c.zAxes[0].scale = 3;
  EXPECT_EQ(run(grChartSetType, args({"Chart", "spider"})), "");
  EXPECT_EQ(c.kind, 4u);
  EXPECT_EQ(c.xAxes[0].scale, 1u);
  EXPECT_EQ(c.yAxes[0].scale, 2u);  // spider leaves y and z alone
  EXPECT_EQ(c.zAxes[0].scale, 3u);
  // The x axis is made logarithmic first, to show that cat-val resets it even from there, whereas
  // the y axis may stay so.
  c.xAxes[0].scale = 2;
  EXPECT_EQ(run(grChartSetType, args({"Chart", "cat-val", Arg::of(list({30, 40, 90}))})), "");
  EXPECT_EQ(c.xAxes[0].scale, 0u);  // every x axis a category axis
  EXPECT_EQ(c.yAxes[0].scale, 2u);  // a log10 value axis stays log10
  EXPECT_EQ(c.zAxes[0].scale, 0u);
  KelData info, name;
  run(grChartGetTypeInfo, args({"Chart"}), &info);
  EXPECT_EQ(KvArraySize(info), 4);
  // The numbers given with the kind come back with it: 90 was the third of {30, 40, 90} and is the
  // third element here.
  EXPECT_EQ(KvIntFromArray(info, 2), 90);
  run(grChartGetTypeName, args({"Chart"}), &name);
  EXPECT_STREQ(KvStrPtrFromDataPtr(name), "cat-val");
  // An unknown name is cat-val.
  run(grChartSetType, args({"Chart", "pie?"}));
  // The chart was cat-val already, so this shows that the unknown name neither fails nor leads to
  // some other kind.
  EXPECT_EQ(c.kind, 1u);
}

TEST_F(ChartFunctions, OrientationTurnsTheAxesAndBack) {
  create();
  Chart& c = chart();
  c.xAxes[0].position = 1;
  c.xAxes[0].labelAngle = 100;
  c.yAxes[0].labelAngle = 0;
  // The flag is cleared so that the next call alone decides whether the document counts as
  // modified. A new chart is horizontal, so that call has nothing to do.
  ge->fileRec.modFlags = 0;
  EXPECT_EQ(run(grChartSetOrientation, args({"Chart", "horizontal"})), "");
  EXPECT_FALSE(ge->fileRec.modFlags & kGeModified);  // already so: nothing changes
  run(grChartSetOrientation, args({"Chart", "vertical"}));
  // Turning takes 900000 off each label angle, and a negative result has a full turn of 3600000
  // added: 100 - 900000 + 3600000 = 2700100.
  EXPECT_EQ(c.xAxes[0].labelAngle, 2700100);
  EXPECT_EQ(c.yAxes[0].labelAngle, 2700000);  // -900000 brought into range
  KelData o;
  run(grChartGetOrientation, args({"Chart"}), &o);
  EXPECT_STREQ(KvStrPtrFromDataPtr(o), "vertical");
  run(grChartSetOrientation, args({"Chart", "sideways"}));
  // The unknown word "sideways" counts as horizontal, so the chart is turned back: 2700100 +
  // 900000 = 3600100, which less a full turn is the 100 it began with.
  EXPECT_EQ(c.xAxes[0].labelAngle, 100);
  EXPECT_EQ(c.yAxes[0].labelAngle, 0);
}

TEST_F(ChartFunctions, DecorationsTitlesAndMissingValues) {
  create();
  KelData got;
  run(grChartGetDecorations, args({"Chart"}), &got);
  std::vector<int> before;
  for (int i = 0; i < 12; i++) before.push_back(KvIntFromArray(got, i));
  // Elements 0 to 4 are present but empty, and 6 to 11 are beyond the end of the array. Both must
  // leave their decorations as they were.
  KelData only5 = KvMakeArray(6);
  only5 = KvAddIntToArray(only5, 5, before[5] ? 0 : 1);
  run(grChartSetDecorations, args({"Chart", Arg::of(only5)}));
  run(grChartGetDecorations, args({"Chart"}), &got);
  // A switch is given as 1 but read back as -1, the truth value of these functions, so the
  // expected value is not simply the one that was set.
  for (int i = 0; i < 12; i++) EXPECT_EQ(KvIntFromArray(got, i), i == 5 ? (before[5] ? 0 : -1) : before[i]) << i;

  // Each of the three texts has five elements: the title starts at 0, the subtitle at 5 and the
  // footnote at 10. That makes the 15 elements read back below, although only 11 are given here.
  KelData title = KvMakeArray(11);
  title = KvAddArrayToArray(title, 0, list({"a", "b"}));
  title = KvAddIntToArray(title, 1, 2);
  title = KvAddIntToArray(title, 2, 1);
  title = KvAddStrToArray(title, 5, "a");
  title = KvAddIntToArray(title, 6, 7);  // not a placement: ignored
  // Read before the call, since the point is that the 7 in element 6 leaves this value unchanged.
  const unsigned subtitlePlace = chart().subtitleAlign;
  title = KvAddStrToArray(title, 10, "foot");
  EXPECT_EQ(run(grChartSetTitle, args({"Chart", Arg::of(title)})), "");
  // A list of lines is stored as one text joined by line breaks, and reading it splits it again. A
  // plain text such as "foot" therefore comes back as a list of one line.
  EXPECT_STREQ(chart().title, "a\nb");
  run(grChartGetTitle, args({"Chart"}), &got);
  ASSERT_EQ(KvArraySize(got), 15);
  EXPECT_EQ(texts(KvArrayElement(got, 0)), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(KvIntFromArray(got, 1), 2);
  EXPECT_EQ(KvIntFromArray(got, 2), -1);
  EXPECT_EQ(texts(KvArrayElement(got, 5)), (std::vector<std::string>{"a"}));
  EXPECT_EQ(KvIntFromArray(got, 6), int(subtitlePlace));
  EXPECT_EQ(texts(KvArrayElement(got, 10)), (std::vector<std::string>{"foot"}));
  EXPECT_EQ(run(grChartSetTitle, args({"Chart"})), message(23589));

  run(grChartGetNullFormat, args({"Chart"}), &got);
  EXPECT_STREQ(KvStrPtrFromDataPtr(got), "zero");
  for (const char* name : {"gap", "span", "Gap"}) {
    run(grChartSetNullFormat, args({"Chart", name}));
    run(grChartGetNullFormat, args({"Chart"}), &got);
    // "Gap" differs from a known name only in its capital and falls back to "zero". The value
    // before it was "span", so the zero is really set and not left over.
    EXPECT_STREQ(KvStrPtrFromDataPtr(got), std::strcmp(name, "Gap") == 0 ? "zero" : name);
  }
}

TEST_F(ChartFunctions, SeriesPointsAndTrends) {
  create();
  KelData made;
  // Without an information array nothing is made and the name stays free.
  EXPECT_EQ(run(grChartCreateGroup, args({"Chart", "sales"}), &made), "");
  EXPECT_EQ(chart().groupCount, 0);
  // The points lie on the line y = 2x - 1, which gives the trend further down an exact slope to be
  // checked against.
  KelData points = list({Arg::of(point(1, 1)), Arg::of(point(2, 3)), Arg::of(point(3, 5))});
  // This array stays the test's own. Argument arrays take over what is put into them, so each call
  // below gets a copy, and the original is freed by hand near the end.
  KelData info = KvMakeArray(18);
  info = KvAddStrToArray(info, 0, "line");
  info = KvAddDataToArray(info, 10, points);
  // A series keeps the name given.
  EXPECT_EQ(run(grChartCreateGroup, args({"Chart", "sales", Arg::of(KvCopyData(info))}), &made), "");
  EXPECT_STREQ(KvStrPtrFromDataPtr(made), "sales");
  EXPECT_EQ(run(grChartCreateGroup, args({"Chart", "sales", Arg::of(KvCopyData(info))})), message(23588));
  ASSERT_EQ(chart().groupCount, 1);
  const int count = chart().groups[0].dataCount;
  ASSERT_GT(count, 0);
  // Points count from zero, so count itself is the first index past the end.
  EXPECT_EQ(run(grChartGetDatum, args({"Chart", "sales", count})), message(23589));
  EXPECT_EQ(run(grChartSetDatum, args({"Chart", "sales", -1})), message(23594));
  EXPECT_EQ(run(grChartGetDatum, args({"Chart", "data nope", 0})), message(23587));
  KelData datum;
  EXPECT_EQ(run(grChartGetDatum, args({"Chart", "sales", 0}), &datum), "");
  EXPECT_TRUE(KvIsArray(datum));

  // A linear trend over the points of a cat-val chart; none in a percent chart.
  KelData trend = KvCopyData(info);
  // The copy still carries the series' points in element 10; only the kind and the request for a
  // linear fit in element 15 are added.
  trend = KvAddStrToArray(trend, 0, "trendline");
  trend = KvAddArrayToArray(trend, 15, list({"linear", 1, 0.0}));
  KelData fitted;
  EXPECT_EQ(run(grChartDoTrend, args({"Chart", Arg::of(KvCopyData(trend))}), &fitted), "");
  ASSERT_TRUE(KvIsArray(fitted));
  EXPECT_STREQ(KvStrPtrFromArray(fitted, 0), "linear");
  const KelData coefs = KvArrayElement(fitted, 3);
  ASSERT_TRUE(KvIsArray(coefs));
  EXPECT_NEAR(KvFloatFromArray(coefs, 1), 2.0, 1e-9);  // slope of 1, 3, 5
  // Setting the kind directly makes this a percent chart. Asking for a trend is then no error, but
  // the answer is null.
  chart().kind = 0;
  // This is the last use of the trend array, so it is handed over without a copy and goes with the
  // arguments.
  EXPECT_EQ(run(grChartDoTrend, args({"Chart", Arg::of(trend)}), &fitted), "");
  EXPECT_TRUE(KvIsNullWord(fitted));
  EXPECT_EQ(chart().groupCount, 1);  // the chart itself is not changed
  KvFreeData(info);

  KelData left;
  EXPECT_EQ(run(grChartDestroyGroup, args({"Chart", "sales"}), &left), "");
  // The answer is the list of the series that remain. With the last one gone it is an empty array,
  // not null.
  EXPECT_EQ(KvArraySize(left), 0);
}

// The information array of a series, as the group query gives it, makes the same
// series again: its kind and its points come back.
TEST_F(ChartFunctions, AGroupsInformationMakesTheSameGroupAgain) {
  create();
  chart().kind = 1;  // categories and values: bars stay bars
  KelData points = list({Arg::of(point(1, 10)), Arg::of(point(2, 20)), Arg::of(point(3, 30))});
  KelData info = KvMakeArray(18);
  info = KvAddStrToArray(info, 0, "bar");
  info = KvAddDataToArray(info, 10, points);
  // The information is not needed again, so it is given away here and must not be freed
  // afterwards.
  ASSERT_EQ(run(grChartCreateGroup, args({"Chart", "North", Arg::of(info)})), "");
  KelData got;
  ASSERT_EQ(run(grChartGetGroup, args({"Chart", "North"}), &got), "");
  ASSERT_TRUE(KvIsArray(got));
  KelData made;
  // The queried array is already kept by run, so a copy has to go into the arguments, or it would
  // be freed twice.
  ASSERT_EQ(run(grChartCreateGroup, args({"Chart", "South", Arg::of(KvCopyData(got))}), &made), "");
  EXPECT_STREQ(KvStrPtrFromDataPtr(made), "South");
  ASSERT_EQ(chart().groupCount, 2);
  // The references are taken only once both series exist, so adding the second cannot leave the
  // first pointing at moved storage.
  const ChartGroup &a = chart().groups[0], &b = chart().groups[1];
  EXPECT_EQ(a.seriesType, 2u);
  EXPECT_EQ(b.seriesType, a.seriesType);
  ASSERT_EQ(b.dataCount, a.dataCount);
  for (int i = 0; i < a.dataCount; i++) {
    // Exact equality is right here, as the values are carried over and not computed anew.
    EXPECT_EQ(b.data[i].y[0], a.data[i].y[0]) << i;
    EXPECT_EQ(b.data[i].pointType, a.data[i].pointType) << i;
  }
  KelData again;
  ASSERT_EQ(run(grChartGetGroup, args({"Chart", "South"}), &again), "");
  EXPECT_STREQ(KvStrPtrFromArray(again, 0), KvStrPtrFromArray(got, 0));
}

TEST_F(ChartFunctions, DrawnChartIsOnThePageAndSelected) {
  create({"Sales", Arg::of(list({1.0, 1.0, 5.0, 4.0}))});
  KelData points = list({Arg::of(point(1, 2)), Arg::of(point(2, 4))});
  KelData info = KvMakeArray(18);
  info = KvAddStrToArray(info, 0, "bar");
  info = KvAddDataToArray(info, 10, points);
  // The name is left empty, which is allowed: the series is made all the same.
  ASSERT_EQ(run(grChartCreateGroup, args({"Sales", Arg(), Arg::of(info)})), "");
  ASSERT_EQ(run(grChartDraw, args({"Sales"})), "");
  int page = -1;
  thing* t = findChartObject(ge, 0, &page);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(page, ge->curPage);
  // The search above counts charts from 0, while the thing on the page refers to its chart
  // counting from 1.
  EXPECT_EQ(t->chartRef, 1);
  // Drawn again, the chart thing is replaced, not added.
  ASSERT_EQ(run(grChartDraw, args({"Sales"})), "");
  EXPECT_EQ(geMembers(ge->paintList)->count, 1);
  // The thing is looked up again because the second draw replaced it, so the pointer found earlier
  // may no longer be used.
  findChartObject(ge, 0, &page)->flags[0] |= F0_SELECTED;
  KelData current;
  run(grChartGetCurrent, args({}), &current);
  EXPECT_EQ(texts(current), (std::vector<std::string>{"Sales"}));
  // Part formats read back are taken again; an unknown part is refused.
  KelData format;
  ASSERT_EQ(run(grChartGetFormat, args({"Sales", "title"}), &format), "");
  ASSERT_TRUE(KvIsArray(format));
  EXPECT_EQ(run(grChartSetFormat, args({"Sales", "title", Arg::of(KvCopyData(format)), 1})), "");
  EXPECT_EQ(run(grChartSetFormat, args({"Sales", "no such part", Arg::of(KvCopyData(format))})), message(23590));
  // The part name is well formed, but the chart has no such axis, and that is refused like an
  // unknown part.
  EXPECT_EQ(run(grChartGetFormat, args({"Sales", "line, axis x4"})), message(23590));
  // A 3-D switch is kept for the next draw, which then copies no part formats.
  KelData view = list({1, 20, 30, 100, 0, 1});
  EXPECT_EQ(run(grChartSet3D, args({"Sales", Arg::of(view)})), "");
  EXPECT_TRUE(chart().threeDSwitched);
  KelData got3d;
  run(grChartGet3D, args({"Sales"}), &got3d);
  EXPECT_EQ(KvIntFromArray(got3d, 0), -1);
  EXPECT_EQ(KvIntFromArray(got3d, 2), 30);
  EXPECT_EQ(KvIntFromArray(got3d, 5), -1);
  ASSERT_EQ(run(grChartDraw, args({"Sales"})), "");
  // The draw uses the mark up, so a later draw copies the part formats again.
  EXPECT_FALSE(chart().threeDSwitched);
  // A frame with no room for the plot is refused and the chart stays as drawn.
  chart().margin[0] = 100000;
  EXPECT_EQ(run(grChartDraw, args({"Sales"})), message(23595));
  // The room is checked before the old drawing is taken away, so a refused draw leaves it on the
  // page.
  EXPECT_NE(findChartObject(ge, 0, &page), nullptr);
  chart().margin[0] = 0;
  EXPECT_EQ(run(grChartDestroy, args({"Sales"})), "");
  // Destroying a chart also removes its thing from the page, not just its entry in the chart list.
  EXPECT_EQ(geMembers(ge->paintList)->count, 0);
  EXPECT_EQ(ge->chartCount, 0);
}

TEST_F(ChartFunctions, DataSheetsAndLinks) {
  create();
  KelData has;
  run(grChartHasDataSheet, args({"Chart"}), &has);
  EXPECT_EQ(KvIntFromDataPtr(has), 0);
  // This refusal is a fixed text and not one of the numbered messages.
  EXPECT_EQ(run(grChartCreateDataSheet, args({"Chart", 5})), "Bad Data");
  // The first row holds an empty corner and the column headings, and each further row starts with
  // its own heading. The numbers therefore fill B2 to C3.
  KelData sheet = list({Arg::of(list({Arg(), "Q1", "Q2"})), Arg::of(list({"East", 1.0, 2.0})), Arg::of(list({"West", 3.0, 4.0}))});
  EXPECT_EQ(run(grChartCreateDataSheet, args({"Chart", Arg::of(sheet)})), "");
  run(grChartHasDataSheet, args({"Chart"}), &has);
  EXPECT_EQ(KvIntFromDataPtr(has), -1);
  KelData range;
  run(grChartGetGrpRange, args({"Chart", "B2..C3"}), &range);
  // The reply is column, row, column, row. Columns count from one, so B is 2 and C is 3; rows
  // count from zero, so rows 2 and 3 of the text come back as 1 and 2.
  EXPECT_EQ(KvIntFromArray(range, 0), 2);
  EXPECT_EQ(KvIntFromArray(range, 1), 1);
  EXPECT_EQ(KvIntFromArray(range, 2), 3);
  EXPECT_EQ(KvIntFromArray(range, 3), 2);
  KelData names;
  run(grChartGetGroupName, args({"Chart"}), &names);
  // The names are those of series, and a sheet alone makes none.
  EXPECT_EQ(KvArraySize(names), 0);
  EXPECT_EQ(run(grChartDestroyDataSheet, args({"Chart"})), "");
  EXPECT_EQ(chart().sheet, nullptr);
  run(grChartGetGroupName, args({"Chart"}), &names);  // no sheet: no names, no fault
  EXPECT_EQ(KvArraySize(names), 0);

  KelData link;
  run(grChartGetDataLink, args({"Chart"}), &link);
  EXPECT_TRUE(KvIsNullWord(link));
  run(grChartSetDataLink, args({"Chart", "/data/q.dmp"}));
  run(grChartSetDataLink, args({"Chart", "/data/q.dmp"}));
  EXPECT_EQ(ge->linkCount, 1);  // found again, not appended twice
  run(grChartGetDataLink, args({"Chart"}), &link);
  EXPECT_STREQ(KvStrPtrFromDataPtr(link), "/data/q.dmp");
}

TEST_F(ChartFunctions, DispatcherReachesTheChartCodes) {
  KelData r = KV_NULL;
  // Calling the dispatcher directly bypasses run, so nothing is kept and the result has to be
  // freed by hand.
  char* e = grDoKelFunc(ge, 7109, args({"ByCode"}), &r);
  EXPECT_EQ(e, nullptr);
  KvFreeData(r);
  ASSERT_EQ(ge->chartCount, 1);
  // In the slide sorter the chart codes do nothing.
  ge->docKind = 2, ge->presView = 3;
  e = grDoKelFunc(ge, 7113, args({"ByCode"}), &r);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(ge->chartCount, 1);
  // The ordinary document state is put back so that the next code is not turned away.
  ge->docKind = 0, ge->presView = 0;
  // The last element asks for two decimals, so 3.14159 is returned as the text "3.14".
  KelData number = list({"Fixed", Arg(), Arg(), 2});
  e = grDoKelFunc(ge, 7194, args({Arg::of(number), 3.14159}), &r);
  EXPECT_EQ(e, nullptr);
  ASSERT_TRUE(KvIsString(r));
  EXPECT_STREQ(KvStrPtrFromDataPtr(r), "3.14");
  KvFreeData(r);
}

}  // namespace
