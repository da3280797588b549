// A new graphics document: the defaults of the record and of its content, in inch
// and in metric units, with and without a first page.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "cmaps.h"
#include "gedoc.h"
#include "geshell.h"
#include "kvtaskmem.h"
#include "ofruntime.h"

namespace {

// Gives the value of the first comment with this key, pointing into the document, or null when
// there is none.
const char* comment(const GE* ge, const char* key) {
  for (int i = 0; i < ge->commentCount; i++)
    if (std::strcmp(ge->comments[i].key, key) == 0) return ge->comments[i].value;
  return nullptr;
}

// Presence is kept as one bit for each attribute, lowest bit first: attribute 34 is bit 2 of byte
// 4.
bool present(const ThingAttr& a, int k) { return a.set[k / 8] & (1u << (k % 8)); }

}  // namespace

TEST(NewDocument, DefaultsInInchesAndMetricWithAndWithoutAPage) {
  // Lengths are in thousandths of an inch, so the metric grid of 394 is one centimetre. The metric
  // page origin is 106 lower on both axes, the same as the difference between the margins 500 and
  // 394. Having a first page or not changes none of these values.
  struct Case {
    bool metric, page;
    int32_t width, height, margin, grid, digits, originX, originY;
    const char* unit;
  } const cases[] = {
      {false, true, 8500, 11000, 500, 250, 3, 60250, 58500, "in."},
      {false, false, 8500, 11000, 500, 250, 3, 60250, 58500, "in."},
      {true, true, 8267, 11692, 394, 394, 2, 60144, 58394, "cm"},
      {true, false, 8267, 11692, 394, 394, 2, 60144, 58394, "cm"},
  };
  // This setting supplies the name found below under both Creator and Revisor.
  UPSetByName("5205", "ada");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + (c.page ? " with a page" : " without a page"));
    // The unit must be set before grMainInit, which already fills in the grid, the digits and the
    // unit name. The null of the inch cases clears what an earlier case left.
    UPSetByName("kvMetric", c.metric ? "1" : nullptr);
    GE* ge = grMainInit(0, 1, 3);
    ASSERT_NE(ge, nullptr);
    EXPECT_EQ(ge->gfxId, 3);
    EXPECT_EQ(ge->taskFlags & kGeMainGraphic, kGeMainGraphic);
    EXPECT_EQ(ge->zoomX, 1000);
    EXPECT_EQ(ge->cvt.gridSpacing, c.grid);
    EXPECT_EQ(ge->cvt.unitDigits, c.digits);
    EXPECT_STREQ(ge->cvt.unitName, c.unit);
    EXPECT_EQ(bool(ge->aidFlags & kGeMetric), c.metric);
    EXPECT_EQ(ge->pickAperture, 90);
    EXPECT_EQ(ge->dragDetailLimit, 5);
    EXPECT_EQ(ge->winRect[2], 5500);
    EXPECT_EQ(ge->winRect[3], 5200);
    EXPECT_EQ(ge->pointBuffer[0].pointCapacity, 256);
    // The page size, margins, origin and first page are checked from here on, after initGE, which
    // returns 0 on success.
    ASSERT_EQ(initGE(ge, c.page), 0);
    const GePrintInfo& p = ge->printInfo;
    EXPECT_EQ(p.pageWidth, c.width);
    EXPECT_EQ(p.pageHeight, c.height);
    for (int32_t m : p.margins) EXPECT_EQ(m, c.margin);
    EXPECT_EQ(ge->pageOriginX, c.originX);
    EXPECT_EQ(ge->pageOriginY, c.originY);
    EXPECT_EQ(ge->viewX, c.originX);
    // The drag start is the middle of the window: 60250 + 5500 / 2 across and 58500 + 5200 / 2
    // down in the inch cases.
    EXPECT_EQ(ge->dragStart.x, c.originX + 2750);
    EXPECT_EQ(ge->dragStart.y, c.originY + 2600);
    EXPECT_EQ(ge->pageCount, c.page ? 1 : 0);
    EXPECT_EQ(ge->cvt.slideShowValues[1], -1) << "the last slide before the first page";
    if (c.page) {
      EXPECT_EQ(ge->paintList, &ge->pages[0].group);
      EXPECT_EQ(ge->paintList->kind, GROUP);
      EXPECT_EQ(ge->nextPage, 0);
      EXPECT_EQ(ge->loadedCountMirror, 1);
    } else {
      // Without a page there is no group to paint into, so code that runs on such a document must
      // expect a null paint list.
      EXPECT_EQ(ge->paintList, nullptr);
    }
    EXPECT_EQ(ge->cmapCount, 1);
    EXPECT_EQ(ge->cmaps[0].count, kDefaultPaletteSize);
    EXPECT_EQ(ge->cvt.palLineWidths[3], 70);

    ASSERT_EQ(ge->commentCount, 6);
    EXPECT_STREQ(comment(ge, "Creator"), "ada");
    EXPECT_STREQ(comment(ge, "Revisor"), "ada");
    EXPECT_STREQ(comment(ge, "Creation Version"), "5 (1416005)");
    EXPECT_STREQ(comment(ge, "Last Modified Version"), "5 (1416005)");
    EXPECT_NE(comment(ge, "Creation Date"), nullptr);

    // The system attributes by number, every one present but style, callback and tag.
    const ThingAttr& s = ge->sysAttr;
    for (auto [k, v] : {std::pair{2, 2}, {3, 1}, {4, 1000}, {8, 6}, {16, 15}, {19, 180000}, {24, 10000},
                        {36, 111}, {43, 10000}, {47, 125}, {50, 62}})
      EXPECT_EQ(s.w[k], v) << "attribute " << k;
    EXPECT_STREQ(ge->fonts[s.w[TA_FONT]], "Times");
    EXPECT_STREQ(ge->fonts[s.w[TA_PARA0 + 6]], "Zapf Dingbats");
    // The walk covers the whole attribute record: every number below TA_STYS must have its bit set
    // and every one from there on must not.
    for (int k = 0; k < TA_WORD_COUNT; k++) EXPECT_EQ(present(s, k), k < TA_STYS) << "attribute " << k;
    // The current attributes: black lines on a transparent back-fill, copy mode and a
    // "Grey 50" shadow; the default and device attributes are copies.
    const ThingAttr& cur = ge->curAttr;
    for (auto [k, v] : {std::pair{TA_FILL_FG, 1}, {TA_FILL_BG, 0}, {TA_LINE_FG, 1}, {TA_LINE_BG, 2},
                        {TA_LINE_JOIN, 3}, {TA_SHADOW_COLOR, 6}, {TA_THICKNESS, 1}})
      EXPECT_EQ(cur.w[k], v) << "attribute " << k;
    EXPECT_STREQ(ge->cmaps[0].entries[cur.w[TA_SHADOW_COLOR]].name, "Grey 50");
    EXPECT_STREQ(ge->cmaps[0].entries[cur.w[TA_FILL_BG]].name, "Transparent");
    // Comparing the bytes of the whole record covers the presence bits as well as the values.
    EXPECT_EQ(std::memcmp(&ge->defAttr, &cur, sizeof cur), 0);
    EXPECT_EQ(std::memcmp(&ge->devAttr, &cur, sizeof cur), 0);
    grFreeGraphic(ge);
  }
  // The settings outlive the document, so they are cleared to keep them from the tests that run
  // later.
  UPSetByName("kvMetric", nullptr);
  UPSetByName("5205", nullptr);
}

