// Frames on the page: sized from their attributes, placed from their anchor line,
// the flow laid out around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fmframe.h"
#include "fmrect.h"
#include "pagefixture.h"
#include "wpbead.h"
#include "wppara.h"

namespace {

const char* kCourier = "face:\"Courier\" size:12";

std::string framed(const std::string& text, const std::string& attrs) {
  return "<text \"" + text + "\" " + kCourier + ">\n<para \"Normal\" " + attrs + ">\n";
}

std::string lines(int n, const std::string& prefix = "line ") {
  std::string s;
  for (int i = 0; i < n; ++i) s += para(prefix + std::to_string(i), kCourier);
  return s;
}

bool overlaps(const FmRectangle& a, int x, int y, int w, int h) {
  return a.x < x + w && x < a.x + a.width && a.y < y + h && y < a.y + a.height;
}

}  // namespace

class FrameTest : public PageTest {
protected:
  FmRect* frameOn(int p) {
    FmPage& page = wp->pages[p];
    for (int r = 0; r < page.numRects; ++r)
      if (FmRectKindOf(&page.rects[r]) == FM_FRAME_RECT) return &page.rects[r];
    return nullptr;
  }
  // No text line of the page's flow stands on the frame.
  void expectFlowAround(int p) {
    FmRect* f = frameOn(p);
    ASSERT_NE(f, nullptr);
    FmRectangle fr;
    FmFrameToRectangle(wp, f, &fr);
    const FmPage& page = wp->pages[p];
    int flowLines = 0;
    for (int r = 0; r < page.numRects; ++r) {
      const FmRect& rect = page.rects[r];
      if (FmRectKindOf(&rect) != FM_FLOW_RECT) continue;
      for (int u = 0; u < rect.numURects; ++u)
        for (int l = 0; l < rect.urects[u].numLines; ++l) {
          const FmLine& line = rect.urects[u].lines[l];
          for (int g = 0; g < line.numGobs; ++g) {
            const FmGob& gob = line.gobs[g];
            if (gob.kind != FM_TEXT || !gob.width) continue;
            EXPECT_FALSE(overlaps(fr, gob.x, line.y, gob.width, line.height)) << "line at " << line.y;
          }
          ++flowLines;
        }
    }
    EXPECT_GT(flowLines, 0);
  }
};

