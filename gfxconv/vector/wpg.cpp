// WordPerfect graphics (version 1). The whole file is read into a list of records
// first; the records are then walked in order with one set of current attributes
// and make their things inside one group that ends up on the page. All integers
// are little-endian, words signed; coordinates are 1/1200 inch with y upwards.
#include "wpg.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "cvtstream.h"
#include "cvt_text.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "kvbytes.h"
#include "mfcore.h"

namespace {

// A refusal: its message goes to standard error and wpgRead returns its status.
struct WpgFatal {
  const char* message;
  int status;
};

// Images whose pixels would pass this are refused as an allocation failure: a
// short file must not make a gigabyte of pixels.
constexpr size_t kMaxImageBytes = size_t(256) << 20;

struct Record {
  int type;
  size_t offset, length;  // the data within the file's bytes
};

// The bytes of one record, read through the bounded reader: a record too short for
// the fields its type has is a read error of the file.
using Cursor = KvByteReader;

using Rgb = std::array<uint8_t, 3>;

const Rgb kDefaultPalette[32] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},   {170, 0, 0},     {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}, {0, 0, 0},       {20, 20, 20},
    {32, 32, 32},    {44, 44, 44},    {56, 56, 56},    {69, 69, 69},    {81, 81, 81},    {97, 97, 97},
    {113, 113, 113}, {130, 130, 130}, {146, 146, 146}, {162, 162, 162}, {182, 182, 182}, {203, 203, 203},
    {227, 227, 227}, {255, 255, 255},
};

// The fill of a WPG fill style: the fill pattern word and the fill kind (5: a shade
// in tenths of a per cent; 0: one of the suite's built-in patterns, 0 none).
struct Fill {
  int value, kind;
};

Fill fillOf(int style) {
  switch (style) {
    case 1: return {1000, 5};
    case 2: case 3: case 4: return {9, 0};
    case 5: case 6: case 7: return {11, 0};
    case 8: case 9: case 10: return {6, 0};
    case 11: case 12: case 13: return {125 * (style - 10), 5};
    case 14: case 15: case 16: case 17: return {500 + 125 * (style - 14), 5};
    case 18: case 19: case 20: return {7, 0};
    case 21: case 22: case 23: return {8, 0};
    case 24: case 25: case 26: return {10, 0};
    case 33: case 34: case 35: return {25, 0};
    case 255: return {1000, 5};
    default: return {0, 0};
  }
}

int lineStyleOf(int style) {
  switch (style) {
    case 2: case 7: case 9: case 12: return 1;
    case 3: case 10: case 11: return 2;
    case 4: case 8: case 13: case 14: case 15: return 3;
    case 5: return 4;
    case 6: return 5;
    default: return 0;
  }
}

int units(int v) { return int(v / 1.2 + 0.5); }

uint32_t packed(const Rgb& c) { return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16; }

// Colour indexes in the records are bytes.
constexpr size_t kPaletteMax = 256;

struct Reader {
  GE* ge;
  CvtState* st;
  std::vector<Record> records;
  const std::vector<uint8_t>* bytes = nullptr;
  int picHeight = 0;
  int fillStyle = 0, fillColour = 0;
  int lineStyle = 0, lineColour = 0, lineWidth = 0;
  int colourA = 0, colourB = 15;
  std::vector<Rgb> palette{std::begin(kDefaultPalette), std::end(kDefaultPalette)};
  bool cmapMade = false;
  // The last record 13: text colour (an entry of map 0), size and angle.
  bool haveText = false;
  int textColour = 0, textSize = 0, textAngle = 0;

  Point at(int x, int y) const { return {units(x), units(picHeight - y)}; }

  void makePaletteMap() {
    if (cmapMade || palette.empty()) return;
    std::vector<uint32_t> colours;
    for (const Rgb& c : palette) colours.push_back(packed(c));
    st->curCmap = MfAddColorMap(ge, st, int(colours.size()), colours.data());
    cmapMade = true;
  }

