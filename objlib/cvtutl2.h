// The graphic object record ("thing") shared by the graphics module and every
// graphics converter: its points, paths, clip, attribute record and the data record
// of each kind, with creation, group membership, the hidden test and the names of
// user-defined objects. All memory of a thing comes from its document (gloc).
#pragma once

#include <cstddef>
#include <cstdint>

#include "objrecords.h"

struct GE;
struct Kvtext;

// Kind numbers; the names are the document format's object keywords.
enum ThingKind : int32_t {
  TEXTBOX = 1, IMAGE = 2, TEXT = 3, POLYLINE = 4, STROKE = 5, GROUP = 6, LINE = 7,
  RECTANGLE = 8, ELLIPSE = 9, REGULAR_POLY = 10, INSET = 11, TEMPLATE = 12, STXTBOX = 13, REGION = 14,
};

// Flag bits: byte index and bit value.
constexpr uint8_t F0_FIXED = 0x01, F0_HIDDEN = 0x02, F0_LOCKED = 0x04, F0_SELECTED = 0x10,
                  F0_SAVED_MARK = 0x20, F0_OUTLINE = 0x40, F0_RECOLOR = 0x80;
constexpr uint8_t F1_TEMPLATED = 0x01, F1_TOP_ATTR = 0x04;
// F2_CHART_PART: the thing belongs to a chart (read as a member of a chart group).
constexpr uint8_t F2_ERASED = 0x01, F2_CHART_PART = 0x02, F2_ISA_TITLE = 0x04, F2_ISA_SUBTITLE = 0x08, F2_ISA_BODY = 0x10,
                  F2_ISA_FOOTER = 0x20, F2_ISA_LEGEND = 0x40, F2_ISA_AXIS = 0x80;
constexpr uint8_t F3_ISA_AXLAB = 0x01, F3_ISA_DATGRP = 0x02, F3_ISA_DATLAB = 0x04, F3_ISA_GRID = 0x08,
                  F3_TEXT_LAID_OUT = 0x10, F3_TEXT_CHILD = 0x20;

struct thing {
  ThingAttr attr;
  uint8_t flags[4];
  int32_t kind;
  int32_t thingClass;
  void* data;
  path* paths;
  int32_t npaths;
  int32_t spare[2];  // not used here: zero in a new thing, copied with it
  Extent extent;
  Extent bounds;
  int32_t id;
  int32_t chartRef;
  int32_t layer;
  ClipPath* clip;
};

struct TextboxData {
  path bounder;  // seven points frame the laid-out text
  thing** children;
  int32_t childCount;
  int32_t textOffsetX, textOffsetY;
  int32_t fieldWidth;
  int32_t fixedX, fixedY;
  int32_t vertPlacement;  // 1 middle, 2 bottom, else top
  int32_t tabSize;
  int32_t tabCount;
  int32_t* tabs;
  int32_t flags;  // bit 1 copied with the box
};

struct ImageData {
  path corners;  // four corners and the first again
  int32_t height;
  int32_t width;
  int32_t depth;
  int32_t rowBytes;
  int32_t maskRowBytes;
  uint8_t* pixels;
  uint8_t* mask;
  void* displayImage[2];  // released through the platform, never copied
  void* pictureHandle[2];
  char* epsText;
  int32_t epsLength;
  int32_t spare[2];
  int32_t cmapNumber;
};

struct TextData {
  uint16_t* chars;  // kept with a terminating zero
  int32_t length;
};

struct GroupData {
  int32_t count;
  int32_t spare;
  thing** members;  // a member may be null
};

struct LineData {
  int32_t connector;
  int32_t firstPoint;
  int32_t secondPoint;
  int32_t spare[8];
};

constexpr int kShapeBlockWords = 13;

struct RectData {
  int32_t radiusX, radiusY;
  int32_t scaleCorners;
  int32_t posX, posY;
  int32_t shape[kShapeBlockWords];
  thing* textBox;  // STXTBOX or null
};

struct EllData {
  int32_t sides;
  int32_t startAngle;
  int32_t endAngle;
  int32_t shape[kShapeBlockWords];
  thing* textBox;
};

struct InsetData {
  Extent area;
  int32_t spare[2];
  int32_t flags;  // bits 6..8 reference kind (1 link, 2 embed), bit 4 written with it
  int32_t index;
};

// A media reference: bits 1 and 2 of flags give the table (1 link, 2 embed); index
// holds the table index plus one (0 none).
struct MediaRef {
  uint8_t flags;
  int32_t index;
};

