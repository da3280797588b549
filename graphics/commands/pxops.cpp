// Whole-image operations of the pixel editor: replacing a colour, shifting and
// inverting the colour map (or a mono image's bits), softening, finding edges,
// converting between mono and colour, the editor's colours, following a colour-map
// edit, and the nearest-colour search. Each writes the visible cells back first and
// redraws once at the end; soften and edges compute from the unchanged image.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gecmds.h"
#include "gedoc.h"
#include "geshell.h"
#include "geview.h"
#include "geviewport.h"
#include "pxstate.h"
#include "pxutil.h"

namespace {

// Folds black into one component and caps at 255, so 200 with black 100 gives 255. Two entries
// that split the same ink differently between component and black compare equal after this.
int cmyOf(int v, int k) { return std::min(255, v + k); }

// Callers have already run outCells, so cell edits are in the image before the cells are filled
// from it again here. ribbon also reloads the colour map into the ribbon, which needs a main
// window.
void finish(GE* ge, PixedState* px, bool ribbon) {
  PXScaleImage(ge, px);
  locationBox(ge, px);
  inCells(ge, px);
  PXdrawWindow(ge, nullptr);
  if (ribbon && geHasMainWindow(ge)) loadColormapIntoRibbon(ge);
}

void paletteChanged(GE* ge) {
  gePokeDialogs(ge, 10211, nullptr);
  if (geHasMainWindow(ge)) setPalette(ge, 0);
}

// Writes a CMY value back into an entry: black is half the smallest component.
void storeCmy(NamedColor& e, int c, int m, int y, bool zeroKIfAnyZero) {
  // Taking k out of the components and storing it as black is undone by cmyOf. For 100, 60, 40 the
  // black is 20 and the entry becomes 80, 40, 20, which folds back to 100, 60, 40.
  int k = std::min({c, m, y}) / 2;
  if (zeroKIfAnyZero && (c == 0 || m == 0 || y == 0)) k = 0;
  e.cyan = uint8_t(std::clamp(c - k, 0, 255));
  e.magenta = uint8_t(std::clamp(m - k, 0, 255));
  e.yellow = uint8_t(std::clamp(y - k, 0, 255));
  e.black = uint8_t(k);
}

// A null map or an index outside the map counts as opaque, so callers can pass raw pixel values
// and colour numbers without a range check.
bool transparentIndex(const cmap* map, int v) {
  return map && v >= 0 && v < map->count && (map->entries[v].key & kColorTransparent);
}

// The soften and edge neighbourhood of (x, y): calls add for each source pixel and
// returns the divisor, or 0 for a pixel that keeps its value.
template <typename Add>
int neighbourhood(int x, int y, int w, int h, Add add) {
  // Needs w and h of at least 2, which filterImage checks; with a width of 1 the corner case would
  // step outside the row. Corners use the 2 by 2 block that reaches inward.
  const bool top = y == 0, bottom = y == h - 1, left = x == 0, right = x == w - 1;
  if ((top || bottom) && (left || right)) {
    const int dx = left ? 1 : -1, dy = top ? 1 : -1;
    add(x, y), add(x + dx, y), add(x, y + dy), add(x + dx, y + dy);
    return 4;
  }
  // Top and bottom rows away from the corners use three columns of the row itself and of the next
  // row inward, six pixels in all.
  if (top || bottom) {
    const int dy = top ? 1 : -1;
    for (int i = -1; i <= 1; i++) add(x + i, y), add(x + i, y + dy);
    return 6;
  }
  // The left and right columns between the corners return before add is called, so the caller must
  // test for 0 before dividing.
  if (left || right) return 0;
  for (int j = -1; j <= 1; j++)
    for (int i = -1; i <= 1; i++) add(x + i, y + j);
  return 9;
}

}  // namespace

// Compares colours by the sum of the absolute differences of their folded cyan, magenta and
// yellow. Transparent entries are passed over; a null map, or one without an opaque entry, gives
// index 0.
int find_nearest_pixel(GE*, PixedState*, int c, int m, int y, int k, const cmap* map) {
  if (!map) return 0;
  const int tc = cmyOf(c, k), tm = cmyOf(m, k), ty = cmyOf(y, k);
  int best = -1, bestDistance = 0;
  for (int i = 0; i < map->count; i++) {
    const NamedColor& e = map->entries[i];
    if (e.key & kColorTransparent) continue;
    const int d = std::abs(cmyOf(e.cyan, e.black) - tc) + std::abs(cmyOf(e.magenta, e.black) - tm) +
                  std::abs(cmyOf(e.yellow, e.black) - ty);
    // An exact match ends the search, so the first of several identical entries wins. For inexact
    // matches the <= below lets the later of two equals win: distances 10, 4, 4 give index 2.
    if (d == 0) return i;
    if (best < 0 || d <= bestDistance) best = i, bestDistance = d;
  }
  return best < 0 ? 0 : best;
}

