// Recording the undo step: nothing while suppressed or without a kind; owned things
// take their colour maps and links out of the document; clearing frees every holding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chartdoc.h"
#include "cmaps.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "geshell.h"
#include "kvtaskmem.h"
#include "kvtasks.h"

namespace {

// Checks how an undo step is recorded, by looking straight into ge->undoNodes. setUndo opens a
// step of some kind, the add and copy functions then append one node each, and clearUndoList frees
// what the nodes hold. The main rule is ownership: the add functions for things and pages take the
// original over, while the copy functions leave it with the document. Each test runs in a task of
// its own, so TearDown can demand that no block is left once the document is freed. A thing held
// by a node must therefore not stay in a page list as well.
class Undo : public ::testing::Test {
 protected:
  void SetUp() override {
    pid = 0;
    // Repeated until the task gets a nonzero number; the block count in TearDown is read by that
    // number.
    for (;;)
      if ((pid = KvTaskStart(KvTask{}, -1)) != 0) break;
    ge = grMainInit(pid, 0, 1);
    initGE(ge, 1);
  }
  void TearDown() override {
    grFreeGraphic(ge);
    // The order matters: the document goes first, then the blocks are counted, and the task ends
    // after that.
    EXPECT_EQ(KvTaskBlockCount(pid), 0u) << "every holding freed";
    KvTaskEnd(pid);
  }
  // An image with a colour map of its own.
  thing* image(int entries) {
    thing* t = makeThing(ge, IMAGE, &ge->curAttr);
    cmap m{0, nullptr};
    for (int i = 0; i < entries; i++) loadCmapEntry(ge, &m, nullptr, 0, 0, 0, 0, 0, i);
    // The local map is not freed here: its entries belong to the document once addCmap has taken
    // it. The number stored is the map's index in ge->cmaps.
    static_cast<ImageData*>(t->data)->cmapNumber = addCmap(ge, &m);
    return t;
  }
  thing* inset(int link) {
    thing* t = makeThing(ge, INSET, &ge->curAttr);
    auto* d = static_cast<InsetData*>(t->data);
    // Bits 6 to 8 of the flags are set to 1, and index names an entry of ge->links. The link test
    // reads both back.
    d->flags = 1 << 6;
    d->index = link;
    return t;
  }
  int pid = 0;
  GE* ge = nullptr;
};

char* text(GE* ge, const char* s) {
  // The copy lives in the document's memory, with room for the closing zero, so that it can be
  // freed along with the structure it is put into.
  auto* out = static_cast<char*>(gloc(ge, std::strlen(s) + 1));
  std::strcpy(out, s);
  return out;
}

}  // namespace


TEST_F(Undo, NothingIsRecordedWhenSuppressedOrWithoutAKind) {
  // A step with one node comes first, to show below that a suppressed call leaves it alone.
  setUndo(ge, 4, 0);
  copyThingToUndoList(ge, 0, nullptr);
  ASSERT_EQ(ge->undoCount, 1);
  ge->prefFlags |= kGeUndoOff;
  // The call still returns the kind asked for, 6, although the recorded kind remains 4.
  EXPECT_EQ(setUndo(ge, 6, 1), 6);
  EXPECT_EQ(ge->undoKind, 4) << "the step before stays";
  EXPECT_EQ(ge->undoCount, 1);
  addPositionToUndoList(ge, 3);
  EXPECT_EQ(ge->undoCount, 1);
  ge->prefFlags &= uint8_t(~kGeUndoOff);
  // Kind 0 drops the earlier node, and the recording calls that follow add nothing under it.
  setUndo(ge, 0, 0);
  // The plus turns each lambda into a plain function pointer. Lambdas have distinct types, and the
  // list needs one common type.
  for (auto record : {+[](GE* g) { addPositionToUndoList(g, 1); }, +[](GE* g) { incrementUndoCounter(g); },
                      +[](GE* g) { copyCmapToUndoList(g, 0, &g->cmaps[0]); }, +[](GE* g) { addCountToUndoList(g, 2); }})
    record(ge);
  EXPECT_EQ(ge->undoCount, 0);
  clearUndoList(ge);  // an empty list: nothing to free, the kind stays
  EXPECT_EQ(ge->undoKind, 0);
}

