// Lines, marks, underlines, borders and shadings read back from the window.
#include <algorithm>
#include <cstring>

#include "dsborder.h"
#include "dscoords.h"
#include "dsdraw.h"
#include "dsfit.h"
#include "dsgob.h"
#include "fmpage.h"
#include "ofruntime.h"
#include "screenfixture.h"
// After the fixture, whose test framework comes before the X headers.
#include "cvtutl2.h"
#include "kvprint.h"
#include "kvtext.h"
#include "wpnames.h"

namespace {

const char* const kColors = "<color \"Black\":0:0:0:255>\n<color \"Grey\":0:0:0:127>\n<color \"White\":0:0:0:0>\n";

bool ink(const Rgb& c) { return !(c == kWhite); }

}  // namespace

class DrawTest : public ScreenTest {
 protected:
  // The first gob of the kind on the cached pages, after skip others of it.
  FmGob* first(int kind, int skip = 0) {
    FmGob* found = nullptr;
    EachCachedGob(wp, [&](FmGob& g) {
      if (g.kind == kind && skip-- == 0) found = &g;
      return found != nullptr;
    });
    return found;
  }
  // A blank window: the document's view moved far below its end.
  void blank() {
    readFlow(para("x"), kColors, kLetter);
    show();
    DsScrollVertical(wp, 100000, 0);
    const unsigned long white = WpPixelFromCMYK(wp, 0, 0, 0, 0);
    DsDrawLinePixelScreen(wp, 0, 0, kWidth - 1, 0, kHeight, white);
  }
};

TEST_F(DrawTest, LinesOfAWidthAndFineDottedLines) {
  blank();
  const char* black = WpColorName(wp, "Black");
  DsDrawLine(wp, 100, 100, 200, 100, 3, black);
  DsDrawLine(wp, 300, 100, 300, 200, 3, WpColorName(wp, "No such colour"));
  DsDrawLine(wp, 400, 100, 500, 200, 3, black);
  DsDrawFineLine(wp, 3, 4, 40, 4);
  DsDrawFineLine(wp, 3, 5, 40, 5);
  const Picture p = grab();
  ASSERT_EQ(p.width, kWidth);
  // Three one-pixel rows from x1 to x2 and nothing beyond.
  for (int y = 100; y < 103; ++y) {
    EXPECT_EQ(p.at(100, y), kBlack) << y;
    EXPECT_EQ(p.at(200, y), kBlack) << y;
    EXPECT_EQ(p.at(201, y), kWhite) << y;
  }
  EXPECT_EQ(p.at(150, 99), kWhite);
  EXPECT_EQ(p.at(150, 103), kWhite);
  // A vertical one grows to the right; an unknown colour draws black.
  for (int x = 300; x < 303; ++x) EXPECT_EQ(p.at(x, 150), kBlack) << x;
  EXPECT_EQ(p.at(303, 150), kWhite);
  // A diagonal one is one line of width 3: ink on both sides of its centre.
  EXPECT_EQ(p.at(450, 150), kBlack);
  EXPECT_EQ(p.at(451, 150), kBlack);
  EXPECT_EQ(p.at(449, 150), kBlack);
  // Fine lines: from (3, 4) the dots start at x 4; from (3, 5) at x 3.
  EXPECT_EQ(p.at(3, 4), kWhite);
  EXPECT_EQ(p.at(4, 4), kBlack);
  EXPECT_EQ(p.at(5, 4), kWhite);
  EXPECT_EQ(p.at(6, 4), kBlack);
  EXPECT_EQ(p.at(3, 5), kBlack);
  EXPECT_EQ(p.at(4, 5), kWhite);
}

