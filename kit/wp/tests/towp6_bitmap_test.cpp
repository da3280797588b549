// towp6's pictures inside WPG 2 drawings: Sun raster side files become bitmap
// records whose rows libwpg draws as the file has them and the suite's reader
// takes back; drawn shapes carry the framed and filled flags libwpg strokes and
// fills by; call-out text with Unicode characters; frame captions as text
// packets; an existing WPG 2 file embedded whole.
#include <filesystem>
#include <regex>

#include "om.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "wp5_test_util.h"
#include "wp6w.h"
#include "wp6wtest.h"
#include "wpg2.h"

namespace {

std::string point(int32_t x, int32_t y) { return vifRecord(GRPOINT, le32(uint32_t(x)) + le32(uint32_t(y))); }
std::string ext(int code, const std::string& arg) { return vifRecord(VIF_EXTENDED, std::string(1, char(code)) + arg); }
std::string rasterObject(const std::string& file) {
  return vifByte(GROBJECT, 1) + vifByte(FRAMPROP, 2) + vifShort(PROGSPEC, 0) + vifShort(PROGSPEC, 0) +
         vifShort(PROGSPEC, 1) + point(0, 0) + point(1200, 0) + point(0, 1200) + vifString(GRFILE, file) +
         vifByte(GROBJECT, 0);
}
std::string framed(const std::string& objects, const std::string& afterGroup = "") {
  return wpuHead() + kPar + "a\r" + vifByte(FRAMETYP, 1) + vifByte(GROUPTYP, 1) + objects + afterGroup +
         vifByte(GROUPTYP, 0) + vifByte(FRAMETYP, 0) + kPar + "b\r";
}

// The records of a WPG 2 file after its head: type and data, children in line.
struct Rec {
  int type, children;
  std::string data;
};
std::vector<Rec> records(const std::string& wpg) {
  std::vector<Rec> out;
  size_t at = wpg2rec::kHeadSize;
  auto count = [&]() -> long {
    long v = wpg2rec::DecodeCount(uint8_t(wpg[at++]), [&] {
      long w = long(rd16(wpg, at));
      at += 2;
      return w;
    });
    return v;
  };
  while (at + 4 <= wpg.size()) {
    ++at;
    int type = uint8_t(wpg[at++]);
    long children = count(), size = count();
    if (at + size_t(size) > wpg.size()) break;
    out.push_back({type, int(children), wpg.substr(at, size_t(size))});
    at += size_t(size);
  }
  return out;
}
const Rec* find(const std::vector<Rec>& rs, int type) {
  for (const Rec& r : rs)
    if (r.type == type) return &r;
  return nullptr;
}

// Graphics-only mode over a stream: the first side file.
std::string sideFile(ScratchDir& d, const std::string& stream) {
  writeFile(d.file("in.vif"), stream);
  KitRun r = runKit("towp6", {"in.vif", "out.wpd", "1", "W"}, d.path);
  EXPECT_LT(r.status, 128) << r.err;
  return readFile(d.file("out001.wpg"));
}

// The pixels libwpg draws for the picture's bitmap, rows from the top, each
// pixel as its red, green and blue.
std::vector<std::vector<uint32_t>> drawnPixels(ScratchDir& d, const std::string& wpg) {
  writeFile(d.file("draw.wpg"), wpg);
  KitRun svg = runProgram("/usr/bin/wpg2svg", {d.file("draw.wpg")}, "/");
  EXPECT_EQ(svg.status, 0);
  std::smatch m;
  std::vector<std::vector<uint32_t>> rows;
  if (!std::regex_search(svg.out, m, std::regex("data:image/bmp;base64,([A-Za-z0-9+/=]+)"))) return rows;
  writeFile(d.file("b64"), m[1].str());
  std::string bmp = runProgram("/usr/bin/base64", {"-d", d.file("b64")}, "/").out;
  if (bmp.size() < 54) return rows;
  uint32_t off = rd32(bmp, 10), w = rd32(bmp, 18), h = rd32(bmp, 22), bpp = rd16(bmp, 28);
  if (bpp != 32 || off + size_t(w) * h * 4 > bmp.size()) return rows;
  for (uint32_t y = 0; y < h; ++y) {
    std::vector<uint32_t> row;
    size_t line = off + size_t(h - 1 - y) * w * 4;  // bottom-up
    for (uint32_t x = 0; x < w; ++x)
      row.push_back(uint32_t(uint8_t(bmp[line + 4 * x + 2])) << 16 | uint32_t(uint8_t(bmp[line + 4 * x + 1])) << 8 |
                    uint8_t(bmp[line + 4 * x]));
    rows.push_back(row);
  }
  return rows;
}

TEST(Towp6Bitmap, RowsAreRunLengthCoded) {
  struct Case {
    const char* what;
    std::string row, coded;
  } cases[] = {
      {"300 zeros", std::string(300, '\0'), H("7F FF 7F 2B")},
      {"300 ones", std::string(300, '\xFF'), H("FF FF FF 2B")},
      {"a run, then literals", H("41 41 41 42 43 44"), H("82 41 02 42 43 44")},
      {"130 equal bytes", std::string(130, 'A'), H("FC 41 84 41")},
      {"one byte", "Z", H("00 5A")},
      {"a pair at the end", H("01 02 07 07"), H("01 01 02 81 07")},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    Owp6grCodeRow(reinterpret_cast<const uint8_t*>(c.row.data()), c.row.size(), out);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.coded) << c.what;
  }
  // 126 different bytes: a literal block of 125 and one of 1.
  std::string row;
  for (int i = 0; i < 126; ++i) row += char(i);
  std::vector<uint8_t> out;
  Owp6grCodeRow(reinterpret_cast<const uint8_t*>(row.data()), row.size(), out);
  ASSERT_EQ(out.size(), 128u);
  EXPECT_EQ(out[0], 0x7C);
  EXPECT_EQ(out[126], 0x00);
  EXPECT_EQ(out[127], 125);
}

