// The Lotus WK1 target of sheetexp: its records and formula byte code as tables
// of cases, and engine documents with formulas read back by Gnumeric's ssconvert.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "dumpwrite.h"
#include "evalsheet.h"
#include "exptree.h"
#include "lotwrite.h"
#include "names.h"
#include "nettesting.h"
#include "recbytes.h"
#include "sheetexp.h"
#include "ssconvert.h"
#include "strfl.h"
#include "wk3write.h"

namespace {

using namespace expo;

std::string Bin() { return Program("sheetexp"); }
std::string Strfl() { return std::string("-X") + KV_STRFL; }

// The bytes the calls wrote to the record stream.
template <typename F>
std::string recorded(F calls) {
  return recordedThrough(lotFP, calls);
}

RangeCorner at(int col, int row) {
  RangeCorner c;
  c.col = int16_t(col);
  c.row = int16_t(row);
  return c;
}

TEST(ExportLotus, Wk1RecordsWorkedExamples) {
  uint8_t b[8];
  LOTWrite8ByteIeee(b, 2.0);
  EXPECT_EQ(hex(std::string(reinterpret_cast<char*>(b), 8)), "00 00 00 00 00 00 00 40");
  LOTWrite8ByteIeee(b, -0.0);
  EXPECT_EQ(hex(std::string(reinterpret_cast<char*>(b), 8)), "00 00 00 00 00 00 00 00");
  LOTWrite8ByteIeee(b, 65536.0);
  EXPECT_EQ(hex(std::string(reinterpret_cast<char*>(b), 8)), "00 00 00 00 00 00 F0 40");

  // Constants: INTEGER within 16 bits when whole, else NUMBER.
  const struct { double value; const char* bytes; } values[] = {
      {32767, "0D 00 07 00 71 01 00 02 00 FF 7F"},
      {-32768, "0D 00 07 00 71 01 00 02 00 00 80"},
      {32768, "0E 00 0D 00 71 01 00 02 00 00 00 00 00 00 00 E0 40"},
      {-32769, "0E 00 0D 00 71 01 00 02 00 00 00 00 00 20 00 E0 C0"},
      {2.5, "0E 00 0D 00 71 01 00 02 00 00 00 00 00 00 00 04 40"},
  };
  for (const auto& v : values) {
    const std::string out = recorded([&] {
      LOToutcellstyle(0x0202, false, nullptr, 0, at(1, 2));
      LOTputval(v.value, 0x200, true);
    });
    EXPECT_EQ(hex(out), v.bytes) << v.value;
  }
  EXPECT_EQ(recorded([] { LOTputval(1, 0x200, false); }), "");

  // Format bytes and label prefixes.
  uint8_t prefix[2] = {0, 7};
  EXPECT_EQ(LOTGetCellFormat(0x080F, false, 0, prefix), 0x74);
  EXPECT_EQ(prefix[0], 0);  // left as it was
  EXPECT_EQ(LOTGetCellFormat(0x080F, true, 0, prefix), 0xF4);
  EXPECT_EQ(LOTGetCellFormat(0x0302, false, 0, prefix), 0x02);
  EXPECT_EQ(LOTGetCellFormat(0x070F, false, 0, prefix), 0x30);
  EXPECT_EQ(LOTGetCellFormat(0x0A02, false, 0, prefix), 0x7B);
  EXPECT_EQ(LOTGetCellFormat(0x0F00, false, 0, prefix), 0x75);
  EXPECT_EQ(prefix[0], 0x27);
  LOTGetCellFormat(0x0F00, false, 0x20, prefix);
  EXPECT_EQ(prefix[0], 0x22);
  LOTGetCellFormat(0x0200, false, 0x30, prefix);
  EXPECT_EQ(prefix[0], 0x5E);
  LOTGetCellFormat(0x0200, false, 0x40, prefix);
  EXPECT_EQ(prefix[0], 0x5C);
  EXPECT_EQ(hex(recorded([] {
              LOToutcellstyle(0x0F00, false, nullptr, 0, at(0, 0));
              LOTlabel(0, "ab");
            })),
            "0F 00 09 00 75 00 00 00 00 22 61 62 00");
  // A label beyond the record buffer is cut.
  const std::string longLabel = recorded([] { LOTlabel(0x27, std::string(900, 'x').c_str()); });
  EXPECT_EQ(longLabel.size(), 4u + 512u);

  // The settings records.
  TempDir dir;
  std::vector<ColWidth> widths{{2, 15}};
  std::vector<int> visible;
  for (int c = 0; c < 256; ++c)
    if (c != 3 && c != 200) visible.push_back(c);
  LotSettings s;
  s.extent.last = at(3, 19);
  s.calcOrder = 'C';
  s.cursorRow = 300;
  s.widths = &widths;
  s.visible = &visible;
  LOTWriteNonCellInfo((dir / "s.wk1").c_str(), s);
  CloseTarget(lotFP);
  const std::string settings = ReadAll(dir / "s.wk1");
  EXPECT_EQ(hex(settings.substr(0, 18)), "00 00 02 00 06 04 06 00 08 00 00 00 00 00 03 00 13 00");
  EXPECT_NE(settings.find(std::string("\x2F\x00\x01\x00\x01", 5)), std::string::npos);  // CALCOUNT 1
  EXPECT_NE(settings.find(std::string("\x03\x00\x01\x00\x01", 5)), std::string::npos);  // by column
  const size_t window = settings.find(std::string("\x07\x00\x20\x00", 4));
  ASSERT_NE(window, std::string::npos);
  EXPECT_EQ(hex(settings.substr(window + 4, 8)), "00 00 2C 00 71 00 09 00");
  EXPECT_NE(settings.find(std::string("\x08\x00\x03\x00\x02\x00\x0F", 7)), std::string::npos);
  const size_t hidden = settings.find(std::string("\x64\x00\x20\x00", 4));
  ASSERT_NE(hidden, std::string::npos);
  EXPECT_EQ(uint8_t(settings[hidden + 4]), 0x08);
  EXPECT_EQ(uint8_t(settings[hidden + 4 + 25]), 0x01);
  EXPECT_EQ(hex(settings.substr(settings.size() - 20)),
            "2A 00 10 00 FF FF 00 00 FF FF 00 00 FF FF 00 00 FF FF 00 00");
}

std::string code(const char* formula, int col, int row, int* failure) {
  destSS = DEST_WK1;
  LOToutcellstyle(0x0202, false, nullptr, 0, at(col, row));
  uint8_t out[2048];
  const int n = LOTencode(formula, out, failure);
  return hex(std::string(reinterpret_cast<char*>(out), size_t(n)));
}

TEST(ExportLotus, Wk1FormulaCodeWorkedExamples) {
  const struct { const char* formula; const char* code; int failure; } cases[] = {
      {"+A1+2.5", "01 FF FF 00 80 00 00 00 00 00 00 00 04 40 09 03", 0},
      {"+SUM(A1..A3)", "02 FF FF 00 80 FF FF 02 80 50 01 03", 0},
      {"+SUM(A1,$B$2,3)", "01 FF FF 00 80 01 01 00 01 00 05 03 00 50 03 03", 0},
      {"+TODAY()", "37 22 03", 0},
      {"+(A1+B1)*2", "01 FF FF 00 80 01 00 80 00 80 09 04 05 02 00 0B 03", 0},
      {"+-B1", "01 00 80 00 80 08 03", 0},
      {"++B1", "01 00 80 00 80 03", 0},
      {"+A1>1#AND##NOT#B1", "01 FF FF 00 80 05 01 00 13 01 00 80 00 80 16 14 03", 0},
      {"+\"ab\"&ABC", "06 61 62 00 06 41 42 43 00 18 03", 0},
      {"+.5", "06 2E 35 00 03", 0},
      {"+0.5", "00 00 00 00 00 00 00 E0 3F 03", 0},
      {"+IF(B1,1,0)", "01 00 80 00 80 05 01 00 05 00 00 3B 03", 0},
  };
  for (const auto& c : cases) {
    int failure = -1;
    EXPECT_EQ(code(c.formula, 1, 0, &failure), c.code) << c.formula;
    EXPECT_EQ(failure, c.failure) << c.formula;
  }
  for (const char* failing : {"+A1#XOR#B1", "+SUM(A1", "+NOSUCH(A1)"}) {
    int failure = 0;
    code(failing, 1, 0, &failure);
    EXPECT_NE(failure, 0) << failing;
  }
  int failure = 0;
  code("+NOSUCH(A1)", 1, 0, &failure);
  EXPECT_EQ(failure, 3);
  // A named range is written as its range.
  NamedRanges.clear();
  RangeRecord r;
  ASSERT_TRUE(filtPrsRange("$A$1..$B$2", &r));
  AddToNameList("TOTAL", r);
  EXPECT_EQ(code("+SUM(total)", 1, 0, &failure), "02 00 00 00 00 01 00 01 00 50 01 03");
  NamedRanges.clear();
}

TEST(ExportLotus, Wk1ProgramCellsAndFallbacks) {
  TempDir dir;
  WriteFile(dir / "in.ks",
            "*BEGIN SPREADSHEETS VERSION=500/320 ENCODING=7BIT\nSpreadsheet Dump Rev 4.00 Line Length 80\n"
            "Bottom Right Corner D20\n"
            "A!A1: 5\n"
            "A!B1; 2  +POWER(A1,2)\n"
            "A!C1; \"5.0\"  +XLTEXT(A1,\"0.0\")\n"
            "A!IW1: 7\n"
            "A!A9000: 7\n"
            "B!A1: 9\n");
  RunResult r = RunProgram({Bin(), Strfl(), "-L", "-E", dir / "err", "-a", dir / "in.ks", "-l", dir / "out.wk1"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The cells left out (past the worksheet's reach, on the second sheet) are told
  // in the error file, and so is the formula the worksheet cannot hold, which
  // keeps its value.
  EXPECT_EQ(ReadAll(dir / "err"), "27885\nDump lines were not converted: 5, the first on line 5 (row 1, column 2): "
                                  "The formula POWER(A1,2) has no form in the target: the cell keeps its value");
  const std::string out = ReadAll(dir / "out.wk1");
  EXPECT_EQ(out.find("POWER"), std::string::npos);
  bool kept = false;
  for (size_t at = out.find(std::string("\x0D\x00\x07\x00", 4)); at != std::string::npos && !kept;
       at = out.find(std::string("\x0D\x00\x07\x00", 4), at + 1))
    kept = hex(out.substr(at + 5, 6)) == "01 00 00 00 02 00";  // B1: the integer 2
  EXPECT_TRUE(kept);
  // C1 keeps its text result as a label.
  EXPECT_NE(out.find(std::string("\x02\x00\x00\x00\x27" "5.0\0", 9)), std::string::npos);
  EXPECT_EQ(hex(out.substr(out.size() - 4)), "01 00 00 00");
  // The cells beyond the worksheet's reach are reported, not written.
  EXPECT_NE(r.out.find("Cell outside the sheet's limits"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("The cell B!A1 is on a sheet after the first"), std::string::npos) << r.out;
  EXPECT_EQ(out.find(std::string("\x0D\x00\x07\x00\x71\x00\x01", 7)), std::string::npos);
  // A write that fails ends the run with 28680 and the system's text, not success.
  for (const char* option : {"-l", "-s"}) {
    r = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", option, "/dev/full"});
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(ReadAll(dir / "err"), "28680\n/dev/full: No space left on device") << option;
  }
  // A target that cannot be made ends with 28680.
  r = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", "-l", dir / "no/such/out.wk1"});
  EXPECT_EQ(r.status, 255);
}

struct Entry {
  const char* a1;
  const char* entry;
};
// Formulas above and left of their data: Gnumeric reads WK1 references that point
// up or left of their cell to the wrong cell, so the data lies below and right.
const Entry kEntries[] = {
    {"E30", "1"},  {"E31", "2"}, {"E32", "3.5"}, {"E33", "-4"},
    {"F30", "-100"}, {"F31", "30"}, {"F32", "40"}, {"F33", "50"},
    {"A1", "+E30+E31*2-E32/2"}, {"A2", "+E30>E31"}, {"A3", "+E31>=2#AND#E30<5"}, {"A4", "+#NOT#E30"},
    {"A5", "+E30=0#OR#E31<>2"}, {"A6", "+SUM(E30..E33)"}, {"A7", "+AVG(E30..E33)"}, {"A8", "+$E$30*2+E$31"},
    {"A9", "+SUM(total)"}, {"A10", "+\"ab\"&\"cd\""}, {"A11", "+1/0"},
    {"B1", "+FV(100,0.05,10)"}, {"B2", "+PV(100,0.05,10)"}, {"B3", "+PMT(1000,0.05,10)"},
    {"B4", "+IRR(0.1,F30..F33)"}, {"B5", "+VLOOKUP(2,E30..F33,1)"}, {"B6", "+INDEX(E30..F33,1,2)"},
    {"B7", "+E30^2"}, {"B8", "+E30#XOR#E31"}, {"B9", "+12345.678"}, {"B10", "+E30*3+E31;a note"},
    // Excel's annuities as the import writes them, at rate 0 and at a rate.
    {"C12", "+XLPV(0,10,-100)"}, {"C13", "+XLPV(0.05,10,-100,50,1)"}, {"C14", "+XLFV(0,10,-100,1000)"},
    {"C15", "+XLFV(0.05,10,-100,1000,1)"}, {"C16", "+XLPMT(0,10,1000)"}, {"C17", "+XLPMT(0.05,10,1000,50)"},
    {"C18", "+XLNPER(0,-100,1000)"}, {"C19", "+XLNPER(0.05,-100,1000,50)"},
    {"C20", "+XLSIGN(-3)"}, {"C21", "+XLTRUNC(-2.567,2)"}, {"C22", "+XLTRUNC(1234.5,-2)"},
};

bool sameNumber(const std::string& text, double value) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == 0 && std::fabs(v - value) <= 1e-6 * std::max(1.0, std::fabs(value));
}

TEST(ExportLotusGnumeric, EngineFormulasReadBackWithTheirValues) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  EvalSheet s;
  for (const Entry& e : kEntries) s.put(e.a1, e.entry);
  const uint32_t name = NameGen(s.ctx, "total", 1);
  RRng rr{};
  Rng block{29, 32, 4, 0, 4, 0};  // E30..E33
  RngToRRng(s.ctx, &block, &rr);
  absolutifyRRng(s.ctx, &rr);
  RedefName(s.ctx, name, &rr);
  s.recalc();
  ASSERT_EQ(DumpPellum(s.ctx, 5.0, (dir / "doc.ks").c_str(), SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0), 0);
  RunResult run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "doc.ks", "-l", dir / "out.wk1"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(ReadAll(dir / "err"), "27885\nDump lines were not converted: 1, the first on line 136 (row 8, column 2): "
                                  "The formula E30#XOR#E31 has no form in the target: the cell keeps its value");
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", "--recalc", dir / "out.wk1", dir / "back.csv"}), 0);
  const auto csv = csvOf(dir / "back.csv", dir / "back2.csv");
  ASSERT_FALSE(csv.empty());
  for (const Entry& e : kEntries) {
    const Coord c = EvalSheet::at(e.a1);
    const std::string theirs = size_t(c.row) < csv.size() && size_t(c.col) < csv[size_t(c.row)].size()
                                   ? csv[size_t(c.row)][size_t(c.col)]
                                   : "";
    const std::string a1 = e.a1;
    if (a1 == "B8") {
      EXPECT_TRUE(sameNumber(theirs, s.cell(e.a1)->value)) << theirs;  // the value kept
    } else if (a1 == "A10") {
      EXPECT_EQ(theirs, "abcd");
    } else if (a1 == "A11") {
      EXPECT_EQ(theirs, "#DIV/0!");
    } else if (a1 >= "A2" && a1 <= "A5") {
      EXPECT_EQ(theirs, s.cell(e.a1)->value != 0 ? "TRUE" : "FALSE") << a1;
    } else if (a1 == "B5" || a1 == "B6") {
      // The offsets of VLOOKUP and INDEX count from 0 in the worksheet as in the
      // spreadsheet; Gnumeric reads them as counted from 1.
      const double left = a1 == "B5" ? 2 : -100;
      EXPECT_TRUE(sameNumber(theirs, left)) << a1 << " " << theirs;
    } else {
      EXPECT_TRUE(sameNumber(theirs, s.cell(e.a1)->value)) << a1 << " " << theirs << " " << s.cell(e.a1)->value;
    }
  }
}

}  // namespace

namespace wk3 {

using namespace expo;

std::string bytes(const uint8_t* b, size_t n) { return hex(std::string(reinterpret_cast<const char*>(b), n)); }

std::string code3(const char* formula, int* failure) {
  destSS = DEST_WK3;
  Sheet_Number = 0;
  uint8_t out[3000];
  const int n = WK3copyexpr(0, formula, out, sizeof out, failure);
  return bytes(out, size_t(n));
}

TEST(ExportLotus, Wk3NumbersRecordsAndCodeWorkedExamples) {
  uint8_t b[10];
  WriteWK3SNUM(b, 16383);
  EXPECT_EQ(bytes(b, 2), "FE 7F");
  WriteWK3SNUM(b, -16384);
  EXPECT_EQ(bytes(b, 2), "00 80");
  const struct { double value; const char* real; } reals[] = {
      {4.0, "00 00 00 00 00 00 00 80 01 40"}, {-2.0, "00 00 00 00 00 00 00 80 00 C0"},
      {0.0, "00 00 00 00 00 00 00 00 00 00"}, {0.5, "00 00 00 00 00 00 00 80 FE 3F"},
  };
  for (const auto& r : reals) {
    WriteWK3TREAL(b, r.value);
    EXPECT_EQ(bytes(b, 10), r.real) << r.value;
  }
  // Cells: small numbers within -16384..16383, else 10-byte reals.
  const struct { double value; const char* record; } cells[] = {
      {16383, "18 00 06 00 02 00 01 03 FE 7F"},
      {16384, "17 00 0E 00 02 00 01 03 00 00 00 00 00 00 00 80 0D 40"},
      {0.5, "17 00 0E 00 02 00 01 03 00 00 00 00 00 00 00 80 FE 3F"},
      {1e10, "17 00 0E 00 02 00 01 03 00 00 00 00 00 F9 02 95 20 40"},
  };
  for (const auto& c : cells) EXPECT_EQ(hex(recorded([&] { WK3Value(1, 2, 3, c.value); })), c.record) << c.value;
  EXPECT_EQ(hex(recorded([] { WK3LabelCell(0, 0, 0, "Total", 0x20); })),
            "16 00 0B 00 00 00 00 00 22 54 6F 74 61 6C 00");
  EXPECT_EQ(hex(recorded([] { WK3LabelCell(0, 0, 0, "ab", 0x40); })), "16 00 09 00 00 00 00 00 27 5C 61 62 00");
  EXPECT_EQ(recorded([] { WK3LabelCell(0, 0, 0, "", 0); }), "");
  // A row of five columns with one format and a sixth with another: two runs.
  EXPECT_EQ(hex(recorded([] {
              WK3Format(0, 3, 0, 4, 0x71);
              WK3Format(0, 3, 5, 5, 0x02);
              WK3FormatRow(0, 3);
              WK3FormatRow(0, 3);  // nothing left to write
            })),
            "13 00 0D 00 00 00 03 00 71 00 00 80 04 02 00 00 00");
  EXPECT_EQ(WK3FormatCode(false, 0x020F), 0x71);
  EXPECT_EQ(WK3FormatCode(false, 0x0202), 0x02);
  EXPECT_EQ(WK3FormatCode(true, 0x080F), 0xF4);
  // A string formula with an empty result: its string record holds two blanks and
  // the zero that ends a text.
  const std::string empty = recorded([] { WK3FormulaCell(0, 0, 0, "+\"\"", 0, "", 3); });
  EXPECT_EQ(hex(empty.substr(empty.size() - 11)), "1A 00 07 00 00 00 00 00 20 20 00");
  EXPECT_EQ(hex(empty.substr(8, 10)), "00 00 00 00 00 00 00 E0 FF FF");
  // What WK3 cannot take keeps its value, and the run's report names it.
  KvStrflName = KV_STRFL;
  EXPECT_EQ(recorded([] { WK3FormulaCell(0, 0, 0, "+STRING(A1,2)", 5, nullptr, 0); }),
            recorded([] { WK3Value(0, 0, 0, 5); }));
  EXPECT_EQ(recorded([] { WK3FormulaCell(0, 0, 0, "+STRING(A1,2)", 0, "5.00", 3); }),
            recorded([] { WK3LabelCell(0, 0, 0, "5.00", 0); }));

  const struct { const char* formula; const char* code; int failure; } cases[] = {
      {"+5", "05 0A 00 03", 0},
      {"+20000", "00 00 00 00 00 00 00 40 9C 0D 40 03", 0},
      {"+$A$1-B2", "01 24 00 00 00 00 01 3F 01 00 00 01 10 03", 0},
      {"+-A:C3", "01 3F 02 00 00 02 0E 03", 0},
      {"+COSH($A$1)",
       "01 24 00 00 00 00 7A 01 11 00 18 01 40 3C 3C 40 31 32 33 3E 3E 43 4F 53 48 28 00 03", 0},
      {"+SUM($A$1..$B$2)", "02 24 00 00 00 00 01 00 00 01 50 01 03", 0},
      {"+TODAY()", "83 03", 0},
      {"+DDB(1,2,3,4,2)", "05 02 00 05 04 00 05 06 00 05 08 00 79 03", 0},
  };
  for (const auto& c : cases) {
    int failure = -1;
    EXPECT_EQ(code3(c.formula, &failure), c.code) << c.formula;
    EXPECT_EQ(failure, c.failure) << c.formula;
  }
  const struct { const char* formula; int failure; } failing[] = {
      {"+NPV(A1,B1,C1)", 2}, {"+STRING(A1,2)", 1}, {"+DDB(1,2,3,4,5)", 2}, {"+NOSUCH(1)", 3}, {"+A1#XOR#B1", 1},
  };
  for (const auto& f : failing) {
    int failure = 0;
    code3(f.formula, &failure);
    EXPECT_EQ(failure, f.failure) << f.formula;
  }
}

TEST(ExportLotus, Wk3SettingsAndNames) {
  TempDir dir;
  NamedRanges.clear();
  RangeRecord r;
  ASSERT_TRUE(filtPrsRange("A1..B2", &r));
  AddToNameList("VERYLONGRANGENAME1", r);
  int defColW[256] = {9};
  Wk3Settings s;
  s.extent.last.col = 3;
  s.extent.last.row = 9;
  s.windowWidth = 80;
  s.defColW = defColW;
  WK3WriteNonCellInfo((dir / "s.wk3").c_str(), s);
  CloseTarget(lotFP);
  NamedRanges.clear();
  const std::string out = ReadAll(dir / "s.wk3");
  EXPECT_EQ(hex(out.substr(0, 12)), "00 00 1A 00 00 10 04 00 00 00 00 00");
  const size_t window = out.find(std::string("\x04\x00\x1C\x00", 4));
  ASSERT_NE(window, std::string::npos);
  EXPECT_EQ(uint8_t(out[window + 4 + 6]), 9);  // 9 columns of 9 in 80 characters
  EXPECT_EQ(uint8_t(out[window + 4 + 7]), 23);
  EXPECT_NE(out.find(std::string("VERYLONGRANGENA\0", 16)), std::string::npos);
  EXPECT_EQ(out.find("VERYLONGRANGENAM"), std::string::npos);
}

TEST(ExportLotusGnumeric, Wk3ConstantsOfEverySheetReadBack) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  WriteFile(dir / "in.ks",
            "*BEGIN SPREADSHEETS VERSION=500/320 ENCODING=7BIT\nSpreadsheet Dump Rev 4.00 Line Length 80\n"
            "Bottom Right Corner B:C3\n"
            "A!A1: 7\nA!B1: 2.5\nA!C1: 123456.75\n(') A!A2: hello world\nA!B2; 1  +A1#XOR#B1\n"
            "(P2) A!C3: 0.25\nA!IW2: 5\nB!A1: 9\n");
  RunResult run = RunProgram({Bin(), Strfl(), "-L", "-E", dir / "err", "-a", dir / "in.ks", "-3", dir / "out.wk3"});
  ASSERT_EQ(run.status, 0) << run.err;
  // A column beyond the worksheet's reach is reported, once, and not written.
  EXPECT_NE(run.out.find("Cell outside the sheet's limits"), std::string::npos) << run.out;
  ASSERT_EQ(ReadAll(dir / "err").rfind("27885\nDump lines were not converted: 2, the first on line 10 ", 0), 0u);
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", "-I", "Gnumeric_lotus:lotus", dir / "out.wk3", dir / "back.csv"}), 0);
  EXPECT_EQ(ReadAll(dir / "back.csv"),
            "7,2.5,123456.75\n\"hello world\",1,\n,,0.25\n");
}

// A formula's text result comes back whole: Gnumeric, which takes a string record's
// last byte for its zero, and sheetimp -3 read each text as it was.
// Text results through each worksheet writer, read back by Gnumeric without
// recalculation and by the import: the WK1 writer follows the formula with its
// STRING record, where both readers found no text (#VALUE! and "").
TEST(ExportLotusGnumeric, TextResultsReadBackWhole) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  WriteFile(dir / "in.ks",
            "*BEGIN SPREADSHEETS VERSION=500/320 ENCODING=7BIT\nSpreadsheet Dump Rev 4.00 Line Length 80\n"
            "Bottom Right Corner A:C1\n"
            "A!A1: 5\nA!B1; \"pos\"  +IF(A1>0,\"pos\",\"neg\")\nA!C1; \"a\"  +\"a\"\n");
  for (const std::string option : {"-3", "-l"}) {
    SCOPED_TRACE(option);
    RunResult run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", option, dir / "out"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(ReadAll(dir / "err"), "0\n");
    // Gnumeric takes a WK3 file for a WK1 one only when told: it knows no version 0x1000.
    ASSERT_EQ(runTool({"/usr/bin/ssconvert", "-I", "Gnumeric_lotus:lotus", dir / "out", dir / "back.csv"}), 0);
    EXPECT_EQ(ReadAll(dir / "back.csv"), "5,pos,a\n");
    run = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "back.ks", option + (dir / "out")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string back = ReadAll(dir / "back.ks");
    for (const char* cell : {"A!B1; \"pos\"  +", "A!C1; \"a\"  +"})
      EXPECT_NE(back.find(cell), std::string::npos) << cell << back;
  }
}

// A workbook of the test data through sheetimp -x (in.ks), then sheetexp -3 to
// out.wk3 (its error file err).
void importThenWk3(TempDir& dir, const char* book) {
  RunResult imp = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "in.ks",
                              "-x" + std::string(KV_SHEETS_DATA) + "/" + book});
  ASSERT_EQ(imp.status, 0) << imp.err;
  RunResult run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", "-3", dir / "out.wk3"});
  ASSERT_EQ(run.status, 0) << run.err;
}

