// Graphics boxes of the WordPerfect 6 writer: a frame's objects become WPG 2
// records on the side-file channel; at the frame's end the WPG 2 data becomes an
// image packet named by a box code in the body, or, in graphics-only mode, the
// side file stays as a WPG 2 file of its own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "ominternal.h"
#include "towp6.h"
#include "vdio.h"
#include "vdkit.h"
#include "vdunits.h"
#include "vif.h"
#include "vifrec.h"
#include "wp6w.h"
#include "wpg2.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Pen style by line type 0-16; grey level by fill pattern 13-20.
constexpr uint16_t wp6LineStyles[17] = {6, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 4, 4, 8, 8, 9, 5};
constexpr uint8_t wp6MonoMap[8] = {0xFF, 0xCC, 0xAA, 0x88, 0x00, 0x66, 0x44, 0x22};

// Written to the packet channel at most once per document, by the first graphic that needs it;
// later box codes reuse the ID kept in boxStylePID.
constexpr uint8_t grBoxPacket[69] = {
    0x00, 0x00, 0x41, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x10, 0x00, 0x00, 0x01, 0x05,
    0x00, 0x00, 0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x3C, 0x0F, 0x01, 0x3C, 0x0F, 0x05, 0x00, 0x00, 0x00, 0x0A,
    0x00, 0x00, 0x07, 0x00, 0x00, 0x63, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x05, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
    0x05, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00};

// State that links the separate graphic callbacks: what the start of a drawing sets aside for its
// end, and what the text and object writers hand to the record helpers.
struct BoxState {
  // Must be set before Owp6grWriteCharData is called with an angle, in the drawing's coordinates,
  // that is with y already flipped.
  OmPoint objCenter{0, 0};
  uint16_t boxStylePID = 0;
  Wp6Packet* grStyPckt = nullptr;
  uint16_t prevGrFormatPID = 0;
  // The channel to return to after graphic text; -1 means that no graphic text is being collected.
  int prevGrTextFileID = -1;
  bool wp6TextAttrs = false;
} bx;

// Needs a current graphic, so the callbacks test om.graphic before they reach it.
OmGraphic& G() { return *om.graphic; }
int32_t Height() { return om.graphic ? G().frameHeight : 0; }
// Mirrors y within the frame: at a height of 3000, y = 500 becomes 2500. A point outside the frame
// gives a negative value, kept as its low 16 bits.
uint16_t FlipY(int32_t y) { return uint16_t(Height() - y); }
void Short(unsigned v) { Om_PutOutShort(1, v & 0xFFFF); }
void Colour(uint32_t c) {
  int r = 0, g = 0, b = 0;
  IdentifyRgbColor(c & 0xFFFFFF, &r, &g, &b);
  Om_PutOutCh(r), Om_PutOutCh(g), Om_PutOutCh(b), Om_PutOutCh(0);
}
void Grey(int v) { Om_PutOutCh(v), Om_PutOutCh(v), Om_PutOutCh(v), Om_PutOutCh(0); }
bool StreamColours() { return (om.support & 1) != 0; }
bool ExtendedPatterns() { return (om.support & 2) != 0; }

// 16-bit fraction of the floor, then the floor as a signed 16-bit integer.
void FixedPt(double v) {
  // The floor keeps the fraction positive for negative values too: -0.5 is written as fraction
  // 0x8000 and integer -1.
  double f = std::floor(v);
  Short(unsigned((v - f) * 65536));
  Short(unsigned(int16_t(f)));
}

// A full turn counts as no rotation, so the record keeps its short form without a matrix.
int NormalAngle(int a) { return (a == 360 || a == -360) ? 0 : a; }

// Object flags from the fill and line in force: framed while the line is drawn;
// `closed` adds the closed-shape flag, and the filled flag when the fill has a
// pattern.
unsigned ObjectFlags(bool closed) {
  const OmGraphic& g = G();
  unsigned flags = 0;
  // "No pattern" is 13 in the extended numbering and 0 in the plain one, for lines and fills
  // alike.
  bool framed = ExtendedPatterns() ? g.line.xpattern != 13 : g.line.pattern != 0;
  bool filled = !g.fill.noFill && (ExtendedPatterns() ? g.fill.xpattern != 13 : g.fill.pattern != 0);
  if (framed) flags |= wpg2rec::kFramed;
  if (closed) {
    flags |= wpg2rec::kClosed;
    if (filled) flags |= wpg2rec::kFilled;
  }
  return flags;
}

void PutPoint(const OmPoint& p) { Short(unsigned(p.x)), Short(FlipY(p.y)); }
// A caller's count is held to the points really stored, and a negative one becomes 0.
int PointCount(int n) { return std::clamp(n, 0, G().pointIndex); }

}  // namespace

