// Embedded graphics of the Dedir-format writer: each graphic frame becomes an
// inset field in the body and a graphics document (font list, layers, session,
// picture objects, colour maps) written to channel 1 and, at the frame's end,
// moved to channel 3 for the document's tail (or left as a side file). Bitmaps
// are written run-length packed in 6-bit characters.
#include <algorithm>
#include <array>
#include <cstring>

#include "kw4.h"
#include "tokv4.h"
#include "vdkit.h"
#include "vdunits.h"
#include "vifrec.h"

namespace {

struct GrAttrs {
  int colourMap = 0;
  int font = 0;
  long size = 120000;
  int bold = 0, italic = 0, strike = 0, underline = 0;
  int line[7] = {1, 2, 5, 1000, 0, 0, 0};
  int fill[7] = {1, 0, 0, 0, 0, 0, 0};
  int thickness = 1, style = 0, angle = 0;
};

GrAttrs grCurr, grPrev, grString;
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

void WriteObjStart(const char* keyword, bool withRef) {
  std::string head = keyword;
  if (withRef) head += Kw4Format("(%ld,%ld)", refPt.x * grScale / 1000, refPt.y * grScale / 1000);
  Line(head);
  UseColourMap();
  if (memcmp(grCurr.line, grPrev.line, sizeof grCurr.line) != 0) Line(" LINEFILL " + Seven(grCurr.line));
  if (memcmp(grCurr.fill, grPrev.fill, sizeof grCurr.fill) != 0) Line(" BACKFILL " + Seven(grCurr.fill));
  if (grCurr.style != grPrev.style) Line(Kw4Format(" STYLE %d", grCurr.style));
  if (grCurr.thickness != grPrev.thickness) Line(Kw4Format(" THICKNESS %d", grCurr.thickness));
  grPrev = grCurr;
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

void OpenString() {
  if (grStringOpen) return;
  Line(std::string(kIndent) + " .STR");
  Kw4PutRaw(" \"");
  kw.lineIndex = 2;
  grStringOpen = true;
  grString = grCurr;
}

}  // namespace

// Characters of graphic text (call-outs and text blocks).
void Okw4grTextChar(int byte) {
  if ((om.status & (OMS_CALLOUT | OMS_CALLOUT_TEXT)) && !calloutStarted) {
    if (byte <= 32) return;  // a call-out's text starts at its first printable character
    calloutStarted = true;
  }
  OpenString();
  Okw4WriteKwChar(byte);
}

// A font size inside graphic text: a string already begun keeps its size, so it is
// closed and the new size shows at the next forced write.
void Okw4grSetFontSize(long points) {
  long size = GrSize(points);
  if (size == grCurr.size) return;
  grCurr.size = size;
  CloseString(true);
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
int Okw4grUseColourMap() {
  int previous = grPrev.colourMap;
  UseColourMap();
  return previous;
}
void Okw4grUnuseColourMap(int previous) { grPrev.colourMap = previous; }

void Tokv4::OmgrStartGraphic(OmGraphic* graphic) {
  refPt = OmPoint{0, 0};
  grScale = 1000;
  grCurr = GrAttrs{};
  grPrev = grCurr;
  grPictureMaps.clear();
  ++kw.grObjId;
  grName = Kw4Format("object%d", kw.grObjId);
  kw.grPrevChannel = graphic ? graphic->savedChannel : KW_CH_BODY;
  long width = graphic ? graphic->frameWidth : 0, height = graphic ? graphic->frameHeight : 0;
  long avail = (om.status & OMS_IN_CELL) ? kw.cellWidth - 150 : om.page.width - 200;
  if (avail > 0 && width >= avail && width > 0) {
    grScale = avail * 1000 / width;
    width = width * grScale / 1000, height = height * grScale / 1000;
  }
  if (!kw.grExternal) {
    Om_SetOutFile(kw.grPrevChannel, nullptr);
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
    Okw4AddItem(Kw4Format("width:%ld height:%ld proportional", width, height));
    Okw4EndStmnt();
    kw.inTextProps = false;
    Okw4WriteStmnt(KW_E_F);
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
}

void Tokv4::OmgrTerminateGraphic(int) {
  if (!kw.inGraphic) return;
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
  }
  ++kw.graphicsProduced;
  Om_SetOutFile(kw.grPrevChannel, nullptr);
  kw.inGraphic = false;
  // The inset stands in a paragraph of its own.
  if (!kw.grExternal) {
    kw.paraHasText = true;
    Okw4WriteParaStmnt(13);
  }
  calloutStarted = false;
}

// ---- Attributes -------------------------------------------------------------------

void Tokv4::OmgrWriteLineAttr(OmLineAttr* line) {
  if (!line) return;
  grCurr.line[0] = ColourIndex(line->colour);
  grCurr.line[1] = 2;
  grCurr.thickness = line->thickness;
  static constexpr int kLineStyle[9] = {0, 1, 6, 1, 6, 3, 3, 5, 4};
  grCurr.style = line->style >= 8 && line->style <= 16 ? kLineStyle[line->style - 8]
                 : line->style >= 18 && line->style <= 23 ? kLineStyle[line->style - 15]
                                                          : 0;
}

void Tokv4::OmgrWriteFillAttr(OmFillAttr* fill) {
  if (!fill) return;
  if (fill->noFill || fill->pattern == 0 || fill->xpattern == 13) {
    memset(grCurr.fill, 0, sizeof grCurr.fill);
    return;
  }
  grCurr.fill[0] = ColourIndex(fill->colour);
  grCurr.fill[1] = 2;
  grCurr.fill[2] = 5;
  grCurr.fill[3] = 1000;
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

// A Bezier curve: every third point is on the curve, the two between are its
// control points.
void Tokv4::OmgrWriteBezier(int, int count) {
  std::vector<OmPoint> pts = PointsInUse();
  if (count >= 0 && static_cast<size_t>(count) < pts.size()) pts.resize(static_cast<size_t>(count));
  if (pts.size() < 4) {
    OmgrWritePoly(0, count);
    return;
  }
  CloseString(true);
  SetRefToMinima(pts);
  WriteObjStart(".POL AT ", true);
  std::vector<OmPoint> on, controls;
  for (size_t i = 0; i < pts.size(); ++i) (i % 3 == 0 ? on : controls).push_back(pts[i]);
  WritePoints(on);
  WritePoints(controls, " CTLS ");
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
  const int32_t rx = g->sizes[0].width, ry = g->sizes[0].height;
  const OmPoint topLeft{c.x - rx, c.y - ry}, topRight{c.x + rx, c.y - ry};
  const OmPoint bottomLeft{c.x - rx, c.y + ry}, bottomRight{c.x + rx, c.y + ry};
  SetRefToMinima({topLeft, topRight, bottomLeft, bottomRight});
  WriteObjStart(".ELL AT ", true);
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

void Tokv4::OmgrStartGrTextContent() {
  CloseString(true);
  calloutStarted = false;
  std::vector<OmPoint> p = PointsInUse();
  if (!p.empty()) SetRefToMinima(p);
  WriteObjStart(".TXT AT ", true);
}

void Tokv4::OmgrEndGrTextContent() { CloseString(true); }

void Tokv4::OmgrTabToPosition(long) {
  for (int i = 0; i < 3; ++i) Okw4grTextChar(' ');
}

void Tokv4::OmgrSetFontFace(int family) { grCurr.font = GrFontIndex(family); }

// A Unicode run in graphic text: each character as "?", line ends as line ends.
void Tokv4::OmgrWriteUnicodeStream() {
  for (unsigned u; (u = GetUnicode()) != 0;) {
    if (u == 10 || u == 13)
      CloseString(true);
    else
      Okw4grTextChar('?');
  }
}
void Tokv4::OmgrWriteSpecUni(int) { Okw4grTextChar('?'); }
void Tokv4::OmgrInitLineCapVal() {}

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
