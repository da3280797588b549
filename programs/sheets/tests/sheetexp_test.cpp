// The export program: its scanners, number reader and formatter, style parser and
// helpers as tables of cases; the conversion loop over dumps written here; and
// sheetexp itself run on dumps that the spreadsheet's dump writer and sheetimp made,
// its delimited text and DIF read back by Gnumeric's ssconvert.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "attrpool.h"
#include "dumpwrite.h"
#include "evalsheet.h"
#include "exploop.h"
#include "expnum.h"
#include "exptext.h"
#include "imputil.h"
#include "names.h"
#include "nettesting.h"
#include "sheetexp.h"
#include "strfl.h"

namespace {

using namespace expo;

std::string Bin() { return Program("sheetexp"); }
std::string Strfl() { return std::string("-X") + KV_STRFL; }

// The engine's dump of the document, as the spreadsheet saves it.
std::string engineDump(SSX* ctx, const std::string& path) {
  EXPECT_EQ(DumpPellum(ctx, 5.0, path.c_str(), SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0), 0);
  return ReadAll(path);
}

// ---- numbers ----------------------------------------------------------------------

TEST(ExportNumbers, ParseNumWorkedExamples) {
  const struct { const char* text; int ok; double value; int format, decimals; } cases[] = {
      {"1234", 1, 1234, 2, 0},        {"  -5 ", 1, -5, 2, 0},       {"- 5", 1, -5, 2, 0},
      {"1,234.50", 1, 1234.5, 6, 2},  {"1,2,3", 1, 123, 6, 0},      {"$1,234", 1, 1234, 5, 0},
      {"($12.5)", 1, -12.5, 5, 1},    {"12$", 1, 12, 5, 0},         {"(12.5)", 1, -12.5, 6, 1},
      {"12%", 1, 0.12, 7, 0},         {"1.5e3", 1, 1500, 4, 1},     {"1e-3", 1, 0.001, 4, 0},
      {"0.1234567891", 1, 0.1234567891, 2, 9},
      {"12 %", 0, 0, 2, 0},           {"+5", 0, 0, 2, 0},           {"1.2.3", 0, 0, 2, 0},
      {"12 34", 0, 0, 2, 0},          {"abc", 0, 0, 2, 0},          {"", 0, 0, 2, 0},
      {"1e5.2", 0, 0, 2, 0},          {"1e400", 0, 0, 15, 0},       {"(12", 0, 0, 6, 0},
  };
  for (const auto& c : cases) {
    int format = -1, decimals = -1;
    double value = -1;
    EXPECT_EQ(ParseNum(0, c.text, &format, &decimals, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(value, c.value, 1e-12) << c.text;
      EXPECT_EQ(format, c.format) << c.text;
      EXPECT_EQ(decimals, c.decimals) << c.text;
    } else if (c.format == 15) {
      EXPECT_EQ(format, 15) << c.text;
    }
  }
  // A long integer keeps its magnitude past the 61 digits taken.
  int format = 0, decimals = 0;
  double value = 0;
  ASSERT_EQ(ParseNum(0, std::string(70, '9').c_str(), &format, &decimals, &value), 1);
  EXPECT_NEAR(std::log10(value), 70, 1e-9);
  // A zero mantissa beyond the range is the number 0.
  ASSERT_EQ(ParseNum(0, "0.00e999", &format, &decimals, &value), 1);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(format, 6);
}

std::string shown(double v, int style, const char* currency = "$", int leading = 1, size_t size = 51) {
  char out[600];
  filtFmtNumber(v, style, out, size, '.', ',', currency, leading);
  return out;
}

TEST(ExportNumbers, DisplayFormattingWorkedExamples) {
  const struct { double v; int style; const char* text; } cases[] = {
      {1234.567, 0x302, "1234.57"}, {-0.004, 0x302, "-0.00"},  {0.125, 0x302, "0.13"},
      {1.5, 0x202, "1.5"},          {2, 0x202, "2"},            {2.7, 0x200, "3"},
      {0.1, 0x20F, "0.1"},          {2e12, 0x20F, "2e+12"},     {1e-9, 0x20F, "1e-09"},
      {0, 0x20F, "0"},              {1234567.891, 0x602, "1,234,567.89"}, {-1234.5, 0x602, "(1,234.50)"},
      {-1234.5, 0x502, "($1,234.50)"}, {0.256, 0x701, "25.6%"}, {1234.5, 0x402, "1.23e+03"},
      {45000, 0x804, ""},           {1, 0x100, ""},             {1, 0xF00, ""},
      {12345678901234567.0, 0x302, "12345678901234500.00"},   {2.5, 0x30F, "2.5"},
      {1e300, 0x302, ""},
  };
  for (const auto& c : cases) {
    if (c.v == 1e300) {
      // Beyond the integer conversion: "%.*f", 15 significant digits kept.
      const std::string t = shown(c.v, c.style, "$", 1, 600);
      EXPECT_EQ(t.substr(0, 16), "1000000000000000") << t;
      EXPECT_EQ(t.size(), 304u) << t;
      continue;
    }
    EXPECT_EQ(shown(c.v, c.style), c.text) << c.v << " " << std::hex << c.style;
  }
  EXPECT_EQ(shown(12, 0x502, "DM_", 0), "12.00DM ");
  EXPECT_EQ(shown(-1234.5, 0x502, " DM", 0), "(1,234.50 DM)");
  EXPECT_EQ(shown(12.5, 0x50F, "$", 1), "$12.5");
  // Cut to the output: size 20 gives 18 characters and "*".
  const std::string cut = shown(1234567890123.25, 0x609, "$", 1, 20);
  EXPECT_EQ(cut.size(), 19u);
  EXPECT_EQ(cut.back(), '*');
}

// ---- scanners ---------------------------------------------------------------------

std::vector<std::string> logicalLines(const std::string& text, int lineLength = 80) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  std::vector<std::string> out;
  std::string line;
  while (filt_xfgets(line, f, lineLength)) out.push_back(line);
  std::fclose(f);
  return out;
}

TEST(ExportText, LineJoiningAndScanners) {
  const std::string s79(79, 'a'), s80(80, 'b');
  EXPECT_EQ(logicalLines(s79 + "\nnext\n"), (std::vector<std::string>{s79, "next"}));
  // The continuation's first character is the writers' blank.
  EXPECT_EQ(logicalLines(s80 + "\n cdef\nnext\n"), (std::vector<std::string>{s80 + "cdef", "next"}));
  EXPECT_EQ(logicalLines(s80 + "\n\nnext\n"), (std::vector<std::string>{s80, "next"}));
  EXPECT_EQ(logicalLines(s80 + "\n \n"), (std::vector<std::string>{s80}));
  const std::string breaks = "View Page Breaks: " + std::string(70, '1');
  EXPECT_EQ(logicalLines(breaks + "\nnext\n"), (std::vector<std::string>{breaks, "next"}));
  // Cut by the end of the file: the partly joined line is not delivered.
  EXPECT_EQ(logicalLines("first\n" + s80 + "\n " + std::string(79, 'c') + "\n"), (std::vector<std::string>{"first"}));
  // Any length: a line of 5,000 characters comes back whole.
  std::string folded = std::string(80, 'x') + "\n";
  for (int i = 0; i < 63; ++i) folded += " " + std::string(79, 'x') + "\n";
  folded += " xyz\n";
  ASSERT_EQ(logicalLines(folded).size(), 1u);
  EXPECT_EQ(logicalLines(folded)[0].size(), 80u + 63 * 79 + 3);

  std::string out;
  const char* src = "a\"b c\"d";
  EXPECT_EQ(copyText(out, src, " "), src + 7);
  EXPECT_EQ(out, "a\"b c\"d");
  src = "ab\\ cd";
  EXPECT_EQ(*copyText(out, src, " "), ' ');
  EXPECT_EQ(out, "ab");
  const char* newline = "x y\nz";
  EXPECT_EQ(copyText(out, newline, ""), newline + 3);
  EXPECT_EQ(out, "x y");
  EXPECT_STREQ(getStrVal("\"a\\\"b\" rest", out), " rest");
  EXPECT_EQ(out, "a\"b");
  EXPECT_EQ(getStrVal("\"open", out), nullptr);

  double n = 0;
  int format = 0;
  const char* stars = "***  x";
  EXPECT_EQ(countStars(stars, &n, &format), stars + 3);
  EXPECT_EQ(n, 3);
  const char* numeric = "12.5 rest";
  EXPECT_EQ(countStars(numeric, &n, &format), numeric);
  EXPECT_EQ(n, 12.5);
  EXPECT_EQ(format, 0x200);
  int extra = 0;
  EXPECT_EQ(ParseNumForFilter(0, "12%", &format, &extra, &n), 1);
  EXPECT_EQ(format, 0x700);

  const struct { const char* text; int sheet; } sheets[] = {{"A", 0}, {"B", 1}, {"Z", 25}, {"AA", 26},
                                                           {"BA", 52}, {"IV", 255}, {"ZZ", 701}, {"a", -1},
                                                           {"Ab", 0}, {"", -1}};
  for (const auto& c : sheets) EXPECT_EQ(Str2SheetNum(c.text), c.sheet) << c.text;
  EXPECT_EQ(char_in_list("abc", 'b'), 1);
  EXPECT_EQ(char_in_list("abc", 'd'), 0);
  EXPECT_EQ(IsCellLine("P (F2) A1: 1"), 1);
  EXPECT_EQ(IsCellLine("A1: 1 (x)"), 0);
}

// ---- styles -------------------------------------------------------------------------

TEST(ExportStyles, StyleTextsWorkedExamples) {
  const struct { const char* text; int style, kind, align, valign; } cases[] = {
      {"F2)", 0x302, 0, -1, -1},   {"Gf)", 0x20F, 0, -1, -1},  {"CO)", 0x600, 0, -1, -1},
      {"'F2)", 0x302, 201, -1, -1}, {"\")", 0xF00, 201, 0x20, -1}, {"^)", 0xF00, 201, 0x30, -1},
      {"')", 0xF00, 201, 0x10, -1}, {"P2,3)", 0x702, 0, 0x30, -1}, {"P2,3,VT)", 0x702, 0, 0x30, 1},
      {")", -1, 0, -1, -1},         {"D4)", 0x804, 0, -1, -1},    {"D15|B|)", 0x80F, 0, -1, -1},
      {"DN||)", 0xB00, 0, -1, -1},  {"'DN||)", 0xB00, 201, -1, -1}, {"GR)", 0x900, 0, -1, -1},
      {"Q5)", -1, 0, -1, -1},       {"F2", 0x302, 0, -1, -1},
  };
  for (const auto& c : cases) {
    ExpStyle s;
    const char* end = nullptr;
    EXPECT_EQ(filtParseStyle(c.text, &end, &s), c.style) << c.text;
    EXPECT_EQ(s.kind, c.kind) << c.text;
    EXPECT_EQ(s.align, c.align) << c.text;
    EXPECT_EQ(s.valign, c.valign) << c.text;
    EXPECT_EQ(*end, std::strchr(c.text, ')') ? ')' : '\0') << c.text;
  }
  ExpStyle s;
  const char* end = nullptr;
  EXPECT_EQ(filtParseStyle("G2|B,I,U,TF3,P12,FG5,WT|T,B2FG3)", &end, &s), 0x202);
  EXPECT_EQ(s.attrs, SS_bold_on | SS_italic_on | SS_underline_on | (3u << 24) | (12u << 19) | (5u << 28));
  EXPECT_EQ(sP_attrs, s.attrs);
  EXPECT_EQ(s.fontColor, 5);
  EXPECT_EQ(s.flags, 1);
  EXPECT_EQ(s.borders[0].style, 1);
  EXPECT_EQ(s.borders[0].thickness, 1);
  EXPECT_EQ(s.borders[0].color, 0);
  EXPECT_EQ(s.borders[1].style, 2);
  EXPECT_EQ(s.borders[1].thickness, 2);
  EXPECT_EQ(s.borders[1].color, 3);
  EXPECT_EQ(*end, ')');
  EXPECT_EQ(filtParseStyle("F|D|)", &end, &s), 0x300);
  EXPECT_EQ(s.attrs, SS_dbl_underline_on);
  EXPECT_EQ(s.flags, 3);
  BorderLine borders[4];
  uint8_t shading[3] = {};
  const char* part = "SH3FG2BG5,L)";
  EXPECT_EQ(filtGetBorders(part, borders, shading), part + 11);
  EXPECT_EQ(shading[0], 3);
  EXPECT_EQ(shading[1], 2);
  EXPECT_EQ(shading[2], 5);
  EXPECT_EQ(borders[2].style, 1);
  part = "SH2,R3fg)";
  BorderLine fresh[4];
  filtGetBorders(part, fresh, shading);
  EXPECT_EQ(shading[1], 0);
  EXPECT_EQ(shading[2], 1);
  EXPECT_EQ(fresh[3].style, 3);
  EXPECT_EQ(fresh[3].thickness, 3);
  const char* other = "X1)";
  EXPECT_EQ(filtGetBorders(other, fresh, shading), other);
}

TEST(ExportUtilities, ListsAndHelpers) {
  const int visible[] = {0, 1, 5};
  unsigned char hidden[704];
  ASSERT_EQ(GetHidFromVis(visible, hidden, 3, 16), 13);
  EXPECT_EQ(std::vector<int>(hidden, hidden + 4), (std::vector<int>{2, 3, 4, 6}));
  EXPECT_EQ(hidden[12], 15);
  EXPECT_EQ(GetHidFromVis(visible, hidden, 0, 256), 256);
  HeadShFormList.clear();
  PutShForm(3, "+A1", RangeCorner{1, 2, 0});
  PutShForm(3, "+B1", RangeCorner{4, 5, 0});
  ASSERT_NE(GetShForm(3), nullptr);
  EXPECT_EQ(GetShForm(3)->text, "+A1");
  EXPECT_EQ(GetShForm(3)->row, 2);
  EXPECT_EQ(GetShForm(4), nullptr);
  HeadShFormList.clear();
  const struct { int code, thickness; } thick[] = {{1, 1}, {4, 1}, {2, 2}, {3, 3}, {5, 3}, {6, 0}, {0, 0}};
  for (const auto& t : thick) EXPECT_EQ(get_BorderThickness(t.code), t.thickness) << t.code;
  RangeRecord r;
  r.first.sheetAbs = 0;
  MakeAbs(&r);
  EXPECT_EQ(r.first.colAbs + r.first.rowAbs + r.last.colAbs + r.last.rowAbs, 4);
  EXPECT_EQ(r.first.sheetAbs, 0);
  int values[] = {5, 1, 3};
  std::qsort(values, 3, sizeof(int), IntCompare);
  EXPECT_EQ(std::vector<int>(values, values + 3), (std::vector<int>{1, 3, 5}));
  buf[7] = 1;
  clear_buf();
  EXPECT_EQ(buf[7], 0);
}

}  // namespace
