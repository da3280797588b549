// fromil5's images: pictures that netpbm makes, put into data lists under the
// three header layouts, come out as Sun raster side files whose pixels
// rasttopnm gives back (after the library's depth reduction); a repeated raster
// refers to its number and gets no file of its own.
#include <map>

#include <gtest/gtest.h>

#include "il5.h"
#include "kit_test_util.h"
#include "prog_util.h"
#include "rasterpixels.h"

namespace {

std::string hex(const std::vector<int>& bytes) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (int b : bytes) {
    s += d[(b >> 4) & 15];
    s += d[b & 15];
  }
  return s;
}

std::string hexWord(uint32_t v, int digits) {
  std::string s;
  for (int i = digits - 1; i >= 0; --i) s += "0123456789abcdef"[(v >> (4 * i)) & 15];
  return s;
}

std::string dataList(const std::vector<int>& bytes) {
  return "(X0," + std::to_string(bytes.size()) + "," + hex(bytes) + ")";
}

std::string join(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) s += "," + a;
  return s;
}

struct Picture {
  Pixels pixels;
  int w = 0, h = 0;
};

Picture make(const std::string& cmd, const std::string& dir) {
  Picture p;
  p.pixels = pnmPixels(tool(cmd, dir), &p.w);
  p.h = p.w ? int(p.pixels.size()) / p.w : 0;
  return p;
}

// Version 5: the header in the object's arguments 4 to 42 (no breakpoints, so
// 18 follows 15), then one data list of rows of `rowBytes`.
std::string v5Image(int id, const Picture& p, int depth, const std::vector<int>& rows) {
  std::vector<std::string> a = {"0", "0", "2", "0", "0", "1",  // bounds
                                "0", "0", std::to_string(p.w - 1), std::to_string(p.h - 1), "0", "0",
                                "7", "0", "0", "2", "1", "0", std::to_string(id)};
  for (int i = 25; i <= 35; ++i) a.push_back("0");
  for (const std::string& v : std::vector<std::string>{"0", "0", std::to_string(p.w - 1), std::to_string(p.h - 1), std::to_string(depth), "0",
                        std::to_string(rows.size())})
    a.push_back(v);
  return "(i18,1,0,0" + join(a) + ",\n" + dataList(rows) + ")";
}

// Version 6: arguments 4 to 55 (empty lists each pass over their item), then the
// colour map's data list and the pixels' list.
std::string v6Image(int id, const Picture& p, int depth, int mapEntries, const std::string& lists) {
  std::vector<std::string> a = {"0", "0", "0", "0", "0", "2", "0", "0", "1", "0", "0", "0", "0",
                                std::to_string(p.w - 1), std::to_string(p.h - 1), "0", "0", "0",
                                "0",  // 22: no items, 23 passed over
                                "0", "0", "0", "0",  // 24-26, 27: no items
                                "0", "0", "0", "0",  // 29-31, 32
                                "0", "0", "0", "0",  // 34-36, 37
                                "7", "0", "0", std::to_string(id), "0", "0", "0", "0", "0", "0", "0",
                                std::to_string(p.w), std::to_string(p.h), std::to_string(depth), "0", "0",
                                std::to_string(mapEntries)};
  return "(i20,1,0,0" + join(a) + ",\n" + lists + ")";
}

std::vector<int> greyRows(const Picture& p, bool pad) {
  std::vector<int> out;
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) out.push_back(p.pixels[size_t(y * p.w + x)][0]);
    if (pad && (p.w & 1)) out.push_back(0x55);
  }
  return out;
}

