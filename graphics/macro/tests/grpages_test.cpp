// The macro functions of pages, slide layouts, transitions and the show, and outline
// files poured into a presentation and read back through the document writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "cmaps.h"
#include "fontsuite.h"
#include "gedoc.h"
#include "geoutline.h"
#include "gepage.h"
#include "grattrkel.h"
#include "getemplate.h"
#include "getextedit.h"
#include "getmplcheck.h"
#include "grargs.h"
#include "grpresentation.h"
#include "grgfx.h"
#include "grmacro.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvtaskmem.h"
#include "kvtext.h"
#include "kvvalue.h"
#include "cvt_text.h"
#include "cvtutl2.h"

namespace fs = std::filesystem;

namespace {

KelData num(int v) { return KvMakeIntData(v); }
KelData str(const std::string& s) { return KvMakeStrData(int(s.size()), s.c_str()); }

class MacroPages : public PresentationTest {
 protected:
  static constexpr int kTask = 47;
  MacroPages() : PresentationTest(kTask, "grpages") {}
  void SetUp() override {
    PresentationTest::SetUp();
    ge->pages[0].layoutId[0] = 1;
    ge->pages[0].layoutId[1] = 2;
  }
  int integer(KelData v, int i) { return KvIntFromDataPtr(KvArrayElement(v, i)); }
  std::string text(KelData v, int i) {
    const KelData e = KvArrayElement(v, i);
    return KvIsNullWord(e) ? "<null>" : KvStrPtrFromDataPtr(e);
  }
  void thing(int page) {
    ge->paintList = &ge->pages[page].group;
    tAddToPaintList(ge, makeThing(ge, RECTANGLE, &ge->defAttr), -1, 0);
    grLoadThinglist(ge);
  }
};

TEST_F(MacroPages, PageNumbersAreClamped) {
  while (ge->pageCount < 4) gAppendPage(ge);
  for (int p = 0; p < 4; p++) thing(p);  // full pages stay when left
  struct Case {
    KelData args;
    int page;
  } const cases[] = {{arr({num(0)}), 1}, {arr({num(-3)}), 1}, {arr({num(3)}), 3}, {arr({num(99)}), 4}, {KV_NULL, 1}};
  for (const Case& c : cases) {
    call(grSetPage, c.args);
    EXPECT_EQ(KvIntFromDataPtr(call(grGetPage, KV_NULL)), c.page);
  }
  EXPECT_EQ(KvIntFromDataPtr(call(grGetNPages, KV_NULL)), 4);
  ge->presView = 3;  // the sorter shows no single page
  EXPECT_EQ(KvIntFromDataPtr(call(grGetPage, KV_NULL)), 1);
  EXPECT_EQ(KvIntFromDataPtr(call(grGetNPages, KV_NULL)), 1);
}

TEST_F(MacroPages, DeletingAndEmptyPages) {
  std::string error;
  call(grDeletePage, KV_NULL, &error);  // the only page stays
  EXPECT_EQ(error, "");
  EXPECT_EQ(ge->pageCount, 1);
  thing(0);
  EXPECT_EQ(KvIntFromDataPtr(call(grGetEmptyPageIndex, KV_NULL)), 2);  // all full: one is added
  EXPECT_EQ(ge->pageCount, 2);
  EXPECT_EQ(KvIntFromDataPtr(call(grGetEmptyPageIndex, KV_NULL)), 2);
  call(grDeletePage, arr({num(1)}), &error);
  EXPECT_EQ(error, "Cannot delete non-empty page.");
  EXPECT_EQ(ge->pageCount, 2);
  call(grDeletePage, arr({num(1), num(1)}));
  EXPECT_EQ(ge->pageCount, 1);
}

TEST_F(MacroPages, ZoomAndChildMode) {
  ge->zoomX = 999;
  EXPECT_EQ(KvIntFromDataPtr(call(grGetZoom, KV_NULL)), 99);
  ge->fileRec.flags = 0x04;  // -S without a chart
  EXPECT_EQ(KvIntFromDataPtr(call(grInChildMode, KV_NULL)), 0);
  ge->fileRec.flags = 0x04 | 0x10;
  EXPECT_EQ(KvIntFromDataPtr(call(grInChildMode, KV_NULL)), 3);
}

TEST_F(MacroPages, SlideLayouts) {
  const int32_t kinds[5] = {1, 2, 7, 12, 3};  // kind 7 has no name
  std::copy(kinds, kinds + 5, ge->pages[0].layoutId);
  struct Case {
    KelData layout;
    std::vector<std::string> want;
  } const cases[] = {
      {arr({str("blank page")}), {"blank page", "bulleted list", "<null>", "none", "clipart"}},
      {arr({str("title page"), str("text"), num(13)}), {"title page", "text", "table", "none", "clipart"}},
      {arr({str("no such layout")}), {"basic page", "text", "table", "none", "clipart"}},
  };
  for (const Case& c : cases) {
    call(grSetSlideLayout, arr({c.layout}));
    const KelData got = call(grGetSlideLayout, KV_NULL);
    for (int i = 0; i < 5; i++) EXPECT_EQ(text(got, i), c.want[size_t(i)]) << i;
  }
  std::string error;
  ge->presView = 5;
  call(grSetSlideLayout, arr({arr({str("blank page")})}), &error);
  EXPECT_EQ(error, "Not Supported in this Mode.");
  EXPECT_EQ(ge->pages[0].layoutId[0], 1);
  call(grSetSlideLayout, arr({num(3)}), &error);
  EXPECT_EQ(error, "Bad Layout Data.");
  ge->docKind = 0;
  const KelData drawing = call(grGetSlideLayout, KV_NULL);
  for (int i = 0; i < 5; i++) EXPECT_TRUE(KvIsNullWord(KvArrayElement(drawing, i)));
}

TEST_F(MacroPages, TransitionsAndShowOptions) {
  while (ge->pageCount < 10) gAppendPage(ge);
  struct Case {
    KelData show;
    std::string transition;
    int throttle, hidden;
  } const cases[] = {
      {arr({str("wipe left"), num(3), num(1), KV_NULL, KV_NULL, KV_NULL, num(150), num(1)}), "wipe left", 1, -1},
      {arr({str("no such"), KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, num(-5), str("0")}), "wipe left", 1, -1},
      {arr({num(39), KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, num(40), num(0)}), "wipe left", 40, 0},
      {arr({str("fade")}), "fade", 40, 0},
  };
  for (const Case& c : cases) {
    call(grSetSlideTransition, arr({c.show, num(2)}));
    const KelData got = call(grGetSlideTransition, arr({num(2)}));
    EXPECT_EQ(text(got, 0), c.transition);
    EXPECT_EQ(integer(got, 6), c.throttle);
    EXPECT_EQ(integer(got, 7), c.hidden);
    for (int i = 3; i <= 5; i++) EXPECT_TRUE(KvIsNullWord(KvArrayElement(got, i)));
  }
  EXPECT_EQ(integer(call(grGetSlideTransition, arr({num(2)})), 1), 3);
  struct Range {
    KelData options;
    int first, last;
    std::string end;
  } const ranges[] = {
      {arr({num(0), num(0), num(-3), num(40)}), 0, 10, "wait"},
      {arr({num(0), num(0), num(6), num(2), str("restart")}), 6, 6, "restart"},
      {arr({num(0), num(0), KV_NULL, KV_NULL, num(3)}), 6, 6, "restart"},
      {arr({num(0), num(0), KV_NULL, KV_NULL, str("stop")}), 6, 6, "restart"},
      {arr({num(1), num(1)}), 0, 9, "restart"},
  };
  for (const Range& r : ranges) {
    call(grSetSlideShowInfo, arr({r.options}));
    const KelData got = call(grGetSlideShowInfo, KV_NULL);
    EXPECT_EQ(integer(got, 2), r.first);
    EXPECT_EQ(integer(got, 3), r.last);
    EXPECT_EQ(text(got, 4), r.end);
  }
  EXPECT_EQ(ge->cvt.slideShowValues[1], 10) << "all pages stores the count";
}

TEST_F(MacroPages, TheRunMacroNameNeverStartsAProgram) {
  call(grSetRunMacroInfo, arr({str("show_start$")}));
  EXPECT_EQ(KvStrPtrFromDataPtr(call(grGetRunMacroInfo, KV_NULL)), std::string("show_start$"));
  call(grSetRunMacroInfo, arr({str("ACpproc")}));
  EXPECT_TRUE(KvIsNullWord(call(grGetRunMacroInfo, KV_NULL)));
  call(grSetRunMacroInfo, KV_NULL);
  EXPECT_EQ(ge->session.macro, nullptr);
}

// The paragraphs of a placeholder's text, a line feed starting each after the first.
std::vector<std::string> paragraphs(GE* ge, int page, bool title) {
  std::vector<std::string> out;
  const GroupData* g = geMembers(&ge->pages[page].group);
  for (int i = 0; g && i < g->count; i++) {
    const auto* d = g->members[i] && g->members[i]->kind == TEMPLATE ? static_cast<const TemplateData*>(g->members[i]->data) : nullptr;
    if (!d || (d->value == 0 || d->value == 1) != title || !d->part) continue;
    const auto* runs = d->part->kind == TEXTBOX ? static_cast<const TextboxData*>(d->part->data) : nullptr;
    std::string s;
    for (int r = 0; runs && r < runs->childCount; r++) {
      const auto* td = static_cast<const TextData*>(runs->children[r]->data);
      for (int k = 0; k < td->length; k++) s += char(td->chars[k]);
    }
    size_t start = 0;
    for (size_t k = 0; k <= s.size(); k++)
      if (k == s.size() || s[k] == '\n') out.push_back(s.substr(start, k - start)), start = k + 1;
  }
  return out;
}

TEST_F(MacroPages, OutlineFilesFillTheSlidesAfterTheCurrentPage) {
  using V = std::vector<std::string>;
  const std::string longLine(3000, 'w');
  struct Case {
    const char* what;
    std::string file;
    int pagesBefore;
    std::vector<std::pair<V, V>> slides;  // title and body paragraphs of the pages after the first
  } const cases[] = {
      {"titles with two levels of body", "A\n\tb\n\t\tc\nD\n", 1, {{{"A"}, {"b", "\tc"}}, {{"D"}, {}}}},
      {"a body line first", "\tx\n", 1, {{{}, {"x"}}}},
      {"existing pages first", "A\nB\nC", 3, {{{"A"}, {}}, {{"B"}, {}}, {{"C"}, {}}}},
      {"two titles and an empty line", "A\nB\n\nC\n", 1, {{{"A"}, {}}, {{"B"}, {}}, {{""}, {}}, {{"C"}, {}}}},
      {"a long body line", "T\n\t" + longLine + "\n", 1, {{{"T"}, {longLine}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (ge->pageCount > 1) gDeletePage(ge, ge->pageCount - 1, 1, 0, 0);
    while (ge->pageCount < c.pagesBefore) gAppendPage(ge);
    gSetPage(ge, 0);
    const std::string path = dir + "/outline.txt";
    std::ofstream(path, std::ios::binary) << c.file;
    call(grLoadOutline, arr({str(path)}));
    EXPECT_EQ(ge->curPage, 0) << "the load ends where it began";
    ASSERT_EQ(ge->pageCount, 1 + int(c.slides.size()));
    for (size_t s = 0; s < c.slides.size(); s++) {
      EXPECT_EQ(paragraphs(ge, int(s) + 1, true), c.slides[s].first) << s;
      EXPECT_EQ(paragraphs(ge, int(s) + 1, false), c.slides[s].second) << s;
    }
  }
  // The document written and read again keeps the slides' texts.
  const std::string saved = dir + "/deck.kg";
  KelData handle = keep(KvMakeGFXData(ge));
  KelData w = keep(arr({KvCopyData(handle), str(saved)}));
  ASSERT_EQ(KelbWriteGraphicFile(w), 0);
  const int other = GrCreateGFX(kTask, 0);
  GE* back = KvGetGFXfromUID(other);
  KelData r = keep(arr({KvMakeGFXData(back), str(saved)}));
  ASSERT_EQ(KelbReadGraphicFile(r), 0);
  ASSERT_EQ(back->pageCount, ge->pageCount);
  EXPECT_EQ(paragraphs(back, 1, true), V{"T"});
  EXPECT_EQ(paragraphs(back, 1, false), V{longLine});
}

TEST_F(MacroPages, OutlineTitleWithoutAPathSetsTheTitlePage) {
  call(grLoadOutline, arr({KV_NULL, KV_NULL, str("Welcome")}));
  EXPECT_EQ(ge->pageCount, 1);
  EXPECT_EQ(ge->pages[0].layoutId[0], 0);
  EXPECT_EQ(paragraphs(ge, 0, true), std::vector<std::string>{"Welcome"});
  std::string error;
  call(grLoadOutline, arr({str(dir + "/none.txt")}), &error);
  EXPECT_NE(error.find(dir + "/none.txt"), std::string::npos) << error;
}

TEST_F(MacroPages, ADrawingBecomesAPresentationInTheViewAsked) {
  ge->docKind = 0;
  call(grSetPresentationMode, arr({num(3)}));
  EXPECT_EQ(KvIntFromDataPtr(call(grInPresentationMode, KV_NULL)), 3);
  ASSERT_NE(ge->viewList, nullptr) << "the sorter shows its miniatures";
  EXPECT_EQ(ge->paintList, &ge->viewList->group);
  call(grSetPresentationMode, arr({num(1)}));
  EXPECT_EQ(ge->viewList, nullptr);
  EXPECT_EQ(ge->paintList, &ge->pages[ge->curPage].group);
}

TEST_F(MacroPages, NotesPlaceholdersOnlyInTheNotesView) {
  std::string error;
  call(grGetNotesInfo, KV_NULL, &error);
  EXPECT_EQ(error, "Not in Notes Editor Mode.");
  ge->presView = 7;
  ASSERT_EQ(gAppendPage(ge), 1);  // a slide made with the template has a notes page
  ge->paintList = ge->pages[1].notes;
  ASSERT_NE(ge->paintList, nullptr);
  int has5 = 0, has6 = 0;
  gCheckNotesPlaceholders(ge, &has5, &has6);
  EXPECT_EQ(has5 + has6, 2) << "the masters gave it both";
  GroupData* notes = geMembers(ge->paintList);
  for (int i = 0; i < notes->count; i++) disposeThing(ge, notes->members[i], 1);
  notes->count = 0;
  // A rounded rectangle is no notes placeholder.
  tAddToPaintList(ge, makeThing(ge, RECTANGLE, &ge->defAttr), -1, 0);
  const auto info = [&] {
    const KelData a = call(grGetNotesInfo, KV_NULL);
    return std::pair<int, int>{integer(a, 0), integer(a, 1)};
  };
  EXPECT_EQ(info(), (std::pair<int, int>{0, 0}));
  call(grSetNotesInfo, arr({num(1), num(0), num(0)}));
  EXPECT_EQ(info(), (std::pair<int, int>{-1, 0}));
  call(grSetNotesInfo, arr({num(1), num(1), num(0)}));
  EXPECT_EQ(info(), (std::pair<int, int>{-1, -1}));
  const int members = geMembers(ge->paintList)->count;
  call(grSetNotesInfo, arr({num(1), num(1), num(0)}));
  EXPECT_EQ(geMembers(ge->paintList)->count, members) << "both there: nothing is made";
}

TEST_F(MacroPages, ANewShadowSlotRecoloursOnlyTheTemplatesShadows) {
  Template* tm = ge->tmpl;
  const ColorScheme old = tm->masters[0].scheme;
  const ThingAttr title = tm->titleAttr[0], notes = tm->notesAttr[5];
  tm->masters[0].scheme.colors[23] = 77;
  checkTemplateAttrs(ge, &old);
  for (const ThingAttr* a : {&tm->titleAttr[0], &tm->titleAttr[1], &tm->slideAttr[0], &tm->slideAttr[5], &tm->notesAttr[5]})
    EXPECT_EQ(a->w[TA_SHADOW_COLOR], 77);
  EXPECT_EQ(tm->titleAttr[0].w[TA_FILL_FG], title.w[TA_FILL_FG]);
  EXPECT_EQ(tm->notesAttr[5].w[TA_LINE_FG], notes.w[TA_LINE_FG]);
  struct Positions {
    int layout, positions;
  } const layouts[] = {{0, 2}, {1, 2}, {3, 3}, {7, 4}, {8, 5}, {9, 0}};
  for (const Positions& p : layouts) {
    ge->pages[0].layoutId[0] = p.layout;
    EXPECT_EQ(grCountTemplateObjects(ge, 0), p.positions) << p.layout;
  }
}

TEST_F(MacroPages, StrippingAPresentationLeavesADrawing) {
  const int pages = ge->pageCount;
  call(grStripOrvaneInfo, KV_NULL);
  EXPECT_EQ(ge->docKind, 0);
  EXPECT_EQ(ge->presView, 0);
  EXPECT_EQ(ge->tmpl, nullptr);
  EXPECT_EQ(ge->pageCount, pages);
  EXPECT_EQ(ge->undoKind, 0);
  // A drawing is left alone.
  call(grStripOrvaneInfo, KV_NULL);
  EXPECT_EQ(ge->docKind, 0);
}

TEST_F(MacroPages, TextStringsAndRange) {
  EXPECT_TRUE(KvIsNullWord(call(grGetTextStrings, KV_NULL)));  // nothing edited
  EXPECT_TRUE(KvIsNullWord(call(grGetTextRange, KV_NULL)));
}

// The outline's characters as 8-bit text, line breaks as '|'.
std::string outlineText(GE* ge) {
  uint16_t* text = nullptr;
  const int n = gCreateTxSegs(ge, &text);
  std::string s;
  for (int i = 0; text && i < n; i++) s += text[i] == 10 ? '|' : char(text[i]);
  gfree(ge, text);
  return s;
}

// Each segment as kind, page and whether it edits a placeholder: "0:1p".
std::string segmentKinds(GE* ge) {
  std::string s;
  for (int i = 0; i < ge->tmpl->segmentCount; i++) {
    const OutlineSegment& g = ge->tmpl->segments[i];
    s.append(s.empty() ? "" : " ").append(std::to_string(g.kind) + ":" + std::to_string(g.page) + (g.placeholder ? "p" : ""));
  }
  return s;
}

int segmentOf(GE* ge, int page, int kind) {
  for (int i = 0; i < ge->tmpl->segmentCount; i++)
    if (ge->tmpl->segments[i].page == page && ge->tmpl->segments[i].kind == kind) return i;
  return -1;
}

TEST_F(MacroPages, OutlineSegmentsFollowTheSlidesPlaceholders) {
  const std::string path = dir + "/outline.txt";
  std::ofstream(path, std::ios::binary) << "A\n\tb\n\t\tc\nD\n";
  call(grLoadOutline, arr({str(path)}));
  ASSERT_EQ(ge->pageCount, 3);
  // Page 3 loses its title placeholder (and its title D); page 1 is folded.
  GroupData* g = geMembers(&ge->pages[2].group);
  for (int i = 0; i < g->count; i++)
    if (const TemplateData* td = gePlaceholder(g->members[i]); td && td->value < 2) {
      disposeThing(ge, g->members[i], 1);
      g->members[i] = nullptr;
    }
  ge->pages[0].pageFlags |= 0x10;
  // A fourth slide without placeholders at all.
  ASSERT_EQ(gAppendPage(ge), 3);
  g = geMembers(&ge->pages[3].group);
  for (int i = 0; g && i < g->count; i++) disposeThing(ge, g->members[i], 1), g->members[i] = nullptr;
  gCreateSegs(ge, ge->pages, ge->pageCount);
  EXPECT_EQ(segmentKinds(ge), "0:0p 2:0p 0:1p 2:1p 0:2 2:2p 0:3 1:3");
  EXPECT_EQ(ge->tmpl->segments[1].flags & 0x02, 0x02u) << "a titles-only slide's body is folded";
  EXPECT_EQ(ge->tmpl->segments[7].flags & 0x02, 0u);
  // Empty titles are lines of their own, empty bodies only break the line, folded
  // bodies give nothing; a text after another starts on a new line.
  ge->tmpl->curSegment = 99, ge->tmpl->curOffset = 50;
  EXPECT_EQ(outlineText(ge), "||A|b|\tc||||");
  struct Range {
    int start, end, own;
  } const ranges[] = {{0, 1, 0}, {1, 1, 0}, {2, 3, 1}, {4, 8, 4}, {9, 9, 0}, {10, 10, 0}, {11, 11, 0}, {12, 12, 0}};
  for (int i = 0; i < 8; i++) {
    const OutlineSegment& s = ge->tmpl->segments[i];
    EXPECT_EQ((std::vector<int>{s.start, s.end, s.ownLength}),
              (std::vector<int>{ranges[i].start, ranges[i].end, ranges[i].own}))
        << i;
  }
  EXPECT_EQ(ge->tmpl->segments[3].lineCount, 2);
  EXPECT_EQ(ge->tmpl->curSegment, 7) << "a cursor past the table goes into the last segment";
  EXPECT_EQ(ge->textCursor[2], 12) << "at most its end";
  // Point sizes: list text 32 points, titles and the rest 44.
  for (auto [index, size] : {std::pair{2, 440000}, {5, 320000}, {8, 320000}, {10, 320000}, {12, 440000}})
    EXPECT_EQ(gOutlinePointSize(ge, index), size) << index;
  geOutlineUpdateCursorInfo(ge, 6);
  EXPECT_EQ((std::pair{ge->tmpl->curSegment, ge->tmpl->curOffset}), (std::pair{3, 2}));
}

TEST_F(MacroPages, OutlineListsLeadingBreakShowsAsASpace) {
  const std::string path = dir + "/outline.txt";
  std::ofstream(path, std::ios::binary) << "A\n\tb\n";
  call(grLoadOutline, arr({str(path)}));
  const int list = [&] {
    gCreateSegs(ge, ge->pages, ge->pageCount);
    return segmentOf(ge, 1, 2);
  }();
  ASSERT_GE(list, 0);
  auto* box = static_cast<TextboxData*>(gePlaceholder(ge->tmpl->segments[list].placeholder)->part->data);
  ASSERT_TRUE(geInsertNewline(ge, box->children[0], 0));
  EXPECT_EQ(outlineText(ge), "|||A| b");
  EXPECT_EQ(paragraphs(ge, 1, false), std::vector<std::string>{" b"}) << "on the slide too";
  EXPECT_EQ(tGetTabCount(ge, box->children[0]), 0);
}

TEST_F(MacroPages, OutlineMovesCarryAListToTheNeighbouringSlide) {
  using V = std::vector<std::string>;
  const std::string path = dir + "/outline.txt";
  std::ofstream(path, std::ios::binary) << "A\n\tb\n\t\tc\nD\n\td\nE\n";
  call(grLoadOutline, arr({str(path)}));
  ASSERT_EQ(ge->pageCount, 4);
  std::string error;
  call(grOutlineMoveDown, KV_NULL, &error);
  EXPECT_EQ(error, "Not in Outline Editor Mode.");
  ge->presView = 5;
  gCreateSegs(ge, ge->pages, ge->pageCount);
  ge->tmpl->curSegment = segmentOf(ge, 1, 2);
  call(grOutlineMoveDown, KV_NULL);
  EXPECT_EQ(paragraphs(ge, 1, false), V{});
  EXPECT_EQ(paragraphs(ge, 2, false), (V{"b", "\tc", "d"})) << "in front of the next slide's list";
  EXPECT_EQ(ge->tmpl->curSegment, segmentOf(ge, 2, 2));
  // The last slide's list is empty but is still a list to move into; past it nothing.
  call(grOutlineMoveDown, KV_NULL);
  EXPECT_EQ(paragraphs(ge, 3, false), (V{"b", "\tc", "d"}));
  call(grOutlineMoveDown, KV_NULL);
  EXPECT_EQ(paragraphs(ge, 3, false), (V{"b", "\tc", "d"}));
  // Up goes back to the first slide (past the empty ones' titles) as written.
  call(grOutlineMoveUp, KV_NULL);
  EXPECT_EQ(paragraphs(ge, 2, false), (V{"b", "\tc", "d"}));
  for (int i = 0; i < 2; i++) call(grOutlineMoveUp, KV_NULL);
  EXPECT_EQ(paragraphs(ge, 0, false), (V{"b", "\tc", "d"}));
  call(grOutlineMoveUp, KV_NULL);  // nowhere above the first slide
  EXPECT_EQ(paragraphs(ge, 0, false), (V{"b", "\tc", "d"}));
  EXPECT_EQ(paragraphs(ge, 1, true), V{"A"}) << "titles stay";
  // The document written and read back keeps the moved list.
  const std::string saved = dir + "/moved.kg";
  KelData handle = keep(KvMakeGFXData(ge));
  ASSERT_EQ(KelbWriteGraphicFile(keep(arr({KvCopyData(handle), str(saved)}))), 0);
  GE* back = KvGetGFXfromUID(GrCreateGFX(kTask, 0));
  ASSERT_EQ(KelbReadGraphicFile(keep(arr({KvMakeGFXData(back), str(saved)}))), 0);
  EXPECT_EQ(paragraphs(back, 0, false), (V{"b", "\tc", "d"}));
  EXPECT_EQ(paragraphs(back, 2, false), V{});
}


// The slides as "title: paragraph, paragraph" texts, one a slide.
std::vector<std::string> deck(GE* ge) {
  std::vector<std::string> out;
  for (int p = 0; p < ge->pageCount; p++) {
    const std::vector<std::string> title = paragraphs(ge, p, true), body = paragraphs(ge, p, false);
    std::string s = title.empty() ? "" : title[0];
    s += ":";
    for (size_t i = 0; i < body.size(); i++) s += (i ? "," : " ") + body[i];
    out.push_back(s);
  }
  return out;
}

class OutlineEditing : public MacroPages {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(startTestFontLayer()); }
  // Slides from an outline file, the current page the first, shown in the outline view.
  void load(const std::string& outline) {
    const std::string path = dir + "/outline.txt";
    std::ofstream(path, std::ios::binary) << outline;
    call(grLoadOutline, arr({str(path)}));
    ge->presView = 5;
    grUpdatePagelist(ge);
    ASSERT_NE(ge->viewList, nullptr);
    ASSERT_NE(ge->tmpl->outlineText, nullptr);
  }
  // The outline index of an offset in the nth segment of a slide.
  int at(int page, int nth, int offset) {
    for (int s = 0; s < ge->tmpl->segmentCount; s++)
      if (ge->tmpl->segments[s].page == page) return ge->tmpl->segments[s + nth].start + offset;
    ADD_FAILURE() << "no slide " << page;
    return 0;
  }
  void cursor(int index) { ge->textCursor[2] = ge->textCursor[3] = index; }
  // The outline text box's characters, line breaks as '|'.
  std::string shown() {
    std::string s;
    const auto* d = static_cast<const TextboxData*>(ge->tmpl->outlineText->data);
    for (int i = 0; i < d->childCount; i++) {
      const auto* td = static_cast<const TextData*>(d->children[i]->data);
      for (int k = 0; k < td->length; k++) s += td->chars[k] == 10 ? '|' : char(td->chars[k]);
    }
    return s;
  }
  // The markers of the view as their self kinds, in member order.
  std::string markers() {
    std::string s;
    const GroupData* g = geMembers(&ge->viewList->group);
    for (int i = 1; i < g->count; i++) s += char('0' + ((static_cast<const InsetData*>(g->members[i]->data)->flags >> 6) & 7));
    return s;
  }
};

TEST_F(OutlineEditing, TheViewShowsEverySlidesTextWithItsMarkers) {
  load("A\n\tb\n\t\tc\nD\n");
  EXPECT_EQ(shown(), "|||A|b|\tc|D|");
  // Per slide an icon and a fold control, a bullet per body segment.
  EXPECT_EQ(markers(), "465465465");
  // The icons stand one above the other, each on its title's line.
  const GroupData* g = geMembers(&ge->viewList->group);
  int32_t last = INT32_MIN;
  for (int i = 1; i < g->count; i++) {
    const auto* d = static_cast<const InsetData*>(g->members[i]->data);
    if (((d->flags >> 6) & 7) != 4) continue;
    EXPECT_GT(d->area.top, last) << i;
    EXPECT_EQ(d->area.bottom - d->area.top, 784);
    EXPECT_EQ(d->area.left, ge->pageOriginX + 500);
    last = d->area.top;
  }
  // A fold control's click shows the slide's title only: its bullet goes, its text
  // leaves the outline; a second click brings both back.
  ::thing* fold = g->members[5];
  ASSERT_EQ((static_cast<const InsetData*>(fold->data)->flags >> 6) & 7, 6);
  EXPECT_EQ(geOutlineMarkerClick(ge, fold), 1);
  EXPECT_EQ(ge->pages[1].pageFlags & 0x10, 0x10u);
  EXPECT_EQ(markers(), "46546465");
  EXPECT_EQ(shown(), "|||A|D|");
  EXPECT_EQ(geOutlineMarkerClick(ge, geMembers(&ge->viewList->group)->members[5]), 1);
  EXPECT_EQ(shown(), "|||A|b|\tc|D|");
  // A slide icon's click selects the slide's title and body text.
  EXPECT_EQ(geOutlineMarkerClick(ge, geMembers(&ge->viewList->group)->members[4]), 1);
  EXPECT_EQ((std::pair{ge->textCursor[3], ge->textCursor[2]}), (std::pair{3, 9}));
  // Plain format: titles at 44 points, lists at 32, in the first font.
  ge->tmpl->outlineFlags |= 0x40;
  grUpdatePagelist(ge);
  const auto* d = static_cast<const TextboxData*>(ge->tmpl->outlineText->data);
  std::vector<int> sizes;
  for (int i = 0; i < d->childCount; i++) sizes.push_back(d->children[i]->attr.w[TA_SIZE]);
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), 440000), sizes.end());
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), 320000), sizes.end());
  for (int i = 0; i < d->childCount; i++) EXPECT_EQ(d->children[i]->attr.w[TA_FONT], 0) << i;
}

