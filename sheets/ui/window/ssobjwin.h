// Placed objects in the sheet window: the frames and button faces the window paints
// for objects that have no picture of their own, the handles and drag outlines drawn
// by inversion (drawing twice removes them), the objects drawn again over repainted
// cells, and the push of a button, which runs the button's macro.
#pragma once

#include "ssx.h"

typedef struct _GdkRectangle GdkRectangle;
struct SSObj;

// Installs the window's painters in the object code's hooks (once per process).
void ssInstallObjectPainters();

// Draws the current sheet's shown objects over the cells, bottom first, clipped to
// the rectangle (the whole work area for null), then the handles of the selected
// ones inside it. After a whole repaint every handle is drawn afresh.
void ssRedispObjectsInRect(SSX* ctx, const GdkRectangle* clip, bool wholeWindow);

// 1 when the object's handles are drawn in the current window.
int ssObjMarked(SSX* ctx, const SSObj* obj);

// A button pressed with the pointer: drawn pressed; the release draws it raised and,
// when the pointer is still inside it, starts its macro as a new macro task with the
// button's name (only while the document's macros may run). The release answers 1
// when the macro was started.
void ssPushButton(SSX* ctx, SSObj* button);
int ssReleaseButton(SSX* ctx, SSObj* button, int x, int y);
