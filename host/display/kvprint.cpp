// The print service: a recorded drawing stream read back record by record and
// written as PostScript. The stream's numbers are big-endian words at even offsets
// of the file and ints of two words; rectangles are raw little-endian blocks.
#include "kvprint.h"

#include <gdk/gdk.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "errcodes.h"
#include "fontlayer.h"
#include "imgraster.h"
#include "imgse.h"
#include "imgtext.h"
#include "kvbytes.h"
#include "kvgrdevice.h"
#include "kvsafefile.h"
#include "kvtdisplay.h"
#include "kvtext.h"

const char* SEhackname = nullptr;
const char* SEhackfilename = nullptr;
int TmDefDev = 0;

namespace {

int gColourDevice = 1;
// The most picture bytes one image record may hold.
constexpr int64_t kMaxImageBytes = int64_t(1) << 30;

// A stream that is not one: read past its end, or a count beyond reason.
struct BadStream {
  const char* why;
};

// The stream's words and integers stand most significant byte first at even
// offsets, its boxes as four integers least significant byte first. The bytes are
// in memory, or read from the file a window at a time: a long document's stream is
// never held whole.
class StreamBytes {
 public:
  explicit StreamBytes(std::string_view bytes) : size_(bytes.size()), in_(bytes.data(), bytes.size()) {}
  StreamBytes(std::FILE* file, uint64_t size) : file_(file), size_(size), in_(nullptr, 0) {}
  StreamBytes(const StreamBytes&) = delete;
  StreamBytes& operator=(const StreamBytes&) = delete;
  bool atEnd() const { return remaining() == 0; }
  int byte() {
    need(1);
    return in_.u8();
  }
  int uword() {
    align();
    need(2);
    return in_.be16();
  }
  int word() { return int16_t(uword()); }
  int32_t integer() {
    align();
    need(4);
    return in_.sbe32();
  }
  std::string bytes(int64_t n) {
    if (n < 0 || uint64_t(n) > remaining()) throw BadStream{"A count of the print stream is out of range."};
    need(size_t(n));
    return std::string(reinterpret_cast<const char*>(in_.bytes(size_t(n))), size_t(n));
  }
  void rect(int32_t out[4]) {
    need(16);
    for (int i = 0; i < 4; ++i) out[i] = in_.sle32();
  }
  void skipLine() {
    while (byte() != '\n') {
    }
  }
  uint64_t offset() const { return base_ + in_.tell(); }

 private:
  // The bytes the stream holds after the place, read or not.
  uint64_t remaining() const { return size_ - offset(); }
  void need(size_t n) {
    if (remaining() < n) throw BadStream{"The print stream ends early."};
    if (in_.remaining() < n) refill(n);
  }
  void align() {
    if (offset() & 1) byte();
  }
  // The window moves on to the place and holds at least n bytes.
  void refill(size_t n) {
    constexpr size_t kWindow = size_t(1) << 20;
    const size_t used = in_.tell(), kept = window_.size() - used;
    window_.erase(0, used);
    base_ += used;
    const size_t want = std::max(n, kWindow);
    // A picture larger than the window widened it: it goes back to its size.
    if (window_.capacity() > 2 * std::max(want, kWindow)) window_.shrink_to_fit();
    window_.resize(std::max(want, kept));
    const size_t got = file_ ? std::fread(window_.data() + kept, 1, window_.size() - kept, file_) : 0;
    window_.resize(kept + got);
    in_ = KvByteReader(window_.data(), window_.size());
    if (window_.size() < n) throw BadStream{"The print stream ends early."};
  }

