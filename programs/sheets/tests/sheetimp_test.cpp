// The import program: the SYLK formula translator and the dump writer as tables of
// cases, and sheetimp itself run on files, among them SYLK and DIF files that
// Gnumeric's ssconvert makes from a workbook; the dumps are loaded and recalculated
// by the spreadsheet's own reader and compared with ssconvert's values.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sstream>
#include <vector>

#include "dumpread.h"
#include "dumpwrite.h"
#include "evalsheet.h"
#include "impdump.h"
#include "impfixture.h"
#include "imputil.h"
#include "nettesting.h"
#include "recalc.h"
#include "ssconvert.h"
#include "sheetimp.h"
#include "strfl.h"
#include "sylkform.h"

namespace {

using namespace imp;
using namespace impfixture;

std::string translate(const char* formula, int16_t* unsupported = nullptr) {
  char text[1200];
  std::snprintf(text, sizeof text, "%s", formula);
  std::string out;
  int16_t flag = 0;
  prsFormula(text, &out, unsupported ? unsupported : &flag);
  return out;
}

struct Translator : ::testing::Test {
  void SetUp() override {
    KvStrflName = KV_STRFL;
    curcell = CurCell{1, 5};
    LastRow = 20;
    LastCol = 4;
  }
};

TEST_F(Translator, WorkedExamples) {
  const struct { const char* sylk; const char* dump; } cases[] = {
      {"R1C1+R[1]C[-1]", "$A$1+A6"},
      // An array constant keeps its elements: "," and ";" inside it part them.
      {"SUM({1,2;3,4})", "SUM({1,2;3,4})"},
      {"SUM({1,\"a,b\";3,4},R1C1)+1", "SUM({1,\"a,b\";3,4},$A$1)+1"},
      {"SUM(R1C1:R3C1)", "SUM($A$1..$A$3)"},
      {"AVERAGE(R1C1:R1C3)", "AVG($A$1..$C$1)"},
      {"C1:C3", "$A$1..$C$20"},
      {"R2", "B$2"},
      {"RC", "B5"},
      {"C1", "$A5"},
      {"R2:R4", "$A$2..$D$4"},
      {"AND(R1C1>0,R2C1>0)", "XLAND($A$1>0,$A$2>0)"},
      {"OR(R1C1,R2C1,R3C1)", "XLOR($A$1,$A$2,$A$3)"},
      {"NOT(R1C1)", "#NOT#($A$1)"},
      // Excel's lookups, CHOOSE, MID and REPLACE: the suite's functions of their
      // meaning, each position counted from 0.
      {"VLOOKUP(R1C1,R1C2:R9C4,3)", "XVLOOKUP($A$1,$B$1..$D$9,2)"},
      {"VLOOKUP(R1C1,R1C2:R9C4,R1C5)", "XVLOOKUP($A$1,$B$1..$D$9,$E$1-1)"},
      {"hlookup(R1C1,R1C2:R9C4,2,FALSE)", "XHLOOKUP($A$1,$B$1..$D$9,1,FALSE)"},
      {"CHOOSE(2,\"a\",\"b\")", "CHOOSE(1,\"a\",\"b\")"},
      {"CHOOSE(R1C1,1,2)", "CHOOSE($A$1-1,1,2)"},
      {"MID(R1C1,2,3)", "MID(($A$1)&\"\",1,3)"},
      {"REPLACE(R1C1,1,2,\"x\")", "REPLACE($A$1,0,2,\"x\")"},
      {"INDEX(R1C1:R3C3,2,3)", "INDEX($A$1..$C$3,2,1)"},
      {"IRR(R1C1:R5C1,0.1)", "IRR(0.1,$A$1..$A$5)"},
      {"MIRR(R1C1:R5C1,0.1,0.2)", "MIRR(0.1,0.2,$A$1..$A$5)"},
      {"TERM(R1C1,R1C2,R1C3)", "TERM(-($C$1),$A$1,$B$1)"},
      {"2*-3", "2*-3"},
      {"R1C1*-R1C2", "$A$1*-$B$1"},
      {"IF(R1C1,,1)", "IF($A$1,0,1)"},
      {"(R1C1+2)*3", "($A$1+2)*3"},
      {"1+2*3-4/2^2", "1+2*3-4/2^2"},
      {"R1:5C2", "$B$1..$B$5"},
      {"R[-10]C", "ERROR"},
      {"RC[-2]", "ERROR"},
      {"\"a b\"&R1C1", "\"a b\"&$A$1"},
      {"50%*2", "0.5*2"},
      {"NOW()", "TODAY()"},
      {"STDEVP(R1C1:R2C1)+STDEV(R1C1:R2C1)", "STD($A$1..$A$2)+STDS($A$1..$A$2)"},
      {"VAR(R1C1)+VARP(R1C1)", "VARS($A$1)+VAR($A$1)"},
      // Excel's functions of another meaning in the suite: the Excel import's forms.
      {"PMT(0.1,3,R1C1)", "XLPMT(0.1,3,$A$1)"},
      {"FIND(\"c\",R1C1,4)", "XLFIND(\"c\",$A$1,4)"},
      {"YEAR(R1C1)+INT(R1C2)+MOD(R1C1,2)", "YEARABS($A$1)+XLINT($B$1)+XLMOD($A$1,2)"},
      {"TRUNC(R1C1)+TRUNC(R1C1,2)", "INT($A$1)+XLTRUNC($A$1,2)"},
      {"ISERR(R1C1)+ISERROR(R1C1)+ISTEXT(R1C1)", "ISERROR($A$1)+XLISERROR($A$1)+ISSTRING($A$1)"},
      {"len(R1C1)&REPT(\"a\",2)&TEXT(R1C1,\"0.0\")", "LENGTH(($A$1)&\"\")&REPEAT(\"a\",2)&XLTEXT($A$1,\"0.0\")"},
      {"CONCATENATE(R1C1,\"b\",2)", "(($A$1)&(\"b\")&(2))"},
      {"IF(R1C1>1,\"y\")", "IF($A$1>1,\"y\",FALSE())"},
      {"INDEX(R1C1:R3C1,2)+INDEX(R1C1:R1C3,3)", "INDEX($A$1..$A$3,0,1)+INDEX($A$1..$C$1,2,0)"},
      {"VALUE(\"1\")+ROW()+COUNT(R1C1)", "VALUE(\"1\")+ROW()+XLCOUNT($A$1)"},
      {"DOLLAR(R1C1)&DOLLAR(5,1)", "XLTEXT($A$1,\"$#,##0.00;($#,##0.00)\")&XLTEXT(5,\"$#,##0.0;($#,##0.0)\")"},
      {"A1+net.tax", "@@A1+net~tax"},
      // Whole names, any case: these are not COUNT and SUM.
      {"COUNTIF(R1C1:R2C2,1)", "COUNTIF($A$1..$B$2,1)"},
      {"SUMSQ(R1C1:R2C1)", "SUMSQ($A$1..$A$2)"},
      {"sum(R1C1:R2C1)", "SUM($A$1..$A$2)"},
      {"average(R[-4]C:R[-2]C)", "AVG(B1..B3)"},
      // A range of one cell stays one as an argument, where a function may need a
      // range; under an operator and alone it is the cell.
      {"HLOOKUP(5,R1C1:R1C1,1,0)", "XHLOOKUP(5,$A$1..$A$1,0,0)"},
      {"SUM(R1C1:R1C1)+R1C1:R1C1", "SUM($A$1..$A$1)+$A$1"},
      {"MATCH(R1C1:R1C1+1,R1C2:R1C2,0)", "MATCH($A$1+1,$B$1..$B$1,0)"},
      {"CONCATENATE(R1C1:R1C1,\"x\")", "(($A$1)&(\"x\"))"},
  };
  for (const auto& c : cases) EXPECT_EQ(translate(c.sylk), c.dump) << c.sylk;
}

TEST_F(Translator, UnsupportedFunctionsAreMarkedAndPrintedUnchanged) {
  // The functions the Excel import does not compute.
  for (const char* f : {"DOLLAR(3,R1C1)", "FIXED(1.5,1)", "sumif(R1C1:R2C1,1)", "IFERROR(1/0,2)"}) {
    int16_t flag = 0;
    const std::string out = translate(f, &flag);
    EXPECT_EQ(flag, 1) << f;
    EXPECT_EQ(out.substr(0, 3), std::string(f).substr(0, 3)) << f;
  }
  int16_t flag = 0;
  translate("ROUND(R1C1,2)", &flag);
  EXPECT_EQ(flag, 0);
}

// A formula filled down or across is the same text in every cell: each cell gets
// its own references (off the sheet in one, on it in the next), the mark of an
// unsupported call and the report of a call it reorders, however often the text
// comes again.
TEST_F(Translator, RepeatedFormulasTranslateForEachCell) {
  const struct {
    int col, row;
    const char* sylk;
    const char* dump;
    int16_t unsupported;
  } cases[] = {
      {1, 5, "RC[-1]*2+R1C1", "A5*2+$A$1", 0},      {2, 9, "RC[-1]*2+R1C1", "B9*2+$A$1", 0},
      {0, 5, "RC[-1]*2+R1C1", "ERROR*2+$A$1", 0},   {0, 7, "RC[-1]*2+R1C1", "ERROR*2+$A$1", 0},
      {1, 5, "SUM(R[-4]C:RC)", "SUM(B1..B5)", 0},  {1, 4, "SUM(R[-4]C:RC)", "SUM(ERROR)", 0},
      {1, 1, "R[1]C:R[1]C", "B2", 0},              {3, 2, "R[1]C:R[1]C", "D3", 0},
      {1, 5, "SUM(R[-1]C:R[-1]C)", "SUM(B4..B4)", 0}, {2, 6, "SUM(R[-1]C:R[-1]C)", "SUM(C5..C5)", 0},
      {1, 5, "FIXED(RC)+1", "FIXED(B5)+1", 1},     {2, 6, "FIXED(RC)+1", "FIXED(C6)+1", 1},
  };
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& c : cases) {
      curcell = CurCell{c.col, c.row};
      int16_t flag = 0;
      EXPECT_EQ(translate(c.sylk, &flag), c.dump) << c.sylk << " at " << c.col << "," << c.row;
      EXPECT_EQ(flag, c.unsupported) << c.sylk;
    }
  // The whole-column range reaches the sheet's last row, which the next sheet changes.
  curcell = CurCell{1, 5};
  EXPECT_EQ(translate("C1:C2"), "$A$1..$B$20");
  LastRow = 30;
  EXPECT_EQ(translate("C1:C2"), "$A$1..$B$30");
}

