// Slide builds, sounds, backgrounds, colour schemes and the show's files through the
// macro functions, with the build list kept by sequence number and the settings read
// back from the written document.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "cmaps.h"
#include "cvtpage.h"
#include "cvtutl2.h"
#include "gebuildlist.h"
#include "gebuildtext.h"
#include "gedoc.h"
#include "gedoclinks.h"
#include "gexfer.h"
#include "gefile.h"
#include "gepage.h"
#include "getemplate.h"
#include "grargs.h"
#include "grpresentation.h"
#include "grgfx.h"
#include "grmacro.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvtaskmem.h"
#include "kvvalue.h"

namespace fs = std::filesystem;

namespace {

KelData num(int v) { return KvMakeIntData(v); }
KelData str(const std::string& s) { return KvMakeStrData(int(s.size()), s.c_str()); }

class MacroBuilds : public PresentationTest {
 protected:
  // One task number serves both the base fixture and the graphics that the tests create through
  // GrCreateGFX.
  static constexpr int kTask = 48;
  MacroBuilds() : PresentationTest(kTask, "grbuild") {}
  // The page's placeholders for a layout, made by the masters.
  std::vector<thing*> placeholders(int page, int layout) {
    // The layout number goes into the page before the masters are made, and the list returned is
    // in the order of the page group's members. Members that are not placeholders are skipped, so
    // an index here need not be a member index.
    ge->pages[page].layoutId[0] = layout;
    grCreateTemplateMasters(ge, page, 1, 0);
    std::vector<thing*> out;
    const GroupData* g = geMembers(&ge->pages[page].group);
    for (int i = 0; g && i < g->count; i++)
      if (gePlaceholder(g->members[i])) out.push_back(g->members[i]);
    return out;
  }
  // Hangs a build on the placeholder itself and leaves the page's build list alone, so a test must
  // then call grGenerateBuildList or grAddToBuildList. The thing must be a placeholder, because
  // the result of gePlaceholder is used unchecked.
  void giveBuild(thing* p, int sequence) {
    TemplateData* td = gePlaceholder(p);
    td->build = static_cast<BuildInfo*>(gloc(ge, sizeof(BuildInfo)));
    *td->build = BuildInfo{};
    td->build->words[kBuildSequenceWord] = sequence;
    // The round-trip test counts a placeholder as built only when this bit and the build pointer
    // are both set.
    td->flags |= 0x04;
  }
  // Needs a placeholder that has a build. Where a build has been taken away, tests look at the
  // pointer instead.
  int sequence(thing* p) { return gePlaceholder(p)->build->words[kBuildSequenceWord]; }
  // Gives any element a form that can be compared as text: a null reads "<null>", a string reads
  // as itself and the rest as an integer, so a macro's true reads "-1".
  std::string text(KelData v, int i) {
    const KelData e = KvArrayElement(v, i);
    return KvIsNullWord(e) ? "<null>" : KvIsString(e) ? KvStrPtrFromDataPtr(e) : std::to_string(KvIntFromDataPtr(e));
  }
  // Writes the document to a file in the test's directory and reads it into a new graphic, so what
  // the caller inspects came through the file. The checks are EXPECT because ASSERT cannot be used
  // in a function that returns a value.
  GE* writeAndRead() {
    const std::string saved = dir + "/deck.kg";
    KelData w = keep(arr({KvMakeGFXData(ge), str(saved)}));
    EXPECT_EQ(KelbWriteGraphicFile(w), 0);
    GE* back = KvGetGFXfromUID(GrCreateGFX(kTask, 0));
    KelData r = keep(arr({KvMakeGFXData(back), str(saved)}));
    EXPECT_EQ(KelbReadGraphicFile(r), 0);
    return back;
  }
};

TEST_F(MacroBuilds, TheListKeepsEachPlaceholderAtItsSequenceNumber) {
  const std::vector<thing*> three = placeholders(0, 2);  // a title and two columns: 3 positions
  ASSERT_EQ(three.size(), 3u);
  Page* page = &ge->pages[0];
  // Both ask for slot 1 on purpose. The second claims it, the first moves to the end at slot 2,
  // and slot 0 stays empty, so two builds give a count of 3.
  giveBuild(three[0], 1);
  giveBuild(three[1], 1);
  grGenerateBuildList(ge, page);
  ASSERT_EQ(page->buildCount, 3);
  EXPECT_EQ(page->buildList[0], nullptr);
  EXPECT_EQ(page->buildList[1], three[1]) << "the later one takes the slot";
  EXPECT_EQ(page->buildList[2], three[0]) << "and the one that held it goes to the end";
  // The move is written back to the placeholder: it asked for 1 and now holds 2, so its number
  // still matches its slot.
  EXPECT_EQ(sequence(three[0]), 2);
  grDeleteFromBuildList(ge, page, three[1]);
  ASSERT_EQ(page->buildCount, 2);
  EXPECT_EQ(page->buildList[1], three[0]);
  EXPECT_EQ(sequence(three[0]), 1) << "entries after a deleted one move down";

  // Sequence number 4 in an empty list of a layout with 4 positions: five slots.
  const std::vector<thing*> four = placeholders(0, 4);
  page = &ge->pages[0];
  // Emptied first, so that the length checked below comes from the sequence number alone: slot 4
  // needs slots 0 to 4, with the first four null.
  grClearBuildList(ge, page);
  giveBuild(four[0], 4);
  ASSERT_EQ(grAddToBuildList(ge, page, four[0]), 1);
  EXPECT_EQ(page->buildCount, 5);
  for (int i = 0; i < 4; i++) EXPECT_EQ(page->buildList[i], nullptr) << i;
  EXPECT_EQ(page->buildList[4], four[0]);

  // A blank page builds nothing whatever its placeholders say.
  page->layoutId[0] = 9;
  grGenerateBuildList(ge, page);
  EXPECT_EQ(page->buildCount, 0);
}

TEST_F(MacroBuilds, ACopiedPageMakesItsOwnList) {
  const std::vector<thing*> ps = placeholders(0, 1);
  for (size_t i = 0; i < ps.size(); i++) giveBuild(ps[i], int(i));
  grGenerateBuildList(ge, &ge->pages[0]);
  ASSERT_EQ(ge->pages[0].buildCount, 2);
  Page copy{};
  geCopyPage(ge, &ge->pages[0], &copy);
  ASSERT_EQ(gAppendPage(ge), 1);
  Page& added = ge->pages[1];
  // The appended page is cleared before the assignment, which overwrites its fields. After it,
  // added holds the same pointers as copy, so copy must not be cleared as well.
  gClearPage(ge, &added, 0);
  added = copy;
  grUseBuildList(ge, &added);
  ASSERT_EQ(added.buildCount, 2);
  const GroupData* g = geMembers(&added.group);
  for (int i = 0; i < added.buildCount; i++) {
    int at = 0;
    // The index returned in at is a place among the group's members. Comparing that member with
    // the list entry shows that the list points into the new page's own group.
    EXPECT_TRUE(gCheckInBuildList(ge, &added, added.buildList[i], &at)) << "the copy's things, not the source's";
    EXPECT_EQ(added.buildList[i], g->members[at]);
  }
}

TEST_F(MacroBuilds, PageWideBuildsGoToEveryPlaceholderAndBack) {
  const std::vector<thing*> ps = placeholders(0, 1);
  ASSERT_EQ(ps.size(), 2u);
  // Element 0 is the effect, 5 what becomes of inactive bullets and 8 the throttle. Element 1 is a
  // switch: it goes in as 1 and comes back as -1.
  const KelData build = arr({str("wipe left"), num(1), num(1), num(2), num(3), str("dim"), KV_NULL, KV_NULL, num(40)});
  call(grSetBuildInfo, arr({build, num(1), num(1)}));
  // The same bit that grSetSlideTransition sets to enable a page's builds.
  EXPECT_TRUE(ge->pages[0].pageFlags & 0x20);
  // One build given to the whole page still leaves each placeholder a step of its own, here 0 and
  // 1.
  for (size_t i = 0; i < ps.size(); i++) EXPECT_EQ(sequence(ps[i]), int(i));
  EXPECT_EQ(KvIntFromDataPtr(call(grGetNumOfBuildObjs, arr({num(1)}))), 2);

  const KelData page = KvArrayElement(call(grGetBuildInfo, arr({num(1), num(1)})), 0);
  const std::vector<std::string> want = {"wipe left", "-1", "1", "2", "3", "dim"};
  for (int i = 0; i < 6; i++) EXPECT_EQ(text(page, i), want[size_t(i)]) << i;
  EXPECT_EQ(text(page, 8), "40");
  EXPECT_EQ(text(page, 11), "<null>") << "no sound";
  // Sequence number 0 is the first step, a placeholder with a build.
  const KelData first = KvArrayElement(call(grGetBuildInfo, arr({num(0), num(1), num(0)})), 0);
  EXPECT_EQ(text(first, 0), "wipe left");

  // The written document keeps the placeholders' builds.
  GE* back = writeAndRead();
  ASSERT_GE(back->pageCount, 1);
  int built = 0;
  const GroupData* g = geMembers(&back->pages[0].group);
  for (int i = 0; g && i < g->count; i++)
    if (const TemplateData* td = gePlaceholder(g->members[i]); td && td->build && (td->flags & 0x04)) {
      EXPECT_EQ(td->build->words[kBuildLevelWord], 1);
      EXPECT_EQ(td->build->words[kBuildThrottleWord], 40);
      // Two bits of the flags, starting at bit 1, hold the choice for inactive bullets. The value
      // 2 is "dim", the same code the next test sends as an integer.
      EXPECT_EQ((td->build->flags >> 1) & 3, 2u);
      built++;
    }
  // Without this count the loop would pass even if no build had survived the file.
  EXPECT_EQ(built, 2);

  // A null build takes every placeholder's build away.
  call(grSetBuildInfo, arr({KV_NULL, num(1), num(1)}));
  EXPECT_FALSE(ge->pages[0].pageFlags & 0x20);
  for (thing* p : ps) EXPECT_EQ(gePlaceholder(p)->build, nullptr);
  EXPECT_EQ(KvIntFromDataPtr(call(grGetNumOfBuildObjs, arr({num(1)}))), 0);
}

TEST_F(MacroBuilds, InactiveBulletNamesAndOneSelectedPlaceholder) {
  const std::vector<thing*> ps = placeholders(0, 1);
  // Names are read back with a backtick, though an apostrophe is accepted too. The order matters:
  // "don't dim" follows "hide" and 7 follows 2, so each must really change the setting, and 7,
  // which names no choice, falls back to "don`t dim".
  struct Case {
    KelData value;
    const char* want;
  } const cases[] = {{str("don`t dim"), "don`t dim"}, {str("hide"), "hide"}, {str("don't dim"), "don`t dim"},
                     {num(2), "dim"},                 {num(7), "don`t dim"}};
  // The selection is made by hand, so the thing's bit and the document's count are both set. The
  // calls below name no page or step and act on this placeholder.
  ps[1]->flags[0] |= F0_SELECTED;
  ge->markCount = 1;
  for (const Case& c : cases) {
    call(grSetBuildInfo, arr({arr({KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, c.value})}));
    const KelData got = KvArrayElement(call(grGetBuildInfo, KV_NULL), 0);
    EXPECT_EQ(text(got, 5), c.want);
  }
  EXPECT_EQ(grBuildSlotOf(&ge->pages[0], ps[1]), sequence(ps[1]));
  call(grSetBuildInfo, arr({KV_NULL}));  // not an array: out of the list
  EXPECT_EQ(grBuildSlotOf(&ge->pages[0], ps[1]), -1);
  EXPECT_EQ(gePlaceholder(ps[1])->build, nullptr);
}

TEST_F(MacroBuilds, PageSoundsAreLinksEnteredOnce) {
  // A page that was never given a sound reads as off, with 50 in element 1 and no path.
  KelData got = call(grGetPageAudioInfo, arr({num(1)}));
  EXPECT_EQ(text(got, 0), "0");
  EXPECT_EQ(text(got, 1), "50");
  EXPECT_EQ(text(got, 2), "<null>");
  ASSERT_EQ(gAppendPage(ge), 1);
  const int links = ge->linkCount;
  call(grSetPageAudioInfo, arr({arr({num(1), num(80), str("/sounds/a.wav")}), num(1)}));
  call(grSetPageAudioInfo, arr({arr({num(1), KV_NULL, str("/sounds/a.wav")}), num(2)}));
  // Two pages with the same path add one link between them.
  EXPECT_EQ(ge->linkCount, links + 1);
  got = call(grGetPageAudioInfo, arr({num(2)}));
  EXPECT_EQ(text(got, 0), "-1");
  EXPECT_EQ(text(got, 2), "/sounds/a.wav");
  // A linked sound given a new path renames its entry.
  call(grSetPageAudioInfo, arr({arr({KV_NULL, KV_NULL, str("/sounds/b.wav")}), num(1)}));
  EXPECT_EQ(ge->linkCount, links + 1);
  // Page 2 was never given the new path. It reads it because both pages share the renamed entry.
  EXPECT_EQ(text(call(grGetPageAudioInfo, arr({num(2)})), 2), "/sounds/b.wav");
}

TEST_F(MacroBuilds, Backgrounds) {
  Page& page = ge->pages[0];
  const uint32_t flags = page.pageFlags;
  call(grSetDisplaySlideBg, arr({arr({KV_NULL, num(1)})}));
  EXPECT_EQ(page.pageFlags, flags) << "no fill: nothing changes";
  // The fill is an array of its own in element 0, and the hide flag follows it.
  call(grSetDisplaySlideBg, arr({arr({arr({str("built-in 3")}), num(1)})}));
  EXPECT_EQ(page.backgroundWords[0], 3);
  EXPECT_TRUE(page.pageFlags & 0x04);
  EXPECT_TRUE(page.pageFlags & 0x02);
  // This switch comes back as plain 1, not as the -1 other macro functions use for true.
  EXPECT_EQ(text(call(grGetDisplaySlideBg, KV_NULL), 1), "1");
  // The master's fill alone keeps the slide's own background; a hide flag resets it.
  call(grSetDisplayTemplateBg, arr({arr({arr({str("built-in 5")})})}));
  EXPECT_EQ(page.backgroundWords[0], 3);
  EXPECT_TRUE(page.pageFlags & 0x04);
  call(grSetDisplayTemplateBg, arr({arr({arr({str("built-in 5")}), num(0)})}));
  EXPECT_EQ(page.backgroundWords[0], 5);
  EXPECT_FALSE(page.pageFlags & 0x04);
  EXPECT_FALSE(page.pageFlags & 0x02);
}

TEST_F(MacroBuilds, SchemeColours) {
  std::string error;
  call(grGetColorScheme, KV_NULL, &error);
  EXPECT_EQ(error, "Invalid Index");
  // A colour of no slot and no custom colour: entry 0 under message 23679's name.
  const int unused = ge->cmaps[0].count - 1;
  const KelData got = call(grGetColorScheme, arr({num(unused), num(0)}));
  ASSERT_TRUE(KvIsArray(got));
  // The transparency bit is masked off the expected key, as the function returns the colour
  // without it.
  EXPECT_EQ(KvIntFromDataPtr(KvArrayElement(got, 5)), int(ge->cmaps[0].entries[0].key & ~kColorTransparent));
  EXPECT_EQ(text(got, 6), grCatalogueText(23679));
  // The slide's scheme: the current attributes take its fill colour.
  const KelData scheme = call(grGetSlideCScheme, KV_NULL);
  ASSERT_TRUE(KvIsArray(scheme));
  // The argument array takes over its values, so it is given a copy and scheme stays usable.
  call(grSetSlideCScheme, arr({KvCopyData(scheme)}));
  EXPECT_EQ(ge->curAttr.w[TA_FILL_FG], ge->pages[0].scheme.colors[6]);
  EXPECT_TRUE(ge->pages[0].pageFlags & 0x08);
}

TEST_F(MacroBuilds, ShowFilesAndOutlineSwitches) {
  // The count is the first index past the end, which gives null and no new graphic.
  EXPECT_TRUE(KvIsNullWord(call(grCreateGfxFromPart, arr({num(ge->udoCount)}))));
  std::string error;
  for (GrMacroFn fn : {grOutlineColor, grOutlineFormat, grOutlineTitleState}) {
    call(fn, arr({num(1)}), &error);
    EXPECT_EQ(error, "Not in Outline Editor Mode.");
  }
  // Outside the outline the getters answer 0, where the setters report an error.
  EXPECT_EQ(KvIntFromDataPtr(call(grOutlineGetColor, KV_NULL)), 0);
  // The view is set directly, without a switch. The outline functions also need a presentation
  // with a template, which the fixture's document has.
  ge->presView = 5;
  call(grOutlineTitleState, arr({num(1)}));
  EXPECT_TRUE(ge->pages[0].pageFlags & 0x10);
  call(grOutlineColor, arr({num(1)}));
  EXPECT_EQ(KvIntFromDataPtr(call(grOutlineGetColor, KV_NULL)), -1);
  ge->presView = 4;
  call(grLoadTemplateFile, KV_NULL, &error);
  EXPECT_EQ(error, "Not Supported in this Mode.");
  ge->presView = 1;
  // View 1 is a permitted view, so the error can only be about the argument, which must be a
  // string when present.
  call(grLoadTemplateFile, arr({num(3)}), &error);
  EXPECT_FALSE(error.empty());

  // The show saved as a copy: the file is written and the document keeps its name.
  const std::string own = dir + "/own.kg", copy = dir + "/show.kg";
  // The document needs a name of its own first, since saving the show renames it to the copy's
  // path and then back.
  ASSERT_EQ(grRenameGraphic(ge, own.c_str(), 0, 0), 0);
  call(grSaveSlideShow, arr({str(copy), num(11)}));
  EXPECT_TRUE(fs::exists(copy));
  ASSERT_NE(ge->fileRec.path, nullptr);
  EXPECT_EQ(std::string(ge->fileRec.path), own);
}

}  // namespace

