// What the dialog, presentation and chart packages do without their boxes: each
// dialog's checks as a table of values and answers, the page menu's words, the
// window titles by view and the trend-line texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "chart.h"
#include "cvtutl2.h"
#include "cvtpage.h"
#include "gebuildtext.h"
#include "gedoc.h"
#include "gepage.h"
#include "getemplate.h"
#include "gexfer.h"
#include "grargs.h"
#include "grpixed.h"
#include "grattrkel.h"
#include "grdialogs.h"
#include "grfiltlib.h"
#include "grgfx.h"
#include "grmacro.h"
#include "grwindowtask.h"
#include "kvmodules.h"
#include "kvmsgcat.h"
#include "kvtaskmem.h"
#include "kvvalue.h"
#include "cvtimage.h"
#include "cvtstate.h"
#include "kvbuiltins.h"
#include "pxstate.h"

namespace {

// Each call makes a new value that its caller must free or hand to something that does; the
// `accept` and `callMacro` helpers below free their arguments.
KelData num(double v) { return KvMakeFloatData(v); }
KelData str(const std::string& s) { return KvMakeStrData(int(s.size()), s.c_str()); }

// Gives each test its own graphics state under one task number, so TearDown can release the state
// and the task's memory by that number alone, whatever the test left behind.
class Dialogs : public ::testing::Test {
 protected:
  static constexpr int kTask = 53;
  void SetUp() override {
    id = GrCreateGFX(kTask, 0);
    ge = KvGetGFXfromUID(id);
    // A fatal failure here makes gtest skip the test body, so tests may use `ge` without checking
    // it; TearDown still runs.
    ASSERT_NE(ge, nullptr);
    reInitGe(ge);
  }
  void TearDown() override {
    KvFreeGFXbyPID(kTask);
    KvTaskFreeMemory(kTask);
  }
  // The acceptance's answer; its values are freed here.
  GrAcceptance accept(const char* dialog, KelData values) {
    // An unknown dialog name fails the test but calls nothing: the caller gets an empty
    // GrAcceptance instead of a jump through a null pointer. The answer's own `values` are left to
    // the caller, who frees them after each call.
    GrAcceptFn fn = grFindAcceptance(dialog);
    EXPECT_NE(fn, nullptr) << dialog;
    GrAcceptance a = fn ? fn(ge, values) : GrAcceptance{};
    KvFreeData(values);
    return a;
  }
  int pageThings() {
    const GroupData* g = geMembers(ge->paintList);
    return g ? g->count : 0;
  }
  int id = 0;
  GE* ge = nullptr;
};

TEST_F(Dialogs, ChecksTakeTheirBoundsAndRefuseWhatLiesBeyond) {
  const struct {
    const char* dialog;
    // A NAN marks a place to leave unset. {-1, NAN, NAN, 400, 183} becomes an array of five in
    // which only elements 0, 3 and 4 are written, so the check meets gaps and not numbers.
    std::vector<double> values;
    bool accepted;
    const char* message;
  } cases[] = {
      {"GR_CREATE_IMAGE_DLG@", {1024, 1024, -1}, true, ""},
      {"GR_CREATE_IMAGE_DLG@", {1025, 1024, -1}, false, "Invalid image dimensions specified max (1024x1024)"},
      {"GR_CREATE_IMAGE_DLG@", {0, 10, -1}, false, "Invalid image dimensions specified max (1024x1024)"},
      {"GR_CREATE_IMAGE_DLG@", {4000, 262, 0}, true, ""},  // 262 x 4001 / 8 = 131032
      {"GR_CREATE_IMAGE_DLG@", {4000, 263, 0}, false, "Invalid image dimensions specified max (1024x1024)"},
      {"GR_CREATE_IMAGE_DLG@", {1e9, 1e9, -1}, false, "Invalid image dimensions specified max (1024x1024)"},
      {"GR_BULLET_DLG@", {-1, NAN, NAN, 400, 183}, true, ""},
      {"GR_BULLET_DLG@", {-1, NAN, NAN, 401, 183}, false, "Bullet size must be from 25% to 400%."},
      {"GR_BULLET_DLG@", {-1, NAN, NAN, 25, 183}, true, ""},
      {"GR_BULLET_DLG@", {-1, NAN, NAN, 24, 183}, false, "Bullet size must be from 25% to 400%."},
      {"GR_BULLET_DLG@", {-1, NAN, NAN, 100, 160}, true, ""},
      {"GR_BULLET_DLG@", {-1, NAN, NAN, 100, 159}, false, "Not a valid bullet character."},
      {"GR_BULLET_DLG@", {-1, NAN, NAN, 100, 31}, false, "Not a valid bullet character."},
      {"GR_BULLET_DLG@", {-1, NAN, NAN, 100, 256}, false, "Not a valid bullet character."},
      {"GR_CHARACTERS_DLG@", {NAN, 0}, false, "Point size must be greater than zero."},
      {"GR_CHARACTERS_DLG@", {NAN, 12, NAN, NAN, NAN, NAN, 0}, false, "Horizontal scale cannot be zero."},
      {"GR_FIELD_ATTRS_DLG@", {NAN, NAN, NAN, 1, 0}, false, "Vertical scale cannot zero."},
      {"GR_INIT_TABLE@", {3, 0}, false, "Must be greater than zero"},
      {"CHART_LINE_AND_FILL_DLG@", {73}, false, "Line Thickness must be 72 points or less."},
      {"CHART_LINE_AND_FILL_DLG@", {72, -1}, false, "Cannot have negative explosion."},
      {"CHART_AXIS_CUSTOM_TIKS_DLG@", {5, 4}, false, "Invalid first number : Cannot be greater than second number."},
  };
  for (const auto& c : cases) {
    // The array gets its full size first, so skipping a NAN does not move the later values to
    // lower indexes.
    KelData values = KvMakeArray(int(c.values.size()));
    for (size_t i = 0; i < c.values.size(); i++)
      if (!std::isnan(c.values[i])) KvAddDataToArray(values, int(i), num(c.values[i]));
    const GrAcceptance a = accept(c.dialog, values);
    // Element 3 is printed because it holds the size in the bullet rows; shorter rows print 0 in
    // its place.
    EXPECT_EQ(a.accepted, c.accepted) << c.dialog << " " << c.values[0] << " " << (c.values.size() > 3 ? c.values[3] : 0);
    EXPECT_EQ(a.message, c.message) << c.dialog;
    KvFreeData(a.values);
  }
  // Each image taken is made.
  const GroupData* page = geMembers(ge->paintList);
  ASSERT_NE(page, nullptr);
  int images = 0;
  for (int i = 0; i < page->count; i++) images += page->members[i]->kind == IMAGE;
  // Two image rows are accepted, 1024 x 1024 with -1 and 4000 x 262 with 0, so a count of two also
  // shows that the four refused rows added nothing to the page.
  EXPECT_EQ(images, 2);
}

// Shared by all calls of `filterBox`, so a test clears it before the step it wants to watch.
std::vector<std::string> filterBoxes;
// Notes its argument in place of opening a box; an argument that is not a string is noted as "?",
// so a wrong type shows up in the comparison.
KelData filterBox(KelData args) {
  filterBoxes.push_back(KvIsString(args) ? KvStrPtrFromDataPtr(args) : "?");
  return KV_NULL;
}

// The pixel editor's boxes: the filter box starts as a task of its own, and what the
// palette and the filter box take reaches the editor.
TEST_F(Dialogs, ThePixelEditorsPaletteAndFilterBoxes) {
  thing* t = eightByEightImage(ge);
  ASSERT_NE(t, nullptr);
  // The editor state exists only after initPixed succeeds, so the cast of `pxState` must come
  // after this check.
  ASSERT_EQ(initPixed(ge, t), 1);
  auto* px = static_cast<PixedState*>(ge->pxState);
  static const KelBuiltin boxes[] = {{"GR_PIXED_CFILTER@", filterBox}, {"GR_PIXED_MFILTER@", filterBox}};
  // Both box names now lead to `filterBox`. The test therefore sees that one box was started once
  // with a string, but not which of the two it was.
  KelRegisterBuiltins(boxes);
  filterBoxes.clear();
  PXstartFilterBox(ge, px);
  EXPECT_EQ(filterBoxes, std::vector<std::string>{""});

  // Element 0 is the spray level, element 1 turns on filling across diagonals and element 3 is the
  // brush, here given as text to show that "16" serves as well as the number 16. Level 2 becomes a
  // density of 132.
  GrAcceptance a = accept("GR_PIXED_COLOR@", arr({num(2), num(-1), num(0), str("16")}));
  EXPECT_TRUE(a.accepted);
  KvFreeData(a.values);
  EXPECT_EQ(px->sprayDensity, 132);
  EXPECT_TRUE(px->viewFlags & kPxEight) << "fill across diagonals";
  EXPECT_NE(px->brushBits[1], 0x38) << "brush 16 is the single dot";
  a = accept("GR_PIXED_COLOR@", arr({num(0), num(0), num(0), num(0)}));
  KvFreeData(a.values);
  EXPECT_EQ(px->sprayDensity, 0);
  EXPECT_FALSE(px->viewFlags & kPxEight);
  // 0x38 is 00111000 in binary, three neighbouring dots in one row, which is what a row through
  // the square must hold. The single dot of brush 16 cannot give that value.
  EXPECT_EQ(px->brushBits[1], 0x38) << "brush 0 is the 3 x 3 square";
  // Level 4 is one past the top. The array stops after it, so the refusal rests on the level
  // alone.
  a = accept("GR_PIXED_COLOR@", arr({num(4)}));
  EXPECT_FALSE(a.accepted);
  EXPECT_EQ(a.message, "Spray level must be from 0 to 3.");
  KvFreeData(a.values);

  // 256 lies one past the bound and stands in the middle element, so the range check has to reach
  // beyond the first shift.
  a = accept("GR_PIXED_CFILTER@", arr({num(0), num(256), num(0)}));
  EXPECT_EQ(a.message, "Color shifts must be from -255 to 255.");
  KvFreeData(a.values);
  a = accept("GR_PIXED_CFILTER@", arr({num(0), num(0), num(0)}));
  KvFreeData(a.values);
  // This must be checked before the real shift below, because the modified state would then no
  // longer tell the two filters apart.
  EXPECT_EQ(pxGetModified(ge, px), 0) << "no shift, no change";
  a = accept("GR_PIXED_CFILTER@", arr({num(40), num(0), num(-40)}));
  EXPECT_TRUE(a.accepted);
  KvFreeData(a.values);
  EXPECT_NE(pxGetModified(ge, px), 0);
  // The editor is shut down while `ge` still exists; TearDown frees `ge` afterwards.
  PXshutDown(ge, px, 1);
}

TEST_F(Dialogs, ABulletTakenIsWhatTheParagraphAttributesSay) {
  tAddToPaintList(ge, makeThing(ge, TEXT, &ge->defAttr), -1, 0);
  // The thing is marked by hand so that the dialog has a selected paragraph to act on and
  // GetAttrsForKel has one to read back.
  geMembers(ge->paintList)->members[0]->flags[0] |= F0_SELECTED;
  const GrAcceptance a = accept("GR_BULLET_DLG@", arr({num(-1), str("Symbol"), KV_NULL, num(150), num(183)}));
  KvFreeData(a.values);
  ASSERT_TRUE(a.accepted);
  ThingAttr r{};
  GetAttrsForKel(ge, &r);
  // The -1 given for "on" is read back as 1, so the stored flag must not be compared with the
  // value the dialog took.
  EXPECT_EQ(r.w[TA_PARA0 + 3], 1);
  // 150 percent is kept as 150 x 10 = 1500.
  EXPECT_EQ(r.w[TA_PARA0 + 4], 1500);  // per mille of the type size
  EXPECT_EQ(r.w[TA_PARA0 + 7], 183);
}

// The table shows which flag wins. A sheet's chart turns "Save" into "Update" only while the
// graphic holds a chart, and in that case, as 0x14 with one chart shows, the template flag no
// longer changes "Save As...".
TEST_F(Dialogs, TheSaveEntriesNameWhatTheirSaveDoes) {
  const struct {
    uint8_t start;  // the start flags: 0x02 linked, 0x04 a sheet's chart, 0x10 template
    int charts;
    const char *update, *saveAs;
  } cases[] = {{0, 0, "Save", "Save As..."},           {0x10, 0, "Save", "Save Template..."},
               {0x02, 0, "Update", "Save As..."},       {0x04, 1, "Update", "Save As..."},
               {0x04, 0, "Save", "Save As..."},         {0x14, 1, "Update", "Save As..."}};
  const uint8_t flags = ge->fileRec.flags;
  const int charts = ge->chartCount;
  for (const auto& c : cases) {
    // 0x16 is 0x02, 0x04 and 0x10 together: the three start flags are cleared and then set from
    // the row, while the other bits of the byte keep their values.
    ge->fileRec.flags = uint8_t((flags & ~0x16) | c.start);
    ge->chartCount = c.charts;
    EXPECT_EQ(grPageMenuLabel(ge, "GRUPDATE@"), c.update) << int(c.start);
    EXPECT_EQ(grPageMenuLabel(ge, "GRSAVE_AS@"), c.saveAs) << int(c.start);
  }
  // The loop claimed a chart that this test never made, so the old flags and count go back before
  // TearDown frees the state.
  ge->fileRec.flags = flags;
  ge->chartCount = charts;
}

TEST_F(Dialogs, TheOnlySlideStaysAndAFullPageAsksFirst) {
  // The same steps run for slides (kind 2) and then for plain pages (kind 0). The first pass ends
  // with one page, which is where the second needs to start.
  for (int kind : {2, 0}) {
    ge->docKind = kind;
    ge->presView = kind == 2 ? 1 : 0;
    const bool slides = kind == 2;
    EXPECT_EQ(grPageMenuLabel(ge, "GRDELETEPAGE@"), slides ? "Delete Slide" : "Delete Page");
    EXPECT_EQ(grPageMenuLabel(ge, "GRGOTOPAGE@"), slides ? "Slide..." : "Page...");
    while (ge->pageCount > 1) gDeletePage(ge, ge->pageCount - 1, 1, 0, 0);
    // -1 stands for "delete it anyway", yet the last page is refused even so: the page count is
    // checked regardless of the confirmation.
    GrAcceptance a = accept("GR_DELETE_PAGE_DLG@", arr({num(-1)}));
    KvFreeData(a.values);
    EXPECT_FALSE(a.accepted);
    EXPECT_EQ(a.message, slides ? "Cannot delete only slide in document!" : "Cannot delete only page in document!");
    EXPECT_EQ(ge->pageCount, 1);
    gAppendPage(ge);
    ASSERT_EQ(ge->pageCount, 2);
    // Something on the page is what makes the next request, sent with 0 and so unconfirmed, come
    // back as a question.
    tAddToPaintList(ge, makeThing(ge, RECTANGLE, &ge->defAttr), -1, 0);
    a = accept("GR_DELETE_PAGE_DLG@", arr({num(0)}));
    KvFreeData(a.values);
    EXPECT_FALSE(a.accepted);
    EXPECT_EQ(a.message, slides ? "Slide not empty! Do you want to delete it anyway?"
                                : "Page not empty! Do you want to delete it anyway?");
    // A question counts as a refusal: nothing is deleted until the same dialog is answered again
    // with -1.
    EXPECT_EQ(ge->pageCount, 2);
    a = accept("GR_DELETE_PAGE_DLG@", arr({num(-1)}));
    KvFreeData(a.values);
    EXPECT_TRUE(a.accepted);
    EXPECT_EQ(ge->pageCount, 1);
  }
}

TEST_F(Dialogs, TitlesCarryTheirViewAndChartDialogsTheirCharts) {
  ge->docKind = 2;
  const struct {
    int view;
    const char* title;
  } views[] = {{1, "talk.kg"}, {4, "Handouts talk.kg"}, {5, "Outline talk.kg"}, {7, "Speaker Notes talk.kg"}};
  for (const auto& v : views) {
    ge->presView = v.view;
    EXPECT_EQ(grTitleFromGE(ge, "talk.kg"), v.title);
  }
  ge->docKind = 0;
  // View 5 would add "Outline" to a presentation's title; with kind 0 the view is ignored and the
  // title stays plain.
  ge->presView = 5;
  EXPECT_EQ(grTitleFromGE(ge, "talk.kg"), "talk.kg");
  // The chart's name is used only when exactly one chart is selected; with none or several the
  // title says so instead.
  EXPECT_EQ(grChartDialogTitle("Chart Titles", 2, ""), "Chart Titles < multiple charts selected >");
  EXPECT_EQ(grChartDialogTitle("Chart Titles", 0, ""), "Chart Titles < no chart selected >");
  EXPECT_EQ(grChartDialogTitle("Chart Titles", 1, "Chart2"), "Chart Titles of Chart2");
}

// The choice between plain and exponent form is made for each coefficient by its own size, so one
// text can mix both, and a negative sign does not affect it.
TEST(TrendTexts, EachCoefficientTakesItsOwnForm) {
  const KelData r2 = KvMakeFloatData(0.98765);
  char want[128];
  std::snprintf(want, sizeof want, "Y = %0.4e * X + %0.4f", 0.000001, 3.0);
  // 0.98765 rounded to four places is 0.9877.
  EXPECT_EQ(grTrendDisplayStrings("linear", {0.000001, 3}, r2), (std::vector<std::string>{want, "R-Squared Value: 0.9877"}));
  KvFreeData(r2);
  std::snprintf(want, sizeof want, "Y = %0.4f * X + %0.4e", 2.5, -0.000002);
  EXPECT_EQ(grTrendDisplayStrings("linear", {2.5, -0.000002}, KV_NULL)[0], want);
  // A missing R-squared value and one that is not a number give different texts: KV_NULL reads
  // "N/A", a NAN reads "Not A Number".
  EXPECT_EQ(grTrendDisplayStrings("linear", {2.5, 1}, KV_NULL)[1], "R-Squared Value: N/A");
  const KelData notANumber = KvMakeFloatData(NAN);
  EXPECT_EQ(grTrendDisplayStrings("power", {2, 0.5}, notANumber)[1], "R-Squared Value: Not A Number");
  KvFreeData(notANumber);
  // The first coefficient belongs to X, the second to X ^ 2 and the third to X ^ 3, so there is no
  // constant term. The comparison is exact, spaces included.
  EXPECT_EQ(grTrendDisplayStrings("polynomial", {1.5, 0.000003, 2}, KV_NULL)[0],
            "Y =  1.5000 * X  3.0000e-06 * X ^ 2 2.0000 * X ^ 3");
}

TEST_F(Dialogs, TrendOrdersAreKeptBetweenTwoAndEight) {
  // A chart of one group to put the trend on.
  ge->charts = static_cast<Chart*>(gloc(ge, sizeof(Chart)));
  // Zeroing means every field the test does not set, pointers and counts among them, starts empty.
  // The cast to void* tells the compiler that clearing a class type bytewise is intended.
  std::memset(static_cast<void*>(ge->charts), 0, sizeof(Chart));
  ge->chartCount = 1;
  Chart& c = ge->charts[0];
  std::snprintf(c.name, sizeof c.name, "Chart");
  c.groups = static_cast<ChartGroup*>(gloc(ge, sizeof(ChartGroup)));
  std::memset(static_cast<void*>(c.groups), 0, sizeof(ChartGroup));
  c.groupCount = 1;
  std::snprintf(c.groups[0].name, sizeof c.groups[0].name, "Sales");
  const struct {
    int order, kept;
    const char* message;
  } cases[] = {{9, 8, "Valid values for Order are between 2 and 8"}, {1, 2, ""}, {5, 5, ""}, {8, 8, ""}};
  // An order outside the range is corrected, not refused. 9 becomes 8 and is accepted with a
  // message, while 1 becomes 2 with no message at all, so callers must not read a message as a
  // refusal here.
  for (const auto& t : cases) {
    GrAcceptance a = accept("CHART_GROUPS_DLG@", arr({str("Chart"), str("Sales"), str("polynomial"), num(t.order)}));
    EXPECT_TRUE(a.accepted) << a.message;
    EXPECT_EQ(a.message, t.message);
    // The corrected order must appear both in the values handed back and in the chart's group;
    // otherwise the box and the chart would disagree.
    EXPECT_EQ(KvIntFromArray(a.values, 3), t.kept);
    // "polynomial" is stored as kind 4.
    EXPECT_EQ(c.groups[0].trendKind, 4);
    EXPECT_EQ(c.groups[0].trendOrder, t.kept);
    KvFreeData(a.values);
  }
  // Element 5 says what the chosen group is itself; "trendline" there is refused even though the
  // chart, group and order are all valid.
  GrAcceptance a = accept("CHART_GROUPS_DLG@", arr({str("Chart"), str("Sales"), str("linear"), num(2), KV_NULL, str("trendline")}));
  EXPECT_FALSE(a.accepted);
  EXPECT_EQ(a.message, "Cannot add a trendline to another trendline.");
  KvFreeData(a.values);
  // The chart has only the group "Sales", so the name "Costs" is not found.
  a = accept("CHART_GROUPS_DLG@", arr({str("Chart"), str("Costs"), str("linear")}));
  EXPECT_EQ(a.message, "Group: Not a valid range");
  KvFreeData(a.values);
  // A high value below the low one goes back to what the axis had.
  a = accept("CHART_AXIS_DLG@", arr({num(10), num(5), num(0), num(100)}));
  // Elements 0 and 1 are the low and high values asked for, 2 and 3 those the axis had. Since 5 is
  // below 10, both go back together, giving 0 and 100 and not a mix such as 10 and 100.
  EXPECT_EQ(a.message, "High Value is smaller than Low value, reverting back.");
  EXPECT_EQ(KvFloatFromArray(a.values, 0), 0);
  EXPECT_EQ(KvFloatFromArray(a.values, 1), 100);
  KvFreeData(a.values);
  // The groups go first because the only pointer to them lies inside the chart freed next. The
  // pointer and count are then cleared so that TearDown does not meet a freed chart.
  gfree(ge, c.groups);
  gfree(ge, ge->charts);
  ge->charts = nullptr;
  ge->chartCount = 0;
}

// Values of any shape reach every acceptance: with none at all (null, an empty
// array, or a text or number where the array belongs) each takes the defaults its
// rules give, and refuses with its message when those fail; in an array of the wrong
// shape each value is checked where it stands. Either answer carries a copy of what
// was given, and a refusal, and only a refusal, says why.
TEST_F(Dialogs, EveryAcceptanceTakesValuesOfAnyShape) {
  // Each dialog's answer to no values: "" where it accepts, else its message (the
  // only page of a document is never deleted).
  const std::map<std::string, std::string> none = {
      {"GR_CREATE_IMAGE_DLG@", "Invalid image dimensions specified max (1024x1024)"},
      {"GR_CHARACTERS_DLG@", ""},
      {"GR_FIELD_ATTRS_DLG@", ""},
      {"GR_BULLET_DLG@", ""},
      {"GR_DELETE_PAGE_DLG@", "Cannot delete only page in document!"},
      {"GR_INIT_TABLE@", "Must be greater than zero"},
      {"GR_FIND_DLG@", "Specify a Find string"},
      {"CHART_GROUPS_DLG@", "Chart: Entry not optional"},
      {"CHART_LINE_AND_FILL_DLG@", ""},
      {"CHART_AXIS_DLG@", ""},
      {"CHART_AXIS_CUSTOM_TIKS_DLG@", ""},
      {"GR_PIXED_COLOR@", ""},
      {"GR_PIXED_MONO@", ""},
      {"GR_PIXED_CFILTER@", ""},
  };
  // [[1], "x", -1e9]: a point size that is no number, a colour shift out of range.
  const std::map<std::string, std::string> odd = {
      {"GR_CHARACTERS_DLG@", "Point size must be greater than zero."},
      {"GR_PIXED_CFILTER@", "Color shifts must be from -255 to 255."},
  };
  const KelData shapes[] = {KV_NULL, KvMakeArray(0), str("text"), num(1e300), arr({arr({num(1)}), str("x"), num(-1e9)})};
  // The odd shape is found by being last, so a new shape has to be added before it.
  const size_t oddShape = std::size(shapes) - 1;
  // Equal sizes here, together with the lookup of each name below, mean that a new acceptance
  // fails this test until it gets a row in `none`.
  EXPECT_EQ(grDialogAcceptances().size(), none.size());
  // No pixel editor is started in this test, so the GR_PIXED entries are also run without one.
  for (const GrDialogAcceptance& d : grDialogAcceptances())
    for (size_t k = 0; k < std::size(shapes); k++) {
      const KelData s = shapes[k];
      // The acceptance is called directly because the fixture's `accept` frees its values, and
      // each shape is used again for every dialog.
      GrAcceptance a = d.accept(ge, s);
      const auto special = odd.find(d.dialog);
      const auto plain = none.find(d.dialog);
      ASSERT_NE(plain, none.end()) << d.dialog;
      // The `odd` message applies only to the last shape. GR_CHARACTERS_DLG@, for instance, must
      // accept the first four and refuse the fifth over its point size; a dialog without an `odd`
      // row gives the same answer to all five.
      const std::string& want = k == oddShape && special != odd.end() ? special->second : plain->second;
      EXPECT_EQ(a.message, want) << d.dialog << " shape " << k;
      // This holds for these shapes, not in general: a polynomial order of 9 is accepted with a
      // message.
      EXPECT_EQ(a.accepted, a.message.empty()) << d.dialog << " shape " << k;
      EXPECT_EQ(KvIsArray(a.values), KvIsArray(s)) << d.dialog << " shape " << k;
      // Null is left out because a copy of null is null again and would compare equal.
      if (s != KV_NULL) {
        EXPECT_NE(a.values, s) << d.dialog << ": the values handed back are a copy";
      }
      KvFreeData(a.values);
    }
  for (KelData s : shapes) KvFreeData(s);
}

}  // namespace