TEST_F(Translator, FormulasBeyondThePoolsStopWithTheirMessage) {
  SheetsFatal = nullptr;
  // 700 one-digit operands: the token text (601 bytes) runs out first.
  std::string big;
  for (int i = 0; i < 700; ++i) big += i ? "+1" : "1";
  try {
    translate(big.c_str());
    FAIL() << "no stop";
  } catch (const SheetsExit& e) {
    EXPECT_EQ(e.code, 27875);
  }
  std::string deep(400, '(');
  try {
    translate((deep + "1").c_str());
  } catch (const SheetsExit&) {
  }
  try {
    translate("1)))");
    FAIL() << "no stop";
  } catch (const SheetsExit& e) {
    EXPECT_EQ(e.code, 27874);
  }
}

// A1 formulas (LibreOffice's) for the cell D2: rewritten into R1C1 text and
// translated as the dump writer does; "(kept)" when the cell keeps its value.
std::string fromA1(const char* formula) {
  std::string r1c1;
  if (!sylkA1ToR1C1(formula, 4, 2, &r1c1)) return "(kept)";
  curcell = CurCell{3, 2};
  return translate(r1c1.c_str());
}

TEST_F(Translator, A1FormulasReadAsA1References) {
  const struct { const char* a1; const char* dump; } cases[] = {
      {"B2*C2", "B2*C2"},
      {"$B$1+C$1*$C1", "$B$1+C$1*$C1"},
      {"SUM(D2:D3)", "SUM(D2..D3)"},
      {"AVERAGE($A$1:$A$3)", "AVG($A$1..$A$3)"},
      {"IF($D$4>5;1;0)", "IF($D$4>5,1,0)"},
      {"A1&\";y\"", "A1&\";y\""},
      {"B2 + C2", "B2+C2"},
      {"-B2*50%", "-B2*0.5"},
      {"total*2", "total*2"},
      {"AND(A1>0;B1>0)", "XLAND(A1>0,B1>0)"},
      {"VLOOKUP(A1;B1:D9;3)", "XVLOOKUP(A1,B1..D9,2)"},
      {"HLOOKUP(5;$A$1:$A$1;1;0)+A1:A1", "XHLOOKUP(5,$A$1..$A$1,0,0)+A1"},
      {"ZZ1+A16000", "ZZ1+A16000"},
      {"b2*c2", "B2*C2"},
      // What the dump cannot take: the cell keeps its value.
      {"$Sheet2.A1*2", "(kept)"},
      {"Sheet2.A1", "(kept)"},
      {"'My sheet'.A1", "(kept)"},
      {"#REF!+1", "(kept)"},
      {"SUM(A:A)", "(kept)"},
      {"SUM(1:3)", "(kept)"},
      {"AAA1", "(kept)"},
      {"A16001", "(kept)"},
      {"RC*2", "(kept)"},
      {"{1;2}", "(kept)"},
      {"\"open", "(kept)"},
  };
  for (const auto& c : cases) EXPECT_EQ(fromA1(c.a1), c.dump) << c.a1;
  // A formula too long for the translator's token text keeps the value instead of
  // stopping the import.
  std::string many = "B2";
  for (int i = 0; i < 80; ++i) many += "+B2";
  EXPECT_EQ(fromA1(many.c_str()), "(kept)");
}

