// Bitmaps in Word 6 documents: BMP files made by netpbm and ImageMagick (and an
// RLE4 one laid out here by hand) drawn by a metafile's StretchDIB or
// DibStretchBlt, held by a bitmap PIC or standing after the PIC. fromww6 writes
// their pixels to Sun raster side files; rasttopnm's reading of each equals the
// source's pixel for pixel.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "kit_test_util.h"
#include "prog_util.h"
#include "wp5_test_util.h"
#include "wwpicbuild.h"
#include "wwrun.h"

namespace {

using namespace wwpic;
using wwb::Bytes;

KitRun sh(const std::string& cmd, const std::string& dir) { return runProgram("/bin/sh", {"-c", cmd}, dir); }

uint32_t le32(const Bytes& b, size_t at) {
  return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// A PPM of w x h pixels whose colour comes from the position.
std::string ppm(int w, int h, const std::function<uint32_t(int, int)>& rgb) {
  std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t c = rgb(x, y);
      s += char(c >> 16), s += char(c >> 8), s += char(c);
    }
  return s;
}

// Source pictures: 13 x 7 (odd width, lines padded in every depth).
std::string twoColours() { return ppm(13, 7, [](int x, int y) { return (x * 3 + y) % 5 < 2 ? 0x102080u : 0xF0F0E0u; }); }
std::string sixteen() { return ppm(13, 7, [](int x, int y) { return uint32_t((x + 2 * y) % 16) * 0x0F0A05u; }); }
std::string many() { return ppm(13, 7, [](int x, int y) { return uint32_t(x * 19 + y * 31) * 0x010203u & 0xFFFFFF; }); }
std::string full() { return ppm(13, 7, [](int x, int y) { return uint32_t(x * 20) << 16 | uint32_t(y * 36) << 8 | uint32_t(x * y); }); }

// An RLE4 bitmap file of 6 x 4 pixels laid out by hand, bottom line first:
// a run, an odd literal, a move, the end of a line and of the image.
Bytes rle4File() {
  Bytes pixels;
  auto bytes = [&](std::initializer_list<int> b) {
    for (int v : b) pixels += char(v);
  };
  bytes({6, 0x12});                 // line 0: 1 2 1 2 1 2
  bytes({0, 0});                    // end of line
  bytes({0, 3, 0x34, 0x50, 3, 0x66}); // line 1: literal 3 4 5, then 6 6 6
  bytes({0, 0});
  bytes({2, 0x77, 0, 2, 2, 1});     // line 2: 7 7, then a move 2 right and 1 up (to line 3, x 4)
  bytes({2, 0x89});                 // line 3: x 4 and 5: 8 9
  bytes({0, 1});                    // end of the image
  Bytes info;
  for (uint32_t v : {40u, 6u, 4u}) add32(info, v);
  add16(info, 1);
  add16(info, 4);
  for (uint32_t v : {2u, uint32_t(pixels.size()), 2835u, 2835u, 16u, 0u}) add32(info, v);
  for (int k = 0; k < 16; k++) {  // entry 0 black: the pixels the move passes stay black
    info += char(k * 16), info += char(k ? 255 - k * 16 : 0), info += char(k * 8), info += '\0';
  }
  Bytes f = "BM";
  add32(f, uint32_t(14 + info.size() + pixels.size()));
  add32(f, 0);
  add32(f, uint32_t(14 + info.size()));
  return f + info + pixels;
}

// The parameters of a StretchDIB (or DibStretchBlt) drawing the DIB at (0, 0) in
// its own size; a negative destination height mirrors it.
Bytes stretchParams(const Bytes& dib, bool withUsage, bool mirror = false) {
  int32_t w = int32_t(le32(dib, 4)), h = int32_t(le32(dib, 8));
  if (h < 0) h = -h;
  Bytes p;
  add32(p, 0x00CC0020);  // SRCCOPY
  if (withUsage) add16(p, 0);
  for (int v : {h, w, 0, 0, mirror ? -h : h, w, 0, 0}) add16(p, uint32_t(v & 0xFFFF));
  return p + dib;
}

Bytes stretchWmf(const Bytes& dib, int func = 0x0F43, bool mirror = false) {
  int32_t w = int32_t(le32(dib, 4)), h = int32_t(le32(dib, 8));
  Wmf m;
  m.rec(0x020B, {0, 0}).rec(0x020C, {h, w});
  m.raw(func, stretchParams(dib, func == 0x0F43, mirror));
  return m.build();
}

// A bitmap PIC: the BITMAP where a metafile's rectangle stands, then the DIB.
Bytes bitmapPic(const Bytes& dib) {
  Bytes p = pic(dib, PicOpts{.mm = 99});
  uint32_t w = le32(dib, 4), h = le32(dib, 8);
  Bytes bm;
  for (uint32_t v : {0u, w, h, (w + 15) / 16 * 2}) add16(bm, v);
  bm += char(1), bm += char(le32(dib, 12) >> 16);
  add32(bm, 0);
  return p.replace(14, 14, bm);
}

// A bitmap PIC of a device bitmap: the BITMAP and the raw lines, top first.
Bytes devicePic(int w, int h, int rowBytes, int bits, const Bytes& lines) {
  Bytes p = pic(lines, PicOpts{.mm = 99});
  Bytes bm;
  for (int v : {0, w, h, rowBytes}) add16(bm, uint32_t(v));
  bm += char(1), bm += char(bits);
  add32(bm, 0);
  return p.replace(14, 14, bm);
}

// The side file's pixels and the source's, both as PPM.
std::string rasterPixels(const std::string& dir, const std::string& name) {
  KitRun r = sh("rasttopnm " + name + " | ppmtoppm", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(Bitmaps, SideFilesHoldTheSourcePixels) {
  struct Case {
    const char* name;
    std::string source;  // a PPM, or empty for the hand-made RLE4 file
    std::string make;    // shell command: src.ppm to src.bmp
    std::string reader;  // shell command reading src.bmp as PPM
    int how;             // 0 StretchDIB, 1 DibStretchBlt, 2 bitmap PIC, 3 file after the PIC, 4 mirrored
    int depth;
  };
  const std::string bmptopnm = "bmptopnm src.bmp | ppmtoppm";
  const std::string magick = "convert src.bmp -depth 8 ppm:-";
  const Case cases[] = {
      {"1-bit, palette dark then light", twoColours(), "ppmtobmp -bpp 1 src.ppm > src.bmp", bmptopnm, 0, 1},
      {"1-bit, palette light then dark", "", "", bmptopnm, 0, 1},
      {"4-bit", sixteen(), "ppmtobmp -bpp 4 src.ppm > src.bmp", bmptopnm, 0, 8},
      {"8-bit", many(), "ppmtobmp -bpp 8 src.ppm > src.bmp", bmptopnm, 0, 8},
      {"24-bit", full(), "ppmtobmp -bpp 24 src.ppm > src.bmp", bmptopnm, 0, 24},
      {"8-bit RLE8 by ImageMagick", many(), "convert src.ppm -type palette -compress RLE BMP3:src.bmp", magick, 0, 8},
      {"4-bit RLE4 by hand", "", "", magick, 0, 8},
      {"DibStretchBlt", full(), "ppmtobmp -bpp 24 src.ppm > src.bmp", bmptopnm, 1, 24},
      {"a bitmap PIC", many(), "ppmtobmp -bpp 8 src.ppm > src.bmp", bmptopnm, 2, 8},
      {"a bitmap file after the PIC", sixteen(), "ppmtobmp -bpp 4 src.ppm > src.bmp", bmptopnm, 3, 8},
      {"mirrored by the destination", many(), "ppmtobmp -bpp 8 src.ppm > src.bmp", bmptopnm + " | pamflip -tb", 4, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Direct r;
    Bytes file;
    if (c.source.empty() && c.depth == 8) {
      file = rle4File();
    } else if (c.source.empty()) {
      // ppmtobmp's two-colour file with its palette entries and its bits swapped.
      writeFile(r.d.file("src.ppm"), twoColours());
      ASSERT_EQ(sh("ppmtobmp -bpp 1 src.ppm > src.bmp", r.d.path).status, 0);
      file = readFile(r.d.file("src.bmp"));
      size_t pal = 14 + le32(file, 14);
      for (int k = 0; k < 4; k++) std::swap(file[pal + k], file[pal + 4 + k]);
      for (size_t k = le32(file, 10); k < file.size(); k++) file[k] = char(~uint8_t(file[k]));
    } else {
      writeFile(r.d.file("src.ppm"), c.source);
      ASSERT_EQ(sh(c.make, r.d.path).status, 0);
      file = readFile(r.d.file("src.bmp"));
    }
    writeFile(r.d.file("src.bmp"), file);
    Bytes dib = file.substr(14);
    Bytes picture = c.how == 0   ? pic(stretchWmf(dib))
                    : c.how == 1 ? pic(stretchWmf(dib, 0x0B41))
                    : c.how == 2 ? bitmapPic(dib)
                    : c.how == 3 ? pic(file)
                                 : pic(stretchWmf(dib, 0x0F43, true));
    ASSERT_EQ(r.run(withPicture(picture)), 0);
    std::string l = r.listing();
    EXPECT_TRUE(inOrder(l, {"{FRAMETYP = \"", "{FRAMPROP = #2}", "{GRSIZE   = X:" + std::to_string(c.depth),
                            "{GRFILE   = \"", "{GROBJECT = #0}", "{FRAMETYP = #0}", " after"}));
    // A metafile keeps itself beside the target first.
    std::string side = c.how == 2 || c.how == 3 ? "vdimage.1" : "vdimage.2";
    EXPECT_NE(l.find("{GRFILE   = \"" + side + "\"}"), std::string::npos) << l;
    KitRun want = sh(c.reader, r.d.path);
    ASSERT_EQ(want.status, 0) << want.err;
    EXPECT_EQ(rasterPixels(r.d.path, side), want.out);
    // The raster keeps the depth the stream records.
    std::string ras = readFile(r.d.file(side));
    ASSERT_GE(ras.size(), 32u);
    EXPECT_EQ(uint8_t(ras[15]), c.depth);
  }
}

// A drawing with a picture, made by LibreOffice Draw into a metafile: the
// picture is a StretchDIB record; its raster holds the PNG's pixels, at the
// size the drawing gives it.
TEST(Bitmaps, LibreOfficeMetafileWithAPicture) {
  if (!onPath("soffice")) GTEST_SKIP() << "LibreOffice missing";
  ScratchDir dir;
  writeFile(dir.file("src.ppm"), many());
  KitRun png = sh("pnmtopng src.ppm > src.png && base64 -w0 src.png", dir.path);
  ASSERT_EQ(png.status, 0) << png.err;
  writeFile(dir.file("pic.svg"),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"4in\" "
            "height=\"2in\" viewBox=\"0 0 400 200\">\n"
            "<rect x=\"10\" y=\"10\" width=\"50\" height=\"30\" fill=\"#808080\"/>\n"
            "<image x=\"100\" y=\"50\" width=\"130\" height=\"70\" xlink:href=\"data:image/png;base64," + png.out +
                "\"/>\n</svg>\n");
  KitRun lo = runProgram("/usr/bin/soffice", {"-env:UserInstallation=file://" + dir.file("profile"), "--headless",
                                              "--convert-to", "wmf", "pic.svg"}, dir.path);
  ASSERT_EQ(lo.status, 0) << lo.err;
  const std::string wmf = readFile(dir.file("pic.wmf"));
  ASSERT_GT(wmf.size(), 40u);
  auto le16 = [&](size_t at) { return int(uint8_t(wmf[at]) | uint8_t(wmf[at + 1]) << 8); };
  int upi = le16(14);
  ASSERT_GT(upi, 0);
  PicOpts o;
  o.goalW = (le16(10) - le16(6)) * 1440 / upi;
  o.goalH = (le16(12) - le16(8)) * 1440 / upi;
  Direct r;
  ASSERT_EQ(r.run(withPicture(pic(wmf, o))), 0);
  std::string l = r.listing();
  // The picture at its size in the drawing, 1.3 by 0.7 inches (the metafile is
  // the drawing at its own size).
  std::smatch m;
  ASSERT_TRUE(std::regex_search(l, m, std::regex(R"re(\{FRAMPROP = #2\}\n\{GROBJECT = #1\}\n\{PROGSPEC = 0\}\n\{GRSIZE   = X:(\d+), Y:(\d+)\})re")))
      << l;
  EXPECT_NEAR(std::stod(m[1]), 1300, 3);
  EXPECT_NEAR(std::stod(m[2]), 700, 3);
  KitRun want = sh("pngtopnm src.png | ppmtoppm", dir.path);
  EXPECT_EQ(rasterPixels(r.d.path, "vdimage.2"), want.out);
}

// LibreOffice's ODT of a document with bitmaps holds each picture at the size
// of our frame (a metafile drawing a bitmap, a bitmap picture).
TEST(Bitmaps, FramesOfLibreOfficesSize) {
  if (!onPath("soffice") || !onPath("unzip")) GTEST_SKIP() << "LibreOffice missing";
  Direct r;
  writeFile(r.d.file("src.ppm"), many());
  ASSERT_EQ(sh("ppmtobmp -bpp 8 src.ppm > src.bmp", r.d.path).status, 0);
  Bytes dib = readFile(r.d.file("src.bmp")).substr(14);
  PicOpts half;
  half.goalW = 2880, half.goalH = 1440, half.scaleX = half.scaleY = 500;
  wwb::Doc doc;
  doc.para();
  doc.picture(pic(stretchWmf(dib)));
  doc.text(" and ");
  doc.picture(pic(stretchWmf(dib), half));
  doc.end();
  ASSERT_EQ(r.run(doc), 0);
  std::string l = r.listing();
  ExpectFramesAsLibreOfficeReadsThem(r, l, 2);
}

// Through the driver into a Dedir document and back: the picture the document
// holds comes back as a raster of the source's pixels. The document's rasters
// are of an even width, and its 1-bit ones black and white.
TEST(Bitmaps, ThroughTokv4AndBack) {
  struct Case {
    const char* name;
    std::string source, make, same;  // same: both pictures as the document keeps them
  };
  const Case cases[] = {
      {"8-bit", many(), "ppmtobmp -bpp 8 src.ppm > src.bmp", "ppmtoppm"},
      {"1-bit", twoColours(), "ppmtobmp -bpp 1 src.ppm > src.bmp", "ppmtopgm | pgmtopbm -threshold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KitChain k({"fromww6", "tokv4"});
    writeFile(k.d.file("src.ppm"), c.source);
    ASSERT_EQ(sh(c.make, k.d.path).status, 0);
    Bytes dib = readFile(k.d.file("src.bmp")).substr(14);
    ASSERT_TRUE(wwb::WriteCompound(k.d.file("in.doc"), withPicture(pic(stretchWmf(dib))).build()));
    KitRun kw = runKit("convdriver", {"-p", k.mods, "-im", "fromww6", "-om", "tokv4", "-o", "pic.kw", "in.doc"}, k.d.path);
    ASSERT_EQ(kw.status, 0) << kw.out << kw.err;
    EXPECT_TRUE(dirNames(k.d.path) == std::vector<std::string>({"in.doc", "mods", "pic.kw", "src.bmp", "src.ppm"}))
        << "the driver leaves no side file";
    KitRun back = runKit("fromkv4", {"pic.kw", "back.vif", "0"}, k.d.path);
    ASSERT_EQ(back.status, 0) << back.out << back.err;
    KitRun want = sh("bmptopnm src.bmp | " + c.same, k.d.path);
    KitRun ours = sh("rasttopnm vdimage.1 | pamcut -width 13 | " + c.same, k.d.path);
    ASSERT_EQ(ours.status, 0) << ours.err;
    EXPECT_EQ(ours.out, want.out);
  }
}

}  // namespace

namespace {

using namespace wwpic;
using wwb::Bytes;

// A DIB laid out here: the header, the palette (0x00RRGGBB entries) and the
// pixel bytes as given.
Bytes dib(int w, int h, int bits, const std::vector<uint32_t>& palette, const Bytes& pixels, int compression = 0) {
  Bytes b;
  for (uint32_t v : {40u, uint32_t(w), uint32_t(h)}) add32(b, v);
  add16(b, 1);
  add16(b, uint32_t(bits));
  for (uint32_t v : {uint32_t(compression), uint32_t(pixels.size()), 0u, 0u, uint32_t(palette.size()), 0u}) add32(b, v);
  for (uint32_t c : palette) b += char(c), b += char(c >> 8), b += char(c >> 16), b += '\0';
  return b + pixels;
}

Bytes lines(int bytesPerLine, int h, char v) { return Bytes(size_t(bytesPerLine * h), v); }

TEST(Bitmaps, RasterRecordsAndGeometry) {
  struct Case {
    const char* name;
    Bytes picture;
    std::vector<std::string> want;
  };
  const std::vector<uint32_t> grey(256, 0x808080);
  const Case cases[] = {
      {"an 8-bit 100 x 50 image: depth 8, 100 bytes a line", pic(stretchWmf(dib(100, 50, 8, grey, lines(100, 50, 1)))),
       {"{FRAMPROP = #2}", "{GRSIZE   = X:100, Y:50}", "{GRSIZE   = X:8, Y:5000}", "{GRFILE   = \"vdimage.2\"}"}},
      {"a 1-bit 10-pixel image: 2 bytes a line",
       pic(stretchWmf(dib(10, 3, 1, {0, 0xFFFFFF}, lines(4, 3, '\x55')))), {"{GRSIZE   = X:1, Y:6}"}},
      {"a 24-bit 5-pixel image: 16 bytes a line, RGB", pic(stretchWmf(dib(5, 2, 24, {}, lines(16, 2, '\x20')))),
       {"{GRSIZE   = X:5, Y:2}", "{PROGSPEC = 3}", "{GRSIZE   = X:24, Y:32}"}},
      {"an odd destination width takes the source's last column",
       pic(stretchWmf(dib(5, 2, 8, grey, lines(8, 2, 1)))), {pt(0, 0), pt(5, 1), "{PROGSPEC = 0}"}},
      {"a bitmap PIC's raster spans the picture's goal size", bitmapPic(dib(4, 2, 8, grey, lines(4, 2, 1))),
       {"{FRAMETYP = \"MS_Bitmap\"}", "{GRSIZE   = X:1000, Y:500}", "{FRAMPROP = #2}", "{GRSIZE   = X:1000, Y:500}",
        pt(0, 0), pt(1000, 0), pt(0, 500), pt(0, 0), pt(3, 1), "{GRFILE   = \"vdimage.1\"}", "{FRAMETYP = #0}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Direct r;
    ASSERT_EQ(r.run(withPicture(c.picture)), 0);
    EXPECT_TRUE(inOrder(r.listing(), c.want));
  }
  // A monochrome device bitmap: its lines top first, a set bit white (no palette).
  Direct r;
  ASSERT_EQ(r.run(withPicture(devicePic(16, 2, 2, 1, Bytes("\xff\x00\x0f\xf0", 4)))), 0);
  KitRun pbm = sh("rasttopnm vdimage.1 | ppmtopgm | pgmtopbm -threshold | pnmtoplainpnm", r.d.path);
  EXPECT_EQ(pbm.out, "P1\n16 2\n0000000011111111\n1111000000001111\n") << pbm.err;
}

TEST(Bitmaps, RunLengthLinesAndMirroredRows) {
  // RLE8, bottom line first: a literal of three and its pad byte, a run of one,
  // the end of the line; a run of two; the end of the image.
  Bytes rle("\x00\x03\x0a\x0b\x0c\x00\x01\x0d\x00\x00\x02\x05\x00\x01", 14);
  Direct r;
  ASSERT_EQ(r.run(withPicture(pic(stretchWmf(dib(4, 2, 8, {0, 0xFF0000}, rle, 1))))), 0);
  std::string ras = readFile(r.d.file("vdimage.2"));
  ASSERT_EQ(ras.size(), 32u + 768u + 8u);
  EXPECT_EQ(ras.substr(800), Bytes("\x05\x05\x00\x00\x0a\x0b\x0c\x0d", 8));  // top line first
  EXPECT_EQ(uint8_t(ras[32 + 1]), 0xFF);                                     // the map's reds: entry 1
}

TEST(Bitmaps, DibPatternBrushesFillByTheirShare) {
  auto brushOf = [](const Bytes& d) {
    Bytes p;
    add16(p, 5);  // BS_DIBPATTERN
    add16(p, 0);  // palette colours
    Wmf w;
    w.raw(0x0142, p + d).rec(0x012D, {0}).rec(0x041B, {2, 2, 0, 0});
    return listOf(pic(w.build(), PicOpts{.mm = 1}));
  };
  // 1-bit: four of the eight bits of each line's first byte, 32 of 64.
  std::string one = brushOf(dib(8, 8, 1, {0x112233, 0xFFFFFF}, lines(4, 8, '\xf0')));
  EXPECT_TRUE(inOrder(one, {"{PATTERN  = #18}", "{COLOR    = FILL_ R11, G22, B33}", "{XFPATTRN = #5}"}));
  // 8-bit: the darkest entry is the foreground; 20 of its pixels.
  Bytes px = lines(8, 8, '\x00');
  for (int k = 0; k < 20; k++) px[size_t(k * 3 % 64)] = 1;
  std::string eight = brushOf(dib(8, 8, 8, {0xFFFFFF, 0x0A0A0A, 0x808080}, px));
  EXPECT_TRUE(inOrder(eight, {"{PATTERN  = #16}", "{COLOR    = FILL_ R0a, G0a, B0a}", "{XFPATTRN = #6}"}));
}

TEST(Bitmaps, BitmapsThatCannotBeReadAreGivenUp) {
  struct Case {
    const char* name;
    Bytes picture;
  };
  const std::vector<uint32_t> grey(16, 0x808080);
  const Case cases[] = {
      {"16 bits a pixel", pic(stretchWmf(dib(4, 2, 16, {}, lines(8, 2, 1))))},
      {"bit-field coding", pic(stretchWmf(dib(4, 2, 8, grey, lines(4, 2, 1), 3)))},
      {"pixels cut short", pic(stretchWmf(dib(4, 4, 8, grey, lines(4, 3, 1))))},
      {"an RLE8 move", pic(stretchWmf(dib(4, 2, 8, grey, Bytes("\x00\x02\x01\x01\x00\x01", 6), 1)))},
      {"larger than the ceiling", pic(stretchWmf(dib(30000, 30000, 8, grey, Bytes("\x00\x01", 2), 1)))},
      {"a bitmap PIC of no width", bitmapPic(dib(0, 2, 8, grey, ""))},
      {"a device bitmap's lines shorter than its pixels", devicePic(16, 2, 1, 1, lines(1, 2, 1))},
      {"a device bitmap of colours", devicePic(4, 2, 4, 8, lines(4, 2, 1))},
      {"a bitmap file cut in its header", pic(Bytes("BM\x10\0\0\0\0\0\0\0\x36\0\0\0\x28\0", 16))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Direct r;
    ASSERT_EQ(r.run(withPicture(c.picture)), 0);
    EXPECT_TRUE(inOrder(r.listing(), {"before ", "{{Unable to process this graphic}}", " after"}));
    // No raster is left half written beside the target.
    for (const char* n : {"vdimage.1", "vdimage.2"}) {
      std::string f = readFile(r.d.file(n));
      EXPECT_TRUE(f.empty() || f.substr(0, 4) == Bytes("\xd7\xcd\xc6\x9a", 4)) << n;
    }
  }
  // A run-length image far taller than its two bytes of codes could reach: given
  // up before its lines are written, and the run says why (status 24).
  Direct r;
  ASSERT_EQ(r.run(withPicture(pic(stretchWmf(dib(4, 1000000, 8, grey, Bytes("\x00\x01", 2), 1))))), 24);
  EXPECT_TRUE(inOrder(r.listing(), {"before ", "{{Unable to process this graphic}}", " after"}));
  EXPECT_EQ(readFile(r.d.file("vdErrMsg.333")),
            "0\nA run-length bitmap claims more pixels than its data can hold: the picture is left out.\n");
  EXPECT_LT(readFile(r.d.file("vdimage.2")).size(), 4096u);
}

// fromww reads Word 2 documents' pictures the same way; one it cannot read ends
// the conversion with error 4.
TEST(Bitmaps, Word2Pictures) {
  wwb::Doc good = withPicture(bitmapPic(dib(4, 2, 8, std::vector<uint32_t>(256, 0x808080), lines(4, 2, 1))), "after", true);
  Result r = listing(good.build(), false, "fromww");
  ASSERT_EQ(r.status, 0) << r.msg << r.err;
  EXPECT_TRUE(inOrder(r.listing, {"before ", "{FRAMETYP = \"MS_Bitmap\"}", "{GRSIZE   = X:8, Y:8}", "{FRAMETYP = #0}",
                                  " after"}));
  Wmf m;
  m.rec(0x041B, {600, 1200, 100, 200});
  Result meta = listing(withPicture(pic(m.build()), "after", true).build(), false, "fromww");
  ASSERT_EQ(meta.status, 0) << meta.err;
  EXPECT_TRUE(inOrder(meta.listing, {"before ", "{FRAMETYP = \"W Metafile\"}", "{GRCLOSED = #1}", "{GROBJECT = #0}",
                                     "{FRAMETYP = #0}", " after"}));
  wwb::Doc bad = withPicture(pic(stretchWmf(dib(4, 2, 16, {}, lines(8, 2, 1)))), "after", true);
  EXPECT_EQ(listing(bad.build(), false, "fromww").status, 4);
}

}  // namespace