// The WPG 2 record head: class 4, type, extension count, the size in one byte
// below 0xFF, else FF and 16 bits, else FF and two halves with bit 15 set.
void Owp6grWriteRecHdr(int type, int extensions, unsigned long size) {
  // Eight bytes are enough: three fixed ones and the longest size form, FF with two 16-bit halves.
  uint8_t head[8] = {wpg2rec::kRecordClass, uint8_t(type), uint8_t(extensions)};
  int n = wpg2rec::EncodeCount(size, head + 3);
  Om_PutOutBlock(3 + n, head);
}

// The characterization: the flag word; with an angle the rotation matrix and the
// translation that keeps objCenter in place (32 bytes more).
void Owp6grWriteCharData(unsigned flags, int angle) {
  // The flag word alone takes 2 bytes. With an angle come five fixed-point values of 4 bytes and
  // two translations of 6, so callers must add 32 to the record size they announce, as in 14 and
  // 46.
  if (angle == 0) {
    Short(flags);
    return;
  }
  Short(flags | wpg2rec::kRotationFields);
  double a = angle * kPi / 180, c = std::cos(a), s = std::sin(a);
  FixedPt(angle), FixedPt(c), FixedPt(c), FixedPt(-s), FixedPt(s);
  double cx = bx.objCenter.x, cy = bx.objCenter.y;
  // The translation is the centre minus the rotated centre. For 90 degrees about (100, 50) it is
  // (150, -50), which brings the turned centre back to (100, 50).
  for (double t : {cx - cx * c + cy * s, cy - cx * s - cy * c}) {
    double f = std::floor(t);
    Short(unsigned((t - f) * 65536));
    // The whole part takes 32 bits here, unlike in FixedPt, because a translation can pass the
    // 16-bit range.
    Om_PutOutLong(1, static_cast<unsigned long>(static_cast<uint32_t>(int32_t(f))));
  }
}

void Towp6::OmgrGetFileExt(OmGraphic* graphic) {
  if (graphic) snprintf(graphic->ext, sizeof graphic->ext, "wpg");
}

// The paragraph style is set aside so that text in the drawing does not start under the body's
// style; OmgrTerminateGraphic puts it back.
void Towp6::OmgrInitGraphic() {
  bx.prevGrFormatPID = wp6w.curFormatPID;
  wp6w.curFormatPID = 0;
}

// Writes the fixed start of the WPG 2 data. The style packet is remembered before the null test,
// because OmgrTerminateGraphic restores it even without a graphic.
void Towp6::OmgrStartGraphic(OmGraphic* graphic) {
  bx.grStyPckt = wp6w.curStyPckt;
  if (!graphic) return;
  uint8_t head[66] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                      0,    0,    0x04, 0x01, 0x03, 0x17, 0xB0, 0x04, 0xB0, 0x04, 0x00, 0x00, 0x00, 0x00,
                      0x00, 0,    0,    0,    0,    0,    0,    0,    0,    0x3B, 0x1C, 0x77, 0x20, 0x00,
                      0x00, 0x03, 0x35, 0x00, 0x02, 0x00, 0x00, 0x03, 0x31, 0x00, 0x05, 0x00, 0xFF, 0xFF,
                      0xFF, 0x00, 0x03, 0x33, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00};
  memcpy(head, wpg2rec::kHead, wpg2rec::kHeadSize);
  // Width and height go in twice, low byte first, at bytes 29 to 32 and again at 33 to 36.
  for (int at : {29, 33}) {
    head[at] = uint8_t(graphic->frameWidth), head[at + 1] = uint8_t(graphic->frameWidth >> 8);
    head[at + 2] = uint8_t(graphic->frameHeight), head[at + 3] = uint8_t(graphic->frameHeight >> 8);
  }
  Om_PutOutBlock(sizeof head, head);
}

void Towp6::OmgrWritePoly(int kind, int count) {
  if (!om.graphic) return;
  int n = PointCount(count);
  unsigned flags = ObjectFlags(kind == 1);
  G().rotation = 0;
  // The size covers the flag word, the point count and four bytes per point: five points give 24.
  // The outline is written without rotation fields.
  Owp6grWriteRecHdr(wpg2rec::kPolyline, 0, unsigned(4 * n + 4));
  Owp6grWriteCharData(flags, 0);
  Short(unsigned(n));
  for (int i = 0; i < n; ++i) PutPoint(G().points[size_t(i)]);
}

