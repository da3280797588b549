// The grid painted on a real display (the X server DISPLAY names, Xvfb in the test
// runs), read back from the server: where the painter puts texts, lines, the
// selection and the cursor, computed from the layout's own rules.
#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "attrpool.h"
#include "commandoutput.h"
#include "xserver.h"
#include "kvgadgets.h"
#include "socktesting.h"
#include "cellput.h"
#include "evalsheet.h"
#include "kvfontsetup.h"
#include "kvgc.h"
#include "kvprint.h"
#include "kvtextmeasure.h"
#include "kvwindow.h"
#include "marks.h"
#include "objtable.h"
#include "objgeom.h"
#include "prtlayout.h"
#include "ssdragmode.h"
#include "ssframe.h"
#include "ssgrid.h"
#include "ssregions.h"
#include "sstabs.h"
#include "sstraces.h"
#include "ssunits.h"
#include "suitedirs.h"
#include "views.h"
#include "viewspans.h"
#include "winlayout.h"
#include "ssscroll.h"
#include "zarray.h"

// The toolkit's start-up allocations are left to sswinx_test's suppressions.

namespace {

// The work area's pixels as the server holds them.
constexpr unsigned long kBlack = 0, kWhite = 0xFFFFFF;

struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned long> px;
  unsigned long at(int x, int y) const { return px[size_t(y * width + x)]; }
  bool ink(int x, int y) const { return at(x, y) == kBlack; }
  // The first and last columns with black pixels inside the box, -1 when none.
  std::pair<int, int> inkSpan(int x0, int y0, int x1, int y1) const {
    int first = -1, last = -1;
    for (int x = x0; x < x1; ++x)
      for (int y = y0; y < y1; ++y)
        if (ink(x, y)) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return {first, last};
  }
};

// The pixels as 0xRRGGBB, read through the toolkit's pixbuf read of the window.
Shot grab(SSX* ctx) {
  KvSyncDisplay();
  gdk_flush();
  GdkDrawable* d = ssGridDrawable(ctx);
  Shot s;
  gdk_drawable_get_size(d, &s.width, &s.height);
  GdkPixbuf* pb = gdk_pixbuf_get_from_drawable(nullptr, d, nullptr, 0, 0, 0, 0, s.width, s.height);
  const int stride = gdk_pixbuf_get_rowstride(pb), channels = gdk_pixbuf_get_n_channels(pb);
  const guchar* p = gdk_pixbuf_get_pixels(pb);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const guchar* q = p + y * stride + x * channels;
      s.px.push_back((static_cast<unsigned long>(q[0]) << 16) | (static_cast<unsigned long>(q[1]) << 8) | q[2]);
    }
  // Kept with the test's output, to be looked at.
  if (const char* dir = std::getenv("KV_SHOT_DIR")) {
    static int n = 0;
    const std::string path = std::string(dir) + "/grid" + std::to_string(++n) + ".png";
    gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr);
  }
  g_object_unref(pb);
  return s;
}

struct Box {
  int x, w, y, h;
};
Box cellBox(SSX* ctx, int colIndex, int rowIndex) {
  Box b{};
  CoordToXY(ctx, rowIndex, colIndex, &b.x, &b.w, &b.y, &b.h);
  return b;
}

// The font layer starts once per process, on the first screen font asked for: the
// suite's fonts are named before any test runs.
// The pixels are read back from the server, so no other program's window may
// cover the grid: each test process draws on an X server of its own, with the core
// font folders the shared one has.
struct SuiteFonts : ::testing::Environment {
  void SetUp() override {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    // The window's page ends are the printed pages, as in the program.
    ssUsePrintPageBreaks();
    if (!std::getenv("DISPLAY")) return;
    const std::string fonts = "/usr/share/fonts/X11";
    static kvtesting::PrivateXServer server(
        {"-screen", "0", "1280x1024x24", "-fp", fonts + "/misc," + fonts + "/75dpi," + fonts + "/100dpi"});
    if (!server.display().empty()) setenv("DISPLAY", server.display().c_str(), 1);
  }
};
[[maybe_unused]] ::testing::Environment* const kSuiteFonts = ::testing::AddGlobalTestEnvironment(new SuiteFonts);

struct Window {
  EvalSheet s;
  Window() {
    mkwindow(s.ctx, 3, "", 0);
    PaintAll(s.ctx);
  }
  ~Window() {
    SSRemoveWindow(s.ctx);
    ssForgetGridView(s.ctx);
  }
};

}  // namespace

namespace {

// The pixel sizes of the layout: a column is W digits + 3 pixels, a row
// SSypointtopix(H) + 3, with the digit width of the default font as the font layer
// measures it.
int digitWidth(SSX* ctx) {
  const FontRecord* f = FontAt(ctx, AttrAt(ctx, 1)->font);
  const int size = f && f->size ? f->size : 10;
  GdkFont* font = KvScreenFont(kvDefaultSansSerifFont, size, 0);
  return font ? gdk_char_width(font, '0') : 0;
}

Window* open(int gridStyle) {
  auto* w = new Window;
  w->s.ctx->doc->gridStyle = int16_t(gridStyle);
  PaintAll(w->s.ctx);
  return w;
}

void styled(EvalSheet& s, const char* a1, const char* entry, int code, int prec) {
  s.put(a1, entry);
  const StyleRecord style{uint8_t(code), uint8_t(prec), 0, 0};
  ssSetCellStyle(s.ctx, const_cast<CellObj*>(s.cell(a1)), &style);
  SetChanged(s.ctx, s.id(a1), -1);
}

void moveCursor(SSX* ctx, int col, int row) {
  UnDrawOpen(ctx, 1);
  ctx->curWin->openCell = Coord{row, int16_t(col), 0};
  DrawOpen(ctx, 0);
}

}  // namespace

TEST(GridPainting, SizesValuesAndTextsInTheirCells) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::unique_ptr<Window> w(open(2));
  SSX* ctx = w->s.ctx;
  const int digit = digitWidth(ctx);
  ASSERT_GT(digit, 0);
  const SSGridView& g = ssGridView(ctx);
  const int height = ctx->curWin ? static_cast<const ViewObj*>(ObjPtr(ctx, ctx->curWin->view))->defRowHeight : 0;
  for (int c = 0; c < 3; ++c) EXPECT_EQ(cellBox(ctx, c, 0).w, g.colWidths[size_t(c)] * digit + 3);
  EXPECT_EQ(cellBox(ctx, 0, 0).h, SSypointtopix(ctx, height) + 3);
  // Every column title holds its letters' ink.
  {
    const Shot sh = grab(ctx);
    for (int c = 0; c < 5; ++c) {
      const Box b = cellBox(ctx, c, -1);
      const auto ink = sh.inkSpan(b.x + 1, b.y + 1, b.x + b.w - 1, b.y + b.h - 1);
      EXPECT_GT(ink.first, b.x) << c;
      EXPECT_LT(ink.second, b.x + b.w - 1) << c;
    }
  }
  styled(w->s, "A1", "1234.5", 3, 2);   // fixed
  styled(w->s, "A2", "12.5", 5, 2);     // currency
  styled(w->s, "A3", "0.25", 7, 0);     // percent
  styled(w->s, "A4", "40000", 8, 1);    // date
  w->s.put("A5", "text");
  moveCursor(ctx, 5, 10);
  SSUpdateDisplay(ctx);
  const Shot sh = grab(ctx);
  GdkFont* font = ssGridFont(ctx, nullptr);
  const int blank = gdk_char_width(font, ' ');
  for (int r = 0; r < 4; ++r) {
    const Box b = cellBox(ctx, 0, r);
    const auto ink = sh.inkSpan(b.x, b.y, b.x + b.w - 1, b.y + b.h - 1);
    // The value's text ends at the right edge less the gap (its blank after it).
    EXPECT_NE(ink.first, -1) << r;
    EXPECT_LE(ink.second, b.x + b.w - 3) << r;
    EXPECT_GE(ink.second, b.x + b.w - 3 - blank - 2) << r;
  }
  const Box t = cellBox(ctx, 0, 4);
  const auto ink = sh.inkSpan(t.x, t.y, t.x + t.w - 1, t.y + t.h - 1);
  EXPECT_GE(ink.first, t.x);
  EXPECT_LE(ink.first, t.x + 3);
}

