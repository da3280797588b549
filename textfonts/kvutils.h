// Xlib-style drawing calls over GDK: each wrapper is named after the Xlib function
// with a kv prefix and takes its arguments in Xlib's order (display first, accepted
// and ignored), and does the work with GDK. Pixel values are wrapped in a GdkColor
// whose pixel is the value.
#pragma once

#include <X11/Xlib.h>
#include <gdk/gdk.h>

#include "xfntwrap.h"  // KVLoadQueryFont, KVFreeFont
// GDK hands fonts around as GdkFont pointers, where XSetFont takes a numeric font id.
void kvSetFont(Display* d, GdkGC* gc, GdkFont* font);
// The font stands before the context, as in gdk_draw_text; XDrawString has no font argument at
// all, so a call carried over from Xlib needs one more argument.
void kvDrawString(Display* d, GdkDrawable* drawable, GdkFont* font, GdkGC* gc, int x, int y, const char* text,
                  int length);
void kvWDrawString(Display* d, GdkDrawable* drawable, GdkFont* font, GdkGC* gc, int x, int y,
                   const XChar2b* text, int length);
// The bare ellipsis switches off type checking: a call with arguments missing or in the wrong
// order still compiles. kvCopyPlane is declared the same way.
void kvDrawString16(...);
// Several strings in one request: each item's delta moves the pen before its text
// (the items' fonts are None: the context's font draws them).
void kvDrawTextItems(Display* d, GdkDrawable* drawable, GdkGC* gc, int x, int y, XTextItem* items, int count);
// The mask uses GDK's bits, which are numbered differently from Xlib's: GCForeground is 4, while
// GDK_GC_FOREGROUND is 1 and the GDK bit of value 4 is GDK_GC_FONT. The three unnamed ints come on
// top of XCreateGC's arguments.
GdkGC* kvCreateGC(Display* d, GdkDrawable* drawable, int, int, int, GdkGCValuesMask mask, GdkGCValues* values);
void kvChangeGC(Display* d, GdkGC* gc, int, unsigned long mask, const GdkGCValues* values);
// XChar2b keeps the high byte first: code 322 is byte1 1 and byte2 66. The array is not const, so
// a caller has to expect that its text may be changed in place.
void IntelWrapChar2b(XChar2b* chars, int count);
void IntelWrapTextItem16(XTextItem16* items, int count);

void kvClearArea(Display* d, GdkWindow* w, int x, int y, int width, int height, int exposures);
void kvDrawPoint(Display* d, GdkDrawable* drawable, GdkGC* gc, int x, int y);
// In Xlib a mode of CoordModePrevious makes each point after the first relative to the one before
// it: x values 10, 5, 5 stand for 10, 15, 20. gdk_draw_points has no such mode and takes absolute
// points.
void kvDrawPoints(Display* d, GdkDrawable* drawable, GdkGC* gc, GdkPoint* points, int n, int mode);
void kvDrawLine(Display* d, GdkDrawable* drawable, GdkGC* gc, int x1, int y1, int x2, int y2);
void kvDrawLines(Display* d, GdkDrawable* drawable, GdkGC* gc, GdkPoint* points, int n, int mode);
void kvPutImage(Display* d, GdkDrawable* drawable, GdkGC* gc, GdkImage* image, int xsrc, int ysrc, int xdest,
                int ydest, int width, int height);
