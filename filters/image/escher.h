// The Office-drawing shape converter that the Word, PowerPoint and Excel import
// filters share. Each filter reads the drawing records itself and calls in per
// shape: the anchor (and a group's child space), the property table one entry at a
// time, complex data, free-form vertices, and last pptAddPaintObject, which turns
// the shape into things of the current page. What differs between the filters (the
// scheme colours, the picture step, the text cleaner) is chosen through the hooks
// of the filter's EscherState. All lengths are mils; the document's drawing origin
// (pageOriginX, pageOriginY) is added to every anchor.
#pragma once

#include <cstdint>

#include "cvtstate.h"
#include "cvtutl2.h"
#include "shaperot.h"

struct GE;

// --- Records ------------------------------------------------------------------------

// Bits of the property record's bit sets.
constexpr uint64_t kFillPicture = 1ull << 0, kFillType = 1ull << 1, kFillColor = 1ull << 2,
                   kFillOpacity = 1ull << 3, kFillBackColor = 1ull << 4, kFillBlipFlags = 1ull << 8,
                   kFillAngle = 1ull << 11, kFillFocus = 1ull << 12, kFillToLeft = 1ull << 13,
                   kFillToTop = 1ull << 14, kFillToRight = 1ull << 15, kFillToBottom = 1ull << 16,
                   kFillShadeColors = 1ull << 23, kFillShadeType = 1ull << 28, kFillFilled = 1ull << 29,
                   kFillHitTest = 1ull << 30, kFillShape = 1ull << 31, kFillUseRect = 1ull << 32,
                   kFillBooleans = 1ull << 33;
constexpr uint32_t kFillFlagNotFilled = 0x10;
constexpr uint32_t kLinePicture = 1u << 0, kLineColor = 1u << 1, kLineBackColor = 1u << 3, kLineType = 1u << 5,
                   kLineFillBlipFlags = 1u << 8, kLineWidth = 1u << 12, kLineDashing = 1u << 16,
                   kLineStartArrow = 1u << 17, kLineEndArrow = 1u << 18, kLineBooleans = 1u << 29;
constexpr uint32_t kLineFlagNoLine = 0x10;
constexpr uint32_t kShadowSwitch = 1u << 1, kShadowColor = 1u << 2, kShadowHighlight = 1u << 3,
                   kShadowOffsetX = 1u << 6, kShadowOffsetY = 1u << 7, kShadowSecondX = 1u << 8,
                   kShadowSecondY = 1u << 9;
constexpr uint32_t kPicturePib = 1u << 0, kPictureFlags = 1u << 2, kPictureContrast = 1u << 3,
                   kPictureBrightness = 1u << 4, kPictureCrop = 1u << 5;
constexpr uint32_t kGtextSize = 1u << 0, kGtextAlign = 1u << 1, kGtextFont = 1u << 2;
constexpr uint32_t kTextFontWord = 1u << 1;
constexpr uint32_t kGeoLeft = 1u << 0, kGeoRight = 1u << 1, kGeoTop = 1u << 2, kGeoBottom = 1u << 3;
constexpr uint32_t kFlipH = 0x01, kFlipV = 0x02;

