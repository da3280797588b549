// Replaying the recorded step: the document written after an undo is the one written
// before the step, byte for byte, and a second replay gives the changed one again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cvtprim.h"
#include "cvtstate.h"
#include "gecodecdoc.h"
#include "gedoc.h"
#include "gefills.h"
#include "geshell.h"
#include "gemarks.h"
#include "gelayers.h"
#include "gesel.h"
#include "cmaps.h"
#include "gepage.h"
#include "getemplate.h"
#include "kvtaskmem.h"
#include "mlread.h"

namespace {

// Checks undoLast by comparing whole documents as written bytes. A test records a step as the
// command would, makes the change and then replays: undoLast restores the earlier state and leaves
// the opposite step recorded, so calling it again redoes the change. Most kinds are covered by two
// tables whose entries prepare and apply one step on a fresh document; toggles() then runs undo,
// redo and undo again. The remaining tests look at the kind left behind, at thing ids, and at the
// current layer or colour references that a replay has to adjust.
class Replay : public ::testing::Test {
 public:
  // Public members, since the steps are lambdas inside the derived test classes that work through
  // a Replay&. Protected members could not be reached that way.
  void SetUp() override {
    ge = grMainInit(kTask, 1, 1);
    reInitGe(ge);
  }
  // Whatever a step and its replays hold is the document's and goes with it.
  void TearDown() override {
    grFreeGraphic(ge);
    EXPECT_EQ(KvTaskBlockCount(kTask), 0u);
  }
  // The block count is kept by task number, so the tests here use one number for both the document
  // and the check.
  static constexpr int kTask = 76;
  thing* addRect(int x, int fill) {
    CvtState st;
    mlInit(ge, &st);
    CvtRect(ge, &st, x, 0, x + 100, 100);
    thing* t = st.curPart;
    mlCleanupCvt(ge, &st);
    t->attr.w[TA_FILL_PAT] = fill;
    // Ids start at 1 and tell whether a replay brought back the same thing. SetUp does not reset
    // lastId, so they go on rising when a table test makes a new document.
    t->id = ++lastId;
    return t;
  }
  GroupData* list() { return geMembers(ge->paintList); }
  uint16_t* wide(const char* name) {
    const size_t n = std::strlen(name);
    auto* out = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * (n + 1)));
    // Runs to n inclusive, which copies the closing zero too.
    for (size_t i = 0; i <= n; i++) out[i] = uint16_t(name[i]);
    return out;
  }
  // A library part made from a copy of the third thing.
  void libraryPart(const char* name) {
    // The grown table has the new entry last and already counted, so udoCount - 1 is its index
    // afterwards.
    UserObject* u = geGrowTable(ge, ge->udos, ge->udoCount);
    // A copy, so that the library and the page do not own the same thing. The list needs at least
    // three members.
    u->obj = tCopy(ge, list()->members[2], 1, 1, 0, 1);
    u->nameLength = int32_t(std::strlen(name));
    u->name = wide(name);
  }
  // Layer 1 named and holding the second and fourth things.
  void twoLayers() {
    int index = 0;
    // The last argument 0 leaves the call unrecorded; with 1 it opens a step of kind 15.
    setLayerName(ge, geCurrentPage(ge), &index, "Base", 0);
    setLayerName(ge, geCurrentPage(ge), &index, "Top", 0);
    for (int i : {1, 3}) tChangeLayer(ge, list()->members[i], 1);
    gChangeLayer(ge, 1);  // nothing marked: the current layer, as a restored one becomes
  }
  // What a command does to take a thing out whose node now owns it.
  thing* detach(int index) {
    GroupData* g = list();
    thing* t = g->members[index];
    // With four things and index 1 this moves 4 - 1 - 1 = 2 pointers down. The thing itself is not
    // freed.
    std::memmove(&g->members[index], &g->members[index + 1], sizeof(thing*) * size_t(g->count - index - 1));
    g->count--;
    return t;
  }
  std::string written() {
    noMarks(ge, 1, 0);  // marks are the view's, not the document's
    return geWritten(ge);
  }
  // Undo gives `before`, a second replay `after`, a third `before` again.
  void toggles(const std::string& before, const std::string& after) {
    undoLast(ge);
    EXPECT_EQ(written(), before) << "undo";
    undoLast(ge);
    EXPECT_EQ(written(), after) << "redo";
    // The third replay shows that the redo, too, left a usable record behind.
    undoLast(ge);
    EXPECT_EQ(written(), before) << "undo again";
  }
  GE* ge = nullptr;
  int lastId = 0;
};

