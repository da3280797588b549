// The status line: a caller's text or catalogue message, else the text of the mode,
// read back from the host's status line of the window.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "cvtutl2.h"
#include "gecmds.h"
#include "pxstate.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gehooks.h"
#include "geshell.h"
#include "kvgrhost.h"
#include "kvtext.h"

namespace {

// The record is zeroed and not built by grMainInit, so a test sets just the fields it needs. Its
// own address serves as a non-null window, and a zoomX of 1000 reads as 100.0%. The hooks are
// shared between tests, so TearDown puts the set without an editor back.
class StatusLine : public ::testing::Test {
 protected:
  void SetUp() override {
    geInstallEditorHooks();
    ge.shell = &ge;
    ge.zoomX = 1000;
  }
  void TearDown() override {
    gfree(&ge, ge.statusText);
    geInstallHooks(geNoEditorHooks());
  }
  std::string shown() { return KvLastInfoText(WindowIdFromShellWidget(ge.shell)); }
  GE ge{};
};

}  // namespace

TEST_F(StatusLine, ModeTexts) {
  thing box{};
  box.kind = TEXTBOX;
  TextboxData boxData{};
  box.data = &boxData;
  Point frame[7] = {};
  PixedState colour{};
  // The pixel editor shows this number as whole percent, 1255.0%, whereas a zoomX of 1255 counts
  // tenths and shows as 125.5%.
  colour.resolution = 1255;
  colour.imageFlags = kPxColour;
  struct Case {
    const char* name;
    // A plain function pointer takes lambdas without captures only, so the box, frame and pixel
    // state are handed in as arguments.
    void (*set)(GE&, thing*, Point*, PixedState*);
    const char* text;
  } const cases[] = {
      {"drawing", [](GE&, thing*, Point*, PixedState*) {}, "?t100.0% zoom."},
      {"drawing, zoomed, both snaps",
       [](GE& g, thing*, Point*, PixedState*) { g.zoomX = 1255, g.stateFlags = 0xC0; },
       "?t125.5% zoom: GS and SP On."},
      {"outliner, grid snap", [](GE& g, thing*, Point*, PixedState*) { g.docKind = 2, g.presView = 5, g.stateFlags = 0x40; },
       "?tOutliner: GridSnap(GS) On."},
      {"slide master", [](GE& g, thing*, Point*, PixedState*) { g.docKind = 2, g.presView = 2; },
       "?tSlide Master (100.0%)"},
      {"notes editor, sticky", [](GE& g, thing*, Point*, PixedState*) { g.docKind = 2, g.presView = 7, g.stateFlags = 0x80; },
       "?tNotes Editor (100.0%): SP On."},
      {"slides, sticky", [](GE& g, thing*, Point*, PixedState*) { g.docKind = 2, g.presView = 1, g.stateFlags = 0x80; },
       "?t100.0% zoom: StickyPoints(SP) On."},
      {"slow drag", [](GE& g, thing*, Point*, PixedState*) { g.aidFlags = 0x20; }, "?tDrag to move slowly."},
      {"path, delete", [](GE& g, thing*, Point*, PixedState*) { g.modeFlags = kGeModePath, g.editMode = 2; },
       "?tEditing Path: Delete Mode."},
      {"arc", [](GE& g, thing*, Point*, PixedState*) { g.modeFlags = kGeModePath, g.markedEllipses = 1; }, "?tEditing Arc"},
      {"unbounded text", [](GE& g, thing* t, Point*, PixedState*) { g.activeText = t, g.editMode = 1; },
       "?tEditing Text."},
      {"bounded text",
       [](GE& g, thing* t, Point* f, PixedState*) {
         // A bounder with points is what brings the add mode into the text. The case before has
         // the same editMode 1 but no bounder, and shows plain "Editing Text."
         auto* d = static_cast<TextboxData*>(t->data);
         d->bounder = {7, 0, f, nullptr};
         g.activeText = t, g.editMode = 1;
       },
       "?tEditing Text: Add Mode."},
      {"pixels", [](GE& g, thing*, Point*, PixedState* px) { g.modeFlags = kGeModePixels, g.pxState = px; },
       "?tEditing Pixels (color): 1255.0% zoom."},
  };
  for (const Case& c : cases) {
    GE fresh{};
    fresh.shell = ge.shell;
    fresh.zoomX = 1000;
    // The box's data is shared by all cases, so the bounder is cleared to keep one case's frame
    // out of the next.
    boxData.bounder = path{};
    c.set(fresh, &box, frame, &colour);
    EXPECT_EQ(textMsg(&fresh, nullptr), 0);
    EXPECT_EQ(shown(), c.text) << c.name;
    // Of these modes the pixel editor alone leaves the caller-text flag set, although no caller
    // gave a text.
    EXPECT_EQ(bool(fresh.viewFlags & kGeViewCallerText), std::string(c.name) == "pixels") << c.name;
  }
}

