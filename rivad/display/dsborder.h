// Borders and shadings: where each line of a border gob lies (its width, the
// second line of a double border, the drop shadow, and how its ends meet the
// borders around it, so that corners close and, where two different borders meet,
// one of them visibly wins), and the drawing of borders and shadings.
#pragma once

#include "fmtypes.h"
#include "wpgeexp.h"

void DsDrawBorder(WPX* wp, int x, int y, FmGob* gob);
// The same lines, with the corner joins, for a graphics document's export (which
// makes each a line object of its group): the gob and (x, y) in mils, each line's
// path along its middle.
void DsDrawBorderGE(WPX* wp, int x, int y, const FmGob* gob, WpGELineFn toGraphics, void* ctx);
void DsDrawShading(WPX* wp, int x, int y, FmGob* gob);
// The clear area of a border gob, in page pixels: the gob's box widened to every
// line drawn for it.
void DsBorderClearArea(WPX* wp, FmGob* gob, int* x, int* y, int* w, int* h);
// The clear area of a shading gob: its box narrowed by the borders' room.
void DsShadingClearArea(WPX* wp, FmGob* gob, int* x, int* y, int* w, int* h);
// Equal double flag and thickness (the colour is not compared).
bool WpSameBorderStyle(WPX* wp, const WpBorderLine* a, const WpBorderLine* b);

// Shading styles: the drawing toolkit's fill type and pattern of each.
int DsFillTypeForTm(WPX* wp, int style);
int DsFillPatternForTm(WPX* wp, int style);
// Moves the rectangle's edges in by the room the line's border gobs take.
void DsAdjustShadingXY(WPX* wp, const FmGob* gob, const WpBorderAttrs* attrs, uint32_t mask, int* x1, int* x2,
                       int* y1, int* y2);
// Fills (x1, y1) .. (x2, y2), window pixels, both corners included, with the
// shading style in the colours (names in the colour table; none: unset).
void DsDrawShadingFromAttrs(WPX* wp, int x1, int y1, int x2, int y2, int style, const char* fg, const char* bg);
// The desk's grey between two corners, both included.
void DsDrawWeedShading(WPX* wp, int x1, int y1, int x2, int y2);
// The instance's entry-field shading under the gob's rectangle, unless field codes
// are shown, the instance prints, or the shading is none.
void DsDrawEntryFieldShading(WPX* wp, FmGob* gob);
