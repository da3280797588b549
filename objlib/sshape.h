// Auto-shapes: a RECTANGLE whose kind record names a shape type. Only the box is
// stored; the outline and the text rectangle are computed on demand by mapping the
// box into an upright frame, building the shape's row of the shape table there and
// mapping everything back. The callouts' wedge and cloud outlines, and the placing
// of a shape's child text box in its text rectangle, live here too.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>

#include "cvtutl2.h"

// The result of getAutoShapePath, owned by the caller: free the sub-paths with
// disposePaths (when npaths > 0) and the record with gfree.
struct ShapePath {
  int32_t npaths;
  path* paths;  // chain form; closed when the last point repeats the first
  Extent text;  // two corners, in any order after the forward map
};

// An affine map: x' = x xx + y xy + xOffset, y' = x yx + y yy + yOffset.
struct ShapeTransform {
  int32_t xOffset, yOffset;
  double xx, xy, yx, yy;
  double xScale, yScale;
};

// The direction of a box's top edge, the shear of its left edge against it, and the
// scales against a reference size.
struct ShapeTerms {
  double sine, cosine;
  double shear;
  double xScale, yScale;
};

// Words of the auto-shape block: the type, a1..a10, the fit-to-text word.
constexpr int kShapeType = 0, kShapeFitText = 11;
constexpr int kLastShapeType = 203;

// flags: the thing's flag byte 0; F0_OUTLINE draws with the system attributes.
// mode 0 computes the outline; any other value applies the document's pending
// scaling to the box with that scaling mode and returns an empty result.
ShapePath* getAutoShapePath(GE* ge, thing* t, const uint8_t* flags, int mode);
// The outline the window draws for a rectangle, ellipse or regular polygon, in chain
// form, freed with freeShapePath: an auto-shape's sub-paths (getAutoShapePath with the
// thing's flag byte); a plain rectangle's box, rounded by its radii; an ellipse's
// arc or, with a side count, its regular polygon (a REGULAR_POLY thing is drawn as
// an ellipse thing). No sub-paths for another kind or a shape without its box; null
// when memory runs out.
ShapePath* getShapeOutline(GE* ge, thing* t);
void freeShapePath(GE* ge, ShapePath* sp);
// Calls draw with the thing as polygons, for the writers that draw outlines so: a
// rectangle, ellipse or regular polygon as a POLYLINE view of its outline (the
// thing's words with no kind data), another kind as a copy that thingToPoly turned
// into a polyline; nothing when it cannot.
void drawAsPolygon(GE* ge, const thing* t, const std::function<void(const thing*)>& draw);
void sshape_extract_terms(const path* box, double xScale, double yScale, int refWidth, int refHeight, ShapeTerms* out);
// inverse->xScale and yScale are inputs; reference sizes of 0 keep them.
void sshape_extract_trans(const path* box, int refWidth, int refHeight, ShapeTransform* inverse, ShapeTransform* forward);
void do_sshape_transform(GE* ge, int32_t* x, int32_t* y, const ShapeTransform* t);

// --- The shape table ------------------------------------------------------------
// What a row sees: the box mapped into the upright frame. P holds the corners
// (L,T) (R,T) (R,B) (L,B) (L,T); the callout operations may change them.
struct ShapeFrame {
  GE* ge;
  const thing* t;
  int32_t type;
  Point P[5];
  int32_t L, T, R, B, W, H, CX, CY;
  int32_t a[11];  // a[1]..a[10]; a[0] unused
};

// A row sets out->npaths and out->paths and, when its text rectangle is not the
// default one, out->text, all in the frame. Rows allocate with sshapePaths and
// sshapePoly/sshapeArc so that the result owns exactly what it holds.
using ShapeRow = void (*)(ShapeFrame& f, ShapePath* out);
// The row of a type, or null for a type without outline or outside the table.
ShapeRow sshapeRow(int type);

// The table's rows, by family, each list in its own file: the basic, rounded and
// curved shapes, line callouts, block arrows, stars and ribbons
// (sshape_basic.cpp); bevels, brackets, bent and curved arrows, seals, sun, moon,
// faces, scrolls, flowchart shapes, text-effect boxes and action buttons
// (sshape_symbols.cpp). A type listed twice keeps its first row.
struct ShapeRowEntry {
  int type;
  ShapeRow row;
};
struct ShapeRowList {
  const ShapeRowEntry* rows;
  int count;
};
ShapeRowList sshapeBasicRows();
ShapeRowList sshapeSymbolRows();

// The truncation of a value the rows define in extended reals, from a double v of
// it within `bound` of the true value (the extended value being at least as close):
// when no integer lies within the bound both truncate to the same coordinate, which
// is stored in *out; otherwise false, and the caller works it out in extended reals.
inline bool sshapeTrunc(double v, double bound, int32_t* out) {
  const double lo = v - bound, hi = v + bound;
  if (!(lo > double(INT32_MIN) && hi < double(INT32_MAX) && int32_t(lo) == int32_t(hi))) return false;
  *out = int32_t(lo);
  return true;
}
// The bound for an expression of a few products and sums whose terms have the
// magnitude m: a double sum of up to eight roundings, with room to spare.
inline double sshapeBound(double m) { return m * 0x1p-48; }