TEST_F(OutlineEditing, EditsLandInTheSlides) {
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    const char* outline;
    std::function<void()> edit;
    V slides;
  } const cases[] = {
      {"typing into the first slide's empty title", "A\n",
       [this] { grOutlineInsertChars(ge, 'X', 0); grOutlineInsertChars(ge, 'Y', 1); },
       V{"XY:", "A:"}},
      {"Return inside a title: the text after the cursor titles a new slide with the old body", "CD\n\tx\n",
       [this] { grOutlineInsertChars(ge, 10, at(1, 0, 1)); }, V{":", "C:", "D: x"}},
      {"Return in a list keeps the paragraph's level", "A\n\t\tb\n",
       [this] {
         grOutlineInsertChars(ge, 10, at(1, 1, 2));
         grOutlineInsertChars(ge, 'c', ge->textCursor[2]);
       },
       V{":", "A: \tb,\tc"}},
      {"the break before a title deleted: its slide joins the one above", "A\n\tb\nD\n\td\n",
       [this] { gOutlineDelete(ge, at(2, 0, 0) - 1, 1); }, V{":", "A: bD,d"}},
      {"everything deleted leaves one empty slide", "A\n\tb\nD\n",
       [this] { gOutlineDelete(ge, 0, ge->tmpl->segments[ge->tmpl->segmentCount - 1].end); },
       V{":"}},
      {"characters deleted inside a list", "A\n\tbcd\n",
       [this] { gOutlineDelete(ge, at(1, 1, 1), 2); }, V{":", "A: b"}},
      {"Tab at level 4 changes nothing", "A\n\t\t\t\t\tb\n",
       [this] { cursor(at(1, 1, 4)); EXPECT_EQ(tInsertOutlineTab(ge, 1), 0); },
       V{":", "A: \t\t\t\tb"}},
      {"Tab and Shift+Tab move a list paragraph a level", "A\n\tb\n\tc\n",
       [this] {
         cursor(at(1, 1, 3)); EXPECT_EQ(tInsertOutlineTab(ge, 1), 1);
         cursor(at(1, 1, 0)); EXPECT_EQ(tInsertOutlineTab(ge, 1), 1);
         cursor(at(1, 1, 0)); EXPECT_EQ(tInsertOutlineTab(ge, 0), 1);
       },
       V{":", "A: b,\tc"}},
      {"Shift+Tab at level 0 in a list makes a slide of the paragraph and those after it", "A\n\tb\n\tc\n\t\td\n",
       [this] { cursor(at(1, 1, 2)); EXPECT_EQ(tInsertOutlineTab(ge, 0), 1); },
       V{":", "A: b", "c: \td"}},
      {"a title indented becomes list text of the slide above", "A\n\tb\nD\n\td\n",
       [this] { cursor(at(2, 0, 0)); EXPECT_EQ(tInsertOutlineTab(ge, 1), 1); },
       V{":", "A: b,D,d"}},
      {"the first slide's title is not indented", "A\n",
       [this] { cursor(0), grOutlineInsertChars(ge, 'T', 0); EXPECT_EQ(tInsertOutlineTab(ge, 1), 0); },
       V{"T:", "A:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case on a presentation of its own.
    TearDown();
    values.clear();
    SetUp();
    load(c.outline);
    c.edit();
    EXPECT_EQ(deck(ge), c.slides);
    // The outline shows what the slides hold.
    const std::string text = shown();
    EXPECT_GE(std::count(text.begin(), text.end(), '|'), ge->pageCount);
  }
}

TEST_F(OutlineEditing, DraggedMarkersMoveSlidesAndTexts) {
  load("A\n\ta\nB\n\tb\nC\n");
  const GroupData* g = geMembers(&ge->viewList->group);
  // The icon of C (slide 3) dropped above the first icon: C goes first.
  ::thing* icon = nullptr;
  for (int i = 1; i < g->count; i++) {
    const auto* d = static_cast<const InsetData*>(g->members[i]->data);
    if (((d->flags >> 6) & 7) == 4 && ge->tmpl->segments[d->index].page == 3) icon = g->members[i];
  }
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(grOutlineSort(ge, icon, ge->pageOriginY - 1000), 1);
  EXPECT_EQ(deck(ge), (std::vector<std::string>{"C:", ":", "A: a", "B: b"}));
  // A's bullet dropped on the last slide's line: only its text moves there.
  g = geMembers(&ge->viewList->group);
  ::thing* bullet = nullptr;
  for (int i = 1; i < g->count; i++) {
    const auto* d = static_cast<const InsetData*>(g->members[i]->data);
    if (((d->flags >> 6) & 7) == 5 && ge->tmpl->segments[d->index].page == 2) bullet = g->members[i];
  }
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(grOutlineSort(ge, bullet, gOutlineLineBottom(ge, at(3, 0, 0))), 1);
  EXPECT_EQ(deck(ge), (std::vector<std::string>{"C:", ":", "A:", "B: b,a"}));
}

TEST_F(OutlineEditing, UndoGivesAPlaceholdersTextBackAndRedoesOnASecondReplay) {
  using V = std::vector<std::string>;
  load("A\n\tb\n\tc\n");
  struct Step {
    const char* what;
    std::function<void()> edit;
    V edited;
    int kind;
  } const steps[] = {
      {"typing", [this] { grOutlineInsertChars(ge, 'x', at(1, 0, 1)); }, V{":", "Ax: b,c"}, 2},
      {"a deletion inside a list", [this] { gOutlineDelete(ge, at(1, 1, 1), 1); }, V{":", "A: bc"}, 3},
      {"a level change", [this] { cursor(at(1, 1, 2)), tInsertOutlineTab(ge, 1); }, V{":", "A: b,\tc"}, 4},
  };
  const V original{":", "A: b,c"};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    st.edit();
    EXPECT_EQ(deck(ge), st.edited);
    EXPECT_EQ(ge->undoKind, st.kind);
    call(grUndo, KV_NULL);
    EXPECT_EQ(deck(ge), original) << "undone";
    call(grUndo, KV_NULL);
    EXPECT_EQ(deck(ge), st.edited) << "the second replay redoes it";
    call(grUndo, KV_NULL);
    EXPECT_EQ(deck(ge), original);
  }
  // A new slide from a title leaves nothing to undo.
  grOutlineInsertChars(ge, 10, at(1, 0, 1));
  EXPECT_EQ(ge->undoKind, 0);
  const V split = deck(ge);
  call(grUndo, KV_NULL);
  EXPECT_EQ(deck(ge), split);
}

