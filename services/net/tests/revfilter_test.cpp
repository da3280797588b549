// The spreadsheet revision filter as it runs: revfilter installed in a suite's
// filters directory, started by the revision machinery (or called directly as the
// KEL service it is) on dumps written by the spreadsheet dump writer with the lines
// of the current layout added: attribute table, Row List, placed objects in both
// forms, a chart, an embedded graphics document (converted through a stand-in
// graphics filter) and an embedded Dedir document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dumptext.h"
#include "kvdump.h"
#include "kvprocrun.h"
#include "nettesting.h"
#include "revfilt.h"
#include "ssrevdump.h"

namespace fs = std::filesystem;

namespace {

// The layout the filter takes apart, placed before the first cell line.
const char kAddedLines[] =
    "Attr Table Start\n<(F0)>\nAttr Table End\n"
    "Row List A !3: 0-2:1 \n"
    "Graphic Object:.Button. Name:~Btn1~ Path:~none~ Origin:(10 20) Size:(30 40) Property:~p~ Macro:~mac~ "
    "Range:A:A1..A:B2 (0.0,0.0)\n"
    "Graphic Obj Start: ~Pic1~\nObject Type: Graphics\nObject Plane: A:\n"
    "Object Attrs: Hidden:0, Locked:1, Print:1, Link:0, NoBorder:0\nObject Property: ~prop~\n"
    "Top Corner A:C3 xoff = 1.5 yoff = 2.5\nBot Corner A:D4 xoff = 0 yoff = 0\n"
    "Object X Loc: 5\nObject Y Loc: 6\nObject Width : 7\nObject Height : 8\n"
    "*BEGIN GRAPHICS VERSION=400/320 ENCODING=7BIT\ngraphics body\n*END GRAPHICS\n"
    "Graphic Obj End: ~Pic1~\n"
    "Graphic Obj Start: ~Chart1~\nObject Type: Chart\nObject Plane: A:\n"
    "Top Corner A:E5 xoff = 0 yoff = 0\nBot Corner A:F6 xoff = 0 yoff = 0\n"
    "*BEGIN GRAPHICS VERSION=400/320 ENCODING=7BIT\nchart picture\n*END GRAPHICS\n"
    "Graphic Obj End: ~Chart1~\n"
    "Chart Name: ~Chart1~\nLegend Strings: a\nChart End\n"
    "*BEGIN RIVAD VERSION=400/320 ENCODING=7BIT\ndedir body\n*END RIVAD\n";

// What the filter writes for them, before the first cell line.
const char kObjectsAndCells[] =
    "Graphic Obj Start: ~Btn1~\nObject Type: Button\nObject Plane: A:\n"
    "Object Attrs: Hidden:0, Locked:0, Print:0, Link:0, NoBorder:0\nObject Property: ~p~\n"
    "Object KelMacro: mac\nObject Title: ~ ~\n"
    "Top Corner A:A1 xoff = 0.000000 yoff = 0.000000\nBot Corner A:B2 xoff = 0.000000 yoff = 0.000000\n"
    "Object X Loc: 10\nObject Y Loc: 20\nObject Width : 30\nObject Height : 40\nGraphic Obj End: ~Btn1~\n"
    "Graphic Obj Start: ~Pic1~\nObject Type: Graphics\nObject Plane: A:\n"
    "Object Attrs: Hidden:0, Locked:1, Print:1, Link:0, NoBorder:0\nObject Property: ~prop~\n"
    "Top Corner A:C3 xoff = 1.500000 yoff = 2.500000\nBot Corner A:D4 xoff = 0.000000 yoff = 0.000000\n"
    "Object X Loc: 5\nObject Y Loc: 6\nObject Width : 7\nObject Height : 8\n"
    "*BEGIN GRAPHICS VERSION=311/320 ENCODING=7BIT\ngraphics body\nconverted\n*END GRAPHICS\n"
    "Graphic Obj End: ~Pic1~\n"
    "Graphic Obj Start: ~Chart1~\nObject Type: Chart\nObject Plane: A:\n"
    "Object Attrs: Hidden:0, Locked:0, Print:0, Link:0, NoBorder:0\nObject Property: ~~\n"
    "Top Corner A:E5 xoff = 0.000000 yoff = 0.000000\nBot Corner A:F6 xoff = 0.000000 yoff = 0.000000\n"
    "Object X Loc: 0\nObject Y Loc: 0\nObject Width : 0\nObject Height : 0\n"
    "*BEGIN GRAPHICS VERSION=311/320 ENCODING=7BIT\nchart picture\nconverted\n*END GRAPHICS\n"
    "Graphic Obj End: ~Chart1~\nChart Name: ~Chart1~\nLegend Strings: a\nChart End\n"
    "(F0)A!A3: \n(F0)A!B3: \n(F0)A!C3: \n";

class RevFilter : public ::testing::Test {
protected:
  TempDir dir;
  std::string suite = dir / "suite", temp = dir / "tmp";

