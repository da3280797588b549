// The document's memory and its hand-over: blocks belong to the document's task, a
// block of another task is copied before it is grown and never freed through the
// document, and a document handed to another task survives the end of the first.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chartdoc.h"
#include "cmaps.h"
#include "cvtfixture.h"
#include "cvt_text.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "geshell.h"
#include "kgwrite.h"
#include "kvtaskmem.h"
#include "kvtasks.h"
#include "mlread.h"

namespace {

// A running task of a number other than 0.
int startTask() {
  for (;;) {
    const int pid = KvTaskStart(KvTask{}, -1);
    if (pid != 0) return pid;
  }
}

char* text(GE* ge, const char* s) {
  auto* out = static_cast<char*>(gloc(ge, std::strlen(s) + 1));
  std::strcpy(out, s);
  return out;
}

template <class T>
T* cleared(GE* ge, int n = 1) {
  auto* p = static_cast<T*>(gloc(ge, sizeof(T) * size_t(n)));
  std::memset(static_cast<void*>(p), 0, sizeof(T) * size_t(n));
  return p;
}

}  // namespace

TEST(DocumentMemory, BlocksFollowTheirOwners) {
  const int mine = startTask(), other = startTask();
  GE ge{};
  ge.pid = mine;

  void* a = regloc(&ge, nullptr, 16);  // no block: a new one
  EXPECT_EQ(KvOwnerOfThisMemory(a), mine);

  // Another task's block: the document grows a copy and leaves the original.
  auto* theirs = static_cast<char*>(TaskAlloc(other, 8));
  std::memcpy(theirs, "abcdefg", 8);
  auto* grown = static_cast<char*>(regloc(&ge, theirs, 64));
  EXPECT_NE(grown, theirs);
  EXPECT_STREQ(grown, "abcdefg");
  EXPECT_EQ(KvOwnerOfThisMemory(grown), mine);
  EXPECT_STREQ(theirs, "abcdefg");
  EXPECT_EQ(KvOwnerOfThisMemory(theirs), other);
  gfree(&ge, theirs);  // not the document's: left alone
  EXPECT_EQ(KvOwnerOfThisMemory(theirs), other);
  EXPECT_STREQ(theirs, "abcdefg");

  // A block no task owns is adopted when it grows.
  void* loose = std::malloc(4);
  void* adopted = regloc(&ge, loose, 32);
  EXPECT_EQ(KvOwnerOfThisMemory(adopted), mine);

  gfree(&ge, nullptr);
  gfree(&ge, a);
  gfree(&ge, grown);
  gfree(&ge, adopted);
  EXPECT_EQ(KvTaskBlockCount(mine), 0u);
  KvTaskEnd(other);  // frees the block the document would not
  EXPECT_EQ(KvTaskBlockCount(other), 0u);
  KvTaskEnd(mine);
}