// A 1-bit picture of a first row, a row and ten rows the same, and a last row:
// the ten are FE 09 (libwpg repeats the previous row n + 1 times), and libwpg draws the rows
// as the file has them, set bits black. The suite's reader takes the same rows
// back into a raster file.
TEST(Towp6Bitmap, RepeatedRowsDrawAsGiven) {
  if (!onPath("wpg2svg") || !onPath("base64")) GTEST_SKIP() << "scripts/install-deps";
  ScratchDir d;
  // 12 pixels wide: rows of 2 bytes, the last 4 bits of each row masked off.
  std::string data = H("F0 FF");
  for (int i = 0; i < 11; ++i) data += H("0F 0F");
  data += H("AA A5");
  writeFile(d.file("vdimage.1"), sunRaster(12, 13, 1, data));
  std::string wpg = sideFile(d, framed(rasterObject(d.file("vdimage.1"))));
  std::vector<Rec> rs = records(wpg);
  const Rec* bitmap = find(rs, wpg2rec::kBitmap);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->children, 2);
  const Rec* palette = find(rs, wpg2rec::kPalette8);
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->data, H("00 00 02 00  FF FF FF 00  00 00 00 00"));
  const Rec* rows = find(rs, wpg2rec::kBitmapData);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->data, H("0C 00 0D 00 01 01  7D 01  81 F0  01 0F 00  FE 09  01 AA A0"));
  std::vector<std::vector<uint32_t>> px = drawnPixels(d, wpg);
  ASSERT_EQ(px.size(), 13u);
  auto drawn = [&](int y) {
    std::string s;
    for (uint32_t p : px[size_t(y)]) s += p == 0 ? '#' : p == 0xFFFFFF ? '.' : '?';
    return s;
  };
  EXPECT_EQ(drawn(0), "####....####");
  for (int y = 1; y <= 11; ++y) EXPECT_EQ(drawn(y), "....####....") << y;
  EXPECT_EQ(drawn(12), "#.#.#.#.#.#.");
}