size_t differing(const Shot& a, const Shot& b);

// A long text runs over empty neighbours, is cut by a value and runs again once the
// value is gone; a wrapped text stays in its cell; a hidden row takes no pixels.
TEST(GridPainting, OverflowWrapAndHiddenRows) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::unique_ptr<Window> w(open(2));
  SSX* ctx = w->s.ctx;
  w->s.put("A1", "a long text that runs over two empty neighbours");
  moveCursor(ctx, 5, 10);
  SSUpdateDisplay(ctx);
  auto inkIn = [&](const Shot& sh, int c, int r) {
    const Box b = cellBox(ctx, c, r);
    return sh.inkSpan(b.x, b.y, b.x + b.w - 1, b.y + b.h - 1).first != -1;
  };
  Shot sh = grab(ctx);
  EXPECT_TRUE(inkIn(sh, 1, 0));
  EXPECT_TRUE(inkIn(sh, 2, 0));
  // No grid line between the covered cells, painted alone or with the whole window.
  const Box a = cellBox(ctx, 0, 0);
  EXPECT_EQ(sh.at(a.x + a.w - 1, a.y + 2), kWhite);
  PaintAll(ctx);
  EXPECT_EQ(differing(grab(ctx), sh), 0u);
  w->s.put("B1", "7");
  moveCursor(ctx, 5, 10);
  SSUpdateDisplay(ctx);
  sh = grab(ctx);
  EXPECT_FALSE(inkIn(sh, 2, 0));
  const Box b1 = cellBox(ctx, 1, 0);
  const auto own = sh.inkSpan(b1.x, b1.y, b1.x + b1.w - 1, b1.y + b1.h - 1);
  EXPECT_GT(own.first, b1.x + b1.w / 2);  // B1 shows its own value, right-aligned
  EXPECT_NE(sh.at(a.x + a.w - 1, a.y + 2), kWhite);
  Coord b1c{0, 1, 0};
  ClearCell(ctx, &b1c);
  SSUpdateDisplay(ctx);
  sh = grab(ctx);
  EXPECT_TRUE(inkIn(sh, 2, 0));

  w->s.put("A3", "a wrapped text longer than its cell");
  ssSetCellAlign(ctx, const_cast<CellObj*>(w->s.cell("A3")), 1, 0, 1);
  SetChanged(ctx, w->s.id("A3"), -1);
  moveCursor(ctx, 5, 10);
  SSUpdateDisplay(ctx);
  sh = grab(ctx);
  EXPECT_TRUE(inkIn(sh, 0, 2));
  EXPECT_FALSE(inkIn(sh, 1, 2));

  w->s.put("A6", "six");
  w->s.put("A7", "seven");
  moveCursor(ctx, 5, 10);
  ASSERT_EQ(HideRows(ctx, 5, 5), 1);
  SSInvalidateLayout(ctx);
  PaintAll(ctx);
  EXPECT_EQ(ssGridView(ctx).rows[5], 6);
  sh = grab(ctx);
  // Row 7 sits where row 6 was, right below row 5.
  EXPECT_EQ(cellBox(ctx, 0, 5).y, cellBox(ctx, 0, 4).y + cellBox(ctx, 0, 4).h);
  EXPECT_TRUE(inkIn(sh, 0, 5));
}

// Grid styles 0 (none), 1 (dotted) and 2 (solid); the double line after frozen
// titles; a page break dashed.
TEST(GridPainting, GridLinesSeparatorsAndPageBreaks) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  for (int style : {0, 1, 2}) {
    std::unique_ptr<Window> w(open(style));
    SSX* ctx = w->s.ctx;
    moveCursor(ctx, 6, 10);
    const Shot sh = grab(ctx);
    const Box b = cellBox(ctx, 1, 2);
    const int x = b.x + b.w - 1;
    int grid = 0, white = 0;
    for (int y = b.y + 2; y < b.y + b.h - 2; ++y) (sh.at(x, y) == kWhite ? white : grid)++;
    if (style == 0) {
      EXPECT_EQ(grid, 0);
    } else if (style == 1) {
      EXPECT_NEAR(grid, white, 1);
    } else {
      EXPECT_EQ(white, 0);
    }
  }
  std::unique_ptr<Window> w(open(2));
  SSX* ctx = w->s.ctx;
  const Rng colA{0, SS_LAST_ROW, 0, 0, 0, 0};
  SetRstTitles(ctx, &colA, 1);
  auto* view = static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view));
  view->dispFlags |= VIEW_F_BREAKS;
  const Rng row4{3, 3, 0, 0, SS_LAST_COL, 0};
  SetRstIPageBrk(ctx, &row4, PAGEBRK_SET, view->pageBreaks);
  moveCursor(ctx, 6, 10);
  SSInvalidateLayout(ctx);
  PaintAll(ctx);
  ASSERT_EQ(ssGridView(ctx).titleCols, 1);
  ASSERT_EQ(ssGridView(ctx).cols[1], 1);
  const Shot sh = grab(ctx);
  const Box a = cellBox(ctx, 0, 2);
  int black1 = 0, black2 = 0;
  for (int y = a.y; y < a.y + a.h; ++y) {
    black1 += sh.at(a.x + a.w - 1, y) == kBlack;
    black2 += sh.at(a.x + a.w - 2, y) == kBlack;
  }
  EXPECT_GT(black1, 0);
  EXPECT_EQ(black1, black2);
  EXPECT_LT(black1, a.h);  // dashed
  const Box r4 = cellBox(ctx, 2, 3);
  int dashes = 0;
  for (int x = r4.x; x < r4.x + r4.w; ++x) dashes += sh.at(x, r4.y + r4.h - 1) == kBlack;
  EXPECT_GT(dashes, r4.w / 3);
  EXPECT_LT(dashes, r4.w);
}

namespace {

// The printed sizes of a default row and column and the text inset, as the printing
// code measures them with the default font.
struct PrintedSizes {
  int32_t row, col, inset;
};
PrintedSizes printedSizes(SSX* ctx, ViewObj* v) {
  PrintState& p = AllocMemForPrintStruct(ctx);
  p.prtDevNum = int16_t(kvPrintDevice());
  SetUpCharFontsAndSizes(ctx, *SS_GET_DEF_FONT_INFO(ctx));
  const PrintedSizes s{SSGetPrtRowPixelHeight(ctx, v, 0), SSGetPrtColPixelWidth(ctx, v, 0), p.prtTextInset};
  FreeAndNullPrintVariables(ctx);
  return s;
}

}  // namespace

