// Random edits, each followed by the driver alone, against a twin laid out from
// scratch after every edit: the driver's settled pages must never hide a change.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>

#include "fmmain.h"
#include "dspages.h"
#include "fmpagenum.h"
#include "fmquick.h"
#include "fmutils.h"
#include "pagefixture.h"
#include "wpapply.h"
#include "wpbead.h"
#include "wpcursor.h"
#include "wpdelete.h"
#include "wpinsert.h"
#include "wplegal.h"
#include "wpput.h"
#include "wpundo.h"

namespace {

std::string lines(int n, const std::string& prefix, const std::string& attrs = "") {
  std::string s;
  for (int i = 0; i < n; ++i) s += para(prefix + std::to_string(i), attrs);
  return s;
}

std::string wrapping(int words, const std::string& attrs = "") {
  std::string t;
  for (int i = 0; i < words; ++i) t += "word" + std::to_string(i) + " ";
  return para(t, attrs);
}

std::string row(const std::string& a, const std::string& b, const std::string& attrs = "") {
  return "<row_start " + attrs + ">\n" + para(a) + "<cell_end width:3000>\n" + para(b) +
         "<cell_end width:3000 lastCellInRow>\n";
}

std::string ref(const std::string& name) {
  return "<text \"see\">\n<start_field fieldType:4 botPage footnote \"" + name +
         "\">\n<field_value>\n<text \"1\">\n<end_field>\n<para \"Normal\">\n";
}

std::string section(int columns) {
  return "<section next_page columns:" + std::to_string(columns) +
         " gutterWidth:500 pageWidth:12240 pageHeight:15840 leftMargin:1440 rightMargin:1440 topMargin:1440 "
         "bottomMargin:1440 oddHeader:Normal \"_KV_HF_H\" oddFooter:Normal \"_KV_HF_F\">\n";
}

// Two sections of two and one columns, a table whose heading row repeats, a framed
// paragraph, notes, page breaks, a chain kept with the next, and long paragraphs;
// the plain one has only the first note, the chain, the paragraphs and the last
// break.
std::string flow(bool plain) {
  std::string keep;
  for (int i = 0; i < 4; ++i) keep += "<text \"kept " + std::to_string(i) + "\">\n<para \"Normal\" keepWith>\n";
  std::string rows;
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    rows += row("r" + n + "a", "r" + n + "b");
  }
  const std::string frame = plain ? "" : "<text \"framed\">\n<para \"Normal\" xpos:0 ypos:0 width:2000>\n";
  const std::string table = plain ? "" : section(2) + row("h1a", "h1b", "heading") + rows;
  return lines(20, "a ") + ref("fn1") + wrapping(120) + frame + lines(30, "b ") + table + lines(8, "c ") + keep +
         lines(30, "d ") + (plain ? "" : "<page_break>\n" + ref("fn2")) + wrapping(200) + "<page_break>\n" +
         lines(40, "e ");
}

// Paragraphs of newline-separated lines, each exactly 200 mils, ten to a page, of
// lengths that make orphans, widows and orphans after widows at page ends.
std::string exactLines() {
  std::string s;
  int n = 0;
  for (int round = 0; round < 6; ++round)
    for (int len : {9, 2, 4, 5, 8, 3, 4}) {
      std::string text;
      for (int l = 0; l < len; ++l) text += (l ? "\\n" : "") + std::string("p") + std::to_string(n) + " l" + std::to_string(l);
      s += "<text \"" + text + "\">\n<para \"Normal\" lineSpacingMode2:5 lineSpacingCountHeight:200>\n";
      ++n;
    }
  return s + "<page_break>\n" + lines(12, "e ", "");
}
const std::string kExactPage =
    "<section next_page pageWidth:12240 pageHeight:4880 leftMargin:1440 rightMargin:1440 topMargin:1440 "
    "bottomMargin:1440>\n";

const std::string kBars =
    "<start_glossary \"FootnoteBar@\">\n<text \"----\">\n<para \"Normal\">\n<end_glossary>\n"
    "<start_glossary \"FootnoteContBar@\">\n<text \"---- continued\">\n<para \"Normal\">\n<end_glossary>\n";
