// Layers of a page: deleting one renumbers the things after it, hiding and locking
// unmark, template layers never change, and the tests on things agree with the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvtprim.h"
#include "cvtstate.h"
#include "gecodecdoc.h"
#include "gedoc.h"
#include "gelayers.h"
#include "gemarks.h"
#include "geshell.h"
#include "kgwrite.h"
#include "mlread.h"

namespace {

// Each test starts with one document whose first page has layers L0 to L4 and one rectangle on
// each, so things[i] begins on layer i. The vector keeps that first numbering while a test moves
// things or deletes layers. It holds plain pointers into the document, which TearDown releases as
// a whole.
class LayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ge = grMainInit(0, 1, 1);
    reInitGe(ge);
    Page* page = &ge->pages[0];
    for (int i = 0; i < 5; i++) {
      int index = -1;
      // A fatal failure here leaves SetUp, and gtest then skips the test body, so no test runs on
      // a half-built table.
      ASSERT_EQ(setLayerName(ge, page, &index, std::string(1, 'L').append(std::to_string(i)).c_str(), 0), 0);
      ASSERT_EQ(index, i);
      things.push_back(addRect(i));
    }
  }
  void TearDown() override { grFreeGraphic(ge); }
  // CvtRect leaves the new thing in st.curPart, so the pointer is taken before mlCleanupCvt ends
  // the state. The layer is written straight into the thing, without gChangeLayer and its
  // dependence on marks.
  thing* addRect(int layer) {
    CvtState st;
    mlInit(ge, &st);
    CvtRect(ge, &st, 0, 0, 100, 100);
    thing* t = st.curPart;
    mlCleanupCvt(ge, &st);
    t->layer = layer;
    return t;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int i = 0; i < ge->pages[0].layerCount; i++) out.emplace_back(ge->pages[0].layers[i].name);
    return out;
  }
  bool marked(int i) const { return things[size_t(i)]->flags[0] & F0_SELECTED; }
  GE* ge = nullptr;
  std::vector<thing*> things;
};

TEST_F(LayersTest, AddingAnExistingNameAnswersItsLayer) {
  int index = -1;
  setLayerName(ge, &ge->pages[0], &index, "L3", 1);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(ge->pages[0].layerCount, 5);
  // "L" begins every name in the table but equals none of them, so a sixth layer is added at index
  // 5: names are compared whole.
  setLayerName(ge, &ge->pages[0], &index, "L", 1);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(ge->undoKind, 15);
  const GeLayerInfo info = getLayerInfo(ge, 5);
  EXPECT_EQ(info.name, "L");
  EXPECT_TRUE(info.printable);
  EXPECT_FALSE(info.hidden || info.locked);
  EXPECT_EQ(getLayerInfo(ge, 1).things, 1);
  // With six layers, number 9 is past the table; the answer is then an empty name that still
  // counts as printable.
  const GeLayerInfo none = getLayerInfo(ge, 9);
  EXPECT_EQ(none.name, "");
  EXPECT_TRUE(none.printable);
}

TEST_F(LayersTest, DeletingLayerTwoRenumbersLaterThingsAndTheCurrentLayer) {
  // The document and the page each keep a current layer. Both are put on the layer about to go,
  // and both must step back to 1.
  ge->curLayer = 2;
  ge->pages[0].curLayer = 2;
  markPart(ge, things[2], 1, 0);
  deleteLayer(ge, 2);
  // L3 slides from index 3 to 2 and L4 from 4 to 3, and their things follow. The thing of the
  // deleted layer still says 2, which now names L3.
  EXPECT_EQ(names(), (std::vector<std::string>{"L0", "L1", "L3", "L4"}));
  EXPECT_EQ(things[3]->layer, 2);
  EXPECT_EQ(things[4]->layer, 3);
  EXPECT_EQ(things[1]->layer, 1);
  EXPECT_EQ(things[2]->layer, 2) << "the deleted layer's thing keeps its number";
  EXPECT_EQ(things[2]->flags[0], 0);
  EXPECT_EQ(ge->markCount, 0);
  EXPECT_EQ(ge->curLayer, 1);
  EXPECT_EQ(ge->pages[0].curLayer, 1);
  EXPECT_EQ(ge->undoKind, 16);
  deleteLayer(ge, 0);
  deleteLayer(ge, 7);
  EXPECT_EQ(ge->pages[0].layerCount, 4) << "layer 0 and numbers out of range stay";

  // The last layer's thing is left beyond the table: visible, unlocked, not printable.
  deleteLayer(ge, 3);
  // Layer 3 was the last of four, so the table now ends at 2 while things[4] still says 3.
  EXPECT_EQ(things[4]->layer, 3);
  EXPECT_FALSE(tNotSelectable(ge, things[4]));
  EXPECT_FALSE(tNotMovable(ge, things[4]));
  EXPECT_FALSE(tPrintable(ge, things[4]));
}

