// The editing commands the tools call: clearing the selection, the thing of a library
// tool, capturing the screen into an image, clearing a thing's flags, rotate mode
// and the pointer's drag of things.
#pragma once

#include <cstdint>

struct GE;
struct thing;
struct GeCallback;
struct Point;

// Ends text editing, unmarks every thing, resets the mark counters, frees a caller's
// status-line text, sets deferred drawing and flushes the drawing.
void unMarkAll(GE* ge);
// The thing of the library entry of the current tool (tool - 14), or null.
thing* udoThing(GE* ge);
// The screen rectangle from dragStart to dragPoint as a new IMAGE; null when there is
// nothing to capture (a shared x or y, or no window).
thing* captureImage(GE* ge);
// Clears the whole flag word of a thing, its group members and its template content.
void clearFlags(GE* ge, thing* t);
// Enters rotate mode: the pointer tools' band becomes the two-line one.
void subRot(GE* ge);
// The pointer's drag of things in a mode (1 press, 2 motion, 0 release).
void editPart(GE* ge, int mode);
// The edit functions a press on a guide, an arc end, a vertex, a segment, a control
// point or a text chooses, and those of the slide sorter and the outliner.
void shapeHGuide(GE* ge, int mode);
void shapeVGuide(GE* ge, int mode);
void shapeEll(GE* ge, int mode);
void shapeVertex(GE* ge, int mode);
void shapeSeg(GE* ge, int mode);
void shapeCtl(GE* ge, int mode);
void shapeTextData(GE* ge, int mode);
void shapeOTextData(GE* ge, int mode);
void sortSlides(GE* ge, int mode);
void sortOutline(GE* ge, int mode);
// The document box x0, y0, x1, y1 of a thing that alignments and sticky points use.
void get_sticky_mouse_boundary(GE* ge, const thing* t, int32_t* rect);
// Runs a thing's callback macro for a click (1 single, 2 double) at a point.
void geRunCallback(GE* ge, GeCallback* callback, Point at, Point at2, int32_t thingId, int clicks);
// Opens an inset in its owner application.
void doInsetDoubleClick(GE* ge, thing* inset);