// flags: bit 0 built at all, bits 1 and 2 the build kind; words 1 to 10 the build
// settings (word 8 a flag byte).
struct BuildInfo {
  MediaRef media;
  uint32_t flags;
  int32_t words[11];
};

struct TemplateData {
  int32_t flags;  // bit 0 keeps the part on removal, bit 2 how build info is written
  int32_t placeholderKind;  // 3 clip art
  int32_t value;
  int32_t clipArtIndex;
  Extent area;
  thing* part;
  BuildInfo* build;
  thing* rect;
  path ownPath;  // the placeholder's own point lists ("T_PNTS", "T_CTLS")
};

// A user-defined object of the document: a named thing.
struct UserObject {
  thing* obj;
  int32_t nameLength;
  uint16_t* name;  // zero-terminated
};

void makeData(GE* ge, thing* t, int kind);
thing* makeThing(GE* ge, int kind, const ThingAttr* attr);
int tAddToGroup(GE* ge, thing* group, thing* t, int index);
int removeFromGroup(GE* ge, thing* group, int index);
int hiddenPart(GE* ge, thing* t);
int tHidden(GE* ge, thing* t);
int udo_name_in_use(GE* ge, const uint16_t* name, int length, int* index);
int all_digits(GE* ge, const uint16_t* text, int length);
void geVerifyPNameCollision(GE* ge, UserObject* udo);

// Deep release of a thing and everything it owns (used by removeFromGroup).
void disposeThing(GE* ge, thing* t, int deep);

// --- Drawing attributes and shadows -------------------------------------------------
struct FillPattern;
// The line width for the device (a hook, gehooks.h): the document's width, or in the
// editor's window 0 and 1 unchanged, else (width - 1) x the document's resolution
// factor / 1000 (geZoomedLineWidth, cvtedit.h).
int rez_line(GE* ge, int width);
int isFilled(GE* ge, int type, int patternMinusOne);
void getFillData(GE* ge, FillPattern* fp, int type, int pattern, int which);
// The colours of the record are copies with their own (malloc'ed) names.
void gsetPathAttrFromAttr(GE* ge, const ThingAttr* attr, FillPattern* fp);
void gextractAttrFromPathAttr(GE* ge, const FillPattern* fp, thing* t);
uint32_t packedCMYK(GE* ge, int entry, int mapNumber);
int isShadowed(GE* ge, const thing* t);
int isBackShadowed(GE* ge, const thing* t);
int isLocalShadowed(GE* ge, const thing* t);
int isEmbossed(GE* ge, const thing* t, int which);
int tShadowed(GE* ge, const thing* t);
int tBackShadowed(GE* ge, const thing* t);
int tLocalShadowed(GE* ge, const thing* t);
int tEmbossed(GE* ge, const thing* t, int which);

// --- Outlines of shapes, arrowheads and markers -------------------------------------
// A real as a coordinate: truncated toward zero; the most negative 32-bit value for a
// value outside the range or not a number. Inline: the shapes call it for most
// coordinates they work out.
inline int32_t toCoord(double v) {
  if (!(v > double(INT32_MIN) - 1.0 && v < double(INT32_MAX) + 1.0)) return INT32_MIN;
  return int32_t(v);
}
// For values carried in extended precision; inline, as the shapes call it for every
// point they map. Converting an extended real to an integer directly switches the
// processor's rounding mode twice, which stalls it; the double's truncation is at
// most one off and is put right against the exact value.
inline int32_t toCoord(long double v) {
  if (!(v > (long double)INT32_MIN - 1.0L && v < (long double)INT32_MAX + 1.0L)) return INT32_MIN;
  int64_t i = int64_t(double(v));
  if (v >= 0 && (long double)i > v) --i;
  if (v < 0 && (long double)i < v) ++i;
  return int32_t(i);
}
int get_quad(GE* ge, int angle);
int close_ell(GE* ge, const thing* t);
// The caller supplies out->pts and out->ctl with room for 14 points each.
void ellToPath(GE* ge, const Point* corners, int startAngle, int endAngle, int close, path* out);
// The caller supplies out->pts with room for sides + 1 points.
void rpolyToPath(GE* ge, const Point* corners, int startAngle, int sides, path* out);
// The caller supplies out->pts and out->ctl with room for 16 points each.
void rectToPath(GE* ge, const Point* corners, int radiusX, int radiusY, path* out);
// A pairs-form path (as ellToPath gives) as a new chain: the start of every segment,
// then the end of the last; the control points unchanged. Empty when it has no segment.
void pairsToChain(GE* ge, const path* pairs, path* out);
// New arrays from the document's allocator.
void convertPath(GE* ge, const path* chain, path* out);
void bounderToPath(GE* ge, const thing* t, path* p);
int isRectForm(GE* ge, const Point* pts);
// The outline of an ellipse or regular polygon thing as a chain path in new arrays
// from the document's allocator; empty when the thing has no frame.
void getEllPath(GE* ge, const thing* t, path* out);
// The outline the window draws for an ellipse or regular polygon thing with its frame
// and kind data: the polygon of its side count, or its arc closed as close_ell says;
// a chain path in new arrays from the document's allocator.
void ellChain(GE* ge, const thing* t, path* out);
int thingToPoly(GE* ge, thing* t);
int extractPath(GE* ge, const thing* t, path* out);
void addCurveToThing(GE* ge, thing* t);
void removeCurveFromThing(GE* ge, thing* t);

