// The export program's formula token reader and tree operations as tables of
// cases, and its SYLK target: byte-exact records and formulas of hand-written
// dumps, engine documents read back by Gnumeric's ssconvert and by sheetimp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dumpread.h"
#include "calcvalue.h"
#include "dumpwrite.h"
#include "evalsheet.h"
#include "exptree.h"
#include "names.h"
#include "nettesting.h"
#include "sheetexp.h"
#include "ssconvert.h"
#include "sylkwrite.h"

namespace {

using namespace expo;

std::string Bin(const char* program = "sheetexp") { return Program(program); }
std::string Strfl() { return std::string("-X") + KV_STRFL; }

// The tokens of the text as "kind:text" joined by blanks.
std::string tokens(const char* text, int32_t target) {
  destSS = target;
  outP = 0;
  formulaBroken = false;
  std::string out;
  FToken t;
  for (const char* p = text; (p = Gettok(p, &t)) != nullptr;) {
    if (!out.empty()) out += ' ';
    out += std::to_string(t.kind) + ":" + t.text;
  }
  return out;
}

TEST(ExportFormulaTokens, WorkedExamples) {
  const struct { const char* text; int32_t target; const char* tokens; } cases[] = {
      {"A1<=B1", DEST_SYLK, "0:A1 14:<= 0:B1"},
      {"A1<>B1", DEST_SYLK, "0:A1 13:<> 0:B1"},
      {"A1=>B1", DEST_SYLK, "0:A1 12:= 9:> 0:B1"},
      {"A1>=B1", DEST_SYLK, "0:A1 15:>= 0:B1"},
      {"A1 #AND# B1", DEST_SYLK, "0:A1 17:#AND# 0:B1"},
      {"#NOT#A1", DEST_SYLK, "16:#NOT# 0:A1"},
      {"#FOO#", DEST_SYLK, "16:#FOO#"},
      {"A1#OR#B1#XOR#C1", DEST_SYLK, "0:A1 18:#OR# 0:B1 19:#XOR# 0:C1"},
      {"SUM(A:B3..A:C5)", DEST_SYLK, "0:SUM 2:( 0:A:B3..A:C5 3:)"},
      {"\"a b\"&C1", DEST_SYLK, "0:\"a b\" 11:& 0:C1"},
      {"A 1", DEST_SYLK, "0:A1"},
      {"1.5e+3*2", DEST_SYLK, "0:1.5e+3 6:* 0:2"},
      {"$A$1", DEST_SYLK, "0:$A$1"},
      {"FV(A1,B1,C1)+2", DEST_XLS, "0:FVAL 2:( 0:B1 1:, 0:C1 1:, 5:- 2:( 0:A1 3:) 3:) 4:+ 0:2"},
      {"PMT(A1,B1,C1)", DEST_XLS, "0:PAYMT 2:( 0:B1 1:, 0:C1 1:, 5:- 2:( 0:A1 3:) 3:)"},
      {"FVX(A1,B1,C1)", DEST_XLS, "0:FVX 2:( 0:A1 1:, 0:B1 1:, 0:C1 3:)"},
      {"PMTS(A1)", DEST_XLS, "0:PMTS 2:( 0:A1 3:)"},
      {"FV(A1,B1,C1)", DEST_SYLK, "0:FV 2:( 0:A1 1:, 0:B1 1:, 0:C1 3:)"},
      {"VLOOKUP(A1,B1..C9,1,0)", DEST_WK1, "0:VLOOKUP 2:( 0:A1 1:, 0:B1..C9 1:, 0:1 3:)"},
      {"FVAL(A1,B1,C1)", DEST_WK3,
       "0:FVAL 2:( 5:- 2:( 0:C1 3:) 1:, 0:A1 1:, 0:B1 1:, 0:0 1:, 5:- 2:( 0:0 3:) 3:)"},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.text, c.target), c.tokens) << c.text;
  // The rewriters on their own, the rest of the text kept.
  EXPECT_EQ(reorderpForFVPV("(p,r,n)+1"), "(r,n,-(p))+1");
  EXPECT_EQ(KvToLotFPVALArg("(r,n,p,v,t)"), "(-(p),r,n,t,-(v))");
  EXPECT_EQ(KvToLotFPVALArg("(r,(n),p)*2"), "(-(p),r,(n),0,-(0))*2");
  char text[] = "(a,F(b,c),c,d)rest";
  matchFuncArg(text);
  EXPECT_STREQ(text, "(a,F(b,c),c)rest");
  // What cannot be read on ends the formula and marks it broken, never reading past.
  for (const char* broken : {"A1#AND", "A1+\\B1"}) {
    tokens(broken, DEST_SYLK);
    EXPECT_TRUE(formulaBroken) << broken;
  }
  const std::string huge(5000, 'A');
  tokens(huge.c_str(), DEST_SYLK);
  EXPECT_TRUE(formulaBroken);
}

