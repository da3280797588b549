// The pixel editor's tool settings as the macro surface and the shell read and set
// them (brushes, colours, resolution and cell size, flood and spray styles, picking
// colours, the undo code, the square constraint), and the image-thing glue: starting
// the editor on an image, re-rendering images, the external bitmap editor and the
// 1-bit to colour conversion of fill bitmaps.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cvtimage.h"
#include "gecmds.h"
#include "gecreate.h"
#include "gedoc.h"
#include "geedit.h"
#include "gepxopen.h"
#include "gelayers.h"
#include "gemarks.h"
#include "geshell.h"
#include "getools.h"
#include "geview.h"
#include "geviewport.h"
#include "kvlinks.h"
#include "xlt.h"
#include "pxstate.h"
#include "pxutil.h"

// Each byte is one row with its lowest bit leftmost, so {0x04, 0x08, 0x10, 0x20, 0x40} runs from
// top left to bottom right. All shapes stay within bits 2 to 6, which centres a 5 by 5 figure on
// bit 4 of the third row.
const uint8_t kPxBrushShapes[18][5] = {
    {0x00, 0x00, 0x10, 0x00, 0x00}, {0x00, 0x10, 0x38, 0x10, 0x00}, {0x00, 0x38, 0x38, 0x38, 0x00},
    {0x10, 0x38, 0x7C, 0x38, 0x10}, {0x38, 0x7C, 0x7C, 0x7C, 0x38}, {0x7C, 0x7C, 0x7C, 0x7C, 0x7C},
    {0x00, 0x10, 0x10, 0x10, 0x00}, {0x00, 0x00, 0x38, 0x00, 0x00}, {0x00, 0x08, 0x10, 0x20, 0x00},
    {0x00, 0x20, 0x10, 0x08, 0x00}, {0x00, 0x28, 0x10, 0x28, 0x00}, {0x10, 0x10, 0x10, 0x10, 0x10},
    {0x00, 0x00, 0x7C, 0x00, 0x00}, {0x10, 0x10, 0x7C, 0x10, 0x10}, {0x04, 0x08, 0x10, 0x20, 0x40},
    {0x40, 0x20, 0x10, 0x08, 0x04}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x28, 0x00, 0x54, 0x00, 0x28},
};
// Indexed by brush number, giving a row of kPxBrushShapes. Each shape appears exactly once: number
// 0 selects shape 2, the 3 by 3 block, and number 16 selects shape 0, the single cell.
const uint8_t kPxBrushOfNumber[18] = {2, 1, 4, 6, 7, 13, 8, 9, 10, 5, 3, 11, 12, 14, 15, 16, 0, 17};

// A null string, or one with no leading digits, counts as brush 0. A number outside 0 to 17 leaves
// the current brush alone.
void pxInitbrush_data(GE* ge, PixedState* px, const char* number) {
  char* end = nullptr;
  const long n = number ? std::strtol(number, &end, 10) : 0;
  if (n < 0 || n > 17) return;
  auto* bits = static_cast<uint8_t*>(pxZalloc(ge, 5));
  if (!bits) return;
  std::memcpy(bits, kPxBrushShapes[kPxBrushOfNumber[n]], 5);
  // The old bits are released only once the new ones are filled in, so a failed allocation keeps
  // the old brush usable.
  gfree(ge, px->brushBits);
  px->brushBits = bits;
  // Eight columns make one byte a row, which matches the five bytes copied for five rows.
  px->brushWidth = 8;
  px->brushHeight = 5;
}

