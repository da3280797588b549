// fromwp5: graphics boxes (figure, table, text, user and equation boxes) as
// stream frames with their borders, text, captions and numbered labels, and the
// WordPerfect graphics (WPG 1) pictures of the document's graphics packet, their
// bitmaps as Sun raster side files beside the target.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fromwp5.h"
#include "ilnumbers.h"
#include "vdkit.h"
#include "wprgbmap.h"

using namespace vdwp5;

namespace {

// Indexed by the box type, 0 to 4. The order must match that of kNumStreams, which is indexed the
// same way.
constexpr const char* kFrameNames[5] = {"FigureBox", "TableBox", "TextBox", "UserBox", "EquationBox"};
// Number stream for each box type. PutBoxNumAt writes the same name in the definition and in each
// number, which is what ties the two together.
constexpr const char* kNumStreams[5] = {"FigNum", "TblNum", "TxtNum", "UsrNum", "EqnNum"};

// The box being read, in WordPerfect units (1/1200 inch) unless said.
struct Box {
  // Type 1, the table box, is treated apart from the others: it gets no frame, group, border or
  // text callout, and its text is read in line.
  int type = 0;
  // File position of the code. The caption begins at start + 121, and after a caption reading
  // resumes at start + length + 4.
  long start = 0;
  int length = 0;
  // FrameTop is a height above the lower edge of the box, as ImTop below is, so FrameTop - ImTop
  // is the distance down from the top, which the output positions need.
  int BoxWide = 0, BoxHigh = 0, FrameLeft = 0, FrameWide = 0, FrameTop = 0, FrameHigh = 0;
  // The Im values describe the area inside the margins. GrWide and GrHigh are the extents of the
  // picture in its own units.
  int ImLeft = 0, ImWide = 0, ImTop = 0, ImHigh = 0, GrWide = 0, GrHigh = 0;
  // Scales in thousandths: 1000 leaves a length as it is, 2000 doubles it.
  long Xmult = 1000, Ymult = 1000, ImScale = 1000;
  // Scales in percent. A value below 100 also moves the picture inwards so that it stays centred.
  int Xscale = 100, Yscale = 100, Xcrop = 0, Ycrop = 0;
  // In thousandths of a box unit, the same scale as a coordinate times Xmult, so that putPoint can
  // add before it divides once.
  long Xoff = 0, Yoff = 0;
  int Rotation = 0, Mirror = 0, Invert = 0;
  // The placed rectangle of a bitmap record that carries no rectangle of its own (record 11).
  long BmLeft = 0, BmTop = 0, BmWide = 0, BmHigh = 0;
  int CapTopMarg = 0, ImageNumber = 0, CapHigh = 0, CaptionLength = 0, TextBoxLength = 0;
  long CaptionStart = 0;
  // Paragraph alignment in force when the box began; processBoxEnd writes it again once the box is
  // closed.
  int savedAlign = 0;
};

// Picture drawing state.
struct Pen {
  // Pattern 0 is no fill, 1 a solid fill in GreyFill, 255 a special case in writeFillAttrs; other
  // values go through its tables.
  int FillPattern = 0, FillColor = 0, GreyFill = 0;
  // LinePattern is already an output code, not the value in the picture; 0 means no line.
  int LinePattern = 8, LineColor = 17, LineWidth = 4, LineIndex = 0;
  // Attributes for the picture's text records. They are kept here because the style record (13)
  // comes separately from the text record (12).
  int CallSize = 1000, CallFont = 0, CallAlign = 0, CallColor = 17, CallRotate = 0;
};

Box gBox;
Pen gPen;
int gImNum = 0;
// Set once the target path has been fetched into gDir, which happens at the first bitmap written,
// so a document without bitmaps does not ask for it.
bool gHaveDir = false;
char gDir[kVdPathMax];

// Turns a shading percentage into a pattern code. The upper bounds are exclusive except the last:
// 24 gives 15, 25 gives 16, 90 gives 20 and 91 gives 17.
int shadingOf(int p) {
  return p < 2 ? 0 : p < 13 ? 14 : p < 25 ? 15 : p < 37 ? 16 : p < 51 ? 18 : p < 71 ? 19 : p <= 90 ? 20 : 17;
}

// From 1/1200 inch to 1/1000 inch: 1200 * 5 / 6 is 1000. Multiplying first keeps the loss to one
// truncation.
void putGrPos(long x, long y) { vdrl::PutXYControl(GRPOINT, x * 5 / 6, y * 5 / 6); }
void putGrSize(long w, long h) { vdrl::PutXYControl(GRSIZE, w * 5 / 6, h * 5 / 6); }

void putBorder(int type) {
  int w = W5.BoxProp[type].border;
  if (!w) return;
  static constexpr int kThick[8] = {0, 8, 8, 8, 8, 24, 48, 0};
  static constexpr int kLine[8] = {6, 7, 8, 9, 10, 7, 7, 6};
  vdrl::PutBControl(OBJ_BORD, 1);
  vdrl::PutBControl(B_SHADOW, 0);
  vdrl::PutBControl(PATTERN, W5.BoxProp[type].shading);
  putGrSize(gBox.FrameWide, gBox.FrameHigh);
  static constexpr struct {
    int side, shift;
  } kSides[4] = {{3, 12}, {2, 4}, {5, 8}, {4, 0}};
  for (const auto& s : kSides) {
    int style = (w >> s.shift) & 7;  // styles 8 to 15 are read as 0 to 7
    vdrl::PutBControl(B_TYPE, s.side);
    vdrl::PutIControl(GRTHICK, kThick[style]);
    vdrl::PutBControl(B_TYPE, kLine[style]);
    vdrl::PutBControl(B_TYPE, 0);
    // Side 3 is the first in the table, so the colour is written once, with the first side.
    if (s.side == 3) vdrl::PutLControl(COLOR, 0x42000001L);
  }
  vdrl::PutBControl(OBJ_BORD, 0);
}

// The head of a text area: text boxes and captions share it.
void textAreaHead() {
  vdrl::PutBControl(PATTERN, 0);
  vdrl::PutExtBControl(XFPATTRN, 13);
  vdrl::PutLControl(COLOR, 0x4100000FL);
  vdrl::PutBControl(LINEPROP, 8);
  vdrl::PutIControl(GRTHICK, 6);
  vdrl::PutBControl(BORDER, 17);
  vdrl::PutLControl(COLOR, 0x44000000L);
}

// Opens the callout for the box's text over the area inside the margins. The text itself is read
// after this returns, and endTextBox closes the callout when BoxStop meets the end of the text.
void startTextBox() {
  W5.InTextBox = 1;
  vdrl::PutBControl(CALLOUT, 3);
  // The vertical position is the top margin: with a box 2400 high and a margin of 100, ImTop is
  // 2300 and the difference is 100.
  putGrPos(gBox.ImLeft + gBox.FrameLeft, gBox.FrameTop - gBox.ImTop);
  putGrSize(gBox.ImWide, gBox.ImHigh);
  textAreaHead();
  vdrl::PutIControl(LMARGIN, 0);
  vdrl::PutIControl(TMARGIN, 0);
  vdrl::PutBControl(CALLOUT, 2);
  SetTabs();
  S.CrFlag = 1;
}

// The paragraph call comes first, while InTextBox is still set and the callout still open, so that
// what it writes belongs to the box.
void endTextBox() {
  StartParaIfNeeded();
  W5.InTextBox = 0;
  vdrl::PutBControl(CALLOUT, 0);
}

void startCaption() {
  // Bits 4 and 5 of the options place the caption, measured down from the top of the frame. With a
  // box 2400 high, a caption 200 high and a margin of 50, place 0 starts at 2450, below the frame;
  // 2 starts at 2150, inside its lower edge; 1 and 3 start at 50.
  int c = (W5.BoxProp[gBox.type].numFlags >> 4) & 3;
  long y = c == 0 ? gBox.FrameTop : c == 1 ? 0 : c == 2 ? gBox.FrameTop - gBox.CapHigh - 2 * gBox.CapTopMarg
                                                        : gBox.FrameTop - gBox.BoxHigh;
  vdrl::PutBControl(CALLOUT, 3);
  putGrPos(gBox.FrameLeft, y + gBox.CapTopMarg);
  putGrSize(gBox.BoxWide, gBox.CapHigh);
  textAreaHead();
  vdrl::PutBControl(CALLOUT, 2);
  S.CrFlag = 1;
}

void endGraphicBox() {
  // A shaded box had its border written in describeBox, ahead of the picture; here the others get
  // theirs, so each border is written once.
  if (!W5.BoxProp[gBox.type].shading) putBorder(gBox.type);
  vdrl::PutBControl(GROUPTYP, 0);
  vdrl::PutBControl(FRAMETYP, 0);
  W5.BoxOpen = 0;
}

// Undoes what ProcessBox set up, in reverse. The indents tested before RestoreFlags are those the
// box's text left behind; the ones tested after it are those of the surrounding paragraph, which
// have to be written again because the box set them to 0.
void processBoxEnd() {
  // A table box opened neither group nor frame, so there is nothing to close.
  if (gBox.type != 1) endGraphicBox();
  W5.BoxOpen = 0;
  vdrl::PutBControl(ALIGNTYP, gBox.savedAlign);
  if (S.Lindent) vdrl::PutIControl(LBLKIND, 0);
  if (S.Hindent) vdrl::PutIControl(HANGIND, 0);
  RestoreFlags();
  if (S.Alignment != gBox.savedAlign) vdrl::PutBControl(ALIGNTYP, S.Alignment);
  if (S.Lindent) {
    vdrl::PutIControl(LBLKIND, S.Lindent);
    S.IndentFlag[1] = 1;
  }
  if (S.Hindent) {
    vdrl::PutIControl(HANGIND, S.Hindent);
    S.IndentFlag[2] = 1;
  }
  RestoreFont();
}

// Picture points.

void turn(long& x, long& y, long cx, long cy) {
  // Turns the point in place by the box's rotation about (cx, cy), through its angle and distance
  // from that centre. A point on the centre stays put. floor rounds downwards on both sides of
  // zero: -0.3 becomes -1.
  double dx = double(x - cx), dy = double(y - cy);
  if (dx == 0 && dy == 0) return;
  double a = gBox.Rotation * M_PI / 180 + atan2(dy, dx), r = sqrt(dx * dx + dy * dy);
  x = cx + long(floor(cos(a) * r));
  y = cy + long(floor(r * sin(a)));
}

// From picture units to 1/1000 inch: rotate about the picture's centre, mirror, crop, then scale
// and shift. The order matters, since the crop and offset apply to the picture as already turned.
// Dividing by 1200 removes the thousandths and applies 5/6 together: x 500, Xmult 2000, Xoff
// 100000 and no crop give 1100000 / 1200 = 916. The y axis is flipped, as picture heights grow
// upwards and output positions downwards.
void putPoint(long x, long y) {
  if (gBox.Rotation > 0) turn(x, y, gBox.GrWide / 2, gBox.GrHigh / 2);
  if (gBox.Mirror) x = gBox.GrWide - x;
  vdrl::PutXYControl(GRPOINT, ((x - gBox.Xcrop) * gBox.Xmult + gBox.Xoff) / 1200,
                     (gBox.Yoff - (y - gBox.Ycrop) * gBox.Ymult) / 1200);
}

// The picture's bytes, from the file position `at` to the image's end, read
// through the bounded reader: a field read past the end is a picture cut short
// (KvByteError).
struct Picture {
  Picture(long at, long length) : at(at), bytes(Wp5ReadBytes(at, length)), in(bytes.data(), bytes.size()) {}
  // No copies: the reader of a copy would still look into the bytes of the first object.
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool more() const { return !in.atEnd(); }
  int byte() { return in.u8(); }
  int u16() { return in.le16(); }
  int s16() { return in.sle16(); }

