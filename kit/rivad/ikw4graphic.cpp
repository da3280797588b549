// Embedded graphics documents of the Dedir-format reader. A graphics document is
// read twice: a pre-scan finds its picture, measures the drawing and writes the
// frame; the second pass turns every object into VIF graphic objects with its
// coordinates made relative to the frame. This file holds the structure (base
// tokens, header lines, sessions, attribute lines, coordinates), the attribute
// values with the line, fill and text properties they give, colour maps and
// fonts, and the text objects.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "ikw4.h"
#include "ikw4gr.h"
#include "vdio.h"
#include "vdkit.h"
#include "vdunits.h"
#include "vif.h"
#include "vifrec.h"

// Attributes in force for the object being read. A value set by a session or an earlier object
// stays until another line changes it: between objects only the position and the point lists are
// reset.
Kw4GrAttrs kwGr;
// Slots follow the attribute numbers 1 to 4 less one: points in slots 0 and 2, and the control
// points that go with them in the slot after each.
Kw4Points kwPoints[4];
// Maps in the order they were read; the object's colorMap number is an index into this vector, so
// a map must not be left out or moved.
std::vector<Kw4ColorMap> kwColorMaps;

namespace {

// The position of a name here is its BaseToken value, so a new name goes into both lists at the
// same place.
constexpr const char* const BaseTokens[] = {
    "PICTURE", "END PICTURE", "COLORMAP", "SESSION", "EPS", "CHART", "LAYERS", "CBACK", "FILLNAMES",
    "FONTS", "GRAD", "STYS", "HDRFTR", "PART", "MASK", "END", "FONT",
};
// BT_COUNT has to stay last, since it serves as the length of the table when a word is looked up.
enum BaseToken : int {
  BT_PICTURE, BT_END_PICTURE, BT_COLORMAP, BT_SESSION, BT_EPS, BT_CHART, BT_LAYERS, BT_CBACK, BT_FILLNAMES,
  BT_FONTS, BT_GRAD, BT_STYS, BT_HDRFTR, BT_PART, BT_MASK, BT_END, BT_FONT, BT_COUNT,
};

// Runs parallel to GrCommand. "END .GRP" is the one entry without a leading dot, and objectLine
// relies on that to leave it out of its search.
constexpr const char* const GrCommandList[] = {
    ".TXT", ".STR", ".LINE", ".RECT", ".RPOL", ".POL", ".ELL", ".STK", ".IMG", ".GRP", ".INS", ".TMP",
    "END .GRP", ".VOID",
};
// The number of the current object is kept in gp.kind while its lines are read, which is how the
// attribute reader knows a group or an image.
enum GrCommand : int {
  GC_TXT, GC_STR, GC_LINE, GC_RECT, GC_RPOL, GC_POL, GC_ELL, GC_STK, GC_IMG, GC_GRP, GC_INS, GC_TMP,
  GC_END_GRP, GC_VOID, GC_COUNT,
};

// Line style -> LINEPROP.
constexpr uint8_t kwLineStyle[7] = {8, 9, 18, 20, 23, 22, 10};
// Pattern number -> PATTERN, XFPATTRN.
constexpr uint8_t kwPatternID[26][2] = {
    {0, 13}, {10, 32}, {9, 33}, {11, 34}, {8, 43}, {17, 0}, {5, 21}, {6, 19}, {11, 15}, {2, 23},
    {1, 25}, {9, 16}, {11, 16}, {8, 39}, {11, 40}, {10, 32}, {9, 36}, {15, 38}, {7, 28}, {8, 17},
    {7, 27}, {11, 17}, {9, 41}, {10, 42}, {11, 35}, {8, 29},
};

constexpr int kTagMax = 1024;
constexpr int kNestMax = 4;

// Working state shared by the pre-scan and the second pass. Most of it belongs to the graphic
// being read and is set up again by Ikw4grInitialize and the scan; groupDepth is put back by
// Ikw4grProcGraphic when a graphic ends.
struct Pass {
  // Zero means that no such place is known. In the second pass a picPos other than zero is a jump
  // still to be made by Ikw4grProcLoop.
  long picPos = 0, sessPos = 0;
  bool inPicture = false;
  int groupDepth = 0;
  // stringMode lets the attribute reader go on through a .STR line; stringFlag says that the .STR
  // has been met, so the next quoted literal is its text; anotherString says that the reader
  // stopped in front of one more .STR.
  bool stringMode = false, anotherString = false, stringFlag = false;
  int kind = -1;  // the current object (GrCommand), -1 none
  // Raised by Ikw4grParseAttrs for a word it does not know and not lowered there, so a caller that
  // tests it has to clear it first.
  bool notAttr = false;
  // Stays false when the scan gives up before the frame, and then no closing controls are written
  // either.
  bool frameWritten = false;
  char tag[kTagMax + 1] = "";
  uint32_t nest[kNestMax] = {};
  int nestDepth = 0;
};
Pass gp;
bool refusedVersion = false;  // the graphic's version line was refused
// Font names in the order read; the FONT attribute is an index into this list.
std::vector<std::string> kwFonts;

// The name of a point list.
constexpr const char* const kListNames[4] = {"PNTS", "CTLS", "T_PNTS", "T_CTLS"};

bool lineEnd(int c) { return c == '\n' || c == '\r'; }
// The rest of the line, unless the value just read took its line end.
void restOfLine() {
  if (!lineEnd(Ikw4Prev(1))) Ikw4SkipLine();
}

// Blanks and tabs, not line ends.
void skipBlanks() {
  while (!Ikw4AtEnd() && (Ikw4Peek() == ' ' || Ikw4Peek() == '\t')) Ikw4Get();
}

// A word of the graphics format into NameBuf: up to white space or one of
// < ( " >; "END" joins the word after it ("END PICTURE", "END .GRP").
void grWord() {
  skipBlanks();
  int n = 0;
  for (;;) {
    // A word longer than kKw4NameMax is cut there, and its remaining characters stay in the input.
    while (n < kKw4NameMax && !Ikw4AtEnd()) {
      int c = Ikw4Peek();
      // Byte 26 ends the word only once IRead has passed ILast; before that it is taken as an
      // ordinary character.
      if (c == 26 && IRead > ILast) break;
      if (Ikw4Space(c) || c == '<' || c == '(' || c == '"' || c == '>') break;
      NameBuf[n++] = char(Ikw4Get());
    }
    // This can hold only once, because the blank added below makes n four. "END" and "PICTURE"
    // with several blanks between them still come out with one, as the tables spell it, while an
    // "END" alone on its line stays as it is.
    if (n == 3 && memcmp(NameBuf, "END", 3) == 0 && Ikw4Peek() == ' ') {
      Ikw4Get();
      skipBlanks();
      int c = Ikw4Peek();
      if (!lineEnd(c) && c != 26) {
        NameBuf[n++] = ' ';
        continue;
      }
    }
    break;
  }
  NameBuf[n] = 0;
}

// Gives the index of the word in NameBuf within the table, so it has to run before another read
// overwrites NameBuf. A negative result means the word was not found.
int lookup(const char* const* table, int count) { return Ikw4CheckName(table, count); }

int32_t grLong() { return Ikw4GetLong(); }
// A coordinate, size or distance of the drawing, held to the range of lengths so
// that an origin, a margin and an offset can be added to it.
int32_t grLength() { return Ikw4GetLength(); }

// Moves past the next ">" of a value group.
void pastClose() {
  while (!Ikw4AtEnd()) {
    int c = Ikw4Get();
    if (c == '>' || (c == 26 && Done)) break;
    // The line end is put back, so a group without its ">" costs no more than the rest of its own
    // line.
    if (lineEnd(c)) {
      Ikw4Back();
      break;
    }
  }
}

// A value group "<a b ...>" of n 32-bit values, the input moved past its ">".
void valueGroup(int32_t* v, int n) {
  Ikw4grFindNextValues();
  for (int i = 0; i < n; ++i) v[i] = grLength();
  pastClose();
}

int32_t Ikw4grAdjustHoriz(int32_t v, int mode);
int32_t Ikw4grAdjustVert(int32_t v, int mode);

// OFF gives 0, ON gives 1 and a number gives itself; any other word gives -1. The text properties
// test these values against zero, so -1 counts as switched on.
int32_t flag() {
  grWord();
  if (strcmp(NameBuf, "OFF") == 0) return 0;
  if (strcmp(NameBuf, "ON") == 0) return 1;
  if ((NameBuf[0] >= '0' && NameBuf[0] <= '9') || (NameBuf[0] == '-' && NameBuf[1])) return atoi(NameBuf);
  return -1;
}

// LEFT, RIGHT, CENTER and JUSTIFIED give 0 to 3 for the horizontal case, and an unknown word gives
// -1, which fillParaRecord turns into 0.
int justOf(bool vertical) {
  static constexpr const char* const names[] = {"LEFT", "RIGHT", "CENTER", "JUSTIFIED", "TOP", "BOTTOM", "BASELINE"};
  grWord();
  for (int i = 0; i < 7; ++i)
    if (strcmp(NameBuf, names[i]) == 0) return vertical && i == 2 ? 6 : i;
  return -1;
}

// The third number, kind, decides how value is read later: with 5 it is a tint that xPattern and
// tintPattern sort into steps, with 0 it is a row of kwPatternID.
void readFill(Kw4GrFill* f) {
  Ikw4grFindNextValues();
  f->fg = Ikw4GetInteger();
  f->bg = Ikw4GetInteger();
  f->kind = Ikw4GetInteger();
  f->value = Ikw4GetInteger();
  f->fifth = Ikw4GetInteger();
  f->extra[0] = grLong();
  f->extra[1] = grLong();
  if (Ikw4Peek() == '>' || Ikw4Peek() == ')') Ikw4Get();
}

// ---- coordinates --------------------------------------------------------------

// A length times the frame's scale, which a frame of a tiny natural size makes
// large: held to the range of lengths (no number, 0).
int32_t scaled(float scale, int32_t v) {
  // Fractions are cut towards zero: 0.5 times 1001 gives 500, and 0.5 times -1001 gives -500. The
  // clamp keeps the conversion to 32 bits in range, and the test of d against itself catches a
  // value that is not a number.
  const double d = std::trunc(double(scale * float(v)));
  return d != d ? 0 : int32_t(std::clamp(d, -double(kKw4MaxLength), double(kKw4MaxLength)));
}

// Mode 3 makes a position relative to the drawing's origin, mode 1 places a point of the current
// object in the frame, and other modes only scale a size. With origin 1000, margin 990, scale 1
// and no offset, an object at 1500 gets atX 500; its point at 20 becomes 520 + 1000 - 990 = 530,
// which is 1520 measured from the margin.
int32_t Ikw4grAdjustHoriz(int32_t v, int mode) {
  // The origin and margins come out of the pre-scan, so while it runs values stay in the drawing's
  // own units.
  if (kwIs(KWS_GR_PRESCAN)) return v;
  const Kw4Frame& f = kw4Frame;
  if (mode == 3) return v - f.originX;
  if (mode == 1) return scaled(f.xScale, v + kwGr.atX) + f.originX - f.xOffset - f.marginX;
  return scaled(f.xScale, v);
}
// The vertical twin of Ikw4grAdjustHoriz; a change to the arithmetic of one is needed in the
// other, or drawings shift along one axis.
int32_t Ikw4grAdjustVert(int32_t v, int mode) {
  if (kwIs(KWS_GR_PRESCAN)) return v;
  const Kw4Frame& f = kw4Frame;
  if (mode == 3) return v - f.originY;
  if (mode == 1) return scaled(f.yScale, v + kwGr.atY) + f.originY - f.yOffset - f.marginY;
  return scaled(f.yScale, v);
}

// One "(x, y)" coordinate.
bool Ikw4grReadNextCoord(Kw4Point* p, int mode) {
  skipBlanks();
  if (Ikw4Peek() != '(') return false;
  Ikw4Get();
  int32_t x = grLength();
  int32_t y = grLength();
  if (Ikw4Peek() == ')') Ikw4Get();
  int m = mode == 3 ? 3 : 1;
  p->x = Ikw4grAdjustHoriz(x, m);
  p->y = Ikw4grAdjustVert(y, m);
  if (mode != 3) {
    skipBlanks();
    // A list name repeated straight after a point is swallowed, so the caller finds the next "("
    // and the list goes on.
    if (Ikw4At("PNTS")) grWord();
  }
  return true;
}

// Appends a point to a list; a point that cannot be stored records error 22.
bool Ikw4grAddCoordToList(Kw4Points& list, const Kw4Point& p) {
  try {
    list.push_back(p);
  } catch (const std::bad_alloc&) {
    ReportError(VD_ERR_MEMORY);
    return false;
  }
  return true;
}

// kind runs from 1 to 4 and picks the slot kind - 1. Points are added to the object's AT as they
// are read, so outside the pre-scan the AT line has to come before them.
void Ikw4grReadPts(int kind) {
  Kw4Points& l = kwPoints[kind - 1];
  Kw4Point p;
  while (!Ikw4PastEnd()) {
    // Kept from before the blanks and the line end: if the next line does not begin with "(", the
    // input returns here and that line is left whole for the attribute reader.
    long at = Itell();
    skipBlanks();
    // A list may go on over the next lines.
    if (lineEnd(Ikw4Peek())) {
      Ikw4SkipWhite();
      if (Ikw4Peek() != '(') {
        Ikw4Seek(at);
        break;
      }
    }
    if (!Ikw4grReadNextCoord(&p, 1) || !Ikw4grAddCoordToList(l, p)) break;
  }
}

// ---- blocks, headers, sessions ------------------------------------------------

// From the next line on, lines up to the one that begins with "END " + token
// (nested blocks of the same token inside); without it the input goes back to
// the block's first line.
void skipBlock(const char* token) {
  char marker[kKw4StrSize + 4];
  snprintf(marker, sizeof marker, "END %s", token);
  Ikw4SkipLine();
  long first = Itell();
  int depth = 0;
  while (!Ikw4AtEnd() && kwIs(KWS_IN_GRAPHIC)) {
    Ikw4SkipWhite();
    if (Ikw4PastEnd()) break;
    if (Ikw4Peek() == '*') {
      Ikw4grReadPelluma();
      continue;
    }
    // Tested before the token itself. An end marker at depth 0 closes the block that was asked
    // for; at a greater depth it closes an inner one.
    if (Ikw4At(marker)) {
      Ikw4SkipLine();
      if (depth == 0) return;
      --depth;
      continue;
    }
    if (Ikw4At(token)) ++depth;
    Ikw4SkipLine();
  }
  // No end marker was found, so the block is not dropped: its lines are read again as ordinary
  // input. A graphics end met on the way may have cleared KWS_IN_GRAPHIC, so the flag is set
  // again.
  Done = 0;
  Ikw4Seek(first);
  kwSet(KWS_IN_GRAPHIC);
}

// Returns the position just behind the word PICTURE, or 0 if there is none before the graphics end
// or a data or object tag of the document. The input is left where the search stopped, so a caller
// that gets 0 has to seek back itself if it needs the old place.
long Ikw4grSkipToPIC() {
  while (!Ikw4AtEnd() && !ErrType) {
    Ikw4SkipWhite();
    if (Ikw4PastEnd()) break;
    if (Ikw4At("PICTURE")) {
      grWord();
      return Itell();
    }
    if (Ikw4At("*END GRAPHICS") || Ikw4At("<end_data") || Ikw4At("<object") || Ikw4At("<start_data "))
      return 0;
    Ikw4SkipLine();
  }
  return 0;
}

void Ikw4grReadSession() {
  // Noted so that the second pass can start here. The attributes are set back to their defaults
  // after the pre-scan, and the session's values must be read once more to apply to the objects.
  gp.sessPos = Itell();
  Ikw4SkipLine();
  while (!Ikw4AtEnd() && kwIs(KWS_IN_GRAPHIC)) {
    Ikw4SkipWhite();
    if (Ikw4PastEnd()) break;
    if (Ikw4Peek() == '*') {
      Ikw4grReadPelluma();
      continue;
    }
    grWord();
    if (strcmp(NameBuf, "END SESSION") == 0) {
      Ikw4SkipLine();
      return;
    }
    long at = Itell();
    if (strcmp(NameBuf, "IMAGE_FMT") == 0)
      kwGr.imageFmt = Ikw4GetInteger();
    else if (NameBuf[0] && strcmp(NameBuf, "UNITS") != 0 && strcmp(NameBuf, "L_WIDTHS") != 0)
      Ikw4grParseAttrs(0, at);
    // The word reader stops at once on characters such as "<" or a quote; taking one character
    // keeps the loop moving.
    if (!NameBuf[0]) Ikw4Get();
    restOfLine();
  }
}

// Collects quoted names up to END FONT. Lines that do not begin with a quote are skipped and take
// no number in the list.
void Ikw4grReadFonts() {
  Ikw4SkipWhite();
  while (!Ikw4AtEnd() && kwIs(KWS_IN_GRAPHIC)) {
    Ikw4SkipWhite();
    if (Ikw4PastEnd() || Ikw4At("END FONT")) break;
    if (Ikw4Peek() != '"') {
      Ikw4SkipLine();
      continue;
    }
    Ikw4GetLitString();
    kwFonts.emplace_back(NameBuf);
  }
  Ikw4SkipLine();
}

// Serves both passes for lines that begin with a capital letter. The start of the line is kept
// because several cases have to read the line again or hand its position on.
void Ikw4grReadBaseToken() {
  long lineAt = Itell();
  grWord();
  char token[kKw4StrSize];
  // The readers called below reuse NameBuf, while the block skipping still needs the word
  // afterwards.
  Ikw4CopyName(token, NameBuf);
  // The word reader joins "END" to the word after it: a group's end line comes
  // here as one word.
  const int k = strcmp(token, "END .GRP") == 0 ? BT_END : lookup(BaseTokens, BT_COUNT);
  switch (k) {
    case BT_PICTURE:
      // The first PICTURE opens the drawing; one met while a picture is already open is skipped as
      // a block.
      if (!gp.inPicture) {
        gp.inPicture = true;
        Ikw4SkipLine();
        // In the second pass this leaves a jump pending to the place just reached, which
        // Ikw4grProcLoop then makes and clears.
        if (!gp.picPos) gp.picPos = Itell();
      } else {
        skipBlock(token);
      }
      break;
    case BT_END_PICTURE: {
      gp.inPicture = false;
      Ikw4SkipLine();
      // Further pictures in the same graphic go on into the same frame, so the reader moves
      // straight to the next one.
      long pic = Ikw4grSkipToPIC();
      if (!pic) {
        Done = 0;
        Ikw4Seek(lineAt);
        // The graphic has no further picture: its conversion ends here.
        kwClear(KWS_IN_GRAPHIC);
      } else {
        gp.inPicture = true;
        Ikw4SkipLine();
      }
      break;
    }
    case BT_COLORMAP: Ikw4grReadColorMap(); break;
    case BT_SESSION:
      // Back to the start of the line, because Ikw4grReadSession notes its own starting position
      // for the second pass.
      Ikw4Seek(lineAt);
      Ikw4grReadSession();
      break;
    case BT_EPS: Ikw4extProcEPSI(""); break;
    case BT_FONTS: Ikw4SkipLine(); Ikw4grReadFonts(); break;
    case BT_FONT:
      // The same word has two uses: outside a picture it heads a list of font names, inside one it
      // is the attribute that selects a font by number.
      if (!gp.inPicture) {
        Ikw4SkipLine();
        Ikw4grReadFonts();
      } else {
        Ikw4grParseAttrs(0, lineAt);
      }
      break;
    case BT_PART:
      Ikw4SkipWhite();
      Ikw4SkipLitString();
      break;
    case BT_MASK:
      Ikw4SkipLine();
      while (!Ikw4AtEnd()) {
        Ikw4SkipWhite();
        // The mask has no use here; its lines are dropped up to the next line with a dot or an
        // END.
        if (Ikw4PastEnd() || Ikw4Peek() == '.' || Ikw4At("*END") || Ikw4At("END")) break;
        Ikw4SkipLine();
      }
      break;
    case BT_END:
      skipBlanks();
      if (strcmp(token, "END .GRP") == 0) {
        // The pre-scan keeps count of groups but writes nothing, so the closing control belongs to
        // the second pass alone.
        if (!kwIs(KWS_GR_PRESCAN)) PutBControl(GROUPTYP, 0);
        if (gp.groupDepth > 0) --gp.groupDepth;
      } else if (Ikw4At("PICTURE")) {
        grWord();
        gp.inPicture = false;
      }
      break;
    case BT_CHART: case BT_LAYERS: case BT_CBACK: case BT_FILLNAMES: case BT_GRAD: case BT_STYS:
    case BT_HDRFTR:
      skipBlock(token);
      break;
    default:
      // An unlisted word is tried as an attribute first. Only if it is none is it taken for the
      // head of a block, and skipBlock comes back to the following line when there is no matching
      // END.
      gp.notAttr = false;
      Ikw4grParseAttrs(0, lineAt);
      if (gp.notAttr) skipBlock(token);
      break;
  }
}

// ---- the pre-scan -----------------------------------------------------------------

struct Extent {
  int32_t minX = 32000, minY = 32000, maxX = 0, maxY = 0;
};

// The smallest AT position becomes the origin. Points are looked at only while the frame lacks a
// width or a height, since a given size needs no measuring.
void noteObject(Extent& e) {
  if (kwGr.atX < e.minX) e.minX = kwGr.atX;
  if (kwGr.atY < e.minY) e.minY = kwGr.atY;
  if (kw4Frame.width == 0 || kw4Frame.height == 0) {
    const Kw4Points* l = Ikw4grObjPoints(1, nullptr);
    if (l)
      for (const Kw4Point& p : *l) {
        // 50 units are added beyond the outermost point: with points at 100 and 900 the measured
        // width is 950.
        if (p.x + 50 > e.maxX) e.maxX = p.x + 50;
        if (p.y + 50 > e.maxY) e.maxY = p.y + 50;
      }
  }
}

// Whether the line at the read position begins an object, a picture end or a
// group end: where an image's data ends.
bool objectLine() {
  Ikw4SkipWhite();
  if (Ikw4PastEnd() || Ikw4Peek() == '*' || Ikw4At("END ") || Ikw4At("MASK")) return true;
  if (Ikw4Peek() != '.') return false;
  for (const char* name : GrCommandList)
    if (name[0] == '.' && Ikw4At(name)) {
      long at = Itell();
      // A data line may begin with the same letters as a command, so the whole word is read and
      // looked up before it counts. The input goes back in either case.
      grWord();
      bool hit = lookup(GrCommandList, GC_COUNT) >= 0;
      Ikw4Seek(at);
      if (hit) return true;
    }
  return false;
}

// Goes through one object without writing. It has to consume the same lines as the second pass, or
// the scan loses its place among the objects.
void scanObjects(Extent& e) {
  long at = Itell();
  grWord();
  int k = lookup(GrCommandList, GC_COUNT);
  gp.kind = k;
  switch (k) {
    case GC_TXT:
      gp.stringMode = true;
      Ikw4grReadObjSpecs(1);
      // Measured before the further strings are read, because each call of Ikw4grReadObjSpecs sets
      // the position to zero and empties the point lists.
      noteObject(e);
      while (!Ikw4PastEnd() && gp.anotherString) {
        Ikw4SkipWhite();
        grWord();
        Ikw4grReadObjSpecs(1);
      }
      gp.stringMode = false;
      break;
    case GC_STR:
      gp.stringMode = true;
      Ikw4grReadObjSpecs(1);
      gp.stringMode = false;
      break;
    case GC_LINE: case GC_RECT: case GC_RPOL: case GC_POL: case GC_ELL: case GC_STK:
      Ikw4grReadObjSpecs(0);
      noteObject(e);
      break;
    case GC_IMG:
      Ikw4grReadObjSpecs(0);
      noteObject(e);
      Ikw4SkipWhite();
      // EPS data runs to its END EPS line. Other image data has no such mark here and ends at the
      // first line objectLine accepts.
      if (Ikw4At("EPS")) {
        while (!Ikw4AtEnd() && !Ikw4LineAt("END EPS")) Ikw4SkipLine();
        Ikw4SkipLine();
      } else {
        Ikw4SkipLine();
        while (!Ikw4AtEnd() && !objectLine()) Ikw4SkipLine();
      }
      break;
    case GC_GRP:
      Ikw4grReadObjSpecs(0);
      ++gp.groupDepth;
      break;
    case GC_END_GRP:
      if (gp.groupDepth > 0) --gp.groupDepth;
      break;
    case GC_VOID: break;
    default:
      // If not even a word could be read, one character is taken so that the scan moves on.
      if (Itell() == at) Ikw4Get();
      Ikw4SkipLine();
      break;
  }
  // Without this, attribute lines read between objects would still be treated as those of the last
  // one, such as unscaled image sizes.
  gp.kind = -1;
}

// The input ends inside a drawing: a document cut short there, or a drawing
// whose damaged data ran on to the document's end.
void noteDrawingRunsOut() {
  if (documentEnds)
    ReportLoss("A picture's data runs on to the end of the document: what was read of it was written.\n");
  else
    ReportCutSource("inside a picture");
}

// Runs the pre-scan, then sets the origin, margins, frame size and scale from it, writes the frame
// and leaves the input where the second pass begins. If it returns early, gp.frameWritten is still
// false and KWS_IN_GRAPHIC is off, so no object is converted.
void Ikw4grScanObj() {
  Kw4Frame& f = kw4Frame;
  Extent e;
  gp.picPos = gp.sessPos = 0;
  int32_t xOff = f.xOffset, yOff = f.yOffset;
  // Kept because clipMode may be changed below before the scale is worked out, and that step needs
  // the value the frame came with.
  uint8_t clipAtStart = f.clipMode;
  f.xOffset = f.yOffset = 0;
  kwSet(KWS_GR_PRESCAN);
  while (!Ikw4AtEnd() && kwIs(KWS_IN_GRAPHIC)) {
    Ikw4SkipWhite();
    if (Ikw4PastEnd()) break;
    long at = Itell();
    int c = Ikw4Peek();
    if (c >= 'A' && c <= 'Z') {
      Ikw4grReadBaseToken();
    } else if (c == '*') {
      Ikw4grReadPelluma();
    } else if (c == '#') {
      Ikw4SkipLine();
    } else if (!gp.picPos) {
      // Something other than a known token, a "*" line or a "#" line came before the picture was
      // found, so the scan jumps ahead to PICTURE.
      long pic = Ikw4grSkipToPIC();
      if (!pic) {
        kwClear(KWS_IN_GRAPHIC);
      } else {
        gp.picPos = pic;
        gp.inPicture = true;
        Ikw4SkipLine();
      }
    } else {
      scanObjects(e);
    }
    // A line that nothing read (a value cut short) is passed over.
    if (Itell() == at && !Ikw4AtEnd()) Ikw4SkipLine();
  }
  // Has to be worked out here: the flags, Done and the read position it depends on are changed
  // further down.
  const bool cut = Ikw4PastEnd() && !ErrType && kwIs(KWS_IN_GRAPHIC);  // the document ends inside the drawing
  bool noWidth = f.width == 0, noHeight = f.height == 0;
  // One missing size is enough for both to be taken from the measured extent. noWidth and noHeight
  // keep what was missing for the properties written with the frame.
  if (noWidth || noHeight) {
    f.width = e.maxX;
    f.height = e.maxY;
  }
  // A refused version ends the graphic: nothing more is written for it.
  if (!kwIs(KWS_IN_GRAPHIC) && !gp.picPos && !gp.sessPos && refusedVersion) {
    kwClear(KWS_GR_PRESCAN);
    Done = 0;
    return;
  }
  // The end of the graphic, met by the scan, cleared this flag; the second pass goes over the same
  // lines and needs it again.
  kwSet(KWS_IN_GRAPHIC);
  kwClear(KWS_GR_PRESCAN);
  Done = 0;
  f.xOffset = xOff;
  f.yOffset = yOff;
  if (gp.sessPos) {
    // Starting at the session, the reader has yet to meet PICTURE. With inPicture left true, that
    // line would be taken for a nested picture and skipped.
    gp.inPicture = false;
    Ikw4Seek(gp.sessPos);
    gp.picPos = 0;
  } else if (gp.picPos) {
    Ikw4Seek(gp.picPos);
    // With no session the input goes straight behind the PICTURE line, so the picture counts as
    // open already and no jump is left pending.
    gp.inPicture = true;
    gp.picPos = 0;
  } else if (cut && !documentEnds) {
    // Cut before its picture: the drawing is left out and the text goes on.
    kwClear(KWS_IN_GRAPHIC);
    noteDrawingRunsOut();
    return;
  } else {
    kwClear(KWS_IN_GRAPHIC);
    CreateErrMsgFile(9, "Graphic PICTURE segment not found!", OutFileName);
    ReportError(9);
    return;
  }
  // The scan counted groups for itself; the second pass starts again from none.
  gp.groupDepth = 0;
  f.originX = e.minX;
  f.originY = e.minY;
  // Leaves 10 units in front of the outermost object: origin 1000 gives margin 990. An origin of
  // 10 or less is taken off whole, so 8 gives 8.
  f.marginX = f.originX > 10 ? f.originX - 10 : f.originX;
  f.marginY = f.originY > 10 ? f.originY - 10 : f.originY;
  // A frame with an offset of its own is positioned by that offset, so no margin is taken off on
  // that axis.
  if (f.xOffset) f.marginX = 0;
  if (f.yOffset) f.marginY = 0;
  PutSControl(FRAMETYP, gp.tag);
  if (noHeight) PutBControl(FRAMPROP, 7);
  if (noWidth) PutBControl(FRAMPROP, 8);
  // Clipping is dropped when the size was measured from the objects, or when an unshifted frame
  // has exactly the natural size.
  if (noWidth || noHeight ||
      (f.xOffset == 0 && f.yOffset == 0 && f.natWidth && f.natHeight && f.natWidth == f.width &&
       f.natHeight == f.height))
    f.clipMode = 0;
  Ikw4WriteFrameGroup(KWF_GRAPHIC);
  kwSet(KWS_IN_GRAPHIC | KWS_SECT_KNOWN | KWS_PARA_KNOWN | KWS_TEXT_KNOWN);
  // A scale is derived only when none was given, the frame was not clipped at the start, and its
  // size differs from the natural one.
  if (f.xScale == 1.0f && f.yScale == 1.0f && !clipAtStart && (f.natWidth != f.width || f.natHeight != f.height)) {
    // The natural size comes first, then the source size, then the frame's own, which leaves the
    // scale at 1. A natural width of 6000 in a frame 3000 wide gives 0.5.
    int32_t nw = f.natWidth ? f.natWidth : f.srcWidth ? f.srcWidth : f.width;
    int32_t nh = f.natHeight ? f.natHeight : f.srcHeight ? f.srcHeight : f.height;
    if (nw && nw != f.width) f.xScale = float(f.width) / float(nw);
    if (nh && nh != f.height) f.yScale = float(f.height) / float(nh);
  }
  gp.frameWritten = true;
}

// Starting values for attributes the drawing does not name. The size of 180000 is in
// ten-thousandths, so it stands for 18, in step with the line spacing of 18.
void setDefaults() {
  Kw4GrAttrs& a = kwGr;
  a = Kw4GrAttrs{};
  a.backFill = {1, 0, 0, 0, 0, {0, 0}};
  a.lineFill = {1, 2, 5, 1000, 0, {0, 0}};
  a.shadow[0] = 6;
  a.shadow[2] = a.shadow[3] = 15;
  a.thickness = 1;
  int32_t para[8] = {0, 0, 0, 0, 1000, 1, 0, 111};
  memcpy(a.para, para, sizeof para);
  a.vSpace[1] = 250;
  a.size = 180000;
  a.lineSpace = 18;
  a.margins[0] = a.margins[1] = 125;
  a.margins[2] = 250;
  a.margins[3] = 62;
  a.scale = 10000;
  a.fldScale[0] = a.fldScale[1] = 10000;
  a.endAngle = 360;
  a.compression = 2;
  a.encoding = 1;
}

// Prepares a new graphic and runs its pre-scan. Colour maps and fonts are not cleared after the
// scan, because those in front of the session or picture are read only by it. Tables met again
// later are appended, so the numbers of the earlier ones still hold.
void Ikw4grInitialize(const char* tag) {
  gp.frameWritten = false;
  refusedVersion = false;
  snprintf(gp.tag, sizeof gp.tag, "%s", tag);
  kwColorMaps.clear();
  kwFonts.clear();
  for (Kw4Points& l : kwPoints) l.clear();
  kwGr.atX = kwGr.atY = kwGr.grpX = kwGr.grpY = 0;
  kw4Frame.marginX = kw4Frame.marginY = 0;
  gp.stringMode = gp.inPicture = false;
  setDefaults();
  Ikw4grScanObj();
  // The scan leaves the attributes of the last object behind; without this the first object of the
  // second pass would inherit them.
  setDefaults();
}

// ---- properties ---------------------------------------------------------------

int xPattern(int32_t t) {
  static constexpr int16_t from[] = {901, 851, 751, 651, 551, 451, 351, 276, 226, 176, 126, 76, 26};
  for (int i = 0; i < 13; ++i)
    if (t >= from[i]) return i;
  return 13;
}
// The same tint sorted into PATTERN numbers, with limits of its own: 500 reaches 401 and gives 18,
// and under 11 the result is 0.
int tintPattern(int32_t t) {
  static constexpr int16_t from[] = {876, 676, 526, 401, 276, 151, 51, 11};
  static constexpr uint8_t pat[] = {17, 20, 19, 18, 16, 15, 14, 13};
  for (int i = 0; i < 8; ++i)
    if (t >= from[i]) return pat[i];
  return 0;
}
// A number outside 0 to 25 falls back to row 0, whose second value, 13, is the empty pattern.
const uint8_t* patternOf(int32_t v) { return kwPatternID[v >= 0 && v <= 25 ? v : 0]; }

// A colour number outside the map is read as entry 0. The reference points into the current map,
// so it must not be kept while another map is being added to kwColorMaps.
const Kw4MapEntry& mapEntry(int32_t n) { return Ikw4grGetCurColorMap()[n >= 0 && n <= 255 ? n : 0]; }
// Red goes in the lowest byte, then green and blue, with the role in the top byte. Red 255, green
// 128, blue 0 and role 0x81000000 give 0x810080FF.
long rgbOf(const Kw4MapEntry& e, uint32_t role) { return long(e.red | (e.green << 8) | (e.blue << 16) | role); }

// An object counts as unfilled when its tint falls below 26 or its pattern row carries 13. Kinds
// other than 5 and 0 count as filled.
bool emptyFill() {
  const Kw4GrFill& f = kwGr.backFill;
  return (f.kind == 5 && xPattern(f.value) == 13) || (f.kind == 0 && patternOf(f.value)[1] == 13);
}

// ---- text objects -------------------------------------------------------------

void fillParaRecord(Kw4Para* r, bool para) {
  const Kw4GrAttrs& a = kwGr;
  if (para) {
    r->firstIndent = a.para[0];
    r->leftIndent = a.para[1];
    r->rightIndent = a.para[2];
    r->just = uint8_t(a.horJust == 1 ? 1 : a.horJust == 2 ? 2 : a.horJust == 3 ? 3 : 0);
    r->spaceBefore = a.vSpace[0];
    r->spaceAfter = a.vSpace[2];
    r->indentToLevel = 0;
  }
  // The two uses are in different units: a spacing of 18 gives 25 for the paragraph and 250 for
  // the text.
  r->lineSpacing = para ? a.lineSpace * 100 / 72 : a.lineSpace * 1000 / 72;
  r->size = a.size / 10000;
  r->hyphenate = r->pageBreak = 0;
  r->keepWith = r->block = 1;
  r->tabCount = 0;
  // Used when the font number has no entry in the list, as with a drawing that names no fonts.
  const char* face = "Times";
  if (a.font >= 0 && size_t(a.font) < kwFonts.size()) face = kwFonts[size_t(a.font)].c_str();
  Ikw4CopyName(r->face, face);
  r->bold = a.bold != 0;
  r->italic = a.italic != 0;
  r->strike = a.thru != 0;
  r->underline = a.underline != 0;
  // Only the sign of the second SUBSUP value matters: negative gives 3, positive 1 and zero 0.
  r->position = a.subSup[1] == 0 ? 0 : a.subSup[1] < 0 ? 3 : 1;
}

void writeParaProps(int32_t boxW, int32_t boxH) {
  // A zero width means a call-out without a box, which keeps the page measures as they are. For a
  // box, curPg is set to the same numbers as the controls, so later text is laid out against the
  // box.
  if (boxW) {
    PutIControl(PAGEHIGH, boxH);
    PutIControl(PAGEWIDE, boxW);
    PutIControl(TMARGIN, 0);
    PutIControl(BMARGIN, boxH);
    PutIControl(LMARGIN, 0);
    PutIControl(RMARGIN, boxW);
    curPg.height = boxH;
    curPg.width = boxW;
    curPg.top = curPg.left = 0;
    curPg.bottom = boxH;
    curPg.right = boxW;
  }
  fillParaRecord(&curPara, true);
  Ikw4WriteParaProps(&curPara);
}

void writeTextProps() {
  // Works on a copy, so the change of text properties for one string does not alter curPara.
  Kw4Para r = curPara;
  fillParaRecord(&r, false);
  Ikw4WriteTextProps(&r);
}

// Converts a string standing by itself. Its attributes are all read first, then the input goes
// back to the text and afterwards on to the next object, so attributes that follow the text in the
// source are still written before it.
void procString() {
  gp.stringMode = true;
  long pos = Ikw4grReadObjSpecs(1);
  gp.stringMode = false;
  // Leaving before the first control is written keeps the stream from holding a call-out that is
  // opened but not closed.
  if (!pos) return;
  long after = Itell();
  Ikw4Seek(pos);
  // An angle from SHR_ANG takes precedence; ANGLE counts only when that one is zero.
  int32_t angle = kwGr.textAngle ? kwGr.textAngle : kwGr.angle;
  PutBControl(CALLOUT, 1);
  // Size is in ten-thousandths of a point, so dividing by 720 gives thousandths of an inch: 180000
  // gives 250.
  PutXYControl(GRPOINT, kwGr.atX, kwGr.atY + kwGr.size / 720);
  PutIControl(GRROTATE, angle);
  writeTextProps();
  // The three values have to come in this order: 1 opens the call-out, 2 ends its properties and
  // begins the text, 0 closes it.
  PutBControl(CALLOUT, 2);
  Ikw4ProcessText();
  PutBControl(CALLOUT, 0);
  Done = 0;
  Ikw4Seek(after);
}

// Converts a text object with its strings. The number of points decides its form: one or none
// gives a call-out, more give a box, and seven give either, depending on the text. The first
// string shares the object's attributes; further ones bring only text properties.
void procText() {
  gp.stringMode = true;
  long pos = Ikw4grReadObjSpecs(1);
  if (!pos) {
    gp.stringMode = false;
    return;
  }
  long after = Itell();
  bool more = gp.anotherString;
  const Kw4Points* l = Ikw4grObjPoints(1, nullptr);
  Kw4Point p[7] = {};
  // n is the length of the whole list and may exceed 7, while p holds no more than the first seven
  // points.
  int n = l ? Ikw4grPoints(l, p, 7) : 0;
  Kw4Point a{kwGr.atX, kwGr.atY}, b = a;
  // A five-point outline gives opposite corners at points 0 and 2. In the other lists points 1 and
  // 3 are used.
  if (n == 5) {
    a = p[0];
    b = p[2];
  } else if (n) {
    a = p[1];
    b = p[3];
  }
  int32_t angle = kwGr.textAngle ? kwGr.textAngle : kwGr.angle;
  bool box = n > 1;
  if (n == 7) {
    // A line break in the strings makes it a box; without one it is a call-out
    // anchored at the first point.
    bool lineBreak = false;
    Ikw4Seek(pos);
    // Looks for a backslash followed by n between the string's start and the end of its
    // attributes. The guard bounds the search should the position not advance.
    for (int guard = 0; guard < 1 << 20 && !Ikw4AtEnd() && Itell() < after; ++guard) {
      int c = Ikw4Get();
      if (c == '\\' && Ikw4Peek() == 'n') lineBreak = true;
    }
    Done = 0;
    box = lineBreak;
    if (!box) a = p[0];
  }
  // The corners are of the turned box. They are turned back first, so width and height are
  // measured along the axes, and the rotation itself is written as GRROTATE.
  if (angle && (n != 7 || box)) Ikw4grUnRotate(angle, &a, &b);
  Ikw4Seek(pos);
  int32_t w = 0, h = 0;
  if (box) {
    PutBControl(CALLOUT, 3);
    PutXYControl(GRPOINT, a.x, a.y);
    // 13 with pattern 0 is the empty pair of kwPatternID, so the text box does not cover what lies
    // beneath it.
    PutXBControl(XFPATTRN, 13);
    PutBControl(PATTERN, 0);
    // Room is added to the measured box: corners at 100 and 1100 give a width of 1200. The height
    // gets 150 more.
    w = std::abs(b.x - a.x) + 200;
    h = std::abs(b.y - a.y) + 150;
  } else {
    PutBControl(CALLOUT, 1);
    PutXYControl(GRPOINT, a.x, a.y);
  }
  PutIControl(GRROTATE, angle);
  writeParaProps(w, h);
  PutBControl(CALLOUT, 2);
  Ikw4ProcessText();
  Done = 0;
  Ikw4Seek(after);
  // Every further string: its attributes, then its text.
  while (more && !Ikw4PastEnd()) {
    Ikw4SkipWhite();
    if (!Ikw4At(".STR")) break;
    long s = Ikw4grReadObjSpecs(1);
    // Taken before the text is processed, because it decides whether the loop runs again. A string
    // without text is skipped, but the ones after it are still read.
    more = gp.anotherString;
    if (!s) continue;
    long next = Itell();
    Ikw4Seek(s);
    writeTextProps();
    Ikw4ProcessText();
    Done = 0;
    Ikw4Seek(next);
  }
  PutBControl(CALLOUT, 0);
  gp.stringMode = false;
}

// ---- the second pass -------------------------------------------------------------

void Ikw4grProcLoop() {
  Ikw4SkipWhite();
  if (Ikw4PastEnd()) {
    if (!Done) Ikw4Get();
    return;
  }
  int c = Ikw4Peek();
  if (c >= 'A' && c <= 'Z') {
    Ikw4grReadBaseToken();
    return;
  }
  if (c == '*') {
    Ikw4grReadPelluma();
    return;
  }
  if (gp.picPos) {
    Ikw4Seek(gp.picPos);
    gp.picPos = 0;
    gp.inPicture = true;
    return;
  }
  if (c == '#') {
    Ikw4SkipLine();
    return;
  }
  long at = Itell();
  grWord();
  int k = lookup(GrCommandList, GC_COUNT);
  gp.kind = k;
  gp.stringMode = false;
  switch (k) {
    case GC_TXT: procText(); break;
    case GC_STR: procString(); break;
    case GC_LINE: case GC_POL: case GC_STK: Ikw4grProcPoly(); break;
    case GC_RECT: Ikw4grProcRect(); break;
    case GC_RPOL: Ikw4grProcRegPoly(); break;
    case GC_ELL: Ikw4grProcEllipse(); break;
    case GC_IMG: Ikw4grProcImage(); break;
    // Their attributes are read only to move past them; nothing is written.
    case GC_INS: case GC_TMP: Ikw4grReadObjSpecs(0); break;
    case GC_GRP:
      // Raised before the group's own attributes are read. Groups still counted at the end of the
      // graphic are closed by Ikw4grProcGraphic.
      ++gp.groupDepth;
      PutBControl(GROUPTYP, 1);
      Ikw4grReadObjSpecs(0);
      break;
    case GC_END_GRP:
      PutBControl(GROUPTYP, 0);
      if (gp.groupDepth > 0) --gp.groupDepth;
      break;
    default:
      if (Itell() == at) Ikw4Get();
      Ikw4SkipLine();
      break;
  }
  gp.kind = -1;
}

}  // namespace

