// The rasteriser on documents built with the converter's shape makers: sizes at
// several resolutions, colours, fills (solid, percentage, gradients), strokes,
// holes, shadows, and the fill-map numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "cmaps.h"
#include "commandoutput.h"
#include "cvtcmap.h"
#include "docfixture.h"
#include "imgfixture.h"  // parsePnm
#include "imgglom.h"
#include "imgpath.h"
#include "imgraster.h"
#include "imgse.h"
#include "imgtext.h"
#include "cvt_text.h"
#include "cvtprim.h"
#include "cvtdisplay.h"
#include "kvtext.h"
#include "sereader.h"

namespace {

class RasterTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    mlKvColormap(&ge);
    st->dataDir = KV_SUITE_DATA;
    red = mlLoadCmapEntry(&ge, 0, "rastred", 0, 0, 255, 255, 0, 0);
    blue = mlLoadCmapEntry(&ge, 0, "rastblue", 0, 255, 255, 0, 0, 0);
    white = mlLoadCmapEntry(&ge, 0, "rastwhite", 0, 0, 0, 0, 0, 0);
    clear = mlLoadCmapEntry(&ge, 0, "rastclear", 0, 0, 0, 0, 0, 1);
  }
  void TearDown() override {
    if (out) disposeThing(&ge, out, 1);
    DocTest::TearDown();
  }
  // The attributes the next shape gets: a fill (kind, index, colours) and a line.
  void attrs(int fillKind, int fillIndex, int fg, int bg, int lineFg, int width) {
    cvtInitAttrs(&ge, &st->curAttrs);
    int32_t* w = st->curAttrs.w;
    w[TA_FILL_TYPE] = fillKind;
    w[TA_FILL_PAT] = fillIndex;
    w[TA_FILL_FG] = fg;
    w[TA_FILL_BG] = bg;
    w[TA_LINE_TYPE] = 5;
    w[TA_LINE_PAT] = 1000;
    w[TA_LINE_FG] = lineFg;
    w[TA_LINE_BG] = lineFg;
    w[TA_THICKNESS] = width;
    w[TA_STYLE] = 0;
    w[TA_SHADOW_TYPE] = 0;
  }
  // A blue shadow of the kind for the next shape, offset down and right.
  void shadow(int kind, int offset) {
    int32_t* w = st->curAttrs.w;
    w[TA_SHADOW_TYPE] = kind;
    w[TA_SHADOW_COLOR] = blue;
    w[TA_SHADOW_X] = w[TA_SHADOW_Y] = offset;
  }
  // A second, inner path (a square in page mils) on the polygon just made: its hole.
  bool addHole(int left, int top, int right, int bottom) {
    thing* t = st->curPart;
    path* grown = static_cast<path*>(regloc(&ge, t->paths, sizeof(path) * 2));
    if (!grown) return false;
    t->paths = grown;
    auto* inner = static_cast<Point*>(gloc(&ge, sizeof(Point) * 5));
    const Point hole[5] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    for (int i = 0; i < 5; i++) inner[i] = Point{hole[i].x + o().x, hole[i].y + o().y};
    t->paths[1] = path{5, 0, inner, nullptr};
    t->npaths = 2;
    return true;
  }
  // Renders the page's paint list at the resolution.
  ImageData* render(int dpi) {
    st->xRes = st->yRes = dpi;
    st->imgDepth = 24;
    int status = -1;
    out = do_digitize_drawing(&ge, st, ge.paintList, &status, nullptr);
    EXPECT_EQ(status, 0);
    return out ? static_cast<ImageData*>(out->data) : nullptr;
  }
  uint32_t at(const ImageData* im, int x, int y) {
    const uint8_t* p = im->pixels + y * im->rowBytes + 3 * x;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  }
  bool painted(const ImageData* im, int x, int y) {
    return im->mask[y * im->maskRowBytes + x / 8] & (0x80 >> (x % 8));
  }
  // ImageMagick's drawing of the MVG commands on a white page of the raster's size.
  Rgb peerDrawing(const ImageData* im, const std::string& draw, const std::string& options) {
    Rgb peer = parsePnm(CommandOutput("convert -size " + std::to_string(im->width) + "x" +
                                      std::to_string(im->height) + " xc:white +antialias " + options + " -draw \"" +
                                      draw + "\" -depth 8 ppm:-"));
    EXPECT_EQ(peer.width, im->width);
    EXPECT_EQ(peer.height, im->height);
    return peer;
  }
  static uint32_t rgbAt(const Rgb& peer, int x, int y) {
    const uint8_t* p = &peer.px[size_t(3 * (y * peer.width + x))];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  }
  // Draws the MVG commands with imagemagick on a white page of the raster's size and
  // counts the pixels that differ away from the peer's colour changes (within two
  // pixels of one the two trace edges by different rules); *boundary gets the rest.
  int differencesInside(const ImageData* im, const std::string& draw, int* boundary,
                        const std::string& options = "") {
    const Rgb peer = peerDrawing(im, draw, options);
    if (peer.width != im->width || peer.height != im->height) return -1;
    auto peerAt = [&](int x, int y) { return rgbAt(peer, x, y); };
    int inner = 0;
    *boundary = 0;
    for (int y = 0; y < im->height; y++)
      for (int x = 0; x < im->width; x++) {
        if (at(im, x, y) == peerAt(x, y)) continue;
        bool edge = false;
        for (int dy = -2; dy <= 2; dy++)
          for (int dx = -2; dx <= 2; dx++) {
            const int nx = x + dx, ny = y + dy;
            const bool in = nx >= 0 && ny >= 0 && nx < im->width && ny < im->height;
            if ((in ? peerAt(nx, ny) : 0xFFFFFFu) != peerAt(x, y)) edge = true;
          }
        (edge ? *boundary : inner)++;
      }
    return inner;
  }
  // Opens the display for the fonts and makes a 24-point text box: 0 and its extent,
  // else the exit status of what failed.
  int textBox(const char* text, Extent* box) {
    CvtDisplay cvt;
    cvt.displayName = std::getenv("DISPLAY");
    cvt.haveDisplayName = true;
    cvt.suiteDir = KV_TEXTFONTS_SUITE;
    if (cvtInitFonts(&cvt) != 0) return 10;
    st->textScale = st->vertFieldScale = 1;
    if (CvtText(&ge, st, {500, 500}, "Times", 240000, 0, 0, 0, 0, -1, text) != 0) return 12;
    *box = st->curPart->extent;
    return 0;
  }
  int red = 0, blue = 0, white = 0, clear = 0;
  thing* out = nullptr;
};

constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;

}  // namespace

TEST_F(RasterTest, ValidatedResolutions) {
  const struct {
    int given, valid;
  } cases[] = {{0, 75}, {-3, 75}, {10, 18}, {18, 18}, {100, 100}, {2400, 2400}, {5000, 2400}};
  for (auto c : cases) {
    st->xRes = st->yRes = c.given;
    cvt_validate_res(st);
    EXPECT_EQ(st->xRes, c.valid) << c.given;
    EXPECT_EQ(st->yRes, c.valid);
  }
}

TEST_F(RasterTest, SquareFillsItsPixelsAtTwoResolutions) {
  attrs(5, 1000, red, red, blue, 0);
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 1000, 1000), 0);
  for (int dpi : {75, 300}) {
    ImageData* im = render(dpi);
    ASSERT_NE(im, nullptr);
    EXPECT_NEAR(im->width, dpi, 1);
    EXPECT_NEAR(im->height, dpi, 1);
    EXPECT_EQ(at(im, dpi / 2, dpi / 2), kRed);
    EXPECT_TRUE(painted(im, dpi / 2, dpi / 2));
    EXPECT_EQ(at(im, 1, 1), kRed);
    cvtAddToPaintList(&ge, nullptr, -1);
    disposeThing(&ge, out, 1);
    out = nullptr;
  }
}

TEST_F(RasterTest, WhiteIsKeptApartFromTheBackground) {
  attrs(5, 1000, white, white, white, 0);
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 500, 500), 0);
  attrs(5, 1000, clear, clear, clear, 0);
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 2000, 2000), 0);  // transparent: paints nothing
  ImageData* im = render(100);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(at(im, 10, 10), 0xFEFEFEu);
  EXPECT_TRUE(painted(im, 10, 10));
  EXPECT_EQ(at(im, 150, 150), 0xFFFFFFu);
  EXPECT_FALSE(painted(im, 150, 150));
}

TEST_F(RasterTest, StrokeWidths) {
  // A 10-mil line at 300 dpi is 3 pixels wide, a hairline 1; an unpainted
  // square fixes the raster's corner.
  attrs(0, 0, clear, clear, clear, 0);
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 2000, 2000), 0);
  attrs(0, 0, clear, clear, blue, 10);
  ASSERT_EQ(CvtLine(&ge, st, 0, 500, 2000, 500), 0);
  attrs(0, 0, clear, clear, blue, 1);
  ASSERT_EQ(CvtLine(&ge, st, 0, 1500, 2000, 1500), 0);
  ImageData* im = render(300);
  ASSERT_NE(im, nullptr);
  auto column = [&](int x, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++) n += at(im, x, y) == kBlue;
    return n;
  };
  EXPECT_EQ(column(300, 100, 200), 3);
  EXPECT_EQ(column(300, 400, 500), 1);
}

TEST_F(RasterTest, HoleOfATwoPathPolygonStaysEmpty) {
  attrs(5, 1000, red, red, red, 0);
  const Point outer[5] = {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}, {0, 0}};
  ASSERT_EQ(CvtPoly(&ge, st, outer, 5), 0);
  ASSERT_TRUE(addHole(500, 500, 1500, 1500));
  ImageData* im = render(75);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(at(im, 20, 20), kRed);
  EXPECT_EQ(at(im, 75, 75), 0xFFFFFFu);
  EXPECT_EQ(at(im, 130, 75), kRed);
}

TEST_F(RasterTest, BackShadowIsDrawnBehindEverything) {
  attrs(5, 1000, red, red, red, 0);
  shadow(1, 200);
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 1000, 1000), 0);
  attrs(0, 0, clear, clear, clear, 0);
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 1400, 1400), 0);
  ImageData* im = render(100);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(at(im, 50, 50), kRed);
  EXPECT_EQ(at(im, 110, 110), kBlue);  // the shadow beside the square
  EXPECT_EQ(at(im, 5, 115), 0xFFFFFFu);
}