  // File position of the first byte, so at + in.tell() is where the reader stands in the file. The
  // colour map record needs that.
  const long at;
  // Declared before the reader, and it must stay so: members are built in this order and the
  // reader is given a pointer into these bytes.
  const std::vector<uint8_t> bytes;
  KvByteReader in;
};

constexpr const char* kCutPicture = "A picture cut short inside a record is drawn up to the cut.\n";

// Writes the fill of a closed object from the pen. Each branch writes PATTERN, and the extended
// pattern always follows, as 0 unless the fill came from the tables, so that an earlier object's
// value does not linger.
void writeFillAttrs() {
  static constexpr uint8_t kFill[64] = {0, 17, 2, 4, 4, 0, 0, 0, 5, 5, 5, 14, 15, 16, 18, 18, 19, 20, 6, 6, 6, 0,
                                        0, 0, 1, 3, 3, 10, 9, 0, 0, 0, 0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 12,
                                        0, 0, 0, 8, 0, 11};
  static constexpr uint8_t kExtFill[65] = {
      13, 13, 0,  22, 22, 23, 16, 16, 17, 20, 20, 21, 10, 7,  6,  5,  4,  3,  2,  18, 18, 19,
      14, 14, 15, 24, 24, 25, 36, 39, 5,  35, 23, 27, 29, 29, 29, 29, 29, 29, 28, 30, 30, 31,
      43, 35, 35, 33, 29, 33, 37, 37, 34, 42, 34, 32, 38, 37, 26, 40, 32, 38, 40, 41, 41};
  int p = gPen.FillPattern;
  int ext = 0;
  if (p == 0) {
    vdrl::PutBControl(PATTERN, 0);
  } else if (p == 1) {
    vdrl::PutBControl(PATTERN, gPen.GreyFill);
    vdrl::PutLControl(COLOR, long(Iwp5grGetRGB(uint8_t(gPen.FillColor), 0x01000000u)));
  } else if (p == 0xFF) {
    vdrl::PutBControl(PATTERN, 13);
    vdrl::PutLControl(COLOR, long(Iwp5grGetRGB(15, 0x01000000u)));
  } else {
    // Patterns 64 to 254 have no value of their own: read as their value modulo 64.
    int q = p % 64;
    // A zero in the table, which includes the entries past the listed ones, falls back to a
    // computed code: pattern 69 is read as 5, whose entry is 0, and gives 5 % 20 + 1 = 6. Pattern
    // 2 takes its 2 from the table.
    int f = kFill[q] ? kFill[q] : q % 20 + 1;
    vdrl::PutBControl(PATTERN, f);
    vdrl::PutLControl(COLOR, long(Iwp5grGetRGB(uint8_t(gPen.FillColor), 0x01000000u)));
    ext = kExtFill[q];
  }
  vdrl::PutExtBControl(XFPATTRN, ext);
}

// Writes the line of an object from the pen. Without a line the width and colour are written as 0
// rather than left out, so nothing carries over from the object before.
void writeLineAttrs() {
  if (gPen.LinePattern == 0) {
    vdrl::PutBControl(LINEPROP, 0);
    vdrl::PutIControl(GRTHICK, 0);
    vdrl::PutBControl(BORDER, 0);
  } else {
    vdrl::PutBControl(LINEPROP, gPen.LinePattern);
    vdrl::PutIControl(GRTHICK, gPen.LineWidth);
    vdrl::PutBControl(BORDER, gPen.LineColor);
    vdrl::PutLControl(COLOR, long(Iwp5grGetRGB(uint8_t(gPen.LineIndex), 0x02000000u)));
  }
  vdrl::PutExtBControl(XLPATTRN, 0);
}

// Opens an object; the caller writes the points and must then close it with GROBJECT 0. Records of
// varying length read their points before calling this, so that a cut picture does not leave the
// object open.
void polyHead(bool closed) {
  vdrl::PutBControl(GROBJECT, 1);
  vdrl::PutBControl(LINEPROP, 1);
  if (closed) vdrl::PutBControl(GRCLOSED, 1);
  writeLineAttrs();
  if (closed) writeFillAttrs();
}

// n points of the picture, read whole before the object that draws them begins.
std::vector<std::pair<long, long>> readPoints(Picture& pic, int n) {
  std::vector<std::pair<long, long>> out;
  for (int i = 0; i < n; i++) {
    const long x = pic.s16();
    out.push_back({x, pic.s16()});
  }
  return out;
}

void points(const std::vector<std::pair<long, long>>& at, bool closeIt) {
  for (auto [x, y] : at) putPoint(x, y);
  // Repeats the first point unless the data already ended on it: four corners of a square give
  // five points. The empty test comes first because front and back need an element.
  if (closeIt && !at.empty() && at.back() != at.front()) putPoint(at.front().first, at.front().second);
}

// An ellipse record takes one of two forms: an arc or sector, given by centre, radii and angles,
// or a full ellipse, given by three corners of its bounding rectangle. The fields are read in full
// before the object is opened.
void describeEllipse(Picture& pic) {
  long cx = pic.s16(), cy = pic.s16();
  int major = pic.u16(), minor = pic.u16(), rot = pic.s16(), beg = pic.s16(), end = pic.s16(), flags = pic.u16();
  if (Display >= 2) {
    printf("Ellipse, Flags = 0x%2.2X, MajRad = %u, MinRad = %u,\n", flags, unsigned(major), unsigned(minor));
    printf(" RotAng = %d, BegAng = %d, EndAng = %d.\n", rot, beg, end);
  }
  vdrl::PutBControl(GROBJECT, 1);
  // A full ellipse needs no flags and angles of exactly 0 and 360; anything else is written as an
  // arc.
  if (flags || beg != 0 || end != 360) {
    if (!(flags & 3)) {
      vdrl::PutBControl(GRCLOSED, 3);
    } else {
      if (flags & 2) vdrl::PutBControl(GRCLOSED, 6);
      if (flags & 1) vdrl::PutBControl(GRCLOSED, 5);
    }
    vdrl::PutBControl(LINEPROP, 2);
    writeLineAttrs();
    // An arc with neither of the low two flags is an open curve and has no area to fill.
    if (flags & 3) writeFillAttrs();
    putPoint(cx, cy);
    putGrSize(major, minor);
    vdrl::PutXYControl(GRSCALE, beg, end);
    vdrl::PutIControl(GRROTATE, rot);
  } else {
    vdrl::PutBControl(GRCLOSED, 1);
    vdrl::PutBControl(LINEPROP, 2);
    writeLineAttrs();
    writeFillAttrs();
    // Two opposite ends of one side and a third corner fix the rectangle. Unrotated, with centre
    // 100, 100 and radii 50 and 20, the points are 50, 80, then 150, 80, then 50, 120.
    for (auto [dx, dy] : {std::pair{-major, -minor}, {major, -minor}, {-major, minor}}) {
      long x = dx, y = dy;
      turn(x, y, 0, 0);
      if (Display >= 2) printf("Arc Point: X = %ld, Y = %ld.\n", cx + x, cy + y);
      putPoint(cx + x, cy + y);
    }
  }
  vdrl::PutBControl(GROBJECT, 0);
}

constexpr const char* kUnfilledBitmap = "A bitmap whose data cannot fill its rows is left out.\n";
constexpr const char* kUnreadBitmap = "A bitmap wider or taller than 32767 pixels, or of a depth other than 1, 2, 4 or 8 bits, is left out.\n";

// Whether the run-length data of a bitmap, as the decoder below reads it, fills
// its claimed rows of rowBytes bytes (perByte of them from each data byte): true
// when it does, false when the data ends first, and null (the whole record is
// refused) when a row repeat finds no whole row of the data before it: the rows
// it would add are made up. Such repeats are how a small picture whose size was
// damaged would write a side file of many megabytes.
std::optional<bool> dataFillsRows(const uint8_t* data, size_t size, long height, long rowBytes, int perByte) {
  // A dry run of the opcodes that writes nothing. It must count as the decoder in processBitmap
  // does: a change to an opcode there belongs here too.
  KvByteReader in(data, size);
  long rows = 0, inRow = 0;
  auto put = [&](long dataBytes) {
    // One data byte may hold several output bytes: at depth 4 perByte is 2, so a row of 10 takes 5
    // data bytes. The remainder carries over into the next row.
    inRow += dataBytes * perByte;
    rows += inRow / rowBytes;
    inRow %= rowBytes;
  };
  try {
    while (rows < height && !in.atEnd()) {
      const int b = in.u8();
      if (b == 0) {
        const int c = in.u8();
        // A repeat count of zero adds no row, so it is no reason to refuse the bitmap.
        if (c == 0) continue;
        if (rows == 0 || inRow != 0) return std::nullopt;
        // Held at height, since a count may run past the last row.
        rows = std::min(height, rows + c);
      } else if (b < 128) {
        // A literal run longer than the data is counted as far as it goes; the loop then ends and
        // the row count decides.
        const size_t n = std::min(size_t(b), in.remaining());
        in.skip(n);
        put(long(n));
      } else if (b == 128) {
        put(in.u8());
      } else {
        in.u8();
        put(b - 128);
      }
    }
  } catch (const KvByteError&) {
    return false;  // an opcode without its count or value
  }
  return rows >= height;
}

// A bitmap of the picture into the next side file vdimage.N as a Sun raster,
// its rows from the data of its own record (which ends at recordEnd). A record
// that the picture's end cuts keeps the rows read (a loss); a whole record whose
// data cannot fill the rows is left out, as is any whose repeats copy no row.
void processBitmap(Picture& pic, long recordEnd) {
  // Width, height and depth come first in the record, then four bytes that are passed over, then
  // the run-length data. The two points written before any check give the corners in pixels.
  int width = pic.u16(), height = pic.u16(), depth = pic.u16();
  vdrl::PutXYControl(GRPOINT, 0, 0);
  vdrl::PutXYControl(GRPOINT, width - 1, height - 1);
  vdrl::PutBControl(PROGSPEC, 0);
  for (int i = 0; i < 4; i++) pic.byte();
  if (width <= 0 || height <= 0) return;  // no pixels: nothing is left out
  if (width > 32767 || height > 32767 || (depth != 1 && depth != 2 && depth != 4 && depth != 8)) {
    ReportLoss(kUnreadBitmap);
    return;
  }
  const size_t from = pic.in.tell(), cut = pic.bytes.size();
  // Keeps the range within from and the end of the bytes: a record end before the current position
  // gives an empty range, one past the picture stops at the cut.
  const size_t to = std::max(from, std::min(size_t(std::max(recordEnd, 0L)), cut));
  // Judged before the side file is created, so a refused bitmap leaves no file behind and takes no
  // number.
  const std::optional<bool> fills = dataFillsRows(pic.bytes.data() + from, to - from, height,
                                                  depth == 1 ? (width + 7) / 8 : width, depth == 1 ? 1 : 8 / depth);
  if (!fills || (!*fills && size_t(recordEnd) <= cut)) {
    ReportLoss(kUnfilledBitmap);
    return;
  }
  // Depths 2 and 4 are widened to one byte a pixel, because the raster is written with either 1 or
  // 8 bits.
  int outDepth = depth == 1 ? 1 : 8;
  long rowBytes = outDepth == 1 ? (width + 7) / 8 : width;
  // Raster rows have an even number of bytes: a row of 5 is padded to 6.
  rowBytes += rowBytes & 1;
  if (!gHaveDir) {
    VdGetTargetPath(gDir);
    gHaveDir = true;
  }
  char name[kVdPathMax];
  FILE* f = VdCreateSideFile(gDir, "vdimage", &gImNum, name, sizeof name);
  // The standard raster type (1): the layout of the old one (0), which raster
  // readers no longer take.
  uint32_t vals[8] = {0x59A66A95u, uint32_t(width), uint32_t(height), uint32_t(outDepth),
                      uint32_t(rowBytes * height), 1, depth == 1 ? 0u : 1u, depth == 1 ? 0u : 768u};
  // Stays true while the file can be written. After a failure nothing more goes into the file.
  bool ok = f != nullptr;
  for (uint32_t v : vals) ok = ok && PutImageHeadVal(f, v);
  if (ok && depth != 1) {
    uint8_t map[768];
    ok = Iwp5WriteColorMap(map, f) == 3;
  }
  vdrl::PutBControl(PROGSPEC, gImNum);
  vdrl::PutXYControl(GRSIZE, width, height);
  vdrl::PutBControl(PROGSPEC, 0);
  vdrl::PutXYControl(GRSIZE, outDepth, rowBytes * height);
  // The pixel data, run-length coded, one row at a time.
  std::string row, last;
  row.reserve(size_t(rowBytes));
  long rows = 0;
  // Ends a row: pads it with zeros, writes it and keeps it in last, which the row repeat opcode
  // copies. Rows are counted even when there is no file to write to.
  auto flushRow = [&] {
    row.resize(size_t(rowBytes), '\0');
    if (ok && fwrite(row.data(), 1, row.size(), f) != row.size()) {
      ok = false;
      ReportError(VD_ERR_WRITE);
    }
    last = row;
    row.clear();
    rows++;
  };
  const long used = outDepth == 1 ? (width + 7) / 8 : width;  // bytes of a row before its padding
  auto putPixel = [&](int v) {
    row += char(v);
    if (long(row.size()) == used) flushRow();
  };
  // Expands one data byte into pixels, highest bits first. At depth 1 the eight pixels stay packed
  // and are complemented unless the box asks for inversion. At depth 2 the values map to colours
  // 0, 1, 4 and 7, so the byte 0x1B gives just these four in order.
  auto putScan = [&](int b) {
    switch (depth) {
      case 1: putPixel(gBox.Invert ? b : (~b & 0xFF)); break;
      case 2:
        for (int s = 6; s >= 0; s -= 2) {
          static constexpr int kMap[4] = {0, 1, 4, 7};
          putPixel(kMap[(b >> s) & 3]);
        }
        break;
      case 4: putPixel(b >> 4); putPixel(b & 15); break;
      default: putPixel(b); break;
    }
  };
  // Keeps the opcodes within this record. The exception is caught here rather than in
  // describeImage, so that popLimit runs and the records after this one can still be read.
  pic.in.pushLimit(to - from);
  try {
    while (rows < height && pic.more() && !ErrType) {
      int b = pic.byte();
      if (b == 0) {
        int c = pic.byte();
        // dataFillsRows has made sure that a whole row precedes a repeat with a count, so last
        // holds a finished, padded row.
        for (int i = 0; i < c && rows < height; i++) {
          row = last;
          flushRow();
        }
      } else if (b < 128) {
        for (int i = 0; i < b && pic.more(); i++) putScan(pic.byte());
      } else if (b == 128) {
        int c = pic.byte();
        for (int i = 0; i < c; i++) putScan(0xFF);
      } else {
        int v = pic.byte();
        for (int i = 0; i < b - 128; i++) putScan(v);
      }
    }
  } catch (const KvByteError&) {
    ReportLoss(kCutPicture);
  }
  pic.in.popLimit();
  // The name is written when the file exists, even if writing it broke off midway.
  if (f) {
    fclose(f);
    vdrl::PutSControl(GRFILE, name);
  }
}

void readRecords(Picture& pic);

void describeImage(int k) {
  // Draws picture k, counted from 0; an index outside the list draws nothing.
  if (k < 0 || k >= W5.ImageCount || !W5.ImageList) return;
  // The list holds four bytes of length for each picture, and the pictures follow it end to end.
  // With three pictures of which the first has 100 bytes, picture 1 begins at the list + 12 + 100.
  long at = W5.ImageList + 4L * W5.ImageCount, length = 0;
  // The box code is still being read from this file, so the position is put back on each way out
  // from here on.
  long back = OldInTell();
  // The lengths of the pictures before it and its own. The pictures follow the
  // list: where the file's end cuts the list, they all lie past it.
  const std::vector<uint8_t> list = Wp5ReadBytes(W5.ImageList, 4L * (k + 1));
  KvByteReader lengths(list.data(), list.size());
  for (int i = 0; i <= k && lengths.remaining() >= 4; i++) {
    const long l = long(lengths.le32());
    if (i < k) at += l;
    else length = l;
  }
  // Covers a position outside the file, an empty picture, and a list cut before entry k, where
  // length is still 0.
  if (at < 0 || at >= OldInSize() || length <= 0) {
    OldInSeek(back);
    return;
  }
  Picture pic(at, length);
  // A picture that carries the WPG file header: the records follow it.
  if (Wp5ByteAt(at) == 0xFF && Wp5ByteAt(at + 1) == 'W') pic.in.seek(std::min<size_t>(16, pic.bytes.size()));
  gPen = Pen{};
  // Text that comes before any style record still has to turn with the box.
  gPen.CallRotate = gBox.Rotation;
  try {
    readRecords(pic);
  } catch (const KvByteError&) {
    ReportLoss(kCutPicture);
  }
  OldInSeek(back);
}

// The picture's records from its read position.
void readRecords(Picture& pic) {
  while (pic.more() && !ErrType) {
    // Each record has a type byte and a length. A length byte of 0xFF is followed by 16 bits, low
    // byte first; if their top bit is set, they are the high half of a longer length. FF 34 12
    // gives 0x1234, and FF 01 80 00 00 gives 65536.
    int type = pic.byte();
    long len = pic.byte();
    if (len == 0xFF) {
      len = pic.u16();
      if (len & 0x8000) len = (len & 0x7FFF) << 16 | pic.u16();
    }
    // Where the next record starts by its stated length. The cases below may read fewer bytes than
    // the record holds, as the seek at the end of the loop goes by this value.
    const long next = long(pic.in.tell()) + len;
    switch (type) {
      case 1:
        gPen.FillPattern = pic.byte();
        gPen.FillColor = pic.byte();
        gPen.GreyFill = GetMonoColor(uint8_t(gPen.FillColor), 85);
        break;
      case 2: {
        static constexpr int kLines[16] = {0, 8, 11, 16, 15, 9, 14, 12, 10, 11, 13, 16, 9, 15, 10, 15};
        gPen.LinePattern = kLines[pic.byte() & 15];
        gPen.LineIndex = pic.byte();
        gPen.LineColor = GetMonoColor(uint8_t(gPen.LineIndex), 84);
        int w = pic.u16();
        // Half the scaled width: 10 at scale 1000 gives 5. A width above zero that comes to 0 is
        // raised to 1, so thin lines stay visible, while a true 0 stays 0.
        gPen.LineWidth = int(w * gBox.ImScale / 2000);
        if (w > 0 && gPen.LineWidth < 1) gPen.LineWidth = 1;
        break;
      }
      case 5: {
        long x1 = pic.s16(), y1 = pic.s16(), x2 = pic.s16(), y2 = pic.s16();
        polyHead(false);
        putPoint(x1, y1);
        putPoint(x2, y2);
        vdrl::PutBControl(GROBJECT, 0);
        break;
      }
      case 6:
      case 8: {
        int n = pic.u16();
        // Fewer than two points draw nothing; leaving before polyHead means no empty object is
        // written.
        if (n < 2) break;
        const auto at = readPoints(pic, n);
        polyHead(type == 8);
        points(at, type == 8);
        vdrl::PutBControl(GROBJECT, 0);
        break;
      }
      case 7: {
        long x = pic.s16(), y = pic.s16(), w = pic.s16(), h = pic.s16();
        polyHead(true);
        // The four corners in order, then the first again to close the outline.
        for (auto [px, py] : {std::pair{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}, {x, y}}) putPoint(px, py);
        vdrl::PutBControl(GROBJECT, 0);
        break;
      }
      case 9:
        describeEllipse(pic);
        break;
      // A bitmap without a rectangle of its own takes the area worked out in describeBox, given as
      // its upper left, upper right and lower left corners.
      case 11:
        vdrl::PutBControl(FRAMPROP, 2);
        vdrl::PutBControl(GROBJECT, 1);
        vdrl::PutBControl(PROGSPEC, 0);
        putGrSize(gBox.BmWide, gBox.BmHigh);
        putGrPos(gBox.BmLeft, gBox.BmTop);
        putGrPos(gBox.BmLeft + gBox.BmWide, gBox.BmTop);
        putGrPos(gBox.BmLeft, gBox.BmTop + gBox.BmHigh);
        processBitmap(pic, next);
        vdrl::PutBControl(GROBJECT, 0);
        vdrl::PutBControl(FRAMPROP, 1);
        break;
      // Text at a point, in the style of the last record 13. The count is bounded by the picture's
      // end, and the line colour and a zero rotation are written afterwards so that the text's
      // values do not reach the next object.
      case 12: {
        int n = pic.u16();
        long x = pic.s16(), y = pic.s16();
        vdrl::PutBControl(CALLOUT, 1);
        vdrl::PutBControl(PROGSPEC, 0);
        putPoint(x, y);
        vdrl::PutIControl(FONTSIZE, gPen.CallSize);
        static constexpr const char* kFonts[3] = {"Times", "Helvetica", "Courier"};
        vdrl::PutSControl(FONTNAME, kFonts[std::clamp(gPen.CallFont, 0, 2)]);
        vdrl::PutBControl(ALIGNTYP, gPen.CallAlign);
        vdrl::PutBControl(BORDER, gPen.CallColor);
        vdrl::PutIControl(GRROTATE, gPen.CallRotate);
        vdrl::PutBControl(CALLOUT, 2);
        for (int i = 0; i < n && pic.more(); i++) PutOut(pic.byte());
        vdrl::PutBControl(CALLOUT, 0);
        vdrl::PutBControl(BORDER, gPen.LineColor);
        vdrl::PutIControl(GRROTATE, 0);
        break;
      }
      case 13: {
        pic.u16();
        int h = pic.u16();
        // The product is taken in 64 bits, since a height of 65535 with a scale of 1000000 is far
        // past 32. A height of 100 at scale 1000 gives 600.
        gPen.CallSize = int(int64_t(h) * gBox.Xmult * 3 / 500);
        for (int i = 0; i < 11; i++) pic.byte();
        int font = pic.byte();
        // Picks the index into kFonts in the text record: 17 gives Helvetica, 13 Courier, anything
        // else Times.
        gPen.CallFont = font == 17 ? 1 : font == 13 ? 2 : 0;
        pic.byte();
        int align = pic.byte();
        gPen.CallAlign = align == 1 ? 2 : align == 2 ? 1 : 0;
        pic.byte();
        gPen.CallColor = pic.byte() == 15 ? 13 : 17;
        // Brings the sum into 0 to 359, also when it is negative: -30 on an unrotated box gives
        // 330.
        gPen.CallRotate = ((pic.s16() + gBox.Rotation) % 360 + 360) % 360;
        break;
      }
      case 14: {
        int s = pic.u16(), c = pic.u16();
        // Held at the 256 entries of a map: a start of 250 with a count of 20 reads six entries,
        // 18 bytes. A map that the data cannot hold in full is passed over.
        int end = std::min(s + c, 256);
        if (s < end && pic.in.fits(pic.in.tell(), 3 * size_t(end - s))) {
          // The map's entries are read from the file, where they lie.
          OldInSeek(pic.at + long(pic.in.tell()));
          Iwp5ReadRgbMap(s, end);
          pic.in.skip(3 * size_t(end - s));
        }
        break;
      }
      // Both records put the pen back to its defaults, with text again turned by the box's
      // rotation.
      case 15:
      case 25:
        gPen = Pen{};
        gPen.CallRotate = gBox.Rotation;
        break;
      // Ends the picture; bytes after this record are not read.
      case 16:
        return;
      // A curve of 3 * n points, drawn with a line but no fill and not closed by a repeated point.
      case 19: {
        for (int i = 0; i < 4; i++) pic.byte();
        int n = pic.u16();
        const auto at = readPoints(pic, 3 * n);
        vdrl::PutBControl(GROBJECT, 1);
        vdrl::PutBControl(GRCLOSED, 7);
        vdrl::PutBControl(LINEPROP, 2);
        writeLineAttrs();
        points(at, false);
        vdrl::PutBControl(GROBJECT, 0);
        break;
      }
      // A bitmap with its own rectangle in picture units. Picture heights grow upwards, so y1 + h
      // is the upper edge and the corners come in the same order as for record 11.
      case 20: {
        int angle = pic.s16();
        vdrl::PutBControl(FRAMPROP, 2);
        vdrl::PutBControl(GROBJECT, 1);
        vdrl::PutBControl(PROGSPEC, 0);
        vdrl::PutIControl(GRROTATE, angle);
        long x1 = pic.s16(), y1 = pic.s16(), x2 = pic.s16(), y2 = pic.s16();
        long w = x2 - x1, h = y2 - y1;
        putGrSize(w, h);
        putPoint(x1, y1 + h);
        putPoint(x1 + w, y1 + h);
        putPoint(x1, y1);
        processBitmap(pic, next);
        vdrl::PutBControl(GROBJECT, 0);
        vdrl::PutBControl(FRAMPROP, 1);
        break;
      }
      default:
        break;
    }
    // Goes to the next record whatever the case above read. A length past the end is held at the
    // end, which finishes the loop.
    pic.in.seek(size_t(std::min(next, long(pic.bytes.size()))));
  }
}

// Fills gBox from the code and, except for a table box, writes the frame, its place and its
// picture. The geometry has to be complete before describeImage runs, because the point and size
// helpers read it from gBox.
void describeBox(const Wp5Code& code) {
  Box& b = gBox;
  b.type = code.byte(0);
  b.start = code.start;
  b.length = code.length;
  W5.BoxProp[b.type].number = code.u16(3);
  int a = code.byte(5), h = code.byte(6);
  if (b.type != 1) {
    static constexpr int kAlign[8] = {4, 4, 6, 5, 4, 4, 4, 4};
    // The low two bits choose how the box is anchored: 1 places it by the vertical bits above
    // them, 2 sets it at its anchor in the line, and 0 and 3 share the default.
    switch (a & 3) {
      case 1:
        vdrl::PutSControl(FRAMETYP, kFrameNames[b.type]);
        vdrl::PutBControl(ALIGNTYP, kAlign[(a >> 2) & 7]);
        vdrl::PutExtBControl(ANCHTYPE, 3);
        vdrl::PutExtBControl(VERTREF, a & 0x10 ? 3 : 1);
        break;
      case 2:
        vdrl::PutSControl(FRAMETYP, "At Anchor");
        vdrl::PutBControl(ALIGNTYP, 8);
        vdrl::PutExtBControl(ANCHTYPE, 1);
        vdrl::PutExtBControl(HORIZREF, 0);
        vdrl::PutExtBControl(VERTREF, 0);
        break;
      default:
        vdrl::PutSControl(FRAMETYP, kFrameNames[b.type]);
        vdrl::PutBControl(ALIGNTYP, 10);
        vdrl::PutExtBControl(ANCHTYPE, 2);
        vdrl::PutExtBControl(VERTREF, 0);
        break;
    }
    // Bits 2 and 3 choose what the horizontal place refers to, and the low two bits the alignment.
    switch ((h >> 2) & 3) {
      case 1:
        vdrl::PutBControl(ALIGNTYP, h & 3);
        vdrl::PutExtBControl(HORIZREF, 2);
        break;
      case 2:
        vdrl::PutBControl(ALIGNTYP, 10);
        vdrl::PutBControl(ALIGNTYP, 0);
        vdrl::PutExtBControl(HORIZREF, 0);
        break;
      default:
        vdrl::PutBControl(ALIGNTYP, h & 3);
        vdrl::PutExtBControl(HORIZREF, 1);
        break;
    }
  }
  vdrl::PutExtBControl(WRAP, 1);
  vdrl::PutExtBControl(WRAP, h == 0 ? 4 : 3);
  vdrl::PutExtBControl(WRAP, 0);
  vdrl::PutExtBControl(CLIPPING, 0);
  b.BoxWide = code.u16(7);
  b.BoxHigh = code.u16(9);
  b.FrameLeft = 0;
  b.FrameWide = b.BoxWide;
  b.FrameTop = b.FrameHigh = b.BoxHigh;
  if (b.type != 1) putGrSize(b.BoxWide, b.BoxHigh);
  int l = code.u16(23), r = code.u16(25), t = code.u16(27), bm = code.u16(29);
  b.ImLeft = l;
  b.ImWide = b.BoxWide - l - r;
  // With a box 2400 high and margins of 100 above and 200 below, ImTop is 2300 and ImHigh 2100.
  b.ImTop = b.BoxHigh - t;
  b.ImHigh = b.BoxHigh - t - bm;
  if (b.type != 1) putGrPos(code.s16(31), code.s16(33));
  b.GrWide = code.u16(37);
  b.GrHigh = code.u16(39);
  // Thousandths of the ratio between area and picture: an area of 2400 for a picture of 1200 gives
  // 2000. A picture extent of 0 would divide by zero, so it takes 1000.
  b.Xmult = b.GrWide < 1 ? 1000 : int64_t(b.ImWide) * 1000 / b.GrWide;
  b.Ymult = b.GrHigh < 1 ? 1000 : int64_t(b.ImHigh) * 1000 / b.GrHigh;
  // The smaller ratio lets the picture fit both ways and keeps its proportions.
  b.ImScale = std::min(b.Xmult, b.Ymult);
  int word = code.u16(41);
  // Top bit mirror, next bit invert, low twelve bits the rotation in degrees: 0x805A is mirrored
  // and turned by 90.
  b.Mirror = word >> 15 & 1;
  b.Invert = word >> 14 & 1;
  b.Rotation = word & 0xFFF;
  b.Xscale = code.u16(43);
  b.Yscale = code.u16(45);
  // At most a thousandfold either way: the scales of a damaged box would carry
  // the positions below out of range.
  b.ImScale = std::clamp<int64_t>(int64_t(std::max(b.Xscale, b.Yscale)) * b.ImScale / 100, -1000000, 1000000);
  b.Xmult = b.Ymult = b.ImScale;
  b.Xcrop = code.s16(47);
  b.Ycrop = code.s16(49);
  // Below 100 percent half of the freed width goes to the left: at 50 percent of an area 2000 wide
  // the shift is 50 * 2000 / 200 = 500, leaving 500 on each side.
  b.Xoff = (b.ImLeft + (b.Xscale < 100 ? (100 - b.Xscale) * int64_t(b.ImWide) / 200 : 0)) * 1000L;
  // The lower edge of the picture, not the upper one, because putPoint subtracts the scaled
  // heights from it.
  b.Yoff = (b.FrameTop - b.ImTop + b.ImHigh - (b.Yscale < 100 ? (100 - b.Yscale) * int64_t(b.ImHigh) / 200 : 0)) *
           1000L;
  b.BmWide = b.Xmult * b.GrWide / 1000;
  b.BmLeft = b.ImLeft + (b.BmWide < b.ImWide ? (b.ImWide - b.BmWide) / 2 : 0);
  b.BmLeft = b.Xmult * (b.BmLeft - b.Xcrop) / 1000;
  b.BmHigh = b.Ymult * b.GrHigh / 1000;
  long top = b.FrameTop - b.ImTop;
  b.BmTop = top + (b.BmHigh < b.ImHigh ? (b.ImHigh - b.BmHigh) / 2 : 0);
  b.BmTop = b.Ymult * (b.BmTop - b.Ycrop) / 1000;
  int u = code.byte(51);
  b.CapTopMarg = code.u16(110);
  b.ImageNumber = code.u16(112);
  b.CapHigh = code.u16(114);
  // The code's first 121 bytes are fixed fields; the caption comes next and the box's text after
  // it. A caption length is held to what is there: a code of 200 bytes leaves 79, so a claim of
  // 100 becomes 79 with no text, while a caption of 30 leaves 49 of text.
  b.CaptionLength = std::min(code.u16(118), std::max(code.length - 121, 0));
  b.CaptionStart = code.start + 121;
  b.TextBoxLength = std::max(code.length - 121 - b.CaptionLength, 0);
  if (b.type != 1) {
    vdrl::PutBControl(GROUPTYP, 1);
    vdrl::PutIControl(PROGSPEC, 0);
    // The shading goes down ahead of the picture, so that it lies behind it.
    if (W5.BoxProp[b.type].shading) putBorder(b.type);
    if (u > 21) describeImage(b.ImageNumber);
  }
}

}  // namespace