void Towp6::OmgrWriteSpline(int kind, int count) {
  if (!om.graphic) return;
  int n = PointCount(count);
  G().rotation = 0;
  // A spline needs two points; with fewer, no record is begun.
  if (n <= 1) return;
  Owp6grWriteRecHdr(wpg2rec::kPolySpline, 0, unsigned(4 * n + 4));
  Owp6grWriteCharData(ObjectFlags(kind == kOmKindSpline + 1), 0);
  Short(unsigned(n));
  for (int i = 0; i < n; ++i) PutPoint(G().points[size_t(i)]);
}

void Towp6::OmgrWriteBezier(int kind, int count) {
  if (!om.graphic) return;
  int n = PointCount(count);
  G().rotation = 0;
  // The record counts groups of three points, so the list is rounded up: 4 points give m = 2, six
  // points and 28 bytes. Up to three points make a single group, which is not written.
  int m = (n + 2) / 3;
  if (m <= 1) return;
  Owp6grWriteRecHdr(wpg2rec::kPolyCurve, 0, unsigned(12 * m + 4));
  Owp6grWriteCharData(ObjectFlags(kind == 8), 0);
  Short(unsigned(m));
  for (int i = 0; i < n; ++i) PutPoint(G().points[size_t(i)]);
  // The last group is filled up by repeating the final point, so that the data matches the
  // announced size; for 4 points it is written twice more.
  for (int i = n; i < 3 * m; ++i) PutPoint(G().points[size_t(n - 1)]);
}

// Ellipses, arcs, pies and chords: centre, radii and the arc's end points.
static void Owp6grWriteWp6Arc(int kind, int angle) {
  OmGraphic& g = G();
  if (g.pointIndex < 1) return;
  unsigned flags = ObjectFlags(true);
  // Kind 3 is the open arc: it keeps its frame but is neither closed nor filled.
  if (kind == 3) flags &= ~unsigned(wpg2rec::kClosed | wpg2rec::kFilled);
  if (kind == 1) {
    if (g.pointIndex < 3) return;
    OmPoint p0 = g.points[0], p1 = g.points[1], p2 = g.points[2];
    // Kind 1 is an ellipse given by three corners of its box. If neither other corner lies level
    // with the first, the box is tilted, and since this form has just a centre and two radii, the
    // ellipse goes out as a closed polygon.
    if (p0.y != p1.y && p0.y != p2.y) {
      Omgr_EllipseToPolygon();
      Towp6Module().OmgrWritePoly(1, g.pointIndex);
      return;
    }
    // Corners (0, 0), (1000, 0) and (1000, 600) give a centre x of 500 and radii of 500 and 300.
    int32_t cx = (p1.x + p0.x) / 2, cy = Height() - (p2.y + p0.y) / 2;
    int32_t rx = std::abs(p1.x - p0.x) / 2, ry = std::abs(p2.y - p0.y) / 2;
    Owp6grWriteRecHdr(wpg2rec::kArc, 0, 20);
    Owp6grWriteCharData(flags, 0);
    Short(unsigned(cx)), Short(unsigned(cy)), Short(unsigned(rx)), Short(unsigned(ry));
    // Start and end are the same point, so the curve runs all the way round.
    for (int i = 0; i < 2; ++i) Short(unsigned(std::max(p0.x, p1.x))), Short(unsigned(cy + ry));
    Short(0);
    return;
  }
  if (g.sizeIndex < 1) return;
  angle = NormalAngle(angle);
  OmPoint c = g.points[0];
  OmSize r = g.sizes[0];
  // The curve turns about its own centre, which therefore stays where it is.
  if (angle) bx.objCenter = {c.x, FlipY(c.y)};
  Owp6grWriteRecHdr(wpg2rec::kArc, 0, angle ? 52 : 20);
  Owp6grWriteCharData(flags, angle);
  PutPoint(c);
  Short(unsigned(r.width)), Short(unsigned(r.height));
  // The two scale values are the start and end angles. Their points on the ellipse are written
  // relative to the centre, with y reversed to match the flipped drawing.
  for (int a : {int(g.scale[0]), int(g.scale[1])}) {
    OmPoint p{0, 0};
    Omgr_GetEllArcPoint(&p, c.x, c.y, a, r.width, r.height);
    Short(unsigned(p.x - c.x)), Short(unsigned(c.y - p.y));
  }
  Short(kind == 6 ? 1 : 0);
}

void Towp6::OmgrWriteEllipse() {
  // Arcs, pies and chords also come through here; the graphic's kind tells them apart.
  if (om.graphic) Owp6grWriteWp6Arc(G().kind, G().rotation);
}
void Towp6::OmgrWriteEllArc() { OmgrWriteEllipse(); }
void Towp6::OmgrWritePie() { OmgrWriteEllipse(); }
void Towp6::OmgrWriteChord() { OmgrWriteEllipse(); }

