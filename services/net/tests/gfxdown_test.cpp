// The graphics revision filter as it runs: gfxdown installed as gr420400 in a suite's
// filters directory and reached by the revision machinery on a revision-4.20
// document (its output is the converter's -A of the same document), or called as the
// KEL service it is, with the error replies of bad requests and bad documents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "commandoutput.h"
#include "cvtimage.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "gedoc.h"
#include "kgdrawing.h"
#include "kvdump.h"
#include "kvprocrun.h"
#include "nettesting.h"
#include "revfilt.h"

namespace fs = std::filesystem;

namespace {

// A drawing of a rectangle, a text box and an image in the current form, its
// header made that of revision 4.20.
std::string revision420Drawing() {
  std::string text = kgDrawingText([](GE* ge, CvtState* st) {
    CvtRoundRect(ge, st, 100, 200, 900, 700, 40, 40);
    thing* box = CvtPrim(ge, st, TEXTBOX, 1);
    CvtAddText(ge, st, box, "Times", 12, 1, 0, 5, "hello");
    box->extent = {ge->pageOriginX + 300, ge->pageOriginY + 300, ge->pageOriginX + 300, ge->pageOriginY + 300};
    st->imgWidth = 12, st->imgHeight = 3, st->imgDepth = 8, st->xRes = st->yRes = 1000;
    if (thing* t = CvtImage(ge, st, 50, 60)) {
      auto* img = static_cast<ImageData*>(t->data);
      for (int i = 0; i < img->rowBytes * img->height; i++) img->pixels[i] = uint8_t(i * 5);
    }
  });
  const std::string from = "VERSION=500/420", to = "VERSION=420/320";
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << text.substr(0, 80);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class GfxDown : public ::testing::Test {
 protected:
  TempDir dir;
  std::string suite = dir / "suite", temp = dir / "tmp", filter = suite + "/filters/gr420400";

  void SetUp() override {
    fs::create_directories(suite + "/filters");
    fs::create_directories(temp);
    // The font layer's files, and no user font map.
    for (const auto& e : fs::directory_iterator(KV_TEXTFONTS_SUITE))
      fs::create_symlink(e.path(), suite + "/" + e.path().filename().string());
    setenv("HOME", "/nonexistent-home", 1);
    fs::copy_file(Program("gfxdown"), filter);
    RuveCorvexDir = suite.data();
    RuveTempDir = temp.data();
  }
  void TearDown() override {
    RuveCorvexDir = RuveTempDir = nullptr;
    EXPECT_TRUE(fs::is_empty(temp));
  }
  KelData request(const std::string& in, const std::string& out) {
    return KvBuildArray("ssssss", in.c_str(), out.c_str(), temp.c_str(), suite.c_str(), "/", "");
  }
};

TEST_F(GfxDown, RevisionMachineryGivesTheConvertersRevision400) {
  const std::string input = dir / "drawing.kg";
  WriteFile(input, revision420Drawing());
  std::string out;
  ASSERT_EQ(FSFilterDocToAnyRev(input, out, 400), 1);
  const std::string text = ReadAll(out);
  fs::remove(out);
  EXPECT_EQ(text.rfind("*BEGIN GRAPHICS VERSION=400/320/420 ENCODING=7BIT\n", 0), 0u) << text;
  for (const char* word : {".RECT AT", ".TXT AT", ".IMG AT", "\"hello\""})
    EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;

  if (!std::getenv("DISPLAY")) setenv("DISPLAY", ":77", 1);
  const std::string converted = dir / "converted.kg";
  EXPECT_EQ(CommandOutput(Program("gfxconv") + " -s " + KV_GFXCONV_SUITE + " -A 1 " + input + " " + converted +
                          " 2>&1; echo status $?"),
            "status 0\n");
  EXPECT_EQ(ReadAll(converted), text);
  // A document already at revision 4.00 is left alone.
  std::string same;
  WriteFile(dir / "r400.kg", text);
  EXPECT_EQ(FSFilterDocToAnyRev(dir / "r400.kg", same, 400), 0);
  EXPECT_EQ(same, dir / "r400.kg");
}

TEST_F(GfxDown, KelServiceCallsAndTheirErrors) {
  const std::string input = dir / "drawing.kg";
  WriteFile(input, revision420Drawing());
  int code = -1;
  const char* text = nullptr;
  const char* source = nullptr;
  KelData data = request(input, dir / "out.kg");
  EXPECT_EQ(KvKelCallProgram(filter.c_str(), data, &code, &text, &source), KV_NULL);
  EXPECT_EQ(code, 0) << (text ? text : "");
  EXPECT_EQ(ReadAll(dir / "out.kg").rfind("*BEGIN GRAPHICS VERSION=400/320/420", 0), 0u);

  WriteFile(dir / "damaged.kg", "*BEGIN GRAPHICS VERSION=420/320 ENCODING=7BIT\nPICTURE\n.RECT AT (1,\n");
  WriteFile(dir / "kept.kg", "a file that was there");
  struct Case {
    KelData data;
    const char* text;  // null: any error text
  } cases[] = {
      {KvBuildArray("sssss", input.c_str(), (dir / "o1").c_str(), temp.c_str(), suite.c_str(), "/"),
       "Bad arguments to filter"},
      {request(dir / "missing.kg", dir / "o2"), "Error reading graphics document"},
      {request(dir / "damaged.kg", dir / "o3"), "Error reading graphics document"},
      {request(input, dir / "no/such/dir/o4"), "Error writing output file"},
      {request(dir / "damaged.kg", dir / "kept.kg"), "Error reading graphics document"},
  };
  for (Case& c : cases) {
    code = 0;
    text = source = nullptr;
    EXPECT_EQ(KvKelCallProgram(filter.c_str(), c.data, &code, &text, &source), KV_NULL);
    EXPECT_NE(code, 0) << c.text;
    EXPECT_STREQ(text, c.text);
  }
  for (const char* none : {"o1", "o2", "o3"}) EXPECT_FALSE(fs::exists(dir / none)) << none;
  EXPECT_EQ(ReadAll(dir / "kept.kg"), "a file that was there");
}

}  // namespace
