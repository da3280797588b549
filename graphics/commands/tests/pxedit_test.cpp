// The pixel editor on real pictures: netpbm makes the fixtures, the picture opens as
// a pixel-image document, the editor works on every cell at once, and its pixels
// are read back from the document written out and read in again. Flood fill is
// held against python3-pil's, invert against netpbm's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "cvtstate.h"
#include "gedevice.h"
#include "gecmds.h"
#include "gecodec.h"
#include "gedoc.h"
#include "gepxopen.h"
#include "geshell.h"
#include "kgwrite.h"
#include "kvgrdevice.h"
#include "kvtaskmem.h"
#include "kvwindow.h"
#include "pxstate.h"

namespace {

// The test's own directory, removed when the program ends.
std::string tempDir() {
  struct Dir {
    std::string path;
    Dir() {
      char made[] = "/tmp/pxeditXXXXXX";
      path = mkdtemp(made) ? made : "/tmp";
    }
    ~Dir() {
      if (path != "/tmp") std::filesystem::remove_all(path);
    }
  };
  static const Dir dir;
  return dir.path;
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A picture as RGB triples, read from a PPM (P6) that netpbm writes.
struct Rgb {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
};
Rgb readPpm(const std::string& path) {
  Rgb out;
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  f >> magic >> out.w >> out.h >> maxval;
  f.get();
  out.px.resize(size_t(out.w) * size_t(out.h) * 3);
  f.read(reinterpret_cast<char*>(out.px.data()), std::streamsize(out.px.size()));
  return out;
}

// The image thing's pixels as RGB through its colour map (mono: black set bits).
Rgb rgbOf(GE* ge, const thing* t) {
  const auto* im = static_cast<const ImageData*>(t->data);
  Rgb out{im->width, im->height, {}};
  for (int y = 0; y < im->height; y++)
    for (int x = 0; x < im->width; x++) {
      int r = 255, g = 255, b = 255;
      if (im->depth == 1) {
        if ((im->pixels[size_t(y) * size_t(im->rowBytes) + size_t(x >> 3)] >> (7 - (x & 7))) & 1) r = g = b = 0;
      } else {
        const cmap& map = ge->cmaps[im->cmapNumber];
        const NamedColor& e = map.entries[im->pixels[size_t(y) * size_t(im->rowBytes) + size_t(x)]];
        r = 255 - std::min(255, e.cyan + e.black), g = 255 - std::min(255, e.magenta + e.black),
        b = 255 - std::min(255, e.yellow + e.black);
      }
      out.px.insert(out.px.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    }
  return out;
}

thing* imageOf(GE* ge) {
  const GroupData* g = geMembers(ge->paintList);
  return g && g->count == 1 ? g->members[0] : nullptr;
}

class PixelEditor : public ::testing::Test {
 protected:
  static constexpr int kTask = 73;
  void SetUp() override {
    ge = grMainInit(kTask, 0, 1);
    initGE(ge, 1);
    ge->docKind = 1;
  }
  void TearDown() override {
    if (ge->pxState) PXshutDown(ge, ge->pxState, 1);
    grFreeGraphic(ge);
    for (GE* g : others) grFreeGraphic(g);
  }

  // Opens the picture as the document and starts the editor with every cell shown.
  PixedState* open(const std::string& path) {
    GeFileRec& rec = ge->fileRec;
    rec.path = static_cast<char*>(gloc(ge, path.size() + 1));
    std::memcpy(rec.path, path.c_str(), path.size() + 1);
    rec.flags |= 0x40;  // no lock: the fixture is the test's own
    EXPECT_EQ(PXOpenDoc(ge, &rec), 0);
    thing* t = imageOf(ge);
    if (!t) return nullptr;
    EXPECT_EQ(initPixed(ge, t), 1);
    auto* px = static_cast<PixedState*>(ge->pxState);
    px->windowSize[0] = 4000, px->windowSize[1] = 3000;
    calcSubWindows(ge, px);
    initCells(ge, px);
    return px;
  }

  // The document written by the codec and read into a new document.
  GE* writtenAndRead() {
    if (PixedState* px = pxStateOf(ge)) outCells(ge, px);
    auto* st = new CvtState;
    mlInit(ge, st);
    uint8_t* buffer = nullptr;
    int length = -1;
    EXPECT_EQ(grWrite(ge, st, &buffer, &length), 0);
    const std::string path = tempDir() + "/doc" + std::to_string(others.size()) + ".im";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char*>(buffer), length);
    gfree(ge, buffer);
    mlCleanupCvt(ge, st);
    delete st;
    GE* back = grMainInit(kTask, 0, int(others.size()) + 2);
    others.push_back(back);
    initGE(back, 1);
    FILE* f = std::fopen(path.c_str(), "r");
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(GEOpenFile(back, &back->fileRec, f, 0), 0);
    std::fclose(f);
    return back;
  }

  GE* ge = nullptr;
  std::vector<GE*> others;
};

// Netpbm's sixteen-colour gingham and a line of text as a bitmap.
const std::string& colourPicture() {
  static const std::string path = [] {
    const std::string p = tempDir() + "/gingham.png";
    run("ppmpat -gingham2 64 48 | pnmquant 16 2>/dev/null | pnmtopng > " + p);
    return p;
  }();
  return path;
}
const std::string& monoPicture() {
  static const std::string path = [] {
    const std::string p = tempDir() + "/text.pbm";
    run("pbmtext -builtin bdf 'Px 42' > " + p);
    return p;
  }();
  return path;
}

}  // namespace

TEST_F(PixelEditor, FloodFillChangesThePixelsPilChanges) {
  PixedState* px = open(colourPicture());
  ASSERT_NE(px, nullptr);
  ASSERT_EQ(px->cellsAcross, 64);
  ASSERT_EQ(px->cellsDown, 48);
  EXPECT_TRUE(px->viewFlags & kPxGridLimited);
  const int cx = 5, cy = 7;
  // Fill with the colour of the opposite corner, which the map holds.
  const int fill = pxCellColour(px, 63, 47);
  ASSERT_NE(fill, pxCellColour(px, cx, cy));
  px->foreground = fill;
  doFlood(ge, px, cx, cy);
  EXPECT_EQ(px->undoCode, kPxUndoCells);
  GE* back = writtenAndRead();
  const Rgb ours = rgbOf(back, imageOf(back));
  const std::string expected = tempDir() + "/pil.ppm";
  const cmap& map = ge->cmaps[static_cast<ImageData*>(px->image->data)->cmapNumber];
  const NamedColor& e = map.entries[fill];
  std::ostringstream script;
  // Debian's interpreter, which python3-pil serves.
  script << "/usr/bin/python3 -c \"from PIL import Image, ImageDraw; im = Image.open('" << colourPicture()
         << "').convert('RGB'); ImageDraw.floodfill(im, (" << cx << ", " << cy << "), (" << 255 - e.cyan << ", "
         << 255 - e.magenta << ", " << 255 - e.yellow << "), thresh=0); im.save('" << expected << "')\"";
  ASSERT_TRUE(run(script.str()));
  const Rgb pil = readPpm(expected);
  ASSERT_EQ(pil.w, ours.w);
  ASSERT_EQ(pil.h, ours.h);
  EXPECT_EQ(pil.px, ours.px);
}

TEST_F(PixelEditor, InvertEqualsPnminvert) {
  struct Case {
    const char* name;
    const std::string& (*picture)();
  } const cases[] = {{"colour", colourPicture}, {"mono", monoPicture}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    others.clear();
    SetUp();
    PixedState* px = open(c.picture());
    ASSERT_NE(px, nullptr);
    invertImage(ge);
    GE* back = writtenAndRead();
    const std::string expected = tempDir() + "/inv.ppm";
    const bool png = c.picture().size() > 4 && c.picture().substr(c.picture().size() - 4) == ".png";
    ASSERT_TRUE(run((png ? "pngtopnm " : "cat ") + c.picture() + " | pnminvert | ppmtoppm > " + expected));
    const Rgb want = readPpm(expected);
    const Rgb ours = rgbOf(back, imageOf(back));
    ASSERT_EQ(want.w, ours.w);
    ASSERT_EQ(want.h, ours.h);
    EXPECT_EQ(want.px, ours.px);
  }
}

TEST_F(PixelEditor, ConversionsUndoAndDiscardGiveBackTheSource) {
  PixedState* px = open(monoPicture());
  ASSERT_NE(px, nullptr);
  const Rgb source = rgbOf(ge, px->image);
  // Mono to colour: set bits become opaque index 1, the rest transparent.
  ConvertImageType(ge);
  auto* im = static_cast<ImageData*>(px->image->data);
  ASSERT_EQ(im->depth, 8);
  ASSERT_NE(im->mask, nullptr);
  // Undo gives the mono bits back; a second undo the colour image again.
  pixedUndo(ge);
  EXPECT_EQ(im->depth, 1);
  EXPECT_EQ(rgbOf(ge, px->image).px, source.px);
  pixedUndo(ge);
  EXPECT_EQ(im->depth, 8);
  // A crop handle moved, the cells painted: a discarding exit gives the source back.
  px->crop[0] = 2, px->cropPending = 1;
  px->foreground = 0;
  PXdoPen(ge, px, 3, 1, 1);
  thing* t = px->image;
  PXshutDown(ge, px, 0);
  EXPECT_EQ(ge->pxState, nullptr);
  const Rgb after = rgbOf(ge, t);
  EXPECT_EQ(after.w, source.w);
  EXPECT_EQ(after.h, source.h);
  EXPECT_EQ(after.px, source.px);
}

TEST_F(PixelEditor, CropIsAppliedAtSaveOnly) {
  PixedState* px = open(monoPicture());
  ASSERT_NE(px, nullptr);
  auto* im = static_cast<ImageData*>(px->image->data);
  const int w = im->width, h = im->height;
  px->crop[0] = 1, px->crop[1] = 3, px->crop[2] = h - 2, px->crop[3] = w - 4, px->cropPending = 1;
  EXPECT_EQ(im->width, w);
  const Rgb before = rgbOf(ge, px->image);
  PXsaveEdit(ge, px);
  ASSERT_EQ(im->width, w - 6);
  ASSERT_EQ(im->height, h - 2);  // the bottom row of the rectangle is kept
  const Rgb after = rgbOf(ge, px->image);
  for (int y = 0; y < im->height; y++)
    for (int x = 0; x < im->width; x++)
      ASSERT_EQ(after.px[(size_t(y) * size_t(im->width) + size_t(x)) * 3],
                before.px[(size_t(y + 1) * size_t(w) + size_t(x + 3)) * 3]);
  // The editor starts afresh on the cropped picture.
  EXPECT_EQ(px->toolState, kPxToolPen);
  EXPECT_EQ(px->cropPending, 0);
}

TEST_F(PixelEditor, CellLooksByCellSize) {
  PixedState px{};
  struct Case {
    int size, inset, fill, lines;
  } const cases[] = {{10, 2, 7, 1}, {14, 2, 11, 1}, {9, 0, 8, 0}, {6, 0, 5, 0}, {5, 0, 5, 0}, {1, 0, 1, 0}};
  for (const Case& c : cases) {
    px.cellWidth = px.cellHeight = c.size;
    EXPECT_EQ(calcCell(ge, &px), c.lines) << c.size;
    EXPECT_EQ(px.cellInset[0], c.inset) << c.size;
    EXPECT_EQ(px.cellFill[0], c.fill) << c.size;
  }
}

TEST_F(PixelEditor, PensBrushesAndSteps) {
  PixedState* px = open(colourPicture());
  ASSERT_NE(px, nullptr);
  // Start colours of a colour image; brushes 16 (dot), 0 (3 x 3) and 18 (ignored).
  EXPECT_EQ(px->foreground, 1);
  EXPECT_EQ(px->background, 0);
  pxInitbrush_data(ge, px, "0");
  EXPECT_EQ(px->brushBits[1], 0x38);
  pxInitbrush_data(ge, px, "18");
  EXPECT_EQ(px->brushBits[1], 0x38);
  pxInitbrush_data(ge, px, "16");
  EXPECT_EQ(px->brushBits[2], 0x10);
  // A brush file of width 5: one byte a row, the leftmost cell the lowest bit.
  const std::string brush = tempDir() + "/brush.pbm";
  ASSERT_TRUE(run("printf 'P1\\n5 2\\n1 0 0 0 1\\n1 1 1 1 1\\n' > " + brush));
  get_px_brush_data(ge, px, brush.c_str());
  ASSERT_EQ(px->brushWidth, 5);
  ASSERT_EQ(px->brushHeight, 2);
  EXPECT_EQ(px->brushBits[0], 0x11);
  EXPECT_EQ(px->brushBits[1], 0x1F);
  // Larger and smaller steps of the cells and the resolution read back.
  const int larger[] = {12, 14, 14}, smaller[] = {12, 10, 8, 6, 4, 2, 2};
  for (int want : larger) {
    pxLarger(ge, px);
    EXPECT_EQ(px->cellWidth, want);
  }
  EXPECT_EQ(pxGetRezValue(ge, px), 14000);
  for (int want : smaller) {
    pxSmaller(ge, px);
    EXPECT_EQ(px->cellWidth, want);
  }
  EXPECT_GE(pxGetRezValue(ge, px), 1000);
  // 9999 stores 999 and moves the cells by (999 - 1000) / 100 = 0 pels.
  pxSetRez(ge, px, 10000);
  const int cell = px->cellWidth;
  pxSetRez(ge, px, 9999);
  EXPECT_EQ(px->resolution, 999);
  EXPECT_EQ(px->cellWidth, cell);
  // A blend at a corner averages 4 cells, at an edge 6, inside 9: a uniform
  // neighbourhood keeps its colour.
  for (int y = 0; y < px->cellsDown; y++)
    for (int x = 0; x < px->cellsAcross; x++) pxSetCell(px, x, y, 1, true);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 0}, std::pair{5, 5}}) EXPECT_EQ(blendedPixelAt(ge, px, x, y), 1);
}

