// The layout records' mechanics: back pointers after resizes, counts of the rect
// kinds, deep copies and their release, rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dsfonts.h"
#include "fmutils.h"
#include "fmwork.h"
#include "kvtaskmem.h"
#include "layoutfixture.h"

namespace {

// Every child of the page points at its parent.
bool backPointersRight(const FmPage* p) {
  for (int r = 0; r < p->numRects; ++r) {
    const FmRect& rect = p->rects[r];
    if (rect.page != p) return false;
    for (int u = 0; u < rect.numURects; ++u) {
      const FmURect& urect = rect.urects[u];
      if (urect.rect != &rect) return false;
      for (int l = 0; l < urect.numLines; ++l) {
        if (urect.lines[l].urect != &urect) return false;
        for (int g = 0; g < urect.lines[l].numGobs; ++g)
          if (urect.lines[l].gobs[g].line != &urect.lines[l]) return false;
      }
    }
  }
  return true;
}

// The instance works as another task until the end of the scope.
class AsTask {
 public:
  AsTask(WPX* wp, int task) : wp_(wp), saved_(wp->task) { wp->task = task; }
  ~AsTask() { wp_->task = saved_; }
  AsTask(const AsTask&) = delete;
  AsTask& operator=(const AsTask&) = delete;

 private:
  WPX* wp_;
  int saved_;
};

// A justified paragraph of the phrase thirty times over.
std::string justifiedFlow(const std::string& phrase) {
  std::string words;
  for (int i = 0; i < 30; ++i) words += phrase;
  return "<text \"" + words + "end\">\n<para \"Normal\" justifyFull>\n";
}

}  // namespace

TEST_F(LayoutTest, InsertingRectsRewritesEveryBackPointerBelow) {
  FmPage page{};
  FmRect* flow = FmAddFlowRects(wp, &page, 2);
  FmInsertURects(wp, flow, 0, 3);
  FmInsertLines(wp, &page.rects[0].urects[1], 0, 2);
  FmInsertGobs(wp, &page.rects[0].urects[1].lines[1], 0, 4);
  // Many inserts in front force the rect array to move.
  for (int i = 0; i < 20; ++i) FmAddFrameRect(wp, &page, 100 + i);
  FmAddHeaderRect(wp, &page, 7);
  FmAddFootnoteRect(wp, &page, 30);
  FmAddFootnoteRect(wp, &page, 10);
  EXPECT_TRUE(backPointersRight(&page));
  EXPECT_EQ(page.numFrameRects, 20);
  EXPECT_EQ(page.numFootnoteRects, 2);
  // Footnote rects stay in bead order; the flow rects come last.
  EXPECT_EQ(page.rects[0].bead, 10);
  EXPECT_EQ(page.rects[1].bead, 30);
  EXPECT_EQ(FmFirstFlowRectIndex(wp, &page), 2 + 20 + 1);
  EXPECT_EQ(FmFirstFlowRect(wp, &page)->numURects, 3);
  ASSERT_NE(FmHeaderRect(wp, &page), nullptr);
  EXPECT_EQ(FmHeaderRect(wp, &page)->bead, 7);

  // Destroying a header clears the flag; a footnote rect lowers its count.
  FmDestroyRects(wp, &page, 22, 1);
  EXPECT_FALSE(FmPageHasHeader(&page));
  FmDestroyRects(wp, &page, 0, 1);
  EXPECT_EQ(page.numFootnoteRects, 1);
  EXPECT_TRUE(backPointersRight(&page));
  // Out of range: nothing happens.
  FmDestroyRects(wp, &page, page.numRects - 1, 2);
  EXPECT_EQ(FmFirstFlowRect(wp, &page)->numURects, 3);
  FmCleanPage(wp, &page);
  EXPECT_EQ(page.numRects, 0);
  EXPECT_EQ(page.rects, nullptr);
}

TEST_F(LayoutTest, DestroyingTheLastGobFreesTheArray) {
  FmLine line{};
  FmInsertGobs(wp, &line, 5, 1);  // clamped to 0
  ASSERT_EQ(line.numGobs, 1);
  line.gobs[0].text = FmStrdup(wp, "x");
  FmDestroyGobs(wp, &line, 0, 1);
  EXPECT_EQ(line.numGobs, 0);
  EXPECT_EQ(line.gobs, nullptr);
}

