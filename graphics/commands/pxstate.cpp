// The pixel editor's state and lifecycle: starting on an image thing, the layout of
// the window, loading the visible cells and writing them back, saving, cropping,
// the one-level undo that exchanges the current data with the recorded copy (so a
// second undo re-applies), restarting, ending with the edits kept or dropped, and
// tool selection.
#include <algorithm>
#include <cstring>
#include <string>

#include "gecmds.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geedit.h"
#include "gemarks.h"
#include "geshell.h"
#include "geview.h"
#include "geviewport.h"
#include "kvgrhost.h"
#include "pxstate.h"
#include "pxutil.h"

namespace {

// The host's unit conversion of the outline: mils of a pixel count at 75 pels an inch.
int32_t milsOfPixels(int32_t n) { return int32_t(int64_t(n) * 40 / 3); }

// Walks the addresses of the buffer pointers rather than their values, so each one can be nulled
// after it is freed. Leaves savedThing, savedCmap and pathAttr alone; PXshutDown releases those
// itself.
void freeBuffers(GE* ge, PixedState* px) {
  for (uint8_t** p : {&px->undoCells, &px->undoMaskCells, &px->undoPixels, &px->undoMask, &px->cells[0],
                      &px->cells[1], &px->maskCells[0], &px->maskCells[1], &px->brushBits, &px->regionPixels,
                      &px->regionMask}) {
    gfree(ge, *p);
    *p = nullptr;
  }
  gfree(ge, px->outline.pts);
  px->outline.pts = nullptr;
  freeCmap(ge, &px->undoCmap);
}

// Does nothing when no copy is held, so callers may use it before every new tCopy. The map number
// is zeroed first so that disposeThing sees no numbered map on the copy.
void disposeSaved(GE* ge, PixedState* px) {
  if (!px->savedThing) return;
  if (auto* im = static_cast<ImageData*>(px->savedThing->data)) im->cmapNumber = 0;
  disposeThing(ge, px->savedThing, 1);
  px->savedThing = nullptr;
}

// The mask bytes that cover the visible columns starting at c0.
int coverBytes(int c0, int across) { return across <= 0 ? 0 : ((c0 + across - 1) >> 3) - (c0 >> 3) + 1; }

void redraw(GE* ge, PixedState* px) {
  (void)px;
  PXdrawWindow(ge, nullptr);
}

}  // namespace

// Null unless the pixel mode bit is set, even if ge->pxState already holds a state. While
// initPixed is still filling the state in, callers of this get null.
PixedState* pxStateOf(GE* ge) {
  return (ge && (ge->modeFlags & kGeModePixels)) ? static_cast<PixedState*>(ge->pxState) : nullptr;
}

// Accepts a null state, so it can be chained straight onto pxStateOf. The kind test guards the
// cast of the untyped data pointer.
ImageData* pxImageOf(PixedState* px) {
  return px && px->image && px->image->kind == IMAGE ? static_cast<ImageData*>(px->image->data) : nullptr;
}

// A mono image, or none at all, uses entry 0; so does a number outside the table. Null comes back
// only when the table is empty. The result points into ge->cmaps, so writing through it changes
// the live map.
cmap* pxImageMap(GE* ge, PixedState* px) {
  const ImageData* im = pxImageOf(px);
  const int id = im && (px->imageFlags & kPxColour) ? im->cmapNumber : 0;
  if (id < 0 || id >= ge->cmapCount) return ge->cmapCount > 0 ? &ge->cmaps[0] : nullptr;
  return &ge->cmaps[id];
}

int amPixelEditor(GE* ge) { return ge->docKind == 1; }

// Sets the bit pxStateOf tests, so ge->pxState must be in place before this is called.
void PXpixedOn(GE* ge) {
  ge->modeFlags |= kGeModePixels;
  ge->editMode = 1;
}

void PXpixedOff(GE* ge) {
  ge->modeFlags &= uint8_t(~kGeModePixels);
  ge->editMode = 0;
}

void PXpixedDocChanged(GE* ge) { gr_set_doc_modify_flag(ge); }

// Tool locking belongs to the drawing tools' palette, which this build does not keep
// for the pixel tools: a pixel tool is never locked.
int PXlockToolMode(GE*) { return 0; }
int PXisToolLocked(GE*) { return 0; }

void PXinitResolution(GE* ge, int32_t* x, int32_t* y) {
  *x = ge->cvt.rezX;
  *y = ge->cvt.rezY;
  // Both axes get the same 1000 that init_pixed_data stores in px->resolution. The caller's two
  // variables keep the previous values for PXrestoreResolution.
  ge->cvt.rezX = ge->cvt.rezY = 1000;
}

void PXrestoreResolution(GE* ge, int32_t x, int32_t y) {
  ge->cvt.rezX = x;
  ge->cvt.rezY = y;
}


void PXdoPixedHelp() {}

// Gives 0 when the editor is not running as well as when the image's own number is 0, so the
// result alone does not tell the two apart.
int get_cmap_id(GE* ge, int* id) {
  PixedState* px = pxStateOf(ge);
  const ImageData* im = pxImageOf(px);
  *id = im ? im->cmapNumber : 0;
  return *id;
}

void PXModifyWin(GE* ge, PixedState*) {
  if (geHasMainWindow(ge)) geModifyWin(ge);
}