TEST_F(DrawTest, NothingIsDrawnInABatchTaskAndPrintedLinesAreConverted) {
  blank();
  ds().batch = true;
  DsDrawLine(wp, 100, 100, 200, 100, 3, WpColorName(wp, "Black"));
  DsDrawFineLine(wp, 100, 110, 200, 110);
  ds().batch = false;
  const Picture p = grab();
  EXPECT_EQ(p.at(150, 100), kWhite);
  EXPECT_EQ(p.at(150, 110), kWhite);
  // While printing a horizontal line becomes one host line of the converted width,
  // centred on its row, with its last pixel covered; a colour not in the table is
  // marked.
  DsClearRecordedCalls();
  wp->printing = true;
  DsDrawLine(wp, 30, 60, 90, 60, 2, WpColorName(wp, "Black"));
  DsDrawLine(wp, 30, 60, 90, 60, 2, WpColorName(wp, "No such colour"));
  wp->printing = false;
  ASSERT_EQ(DsRecordedCalls().size(), 2u);
  const DsDrawCall& c = DsRecordedCalls()[0];
  EXPECT_EQ(c.kind, DS_PRINT_LINE);
  EXPECT_EQ(c.width, 27);  // 2 pixels at 75 per inch, rounded up
  EXPECT_EQ(c.x1, 400);
  EXPECT_EQ(c.x2, (91 * 4000 + 299) / 300);
  EXPECT_EQ(c.y1, 800 + 13);
  EXPECT_FALSE(c.noColor);
  EXPECT_TRUE(DsRecordedCalls()[1].noColor);
  DsClearRecordedCalls();
}

TEST_F(DrawTest, WordUnderlineLeavesSpacesBareAndMarksShowOnlyWhenAsked) {
  readFlow("<text \"Under lined  words\" word-underline>\n<para \"Normal\">\n" + para("ab~tab") +
               "<page_break>\n" + para("After the break"),
           kColors, kLetter);
  // A tab is written as an escape in a file: put in place of the marker.
  for (int i = 1; i < wp->numBeads; ++i)
    if (wp->beads[i]->beadClass == ED_TEXT) {
      char* t = EdBeadText(static_cast<EdTextBead*>(wp->beads[i]));
      std::replace(t, t + std::strlen(t), '~', '\t');
    }
  show();
  Picture p = redraw();
  FmGob* under = first(FM_TEXT);
  ASSERT_NE(under, nullptr);
  ASSERT_EQ(std::string(under->text).substr(0, 18), "Under lined  words");
  int thickness, offset, doubleOffset, strike;
  DsGetUnderlineOffsetFromMetrics(wp, under, &thickness, &offset, &doubleOffset, &strike);
  int x, y;
  DsScreenPosOfGob(wp, under, &x, &y);
  const int row = y + under->ascent + offset;
  auto at = [&](int chars) { return x + DsGobCharsWidth(wp, under, 0, chars); };
  // Under the letters of each word, and none under the spaces between them.
  for (int c : {0, 3, 6, 7, 10, 13, 17}) EXPECT_TRUE(ink(p.at(at(c) + 1, row))) << c;
  EXPECT_FALSE(ink(p.at((at(5) + at(6)) / 2, row)));
  for (int px = at(11) + 1; px < at(13) - 1; ++px) EXPECT_FALSE(ink(p.at(px, row))) << px;

  FmGob* pilcrow = first(FM_PILCRO);
  FmGob* tab = first(FM_LEFT_TAB);
  FmGob* brk = first(FM_PAGE_BRK);
  ASSERT_NE(pilcrow, nullptr);
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(brk, nullptr);
  auto inkIn = [&](const Picture& pic, FmGob* g) {
    int gx, gy, gw, gh;
    DsGetGobClearArea(wp, g, &gx, &gy, &gw, &gh);
    int n = 0;
    for (int yy = gy; yy < gy + gh; ++yy)
      for (int xx = gx; xx < gx + gw; ++xx) n += ink(pic.at(xx, yy));
    return n;
  };
  // Off, at most a neighbour's overhanging pixel.
  const int pilcrowOff = inkIn(p, pilcrow);
  EXPECT_LE(pilcrowOff, 1);
  EXPECT_EQ(inkIn(p, tab), 0);
  EXPECT_EQ(inkIn(p, brk), 0);
  ds().pilcrows = ds().breaks = true;
  p = redraw();
  EXPECT_GT(inkIn(p, pilcrow), pilcrowOff + 5);
  // The tab's arrow: a shaft through the middle and its head at the right end.
  int tx, ty;
  DsScreenPosOfGob(wp, tab, &tx, &ty);
  for (int px = tx; px < tx + tab->width; ++px) EXPECT_EQ(p.at(px, ty + tab->height / 2), kBlack) << px;
  ASSERT_GT(tab->width, 6);
  EXPECT_EQ(p.at(tx + tab->width - 6, ty), kBlack);
  // The break: dashes of one pixel in three, on the columns that are multiples of 3.
  int bx, by;
  DsScreenPosOfGob(wp, brk, &bx, &by);
  int dashes = 0;
  for (int px = bx; px < bx + brk->width; ++px)
    if (ink(p.at(px, by + brk->ascent))) {
      ++dashes;
      EXPECT_EQ(px % 3, 0) << px;
    }
  EXPECT_GE(dashes, brk->width / 3 - 1);
  // Printing never shows the marks.
  wp->printing = true;
  EXPECT_FALSE(DsFrameAnchorsNeedDisplay(wp));
  wp->printing = false;
}

