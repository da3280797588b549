// The PICT reader on hand-made version-2 pictures (shapes and their verbs, lines,
// polygons, text, clip regions, padding, nested groups, headers and wrappers, bad
// input) and on raster pictures of ppmtopict and ImageMagick, which must come
// back as their source.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "commandoutput.h"
#include "pict.h"
#include "vectortest.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A version-2 picture: the opcodes are words, each starting on an even byte.
struct Picture {
  Bytes b;
  Picture() {
    word(0);
    rect(0, 0, 200, 300);
    word(0x0011);
    word(0x02FF);
    // The header opcode: version -1, the frame in fixed point, 4 reserved bytes.
    op(0x0C00).word(0xFFFF).word(0xFFFF);
    for (int v : {0, 0, 300, 200}) word(v).word(0);
    word(0).word(0);
  }
  Picture& word(int v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
    return *this;
  }
  Picture& byte(int v) {
    b.push_back(uint8_t(v));
    return *this;
  }
  Picture& rect(int top, int left, int bottom, int right) { return word(top).word(left).word(bottom).word(right); }
  Picture& op(int v) {
    if (b.size() % 2) b.push_back(0);
    return word(v);
  }
  Picture& text(const std::string& s) {
    op(0x28).word(50).word(20).byte(int(s.size()));
    for (char c : s) b.push_back(uint8_t(c));
    return *this;
  }
  Picture& comment(int kind) { return op(0xA0).word(kind); }
  Bytes file(bool header = true) {
    Bytes out(header ? 512 : 0, 0);
    op(0x00FF);
    out.insert(out.end(), b.begin(), b.end());
    return out;
  }
};

class Pict : public VectorTest {
 protected:
  int read(const Bytes& bytes) {
    freshInput("in.pct", bytes);
    return pictRead(&ge, st, nullptr, nullptr);
  }
  std::vector<int> kinds() {
    std::vector<int> out;
    for (int i = 0; i < count(); i++) out.push_back(member(i)->kind);
    return out;
  }
};

TEST_F(Pict, Opcodes) {
  struct Case {
    const char* what;
    Picture pic;
    std::vector<int> kinds;
  };
  std::vector<Case> cases;
  {
    Picture p;
    p.op(0x30).rect(10, 10, 50, 90).op(0x3C);
    cases.push_back({"frame and fill of the same rectangle", p, {RECTANGLE}});
  }
  {
    Picture p;
    p.op(0x0B).word(8).word(8).op(0x40).rect(10, 10, 50, 90);
    p.op(0x50).rect(10, 10, 50, 90).op(0x60).rect(10, 10, 50, 90).word(0).word(90);
    cases.push_back({"rounded rectangle, oval and arc", p, {RECTANGLE, ELLIPSE, ELLIPSE}});
  }
  {
    Picture p;
    p.op(0x20).word(1).word(1).word(40).word(80).op(0x21).word(60).word(10);
    p.op(0x22).word(5).word(5).byte(10).byte(0xF6);
    cases.push_back({"lines", p, {LINE, LINE, LINE}});
  }
  {
    Picture p;
    p.op(0x70).word(10 + 4 * 4).rect(0, 0, 50, 50);
    for (int v : {0, 0, 0, 50, 50, 50, 0, 0}) p.word(v);
    cases.push_back({"a closed polygon", p, {POLYLINE}});
  }
  {
    Picture p;
    // A clip region of 20 bytes, then text in fonts 20, 21 and 23: the odd text
    // operand makes the next opcode start after a pad byte.
    p.op(0x01).word(20);
    for (int i = 0; i < 18; i++) p.byte(0x55);
    for (int font : {20, 21, 23}) p.op(0x03).word(font).text("Hi!");
    cases.push_back({"clip region and text", p, {TEXTBOX, TEXTBOX, TEXTBOX}});
  }
  {
    Picture p;
    p.comment(200).op(0x30).rect(1, 1, 9, 9).op(0x20).word(1).word(1).word(40).word(80).comment(201);
    cases.push_back({"shapes dropped in a rotated plane, lines kept", p, {LINE}});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.pic.file()), 0);
    EXPECT_EQ(kinds(), c.kinds);
  }
  // Frame then fill of the same rectangle: outlined and filled.
  read(cases[0].pic.file());
  EXPECT_EQ(member(0)->attr.set[0] & 0x33, 0x33);

  // An open polygon drawn by fillPoly is not filled.
  Picture open;
  open.op(0x0A);
  for (int i = 0; i < 8; i++) open.byte(0xFF);
  open.op(0x74).word(10 + 3 * 4).rect(0, 0, 50, 50);
  for (int v : {0, 0, 0, 50, 50, 50}) open.word(v);
  ASSERT_EQ(read(open.file()), 0);
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(member(0)->attr.w[TA_FILL_PAT], 0);
}