// Fills the state for one image and returns its map number, or 0 for a mono image. The thing's
// data is used unchecked; initPixed tests it beforehand. PXsaveEdit runs this again after a crop,
// so earlier buffers are freed here before being replaced.
int init_pixed_data(GE* ge, PixedState* px, thing* t) {
  int32_t w = 0, h = 0;
  grInqWindowSize(ge, &w, &h);
  // The window size arrives in mils and is kept in pixels, as are the 50 mil gap and the 300 mil
  // margin below. calcSubWindows then works in pixels alone.
  PXmilToPel(ge, px, w, h, &px->windowSize[0], &px->windowSize[1]);
  PXmilToPel(ge, px, 50, 50, &px->gap[0], &px->gap[1]);
  px->viewFlags |= kPxPreview;
  px->resolution = 1000;
  PXinitResolution(ge, &px->savedResolution[0], &px->savedResolution[1]);
  px->cellWidth = px->cellHeight = 10;
  disposeSaved(ge, px);
  // The copy must be taken before the taSet calls below change the thing's fill colours.
  // restore_original_image reads the old colours back from it.
  px->savedThing = tCopy(ge, t, 1, 0, 1, 1);
  px->image = t;
  auto* im = static_cast<ImageData*>(t->data);
  px->imageWidth = im->width;
  px->imageHeight = im->height;
  PXmilToPel(ge, px, 300, 300, &px->margin[0], &px->margin[1]);
  // The order is top, left, bottom, right, and the last two are inclusive. An image 100 wide and
  // 50 high starts with 0, 0, 49, 99, which is the whole picture.
  px->crop[0] = 0, px->crop[1] = 0, px->crop[2] = im->height - 1, px->crop[3] = im->width - 1;
  const bool colour = im->depth > 1;
  px->savedAsColour = colour;
  int result = 0;
  if (colour) {
    px->imageFlags |= kPxColour;
    px->foreground = 1, px->background = 0;
    result = im->cmapNumber;
  } else {
    px->imageFlags &= uint8_t(~kPxColour);
    px->foreground = t->attr.w[TA_FILL_FG];
    px->background = t->attr.w[TA_FILL_BG];
  }
  taSet(t->attr, TA_FILL_FG, px->foreground);
  taSet(t->attr, TA_FILL_BG, px->background);
  px->attr = ge->curAttr;
  taSet(px->attr, TA_FILL_FG, px->foreground);
  taSet(px->attr, TA_FILL_BG, px->background);
  px->toolState = kPxToolPen;
  // pathAttr may be null, because initPixed goes on when its allocation fails.
  if (px->pathAttr) px->pathAttr->lineStyle = 0;
  pxInitbrush_data(ge, px, "16");
  px->toolStyle = px->savedToolStyle = 1;
  px->penType = colour ? kPxPenPaint : kPxPenStyle;
  px->sprayDensity = 132;
  px->previewScroll[0] = px->previewScroll[1] = 0;
  px->viewOrigin[0] = px->viewOrigin[1] = 0;
  px->cellsAcross = px->cellsDown = 0;
  px->converted = 0;
  px->cropPending = 0;
  px->undoCode = kPxUndoNone;
  px->colourToErase = -1;
  px->viewFlags = uint8_t((px->viewFlags & ~(kPxDirty | kPxEight | kPxPickBg | kPxPickFg)) | kPxFirstDraw);
  px->imageFlags &= uint8_t(~kPxModified);
  gfree(ge, px->undoPixels);
  gfree(ge, px->undoMask);
  // Negative sizes are clamped before the cast, since a negative int turned into size_t would
  // become a huge count.
  px->undoPixelBytes = size_t(std::max(im->height, 0)) * size_t(std::max(im->rowBytes, 0));
  px->undoPixels = pxDup(ge, im->pixels, px->undoPixelBytes);
  px->undoMask = nullptr;
  px->undoMaskBytes = 0;
  if (colour) {
    px->undoMaskBytes = size_t(std::max(im->height, 0)) * size_t(std::max(im->maskRowBytes, 0));
    px->undoMask = pxDup(ge, im->mask, px->undoMaskBytes);
    const cmap* map = pxImageMap(ge, px);
    if (map) {
      // Two separate copies with different lives: savedCmap is what dropping the edits goes back
      // to, while undoCmap is the one pixedUndo exchanges with the live map.
      copyCmap(ge, map, &px->savedCmap);
      copyCmap(ge, map, &px->undoCmap);
    }
  }
  gfree(ge, px->outline.pts);
  // A closed rectangle needs five points, the last repeating the first. If the allocation fails
  // npts is 0, so the count never promises points that are not there. An image 75 pixels wide
  // gives 75 * 40 / 3 = 1000 mils.
  px->outline.pts = static_cast<Point*>(pxZalloc(ge, sizeof(Point) * 5));
  px->outline.npts = px->outline.pts ? 5 : 0;
  px->outline.nctl = 0;
  if (px->outline.pts) {
    const int32_t ow = milsOfPixels(im->width), oh = milsOfPixels(im->height);
    const Point p[5] = {{0, 0}, {ow, 0}, {ow, oh}, {0, oh}, {0, 0}};
    std::memcpy(px->outline.pts, p, sizeof p);
  }
  return result;
}

