// The TFM reader on files built here from the tagged layout, in both byte orders:
// the conversions to thousandths of an em, the space fix-ups, and the files it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fontlayer.h"
#include "kvtfm.h"

namespace {

// Measures in design units, with descent negative below the baseline. buildTfm writes each field
// as a column of its own, one value per glyph.
struct Glyph {
  int16_t width, lbearing, rbearing, ascent, descent;
};

// Describes a face for buildTfm. With 2000 design units to the em, each measure halves on its way
// to thousandths. The odd width 501 is there to force rounding, and the negative bearing to test
// the minimum bounds.
struct TfmSpec {
  bool bigEndian = false;
  int32_t designUnits = 2000;
  std::vector<Glyph> glyphs{{1000, 20, 980, 1400, -400}, {501, 0, 500, 1000, 0}, {1200, -10, 1210, 1500, -300}};
  std::vector<int16_t> map;  // code -> glyph index
  std::string setName = "ISOLatin1Encoding";
  std::string selection = "0N";
  int16_t spaceWidth = 600, capHeight = 1300, xHeight = 900, ascent = 1600, descent = -400;
  int16_t underlinePosition = -200, underlineThickness = 100;
  // Makes the link to the next directory point back to the only one, so a reader that follows
  // links blindly would not end.
  bool loopDirectory = false;
};

// Collects bytes in the chosen byte order, so one description of a face can yield both kinds of
// file.
class Writer {
 public:
  explicit Writer(bool big) : big_(big) {}
  void u8(uint8_t v) { bytes.push_back(v); }
  void u16(uint16_t v) { put(v, 2); }
  void u32(uint32_t v) { put(v, 4); }
  void text(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
  }
  // Overwrites four bytes that were written earlier, for offsets known only once the data area is
  // laid out.
  void put32At(size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = uint8_t(v >> (big_ ? 8 * (3 - i) : 8 * i));
  }
  std::vector<uint8_t> bytes;