  void SetUp() override {
    fs::create_directories(suite + "/filters");
    fs::create_directories(temp);
    for (const char* name : {"ss400311", "ss400300", "ss311400"}) InstallRevfilter(name);
    // The graphics filter stand-in: the header gets the target revision and the body a mark.
    for (const char* target : {"311", "300"}) {
      const std::string gr = suite + "/filters/gr400" + target;
      fs::copy_file(KV_SCRIPT_FILTER, gr);
      WriteFile(gr + ".sh", std::string("sed -e '1s/VERSION=400/VERSION=") + target +
                                "/' -e '$i converted' \"$1\" > \"$2\"\n");
    }
    RuveCorvexDir = suite.data();
    RuveTempDir = temp.data();
  }
  void TearDown() override {
    RuveCorvexDir = RuveTempDir = nullptr;
    EXPECT_TRUE(fs::is_empty(temp));
  }
  void InstallRevfilter(const std::string& name) { fs::copy_file(Program("revfilter"), suite + "/filters/" + name); }

  // A dump of the writer (a few cells) at revision 400 with the added lines before its
  // first cell line and a line of exactly 80 characters after it.
  std::string WriterDump(std::string* firstCell) {
    DumpDoc d;
    d.typed(0, 0, 0, "8");
    d.typed(1, 1, 0, "'text");
    std::vector<std::string> lines = dumpLines(keptDump(d.ctx));
    std::string text = "*BEGIN SPREADSHEETS VERSION=400/320 ENCODING=7BIT\n";
    bool added = false;
    for (size_t i = 1; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (!added && (l.rfind("(", 0) == 0 || l.rfind("P (", 0) == 0)) {
        std::istringstream extra(kAddedLines);
        for (std::string a; std::getline(extra, a);) text += folded(a);
        *firstCell = l;
        added = true;
        text += folded(l);
        text += std::string(80, 'X') + "\n \n";
        continue;
      }
      text += folded(l);
    }
    EXPECT_TRUE(added);
    return text;
  }