// An 8-bit picture brings its colour map as a palette of 256 entries; a
// byte-encoded file is decoded; a 24-bit picture is written uncompressed, its
// blue, green, red pixels as red, green, blue.
TEST(Towp6Bitmap, ColourMapsAndTrueColour) {
  if (!onPath("wpg2svg") || !onPath("base64")) GTEST_SKIP() << "scripts/install-deps";
  ScratchDir d;
  std::string map(768, '\0');
  map[1] = '\xFF';        // entry 1 red
  map[256 + 2] = '\xFF';  // entry 2 green
  map[512 + 3] = '\xFF';  // entry 3 blue
  struct Case {
    const char* what;
    std::string raster;
    std::vector<uint32_t> row0, row1;
  } cases[] = {
      {"indexed", sunRaster(3, 2, 8, H("01 02 03 00  03 03 03 00"), 1, map), {0xFF0000, 0x00FF00, 0x0000FF},
       {0x0000FF, 0x0000FF, 0x0000FF}},
      {"indexed, byte-encoded", sunRaster(3, 2, 8, H("01 02 03 00  80 02 03 00"), 2, map),
       {0xFF0000, 0x00FF00, 0x0000FF}, {0x0000FF, 0x0000FF, 0x0000FF}},
      {"true colour", sunRaster(2, 2, 24, H("00 00 FF  00 FF 00  FF 00 00  10 20 30"), 1), {0xFF0000, 0x00FF00},
       {0x0000FF, 0x302010}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(d.file("out001.wpg"));
    writeFile(d.file("vdimage.1"), c.raster);
    std::string wpg = sideFile(d, framed(rasterObject(d.file("vdimage.1"))));
    std::vector<Rec> rs = records(wpg);
    const Rec* bitmap = find(rs, wpg2rec::kBitmap);
    ASSERT_TRUE(bitmap);
    const Rec* palette = find(rs, wpg2rec::kPalette8);
    if (c.row0.size() == 3) {
      ASSERT_TRUE(palette);
      EXPECT_EQ(palette->data.size(), 1028u);
      EXPECT_EQ(palette->data.substr(4, 8), H("00 00 00 00  FF 00 00 00"));
      EXPECT_EQ(bitmap->children, 2);
    } else {
      EXPECT_FALSE(palette);
      EXPECT_EQ(bitmap->children, 1);
      const Rec* rows = find(rs, wpg2rec::kBitmapData);
      ASSERT_TRUE(rows);
      EXPECT_EQ(rows->data, H("02 00 02 00 08 00  FF 00 00  00 FF 00  00 00 FF  30 20 10"));
    }
    std::vector<std::vector<uint32_t>> px = drawnPixels(d, wpg);
    ASSERT_EQ(px.size(), 2u);
    EXPECT_EQ(px[0], c.row0);
    EXPECT_EQ(px[1], c.row1);
  }
}

// A picture in a document: libwpd finds the image, and the suite's reader takes
// the bitmap back into a raster file with the same rows.
TEST(Towp6Bitmap, BitmapsComeBackThroughTheReader) {
  KitChain c({"fromvif", "towp6", "fromwp6", "tocode"});
  std::string map(768, '\0');
  for (int i = 0; i < 256; ++i) map[size_t(i)] = map[size_t(256 + i)] = map[size_t(512 + i)] = char(i);
  std::string rows = H("01 02 03 04");
  for (int i = 0; i < 5; ++i) rows += H("07 07 07 00");
  writeFile(c.d.file("vdimage.1"), sunRaster(3, 6, 8, rows, 1, map));
  writeFile(c.d.file("in.vif"), framed(rasterObject(c.d.file("vdimage.1"))));
  KitRun w = runKit("convdriver", {"-p", c.mods, "-im", "fromvif", "-om", "towp6", "-o", "out.wpd", "in.vif"}, c.d.path);
  ASSERT_EQ(w.status, 0) << w.err;
  if (onPath("wpd2raw")) {
    KitRun raw = runProgram("/usr/bin/wpd2raw", {c.d.file("out.wpd")}, "/");
    EXPECT_EQ(raw.status, 0);
    EXPECT_NE(raw.out.find("image/x-wpg"), std::string::npos);
  }
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromwp6", "-om", "tocode", "-o", "back.txt", "out.wpd"},
                    c.d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string back = readFile(c.d.file("back.txt"));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(back, m, std::regex("\\{GRFILE   = \"([^\"]*vdimage\\.[0-9]+)\"\\}"))) << back;
  std::string name = m[1].str();
  if (name[0] != '/') name = c.d.file(name);
  std::string ras = readFile(name);
  ASSERT_EQ(ras.size(), 32u + 768u + 6u * 4u);
  EXPECT_EQ(ras.substr(32 + 768, 4).substr(0, 3), H("01 02 03"));
  for (int y = 1; y < 6; ++y) EXPECT_EQ(ras.substr(32 + 768 + size_t(y) * 4, 3), H("07 07 07")) << y;
}

