// Embedded graphics of the Dedir-format writer: each graphic frame becomes an
// inset field in the body, placed by its paragraph's frame items, and a graphics
// document (font list, layers, session, picture objects, colour maps) written to
// channel 1 and, at the frame's end, moved to channel 3 for the document's tail
// (or left as a side file). Splines go out in their Bezier form; call-outs and
// text blocks as text objects whose attribute lines follow each string.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "kw4.h"
#include "tokv4.h"
#include "vdkit.h"
#include "vdunits.h"
#include "vif.h"
#include "vifrec.h"

namespace {

// Justification names by index; a text object's horizontal justification is
// written only for LEFT, RIGHT and CENTER (indexes 0 to 3).
constexpr const char* kwGrAlign[8] = {"LEFT", "LEFT", "RIGHT", "CENTER", "BASELINE", "TOP", "BOTTOM", "JUSTIFIED"};

struct GrAttrs {
  int colourMap = 0;
  int font = 0;
  long size = 120000;
  int bold = 0, italic = 0, strike = 0, underline = 0;
  int lineSpace = 0;
  int hJust = 4;  // index into kwGrAlign
  int margins[4] = {0, 0, 0, 0};
  int line[7] = {1, 2, 5, 1000, 0, 0, 0};
  int fill[7] = {1, 0, 0, 0, 0, 0, 0};
  int thickness = 1, style = 0, angle = 0;
  int arrows[2] = {0, 0};  // line ends: left and right arrow heads
};

GrAttrs grCurr, grPrev, grString;
bool shearOn = false;    // the last text object was rotated (sheared)
bool negativePtsOK = false;  // the object being written may have a negative reference point
bool inMicrodoc = false;  // the text being written belongs to a text block
std::vector<std::array<uint8_t, 768>> grPictureMaps;  // maps 1, 2, ...
long grScale = 1000;
OmPoint refPt{0, 0};
bool grStringOpen = false;
bool calloutStarted = false;  // a printable character of the call-out was written
std::string grName;

constexpr const char* kIndent = "";

// Graphic font index: the family's position in the face map counted without Shelley.
int GrFontIndex(int family) {
  static constexpr int kOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 15, 14, 13};
  for (int i = 0; i < static_cast<int>(std::size(kOrder)); ++i)
    if (kOrder[i] == family) return i;
  return 0;
}

long GrSize(long points) {
  long v = points * grScale * 10;
  if (v < 0) return 10000;
  long r = v % 10000, base = v - r;
  if (r <= 2500) return base;
  if (r > 7500) return base + 10000;
  return base + 5000;
}

void Line(const std::string& text) {
  Kw4PutRaw(text);
  Kw4Put('\n');
  kw.lineIndex = 0;
}

void WriteFontLines(const GrAttrs& a) {
  Line(Kw4Format(" FONT %d SIZE %ld", a.font, a.size));
  Line(Kw4Format(" BOLD %s ITALICS %s UNDERLINE %d", a.bold ? "ON" : "OFF", a.italic ? "ON" : "OFF", a.underline));
  Line(Kw4Format(" THRU %s SUBSUP <0 0>", a.strike ? "ON" : "OFF"));
}