  void applyAttrs() {
    makePaletteMap();
    ThingAttr& a = st->curAttrs;
    const Fill f = fillOf(fillStyle);
    taSet(a, TA_FILL_FG, fillStyle == 255 ? colourA : fillColour);
    taSet(a, TA_FILL_BG, colourA);
    taSet(a, TA_LINE_BG, colourA);
    taSet(a, TA_FILL_PAT, f.value);
    taSet(a, TA_FILL_TYPE, f.kind);
    taSet(a, TA_LINE_FG, lineColour);
    taSet(a, TA_THICKNESS, lineStyle == 0 ? 0 : units(lineWidth));
    taSet(a, TA_STYLE, lineStyleOf(lineStyle));
  }

  // n points after the count; n is cut to the points the record holds.
  std::vector<Point> points(Cursor& c, bool close) {
    size_t n = size_t(std::max<int>(c.sle16(), 0));
    n = std::min(n, c.remaining() / 4);
    std::vector<Point> pts;
    for (size_t i = 0; i < n; i++) {
      const int x = c.sle16(), y = c.sle16();
      pts.push_back(at(x, y));
    }
    if (close && !pts.empty()) pts.push_back(pts.front());
    return pts;
  }

  void text(Cursor& c) {
    const int n = std::max<int>(c.sle16(), 0);
    const int x = c.sle16(), y = c.sle16();
    const size_t len = std::min(size_t(n), c.remaining());
    applyAttrs();
    ThingAttr a = st->curAttrs;
    if (haveText) {
      a.w[TA_FILL_FG] = textColour;
      a.w[TA_SIZE] = textSize;
      a.w[TA_ANGLE] = textAngle;
    }
    const std::string s(reinterpret_cast<const char*>(c.bytes(len)), len);
    CvtAttrText(ge, st, at(x, y), &a, int(len), s.c_str(), 0, 0);
  }

  void textAttrs(Cursor& c) {
    c.sle16();
    const int height = c.sle16();
    c.skip(10);
    const int font = c.sle16() & 0xFFFF;
    c.skip(3);
    const int colour = c.u8();
    const int angle = c.sle16();
    const char* name = "tim";
    if (font == 0x0D50) {
      name = "cour";
    } else if (font == 0x1150) {
      name = "helv";
    } else if (font != 0x1950) {
      std::printf("Not a valid supported font \n");
    }
    CvtGetIndexToKvFonts(ge, st, name);
    makePaletteMap();
    const Rgb rgb = size_t(colour) < palette.size() ? palette[size_t(colour)] : Rgb{0, 0, 0};
    textColour = NoDupLoadRGBCmapEntry(ge, st, 0, 0, rgb[0], rgb[1], rgb[2], 0);
    taSet(st->curAttrs, TA_FILL_FG, textColour);
    const double factor = st->vertFieldScale > 0 ? st->vertFieldScale : 1;
    textSize = int(int64_t(units(height)) * 720 / factor);
    // The word is in degrees; the attribute in ten-thousandths of a degree.
    textAngle = angle * 10000;
    haveText = true;
  }

  void paletteRecord(Cursor& c) {
    const size_t first = size_t(c.sle16() & 0xFFFF);
    // Colour indexes are bytes, so entries from 256 on can never be used; a palette
    // grown to a first index near 65535 made a colour map of as many entries.
    const size_t count = std::min({size_t(c.sle16() & 0xFFFF), c.remaining() / 3, kPaletteMax - std::min(first, kPaletteMax)});
    if (first < kPaletteMax && palette.size() < first + count) palette.resize(first + count, Rgb{0, 0, 0});
    for (size_t i = 0; i < count; i++) {
      Rgb& e = palette[first + i];
      for (uint8_t& v : e) v = uint8_t(c.u8());
    }
  }