TEST_F(Replay, MoveDeleteAttributeChangeAndFillDeleteToggle) {
  struct Step {
    const char* name;
    void (*apply)(Replay&);
  } const steps[] = {
      {"move to the back",
       [](Replay& r) {
         setUndo(r.ge, 10, 1);
         thing* t = r.detach(0);
         // Three things are left after detaching the first, so position 3 is the end. The shift is
         // then recorded as now at 3, formerly at 0.
         tAddToPaintList(r.ge, t, 3, 0);
         addShiftToUndoList(r.ge, 3, 0);
       }},
      {"delete two, recorded from the last",
       [](Replay& r) {
         setUndo(r.ge, 3, 1);
         // From the back, so that taking out thing 2 leaves thing 0 at its recorded index. The
         // other way round, the second one would already have moved to 1.
         for (int i : {2, 0}) {
           thing* t = r.list()->members[i];
           addThingToUndoList(r.ge, i, t);
           r.detach(i);
         }
       }},
      {"attribute change of two",
       [](Replay& r) {
         setUndo(r.ge, 4, 1);
         for (int i : {1, 3}) {
           thing* t = r.list()->members[i];
           // The copy has to be taken before the attributes change, as it is the state that undo
           // brings back.
           copyThingToUndoList(r.ge, i, t);
           t->attr.w[TA_FILL_PAT] = 7;
           t->attr.w[TA_THICKNESS] = 40;
         }
       }},
      {"delete the last fill", [](Replay& r) { delete_fill(r.ge, r.ge->fillCount - 1); }},
      {"delete the first fill, later ones referred to", [](Replay& r) { delete_fill(r.ge, 0); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    TearDown();  // a fresh document for each step; the fixture frees the last
    SetUp();
    for (const char* name : {"Dots", "Lines", "Waves"}) {
      // Eight rows of two bytes each. The fill only borrows this memory and the name;
      // appendFillCopy makes the document's own copy, so both may go at the end of the loop.
      std::vector<uint8_t> bytes(16, 0x5a);
      std::vector<uint8_t*> rows{&bytes[0], &bytes[2], &bytes[4], &bytes[6], &bytes[8], &bytes[10], &bytes[12], &bytes[14]};
      GeNamedFill f{const_cast<char*>(name), 8, 8, 0, rows.data(), 0, 0};
      appendFillCopy(ge, &f, nullptr, false);
    }
    // Every other rectangle names the second fill: deleting the first moves that reference.
    for (int i = 0; i < 4; i++) addRect(i * 200, i % 2)->attr.w[TA_FILL_TYPE] = i % 2;
    const std::string before = written();
    s.apply(*this);
    const std::string after = written();
    ASSERT_NE(before, after);
    toggles(before, after);
  }
}

TEST_F(Replay, UndoOfAnAppendAndAgainReaddsTheSameThingsAtTheEnd) {
  addRect(0, 0);
  const std::string before = written();
  setUndo(ge, 1, 1);
  for (int i = 1; i < 3; i++) {
    addRect(i * 200, i);
    // Records the position of each thing just appended, 1 and then 2. No thing is held by the
    // nodes yet; the undo takes them out and keeps them, which turns the step into a deletion,
    // kind 3.
    addTemplateInfoToUndoList(ge, i, 0);
  }
  const std::string after = written();
  undoLast(ge);
  EXPECT_EQ(written(), before);
  EXPECT_EQ(ge->undoKind, 3);
  undoLast(ge);
  EXPECT_EQ(written(), after);
  ASSERT_EQ(list()->count, 3);
  EXPECT_EQ(list()->members[1]->id, 2);
  EXPECT_EQ(list()->members[2]->id, 3);
  EXPECT_EQ(ge->undoKind, 2) << "a restored deletion is an insertion";
}

TEST_F(Replay, ADataChangeOfAThingReplacedMeanwhileComesBackAsAnInsertion) {
  addRect(0, 0);
  thing* t = addRect(200, 1);
  setUndo(ge, 5, 1);
  copyThingToUndoList(ge, 1, t);
  t->attr.w[TA_FILL_PAT] = 3;
  // Now id 2 is gone and the rectangle with id 3 moves into index 1. The replay finds another id
  // there than the one saved, so it inserts the saved copy instead of exchanging the two, giving
  // ids 1, 2, 3.
  removeFromPaintList(ge, 1);
  addRect(400, 2);  // another id where the changed thing was
  const std::string replaced = written();
  undoLast(ge);
  EXPECT_EQ(ge->undoKind, 2);
  ASSERT_EQ(list()->count, 3);
  EXPECT_EQ(list()->members[1]->id, 2);
  EXPECT_EQ(list()->members[1]->attr.w[TA_FILL_PAT], 1) << "the saved state";
  undoLast(ge);
  EXPECT_EQ(written(), replaced);
}

TEST_F(Replay, KindsWithoutAReplayChangeNothing) {
  addRect(0, 0);
  const std::string before = written();
  for (int kind : {0, 14, 19, 30, 36}) {
    SCOPED_TRACE(kind);
    setUndo(ge, kind, 0);
    addPositionToUndoList(ge, 0);
    undoLast(ge);
    EXPECT_EQ(ge->undoKind, kind);
    EXPECT_EQ(written(), before);
  }
}

// The steps of the commands that group, ungroup, combine and split, and of the page,
// layer, library, colour-map, print set-up, text-on-path and layout changes, each
// recorded as its command records it: undo gives the document before, redo the one
// after, and undo again the one before.
TEST_F(Replay, EveryOtherKindTogglesBetweenTheDocumentBeforeAndAfter) {
  using Action = void (*)(Replay&);
  // The entries are plain function pointers, so the lambdas capture nothing and get the fixture as
  // their argument.
  struct Step {
    const char* name;
    Action prepare;  // what the document holds before the step, or null
    Action apply;
  } const steps[] = {
      {"group two", nullptr,
       [](Replay& r) {
         markPart(r.ge, r.list()->members[1], 1, 0);
         markPart(r.ge, r.list()->members[3], 1, 0);
         // A fatal assertion returns from the lambda alone; the loop below goes on with the step.
         ASSERT_NE(groupMarked(r.ge), nullptr);
       }},
      {"ungroup",
       [](Replay& r) {
         markPart(r.ge, r.list()->members[0], 1, 0);
         markPart(r.ge, r.list()->members[2], 1, 0);
         ASSERT_NE(groupMarked(r.ge), nullptr);
       },
       [](Replay& r) {
         noMarks(r.ge, 1, 0);
         // The new group is the last in the list.
         markPart(r.ge, r.list()->members[r.list()->count - 1], 1, 0);
         ASSERT_EQ(ungroupMarked(r.ge, 0), 0);
       }},
      {"combine three", nullptr,
       [](Replay& r) {
         for (int i : {0, 2, 3}) markPart(r.ge, r.list()->members[i], 1, 0);
         composeMarked(r.ge);
         ASSERT_EQ(r.ge->undoKind, 26);
       }},
      {"split a combined path",
       [](Replay& r) {
         for (int i : {1, 3}) markPart(r.ge, r.list()->members[i], 1, 0);
         composeMarked(r.ge);
       },
       [](Replay& r) {
         noMarks(r.ge, 1, 0);
         // Combining things 1 and 3 puts the path in the place of the first of them, at index 1.
         markPart(r.ge, r.list()->members[1], 1, 0);
         uncomposeMarked(r.ge);
         ASSERT_EQ(r.ge->undoKind, 27);
       }},
      {"append a page", nullptr, [](Replay& r) { ASSERT_EQ(gAppendPage(r.ge), 1); }},
      // The restored page becomes the current one: the appended page is.
      {"delete the current of two pages", [](Replay& r) { ASSERT_EQ(gAppendPage(r.ge), 1); },
       [](Replay& r) {
         ASSERT_EQ(r.ge->curPage, 1);
         setUndo(r.ge, 33, 1);
         // Moves the page's contents into the node, so it has to come before the page is deleted.
         addPageToUndoList(r.ge, 1, &r.ge->pages[1]);
         gDeletePage(r.ge, 1, 1, 0, 0);  // the step above holds the page
       }},
      {"add a layer", nullptr,
       [](Replay& r) {
         int index = 0;
         setLayerName(r.ge, geCurrentPage(r.ge), &index, "Notes", 1);
         ASSERT_EQ(r.ge->undoKind, 15);
       }},
      {"hide a layer", [](Replay& r) { r.twoLayers(); }, [](Replay& r) { setHiddenLayer(r.ge, 1, 1); }},
      {"delete a layer", [](Replay& r) { r.twoLayers(); }, [](Replay& r) { deleteLayer(r.ge, 1); }},
      {"insert a library part", nullptr,
       [](Replay& r) {
         setUndo(r.ge, 11, 1);
         r.libraryPart("Cog");
         // The position is known only after the part has been added.
         addPositionToUndoList(r.ge, r.ge->udoCount - 1);
       }},
      {"rename a library part",
       [](Replay& r) { r.libraryPart("Cog"); },
       [](Replay& r) {
         setUndo(r.ge, 13, 1);
         addPositionToUndoList(r.ge, 0);
         UserObject& u = r.ge->udos[0];
         UndoNode& n = r.ge->undoNodes[0];
         n.aux = u.nameLength;
         // The old name passes to the node as it is, and the part gets a new block, so no block
         // has two owners. The flags are saved before the lock bit is set.
         n.auxBlock = u.name;
         std::memcpy(&n.auxWord, u.obj->flags, 4);
         u.name = r.wide("Gear");
         u.nameLength = 4;
         u.obj->flags[0] |= F0_LOCKED;
       }},
      {"change colour map 0", nullptr,
       [](Replay& r) {
         setUndo(r.ge, 21, 1);
         copyCmapToUndoList(r.ge, 0, &r.ge->cmaps[0]);
         loadCmapEntry(r.ge, &r.ge->cmaps[0], "Sand", 0, 0xc2b280, 0, 0, 0, 0);
       }},
      {"print set-up", nullptr,
       [](Replay& r) {
         setUndo(r.ge, 23, 1);
         copyPrintInfoToUndoList(r.ge, &r.ge->printInfo, 0, 0);
         r.ge->printInfo.margins[0] += 500;
         r.ge->printInfo.pageWidth = 11000;
       }},
      {"a larger page with the things scaled to it", nullptr,
       [](Replay& r) {
         setUndo(r.ge, 23, 1);
         const int32_t a[4] = {0, 0, 999, 999}, b[4] = {0, 0, 1999, 1999};
         copyPrintInfoToUndoList(r.ge, &r.ge->printInfo, 0, 1);
         // Both areas are stored, so that undo can scale the things back from 2000 units to 1000
         // and redo forward again.
         copyPrintScaleInfoToUndoList(r.ge, 0, 1, a, b);
         r.ge->printInfo.pageWidth *= 2;
         grScalePages(r.ge, {0, 0, 999, 999}, {0, 0, 1999, 1999});
       }},
      {"fit text to a path", nullptr,
       [](Replay& r) {
         setUndo(r.ge, 24, 1);
         addThingToUndoList(r.ge, 1, r.list()->members[1]);
         addThingToUndoList(r.ge, 2, r.list()->members[2]);
         // Both things are recorded at their original positions first, then detached from the back
         // so that index 1 stays valid. Two things remain, and the new one lands at index 2, the
         // position recorded last.
         r.detach(2);
         r.detach(1);
         r.addRect(900, 4);
         addTemplateInfoToUndoList(r.ge, 2, 0);
       }},
      {"page layout", nullptr,
       [](Replay& r) {
         setUndo(r.ge, 34, 1);
         addPageLayoutToUndoList(r.ge, geCurrentPage(r.ge));
         geCurrentPage(r.ge)->layoutId[0] = 7;
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    TearDown();
    SetUp();
    for (int i = 0; i < 4; i++) addRect(i * 200, i % 2);
    if (s.prepare) s.prepare(*this);
    // Drops the step that the preparation recorded, so that the replay can only use the one from
    // apply.
    setUndo(ge, 0, 0);
    noMarks(ge, 1, 0);
    const std::string before = written();
    s.apply(*this);
    noMarks(ge, 1, 0);
    const std::string after = written();
    ASSERT_NE(before, after);
    toggles(before, after);
  }
}

TEST_F(Replay, CombineWithOneNodeClearsTheStep) {
  addRect(0, 0);
  const std::string before = written();
  setUndo(ge, 26, 1);
  // The step holds a count but no things, so there is nothing to put back: the kind goes to 0 and
  // the document stays as it was.
  addCountToUndoList(ge, 1);
  undoLast(ge);
  EXPECT_EQ(ge->undoKind, 0);
  EXPECT_EQ(written(), before);
}

TEST_F(Replay, UndoingTheInsertOfTheCurrentLayerLeavesTheOneBelowCurrent) {
  int index = 0;
  Page* page = geCurrentPage(ge);
  for (const char* name : {"Base", "Back"}) setLayerName(ge, page, &index, name, 0);
  // This call alone is recorded, so undo removes "Front" and leaves the other two layers.
  setLayerName(ge, page, &index, "Front", 1);
  ASSERT_EQ(index, 2);
  gChangeLayer(ge, 2);
  ASSERT_EQ(ge->curLayer, 2);
  undoLast(ge);
  EXPECT_EQ(page->layerCount, 2);
  // With two layers left, index 2 would point past the end.
  EXPECT_EQ(ge->curLayer, 1);
  undoLast(ge);
  EXPECT_EQ(page->layerCount, 3);
  EXPECT_STREQ(page->layers[2].name, "Front");
}

TEST_F(Replay, AColourMapUndoClampsReferencesBeyondTheRestoredMap) {
  thing* t = addRect(0, 0);
  const int last = loadCmapEntry(ge, &ge->cmaps[0], "Extra", 0, 0x123456, 0, 0, 0, 0);
  setUndo(ge, 21, 1);
  // The step removed "Extra" from a copy: undo brings a map back without it.
  cmap shorter{0, nullptr};
  copyCmap(ge, &ge->cmaps[0], &shorter);
  // The last name is freed by hand because lowering the count hides the entry from freeCmap.
  gfree(ge, shorter.entries[last].name);
  shorter.count--;
  copyCmapToUndoList(ge, 0, &shorter);
  freeCmap(ge, &shorter);
  // Restoring the shorter map leaves 0 to last - 1 as valid indices. A reference to last, on a
  // thing or in the current attributes, therefore falls back to 0.
  taSet(t->attr, TA_FILL_FG, last);
  taSet(ge->curAttr, TA_LINE_FG, last);
  undoLast(ge);
  EXPECT_EQ(ge->cmaps[0].count, last);
  EXPECT_EQ(t->attr.w[TA_FILL_FG], 0);
  EXPECT_EQ(ge->curAttr.w[TA_LINE_FG], 0);
}

}  // namespace