TEST_F(FrameTest, SizeAndPlace) {
  readFlow(para("x", kCourier));
  format();
  relay();
  const int line = FmFirstFlowRect(wp, &wp->pages[0])->urects[0].lines[0].height;
  struct Case {
    const char* name;
    std::string attrs;
    int x, y, width, height;  // -1: not checked; y from the page's top
  } cases[] = {
      {"automatic width: the word and the indents", "xpos:0 ypos:0 firstIndent:100 rightIndent:50", 0, 0, 550, line},
      {"right on the margins, 100 in", "xposTypeRight xposMarginRelative xpos:100 ypos:0 width:2000", 1440 + 9360 - 2100,
       0, 2000, -1},
      {"centred on the page", "xposTypeCenter xpos:0 ypos:500 width:2000", (12240 - 2000) / 2, 500, 2000, -1},
      {"too low: pulled up to the page's bottom", "xpos:0 ypos:20000 width:2000", 0, 15840 - line, 2000, line},
      {"at least 2000", "xpos:0 ypos:0 width:2000 minHeight:2000", 0, 0, 2000, 2000},
      {"exact 700", "xpos:0 ypos:0 width:2000 height:700", 0, 0, 2000, 700},
      {"below the margins' top", "yposMarginRelative xpos:0 ypos:100 width:2000", 0, 1440 + 100, 2000, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    readFlow(framed("Note", c.attrs) + lines(5));
    format();
    relay();
    FmRect* f = frameOn(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->x, c.x);
    EXPECT_EQ(f->y - wp->pages[0].y, c.y);
    EXPECT_EQ(f->width, c.width);
    if (c.height >= 0) {
      EXPECT_EQ(f->height, c.height);
    }
    expectFlowAround(0);
  }
}

TEST_F(FrameTest, OutsideFramesOnFacingPages) {
  for (bool facing : {true, false}) {
    SCOPED_TRACE(facing ? "facing pages" : "single pages");
    TearDown();
    SetUp();
    const std::string frame = framed("Note", "xposTypeOutside xpos:0 ypos:0 width:2000");
    readFlow(frame + lines(3) + "<page_break>\n" + frame + lines(3));
    FmDocStartBead(wp)->facingPages = facing;
    format();
    relay();
    ASSERT_EQ(wp->numPages, 2);
    EXPECT_EQ(frameOn(0)->x, 12240 - 2000);
    EXPECT_EQ(frameOn(1)->x, facing ? 0 : 12240 - 2000);
  }
}

TEST_F(FrameTest, TextFlowsAroundAFrame) {
  struct Case {
    const char* name;
    std::string attrs;
    int besideX;  // where lines beside the frame start, 0 for none
  } cases[] = {
      {"across the column", "xposMarginRelative yposMarginRelative xpos:0 ypos:2000 width:9360 height:1000", 0},
      {"at the left", "xposMarginRelative yposMarginRelative xpos:0 ypos:2000 width:3000 height:2000", 1440 + 3000},
      {"in the middle", "xposMarginRelative xposTypeCenter yposMarginRelative xpos:0 ypos:2000 width:3000 height:2000",
       1440},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    readFlow(framed("boxed", c.attrs) + lines(80));
    format();
    relay();
    ASSERT_GE(wp->numPages, 2);
    expectFlowAround(0);
    // The page takes fewer lines than a page without the frame, but all of them.
    int total = 0;
    for (int p = 0; p < wp->numPages; ++p) total += linesOnPage(p);
    const FmRect* f = frameOn(0);
    int frameLines = 0;
    for (int u = 0; u < f->numURects; ++u) frameLines += f->urects[u].numLines;
    EXPECT_EQ(total, 80 + frameLines);
    // Beside the frame the text goes on line band by line band.
    std::vector<int> beside;
    const FmRect* flow = FmFirstFlowRect(wp, &wp->pages[0]);
    for (int u = 0; u < flow->numURects; ++u)
      for (int l = 0; l < flow->urects[u].numLines; ++l) {
        const FmLine& line = flow->urects[u].lines[l];
        if (line.y >= f->y && line.y + line.height <= f->y + f->height) beside.push_back(line.x);
      }
    if (c.besideX) {
      // Each line is a paragraph of its own: it ends its band, whose pieces after
      // it stay empty.
      ASSERT_FALSE(beside.empty());
      for (int x : beside) EXPECT_EQ(x, c.besideX);
    } else {
      EXPECT_TRUE(beside.empty());
    }
  }
}

// Beside a frame in the middle of the column a paragraph's lines take each band's
// pieces left to right; the paragraph after it starts in the band below its last
// line, at the left, not in the piece beside that line.
TEST_F(FrameTest, AParagraphEndsItsBandBesideAFrame) {
  std::string words;
  for (int i = 0; i < 20; ++i) words += "word" + std::to_string(i) + " ";
  readFlow(framed("boxed", "xposMarginRelative xposTypeCenter yposMarginRelative xpos:0 ypos:0 width:3000 height:3000") +
           para(words + "end.", kCourier) + lines(40));
  format();
  relay();
  int paragraphs = 0, longEnd = 0;
  for (int b = 1; b < wp->numBeads && !longEnd; ++b)
    if (WpClassOf(wp, b) == ED_PARAGRAPH && ++paragraphs == 2) longEnd = b;
  ASSERT_GT(longEnd, 0);
  const FmRect* f = frameOn(0);
  ASSERT_NE(f, nullptr);
  const FmRect* flow = FmFirstFlowRect(wp, &wp->pages[0]);
  const int right = (12240 + 3000) / 2;
  std::vector<const FmLine*> ofLong;
  const FmLine* next = nullptr;
  for (int u = 0; u < flow->numURects; ++u)
    for (int l = 0; l < flow->urects[u].numLines; ++l) {
      const FmLine& line = flow->urects[u].lines[l];
      if (line.start.bead <= longEnd && line.end.bead > 0 && line.start.bead >= f->end.bead) ofLong.push_back(&line);
      if (line.start.bead == longEnd + 1 && line.start.offset == 0) next = &line;
    }
  ASSERT_GE(ofLong.size(), 4u);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(std::any_of(ofLong.begin(), ofLong.end(), [&](const FmLine* l) { return l->x == right; }));
  const FmLine* last = ofLong.back();
  for (const FmLine* l : ofLong)
    if (l->y > last->y || (l->y == last->y && l->x > last->x)) last = l;
  EXPECT_EQ(1440, next->x);
  EXPECT_GE(next->y, last->y + last->height);
}

// A frame higher than its text is boxed and shaded down to its foot: the last
// line's side borders and shading stretch there and its bottom border moves
// there; the top border stays on the first line.
TEST_F(FrameTest, BordersAndShadingReachTheFramesFoot) {
  const std::string boxed = "leftBorder:20:0:\"Black\" rightBorder:20:0:\"Black\" topBorder:20:0:\"Black\" "
                            "bottomBorder:20:0:\"Black\" shading:6:\"Black\":\"Black\":\"\" ";
  for (const char* height : {"height:2000", "minHeight:2000"}) {
    SCOPED_TRACE(height);
    TearDown();
    SetUp();
    readFlow(framed("Note", boxed + "xpos:0 ypos:0 width:2000 " + height) + lines(5), "<color \"Black\":0:0:0:255>\n");
    format();
    relay();
    FmRect* f = frameOn(0);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->height, 2000);
    const FmLine* last = FmLastLineInRect(wp, f);
    ASSERT_NE(last, nullptr);
    const int foot = f->y + f->height;
    std::vector<int> kinds;
    for (int g = 0; g < last->numGobs; ++g) {
      const FmGob& gob = last->gobs[g];
      if (!FmGobIsBorderKind(gob.kind)) continue;
      kinds.push_back(gob.kind);
      if (gob.kind == FM_TOP_BRDR)
        EXPECT_LT(gob.y + gob.height, f->y + 500);
      else
        EXPECT_EQ(gob.y + gob.height, foot) << gobtypenames[gob.kind];
    }
    for (int kind : {FM_LEFT_BRDR, FM_RIGHT_BRDR, FM_BOTTOM_BRDR, FM_SHADING})
      EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
  }
}

