// The recorded drawing primitives.
#include "dsdraw.h"

namespace {
std::vector<DsDrawCall>& calls() {
  static std::vector<DsDrawCall> list;
  return list;
}
}  // namespace

void DsDrawFineLine(WPX*, int x1, int y1, int x2, int y2) {
  calls().push_back({DS_FINE_LINE, x1, y1, x2, y2, 1, nullptr, {}});
}

void DsDrawLine(WPX*, int x1, int y1, int x2, int y2, int width, const char* color) {
  calls().push_back({DS_LINE, x1, y1, x2, y2, width, color, {}});
}

void WpDrawImgText(WPX*, const WpTextAttrs* attrs, const char* text, int x, int y, const void*) {
  DsDrawCall c{DS_IMG_TEXT, x, y, x, y, 0, nullptr, text ? text : ""};
  if (attrs) c.attrs = *attrs;
  calls().push_back(c);
}

void WpDrawImgScaledText(WPX*, const WpTextAttrs* attrs, const char* text, int hscale, int vscale, int applyZoom,
                         int x, int y, const void*) {
  DsDrawCall c{DS_IMG_SCALED_TEXT, x, y, x, y, 0, nullptr, text ? text : ""};
  if (attrs) c.attrs = *attrs;
  c.hscale = hscale;
  c.vscale = vscale;
  c.applyZoom = applyZoom;
  calls().push_back(c);
}

const std::vector<DsDrawCall>& DsRecordedCalls() { return calls(); }
void DsClearRecordedCalls() { calls().clear(); }
