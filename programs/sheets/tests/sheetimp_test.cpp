// The import program: the SYLK formula translator and the dump writer as tables of
// cases, and sheetimp itself run on files, among them SYLK and DIF files that
// Gnumeric's ssconvert makes from a workbook; the dumps are loaded and recalculated
// by the spreadsheet's own reader and compared with ssconvert's values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sstream>
#include <vector>

#include "dumpread.h"
#include "evalsheet.h"
#include "impdump.h"
#include "imputil.h"
#include "nettesting.h"
#include "ssconvert.h"
#include "sheetimp.h"
#include "strfl.h"
#include "sylkform.h"

namespace {

using namespace imp;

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
      {"SUM(R1C1:R3C1)", "SUM($A$1..$A$3)"},
      {"AVERAGE(R1C1:R1C3)", "AVG($A$1..$C$1)"},
      {"C1:C3", "$A$1..$C$20"},
      {"R2", "B$2"},
      {"RC", "B5"},
      {"C1", "$A5"},
      {"R2:R4", "$A$2..$D$4"},
      {"AND(R1C1>0,R2C1>0)", "$A$1>0#AND#$A$2>0"},
      {"OR(R1C1,R2C1,R3C1)", "$A$1#OR#$A$2#OR#$A$3"},
      {"NOT(R1C1)", "#NOT#($A$1)"},
      {"VLOOKUP(R1C1,R1C2:R9C4,3)", "VLOOKUP($A$1,$B$1..$D$9,2)"},
      {"VLOOKUP(R1C1,R1C2:R9C4,R1C5)", "VLOOKUP($A$1,$B$1..$D$9,$E$1-1)"},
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
      {"PMT(0.1,3,R1C1)", "PAYMT(0.1,3,$A$1)"},
      {"A1+net.tax", "@@A1+net~tax"},
      // Whole names, any case: these are not COUNT and SUM.
      {"COUNTIF(R1C1:R2C2,1)", "COUNTIF($A$1..$B$2,1)"},
      {"SUMSQ(R1C1:R2C1)", "SUMSQ($A$1..$A$2)"},
      {"sum(R1C1:R2C1)", "SUM($A$1..$A$2)"},
      {"average(R[-4]C:R[-2]C)", "AVG(B1..B3)"},
  };
  for (const auto& c : cases) EXPECT_EQ(translate(c.sylk), c.dump) << c.sylk;
}

TEST_F(Translator, UnsupportedFunctionsAreMarkedAndPrintedUnchanged) {
  for (const char* f : {"REPT(\"a\",3)", "ROW()", "value(\"1\")"}) {
    int16_t flag = 0;
    const std::string out = translate(f, &flag);
    EXPECT_EQ(flag, 1) << f;
    EXPECT_EQ(out.substr(0, 3), std::string(f).substr(0, 3)) << f;
  }
  int16_t flag = 0;
  translate("ROUND(R1C1,2)", &flag);
  EXPECT_EQ(flag, 0);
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
  Adumpcell(&empty, 1, 1);
  ImpCell number;
  std::strcpy(number.value, "5");
  number.style = 0x0322;
  Adumpcell(&number, 2, 3);
  ImpCell formula;
  std::strcpy(formula.value, "1");
  std::strcpy(formula.formula, "R1C2+1");
  Adumpcell(&formula, 1, 1);
  ImpCell unsupported;
  std::strcpy(unsupported.value, "aaa");
  std::strcpy(unsupported.formula, "REPT(\"a\",3)");
  Adumpcell(&unsupported, 1, 2);
  EXPECT_EQ(text(), "(',|) A!A1: \n(F2,2,|) A!C2: 5\n(Gf,|) A!A1; 1  +$B$1+1\n"
                    "(Gf,|) A!B1: aaa--REPT(\"a\",3)-Formula cannot be converted\n");
}

// ---- the program -------------------------------------------------------------------

std::string Bin() { return Program("sheetimp"); }
std::string Strfl() { return std::string("-X") + KV_STRFL; }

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

// Runs sheetimp on the file and loads its dump into a recalculated sheet.
struct Imported {
  EvalSheet sheet;
  RunResult run;
  int load = -1;
};

void importInto(const std::string& option, const std::string& input, const std::string& dump, Imported* out) {
  out->run = RunProgram({Bin(), "-z", Strfl(), "-a", dump, option, input});
  ASSERT_EQ(out->run.status, 0) << out->run.err;
  out->load = LoadPellum(out->sheet.ctx, dump.c_str(), 0, 0, 0);
  ASSERT_EQ(out->load, 0) << ReadAll(dump);
  out->sheet.recalc();
}

