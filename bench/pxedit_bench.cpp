// The pixel editor, in one run: a flood fill of a 1,000 x 1,000 8-bit image with
// every cell visible, the image then written as a PPM, beside ImageMagick's convert
// filling the same PPM (its start and file I/O included); and, under the X server on
// DISPLAY, a redraw of every cell of a 256 x 256 image at cell size 10 beside filling
// the same cells straight with gdk_draw_rectangle (and the whole grid, cleared and
// with its lines, for comparison). Prints the times and their ratios
// (targets: the fill not slower than convert; the redraw at most 2x the plain fills),
// and a shift of the grid by a cell beside painting every cell.
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "benchargs.h"
#include "besttime.h"
#include "cvtimage.h"
#include "cvtstate.h"
#include "gedevice.h"
#include "gedoc.h"
#include "geshell.h"
#include "kvgc.h"
#include "kvgrdevice.h"
#include "kvwindow.h"
#include "processtime.h"
#include "pxstate.h"

namespace {

// A document holding one 8-bit image of a size, in two colours: stripes of colour 1
// on colour 0, with gaps so that the fill reaches everywhere but the stripes.
GE* imageDocument(int task, int w, int h, thing** out) {
  GE* ge = grMainInit(task, 0, 1);
  initGE(ge, 1);
  CvtState st;
  mlInit(ge, &st);
  st.imgWidth = w;
  st.imgHeight = h;
  thing* t = CvtImageThing(ge, &st, 8, 0, 0);
  mlCleanupCvt(ge, &st);
  auto* im = static_cast<ImageData*>(t->data);
  create_cmap(ge, &ge->cmaps[im->cmapNumber]);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) im->pixels[size_t(y) * size_t(im->rowBytes) + size_t(x)] = (x % 10 == 3 && y % 50 != 7) ? 1 : 0;
  *out = t;
  return ge;
}