// A face Word documents name is drawn as the family it stands for, and a face no
// font map knows as the default family's, with the run's weight and slant: each
// such line shows exactly what the same line in the family's own name shows.
TEST_F(DrawTest, FacesOfOtherProgramsAreDrawnInTheirFamiliesWithTheirStyle) {
  struct Case {
    const char *foreign, *native;
  } cases[] = {
      {"face:\"Times New Roman\"", "face:\"Times\""},
      {"face:\"Times New Roman\" bold", "face:\"Times\" bold"},
      {"face:\"Times New Roman\" italic", "face:\"Times\" italic"},
      {"face:\"Arial\" bold", "face:\"Helvetica\" bold"},
      {"face:\"Courier New\" italic", "face:\"Courier\" italic"},
      {"face:\"Zyxwv\" bold italic", "face:\"Times\" bold italic"},
  };
  std::string flow;
  for (const Case& c : cases) {
    flow += para("Styled words 0123", std::string(c.foreign) + " size:14");
    flow += para("Styled words 0123", std::string(c.native) + " size:14");
  }
  readFlow(flow, kColors, kLetter);
  show();
  const Picture p = redraw();
  // Each line's text, cut out of the picture as rows of ink and paper.
  std::vector<std::vector<std::string>> lines;
  EachCachedGob(wp, [&](FmGob& g) {
    if (g.kind != FM_TEXT) return false;
    int gx, gy, gw, gh;
    DsGetGobClearArea(wp, &g, &gx, &gy, &gw, &gh);
    std::vector<std::string> rows;
    for (int y = gy; y < gy + gh; ++y) {
      std::string row;
      for (int x = gx; x < gx + gw; ++x) row += ink(p.at(x, y)) ? '#' : '.';
      rows.push_back(row);
    }
    lines.push_back(rows);
    return false;
  });
  ASSERT_EQ(lines.size(), 2 * std::size(cases));
  // (Compared whole, not printed: a picture's rows say little in a failure.)
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_TRUE(lines[2 * i] == lines[2 * i + 1]) << cases[i].foreign;
  // And the styles differ from one another: plain, bold and italic are not one face.
  EXPECT_FALSE(lines[0] == lines[2]);
  EXPECT_FALSE(lines[0] == lines[4]);
  EXPECT_FALSE(lines[2] == lines[4]);
}

TEST_F(DrawTest, ShadingStylesAndTheirFills) {
  EXPECT_EQ(DsFillTypeForTm(wp, 6), 5);
  EXPECT_EQ(DsFillPatternForTm(wp, 6), 1000);
  EXPECT_EQ(DsFillTypeForTm(wp, 12), 0);
  EXPECT_EQ(DsFillPatternForTm(wp, 12), 20);
  EXPECT_EQ(DsFillPatternForTm(wp, 3), 500);
  EXPECT_EQ(DsFillTypeForTm(wp, 21), 4);
  readFlow("<text \"Solid\">\n<para \"Normal\" shading:6:\"Grey\":\"White\">\n" + para("between") +
               "<text \"Hatched\">\n<para \"Normal\" shading:12:\"Black\":\"White\">\n",
           kColors, kLetter);
  show();
  const Picture p = redraw();
  FmGob* solid = first(FM_SHADING);
  FmGob* hatched = first(FM_SHADING, 1);
  ASSERT_TRUE(solid && hatched);
  int x, y, w, h;
  DsGetGobClearArea(wp, solid, &x, &y, &w, &h);
  // Style 6 is all foreground: grey wherever the text leaves it.
  int grey = 0, other = 0;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) (p.at(xx, yy) == kDesk ? grey : other) += 1;
  EXPECT_GT(grey, 10 * other);
  // Style 12 is a pattern: both colours, the black in a repeating cross.
  DsGetGobClearArea(wp, hatched, &x, &y, &w, &h);
  int black = 0, white = 0;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x + w / 2; xx < x + w; ++xx) (p.at(xx, yy) == kBlack ? black : white) += 1;
  EXPECT_GT(black, 0);
  EXPECT_GT(white, black);
  const int ox = x + w / 2 - (x + w / 2) % 8 + 8, oy = y + 8 - y % 8;
  EXPECT_EQ(p.at(ox, oy), p.at(ox + 8, oy));
  EXPECT_EQ(p.at(ox + 3, oy + 1), p.at(ox + 11, oy + 1));
}

