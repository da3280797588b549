// Pictures inside graphic frames for the Dedir-format writer: raster side files as
// image objects (rows packed with PackBits, written as 6-bit characters '0'..'o'),
// EPS objects with their preview, placeholder images for pictures that cannot be
// written, and curves given as point lists. The bitmap rows go through channel 5 until the image is complete.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unistd.h>

#include "kw4.h"
#include "tokv4.h"
#include "vdio.h"
#include "vdkit.h"

// PackBits: literal runs (count n - 1, then n bytes) and repeat runs of 3 to 128
// equal bytes (count 257 - n, then the byte). Returns the packed bytes.
std::vector<uint8_t> Okw4grPackRunLine(const uint8_t* row, size_t length) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < length) {
    size_t run = 1;
    while (i + run < length && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    size_t start = i, n = 0;
    while (i < length && n < 128) {
      size_t r = 1;
      while (i + r < length && r < 3 && row[i + r] == row[i]) ++r;
      if (r >= 3) break;
      ++i, ++n;
    }
    out.push_back(static_cast<uint8_t>(n - 1));
    out.insert(out.end(), row + start, row + start + n);
  }
  return out;
}

std::string Kw4Bit6::Put(int byte, int column) {
  std::string out;
  if (byte < 0) {
    if (bits)
      out += static_cast<char>('0' + (value << (6 - bits)));
    else if (column == 0)
      out += ' ';
    out += '.';
    bits = value = 0;
    return out;
  }
  value = (value << 8) | (byte & 0xFF);
  bits += 8;
  while (bits >= 6) {
    bits -= 6;
    out += static_cast<char>('0' + ((value >> bits) & 63));
  }
  value &= (1 << bits) - 1;
  return out;
}

namespace {

// Writes rows encoded, continuing lines past column 65 with a blank.
struct RowWriter {
  Kw4Bit6 enc;
  int column = 0;
  void Chars(const std::string& s) {
    for (char c : s) {
      Kw4Put(static_cast<unsigned char>(c));
      if (++column > 65) {
        Kw4Put('\n');
        Kw4Put(' ');
        column = 1;
      }
    }
  }
  void Row(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) Chars(enc.Put(b, column));
    Chars(enc.Put(-1, column));
  }
};

// The bytes of a raster side file's data. In a run-length file (type 2) a byte 128
// followed by a count c and a value v stands for c + 1 copies of v, 128 followed by
// 0 for the byte 128, any other byte for itself; a run goes on across the end of a
// row into the next.
struct SunRunReader {
  FILE* f;
  bool runLength;
  int left = 0, value = 0;  // copies of value still owed by the open run
  int Get() {
    if (left > 0) {
      --left;
      return value;
    }
    int ch = fgetc(f);
    if (!runLength || ch != 128) return ch;
    int count = fgetc(f);
    if (count == EOF || count == 0) return count == 0 ? 128 : EOF;
    value = fgetc(f);
    if (value == EOF) return EOF;
    left = count;
    return value;
  }
};

void Line(const std::string& text) {
  Kw4PutRaw(text);
  Kw4Put('\n');
}

// A grey picture of size x size pixels, rows of `rowBytes` bytes: its size line
// and data.
void GreyImage(int size, size_t rowBytes) {
  Line(Kw4Format(" WIDTH %d HEIGHT %d DEPTH 1", size, size));
  Line(" COMPRESSION RUN");
  Kw4PutRaw(" DATA ");
  RowWriter w;
  w.column = 6;
  std::vector<uint8_t> row(rowBytes);
  for (size_t i = 0; i < row.size(); ++i) row[i] = (i % 2) ? 68 : 17;
  const std::vector<uint8_t> packed = Okw4grPackRunLine(row.data(), row.size());
  for (int r = 0; r < size; ++r) w.Row(packed);
  Kw4Put('\n');
}

// A grey placeholder picture of size x size pixels.
void Placeholder(const OmPoint& a, const OmPoint& b, const OmPoint& c, int size) {
  int prev = om.channels.current;
  Om_SetOutFile(KW_CH_SCRATCH, nullptr);
  Okw4grStartImage(a, b, c);
  GreyImage(size, static_cast<size_t>(size / 8));
  Om_SetOutFile(prev, nullptr);
  Om_ConcatFile(KW_CH_SCRATCH, prev);
  Om_RemoveOutFile(KW_CH_SCRATCH, nullptr);
}

// The picture's box: the object's first three points in their order (the first
// corner, the end of its first side, the end of its second), so that a reader
// taking the corners back gets the picture the right way round. An object with
// fewer points takes the manager's two placed corners as opposite corners.
bool RasterBox(const OmRaster& r, OmPoint& a, OmPoint& b, OmPoint& c) {
  const OmGraphic* g = om.graphic;
  if (g && g->pointIndex >= 3 && g->points.size() >= 3) {
    a = g->points[0], b = g->points[1], c = g->points[2];
    return true;
  }
  a = OmPoint{std::min(r.corner1.x, r.corner2.x), std::min(r.corner1.y, r.corner2.y)};
  b = OmPoint{std::max(r.corner1.x, r.corner2.x), a.y};
  c = OmPoint{a.x, std::max(r.corner1.y, r.corner2.y)};
  return true;
}

}  // namespace