// The property record of the shape being read. The reading filter clears it before
// each shape's table and after the shape is made; every bit set says a property was
// given.
struct EscherOptRecord {
  ShapeRotation xform;  // rotation given (kRotationPending) and whole degrees 0 to 359
  uint32_t textBits;    // 0 anchorText, 1 font word, 2-5 margins, 6 wrap, 7 flow, 8 0x00BD, 9 booleans
  int32_t dxTextLeft, dyTextTop, dxTextRight, dyTextBottom;
  int32_t anchorText;
  int32_t textFont;
  int32_t wrapText, txflTextFlow;
  int32_t rotateText;
  int32_t fitShapeToText;
  uint32_t gtextBits;
  int32_t gtextSize;  // whole points
  int32_t gtextAlign;
  int32_t gtextFont;  // index into the document's font table
  uint32_t pictureBits;
  int32_t pib;
  int32_t pibFlags;
  int32_t brightness;
  // The fractions of the picture cut from its top, bottom, left and right (16.16;
  // 0x0100 to 0x0103); what is left fills the shape's box.
  int32_t cropFrom[4];
  uint64_t fillBits;
  int32_t fillPicture;  // index into the document's fill table
  int32_t fillType, fillColor, fillOpacity, fillBackColor, fillBlipFlags;
  int32_t fillAngle;  // 16.16 degrees
  int32_t fillFocus;
  int32_t fillToLeft, fillToTop, fillToRight, fillToBottom;
  // The four as given (16.16 fractions of the shape): 0.5 each is its middle.
  uint32_t fillToGiven[4];
  int32_t fillShadeColors;
  int32_t fillShadeType;
  uint32_t fillFlags;  // 0 filled, 1 hit test, 2 fill shape, 3 use rect, 4 not filled
  uint32_t lineBits;
  int32_t linePicture;
  int32_t lineColor, lineBackColor, lineType, lineFillBlipFlags;
  int32_t lineWidth;  // EMU
  int32_t lineDashing, lineStartArrowhead, lineEndArrowhead;
  uint32_t lineFlags;  // bit 4 no line
  uint32_t shadowBits;
  int32_t shadowOn;
  int32_t shadowColor, shadowHighlight;
  int32_t shadowOffsetX, shadowOffsetY, shadowSecondOffsetX, shadowSecondOffsetY;  // EMU
  uint32_t geoBits;
  int32_t geoLeft, geoRight, geoTop, geoBottom;
  // Adjust values 1 to 10, the fit-shape-to-text copy and the word after it: the
  // twelve words an auto-shape carries.
  int32_t adjust[12];
  int32_t adjustGiven[10];
  int32_t textBooleansSeen;
  uint32_t flipBits;  // kFlipH, kFlipV
};

// One open group, the innermost last.
struct EscherGroupRecord {
  thing* previousGroup;
  Extent anchor;  // in the parent's coordinates
  Extent child;   // the group's own coordinate space
  int32_t rotation;
  int32_t cleared;
  uint32_t flags;  // 0 rotated, 1 anchor recorded, 2 and 3 horizontal and vertical flip
};

struct EscherShapeRef {
  int32_t id;
  thing* shape;
};

struct EscherBlipEntry {
  int32_t converted;
  int32_t fillIndex;
  int32_t number;  // 1-based position in the blip store
  int32_t value;
  int32_t words[6];  // the readers'
};

// The drawing-style record of a PowerPoint 95 drawing object; from the document's
// allocator, freed by the attribute step.
struct Ppt95Style {
  int32_t lineOff;
  int32_t dashStyle;  // 0 to 4
  int32_t word3;
  int32_t lineWidthStyle;  // 0 to 9
  uint32_t lineColor, lineBackColor;
  int32_t noFill;
  int32_t fillType;    // 1 to 5
  uint32_t fillDetail;  // pattern number, or the packed shading
  int32_t word10;
  uint32_t fillColor, fillBackColor;
};

// What the calling filter chooses. Null hooks give the Word and Excel behaviour: a
// scheme colour is the fill colour of the document's default attributes, the
// property step has no picture step and text is cleaned by ppt_validate_text_string.
struct EscherHooks {
  int (*schemeColor)(GE* ge, CvtState* st, int index);
  void (*readBlip)(GE* ge, CvtState* st, int blip);            // pptReadBlip
  int (*readFillBlip)(GE* ge, CvtState* st, int blip);         // pptReadFillBlip: fill index or -1
  int (*cleanText)(GE* ge, CvtState* st, char* text, int length, int tabsToSpaces);
};

// The per-conversion drawing state; the reading filter creates it and stores it in
// st->escher.state. Arrays come from the document's allocator.
struct EscherState {
  int32_t shapeType;
  int32_t shapeId;
  int32_t groupCount;
  EscherGroupRecord* groups;
  EscherOptRecord* opt;
  Ppt95Style* style95;
  int32_t blipCount;
  EscherBlipEntry** blips;
  int32_t shapeCount;
  EscherShapeRef* shapes;
  EscherHooks hooks;
};

