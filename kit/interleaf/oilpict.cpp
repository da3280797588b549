// Pictures and text inside the Interleaf writers' diagrams: Sun raster side
// files as raster objects with hexadecimal pixels, EPSI side files embedded
// whole with their bounding box, call-outs and equations as text objects, and
// micro-documents (also call-outs with text and captions) as text blocks whose
// paragraphs the writer's own text loop writes.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ilchars.h"
#include "oil.h"
#include "raster/sunras.h"
#include "vdio.h"
#include "vifrec.h"

namespace oilw {

namespace {

bool early() { return oil.Early; }
OilPage mpageDefault();

// Stops at PointCount, so a short point list gives fewer values; putPointInts pads with zeros
// instead and keeps its field count.
void putPointsInches(int from, int to) {
  for (int i = from; i < to && i < oil.PointCount; ++i) {
    PutThous(oil.Points[i][0], 2);
    PutThous(oil.Points[i][1], 2);
  }
}

void putPointInts(int from, int to) {
  for (int i = from; i < to; ++i) {
    PutLongVal(i < oil.PointCount ? oil.Points[i][0] : 0);
    PutLongVal(i < oil.PointCount ? oil.Points[i][1] : 0);
  }
}

// Writes bytes as hexadecimal pairs, n to a line.
struct HexBlock {
  // Both fields count bytes, not digits. A caller may start onLine above zero when the line
  // already holds a header, which shortens that first line. put tests for a full line before it
  // writes, so no break trails the last byte.
  int perLine, onLine;
  void put(int b) {
    if (onLine >= perLine) {
      PutIndent();
      onLine = 0;
    }
    PutHexByte(b);
    onLine++;
  }
};

// Closes a pixel block and the raster object around it.
void endPixels() {
  oil.Glevel--;
  PutOutString("),");
  PutIndent();
  PutOutString("0");
}

void endObjectLevel() {
  PutOutCh(')');
  oil.Glevel--;
}

// Points 0 to 2 go out through PutThous, points 3 and 4 as whole numbers. A copy, or a picture
// without pixels, ends in a plain 0 after its RasterID; otherwise the raster header and the
// hexadecimal rows follow.
void rasterObject(sunrecord& s) {
  PutIndent();
  PutOutString("(i18,");
  PutNumVal(oil.Zvalue++);
  PutNumVal(oil.ObjectFlag);
  PutOutCh(',');
  oil.Glevel++;
  PutIndent();
  putPointsInches(0, 3);
  PutIndent();
  putPointInts(3, 5);
  PutIndent();
  for (int v : {1, 2, 0, 0, 100, 100}) PutNumVal(v);
  PutIndent();
  PutNumVal(7);
  PutNumVal(0);
  PutIndent();
  PutNumVal(0);
  PutIndent();
  PutThous(oil.DefWidth, 2);
  PutThous(oil.DefHeight, 2);
  PutIndent();
  PutNumVal(0);
  PutNumVal(oil.RasterID);
  if (oil.imageiscopy || !s.data) {
    PutOutString("0");
  } else {
    long w = s.width, h = s.height, d = s.depth;
    uint32_t rb = s.rowbytes;
    // Rows are counted at an even length: 13 row bytes count as 14, so 100 such rows give L =
    // 1400. The AA written after each odd row supplies the extra byte, so the two must change
    // together.
    long L = long(rb + (rb & 1)) * h;
    PutIndent();
    for (long v : {w - 1, 0L, 0L, h - 1, 0L, 0L, w - 1, h - 1, 0L, 0L, 0L}) PutNumVal(v);
    PutIndent();
    for (long v : {0L, 0L, w - 1, h - 1, d}) PutNumVal(v);
    PutIndent();
    PutNumVal(oil.RasterFormat);
    PutNumOut(L);
    PutIndent();
    PutOutString("(X0,");
    PutNumVal(L);
    int level = oil.Glevel;
    oil.Glevel++;
    char digits[24];
    int nd = snprintf(digits, sizeof digits, "%ld", L);
    // The first line already holds "(X0,", the digits of L and a comma, nd + 5 characters, so
    // onLine starts at half of that. At level 3 with L = 1400 a line takes 38 bytes and 4 count as
    // used, which leaves 34 for the first line.
    HexBlock hex{(79 - level) / 2, (nd + 5) / 2};
    std::vector<uint8_t> row(rb ? rb : 1);
    for (uint32_t r = 0; r < s.height; ++r) {
      getsunrow(s, row.data(), r);
      for (uint32_t i = 0; i < rb; ++i) hex.put(row[i]);
      if (rb & 1) {
        if (hex.onLine >= hex.perLine) {
          PutIndent();
          hex.onLine = 0;
        }
        PutOutString("AA");
      }
    }
    endPixels();
  }
  endObjectLevel();
}

// Writes two X0 blocks, the palette and then one byte per pixel, with none of the even-row padding
// that rasterObject adds. The palette closes with a bare parenthesis; endPixels closes the pixels
// and takes back the second Glevel raise, endObjectLevel the first.
void colourObject(sunrecord& s) {
  PutIndent();
  PutOutString("(i20,");
  PutNumVal(oil.Zvalue++);
  PutNumVal(oil.ObjectFlag);
  PutOutCh(',');
  oil.Glevel++;
  for (int v : {20, 0, 0}) PutNumVal(v);
  PutIndent();
  putPointsInches(0, 3);
  PutIndent();
  PutNumVal(3);
  PutNumVal(0);
  putPointInts(3, 5);
  for (int i = 0; i < 4; ++i) {
    PutIndent();
    for (int v : {3, 0, 1, 2, 0, 0, 100, 100}) PutNumVal(v);
  }
  PutIndent();
  for (int v : {7, 0, 0}) PutNumVal(v);
  PutNumVal(oil.RasterID);
  uint32_t L = s.width * s.height;
  if (!oil.imageiscopy) {
    for (long v : {6L, 0L, 0L, 75L, 75L, 0L, 0L, long(s.width), long(s.height), long(s.depth), long(oil.RasterFormat),
                   150994944L})
      PutNumVal(v);
    PutNumOut(s.maptype == 1 ? 256 : 0);
    oil.Glevel++;
    PutIndent();
    PutOutString("(X0,768,");
    HexBlock hex{(79 - oil.Glevel) / 2, 0};
    PutIndent();
    uint32_t n = s.maplength / 3;
    // The block is announced as 768 bytes, so each plane must fill 256 places. A maplength of 48
    // gives n = 16: 16 entries from the map, then 240 zeros. A null plane is written as zeros
    // throughout.
    for (const uint8_t* plane : {s.red, s.green, s.blue})
      for (uint32_t i = 0; i < 256; ++i) hex.put(plane && i < n ? plane[i] : 0);
    PutOutCh(')');
    PutIndent();
    PutOutString("(X0,");
    PutNumVal(L);
    HexBlock px{(79 - oil.Glevel) / 2, 0};
    PutIndent();
    std::vector<uint8_t> row(s.rowbytes ? s.rowbytes : 1);
    for (uint32_t r = 0; r < s.height; ++r) {
      getsunrow(s, row.data(), r);
      // Stops at the width, so bytes a row carries beyond its pixels stay out of a block whose
      // count is width times height.
      for (uint32_t i = 0; i < s.width && i < s.rowbytes; ++i) px.put(row[i]);
    }
    endPixels();
  }
  endObjectLevel();
}

}  // namespace

void DescribeImage() {
  // A raster whose file is not there: its place is written without it, named.
  if (!oil.imageiscopy && !oil.ImFileName.empty() && access(oil.ImFileName.c_str(), F_OK) != 0 && errno == ENOENT)
    ReportMissingPicture(oil.ImFileName.c_str());
  // A second attempt is made only when the first ended in SUN_MEMORY; success or another error
  // leaves the loop at once. Each attempt starts from cleared errors and an empty record.
  for (int attempt = 0; attempt < 2; ++attempt) {
    initerrors();
    suncontrolmask = 1;
    sunrecord s{};
    initsun(s, oil.ImFileName.c_str(), nullptr);
    // A copy or a nameless picture is not read, so s keeps no pixels and no colour map and the
    // choice below falls to rasterObject, which then writes only the reference.
    if (!oil.imageiscopy && !oil.ImFileName.empty()) readsun(s);
    bool failed = errorsflag != 0;
    if (!failed) {
      bool colour = s.maptype == 1 && s.maplength > 0;
      // Early output and versions below 60 get grey instead of colour. The map is tested again
      // afterwards because the conversion decides whether the picture still counts as colour.
      if ((oil.ilVersion < 60 || early()) && colour) {
        convertcolortogreyscale(s);
        colour = s.maptype == 1 && s.maplength > 0;
      }
      if (colour) convert1to8(s);
      // The conversions can fail too, so the flag is tested again before anything is written.
      if (!errorsflag) {
        if (!colour || oil.imageiscopy)
          rasterObject(s);
        else if (s.depth >= 8 && oil.ilVersion >= 60 && !early())
          colourObject(s);
      }
    }
    // Taken before suncleanup, so the retry test does not depend on what the cleanup does to
    // errorsflag.
    bool memory = errorsflag == SUN_MEMORY;
    suncleanup(s);
    if (!(memory && attempt == 0)) break;
  }
  processerrors("interleaf file", OutFileName ? OutFileName : "");
  initerrors();
  oil.InImage = 0;
}

void DescribeEpsi() {
  // Cleared before the first return, so a picture that cannot be opened or has no box still ends
  // the EPSI state.
  oil.InEpsi = 0;
  const std::string& name = oil.ImFileName;
  char path[kVdPathMax];
  OilCopy(path, sizeof path, name.c_str());
  FILE* f = name.empty() ? nullptr : VdFileOpen(path, "rb");
  if (!f) {
    if (!name.empty() && errno == ENOENT) ReportMissingPicture(path);
    return;
  }
  char line[256];
  long box[4] = {0, 0, 0, 0};
  bool found = false;
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, "%%BoundingBox:", 14) != 0) continue;
    const char* p = line + 14;
    // Reads up to four signed whole numbers: "-10 20 300 400" gives -10, 20, 300 and 400. On a
    // line that ends early the remaining values become 0.
    for (long& v : box) {
      while (*p == ' ') ++p;
      bool neg = *p == '-';
      if (neg) ++p;
      v = 0;
      while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
      if (neg) v = -v;
      while (*p == '-' || (*p >= '0' && *p <= '9')) ++p;
      while (*p == ' ') ++p;
    }
    found = true;
    break;
  }
  // Without a bounding box no object is opened, and the side file is closed but not consumed.
  if (!found) {
    fclose(f);
    return;
  }
  // Glevel rises four times below and the three closing parentheses take back only three, so the
  // data chunks are written one level in. The saved value restores the caller's level at the end.
  int level = oil.Glevel;
  PutIndent();
  oil.Glevel++;
  PutOutString(early() ? "(n5," : "(n6,");
  PutNumVal(oil.Zvalue++);
  PutNumVal(oil.ObjectFlag);
  if (!early()) PutOutCh(',');
  putPointsInches(0, oil.PointCount);
  PutNumVal(box[0]);
  PutNumVal(box[1]);
  PutNumVal(box[2]);
  PutNumOut(box[3]);
  PutIndent();
  PutOutString("(p8,");
  PutNumVal(oil.Zvalue);
  PutOutString("8552,,5,4,0");
  oil.Glevel++;
  for (int i = 0; i < 2; ++i) {
    PutIndent();
    PutOutString("(g9,");
    PutNumVal(oil.Zvalue);
    PutOutString("0");
    oil.Glevel++;
  }
  int32_t x0 = oil.Points[0][0], y0 = oil.Points[0][1], x1 = oil.Points[1][0], y1 = oil.Points[1][1],
          y2 = oil.Points[2][1];
  // The first corner is repeated as the fifth entry so that i + 1 closes the rectangle on the
  // fourth edge. Points 0, 1 and 2 must be set; only the y of point 2 is used.
  int32_t frameAt[5][2] = {{x0, y0}, {x1, y1}, {x1, y2}, {x0, y2}, {x0, y0}};
  for (int i = 0; i < 4; ++i) {
    PutIndent();
    PutOutString("(v7,");
    PutNumVal(oil.Zvalue++);
    PutOutString("0,,");
    PutThous(frameAt[i][0], 2);
    PutThous(frameAt[i][1], 2);
    PutThous(frameAt[i + 1][0], 2);
    PutThous(frameAt[i + 1][1], 2);
    PutOutString("7,0,1,0)");
  }
  PutOutString(")))");
  oil.Glevel -= 3;
  // The search for the bounding box has already read part of the file, and the embedded copy must
  // start at its first byte.
  rewind(f);
  char chunk[2048];
  size_t n;
  char head[32];
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
    PutIndent();
    // Each chunk states its own length in four digits, then the bytes follow as they are. A file
    // of 5000 bytes gives chunks of 2048, 2048 and 0904, and the 0000 chunk after the loop ends
    // the data.
    snprintf(head, sizeof head, "(D0,2,%04d)", int(n));
    PutOutString(head);
    PutLineEnd(1);
    for (size_t i = 0; i < n; ++i) PutOutCh(uint8_t(chunk[i]));
  }
  PutIndent();
  PutOutString("(D0,2,0000))");
  oil.Glevel = level;
  fclose(f);
  // Only a side file of the chain is the writer's to remove.
  VdConsumeSideFile(path);
}

