// The host's drawing device as the graphics module reaches it: one table of device
// entries. The host stand-in installs its device; a program without the host (a
// converter writing EPS, a test recording the calls) installs its own, and until
// one is installed nothing is drawn.
#pragma once

#include <cstdint>

#include "cvtutl2.h"

struct GE;
struct FillPattern;
struct GePathEntry;
struct cmap;

// One polyline handed to the device: counts, then the points and the control points
// (one control point a point; consecutive pairs make cubic segments).
struct GePolyRecord {
  int32_t pointCount, controlCount;
  Point* points;
  Point* controls;
};
// The clip box of a device call: x, y, width and height in device units.
struct GeClipBox {
  int32_t x, y, width, height;
};
// A clip outline: polylines of points only.
struct GeClipOutline {
  GePolyRecord* records;
  int32_t count;
};

struct GeDevice {
  // TmPolyline: every record with the path attributes, within the clip box and, when
  // given, the clip outline.
  void (*polyline)(GE* ge, void* drawable, int count, const FillPattern* attr, const GePolyRecord* records,
                   const GeClipBox* clip, const GeClipOutline* outline);
  // One segment of a path drawn segment by segment (xor feedback).
  void (*segment)(GE* ge, void* drawable, const FillPattern* attr, const GePolyRecord* record, const GeClipBox* clip);
  // TmFillRect: a rectangle (device units when the flag is set, else pixels) filled
  // with a raster function and a pattern in two colours of a map, the pattern's
  // origin, within the clip box.
  void (*fillRect)(GE* ge, void* drawable, int deviceUnits, int x, int y, int width, int height, int function,
                   int pattern, const cmap* maps, int foreground, int background, int originX, int originY,
                   const GeClipBox* clip);
  // TmAmSE: 1 while the host records a print stream (drawing goes on without a window).
  int (*recording)();
};

const GeDevice& geDevice();
// Installs a device; a null entry draws nothing for that call.
void geInstallDevice(const GeDevice& device);

// The clip box of a rectangle x0, y0, x1, y1 (inclusive).
GeClipBox geClipBox(const int32_t* rect);
// Rebuilds the path attributes from the device attributes when they are stale.
void gsetWin(GE* ge);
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
// The Bernstein weight n! / (i! (n - i)!) t^i (1 - t)^(n - i) of a Bezier curve.
long double blendingFunc(GE* ge, int i, int n, long double t);

// The decorations of the path in the point buffer: the device's marker symbol (1 to
// 13, or -1 to -13) at its vertices, the buffer left as it was; its start and end
// arrowheads (1 when one was drawn), each through gDrawArrow (0 for kind 0).
void gMarker(GE* ge);
int gArrow(GE* ge);
int gDrawArrow(GE* ge, int kind, int sizeX, int sizeY, const ArrowRef* ref);