TEST_F(LayersTest, HidingALayerUnmarksItsThingsAndShowingDrawsThemUnmarked) {
  markPart(ge, things[1], 1, 0);
  markPart(ge, things[3], 1, 0);
  ASSERT_EQ(ge->markCount, 2);
  setHiddenLayer(ge, 1, 1);
  EXPECT_FALSE(marked(1));
  EXPECT_TRUE(marked(3));
  EXPECT_EQ(ge->markCount, 1);
  EXPECT_TRUE(hiddenLayer(ge, things[1]));
  EXPECT_TRUE(tNotSelectable(ge, things[1]));
  EXPECT_FALSE(tPrintable(ge, things[1]));
  int hidden = 0;
  EXPECT_EQ(countHiddenLayers(ge, &hidden), 1);
  // Hiding cleared the mark itself, so showing the layer makes its thing selectable again but does
  // not bring the mark back.
  setHiddenLayer(ge, 1, 0);
  EXPECT_FALSE(marked(1));
  EXPECT_FALSE(tNotSelectable(ge, things[1]));

  setLockedLayer(ge, 3, 1);
  EXPECT_FALSE(marked(3));
  EXPECT_TRUE(lockedLayer(ge, things[3]));
  EXPECT_TRUE(tNotSelectable(ge, things[3]));
  markLayer(ge, 3);
  EXPECT_FALSE(marked(3)) << "a locked layer's things cannot be marked";
  setPrintableLayer(ge, 4, 0);
  EXPECT_FALSE(tPrintable(ge, things[4]));

  // The template bit is set by hand, and the exact comparison below shows that neither the hidden
  // nor the locked bit got in.
  ge->pages[0].layers[2].flags |= kLayerTemplate;
  setHiddenLayer(ge, 2, 1);
  setLockedLayer(ge, 2, 1);
  EXPECT_EQ(ge->pages[0].layers[2].flags, kLayerPrintable | kLayerTemplate) << "template layers never change";
}

TEST_F(LayersTest, HidingAndRevealingThingsLeavesHiddenAndLockedLayersAlone) {
  setHiddenLayer(ge, 1, 1);
  setLockedLayer(ge, 2, 1);
  markPart(ge, things[3], 1, 0);
  hideUnMarked(ge);
  EXPECT_EQ(ge->undoKind, 8);
  // Thing 3 is spared by its mark, 1 by its hidden layer and 2 by its locked layer, which leaves 0
  // and 4 to be hidden.
  const bool hiddenAfter[5] = {true, false, false, false, true};
  for (int i = 0; i < 5; i++) EXPECT_EQ(bool(things[size_t(i)]->flags[0] & F0_HIDDEN), hiddenAfter[i]) << i;
  hideMarked(ge);
  EXPECT_TRUE(things[3]->flags[0] & F0_HIDDEN);
  EXPECT_FALSE(marked(3));
  markReveal(ge);
  EXPECT_EQ(ge->undoKind, 9);
  // Things 0 and 4 were hidden by hideUnMarked and 3 by hideMarked. Revealing marks all three, and
  // the calls below work on these marks.
  for (int i : {0, 3, 4}) {
    EXPECT_FALSE(things[size_t(i)]->flags[0] & F0_HIDDEN) << i;
    EXPECT_TRUE(marked(i)) << i;
  }
  EXPECT_EQ(ge->markCount, 3);

  lockMarked(ge);
  EXPECT_EQ(ge->undoKind, 0) << "locking is not undone";
  // A locked thing cannot be moved but can still be selected, unlike a thing on a locked layer.
  EXPECT_TRUE(tNotMovable(ge, things[0]));
  EXPECT_FALSE(tNotSelectable(ge, things[0]));
  unlockAll(ge);
  EXPECT_FALSE(tNotMovable(ge, things[0]));

  // The marked things 0, 3 and 4 move to layer 1; thing 2 is unmarked and stays.
  gChangeLayer(ge, 1);
  EXPECT_EQ(things[0]->layer, 1);
  EXPECT_EQ(things[4]->layer, 1);
  EXPECT_EQ(things[2]->layer, 2);
  EXPECT_TRUE(tNotSelectable(ge, things[0])) << "moved onto the hidden layer";
}

// A page the editor made has no layer table: its things are on the default layer,
// which prints, unless hidden.
TEST_F(LayersTest, APageWithoutLayersPrintsItsDefaultLayer) {
  // The names go before the table that leads to them. Pointer and count are then cleared together,
  // so TearDown does not meet freed memory.
  for (int i = 0; i < ge->pages[0].layerCount; i++) gfree(ge, ge->pages[0].layers[i].name);
  gfree(ge, ge->pages[0].layers);
  ge->pages[0].layers = nullptr;
  ge->pages[0].layerCount = 0;
  ASSERT_EQ(things[0]->layer, 0);
  EXPECT_TRUE(tPrintable(ge, things[0]));
  EXPECT_FALSE(tPrintable(ge, things[2])) << "layer " << things[2]->layer << " is none of the page's";
  tSetHidden(ge, things[0], 1);
  EXPECT_FALSE(tPrintable(ge, things[0]));
  EXPECT_TRUE(tPrintable(ge, nullptr));
}

TEST_F(LayersTest, LayerFlagsGoThroughTheCodec) {
  setHiddenLayer(ge, 1, 1);
  setLockedLayer(ge, 2, 1);
  setPrintableLayer(ge, 3, 0);
  GE* back = geReadBack(geWritten(ge));
  ASSERT_EQ(back->pages[0].layerCount, 5);
  const uint32_t want[5] = {kLayerPrintable, kLayerPrintable | kLayerHidden, kLayerPrintable | kLayerLocked, 0,
                            kLayerPrintable};
  // The mask keeps the low three bits. Layer 3 lost its printable bit and had no other set, so it
  // reads 0.
  for (int i = 0; i < 5; i++) EXPECT_EQ(back->pages[0].layers[i].flags & 0x07u, want[i]) << i;
  grFreeGraphic(back);
}

}  // namespace