// ---- Call-outs ----------------------------------------------------------------

namespace {

// Completes the "wst:" that calloutHeader leaves open, so the header must come first. The low two
// bits of attr pick the suffix and a size of 0 becomes 10: attr 3 with size 0 ends in "10bi,".
void putCalloutFont() {
  PutOutGraphFace(oil.CalloutFace[0] ? oil.CalloutFace : "timsps");
  OilFont f = oil.GraphFont;
  CheckFontProps(f);
  PutOutString(OilGraphName(f.face));
  PutNumOut(f.size ? f.size : 10);
  static const char* const kAttr[4] = {"", "i", "b", "bi"};
  PutOutString(kAttr[f.attr & 3]);
  PutOutCh(',');
  oil.CalloutFontSet = 1;
}

// Written late, at the first text or at the end, and only once because it clears StartingCallout.
void calloutHeader() {
  PutOutString(oil.InMath ? (early() ? "(m8," : "(m9,") : "(t14,");
  PutNumVal(oil.Zvalue++);
  oil.Glevel++;
  PutNumVal(oil.CalloutFlag);
  if (!early()) PutOutCh(',');
  PutThous(oil.CalloutX, 2);
  PutThous(oil.CalloutY, 2);
  if (oil.InMath) {
    PutOutString("wst:");
  } else {
    PutNumVal(oil.CalloutAlign);
    PutNumVal((oil.ilSupport & 1) ? oil.textColor : (oil.Border == 13 ? 0 : 7));
    PutOutString("0,");
    // The angle is turned to the opposite sense: 90 becomes 270, and the remainder keeps 0 at 0
    // instead of 360.
    PutNumOut((360 - oil.Rotation) % 360);
    if (oil.grUnderscore) PutOutCh('u');
    else if (oil.grOverBar) PutOutCh('o');
    if (oil.grStrikeout) PutOutCh('s');
    PutOutString(",wst:");
  }
  oil.calloutCols = oil.Glevel + 40;
  oil.StartingCallout = 0;
}

void putCalloutCh(int c) {
  if (c == 0) return;
  // Without bit 8 of ilSupport, control codes are replaced by plain characters and 29 is dropped;
  // with the bit they fall through to the octal form below.
  if (!(oil.ilSupport & 8) && c < 32) {
    if ((c >= 1 && c <= 3) || c == 31) c = ' ';
    else if (c == 4) c = '"';
    else if (c == 11 || c == 12 || c == 30) c = '-';
    else if (c == 29) return;
    else c = '*';
  }
  if (c < 32 || c > 126) {
    PutOctChar(c);
    oil.calloutCols += 4;
    return;
  }
  // Lines break only at a space, once the running column estimate reaches 66, and the space itself
  // opens the new line. Words are therefore never split.
  if (c == ' ' && oil.calloutCols >= 66) {
    PutIndent();
    PutOutCh(' ');
    oil.calloutCols = oil.Glevel + 1;
  }
  // The early return for 0 matters here too, since strchr would match a zero with the end of the
  // string.
  if (strchr(" (),<>\\", c)) {
    PutOutCh('\\');
    oil.calloutCols += 2;
  }
  PutOutCh(c);
  oil.calloutCols += 2;
}

// Writes the font before the first character, then resolves a pending SpecialCharName, which is
// cleared so that it applies to one character only. The low characters are searched before the
// symbol families.
int calloutFontChar(int c) {
  if (!oil.CalloutFontSet) putCalloutFont();
  if (oil.SpecialCharName.empty()) return c;
  std::string name = oil.SpecialCharName;
  oil.SpecialCharName.clear();
  int code = 0;
  for (const IlCharName* e = kIlStdLowChars; e->name; ++e)
    if (name == e->name) return e->code;
  for (int i = 0; i < kIlSymbolFamilies; ++i)
    for (const IlCharName* e = kIlSymbolFamily[i].chars; e && e->name; ++e)
      if (name == e->name) return e->code;
  (void)code;
  // An unlisted name is reduced to its first letter, written here; the 0 returned makes the
  // caller's putCalloutCh write nothing more. A one-character name becomes an asterisk.
  if (name.size() > 1) {
    putCalloutCh(uint8_t(name[0]));
    return 0;
  }
  return '*';
}

}  // namespace