// Loads a brush from a bitmap file: the file is read under a lock, reduced to one bit a pixel,
// then each byte is mirrored into the brush's own bit order. On failure the previous brush stays
// in place.
void get_px_brush_data(GE* ge, PixedState* px, const char* path) {
  if (!path) return;
  ImageData im{};
  GeFileRec rec{};
  rec.path = const_cast<char*>(path);
  rec.flags = kGeFileReadOnly;
  cmap map{};
  int readOnly = 1;
  if (grLockFile(ge, path, 1, &readOnly) != 0) return;
  const int code = bitmapReader(ge, &im, &map, &rec);
  grUnlockFile(ge, path, 1);
  uint8_t* pixels = im.pixels;
  // The mask plays no part in a brush, so it goes at once. The pixels and the map are released on
  // both the failing and the normal path below.
  gfree(ge, im.mask);
  if (code != 0 || !pixels) {
    gfree(ge, pixels);
    freeCmap(ge, &map);
    return;
  }
  const int w = im.width, h = im.height;
  // Rounded up to whole bytes: a 12-pixel row takes 2.
  const size_t row = size_t(w + 7) / 8;
  // One bit a pixel, leftmost pixel the most significant bit, set for ink.
  std::vector<uint8_t> ink(row * size_t(h), 0);
  if (im.depth > 1) {
    // A grey for each entry, the picture dithered to one bit.
    ditherToMono(im, map, ink.data(), 8);
  } else {
    // Source rows are rowBytes apart, which need not equal the packed row length, so the rows are
    // copied one by one.
    for (int y = 0; y < h; y++) std::memcpy(&ink[size_t(y) * row], pixels + size_t(y) * size_t(im.rowBytes), row);
  }
  auto* bits = static_cast<uint8_t*>(pxZalloc(ge, row * size_t(h)));
  if (bits) {
    // The brush keeps its leftmost cell in the lowest bit.
    for (size_t i = 0; i < ink.size(); i++) {
      uint8_t b = ink[i], r = 0;
      // Bit k moves to bit 7 - k: 0xC0, the two leftmost pixels, becomes 0x03.
      for (int k = 0; k < 8; k++) r = uint8_t(r | (((b >> k) & 1) << (7 - k)));
      bits[i] = r;
    }
    gfree(ge, px->brushBits);
    px->brushBits = bits;
    px->brushWidth = w;
    px->brushHeight = h;
  }
  gfree(ge, pixels);
  freeCmap(ge, &map);
}

int pxGetColor(GE*, PixedState* px, int which) { return which == 1 ? px->background : px->foreground; }

// The background is only stored, while the foreground goes through setPixedColor. With the
// colour-erasing pen active, a new foreground also becomes the colour to erase.
void pxSetColor(GE* ge, PixedState* px, int which, int colour) {
  if (which) {
    px->background = colour;
    return;
  }
  setPixedColor(ge, px, colour);
  if (px->penType == kPxPenColourErase) px->colourToErase = colour;
}

void pxSetColorAttr(GE* ge, PixedState* px, int which, const char* name) {
  if (which == 0 || which == 1) {
    // A null name gives index -1, which is recorded in the attributes and passed on like any other
    // index.
    const int index = name ? getColormapEntryByName(ge, pxImageMap(ge, px), name) : -1;
    taSet(px->attr, which ? TA_FILL_BG : TA_FILL_FG, index);
    if (which)
      setPixedBgcolor(ge, px, index);
    else
      setPixedColor(ge, px, index);
  }
  PXScaleImage(ge, px);
  if (geHasMainWindow(ge)) setPalette(ge, 0);
}

// For when a map entry has changed: if the entry is the current fill foreground or background it
// is set again, then the image is scaled and the window redrawn with the new colour.
void pxModifyColor(GE* ge, PixedState* px, int colour) {
  if (colour == px->attr.w[TA_FILL_FG]) setPixedColor(ge, px, colour);
  if (colour == px->attr.w[TA_FILL_BG]) setPixedBgcolor(ge, px, colour);
  PXScaleImage(ge, px);
  PXdrawWindow(ge, nullptr);
}

int pxGetModified(GE*, PixedState* px) { return (px->viewFlags & kPxDirty) || (px->imageFlags & kPxModified) ? 1 : 0; }

void pxUpdate(GE* ge, PixedState* px) {
  px->imageFlags |= kPxModified;
  PXScaleImage(ge, px);
  PXdrawWindow(ge, nullptr);
}