TEST_F(OutlineEditing, CopiedOutlineLinesPasteAsSlidesOrAsBodyText) {
  using V = std::vector<std::string>;
  load("A\n\ta1\n\ta2\nB\n\tb1\n");
  // The lines from A to b1 as tagged boxes of a transfer document, written and read
  // by the codec as the clipboard carries them.
  ge->textCursor[3] = at(1, 0, 0);
  ge->textCursor[2] = at(2, 1, 2);
  GE* xfer = KvGetGFXfromUID(GrCreateGFX(kTask, 0));
  ASSERT_EQ(initGE(xfer, 1), 0);
  ASSERT_EQ(gOutlineSelectionToDoc(ge, xfer), 0);
  const std::string saved = dir + "/lines.kg";
  ASSERT_EQ(KelbWriteGraphicFile(keep(arr({KvMakeGFXData(xfer), str(saved)}))), 0);
  GE* lines = KvGetGFXfromUID(GrCreateGFX(kTask, 0));
  ASSERT_EQ(KelbReadGraphicFile(keep(arr({KvMakeGFXData(lines), str(saved)}))), 0);
  std::string tags;
  for (int i = 0, n = geMembers(lines->paintList)->count; i < n; i++) {
    const ::thing* t = geMembers(lines->paintList)->members[i];
    tags += t->flags[2] & 0x04 ? 'T' : t->flags[2] & 0x10 ? 'L' : '?';
  }
  EXPECT_EQ(tags, "TLLTL") << "one box a line, tagged with its kind";
  // Two titles with their lists: two slides after the cursor's slide.
  cursor(at(2, 0, 1));
  EXPECT_EQ(gOutlinePaste(ge, lines), 1);
  EXPECT_EQ(deck(ge), (V{":", "A: a1,a2", "B: b1", "A: a1,a2", "B: b1"}));
  // List lines alone with the cursor in a title: into that slide's body.
  GE* body = KvGetGFXfromUID(GrCreateGFX(kTask, 0));
  ASSERT_EQ(initGE(body, 1), 0);
  ge->textCursor[3] = at(1, 1, 0);
  ge->textCursor[2] = at(1, 1, 5);
  ASSERT_EQ(gOutlineSelectionToDoc(ge, body), 0);
  cursor(at(4, 0, 0));
  EXPECT_EQ(gOutlinePaste(ge, body), 1);
  EXPECT_EQ(deck(ge)[4], "B: b1,a1,a2");
  // Nothing selected offers nothing.
  cursor(at(1, 0, 0));
  EXPECT_EQ(gOutlineSelectionToDoc(ge, body), 1);
}