// However a urect's lines were last set (copied with its rect, cleaned for reuse,
// emptied or cut short), the lines then added at its end one by one fit in the
// block they go into and point back at it.
TEST_F(LayoutTest, LinesAddedAfterAUrectsLinesWereSetFitTheirBlock) {
  auto fits = [](const FmURect& u) {
    if (u.numLines == 0) return true;
    if (u.linesRoom < u.numLines || size_t(u.linesRoom) * sizeof(FmLine) > FmBlockSize(u.lines)) return false;
    for (int l = 0; l < u.numLines; ++l)
      if (u.lines[l].urect != &u) return false;
    return true;
  };
  auto append = [&](FmURect* u, int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_NE(FmInsertLines(wp, u, u->numLines, 1), nullptr);
      ASSERT_TRUE(fits(*u)) << u->numLines << " lines";
    }
  };
  struct Case {
    const char* what;
    std::function<FmURect*(FmRect&, FmRect&)> set;  // from the full rect, into the spare one
  };
  const Case cases[] = {
    {"copied with its rect",
     [&](FmRect& full, FmRect& copy) {
       FmDestroyLines(wp, &full.urects[0], 3, full.urects[0].numLines - 3);
       FmCopyURects(wp, &full, &copy);
       return &copy.urects[0];
     }},
    {"cleaned and reused", [&](FmRect& full, FmRect&) { FmCleanURect(wp, &full.urects[0]); return &full.urects[0]; }},
    {"emptied",
     [&](FmRect& full, FmRect&) {
       FmDestroyLines(wp, &full.urects[0], 0, full.urects[0].numLines);
       return &full.urects[0];
     }},
    {"cut short",
     [&](FmRect& full, FmRect&) {
       FmDestroyLines(wp, &full.urects[0], 1, full.urects[0].numLines - 1);
       return &full.urects[0];
     }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FmRect full{}, copy{};
    FmInsertURects(wp, &full, 0, 1);
    append(&full.urects[0], 300);
    append(c.set(full, copy), 400);
    FmCleanRect(wp, &full);
    FmCleanRect(wp, &copy);
  }
}

// A cleaned line's gob array goes to the next line of the same task, never one
// another task has taken over, and the kept arrays go with the font table.
TEST_F(LayoutTest, GobArraysKeptForTheNextLinesStayTheTasksOwn) {
  readFlow(para("one line"));
  layOut(6500);
  ASSERT_NE(wp->fontTable, nullptr);
  constexpr int kTask = 4711, kOther = 4712;
  const AsTask as(wp, kTask);
  FmLine a{}, b{}, c{};
  FmInsertGobs(wp, &a, 0, 20);
  const FmGob* kept = a.gobs;
  FmCleanLine(wp, &a);
  EXPECT_EQ(KvTaskBlockCount(kTask), 1u);
  FmInsertGobs(wp, &b, 0, 3);
  EXPECT_EQ(b.gobs, kept);
  EXPECT_EQ(b.gobs[2].kind, 0);  // cleared as a new array is
  EXPECT_EQ(KvOwnerOfThisMemory(b.gobs), kTask);
  FmInsertGobs(wp, &c, 0, 2);
  KvReallocToAnotherTask(c.gobs, kOther);
  FmCleanLine(wp, &c);
  EXPECT_EQ(KvTaskBlockCount(kOther), 0u);
  FmCleanLine(wp, &b);
  EXPECT_EQ(KvTaskBlockCount(kTask), 1u);
  FmFreeFontTable(wp);
  EXPECT_EQ(KvTaskBlockCount(kTask), 0u);
}