TEST_F(Pict, GroupsNestUpTo63) {
  for (int depth : {63, 64}) {
    SCOPED_TRACE(depth);
    Picture p;
    for (int i = 0; i < depth; i++) p.comment(140);
    p.op(0x30).rect(10, 10, 50, 90);
    for (int i = 0; i < depth; i++) p.comment(141);
    const int status = read(p.file());
    if (depth == 63) {
      EXPECT_EQ(status, 0);
      ASSERT_EQ(count(), 1);
      EXPECT_EQ(member(0)->kind, GROUP);
    } else {
      EXPECT_EQ(status, kPictNesting);
    }
  }
  Picture under;
  under.comment(141);
  EXPECT_EQ(read(under.file()), kPictNesting);
}

TEST_F(Pict, HeadersWrappersAndBadInput) {
  Picture p;
  p.op(0x30).rect(10, 10, 50, 90);
  const Bytes plain = p.file();
  Bytes named = plain;
  std::copy_n("pict", 4, named.begin());
  // AppleSingle: magic, version, 16 bytes, one entry (data fork at 38).
  Bytes single = {0, 5, 0x16, 0, 0, 2, 0, 0};
  const std::string mac = "Macintosh       ";
  single.insert(single.end(), mac.begin(), mac.end());
  for (int v : {0, 1, 0, 1, 0, 0, 0, 38, 0, 0, 0, 0}) single.push_back(uint8_t(v));
  single.resize(38, 0);
  single.insert(single.end(), plain.begin(), plain.end());
  Bytes truncated(plain.begin(), plain.end() - 2);  // no end opcode
  Bytes lying = plain;
  lying.resize(512 + 2 + 8);
  const Bytes v3 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x03};
  Bytes badVersion(512 + v3.size(), 0);
  std::copy(v3.begin(), v3.end(), badVersion.begin() + 512);
  // A packed pixel map of 2 x 2 pixels whose pixel size is 0.
  Picture zeroBits;
  zeroBits.op(0x98).word(0x8004).rect(0, 0, 2, 2);
  for (int i = 0; i < 9; i++) zeroBits.word(0);
  zeroBits.word(0);  // the pixel size
  for (int i = 0; i < 8 + 2 + 2 + 4; i++) zeroBits.word(0);
  zeroBits.rect(0, 0, 2, 2).rect(0, 0, 2, 2).word(0);
  for (int i = 0; i < 4; i++) zeroBits.word(0x5555);
  const InputCase cases[] = {
      {"pixel size 0", zeroBits.file(), kPictBadPixelSize, 0},
      {"512-byte zero header", plain, 0, 1},
      {"lower-case signature", named, 0, 1},
      {"AppleSingle wrapper", single, 0, 1},
      {"not a picture", Bytes(600, 'x'), kPictNotPict, 0},
      {"ends after a shape", truncated, kPictCut, 1},
      {"ends in the header", lying, kPictNothingDrawn, 0},
      {"version 3", badVersion, kPictBadVersion, 0},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.bytes), c.status);
    EXPECT_EQ(count(), c.things);
  }
  // The program fails on an unsupported version, whose code is a multiple of 256.
  freshInput("v3.pct", badVersion);
  const std::string gfx = std::string(KV_BIN_DIR) + "/gfxconv -s " + KV_GFXCONV_SUITE;
  const int s = std::system(("cd " + dir + " && " + gfx + " -i pict -o ppm v3.pct v3.ppm 2>/dev/null").c_str());
  EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) != 0) << s;
  freshDocument();
  const std::string missing = dir + "/missing.pct";
  st->fileName = const_cast<char*>(missing.c_str());
  EXPECT_EQ(pictRead(&ge, st, nullptr, nullptr), kPictCannotOpen);
  st->fileName = nullptr;
  EXPECT_EQ(pictRead(&ge, st, nullptr, nullptr), kPictNoInput);
}

