// The WordPerfect 5 writer's raster pictures: Sun raster side files become WPG 1
// colour maps and run-length-encoded bitmaps; repeated rows, long runs, 1-bit
// rows, rotation, repeated objects, damaged side files, and the pixels read back.
#include <filesystem>
#include <regex>

#include "wp5_test_util.h"
#include "wp5gr.h"

namespace {

std::string point(int x, int y) { return vifRecord(GRPOINT, le32(uint32_t(x)) + le32(uint32_t(y))); }
std::string rasterObject(const std::string& file, int id, const std::string& pts) {
  return vifByte(GROBJECT, 1) + vifByte(FRAMPROP, 2) + vifShort(PROGSPEC, 0) + vifShort(PROGSPEC, 0) +
         vifShort(PROGSPEC, id) + pts + vifString(GRFILE, file) + vifByte(GROBJECT, 0);
}
const std::string kPlain = point(0, 0) + point(1000, 0) + point(0, 500);
std::string rasterFrame(const std::string& objects) {
  return vifByte(FRAMETYP, 1) + vifByte(GROUPTYP, 1) + objects + vifByte(GROUPTYP, 0) + vifByte(FRAMETYP, 0);
}

// The bitmap records of the document's first picture.
struct Pic {
  int status = 0;
  std::vector<std::pair<int, std::string>> recs;
  std::string image;
};
Pic convert(const std::string& frames) {
  Pic p;
  Wp5Out o = runWp5(wpuHead() + kPar + "x\r" + frames + kPar + "y\r", "51");
  p.status = o.status;
  size_t area = rd32(o.file, 4);
  std::string packet = o.file.substr(area - size_t(g5.GraphicSize), size_t(g5.GraphicSize));
  if (rd16(packet, 0) == 0) return p;
  p.image = packet.substr(6, rd32(packet, 2));
  for (size_t at = 0; at + 2 <= p.image.size();) {
    int type = uint8_t(p.image[at]);
    size_t len = uint8_t(p.image[at + 1]), head = 2;
    if (len == 0xFF) {
      len = rd16(p.image, at + 2);
      head = 4;
      if (len & 0x8000) {
        len = (len & 0x7FFF) << 16 | rd16(p.image, at + 4);
        head = 6;
      }
    }
    p.recs.emplace_back(type, p.image.substr(at + head, len));
    at += head + len;
  }
  return p;
}
std::vector<std::string> ofType(const Pic& p, int type) {
  std::vector<std::string> out;
  for (auto& [t, d] : p.recs)
    if (t == type) out.push_back(d);
  return out;
}

TEST(Wp5Raster, RowsAreEncodedAndRepeated) {
  ScratchDir d;
  struct Case {
    const char* what;
    std::string raster;
    std::string rows;  // the encoded rows after the 20 bytes of placement
  } cases[] = {
      // 1-bit, width 10: rows of 2 bytes, the first 2 bits of the second kept, set bits white.
      {"one bit", sunRaster(10, 2, 1, H("FF C0 00 00")), H("82 00 02 FF C0")},
      {"repeated rows", sunRaster(8, 302, 8, std::string(8, 'a') + std::string(8 * 301, 'b')),
       H("88 61 88 62 00 FF 00 2D")},
      {"long run of FF", sunRaster(300, 1, 8, std::string(300, '\xFF')), H("80 FF 80 2D")},
      {"literals and runs", sunRaster(6, 1, 8, H("01 02 03 03 03 04")), H("02 01 02 83 03 01 04")},
      {"compressed", sunRaster(4, 2, 8, H("80 03 07 80 00 09 09 09"), 2), H("84 07 01 80 83 09")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = d.file("r.ras");
    writeFile(file, c.raster);
    Pic p = convert(rasterFrame(rasterObject(file, 1, kPlain)));
    ASSERT_EQ(p.status, 0);
    auto bitmaps = ofType(p, 0x14);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].substr(20), c.rows);
    EXPECT_TRUE(ofType(p, 0x0E).size() == 1u) << "only the image's own palette";
  }
}