// Gobs' texts are cut from the store, not task blocks of their own: a text given
// back as the store's last cut is the next one's room, and one grown past its room
// moves with what it held; a text too long for the store, and any text while the
// heap check guards blocks, takes a block of its own; a text held when the font
// table goes keeps its chunk until it is given back.
TEST_F(LayoutTest, GobTextsAreCutFromTheStoreAndKeepTheirChunk) {
  readFlow(para("one line"));
  layOut(6500);
  ASSERT_NE(wp->fontTable, nullptr);
  constexpr int kTask = 4721;
  const AsTask as(wp, kTask);
  FmGob a{}, b{}, c{}, d{};
  a.text = FmGobTextDup(wp, "first");
  const char* cut = a.text;
  EXPECT_EQ(KvOwnerOfThisMemory(cut), 0);
  EXPECT_EQ(KvTaskBlockCount(kTask), 1u);  // the chunk
  FmCleanGob(wp, &a);
  EXPECT_EQ(a.text, nullptr);
  b.text = FmGobTextDup(wp, "again");
  EXPECT_EQ(b.text, cut);
  const size_t room = FmGobTextRoom(b.text);
  EXPECT_GE(room, 6u);
  EXPECT_EQ(FmGrowGobText(wp, b.text, room), b.text);
  b.text = FmGrowGobText(wp, b.text, room + 1);
  EXPECT_NE(b.text, cut);
  EXPECT_STREQ(b.text, "again");
  EXPECT_GE(FmGobTextRoom(b.text), room + 1);
  const std::string longer(600, 'w');
  c.text = FmGobTextDup(wp, longer.c_str());
  EXPECT_EQ(KvOwnerOfThisMemory(c.text), kTask);
  EXPECT_GE(FmGobTextRoom(c.text), longer.size() + 1);
  KvSetTaskMemGuards(true);
  d.text = FmGobTextDup(wp, "guarded");
  EXPECT_EQ(KvOwnerOfThisMemory(d.text), kTask);
  FmCleanGob(wp, &d);
  FmCleanGob(wp, &c);
  KvSetTaskMemGuards(false);
  EXPECT_EQ(KvTaskBlockCount(kTask), 1u);
  FmFreeFontTable(wp);
  EXPECT_EQ(KvTaskBlockCount(kTask), 1u);
  EXPECT_STREQ(b.text, "again");
  FmCleanGob(wp, &b);
  EXPECT_EQ(KvTaskBlockCount(kTask), 0u);
}

// Each gob's text lives as long as its gob: the copies of a page's lines read
// what was laid after the lines are laid again, where the texts cut take the room
// the old ones gave back; a gob put in and taken out again gives back its own
// text only; and once the copies and the page are cleaned and the font table is
// gone, no block of the task is left.
TEST_F(LayoutTest, GobTextsLiveAsLongAsTheirGobs) {
  constexpr int kTask = 4741;
  readFlow(justifiedFlow("some words\tin a line "));
  layOut(4000);  // the page and its arrays, made before the task's blocks are counted
  const AsTask as(wp, kTask);
  FmURect* u = layOut(4000);
  const std::vector<std::string> laid = lineTexts(u);
  ASSERT_GT(laid.size(), 3u);
  std::vector<FmLine> copies(size_t(u->numLines));
  for (int l = 0; l < u->numLines; ++l) FmCopyLine(wp, &u->lines[l], &copies[size_t(l)]);
  for (int l = 0; l < u->numLines; l += 2) {
    FmLine* line = &u->lines[l];
    FmGob* g = FmInsertGobs(wp, line, 1, 1);
    g->kind = FM_TEXT;
    g->text = FmGobTextDup(wp, "put in");
    FmDestroyGobs(wp, line, 1, 1);
  }
  u = layOut(4000);
  EXPECT_EQ(lineTexts(u), laid);
  FmURect held{};
  held.lines = copies.data();
  held.numLines = int32_t(copies.size());
  EXPECT_EQ(lineTexts(&held), laid);
  for (FmLine& copy : copies) FmCleanLine(wp, &copy);
  FmCleanPage(wp, &wp->pages[0]);
  FmFreeFontTable(wp);
  EXPECT_EQ(KvTaskBlockCount(kTask), 0u);
}

