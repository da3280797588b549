// Pointer events in the pixel editor: by the area under the press, the current tool
// in the grid (pens with a brush, lines, rectangles, ellipses, flood fill, lifting,
// dragging and dropping a floating region, picking a colour), dragging the view in
// the preview and moving the crop lines. Edits go into the current cell buffers and
// are painted at once; the image itself is updated when the cells are written back.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "gecmds.h"
#include "gedevice.h"
#include "gedoc.h"
#include "geshell.h"
#include "geviewport.h"
#include "pxstate.h"
#include "pxutil.h"

namespace {

// The part of the floating region the preview shows: its pel position and size, and
// whether anything of it shows.
bool previewPart(const PixedState* px, int* x, int* y, int* w, int* h) {
  // c and r are the region's offset from the preview's corner. A negative offset cuts the size: c
  // = -3 with a region 10 wide leaves x at the preview's left edge and w = 7. The right and bottom
  // are not cut here.
  const int c = px->viewOrigin[0] - px->previewScroll[0] + px->region[0];
  const int r = px->viewOrigin[1] - px->previewScroll[1] + px->region[1];
  *x = px->previewRect[0] + std::max(c, 0), *w = px->region[2] + std::min(c, 0);
  *y = px->previewRect[1] + std::max(r, 0), *h = px->region[3] + std::min(r, 0);
  return *w > 0 && *h > 0;
}

// Takes cell coordinates counted from the grid's top left, not image coordinates.
bool visible(PixedState* px, int x, int y) { return x >= 0 && y >= 0 && x < px->cellsAcross && y < px->cellsDown; }

void cellOf(PixedState* px, int x, int y, int* cx, int* cy) {
  const int cw = std::max(px->cellWidth, 1), ch = std::max(px->cellHeight, 1);
  // Truncation toward zero as the pointer arithmetic gives it; a pel left of the
  // grid gives a negative cell only from a whole cell away, which the callers treat
  // as outside.
  *cx = (x - px->gridOrigin[0]) / cw;
  *cy = (y - px->gridOrigin[1]) / ch;
  // With the origin at 100 and cells 10 wide, x = 95 divides to 0, the first column. Setting -1
  // makes such a pel fail visible().
  if (x < px->gridOrigin[0]) *cx = -1;
  if (y < px->gridOrigin[1]) *cy = -1;
}

// Gives pels, since the shape tools keep their end points in pels for the rubber band; PXdrawLine
// converts them back with cellOf.
Point cellCentre(PixedState* px, int cx, int cy) {
  return {px->gridOrigin[0] + px->cellInset[0] + px->cellFill[0] / 2 + cx * px->cellWidth,
          px->gridOrigin[1] + px->cellInset[1] + px->cellFill[0] / 2 + cy * px->cellHeight};
}

// j and i are the position inside the brush, left and top the cell under the brush's corner. A
// transparent foreground is painted as mode 0 and stored with its opacity off.
void paintColorPixel(GE* ge, PixedState* px, int j, int i, int left, int top, int m) {
  if (!PXokToPaint(ge, px, j, i, left, top)) return;
  const int x = left + j, y = top + i;
  const bool transparent = px->colourFlags & kPxFgTransparent;
  if (transparent) m = 0;
  int bx = px->gridOrigin[0] + x * px->cellWidth + px->cellInset[0], by = px->gridOrigin[1] + y * px->cellHeight + px->cellInset[1];
  pxFill(ge, px, bx, by, px->cellFill[0], px->cellFill[1], m, 1);
  pxPreviewPixel(ge, px, x, y, m);
  pxSetCell(px, x, y, px->foreground, !transparent);
}

// Paints the cell and its preview pel, then stores the bit. Mode 0 clears, so the same path serves
// drawing and erasing.
void paintMonoPixel(GE* ge, PixedState* px, int j, int i, int left, int top, int m) {
  if (!PXokToPaint(ge, px, j, i, left, top)) return;
  const int x = left + j, y = top + i;
  int bx = px->gridOrigin[0] + x * px->cellWidth + px->cellInset[0], by = px->gridOrigin[1] + y * px->cellHeight + px->cellInset[1];
  pxMonoFill(ge, px, bx, by, px->cellFill[0], px->cellFill[1], m);
  pxPreviewPixel(ge, px, x, y, m ? 3 : 0);
  // Only the value 3 stores a set bit; the line tools' 15 paints "on" and is
  // stored as on as well, so that what shows is what is kept.
  pxSetMonoCell(px, x, y, m == 3 || m == 15);
}

// Stamps the brush centred on (cx, cy); cellColour picks the drawing colour of a
// brush cell (or -1 to keep the stamp's), value the fill mode passed.
template <typename Colour>
void stamp(GE* ge, PixedState* px, int cx, int cy, int value, Colour cellColour, bool mono) {
  // Nothing is stamped when the centre is off the grid, even if part of the brush would reach it.
  if (!visible(px, cx, cy)) return;
  int left = cx - px->brushWidth / 2, top = cy - px->brushHeight / 2;
  int w = px->brushWidth, h = px->brushHeight;
  // The right and bottom are clipped by shrinking the size, the left and top by skipping cells in
  // the loops, so j and i keep indexing the brush's own bits. A brush 5 wide at column 0 has left
  // = -2 and skips j = 0 and 1.
  if (left + w >= px->cellsAcross) w = px->cellsAcross - left;
  if (top + h >= px->cellsDown) h = px->cellsDown - top;
  if (w <= 0 || h <= 0) return;
  px->viewFlags |= kPxDirty;
  for (int i = 0; i < h; i++) {
    if (top + i < 0) continue;
    for (int j = 0; j < w; j++) {
      if (left + j < 0) continue;
      if (mono) {
        paintMonoPixel(ge, px, j, i, left, top, value);
        continue;
      }
      const int c = cellColour(left + j, top + i);
      // A result of -2 leaves the cell untouched, which is how the colour eraser passes over other
      // colours.
      if (c == -2) continue;
      // This changes the current drawing colour, which paintColorPixel then stores. Callers whose
      // cellColour returns colours must put the old one back after the stamp.
      if (c >= 0) setPixedColor(ge, px, c);
      paintColorPixel(ge, px, j, i, left, top, value);
    }
  }
}

// The flood stack: (x, y) pairs. It starts with room for 512 pairs and grows
// geometrically: a fixed step would copy the whole stack again every 512 pushes,
// which makes a fill of a large image quadratic.
struct FloodStack {
  std::vector<int32_t> pairs;
  void push(int x, int y) {
    pairs.push_back(x);
    pairs.push_back(y);
  }
  bool pop(int* x, int* y) {
    // Pairs go in as x then y, so they come off in the opposite order.
    if (pairs.empty()) return false;
    *y = pairs.back();
    pairs.pop_back();
    *x = pairs.back();
    pairs.pop_back();
    return true;
  }
};

// Pushes without looking at the neighbours. Cells off the grid, already filled or of another
// colour are rejected when popped, so a cell may be on the stack more than once.
void pushNeighbours(PixedState* px, FloodStack& s, int x, int y) {
  s.push(x - 1, y);
  s.push(x + 1, y);
  s.push(x, y + 1);
  s.push(x, y - 1);
  if (px->viewFlags & kPxEight) {
    s.push(x - 1, y - 1);
    s.push(x + 1, y + 1);
    s.push(x - 1, y + 1);
    s.push(x + 1, y - 1);
  }
}

// Copies the current one of the two cell buffers, and its mask, as the state undo goes back to. It
// has to run before the first cell of an edit changes.
void saveUndoCells(PixedState* px) {
  const int b = px->bufferIndex & 1;
  if (px->undoCells && px->cells[b]) std::memcpy(px->undoCells, px->cells[b], px->cellBytes);
  if (px->undoMaskCells && px->maskCells[b]) std::memcpy(px->undoMaskCells, px->maskCells[b], px->maskCellBytes);
  px->undoCode = kPxUndoCells;
}

// Paints the grid cell and the preview pel but does not store anything; callers that mean to
// change the cell must also set it in the buffer.
void fillCellAndPreview(GE* ge, PixedState* px, int x, int y, int mode, bool mono) {
  int bx = px->gridOrigin[0] + x * px->cellWidth + px->cellInset[0], by = px->gridOrigin[1] + y * px->cellHeight + px->cellInset[1];
  if (mono)
    pxMonoFill(ge, px, bx, by, px->cellFill[0], px->cellFill[1], mode);
  else
    pxFill(ge, px, bx, by, px->cellFill[0], px->cellFill[1], mode, 1);
  pxPreviewPixel(ge, px, x, y, mode);
}

void doColorFlood(GE* ge, PixedState* px, int cx, int cy) {
  setPixedColor(ge, px, px->foreground);
  const int target = pxCellColour(px, cx, cy);
  const bool targetClear = !pxCellOpaque(px, cx, cy);
  const bool fgClear = px->colourFlags & kPxFgTransparent;
  // A filled cell must stop matching the target, or it would be refilled and its neighbours pushed
  // without end. When index and opacity already equal the foreground's there is nothing to fill.
  if (target == px->foreground && targetClear == fgClear) return;
  saveUndoCells(px);
  FloodStack s;
  s.pairs.reserve(1024);
  s.push(cx, cy);
  px->viewFlags |= kPxDirty;
  int x, y;
  while (s.pop(&x, &y)) {
    // Opacity equal to targetClear means the cell's opacity differs from the start cell's. Both
    // index and opacity have to match for the flood to go on.
    if (!visible(px, x, y) || pxCellColour(px, x, y) != target || pxCellOpaque(px, x, y) == targetClear) continue;
    fillCellAndPreview(ge, px, x, y, fgClear ? 0 : 3, false);
    pxSetCell(px, x, y, px->foreground, !fgClear);
    pushNeighbours(px, s, x, y);
  }
}

void doMonoFlood(GE* ge, PixedState* px, int cx, int cy) {
  saveUndoCells(px);
  // The start cell chooses the direction: on a clear cell the flood sets bits, on a set cell it
  // clears them. A changed cell then equals fill, which stops it from being visited again.
  const bool fill = !pxCellOpaque(px, cx, cy);
  FloodStack s;
  s.pairs.reserve(1024);
  s.push(cx, cy);
  px->viewFlags |= kPxDirty;
  int x, y;
  while (s.pop(&x, &y)) {
    if (!visible(px, x, y) || pxCellOpaque(px, x, y) == fill) continue;
    fillCellAndPreview(ge, px, x, y, fill ? 3 : 0, true);
    pxSetMonoCell(px, x, y, fill);
    pushNeighbours(px, s, x, y);
  }
}

// Repaints the region's place without storing cells, because grabRegion already put the background
// into the buffer. It uses the background remembered at the grab, so a later change of background
// has no effect here.
void setRegionToBG(GE* ge, PixedState* px) {
  const int saved = px->foreground;
  setPixedColor(ge, px, px->regionBackground);
  // Read after setPixedColor, because the flag has to describe the background colour just selected
  // and not the drawing colour.
  const int mode = (px->colourFlags & kPxFgTransparent) ? 0 : 3;
  for (int i = 0; i < px->region[3]; i++)
    for (int j = 0; j < px->region[2]; j++) {
      const int x = px->region[0] + j, y = px->region[1] + i;
      if (visible(px, x, y)) fillCellAndPreview(ge, px, x, y, mode, !(px->imageFlags & kPxColour));
    }
  setPixedColor(ge, px, saved);
}

// A press sets the anchor, motion moves the rubber band, and the release lifts the cells inside
// into the region buffers. The region then floats until terminateRegionMode drops or discards it.
void grabRegion(GE* ge, PixedState* px, int press, int release, int cx, int cy) {
  const int cw = px->cellWidth, ch = px->cellHeight;
  const int x = px->gridOrigin[0] + cx * cw, y = px->gridOrigin[1] + cy * ch;
  if (press) {
    px->rubberStart[0] = px->rubberEnd[0] = x;
    px->rubberStart[1] = px->rubberEnd[1] = y;
    return;
  }
  // Drawing the band again at its old coordinates removes it, so this must come before rubberEnd
  // changes.
  if (px->colourFlags & kPxBandShown) pxRect(ge, px, px->rubberStart[0], px->rubberStart[1], px->rubberEnd[0], px->rubberEnd[1]);
  // x is a cell's left edge, so the band is extended by a cell when it runs right or stays put.
  // With cells 10 wide and the anchor at 100, a pointer cell at 120 ends the band at 130 and one
  // at 80 ends it at 80.
  px->rubberEnd[0] = x + (x > px->rubberStart[0] || x == px->rubberStart[0] ? cw : 0);
  px->rubberEnd[1] = y + (y > px->rubberStart[1] || y == px->rubberStart[1] ? ch : 0);
  if (!release) {
    px->colourFlags |= kPxBandShown;
    pxRect(ge, px, px->rubberStart[0], px->rubberStart[1], px->rubberEnd[0], px->rubberEnd[1]);
    return;
  }
  px->colourFlags &= uint8_t(~kPxBandShown);
  // The corners may come in either order: a press in column 5 and a release in column 2 give
  // columns 2 to 5, a width of 4. The result is then cut to the grid.
  const int c0 = std::min(px->pressCell[0], cx), c1 = std::max(px->pressCell[0], cx);
  const int r0 = std::min(px->pressCell[1], cy), r1 = std::max(px->pressCell[1], cy);
  const int rc0 = std::max(0, c0), rr0 = std::max(0, r0);
  const int rc1 = std::min(px->cellsAcross - 1, c1), rr1 = std::min(px->cellsDown - 1, r1);
  if (rc1 < rc0 || rr1 < rr0) return;
  px->region[0] = rc0, px->region[1] = rr0, px->region[2] = rc1 - rc0 + 1, px->region[3] = rr1 - rr0 + 1;
  px->rubberStart[0] = px->gridOrigin[0] + rc0 * cw;
  px->rubberStart[1] = px->gridOrigin[1] + rr0 * ch;
  px->regionGhost = PxGhost{};
  px->previewGhost = PxGhost{};
  // Both buffers use one byte a cell, for mono images too, with rows as wide as the region and no
  // padding.
  const size_t n = size_t(px->region[2]) * size_t(px->region[3]);
  gfree(ge, px->regionPixels);
  gfree(ge, px->regionMask);
  px->regionPixels = static_cast<uint8_t*>(pxZalloc(ge, n));
  px->regionMask = static_cast<uint8_t*>(pxZalloc(ge, n));
  if (!px->regionPixels || !px->regionMask) return;
  // Kept with the region, because the current background may change while the region floats.
  px->regionBackground = px->background;
  const bool colour = px->imageFlags & kPxColour;
  const cmap* map = pxImageMap(ge, px);
  const bool bgClear = map && px->background >= 0 && px->background < map->count &&
                       (map->entries[px->background].key & kColorTransparent);
  for (int i = 0; i < px->region[3]; i++)
    for (int j = 0; j < px->region[2]; j++) {
      const int x0 = rc0 + j, y0 = rr0 + i;
      const size_t k = size_t(i) * size_t(px->region[2]) + size_t(j);
      if (colour) {
        px->regionPixels[k] = uint8_t(pxCellColour(px, x0, y0));
        px->regionMask[k] = pxCellOpaque(px, x0, y0) ? 1 : 0;
        // The lifted cell is left in the background colour. A cell that was already clear is not
        // written, as nothing was taken from it.
        if (px->regionMask[k]) pxSetCell(px, x0, y0, px->background, !bgClear);
      } else {
        px->regionPixels[k] = pxCellOpaque(px, x0, y0) ? 1 : 0;
        // In a mono region clear bits belong to the region as well, so when dropped it covers
        // whatever is under it.
        px->regionMask[k] = 1;
        pxSetMonoCell(px, x0, y0, false);
      }
    }
  void* drawable = getDrawableFromGEWorkWindow(ge);
  PxGhost& g = px->regionGhost;
  g.width = px->region[2] * cw, g.height = px->region[3] * ch;
  g.clipX = px->gridRect[0], g.clipY = px->gridRect[1];
  g.clipW = px->gridRect[2] - px->gridRect[0], g.clipH = px->gridRect[3] - px->gridRect[1];
  // The buffer already holds the background here, but the screen has not been repainted, so the
  // ghost still finds the lifted cells' look there.
  KvMoveRegion(drawable, 0, &g, px->rubberStart[0], px->rubberStart[1]);
  int vx, vy, vw, vh;
  if ((px->viewFlags & kPxPreview) && previewPart(px, &vx, &vy, &vw, &vh)) {
    PxGhost& p = px->previewGhost;
    p.width = vw, p.height = vh;
    p.clipX = px->previewRect[0] + px->viewOrigin[0] - px->previewScroll[0];
    p.clipY = px->previewRect[1] + px->viewOrigin[1] - px->previewScroll[1];
    p.clipW = px->cellsAcross, p.clipH = px->cellsDown;
    KvMoveRegion(drawable, 0, &p, vx, vy);
  }
  PXflashRegion(ge, px, 0);
  px->toolState = kPxToolFloating;
}

void dragRegion(GE* ge, PixedState* px, int press, int release, int cx, int cy) {
  // The region's new top left is the pointer's cell less the offset of the press inside it.
  // Pressing on column 6 of a region at column 4 gives an offset of 2, and moving to column 9 puts
  // the region at 7.
  const int nx = cx - px->grabOffset[0], ny = cy - px->grabOffset[1];
  void* drawable = getDrawableFromGEWorkWindow(ge);
  if (press) {
    px->toolState = kPxToolDragging;
    PXflashRegion(ge, px, 0);
    if (px->regionGhost.handle) {
      // The ghosts carry the region's look; its place shows the cells below it again,
      // and those are what the ghosts cover from now on.
      paintBareCells(ge, px, px->region[0], px->region[1], px->region[0] + px->region[2],
                     px->region[1] + px->region[3]);
      KvMoveRegion(drawable, 0, &px->regionGhost, px->regionGhost.x, px->regionGhost.y);
      KvMoveRegion(drawable, 0, &px->previewGhost, px->previewGhost.x, px->previewGhost.y);
    } else {
      setRegionToBG(ge, px);
    }
  }
  // Holds cell coordinates here, unlike in the band tools, which keep pels in it.
  px->rubberEnd[0] = nx, px->rubberEnd[1] = ny;
  KvMoveRegion(drawable, 1, &px->regionGhost, px->gridOrigin[0] + nx * px->cellWidth,
               px->gridOrigin[1] + ny * px->cellHeight);
  KvMoveRegion(drawable, 1, &px->previewGhost, px->previewRect[0] - px->previewScroll[0] + px->viewOrigin[0] + nx,
               px->previewRect[1] - px->previewScroll[1] + px->viewOrigin[1] + ny);
  // The region's position changes at the release alone; until then just the ghosts move. It stays
  // floating afterwards, so it can be dragged again before its cells are written.
  if (release) {
    if (px->regionPixels) {
      px->region[0] = nx, px->region[1] = ny;
      px->viewFlags |= kPxDirty;
    }
    px->toolState = kPxToolFloating;
    drawRegion(ge, px, px->region[0], px->region[1]);
    PXflashRegion(ge, px, 0);
  }
}

void bandLine(GE* ge, PixedState* px, const int32_t* a, const int32_t* b) {
  pxLine(ge, px, a[0], a[1], 0);
  pxLine(ge, px, b[0], b[1], 1);
}

// The end points snap to cell centres. Motion draws a band and leaves the cells alone; the release
// removes the band and stamps the brush along the line or the four sides.
void drawShapeTool(GE* ge, PixedState* px, int press, int release, int cx, int cy, bool rect) {
  const Point c = cellCentre(px, cx, cy);
  if (press) {
    px->rubberStart[0] = px->rubberEnd[0] = c.x;
    px->rubberStart[1] = px->rubberEnd[1] = c.y;
    return;
  }
  auto band = [&] {
    if (rect)
      pxRect(ge, px, px->rubberStart[0], px->rubberStart[1], px->rubberEnd[0], px->rubberEnd[1]);
    else
      bandLine(ge, px, px->rubberStart, px->rubberEnd);
  };
  if (px->colourFlags & kPxBandShown) band();
  px->rubberEnd[0] = c.x, px->rubberEnd[1] = c.y;
  if (!release) {
    px->colourFlags |= kPxBandShown;
    band();
    return;
  }
  px->colourFlags &= uint8_t(~kPxBandShown);
  const Point s{px->rubberStart[0], px->rubberStart[1]}, e{px->rubberEnd[0], px->rubberEnd[1]};
  if (!rect) {
    PXdrawLine(ge, px, s, e, 15);
    return;
  }
  // The four sides run round the rectangle, each starting at the corner where the one before it
  // ended.
  PXdrawLine(ge, px, {s.x, s.y}, {s.x, e.y}, 15);
  PXdrawLine(ge, px, {s.x, e.y}, {e.x, e.y}, 15);
  PXdrawLine(ge, px, {e.x, e.y}, {e.x, s.y}, 15);
  PXdrawLine(ge, px, {e.x, s.y}, {s.x, s.y}, 15);
}

void ellipsePoints(PixedState* px, std::vector<Point>* out) {
  const int x = px->ellipseBox[0], y = px->ellipseBox[1], w = px->ellipseBox[2], h = px->ellipseBox[3];
  const double cx = x + w / 2.0, cy = y + h / 2.0;
  const int steps = 64;
  // Going up to and including 64 repeats the first point, which closes the outline. For a box at
  // 0, 0 of 100 by 50, k = 0 gives (100, 25) and k = 16 gives (50, 50).
  for (int k = 0; k <= steps; k++) {
    const double a = 2 * M_PI * k / steps;
    out->push_back({int32_t(std::lround(cx + w / 2.0 * std::cos(a))), int32_t(std::lround(cy + h / 2.0 * std::sin(a)))});
  }
}

// Takes pels and not cells, so the outline follows the pointer freely and is fitted to cells when
// PXdrawLine draws it.
void ellipseTool(GE* ge, PixedState* px, int press, int release, int x, int y) {
  if (press) {
    px->ellipseBox[0] = x, px->ellipseBox[1] = y, px->ellipseBox[2] = px->ellipseBox[3] = 0;
    px->rubberStart[0] = x, px->rubberStart[1] = y;
    return;
  }
  std::vector<Point> pts;
  auto flush = [&] {
    for (const Point& p : pts) pxLine(ge, px, p.x, p.y, 0);
    pxLine(ge, px, 0, 0, 2);
    px->pointCount = 0;
  };
  // The old outline is worked out again from ellipseBox and drawn once more to remove it, so this
  // has to precede the new box.
  if (px->colourFlags & kPxBandShown) {
    ellipsePoints(px, &pts);
    flush();
    pts.clear();
  }
  // The box runs from the anchor to the pointer; left of or above the anchor the
  // box starts at the pointer.
  const int ax = px->rubberStart[0], ay = px->rubberStart[1];
  px->ellipseBox[0] = std::min(ax, x), px->ellipseBox[1] = std::min(ay, y);
  px->ellipseBox[2] = std::abs(x - ax), px->ellipseBox[3] = std::abs(y - ay);
  ellipsePoints(px, &pts);
  if (!release) {
    px->colourFlags |= kPxBandShown;
    flush();
    return;
  }
  px->colourFlags &= uint8_t(~kPxBandShown);
  // Starts at 1 because each segment joins a point to the one before it: 65 points make 64
  // segments.
  for (size_t k = 1; k < pts.size(); k++) PXdrawLine(ge, px, pts[k - 1], pts[k], 15);
  px->pointCount = 0;
}

void penStroke(GE* ge, PixedState* px, int press, int cx, int cy) {
  if (press) {
    initialize_pixel_table(ge, px);
    PXdoPen(ge, px, px->monoPenValue, cx, cy);
    return;
  }
  // Joins the previous cell to the present one, so a fast pointer that skips cells leaves no gaps.
  // The previous cell's stamp is not painted twice, since PXokToPaint rejects what it covered.
  PXdrawLine(ge, px, cellCentre(px, px->lastCell[0], px->lastCell[1]), cellCentre(px, cx, cy), px->monoPenValue);
}

}  // namespace