  void subRecords(Cursor& c) {
    while (c.remaining() >= 3) {
      const int id = c.u8();
      const size_t length = size_t(c.sle16() & 0xFFFF);
      if (id == 0) {
        if (length != 2) throw WpgFatal{"Wrong length for Subtype ID 0", kWpgBadStructure};
        colourA = c.u8();
        colourB = c.u8();
      } else if (id >= 1 && id <= 4) {
        c.skip(length);
      } else {
        throw WpgFatal{"Unknown Subtype ID", kWpgBadStructure};
      }
    }
  }

  // A map of the first 2^depth palette entries.
  int bitmapMap(int depth) {
    const size_t n = std::min(palette.size(), size_t(1) << std::clamp(depth, 1, 8));
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < n; i++) colours.push_back(packed(palette[i]));
    return MfAddColorMap(ge, st, int(n), colours.data());
  }

  // The file's depth; pixels of 2 and 4 bits are held one a byte, as an 8-bit image.
  int imageFields(Cursor& c) {
    st->imgWidth = c.sle16();
    st->imgHeight = c.sle16();
    const int depth = c.sle16();
    st->imgDepth = depth == 2 || depth == 4 ? 8 : depth;
    st->xRes = c.sle16();
    st->yRes = c.sle16();
    if (st->imgWidth < 0 || st->imgHeight < 0) return 0;
    const size_t bytes = size_t(cvtRowBytes(st->imgDepth, st->imgWidth)) * size_t(st->imgHeight);
    if (bytes > kMaxImageBytes) throw WpgFatal{"WpgAlloc error", kWpgNoMemory};
    return depth;
  }

  void bitmap1(Cursor& c) {
    const int depth = imageFields(c);
    if (depth == 0) return;
    if (depth == 1) {
      mlKvColormap(ge);
      st->curCmap = 0;
      uint32_t fg = 0, bg = 0;
      Mfrgb2cmyk(packed(paletteAt(colourA)), &fg);
      Mfrgb2cmyk(packed(paletteAt(colourB)), &bg);
      taSet(st->curAttrs, TA_FILL_FG, entry(fg, "color_fg"));
      taSet(st->curAttrs, TA_FILL_BG, entry(bg, "color_bg"));
    } else if (!cmapMade && !palette.empty()) {
      applyAttrs();
      st->curCmap = bitmapMap(depth);
    }
    thing* t = CvtImage(ge, st, 0, 0);
    if (!t) return;
    auto* im = static_cast<ImageData*>(t->data);
    if (depth != 1) im->cmapNumber = st->curCmap;
    unpack(c, im, depth);
  }

  void bitmap2(Cursor& c) {
    applyAttrs();
    c.sle16();
    const int x1 = c.sle16(), y1 = c.sle16();
    c.sle16();
    c.sle16();
    const int depth = imageFields(c);
    if (depth == 0) return;
    if (colourB != colourA) {
      st->curAttrs.w[TA_FILL_FG] = colourB;
      st->curAttrs.w[TA_FILL_BG] = colourA;
    }
    thing* t = CvtImage(ge, st, units(x1), units(y1));
    if (!t) return;
    auto* im = static_cast<ImageData*>(t->data);
    im->cmapNumber = depth == 1 ? 0 : bitmapMap(depth);
    unpack(c, im, depth);
  }

  Rgb paletteAt(int i) const { return size_t(i) < palette.size() ? palette[size_t(i)] : Rgb{0, 0, 0}; }

  int entry(uint32_t cmyk, const char* name) {
    return NoDupLoadCmapEntry(ge, st, 0, int(cmyk & 0xFF), int((cmyk >> 8) & 0xFF), int((cmyk >> 16) & 0xFF),
                              int(cmyk >> 24), 0, name);
  }

  // The run-length codes fill rows of the file's own length ((width x depth + 7) / 8
  // bytes); each row is then spread into the image, one byte a pixel for depths 2
  // and 4. Runs past the last row are cut there; a repeat of the previous row in the
  // first row repeats nothing.
  void unpack(Cursor& c, ImageData* im, int depth) {
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return;
    const size_t rowLen = (size_t(im->width) * size_t(depth) + 7) / 8;
    const size_t rows = size_t(im->height);
    if (rowLen == 0 || rows == 0) return;
    std::vector<uint8_t> row(rowLen), previous(rowLen);
    size_t r = 0, col = 0;
    auto put = [&](uint8_t b) {
      if (r >= rows) return;
      row[col++] = b;
      if (col < rowLen) return;
      place(im, depth, r, row);
      previous.swap(row);
      col = 0;
      r++;
    };
    while (c.remaining() > 0 && r < rows) {
      const int b = c.u8();
      const int n = b & 0x7F;
      if (b & 0x80) {
        const int count = n ? n : c.u8();
        const uint8_t v = n ? uint8_t(c.u8()) : uint8_t(0xFF);
        for (int i = 0; i < count && r < rows; i++) put(v);
      } else if (n > 0) {
        for (int i = 0; i < n && c.remaining() > 0 && r < rows; i++) put(uint8_t(c.u8()));
      } else {
        const int count = c.u8();
        if (r == 0 || col != 0) continue;
        for (int i = 0; i < count && r < rows; i++) {
          place(im, depth, r, previous);
          r++;
        }
      }
    }
    // A row the data ends in keeps what it got.
    if (col > 0 && r < rows) {
      std::fill(row.begin() + std::ptrdiff_t(col), row.end(), uint8_t(0));
      place(im, depth, r, row);
    }
  }

  static void place(ImageData* im, int depth, size_t r, const std::vector<uint8_t>& src) {
    uint8_t* out = im->pixels + r * size_t(im->rowBytes);
    const size_t width = size_t(im->width), limit = size_t(im->rowBytes);
    switch (depth) {
      case 1:
        // A set bit of the file is colour B; a set bit of the image is its fill colour (colour A).
        for (size_t i = 0; i < src.size() && i < limit; i++) out[i] = uint8_t(~src[i]);
        break;
      case 2:
        for (size_t x = 0; x < width && x < limit; x++) out[x] = uint8_t((src[x / 4] >> (6 - 2 * (x % 4))) & 3);
        break;
      case 4:
        for (size_t x = 0; x < width && x < limit; x++) out[x] = uint8_t((src[x / 2] >> (x % 2 ? 0 : 4)) & 15);
        break;
      default: std::memcpy(out, src.data(), std::min(src.size(), limit)); break;
    }
  }

  void build() {
    thing* group = CvtPartGenesis2(ge, st, GROUP, &ge->defAttr);
    if (!group) throw WpgFatal{"WpgAlloc error", kWpgNoMemory};
    thing* page = ge->paintList;
    ge->paintList = group;
    try {
      for (const Record& rec : records) {
        try {
          draw(rec);
        } catch (const KvByteError&) {
          throw WpgFatal{"read error in data", kWpgShort};
        }
      }
    } catch (...) {
      ge->paintList = page;
      disposeThing(ge, group, 1);
      throw;
    }
    ge->paintList = page;
    cvtAddToPaintList(ge, group, -1);
  }

  void draw(const Record& rec) {
    Cursor c(bytes->data() + rec.offset, rec.length);
    switch (rec.type) {
      case 1:
        fillStyle = c.u8();
        fillColour = c.u8();
        break;
      case 2:
        lineStyle = c.u8();
        lineColour = c.u8();
        lineWidth = c.sle16();
        break;
      case 5:
      case 7: {
        // A line holds its two ends; a rectangle, as the files hold it, its lower
        // left corner, its width and its height.
        const int x1 = c.sle16(), y1 = c.sle16(), v3 = c.sle16(), v4 = c.sle16();
        const int x2 = rec.type == 5 ? v3 : x1 + v3, y2 = rec.type == 5 ? v4 : y1 + v4;
        applyAttrs();
        const Point a = at(x1, y1), b = at(x2, y2);
        if (rec.type == 5) CvtLine(ge, st, a.x, a.y, b.x, b.y);
        else CvtRect(ge, st, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        break;
      }
      case 6:
      case 8: {
        applyAttrs();
        if (rec.type == 6) {
          taSet(st->curAttrs, TA_FILL_PAT, 0);
          taSet(st->curAttrs, TA_FILL_TYPE, 0);
        }
        const std::vector<Point> pts = points(c, rec.type == 8);
        if (!pts.empty()) CvtPoly(ge, st, pts.data(), int(pts.size()));
        break;
      }
      case 9: {
        const int cx = c.sle16(), cy = c.sle16(), rx = c.sle16(), ry = c.sle16();
        c.sle16();
        int start = c.sle16(), end = c.sle16();
        applyAttrs();
        CvtAngles(&start, &end);
        const int w = units(rx), h = units(ry);
        if (w != 0 && h != 0) CvtEllipse(ge, st, at(cx, cy), 2 * w, 2 * h, start, end);
        break;
      }
      case 11: bitmap1(c); break;
      case 12: text(c); break;
      case 13: textAttrs(c); break;
      case 14: paletteRecord(c); break;
      case 15:
        c.skip(4);
        picHeight = c.sle16();
        break;
      case 20: bitmap2(c); break;
      case 25: subRecords(c); break;
      default: break;
    }
  }
};

