// towp6's graphics boxes: frames of real streams become box codes naming a WPG 2
// image that libwpd and libwpg read; in graphics-only mode (W) the frames stay as
// WPG 2 files beside the target, never replacing a file that is there; a picture
// file named by a frame is removed only when it is one of the chain's own.
#include <filesystem>
#include <regex>

#include "om.h"
#include "wp5_test_util.h"
#include "wp6w.h"
#include "wp6wtest.h"

namespace {

std::string fixture(const std::string& name) { return std::string(KV_RIVAD_DATA) + "/" + name + ".vif"; }

// A frame of one group holding `objects`, between two paragraphs.
std::string framed(const std::string& objects) {
  return wpuHead() + kPar + "a\r" + vifByte(FRAMETYP, 1) + vifByte(GROUPTYP, 1) + objects + vifByte(GROUPTYP, 0) +
         vifByte(FRAMETYP, 0) + kPar + "b\r";
}
std::string point(int32_t x, int32_t y) { return vifRecord(GRPOINT, le32(uint32_t(x)) + le32(uint32_t(y))); }
// A closed polygon through the points.
std::string polygon(std::initializer_list<std::pair<int, int>> pts) {
  std::string s = vifByte(GROBJECT, 1) + vifByte(GRCLOSED, 1);
  for (auto [x, y] : pts) s += point(x, y);
  return s + vifByte(GROBJECT, 0);
}

// The WPG 2 images of the binary objects libwpd finds in a document.
std::vector<std::string> imagesOf(const std::string& raw) {
  std::vector<std::string> out;
  std::regex image("image/x-wpg, office:binary-data: ([A-Za-z0-9+/=]+)");
  for (std::sregex_iterator i(raw.begin(), raw.end(), image), e; i != e; ++i) {
    ScratchDir d;
    writeFile(d.file("b64"), (*i)[1].str());
    KitRun r = runProgram("/usr/bin/base64", {"-d", d.file("b64")}, "/");
    out.push_back(r.out);
  }
  return out;
}

// The frames of tokv4's fixtures: libwpd opens a frame for each box and finds
// a WPG 2 image in it, which libwpg draws.
TEST(Towp6Boxes, FramesBecomeBoxesWithWpg2ImagesThatLibwpdAndLibwpgRead) {
  if (!onPath("wpd2raw") || !onPath("wpg2svg") || !onPath("base64")) GTEST_SKIP() << "scripts/install-deps";
  for (const char* name : {"frame", "arcs", "grsize"}) {
    SCOPED_TRACE(name);
    KitChain c({"fromvif", "towp6"});
    std::filesystem::copy_file(fixture(name), c.d.file("in.vif"));
    KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromvif", "-om", "towp6", "in.vif"}, c.d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string doc = c.d.file("in.vif.doc");
    KitRun raw = runProgram("/usr/bin/wpd2raw", {doc}, "/");
    ASSERT_EQ(raw.status, 0);
    EXPECT_NE(raw.out.find("openFrame("), std::string::npos) << raw.out;
    // No side file is left beside the document.
    for (auto& e : std::filesystem::directory_iterator(c.d.path))
      EXPECT_NE(e.path().extension(), ".wpg") << e.path();
    std::vector<std::string> images = imagesOf(raw.out);
    ASSERT_FALSE(images.empty());
    for (const std::string& wpg : images) {
      EXPECT_EQ(wpg.substr(0, 4), "\xFF" "WPC");
      writeFile(c.d.file("x.wpg"), wpg);
      KitRun svg = runProgram("/usr/bin/wpg2svg", {c.d.file("x.wpg")}, "/");
      EXPECT_EQ(svg.status, 0);
      EXPECT_NE(svg.out.find("<svg"), std::string::npos);
    }
    EXPECT_EQ(runProgram("/usr/bin/wpd2html", {doc}, "/").status, 0);
  }
}

// The suite's own reader takes the boxes back: each frame comes back as a frame
// holding the drawing's objects and points.
TEST(Towp6Boxes, FramesComeBackThroughTheReader) {
  for (const char* name : {"frame", "arcs"}) {
    SCOPED_TRACE(name);
    KitChain c({"fromvif", "towp6", "fromwp6", "tocode"});
    std::filesystem::copy_file(fixture(name), c.d.file("in.vif"));
    KitRun w = runKit("convdriver", {"-p", c.mods, "-im", "fromvif", "-om", "towp6", "-o", "out.wpd", "in.vif"},
                      c.d.path);
    ASSERT_EQ(w.status, 0) << w.err;
    KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromwp6", "-om", "tocode", "-o", "back.txt", "out.wpd"},
                      c.d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string back = readFile(c.d.file("back.txt"));
    EXPECT_NE(back.find("{FRAMETYP = "), std::string::npos) << back;
    EXPECT_NE(back.find("{GROBJECT = #1}"), std::string::npos) << back;
    EXPECT_NE(back.find("{GRPOINT  = X:"), std::string::npos) << back;
  }
}

// Graphics-only mode: each frame is a WPG 2 file of its own that libwpg draws
// with the stream's shape at its coordinates (y from the bottom), no document.
TEST(Towp6Boxes, GraphicsOnlyModeKeepsWpg2SideFiles) {
  if (!onPath("wpg2svg")) GTEST_SKIP() << "libwpg-tools missing: scripts/install-deps";
  ScratchDir d;
  writeFile(d.file("in.vif"), framed(polygon({{0, 0}, {1000, 0}, {1000, 500}, {0, 0}})) +
                                  framed(polygon({{0, 0}, {200, 300}, {400, 0}, {0, 0}})));
  KitRun r = runKit("towp6", {"in.vif", "out.wpd", "1", "W"}, d.path);
  std::string msg = readFile(d.file("vdErrMsg.333")) + r.err;
  EXPECT_NE(msg.find("A total of 2 out###.wpg files were successfully produced."), std::string::npos) << msg;
  EXPECT_FALSE(std::filesystem::exists(d.file("out.wpd")) && readFile(d.file("out.wpd")).substr(0, 4) == "\xFF" "WPC");
  for (const char* side : {"out001.wpg", "out002.wpg"}) {
    ASSERT_TRUE(std::filesystem::exists(d.file(side))) << side;
    std::string wpg = readFile(d.file(side));
    EXPECT_EQ(wpg.substr(0, 4), "\xFF" "WPC");
    EXPECT_EQ(wpg.substr(wpg.size() - 4), H("04 02 00 00"));
    KitRun svg = runProgram("/usr/bin/wpg2svg", {d.file(side)}, "/");
    EXPECT_EQ(svg.status, 0) << side;
    EXPECT_NE(svg.out.find("<polygon points="), std::string::npos) << svg.out;
  }
  // The polyline record of the first frame: 4 points, a framed, unfilled closed shape.
  std::string wpg = readFile(d.file("out001.wpg"));
  EXPECT_NE(wpg.find(H("04 15 00 14 00 C0 04 00")), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(d.file("out003.wpg")));
}

TEST(Towp6Boxes, SideFilesNeverReplaceAFileThatIsThere) {
  ScratchDir d;
  writeFile(d.file("in.vif"), framed(polygon({{0, 0}, {1000, 0}, {1000, 500}, {0, 0}})));
  writeFile(d.file("out001.wpg"), "mine");
  for (const char* arg : {"W", "61"}) {
    KitRun r = runKit("towp6", {"in.vif", "out.wpd", "1", arg}, d.path);
    EXPECT_NE(r.status, 0) << arg;
    EXPECT_LT(r.status, 128) << arg;
    EXPECT_EQ(readFile(d.file("out001.wpg")), "mine") << arg;
  }
}

// A picture file named by GRFILE stands as an outline; only a side file of the
// chain (vdimage.N in the target's directory) is removed, a foreign file with
// a name of the same pattern stays.
TEST(Towp6Boxes, OnlyTheChainsOwnPictureFilesAreDeleted) {
  ScratchDir d;
  std::filesystem::create_directory(d.file("sub"));
  struct Case {
    std::string path;
    bool removed;
  } cases[] = {{d.file("vdimage.1"), true}, {d.file("sub/vdimage.1"), false}, {d.file("vdimage.1x"), false},
               {d.file("photo.ras"), false}};
  std::string objects;
  for (const Case& c : cases) {
    writeFile(c.path, "picture");
    objects += vifByte(GROBJECT, 1) + vifByte(FRAMPROP, 20) + point(0, 0) + point(800, 0) + point(0, 400) +
               vifString(GRFILE, c.path) + vifByte(GROBJECT, 0);
  }
  writeFile(d.file("in.vif"), framed(objects));
  KitRun r = runKit("towp6", {d.file("in.vif"), d.file("out.wpd"), "1"}, d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const Case& c : cases) EXPECT_EQ(!std::filesystem::exists(c.path), c.removed) << c.path;
  // Each picture became a framed closed five-point outline.
  std::string doc = readFile(d.file("out.wpd"));
  EXPECT_NE(doc.find(H("04 15 00 18 00 C0 05 00")), std::string::npos);
}

// Frames cut anywhere: an error code or a document, never a fault.
TEST(Towp6Boxes, CutFramesNeverCrash) {
  for (const char* name : {"frame", "arcs", "grsize"}) {
    std::string stream = readFile(fixture(name));
    for (size_t cut = 0; cut < stream.size(); cut += 5) {
      ScratchDir d;
      writeFile(d.file("in.vif"), stream.substr(0, cut));
      for (const char* arg : {"61", "W"}) {
        KitRun r = runKit("towp6", {"in.vif", "out.wpd", "1", arg}, d.path);
        EXPECT_LT(r.status, 128) << name << " cut at " << cut << " " << arg;
      }
    }
  }
}

}  // namespace