TEST(SylkNotation, A1OrR1C1) {
  const struct { const char* formula; bool fileIsA1, a1; } cases[] = {
      {"B2*C2", false, true},      {"$A$1+1", false, true},    {"SUM(A1:A3)", false, true},
      {"C2*2", false, false},      {"C2*2", true, true},       {"R2+1", true, true},
      {"RC[-1]*2", true, false},   {"R1C1+B2", false, false},  {"R[-1]C+1", true, false},
      {"sum(total)", false, false}, {"sum(total)", true, true}, {"LOG10(5)", false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(sylkLooksA1(c.formula, c.fileIsA1), c.a1) << c.formula;
}

// ---- the dump writer ---------------------------------------------------------------

struct Writer : ::testing::Test {
  char* buffer = nullptr;
  size_t size = 0;
  void SetUp() override {
    KvStrflName = KV_STRFL;
    OutFP = open_memstream(&buffer, &size);
    AllocFormatTables();
    sourceSS = 1;
  }
  std::string text() {
    std::fflush(OutFP);
    return std::string(buffer, size);
  }
  void TearDown() override {
    std::fclose(OutFP);
    OutFP = nullptr;
    std::free(buffer);
  }
};

TEST_F(Writer, DefaultStyles) {
  Adefstyle(0x0207);
  Adefstyle(0x0312);
  Adefstyle(0x022F);
  AdefNumstyle(0x030F);
  EXPECT_EQ(text(),
            "Default Label Style '\nDefault Number Style G7\n"
            "Default Label Style '\nDefault Number Style F2\n"
            "Default Label Style \"\nDefault Number Style Gf\n"
            "Default Number Style Ff \n");
}

TEST_F(Writer, SavedColumnWidthsComeBackLastFirst) {
  for (int i = 0; i < 33; ++i) Asavecolwidth(i, i, 10 + i, 0);
  Aendview("A:");
  const std::string t = text();
  EXPECT_EQ(t.find("Column Widths: AF:41 \n"), 0u);
  EXPECT_NE(t.find("Column Widths: A:10 \nView End, Name: ~A:~\n"), std::string::npos);
  EXPECT_EQ(t.find("AG:"), std::string::npos);  // the 33rd is dropped
}

TEST_F(Writer, QueuedLinesAndFormatCodes) {
  XAcalcorder(2, 25);
  XAcalcmode(1);
  Aflushlinebuf();
  EXPECT_EQ(text(), "Calculation Style R10\nCalculation On Command\n");
  const struct { const char* code; uint16_t style; int used; } styles[] = {
      {"F2R", 0x0322, 3}, {"$2L", 0x0512, 3}, {"I5C", 0x0330, 3}, {"G0X;", 0x0240, 3}, {"E10", 0x040A, 3},
      {"%0", 0x0700, 2}, {"Q", 0, 1}};
  for (const auto& s : styles) {
    uint16_t style = 0xFFFF;
    const char* end = getStyle(s.code, &style);
    EXPECT_EQ(style, s.style) << s.code;
    EXPECT_EQ(end - s.code, s.used) << s.code;
  }
  uint32_t flags;
  unsigned char border[16];
  const char* end = getAttrs("TBLR;x", &flags, border);
  EXPECT_EQ(*end, ';');
  EXPECT_EQ(flags, 0u);
  for (int side = 0; side < 4; ++side) EXPECT_EQ(border[side * 4] + border[side * 4 + 1] + border[side * 4 + 2], 5);
  getAttrs("DI", &flags, border);
  EXPECT_EQ(flags, 0x41u);
  EXPECT_FALSE(BorderIsSet(border));
}

TEST_F(Writer, RelativeNamesAndEscapedLines) {
  XRelRangeRec("near", RelRange{1, -2, 0, 3, 4, 0, 0, 0, 1, 1, 1, 1});
  fdump(OutFP, "Name %s\n", "caf\xe9\\");
  fdump(OutFP, "%s", std::string(85, 'x').c_str());
  EXPECT_EQ(text(),
            "Relative Named Range, Name: .near. tCol:1 tRow:-2 tSheet:0 bCol:3 bRow:4 bSheet:\n"
            " 0 tColAbs:0 tRowAbs:0 tSheetAbs:1 bColAbs:1 bRowAbs:1 bSheetAbs:1\n"
            "Name caf\\e9\\\\\n" +
                std::string(80, 'x') + "\n " + std::string(5, 'x') + "\n");
}

TEST_F(Writer, AttributeTexts) {
  unsigned char none[16] = {}, topLeft[16] = {2, 2, 1, 0, 0, 0, 0, 0, 2, 2, 1, 0};
  const struct {
    int type, decimals, align, prot;
    uint32_t font;
    const unsigned char* border;
    const char* shading;
    const char* text;
  } cases[] = {
      {0x300, 2, 2, 0, 0, none, "", "(F2,2,|) "},
      {0x300, 2, 2, 1, 0, topLeft, "x", "P (F2,2,|T,L,SH) "},
      {0x800, 0, 0, 0, 0, none, "", "(D1,|) "},
      {0x800, 15, 0, 0, 0, none, "", "(D5,|) "},
      {0x200, 15, 0, 0, 7u << 19, none, "", "(Gf||P1) "},
      {0x300, 1, 0, 0, 0x41, none, "", "(F1,B,I|) "},
      {0x200, 15, 0, 0, 0x24, none, "", "(Gf,U|) "},
      {0xF00, 0, 1, 0, 0, none, "", "(',1,|) "},
  };
  for (const auto& c : cases) {
    std::string out;
    ImpExpStr(&out, c.type, c.decimals, c.align, c.prot, 0, c.font, c.border, c.shading, 0);
    EXPECT_EQ(out, c.text);
  }
}

TEST_F(Writer, CellLines) {
  ImpCell empty;
  Adumpcell(ImpCellViewOf(empty), 1, 1);
  ImpCell number;
  std::strcpy(number.value, "5");
  number.style = 0x0322;
  Adumpcell(ImpCellViewOf(number), 2, 3);
  ImpCell formula;
  std::strcpy(formula.value, "1");
  std::strcpy(formula.formula, "R1C2+1");
  Adumpcell(ImpCellViewOf(formula), 1, 1);
  ImpCell unsupported;
  std::strcpy(unsupported.value, "aaa");
  std::strcpy(unsupported.formula, "FIXED(3,1)");
  Adumpcell(ImpCellViewOf(unsupported), 1, 2);
  // A function the suite has no form of: the cell keeps its value, with a report.
  const std::string lines = text();
  EXPECT_EQ(lines, "(',|) A!A1: \n(F2,2,|) A!C2: 5\n(Gf,|) A!A1; 1  +$B$1+1\n"
                   "Warning:The formula on line 0 cannot be converted: the cell keeps its value  at \n A:B1\n"
                   "(Gf,|) A!B1: aaa\n");
}

// ---- the program -------------------------------------------------------------------


TEST(Program, CommandLineEdges) {
  TempDir dir;
  RunResult r = RunProgram({Bin(), "-z"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Usage:\n"), std::string::npos);
  r = RunProgram({Bin(), "-z", Strfl(), "-x", dir / "book.xls"});
  EXPECT_EQ(r.status, 28678 & 0xFF);
  EXPECT_NE(r.err.find("Error: The output, graph or side file is missing"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("failed with exit code: 28678"), std::string::npos) << r.err;
  r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "out.ks", "-Y"});
  EXPECT_EQ(r.status, 28684 & 0xFF);
  EXPECT_NE(r.err.find("failed with exit code: 28684"), std::string::npos);
  // No input: the header and the calculation lines.
  r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "none.ks"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(dir / "none.ks"),
            "*BEGIN SPREADSHEETS VERSION=500/320 ENCODING=7BIT\nSpreadsheet Dump Rev 4.00 Line Length 80\n"
            "Calculation Automatic\nCalculation Style N\n");
  // The later input option wins.
  WriteFile(dir / "a.slk", "ID;P\nC;X1;Y1;K7\nE\n");
  r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "two.ks", "-d", dir / "missing.dif", "-s", dir / "a.slk"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadAll(dir / "two.ks").find("A!A1: 7\n"), std::string::npos);
  r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "three.ks", "-s", dir / "a.slk", "-d", dir / "missing.dif"});
  EXPECT_EQ(r.status, 27893 & 0xFF);
  EXPECT_NE(r.err.find("missing.dif"), std::string::npos);
}


// A dump goes to a new file beside its target, which takes the target's place at
// the end: an import killed half way leaves the old dump whole, and a finished one
// leaves nothing else beside it. A dump with another link is written in place, so
// the link sees the new dump too.
TEST(Program, AKilledImportLeavesTheOldDumpWhole) {
  TempDir dir;
  const std::string dump = dir / "kept.ks", fifo = dir / "in.slk", bin = Bin(), strfl = Strfl();
  WriteFile(dump, "old dump\n");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t child = fork();
  if (child == 0) {
    execl(bin.c_str(), bin.c_str(), "-z", strfl.c_str(), "-q", "-a", dump.c_str(), "-s", fifo.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // The import opens its input after its dump: once the pipe has its reader, the
  // dump is being written.
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 1000; ++tries) {
    fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) usleep(10000);
  }
  ASSERT_GE(fd, 0) << "the import never opened its input";
  const std::string half = "ID;P\nB;Y2;X2\nC;X1;Y1;K7\n";
  EXPECT_EQ(write(fd, half.data(), half.size()), ssize_t(half.size()));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(fd);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadAll(dump), "old dump\n");

  std::filesystem::remove_all(dir.path);
  std::filesystem::create_directory(dir.path);
  WriteFile(dir / "a.slk", "ID;P\nC;X1;Y1;K7\nE\n");
  WriteFile(dump, "old dump\n");
  ASSERT_EQ(RunProgram({bin, "-z", strfl, "-a", dump, "-s", dir / "a.slk"}).status, 0);
  EXPECT_NE(ReadAll(dump).find("A!A1: 7\n"), std::string::npos);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.slk", "kept.ks"}));
  const std::string twin = dir / "twin.ks";
  WriteFile(dump, "old dump\n");
  ASSERT_EQ(link(dump.c_str(), twin.c_str()), 0);
  ASSERT_EQ(RunProgram({bin, "-z", strfl, "-a", dump, "-s", dir / "a.slk"}).status, 0);
  EXPECT_NE(ReadAll(twin).find("A!A1: 7\n"), std::string::npos);
  EXPECT_EQ(ReadAll(twin), ReadAll(dump));
}