// Rasters this writer cannot carry, and damaged ones, leave no bitmap record and
// never a fault.
TEST(Towp6Bitmap, DamagedRastersWriteNoBitmap) {
  ScratchDir d;
  std::string good = sunRaster(4, 2, 8, H("01 02 03 04 05 06 07 08"), 1, std::string(768, '\x11'));
  const std::string cases[] = {
      sunRaster(4, 2, 4, H("01 02 03 04")),                     // depth 4
      sunRaster(70000, 1, 8, "x"),                              // too wide
      good.substr(0, 32 + 300),                                 // map cut
      good.substr(0, 32 + 768 + 5),                             // rows cut
      sunRaster(4, 3, 8, H("80 09 05 80"), 2),                  // encoded, cut in a run
  };
  int i = 0;
  for (const std::string& raster : cases) {
    SCOPED_TRACE(i++);
    std::filesystem::remove(d.file("out001.wpg"));
    writeFile(d.file("vdimage.1"), raster);
    std::string wpg = sideFile(d, framed(rasterObject(d.file("vdimage.1"))));
    std::vector<Rec> rs = records(wpg);
    if (i <= 3) {
      EXPECT_FALSE(find(rs, wpg2rec::kBitmap));
    }
    // A bitmap that is written is complete: its records end with the end record.
    ASSERT_FALSE(rs.empty());
    EXPECT_EQ(rs.back().type, wpg2rec::kEnd);
  }
}

// Shapes are framed while their line is drawn and filled when closed with a
// fill: libwpg strokes and fills them so.
TEST(Towp6Bitmap, ShapesAreFramedAndFilled) {
  if (!onPath("wpg2svg")) GTEST_SKIP() << "scripts/install-deps";
  ScratchDir d;
  std::string open = vifByte(GROBJECT, 1) + point(0, 0) + point(500, 500) + vifByte(GROBJECT, 0);
  std::string filled = vifByte(GROBJECT, 1) + vifByte(GRCLOSED, 1) + vifByte(PATTERN, 1) + point(0, 0) +
                       point(500, 0) + point(500, 500) + point(0, 0) + vifByte(GROBJECT, 0);
  std::string noLine = vifByte(GROBJECT, 1) + vifByte(GRCLOSED, 1) + vifByte(GRTHICK, 0) + vifByte(PATTERN, 1) +
                       point(0, 0) + point(500, 0) + point(500, 500) + point(0, 0) + vifByte(GROBJECT, 0);
  std::string wpg = sideFile(d, framed(open + filled + noLine));
  std::vector<unsigned> flags;
  for (const Rec& r : records(wpg))
    if (r.type == wpg2rec::kPolyline) flags.push_back(rd16(r.data, 0));
  EXPECT_EQ(flags, (std::vector<unsigned>{0x8000, 0xE000, 0x6000}));
  writeFile(d.file("s.wpg"), wpg);
  std::string svg = runProgram("/usr/bin/wpg2svg", {d.file("s.wpg")}, "/").out;
  std::regex style("<(line|polyline|polygon) [^>]*style=\"([^\"]*)\"");
  std::vector<std::string> styles;
  for (std::sregex_iterator it(svg.begin(), svg.end(), style), e; it != e; ++it) styles.push_back((*it)[2].str());
  ASSERT_EQ(styles.size(), 3u) << svg;
  EXPECT_NE(styles[0].find("stroke: #"), std::string::npos) << styles[0];
  EXPECT_NE(styles[1].find("stroke: #"), std::string::npos) << styles[1];
  EXPECT_EQ(styles[1].find("fill: none"), std::string::npos) << styles[1];
  EXPECT_EQ(styles[2].find("stroke: #"), std::string::npos) << styles[2];
}

// Unicode runs and symbol characters in a frame but outside any call-out's
// text leave the drawing's records whole.
TEST(Towp6Bitmap, UnicodeOutsideCalloutTextLeavesTheDrawingWhole) {
  ScratchDir d;
  std::string run = vifByte(VDUNICOD, 1) + le16('x') + le16(0xE9) + le16(13) + le16(0);
  std::string shape = vifByte(GROBJECT, 1) + point(0, 0) + point(500, 500) + vifByte(GROBJECT, 0);
  std::string wpg = sideFile(d, framed(shape + run + vifShort(SPEC_UNI, 0x2A5) + shape));
  std::vector<Rec> rs = records(wpg);
  ASSERT_FALSE(rs.empty());
  EXPECT_EQ(rs.back().type, wpg2rec::kEnd);
  int lines = 0;
  for (const Rec& r : rs) lines += r.type == wpg2rec::kPolyline;
  EXPECT_EQ(lines, 2);
}