void Towp6::OmgrWriteRoundRect() {
  if (!om.graphic) return;
  OmGraphic& g = G();
  if (g.pointIndex < 1 || g.sizeIndex < 1) return;
  OmPoint p = g.points[0];
  // The second size gives the corner radii; without it the corners are square.
  OmSize s = g.sizes[0], r = g.sizeIndex > 1 ? g.sizes[1] : OmSize{0, 0};
  if (s.width == 0 || s.height == 0) return;
  Owp6grWriteRecHdr(wpg2rec::kRectangle, 0, 14);
  Owp6grWriteCharData(ObjectFlags(true), 0);
  // The object's y is its lower edge, so after the flip the upper edge comes first: in a frame
  // 1000 high, y = 100 and height 200 give 700 and 900.
  Short(unsigned(p.x)), Short(unsigned(Height() - p.y - s.height));
  Short(unsigned(p.x + s.width)), Short(unsigned(Height() - p.y));
  Short(unsigned(r.width)), Short(unsigned(r.height));
}

// Inside a group, line and fill records are held back unless OMS_GROUP_DUE is set.
static bool AttributesHeld() { return om.graphic && !G().groups.empty() && !(om.status & OMS_GROUP_DUE); }

void Towp6::OmgrWriteLineAttr(OmLineAttr* line) {
  if (!line || !om.graphic || AttributesHeld()) return;
  Owp6grWriteRecHdr(wpg2rec::kPenColour8, 0, 4);
  if (StreamColours()) Colour(line->colour);
  else Grey(line->pattern != 0 && line->pattern != 13 ? 0 : 255);
  // Styles above 17 are folded down by seven, so 18 is drawn as 11. The change stays in the
  // caller's attribute. Whatever still falls outside the table is written as 0.
  if (line->style > 17) line->style = uint8_t(line->style - 7);
  Owp6grWriteRecHdr(wpg2rec::kPenStyle, 0, 2);
  Short(line->style < 17 ? wp6LineStyles[line->style] : 0);
  Owp6grWriteRecHdr(wpg2rec::kPenSize, 0, 4);
  Short(unsigned(line->thickness * 2)), Short(unsigned(line->thickness * 2));
}

void Towp6::OmgrWriteFillAttr(OmFillAttr* fill) {
  if (!fill || !om.graphic || AttributesHeld()) return;
  uint8_t x = fill->xpattern;
  // Extended patterns 48 to 53 are gradients, which need both the foreground and the background
  // colour in the brush record.
  bool gradient = ExtendedPatterns() && x >= 48 && x <= 53;
  Owp6grWriteRecHdr(wpg2rec::kBrushColour8, 0, gradient ? 13 : 5);
  if (StreamColours()) {
    if (gradient) Short(0), Short(2);
    else Short(0);
    Colour(fill->colour);
    if (gradient) Colour(fill->background), Short(1);
    Owp6grWriteRecHdr(wpg2rec::kBrushBack8, 0, 4);
    Colour(fill->background);
  } else {
    Short(0);
    // Without stream colours the pattern sets the grey: 0 is white, 15 gives 0xAA from the table,
    // and patterns outside 13 to 20 are black.
    if (fill->pattern == 0) Grey(255);
    else if (fill->pattern >= 13 && fill->pattern <= 20) Grey(wp6MonoMap[fill->pattern - 13]);
    else Grey(0);
  }
  Owp6grWriteRecHdr(wpg2rec::kBrushPattern, 0, 2);
  if (ExtendedPatterns()) {
    // A gradient is expressed by its two colours, so it takes entry 0 of the pattern table.
    // Numbers above 53 become 10, also in the caller's attribute.
    if (gradient) x = 0;
    else if (x > 53) fill->xpattern = x = 10;
    Short(x < 48 ? wp6xFill[x] : 0);
  } else {
    // The table covers patterns 0 to 12. Those from 13 up are written as 0, since their shade is
    // already in the brush colour.
    if (fill->pattern > 20) fill->pattern = 14;
    Short(fill->pattern >= 14 ? 0 : fill->pattern < 13 ? wp6Fill[fill->pattern] : 0);
  }
}