// Automatic page ends draw dashed while the document shows page breaks, with no grid
// lines around them; without the setting they draw nothing.
TEST(GridPainting, AutomaticPageBreaksDashed) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::unique_ptr<Window> w(open(0));
  SSX* ctx = w->s.ctx;
  const Coord a1{0, 0, 0};
  ASSERT_NE(PutCell(ctx, 2, &a1, SS_KIND_NUMBER, 1, 0, 0, 0), 0u);
  const PrintedSizes printed = printedSizes(ctx, static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view)));
  SSPageSetup& p = ctx->doc->page;
  p.left = p.right = p.top = p.bottom = 0;
  p.flags = 0;
  p.height = int(3.5 * printed.row) + printed.inset;
  auto blackAlong = [&](const Shot& sh, int col, int row, bool bottom) {
    const Box b = cellBox(ctx, col, row);
    int n = 0;
    if (bottom)
      for (int x = b.x; x < b.x + b.w; ++x) n += sh.at(x, b.y + b.h - 1) == kBlack;
    else
      for (int y = b.y; y < b.y + b.h; ++y) n += sh.at(b.x + b.w - 1, y) == kBlack;
    return std::make_pair(n, bottom ? b.w : b.h);
  };
  for (bool shown : {false, true}) {
    if (shown) ctx->doc->calcFlags[0] |= CALC1_PAGE_BREAKS;
    moveCursor(ctx, 6, 10);
    SSInvalidateLayout(ctx);
    PaintAll(ctx);
    const Shot sh = grab(ctx);
    const auto [ends, length] = blackAlong(sh, 1, 2, true);
    EXPECT_EQ(blackAlong(sh, 1, 1, true).first, 0);
    if (!shown) {
      EXPECT_EQ(ends, 0);
      continue;
    }
    EXPECT_GT(ends, length / 3);
    EXPECT_LT(ends, length);
    EXPECT_GT(blackAlong(sh, 1, 5, true).first, length / 3);
  }
}

namespace {

// The picture expected after inverting the box (inclusive corners) of a base one.
Shot invertedBox(const Shot& base, int x0, int y0, int x1, int y1) {
  Shot s = base;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) s.px[size_t(y * s.width + x)] ^= 0xFFFFFF;
  return s;
}

// The box from the first cell's interior to the last one's, gaps inside included.
Shot markPicture(SSX* ctx, const Shot& base, int c0, int r0, int c1, int r1) {
  const Box a = cellBox(ctx, c0, r0), b = cellBox(ctx, c1, r1);
  return invertedBox(base, a.x + 1, a.y + 1, b.x + b.w - 3, b.y + b.h - 3);
}

}  // namespace

size_t differing(const Shot& a, const Shot& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.px.size() && i < b.px.size(); ++i)
    if (a.px[i] != b.px[i] && n++ < 3)
      std::printf("differs at %zu,%zu: %06lx, %06lx\n", i % size_t(a.width), i / size_t(a.width), a.px[i], b.px[i]);
  return n;
}

TEST(SelectionDisplay, MarksInvertWhatTheyCoverAndNothingElse) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::unique_ptr<Window> w(open(2));
  SSX* ctx = w->s.ctx;
  w->s.put("C3", "x");
  moveCursor(ctx, 7, 12);
  SSUpdateDisplay(ctx);
  const Shot base = grab(ctx);
  const Rng b2d4{1, 3, 1, 0, 3, 0}, c3e5{2, 4, 2, 0, 4, 0};
  PutMark(ctx, &b2d4);
  DspMarked(ctx);
  EXPECT_EQ(differing(grab(ctx), markPicture(ctx, base, 1, 1, 3, 3)), 0u);
  PutMark(ctx, &c3e5);
  DspMarked(ctx);
  KillMark(ctx, &b2d4);
  DspMarked(ctx);
  const Shot alone = grab(ctx);
  EXPECT_EQ(differing(alone, markPicture(ctx, base, 2, 2, 4, 4)), 0u);
  // Any piece drawn twice gives the pixels back.
  highlight_it(ctx, 3, 3, 1);
  EXPECT_GT(differing(grab(ctx), alone), 0u);
  highlight_it(ctx, 3, 3, 1);
  EXPECT_EQ(differing(grab(ctx), alone), 0u);
  // A whole-row mark presses its row title; removing it releases the title.
  const Box title = cellBox(ctx, -1, 6);
  EXPECT_EQ(alone.at(title.x, title.y), kWhite);
  const Rng row7{6, 6, -1, 0, SS_LAST_COL, 0};
  PutMark(ctx, &row7);
  DspMarked(ctx);
  EXPECT_NE(grab(ctx).at(title.x, title.y), kWhite);
  KillMark(ctx, &row7);
  DspMarked(ctx);
  EXPECT_EQ(differing(grab(ctx), alone), 0u);
}

// An object the window shows over the cells keeps its pixels while the marks under
// it invert; without objects the whole box inverts again.
TEST(SelectionDisplay, ObjectsOverTheMarksAreNotInverted) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::unique_ptr<Window> w(open(2));
  SSX* ctx = w->s.ctx;
  moveCursor(ctx, 7, 12);
  SSUpdateDisplay(ctx);
  const Shot base = grab(ctx);
  const Box c3 = cellBox(ctx, 2, 2);
  const SSRect object{c3.x - 10, c3.y - 5, 40, 30};
  ssAddObjToWin(ctx, ctx->curWin, "Picture", object, 0);
  ssSetGraphicObjsRgn(ctx);
  EXPECT_TRUE(ssWorkRgnOmits(ctx, object.x, object.y));
  EXPECT_FALSE(ssWorkRgnOmits(ctx, object.x - 1, object.y));
  const Rng b2d4{1, 3, 1, 0, 3, 0};
  PutMark(ctx, &b2d4);
  DspMarked(ctx);
  Shot want = markPicture(ctx, base, 1, 1, 3, 3);
  for (int y = object.y; y < object.y + object.height; ++y)
    for (int x = object.x; x < object.x + object.width; ++x)
      want.px[size_t(y * want.width + x)] = base.at(x, y);
  EXPECT_EQ(differing(grab(ctx), want), 0u);
  MarksKill(ctx);
  DspMarked(ctx);
  EXPECT_EQ(differing(grab(ctx), base), 0u) << "drawn twice, the pixels come back";
  ssTrimWinObjs(ctx, ctx->curWin, 0);
  ssSetGraphicObjsRgn(ctx);
  EXPECT_FALSE(ssWorkRgnOmits(ctx, object.x, object.y));
  PutMark(ctx, &b2d4);
  DspMarked(ctx);
  EXPECT_EQ(differing(grab(ctx), markPicture(ctx, base, 1, 1, 3, 3)), 0u);
}

// In a range the cursor cell shows uninverted inside the inverted block, with the
// filled handle at the range's lower right cell.
TEST(SelectionDisplay, TheCursorInARange) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::unique_ptr<Window> w(open(2));
  SSX* ctx = w->s.ctx;
  moveCursor(ctx, 7, 12);
  const Shot base = grab(ctx);
  const Rng b2d4{1, 3, 1, 0, 3, 0};
  PutMark(ctx, &b2d4);
  moveCursor(ctx, 1, 1);
  DspMarked(ctx);
  const Shot sh = grab(ctx);
  const Box b2 = cellBox(ctx, 1, 1), c3 = cellBox(ctx, 2, 2), d4 = cellBox(ctx, 3, 3);
  EXPECT_EQ(sh.at(b2.x + b2.w / 2, b2.y + b2.h / 2), kWhite);
  EXPECT_EQ(sh.at(c3.x + c3.w / 2, c3.y + c3.h / 2), kBlack);
  // The handle reaches past the range's corner into the uninverted gap.
  const int R = d4.x + d4.w - 2, B = d4.y + d4.h - 2;
  EXPECT_EQ(base.at(R, B), kWhite);
  EXPECT_EQ(sh.at(R, B), kBlack);
  // The cursor moved away from the range: B2 is inverted like the rest.
  moveCursor(ctx, 7, 12);
  EXPECT_STREQ(ctx->structStrs[SSSTR_MESSAGE], "");
  ctx->doc->zoom = 120;
  UnDrawOpen(ctx, 1);
  DrawOpen(ctx, 0);
  EXPECT_STREQ(ctx->structStrs[SSSTR_MESSAGE], "120%  zoom");
  UnDrawOpen(ctx, 1);
  ctx->doc->zoom = 100;
  DrawOpen(ctx, 0);
  EXPECT_EQ(differing(grab(ctx), markPicture(ctx, base, 1, 1, 3, 3)), 0u);
}

