// The mouse entries and the event loop's waits on a document without a window: the
// constraint of a drag, the button that reaches no tool, the click bits, the edges
// beyond the window, and the autosave wait against a set clock.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gecreate.h"
#include "gedoc.h"
#include "geloop.h"
#include "gemarks.h"
#include "gecmdstatus.h"
#include "gemenu.h"
#include "grmacro.h"
#include "gemouse.h"
#include "genotice.h"
#include "gepage.h"
#include "geshell.h"
#include "kvbuiltins.h"
#include "kvmsgq.h"
#include "kvtaskmem.h"
#include "ofutil.h"
#include "pxstate.h"
#include "toolsfixture.h"

namespace {

class Mouse : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    ge->ev.autoScroll = ge->ev.autoScrollRest = 32767;
  }
  void TearDown() override {
    KvFlushMessages(kTask);
    KvSetTimeVal(0);
    ToolsTest::TearDown();
  }
  GeMouse at(int x, int y, uint8_t flags = kGeMouseWindow | kGeMouseButton1) { return {{x, y}, flags}; }
};

TEST_F(Mouse, TheConstrainKeyHoldsALineToItsLongerAxis) {
  const struct {
    int dx, dy;
    bool horizontal;
  } cases[] = {{30, 10, true}, {10, 30, false}, {20, 20, false}, {-40, 5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dx * 1000 + c.dy);
    ge->tool = 2;
    const uint8_t keys = kGeMouseWindow | kGeMouseButton1 | kGeMouseConstrain;
    GeMouse down = at(1000, 1000, keys);
    EXPECT_EQ(doMouseDown1(ge, &down), 1);
    ge->dragStart = ge->dragPoint;
    GeMouse move = at(1000 + c.dx, 1000 + c.dy, keys);
    doMouseMove(ge, &move);
    if (c.horizontal) {
      EXPECT_EQ(ge->dragPoint.y, 1000);
      EXPECT_EQ(ge->dragPoint.x, 1000 + c.dx);
    } else {
      EXPECT_EQ(ge->dragPoint.x, 1000);
      EXPECT_EQ(ge->dragPoint.y, 1000 + c.dy);
    }
  }
}

// The pixel editor's line keeps to the axis the pointer strays from least; other
// pixel tools and a free pointer go where they are.
TEST_F(Mouse, ThePixelLineKeepsToItsAxis) {
  const struct {
    int tool, dx, dy;
    bool constrain;
    int x, y;
  } cases[] = {{20006, 30, 10, true, 130, 100}, {20006, 10, 30, true, 100, 130}, {20006, 30, 10, false, 130, 110},
               {20007, 30, 10, true, 130, 110}};
  for (const auto& c : cases) {
    ge->tool = c.tool;
    const uint8_t keys = kGeMouseWindow | kGeMouseButton1 | (c.constrain ? kGeMouseConstrain : 0);
    GeMouse down = at(100, 100, keys);
    pxConstrainMouse(ge, &down, 1);
    GeMouse move = at(100 + c.dx, 100 + c.dy, keys);
    pxConstrainMouse(ge, &move, 0);
    EXPECT_EQ(move.at.x, c.x) << c.tool << " " << c.dx;
    EXPECT_EQ(move.at.y, c.y) << c.tool << " " << c.dx;
  }
}

TEST_F(Mouse, ButtonTwoAloneIsReportedAtItsReleaseAsAPaste) {
  ge->tool = 4;
  GeMouse down = at(100, 100, kGeMouseWindow | kGeMouseButton2);
  EXPECT_EQ(getSelectType(ge, &down), 5);
  EXPECT_EQ(doMouseDown1(ge, &down), 15);
  GeMouse up = at(200, 200, kGeMouseWindow | kGeMouseButton2);
  EXPECT_EQ(doMouseUp(ge, &up), 15);
  int32_t kind = 0;
  int32_t body[263] = {};
  size_t length = 0;
  ASSERT_EQ(KvTimedGetMessage(kTask, 0, &kind, body, sizeof body, &length), 1);
  EXPECT_EQ(kind, 184);
  EXPECT_EQ(length, sizeof body);
  EXPECT_EQ(body[0], 2);
  EXPECT_EQ(body[262], 0);
}