TEST(Program, SylkReaderWorkedExamples) {
  TempDir dir;
  WriteFile(dir / "w.slk",
            "ID;PTEST\nB;X3;Y4\nF;P0;FF2R;X3;Y4\nC;Y2;X1;K\"abc\"\nC;X2;K5\nC;X1;Y1;K1;ER1C2+1\nC;X2;Y1;K4\n"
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
  EXPECT_NE(dump.find("Top Left: A:A1\nBottom Right Corner A:D5\n"), std::string::npos) << dump;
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
  EXPECT_NE(dump.find("A!C1: NA\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("A!D1: text\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("(G0,2,|) A!A2: 7\n"), std::string::npos) << dump;
  for (const char* c : {"A!C2: 9\n", "A!D2: 9\n", "A!E2: 9\n"}) EXPECT_NE(dump.find(c), std::string::npos) << c;
  EXPECT_NE(dump.find("A!A3; 0  +SUM(A1..A3)\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("A!B3: 'FOO(A1) SUPERCALC5() \n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Spreadsheet End\n*END SPREADSHEETS\n"), std::string::npos) << dump;
}

TEST(Program, MalformedInputsWarnOrFailCleanly) {
  TempDir dir;
  const struct { const char* option; const char* text; int status; } cases[] = {
      {"-s", "C;X1;Y1;K\"unterminated\nC;X99999;Y99999;K1\nC;X703;Y1;K1\nC;Y16001;X1;K1\nF;R99999;FF2\nB;X;Y\nE\n", 0},
      {"-s", "C;X1;Y1;K1;E((((((((((((((((((((1\nE\n", 0},
      {"-s", "ZZ\nC;X1;Y1;K1;E1)))))\nE\n", 27874 & 0xFF},
      {"-s", "C;X1;Y1", 0},
      {"-d", "TABLE\n0,1\n\"\"\nDATA\n0,0\n\"\"\n-1,0\nBOT\n-5,99999\n", 0},
      {"-d", "VECTORS\n0,5", 0},
      {"-d", "DATA\n0,0\n\"\"\n" + 0, 0},
  };
  for (const auto& c : cases) {
    const std::string input = dir / "bad";
    WriteFile(input, c.text);
    const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "bad.ks", c.option, input});
    EXPECT_EQ(r.status, c.status) << c.text << r.err;
  }
  std::string rows;
  for (int i = 0; i < 3000; ++i) rows += "-1,0\nBOT\n";
  WriteFile(dir / "rows.dif", "DATA\n0,0\n\"\"\n" + rows + "0,1\nV\n-1,0\nEOD\n");
  EXPECT_EQ(RunProgram({Bin(), "-z", Strfl(), "-a", dir / "rows.ks", "-d", dir / "rows.dif"}).status, 0);
}

// A Gnumeric workbook with numbers, labels, a boolean, relative and absolute
// references, a range name and formats, written by ssconvert as SYLK and as DIF.
const char* const kWorkbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">
<gnm:SheetNameIndex><gnm:SheetName gnm:Cols="256" gnm:Rows="65536">Sheet1</gnm:SheetName></gnm:SheetNameIndex>
<gnm:Names><gnm:Name><gnm:name>total</gnm:name><gnm:value>Sheet1!$A$1:$A$3</gnm:value><gnm:position>A1</gnm:position></gnm:Name></gnm:Names>
<gnm:Sheets><gnm:Sheet><gnm:Name>Sheet1</gnm:Name><gnm:MaxCol>3</gnm:MaxCol><gnm:MaxRow>5</gnm:MaxRow>
<gnm:Styles><gnm:StyleRegion startCol="1" startRow="0" endCol="1" endRow="0"><gnm:Style Format="0.00"/></gnm:StyleRegion></gnm:Styles>
<gnm:Cells>
<gnm:Cell Row="0" Col="0" ValueType="40">1.5</gnm:Cell>
<gnm:Cell Row="1" Col="0" ValueType="40">2</gnm:Cell>
<gnm:Cell Row="2" Col="0" ValueType="40">3</gnm:Cell>
<gnm:Cell Row="0" Col="1">=A1*2+$A$2</gnm:Cell>
<gnm:Cell Row="1" Col="1">=sum(total)</gnm:Cell>
<gnm:Cell Row="2" Col="1" ValueType="60">hello world</gnm:Cell>
<gnm:Cell Row="3" Col="1" ValueType="20">TRUE</gnm:Cell>
<gnm:Cell Row="3" Col="0">=IF(A1&gt;1,A2,A3)</gnm:Cell>
<gnm:Cell Row="4" Col="0">=AVERAGE(A1:A3)</gnm:Cell>
<gnm:Cell Row="4" Col="2">=A5-B$1</gnm:Cell>
<gnm:Cell Row="5" Col="3">=MAX(A1:A3)*MIN(A1:A3)-ABS(-4)</gnm:Cell>
</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>
)";


void expectSameValues(Imported& imported, const std::vector<std::vector<std::string>>& csv, const char* what) {
  int compared = 0;
  for (size_t r = 0; r < csv.size(); ++r)
    for (size_t c = 0; c < csv[r].size(); ++c) {
      const std::string& theirs = csv[r][c];
      if (theirs.empty()) continue;
      const std::string a1 = std::string(1, char('A' + c)) + std::to_string(r + 1);
      const CellObj* cell = imported.sheet.cell(a1.c_str());
      ASSERT_NE(cell, nullptr) << what << " " << a1;
      ++compared;
      if (cell->kind == SS_KIND_TEXT || cell->kind == SS_KIND_FORM_TEXT) {
        EXPECT_EQ(imported.sheet.text(a1.c_str()), theirs) << what << " " << a1;
        continue;
      }
      const double want = theirs == "TRUE" ? 1 : theirs == "FALSE" ? 0 : std::strtod(theirs.c_str(), nullptr);
      EXPECT_TRUE(cell->kind == SS_KIND_NUMBER || cell->kind == SS_KIND_FORM_NUM) << what << " " << a1 << " kind " << cell->kind;
      EXPECT_NEAR(cell->value, want, 1e-9 * std::max(1.0, std::fabs(want))) << what << " " << a1;
    }
  EXPECT_GE(compared, 10) << what;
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
  EXPECT_NE(fromSylk.run.err.find("Unexpected field"), std::string::npos) << fromSylk.run.err;
  expectSameValues(fromSylk, slkValues, "SYLK");
  const auto difValues = csvOf(dir / "book.dif", dir / "dif.csv");
  ASSERT_FALSE(difValues.empty());
  Imported fromDif;
  importInto("-d", dir / "book.dif", dir / "dif.ks", &fromDif);
  expectSameValues(fromDif, difValues, "DIF");
}

}  // namespace
