// Scaling of paths and clip masks by the document's pending scaling: a coordinate
// v becomes v x destination / source, rounded half away from zero, per axis; an
// axis whose source size is 0 or equal to its destination is left alone.
#include "subscale.h"

#include <cmath>

#include "gedoc.h"

namespace {

int32_t scaleAxis(int32_t v, int32_t from, int32_t to) {
  if (from == 0 || from == to || v == 0) return v;
  return toCoord(std::round((long double)to * v / from));
}

void scalePoint(GE* ge, Point* p, int mode) {
  const Point q{scaleAxis(p->x, ge->scaleFromWidth, ge->scaleToWidth), scaleAxis(p->y, ge->scaleFromHeight, ge->scaleToHeight)};
  if (mode == kScaleApply) *p = q;
}

}  // namespace

void subScalePoly(GE* ge, int count, path* paths, int mode, int /*offset*/) {
  if (!paths) return;
  for (int i = 0; i < count; i++) {
    path& p = paths[i];
    for (int k = 0; k < p.npts; k++) scalePoint(ge, &p.pts[k], mode);
    for (int k = 0; k < p.nctl; k++) scalePoint(ge, &p.ctl[k], mode);
    ge->scratchPoints += p.npts;
    ge->scratchControls += p.nctl;
  }
}

void subScaleClipMask(GE* ge, ClipPath* mask, int mode, int /*offset*/) {
  if (!mask || !mask->paths) return;
  for (int i = 0; i < mask->npaths; i++) {
    path& p = mask->paths[i];
    for (int k = 0; k < p.npts; k++) scalePoint(ge, &p.pts[k], mode);
    ge->scratchPoints += p.npts;
  }
}