TEST(Program, SylkReaderWorkedExamples) {
  TempDir dir;
  WriteFile(dir / "w.slk",
            "ID;PTEST\nB;Y4;X3;D0 0 3 2\nF;P0;FF2R;X3;Y4\nC;Y2;X1;K\"abc\"\nC;X2;K5\nC;X1;Y1;K1;ER1C2+1\nC;X2;Y1;K4\n"
            "C;X3;Y3;KTRUE\nC;X3;Y4;K2.5\nC;X1;Y4;EFOO(1)\nNN;Nsales;ER1C1:R3C2\nNN;Nx;ER1C1,R2C2\nE\n");
  const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "w.ks", "-s", dir / "w.slk"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dump = ReadAll(dir / "w.ks");
  EXPECT_NE(dump.find("A!A2: abc\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("A!B2: 5\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("A!A1; 1  +$B$1+1\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("(B0,|) A!C3: 1\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("(F2,2,|) A!C4: 2.5\n"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("A!A4"), std::string::npos) << dump;  // a formula without a value
  EXPECT_NE(dump.find("Named Range, Name: .sales. Coordinate: A:A1..A:B3\n"), std::string::npos) << dump;
  EXPECT_EQ(dump.find(".x."), std::string::npos);
  EXPECT_NE(r.err.find("Range lists are not supported (line 12)"), std::string::npos) << r.err;
  // The bounds record's D field (Gnumeric's) is no unexpected field.
  EXPECT_EQ(r.err.find("Unexpected field"), std::string::npos) << r.err;
  EXPECT_NE(dump.find("Top Left: A:A1\nBottom Right Corner A:D5\n"), std::string::npos) << dump;
}

// A coordinate is the field's first 15 characters read as a 16-bit number: leading
// zeros and a sign are read, anything larger is no cell of the sheet.
TEST(Program, SylkCoordinatesAreShortNumbers) {
  TempDir dir;
  const struct { const char* record; const char* line; } cases[] = {
      {"C;X000000000000003;Y1;K7", "(Gf,|) A!C1: 7\n"},
      {"C;X0000003;Y000012;K7", "(Gf,|) A!C12: 7\n"},
      {"C;X+2;Y1;K7", "(Gf,|) A!B1: 7\n"},
      {"C;X0000000000000003;Y1;K7", nullptr},  // the 3 is past the 15 characters read
      {"C;X32767;Y1;K7", nullptr},
      {"C;X2;Y32768;K7", nullptr},
      {"C;X1234567;Y1;K7", nullptr},
      {"C;X2;Y-1;K7", nullptr},
  };
  for (const auto& c : cases) {
    WriteFile(dir / "t.slk", std::string("ID;PX\n") + c.record + "\nE\n");
    const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "t.ks", "-s", dir / "t.slk"});
    ASSERT_EQ(r.status, 0) << c.record << r.err;
    const std::string dump = ReadAll(dir / "t.ks");
    if (c.line) {
      EXPECT_NE(dump.find(c.line), std::string::npos) << c.record << "\n" << dump;
    } else {
      EXPECT_EQ(dump.find("A!"), std::string::npos) << c.record << "\n" << dump;
      EXPECT_NE(r.err.find("outside the sheet's limits"), std::string::npos) << c.record << r.err;
    }
  }
  // Lines end at LF, CR or CR LF wherever they fall, quotes and all.
  WriteFile(dir / "e.slk",
            "ID;PX\r\nC;Y1;X1;K\"a long text with \"quotes\" past sixteen\"\r\nC;Y1;X2;K12345678901234\r"
            "C;Y1;X3;K\"0123456789abcdef\"\nE\n");
  const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "e.ks", "-s", dir / "e.slk"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadAll(dir / "e.ks").find("(',|) A!A1: a long text with \"quotes\" past sixteen\n(Gf,|) A!B1: "
                                       "12345678901234\n(',|) A!C1: 0123456789abcdef\n"),
            std::string::npos)
      << ReadAll(dir / "e.ks");
}

// ";;" is an escaped ";" in a text or a formula; LibreOffice's A1 formulas read as
// A1 references; one that cannot be translated leaves the cell its value.
TEST(Program, SylkEscapedSemicolonsAndA1Formulas) {
  TempDir dir;
  const struct { const char* records; const char* line; const char* warning; } cases[] = {
      {"C;X2;Y14;K\"a,b;;c\"", "A!B14: a,b;c\n", ""},
      {"C;X1;Y1;K\";;\";;;;\"", "A!A1: ;\";;\n", ""},
      {"C;X1;Y1;K\"x;;y\";ER1C2&\";;y\"", "A!A1; 0  +$B$1&\";y\"\n", ""},
      {"C;X1;Y1;K\"a;;b\";P", "P (',|) A!A1: a;b\n", ""},
      {"ID;PCALCOOO32\nC;X4;Y2;K1.5;EB2*C2", "A!D2; 1.5  +B2*C2\n", ""},
      {"ID;PCALCOOO32\nC;X1;Y3;K1;EIF($D$4>5;;1;;0)", "A!A3; 1  +IF($D$4>5,1,0)\n", ""},
      {"ID;PCALCOOO32\nC;X1;Y1;K2;EC2*2", "A!A1; 2  +C2*2\n", ""},
      {"ID;PCALCOOO32\nC;X2;Y1;K1;ERC[-1]", "A!B1; 1  +A1\n", ""},
      // Without the ID record an A1 reference that R1C1 does not read decides.
      {"C;X4;Y2;K1.5;EB2*C2", "A!D2; 1.5  +B2*C2\n", ""},
      {"C;X4;Y2;K1.5;EC2*2", "A!D2; 1.5  +$B2*2\n", ""},
      // Cannot be translated: the value (K) stays, with a warning.
      {"ID;PCALCOOO32\nC;X1;Y1;K42;E$Sheet2.A1*2", "(Gf,|) A!A1: 42\n",
       "The formula on line 2 cannot be converted: the cell keeps its value"},
      {"ID;PCALCOOO32\nC;X1;Y1;K\"n/a\";ESUM(A:A)", "(',|) A!A1: n/a\n", "line 2 cannot be converted"},
      {"C;X1;Y1;K\"a b\";E\"a\nb\"", "(',|) A!A1: a b\n", "line 1 cannot be converted"},
  };
  for (const auto& c : cases) {
    WriteFile(dir / "t.slk", std::string(c.records) + "\nE\n");
    const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "t.ks", "-s", dir / "t.slk"});
    ASSERT_EQ(r.status, 0) << c.records << r.err;
    const std::string dump = ReadAll(dir / "t.ks");
    EXPECT_NE(dump.find(c.line), std::string::npos) << c.records << "\n" << dump;
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << c.records << r.err;
    if (!*c.warning) {
      EXPECT_EQ(r.err.find("cannot be converted"), std::string::npos) << c.records << r.err;
    }
  }
}

// The cell lines are written a block at a time: a report that a formula's
// translation writes into the dump still stands just before its cell's line, among
// enough cells to fill blocks before and after it.
TEST(Program, SylkFormulaReportsStayBeforeTheirCell) {
  TempDir dir;
  std::string records;
  for (int row = 1; row <= 3000; ++row) records += "C;Y" + std::to_string(row) + ";X1;K" + std::to_string(row) + "\n";
  records += "C;Y1500;X2;K1;ECTERM(1,2,3,4)\nE\n";
  WriteFile(dir / "t.slk", records);
  const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "t.ks", "-s", dir / "t.slk"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dump = ReadAll(dir / "t.ks");
  const size_t before = dump.find("A!A1500: 1500\n"), report = dump.find("TERM or CTERM with more than three"),
               cell = dump.find("A!B1500;"), after = dump.find("A!A1501: 1501\n");
  ASSERT_NE(after, std::string::npos) << dump.substr(dump.size() - 200);
  EXPECT_LT(before, report);
  EXPECT_LT(report, cell);
  EXPECT_LT(cell, after);
  EXPECT_NE(dump.find("A!A3000: 3000\nSpreadsheet End\n"), std::string::npos);
}

