// The ruler in the process: a drag's pixels to snapped mils, the drags through the
// ruler's macro functions into the document (one undo step each), the refresh that
// touches nothing when nothing changed, the remote client's ruler notices and drags,
// and the guide lines' limit.
#include <gtest/gtest.h>

#include <string>

#include "dsmain.h"
#include "fmmain.h"
#include "kvjava.h"
#include "kvregistry.h"
#include "layoutfixture.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpbltn.h"
#include "wpapp.h"
#include "wpborder.h"
#include "wpmain.h"
#include "wpnotice.h"
#include "wpfield.h"
#include "wppara.h"
#include "wpresolve.h"
#include "wpframe.h"
#include "wpruler.h"
#include "wprulrx.h"
#include "wpundo.h"

namespace {

const char* const kSection =
    "<section  next_page pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 "
    "bottomMargin:1000 bindingMargin:0 sectNumFmt:-1 sectPageSep:\"\" pageNumFmt:0>\n";

class RulerTest : public LayoutTest {
 protected:
  static void SetUpTestSuite() {
    LayoutTest::SetUpTestSuite();
    static const bool installed = WPKelInstall() == 0;
    ASSERT_TRUE(installed);
  }
  // The document laid out, at the zoom, with a remote client as its only viewer.
  void open(const std::string& flow, int zoom = 100) {
    readFlow(flow);
    DsDisplay* d = DsState(wp);
    DsSetScales(wp, zoom, zoom);
    d->zoom = zoom;
    FmInit(wp);
    FmFormatDoc(wp);
    wp->remoteClient = true;
    WpUndoActivate(wp, 1);
    KvJavaClearNotices();
  }
  void TearDown() override {
    KvJavaClearNotices();
    LayoutTest::TearDown();
  }
  int textBead(const std::string& text) const {
    for (int b = 1; b < wp->numBeads; ++b)
      if (WpClassOf(wp, b) == ED_TEXT && EdBeadText(WpBead<EdTextBead>(wp, b)) == text) return b;
    return 0;
  }
  WpParaAttrs paraOf(const std::string& text) {
    WpParaAttrs a{};
    WpResolveParaAttrs(wp, &a, WpFindParaBeadOfPara(wp, textBead(text)));
    return a;
  }
  int notices618() const {
    int n = 0;
    for (const KvJavaNotice& k : KvJavaNotices()) n += k.number == 618;
    return n;
  }
  int undoSteps() const { return wp->undoCount; }
};

// The snapping of mils to the ticks: imperial 62.5 mils, metric 2.5 mm; halves and
// near-halves go away from zero, the result truncated toward zero.
TEST_F(RulerTest, MilsSnapToTheNearestTickAwayFromZero) {
  open(para("Snap."));
  struct Case {
    bool metric;
    int32_t mils, snapped;
  };
  const Case cases[] = {
      {false, 0, 0},       {false, 1030, 1000}, {false, 1034, 1062}, {false, 31, 0},   {false, 32, 62},
      {false, -1034, -1062}, {false, -31, 0},   {true, 0, 0},        {true, 49, 0},    {true, 50, 98},
      {true, -50, -98},    {true, 147, 98},     {true, 148, 196},
  };
  for (const Case& c : cases) {
    WpRulerOf(wp).metric = c.metric;
    EXPECT_EQ(FindMilposTick(wp, c.mils), c.snapped) << c.mils << (c.metric ? " metric" : "");
  }
  EXPECT_EQ(RoundoffMils(148, true), 196);
  EXPECT_EQ(RoundoffMils(-148, true), -196);
  EXPECT_EQ(RoundoffMils(1034, false), 1062);
}

// At 400 % an inch is 300 pixels: 1.03 inch (309 pixels) is 1030 mils, snapped 1000;
// 1.035 inch (310 pixels) is 1034 mils, snapped 1062. Pixels back to mils round up.
TEST_F(RulerTest, PixelsBecomeMilsRoundedUpThenSnapped) {
  open(para("Zoomed."), 400);
  EXPECT_EQ(WpRulerMilsX(wp, 309), 1030);
  EXPECT_EQ(FindMilposTick(wp, WpRulerMilsX(wp, 309)), 1000);
  EXPECT_EQ(WpRulerMilsX(wp, 310), 1034);
  EXPECT_EQ(FindMilposTick(wp, WpRulerMilsX(wp, 310)), 1062);
  EXPECT_EQ(WpRulerMilsY(wp, 310), 1034);
  // Tick marks at 400 % are 18.75 pixels apart; a tie goes to the later mark.
  EXPECT_EQ(Find16thPix(wp, 19), 19);
  EXPECT_EQ(Find16thPix(wp, 28), 19);
  EXPECT_EQ(Find16thPix(wp, 29), 38);
  EXPECT_EQ(Find16thPix(wp, -30), -30);
}

// Every role of the ruler has its native under its name, and a drag of the left
// indent of a paragraph nested one level gives the macro the position less the step.
TEST_F(RulerTest, IndentDragsGoThroughTheRoleFunctionsLessTheNestingShift) {
  for (int n : {480, 481, 482, 483, 484, 485, 486, 487, 488, 489, 490, 494})
    EXPECT_TRUE(KelRegistryHas(WpRulerMacroName(n))) << n;
  EXPECT_EQ(WpRulerMacroName(491), nullptr);
  open("<text \"Listed.\">\n<para \"Normal\" indentToLevel level:1>\n" + para("Other."));
  // The document nests lists by half an inch a level.
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_DOCUMENT_START) WpBead<EdDocumentStartBead>(wp, b)->levelIndent = 500;
  WpSetUnaryCursor(wp, textBead("Listed."), 0, false);
  DsUpdateRuler(wp, 1);
  WpRuler& r = WpRulerOf(wp);
  ASSERT_EQ(r.nestShift, 500);
  ASSERT_EQ(r.pixLeft, r.textLeft + DsMilsToPixX(wp, 500));
  r.textLeft = 75;
  r.textRight = 75 + 488;
  const int steps = undoSteps();
  // Left with the first line: 1500 mils dragged, 1000 given (one undo step).
  const int both[] = {75 + DsMilsToPixX(wp, 1500), 75 + DsMilsToPixX(wp, 1500)};
  WpRulerIndentsCB(nullptr, 1, both, 2, wp);
  EXPECT_EQ(paraOf("Listed.").leftIndent, 1000);
  EXPECT_EQ(paraOf("Listed.").firstIndent, 1000);
  EXPECT_EQ(undoSteps(), steps + 1);
  const int first[] = {75 + DsMilsToPixX(wp, 1250)};
  WpRulerIndentsCB(nullptr, 0, first, 1, wp);
  EXPECT_EQ(paraOf("Listed.").firstIndent, 750);
  // The right indent is measured from the text area's right edge, without the shift.
  const int right[] = {75 + 488 - DsMilsToPixX(wp, 500)};
  WpRulerIndentsCB(nullptr, 2, right, 1, wp);
  EXPECT_EQ(paraOf("Listed.").rightIndent, 500);
  EXPECT_EQ(paraOf("Other.").leftIndent, 0);
  EXPECT_EQ(r.macroCalls, 4);
  // A view-only document refuses the role functions.
  wp->viewOnly = true;
  EXPECT_EQ(doKelMacro(wp, 483, KvAddIntToArray(KvMakeArray(0), 0, 250)), 19480);
  wp->viewOnly = false;
  WpRulerIndentsCB(nullptr, 0, first, 1, nullptr);  // no instance: nothing
}