const std::string kAfterFlow =
    "<start_footnote \"fn1\">\n" + lines(30, "fn1 note ") + "<end_footnote>\n"
    "<start_footnote \"fn2\">\n" + lines(3, "fn2 note ") + "<end_footnote>\n"
    "<start_hdrftr \"_KV_HF_H\">\n<text \"heading of the page\">\n<para \"Normal\">\n<end_hdrftr>\n"
    "<start_hdrftr \"_KV_HF_F\">\n<text \"foot of the page\">\n<para \"Normal\">\n<end_hdrftr>\n";

// Every page, rect, urect, line and gob, one per line. A page's section is asked
// for: the page keeps it only once something has.
std::string layoutOf(WPX* w) {
  std::ostringstream s;
  auto loc = [&](WpLoc l) { s << ' ' << l.bead << '.' << l.offset; };
  for (int p = 0; p < w->numPages; ++p) {
    FmPage& page = w->pages[p];
    s << "page " << p << " y " << page.y << " user " << page.userPageNum << " section " << FmSectionForPage(w, &page)
      << '\n';
    for (int r = 0; r < page.numRects; ++r) {
      const FmRect& rect = page.rects[r];
      s << " rect " << int(FmRectKindOf(&rect)) << ' ' << rect.x << ',' << rect.y << ' ' << rect.width << 'x'
        << rect.height << " col " << rect.column;
      loc(rect.start);
      loc(rect.end);
      s << '\n';
      for (int u = 0; u < rect.numURects; ++u) {
        const FmURect& ur = rect.urects[u];
        s << "  urect " << ur.x << ',' << ur.y << ' ' << ur.width << 'x' << ur.height << " used " << ur.heightUsed;
        loc(ur.start);
        loc(ur.end);
        s << '\n';
        for (int l = 0; l < ur.numLines; ++l) {
          const FmLine& line = ur.lines[l];
          s << "   line " << line.x << ',' << line.y << " h " << line.height << " base " << line.baseline;
          loc(line.start);
          loc(line.end);
          for (int g = 0; g < line.numGobs; ++g) {
            const FmGob& gob = line.gobs[g];
            s << " [" << int(gob.kind) << ' ' << gob.x << '+' << gob.width;
            if (gob.text) s << " '" << gob.text << '\'';
            s << ']';
          }
          s << '\n';
        }
      }
    }
  }
  return s.str();
}

// The legality check's report lines, empty for a well-formed document.
std::string legalityReport(WPX* w) {
  char** lines = nullptr;
  WpCheckDocumentLegality(w, 0, true, 0, nullptr, nullptr, &lines);
  std::string s;
  for (char** l = lines; l && *l; ++l) s += *l;
  WpFreeLegalityLines(w, lines);
  return s;
}

int textLength(const WPX* w, int bead) { return int(std::strlen(EdBeadText(WpBead<EdTextBead>(w, bead)))); }

}  // namespace

class RandomEditsTest : public PageTest {
protected:
  struct Twin {
    WPX* w = WpAllocGlobalStuct(0, 0);
    ~Twin() { WpFreeGlobalStruct(w); }
  };

  // A random bead of the class, 0 when there is none.
  static int anyOf(const WPX* w, std::mt19937& rng, int cls, bool inFlow) {
    // The footnote separators before the flow are not edited here.
    const int lo = w->flowStart + 1, hi = inFlow ? w->flowEnd : w->numBeads;
    const int from = lo + int(rng() % unsigned(hi - lo));
    for (int i = 0; i < hi - lo; ++i) {
      const int b = lo + (from - lo + i) % (hi - lo);
      if (WpClassOf(w, b) == cls) return b;
    }
    return 0;
  }
  // A place in a text bead: anywhere (a cell, a note, a header), or next to a page break.
  static WpLoc textPlace(const WPX* w, std::mt19937& rng) {
    if (rng() % 3 == 0) {
      if (const int brk = anyOf(w, rng, ED_PAGE_BREAK, true)) {
        if (WpClassOf(w, brk + 1) == ED_TEXT) return {brk + 1, 0};
        if (brk > 2 && WpClassOf(w, brk - 2) == ED_TEXT) return {brk - 2, textLength(w, brk - 2)};
      }
    }
    const int b = anyOf(w, rng, ED_TEXT, rng() % 2 == 0);
    return {b, b ? int(rng() % unsigned(textLength(w, b) + 1)) : 0};
  }