TEST_F(StatusLine, CallerTextsAndMessages) {
  EXPECT_EQ(textMsg(&ge, "?tHello"), 0);
  EXPECT_EQ(shown(), "?tHello");
  EXPECT_TRUE(ge.viewFlags & kGeViewCallerText);

  // The text lies in the document's memory because it is released with gfree. Eight bytes are
  // enough for the six characters and the closing zero.
  ge.statusText = static_cast<char*>(gloc(&ge, 8));
  std::strcpy(ge.statusText, "?tBusy");
  // A null argument falls back to statusText first; the mode's own text is shown when that is null
  // too.
  textMsg(&ge, nullptr);
  EXPECT_EQ(shown(), "?tBusy");

  // The 0x10000 added to the code does not reach the window: the code read back is 23568.
  statMsg(&ge, 0x10000 + 23568, 1);
  EXPECT_EQ(KvLastInfoCode(WindowIdFromShellWidget(ge.shell)), 23568);
  EXPECT_TRUE(ge.viewFlags & kGeViewCallerText);
  // Code 0 drops the caller's text and shows the mode again.
  statMsg(&ge, 0, 0);
  EXPECT_EQ(ge.statusText, nullptr);
  EXPECT_EQ(shown(), "?t100.0% zoom.");
  EXPECT_FALSE(ge.viewFlags & kGeViewCallerText);
}

TEST(StatusLineWithoutWindow, NothingIsShown) {
  GE ge{};
  ge.zoomX = 1000;
  // The address is the one a shell would have, though ge.shell stays null. The text "before" is
  // put there first, so a message that reached this window would show as a change.
  void* const window = &ge;
  KvDirectInfoMessage(WindowIdFromShellWidget(window), "before");
  EXPECT_EQ(textMsg(&ge, "?tHello"), 0);
  EXPECT_EQ(statMsg(&ge, 23568, 1), 0);
  EXPECT_EQ(doBeep(&ge), 0);
  EXPECT_EQ(ge.viewFlags, 0);
  EXPECT_STREQ(KvLastInfoText(WindowIdFromShellWidget(window)), "before");
}

namespace {

struct Fill {
  int x, y, width, height, function, pattern, originX, originY;
  GeClipBox clip;
};
// The device hook is a plain function with nowhere to keep state, so the fills are collected here
// and each check clears them first.
std::vector<Fill> fills;
void recordFill(GE*, void*, int, int x, int y, int width, int height, int function, int pattern, const cmap*, int, int,
                int originX, int originY, const GeClipBox* clip) {
  // The clip box is copied by value, so the record does not depend on the pointer after the call.
  fills.push_back({x, y, width, height, function, pattern, originX, originY, *clip});
}

}  // namespace

// The beep flashes the window: the part of its rectangle in the view, inverted twice.
TEST_F(StatusLine, TheBeepFlashesTheViewTwice) {
  GeDevice device{};
  device.fillRect = recordFill;
  geInstallDevice(device);
  ge.winRect[2] = 5500, ge.winRect[3] = 5200;
  ge.viewX = 60250, ge.viewY = 58500;
  const int32_t view[4] = {100, 200, 5000, 4000};
  std::copy(view, view + 4, ge.viewRect);
  fills.clear();
  statMsg(&ge, 23568, 1);
  // Inverting the same area twice gives back the original pixels, so both fills must agree in
  // every value.
  ASSERT_EQ(fills.size(), 2u);
  for (const Fill& f : fills) {
    EXPECT_EQ(f.function, 10);
    EXPECT_EQ(f.pattern, 0);
    // Both edges belong to the rectangle, so the width is 5000 - 100 + 1 = 4901 and the height
    // 4000 - 200 + 1 = 3801. The clip is likewise 5501 by 5201 for a window of 5500 by 5200.
    EXPECT_EQ(std::vector<int>({f.x, f.y, f.width, f.height}), std::vector<int>({100, 200, 4901, 3801}));
    EXPECT_EQ(std::vector<int>({f.originX, f.originY}), std::vector<int>({60250, 58500}));
    EXPECT_EQ(std::vector<int>({f.clip.x, f.clip.y, f.clip.width, f.clip.height}),
              std::vector<int>({0, 0, 5501, 5201}));
  }
  EXPECT_EQ(std::vector<int>(ge.workRect, ge.workRect + 4), std::vector<int>(ge.winRect, ge.winRect + 4));
  // A rectangle touching the view in one column fills a width of 1; one outside it nothing.
  fills.clear();
  // The view's last column is 5000. A rectangle starting there shares that one column, while one
  // starting at 5001 shares none and never reaches the device.
  const int32_t edge[4] = {5000, 300, 6000, 400}, outside[4] = {5001, 300, 6000, 400};
  geFillArea(&ge, 3, edge, 1, 0, 0);
  geFillArea(&ge, 3, outside, 1, 0, 0);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].width, 1);
  EXPECT_EQ(fills[0].function, 3);
  // Without a window nothing is drawn.
  fills.clear();
  ge.shell = nullptr;
  doBeep(&ge);
  EXPECT_TRUE(fills.empty());
  ge.shell = &ge;
  // The record lives on the test's stack and is not freed as a document, so the fill pattern left
  // in pathAttr is released here and the pointer cleared.
  kvtFreeFillPattern(ge.pathAttr);
  ge.pathAttr = nullptr;
  // An empty device takes recordFill out again, so drawing in later tests does not land in this
  // list.
  geInstallDevice({});
}