// ---- public -------------------------------------------------------------------------

bool Ikw4grInImage() { return gp.kind == GC_IMG; }

// Fills all n places of out, with (0, 0) where the list is too short or null. The result is the
// length of the list, not the number copied: nine points with n of 7 give 9.
int Ikw4grPoints(const Kw4Points* list, Kw4Point* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = list && size_t(i) < list->size() ? (*list)[size_t(i)] : Kw4Point{0, 0};
  return list ? int(list->size()) : 0;
}

// PNTS is preferred and T_PNTS used only when PNTS has too few points; null means neither is long
// enough, and controls is then left unset. The lists are shared and emptied when the next object
// is read, so the pointers do not outlast the current one.
const Kw4Points* Ikw4grObjPoints(int minimum, const Kw4Points** controls) {
  int m = minimum < 1 ? 1 : minimum;
  for (int k : {0, 2})
    if (int(kwPoints[k].size()) >= m) {
      if (controls) *controls = &kwPoints[k + 1];
      return &kwPoints[k];
    }
  return nullptr;
}

// Stops behind an opening bracket, or in front of a digit, a minus or a line end. Values without
// brackets can therefore be read, and a missing group does not pull in the next line.
void Ikw4grFindNextValues() {
  skipBlanks();
  while (!Ikw4AtEnd()) {
    int c = Ikw4Peek();
    if (c == '<' || c == '(') {
      Ikw4Get();
      return;
    }
    if ((c >= '0' && c <= '9') || c == '-' || lineEnd(c) || c == 26) return;
    Ikw4Get();
  }
}