  // One random edit, its choices drawn from rng on the instance given; the twin is
  // given the same draws (its beads are the same).
  static std::string edit(WPX* w, std::mt19937 rng, bool quick) {
    const WpLoc at = textPlace(w, rng);
    if (!at.bead) return "nothing";
    static const char* texts[] = {"x", "typed words ", "a much longer insertion that wraps onto another line "
                                  "of the page and more of it, and more of it again to wrap twice "};
    switch (rng() % 9) {
      case 0:
      case 1: {
        const char* t = texts[rng() % 3];
        w->selStart = w->selEnd = at;
        if (quick) FmSetQuickFormatLocation(w);
        WpInsertText(w, t);
        if (quick) {
          w->selStart = w->selEnd = {at.bead, at.offset + int(std::strlen(t))};
          FmQuickFormat(w, 0);
        }
        return "insert text";
      }
      case 2: {
        // A few characters up to many beads.
        WpRange range{at, at};
        const bool inFlow = at.bead > w->flowStart && at.bead < w->flowEnd;
        if (rng() % 2 || !inFlow) {
          range.end.offset = std::min(textLength(w, at.bead), at.offset + 1 + int(rng() % 6));
        } else {
          range.end = {std::min(w->flowEnd - 1, at.bead + 1 + int(rng() % 12)), 0};
        }
        // Deleted as the user's selection is: made legal first, which takes in
        // whole rows of a table it reaches into.
        w->selStart = range.start;
        w->selEnd = range.end;
        WpDirectedLegalizeCursor(w, 0, 0);
        WpDelete(w);
        return "delete";
      }
      case 3: {
        WpLoc after{};
        EdInsertParagraph(w, at, &after);
        return "new paragraph";
      }
      case 4: {
        if (at.bead <= w->flowStart || at.bead >= w->flowEnd || EdInTable(w->beads[at.bead])) return "nothing";
        w->selStart = w->selEnd = at;
        EdPageBreakBead model{};
        WpInsertPageBreak(w, &model);
        return "page break";
      }
      case 5: {
        const int brk = anyOf(w, rng, ED_PAGE_BREAK, true);
        if (brk) edDeleteSomeBeads(w, brk, 1);
        return "page break deleted";
      }
      case 6: {
        const int sect = anyOf(w, rng, ED_SECTION, true);
        if (!sect || at.bead <= w->flowStart || at.bead >= w->flowEnd || rng() % 2) {
          if (sect && sect != w->flowEnd - 1) edDeleteSomeBeads(w, sect, 1);
          return "section deleted";
        }
        auto* copy = static_cast<EdSectionBead*>(edCopyBead(w, w->beads[sect]));
        copy->columns = 1 + int(rng() % 3);
        WpInsertSectionBead(w, copy, &at);
        return "section";
      }
      case 7: {
        w->selStart = w->selEnd = at;
        WpParaAttrs v{};
        v.preParaSpacing = int(rng() % 4) * 240;
        v.postParaSpacing = int(rng() % 3) * 120;
        v.paraFlags = rng() % 2 ? WP_PF_KEEPWITH : 0;
        WpApplyParaAttrs(w, WP_PM_PRESPACING | WP_PM_POSTSPACING | WP_PM_KEEPWITH, &v);
        return "paragraph spacing";
      }
      default:
        WpUndo(w);
        return "undo";
    }
  }

  struct Run {
    unsigned seed;
    int steps, shown;
  };
  // Each run on a document of its own.
  enum class Doc { full, plain, exactLines };
  void runEach(std::initializer_list<Run> runs, bool quick, Doc doc = Doc::full) {
    for (const Run& r : runs) {
      TearDown();
      SetUp();
      run(r.seed, r.steps, r.shown, quick, doc);
    }
  }