TEST_F(Undo, AnOwnedImageTakesItsColourMapAndLaterMapsAreRenumbered) {
  // Maps of 3 and 5 entries can be told apart by their counts. The first image is in no list, so
  // the undo node can become its sole owner; the second is in the paint list, where renumbering
  // finds it.
  thing* first = image(3);
  thing* second = image(5);
  tAddToPaintList(ge, second, -1, 0);
  ASSERT_EQ(ge->cmapCount, 3);
  setUndo(ge, 3, 1);
  EXPECT_TRUE(ge->fileRec.modFlags & kGeModified);
  addThingToUndoList(ge, 0, first);
  ASSERT_EQ(ge->undoCount, 1);
  const UndoNode& n = ge->undoNodes[0];
  EXPECT_EQ(n.thing, first);
  ASSERT_EQ(n.cmapCopyCount, 1);
  EXPECT_EQ(n.cmapCopies[0].count, 3);
  EXPECT_EQ(static_cast<ImageData*>(first->data)->cmapNumber, 1) << "the node's own map, 1-based";
  // Before the step the maps were the document's own, the one of 3 entries and the one of 5.
  // Taking out index 1 moves the last from 2 to 1, and the second image's number has to follow.
  EXPECT_EQ(ge->cmapCount, 2);
  EXPECT_EQ(ge->cmaps[1].count, 5);
  EXPECT_EQ(static_cast<ImageData*>(second->data)->cmapNumber, 1) << "renumbered";

  // A copy takes a copy of the map and leaves the document's.
  copyThingToUndoList(ge, 1, second);
  const UndoNode& c = ge->undoNodes[1];
  ASSERT_NE(c.thing, second);
  EXPECT_EQ(c.cmapCopies[0].count, 5);
  EXPECT_EQ(ge->cmapCount, 2);
}

TEST_F(Undo, TwoOwnedInsetsTakeTheirLinks) {
  ge->links = static_cast<Link*>(gloc(ge, 3 * sizeof(Link)));
  ge->linkCount = 3;
  for (int i = 0; i < 3; i++) ge->links[i] = Link{text(ge, i == 0 ? "a" : i == 1 ? "b" : "c"), {}, nullptr, 0, 0};
  // The insets use links 0 and 2, which leaves "b" in the middle unclaimed.
  thing* a = inset(0);
  thing* c = inset(2);
  // Both in the paint list, so that the document renumbers them with its links.
  tAddToPaintList(ge, a, -1, 0);
  tAddToPaintList(ge, c, -1, 0);
  setUndo(ge, 3, 0);
  // Taking "a" moves "c" from index 2 to 1. The second inset must be renumbered before its own
  // turn, or it would reach past the end of the two links left.
  addThingToUndoList(ge, 0, a);
  addThingToUndoList(ge, 1, c);
  // Both references are taken once the two nodes are in place, so they do not depend on the node
  // array staying where it was.
  const UndoNode& n0 = ge->undoNodes[0];
  const UndoNode& n1 = ge->undoNodes[1];
  EXPECT_EQ(n0.linkCopyCount + n1.linkCopyCount, 2);
  EXPECT_STREQ(n0.linkCopies[0].name, "a");
  EXPECT_STREQ(n1.linkCopies[0].name, "c");
  ASSERT_EQ(ge->linkCount, 1);
  EXPECT_STREQ(ge->links[0].name, "b") << "the other link untouched";
  EXPECT_EQ(static_cast<InsetData*>(c->data)->index, 0) << "the node's own index";
  EXPECT_EQ((static_cast<InsetData*>(c->data)->flags >> 6) & 7, 1);
  // The nodes own them now: the page forgets them.
  geMembers(ge->paintList)->count = 0;
}