// Handles "*" lines in both passes. A graphics start is checked for its version, a graphics end
// clears KWS_IN_GRAPHIC and so stops the reading loops, and other lines are skipped.
void Ikw4grReadPelluma() {
  Ikw4Get();  // the "*"
  if (Ikw4At("START GRAPHICS") || Ikw4At("BEGIN GRAPHICS")) {
    char line[81];
    long at = Itell();
    int n = 0;
    while (n < 80) {
      int c = Ikw4Get();
      if (Done || lineEnd(c)) break;
      line[n++] = char(c);
    }
    line[n] = 0;
    Done = 0;
    // The line was read only to look at it; the input goes back so that a version that passes is
    // skipped in the usual way.
    Ikw4Seek(at);
    if (const char* v = strstr(line, "VERSION")) {
      while (*v && (*v < '0' || *v > '9')) ++v;
      int version = atoi(v);
      // Versions are written as a number times 100: 310 is refused and reported as 3.10. VERSION
      // without digits reads as 0 and is refused too, while a line without that word passes.
      if (version <= 399) {
        char text[kTagMax + 64];
        int minor = version >= 300 ? version - 300 : version >= 200 ? version - 200 : 0;
        snprintf(text, sizeof text, "%s: Version %d.%d graphic not supported!", gp.tag, version / 100, minor);
        Ikw4WriteNotice(text);
        refusedVersion = true;
        kwClear(KWS_IN_GRAPHIC | KWS_PARA_KNOWN | KWS_TEXT_KNOWN);
        return;
      }
    }
    Ikw4SkipLine();
    return;
  }
  if (Ikw4At("END GRAPHICS")) {
    // Takes exactly the twelve characters of "END GRAPHICS" and leaves the rest of the line for
    // whoever reads on.
    for (int i = 0; i < 12; ++i) Ikw4Get();
    kwClear(KWS_IN_GRAPHIC);
    return;
  }
  Ikw4SkipLine();
}