namespace {

// The pixels that the repaint of the changed cells leaves unlike a full paint.
size_t repaintUnlikeAFullPaint(SSX* ctx) {
  SSUpdateDisplay(ctx);
  const Shot repainted = grab(ctx);
  SSInvalidateLayout(ctx);
  PaintAll(ctx);
  return differing(repainted, grab(ctx));
}

}  // namespace

// A cell's borders lie over the grid lines, after a full paint as after a repaint of
// the cell or of its neighbours, with titles frozen or not.
TEST(GridPainting, BordersLieOverTheGridLines) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  for (int frozen : {0, 1}) {
    std::unique_ptr<Window> w(open(2));
    SSX* ctx = w->s.ctx;
    if (frozen) {
      const Rng colA{0, SS_LAST_ROW, 0, 0, 0, 0};
      SetRstTitles(ctx, &colA, 1);
    }
    moveCursor(ctx, 6, 10);
    w->s.put("C3", "12");
    const BorderSide thin{1, 0, 253, 0};
    const BorderSide sides[4] = {thin, thin, thin, thin};
    ssSetCellBorders(ctx, const_cast<CellObj*>(w->s.cell("C3")), sides);
    SSInvalidateLayout(ctx);
    PaintAll(ctx);
    const Shot full = grab(ctx);
    const Box c3 = cellBox(ctx, 2, 2);
    EXPECT_EQ(full.at(c3.x + c3.w - 1, c3.y + c3.h / 2), kBlack) << "frozen " << frozen;
    EXPECT_EQ(full.at(c3.x + c3.w / 2, c3.y + c3.h - 1), kBlack) << "frozen " << frozen;
    w->s.put("C3", "13");
    EXPECT_EQ(repaintUnlikeAFullPaint(ctx), 0u) << "frozen " << frozen;
    // The cells above and to the left carry its top and left edges on their lines;
    // under the selection too.
    const Rng b2d4{1, 3, 1, 0, 3, 0};
    PutMark(ctx, &b2d4);
    DspMarked(ctx);
    w->s.put("C2", "1");
    w->s.put("B3", "2");
    EXPECT_EQ(repaintUnlikeAFullPaint(ctx), 0u) << "frozen " << frozen;
  }
}

// Cells changed under the selection and the cursor are painted again, and the
// picture is the one a full paint gives, with titles frozen or not: a position's
// right line may reach into the inverted pixels of the one above, and frozen
// separators are drawn again over the whole grid.
TEST(SelectionDisplay, ARepaintGivesTheFullPaintsPicture) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // No titles, column A, row 1.
  const Rng titles[] = {{}, {0, SS_LAST_ROW, 0, 0, 0, 0}, {0, 0, 0, 0, SS_LAST_COL, 0}};
  for (size_t t = 0; t < std::size(titles); ++t) {
    std::unique_ptr<Window> w(open(2));
    SSX* ctx = w->s.ctx;
    if (t) {
      SetRstTitles(ctx, &titles[t], 1);
      SSInvalidateLayout(ctx);
      PaintAll(ctx);
      ASSERT_EQ(ssGridView(ctx).titleCols + ssGridView(ctx).titleRows, 1);
    }
    // A text running on over the lines the row below draws again.
    w->s.put("B2", "a text that runs on over its neighbours");
    SSUpdateDisplay(ctx);
    const Rng b2d4{1, 3, 1, 0, 3, 0};
    PutMark(ctx, &b2d4);
    moveCursor(ctx, 2, 2);
    DspMarked(ctx);
    w->s.put("C3", "12");
    w->s.put("D4", "a text");
    w->s.put("B5", "7");
    EXPECT_EQ(repaintUnlikeAFullPaint(ctx), 0u) << "titles case " << t;
  }
}

// An exposed square is painted again as it was, text running in from a neighbour
// and the cursor's outline and handle included, and nothing outside it is touched.
TEST(ExposeRepair, RepaintsTheExposedSquareOnly) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::unique_ptr<Window> w(open(2));
  SSX* ctx = w->s.ctx;
  w->s.put("A1", "a long text that runs over its neighbours");
  moveCursor(ctx, 2, 2);
  SSUpdateDisplay(ctx);
  const Shot base = grab(ctx);
  GdkDrawable* d = ssGridDrawable(ctx);
  GdkGC* gc = gdk_gc_new(d);
  GdkColor red{};
  red.red = 0xffff;
  gdk_rgb_find_color(gdk_colormap_get_system(), &red);
  gdk_gc_set_foreground(gc, &red);
  auto damage = [&](int x, int y, int size) { gdk_draw_rectangle(d, gc, TRUE, x, y, size, size); };
  const Box b1 = cellBox(ctx, 1, 0), a1 = cellBox(ctx, 0, 0), c3 = cellBox(ctx, 2, 2);
  // Where B1 has ink from A1's text.
  const auto ink = base.inkSpan(b1.x, b1.y, b1.x + b1.w - 1, b1.y + b1.h - 1);
  ASSERT_NE(ink.first, -1);
  // A square across the cursor's outline gets the outline back.
  damage(c3.x - 2, c3.y - 2, 6);
  SSRepairExpose(ctx, c3.x - 2, c3.y - 2, 6, 6);
  EXPECT_EQ(differing(grab(ctx), base), 0u);
  // Across the handle at its lower right corner, where the lines of the positions
  // below and to the right cross the cursor's inverted pixels.
  damage(c3.x + c3.w - 4, c3.y + c3.h - 4, 6);
  SSRepairExpose(ctx, c3.x + c3.w - 4, c3.y + c3.h - 4, 6, 6);
  EXPECT_EQ(differing(grab(ctx), base), 0u);
  const int sx = ink.first, sy = b1.y + b1.h / 2 - 2;
  damage(sx, sy, 4);
  damage(a1.x + 4, a1.y + 4, 2);  // outside the exposed square: left alone
  SSRepairExpose(ctx, sx, sy, 4, 4);
  Shot sh = grab(ctx);
  EXPECT_EQ(sh.at(a1.x + 4, a1.y + 4), 0xFF0000u);
  sh.px[size_t((a1.y + 4) * sh.width + a1.x + 4)] = base.at(a1.x + 4, a1.y + 4);
  sh.px[size_t((a1.y + 4) * sh.width + a1.x + 5)] = base.at(a1.x + 5, a1.y + 4);
  sh.px[size_t((a1.y + 5) * sh.width + a1.x + 4)] = base.at(a1.x + 4, a1.y + 5);
  sh.px[size_t((a1.y + 5) * sh.width + a1.x + 5)] = base.at(a1.x + 5, a1.y + 5);
  EXPECT_EQ(differing(sh, base), 0u);
  g_object_unref(gc);
}