TEST_F(RasterTest, GradientNumbers) {
  // A linear gradient's last row is (height - 1) / height of the way; a radial
  // one is bg at its centre and fg at the corners.
  st->xRes = st->yRes = 75;
  thing box{};
  box.kind = POLYLINE;
  box.extent = Extent{0, 0, 1000, 1000};
  ASSERT_EQ(init_bmap(&ge, st, &box, nullptr), 0);
  Point square[5] = {{0, 0}, {7, 0}, {7, 7}, {0, 7}, {0, 0}};
  Point* lists[1] = {square};
  const int counts[1] = {5};
  FillPattern fp{};
  fp.fill.foreColor = NamedColor{0, 0, 0, 0, 255, nullptr};    // black
  fp.fill.backColor = NamedColor{0, 0, 0, 0, 0, nullptr};      // white (0xFEFEFE)
  gmap* m = nullptr;
  // The map of a fill kind and index, made afresh.
  auto mapOf = [&](int kind, int index) {
    destroy_fillmap(&ge, st);
    fp.fill.patternKind = kind;
    fp.fill.patternIndex = index;
    EXPECT_EQ(create_gmap(&ge, st, &fp, 1, counts, lists, 0), 1);
    m = st->fillMap;
    return m != nullptr;
  };
  auto grey = [&](int x, int y) { return m->data[y * m->rowBytes + 3 * x]; };
  ASSERT_TRUE(mapOf(2, 0));
  ASSERT_EQ(m->height, 8);
  EXPECT_EQ(grey(3, 0), 0xFE);
  EXPECT_EQ(grey(3, 7), 0xFE - int(7.0 * 0xFE / 8 + 0.5));
  ASSERT_TRUE(mapOf(3, 0));
  EXPECT_EQ(grey(4, 4), 0xFE);
  EXPECT_EQ(grey(0, 0), 0);
  // Axial: bg at both ends, fg at the peak.
  ASSERT_TRUE(mapOf(6, 0));
  EXPECT_EQ(grey(2, 4), 0);
  EXPECT_EQ(grey(2, 0), 0xFE);
  // A 50 % pattern paints half its pixels in fg.
  ASSERT_TRUE(mapOf(5, 500));
  int dark = 0;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) dark += grey(x, y) == 0;
  EXPECT_EQ(dark, 32);
  destroy_fillmap(&ge, st);
  free_bmap(&ge, st);
  EXPECT_EQ(di_extract_angle(0, 0, 10, 0), 0.0);
  EXPECT_NEAR(di_extract_angle(0, 0, 0, 10), M_PI / 2, 1e-9);
  EXPECT_NEAR(di_extract_angle(0, 0, 0, -10), 3 * M_PI / 2, 1e-9);
}

TEST_F(RasterTest, NothingInsideTheClipGivesNoPicture) {
  attrs(5, 1000, red, red, red, 0);
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 100, 100), 0);
  const Extent far{5000, 5000, 6000, 6000};
  int status = 0;
  EXPECT_EQ(do_digitize_drawing(&ge, st, ge.paintList, &status, &far), nullptr);
  EXPECT_EQ(status, 1);
  thing* obj = digitizeDrawingObject(&ge, st, ge.paintList, nullptr, 0);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(static_cast<ImageData*>(obj->data)->width, 8);  // 101 mils at 75 dpi
  disposeThing(&ge, obj, 1);
}

// The same shapes drawn by ImageMagick without antialiasing: the pictures differ
// only on pixels at a colour boundary of ImageMagick's picture.
TEST_F(RasterTest, ShapesMatchImageMagickBesideTheirBoundaries) {
  const int green = mlLoadCmapEntry(&ge, 0, "rastgreen", 0, 255, 0, 255, 0, 0);
  attrs(5, 1000, red, red, red, 0);
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 1000, 600), 0);
  attrs(5, 1000, blue, blue, blue, 0);
  ASSERT_EQ(CvtEllipse(&ge, st, Point{1500, 1000}, 800, 600, 0, 3600), 0);
  attrs(5, 1000, green, green, green, 0);
  const Point outer[5] = {{200, 1200}, {1000, 1200}, {1000, 2000}, {200, 2000}, {200, 1200}};
  ASSERT_EQ(CvtPoly(&ge, st, outer, 5), 0);
  ASSERT_TRUE(addHole(400, 1400, 800, 1800));
  for (int dpi : {75, 300}) {
    ImageData* im = render(dpi);
    ASSERT_NE(im, nullptr);
    auto px = [&](int mils) { return int(mils * dpi / 1000.0 + 0.5); };
    char draw[1024];
    std::snprintf(draw, sizeof draw,
                  "fill red rectangle %d,%d %d,%d fill blue ellipse %d,%d %d,%d 0,360 "
                  "fill lime fill-rule evenodd path 'M %d,%d L %d,%d L %d,%d L %d,%d Z M %d,%d L %d,%d L %d,%d L %d,%d Z'",
                  px(0), px(0), px(1000), px(600) - 1, px(1500), px(1000), px(400), px(300), px(200), px(1200),
                  px(1000), px(1200), px(1000), px(2000), px(200), px(2000), px(400), px(1400), px(800), px(1400),
                  px(800), px(1800), px(400), px(1800));
    int boundary = 0;
    const int inside = differencesInside(im, draw, &boundary);
    EXPECT_EQ(inside, 0) << dpi << " dpi, " << boundary << " boundary pixels differ";
    disposeThing(&ge, out, 1);
    out = nullptr;
  }
}

// Local shadows under their thing, and the embossed one's washed-out counter shadow
// on the other side, drawn by ImageMagick as rectangles in the same colours.
TEST_F(RasterTest, LocalAndEmbossedShadowsMatchImageMagick) {
  attrs(0, 0, clear, clear, clear, 0);
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 3000, 1600), 0);  // fixes the raster's origin at the page's
  for (int kind : {2, 4}) {
    attrs(5, 1000, red, red, red, 0);
    shadow(kind, 200);
    const int left = kind == 2 ? 300 : 1700;
    ASSERT_EQ(CvtRect(&ge, st, left, 300, left + 1000, 1300), 0);
  }
  for (int dpi : {75, 300}) {
    ImageData* im = render(dpi);
    ASSERT_NE(im, nullptr);
    auto px = [&](int mils) { return int(mils * dpi / 1000.0 + 0.5); };
    // The counter shadow's washed-out blue, read where only it lies.
    const uint32_t wash = at(im, px(1600), px(200));
    EXPECT_NE(wash, kBlue);
    EXPECT_NE(wash, 0xFFFFFFu);
    char washName[8];
    std::snprintf(washName, sizeof washName, "#%02X%02X%02X", wash & 0xFF, wash >> 8 & 0xFF, wash >> 16 & 0xFF);
    std::string draw;
    auto rect = [&](const char* colour, int x0, int y0, int x1, int y1) {
      char r[128];
      std::snprintf(r, sizeof r, "fill %s rectangle %d,%d %d,%d ", colour, px(x0), px(y0), px(x1) - 1, px(y1) - 1);
      draw += r;
    };
    rect("blue", 500, 500, 1500, 1500);
    rect("red", 300, 300, 1300, 1300);
    rect("blue", 1900, 500, 2900, 1500);
    rect(washName, 1500, 100, 2500, 1100);
    rect("red", 1700, 300, 2700, 1300);
    int boundary = 0;
    EXPECT_EQ(differencesInside(im, draw, &boundary), 0) << dpi << " dpi, " << boundary << " boundary pixels differ";
    disposeThing(&ge, out, 1);
    out = nullptr;
  }
}

