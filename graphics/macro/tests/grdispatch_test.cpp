// The graphics built-in and the window's macro messages: argument checks, the code
// table and the slide sorter's guard, the three replies, and the shared helpers.
#include <gtest/gtest.h>

#include <string>

#include "gecmds.h"
#include "geedit.h"
#include "grargs.h"
#include "gemarks.h"
#include "gepage.h"
#include "gesel.h"
#include "grgfx.h"
#include "grmacro.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvmsgcat.h"
#include "kvtasks.h"
#include "toolsfixture.h"

namespace {

KelData num(int v) { return KvMakeIntData(v); }

// The text of the error the built-in raises, empty for none; the arguments are freed.
std::string raised(KelData args) {
  std::string text;
  try {
    EXPECT_EQ(KelbGraphicFuncs(args), 0);
  } catch (const KelMacroError& e) {
    EXPECT_EQ(e.code, 4135);
    text = e.text;
  }
  KvFreeData(args);
  return text;
}

// A window-less document of the tools' tests, outside the graphic table.
using Dispatch = ToolsTest;

TEST(GraphicsBuiltin, ArgumentErrorsNameTheirMessages) {
  EXPECT_EQ(raised(arr({num(7002)})), KvGetStr(23620));
  EXPECT_EQ(raised(arr({num(7002), KV_NULL})), KvGetStr(23620));
  EXPECT_EQ(raised(KV_NULL), KvGetStr(23620));
  EXPECT_EQ(raised(arr({KV_NULL, KV_NULL, KV_NULL})), KvGetStr(23619));
  EXPECT_EQ(raised(arr({num(7002), num(987654), KV_NULL})), KvGetStr(23623));
  GE* ge = nullptr;
  const int id = GrCreateGFX(44, 0);
  int position = -1;
  ASSERT_EQ(GrRetrieveGFX(id, &position, &ge), 0);
  grEmptyGraphic(ge);  // the entry stays, its graphic freed
  EXPECT_EQ(raised(arr({num(7002), num(id), KV_NULL})), KvGetStr(23618));
  GrFreeGFX(ge, position);
  KvTaskFreeMemory(44);
}

TEST(GraphicsBuiltin, AResultComesBackAndANullHandleIsTheWindowsGraphic) {
  const int id = GrCreateGFX(45, 1);  // a main graphic registers itself with its task
  GE* ge = KvGetGFXfromUID(id);
  ASSERT_NE(ge, nullptr);
  const int top = RuveTopPidFromPid(THIMpid());
  KvSetTaskData(top, id, nullptr, nullptr);
  ge->fileRec.modFlags |= kGeModified;
  KelData args = arr({num(7002), KV_NULL, KV_NULL});
  ASSERT_EQ(KelbGraphicFuncs(args), 0);
  KvFreeData(args);
  EXPECT_EQ(KvIntFromArray(KelRetData, 0), -1);
  KvFreeData(KelRetData);
  KelRetData = KV_NULL;
  // Codes without a function answer null in every state.
  for (int code : {7094, 7310, 6999, 7337}) EXPECT_EQ(raised(arr({num(code), num(id), KV_NULL})), "") << code;
  KvSetTaskData(top, 0, nullptr, nullptr);
  KvFreeGFXbyPID(45);
  EXPECT_EQ(KvGetGFXfromUID(id), nullptr);
  KvTaskFreeMemory(45);
}

TEST_F(Dispatch, TheSlideSorterServesOnlyItsSet) {
  onPage(box(RECTANGLE, 0, 0, 100, 100));
  onPage(box(RECTANGLE, 200, 0, 300, 100));
  ge->docKind = 2;
  ge->presView = 3;
  EXPECT_EQ(grMacroFunction(ge, 7067), grGraphicNoop);
  EXPECT_EQ(grMacroFunction(ge, 7063), grDoMarking);
  KelData result = KV_NULL;
  EXPECT_EQ(grDoKelFunc(ge, 7063, KV_NULL, &result), nullptr);
  EXPECT_EQ(ge->markCount, 2);
  EXPECT_EQ(grDoKelFunc(ge, 7067, KV_NULL, &result), nullptr);
  EXPECT_EQ(geMembers(ge->paintList)->count, 2);  // no group in the sorter
  ge->presView = 1;
  EXPECT_EQ(grDoKelFunc(ge, 7067, KV_NULL, &result), nullptr);
  EXPECT_EQ(geMembers(ge->paintList)->count, 1);
  EXPECT_EQ(geMembers(ge->paintList)->members[0]->kind, GROUP);
}

TEST_F(Dispatch, MessagesAreAnsweredOrRejected) {
  // The asynchronous code is the message's first four bytes; a bad one is rejected.
  EXPECT_EQ(GETalkToASyncKel(ge, 7337, nullptr, 0), 15);
  EXPECT_EQ(KvLastKelReply().kind, KvKelReply::kRejected);
  EXPECT_TRUE(KvLastKelReply().absorbed);
  EXPECT_EQ(GETalkToASyncKel(ge, 6999, nullptr, 0), 15);
  EXPECT_EQ(KvLastKelReply().kind, KvKelReply::kRejected);
  EXPECT_EQ(GETalkToSyncKel(ge, 6999), 15);
  EXPECT_EQ(KvLastKelReply().kind, KvKelReply::kError);
  EXPECT_EQ(KvLastKelReply().code, 4124);
  // Success without a result is an empty text, not a null value.
  EXPECT_EQ(GETalkToSyncKel(ge, 7063), 15);
  EXPECT_EQ(KvLastKelReply().kind, KvKelReply::kRespond);
  EXPECT_EQ(KvLastKelReply().text, "");
  EXPECT_EQ(GETalkToSyncKel(ge, 7002), 15);
  EXPECT_EQ(KvLastKelReply().kind, KvKelReply::kData);
  // An asynchronous message carries its value after the code; a cut one is refused.
  char* packed = nullptr;
  const KelData sent = arr({num(1)});
  const int n = KvMemWrite(sent, 0, &packed);
  KvFreeData(sent);
  std::string message(4, '\0');  // the code's four bytes
  message.append(packed, size_t(n));
  KvFree(packed);
  EXPECT_EQ(GETalkToASyncKel(ge, 7063, message.data(), int(message.size())), 15);
  EXPECT_EQ(KvLastKelReply().kind, KvKelReply::kRespond);
  EXPECT_EQ(GETalkToASyncKel(ge, 7063, message.data(), int(message.size()) - 1), 15);
  EXPECT_EQ(KvLastKelReply().kind, KvKelReply::kError);
  EXPECT_EQ(KvLastKelReply().code, 4135);
  KvSetKelMsgData(arr({num(3), num(0), num(0), num(1), num(1)}));  // five elements: refused
  EXPECT_EQ(GETalkToSyncKel(ge, 7043), 15);
  EXPECT_EQ(KvLastKelReply().kind, KvKelReply::kErrorText);
  EXPECT_EQ(KvLastKelReply().text, KvGetStr(23602));
  KvClearKelReply();
}

TEST_F(Dispatch, ToolsByNameOrNumber) {
  struct Case {
    KelData value;
    int parts;
    bool pixels;
    int tool, result;
  } cases[] = {
      {KvMakeStrData(-1, "zoom_tool"), 0, false, 12, 0}, {KvMakeStrData(-1, "17"), 3, false, 17, 1},
      {KvMakeStrData(-1, "17"), 4, false, 17, 0},        {KvMakeStrData(-1, "pen_tool"), 0, true, 20002, 0},
      {KvMakeStrData(-1, "5"), 0, true, 20000, 0},        {num(13), 0, false, 13, 0},
      {num(14), 0, false, 14, 1},                         {KV_NULL, 0, false, -7, 1},
  };
  UserObject parts[4] = {};
  ge->udos = parts;
  for (Case& c : cases) {
    ge->udoCount = c.parts;
    ge->modeFlags = c.pixels ? kGeModePixels : 0;
    int tool = -7;
    EXPECT_EQ(extractToolFromKEL(ge, c.value, &tool), c.result) << c.tool;
    EXPECT_EQ(tool, c.tool);
    KvFreeData(c.value);
  }
  ge->udos = nullptr;
  ge->udoCount = 0;
  ge->modeFlags = 0;
  EXPECT_STREQ(createToolString(12), "zoom_tool");
  EXPECT_STREQ(createToolString(20011), "selection_tool");
  EXPECT_EQ(createToolString(14), nullptr);
  EXPECT_EQ(createToolString(20012), nullptr);
}

TEST_F(Dispatch, ErrorTextsJoinTheDetailAndTheMessage) {
  char* text = grErrorString(ge, 23623, "a.kg");
  EXPECT_EQ(std::string(text), std::string("a.kg:") + KvGetStr(23623));
  gfree(ge, text);
}

TEST_F(Dispatch, PathsTakeTheirControlsInPathOrder) {
  KelData points = arr({arr({num(0), num(0), KV_NULL, arr({num(5), KV_NULL})}),
                        arr({num(10), KV_NULL, KV_NULL, KV_NULL}), num(7)});
  KelData value = arr({points});
  GrPath p{};
  ASSERT_EQ(extractPathFromKEL(ge, value, &p), 0);
  ASSERT_EQ(p.count, 3);
  EXPECT_EQ(p.points[1].y, ge->pageOriginY);  // a null coordinate is the page origin's
  EXPECT_EQ(p.points[2].x, ge->pageOriginX);  // an entry that is no 4-array: the default point
  ASSERT_EQ(p.controlCount, 4);
  EXPECT_EQ(p.controls[0].x, 10);  // the second point's missing incoming control is itself
  EXPECT_EQ(p.controls[1].x, 5);   // then the first point's outgoing control
  EXPECT_EQ(p.controls[1].y, 0);   // its null y is the point's
  gfree(ge, p.points);
  gfree(ge, p.controls);
  KvFreeData(value);
  KelData none = arr({arr({})});
  EXPECT_EQ(extractPathFromKEL(ge, none, &p), 0);
  EXPECT_EQ(p.count, 0);
  KvFreeData(none);
  EXPECT_EQ(extractPathFromKEL(ge, num(3), &p), 1);
}

TEST_F(Dispatch, ArrayDuplicateMakesTheSeriesAtTheEnd) {
  thing* source = onPage(box(RECTANGLE, 0, 0, 100, 100));
  markPart(ge, source, 1, 1);
  KelData result = KV_NULL;
  KelData args = arr({num(3), num(0), num(0), num(1), num(1), num(0)});
  EXPECT_EQ(grArrayDuplicate(ge, args, &result), nullptr);
  KvFreeData(args);
  GroupData* g = geMembers(ge->paintList);
  ASSERT_EQ(g->count, 4);
  EXPECT_FALSE(source->flags[0] & F0_SELECTED);
  for (int i = 1; i < 4; i++) {
    EXPECT_TRUE(g->members[i]->flags[0] & F0_SELECTED);
    EXPECT_EQ(g->members[i]->extent.right - g->members[i]->extent.left, 100);
  }
  // A zero scale makes no copy, but the undo step is opened.
  ge->undoKind = 0;
  args = arr({num(2), num(0), num(0), num(0), num(1), num(0)});
  EXPECT_EQ(grArrayDuplicate(ge, args, &result), nullptr);
  KvFreeData(args);
  EXPECT_EQ(g->count, 4);
  EXPECT_EQ(ge->undoKind, kUndoAppend);
  for (KelData bad : {arr({num(3), num(0), num(0), num(1), num(1)}), arr({num(0), num(0), num(0), num(1), num(1), num(0)})}) {
    char* error = grArrayDuplicate(ge, bad, &result);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(std::string(error), KvGetStr(23602));
    gfree(ge, error);
    KvFreeData(bad);
  }
  int32_t numerator, denominator;
  grScaleRatio(2, &numerator, &denominator);
  EXPECT_EQ(numerator, 32767);
  EXPECT_EQ(denominator, 16383);
  grScaleRatio(0.5, &numerator, &denominator);
  EXPECT_EQ(numerator, 16383);
  EXPECT_EQ(denominator, 32767);
}

// Slides of the sorter stand for pages: page k holds k + 1 things, so that a copy
// shows which page it copies.
class SorterTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    for (int k = 0; k < 3; k++) {
      if (k) gAppendPage(ge);
      for (int i = 0; i <= k; i++) onPage(box(RECTANGLE, 100 * i, 0, 100 * i + 50, 50));
    }
    ge->docKind = 2;
    ge->presView = 3;
    grUpdatePagelist(ge);
  }
  void TearDown() override {
    ge->docKind = 0;
    ge->presView = 0;
    ToolsTest::TearDown();
  }
  // The things on each page, and which slides are marked.
  std::string pages() {
    std::string s;
    for (int p = 0; p < ge->pageCount; p++) s += char('0' + geMembers(&ge->pages[p].group)->count);
    return s;
  }
  std::string marks() {
    std::string s;
    const GroupData* g = geMembers(ge->paintList);
    for (int i = 0; i < g->count; i++) {
      EXPECT_EQ(slidePage(g->members[i]), i);
      s += g->members[i]->flags[0] & F0_SELECTED ? 'x' : '.';
    }
    return s;
  }
  // Pages, marks, the count of marked things and the undo step's kind.
  std::string state() {
    return pages() + " " + marks() + " " + std::to_string(ge->markCount) + " " + std::to_string(ge->undoKind);
  }
  void mark(std::initializer_list<int> slides) {
    for (int i : slides) markPart(ge, geMembers(ge->paintList)->members[i], 1, 0);
  }
  char* run(char* (*fn)(GE*, KelData, KelData*), KelData args) {
    KelData result = KV_NULL;
    char* error = fn(ge, args, &result);
    KvFreeData(args);
    return error;
  }
};