TEST_F(Undo, TheChartRecordedLastIsFound) {
  // Makes what counts as a placeholder's content here: a group with F1_TEMPLATED set and a chart
  // number in chartRef.
  auto content = [&](int chart) {
    thing* t = makeThing(ge, GROUP, &ge->curAttr);
    t->flags[1] |= F1_TEMPLATED;
    t->chartRef = chart;
    return t;
  };
  setUndo(ge, 3, 0);
  addThingToUndoList(ge, 0, content(2));
  thing* later = content(2);
  addThingToUndoList(ge, 1, later);
  addThingToUndoList(ge, 2, content(1));
  // The argument counts charts from 0 and chartRef from 1, so chart 1 matches a chartRef of 2.
  // Nodes 0 and 1 both have it, and the later one wins.
  EXPECT_EQ(findChartinUndoList(ge, 1), later);
  EXPECT_EQ(findChartinUndoList(ge, 4), nullptr);
  reverseUndoList(ge);
  // Reversing three nodes leaves the middle one in place and brings the one recorded at position 2
  // to the front.
  EXPECT_EQ(ge->undoNodes[1].thing, later);
  EXPECT_EQ(ge->undoNodes[0].pos, 2);
  // Clearing would remove the charts of held placeholder contents from the chart
  // list; there are none here.
  for (int i = 0; i < ge->undoCount; i++) ge->undoNodes[i].thing->chartRef = 0;
}

TEST_F(Undo, ClearingFreesEveryHolding) {
  setUndo(ge, 23, 0);
  // One node is filled by hand with each kind of holding, which no single recording call would do.
  const int made = createUndoNode(ge);
  UndoNode& n = ge->undoNodes[made];
  n.layerCopy = static_cast<GeLayer*>(gloc(ge, sizeof(GeLayer)));
  *n.layerCopy = {text(ge, "layer"), 1};
  n.fillCopy = static_cast<GeNamedFill*>(gloc(ge, sizeof(GeNamedFill)));
  *n.fillCopy = {text(ge, "fill"), 8, 1, 0, static_cast<uint8_t**>(gloc(ge, sizeof(uint8_t*))), 0, 0};
  n.fillCopy->rows[0] = static_cast<uint8_t*>(gloc(ge, 1));
  n.printCopy = static_cast<GePrintInfo*>(gloc(ge, sizeof(GePrintInfo)));
  *n.printCopy = GePrintInfo{};
  n.printCopy->hdrFtr.pages[0].headerCount = 1;
  n.printCopy->hdrFtr.pages[0].headers = static_cast<HdrFtrEntry*>(gloc(ge, sizeof(HdrFtrEntry)));
  *n.printCopy->hdrFtr.pages[0].headers = HdrFtrEntry{};
  n.printCopy->hdrFtr.pages[0].headers->slots[1].text = text(ge, "centre");
  n.pageCopy = static_cast<Page*>(gloc(ge, sizeof(Page)));
  *n.pageCopy = Page{};
  n.pageCopy->group.kind = GROUP;
  // The zeroed page has no member list; makeData gives its group one before a thing can be added.
  makeData(ge, &n.pageCopy->group, GROUP);
  tAddToGroup(ge, &n.pageCopy->group, makeThing(ge, LINE, nullptr), -1);
  n.linkCopies = static_cast<Link*>(gloc(ge, sizeof(Link)));
  n.linkCopies[0] = Link{text(ge, "file"), {}, nullptr, 0, 0};
  n.linkCopyCount = 1;
  n.chartCopies = static_cast<Chart*>(gloc(ge, sizeof(Chart)));
  std::memset(static_cast<void*>(n.chartCopies), 0, sizeof(Chart));
  n.chartCopies[0].title = text(ge, "t");
  n.chartCopyCount = 1;
  n.auxBlock = text(ge, "name");
  n.templateCopy = static_cast<Template*>(gloc(ge, sizeof(Template)));
  *n.templateCopy = Template{};
  // Comes last because it adds a node of its own; n is not used after this call.
  copyCmapToUndoList(ge, 0, &ge->cmaps[0]);
  const size_t held = KvTaskBlockCount(pid);
  clearUndoList(ge);
  EXPECT_EQ(ge->undoCount, 0);
  EXPECT_EQ(ge->undoNodes, nullptr);
  EXPECT_EQ(ge->undoKind, 23);
  // The blocks made by hand are fewer than 60, so this limit is met only if the copied colour map
  // is freed too.
  EXPECT_LT(KvTaskBlockCount(pid), held - 60) << "the copy of colour map 0 and the rest";
}