int PXokToSpray(GE*, PixedState* px, int seed) {
  if (px->toolState != kPxToolSpray) return 1;
  if (seed) std::srand(unsigned(std::time(nullptr)));
  // Gives 0 to 32767, so the limits below let through about a half, a quarter and an eighth of the
  // cells.
  const int r = std::rand() & 0x7FFF;
  if (px->sprayDensity == 148) return r <= 16382;
  if (px->sprayDensity == 132) return r <= 8190;
  return r <= 4094;
}

// Lets a brush cell through if its brush bit is set, the spray's chance admits it, and the
// previous stamp did not cover it. The last rule keeps wash and blend from being applied again and
// again as the pen moves.
int PXokToPaint(GE* ge, PixedState* px, int j, int i, int left, int top) {
  // Brush rows are padded to whole bytes and the lowest bit comes first, so column 9 is bit 1 of
  // the row's second byte.
  const int rowBytes = (px->brushWidth + 7) / 8;
  auto bit = [&](int bj, int bi) {
    return px->brushBits && ((px->brushBits[size_t(bi) * size_t(rowBytes) + size_t(bj / 8)] >> (bj % 8)) & 1);
  };
  if (!bit(j, i)) return 0;
  if (!PXokToSpray(ge, px, 0)) return 0;
  const int dx = px->lastCell[0] - (left + px->brushWidth / 2), dy = px->lastCell[1] - (top + px->brushHeight / 2);
  if (std::abs(dx) < px->brushWidth && std::abs(dy) < px->brushHeight) {
    // Translates the cell into the previous stamp's coordinates. For a brush 3 wide moving from
    // column 9 to 10, dx is -1; j = 0 and 1 map to 1 and 2, which were covered, and j = 2 maps to
    // 3, which is new.
    const int pj = j - dx, pi = i - dy;
    if (pj >= 0 && pi >= 0 && pj < px->brushWidth && pi < px->brushHeight && bit(pj, pi)) return 0;
  }
  return 1;
}

