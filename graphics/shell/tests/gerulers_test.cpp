// Margins dragged on the rulers, snapped to the grid and undone in one step, and the
// commands of the page bar and the view buttons.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "cvtimage.h"
#include "cvtstate.h"
#include "cvtutl2.h"
#include "geframe.h"
#include "gedoc.h"
#include "gepage.h"
#include "gepicture.h"
#include "gerulers.h"
#include "grmacro.h"
#include "geview.h"
#include "kvbuiltins.h"
#include "kvgewidgets.h"
#include "kvgrhost.h"
#include "kvmsgq.h"
#include "kvruler.h"
#include "kvwindow.h"
#include "pxstate.h"
#include "toolsfixture.h"
#include "xserver.h"

namespace {

class Rulers : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    ge->cvt.gridSpacing = 250;
    GePrintInfo* p = grGetPrint(ge);
    p->pageX = 1000, p->pageY = 2000, p->pageWidth = 8500, p->pageHeight = 11000;
    for (int32_t& m : p->margins) m = 500;
  }
};

TEST_F(Rulers, PositionsSnapToTheNearestGridTick) {
  const struct {
    int value, tick;
  } cases[] = {{124, 0}, {125, 250}, {374, 250}, {375, 500}, {0, 0}, {-40, 0}};
  for (const auto& c : cases) EXPECT_EQ(geFindMilPosTick(ge, c.value), c.tick) << c.value;
  int ticks[10];
  geRulerTicks(ge, ticks);
  EXPECT_EQ(ticks[0], 0);
  EXPECT_EQ(ticks[2], 6) << "four grid steps an inch: the major tick at two";
  EXPECT_EQ(ticks[1], 2);
}

// A pixel is 40/3 units at zoom 1000: 30 pixels are 400 units.
TEST_F(Rulers, MarginDragsChangeThePrintSetUpInOneUndoStep) {
  GePrintInfo* p = grGetPrint(ge);
  geRulerSectionMarginsCB(nullptr, 0, 120, ge);  // 1600: 600 from the edge
  EXPECT_EQ(p->margins[0], 500) << "snapped";
  geRulerSectionMarginsCB(nullptr, 0, 30, ge);  // left of the page's edge
  EXPECT_EQ(p->margins[0], 0);
  geRulerSectionMarginsCB(nullptr, 1, 690, ge);  // 9200: 300 inside the right edge
  EXPECT_EQ(p->margins[2], 250);
  geRulerSectionMarginsCB(nullptr, 7, 690, ge);
  EXPECT_EQ(p->margins[2], 250) << "another code changes nothing";
  geVRulerMarginsCB(nullptr, 0, 30, ge);  // 400 down: the top margin grows by 500
  EXPECT_EQ(p->margins[1], 1000);
  geVRulerMarginsCB(nullptr, 1, 75, ge);  // 1000 down: the bottom margin shrinks below 1
  EXPECT_EQ(p->margins[3], 0);
  undoLast(ge);
  EXPECT_EQ(grGetPrint(ge)->margins[3], 500) << "the last drag undone";
}