// The tab bar: a tab per sheet with the current one pressed, paging buttons that are
// sensitive only where there is more to see, and the Shift switch that spans sheets.
TEST(SheetTabs, TabsPagingAndShiftSwitch) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::unique_ptr<Window> w(open(2));
  SSX* ctx = w->s.ctx;
  w->s.put("A:A1", "a");
  w->s.put("B:A1", "b");
  w->s.put("C:A1", "c");
  ctx->curWin->openCell = Coord{1, 1, 0};
  SSUpdateDisplay(ctx);
  SSTabBarState t = ssTabBarState(ctx);
  EXPECT_EQ(t.tabs, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(t.pressed, (std::vector<int>{1, 0, 0}));
  EXPECT_FALSE(t.pageLeft || t.previous || t.next || t.pageRight);
  // Shift on tab C: the cursor cell's mark spans sheets A to C.
  const Rng b2{1, 1, 1, 0, 1, 0};
  PutMark(ctx, &b2);
  ssHandlePPushedMsg(ctx, 1, "C");
  SSUpdateDisplay(ctx);
  Rng m{};
  ASSERT_EQ(GetMark(ctx, 0, 0, &m), 0);
  EXPECT_EQ(m.sheet1, 0);
  EXPECT_EQ(m.sheet2, 2);
  EXPECT_EQ(ctx->curWin->curSheet, 2);
  EXPECT_EQ(ssTabBarState(ctx).pressed, (std::vector<int>{0, 0, 1}));
  // Without Shift the selection goes.
  ssHandlePPushedMsg(ctx, 0, "A");
  EXPECT_EQ(InfoMarks(ctx, 0), 0);

  mkplate(ctx, 39);
  SSUpdateDisplay(ctx);
  t = ssTabBarState(ctx);
  ASSERT_GT(t.tabs.size(), 2u);
  ASSERT_LT(t.tabs.size(), 40u);
  EXPECT_FALSE(t.pageLeft);
  EXPECT_FALSE(t.previous);
  EXPECT_TRUE(t.next);
  EXPECT_TRUE(t.pageRight);
  cbackAllRight(ctx);
  SSUpdateDisplay(ctx);
  const SSTabBarState after = ssTabBarState(ctx);
  EXPECT_EQ(after.first, t.last + 1);
  EXPECT_TRUE(after.pageLeft && after.previous);
}

namespace {

// The shell window's picture through xwd and xwdtopnm, as the bytes of a PPM; kept
// as a PNG with the test's output when KV_SHOT_DIR names a folder.
std::string shellShot(const std::string& id) {
  const std::string ppm = CommandOutput("xwd -silent -id " + id + " | xwdtopnm 2>/dev/null");
  if (const char* dir = std::getenv("KV_SHOT_DIR")) {
    static int n = 0;
    CommandOutput("xwd -silent -id " + id + " | xwdtopnm 2>/dev/null | pnmtopng > " + dir + "/tabs" +
                  std::to_string(++n) + ".png");
  }
  return ppm;
}

}  // namespace

// kvhost shows a book of three sheets; a click on tab B by the pointer switches the
// window to sheet B and a click on tab A gives the first picture back.
TEST(SheetTabs, AClickOnATabShowsItsSheet) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  TempDir dir;
  const std::string book = dir / "tabs.ks";
  std::ofstream(book) << "*BEGIN SPREADSHEETS VERSION=430/320 ENCODING=7BIT\n"
                         "Spreadsheet Dump Rev 5.00 Line Length 80\n"
                         "('DN||) A!A1: sheet A\n(DN||) A!B2: 1\n"
                         "('DN||) B!A1: sheet B text\n(DN||) B!B2: 22\n"
                         "('DN||) C!A1: sheet C\n*END SPREADSHEETS\n";
  // Tool tips would cover the tabs in the pictures.
  std::ofstream(dir / "gtkrc") << "gtk-enable-tooltips = 0\n";
  Child task = Fork([&] {
    const std::string cmd = "GTK2_RC_FILES=" + (dir / "gtkrc") + " KVHOME=" + std::string(KV_TEXTFONTS_SUITE) +
                            " exec " + std::string(KV_BIN_DIR) + "/kvhost run " + KV_LIB_DIR + "/libsheet.so -f " +
                            book + " >/dev/null 2>&1";
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
  });
  std::string id;
  for (int i = 0; i < 10 && id.empty(); ++i)
    id = CommandOutput("timeout 20 xdotool search --sync --onlyvisible --name '" + book + "' 2>/dev/null | head -1");
  ASSERT_FALSE(id.empty());
  id.erase(id.find_last_not_of("\n") + 1);
  // The first picture once the grid is painted: two equal shots in a row.
  auto settled = [&](const std::string& unlike) {
    std::string last;
    for (int i = 0; i < 100; ++i) {
      std::string now = shellShot(id);
      if (now == last && now != unlike) return now;
      last = now;
      usleep(50000);
    }
    return last;
  };
  CommandOutput("xdotool mousemove --window " + id + " 600 300");
  const std::string first = settled("");
  // Tab B's middle: the tabs start at x 85 in the bar, each its label's width + 20;
  // the bar lies under the menu bar, its middle 38 pixels down.
  const int ax = 85, aw = SmallBasicStrlen("A") + 20, bw = SmallBasicStrlen("B") + 20;
  auto click = [&](int x) {
    // The pointer leaves the bar again, so that no tab shows it hovering.
    CommandOutput("xdotool mousemove --window " + id + " " + std::to_string(x) + " 38 click 1 mousemove --window " + id +
                  " 600 300");
  };
  click(ax + aw + bw / 2);
  const std::string second = settled(first);
  EXPECT_TRUE(second != first) << "the click on tab B changed nothing";
  click(ax + aw / 2);
  const std::string third = settled(second);
  EXPECT_TRUE(third == first) << "tab A did not give the first picture back";
}

// The layout's cases without a display: the work area's size is set directly.
namespace {

struct Laid {
  EvalSheet s;
  ViewObj* view() { return static_cast<ViewObj*>(ObjPtr(s.ctx, s.ctx->curWin->view)); }
  SSGridView& lay(int width, int height) {
    SSGridView& g = ssGridView(s.ctx);
    g.workWidth = width;
    g.workHeight = height;
    ssVfyWindow(s.ctx, 0);
    return g;
  }
  ~Laid() { ssForgetGridView(s.ctx); }
};

}  // namespace

TEST(WindowLayout, TitlesThatDoNotFitScrollAgain) {
  Laid l;
  SSX* ctx = l.s.ctx;
  for (int r : {0, 1, 2, 3}) {
    const Coord at{r, -1, 0};
    ASSERT_EQ(SetATitle(ctx, &at), 1);
  }
  const int row = SSypointtopix(ctx, l.view()->defRowHeight) + 3;
  // Room for the column titles and two rows and a bit: the third title row is refused.
  const SSGridView& g = l.lay(800, row + 2 * row + row / 2 + 2);
  EXPECT_EQ(ctx->macroError, 20582);
  EXPECT_EQ(g.titleRows, 2);
  EXPECT_EQ(l.view()->nTitleRows, 2);
  EXPECT_TRUE(RowVisible(ctx, 2, ctx->curWin->view) && RowVisible(ctx, 3, ctx->curWin->view));
  // Columns too: nine wide title columns in a narrow window.
  for (int c = 0; c < 9; ++c) {
    const Coord at{0, int16_t(c), 0};
    SetATitle(ctx, &at);
  }
  const SSGridView& h = l.lay(300, 2000);
  EXPECT_EQ(ctx->macroError, 20583);
  EXPECT_LT(h.titleCols, 9);
  EXPECT_GT(h.cols.size(), size_t(h.titleCols));
}