TEST_F(OutlineEditing, AnOutlineEditedDeckIsWrittenAndReadBack) {
  load("A\n\tb\n");
  grOutlineInsertChars(ge, 10, at(1, 0, 1));  // "A" then a new slide with b
  for (char c : std::string("New")) grOutlineInsertChars(ge, c, ge->textCursor[2]);
  cursor(at(1, 1, 0));
  const std::vector<std::string> edited = deck(ge);
  ASSERT_EQ(edited, (std::vector<std::string>{":", "A:", "New: b"}));
  const std::string saved = dir + "/edited.kg";
  KelData handle = keep(KvMakeGFXData(ge));
  ASSERT_EQ(KelbWriteGraphicFile(keep(arr({KvCopyData(handle), str(saved)}))), 0);
  GE* back = KvGetGFXfromUID(GrCreateGFX(kTask, 0));
  ASSERT_EQ(KelbReadGraphicFile(keep(arr({KvMakeGFXData(back), str(saved)}))), 0);
  EXPECT_EQ(deck(back), edited);
}

}  // namespace

namespace {

// A title moves a line at a time: past the paragraph next to it, which then belongs
// to the other slide, or, with no text between it and the neighbouring title, past
// that whole slide with its own list.
TEST_F(OutlineEditing, MoveUpAndDownOnATitlePassAParagraphOrAWholeSlide) {
  using V = std::vector<std::string>;
  load("A\n\ta1\nB\nC\n\tc1\n\tc2\n");
  ASSERT_EQ(deck(ge), (V{":", "A: a1", "B:", "C: c1,c2"}));
  const struct Step {
    const char* what;
    int page;
    GrMacroFn move;
    V slides;
  } steps[] = {
      {"B down: nothing below it, it passes C, which keeps its list", 2, grOutlineMoveDown,
       V{":", "A: a1", "C: c1,c2", "B:"}},
      {"C down: its first paragraph goes to the end of A's list", 2, grOutlineMoveDown,
       V{":", "A: a1,c1", "C: c2", "B:"}},
      {"C up: the paragraph comes back", 2, grOutlineMoveUp, V{":", "A: a1", "C: c1,c2", "B:"}},
      {"B up: C's last paragraph joins B's list", 3, grOutlineMoveUp, V{":", "A: a1", "C: c1", "B: c2"}},
      {"B up again", 3, grOutlineMoveUp, V{":", "A: a1", "C:", "B: c1,c2"}},
      {"B up past C, now only a title: B's list goes with it", 3, grOutlineMoveUp, V{":", "A: a1", "B: c1,c2", "C:"}},
      {"A up past the empty first slide", 1, grOutlineMoveUp, V{"A: a1", ":", "B: c1,c2", "C:"}},
      {"the first slide's title down: a new first slide takes its paragraph", 0, grOutlineMoveDown,
       V{": a1", "A:", ":", "B: c1,c2", "C:"}},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    ge->tmpl->curSegment = segmentOf(ge, st.page, 0);
    call(st.move, KV_NULL);
    EXPECT_EQ(deck(ge), st.slides);
  }
  EXPECT_EQ(ge->tmpl->curSegment, segmentOf(ge, 1, 0)) << "the cursor goes with the title";
  // Nothing goes above the first slide's title.
  ge->tmpl->curSegment = segmentOf(ge, 0, 0);
  call(grOutlineMoveUp, KV_NULL);
  EXPECT_EQ(deck(ge), (V{": a1", "A:", ":", "B: c1,c2", "C:"}));
}

TEST_F(OutlineEditing, MoveUpAndDownCarryTheSelectedListParagraphs) {
  using V = std::vector<std::string>;
  load("A\n\ta1\n\ta2\n\t\ta3\nB\n\tb1\n");
  const auto select = [&](int from, int to) {
    ge->textCursor[3] = from, ge->textCursor[2] = to;
    geOutlineUpdateCursorInfo(ge, to);
  };
  // A part of a2 selected: past a3 in the same list, then to the front of B's list.
  select(at(1, 1, 3), at(1, 1, 4));
  call(grOutlineMoveDown, KV_NULL);
  EXPECT_EQ(deck(ge), (V{":", "A: a1,\ta3,a2", "B: b1"}));
  select(ge->textCursor[2], ge->textCursor[2] + 1);
  call(grOutlineMoveDown, KV_NULL);
  EXPECT_EQ(deck(ge), (V{":", "A: a1,\ta3", "B: a2,b1"}));
  // A selection over two paragraphs moves up to the end of the previous slide's list.
  select(at(2, 1, 0), at(2, 1, 1));
  call(grOutlineMoveUp, KV_NULL);
  EXPECT_EQ(deck(ge), (V{":", "A: a1,\ta3,a2", "B: b1"}));
  // Touching every paragraph of a list, the list moves as a whole.
  select(at(1, 1, 0), at(1, 1, 7));
  call(grOutlineMoveUp, KV_NULL);
  EXPECT_EQ(deck(ge), (V{": a1,\ta3,a2", "A:", "B: b1"}));
}

TEST_F(OutlineEditing, PlainTextIsPastedAsTypedOrAsOutlineLinesAndCopiedAsLines) {
  using V = std::vector<std::string>;
  load("A\n\ta1\nB\n");
  // One line is typed at the cursor, control characters and tabs as spaces.
  cursor(at(1, 0, 1));
  EXPECT_EQ(gOutlinePasteString(ge, "x\x01y\tz\r\n", 7), 1);
  EXPECT_EQ(deck(ge), (V{":", "Ax y z: a1", "B:"}));
  // Lines as an outline file has them, with line ends of any kind: slides after the
  // cursor's, list text after a tab, further tabs its level.
  const std::string lines = "T\r\n\tp\r\t\tq\n\nU\n";
  EXPECT_EQ(gOutlinePasteString(ge, lines.data(), lines.size()), 1);
  EXPECT_EQ(deck(ge), (V{":", "Ax y z: a1", "T: p,\tq", "U:", "B:"}));
  // List lines alone join the cursor's slide; blanks paste nothing.
  cursor(at(4, 0, 0));
  EXPECT_EQ(gOutlinePasteString(ge, "\tb1\n\tb2\n", 8), 1);
  EXPECT_EQ(deck(ge)[4], "B: b1,b2");
  EXPECT_EQ(gOutlinePasteString(ge, "\n\t \r\n", 5), 0);
  EXPECT_EQ(deck(ge).size(), 5u);
  // Copied as text: a line feed after each line, list lines after a tab and their level.
  ge->textCursor[3] = at(1, 0, 0);
  ge->textCursor[2] = at(3, 0, 0);
  EXPECT_EQ(gOutlineSelectionString(ge), "Ax y z\n\ta1\nT\n\tp\n\t\tq\n");
  cursor(at(1, 0, 0));
  EXPECT_EQ(gOutlineSelectionString(ge), "");
}

}  // namespace