TEST_F(FrameTest, EditsAroundAFrameGiveTheLayoutOfAFreshStart) {
  withIncrementalSwitches([&](bool incremental) {
    readFlow(lines(20) + framed("boxed", "xposMarginRelative yposParaRelative xpos:0 ypos:0 width:3000 height:2000") +
             lines(80));
    format();
    for (int step = 0; step < 2; ++step) {
      SCOPED_TRACE(step);
      const int bead = FmFirstFlowRect(wp, &wp->pages[0])->start.bead + 40 * step;
      ASSERT_EQ(WpClassOf(wp, bead), ED_TEXT);
      typeAndCompare(bead, "a longer line of text that wraps onto a second line of the page beside the frame", incremental);
    }
  });
}

// A frame holds its paragraphs only: what follows them, a row or a break and an
// empty paragraph, is laid out in the flow and leaves the frame one line high.
TEST_F(FrameTest, AFrameEndsAfterItsLastParagraph) {
  const std::string after[] = {"<row_start>\n" + para("cell", kCourier) + "<cell_end width:2000 lastCellInRow>\n",
                               "<page_break>\n<para \"Normal\">\n"};
  for (const std::string& next : after) {
    SCOPED_TRACE(next);
    TearDown();
    SetUp();
    readFlow(lines(1) + framed("Note", "xpos:0 ypos:0 width:2000") + next + lines(3));
    format();
    ASSERT_EQ(FmFormatPageRects(wp, &wp->pages[0]), 1);
    FmRect* f = frameOn(0);
    ASSERT_NE(f, nullptr);
    int first = 0, last = 0;
    ASSERT_TRUE(EdGetFrameBounds(wp, f->bead, &first, &last));
    EXPECT_EQ(f->end.bead, last + 1);
    ASSERT_EQ(f->numURects, 1);
    ASSERT_EQ(f->urects[0].numLines, 1);
    EXPECT_EQ(f->height, FmFirstFlowRect(wp, &wp->pages[0])->urects[0].lines[0].height);
  }
}