// A pattern and a percentage fill tiled from their shape's corner, and a dashed line
// whose dashes follow x + y, against ImageMagick tiling the same bits and dashing the
// same line.
TEST_F(RasterTest, FillPatternsAndDashesMatchImageMagick) {
  const int percentId = percentPatternId(500);
  const struct {
    int kind, index, id, left;  // a pattern word names the pattern id one above its index
    const char* peer;
    const char* ink;
  } fills[] = {{0, 4, 4, 200, "red", "\xff\x00\x00"}, {5, 500, percentId, 1500, "blue", "\x00\x00\xff"}};
  attrs(0, 0, clear, clear, clear, 0);
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 3000, 1600), 0);  // fixes the raster's origin at the page's
  for (const auto& f : fills) {
    attrs(f.kind, f.index, f.left == 200 ? red : blue, white, clear, 0);
    ASSERT_EQ(CvtRect(&ge, st, f.left, 200, f.left + 1000, 1000), 0);
  }
  attrs(0, 0, clear, clear, red, 1);
  taSet(st->curAttrs, TA_STYLE, 1);  // 8 on, 4 off
  ASSERT_EQ(CvtLine(&ge, st, 200, 1300, 2800, 1300), 0);
  // The patterns' bits as the raster holds them, written as tiles in the fills' colours.
  st->xRes = st->yRes = 75;
  thing box{};
  box.kind = POLYLINE;
  box.extent = Extent{0, 0, 1000, 1000};
  ASSERT_EQ(init_bmap(&ge, st, &box, nullptr), 0);
  std::vector<std::string> tiles;
  std::vector<Point> tileSizes;
  for (const auto& f : fills) {
    const int at = getPatternById(&ge, st, f.id);
    ASSERT_GE(at, 0) << f.id;
    const BitPattern& b = st->raster->patterns[at];
    tileSizes.push_back({b.width, b.height});
    std::string ppm = "P6\n" + std::to_string(b.width) + " " + std::to_string(b.height) + "\n255\n";
    for (int y = 0; y < b.height; y++)
      for (int x = 0; x < b.width; x++)
        ppm.append(b.bits[y * b.rowBytes + x / 8] & (0x80 >> (x % 8)) ? f.ink : "\xfe\xfe\xfe", 3);
    char file[] = "/tmp/rasttileXXXXXX.ppm";
    const int fd = mkstemps(file, 4);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, ppm.data(), ppm.size()), ssize_t(ppm.size()));
    close(fd);
    tiles.push_back(file);
  }
  free_bmap(&ge, st);
  for (int dpi : {75, 300}) {
    ImageData* im = render(dpi);
    ASSERT_NE(im, nullptr);
    auto px = [&](int mils) { return int(mils * dpi / 1000.0 + 0.5); };
    // ImageMagick tiles a picture of each fill's size from its corner, placed there.
    std::string draw;
    for (size_t i = 0; i < tiles.size(); i++) {
      const int x0 = px(fills[i].left), y0 = px(200), w = px(fills[i].left + 1000) - x0 + 1, h = px(1000) - y0 + 1;
      const std::string filled = tiles[i] + ".fill.ppm";
      CommandOutput("convert -size " + std::to_string(w) + "x" + std::to_string(h) + " tile:" + tiles[i] + " " + filled);
      draw += "image over " + std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(w) + "," +
              std::to_string(h) + " '" + filled + "' ";
    }
    const int y = px(1300);
    char line[256];
    std::snprintf(line, sizeof line, "fill none stroke red stroke-dasharray 8 4 stroke-dashoffset %d line %d,%d %d,%d",
                  (px(200) + y) % 12, px(200), y, px(2800), y);
    int boundary = 0;
    draw += line;
    EXPECT_EQ(differencesInside(im, draw, &boundary), 0) << dpi << " dpi, " << boundary << " boundary pixels differ";
    // Every pixel of a pattern is beside a colour change: inside the fills and along
    // the line the two pictures are the same pixel for pixel.
    const Rgb peer = peerDrawing(im, draw, "");
    ASSERT_EQ(peer.width, im->width);
    for (const auto& f : fills) {
      int differ = 0;
      for (int yy = px(200) + 2; yy < px(1000) - 2; yy++)
        for (int x = px(f.left) + 2; x < px(f.left + 1000) - 2; x++) differ += at(im, x, yy) != rgbAt(peer, x, yy);
      EXPECT_EQ(differ, 0) << dpi << " dpi, fill " << f.peer;
    }
    int dashDiffer = 0;
    for (int x = px(200) + 2; x < px(2800) - 2; x++) dashDiffer += at(im, x, y) != rgbAt(peer, x, y);
    EXPECT_EQ(dashDiffer, 0) << dpi << " dpi";
    disposeThing(&ge, out, 1);
    out = nullptr;
  }
  for (const std::string& t : tiles) {
    unlink(t.c_str());
    unlink((t + ".fill.ppm").c_str());
  }
}