std::vector<int> bitRows(const Picture& p) {
  std::vector<int> out;
  int bytes = (p.w + 15) / 16 * 2;
  for (int y = 0; y < p.h; ++y) {
    std::vector<int> row(size_t(bytes), 0);
    for (int x = 0; x < p.w; ++x)
      if (p.pixels[size_t(y * p.w + x)][0] == 0) row[size_t(x / 8)] |= 0x80 >> (x % 8);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// Three planes a row, each padded to an even length.
std::vector<int> planeRows(const Picture& p) {
  std::vector<int> out;
  for (int y = 0; y < p.h; ++y)
    for (int c = 0; c < 3; ++c) {
      for (int x = 0; x < p.w; ++x) out.push_back(p.pixels[size_t(y * p.w + x)][size_t(c)]);
      if (p.w & 1) out.push_back(0);
    }
  return out;
}

// The colour map of a picture (entries in order of appearance) and its pixels
// as indexes.
void indexed(const Picture& p, std::vector<int>* map, std::vector<int>* rows) {
  std::vector<std::array<int, 3>> colours;
  for (const auto& px : p.pixels) {
    size_t i = 0;
    while (i < colours.size() && colours[i] != px) ++i;
    if (i == colours.size()) colours.push_back(px);
    rows->push_back(int(i));
  }
  for (int c = 0; c < 3; ++c)
    for (const auto& col : colours) map->push_back(col[size_t(c)]);
}

std::string u32(uint32_t v) { return hexWord(v, 8); }
std::string u16(uint32_t v) { return hexWord(v, 4); }

// The binary header in four data lists (the breakpoints' list left out as the
// count is 0), then the pixels.
std::string listHeaderImage(int id, const Picture& p, const std::vector<int>& rows) {
  const uint32_t inch = 1228800;  // header units of an inch
  std::string step0 = u32(2 * inch) + u32(inch) + u32(0) + u32(0) + u32(2 * inch) + u32(0) + u32(0) + u32(inch) +
                      u16(0) + u16(0) + u16(0) + u16(uint32_t(p.w - 1)) + u16(uint32_t(p.h - 1)) + u16(0);
  std::string step2 = u16(uint32_t(id));
  std::string step3 = u16(uint32_t(p.w)) + u16(uint32_t(p.h)) + u16(8);
  for (int i = 0; i < 9; ++i) step3 += u16(0);
  step3 += u16(0) + u32(uint32_t(rows.size()));
  auto list = [](const std::string& h) { return "(X0," + std::to_string(h.size() / 2) + "," + h + ")\n"; };
  return "(i18,1,0,0,\n" + list(step0) + list(step2) + list(step3) + dataList(rows) + ")";
}

TEST(Fromil5Images, SideFilesHoldThePictures) {
  if (!haveTools() || access("/usr/bin/pgmramp", X_OK) != 0) GTEST_SKIP() << "netpbm missing: scripts/install-deps";
  ScratchDir d;
  Picture grey = make("pgmramp -lr 9 4", d.path);                       // odd width: a pad byte a row
  Picture bits = make("pbmmake -g 10 3", d.path);                       // 1-bit, rows of 2 bytes
  Picture colour = make("pgmramp -lr 5 3 | pgmtoppm red-blue", d.path);  // 24-bit planes
  Picture mapped = make("pgmramp -tb 4 6 | pgmtoppm green-yellow", d.path);
  Picture diag = make("pgmramp -diag 8 3", d.path);
  ASSERT_GT(grey.w * bits.w * colour.w * mapped.w * diag.w, 0);
  std::vector<int> map, indexes;
  indexed(mapped, &map, &indexes);

  std::string doc = "<!OPS, Version = 8.0>\n<!End Declarations>\nbefore<Frame, Name = \"f\", Width = 3 inches, "
                    "Height = 2 inches, Diagram = V11,\n(g9,1,0,\n";
  doc += listHeaderImage(7, diag, greyRows(diag, false)) + ",\n";
  doc += v5Image(1, grey, 8, greyRows(grey, true)) + ",\n";
  // The same raster again: only its number.
  doc += "(i18,2,0,0,0,0,2,0,0,1,0,0,8,3,0,0,7,0,0,2,1,0,1),\n";
  doc += v5Image(2, bits, 1, bitRows(bits)) + ",\n";
  doc += v6Image(3, colour, 24, 0, dataList(planeRows(colour))) + ",\n";
  doc += v6Image(4, mapped, 8, int(map.size() / 3), dataList(map) + "\n" + dataList(indexes)) + ")>after\n";
  writeFile(d.file("in.doc"), doc);
  KitRun r = runKit("fromil5", {"in.doc", "out.vif"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(runKit("tocode", {"out.vif", "out.txt"}, d.path).status, 0);
  std::string listing = readFile(d.file("out.txt"));

  const std::pair<const char*, const Picture*> files[] = {
      {"vdimage.1", &diag}, {"vdimage.2", &grey}, {"vdimage.3", &bits}, {"vdimage.4", &colour}, {"vdimage.5", &mapped}};
  for (const auto& [name, picture] : files)
    EXPECT_EQ(pnmPixels(tool(std::string("rasttopnm ") + name, d.path)), picture->pixels) << name;
  EXPECT_FALSE(std::filesystem::exists(d.file("vdimage.6")));

  EXPECT_TRUE(holdsInOrder(
      listing, {"before", "{FRAMPROP = #2}", "{GROBJECT = #1}", "{GRSIZE   = X:2000, Y:1000}",  // display size
                "{GRPOINT  = X:0, Y:0}", "{GRPOINT  = X:2000, Y:0}", "{GRPOINT  = X:0, Y:1000}",
                "{GRPOINT  = X:0, Y:0}", "{GRPOINT  = X:7, Y:2}", "{PROGSPEC = 7}", "{GRSIZE   = X:8, Y:3}",
                "{GRFILE   = \"vdimage.1\"}", "{GROBJECT = #0}", "{FRAMPROP = #1}",
                // the odd-width grey picture: 8-bit without a map, 10 bytes a row
                "{GRSIZE   = X:9, Y:4}", "{PROGSPEC = 0}", "{GRSIZE   = X:8, Y:40}", "{GRFILE   = \"vdimage.2\"}",
                // its repetition: reference records only
                "{FRAMPROP = #2}", "{PROGSPEC = 1}", "{GROBJECT = #0}",
                "{GRFILE   = \"vdimage.3\"}", "{GRFILE   = \"vdimage.4\"}", "{GRFILE   = \"vdimage.5\"}", "after"}))
      << listing;
  size_t repeat = listing.find("{PROGSPEC = 1}", listing.find("vdimage.2"));
  ASSERT_NE(repeat, std::string::npos);
  EXPECT_EQ(listing.substr(repeat, listing.find("{GROBJECT = #0}", repeat) - repeat).find("GRFILE"),
            std::string::npos);
}

// Two breakpoints read as arguments 16, 17, 16, 17 before the colour at 18; a
// compressed raster (format 1) is not decoded: none of its bytes is taken, its
// side file holds one level (written 1-bit) and the text after it is kept.
TEST(Fromil5Images, BreakpointsAndCompressedRasters) {
  if (!haveTools()) GTEST_SKIP() << "netpbm missing: scripts/install-deps";
  ScratchDir d;
  std::string doc = "<!OPS, Version = 8.0>\n<!End Declarations>\n<Frame, Name = \"f\", Width = 3 inches, "
                    "Height = 2 inches, Diagram = V11,\n(g9,1,0,\n"
                    "(i18,1,0,0,0,0,2,0,0,1,0,0,3,1,0,2,10,20,90,80,7,0,0,2,1,0,1,0,0,0,0,0,0,0,0,0,0,0,"
                    "0,0,3,1,8,1,4,\n(X0,4,ffffffff)))>after\n";
  writeFile(d.file("in.doc"), doc);
  KitRun r = runKit("fromil5", {"in.doc", "out.vif"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(runKit("tocode", {"out.vif", "out.txt"}, d.path).status, 0);
  std::string listing = readFile(d.file("out.txt"));
  EXPECT_TRUE(holdsInOrder(listing, {"{GRSIZE   = X:2000, Y:1000}", "{GRPOINT  = X:3, Y:1}", "{PROGSPEC = 2}",
                                     "{PROGSPEC = 1}", "{GRSIZE   = X:4, Y:2}", "{PROGSPEC = 0}",
                                     "{GRSIZE   = X:1, Y:4}", "{GRFILE   = \"vdimage.1\"}", "after"}))
      << listing;
  Pixels got = pnmPixels(tool("rasttopnm vdimage.1", d.path));
  ASSERT_EQ(got.size(), 8u);
  for (const auto& p : got) EXPECT_EQ(p, got[0]);
}

// The decoder of compressed rasters on code sequences: rows change by XOR from
// the row before, a prefix multiplies the next move by 64, a literal row and a
// row of runs.
TEST(Il5RasterCodes, DecodesRows) {
  struct Case {
    const char* what;
    uint32_t rowBytes;
    std::vector<int> codes;
    std::vector<std::vector<std::pair<uint32_t, int>>> rows;  // the non-zero bytes of each row
  } cases[] = {
      {"89 sets the prefix after 9; 09 then moves 64 and XORs 01", 80, {0x89, 0x09, 0xFF}, {{{73, 0x01}}}},
      {"a skip code under the prefix", 70, {0x81, 0x01, 0x55, 0xFF}, {{{65, 0x55}}}},
      {"each row is the base of the next", 2, {0xC0, 0xAA, 0xFC, 0x09, 0xFF}, {{{0, 0xAA}}, {{0, 0xAA}, {1, 0x01}}}},
      {"codes of no effect, then C1-F9 masks", 3, {0x00, 0x08, 0xFD, 0xFE, 0xC3, 0xE5, 0xFF}, {{{0, 0x04}, {1, 0xA0}}}},
      {"FA gives the next row as it stands", 2, {0xFA, 0x12, 0x34, 0xFF}, {{}, {{0, 0x12}, {1, 0x34}}}},
      {"runs: a colour change inside a byte, then the rest black", 3, {0xFB, 0x11, 0xFC, 0xFF},
       {{{1, 0x03}, {2, 0xFF}}, {{1, 0x03}, {2, 0xFF}}}},
      {"runs: C4 turns black after four bits", 3, {0xFB, 0xC4, 0xFA, 1, 2, 3, 0xFF},
       {{{0, 0x0F}, {1, 0xFF}, {2, 0xFF}}, {{0, 1}, {1, 2}, {2, 3}}}},
      {"runs: a byte formed bit by bit from a given byte", 2, {0xFB, 0xC0, 0x81, 0xFC, 0xFF},
       {{{0, 0xFE}}, {{0, 0xFE}}}},
      {"the input ends before a row end: no row", 4, {0xC0, 0x11}, {}},
  };
  for (const Case& c : cases) {
    struct Ctx {
      const std::vector<int>* codes;
      size_t at;
      std::vector<std::vector<uint8_t>> rows;
    } ctx{&c.codes, 0, {}};
    auto next = [](void* p) {
      auto* x = static_cast<Ctx*>(p);
      return x->at < x->codes->size() ? (*x->codes)[x->at++] : -1;
    };
    auto row = [](void* p, const uint8_t* bytes, uint32_t n) {
      static_cast<Ctx*>(p)->rows.emplace_back(bytes, bytes + n);
    };
    uint32_t made = Il5DecodeRaster(next, &ctx, c.rowBytes, row);
    EXPECT_EQ(made, c.rows.size()) << c.what;
    ASSERT_EQ(ctx.rows.size(), c.rows.size()) << c.what;
    for (size_t r = 0; r < c.rows.size(); ++r) {
      std::vector<uint8_t> want(c.rowBytes, 0);
      for (const auto& [at, v] : c.rows[r]) want[at] = uint8_t(v);
      EXPECT_EQ(ctx.rows[r], want) << c.what << ", row " << r;
    }
  }
}

}  // namespace