namespace {

// The runs of a slide's placeholder text: characters with their attributes.
struct Run {
  std::string chars;
  ThingAttr attr;
};
std::vector<Run> runsOf(const OutlineSegment& seg) {
  std::vector<Run> out;
  const TemplateData* td = gePlaceholder(seg.placeholder);
  const auto* box = td && td->part ? static_cast<const TextboxData*>(td->part->data) : nullptr;
  for (int i = 0; box && i < box->childCount; i++) {
    const auto* t = static_cast<const TextData*>(box->children[i]->data);
    Run r{"", box->children[i]->attr};
    for (int k = 0; k < t->length; k++) r.chars += t->chars[k] == 10 ? '|' : char(t->chars[k]);
    out.push_back(r);
  }
  return out;
}
std::string bolds(const std::vector<Run>& runs) {
  std::string s;
  for (const Run& r : runs) s += (r.attr.w[TA_BOLD] ? "[" : "") + r.chars + (r.attr.w[TA_BOLD] ? "]" : "");
  return s;
}

// A style command with a selection in the outline sets the selected characters of
// the slides' texts, across segments; typing afterwards keeps them; the outline
// shows the style at its own sizes; the selection reads back what it holds.
TEST_F(OutlineEditing, AStyleOnAnOutlineSelectionSetsTheSlidesText) {
  load("Title\n\tfirst point\n\tsecond\n");
  const int title = segmentOf(ge, 1, 0);
  ge->textCursor[3] = at(1, 0, 1);
  ge->textCursor[2] = at(1, 1, 3);
  ThingAttr bold{};
  taSet(bold, TA_BOLD, 1);
  taSet(bold, TA_SIZE, 240000);
  SetAttrsForKel(ge, &bold);
  EXPECT_EQ(bolds(runsOf(ge->tmpl->segments[title])), "T[itle]");
  EXPECT_EQ(bolds(runsOf(ge->tmpl->segments[title + 1])), "[fir]st point|second");
  EXPECT_EQ(runsOf(ge->tmpl->segments[title])[1].attr.w[TA_SIZE], 240000);
  EXPECT_EQ(ge->textCursor[3], at(1, 0, 1)) << "the selection stays";
  // The outline's own runs: the bold stretch cut out, at the outline's size.
  std::vector<std::pair<std::string, int>> shownBold;
  const auto* box = static_cast<const TextboxData*>(ge->tmpl->outlineText->data);
  for (int i = 0; i < box->childCount; i++) {
    const ::thing* r = box->children[i];
    const auto* t = static_cast<const TextData*>(r->data);
    if (r->attr.w[TA_BOLD]) shownBold.emplace_back(std::string(t->chars, t->chars + t->length), r->attr.w[TA_SIZE]);
  }
  EXPECT_EQ(shownBold, (std::vector<std::pair<std::string, int>>{{"itle", 440000}, {"\nfir", 320000}}));
  // Reading: inside the bold stretch bold is common, across its edge it is not.
  ThingAttr read{};
  ge->textCursor[3] = at(1, 0, 0), ge->textCursor[2] = at(1, 0, 3);
  GetAttrsForKel(ge, &read);
  EXPECT_FALSE(taIsSet(read, TA_BOLD));
  ge->textCursor[3] = at(1, 0, 2), ge->textCursor[2] = at(1, 0, 4);
  GetAttrsForKel(ge, &read);
  EXPECT_TRUE(taIsSet(read, TA_BOLD) && read.w[TA_BOLD] == 1);
  // Typing inside and after the stretch keeps each character's look.
  grOutlineInsertChars(ge, 'X', at(1, 0, 3));
  grOutlineInsertChars(ge, 'y', at(1, 1, 0));
  EXPECT_EQ(bolds(runsOf(ge->tmpl->segments[segmentOf(ge, 1, 0)])), "T[itXle]");
  EXPECT_EQ(bolds(runsOf(ge->tmpl->segments[segmentOf(ge, 1, 0) + 1])), "[yfir]st point|second");
  // The saved deck read back by the codec keeps the styled stretches.
  const std::string saved = dir + "/styled.kg";
  ASSERT_EQ(KelbWriteGraphicFile(keep(arr({KvMakeGFXData(ge), str(saved)}))), 0);
  GE* back = KvGetGFXfromUID(GrCreateGFX(kTask, 0));
  ASSERT_EQ(KelbReadGraphicFile(keep(arr({KvMakeGFXData(back), str(saved)}))), 0);
  ASSERT_NE(back->tmpl, nullptr);
  gCreateSegInfo(back, back->pages, back->pageCount);
  const int t = segmentOf(back, 1, 0);
  ASSERT_GE(t, 0);
  EXPECT_EQ(bolds(runsOf(back->tmpl->segments[t])), "T[itXle]");
  EXPECT_EQ(bolds(runsOf(back->tmpl->segments[t + 1])), "[yfir]st point|second");
}

// A style command at the outline cursor without a selection leaves the document's
// current attributes alone: the characters typed next there take it, and those typed
// after them too, until the cursor moves; a second command at the same place adds to
// it, and bold given twice is bold taken back.
TEST_F(OutlineEditing, AStyleAtTheOutlineCursorGoesToWhatIsTypedNext) {
  load("Title\n\tfirst\n");
  const ThingAttr current = ge->curAttr;
  auto type = [&](const std::string& text) {
    for (char c : text) geOutlineTypeChar(ge, c);
  };
  auto style = [&](int word, int32_t value) {
    ThingAttr r{};
    taSet(r, word, value);
    SetAttrsForKel(ge, &r);
  };
  cursor(at(1, 0, 2));
  style(TA_BOLD, 1);
  style(TA_SIZE, 240000);
  EXPECT_EQ(std::memcmp(&ge->curAttr, &current, sizeof current), 0) << "the document's current attributes stay";
  ThingAttr read{};
  GetAttrsForKel(ge, &read);
  EXPECT_TRUE(taIsSet(read, TA_BOLD) && read.w[TA_BOLD] == 1) << "the cursor reads what waits there";
  EXPECT_EQ(bolds(runsOf(ge->tmpl->segments[segmentOf(ge, 1, 0)])), "Title") << "nothing typed yet";
  type("ab");
  const auto runs = runsOf(ge->tmpl->segments[segmentOf(ge, 1, 0)]);
  EXPECT_EQ(bolds(runs), "Ti[ab]tle");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].attr.w[TA_SIZE], 240000) << "the size too";
  EXPECT_NE(runs[0].attr.w[TA_SIZE], 240000);
  // Moved away and back: typing there takes its neighbours' look again.
  geOutlineMoveCursor(ge, 3);
  geOutlineMoveCursor(ge, 1);
  type("c");
  EXPECT_EQ(bolds(runsOf(ge->tmpl->segments[segmentOf(ge, 1, 0)])), "Ti[abc]tle") << "after a bold character";
  cursor(at(1, 1, 0));
  type("d");
  EXPECT_EQ(bolds(runsOf(ge->tmpl->segments[segmentOf(ge, 1, 0) + 1])), "dfirst");
  // Bold flipped twice at the cursor: nothing waits, the next character is plain.
  cursor(at(1, 0, 1));
  flipTextAttribute(ge, 4);
  flipTextAttribute(ge, 4);
  type("e");
  EXPECT_EQ(bolds(runsOf(ge->tmpl->segments[segmentOf(ge, 1, 0)])), "Tei[abc]tle");
  cursor(at(1, 1, 5));
  flipTextAttribute(ge, 4);
  type("!");
  EXPECT_EQ(bolds(runsOf(ge->tmpl->segments[segmentOf(ge, 1, 0) + 1])), "dfirs[!]t");
  EXPECT_EQ(std::memcmp(&ge->curAttr, &current, sizeof current), 0);
}