// Reads the attribute lines of one object into kwGr and kwPoints and stops in front of whatever
// ends it. The result is the position of the quoted text in string mode, or 0 when there was none.
// The text is not converted here, so the caller has to seek to it and back.
int Ikw4grReadObjSpecs(int stringMode) {
  kwGr.atX = kwGr.atY = 0;
  gp.anotherString = false;
  gp.stringFlag = false;
  for (Kw4Points& l : kwPoints) l.clear();
  bool group = gp.kind == GC_GRP;
  // Inside a group, the group's end also ends the attribute lines of its last object.
  bool inGroup = group || gp.groupDepth > 0;
  long result = 0;
  if (stringMode) {
    skipBlanks();
    // A plain .STR at the start is taken here. One followed by AT is left to the loop, which takes
    // the word and then reads AT as an attribute.
    if (Ikw4At(".STR") && !Ikw4At(".STR AT")) {
      grWord();
      gp.stringFlag = true;
    }
  }
  long last = -1;
  while (!Ikw4AtEnd() && kwIs(KWS_IN_GRAPHIC)) {
    Ikw4SkipWhite();
    if (Ikw4PastEnd()) break;
    // If the previous turn consumed nothing, one character is taken so that the loop cannot stand
    // still.
    if (Itell() == last) Ikw4Get();
    last = Itell();
    // The current string is already open, so this .STR belongs to the next one. The test for a dot
    // below then ends the reading with the .STR still unread.
    if (stringMode && gp.stringFlag && Ikw4At(".STR")) gp.anotherString = true;
    if (Ikw4At("END PICTURE")) break;
    if (inGroup && Ikw4At("END .GRP")) break;
    if (Ikw4Peek() == '.' && !(stringMode && !gp.stringFlag && Ikw4At(".STR"))) break;
    if (stringMode && Ikw4At(".STR")) {
      gp.stringFlag = true;
      grWord();
      continue;
    }
    if (gp.stringFlag && Ikw4Peek() == '"') {
      // Only the place is kept, and reading goes on, because attributes may follow the text.
      result = Itell();
      Ikw4SkipLitString();
      continue;
    }
    if (Ikw4Peek() == '*') {
      Ikw4grReadPelluma();
      continue;
    }
    long lineAt = Itell();
    grWord();
    if (!NameBuf[0]) {
      Ikw4Get();
      continue;
    }
    // A zero means that image data or the end of the picture begins here; the input is already
    // back at that line for the caller.
    if (!Ikw4grParseAttrs(group, lineAt)) break;
  }
  return int(result);
}