// LibreOffice Draw opens the hand-made pictures: they are real pictures.
TEST_F(Pict, LibreOfficeOpensTheFixtures) {
  if (std::system("command -v soffice >/dev/null")) GTEST_SKIP() << "LibreOffice missing";
  Picture shapes;
  shapes.op(0x30).rect(10, 10, 50, 90).op(0x3C).op(0x50).rect(60, 10, 120, 90);
  shapes.op(0x60).rect(60, 100, 120, 200).word(0).word(90);
  shapes.op(0x70).word(10 + 4 * 4).rect(0, 0, 50, 50);
  for (int v : {130, 10, 130, 60, 180, 60, 130, 10}) shapes.word(v);
  shapes.op(0x20).word(1).word(1).word(40).word(80);
  Picture text;
  for (int font : {20, 21, 23}) text.op(0x03).word(font).text("Hi!");
  Picture nested;
  for (int i = 0; i < 63; i++) nested.comment(140);
  nested.op(0x30).rect(10, 10, 50, 90);
  for (int i = 0; i < 63; i++) nested.comment(141);
  const std::pair<const char*, Bytes> files[] = {{"shapes", shapes.file()}, {"text", text.file()},
                                                 {"nested", nested.file()}};
  std::string list;
  for (const auto& [name, bytes] : files) {
    std::ofstream(dir + "/" + name + ".pct", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    list += std::string(" ") + name + ".pct";
  }
  std::system(("cd " + dir + " && timeout 180 soffice -env:UserInstallation=file://" + dir +
               "/profile --headless --convert-to svg" + list + " >/dev/null 2>&1")
                  .c_str());
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string svg = CommandOutput("cat " + dir + "/" + name + ".svg 2>/dev/null");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("class=\"Graphic\""), std::string::npos);
  }
}

// Raster pictures of ppmtopict (packed 8-bit pixel map) and ImageMagick (32-bit
// direct pixels) of at most 256 colours come back as their source.
TEST_F(Pict, RasterPicturesEqualTheirSource) {
  if (std::system("command -v ppmtopict >/dev/null && command -v convert >/dev/null"))
    GTEST_SKIP() << "netpbm or ImageMagick missing";
  const std::string run = "cd " + dir + " && ";
  ASSERT_EQ(std::system((run + "convert -size 61x37 gradient:red-blue -colors 200 -depth 8 src.ppm").c_str()), 0);
  ASSERT_EQ(std::system((run + "ppmtopict src.ppm > netpbm.pct 2>/dev/null && convert src.ppm magick.pct").c_str()), 0);
  const std::string gfx = std::string(KV_BIN_DIR) + "/gfxconv -s " + KV_GFXCONV_SUITE;
  for (const char* name : {"netpbm", "magick"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(std::system((run + gfx + " -i pict -o ppm " + name + ".pct " + name + ".ppm").c_str()), 0);
    const std::string same =
        CommandOutput(run + "pnmtopnm src.ppm > a && pnmtopnm " + name + ".ppm > b && cmp a b && echo same");
    EXPECT_EQ(same, "same\n");
  }
}

}  // namespace