// Gradients from the background colour (at the top; at the centre) towards the
// foreground (at the bottom; at the corners), beside ImageMagick's gradients of the
// same colours, within some steps of the ramp: the linear ramp stops a step short of
// the foreground, and the radial one truncates its distances and its radius and
// centres itself half a pixel away from ImageMagick.
TEST_F(RasterTest, GradientsMatchImageMagickWithinSomeSteps) {
  const struct {
    int kind;
    const char* peer;
    int steps;
  } cases[] = {{2, "gradient:blue-red", 1}, {3, "-define gradient:extent=diagonal radial-gradient:blue-red", 4}};
  for (const auto& g : cases) {
    attrs(g.kind, 0, red, blue, clear, 0);
    ASSERT_EQ(CvtRect(&ge, st, 0, 0, 1000, 1000), 0);
    for (int dpi : {75, 300}) {
      ImageData* im = render(dpi);
      ASSERT_NE(im, nullptr);
      const Rgb peer = parsePnm(CommandOutput("convert -size " + std::to_string(im->width) + "x" +
                                              std::to_string(im->height) + " " + g.peer + " -depth 8 ppm:-"));
      ASSERT_EQ(peer.width, im->width);
      ASSERT_EQ(peer.height, im->height);
      const int allowed = g.steps * 255 / im->height + 2;  // and each side's rounding
      int worst = 0, inked = 0;
      for (int y = 0; y < im->height; y++)
        for (int x = 0; x < im->width; x++)
          for (int c = 0; c < 24 && painted(im, x, y); c += 8, inked += c == 24)
            worst = std::max(worst, std::abs(int(at(im, x, y) >> c & 255) - int(rgbAt(peer, x, y) >> c & 255)));
      EXPECT_LE(worst, allowed) << "kind " << g.kind << " at " << dpi << " dpi";
      EXPECT_GE(inked, (im->width - 1) * (im->height - 1)) << dpi << " dpi";
      disposeThing(&ge, out, 1);
      out = nullptr;
    }
  }
}