// A tab dragged from the tab-kind button is inserted at the snapped place and then
// moved to where the button was released; a tab dragged off the ruler goes.
TEST_F(RulerTest, ATabFromTheKindButtonIsInsertedThenMoved) {
  open(para("Tabbed."));
  WpSetUnaryCursor(wp, textBead("Tabbed."), 0, false);
  WpRuler& r = WpRulerOf(wp);
  r.textLeft = 75;
  const int insert[] = {2, 75 + DsMilsToPixX(wp, 2010), 75 + DsMilsToPixX(wp, 2500)};
  WpRulerTabCB(nullptr, 0, insert, 3, wp);
  EXPECT_EQ(r.macroCalls, 2);
  WpTabStop stops[WP_MAX_TABS];
  const int para = WpFindParaBeadOfPara(wp, textBead("Tabbed."));
  ASSERT_EQ(WpResolveParaTabs(wp, stops, para), 1);
  EXPECT_EQ(stops[0].tabKind & WP_TAB_KIND, 2);
  // Moved without snapping: 2500 mils are 187 pixels, which are 2494 mils.
  EXPECT_EQ(stops[0].position, 2494);
  const int gone[] = {2, 75 + DsMilsToPixX(wp, 2494), 0};
  WpRulerTabCB(nullptr, 2, gone, 3, wp);
  EXPECT_EQ(WpResolveParaTabs(wp, stops, para), 0);
}