// Puts the state of this reader back for a new document: bitmap numbering starts over and the
// target path is fetched again. The colour map is set up here and not for each picture.
void Wp5BoxReset() {
  gBox = Box{};
  gPen = Pen{};
  gImNum = 0;
  gHaveDir = false;
  WpRgbMapInit(wp5RgbMap);
}

void SetBoxOptions(const Wp5Code& code) {
  // Codes 5 to 9 set the options of types 0 to 4; other codes are ignored.
  int type = code.byte(0) - 5;
  if (type < 0 || type > 4) return;
  Wp5BoxProp& p = W5.BoxProp[type];
  int flags = code.byte(65);
  // The first options that name a second level are taken whole, and the number stream is then
  // defined again with two levels. Otherwise the numbering styles in the low four bits stay and
  // the upper four change: 0x05 followed by 0x1A gives 0x15 once a second level is set.
  if (!p.secondLevel && (flags & 0x0C)) {
    p.numFlags = flags;
    p.secondLevel = 1;
    p.numDefined = 0;
  } else {
    p.numFlags = (p.numFlags & 0x0F) | (flags & 0xF0);
  }
  p.shading = shadingOf(code.byte(66));
  p.border = code.u16(67);
  // The template fills 20 bytes and may use them all, so the terminator needs a 21st.
  for (int i = 0; i < 20; i++) p.numString[i] = char(code.byte(87 + i));
  p.numString[20] = 0;
}