TEST_F(Mouse, SelectTypesAndClickBits) {
  const struct {
    uint8_t flags;
    int type;
  } types[] = {{0, 1}, {kGeMouseButton2, 5}, {kGeMouseButton1, 2}, {kGeMouseButton1 | kGeMouseShift, 3},
               {kGeMouseButton1 | kGeMouseConstrain, 4}, {kGeMouseButton1 | kGeMouseShift | kGeMouseConstrain, 2}};
  for (const auto& t : types) {
    GeMouse m = at(0, 0, t.flags);
    EXPECT_EQ(getSelectType(ge, &m), t.type) << int(t.flags);
  }
  ge->tool = 4;
  GeMouse down = at(10, 10);
  doMouseDown2(ge, &down);
  EXPECT_EQ(ge->ev.clicks & 7, 1);
  doMouseDown4(ge, &down);
  EXPECT_EQ(ge->ev.clicks & 7, 4);
  GeMouse move = at(20, 20);
  doMouseMove(ge, &move);
  EXPECT_EQ(ge->ev.clicks & 7, 0);
}

TEST_F(Mouse, EdgesBeyondTheWindowScrollOrClampByTool) {
  ge->tool = 4;  // a scrolling tool
  GeMouse left = at(-50, 500);
  grMouseCheckEdges(ge, &left);
  EXPECT_EQ(ge->ev.edges, 8);
  GeMouse below = at(500, 10050);
  grMouseCheckEdges(ge, &below);
  EXPECT_EQ(ge->ev.edges, 1);
  ge->tool = 1;  // the text tool is bounded: clamped instead
  GeMouse text = at(-50, 500);
  grMouseCheckEdges(ge, &text);
  EXPECT_EQ(ge->ev.edges, 0);
  EXPECT_EQ(text.at.x, 0);
  EXPECT_EQ(ge->ev.autoScroll, 32767);
}

// The zoom tool through the shell's own entries: a drag zooms in on its rectangle, a
// click without motion zooms out by half.
TEST_F(Mouse, AZoomToolDragZoomsInAndAClickZoomsOut) {
  ge->visibleW = ge->visibleH = 10000;
  auto gesture = [&](Point from, Point to) {
    ge->tool = 12;
    GeMouse down = at(from.x, from.y);
    doMouseDown1(ge, &down);
    geHandleMouseDown(ge, 0);
    if (to.x != from.x || to.y != from.y) {
      GeMouse move = at(to.x, to.y);
      doMouseMove(ge, &move);
      geHandleMouseMove(ge, 1);
    }
    GeMouse up = at(to.x, to.y, kGeMouseWindow);
    doMouseUp(ge, &up);
    geHandleMouseUp(ge, 2);
  };
  gesture({1000, 1000}, {3500, 3500});
  EXPECT_GT(ge->zoomX, 1000);
  EXPECT_EQ(ge->zoomX, ge->zoomY);
  const int32_t in = ge->zoomX;
  gesture({2000, 2000}, {2000, 2000});
  EXPECT_EQ(ge->zoomX, in / 2);
}

// A menu command starts the macro its message names, once; a blank name starts none.
int menuRuns = 0;
KelData menuMacro(KelData) {
  menuRuns++;
  return KV_NULL;
}
const KelBuiltin kMenuMacro[] = {{"GR_TEST_MENU@", menuMacro}};

