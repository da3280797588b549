// The outline view in a window of a private X server: the slides' texts beside their
// icons, fold controls and bullets as the screen shows them (grabbed with xwd and read
// through netpbm), and keys and clicks sent with xdotool reaching the window's own
// event dispatch, which change the slides.
#include <gtest/gtest.h>
#include <unistd.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cmaps.h"
#include "commandoutput.h"
#include "cvt_text.h"
#include "cvtutl2.h"
#include "fontlayer.h"
#include "gecmds.h"
#include "gedevice.h"
#include "gedraw.h"
#include "geframe.h"
#include "geoutline.h"
#include "geshell.h"
#include "getextedit.h"
#include "grargs.h"
#include "gewindow.h"
#include "grattrkel.h"
#include "grmacro.h"
#include "grpresentation.h"
#include "kvfontsetup.h"
#include "kvwindow.h"
#include "suitedirs.h"

// Last: it brings Xlib's macros, which would clash with the names above.
#include "gewindowfixture.h"

namespace {

KelData str(const std::string& s) { return KvMakeStrData(int(s.size()), s.c_str()); }

// The host's translation of the window's keys and buttons, handed to the graphic's
// event dispatch as the task receives them.
gboolean forward(GtkWidget*, GdkEvent* event, gpointer data) {
  KvXEvent e{};
  switch (event->type) {
    case GDK_KEY_PRESS:
      e.type = KV_EV_KEY_PRESS;
      e.keyval = int32_t(event->key.keyval), e.state = int32_t(event->key.state);
      break;
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
      e.type = event->type == GDK_BUTTON_PRESS ? KV_EV_BUTTON_PRESS : KV_EV_BUTTON_RELEASE;
      e.x = int32_t(event->button.x), e.y = int32_t(event->button.y);
      e.button = int32_t(event->button.button), e.state = int32_t(event->button.state);
      e.time = event->button.time;
      break;
    default: return FALSE;
  }
  GeEventRec ev{};
  ev.size = sizeof e;
  std::memcpy(ev.body, &e, sizeof e);
  geWindowEvent(static_cast<GE*>(data), &ev);
  return TRUE;
}

class OutlineWindow : public PresentationTest {
 protected:
  static constexpr int kTask = 48;
  OutlineWindow() : PresentationTest(kTask, "groutlinewin") {}
  static void SetUpTestSuite() {
    if (!gdk_display_get_default()) kvtesting::UseOwnDisplay();
  }
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (CommandOutput("command -v xdotool").empty()) GTEST_SKIP() << "no xdotool";
    PresentationTest::SetUp();
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    setenv("HOME", "/nonexistent-home", 1);
    ASSERT_EQ(KvHostFontSetup(), 1);
    geInstallEditorHooks();
    grDeviceInit(ge);
    ASSERT_TRUE(geOpenWindow(ge, 800, 600));
    GtkWidget* window = static_cast<GtkWidget*>(ge->shell);
    gtk_widget_add_events(static_cast<GtkWidget*>(ge->workWidget), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(window, "key-press-event", G_CALLBACK(forward), ge);
    g_signal_connect(ge->workWidget, "button-press-event", G_CALLBACK(forward), ge);
    g_signal_connect(ge->workWidget, "button-release-event", G_CALLBACK(forward), ge);
    xid = std::to_string(GDK_WINDOW_XID(window->window));
  }
  void TearDown() override {
    if (ge && ge->shell) geCloseWindow(ge);
    if (ge) PresentationTest::TearDown();
  }
  void load(const std::string& outline) {
    const std::string path = dir + "/outline.txt";
    std::ofstream(path, std::ios::binary) << outline;
    call(grLoadOutline, arr({str(path)}));
    grSwitchPresentationMode(ge, 5);
    ASSERT_NE(ge->viewList, nullptr);
    drawScreen(ge);
    settle();
    // The exposure the first grab brings redraws the view before any picture counts.
    awaitFirstGrabsExposure(ge, ::testing::TempDir() + std::to_string(getpid()) + "_groutline_first.png");
  }
  // The window's events handled until none wait.
  void settle() {
    for (int i = 0; i < 10; i++) {
      geFlushDisplay();
      // A round trip: what xdotool made the server send has reached this connection.
      gdk_display_sync(gdk_display_get_default());
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      while (gtk_events_pending()) gtk_main_iteration();
    }
  }
  void key(const std::string& name) {
    CommandOutput("xdotool windowfocus --sync " + xid + " key --window " + xid + " " + name + " 2>/dev/null");
    settle();
  }
  // A click at a document point, through the pointer.
  void click(Point at) {
    const int x = int(int64_t(geDocToViewX(ge, at.x)) * 3 / 40), y = int(int64_t(geDocToViewY(ge, at.y)) * 3 / 40);
    const std::string work = std::to_string(GDK_WINDOW_XID(static_cast<GtkWidget*>(ge->workWidget)->window));
    CommandOutput("xdotool mousemove --window " + work + " " + std::to_string(x) + " " + std::to_string(y) +
                  " click 1 2>/dev/null");
    settle();
  }
  Picture screen(const std::string& name) {
    drawScreen(ge);
    return grabGraphicWindow(ge, ::testing::TempDir() + std::to_string(getpid()) + "_groutline_" + name + ".png");
  }
  // The slides' titles.
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (int p = 0; p < ge->pageCount; p++) {
      std::string s;
      for (int i = 0; i < ge->tmpl->segmentCount; i++) {
        const OutlineSegment& seg = ge->tmpl->segments[i];
        if (seg.page != p || seg.kind != 0 || !seg.placeholder) continue;
        const TemplateData* td = gePlaceholder(seg.placeholder);
        const auto* box = td && td->part ? static_cast<const TextboxData*>(td->part->data) : nullptr;
        for (int r = 0; box && r < box->childCount; r++) {
          const auto* run = static_cast<const TextData*>(box->children[r]->data);
          for (int k = 0; k < run->length; k++) s += char(run->chars[k]);
        }
      }
      out.push_back(s);
    }
    return out;
  }
  int segment(int page, int nth) {
    for (int s = 0; s < ge->tmpl->segmentCount; s++)
      if (ge->tmpl->segments[s].page == page) return s + nth;
    return -1;
  }
  std::string xid;
};