TEST_F(SorterTest, DuplicateCopiesTheMarkedSlidesBehindThemAndSelectsTheCopies) {
  EXPECT_EQ(marks(), "...");
  mark({0, 2});
  EXPECT_EQ(run(grSingleDuplicate, KV_NULL), nullptr);
  EXPECT_EQ(state(), "11233 .x..x 2 32");
  // Nothing marked: nothing copied.
  unMarkAll(ge);
  EXPECT_EQ(run(grSingleDuplicate, KV_NULL), nullptr);
  EXPECT_EQ(pages(), "11233");
}

TEST_F(SorterTest, ASeriesPutsItsCountOfCopiesBehindEachMarkedSlide) {
  mark({1});
  EXPECT_EQ(run(grArrayDuplicate, arr({num(2), num(9), num(9), num(3), num(3), num(45)})), nullptr);
  // The steps, scales and angle play no part; the mark stays in its place.
  EXPECT_EQ(state(), "12223 .x... 1 32");
  // Back in the slides view the sorter's list goes with its marks.
  ge->presView = 1;
  grUpdatePagelist(ge);
  EXPECT_EQ(ge->viewList, nullptr);
  EXPECT_EQ(ge->paintList, &ge->pages[ge->curPage].group);
  EXPECT_EQ(ge->markCount, 0);
}

TEST_F(SorterTest, DeleteTakesTheMarkedSlidesPagesAndKeepsTheLastPage) {
  mark({0, 2});
  EXPECT_EQ(run(grDelete, KV_NULL), nullptr);
  EXPECT_EQ(state(), "2 . 0 33");
  EXPECT_EQ(ge->drawingSuppressed, 0);
  mark({0});
  EXPECT_EQ(run(grDelete, KV_NULL), nullptr);
  EXPECT_EQ(state(), "0 . 0 33");  // the last page stays, emptied
}

}  // namespace