TEST(WindowLayout, ZoomHiddenRowsTitleFlagsAndBreaks) {
  Laid l;
  SSX* ctx = l.s.ctx;
  SSGridView& g = l.lay(800, 400);
  ASSERT_GT(g.rows.size(), 4u);
  const uint16_t full = g.rowHeights[0];
  // A row that keeps its place keeps its title-drawn flag; a moved one loses it.
  std::fill(g.rowTitleDrawn.begin(), g.rowTitleDrawn.end(), 1);
  ctx->curWin->topLeft.row = 0;
  ssVfyWindow(ctx, 0);
  EXPECT_EQ(g.rowTitleDrawn[0], 1);
  ctx->curWin->topLeft.row = 1;
  ssVfyWindow(ctx, 0);
  EXPECT_EQ(g.rowTitleDrawn[0], 0);
  EXPECT_EQ(GetScnRowFromGridRow(ctx, 1), 0);
  EXPECT_EQ(GetScnRowFromGridRow(ctx, 0), -1);
  EXPECT_EQ(RowOnScreen(ctx, 2), 1);
  EXPECT_EQ(ColOnScreen(ctx, SS_LAST_COL), 0);
  // 50 %: heights halved, cut, and marked changed.
  ctx->curWin->topLeft.row = 0;
  ssVfyWindow(ctx, 0);
  g.layoutChanged = 0;
  ctx->doc->zoom = 50;
  EXPECT_EQ(ssVfyWindow(ctx, 0), 0);
  EXPECT_EQ(g.rowHeights[0], full / 2);
  EXPECT_TRUE(g.layoutChanged & SS_LAYOUT_HEIGHTS);
  ctx->doc->zoom = 100;
  // Everything after the scroll position hidden: only the title rows are left.
  const Coord title{0, -1, 0};
  SetATitle(ctx, &title);
  HideRows(ctx, 1, 10);
  ASSERT_EQ(HideRows(ctx, 11, SS_LAST_ROW), 1);
  ctx->curWin->topLeft.row = 20;
  ssVfyWindow(ctx, 0);
  EXPECT_TRUE(g.rowsShort);
  EXPECT_EQ(int(g.rows.size()), g.titleRows);
  // Page breaks: none, one, several.
  ViewObj* v = l.view();
  EXPECT_EQ(IsPageBrk(ctx, ctx->curWin->view, 5, 0), 0);
  const Rng row6{5, 5, 0, 0, SS_LAST_COL, 0}, colC{0, SS_LAST_ROW, 2, 0, 2, 0};
  SetRstIPageBrk(ctx, &row6, PAGEBRK_SET, v->pageBreaks);
  EXPECT_EQ(IsPageBrk(ctx, ctx->curWin->view, 5, 0), 1);
  EXPECT_EQ(IsPageBrk(ctx, ctx->curWin->view, 4, 0), 0);
  EXPECT_EQ(IsPageBrk(ctx, ctx->curWin->view, 5, 1), 0);
  SetRstIPageBrk(ctx, &colC, PAGEBRK_SET, v->pageBreaks);
  EXPECT_EQ(IsPageBrk(ctx, ctx->curWin->view, 2, 1), 1);
  EXPECT_EQ(IsPageBrk(ctx, ctx->curWin->view, 2, 0), 0);
}

// Automatic page ends are the pages printing cuts on the stored paper: rows by their
// printed heights, columns by their printed widths, hidden lines taking no room, a
// manual break starting a page, a line taller than the page on a page of its own.
namespace {

std::vector<int> firstEnds(const ViewObj* v, int axis, size_t n) {
  std::vector<int> out;
  for (int i = 0; i < v->nAutoEnds[axis] && out.size() < n; ++i) out.push_back(v->autoEnds[axis][i]);
  return out;
}

// A sheet with a cell in A1 (an empty view prints nothing and has no marks) on a page
// of no margins whose printable height holds `rows` default printed rows and whose
// width holds `cols` default printed columns.
void pageFor(SSX* ctx, ViewObj* v, double rows, double cols) {
  const Coord a1{0, 0, 0};
  ASSERT_NE(PutCell(ctx, 2, &a1, SS_KIND_NUMBER, 1, 0, 0, 0), 0u);
  ASSERT_TRUE(KvTextMeasurer.width || KvHostFontSetup() == 1);
  const PrintedSizes s = printedSizes(ctx, v);
  ASSERT_GT(s.row, 0);
  ASSERT_GT(s.col, 0);
  SSPageSetup& p = ctx->doc->page;
  p.left = p.right = p.top = p.bottom = 0;
  p.flags = 0;
  p.height = int(rows * s.row) + s.inset;
  p.width = int(cols * s.col) + s.inset;
}

}  // namespace

TEST(PageBreaks, AutomaticEndsFromThePageSetUp) {
  struct Case {
    const char* what;
    double rows, cols;
    int hideFirst, hideLast;   // rows hidden, -1 for none
    int manualRow;             // a manual break at this row, -1 for none
    bool landscape;
    std::vector<int> rowEnds, colEnds;
  } const cases[] = {
      {"three rows and a half a page", 3.5, 2.5, -1, -1, -1, false, {2, 5, 8}, {1, 3, 5}},
      {"exactly three rows", 3, 2, -1, -1, -1, false, {2, 5, 8}, {1, 3, 5}},
      // The line alone on its page; the next size holds no whole line, so no more.
      {"rows taller than the page", 0.5, 0.5, -1, -1, -1, false, {0}, {0}},
      {"hidden rows take no room", 3.5, 2.5, 1, 2, -1, false, {4, 7, 10}, {1, 3, 5}},
      {"a manual break starts its page", 3.5, 2.5, -1, -1, 2, false, {1, 4, 7}, {1, 3, 5}},
      {"landscape leaves the stored paper", 3.5, 2.5, -1, -1, -1, true, {2, 5, 8}, {1, 3, 5}},
  };
  for (const Case& c : cases) {
    Laid l;
    SSX* ctx = l.s.ctx;
    l.lay(800, 400);
    ViewObj* v = l.view();
    pageFor(ctx, v, c.rows, c.cols);
    if (c.landscape) ctx->doc->page.flags |= PAGE_LANDSCAPE;
    if (c.hideFirst >= 0) {
      ASSERT_EQ(HideRows(ctx, c.hideFirst, c.hideLast), 1);
    }
    if (c.manualRow >= 0) {
      v->dispFlags |= VIEW_F_BREAKS;
      const Rng r{c.manualRow, c.manualRow, 0, 0, SS_LAST_COL, 0};
      SetRstIPageBrk(ctx, &r, PAGEBRK_SET, v->pageBreaks);
    }
    ASSERT_EQ(SSGetPageBreaks(ctx, 1, 1, 0, 0), 1) << c.what;
    v = l.view();
    EXPECT_EQ(firstEnds(v, 0, 3), c.rowEnds) << c.what;
    EXPECT_EQ(firstEnds(v, 1, 3), c.colEnds) << c.what;
    // Pages of the same size follow to the sheet's end: the last mark is the last
    // whole page's.
    const int rowStep = c.rowEnds.size() > 1 ? c.rowEnds[1] - c.rowEnds[0] : 0;
    if (rowStep > 0) {
      EXPECT_EQ(v->autoEnds[0][v->nAutoEnds[0] - 1], SS_LAST_ROW - (SS_LAST_ROW - c.rowEnds[0]) % rowStep) << c.what;
    }
    EXPECT_EQ(v->autoEnds[1][v->nAutoEnds[1] - 1], c.colEnds.size() > 1 ? 701 : 0) << c.what;
  }
}

// A row made taller (a column made wider) moves the shown page ends after it at once;
// with page breaks not shown the ends stay as they were.
TEST(PageBreaks, SizeChangesMoveTheShownEnds) {
  for (bool shown : {true, false}) {
    Laid l;
    SSX* ctx = l.s.ctx;
    l.lay(800, 400);
    pageFor(ctx, l.view(), 3.5, 2.5);
    if (shown) ctx->doc->calcFlags[0] |= CALC1_PAGE_BREAKS;
    ASSERT_EQ(SSGetPageBreaks(ctx, 1, 1, 0, 0), 1);
    ASSERT_EQ(firstEnds(l.view(), 0, 3), (std::vector<int>{2, 5, 8}));
    ASSERT_EQ(firstEnds(l.view(), 1, 3), (std::vector<int>{1, 3, 5}));
    const int tall = 3 * getRowHeight(ctx, ctx->curWin->view, 4);
    ASSERT_EQ(ssChangeRowHeight(ctx, 4, 0, tall), 1);
    ASSERT_EQ(ssChangeColWidth(ctx, 2, 0, 3 * l.view()->defColWidth), 1);
    const std::vector<int> rows = shown ? std::vector<int>{2, 3, 4, 7} : std::vector<int>{2, 5, 8, 11};
    const std::vector<int> cols = shown ? std::vector<int>{1, 2, 4} : std::vector<int>{1, 3, 5};
    EXPECT_EQ(firstEnds(l.view(), 0, 4), rows) << shown;
    EXPECT_EQ(firstEnds(l.view(), 1, 3), cols) << shown;
    ctx->doc->calcFlags[0] &= uint8_t(~CALC1_PAGE_BREAKS);
  }
}