TEST_F(Mouse, AMenuCommandStartsTheMacroItNames) {
  KelRegisterBuiltins(kMenuMacro);
  menuRuns = 0;
  auto menu = [&](const char* name) {
    GeEventRec ev{};
    ev.type = kGeMesMenu;
    std::memset(ev.body, 'x', sizeof ev.body);  // no zero after a name as long as the body
    std::memcpy(ev.body, name, std::strlen(name) + 1);
    ev.size = kGeMesBody;
    geDispatch(ge, &ev);
  };
  menu("GR_TEST_MENU@");
  EXPECT_EQ(menuRuns, 1);
  menu(" ");
  menu("");
  EXPECT_EQ(menuRuns, 1);
  // A name as long as the body stops at its end.
  GeEventRec full{};
  full.type = kGeMesMenu;
  std::memset(full.body, 'x', sizeof full.body);
  full.size = sizeof full.body + 100;
  geDispatch(ge, &full);
  EXPECT_EQ(menuRuns, 1);
}

TEST_F(Mouse, TheAutosaveWaitIsNeverBelow32767Milliseconds) {
  KvSetTimeVal(100000);
  ge->textFlags |= kGeAutosaveSet;
  ge->taskFlags |= kGeAutosaveDue;
  ge->autosaveInterval = 60;
  GeEventRec& ev = ge->ev;
  ev.kind = 15;
  ev.timeout = 60000;
  const struct {
    int secondsLeft;
    int32_t wait;
  } cases[] = {{10, 32767}, {50, 50000}, {59, 59000}};
  for (const auto& c : cases) {
    ge->lastBackupTime = 100000 - 60 + c.secondsLeft;
    ge_set_autosave_timer(ge, &ev);
    EXPECT_EQ(ev.autosaveTimeout, c.wait) << c.secondsLeft;
  }
  // A held button (a move was the last event) or a pending scroll step: no autosave.
  ev.kind = 2;
  EXPECT_FALSE(ge_need_autosave(ge, &ev));
  ev.kind = 15;
  ev.savedEdges = 8;
  EXPECT_FALSE(ge_need_autosave(ge, &ev));
  ev.savedEdges = 0;
  EXPECT_TRUE(ge_need_autosave(ge, &ev));
  ge->lastBackupTime = 100000 - 61;
  EXPECT_TRUE(ge_autosave_timer_expired(ge));
}

}  // namespace

namespace {

using Menu = Mouse;

bool hasLabel(const GeRmMenu& m, const char* label) {
  for (const std::string& l : m.labels)
    if (l == label) return true;
  return false;
}

TEST_F(Menu, TheRightMouseMenuFollowsTheSelection) {
  GeRmMenu m = geBuildRightMouseMenu(ge);
  ASSERT_EQ(m.labels.size(), 5u);
  EXPECT_EQ(m.labels[1], "Edit");
  EXPECT_EQ(m.enabled[1], 0);
  EXPECT_EQ(m.enabled[4], 1);  // Paste
  thing* r = onPage(box(RECTANGLE, 0, 0, 1000, 1000));
  static_cast<RectData*>(r->data)->radiusX = 100;  // rounded, without text
  markPart(ge, r, 1, 0);
  m = geBuildRightMouseMenu(ge);
  EXPECT_TRUE(hasLabel(m, "Edit Rectangle..."));
  EXPECT_TRUE(hasLabel(m, "Edit Sides"));
  thing* e = onPage(box(ELLIPSE, 2000, 0, 3000, 1000));
  markPart(ge, e, 1, 0);
  m = geBuildRightMouseMenu(ge);
  EXPECT_TRUE(hasLabel(m, "Group"));
  EXPECT_TRUE(hasLabel(m, "Combine"));
  ge->modeFlags |= kGeModePixels;
  m = geBuildRightMouseMenu(ge);
  EXPECT_EQ(m.labels[0], "End Pixel Editing");
  ge->modeFlags &= uint8_t(~kGeModePixels);
}

TEST_F(Menu, TheZoomLabel) {
  const struct {
    int zoom;
    const char* label;
  } cases[] = {{1000, "100%"}, {250, "25%"}, {8000, "800%"}, {330, "Custom"}};
  for (const auto& c : cases) {
    ge->zoomX = ge->zoomY = c.zoom;
    EXPECT_EQ(geZoomLabel(ge), c.label);
    EXPECT_EQ(geInCustomZoom(ge), std::string(c.label) == "Custom");
  }
  ge->zoomToFit = 1;
  EXPECT_EQ(geZoomLabel(ge), "To Fit");
  EXPECT_EQ(geInCustomZoom(ge), 0);
}

}  // namespace

