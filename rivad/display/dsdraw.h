// The display's line primitives and the image-text entry. On the screen they draw
// into the work area through the drawing contexts; everything drawn elsewhere (an
// instance without a window of its own, the print stream) is recorded in order
// (kind, coordinates, text, attributes), which is what a caller's geometry is read
// back from.
#pragma once

#include <string>
#include <vector>

#include "wpdoc.h"

enum DsCallKind : int { DS_FINE_LINE, DS_LINE, DS_IMG_TEXT, DS_IMG_SCALED_TEXT, DS_PRINT_LINE, DS_CLEAR_AREA };

struct DsDrawCall {
  DsCallKind kind;
  int x1, y1, x2, y2;  // lines: the ends; text: x1, y1 the baseline point
  int width;           // a line's width
  const char* color;   // a line's interned colour name
  std::string text;
  WpTextAttrs attrs{};
  int hscale = 0, vscale = 0, applyZoom = 0;  // scaled text
  bool noColor = false;                       // a printed line whose colour is not in the table
  const char* color2 = nullptr;               // a shading's background colour
};

void DsDrawFineLine(WPX* wp, int x1, int y1, int x2, int y2);
void DsDrawLine(WPX* wp, int x1, int y1, int x2, int y2, int width, const char* color);
void DsDrawLinePixelScreen(WPX* wp, int x1, int y1, int x2, int y2, int width, unsigned long pixel);
// A line in target units (print units, or mils of the document rendered into).
void DsPrintLine(WPX* wp, int x1, int y1, int x2, int y2, int width, const char* color);
void WpDrawImgText(WPX* wp, const WpTextAttrs* attrs, const char* text, int x, int y, const void* clip);
void WpDrawImgScaledText(WPX* wp, const WpTextAttrs* attrs, const char* text, int hscale, int vscale,
                         int applyZoom, int x, int y, const void* clip);

// The calls recorded since the last clearing; with the instance given, a call made
// while it prints goes into the print stream instead.
void DsRecordCall(const DsDrawCall& call);
void DsRecordCall(WPX* wp, const DsDrawCall& call);
// The print job's receiver of those calls (installed when a print starts, so that
// what draws without printing carries no print code); true when it took the call.
extern bool (*DsPrintCallHook)(WPX* wp, const DsDrawCall& call);
const std::vector<DsDrawCall>& DsRecordedCalls();
void DsClearRecordedCalls();