// Cleaning a justified line passes over the pieces that borrow a text, yet gives
// back every block of the line: one a piece took after it was laid, a gob's put in
// among the pieces or after the last piece was taken out, and a copy's texts.
TEST_F(LayoutTest, CleaningPassesOverPiecesYetGivesBackEveryBlock) {
  readFlow(justifiedFlow("some words in a line "));
  layOut(4000);
  constexpr int kTask = 4731;
  const AsTask as(wp, kTask);
  const auto ownedText = [&](FmGob* g) {
    g->kind = FM_TEXT;
    g->text = FmStrdup(wp, "x");
  };
  const auto copied = [&](FmLine* line, int piece, bool misspelled) {
    FmLine copy{};
    FmCopyLine(wp, line, &copy);
    if (misspelled) {
      FmGob& c = copy.gobs[piece];
      c.misspells = static_cast<int32_t*>(FmAlloc(wp, 2 * sizeof(int32_t)));
      c.numMisspells = 1;
      FmCopySpellInfo(wp, &copy, line);
    }
    FmCleanLine(wp, &copy);
  };
  // Each change to a line whose gob `first` heads a run of pieces reaching its end.
  const struct Case {
    const char* name;
    std::function<void(FmLine*, int)> change;
  } cases[] = {
      {"a piece's misspelling marks",
       [&](FmLine* l, int first) {
         FmGob* g = &l->gobs[first + 2];
         FmGobTakesBlocks(g);
         g->misspells = static_cast<int32_t*>(FmAlloc(wp, 2 * sizeof(int32_t)));
         g->numMisspells = 1;
       }},
      {"a piece's display block",
       [&](FmLine* l, int first) {
         FmGob* g = &l->gobs[first + 1];
         FmGobTakesBlocks(g);
         g->dsPtr = FmAlloc(wp, 16);
       }},
      {"a gob put in among the pieces", [&](FmLine* l, int first) { ownedText(FmInsertGobs(wp, l, first + 2, 1)); }},
      {"the last piece out, a gob after",
       [&](FmLine* l, int) {
         FmDestroyGobs(wp, l, l->numGobs - 1, 1);
         ownedText(FmInsertGobs(wp, l, l->numGobs, 1));
       }},
      {"a copy of the line", [&](FmLine* l, int first) { copied(l, first + 1, false); }},
      {"misspellings copied onto a piece", [&](FmLine* l, int first) { copied(l, first + 1, true); }},
  };
  // The task's blocks left once the urect is cleaned and the font table gone.
  const auto left = [&](const std::function<void(FmLine*, int)>& change) -> size_t {
    FmURect* u = layOut(4000);
    // A line ending in a run of pieces.
    FmLine* line = nullptr;
    int first = -1;
    for (int l = 0; l < u->numLines && !line; ++l) {
      FmLine& candidate = u->lines[l];
      for (int g = 0; g < candidate.numGobs; ++g)
        if (candidate.gobs[g].piecesAfter >= 3 && g + candidate.gobs[g].piecesAfter == candidate.numGobs - 1) {
          line = &candidate;
          first = g;
        }
    }
    if (!line) return SIZE_MAX;
    change(line, first);
    FmCleanURect(wp, u);
    FmFreeFontTable(wp);
    return KvTaskBlockCount(kTask);
  };
  for (const Case& c : cases) {
    const size_t unchanged = left([](FmLine*, int) {});
    ASSERT_NE(unchanged, SIZE_MAX);
    EXPECT_EQ(left(c.change), unchanged) << c.name;
  }
}

// The gob arrays of a urect's lines share their storage: the lines the cache holds
// keep their gobs while lines of another width are laid around them, and through
// the font table going.
TEST_F(LayoutTest, LinesTheCacheHoldsKeepTheirGobsWhileOthersAreLaid) {
  std::string words;
  for (int i = 0; i < 80; ++i) words += "some words in a line ";
  readFlow("<text \"" + words + "end\">\n<para \"Normal\" justifyFull>\n");
  // Each line's texts and the place of each gob.
  const auto shape = [&](const FmURect* u) {
    std::string s;
    for (int l = 0; l < u->numLines; ++l) {
      for (int g = 0; g < u->lines[l].numGobs; ++g) {
        const FmGob& gob = u->lines[l].gobs[g];
        s += std::to_string(gob.x) + ":" + (gob.text ? gob.text : "-") + "|";
      }
      s += "\n";
    }
    return s;
  };
  const std::string wide = shape(layOut(4000));
  const std::string narrow = shape(layOut(2500));
  ASSERT_GT(std::count(wide.begin(), wide.end(), '\n'), 10);
  FmActivateLineCache(wp);
  layOut(4000);
  EXPECT_EQ(shape(layOut(2500)), narrow);  // the wide lines wait in the cache
  EXPECT_EQ(shape(layOut(4000)), wide);    // and come back as they were
  FmFreeFontTable(wp);
  EXPECT_EQ(shape(layOut(2500)), narrow);
  EXPECT_EQ(shape(layOut(4000)), wide);
  FmDeactivateLineCache(wp);
  EXPECT_EQ(shape(layOut(2500)), narrow);
}