// On a mono image the pen type comes down to setting or clearing bits. On a colour image it picks
// the colour for the stamp, and the pens that switch colours restore the foreground afterwards.
void PXdoPen(GE* ge, PixedState* px, int penValue, int cx, int cy) {
  const cmap* map = pxImageMap(ge, px);
  auto keep = [](int, int) { return -1; };
  if (!(px->imageFlags & kPxColour)) {
    int v = penValue;
    // Paint and wash set bits whatever value was passed, and erase clears them; other pens use the
    // value, which lets a stroke do either.
    if (px->penType == kPxPenPaint || px->penType == kPxPenWash) v = 3;
    if (px->penType == kPxPenErase) v = 0;
    stamp(ge, px, cx, cy, v, keep, true);
    return;
  }
  const int saved = px->foreground;
  switch (px->penType) {
    case kPxPenWash:
      stamp(ge, px, cx, cy, 3, [&](int x, int y) { return washedPixelAt(ge, px, x, y, px->washColour); }, false);
      setPixedColor(ge, px, saved);
      break;
    case kPxPenBlend:
      stamp(ge, px, cx, cy, 3, [&](int x, int y) { return blendedPixelAt(ge, px, x, y); }, false);
      setPixedColor(ge, px, saved);
      break;
    case kPxPenColourErase:
      // The colour eraser draws in the background colour, and just on cells that hold
      // colourToErase.
      setPixedColor(ge, px, px->background);
      stamp(ge, px, cx, cy, penValue == 15 ? 3 : std::max(penValue, 3),
            [&](int x, int y) { return pxCellColour(px, x, y) == px->colourToErase ? -1 : -2; }, false);
      setPixedColor(ge, px, saved);
      break;
    case kPxPenErase:
      setPixedColor(ge, px, px->background);
      stamp(ge, px, cx, cy, 3, keep, false);
      setPixedColor(ge, px, saved);
      break;
    default:
      setPixedColor(ge, px, px->foreground);
      stamp(ge, px, cx, cy, 3, keep, false);
      break;
  }
  (void)map;
}