// A pixel of a document point.
int px(const GE* ge, int32_t x) { return int(int64_t(geDocToViewX(ge, x)) * 3 / 40); }
int py(const GE* ge, int32_t y) { return int(int64_t(geDocToViewY(ge, y)) * 3 / 40); }
// A pixel of the picture; magenta outside it, which is neither dark nor white.
unsigned at(const Picture& p, int x, int y) { return x >= 0 && y >= 0 && x < p.width && y < p.height ? p.at(x, y) : 0xFF00FFu; }
bool dark(unsigned rgb) { return (rgb & 0xFF) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60 && ((rgb >> 16) & 0xFF) < 0x60; }

TEST_F(OutlineWindow, TheMarkersAndTextStandWhereTheViewPutsThem) {
  load("Intro\n\tfirst point\n\t\tdeeper\nSecond slide\n\tpoint\n");
  const Picture p = screen("view");
  ASSERT_EQ(p.width, 800);
  const GroupData* g = geMembers(&ge->viewList->group);
  int icons = 0, bullets = 0;
  for (int i = 1; i < g->count; i++) {
    const auto* d = static_cast<const InsetData*>(g->members[i]->data);
    const int self = (d->flags >> 6) & 7;
    const Extent& a = d->area;
    const int x0 = px(ge, a.left), x1 = px(ge, a.right), y0 = py(ge, a.top), y1 = py(ge, a.bottom);
    EXPECT_GE(y0, 0) << "marker " << i << " lies inside the window";
    if (self == 4) {
      // A frame around a white slide whose title block is grey.
      EXPECT_TRUE(dark(at(p, x0 + 1, (y0 + y1) / 2))) << "icon frame " << i;
      EXPECT_EQ(at(p, x0 + 4, (y0 + y1) / 2), 0xFFFFFFu) << "icon inside " << i;
      EXPECT_EQ(at(p, (x0 + x1) / 2, y0 + (y1 - y0) / 5), 0xBFBFBFu) << "title block " << i;
      icons++;
    } else if (self == 5) {
      // Bullets of empty texts share their line with the title's icon; those of
      // lists are checked.
      const OutlineSegment& seg = ge->tmpl->segments[d->index];
      if (seg.end == seg.start) continue;
      EXPECT_TRUE(dark(at(p, x0 + 1, (y0 + y1) / 2))) << "bullet edge " << i;
      EXPECT_EQ(at(p, (x0 + x1) / 2, (y0 + y1) / 2), 0xFFFFFFu) << "hollow bullet " << i;
      bullets++;
    } else if (self == 6) {
      EXPECT_TRUE(dark(at(p, (x0 + x1) / 2, (y0 + y1) / 2))) << "minus of the fold control " << i;
    }
  }
  EXPECT_EQ(icons, 3);
  EXPECT_EQ(bullets, 2);
  // The text's ink stands right of the markers, on the title lines.
  const Extent& text = ge->tmpl->outlineText->extent;
  int ink = 0;
  for (int y = py(ge, text.top); y < std::min(p.height, py(ge, text.bottom)); y++)
    for (int x = px(ge, text.left); x < std::min(p.width, px(ge, text.right)); x++) ink += dark(at(p, x, y));
  EXPECT_GT(ink, 200);
  for (int x = 0; x < px(ge, ge->pageOriginX + 400); x++) EXPECT_FALSE(dark(at(p, x, py(ge, text.top) + 5))) << x;
}

