// The per-kind transform of things: the point transform held in the document (a
// move and scale per axis, a rotation or a shear), the walkers that take a thing's
// paths and clip mask through it into the device path, and each kind's routine,
// which draws the thing under the transform (mode 0) or stores the transformed
// coordinates (mode 1).
#pragma once

#include <cstdint>

#include "cvtutl2.h"

struct GE;

// Bits of the transform's flags: rotation or shear, x scaling and move, y scaling and move.
constexpr uint32_t kXformRotate = 0x02, kXformX = 0x08, kXformY = 0x10;
constexpr uint32_t kXformAny = kXformRotate | kXformX | kXformY;

// One axis scaled about the origin and moved; the rotation or shear of a point.
void skaleX(GE* ge, int32_t* v);
void skaleY(GE* ge, int32_t* v);
void shearer(GE* ge, int32_t* x, int32_t* y);
// A document point through the view, the transform and (when asked) the shadow shift,
// in device units.
Point geTransformPoint(GE* ge, Point p, int shift);

// Every point of the paths transformed into sub-path i of the device path (cubic
// segments in 25 steps); stored back in document units in apply mode.
void geScalePaths(GE* ge, int count, path* paths, int mode, int shift);
// A clip mask transformed onto the document's device clip list, which it creates
// on first use; the list.
ClipPath* geScaleClipMask(GE* ge, ClipPath* mask, int mode);

// The transform applied to a thing (a template's content); with setFlags the axes
// scale exactly where their denominators are set, and are cleared after.
void updatePart(GE* ge, thing* t, int setFlags);

// The kind routines. flags is the thing's own first flag byte: 0x40 draws the rubber
// band in the system attributes.
void scalePoly(GE* ge, thing* t, int flags, int mode);
void scaleEll(GE* ge, thing* t, int flags, int mode);
void scaleRect(GE* ge, thing* t, int flags, int mode);
// The auto-shape of a rectangle (a shape type or a text box in its kind data): its
// outline from the shape table drawn under the transform with its text fitted into
// the shape's text rectangle, or its box transformed in apply mode. 0 for a plain
// rectangle, which the caller handles.
int scaleSShape(GE* ge, thing* t, int flags, int mode);
// A shape's text box fitted to a device rectangle x0, y0, x1, y1 and drawn.
void drawRectChildTextBox(GE* ge, thing* box, const int32_t* rect);
void scaleImage(GE* ge, thing* t, int flags, int mode);
void scaleRegion(GE* ge, thing* t, int flags, int mode);
// A text box: a bounded text's frame, or a free text's four corners, whose text
// then follows (character scales, angle and shear, a placeholder's wrap width).
void scaleText(GE* ge, thing* t, int flags, int mode);
// A chart object rebuilt in its moved frame (apply mode only); the object is replaced.
void scaleChart(GE* ge, thing* t, int flags, int mode);
// An image's cached screen renderings dropped after a resize.
void subScaleImage(GE* ge, thing* t);
// A group applies the transform to each member and takes their new extents.
void scaleUDO(GE* ge, thing* group);
// Members are always transformed one by one: 0.
int scaleChildren();
// The kind routine of a thing in a mode (apply: 1).
void geScaleKind(GE* ge, thing* t, int flags, int mode);
// The placeholder's frame of a template without content.
void scaleTemplate(GE* ge, thing* t, int flags, int mode);
// The four corners of the extents (extent and bounds) transformed in place, the
// size read-out shown while dragging when the profile asks for it, and (unless the
// kind is 6) the corners put in order, an arc's angles mirrored with them (kind 9).
void scaleSimple(GE* ge, thing* t, int kind);
// An inset's rectangle under the transform: stored in apply mode (page miniatures
// and fold controls keep theirs), drawn in draw mode by the painter of its own kind
// (bits 6..8 of its flags: 3 page miniature, 4 slide icon, 5 bullet, 6 fold
// control, others its owning application), its outline when none paints it.
void scaleInset(GE* ge, thing* t, int flags, int mode);
// The painters the slide sorter, the outline view and the inset services install;
// each gets the device box x0, y0, x1, y1 and answers 1 when it drew. A null
// painter, or a miniature of no page of the document, leaves the outline.
struct GeInsetPainters {
  int (*miniature)(GE* ge, thing* inset, const int32_t box[4]);
  int (*slideIcon)(GE* ge, thing* inset, const int32_t box[4]);
  int (*bullet)(GE* ge, thing* inset, const int32_t box[4]);
  int (*foldControl)(GE* ge, thing* inset, const int32_t box[4]);
  int (*otherInset)(GE* ge, thing* inset, const int32_t box[4]);
};
GeInsetPainters& geInsetPainters();
// Widens a rectangle x0, y0, x1, y1 to take in a point.
void bounds(GE* ge, int32_t* rect, int32_t x, int32_t y);

// Whether a device copy (with its shadow when asked) misses the work area.
int tClipped(GE* ge, const thing* copy, int withShadow);
