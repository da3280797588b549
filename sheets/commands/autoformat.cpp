// Auto-format. Each format is a table of nine looks, one per part of the table; a
// look gives lines, a shade, a font with its text colour and a horizontal
// alignment, each applied only when its option is on. Three formats band the rows
// of their middle parts.
#include "autoformat.h"

#include <algorithm>

#include "attrpool.h"
#include "colortab.h"
#include "copypaste.h"
#include "objtable.h"
#include "refparse.h"
#include "sheetstore.h"
#include "typeface.h"
#include "uisvc.h"
#include "undo.h"
#include "xlt.h"

namespace {

// The values index both the nine looks of a format and the nine ranges of ssBreakRngInParts, which
// numbers them as row band * 3 + column band. BOTTOM, for example, is 2 * 3 + 1 = 7. Changing the
// order here means reordering each row of kFormats and that formula too.
enum Part { TOP_LEFT, TOP, TOP_RIGHT, LEFT, INTERIOR, RIGHT, BOTTOM_LEFT, BOTTOM, BOTTOM_RIGHT };

// A colour: a fixed table index (0 and 1) or a name looked up in the document's
// table; none when neither.
struct Colour {
  // -1 marks "no index" because 0 is a real table index. A default Colour therefore counts as not
  // given, while C0 counts as given.
  int index = -1;
  const char* name = nullptr;
  bool given() const { return index >= 0 || name; }
};
// These two skip the name lookup. The named colours below hold only the untranslated name, which
// colourIndex resolves against the document each time a look is applied.
constexpr Colour C0{0}, C1{1};
constexpr Colour named(const char* name) { return Colour{-1, name}; }
constexpr Colour Grey50 = named("Grey 50"), Grey75 = named("Grey 75"), Blue50 = named("Blue 50"),
                 Magenta75 = named("Magenta 75"), Cyan = named("Cyan"), White = named("White"),
                 Black = named("Black"), Green50 = named("Green 50"), Green95 = named("Green 95"),
                 Yellow = named("Yellow"), DarkBrown = named("Dark Brown"), Purple = named("Purple");

// The numbers go unchanged into the type field of a BorderSide, so they are stored values and
// can't be renumbered freely. NO_LINE must stay 0, since the code tests a line's type as true or
// false.
enum LineType : uint8_t { NO_LINE = 0, THIN = 1, THICK = 3, DOUBLE = 5 };
struct Line {
  LineType type = NO_LINE;
  Colour colour;
};
constexpr Line thin(Colour c) { return Line{THIN, c}; }
constexpr Line thick(Colour c) { return Line{THICK, c}; }
constexpr Line dbl(Colour c) { return Line{DOUBLE, c}; }

// Style bits are combined with |, so BOLD | ITALIC is 1 + 4 = 5. The underline kind is a number
// starting at bit 4 (1 single, 2 double), so a look takes ULINE or DULINE, not both.
enum : uint8_t { PLAIN = 0, BOLD = 1, ITALIC = 1 << 2, ULINE = 1 << 4, DULINE = 2 << 4 };
// NO_ALIGN is negative because DEFAULT, 0, is an alignment that really gets written. The others
// are shifted into the stored alignment byte by makeSet.
enum : int8_t { NO_ALIGN = -1, DEFAULT = 0, ALIGN_LEFT = 1, ALIGN_RIGHT = 2, CENTRE = 3 };
// Row banding of the middle parts: List 1 and List 2 shades, 3D Effects 2 lines.
enum Band : uint8_t { NO_BAND, BAND_LIST1, BAND_LIST2, BAND_3D2 };

// The table below fills this with designated initializers, which C++ requires in declaration
// order, so moving a field breaks the entries that use it. A field left out means "not set": no
// line, no shade, no font, no alignment, no banding.
struct Look {
  Line top, bottom, left, right;
  Colour shade;          // pattern 8 on this foreground
  // The size also switches the text colour: makeSet reads style, text and defaultFace only when
  // size is not 0, so a look with a colour but no size would lose the colour.
  int size = 0;          // 0: no font part
  uint8_t style = PLAIN;
  Colour text;
  int8_t align = NO_ALIGN;
  bool defaultFace = false;
  Band band = NO_BAND;
  bool hasLines() const { return top.type || bottom.type || left.type || right.type; }
};
using Format = Look[9];

// Used for a part that a format leaves alone. makeSet turns it into a set with nothing given, and
// applyRows then makes no call for it.
constexpr Look none{};

// The formats in code order; each row the nine parts. The looks name only what they
// set, the rest keeps its default member value (g++ 12 warns of the fields left
// out of a designated initializer all the same).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
const Format kFormats[AUTOFMT_NONE] = {
    // Simple
    {{.top = thick(C1), .bottom = thin(C1)},
     {.top = thick(C1), .bottom = thin(C1), .size = 14, .style = BOLD, .align = ALIGN_RIGHT},
     {.top = thick(C1), .bottom = thin(C1), .size = 14, .style = BOLD, .align = ALIGN_RIGHT},
     {.size = 14, .align = ALIGN_LEFT},
     {.size = 14, .align = DEFAULT},
     {.size = 14, .align = DEFAULT},
     {.top = thin(C1), .bottom = thick(C1), .size = 14, .style = BOLD, .align = ALIGN_LEFT},
     {.top = thin(C1), .bottom = thick(C1), .size = 14, .align = DEFAULT},
     {.top = thin(C1), .bottom = thick(C1), .size = 14, .align = DEFAULT}},
    // Classic 1
    {{.top = thick(C1), .bottom = thin(C1), .right = thin(C1)},
     {.top = thick(C1), .bottom = thin(C1), .size = 14, .style = ITALIC, .align = ALIGN_RIGHT},
     {.top = thick(C1), .bottom = thin(C1), .size = 14, .style = BOLD | ITALIC, .align = ALIGN_RIGHT},
     {.right = thick(C1), .size = 14, .align = ALIGN_LEFT},
     {.size = 14, .align = DEFAULT},
     {.size = 14, .align = DEFAULT},
     {.top = thin(C1), .bottom = thick(C1), .right = thick(C1), .size = 14, .style = BOLD, .align = ALIGN_LEFT},
     {.top = thin(C1), .bottom = thick(C1), .size = 14, .align = DEFAULT, .defaultFace = true},
     {.top = thin(C1), .bottom = thick(C1), .size = 14, .align = DEFAULT, .defaultFace = true}},
    // Classic 2
    {{.top = thick(C1), .bottom = thin(C1), .shade = Blue50},
     {.top = thick(C1), .bottom = thin(C1), .shade = Blue50, .size = 12, .text = C0, .align = CENTRE},
     {.top = thick(C1), .bottom = thin(C1), .shade = Blue50, .size = 14, .style = BOLD, .text = C0, .align = CENTRE},
     {.shade = Grey75, .size = 14, .style = BOLD, .text = C1, .align = ALIGN_LEFT},
     {.size = 14, .align = DEFAULT},
     {.size = 14, .align = DEFAULT},
     {.top = thin(C1), .bottom = thick(C1), .shade = Grey75, .size = 14, .style = BOLD, .text = Magenta75,
      .align = ALIGN_LEFT},
     {.top = thin(C1), .bottom = thick(C1), .size = 14, .align = DEFAULT},
     {.top = thin(C1), .bottom = thick(C1), .size = 14, .align = DEFAULT}},
    // Classic 3
    {{.top = thick(C1), .bottom = thin(C1), .left = thick(C1), .shade = Blue50},
     {.top = thick(C1), .bottom = thin(C1), .shade = Blue50, .size = 12, .style = BOLD | ITALIC, .text = C0,
      .align = CENTRE},
     {.top = thick(C1), .bottom = thin(C1), .shade = Blue50, .size = 14, .style = BOLD | ITALIC, .text = C0,
      .align = CENTRE},
     {.left = thick(C1), .shade = Grey75, .size = 14, .style = BOLD, .text = C1, .align = ALIGN_LEFT},
     {.shade = Grey75, .size = 14, .text = Magenta75, .align = DEFAULT},
     {.right = thick(C1), .shade = Grey75, .size = 14, .text = Magenta75, .align = DEFAULT},
     {.top = thick(C1), .bottom = thick(C1), .left = thick(C1), .shade = C0, .size = 14, .style = BOLD,
      .text = Magenta75, .align = ALIGN_LEFT},
     {.top = thick(C1), .bottom = thick(C1), .shade = C0, .size = 14, .text = Magenta75, .align = DEFAULT},
     {.top = thick(C1), .bottom = thick(C1), .right = thick(C1), .shade = C0, .size = 14, .text = Magenta75,
      .align = DEFAULT}},
    // Accounting 1
    {{.bottom = thin(C1)},
     {.bottom = thin(C1), .size = 12, .style = BOLD | ITALIC, .text = Grey50, .align = CENTRE},
     {.bottom = thin(C1), .size = 12, .style = BOLD | ITALIC, .align = CENTRE},
     {.size = 14, .align = ALIGN_LEFT},
     {.size = 14, .align = DEFAULT},
     {.size = 14, .align = DEFAULT},
     {.top = thin(C1), .bottom = dbl(C1), .size = 14, .style = ITALIC, .align = ALIGN_LEFT},
     {.top = thin(C1), .bottom = dbl(C1), .size = 14, .align = DEFAULT},
     {.top = thin(C1), .bottom = dbl(C1), .size = 14, .align = DEFAULT}},
    // Accounting 2
    {{.top = thick(Magenta75), .bottom = thin(Magenta75)},
     {.top = thick(Magenta75), .bottom = thin(Magenta75), .size = 14, .align = CENTRE},
     {.top = thick(Magenta75), .bottom = thin(Magenta75), .size = 14, .align = CENTRE},
     {.size = 14, .align = ALIGN_LEFT},
     {.size = 14, .align = DEFAULT},
     {.size = 14, .align = DEFAULT},
     {.top = thin(Magenta75), .bottom = thick(Magenta75), .size = 14, .align = ALIGN_LEFT},
     {.top = thin(Magenta75), .bottom = thick(Magenta75), .size = 14, .align = DEFAULT},
     {.top = thin(Magenta75), .bottom = thick(Magenta75), .size = 14, .align = DEFAULT}},
    // Accounting 3
    {{.bottom = thick(Magenta75)},
     {.bottom = thick(Magenta75), .size = 14, .style = ITALIC, .align = CENTRE},
     {.bottom = thick(Magenta75), .size = 14, .style = ITALIC, .align = CENTRE},
     {.size = 14, .style = ITALIC, .align = ALIGN_LEFT},
     {.size = 14, .align = DEFAULT},
     {.size = 14, .align = DEFAULT},
     {.size = 14, .style = BOLD, .align = ALIGN_LEFT},
     {.top = thin(C1), .bottom = dbl(C1), .size = 14, .align = DEFAULT},
     {.top = thin(C1), .bottom = dbl(C1), .size = 14, .align = DEFAULT}},
    // Accounting 4
    {none,
     {.size = 14, .style = ULINE, .align = CENTRE},
     {.size = 14, .style = ULINE, .align = CENTRE},
     {.size = 14, .align = ALIGN_LEFT},
     {.size = 14, .align = DEFAULT},
     {.size = 14, .align = DEFAULT},
     {.size = 14, .style = BOLD, .align = ALIGN_LEFT},
     {.top = thin(C1), .size = 14, .style = DULINE, .align = DEFAULT},
     {.top = thin(C1), .size = 14, .style = DULINE, .align = DEFAULT}},
    // Colorful 1
    {{.top = thick(Grey50), .bottom = thin(Cyan), .left = thick(Grey50), .shade = C1},
     {.top = thick(Grey50), .bottom = thin(Cyan), .shade = C1, .size = 12, .style = BOLD | ITALIC, .text = C0,
      .align = ALIGN_RIGHT},
     {.top = thick(Grey50), .bottom = thin(Cyan), .right = thick(Grey50), .shade = C1, .size = 12,
      .style = BOLD | ITALIC, .text = C0, .align = ALIGN_RIGHT},
     {.top = thin(Cyan), .bottom = thin(Cyan), .left = thick(Grey50), .shade = Blue50, .size = 14,
      .style = BOLD | ITALIC, .text = C0, .align = ALIGN_LEFT},
     {.top = thin(Cyan), .bottom = thin(Cyan), .shade = Grey50, .size = 14, .text = C0, .align = DEFAULT},
     {.top = thin(Cyan), .bottom = thin(Cyan), .right = thick(Grey50), .shade = Grey50, .size = 14, .text = C0,
      .align = DEFAULT},
     {.top = thin(Cyan), .bottom = thick(Grey50), .left = thick(Grey50), .shade = Blue50, .size = 14,
      .style = BOLD, .text = C0, .align = ALIGN_LEFT},
     {.top = thin(Cyan), .bottom = thick(Grey50), .shade = Grey50, .size = 14, .text = C0, .align = DEFAULT},
     {.top = thin(Cyan), .bottom = thick(Grey50), .right = thick(Grey50), .shade = Grey50, .size = 14, .text = C0,
      .align = DEFAULT}},
    // Colorful 2
    {{.bottom = thick(C1), .shade = DarkBrown},
     {.bottom = thick(C1), .shade = DarkBrown, .size = 14, .style = BOLD | ITALIC, .text = C0, .align = CENTRE},
     {.bottom = thick(C1), .shade = DarkBrown, .size = 14, .style = BOLD | ITALIC, .text = C0, .align = CENTRE},
     {.shade = Yellow, .size = 14, .style = BOLD | ITALIC, .text = C1, .align = ALIGN_LEFT},
     {.shade = Yellow, .size = 14, .text = C1, .align = DEFAULT},
     {.shade = Grey75, .size = 14, .text = C1, .align = DEFAULT},
     {.top = thin(C1), .bottom = thick(C1), .shade = Yellow, .size = 14, .style = BOLD, .text = C1,
      .align = ALIGN_LEFT},
     {.top = thin(C1), .bottom = thick(C1), .shade = Yellow, .size = 14, .text = C1, .align = DEFAULT},
     {.top = thin(C1), .bottom = thick(C1), .shade = Grey75, .size = 14, .text = C1, .align = DEFAULT}},
    // Colorful 3
    {{.shade = C1},
     {.shade = C1, .size = 14, .style = BOLD | ITALIC, .text = Grey50, .align = CENTRE},
     {.shade = C1, .size = 14, .style = BOLD | ITALIC, .text = Cyan, .align = CENTRE},
     {.shade = C1, .size = 14, .style = BOLD | ITALIC, .text = Purple, .align = ALIGN_LEFT},
     {.shade = C1, .size = 14, .text = C0, .align = DEFAULT},
     {.shade = C1, .size = 14, .text = C0, .align = DEFAULT},
     {.shade = C1, .size = 14, .style = BOLD, .text = Grey50, .align = ALIGN_LEFT},
     {.shade = C1, .size = 14, .text = C0, .align = DEFAULT},
     {.shade = C1, .size = 14, .text = C0, .align = DEFAULT}},
    // List 1
    {{.top = thick(Grey50), .bottom = thin(Grey50), .left = thin(Grey50), .shade = Grey75},
     {.top = thick(Grey50), .bottom = thin(Grey50), .shade = Grey75, .size = 14, .style = BOLD | ITALIC,
      .text = DarkBrown, .align = ALIGN_RIGHT},
     {.top = thick(Grey50), .bottom = thin(Grey50), .right = thin(Grey50), .shade = Grey75, .size = 14,
      .style = BOLD | ITALIC, .text = DarkBrown, .align = ALIGN_RIGHT},
     {.left = thin(Grey50), .size = 14, .text = Black, .align = ALIGN_LEFT, .band = BAND_LIST1},
     {.size = 14, .text = C1, .align = DEFAULT, .band = BAND_LIST1},
     {.right = thin(Grey50), .size = 14, .text = C1, .align = DEFAULT, .band = BAND_LIST1},
     {.top = thin(Grey50), .bottom = thick(Grey50), .left = thin(Grey50), .shade = C0, .size = 14, .style = BOLD,
      .text = Black, .align = ALIGN_LEFT},
     {.top = thin(Grey50), .bottom = thick(Grey50), .shade = C0, .size = 14, .text = C1, .align = DEFAULT},
     {.top = thin(Grey50), .bottom = thick(Grey50), .right = thin(Grey50), .shade = White, .size = 14, .text = C1,
      .align = DEFAULT}},
    // List 2
    {{.shade = Green50},
     {.shade = Green50, .size = 14, .style = BOLD, .text = White, .align = ALIGN_RIGHT},
     {.shade = Green50, .size = 14, .style = BOLD, .text = White, .align = ALIGN_RIGHT},
     {.size = 14, .text = Black, .align = ALIGN_LEFT, .band = BAND_LIST2},
     {.size = 14, .text = C1, .align = DEFAULT, .band = BAND_LIST2},
     {.size = 14, .text = C1, .align = DEFAULT, .band = BAND_LIST2},
     {.top = thin(Grey50), .bottom = thick(Grey50), .shade = C0, .size = 14, .style = BOLD, .text = Black,
      .align = ALIGN_LEFT},
     {.top = thin(Grey50), .bottom = thick(Grey50), .shade = C0, .size = 14, .text = C1, .align = DEFAULT},
     {.top = thin(Grey50), .bottom = thick(Grey50), .shade = White, .size = 14, .text = C1, .align = DEFAULT}},
    // List 3
    {{.top = thick(Grey75), .bottom = thick(Grey75)},
     {.top = thick(Grey75), .bottom = thick(Grey75), .size = 14, .style = BOLD, .text = Blue50, .align = ALIGN_RIGHT},
     {.top = thick(Grey75), .bottom = thick(Grey75), .size = 14, .style = BOLD, .text = Blue50, .align = ALIGN_RIGHT},
     {.top = thin(Grey75), .bottom = thin(Grey75), .size = 14, .align = DEFAULT},
     {.top = thin(Grey75), .bottom = thin(Grey75), .size = 14, .align = DEFAULT},
     {.top = thin(Grey75), .bottom = thin(Grey75), .size = 14, .align = DEFAULT},
     {.top = thick(Grey75), .bottom = thick(Grey75), .size = 14, .style = ITALIC, .text = Blue50,
      .align = ALIGN_LEFT},
     {.top = thick(Grey75), .bottom = thick(Grey75), .size = 14, .align = DEFAULT},
     {.top = thick(Grey75), .bottom = thick(Grey75), .size = 14, .align = DEFAULT}},
    // 3D Effects 1
    {{.shade = Grey75},
     {.top = thin(C0), .bottom = thin(Grey50), .shade = Grey75, .size = 12, .style = BOLD, .text = Blue50,
      .align = ALIGN_RIGHT},
     {.top = thin(C0), .right = thin(Grey50), .shade = Grey75, .size = 12, .style = BOLD, .text = Blue50,
      .align = ALIGN_RIGHT},
     {.left = thin(White), .right = thin(Grey50), .shade = Grey75, .size = 14, .style = BOLD, .text = C1,
      .align = DEFAULT},
     {.shade = Grey75, .size = 14, .align = DEFAULT},
     {.left = thin(C0), .right = thin(Grey50), .shade = Grey75, .size = 14, .align = DEFAULT},
     {.bottom = thin(Grey50), .left = thin(C0), .shade = Grey75, .size = 14, .style = BOLD, .text = Blue50,
      .align = ALIGN_LEFT},
     {.top = thin(C0), .bottom = thin(Grey50), .shade = Grey75, .size = 14, .text = C1, .align = DEFAULT},
     {.bottom = thin(Grey50), .right = thin(Grey50), .shade = Grey75, .size = 14, .text = C1, .align = DEFAULT}},
    // 3D Effects 2
    {{.shade = Grey75},
     {.bottom = thin(Grey50), .shade = Grey75, .size = 14, .style = BOLD, .text = C1, .align = ALIGN_RIGHT},
     {.bottom = thin(Grey50), .shade = Grey75, .size = 14, .style = BOLD, .text = C1, .align = ALIGN_RIGHT},
     {.shade = Grey75, .size = 14, .text = C1, .align = DEFAULT},
     {.shade = Grey75, .size = 14, .align = DEFAULT, .band = BAND_3D2},
     {.shade = Grey75, .size = 14, .align = DEFAULT, .band = BAND_3D2},
     {.bottom = thin(Grey50), .left = thin(C0), .shade = Grey75, .size = 14, .style = BOLD, .text = C1,
      .align = ALIGN_LEFT},
     {.shade = Grey75, .size = 14, .text = C1, .align = DEFAULT},
     {.shade = Grey75, .size = 14, .text = C1, .align = DEFAULT}},
};
#pragma GCC diagnostic pop

// The position is the format code, so the order must match kApply in ssAutoFormatRange. There is
// one entry more than in kFormats, because "None" has a name and a function but no looks.
const char* const kNames[AUTOFMT_COUNT] = {
    "Simple",       "Classic 1",    "Classic 2",    "Classic 3",  "Accounting 1", "Accounting 2",
    "Accounting 3", "Accounting 4", "Colorful 1",   "Colorful 2", "Colorful 3",   "List 1",
    "List 2",       "List 3",       "3D Effects 1", "3D Effects 2", "None"};

// A fixed index wins over a name. Call this only for a colour that is given, since an empty one
// would pass a null name on to the lookup; side checks the line type first and makeSet checks
// given(). The name is translated before it is looked up.
uint8_t colourIndex(SSX* ctx, Colour c) {
  return uint8_t(c.index >= 0 ? c.index : SSGetColorIndexFromName(ctx, XLT(c.name)));
}

// Lines are stored with their type's thickness; double lines with 1.
BorderSide side(SSX* ctx, const Line& l) {
  // All zeros states "no line here", unlike the 255 in linesOver, which leaves the existing line
  // in place.
  if (!l.type) return BorderSide{0, 0, 0, 0};
  // With colour C1, a thin line gives {1, 1, 1, 0}, a thick one {3, 3, 1, 0} and a double one {5,
  // 1, 1, 0}: type, thickness, colour index, 0.
  return BorderSide{l.type, uint8_t(l.type == THICK ? 3 : 1), colourIndex(ctx, l.colour), 0};
}

// A set that only draws lines over what a part already has: the sides it is not
// given keep theirs (255), and so does the shade.
AttrSet linesOver(SSX* ctx, Line top, Line bottom, Line left, Line right) {
  AttrSet s{};
  s.given = ASET_BORDER;
  // Everything starts as "keep", and only sides with a line type are then replaced. This lets the
  // banding functions draw row lines after the part's own set without wiping its shade.
  for (BorderSide& b : s.border.side) b = BorderSide{255, 255, 255, 255};
  s.border.shade = ShadeRecord{255, 255, 255, 255};
  // The order top, bottom, left, right is the index order of border.side, which makeSet and
  // linesOnTop use as well.
  const Line lines[4] = {top, bottom, left, right};
  for (int i = 0; i < 4; ++i)
    if (lines[i].type) s.border.side[i] = side(ctx, lines[i]);
  return s;
}
// Top and bottom always drawn (a side without a line loses its own), the left one
// when given.
AttrSet linesOnTop(SSX* ctx, Line top, Line bottom, Line left = {}) {
  AttrSet s = linesOver(ctx, top, bottom, left, {});
  // Written again without the type test of linesOver, so a top or bottom passed as NO_LINE ends up
  // as 0 (removed) and not as 255 (kept).
  s.border.side[0] = side(ctx, top);
  s.border.side[1] = side(ctx, bottom);
  return s;
}
// Only the left and the right side that are given.
AttrSet sidesOnTop(SSX* ctx, Line left, Line right) { return linesOver(ctx, {}, {}, left, right); }

// The caller's option numbers reduced to switches. taskUid matters here only as zero or not: when
// set, makeSet replaces the look's font size by 24.
struct Options {
  bool borders, font, shading, align;
  int taskUid;
};

// Turns one look into an attribute set, marking in given just the groups that an enabled option
// and the look both ask for. Lines and shade come as separate arguments because applyPart may
// decide them differently from the plain options. Simple's TOP with all options on yields border,
// font and alignment but no colour, as that look names none.
AttrSet makeSet(SSX* ctx, const Look& look, const Options& o, bool lines, bool shade) {
  AttrSet s{};
  // Lines and shade share the one border group, so either is enough to mark it given. The half
  // that isn't wanted stays zero from the initialisation, not 255 as in linesOver.
  if ((lines && look.hasLines()) || (shade && look.shade.given())) {
    s.given |= ASET_BORDER;
    if (lines) {
      // All four sides are written, including those without a line, so the look describes the
      // complete border of its part and does not add to an earlier one.
      s.border.side[0] = side(ctx, look.top);
      s.border.side[1] = side(ctx, look.bottom);
      s.border.side[2] = side(ctx, look.left);
      s.border.side[3] = side(ctx, look.right);
    }
    if (shade && look.shade.given()) s.border.shade = ShadeRecord{8, colourIndex(ctx, look.shade), 0, 0};
  }
  if (o.font && look.size) {
    s.given |= ASET_FONT;
    int face = 0;
    // Face 0 is kept for looks with defaultFace, which in the table are the bottom middle and
    // bottom right of Classic 1. The others look Helvetica up in the document's own face table, so
    // the index can differ between documents.
    if (!look.defaultFace) face = SSGetFaceIndexFromName(ctx, &ctx->doc->faceTable, "Helvetica");
    s.font = FontRecord{uint8_t(face), uint8_t(o.taskUid ? 24 : look.size), look.style, 0};
    if (look.text.given()) {
      // The text colour hangs on the font option: with fonts off, a format that shades its cells
      // dark leaves the text colour as it was.
      s.given |= ASET_COLOR;
      s.color = colourIndex(ctx, look.text);
    }
  }
  if (o.align && look.align != NO_ALIGN) {
    s.given |= ASET_ALIGN;
    // The horizontal value sits above the low three bits: ALIGN_RIGHT gives 2 << 3 | 3 = 19,
    // CENTRE gives 27 and DEFAULT gives 3.
    s.align = uint8_t(look.align << 3 | 3);   // bottom, no word wrap
  }
  return s;
}

// Applies a set to some rows of a part, keeping the part's columns and sheets. A set with nothing
// given is dropped here, so callers need not check whether the options left anything to do.
void applyRows(SSX* ctx, const Rng& part, int row1, int row2, const AttrSet& set) {
  Rng r = part;
  r.row1 = row1;
  r.row2 = row2;
  if (set.given) ssSetRngAllAttrs(ctx, &r, &set);
}

// List 1 bands single rows, List 2 pairs of rows, in a shade over the part's set.
void bandRows(SSX* ctx, const Rng& part, AttrSet set, int rowsPerBand, Colour first) {
  // The middle looks of the lists name no shade, and may have no lines either, so the border group
  // may still be unmarked. Without this bit the band shade would not count as given. The set is a
  // by-value copy, so the caller's stays unchanged.
  set.given |= ASET_BORDER;
  for (int row = part.row1; row <= part.row2; ++row) {
    // Bands count from the part's first row, not from the sheet's. With two rows per band and row1
    // = 5, rows 5 and 6 get the first colour, 7 and 8 White, and 9 the first again. The left,
    // interior and right parts start on the same row, so their bands line up.
    const Colour c = ((row - part.row1) / rowsPerBand) % 2 == 0 ? first : White;
    set.border.shade = ShadeRecord{8, colourIndex(ctx, c), 0, 0};
    applyRows(ctx, part, row, row, set);
  }
}

}  // namespace