// A page taken into the step leaves the document's page empty; the step's copies of a
// fill, a layer and a print set-up are its own and go with it.
TEST_F(Undo, PagesFillsLayersAndPrintSetUpsAreHeldApart) {
  Page& page = ge->pages[0];
  tAddToGroup(ge, &page.group, makeThing(ge, LINE, nullptr), -1);
  page.layers = static_cast<GeLayer*>(gloc(ge, sizeof(GeLayer)));
  page.layers[0] = {text(ge, "base"), 5};
  page.layerCount = 1;
  setUndo(ge, 33, 0);
  // Must come before the page is recorded: that call takes the layers along and leaves page.layers
  // null.
  addLayerToUndoList(ge, 0, &page.layers[0]);
  addPageToUndoList(ge, 0, &page);
  EXPECT_EQ(geMembers(&page.group)->count, 0);
  EXPECT_EQ(page.layers, nullptr);
  const UndoNode& layer = ge->undoNodes[0];
  EXPECT_STREQ(layer.layerCopy->name, "base");
  EXPECT_EQ(layer.layerCopy->flags, 5u) << "the whole word: a restored layer stays printable";
  // The layer node and the page node each have a name block of their own. A shared one would be
  // freed twice when the step is cleared.
  EXPECT_NE(layer.layerCopy->name, ge->undoNodes[1].pageCopy->layers[0].name);
  EXPECT_EQ(geMembers(&ge->undoNodes[1].pageCopy->group)->count, 1);

  // The fill is a local structure, but its name and rows are document blocks that this test has to
  // free itself.
  GeNamedFill fill{text(ge, "dots"), 3, 1, 0, static_cast<uint8_t**>(gloc(ge, sizeof(uint8_t*))), 8, 0};
  fill.rows[0] = static_cast<uint8_t*>(gloc(ge, 4));
  std::memcpy(fill.rows[0], "\1\2\3", 4);
  addFillInfoToUndoList(ge, 2, &fill);
  const GeNamedFill& held = *ge->undoNodes[2].fillCopy;
  EXPECT_STREQ(held.name, "dots");
  EXPECT_NE(held.rows[0], fill.rows[0]);
  EXPECT_EQ(std::memcmp(held.rows[0], "\1\2\3", 4), 0);
  EXPECT_EQ(ge->undoNodes[2].cmapCopyCount, 1) << "a byte fill on colour map 0 takes a copy of it";
  // The originals can go because the node holds deep copies. The row is freed before the array
  // through which it is reached.
  gfree(ge, fill.name);
  gfree(ge, fill.rows[0]);
  gfree(ge, fill.rows);

  HdrFtrPage& h = ge->printInfo.hdrFtr.pages[2];
  h.footerCount = 1;
  h.footers = static_cast<HdrFtrEntry*>(gloc(ge, sizeof(HdrFtrEntry)));
  *h.footers = HdrFtrEntry{};
  h.footers->slots[0].text = text(ge, "page #p");
  copyPrintInfoToUndoList(ge, &ge->printInfo, 1, 0);
  const GePrintInfo& p = *ge->undoNodes[3].printCopy;
  EXPECT_STREQ(p.hdrFtr.pages[2].footers->slots[0].text, "page #p");
  EXPECT_NE(p.hdrFtr.pages[2].footers, h.footers);
  // Four nodes in the order recorded: layer, page, fill and print set-up.
  EXPECT_EQ(ge->undoCount, 4);
}