// The records from the data offset (the whole input with a byte source) up to the
// end record; a type above 26 or the end of the input ends the list too.
void readRecords(const std::vector<uint8_t>& b, size_t pos, std::vector<Record>* out) {
  KvByteReader r(b.data(), b.size());
  try {
    r.seek(pos);
    while (!r.atEnd()) {
      const int type = r.u8();
      if (type > 26) break;
      size_t length = r.u8();
      if (length == 255) {
        length = r.le16();
        if (length & 0x8000) length = ((length & 0x7FFF) << 16) + r.le16();
      }
      out->push_back({type, r.tell(), length});
      r.skip(length);
      if (type == 16) break;
    }
  } catch (const KvByteError&) {
    throw WpgFatal{"read error in data", kWpgShort};
  }
}

// The offset of the records, from a file's header after its checks.
size_t dataStart(const std::vector<uint8_t>& b) {
  static const uint8_t kMagic[4] = {0xFF, 0x57, 0x50, 0x43};
  KvByteReader r(b.data(), b.size());
  if (r.remaining() < 16 || std::memcmp(r.bytes(4), kMagic, 4) != 0)
    throw WpgFatal{"Inputfile is not Word Perfect 5.1 format", kWpgBadStructure};
  const size_t start = r.le32();
  r.skip(1);
  if (r.u8() != 22) throw WpgFatal{"Unknown file type", kWpgBadStructure};
  r.skip(2);
  if (r.u8() != 0 || r.u8() != 0) throw WpgFatal{"Graphic file is encrypted", kWpgBadStructure};
  return start;
}

}  // namespace

int wpgRead(GE* ge, CvtState* st, WpgByteSource source) {
  FILE* f = nullptr;
  if (!source) {
    if (!st->fileName) return 1;
    f = cvtGetFP(ge, st->fileName, "r");
    if (!f) return 1;
  }
  std::vector<uint8_t> bytes;
  Reader r{ge, st, {}};
  r.bytes = &bytes;
  try {
    if (source) {
      for (int c; (c = source(ge, st)) >= 0;) bytes.push_back(uint8_t(c));
    } else {
      uint8_t buf[65536];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
      if (f != stdin) std::fclose(f);
      f = nullptr;
      st->file = nullptr;
    }
    size_t start = 0;
    if (!source) start = dataStart(bytes);
    if (start < bytes.size()) readRecords(bytes, start, &r.records);
    r.build();
  } catch (const WpgFatal& e) {
    std::fprintf(stderr, "%s\n", e.message);
    return e.status;
  } catch (const std::bad_alloc&) {
    if (f && f != stdin) std::fclose(f);
    std::fprintf(stderr, "WpgAlloc error\n");
    return kWpgNoMemory;
  }
  return 0;
}
