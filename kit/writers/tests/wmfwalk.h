// Helpers of towmf's tests: streams of graphics frames built record by record,
// and a walker over the side files towmf writes (picture descriptor, header
// block, records) that checks their sizes against each other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A stream of the kit, built record by record.
struct VifStream {
  std::string s;
  explicit VifStream(int prog = 40) { s = std::string("\0\xF0\x01", 3) + char(prog); }
  VifStream& rec(int code, const std::string& arg) {
    s += std::string(1, '\0') + char(code) + char(arg.size()) + arg;
    return *this;
  }
  static std::string le(uint32_t v, int n) {
    std::string b;
    for (int i = 0; i < n; ++i) b += char(v >> (8 * i) & 0xFF);
    return b;
  }
  VifStream& b(int code, int v) { return rec(code, le(uint32_t(v), 1)); }
  VifStream& i(int code, int v) { return rec(code, le(uint32_t(v), 2)); }
  VifStream& l(int code, int32_t v) { return rec(code, le(uint32_t(v), 4)); }
  VifStream& xy(int code, int32_t x, int32_t y) { return rec(code, le(uint32_t(x), 4) + le(uint32_t(y), 4)); }
  VifStream& str(int code, const std::string& t) { return rec(code, t + '\0'); }
  VifStream& xb(int code2, int v) { return rec(0xFF, std::string(1, char(code2)) + le(uint32_t(v), 1)); }
  VifStream& xxy(int code2, int32_t x, int32_t y) {
    return rec(0xFF, std::string(1, char(code2)) + le(uint32_t(x), 4) + le(uint32_t(y), 4));
  }
  VifStream& text(const std::string& t) {
    s += t;
    return *this;
  }
  // A drawing frame at (0, 0) of the given size in thousandths of an inch whose
  // crops and origin stay 0 (so points come out as their twips); kind is FRAMPROP.
  VifStream& frame(int32_t w, int32_t h, int kind = 1) {
    b(0x50, 1).b(0x5E, kind).xb(0x58, 1).xy(0x56, 0, 0).xy(0x57, w, h);
    return b(0x51, 1);
  }
  VifStream& endFrame() { return b(0x51, 0).b(0x50, 0); }
  VifStream& object() { return b(0x52, 1); }
  VifStream& endObject() { return b(0x52, 0); }
  VifStream& pt(int32_t x, int32_t y) { return xy(0x56, x, y); }
};

struct WmfRecord {
  uint32_t words;
  uint16_t fn;
  std::vector<uint16_t> p;  // the parameters as 16-bit words
  int16_t s(size_t k) const { return int16_t(p.at(k)); }
  uint32_t l(size_t k) const { return uint32_t(p.at(k)) | uint32_t(p.at(k + 1)) << 16; }
};

struct WmfFile {
  std::string error;  // empty when the file is sound
  uint32_t total = 0;
  uint16_t picSize = 0, mapMode = 0, xExt = 0, yExt = 0, goalW = 0, goalH = 0;
  int16_t crop[4] = {};   // left, top, right, bottom
  int16_t borders[4] = {};  // top, left, bottom, right
  uint32_t sizeWords = 0, maxRecord = 0;
  uint16_t objects = 0;
  uint16_t winW = 0, winH = 0;
  std::vector<WmfRecord> records;  // after the fixed header block, up to the end record
  std::vector<const WmfRecord*> all(uint16_t fn) const {
    std::vector<const WmfRecord*> out;
    for (const WmfRecord& r : records)
      if (r.fn == fn) out.push_back(&r);
    return out;
  }
  size_t count(uint16_t fn) const { return all(fn).size(); }
};

inline WmfFile walkWmf(const std::string& f) {
  WmfFile w;
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(f[at]) | uint8_t(f[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
  if (f.size() < 58 + 90 + 12) return w.error = "short file", w;
  w.total = u32(0), w.picSize = u16(4), w.mapMode = u16(6), w.xExt = u16(8), w.yExt = u16(10);
  w.goalW = u16(28), w.goalH = u16(30);
  for (int k = 0; k < 4; ++k) w.crop[k] = int16_t(u16(36 + 2 * k)), w.borders[k] = int16_t(u16(46 + 2 * k));
  const size_t h = 58;
  if (u16(h) != 1 || u16(h + 2) != 9 || u16(h + 4) != 0x0300) return w.error = "bad header", w;
  w.sizeWords = u32(h + 6), w.objects = u16(h + 10), w.maxRecord = u32(h + 12);
  w.winH = u16(h + 34), w.winW = u16(h + 36);
  size_t at = h + 18;
  uint32_t words = 9, largest = 0;
  for (;;) {
    if (at + 6 > f.size()) return w.error = "no end record", w;
    WmfRecord r{u32(at), u16(at + 4), {}};
    if (r.words < 3 || at + size_t(r.words) * 2 > f.size()) return w.error = "record beyond the file", w;
    for (size_t k = 0; k + 3 < r.words; ++k) r.p.push_back(u16(at + 6 + 2 * k));
    words += r.words;
    if (r.fn == 0) break;
    largest = std::max(largest, r.words);
    if (at >= h + 90) w.records.push_back(r);
    at += size_t(r.words) * 2;
  }
  if (words != w.sizeWords) return w.error = "file size " + std::to_string(w.sizeWords) + " != " + std::to_string(words), w;
  if (largest != w.maxRecord) return w.error = "largest record " + std::to_string(w.maxRecord) + " != " + std::to_string(largest), w;
  if (w.total != w.sizeWords * 2 + 58) return w.error = "descriptor length", w;
  if (f.size() != size_t(w.total) + 6) return w.error = "file length", w;
  return w;
}