std::string printed(uint16_t node) {
  std::string out(OUTSTR_SIZE * 2, '\0');
  const int n = KvPrintTree(node, out.data());
  out.resize(size_t(n));
  return out;
}

TEST(ExportFormulaTrees, OperationsWorkedExamples) {
  destSS = DEST_SYLK;
  uint16_t root = KvBuildTree("SUM(A1,B1)+1");
  EXPECT_EQ(getnodeP(root).kind, TK_PLUS);
  EXPECT_STREQ(getnodeP(DownLeft(root)).text, "SUM");
  EXPECT_EQ(printed(root), "SUM(A1,B1)+1");

  const struct { const char* formula; int (*handler)(uint16_t, int16_t*); const char* result; } cases[] = {
      {"INDEX(A1..C3,X,Y)", IncArg2, "INDEX(A1..C3,1+(X),Y)"},
      {"INDEX(A1..C3,X,Y)", IncArg23, "INDEX(A1..C3,1+(X),1+(Y))"},
      {"INDEX(A1..C3,X,Y)", DecArg23, "INDEX(A1..C3,-1+(X),-1+(Y))"},
      {"F(a,b,c)", IncArg3, "F(a,b,1+(c))"},
      {"F(a,b,c)", DecArg1, "F(-1+(a),b,c)"},
      {"F(a,b,c)", TransArgs312, "F(c,a,b)"},
      {"F(a,b,c)", TransArgs231, "F(b,c,a)"},
      {"F(a,b)", TransArgs21, "F(b,a)"},
  };
  for (int run = 0; run < 2; ++run)  // the orders stay as they were after a use
    for (const auto& c : cases) {
      root = KvBuildTree(c.formula);
      int16_t status = 7;
      c.handler(root, &status);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(printed(root), c.result) << c.formula;
    }
  root = KvBuildTree("F(a,b)");
  InsertNewArg(root, TK_OPERAND, "0", 1);
  EXPECT_EQ(printed(root), "F(0,a,b)");
  EXPECT_EQ(printed(KvBuildTree("#NOT#A1")), "#NOT#A1");
  EXPECT_EQ(printed(KvBuildTree("A1 #AND# B1")), "A1#AND#B1");
  // Arithmetic and comparisons bind tighter than the logical operators, #NOT#
  // tighter than the other three, which group from the left.
  root = KvBuildTree("A1+1>2#AND##NOT#B1#OR#C1");
  EXPECT_EQ(getnodeP(root).kind, TK_OR);
  EXPECT_EQ(getnodeP(DownLeft(root)).kind, TK_AND);
  EXPECT_EQ(getnodeP(DownLeft(DownLeft(root))).kind, 9);
  EXPECT_EQ(getnodeP(DownRight(DownLeft(root))).kind, TK_NOT);

  static std::vector<std::string> visited;
  visited.clear();
  ExecOnNodeType(KvBuildTree("IF(A1,SUM(B1),C1)"), TK_CALL, [](uint16_t n) { visited.push_back(getnodeP(n).text); });
  EXPECT_EQ(visited, (std::vector<std::string>{"IF", "SUM"}));
  // Unbalanced parentheses and texts beyond the pools give no tree.
  for (const std::string& bad : {std::string("SUM(A1"), std::string("A1)+("), std::string(600, '(') + "1" +
                                                                                 std::string(600, ')')}) {
    EXPECT_EQ(KvBuildTree(bad.c_str()), 0) << bad.substr(0, 20);
    EXPECT_TRUE(formulaBroken);
  }
}

const char* const kHead = "*BEGIN SPREADSHEETS VERSION=500/320 ENCODING=7BIT\nSpreadsheet Dump Rev 4.00 Line Length 80\n";

// The dump's folding of a long line: every continuation begins with a blank.
std::string folded(const std::string& line) {
  std::string out = line.substr(0, 80);
  for (size_t at = 80; at < line.size(); at += 79) out += "\n " + line.substr(at, 79);
  return out + "\n";
}

std::string exportSylk(TempDir& dir, const std::string& body, std::string* error = nullptr) {
  WriteFile(dir / "in.ks", std::string(kHead) + body);
  const RunResult r = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", "-s", dir / "out.slk"});
  EXPECT_EQ(r.status, 0) << r.err;
  if (error) *error = ReadAll(dir / "err");
  return ReadAll(dir / "out.slk");
}