// A frame's left edge dragged moves the frame, its width kept (snapped as it was
// measured from the unsnapped left), in one undo step; the right edge goes to the
// module's own built-in of the frame width by its name.
TEST_F(RulerTest, AFramesLeftEdgeMovesTheFrameInOneUndoStep) {
  EXPECT_STREQ(WpRulerMacroName(494), "WP_SET_FRAME_WIDTH@");
  open(para("Plain.") + "<text \"Framed.\">\n<para \"Normal\" xpos:1000 ypos:1000 width:2000 height:1000>\n" +
       para("After."));
  WpSetUnaryCursor(wp, textBead("Framed."), 0, false);
  WpFrameAttrs f{};
  ASSERT_TRUE(WpFrameAttrsAtCursor(wp, &f));
  const int steps = undoSteps();
  const int scroll = wp->display->viewLeft;
  const int moved[] = {DsMilsToPixX(wp, 1500) - scroll, DsMilsToPixX(wp, 4000) - scroll};
  WpRulerFrameMarginsCB(nullptr, 0, moved, 2, wp);
  ASSERT_TRUE(WpFrameAttrsAtCursor(wp, &f));
  EXPECT_EQ(f.xpos, 1500);
  EXPECT_EQ(f.width, 2500);
  EXPECT_EQ(undoSteps(), steps + 1);
  WpUndo(wp);
  WpSetUnaryCursor(wp, textBead("Framed."), 0, false);
  ASSERT_TRUE(WpFrameAttrsAtCursor(wp, &f));
  EXPECT_EQ(f.xpos, 1000);
  EXPECT_EQ(f.width, 2000);
}

// A column edge sets the width of that column in every row of the selection, in one
// undo step; the row indent likewise.
TEST_F(RulerTest, AColumnEdgeSetsTheCellWidthsInOneUndoStep) {
  const std::string row = "<row_start>\n" + para("a") + "<cell_end width:2000>\n" + para("b") +
                          "<cell_end width:2000 lastCellInRow>\n";
  open(para("Before.") + row + row + para("After."));
  const int a = textBead("a");
  int lastB = 0;
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_TEXT && std::string(EdBeadText(WpBead<EdTextBead>(wp, b))) == "b") lastB = b;
  wp->selStart = {a, 0};
  wp->selEnd = {lastB, 1};
  const int steps = undoSteps();
  const int edge[] = {0, DsMilsToPixX(wp, 1500)};
  WpRulerTableMarginsCB(nullptr, 1, edge, 2, wp);
  EXPECT_EQ(undoSteps(), steps + 1);
  int widths = 0;
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_CELL_END) widths += WpBead<EdCellEndBead>(wp, b)->attrs->width == 1500;
  EXPECT_EQ(widths, 2);
  WpUndo(wp);
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_CELL_END) {
      EXPECT_EQ(WpBead<EdCellEndBead>(wp, b)->attrs->width, 2000);
    }
}

