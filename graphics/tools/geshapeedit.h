// The editing commands on the selection and on shapes that need no window: clearing
// the selection, the thing of a library tool, capturing the screen into an image,
// clearing a thing's flags, the edit functions a press on a shape's part chooses, the
// drag flags and the arcs of ellipses.
#pragma once

#include <cstdint>

struct GE;
struct thing;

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
// The edit functions a press on a guide, an arc end, a vertex, a segment, a control
// point or a text chooses, and those of the slide sorter and the outliner.
void shapeHGuide(GE* ge, int mode);
void shapeVGuide(GE* ge, int mode);
void shapeEll(GE* ge, int mode);
void shapeVertex(GE* ge, int mode);
void shapeSeg(GE* ge, int mode);
void shapeCtl(GE* ge, int mode);
void shapeTextData(GE* ge, int mode);
// The document box x0, y0, x1, y1 of a thing that alignments and sticky points use.
void get_sticky_mouse_boundary(GE* ge, const thing* t, int32_t* rect);
// The edit-part drag. downFlags: the press was on a marked thing, so the marked set
// moves; there were marks when the drag began; the first ghost is drawn (the last
// also in downFlags2, with the saved read-out switch and the reshape flag a double
// click sets).
constexpr uint8_t kDownMarksShown = 0x02, kDownMarkedSet = 0x08, kDownDragging = 0x10;
constexpr uint8_t kDownReadOutSaved = 0x20, kDownReshape = 0x40;  // downFlags2

// An ellipse's arc angles kept in order: a start above 3600 loses a turn, then an
// end below the start gains one and an end more than a turn beyond it loses one.
void ellFix(GE* ge, thing* t);
// The angle of a window offset from an ellipse's centre, 0 up and clockwise, with the
// ellipse's half axes making it a circle.
int32_t geArcAngle(GE* ge, int32_t dx, int32_t dy, int32_t halfW, int32_t halfH);