TEST(ExportSylk, RecordsWorkedExamples) {
  TempDir dir;
  std::string error;
  const std::string out = exportSylk(dir,
                                     "Bottom Right Corner D20\n"
                                     "Named Range, Name: .total. Coordinate: A1..B3\n"
                                     "Named Range, Name: .my name. Coordinate: C2\n"
                                     + folded("Shadow Name, Spreadsheet: ~book.ks~ DocId: 1 Name: .ext. Alias: .al. "
                                              "Coordinate: A1..B2 UseExtAttrs: 0") +
                                     "View, Name: ~Current~\nView Default Column Width 9\n"
                                     "View Column Widths: B:12 \nEnd View, Name: ~Current~\n"
                                     "A!A1: 1\n"
                                     "(Gf) A!B1: 2\n"
                                     "(P2|B|) A!C1: 0.25\n"
                                     "(B) A!D1: 0\n"
                                     "(B) A!D2; 0  +A1>2\n"
                                     "(') A!A2: hello; world\n"
                                     "P (') A!A3: locked\n"
                                     "(D1) A!A4: 45000\n"
                                     "A!A5: caf\xD3\n"
                                     "B!A1: 99\n",
                                     &error);
  // SYLK holds the first sheet: the second sheet's cell is named as left out.
  EXPECT_EQ(error, "27885\nDump lines were not converted: 1, the first on line 20 (row 1, column 1): "
                   "The cell B!A1 is on a sheet after the first, which the target does not hold: it is left out");
  EXPECT_EQ(out,
            "ID;PMP\n"
            "B;Y20;X4\n"
            "NN;Ntotal;ER1:3C1:2\n"
            "NN;Nmy.name;ER2:2C3:3\n"
            "NE;Fbook.ks;Sext;ER1:2C1:2\n"
            "F;FF2DG9\n"
            "F;W2 2 12\n"
            "C;X1;Y1;K1\n"
            "F;X2;Y1;FF9D\n"
            "C;X2;Y1;K2\n"
            "F;X3;Y1;SD;F%2D\n"
            "C;X3;Y1;K0.25\n"
            "F;X4;Y1;FG0D\n"
            "C;X4;Y1;KFALSE;EFALSE()\n"
            "F;X4;Y2;FG0D\n"
            "C;X4;Y2;KFALSE;ER[-1]C[-3]>2\n"
            "F;X1;Y2;FG0L\n"
            "C;X1;Y2;K\"hello;; world\"\n"
            "F;X1;Y3;FG0L\n"
            "C;X1;Y3;K\"locked\";P\n"
            "P;Pmmm\\ d,\\ yyyy\n"
            "F;X1;Y4;FD0D;P0\n"
            "C;X1;Y4;K45001\n"
            "C;X1;Y5;K\"caf\x1BNHa\"\n"
            "W;A1 1;C7 0 7\nE\n");
}