// A row boundary dragged on the vertical ruler makes that row at least so high.
TEST_F(RulerTest, ARowBoundarySetsTheRowsLeastHeight) {
  const std::string row = "<row_start>\n" + para("a") + "<cell_end width:2000>\n" + para("b") +
                          "<cell_end width:2000 lastCellInRow>\n";
  open(para("Before.") + row + row + para("After."));
  WpSetUnaryCursor(wp, textBead("a"), 0, false);
  DsUpdateRuler(wp, 1);
  const WpRuler& r = WpRulerOf(wp);
  ASSERT_EQ(r.rowHeights.size(), 2u);
  ASSERT_EQ(r.cells.size(), 2u);
  EXPECT_EQ(r.cells[0].width, 2000);
  EXPECT_EQ(WpNumRowsInTable(wp, r.rowFirst), 2);
  const int steps = undoSteps();
  const int second[] = {1, DsMilsToPixY(wp, 600)};
  WpVRulerTableMarginsCB(nullptr, 2, second, 2, wp);
  EXPECT_EQ(undoSteps(), steps + 1);
  std::vector<const EdRowStartBead*> rows;
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_ROW_START) rows.push_back(WpBead<EdRowStartBead>(wp, b));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->heightMode, 0);
  EXPECT_EQ(rows[1]->heightMode, 2);
  EXPECT_EQ(rows[1]->height, FindMilposTick(wp, WpRulerMilsY(wp, DsMilsToPixY(wp, 600))));
  // A row the table does not have changes nothing.
  const int beyond[] = {5, 30};
  WpVRulerTableMarginsCB(nullptr, 2, beyond, 2, wp);
  EXPECT_EQ(undoSteps(), steps + 1);
}

// A top-margin drag over three sections moves each section's margin once, by the
// same distance; a bottom drag the other way.
TEST_F(RulerTest, ATopMarginDragOverThreeSectionsChangesEachOnce) {
  open(para("One.") + kSection + para("Two.") + kSection + para("Three."));
  wp->selStart = {textBead("One."), 0};
  wp->selEnd = {textBead("Three."), 2};
  std::vector<int32_t> oldTops, oldBottoms;
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_SECTION) {
      oldTops.push_back(WpBead<EdSectionBead>(wp, b)->topMargin);
      oldBottoms.push_back(WpBead<EdSectionBead>(wp, b)->bottomMargin);
    }
  ASSERT_EQ(oldTops.size(), 3u);
  const int steps = undoSteps();
  // 37 pixels down are 494 mils.
  const int down[] = {0, 37};
  WPVRulerMarginsCB(nullptr, 0, down, 2, wp);
  EXPECT_EQ(undoSteps(), steps + 1);
  std::vector<int32_t> tops, bottoms;
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_SECTION) {
      tops.push_back(WpBead<EdSectionBead>(wp, b)->topMargin);
      bottoms.push_back(WpBead<EdSectionBead>(wp, b)->bottomMargin);
    }
  ASSERT_EQ(tops.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(tops[i], FindMilposTick(wp, oldTops[i] + 494));
    EXPECT_EQ(bottoms[i], oldBottoms[i]);
  }
  // The bottom marker dragged 18 pixels up (239 mils): the bottom margins grow.
  const int up[] = {1, -18};
  WPVRulerMarginsCB(nullptr, 0, up, 2, wp);
  size_t i = 0;
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_SECTION) {
      EXPECT_EQ(WpBead<EdSectionBead>(wp, b)->bottomMargin, FindMilposTick(wp, oldBottoms[i++] + 239));
    }
}