void PXdrawLine(GE* ge, PixedState* px, Point from, Point to, int penValue) {
  int x0, y0, x1, y1;
  cellOf(px, from.x, from.y, &x0, &y0);
  cellOf(px, to.x, to.y, &x1, &y1);
  // The ends are swapped so that x never decreases, which leaves the sign of dy as the only
  // direction to handle. A line drawn leftwards is therefore stamped from its far end.
  if (x1 < x0) std::swap(x0, x1), std::swap(y0, y1);
  const int dx = x1 - x0, dy = y1 - y0;
  const bool xMajor = dy < 0 ? -dy < dx : dy <= dx;
  const int sy = dy < 0 ? -1 : 1, ady = std::abs(dy);
  int x = x0, y = y0;
  auto at = [&](int cx, int cy) {
    PXdoPen(ge, px, penValue, cx, cy);
    // PXokToPaint compares with the stamp before this one, so lastCell must move on after each
    // stamp and not before it.
    px->lastCell[0] = cx, px->lastCell[1] = cy;
  };
  if (xMajor) {
    // err decides when to step the minor axis. From (0, 0) to (4, 2) it starts at 0 and the cells
    // are (0, 0), (1, 0), (2, 1), (3, 1), (4, 2).
    int err = 2 * ady - dx;
    // Both ends are included, so a line within one cell still stamps once.
    for (int k = 0; k <= dx; k++) {
      at(x, y);
      if (err > 0) y += sy, err -= 2 * dx;
      err += 2 * ady;
      x++;
    }
  } else {
    int err = 2 * dx - ady;
    for (int k = 0; k <= ady; k++) {
      at(x, y);
      if (err > 0) x++, err -= 2 * ady;
      err += 2 * dx;
      y += sy;
    }
  }
}