// Takes tenths of a per cent and stores hundredths of a pel a cell: 14000 becomes 1400, a 14-pel
// cell. Values below 1000 are raised to a resolution of 100, one pel a cell.
void pxSetRez(GE* ge, PixedState* px, int value) {
  const int r = std::max(100, value / 10);
  // A floating region is ended before the cell size changes, as in pxLarger and pxSmaller.
  terminateRegionMode(ge, px, 1);
  // PXdoSize takes its step in whole pels, so going from 1400 to 1000 passes -4.
  const int s = (r - px->resolution) / 100;
  if (s != 0) PXdoSize(ge, px, s);
  px->resolution = r;
  textMsg(ge, nullptr);
}

int pxGetRezValue(GE*, PixedState* px) { return px->resolution * 10; }

// The pixel zoom in tenths of a per cent: the resolution (hundredths of a pel a cell)
// times ten, so a cell of 14 pels is 1400 %.
int pxGetRez(GE*, void* pxState) { return (pxState ? static_cast<const PixedState*>(pxState)->resolution : 1000) * 10; }

int pxGetColinfo(GE*, void* pxState) {
  return pxState && (static_cast<const PixedState*>(pxState)->imageFlags & kPxColour) ? 1 : 0;
}

void pxLarger(GE* ge, PixedState* px) {
  terminateRegionMode(ge, px, 1);
  // Both sides must still fit in 14 pels after growing: a 12-pel cell becomes 14, a 13-pel cell
  // stays.
  if (px->cellWidth + 2 <= 14 && px->cellHeight + 2 <= 14) {
    px->resolution = px->resolution >= 200 ? px->resolution + 200 : 200;
    PXdoSize(ge, px, 2);
  }
  textMsg(ge, nullptr);
}

void pxSmaller(GE* ge, PixedState* px) {
  terminateRegionMode(ge, px, 1);
  // A side may not drop below 2 pels here: 4 shrinks to 2, but 3 stays.
  if (px->cellWidth - 2 > 1 && px->cellHeight - 2 > 1) {
    px->resolution = px->resolution > 200 ? px->resolution - 200 : 100;
    PXdoSize(ge, px, -2);
  }
  textMsg(ge, nullptr);
}

namespace {
// Only the lowest bit of the style counts; the other view flags are preserved.
void eightConnected(PixedState* px, int style) {
  px->viewFlags = (style & 1) ? uint8_t(px->viewFlags | kPxEight) : uint8_t(px->viewFlags & ~kPxEight);
}
}  // namespace

void pixedFill(GE* ge, PixedState* px, int colour, int style) {
  eightConnected(px, style);
  setPixedColor(ge, px, colour);
}

void pxFlood(GE* ge, PixedState* px, int colour, int style) {
  eightConnected(px, style);
  // Here -1 means keep the current colour, whereas pixedFill passes every value on.
  if (colour != -1) setPixedColor(ge, px, colour);
}

void pxSetFoodStyle(GE*, PixedState* px, int style) { eightConnected(px, style); }

int pxGetStyleInfo(GE*, PixedState* px) { return (px->viewFlags & kPxEight) ? 1 : 0; }

// Colour images only. Negative arguments stand for the current foreground and background. With now
// set, a is replaced by b straight away; otherwise a is remembered as the colour to erase and b
// becomes the drawing colour.
void pxColorErase(GE* ge, PixedState* px, int a, int b, int now) {
  if (!(px->imageFlags & kPxColour)) return;
  if (a < 0) a = px->foreground;
  if (b < 0) b = px->background;
  if (now) {
    changeColorAtoB(ge, px, a, b);
  } else {
    px->colourToErase = a;
    setPixedColor(ge, px, b);
  }
}

void pxSetToolStyle(GE*, PixedState* px, int value) {
  if (px->imageFlags & kPxColour) return;
  px->toolStyle = value;
  // Only the two plain mono pens swap with the style; washing, blending and erasing pens keep
  // their type.
  if (px->toolState == kPxToolPen && (px->penType == kPxPenPaint || px->penType == kPxPenStyle))
    px->penType = value ? kPxPenStyle : kPxPenPaint;
}