  std::FILE* file_ = nullptr;
  uint64_t size_ = 0, base_ = 0;
  std::string window_;
  KvByteReader in_;
};

struct Cmyk {
  int c = 0, m = 0, y = 0, k = 0;
  bool transparent = false;
};

// A fill's tile as the stream carries it: rows padded to 16 bits, and the colours
// of its map (four bytes each, CMYK) when it has one.
struct Tile {
  int height = 0, width = 0, depth = 0;
  int rowBytes = 0;
  std::string rows, map;
};

struct PathStyle {
  bool fills = false, strokes = false;
  int fillKind = 0, fillPattern = 0;
  int lineStyle = 0, lineWidth = 0;
  Cmyk fillFore, fillBack, lineFore;
  Tile fillTile;
};

std::vector<std::vector<std::pair<int32_t, int32_t>>> readPaths(StreamBytes& s) {
  std::vector<std::vector<std::pair<int32_t, int32_t>>> out;
  const int n = s.uword();
  for (int i = 0; i < n; ++i) {
    std::vector<std::pair<int32_t, int32_t>> pts;
    for (int part = 0; part < 2; ++part) {
      const int m = s.uword();
      for (int k = 0; k < m; ++k) {
        const int32_t x = s.integer(), y = s.integer();
        if (part == 0) pts.emplace_back(x, y);
      }
    }
    out.push_back(std::move(pts));
  }
  return out;
}

Tile readTile(StreamBytes& s, int height, int width, int depth) {
  Tile t;
  if (height < 0 || width < 0 || depth < 0) throw BadStream{"A count of the print stream is out of range."};
  t.height = height, t.width = width, t.depth = depth;
  t.rowBytes = int((int64_t(width) * depth + 15) / 16 * 2);
  t.rows = s.bytes(int64_t(t.rowBytes) * height);
  if (s.offset() & 1) s.byte();
  for (int i = 0, n = s.uword(); i < n; ++i) {
    s.bytes(4);  // the entry's key
    t.map += s.bytes(4);
    s.bytes(4);
  }
  if (s.offset() & 1) s.byte();
  return t;
}

PathStyle readStyle(StreamBytes& s) {
  PathStyle st;
  st.fills = s.word() != 0;
  st.fillKind = s.word();
  st.fillPattern = s.word();
  for (int i = 0; i < 3 + 3; ++i) s.word();  // gradients, shadow kind and offsets
  int h = s.word(), w = s.word(), d = s.word();
  st.fillTile = readTile(s, h, w, d);
  st.lineStyle = s.word();
  st.lineWidth = s.word();
  s.word();
  st.strokes = s.word() != 0;
  for (int i = 0; i < 5; ++i) s.word();  // the line's slot
  h = s.word(), w = s.word(), d = s.word();
  readTile(s, h, w, d);
  Cmyk colours[5];
  for (Cmyk& c : colours) {
    c.c = s.word(), c.m = s.word(), c.y = s.word(), c.k = s.word();
    c.transparent = s.word() != 0;
  }
  st.fillFore = colours[0];
  st.fillBack = colours[1];
  st.lineFore = colours[2];
  for (int i = 0; i < 1 + 2 + 2 + 1 + 3 + 1; ++i) s.word();
  return st;
}

void end(StreamBytes& s) {
  if (s.uword() != 0xFFFF) throw BadStream{"A record of the print stream is out of step."};
}

// The face a run prints in: its font record's PostScript name. A face the font map
// does not know has fallen back to a record of the default family, and a record with
// no PostScript name prints as Times-Roman, so every run names a face the printer has.
std::string printFace(const std::string& recordName) {
  FontRecord* record = nullptr;
  if (char* err = kvGetFontRecord(recordName.c_str(), &record)) freeErrString(err);
  std::string face = kvPostScriptFontName(record);
  // A name PostScript can hold: no blanks or delimiters.
  for (char& c : face)
    if (c <= ' ' || c >= 127 || std::strchr("()<>[]{}/%", c)) c = '-';
  return face;
}

// The symbol faces keep their own encoding: their characters are not Latin-1 ones.
bool ownEncoding(const std::string& face) { return face == "Symbol" || face == "ZapfDingbats"; }

std::string psString(const std::vector<int>& chars) {
  std::string out = "(";
  for (int c : chars) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    if (c >= 32 && c < 127) {
      out += char(c);
    } else {
      char oct[8];
      std::snprintf(oct, sizeof oct, "\\%03o", c & 0xFF);
      out += oct;
    }
  }
  return out + ")";
}

std::string cmykOp(const Cmyk& c) {
  char t[80];
  std::snprintf(t, sizeof t, "%.3f %.3f %.3f %.3f setcmykcolor", c.c / 255.0, c.m / 255.0, c.y / 255.0, c.k / 255.0);
  return t;
}

// The fill as one colour: the foreground over the background by the pattern's share.
std::string fillOp(const PathStyle& st) {
  double share = 0.5;
  if (st.fillKind == 5) share = st.fillPattern / 1000.0;
  else if (st.fillKind == 1) share = 0.25;
  const Cmyk fore = st.fillFore.transparent ? Cmyk{0, 0, 0, 255} : st.fillFore;
  const Cmyk back = st.fillBack.transparent ? Cmyk{} : st.fillBack;
  Cmyk mix;
  mix.c = int(back.c + (fore.c - back.c) * share);
  mix.m = int(back.m + (fore.m - back.m) * share);
  mix.y = int(back.y + (fore.y - back.y) * share);
  mix.k = int(back.k + (fore.k - back.k) * share);
  return cmykOp(mix);
}

std::string hexOf(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) out += digits[c >> 4], out += digits[c & 15];
  return out;
}

// A two-colour pattern: rows of (width + 7) / 8 bytes, the leftmost pixel in the
// most significant bit.
struct Bits {
  int width = 0, height = 0;
  std::string rows;
};