void doFlood(GE* ge, PixedState* px, int cx, int cy) {
  if (!visible(px, cx, cy)) return;
  gSetHourglass(ge);
  if (px->imageFlags & kPxColour)
    doColorFlood(ge, px, cx, cy);
  else
    doMonoFlood(ge, px, cx, cy);
}

void placeRegion(GE* ge, PixedState* px, int column, int row) {
  if (!px->regionPixels) return;
  gSetHourglass(ge);
  const int saved = px->foreground;
  const bool colour = px->imageFlags & kPxColour;
  for (int i = 0; i < px->region[3]; i++)
    for (int j = 0; j < px->region[2]; j++) {
      const int x = column + j, y = row + i;
      // The region may hang over the grid's edge after a drag; the cells outside are passed over.
      if (!visible(px, x, y)) continue;
      const size_t k = size_t(i) * size_t(px->region[2]) + size_t(j);
      if (colour) {
        // Cells that were transparent when lifted leave what lies under them in place.
        if (!px->regionMask[k]) continue;
        setPixedColor(ge, px, px->regionPixels[k]);
        fillCellAndPreview(ge, px, x, y, 3, false);
        pxSetCell(px, x, y, px->regionPixels[k], true);
      } else {
        fillCellAndPreview(ge, px, x, y, px->regionPixels[k] ? 3 : 0, true);
        pxSetMonoCell(px, x, y, px->regionPixels[k] != 0);
      }
    }
  setPixedColor(ge, px, saved);
  px->viewFlags |= kPxDirty;
}