int Ikw4grParseAttrs(int group, long linePos) {
  static constexpr const char* const names[] = {
      "AT", "PNTS", "CTLS", "T_PNTS", "T_CTLS", "EPS", "DATA", "END PICTURE", "END EPS", "BACKFILL", "LINEFILL",
      "THICKNESS", "COLORMAP", "WIDTH", "HEIGHT", "DEPTH", "SHR_ANG", "FONT", "SIZE", "BOLD", "ITALICS", "THRU",
      "UNDERLINE", "SUBSUP", "LINE_SPACE", "L_SPACE", "MARGINS", "HOR_JUST", "VER_JUST", "ANGLE", "TXTXYOFF",
      "XYOFFS", "HSPACE", "START_ANGLE", "END_ANGLE", "L_ARROW", "R_ARROW", "MARKER", "NSIDES", "INSET_TYPE",
      "INSET_ID", "STYLE", "SHADOW", "PARA", "V_SPACE", "SCALE", "SHEAR", "FLD_XYSCALE", "XYRAD",
      "SCALE_CORNERS", "GRP_INFO", "CBACK", "CLASS", "POSITION", "ISA_TITLE", "ISA_SUBTITLE", "ISA_FOOTER",
      "ISA_BODY", "ISA_LEGEND", "ISA_AXIS", "ISA_AXLAB", "ISA_DATGRP", "ISA_DATLAB", "HIDDEN", "LOCKED",
      "FIXED", "RECOLOR", "TEMPLATED", "TOP_ATTR", "COMPRESSION", "ENCODING",
  };
  constexpr int count = int(sizeof names / sizeof names[0]);
  Kw4GrAttrs& a = kwGr;
  // The case labels are positions in the list above: a name inserted in the middle shifts every
  // case after it, so new names belong at the end.
  int k = Ikw4CheckName(names, count);
  bool image = gp.kind == GC_IMG;
  switch (k) {
    case 0: {
      Kw4Point p;
      if (Ikw4grReadNextCoord(&p, 3)) {
        // A group's position is kept apart from atX and atY, which are the base for the points of
        // single objects.
        if (group) {
          a.grpX = p.x;
          a.grpY = p.y;
        } else {
          a.atX = p.x;
          a.atY = p.y;
        }
      }
      break;
    }
    case 1: case 2: case 3: case 4: Ikw4grReadPts(k); break;
    case 5: case 6: case 7:
      Done = 0;
      Ikw4Seek(linePos);
      return 0;
    case 8: break;
    case 9: readFill(&a.backFill); break;
    case 10: readFill(&a.lineFill); break;
    case 11: a.thickness = grLength(); break;
    case 12: a.colorMap = Ikw4GetInteger(); break;
    // An image keeps its size unscaled here, while other objects get the frame's scale at once.
    case 13: a.width = image ? grLength() : Ikw4grAdjustHoriz(grLength(), 2); break;
    case 14: a.height = image ? grLength() : Ikw4grAdjustVert(grLength(), 2); break;
    case 15: a.depth = Ikw4GetInteger(); break;
    case 16: {
      int32_t v[2];
      valueGroup(v, 2);
      a.shearValue = v[0];
      a.textAngle = v[1];
      break;
    }
    case 17: a.font = Ikw4GetInteger(); break;
    case 18: a.size = Ikw4grAdjustVert(grLength(), 2); break;
    case 19: a.bold = flag(); break;
    case 20: a.italic = flag(); break;
    case 21: a.thru = flag(); break;
    case 22: a.underline = flag(); break;
    case 23: valueGroup(a.subSup, 2); break;
    case 24: case 25: a.lineSpace = Ikw4grAdjustVert(grLength(), 2); break;
    case 26: valueGroup(a.margins, 4); break;
    case 27: a.horJust = justOf(false); break;
    case 28: a.verJust = justOf(true); break;
    case 29: a.angle = grLong(); break;
    case 30: case 31: {
      int32_t* off = k == 30 ? a.txtOff : a.objOff;
      valueGroup(off, 2);
      off[0] = Ikw4grAdjustHoriz(off[0], 2);
      off[1] = Ikw4grAdjustVert(off[1], 2);
      break;
    }
    case 32: a.hSpace = grLength(); break;
    // Arc angles come in tenths of a degree: 3600 gives 360, the default end angle.
    case 33: a.startAngle = grLong() / 10; break;
    case 34: a.endAngle = grLong() / 10; break;
    case 35: a.lArrow = Ikw4GetInteger(); break;
    case 36: a.rArrow = Ikw4GetInteger(); break;
    case 37: a.marker = Ikw4GetInteger(); break;
    case 38: a.nSides = Ikw4GetInteger(); break;
    case 39: a.insetType = Ikw4GetInteger(); break;
    case 40: a.insetId = Ikw4GetInteger(); break;
    case 41: a.style = Ikw4GetInteger(); break;
    case 42: valueGroup(a.shadow, 4); break;
    case 43: valueGroup(a.para, 8); break;
    case 44: valueGroup(a.vSpace, 3); break;
    case 45: a.scale = grLong(); break;
    case 46: a.shear = grLong(); break;
    case 47: valueGroup(a.fldScale, 2); break;
    case 48:
      Ikw4grFindNextValues();
      a.xRad = Ikw4grAdjustHoriz(grLength(), 2);
      a.yRad = Ikw4grAdjustVert(grLength(), 2);
      break;
    // Read so that the input moves past the value; nothing keeps it.
    case 49: case 50: case 51: case 52: grLong(); break;
    case 53: {
      int32_t ignored[2];
      valueGroup(ignored, 2);
      break;
    }
    case 69:
      grWord();
      a.compression = strcmp(NameBuf, "RAW") == 0 ? 0 : strcmp(NameBuf, "RUN") == 0 ? 1 : 2;
      break;
    case 70:
      grWord();
      a.encoding = strcmp(NameBuf, "HEX") == 0 ? 0 : 1;
      break;
    default:
      // These fifteen names, ISA_TITLE to TOP_ATTR, take one word, which is dropped.
      if (k >= 54 && k <= 68) {
        grWord();
        break;
      }
      gp.notAttr = true;
      return 1;
  }
  return 1;
}