namespace {

using Notices = Mouse;

thing* embedded(GE* ge, int index) {
  ThingAttr a = ge->defAttr;
  thing* t = makeThing(ge, INSET, &a);
  auto* d = static_cast<InsetData*>(t->data);
  d->flags = (2 << 6) | kInsetOpen;
  d->index = index;
  d->area = {0, 0, 100, 100};
  return t;
}

TEST_F(Notices, AClosedFileClearsTheOpenBitOnEveryPage) {
  ge->fileRec.path = geCopyText(ge, "/tmp/kvge-notice-doc.kg");
  for (int i = 0; i < 2; i++) {
    Embed* e = geGrowTable(ge, ge->embeds, ge->embedCount);
    e->link.name = geCopyText(ge, "PART DATA");
    e->tempFile = geCopyText(ge, "/tmp/kvge-notice-part.kv");
  }
  thing* first = embedded(ge, 0);
  tAddToPaintList(ge, first, -1, 1);
  ASSERT_GE(gAppendPage(ge), 0);
  thing* second = embedded(ge, 1);
  addToPage(ge, &ge->pages[ge->pageCount - 1], second, 0);
  // A notice on the document's own file changes nothing.
  GeFileNotice own{6, "/tmp/kvge-notice-doc.kg"};
  doSCAC(ge, &own);
  EXPECT_TRUE(static_cast<InsetData*>(first->data)->flags & kInsetOpen);
  GeFileNotice closed{6, "/tmp/kvge-notice-part.kv"};
  doSCAC(ge, &closed);
  EXPECT_FALSE(static_cast<InsetData*>(first->data)->flags & kInsetOpen);
  EXPECT_FALSE(static_cast<InsetData*>(second->data)->flags & kInsetOpen);
  // The temporary file is forgotten; the data stays.
  EXPECT_EQ(ge->embeds[0].tempFile, nullptr);
  EXPECT_EQ(ge->embeds[1].tempFile, nullptr);
  EXPECT_STREQ(ge->embeds[0].link.name, "PART DATA");
  GeFileNotice opened{18, "/tmp/kvge-notice-part.kv"};
  doSCAC(ge, &opened);  // the entries no longer name the file
  EXPECT_FALSE(static_cast<InsetData*>(first->data)->flags & kInsetOpen);
}

}  // namespace