 private:
  void put(uint32_t v, int n) {
    // For two bytes of 0x002A, big-endian order shifts by 8 and then 0 and writes 00 2A;
    // little-endian writes 2A 00.
    for (int i = 0; i < n; i++) u8(uint8_t(v >> (big_ ? 8 * (n - 1 - i) : 8 * i)));
  }
  bool big_;
};

struct Entry {
  uint16_t tag, type;
  uint32_t count;
  std::vector<uint8_t> value;  // in file order already
};

// Builds one face: header, one directory, then the out-of-line values.
std::vector<uint8_t> buildTfm(const TfmSpec& s) {
  Writer w(s.bigEndian);
  // Encodes a value in the file's own byte order, so it can later be copied into place unchanged.
  auto bytesOf = [&](auto fill) {
    Writer v(s.bigEndian);
    fill(v);
    return v.bytes;
  };
  const int n = int(s.glyphs.size());
  std::vector<Entry> entries;
  // Must stay the first entry: the test of refused files overwrites its type and count at fixed
  // offsets.
  entries.push_back({403, 3, uint32_t(n), bytesOf([&](Writer& v) { for (int i = 0; i < n; i++) v.u16(uint16_t(i)); })});
  // Must stay at index 1, where the value is filled in later. Seven 16-bit units are 14 bytes:
  // three 32-bit offsets and a 16-bit map length.
  entries.push_back({404, 3, 7, {}});  // one symbol set, filled below
  entries.push_back({408, 5, 1, bytesOf([&](Writer& v) { v.u32(uint32_t(s.designUnits)); v.u32(1); })});
  // A fraction: 2000 / 4 is 500 design units, or 250 thousandths of an em.
  entries.push_back({419, 5, 1, bytesOf([&](Writer& v) { v.u32(uint32_t(s.designUnits)); v.u32(4); })});
  for (auto [tag, value] : {std::pair{421, s.spaceWidth}, {423, s.capHeight}, {424, s.xHeight}, {425, s.ascent},
                            {426, s.descent}, {429, s.underlinePosition}, {430, s.underlineThickness}})
    entries.push_back({uint16_t(tag), 3, 1, bytesOf([&](Writer& v) { v.u16(uint16_t(value)); })});
  auto field = [&](int16_t Glyph::*f) {
    return bytesOf([&](Writer& v) { for (const Glyph& g : s.glyphs) v.u16(uint16_t(g.*f)); });
  };
  entries.push_back({433, 3, uint32_t(n), field(&Glyph::width)});
  entries.push_back({435, 3, uint32_t(n), field(&Glyph::lbearing)});
  entries.push_back({436, 3, uint32_t(n), field(&Glyph::rbearing)});
  entries.push_back({437, 3, uint32_t(n), field(&Glyph::ascent)});
  entries.push_back({438, 3, uint32_t(n), field(&Glyph::descent)});

  const uint32_t dir = 8;
  // The data area starts after the 8-byte header, the 2-byte entry count, 12 bytes an entry and
  // the 4-byte link. Sixteen entries give 8 + 2 + 192 + 4 = 206, so no entry may be added after
  // this line.
  uint32_t data = dir + 2 + 12 * uint32_t(entries.size()) + 4;
  // The symbol set's name, selection and map come first in the data area.
  Writer area(s.bigEndian);
  // With the default name, 17 characters and a terminator put the selection at 206 + 18 = 224, and
  // the map follows at 227.
  uint32_t nameAt = data, selAt = nameAt + uint32_t(s.setName.size()) + 1;
  area.text(s.setName);
  area.text(s.selection);
  uint32_t mapAt = data + uint32_t(area.bytes.size());
  for (int16_t g : s.map) area.u16(uint16_t(g));
  entries[1].value = bytesOf([&](Writer& v) {
    v.u32(nameAt), v.u32(selAt), v.u32(mapAt), v.u16(uint16_t(s.map.size()));
  });

  w.u8(s.bigEndian ? 'M' : 'I'), w.u8(s.bigEndian ? 'M' : 'I');
  w.u16(42);
  w.u32(dir);
  w.u16(uint16_t(entries.size()));
  std::vector<std::pair<size_t, size_t>> patches;  // value field, index in area
  for (size_t i = 0; i < entries.size(); i++) {
    const Entry& e = entries[i];
    w.u16(e.tag), w.u16(e.type), w.u32(e.count);
    // An entry has room for four bytes of value. Longer values go to the data area, and a zero
    // holds the place until the real offset is patched in.
    if (e.value.size() > 4) {
      patches.push_back({w.bytes.size(), area.bytes.size()});
      area.bytes.insert(area.bytes.end(), e.value.begin(), e.value.end());
      w.u32(0);
    } else {
      std::vector<uint8_t> v = e.value;
      // Short values stand at the start of the field in both byte orders, with zeros behind them.
      v.resize(4, 0);
      w.bytes.insert(w.bytes.end(), v.begin(), v.end());
    }
  }
  w.u32(s.loopDirectory ? dir : 0);
  for (auto [at, index] : patches) w.put32At(at, data + uint32_t(index));
  w.bytes.insert(w.bytes.end(), area.bytes.begin(), area.bytes.end());
  return w.bytes;
}

// Runs the whole path from bytes to metrics. Nothing is checked between the steps, so a refusal at
// any stage reaches the caller as null. The parsed file is freed first, and the metrics must stand
// without it.
TargetMetrics* convert(const std::vector<uint8_t>& file, const char* set = "ISOLatin1Encoding") {
  TfmFile* tfm = readTfmBytes(file.data(), file.size(), set);
  TargetMetrics* tm = tfmToFontMetrics(tfm);
  free_tfm(tfm);
  return tm;
}

void release(TargetMetrics* tm) {
  // freeTargetMetrics takes the address of a void pointer, and a TargetMetrics** does not convert
  // to void**, hence the local variable.
  void* p = tm;
  freeTargetMetrics(&p);
}

TfmSpec latinSpec() {
  TfmSpec s;
  // -1 marks a code without a glyph; only A, B and C lead to one.
  s.map.assign(256, -1);
  s.map[65] = 0;
  s.map[66] = 1;
  s.map[67] = 2;
  return s;
}

TEST(TfmReader, BothByteOrdersGiveTheSameScaledMetrics) {
  TfmSpec little = latinSpec(), big = latinSpec();
  big.bigEndian = true;
  TargetMetrics* a = convert(buildTfm(little));
  TargetMetrics* b = convert(buildTfm(big));
  ASSERT_TRUE(a && b);
  for (TargetMetrics* tm : {a, b}) {
    XFontStruct* x = tm->font->xfont;
    EXPECT_STREQ(tm->encodingName, "ISOLatin1Encoding");
    EXPECT_STREQ(tm->symbolSetSelection, "0N");
    // 1300 * 1000 / 2000 = 650; the other measures scale the same way.
    EXPECT_EQ(tm->capHeight, 650);
    EXPECT_EQ(tm->xHeight, 450);
    EXPECT_EQ(tm->underlinePosition, -100);
    EXPECT_EQ(tm->underlineThickness, 50);
    EXPECT_EQ(tm->auxMetric, 250);  // 2000/4 design units
    EXPECT_EQ(tm->font->ascent, 800);
    EXPECT_EQ(tm->font->descent, 200);  // stored positive below the baseline
    EXPECT_EQ(x->max_byte1, 0);
    EXPECT_EQ(x->max_char_or_byte2, 255);
    const XCharStruct* c = getCharStruct('A', x);
    EXPECT_EQ(c->width, 500);
    EXPECT_EQ(c->lbearing, 10);
    EXPECT_EQ(c->rbearing, 490);
    EXPECT_EQ(c->ascent, 700);
    EXPECT_EQ(c->descent, 200);
    EXPECT_EQ(getCharStruct('B', x)->width, 251);  // 250.5 rounds away from zero
    EXPECT_EQ(x->min_bounds.lbearing, -5);
    EXPECT_EQ(x->max_bounds.width, 600);
    // The map has no glyph for 32 or 160, yet both get 600 / 2 = 300, while the equally unmapped Z
    // stays at 0.
    EXPECT_EQ(getCharStruct(32, x)->width, 300);  // space from the face's space width
    EXPECT_EQ(getCharStruct(160, x)->width, 300);
    EXPECT_EQ(getCharStruct('Z', x)->width, 0);
  }
  // Compares all 256 records, including the codes not checked one by one above.
  EXPECT_EQ(std::memcmp(a->font->xfont->per_char, b->font->xfont->per_char, 256 * sizeof(XCharStruct)), 0);
  release(a);
  release(b);
}

TEST(TfmReader, LongMapsFillWholeRows) {
  TfmSpec s = latinSpec();
  // 300 codes are one full row of 256 and 44 more. The second row is filled up to 255, and 0x12B,
  // which is 299, is the last code the map itself holds.
  s.map.resize(300, -1);
  s.map[0x12B] = 2;
  TargetMetrics* tm = convert(buildTfm(s));
  ASSERT_TRUE(tm);
  XFontStruct* x = tm->font->xfont;
  EXPECT_EQ(x->max_byte1, 1);
  EXPECT_EQ(x->max_char_or_byte2, 255);
  EXPECT_EQ(getCharStruct(0x12B, x)->width, 600);
  EXPECT_EQ(getCharStruct('A', x)->width, 500);
  release(tm);
}

TEST(TfmReader, GlyphIndexesPastTheFaceMeasureAsNoGlyph) {
  TfmSpec s = latinSpec();
  // Valid indexes are 0 to 2, so 3 is the first one past the end, and 32767 is the largest a
  // signed 16-bit map entry can hold.
  s.map[68] = 3;  // the face has three glyphs
  s.map[69] = 32767;
  TargetMetrics* tm = convert(buildTfm(s));
  ASSERT_TRUE(tm);
  EXPECT_EQ(getCharStruct(68, tm->font->xfont)->width, 0);
  EXPECT_EQ(getCharStruct(69, tm->font->xfont)->width, 0);
  release(tm);
}

TEST(TfmReader, RefusedFiles) {
  TfmSpec looping = latinSpec();
  looping.loopDirectory = true;
  TfmSpec longName = latinSpec();
  // The same long name is asked for below, so the refusal comes from its length and not from a
  // failed match.
  longName.setName = std::string(30, 'X');
  TfmSpec noUnits = latinSpec();
  noUnits.designUnits = 0;
  // Starts with 00 0B instead of the II or MM that gives the byte order.
  std::vector<uint8_t> texLayout = {0x00, 0x0B, 0x00, 0x02, 0x00, 0x20, 0x00, 0x7F, 0x00, 0x10, 0x00, 0x03};
  std::vector<uint8_t> truncated = buildTfm(latinSpec());
  // The last 20 bytes hold the descents, ascents and right bearings, 6 bytes each, and the final
  // left bearing, so several columns run past the end of the file.
  truncated.resize(truncated.size() - 20);
  // The glyph-identifier entry (the directory's first, at offset 10) of a type
  // without an element size, counting far more glyphs than the file holds.
  std::vector<uint8_t> hugeGlyphCount = buildTfm(latinSpec());
  // Type 0, then the count 0x7FFFFFFF in little-endian order, which fits because the default face
  // is little-endian. The copy starts at 12, just past the 2-byte tag at 10.
  const uint8_t unknownTypeHugeCount[] = {0x00, 0x00, 0xff, 0xff, 0xff, 0x7f};
  std::memcpy(&hugeGlyphCount[12], unknownTypeHugeCount, sizeof unknownTypeHugeCount);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    // Borrowed: the long name's pointer stays valid because its spec outlives the table.
    const char* set;
  } cases[] = {
      {"TeX layout", texLayout, "ISOLatin1Encoding"},
      {"missing symbol set", buildTfm(latinSpec()), "Roman8"},
      {"no symbol set asked for", buildTfm(latinSpec()), nullptr},
      {"looping directory", buildTfm(looping), "ISOLatin1Encoding"},
      {"set name over 29 characters", buildTfm(longName), longName.setName.c_str()},
      {"zero design units", buildTfm(noUnits), "ISOLatin1Encoding"},
      {"truncated", truncated, "ISOLatin1Encoding"},
      {"glyph count of an untyped entry beyond the file", hugeGlyphCount, "ISOLatin1Encoding"},
  };
  for (const Case& c : cases) EXPECT_EQ(convert(c.file, c.set), nullptr) << c.what;
}

TEST(TfmReader, GetTfmMetricsReadsThroughTheMetricsDirectory) {
  std::vector<uint8_t> file = buildTfm(latinSpec());
  std::string path = ::testing::TempDir() + "face.tfm";
  // Binary mode keeps the bytes from being translated on platforms that change line ends.
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  TargetMetrics* tm = nullptr;
  int size = -1;
  ASSERT_EQ(getTfmMetrics(path.c_str(), &tm, &size, "ISOLatin1Encoding"), 1);
  EXPECT_EQ(size, 500);
  // Released before the next call, which overwrites the pointer.
  release(tm);
  // A failed read resets both results, so neither the old pointer nor the old size survives it.
  EXPECT_EQ(getTfmMetrics(path.c_str(), &tm, &size, "Other"), 0);
  EXPECT_EQ(tm, nullptr);
  EXPECT_EQ(size, 0);
  std::remove(path.c_str());
}

}  // namespace