TEST_F(Rulers, ThePageBarAndTheViewButtonsSendTheirCommands) {
  EXPECT_EQ(gePageInfoText(ge), "1 of 1");
  ASSERT_GE(gAppendPage(ge), 0);
  ASSERT_GE(gAppendPage(ge), 0);
  ge->curPage = 1;
  EXPECT_EQ(gePageInfoText(ge), "2 of 3");
  ge->curPage = 0;
  EXPECT_EQ(gePageBarCommand(ge, 4, 0, false), "4 GR_FIRST_PAGE@");
  EXPECT_EQ(gePageBarCommand(ge, 4, 5, false), "4 GR_INSERT_PAGE_DLG@");
  EXPECT_EQ(gePageBarCommand(ge, 4, 5, true), "4 GR_DUPLICATE_PAGE_DLG@");
  {
    // While a view shows its own page list the held add button inserts.
    Template saved{};
    Template* own = ge->tmpl;
    ge->tmpl = &saved;
    saved.pageCount = 3;
    EXPECT_EQ(gePageBarCommand(ge, 4, 5, true), "4 GR_INSERT_PAGE_DLG@");
    saved.pageCount = 0;
    EXPECT_EQ(gePageBarCommand(ge, 4, 5, true), "4 GR_DUPLICATE_PAGE_DLG@");
    ge->tmpl = own;
  }
  EXPECT_EQ(gePageBarCommand(ge, 4, 7, false), "");
  EXPECT_EQ(grPresButtonCommand(4, 1, false), "4 gr_sort_slides@");
  EXPECT_EQ(grPresButtonCommand(4, 1, true), "4 gr_edit_handout_master@");
  EXPECT_EQ(grPresButtonCommand(4, 4, true), "4 gr_slideshow_main@");
}

// The frame's own widgets under real input: the command texts the palette launcher
// gets from the page bar and the view buttons, and the margin a ruler drag sets.
std::vector<std::string> launched;
KelData launcher(KelData args) {
  launched.push_back(KvStrPtrFromArray(args, 0));
  return KV_NULL;
}

class FrameWidgets : public Rulers {
 protected:
  static void SetUpTestSuite() {
    if (!gdk_display_get_default()) kvtesting::UseOwnDisplay();
  }
  void SetUp() override {
    Rulers::SetUp();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
    static const KelBuiltin builtins[] = {{"GR_PALETTE_LAUNCHER$", launcher}};
    KelRegisterBuiltins(builtins);
    launched.clear();
    title = "frame widgets " + std::to_string(getpid());
    ASSERT_EQ(geCreateAppFrameWindow(ge, title.c_str(), 600, 400), 0);
    pump(300);
  }
  // The pixel editor started on an 8 by 8 image of its own, and its start handled.
  void startPixelEditor() {
    CvtState st;
    mlInit(ge, &st);
    st.imgWidth = st.imgHeight = 8;
    thing* image = CvtImageThing(ge, &st, 8, 0, 0);
    mlCleanupCvt(ge, &st);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(initPixed(ge, image), 1);
    pump(100);
  }
  void TearDown() override {
    if (ge && ge->shell) geDestroyAppFrameWindow(ge);
    Rulers::TearDown();
  }
  static void pump(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
      usleep(5000);
    }
  }
  // xdotool's words run while the toolkit handles what they cause.
  static void xdo(const std::string& words) {
    auto done = std::async(std::launch::async, [words] { return system(("xdotool " + words + " 2>/dev/null").c_str()); });
    while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
      while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    pump(150);
  }
  // The screen point of a widget's pixel.
  static std::string at(GtkWidget* w, int x, int y) {
    int ox = 0, oy = 0;
    gdk_window_get_origin(w->window, &ox, &oy);
    if (GTK_WIDGET_NO_WINDOW(w)) ox += w->allocation.x, oy += w->allocation.y;
    return std::to_string(ox + x) + " " + std::to_string(oy + y);
  }
  static void click(GtkWidget* w, const std::string& keys = "") {
    const std::string centre = at(w, w->allocation.width / 2, w->allocation.height / 2);
    if (!keys.empty()) xdo("keydown " + keys);
    xdo("mousemove " + centre + " click 1");
    if (!keys.empty()) xdo("keyup " + keys);
  }
  std::string command(const char* macro) { return std::to_string(WindowIdFromShellWidget(ge->shell)) + " " + macro; }
  std::string title;
};

