// Rendering an embedded Dedir document into another module's drawable: the view
// names a part of the document (an area, pages, a section, a paragraph, a table or
// a row, by number or by marker name), which is measured in the layout, fitted into
// the target rectangle by its fit mode and drawn there by the expose pass.
#pragma once

#include <cstdint>

#include "fmtypes.h"
#include "kvvalue.h"

typedef struct _GdkDrawable GdkDrawable;

// What a render reads of its target and works out (rectangles in mils:
// x, y, width, height).
struct DsRenderState {
  int32_t target[4] = {};
  int32_t clip[4] = {};
  bool hasClip = false;
  int fitMode = 1;  // 0 clip to fit, 1 scale to fit, 2 scale if clips
  bool keepAspect = true, center = false, erase = true;
  int border = 0;   // 0 none, 1 solid, 2 dashed, 3 screen dashed
  int32_t source[4] = {};  // the view's rectangle in the document
  int32_t originX = 0, originY = 0;  // where the source's top-left corner lands
};

// Mils of a rectangle given in units per inch with a multiplier.
void DsConvertInstanceRectToMils(int32_t rect[4], int unitsPerInch, int multiplier);
// The largest gob x + width of the line; -32000 for a line without gobs.
int DsMaxLineXpos(const FmLine* line);
// The ink box of a line over its drawn gobs (page coordinates); false without any.
bool DsMeasureWpxLine(WPX* wp, const FmLine* line, int* left, int* right, int* top, int* bottom);
// The box (left, top, right, bottom; widened in place) of a page's lines between
// the two beads, or of all its lines when whole; true when a line was measured.
bool DsCalcTrimmedPage(WPX* wp, const FmPage* page, bool whole, int startBead, int endBead, int box[4]);
// The beads and pages a view's objects name (-1: not known); false when the start
// is not found.
bool DsFindWpInstanceObjects(WPX* wp, bool single, int kind1, int kind2, int mode1, int mode2, int number1,
                             int number2, const char* text1, const char* text2, int* startBead, int* endBead,
                             int* firstPage, int* lastPage);
// The view's source rectangle into the render state; false when its objects are
// not found.
bool DsCalcWpInstanceSource(WPX* wp, KelData view, bool measuring);
// The natural source rectangle of an inset object's view (zeros on failure).
bool DsCalcWpInstanceSourceFromObj(WPX* wp, KelData object, int* x, int* y, int* w, int* h);
// Fits the source into the target at the given scale percentages: the zoom, view
// and render origin; true when it changed the zoom.
bool DsAdjWpInstanceSource(WPX* wp, double sx, double sy);
// Paints the object's view into the target rectangle of the drawable.
void DsRenderWpInstance(WPX* wp, GdkDrawable* drawable, KelData object, KelData target);
// The render state of the instance (made with its display state).
DsRenderState& DsRenderStateOf(WPX* wp);
// The documents that enclose this one (names, outermost first), kept in the
// instance's session variable "InsetParents$" so that a document never shows one of
// its own enclosing documents. Loading takes the object's list and appends this
// instance's parent document; setting takes the object's list as it is; resetting
// makes the list [name]. The list got is the caller's to free.
void DsLoadInstanceParents(WPX* wp, KelData object);
void DsSetInstanceParents(WPX* wp, KelData object);
void DsResetInstanceParents(WPX* wp, const char* name);
KelData DsGetInstanceParents(WPX* wp);
bool DsCheckInstanceParents(WPX* wp, const char* name);
// The list with the name appended (not stored; the caller's).
KelData DsAddInstanceParents(WPX* wp, const char* name);