// applyPart passes the shading option as banding. With it off the part is set in one call; with it
// on there is one call per row, each carrying the whole set plus that row's shade.
void ssSetRngAllAttrsForList1(SSX* ctx, const Rng* range, const AttrSet* set, int banding) {
  if (banding) bandRows(ctx, *range, *set, 1, Grey75);
  else applyRows(ctx, *range, range->row1, range->row2, *set);
}

// Differs from List 1 in the band height of two rows and in the first colour. A part with an odd
// number of rows ends in a band of a single row.
void ssSetRngAllAttrsForList2(SSX* ctx, const Rng* range, const AttrSet* set, int banding) {
  if (banding) bandRows(ctx, *range, *set, 2, Green95);
  else applyRows(ctx, *range, range->row1, range->row2, *set);
}

void ssSetRngAllAttrs3DEffects2(SSX* ctx, const Rng* range, const AttrSet* set, int banding, int firstColumn) {
  const Rng& part = *range;
  // The base set must go first: it writes all four sides when it has a border group, so applied
  // later it would replace the row lines drawn below.
  applyRows(ctx, part, part.row1, part.row2, *set);
  if (!banding) return;
  for (int row = part.row1; row <= part.row2; ++row) {
    const bool even = (row - part.row1) % 2 == 0;
    // Rows alternate between a Grey50 top with a White bottom and the reverse, so the two lines
    // that meet between neighbouring rows have the same colour: White below the first row, Grey50
    // below the second.
    applyRows(ctx, part, row, row, even ? linesOnTop(ctx, thin(Grey50), thin(White)) : linesOnTop(ctx, thin(White), thin(Grey50)));
  }
  // applyPart asks for this only for the interior. The second pass repeats the row lines on the
  // leftmost column and adds a Grey50 left line on the first, third, fifth row and so on.
  if (!firstColumn) return;
  Rng column = part;
  column.col2 = column.col1;
  for (int row = part.row1; row <= part.row2; ++row) {
    const bool even = (row - part.row1) % 2 == 0;
    applyRows(ctx, column, row, row,
              even ? linesOnTop(ctx, thin(Grey50), thin(White), thin(Grey50)) : linesOnTop(ctx, thin(White), thin(Grey50)));
  }
}