TEST_F(PixelEditor, MonoPenPaintsTheOppositeOfThePressedCell) {
  PixedState* px = open(monoPicture());
  ASSERT_NE(px, nullptr);
  // Find a set cell; a drag from it clears cells along the way.
  int sx = -1, sy = -1;
  for (int y = 0; y < px->cellsDown && sx < 0; y++)
    for (int x = 0; x < px->cellsAcross; x++)
      if (pxCellOpaque(px, x, y)) {
        sx = x, sy = y;
        break;
      }
  ASSERT_GE(sx, 0);
  setPixedClip(ge, px, 0, 0, px->windowSize[0], px->windowSize[1]);
  calcCell(ge, px);
  auto centre = [&](int x, int y) {
    return std::pair<int, int>{px->gridOrigin[0] + x * px->cellWidth + 4, px->gridOrigin[1] + y * px->cellHeight + 4};
  };
  px->gridOrigin[0] = px->gridRect[0], px->gridOrigin[1] = px->gridRect[1];
  auto [x0, y0] = centre(sx, sy);
  PXmouseAct(ge, px, x0, y0, 1);
  PXmouseAct(ge, px, x0, y0, 0);
  EXPECT_FALSE(pxCellOpaque(px, sx, sy));
  // The press on a clear cell sets it.
  PXmouseAct(ge, px, x0, y0, 1);
  PXmouseAct(ge, px, x0, y0, 0);
  EXPECT_TRUE(pxCellOpaque(px, sx, sy));
}