// The drawing written as a native graphics document and read back by the codec
// rasterises to the same pixels as the drawing it was written from, with a shape of
// every kind: fills (solid, pattern, percentage, gradients), a hole, shadows, arrow
// heads and markers, dashes, an 8-bit image and, with a display, a text box.
TEST_F(RasterTest, DrawingReadFromItsDocumentRastersTheSame) {
  // 0, or the step that failed; run in a process of its own when it holds text.
  auto body = [&](bool withText) -> int {
    Extent box{};
    if (withText && textBox("Kept", &box) != 0) return 10;
    attrs(5, 1000, red, red, red, 0);
    if (CvtRect(&ge, st, 0, 0, 1000, 600) != 0) return 11;
    attrs(5, 1000, blue, blue, red, 10);
    if (CvtEllipse(&ge, st, Point{1500, 1000}, 800, 600, 0, 3600) != 0) return 11;
    attrs(5, 875, red, white, blue, 0);
    shadow(3, 100);
    if (CvtRect(&ge, st, 300, 1200, 1100, 2000) != 0) return 11;
    attrs(0, 3, red, white, blue, 1);  // a built-in pattern
    if (CvtRect(&ge, st, 2400, 1900, 3400, 2600) != 0) return 11;
    attrs(2, 0, red, blue, blue, 0);  // linear gradient
    shadow(1, 80);
    if (CvtRect(&ge, st, 3600, 200, 4400, 1000) != 0) return 11;
    attrs(3, 0, red, blue, blue, 0);  // radial gradient
    if (CvtEllipse(&ge, st, Point{4000, 1800}, 400, 400, 0, 3600) != 0) return 11;
    attrs(5, 1000, blue, blue, red, 0);
    shadow(4, 60);
    const Point outer[5] = {{200, 2400}, {1400, 2400}, {1400, 3400}, {200, 3400}, {200, 2400}};
    if (CvtPoly(&ge, st, outer, 5) != 0) return 11;
    if (!addHole(500, 2700, 1100, 3100)) return 11;
    attrs(0, 0, red, clear, blue, 10);
    taSet(st->curAttrs, TA_MARKER, 1);
    taSet(st->curAttrs, TA_L_ARROW, 1);
    taSet(st->curAttrs, TA_R_ARROW, 1);
    const Point open[4] = {{2000, 200}, {2600, 400}, {2200, 900}, {2800, 1500}};
    if (CvtPoly(&ge, st, open, 4) != 0) return 11;
    attrs(0, 0, clear, clear, red, 10);
    taSet(st->curAttrs, TA_STYLE, 1);
    if (CvtLine(&ge, st, 1600, 3600, 4400, 3600) != 0) return 11;
    st->xRes = st->yRes = 75;
    st->imgWidth = st->imgHeight = 30;
    st->imgDepth = 8;
    thing* pic = CvtImageThing(&ge, st, 8, 2000, 2800);
    if (!pic) return 11;
    auto* im8 = static_cast<ImageData*>(pic->data);
    const int r8 = mlLoadCmapEntry(&ge, im8->cmapNumber, "imgred", 0, 0, 255, 255, 0, 0);
    const int b8 = mlLoadCmapEntry(&ge, im8->cmapNumber, "imgblue", 0, 255, 255, 0, 0, 0);
    for (int r = 0; r < 30; r++)
      for (int c = 0; c < 30; c++) im8->pixels[r * im8->rowBytes + c] = uint8_t((r / 10 + c / 10) % 2 ? b8 : r8);
    attrs(0, 0, clear, clear, clear, 0);
    pic->attr = st->curAttrs;
    const int shapes = count();
    std::vector<std::string> before;
    for (int dpi : {75, 300}) {
      ImageData* im = render(dpi);
      if (!im) return 12;
      before.emplace_back(reinterpret_cast<const char*>(im->pixels), size_t(im->rowBytes) * im->height);
      // The dashed line has ink and gaps along it.
      const int y = (3600 - ge.paintList->extent.top + o().y) * dpi / 1000;
      int ink = 0;
      for (int x = 1700 * dpi / 1000; x < 4300 * dpi / 1000; x++) ink += at(im, x, y) == kRed;
      if (ink == 0 || ink > 2500 * dpi / 1000) return 13;
      disposeThing(&ge, out, 1);
      out = nullptr;
    }
    const std::string doc = writeDocument();
    std::string errors;
    if (readFresh(doc, errors) != 0) {
      std::fprintf(stderr, "read: %s\n", errors.c_str());
      return 14;
    }
    st->dataDir = KV_SUITE_DATA;
    if (count() != shapes) return 15;
    size_t i = 0;
    for (int dpi : {75, 300}) {
      ImageData* im = render(dpi);
      if (!im) return 16;
      if (before[i++] != std::string(reinterpret_cast<const char*>(im->pixels), size_t(im->rowBytes) * im->height)) {
        std::fprintf(stderr, "%d dpi: the pixels differ\n", dpi);
        return 17;
      }
      disposeThing(&ge, out, 1);
      out = nullptr;
    }
    return 0;
  };
  if (!std::getenv("DISPLAY")) {
    EXPECT_EQ(body(false), 0);
    return;
  }
  // Not a death test: the document reader captures the standard error itself.
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(body(true));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The things of a drawing written into the SE stream with the path attributes made
// from their own attributes, as printing writes them, and read back: each path's
// points, the fill kind and value, the dash style and the line width.
TEST_F(RasterTest, DrawingThingsReadBackFromTheSeStream) {
  attrs(0, 4, red, white, blue, 10);  // pattern word 4
  const Point outer[5] = {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}, {0, 0}};
  ASSERT_EQ(CvtPoly(&ge, st, outer, 5), 0);
  ASSERT_TRUE(addHole(500, 500, 1500, 1500));
  attrs(5, 875, red, white, blue, 0);
  ASSERT_EQ(CvtRect(&ge, st, 300, 1200, 1100, 2000), 0);
  attrs(2, 0, red, blue, blue, 0);
  ASSERT_EQ(CvtRect(&ge, st, 3600, 200, 4400, 1000), 0);
  attrs(0, 0, clear, clear, red, 20);
  taSet(st->curAttrs, TA_STYLE, 3);
  ASSERT_EQ(CvtLine(&ge, st, 1600, 3600, 4400, 3600), 0);
  char file[] = "/tmp/rastseXXXXXX";
  const int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(SEinit(file), 0);
  const int32_t clip[4] = {0, 0, 8500, 11000};
  for (int i = 0; i < count(); i++) {
    thing* t = member(i);
    FillPattern fp;
    gsetPathAttrFromAttr(&ge, &t->attr, &fp);
    kv_se_pline(nullptr, t->npaths, &fp, t->paths, clip, nullptr);
    for (NamedColor* c : {&fp.fill.foreColor, &fp.fill.backColor, &fp.line.foreColor, &fp.line.backColor, &fp.shadowColor})
      std::free(c->name);  // the record's copies of the colours' names
  }
  ASSERT_EQ(SEterm(), 0);
  SeReader r(readWhole(file));
  unlink(file);
  r.raw(kSePreludeSize);
  const struct {
    size_t paths;
    int filled, kind, value, style, width;
  } want[] = {{2, 1, 0, 3, 0, 10}, {1, 1, 5, 875, 0, 0}, {1, 1, 2, 0, 0, 0}, {1, 0, 0, -1, 3, 20}};
  ASSERT_EQ(count(), 4);
  for (int i = 0; i < 4; i++) {
    const thing* t = member(i);
    ASSERT_EQ(r.word(), kSePolyline) << i;
    const auto ps = r.paths();
    ASSERT_EQ(ps.size(), want[i].paths) << i;
    for (size_t k = 0; k < ps.size(); k++) {
      ASSERT_EQ(ps[k][0], t->paths[k].npts) << i;
      for (int j = 0; j < t->paths[k].npts; j++) {
        EXPECT_EQ(ps[k][size_t(1 + 2 * j)], t->paths[k].pts[j].x) << i;
        EXPECT_EQ(ps[k][size_t(2 + 2 * j)], t->paths[k].pts[j].y) << i;
      }
    }
    const std::vector<int> a = r.attrs();
    EXPECT_EQ(a[0], want[i].filled) << i;
    EXPECT_EQ(a[1], want[i].kind) << i;
    EXPECT_EQ(a[2], want[i].value) << i;
    EXPECT_EQ(a[12], want[i].style) << i;
    EXPECT_EQ(a[13], want[i].width) << i;
    EXPECT_EQ(r.rect(), (std::vector<int32_t>{0, 0, 8500, 11000}));
    EXPECT_EQ(r.word(), 0);  // no further paths
    r.end();
  }
  r.streamEnd();
}