void ssSetRngAllAttrs3DEffects1(SSX* ctx, const Rng* range, const AttrSet* set, int banding) {
  const Rng& r = *range;
  applyRows(ctx, r, r.row1, r.row2, *set);
  if (!banding) return;
  // A raised frame: light above and to the left, shadow below and to the right.
  const AttrSet above = linesOver(ctx, thin(Grey50), {}, {}, {}), below = linesOver(ctx, {}, thin(C0), {}, {});
  applyRows(ctx, r, r.row1, r.row1, above);
  applyRows(ctx, r, r.row2, r.row2, below);
  Rng first = r, last = r;
  first.col2 = first.col1;
  last.col1 = last.col2;
  applyRows(ctx, first, r.row1, r.row2, sidesOnTop(ctx, thin(Grey50), {}));
  applyRows(ctx, last, r.row1, r.row2, sidesOnTop(ctx, {}, thin(C0)));
}

namespace {

// Applies one look to one part: the options are adjusted for a few format and part pairs, makeSet
// builds the set, and the look's band picks the function that writes it. The code indexes
// kFormats, so AUTOFMT_NONE must not get here; it has its own function.
void applyPart(SSX* ctx, int code, int part, const Rng& r, const Options& o) {
  const Look& look = kFormats[code][part];
  bool lines = o.borders, shade = o.shading;
  const bool accounting = code >= AUTOFMT_ACCOUNTING1 && code <= AUTOFMT_ACCOUNTING3;
  // In Accounting 1 to 3 the bottom middle part gets its lines when either borders or shading is
  // on. The bottom corners follow the borders option alone.
  if (part == BOTTOM && accounting) lines = o.borders || o.shading;
  // In Colorful 1 and 2 the bottom middle part is shaded only when borders are on as well; the
  // other parts need just the shading option.
  if (part == BOTTOM && (code == AUTOFMT_COLORFUL1 || code == AUTOFMT_COLORFUL2)) shade = o.borders && o.shading;
  const AttrSet set = makeSet(ctx, look, o, lines, shade);
  // List banding is a matter of shade and follows the shading option, while 3D Effects 2 banding
  // consists of lines and follows borders. With the option off, these functions still apply the
  // plain set.
  if (look.band == BAND_LIST1) ssSetRngAllAttrsForList1(ctx, &r, &set, o.shading);
  else if (look.band == BAND_LIST2) ssSetRngAllAttrsForList2(ctx, &r, &set, o.shading);
  else if (look.band == BAND_3D2) ssSetRngAllAttrs3DEffects2(ctx, &r, &set, o.borders, part == INTERIOR);
  else applyRows(ctx, r, r.row1, r.row2, set);
}

}  // namespace