void kvDestroyImage(GdkImage* image);
guint32 kvGetPixel(GdkImage* image, int x, int y);
void kvPutPixel(GdkImage* image, int x, int y, guint32 pixel);
void kvSetClipMask(Display* d, GdkGC* gc, GdkBitmap* mask);
void kvGetGCValues(Display* d, GdkGC* gc, unsigned long mask, GdkGCValues* values);
void kvSetFunction(Display* d, GdkGC* gc, GdkFunction function);
void kvSetDashes(Display* d, GdkGC* gc, int offset, gint8* dashes, int n);
void kvSetFillStyle(Display* d, GdkGC* gc, GdkFill fill);
void kvSetStipple(Display* d, GdkGC* gc, GdkPixmap* stipple);
void kvSetTile(Display* d, GdkGC* gc, GdkPixmap* tile);
void kvFreeGC(Display* d, GdkGC* gc);
void kvSetClipOrigin(Display* d, GdkGC* gc, int x, int y);
void kvSetTSOrigin(Display* d, GdkGC* gc, int x, int y);
void kvSetLineAttributes(Display* d, GdkGC* gc, int width, GdkLineStyle style, GdkCapStyle cap, GdkJoinStyle join);
void kvSetGraphicsExposures(Display* d, GdkGC* gc, int exposures);
void kvFlush(Display* d);
void kvSync(Display* d, int discard);
void kvBell(Display* d, int percent);
void kvRaiseWindow(Display* d, GdkWindow* w);
GdkCursor* kvCreateFontCursor(Display* d, GdkCursorType shape);
void kvDefineCursor(Display* d, GdkWindow* w, GdkCursor* cursor);
void kvFreeCursor(Display* d, GdkCursor* cursor);
GdkPixmap* kvCreatePixmap(Display* d, GdkDrawable* drawable, int width, int height, int depth);
void kvSelectInput(Display* d, GdkWindow* w, GdkEventMask mask);
void kvOffsetRegion(GdkRegion* region, int dx, int dy);
GdkRegion* kvCreateRegion();
void kvDestroyRegion(GdkRegion* region);
void kvSetRegion(Display* d, GdkGC* gc, GdkRegion* region);

// Source comes before destination and the size before the target position, as in XCopyArea.
// gdk_draw_drawable has the destination first and the size last, so the two argument lists are not
// interchangeable.
void kvCopyArea(Display* d, GdkDrawable* src, GdkDrawable* dst, GdkGC* gc, int sx, int sy, int width, int height,
                int dx, int dy);
void kvCopyPlane(...);
// In Xlib and GDK alike an outline reaches one pixel further than a fill of the same size: width
// 10 and height 5 touch 11 columns and 6 rows.
void kvDrawRectangle(Display* d, GdkDrawable* drawable, GdkGC* gc, int x, int y, int width, int height);
void kvFillRectangle(Display* d, GdkDrawable* drawable, GdkGC* gc, int x, int y, int width, int height);
void kvFillRectangles(Display* d, GdkDrawable* drawable, GdkGC* gc, const XRectangle* rects, int n);
void kvFillPolygon(Display* d, GdkDrawable* drawable, GdkGC* gc, GdkPoint* points, int n, int shape, int mode);
// Xlib and GDK both count arc angles in 64ths of a degree, and the second angle is the extent from
// the first, not the end angle: a full circle is 360 * 64 = 23040.
void kvDrawArc(Display* d, GdkDrawable* drawable, GdkGC* gc, int x, int y, int width, int height, int a1, int a2);
void kvFillArc(Display* d, GdkDrawable* drawable, GdkGC* gc, int x, int y, int width, int height, int a1, int a2);
GdkImage* kvCreateBitmapImage(Display* d, GdkVisual* visual, int depth, int format, int offset, const char* data,
                              int width, int height);
GdkImage* kvCreateImage(Display* d, GdkVisual* visual, int depth, int format, int offset, const char* data,
                        int width, int height, int pad, int bytesPerLine);
GdkImage* kvGetImage(Display* d, GdkDrawable* drawable, int x, int y, int width, int height,
                     unsigned long planeMask, int format);
void kvSetClipRectangles(Display* d, GdkGC* gc, int x, int y, XRectangle* rects, int n, int ordering);
void kvSetForeground(Display* d, GdkGC* gc, unsigned long pixel);
void kvSetBackground(Display* d, GdkGC* gc, unsigned long pixel);
void kvSetWindowBackground(Display* d, GdkWindow* w, unsigned long pixel);
void kvSetState(Display* d, GdkGC* gc, unsigned long fg, unsigned long bg, GdkFunction function,
                unsigned long planeMask);
void kvFreePixmap(Display* d, GdkPixmap* pixmap);
GdkRegion* kvIntersectRegion(GdkRegion* a, GdkRegion* b, GdkRegion** out);
// The order of the operands matters here, unlike in the union and the intersection:
// XSubtractRegion takes the second region away from the first.
GdkRegion* kvSubtractRegion(GdkRegion* a, GdkRegion* b, GdkRegion** out);
GdkRegion* kvUnionRegion(GdkRegion* a, GdkRegion* b, GdkRegion** out);
GdkRegion* kvUnionRectWithRegion(const XRectangle* rect, GdkRegion* region, GdkRegion** out);
GdkRegion* kvPolygonRegion(GdkPoint* points, int n, int rule);