// place writes the region into the cells at its present position; without it the region is thrown
// away. Clearing regionPixels makes a second call return at once.
void terminateRegionMode(GE* ge, PixedState* px, int place) {
  if (!px || !px->regionPixels || (px->toolState != kPxToolFloating && px->toolState != kPxToolDragging)) return;
  // The ghosts go first, so that the cells placeRegion paints are not drawn under them.
  KvMoveRegion(getDrawableFromGEWorkWindow(ge), 2, &px->regionGhost, 0, 0);
  KvMoveRegion(getDrawableFromGEWorkWindow(ge), 2, &px->previewGhost, 0, 0);
  if (place) {
    PXflashRegion(ge, px, 0);
    placeRegion(ge, px, px->region[0], px->region[1]);
  }
  gfree(ge, px->regionPixels);
  gfree(ge, px->regionMask);
  px->regionPixels = px->regionMask = nullptr;
  px->toolState = kPxToolSelect;
}

// A press reads the cell's colour into the foreground, the background or both, by the pick flags.
// The release ends picking and brings back the tool in use before it.
void PXsetColorFromPixel(GE* ge, PixedState* px, int press, int release, int cx, int cy) {
  if ((px->imageFlags & kPxColour) && press) {
    const int v = pxCellColour(px, cx, cy);
    if (px->viewFlags & kPxPickFg) px->foreground = v;
    if (px->viewFlags & kPxPickBg) px->background = v;
    gePokeDialogs(ge, 10208, nullptr);
    taSet(px->attr, TA_FILL_FG, px->foreground);
    taSet(px->attr, TA_FILL_BG, px->background);
    setPixedColor(ge, px, px->foreground);
  }
  if (release) {
    px->viewFlags &= uint8_t(~(kPxPickFg | kPxPickBg));
    px->toolState = px->savedToolState;
  }
  textMsg(ge, nullptr);
}