void SetBoxNum(const Wp5Code& code) {
  // Codes 12 to 16 stand for types 0 to 4.
  int type = code.byte(0) - 12;
  if (type >= 0 && type <= 4) W5.BoxProp[type].number = code.u16(5);
}

// Opens a box and points the main reader at its contents; the text is read after this returns. The
// box's text comes first, although the caption lies ahead of it in the code, and SetStop marks
// where BoxStop takes over. A box with neither is closed at once.
void ProcessBox(const Wp5Code& code) {
  if (W5.BoxOpen) {  // the stream's box text holds no frame: the inner box is left out
    ReportLoss("A box inside a box's text is left out.\n");
    return;
  }
  W5.BoxOpen = 1;
  const bool lineHasText = S.IPos > S.FirstColumn;  // the column before a paragraph start resets it
  int crFlag = S.CrFlag;
  StartParaIfNeeded();
  // Put back, so that the paragraph start made for the anchor does not change the flag.
  S.CrFlag = crFlag;
  gBox = Box{};
  gBox.savedAlign = S.Alignment;
  // The box starts from the default alignment and no indents; processBoxEnd puts the paragraph's
  // own back.
  if (W5.DefaultAlign != S.Alignment) vdrl::PutBControl(ALIGNTYP, W5.DefaultAlign);
  if (S.Lindent) vdrl::PutIControl(LBLKIND, 0);
  if (S.Hindent) vdrl::PutIControl(HANGIND, 0);
  SaveFont();
  SaveFlags();
  describeBox(code);
  long p = code.stopPoint();
  if (gBox.TextBoxLength >= 1 && p < OldInSize()) {
    SetStop(W5.box, p);
    OldInSeek(code.start + 121 + gBox.CaptionLength);
    if (gBox.type != 1) startTextBox();
    // A table box's text is read in line: it begins a line of its own, not
    // the end of the line its anchor stands in.
    else if (lineHasText) PutHardCr();
  } else if (gBox.CaptionLength > 0 && p < OldInSize()) {
    if (gBox.type == 1) {
      OldInSeek(code.end());
      return;
    }
    SetStop(W5.caption, gBox.CaptionStart + gBox.CaptionLength);
    OldInSeek(gBox.CaptionStart);
    startCaption();
  } else {
    processBoxEnd();
    OldInSeek(code.end());
  }
}