// A picture file named by GRFILE: a side file of this chain is removed, and a
// framed outline of the object's box stands in for it.
void Towp6::OmgrProcessExtFile(OmExtFile* external) {
  if (!external || !om.graphic || !external->path[0] || external->link) return;
  // This comes before the point check, so the side file is dealt with even if no outline can be
  // drawn. Linked files have already been left alone above.
  VdConsumeSideFile(external->path);
  OmGraphic& g = G();
  if (g.pointIndex < 3) return;
  if (g.points.size() < 5) g.points.resize(5);
  OmPoint p0 = g.points[0], p1 = g.points[1], p2 = g.points[2];
  // Three corners become a closed outline: (0, 0), (500, 0) and (0, 300) gain the corner (500,
  // 300), and the first point is repeated at the end.
  g.points[2] = {p1.x, p2.y};
  g.points[3] = p2;
  g.points[4] = p0;
  g.pointIndex = 5;
  g.line = OmLineAttr{0, 14, 10, 0, int32_t(0xFFFFFF)};
  g.kind = 1;
  // A nonzero noFill keeps the filled flag off, so the box stays an empty frame.
  g.fill.noFill = 8;
  OmgrWriteLineAttr(&g.line);
  OmgrWriteFillAttr(&g.fill);
  OmgrWritePoly(1, 5);
}

// ---- Call-out text -------------------------------------------------------------------------

void Towp6::OmgrInitTextString() {}
int Towp6::OmgrInitMicrodoc() { return 1; }

// A text line (call-out) or text block (micro-document) record; its text codes
// are collected on their own channel and follow as a text data record.
void Towp6::OmgrStartGrTextContent() {
  if (!om.graphic) return;
  OmGraphic& g = G();
  int angle = NormalAngle(g.rotation);
  OmPoint p = g.pointIndex > 0 ? g.points[0] : OmPoint{0, 0};
  if (om.status & OMS_TEXTBLOCK_TEXT) {
    wp6w.grCols = 1;
    OmSize s = g.sizeIndex > 0 ? g.sizes[0] : OmSize{0, 0};
    Owp6grWriteRecHdr(wpg2rec::kTextBlock, 1, angle ? 42 : 10);
    // The centre of the text box, computed from doubled values so that the height is halved once,
    // at the end.
    if (angle) bx.objCenter = {(2 * p.x + s.width) / 2, ((Height() - p.y) * 2 - s.height) / 2};
    Owp6grWriteCharData(0, angle);
    long fontSize = om.currentFont.size;
    Short(unsigned(p.x));
    // The upper edge is raised by a line's allowance taken from the font size: a size of 120 adds
    // 19 units in integer arithmetic. The right edge gets 150 units more as well.
    Short(unsigned(Height() - p.y - s.height - ((fontSize * 10) / 72) * 6 / 5));
    Short(unsigned(s.width + p.x + 150));
    Short(unsigned(Height() - p.y));
  } else {
    Owp6grWriteRecHdr(wpg2rec::kTextLine, 1, angle ? 46 : 14);
    if (angle) bx.objCenter = {p.x, Height() - p.y};
    Owp6grWriteCharData(0, angle);
    Short(0);
    Short(unsigned(p.x));
    Short(unsigned(Height() - p.y));
    int a = om.currentFormat.paraAlign;
    // Alignment 1 is written as 2, alignments 2 and 3 both as 1, and the rest as 0.
    Om_PutOutCh(a == 1 ? 2 : (a == 2 || a == 3) ? 1 : 0);
    Om_PutOutCh(3);
    Om_PutOutLong(1, 0);
  }
  wp6w.writtenSize = 0;
  bx.prevGrTextFileID = om.channels.current;
  // From here the text goes to its own channel, because the text data record must state its length
  // first. The font is initialised after the switch, so anything it writes belongs to this text.
  Om_SetOutFile(WP6_CH_GRTEXT, nullptr);
  bx.wp6TextAttrs = false;
  Om_InitFont(om.currentFont);
}

// Without a matching start there is nothing to do. Resetting the saved channel to -1 at the end
// also makes InCalloutText false again.
void Towp6::OmgrEndGrTextContent() {
  if (bx.prevGrTextFileID < 0) return;
  long length = std::max(0L, Om_GetOutFileLength(WP6_CH_GRTEXT));
  Om_SetOutFile(bx.prevGrTextFileID, nullptr);
  Owp6grWriteRecHdr(wpg2rec::kTextData, 0, static_cast<unsigned long>(length));
  if (length > 0) Om_ConcatFile(WP6_CH_GRTEXT, bx.prevGrTextFileID);
  Om_RemoveOutFile(WP6_CH_GRTEXT, nullptr);
  Om_SetOutFile(bx.prevGrTextFileID, nullptr);
  bx.prevGrTextFileID = -1;
}

// Characters of graphic text that the writer's text callbacks take as they
// are; others stand as '?'. Outside a call-out's text (the drawing's own
// channel) there is nowhere for them to go.
static bool InCalloutText() { return bx.prevGrTextFileID >= 0 && om.channels.current == WP6_CH_GRTEXT; }
static void GraphicTextChar(unsigned c) { Towp6Module().OmWriteTextChar(c >= 0x20 && c <= 0x7E ? int(c) : '?'); }