namespace {

// Adds nothing to its base; it only gives the tests that fill placeholders a suite of their own.
class MacroPlaceholderFill : public MacroBuilds {};

TEST_F(MacroPlaceholderFill, AGraphicFillsThePlaceholderOfItsKeyKeepingItsProportions) {
  const std::vector<thing*> ps = placeholders(0, 1);
  ASSERT_EQ(ps.size(), 2u);
  thing* body = gePlaceholder(ps[0])->value > 1 ? ps[0] : ps[1];
  const int key = gePlaceholder(body)->value;
  ASSERT_NE(key, 0);
  // The paste and the member counts below both work on the paint list, so it is pointed at the
  // page that holds the placeholders.
  ge->paintList = &ge->pages[0].group;
  // A graphic of one rectangle twice as wide as it is high.
  GE* source = KvGetGFXfromUID(GrCreateGFX(kTask, 0));
  reInitGe(source);
  thing* r = makeThing(source, RECTANGLE, &source->defAttr);
  // A closed outline whose last point repeats the first. Extents include both edges, so it is 2000
  // by 1000 units, a ratio of 2.
  const Point corners[5] = {{0, 0}, {1999, 0}, {1999, 999}, {0, 999}, {0, 0}};
  r->paths = static_cast<path*>(gloc(source, sizeof(path)));
  r->paths[0] = {5, 0, static_cast<Point*>(gloc(source, sizeof corners)), nullptr};
  std::memcpy(r->paths[0].pts, corners, sizeof corners);
  r->npaths = 1;
  calcExtents(source, r);
  tAddToPaintList(source, r, -1, 0);
  const int before = geMembers(ge->paintList)->count;
  call(grCutCopyPaste, arr({num(4), KvMakeGFXData(source), num(key)}));
  EXPECT_EQ(geMembers(ge->paintList)->count, before) << "the page gains no thing of its own";
  const thing* child = gePlaceholder(body)->part;
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->kind, GROUP);
  EXPECT_EQ(geMembers(child)->count, 1);
  const Extent& c = child->extent;
  const Extent& p = body->extent;
  // One is added because both edges belong to the extent: 0 to 1999 is 2000 units wide.
  const double w = c.right - c.left + 1, h = c.bottom - c.top + 1;
  EXPECT_NEAR(w / h, 2.0, 0.02);
  EXPECT_GE(c.left, p.left - 1);
  EXPECT_LE(c.right, p.right + 1);
  EXPECT_GE(c.top, p.top - 1);
  EXPECT_LE(c.bottom, p.bottom + 1);
  EXPECT_NEAR((c.left + c.right) / 2.0, (p.left + p.right) / 2.0, 2);
  EXPECT_NEAR((c.top + c.bottom) / 2.0, (p.top + p.bottom) / 2.0, 2);
  EXPECT_EQ(ge->undoKind, 4);
  // A key no placeholder has changes nothing; a drawing takes the graphic's things.
  call(grCutCopyPaste, arr({num(4), KvMakeGFXData(source), num(99)}));
  EXPECT_EQ(geMembers(ge->paintList)->count, before);
  ge->docKind = 0;
  call(grCutCopyPaste, arr({num(4), KvMakeGFXData(source), num(key)}));
  // The same call with the same key now adds to the page, because the document is no longer a
  // presentation and the key is not used.
  EXPECT_EQ(geMembers(ge->paintList)->count, before + 1);
}