void pxSetColorFromImage(GE* ge, PixedState* px, int which) {
  statMsg(ge, 23609, 0);
  // Both pick flags are cleared first so that exactly one is set afterwards.
  px->viewFlags = uint8_t(px->viewFlags & ~(kPxPickFg | kPxPickBg));
  px->viewFlags |= which ? kPxPickBg : kPxPickFg;
  // Must precede the switch to the pen, which overwrites the tool in use.
  px->savedToolState = px->toolState;
  px->toolState = kPxToolPen;
}

void pxSetSprayDensity(GE*, PixedState* px, int level) {
  static const uint8_t kDensity[4] = {0, 148, 132, 128};
  if (level >= 0 && level <= 3) px->sprayDensity = kDensity[level];
}

int pxundoCode(GE*, PixedState* px) { return px ? px->undoCode : 0; }

void pxResetScrollBar(GE* ge) { newScrollBars(ge, 0, 0); }

int isPxConstrainable(GE* ge) {
  const PixedState* px = pxStateOf(ge);
  return px && px->toolState == kPxToolLine;
}

// A press stores the anchor corner; later calls store the opposite one. With constrain, rectangles
// and ellipses take the shorter side in both directions, keeping the drag's signs: anchor (100,
// 100) and point (160, 70) give side 30 and corner (130, 70). The result is returned in pels.
void pxSquarify(GE* ge, int32_t x, int32_t y, int constrain, Point* out, int press) {
  PixedState* px = pxStateOf(ge);
  if (px) {
    if (press) {
      px->constraintRect[0] = x, px->constraintRect[1] = y;
    } else {
      px->constraintRect[2] = x, px->constraintRect[3] = y;
      if (constrain && (px->toolState == kPxToolRect || px->toolState == kPxToolEllipse)) {
        const int32_t dx = x - px->constraintRect[0], dy = y - px->constraintRect[1];
        const int32_t side = std::min(std::abs(dx), std::abs(dy));
        x = px->constraintRect[0] + (dx < 0 ? -side : side);
        y = px->constraintRect[1] + (dy < 0 ? -side : side);
        px->constraintRect[2] = x, px->constraintRect[3] = y;
      }
    }
  }
  int32_t ox, oy;
  PXmilToPel(ge, px, x, y, &ox, &oy);
  *out = {ox, oy};
}

int subEditImage(GE* ge, thing* t) {
  if (!t || t->kind != IMAGE) return 0;
  geExitClipboard(ge);
  int started = 0;
  if (!(ge->shellFlags & kGeShellRemote)) {
    const auto* im = static_cast<const ImageData*>(t->data);
    if (im && im->epsText) {
      textMsg(ge, XLT("!Error: can't pixel edit PostScript image."));
    } else {
      // The image as it was is recorded for the document's undo.
      setUndo(ge, 4, 0);
      // The copy has to be taken before initPixed starts work on the image.
      copyThingToUndoList(ge, objIndex(ge, t), t);
      noMarks(ge, 1, 1);
      gSetHourglass(ge);
      started = initPixed(ge, t);
    }
  }
  // Reached by a refused image, a remote shell and a failed start alike, so edit mode is reset in
  // all three cases.
  if (!started) {
    ge->editMode = 0;
    textMsg(ge, nullptr);
  }
  return started;
}

int editImage(GE* ge) {
  const GroupData* g = geMembers(ge->paintList);
  for (int i = 0; g && i < g->count; i++) {
    thing* t = g->members[i];
    // The first selected, movable image in list order wins; images nested inside groups are not
    // searched.
    if (t && t->kind == IMAGE && (t->flags[0] & F0_SELECTED) && !tNotMovable(ge, t)) return subEditImage(ge, t);
  }
  statMsg(ge, 23581, 1);
  return 0;
}

void finImage(GE* ge, thing* t, int id, int, int, int) {
  auto* im = static_cast<ImageData*>(t->data);
  if (!im) return;
  (void)id;
  // Corners that already exist are kept, so a rotated or skewed outline is not replaced by the
  // bounding box.
  if (!im->corners.pts) bounderToPath(ge, t, &im->corners);
  calcExtents(ge, t);
}