std::string Seven(const int v[7]) {
  return Kw4Format("<%d %d %d %d %d %d %d>", v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

OmPoint Scaled(OmPoint p) {
  long x = (static_cast<long>(p.x) - refPt.x) * grScale / 1000;
  long y = (static_cast<long>(p.y) - refPt.y) * grScale / 1000;
  return OmPoint{static_cast<int32_t>(std::max(0L, x)), static_cast<int32_t>(std::max(0L, y))};
}

void UseColourMap() {
  if (grCurr.colourMap != grPrev.colourMap) Line(Kw4Format(" COLORMAP %d", grCurr.colourMap));
  grPrev.colourMap = grCurr.colourMap;
}

void WriteObjStart(const char* keyword, bool withRef, bool text = false) {
  if (!text && om.graphic) grCurr.angle = om.graphic->rotation;
  std::string head = keyword;
  if (withRef) {
    // Negative coordinates stand only where the object allows them (arcs).
    long x = refPt.x * grScale / 1000, y = refPt.y * grScale / 1000;
    if (!negativePtsOK) x = std::max(x, 0L), y = std::max(y, 0L);
    head += Kw4Format("(%ld,%ld)", x, y);
  }
  Line(head);
  UseColourMap();
  if (memcmp(grCurr.line, grPrev.line, sizeof grCurr.line) != 0) Line(" LINEFILL " + Seven(grCurr.line));
  if (memcmp(grCurr.fill, grPrev.fill, sizeof grCurr.fill) != 0) Line(" BACKFILL " + Seven(grCurr.fill));
  if (grCurr.style != grPrev.style) Line(Kw4Format(" STYLE %d", grCurr.style));
  if (grCurr.thickness != grPrev.thickness) Line(Kw4Format(" THICKNESS %d", grCurr.thickness));
  if (!text && grCurr.angle != grPrev.angle) Line(Kw4Format(" ANGLE %d", grCurr.angle));
  if (om.graphic) grCurr.arrows[0] = om.graphic->lineEnds[0], grCurr.arrows[1] = om.graphic->lineEnds[1];
  if (grCurr.arrows[0] != grPrev.arrows[0] || grCurr.arrows[1] != grPrev.arrows[1])
    Line(Kw4Format(" L_ARROW %d R_ARROW %d", grCurr.arrows[0], grCurr.arrows[1]));
  // The paragraph attributes of graphic text are written with the text's lines.
  const GrAttrs written = grPrev;
  grPrev = grCurr;
  grPrev.lineSpace = written.lineSpace;
  grPrev.hJust = written.hJust;
  memcpy(grPrev.margins, written.margins, sizeof grPrev.margins);
}

// The object's angle: a text object turned by it is sheared; the first upright
// text object after a sheared one puts the vertical justification back.
void WriteTextAngle(int angle) {
  if (angle != 0) {
    int a = angle - 180;
    if (a < 0) a += 360;
    Line(Kw4Format(" SHR_ANG <0 %d0000>", a));
    shearOn = true;
  } else if (shearOn) {
    Line(" VER_JUST TOP");
    shearOn = false;
  }
}

// Writes a point list, continuing lines that pass column 67.
void WritePoints(const std::vector<OmPoint>& pts, const char* label = " PNTS ") {
  std::string line = label;
  for (const OmPoint& p : pts) {
    OmPoint s = Scaled(p);
    line += Kw4Format("(%d,%d)", s.x, s.y);
    if (line.size() > 67) {
      Line(line);
      line = "      ";
    }
  }
  if (line.find_first_not_of(' ') != std::string::npos) Line(line);
}

void SetRefToMinima(const std::vector<OmPoint>& pts) {
  if (pts.empty()) return;
  refPt = pts[0];
  for (const OmPoint& p : pts) refPt.x = std::min(refPt.x, p.x), refPt.y = std::min(refPt.y, p.y);
}

std::vector<OmPoint> PointsInUse() {
  const OmGraphic* g = om.graphic;
  if (!g) return {};
  size_t n = std::min<size_t>(static_cast<size_t>(std::max(g->pointIndex, 0)), g->points.size());
  return std::vector<OmPoint>(g->points.begin(), g->points.begin() + static_cast<long>(n));
}

int ColourIndex(uint32_t value) {
  int r, g, b;
  IdentifyRgbColor(value, &r, &g, &b);
  uint8_t rgb[3] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
  Okw4ColorName(rgb);
  for (int i = 1; i < om.colourCount; ++i)
    if (memcmp(om.colourTable[i].rgb, rgb, 3) == 0) return i;
  return 0;
}

void CloseString(bool forced) {
  if (!grStringOpen) return;
  Kw4Put('"');
  Kw4Put('\n');
  kw.lineIndex = 0;
  grStringOpen = false;
  if (forced) WriteFontLines(grString);
}

// The paragraph attributes of graphic text that differ from those last written,
// on one line, and the text block's margins.
void WriteTextParaAttrs() {
  std::string l;
  if (grCurr.lineSpace != grPrev.lineSpace) l += Kw4Format(" LINE_SPACE %d", grCurr.lineSpace);
  if (grCurr.hJust != grPrev.hJust && grCurr.hJust <= 3) l += Kw4Format(" HOR_JUST %s", kwGrAlign[grCurr.hJust]);
  if (!l.empty()) Line(l);
  if (memcmp(grCurr.margins, grPrev.margins, sizeof grCurr.margins) != 0)
    Line(Kw4Format(" MARGINS <%d %d %d %d>", grCurr.margins[0], grCurr.margins[1], grCurr.margins[2],
                   grCurr.margins[3]));
  grPrev.lineSpace = grCurr.lineSpace;
  grPrev.hJust = grCurr.hJust;
  memcpy(grPrev.margins, grCurr.margins, sizeof grPrev.margins);
}

void OpenString() {
  if (grStringOpen) return;
  OmgrSetLineSp(om.currentFormat.lineSpacing);
  WriteTextParaAttrs();
  Line(std::string(kIndent) + " .STR");
  if (shearOn) Line(std::string(kIndent) + "  SHR_ANG <0 0> TXTXYOFF <0 0>");
  Kw4PutRaw(" \"");
  kw.lineIndex = 2;
  grStringOpen = true;
  grString = grCurr;
}

}  // namespace

static void SkipPageBreakAfterFrame();

// Characters of graphic text (call-outs and text blocks).
void Okw4grTextChar(int byte) {
  if ((om.status & (OMS_CALLOUT | OMS_CALLOUT_TEXT)) && !calloutStarted) {
    if (byte <= 32) return;  // a call-out's text starts at its first printable character
    calloutStarted = true;
  }
  OpenString();
  Okw4WriteKwChar(byte);
}

// Line space of graphic text in points: the font's size and the extra spacing
// of the paragraph (its line spacing less the font's line height), at most 36.
void OmgrSetLineSp(long lineSpacing) {
  const long points = om.requestedFont.size > 0 ? om.requestedFont.size : 12;
  const long height = (points * 125 + 4) / 9;
  const long extra = std::max<long>(lineSpacing - height, 0);
  grCurr.lineSpace = static_cast<int>(std::min<long>(points + extra * 72 / 1000, 36));
}

// The end of a line of graphic text: a call-out's string takes the line end, and
// the string is closed with its attribute lines.
void Okw4grEndTextLine() {
  if (grStringOpen && (om.status & OMS_CALLOUT_TEXT)) Okw4WriteKwChar('\n');
  CloseString(true);
}

// A font size inside graphic text: a string already begun keeps its size, so it is
// closed and the new size shows at the next forced write.
void OmgrSetFontSize(long points) {
  long size = GrSize(points);
  if (size == grCurr.size) return;
  grCurr.size = size;
  CloseString(true);
}

// A character attribute inside graphic text (the record code and its value):
// bold and italic from the attribute, single (1, 3, 4) or double (2) underline,
// strike-out; a string already begun keeps the attributes it began with.
void OmgrSetFontAttr(int code, int value) {
  GrAttrs a = grCurr;
  switch (code) {
    case FONTATTR:
      a.bold = value == 2 || value == 3 || value == 4;
      a.italic = value == 1 || value == 3;
      break;
    case UNDERSCR: a.underline = value == 2 ? 2 : (value == 1 || value == 3 || value == 4) ? 1 : 0; break;
    case STRIKOUT: case MARKDEL: a.strike = value != 0 && value != kOmUnset8; break;
    default: return;
  }
  if (a.bold == grCurr.bold && a.italic == grCurr.italic && a.underline == grCurr.underline &&
      a.strike == grCurr.strike)
    return;
  grCurr = a;
  CloseString(true);
}

// The stream's alignment inside graphic text: the horizontal justification. (The
// manager passes only the alignments 0 to 3 and 7 here, so the vertical
// justification of text blocks keeps its default.)
void OmgrSetTextAlign(int alignment) {
  switch (alignment) {
    case 0: grCurr.hJust = 0; break;
    case 1: case 7: grCurr.hJust = 2; break;
    case 2: grCurr.hJust = 3; break;
    case 3: grCurr.hJust = 7; break;
    default: break;
  }
}

void Tokv4::OmgrGetFileExt(OmGraphic* graphic) {
  if (graphic) snprintf(graphic->ext, sizeof graphic->ext, "kg");
}
void Tokv4::OmgrInitGraphic() {}

int Okw4grAddColourMap(const uint8_t (&rgb)[768]) {
  std::array<uint8_t, 768> map;
  std::copy(std::begin(rgb), std::end(rgb), map.begin());
  grPictureMaps.push_back(map);
  grCurr.colourMap = int(grPictureMaps.size());
  return grCurr.colourMap;
}
void Okw4grSetColourMap(int index) { grCurr.colourMap = index; }
static GrAttrs beforeImage;

void Okw4grStartImage(OmPoint a, OmPoint b, OmPoint c) {
  OmPoint d{Omgr_ToCoord(double(b.x) + c.x - a.x), Omgr_ToCoord(double(b.y) + c.y - a.y)};
  beforeImage = grPrev;
  SetRefToMinima({a, b, c, d});
  // A picture draws no outline: its header carries line colour 0 and thickness
  // 0; the next object is compared with the line it asked for.
  const GrAttrs asked = grCurr;
  grCurr.line[0] = 0;
  grCurr.thickness = 0;
  WriteObjStart(".IMG AT ", true);
  memcpy(grCurr.line, asked.line, sizeof grCurr.line);
  grCurr.thickness = asked.thickness;
  WritePoints({a, b, d, c, a}, " T_PNTS ");
}
void Okw4grDropImage() { grPrev = beforeImage; }

void Tokv4::OmgrStartGraphic(OmGraphic* graphic) {
  refPt = OmPoint{0, 0};
  grScale = 1000;
  grCurr = GrAttrs{};
  grPrev = grCurr;
  grPictureMaps.clear();
  shearOn = inMicrodoc = false;
  ++kw.grObjId;
  grName = Kw4Format("object%d", kw.grObjId);
  kw.grPrevChannel = graphic ? graphic->savedChannel : KW_CH_BODY;
  long width = graphic ? graphic->frameWidth : 0, height = graphic ? graphic->frameHeight : 0;
  // The Dedir-format reader frames a graphics document 20 units larger than its
  // picture statement says, a margin for the drawing's points, and clips it to
  // that frame, cutting no side unless the statement crops it. Written back at
  // the frame's size, and with that clip drawn as a box, the picture grew and
  // gained a box on every trip: it is written at its own size, with a box only
  // where a side is cut.
  const bool fromDedir = Progname == kVifProgDedir && graphic && graphic->clipping == 1;
  if (fromDedir && width > kVifDedirFrameMargin && height > kVifDedirFrameMargin)
    width -= kVifDedirFrameMargin, height -= kVifDedirFrameMargin;
  const long frameWidth = width, frameHeight = height;
  const bool clipBox = graphic && graphic->clipping &&
                       !(fromDedir && std::all_of(std::begin(graphic->clip), std::end(graphic->clip),
                                                  [](int32_t side) { return side == 0; }));
  const bool inCell = (om.status & OMS_IN_CELL) != 0;
  long avail = inCell ? kw.cellWidth - 150 : om.page.width - 200;
  if (avail > 0 && width >= avail && width > 0) {
    grScale = avail * 1000 / width;
    width = width * grScale / 1000, height = height * grScale / 1000;
  }
  // A frame as high as the page is scaled down too; the points take both factors
  // (the frame's size is scaled twice, so its points are).
  long high = om.page.height - 800;
  if (high > 0 && height >= high && height > 0) {
    grScale = grScale * high / height;
    width = width * high / height, height = high;
  }
  kw.grWidth = width, kw.grHeight = height;
  // The frame's paragraph gets room around the frame, except where the frame
  // is already the size the Dedir-format reader took from that paragraph: the
  // room came back as part of the frame's size and widened it on every trip.
  kw.grFrameRoom = fromDedir ? 0 : 50;
  kw.grPage = om.page;
  kw.grAnchor = graphic ? graphic->anchor : 0;
  if (!kw.grExternal) {
    Om_SetOutFile(kw.grPrevChannel, nullptr);
    // An inline frame, and a positioned one after text, stands in a paragraph of
    // its own: the text before it is a paragraph written now.
    Kw4State::Saved* outer = kw.stateIndex > 0 ? &kw.saved[kw.stateIndex - 1] : nullptr;
    bool hadText = kw.paraHasText || (outer && outer->textOpen);
    if (hadText && kw.grAnchor != 1) {
      Okw4EndTextStmnt();
      kw.paraHasText = true;
      Okw4WriteParaStmnt(13);
      if (outer) outer->textOpen = false;
    }
    Okw4EndTextStmnt();
    kw.inTextProps = true;
    Okw4StartStmnt(KW_S_F);
    Okw4AddItem("docType:201 appType:2 editable");
    Okw4WriteLineEnd(1, 2);
    Okw4WriteStmnt(KW_START_EVAL);
    Okw4StartStmnt(KW_PICTURE);
    Okw4AddQuoted(grName);
    Okw4AddItem("width:0 height:0");
    Okw4EndStmnt();
    Okw4WriteStmnt(KW_END_EVAL);
    Kw4PutRaw(" >");
    Okw4WriteLineEnd(1, 2);
    kw.inTextProps = false;
    Okw4StartStmnt(KW_T);
    Okw4AddQuoted("local_inset \"" + grName + "\"");
    Okw4EndStmnt();
    Okw4WriteStmnt(KW_FV);
    kw.inTextProps = true;
    Okw4StartStmnt(KW_PICTURE);
    Okw4AddQuoted(grName);
    const long textWidth = om.page.width - om.page.left - om.page.right;
    if (kw.inHof) {
      if (width > textWidth && textWidth > 0)
        Okw4AddItem(Kw4Format("width:%ld height:%ld xScale:%0.3f", textWidth, height,
                              static_cast<double>(textWidth) / static_cast<double>(width)));
      else
        Okw4AddItem(Kw4Format("yOffset:0 width:%ld height:%ld proportional", width, height));
    } else if (inCell) {
      if (width > kw.cellWidth - 100)
        Okw4AddItem(Kw4Format("clipMode:1 xOffset:0 yOffset:0 srcWidth:%ld width:%ld height:%ld proportional",
                              width, kw.cellWidth - 100, height));
      else
        Okw4AddItem(Kw4Format("xOffset:0 yOffset:0 width:%ld height:%ld proportional", width, height));
    } else {
      Okw4AddItem(Kw4Format("width:%ld height:%ld proportional", width, height));
    }
    Okw4EndStmnt();
    kw.inTextProps = false;
    Okw4WriteStmnt(KW_E_F);
    if (kw.inHof) {
      // The header (footer) holds a graphic: it is as high as the frame, and its
      // margin narrows to leave the frame room.
      const bool header = kw.hofSlots < 16;
      (header ? kw.hdrGraph : kw.ftrGraph) = true;
      (header ? kw.hdrHeight : kw.ftrHeight) = height;
      long& margin = header ? kw.hdrMargin : kw.ftrMargin;
      const long pageMargin = header ? om.page.top : om.page.bottom;
      if (margin >= 250 && pageMargin >= height) margin = 150;
      else if (margin < height) margin = 100;
    }
  }
  Om_SetOutFile(KW_CH_GRAPHIC, nullptr);
  Line("FONT");
  for (const char* face : {"Times", "Helvetica", "Courier", "Avant Garde", "Bookman", "New Century Schoolbook",
                           "Palatino", "Zapf Chancery", "Zapf Dingbats", "Symbol", "Morewingbats",
                           "Helvetica Narrow"})
    Line(Kw4Format(" \"%s\"", face));
  Line("END FONT");
  Line("");
  Line("LAYERS");
  Line(" <\"Default\" 0 0>");
  Line("END LAYERS");
  Line("");
  Line("SESSION");
  Line(" WIN_SIZE <7500 5900>");
  Line(" BACKFILL " + Seven(grCurr.fill));
  Line(" LINEFILL " + Seven(grCurr.line));
  WriteFontLines(grCurr);
  Line(Kw4Format(" STYLE %d", grCurr.style));
  Line(Kw4Format(" THICKNESS %d", grCurr.thickness));
  Line(Kw4Format(" ANGLE %d", grCurr.angle));
  Line("END SESSION");
  Line("");
  Line("PICTURE");
  kw.inGraphic = true;
  if (clipBox) {
    // A clipped frame: its four corners as a closed polygon drawn first.
    grCurr.line[0] = 0, grCurr.line[1] = 2, grCurr.line[2] = 5, grCurr.line[3] = 1000;
    grCurr.thickness = 0;
    const OmPoint a{0, 0}, b{int32_t(frameWidth), int32_t(frameHeight)};
    std::vector<OmPoint> box = {a, OmPoint{b.x, a.y}, b, OmPoint{a.x, b.y}, a};
    refPt = a;
    WriteObjStart(".POL AT ", true);
    WritePoints(box);
  }
}

void Tokv4::OmgrTerminateGraphic(int) {
  if (!kw.inGraphic) {
    // A frame without a finished object began no picture; the side file opened
    // for it holds nothing and nothing names it.
    if (om.graphic) Om_RemoveOutFile(KW_CH_GRAPHIC, om.graphic->sideName);
    return;
  }
  CloseString(true);
  Line("END PICTURE");
  Line("");
  Line("*END GRAPHICS");
  if (!kw.grExternal) Okw4WriteStmnt(KW_END_DATA);
  Om_SetOutFile(KW_CH_GRAPHICS_DONE, nullptr);
  if (!kw.grExternal) {
    kw.inTextProps = true;
    Okw4StartStmnt(KW_OBJECT);
    Okw4AddQuoted(grName);
    Okw4AddItem("docType:201 appType:2");
    Okw4EndStmnt();
    Okw4StartStmnt(KW_START_DATA);
    Okw4AddItem("Corvex");
    Okw4EndStmnt();
    kw.inTextProps = false;
  }
  Line(std::string("*START GRAPHICS VERSION=") + kw.version + " ENCODING=7BIT");
  if (kw.grExternal) {
    // A graphics document of its own names its maker and its dates.
    const char* user = getenv("USER");
    const std::string now = Kw4CTime(Kw4Now());
    if (user) Line(std::string("** \"Creator\" ") + user);
    Line("** \"Creation Date\" " + now);
    if (user) Line(std::string("** \"Revisor\" ") + user);
    Line("** \"Last Modified\" " + now);
  }
  Okw4grWriteLinks();
  Line("COLORMAP");
  for (int i = 0; i < kOmColours; ++i) {
    if (i < om.colourCount) {
      const OmColourEntry& e = om.colourTable[i];
      int c, m, y, k;
      Rgb2Cmyk(e.rgb[0], e.rgb[1], e.rgb[2], &c, &m, &y, &k, 255);
      Line(Kw4Format("< \"%s\"  0 %d %d %d %d %d>", e.name, c, m, y, k, strcmp(e.name, "Transparent") == 0));
    } else {
      Line(Kw4Format("< \"User%d\"  0 0 0 0 0 0>", i));
    }
  }
  Line("END COLORMAP");
  Line("");
  for (const std::array<uint8_t, 768>& map : grPictureMaps) {
    Line("COLORMAP");
    for (int i = 0; i < 256; ++i) {
      int c, m, y, k;
      Rgb2Cmyk(map[size_t(i)], map[size_t(256 + i)], map[size_t(512 + i)], &c, &m, &y, &k, 255);
      Line(Kw4Format("< \"Color%02d\"  0 %d %d %d %d 0>", i + 1, c, m, y, k));
    }
    Line("END COLORMAP");
    Line("");
  }
  grPictureMaps.clear();
  Om_ConcatFile(KW_CH_GRAPHIC, KW_CH_GRAPHICS_DONE);
  if (kw.grExternal) {
    // The side file becomes the complete graphics document.
    Om_RemoveOutFile(KW_CH_GRAPHIC, nullptr);
    if (om.graphic && om.graphic->sideName[0]) {
      Om_SetOutFile(KW_CH_GRAPHIC, om.graphic->sideName);
      Om_RewindFile(KW_CH_GRAPHIC);
      Om_ConcatFile(KW_CH_GRAPHICS_DONE, KW_CH_GRAPHIC);
    }
    Om_RemoveOutFile(KW_CH_GRAPHICS_DONE, nullptr);
  } else if (om.graphic) {
    // The document holds the graphic now; the side file this frame made goes.
    Om_RemoveOutFile(KW_CH_GRAPHIC, om.graphic->sideName);
  }
  ++kw.graphicsProduced;
  Om_SetOutFile(kw.grPrevChannel, nullptr);
  kw.inGraphic = false;
  // The inset stands in a paragraph of its own, whose statement places the frame;
  // a frame anchored in the line stays in the text of its paragraph.
  if (!kw.grExternal && kw.grAnchor != 1) {
    kw.paraHasText = true;
    kw.paraIsGr = true;
    Okw4WriteParaStmnt(13);
    kw.paraIsGr = false;
    kw.clearParaAtRestore = true;
    if (kw.grHeight > kw.grPage.height - 3250) SkipPageBreakAfterFrame();
  }
  kw.framePending = kw.grAnchor == 2 || kw.grAnchor == 3;
  calloutStarted = false;
}

// Reads ahead after a frame nearly as high as the page: a page break before any
// further content would only leave the page the frame fills, so it is skipped.
static void SkipPageBreakAfterFrame() {
  OmLookAhead back;
  while (!Done && ErrType == 0) {
    int c = omGetIn();
    if (c < 0 || c != 0) break;
    if (!omReadRecord()) break;
    if (CCode1 == PAGBREAK) {
      kw.skipPgBreak = true;
      break;
    }
    if (CCode1 == VDUNICOD || CCode1 == FRAMETYP || CCode1 == TBLOBJ || CCode1 == SPEC_UNI ||
        CCode1 == SPECIALC || CCode1 == MERGTYPE)
      break;
  }
  if (VdUnicodeIn) SkipUnicode();
  back.restore();
}

void Okw4grWriteParaFrAttrs() {
  const OmGraphic* g = om.graphic;
  if (!g) return;
  const bool hof = kw.inHof, header = kw.hofSlots < 16;
  const OmPage& page = kw.grPage;
  const long H = page.height, A = H - 4000;
  const long width = kw.grWidth, height = kw.grHeight;
  const long textWidth = page.width - page.left - page.right;
  bool paraRelative = false;
  if (hof && height >= 725) {
    long& margin = header ? kw.hdrMargin : kw.ftrMargin;
    if (margin != 0) margin = 100;
  }
  if (kw.grAnchor == 2 || kw.grAnchor == 3) {
    // Anchored to the paragraph or the page: placed by its own position.
    // Wrap kinds of the stream's WRAP records: 2 and 9 (first byte) put the
    // frame behind the text, 3 makes the text jump over it.
    if (g->wrap[0] == 2 || g->wrap[0] == 9) Okw4AddItem("background");
    else if (g->wrap[0] == 3) Okw4AddItem("jumpOver");
    long x = g->frameX, y = g->frameY;
    switch (g->vAlign) {
      case 1: Okw4AddItem("xposTypeRight"); break;
      case 2: case 3:
        Okw4AddItem("xposTypeCenter");
        x = 0;
        break;
      case 17: Okw4AddItem("xposTypeInside"); break;
      case 18: Okw4AddItem("xposTypeOutside"); break;
      default: break;
    }
    if (g->hRef == 0 || g->hRef == 1) Okw4AddItem("xposMarginRelative");
    else if (g->hRef == 2) Okw4AddItem("xposColumnRelative");
    if (kw.grAnchor != 2 || !hof || g->vAlign == 0 || g->vAlign == 17) Okw4AddItem(Kw4Format("xpos:%ld", x));
    if (g->vRef == 0 || g->vRef == 2) {
      Okw4AddItem("yposParaRelative");
      paraRelative = true;
      if (g->vRef == 2) y = 0;
    } else if (g->vRef == 1) {
      Okw4AddItem("yposMarginRelative");
    }
    if (g->vRef != 2) {
      if (g->align6 == 5) Okw4AddItem("yposTypeBottom");
      else if (g->align6 != 4) {
        Okw4AddItem("yposTypeCenter");
        y = 0;
      }
    }
    Okw4AddItem(Kw4Format("ypos:%ld", y));
    kw.maxFrameHeight = std::max(kw.maxFrameHeight, height + (height <= A ? 50 : 0));
  } else {
    if (g->wrap[1] == 14 || g->wrap[1] == 15) {
      Okw4AddItem("background");
    } else {
      Okw4AddItem("jumpOver");
      if (!hof) {
        paraRelative = height > A * 3 / 4;
        Okw4AddItem(paraRelative ? "yposParaRelative" : "yposMarginRelative");
      }
      if (width <= textWidth) Okw4AddItem("xposMarginRelative");
    }
    if (!(om.status & OMS_IN_CELL)) {
      switch (g->vAlign) {
        case 1: Okw4AddItem("justifyRight"); break;
        case 2: case 3: Okw4AddItem("justifyCenter"); break;
        case 17: Okw4AddItem("xposTypeInside"); break;
        case 18: Okw4AddItem("xposTypeOutside"); break;
        default: break;
      }
      if (width > textWidth) Okw4AddItem(Kw4Format("xpos:%ld", (page.width - width) / 2 - 25));
    }
    // Vertical placement: in a header at the top, in a footer at the bottom.
    int place = hof ? (header ? 4 : 5) : g->align6;
    if (place == 4) {
      Okw4AddItem(Kw4Format("ypos:%d", hof ? 150 : 250));
    } else if (place == 5) {
      Okw4AddItem("yposTypeBottom");
      Okw4AddItem(Kw4Format("ypos:%ld", hof ? kw.ftrMargin : 200L));
    } else if (!paraRelative) {
      Okw4AddItem("yposTypeCenter");
    }
  }
  if (!hof) {
    long h = height;
    if (h > A && H - kw.hdrHeight - kw.ftrHeight < h) h = H - kw.hdrHeight - kw.ftrHeight;
    Okw4AddItem(Kw4Format("width:%ld height:%ld", width + kw.grFrameRoom, h + (h <= A ? kw.grFrameRoom : 0)));
  }
  Okw4AddItem(paraRelative ? "lineSpacing:0" : "lineSpacing:100");
}

// ---- Attributes -------------------------------------------------------------------

// Pattern numbers of the graphics document by the stream's pattern code (0 to 12
// hatches, 13 to 20 densities; codes above 20 count as 14) and by its extended
// pattern code (0 to 12 densities, 13 none, 14 to 53 hatches; above 53 as 10).
constexpr int kwPatternID[21] = {0, 10, 9, 10, 9, 6, 7, 18, 18, 16, 15, 21, 23, 1000, 125, 250, 375, 1000, 500, 650, 850};
constexpr int kwXPatternID[54] = {1000, 900, 800, 700, 600, 500, 400, 300, 250, 200, 150, 100, 50, 0,
                                  8, 8, 12, 21, 7, 7, 6, 6, 9, 9, 10, 10, 20, 20, 18, 25, 18, 18, 15, 17,
                                  17, 23, 16, 20, 17, 16, 8, 24, 23, 15, 16, 15, 21, 23, 2, 2, 2, 3, 4, 4};

// A LINEFILL or BACKFILL record: colour index, colour kind 2, pattern kind (0
// hatch, 5 density) and number. A pattern that draws nothing has no colour (index
// 0); without colour support in the stream a visible one is black. The extended
// pattern is used when the stream declares extended patterns.
static bool PatternVisible(int pattern, int xpattern) {
  return (om.support & 2) ? xpattern != 13 : pattern != 0;
}

static void PatternRecord(int (&rec)[7], uint32_t colour, int pattern, int xpattern) {
  const bool extended = (om.support & 2) != 0;
  if (pattern > 20) pattern = 14;
  if (xpattern > 53) xpattern = 10;
  int index = !PatternVisible(pattern, xpattern) ? 0 : ColourIndex((om.support & 1) ? colour : 0);
  int kind, number;
  if (extended) {
    kind = xpattern <= 12 ? 5 : 0;
    number = kwXPatternID[xpattern];
  } else {
    kind = pattern >= 13 ? 5 : 0;
    number = kwPatternID[pattern];
  }
  int out[7] = {index, 2, kind, number, 0, 0, 0};
  memcpy(rec, out, sizeof out);
}

void Tokv4::OmgrWriteLineAttr(OmLineAttr* line) {
  if (!line) return;
  PatternRecord(grCurr.line, line->colour, line->pattern, line->xpattern);
  grCurr.thickness = line->thickness;
  static constexpr int kLineStyle[9] = {0, 1, 6, 1, 6, 3, 3, 5, 4};
  grCurr.style = line->style >= 8 && line->style <= 16 ? kLineStyle[line->style - 8]
                 : line->style >= 18 && line->style <= 23 ? kLineStyle[line->style - 15]
                                                          : 0;
}

void Tokv4::OmgrWriteFillAttr(OmFillAttr* fill) {
  if (!fill) return;
  // Without fill: its flag, or no pattern in the stream's pattern kind.
  if (fill->noFill || !PatternVisible(fill->pattern, fill->xpattern)) {
    memset(grCurr.fill, 0, sizeof grCurr.fill);
    return;
  }
  PatternRecord(grCurr.fill, fill->colour, fill->pattern, fill->xpattern);
}

// ---- Objects ----------------------------------------------------------------------

void Tokv4::OmgrWritePoly(int kind, int count) {
  std::vector<OmPoint> pts = PointsInUse();
  if (count >= 0 && static_cast<size_t>(count) < pts.size()) pts.resize(static_cast<size_t>(count));
  if (pts.size() < 2) return;
  CloseString(true);
  SetRefToMinima(pts);
  WriteObjStart(".POL AT ", true);
  std::vector<OmPoint> kept;
  for (const OmPoint& p : pts)
    if (kept.empty() || !(kept.back() == p)) kept.push_back(p);
  (void)kind;
  WritePoints(kept);
}

// A Bezier object from its point list: every third point from the first is on
// the curve, the two after each are its control points.
static void WriteBezierObject(const std::vector<OmPoint>& pts) {
  CloseString(true);
  SetRefToMinima(pts);
  WriteObjStart(".POL AT ", true);
  std::vector<OmPoint> on, controls;
  for (size_t i = 0; i < pts.size(); ++i) (i % 3 == 0 ? on : controls).push_back(pts[i]);
  WritePoints(on);
  WritePoints(controls, " CTLS ");
}

void Tokv4::OmgrWriteBezier(int kind, int count) {
  std::vector<OmPoint> pts = PointsInUse();
  if (count >= 0 && static_cast<size_t>(count) < pts.size()) pts.resize(static_cast<size_t>(count));
  if (pts.size() < 4) {
    OmgrWritePoly(0, count);
    return;
  }
  if (kind == 7) memset(grCurr.fill, 0, sizeof grCurr.fill);
  WriteBezierObject(pts);
}

// The Bezier form of a spline through its points: a tangent at each point from
// the differences of its neighbours, weighted by the decaying coefficients of the
// cubic spline (three to six neighbours a side), and each point written as the
// triple point, point + tangent, point - tangent.
std::vector<OmPoint> Okw4grSplineToBezier(const std::vector<OmPoint>& p, bool closed) {
  static constexpr double kSplineK[6] = {0.2679, -0.0718, 0.0192, -0.0052, 0.0014, -0.0004};
  const int n = static_cast<int>(p.size());
  double constant = 0;
  if (closed && n == 4) constant = 0.3333;
  else if (closed && n == 5) constant = 0.25;
  else if (!closed && n == 3) constant = 0.25;
  const int terms = std::max(n >= 9 ? 6 : n - 3, 1);
  std::vector<OmPoint> out;
  out.reserve(static_cast<size_t>(n) * 3);
  for (int j = 0; j < n; ++j) {
    double dx = 0, dy = 0;
    if (!closed && (j == 0 || j == n - 1)) {
      const OmPoint& a = j == 0 ? p[0] : p[size_t(n - 2)];
      const OmPoint& b = j == 0 ? p[1] : p[size_t(n - 1)];
      dx = (static_cast<double>(b.x) - a.x) / 4;
      dy = (static_cast<double>(b.y) - a.y) / 4;
    } else {
      for (int k = 0; k < terms; ++k) {
        int ahead = j + k + 1, behind = j - k - 1;
        if (closed) {
          ahead %= n;
          behind = ((behind % n) + n) % n;
        } else if (ahead > n - 1 || behind < 0) {
          break;
        }
        double w = constant != 0 ? constant : kSplineK[k];
        dx += w * (static_cast<double>(p[size_t(ahead)].x) - p[size_t(behind)].x);
        dy += w * (static_cast<double>(p[size_t(ahead)].y) - p[size_t(behind)].y);
      }
    }
    const OmPoint& q = p[size_t(j)];
    auto at = [&](double sx, double sy) { return OmPoint{Omgr_ToCoord(q.x + sx), Omgr_ToCoord(q.y + sy)}; };
    out.push_back(q);
    out.push_back(at(dx, dy));
    out.push_back(at(-dx, -dy));
  }
  return out;
}

void Tokv4::OmgrWriteSpline(int kind, int count) {
  std::vector<OmPoint> pts = PointsInUse();
  if (count >= 0 && static_cast<size_t>(count) < pts.size()) pts.resize(static_cast<size_t>(count));
  if (pts.size() < 2) return;
  const bool closed = kind == kOmKindSpline + 1;
  if (pts.size() == 2) {
    OmgrWritePoly(0, count);
    return;
  }
  if (!closed) memset(grCurr.fill, 0, sizeof grCurr.fill);
  std::vector<OmPoint> bezier;
  try {
    bezier = Okw4grSplineToBezier(pts, closed);
  } catch (const std::bad_alloc&) {
    // Without working memory the spline is written through its points.
    OmgrWritePoly(closed ? 1 : 0, count);
    return;
  }
  WriteBezierObject(bezier);
}

void Tokv4::OmgrWriteEllipse() {
  std::vector<OmPoint> p = PointsInUse();
  if (p.size() != 3) return;
  CloseString(true);
  OmPoint fourth{p[1].x, p[2].y};
  std::vector<OmPoint> all = {p[0], p[1], p[2], fourth};
  SetRefToMinima(all);
  WriteObjStart(".ELL AT ", true);
  Line(" START_ANGLE 0 END_ANGLE 3600");
  WritePoints({p[2], p[0], p[1], fourth, p[2]});
}

// An arc or a pie: centre (the first point) and radii (the first size) give the
// bounding box of the full ellipse, which may reach below zero; the object's
// angle pair (the manager keeps it in `scale`, brought into -359 to 359) is
// written in tenths of a degree counted from the left.
static void WriteArc() {
  const OmGraphic* g = om.graphic;
  std::vector<OmPoint> p = PointsInUse();
  if (!g || p.empty() || g->sizeIndex <= 0 || g->sizes.empty()) return;
  CloseString(true);
  const OmPoint c = p[0];
  const double rx = g->sizes[0].width, ry = g->sizes[0].height;
  auto at = [&](double dx, double dy) { return OmPoint{Omgr_ToCoord(c.x + dx), Omgr_ToCoord(c.y + dy)}; };
  const OmPoint topLeft = at(-rx, -ry), topRight = at(rx, -ry), bottomLeft = at(-rx, ry), bottomRight = at(rx, ry);
  SetRefToMinima({topLeft, topRight, bottomLeft, bottomRight});
  negativePtsOK = true;
  WriteObjStart(".ELL AT ", true);
  negativePtsOK = false;
  auto tenths = [](int degrees) {
    int t = (degrees - 180) * 10;
    return t < 0 ? t + 3600 : t;
  };
  Line(Kw4Format(" START_ANGLE %d END_ANGLE %d", tenths(g->scale[0]), tenths(g->scale[1])));
  WritePoints({bottomLeft, topLeft, topRight, bottomRight, bottomLeft});
}

void Tokv4::OmgrWriteEllArc() { WriteArc(); }
void Tokv4::OmgrWritePie() { WriteArc(); }

void Tokv4::OmgrWriteRoundRect() {
  const OmGraphic* g = om.graphic;
  std::vector<OmPoint> p = PointsInUse();
  if (!g || p.size() < 2 || g->sizes.empty() || g->sizes[0].width <= 0) return;
  CloseString(true);
  OmPoint a = p[0], b = p[1];
  std::vector<OmPoint> box = {a, OmPoint{b.x, a.y}, b, OmPoint{a.x, b.y}, a};
  SetRefToMinima(box);
  WriteObjStart(".RECT AT ", true);
  Line(Kw4Format(" XYRAD <%ld %ld>", g->sizes[0].width * grScale / 1000, g->sizes[0].height * grScale / 1000));
  WritePoints(box);
}

// ---- Text objects -----------------------------------------------------------------

void Tokv4::OmgrInitTextString() { calloutStarted = false; }
int Tokv4::OmgrInitMicrodoc() { return 1; }

// The text box of a rotated call-out: as high as the font and 46 % of that wide
// per character, turned about its centre. The object's reference point is the
// box's smallest corner; the anchor's offset from it places the text.
static void WriteRotatedCallout(const OmGraphic& g, OmPoint anchor) {
  long height = std::max<long>(om.requestedFont.size, 1) * 1000 / 72;
  long width = height * 46 / 100 * std::max(g.calloutLength, 1L);
  OmPoint box[4] = {anchor, OmPoint{int32_t(anchor.x + width), anchor.y},
                    OmPoint{int32_t(anchor.x + width), int32_t(anchor.y + height)},
                    OmPoint{anchor.x, int32_t(anchor.y + height)}};
  OmPoint centre{int32_t(anchor.x + width / 2), int32_t(anchor.y + height / 2)};
  std::vector<OmPoint> turned;
  for (const OmPoint& p : box) turned.push_back(Omgr_RotatePoint(p, g.rotation, centre));
  SetRefToMinima(turned);
  WriteObjStart(".TXT AT ", true, true);
  WriteTextAngle(g.rotation);
  OmPoint offset = Scaled(anchor);
  Line(Kw4Format(" TXTXYOFF <%d %d>", offset.x, offset.y));
  turned.push_back(anchor);
  turned.push_back(Omgr_RotatePoint(anchor, g.rotation, centre));
  WritePoints(turned, " T_PNTS ");
}

void Tokv4::OmgrStartGrTextContent() {
  CloseString(true);
  calloutStarted = false;
  const OmGraphic* g = om.graphic;
  std::vector<OmPoint> p = PointsInUse();
  OmPoint anchor = p.empty() ? OmPoint{0, 0} : p[0];
  inMicrodoc = (om.status & OMS_TEXTBLOCK_TEXT) != 0;
  if (inMicrodoc) {
    // A text block: margins of 25 and a box of the block's size, widened by 150
    // and heightened by 375, its reference point 50 left of the anchor.
    for (int& m : grCurr.margins) m = 25;
    long w = 0, h = 0;
    if (g && g->sizeIndex > 0 && !g->sizes.empty()) w = g->sizes[0].width, h = g->sizes[0].height;
    refPt = OmPoint{Omgr_ToCoord(anchor.x - 50.0), anchor.y};
    WriteObjStart(".TXT AT ", true, true);
    WriteTextAngle(g ? g->rotation : 0);
    OmPoint a = refPt, b{int32_t(refPt.x + w + 150), int32_t(refPt.y + h + 375)};
    WritePoints({a, OmPoint{b.x, a.y}, b, OmPoint{a.x, b.y}, a});
    return;
  }
  if (g && g->rotation != 0) {
    WriteRotatedCallout(*g, anchor);
    return;
  }
  if (!p.empty()) SetRefToMinima(p);
  WriteObjStart(".TXT AT ", true, true);
  WriteTextAngle(0);
}

void Tokv4::OmgrEndGrTextContent() {
  CloseString(true);
  if (inMicrodoc) memset(grCurr.margins, 0, sizeof grCurr.margins);
  inMicrodoc = false;
}

void Tokv4::OmgrTabToPosition(long) {
  for (int i = 0; i < 3; ++i) Okw4grTextChar(' ');
}

void Tokv4::OmgrSetFontFace(int family) { grCurr.font = GrFontIndex(family); }

// A Unicode run in graphic text: each character as "?", line ends as line ends.
void Tokv4::OmgrWriteUnicodeStream() {
  for (unsigned u; (u = GetUnicode()) != 0;) {
    if (u == 10 || u == 13)
      Okw4grEndTextLine();
    else
      Okw4grTextChar('?');
  }
}
void Tokv4::OmgrWriteSpecUni(int) { Okw4grTextChar('?'); }
// The graphics document has no line caps: their group is passed over.
void Tokv4::OmgrInitLineCapVal() { SkipControl(); }

// Events the graphics document has no lines for.
void Tokv4::OmgrStartGroup(int) {}
void Tokv4::OmgrEndGroup() {}
void Tokv4::OmgrEndPolyGroup(OmPolyGroup*) {}
void Tokv4::OmgrDefineGroup(int, OmPolyGroup*) {}
void Tokv4::OmgrWriteIlArc() {}
void Tokv4::OmgrWriteChord() {}
void Tokv4::OmgrWriteSpecString(const char*) {}
void Tokv4::OmgrWriteMerge(int) {}
void Tokv4::OmgrInitRaster() {}
void Tokv4::OmgrInitEpsi() {}
