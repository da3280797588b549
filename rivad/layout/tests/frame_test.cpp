// Frames on the page: sized from their attributes, placed from their anchor line,
// the flow laid out around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmframe.h"
#include "pagefixture.h"
#include "wpbead.h"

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
      ASSERT_FALSE(beside.empty());
      EXPECT_EQ(beside[0], c.besideX);
      if (std::string(c.name) == "in the middle") {
        EXPECT_EQ(beside[1], (12240 + 3000) / 2);  // the band's second piece
      }
    } else {
      EXPECT_TRUE(beside.empty());
    }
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