// Entry fields' text sits on the instance's entry shading; none by default, and
// none while field codes are shown.
TEST_F(DrawTest, EntryFieldTextIsDrawnOverTheEntryShading) {
  readFlow(para("entry words"), kColors, kLetter);
  show();
  redraw();
  FmGob* g = first(FM_TEXT);
  ASSERT_NE(g, nullptr);
  g->gobFlags |= FM_GOB_ENTRY_TEXT;
  int x, y;
  DsScreenPosOfGob(wp, g, &x, &y);
  const int px = x + g->width - 1, py = y + 1;  // a corner the letters leave bare
  struct Case {
    int style;
    bool fieldCodes;
    bool shaded;
  } cases[] = {{18, false, false}, {6, true, false}, {6, false, true}};
  for (const Case& c : cases) {
    const Picture plain = redraw();
    ds().entryShading.style = c.style;
    ds().entryShading.foreground = "Grey";
    ds().fieldCodes = c.fieldCodes;
    DsDrawGob(wp, g);
    const Picture drawn = grab();
    EXPECT_EQ(drawn.at(px, py) == kDesk, c.shaded) << c.style << " " << c.fieldCodes;
    if (!c.shaded) {
      EXPECT_TRUE(drawn.at(px, py) == plain.at(px, py));
    }
    ds().fieldCodes = false;
  }
}

namespace {

// A row of three cells; the middle one's borders are given apart.
std::string row(const std::string& middle, int n) {
  const std::string thin =
      " leftBorder:10:0:\"Black\" rightBorder:10:0:\"Black\" topBorder:10:0:\"Black\" bottomBorder:10:0:\"Black\"";
  return "<row_start>\n" + para("a" + std::to_string(n)) + "<cell_end width:2000" + thin + ">\n" +
         para("b" + std::to_string(n)) + "<cell_end width:2000" + middle + ">\n" + para("c" + std::to_string(n)) +
         "<cell_end width:2000 lastCellInRow" + thin + ">\n";
}

}  // namespace