// The bits a pattern or named fill paints with, as the window shows them: a numbered
// pattern is the suite's pattern file's, a named fill the first bits of its rows
// (its colours when it has a map: then none here). False when the fill is not drawn
// through bits: a share, a gradient, a coloured tile, or a fill the window shows solid
// (a pattern the file lacks, a named fill without rows).
bool patternBits(const PathStyle& st, Bits* out) {
  const int rowBytes = [&] {
    if (st.fillKind == 0) {
      const BitPattern* p = KvBuiltInPattern(st.fillPattern);
      if (!p) return 0;
      out->width = p->width, out->height = p->height;
      for (int y = 0; y < p->height; ++y)
        out->rows.append(reinterpret_cast<const char*>(p->bits) + int64_t(y) * p->rowBytes, size_t((p->width + 7) / 8));
      return (p->width + 7) / 8;
    }
    const Tile& t = st.fillTile;
    if (st.fillKind != 1 || t.width <= 0 || t.height <= 0 || (t.depth == 8 && !t.map.empty())) return 0;
    const int used = (t.width + 7) / 8;
    if (used > t.rowBytes) return 0;
    out->width = t.width, out->height = t.height;
    for (int y = 0; y < t.height; ++y) out->rows.append(t.rows, size_t(y) * size_t(t.rowBytes), size_t(used));
    return used;
  }();
  if (rowBytes <= 0) return false;
  // The bits past the width are no part of the tile.
  if (const int spare = out->width % 8)
    for (int y = 0; y < out->height; ++y) out->rows[size_t(y * rowBytes + rowBytes - 1)] &= char(0xFF << (8 - spare));
  return true;
}

bool sameColour(const Cmyk& a, const Cmyk& b) {
  return a.transparent == b.transparent && (a.transparent || (a.c == b.c && a.m == b.m && a.y == b.y && a.k == b.k));
}

// The pattern cell's placement: one bit for each pixel the window shows at zoom
// 1000 (40/3 mils), anchored at the corner of the shape's box.
std::string cellMatrix(int32_t x, int32_t y) {
  char t[80];
  std::snprintf(t, sizeof t, "[%.4f 0 0 %.4f %d %d]", 40.0 / 3, 40.0 / 3, x, y);
  return t;
}

// The painting of a fill that is not one colour, after the path: its background,
// then its foreground through the set bits (the clear bits when only the background
// shows), each cell of the pattern one tile; a coloured tile in its own colours.
std::string patternFillOps(const PathStyle& st, const std::string& path, int32_t x, int32_t y) {
  const Tile& t = st.fillTile;
  if (st.fillKind == 1 && t.depth == 8 && !t.map.empty() && t.width > 0 && t.height > 0) {
    std::string rows;
    for (int r = 0; r < t.height; ++r) rows.append(t.rows, size_t(r) * size_t(t.rowBytes), size_t(t.width));
    std::string map = t.map;
    const int entries = int(map.size() / 4);
    char head[200];
    std::snprintf(head, sizeof head,
                  "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 %d %d] /XStep %d /YStep %d /PaintProc { pop "
                  "[/Indexed /DeviceCMYK %d <",
                  t.width, t.height, t.width, t.height, entries - 1);
    char tail[240];
    std::snprintf(tail, sizeof tail,
                  "<< /ImageType 1 /Width %d /Height %d /BitsPerComponent 8 /Decode [0 255] /ImageMatrix [1 0 0 1 0 0] "
                  "/DataSource <",
                  t.width, t.height);
    return path + std::string(head) + hexOf(map) + ">] setcolorspace " + tail + hexOf(rows) + "> >> image } >> " +
           cellMatrix(x, y) + " makepattern /Pattern setcolorspace setcolor fill\n";
  }
  Bits bits;
  const Cmyk &fore = st.fillFore, &back = st.fillBack;
  if (!patternBits(st, &bits) || sameColour(fore, back))
    return path + cmykOp(fore.transparent ? Cmyk{0, 0, 0, 255} : fore) + " fill\n";
  if (fore.transparent && back.transparent) return {};
  std::string out;
  if (!fore.transparent && !back.transparent) out += path + cmykOp(back) + " fill\n";
  char cell[200];
  std::snprintf(cell, sizeof cell,
                "<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 %d %d] /XStep %d /YStep %d /PaintProc { pop %d "
                "%d %s [1 0 0 1 0 0] <",
                bits.width, bits.height, bits.width, bits.height, bits.width, bits.height,
                fore.transparent ? "false" : "true");
  const Cmyk& ink = fore.transparent ? back : fore;
  char colour[80];
  std::snprintf(colour, sizeof colour, "%.3f %.3f %.3f %.3f ", ink.c / 255.0, ink.m / 255.0, ink.y / 255.0,
                ink.k / 255.0);
  return out + path + cell + hexOf(bits.rows) + "> imagemask } >> " + cellMatrix(x, y) +
         " makepattern [/Pattern /DeviceCMYK] setcolorspace " + colour + "5 -1 roll setcolor fill\n";
}