// Resizes the outline in proportion to the new pixel size, holding corner 0 fixed. If the width
// goes from 100 to 200, a first edge of (1000, 0) becomes (2000, 0). Edge directions are kept, so
// rotation survives.
void afterPixed(GE* ge, thing* t, int ow, int oh) {
  auto* im = t ? static_cast<ImageData*>(t->data) : nullptr;
  if (!im || (im->width == ow && im->height == oh) || ow <= 0 || oh <= 0 || !im->corners.pts || im->corners.npts < 4)
    return;
  Point* p = im->corners.pts;
  // All four deltas are taken before any corner is written, since the second edge depends on the
  // old p[1]. The products are 64-bit because coordinate times pixel count can exceed 32 bits.
  const int64_t dx1 = int64_t(p[1].x - p[0].x) * im->width / ow, dy1 = int64_t(p[1].y - p[0].y) * im->height / oh;
  const int64_t dx2 = int64_t(p[2].x - p[1].x) * im->width / ow, dy2 = int64_t(p[2].y - p[1].y) * im->height / oh;
  p[1] = {int32_t(p[0].x + dx1), int32_t(p[0].y + dy1)};
  p[2] = {int32_t(p[1].x + dx2), int32_t(p[1].y + dy2)};
  // The fourth corner is corner 0 plus the second edge, making the outline a parallelogram.
  p[3] = {int32_t(p[0].x + dx2), int32_t(p[0].y + dy2)};
  calcExtents(ge, t);
}

void updateImage(GE* ge, thing* t, int) { subScaleImage(ge, t); }

void subRezImages(GE* ge, thing* t) {
  if (!t) return;
  if (t->kind == IMAGE) {
    subScaleImage(ge, t);
  } else if (t->kind == GROUP) {
    const GroupData* g = geMembers(t);
    for (int i = 0; g && i < g->count; i++) subRezImages(ge, g->members[i]);
  } else if (t->kind == TEMPLATE && gePlaceholder(t)) {
    subRezImages(ge, gePlaceholder(t)->part);
  }
}

void rezImages(GE* ge) {
  subRezImages(ge, ge->paintList);
  // Images held in the undo list are rescaled too, not just those in the document.
  for (int i = 0; i < ge->udoCount; i++) subRezImages(ge, ge->udos[i].obj);
}

void setDigitize(GE* ge) {
  noMarks(ge, 1, 1);
  statMsg(ge, 23553, 0);
  markPrim(ge, 7, 0);
}

int bitmap_edit(GE*, const char* name, const char* path) {
  if (!path || access(path, F_OK) != 0) return 1;
  // The path and the name go to the editor as one argument each, whatever they
  // hold: no command line is ever built from them.
  const char* argv[] = {"-v", path, "-N", name ? name : "", "-R", "-L", nullptr};
  return ACpproc(110, argv);
}

// Only set bits are written, as index 1, so dst must arrive zeroed with pxRowBytes(8, w) bytes for
// each row. Bad arguments return 0 and leave mapId untouched.
int mono_to_color(GE* ge, const uint8_t* src, uint8_t* dst, int w, int h, int* mapId) {
  if (!src || !dst || w <= 0 || h <= 0) return 0;
  const size_t srcRow = pxRowBytes(1, w), dstRow = pxRowBytes(8, w);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (pxBit(src + size_t(y) * srcRow, x)) dst[size_t(y) * dstRow + size_t(x)] = 1;
  cmap made{};
  create_cmap(ge, &made);
  *mapId = addCmap(ge, &made);
  return 1;
}

// Reverses the four bytes: 0x11223344 becomes 0x44332211. The work is done unsigned so that the
// right shift brings in no sign bits.
int32_t byteOrderInt(int32_t v) {
  const uint32_t u = uint32_t(v);
  return int32_t((u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24));
}

// Swaps the low two bytes, drops the upper half and sign-extends the result: 0x1234 gives 0x3412,
// while 0x0080 gives -32768.
int32_t byteOrderShort(int32_t v) {
  const uint16_t u = uint16_t(v);
  return int16_t(uint16_t((u >> 8) | (u << 8)));
}