TEST_F(OutlineWindow, KeysAndClicksEditTheSlides) {
  load("Intro\n\tpoint\n\t\t\t\tdeepest\nSecond slide\n\tlast\n");
  // A click after "Second" in its title, then Return: " slide" titles a new slide.
  // The segments are copied: a click or a key rebuilds the table they stand in.
  const OutlineSegment second = ge->tmpl->segments[segment(2, 0)];
  Point at{};
  ASSERT_NE(ge->outlineEdit, nullptr);
  geGetCursorPos(ge, ge->outlineEdit->text, second.start + 6, &at);
  click(Point{at.x, at.y - 100});
  ASSERT_EQ(ge->textCursor[2], second.start + 6) << "the click put the cursor after \"Second\"";
  key("Return");
  EXPECT_EQ(titles(), (std::vector<std::string>{"", "Intro", "Second", " slide"}));
  screen("split");
  // Tab on the level-4 paragraph changes nothing.
  const OutlineSegment list = ge->tmpl->segments[segment(1, 1)];
  ge->textCursor[2] = ge->textCursor[3] = list.start + 8;
  geOutlineUpdateCursorInfo(ge, ge->textCursor[2]);
  const int pages = ge->pageCount;
  key("Tab");
  EXPECT_EQ(ge->pageCount, pages);
  EXPECT_EQ(titles(), (std::vector<std::string>{"", "Intro", "Second", " slide"}));
  // Shift+Tab on "point" (level 0): it titles a slide of its own after Intro, with
  // the deeper paragraph as its list.
  ge->textCursor[2] = ge->textCursor[3] = ge->tmpl->segments[segment(1, 1)].start + 1;
  geOutlineUpdateCursorInfo(ge, ge->textCursor[2]);
  key("shift+Tab");
  EXPECT_EQ(titles(), (std::vector<std::string>{"", "Intro", "point", "Second", " slide"}));
  // Typing goes into the slide under the cursor.
  ge->textCursor[2] = ge->textCursor[3] = ge->tmpl->segments[segment(1, 0)].end;
  geOutlineUpdateCursorInfo(ge, ge->textCursor[2]);
  key("x y");
  EXPECT_EQ(titles()[1], "Introxy");
  EXPECT_EQ(ge->textCursor[2], ge->tmpl->segments[segment(1, 0)].end) << "the cursor follows the typing";
  screen("edited");
}

