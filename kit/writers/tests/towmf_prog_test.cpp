// towmf as a user runs it: side files beside the target and nothing else, the
// chain's picture side files consumed and other named files left alone, bitmaps
// from rasters that netpbm made, the metafiles read by libwmf's converters and by
// LibreOffice, the Interleaf fixtures through fromil5 and the driver, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "prog_util.h"
#include "wmfwalk.h"

namespace fs = std::filesystem;

namespace {

std::string be32(uint32_t v) {
  std::string s;
  for (int k = 3; k >= 0; --k) s += char(v >> (8 * k));
  return s;
}

// A standard Sun raster header without a colour map.
std::string sunHead(uint32_t w, uint32_t h, uint32_t depth, uint32_t length) {
  return be32(0x59A66A95) + be32(w) + be32(h) + be32(depth) + be32(length) + be32(1) + be32(0) + be32(0);
}

KitRun sh(const std::string& cmd, const std::string& dir) { return runProgram("/bin/sh", {"-c", cmd}, dir); }

bool haveNetpbm() { return onSystemPath("pnmtorast") && onSystemPath("pnmpsnr") && onSystemPath("pngtopnm"); }
bool haveLibwmf() { return onSystemPath("wmf2svg") && onSystemPath("wmf2gd"); }

std::string sideFile(const std::string& dir, int n, const std::string& base = "out") {
  char name[64];
  snprintf(name, sizeof name, "/%s%03d.wmf", base.c_str(), n);
  return dir + name;
}

std::vector<std::string> sideFiles(const std::string& dir, const std::string& base = "out") {
  std::vector<std::string> out;
  for (int n = 1; fs::exists(sideFile(dir, n, base)); ++n) out.push_back(sideFile(dir, n, base));
  return out;
}

// The metafile of a side file, without its descriptor, as the tools read it.
std::string bareMetafile(const std::string& side) {
  std::string bare = side + ".bare.wmf";
  writeFile(bare, readFile(side).substr(58));
  return bare;
}

// A bitmap frame of the raster `name`: upright, w x h thousandths of an inch.
VifStream& bitmapFrame(VifStream& v, const std::string& name, int w, int h, int cols, int rows) {
  v.b(0x50, 1).b(0x5E, 2).xb(0x58, 1).xy(0x56, 0, 0).xy(0x57, w, h).b(0x51, 1);
  v.object().pt(0, 0).pt(w, 0).pt(0, h).pt(0, 0).pt(cols - 1, rows - 1).str(0x5F, name).endObject();
  return v.endFrame();
}

// Netpbm images of 64 x 48 pixels: squares in black and white, a grey ramp and
// a colour field of more than 256 colours.
void makeImages(const std::string& dir) {
  std::string pbm = "P1\n64 48\n", pgm = "P2\n64 48\n255\n", ppm = "P3\n64 48\n255\n";
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      pbm += ((x / 8 + y / 8) % 2) ? "1 " : "0 ";
      pgm += std::to_string((x * 4 + y) % 256) + " ";
      ppm += std::to_string(x * 4) + " " + std::to_string(y * 5) + " " + std::to_string(255 - x * 2) + " ";
    }
  writeFile(dir + "/bw.pbm", pbm);
  writeFile(dir + "/grey.pgm", pgm);
  writeFile(dir + "/colour.ppm", ppm);
}