TEST_F(PixelEditor, RegionsDropTheirTransparentCellsAsTheyAre) {
  PixedState* px = open(colourPicture());
  ASSERT_NE(px, nullptr);
  calcCell(ge, px);
  px->gridOrigin[0] = px->gridRect[0], px->gridOrigin[1] = px->gridRect[1];
  auto at = [&](int cx, int cy) {
    return std::pair<int, int>{px->gridOrigin[0] + cx * px->cellWidth + 3, px->gridOrigin[1] + cy * px->cellHeight + 3};
  };
  // A 2 x 1 region: the left cell opaque colour 5, the right one transparent.
  pxSetCell(px, 0, 0, 5, true);
  pxSetCell(px, 1, 0, 6, false);
  const int under = pxCellColour(px, 21, 10);
  PXselectTool(ge, 20011);
  auto [x0, y0] = at(0, 0);
  auto [x1, y1] = at(1, 0);
  PXmouseAct(ge, px, x0, y0, 1);
  PXmouseAct(ge, px, x1, y1, 2);
  PXmouseAct(ge, px, x1, y1, 0);
  ASSERT_EQ(px->toolState, kPxToolFloating);
  EXPECT_EQ(px->region[2], 2);
  // Dragged from its left cell to (20, 10) and dropped by a press outside it.
  auto [dx, dy] = at(20, 10);
  PXmouseAct(ge, px, x0, y0, 1);
  PXmouseAct(ge, px, dx, dy, 2);
  PXmouseAct(ge, px, dx, dy, 0);
  EXPECT_EQ(px->region[0], 20);
  auto [ox, oy] = at(40, 40);
  PXmouseAct(ge, px, ox, oy, 1);
  EXPECT_EQ(px->toolState, kPxToolSelect);
  PXmouseAct(ge, px, ox, oy, 0);  // the rest of the drag is ignored; the pen is back
  EXPECT_EQ(px->toolState, kPxToolPen);
  EXPECT_EQ(pxCellColour(px, 20, 10), 5);
  EXPECT_TRUE(pxCellOpaque(px, 20, 10));
  EXPECT_EQ(pxCellColour(px, 21, 10), under);  // under the transparent cell: as it was
  // The lifted place took the background colour.
  EXPECT_EQ(pxCellColour(px, 0, 0), px->background);
}

