// Parts made from the selection, their names, sorting and merging, exact scaling and
// the smoothing of strokes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geedit.h"
#include "gemarks.h"
#include "gemerge.h"
#include "geudo.h"
#include "toolsfixture.h"

namespace {

class Parts : public ToolsTest {
 protected:
  std::string name(int i) {
    std::string s;
    for (int k = 0; k < ge->udos[i].nameLength && ge->udos[i].name[k]; k++) s += char(ge->udos[i].name[k]);
    return s;
  }
  int makePart(const char* n) {
    thing* t = onPage(box(RECTANGLE, 0, 0, 100, 100));
    markPart(ge, t, 1, 0);
    return createUDO(ge, n, 0);
  }
};

TEST_F(Parts, DefaultNamesAndRefusedNames) {
  ASSERT_EQ(makePart("a"), 0);
  ASSERT_EQ(makePart("b"), 0);
  ASSERT_EQ(makePart("c"), 0);
  EXPECT_EQ(makePart(""), 0);
  EXPECT_EQ(name(3), "part003");
  EXPECT_EQ(ge->udos[3].nameLength, 8);
  EXPECT_EQ(ge->tool, 17);  // the new part's tool
  const struct {
    const char* name;
    int code;
  } refused[] = {{"123", 23625}, {"a", 23624}};
  for (const auto& r : refused) EXPECT_EQ(makePart(r.name), r.code) << r.name;
  EXPECT_EQ(ge->udoCount, 4);
  // Nothing marked: nothing to make a part of.
  unMarkAll(ge);
  EXPECT_EQ(createUDO(ge, "x", 0), 23563);
}

TEST_F(Parts, TakenDefaultNamesStepEveryDigit) {
  for (const char* n : {"a", "b", "c", ""}) ASSERT_EQ(makePart(n), 0);
  // Three parts again, part003 among them: the next default steps every digit once,
  // and twice when that name is taken too.
  ge->tool = 14;
  deleteUDO(ge);
  EXPECT_EQ(makePart(""), 0);
  EXPECT_EQ(name(3), "part114");
  ge->tool = 14;
  deleteUDO(ge);
  EXPECT_EQ(makePart(""), 0);
  EXPECT_EQ(name(3), "part225");
  EXPECT_EQ(ge->libCount, 4);
}

TEST_F(Parts, SortingAndMergingByName) {
  for (const char* n : {"b", "a", "ab"}) ASSERT_EQ(makePart(n), 0);
  sortUDO(ge);
  EXPECT_EQ(name(0), "a");
  EXPECT_EQ(name(1), "ab");
  EXPECT_EQ(name(2), "b");
  // Merged in from another graphic: a name taken gets a "+", a digits-only name "part".
  GE* other = grMainInit(kTask, 0, 1);
  initGE(other, 1);
  UserObject* u = geGrowTable(other, other->udos, other->udoCount);
  const uint16_t taken[] = {'a', 'b', 0};
  u->name = static_cast<uint16_t*>(gloc(other, sizeof taken));
  std::memcpy(u->name, taken, sizeof taken);
  u->nameLength = 2;
  EXPECT_EQ(mergeUDPart(other, ge, 0), 3);
  EXPECT_EQ(name(3), "ab+");
  EXPECT_EQ(mergeUDPart(other, ge, 0), 4);
  EXPECT_EQ(name(4), "ab++");
  const uint16_t digits[] = {'1', '2', '3', 0};
  u->name = static_cast<uint16_t*>(regloc(other, u->name, sizeof digits));
  std::memcpy(u->name, digits, sizeof digits);
  u->nameLength = 3;
  EXPECT_EQ(mergeUDPart(other, ge, 0), 5);
  EXPECT_EQ(name(5), "part123");
  grFreeGraphic(other);
}

TEST_F(Parts, ExactScaleRatiosAndLimits) {
  thing* t = onPage(box(RECTANGLE, 0, 0, 1000, 1000));
  markPart(ge, t, 1, 0);
  EXPECT_EQ(scaleExact(ge, 0.5, 2), 0);
  EXPECT_EQ(ge->cvt.xform.scaleNumX, 32767000 / 2);
  EXPECT_EQ(ge->cvt.xform.scaleDenX, 32767000);
  EXPECT_EQ(ge->cvt.xform.scaleNumY, 32767000);
  EXPECT_EQ(ge->cvt.xform.scaleDenY, 32767000 / 2);
  EXPECT_EQ(t->extent.right - t->extent.left, 500);
  EXPECT_EQ(t->extent.bottom - t->extent.top, 2000);
  for (double bad : {0.00001, 40000.0, -40000.0, 0.0}) EXPECT_EQ(scaleExact(ge, bad, 1), 23554) << bad;
  thing* big = onPage(box(RECTANGLE, 0, 0, 24000, 100));
  markPart(ge, big, 1, 0);
  EXPECT_EQ(rotateExact(ge, 45), 23570);
}

TEST_F(Parts, SmoothingPullsShortBendsOntoTheirChords) {
  Point line[2] = {{0, 0}, {100, 0}};
  EXPECT_EQ(smooth(ge, line, 2), 0);
  Point zigzag[5] = {{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}};
  EXPECT_NE(smooth(ge, zigzag, 5), 0);
  for (int i = 1; i < 4; i++) EXPECT_LE(std::abs(zigzag[i].y - 5), 5) << i;
  EXPECT_LE(zigzag[1].y, 1);
  // A bend of more than 2048 units stays.
  Point wide[3] = {{0, 0}, {1500, 1500}, {3000, 0}};
  EXPECT_EQ(smooth(ge, wide, 3), 0);
}

// Links by number: names within the list only, a link a page's sound or a chart uses
// stays, a free one goes and the later ones move up.
TEST_F(Parts, TheLinkListKeepsLinksInUse) {
  EXPECT_EQ(verifyLinkName(ge, ""), 0);
  EXPECT_EQ(verifyLinkName(ge, "a.snd"), 1);
  EXPECT_EQ(verifyLinkName(ge, "b.kc"), 2);
  EXPECT_EQ(verifyLinkName(ge, "c.kc"), 3);
  EXPECT_STREQ(getNameFromLinkList(ge, 1), "b.kc");
  EXPECT_EQ(getNameFromLinkList(ge, 3), nullptr);
  EXPECT_EQ(getNameFromLinkList(ge, -1), nullptr);
  ge->pages[0].media[0] = {uint8_t(1 << 1), 1};
  EXPECT_EQ(checkPagesforLinks(ge, 1), 1);
  EXPECT_EQ(checkPagesforLinks(ge, 2), 0);
  EXPECT_EQ(checkLinks(ge, 1), 1);
  EXPECT_EQ(checkLinks(ge, 2), 0);
  ASSERT_EQ(ge->linkCount, 2);
  EXPECT_STREQ(getNameFromLinkList(ge, 1), "c.kc");
  EXPECT_EQ(ge->pages[0].media[0].index, 1) << "an earlier link keeps its number";
}

}  // namespace
