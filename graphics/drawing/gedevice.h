// The host's drawing device as the graphics module reaches it: one table of device
// entries. The host stand-in installs its device; a program without the host (a
// converter writing EPS, a test recording the calls) installs its own, and until
// one is installed nothing is drawn.
#pragma once

#include <cstdint>

#include "cvtutl2.h"
#include "gedevtable.h"

struct GePathEntry;
struct GePrintInfo;

const GeDevice& geDevice();
// Installs a device; a null entry draws nothing for that call.
void geInstallDevice(const GeDevice& device);

// The clip box of a rectangle x0, y0, x1, y1 (inclusive).
GeClipBox geClipBox(const int32_t* rect);
// Rebuilds the path attributes from the device attributes when they are stale; a
// record made from the same attributes, colours, fills and modes is kept as it is.
void gsetWin(GE* ge);
// Frees the graphic's path attributes and the records gsetWin kept for it (the
// graphic goes).
void geForgetPathAttr(GE* ge);
// Fills the part of a device rectangle inside the view with the device's fill
// colours; flashes it (inverts it twice, leaving the picture as it was) for a
// visual beep. Nothing without a window or outside the view.
void geFillArea(GE* ge, int function, const int32_t* rect, int pattern, int originX, int originY);
void grFlashArea(GE* ge, const int32_t* rect);

// The clip rectangle (x0, y0, x1, y1 inclusive) of the next device calls, whether it
// is empty, and the release of the clip outline.
void gsetClip(GE* ge, const int32_t* rect);
int zipClip(GE* ge);
void gResetClipPath(GE* ge);
// Building the point buffer: a point (and for a curve its control point) added to a
// sub-path with draw code 0, added and rendered with 1, only rendered with 2. A
// Bezier record is start, first control, second control, end.
void gLine(GE* ge, int index, int32_t x, int32_t y, int drawCode);
void gCurve(GE* ge, int index, int32_t x, int32_t y, int32_t cx, int32_t cy, int drawCode);
void drawBezier(GE* ge, int index, int unused1, int unused2, const Point* bezier, int drawCode);
// A rectangle of five corners (rounded corners drawn as curves), an ellipse or arc,
// and a regular polygon, each made in sub-path 0 and drawn.
void gRect(GE* ge, const Point* corners, int cornerWidth, int cornerHeight);
void gArc(GE* ge, const Point* corners, int startAngle, int endAngle, int close);
void gRPoly(GE* ge, const Point* corners, int startAngle, int sides);
// The entry of a sub-path emptied, with room for `need` points and control points.
GePathEntry* geSubPathRoom(GE* ge, int index, int need);
// Renders the point buffer: one device call for every sub-path within the clip box
// and outline, or in segment mode one call a segment. Nothing without a window
// unless the host records a print stream. gDrawPath also empties the buffer.
void gRenderPath(GE* ge, int segmentMode);
void gDrawPath(GE* ge, int segmentMode);
void GrPolyline(GE* ge, int count, const FillPattern* attr, const GePolyRecord* records, const GeClipBox* clip,
                const GeClipOutline* outline);

// The decorations of the path in the point buffer: the device's marker symbol (1 to
// 13, or -1 to -13) at its vertices, the buffer left as it was; its start and end
// arrowheads (1 when one was drawn), each through gDrawArrow (0 for kind 0).
void gMarker(GE* ge);
int gArrow(GE* ge);
int gDrawArrow(GE* ge, int kind, int sizeX, int sizeY, const ArrowRef* ref);

// The host's fill of a rectangle (x, y, width, height) with a raster function and pattern.
void GrFillRect(GE* ge, int deviceUnits, int x, int y, int width, int height, int function, int pattern,
                const cmap* maps, int foreground, int background, int originX, int originY, const GeClipBox* clip);
// A document rectangle filled with grey pattern 10 in copy mode, without an outline.
void grFillGreyArea(GE* ge, const int32_t* rect);
// The outline of a device rectangle in the system attributes with the given line
// colour, style and width, which the system attributes get back afterwards.
void geStrokeArea(GE* ge, int colour, const int32_t* rect, int style, int width);
// A selection handle at a device point; nothing while printing, while drawing is
// suspended or without a window.
void gDot(GE* ge, int x, int y, int kind, int alignX, int alignY);
// Grid points as one polyline (lines 1) or single points, within a clip rectangle.
void gDrawGrid(GE* ge, int lines, int count, const GeGridPoint* points, const int32_t* clip);
// An image at the current zoom; drawn without a window too while a print stream is recorded.
void gImage(GE* ge, const uint8_t* data, const GeImageRecord* image, const ImageData* thingData, const cmap* map);
// Grabs a device rectangle of the window (black and white with tool 7, else in
// colour, its map added to the document); 1 and the colour map index when it got
// pixels, else 0.
int gDigitize(GE* ge, const int32_t* rect, GeImageRecord* image, int* mapIndex);

// Page aids. Snapping a document point to the grid; the intersection of two
// rectangles (1 when not empty); the print set-up of a print mode (0 to 3 and 9 the
// base, 4 handouts, 5 and 6 outline, 7 and 8 notes, else the view's; null for none).
void snapToRuler(GE* ge, int x, int y, int* outX, int* outY);
int vectorsIntersect(GE* ge, const int32_t* a, const int32_t* b, int32_t* out);
GePrintInfo* getPrintInfoFromMode(GE* ge, int mode);
// The page and margin frames; the grid (dots or lines) over the visible printable
// area inside the clip; the page-break lines of a page larger than the paper; the
// guides, in xor, shifted while one is dragged; all of them over a repaint area.
void drawPage(GE* ge);
void drawGrid(GE* ge);
void drawDottedGrid(GE* ge, const int32_t* area, const int32_t* printArea);
void drawSolidGrid(GE* ge, const int32_t* area, const int32_t* printArea);
void drawPrintGrid(GE* ge);
int gr_get_x_guide(GE* ge);
int gr_get_y_guide(GE* ge);
void gr_set_guides(GE* ge, int dx, int dy);
void gr_init_guides(GE* ge);
void drawGuides(GE* ge, const int32_t* rect, int vertical, int horizontal, int dx, int dy);
void drawForeground(GE* ge, const int32_t* area);

// A document rectangle x0, y0, x1, y1 made device units in place: zoom / 1000 x
// (value - view origin) + window origin, truncated.
void vectToVp(GE* ge, int32_t* rect);
// The inverse: a device rectangle made document units in place.
void vectToWin(GE* ge, int32_t* rect);

// The drawable of the document's work window; null without a window.
void* getDrawableFromGEWorkWindow(GE* ge);
// Adds a grabbed image's colour map to the document (which takes its entries);
// returns its index.
int loadCmap(GE* ge, cmap* map);