namespace {

TEST(Towp6Wpg2, RecordSizesAndRotatedCharacterization) {
  struct Case {
    unsigned long size;
    const char* bytes;
  } cases[] = {{20, "04 15 00 14"}, {0xFE, "04 15 00 FE"}, {0xFF, "04 15 00 FF FF 00"},
               {300, "04 15 00 FF 2C 01"}, {0x7FFF, "04 15 00 FF FF 7F"}, {70000, "04 15 00 FF 01 80 70 11"}};
  for (const Case& c : cases)
    EXPECT_EQ(written([&] { Owp6grWriteRecHdr(0x15, 0, c.size); }), H(c.bytes)) << c.size;
  EXPECT_EQ(written([] { Owp6grWriteCharData(0x4000, 0); }), H("00 40"));
  // 30 degrees about (0, 0): the flags with 1E, then 30, cos, cos, -sin, sin as
  // fraction and floor (the fraction truncated: sin 30 is a hair below 0.5 in
  // doubles), and a zero translation: 32 bytes more.
  Owp6fResetBoxes();
  EXPECT_EQ(written([] { Owp6grWriteCharData(0x4000, 30); }),
            H("1E 40  00 00 1E 00  B3 DD 00 00  B3 DD 00 00  00 80 FF FF  FF 7F 00 00"
              "00 00 00 00 00 00  00 00 00 00 00 00"));
}

}  // namespace