// A Unicode run in graphic text: line ends as line ends, the rest as text.
void Towp6::OmgrWriteUnicodeStream() {
  if (!InCalloutText()) return;
  for (unsigned u; ErrType == 0 && (u = GetUnicode()) != 0;) {
    if (u == 13 || u == 10) Om_WriteHR(int(u));
    else GraphicTextChar(u);
  }
}

void Towp6::OmgrWriteSpecUni(int value) {
  if (InCalloutText()) GraphicTextChar(unsigned(value));
}

// Each text byte, each character of a Unicode run and each named character or
// field up to the call-out's end counts one.
long Owp6grGetStringLength() {
  // The count reads ahead in the real input; restore puts the position back, so the text can then
  // be read normally.
  OmLookAhead back;
  long n = 0;
  while (ErrType == 0) {
    int c = omGetIn();
    if (c < 0) break;
    if (c != 0) {
      ++n;
      continue;
    }
    // A zero byte announces a record; other bytes are text and were counted above.
    if (!omReadRecord()) break;
    if (CCode1 == CALLOUT && VifIsZeroRecord()) break;
    if (CCode1 == SPECIALC || CCode1 == MERGTYPE) ++n;
    else if (CCode1 == VDUNICOD)
      while (GetUnicode() != 0) ++n;
  }
  // A run left open, for instance by an error, is passed over before the position goes back.
  if (VdUnicodeIn) SkipUnicode();
  back.restore();
  return n;
}

// The colour, fill and size of graphic text, once per call-out after its face.
void Owp6grWriteTextAttrs(const OmFillAttr& fill) {
  if (bx.wp6TextAttrs) return;
  // Without stream colours the text is white for patterns 0 and 13, else black.
  uint32_t c = StreamColours() ? fill.colour : (fill.pattern == 0 || fill.pattern == 13) ? 0xFFFFFF : 0;
  Wp6CodeBegin(0xE1, 0x16, 0, 5);
  Om_PutOutCh(0);
  Colour(c);
  Wp6CodeEnd(0xE1, 0, 5);
  Wp6CodeBegin(0xE1, 0x0C, 0, 4);
  Colour(c);
  Wp6CodeEnd(0xE1, 0, 4);
  Wp6CodeBegin(0xE1, 0x12, 0, 4);
  Short(12), Short(12);
  Wp6CodeEnd(0xE1, 0, 4);
  Wp6CodeBegin(0xE1, 0x1B, 0, 1);
  Om_PutOutCh(2);
  Wp6CodeEnd(0xE1, 0, 1);
  bx.wp6TextAttrs = true;
}

// ---- Graphic end ---------------------------------------------------------------------------

// The caption of the frame that ends: its text from the caption's start record
// to its end, read again by a nested run of the manager with the paragraph
// style set aside, becomes a text packet; its ID (0: none).
static uint16_t CollectCaption(long position) {
  OmLookAhead back;
  const uint16_t format = wp6w.curFormatPID;
  wp6w.curFormatPID = 0;
  char face[sizeof wp6w.writtenFace];
  memcpy(face, wp6w.writtenFace, sizeof face);
  const int32_t size = wp6w.writtenSize;
  const bool textAttrs = bx.wp6TextAttrs;
  bx.wp6TextAttrs = true;  // caption text has no graphic text attributes
  const int channel = om.channels.current;
  uint16_t id = 0;
  // The nested run changes the manager's state and the input position, so both are saved first.
  // The writer's own face, size, style and text attribute flag are kept in locals and put back by
  // hand.
  if (Om_SaveState(1) == 0) {
    // With no face or size on record, the caption writes its own instead of relying on what the
    // body wrote last.
    wp6w.writtenFace[0] = 0, wp6w.writtenSize = 0;
    Iseek(position);
    Done = 0;
    Om_SetOutFile(WP6_CH_NOTE, nullptr);
    Om_SetCodeBlock(VIF_EXTENDED, CAPTION);
    om.status &= ~OMS_TEXT;
    Om_ReadInputNested();
    Om_ClearCodeBlock(VIF_EXTENDED, CAPTION);
    // After an error the half-collected text is dropped, so it cannot turn up in the next text on
    // this channel.
    if (ErrType == 0) id = Owp6hAddTextPacket(WP6_CH_NOTE);
    else Om_RemoveOutFile(WP6_CH_NOTE, nullptr);
    Om_RestoreState();
  } else {
    ReportError(VD_ERR_MEMORY);
  }
  Om_SetOutFile(channel, nullptr);
  back.restore();
  memcpy(wp6w.writtenFace, face, sizeof face);
  wp6w.writtenSize = size;
  bx.wp6TextAttrs = textAttrs;
  wp6w.curFormatPID = format;
  return id;
}