// Built once and then copied out. The 48 default colours fill the front and the other 208 entries
// stay zero.
void Ikw4grDefaultMap(Kw4ColorMap* map) {
  static Kw4ColorMap def;
  static bool made = false;
  if (!made) {
    Kw4Color c[48];
    Ikw4DefaultColors(c, 48);
    memset(&def, 0, sizeof def);
    for (int i = 0; i < 48; ++i) def.e[i] = {c[i].red, c[i].green, c[i].blue, c[i].pattern};
    made = true;
  }
  *map = def;
}

// Falls back to the default map when the object's map number has none read for it. The pointer
// leads into kwColorMaps or a static map, so it holds only until a map is added or the maps are
// cleared.
const Kw4MapEntry* Ikw4grGetCurColorMap() {
  if (kwGr.colorMap >= 0 && size_t(kwGr.colorMap) < kwColorMaps.size()) return kwColorMaps[size_t(kwGr.colorMap)].e;
  static Kw4ColorMap def;
  Ikw4grDefaultMap(&def);
  return def.e;
}

// Reads two hex digits, which may be split over a line end. "7b" gives 16 * 7 + 11 = 123, and the
// mask keeps the result to one byte whatever the characters were.
int Ikw4grReadHex() {
  if (lineEnd(Ikw4Peek())) Ikw4SkipWhite();
  int a = Ikw4Get();
  if (lineEnd(Ikw4Peek())) Ikw4SkipWhite();
  int b = Ikw4Get();
  auto digit = [](int c) { return c < ':' ? c - 48 : (c >= 'a' && c <= 'z' ? c - 32 : c) - 55; };
  return (16 * digit(a) + digit(b)) & 255;
}