TEST_F(RasterTest, ArrowHeadsAreAtLeast180Mils) {
  Point pts[2] = {{0, 0}, {1000, 0}};
  path line{2, 0, pts, nullptr};
  int info[5];
  ASSERT_EQ(digitizeCalcArrow(&line, -1, info, 40), 1);
  EXPECT_EQ(pts[1].x, 960);  // pulled back
  EXPECT_EQ((std::vector<int>(info, info + 5)), (std::vector<int>{1000, 0, 1000, 0, 1000}));
  path head{};
  digitizeCalcArrowPoints(&ge, info, 0 + 180, 0, &head);
  ASSERT_EQ(head.npts, 4);
  EXPECT_EQ(head.pts[1].x, 1000);                  // the tip
  EXPECT_EQ(1000 - head.pts[0].x, 180);            // the base behind it
  EXPECT_EQ(head.pts[0].y, -head.pts[2].y);
  std::free(head.pts);
  // Every point within the square root of 1000 mils of the tip: no direction.
  Point close[3] = {{0, 0}, {10, 10}, {20, 20}};
  path degenerate{3, 0, close, nullptr};
  EXPECT_EQ(digitizeCalcArrow(&degenerate, 1, info, 40), 0);
  int sx, sy;
  markerSize(-4, &sx, &sy);
  EXPECT_EQ(sx, 8);
  EXPECT_EQ(sy, 10);
}

TEST_F(RasterTest, MarkersSkipTheVerticesUnderArrows) {
  for (bool arrows : {false, true}) {
    attrs(0, 0, clear, clear, clear, 0);
    ASSERT_EQ(CvtRect(&ge, st, 0, 0, 3000, 1000), 0);
    attrs(0, 0, red, clear, blue, 10);
    taSet(st->curAttrs, TA_MARKER, 1);
    if (arrows) {
      taSet(st->curAttrs, TA_L_ARROW, 1);
      taSet(st->curAttrs, TA_R_ARROW, 1);
    }
    const Point pts[3] = {{500, 500}, {1500, 500}, {2500, 500}};
    ASSERT_EQ(CvtPoly(&ge, st, pts, 3), 0);
    ImageData* im = render(300);
    ASSERT_NE(im, nullptr);
    // The square markers' outlines (in the fill colour) below the line, near each
    // vertex (the vertices under arrows pulled back by the heads).
    for (int v = 0; v < 3; v++) {
      int marks = 0;
      for (int x = (pts[v].x - 100) * 3 / 10; x < (pts[v].x + 100) * 3 / 10; x++) marks += at(im, x, 165) == kRed;
      EXPECT_EQ(marks > 0, !arrows || v == 1) << arrows << " vertex " << v;
    }
    EXPECT_EQ(at(im, 300, 150), kBlue);  // the line itself
    disposeThing(&ge, out, 1);
    out = nullptr;
    mlFreeDocument(&ge);
    ResetGEstate(&ge);
    ASSERT_NE(cvtAppendPage(&ge, st, &ge.defAttr), nullptr);
    mlKvColormap(&ge);
    red = mlLoadCmapEntry(&ge, 0, "rastred", 0, 0, 255, 255, 0, 0);
    blue = mlLoadCmapEntry(&ge, 0, "rastblue", 0, 255, 255, 0, 0, 0);
    clear = mlLoadCmapEntry(&ge, 0, "rastclear", 0, 0, 0, 0, 0, 1);
  }
}

// Images of 75 x 75 pixels (an inch at 75 dpi) in 25-pixel checks: copied unscaled,
// mirrored by their frame, and resampled at twice their resolution.
TEST_F(RasterTest, ImagesCopiedMirroredAndScaled) {
  st->xRes = st->yRes = 75;
  st->imgWidth = st->imgHeight = 75;
  thing* t = CvtImageThing(&ge, st, 8, 0, 0);
  ASSERT_NE(t, nullptr);
  auto* im = static_cast<ImageData*>(t->data);
  const int map = im->cmapNumber;
  const int r8 = mlLoadCmapEntry(&ge, map, "imgred", 0, 0, 255, 255, 0, 0);
  const int b8 = mlLoadCmapEntry(&ge, map, "imgblue", 0, 255, 255, 0, 0, 0);
  for (int r = 0; r < 75; r++)
    for (int c = 0; c < 75; c++) im->pixels[r * im->rowBytes + c] = uint8_t(c < 25 && r < 25 ? b8 : r8);
  attrs(0, 0, clear, clear, clear, 0);
  t->attr = st->curAttrs;
  ImageData* out8 = render(75);
  ASSERT_NE(out8, nullptr);
  EXPECT_EQ(out8->width, 75);
  EXPECT_EQ(at(out8, 5, 5), kBlue);
  EXPECT_EQ(at(out8, 70, 5), kRed);
  disposeThing(&ge, out, 1);
  out = nullptr;
  // Corner 1 left of corner 0: mirrored left to right.
  Point* c = im->corners.pts;
  std::swap(c[0].x, c[1].x);
  std::swap(c[2].x, c[3].x);
  c[4] = c[0];
  ImageData* mirrored = render(75);
  ASSERT_NE(mirrored, nullptr);
  EXPECT_EQ(at(mirrored, 5, 5), kRed);
  EXPECT_EQ(at(mirrored, 70, 5), kBlue);
  disposeThing(&ge, out, 1);
  out = nullptr;
  std::swap(c[0].x, c[1].x);
  std::swap(c[2].x, c[3].x);
  c[4] = c[0];
  // At 150 dpi every source pixel covers two by two.
  ImageData* scaled = render(150);
  ASSERT_NE(scaled, nullptr);
  EXPECT_NEAR(scaled->width, 150, 1);
  EXPECT_EQ(at(scaled, 45, 45), kBlue);
  EXPECT_EQ(at(scaled, 55, 45), kRed);
  EXPECT_EQ(at(scaled, 140, 140), kRed);
}

