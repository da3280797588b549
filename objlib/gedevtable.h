// The drawing device's table as a device fills it: the calls the graphics module
// draws through, with the records they take. The host fills it for its display and
// a program without the host fills its own; the graphics module installs one
// (gedevice.h) and draws through it.
#pragma once

#include <cstdint>

#include "cvtutl2.h"

struct GE;
struct FillPattern;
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

// A grid point: two 16-bit device coordinates.
struct GeGridPoint {
  int16_t x, y;
};
// An image as the device takes and grabs it; its data is set once it holds pixels.
struct GeImageRecord {
  int32_t width, height, depth, rowBytes;
  uint8_t* data;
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
  // KvDrawHandle: a selection handle of a kind at a point, aligned in x and y.
  void (*drawHandle)(GE* ge, void* drawable, int x, int y, int kind, int alignX, int alignY, const GeClipBox* clip);
  // KvDrawLines and KvDrawPoints: grid points joined or single, within x0, x1, y0, y1.
  void (*drawLines)(GE* ge, void* drawable, int count, const GeGridPoint* points, const int32_t* clip);
  void (*drawPoints)(GE* ge, void* drawable, int count, const GeGridPoint* points, const int32_t* clip);
  // KvPutImage: an image at the zoom with the path attributes and a colour map.
  void (*putImage)(GE* ge, void* drawable, int task, const uint8_t* data, const GeImageRecord* image,
                   const FillPattern* attr, const ImageData* thingData, int zoomX, int zoomY, const cmap* map,
                   const GeClipBox* clip);
  // TmGetImage2: grabs a device rectangle, in colour or black and white, into the
  // record and, in colour, its map.
  void (*getImage)(GE* ge, void* drawable, int task, const int32_t* rect, int colour, GeImageRecord* image,
                   cmap* map);
  // TmPPLine and ppText: an exclusive-or polyline and an exclusive-or text on the work
  // window, at device points the host takes to screen pixels.
  void (*ppLine)(GE* ge, void* drawable, int count, const Point* points);
  void (*ppText)(GE* ge, void* drawable, int x, int y, const char* text, int length);
  // The handle dots a remote client shows within a repaint area (x0, y0, x1, y1 in
  // device units) are cleared before the area is drawn afresh.
  void (*clearDots)(GE* ge, const int32_t* area);
};
