// Footnotes at the foot of the page: stacked below their separator at the flow
// area's bottom, continued on the next page below the continuation separator, and
// taking their reference line with them when nothing of them fits.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fmframe.h"
#include "pagefixture.h"
#include "wpbead.h"

namespace {

std::string lines(int n, const std::string& prefix = "line ") {
  std::string s;
  for (int i = 0; i < n; ++i) s += para(prefix + std::to_string(i));
  return s;
}

// see: the text before the reference in its paragraph, none when empty.
std::string ref(const std::string& name, const char* kind = "botPage", const std::string& see = "see") {
  return (see.empty() ? "" : "<text \"" + see + "\">\n") + "<start_field fieldType:4 " + std::string(kind) + " footnote \"" + name + "\">\n<field_value>\n<text \"1\">\n<end_field>\n<para \"Normal\">\n";
}

std::string body(const std::string& name, int n) {
  return "<start_footnote \"" + name + "\">\n" + lines(n, name + " note ") + "<end_footnote>\n";
}

const std::string kBars =
    "<start_glossary \"FootnoteBar@\">\n<text \"----\">\n<para \"Normal\">\n<end_glossary>\n"
    "<start_glossary \"FootnoteContBar@\">\n<text \"---- continued\">\n<para \"Normal\">\n<end_glossary>\n"
    "<start_glossary \"EndnoteBar@\">\n<text \"==== notes\">\n<para \"Normal\">\n<end_glossary>\n";

}  // namespace

class FootnoteTest : public PageTest {
protected:
  int noteLines(int p, int* rects = nullptr) const {
    int n = 0, k = 0;
    const FmPage& page = wp->pages[p];
    for (int r = 0; r < page.numRects; ++r) {
      const FmRect& rect = page.rects[r];
      if (FmRectKindOf(&rect) != FM_FOOTNOTE_RECT) continue;
      ++k;
      for (int u = 0; u < rect.numURects; ++u) n += rect.urects[u].numLines;
    }
    if (rects) *rects = k;
    return n;
  }
  int pageOfBead(int bead) {
    for (int p = 0; p < wp->numPages; ++p)
      if (FmGetLineOfBead(wp, &wp->pages[p], bead)) return p;
    return -1;
  }
  int field() const {
    for (int b = wp->flowStart; b < wp->flowEnd; ++b)
      if (WpClassOf(wp, b) == ED_FIELD_START) return b;
    return 0;
  }
};