// The cursor is drawn at its character and as tall as its text: inside a title, at
// the end of a title and at the end of a list line (where the line break carries the
// step to the next line), against the view with the cursor on the first title.
TEST_F(OutlineWindow, TheCursorStandsAtItsCharacter) {
  load("Intro\n\tfirst point\nSecond slide\n\tpoint\n");
  ASSERT_NE(ge->outlineEdit, nullptr);
  const auto place = [&](int index) {
    ge->textCursor[2] = ge->textCursor[3] = index;
    geOutlineUpdateCursorInfo(ge, index);
  };
  const auto pixel = [&](int index) {
    Point q{};
    geGetCursorPos(ge, ge->outlineEdit->text, index, &q);
    return std::pair{px(ge, q.x), py(ge, q.y)};
  };
  place(ge->tmpl->segments[segment(1, 0)].start);
  const Picture reference = screen("cursor_reference");
  const OutlineSegment second = ge->tmpl->segments[segment(2, 0)];
  const OutlineSegment list = ge->tmpl->segments[segment(1, 1)];
  struct Case {
    const char* name;
    int index;
    int left, right, baseLine;  // the columns the cursor may take, its line's base
    int height;                 // the text's height in pixels
  };
  const auto [midX, midY] = pixel(second.start + 6);
  const auto [titleLastX, titleY] = pixel(second.end - 1);
  const auto [listLastX, listY] = pixel(list.end - 1);
  const Case cases[] = {
      {"inside the title", second.start + 6, midX - 2, midX + 2, midY, 23},
      {"at the title's end", second.end, titleLastX + 3, titleLastX + 20, titleY, 23},
      {"at the list line's end", list.end, listLastX + 3, listLastX + 16, listY, 17},
  };
  for (const Case& c : cases) {
    place(c.index);
    const Picture shown = screen("cursor");
    ASSERT_EQ(shown.width, reference.width);
    int inPlace = 0, elsewhere = 0, top = shown.height, bottom = -1;
    for (int y = 0; y < shown.height; y++)
      for (int x = 0; x < shown.width; x++) {
        if (shown.at(x, y) == reference.at(x, y) || !dark(shown.at(x, y))) continue;
        if (x >= c.left && x <= c.right && y > c.baseLine - 2 * c.height && y < c.baseLine + c.height) {
          inPlace++;
          top = std::min(top, y), bottom = std::max(bottom, y);
        } else {
          elsewhere++;
        }
      }
    EXPECT_GT(inPlace, 3) << c.name;
    EXPECT_EQ(elsewhere, 0) << c.name;
    EXPECT_NEAR(bottom - top + 1, c.height, 3) << c.name;
  }
}


// A style and a colour given to a title through the outline's selection: the title
// shows bolder at once and in black, and in its red once the outline shows colours.
TEST_F(OutlineWindow, AStyledTitleShowsBoldAndInItsColourWhenColoursAreShown) {
  load("Intro\n\tpoint\nSecond slide\n");
  const OutlineSegment title = ge->tmpl->segments[segment(1, 0)];
  const OutlineSegment list = ge->tmpl->segments[segment(1, 1)];
  // The bands of the title's and the list's lines, in pixels.
  Point a{}, b{};
  geGetCursorPos(ge, ge->outlineEdit->text, title.start, &a);
  geGetCursorPos(ge, ge->outlineEdit->text, list.start + 1, &b);
  const int titleBase = py(ge, a.y), listBase = py(ge, b.y);
  const auto count = [&](const Picture& p, int base, bool (*is)(unsigned)) {
    int n = 0;
    for (int y = base - 25; y <= base + 3; y++)
      for (int x = px(ge, ge->pageOriginX + 2200); x < p.width; x++) n += is(at(p, x, y));
    return n;
  };
  const auto red = [](unsigned c) { return ((c >> 16) & 0xFF) > 0xB0 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60; };
  const Picture plain = screen("plain");
  ge->textCursor[3] = title.start, ge->textCursor[2] = title.end;
  ThingAttr look{};
  taSet(look, TA_BOLD, 1);
  taSet(look, TA_FILL_FG, getColormapEntryByName(ge, &ge->cmaps[0], "Red"));
  SetAttrsForKel(ge, &look);
  const Picture bold = screen("bold");
  EXPECT_GT(count(bold, titleBase, dark), count(plain, titleBase, dark) * 11 / 10) << "bolder strokes";
  EXPECT_EQ(count(bold, titleBase, red), 0) << "black while colours are not shown";
  call(grOutlineColor, arr({KvMakeIntData(1)}));
  const Picture coloured = screen("coloured");
  EXPECT_GT(count(coloured, titleBase, red), 50);
  EXPECT_EQ(count(coloured, listBase, red), 0) << "the list keeps its colour";
  EXPECT_GT(count(coloured, listBase, dark), 20);
}
}  // namespace