// Reads a map in one of two forms: through a link the components are hex pairs, otherwise decimal
// numbers in a value group. The name in front of an entry is passed over, so entries are known by
// their order alone.
void Ikw4grReadColorMap() {
  bool link = kwIs(KWS_IN_LINK);
  Kw4ColorMap map;
  memset(&map, 0, sizeof map);
  skipBlanks();
  if (!(lineEnd(Ikw4Peek()) && !link)) Ikw4SkipLine();
  int n = 0;
  while (!Ikw4AtEnd() && !ErrType && kwIs(KWS_IN_GRAPHIC)) {
    Ikw4SkipWhite();
    if (Ikw4PastEnd() || Ikw4At("END COLORMAP")) break;
    if (Ikw4Peek() == '*') {
      Ikw4grReadPelluma();
      continue;
    }
    if (!link) Ikw4grFindNextValues();
    Ikw4SkipWhite();
    Ikw4SkipLitString();
    int c, m, y, k;
    bool transparent;
    if (link) {
      Ikw4SkipWhite();
      c = Ikw4grReadHex();
      m = Ikw4grReadHex();
      y = Ikw4grReadHex();
      k = Ikw4grReadHex();
      // Passes over the separator in front of the flag; any character but "0" then means
      // transparent.
      Ikw4Get();
      transparent = Ikw4Get() != '0';
    } else {
      grLong();
      c = Ikw4GetInteger();
      m = Ikw4GetInteger();
      y = Ikw4GetInteger();
      k = Ikw4GetInteger();
      transparent = Ikw4GetInteger() != 0;
    }
    // A map holds 256 entries: further ones are read and dropped.
    if (n < 256) {
      Kw4MapEntry& e = map.e[n];
      if (transparent) {
        // A transparent entry becomes white with pattern 0, and its colour components are ignored.
        e = {255, 255, 255, 0};
      } else {
        int r, g, b;
        Cmyk2Rgb(&r, &g, &b, c, m, y, k, 255);
        e = {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(Rgb2Pattern(r, g, b))};
      }
    }
    ++n;
    restOfLine();
  }
  if (Ikw4At("END COLORMAP") && kwIs(KWS_IN_GRAPHIC)) Ikw4SkipLine();
  // Added even when no entry was read, so the maps after it keep their numbers.
  kwColorMaps.push_back(map);
}