TEST_F(FootnoteTest, NotesAtTheFootOfThePage) {
  readFlow(lines(1));
  format();
  relay();
  const int line = FmFirstFlowRect(wp, &wp->pages[0])->urects[0].lines[0].height;
  const int perPage = 12960 / line;
  struct Case {
    const char* name;
    int before, noteLength;
    bool bars;
    int refPage, notesOn1, notesOn2;  // -1: some
    int bar1, bar2;  // separators of kind 1 and 2 on pages 1 and 2
  } cases[] = {
      {"a short note", 3, 2, true, 0, 2, 0, 1, 0},
      {"no separator glossaries", 3, 2, false, 0, 2, 0, 0, 0},
      {"continued below the continuation separator", perPage - 12, 20, true, 0, -1, -1, 1, 2},
      {"nothing fits: the line goes with its note", perPage - 1, 3, true, 1, 0, 3, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    readFlow(lines(c.before) + ref("fn1") + lines(60), c.bars ? kBars : "", "", body("fn1", c.noteLength));
    format();
    relay();
    ASSERT_GE(wp->numPages, 2);
    EXPECT_EQ(pageOfBead(field()), c.refPage);
    int total = 0;
    for (int p = 0; p < wp->numPages; ++p) total += noteLines(p);
    EXPECT_EQ(total, c.noteLength);
    for (auto [p, want] : {std::pair{0, c.notesOn1}, std::pair{1, c.notesOn2}}) {
      if (want < 0) {
        EXPECT_GT(noteLines(p), 0) << p;
      } else {
        EXPECT_EQ(noteLines(p), want) << p;
      }
    }
    for (int p = 0; p < 2; ++p) {
      SCOPED_TRACE(p);
      FmPage* page = &wp->pages[p];
      const int want = p == 0 ? c.bar1 : c.bar2;
      EXPECT_EQ(FmFootnoteBarRect(wp, page, 1) != nullptr, want == 1);
      EXPECT_EQ(FmFootnoteBarRect(wp, page, 2) != nullptr, want == 2);
      FmRect* note = FmFirstFootnoteRect(wp, page);
      if (!note) continue;
      // The notes end at the flow area's bottom and the flow ends above them.
      FmRect* last = FmLastFootnoteRect(wp, page);
      EXPECT_EQ(last->y + last->height, page->flowY + page->flowHeight);
      FmRect* top = want ? FmFootnoteBarRect(wp, page, want) : note;
      const FmRect* flow = FmLastFlowRect(wp, page);
      EXPECT_LE(flow->y + flow->height, top->y);
      if (want) {
        EXPECT_EQ(top->y + top->height, note->y);
      }
    }
  }
}

// A reference that begins its paragraph goes on to the next page with its note
// alone: the paragraph before, ended by its mark, keeps its last line.
TEST_F(FootnoteTest, AReferenceBeginningItsParagraphGoesOnWithoutTheLineBefore) {
  readFlow(lines(1));
  format();
  relay();
  const int perPage = 12960 / FmFirstFlowRect(wp, &wp->pages[0])->urects[0].lines[0].height;
  TearDown();
  SetUp();
  readFlow(lines(perPage - 1) + ref("fn1", "botPage", "") + lines(60), kBars, "", body("fn1", 3));
  format();
  relay();
  ASSERT_GE(wp->numPages, 2);
  EXPECT_EQ(pageOfBead(field()), 1);
  EXPECT_EQ(FmLastFlowRect(wp, &wp->pages[0])->end.bead, field());
  EXPECT_EQ(noteLines(1), 3);
}

TEST_F(FootnoteTest, EditsAboveANoteGiveTheLayoutOfAFreshStart) {
  withIncrementalSwitches([&](bool incremental) {
    readFlow(lines(40) + ref("fn1") + lines(60) + ref("fn2") + lines(20), kBars, "", body("fn1", 12) + body("fn2", 2));
    format();
    for (int step = 0; step < 2; ++step) {
      SCOPED_TRACE(step);
      const int bead = FmFirstFlowRect(wp, &wp->pages[step])->start.bead;
      ASSERT_EQ(WpClassOf(wp, bead), ED_TEXT);
      typeAndCompare(bead, "a longer line of text that wraps onto a second line of the page and on", incremental);
    }
  });
}

// Above a note and in its body, one edit after another with only the driver
// between: the note's continuation follows.
TEST_F(FootnoteTest, EditsInTurnAboveAndInANoteGiveTheLayoutOfAFreshStart) {
  const char* text = "a longer line of text that wraps onto a second line of the page and on";
  auto inNote = [](WPX* w) {
    int b = w->flowEnd + 1;
    while (b < w->numBeads && WpClassOf(w, b) != ED_TEXT) ++b;
    w->selStart = w->selEnd = {b, 2};
    WpInsertText(w, "a longer line of text that wraps onto a second line of the note and on and on");
  };
  expectEditsInTurnAsFresh(
      [&] {
        readFlow(lines(40) + ref("fn1") + lines(60) + ref("fn2") + lines(20), kBars, "", body("fn1", 12) + body("fn2", 2));
      },
      {
          {"above the first note", [&](WPX* w) { typeOnPage(w, 0, text); }},
          {"in the first note", inNote},
          {"a character above the second note", [](WPX* w) { typeOnPage(w, 1, "x"); }},
          {"in the first note again", inNote},
      });
}

TEST_F(FootnoteTest, EndOfDocumentNotesFollowTheLastLine) {
  struct Case {
    const char* name;
    int columns, before, first, second;
    std::vector<int> xs;  // the note rects' columns on page 1, in order
  } cases[] = {
      {"one column: under the separator below the last line", 1, 10, 2, 3, {1440, 1440}},
      {"two columns: on into the next column", 2, 30, 2, 70, {1440, 1440, 1440 + 4430 + 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    readFlow(ref("e1", "endDoc") + lines(c.before) + ref("e2", "endDoc"), kBars,
             "<section next_page columns:" + std::to_string(c.columns) +
                 " gutterWidth:500 pageWidth:12240 pageHeight:15840 leftMargin:1440 rightMargin:1440 topMargin:1440 "
                 "bottomMargin:1440>\n",
             body("e1", c.first) + body("e2", c.second));
    format();
    relay();
    ASSERT_EQ(wp->numPages, 1);
    FmPage* page = &wp->pages[0];
    ASSERT_EQ(page->numEndDocRects, int(c.xs.size()));
    FmRect* bar = FmFootnoteBarRect(wp, page, 3);
    ASSERT_NE(bar, nullptr);
    const FmRect* flow = FmFirstFlowRect(wp, page);
    const FmURect& u = flow->urects[flow->numURects - 1];
    EXPECT_EQ(bar->y, u.y + u.heightUsed);
    int total = 0, y = bar->y + bar->height;
    for (int i = 0; i < page->numEndDocRects; ++i) {
      const FmRect& r = page->rects[page->numFootnoteRects + i];
      EXPECT_EQ(r.x, c.xs[i]) << i;
      if (i == 0 || r.x == page->rects[page->numFootnoteRects + i - 1].x) {
        EXPECT_EQ(r.y, y) << i;
      } else {
        EXPECT_EQ(r.y, page->flowY) << i;  // the next column's top
      }
      y = r.y + r.height;
      for (int k = 0; k < r.numURects; ++k) total += r.urects[k].numLines;
    }
    EXPECT_EQ(total, c.first + c.second);
  }
}