void BeginCallout() {
  // Matched by RestoreProperties in EndCallout, or in EndMicrodocument when the call-out turns
  // into a text block. The header waits because only the first text shows which of the two it will
  // be.
  SaveProperties();
  oil.StartingCallout = oil.InCallout = 1;
  oil.calloutHasText = 0;
  oil.CalloutFontSet = 0;
  if (!early()) oil.grUnderscore = oil.grOverBar = oil.grStrikeout = 0;
  PutIndent();
}

// An unrotated call-out with text becomes a text block at its origin, one line
// of its font high and as wide as the frame leaves room for.
void calloutAsMicrodocument() {
  int size = oil.GraphFont.size ? oil.GraphFont.size : 10;
  oil.InCallout = oil.StartingCallout = 0;
  oil.MicrodocX = oil.CalloutX;
  // For size 10 the block starts 118 above the call-out's y value in number (1250 / 9 = 138, less
  // 20) and is 277 high.
  oil.MicrodocY = oil.CalloutY - size * 125 / 9 + 20;
  oil.MPage = mpageDefault();
  oil.MPage.width = oil.MPage.right = oil.FramePropCurr.width - oil.CalloutX;
  oil.MPage.height = oil.MPage.bottom = size * 250 / 9;
  oil.MPage.left = oil.MPage.top = 0;
  oil.MPage.columns = 1;
  oil.MPage.gutter = 0;
  PutOutString("(T15,");
  PutNumVal(oil.Zvalue++);
  oil.Transparent = 1;
  oil.FillPattern = oil.fillColor = oil.Thickness = 0;
  oil.xFillPattern = 13;
  oil.MicrodocFlag = oil.MicrodocFlag2 = 0;
  oil.StartingMicrodocument = 1;
  oil.InMicrodocument = 1;
  oil.mdocDepth++;
  // The character that started the text goes back to the input, so the nested text loop reads it
  // as the block's first. This works only for characters that came from GetIn, hence the test for
  // origin 0 in the caller.
  PutBackIn();
  ProcessMicrodocumentText(0);
}