// A record's face, size and styles on a range of a laid-out text, and only there; the
// document's current record stands in for none.
TEST_F(OutlineEditing, CurrentAttributesGoOnARangeOfALaidOutText) {
  load("Title\n");
  Kvtext* k = ge->outlineEdit->text;
  ASSERT_NE(k, nullptr);
  const int from = at(1, 0, 1), to = at(1, 0, 4);
  ThingAttr look = ge->curAttr;
  look.w[TA_BOLD] = 1, look.w[TA_ITALICS] = 1, look.w[TA_SIZE] = 180000;
  gApplyCurrentAttrs(ge, k, &look, from, to);
  const auto styleAt = [&](int index) {
    TextAttr* runs = nullptr;
    int n = 0;
    getTextAttrs(k, index, 1, &runs, &n);
    const std::string s = n > 0 ? std::to_string(runs[0].bold) + std::to_string(runs[0].italic) + ":" +
                                      std::to_string(runs[0].size)
                                : "";
    freeTextAttrs(runs, n);
    return s;
  };
  EXPECT_EQ(styleAt(from), "11:180000");
  EXPECT_EQ(styleAt(to - 1), "11:180000");
  EXPECT_EQ(styleAt(from - 1), "00:440000");
  EXPECT_EQ(styleAt(to), "00:440000");
  ge->curAttr.w[TA_BOLD] = 0, ge->curAttr.w[TA_ITALICS] = 0, ge->curAttr.w[TA_SIZE] = 200000;
  gApplyCurrentAttrs(ge, k, nullptr, from, to);
  EXPECT_EQ(styleAt(from), "00:200000");
}