// Returns 0 when the event was used for picking a colour, so the caller must not draw with it, and
// 1 when the tool should go ahead.
int PXsetPenColor(GE* ge, PixedState* px, int press, int release, int x, int y) {
  if (!(px->imageFlags & kPxColour)) return 1;
  if (px->viewFlags & (kPxPickFg | kPxPickBg)) {
    int cx, cy;
    cellOf(px, x, y, &cx, &cy);
    PXsetColorFromPixel(ge, px, press, release, cx, cy);
    return 0;
  }
  // The wash and eraser pens take their colour from the foreground when the event arrives, since
  // PXdoPen switches the foreground while it stamps.
  if (px->penType == kPxPenWash) px->washColour = px->foreground;
  if (px->penType == kPxPenColourErase || px->penType == kPxPenErase) px->colourToErase = px->foreground;
  return 1;
}

void PXdoCellAction(GE* ge, PixedState* px, int x, int y, int press, int release) {
  int cx, cy;
  cellOf(px, x, y, &cx, &cy);
  if (!visible(px, cx, cy)) {
    // Motion off the grid is ignored, but a release there still has to finish the tool's work, so
    // it is taken at the last cell.
    if (!release) return;
    cx = px->lastCell[0], cy = px->lastCell[1];
  }
  if (press) {
    px->grabOffset[0] = px->grabOffset[1] = 0;
    px->imageFlags &= uint8_t(~kPxIgnoreDrag);
    if (px->imageFlags & kPxColour)
      px->monoPenValue = 3;
    else
      px->monoPenValue = pxCellOpaque(px, cx, cy) ? 0 : 3;
    // While a region floats its old place is already blank in the cells, so copying them now would
    // lose the state from before the lift.
    if (px->toolState != kPxToolFloating) saveUndoCells(px);
    px->pressCell[0] = cx, px->pressCell[1] = cy;
    // Puts the previous stamp a full brush away, outside the overlap test in PXokToPaint, so the
    // first stamp of a stroke is painted whole.
    px->lastCell[0] = cx - px->brushWidth, px->lastCell[1] = cy - px->brushHeight;
    if (px->toolState == kPxToolFloating && px->regionPixels) {
      const bool inside = cx >= px->region[0] && cx < px->region[0] + px->region[2] && cy >= px->region[1] &&
                          cy < px->region[1] + px->region[3];
      if (!inside) {
        terminateRegionMode(ge, px, 1);
        if (geHasMainWindow(ge)) setPaletteTool(ge, 20011);
        // The press that drops a region does nothing else. Its motion and release are ignored
        // until the next press clears the flag, so they cannot start a new selection.
        px->imageFlags |= kPxIgnoreDrag;
        return;
      }
      if (geHasMainWindow(ge)) setPaletteTool(ge, 20011);
      px->grabOffset[0] = cx - px->region[0], px->grabOffset[1] = cy - px->region[1];
    }
  } else {
    if (px->imageFlags & kPxIgnoreDrag) return;
    // Motion inside the same cell changes nothing, but a release must get through so that bands
    // are removed and shapes drawn.
    if (!release && cx == px->lastCell[0] && cy == px->lastCell[1]) return;
  }
  switch (px->toolState) {
    case kPxToolLine: drawShapeTool(ge, px, press, release, cx, cy, false); break;
    case kPxToolFlood: doFlood(ge, px, cx, cy); break;
    case kPxToolRect: drawShapeTool(ge, px, press, release, cx, cy, true); break;
    case kPxToolEllipse: ellipseTool(ge, px, press, release, x, y); break;
    case kPxToolSelect: grabRegion(ge, px, press, release, cx, cy); break;
    // A press on a floating region enters dragRegion, which switches to the dragging state for the
    // motion and back to floating on release.
    case kPxToolDragging:
    case kPxToolFloating: dragRegion(ge, px, press, release, cx, cy); break;
    default: penStroke(ge, px, press, cx, cy); break;
  }
  px->lastCell[0] = cx, px->lastCell[1] = cy;
}