// A 24-bit picture, unscaled at 75 dpi and each pixel four by four at 300, against
// ImageMagick composing the same pixels (written as a PPM) without filtering.
TEST_F(RasterTest, TrueColourImageMatchesImageMagick) {
  st->xRes = st->yRes = 75;
  st->imgWidth = 30;
  st->imgHeight = 20;
  st->imgDepth = 24;
  thing* t = CvtImageThing(&ge, st, 24, 0, 0);
  ASSERT_NE(t, nullptr);
  auto* im = static_cast<ImageData*>(t->data);
  std::string ppm = "P6\n30 20\n255\n";
  for (int r = 0; r < 20; r++)
    for (int c = 0; c < 30; c++) {
      uint8_t* p = im->pixels + r * im->rowBytes + 3 * c;
      p[0] = uint8_t(c * 8);
      p[1] = uint8_t(r * 12);
      p[2] = uint8_t((c + r) % 2 ? 200 : 40);
      ppm.append(reinterpret_cast<const char*>(p), 3);
    }
  attrs(0, 0, clear, clear, clear, 0);
  t->attr = st->curAttrs;
  char file[] = "/tmp/rastimgXXXXXX.ppm";
  const int fd = mkstemps(file, 4);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, ppm.data(), ppm.size()), ssize_t(ppm.size()));
  close(fd);
  for (int dpi : {75, 300}) {
    ImageData* got = render(dpi);
    ASSERT_NE(got, nullptr);
    const int k = dpi / 75;
    EXPECT_EQ(got->width, 30 * k);
    EXPECT_EQ(got->height, 20 * k);
    const std::string draw = "image over 0,0 " + std::to_string(30 * k) + "," + std::to_string(20 * k) + " '" + file +
                             "'";
    int boundary = 0;
    EXPECT_EQ(differencesInside(got, draw, &boundary, "-filter point"), 0) << dpi << " dpi";
    EXPECT_EQ(boundary, 0) << dpi << " dpi";
    disposeThing(&ge, out, 1);
    out = nullptr;
  }
  unlink(file);
}

TEST_F(RasterTest, AShapeFarOutsideTheClipNeedsNoHugeMap) {
  attrs(5, 1000, red, red, red, 0);
  const Point far[4] = {{0, 0}, {1000, 0}, {-200000000, 1000}, {0, 0}};
  ASSERT_EQ(CvtPoly(&ge, st, far, 4), 0);
  attrs(5, 1000, blue, blue, blue, 0);
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 500, 500), 0);
  const Extent clip{o().x, o().y, o().x + 2000, o().y + 2000};
  st->xRes = st->yRes = 300;
  st->imgDepth = 1;  // a monochrome request is drawn in 24 bits all the same
  int status = -1;
  out = do_digitize_drawing(&ge, st, ge.paintList, &status, &clip);
  ASSERT_EQ(status, 0);
  ImageData* im = static_cast<ImageData*>(out->data);
  EXPECT_LE(im->width, 601);
  EXPECT_EQ(im->depth, 24);
  EXPECT_EQ(at(im, 10, 10), kBlue);
}

// Text boxes need the display's fonts, which the toolkit opens once a process: each
// case runs in a process of its own and answers with its exit status.
TEST_F(RasterTest, TextGlyphsLieInsideTheirBoxAndScaleWithTheResolution) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  auto body = [&]() -> int {
    Extent box;
    if (int failed = textBox("Hello", &box)) return failed;
    int inside[2] = {0, 0};
    const int dpis[2] = {75, 300};
    for (int i = 0; i < 2; i++) {
      ImageData* im = render(dpis[i]);
      if (!im) return 13;
      const int k = dpis[i];
      const int ox = ge.paintList->extent.left, oy = ge.paintList->extent.top;
      for (int y = 0; y < im->height; y++)
        for (int x = 0; x < im->width; x++) {
          if (!painted(im, x, y)) continue;
          const bool in = x >= (box.left - ox) * k / 1000 - 1 && x <= (box.right - ox) * k / 1000 + 1 &&
                          y >= (box.top - oy) * k / 1000 - 1 && y <= (box.bottom - oy) * k / 1000 + 1;
          if (!in) {
            std::fprintf(stderr, "pixel %d,%d at %d dpi outside the box\n", x, y, k);
            return 14;
          }
          if (at(im, x, y) == 0xFFFFFFu) return 15;
          inside[i]++;
        }
      disposeThing(&ge, out, 1);
      out = nullptr;
    }
    std::fprintf(stderr, "glyph pixels %d at 75 dpi, %d at 300 dpi\n", inside[0], inside[1]);
    // Zoom 4000 at 300 dpi: sixteen times the ink, give or take the glyphs' edges.
    if (inside[0] < 20 || inside[1] < 8 * inside[0] || inside[1] > 32 * inside[0]) return 16;
    return 0;
  };
  EXPECT_EXIT(std::exit(body()), testing::ExitedWithCode(0), "");
}

// Glyphs starting right of the raster (the clip ends inside the box) draw nothing
// there and never write past the raster.
TEST_F(RasterTest, TextRightOfTheRasterDrawsNothing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  auto body = [&]() -> int {
    Extent box;
    if (int failed = textBox("Hello world", &box)) return failed;
    const int cut = (box.right - box.left) / 3;
    const Extent clip{box.left - 100, box.top - 100, box.left + cut, box.bottom + 100};
    st->xRes = st->yRes = 75;
    st->imgDepth = 24;
    int status = -1;
    out = do_digitize_drawing(&ge, st, ge.paintList, &status, &clip);
    if (!out || status != 0) return 13;
    auto* im = static_cast<ImageData*>(out->data);
    if (im->width > (cut + 100) * 75 / 1000 + 1) return 14;
    int n = 0;
    for (int y = 0; y < im->height; y++)
      for (int x = 0; x < im->width; x++) n += painted(im, x, y);
    return n > 0 ? 0 : 15;  // the first letters, cut at the clip
  };
  EXPECT_EXIT(std::exit(body()), testing::ExitedWithCode(0), "");
}