TEST(ExportSylk, FormulasWorkedExamples) {
  TempDir dir;
  // Each formula in cell C5 (column 2, row 4).
  const struct { const char* formula; const char* expression; } cases[] = {
      {"+A1+$B$2", ";ER[-4]C[-2]+R2C2"},
      {"+C5*2", ";ERC*2"},
      {"+D7", ";ER[+2]C[+1]"},
      {"+$A5", ";ER C1"},
      {"+SUM(A1..B2)", ";ESUM(R[-4]C[-2]:R[-3]C[-1])"},
      {"+AVG(A1..A3)", ";EAVERAGE(R[-4]C[-2]:R[-2]C[-2])"},
      {"+A1#AND#B1", ";EAND(R[-4]C[-2],R[-4]C[-1])"},
      {"+#NOT#A1", ";ENOT(R[-4]C[-2])"},
      {"+#NOT#A1#OR#B1", ";EOR(NOT(R[-4]C[-2]),R[-4]C[-1])"},
      {"+TRUE", ";ETRUE()"},
      {"+PI*2", ";EPI()*2"},
      {"+PV(A1,B1,C1)", ";EPV(R[-4]C[-1],R[-4]C,-(R[-4]C[-2]))"},
      {"+PV(-A1,B1,C1)", ";EPV(R[-4]C[-1],R[-4]C,R[-4]C[-2])"},
      {"+IRR(0.1,A1..A4)", ";EIRR(R[-4]C[-2]:R[-1]C[-2],0.1)"},
      {"+PMTDUE(A1,B1,C1)", ";EPMT(R[-4]C[-1],R[-4]C,-(R[-4]C[-2]),,1)"},
      {"+TERM(A1,B1,C1)", ";ENPER(R[-4]C[-1],-(R[-4]C[-2]),0,R[-4]C)"},
      {"+VLOOKUP(A1,B1..C9,1)", ";EVLOOKUP(R[-4]C[-2],R[-4]C[-1]:R[+4]C,2)"},
      {"+VLOOKUP(A1,B1..C9,D1)", ";EVLOOKUP(R[-4]C[-2],R[-4]C[-1]:R[+4]C,R[-4]C[+1]+1)"},
      {"+INDEX(A1..C3,X,Y)", ";EINDEX(R[-4]C[-2]:R[-2]C,Y+1,X+1)"},
      {"+\"ab\"&\"cd\"", ";E\"ab\"&\"cd\""},
      // A formula's note is no part of its expression; a quoted ";" is, doubled as
      // every ";" inside a field.
      {"+A1 + 1;a note", ";ER[-4]C[-2]+1"},
      {"+\"a;b\"&A1;note", ";E\"a;;b\"&R[-4]C[-2]"},
      {"+FIND(\";\",\"x;y\")", ";E(FIND(\";;\",\"x;;y\")-1)"},
      {"+-A1", ";E-R[-4]C[-2]"},
      {"++A1", ";ER[-4]C[-2]"},
      // What has no Excel form, or cannot be read whole, keeps its value alone: a
      // second value field would be the cell's text to every reader.
      {"+A1#XOR#B1", ""},
      {"+POWER(2,3)", ""},
      {"+ADDDAYS(A1,2)", ""},  // no Excel function of the name
      {"+SUM(A1..B1", ""},
      {"+A1#AND", ""},
      {"+A1+\\B1", ""},
  };
  std::string body;
  for (const auto& c : cases) body += std::string("A!C5; 1  ") + c.formula + "\n";
  std::string kept;
  const std::string out = exportSylk(dir, body, &kept);
  EXPECT_NE(kept.find("not converted: 6, the first on line 28 (row 5, column 3): The formula A1#XOR#B1 has no form"),
            std::string::npos)
      << kept;
  size_t at = out.find("C;X3;Y5;K1");
  for (const auto& c : cases) {
    ASSERT_NE(at, std::string::npos) << c.formula;
    const size_t end = out.find('\n', at);
    EXPECT_EQ(out.substr(at + 10, end - at - 10), c.expression) << c.formula;
    at = out.find("C;X3;Y5;K1", end);
  }
  // Deep nesting and formulas beyond the pools: the text fallback, and the run goes on.
  std::string deep = "+" + std::string(60, '(') + "A1" + std::string(60, ')');
  std::string wide = "+A1";
  for (int i = 0; i < 700; ++i) wide += "+B1";
  std::string error;
  const std::string big = exportSylk(dir, folded("A!C5; 1  " + deep) + folded("A!C6; 1  " + wide) + "A!A1: 5\n", &error);
  EXPECT_NE(error.find("The formula (((((("), std::string::npos) << error;
  EXPECT_NE(big.find("C;X3;Y5;K1\n"), std::string::npos);
  EXPECT_NE(big.find("C;X3;Y6;K1\n"), std::string::npos);
  EXPECT_NE(big.find("C;X1;Y1;K5\n"), std::string::npos);
}

// ---- engine documents read back ---------------------------------------------------

struct Entry {
  const char* a1;
  const char* entry;
};
const Entry kEntries[] = {
    {"A1", "1"},  {"A2", "2"}, {"A3", "3.5"}, {"A4", "-4"},
    {"B1", "-100"}, {"B2", "30"}, {"B3", "40"}, {"B4", "50"},
    {"C1", "+A1+A2*2-A3/2"}, {"C2", "+A1>A2"}, {"C3", "+A2>=2#AND#A1<5"}, {"C4", "+#NOT#A1"},
    {"C5", "+A1=0#OR#A2<>2"}, {"C6", "+SUM(A1..A4)"}, {"C7", "+AVG(A1..A4)"}, {"C8", "+$A$1*2+A$2"},
    {"C9", "+SUM(total)"}, {"C10", "+\"ab\"&\"cd\""}, {"C11", "TRUE"}, {"C12", "+1/0"},
    {"D1", "+FV(100,0.05,10)"}, {"D2", "+PV(100,0.05,10)"}, {"D3", "+PMT(1000,0.05,10)"},
    {"D4", "+IRR(0.1,B1..B4)"}, {"D5", "+VLOOKUP(2,A1..B4,1)"}, {"D6", "+INDEX(A1..B4,1,2)"},
    {"D7", "+A1^2"}, {"D8", "+A1#XOR#A2"}, {"D9", "+A1*3+A2;a note"},
};