// Turns the frame's placement into a box code. The subgroup s follows from the frame kind and
// anchor, h and v pack reference and alignment into one byte each, and the data follows as
// length-prefixed parts.
static void WriteBoxCode(uint16_t namePID, uint16_t captionPID) {
  OmGraphic& g = G();
  bool inHof = (om.status & OMS_IN_HOF) != 0, inCell = (om.status & OMS_IN_CELL) != 0;
  // Go by the use, not the field names: g.hAlign holds the frame kind here, g.vAlign the
  // horizontal alignment and g.align6 the vertical one.
  int frameKind = g.hAlign, s = 1;
  // Kind 8 gets subgroup 0 up to 1800 by 1800 outside a table cell, otherwise 1. An anchor of 1 to
  // 3 overrides this below.
  if (frameKind == 8) s = (g.frameWidth > 1800 || g.frameHeight > 1800 || inCell) ? 1 : 0;
  else if (frameKind == 9 || frameKind == 14 || frameKind == 15) s = 2;
  int vRef = g.vRef;
  if (g.anchor == 1) s = 0;
  else if (g.anchor == 2) s = 1;
  else if (g.anchor == 3) {
    s = inHof ? 1 : 2;
    if (inHof) vRef = 2;
  }
  int hAlign = g.vAlign, vAlign = g.align6;
  int32_t hPos = g.frameX, vPos = g.frameY;
  int h = 1;
  if (g.hRef == 0) h = 1;
  else if (g.hRef == 2) h = 2;
  else if (g.hRef == 3) {
    h = (hAlign == 0 || hAlign == 17 || hAlign == 1) ? 0 : 1;
    // The offset counts from the right edge and is turned into one from the left: page width
    // 12240, frame width 3000 and offset 1440 give 7650.
    if (hAlign == 1) hPos = int32_t(om.page.width) - g.frameWidth - hPos - 150;
  }
  // The low bits of h hold the reference and the next two the alignment: reference 2 with
  // alignment 2 gives 2 + 8 = 10.
  if (hAlign == 1 || hAlign == 18) h += 4;
  else if (hAlign == 2) h += 8;
  else if (hAlign == 3) h += 12;
  int v = 1;
  if (vRef == 3) {
    v = (vAlign == 4 || vAlign == 5) ? 0 : 1;
    // The same conversion for the vertical side, from the bottom edge to the top.
    if (vAlign == 5) vPos = int32_t(om.page.height) - g.frameHeight - vPos - 150;
  }
  if (s == 0 && g.anchor == 0 && !inHof && !inCell) v += 32;
  if (vAlign == 3) v += 12;
  else if (vAlign == 5) v += 4;
  else if (vAlign == 6) v += 8;
  int wrap = g.wrap[1] == 8 ? 8 : g.wrap[0];
  uint8_t wrapPair[2] = {15, 3};
  if (wrap == 2) wrapPair[1] = 6;
  else if (wrap == 4) wrapPair[1] = 5;
  else if (wrap >= 5 && wrap <= 7) wrapPair[1] = 0;
  else if (wrap == 8) wrapPair[0] = 31, wrapPair[1] = 21;
  int sizeFlag = 1;  // the frame's size is the one the manager measured

  const bool caption = captionPID != 0;
  // B counts the bytes from the flag word to the wrap pair: 2, then 2 + 18 for the position, 2 +
  // 21 for the content and 2 + 4 for the wrap, 51 in all. A caption adds 6. The other 20 are 14
  // zeros, two lengths and a closing zero. Any change to the writes below must change these sums.
  const int B = caption ? 57 : 51, idCount = caption ? 3 : 2;
  uint16_t ids[3] = {bx.boxStylePID, namePID, captionPID};
  Wp6CodeBegin(0xDF, s, 0x80, B + 20, ids, idCount);
  for (int i = 0; i < 14; ++i) Om_PutOutCh(0);
  Short(B + 4), Short(B);
  // A caption adds bit 0x1000 to the flag word, announcing the extra part written further down.
  Short(caption ? 0x7200 : 0x6200), Short(18), Short(0x7C00);
  Om_PutOutCh(0x1F);
  Om_PutOutCh(s == 0 ? 10 : s == 1 ? 9 : 8);
  Om_PutOutCh(h), Short(unsigned(g.hRef ? hPos : 0));
  Om_PutOutCh(1), Om_PutOutCh(2);
  Om_PutOutCh(v), Short(unsigned(vRef ? vPos : 0));
  Om_PutOutCh(sizeFlag), Short(unsigned(g.frameWidth));
  Om_PutOutCh(sizeFlag), Short(unsigned(g.frameHeight));
  Short(21), Short(0x6000), Om_PutOutCh(3), Short(16), Short(0xD000), Om_PutOutCh(1), Om_PutOutCh(1);
  Short(unsigned(g.frameWidth)), Short(unsigned(g.frameHeight));
  Om_PutOutLong(1, 0x10000), Om_PutOutLong(1, 0x10000);
  if (caption) Short(4), Short(0x8000), Om_PutOutCh(1), Om_PutOutCh(1);
  Short(4), Short(0x4000);
  Om_PutOutCh(wrapPair[0]), Om_PutOutCh(wrapPair[1]);
  Short(0);
  Wp6CodeEnd(0xDF, 0x80, B + 20, idCount);
}