TEST_F(MacroPlaceholderFill, ANewInsetMovesIntoThePlaceholderItNames) {
  const std::vector<thing*> ps = placeholders(0, 1);
  thing* body = gePlaceholder(ps[0])->value > 1 ? ps[0] : ps[1];
  ge->paintList = &ge->pages[0].group;
  thing* inset = geNewInsetThing(ge, 1, 0, 0, Extent{0, 0, 613, 479});
  ASSERT_NE(inset, nullptr);
  // Counted after the inset was made, so the inset is included and its move into the placeholder
  // shows as one fewer.
  const int before = geMembers(ge->paintList)->count;
  EXPECT_EQ(geFillPlaceholderWith(ge, 99, inset), 0);
  EXPECT_EQ(geMembers(ge->paintList)->count, before);
  ASSERT_EQ(geFillPlaceholderWith(ge, gePlaceholder(body)->value, inset), 1);
  EXPECT_EQ(geMembers(ge->paintList)->count, before - 1);
  // The placeholder holds the inset itself, not a copy.
  EXPECT_EQ(gePlaceholder(body)->part, inset);
}

}  // namespace

namespace {

TEST_F(MacroBuilds, AUserDefinedObjectBecomesAGraphicOfItsOwn) {
  // One user-defined object: a group holding a single rectangle.
  thing* group = makeThing(ge, GROUP, &ge->defAttr);
  thing* r = makeThing(ge, RECTANGLE, &ge->defAttr);
  tAddToGroup(ge, group, r, -1);
  ge->udos = static_cast<UserObject*>(gloc(ge, sizeof(UserObject)));
  *ge->udos = UserObject{group, 0, nullptr};
  ge->udoCount = 1;
  // With one object, index 1 is already out of range.
  EXPECT_TRUE(KvIsNullWord(call(grCreateGfxFromPart, arr({num(1)}))));
  const KelData handle = call(grCreateGfxFromPart, arr({num(0)}));
  ASSERT_FALSE(KvIsNullWord(handle));
  GE* made = KvGFXFromData(handle);
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, ge);
  const GroupData* g = geMembers(made->paintList);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->count, 1);
  // The group's only member is what gets copied; had the group itself been copied, the kind here
  // would be GROUP.
  EXPECT_EQ(g->members[0]->kind, RECTANGLE) << "a group of one gives its member";
}

}  // namespace