// The remote client hears the scale and the portion on the first refresh, nothing
// more while nothing changed, the portion again after a cursor move; its ruler drags
// arrive as request events.
TEST_F(RulerTest, ARefreshWithoutChangeTouchesNothingAndTheClientHearsTheParts) {
  open(para("First paragraph.") + para("Second.", "") + kSection);
  WpSetUnaryCursor(wp, textBead("First paragraph."), 0, false);
  DsUpdateRuler(wp, 0);
  WpRuler& r = WpRulerOf(wp);
  EXPECT_EQ(r.scaleDraws, 1);
  EXPECT_EQ(r.portions, 1);
  const int sent = notices618();
  EXPECT_GE(sent, 4);  // scale, margins, tabs, indents
  const KvJavaNotice& scale = KvJavaNotices().front();
  ASSERT_EQ(scale.number, 618);
  EXPECT_EQ(KvIntFromArray(scale.value, 0), 3);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(scale.value, 1), 0), 100);
  EXPECT_EQ(KvArraySize(KvArrayElement(scale.value, 1)), 7);
  DsUpdateRuler(wp, 0);
  EXPECT_EQ(r.scaleDraws, 1);
  EXPECT_EQ(r.portions, 1);
  EXPECT_EQ(notices618(), sent);
  // The section's margins, one inch each side of an 8.5-inch page at 100 %.
  EXPECT_EQ(r.textLeft, 75);
  WpSetUnaryCursor(wp, textBead("Second."), 0, false);
  DsUpdateRuler(wp, 0);
  EXPECT_EQ(r.portions, 2);
  // A remote drag of the right indent: [1, [0, 2, x]].
  KelData body = KvAddIntToArray(KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, 0), 1, 2), 2,
                                 r.textRight - DsMilsToPixX(wp, 1000));
  KelData event = KvWriteArray(KvAddIntToArray(KvMakeArray(0), 0, 1), 1, body);
  WpJavaRulerEvent(wp, event);
  KvFreeData(event);
  EXPECT_EQ(paraOf("Second.").rightIndent, 1000);
  EXPECT_EQ(paraOf("First paragraph.").rightIndent, 0);
}

// The profile entry "wpMetricRuler" switches the scale to 2.5 mm ticks: the client
// hears the metric flag, and drags snap to the metric ticks.
TEST_F(RulerTest, TheProfileEntrySwitchesTheRulerToMetricTicks) {
  UPSetByName(WP_METRIC_RULER_KEY, "1");
  open(para("Metric."));
  WpSetUnaryCursor(wp, textBead("Metric."), 0, false);
  DsUpdateRuler(wp, 1);
  UPSetByName(WP_METRIC_RULER_KEY, nullptr);
  ASSERT_FALSE(KvJavaNotices().empty());
  const KelData scale = KvArrayElement(KvJavaNotices().front().value, 1);
  EXPECT_EQ(KvIntFromArray(scale, 2), 1);
  EXPECT_TRUE(WpRulerOf(wp).metric);
  EXPECT_EQ(FindMilposTick(wp, 148), 196);
  // 2.5 mm at 100 % are 7.38 pixels: 8 goes to the first mark (7), 12 to the second (15).
  EXPECT_EQ(Find16thPix(wp, 8 - wp->display->viewLeft), 7 - wp->display->viewLeft);
  EXPECT_EQ(Find16thPix(wp, 12 - wp->display->viewLeft), 15 - wp->display->viewLeft);
}

// A guide line is never longer than 1000 pixels; removing one that is not drawn
// does nothing, and a work area of no height gets none.
TEST_F(RulerTest, AGuideLineIsAtMostAThousandPixels) {
  open(para("Guided."));
  DsDisplay* d = wp->display;
  d->winWidth = 1500;
  d->winHeight = 1400;
  WpRulerHMotionCB_removeVerticalGuideLine(wp);
  const int press[] = {4, 120};
  WpRulerHMotionCB(nullptr, 0, press, 2, wp);
  EXPECT_TRUE(WpRulerOf(wp).vGuide.drawn);
  EXPECT_EQ(WpRulerOf(wp).vGuide.length, 1000);
  const int across[] = {3, 300};
  WpRulerVMotionCB(nullptr, 0, across, 2, wp);
  EXPECT_EQ(WpRulerOf(wp).hGuide.length, 1000);
  const int released[] = {0, 300};
  WpRulerVMotionCB(nullptr, 0, released, 2, wp);
  EXPECT_FALSE(WpRulerOf(wp).hGuide.drawn);
  d->winHeight = 0;
  WpRulerHMotionCB(nullptr, 0, across, 2, wp);
  EXPECT_FALSE(WpRulerOf(wp).vGuide.drawn);
}

}  // namespace