void Ikw4grWriteLineProps() {
  const Kw4GrFill& f = kwGr.lineFill;
  const Kw4MapEntry& e = mapEntry(f.fg);
  PutLControl(COLOR, rgbOf(e, 0x82000000u));
  // Only a tint can lighten the line or make it vanish; other kinds are drawn in full.
  int xp = f.kind == 5 ? xPattern(f.value) : 0;
  PutXBControl(XLPATTRN, xp);
  // Step 13 is an empty tint, so the border is switched off rather than drawn in the colour's
  // pattern.
  PutBControl(BORDER, xp == 13 ? 0 : e.pattern);
  PutLControl(GRTHICK, kwGr.thickness);
  // A style outside 0 to 6 is drawn as style 0.
  PutBControl(LINEPROP, kwLineStyle[kwGr.style >= 0 && kwGr.style <= 6 ? kwGr.style : 0]);
}

void Ikw4grWriteFillProps() {
  const Kw4GrFill& f = kwGr.backFill;
  PutLControl(COLOR, rgbOf(mapEntry(f.fg), 0x81000000u));
  PutLControl(COLOR, rgbOf(mapEntry(f.bg), 0x88000000u));
  // Both pattern controls must come from the same source, tint or pattern row, so that the two
  // agree. Other kinds get one fixed pair, whatever their value.
  if (f.kind == 5) {
    PutXBControl(XFPATTRN, xPattern(f.value));
    PutBControl(PATTERN, tintPattern(f.value));
  } else if (f.kind == 0) {
    PutXBControl(XFPATTRN, patternOf(f.value)[1]);
    PutBControl(PATTERN, patternOf(f.value)[0]);
  } else {
    PutXBControl(XFPATTRN, 7);
    PutBControl(PATTERN, 15);
  }
}

bool Ikw4grEmptyFill() { return emptyFill(); }

// Text takes its colour from the foreground of the fill, not from the line.
void Ikw4grTxtWriteColor() {
  const Kw4MapEntry& e = mapEntry(kwGr.backFill.fg);
  PutLControl(COLOR, rgbOf(e, 0x84000000u));
  PutBControl(BORDER, e.pattern);
}

// Turns both points by the angle, in degrees, around the middle between them, and changes them in
// place. For (0, 0) and (100, 40) that middle is (50, 20). It is worked out before either point
// moves, since both need the same centre.
void Ikw4grUnRotate(int32_t angle, Kw4Point* a, Kw4Point* b) {
  auto centre = [](int32_t u, int32_t v) {
    int32_t lo = u < v ? u : v, hi = u < v ? v : u;
    // Half the distance is added to the lower value, so two large coordinates of the same sign do
    // not overflow as their sum could.
    return lo + (hi - lo) / 2;
  };
  int32_t cx = centre(a->x, b->x), cy = centre(a->y, b->y);
  long double t = 3.14159265L * angle / 180;
  for (Kw4Point* p : {a, b}) {
    long double dx = p->x - cx, dy = p->y - cy;
    p->x = cx + int32_t(std::trunc(dx * cosl(t) - dy * sinl(t)));
    p->y = cy + int32_t(std::trunc(dx * sinl(t) + dy * cosl(t)));
  }
}

// Converts a whole graphic: pre-scan and frame through Ikw4grInitialize, then the second pass line
// by line, then the closing of what is still open. It does nothing unless KWS_IN_GRAPHIC is set,
// and clears Done on the way out so that the text after the graphic can be read.
void Ikw4grProcGraphic(const char* tag) {
  if (Ikw4AtEnd() || !kwIs(KWS_IN_GRAPHIC)) {
    Done = 0;
    return;
  }
  // Graphics nest at most kNestMax deep; a deeper one is left out.
  if (gp.nestDepth >= kNestMax) {
    Done = 0;
    return;
  }
  gp.nest[gp.nestDepth++] = kw4State;
  const int outerGroups = gp.groupDepth;  // a graphic inside a graphic counts its own groups
  Ikw4grInitialize(tag);
  while (!Ikw4AtEnd() && kwIs(KWS_IN_GRAPHIC)) {
    long at = Itell();
    bool seek = gp.picPos != 0;  // a pending picture position may be here already
    Ikw4grProcLoop();
    // A line that nothing read (a value cut short) is passed over.
    if (!seek && Itell() == at && !Ikw4AtEnd()) Ikw4SkipLine();
  }
  // The document ends inside the drawing: what was read of it is written.
  if (kwIs(KWS_IN_GRAPHIC) && Ikw4PastEnd() && !ErrType) noteDrawingRunsOut();
  // Groups the drawing left open end with it: the stream's groups balance
  // within their frame.
  for (; gp.groupDepth > 0; --gp.groupDepth) PutBControl(GROUPTYP, 0);
  gp.groupDepth = outerGroups;
  // The group is closed before the frame around it, and only if the scan got as far as writing
  // that frame.
  if (gp.frameWritten) {
    PutBControl(GROUPTYP, 0);
    PutBControl(FRAMETYP, 0);
    kwSet(KWS_PARA_TEXT);
  }
  // Pairs with the count raised at the start; a return added in between has to lower it as well,
  // or later graphics would be taken for nested ones and left out.
  --gp.nestDepth;
  kwColorMaps.clear();
  kwFonts.clear();
  for (Kw4Points& l : kwPoints) l.clear();
  // When the graphic came from a file of its own, reading goes back to the document that named it.
  if (kwIs(KWS_EXT_INPUT)) ResumeInFile();
  Done = 0;
}
