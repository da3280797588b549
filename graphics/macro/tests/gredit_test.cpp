// The editing functions of alignment, paste of a graphic, parts and exact
// transforms, and the hooks, structured comments, mouse action, drawing suppression
// and load functions, called by code as the built-in calls them.
#include <gtest/gtest.h>

#include <string>

#include "cmaps.h"
#include "gealign.h"
#include "geedit.h"
#include "gemarks.h"
#include "getemplate.h"
#include "grargs.h"
#include "grgfx.h"
#include "grmacro.h"
#include "kvmsgcat.h"
#include "kvtaskmem.h"
#include "toolsfixture.h"

namespace {

KelData num(int v) { return KvMakeIntData(v); }
KelData str(const char* s) { return KvMakeStrData(int(std::strlen(s)), s); }

class EditFunctions : public ToolsTest {
 protected:
  // The function of a code on the arguments (freed): its error text, "" for none.
  std::string call(unsigned code, KelData args) {
    KvFreeData(result);
    result = KV_NULL;
    char* error = grDoKelFunc(ge, code, args, &result);
    KvFreeData(args);
    std::string text = error ? error : "";
    gfree(ge, error);
    return text;
  }
  std::string resultText() { return KvIsString(result) ? KvStrPtrFromDataPtr(result) : "(null)"; }
  void TearDown() override {
    KvFreeData(result);
    ToolsTest::TearDown();
  }
  KelData result = KV_NULL;
};

TEST_F(EditFunctions, AligningRequestsAndRefusals) {
  thing* a = onPage(box(RECTANGLE, 0, 0, 100, 300));
  thing* b = onPage(box(RECTANGLE, 500, 200, 700, 400));
  markPart(ge, a, 1, 0);
  // Values outside the tables ask for nothing.
  EXPECT_EQ(call(7068, arr({num(-1), num(0), num(0), num(7), num(9)})), "");
  EXPECT_EQ(a->extent.right, 100);
  // The same width needs two marked things.
  EXPECT_EQ(call(7068, arr({num(-1), num(1)})), KvGetStr(23565));
  // Width to height, left and top, as one undo step.
  markPart(ge, b, 1, 0);
  EXPECT_EQ(call(7068, arr({num(0), num(0), num(0), num(0), num(0)})), "");
  EXPECT_EQ(a->extent.bottom - a->extent.top, a->extent.right - a->extent.left);
  EXPECT_EQ(b->extent.left, a->extent.left);
  EXPECT_EQ(b->extent.top, a->extent.top);
  EXPECT_EQ(ge->undoKind, 4);
}

TEST_F(EditFunctions, PastingAGraphicNeedsItsHandle) {
  EXPECT_EQ(call(7075, arr({num(4)})), KvGetStr(23575));
  EXPECT_EQ(call(7075, arr({num(7)})), "");
  EXPECT_EQ(geMembers(ge->paintList)->count, 0);
}

TEST_F(EditFunctions, PartsByName) {
  thing* t = onPage(box(RECTANGLE, 0, 0, 100, 100));
  markPart(ge, t, 1, 0);
  EXPECT_EQ(call(7071, arr({str("star")})), "");
  EXPECT_EQ(call(7060, KV_NULL), "");
  EXPECT_EQ(KvIntFromDataPtr(result), 1);
  EXPECT_EQ(call(7061, arr({num(0)})), "");
  EXPECT_EQ(resultText(), "star");
  EXPECT_EQ(call(7061, arr({num(1)})), "");
  EXPECT_EQ(result, KV_NULL);
  // A name longer than the part name buffer is refused, not cut.
  markPart(ge, t, 1, 0);
  const std::string longName(1024, 'n');
  EXPECT_NE(call(7071, arr({str(longName.c_str())})), "");
  EXPECT_EQ(ge->udoCount, 1);
  EXPECT_EQ(call(7077, arr({KvMakeFloatData(0.00001)})), KvGetStr(23554));
}

// Another graphic's colour map and pages brought in through their handle.
TEST_F(EditFunctions, ColourMapAndPagesFromAnotherGraphic) {
  const int id = GrCreateGFX(kTask + 1, 0);
  int pos = -1;
  GE* source = nullptr;
  ASSERT_EQ(GrRetrieveGFX(id, &pos, &source), 0);
  // The source's colour map replaces this one's in an undo step; a colour past its
  // end is taken back within it.
  if (source->cmapCount < 1) initGE(source, 1);
  ASSERT_GE(source->cmapCount, 1);
  ASSERT_GT(source->cmaps[0].count, 8);
  source->cmaps[0].count = 8;
  thing* far = onPage(box(RECTANGLE, 0, 0, 100, 100));
  far->attr.w[TA_FILL_FG] = 20;
  EXPECT_EQ(call(7250, arr({num(2), KvMakeGFXData(source)})), "");
  EXPECT_EQ(ge->cmaps[0].count, 8);
  EXPECT_EQ(ge->undoKind, 21);
  EXPECT_LT(far->attr.w[TA_FILL_FG], 8);
  // Pages come only between presentations.
  const int pages = ge->pageCount;
  EXPECT_EQ(call(7250, arr({num(6), KvMakeGFXData(source)})), "");
  EXPECT_EQ(ge->pageCount, pages);
  grCreateTemplate(source);
  grCreateTemplate(ge);
  const int before = ge->pageCount, added = source->pageCount;
  ASSERT_GT(added, 0);
  EXPECT_EQ(call(7250, arr({num(6), KvMakeGFXData(source)})), "");
  EXPECT_EQ(ge->pageCount, before + added);
  EXPECT_EQ(ge->undoKind, 32);
  GrFreeGFX(source, pos);
  KvTaskFreeMemory(kTask + 1);
}

TEST_F(EditFunctions, HooksAndStructuredComments) {
  // No arguments: the hook "DEFAULT" without a macro.
  EXPECT_EQ(call(7189, KV_NULL), "");
  ASSERT_EQ(ge->hookCount, 1);
  EXPECT_STREQ(ge->hooks[0].key, "DEFAULT");
  EXPECT_EQ(call(7190, KV_NULL), "");
  EXPECT_EQ(result, KV_NULL);
  EXPECT_EQ(call(7189, arr({str("first$"), str("open")})), "");
  EXPECT_EQ(call(7189, arr({str("second$"), str("open")})), "");
  EXPECT_EQ(ge->hookCount, 2);
  EXPECT_EQ(call(7190, arr({str("open")})), "");
  EXPECT_EQ(resultText(), "second$");
  const std::string longName(1024, 'h');
  EXPECT_NE(call(7189, arr({str("m$"), str(longName.c_str())})), "");
  EXPECT_EQ(ge->hookCount, 2);

  // Comments: null with none at all, the empty text for a name not there.
  const int before = ge->commentCount;
  ge->commentCount = 0;
  EXPECT_EQ(call(7196, arr({str("Title")})), "");
  EXPECT_EQ(result, KV_NULL);
  ge->commentCount = before;
  EXPECT_EQ(call(7196, arr({})), KvGetStr(23603));
  EXPECT_EQ(call(7197, arr({str("Mine"), str("value")})), "");
  EXPECT_EQ(call(7197, arr({str("Mine")})), "");
  EXPECT_EQ(call(7196, arr({str("Mine")})), "");
  EXPECT_EQ(resultText(), "");
  EXPECT_EQ(call(7197, arr({str("Mine"), str("again")})), "");
  EXPECT_EQ(call(7196, arr({str("Mine")})), "");
  EXPECT_EQ(resultText(), "again");
  EXPECT_EQ(call(7196, arr({str("Absent")})), "");
  EXPECT_EQ(resultText(), "");
  EXPECT_EQ(call(7195, KV_NULL), "");
  ASSERT_TRUE(KvIsArray(result));
  EXPECT_EQ(KvArraySize(result), ge->commentCount);
}

TEST_F(EditFunctions, MouseActionsAndLoads) {
  ge->cvt.unitSize = 1000;
  thing* t = onPage(box(RECTANGLE, 0, 0, 2000, 2000, 1));
  // Code 2 at (1.0, 1.0) without modifiers: button 1 pressed at a window point.
  EXPECT_EQ(call(7241, arr({num(2), KvMakeFloatData(1.0), KvMakeFloatData(1.0)})), "");
  EXPECT_EQ(ge->downThing, t);
  EXPECT_EQ(call(7241, arr({num(0), KvMakeFloatData(1.0), KvMakeFloatData(1.0)})), "");
  EXPECT_TRUE(t->flags[0] & F0_SELECTED);
  EXPECT_EQ(call(7241, arr({num(6)})), "");
  EXPECT_EQ(call(7241, KV_NULL), "No mouse code.");
  // Loading from no graphic, and a load kind no row names.
  EXPECT_EQ(call(7250, arr({num(1)})), KvGetStr(23623));
  const int id = GrCreateGFX(kTask + 1, 0);
  int pos = -1;
  GE* source = nullptr;
  ASSERT_EQ(GrRetrieveGFX(id, &pos, &source), 0);
  EXPECT_EQ(call(7250, arr({num(7), KvMakeGFXData(source)})), "");
  EXPECT_EQ(call(7250, arr({num(1), KvMakeGFXData(source)})), "");
  EXPECT_EQ(ge->udoCount, 0);
  GrFreeGFX(source, pos);
  KvTaskFreeMemory(kTask + 1);
  // Drawing held back while suppressed is done once when asked.
  ge->drawFlags |= 0x01 | 0x02 | 0x04;
  EXPECT_EQ(call(7243, arr({num(1)})), "");
  EXPECT_EQ(ge->drawFlags & 0x06, 0x02);
  EXPECT_EQ(call(7243, KV_NULL), "");
  EXPECT_EQ(ge->drawFlags & 0x02, 0);
  // The page's extent: page 0 is the first.
  EXPECT_EQ(call(7206, arr({num(0)})), "");
  ASSERT_TRUE(KvIsArray(result));
  EXPECT_NEAR(KvFloatFromArray(result, 2), 2.0, 0.01);
}

}  // namespace
