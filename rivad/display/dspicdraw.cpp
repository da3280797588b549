// Pictures painted: the editors' instances through their macro functions, and the
// raster pictures that no editor shows into the print stream.
#include "dspicdraw.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dscoords.h"
#include "dsmain.h"
#include "dspicture.h"
#include "imgse.h"
#include "imgtext.h"
#include "kvrasterfile.h"
#include "kvtext.h"
#include "wpbead.h"
#include "wpinset.h"
#include "wpobject.h"
#include "wpread.h"
#include "wptable.h"

namespace {

// The raster into the print stream over the area (mils), sampled at its shown size
// so that a picture printed at half its size carries half its pixels.
void printRaster(const KvRaster& r, const int area[4], const int clip[4]) {
  const int columns = std::max(1, int((int64_t(area[2]) * kDsRasterPerInch + 500) / 1000));
  const int rows = std::max(1, int((int64_t(area[3]) * kDsRasterPerInch + 500) / 1000));
  const int64_t rowBytes = (int64_t(columns) * 24 + 15) / 16 * 2;
  if (rowBytes * rows > kKvRasterMaxBytes) return;
  std::vector<uint8_t> pixels(size_t(rowBytes * rows));
  for (int y = 0; y < rows; ++y) {
    const int sy = int(int64_t(y) * r.height / rows);
    for (int x = 0; x < columns; ++x) {
      const int sx = int(int64_t(x) * r.width / columns);
      std::memcpy(&pixels[size_t(y * rowBytes + x * 3)], &r.rgb[(size_t(sy) * size_t(r.width) + size_t(sx)) * 3], 3);
    }
  }
  const int x0 = area[0], y0 = area[1], x1 = area[0] + area[2], y1 = area[1] + area[3];
  Point corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  path placement{5, 0, corners, nullptr};
  const SeImage image{rows, columns, 24, int32_t(rowBytes), 0, pixels.data(), nullptr, nullptr, 0};
  FillPattern attrs{};
  attrs.lineJoin = 3;
  kv_se_pimage(nullptr, &corners[0].x, &image, &attrs, &placement, 1.0, 1.0, nullptr, clip);
}

// Paints an inset object through its editor at window point (x, y) in the size (mils)
// with its scales, sizing mode and aspect, inside the display's clip.
void paintObject(WPX* wp, KelData object, int x, int y, int width, int height, int xs, int ys, int mode,
                 bool keepAspect) {
  DsDisplay* d = DsStateOf(wp);
  // The area in mils: the position from display pixels (rounded up), on the screen
  // with the zoom.
  const int zx = wp->printing ? 100 : d->zoomX, zy = wp->printing ? 100 : d->zoomY;
  int area[4] = {DsPixToMilsX(wp, x) * zx / 100, DsPixToMilsY(wp, y) * zy / 100, width * zx / 100,
                 height * zy / 100};
  if (!d->ownDisplay) area[0] += d->originX, area[1] += d->originY;
  int clip[4] = {area[0], area[1], area[2], area[3]};
  if (d->clipSet) {
    const int cx = DsPixToMilsX(wp, d->clipRect.x) * zx / 100, cy = DsPixToMilsY(wp, d->clipRect.y) * zy / 100;
    const int cr = DsPixToMilsX(wp, d->clipRect.x + d->clipRect.width) * zx / 100;
    const int cb = DsPixToMilsY(wp, d->clipRect.y + d->clipRect.height) * zy / 100;
    clip[0] = std::max(area[0], cx), clip[1] = std::max(area[1], cy);
    clip[2] = std::min(area[0] + area[2], cr) - clip[0], clip[3] = std::min(area[1] + area[3], cb) - clip[1];
    if (clip[2] <= 0 || clip[3] <= 0) return;
  }
  auto box = [](const int v[4]) {
    KelData a = KvMakeArray(0);
    for (int i = 0; i < 4; ++i) a = KvAddIntToArray(a, i, v[i]);
    return a;
  };
  KelData request = KvMakeArray(0);
  const KelData elements[] = {WpMakeUnitsStruct(),
                              box(area),
                              box(clip),
                              KvMakeBoolData(1),
                              KvMakeBoolData(wp->printing),
                              KvMakeBoolData(0),
                              KvMakeIntData(xs),
                              KvMakeIntData(ys),
                              KvMakeIntData(WpToGrClipMode(wp, mode)),
                              KvMakeBoolData(keepAspect),
                              KvMakeBoolData(0),
                              KvMakeBoolData(0),
                              KvMakeBoolData(0),
                              KvMakeBoolData(!wp->printing),
                              KvMakeBoolData(0),
                              KvMakeBoolData(0),
                              KvMakeBoolData(0),
                              KvMakeBoolData(0)};
  for (int i = 0; i < int(sizeof elements / sizeof elements[0]); ++i)
    request = KvAddDataToArray(request, i, elements[i]);
  // The editor draws into the work area's widget on the screen; printing, into the
  // print stream, where there is none.
  GtkWidget* widget = wp->printing ? nullptr : d->workWidget;
  const KelData target = widget ? KvMakeBinaryData(int(sizeof widget), &widget) : KV_NULL;
  DsCallPictureEditor(wp, "WP_PAINT_INSET_OBJECT$", {KvCopyData(object), request, target}, nullptr);
}

}  // namespace