// Called at a stop position; returns true if the stop belonged to a box. The end of the text leads
// to the caption if there is one, otherwise to the end of the box.
bool BoxStop() {
  long p = W5.stop.pos;
  if (W5.box.pos == p) {
    W5.box = {};
    if (gBox.type != 1) endTextBox();
    if (gBox.CaptionLength > 0) {
      SetStop(W5.caption, gBox.CaptionStart + gBox.CaptionLength);
      OldInSeek(gBox.CaptionStart);
      if (gBox.type != 1) startCaption();
    } else {
      processBoxEnd();
      WatchFirstActive();
    }
    return true;
  }
  if (W5.caption.pos == p) {
    W5.caption = {};
    vdrl::PutBControl(CALLOUT, 0);
    // The caption lies ahead of the text already read, so reading jumps past the whole code
    // instead of going on.
    OldInSeek(gBox.start + gBox.length + 4);
    if (gBox.type != 1) processBoxEnd();
    WatchFirstActive();
    return true;
  }
  return false;
}

void StartBoxNum() {
  // Works within a caption alone, and not again while a label is being written.
  if (W5.caption.pos < 0 || W5.BoxNumMode) return;
  // The label template lies in the box options, not in the caption: it is read
  // from there as text, and reading goes on behind the 8E code.
  W5.BoxNumMode = 1;
  const char* s = W5.BoxProp[gBox.type].numString;
  // strnlen holds the template to 20 characters, also when it fills its field.
  W5.BoxNumText = std::string(s, strnlen(s, 20));
  size_t at = 0;
  while (at < W5.BoxNumText.size()) {
    char c = W5.BoxNumText[at++];
    // The 1 stands for the number. PutBoxNumAt moves the position past what it uses, so "Figure 1"
    // writes the word and the space as text and the number in place of the 1.
    if (c == '1') {
      PutBoxNumAt(at);
    } else {
      StartParaIfNeeded();
      WriteNormalChar(uint8_t(c));
    }
  }
  W5.BoxNumMode = 0;
}