// The reader's record of an embedded object being placed.
struct EscherObjectRecord {
  int32_t words[2];
  thing* frame;
};

// --- Conversion state and geometry ---------------------------------------------------
int ppt_convert_coord(GE* ge, CvtState* st, int32_t value);
// Coordinates that reach the converter are kept within 2^28 mils (over four miles)
// of the page's zero point, so that turning, mirroring and scaling a shape stays
// within 32 bits whatever a file states.
constexpr int64_t kEscherMaxCoord = int64_t(1) << 28;
int32_t escher_clamp_coord(int64_t v);
// Adds the document's drawing origin to the four values of an anchor.
void escher_add_origin(GE* ge, Extent* anchor);
void escher_set_anchor(GE* ge, CvtState* st, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t flag);
void escher_set_spgr_anchor(GE* ge, CvtState* st, int32_t left, int32_t top, int32_t right, int32_t bottom);
void EscherAddShapePath(GE* ge, CvtState* st, const Point* points, int32_t count);
// The same for a curved outline: count nodes and, between each two, two controls
// (2 x (count - 1) of them; a straight piece has its own ends as controls).
void EscherAddShapeCurve(GE* ge, CvtState* st, const Point* nodes, int32_t count, const Point* controls);
// Frees the pending vertex path and text box a conversion leaves behind.
void escher_clear_pending(GE* ge, CvtState* st);
// A point turned clockwise on the page about (cx, cy) by the angle whose cosine and
// sine are c and s.
Point escher_turn_point(const Point& p, int64_t cx, int64_t cy, double c, double s);
void pptRotateObject(GE* ge, CvtState* st, thing* t, double degrees);
void pptRotateEllipse(GE* ge, CvtState* st, thing* t, const Point* centre, double radians);
void escher_do_flip(GE* ge, CvtState* st, thing* t, const Point* centre);
void ppt_apply_angle_to_text(GE* ge, CvtState* st, thing* t, int32_t degrees);
void oleScaleObject(GE* ge, CvtState* st, thing* t, const Extent* rect, int flag);
// The thing scaled into the target and moved there: the scale alone keeps the
// thing's top left corner where it was.
void escher_place_into(GE* ge, CvtState* st, thing* t, const Extent& target, int flag);
void pptUpdateAttrs(GE* ge, CvtState* st, thing* t, const ThingAttr* attr);
// box: corners x0, y0 .. x3, y3 (top left, top right, bottom right, bottom left).
int getArcPoint(GE* ge, const int32_t box[8], double degrees, Point* point);

// --- Property table -----------------------------------------------------------------
int escher_validate_opt_pid(int32_t id, int32_t previous);
// isBlip and isComplex: the entry's flags (the PowerPoint filter's picture step);
// Word and Excel pass 0.
int EscherProcessOPT(GE* ge, CvtState* st, int32_t id, uint32_t value, int isBlip, int isComplex);

