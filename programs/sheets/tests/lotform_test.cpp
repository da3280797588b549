// Lotus formula byte code of both generations decoded into the dump's formula text,
// and the formula cell lines with their problem marks and value forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lotform.h"
#include "lotstack.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string wk3(const Bytes& code, bool* problem) {
  return LotWK3DecodeFormula(code.data(), int(code.size()), LotCellCoord{4, 0, 2}, problem);
}
std::string wk1(const Bytes& code, bool* problem) {
  return LotWK1DecodeFormula(code.data(), int(code.size()), 2, 4, 0x406, problem);
}

int asked = 0;
int answer = 0;
int Ask(const char*, int, int, int, int) {
  ++asked;
  return answer;
}

struct LotusFormulas : ::testing::Test {
  int flag = 0;
  void SetUp() override {
    LotResetFormulaState();
    LotInitlist();
    LotWK3ResetFormats();
    LotUnsupportedFunc = Ask;
    LotFormulaFlag = &flag;
    asked = 0;
    answer = 0;
  }
};

TEST_F(LotusFormulas, ThreeDimensionalByteCode) {
  const struct { Bytes code; const char* text; bool problem; } cases[] = {
      {{5, 2, 0, 5, 4, 0, 14, 15, 3}, "1+(-2)", false},
      {{2, 7, 0, 0, 0, 0, 1, 0, 0, 1, 80, 1, 3}, "SUM(A:A1..A:B2)", false},
      {{2, 0, 0, 0, 0, 0, 4, 0, 0, 2, 80, 1, 3}, "SUM($A:$A$1..$A:$C$5)", false},
      {{1, 7, 0, 0, 0, 0, 5, 4, 0, 72, 3}, "STRING(A:A1,2,2)", false},
      {{5, 6, 0, 5, 8, 0, 17, 4, 3}, "(3*4)", false},
      {{6, 'h', 'i', 0, 1, 7, 2, 0, 0, 1, 30, 3}, "\"hi\"&A:B3", false},
      {{1, 7, 0, 0, 0, 0, 5, 2, 0, 21, 1, 7, 0, 0, 0, 1, 5, 2, 0, 20, 26, 3}, "A:A1<>1#AND#A:B1=1", false},
      {{5, 2, 0, 5, 4, 0, 5, 6, 0, 58, 3}, "FV(1,2,3)", false},
      {{5, 2, 0, 5, 4, 0, 5, 6, 0, 122, 3, 10, 0, '@', '>', '>', 'F', 'V', 'A', 'L', '(', ')', ' ', 3},
       "FVAL(2,3,-(1),-(0),0)", false},
      {{5, 2, 0, 122, 1, 9, 0, '@', '>', '>', 'F', 'O', 'O', '(', ')', ' ', 3}, "FOO(1)", true},
      {{5, 2, 0, 15, 3}, "1", true},             // a missing operand
      {{5, 2, 0}, "1", true},                    // no end opcode
      {{0, 1, 2}, "", true},                     // a number cut short
      {{200, 3}, "ERR", true},                   // no such function
  };
  for (const auto& c : cases) {
    bool problem = false;
    EXPECT_EQ(wk3(c.code, &problem), c.text);
    EXPECT_EQ(problem, c.problem) << c.text;
  }
}

TEST_F(LotusFormulas, TwoDimensionalByteCodeAndNames) {
  LotAddlist("costs", LotCorner{0, 0, 0}, LotCorner{9, 0, 1});
  const struct { Bytes code; const char* text; bool problem; } cases[] = {
      {{5, 1, 0, 5, 2, 0, 8, 9, 3}, "1+-2", false},
      {{1, 0, 0, 0, 0, 3}, "A:$A$1", false},
      {{1, 0xFF, 0x80, 0x01, 0x80, 3}, "A:B6", false},  // relative: one column left, one row down
      {{2, 0, 0, 0, 0, 1, 0, 9, 0, 80, 1, 3}, "SUM($costs)", false},
      {{2, 0, 0, 0, 0, 1, 0, 8, 0, 80, 1, 3}, "SUM(A:$A$1..A:$B$9)", false},
      {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 108, 3}, "CELL(A:$A$1,A:$A$1)", true},
      {{5, 3, 0, 122, 3}, "TODAY()", false},  // TODAY takes no argument; the operand under it stays
      {{200, 2, 3}, "ERR", true},            // an add-in the file did not define
  };
  for (const auto& c : cases) {
    bool problem = false;
    EXPECT_EQ(wk1(c.code, &problem), c.text);
    EXPECT_EQ(problem, c.problem) << c.text;
  }
  AddtoBuiltInList(201, 127, "@MEDIAN(");
  bool problem = true;
  EXPECT_EQ(wk1({5, 1, 0, 5, 2, 0, 201, 2, 3}, &problem), "MEDIAN(1,2)");
  EXPECT_FALSE(problem);
}