TEST(Wp5Raster, ColourMapsAndPlacement) {
  ScratchDir d;
  std::string map;
  for (int plane = 0; plane < 3; plane++)
    for (int i = 0; i < 256; i++) map += char((i * (plane + 1)) & 0xFF);
  writeFile(d.file("m.ras"), sunRaster(2, 1, 8, H("01 02"), 1, map));
  Pic p = convert(rasterFrame(rasterObject(d.file("m.ras"), 1, kPlain)));
  auto maps = ofType(p, 0x0E);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[1].size(), 772u);
  EXPECT_EQ(maps[1].substr(4 + 3 * 2, 3), H("02 04 06"));
  // A map of another length is not read.
  writeFile(d.file("n.ras"), sunRaster(2, 1, 8, H("01 02"), 1, map.substr(0, 300)));
  p = convert(rasterFrame(rasterObject(d.file("n.ras"), 1, kPlain)));
  EXPECT_EQ(ofType(p, 0x0E).size(), 1u);
  ASSERT_EQ(ofType(p, 0x14).size(), 1u);
  // Unrotated pictures need no trigonometry; a picture whose top edge runs
  // downwards is turned by 90 degrees.
  struct Case {
    std::string pts;
    int rotation;
  } cases[] = {{kPlain, 0}, {point(1000, 500) + point(0, 500) + point(1000, 0), 180},
               {point(0, 0) + point(0, 1000) + point(500, 0), 270}};
  for (const Case& c : cases) {
    writeFile(d.file("r.ras"), sunRaster(2, 1, 8, H("01 02")));
    p = convert(rasterFrame(rasterObject(d.file("r.ras"), 1, c.pts)));
    auto b = ofType(p, 0x14);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(rd16(b[0], 0), unsigned(c.rotation));
  }
}

TEST(Wp5Raster, RepeatedObjectsAndDamagedFiles) {
  ScratchDir d;
  writeFile(d.file("r.ras"), sunRaster(2, 1, 8, H("01 02")));
  std::string again = vifByte(GROBJECT, 1) + vifByte(FRAMPROP, 2) + vifShort(PROGSPEC, 0) + vifShort(PROGSPEC, 0) +
                      vifShort(PROGSPEC, 7) + vifRecord(GRSIZE, le32(10) + le32(10)) + vifByte(GROBJECT, 0);
  Pic p = convert(rasterFrame(rasterObject(d.file("r.ras"), 7, kPlain) + again));
  EXPECT_EQ(ofType(p, 0x14).size(), 2u);
  // A run past its row's end stops there.
  writeFile(d.file("run.ras"), sunRaster(4, 2, 8, H("80 FF 05 80 FF 06"), 2));
  Pic q = convert(rasterFrame(rasterObject(d.file("run.ras"), 1, kPlain)));
  auto b = ofType(q, 0x14);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].substr(20), H("84 05 84 06"));
}