void buildFormulas(EvalSheet& s) {
  for (const Entry& e : kEntries) s.put(e.a1, e.entry);
  const uint32_t name = NameGen(s.ctx, "total", 1);
  RRng r{};
  Rng block{0, 3, 0, 0, 0, 0};  // A1..A4
  RngToRRng(s.ctx, &block, &r);
  absolutifyRRng(s.ctx, &r);
  RedefName(s.ctx, name, &r);
  s.recalc();
}

bool sameNumber(const std::string& text, double value) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == 0 && std::fabs(v - value) <= 1e-6 * std::max(1.0, std::fabs(value));
}

std::string field(const std::vector<std::vector<std::string>>& rows, size_t row, size_t col) {
  return row < rows.size() && col < rows[row].size() ? rows[row][col] : "";
}

// A number reads back as the same double in Gnumeric and in sheetimp, a boolean
// formula keeps its value, and the characters SYLK has no escape for are named.
TEST(ExportSylkGnumeric, NumbersBooleansAndLostCharacters) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  WriteFile(dir / "in.ks", "*BEGIN SPREADSHEETS VERSION=500/320 ENCODING=7BIT\nSpreadsheet Dump Rev 5.00 Line Length 80\n"
                           "(Gf|TF1,P10,|) A!A1: 5\n(Bf|TF1,P10,|) A!B1; 1  =A:A1>0\n(Bf|TF1,P10,|) A!C1; 0  =A:A1<0\n"
                           "('|TF1,P10,|) A!D1: caf^oj d^ojj^oa Stra^npe\n(Gf|TF1,P10,|) A!E1: 1234567890123\n"
                           "(Gf|TF1,P10,|) A!F1: 3.14159265358979\n(F2|TF1,P10,|) A!G1: 0.30000000000000004\n"
                           "(Gf|TF1,P10,|) A!H1: -2.5e-310\n(Gf|TF1,P10,|) A!I1: 1.7976931348623157e308\n");
  RunResult run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", "-s", dir / "out.slk"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadAll(dir / "err"), "27885\nDump lines were not converted: 1, the first on line 6 (row 1, column 4): "
                                  "SYLK has no characters for \"\xE9\xE0\xDF\": \"?\" stands in for each");
  const std::string slk = ReadAll(dir / "out.slk");
  for (const char* record : {"C;X2;Y1;KTRUE;ERC[-1]>0\n", "C;X3;Y1;KFALSE;ERC[-2]<0\n", "C;X5;Y1;K1234567890123\n"})
    EXPECT_NE(slk.find(record), std::string::npos) << record << slk;
  const auto csv = csvOf(dir / "out.slk", dir / "back.csv");
  ASSERT_EQ(csv.size(), 1u) << slk;
  EXPECT_EQ(csv[0], (std::vector<std::string>{"5", "TRUE", "FALSE", "caf? d?j? Stra?e", "1234567890123",
                                              "3.14159265358979", "0.30000000000000004", "-2.5E-310",
                                              "1.7976931348623157E+308"}));
  run = RunProgram({Bin("sheetimp"), "-z", Strfl(), "-a", dir / "back.ks", "-s", dir / "out.slk"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string back = ReadAll(dir / "back.ks");
  for (const char* cell : {"A!B1; 1  +A1>0\n", "A!C1; 0  +A1<0\n", "A!E1: 1234567890123\n", "A!F1: 3.14159265358979\n",
                           "A!G1: 0.30000000000000004\n", "A!H1: -2.5e-310\n", "A!I1: 1.7976931348623157e+308\n"})
    EXPECT_NE(back.find(cell), std::string::npos) << cell << back;
}

// Dates, times and date-times are numbers, counted as the readers of SYLK and DIF
// count days (with the leap day of 1900 the dump's count leaves out): in SYLK with a
// picture format (Gnumeric shows the dump's day), in DIF as the serial the
// spreadsheet holds. sheetimp -s gives back each cell, style and value, sheetimp -d
// each value, loaded as the spreadsheet holds it.
TEST(ExportSylkGnumeric, DatesAndTimesAreNumbers) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  const char* const cells[] = {"(D1|TF1,P10,|) A!A1: 45350",   "(D6|TF1,P10,|) A!B1: 45350.5",
                               "(D9|TF1,P10,|) A!C1: 59",      "(T2|TF1,P10,|) A!D1: 0.75",
                               "(D1|TF1,P10,|) A!E1; 45351  =A:A1+1"};
  std::string dump = "*BEGIN SPREADSHEETS VERSION=500/320 ENCODING=7BIT\nSpreadsheet Dump Rev 5.00 Line Length 80\n"
                     "Bottom Right Corner A:E1\n";
  for (const char* c : cells) dump += std::string(c) + "\n";
  WriteFile(dir / "in.ks", dump);
  for (const char* option : {"-s", "-d"}) {
    const std::string target = dir / (option[1] == 's' ? "out.slk" : "out.dif");
    RunResult run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", option + target});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(ReadAll(dir / "err"), "0\n") << option;
    const std::string out = ReadAll(target);
    ASSERT_EQ(out.find("\"45350"), std::string::npos) << out;
    const auto csv = csvOf(target, dir / "back.csv");
    ASSERT_EQ(csv.size(), 1u) << out;
    if (option[1] == 's')
      EXPECT_EQ(csv[0], (std::vector<std::string>{"2024/02/29", "2024/02/29 12:00:00", "1900/02/28", "18:00:00",
                                                  "2024/03/01"})) << out;
    else
      EXPECT_EQ(csv[0], (std::vector<std::string>{"45351", "45351.5", "59", "0.75", "45352"})) << out;
    run = RunProgram({Bin("sheetimp"), "-z", Strfl(), "-a", dir / "back.ks", option + target});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string back = ReadAll(dir / "back.ks");
    const char* const sylk[] = {"(D1,|) A!A1: 45350\n", "(D6,|) A!B1: 45350.5\n", "(D9,|) A!C1: 59\n",
                                "(T2,|) A!D1: 0.75\n", "(D1,|) A!E1; 45351  +A1+1\n"};
    const char* const dif[] = {"A!A1: 45351\n", "A!B1: 45351.5\n", "A!C1: 59\n", "A!D1: 0.75\n", "A!E1: 45352\n"};
    for (const char* want : option[1] == 's' ? sylk : dif) EXPECT_NE(back.find(want), std::string::npos) << want << back;
    EvalSheet source, loaded;
    ASSERT_EQ(LoadPellum(source.ctx, (dir / "in.ks").c_str(), 0, 0, 0), 0);
    ASSERT_EQ(LoadPellum(loaded.ctx, (dir / "back.ks").c_str(), 0, 0, 0), 0) << back;
    for (const char* a1 : {"A1", "B1", "C1", "D1", "E1"})
      EXPECT_EQ(loaded.num(a1), source.num(a1)) << option << " " << a1 << "\n" << back;
  }
}