void DsDrawCellShadingBitmap(WPX* wp, int x, int y, FmGob* gob) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || (!wp->printing && !d->picturesShown) || gob->start.bead <= 0 || gob->start.bead >= wp->numBeads) return;
  const int cell = WpClassOf(wp, gob->start.bead) == ED_CELL_END ? gob->start.bead : WpCellOfBead(wp, gob->start.bead);
  const int id = WpSetBeadGraphicsHandle(wp, cell);
  KelData object = DsPictureObjectFromCache(wp, id);
  if (!id || !object) return;
  // The picture fills the cell's shading at its own scale.
  paintObject(wp, object, x, y, DsPixToMilsX(wp, gob->width), DsPixToMilsY(wp, gob->height), 100, 100, 0, false);
}

void DsDrawPicture(WPX* wp, int x, int y, FmGob* gob) {
  DsDisplay* d = DsStateOf(wp);
  const int bead = gob->start.bead;
  const EdBitmapBead* b = DsBitmapBeadOf(wp, bead);
  if (!d || (!wp->printing && !d->picturesShown) || !b) return;
  // A picture laid out at the size its document gives has not been loaded yet: it is
  // loaded by its editor when first shown, sized for that box.
  if (!DsPictureSizeOfBead(wp, bead)->sizeValid && b->width > 0 && b->height > 0)
    WpSizeBitmapBead(wp, bead, b->width, b->height, false);
  const int id = DsCacheIdForBead(wp, bead);
  const DsPictureSize* s = DsPictureSizeOfBead(wp, bead);
  KelData object = DsPictureObjectFromCache(wp, id);
  if (!object && wp->printing && TmAmSE && s->sizeValid && !s->asIcon) {
    // A raster picture without an editor goes into the print stream as an image at
    // its shown size, from the gob's top left.
    if (const KvRaster* r = DsRasterOfBead(wp, bead)) {
      const int area[4] = {DsPixToMilsX(wp, x), DsPixToMilsY(wp, y), s->width, s->height};
      printRaster(*r, area, nullptr);
    }
    return;
  }
  if (!id || !s->sizeValid || !object) return;
  const bool scaled = s->effectiveMode != 0;
  const int xs = scaled ? int(s->xScale * d->zoomX) : 100, ys = scaled ? int(s->yScale * d->zoomY) : 100;
  paintObject(wp, object, x, y, s->width, s->height, xs, ys, s->effectiveMode, s->keepAspect);
}