// Replaces index a by b in the pixels and leaves the colour map alone. The two colours also become
// the current foreground and background.
void changeColorAtoB(GE* ge, PixedState* px, int a, int b) {
  ImageData* im = pxImageOf(px);
  // Only a colour image has a colour a pixel; a mono image's pixels are bits.
  if (!im || !(px->imageFlags & kPxColour)) return;
  outCells(ge, px);
  update_undo_info(ge, px);
  px->foreground = a;
  px->background = b;
  const cmap* map = pxImageMap(ge, px);
  // Mask bits record opacity apart from the index, so a swap that involves a transparent colour
  // has to touch the mask too. Between two opaque colours the mask stays valid as it is.
  const bool flipMask = transparentIndex(map, a) || transparentIndex(map, b);
  for (int y = 0; y < im->height; y++) {
    uint8_t* row = im->pixels + size_t(y) * size_t(im->rowBytes);
    for (int x = 0; x < im->width; x++) {
      if (row[x] != a) continue;
      row[x] = uint8_t(b);
      if (flipMask && im->mask) {
        uint8_t* m = im->mask + size_t(y) * size_t(im->maskRowBytes);
        pxSetBit(m, x, !pxBit(m, x));
      }
    }
  }
  px->undoCode = kPxUndoPixels;
  px->imageFlags |= kPxModified;
  finish(ge, px, true);
}

// Changes the map and not the pixels, so one entry's change shows wherever its index is used. A
// positive r, g or b takes away cyan, magenta or yellow, which strengthens red, green or blue.
void colorShift(GE* ge, PixedState* px, int r, int g, int b) {
  if (!pxImageOf(px)) return;
  outCells(ge, px);
  if (!(px->imageFlags & kPxColour)) return;
  update_undo_info(ge, px);
  update_undo_cmap(ge, px);
  const float factor = 0.255f;
  // The cast truncates toward zero: 500 becomes 127 and -500 becomes -127.
  const int sr = int(float(r) * factor), sg = int(float(g) * factor), sb = int(float(b) * factor);
  cmap* map = pxImageMap(ge, px);
  for (int i = 0; map && i < map->count; i++) {
    NamedColor& e = map->entries[i];
    if (e.key & kColorTransparent) continue;
    const int c = cmyOf(e.cyan, e.black), m = cmyOf(e.magenta, e.black), y = cmyOf(e.yellow, e.black);
    // The test is true when s exceeds v, so the ink stops at 0. With s = 127, v = 100 gives 0 and
    // v = 200 gives 73. A negative s adds ink, and the clamp below stops that at 255.
    auto shift = [](int v, int s) { return 255 - v + s > 255 ? 0 : v - s; };
    const int c2 = std::clamp(shift(c, sr), 0, 255), m2 = std::clamp(shift(m, sg), 0, 255),
              y2 = std::clamp(shift(y, sb), 0, 255);
    storeCmy(e, c2, m2, y2, true);
  }
  px->undoCode = kPxUndoCmap;
  paletteChanged(ge);
  px->imageFlags |= kPxModified;
  finish(ge, px, true);
}

// A colour image is inverted through its map with the pixel indices untouched; a mono image has
// its bits flipped. The undo code differs to match, naming the map in one case and the pixels in
// the other.
void invertImage(GE* ge) {
  PixedState* px = pxStateOf(ge);
  ImageData* im = pxImageOf(px);
  if (!im) return;
  outCells(ge, px);
  update_undo_info(ge, px);
  update_undo_cmap(ge, px);
  if (px->imageFlags & kPxColour) {
    cmap* map = pxImageMap(ge, px);
    for (int i = 0; map && i < map->count; i++) {
      NamedColor& e = map->entries[i];
      if (e.key & kColorTransparent) continue;
      // Works on the folded values: an entry of 80, 40, 20 with black 20 folds to 100, 60, 40 and
      // inverts to 155, 195, 215, which storeCmy splits into 78, 118, 138 with black 77.
      const int c = 255 - cmyOf(e.cyan, e.black), m = 255 - cmyOf(e.magenta, e.black),
                y = 255 - cmyOf(e.yellow, e.black);
      storeCmy(e, c, m, y, false);
    }
    px->undoCode = kPxUndoCmap;
    paletteChanged(ge);
  } else {
    // Negative sizes are raised to 0 first, since as size_t they would become huge counts. The
    // loop flips whole bytes, including any padding bits at the row ends.
    const size_t n = size_t(std::max(im->height, 0)) * size_t(std::max(im->rowBytes, 0));
    for (size_t i = 0; i < n; i++) im->pixels[i] = uint8_t(~im->pixels[i]);
    px->undoCode = kPxUndoPixels;
  }
  px->imageFlags |= kPxModified;
  finish(ge, px, true);
}