// Divides the window between the cell grid and the preview, and sets how many cells are visible.
// inCells sizes its buffers from those counts, so a new layout has to be followed by a reload of
// the cells.
void calcSubWindows(GE* ge, PixedState* px) {
  const int W = px->windowSize[0], H = px->windowSize[1];
  const int Mx = px->margin[0], My = px->margin[1], Gx = px->gap[0], Gy = px->gap[1];
  const int cw = std::max(px->cellWidth, 1), ch = std::max(px->cellHeight, 1);
  const int w = px->imageWidth, h = px->imageHeight;
  px->viewFlags &= uint8_t(~kPxGridLimited);
  if (px->viewFlags & kPxPreview) {
    const int A = W - 3 * Gx;
    // The preview shows one window pixel per image pixel, up to half the usable width less the
    // margin. With W 1000, gap 10, margin 50 and a 64 pixel image, A is 970, pw is min(64, 435) =
    // 64, and the grid gets 970 - 64 - 50 = 856.
    const int pw = std::max(0, std::min(w, A / 2 - Mx));
    int gw = A - pw - Mx;
    px->cellsAcross = std::max(0, (gw - 1) / cw);
    // Continuing with 10 pixel cells, (856 - 1) / 10 = 85 cells is more than the 64 columns of the
    // image, so the grid shrinks to 65 * 10 = 650 and is flagged as limited by the image.
    if (px->cellsAcross > w) {
      px->cellsAcross = w;
      gw = (w + 1) * cw;
      px->viewFlags |= kPxGridLimited;
    }
    const int B = H - 3 * Gy;
    const int ph = std::max(0, std::min(h, B - My));
    int gh = B;
    px->cellsDown = std::max(0, (gh - 1) / ch);
    if (px->cellsDown > h) {
      px->cellsDown = h;
      gh = (h + 1) * ch;
      px->viewFlags |= kPxGridLimited;
    }
    // The leftover width is shared as three equal gaps: (1000 - 650 - 64 - 50) / 3 = 78. The grid
    // then spans 78 to 728, and the preview, measured back from the right edge, spans 858 to 922.
    px->gridRect[0] = (W - gw - pw - Mx) / 3;
    px->gridRect[2] = px->gridRect[0] + gw;
    px->gridRect[1] = (H - Gy - gh) / 2;
    px->gridRect[3] = px->gridRect[1] + gh;
    px->previewRect[2] = W - px->gridRect[0];
    px->previewRect[0] = px->previewRect[2] - pw;
    px->previewRect[1] = My + (px->gridRect[3] - ph - My) / 2;
    px->previewRect[3] = px->previewRect[1] + ph;
  } else {
    int gw = std::max(0, std::min(W - 6 * Gx - 2 * Mx, w));
    int gh = std::max(0, std::min(H - 3 * Gy - My, h));
    px->cellsAcross = gw / cw;
    px->cellsDown = gh / ch;
    if (px->cellsAcross > w) px->cellsAcross = w, gw = w * cw, px->viewFlags |= kPxGridLimited;
    if (px->cellsDown > h) px->cellsDown = h, gh = h * ch, px->viewFlags |= kPxGridLimited;
    px->gridRect[0] = (W - gw) / 2;
    px->gridRect[2] = px->gridRect[0] + gw;
    px->gridRect[1] = (H - Gy - gh) / 2;
    px->gridRect[3] = px->gridRect[1] + gh;
    // Without a preview there is only one pane, so both rectangles are given the same bounds.
    std::memcpy(px->previewRect, px->gridRect, sizeof px->gridRect);
  }
  // Comes last because the cell counts and rectangles must be final first.
  setThumb(ge, px);
  PXModifyWin(ge, px);
}

// Loads the visible part of the image into the current cell buffer and makes the undo copy match
// it. It clears the dirty flag without writing anything, so pending cell edits are lost unless
// outCells has run first.
void inCells(GE* ge, PixedState* px) {
  ImageData* im = pxImageOf(px);
  // The old strides and bit offsets are kept before being overwritten, so the previous buffer
  // layout stays known.
  px->prevCellRowBytes = px->cellRowBytes;
  px->prevMonoBitOffset = px->monoBitOffset;
  px->prevMaskRowBytes = px->maskRowBytes;
  px->prevMaskBitOffset = px->maskBitOffset;
  px->viewFlags &= uint8_t(~kPxDirty);
  if (!im) return;
  const int c0 = std::max(0, px->viewOrigin[0]), r0 = std::max(0, px->viewOrigin[1]);
  // Near the right or bottom edge fewer cells exist than the grid shows. Only the existing ones
  // are copied, while the row stride below still follows the full cellsAcross.
  const int across = std::max(0, std::min(px->cellsAcross, im->width - c0));
  const int down = std::max(0, std::min(px->cellsDown, im->height - r0));
  const int b = px->bufferIndex & 1;
  const bool colour = px->imageFlags & kPxColour;
  if (colour) {
    // Colour cells take one byte each, so a row needs no bit offset; the mask stays at one bit per
    // pixel.
    px->cellRowBytes = px->cellsAcross;
    px->maskRowBytes = coverBytes(c0, px->cellsAcross);
    px->maskBitOffset = c0 & 7;
    px->monoBitOffset = 0;
  } else {
    // Mono rows are copied as whole bytes, so the first visible pixel may lie inside a byte. From
    // column 5 with 10 cells across, columns 5 to 14 touch bytes 0 and 1: two bytes per row and a
    // bit offset of 5.
    px->cellRowBytes = coverBytes(c0, px->cellsAcross);
    px->monoBitOffset = c0 & 7;
    px->maskRowBytes = 0;
    px->maskBitOffset = 0;
  }
  const size_t cellBytes = size_t(px->cellRowBytes) * size_t(std::max(px->cellsDown, 0));
  const size_t maskBytes = size_t(px->maskRowBytes) * size_t(std::max(px->cellsDown, 0));
  px->cells[b] = pxRealloc(ge, px->cells[b], cellBytes);
  px->undoCells = pxRealloc(ge, px->undoCells, cellBytes);
  px->cellBytes = cellBytes;
  if (colour) {
    px->maskCells[b] = pxRealloc(ge, px->maskCells[b], maskBytes);
    px->undoMaskCells = pxRealloc(ge, px->undoMaskCells, maskBytes);
  }
  px->maskCellBytes = colour ? maskBytes : 0;
  // When memory runs out the copy is skipped; the dirty flag is already clear, so outCells will
  // not write an unfilled buffer to the image by itself.
  if (!px->cells[b] || !px->undoCells) return;
  for (int i = 0; i < down; i++) {
    const size_t row = size_t(r0 + i);
    if (colour) {
      std::memcpy(px->cells[b] + size_t(i) * size_t(px->cellRowBytes), im->pixels + row * size_t(im->rowBytes) + size_t(c0),
                  size_t(across));
      if (im->mask && px->maskCells[b]) {
        // The cover can run past the end of the image row when the grid is wider than what is left
        // of the image, so the copy stops at the bytes that remain.
        const size_t avail = size_t(std::max(0, im->maskRowBytes - (c0 >> 3)));
        std::memcpy(px->maskCells[b] + size_t(i) * size_t(px->maskRowBytes),
                    im->mask + row * size_t(im->maskRowBytes) + size_t(c0 >> 3),
                    std::min(size_t(px->maskRowBytes), avail));
      }
    } else {
      const size_t avail = size_t(std::max(0, im->rowBytes - (c0 >> 3)));
      std::memcpy(px->cells[b] + size_t(i) * size_t(px->cellRowBytes), im->pixels + row * size_t(im->rowBytes) + size_t(c0 >> 3),
                  std::min(size_t(px->cellRowBytes), avail));
    }
  }
  // From here a cell undo leads back to the contents as just loaded.
  std::memcpy(px->undoCells, px->cells[b], cellBytes);
  if (colour && px->undoMaskCells && px->maskCells[b]) std::memcpy(px->undoMaskCells, px->maskCells[b], maskBytes);
}

