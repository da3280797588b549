// Text drawing and the point mapping of the tools, and the arc mirror. A document
// without a window has no device: its device units are the view's at the window's
// origin 0, 0.
#include "cvtview.h"

#include <cmath>
#include <cstdlib>

#include "cvtedit.h"
#include "gedoc.h"
#include "gehooks.h"
#include "imgtext.h"
#include "kvtdisplay.h"

int geDispTx(GE* ge, Kvtext* text) {
  const int32_t* r = ge->clipRectPtr ? ge->clipRectPtr : ge->workRect;
  const int32_t clip[4] = {r[0], r[1], std::abs(r[2] - r[0] + 1), std::abs(r[3] - r[1] + 1)};
  // A document drawn without a window (a converter's) has no work area: its texts go
  // into the stream unclipped, as the converter's own text records do.
  const bool noArea = !ge->clipRectPtr && !r[0] && !r[1] && !r[2] && !r[3];
  // Into the drawing stream while one is written, else into the window (none: nothing).
  char* err = TmAmSE ? dispTx(ge->shell, nullptr, text, noArea ? nullptr : clip) : geHooks().geDrawText(ge, text, clip);
  if (err) postSysErr(ge, err);
  return 0;
}

namespace {

double per(int32_t zoom) { return (zoom ? zoom : 1000) / 1000.0; }

int32_t toDevice(int32_t v, int32_t zoom, int32_t origin) { return toCoord(per(zoom) * (double(v) - origin)); }
int32_t toDocument(int32_t d, int32_t zoom, int32_t origin) { return toCoord(double(d) / per(zoom) + origin); }

// The pending scaling of one axis, from the source size to the destination size,
// rounded half away from zero.
int32_t scaled(int32_t v, int32_t from, int32_t to) {
  if (from == 0 || from == to) return v;
  return toCoord(std::round(double(to) * v / from));
}

Point mapPoint(GE* ge, Point p, int mode, bool shift) {
  Point d{toDevice(p.x, ge->zoomX, ge->viewX), toDevice(p.y, ge->zoomY, ge->viewY)};
  d = {scaled(d.x, ge->scaleFromWidth, ge->scaleToWidth), scaled(d.y, ge->scaleFromHeight, ge->scaleToHeight)};
  if (shift) d = {int32_t(int64_t(d.x) + ge->shadowShiftX), int32_t(int64_t(d.y) + ge->shadowShiftY)};
  if (mode == kScaleApply) return {toDocument(d.x, ge->zoomX, ge->viewX), toDocument(d.y, ge->zoomY, ge->viewY)};
  return d;
}

}  // namespace

void subScalePoly(GE* ge, int count, path* paths, int mode, int shift) {
  if (!paths) return;
  for (int i = 0; i < count; i++) {
    path& p = paths[i];
    for (int k = 0; k < p.npts && p.pts; k++) {
      const Point m = mapPoint(ge, p.pts[k], mode, shift != 0);
      if (mode == kScaleApply) p.pts[k] = m;
    }
    for (int k = 0; k < p.nctl && p.ctl; k++) {
      const Point m = mapPoint(ge, p.ctl[k], mode, shift != 0);
      if (mode == kScaleApply) p.ctl[k] = m;
    }
  }
}

void subScaleClipMask(GE* ge, ClipPath* mask, int mode, int shift) {
  if (!mask || !mask->paths) return;
  for (int i = 0; i < mask->npaths; i++) {
    path& p = mask->paths[i];
    for (int k = 0; k < p.npts && p.pts; k++) {
      const Point m = mapPoint(ge, p.pts[k], mode, shift != 0);
      if (mode == kScaleApply) p.pts[k] = m;
    }
  }
}
namespace {

int intoCircle(int a) {
  while (a < 0) a += 3600;
  return a;
}

}  // namespace

void ellFlip(GE*, int* startAngle, int* endAngle, int axis) {
  const int s = intoCircle(axis - *endAngle);
  int e = intoCircle(axis - *startAngle);
  if (e <= s) e += 3600;
  *startAngle = s;
  *endAngle = e;
}
