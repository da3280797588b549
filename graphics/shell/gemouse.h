// The mouse of a graphics window: the entries the mouse built-in calls with a mouse
// record (position in dots, flags kGeMouse...), which turn the raw event into an
// event kind (0 up, 1 down, 2 move, 15 nothing to do) and keep the pointer's
// positions, and the handler that then drives the current tool with down, move and
// up steps, scrolling the view while a drag is beyond the window.
#pragma once

#include <cstdint>

#include "cvtutl2.h"
#include "kvvalue.h"

struct GE;
struct GeEventRec;

struct GeMouse {
  Point at;       // window position in dots
  uint8_t flags;  // kGeMouse...
};

int doMouseDown1(GE* ge, GeMouse* mouse);
int doMouseDown2(GE* ge, GeMouse* mouse);
int doMouseDown3(GE* ge, GeMouse* mouse);
int doMouseDown4(GE* ge, GeMouse* mouse);
int doMouseSubDown(GE* ge, GeMouse* mouse, int clicks);
int doMouseMove(GE* ge, GeMouse* mouse);
int doMouseUp(GE* ge, GeMouse* mouse);
void geMouseHandler(GE* ge, GeEventRec* ev);
void geHandleMouseDown(GE* ge, int previousKind);
void geHandleMouseMove(GE* ge, int previousKind);
void geHandleMouseUp(GE* ge, int previousKind);

int isBoundedTool(GE* ge);
int isBoundedMode(GE* ge);
int isScrollingTool(GE* ge);
int isFilterable(GE* ge);
int isConstrainable(GE* ge);
int isSquarableTool(GE* ge);
int isShapableType(GE* ge, const thing* t);
int okToEnterPointMode(GE* ge);
int mouse_moved(GE* ge);
int mouse_displaced(GE* ge);
int mouse_is_a_pick(GE* ge);

// Document position of a mouse record: 1000 / zoom x (dot - window origin) + view
// origin, per axis.
Point grExtractMousePosition(GE* ge, const GeMouse* mouse);
// 1 no usable button, 2 button 1, 3 button 1 with only the extend key, 4 with only
// the constrain key, 5 button 2 alone.
int getSelectType(GE* ge, const GeMouse* mouse);
void grConstrainMouse(GE* ge, GeMouse* mouse, int first);
// The pixel editor's line held by the constrain key: the press is the anchor, and
// the axis the pointer strays from least is kept at it.
void pxConstrainMouse(GE* ge, GeMouse* mouse, int first);
void grMouseCheckEdges(GE* ge, GeMouse* mouse);
void grMouseWindow(GE* ge, GeMouse* mouse, int down);
// Scrolls 750 units for each window edge the drag is beyond; the edges are cleared.
void checkScroll(GE* ge);
void geSetPointerCursor(GE* ge);
void doHelp(GE* ge);

// The window's mouse as the macro built-in gives it: [action, x, y, modifier array,
// dots flag]; null, or an error text of the document's memory.
char* grMouseAction(GE* ge, KelData args, KelData* result);