// A worksheet in code page 850 holds no euro sign: LibreOffice's "20 €" reaches
// Gnumeric's reader as "20 ?", never as another letter, and the error file names
// the character. The accented letters come through as they are.
TEST(ExportLotusGnumeric, Wk3CharactersOutsideItsCodePageAreNamed) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(importThenWk3(dir, "s2_texts.lo.xls"));
  const std::string err = ReadAll(dir / "err");
  EXPECT_EQ(err.rfind("27885\n", 0), 0u) << err;
  EXPECT_NE(err.find("The character \"\x80\" has no place in the worksheet's code page 850: \"?\" stands in for it"),
            std::string::npos) << err;
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", "-I", "Gnumeric_lotus:lotus", dir / "out.wk3", dir / "back.csv"}), 0);
  const std::string back = ReadAll(dir / "back.csv");
  EXPECT_NE(back.find("accents,\"Caf\xc3\xa9 Stra\xc3\x9f" "e 20 ? -- na\xc3\xafve\",Repeat\n"), std::string::npos) << back;
  EXPECT_EQ(back.find("\xc3\x87"), std::string::npos) << back;  // no "Ç"
}

// lat.xls (LibreOffice): each character of 0xA1 to 0xFF between "x" and "y", a row
// each. Through the WK3 writer every one reaches Gnumeric's reader as itself, and
// sheetimp -3 gives back the text sheetimp -x made of it.
TEST(ExportLotusGnumeric, Wk3WritesEachLatinCharacterAsItsCodePage850Byte) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(importThenWk3(dir, "lat.xls"));
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", "-I", "Gnumeric_lotus:lotus", dir / "out.wk3", dir / "back.csv"}), 0);
  std::istringstream csv(ReadAll(dir / "back.csv"));
  std::string row;
  for (int c = 0xA1; c <= 0xFF && std::getline(csv, row); ++c) {
    const std::string utf8{char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    EXPECT_EQ(row, std::to_string(c) + ",x" + utf8 + "y") << c;
  }
  // The dump's line of each text, as sheetimp -x and sheetimp -3 write it.
  auto texts = [](const std::string& dump) {
    std::vector<std::string> out;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);)
      if (const size_t at = line.find(" A!B"); at != std::string::npos && out.size() < 95) out.push_back(line.substr(at));
    return out;
  };
  RunResult back = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "back.ks", "-3", dir / "out.wk3"});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(texts(ReadAll(dir / "back.ks")), texts(ReadAll(dir / "in.ks")));
}

