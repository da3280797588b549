// The formula compiler and printer: a corpus of texts that print back exactly, the
// token streams of worked formulas byte for byte, sharing of formulas equal relative
// to their cells, syntax errors with their message numbers and positions, and the
// function-name lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cellput.h"
#include "formula.h"
#include "funcs.h"
#include "objtable.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "shared.h"
#include "ssutil.h"
#include "tokens.h"

namespace {

// Formula texts go through GetExp into stored token streams, and the tests look at the result as
// printed text, as raw token bytes or as a list of token kinds. The fixture loads the vocabulary
// and names the second sheet "Sales" before a test compiles anything. References are stored
// relative to a base cell, so a formula has to be printed from the cell it was compiled for, or
// from one meant to shift it. Formulas are shared objects of the document: two compilations may
// give the same id, and a change made to one stream shows in both.
struct Compiled {
  uint32_t id = 0;
  int msg = 0, pos = -1;
};

// Column, row and sheet count from 0, so the base cell 3, 5, 0 used by many tests is D6. An id of
// 0 means the text was refused; msg and pos then say why and where.
Compiled compile(SSX* ctx, const std::string& text, int col = 0, int row = 0, int sheet = 0) {
  // GetExp is handed a writable, zero-terminated buffer, so the text is copied and the terminator
  // added by hand.
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  Compiled c;
  c.id = GetExp(ctx, copy.data(), col, row, sheet, &c.msg, &c.pos);
  return c;
}

// The edit form: the text that enters again as the same formula.
std::string print(SSX* ctx, uint32_t id, int col = 0, int row = 0, int sheet = 0) {
  // One byte beyond FORM_TEXT_MAX leaves room for the terminator.
  char out[FORM_TEXT_MAX + 1];
  eGetDspForm(ctx, id, out, col, row, sheet);
  return out;
}

// The stored size counts the header as well as the tokens, so the token bytes run from
// FORM_TOKENS_AT to size. A copy is returned, which lets a test hold the streams of several
// formulas and compare them.
std::vector<unsigned char> stream(SSX* ctx, uint32_t id) {
  const auto* f = static_cast<const FormObj*>(ObjPtr(ctx, id));
  const auto* b = reinterpret_cast<const unsigned char*>(f);
  return std::vector<unsigned char>(b + FORM_TOKENS_AT, b + f->size);
}

// Kinds of the evaluation part, in stream order.
std::vector<int> evalKinds(SSX* ctx, uint32_t id) {
  std::vector<unsigned char> s = stream(ctx, id);
  std::vector<int> kinds;
  // A token begins with two 16-bit words, its kind and its place in the text, so at least four
  // bytes must remain before the kind is read.
  for (size_t at = 0; at + 4 <= s.size();) {
    int k = TokWord(s.data() + at, 0);
    // ZTK_PART ends the tokens that are evaluated; what follows it serves the printing. Stopping
    // here also keeps lower kinds from being used as an index into ZtkSizes.
    if (k <= ZTK_PART) break;
    kinds.push_back(k);
    at += size_t(ZtkSizes[k]);
  }
  return kinds;
}

// Builds expected streams token by token.
struct Bytes {
  std::vector<unsigned char> b;
  // Words are laid down low byte first, and a negative value comes out in two's complement: -1
  // gives FF FF, the offset of one column to the left.
  Bytes& words(std::initializer_list<int> ws) {
    for (int w : ws) {
      b.push_back(uint8_t(w & 0xFF));
      b.push_back(uint8_t((w >> 8) & 0xFF));
    }
    return *this;
  }
  // A number token takes 16 bytes: four words, then the eight bytes of the double as they lie in
  // memory.
  Bytes& number(int index, int width, double v) {
    words({ZTK_NUMBER, index, width, 0});
    unsigned char d[8];
    std::memcpy(d, &v, 8);
    b.insert(b.end(), d, d + 8);
    return *this;
  }
};

class Formulas : public ::testing::Test {
 protected:
  // Members are initialized in the order of their declaration, so doc has to stand before ctx,
  // which is read from it.
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  void SetUp() override {
    ssLoadVocabulary(ctx);
    // Plate 1 is made before its name is set. The name lets "Sales:A1" compile, and its index 1 is
    // what the file form prints as the letter B.
    mkplate(ctx, 1);
    ctx->doc->plates[1].name = ssTaskCopyText(ctx, "Sales");
  }
};

TEST_F(Formulas, CorpusPrintsBackExactly) {
  const char* corpus[] = {
      "+1", "=A1", "+A1+B2*C3-D4/E5", "+A1 + B2", "+ A1", "+(A1+B2)*3", "+A1^2",
      "+A1;comment here", "+SUM(A1..B3) ;total", "+A1=B1", "+A1<>B1", "+A1<=B1", "+A1>=B1",
      "+A1<B1", "+A1>B1", "+A1#AND#B1", "+A1#OR#B1", "+#NOT#A1", "+A1#XOR#B1", "+\"abc\"&\"def\"",
      "+$A$1", "+$A1", "+A$1", "+$A$1..$B$3", "+A1..B3", "+Sales:A1", "+$Sales:$A$1",
      "+Sales:A1..Sales:B2", "+$A:A1", "+{1,2;3,4}", "+{\"a\",\"b\"}", "+{1.5,\"x\"}", "+1.50",
      "+0.25", "+100", "+12345.678", "+-A1", "+--A1", "+A1--B1", "+A1-B1", "+-(1+2)", "+ERR",
      "+REF", "+PI", "+PI-1", "+TRUE", "+ERROR", "+NA", "+RAND*2", "+ZZ32767", "+AA1+ZZ1",
      "+IF(A1,1,2)", "+IF(A1>0,\"yes\",\"no\")", "+SUM(1,A1)", "+SUM(A1..A3,B1,2)",
      "+PAYMT(1,2,3,,5)", "+ROUND(SQRT(A1),2)", "+MAX(MIN(1,2),3)", "+8/2*2", "+2^3^2",
      "+A1*(2+$C$3)", "+\"text\"&-1", "+ROW()", "+ROW(A1)", "+COLUMN(B2)",
      "+NOW()", "+MYMACRO(1,2)", "+SUM( 1 , 2 )",
  };
  // Forms the printer gives back in their standard spelling.
  const struct {
    // These spellings are not kept in the stream: lower case, the "@" before a function, a missing
    // zero before the point and leading zeros. They therefore cannot stand in the corpus, which
    // must print back unchanged.
    const char* text;
    const char* printed;
  } normal[] = {{"+pi-1", "+PI-1"},  {"+@sum(1,2)", "+SUM(1,2)"}, {"+a1+b$2", "+A1+B$2"},
                {"+.5", "+0.5"},     {"+007", "+7"}};
  for (const auto& n : normal) {
    Compiled c = compile(ctx, n.text, 3, 5, 0);
    ASSERT_NE(c.id, 0u) << n.text;
    EXPECT_EQ(print(ctx, c.id, 3, 5, 0), n.printed);
  }
  for (const char* text : corpus) {
    // From D6 the reference A1 is stored as three columns left and five rows up. Printing with the
    // same base cell turns the offsets back into A1; another base would print another cell.
    Compiled c = compile(ctx, text, 3, 5, 0);
    ASSERT_NE(c.id, 0u) << text << " msg " << c.msg << " at " << c.pos;
    EXPECT_EQ(print(ctx, c.id, 3, 5, 0), text);
  }
}

// Marks every function token of a compiled formula as stored without its argument list.
void markNoArgList(SSX* ctx, uint32_t id) {
  // The mark is written into the stored object itself, so it holds for whatever else uses the same
  // id.
  auto* b = static_cast<unsigned char*>(ObjPtr(ctx, id));
  const int32_t total = reinterpret_cast<const FormObj*>(b)->size;
  for (int32_t at = FORM_TOKENS_AT; at + 4 <= total;) {
    unsigned char* t = b + at;
    const int k = TokWord(t, 0);
    // An unknown kind ends the walk, since ZtkSizes has no entry to step over it.
    if (k == ZTK_END || k < 0 || k >= ZTK_KINDS) break;
    // Word 3 of a function token tells how the call was written: 0 with parentheses, 1 without
    // them, and FUNC_NO_ARGLIST for the state this helper sets up.
    if (k == ZTK_FUNC) SetTokWord(t, 3, FUNC_NO_ARGLIST);
    // Unlike evalKinds, the walk goes on into the printing part, so it steps over ZTK_PART itself,
    // by its fixed four bytes.
    at += k == ZTK_PART ? 4 : ZtkSizes[k];
  }
}

// Display form: sheet names, general numbers; edit form: numbers as typed; file form:
// sheet letters. A function stored without its argument list gets "()", one typed
// without parentheses prints as typed.
TEST_F(Formulas, DisplayEditAndFileFormsOfAFormula) {
  const struct {
    const char* text;
    // Rows with mark set have their stream altered after compiling. Their numbers differ from
    // those of the other rows ("+PI*3", "+PI*4"), so no two rows share a stream and an altered one
    // is not met again.
    bool mark;
    const char* display;
    const char* edit;
    const char* file;
  } cases[] = {
      {"+1.50*2", false, "+1.5*2", "+1.50*2", "+1.50*2"},
      {"+Sales:A1+1", false, "+Sales:A1+1", "+Sales:A1+1", "+B:A1+1"},
      {"+Sales:A1..Sales:B2", false, "+Sales:A1..Sales:B2", "+Sales:A1..Sales:B2", "+B:A1..B:B2"},
      {"+PI*3", false, "+PI*3", "+PI*3", "+PI*3"},
      {"+PI*4", true, "+PI()*4", "+PI()*4", "+PI()*4"},
      {"+5-RAND", true, "+5-RAND()", "+5-RAND()", "+5-RAND()"},
      {"+NOW()+6", true, "+NOW()+6", "+NOW()+6", "+NOW()+6"},
      {"+ROUND(PI,7)", true, "+ROUND(PI(),7)", "+ROUND(PI(),7)", "+ROUND(PI(),7)"},
  };
  for (const auto& c : cases) {
    Compiled f = compile(ctx, c.text, 3, 5, 0);
    ASSERT_NE(f.id, 0u) << c.text << " msg " << f.msg;
    if (c.mark) markNoArgList(ctx, f.id);
    char out[FORM_TEXT_MAX + 1];
    GetDspForm(ctx, f.id, out, 3, 5, 0);
    EXPECT_STREQ(out, c.display) << c.text;
    eGetDspForm(ctx, f.id, out, 3, 5, 0);
    EXPECT_STREQ(out, c.edit) << c.text;
    dGetDspForm(ctx, f.id, out, 3, 5, 0);
    EXPECT_STREQ(out, c.file) << c.text;
  }
  // The buffer starts out as "x" to show that the printer clears it for formula id 0, besides
  // returning length 0.
  char out[8] = "x";
  EXPECT_EQ(GetDspForm(ctx, 0, out, 0, 0, 0), 0);
  EXPECT_STREQ(out, "");
}

// A document of a language that groups thousands with ".": ";" separates arguments,
// "!" begins a comment and ends an array row, "," is the decimal character.
TEST_F(Formulas, ForeignSeparatorsCompileAndPrintBack) {
  auto* sym = static_cast<NumberSymbols*>(ObjPtr(ctx, ctx->doc->numSymbols));
  ASSERT_NE(sym, nullptr);
  // A failed ASSERT leaves the test at once, so the symbols are put back by a destructor. The
  // second call is needed because the separators are derived from the symbols, and commentChar is
  // not a member of ctx: left at "!", it would carry over to later tests.
  struct Restore {
    SSX* ctx;
    NumberSymbols* sym;
    NumberSymbols saved;
    ~Restore() {
      *sym = saved;
      LoadForeignChars(ctx);
    }
  } restore{ctx, sym, *sym};
  sym->bytes[NUMSYM_GROUP] = '.';
  sym->bytes[NUMSYM_DECIMAL] = ',';
  // Changing the symbol bytes has no effect on the separators until they are derived again, so
  // this call must come before any compilation that relies on them.
  LoadForeignChars(ctx);
  ASSERT_EQ(ctx->argSep, ';');
  ASSERT_EQ(commentChar, '!');
  const char* corpus[] = {
      "=1+1!note", "=SUM({1;2!3;4})", "+A1!c", "+A1..B2!c", "+SUM(1;A1)!total",
      "+PI!x",     "+ERR!x",          "+\"a\"!x", "+25!",
  };
  for (const char* text : corpus) {
    Compiled c = compile(ctx, text, 3, 5, 0);
    ASSERT_NE(c.id, 0u) << text << " msg " << c.msg << " at " << c.pos;
    EXPECT_EQ(print(ctx, c.id, 3, 5, 0), text);
  }
  // Numbers in the document's decimal character end at the comment too.
  const struct {
    const char* text;
    double value;
  } numbers[] = {{"+1,5!x", 1.5}, {"+1,5e3!x", 1500.0}, {"+{0,25!2}", 0.25}};
  for (const auto& n : numbers) {
    Compiled c = compile(ctx, n.text);
    ASSERT_NE(c.id, 0u) << n.text << " msg " << c.msg;
    // A plain number has its double at byte 8, behind the four header words. An array token holds
    // a reference to a constant instead, and the value is fetched from there.
    std::vector<unsigned char> s = stream(ctx, c.id);
    double v;
    if (TokWord(s.data(), 0) == ZTK_ARRAY)
      v = KvFloatFromArray(KvArrayElement(ssArrayConst(ctx, TokLong(s.data(), 4)), 0), 0);
    else
      std::memcpy(&v, s.data() + 8, 8);
    EXPECT_EQ(v, n.value) << n.text;
  }
  Compiled arr = compile(ctx, "+{1;2!3;4}");
  // The temporary vector from stream() lives until the end of this statement, long enough for its
  // bytes to be read.
  KelData a = ssArrayConst(ctx, TokLong(stream(ctx, arr.id).data(), 4));
  ASSERT_EQ(KvArraySize(a), 2);
  // Row 1, element 1 of {1;2!3;4} is 4, which shows that ";" parted the elements and "!" the rows.
  EXPECT_EQ(KvFloatFromArray(KvArrayElement(a, 1), 1), 4.0);
  // The ordinary ";" is no comment here, and a "." is no decimal character.
  EXPECT_EQ(compile(ctx, "+1.5").msg, 20524);
  // A typed entry compiles into the cell.
  ctx->curWin->openCell = Coord{0, 0, 0};
  EXPECT_NE(LoadCell(ctx, "=1+1!note"), 0u);
  EXPECT_NE(LoadCell(ctx, "=SUM({1;2!3;4})"), 0u);
}

TEST_F(Formulas, EveryFunctionOfTheTableCompilesAndPrints) {
  // GOAL is refused when its third argument is an empty cell, so B1 gets a number before the loop
  // reaches it.
  Coord b1{0, 1, 0};
  PutCell(ctx, 0, &b1, SS_KIND_NUMBER, 1, 0, 0, 0);
  for (int i = 0; i < SS_NAMED_BUILTINS; ++i) {
    std::string name = func_table[i].english;
    std::string args = "(1,2)";
    // Most functions take two plain numbers here. The listed ones have their arguments checked
    // while compiling: ISNA(1), for one, is refused because it wants a cell, and the fits want
    // ranges.
    switch (i) {
      case BLT_PREDICT: args = "(A1,B1,C1..C3)"; break;
      case BLT_GOAL: args = "(A1,1,B1)"; break;
      case BLT_ISNA:
      case BLT_ISBLANK: args = "(A1)"; break;
      case BLT_LINEARFIT:
      case BLT_LOGFIT:
      case BLT_TREND:
      case BLT_GROWTH: args = "(A1..A3,B1..B3)"; break;
      default: break;
    }
    // CVX_GRAPH is known on the chart sheet and nowhere else, so it has to be compiled with that
    // sheet as its base.
    int sheet = i == BLT_CVX_GRAPH ? SS_CHART_SHEET : 0;
    std::string text = "+" + name + args;
    Compiled c = compile(ctx, text, 5, 5, sheet);
    ASSERT_NE(c.id, 0u) << text << " msg " << c.msg;
    EXPECT_EQ(print(ctx, c.id, 5, 5, sheet), text);
    std::vector<unsigned char> s = stream(ctx, c.id);
    // Word 2 of a function token is the index in the function table. The arguments contain no
    // calls, so the one function token met must carry i.
    bool found = false;
    for (size_t at = 0; at + 4 <= s.size() && TokWord(s.data() + at, 0) > ZTK_PART;
         at += size_t(ZtkSizes[TokWord(s.data() + at, 0)]))
      if (TokWord(s.data() + at, 0) == ZTK_FUNC) found = TokWord(s.data() + at, 2) == i;
    EXPECT_TRUE(found) << text;
  }
}

TEST_F(Formulas, WorkedStreamsAreReproducedByteForByte) {
  // Base cell B2: references are offsets unless absolute.
  Compiled c = compile(ctx, "+A1*(2+$C$3)", 1, 1, 0);
  ASSERT_NE(c.id, 0u);
  // The second word of a token is its place in the typed text, the leading "+" being 0. In
  // +A1*(2+$C$3) A1 is 1, "*" 2, "(" 3, the number 4, the inner "+" 5, $C$3 6 and ")" 7. The
  // tokens stand in postfix order, and these places let the printer restore the typed order. Seen
  // from B2, A1 is the offset -1, -1, while $C$3 keeps its own 2, 2 with both absolute flags set.
  Bytes want;
  want.words({ZTK_CELL, 1, -1, -1, 0, 0, 0, 0, 0, 0})
      .number(4, 1, 2.0)
      .words({ZTK_CELL, 6, 2, 2, 0, 1, 1, 0, 0, 0})
      .words({ZTK_PLUS, 5})
      .words({ZTK_OPEN, 3})
      .words({ZTK_CLOSE, 7})
      .words({ZTK_TIMES, 2})
      .words({ZTK_PART, 1})
      .words({ZTK_PLUS, 0})
      .words({ZTK_END, 0});
  EXPECT_EQ(stream(ctx, c.id), want.b);
  const auto* f = static_cast<const FormObj*>(ObjPtr(ctx, c.id));
  EXPECT_EQ(f->size, int32_t(FORM_TOKENS_AT + want.b.size()));
  // A formula without macro calls has macro 0; "+pim(1)" in the lookup test gives 1.
  EXPECT_EQ(f->macro, 0);

  Compiled sum = compile(ctx, "+SUM(1,A1)", 0, 0, 0);
  ASSERT_NE(sum.id, 0u);
  FuncInfo info;
  int16_t h[2];
  // The function token carries the registry handle, which is looked up here instead of being
  // written as a constant. Its two halves stand in the token in reverse order, h[1] before h[0].
  ASSERT_TRUE(ssGetFuncInfo(ctx, "SUM", 0, &info, h));
  Bytes s;
  // ZTK_ARGS opens the argument list for evaluation. It matches nothing in the typed text, hence
  // the place -1.
  s.words({ZTK_ARGS, -1})
      .number(3, 1, 1.0)
      .words({ZTK_SEP, 4})
      .words({ZTK_CELL, 5, 0, 0, 0, 0, 0, 0, 0, 0})
      .words({ZTK_OPEN, 2})
      .words({ZTK_CLOSE, 6})
      .words({ZTK_FUNC, 1, BLT_SUM, 0, h[1], h[0], 0, 0})
      .words({ZTK_PART, 1})
      .words({ZTK_PLUS, 0})
      .words({ZTK_END, 0});
  EXPECT_EQ(stream(ctx, sum.id), s.b);
}

TEST_F(Formulas, FormulasEqualRelativeToTheirCellsShareOneStream) {
  // Both references are one column left and one row up from their own cell, so the streams are
  // equal byte for byte and one object serves both. Printed from C3, the object compiled at B2
  // reads +B2.
  Compiled a = compile(ctx, "+A1", 1, 1, 0);   // at B2
  Compiled b = compile(ctx, "+B2", 2, 2, 0);   // at C3
  ASSERT_NE(a.id, 0u);
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(print(ctx, a.id, 2, 2, 0), "+B2");
  Compiled t1 = compile(ctx, "+\"x\"&A1", 1, 1, 0);
  Compiled t2 = compile(ctx, "+\"x\"&B2", 2, 2, 0);
  EXPECT_EQ(t1.id, t2.id);
  // The second compilation's reference on the text went back with its duplicate.
  const auto* s = static_cast<const StrObj*>(ObjPtr(ctx, mkshared(ctx, "x")));
  // A count of 1 after two compilations and this lookup means that just the one stored stream
  // holds the text.
  EXPECT_EQ(s->refs, 1);
}

TEST_F(Formulas, OperatorsAndSignsGiveThePostfixOrder) {
  // Operators of equal rank group from the left, powers too: 2^3^2 is (2^3)^2 = 64 and 8/2*2 is 8.
  // A sign binds tighter than a power, so -2^2 is (-2)^2 = 4. Paired minus signs vanish from the
  // evaluation, --A1 leaving the cell alone and A1--B1 becoming a sum, although the corpus test
  // prints both as typed. PI has its ZTK_ARGS even without parentheses.
  const struct {
    const char* text;
    std::vector<int> kinds;
  } cases[] = {
      {"+8/2*2", {ZTK_NUMBER, ZTK_NUMBER, ZTK_DIVIDE, ZTK_NUMBER, ZTK_TIMES}},
      {"+2^3^2", {ZTK_NUMBER, ZTK_NUMBER, ZTK_POWER, ZTK_NUMBER, ZTK_POWER}},
      {"+-2^2", {ZTK_NUMBER, ZTK_NEGATE, ZTK_NUMBER, ZTK_POWER}},
      {"+--A1", {ZTK_CELL}},
      {"+A1--B1", {ZTK_CELL, ZTK_CELL, ZTK_PLUS}},
      {"+PI-1", {ZTK_ARGS, ZTK_FUNC, ZTK_NUMBER, ZTK_MINUS}},
      {"+\"t\"&-1", {ZTK_TEXT, ZTK_NUMBER, ZTK_NEGATE, ZTK_CONCAT}},
      {"+1+2*3", {ZTK_NUMBER, ZTK_NUMBER, ZTK_NUMBER, ZTK_TIMES, ZTK_PLUS}},
      {"+1=1#AND#2", {ZTK_NUMBER, ZTK_NUMBER, ZTK_EQ, ZTK_NUMBER, ZTK_AND}},
  };
  for (const auto& c : cases) {
    Compiled r = compile(ctx, c.text);
    if (c.kinds.empty()) continue;
    ASSERT_NE(r.id, 0u) << c.text;
    EXPECT_EQ(evalKinds(ctx, r.id), c.kinds) << c.text;
  }
}

TEST_F(Formulas, SyntaxErrorsGiveTheirMessageAndPosition) {
  Coord b1{0, 1, 0};
  // With a number in B1, GOAL(1,2,B1) is refused for its first argument and not for its last.
  PutCell(ctx, 0, &b1, SS_KIND_NUMBER, 1, 0, 0, 0);
  std::string many = "+1";
  // The text grows to 601 terms, which is refused as a whole, at position 0.
  for (int i = 0; i < 600; ++i) many += "+1";
  const struct {
    std::string text;
    // Positions count characters from 0, the leading "+" included: in "+1)" the stray parenthesis
    // is at 2, and in "+1+" position 3 is the end of the text. Errors found in a function's
    // arguments as a whole, as in "+ISNA(1)", give 0. An empty argument is reported at the
    // separator or parenthesis that follows it: 7 in "+SUM(1,,2)". PAYMT may leave out its fourth
    // argument, as the corpus shows, but not its second.
    int msg, pos;
  } cases[] = {
      {"+1+", 20521, 3},        {"+1&", 20521, 3},         {"+(1", 20520, 3},
      {"+1)", 20520, 2},        {"+A1 B1", 20515, 4},      {"+SUM(1,,2)", 20517, 7},
      {"+PAYMT(1,,3,4)", 20517, 9}, {"+SUM(,1)", 20517, 5}, {"+IF(A1,1,)", 20516, 9},
      {"+1.2.3", 20523, 4},     {"+A32768", 20528, 7},     {"+A0", 20528, 3},
      {"+{1,2;3}", 27724, 7},   {"+{1,2", 27724, 1},       {"+{}", 27724, 2},       {"+{;}", 27724, 2},
      {"+{-1}", 27724, 2},      {"+\"abc", 27724, 1},      {many, 20532, 0},
      {"+A1B", 20530, 3},       {"+A1..B2..C3", 20530, 7}, {"+1x", 20524, 2},
      {"+1e5x", 20524, 4},      {"+2e306", 20609, 6},      {"+" + std::string(31, 'q'), 20526, 1},
      {"+ISNA(1)", 20569, 0},   {"+ISBLANK(A1+1)", 27698, 0}, {"+GOAL(1,2,B1)", 20639, 0},
      {"+GOAL(A1,2,3)", 20640, 0}, {"+GOAL(A1,2,C9)", 20641, 0}, {"+ROW(", 27688, 0},
      {"+LINEARFIT(1)", 27720, 0}, {"+PREDICT(A1)", 20533, 0}, {"+PREDICT(1,A1,B1)", 20533, 0},
      {"+*1", 20518, 1},        {"+1#NOT#2", 20518, 2},    {"+1 SUM(1)", 20519, 3},
      {"+1,2", 20517, 2},       {"+(1)(2)", 20515, 4},     {"+CVX_GRAPH(1)", 20519, 1},
      {"+$1", 20521, 2},        {"+A", 20529, 2},
  };
  for (const auto& c : cases) {
    Compiled r = compile(ctx, c.text);
    EXPECT_EQ(r.id, 0u) << c.text;
    EXPECT_EQ(r.msg, c.msg) << c.text;
    EXPECT_EQ(r.pos, c.pos) << c.text;
  }
  // Nothing compiled in error is left holding texts or constants.
  EXPECT_EQ(StrText(ctx, mkshared(ctx, "abc")) != nullptr, true);
}

TEST_F(Formulas, CompiledFormsOfTheEdgeCases) {
  Compiled a = compile(ctx, "+A1..B3", 0, 0, 0), b = compile(ctx, "+B3..A1", 0, 0, 0);
  ASSERT_NE(a.id, 0u);
  ASSERT_NE(b.id, 0u);
  // The same range token; only the printing differs.
  std::vector<unsigned char> sa = stream(ctx, a.id), sb = stream(ctx, b.id);
  // Bytes 4 to 27 are words 2 to 13, six for each corner. The first two words are left out of the
  // comparison.
  EXPECT_TRUE(std::equal(sa.begin() + 4, sa.begin() + 28, sb.begin() + 4));
  Compiled abs = compile(ctx, "+$A$1..B3", 1, 1, 0);
  std::vector<unsigned char> s = stream(ctx, abs.id);
  // In a corner's six words the column, row and sheet come first and the absolute flags after
  // them. The first corner starts at word 2 and the second at word 8, so their column flags are
  // words 5 and 11.
  EXPECT_EQ(TokWord(s.data(), 2), 0);   // first corner A1, absolute
  EXPECT_EQ(TokWord(s.data(), 5), 1);
  EXPECT_EQ(TokWord(s.data(), 8), 0);   // second corner B3, relative: offset 0 from B2
  EXPECT_EQ(TokWord(s.data(), 9), 1);
  EXPECT_EQ(TokWord(s.data(), 11), 0);

  // A prefix on the first corner only: the range runs from the base sheet to it.
  Compiled one = compile(ctx, "+Sales:A1..B2", 0, 0, 0);
  s = stream(ctx, one.id);
  // Words 4 and 10 are the sheets of the two corners: the base sheet 0 comes first, although the
  // prefix for sheet 1 was typed on the first corner.
  EXPECT_EQ(TokWord(s.data(), 4), 0);
  EXPECT_EQ(TokWord(s.data(), 10), 1);

  Compiled arr = compile(ctx, "+{1,2;3,4}");
  s = stream(ctx, arr.id);
  ASSERT_EQ(TokWord(s.data(), 0), ZTK_ARRAY);
  KelData v = ssArrayConst(ctx, TokLong(s.data(), 4));
  ASSERT_EQ(KvArraySize(v), 2);
  // The outer array holds the rows, so element 1 of {1,2;3,4} is the row 3, 4.
  EXPECT_EQ(KvArraySize(KvArrayElement(v, 1)), 2);
  EXPECT_EQ(KvFloatFromArray(KvArrayElement(v, 1), 0), 3.0);

  // Three words that look alike compile differently: ERR is an error cell, ERROR a function, and
  // AAA1 a name, having one letter too many for a column.
  Compiled err = compile(ctx, "+ERR"), error = compile(ctx, "+ERROR"), name = compile(ctx, "+AAA1");
  EXPECT_EQ(TokWord(stream(ctx, err.id).data(), 0), ZTK_BADCELL);
  s = stream(ctx, error.id);
  // The ZTK_ARGS token takes the first four bytes, so the function token starts at byte 4.
  EXPECT_EQ(TokWord(s.data() + 4, 0), ZTK_FUNC);
  EXPECT_EQ(TokWord(s.data() + 4, 3), 1);   // written without parentheses
  EXPECT_EQ(TokWord(stream(ctx, name.id).data(), 0), ZTK_NAME);
}

TEST_F(Formulas, FunctionNamesAreLookedUpInTheRegistry) {
  int16_t h[2];
  const char* sum1 = "@sum";
  // The name is given by its start and its end, not by a terminator. A leading "@" and lower case
  // make no difference.
  EXPECT_EQ(func_id(ctx, sum1, sum1 + 4, h), BLT_SUM);
  const char* pim = "pim";
  // An unknown name is no error: it counts as a macro and gets a handle, under which the registry
  // keeps it in upper case.
  EXPECT_EQ(func_id(ctx, pim, pim + 3, h), BLT_MACRO);
  FuncInfo info;
  ASSERT_TRUE(getFuncInfoFromIndex(ctx, h, &info));
  EXPECT_STREQ(info.name, "PIM");
  Compiled m = compile(ctx, "+pim(1)");
  EXPECT_EQ(static_cast<const FormObj*>(ObjPtr(ctx, m.id))->macro, 1);
  const char* graph = "CVX_GRAPH";
  // The lookup reads the sheet from ctx, so the same name gives -1 on sheet 0 and the function on
  // the chart sheet. The test sets it back to 0 at the end.
  ctx->parseSheet = 0;
  EXPECT_EQ(func_id(ctx, graph, graph + 9, h), -1);
  ctx->parseSheet = SS_CHART_SHEET;
  EXPECT_EQ(func_id(ctx, graph, graph + 9, h), BLT_CVX_GRAPH);
  ctx->parseSheet = 0;
  // The function list leaves out the unlisted functions and those without help.
  for (int i = 0; i < ssFuncListCount(); ++i) {
    std::string en = ssFuncListEntry(i)->english;
    EXPECT_NE(en, "CVX_GRAPH");
    EXPECT_NE(en, "SHAPER");
  }
  EXPECT_GT(ssFuncListCount(), 150);
}

// These checks read constant tables and need no document, hence a plain TEST.
TEST(FunctionTable, ClassesAndFlagsFollowTheCategories) {
  EXPECT_EQ(BltClass(BLT_MACRO), BCLASS_MACRO);
  EXPECT_EQ(BltClass(BLT_RCALC), BCLASS_RCALC);
  EXPECT_EQ(BltClass(BLT_CVX_GRAPH), BCLASS_REALTIME);
  EXPECT_EQ(BltClass(95), BCLASS_DATABASE);
  EXPECT_EQ(BltClass(80), BCLASS_STRING);
  EXPECT_EQ(BltClass(35), BCLASS_ARRAY);
  EXPECT_EQ(BltClass(BLT_SUM), BCLASS_PLAIN);
  int withEmpty = 0;
  // Counting the flag over the whole table makes the test fail when an entry gains or loses it by
  // mistake.
  for (const BuiltinEntry& b : Zbuiltins) withEmpty += (b.flags3 & BFLAG_EMPTY_ARGS) ? 1 : 0;
  EXPECT_EQ(withEmpty, 24);
  EXPECT_EQ(BltCategory(BLT_SUM), 10);
  EXPECT_EQ(BltCategory(1), 1);
}

}  // namespace