namespace {

// Soften (edges false) or find edges (true) over a copy of the pixels and mask.
void filterImage(GE* ge, PixedState* px, bool edges) {
  ImageData* im = pxImageOf(px);
  if (!im || !(px->imageFlags & kPxColour)) return;
  outCells(ge, px);
  update_undo_info(ge, px);
  const int w = im->width, h = im->height;
  // A picture under two pixels each way has no neighbourhood: it stays as it is.
  if (w >= 2 && h >= 2) {
    const cmap* map = pxImageMap(ge, px);
    const size_t bytes = size_t(h) * size_t(im->rowBytes), maskBytes = size_t(h) * size_t(im->maskRowBytes);
    std::vector<uint8_t> pixels(im->pixels, im->pixels + bytes);
    // Without a mask both iterators are im->pixels, which makes an empty vector and avoids reading
    // through a null pointer.
    std::vector<uint8_t> mask(im->mask ? im->mask : im->pixels, im->mask ? im->mask + maskBytes : im->pixels);
    // Reads go to the image and results go to the copies, so a pixel's neighbourhood is not
    // affected by neighbours already filtered. The copies replace the image after the loop.
    auto at = [&](int x, int y) { return int(im->pixels[size_t(y) * size_t(im->rowBytes) + size_t(x)]); };
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        int result;
        if (edges) {
          int sum = 0;
          const int n = neighbourhood(x, y, w, h, [&](int i, int j) { sum += at(i, j); });
          if (!n) continue;
          // This averages colour indices, not colours. Nine pixels of 7 have mean 7, so the centre
          // becomes background; a 9 among eight zeros has mean 1 and keeps its 9. Flat areas are
          // cleared and differing pixels stay.
          const int mean = n == 4 ? sum >> 2 : sum / n;
          result = at(x, y) == mean ? px->background : at(x, y);
        } else {
          int64_t s[4] = {0, 0, 0, 0};
          const int n = neighbourhood(x, y, w, h, [&](int i, int j) {
            const int v = at(i, j);
            if (!map || v >= map->count) return;
            const NamedColor& e = map->entries[v];
            s[0] += e.cyan, s[1] += e.magenta, s[2] += e.yellow, s[3] += e.black;
          });
          if (!n) continue;
          auto avg = [&](int64_t v) { return int(n == 4 ? v >> 2 : v / n); };
          // The averaged ink rarely equals a map entry, so the closest opaque entry stands in for
          // it. The map itself gains no colours.
          result = find_nearest_pixel(ge, px, avg(s[0]), avg(s[1]), avg(s[2]), avg(s[3]), map);
        }
        pixels[size_t(y) * size_t(im->rowBytes) + size_t(x)] = uint8_t(result);
        // Opacity follows the new index. Pixels skipped by the continue above keep the mask bit
        // they had in the copy.
        if (im->mask) pxSetBit(mask.data() + size_t(y) * size_t(im->maskRowBytes), x, !transparentIndex(map, result));
      }
    std::memcpy(im->pixels, pixels.data(), bytes);
    if (im->mask) std::memcpy(im->mask, mask.data(), maskBytes);
  }
  px->imageFlags |= kPxModified;
  px->undoCode = kPxUndoPixels;
  finish(ge, px, true);
}

}  // namespace

void softenImage(GE* ge, PixedState* px) { filterImage(ge, px, false); }

void PXfindEdge(GE* ge) { filterImage(ge, pxStateOf(ge), true); }