// The reverse of inCells, and idle unless the cells are dirty. It recomputes the position from
// viewOrigin and the cell counts, so those must still be what they were at the load, or the cells
// land in the wrong place. Flush before scrolling or changing the layout.
void outCells(GE* ge, PixedState* px) {
  if (!(px->viewFlags & kPxDirty)) return;
  ImageData* im = pxImageOf(px);
  const int b = px->bufferIndex & 1;
  if (im && px->cells[b]) {
    gSetHourglass(ge);
    const int c0 = std::max(0, px->viewOrigin[0]), r0 = std::max(0, px->viewOrigin[1]);
    const int across = std::max(0, std::min(px->cellsAcross, im->width - c0));
    const int down = std::max(0, std::min(px->cellsDown, im->height - r0));
    const bool colour = px->imageFlags & kPxColour;
    for (int i = 0; i < down; i++) {
      const size_t row = size_t(r0 + i);
      if (colour) {
        std::memcpy(im->pixels + row * size_t(im->rowBytes) + size_t(c0), px->cells[b] + size_t(i) * size_t(px->cellRowBytes),
                    size_t(across));
        if (im->mask && px->maskCells[b]) {
          const size_t avail = size_t(std::max(0, im->maskRowBytes - (c0 >> 3)));
          std::memcpy(im->mask + row * size_t(im->maskRowBytes) + size_t(c0 >> 3),
                      px->maskCells[b] + size_t(i) * size_t(px->maskRowBytes),
                      std::min(size_t(px->maskRowBytes), avail));
        }
      } else {
        // Whole bytes go back, including bits of neighbouring pixels outside the visible columns.
        // inCells loaded those bits from the same place, which is what lets them survive the
        // write.
        const size_t avail = size_t(std::max(0, im->rowBytes - (c0 >> 3)));
        std::memcpy(im->pixels + row * size_t(im->rowBytes) + size_t(c0 >> 3), px->cells[b] + size_t(i) * size_t(px->cellRowBytes),
                    std::min(size_t(px->cellRowBytes), avail));
      }
    }
  }
  // The two flags mark two stages: dirty means the cells are newer than the image, modified means
  // the image is newer than the saved copy. Writing back moves the edits from the first stage to
  // the second.
  px->imageFlags |= kPxModified;
  px->viewFlags &= uint8_t(~kPxDirty);
  PXScaleImage(ge, px);
}

// Loads the current buffer, then gives the other one the same size and contents, so both of the
// pair are valid whichever bufferIndex selects.
void initCells(GE* ge, PixedState* px) {
  locationBox(ge, px);
  inCells(ge, px);
  const int b = px->bufferIndex & 1, o = b ^ 1;
  px->cells[o] = pxRealloc(ge, px->cells[o], px->cellBytes);
  if (px->cells[o] && px->cells[b]) std::memcpy(px->cells[o], px->cells[b], px->cellBytes);
  if (px->imageFlags & kPxColour) {
    px->maskCells[o] = pxRealloc(ge, px->maskCells[o], px->maskCellBytes);
    if (px->maskCells[o] && px->maskCells[b]) std::memcpy(px->maskCells[o], px->maskCells[b], px->maskCellBytes);
  }
}

void PXScaleImage(GE*, PixedState* px) {
  // The host remakes its display images from the image record when it next draws.
  if (ImageData* im = pxImageOf(px)) releaseImageCaches(im);
}

