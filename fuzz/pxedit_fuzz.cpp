// Fuzz target of the pixel editor: a small image built from the bytes (depth, size,
// colour map, pixels and mask), then a flood, invert, soften, edges, conversions,
// a lifted and dropped region and a crop applied at save, with the cells and the
// crop rectangle chosen by the bytes; and the bytes as a macro's image data of a
// size they choose. Nothing faults and nothing is left behind.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>

#include "cvtimage.h"
#include "cvtstate.h"
#include "gecmds.h"
#include "gedoc.h"
#include "grmacro.h"
#include "kvvalue.h"
#include "geshell.h"
#include "pxstate.h"

namespace {

struct Bytes {
  const uint8_t* p;
  size_t n, at = 0;
  int next(int mod) { return mod <= 0 ? 0 : at < n ? p[at++] % mod : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 14)) return 0;
  Bytes b{data, size};
  GE* ge = grMainInit(83, 0, 1);
  if (!ge) return 0;
  initGE(ge, 1);
  const int depth = b.next(2) ? 8 : 1, width = 1 + b.next(40), height = 1 + b.next(40);
  CvtState st;
  mlInit(ge, &st);
  st.imgWidth = width;
  st.imgHeight = height;
  thing* t = CvtImageThing(ge, &st, depth, 0, 0);
  mlCleanupCvt(ge, &st);
  auto* im = t ? static_cast<ImageData*>(t->data) : nullptr;
  if (im && im->pixels) {
    if (depth == 8 && im->cmapNumber > 0 && im->cmapNumber < ge->cmapCount) {
      // A map of 0 to 20 entries: pixels may name entries beyond it.
      const int entries = b.next(21);
      for (int i = 0; i < entries; i++)
        loadCmapEntry(ge, &ge->cmaps[im->cmapNumber], nullptr, b.next(2), 0, b.next(256), b.next(256), b.next(256),
                      b.next(256));
    }
    for (size_t i = 0; i < size_t(im->rowBytes) * size_t(im->height); i++) im->pixels[i] = uint8_t(b.next(256));
    for (size_t i = 0; im->mask && i < size_t(im->maskRowBytes) * size_t(im->height); i++)
      im->mask[i] = uint8_t(b.next(256));
    if (initPixed(ge, t)) {
      auto* px = static_cast<PixedState*>(ge->pxState);
      px->windowSize[0] = 200 + b.next(800);
      px->windowSize[1] = 200 + b.next(600);
      px->cellWidth = px->cellHeight = 1 + b.next(14);
      if (px->cellWidth == 1) px->viewFlags &= uint8_t(~kPxPreview);
      calcSubWindows(ge, px);
      initCells(ge, px);
      for (int step = 0; step < 12 && b.at < b.n; step++) {
        const int cx = b.next(px->cellsAcross + 2) - 1, cy = b.next(px->cellsDown + 2) - 1;
        switch (b.next(12)) {
          case 0: px->foreground = b.next(300) - 20, doFlood(ge, px, cx, cy); break;
          case 1: invertImage(ge); break;
          case 2: softenImage(ge, px); break;
          case 3: PXfindEdge(ge); break;
          case 4: ConvertImageType(ge); break;
          case 5: pixedUndo(ge); break;
          case 6: {
            // A region lifted from one cell to another and dropped elsewhere.
            PXselectTool(ge, 20011);
            const int gx = px->gridOrigin[0], gy = px->gridOrigin[1], cw = px->cellWidth, ch = px->cellHeight;
            PXdoCellAction(ge, px, gx + cx * cw, gy + cy * ch, 1, 0);
            PXdoCellAction(ge, px, gx + (cx + b.next(6)) * cw, gy + (cy + b.next(6)) * ch, 0, 1);
            PXdoCellAction(ge, px, gx + cx * cw, gy + cy * ch, 1, 0);
            PXdoCellAction(ge, px, gx + (cx + b.next(9) - 4) * cw, gy + (cy + b.next(9) - 4) * ch, 0, 1);
            terminateRegionMode(ge, px, b.next(2));
            break;
          }
          case 7:
            px->crop[0] = b.next(height), px->crop[1] = b.next(width);
            px->crop[2] = px->crop[0] + b.next(height), px->crop[3] = px->crop[1] + b.next(width);
            px->cropPending = 1;
            PXsaveEdit(ge, px);
            break;
          case 8: pxInitbrush_data(ge, px, b.next(2) ? "0" : "5"), PXdoPen(ge, px, 3, cx, cy); break;
          case 9: changeColorAtoB(ge, px, b.next(300) - 20, b.next(300) - 20); break;
          case 10: colorShift(ge, px, b.next(2000) - 1000, b.next(2000) - 1000, b.next(2000) - 1000); break;
          default: PXdoSize(ge, px, b.next(5) - 2); break;
        }
      }
      PXshutDown(ge, px, b.next(2));
    }
  }
  // The image data a macro hands over: a size and arbitrary bytes.
  const int w = b.next(9) - 1, h = b.next(9) - 1;
  const size_t rest = b.n - std::min(b.n, b.at);
  KelData args = KvMakeArray(3);
  KvAddIntToArray(args, 0, w);
  KvAddIntToArray(args, 1, h);
  KvAddBinaryToArray(args, 2, int(rest), data + (b.n - rest));
  KelData result = KV_NULL;
  if (char* error = grSetImageData(ge, args, &result)) gfree(ge, error);
  KvFreeData(args);
  grFreeGraphic(ge);
  return 0;
}