namespace {

// A package macro by name: its result, or its error's text in *error.
KelData callMacro(const char* name, KelData args, std::string* error) {
  // Takes over `args` and frees them whether or not the macro is found or succeeds, so a caller
  // who still needs a value must pass a copy. The result belongs to the caller and stays KV_NULL
  // for an unknown name; `error` must point to a string.
  const KelPackageMacro* m = KelFindPackageMacro(name);
  KelData result = KV_NULL;
  KelCallError e;
  const bool ok = m && KelCallPackageMacro(*m, args, &result, &e);
  KvFreeData(args);
  *error = m ? (ok ? "" : e.text) : "not installed";
  return result;
}

// A missing element, one that is not text and a value that is no array all read as "", so a
// comparison fails instead of reading out of bounds.
std::string textAt(KelData a, int i) {
  const KelData v = KvIsArray(a) && i < KvArraySize(a) ? KvArrayElement(a, i) : KV_NULL;
  return KvIsString(v) ? KvStrPtrFromDataPtr(v) : "";
}

}  // namespace

TEST(PackageMacros, TextsAndDataThroughTheirNames) {
  // The static runs the installation once for this test. The other macro tests have a static of
  // their own, so GEKelInstall runs again when they share a process.
  static const bool installed = (GEKelInstall(), true);
  ASSERT_TRUE(installed);
  std::string error;
  KelData chart = callMacro("gr_init_chart@", KvMakeArray(0), &error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(textAt(chart, 0), "Crude Oil Output");
  EXPECT_EQ(textAt(chart, 1), "by Year (1996-1999)");
  EXPECT_EQ(textAt(chart, 2), "Millions of Barrels");
  // This is an element inside `chart`, not a copy: it is released with `chart` and must not be
  // freed or used after that.
  const KelData sheet = KvArrayElement(chart, 3);
  EXPECT_EQ(KvIntFromArray(sheet, 0), 4);
  EXPECT_EQ(textAt(KvArrayElement(sheet, 3), 0), "1996");
  EXPECT_EQ(textAt(KvArrayElement(sheet, 3), 3), "1999");
  EXPECT_EQ(textAt(KvArrayElement(chart, 4), 3), "A4..D4");
  KvFreeData(chart);
  // The R-squared argument is left off altogether, which must read the same as a null one: "N/A".
  KelData trend = callMacro("CH_TRENDS_DISPLAY_STRINGS$", arr({str("linear"), arr({num(0.000001), num(3)})}), &error);
  EXPECT_EQ(textAt(trend, 0), "Y = 1.0000e-06 * X + 3.0000");
  EXPECT_EQ(textAt(trend, 1), "R-Squared Value: N/A");
  KvFreeData(trend);
  const struct {
    const char* macro;
    std::vector<std::string> args;
    std::string result, error;
  } cases[] = {
      {"MAKE_REST_OF_TITLE$", {"pie chart"}, "Error in title", ""},
      {"GE_PROCESS_HANDLE_LIST$", {"SOME"}, "", "Invalid list of handles."},
      {"GE_PROCESS_HANDLE_LIST$", {"ALL"}, "ALL", ""},
      {"GE_BAD_MACRO$", {}, "", "!Macro not supported."},
      {"GR_TIFF_TYPE@", {}, "", "Grayscale TIFF is now converted with an appropriate colormap"},
      {"FINISH_IMPORT_PASTE@", {}, "", "Problem encountered during import"},
  };
  for (const auto& c : cases) {
    KelData args = KvMakeArray(int(c.args.size()));
    for (size_t i = 0; i < c.args.size(); i++) KvAddDataToArray(args, int(i), str(c.args[i]));
    KelData r = callMacro(c.macro, args, &error);
    EXPECT_EQ(error, c.error) << c.macro;
    // The result is compared only where no error is expected; for the failing rows the error text
    // is the whole check.
    if (c.error.empty()) {
      EXPECT_EQ(KvIsString(r) ? KvStrPtrFromDataPtr(r) : "", c.result) << c.macro;
    }
    KvFreeData(r);
  }
  // The colour box's conversions go there and back.
  KelData hsv = callMacro("RGB_TO_HSV$", arr({num(255), num(128), num(0)}), &error);
  // With blue at 0 the hue is 60 x 128 / 255, about 30.12, and the saturation is full.
  EXPECT_NEAR(KvFloatFromArray(hsv, 0), 30.1, 0.1);
  EXPECT_NEAR(KvFloatFromArray(hsv, 1), 1, 1e-9);
  // A copy is passed because callMacro frees its arguments, while `hsv` itself is freed further
  // down.
  KelData rgb = callMacro("HSV_TO_RGB$", KvCopyData(hsv), &error);
  EXPECT_EQ(KvIntFromArray(rgb, 0), 255);
  EXPECT_EQ(KvIntFromArray(rgb, 1), 128);
  EXPECT_EQ(KvIntFromArray(rgb, 2), 0);
  KvFreeData(hsv);
  KvFreeData(rgb);
  KelData types = callMacro("GE_BUILD_FILTER_LIST$", KvMakeArray(0), &error);
  // The size is asserted before element 33, the last of 34, is read.
  ASSERT_EQ(KvArraySize(types), 34);
  EXPECT_EQ(textAt(KvArrayElement(types, 33), 0), "XWD");
  EXPECT_EQ(textAt(KvArrayElement(types, 33), 2), "GR_PASTE_XWD@");
  KvFreeData(types);
  KelData part = callMacro("MAKE_REST_OF_TITLE$", arr({str("tik label, axis x0")}), &error);
  // The split falls just before the axis name and the blank stays with the first part, so joining
  // the two gives the full text back. "pie chart" in the table above has no such part and gives
  // "Error in title".
  EXPECT_EQ(textAt(part, 0), "tik label, axis ");
  EXPECT_EQ(textAt(part, 1), "x0");
  KvFreeData(part);
  // Every native row of the new packages is installed under its name.
  std::vector<std::string> missing;
  for (const auto& rows : {grDialogNatives(), grChartNatives(), grFiltlibNatives()})
    for (const grpkg::NativeRow& r : rows) {
      const KelPackageMacro* m = KelFindPackageMacro(r.name);
      // Comparing the function as well as the name catches a row whose name is installed but leads
      // to another function.
      if (!m || m->fn != r.fn) missing.push_back(r.name);
    }
  // Names are collected and compared once, so a failure lists all the missing ones together.
  EXPECT_EQ(missing, std::vector<std::string>{});
}

TEST(PackageMacros, ADocumentOnTheWindowsClipboardIsPastedThere) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
  static const bool installed = (GEKelInstall(), true);
  ASSERT_TRUE(installed);
  WindowTask w;
  ASSERT_EQ(w.made, 0);
  GE* own = w.graphic;
  reInitGe(own);
  int shell = 0;
  own->shell = &shell;  // a window without drawing
  std::string error;
  KelData put = callMacro("GR_XFER_GE_TO_CLIPBOARD$", KvWriteArray(KvMakeArray(1), 0, str(KV_TEST_DATA "/three.kg")), &error);
  EXPECT_EQ(error, "");
  // -1 is the macro's answer for a file that was put on the clipboard.
  EXPECT_EQ(KvIntFromDataPtr(put), -1);
  KvFreeData(callMacro("GR_PASTE@", KvMakeArray(0), &error));
  EXPECT_EQ(error, "");
  const GroupData* page = geMembers(own->paintList);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->count, 3);
  EXPECT_EQ(page->members[0]->kind, RECTANGLE);
  EXPECT_EQ(page->members[1]->kind, ELLIPSE);
  EXPECT_EQ(page->members[2]->kind, LINE);
  // A file that is not there goes nowhere.
  callMacro("GR_XFER_GE_TO_CLIPBOARD$", KvWriteArray(KvMakeArray(1), 0, str(KV_TEST_DATA "/none.kg")), &error);
  // The expected text comes from the message catalogue by number, so the test follows the
  // catalogue's wording.
  EXPECT_EQ(error, KvGetStr(23577));
  geExitClipboard(own);
  // The pointer leads to the local `shell`, which is destroyed before `w`, so it is cleared while
  // both still exist.
  own->shell = nullptr;
}

