// The graphics-document export, read back with the graphics codec's reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtstate.h"
#include "cvtutl2.h"
#include "filecontents.h"
#include "gedoc.h"
#include "kvvalue.h"
#include "layoutfixture.h"
#include "mlread.h"
#include "sshost.h"
#include "wpapp.h"
#include "wpgeexp.h"

namespace {

// An embedded object of four bytes, which a picture of the flow shows.
const char kObject[] = "<object \"Obj1\" docType:2 appType:0>\n<start_data binary>\n0001ABFF\n<end_data>\n";

// The process id in the name keeps test processes that run side by side from writing to one file.
std::string outputPath() { return testing::TempDir() + "/geexp." + std::to_string(getpid()) + ".gr"; }

// What the merge macro was called with; the files it names as they stood then.
struct MergeCall {
  int calls = 0;
  std::string target;
  std::vector<std::string> paths, contents;
  std::vector<int> xs, ys;
};
// The interpreter hook is a plain function with nowhere to keep state, so its record is global and
// the fixture's SetUp empties it before each test.
MergeCall gMerge;

// Stands in for the macro interpreter. The arguments are an array of the target path and a list,
// and each entry of the list is a path with its x and y. Any other macro is answered as not
// existing and leaves the record as it was.
int mergeInterpreter(const char* name, uintptr_t* result, uintptr_t args) {
  if (std::string(name) != "ge_merge_files$") return KEL_NO_SUCH_FUNCTION;
  ++gMerge.calls;
  gMerge.target = KvStrPtrFromArray(args, 0);
  KelData list = KvArrayElement(args, 1);
  for (int i = 0; i < KvArraySize(list); ++i) {
    KelData e = KvArrayElement(list, i);
    gMerge.paths.push_back(KvStrPtrFromArray(e, 0));
    // The file is read during the call, because the export removes it before it returns and the
    // test could no longer look inside.
    gMerge.contents.push_back(FileContents(gMerge.paths.back()));
    gMerge.xs.push_back(KvIntFromArray(e, 1));
    gMerge.ys.push_back(KvIntFromArray(e, 2));
  }
  *result = 0;
  return 0;
}

// A written graphics document read back.
struct ReadBack {
  GE ge{};
  std::unique_ptr<CvtState> st = std::make_unique<CvtState>();
  // Stays -1 until the reader answers, and the tests take 0 as success.
  int status = -1;
  explicit ReadBack(const std::string& text) {
    // The state is initialised first and then pointed at memory: no file name, and the length of
    // the text as the input size.
    mlInit(&ge, st.get());
    st->fileName = nullptr;
    st->inSize = int(text.size());
    status = grRead(&ge, st.get(), text.c_str(), 0);
  }
  ~ReadBack() {
    // The document is released while the conversion state still exists, since st is destroyed only
    // after this body has run.
    mlFreeDocument(&ge);
    mlCleanupCvt(&ge, st.get());
  }
  // The members of the export group, the one thing of the page.
  std::vector<thing*> members(int kind) {
    std::vector<thing*> out;
    // Nothing here checks that there is a paint list, so a test asserts that status is 0 before it
    // asks for members.
    auto* page = static_cast<GroupData*>(ge.paintList->data);
    // A page that holds anything other than a single group gives an empty list, which the callers'
    // size assertions then report.
    if (page->count != 1 || page->members[0]->kind != GROUP) return out;
    auto* g = static_cast<GroupData*>(page->members[0]->data);
    // Only direct members are looked at, and empty slots are passed over. The pointers still
    // belong to ge and are good only while this ReadBack lives.
    for (int i = 0; i < g->count; ++i)
      if (g->members[i] && g->members[i]->kind == kind) out.push_back(g->members[i]);
    return out;
  }
};

}  // namespace

class GeExportTest : public LayoutTest {
 protected:
  std::string path = outputPath();
  KelInterpreter before = nullptr;
  void SetUp() override {
    LayoutTest::SetUp();
    gMerge = MergeCall{};
    // Setting an interpreter hands back the previous one, which TearDown needs.
    before = KelSetInterpreter(mergeInterpreter);
  }
  void TearDown() override {
    // Puts back the interpreter found in SetUp, even when a test has installed another one in
    // between.
    KelSetInterpreter(before);
    // The result is ignored, as some tests write no file at this path.
    std::remove(path.c_str());
    LayoutTest::TearDown();
  }
  // Reads the flow into wp and exports it to path, returning the status of the conversion. The
  // document knows the colour "Red" but not "Nowhere", which the first test relies on.
  int exportTo(const std::string& flow, const std::string& afterFlow = "") {
    // Pages of 8.5 by 11 inches.
    readFlow(flow, "<color \"Red\":0:255:255:0>\n", "<section  next_page pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 "
                       "topMargin:1000 bottomMargin:1000 bindingMargin:0 sectNumFmt:-1 sectPageSep:\"\" pageNumFmt:0>\n", afterFlow);
    WpConversionRequest request{1, path.c_str()};
    return WpProcessConversion(wp, &request);
  }
};