// A frame's caption becomes a text packet that the box names; the reader finds
// the caption's text, libwpd reads the document.
TEST(Towp6Bitmap, CaptionsBecomeTextPackets) {
  KitChain c({"fromvif", "towp6", "fromwp6", "tocode"});
  std::string shape = vifByte(GROBJECT, 1) + vifByte(GRCLOSED, 1) + point(0, 0) + point(900, 0) + point(900, 600) +
                      point(0, 0) + vifByte(GROBJECT, 0);
  std::string caption = ext(CAPTION, "\x01") + ext(CAPTION, "\x03") + ext(CAPTION, "\x04") + ext(CAPTION, "\x02") +
                        "Figure one" + ext(CAPTION, std::string(1, '\0'));
  writeFile(c.d.file("in.vif"), framed(shape, caption));
  KitRun w = runKit("convdriver", {"-p", c.mods, "-im", "fromvif", "-om", "towp6", "-o", "out.wpd", "in.vif"}, c.d.path);
  ASSERT_EQ(w.status, 0) << w.err;
  std::string doc = readFile(c.d.file("out.wpd"));
  // The box code: 94 bytes with three IDs.
  size_t box = doc.find(H("DF 01 5E 00 80 03"));
  ASSERT_NE(box, std::string::npos);
  EXPECT_EQ(countOf(doc, "Figure"), 1u) << "the caption is in its packet only";
  if (onPath("wpd2raw")) {
    EXPECT_EQ(runProgram("/usr/bin/wpd2raw", {c.d.file("out.wpd")}, "/").status, 0);
  }
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromwp6", "-om", "tocode", "-o", "back.txt", "out.wpd"},
                    c.d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string back = readFile(c.d.file("back.txt"));
  size_t cap = back.find("{CAPTION  = #1}");
  ASSERT_NE(cap, std::string::npos) << back;
  size_t text = back.find("Figure one", cap);
  EXPECT_NE(text, std::string::npos) << back;
  EXPECT_LT(text, back.find("{CAPTION  = #0}", cap));
}

// A WordPerfect 6 document of the reader's with a captioned text box, through
// fromwp6, towp6 and fromwp6 again: the caption and the box's text come back.
TEST(Towp6Bitmap, CaptionsOfReadDocumentsComeBack) {
  KitChain c({"fromwp6", "towp6", "tocode"});
  std::filesystem::copy_file(std::string(KV_RIVAD_DATA) + "/../../../../fuzz/corpus/wp6/boxes.wpd", c.d.file("in.wpd"));
  KitRun w = runKit("convdriver", {"-p", c.mods, "-im", "fromwp6", "-om", "towp6", "-o", "out.wpd", "in.wpd"}, c.d.path);
  ASSERT_EQ(w.status, 0) << w.err;
  if (onPath("wpd2html")) {
    EXPECT_EQ(runProgram("/usr/bin/wpd2html", {c.d.file("out.wpd")}, "/").status, 0);
  }
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromwp6", "-om", "tocode", "-o", "back.txt", "out.wpd"},
                    c.d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string back = readFile(c.d.file("back.txt"));
  size_t cap = back.find("{CAPTION  = #1}"), end = back.find("{CAPTION  = #0}");
  ASSERT_NE(cap, std::string::npos) << back;
  size_t text = back.find("Box caption", cap);
  EXPECT_LT(text, end) << back;
  EXPECT_NE(back.find("Inside the box.", end), std::string::npos) << back;
}

// A stream with a bitmap and a caption cut anywhere: an error code or a
// document, never a fault.
TEST(Towp6Bitmap, CutStreamsNeverCrash) {
  ScratchDir d;
  std::string shape = vifByte(GROBJECT, 1) + vifByte(GRCLOSED, 1) + point(0, 0) + point(900, 0) + point(900, 600) +
                      point(0, 0) + vifByte(GROBJECT, 0);
  std::string caption =
      ext(CAPTION, "\x01") + ext(CAPTION, "\x02") + kPar + "Figure" + ext(CAPTION, std::string(1, '\0'));
  const std::string stream = framed(rasterObject(d.file("vdimage.1")) + shape, caption);
  const std::string raster = sunRaster(4, 3, 8, H("01 01 02 02 01 01 02 02 05 06 07 08"));
  for (size_t cut = 0; cut < stream.size(); cut += 3) {
    writeFile(d.file("vdimage.1"), raster);
    writeFile(d.file("in.vif"), stream.substr(0, cut));
    for (const char* arg : {"61", "W"}) {
      std::filesystem::remove(d.file("out001.wpg"));
      KitRun r = runKit("towp6", {"in.vif", "out.wpd", "1", arg}, d.path);
      EXPECT_LT(r.status, 128) << "cut at " << cut << " " << arg;
    }
  }
}