// ---------------------------------------------------------------------------
// The rulers on a window under X: real presses, drags and releases by xdotool on
// the ruler widgets above and beside a document's display at 400 % (300 pixels an
// inch), the results read back from the saved document.

#include <gtk/gtk.h>

#include <fstream>
#include <sstream>

#include "../../display/tests/screenfixture.h"
#include "dswindow.h"
#include "kvruler.h"
#include "wplink.h"

namespace {

class RulerWindowTest : public ScreenTest {
 protected:
  static void SetUpTestSuite() {
    ScreenTest::SetUpTestSuite();
    static const bool installed = WPKelInstall() == 0;
    ASSERT_TRUE(installed);
  }
  void SetUp() override {
    if (!std::getenv("DISPLAY") && std::getenv("KV_REQUIRE_DISPLAY")) FAIL() << "no display";
    ScreenTest::SetUp();
  }
  // The document shown at 400 % with the frame's rulers above and left of the work
  // area, refreshed at the cursor's place.
  void showWithRulers(const std::string& flow, const std::string& cursorText) {
    readFlow(flow);
    show();
    WpUndoActivate(wp, 1);
    DsSetZoomFactor(wp, 400, 400, 0);
    // The frame's rulers, shown.
    RuveAddWpRuler(wp);
    ASSERT_NE(WpRulerOf(wp).hRuler, nullptr);
    pump();
    WpSetUnaryCursor(wp, textBead(cursorText), 0, false);
    DsRedrawScreen(wp);
    DsUpdateRuler(wp, 1);
    pump();
  }
  // After an edit: laid out again as the idle work would, the ruler refreshed.
  void refresh() {
    FmFormatDoc(wp);
    DsUpdateRuler(wp, 0);
    pump();
  }
  static void pump(int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
      gdk_flush();
      XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
      while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
      usleep(20000);
    }
  }
  WpParaAttrs paraOf(const std::string& text) {
    WpParaAttrs a{};
    WpResolveParaAttrs(wp, &a, WpFindParaBeadOfPara(wp, textBead(text)));
    return a;
  }
  std::string xid(GtkWidget* w) const { return std::to_string(GDK_WINDOW_XID(w->window)); }
  // A press at (x, y) of the widget, a drag to (x2, y2) and the release there.
  void drag(GtkWidget* w, int x, int y, int x2, int y2) {
    const std::string id = xid(w);
    const std::string cmd = "xdotool mousemove --sync --window " + id + " " + std::to_string(x) + " " +
                            std::to_string(y) + " mousedown 1 mousemove --window " + id + " " +
                            std::to_string((x + x2) / 2) + " " + std::to_string((y + y2) / 2) +
                            " mousemove --window " + id + " " + std::to_string(x2) + " " + std::to_string(y2) +
                            " mouseup 1";
    // xdotool waits for the pointer to arrive, which needs this process to read its
    // events meanwhile: it runs beside the pump.
    FILE* p = popen((cmd + " 2>&1; echo done").c_str(), "r");
    ASSERT_NE(p, nullptr);
    pump(40);
    pclose(p);
    pump(10);
  }
  // The saved document's text.
  std::string saved() {
    const std::string path = ::testing::TempDir() + "wpruler_" + std::to_string(getpid()) + ".kw";
    EXPECT_EQ(WpWriteDocToPath(wp, path.c_str()), 0);
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    std::remove(path.c_str());
    return all.str();
  }
  int origin() {
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(ds().workWidget, WpRulerOf(wp).hRuler, 0, 0, &x, &y);
    return x;
  }
  int vOrigin() {
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(ds().workWidget, WpRulerOf(wp).vRuler, 0, 0, &x, &y);
    return y;
  }
};