// A side raster the writer cannot read leaves its picture out, and the run says
// so (status 24, the note on the standard error) while the rest of the document
// is written; towp5 dropped them with status 0 and only a trace. Compressed rows
// cut short keep the rows the file holds.
TEST(Wp5Raster, DamagedSideFilesAreReportedAsLost) {
  const std::string good = sunRaster(16, 4, 8, std::string(64, 'q'));
  const char* unreadable = "A picture's raster file cannot be read: the picture is left out.";
  const char* badHeader = "A picture's raster file is not a 1- or 8-bit raster this writer reads: the picture is left out.";
  const char* cutShort = "A picture's raster file is cut short: the picture is left out.";
  struct Case {
    const char* what;
    std::string raster;  // the side file; empty: none
    const char* note;
    std::string rows;  // the rows written; empty: no bitmap
  } cases[] = {
      {"missing", "", "The picture file vdimage.1 is missing: the picture's place was written without it.", ""},
      {"a directory", "dir", unreadable, ""},
      {"header cut", good.substr(0, 20), badHeader, ""},
      {"not a raster", H("00 01 02 03") + good.substr(4), badHeader, ""},
      {"too large", sunRaster(100000, 100000, 8, "xy"), badHeader, ""},
      {"24 bits", sunRaster(4, 1, 24, std::string(12, 'c')), badHeader, ""},
      {"rows cut", good.substr(0, 60), cutShort, ""},
      {"map and no rows", sunRaster(4, 4, 8, "ab", 1, std::string(768, 'm')), cutShort, ""},
      {"compressed rows cut", sunRaster(4, 3, 8, H("80 03 07"), 2),
       "A picture's raster file is cut short: the rows it lacks are left out.", H("84 07")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir d;
    std::filesystem::copy_file(std::string(KV_TEST_DATA) + "/raster.vif", d.file("raster.vif"));
    if (c.raster == "dir") std::filesystem::create_directory(d.file("vdimage.1"));
    else if (!c.raster.empty()) writeFile(d.file("vdimage.1"), c.raster);
    KitRun r = runKit("towp5", {"raster.vif", "out.wp5", "1", "51"}, d.path);
    EXPECT_EQ(r.status, 24) << r.err;
    EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
    const std::string out = readFile(d.file("out.wp5"));
    EXPECT_NE(out.find("Inside the box."), std::string::npos) << "the rest of the document";
    const size_t bitmap = out.find(H("14 FF 00 80"));
    if (c.rows.empty()) {
      EXPECT_EQ(bitmap, std::string::npos);
    } else {
      ASSERT_NE(bitmap, std::string::npos);
      EXPECT_EQ(out.substr(bitmap + 6 + 20, c.rows.size()), c.rows);
    }
  }
}

// The memory a program run under a limit may take. The address sanitizer reserves
// its shadow memory when the program starts, which a limit on the address space
// refuses, so a sanitized program is given the limit on each allocation instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kMemoryLimit = "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=400\"; ";
#else
constexpr const char* kMemoryLimit = "ulimit -v 400000; ";
#endif

// A side raster whose header gives a length of gigabytes for a few bytes of 8-bit
// rows is refused before its rows are taken, as any side file that cannot fill
// its rows is: towp5 took two rows of 2 GB for the 50-byte file fuzzing found.
// Run here as the program under a memory limit, beside the same raster intact.
TEST(Wp5Raster, ALengthItsFileCannotHoldIsRefusedBeforeTheRows) {
  for (uint32_t length : {18u, 0xF4010014u}) {
    ScratchDir d;
    std::filesystem::copy_file(std::string(KV_TEST_DATA) + "/raster.vif", d.file("raster.vif"));
    std::string raster = sunRaster(9, 2, 8, std::string(18, 'x'));
    raster.replace(16, 4, be32(length));
    writeFile(d.file("vdimage.1"), raster);
    KitRun r = runProgram("/bin/sh", {"-c", std::string(kMemoryLimit) + "exec \"$0\" raster.vif out.wp5 51", binDir() + "/towp5"},
                          d.path);
    // The refused picture is a loss of the run.
    ASSERT_EQ(r.status, length == 18u ? 0 : 24) << length << r.err;
    // The first row, nine bytes 'x', and the second as its repeat.
    const bool drawn = readFile(d.file("out.wp5")).find(H("89 78 00 01")) != std::string::npos;
    EXPECT_EQ(drawn, length == 18u) << length;
  }
}

// 5.0 rasters (the raster property before the object, as the readers write it)
// are boxes of their own with plain bitmaps; a frame with more becomes their master.
TEST(Wp5Raster, FiveZeroRastersAreBoxesOfTheirOwn) {
  ScratchDir d;
  writeFile(d.file("r.ras"), sunRaster(4, 2, 8, H("01 02 03 04 01 02 03 04")));
  auto raster = [&](int id) {
    return vifByte(FRAMPROP, 2) + vifByte(GROBJECT, 1) + vifShort(PROGSPEC, 0) + vifShort(PROGSPEC, 0) +
           vifShort(PROGSPEC, id) + kPlain + vifString(GRFILE, d.file("r.ras")) + vifByte(GROBJECT, 0) +
           vifByte(FRAMPROP, 1);
  };
  auto countBoxes = [](const std::string& body) { return countOf(body, H("DA 00 79 00")); };
  Wp5Out o = runWp5(wpuHead() + kPar + "x\r" + rasterFrame(raster(1)) + kPar + "y\r", "50");
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(countBoxes(o.body), 1u);
  size_t area = rd32(o.file, 4);
  std::string packet = o.file.substr(area - size_t(g5.GraphicSize), size_t(g5.GraphicSize));
  ASSERT_EQ(rd16(packet, 0), 1u);
  std::string img = packet.substr(6);
  size_t bm = img.find(H("0B FF"));
  ASSERT_NE(bm, std::string::npos);
  EXPECT_EQ(img.substr(bm + 6, 10), le16(4) + le16(2) + le16(8) + le16(150) + le16(150));
  EXPECT_EQ(img.substr(bm + 16), H("04 01 02 03 04 00 01"));
  EXPECT_TRUE(has(o.body, "y"));
  // Two rasters and a drawing: the two boxes, then the master with the drawing.
  std::string drawing = vifByte(GROBJECT, 1) + vifByte(GRCLOSED, 0) + point(0, 0) + point(900, 900) + vifByte(GROBJECT, 0);
  o = runWp5(wpuHead() + kPar + "x\r" + rasterFrame(drawing + raster(1) + raster(2)) + kPar + "y\r", "50");
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(countBoxes(o.body), 3u);
  EXPECT_TRUE(has(o.body, "y"));
}

// Pictures that netpbm writes as Sun rasters come back pixel for pixel through
// wpg2svg's bitmap.
TEST(Wp5RasterReaders, PixelsComeBack) {
  for (const char* p : {"pnmtorast", "rasttopnm", "bmptopnm", "wpg2svg", "pbmmake", "pgmramp", "pnmtopnm", "ppmtopgm"})
    if (!onPath(p)) GTEST_SKIP() << "netpbm or libwpg-tools missing: scripts/install-deps";
  ScratchDir d;
  struct Source {
    const char* make;
  } sources[] = {{"pbmmake -g 37 9 | pnmtorast -standard > src.ras"},
                 {"pgmramp -lr 40 6 | pnmtorast > src.ras"},
                 {"pgmramp -lr 300 3 | pnmtorast -standard > src.ras"}};
  for (const Source& s : sources) {
    SCOPED_TRACE(s.make);
    ASSERT_EQ(runProgram("/bin/sh", {"-c", s.make}, d.path).status, 0);
    Pic p = convert(rasterFrame(rasterObject(d.file("src.ras"), 1, kPlain)));
    ASSERT_EQ(ofType(p, 0x14).size(), 1u);
    writeFile(d.file("p.wpg"), H("FF 57 50 43 10 00 00 00 01 16 01 00 00 00 00 00") + p.image + H("10 00"));
    KitRun svg = runProgram("/usr/bin/wpg2svg", {"p.wpg"}, d.path);
    ASSERT_EQ(svg.status, 0);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg.out, m, std::regex("data:image/bmp;base64,([^\"]*)")));
    writeFile(d.file("p.b64"), m[1].str());
    std::string cmd =
        "base64 -d p.b64 > p.bmp && bmptopnm p.bmp | ppmtopgm | pamdepth 255 | pnmtopnm -plain > got.pgm && "
        "rasttopnm src.ras | ppmtopgm | pamdepth 255 | pnmtopnm -plain > want.pgm";
    ASSERT_EQ(runProgram("/bin/sh", {"-c", cmd}, d.path).status, 0);
    EXPECT_EQ(readFile(d.file("got.pgm")), readFile(d.file("want.pgm")));
  }
}

}  // namespace