namespace {

using CommandStatus = Mouse;

TEST_F(CommandStatus, CommandStatusAndLabels) {
  const int start = GEKelMacroId(0);
  int type = 99;
  // Another module's command (a negative code) is enabled, with a plain type.
  EXPECT_EQ(ge_cmd_status(ge, nullptr, -1, &type, start - 5, nullptr, 0), 0);
  EXPECT_EQ(type, 0);
  char label[64] = "";
  ge->zoomX = ge->zoomY = 330;
  EXPECT_EQ(ge_cmd_status(ge, "%Zoom%", -1, &type, -1, label, sizeof label), 8);
  EXPECT_STREQ(label, "Custom");
  // The zoom menu's 33% is chosen, the custom entry too.
  EXPECT_EQ(ge_cmd_status(ge, nullptr, -1, &type, start + 30, nullptr, 0), 5);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(ge_cmd_status(ge, nullptr, -1, &type, start + 831, nullptr, 0), 5);
  EXPECT_EQ(ge_cmd_status(ge, "%Nothing%", -1, &type, -1, label, sizeof label), 0);
  const struct {
    int code, status;
  } cases[] = {{10, 7}, {12, 6}, {136, 6}, {71, 1}, {42, 1}, {106, 2}, {832, 6}, {999, 0}};
  for (const auto& c : cases) EXPECT_EQ(geCommandCodeStatus(ge, c.code), c.status) << c.code;
  // In the pixel editor the zoom entries follow its cells: 14 pels a cell is 1400 %.
  PixedState px{};
  px.resolution = 1400;
  ge->pxState = &px;
  ge->modeFlags |= kGeModePixels;
  EXPECT_EQ(geCommandCodeStatus(ge, 10), 5);
  EXPECT_EQ(geCommandCodeStatus(ge, 14), 4);
  px.resolution = 1000;
  EXPECT_EQ(geCommandCodeStatus(ge, 14), 5);
  EXPECT_EQ(geCommandCodeStatus(ge, 10), 4);
  ge->modeFlags &= ~kGeModePixels;
  ge->pxState = nullptr;
  // The cache follows the refresh key: the selection counts of a new key.
  thing* r = onPage(box(RECTANGLE, 0, 0, 1000, 1000));
  markPart(ge, r, 1, 0);
  EXPECT_EQ(ge_cmd_status(ge, nullptr, 7, &type, start + 71, nullptr, 0), 0);
  EXPECT_EQ(ge_cmd_status(ge, nullptr, 7, &type, start + 730, nullptr, 0), 0);
}

// Rows of the selection: fitting text to a path wants a free text box and one other
// thing; grouping two; the outline view offers neither pages nor their marks.
TEST_F(CommandStatus, RowsOfTheSelectionAndOfTheOutlineView) {
  thing* text = makeThing(ge, TEXTBOX, &ge->curAttr);  // a free text: no frame
  tAddToPaintList(ge, text, -1, 0);
  thing* line = onPage(box(POLYLINE, 0, 0, 1000, 1000));
  markPart(ge, line, 1, 0);
  EXPECT_EQ(geCommandCodeStatus(ge, 144), 1) << "one marked";
  EXPECT_EQ(geCommandCodeStatus(ge, 225), 1);
  markPart(ge, text, 1, 0);
  const struct {
    int code, status;
  } marked[] = {{144, 0}, {146, 0}, {225, 0}, {731, 0}, {632, 1}, {834, 6}, {717, 6}};
  for (const auto& c : marked) EXPECT_EQ(geCommandCodeStatus(ge, c.code), c.status) << c.code;
  ge->docKind = 2;
  ge->presView = 5;
  const struct {
    int code, status;
  } outline[] = {{717, 6}, {10, 6}, {24, 5}, {703, 3}, {704, 2}, {678, 5}, {670, 4}, {799, 0}, {860, 1}, {999, 0}};
  for (const auto& c : outline) EXPECT_EQ(geCommandCodeStatus(ge, c.code), c.status) << c.code;
  ge->presView = 1;
  EXPECT_EQ(geCommandCodeStatus(ge, 717), 3) << "the page's bit 6 off";
  EXPECT_EQ(geCommandCodeStatus(ge, 834), 1) << "no text being edited";
  ge->docKind = 0;
}

}  // namespace

namespace {

using Autosave = Mouse;

TEST_F(Autosave, OneTimeOutWritesTheBackupOnceForItsOwnerOnly) {
  char dir[] = "/tmp/kvgeautoXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string doc = std::string(dir) + "/drawing.kg", backup = doc + ".bak";
  ge->fileRec.path = geCopyText(ge, doc.c_str());
  onPage(box(RECTANGLE, 0, 0, 1000, 1000));
  KvSetTimeVal(200000);
  ge->textFlags |= kGeAutosaveSet;
  ge->taskFlags |= kGeAutosaveDue;
  ge->autosaveInterval = 60;
  ge->lastBackupTime = 200000 - 61;
  ge->ev.kind = 15;
  EXPECT_EQ(ge_autosave(ge, &ge->ev), 1);
  struct stat st {};
  ASSERT_EQ(stat(backup.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ge->lastBackupTime, 200000);
  EXPECT_FALSE(ge->taskFlags & kGeAutosaveDue);
  // Nothing changed since: the next time-out writes nothing, even when due again.
  KvSetTimeVal(200100);
  EXPECT_EQ(ge_autosave(ge, &ge->ev), 0);
  std::remove(backup.c_str());
  rmdir(dir);
}

}  // namespace