TEST_F(PixelEditor, SprayDensities) {
  PixedState px{};
  px.toolState = kPxToolSpray;
  struct Case {
    int level;
    double share;
  } const cases[] = {{1, 0.5}, {2, 0.25}, {3, 0.125}, {0, 0.125}};
  std::srand(7);
  for (const Case& c : cases) {
    pxSetSprayDensity(ge, &px, c.level);
    int yes = 0;
    for (int i = 0; i < 20000; i++) yes += PXokToSpray(ge, &px, 0);
    EXPECT_NEAR(yes / 20000.0, c.share, 0.02) << c.level;
  }
  pxSetSprayDensity(ge, &px, 4);
  EXPECT_EQ(px.sprayDensity, 0);  // level 0 stays
  px.toolState = kPxToolPen;
  EXPECT_EQ(PXokToSpray(ge, &px, 0), 1);
}

// On a drawable: the lifted region's ghost follows the drag over the grid, its old
// place shows the background the lift left, and dropping it paints the cells.
TEST_F(PixelEditor, DraggedRegionGhostOnTheGrid) {
  if (!std::getenv("DISPLAY") || !KvDisplayOpen()) {
    if (std::getenv("KV_REQUIRE_DISPLAY")) FAIL() << "no X display";
    GTEST_SKIP() << "no X display";
  }
  PixedState* px = open(colourPicture());
  ASSERT_NE(px, nullptr);
  GdkPixmap* pixmap = gdk_pixmap_new(gdk_get_default_root_window(), px->windowSize[0], px->windowSize[1], -1);
  geInstallDevice(KvGdkDevice());
  ge->shell = ge->workWidget = pixmap;
  drawCells(ge, px);
  auto pel = [&](int cx, int cy) {
    const int x = px->gridOrigin[0] + cx * px->cellWidth + px->cellWidth / 2;
    const int y = px->gridOrigin[1] + cy * px->cellHeight + px->cellHeight / 2;
    GdkImage* image = gdk_drawable_get_image(pixmap, x, y, 1, 1);
    const uint32_t v = gdk_image_get_pixel(image, 0, 0);
    g_object_unref(image);
    return v;
  };
  auto act = [&](int cx, int cy, int kind) {
    PXmouseAct(ge, px, px->gridOrigin[0] + cx * px->cellWidth + 3, px->gridOrigin[1] + cy * px->cellHeight + 3, kind);
  };
  // A 2 x 2 region at (0, 0), and cells at (20, 10) and (21, 11), in two colours
  // that look unlike each other and unlike the background.
  pxSetCell(px, 30, 10, px->background, true);
  const auto paint = [&](int c, int cx, int cy, int w, int h) {
    for (int y = cy; y < cy + h; y++)
      for (int x = cx; x < cx + w; x++) pxSetCell(px, x, y, c, true);
    updateCells(ge, px, 0, 0, px->cellsAcross, px->cellsDown, 1);
    return pel(cx, cy);
  };
  const uint32_t background = pel(30, 10);
  uint32_t region = background, other = background;
  for (int c = 0; c < 16 && region == background; c++) region = paint(c, 0, 0, 2, 2);
  for (int c = 0; c < 16 && (other == background || other == region); c++) other = paint(c, 20, 10, 2, 2);
  ASSERT_NE(region, other);
  ASSERT_NE(region, background);
  PXselectTool(ge, 20011);
  act(0, 0, 1), act(1, 1, 2), act(1, 1, 0);
  ASSERT_EQ(px->toolState, kPxToolFloating);
  EXPECT_NE(px->regionGhost.handle, 0);
  EXPECT_EQ(pel(1, 1), region) << "the lifted cells keep their look until dragged";
  act(0, 0, 1), act(20, 10, 2);
  EXPECT_EQ(pel(20, 10), region);
  EXPECT_EQ(pel(21, 11), region);
  EXPECT_EQ(pel(0, 0), background) << "the old place shows what the lift left there";
  EXPECT_EQ(pel(1, 1), background);
  act(10, 5, 2);
  EXPECT_EQ(pel(20, 10), other) << "the cells the ghost passed over are given back";
  EXPECT_EQ(pel(21, 11), other);
  EXPECT_EQ(pel(10, 5), region);
  act(20, 10, 2), act(20, 10, 0);
  EXPECT_EQ(px->region[0], 20);
  // A press outside drops it: the ghost ends and the cells take the region's colour.
  act(40, 20, 1), act(40, 20, 0);
  EXPECT_EQ(px->regionGhost.handle, 0);
  EXPECT_EQ(pel(20, 10), region);
  EXPECT_EQ(pel(21, 11), region);
  EXPECT_EQ(pel(10, 5), pel(12, 7)) << "the place it passed is as it was";
  EXPECT_EQ(pxCellColour(px, 21, 11), pxCellColour(px, 20, 10));
  ge->shell = ge->workWidget = nullptr;
  geInstallDevice({});
  g_object_unref(pixmap);
}