TEST_F(GeExportTest, PagesStackTextAndBordersBecomeObjects) {
  ASSERT_EQ(exportTo(para("one", "color:\"Nowhere\"") + "<page_break>\n" + para("two", "color:\"Red\"") +
                     "<text \"a\tb\" >\n<para \"Normal\" topBorder:20:0:\"Nowhere\">\n"),
            0);
  const std::string text = FileContents(path);
  ReadBack back(text);
  ASSERT_EQ(back.status, 0) << text;
  // One text object per run: the tab between a and b makes none, nor the break.
  std::vector<thing*> texts = back.members(TEXTBOX);
  ASSERT_EQ(texts.size(), 4u) << text;
  // Tops grow downwards over the stacked pages, giving "one", "two", and then "a" and "b". Those
  // two share a line, so their order is open and only the top of texts[2] is used below.
  std::sort(texts.begin(), texts.end(), [](thing* a, thing* b) { return a->extent.top < b->extent.top; });
  // The second page's first line stands where the first page's does, 11 inches lower.
  EXPECT_EQ(texts[1]->extent.top - texts[0]->extent.top, 11000);
  EXPECT_EQ(texts[0]->extent.left, texts[1]->extent.left);
  EXPECT_NE(text.find("\"one\""), std::string::npos);
  // A colour the document does not know comes out black.
  ASSERT_TRUE(taIsSet(texts[0]->attr, TA_FILL_FG));
  // The fill attribute holds an index into the first colour map, not a colour, so it is read only
  // after taIsSet has confirmed it.
  const NamedColor& c = back.ge.cmaps[0].entries[texts[0]->attr.w[TA_FILL_FG]];
  EXPECT_EQ(c.black, 255);
  EXPECT_EQ(c.cyan + c.magenta + c.yellow, 0);
  // A known one keeps its components.
  ASSERT_TRUE(taIsSet(texts[1]->attr, TA_FILL_FG));
  const NamedColor& red = back.ge.cmaps[0].entries[texts[1]->attr.w[TA_FILL_FG]];
  EXPECT_GT(red.magenta, 0);
  EXPECT_EQ(red.black, 0);
  // The top border: one line of its width above the second page's text.
  std::vector<thing*> lines = back.members(LINE);
  ASSERT_EQ(lines.size(), 1u) << text;
  EXPECT_EQ(lines[0]->attr.w[TA_THICKNESS], 20);
  // Equal y at both ends makes the line horizontal. The next two checks place it between the line
  // of "two" and the line of "a" and "b".
  EXPECT_EQ(lines[0]->paths[0].pts[0].y, lines[0]->paths[0].pts[1].y);
  EXPECT_GT(lines[0]->paths[0].pts[0].y, texts[1]->extent.top);
  EXPECT_LT(lines[0]->paths[0].pts[0].y, texts[2]->extent.top);
  // Without pictures the merge macro is not called.
  EXPECT_EQ(gMerge.calls, 0);
}

TEST_F(GeExportTest, PicturesAreMergedFromTemporaryFilesThatGoAfterwards) {
  ASSERT_EQ(exportTo("<picture \"Obj1\" width:1440 height:720>\n<para \"Normal\">\n", kObject), 0);
  ASSERT_EQ(gMerge.calls, 1);
  EXPECT_EQ(gMerge.target, path);
  ASSERT_EQ(gMerge.paths.size(), 1u);
  // The length is given because the first byte is zero, and a plain C string would end there.
  EXPECT_EQ(gMerge.contents[0], std::string("\x00\x01\xab\xff", 4));
  // The picture's top left corner at the margins.
  EXPECT_EQ(gMerge.xs[0], 1000);
  EXPECT_EQ(gMerge.ys[0], 1000);
  EXPECT_NE(access(gMerge.paths[0].c_str(), F_OK), 0) << "the temporary file outlived the export";
}