// trunc(base + sign * (len * k)) for a double k, as the rows' extended reals give
// it (sign 1 or -1; len * k with its sign is the same real).
inline int32_t sshapeOffset(int64_t base, int64_t len, double k, int sign) {
  const double p = double(len) * k;
  int32_t v;
  if (sshapeTrunc(double(base) + sign * p, sshapeBound(std::fabs(double(base)) + std::fabs(p)), &v)) return v;
  return toCoord((long double)base + sign * ((long double)len * k));
}

// sshapeOffset(e0, len, k, sign) and sshapeOffset(e1, len, k, -sign) into out[0]
// and out[1], sharing the product.
inline void sshapeOffsetPair(int64_t e0, int64_t e1, int64_t len, double k, int sign, int32_t* out) {
  const double p = double(len) * k, m = std::fabs(p);
  const int64_t e[2] = {e0, e1};
  for (int i = 0; i < 2; i++, sign = -sign)
    if (!sshapeTrunc(double(e[i]) + sign * p, sshapeBound(std::fabs(double(e[i])) + m), &out[i]))
      out[i] = toCoord((long double)e[i] + sign * ((long double)len * k));
}

// trunc(e0 + s p) and trunc(e1 - s p) for the double p of len c0 >= 0, edges and
// sums within 32 bits and edgeBound the bound of the largest edge: when no integer
// lies within the bound of p, neither sum has one within its bound, and both follow
// from floor(p) with integer arithmetic (an integer plus a real r that is no
// integer truncates to the integer plus floor(r), or one more when that is
// negative). False where p is too near an integer to tell.
inline bool sshapeOuterPair(int64_t e0, int64_t e1, double p, double edgeBound, int s, int32_t* out) {
  const double bound = edgeBound + sshapeBound(p), lo = p - bound, hi = p + bound;
  if (!(lo > 0 && hi < double(INT32_MAX)) || int32_t(lo) != int32_t(hi)) return false;
  const int64_t t = int32_t(lo);  // floor(p)
  const int64_t f0 = e0 + (s > 0 ? t : -t - 1), f1 = e1 + (s > 0 ? -t - 1 : t);
  out[0] = int32_t(f0 < 0 ? f0 + 1 : f0), out[1] = int32_t(f1 < 0 ? f1 + 1 : f1);
  return true;
}

// A new array of count empty sub-paths stored at *where, with out->npaths = count
// (0 when the allocation fails).
path* sshapePaths(GE* ge, ShapePath* out, path** where, int count);
// A straight sub-path through n points.
void sshapePoly(GE* ge, path* p, const Point* pts, int n);
// Storage for a straight sub-path of n points that the caller fills in place; null,
// with p left empty, when the allocation fails.
Point* sshapePolyStorage(GE* ge, path* p, int n);
// The arc of the ellipse in the box (x0,y0)-(x1,y1) from angle s to e (tenths of a
// degree, 0 at the top, clockwise) as a chain sub-path; one point, the box's centre,
// when a side of the box has length 0.
void sshapeArc(GE* ge, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int s, int e, path* p);

// --- Text of shapes ---------------------------------------------------------------
// The text rectangle of an ellipse: its whole box, as two corners in any order. The
// child text box, if any, wraps at the box's width.
void getTextPosForEllipse(GE* ge, thing* t, Extent* out);
// Places a shape's child text box in the ordered text rectangle r by its vertical
// placement and horizontal alignment: its extent's top and left follow the text,
// its right and bottom and its bounds are r (or what laying out the box stored).
void set_sshape_text_extent(GE* ge, thing* box, const Extent* r);
// The child text box of a rectangle or ellipse, or null.
thing* shapeTextBox(const thing* t);
// Whether a rectangle is drawn by the outline of its auto-shape: it has a shape type,
// or it carries a text, which makes it the plain box whatever its corner radii.
bool drawnByShapeOutline(const thing* t);
// A shape's child text box placed in the shape's text rectangle (the auto-shape's
// for a rectangle, the box for an ellipse) as the window places it before drawing
// it; null when the shape has none. Converters that draw the shape themselves call
// it so that the text stands where the window shows it.
thing* placeShapeText(GE* ge, thing* t);

// --- Callouts ---------------------------------------------------------------------
// The region of a tip around the box, 0..7 clockwise from the top-left half of the
// top side.
int get_callout_extent(const Point* corners, Point tip);
// Roots of a x^2 + b x + c = 0. Kind 0 two roots, 1 one double root, 2 linear,
// 3 no real root (both results 0).
void get_quad_roots(double a, double b, double c, double* r1, double* r2, int* kind);
void getRectCalloutPath(GE* ge, const thing* t, Point* corners, ShapePath* sp, path** paths);
// Types 63 and 18 (the balloon, which shortens its body and writes the body's bottom
// into corners[2] and corners[3]).
void getRRectCalloutPath(GE* ge, const thing* t, Point* corners, ShapePath* sp, path** paths);
void getOvalCalloutPath(GE* ge, const thing* t, Point* corners, ShapePath* sp, path** paths);
// Leaves the box of the largest bubble in corners.
void getCloudCalloutPath(GE* ge, const thing* t, Point* corners, ShapePath* sp, path** paths);