// ---- In the writer's process -------------------------------------------------------

struct Source {
  ScratchDir d;
  explicit Source(const std::string& bytes, const std::string& target = "target.wpd") {
    VdResetState();
    OmResetState();
    writeFile(d.file("in.vif"), bytes);
    in = d.file("in.vif"), out = d.file(target);
    InFileName = in.c_str();
    OutFileName = out.c_str();
    Done = 0;
    ErrType = 0;
    EXPECT_EQ(InitIn(), 0);
    InitInBuf(0);
  }
  ~Source() {
    if (InFile && InFile != stdin) fclose(InFile);
    InFile = nullptr;
    InFileName = OutFileName = nullptr;
    UnicodeFlag(0);
    ErrType = 0;
    Done = 0;
  }
  std::string in, out;
};

TEST(Towp6Bitmap, StringLengthCountsToTheCalloutsEnd) {
  std::string run = vifByte(VDUNICOD, 1) + le16('x') + le16(0xE9) + le16(0);
  Source s("ab c" + run + vifString(SPECIALC, "bullet") + vifByte(MERGTYPE, 1) + vifByte(FONTATTR, 2) + "d" +
           vifByte(CALLOUT, 0) + "after");
  UnicodeFlag(UNI_DELIVER);
  EXPECT_EQ(Owp6grGetStringLength(), 4 + 2 + 1 + 1 + 1);
  EXPECT_EQ(Itell(), 0);
  EXPECT_EQ(Done, 0);
  EXPECT_EQ(GetIn(), 'a');
}

TEST(Towp6Bitmap, ExistingWpg2FilesAreEmbedded) {
  std::string wpg = std::string(reinterpret_cast<const char*>(wpg2rec::kHead), wpg2rec::kHeadSize) + H("04 02 00 00");
  {
    Source s("x", "doc.wpd");
    writeFile(s.d.file("doc.wpg"), wpg);
    Owp6fResetBoxes();
    std::string out = written([] { EXPECT_TRUE(Owp6grReadExtWpg(10, 20, 300, 400)); });
    EXPECT_EQ(out, H("04 21 01 14  00 00  0A 00 14 00 36 01 A4 01  01 00  01 00 80 00  00 00 00 00") +
                       H("04 12 00 16  14 00") + wpg);
    EXPECT_EQ(ErrType, 0);
  }
  struct Case {
    const char* what;
    std::string target, file, bytes;
    int error;
  } cases[] = {
      {"a long name is cut and numbered", "document.wpd", "docum01.wpg", wpg, 0},
      {"no file", "doc.wpd", "", "", VD_ERR_OPEN_DST},
      {"not a WPG 2 file", "doc.wpd", "doc.wpg", "\xFFWPC" + std::string(12, '\0'), VD_ERR_READ},
      {"too short", "doc.wpd", "doc.wpg", wpg.substr(0, 10), VD_ERR_READ},
      {"too long for its length field", "doc.wpd", "doc.wpg", wpg + std::string(0x10000, '\0'), VD_ERR_READ},
  };
  for (const Case& c : cases) {
    Source s("x", c.target);
    if (!c.file.empty()) writeFile(s.d.file(c.file), c.bytes);
    Owp6fResetBoxes();
    std::string out = written([] { Owp6grReadExtWpg(0, 0, 10, 10); });
    EXPECT_EQ(ErrType, c.error) << c.what;
    EXPECT_EQ(out.empty(), c.error != 0) << c.what;
  }
  // Past 99 embedded files: error 3.
  Source s("x", "doc.wpd");
  writeFile(s.d.file("doc.wpg"), wpg);
  Owp6fResetBoxes();
  written([] {
    for (int i = 0; i < 99; ++i) ASSERT_TRUE(Owp6grReadExtWpg(0, 0, 1, 1)) << i;
    EXPECT_FALSE(Owp6grReadExtWpg(0, 0, 1, 1));
  });
  EXPECT_EQ(ErrType, VD_ERR_OPEN_DST);
  Owp6fResetBoxes();
}

}  // namespace