TEST(TowmfProg, BitmapsFromRastersRenderCloseToTheirSource) {
  if (!haveNetpbm() || !haveLibwmf()) GTEST_SKIP() << "netpbm or libwmf-bin missing";
  ScratchDir d;
  makeImages(d.path);
  struct Img {
    const char* pnm;
    int depth;
  } imgs[] = {{"bw.pbm", 1}, {"grey.pgm", 8}, {"colour.ppm", 24}};
  // each image as a standard and as a byte-encoded raster
  VifStream v;
  int n = 0;
  for (const char* layout : {"-standard", "-rle"})
    for (const Img& i : imgs) {
      ++n;
      std::string name = "vdimage." + std::to_string(n);
      ASSERT_EQ(sh("pnmtorast " + std::string(layout) + " " + i.pnm + " > " + name, d.path).status, 0);
      bitmapFrame(v, name, 1000, 750, 64, 48);
    }
  writeFile(d.file("in.vif"), v.s);
  KitRun r = runKit("towmf", {"in.vif", "out.doc"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> sides = sideFiles(d.path);
  ASSERT_EQ(sides.size(), 6u);
  for (int k = 1; k <= 6; ++k) EXPECT_FALSE(fs::exists(d.file("vdimage." + std::to_string(k))));  // consumed
  for (size_t k = 0; k < sides.size(); ++k) {
    WmfFile w = walkWmf(readFile(sides[k]));
    ASSERT_EQ(w.error, "");
    ASSERT_EQ(w.count(0x0F43), 1u);
    const WmfRecord& dib = *w.all(0x0F43)[0];
    const Img& img = imgs[k % 3];
    EXPECT_EQ(dib.p[18], img.depth);  // bits per pixel in the info header
    EXPECT_EQ(w.winW, 64);  // the first bitmap of a frame sets the window to its pixels
    EXPECT_EQ(w.winH, 48);
    EXPECT_EQ(w.xExt, 1440);
    std::string bare = bareMetafile(sides[k]);
    // rendered ten times as large and boxed down to the raster's pixels (libwmf
    // smooths a stretched bitmap); the 1-bit image back to black and white
    std::string pnm = img.pnm;
    std::string kind = pnm.substr(pnm.size() - 3);
    std::string toGrey = kind == "ppm" ? "" : " | ppmtopgm";
    std::string toBits = kind == "pbm" ? " | pgmtopbm -threshold | pamdepth 255 | pamtopnm" : "";
    std::string source = kind == "pbm" ? "pamdepth 255 " + pnm + " | pamtopnm" : "cat " + pnm;
    KitRun g = sh("wmf2gd --maxwidth=640 --maxheight=480 --maxsize -o out.png '" + bare +
                      "' && pngtopnm out.png | pamscale -width 64 -height 48 -filter box" + toGrey + toBits +
                      " > r.pnm && " + source + " > s.pnm && pnmpsnr r.pnm s.pnm",
                  d.path);
    ASSERT_EQ(g.status, 0) << g.err;
    // pnmpsnr: "... lumina 27.50 dB" or "Y color component ... 27.50 dB" per component
    std::string text = g.err + g.out;
    double worst = 1000;
    for (size_t at = 0; (at = text.find(" dB", at)) != std::string::npos; ++at) {
      size_t start = text.rfind(' ', at - 1);
      worst = std::min(worst, atof(text.substr(start + 1, at - start - 1).c_str()));
    }
    if (text.find("no difference") != std::string::npos) worst = 1000;
    EXPECT_GT(worst, 20.0) << img.pnm << "\n" << text;
  }
}

// Rows as each depth stores them, bottom row first, padded to 4 bytes.
TEST(TowmfProg, RowsOfEachDepth) {
  struct Case {
    const char* name;
    std::string raster;
    size_t tableWords;
    std::vector<uint16_t> rows;  // the words after the colour table
  } cases[] = {
      // two rows of 17 set pixels, each stored in 4 bytes with every bit set: 3
      // bytes a row, the last masked to the 17th pixel's bit, one pad byte
      {"17 pixels of 1 bit", sunHead(17, 2, 1, 8) + std::string(8, '\xFF'), 4, {0xFFFF, 0x0080, 0xFFFF, 0x0080}},
      // one pixel of 24 bits a row (blue, green, red in the file): 3 bytes and a pad
      {"1 pixel of 24 bits", sunHead(1, 2, 24, 8) + std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8), 0,
       {0x0504, 0x0006, 0x0201, 0x0003}},
      // 8 bits without a colour map: a table of 256 zero entries
      {"2 pixels of 8 bits", sunHead(2, 1, 8, 2) + "\x07\x08", 512, {0x0807, 0}},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    writeFile(d.file("vdimage.1"), c.raster);
    VifStream v;
    // a line first, so the bitmap is placed by its corners
    v.frame(2000, 2000).object().pt(0, 0).pt(100, 100).endObject();
    v.b(0x5E, 2).object().pt(100, 100).pt(600, 100).pt(100, 300).str(0x5F, "vdimage.1").endObject();
    writeFile(d.file("in.vif"), v.endFrame().s);
    ASSERT_EQ(runKit("towmf", {"in.vif", "out.doc"}, d.path).status, 0) << c.name;
    WmfFile w = walkWmf(readFile(sideFile(d.path, 1)));
    ASSERT_EQ(w.error, "") << c.name;
    ASSERT_EQ(w.count(0x0F43), 1u) << c.name;
    const WmfRecord& dib = *w.all(0x0F43)[0];
    const size_t at = 11 + 20 + c.tableWords;  // parameter words before the rows
    ASSERT_EQ(dib.p.size(), at + c.rows.size()) << c.name;
    EXPECT_EQ(std::vector<uint16_t>(dib.p.begin() + long(at), dib.p.end()), c.rows) << c.name;
    for (size_t k = 31; k < at && c.tableWords == 512; ++k) EXPECT_EQ(dib.p[k], 0) << k;
    if (c.tableWords == 4) {  // without a map a set bit is black: white, then black
      std::vector<uint16_t> table(dib.p.begin() + 31, dib.p.begin() + 35), want = {0xFFFF, 0x00FF, 0, 0};
      EXPECT_EQ(table, want);
    }
    // placed by its corners: at (144, 144), 720 x 288 twips
    EXPECT_EQ(dib.s(10), 144) << c.name;
    EXPECT_EQ(dib.s(9), 144) << c.name;
    EXPECT_EQ(dib.s(8), 720) << c.name;
    EXPECT_EQ(dib.s(7), 288) << c.name;
  }
}

TEST(TowmfProg, DescriptorCropsAndBorders) {
  ScratchDir d;
  writeFile(d.file("vdimage.1"), sunHead(100, 10, 8, 1000) + std::string(1000, '\x40'));
  writeFile(d.file("vdimage.2"), sunHead(5000, 1, 8, 5000) + std::string(5000, '\x40'));
  VifStream v;
  // the middle half of the columns shown: the frame doubles, a quarter cropped each side
  v.b(0x50, 1).b(0x5E, 2).xb(0x58, 1).xy(0x56, 0, 0).xy(0x57, 1000, 500).b(0x51, 1);
  v.object().pt(0, 0).pt(1000, 0).pt(0, 500).pt(25, 0).pt(74, 9).str(0x5F, "vdimage.1").endObject().endFrame();
  // 1 of 5000 columns: the ratio would be 0, the frame keeps its size
  v.b(0x50, 1).b(0x5E, 2).xb(0x58, 1).xy(0x56, 0, 0).xy(0x57, 1000, 500).b(0x51, 1);
  v.object().pt(0, 0).pt(1000, 0).pt(0, 500).pt(0, 0).pt(0, 0).str(0x5F, "vdimage.2").endObject().endFrame();
  // crops given after the frame's group opened, and a top border of thickness 10
  v.frame(1000, 1000).xxy(0x59, 1, 300).xxy(0x59, 4, 200).xxy(0x59, 2, 100).xxy(0x59, 8, 50);
  v.b(0x55, 1).b(0xB7, 1).b(0xB9, 2).i(0x5A, 10).b(0xB9, 0).xy(0x57, 1000, 1000).l(0x19, int32_t(0x8100FF00)).b(0xB7, 0);
  v.object().pt(0, 0).pt(100, 100).pt(200, 0).endObject().endFrame();
  // crops as the side's byte and the four bytes of its distance after it (the
  // form the Dedir, WordPerfect 6 and MIF readers write), distances above 255
  const int32_t oneByte[4] = {300, 1200, 256, 50};  // left, top, right, bottom
  v.frame(1000, 1000);
  for (int k = 0; k < 4; ++k)
    v.rec(0xFF, std::string{char(0x59), char("\1\4\2\x08"[k])} + VifStream::le(uint32_t(oneByte[k]), 4));
  v.object().pt(0, 0).pt(100, 100).pt(200, 0).endObject().endFrame();
  writeFile(d.file("in.vif"), v.s);
  KitRun r = runKit("towmf", {"in.vif", "out.doc"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> sides = sideFiles(d.path);
  ASSERT_EQ(sides.size(), 4u);
  std::vector<WmfFile> w;
  for (const std::string& s : sides) w.push_back(walkWmf(readFile(s)));
  for (const WmfFile& f : w) ASSERT_EQ(f.error, "");
  EXPECT_EQ(w[0].xExt, 2880u);
  EXPECT_EQ(w[0].yExt, 720u);
  EXPECT_EQ(w[0].crop[0], 720);
  EXPECT_EQ(w[0].crop[2], 720);
  EXPECT_EQ(w[1].xExt, 1440u);
  EXPECT_EQ(w[1].crop[0], 0);
  EXPECT_EQ(w[2].crop[0], 300);
  EXPECT_EQ(w[2].crop[1], 200);
  EXPECT_EQ(w[2].crop[2], 100);
  EXPECT_EQ(w[2].crop[3], 50);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(w[3].crop[k], oneByte[k]) << "side " << k;
  EXPECT_EQ(w[2].borders[0], 2);  // width bits of a thickness of 8 to 12
  // the border's background: a polygon of the frame's size in the fill colour
  ASSERT_GE(w[2].count(0x0324), 1u);
  EXPECT_EQ(w[2].all(0x02FC)[0]->l(1), 0x00FF00u);
}

TEST(TowmfProg, RastersThatCannotBeReadLeaveTheirGraphicAndAnError) {
  ScratchDir d;
  // a header of 100 x 100 pixels over 10 bytes of rows
  writeFile(d.file("vdimage.1"), sunHead(100, 100, 8, 10000) + std::string(10, 'x'));
  VifStream v;
  bitmapFrame(v, "vdimage.1", 1000, 1000, 100, 100);
  v.frame(1000, 1000).object().pt(0, 0).pt(100, 100).pt(200, 0).endObject().endFrame();
  writeFile(d.file("in.vif"), v.s);
  KitRun r = runKit("towmf", {"in.vif", "out.doc"}, d.path);
  EXPECT_EQ(r.status, 4) << r.out;
  EXPECT_NE(r.err.find("could not be read"), std::string::npos) << r.err;
  std::vector<std::string> sides = sideFiles(d.path);
  ASSERT_EQ(sides.size(), 2u);  // the graphic goes on without its bitmap
  EXPECT_EQ(walkWmf(readFile(sides[0])).count(0x0F43), 0u);
  EXPECT_EQ(walkWmf(readFile(sides[1])).count(0x0325), 1u);
  EXPECT_FALSE(fs::exists(d.file("vdimage.1")));
}

// A metafile name a file has already (the user's) is passed over: the file stays
// as it was, the pictures take the next free names, and the run names them in
// its report, run alone or in a chain (where its output is not shown).
TEST(TowmfProg, ExistingFilesKeepTheirNames) {
  for (bool chained : {false, true}) {
    KitChain c({"fromvif", "towmf"});
    ScratchDir& d = c.d;
    writeFile(d.file("out001.wmf"), "the user's");
    VifStream v;
    for (int i = 0; i < 2; i++) v.frame(1000, 1000, 1).object().pt(0, 0).pt(1000, 1000).endObject().endFrame();
    writeFile(d.file("in.vif"), v.s);
    KitRun r = chained ? runKit("convdriver", {"-p", c.mods, "-im", "fromvif", "-om", "towmf", "-o", "out.doc", "in.vif"},
                                d.path)
                       : runKit("towmf", {"in.vif", "out.doc"}, d.path);
    const std::string said = r.out + r.err + readFile(d.file("vdErrMsg.333"));
    EXPECT_EQ(r.status, chained ? 0 : 24) << said;
    EXPECT_EQ(readFile(d.file("out001.wmf")), "the user's");
    for (int n : {2, 3}) {
      EXPECT_EQ(walkWmf(readFile(sideFile(d.path, n))).error, "") << n;
      const std::string name = sideFile(d.path, n).substr(d.path.size() + 1);
      if (!chained) {
        EXPECT_NE(r.out.find("Picture file " + name + " written."), std::string::npos) << r.out;
      }
      EXPECT_NE(said.find("the picture files written: "), std::string::npos) << said;
      EXPECT_NE(said.find(name), std::string::npos) << chained << said;
    }
  }
}

TEST(TowmfProg, OnlyChainSideFilesAreConsumed) {
  ScratchDir d;
  fs::create_directory(d.file("pics"));
  const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n";
  writeFile(d.file("vdepsi.1"), eps);
  writeFile(d.file("pics/keep.eps"), eps);
  // a placeable metafile: its 22-byte head, then an 18-byte header and the end record
  std::string meta = std::string("\xD7\xCD\xC6\x9A", 4) + std::string(18, '\x01');
  std::string bare = std::string("\x01\x00\x09\x00\x00\x03\x0C\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00", 18) +
                     std::string("\x03\x00\x00\x00\x00\x00", 6);
  writeFile(d.file("vdimage.7"), meta + bare);
  writeFile(d.file("pics/keep.wmf"), meta + bare);
  VifStream v;
  auto epsi = [&](const std::string& name) {
    v.frame(1000, 1000, 9).object().pt(0, 0).pt(1000, 0).pt(0, 1000).str(0x5F, name).endObject().endFrame();
  };
  auto external = [&](const std::string& name) {
    v.b(0x50, 1).b(0x5E, 26).xy(0x57, 1000, 1000).b(0x51, 1).object().str(0x5F, name).endObject().endFrame();
  };
  epsi("vdepsi.1");
  epsi("pics/keep.eps");
  external("vdimage.7");
  external("pics/keep.wmf");
  writeFile(d.file("in.vif"), v.s);
  KitRun r = runKit("towmf", {"in.vif", "out.doc"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(fs::exists(d.file("vdepsi.1")));
  EXPECT_FALSE(fs::exists(d.file("vdimage.7")));
  EXPECT_TRUE(fs::exists(d.file("pics/keep.eps")));
  EXPECT_TRUE(fs::exists(d.file("pics/keep.wmf")));
  std::vector<std::string> sides = sideFiles(d.path);
  ASSERT_EQ(sides.size(), 4u);
  for (int k : {0, 1}) {
    WmfFile w = walkWmf(readFile(sides[size_t(k)]));
    ASSERT_EQ(w.error, "");
    ASSERT_EQ(w.count(0x0324), 1u);  // the labelled box
    ASSERT_EQ(w.count(0x0521), 1u);
    EXPECT_EQ(w.all(0x0521)[0]->p[1], 'E' | 'P' << 8);
  }
  for (int k : {2, 3}) {
    std::string side = readFile(sides[size_t(k)]);
    EXPECT_EQ(side.size(), 58 + bare.size());  // the placeable head is not copied
    EXPECT_EQ(side.substr(58), bare);
    EXPECT_EQ(uint8_t(side[0]) | uint8_t(side[1]) << 8, int(58 + bare.size()));
  }
  // a missing EPSI file leaves the frame without its box
  ScratchDir e;
  VifStream m;
  m.frame(1000, 1000, 9).object().pt(0, 0).pt(1000, 0).pt(0, 1000).str(0x5F, "vdepsi.9").endObject().endFrame();
  writeFile(e.file("in.vif"), m.s);
  KitRun mr = runKit("towmf", {"in.vif", "out.doc"}, e.path);
  EXPECT_EQ(mr.status, 4);
  ASSERT_EQ(sideFiles(e.path).size(), 1u);
  EXPECT_EQ(walkWmf(readFile(sideFile(e.path, 1))).count(0x0324), 0u);
}

TEST(TowmfProg, StreamsWithoutGraphicsAndBadStreams) {
  struct Case {
    const char* name;
    std::string stream;
    int status;
    size_t sides;
  } cases[] = {
      // Nothing to write is said, and the run fails (24).
      {"text only", VifStream().b(0xD6, 0).text("Hello\r").s, 24, 0},
      {"no stream head", std::string("\0\xF0\x02\x28", 4) + VifStream().frame(1000, 1000).endFrame().s.substr(4), 8, 0},
      {"not a stream", "plain text", 8, 0},
      {"empty", "", 8, 0},
      {"cut inside a frame", VifStream().frame(1000, 1000).object().pt(0, 0).pt(10, 10).s, 4, 0},
      {"cut inside a record", VifStream().frame(1000, 1000).object().s + std::string("\0\x56\x08\x01\x02", 5), 4, 0},
      {"a good frame, then a cut one",
       VifStream().frame(1000, 1000).endFrame().frame(1000, 1000).object().pt(0, 0).s, 4, 1},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    writeFile(d.file("in.vif"), c.stream);
    KitRun r = runKit("towmf", {"in.vif", "out.doc"}, d.path);
    EXPECT_EQ(r.status, c.status) << c.name << r.out << r.err;
    EXPECT_EQ(sideFiles(d.path).size(), c.sides) << c.name;
    EXPECT_FALSE(fs::exists(d.file("out.doc"))) << c.name;
    if (c.status == 24) {
      EXPECT_NE(r.err.find("The stream holds no picture"), std::string::npos) << r.err;
    }
  }
}

TEST(TowmfProg, AFailingWriteLeavesNoCutMetafile) {
  ScratchDir d;
  VifStream v;
  v.frame(3000, 3000).object();
  for (int k = 0; k < 900; ++k) v.pt(k, k % 2 ? 100 : 0);
  v.endObject().endFrame();
  writeFile(d.file("in.vif"), v.s);
  fs::create_directory(d.file("tmp"));
  // a file-size limit of 2 KB, its signal ignored so that writes fail instead
  KitRun r = runProgram("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 4; exec \"$0\" in.vif out.doc", binDir() + "/towmf"},
                        d.path, {"TMPDIR=" + d.file("tmp")});
  EXPECT_EQ(r.status, 5) << r.out << r.err;
  EXPECT_TRUE(sideFiles(d.path).empty());
  EXPECT_TRUE(dirNames(d.file("tmp")).empty());  // the working file is gone too
}

TEST(TowmfProg, WithoutAWorkingFileTheFramesAreReadOverAndReported) {
  ScratchDir d;
  VifStream v;
  v.frame(1000, 1000).object().pt(0, 0).pt(100, 100).pt(200, 0).endObject().endFrame();
  v.frame(1000, 1000).endFrame();
  writeFile(d.file("in.vif"), v.s);
  KitRun r = runKit("towmf", {"in.vif", "out.doc"}, d.path, {"TMPDIR=" + d.file("none")});
  EXPECT_EQ(r.status, 24) << r.out << r.err;
  EXPECT_TRUE(sideFiles(d.path).empty());
  // the skeleton hands the report on and removes the message file
  EXPECT_NE((r.out + r.err).find("Failed to open WMF working file!"), std::string::npos) << r.out << r.err;
}

TEST(TowmfProg, ShapesStandWhereTheirTwipsSay) {
  if (!haveLibwmf()) GTEST_SKIP() << "libwmf-bin missing";
  ScratchDir d;
  VifStream v;
  v.frame(5000, 2500).b(0x54, 17).object().pt(1000, 500).pt(4000, 500).pt(4000, 2000).endObject();
  v.object().b(0x5C, 2).b(0x5D, 1).pt(500, 500).pt(1500, 500).pt(500, 1500).endObject().endFrame();
  writeFile(d.file("in.vif"), v.s);
  ASSERT_EQ(runKit("towmf", {"in.vif", "out.doc"}, d.path).status, 0);
  std::string bare = bareMetafile(sideFile(d.path, 1));
  KitRun r = sh("wmf2svg -o out.svg '" + bare + "'", d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string svg = readFile(d.file("out.svg"));
  // the polyline's points give the drawing's scales and offset (wmf2svg fits a
  // drawing into its page on each axis); the ellipse must then stand where its
  // twips say
  size_t at = svg.find("<polyline points=\"");
  ASSERT_NE(at, std::string::npos) << svg;
  double p[6] = {};
  ASSERT_EQ(sscanf(svg.c_str() + at + 18, "%lf,%lf %lf,%lf %lf,%lf", p, p + 1, p + 2, p + 3, p + 4, p + 5), 6) << svg;
  double sx = (p[2] - p[0]) / (5760 - 1440), sy = (p[5] - p[3]) / (2880 - 720);
  double ox = p[0] - 1440 * sx, oy = p[1] - 720 * sy;
  EXPECT_GT(sx, 0);
  EXPECT_GT(sy, 0);
  EXPECT_NEAR(p[3], p[1], 0.5);
  EXPECT_NEAR(p[4], p[2], 0.5);
  at = svg.find("<ellipse");
  ASSERT_NE(at, std::string::npos) << svg;
  auto attr = [&](const char* name) { return atof(svg.c_str() + svg.find(name, at) + strlen(name)); };
  EXPECT_NEAR(attr("cx=\""), ox + 1440 * sx, 1);
  EXPECT_NEAR(attr("cy=\""), oy + 1440 * sy, 1);
  EXPECT_NEAR(attr("rx=\""), 720 * sx, 1);
  EXPECT_NEAR(attr("ry=\""), 720 * sy, 1);
}

// The Interleaf fixtures through fromil5 and the driver: every frame a metafile
// that the walker, wmf2svg and LibreOffice Draw accept; towwmf, run as the driver
// runs it before a Word writer, leaves the same files.
TEST(TowmfProg, InterleafDrawingsThroughTheDriver) {
  ScratchDir d;
  fs::create_directory(d.file("mods"));
  for (const char* p : {"fromil5", "towmf", "towwmf"}) fs::create_symlink(binDir() + "/" + p, d.file("mods/") + p);
  // The stand-in of the Word writer notes its arguments and copies the chain's
  // metafiles from its temporary directory (position 6) beside its target.
  writeFile(d.file("mods/toww6"),
            "#!/bin/sh\necho \"$@\" > \"$(dirname \"$2\")/toww6.args\"\ncp \"$6\"/*.wmf \"$(dirname \"$2\")\" 2>/dev/null\n");
  fs::permissions(d.file("mods/toww6"), fs::perms::owner_all);
  const std::string data = std::string(KV_IL5_DATA) + "/";
  std::vector<std::string> all;
  for (const char* doc : {"drawing.doc", "images.doc", "frames.doc"}) {
    fs::copy_file(data + doc, d.file(doc));
    std::string base = std::string(doc).substr(0, std::string(doc).find('.'));
    KitRun r = runKit("convdriver", {"-p", d.file("mods"), "-im", "fromil5", "-om", "towmf", "-o", base + "-pics.doc", doc},
                      d.path);
    ASSERT_EQ(r.status, 0) << doc << r.out << r.err;
    std::vector<std::string> sides = sideFiles(d.path, base + "-pics");
    if (std::string(doc) != "frames.doc") {
      EXPECT_FALSE(sides.empty()) << doc;
    }
    for (const std::string& n : dirNames(d.path)) {  // no side file of the chain is left behind
      EXPECT_NE(n.rfind("vdimage.", 0), 0u) << n;
      EXPECT_NE(n.rfind("vdepsi.", 0), 0u) << n;
    }
    for (const std::string& s : sides) {
      WmfFile w = walkWmf(readFile(s));
      EXPECT_EQ(w.error, "") << s;
      EXPECT_LE(w.objects, 3) << s;
      if (haveLibwmf()) {
        KitRun g = sh("wmf2svg -o /dev/null '" + bareMetafile(s) + "'", d.path);
        EXPECT_EQ(g.status, 0) << s << g.err;
      }
      all.push_back(s);
    }
    // the driver runs towwmf before a Word for Windows writer (here a stand-in):
    // the same side files for the same target, made in the chain's directory,
    // so that none is made beside the target
    fs::create_directory(d.file("word"));
    KitRun w = runKit("convdriver", {"-p", d.file("mods"), "-im", "fromil5", "-om", "toww6", "-o",
                                     d.file("word/" + base + "-pics.doc"), doc},
                      d.path);
    ASSERT_EQ(w.status, 0) << doc << w.out << w.err;
    EXPECT_TRUE(fs::exists(d.file("word/toww6.args"))) << doc;
    std::vector<std::string> again = sideFiles(d.file("word"), base + "-pics");
    ASSERT_EQ(again.size(), sides.size()) << doc;
    for (size_t k = 0; k < sides.size(); ++k) EXPECT_EQ(readFile(again[k]), readFile(sides[k])) << again[k];
    fs::remove_all(d.file("word"));
  }
  if (!onSystemPath("soffice")) GTEST_SKIP() << "LibreOffice missing";
  fs::create_directory(d.file("pdf"));
  fs::create_directory(d.file("profile"));
  std::string files;
  for (const std::string& s : all) files += " '" + bareMetafile(s) + "'";
  KitRun lo = sh("soffice -env:UserInstallation=file://" + d.file("profile") +
                     " --headless --convert-to pdf --outdir pdf" + files + " >/dev/null 2>&1",
                 d.path);
  EXPECT_EQ(lo.status, 0);
  for (const std::string& s : all) {
    std::string pdf = d.file("pdf/") + fs::path(s + ".bare.wmf").stem().string() + ".pdf";
    ASSERT_TRUE(fs::exists(pdf)) << pdf;
    EXPECT_EQ(readFile(pdf).substr(0, 5), "%PDF-");
  }
}

}  // namespace