// On entry the position is just behind the 1. If a 2 follows, what lies between is the separator
// and reading goes on behind the 2: "1.2" gives ".". Otherwise one punctuation mark directly after
// the 1 becomes the suffix, as ")" in "1)".
void PutBoxNumAt(size_t& at) {
  Wp5BoxProp& p = W5.BoxProp[gBox.type];
  const std::string& t = W5.BoxNumText;
  std::string separator, suffix;
  size_t two = t.find('2', at);
  bool second = p.secondLevel != 0;
  if (two != std::string::npos) {
    separator = t.substr(at, two - at);
    at = two + 1;
  } else if (at < t.size() && ispunct(uint8_t(t[at]))) {
    suffix = std::string(1, t[at++]);
  }
  int f1 = p.numFlags & 3, f2 = (p.numFlags >> 2) & 3;
  int sym1 = f1 == 2 ? 3 : f1 == 3 ? 1 : 0;
  int sym2 = f2 == 2 ? 4 : f2 == 3 ? 2 : 0;
  const char* stream = kNumStreams[gBox.type];
  // The stream is defined once for each box type, ahead of its first number, until SetBoxOptions
  // clears the mark.
  if (!p.numDefined) {
    vdrl::PutSControl(ANUMDEF, stream);
    vdrl::PutBControl(ANUMLEV, 1);
    vdrl::PutSControl(ANUMPRE, "");
    vdrl::PutSControl(ANUMSUF, suffix.c_str());
    vdrl::PutBControl(ANUMSYM, sym1);
    vdrl::PutBControl(ANUMDIS, 1);
    vdrl::PutBControl(ANUMSET, 1);
    if (second) {
      vdrl::PutBControl(ANUMLEV, 2);
      vdrl::PutSControl(ANUMPRE, separator.c_str());
      vdrl::PutSControl(ANUMSUF, "");
      vdrl::PutBControl(ANUMSYM, sym2);
      vdrl::PutBControl(ANUMDIS, 1);
      vdrl::PutBControl(ANUMSET, 1);
    }
    vdrl::PutBControl(ANUMDEF, 0);
    p.numDefined = 1;
  }
  StartParaIfNeeded();
  vdrl::PutSControl(ANUMBER, stream);
  vdrl::PutBControl(ANUMLEV, second ? 2 : 1);
  vdrl::PutBControl(ANUMBER, 0);
  vdrl::PutBControl(ANUMVAL, 1);
  // The number packs both levels: the low five bits are the second, the eleven above them the
  // first. 67 is 2 * 32 + 3, which with decimal styles and a separator of "." reads 2.3.
  int first = (p.number >> 5) & 0x7FF, sub = p.number & 0x1F;
  std::string value = sym1 == 3 ? std::string(1, char('A' + first % 26)) : std::to_string(first);
  if (second)
    value += separator + (sym2 == 4 ? std::string(1, char('a' + sub % 26)) : std::to_string(sub));
  else
    value += suffix;
  for (char c : value) WriteNormalChar(uint8_t(c));
  vdrl::PutBControl(ANUMVAL, 0);
}
