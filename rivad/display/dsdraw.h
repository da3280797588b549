// The display's drawing primitives. Until a device draws them, every call is
// recorded in order (kind, device coordinates, text, attributes); the recording is
// what a caller's geometry can be read back from.
#pragma once

#include <string>
#include <vector>

#include "wpdoc.h"

enum DsCallKind : int { DS_FINE_LINE, DS_LINE, DS_IMG_TEXT, DS_IMG_SCALED_TEXT };

struct DsDrawCall {
  DsCallKind kind;
  int x1, y1, x2, y2;  // lines: the ends; text: x1, y1 the baseline point
  int width;           // a line's width
  const char* color;   // a line's interned colour name
  std::string text;
  WpTextAttrs attrs{};
  int hscale = 0, vscale = 0, applyZoom = 0;  // scaled text
};

void DsDrawFineLine(WPX* wp, int x1, int y1, int x2, int y2);
void DsDrawLine(WPX* wp, int x1, int y1, int x2, int y2, int width, const char* color);
void WpDrawImgText(WPX* wp, const WpTextAttrs* attrs, const char* text, int x, int y, const void* clip);
void WpDrawImgScaledText(WPX* wp, const WpTextAttrs* attrs, const char* text, int hscale, int vscale,
                         int applyZoom, int x, int y, const void* clip);

// The calls recorded since the last clearing.
const std::vector<DsDrawCall>& DsRecordedCalls();
void DsClearRecordedCalls();
