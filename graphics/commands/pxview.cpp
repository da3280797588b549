// The pixel editor's window: the grid of enlarged cells (with a 2-pel inset and grid
// lines from 10 pels, a one-pel gap from 6, gapless runs below), the 1 : 1 preview
// with its location box, the crop handles and the floating region; redraws, moving
// the view, and the colour mixing of the wash and blend pens. Everything is drawn
// through the document's device in pels of the work window, and only when the
// document has a window: without one the state changes all the same.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gecmds.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gejava.h"
#include "geshell.h"
#include "geviewport.h"
#include "kvgc.h"
#include "kvgrdevice.h"
#include "kvgrhost.h"
#include "pxstate.h"
#include "pxutil.h"

namespace {

// Each device call in this file sits behind this test. The geometry, the clip and the colour
// fields are updated regardless, so the state stays right without a window.
bool drawing(GE* ge) { return geHasMainWindow(ge); }

// The device's scale: mils and pels of the screen (40 mils make 3 pels unless the
// device says otherwise).
void scale(GE* ge, int* mil, int* pel) {
  *mil = ge->deviceRatio[0] > 0 ? ge->deviceRatio[0] : 40;
  *pel = ge->deviceRatio[2] > 0 ? ge->deviceRatio[2] : 3;
}

// The clip is kept in pels as two corners, but the device takes mils as a corner and a size. An
// inverted clip, such as x0 = 50 and x1 = 30, gives a width of 0 instead of a negative one.
GeClipBox clipBox(GE* ge, PixedState* px) {
  int32_t x0, y0, x1, y1;
  PXpelToMil(ge, px, px->clip[0], px->clip[1], &x0, &y0);
  PXpelToMil(ge, px, px->clip[2], px->clip[3], &x1, &y1);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Functions that narrow the clip end with this, so the next caller starts from the whole window.
// Whoever needs a narrower clip afterwards must set it again, as PXdrawDamagedWindow does.
void clipWindow(GE* ge, PixedState* px) { setPixedClip(ge, px, 0, 0, px->windowSize[0], px->windowSize[1]); }

// A clip of the whole window is none: the device then clips to the window itself.
bool wholeWindow(const PixedState* px) {
  return px->clip[0] <= 0 && px->clip[1] <= 0 && px->clip[2] >= px->windowSize[0] && px->clip[3] >= px->windowSize[1];
}

const uint8_t kGreyPatterns[9] = {0, 1, 13, 2, 11, 3, 22, 4, 14};

// Cell (x, y)'s pel rectangle (its painted part).
void cellBox(PixedState* px, int x, int y, int* bx, int* by) {
  *bx = px->gridOrigin[0] + x * px->cellWidth + px->cellInset[0];
  *by = px->gridOrigin[1] + y * px->cellHeight + px->cellInset[1];
}

// True when cells touch without a gap, so that neighbours can be joined in one rectangle. It reads
// what calcCell stored, so calcCell must have run for the current cell size.
bool fullCells(PixedState* px) { return px->cellFill[0] == px->cellWidth && px->cellFill[1] == px->cellHeight; }

// Puts half of the width left over by whole cells before the first cell. The remainder runs from 1
// to the cell size: a grid 103 pels wide with 10-pel cells leaves 3 and starts 1 pel in, while one
// of 100 pels counts a whole cell as left over and starts 5 pels in.
void setGridOrigin(PixedState* px) {
  const int cw = std::max(px->cellWidth, 1), ch = std::max(px->cellHeight, 1);
  px->gridOrigin[0] = px->gridRect[0] + (((px->gridRect[2] - px->gridRect[0] - 1) % cw) + 1) / 2;
  px->gridOrigin[1] = px->gridRect[1] + (((px->gridRect[3] - px->gridRect[1] - 1) % ch) + 1) / 2;
}

// The rectangle is given by its corners with the far ones excluded, while pxFill wants a width and
// a height. An empty or inverted rectangle draws nothing.
void fillRectOf(GE* ge, PixedState* px, const int32_t* r, int mode) {
  pxFill(ge, px, r[0], r[1], r[2] - r[0], r[3] - r[1], mode, 0);
}

// The outer fill reaches 4 pels beyond the inner one on each side, and both use the same mode, so
// the inner area is filled twice and the 4-pel rim once.
void aBox(GE* ge, PixedState* px, int x, int y, int w, int h) {
  pxFill(ge, px, x - 4, y - 4, w + 8, h + 8, 10, 0);
  pxFill(ge, px, x, y, w, h, 10, 0);
}

// Paints one cell from the current buffers.
void paintCell(GE* ge, PixedState* px, int x, int y) {
  // For an opaque colour cell this changes px->foreground, which is why its callers save that
  // field before their loops and put it back after.
  int bx, by;
  cellBox(px, x, y, &bx, &by);
  if (px->imageFlags & kPxColour) {
    const bool opaque = pxCellOpaque(px, x, y);
    const int colour = pxCellColour(px, x, y);
    // Neighbouring cells mostly share a colour: it is set again only when it changes.
    if (opaque && colour != px->foreground) setPixedColor(ge, px, colour);
    // Mode 0 makes pxFill swap the two colours, so a cell that is not opaque is painted in the
    // background colour.
    pxFill(ge, px, bx, by, px->cellFill[0], px->cellFill[1], opaque ? 3 : 0, 1);
  } else {
    pxMonoFill(ge, px, bx, by, px->cellFill[0], px->cellFill[1], pxCellOpaque(px, x, y));
  }
}

// Full cells of one row in runs of equal colour and opacity.
void paintRun(GE* ge, PixedState* px, int y, int c0, int c1) {
  // Cells are gathered until colour or opacity changes, then painted as one rectangle. For colours
  // 5 5 7 7 7 from column 0, the change at column 2 paints cells 0 and 1, and the closing flush
  // paints cells 2 to 4.
  int start = c0, runColour = -1;
  bool runOpaque = false;
  auto flush = [&](int end) {
    if (end <= start) return;
    int bx, by;
    cellBox(px, start, y, &bx, &by);
    const int w = (end - start) * px->cellWidth;
    if (px->imageFlags & kPxColour) {
      if (runOpaque) setPixedColor(ge, px, runColour);
      pxFill(ge, px, bx, by, w, px->cellFill[1], runOpaque ? 3 : 0, 1);
    } else {
      pxMonoFill(ge, px, bx, by, w, px->cellFill[1], runOpaque);
    }
  };
  for (int x = c0; x < c1; x++) {
    const bool opaque = pxCellOpaque(px, x, y);
    const int colour = (px->imageFlags & kPxColour) ? pxCellColour(px, x, y) : 0;
    // The first cell must open a run whatever its values are. The flush made then finds end equal
    // to start and paints nothing.
    if (x == c0 || opaque != runOpaque || colour != runColour) {
      flush(x);
      start = x, runOpaque = opaque, runColour = colour;
    }
  }
  // No change of colour follows the last run, so it has to be painted here.
  flush(c1);
}

// A line lies on the first pel of each cell, which the inset leaves free. In a 10-pel cell pel 0
// is the line, pel 1 a gap, pels 2 to 8 the colour and pel 9 a gap. The loops step by the cell
// size, so it must be above zero; callers come here only after calcCell returned 1.
void gridLines(GE* ge, PixedState* px) {
  const int cw = px->cellWidth, ch = px->cellHeight;
  for (int x = px->gridOrigin[0]; x < px->gridRect[2]; x += cw)
    pxFill(ge, px, x, px->gridOrigin[1], 1, px->cellsDown * ch, 15, 0);
  for (int y = px->gridOrigin[1]; y < px->gridRect[3]; y += ch)
    pxFill(ge, px, px->gridOrigin[0], y, px->cellsAcross * cw, 1, 15, 0);
}

// Draws the box and inside it, 2 pels from the border, an open arrow head of two strokes: handle 0
// points left, 1 right, 2 up and 3 down. The far handles, 1 and 3, are drawn one pel back along
// their axis.
void cBox(GE* ge, PixedState* px, const int32_t* b, int handle) {
  int x0 = b[0], y0 = b[1], x1 = b[2], y1 = b[3];
  if (handle == 1) x0--, x1--;
  if (handle == 3) y0--, y1--;
  const int mx = x0 + 2 + (x1 - x0 - 4) / 2, my = y0 + 2 + (y1 - y0 - 4) / 2;
  pxRect(ge, px, x0, y0, x1, y1);
  Point a, m, c;
  switch (handle) {
    case 0: a = {x1 - 2, y0 + 2}, m = {x0 + 2, my}, c = {x1 - 2, y1 - 2}; break;
    case 1: a = {x0 + 2, y0 + 2}, m = {x1 - 2, my}, c = {x0 + 2, y1 - 2}; break;
    case 2: a = {x0 + 2, y1 - 2}, m = {mx, y0 + 2}, c = {x1 - 2, y1 - 2}; break;
    default: a = {x0 + 2, y0 + 2}, m = {mx, y1 - 2}, c = {x1 - 2, y0 + 2}; break;
  }
  // pxRect has just emptied the point list with its closing call, so these three points form a
  // line of their own.
  pxLine(ge, px, a.x, a.y, 0);
  pxLine(ge, px, m.x, m.y, 0);
  pxLine(ge, px, c.x, c.y, 1);
}

// One crop handle: its marker column (or row) and box along one axis.
void cropBox(GE* ge, PixedState* px, int handle, int which, int selected) {
  // Handles 0 and 1 stand for the left and right edges and move along x; 2 and 3 stand for the top
  // and bottom edges and move along y. The rest is written once, with the axis picking the fields.
  const bool columns = handle <= 1;
  const int axis = columns ? 0 : 1;
  const int size = (columns ? px->imageWidth : px->imageHeight);
  int32_t hundred[2];
  PXmilToPel(ge, px, 100, 100, &hundred[0], &hundred[1]);
  // The box takes the margin less 100 mils, made odd by setting the low bit. At 40 mils to 3 pels,
  // 100 mils are 7 pels, so a margin of 19 or 20 gives 13.
  const int bw = (px->margin[axis] - hundred[axis]) | 1;
  int32_t* out = px->cropBoxes[handle];
  // The stored box is cleared before any early return, so a handle that gets no box has -1 in all
  // four places instead of an old rectangle.
  out[0] = out[1] = out[2] = out[3] = -1;
  if (which != -1 && which != handle) return;
  // A picture too short for two boxes side by side along this axis gets no handles on it.
  if (2 * bw >= size) return;
  const int p0 = columns ? px->previewRect[0] : px->previewRect[1];
  const int p1 = columns ? px->previewRect[2] : px->previewRect[3];
  const int scroll = px->previewScroll[axis];
  // The crop array runs top, left, bottom, right, which is not the order of the handles.
  const int edge = handle == 0 ? px->crop[1] : handle == 1 ? px->crop[3] : handle == 2 ? px->crop[0] : px->crop[2];
  const bool first = handle == 0 || handle == 2;
  // h is the pel of the marker line and l the low side of the box. A near handle's box starts at
  // its marker, a far handle's box ends on it: with bw = 13 and h = 119 the far box starts at 107.
  int h = p0 - scroll + edge, l = first ? h : h - bw + 1;
  // An edge that crops nothing has its marker just outside the picture: one pel before the first
  // column or row here, one pel after the last one below.
  if (first && edge == 0) h = l = p0 - scroll - 1;
  if (!first && edge == size - 1) h++;
  bool showBox = true, showMarker = true;
  // A box that would stick out of the preview is held at its border as long as the marker is at
  // most 2 pels outside. Farther out the box disappears, and the marker line itself must lie
  // within the preview.
  if (l < p0) {
    l = p0;
    showBox = h >= p0 - 2;
    showMarker = h >= p0;
  } else if (l + bw > p1) {
    l = p1 - bw;
    showBox = h < p1 + 2;
    showMarker = h < p1;
  }
  const int across0 = columns ? px->previewRect[1] - px->margin[1] : px->previewRect[0] - px->margin[0];
  // With a selected handle the marker runs right across the preview and takes the place of the
  // box, whose stored rectangle stays at -1.
  if (selected != -1 && showMarker) {
    if (columns) {
      pxLine(ge, px, h, px->previewRect[1], 0);
      pxLine(ge, px, h, px->previewRect[3] - 1, 1);
    } else {
      pxLine(ge, px, px->previewRect[0], h, 0);
      pxLine(ge, px, px->previewRect[2] - 1, h, 1);
    }
    return;
  }
  if (!showBox) return;
  const int bh = (px->margin[axis ^ 1] - hundred[axis ^ 1]) | 1;
  if (columns) {
    out[0] = l, out[1] = across0, out[2] = l + bw, out[3] = across0 + bh;
  } else {
    out[0] = across0, out[1] = l, out[2] = across0 + bh, out[3] = l + bw;
  }
  cBox(ge, px, out, handle);
  // The line joins the box to the edge of the preview, so the box shows its exact column or row
  // even after it was pushed aside.
  if (showMarker) {
    if (columns) {
      pxLine(ge, px, h, out[3], 0);
      pxLine(ge, px, h, px->previewRect[1] - 1, 1);
    } else {
      pxLine(ge, px, out[2], h, 0);
      pxLine(ge, px, px->previewRect[0] - 1, h, 1);
    }
  }
}

}  // namespace

// Rounds toward zero, in 64 bits so that the product cannot overflow. At the default scale 100
// mils give 300 / 40 = 7 pels.
void PXmilToPel(GE* ge, PixedState*, int x, int y, int32_t* outX, int32_t* outY) {
  int mil, pel;
  scale(ge, &mil, &pel);
  *outX = int32_t(int64_t(x) * pel / mil);
  *outY = int32_t(int64_t(y) * pel / mil);
}

// Rounds away from zero, so that PXmilToPel brings back the same pel while a pel is at least one
// mil. Pel 7 becomes 282 / 3 = 94 mils, and 94 mils give pel 7 again; rounded down, 93 mils would
// give pel 6.
void PXpelToMil(GE* ge, PixedState*, int x, int y, int32_t* outX, int32_t* outY) {
  int mil, pel;
  scale(ge, &mil, &pel);
  auto conv = [&](int v) {
    // The correction takes the sign of the value because integer division cuts toward zero on both
    // sides: -7 pels become -94 mils.
    const int64_t e = v >= 0 ? pel - 1 : 1 - pel;
    return int32_t((int64_t(v) * mil + e) / pel);
  };
  *outX = conv(x);
  *outY = conv(y);
}

// Only stores the corners, in pels with x1 and y1 excluded. The fills and the picture read them
// when they draw, so a change acts on later calls only.
void setPixedClip(GE*, PixedState* px, int x0, int y0, int x1, int y1) {
  px->clip[0] = x0, px->clip[1] = y0, px->clip[2] = x1, px->clip[3] = y1;
}

// An index outside the map falls back to entry 0. The fill keeps the entry's transparent key but
// the line drops it, and kPxFgTransparent remembers it for the foreground.
void setPixedColor(GE* ge, PixedState* px, int c) {
  const cmap* map = pxImageMap(ge, px);
  if (!map || c < 0 || c >= map->count) c = 0;
  const bool transparent = map && c < map->count && (map->entries[c].key & kColorTransparent);
  if (px->pathAttr && map && c < map->count) {
    px->pathAttr->fill.foreColor = map->entries[c];
    px->pathAttr->line.foreColor = map->entries[c];
    px->pathAttr->line.foreColor.key &= ~kColorTransparent;
  }
  px->colourFlags = transparent ? uint8_t(px->colourFlags | kPxFgTransparent) : uint8_t(px->colourFlags & ~kPxFgTransparent);
  px->foreground = c;
}

// Follows the rules of setPixedColor for the back colours and has a flag of its own, so the two
// transparencies are independent.
void setPixedBgcolor(GE* ge, PixedState* px, int c) {
  const cmap* map = pxImageMap(ge, px);
  if (!map || c < 0 || c >= map->count) c = 0;
  const bool transparent = map && c < map->count && (map->entries[c].key & kColorTransparent);
  if (px->pathAttr && map && c < map->count) {
    px->pathAttr->fill.backColor = map->entries[c];
    px->pathAttr->line.backColor = map->entries[c];
    px->pathAttr->line.backColor.key &= ~kColorTransparent;
  }
  px->colourFlags = transparent ? uint8_t(px->colourFlags | kPxBgTransparent) : uint8_t(px->colourFlags & ~kPxBgTransparent);
  px->background = c;
}

// Mode 0 swaps foreground and background, which is how callers paint in the background colour.
// useImageMap chooses whether the indices refer to the picture's colours or to the document's.
// Empty or negative sizes are dropped here, so callers need not test them.
void pxFill(GE* ge, PixedState* px, int x, int y, int w, int h, int mode, int useImageMap) {
  if (!drawing(ge) || w <= 0 || h <= 0) return;
  int fg = mode ? px->foreground : px->background, bg = mode ? px->background : px->foreground;
  int pattern = 0;
  const cmap* maps = useImageMap ? pxImageMap(ge, px) : ge->cmaps;
  if (useImageMap && (px->imageFlags & kPxColour) && !KvAmIColor() && maps) {
    // A display without colour shows a colour by a grey stipple of its luminance.
    fg = px->foreground, bg = px->background;
    // A missing or transparent entry keeps pattern 0.
    const NamedColor* e = fg >= 0 && fg < maps->count ? &maps->entries[fg] : nullptr;
    if (e && !(e->key & kColorTransparent)) {
      // The entries hold ink amounts, so each light component is 255 less its ink and the black,
      // with the sum capped: cyan 200 and black 100 give red 0, not a negative value.
      const int r = 255 - std::min(255, e->cyan + e->black), g = 255 - std::min(255, e->magenta + e->black),
                b = 255 - std::min(255, e->yellow + e->black);
      const int lum = int(0.3 * r + 0.59 * g + 0.11 * b);
      // Darker colours take higher places in the table: a luminance of 255 gives place 0, 100
      // gives 8 - 3 = 5, and below 30 it is 8.
      pattern = kGreyPatterns[std::clamp(8 - lum / 30, 0, 8)];
    }
  }
  const GeClipBox clip = clipBox(ge, px);
  GrFillRect(ge, 0, x, y, w, h, mode, pattern, maps, fg, bg, 0, 0, wholeWindow(px) ? nullptr : &clip);
}

// Chooses the colour by swapping the indices and keeps the mode at 3, unlike pxFill, where the
// mode does both. The indices refer to the document's colours.
void pxMonoFill(GE* ge, PixedState* px, int x, int y, int w, int h, int on) {
  if (!drawing(ge) || w <= 0 || h <= 0) return;
  const int fg = on ? px->foreground : px->background, bg = on ? px->background : px->foreground;
  const GeClipBox clip = clipBox(ge, px);
  GrFillRect(ge, 0, x, y, w, h, 3, 0, ge->cmaps, fg, bg, 0, 0, wholeWindow(px) ? nullptr : &clip);
}

// Collects an outline point by point, in mils. Op 0 adds a point, 1 adds the last one, draws and
// empties the list, and 2 draws what is there without adding or emptying. Once 65 points are held,
// further ones are dropped.
void pxLine(GE* ge, PixedState* px, int x, int y, int op) {
  if (op != 2 && px->pointCount < 65) {
    int32_t mx, my;
    PXpelToMil(ge, px, x, y, &mx, &my);
    px->points[px->pointCount++] = {mx, my};
  }
  if (op != 1 && op != 2) return;
  // Outlines are feedback: drawn in exclusive-or so that a second drawing takes them off.
  if (drawing(ge) && geDevice().ppLine && px->pointCount >= 2)
    geDevice().ppLine(ge, getDrawableFromGEWorkWindow(ge), px->pointCount, px->points);
  // The list is emptied even when nothing could be drawn, or the next outline would start with the
  // points of this one.
  if (op == 1) px->pointCount = 0;
}

// Needs an empty point list. The first corner comes again as the fifth point to close the outline,
// and its op 1 leaves the list empty for the next one.
void pxRect(GE* ge, PixedState* px, int x0, int y0, int x1, int y1) {
  pxLine(ge, px, x0, y0, 0);
  pxLine(ge, px, x1, y0, 0);
  pxLine(ge, px, x1, y1, 0);
  pxLine(ge, px, x0, y1, 0);
  pxLine(ge, px, x0, y0, 1);
}

void pxBlit(GE* ge, PixedState* px, int sx, int sy, int w, int h, int dx, int dy, int mode) {
  if (!drawing(ge)) return;
  int32_t m[6];
  PXpelToMil(ge, px, sx, sy, &m[0], &m[1]);
  PXpelToMil(ge, px, w, h, &m[2], &m[3]);
  PXpelToMil(ge, px, dx, dy, &m[4], &m[5]);
  // The record holds 16-bit words, so mils are held between 0 and 32767: a negative place becomes
  // 0 and a large one stops at the limit instead of wrapping round.
  auto word = [](int32_t v) { return int16_t(std::clamp(v, 0, 32767)); };
  const int16_t record[13] = {int16_t(WindowIdFromShellWidget(ge->shell)), int16_t(mode), word(m[4]), word(m[5]),
                              word(m[2]), word(m[3]), 0, 0, 32767, 32767, word(m[0]), word(m[1]), 0};
  TmBblt(getDrawableFromGEWorkWindow(ge), record);
}

// The far edges are excluded. The grid is tested first and wins where the two areas overlap; -1
// means neither.
int rgnLoc(GE*, PixedState* px, int x, int y) {
  auto in = [&](const int32_t* r) { return x >= r[0] && x < r[2] && y >= r[1] && y < r[3]; };
  if (in(px->gridRect)) return 0;
  if (in(px->previewRect)) return 1;
  return -1;
}

// One byte per cell, from the buffer that the low bit of bufferIndex selects. Outside the grid the
// answer is 0, which is a colour index as well, so use pxCellOpaque to tell the two apart.
int pxCellColour(PixedState* px, int x, int y) {
  const uint8_t* c = px->cells[px->bufferIndex & 1];
  if (!c || x < 0 || y < 0 || x >= px->cellsAcross || y >= px->cellsDown) return 0;
  return c[size_t(y) * size_t(px->cellRowBytes) + size_t(x)];
}

int pxCellColourPrev(PixedState* px, int x, int y) {
  // Flipping the low bit selects the other buffer. It is read with its own row length, since the
  // two buffers need not be equally wide.
  const uint8_t* c = px->cells[(px->bufferIndex & 1) ^ 1];
  if (!c || x < 0 || y < 0 || x >= px->prevCellRowBytes) return 0;
  return c[size_t(y) * size_t(px->prevCellRowBytes) + size_t(x)];
}

// In a colour picture this is the mask bit; in a mono picture it is the pixel itself, so opaque
// means set. A cell outside the grid or without a buffer counts as not opaque.
bool pxCellOpaque(PixedState* px, int x, int y, bool previous) {
  const int b = (px->bufferIndex & 1) ^ (previous ? 1 : 0);
  if (x < 0 || y < 0 || x >= px->cellsAcross || y >= px->cellsDown) return false;
  if (px->imageFlags & kPxColour) {
    const uint8_t* m = px->maskCells[b];
    const int rowBytes = previous ? px->prevMaskRowBytes : px->maskRowBytes;
    const int off = previous ? px->prevMaskBitOffset : px->maskBitOffset;
    if (!m || (off + x) >= rowBytes * 8) return false;
    // A row may begin in the middle of a byte. With an offset of 3, cell 6 is bit 9, that is byte
    // 1 and mask 0x40.
    return pxBit(m + size_t(y) * size_t(rowBytes), off + x);
  }
  const uint8_t* c = px->cells[b];
  const int rowBytes = previous ? px->prevCellRowBytes : px->cellRowBytes;
  const int off = previous ? px->prevMonoBitOffset : px->monoBitOffset;
  if (!c || (off + x) >= rowBytes * 8) return false;
  return pxBit(c + size_t(y) * size_t(rowBytes), off + x);
}

int bitStat(GE*, PixedState* px, int x, int y) { return pxCellOpaque(px, x, y) ? 1 : 0; }

// Writes the colour even when the cell is not opaque; the mask alone decides whether it shows.
// Cells outside the grid are ignored, so a pen may run over the edge.
void pxSetCell(PixedState* px, int x, int y, int colour, bool opaque) {
  const int b = px->bufferIndex & 1;
  if (x < 0 || y < 0 || x >= px->cellsAcross || y >= px->cellsDown || !px->cells[b]) return;
  px->cells[b][size_t(y) * size_t(px->cellRowBytes) + size_t(x)] = uint8_t(colour);
  if (px->maskCells[b] && px->maskBitOffset + x < px->maskRowBytes * 8)
    pxSetBit(px->maskCells[b] + size_t(y) * size_t(px->maskRowBytes), px->maskBitOffset + x, opaque);
}

// The cell buffer of a mono picture is a bitmap with its own bit offset, so pxSetCell, which
// stores a whole byte per cell, must not be used on it.
void pxSetMonoCell(PixedState* px, int x, int y, bool on) {
  const int b = px->bufferIndex & 1;
  if (x < 0 || y < 0 || x >= px->cellsAcross || y >= px->cellsDown || !px->cells[b]) return;
  if (px->monoBitOffset + x < px->cellRowBytes * 8)
    pxSetBit(px->cells[b] + size_t(y) * size_t(px->cellRowBytes), px->monoBitOffset + x, on);
}

// Takes a cell of the grid and finds its pel in the preview. With the view at picture column 40, a
// preview starting at pel 20 and a scroll of 10, cell 3 is column 43 and pel 53. Pels scrolled out
// of the preview are dropped.
void pxPreviewPixel(GE* ge, PixedState* px, int x, int y, int mode) {
  if (!(px->viewFlags & kPxPreview)) return;
  const int col = px->viewOrigin[0] + x, row = px->viewOrigin[1] + y;
  const int sx = px->previewRect[0] + col - px->previewScroll[0], sy = px->previewRect[1] + row - px->previewScroll[1];
  if (sx < px->previewRect[0] || sx >= px->previewRect[2] || sy < px->previewRect[1] || sy >= px->previewRect[3]) return;
  if (px->imageFlags & kPxColour)
    pxFill(ge, px, sx, sy, 1, 1, mode, 1);
  else
    pxMonoFill(ge, px, sx, sy, 1, 1, mode != 0);
}

// Sets the inset and the painted size, and returns 1 when there is room for grid lines. Both sides
// must pass a limit: 10 by 10 paints 7 by 7, 12 by 8 has no lines and paints 11 by 7, and 5 by 5
// is painted whole.
int calcCell(GE*, PixedState* px) {
  const int cw = px->cellWidth, ch = px->cellHeight;
  if (cw > 9 && ch > 9) {
    px->cellInset[0] = px->cellInset[1] = 2;
    px->cellFill[0] = cw - 3, px->cellFill[1] = ch - 3;
    return 1;
  }
  px->cellInset[0] = px->cellInset[1] = 0;
  if (cw > 5 && ch > 5) {
    px->cellFill[0] = cw - 1, px->cellFill[1] = ch - 1;
  } else {
    px->cellFill[0] = cw, px->cellFill[1] = ch;
  }
  return 0;
}

void locationBox(GE* ge, PixedState* px) {
  int32_t* o = px->viewOrigin;
  // The order of the limits matters: for a picture smaller than the grid the difference is
  // negative, and the outer max turns it into 0. This correction is made even when no box is
  // drawn, and PXdoSize relies on it.
  o[0] = std::max(0, std::min(o[0], px->imageWidth - px->cellsAcross));
  o[1] = std::max(0, std::min(o[1], px->imageHeight - px->cellsDown));
  if (!(px->viewFlags & kPxPreview)) return;
  setPixedClip(ge, px, px->previewRect[0], px->previewRect[1], px->previewRect[2], px->previewRect[3]);
  aBox(ge, px, px->previewRect[0] + o[0] - px->previewScroll[0], px->previewRect[1] + o[1] - px->previewScroll[1],
       px->cellsAcross, px->cellsDown);
  clipWindow(ge, px);
}

// Paints the cells from c0, r0 up to but without c1, r1. Without force, cells equal in both
// buffers are skipped, so the other buffer must hold what is on the screen. Gapless cells are
// painted in runs whatever force says.
void updateCells(GE* ge, PixedState* px, int c0, int r0, int c1, int r1, int force) {
  c0 = std::max(0, c0), r0 = std::max(0, r0);
  c1 = std::min(c1, px->cellsAcross), r1 = std::min(r1, px->cellsDown);
  const int saved = px->foreground;
  if (fullCells(px)) {
    for (int y = r0; y < r1; y++) paintRun(ge, px, y, c0, c1);
  } else {
    const bool colour = px->imageFlags & kPxColour;
    for (int y = r0; y < r1; y++)
      for (int x = c0; x < c1; x++) {
        if (!force) {
          const bool same = pxCellOpaque(px, x, y) == pxCellOpaque(px, x, y, true) &&
                            (!colour || pxCellColour(px, x, y) == pxCellColourPrev(px, x, y));
          if (same) continue;
        }
        paintCell(ge, px, x, y);
      }
  }
  px->foreground = saved;
  // The cells just painted may have covered the floating pixels and their frame, so both are drawn
  // again.
  if (px->toolState == kPxToolFloating || px->toolState == kPxToolDragging) {
    drawRegion(ge, px, px->region[0], px->region[1]);
    PXflashRegion(ge, px, 0);
  }
}

void paintBareCells(GE* ge, PixedState* px, int c0, int r0, int c1, int r1) {
  c0 = std::max(0, c0), r0 = std::max(0, r0);
  c1 = std::min(c1, px->cellsAcross), r1 = std::min(r1, px->cellsDown);
  const int saved = px->foreground;
  for (int y = r0; y < r1; y++)
    for (int x = c0; x < c1; x++) {
      // paintCell must come first: it sets the foreground that pxPreviewPixel then uses for the
      // same cell. Unlike updateCells, this leaves a floating region uncovered by any redraw.
      paintCell(ge, px, x, y);
      pxPreviewPixel(ge, px, x, y, pxCellOpaque(px, x, y) ? 3 : 0);
    }
  px->foreground = saved;
}

void fillCells(GE* ge, PixedState* px) {
  const int saved = px->foreground;
  for (int y = 0; y < px->cellsDown; y++) {
    if (fullCells(px)) {
      paintRun(ge, px, y, 0, px->cellsAcross);
    } else {
      for (int x = 0; x < px->cellsAcross; x++) paintCell(ge, px, x, y);
    }
  }
  px->foreground = saved;
  if (px->toolState == kPxToolFloating) drawRegion(ge, px, px->region[0], px->region[1]);
}

void drawCells(GE* ge, PixedState* px) {
  const int saved = px->foreground;
  // The origin is needed by the lines and the cells, and calcCell must set inset and fill before
  // fillCells chooses between runs and single cells. The background goes down first, as the gaps
  // between cells are not painted later.
  setGridOrigin(px);
  setPixedClip(ge, px, px->gridRect[0], px->gridRect[1], px->gridRect[2], px->gridRect[3]);
  fillRectOf(ge, px, px->gridRect, 0);
  if (calcCell(ge, px)) {
    px->imageFlags |= kPxGridLines;
    gridLines(ge, px);
  } else {
    px->imageFlags &= uint8_t(~kPxGridLines);
  }
  fillCells(ge, px);
  clipWindow(ge, px);
  px->foreground = saved;
}

// Draws the floating pixels with their corner at cell rx, ry, in the grid and in the preview,
// without touching the cell buffers. Parts beyond the grid are left out.
void drawRegion(GE* ge, PixedState* px, int rx, int ry) {
  if (!px->regionPixels) return;
  const int saved = px->foreground;
  const bool colour = px->imageFlags & kPxColour;
  for (int i = 0; i < px->region[3]; i++)
    for (int j = 0; j < px->region[2]; j++) {
      const int x = rx + j, y = ry + i;
      if (x < 0 || y < 0 || x >= px->cellsAcross || y >= px->cellsDown) continue;
      // The pixels are packed by the region's width without padding: row 2, column 3 of a region 8
      // wide is number 19.
      const size_t k = size_t(i) * size_t(px->region[2]) + size_t(j);
      int bx, by;
      cellBox(px, x, y, &bx, &by);
      if (colour) {
        // In colour, unmasked pixels let the cells below show through; a mono region covers them
        // with both its colours.
        if (!px->regionMask[k]) continue;
        setPixedColor(ge, px, px->regionPixels[k]);
        pxFill(ge, px, bx, by, px->cellFill[0], px->cellFill[1], 3, 1);
        pxPreviewPixel(ge, px, x, y, 3);
      } else {
        pxMonoFill(ge, px, bx, by, px->cellFill[0], px->cellFill[1], px->regionPixels[k] != 0);
        pxPreviewPixel(ge, px, x, y, px->regionPixels[k] ? 3 : 0);
      }
    }
  px->foreground = saved;
}

void PXflashRegion(GE* ge, PixedState* px, int) {
  const int cw = px->cellWidth, ch = px->cellHeight;
  int x0 = px->gridOrigin[0] + px->region[0] * cw, y0 = px->gridOrigin[1] + px->region[1] * ch;
  int x1 = x0 + px->region[2] * cw, y1 = y0 + px->region[3] * ch;
  // With grid lines the corners already fall on the lines, so nothing is moved.
  if (cw > 9 && ch > 9) {
  } else if (cw > 5 && ch > 5) {
    // The gap is the last pel of each cell, so the frame moves back by one to lie in it. With
    // 8-pel cells from 0, a region at cell 2, 3 wide, spans 16 to 40 and its sides go to the gaps
    // at 15 and 39.
    x0--, y0--, x1--, y1--;
  } else {
    // Without gaps the far sides move onto the region's own last pel: 4-pel cells give 8 to 19 for
    // the same region.
    x1--, y1--;
  }
  x0 = std::clamp(x0, px->gridRect[0], px->gridRect[2]);
  x1 = std::clamp(x1, px->gridRect[0], px->gridRect[2]);
  y0 = std::clamp(y0, px->gridRect[1], px->gridRect[3]);
  y1 = std::clamp(y1, px->gridRect[1], px->gridRect[3]);
  pxRect(ge, px, x0, y0, x1, y1);
}

void drawCrops(GE* ge, PixedState* px, int clear, int which, int handle) {
  const int saved = px->foreground;
  // A single handle brings in its whole axis because one margin strip serves both handles; cropBox
  // passes over the one not asked for. With which at -1 both axes are drawn.
  if (which == -1 || which == 0 || which == 1) {
    if (clear)
      pxFill(ge, px, px->previewRect[0], px->previewRect[1] - px->margin[1], px->previewRect[2] - px->previewRect[0] + 1,
             px->margin[1], 15, 0);
    cropBox(ge, px, 0, which, handle);
    cropBox(ge, px, 1, which, handle);
  }
  if (which == -1 || which == 2 || which == 3) {
    if (clear)
      pxFill(ge, px, px->previewRect[0] - px->margin[0], px->previewRect[1], px->margin[0],
             px->previewRect[3] - px->previewRect[1] + 1, 15, 0);
    cropBox(ge, px, 2, which, handle);
    cropBox(ge, px, 3, which, handle);
  }
  px->foreground = saved;
}

void drawPixedImage(GE* ge, PixedState* px) {
  // Only the first-draw flag is cleared here; the dirty flag is left as it stands after outCells.
  if (px->viewFlags & (kPxDirty | kPxFirstDraw)) {
    outCells(ge, px);
    px->viewFlags &= uint8_t(~kPxFirstDraw);
  }
  if (px->viewFlags & kPxPreview) drawCrops(ge, px, 1, -1, -1);
  const int32_t* p = px->previewRect;
  setPixedClip(ge, px, p[0], p[1], p[2], p[3]);
  fillRectOf(ge, px, p, 0);
  ImageData* im = pxImageOf(px);
  if (drawing(ge) && im && im->pixels && geDevice().putImage) {
    // The host places a picture by its corners in document units at the view's
    // zoom: corners that land on the preview's pels at 1 : 1.
    int32_t x0, y0, x1, y1;
    PXpelToMil(ge, px, p[0] - px->previewScroll[0], p[1] - px->previewScroll[1], &x0, &y0);
    PXpelToMil(ge, px, p[0] - px->previewScroll[0] + im->width, p[1] - px->previewScroll[1] + im->height, &x1, &y1);
    const int32_t zx = ge->zoomX ? ge->zoomX : 1000, zy = ge->zoomY ? ge->zoomY : 1000;
    // Turns a place in the window into document units: with zoom 2000, origin 0 and view 100, a
    // place of 300 becomes 150 + 100 = 250. A zoom of 0 was replaced by 1000 above, since it
    // divides here.
    auto back = [](int32_t v, int32_t view, int32_t origin, int32_t zoom) {
      return int32_t(int64_t(v - origin) * 1000 / zoom + view);
    };
    Point corners[5] = {{back(x0, ge->viewX, ge->winRect[0], zx), back(y0, ge->viewY, ge->winRect[1], zy)},
                        {back(x1, ge->viewX, ge->winRect[0], zx), back(y0, ge->viewY, ge->winRect[1], zy)},
                        {back(x1, ge->viewX, ge->winRect[0], zx), back(y1, ge->viewY, ge->winRect[1], zy)},
                        {back(x0, ge->viewX, ge->winRect[0], zx), back(y1, ge->viewY, ge->winRect[1], zy)},
                        {back(x0, ge->viewX, ge->winRect[0], zx), back(y0, ge->viewY, ge->winRect[1], zy)}};
    // The copy shares its pixels with the picture, and its corners point to the local array, so it
    // is good only for this call. The picture's own corners stay as they are.
    ImageData placed = *im;
    placed.corners = path{5, 0, corners, nullptr};
    const GeImageRecord record{im->width, im->height, im->depth, im->rowBytes, im->pixels};
    const GeClipBox clip = clipBox(ge, px);
    geDevice().putImage(ge, getDrawableFromGEWorkWindow(ge), ge->pid, im->pixels, &record, px->pathAttr, &placed, zx, zy,
                        pxImageMap(ge, px), &clip);
  }
  if (px->toolState == kPxToolFloating) {
    drawRegion(ge, px, px->region[0], px->region[1]);
    if (!(px->viewFlags & kPxPreview)) PXflashRegion(ge, px, 0);
  }
  clipWindow(ge, px);
}

void PXdrawWindow(GE* ge, void*) {
  PixedState* px = pxStateOf(ge);
  if (!px) return;
  clipWindow(ge, px);
  const int saved = px->foreground;
  pxFill(ge, px, 0, 0, px->windowSize[0], px->windowSize[1], 15, 0);
  // Region mode ends before anything is painted, so the picture and the cells are drawn from the
  // state it leaves.
  terminateRegionMode(ge, px, 1);
  drawPixedImage(ge, px);
  locationBox(ge, px);
  if (px->viewFlags & kPxPreview) {
    drawCells(ge, px);
  } else {
    // Even when the grid is not painted, its origin and cell sizes are brought up to date, because
    // drawRegion and PXflashRegion compute from them.
    setGridOrigin(px);
    calcCell(ge, px);
  }
  px->foreground = saved;
}

void PXdrawDamagedWindow(GE* ge, PixedState* px, int32_t mx0, int32_t my0, int32_t mx1, int32_t my1) {
  if (!px) return;
  int32_t x0, y0, x1, y1;
  PXmilToPel(ge, px, mx0, my0, &x0, &y0);
  PXmilToPel(ge, px, mx1, my1, &x1, &y1);
  setPixedClip(ge, px, x0, y0, x1, y1);
  const int saved = px->foreground;
  pxFill(ge, px, 0, 0, px->windowSize[0], px->windowSize[1], 15, 0);
  const int32_t* p = px->previewRect;
  // The test includes the margins, since the crop handles lie there.
  if (!(p[1] - px->margin[1] >= y1 || p[3] < y0 || x0 >= p[2] || x1 < p[0] - px->margin[0])) {
    drawPixedImage(ge, px);
    // drawPixedImage and locationBox both leave the clip at the whole window, so the damaged area
    // is set again after each.
    setPixedClip(ge, px, x0, y0, x1, y1);
    locationBox(ge, px);
    setPixedClip(ge, px, x0, y0, x1, y1);
  }
  const int32_t* g = px->gridRect;
  if ((px->viewFlags & kPxPreview) && !(g[1] >= y1 || g[3] < y0 || x0 >= g[2] || x1 < g[0])) {
    setGridOrigin(px);
    const int32_t n[4] = {std::max(g[0], x0), std::max(g[1], y0), std::min(g[2], x1), std::min(g[3], y1)};
    setPixedClip(ge, px, n[0], n[1], n[2], n[3]);
    fillRectOf(ge, px, n, 0);
    if (calcCell(ge, px)) gridLines(ge, px);
    const int cw = std::max(px->cellWidth, 1), ch = std::max(px->cellHeight, 1);
    // The end column is one past the cell that holds x1. With the origin at 103 and 10-pel cells,
    // pels 125 to 148 give columns 2 up to 5, that is cells 2, 3 and 4. Force is on because the
    // screen lost these cells although the buffers did not change.
    updateCells(ge, px, std::max(0, (x0 - px->gridOrigin[0]) / cw), std::max(0, (y0 - px->gridOrigin[1]) / ch),
                std::min(px->cellsAcross, (x1 - px->gridOrigin[0]) / cw + 1),
                std::min(px->cellsDown, (y1 - px->gridOrigin[1]) / ch + 1), 1);
  }
  clipWindow(ge, px);
  px->foreground = saved;
}

void PXdoSize(GE* ge, PixedState* px, int step) {
  if (!px) return;
  locationBox(ge, px);
  // Must run while the view origin and the cell counts still describe the buffers; inCells follows
  // once the new geometry stands.
  outCells(ge, px);
  // Holds the middle of the view while the size changes: origin 40 with 20 cells has its middle at
  // 50, and with 16 cells afterwards the origin becomes 42.
  px->viewOrigin[0] += px->cellsAcross / 2;
  px->viewOrigin[1] += px->cellsDown / 2;
  const bool before = (px->viewFlags & kPxPreview) && !(px->viewFlags & kPxGridLimited);
  px->cellWidth = std::max(1, px->cellWidth + step);
  px->cellHeight = std::max(1, px->cellHeight + step);
  // At one pel per cell the grid would enlarge nothing, so the flag goes off and with it the
  // location box and the grid.
  if (px->cellWidth > 1 || px->cellHeight > 1)
    px->viewFlags |= kPxPreview;
  else
    px->viewFlags &= uint8_t(~kPxPreview);
  // A step of 0 keeps the cell size and reads the window's size again, so it serves for a resized
  // window.
  if (step == 0 && geHasMainWindow(ge)) {
    int32_t w = 0, h = 0;
    grInqWindowSize(ge, &w, &h);
    PXmilToPel(ge, px, w, h, &px->windowSize[0], &px->windowSize[1]);
  }
  calcSubWindows(ge, px);
  px->viewOrigin[0] -= px->cellsAcross / 2;
  px->viewOrigin[1] -= px->cellsDown / 2;
  locationBox(ge, px);
  inCells(ge, px);
  const bool after = (px->viewFlags & kPxPreview) && !(px->viewFlags & kPxGridLimited);
  // The rest of the window is left alone only if the grid was shown without the limit flag both
  // before and after.
  if (step != 0 && before && after)
    drawCells(ge, px);
  else
    PXdrawWindow(ge, nullptr);
}

// Scales the scroll state so that 128000 is the whole picture. With 200 of 800 pixels visible and
// a scroll of 400, the thumb is 32000 long and stands at 64000. An empty picture is skipped, as
// its size is the divisor.
void setThumb(GE*, PixedState* px) {
  for (int a = 0; a < 2; a++) {
    const int pw = px->previewRect[a + 2] - px->previewRect[a], w = a ? px->imageHeight : px->imageWidth;
    if (w <= 0) continue;
    const int v = std::max(0, std::min(pw, w));
    px->thumbSize[a] = int32_t(std::min<int64_t>(int64_t(v) * 128000 / w, 128000));
    if (px->previewScroll[a] > w - v) px->previewScroll[a] = w - v;
    px->thumbPos[a] = int32_t(std::max<int64_t>(0, int64_t(px->previewScroll[a]) * 128000 / w));
  }
}

void fixOffs(GE*, PixedState* px) {
  for (int a = 0; a < 2; a++) {
    const int pw = px->previewRect[a + 2] - px->previewRect[a], w = a ? px->imageHeight : px->imageWidth;
    // The far limit comes first and may go below zero: a picture of 50 in a preview of 80 gives
    // -30, which the next step turns into 0.
    if (px->previewScroll[a] + pw > w) px->previewScroll[a] = w - pw;
    if (px->previewScroll[a] < 0) px->previewScroll[a] = 0;
  }
}

void PXdoThumb(GE* ge, int hKind, int32_t hValue, int vKind, int32_t vValue) {
  PixedState* px = pxStateOf(ge);
  if (!px) return;
  terminateRegionMode(ge, px, 1);
  locationBox(ge, px);
  gSetHourglass(ge);
  outCells(ge, px);
  const int kinds[2] = {hKind, vKind};
  const int32_t values[2] = {hValue, vValue};
  for (int a = 0; a < 2; a++) {
    const int32_t p = px->thumbPos[a];
    int32_t n = p;
    // Kinds 1 and 2 move by a tenth of the range, 3 and 4 by a quarter, and 5 goes to the given
    // value. With any other kind the axis keeps its place, since continue goes on with the loop.
    switch (kinds[a]) {
      case 1: n = p + 12800; break;
      case 2: n = p - 12800; break;
      case 3: n = p + 32000; break;
      case 4: n = p - 32000; break;
      case 5: n = values[a]; break;
      default: continue;
    }
    const int w = a ? px->imageHeight : px->imageWidth;
    // A thumb at 32000 on a picture of 800 gives a scroll of 200. The result may lie outside the
    // picture until fixOffs limits it below.
    px->previewScroll[a] = int32_t(int64_t(n) * w / 128000);
    px->thumbPos[a] = std::max(0, n);
  }
  fixOffs(ge, px);
  PXModifyWin(ge, px);
  drawPixedImage(ge, px);
  locationBox(ge, px);
}

// Moves the cells already on the screen by dx, dy and paints only what comes into view; adx and
// ady are the same distances without sign. The buffers must already hold the new view, since
// updateCells paints from them.
void scrollCells(GE* ge, PixedState* px, int dx, int dy, int adx, int ady) {
  const int cw = px->cellWidth, ch = px->cellHeight;
  const int sx = px->gridOrigin[0] + (dx < 0 ? adx * cw : 0), sy = px->gridOrigin[1] + (dy < 0 ? ady * ch : 0);
  // A floating region is drawn over the cells where it stands, not where the copy
  // takes it: then every cell is painted again.
  // So is a remote client's, which sees drawing calls only.
  if (px->toolState == kPxToolFloating || !drawing(ge) || geIsRemote(ge)) {
    updateCells(ge, px, 0, 0, px->cellsAcross, px->cellsDown, 1);
    return;
  }
  // With 20 cells across and dx = -3, columns 3 to 19 are copied to 0 to 16, and columns 17 to 19
  // are then painted from the buffer.
  pxBlit(ge, px, sx, sy, (px->cellsAcross - adx) * cw, (px->cellsDown - ady) * ch, sx + dx * cw, sy + dy * ch, 3);
  // Only the cells the copy uncovered: the columns and the rows it came from.
  const int across = px->cellsAcross, down = px->cellsDown;
  if (adx > 0) updateCells(ge, px, dx > 0 ? 0 : across - adx, 0, dx > 0 ? adx : across, down, 1);
  if (ady > 0) updateCells(ge, px, 0, dy > 0 ? 0 : down - ady, across, dy > 0 ? ady : down, 1);
}

// Works out beforehand, for each colour index, the map entry nearest to an even mix with the wash
// colour: cyan 200 and 100 look for 150. Cells are bytes, so 256 entries suffice. It must run
// again when the wash colour or the map changes.
void initialize_pixel_table(GE* ge, PixedState* px) {
  if (px->penType != kPxPenWash) return;
  const cmap* map = pxImageMap(ge, px);
  if (!map || px->washColour < 0 || px->washColour >= map->count) return;
  const NamedColor& w = map->entries[px->washColour];
  for (int i = 0; i < std::min(map->count, 256); i++) {
    const NamedColor& e = map->entries[i];
    px->washTable[i] = find_nearest_pixel(ge, px, (e.cyan + w.cyan) >> 1, (e.magenta + w.magenta) >> 1,
                                          (e.yellow + w.yellow) >> 1, (e.black + w.black) >> 1, map);
  }
}

// Looks the cell up in the table that initialize_pixel_table filled. Cells that are not opaque, or
// whose entry is transparent or outside the map, take the mix of entry 0. Without undo cells the
// caller's fallback is returned.
int washedPixelAt(GE* ge, PixedState* px, int x, int y, int fallback) {
  if (!px->undoCells) return fallback;
  const cmap* map = pxImageMap(ge, px);
  const int v = pxCellColour(px, x, y);
  const bool usable = map && v < map->count && !(map->entries[v].key & kColorTransparent);
  return px->washTable[pxCellOpaque(px, x, y) && usable ? v & 255 : 0];
}

// Averages the inks of the cell and its neighbours, then takes the nearest entry of the map. At a
// corner of the grid only 4 cells count, and the sum is divided by that number.
int blendedPixelAt(GE* ge, PixedState* px, int x, int y) {
  if (!px->undoCells) return pxCellColour(px, x, y);
  const cmap* map = pxImageMap(ge, px);
  if (!map || map->count <= 0) return pxCellColour(px, x, y);
  int64_t sum[4] = {0, 0, 0, 0};
  int n = 0;
  for (int j = y - 1; j <= y + 1; j++)
    for (int i = x - 1; i <= x + 1; i++) {
      if (i < 0 || j < 0 || i >= px->cellsAcross || j >= px->cellsDown) continue;
      int v = pxCellColour(px, i, j);
      // A cell without a usable colour counts as entry 0 instead of being left out, so edges blend
      // toward that entry.
      if (!pxCellOpaque(px, i, j) || v >= map->count || (map->entries[v].key & kColorTransparent)) v = 0;
      const NamedColor& e = map->entries[v];
      sum[0] += e.cyan, sum[1] += e.magenta, sum[2] += e.yellow, sum[3] += e.black;
      n++;
    }
  if (n == 0) return pxCellColour(px, x, y);
  return find_nearest_pixel(ge, px, int(sum[0] / n), int(sum[1] / n), int(sum[2] / n), int(sum[3] / n), map);
}
