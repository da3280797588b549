// A laid-out Dedir document as a graphics document: every text run a text object,
// every border line a line object, all pages stacked on one graphics page, and
// each picture a graphics file of its own that the macro "ge_merge_files$" merges
// in afterwards. Also the shown size of an inset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wpborder.h"
#include "wpdoc.h"

struct GE;
struct CvtState;
struct FmGob;
struct Point;
struct ThingAttr;
struct thing;

// The graphics module's functions the export makes its objects with: programs without
// a host keep the codec's own in the table; the Dedir module puts its lazy imports
// there, which load the graphics module (host module 3) on first use.
struct WpGeObjectHooks {
  thing* (*CvtAttrText)(GE* ge, CvtState* st, Point at, const ThingAttr* attr, int n, const char* text,
                        int newPaint, int fitWidth);
  void (*colormapInit)(GE* ge);
  void* (*gloc)(GE* ge, size_t size);
  thing* (*makeThing)(GE* ge, int kind, const ThingAttr* templ);
  int (*tAddToGroup)(GE* ge, thing* group, thing* member, int index);
};
extern WpGeObjectHooks WpGeObjects;

// A picture written for merging: its temporary file and its place in the export.
struct WpGeMerge {
  char path[1028];
  int32_t x, y;
  WpGeMerge* next;
};

// 0, or the codec's error code, the host's for a system error, or the merge
// macro's result.
int writeWpAsGraphicsFile(WPX* wp, const char* path);
void writeGE1(WPX* wp, WpGeMerge** merges, GE* ge, CvtState* st);
void writeGEGob(WPX* wp, int xOffset, int yOffset, const FmGob* gob, WpGeMerge** merges, GE* ge, CvtState* st);
void WpWriteGEText(WPX* wp, Point at, const FmGob* gob, GE* ge, CvtState* st);
// The colour-map index of the colour, black for a name the document does not know;
// -1 when the graphics document has no colour maps.
int WpGetGEColor(WPX* wp, GE* ge, CvtState* st, const char* name);
void WpWriteGEPicture(WPX* wp, Point at, const FmGob* gob, WpGeMerge** merges, GE* ge, CvtState* st);
void WpWriteGEBorder(WPX* wp, Point at, const FmGob* gob, GE* ge, CvtState* st);
void WpDrawGEBorder(WPX* wp, int x1, int y1, int x2, int y2, int thickness, const char* color, GE* ge,
                    CvtState* st, thing* group);

// A graphic's measuring units set to its unit name at size 1 for the time of an
// operation: the name (a task copy), size and precision it had go into the
// caller's variables, which WpResetGEunits gives back (and frees the name). 0.
int WpSetGEunits(WPX* wp, uintptr_t graphic, char** name, double* size, int* precision);
int WpResetGEunits(WPX* wp, uintptr_t graphic, char* name, double size, int precision);

// The shown size of an inset from its natural size, scale mode and frame.
struct WpInsetSize {
  uint8_t mode;  // bits 0..1 scale mode 0..3, bit 2 proportional
  double xScale, yScale;
  int32_t naturalWidth, naturalHeight;
  int32_t frameWidth, frameHeight;
};
void WpScaleInsetSize(WPX* wp, int* width, int* height, const WpInsetSize* size);