// A press drops any floating region and writes the cells back, because the release is about to
// show other cells. Motion is ignored.
void PXdoImageAction(GE* ge, PixedState* px, int x, int y, int kind) {
  if (kind == 1) {
    terminateRegionMode(ge, px, 1);
    locationBox(ge, px);
    outCells(ge, px);
    return;
  }
  if (kind != 0) return;
  const int col = x - px->previewRect[0] + px->previewScroll[0], row = y - px->previewRect[1] + px->previewScroll[1];
  const int ox = px->viewOrigin[0], oy = px->viewOrigin[1];
  // Centres the view on the clicked pel: column 50 with 20 cells across gives an origin of 40.
  px->viewOrigin[0] = col - px->cellsAcross / 2;
  px->viewOrigin[1] = row - px->cellsDown / 2;
  locationBox(ge, px);
  if (px->viewOrigin[0] == ox && px->viewOrigin[1] == oy) return;
  // Switching buffers keeps the cells shown so far in the other one while the new view is loaded.
  px->bufferIndex ^= 1;
  inCells(ge, px);
  const int dx = ox - px->viewOrigin[0], dy = oy - px->viewOrigin[1];
  // A move of a whole view or more leaves no cell in common, so the grid is redrawn in full; a
  // shorter one scrolls.
  if (std::abs(dx) >= px->cellsAcross || std::abs(dy) >= px->cellsDown)
    updateCells(ge, px, 0, 0, px->cellsAcross, px->cellsDown, 0);
  else
    scrollCells(ge, px, dx, dy, std::abs(dx), std::abs(dy));
}

// A press picks the crop line whose box holds the pointer, and the release moves it. crop holds
// top, left, bottom and right in that order, while the boxes are numbered left, right, top,
// bottom.
void PXdoCropAction(GE* ge, PixedState* px, int x, int y, int kind) {
  if (kind == 1) {
    px->selectedCrop = -1;
    for (int k = 0; k < 4; k++) {
      const int32_t* b = px->cropBoxes[k];
      // A box starting at -1 is not in use. The right and bottom edges are exclusive, and the
      // first match wins.
      if (b[0] != -1 && x >= b[0] && x < b[2] && y >= b[1] && y < b[3]) {
        px->selectedCrop = k;
        break;
      }
    }
    return;
  }
  if (kind != 0 || px->selectedCrop < 0) return;
  const int k = px->selectedCrop;
  const int32_t* b = px->cropBoxes[k];
  px->imageFlags |= kPxModified;
  // d is the thickness of the handle, and opposite lines are kept two of these apart. With d = 4
  // and the bottom at 100, the top can go from 0 to 92.
  const int d = k >= 2 ? b[3] - b[1] : b[2] - b[0];
  const int row = y - px->previewRect[1] + px->previewScroll[1], col = x - px->previewRect[0] + px->previewScroll[0];
  auto limit = [](int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; };
  switch (k) {
    case 2: px->crop[0] = limit(row, 0, std::max(0, px->crop[2] - 2 * d)); break;
    // The lower limit is capped at the last row, so it cannot pass the upper one when the top line
    // lies near the image's bottom.
    case 3: px->crop[2] = limit(row, std::min(px->crop[0] + 2 * d, px->imageHeight - 1), px->imageHeight - 1); break;
    case 0: px->crop[1] = limit(col, 0, std::max(0, px->crop[3] - 2 * d)); break;
    default: px->crop[3] = limit(col, std::min(px->crop[1] + 2 * d, px->imageWidth - 1), px->imageWidth - 1); break;
  }
  drawCrops(ge, px, 1, -1, -1);
  px->cropPending = 1;
  px->selectedCrop = -1;
}

// kind is 1 for a press and 0 for a release; other values are motion.
void PXmouseAct(GE* ge, PixedState* px, int x, int y, int kind) {
  if (!px) return;
  const int saved = px->foreground;
  // Remembers the mono tool style, which ConvertImageType puts back when a colour image becomes
  // mono.
  if (!(px->imageFlags & kPxColour)) px->savedToolStyle = px->toolStyle;
  // The area is settled at the press, so a drag that strays into another area still belongs to the
  // one where it began.
  if (kind == 1) px->pointerArea = rgnLoc(ge, px, x, y);
  switch (px->pointerArea) {
    case 0: {
      if (!PXsetPenColor(ge, px, kind == 1, kind == 0, x, y)) break;
      // A flood waits for the release, so that dragging does not fill one area after another.
      if (!(px->toolState == kPxToolFlood && kind != 0)) PXdoCellAction(ge, px, x, y, kind == 1, kind == 0);
      if (kind == 0) {
        setPixedClip(ge, px, 0, 0, px->windowSize[0], px->windowSize[1]);
        // A tool that is not locked serves once and gives way to the pen. A floating region is the
        // exception, since its state is needed for the next drag.
        if (!PXisToolLocked(ge) && !PXlockToolMode(ge) && px->toolState != kPxToolFloating) {
          if (geHasMainWindow(ge)) setPaletteTool(ge, 20000);
          px->toolState = kPxToolPen;
          px->penType = px->toolStyle && !(px->imageFlags & kPxColour) ? kPxPenStyle : kPxPenPaint;
        }
      }
      break;
    }
    case 1:
      if (px->viewFlags & kPxPreview) PXdoImageAction(ge, px, x, y, kind);
      break;
    default: PXdoCropAction(ge, px, x, y, kind); break;
  }
  setPixedColor(ge, px, saved);
}