// A document in one task with every table the codec reads, pages with header and
// footer texts, charts and an undo step, handed whole to another task.
class HandOver : public ::testing::Test {
 protected:
  // The text of a document with the tables, written by the codec from a scratch
  // document and given a chart.
  static std::string sourceText() {
    GE ge{};
    auto* st = new CvtState;
    mlInit(&ge, st);
    ResetGEstate(&ge);
    cvtAppendPage(&ge, st, &ge.defAttr);
    cvtAppendPage(&ge, st, &ge.defAttr);
    colormapInit(&ge);
    GetFontIndex(&ge, "Times");
    GetFontIndex(&ge, "Helvetica");
    ge.fills = cleared<GeNamedFill>(&ge);
    ge.fillCount = 1;
    ge.fills[0] = GeNamedFill{text(&ge, "bricks"), 9, 2, 0, cleared<uint8_t*>(&ge, 2), 0, 0};
    for (int r = 0; r < 2; r++) ge.fills[0].rows[r] = cleared<uint8_t>(&ge, 2);
    ge.fills[0].rows[0][0] = 0xA5;
    ge.grads = cleared<GeGradient>(&ge);
    ge.gradCount = 1;
    ge.grads[0] = {2, {10, 20, 30}, text(&ge, "sunset")};
    ge.callbacks = cleared<GeCallback>(&ge);
    ge.callbackCount = 1;
    ge.callbacks[0].name = text(&ge, "onOpen");
    ge.callbacks[0].texts = cleared<char*>(&ge, 2);
    ge.callbacks[0].texts[0] = text(&ge, "first");
    ge.tags = cleared<GeTag>(&ge);
    ge.tagCount = 1;
    ge.tags[0].texts = cleared<char*>(&ge, 2);
    ge.tags[0].texts[0] = text(&ge, "a note");
    ge.links = cleared<Link>(&ge);
    ge.linkCount = 1;
    ge.links[0].name = text(&ge, "report.kv");
    ge.comments = cleared<GeTextPair>(&ge);
    ge.commentCount = 1;
    ge.comments[0] = {text(&ge, "Subject"), text(&ge, "Budget")};
    ge.hooks = cleared<GeTextPair>(&ge);
    ge.hookCount = 1;
    ge.hooks[0] = {text(&ge, "open"), text(&ge, "macro1")};
    HdrFtr& h = ge.printInfo.hdrFtr;
    h.flags = 2;
    h.pages[0].headerHeight = 250;
    h.pages[0].headerCount = 1;
    h.pages[0].headers = cleared<HdrFtrEntry>(&ge);
    for (HdrFtrSlot& s : h.pages[0].headers[0].slots) s.text = text(&ge, "Title");
    ge.hdrFtr = h;  // written from the document's own record
    h = HdrFtr{};
    EXPECT_EQ(CvtRect(&ge, st, 0, 0, 300, 200), 0);
    taSet(st->curPart->attr, TA_TAG, 0);  // tags are written when a thing has one
    cvtInitAttrs(&ge, &st->curAttrs);
    uint8_t* buffer = nullptr;
    int length = -1;
    EXPECT_EQ(grWrite(&ge, st, &buffer, &length), 0);
    std::string doc(reinterpret_cast<char*>(buffer), size_t(length));
    gfree(&ge, buffer);
    mlCleanupCvt(&ge, st);
    delete st;
    mlFreeDocument(&ge);
    const size_t body = doc.find('\n') + 1;
    doc.insert(body, "CHART \"one\"\n TYPE <2 0 0>\n TITLE \"t\"\n DATGROUP <\"s\" 0>\n"
                     "  DATATYPE <10 7 \"\" 0 0 0>\n  DAT <1 \"p\" 3 \"\">\n   X <1 2 3 4 5 6 7>\n"
                     "  END DATGROUP\n X_AXIS \"x\"\n END X_AXIS\nEND CHART\n");
    return doc;
  }

  std::string write(GE* ge) {
    auto* st = new CvtState;
    mlInit(ge, st);
    cvtInitAttrs(ge, &st->curAttrs);
    uint8_t* buffer = nullptr;
    int length = -1;
    EXPECT_EQ(grWrite(ge, st, &buffer, &length), 0);
    std::string out(reinterpret_cast<char*>(buffer), size_t(length > 0 ? length : 0));
    gfree(ge, buffer);
    mlCleanupCvt(ge, st);
    delete st;
    return out;
  }
};