// The left indent dragged 1.03 inch and 1.035 inch from the text's left edge: 1000
// and 1062 mils in the saved document.
TEST_F(RulerWindowTest, ALeftIndentDraggedTo103InchIs1000MilsAnd1035Is1062) {
  struct Case {
    int pixels;  // 300 an inch
    const char* saved;
  };
  for (const Case& c : {Case{309, "leftIndent:1000"}, Case{311, "leftIndent:1062"}}) {
    showWithRulers(para("Indented paragraph.") + para("Other."), "Indented paragraph.");
    const WpRuler& r = WpRulerOf(wp);
    const int x = origin() + r.pixLeft, y = KV_RULER_THICKNESS - 3;
    drag(r.hRuler, x, y, x + c.pixels, y);
    EXPECT_NE(saved().find(c.saved), std::string::npos) << c.pixels;
    EXPECT_EQ(paraOf("Other.").leftIndent, 0);
    TearDown();
    LayoutTest::SetUp();
  }
}

// A tab dragged from the tab-kind button is inserted where it was released, then
// moved along the ruler.
TEST_F(RulerWindowTest, ATabFromTheKindButtonIsInsertedThenMoved) {
  showWithRulers(para("Tabbed paragraph."), "Tabbed paragraph.");
  WpRuler& r = WpRulerOf(wp);
  const int para = WpFindParaBeadOfPara(wp, textBead("Tabbed paragraph."));
  WpTabStop stops[WP_MAX_TABS];
  ASSERT_EQ(WpResolveParaTabs(wp, stops, para), 0);
  // Released two inches (600 pixels) right of the text's left edge, the tab goes to
  // the nearest tick mark of the ruler, whose ticks count from the page's edge.
  const int mark = gtk_apphruler_nearest_mark(r.hRuler, r.textLeft + 600);
  EXPECT_LE(std::abs(mark - r.textLeft - 600), 9);
  drag(r.hRuler, 8, 12, origin() + r.textLeft + 600, 16);
  ASSERT_EQ(WpResolveParaTabs(wp, stops, para), 1);
  EXPECT_EQ(stops[0].position, WpRulerMilsX(wp, mark - r.textLeft));
  EXPECT_EQ(stops[0].tabKind & WP_TAB_KIND, 0);
  refresh();
  ASSERT_EQ(r.macroCalls, 2);  // inserted, then moved
  const int later = gtk_apphruler_nearest_mark(r.hRuler, r.textLeft + 750);
  drag(r.hRuler, origin() + mark, 17, origin() + r.textLeft + 750, 17);
  ASSERT_EQ(WpResolveParaTabs(wp, stops, para), 1);
  const int32_t moved = WpRulerMilsX(wp, later - r.textLeft);
  EXPECT_EQ(stops[0].position, moved);
  EXPECT_NE(saved().find("leftTab:" + std::to_string(moved)), std::string::npos);
}

// The first column's edge dragged a quarter inch right: the cell widths of the
// selected rows grow by 250 mils in one undo step, which undoes them all.
TEST_F(RulerWindowTest, AColumnEdgeSetsTheCellWidthsInOneUndoStep) {
  const std::string row = "<row_start>\n" + para("left cell") + "<cell_end width:2000>\n" + para("right cell") +
                          "<cell_end width:2000 lastCellInRow>\n";
  showWithRulers(para("Before.") + row + row + para("After."), "left cell");
  WpRuler& r = WpRulerOf(wp);
  ASSERT_EQ(r.cells.size(), 2u);
  int lastRight = 0;
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_TEXT && std::string(EdBeadText(WpBead<EdTextBead>(wp, b))) == "right cell") lastRight = b;
  wp->selEnd = {lastRight, 2};
  const int steps = wp->undoCount;
  const int edge = origin() + r.rowOrigin + r.rowIndent + DsMilsToPixX(wp, 2000);
  drag(r.hRuler, edge, 12, edge + 75, 12);
  EXPECT_EQ(wp->undoCount, steps + 1);
  std::vector<int32_t> widths;
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_CELL_END) widths.push_back(WpBead<EdCellEndBead>(wp, b)->attrs->width);
  EXPECT_EQ(widths, (std::vector<int32_t>{2250, 2000, 2250, 2000}));
}