// Returns 1 when the editor has started and 0 when it refuses. The thing's tests come before any
// allocation, so an unsuitable thing leaves ge unchanged.
int initPixed(GE* ge, thing* t) {
  if (!t || t->kind != IMAGE || !t->data) return 0;
  const auto* im = static_cast<const ImageData*>(t->data);
  if (im->width <= 0 || im->height <= 0 || !im->pixels) return 0;
  auto* px = static_cast<PixedState*>(pxZalloc(ge, sizeof(PixedState)));
  if (!px) return 0;
  px->pathAttr = static_cast<FillPattern*>(pxZalloc(ge, sizeof(FillPattern)));
  ge->pxState = px;
  // The order matters: the state is filled before the mode bit exposes it through pxStateOf,
  // calcSubWindows needs the window size set here, and initCells needs the cell counts that
  // calcSubWindows works out.
  const int mapId = init_pixed_data(ge, px, t);
  PXpixedOn(ge);
  PXScaleImage(ge, px);
  calcSubWindows(ge, px);
  initCells(ge, px);
  if (geHasMainWindow(ge)) {
    // The editor's palette and brush box: a task of its own, given the window.
    const std::string window = std::to_string(WindowIdFromShellWidget(ge->shell));
    geStartNamedMacro(ge, mapId ? "GR_PIXED_COLOR@" : "GR_PIXED_MONO@", window.c_str());
    loadColormapIntoRibbon(ge);
    setPalette(ge, 0);
    setPaletteTool(ge, 20000);
  }
  if (amPixelEditor(ge)) PXdrawWindow(ge, nullptr);
  if (ge->controlsOnScreen & kGeShowRulers) grShowAppRulers(ge);
  gePokeDialogs(ge, 10218, nullptr);
  textMsg(ge, nullptr);
  // Pages and views stay as they are until the image is done.
  geInactivePageBar(ge);
  geInactiveButtonBar(ge);
  return 1;
}

// Takes a fresh copy of the whole image as the undo copy. The byte counts are worked out again
// because a crop may have changed the size, and pixedUndo compares them before it swaps.
void update_undo_info(GE* ge, PixedState* px) {
  ImageData* im = pxImageOf(px);
  if (!im) return;
  px->undoPixelBytes = size_t(std::max(im->height, 0)) * size_t(std::max(im->rowBytes, 0));
  gfree(ge, px->undoPixels);
  px->undoPixels = pxDup(ge, im->pixels, px->undoPixelBytes);
  gfree(ge, px->undoMask);
  px->undoMaskBytes = im->mask ? size_t(std::max(im->height, 0)) * size_t(std::max(im->maskRowBytes, 0)) : 0;
  px->undoMask = pxDup(ge, im->mask, px->undoMaskBytes);
}

void update_undo_cmap(GE* ge, PixedState* px) {
  if (!(px->imageFlags & kPxColour)) return;
  if (const cmap* map = pxImageMap(ge, px)) copyCmap(ge, map, &px->undoCmap);
}

// Makes the present image the new starting point: the saved thing, the undo pixels and, in colour,
// both map copies. After this, dropping the edits returns here and not to the state at the start
// of the session.
void update_orig_thing(GE* ge, PixedState* px) {
  disposeSaved(ge, px);
  px->savedThing = tCopy(ge, px->image, 1, 0, 1, 1);
  update_undo_info(ge, px);
  if (px->imageFlags & kPxColour) {
    update_undo_cmap(ge, px);
    if (const cmap* map = pxImageMap(ge, px)) copyCmap(ge, map, &px->savedCmap);
  }
  px->savedAsColour = (px->imageFlags & kPxColour) ? 1 : 0;
}

// Cuts the image to the inclusive crop rectangle, clamped to the image. Crop values 10, 20, 29, 59
// keep 59 - 20 + 1 = 40 columns and 29 - 10 + 1 = 20 rows. An empty rectangle changes nothing.
void doCrop(GE* ge, PixedState* px) {
  ImageData* im = pxImageOf(px);
  if (!im) return;
  const int t = std::max(0, px->crop[0]), l = std::max(0, px->crop[1]);
  const int b = std::min(im->height - 1, px->crop[2]), r = std::min(im->width - 1, px->crop[3]);
  const int nw = r - l + 1, nh = b - t + 1;
  if (nw <= 0 || nh <= 0) return;
  const bool colour = im->depth > 1;
  const size_t rowBytes = pxRowBytes(colour ? 8 : 1, nw), maskRow = colour ? pxRowBytes(1, nw) : 0;
  uint8_t* pixels = static_cast<uint8_t*>(pxZalloc(ge, rowBytes * size_t(nh)));
  uint8_t* mask = colour ? static_cast<uint8_t*>(pxZalloc(ge, maskRow * size_t(nh))) : nullptr;
  // The old buffers are still untouched at this point, so running out of memory leaves the image
  // whole.
  if (!pixels || (colour && !mask)) {
    gfree(ge, pixels);
    gfree(ge, mask);
    return;
  }
  for (int i = 0; i < nh; i++) {
    const uint8_t* src = im->pixels + size_t(t + i) * size_t(im->rowBytes);
    uint8_t* dst = pixels + size_t(i) * rowBytes;
    // Bits are moved singly because the left edge need not fall on a byte boundary. Only set bits
    // are written, which relies on the new buffers starting as zeros.
    for (int j = 0; j < nw; j++) {
      if (colour) {
        dst[j] = src[l + j];
        if (im->mask && pxBit(im->mask + size_t(t + i) * size_t(im->maskRowBytes), l + j))
          pxSetBit(mask + size_t(i) * maskRow, j, true);
      } else if (pxBit(src, l + j)) {
        pxSetBit(dst, j, true);
      }
    }
  }
  // The picture keeps its scale: the box shrinks by the pixels cut off each side.
  thing* th = px->image;
  // Has to run before im->width and im->height change, since they are the divisors. With a box
  // from x 0 to 1000 over 100 pixels, keeping 40 columns from column 20 gives 200 to 600. The
  // 64-bit values keep the products from overflowing.
  if (im->corners.pts && im->corners.npts >= 4 && im->width > 0 && im->height > 0) {
    Point* p = im->corners.pts;
    const int64_t x0 = p[0].x, y0 = p[0].y, x2 = p[2].x, y2 = p[2].y;
    const int32_t nx0 = int32_t(x0 + (x2 - x0) * l / im->width), ny0 = int32_t(y0 + (y2 - y0) * t / im->height);
    const int32_t nx1 = int32_t(x0 + (x2 - x0) * (l + nw) / im->width),
                  ny1 = int32_t(y0 + (y2 - y0) * (t + nh) / im->height);
    const Point q[5] = {{nx0, ny0}, {nx1, ny0}, {nx1, ny1}, {nx0, ny1}, {nx0, ny0}};
    for (int k = 0; k < std::min(im->corners.npts, 5); k++) p[k] = q[k];
  }
  im->width = nw;
  im->height = nh;
  im->rowBytes = int32_t(rowBytes);
  im->maskRowBytes = int32_t(maskRow);
  gfree(ge, im->pixels);
  gfree(ge, im->mask);
  im->pixels = pixels;
  im->mask = mask;
  calcExtents(ge, th);
}