// Cuts a range into a 3 by 3 grid of corners, edges and interior, in the order of Part. For rows 1
// to 5 and columns 1 to 4, TOP is row 1, columns 2 to 3, INTERIOR is rows 2 to 4, columns 2 to 3,
// and BOTTOM_RIGHT is row 5, column 4. Parts that don't exist have col1 = -1, which callers must
// test before use.
void ssBreakRngInParts(SSX*, const Rng* range, Rng parts[9], int taskUid) {
  Rng r = *range;
  // With a task uid the outermost row and column on each side are left out. A range of two rows
  // then has rows = 0, so all nine parts come out as missing.
  if (taskUid) {
    ++r.row1;
    --r.row2;
    ++r.col1;
    --r.col2;
  }
  const int rows = r.row2 - r.row1 + 1, cols = r.col2 - r.col1 + 1;
  // Row bands: first, middle, last; column bands the same.
  const int rowFrom[3] = {r.row1, r.row1 + 1, r.row2}, rowTo[3] = {r.row1, r.row2 - 1, r.row2};
  const int colFrom[3] = {r.col1, r.col1 + 1, r.col2}, colTo[3] = {r.col1, r.col2 - 1, r.col2};
  // The first band takes precedence, then the last, then the middle. A single row is formatted as
  // a top row, two rows as top and bottom, and a middle exists from three on. For two rows the
  // middle bounds would be reversed (row1 + 1 to row2 - 1), so it must be marked as missing.
  const bool rowBand[3] = {rows >= 1, rows >= 3, rows >= 2}, colBand[3] = {cols >= 1, cols >= 3, cols >= 2};
  for (int rb = 0; rb < 3; ++rb)
    for (int cb = 0; cb < 3; ++cb) {
      Rng& p = parts[rb * 3 + cb];
      // Both sheet fields take the range's first sheet, so the parts lie on that sheet even when
      // the range names another as its last.
      p = Rng{rowFrom[rb], rowTo[rb], int16_t(colFrom[cb]), r.sheet1, int16_t(colTo[cb]), r.sheet1};
      if (!rowBand[rb] || !colBand[cb]) p.col1 = -1;
    }
}