// A formula's error result is the format's error value: SYLK names each ("#DIV/0!",
// "#N/A"), DIF has "ERROR" and "NA". Gnumeric reads them as errors, and sheetimp
// gives back formulas that load as the same errors, the SYLK ones as the same kind.
TEST(ExportSylkGnumeric, ErrorResultsAreTheFormatsErrors) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  WriteFile(dir / "in.ks", "*BEGIN SPREADSHEETS VERSION=500/430 ENCODING=7BIT\nSpreadsheet Dump Rev 5.00 Line Length 80\n"
                           "Date Numbers Standard\nBottom Right Corner A:D1\n(Gf||) A!A1; ERR#DIV/0  =1/0\n"
                           "(Gf||) A!B1; NA  =NA()\n(Gf||) A!C1; 5  =2+3\n(D1||) A!D1; NA  =NA()\n");
  EvalSheet source;
  ASSERT_EQ(LoadPellum(source.ctx, (dir / "in.ks").c_str(), 0, 0, 0), 0);
  source.recalc();
  const struct { const char* option; const char* target; std::vector<std::string> records, shown; } runs[] = {
      {"-s", "out.slk", {"C;X1;Y1;K#DIV/0!;E1/0\n", "C;X2;Y1;K#N/A;ENA()\n", "C;X3;Y1;K5;E2+3\n", "C;X4;Y1;K#N/A;ENA()\n"},
       {"#DIV/0!", "#N/A", "5", "#N/A"}},
      // Gnumeric reads DIF's error item, as it reads its own, as an empty cell: the
      // CSV it writes begins at column B.
      {"-d", "out.dif", {"BOT\n0,0\nERROR\n0,0\nNA\n0,5\nV\n0,0\nNA\n-1,0\nEOD\n"}, {"#N/A", "5", "#N/A"}},
  };
  for (const auto& run : runs) {
    const std::string target = dir / run.target;
    RunResult r = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", run.option + target});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(ReadAll(dir / "err"), "0\n") << run.option;
    const std::string out = ReadAll(target);
    for (const std::string& record : run.records) EXPECT_NE(out.find(record), std::string::npos) << record << out;
    const auto csv = csvOf(target, dir / "back.csv");
    ASSERT_EQ(csv.size(), 1u) << out;
    EXPECT_EQ(csv[0], run.shown) << out;
    r = RunProgram({Bin("sheetimp"), "-z", Strfl(), "-a", dir / "back.ks", run.option + target});
    ASSERT_EQ(r.status, 0) << r.err;
    EvalSheet loaded;
    ASSERT_EQ(LoadPellum(loaded.ctx, (dir / "back.ks").c_str(), 0, 0, 0), 0) << ReadAll(dir / "back.ks");
    loaded.recalc();
    for (const char* a1 : {"A1", "B1", "C1", "D1"}) {
      const double want = source.num(a1), got = loaded.num(a1);
      // DIF's one error stands for every kind.
      if (run.option[1] == 'd' && want < sSPLBOUND && want != sSPLNA) EXPECT_LT(got, sSPLBOUND) << a1;
      else EXPECT_EQ(got, want) << run.option << " " << a1 << "\n" << ReadAll(dir / "back.ks");
    }
  }
}