  // The first pages are shown (their contents kept and compared), the others not.
  void run(unsigned seed, int steps, int shown, bool quick, Doc doc) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Twin twin;
    for (int i = 0; i < 2; ++i) {
      if (doc == Doc::exactLines) readFlow(exactLines(), "", kExactPage);
      else readFlow(flow(doc == Doc::plain), kBars, "", kAfterFlow);
      FmDocStartBead(wp)->allowWidowOrphan = false;
      std::swap(wp, twin.w);
    }
    for (int p = 0; p < shown; ++p) {
      FmPageOnScreen(wp, p, true);
      FmPageOnScreen(twin.w, p, true);
    }
    format();
    FmInit(twin.w);
    FmFormatDoc(twin.w);
    std::mt19937 rng(seed);
    for (int step = 0; step < steps; ++step) {
      const unsigned draw = rng();
      const std::string what = edit(wp, std::mt19937(draw), quick);
      edit(twin.w, std::mt19937(draw), false);
      SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
      ASSERT_EQ(wp->numBeads, twin.w->numBeads);
      ASSERT_EQ(legalityReport(wp), "");
      FmInit(twin.w);
      FmFormatDoc(twin.w);
      FmFormatDoc(wp);
      ASSERT_EQ(layoutOf(wp), layoutOf(twin.w));
      // Each page laid out again on its own (as printing and the exports do) is
      // the page the driver laid out.
      const Ranges fresh = rangesOf(twin.w);
      for (int p = 0; p < twin.w->numPages; ++p) ASSERT_EQ(FmFormatPageRects(twin.w, &twin.w->pages[p]), 1) << "page " << p;
      ASSERT_EQ(rangesOf(twin.w), fresh);
    }
  }
};

TEST_F(RandomEditsTest, TheDriverAfterEachEditGivesTheLayoutOfAFreshStart) {
  // Seed 17 deletes from a cell into the next row; seed 140 leaves the frame
  // before a page break and an empty paragraph, which the frame's line took in;
  // seed 146 splits a heading row's cell, whose copy on a page not shown kept its
  // height; seed 196 empties the frame, whose page, laid out again at its 104th
  // edit, took the line before the frame from the cache; seed 308 gives the frame
  // a second paragraph mark, which queued the frame a second time; seed 530 types,
  // at its 421st edit, in a run kept with the next that follows the frame at a
  // page's start; seed 1729 deletes, at its 906th edit, the start of a text bead
  // where the line before it wrapped; seed 244 types, at its 811th edit, inside a
  // word that the line before wrapped at its start in the text bead before; seed
  // 1337 types, at its 832nd edit, right after a page break inside the frame,
  // where the frame's line had wrapped; seed 101 deletes, at its 566th edit, a page
  // break in the run kept with the next that begins with the note's reference the
  // page before stopped at; seed 1488 deletes, at its 961st edit, the value of the
  // note's reference that the word before it runs on into, on the page after a
  // page already laid out.
  runEach({{1, 100, 0},
           {2, 100, 40},
           {3, 100, 40},
           {17, 100, 40},
           {140, 100, 40},
           {146, 100, 0},
           {196, 110, 40},
           {308, 100, 40},
           {530, 421, 0},
           {1729, 906, 40},
           {244, 811, 3},
           {1337, 832, 40},
           {101, 566, 0},
           {1488, 961, 40}},
          false);
}

TEST_F(RandomEditsTest, QuickFormattedTypingThenTheDriverGivesTheLayoutOfAFreshStart) {
  // Seed 44 types a long text into a column's last paragraph but one, whose
  // second line takes the place of the column's last line; seed 45 leaves the
  // frame, at its 560th edit, with a page break between two of its paragraph
  // marks; seed 188 types on a page shown but not laid out again since beads were
  // put before it; seed 1036 types, at its 504th edit, in the frame's line whose
  // second text goes on with the word the first ended with, after many words.
  runEach({{11, 100, 3}, {12, 100, 3}, {44, 100, 3}, {45, 560, 3}, {188, 100, 40}, {1036, 504, 40}}, true);
}

// The plain document's keep-with-next run moves whole to a page; a page break put
// into the run lets its start flow back. Seed 719 changes the spacing in the note,
// which then fits below its reference on the page that had stopped before it; seed
// 1658 puts, at its 632nd edit, a page break into the run, in the second column of
// the page it went on to; seed 1585 does so at its 995th edit in the run's first
// paragraph, which goes on from the first column.
TEST_F(RandomEditsTest, InAPlainDocumentTheDriverAfterEachEditGivesTheLayoutOfAFreshStart) {
  runEach({{1, 100, 0}, {719, 100, 0}, {1658, 632, 0}, {1585, 995, 0}}, false, Doc::plain);
}

// Pages of exact lines, the page ends decided by widow and orphan control.
TEST_F(RandomEditsTest, InADocumentOfExactLinesTheDriverAfterEachEditGivesTheLayoutOfAFreshStart) {
  runEach({{1, 300, 0}, {2, 300, 4}, {3, 300, 0}}, false, Doc::exactLines);
  runEach({{4, 200, 4}}, true, Doc::exactLines);
}