TEST_F(GeExportTest, AnOutputThatCannotBeOpenedFailsAndLeavesNoPictureFile) {
  readFlow("<picture \"Obj1\" width:1440 height:720>\n<para \"Normal\">\n", "", "", kObject);
  // A directory of its own as TMPDIR makes any leftover file show.
  const std::string dir = testing::TempDir() + "/geexp-tmp." + std::to_string(getpid());
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  const char* oldTmp = std::getenv("TMPDIR");
  // The value is copied, since setenv may invalidate what getenv returned. After that, oldTmp only
  // tells whether the variable was set at all.
  const std::string saved = oldTmp ? oldTmp : "";
  setenv("TMPDIR", dir.c_str(), 1);
  WpConversionRequest request{1, "/nonexistent-dir/out.gr"};
  // An expectation rather than an assertion, so that a failure still reaches the line that
  // restores TMPDIR for the later tests.
  EXPECT_NE(WpProcessConversion(wp, &request), 0);
  if (oldTmp) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  EXPECT_EQ(gMerge.calls, 0);
  // rmdir succeeds only on an empty directory, so it cleans up and checks for leftovers at once.
  EXPECT_EQ(rmdir(dir.c_str()), 0) << "a temporary picture file was left behind";
}

// The unit macros of a graphic: what they answer and what the setter was given.
std::vector<std::string> gUnitCalls;
int unitInterpreter(const char* name, uintptr_t* result, uintptr_t args) {
  const std::string n = name;
  if (n == "WP_GFX_GET_UNIT_NAME$") *result = KvMakeStrData(4, "inch");
  else if (n == "WP_GFX_GET_UNIT_SIZE$") *result = KvMakeFloatData(2.5);
  else if (n == "WP_GFX_GET_UNIT_PRECISION$") *result = KvMakeIntData(3);
  else if (n == "WP_GFX_SET_UNITS$")
    gUnitCalls.push_back(std::to_string(KvIntFromArray(args, 0)) + " " + KvStrPtrFromArray(args, 1) + " " +
                         std::to_string(KvFloatFromArray(args, 2)) + " " + std::to_string(KvIntFromArray(args, 3)));
  else return KEL_NO_SUCH_FUNCTION;
  return 0;
}

TEST_F(GeExportTest, TheUnitsOfAGraphicAreSetForAnOperationAndGivenBack) {
  readFlow(para("a"));
  KelSetInterpreter(unitInterpreter);
  // The fixture does not reset this list, so the test empties it itself.
  gUnitCalls.clear();
  KelData graphic = KvMakeIntData(7);
  char* name = nullptr;
  double size = 0;
  int precision = 0;
  EXPECT_EQ(WpSetGEunits(wp, graphic, &name, &size, &precision), 0);
  EXPECT_STREQ(name, "inch");
  EXPECT_EQ(size, 2.5);
  EXPECT_EQ(precision, 3);
  EXPECT_EQ(WpResetGEunits(wp, graphic, name, size, precision), 0);
  KvFreeData(graphic);
  // Setting keeps the name and precision that the graphic answered but makes the size 1, and
  // resetting passes the old 2.5 back. The six decimals come from std::to_string.
  EXPECT_EQ(gUnitCalls, (std::vector<std::string>{"7 inch 1.000000 3", "7 inch 2.500000 3"}));
}

TEST(GeInsetSize, ScaleModes) {
  struct Case {
    const char* name;
    WpInsetSize in;
    int width, height;
  };
  // Each input gives the mode, the two scales, the natural size and the frame. In mode 0, 600 *
  // 2.0 = 1200 is cut to the frame's 1000. In proportional mode 1, 80% lies nearer 100 than 130%
  // and sets both sides, while 90% and 110% are equally near and y wins. Mode 2 halves the width
  // of 2000 alone and leaves the height at 500. With no natural width, the height of 45 is neither
  // doubled nor limited to 10.
  const Case cases[] = {
      {"mode 0: scaled, limited to the frame", {0, 2.0, 1.0, 600, 100, 1000, 1000}, 1000, 100},
      {"mode 0: within the frame", {0, 0.5, 0.5, 600, 100, 1000, 1000}, 300, 50},
      {"mode 1: percentages of the frame", {1, 1.0, 1.0, 1000, 1000, 800, 500}, 800, 500},
      {"mode 1, proportional: the one nearer 100", {1 | 4, 1.0, 1.0, 1000, 1000, 800, 1300}, 800, 800},
      {"mode 1, proportional, as near: y", {1 | 4, 1.0, 1.0, 1000, 1000, 900, 1100}, 1100, 1100},
      {"mode 2: shrunk only when larger", {2, 1.0, 1.0, 2000, 500, 1000, 1000}, 1000, 500},
      {"mode 3: natural size", {3, 2.0, 2.0, 123, 45, 10, 10}, 123, 45},
      {"no natural width: stays", {0, 2.0, 2.0, 0, 45, 10, 10}, 0, 45},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a size that is never written fails.
    int w = -1, h = -1;
    WpScaleInsetSize(nullptr, &w, &h, &c.in);
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
  }
}