  KelData Request(const std::string& in, const std::string& out) {
    return KvBuildArray("ssssss", in.c_str(), out.c_str(), temp.c_str(), suite.c_str(), "/", "");
  }
};

TEST_F(RevFilter, RewritesTheWritersDumpInto311) {
  std::string firstCell;
  const std::string input = dir / "old.ks";
  WriteFile(input, WriterDump(&firstCell));
  std::string out;
  ASSERT_EQ(FSFilterDocToAnyRev(input, out, 311), 1);
  const std::string text = ReadAll(out);
  fs::remove(out);
  EXPECT_EQ(text.rfind("*BEGIN SPREADSHEETS VERSION=311/311 ENCODING=7BIT\n", 0), 0u) << text;
  EXPECT_NE(text.find(kObjectsAndCells + folded(firstCell) + std::string(80, 'X') + "\n \n"), std::string::npos)
      << text;
  for (const char* gone : {"Row List", "Attr Table", "dedir body", "*BEGIN RIVAD", "Graphic Object:", "Range:"})
    EXPECT_EQ(text.find(gone), std::string::npos) << gone;
  EXPECT_EQ(text.size() - text.rfind("*END SPREADSHEETS\n"), 18u);
  // Every physical line stays within the line length.
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    EXPECT_LE(nl - start, 80u);
}

TEST_F(RevFilter, ObjectsOfADumpWithoutCellsComeBeforeItsEnd) {
  const std::string input = dir / "nocells.ks";
  WriteFile(input, std::string("*BEGIN SPREADSHEETS VERSION=400 ENCODING=7BIT\n") +
                       "Graphic Object:.Audio. Name:~Snd~ Path:~x~ Origin:(1 2) Size:(3 4) Property:~~ Macro:~~\n"
                       "Graphic Object:.Text. Name:~Plain~ Path:~x~ Origin:(1 2) Size:(3 4)\n"
                       "*END SPREADSHEETS\n");
  std::string out;
  ASSERT_EQ(FSFilterDocToAnyRev(input, out, 300), 1);
  EXPECT_EQ(ReadAll(out),
            "*BEGIN SPREADSHEETS VERSION=300/300 ENCODING=7BIT\n"
            "Graphic Obj Start: ~Snd~\nObject Type: Audio\nObject Plane: A:\n"
            "Object Attrs: Hidden:0, Locked:0, Print:0, Link:0, NoBorder:0\nObject Property: ~~\n"
            "Top Corner A:A1 xoff = 0.000000 yoff = 0.000000\nBot Corner A:A1 xoff = 0.000000 yoff = 0.000000\n"
            "Object X Loc: 1\nObject Y Loc: 2\nObject Width : 3\nObject Height : 4\nGraphic Obj End: ~Snd~\n"
            "*END SPREADSHEETS\n");
  fs::remove(out);
}

TEST_F(RevFilter, LongPhysicalLineIsOneLine) {
  const std::string line = "Comment " + std::string(700, 'z');
  const std::string input = dir / "long.ks";
  WriteFile(input, "*BEGIN SPREADSHEETS VERSION=400 ENCODING=7BIT\n" + line + "\n \n*END SPREADSHEETS\n");
  std::string out;
  ASSERT_EQ(FSFilterDocToAnyRev(input, out, 311), 1);
  EXPECT_EQ(ReadAll(out), "*BEGIN SPREADSHEETS VERSION=311/311 ENCODING=7BIT\n" + folded(line) + "*END SPREADSHEETS\n");
  fs::remove(out);
}

TEST_F(RevFilter, NameWithoutSs4TargetsRevision400) {
  const std::string input = dir / "r311.ks";
  WriteFile(input, "*START SPREADSHEETS VERSION=311/300 ENCODING=7BIT\n(F0) A!A1: 1\n*END SPREADSHEETS\n");
  std::string out;
  ASSERT_EQ(FSFilterDocToAnyRev(input, out, 400), 1);
  EXPECT_EQ(ReadAll(out), "*BEGIN SPREADSHEETS VERSION=400/400 ENCODING=7BIT\n(F0) A!A1: 1\n*END SPREADSHEETS\n");
  fs::remove(out);
  // A document already at the target is left alone.
  std::string same;
  EXPECT_EQ(FSFilterDocToAnyRev(input, same, 311), 0);
  EXPECT_EQ(same, input);
}

TEST_F(RevFilter, FailedRequestsAnswerWithTheirError) {
  const std::string input = dir / "in.ks";
  WriteFile(input, "*BEGIN SPREADSHEETS VERSION=400 ENCODING=7BIT\n" + std::string(20000, 'y') + "\n*END SPREADSHEETS\n");
  const std::string filter = suite + "/filters/ss400311";
  struct Case {
    KelData data;
    int code;
    const char* text;
  } cases[] = {
      {KvBuildArray("sssss", input.c_str(), (dir / "o1").c_str(), temp.c_str(), suite.c_str(), "/"), 1,
       "Bad arguments to filter"},
      {Request(input, "/dev/full"), 10252 + ENOSPC, "Error writing output file"},
      {Request(dir / "missing.ks", dir / "o2"), 1, "Error in opening input file"},
      {Request(input, dir / "no/such/dir"), 1, "Error in opening outfile file"},
      {Request(dir / "empty.ks", dir / "kept"), 1, "Problems encountered in filter. Aborting"},
  };
  WriteFile(dir / "empty.ks", "");
  WriteFile(dir / "kept", "a file that was there");
  for (Case& c : cases) {
    int code = 0;
    const char* text = nullptr;
    const char* source = nullptr;
    KelData reply = KvKelCallProgram(filter.c_str(), c.data, &code, &text, &source);
    EXPECT_EQ(reply, KV_NULL);
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(std::string(source ? source : ""), filter);
  }
  EXPECT_TRUE(fs::exists("/dev/full"));
  EXPECT_FALSE(fs::exists(dir / "o1"));
  // A failing request leaves a file that was there as it was, and makes no new one.
  EXPECT_EQ(ReadAll(dir / "kept"), "a file that was there");
  EXPECT_FALSE(fs::exists(dir / "o2"));
  for (const auto& e : fs::directory_iterator(dir.path))
    if (e.is_regular_file()) {
      EXPECT_NE(e.path().filename().string().rfind("tm", 0), 0u) << e.path() << " left";
    }
}

TEST(RevDumpParts, ProgramNamesCellReferencesAndFolding) {
  EXPECT_EQ(ParseProgName("/x/filters/ss400311"), 311);
  EXPECT_EQ(ParseProgName("ss400300"), 300);
  EXPECT_EQ(ParseProgName("/x/ss311400"), 400);
  RevCellRef a, b;
  ASSERT_TRUE(ParseCellRange("B:c9..A:A1", &a, &b));
  EXPECT_EQ(CellRefText(a), "A:A1");
  EXPECT_EQ(CellRefText(b), "B:C9");
  ASSERT_TRUE(ParseCellRef("AB:ZZ32767", &a));
  EXPECT_EQ(a.plate, 27);
  EXPECT_EQ(a.col, 701);
  EXPECT_EQ(CellRefText(a), "AB:ZZ32767");
  a.col = 702;
  EXPECT_EQ(CellRefText(a), "AB:!032767");
  for (const char* bad : {"A:A0", "A:A32768", "A:1", "A:ABC1", "A:A1x", ""}) EXPECT_FALSE(ParseCellRef(bad, &a)) << bad;
}

}  // namespace