namespace {

// The common body of the named formats. The parts don't overlap, so each cell gets the look of
// exactly one part. The result is always 1, also when no part exists or no option is on.
int applyFormat(SSX* ctx, int code, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid) {
  Rng parts[9];
  ssBreakRngInParts(ctx, range, parts, taskUid);
  const Options o{options[AUTOFMT_OPT_BORDERS] != 0, options[AUTOFMT_OPT_FONT] != 0,
                  options[AUTOFMT_OPT_SHADING] != 0, options[AUTOFMT_OPT_ALIGN] != 0, taskUid};
  for (int p = 0; p < 9; ++p)
    if (parts[p].col1 >= 0) applyPart(ctx, code, p, parts[p], o);
  return 1;
}

}  // namespace

// Each use defines one public function that differs only in its code. Pasting a name such as
// 3DEffects1 works although it starts with a digit, because only the joined name has to be a valid
// identifier.
#define KV_AUTOFORMAT(name, code)                                                    \
  int ssAutoFormatFor##name(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid) { \
    return applyFormat(ctx, code, range, options, taskUid);                          \
  }
KV_AUTOFORMAT(Simple, AUTOFMT_SIMPLE)
KV_AUTOFORMAT(Classic1, AUTOFMT_CLASSIC1)
KV_AUTOFORMAT(Classic2, AUTOFMT_CLASSIC2)
KV_AUTOFORMAT(Classic3, AUTOFMT_CLASSIC3)
KV_AUTOFORMAT(Accounting1, AUTOFMT_ACCOUNTING1)
KV_AUTOFORMAT(Accounting2, AUTOFMT_ACCOUNTING2)
KV_AUTOFORMAT(Accounting3, AUTOFMT_ACCOUNTING3)
KV_AUTOFORMAT(Accounting4, AUTOFMT_ACCOUNTING4)
KV_AUTOFORMAT(Colorful1, AUTOFMT_COLORFUL1)
KV_AUTOFORMAT(Colorful2, AUTOFMT_COLORFUL2)
KV_AUTOFORMAT(Colorful3, AUTOFMT_COLORFUL3)
KV_AUTOFORMAT(List1, AUTOFMT_LIST1)
KV_AUTOFORMAT(List2, AUTOFMT_LIST2)
KV_AUTOFORMAT(List3, AUTOFMT_LIST3)
KV_AUTOFORMAT(3DEffects1, AUTOFMT_3DEFFECTS1)
KV_AUTOFORMAT(3DEffects2, AUTOFMT_3DEFFECTS2)
#undef KV_AUTOFORMAT

