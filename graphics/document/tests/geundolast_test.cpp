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
#include "mlread.h"

namespace {

class Replay : public ::testing::Test {
 public:
  void SetUp() override {
    ge = grMainInit(0, 1, 1);
    reInitGe(ge);
  }
  void TearDown() override { grFreeGraphic(ge); }
  thing* addRect(int x, int fill) {
    CvtState st;
    mlInit(ge, &st);
    CvtRect(ge, &st, x, 0, x + 100, 100);
    thing* t = st.curPart;
    mlCleanupCvt(ge, &st);
    t->attr.w[TA_FILL_PAT] = fill;
    t->id = ++lastId;
    return t;
  }
  GroupData* list() { return geMembers(ge->paintList); }
  // What a command does to take a thing out whose node now owns it.
  thing* detach(int index) {
    GroupData* g = list();
    thing* t = g->members[index];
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
         tAddToPaintList(r.ge, t, 3, 0);
         addShiftToUndoList(r.ge, 3, 0);
       }},
      {"delete two, recorded from the last",
       [](Replay& r) {
         setUndo(r.ge, 3, 1);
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
      std::vector<uint8_t> bytes(16, 0x5a);
      std::vector<uint8_t*> rows{&bytes[0], &bytes[2], &bytes[4], &bytes[6], &bytes[8], &bytes[10], &bytes[12], &bytes[14]};
      GeNamedFill f{const_cast<char*>(name), 8, 8, 0, rows.data(), 0};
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

}  // namespace