// Puts the saved copy's size, corners, colours, pixels and map back into the live image. It takes
// the pixels out of the copy, so the copy cannot serve a second time; pxRestart makes a new one
// straight afterwards.
void restore_original_image(GE* ge, PixedState* px) {
  ImageData* im = pxImageOf(px);
  if (!im || !px->savedThing) return;
  auto* saved = static_cast<ImageData*>(px->savedThing->data);
  im->depth = saved->depth;
  im->width = saved->width;
  im->height = saved->height;
  im->rowBytes = saved->rowBytes;
  im->maskRowBytes = saved->maskRowBytes;
  if (im->corners.pts && saved->corners.pts)
    std::memcpy(im->corners.pts, saved->corners.pts, sizeof(Point) * size_t(std::min(im->corners.npts, saved->corners.npts)));
  px->imageWidth = im->width;
  px->imageHeight = im->height;
  px->foreground = px->savedThing->attr.w[TA_FILL_FG];
  px->background = px->savedThing->attr.w[TA_FILL_BG];
  taSet(px->image->attr, TA_FILL_FG, px->foreground);
  taSet(px->image->attr, TA_FILL_BG, px->background);
  taSet(px->attr, TA_FILL_FG, px->foreground);
  taSet(px->attr, TA_FILL_BG, px->background);
  gfree(ge, im->pixels);
  gfree(ge, im->mask);
  im->pixels = saved->pixels;
  im->mask = saved->mask;
  // The live image owns these buffers now. Without the nulls, disposing of the saved thing could
  // free them a second time.
  saved->pixels = saved->mask = nullptr;
  const bool colourNow = px->imageFlags & kPxColour;
  if (px->converted) {
    // Converted away and back again: the image is in colour as it was saved, so the saved colours
    // are copied over its present map.
    if (px->savedAsColour && colourNow) {
      if (cmap* map = pxImageMap(ge, px)) copyCmap(ge, &px->savedCmap, map);
    } else if (px->savedAsColour && !colourNow) {
      // The conversion to mono deleted the image's map, so the saved one is entered as a new map.
      // savedCmap is emptied because its contents now go to the table, and the later freeCmap must
      // not touch them.
      cmap moved = px->savedCmap;
      px->savedCmap = cmap{};
      im->cmapNumber = addCmap(ge, &moved);
      px->imageFlags |= kPxColour;
      im->depth = 8;
    } else if (!px->savedAsColour && colourNow) {
      // The image was saved as mono, so the map it has now belongs to the conversion and is
      // deleted with it.
      deleteCMap(ge, im->cmapNumber);
      px->imageFlags &= uint8_t(~kPxColour);
      im->cmapNumber = 0;
      im->depth = 1;
    }
    px->converted = 0;
  } else if (colourNow) {
    // A swap suffices here: the edited map ends up in savedCmap, to be freed at shutdown or
    // overwritten by pxRestart.
    if (cmap* map = pxImageMap(ge, px)) std::swap(*map, px->savedCmap);
  }
  calcExtents(ge, px->image);
}

// Works from the inside out: cells into the image, then the crop, then a new saved copy, and
// finally a reload of the cells. Taking the copy earlier would leave it without the last edits or
// at the old size.
void PXsaveEdit(GE* ge, PixedState* px) {
  if (!px) return;
  if (px->viewFlags & kPxDirty) {
    terminateRegionMode(ge, px, 1);
    locationBox(ge, px);
    outCells(ge, px);
  }
  if (px->imageFlags & kPxModified) {
    updateImage(ge, px->image, 0);
    gr_set_doc_modify_flag(ge);
  }
  // Kept in a local because init_pixed_data clears cropPending before the function ends.
  const bool cropped = px->cropPending;
  if (cropped) doCrop(ge, px);
  update_orig_thing(ge, px);
  // doCrop changes only the image record. The state's own width, height, crop rectangle and
  // outline are brought into line by initialising again.
  if (cropped) {
    init_pixed_data(ge, px, px->image);
    calcSubWindows(ge, px);
  }
  inCells(ge, px);
  redraw(ge, px);
  px->imageFlags &= uint8_t(~kPxModified);
  px->converted = 0;
  px->cropPending = 0;
}