// "None": the range's formats cleared, or with a task uid large type alone.
int ssAutoFormatForNone(SSX* ctx, const Rng* range, const int*, int taskUid) {
  // The options are ignored in both cases. The task uid chooses between clearing the whole range
  // and keeping its formats while enlarging the type.
  if (!taskUid) {
    ssClearRangeFormats(ctx, range);
    return 1;
  }
  Rng parts[9];
  // The nine parts all get the same set here; the split serves to leave out the outer rows and
  // columns, as for the other formats.
  ssBreakRngInParts(ctx, range, parts, taskUid);
  AttrSet s{};
  s.given = ASET_FONT;
  s.font = FontRecord{0, 24, PLAIN, 0};
  for (int p = 0; p < 9; ++p)
    if (parts[p].col1 >= 0) ssSetRngAllAttrs(ctx, &parts[p], &s);
  return 1;
}

void ssAutoFormatRange(SSX* ctx, const Rng* range, int code, const int options[AUTOFMT_OPTIONS], int taskUid) {
  using Apply = int (*)(SSX*, const Rng*, const int*, int);
  // Indexed by format code, so the order must follow the AUTOFMT_ constants and agree with kNames.
  // A new format needs an entry in both, plus its looks in kFormats.
  static constexpr Apply kApply[AUTOFMT_COUNT] = {
      ssAutoFormatForSimple,      ssAutoFormatForClassic1,    ssAutoFormatForClassic2,
      ssAutoFormatForClassic3,    ssAutoFormatForAccounting1, ssAutoFormatForAccounting2,
      ssAutoFormatForAccounting3, ssAutoFormatForAccounting4, ssAutoFormatForColorful1,
      ssAutoFormatForColorful2,   ssAutoFormatForColorful3,   ssAutoFormatForList1,
      ssAutoFormatForList2,       ssAutoFormatForList3,       ssAutoFormatFor3DEffects1,
      ssAutoFormatFor3DEffects2,  ssAutoFormatForNone};
  // The code can come straight from a script argument, so it is limited before it indexes the
  // table. An unknown code such as -1 gives Simple, not an error.
  if (code < 0 || code >= AUTOFMT_COUNT) code = AUTOFMT_SIMPLE;
  kApply[code](ctx, range, options, taskUid);
}