std::string dashOp(int style) {
  if (style == 2) return "[60 40] 0 setdash";
  if (style == 4) return "[10 30] 0 setdash";
  return "[] 0 setdash";
}

// The PostScript of the pages, in pieces of a mebibyte: a long document's is not
// copied over and over as one string would be while it grows.
class PsBody {
 public:
  PsBody& operator+=(std::string_view text) {
    constexpr size_t kPiece = size_t(1) << 20;
    if (pieces_.empty() || pieces_.back().size() + text.size() > kPiece) {
      pieces_.emplace_back();
      pieces_.back().reserve(std::max(kPiece, text.size()));
    }
    pieces_.back() += text;
    return *this;
  }
  PsBody& operator+=(char c) { return *this += std::string_view(&c, 1); }
  const std::vector<std::string>& pieces() const { return pieces_; }

 private:
  std::vector<std::string> pieces_;
};

struct PsWriter {
  PsBody body;
  std::set<std::string> fonts;
  int pages = 0;
  int32_t width = 8500, height = 11000;
  bool pageOpen = false;

  void closePage() {
    if (pageOpen) body += "grestore showpage\n";
    pageOpen = false;
  }
  void newPage(int landscape, int32_t w, int32_t h) {
    closePage();
    ++pages;
    width = w > 0 ? w : 8500;
    height = h > 0 ? h : 11000;
    char t[300];
    // The paper is the page's own size, so that a viewer shows it as laid out.
    std::snprintf(t, sizeof t,
                  "%%%%Page: %d %d\n%%%%PageOrientation: %s\n<< /PageSize [%.2f %.2f] >> setpagedevice\n"
                  "gsave 0.072 dup scale 0 %d translate 1 -1 scale\n",
                  pages, pages, landscape ? "Landscape" : "Portrait", width * 0.072, height * 0.072, int(height));
    body += t;
    pageOpen = true;
  }
  void clip(const int32_t r[4]) {
    if (r[2] <= 0 || r[3] <= 0) return;
    char t[120];
    std::snprintf(t, sizeof t, "%d %d %d %d rectclip\n", r[0], r[1], r[2], r[3]);
    body += t;
  }
  void polyline(const std::vector<std::vector<std::pair<int32_t, int32_t>>>& paths, const PathStyle& st,
                const int32_t r[4]) {
    if (!pageOpen) newPage(0, width, height);
    body += "gsave\n";
    clip(r);
    std::string p = "newpath\n";
    for (const auto& pts : paths)
      for (size_t i = 0; i < pts.size(); ++i)
        p += std::to_string(pts[i].first) + " " + std::to_string(pts[i].second) + (i ? " L\n" : " M\n");
    if (st.fills && (st.fillKind == 0 || st.fillKind == 1)) {
      int32_t x = INT32_MAX, y = INT32_MAX;
      for (const auto& pts : paths)
        for (const auto& [px, py] : pts) x = std::min(x, px), y = std::min(y, py);
      body += patternFillOps(st, p, x, y);
    } else if (st.fills) {
      body += p + fillOp(st) + " fill\n";
    }
    if (st.strokes || !st.fills)
      body += p + (st.lineFore.transparent ? std::string("0 setgray") : cmykOp(st.lineFore)) + " " +
              std::to_string(std::max(st.lineWidth, 1)) + " setlinewidth " + dashOp(st.lineStyle) + " stroke\n";
    body += "grestore\n";
  }
  // An image record: the picture mapped onto its placement's first, second and
  // fourth corners, 1-bit pictures set bits black (on white unless the background
  // is clear), 8-bit ones through their CMYK map, 24-bit ones as RGB.
  void image(StreamBytes& s) {
    s.word();
    const int mode = s.word();
    for (int i = 0; i < 8; ++i) s.byte();  // the foreground and background
    s.integer();
    s.integer();
    const int32_t columns = s.integer(), rows = s.integer();
    const int depth = s.word();
    int32_t corners[5][2];
    for (auto& c : corners) c[0] = s.integer(), c[1] = s.integer();
    if (columns < 0 || rows < 0 || depth <= 0 || depth > 32) throw BadStream{"A count of the print stream is out of range."};
    const int64_t rowBytes = (int64_t(columns) * depth + 15) / 16 * 2;
    if (rowBytes && rows > int64_t(kMaxImageBytes) / rowBytes) throw BadStream{"A count of the print stream is out of range."};
    const std::string pixels = s.bytes(rowBytes * rows);
    const int maskRowBytes = s.uword();
    if (maskRowBytes) s.bytes(int64_t(maskRowBytes) * rows);
    const int32_t entries = s.integer();
    if (entries < 0 || entries > 1 << 16) throw BadStream{"A count of the print stream is out of range."};
    std::string map;
    for (int32_t i = 0; i < entries; ++i) {
      s.integer();
      map += s.bytes(4);
    }
    int32_t r[4];
    s.rect(r);
    s.bytes(s.integer());  // data attached to the picture
    if (s.offset() & 1) s.byte();
    end(s);
    if (columns == 0 || rows == 0 || (depth != 1 && depth != 8 && depth != 24)) return;
    if (!pageOpen) newPage(0, width, height);
    const bool clearBack = mode == 5 || mode == 7;
    const int64_t used = (int64_t(columns) * depth + 7) / 8;
    char t[320];
    body += "gsave\n";
    clip(r);
    std::snprintf(t, sizeof t, "[%d %d %d %d %d %d] concat\n", corners[1][0] - corners[0][0],
                  corners[1][1] - corners[0][1], corners[3][0] - corners[0][0], corners[3][1] - corners[0][1],
                  corners[0][0], corners[0][1]);
    body += t;
    const char* decode = "[0 1 0 1 0 1]";
    if (depth == 1) {
      decode = "[1 0]";
      if (!clearBack)
        body += "1 setgray 0 0 M 1 0 L 1 1 L 0 1 L closepath fill\n";
      body += "0 setgray\n";
    } else if (depth == 8) {
      decode = "[0 255]";
      map.resize(256 * 4, '\0');
      for (size_t i = size_t(entries) * 4 + 3; i < map.size(); i += 4) map[i] = char(255);  // unmapped: black
      body += "[/Indexed /DeviceCMYK 255 <" + hexOf(map) + ">] setcolorspace\n";
    } else {
      body += "/DeviceRGB setcolorspace\n";
    }
    std::snprintf(t, sizeof t,
                  "<< /ImageType 1 /Width %d /Height %d /BitsPerComponent %d /Decode %s /ImageMatrix [%d 0 0 %d 0 0] "
                  "/DataSource currentfile /ASCIIHexDecode filter >> %s\n",
                  columns, rows, depth == 1 ? 1 : 8, decode, columns, rows, depth == 1 ? "imagemask" : "image");
    body += t;
    for (int32_t y = 0; y < rows; ++y) {
      body += hexOf(std::string_view(pixels).substr(size_t(y * rowBytes), size_t(used)));
      body += '\n';
    }
    body += ">\ngrestore\n";
  }
  void text(StreamBytes& s) {
    if (!pageOpen) newPage(0, width, height);
    s.integer();  // pass
    for (int i = 0; i < 9; ++i) s.integer();
    int32_t r[4];
    s.rect(r);
    const int runs = s.integer();
    if (runs < 0 || runs > 1 << 20) throw BadStream{"A count of the print stream is out of range."};
    body += "gsave\n";
    clip(r);
    for (int i = 0; i < runs; ++i) {
      const int pieces = s.integer();
      if (pieces <= 0) continue;
      s.bytes(s.integer());  // the family
      int32_t ints[9];
      for (int32_t& v : ints) v = s.integer();
      s.word();
      s.word();
      int32_t colours[8];
      for (int32_t& v : colours) v = s.integer();
      if (s.integer() == 1) readStyle(s);
      const std::string face = printFace(s.bytes(s.integer()));
      const int32_t ulOffset = s.integer(), ulThickness = s.integer();
      s.integer();
      const bool rulings = ints[3] != 0 || ints[4] != 0;
      fonts.insert(face);
      const uint32_t packed = uint32_t(colours[4]);
      const Cmyk colour{int(packed >> 24 & 255), int(packed >> 16 & 255), int(packed >> 8 & 255), int(packed & 255)};
      // Sizes are ten-thousandths of a point; the page is in mils.
      const double mils = ints[2] / 10000.0 * 1000.0 / 72.0;
      char t[160];
      std::snprintf(t, sizeof t, "/%s-L findfont [%.2f 0 0 %.2f 0 0] makefont setfont %s\n", face.c_str(), mils,
                    -mils, cmykOp(colour).c_str());
      body += t;
      for (int p = 0; p < pieces; ++p) {
        const int32_t x = s.integer(), y = s.integer(), w = s.integer();
        const int n = s.integer();
        if (n < 0 || n > 1 << 20) throw BadStream{"A count of the print stream is out of range."};
        std::vector<int> chars;
        for (int k = 0; k < n; ++k) chars.push_back(s.uword());
        body += std::to_string(x) + " " + std::to_string(y) + " M " + psString(chars) + " show\n";
        if (!rulings) continue;
        int32_t line[4];
        for (int32_t& v : line) v = s.integer();
        std::snprintf(t, sizeof t, "newpath %d %d M %d %d L %d setlinewidth stroke\n", line[0], line[1] + ulOffset,
                      line[2], line[3] + ulOffset, std::max(ulThickness, 1));
        body += t;
        (void)w;
      }
    }
    end(s);
    body += "grestore\n";
  }
};