void ProcessCalloutText(int c, int origin) {
  if (oil.StartingCallout && !early() && !oil.InMath && oil.Rotation == 0 && origin == 0) {
    calloutAsMicrodocument();
    return;
  }
  if (oil.StartingCallout) calloutHeader();
  oil.calloutHasText = 1;
  int ch = calloutFontChar(c);
  putCalloutCh(ch);
  // Origin 0 marks plain input, read on here up to the next record, whose leading 0 is put back.
  // Another origin delivers one character per call and keeps control of the reading.
  if (origin != 0) return;
  while (!Done && !ErrType) {
    int n = GetIn();
    if (n == 0) {
      PutBackIn();
      break;
    }
    putCalloutCh(calloutFontChar(n));
    if (Done) break;
  }
}

void EndCallout() {
  // A call-out that got no text still needs its header and font, in this order, before the closing
  // parenthesis.
  if (oil.StartingCallout) calloutHeader();
  if (!oil.CalloutFontSet) putCalloutFont();
  PutOutCh(')');
  oil.InCallout = 0;
  RestoreProperties();
  if (oil.Glevel > 1) oil.Glevel--;
}

// ---- Micro-documents ---------------------------------------------------------

namespace {

// Looks ahead for text or a record that counts as content, up to the end of this block; nested
// blocks are tracked by depth. Position and Done are put back, so the caller can read the block
// again or skip it.
bool MicroHasContents() {
  long keep = Itell();
  int keepDone = Done;
  bool content = false;
  int depth = 0;
  while (!Done && !ErrType && !content) {
    int c = GetIn();
    if (c == 10 || c == 13) continue;
    if (c != 0) {
      if (!Done || c > 32) content = true;
      continue;
    }
    if (Done) break;
    GetControl();
    int r = Control[0];
    if (r == 0x53 && BControl == 3) depth++;
    if (r == 0x53 && BControl == 0) {
      if (depth == 0) break;
      depth--;
    }
    if (r == 0xFF && CCode2 == 0x52 && Control[3] == 0) break;
    if (r == 0x16 || r == 0x17 || r == 0x38 || r == 0x49 || r == 0x4B || r == 0xC0 || r == 0xD1) content = true;
  }
  Done = keepDone;
  Iseek(keep);
  return content;
}

void skipBlock() {
  while (OilNextRecord()) {
    if (Control[0] == 0x53 && BControl == 0) break;
    if (Control[0] == 0xFF && CCode2 == 0x52 && Control[3] == 0) break;
  }
}

// Continues the object whose opening and Zvalue the caller has written, then writes the page
// properties. It runs at the first text, or at the end for a block without any.
void StartMicrodocument() {
  const OilPage& m = oil.MPage;
  PutNumVal((oil.ilSupport & 8) ? (oil.MicrodocFlag & 0x3FFF) : 12);
  PutOutCh(',');
  PutThous(oil.MicrodocX, 2);
  PutThous(oil.MicrodocY, 2);
  if (oil.ilSupport & 1) {
    PutNumVal(oil.fillColor);
    PutNumVal(oil.Transparent ? 127 : 0);
  } else {
    PutNumVal(7);
    PutNumVal(127);
  }
  PutNumVal(19);
  PutNumVal(0);
  PutNumVal(127);
  PutNumVal(oil.Thickness);
  PutNumVal(oil.LineStyle);
  PutNumVal(2);
  PutLineEnd(1);
  PutOutString("<!Page");
  if (m.columns != 1) {
    Oil5WritePageProp(1);
    PutNumOut(m.columns);
    if (m.gutter) {
      Oil5WritePageProp(2);
      PutThous(m.gutter, 0);
    }
  }
  auto len = [](int idx, int32_t v) {
    Oil5WritePageProp(idx);
    PutThous(v, 0);
  };
  len(3, m.height);
  len(4, m.width);
  len(5, m.top);
  // MPage holds bottom and right as edge positions, while margins are written: height 1000 with
  // bottom 900 gives 100. An edge of 0 means unset and gives a margin of 0.
  len(6, m.bottom ? m.height - m.bottom : 0);
  len(7, m.left);
  len(8, m.right ? m.width - m.right : 0);
  Oil5WritePageProp(14);
  PutOutString(m.hyphenation ? "On" : "Off");
  if (m.hyphenation) {
    Oil5WritePageProp(15);
    if (m.consecHyph)
      PutNumOut(m.consecHyph);
    else
      PutOutString("Any");
  }
  PutOutCh('>');
  PutLineEnd(1);
  oil.StartingMicrodocument = 0;
}

OilPage mpageDefault() {
  OilPage p{};
  p.gutter = 333;
  p.columns = 1;
  p.hyphenation = 1;
  p.stretch = 2048;
  p.shrink = 512;
  p.frameStretch = 102;
  p.lineStretch = 1101;
  p.vertJust = p.feather = 1;
  return p;
}

}  // namespace