TEST_F(HandOver, EveryBlockGoesToTheNewTaskAndOutlivesTheOld) {
  const std::string source = sourceText();
  const int first = startTask(), second = startTask();
  GE* ge = grMainInit(first, 0, 7);
  ASSERT_NE(ge, nullptr);
  {
    auto* st = new CvtState;
    mlInit(ge, st);
    st->fileName = nullptr;
    st->inSize = int(source.size());
    ASSERT_EQ(grRead(ge, st, source.c_str(), 0), 0);
    mlCleanupCvt(ge, st);
    delete st;
  }
  ASSERT_EQ(ge->pageCount, 2);
  ASSERT_EQ(ge->chartCount, 1);
  ASSERT_GT(ge->fontCount, 1);
  ASSERT_EQ(ge->fillCount, 1);
  ASSERT_EQ(ge->gradCount, 1);
  ASSERT_EQ(ge->callbackCount, 1);
  ASSERT_EQ(ge->tagCount, 1);
  ASSERT_EQ(ge->linkCount, 1);
  ASSERT_NE(ge->hdrFtr.pages[0].headers, nullptr);
  // An undo step holding a copy of colour map 0, an image with its own map, a
  // copy of a page's first thing and a page taken whole.
  setUndo(ge, 3, 0);
  copyCmapToUndoList(ge, 0, &ge->cmaps[0]);
  thing* image = makeThing(ge, IMAGE, &ge->defAttr);
  cmap own{0, nullptr};
  loadCmapEntry(ge, &own, "Ink", 0, 0, 0, 0, 0, 100);
  static_cast<ImageData*>(image->data)->cmapNumber = addCmap(ge, &own);
  // The remote client's cached picture was made for the old task: it is released.
  static_cast<ImageData*>(image->data)->pictureHandle[0] = TaskAlloc(first, 64);
  addThingToUndoList(ge, 0, image);
  ASSERT_GT(geMembers(&ge->pages[1].group)->count, 0);
  copyThingToUndoList(ge, 0, geMembers(&ge->pages[1].group)->members[0]);
  Page spare{};
  spare.group.kind = GROUP;
  makeData(ge, &spare.group, GROUP);
  tAddToGroup(ge, &spare.group, makeThing(ge, LINE, nullptr), -1);
  addPageToUndoList(ge, 2, &spare);
  gfree(ge, spare.group.data);
  ASSERT_EQ(ge->undoCount, 4);
  ASSERT_EQ(ge->undoNodes[1].cmapCopyCount, 1);
  const std::string before = write(ge);
  ASSERT_GT(KvTaskBlockCount(first), 50u);

  assignGE(ge, second);
  EXPECT_EQ(KvTaskBlockCount(first), 0u);
  EXPECT_EQ(static_cast<ImageData*>(image->data)->pictureHandle[0], nullptr);
  EXPECT_EQ(KvOwnerOfThisMemory(ge), second);
  EXPECT_EQ(grGetGraphicPid(ge), second);
  EXPECT_EQ(KvOwnerOfThisMemory(ge->undoNodes[0].cmapCopies[0].entries), second);
  EXPECT_EQ(KvOwnerOfThisMemory(ge->undoNodes[1].cmapCopies[0].entries[0].name), second);
  EXPECT_EQ(KvOwnerOfThisMemory(ge->undoNodes[3].pageCopy->group.data), second);
  EXPECT_EQ(KvOwnerOfThisMemory(ge->charts[0].xAxes), second);
  KvTaskEnd(first);

  EXPECT_EQ(write(ge), before);
  grFreeGraphic(ge);
  EXPECT_EQ(KvTaskBlockCount(second), 0u);
  KvTaskEnd(second);
}

// An embed whose name is empty and a colour map with no entries hand over what they
// hold; the record itself goes last.
TEST_F(HandOver, EmptyEntriesAndAnEmptyMap) {
  const int first = startTask(), second = startTask();
  GE* ge = grMainInit(first, 0, 1);
  ge->embeds = cleared<Embed>(ge);
  ge->embedCount = 1;
  ge->cmaps = cleared<cmap>(ge);
  ge->cmapCount = 1;
  assignGE(ge, second);
  EXPECT_EQ(KvTaskBlockCount(first), 0u);
  EXPECT_EQ(KvOwnerOfThisMemory(ge->embeds), second);
  grFreeGraphic(ge);
  EXPECT_EQ(KvTaskBlockCount(second), 0u);
  KvTaskEnd(first);
  KvTaskEnd(second);
}