// The direction of an arrowhead: its tip, the vector from the reference point to the
// tip and that vector's length.
struct ArrowRef {
  int32_t x, y;
  int32_t dx, dy;
  int32_t len;
};
int gsetArrowSize(GE* ge, int lineWidth);
void mrkrSize(GE* ge, int m, int* width, int* height);
int pythag(GE* ge, int a, int b);
int gCalcArrow1(GE* ge, const path* p, const thing* t, ArrowRef* ref);
int gCalcArrow2(GE* ge, const path* p, const thing* t, ArrowRef* ref);
// outline[0] needs room for 8 points and 8 control points, outline[1] for 2 points.
void gCreateArrowPath(GE* ge, const ArrowRef* ref, int sizeX, int sizeY, int style, path* outline);
void gGetArrowSize(GE* ge, const thing* t, Extent* startBox, Extent* endBox);
// The Bernstein weight n! / (i! (n - i)!) t^i (1 - t)^(n - i) of a Bezier curve.
long double blendingFunc(GE* ge, int i, int n, long double t);
// A cubic Bezier curve (4 control points) as 26 points along it, its end point last.
void bezierToCurve(GE* ge, const Point* controls, Point* out26);
// The side of a direction (dx, dy) a step from the previous point to a point runs on:
// its cross product with the direction over the step's length; 0 for no step.
double getInflectionVal(GE* ge, int32_t x, int32_t y, int32_t xp, int32_t yp, int32_t dx, int32_t dy);

// --- Extents and bounds -------------------------------------------------------------
// `extent` is the box of a thing's geometry, `bounds` the box its drawing can touch.
// A clip rectangle limits both; a thing with its own clip limits its point box to it.
void calcExtents(GE* ge, thing* t);
// Whether an image's picture is mirrored in its frame: left to right when the top
// edge of its corners runs leftwards, top to bottom when the left edge runs upwards.
void imageMirrors(const ImageData* im, bool* acrossX, bool* acrossY);
int clippedExtents(GE* ge, thing* t, const Extent* clip);
int clippedUnion(GE* ge, thing* t, const Extent* clip, Extent* extentTarget, Extent* boundsTarget, int replace);
void unionExtents(GE* ge, thing* t, Extent* extentTarget, Extent* boundsTarget, int replace);
int inside_clip(const Extent* clip, const Extent* box);
void tExtent(GE* ge, thing* t, Extent* out);
void expand_t(GE* ge, thing* t, const Extent* e, Extent* out);
void expandPath(GE* ge, const thing* t, const Extent* e, Extent* out);
// The drawing box of a text box from its text record as laid out (in view
// coordinates); a box with paths grows by its control points.
void expandTextboxBounder(GE* ge, Kvtext* text, const thing* t, const Extent* e, Extent* out);
void expandTextbox(GE* ge, thing* t, const Extent* e, Extent* out);
void expandShadowOffsets(GE* ge, const thing* t, Extent* box);
void vectModify(GE* ge, Extent* box, int dx, int dy);
void unionVector(GE* ge, const Extent* a, const Extent* b, Extent* out);
// The rectangle a thing's clip gives (its first path's points 0 and 2), corners
// ordered left-top to right-bottom; false for a thing without one.
bool thingClipBox(const thing* t, Extent* box);
// Replaces the thing's clip by the rectangle (corners of the document's units).
void setThingClipBox(GE* ge, thing* t, const Extent& box);
// A segment that misses the rectangle has both ends moved onto its nearest edges.
void intersect_edge_to_clip(GE* ge, const ClipPath* clip, int* x1, int* y1, int* x2, int* y2);
void clipPathControlPoints(GE* ge, const thing* t, Extent* box);
void clipPathExtent(GE* ge, const thing* t, Extent* box);