// libwps's wks2csv is a second Lotus reader: it lists each formula as it decodes
// it, so references (relative ones above and to the left included), small
// integers, operators and strings are checked there for both targets. It numbers
// rows from its own header line, one more than the sheet's rows.
TEST(ExportLotusWks2csv, FormulasDecodeAsWritten) {
  if (runTool({"/usr/bin/wks2csv", "-v"}) != 0) GTEST_SKIP() << "no wks2csv";
  TempDir dir;
  WriteFile(dir / "in.ks",
            "*BEGIN SPREADSHEETS VERSION=500/320 ENCODING=7BIT\nSpreadsheet Dump Rev 4.00 Line Length 80\n"
            "Bottom Right Corner A:D5\n"
            "A!A1: 7\nA!B1: 2.5\nA!C1: 3\n"
            "A!A2; 0  +a1*B1-C1/2\nA!B2; 0  +(A1+B1)^2\nA!C2; 0  +IF(A1>B1,1,0)\nA!D2; 0  +MAX(A1..C1)\n"
            "A!A3; 0  +A:C1\nA!B3; 0  +A1#AND#B1\nA!C3; 0  +-A1\nA!D3; 0  +$A$1+20000\n"
            "A!A4; 0  +A1<>B1\nA!B4; 0  +\"Abc\"\nA!C4; 0  +ROUND(B1,0)\nA!D4; 0  +D5\n"
            "A!A5; 0  +A1 + 1;a note\nA!B5; 0  +\"a;b\"&\"c\";note\n");
  for (const char* option : {"-3", "-l"}) {
    SCOPED_TRACE(option);
    RunResult run = RunProgram({Bin(), Strfl(), "-L", "-E", dir / "err", "-a", dir / "in.ks", option, dir / "out"});
    ASSERT_EQ(run.status, 0) << run.err;
    RunResult listed = RunProgram({"/usr/bin/wks2csv", "-F", dir / "out"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "Col1,Col2,Col3,Col4\n"
              "\"7\",\"2.5\",\"3\",\"\"\n"
              "\"=A2*B2-C2/2\",\"=(A2+B2)^2\",\"=IF(A2>B2;1;0)\",\"=Max(A2:C2)\"\n"
              "\"=C2\",\"=And(A2;B2)\",\"=-A2\",\"=$A$2+20000\"\n"
              "\"=A2<>B2\",\"=\"\"Abc\"\"\",\"=Round(B2;0)\",\"=D6\"\n"
              "\"=A2+1\",\"=\"\"a;b\"\"&\"\"c\"\"\",\"\",\"\"\n\n");
  }
}

// Formulas a worksheet cannot hold keep their values and are named in the error
// file, where they were written as formulas of other values: a one-cell array and
// Excel's AND of a range (a range in arithmetic or in a truth is an error there), and
// a call with fewer arguments than the worksheet's function takes (FIND without its
// start, whose code took the operands around it). AND of two cells stays a formula,
// and Excel's FIND gets its start.
TEST(ExportLotusWks2csv, FormulasWithoutAWorksheetFormKeepTheirValues) {
  if (runTool({"/usr/bin/wks2csv", "-v"}) != 0) GTEST_SKIP() << "no wks2csv";
  const struct {
    const char* cells;
    const char* kept;  // the first formula kept, on line 10
    const char* listed;
  } cases[] = {
      {"A!A1: 1\nA!A2: 2\nA!A3: 3\nA!B1: 4\nA!B2: 5\nA!B3: 6\n"
       "A!C1; 32  ~A:C1..A:C1~  =SUM(A:A1..A:A3*A:B1..A:B3)\nA!C2; 1  +XLAND(A:A1..A:A3)\n"
       "A!C3; 1  +XLAND(A:A1,A:B1)\n",
       "2, the first on line 10 (row 1, column 3): The formula SUM(A:A1..A:A3*A:B1..A:B3)",
       "Col1,Col2,Col3\n\"1\",\"4\",\"32\"\n\"2\",\"5\",\"1\"\n"
       "\"3\",\"6\",\"=IF(And((A2);(B2));true();false())\"\n\n"},
      {"('||) A!A1: a-b\nA!B1; 2  +XLFIND(\"-\",A:A1)\nA!C1; 1  +FIND(\"-\",A:A1)\n",
       "1, the first on line 6 (row 1, column 3): The formula FIND(\"-\",A:A1)",
       "Col1,Col2,Col3\n\"a-b\",\"=(Find(\"\"-\"\";A2;0)+1)\",\"1\"\n\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir / "in.ks",
              std::string("*BEGIN SPREADSHEETS VERSION=500/320 ENCODING=7BIT\nSpreadsheet Dump Rev 4.00 Line Length "
                          "80\nBottom Right Corner A:C3\n") +
                  c.cells);
    for (const char* option : {"-3", "-l"}) {
      SCOPED_TRACE(std::string(option) + " " + c.kept);
      RunResult run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", option, dir / "out"});
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(ReadAll(dir / "err"), std::string("27885\nDump lines were not converted: ") + c.kept +
                                          " has no form in the target: the cell keeps its value");
      RunResult listed = RunProgram({"/usr/bin/wks2csv", "-F", dir / "out"});
      ASSERT_EQ(listed.status, 0) << listed.err;
      EXPECT_EQ(listed.out, c.listed);
    }
  }
}

}  // namespace wk3