// Cell lines written straight into the block keep the dump line's rules: a line of
// 79 characters stands alone, one of 80 is followed by a lone blank, and carets and
// 8-bit characters are escaped.
// A call that the translator reorders with a report reports in every cell of its
// text, not only in the first.
TEST(Program, SylkFormulaReportsComeForEveryCellOfTheirText) {
  TempDir dir;
  WriteFile(dir / "t.slk", "C;Y1;X1;K1;ETERM(1,2,3,4)\nC;Y2;X1;K1;ETERM(1,2,3,4)\nE\n");
  const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "t.ks", "-s", dir / "t.slk"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dump = ReadAll(dir / "t.ks");
  size_t reports = 0;
  for (size_t at = 0; (at = dump.find("TERM or CTERM with more than three", at)) != std::string::npos; ++at) ++reports;
  EXPECT_EQ(reports, 2u) << dump;
}

TEST(Program, SylkCellLinesAtTheLineLengthAndWithEscapes) {
  TempDir dir;
  WriteFile(dir / "t.slk", "C;Y1;X1;K\"" + std::string(67, 'x') + "\"\nC;Y2;X1;K\"" + std::string(68, 'y') +
                               "\"\nC;Y3;X1;K\"a^b\"\nC;Y4;X1;K\"caf\xe9\"\nE\n");
  const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-q", "-a", dir / "t.ks", "-s", dir / "t.slk"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dump = ReadAll(dir / "t.ks");
  EXPECT_NE(dump.find("\n(',|) A!A1: " + std::string(67, 'x') + "\n(',|) A!A2: " + std::string(68, 'y') +
                      "\n \n(',|) A!A3: a^^b\n(',|) A!A4: caf^oj\nSpreadsheet End\n"),
            std::string::npos)
      << dump;
}

// A SYLK text is read whole too: a line of any length, and a string that goes on
// over line breaks (Gnumeric writes them so) up to the next record.
TEST(Program, SylkStringsAreReadWhole) {
  TempDir dir;
  const std::string long900(900, 'y');
  const struct { std::string records, line; } cases[] = {
      {"C;X1;Y1;K\"a\nb\"", "(',|) A!A1: a^akb\n"},
      {"C;X1;Y1;K\"q\"\nb\"", "(',|) A!A1: q\"^akb\n"},
      {"C;X1;Y1;K\"one\n\n two\"", "(',|) A!A1: one^ak^ak two\n"},
      {"C;X1;Y1;K\"a\nb\";P", "P (',|) A!A1: a^akb\n"},
      {"C;X1;Y1;K\"" + long900 + "\"", "(',|) A!A1: " + long900 + "\n"},
      {"C;X1;Y1;K\"a;;\nb\";ER1C2&\"x\"", "A!A1; 0  +$B$1&\"x\"\n"},
      // Empty lines and lines that begin with a blank are passed over, as before.
      {"C;X1;Y1;K\"abc\"\n\n  note", "(',|) A!A1: abc\n"},
  };
  for (const auto& c : cases) {
    WriteFile(dir / "s.slk", "ID;PGnumeric;N;E\n" + c.records + "\nC;X2;Y1;K7\nE\n");
    const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "s.ks", "-s", dir / "s.slk"});
    ASSERT_EQ(r.status, 0) << c.records << r.err;
    std::string dump = ReadAll(dir / "s.ks");
    for (size_t at; (at = dump.find("\n ")) != std::string::npos;) dump.erase(at, 2);
    EXPECT_NE(dump.find(c.line), std::string::npos) << c.records << "\n" << dump;
    EXPECT_NE(dump.find("(Gf,|) A!B1: 7\n"), std::string::npos) << c.records << "\n" << dump;
    EXPECT_EQ(r.err, "") << c.records;
  }
}

// A file whose bounds come first has its cells written as they are read, while
// they come in the dump's order; a record that reaches back to a cell already
// written, or changes how cells are written, gives the dump the cache gives it.
// Each case's lines come in the order given, each once; warnings and ends are those
// of the cached reading.
TEST(Program, SylkCellsWrittenAsTheyComeAgreeWithLaterRecords) {
  TempDir dir;
  const std::string head = "ID;PX\nB;Y3;X3\nC;Y1;X1;K1\nC;X2;K2\nC;Y2;X1;K3\n";
  std::string formulaTooLong = "C;Y2;X2;K1;ER1C1";
  for (int i = 0; i < 300; ++i) formulaTooLong += "+R1C1";
  formulaTooLong += "\nZZ\nE\n";
  const struct {
    const char* records;
    std::vector<const char*> lines;
    int status;
    const char* message;
    const char* absent = "\x01";
  } cases[] = {
      {"C;X2;K4\nE\n", {"Symbols", "(Gf,|) A!A1: 1\n", "A!B1: 2\n", "A!A2: 3\n", "A!B2: 4\nSpreadsheet End"}, 0, ""},
      {"F;P0;FF2G;Y1;X1\nE\n", {"(F2,|) A!A1: 1\n", "(Gf,|) A!B1: 2\n", "A!A2: 3\n"}, 0, ""},
      {"F;C2;FF1R\nE\n", {"(Gf,|) A!A1: 1\n", "(F1,2,|) A!B1: 2\n", "A!A2: 3\n"}, 0, ""},
      {"C;Y1;X1;K9\nE\n", {"A!A1: 9\n", "A!B1: 2\n", "A!A2: 3\n"}, 0, ""},
      {"C;K8\nE\n", {"A!A1: 1\n", "A!B1: 2\n", "A!A2: 8\n"}, 0, ""},
      {"C;Y3;X1;K5;ER[-2]C*2;D\nC;Y3;X2;K6;S;R3;C1\nE\n", {"A!A3; 5  +A1*2\n", "A!B3; 6  +B1*2\n"}, 0, ""},
      {"NN;Nall;ER1C1:R2C2\nC;Y3;X1;K5\nE\n", {"Named Range, Name: .all.", "Symbols", "A!A1: 1\n", "A!A3: 5\n"}, 0, ""},
      {"NN;Nall;ER1C1:R2C2\nF;P0;FF2G;Y1;X1\nNN;Nrest;ER2C1\nE\n",
       {"Named Range, Name: .all.", "Named Range, Name: .rest.", "Symbols", "(F2,|) A!A1: 1\n", "A!A2: 3\n"}, 0, ""},
      // A report of the translation stands before its cell, a warning of a later line
      // comes once.
      {"C;Y2;X2;K1;ETERM(1,2,3,4)\nZZ\nE\n", {"A!A2: 3\n", "TERM or CTERM with more than three", "A!B2; 1  +"},
       0, "Unrecognised record on line 7"},
      // The import ends where the formula's cell is written: the warnings of the
      // lines read after it are given first, and no later cell is written.
      {formulaTooLong.c_str(), {"A!A2: 3\n"}, 27875 & 0xFF, "Unrecognised record on line 7", "A!B2"},
      {"C;Y3;X1;K5\n", {}, 27900 & 0xFF, "without its end record", "A!"},
      {"NN;Nall;ER1C1:R2C2\n", {"Named Range, Name: .all."}, 27900 & 0xFF, "without its end record", "A!"},
  };
  for (const auto& c : cases) {
    WriteFile(dir / "t.slk", head + c.records);
    const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "t.ks", "-s", dir / "t.slk"});
    EXPECT_EQ(r.status, c.status) << c.records << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.records << r.err;
    const std::string dump = ReadAll(dir / "t.ks");
    size_t at = 0;
    for (const char* line : c.lines) {
      const size_t found = dump.find(line, at);
      EXPECT_NE(found, std::string::npos) << c.records << "\n" << line << "\n" << dump;
      if (found == std::string::npos) break;
      EXPECT_EQ(dump.find(line, found + 1), std::string::npos) << c.records << "\n" << line << "\n" << dump;
      at = found + 1;
    }
    EXPECT_EQ(dump.find(c.absent), std::string::npos) << c.records << "\n" << dump;
    if (*c.message) {
      EXPECT_EQ(r.err.find(c.message), r.err.rfind(c.message)) << c.records << r.err;
    }
  }
}