// Two frames in a row whose anchor leaves the page once they are placed: the page
// goes without them instead of placing and dropping them for ever.
TEST_F(FrameTest, FramesWhoseAnchorLeavesThePageAreNotPlacedAgain) {
  readFlow(
      "<row_start height:10074>\n"
      "<text \"alpha longerword\">\n"
      "<para \"Normal\" >\n"
      "<cell_end width:1101>\n"
      "<text \"word alpha word word word longerword delta delta x longerword longerword delta beta longerword delta word delta delta delta alpha beta\">\n"
      "<para \"Normal\" >\n"
      "<cell_end width:3766 lastCellInRow>\n"
      "<row_start>\n"
      "<text \"delta delta delta gamma longerword x\">\n"
      "<para \"Normal\" >\n"
      "<cell_end width:3797>\n"
      "<text \"alpha beta beta beta x x delta gamma delta longerword beta longerword delta delta x word longerword word\">\n"
      "<para \"Normal\" >\n"
      "<cell_end width:1005 lastCellInRow>\n"
      "<row_start>\n"
      "<text \"gamma x gamma gamma word word word beta word word delta gamma alpha longerword longerword alpha delta\">\n"
      "<para \"Normal\" >\n"
      "<cell_end width:960>\n"
      "<text \"delta beta word longerword beta gamma gamma gamma gamma x beta longerword gamma alpha longerword gamma delta alpha gamma gamma delta gamma\">\n"
      "<para \"Normal\" >\n"
      "<cell_end width:1339>\n"
      "<text \"word x word beta x beta longerword gamma delta longerword delta beta beta gamma\">\n"
      "<para \"Normal\" >\n"
      "<cell_end width:1738 lastCellInRow>\n"
      "<row_start>\n"
      "<text \"delta beta x x alpha x x alpha gamma x delta beta delta beta delta beta gamma beta word x gamma alpha gamma beta x longerword longerword word\">\n"
      "<para \"Normal\" >\n"
      "<cell_end width:515 lastCellInRow>\n"
      "<text \"beta delta x gamma gamma longerword word longerword x alpha alpha alpha beta longerword x beta alpha alpha longerword delta word longerword alpha alpha delta word delta beta x alpha word beta beta word alpha alpha gamma alpha word x alpha x beta beta gamma longerword beta gamma word\">\n"
      "<para \"Normal\" >\n"
      "<text \"beta gamma x x x delta delta alpha gamma beta x word word gamma delta word word x x longerword x alpha delta x delta delta gamma alpha longerword delta x gamma delta longerword gamma gamma word word longerword beta\">\n"
      "<para \"Normal\" >\n"
      "<text \"delta x word longerword x alpha gamma alpha alpha word gamma delta longerword delta x beta x longerword alpha gamma delta delta word beta gamma alpha x gamma x gamma word gamma x x\">\n"
      "<para \"Normal\" >\n"
      "<text \"delta x beta gamma gamma delta alpha alpha word\">\n"
      "<para \"Normal\" xposTypeRight xposMarginRelative xpos:100 ypos:0 width:2000>\n"
      "<text \"delta beta x longerword x beta word word longerword delta gamma word longerword\">\n"
      "<para \"Normal\" xposTypeOutside xpos:0 ypos:8686 width:2004 height:3481>\n"
      "<section next_column columns:2 gutterWidth:408 pageWidth:15840 pageHeight:15840 leftMargin:1440 rightMargin:1440 topMargin:1440 bottomMargin:1440>\n"
  );
  format();
  // The flow ends with two section beads in a row, whose empty line the layout
  // check reports: the pages are only laid out again here.
  for (int p = 0; p < wp->numPages; ++p) ASSERT_EQ(FmFormatPageRects(wp, &wp->pages[p]), 1);
  for (int p = 0; p < wp->numPages; ++p) {
    if (FmRect* f = frameOn(p)) {
      int first = 0, last = 0;
      EdGetFrameBounds(wp, f->bead, &first, &last);
      EXPECT_NE(FmGetLineOfBead(wp, &wp->pages[p], first), nullptr) << "page " << p;
    }
  }
}

TEST_F(FrameTest, RowsMeetingAFrameAreLaidOutOnce) {
  struct Case {
    const char* name;
    std::string flow;
  } cases[] = {
      // The reader takes a row start before the last cell of a row: the cell ends there.
      {"a row begun inside another", "<row_start>\n" + para("a") + "<cell_end width:3000>\n<row_start>\n" + para("b") +
                                        "<cell_end width:3000 lastCellInRow>\n" + lines(3)},
      // The frame's material ends before the rows that follow it: its rect takes
      // each row once and goes on.
      {"empty rows after a frame",
       "<para \"Normal\" xposTypeOutside xpos:0 ypos:1931 width:8217 height:7464>\n<row_start>\n"
       "<cell_end width:2912 lastCellInRow>\n<row_start height:11782>\n<cell_end width:3834 lastCellInRow>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    readFlow(c.flow);
    format();
    for (int p = 0; p < wp->numPages; ++p) ASSERT_EQ(FmFormatPageRects(wp, &wp->pages[p]), 1);
    for (int p = 0; p < wp->numPages; ++p)
      for (int r = 0; r < wp->pages[p].numRects; ++r) EXPECT_LT(wp->pages[p].rects[r].numURects, 10) << p << " " << r;
  }
}

// The size a frame got, asked for from any bead of it before anything was laid out:
// the pages up to the frame's are formatted on the way.
TEST_F(FrameTest, ActualSizeFormatsThePagesUpToTheFrame) {
  readFlow(lines(70) + framed("Note", "xpos:0 ypos:0 width:2000 height:700") + lines(5));
  FmInit(wp);
  int note = 0;
  for (int b = wp->flowStart; b < wp->flowEnd && !note; ++b)
    if (WpClassOf(wp, b) == ED_TEXT && std::string(EdBeadText(WpBead<EdTextBead>(wp, b))) == "Note") note = b;
  ASSERT_NE(note, 0);
  int32_t width = -1, height = -1;
  ASSERT_EQ(FmActualFrameSize(wp, note, &width, &height), 1);
  EXPECT_EQ(width, 2000);
  EXPECT_EQ(height, 700);
  EXPECT_GE(wp->numPages, 2);
  // A bead of the flow is in no frame.
  EXPECT_EQ(FmActualFrameSize(wp, wp->flowStart + 1, &width, &height), 0);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
}