void BeginMicrodocument() {
  // Must come before SaveProperties and the opening text: an empty block is passed over whole,
  // with nothing to restore or close.
  if (!early() && !MicroHasContents()) {
    skipBlock();
    if (oil.inCaption) oil.inCaption = 0;
    return;
  }
  SaveProperties();
  oil.grUnderscore = oil.grOverBar = oil.grStrikeout = 0;
  oil.microDocAlign = 0;
  oil.MicrodocFlag = oil.MicrodocFlag2 = 0;
  oil.MPage = mpageDefault();
  oil.MPage.width = oil.FramePropCurr.width;
  oil.MPage.height = oil.FramePropCurr.height;
  PutIndent();
  PutOutString(early() ? (oil.GraphVersion >= 40 ? "(T12," : "(T8,") : "(T15,");
  PutNumVal(oil.Zvalue++);
  oil.StartingMicrodocument = 1;
  oil.InMicrodocument = 1;
  oil.mdocDepth++;
}

void ProcessMicrodocumentText(int origin) {
  (void)origin;
  if (oil.StartingMicrodocument) StartMicrodocument();
  int depth = oil.mdocDepth;
  int keepInFrame = oil.InFrame;
  int keepGlevel = oil.Glevel, keepZ = oil.Zvalue;
  int keepComp = oil.InComponent;
  oil.InFrame = 0;
  // The text loop may return or leave by OilMicrodocReturn; both ways reach the restoring lines
  // below.
  try {
    OilNestedRead();
  } catch (const OilMicrodocReturn&) {
  }
  oil.InFrame = keepInFrame;
  oil.Glevel = keepGlevel;
  // Zvalue keeps the larger number, so objects after the block do not reuse numbers given out
  // inside it.
  oil.Zvalue = keepZ > oil.Zvalue ? keepZ : oil.Zvalue;
  oil.InComponent = keepComp;
  // An unchanged depth means the text ended without EndMicrodocument having run, so the block is
  // closed here; otherwise it would be closed twice.
  if (oil.mdocDepth == depth) EndMicrodocument();
}

void EndMicrodocument() {
  if (oil.mdocDepth <= 0) return;
  if (oil.StartingMicrodocument) StartMicrodocument();
  PutStreamString("End Text");
  PutOutCh(')');
  RestoreProperties();
  oil.mdocDepth--;
  if (oil.mdocDepth == 0) oil.InMicrodocument = 0;
}

}  // namespace oilw