TEST(PageBreaks, RestartPagesAndStatusLine) {
  Laid l;
  SSX* ctx = l.s.ctx;
  l.lay(800, 400);
  pageFor(ctx, l.view(), 50, 2);
  ASSERT_EQ(SSGetPageBreaks(ctx, 1, 1, 0, 0), 1);
  EXPECT_EQ(firstEnds(l.view(), 0, 3), (std::vector<int>{49, 99, 149}));
  struct { int row, col, rowPage, colPage; } const pages[] = {
      {0, 0, 0, 0}, {75, 1, 1, 0}, {99, 2, 1, 1}, {100, 5, 2, 2}, {SS_LAST_ROW, SS_LAST_COL, 654, 350},
  };
  for (const auto& p : pages) {
    int rp = -1, cp = -1;
    getPageNum(ctx, p.row, p.col, &rp, &cp);
    EXPECT_EQ(rp, p.rowPage) << p.row;
    EXPECT_EQ(cp, p.colPage) << p.col;
  }
  // From row 120 the pages before its page stay as they were, though row 1 is hidden
  // now; from row 100 on a hidden row moves every end one further.
  ASSERT_EQ(HideRows(ctx, 1, 1), 1);
  ASSERT_EQ(HideRows(ctx, 110, 110), 1);
  ASSERT_EQ(SSGetPageBreaks(ctx, 0, 1, 0, 120), 1);
  EXPECT_EQ(firstEnds(l.view(), 0, 4), (std::vector<int>{49, 99, 150, 200}));
  EXPECT_EQ(firstEnds(l.view(), 1, 2), (std::vector<int>{1, 3}));

  // The status line starts with the cursor's page while page breaks are shown; the
  // zoom is left off then.
  ctx->doc->zoom = 120;
  ctx->doc->calcFlags[0] |= CALC1_PAGE_BREAKS;
  const Coord cell{160, 5, 0};
  SSUpdateStatusLine(ctx, &cell);
  EXPECT_STREQ(ctx->structStrs[SSSTR_MESSAGE], "Page 4B  ");
  EXPECT_EQ(ctx->curWin->pageNums[0], 3);
  EXPECT_EQ(ctx->curWin->pageNums[1], 2);
  ctx->doc->calcFlags[0] &= uint8_t(~CALC1_PAGE_BREAKS);
  SSUpdateStatusLine(ctx, &cell);
  EXPECT_STREQ(ctx->structStrs[SSSTR_MESSAGE], "120%  zoom");
  ctx->doc->zoom = 100;

  // Automatic breaks off: both lists go and every line is on the first page.
  ctx->doc->page.flags |= PAGE_NO_AUTO_BREAKS;
  EXPECT_EQ(SSGetPageBreaks(ctx, 1, 1, 0, 0), 0);
  EXPECT_EQ(l.view()->autoEnds[0], nullptr);
  EXPECT_EQ(l.view()->nAutoEnds[1], 0);
  int rp = -1, cp = -1;
  getPageNum(ctx, 500, 30, &rp, &cp);
  EXPECT_EQ(rp, 0);
  EXPECT_EQ(cp, 0);
  // A page without a printable area cannot be computed.
  ctx->doc->page.flags = 0;
  ctx->doc->page.top = ctx->doc->page.height;
  EXPECT_EQ(SSGetPageBreaks(ctx, 1, 1, 0, 0), 0);
  EXPECT_EQ(l.view()->nAutoEnds[0], 0);
}

// Trace lists: the precedents of a formula in token order, the dependents of a cell
// read directly and through a range, removals that keep the order, and the marks of
// what the window shows.
TEST(TraceLists, PrecedentsDependentsAndMarks) {
  Laid l;
  SSX* ctx = l.s.ctx;
  l.s.put("C1", "=A1+SUM(B1..B5)");
  l.s.put("C2", "=A1*2");
  l.s.put("C3", "=SUM(A1..A4)");
  l.s.put("B:A1", "1");
  l.s.recalc();
  ctx->curWin->openCell = Coord{10, 5, 0};
  l.lay(800, 400);
  const Coord c1{0, 2, 0}, a1{0, 0, 0}, c2{1, 2, 0}, other{0, 0, 1};
  ssAddCellToRefCellList(ctx, &c1);
  const SSTraceLists& t = ssTraceLists(ctx);
  ASSERT_EQ(t.refs.size(), 1u);
  const auto& items = t.refs[0].related;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, TRACE_CELL);
  EXPECT_EQ(items[0].at.row1, 0);
  EXPECT_EQ(items[0].at.col1, 0);
  EXPECT_EQ(items[1].kind, TRACE_RANGE);
  EXPECT_EQ(items[1].at.col1, 1);
  EXPECT_EQ(items[1].at.row2, 4);
  EXPECT_TRUE(t.refs[0].flags & TRACE_ON_SCREEN);
  // A1's dependents: C1 and C2 read it, C3 through its range.
  ssAddCellToDepCellList(ctx, &a1);
  ASSERT_EQ(t.deps.size(), 1u);
  std::vector<int> rows;
  for (const SSTraceItem& i : t.deps[0].related) rows.push_back(i.at.row1);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2}));
  // A cell without a formula has no precedents; one on another sheet no mark.
  ssAddCellToRefCellList(ctx, &a1);
  ssAddCellToRefCellList(ctx, &other);
  ASSERT_EQ(t.refs.size(), 3u);
  EXPECT_TRUE(t.refs[1].related.empty());
  EXPECT_FALSE(t.refs[2].flags & TRACE_ON_SCREEN);
  // Removing the middle entry keeps the others in order; a cell not listed changes nothing.
  ssDelCellFromRefCellList(ctx, &a1);
  ssDelCellFromRefCellList(ctx, &c2);
  ASSERT_EQ(t.refs.size(), 2u);
  EXPECT_EQ(t.refs[0].cell.col, 2);
  EXPECT_EQ(t.refs[1].cell.sheet, 1);
  // Scrolled away, the layout clears the mark.
  ctx->curWin->topLeft.row = 100;
  ssVfyWindow(ctx, 0);
  EXPECT_FALSE(t.refs[0].flags & TRACE_ON_SCREEN);
  ssForgetTraceLists(ctx);
}