// Cells written as they come are written as the cached reading writes them (a dump
// to a pipe is read through the cache): records of every common form, in lines
// that fall across the input's blocks and in lines that the quick reading leaves
// to the whole one.
TEST(Program, SylkCellsWrittenAsTheyComeMatchTheCachedReading) {
  TempDir dir;
  const char* const kinds[] = {
      "C;Y%d;X%d;K%d.5",         "C;X%2$d;Y%1$d;K\"t %3$d x\"",     "C;Y%d;X%d;K1;ERC[-1]*2+R1C%d",
      "C;Y%d;X%d;K\"+p%d\"",     "C;Y%d;X%d;K\"a^b%d\" ",     "C;Y%d;X%d;K7;E\"q %d\"&RC[-1]",
      "C;Y%d;X%d;K%d e",         "C;Y%d;X%d;K\"caf\xe9%d\"",  "C;Y%d;X%d;K\"a;;b%d\"",
      "C;Y%d;X%d;KTRUE;P%d",     "C;Y%d;X%d;K#N/A%d",         "C;Y%d;X%d;K\"%d\";EA1+1",
      "C;Y%d;X%d;K%d;E+#REF!",   "C;Y%d;X%d;K%d;",            "C;Y%d;X%d;K\"l%d\"\r",
      "C;Y%d;X%d;K00%d",         "C;Y%d;X%d;K%d;ERC[-1]+\"",  "C;Y%d;X%d;K\"long %d " "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"",
  };
  std::string file = "ID;PX\nB;Y3000;X40\n";
  char line[200];
  for (int row = 1, k = 0; row <= 3000; ++row)
    for (int col = 1; col <= 40; col += 1 + row % 3, ++k) {
      std::snprintf(line, sizeof line, kinds[k % std::size(kinds)], row, col, k);
      file += line;
      file += '\n';
    }
  file += "E\n";
  ASSERT_GT(file.size(), size_t(3) << 16);
  WriteFile(dir / "c.slk", file);
  const RunResult written = RunProgram({Bin(), "-z", Strfl(), "-q", "-a", dir / "c.ks", "-s", dir / "c.slk"});
  ASSERT_EQ(written.status, 0) << written.err;
  const RunResult cached = RunProgram({Bin(), "-z", Strfl(), "-q", "-a", "/dev/stdout", "-s", dir / "c.slk"});
  ASSERT_EQ(cached.status, 0) << cached.err;
  EXPECT_EQ(written.err, cached.err);
  const std::string dump = ReadAll(dir / "c.ks");
  EXPECT_NE(dump.find("\n(Gf,|) A!A1: 0.5\n"), std::string::npos) << dump.substr(0, 2000);
  EXPECT_TRUE(dump == cached.out) << dump.size() << " " << cached.out.size();
}