void setText(char* buffer, const char* text) {
  if (buffer) std::snprintf(buffer, 256, "%s", text);
}

}  // namespace

int TmDchar(int device, KvDevChars* out) {
  if (!out) return 1;
  *out = KvDevChars{};
  out->kind = 1;
  out->resolution = device == -1 ? 96 : 300;
  out->flags = device != -1 && gColourDevice == 0 ? 2 : 0;
  out->deskWidth = out->defaultWidth = 8500;
  out->deskHeight = out->defaultHeight = 11000;
  const int16_t scales[4] = {1000, out->resolution, 1000, out->resolution};
  std::memcpy(out->scales, scales, sizeof scales);
  return 0;
}

void PFSetColordev(int colour) { gColourDevice = colour; }
int PFColordev() { return gColourDevice; }

int KvCreateTempfile(char* templ) {
  if (!templ) {
    errno = EINVAL;
    return -1;
  }
  const size_t n = std::strlen(templ);
  // The last run of '%' characters, which a suffix (".se") may follow.
  size_t end = n;
  while (end > 0 && templ[end - 1] != '%') --end;
  size_t first = end;
  while (first > 0 && templ[first - 1] == '%') --first;
  if (first == end) {
    errno = EINVAL;
    return -1;
  }
  static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned long counter = 0;
  const std::string original(templ);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    unsigned long v = (unsigned long)getpid() * 7919u + (unsigned long)std::time(nullptr) + ++counter * 104729u;
    for (size_t i = first; i < end; ++i, v /= 36) templ[i] = digits[v % 36];
    const int fd = ::open(templ, O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd >= 0) {
      ::close(fd);
      return 0;
    }
    if (errno != EEXIST) break;
  }
  const int saved = errno;
  std::memcpy(templ, original.c_str(), n);
  errno = saved;
  return -1;
}