// The top margin's marker dragged down over a selection of three sections moves the
// top margin of each of them once by the same distance.
TEST_F(RulerWindowTest, ATopMarginDragOverThreeSectionsChangesEachOnce) {
  showWithRulers(para("One.") + kSection + para("Two.") + kSection + para("Three."), "One.");
  wp->selEnd = {textBead("Three."), 2};
  std::vector<int32_t> before;
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_SECTION) before.push_back(WpBead<EdSectionBead>(wp, b)->topMargin);
  ASSERT_EQ(before.size(), 3u);
  WpRulerMargins m;
  getRulerMarginData(wp, &m);
  const int y = vOrigin() + DsMilsToPixY(wp, m.pageY) - ds().viewTop + DsMilsToPixY(wp, m.top);
  // 75 pixels down at 400 % are 250 mils.
  drag(WpRulerOf(wp).vRuler, 12, y, 12, y + 75);
  size_t i = 0;
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_SECTION) {
      EXPECT_EQ(WpBead<EdSectionBead>(wp, b)->topMargin, FindMilposTick(wp, before[i++] + 250));
    }
}

// The horizontal ruler's picture: a tick every 62.5 mils (18.75 pixels at 400 %)
// from the page's left edge, and the indent markers at the paragraph's indents.
TEST_F(RulerWindowTest, TheRulerShowsATickEverySixteenthInchAndTheIndentMarkers) {
  showWithRulers(para("A paragraph with indents.", "") + para("Other."), "A paragraph with indents.");
  WpRuler& r = WpRulerOf(wp);
  wp->selEnd = wp->selStart;
  const int both[] = {r.textLeft + 150, r.textLeft + 75};
  WpRulerIndentsCB(nullptr, 1, both, 2, wp);
  refresh();

  const std::string png = ::testing::TempDir() + "wpruler_hruler_" + std::to_string(getpid()) + ".png";
  const std::string ppm = run("xwd -silent -id " + xid(r.hRuler) + " | xwdtopnm 2>/dev/null");
  run("xwd -silent -id " + xid(r.hRuler) + " | xwdtopnm 2>/dev/null | pnmtopng > " + png);
  Picture p;
  int maxval = 0, used = 0;
  ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &used), 3);
  p.rgb.assign(ppm.begin() + used + 1, ppm.end());
  ASSERT_EQ(p.height, KV_RULER_THICKNESS);
  // The ticks cross the middle row: between the text's left edge and an inch right
  // of it stand 17 ticks 18 or 19 pixels apart.
  const int o = origin(), mid = p.height / 2;
  std::vector<int> ticks;
  for (int x = o + r.textLeft - 2; x <= o + r.textLeft + 302 && x < p.width; ++x)
    if (p.at(x, mid) == kBlack && (ticks.empty() || x - ticks.back() > 2)) ticks.push_back(x);
  ASSERT_EQ(ticks.size(), 17u);
  for (size_t i = 1; i < ticks.size(); ++i) {
    EXPECT_GE(ticks[i] - ticks[i - 1], 18);
    EXPECT_LE(ticks[i] - ticks[i - 1], 19);
  }
  // The first-line marker's base at the top, the left one's at the bottom: half an
  // inch and a quarter inch in.
  EXPECT_EQ(p.at(o + r.pixFirst, 0), kBlack);
  EXPECT_EQ(r.pixLeft, r.textLeft + 150);
  EXPECT_EQ(r.pixFirst, r.textLeft + 75);
  EXPECT_EQ(p.at(o + r.pixLeft, p.height - 2), kBlack);
  EXPECT_NE(p.at(o + r.pixLeft + 6, p.height - 2), kBlack);
  EXPECT_NE(p.at(o + r.pixFirst, p.height - 2), kBlack);
}

}  // namespace