// A drag's motion in the work area reaches the task once, as the work area's event;
// while another widget holds the grab, it is that widget's and the task gets none.
TEST_F(FrameWidgets, ADragMotionReachesTheTaskOnceAndNoneUnderAnotherGrab) {
  GtkWidget* work = static_cast<GtkWidget*>(ge->workWidget);
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_realize(other);
  for (const bool grabbed : {false, true}) {
    SCOPED_TRACE(grabbed ? "grab elsewhere" : "no grab");
    KvFlushMessages(ge->pid);
    if (grabbed) gtk_grab_add(other);
    GdkEvent* e = gdk_event_new(GDK_MOTION_NOTIFY);
    e->motion.window = GDK_WINDOW(g_object_ref(work->window));
    e->motion.x = 40, e->motion.y = 30, e->motion.state = GDK_BUTTON1_MASK;
    gdk_event_put(e);
    gdk_event_free(e);
    KvSyncDisplay();
    if (grabbed) gtk_grab_remove(other);
    // The grab's own crossings may come too; the motions are counted.
    std::vector<KvXEvent> motions;
    int32_t kind = 0;
    KvXEvent got{};
    size_t length = 0;
    while (KvTimedGetMessage(ge->pid, 0, &kind, &got, sizeof got, &length))
      if (kind == KV_MES_XEVENT && got.type == KV_EV_MOTION) motions.push_back(got);
    ASSERT_EQ(motions.size(), grabbed ? 0u : 1u);
    if (grabbed) continue;
    EXPECT_EQ(motions[0].window, 1);
    EXPECT_EQ(motions[0].x, 40);
    EXPECT_EQ(motions[0].y, 30);
    EXPECT_EQ(motions[0].state & GDK_BUTTON1_MASK, GDK_BUTTON1_MASK);
  }
  gtk_widget_destroy(other);
}

TEST_F(FrameWidgets, ThePageBarShowsThePageAndSendsItsCommands) {
  GtkWidget* bar = geFrameWidget(ge, "pagebar");
  ASSERT_NE(bar, nullptr);
  EXPECT_STREQ(KvPageBarText(bar), "1 of 1");
  ASSERT_GE(gAppendPage(ge), 0);
  ASSERT_GE(gAppendPage(ge), 0);
  ge->curPage = 1;
  update_page_info(ge);
  EXPECT_STREQ(KvPageBarText(bar), "2 of 3");
  click(KvPageBarButton(bar, 2));
  click(KvPageBarButton(bar, 0));
  click(KvPageBarButton(bar, 5));
  click(KvPageBarButton(bar, 5), "ctrl");
  EXPECT_EQ(launched, (std::vector<std::string>{command("GR_NEXT_PAGE_DLG@"), command("GR_FIRST_PAGE@"),
                                                command("GR_INSERT_PAGE_DLG@"), command("GR_DUPLICATE_PAGE_DLG@")}));
  geInactivePageBar(ge);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(bar));
  geActivatePageBar(ge);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(bar));
}

TEST_F(FrameWidgets, ViewButtonsOfAPresentationSendTheirCommandsAndShowTheChoice) {
  GtkWidget* bar = geFrameWidget(ge, "butonbar");
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(bar)) << "a drawing has no view buttons";
  ge->docKind = 2;
  KvSetButtonBarButton(ge, 0);
  pump(200);
  ASSERT_TRUE(GTK_WIDGET_VISIBLE(bar));
  click(KvButtonBarButton(bar, 1));
  EXPECT_EQ(KvButtonBarActive(bar), 1);
  click(KvButtonBarButton(bar, 3), "ctrl");
  click(KvButtonBarButton(bar, 4));
  EXPECT_EQ(KvButtonBarActive(bar), 3) << "the show is a push button";
  EXPECT_EQ(launched, (std::vector<std::string>{command("gr_sort_slides@"), command("gr_edit_speaker_notes_master@"),
                                                command("gr_slideshow_dlg@")}));
  // Set by code, a toggle sends nothing.
  KvSetButtonBarButton(ge, 2);
  EXPECT_EQ(KvButtonBarActive(bar), 2);
  EXPECT_EQ(launched.size(), 3u);
  geInactiveButtonBar(ge);
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(KvButtonBarButton(bar, 0)));
}