TEST(ExportSylkGnumeric, EngineFormulasReadBackWithTheirValues) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  EvalSheet s;
  buildFormulas(s);
  ASSERT_EQ(DumpPellum(s.ctx, 5.0, (dir / "doc.ks").c_str(), SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0), 0);
  RunResult run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "doc.ks", "-s", dir / "out.slk"});
  ASSERT_EQ(run.status, 0) << run.err;
  // XOR has no Excel form: its cell keeps its value, named.
  EXPECT_NE(ReadAll(dir / "err").find("(row 8, column 4): The formula A1#XOR#A2 has no form"), std::string::npos)
      << ReadAll(dir / "err");
  const std::string slk = ReadAll(dir / "out.slk");
  // Recalculated by Gnumeric from the formulas, not from the values written.
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", "--recalc", dir / "out.slk", dir / "back.csv"}), 0) << slk;
  const auto csv = csvOf(dir / "back.csv", dir / "back2.csv");
  ASSERT_FALSE(csv.empty());
  for (const Entry& e : kEntries) {
    const Coord at = EvalSheet::at(e.a1);
    const std::string theirs = field(csv, size_t(at.row), size_t(at.col));
    const CellObj* cell = s.cell(e.a1);
    ASSERT_NE(cell, nullptr) << e.a1;
    if (std::string(e.a1) == "C9") {
      // Gnumeric does not take the range form of a SYLK name record; sheetimp does (below).
      EXPECT_EQ(theirs, "#NAME?");
    } else if (std::string(e.a1) == "C10") {
      EXPECT_EQ(theirs, "abcd");
    } else if (std::string(e.a1) == "C12") {
      EXPECT_EQ(theirs, "#DIV/0!");
    } else if (std::string(e.a1) == "C11" || std::string(e.a1).substr(0, 2) == "C2" ||
               std::string(e.a1) == "C3" || std::string(e.a1) == "C4" || std::string(e.a1) == "C5") {
      EXPECT_EQ(theirs, cell->value != 0 ? "TRUE" : "FALSE") << e.a1;
    } else {
      EXPECT_TRUE(sameNumber(theirs, cell->value)) << e.a1 << " " << theirs << " " << cell->value << "\n" << slk;
    }
  }

  // Back through sheetimp: its dump recalculates to the original values.
  run = RunProgram({Bin("sheetimp"), "-z", Strfl(), "-a", dir / "back.ks", "-s", dir / "out.slk"});
  ASSERT_EQ(run.status, 0) << run.err;
  EvalSheet back;
  ASSERT_EQ(LoadPellum(back.ctx, (dir / "back.ks").c_str(), 0, 0, 0), 0) << ReadAll(dir / "back.ks");
  back.recalc();
  for (const Entry& e : kEntries) {
    if (std::string(e.a1) == "C10" || std::string(e.a1) == "C12") continue;
    const CellObj* theirs = back.cell(e.a1);
    ASSERT_NE(theirs, nullptr) << e.a1;
    EXPECT_NEAR(theirs->value, s.cell(e.a1)->value, 1e-9 * std::max(1.0, std::fabs(s.cell(e.a1)->value)))
        << e.a1 << "\n" << slk << ReadAll(dir / "back.ks");
  }
}

}  // namespace