// The outline shows its text in black unless it is switched to the texts' colours.
TEST_F(OutlineEditing, TheColourSwitchShowsTheTextsColoursOrBlack) {
  load("Title\n\tpoint\n");
  const int red = getColormapEntryByName(ge, &ge->cmaps[0], "Red");
  const int black = getColormapEntryByName(ge, &ge->cmaps[0], "Black");
  ASSERT_GT(red, 0);
  ge->textCursor[3] = at(1, 0, 0);
  ge->textCursor[2] = at(1, 0, 5);
  ThingAttr colour{};
  taSet(colour, TA_FILL_FG, red);
  SetAttrsForKel(ge, &colour);
  const auto fills = [&] {
    std::string s;
    const auto* box = static_cast<const TextboxData*>(ge->tmpl->outlineText->data);
    for (int i = 0; i < box->childCount; i++) {
      const int fg = box->children[i]->attr.w[TA_FILL_FG];
      s += fg == red ? 'R' : fg == black ? 'B' : '?';
    }
    return s;
  };
  EXPECT_EQ(runsOf(ge->tmpl->segments[segmentOf(ge, 1, 0)])[0].attr.w[TA_FILL_FG], red);
  EXPECT_EQ(fills().find_first_not_of('B'), std::string::npos) << fills();
  call(grOutlineColor, arr({num(1)}));
  EXPECT_NE(fills().find('R'), std::string::npos) << fills();
  EXPECT_EQ(ge->textCursor[2], at(1, 0, 5)) << "the selection stays";
  call(grOutlineColor, arr({num(0)}));
  EXPECT_EQ(fills().find('R'), std::string::npos) << fills();
}