namespace {

// Mils on the screen: 3 pixels for every 40.
int screenPixels(int32_t mils) { return int(int64_t(mils) * 3 / 40); }

GdkColor screenColour(const NamedColor& c) {
  auto part = [&](int v) { return guint16(std::max(0, 255 - std::min(255, v + c.black)) * 257); };
  GdkColor g{0, part(c.cyan), part(c.magenta), part(c.yellow)};
  gdk_colormap_alloc_color(gdk_rgb_get_colormap(), &g, FALSE, TRUE);
  return g;
}

// The paths on a drawable of the screen: filled with the fill's foreground when
// fill paints, stroked in the line's colour and width when the line paints.
void screenPaths(void* drawable, int count, const FillPattern& attrs, const path* paths, const int32_t* clip) {
  auto* d = static_cast<GdkDrawable*>(drawable);
  if (!d) return;
  GdkGC* gc = gdk_gc_new(d);
  if (clip) {
    GdkRectangle r{screenPixels(clip[0]), screenPixels(clip[1]), screenPixels(clip[2]), screenPixels(clip[3])};
    gdk_gc_set_clip_rectangle(gc, &r);
  }
  gdk_gc_set_line_attributes(gc, std::max(1, screenPixels(attrs.lineWidth)),
                             attrs.lineStyle ? GDK_LINE_ON_OFF_DASH : GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
  for (int i = 0; i < count; ++i) {
    if (!paths[i].pts || paths[i].npts < 1) continue;
    std::vector<GdkPoint> p;
    for (int k = 0; k < paths[i].npts; ++k) p.push_back({screenPixels(paths[i].pts[k].x), screenPixels(paths[i].pts[k].y)});
    if ((attrs.fillFlags & 0x02) && p.size() > 2) {
      GdkColor c = screenColour(attrs.fill.foreColor);
      gdk_gc_set_foreground(gc, &c);
      gdk_draw_polygon(d, gc, TRUE, p.data(), int(p.size()));
    }
    if (attrs.fillFlags & 0x04) {
      GdkColor c = screenColour(attrs.line.foreColor);
      gdk_gc_set_foreground(gc, &c);
      gdk_draw_lines(d, gc, p.data(), int(p.size()));
    }
  }
  g_object_unref(gc);
}

}  // namespace

void TmPolyline(void*, void* drawable, int count, const FillPattern* attrs, const path* polylines,
                const int32_t* clip, int) {
  if (count <= 0 || !polylines) return;
  if (TmAmSE) kv_se_pline(nullptr, count, attrs, polylines, clip, nullptr);
  else if (attrs) screenPaths(drawable, count, *attrs, polylines, clip);
}

void KvFillPoly(void*, void* drawable, int count, const FillPattern* attrs, const path* polygons,
                const int32_t* clip) {
  if (count <= 0 || !polygons) return;
  FillPattern fill = attrs ? *attrs : FillPattern{};
  fill.fillFlags = uint8_t((fill.fillFlags | 1 << 1) & ~(1 << 2));
  if (TmAmSE) kv_se_pline(nullptr, count, &fill, polygons, clip, nullptr);
  else screenPaths(drawable, count, fill, polygons, clip);
}

namespace {

// The stream's pages into ps; 0, or 1 when the stream is not one (the reason in
// error).
int readStream(StreamBytes& s, PsWriter& ps, char* error) {
  try {
    std::string first;
    for (int c; (c = s.byte()) != '\n';) first += char(c);
    if (first.rfind("SE serial file V", 0) != 0) throw BadStream{"The print stream has no prelude."};
    s.skipLine();
    s.skipLine();
    bool ended = false;
    while (!ended) {
      const int code = s.uword();
      switch (code) {
        case kSeNewPage: {
          const int flag = s.word();
          const int32_t w = s.integer(), h = s.integer();
          for (int i = 0; i < 4; ++i) s.integer();
          int32_t r[4];
          s.rect(r);
          s.rect(r);
          for (int i = 0; i < 3; ++i) s.integer();
          end(s);
          ps.newPage(flag, w, h);
          break;
        }
        case kSePolyline: {
          const auto paths = readPaths(s);
          const PathStyle st = readStyle(s);
          int32_t r[4];
          s.rect(r);
          readPaths(s);
          end(s);
          ps.polyline(paths, st, r);
          break;
        }
        case kSeImage:
          ps.image(s);
          break;
        case kSeText:
          ps.text(s);
          break;
        case kSeEnd:
          end(s);
          ended = true;
          break;
        default:
          throw BadStream{"The print stream holds a record this printer does not know."};
      }
    }
  } catch (const BadStream& bad) {
    setText(error, bad.why);
    return 1;
  }
  ps.closePage();
  return 0;
}

// The whole PostScript document of the pages, piece by piece into put.
template <class Put>
void writeDocument(const PsWriter& ps, const char* title, Put put) {
  put("%!PS-Adobe-3.0\n%%Creator: kvhost\n%%Title: ");
  put(title ? title : "");
  put("\n%%Pages: " + std::to_string(ps.pages) + "\n%%DocumentNeededResources:");
  for (const std::string& f : ps.fonts) put(" font " + f);
  // Texts are Latin-1 with the typewriter's quote, hyphen and grave at 39, 45 and 96,
  // and the euro sign at 128, where the suite's set holds it: each font is re-encoded
  // once, as "<name>-L"; a symbol face is copied under that name with its own encoding.
  put("\n%%EndComments\n%%BeginProlog\n/M {moveto} bind def /L {lineto} bind def\n"
      "/KvEncoding ISOLatin1Encoding 256 array copy dup 39 /quotesingle put dup 45 /hyphen put dup 96 /grave put\n"
      " dup 128 /Euro put def\n"
      "/KvCopy { findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall } bind def\n"
      "/KvLatin { KvCopy /Encoding KvEncoding def currentdict end definefont pop } bind def\n"
      "/KvOwn { KvCopy currentdict end definefont pop } bind def\n%%EndProlog\n%%BeginSetup\n");
  for (const std::string& f : ps.fonts) put("/" + f + "-L /" + f + (ownEncoding(f) ? " KvOwn\n" : " KvLatin\n"));
  put("%%EndSetup\n");
  for (const std::string& piece : ps.body.pieces()) put(piece);
  put("%%Trailer\n%%EOF\n");
}

}  // namespace

int kvStreamBytesToPostScript(const std::string& bytes, const char* title, std::string* out, char* error) {
  StreamBytes s{bytes};
  PsWriter ps;
  if (readStream(s, ps, error) != 0) return 1;
  out->clear();
  writeDocument(ps, title, [&](std::string_view piece) { *out += piece; });
  return 0;
}

int kvStreamToPostScript(const char* streamPath, const char* outPath, const char* title, char* error) {
  std::FILE* in = std::fopen(streamPath ? streamPath : "", "rb");
  struct stat st{};
  if (!in || fstat(fileno(in), &st) != 0) {
    if (in) std::fclose(in);
    setText(error, "The print stream cannot be read.");
    return 1;
  }
  PsWriter ps;
  int status;
  {
    StreamBytes s{in, uint64_t(st.st_size)};
    status = readStream(s, ps, error);
  }
  std::fclose(in);
  if (status != 0) return 1;
  // The print replaces an older one only once it is whole: a full disk leaves the
  // older print as it was, and no cut file where there was none. It is made again
  // from the document, so the rename spares the wait for the disk.
  KvSafeWriter w;
  KvReplaceResult r = KvSafeBegin(outPath ? outPath : "", KvTargetMode(outPath ? outPath : ""), &w, false);
  if (r.stage == KV_REPLACE_OK) {
    bool ok = true;
    writeDocument(ps, title, [&](std::string_view piece) {
      ok = ok && std::fwrite(piece.data(), 1, piece.size(), w.stream) == piece.size();
    });
    if (ok) {
      r = KvSafeCommit(&w);
    } else {
      r = {KV_REPLACE_WRITE, errno ? errno : EIO, 0};
      KvSafeAbort(&w);
    }
  }
  if (r.stage == KV_REPLACE_OK) return 0;
  errno = r.err ? r.err : EIO;
  return ErrnoErr();
}

int KvPrintFinish2(const char* text1, int, const char* text2, int, const char* docName, const char*, int, int,
                   uintptr_t, char* title, char* text) {
  setText(title, "");
  setText(text, "");
  const std::string stream = SEhackfilename ? SEhackfilename : "";
  int status = 0;
  if (text1 && *text1) {
    char why[256] = {};
    status = kvStreamToPostScript(stream.c_str(), text1, docName, why);
    if (status != 0) {
      setText(title, "Print failed");
      // A file that could not be written is named with the system's reason.
      setText(text, status == 1 ? why : (std::string(text1) + ": " + std::strerror(errno)).c_str());
    }
  } else {
    status = 1;
    setText(title, "Print failed");
    std::string why = "No output file is named";
    if (text2 && *text2) why += std::string(" and printer ") + text2 + " cannot be reached";
    setText(text, (why + ".").c_str());
  }
  if (!stream.empty()) ::unlink(stream.c_str());
  return status;
}

int id_dt_code_char(const char* text, int* style, int* length) {
  static const char kLetters[] = "nfFprcPvsmdt";
  static const int kCodes[] = {0, 0, 1, 2, 3, 4, 4, 5, 6, 7, 8, 9};
  *style = 0;
  *length = 0;
  const char* at = text && *text ? std::strchr(kLetters, *text) : nullptr;
  if (!at) return 10;
  const int code = kCodes[at - kLetters];
  *length = 1;
  if (code >= 7)
    while (text[*length] >= '0' && text[*length] <= '9' && *length < 6) *style = *style * 10 + (text[(*length)++] - '0');
  return code;
}

namespace {

NamedColor namedOf(uint32_t cmyk, bool given) {
  NamedColor c{};
  if (!given) {
    c.key = 0x80000000u;  // transparent: not given
    return c;
  }
  c.cyan = uint8_t(cmyk >> 24);
  c.magenta = uint8_t(cmyk >> 16);
  c.yellow = uint8_t(cmyk >> 8);
  c.black = uint8_t(cmyk);
  return c;
}

}  // namespace

void KvPrintLine(void* device, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int style,
                 uint32_t cmyk) {
  FillPattern a{};
  a.fillFlags = 1 << 2;
  a.lineStyle = style;
  a.lineWidth = width;
  a.line.foreColor = namedOf(cmyk, true);
  a.line.backColor = namedOf(0, false);
  Point pts[2] = {{x0, y0}, {x1, y1}};
  const path p{2, 0, pts, nullptr};
  TmPolyline(device, nullptr, 1, &a, &p, nullptr, 0);
}

void KvPrintFill(void* device, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int fillType, int fillPattern,
                 uint32_t foreCmyk, bool foreGiven, uint32_t backCmyk, bool backGiven, const int32_t* clip) {
  FillPattern a{};
  a.fillFlags = 1 << 1;
  a.fill.patternKind = fillType;
  a.fill.patternIndex = fillPattern;
  a.fill.foreColor = namedOf(foreCmyk, foreGiven);
  a.fill.backColor = namedOf(backCmyk, backGiven);
  Point pts[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  const path p{5, 0, pts, nullptr};
  TmPolyline(device, nullptr, 1, &a, &p, clip, 0);
}

char* KvPrintText(void* device, const char* text, int32_t x, int32_t y, const char* face, int32_t size,
                  int32_t scaleX, int32_t scaleY, int bold, int italic, uint32_t cmyk, int underline, int strike,
                  const int32_t* clip) {
  if (!text || !*text) return nullptr;
  Kvtext t{};
  TextAttr a{};
  a.fontName = const_cast<char*>(face);
  a.bold = bold;
  a.italic = italic;
  a.size = size;
  a.textColor = cmyk;
  a.underline = underline;
  if (strike) a.attrFlags |= 4;
  uint32_t mask = 0x800003e | 0x800;
  if (scaleX != scaleY) {
    a.scaleX = scaleX;
    a.scaleY = scaleY;
    mask = 0x804023e | 0x800;
  }
  setDefaultTextAttrs(&t, &a, mask);
  std::vector<uint16_t> chars;
  for (const char* c = text; *c; ++c) chars.push_back(uint8_t(*c));
  insChars(&t, chars.data(), 0, int(chars.size()));
  setPos(&t, Point{x, y});
  int32_t copy[4] = {};
  if (clip) std::memcpy(copy, clip, sizeof copy);
  char* err = dispTx(device, nullptr, &t, clip ? copy : nullptr);
  dkvtext(&t);
  return err;
}
