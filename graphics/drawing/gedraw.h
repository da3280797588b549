// Drawing things: one thing (with its local shadow) through the draw function of its
// kind, hiding a thing, the shadow passes, and the flushes of the repaint queues.
#pragma once

#include <cstdint>

#include "cvtutl2.h"

struct GE;

// Thing bits the drawing reads (byte index in the flag array, then the bit).
constexpr uint8_t kThingGhost = 0x40, kThingMarked = 0x10, kThingSegments = 0x08;  // flags[0]
constexpr uint8_t kThingLocalShadowDrawn = 0x10, kThingShadowPass = 0x20, kThingEmbossPass = 0x40,
                  kThingQueued = 0x80;                                            // flags[1]
constexpr uint8_t kThingUnshown = 0x01, kThingChartPart = 0x02;                   // flags[2]
// The paragraph words of an attribute record that give its bullets' kind (2: drawn in
// the bullet's own colour) and colour.
constexpr int kBulletKindWord = TA_PARA0 + 3, kBulletColourWord = TA_PARA0 + 5;

// Draws a thing, or only queues it while drawing is deferred (0 then); whether
// anything was drawn.
int drawPart(GE* ge, thing* t, int localShadow);
int drawObject(GE* ge, thing* t, int localShadow);
// Erases a thing: a ghost is drawn again, anything else is queued for erasing.
void hidePart(GE* ge, thing* t);
// Frees a device copy and nothing it shares with its source.
void gTossCopy(GE* ge, thing* copy, int dispose);
// The zoomed copies of an image brought up to the zoom; 1 when the zoom changed.
void validateForDraw(GE* ge, thing* t);
void tValidateImage(GE* ge, thing* t);
int needs_new_rez(GE* ge, const thing* t);
// The device extents of a thing drawn as a rectangle.
void drawBoundary(GE* ge, thing* t, int flags);
// The frame of a text box (a text box without paths has none), or with the fill flag
// its area filled; 0 when there is nothing to draw.
int drawTextBounder(GE* ge, thing* box, int fill);
// A copy of a thing (and of what it holds) drawn with all its fill and line colours
// replaced by one colour, as build effects dim what was shown.
int drawDimObject(GE* ge, thing* t, int colour);
// A text box drawn with a text record standing in for its own (a build step's, whose
// levels are dimmed or unseen); the record stays the caller's. 0 without a window.
int geDrawTextRecord(GE* ge, thing* box, struct Kvtext* text);
// A device copy of a thing with its extents in device units; null when out of memory.
thing* geDeviceCopy(GE* ge, const thing* t, int deep);
// The draw function of a kind (1 to 14) with a device copy and the thing's own flag byte.
int geDrawKind(GE* ge, thing* copy, int flags);

// Shadows: one shadow copy in a colour, the emboss highlight, the background and the
// local shadow of a thing, the local shadows of a group's members and the background
// pass over a thing or a group tree.
int drawShadowObject(GE* ge, thing* copy, int colour, int flags);
int drawShadowEmbossed(GE* ge, thing* copy, int pass);
int drawBackShadow(GE* ge, thing* t);
int drawLocalShadow(GE* ge, thing* t);
int drawMainLocalGroupShadow(GE* ge, thing* group);
int shadowDraw(GE* ge, thing* t, int drawAll, int forced, int keepMarks);

// The repaint: the erase queue repainted from the background up, the draw queue
// drawn with what lies above it, the edit feedback; a device rectangle or the whole
// view repainted from scratch.
void flushEraseCache(GE* ge);
void flushDrawCache(GE* ge);
void doPicture(GE* ge, int mode);
void rePicture(GE* ge, int ignored, const int32_t* rect);
void drawScreen(GE* ge);
void drawPaintList(GE* ge, thing* list);
void grDrawEdits(GE* ge);
// The background of a repaint area: the page cleared, the page's background thing
// and the page aids under the things.
void drawBackground(GE* ge, const int32_t* area);
void clearPage(GE* ge, const int32_t* area);
// The background fill of a page (its own or its master's) and the master's things;
// whether master things were drawn.
int drawPageBG(GE* ge, int pageIndex);
