// Drawing objects over a window's cells: the paint request an object's application
// receives (its drawable, the inset descriptor and the 2144-byte inset data), the cut
// at the frozen title band, and the damage bookkeeping that repaints the objects
// stacked above one that changed. The window's own painting of frames and buttons
// is reached through a hook the user interface installs.
#pragma once

#include <cstdint>

#include "docpos.h"
#include "ssobj.h"
#include "ssx.h"

constexpr int INSET_DATA_SIZE = 2144;

// The values of one paint request, in mils and per cent.
struct InsetPaint {
  SSRect dst;            // destination rectangle
  SSRect clip;           // visible part
  bool hasClip = false;
  double xScale = 100, yScale = 100;
  bool open = false;     // the document is open in another window
  bool print = false;
};
// The inset data record, byte for byte.
void ssMakeInsetInfo(const SSObj* obj, const InsetPaint& paint, unsigned char out[INSET_DATA_SIZE]);
// The scale factors of an object at the document's zoom (1 where a source size is 0).
void ssInsetScaleFactors(SSX* ctx, const SSObj* obj, double* fx, double* fy);
// Sends "paint_inset_object$" with the drawable (a pointer-sized binary datum), the
// descriptor and the inset data; the call's status.
int ssDoDrawInsetObj(SSX* ctx, void* drawable, const SSObj* obj, const InsetPaint& paint);

// Paints an object's frame or button face in the current window; installed by the
// window code. Without one nothing is painted.
using SSObjFramePainter = void (*)(SSX* ctx, const SSObj* obj, SSRect r, SSRect clip);
extern SSObjFramePainter ssObjFramePainterHook;
// The widget of the context's window that applications paint their objects into,
// which the window installs; a context with a drawable of its own (widgets[0]) uses
// that.
using SSObjDrawable = void* (*)(SSX* ctx);
extern SSObjDrawable ssObjDrawableHook;

// Cuts a window rectangle at the frozen title band.
SSRect ssModifyRectForTitles(SSX* ctx, SSRect r);
// Draws one object in the current window; 0 when nothing was drawn.
int SSDrawGraphicObj(SSX* ctx, SSObj* obj, const SSRect* clip);
// Records damage on one object; 1 when the rectangle touches it.
int ssSetObjectDamagedRect(SSX* ctx, SSObj* obj, SSRect r);
// Marks the damage a changed object gives the objects above it, in turn upwards.
void ssTagDamagedObjects(SSX* ctx, SSObj* obj, int index);
// Repaints the objects above a changed object that were damaged.
void ssRedispDamagedObjs(SSX* ctx, SSObj* obj);
// Draws every object of the current sheet marked for redraw and clears the marks.
void RedisplayAllObjs(SSX* ctx);