TEST_F(LotusFormulas, UnsupportedFunctionsAskOnceAndMarkTheLine) {
  // CELL("address", A:A1) with the value 7.
  Bytes body = {0, 0, 0, 0};
  const unsigned char seven[10] = {0, 0, 0, 0, 0, 0, 0, 0xE0, 0x01, 0x40};
  body.insert(body.end(), seven, seven + 10);
  const Bytes code = {6, 'a', 0, 1, 7, 0, 0, 0, 0, 108, 3};
  body.insert(body.end(), code.begin(), code.end());
  answer = 0;
  EXPECT_EQ(LotWK3_FORMULACELL(body.data(), int(body.size()), nullptr),
            "(') A!A1: Problem in Formula: Value (7)  +CELL(\"a\",A:A1)");
  EXPECT_EQ(asked, 1);
  LotResetFormulaState();
  answer = 1;
  EXPECT_EQ(LotWK3_FORMULACELL(body.data(), int(body.size()), nullptr), "(') A!A1: 7");
  EXPECT_EQ(LotWK3_FORMULACELL(body.data(), int(body.size()), nullptr), "(') A!A1: 7");
  EXPECT_EQ(asked, 2);  // the answer "values only" is remembered for CELL
  LotResetFormulaState();
  flag = 3;
  EXPECT_EQ(LotWK3_FORMULACELL(body.data(), int(body.size()), nullptr), "(') A!A1: 7");
  EXPECT_EQ(asked, 2);
  flag = 0;
  // A supported formula: the cell's format and the value.
  LotCellFormat fixed2;
  fixed2.format = 0x02;
  LotWK3SetDefault(0, fixed2);
  const Bytes sum = {5, 2, 0, 5, 4, 0, 15, 3};
  Bytes plain(body.begin(), body.begin() + 14);
  plain.insert(plain.end(), sum.begin(), sum.end());
  EXPECT_EQ(LotWK3_FORMULACELL(plain.data(), int(plain.size()), nullptr), "(F2||) A!A1; 7  +1+2");
}

TEST_F(LotusFormulas, TwoDimensionalCellsAndStringValues) {
  // Format fixed 2, column 1, row 0, a string value, then the code of "a"&"b".
  Bytes body = {0x02, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x7F, 0, 0, 6, 'a', 0, 6, 'b', 0, 24, 3};
  char path[] = "/tmp/lotstrXXXXXX";
  FILE* f = fdopen(mkstemp(path), "w+b");
  const unsigned char next[] = {0x33, 0, 8, 0, 0x02, 1, 0, 0, 0, 'a', 'b', 0};
  std::fwrite(next, 1, sizeof next, f);
  std::rewind(f);
  LotbuffP = KvByteReader(body.data(), body.size());
  EXPECT_EQ(LotFormula(f, 0x406), "(F2||) A!B1; \"ab\"  +\"a\"&\"b\"");
  std::fclose(f);
  std::remove(path);
  LotbuffP = KvByteReader(body.data(), body.size());
  EXPECT_EQ(LotFormula(nullptr, 0x406), "(F2||) A!B1; \"\"  +\"a\"&\"b\"");
}

// A date-styled formula's last value counts as a date constant does in the dump:
// without the worksheet's leap day of 1900.
TEST_F(LotusFormulas, DateResultsCountAsDateConstants) {
  // Format D1, cell A1, the value as a little-endian double, then the code of 2.
  const struct {
    Bytes value;
    const char* want;
  } cases[] = {{{0, 0, 0, 0, 0x10, 0x94, 0xE1, 0x40}, "; 35999.5  +2"},  // 36000.5
               {{0, 0, 0, 0, 0, 0x80, 0x4D, 0x40}, "; 59  +2"}};
  for (const auto& [value, want] : cases) {
    Bytes body = {0x72, 0, 0, 0, 0};
    body.insert(body.end(), value.begin(), value.end());
    body.insert(body.end(), {4, 0, 5, 2, 0, 3});
    LotbuffP = KvByteReader(body.data(), body.size());
    const std::string line = LotFormula(nullptr, 0x406);
    EXPECT_NE(line.find(want), std::string::npos) << line;
  }
}

TEST_F(LotusFormulas, AttributeTextsOfBothGenerations) {
  bool date = false;
  std::string text;
  LotDumpstyle(&text, 0x02, 0, &date);
  EXPECT_EQ(text, "(F2||) ");
  LotDumpstyle(&text, 0xF1, '^', &date);
  EXPECT_EQ(text, "(',^||) ");
  LotDumpstyle(&text, 0x72, 0, &date);
  EXPECT_EQ(text, "(D4||) ");
  EXPECT_TRUE(date);
  LotCellFormat f;
  f.format = 0x02;
  LotWK3DumpFRMT(&text, f, 0, &date, false);
  EXPECT_EQ(text, "(F2||) ");
  LotWK3DumpFRMT(&text, f, '^', &date, false);
  EXPECT_EQ(text, "(',3||) ");
  f.format = 0x71;
  LotWK3DumpFRMT(&text, f, 0, &date, false);
  EXPECT_EQ(text, "(DN||) ");
  EXPECT_FALSE(LotBadrange("sales"));
  for (const char* bad : {"ab", "net.tax", "1st", "a b"}) EXPECT_TRUE(LotBadrange(bad)) << bad;
  EXPECT_EQ(LotRenbadrng("1st"), "___1st");
  EXPECT_STREQ(LotReplacedName("1st"), "___1st");
}

}  // namespace