TEST(PackageMacros, TheBuildMenuSetsTheMarkedPlaceholdersOrTheSlidesTransition) {
  static const bool installed = (GEKelInstall(), true);
  ASSERT_TRUE(installed);
  WindowTask w;
  ASSERT_EQ(w.made, 0);
  GE* own = w.graphic;
  reInitGe(own);
  own->docKind = 2;
  own->presView = 1;
  grCreateTemplate(own);
  own->pages[0].layoutId[0] = 1;
  grCreateTemplateMasters(own, 0, 1, 0);
  std::vector<thing*> placeholders;
  const GroupData* g = geMembers(&own->pages[0].group);
  for (int i = 0; g && i < g->count; i++)
    if (gePlaceholder(g->members[i])) placeholders.push_back(g->members[i]);
  // Both placeholders are indexed below, so any other count has to stop the test here.
  ASSERT_EQ(placeholders.size(), 2u);
  const auto transition = [&](thing* p) {
    const BuildInfo* b = gePlaceholder(p)->build;
    if (!b) return std::string("<none>");
    KelData name = createTransForKEL(b->words[kBuildTransitionWord]);
    std::string s = KvStrPtrFromDataPtr(name);
    KvFreeData(name);
    return s;
  };
  std::string error;
  // Nothing marked: the slide's build, given to every placeholder.
  KvFreeData(callMacro("GR_SET_BUILD_FADE@", KvMakeArray(0), &error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(transition(placeholders[0]), "fade");
  EXPECT_EQ(transition(placeholders[1]), "fade");
  // One placeholder marked: its build alone.
  placeholders[1]->flags[0] |= F0_SELECTED;
  // Marking by hand takes two steps, the flag on the thing and the count on the graphic, and the
  // two have to agree.
  own->markCount = 1;
  KvFreeData(callMacro("GR_SET_BUILD_WIPE_RIGHT@", KvMakeArray(0), &error));
  EXPECT_EQ(transition(placeholders[0]), "fade");
  EXPECT_EQ(transition(placeholders[1]), "wipe right");
  KvFreeData(callMacro("GR_SET_BUILD_SPLIT_VERTICAL@", KvMakeArray(0), &error));
  // The menu's split gets a direction: it is stored as "split vertical out".
  EXPECT_EQ(transition(placeholders[1]), "split vertical out");
  KvFreeData(callMacro("GR_SET_BUILD_NONE@", KvMakeArray(0), &error));
  // "None" removes the build record of the marked placeholder only; the other one keeps its fade.
  EXPECT_EQ(transition(placeholders[1]), "<none>");
  EXPECT_EQ(transition(placeholders[0]), "fade");
}

// The word processor's export of a copy: each picture's own graphics file merged into
// the export where the page places it, on the export's page whatever the part's page
// origin; a part that cannot be read fails the merge and leaves the export as it was.
TEST(PackageMacros, MergeFilesPlacesEachPartOnTheTargetsPage) {
  static const bool installed = (GEKelInstall(), true);
  ASSERT_TRUE(installed);
  WindowTask w;
  ASSERT_EQ(w.made, 0);
  // The process number keeps test runs that go on at the same time from writing to the same file.
  const std::string target = testing::TempDir() + "merge_" + std::to_string(getpid()) + ".kg";
  const std::string exported =
      "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nSESSION\n WIN_SIZE <7500 5500>\n REZ <0 1000 1000 -60250 -58500>\n"
      "END SESSION\n\nPICTURE\n.TXT AT (500,926)\n SIZE 12 VER_JUST BASELINE MARGINS <0 0 0 0>\n"
      " T_PNTS (0,0)(0,0)(1,0)(1,1)(0,1)(0,0)(1,0)\n .STR\n  \"Before the picture.\"\nEND PICTURE\n\n*END GRAPHICS\n";
  const auto slurp = [&] {
    std::ifstream in(target);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Builds the macro's arguments as [target, [[part, 500, 973]]]: the file to change, then a list
  // of entries, each a part's path with the place it goes to. Returns the error text, empty on
  // success.
  const auto merge = [&](const char* part) {
    KelData entry = KvAddIntToArray(KvAddIntToArray(KvAddStrToArray(KvMakeArray(0), 0, part), 1, 500), 2, 973);
    KelData args = KvAddStrToArray(KvMakeArray(0), 0, target.c_str());
    args = KvAddDataToArray(args, 1, KvAddDataToArray(KvMakeArray(0), 0, entry));
    std::string error;
    KvFreeData(callMacro("GE_MERGE_FILES$", args, &error));
    return error;
  };
  // The unnamed stream closes at the end of the statement, so the text is fully in the file before
  // the merge opens it.
  std::ofstream(target) << exported;
  EXPECT_EQ(merge(KV_TEST_DATA "/three.kg"), "");
  const std::string merged = slurp();
  EXPECT_NE(merged.find("\"Before the picture.\""), std::string::npos) << merged;
  // Less the entry's place (500,973), the three shapes stand at (1000,1000), (2000,1000) and
  // (500,3000): all have moved by the same amount and kept their distances.
  EXPECT_NE(merged.find(".RECT AT (1500,1973)"), std::string::npos) << merged;
  EXPECT_NE(merged.find(".ELL AT (2500,1973)"), std::string::npos) << merged;
  EXPECT_NE(merged.find(".LINE AT (1000,3973)"), std::string::npos) << merged;

  // The first merge changed the file, so the export is written again to give the failing merge a
  // known start for the exact comparison.
  std::ofstream(target) << exported;
  EXPECT_EQ(merge(KV_TEST_DATA "/none.kg"), "The file does not exist.");
  EXPECT_EQ(slurp(), exported);
  std::remove(target.c_str());
}
