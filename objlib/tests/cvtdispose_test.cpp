// Releasing table entries that things own, and the renumbering of every later
// reference when an entry leaves its table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cmaps.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "kvvalue.h"
#include "gehooks.h"

namespace {

char* text(GE* ge, const char* s) {
  auto* t = static_cast<char*>(gloc(ge, std::strlen(s) + 1));
  std::strcpy(t, s);
  return t;
}

thing* inset(GE* ge, int table, int index) {
  thing* t = makeThing(ge, INSET, nullptr);
  auto* d = static_cast<InsetData*>(t->data);
  // Bits 6 and up name the table that index refers to: 1 gives 0x40 for links, 2 gives 0x80 for
  // embeds.
  d->flags = table << 6;
  d->index = index;
  return t;
}

thing* image(GE* ge, int map) {
  thing* t = makeThing(ge, IMAGE, nullptr);
  static_cast<ImageData*>(t->data)->cmapNumber = map;
  return t;
}

// A document with one page, five links and five colour maps.
struct Doc {
  GE ge{};
  Page page{};
  Doc() {
    // The page's group is part of the Page, not made by makeThing, so its kind and data are set up
    // by hand. The destructor likewise empties it and frees its data piece by piece.
    page.group.kind = GROUP;
    makeData(&ge, &page.group, GROUP);
    ge.pages = &page;
    ge.pageCount = 1;
    ge.linkCount = 5;
    ge.links = static_cast<Link*>(gloc(&ge, 5 * sizeof(Link)));
    std::memset(ge.links, 0, 5 * sizeof(Link));
    for (int i = 0; i < 5; i++) ge.links[i].name = text(&ge, ("link" + std::to_string(i)).c_str());
    colormapInit(&ge);
    // colormapInit has made map 0, so these four become maps 1 to 4 with entries named "c1" to
    // "c4". The names show later which map has moved into which slot.
    for (int i = 1; i < 5; i++) {
      cmap m{0, nullptr};
      loadCmapEntry(&ge, &m, std::string(1, 'c').append(std::to_string(i)).c_str(), 0, 0, i, 0, 0, 0);
      addCmap(&ge, &m);
    }
  }
  void add(thing* t) { tAddToGroup(&ge, &page.group, t, static_cast<GroupData*>(page.group.data)->count); }
  thing* member(int i) { return static_cast<GroupData*>(page.group.data)->members[i]; }
  ~Doc() {
    auto* g = static_cast<GroupData*>(page.group.data);
    while (g->count) removeFromGroup(&ge, &page.group, 0);
    gfree(&ge, g->members);
    gfree(&ge, g);
    for (int i = 0; i < ge.linkCount; i++) disposeLink(&ge, &ge.links[i]);
    gfree(&ge, ge.links);
    for (int i = 0; i < ge.cmapCount; i++) freeCmap(&ge, &ge.cmaps[i]);
    gfree(&ge, ge.cmaps);
  }
};

int killed = 0;
// Takes the place of the editor's hook, so it also has to free the value, besides counting the
// call.
void countKills(GE*, void* data) {
  killed++;
  KvFreeData(reinterpret_cast<KelData>(data));
}

}  // namespace

TEST(Dispose, RemovingALinkRenumbersLaterReferences) {
  Doc d;
  d.add(inset(&d.ge, 1, 4));
  d.add(inset(&d.ge, 1, 1));
  d.add(inset(&d.ge, 2, 4));  // an embed reference is left alone
  // A media index counts from 1, so 4 means link 3 and 3 means link 2. After link 2 leaves, 4
  // drops to 3, while 3 is not above the gap and stays.
  d.page.media[0] = {2, 4};
  d.page.media[1] = {2, 3};
  // Contents are released first; gReduceLinked then closes the gap, after which slot 2 holds what
  // was link 3 and the old entry can no longer be reached.
  disposeLink(&d.ge, &d.ge.links[2]);
  gReduceLinked(&d.ge, 2);
  EXPECT_EQ(d.ge.linkCount, 4);
  EXPECT_STREQ(d.ge.links[2].name, "link3");
  EXPECT_EQ(static_cast<InsetData*>(d.member(0)->data)->index, 3);
  EXPECT_EQ(static_cast<InsetData*>(d.member(1)->data)->index, 1);
  EXPECT_EQ(static_cast<InsetData*>(d.member(2)->data)->index, 4);
  EXPECT_EQ(d.page.media[0].index, 3);
  EXPECT_EQ(d.page.media[1].index, 3);
  gReduceLinked(&d.ge, 7);  // outside the table: nothing
  EXPECT_EQ(d.ge.linkCount, 4);
}