// The mark list: equal ranges and single cells inside a block add nothing, a block
// inside a block does; the kinds of whole rows and columns; a noted selection back.
TEST(SelectionMarks, AddingCountingAndRestoring) {
  EvalSheet s;
  SSX* ctx = s.ctx;
  const Rng block{1, 4, 1, 0, 3, 0}, inner{2, 3, 2, 0, 2, 0}, cell{2, 2, 2, 0, 2, 0}, otherSheet{2, 2, 2, 1, 2, 1};
  const Rng rows{4, 6, -1, 0, SS_LAST_COL, 0}, colC{-1, SS_LAST_ROW, 2, 0, 2, 0};
  struct {
    const Rng* add;
    int count;
  } const steps[] = {{&block, 1}, {&block, 1}, {&cell, 1}, {&inner, 2}, {&otherSheet, 3}, {&rows, 4}, {&colC, 5}};
  for (const auto& st : steps) {
    PutMark(ctx, st.add);
    EXPECT_EQ(InfoMarks(ctx, 1), st.count);
  }
  EXPECT_EQ(InfoMarks(ctx, 2), 1);
  EXPECT_EQ(InfoMarks(ctx, 3), 1);
  EXPECT_EQ(InfoMarks(ctx, 4), 2);
  EXPECT_EQ(MarkType(ctx, 0), 1);
  EXPECT_EQ(MarkType(ctx, 3), 3);
  EXPECT_EQ(MarkType(ctx, 4), 2);
  NoteMarks(ctx);
  MarksKill(ctx);
  EXPECT_EQ(InfoMarks(ctx, 0), 0);
  RestMarks(ctx);
  EXPECT_EQ(InfoMarks(ctx, 0), 5);
  // A pick on a row title removes the whole-row mark of its row, else adds one.
  PickCell(ctx, -1, 5, 0);
  EXPECT_EQ(InfoMarks(ctx, 3), 0);
  PickCell(ctx, -1, 9, 0);
  EXPECT_EQ(InfoMarks(ctx, 3), 1);
  Coord anchor{};
  ctx->curWin->openCell = Coord{7, 7, 0};
  MarkMgr(ctx, 0, &anchor);
  ctx->curWin->openCell = Coord{3, 5, 0};
  MarkMgr(ctx, 1, &anchor);
  Rng last{};
  std::memcpy(&last, ReadArrayP(ctx, ctx->curWin->markList, InfoMarks(ctx, 0) - 1), sizeof last);
  EXPECT_EQ(last.row1, 3);
  EXPECT_EQ(last.row2, 7);
  EXPECT_EQ(last.col1, 5);
  EXPECT_EQ(last.col2, 7);
}

namespace {

// A window exactly k rows high below the column titles, its cells numbered and some
// texts running on; the picture a full paint gives of the same state afterwards.
std::unique_ptr<Window> filledWindow(int rowsHigh) {
  std::unique_ptr<Window> w(open(2));
  SSX* ctx = w->s.ctx;
  char a1[16], v[32];
  for (int r = 1; r <= 60; ++r)
    for (int c = 0; c < 8; ++c) {
      std::snprintf(a1, sizeof a1, "%c%d", 'A' + c, r);
      std::snprintf(v, sizeof v, c == 2 && r % 3 == 0 ? "a text running on %d" : "%d", r * 10 + c);
      w->s.put(a1, v);
    }
  const SSGridView& g = ssGridView(ctx);
  const int row = SSypointtopix(ctx, g.rowHeights.empty() ? 12 : g.rowHeights[0]) + 3;
  ssSetWorkAreaSize(ctx, g.workWidth, g.gridTop + rowsHigh * row);
  moveCursor(ctx, 1, 1);
  PaintAll(ctx);
  return w;
}

}  // namespace

// A scroll by a few rows shifts the picture and paints only the rows that came into
// view, leaving what a full paint would show; more rows than fit paint it all.
TEST(FastScrolling, OnlyTheNewBandIsPainted) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::unique_ptr<Window> w = filledWindow(10);
  SSX* ctx = w->s.ctx;
  const Rng b2d4{1, 3, 1, 0, 3, 0};
  PutMark(ctx, &b2d4);
  DspMarked(ctx);
  ASSERT_EQ(ssGridView(ctx).rows.size(), 10u);
  const struct {
    int rows, cols;
    int bandRows, bandCols;
    bool whole;
  } cases[] = {
      {1, 0, 1, 0, false},  {2, 0, 2, 0, false}, {-1, 0, 1, 0, false}, {-2, 0, 2, 0, false},
      {25, 0, 0, 0, true},  {-25, 0, 0, 0, true}, {0, 1, 0, 1, false}, {0, -1, 0, 1, false},
  };
  for (const auto& c : cases) {
    if (c.rows) ScrollRows(ctx, c.rows);
    if (c.cols) ScrollColumns(ctx, c.cols);
    const SSScrollStats st = ssScrollStats(ctx);
    EXPECT_EQ(st.bandRows, c.bandRows) << c.rows << " " << c.cols;
    EXPECT_EQ(st.bandCols, c.bandCols) << c.rows << " " << c.cols;
    EXPECT_EQ(st.whole, c.whole) << c.rows << " " << c.cols;
    EXPECT_EQ(repaintUnlikeAFullPaint(ctx), 0u) << c.rows << " " << c.cols;
  }
}

// The GC a scroll copies with goes with its window: a window opened again for the
// same sheet scrolls by copying its own picture.
TEST(FastScrolling, AWindowOpenedAgainScrollsByCopying) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::unique_ptr<Window> w = filledWindow(10);
  SSX* ctx = w->s.ctx;
  const SSGridView& g = ssGridView(ctx);
  const int width = g.workWidth, height = g.workHeight;
  ScrollRows(ctx, 1);
  SSRemoveWindow(ctx);
  ASSERT_TRUE(mkwindow(ctx, 3, "", 0));
  ssSetWorkAreaSize(ctx, width, height);
  PaintAll(ctx);
  for (int n : {1, -1}) {
    ScrollRows(ctx, n);
    EXPECT_EQ(ssScrollStats(ctx).bandRows, 1) << n;
    EXPECT_EQ(repaintUnlikeAFullPaint(ctx), 0u) << n;
  }
}

// Frozen title rows and columns stay where they are while the rest scrolls.
TEST(FastScrolling, FrozenTitlesNeverMove) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::unique_ptr<Window> w = filledWindow(10);
  SSX* ctx = w->s.ctx;
  const Rng titles[] = {{0, 1, 0, 0, SS_LAST_COL, 0}, {0, SS_LAST_ROW, 0, 0, 0, 0}};  // rows 1 and 2, column A
  for (const Rng& t : titles) SetRstTitles(ctx, &t, 1);
  // The cursor in the frozen corner, whose titles stay pressed.
  ctx->curWin->openCell = Coord{1, 0, 0};
  SSInvalidateLayout(ctx);
  PaintAll(ctx);
  const SSGridView& g = ssGridView(ctx);
  ASSERT_EQ(g.titleRows, 2);
  ASSERT_EQ(g.titleCols, 1);
  const Box last = cellBox(ctx, int(g.cols.size()) - 1, 1);
  const Box a1 = cellBox(ctx, 0, 0);
  const int bottom = last.y + last.h, right = g.gridLeft + a1.w;
  // Scrolling rows leaves the title rows' band, scrolling columns the title column's
  // (the double line after them is drawn again; the full paint checks it).
  int firstRow = g.rows[2], firstCol = g.cols[1];
  for (int n : {1, 3, -2}) {
    const Shot before = grab(ctx);
    ScrollRows(ctx, n);
    firstRow += n;
    const Shot afterRows = grab(ctx);
    size_t moved = 0;
    for (int y = 0; y < bottom - 2; ++y)
      for (int x = 0; x < before.width; ++x) moved += before.at(x, y) != afterRows.at(x, y);
    EXPECT_EQ(moved, 0u) << n;
    ScrollColumns(ctx, n);
    firstCol += n;
    const Shot afterCols = grab(ctx);
    moved = 0;
    for (int y = 0; y < before.height; ++y)
      for (int x = 0; x < right - 2; ++x) moved += afterRows.at(x, y) != afterCols.at(x, y);
    EXPECT_EQ(moved, 0u) << n;
    EXPECT_EQ(g.rows[0], 0);
    EXPECT_EQ(g.rows[2], firstRow);
    EXPECT_EQ(g.cols[1], firstCol);
    EXPECT_EQ(repaintUnlikeAFullPaint(ctx), 0u) << n;
  }
}