void writePpm(GE* ge, const ImageData* im, const char* path) {
  FILE* f = std::fopen(path, "wb");
  std::fprintf(f, "P6\n%d %d\n255\n", im->width, im->height);
  const cmap& map = ge->cmaps[im->cmapNumber];
  std::vector<uint8_t> row(size_t(im->width) * 3);
  for (int y = 0; y < im->height; y++) {
    for (int x = 0; x < im->width; x++) {
      const NamedColor& e = map.entries[im->pixels[size_t(y) * size_t(im->rowBytes) + size_t(x)]];
      row[size_t(x) * 3] = uint8_t(255 - std::min(255, e.cyan + e.black));
      row[size_t(x) * 3 + 1] = uint8_t(255 - std::min(255, e.magenta + e.black));
      row[size_t(x) * 3 + 2] = uint8_t(255 - std::min(255, e.yellow + e.black));
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
}

PixedState* startEditor(GE* ge, thing* t, int cell, int window) {
  initPixed(ge, t);
  auto* px = static_cast<PixedState*>(ge->pxState);
  px->windowSize[0] = px->windowSize[1] = window;
  px->cellWidth = px->cellHeight = cell;
  if (cell == 1) px->viewFlags &= uint8_t(~kPxPreview);
  calcSubWindows(ge, px);
  initCells(ge, px);
  return px;
}

void serverSync() {
  gdk_flush();
  XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
}

}  // namespace

const char kUsage[] =
    "usage: pxedit_bench\n"
    "  The pixel editor, in one run: a flood fill of a 1,000 x 1,000 8-bit image with\n"
    "  every cell visible, the image then written as a PPM, beside ImageMagick's\n"
    "  convert filling the same PPM (its start and file I/O included); and, under the X\n"
    "  server on DISPLAY, a redraw of every cell of a 256 x 256 image at cell size 10\n"
    "  beside filling the same cells straight with gdk_draw_rectangle (and the whole\n"
    "  grid, cleared and with its lines, for comparison).\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  const std::string dir = [] {
    char d[] = "/tmp/pxbenchXXXXXX";
    return std::string(mkdtemp(d));
  }();
  const std::string in = dir + "/in.ppm", ours = dir + "/ours.ppm", theirs = dir + "/theirs.ppm";
  {
    thing* t = nullptr;
    GE* ge = imageDocument(91, 1000, 1000, &t);
    writePpm(ge, static_cast<ImageData*>(t->data), in.c_str());
    grFreeGraphic(ge);
  }
  const double fill = bestOf(3, [&] {
    thing* t = nullptr;
    GE* ge = imageDocument(91, 1000, 1000, &t);
    PixedState* px = startEditor(ge, t, 1, 4000);
    if (px->cellsAcross != 1000 || px->cellsDown != 1000) std::fprintf(stderr, "not every cell is visible\n");
    px->foreground = 2;
    doFlood(ge, px, 0, 0);
    outCells(ge, px);
    writePpm(ge, static_cast<ImageData*>(t->data), ours.c_str());
    PXshutDown(ge, px, 1);
    grFreeGraphic(ge);
  });
  BestOfRuns convertRuns;
  for (int i = 0; i < 3; i++)
    convertRuns.add(runOnce({"convert", in, "-fill", "black", "-draw", "color 0,0 floodfill", theirs}, "",
                            "/dev/null", true));
  const Timing convert = convertRuns.result();
  std::printf("flood fill 1000 x 1000 and PPM out: %.4f s; convert: %.4f s (status %d); ratio %s (target <= 1)\n",
              fill, convert.seconds, convert.status,
              RatioText(fill, 0, convert.seconds, convert.status, "the fill", "convert").c_str());

  if (!std::getenv("DISPLAY") || !KvDisplayOpen()) {
    std::printf("redraw: no display\n");
  } else {
    thing* t = nullptr;
    GE* ge = imageDocument(92, 256, 256, &t);
    GdkPixmap* pixmap = gdk_pixmap_new(gdk_get_default_root_window(), 3000, 3000, -1);
    geInstallDevice(KvGdkDevice());
    ge->shell = ge;
    ge->workWidget = pixmap;
    PixedState* px = startEditor(ge, t, 10, 2990);
    const int across = px->cellsAcross, down = px->cellsDown;
    setPixedClip(ge, px, 0, 0, px->windowSize[0], px->windowSize[1]);
    // The grid as the window shows it (cleared, its lines, every cell), and its cells
    // alone as a redraw paints them again.
    const double grid = bestOf(5, [&] {
      drawCells(ge, px);
      serverSync();
    });
    const double ours = bestOf(5, [&] {
      fillCells(ge, px);
      serverSync();
    });
    // The cells are on the pixmap in their colours.
    auto wrongCells = [&] {
    int wrong = 0;
    GdkImage* shot = gdk_drawable_get_image(pixmap, 0, 0, 3000, 3000);
    for (int y = 0; y < down; y += 17)
      for (int x = 0; x < across; x += 13) {
        const NamedColor& e = pxImageMap(ge, px)->entries[pxCellColour(px, x, y)];
        const guint32 want = guint32(KvPixelFromCMYK(e.cyan, e.magenta, e.yellow, e.black, 255));
        if (gdk_image_get_pixel(shot, px->gridOrigin[0] + x * 10 + 5, px->gridOrigin[1] + y * 10 + 5) != want) wrong++;
      }
    g_object_unref(shot);
    return wrong;
    };
    if (const int wrong = wrongCells()) std::printf("redraw: %d sampled cells not in their colour\n", wrong);
    const cmap* map = pxImageMap(ge, px);
    std::vector<GdkColor> colours(size_t(map->count));
    for (int i = 0; i < map->count; i++) {
      const NamedColor& e = map->entries[i];
      colours[size_t(i)].pixel = KvPixelFromCMYK(e.cyan, e.magenta, e.yellow, e.black, 255);
    }
    GdkGC* gc = gdk_gc_new(pixmap);
    const double plain = bestOf(5, [&] {
      for (int y = 0; y < down; y++)
        for (int x = 0; x < across; x++) {
          gdk_gc_set_foreground(gc, &colours[size_t(pxCellColour(px, x, y))]);
          gdk_draw_rectangle(pixmap, gc, TRUE, px->gridOrigin[0] + x * 10 + 2, px->gridOrigin[1] + y * 10 + 2, 7, 7);
        }
      serverSync();
    });
    std::printf("plain fills: %d sampled cells not in their colour\n", wrongCells());
    std::printf("redraw of %d x %d cells of 10 pels: %.4f s; gdk_draw_rectangle: %.4f s; ratio %.2f (target <= 2)\n",
                across, down, ours, plain, ours / plain);
    std::printf("the whole grid with its clearing and lines: %.4f s; ratio %.2f\n", grid, grid / plain);
    // A shift of the view by a cell: the kept cells copied on the server and the
    // uncovered column painted, against painting every cell as a shift used to.
    const double shift = bestOf(5, [&] {
      scrollCells(ge, px, 1, 0, 1, 0);
      serverSync();
    });
    const double whole = bestOf(5, [&] {
      updateCells(ge, px, 0, 0, across, down, 1);
      serverSync();
    });
    std::printf("a shift by one cell: %.4f s; every cell painted: %.4f s; ratio %.2f\n", shift, whole, shift / whole);
    g_object_unref(gc);
    PXshutDown(ge, px, 1);
    ge->shell = nullptr;
    geInstallDevice({});
    grFreeGraphic(ge);
    g_object_unref(pixmap);
  }
  for (const std::string& f : {in, ours, theirs}) std::remove(f.c_str());
  rmdir(dir.c_str());
  return 0;
}