// The rulers come with the flag; the left margin's marker dragged 75 pixels right
// (an inch at zoom 1000) moves the margin by 1000, the top one 30 pixels down (400,
// snapped to 500) moves the top margin.
TEST_F(FrameWidgets, RulersShowWithTheirFlagAndTakeMarginDrags) {
  GtkWidget* h = geFrameWidget(ge, "ge_xruler");
  GtkWidget* v = geFrameWidget(ge, "ge_yruler");
  ASSERT_TRUE(h && v);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(h));
  ge->viewX = 500, ge->viewY = 1500;
  grToggleAppRulers(ge);
  pump(300);
  ASSERT_TRUE(GTK_WIDGET_VISIBLE(h) && GTK_WIDGET_VISIBLE(v));
  const Picture shot = grabWindow("xwd -silent -name '" + title + "'", ::testing::TempDir() + "gerulers_frame.png");
  ASSERT_GT(shot.width, 0);
  GePrintInfo* p = grGetPrint(ge);
  // The margin at 1500 is 1000 units, 75 pixels, into the work area; the ruler starts
  // over the vertical ruler.
  const int left = KV_RULER_THICKNESS + 75, y = KV_RULER_THICKNESS / 2;
  xdo("mousemove " + at(h, left, y) + " mousedown 1");
  for (int i = 1; i <= 5; i++) xdo("mousemove " + at(h, left + 15 * i, y));
  xdo("mouseup 1");
  EXPECT_EQ(p->margins[0], 1500);
  const int top = 37 + 37;  // the page's top 500 below the view, the margin 500 more
  xdo("mousemove " + at(v, KV_RULER_THICKNESS / 2, top) + " mousedown 1");
  for (int i = 1; i <= 3; i++) xdo("mousemove " + at(v, KV_RULER_THICKNESS / 2, top + 10 * i));
  xdo("mouseup 1");
  EXPECT_EQ(p->margins[1], 1000);
  // The pixel editor hides the rulers for its time and its end brings them back.
  ASSERT_NO_FATAL_FAILURE(startPixelEditor());
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(h) || GTK_WIDGET_VISIBLE(v));
  EXPECT_TRUE(ge->controlsOnScreen & kGeShowRulers);
  PXshutDown(ge, ge->pxState, 0);
  pump(100);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(h) && GTK_WIDGET_VISIBLE(v));
  grToggleAppRulers(ge);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(h));
}

// While the pixel editor runs a presentation's page bar is away and its view buttons
// take no clicks, a view switch asked for meanwhile included; its end gives both back.
TEST_F(FrameWidgets, ThePixelEditorPutsThePageBarAndTheViewButtonsAsideForItsTime) {
  ge->docKind = 2;
  GtkWidget* pages = geFrameWidget(ge, "pagebar");
  GtkWidget* views = geFrameWidget(ge, "butonbar");
  KvSetButtonBarButton(ge, 0);
  pump(100);
  ASSERT_TRUE(GTK_WIDGET_VISIBLE(pages) && GTK_WIDGET_VISIBLE(views));
  ASSERT_NO_FATAL_FAILURE(startPixelEditor());
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(pages));
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(KvButtonBarButton(views, 1)));
  click(KvButtonBarButton(views, 1));
  EXPECT_TRUE(launched.empty()) << "an insensitive view button sends nothing";
  geActivateButtonBar(ge);
  KelData result = KV_NULL;
  KelData args = KvAddIntToArray(KvMakeArray(1), 0, 3);
  EXPECT_EQ(grSetPresentationMode(ge, args, &result), nullptr);
  KvFreeData(args);
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(KvButtonBarButton(views, 1))) << "a view switch in the editor only disables";
  EXPECT_NE(ge->presView, 3);
  PXshutDown(ge, ge->pxState, 0);
  pump(100);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(pages));
  EXPECT_TRUE(GTK_WIDGET_SENSITIVE(KvButtonBarButton(views, 1)));
}

}  // namespace