TEST_F(Undo, APageCopyIsDeepAndItsChartPlaceholderGetsAChartOfItsOwn) {
  Page& page = ge->pages[0];
  page.layers = static_cast<GeLayer*>(gloc(ge, sizeof(GeLayer)));
  page.layers[0] = {text(ge, "Layer 1"), 0x01 | 0x08};
  page.layerCount = 1;
  page.extraData = static_cast<uint8_t*>(gloc(ge, 4));
  page.outline = static_cast<uint16_t*>(gloc(ge, 2 * sizeof(uint16_t)));
  page.outline[0] = 'x', page.outline[1] = 0;
  ge->charts = static_cast<Chart*>(gloc(ge, sizeof(Chart)));
  std::memset(ge->charts, 0, sizeof(Chart));
  std::strcpy(ge->charts[0].name, "Chart");
  ge->charts[0].title = text(ge, "Sales");
  ge->chartCount = 1;
  thing* holder = makeThing(ge, TEMPLATE, &ge->curAttr);
  gePlaceholder(holder)->placeholderKind = 4;
  // chartRef counts from 1, so this means charts[0]. The placeholder and its content carry the
  // same number and must still agree after copying.
  holder->chartRef = 1;
  thing* part = makeThing(ge, GROUP, &ge->curAttr);
  part->flags[2] |= F2_CHART_PART;
  part->chartRef = 1;
  gePlaceholder(holder)->part = part;
  thing* loose = makeThing(ge, RECTANGLE, &ge->curAttr);
  // Flagged as a chart's title part but lying directly on the page, outside any placeholder.
  loose->flags[2] |= F2_CHART_PART | F2_ISA_TITLE;
  loose->chartRef = 1;
  addToPage(ge, &page, holder, -1);
  // An empty place in the page's list. The copy has to keep it, so that the thing after it stays
  // at index 2.
  addToPage(ge, &page, nullptr, -1);
  addToPage(ge, &page, loose, -1);

  setUndo(ge, 5, 0);
  copyShiftedPageToUndoList(ge, 0, 2, &page);
  ASSERT_EQ(ge->undoCount, 1);
  const UndoNode& n = ge->undoNodes[0];
  EXPECT_EQ(n.pos, 0);
  EXPECT_EQ(n.pos2, 2);
  const Page* copy = n.pageCopy;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->extraData, nullptr);
  ASSERT_EQ(copy->layerCount, 1);
  EXPECT_NE(copy->layers[0].name, page.layers[0].name);
  EXPECT_STREQ(copy->layers[0].name, "Layer 1");
  EXPECT_EQ(copy->layers[0].flags, 0x01u) << "the template bit is not copied";
  EXPECT_NE(copy->outline, page.outline);
  const GroupData* g = geMembers(&copy->group);
  ASSERT_EQ(g->count, 3);
  EXPECT_NE(g->members[0], holder);
  EXPECT_EQ(g->members[1], nullptr);
  // The placeholder's chart was duplicated under a fresh name; the loose chart part
  // is a chart part no more.
  ASSERT_EQ(ge->chartCount, 2);
  EXPECT_STREQ(ge->charts[1].name, "Chart2");
  EXPECT_NE(ge->charts[1].title, ge->charts[0].title);
  EXPECT_STREQ(ge->charts[1].title, "Sales");
  EXPECT_EQ(g->members[0]->chartRef, 2);
  EXPECT_EQ(gePlaceholder(g->members[0])->part->chartRef, 2);
  EXPECT_EQ(g->members[2]->chartRef, 0);
  EXPECT_EQ(g->members[2]->flags[2] & (F2_CHART_PART | F2_ISA_TITLE), 0);
  copyPageToUndoList(ge, 1, &page);
  EXPECT_EQ(ge->undoNodes[1].pos2, 1);
  // Each page copy duplicates the placeholder's chart once more: 1 at the start, 2 after the first
  // copy, 3 now.
  EXPECT_EQ(ge->chartCount, 3);
  // Freeing the page leaves the copies whole (the sanitizer build checks).
  gClearPage(ge, &page, 0);
  EXPECT_EQ(geMembers(&ge->undoNodes[0].pageCopy->group)->count, 3);
}