TEST_F(LayoutTest, ACopiedLineOwnsItsDuplicates) {
  FmURect urect{};
  FmInsertLines(wp, &urect, 0, 2);
  FmLine& src = urect.lines[0];
  FmGob* g = FmInsertGobs(wp, &src, 0, 1);
  g->kind = FM_TEXT;
  g->text = FmStrdup(wp, "word");
  g->tabStop = static_cast<WpTabStop*>(FmAlloc(wp, sizeof(WpTabStop)));
  g->tabStop->position = 1500;
  g->numMisspells = 1;
  g->misspells = static_cast<int32_t*>(FmAlloc(wp, 2 * sizeof(int32_t)));
  g->misspells[1] = 4;
  g->gobFlags = FM_GOB_STRETCHABLE | FM_GOB_ENTRY_TEXT;
  g->dsWord = 9;
  FmLine& dst = urect.lines[1];
  FmCopyLine(wp, &src, &dst);
  ASSERT_EQ(dst.numGobs, 1);
  const FmGob& c = dst.gobs[0];
  EXPECT_EQ(dst.urect, &urect);
  EXPECT_EQ(c.line, &dst);
  EXPECT_NE(c.text, g->text);
  EXPECT_STREQ(c.text, "word");
  EXPECT_NE(c.tabStop, g->tabStop);
  EXPECT_EQ(c.tabStop->position, 1500);
  EXPECT_NE(c.misspells, g->misspells);
  EXPECT_EQ(c.misspells[1], 4);
  EXPECT_EQ(c.gobFlags, FM_GOB_ENTRY_TEXT);  // the stretchable mark is not copied
  EXPECT_EQ(c.dsWord, 0);
  FmCleanLine(wp, &dst);
  EXPECT_STREQ(src.gobs[0].text, "word");
  EXPECT_EQ(src.gobs[0].tabStop->position, 1500);
  FmCleanURect(wp, &urect);
}

TEST_F(LayoutTest, RectangleClippingAndSubdivision) {
  const FmRectangle a{0, 0, 100, 100};
  FmRectangle out{1, 2, 3, 4}, parts[4];
  struct Case {
    FmRectangle b;
    int overlaps;
    int pieces;
  } cases[] = {
      {{100, 0, 50, 50}, 0, 0},      // shares an edge only
      {{200, 200, 5, 5}, 0, 0},      // disjoint
      {{-10, -10, 200, 200}, 1, 0},  // covers it
      {{25, 25, 50, 50}, 1, 4},      // in the middle: above, left, right, below
      {{0, 50, 100, 50}, 1, 1},      // the lower half
      {{50, -5, 80, 50}, 1, 2},      // the top right corner: left of it and below
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.b.x);
    EXPECT_EQ(FmClipRectangle(wp, &a, &k.b, &out), k.overlaps);
    EXPECT_EQ(FmSubdivideRectangle(wp, &a, &k.b, parts), k.pieces);
  }
  FmSubdivideRectangle(wp, &a, &cases[3].b, parts);
  EXPECT_EQ(parts[0].height, 25);
  EXPECT_EQ(parts[0].width, 100);
  EXPECT_EQ(parts[1].x, 0);
  EXPECT_EQ(parts[1].width, 25);
  EXPECT_EQ(parts[2].x, 75);
  EXPECT_EQ(parts[3].y, 75);
}

TEST_F(LayoutTest, MovingARectMovesEverythingInside) {
  FmPage page{};
  FmRect* r = FmAddFlowRects(wp, &page, 1);
  r->x = 100, r->y = 200;
  FmURect* u = FmInsertURects(wp, r, 0, 1);
  u->x = 110, u->y = 210;
  FmLine* l = FmInsertLines(wp, u, 0, 2);
  l[1].y = 400;
  FmGob* g = FmInsertGobs(wp, &l[1], 0, 1);
  g->x = 120, g->y = 410;
  FmMoveRect(wp, &page.rects[0], 1100, 150);
  const FmURect& mu = page.rects[0].urects[0];
  EXPECT_EQ(mu.x, 1110);
  EXPECT_EQ(mu.y, 160);
  EXPECT_EQ(mu.lines[1].y, 350);
  EXPECT_EQ(mu.lines[1].gobs[0].x, 1120);
  // Moving from the second line on leaves the first alone.
  FmChangeXYLines(wp, &page.rects[0].urects[0].lines[1], 5, 7);
  EXPECT_EQ(mu.lines[0].y, -50);
  EXPECT_EQ(mu.lines[1].y, 357);
  FmCleanPage(wp, &page);
}