TEST_F(DrawTest, TableCornersCloseAndTheWinningLineRunsThrough) {
  const std::string thin =
      " leftBorder:10:0:\"Black\" rightBorder:10:0:\"Black\" topBorder:10:0:\"Black\" bottomBorder:10:0:\"Black\"";
  const std::string thick =
      " leftBorder:40:0:\"Black\" rightBorder:40:0:\"Black\" topBorder:40:0:\"Black\" bottomBorder:40:0:\"Black\"";
  readFlow(row(thin, 1) + row(thick, 2) + row(thin, 3) + para("after"), kColors, kLetter);
  show();
  const Picture p = redraw();
  // The cells in order a1 b1 c1 a2 b2 ...
  std::vector<FmURect*> cells;
  FmPage& page = ds().dispPages[0];
  for (int r = 0; r < page.numRects; ++r)
    for (int u = 0; u < page.rects[r].numURects; ++u)
      if (FmURectIsCell(&page.rects[r].urects[u])) cells.push_back(&page.rects[r].urects[u]);
  ASSERT_EQ(cells.size(), 9u);
  auto gobOf = [](FmURect* u, int kind) -> FmGob* {
    for (int l = 0; l < u->numLines; ++l)
      for (int g = 0; g < u->lines[l].numGobs; ++g)
        if (u->lines[l].gobs[g].kind == kind) return &u->lines[l].gobs[g];
    return nullptr;
  };
  auto screen = [&](FmGob* g) {
    int x, y;
    DsScreenPosOfGob(wp, g, &x, &y);
    return std::pair<int, int>(x, y);
  };
  // The thick cell's top line wins its corners: its three rows run unbroken from the
  // outer edge of its left line to the middle of its right line (a line of a width
  // lies right of its x: the corner rule lengthens the top line by half its own
  // thickness there, and the right line starts below it).
  FmGob* top = gobOf(cells[4], FM_TOP_BRDR);
  FmGob* left = gobOf(cells[4], FM_LEFT_BRDR);
  FmGob* right = gobOf(cells[4], FM_RIGHT_BRDR);
  ASSERT_TRUE(top && left && right);
  const auto [tx, ty] = screen(top);
  const auto [lx, ly] = screen(left);
  const auto [rx, ry] = screen(right);
  const int t = DsMilsToPixY(wp, 40);
  ASSERT_EQ(t, 3);
  for (int y = ty; y < ty + t; ++y)
    for (int x = lx; x <= rx + right->width / 2; ++x) ASSERT_EQ(p.at(x, y), kBlack) << x << "," << y;
  // Its left and right lines run down unbroken from the top line to the bottom one,
  // through the thin lines of the neighbours that meet them.
  for (int y = ty; y < ly + left->height; ++y)
    for (int x = lx; x < lx + t; ++x) ASSERT_EQ(p.at(x, y), kBlack) << x << "," << y;
  for (int y = ty + t; y < ry + right->height; ++y)
    for (int x = rx; x < rx + t; ++x) ASSERT_EQ(p.at(x, y), kBlack) << x << "," << y;
  // The outer corner of the table is closed: the first cell's top and left lines meet.
  const auto [ax, ay] = screen(gobOf(cells[0], FM_LEFT_BRDR));
  const auto [bx, by] = screen(gobOf(cells[0], FM_TOP_BRDR));
  EXPECT_EQ(p.at(ax, by), kBlack);
  EXPECT_EQ(p.at(ax, by + 5), kBlack);
  EXPECT_EQ(p.at(ax + 5, by), kBlack);
  EXPECT_EQ(p.at(ax - 1, by - 1), kWhite);
  (void)ay;
  (void)bx;
}

// A graphics export draws the same table's borders as lines in mils: each along its
// line's middle, at least a pixel's worth wide, the winning top line across the
// corners the window shows it winning.
TEST_F(DrawTest, BordersGoToAGraphicsDocumentAsTheLinesTheWindowShows) {
  const std::string thin =
      " leftBorder:10:0:\"Black\" rightBorder:10:0:\"Black\" topBorder:10:0:\"Black\" bottomBorder:10:0:\"Black\"";
  const std::string thick =
      " leftBorder:40:0:\"Black\" rightBorder:40:0:\"Black\" topBorder:40:0:\"Black\" bottomBorder:40:0:\"Black\"";
  readFlow(row(thin, 1) + row(thick, 2) + row(thin, 3) + para("after"), kColors, kLetter);
  show();
  ASSERT_GT(wp->numPages, 0);
  ASSERT_TRUE(FmFormatPageRects(wp, &wp->pages[0]));
  std::vector<FmURect*> cells;
  FmPage& page = wp->pages[0];
  for (int r = 0; r < page.numRects; ++r)
    for (int u = 0; u < page.rects[r].numURects; ++u)
      if (FmURectIsCell(&page.rects[r].urects[u])) cells.push_back(&page.rects[r].urects[u]);
  ASSERT_EQ(cells.size(), 9u);
  auto gobOf = [](FmURect* u, int kind) -> FmGob* {
    for (int l = 0; l < u->numLines; ++l)
      for (int g = 0; g < u->lines[l].numGobs; ++g)
        if (u->lines[l].gobs[g].kind == kind) return &u->lines[l].gobs[g];
    return nullptr;
  };
  struct Line {
    int x1, y1, x2, y2, width;
  };
  auto linesOf = [&](FmGob* g) {
    std::vector<Line> out;
    DsDrawBorderGE(wp, g->x, g->y, g, [](void* v, int x1, int y1, int x2, int y2, int w, const char*) {
      static_cast<std::vector<Line>*>(v)->push_back({x1, y1, x2, y2, w});
    }, &out);
    return out;
  };
  const int pixelMils = (4000 + 299) / 300;
  FmGob* thinLeft = gobOf(cells[0], FM_LEFT_BRDR);
  ASSERT_TRUE(thinLeft);
  const std::vector<Line> l = linesOf(thinLeft);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].width, pixelMils) << "10 mils is less than a pixel";
  EXPECT_EQ(l[0].x1, l[0].x2);
  EXPECT_EQ(l[0].x1, thinLeft->x + pixelMils / 2);
  FmGob* top = gobOf(cells[4], FM_TOP_BRDR);
  FmGob* left = gobOf(cells[4], FM_LEFT_BRDR);
  FmGob* right = gobOf(cells[4], FM_RIGHT_BRDR);
  ASSERT_TRUE(top && left && right);
  const std::vector<Line> t = linesOf(top);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].width, 40);
  EXPECT_EQ(t[0].y1, top->y + 20);
  // It runs from its left line's outer edge to its right line.
  EXPECT_LE(t[0].x1, left->x + 20);
  EXPECT_GE(t[0].x2, right->x);
}