// --- Attributes, fills, gradients and pictures --------------------------------------
// A gradient under construction: the four numbers of a gradient-table entry.
struct EscherGradient {
  int32_t style;
  int32_t xFocus, yFocus;
  int32_t angle;
};
void ppt_set_current_attrs(GE* ge, CvtState* st);
void ppt_set_fill_type(GE* ge, CvtState* st, int32_t* value, int32_t* kind);
void ppt_set_fill_color(GE* ge, CvtState* st, int32_t* fill, int32_t* background);
int get_cscheme_color(GE* ge, CvtState* st, int32_t index);
// A PowerPoint colour word: top byte 0xFE carries red, green and blue (an entry of
// the colour map); any other top byte is an index into the colour scheme.
int ppt_get_color(GE* ge, CvtState* st, uint32_t word);
int ppt_apply_gradient_fill(GE* ge, CvtState* st, int32_t* kind);
int ppt_needs_custom_gradient(GE* ge, CvtState* st, const EscherGradient* g);
int getGradientFillIndexFromGE(GE* ge, const EscherGradient* g);
// The index of the new entry, named by pptGetUniqueGradName; -1 when memory is out.
int addGradientFillToGE(GE* ge, const EscherGradient* g);
char* pptGetUniqueGradName(GE* ge);
char* pptGetUniqueFillName(GE* ge);
void escher_add_bse(GE* ge, CvtState* st, int32_t value);
int escher_convert_blip_to_fill(GE* ge, CvtState* st, int32_t blip);
void escher_add_fill_name(GE* ge, CvtState* st, const char* name);
void escher_create_blip_fill_rect(GE* ge, CvtState* st, thing* t);
void escher_brighten_blip_image(GE* ge, CvtState* st, thing* t);
void escher_contrast_blip_image(GE* ge, CvtState* st, thing* t);
// Cuts the picture placed in frame by the shape's crop: a raster loses the cut rows
// and columns, any other picture is stretched past the frame and clipped to it; a
// negative crop is a margin, which sets the picture smaller inside its frame.
void escher_crop_picture(GE* ge, CvtState* st, thing* t, const Extent& frame);
// A picture placed in frame turns with its shape about the frame's middle; a frame
// turned by about a quarter turn holds its box turned (width and height swapped),
// so the picture is first set into the box the frame has before the turn.
void escher_turn_picture(GE* ge, CvtState* st, thing* t, const Extent& frame);
// A picture the readers placed in st->picRect (before the page origin) cropped as
// its shape says; the next also turns it with its shape (the presentation filter:
// the Word filter's pictures stay level in their anchors, as LibreOffice draws a
// Word document's).
void escher_crop_placed_picture(GE* ge, CvtState* st, thing* t);
void escher_frame_placed_picture(GE* ge, CvtState* st, thing* t);
// The colour-map index of a colour reference (scheme index or red, green, blue).
int escher_resolve_color(GE* ge, CvtState* st, uint32_t reference);

// --- Shape creation -----------------------------------------------------------------
void pptAddPaintObject(GE* ge, CvtState* st, int32_t type, Extent* anchor);
thing* escher_create_object(GE* ge, CvtState* st, int32_t type, Extent* anchor);
thing* escher_create_rect(GE* ge, CvtState* st, int32_t type, const Extent* anchor);
thing* escher_create_ell(GE* ge, CvtState* st, int32_t type, const Extent* anchor);
thing* escher_create_arc(GE* ge, CvtState* st, int32_t type, const Extent* anchor);
thing* escher_create_line(GE* ge, CvtState* st, int32_t type, const Extent* anchor);
// At most count bytes of text (fewer at a zero byte); nothing for a count of 0 or less.
int escher_add_gtext_bytes(GE* ge, CvtState* st, const char* text, int32_t count);
// Appends a run of length 16-bit units in the attributes to a text box. With
// fromWord the units are a Word story's: a line break (11) becomes 13, a
// paragraph end (13) a new line (10) and a tab a space; else they are copied as
// they are. False when no memory is left.
bool W8AddEscherText(GE* ge, CvtState* st, const ThingAttr& attr, thing* box, const uint16_t* text, int32_t length,
                     int fromWord);
void escher_add_gtext_font(GE* ge, CvtState* st, const char* name);
int ppt_validate_text_string(GE* ge, CvtState* st, char* text, int32_t length, int tabsToSpaces);
// The defaults of the auto-shape type stored into the record where no adjust value
// was given.
void escher_default_adjusts(EscherOptRecord* opt, int32_t type);

// --- PowerPoint 95 drawing objects --------------------------------------------------
void pptAddPaintObject95(GE* ge, CvtState* st, int32_t type, Extent* anchor);
void ppt_set_current_attrs95(GE* ge, CvtState* st);
void setFillPatternType95(GE* ge, CvtState* st, int32_t pattern);