// Every segment's last paragraph has room after it: a line after a segment's end
// stands 500 further down than a line inside a segment.
TEST_F(OutlineEditing, SegmentsHaveRoomAfterTheirLastParagraph) {
  load("A\n\tb\n\tc\n\td\n");
  const int32_t b = gOutlineLineBottom(ge, at(1, 1, 0)), c = gOutlineLineBottom(ge, at(1, 1, 2)),
                d = gOutlineLineBottom(ge, at(1, 1, 4));
  EXPECT_NEAR(d - c, c - b, 2) << "inside the list";
  load("A\n\tb\nC\n\td\n\te\n");
  const int32_t title = gOutlineLineBottom(ge, at(2, 0, 0)), first = gOutlineLineBottom(ge, at(2, 1, 0)),
                second = gOutlineLineBottom(ge, at(2, 1, 2));
  const int32_t line = second - first;
  EXPECT_GT(line, 0);
  EXPECT_NEAR(first - title - line, 500, 4) << "after the title's segment";
  // A laid-out record without that room gets it back from the segments.
  Kvtext* k = ge->outlineEdit->text;
  const auto gap = [&] {
    if (char* err = constructForPrint(k)) gfree(ge, err);
    return gOutlineLineBottom(ge, at(2, 1, 0)) - gOutlineLineBottom(ge, at(2, 0, 0)) - line;
  };
  ThingAttr none{};
  taSet(none, TA_VSPACE1, 0);
  geSetParaAttr(ge, k, 0, k->length, &none, 0);
  EXPECT_NEAR(gap(), 0, 4);
  grOResetLineSpace(ge, k);
  EXPECT_NEAR(gap(), 500, 4);
}

}  // namespace