// Going to mono keeps the opacity mask as the bitmap and drops the colours. Going to colour turns
// set bits into index 1, clear bits into index 0, and keeps the old bitmap as the mask.
void ConvertImageType(GE* ge) {
  PixedState* px = pxStateOf(ge);
  ImageData* im = pxImageOf(px);
  if (!im) return;
  outCells(ge, px);
  px->converted = 1;
  update_undo_info(ge, px);
  update_undo_cmap(ge, px);
  const size_t rows = size_t(std::max(im->height, 0));
  if (px->imageFlags & kPxColour) {
    // The row length has to move across before it is zeroed, and together with the buffer swap
    // below, because the mask's rows are now the pixel rows.
    im->rowBytes = im->maskRowBytes;
    im->maskRowBytes = 0;
    std::swap(im->pixels, im->mask);
    // The colour pixels stay with the image in the mask slot until it is freed.
    gfree(ge, im->mask);
    im->mask = nullptr;
    im->depth = 1;
    px->toolStyle = px->savedToolStyle;
    px->imageFlags &= uint8_t(~kPxColour);
    deleteCMap(ge, im->cmapNumber);
    im->cmapNumber = 0;
    px->foreground = 1, px->background = 0;
    taSet(px->image->attr, TA_FILL_FG, 1);
    taSet(px->image->attr, TA_FILL_BG, 0);
    taSet(px->attr, TA_FILL_FG, 1);
    taSet(px->attr, TA_FILL_BG, 0);
  } else {
    px->imageFlags |= kPxColour;
    px->savedToolStyle = px->toolStyle;
    px->toolStyle = 0;
    im->depth = 8;
    // The mask is a copy of the one-bit rows, so it takes their row length before rowBytes is
    // replaced by the eight-bit one.
    im->maskRowBytes = im->rowBytes;
    gfree(ge, im->mask);
    im->mask = pxDup(ge, im->pixels, rows * size_t(im->rowBytes));
    const size_t rowBytes = pxRowBytes(8, im->width);
    // The buffer starts as zeros, so the loop has to write just the pixels whose bit is set.
    auto* pixels = static_cast<uint8_t*>(pxZalloc(ge, rows * rowBytes));
    for (size_t y = 0; pixels && im->mask && y < rows; y++)
      for (int x = 0; x < im->width; x++)
        if (pxBit(im->mask + y * size_t(im->maskRowBytes), x)) pixels[y * rowBytes + size_t(x)] = 1;
    gfree(ge, im->pixels);
    im->pixels = pixels;
    im->rowBytes = int32_t(rowBytes);
    update_undo_info(ge, px);
    cmap made{};
    create_cmap(ge, &made);
    im->cmapNumber = addCmap(ge, &made);
    if (const cmap* map = pxImageMap(ge, px)) copyCmap(ge, map, &px->undoCmap);
  }
  gePokeDialogs(ge, 10217, nullptr);
  if (geHasMainWindow(ge)) setPalette(ge, 0);
  PXScaleImage(ge, px);
  inCells(ge, px);
  px->imageFlags |= kPxModified;
  px->undoCode = kPxUndoConvert;
  PXdrawWindow(ge, nullptr);
  textMsg(ge, nullptr);
  if (geHasMainWindow(ge)) {
    loadColormapIntoRibbon(ge);
    setPaletteTool(ge, 20000);
  }
}

// setFg and setBg say which colour to change. On a colour image this affects later drawing alone;
// a mono image is displayed in these two colours, so it has to be rescaled and redrawn.
void modifyColor(GE* ge, PixedState* px, int setFg, int fg, int setBg, int bg) {
  if (setFg) px->foreground = fg, taSet(px->attr, TA_FILL_FG, fg);
  if (setBg) px->background = bg, taSet(px->attr, TA_FILL_BG, bg);
  if (px->imageFlags & kPxColour) return;
  outCells(ge, px);
  taSet(px->image->attr, TA_FILL_FG, px->foreground);
  taSet(px->image->attr, TA_FILL_BG, px->background);
  PXScaleImage(ge, px);
  inCells(ge, px);
  px->undoCode = kPxUndoNone;
  px->imageFlags |= kPxModified;
  px->viewFlags |= kPxDirty;
  PXdrawWindow(ge, nullptr);
}

// An edit may have made a map entry transparent or opaque, so the mask is rebuilt from the pixel
// indices. The cells are written back first, so that freshly painted pixels are included.
void pxupdate_for_cmap_edit(GE* ge, PixedState* px) {
  ImageData* im = pxImageOf(px);
  if (!im || !(px->imageFlags & kPxColour)) return;
  locationBox(ge, px);
  outCells(ge, px);
  const cmap* map = pxImageMap(ge, px);
  for (int y = 0; im->mask && y < im->height; y++)
    for (int x = 0; x < im->width; x++)
      pxSetBit(im->mask + size_t(y) * size_t(im->maskRowBytes), x,
               !transparentIndex(map, im->pixels[size_t(y) * size_t(im->rowBytes) + size_t(x)]));
  px->imageFlags |= kPxModified;
  inCells(ge, px);
  PXScaleImage(ge, px);
  PXdrawWindow(ge, nullptr);
}