// A name's position in the array is the code that ssAutoFormatSS accepts as its third argument, so
// callers can pass on the index of the chosen name.
KelData ssGetAutoFormatStrings() {
  KelData names = KvMakeArray(AUTOFMT_COUNT);
  for (int i = 0; i < AUTOFMT_COUNT; ++i) names = KvWriteArray(names, i, KvMakeStrData(-1, XLT(kNames[i])));
  return names;
}

namespace {

// The first range of a range list ("A1..B3,C:D4"): the whole text when it is one
// range or cell, else its first item.
bool firstRangeOf(SSX* ctx, const char* text, Rng* range) {
  // A lone cell such as B2 is accepted as well as a range; the cell parser is tried only when the
  // range parser refuses the text.
  auto one = [&](const std::string& t) { return PrsRange(ctx, t.c_str(), range) || PrsCell(ctx, t.c_str(), range); };
  const std::string all = text;
  // The whole text is tried before it is cut at the first comma. When "A1..B3,C:D4" does not parse
  // as one range, "A1..B3" is tried and the rest is ignored.
  return one(all) || (all.find(',') != std::string::npos && one(all.substr(0, all.find(','))));
}

}  // namespace

// The arguments are task uid, range text, format code and then one number per option. The result
// is a message string for a missing or unreadable range and 0 otherwise. Arguments that are not an
// array count as none and so end in the message.
KelData ssAutoFormatSS(SSX* ctx, KelData args) {
  const int n = KvIsArray(args) ? KvArraySize(args) : 0;
  const int uid = n > 0 && KvIsNumber(KvArrayElement(args, 0)) ? KvIntFromArray(args, 0) : 0;
  // A positive uid selects the sheet object of that task as the one to format; otherwise the
  // caller's own is used.
  SSX* target = uid > 0 ? KvGetSSTaskInfo(uid) : ctx;
  const char* text = n > 1 ? KvStrPtrFromArray(args, 1) : nullptr;
  Rng range{};
  // This return comes before the document is marked as modified and before undo starts, so a bad
  // range leaves neither a change mark nor an open undo step.
  if (!text || !firstRangeOf(ctx, text, &range)) return KvMakeStrData(-1, XLT("Invalid range passed"));
  const int code = n > 2 ? KvIntFromArray(args, 2) : AUTOFMT_SIMPLE;
  int options[AUTOFMT_OPTIONS] = {};
  // Options that are left out are off. A call with only a uid of 0 and a range therefore picks
  // Simple with everything off, and no cell attribute is set.
  for (int i = 0; i < AUTOFMT_OPTIONS; ++i) options[i] = 3 + i < n ? KvIntFromArray(args, 3 + i) : 0;
  ctx->doc->modified = 1;
  UndoStart(ctx, 11);
  // The uid is passed on as 0 or 1, which is enough since the formatting code only tests it for
  // zero. A task without a sheet object is skipped, but UndoEnd still runs to match UndoStart.
  if (target) ssAutoFormatRange(target, &range, code, options, uid > 0);
  UndoEnd(ctx);
  return 0;
}

// Entry point by sub-code: 1 lists the format names, 2 applies a format. Other codes return 0, the
// same value as a successful 2.
KelData SSKelAutoFormatUtils(SSX* ctx, int subCode, KelData args) {
  switch (subCode) {
    case 1: return ssGetAutoFormatStrings();
    case 2: return ssAutoFormatSS(ctx, args);
    default: return 0;
  }
}