TEST_F(Undo, AnOutlineThingKeepsItsCharacters) {
  uint16_t chars[] = {'H', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
  Kvtext own{}, other{};
  own.chars = chars;
  own.length = 11;
  // Both texts share one array; this one starts at the "w", offset 6, and has 5 characters.
  other.chars = chars + 6;
  other.length = 5;
  GeOutlineRecord linked{&other, 1, nullptr};
  GeOutlineRecord record{&own, 0, nullptr};
  ge->outlineEdit = &record;
  thing* entry = makeThing(ge, TEXT, &ge->curAttr);
  auto saved = [&](int index, int count) {
    // Opening a new step drops the node of the previous call, so node 0 is the one just recorded.
    setUndo(ge, 3, 0);
    addOutlineThingToUndo(ge, 4, index, count, entry);
    const UndoNode& n = ge->undoNodes[0];
    EXPECT_EQ(n.pos, 4);
    EXPECT_EQ(n.pos2, index);
    EXPECT_EQ(n.aux, count);
    std::string s;
    // The saved characters end with a zero, and the loop relies on it: n.aux keeps the count asked
    // for, which can be larger than what was saved.
    for (auto* c = static_cast<const uint16_t*>(n.auxBlock); *c; c++) s += char(*c);
    EXPECT_NE(n.thing, entry) << "the node holds a copy";
    return s;
  };
  // From index 6 of 11 characters 5 are left, so a count of 50 still gives "world". A start at 20
  // lies past the end, and like a count of 0 it gives an empty text.
  struct Case {
    int index, count;
    const char* text;
  } cases[] = {{6, 5, "world"}, {0, 5, "Hello"}, {6, 50, "world"}, {20, 3, ""}, {2, 0, ""}};
  for (const Case& c : cases) EXPECT_EQ(saved(c.index, c.count), c.text) << c.index << " " << c.count;
  // A linked record stands for the record, from its own index.
  record.linked = &linked;
  // The linked record starts at 1 within "world", so index 0 means the "o", and three characters
  // from there are "orl".
  EXPECT_EQ(saved(0, 3), "orl");
  setUndo(ge, 0, 0);
  // The record is a local variable, so the document must let go of it before the test returns. The
  // entry was in no list and is freed by hand as well.
  ge->outlineEdit = nullptr;
  disposeThing(ge, entry, 1);
}

TEST_F(Undo, ClearingDeletesTheChartsOfHeldContentsAndRenumbersTheRest) {
  // Three charts; the nodes hold the contents of the first two, the third is shown nowhere.
  ge->charts = static_cast<Chart*>(gloc(ge, sizeof(Chart) * 3));
  std::memset(static_cast<void*>(ge->charts), 0, sizeof(Chart) * 3);
  ge->chartCount = 3;
  std::strcpy(ge->charts[2].name, "third");
  setUndo(ge, 3, 0);
  for (int chart : {1, 2}) {
    thing* t = makeThing(ge, GROUP, &ge->curAttr);
    t->flags[1] |= F1_TEMPLATED;
    t->chartRef = chart;
    // Positions 0 and 1 for charts 1 and 2, so the nodes stand in the same order as the charts.
    addThingToUndoList(ge, chart - 1, t);
  }
  // The second deletion renumbers the third chart and searches the nodes, the first
  // of which is gone by then.
  clearUndoList(ge);
  // Deleting the first chart moves the second to number 1. Had its node kept the number 2, the
  // deletion after that would have hit "third" instead.
  ASSERT_EQ(ge->chartCount, 1);
  EXPECT_STREQ(ge->charts[0].name, "third");
}