int Tokv4::OmgrProcessRaster(OmRaster* raster) {
  if (!raster || !raster->file || raster->depth == 24) return 0;
  if (raster->depth != 1 && raster->depth != 8) return 0;
  if (raster->width <= 0 || raster->height <= 0 || raster->width > 65535 || raster->height > 65535) return 0;
  // The colour map stands between the header and the rows: an 8-bit picture's
  // map becomes a colour map of the graphic; any other map is passed over.
  if (raster->depth == 8 && raster->mapKind != 0 && raster->mapLength == 768) {
    uint8_t rgb[768];
    if (fread(rgb, 1, sizeof rgb, raster->file) != sizeof rgb) return 0;
    Okw4grAddColourMap(rgb);
  } else {
    if (raster->mapLength > 0 && fseek(raster->file, raster->mapLength, SEEK_CUR) != 0) return 0;
    Okw4grSetColourMap(0);
  }
  OmPoint a, b, c;
  RasterBox(*raster, a, b, c);
  // A run-length file's length is that of its packed data: its rows are those of
  // the picture, padded to 16 bits.
  size_t rowBytes = raster->depth == 1 ? static_cast<size_t>(((raster->width + 15) / 8) & ~1)
                    : !raster->runLength && raster->dataLength > 0 && raster->dataLength / raster->height > 0
                        ? static_cast<size_t>(raster->dataLength / raster->height)
                        : static_cast<size_t>((raster->width + 1) & ~1);
  bool raw = raster->depth == 1 && raster->width <= 15;
  int prev = om.channels.current;
  Om_SetOutFile(KW_CH_SCRATCH, nullptr);
  Okw4grStartImage(a, b, c);
  Line(Kw4Format(" WIDTH %d HEIGHT %d DEPTH %d", (raster->width + 1) & ~1, raster->height, raster->depth));
  Line(raw ? " COMPRESSION RAW" : " COMPRESSION RUN");
  Kw4PutRaw(" DATA ");
  RowWriter w;
  w.column = 6;
  std::vector<uint8_t> row(rowBytes);
  bool complete = true;
  SunRunReader in{raster->file, raster->runLength != 0};
  for (int r = 0; r < raster->height; ++r) {
    size_t got = 0;
    for (int ch; got < rowBytes && (ch = in.Get()) != EOF;) row[got++] = static_cast<uint8_t>(ch);
    if (got < rowBytes) {
      complete = false;
      break;
    }
    if (raster->depth == 1) {
      for (uint8_t& byte : row) byte = static_cast<uint8_t>(~byte);
      int used = raster->width % 8;
      size_t last = static_cast<size_t>((raster->width - 1) / 8);
      if (used && last < row.size()) row[last] &= static_cast<uint8_t>(0xFF << (8 - used));
      for (size_t i = last + 1; i < row.size(); ++i) row[i] = 0;
    }
    w.Row(raw ? row : Okw4grPackRunLine(row.data(), row.size()));
  }
  Kw4Put('\n');
  Om_SetOutFile(prev, nullptr);
  if (complete) Om_ConcatFile(KW_CH_SCRATCH, prev);
  else Okw4grDropImage();
  Om_RemoveOutFile(KW_CH_SCRATCH, nullptr);
  return complete ? 1 : 0;
}

