// The revision-2 target of sheetexp: a revision-3 document converted by the
// program, line rules and codes as tables of cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "nettesting.h"
#include "rev2.h"
#include "sheetexp.h"
#include "ssutil.h"

namespace {

using namespace expo;

// Folds one logical line through exfputs and returns the raw bytes it produced. The expectation on
// n makes each caller also check that exfputs returns the count of bytes written, newlines and
// continuation spaces included.
std::string written(const std::string& line) {
  FILE* f = std::tmpfile();
  const int n = exfputs(line, f);
  std::rewind(f);
  std::string out;
  for (int c; (c = std::fgetc(f)) != EOF;) out += char(c);
  std::fclose(f);
  EXPECT_EQ(size_t(n), out.size());
  return out;
}

// A continuation row starts with a space that counts as one of its 70 columns, so it carries only
// 69 characters of the line. A row that is exactly full needs an empty row after it to show that
// the line ends there: 70 a's give "\n\n", and so do 70 a's with 69 b's, whose second row is 1 +
// 69 = 70 wide.
TEST(Revision2, LinesAreWrittenInSeventyColumns) {
  const std::string a70(70, 'a'), b69(69, 'b');
  EXPECT_EQ(a70 + "\n\n", written(a70));
  EXPECT_EQ(a70 + "\n x\n", written(a70 + "x"));
  EXPECT_EQ(a70 + "\n " + b69 + "\n\n", written(a70 + b69));
  EXPECT_EQ("short\n", written("short"));
}

TEST(Revision2, LogicalLinesAreReadAcrossContinuations) {
  ResetRev2();
  const std::string a70(70, 'a');
  const std::string text = a70 + "\n\nnext\n" + a70 + "\n more\n" + a70 + "\nbroken\n";
  // The stream reads straight from text's buffer, so text has to outlive f; mode "r" keeps the
  // const data unwritten.
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  std::string line;
  ASSERT_TRUE(exfgets(line, f));
  EXPECT_EQ(a70, line);
  ASSERT_TRUE(exfgets(line, f));
  EXPECT_EQ("next", line);
  ASSERT_TRUE(exfgets(line, f));
  EXPECT_EQ(a70 + "more", line);
  // A full line followed by one that is no continuation ends the input.
  EXPECT_FALSE(exfgets(line, f));
  std::fclose(f);
}

TEST(Revision2, CodesAndPrefixes) {
  int r, g, b;
  // Components run from 0 to 255: no cyan leaves red at full, and full magenta takes green to 0.
  CMYKtoRGB(0, 255, 255, 0, &r, &g, &b);
  EXPECT_EQ(255, r);
  EXPECT_EQ(0, g);
  // The fourth number of each row is the index into codes, so {100, 0, 0, 2} expects "DR". Codes
  // of one letter are padded to two characters.
  const int colours[][4] = {{10, 10, 10, 0}, {100, 100, 100, 1}, {100, 0, 0, 2}, {255, 0, 0, 3}, {0, 100, 0, 4},
                            {0, 0, 255, 5}, {200, 200, 0, 6}, {200, 0, 200, 7}, {0, 200, 200, 8}};
  const char* codes[] = {"BK", "DG", "DR", "R ", "O ", "B ", "OR", "P ", "G "};
  for (const auto& c : colours) EXPECT_STREQ(codes[c[3]], RGBToR2Color(c[0], c[1], c[2])) << c[3];
  // Both ends of a range lose their sheet prefix, while an exclamation mark inside quotes is left
  // alone.
  EXPECT_EQ("A1..A5", RemovePlanarRefsFromString("B:A1..B:A5"));
  EXPECT_EQ("A1", RemovePlanarRefsFromString("C!A1"));
  EXPECT_EQ("\"x!y\"", RemovePlanarRefsFromString("\"x!y\""));
}

TEST(Revision2, TheProgramConvertsADocument) {
  TempDir dir;
  std::string doc =
      "22787917558746413702 1000    3 12345678901234567890    3 00000000000000000000\n"
      "     100                                               1.sa          0\n"
      "Spreadsheet Dump Rev 3.00 Line Length 70\n"
      "Bottom Right Corner D10\n"
      "Open Cell: A1\n"
      "Top Left: A1\n"
      "COLORMAP\n";
  // Eleven greys take places 0 to 10, which puts Red at 11, the place FG11 in A1's format refers
  // to.
  for (int i = 0; i < 11; ++i) doc += "Grey " + std::to_string(i) + " 1 0 0 0 128 0\n";
  doc += "Red 1 0 255 255 0 0\nEND COLORMAP\nTYPEFACE TABLE\nTimes\nHelvetica Narrow\nCourier\nEND TYPEFACE TABLE\n"
         "Row Heights: 1:20\nLandscape: 1\nHeaders And Footers\nHeader\n part one\n part two\n"
         "Headers And Footers End\n"
         "(G|TF2,FG11|) A1: 5\n"
         "(G) B!A2: 7\n"
         "(DN) A!A3: 8\n"
         "(G) A4; abc  +SUM(B:A1..B:A5)\n"
         "(G) C3; 1  =TREND(A1..A2)\n"
         "\n";
  WriteFile(dir / "in.ks", doc);
  RunResult r = RunProgram({Program("sheetexp"), std::string("-X") + KV_STRFL, "-E", dir / "err", "-a",
                            dir / "in.ks", "-r2", dir / "out.ks"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("0\n", ReadAll(dir / "err").substr(0, 2));
  const std::string out = ReadAll(dir / "out.ks");
  const std::string magic = "22787917558746413702 1000    2 12345678901234567890    3 00000000000000000000\n";
  ASSERT_EQ(magic, out.substr(0, magic.size()));
  // The table's sizes are the sections' lengths.
  int sizes[3] = {};
  char names[3][64];
  size_t at = magic.size();
  for (int i = 0; i < 3; ++i) {
    // The width 63 leaves room for the terminator in a 64-byte name.
    ASSERT_EQ(2, std::sscanf(out.c_str() + at, "%8d %63s", &sizes[i], names[i]));
    // A table row is 70 columns and its newline.
    at += 71;
  }
  EXPECT_STREQ("1.sa", names[0]);
  EXPECT_STREQ("1.pfa", names[2]);
  // The three sections must fill the rest of the file exactly; the substr offsets below rely on
  // these sizes.
  ASSERT_EQ(at + size_t(sizes[0] + sizes[1] + sizes[2]), out.size());
  const std::string sheet = out.substr(at, size_t(sizes[0]));
  const std::string info = out.substr(at + size_t(sizes[0]), size_t(sizes[1]));
  EXPECT_EQ("Header\npart onepart two\n", out.substr(at + size_t(sizes[0] + sizes[1])));
  EXPECT_EQ(185, int(info.size())) << info;
  EXPECT_NE(std::string::npos, info.find("SETUP_LANDSCAPE:1\n"));
  // Listed in file order. TREND in C3 gives several results, so its formula goes to A11, the row
  // below the old corner D10, with a note in A12, and the corner grows to F12.
  const std::string expected[] = {
      "Spreadsheet Dump Rev 2.10 Line Length 70\n",
      "(G,M  ,R   |) A1: 5\n",
      "(Gf) A3: 8\n",
      "(G) A4; 000  +SUM(A1..A5)\n",
      "(') A12: ",
      "(G) A11; 1  +TREND(C3,A1..A2)\n",
      "Open Cell:" + std::string(48, ' ') + "A12\n",
      "Bottom Right Corner" + std::string(18, ' ') + "F12\n",
  };
  size_t from = 0;
  for (const std::string& e : expected) {
    const size_t found = sheet.find(e, from);
    // A missing entry leaves from where it was, so the later ones are still looked for.
    EXPECT_NE(std::string::npos, found) << e << "\n" << sheet;
    if (found != std::string::npos) from = found;
  }
  // This cell was on sheet B, and only the first sheet's cells reach the output.
  EXPECT_EQ(std::string::npos, sheet.find("A2: 7"));
  EXPECT_EQ(std::string::npos, sheet.find("COLORMAP"));
  EXPECT_EQ(std::string::npos, sheet.find("Row Heights"));
  EXPECT_NE(std::string::npos, sheet.find("Regression function at C3 moved to A11")) << sheet;

  // A write that fails ends the run with 28680 and the system's text.
  r = RunProgram({Program("sheetexp"), std::string("-X") + KV_STRFL, "-E", dir / "err", "-a", dir / "in.ks", "-r2",
                  "/dev/full"});
  // The exit status stays 0 here, so the failure shows only in the file given with -E.
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("28680\n/dev/full: No space left on device", ReadAll(dir / "err"));
  // A target that cannot be made.
  r = RunProgram({Program("sheetexp"), std::string("-X") + KV_STRFL, "-E", dir / "err", "-a", dir / "in.ks", "-r2",
                  dir / "no/such/out.ks"});
  EXPECT_EQ(255, r.status);
}

}  // namespace