// Ends a drawing: closes the WPG 2 data, wraps it in packets or leaves it as a file, then writes
// the caption's packet and the box code that names them.
void Towp6::OmgrTerminateGraphic(int endKind) {
  wp6w.curStyPckt = bx.grStyPckt;
  if (!om.graphic) return;
  OmGraphic& g = G();
  bool any = g.callouts || g.objects || g.rasters || g.epsis || g.externals;
  if (!g.ext[0]) return;
  // An empty, cancelled or failed drawing leaves nothing behind: its side file is removed and the
  // paragraph style restored.
  if (!any || endKind == -1 || ErrType) {
    Om_RemoveOutFile(WP6_CH_WPG, g.sideName);
    wp6w.curFormatPID = bx.prevGrFormatPID;
    return;
  }
  Om_SetOutFile(WP6_CH_WPG, nullptr);
  static constexpr uint8_t endWPG[4] = {wpg2rec::kRecordClass, wpg2rec::kEnd, 0x00, 0x00};
  Om_PutOutBlock(4, endWPG);
  uint16_t namePID = 0;
  if (!wp6w.WpgExternal) {
    long length = Om_GetOutFileLength(WP6_CH_WPG);
    int channel = Owp6PacketChannel();
    Om_SetOutFile(channel, nullptr);
    Om_ConcatFile(WP6_CH_WPG, channel);
    // The packets form a chain: the box code names the file name packet, and that holds the image
    // packet's ID. The image must therefore be added first.
    uint16_t imagePID = Owp6hAddUsedPacket(0x6F, uint32_t(std::max(0L, length)), 0, nullptr, nullptr, channel);
    if (!bx.boxStylePID) {
      Om_PutOutBlock(sizeof grBoxPacket, grBoxPacket);
      bx.boxStylePID = Owp6hAddUsedPacket(0x41, sizeof grBoxPacket, 9, nullptr, nullptr, channel);
    }
    // Six bytes of head, with the image ID at bytes 2 and 3, then the eleven-character name in 16
    // bits each and a 16-bit zero: 30 bytes.
    uint8_t name[30] = {0x01, 0x00, uint8_t(imagePID), uint8_t(imagePID >> 8), 0x01, 0x00};
    const char* file = "VERDANE.WPG";
    for (int i = 0; file[i]; ++i) name[6 + 2 * i] = uint8_t(file[i]);
    Om_PutOutBlock(sizeof name, name);
    namePID = Owp6hAddUsedPacket(0x40, sizeof name, 1, nullptr, nullptr, channel);
    Om_RemoveOutFile(WP6_CH_WPG, g.sideName);
  } else {
    // No name is passed here, unlike above, as in this mode the side file itself is the result.
    Om_RemoveOutFile(WP6_CH_WPG, nullptr);
    ++wp6w.graphicsProduced;
  }
  // The channel in force before the drawing must be back before the box code is written, or the
  // code would miss the text it belongs to.
  Om_SetOutFile(g.savedChannel, nullptr);
  if (wp6w.WpgExternal) {
    wp6w.curFormatPID = bx.prevGrFormatPID;
    return;
  }
  // The caption is read before the box code, which needs its packet ID and changes its layout when
  // there is one.
  uint16_t captionPID = g.captionFound && g.captionPos >= 0 ? CollectCaption(g.captionPos) : 0;
  if (ErrType == 0) WriteBoxCode(namePID, captionPID);
  wp6w.curFormatPID = bx.prevGrFormatPID;
}

void Owp6grSetObjCenter(OmPoint centre) { bx.objCenter = centre; }

// Must run between documents: a box style ID kept from the previous one would name a packet the
// new file does not have.
void Owp6fResetBoxes() {
  bx = BoxState{};
  Owp6grResetBitmaps();
}