// --- Print set-up records -----------------------------------------------------------
struct GePrintInfo;
// The user's saved print set-up (paper, margins, header and footer heights) from the
// profile, over the record's defaults; a value that does not fit the paper is left out.
void readPrintSetup(GE* ge, GePrintInfo* print);
void grInitBasePrint(GE* ge, GePrintInfo* print, int metric, int wideMargins, int fromProfile);
// Creates the handout, notes and outline records the document lacks.
void grInitPresentationPrint(GE* ge, int metric, int wideMargins, int fromProfile);
GePrintInfo* grGetPrint(GE* ge);
// Document units (1/1000 inch) to points with one decimal, and back.
double grDotsToPoints(GE* ge, int units);
int grPointsToDots(GE* ge, double points);

// --- Copying and moving things ------------------------------------------------------
path* copyPaths(GE* ge, int count, const path* paths);
// The picture part of an image: new pixel and mask rows and EPS text; the platform
// handles are never copied.
void copyImageData(GE* ge, const ImageData* source, ImageData* target);
// Releases the remote client's and the device's cached images of a picture (the
// host remakes them on demand) and clears their references.
void releaseImageCaches(ImageData* im);
void gCopyBuildInfo(GE* ge, BuildInfo* target, const BuildInfo* source);
thing* tCopy(GE* ge, const thing* t, int deep, int newMap, int keepId, int duplicateLinks);
// A new IMAGE thing (in no list) holding named fill `index`: 8-bit with the fill's
// colour map and an empty mask for a colour pattern, else 1-bit; its rows padded to
// even lengths; its box from the document origin at 75 pixels to the inch. Null
// without such a fill.
thing* convert_fill_to_thing(GE* ge, int index);
struct Link;
// The word, flag bit 0, the two texts and a deep copy of the inset data.
void grCopyInsetObjectInfo(GE* ge, Link* target, const Link* source);
// A new entry at the end of the table copying entry `index`; its index (-1 for none).
int gCopyLink(GE* ge, int index);
int gCopyEmbed(GE* ge, int index);
void shiftThing(GE* ge, thing* t, int dx, int dy);

// --- Document tables: releasing entries and renumbering references ------------------
// Index kinds of the compaction.
constexpr int kRefEmbed = 0, kRefLink = 1, kRefCmap = 2, kRefCart = 3;
struct Link;
struct Embed;
void disposePaths(GE* ge, int count, path* paths);
void disposeLink(GE* ge, Link* entry);
void disposeEmbed(GE* ge, Embed* entry);
void disposeCart(GE* ge, Embed* entry);
// Releases link (table 1) or embed (table 2) entry `index` and closes the gap;
// nothing for an index outside the table.
void releaseTableEntry(GE* ge, int table, int index);
void disposeInset(GE* ge, thing* t);
void disposeCMap(GE* ge, thing* t);
void compressRefCount(GE* ge, int type, int removed);
struct Page;
// Every paint-list member and the background thing, and the page's media references.
void reduceRefCountInPage(GE* ge, Page* page, int type, int removed);
void reduceRefCount(GE* ge, thing* t, int type, int removed);
void gReduceLinked(GE* ge, int index);
void gReduceEmbed(GE* ge, int index);
void gReduceCart(GE* ge, int index);

// --- Releasing document records -----------------------------------------------------
struct HdrFtrPage;
struct HdrFtr;
struct Template;
// Counts 0, heights 250 (a quarter inch).
void geFreeHdrFtrPage(GE* ge, HdrFtrPage* page);
void geFreeHdrFtr(GE* ge, HdrFtr* definition);
// With charts, a chart placeholder's chart leaves the document's chart list too.
void gClearPage(GE* ge, Page* page, int withCharts);
void gClearTemplate(GE* ge, Template* t);
// Releases everything the document state owns and leaves an empty document.
void clearGE(GE* ge);
// Frees the slide sorter's or outline's list of the document, if it has one.
void gFreeViewList(GE* ge);
// Frees the outline view's text record (its laid-out text with it), if there is one.
void gFreeOutlineRecord(GE* ge);
