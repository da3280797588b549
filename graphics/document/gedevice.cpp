// The device table, the path attributes built for it and the fills of device
// rectangles.
#include "gedevice.h"

#include <algorithm>

#include "gedoc.h"
#include "geshell.h"
#include "kvtext.h"

namespace {

GeDevice installed{};

}  // namespace

const GeDevice& geDevice() { return installed; }

void geInstallDevice(const GeDevice& device) { installed = device; }

GeClipBox geClipBox(const int32_t* r) { return {r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1}; }

void gsetWin(GE* ge) {
  // The colours of the record own their names: the old record goes with them.
  FillPattern* fresh = kvtNewFillPattern(nullptr);
  if (!fresh) return;
  kvtFreeFillPattern(ge->pathAttr);
  ge->pathAttr = fresh;
  gsetPathAttrFromAttr(ge, &ge->devAttr, ge->pathAttr);
  if (ge->renderFlags & 0x20) ge->pathAttr->fillFlags |= 0x01;  // arrowheads being drawn
  ge->viewFlags &= uint8_t(~kGePathAttrStale);
}

namespace {

// The part of a rectangle inside the view, false when none is.
bool insideView(const GE* ge, const int32_t* rect, int32_t* out) {
  const int32_t* v = ge->viewRect;
  if (rect[0] > v[2] || rect[2] < v[0] || rect[3] < v[1] || rect[1] > v[3]) return false;
  out[0] = std::max(rect[0], v[0]);
  out[1] = std::max(rect[1], v[1]);
  out[2] = std::min(rect[2], v[2]);
  out[3] = std::min(rect[3], v[3]);
  return true;
}

void fill(GE* ge, const int32_t* r, int function, int pattern, int originX, int originY, const int32_t* clipRect) {
  if (!geDevice().fillRect) return;
  const GeClipBox clip = geClipBox(clipRect);
  geDevice().fillRect(ge, getDrawableFromGEWorkWindow(ge), 1, r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1, function,
                      pattern, ge->cmaps, ge->devAttr.w[TA_FILL_FG], ge->devAttr.w[TA_FILL_BG], originX, originY,
                      &clip);
}

}  // namespace

void geFillArea(GE* ge, int function, const int32_t* rect, int pattern, int originX, int originY) {
  int32_t r[4];
  if (!ge->shell || !insideView(ge, rect, r)) return;
  if (ge->viewFlags & kGePathAttrStale) gsetWin(ge);
  fill(ge, r, function, pattern, originX, originY, ge->workRect);
}

void grFlashArea(GE* ge, const int32_t* rect) {
  int32_t r[4];
  if (!ge->shell || !insideView(ge, rect, r)) return;
  std::copy(ge->winRect, ge->winRect + 4, ge->workRect);
  if (ge->viewFlags & kGePathAttrStale) gsetWin(ge);
  constexpr int kInvert = 10;
  for (int i = 0; i < 2; i++) fill(ge, r, kInvert, 0, ge->viewX, ge->viewY, ge->winRect);
}
