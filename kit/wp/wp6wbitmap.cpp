// Pictures inside the WPG 2 drawings of the WordPerfect 6 writer: a Sun raster
// side file becomes a bitmap record with its palette and its rows, run-length
// coded, and an existing WPG 2 file can be embedded whole in an object capsule.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "towp6.h"
#include "vdio.h"
#include "vdkit.h"
#include "wp6w.h"
#include "wpg2.h"

namespace {

// Mask of a 1-bit row's last byte by width mod 8.
constexpr uint8_t ByteMasks[8] = {0xFF, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

int graphicID = 0;  // embedded external files so far

void Short(unsigned v) { Om_PutOutShort(1, v & 0xFFFF); }

void PutCount(std::vector<uint8_t>& out, uint8_t opcode, size_t length) {
  out.push_back(opcode);
  out.push_back(uint8_t(length - 1));
}

// Reads one row of `length` bytes of a Sun raster file; byte-encoded files
// carry 0x80 n v for n + 1 bytes v (0x80 0 is the byte 0x80). False at the
// file's end before the row is complete.
bool ReadRow(FILE* in, bool encoded, std::vector<uint8_t>& row, int& pending, int& pendingByte) {
  size_t got = 0;
  while (got < row.size()) {
    if (pending > 0) {
      size_t n = std::min(row.size() - got, size_t(pending));
      memset(row.data() + got, pendingByte, n);
      got += n, pending -= int(n);
      continue;
    }
    int c = fgetc(in);
    if (c == EOF) return false;
    if (encoded && c == 0x80) {
      int n = fgetc(in);
      if (n == EOF) return false;
      if (n != 0) {
        int v = fgetc(in);
        if (v == EOF) return false;
        pending = n + 1, pendingByte = v;
        continue;
      }
    }
    row[got++] = uint8_t(c);
  }
  return true;
}

// The palette child: 256 entries of the file's map (reds, then greens, then
// blues), or two entries without one.
void WriteColorMap(const OmRaster& r, const uint8_t* map) {
  if (map) {
    Owp6grWriteRecHdr(wpg2rec::kPalette8, 0, 1028);
    Short(0), Short(256);
    for (int i = 0; i < 256; ++i) {
      uint8_t entry[4] = {map[i], map[256 + i], map[512 + i], 0};
      Om_PutOutBlock(4, entry);
    }
    return;
  }
  // A 1-bit raster's set bits are black, its clear bits white.
  static constexpr uint8_t kOneBit[8] = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};
  static constexpr uint8_t kTwo[8] = {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  Owp6grWriteRecHdr(wpg2rec::kPalette8, 0, 12);
  Short(0), Short(2);
  Om_PutOutBlock(8, r.depth == 1 ? kOneBit : kTwo);
}

}  // namespace

// A row in WPG 2 run-length code (run unit 1): runs of two or more equal bytes
// as 0x7F n (zeros) or 0xFF n (ones), up to 256 bytes, or as 0x80 + n and the
// byte, up to 125; the bytes between runs as literal blocks of up to 125.
void Owp6grCodeRow(const uint8_t* row, size_t length, std::vector<uint8_t>& out) {
  size_t literal = 0, i = 0;
  auto flushLiterals = [&](size_t end) {
    while (literal < end) {
      size_t n = std::min(end - literal, size_t(wpg2rec::kLiteralLongest));
      out.push_back(uint8_t(n - 1));
      out.insert(out.end(), row + literal, row + literal + n);
      literal += n;
    }
  };
  while (i < length) {
    size_t run = 1;
    while (i + run < length && row[i + run] == row[i]) ++run;
    if (run < 2) {
      ++i;
      continue;
    }
    flushLiterals(i);
    uint8_t b = row[i];
    for (size_t left = run; left > 0;) {
      if (b == 0x00 || b == 0xFF) {
        size_t n = std::min(left, size_t(wpg2rec::kZeroOnesLongest));
        PutCount(out, b == 0 ? wpg2rec::kZeroRun : wpg2rec::kOnesRun, n);
        left -= n;
      } else {
        size_t n = std::min(left, size_t(wpg2rec::kRunLongest));
        out.push_back(uint8_t(wpg2rec::kRunFirst + n - 1));
        out.push_back(b);
        left -= n;
      }
    }
    i += run;
    literal = i;
  }
  flushLiterals(length);
}

// A raster object: the bitmap record, its palette and its rows. Nothing is
// written (0) for a raster this writer cannot carry, so that the manager can
// fall back on the object's linked file.
int Towp6::OmgrProcessRaster(OmRaster* raster) {
  if (!raster || !raster->file || !om.graphic) return 0;
  OmRaster& r = *raster;
  if (r.depth != 1 && r.depth != 8 && r.depth != 24) return 0;
  if (r.width <= 0 || r.height <= 0 || r.width > 0xFFFF || r.height > 0xFFFF) return 0;
  // Rows of the file are padded to 16 bits; depth 24 holds blue, green, red.
  const size_t inRow = size_t((int64_t(r.width) * r.depth + 15) / 16 * 2);
  const size_t outRow = r.depth == 1 ? size_t((r.width + 7) / 8) : size_t(r.width) * size_t(r.depth / 8);
  std::vector<uint8_t> map, row, prev, coded;
  try {
    row.resize(inRow), prev.resize(inRow), coded.reserve(inRow * 2 + 16);
    if (r.depth != 24 && r.mapKind != 0 && r.mapLength == 768) map.resize(768);
  } catch (const std::bad_alloc&) {
    ReportError(VD_ERR_MEMORY);
    return 0;
  }
  // The whole map is read before anything is written: a map that cannot be
  // read leaves no record behind.
  if (fseek(r.file, 32, SEEK_SET) != 0) return 0;
  if (!map.empty()) {
    if (fread(map.data(), 1, map.size(), r.file) != map.size()) return 0;
  } else if (r.mapLength > 0 && fseek(r.file, r.mapLength, SEEK_CUR) != 0) {
    return 0;
  }
  OmGraphic& g = *om.graphic;
  const int32_t height = g.frameHeight;
  int angle = (r.rotation == 360 || r.rotation == -360) ? 0 : r.rotation;
  if (angle)
    Owp6grSetObjCenter({(r.corner1.x + r.corner2.x) / 2, height - (r.corner1.y + r.corner2.y) / 2});
  const bool truecolour = r.depth == 24;
  Owp6grWriteRecHdr(wpg2rec::kBitmap, truecolour ? 1 : 2, angle ? 46 : 14);
  Owp6grWriteCharData(0, angle);
  for (const OmPoint& p : {r.corner1, r.corner2}) Short(unsigned(p.x)), Short(unsigned(height - p.y));
  Short(114), Short(114);
  if (!truecolour) WriteColorMap(r, map.empty() ? nullptr : map.data());

  // The rows are collected on their own channel: the data record's size comes first.
  const int back = om.channels.current;
  Om_SetOutFile(WP6_CH_ROWS, nullptr);
  if (!truecolour) {
    const uint8_t unit[2] = {wpg2rec::kRunUnit, 1};
    Om_PutOutBlock(2, unit);
  }
  int pending = 0, pendingByte = 0, repeats = 0;
  auto flushRepeats = [&] {
    if (repeats == 0) return;
    const uint8_t code[2] = {wpg2rec::kRepeatRows, uint8_t(repeats - 1)};
    Om_PutOutBlock(2, code);
    repeats = 0;
  };
  for (int y = 0; y < r.height && ErrType == 0; ++y) {
    if (!ReadRow(r.file, r.runLength != 0, row, pending, pendingByte)) break;
    if (truecolour) {
      for (size_t x = 0; x + 2 < outRow; x += 3) std::swap(row[x], row[x + 2]);
      Om_PutOutBlock(int(outRow), row.data());
      continue;
    }
    if (r.depth == 1) row[outRow - 1] &= ByteMasks[r.width % 8];
    if (y > 0 && std::equal(row.begin(), row.begin() + long(outRow), prev.begin())) {
      if (++repeats == 256) flushRepeats();
      continue;
    }
    flushRepeats();
    coded.clear();
    Owp6grCodeRow(row.data(), outRow, coded);
    Om_PutOutBlock(int(coded.size()), coded.data());
    std::swap(row, prev);
  }
  flushRepeats();
  long length = std::max(0L, Om_GetOutFileLength(WP6_CH_ROWS));
  Om_SetOutFile(back, nullptr);
  Owp6grWriteRecHdr(wpg2rec::kBitmapData, 0, static_cast<unsigned long>(length) + 6);
  Short(unsigned(r.width)), Short(unsigned(r.height));
  Om_PutOutCh(r.depth == 1 ? wpg2rec::kDepth1 : truecolour ? wpg2rec::kDepth24 : wpg2rec::kDepth8);
  Om_PutOutCh(truecolour ? 0 : 1);
  if (length > 0) Om_ConcatFile(WP6_CH_ROWS, back);
  Om_RemoveOutFile(WP6_CH_ROWS, nullptr);
  Om_SetOutFile(back, nullptr);
  return 1;
}

// ---- An existing WPG 2 file, embedded whole --------------------------------------

// The object capsule that holds an embedded file in the box (x, y, width, height).
void Owp6grOBJ_CAPSULE_Rec(int32_t x, int32_t y, int32_t width, int32_t height) {
  Owp6grWriteRecHdr(wpg2rec::kObjectCapsule, 1, 20);
  Owp6grWriteCharData(0, 0);
  Short(unsigned(x)), Short(unsigned(y)), Short(unsigned(x + width)), Short(unsigned(y + height));
  Short(1);
  const uint8_t kinds[4] = {1, 0, 128, 0};
  Om_PutOutBlock(4, kinds);
  Short(0), Short(0);
}

// The bytes of a WPG 2 file to embed. The object image record gives the
// length in 16 bits: a longer file, or one that is not a WPG 2 picture, is
// refused (error 4), as is one whose bytes cannot all be read.
bool Owp6grReadWpgFile(FILE* file, std::vector<uint8_t>& bytes) {
  if (fseek(file, 0, SEEK_END) != 0) return ReportError(VD_ERR_READ), false;
  long length = ftell(file);
  if (length < long(wpg2rec::kHeadSize) || length > 0xFFFF || fseek(file, 0, SEEK_SET) != 0)
    return ReportError(VD_ERR_READ), false;
  try {
    bytes.resize(size_t(length));
  } catch (const std::bad_alloc&) {
    return ReportError(VD_ERR_MEMORY), false;
  }
  if (fread(bytes.data(), 1, bytes.size(), file) != bytes.size() || !wpg2rec::HeadMatches(bytes.data(), bytes.size()))
    return ReportError(VD_ERR_READ), false;
  return true;
}

// The object image record: the file's length and its bytes.
void Owp6grOBJ_IMAGE_Rec(const std::vector<uint8_t>& bytes) {
  Owp6grWriteRecHdr(wpg2rec::kObjectImage, 0, static_cast<unsigned long>(bytes.size()) + 2);
  Short(unsigned(bytes.size()));
  Om_PutOutBlock(int(bytes.size()), bytes.data());
}

// The name of the next embedded file: the target's directory and base name
// (without extension, cut to five characters and numbered when longer) with
// the extension "wpg". False (error 3) past 99 files or for a name too long.
bool Owp6grExtWpgName(char* name, size_t size) {
  if (graphicID > 98) return ReportError(VD_ERR_OPEN_DST), false;
  char dir[kVdPathMax] = "", base[kVdPathMax] = "";
  const char* target = OutFileName ? OutFileName : "";
  GetPathFileName(dir, target);
  GetBaseFileName(base, target, sizeof base);
  if (char* dot = strrchr(base, '.')) *dot = 0;
  if (strlen(base) > 5) snprintf(base + 5, sizeof base - 5, "%02d", graphicID + 1);
  int n = snprintf(name, size, "%s%s.%3s", dir, base, "wpg");
  if (n < 0 || size_t(n) >= size) return ReportError(VD_ERR_OPEN_DST), false;
  return true;
}

// Embeds the existing WPG 2 file of the next name as an object capsule in the
// box at (x, y) of that width and height. The file is only read.
bool Owp6grReadExtWpg(int32_t x, int32_t y, int32_t width, int32_t height) {
  char name[kVdPathMax];
  if (!Owp6grExtWpgName(name, sizeof name)) return false;
  FILE* file = fopen(name, "rb");
  if (!file) return ReportError(VD_ERR_OPEN_DST), false;
  ++graphicID;
  std::vector<uint8_t> bytes;
  bool ok = Owp6grReadWpgFile(file, bytes);
  fclose(file);
  if (!ok) return false;
  Owp6grOBJ_CAPSULE_Rec(x, y, width, height);
  Owp6grOBJ_IMAGE_Rec(bytes);
  return true;
}

void Owp6grResetBitmaps() { graphicID = 0; }