// The profile bounds the pick tolerance and the drag-outline threshold, and an
// autosave interval switches autosave on.
TEST(NewDocument, ProfileValues) {
  // A pick value of 10 becomes an aperture of 20, while 1 ends at the lower bound 3 and 150 at the
  // upper bound 199. The drag limit is at least 1, so 0 and -4 both give 1. Autosave stays off for
  // an interval of 0 as well as for none.
  struct Case {
    const char *pick, *drag, *autosave;
    int aperture, limit;
    bool saving;
  } const cases[] = {{"10", "3", "2", 20, 3, true}, {"1", "0", "0", 3, 1, false}, {"150", "-4", nullptr, 199, 1, false}};
  for (const Case& c : cases) {
    UPSetByName("5262", c.pick);
    UPSetByName("5263", c.drag);
    UPSetByName("5196", c.autosave);
    // The profile is read while the record is made, so the settings come first and initGE is not
    // needed. The second argument 0 leaves kGeMainGraphic clear, where 1 sets it in the test
    // above.
    GE* ge = grMainInit(0, 0, 1);
    EXPECT_EQ(ge->pickAperture, c.aperture) << c.pick;
    EXPECT_EQ(ge->dragDetailLimit, c.limit) << c.drag;
    EXPECT_EQ(bool(ge->textFlags & kGeAutosaveSet), c.saving);
    EXPECT_EQ(ge->taskFlags & kGeMainGraphic, 0);
    grFreeGraphic(ge);
  }
  for (const char* k : {"5262", "5263", "5196"}) UPSetByName(k, nullptr);
}

TEST(NewDocument, SetUpAnewWithItsFirstPageAndTheMasksAccess) {
  // The document gets a task number of its own, 44, so that the block count at the end speaks for
  // this document alone.
  GE* ge = grMainInit(44, 0, 1);
  initGE(ge, 1);
  // Some undo state is put in place so that the zero kind and count checked after reInitGe mean
  // that it was cleared.
  setUndo(ge, 4, 0);
  addPositionToUndoList(ge, 0);
  // The access follows the bits the mask leaves: 022 takes away writing, so both get 1; 002 leaves
  // the group reading and writing, so it gets 2; 066 takes both away from both, which gives 0.
  struct Case {
    mode_t mask;
    int group, other;
  } cases[] = {{022, 1, 1}, {027, 1, 0}, {002, 2, 1}, {066, 0, 0}};
  for (const Case& c : cases) {
    const mode_t old = umask(c.mask);
    EXPECT_EQ(reInitGe(ge), 0);
    // umask returns the mask in force as it sets another, so this one call checks that reInitGe
    // kept c.mask and also puts the old one back.
    EXPECT_EQ(umask(old), c.mask) << "the mask stays as it was";
    EXPECT_EQ(ge->fileRec.groupAccess, c.group) << c.mask;
    EXPECT_EQ(ge->fileRec.otherAccess, c.other) << c.mask;
  }
  // After four rounds there is still one page and six comments: setting up anew replaces the
  // content and does not add to it.
  EXPECT_EQ(ge->pageCount, 1);
  EXPECT_EQ(ge->paintList, &ge->pages[0].group);
  EXPECT_EQ(ge->undoKind, 0);
  EXPECT_EQ(ge->undoCount, 0);
  EXPECT_EQ(ge->commentCount, 6);
  grFreeGraphic(ge);
  // Freeing the document must give back every block of its task, including those of the content
  // that was replaced in the loop.
  EXPECT_EQ(KvTaskBlockCount(44), 0u);
}