// Ends the session and frees the state. A null state argument means the one in ge; if there is
// none either, only the mode is switched off.
void PXshutDown(GE* ge, void* state, int keep) {
  auto* px = static_cast<PixedState*>(state ? state : ge->pxState);
  if (!px) {
    PXpixedOff(ge);
    return;
  }
  // Dropping the edits also clears the pending crop, modified and dirty marks, which turns the
  // write-back, crop and document-modified steps below into no-ops.
  if (!keep) {
    terminateRegionMode(ge, px, 0);
    restore_original_image(ge, px);
    px->cropPending = 0;
    px->imageFlags &= uint8_t(~kPxModified);
    px->viewFlags &= uint8_t(~kPxDirty);
    if (ge->docKind == 1) {
      ge->fileRec.modFlags &= uint8_t(~kGeModified);
      ge->modified = 0;
    }
  }
  if (px->viewFlags & kPxDirty) {
    terminateRegionMode(ge, px, 1);
    outCells(ge, px);
  }
  if (px->cropPending) doCrop(ge, px);
  if (px->converted && px->image) {
    const bool colour = px->imageFlags & kPxColour;
    taSet(px->image->attr, TA_FILL_FG, colour ? 1 : px->foreground);
    taSet(px->image->attr, TA_FILL_BG, colour ? 0 : px->background);
  }
  // The mode goes off before the redraw further down, so from here pxStateOf gives null. The local
  // px stays usable until it is freed at the end.
  PXpixedOff(ge);
  PXrestoreResolution(ge, px->savedResolution[0], px->savedResolution[1]);
  freeBuffers(ge, px);
  disposeSaved(ge, px);
  freeCmap(ge, &px->savedCmap);
  if (px->imageFlags & kPxModified) gr_set_doc_modify_flag(ge);
  // Back to the drawing: the page and button bars that initPixed made inactive are activated
  // again, and the whole window is drawn afresh.
  if (ge->docKind != 1) {
    gePokeDialogs(ge, 10207, nullptr);
    if (geHasMainWindow(ge)) {
      pxResetScrollBar(ge);
      newScrollBars(ge, 0, 1);
      loadColormapIntoRibbon(ge);
      if (ge->controlsOnScreen & kGeShowRulers) grShowAppRulers(ge);
      geActivatePageBar(ge);
      geActivateButtonBar(ge);
      if (px->image) releaseImageCaches(static_cast<ImageData*>(px->image->data));
      unMarkAll(ge);
      gsetClip(ge, ge->winRect);
      gsetWin(ge);
      rePicture(ge, 1, ge->winRect);
      setPalette(ge, 0);
    }
  }
  gfree(ge, px->pathAttr);
  gfree(ge, px);
  ge->pxState = nullptr;
  textMsg(ge, nullptr);
}

// Switches the image to the other form, so calling it twice switches back. It relies on a colour
// image's mask holding the mono bitmap, and on undoPixels and undoCmap holding the colour side.
void undoImageConversion(GE* ge, PixedState* px) {
  ImageData* im = pxImageOf(px);
  if (!im) return;
  const size_t rows = size_t(std::max(im->height, 0));
  if (px->imageFlags & kPxColour) {
    px->imageFlags &= uint8_t(~kPxColour);
    px->toolStyle = px->savedToolStyle;
    // The row size must change before the copy below, because the number of bytes taken from the
    // mask is computed from it.
    im->rowBytes = im->maskRowBytes;
    im->maskRowBytes = 0;
    gfree(ge, im->pixels);
    im->pixels = pxDup(ge, im->mask, rows * size_t(im->rowBytes));
    gfree(ge, im->mask);
    im->mask = nullptr;
    deleteCMap(ge, im->cmapNumber);
    im->cmapNumber = 0;
    im->depth = 1;
  } else {
    px->imageFlags |= kPxColour;
    px->savedToolStyle = px->toolStyle;
    px->toolStyle = 0;
    im->depth = 8;
    im->maskRowBytes = im->rowBytes;
    // The mono bitmap becomes the mask without being copied. Whatever the mask pointer held before
    // is now in pixels and is freed two lines on.
    std::swap(im->pixels, im->mask);
    im->rowBytes = int32_t(pxRowBytes(8, im->width));
    gfree(ge, im->pixels);
    const size_t bytes = rows * size_t(im->rowBytes);
    im->pixels = static_cast<uint8_t*>(pxZalloc(ge, bytes));
    // The smaller of the two sizes bounds the copy, so neither buffer is overrun if they differ.
    if (im->pixels && px->undoPixels) std::memcpy(im->pixels, px->undoPixels, std::min(bytes, px->undoPixelBytes));
    // The table gets a copy of its own, so undoCmap remains the editor's to free.
    cmap copy{};
    copyCmap(ge, &px->undoCmap, &copy);
    im->cmapNumber = addCmap(ge, &copy);
  }
  gePokeDialogs(ge, 10217, nullptr);
  if (geHasMainWindow(ge)) setPalette(ge, 0);
  PXScaleImage(ge, px);
  inCells(ge, px);
  redraw(ge, px);
  textMsg(ge, nullptr);
  if (geHasMainWindow(ge)) {
    loadColormapIntoRibbon(ge);
    setPaletteTool(ge, 20000);
  }
}