TEST(Dispose, SavedPagesOfTheUndoListAreRenumberedToo) {
  Doc d;
  Page saved[2]{};
  for (Page& p : saved) {
    p.group.kind = GROUP;
    makeData(&d.ge, &p.group, GROUP);
    tAddToGroup(&d.ge, &p.group, inset(&d.ge, 1, 4), -1);
    // Index 5 means link 4, counted from 1. Removing link 0 lowers it to 4, and the inset's index
    // from 4 to 3.
    p.media[0] = {2, 5};
  }
  setUndo(&d.ge, kUndoAppend, 0);
  incrementUndoCounter(&d.ge);
  incrementUndoCounter(&d.ge);
  incrementUndoCounter(&d.ge);  // a node without a saved page
  d.ge.undoNodes[0].pageCopy = &saved[0];
  d.ge.undoNodes[1].pageCopy = &saved[1];
  disposeLink(&d.ge, &d.ge.links[0]);
  gReduceLinked(&d.ge, 0);
  for (Page& p : saved) {
    auto* g = static_cast<GroupData*>(p.group.data);
    EXPECT_EQ(static_cast<InsetData*>(g->members[0]->data)->index, 3);
    EXPECT_EQ(p.media[0].index, 4);
  }
  EXPECT_EQ(d.ge.linkCount, 4);
  // The pages are the test's own: the step forgets them before it is cleared.
  d.ge.undoNodes[0].pageCopy = d.ge.undoNodes[1].pageCopy = nullptr;
  setUndo(&d.ge, 0, 0);
  for (Page& p : saved) {
    auto* g = static_cast<GroupData*>(p.group.data);
    while (g->count) removeFromGroup(&d.ge, &p.group, 0);
    gfree(&d.ge, g->members);
    gfree(&d.ge, g);
  }
}

TEST(Dispose, InsetsAndTemplatesReleaseTheirEntries) {
  Doc d;
  GeEditorHooks counting{};
  counting.grDestroyInsetData = countKills;
  geInstallHooks(counting);
  killed = 0;
  d.ge.links[1].insetData = reinterpret_cast<void*>(KvMakeArray(0));
  d.ge.links[3].insetData = reinterpret_cast<void*>(KvMakeArray(0));
  d.ge.links[3].flags = 2;  // held by its owner: not destroyed
  thing* keep = inset(&d.ge, 1, 4);
  d.add(keep);
  // Link 1 goes: the hook runs once and later links move down, so keep drops from 4 to 3 and the
  // former link 3 becomes number 2.
  disposeThing(&d.ge, inset(&d.ge, 1, 1), 1);
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(d.ge.linkCount, 4);
  EXPECT_EQ(static_cast<InsetData*>(keep->data)->index, 3);
  // The pointer is saved before its entry goes: the hook is not called for this value, so the test
  // has to free it itself.
  void* held = d.ge.links[2].insetData;
  disposeThing(&d.ge, inset(&d.ge, 1, 2), 1);
  EXPECT_EQ(killed, 1);
  KvFreeData(reinterpret_cast<KelData>(held));

  thing* t = makeThing(&d.ge, TEMPLATE, nullptr);
  auto* td = static_cast<TemplateData*>(t->data);
  td->build = static_cast<BuildInfo*>(gloc(&d.ge, sizeof(BuildInfo)));
  td->build->media = {2, 1};  // link index 0
  disposeThing(&d.ge, t, 1);
  EXPECT_EQ(d.ge.linkCount, 2);
  // Links 1 and 3 went before and link 0 goes now, so of the five "link2" and "link4" remain.
  EXPECT_STREQ(d.ge.links[0].name, "link2");
  // Hooks are installed globally, not per document, so they are put back for the tests that
  // follow.
  geInstallHooks(geNoEditorHooks());
}

TEST(Dispose, ColourMapsGoWithTheirLastImage) {
  Doc d;
  d.ge.fillCount = 1;
  GeNamedFill fill{};
  fill.cmapNumber = 4;
  d.ge.fills = &fill;
  thing* g = makeThing(&d.ge, GROUP, nullptr);
  tAddToGroup(&d.ge, g, image(&d.ge, 2), 0);
  d.add(g);
  thing* four = image(&d.ge, 4);
  d.add(four);
  disposeThing(&d.ge, image(&d.ge, 2), 1);  // map 2 is still used inside the group
  EXPECT_EQ(d.ge.cmapCount, 5);
  disposeThing(&d.ge, image(&d.ge, 3), 1);  // the only user of map 3
  // Map 4 slides into slot 3, and both kinds of reference, the image and the named fill, follow
  // from 4 to 3. Map 2 lies below the gap and keeps its number.
  EXPECT_EQ(d.ge.cmapCount, 4);
  EXPECT_STREQ(d.ge.cmaps[3].entries[0].name, "c4");
  EXPECT_EQ(static_cast<ImageData*>(four->data)->cmapNumber, 3);
  EXPECT_EQ(fill.cmapNumber, 3);
  EXPECT_EQ(static_cast<ImageData*>(static_cast<GroupData*>(g->data)->members[0]->data)->cmapNumber, 2);
  // The fill is a local variable, so the document lets go of it before Doc is destroyed.
  d.ge.fills = nullptr;
  d.ge.fillCount = 0;
}

TEST(Dispose, ShallowGroupKeepsItsMembers) {
  GE ge{};
  thing* g = makeThing(&ge, GROUP, nullptr);
  thing* a = makeThing(&ge, POLYLINE, nullptr);
  tAddToGroup(&ge, g, a, 0);
  disposeThing(&ge, g, 0);
  EXPECT_EQ(a->kind, POLYLINE);
  disposeThing(&ge, a, 1);
}