namespace {

// A frame of two paragraphs: it is drawn before the flow on its page, and its
// second line lies after a change of the paragraph before the frame.
const std::string kTwoFramed = "<text \"framed\">\n<para \"Normal\" xpos:0 ypos:0 width:2000>\n"
                               "<text \"framed too\">\n<para \"Normal\" xpos:0 ypos:0 width:2000>\n";

}  // namespace

// One edit made to a document and its twin: the driver alone on the first, the
// twin laid out from scratch.
class OneEditTest : public RandomEditsTest {
protected:
  void expectEditAsFresh(const std::string& flowText, const std::string& before, const std::string& after,
                         int shown, const std::function<void(WPX*)>& change) {
    Twin twin;
    for (int i = 0; i < 2; ++i) {
      readFlow(flowText, before, "", after);
      for (int p = 0; p < shown; ++p) FmPageOnScreen(wp, p, true);
      format();
      std::swap(wp, twin.w);
    }
    change(wp);
    FmFormatDoc(wp);
    change(twin.w);
    FmInit(twin.w);
    FmFormatDoc(twin.w);
    EXPECT_EQ(layoutOf(wp), layoutOf(twin.w));
  }
};

// The long paragraph goes on from the first column to the second on the page of
// the frame, or from the second column to the next page's first.
TEST_F(OneEditTest, SpacingOfAParagraphGoingOnInTheNextColumnOrPage) {
  for (int before : {50, 108})
    for (int shown : {1, 8}) {
      SCOPED_TRACE(std::to_string(before) + " paragraphs before, pages shown " + std::to_string(shown));
      TearDown();
      SetUp();
      const std::string text = lines(before, "a ") + wrapping(120) + kTwoFramed + lines(80, "b ") + section(2);
      expectEditAsFresh(text, "", "", shown, [](WPX* w) {
        int b = w->flowStart;
        while (WpClassOf(w, b) != ED_TEXT || std::strncmp(EdBeadText(WpBead<EdTextBead>(w, b)), "word0 ", 6)) ++b;
        w->selStart = w->selEnd = {b, 3};
        WpParaAttrs v{};
        v.preParaSpacing = 480;
        v.postParaSpacing = 360;
        WpApplyParaAttrs(w, WP_PM_PRESPACING | WP_PM_POSTSPACING, &v);
      });
    }
}

// A paragraph that begins with a page break takes its space before on the line
// after it: deleting what stood before the break, or typing there, moves the
// paragraph's first line to another page.
TEST_F(OneEditTest, TextBeforeThePageBreakThatBeginsAParagraph) {
  for (bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed before the break" : "deleted before the break");
    TearDown();
    SetUp();
    const std::string text = lines(5, "a ") + (typed ? "" : "<text \"x\">\n") + "<page_break>\n<text \"y\">\n" +
                             "<para \"Normal\" preParaSpacing:720>\n" + lines(5, "b ");
    expectEditAsFresh(text, "", "", 2, [typed](WPX* w) {
      int b = w->flowStart;
      while (WpClassOf(w, b) != ED_PAGE_BREAK) ++b;
      if (typed) {
        w->selStart = w->selEnd = {b, 0};
        WpInsertText(w, "z");
      } else {
        edDeleteSomeBeads(w, b - 1, 1);
      }
    });
  }
}

// The separator's glossary lies before the flow; each page with a note shows it.
TEST_F(OneEditTest, TheNoteSeparatorsTextOnEveryPageWithANote) {
  std::string text, notes;
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i), name = "fn" + n;
    text += lines(40, "p" + n + " ") + ::ref(name);
    notes += "<start_footnote \"" + name + "\">\n" + lines(2, "note ") + "<end_footnote>\n";
  }
  for (int shown : {0, 8}) {
    SCOPED_TRACE("pages shown " + std::to_string(shown));
    TearDown();
    SetUp();
    expectEditAsFresh(text, kBars, notes, shown, [](WPX* w) {
      int b = 1;
      while (WpClassOf(w, b) != ED_TEXT) ++b;
      w->selStart = w->selEnd = {b, 0};
      WpInsertText(w, "the separator grown ");
    });
  }
}