// Undoes the last recorded kind of change by swapping, not copying, so that the replaced data
// becomes the next undo. Any region in progress is ended first.
void pixedUndo(GE* ge) {
  PixedState* px = pxStateOf(ge);
  ImageData* im = pxImageOf(px);
  if (!im) return;
  terminateRegionMode(ge, px, 1);
  const int b = px->bufferIndex & 1;
  switch (px->undoCode) {
    case kPxUndoCells:
      std::swap(px->cells[b], px->undoCells);
      std::swap(px->maskCells[b], px->undoMaskCells);
      PXScaleImage(ge, px);
      outCells(ge, px);
      px->imageFlags |= kPxModified;
      redraw(ge, px);
      // outCells has just cleared the flag, or did nothing because it was already clear. Setting
      // it again makes sure the swapped cells are written at the next flush.
      px->viewFlags |= kPxDirty;
      break;
    case kPxUndoPixels:
      if (!(px->imageFlags & kPxModified)) break;
      // Buffers are exchanged only when their sizes agree; otherwise the image's row size and
      // height would describe the wrong amount of memory.
      if (px->undoPixelBytes == size_t(std::max(im->height, 0)) * size_t(std::max(im->rowBytes, 0)))
        std::swap(im->pixels, px->undoPixels);
      if (im->mask && px->undoMaskBytes == size_t(std::max(im->height, 0)) * size_t(std::max(im->maskRowBytes, 0)))
        std::swap(im->mask, px->undoMask);
      PXScaleImage(ge, px);
      // The cells still show the image from before the swap, so they are loaded again.
      inCells(ge, px);
      redraw(ge, px);
      px->imageFlags |= kPxModified;
      break;
    case kPxUndoCmap:
      if (cmap* map = pxImageMap(ge, px)) std::swap(*map, px->undoCmap);
      PXScaleImage(ge, px);
      outCells(ge, px);
      px->imageFlags |= kPxModified;
      redraw(ge, px);
      gePokeDialogs(ge, 10211, nullptr);
      if (geHasMainWindow(ge)) {
        setPalette(ge, 0);
        loadColormapIntoRibbon(ge);
      }
      break;
    case kPxUndoConvert:
      if (px->imageFlags & kPxModified) undoImageConversion(ge, px);
      break;
    default: break;
  }
  // The region was ended above, so nothing floats any more and the tool drops back to plain
  // selection.
  if (px->toolState == kPxToolFloating) {
    px->toolState = kPxToolSelect;
    if (geHasMainWindow(ge)) setPaletteTool(ge, 20011);
  }
}

// Starts again from the saved copy without leaving the editor, for document kind 1 only; returns 0
// otherwise. The copy is disposed of and remade because the restore has emptied it.
int pxRestart(GE* ge, PixedState* px) {
  if (!px || ge->docKind != 1) return 0;
  restore_original_image(ge, px);
  disposeSaved(ge, px);
  px->savedThing = tCopy(ge, px->image, 1, 0, 1, 1);
  if (px->imageFlags & kPxColour)
    if (const cmap* map = pxImageMap(ge, px)) {
      copyCmap(ge, map, &px->savedCmap);
      copyCmap(ge, map, &px->undoCmap);
    }
  // The restored image may differ in size, so the layout is computed before the cells are loaded.
  calcSubWindows(ge, px);
  PXScaleImage(ge, px);
  inCells(ge, px);
  redraw(ge, px);
  if (geHasMainWindow(ge)) {
    setPalette(ge, 0);
    loadColormapIntoRibbon(ge);
  }
  textMsg(ge, nullptr);
  return 1;
}

void PXstartFilterBox(GE* ge, PixedState* px) {
  geStartNamedMacro(ge, (px->imageFlags & kPxColour) ? "GR_PIXED_CFILTER@" : "GR_PIXED_MFILTER@", "");
}

// Turns a palette code into a tool state and pen type, then reports it to the palette and dialogs.
// Codes without a case of their own become the plain pen, shown as 20000.
void PXselectTool(GE* ge, int code) {
  PixedState* px = pxStateOf(ge);
  if (!px) return;
  // Ends region work only when the tool state really changes, so choosing the selection tool again
  // keeps the current region.
  auto enter = [&](int state) {
    if (px->toolState != state) terminateRegionMode(ge, px, 1);
    px->toolState = state;
  };
  int shown = code;
  switch (code) {
    case 20001: enter(kPxToolPen), px->penType = kPxPenWash, px->colourToErase = -1; break;
    case 20002: enter(kPxToolSpray), px->penType = kPxPenPaint, px->colourToErase = -1; break;
    case 20003: enter(kPxToolPen), px->penType = kPxPenBlend, px->colourToErase = -1; break;
    case 20004: enter(kPxToolPen), px->penType = kPxPenErase, px->colourToErase = -1; break;
    case 20005: enter(kPxToolPen), px->penType = kPxPenColourErase, px->colourToErase = -1; break;
    case 20006: enter(kPxToolLine), px->penType = kPxPenPaint, px->colourToErase = -1; break;
    case 20007: enter(kPxToolRect), px->penType = kPxPenPaint, px->colourToErase = -1; break;
    case 20008: enter(kPxToolEllipse), px->penType = kPxPenPaint, px->colourToErase = -1; break;
    case 20009: enter(kPxToolFlood), px->penType = kPxPenPaint, px->colourToErase = -1; break;
    // The filter box is an action and not a lasting tool: after starting it the editor is back on
    // the pen, and the palette shows 20000 instead of 20010.
    case 20010:
      PXstartFilterBox(ge, px);
      px->toolState = kPxToolPen;
      shown = 20000;
      break;
    // Selecting leaves the pen type and colour to erase as they were.
    case 20011: enter(kPxToolSelect); break;
    default:
      enter(kPxToolPen);
      px->penType = px->toolStyle ? kPxPenStyle : kPxPenPaint;
      px->colourToErase = -1;
      shown = 20000;
      break;
  }
  ge->tool = shown;
  if (geHasMainWindow(ge)) setPaletteTool(ge, shown);
  gePokeDialogs(ge, 10206, nullptr);
}