namespace {

int HexDigit(int ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// The preview of an EPSI file: the hexadecimal lines ("% " and digits) between
// its BeginPreview and End comments, decoded. Kept in memory: it is never larger
// than half the file.
bool ReadPreview(FILE* f, std::vector<uint8_t>& out) {
  char line[1024];
  bool in = false;
  while (fgets(line, sizeof line, f)) {
    const bool marked = line[0] && line[1];
    if (!in) {
      in = marked && strncmp(line + 2, "BeginPreview", 12) == 0;
      continue;
    }
    if (marked && strncmp(line + 2, "End", 3) == 0) return true;
    int high = -1;
    for (const char* p = line + (marked ? 2 : 0); *p; ++p) {
      int d = HexDigit(static_cast<unsigned char>(*p));
      if (d < 0) continue;
      if (high < 0) {
        high = d;
      } else {
        out.push_back(static_cast<uint8_t>(high << 4 | d));
        high = -1;
      }
    }
  }
  return false;
}

// The preview's rows (each byte-padded in the file) as image data: padded to 16
// bits, masked to the width, raw up to 15 pixels wide, else packed.
bool WritePreview(const OmRaster& r, const std::vector<uint8_t>& data) {
  const size_t bits = static_cast<size_t>(r.width) * static_cast<size_t>(r.depth);
  const size_t inBytes = (bits + 7) / 8, rowBytes = ((bits + 15) / 8) & ~size_t(1);
  if (inBytes == 0 || data.size() / inBytes < static_cast<size_t>(r.height)) return false;
  const bool raw = r.depth == 1 && r.width <= 15;
  Line(Kw4Format(" WIDTH %d HEIGHT %d DEPTH %d", (r.width + 1) & ~1, r.height, r.depth));
  Line(raw ? " COMPRESSION RAW" : " COMPRESSION RUN");
  Kw4PutRaw(" DATA ");
  RowWriter w;
  w.column = 6;
  std::vector<uint8_t> row(rowBytes);
  for (int y = 0; y < r.height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    std::copy_n(data.begin() + static_cast<long>(inBytes) * y, inBytes, row.begin());
    if (bits % 8) row[inBytes - 1] &= static_cast<uint8_t>(0xFF << (8 - bits % 8));
    w.Row(raw ? row : Okw4grPackRunLine(row.data(), row.size()));
  }
  Kw4Put('\n');
  return true;
}

}  // namespace

// An EPS object: its PostScript text, each line behind a blank, then its preview
// image (or a grey one when the file has none).
void Tokv4::OmgrWriteEpsi(OmRaster* raster) {
  if (!raster || !raster->file) return;
  FILE* f = raster->file;
  OmPoint a, b, c;
  RasterBox(*raster, a, b, c);
  const bool preview = raster->depth != 0;
  if (preview && (raster->width <= 0 || raster->height <= 0 || raster->width > 65535 || raster->height > 65535 ||
                  raster->depth > 32))
    return;
  std::vector<uint8_t> data;
  if (preview && (!ReadPreview(f, data) || data.empty())) return;
  if (fseek(f, 0, SEEK_END) != 0) return;
  const long length = ftell(f);
  rewind(f);
  const int prev = om.channels.current;
  Om_SetOutFile(KW_CH_SCRATCH, nullptr);
  Line("");
  Line(" END EPS");
  bool ok = true;
  if (preview) ok = WritePreview(*raster, data);
  else GreyImage(500, 50);
  Om_SetOutFile(prev, nullptr);
  if (ok) {
    Okw4grStartImage(a, b, c);
    Line(preview ? Kw4Format(" EPS %d %d %ld", raster->width, raster->height, length)
                 : Kw4Format(" EPS 500 500 %ld", length));
    bool lineStart = true;
    for (int ch; (ch = fgetc(f)) != EOF;) {
      if (ch == '\r' || ch == '\n') {
        if (ch == '\r') {
          int next = fgetc(f);
          if (next != '\n' && next != EOF) ungetc(next, f);
        }
        if (lineStart) Kw4Put(' ');
        Kw4Put('\n');
        lineStart = true;
        continue;
      }
      if (lineStart) Kw4Put(' ');
      lineStart = false;
      Kw4Put(ch);
    }
    if (!lineStart) Kw4Put('\n');
    Om_ConcatFile(KW_CH_SCRATCH, prev);
  }
  Om_RemoveOutFile(KW_CH_SCRATCH, nullptr);
}

// Document types of linked files, by link kind 20 to 36 (0: none).
static constexpr int kw4DocType[17] = {56, 51, 55, 0, 64, 76, 75, 67, 0, 60, 66, 54, 61, 70, 59, 84, 0};

bool Okw4grWriteLinkInset(const OmExtFile& link, OmPoint corner, OmPoint size) {
  if (!link.link || link.format <= 20 || link.format > 36 || !link.path[0]) return false;
  int type = kw4DocType[link.format - 20];
  if (type == 0) return false;
  kw.links.emplace_back(link.path);
  Line(Kw4Format(".INS AT (%d,%d)", corner.x, corner.y));
  Line(Kw4Format(" INS_AREA <%d %d %ld %ld>", corner.x, corner.y, long(corner.x) + size.x, long(corner.y) + size.y));
  Line(Kw4Format(" INS_REF <1 %d 0 %d 0 \"\" \"\" 1 0 0 1000 1000 ", kw.linkId++, type) +
       "\"<2 0 <<~ ~ ~ ~>~ <1000 1000 3 \\\"in.\\\">>~ ~>\">");
  return true;
}

void Okw4grWriteLinks() {
  for (const std::string& path : kw.links) Line("*LINK " + path);
  Line("");
  kw.links.clear();
}

void Tokv4::OmgrProcessExtFile(OmExtFile* external) {
  if (!external || !om.graphic) return;
  OmPoint a{0, 0}, b{0, 0}, c{0, 0};
  RasterBox(om.graphic->raster, a, b, c);
  OmPoint corner{std::min(a.x, b.x), std::min(a.y, c.y)};
  OmPoint size{Omgr_ToCoord(std::fabs(double(b.x) - a.x)), Omgr_ToCoord(std::fabs(double(c.y) - a.y))};
  if (Okw4grWriteLinkInset(*external, corner, size)) return;
  Placeholder(a, b, c, 128);
  // Only a picture file that this conversion chain made (GRFILE) is removed; a
  // file of the user's named by LINKFILE stays.
  if (!external->link) VdConsumeSideFile(external->path);
}