namespace {

// The dump after the spreadsheet recalculated every cell of it.
std::string recalculated(TempDir& dir, const std::string& dump) {
  const std::string data = KV_SHEETS_DATA;
  RunResult run = RunProgram({Program("kvhost"), "call", "-m", "libsheet", "-v", dump, "-save", dir / "rc.ks",
                              "SS_SET_CALC_OPTIONS@", data + "/tc0.kd", "+", "SS_SET_CALC_OPTIONS@", data + "/tc1.kd"});
  EXPECT_EQ(run.status, 0) << run.err;
  return ReadAll(dir / "rc.ks");
}

// The positions Excel counts from 1 and the suite from 0 (CHOOSE's index, the
// offsets of the lookups of Excel's meaning, MID's and REPLACE's start), and the
// lookups' names, both ways through SYLK: the engine's formulas written by -s
// recalculate in Gnumeric to the engine's values and come back through sheetimp -s
// to them, and Excel's own SYLK (excel3.slk) is read to the values Gnumeric gives it.
TEST(ExportSylkGnumeric, ExcelPositionsAndLookupNamesBothWays) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  EvalSheet s;
  const Entry entries[] = {
      {"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "\"ten"}, {"B2", "\"twenty"}, {"B3", "\"thirty"},
      {"C1", "+CHOOSE(1,\"a\",\"b\",\"c\")"}, {"C2", "+XVLOOKUP(2,A1..B3,1,0)"}, {"C3", "+XHLOOKUP(\"ten\",A1..B3,2,0)"},
      {"C4", "+MID(\"abcdef\",2,3)"}, {"C5", "+REPLACE(\"abcdef\",1,2,\"XY\")"}, {"C6", "+CHOOSE(A1,10,20,30)*2"},
  };
  for (const Entry& e : entries) s.put(e.a1, e.entry);
  s.recalc();
  const std::vector<std::string> want = {"b", "twenty", "thirty", "cde", "aXYdef", "40"};
  for (int r = 1; r <= 6; ++r) {
    const std::string a1 = "C" + std::to_string(r);
    const std::string ours = s.cell(a1.c_str())->kind == 101 ? s.text(a1.c_str()) : std::to_string(int(s.cell(a1.c_str())->value));
    ASSERT_EQ(ours, want[size_t(r - 1)]) << a1;
  }
  ASSERT_EQ(DumpPellum(s.ctx, 5.0, (dir / "doc.ks").c_str(), SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0), 0);
  RunResult run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "doc.ks", "-s", dir / "out.slk"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(ReadAll(dir / "err"), "0\n");
  const std::string slk = ReadAll(dir / "out.slk");
  for (const char* written : {";ECHOOSE(2,\"a\"", ";EVLOOKUP(2,", ";EHLOOKUP(\"ten\",", ";EMID(\"abcdef\",3,3)",
                              ";EREPLACE(\"abcdef\",2,2,", ";ECHOOSE(R[-5]C[-2]+1,"})
    EXPECT_NE(slk.find(written), std::string::npos) << written << "\n" << slk;
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", "--recalc", dir / "out.slk", dir / "back.csv"}), 0) << slk;
  const auto csv = csvOf(dir / "back.csv", dir / "back2.csv");
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(field(csv, size_t(r - 1), 2), want[size_t(r - 1)]) << "C" << r << "\n" << slk;

  // Back through sheetimp -s and the spreadsheet's recalculation: the suite's
  // functions and positions again.
  run = RunProgram({Bin("sheetimp"), "-z", Strfl(), "-a", dir / "back.ks", "-s", dir / "out.slk"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string back = recalculated(dir, dir / "back.ks");
  for (int r = 1; r <= 6; ++r) {
    const std::string value = "A!C" + std::to_string(r) + "; " + (r == 6 ? want[5] : "\"" + want[size_t(r - 1)] + "\"");
    EXPECT_NE(back.find(value + "  "), std::string::npos) << value << "\n" << back;
  }

  // Excel's SYLK: CHOOSE(2,...) is "b", VLOOKUP(2,...,2,FALSE) "twenty", INDEX(...,1,2) "ten".
  const std::string excel = std::string(KV_SHEETS_DATA) + "/excel3.slk";
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", "--recalc", excel, dir / "excel.csv"}), 0);
  const auto theirs = csvOf(dir / "excel.csv", dir / "excel2.csv");
  ASSERT_EQ(field(theirs, 0, 2) + " " + field(theirs, 1, 2) + " " + field(theirs, 2, 2), "b twenty ten");
  run = RunProgram({Bin("sheetimp"), "-z", Strfl(), "-a", dir / "excel.ks", "-s", excel});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string mine = recalculated(dir, dir / "excel.ks");
  for (const char* value : {"A!C1; \"b\"  +CHOOSE(1,", "A!C2; \"twenty\"  +XVLOOKUP(2,", "A!C3; \"ten\"  +INDEX("})
    EXPECT_NE(mine.find(value), std::string::npos) << value << "\n" << mine;
}

}  // namespace