// The host's path drawing on the screen: a filled square and a stroked line from
// paths in mils, inside the clip.
TEST_F(DrawTest, ThePathDrawingOfTheHostPaintsTheScreen) {
  readFlow(para(""), "", kLetter);
  show();
  const Picture before = redraw();
  Point square[4] = {{400, 400}, {800, 400}, {800, 800}, {400, 800}};
  Point line[2] = {{400, 1200}, {1200, 1200}};
  path paths[2] = {{4, 0, square, nullptr}, {2, 0, line, nullptr}};
  FillPattern fill{};
  fill.fill.foreColor.black = 255;
  KvFillPoly(nullptr, ds().xWindow, 1, &fill, &paths[0], nullptr);
  FillPattern stroke{};
  stroke.fillFlags = 0x04;
  stroke.line.foreColor.black = 255;
  stroke.lineWidth = 40;
  const int32_t clip[4] = {0, 0, 800, 2000};  // the line's right half is cut
  TmPolyline(nullptr, ds().xWindow, 1, &stroke, &paths[1], clip, 0);
  const Picture p = grab();
  EXPECT_EQ(p.at(45, 45), kBlack) << "inside the square";
  EXPECT_EQ(p.at(45, 75), before.at(45, 75)) << "below it";
  EXPECT_EQ(p.at(40, 90), kBlack) << "on the line";
  EXPECT_EQ(p.at(80, 90), before.at(80, 90)) << "beyond the clip";
}

// A frame's anchor shows with the format marks, boxed while the cursor is in the frame.
TEST_F(DrawTest, AFramesAnchorShowsWithTheMarksAndIsBoxedWhenTheCursorIsInIt) {
  readFlow(para("Body text.") + "<text \"boxed\">\n<para \"Normal\" xpos:2000 ypos:3000 width:1500 height:900>\n" +
               para("More body."),
           "", kLetter);
  show();
  FmGob* anchor = nullptr;
  EachCachedGob(wp, [&](FmGob& g) {
    if (g.kind == FM_FRAME_ANCH && !anchor) anchor = &g;
    return anchor != nullptr;
  });
  ASSERT_TRUE(anchor);
  int x, y;
  DsScreenPosOfGob(wp, anchor, &x, &y);
  wp->selStart = wp->selEnd = {textBead("Body"), 0};
  const Picture plain = redraw();
  EXPECT_EQ(plain.at(x + 6, y), plain.at(x + 6, y + 20)) << "no marks, no anchor";
  ds().pilcrows = true;
  Picture marked = redraw();
  EXPECT_EQ(marked.at(x + 6, y), kBlack) << "the ring's top";
  EXPECT_EQ(marked.at(x + 3, y + 4), kBlack) << "the stock";
  EXPECT_NE(marked.at(x, y + 3), kBlack) << "no box outside the frame";
  wp->selStart = wp->selEnd = {textBead("boxed"), 0};
  marked = redraw();
  EXPECT_EQ(marked.at(x, y + 3), kBlack) << "the box";
  EXPECT_EQ(marked.at(x + 11, y + 11), kBlack);
  ds().pilcrows = false;
}