TEST(Program, DifReaderWorkedExamples) {
  TempDir dir;
  WriteFile(dir / "w.dif",
            "TABLE\n0,1\n\"\"\nVECTORS\n0,5\n\"\"\nTUPLES\n0,3\n\"\"\nGDISP-FORMAT\n10,0\n\"$R\"\nDATA\n0,0\n\"\"\n"
            "-1,0\nBOT\n0,1.5\nV\n0,0\nTRUE\n0,0\nNA\n1,0\n\"text\"\n-1,0\nBOT\n0,7\nV\n-3,0\nF2R\n0,9\nV\n-5,3\n\"\"\n"
            "-1,0\nBOT\n-4,0\n\"+SUM(A1:A3)\"\n-4,0\n\"+FOO(A1)\"\n-1,0\nEOD\n");
  const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "w.ks", "-d", dir / "w.dif"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dump = ReadAll(dir / "w.ks");
  EXPECT_NE(dump.find("Default Label Style \"\nDefault Number Style C2\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("View Default Column Width 10\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("A!A1: 1.5\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("(B0,|) A!B1: 1\n"), std::string::npos) << dump;
  // Not available: the formula that gives it, as a constant NA would load as a number.
  EXPECT_NE(dump.find("A!C1; NA  +NA()\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("A!D1: text\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("(G0,2,|) A!A2: 7\n"), std::string::npos) << dump;
  for (const char* c : {"A!C2: 9\n", "A!D2: 9\n", "A!E2: 9\n"}) EXPECT_NE(dump.find(c), std::string::npos) << c;
  EXPECT_NE(dump.find("A!A3; 0  +SUM(A1..A3)\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("A!B3: 'FOO(A1) SUPERCALC5() \n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Spreadsheet End\n*END SPREADSHEETS\n"), std::string::npos) << dump;
}

// A quoted DIF string is read whole, whatever its length and line breaks: it ends
// before the next line that begins a value, so the value after it stays in place.
TEST(Program, DifQuotedStringsAreReadWhole) {
  TempDir dir;
  const std::string long700(700, 'x');
  const struct { std::string value, line; } cases[] = {
      {"1,0\n\"a\nb\"", "(',|) A!A1: a^akb\n"},
      {"1,0\n\"Grand\nTOTAL\"", "(',|) A!A1: Grand^akTOTAL\n"},
      {"1,0\n\"one\n\n two\"", "(',|) A!A1: one^ak^ak two\n"},
      {"1,0\n\"q\"\nb\"", "(',|) A!A1: q\"^akb\n"},  // Gnumeric does not double a quote
      {"1,0\n\"x\"\"y\"", "(',|) A!A1: x\"\"y\n"},
      {"1,0\n\"\n1,0 and more\"", "(',|) A!A1: ^ak1,0 and more\n"},
      {"1,0\n\"" + long700 + "\"", "(',|) A!A1: " + long700 + "\n"},
      {"-4,0\n\"+SUM(A2:\nA3)\"", "A!A1; 0  +SUM(A2..^akA3)\n"},
  };
  for (const auto& c : cases) {
    WriteFile(dir / "s.dif", "TABLE\n0,1\n\"a\nname\"\nVECTORS\n0,2\n\"\"\nDATA\n0,0\n\"\"\n-1,0\nBOT\n" + c.value +
                                 "\n0,7\nV\n-1,0\nBOT\n0,8\nV\n-1,0\nEOD\n");
    const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "s.ks", "-d", dir / "s.dif"});
    ASSERT_EQ(r.status, 0) << c.value << r.err;
    // The dump's lines unfolded: a long line goes on in lines that begin with a blank.
    std::string dump = ReadAll(dir / "s.ks");
    for (size_t at; (at = dump.find("\n ")) != std::string::npos;) dump.erase(at, 2);
    EXPECT_NE(dump.find(c.line), std::string::npos) << c.value << "\n" << dump;
    EXPECT_NE(dump.find("(Gf,|) A!B1: 7\n(Gf,|) A!A2: 8\nSpreadsheet End\n"), std::string::npos) << c.value << "\n" << dump;
    EXPECT_EQ(r.err, "") << c.value;
  }
}

TEST(Program, MalformedInputsWarnOrFailCleanly) {
  TempDir dir;
  // A file cut short, or one that ends inside a quoted string, fails with its
  // message: what it has is not the whole sheet.
  const struct { const char* option; const char* text; int status; const char* message; } cases[] = {
      {"-s", "C;X1;Y1;K\"unterminated\nC;X99999;Y99999;K1\nC;X703;Y1;K1\nC;Y16001;X1;K1\nF;R99999;FF2\nB;X;Y\nE\n", 0,
       "Unexpected field on line 6"},
      {"-s", "C;X1;Y1;K1;E((((((((((((((((((((1\nE\n", 0, ""},
      {"-s", "ID;PMP\nC;Y1;X1;K1\nC;X2;K2;R2;C2;MRC[-1]:R[1]C[-1]*2\nC;Y2;X1;K1\nE\n", 0, "Unexpected field on line 3"},
      {"-s", "ZZ\nC;X1;Y1;K1;E1)))))\nE\n", 27874 & 0xFF, "the parser stack is empty"},
      {"-s", "C;X1;Y1", 27900 & 0xFF, "The file ends on line 1 without its end record"},
      {"-s", "ID;P\nC;X1;Y1;K\"a\nb\nc\n", 27900 & 0xFF, "without its end record"},
      {"-d", "TABLE\n0,1\n\"\"\nDATA\n0,0\n\"\"\n-1,0\nBOT\n-5,99999\n\"\"\n-1,0\nEOD\n", 0, ""},
      {"-d", "TABLE\n0,1\n\"\"\nDATA\n0,0\n\"\"\n-1,0\nBOT\n0,1\nV\n", 27900 & 0xFF,
       "The file ends on line 10 without its end record"},
      {"-d", "VECTORS\n0,5", 27900 & 0xFF, "without its end record"},
      {"-d", "DATA\n0,0\n\"\"\n", 27900 & 0xFF, "without its end record"},
      {"-d", "DATA\n0,0\n\"\"\n-1,0\nBOT\n1,0\n\"open\nmore\n", 27899 & 0xFF,
       "The quoted text begun on line 7 has no closing quote"},
      // Not closed before the next value: taken as it stands, with a warning.
      {"-d", "DATA\n0,0\n\"\"\n-1,0\nBOT\n1,0\n\"open\n0,1\nV\n-1,0\nEOD\n", 0,
       "The quoted text begun on line 7 has no closing quote"},
      {"-d", "DATA\n0,0\n\"\"\n-1,0\nBOT\nx,y\nz\n-1,0\nEOD\n", 0, "Unrecognised record on line 3"},
  };
  for (const auto& c : cases) {
    const std::string input = dir / "bad";
    WriteFile(input, c.text);
    const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "bad.ks", c.option, input});
    EXPECT_EQ(r.status, c.status) << c.text << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.text << r.err;
  }
  std::string rows;
  for (int i = 0; i < 3000; ++i) rows += "-1,0\nBOT\n";
  WriteFile(dir / "rows.dif", "DATA\n0,0\n\"\"\n" + rows + "0,1\nV\n-1,0\nEOD\n");
  EXPECT_EQ(RunProgram({Bin(), "-z", Strfl(), "-a", dir / "rows.ks", "-d", dir / "rows.dif"}).status, 0);
}




TEST(Gnumeric, SylkAndDifFromSsconvertImportAndRecalculateToItsValues) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  WriteFile(dir / "book.gnumeric", kWorkbook);
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", dir / "book.gnumeric", dir / "book.slk"}), 0);
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", dir / "book.gnumeric", dir / "book.dif"}), 0);
  // ssconvert leaves the workbook's names out of SYLK: the name record goes in
  // before the end record, as a SYLK writer that keeps names puts it.
  std::string sylk = ReadAll(dir / "book.slk");
  ASSERT_NE(sylk.find("\nB;"), std::string::npos);  // its bounds record has a D field
  const size_t end = sylk.rfind("\nE");
  ASSERT_NE(end, std::string::npos);
  sylk.insert(end + 1, "NN;Ntotal;ER1C1:R3C1\n");
  WriteFile(dir / "book.slk", sylk);
  const auto slkValues = csvOf(dir / "book.slk", dir / "slk.csv");
  ASSERT_FALSE(slkValues.empty());
  Imported fromSylk;
  importInto("-s", dir / "book.slk", dir / "slk.ks", &fromSylk);
  EXPECT_EQ(fromSylk.run.err.find("Unexpected field"), std::string::npos) << fromSylk.run.err;
  expectSameValues(fromSylk, slkValues, "SYLK");
  const auto difValues = csvOf(dir / "book.dif", dir / "dif.csv");
  ASSERT_FALSE(difValues.empty());
  Imported fromDif;
  importInto("-d", dir / "book.dif", dir / "dif.ks", &fromDif);
  expectSameValues(fromDif, difValues, "DIF");
}

// The value of a recalculated cell as ssconvert writes it in CSV.
std::string csvValue(EvalSheet& sheet, const std::string& a1) {
  const CellObj* cell = sheet.cell(a1.c_str());
  if (!cell) return "(none)";
  if (cell->kind == SS_KIND_TEXT || cell->kind == SS_KIND_FORM_TEXT) return sheet.text(a1.c_str());
  if (cell->kind != SS_KIND_NUMBER && cell->kind != SS_KIND_FORM_NUM) return "state " + std::to_string(cell->kind);
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", cell->value);
  return text;
}

// A range of one cell in Excel's SYLK is a range where the function takes one (a
// lookup's table, INDEX's reference, SUMPRODUCT's arrays) and its cell's value
// anywhere else. Each formula computes here to the value Gnumeric gives the file
// (Excel's where Gnumeric reads it otherwise); the SYLK that sheetexp writes of the
// import keeps the ranges, and Gnumeric and sheetimp read it back to those values.
TEST(Gnumeric, OneCellRangesOfSylkFormulasKeepTheirValues) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  const struct {
    const char* formula;  // in C1, C2, ... of a sheet of A1 5, A2 7, A3 "abc"
    const char* value;    // Excel's
    bool gnumeric;        // Gnumeric's too
  } cases[] = {
      {"HLOOKUP(5,R1C1:R1C1,1,0)", "5", true},
      {"VLOOKUP(7,R2C1:R2C1,1,FALSE)", "7", true},
      {"HLOOKUP(5,R1C1:R1C1,1)", "5", true},
      {"MATCH(7,R2C1:R2C1,0)", "1", true},
      // Gnumeric reads R2C1:R2C1 as the cell, and its INDEX of a cell is #REF!.
      {"INDEX(R2C1:R2C1,1,1)", "7", false},
      {"INDEX(R2C1:R2C1,1)", "7", false},
      {"LOOKUP(5,R1C1:R1C1)", "5", true},
      {"LOOKUP(5,R1C1:R1C1,R2C1:R2C1)", "7", true},
      {"SUMPRODUCT(R1C1:R1C1,R2C1:R2C1)", "35", true},
      {"SUM(R1C1:R1C1)", "5", true},
      {"COUNT(R1C1:R1C1)+COUNTA(R3C1:R3C1)", "2", true},
      {"AVERAGE(R2C1:R2C1)+MAX(R1C1:R1C1,R2C1:R2C1)", "14", true},
      {"ROWS(R[-12]C[-2]:R[-12]C[-2])", "1", true},
      {"R1C1:R1C1", "5", true},
      {"R2C1:R2C1+1", "8", true},
      {"ABS(R2C1:R2C1)", "7", true},
      {"HLOOKUP(R1C1:R1C1,R1C1:R2C1,2,0)", "7", true},
      {"CONCATENATE(R3C1:R3C1,\"x\")", "abcx", true},
      {"IF(R1C1:R1C1>4,R2C1:R2C1,0)", "7", true},
  };
  TempDir dir;
  std::string sylk = "ID;PWXL;N;E\r\nC;Y1;X1;K5\r\nC;Y2;X1;K7\r\nC;Y3;X1;K\"abc\"\r\n";
  int row = 0;
  for (const auto& c : cases) sylk += "C;Y" + std::to_string(++row) + ";X3;K0;E" + c.formula + "\r\n";
  WriteFile(dir / "one.slk", sylk + "E\r\n");
  // The SYLK file read by Gnumeric and by sheetimp, each recalculated, against the
  // table's values.
  const auto expectValues = [&](const char* name, const char* what) {
    const std::string file = dir / (std::string(name) + ".slk");
    ASSERT_EQ(runTool({"/usr/bin/ssconvert", "--recalc", file, dir / "theirs.csv"}), 0);
    const auto theirs = csvOf(dir / "theirs.csv", dir / "theirs2.csv");
    Imported imported;
    importInto("-s", file, dir / (std::string(name) + ".ks"), &imported);
    ObsTagAll(imported.sheet.ctx);
    imported.sheet.recalc();
    size_t r = 0;
    for (const auto& c : cases) {
      const std::string gnumeric = r < theirs.size() && theirs[r].size() > 2 ? theirs[r][2] : "";
      if (c.gnumeric) {
        EXPECT_EQ(gnumeric, c.value) << what << c.formula;
      }
      EXPECT_EQ(csvValue(imported.sheet, "C" + std::to_string(++r)), c.value) << what << c.formula;
    }
    if (std::string(name) == "one") {
      // A range of one cell alone is its cell's value, as before.
      EXPECT_NE(ReadAll(dir / "one.ks").find("A!C14; 0  +$A$1\n"), std::string::npos);
      ASSERT_EQ(DumpPellum(imported.sheet.ctx, 5.0, (dir / "back.ks").c_str(), SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0),
                0);
    }
  };
  expectValues("one", "");
  // Written back by sheetexp: the function's range is a range in the SYLK.
  RunResult run = RunProgram({Program("sheetexp"), Strfl(), "-E", dir / "err", "-a", dir / "back.ks", "-s", dir / "back.slk"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string written = ReadAll(dir / "back.slk");
  for (const char* expression : {";EHLOOKUP(5,R1C1:R1C1,1,0)", ";EMATCH(7,R2C1:R2C1,0)", ";EINDEX(R2C1:R2C1,1,1)",
                                 ";ESUMPRODUCT(R1C1:R1C1,R2C1:R2C1)"})
    EXPECT_NE(written.find(expression), std::string::npos) << expression << "\n" << written;
  expectValues("back", "written back: ");
}

// ---- whole files of the peers ----------------------------------------------------

std::string DataFile(const char* name) { return std::string(KV_SHEETS_DATA) + "/" + name; }

std::string CellName(size_t col, size_t row) { return std::string(1, char('A' + col)) + std::to_string(row + 1); }

// Every cell of the CSV is in the imported sheet with its text or its number, and
// there is no cell after its last row or column.
void expectWholeCsv(Imported& imported, const std::vector<std::vector<std::string>>& csv, const std::string& what) {
  size_t width = 0;
  for (size_t r = 0; r < csv.size(); ++r) {
    width = std::max(width, csv[r].size());
    for (size_t c = 0; c < csv[r].size(); ++c) {
      const std::string& want = csv[r][c];
      const std::string at = CellName(c, r);
      const CellObj* cell = imported.sheet.cell(at.c_str());
      ASSERT_NE(cell, nullptr) << what << " " << at;
      char* end = nullptr;
      const double number = std::strtod(want.c_str(), &end);
      if (!want.empty() && !*end) {
        EXPECT_EQ(cell->kind, SS_KIND_NUMBER) << what << " " << at;
        EXPECT_DOUBLE_EQ(cell->value, number) << what << " " << at;
      } else {
        // A line break comes through the dump and its reader as one.
        EXPECT_EQ(cell->kind, SS_KIND_TEXT) << what << " " << at;
        EXPECT_EQ(imported.sheet.text(at.c_str()), want) << what << " " << at;
      }
    }
  }
  for (size_t c = 0; c <= width; ++c) EXPECT_EQ(imported.sheet.cell(CellName(c, csv.size()).c_str()), nullptr) << what;
  for (size_t r = 0; r < csv.size(); ++r) EXPECT_EQ(imported.sheet.cell(CellName(width, r).c_str()), nullptr) << what;
}

// Gnumeric's SYLK and DIF of a sheet of strings: one of 700 characters, one with a
// line break, ";" (";;" in SYLK) and a double quote. Every cell comes through, from
// the files in the tree and from what ssconvert makes of strings.csv today.
TEST(Peers, StringsOfAnyLengthAndLineBreaksComeThroughWhole) {
  const auto csv = ParseCsv(ReadAll(DataFile("strings.csv")));
  ASSERT_EQ(csv.size(), 5u);
  ASSERT_EQ(csv[2][0].size(), 700u);
  ASSERT_EQ(csv[3][0], "two\nlines");
  TempDir dir;
  std::vector<std::string> files = {DataFile("strings.slk"), DataFile("strings.dif")};
  if (runTool({"/usr/bin/ssconvert", "--version"}) == 0) {
    for (const char* kind : {"slk", "dif"}) {
      const std::string made = dir / (std::string("made.") + kind);
      ASSERT_EQ(runTool({"/usr/bin/ssconvert", DataFile("strings.csv"), made}), 0);
      files.push_back(made);
    }
  }
  for (const std::string& file : files) {
    Imported imported;
    const bool sylk = file.substr(file.size() - 3) == "slk";
    importInto(sylk ? "-s" : "-d", file, dir / "strings.ks", &imported);
    expectWholeCsv(imported, csv, file);
    EXPECT_NE(ReadAll(dir / "strings.ks").find("A!A4: two^aklines\n"), std::string::npos) << file;
    EXPECT_EQ(imported.run.err.find("Unrecognised"), std::string::npos) << file << imported.run.err;
  }
}

// LibreOffice's SYLK: ";;" in texts and formulas, formulas in A1 notation with ";"
// between arguments. Every cell comes through; the formulas recalculate to the
// values the file carries, and the one the dump cannot take keeps its value.
TEST(Peers, LibreOfficeSylkWithA1FormulasComesThroughWhole) {
  TempDir dir;
  Imported imported;
  importInto("-s", DataFile("calc.slk"), dir / "calc.ks", &imported);
  // Every formula computed again from the cells, not taken from the file.
  ObsTagAll(imported.sheet.ctx);
  imported.sheet.recalc();
  const struct { const char* at; const char* text; double number; bool formula; } cells[] = {
      {"A1", "item", 0, false},  {"B1", "price", 0, false}, {"C1", "count", 0, false},
      {"D1", "total", 0, false}, {"A2", "a,b;c", 0, false}, {"B2", nullptr, 0.5, false},
      {"C2", nullptr, 3, false}, {"D2", nullptr, 1.5, true}, {"A3", "pens", 0, false},
      {"B3", nullptr, 2, false}, {"C3", nullptr, 4, false}, {"D3", nullptr, 8, true},
      {"A4", "sum", 0, false},   {"D4", nullptr, 9.5, true}, {"A5", "big", 0, false},
      {"D5", nullptr, 1, true},  {"A6", "joined", 0, false}, {"D6", "item;y", 0, true},
      {"A7", "elsewhere", 0, false}, {"D7", nullptr, 42, false},
  };
  for (const auto& c : cells) {
    const CellObj* cell = imported.sheet.cell(c.at);
    ASSERT_NE(cell, nullptr) << c.at;
    if (c.text) {
      EXPECT_EQ(cell->kind, c.formula ? SS_KIND_FORM_TEXT : SS_KIND_TEXT) << c.at;
      EXPECT_EQ(imported.sheet.text(c.at), c.text) << c.at;
    } else {
      EXPECT_EQ(cell->kind, c.formula ? SS_KIND_FORM_NUM : SS_KIND_NUMBER) << c.at;
      EXPECT_DOUBLE_EQ(cell->value, c.number) << c.at;
    }
  }
  for (const char* none : {"B4", "C4", "B5", "C6", "E1", "A8", "D8"}) EXPECT_EQ(imported.sheet.cell(none), nullptr) << none;
  const std::string dump = ReadAll(dir / "calc.ks");
  for (const char* line : {"A!D2; 1.5  +B2*C2\n", "A!D4; 9.5  +SUM(D2..D3)\n", "A!D5; 1  +IF($D$4>5,1,0)\n",
                           "A!D6; 0  +A1&\";y\"\n", "(Gf,|) A!D7: 42\n"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << dump;
  EXPECT_NE(imported.run.err.find("The formula on line 21 cannot be converted"), std::string::npos) << imported.run.err;
}

}  // namespace

// An empty argument has no node of its own: every function the translator rewrites
// by its name or its table (orders, positions, texts, renames, the unsupported) takes
// empty arguments in each place without following a text that is not there.
TEST(Program, SylkEmptyArgumentsOfEveryRewrittenFunction) {
  TempDir dir;
  const char* names[] = {"CONCATENATE", "CTERM", "DOLLAR", "IF",    "INDEX", "IRR",    "MIRR",  "TERM",
                         "XLERR",       "FIXED", "LEN",    "MID",   "LEFT",  "RIGHT",  "PROPER", "AVERAGE",
                         "NOW",         "NOT",   "HLOOKUP", "VLOOKUP", "MATCH", "OFFSET", "FIND", "CHOOSE"};
  std::string sylk = "ID;PX\n";
  int row = 1;
  for (const char* name : names)
    for (const char* args : {"()", "(,)", "(,,)", "(,,,)", "(1,)", "(,1)"})
      sylk += "C;X1;Y" + std::to_string(row++) + ";K0;E" + name + args + "\n";
  WriteFile(dir / "t.slk", sylk + "E\n");
  const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "t.ks", "-s", dir / "t.slk"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Every cell is there, with its formula or its value.
  const std::string dump = ReadAll(dir / "t.ks");
  for (int k = 1; k < row; ++k) {
    const std::string cell = "A!A" + std::to_string(k);
    EXPECT_TRUE(dump.find(cell + ":") != std::string::npos || dump.find(cell + ";") != std::string::npos)
        << cell << "\n" << dump;
  }
}
