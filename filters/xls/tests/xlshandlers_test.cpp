// The Excel filter's record handlers, tables and token walker on record bodies made
// by the test, with a callback table of the test's own that records the reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "lotstack.h"
#include "xlsdraw.h"
#include "xlsdump.h"
#include "xlsref.h"
#include "xlsstate.h"

namespace {

std::vector<std::string> errors, logs;
int formulaAnswer = 2;
int objectAnswer = 1;
void unknownObject(int* action) { *action = objectAnswer; }

void reportError(int code, const char* text) { errors.push_back(std::to_string(code) + " " + text); }
void logString(const char* text) { logs.push_back(text); }
void unknownFormula(const char*, int* action, char** substitute) {
  *action = formulaAnswer;
  *substitute = formulaAnswer == 2 ? strdup("a substitute longer than the buffer it lands in") : nullptr;
}

void bindHost() {
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
  table[0].func = reinterpret_cast<OleGenericFunc>(&reportError);
  table[2].func = reinterpret_cast<OleGenericFunc>(&logString);
  table[4].func = reinterpret_cast<OleGenericFunc>(&unknownObject);
  table[5].func = reinterpret_cast<OleGenericFunc>(&unknownFormula);
  LoadOleExportFuncsC(table);
}

// A state as the entry makes it, writing its dump into memory.
struct Book {
  XlsFilterState st;
  char* buffer = nullptr;
  size_t size = 0;
  explicit Book(bool biff8 = true) {
    bindHost();
    errors.clear();
    logs.clear();
    init_globals(&st);
    XLSInitStructs(&st);
    Init_PTG_LEN(&st);
    Init_FNDEFXLS(&st);
    st.biff5 = 1;
    st.biff8 = biff8;
    st.sheet = 0;
    st.out = open_memstream(&buffer, &size);
  }
  ~Book() {
    std::fclose(st.out);
    std::free(buffer);
  }
  // One font and cell formats aligned at the bottom, as most workbooks give them.
  void plainFormats(size_t count) {
    st.fonts.push_back(XlsFontEntry{200, 0, 0x7FFF, 400, 0, 0, "Sans"});
    st.cellFormats.resize(count);
    for (XlsCellFormat& f : st.cellFormats) f.valign = 2;
  }
  // The dump so far after the colour map and typeface table.
  std::string cells() {
    std::fflush(st.out);
    std::string all(buffer, size);
    const size_t end = all.find("END TYPEFACE TABLE\n");
    return end == std::string::npos ? all : all.substr(end + 19);
  }
};

std::vector<unsigned char> le(std::initializer_list<int> words) {
  std::vector<unsigned char> out;
  for (int w : words) {
    out.push_back(uint8_t(w));
    out.push_back(uint8_t(w >> 8));
  }
  return out;
}
void append(std::vector<unsigned char>& v, const std::vector<unsigned char>& more) {
  v.insert(v.end(), more.begin(), more.end());
}
std::vector<unsigned char> ieee(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  std::vector<unsigned char> out;
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(bits >> (8 * i)));
  return out;
}

TEST(XlsTables, RecordsFunctionsTokensAndMaps) {
  Book b;
  const struct {
    int raw, reduced;
  } numbers[] = {{0x0809, 0x09}, {0x0009, 0x09}, {0x0208, 0x08}, {0x027E, 0x7E}, {0x0406, 0x06}, {0x0443, 0x43},
                 {0x0601, 0x0401}, {0x003C, 0x3C}};
  for (const auto& n : numbers) EXPECT_EQ(XlsReduceRecord(n.raw), n.reduced) << std::hex << n.raw;
  const auto& r = b.st.records;
  EXPECT_EQ(r[0x43].biff8, nullptr);
  EXPECT_EQ(r[0x43].biff5, nullptr);
  EXPECT_STREQ(r[0x43].name, "XF_4");
  EXPECT_EQ(r[0xE0].biff8, xls_8_XF);
  EXPECT_EQ(r[0xE0].biff5, xls_5_XF);
  EXPECT_STREQ(r[0x21].progress, "Processing Cells...");
  EXPECT_EQ(r[0x21].biff8, nullptr);
  EXPECT_EQ(r[0xBC].biff8, nullptr);
  EXPECT_STREQ(r[0x1BD].name, "unused");
  EXPECT_EQ(r[0xD6].biff5, xls_LABEL);
  XlsFnDef f;
  FNDEFXLS_LOOKUP(255, &f, &b.st);
  EXPECT_STREQ(f.name, "");
  FNDEFXLS_LOOKUP(14, &f, &b.st);
  EXPECT_EQ(f.support, 0u);
  FNDEFXLS_LOOKUP(26, &f, &b.st);
  EXPECT_EQ(f.support, 0u);
  FNDEFXLS_LOOKUP(216, &f, &b.st);
  EXPECT_EQ(f.support, 12u);
  FNDEFXLS_LOOKUP(5, &f, &b.st);
  EXPECT_STREQ(f.name, "AVG");
  EXPECT_EQ(f.args, -1);
  int16_t l5, l8;
  for (int code : {0x17, 0x26}) {
    PTG_LEN(code, &l5, &l8, &b.st);
    EXPECT_EQ(l5, -1);
    EXPECT_EQ(l8, -1);
  }
  PTG_LEN(0x3B, &l5, &l8, &b.st);
  EXPECT_EQ(l5, 20);
  EXPECT_EQ(l8, 10);
  EXPECT_EQ(XlsIsKvAddIn("PRICE"), 1);
  EXPECT_EQ(XlsIsKvAddIn("price"), 0);
  EXPECT_EQ(XLSToKvAlign(2), 3);
  EXPECT_EQ(XLSToKvAlign(3), 2);
  EXPECT_EQ(Xls_8_ToKvPatternMap(18), 2);
  EXPECT_EQ(Xls_8_ToKvPatternMap(19), 0);
  EXPECT_EQ(XlsToKvLineStyleMap(5), 3);
  EXPECT_EQ(b.st.typefaces.front(), "Avant Garde");
}

// A cell's number is written as printf's "%.15g" writes it, for whole numbers,
// short and long fractions, both exponent forms, the edges of 1e15 and -0.
TEST(XlsFormats, NumberTextIsPrintfsFifteenDigits) {
  std::vector<double> values = {0, -0.0, 1, -7, 1000000, 123456789012345, 999999999999999, 1e15, 1e15 + 0.5,
                                -1e15, 0.1 + 0.2, 1.0 / 3, 2.675, 1e-5, 1.5e-7, 0.0001, 123456.125, 1e300,
                                -2.5e-300, 5e-324, 1234567.5, 0.30000000000000004, 4503599627370495.5};
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    double v;
    std::memcpy(&v, &x, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
    values.push_back(double(x % 100000000) / 100.0 * (i % 2 ? 1 : -1));
  }
  for (double v : values) {
    char want[40];
    std::snprintf(want, sizeof want, "%.15g", v);
    ASSERT_EQ(XlsNumberText(v), want) << v;
  }
  // Except where fifteen digits round past the largest double: those read back.
  for (double v : {DBL_MAX, -DBL_MAX, std::nextafter(DBL_MAX, 0.0)}) {
    EXPECT_EQ(std::strtod(XlsNumberText(v).c_str(), nullptr), v) << XlsNumberText(v);
  }
  EXPECT_EQ(XlsNumberText(1.7976931348623e308), "1.7976931348623e+308");
}

TEST(XlsFormats, NumberFormatClassification) {
  Book b;
  const struct {
    const char* format;
    const char* style;
  } cases[] = {{"General", "Gf"},  {"@", "Gf"},        {"0", "F0"},          {"0.00", "F2"},
               {"0%", "P0"},       {"#,##0.00", "CO2"}, {"$#,##0_);($#,##0)", "C0"}, {"0.00E+00", "S2"},
               {"m/d/yy", "D4"},   {"d-mmm-yy", "D3"}, {"mm:ss", "D1"},      {"[h]:mm:ss", "Gf"},
               {"h:mm:ss", "T2"},  {"h:mm", "T3"},     {"h:mm AM/PM", "T0"}, {"yyyy\\-mm\\-dd", "D6"}};
  for (const auto& c : cases) {
    b.st.formatStrings.assign(1, c.format);
    b.st.formatIndexes.assign(1, 164);
    XlsCellFormat f;
    f.format = 164;
    f.valign = 2;
    std::string out;
    Xls_Style(f, 0, &out, nullptr, &b.st);
    EXPECT_EQ(out, c.style) << c.format;
  }
  // A number no FORMAT record named falls back to the record's position.
  b.st.formatIndexes.assign(1, 200);
  b.st.formatStrings.assign(9, "0.0");
  XlsCellFormat f;
  f.format = 164;
  f.valign = 2;
  std::string out;
  Xls_Style(f, 0, &out, nullptr, &b.st);
  EXPECT_EQ(out, "F1");
  // A text cell has no decimals; vertical marks only in BIFF8.
  f.halign = 3;
  f.valign = 0;
  out.clear();
  Xls_Style(f, 1, &out, nullptr, &b.st);
  EXPECT_EQ(out, "',3,VT");
  b.st.biff8 = 0;
  out.clear();
  Xls_Style(f, 1, &out, nullptr, &b.st);
  EXPECT_EQ(out, "',3");
}

TEST(XlsFormats, StyleTextOfProtectedBiff8Cell) {
  Book b;
  b.st.paletteSize = 56;
  b.st.sheetProtected = 1;
  XlsFontEntry font;
  font.height = 200;
  font.weight = 700;
  font.color = 0x7FFF;
  font.name = "Avant Garde";
  b.st.fonts.push_back(font);
  // XF: font 0, format 2 ("0.00"), locked, right aligned at the bottom, thin top
  // border of automatic colour, the borders-given bit.
  std::vector<unsigned char> xf = le({0, 2, 1, 3 | (2 << 4), 0x2000, 1 << 8, 0, 0x40, 0, 0x40 | (0x41 << 7)});
  xls_8_XF(xf.data(), int(xf.size()), &b.st);
  std::string out;
  XlsDumpStyle(0, 0, &out, 0, 0, nullptr, &b.st);
  EXPECT_EQ(out, "P (F2,2|B,TF0,P10,|T1FG0) ");
  b.st.sheetProtected = 0;
  XlsDumpStyle(0, 0, &out, 0, 0, nullptr, &b.st);
  EXPECT_EQ(out.substr(0, 2), "(F");
  // Font index 5 is the fifth entry.
  for (int i = 1; i < 6; ++i) b.st.fonts.push_back(XlsFontEntry{uint16_t(20 * i), 0, 0, 0, 0, 0, "f"});
  XlsFontEntry got;
  ASSERT_TRUE(XlsGetCellFont(5, &got, &b.st));
  EXPECT_EQ(got.height, 80);
}

TEST(XlsFormats, PatternsAndFontColours) {
  Book b(false);
  // BIFF5 XF with foreground 0x41 and a pattern mapped to 8: no pattern, no colour.
  std::vector<unsigned char> xf = le({0, 0, 0, 0, 0x41 | (0x41 << 7), 1, 0, 0});
  xls_5_XF(xf.data(), int(xf.size()), &b.st);
  EXPECT_EQ(b.st.cellFormats[0].pattern, 0);
  EXPECT_EQ(b.st.cellFormats[0].patternFg, 111);
  // Excel's pattern 0: all zero, a background other than 1 is kept.
  xf = le({0, 0, 0, 0, 0x0A | (0x0C << 7), 0, 0, 0});
  xls_5_XF(xf.data(), int(xf.size()), &b.st);
  EXPECT_EQ(b.st.cellFormats[1].pattern, 0);
  EXPECT_EQ(b.st.cellFormats[1].patternFg, 0);
  EXPECT_EQ(b.st.cellFormats[1].patternBg, 12);
  // FONT colours before any colour map: 10 kept, 5 lowered in 16 bits.
  Book c(false);
  for (int color : {10, 5}) {
    std::vector<unsigned char> font = le({200, 0, color, 400, 0, 0, 0});
    font.push_back(5);
    for (char ch : std::string("Arial")) font.push_back(uint8_t(ch));
    xls_5_FONT(font.data(), int(font.size()), &c.st);
  }
  EXPECT_EQ(c.st.fonts[0].color, 10);
  EXPECT_EQ(c.st.fonts[1].color, 65533);
  EXPECT_EQ(c.st.typefaces.size(), 2u);
}

TEST(XlsColours, NamesCmykAndMapping) {
  Book b;
  const struct {
    int r, g, bl;
    const char* name;
  } names[] = {{0, 0, 0, "Black"},     {0, 0, 0, "Black 1"},       {255, 255, 255, "White"},
               {255, 0, 0, "Red"},     {128, 0, 0, "Dark Red"},    {0, 255, 255, "Cyan"},
               {128, 128, 128, "Gray"}, {192, 192, 192, "Yellow"}, {0, 0, 128, "Dark Blue"}};
  for (const auto& n : names) {
    std::string name;
    GetUniqueColor(n.r, n.g, n.bl, &name, &b.st);
    EXPECT_EQ(name, n.name);
  }
  int c, m, y, k;
  XLSRGBtoCMYK(255, 0, 0, &c, &m, &y, &k);
  EXPECT_EQ((std::vector<int>{c, m, y, k}), (std::vector<int>{0, 255, 255, 0}));
  XLSRGBtoCMYK(128, 128, 128, &c, &m, &y, &k);
  EXPECT_EQ((std::vector<int>{c, m, y, k}), (std::vector<int>{0, 0, 0, 127}));
  EXPECT_EQ(XlsToKvColor(111, &b.st), 0);
  EXPECT_EQ(XlsToKvColor(10, &b.st), 2);
  b.st.biff8 = 0;
  EXPECT_EQ(XlsToKvColor(111, &b.st), 111);
}

TEST(XlsColours, OneMapPerWorkbook) {
  Book b;
  std::vector<unsigned char> blank = le({0, 0, 0});
  xls_BLANK(blank.data(), 6, &b.st);
  EXPECT_EQ(b.st.paletteSize, 56);
  std::vector<unsigned char> palette = le({1});
  append(palette, {255, 0, 0, 0});
  EXPECT_EQ(xls_PALETTE(palette.data(), int(palette.size()), &b.st), 1);
  std::fflush(b.st.out);
  const std::string all(b.buffer, b.size);
  EXPECT_EQ(all.find("COLORMAP\nBlack 0 0 0 0 255 0\nWhite"), 0u);
  EXPECT_EQ(all.find("\nCOLORMAP"), std::string::npos);
  // A workbook palette first: its count is cut to the colours the body holds.
  Book p;
  palette = le({3});
  append(palette, {255, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(xls_PALETTE(palette.data(), int(palette.size()), &p.st), 0);
  EXPECT_EQ(p.st.paletteSize, 2);
  std::fflush(p.st.out);
  EXPECT_EQ(std::string(p.buffer, p.size), "COLORMAP\nRed 0 0 255 255 0 0\nBlack 0 0 0 0 255 0\nEND COLORMAP\n");
  EXPECT_EQ(p.st.blackIndex, 1);
}

TEST(XlsCells, CellLines) {
  Book b;
  b.st.formatStrings.assign(1, "m/d/yy");
  b.st.formatIndexes.assign(1, 164);
  b.plainFormats(2);
  b.st.cellFormats[1].format = 164;
  std::vector<unsigned char> number = le({2, 1, 1});
  append(number, ieee(60));
  xls_NUMBER(number.data(), int(number.size()), &b.st);
  b.st.date1904 = 1;
  xls_NUMBER(number.data(), int(number.size()), &b.st);
  number = le({2, 1, 1});
  append(number, ieee(0));
  xls_NUMBER(number.data(), int(number.size()), &b.st);
  b.st.date1904 = 0;
  std::vector<unsigned char> boolean = le({0, 0, 0, 1});
  xls_BOOLERR(boolean.data(), 8, &b.st);
  std::vector<unsigned char> error = le({0, 1, 0, 0x0107});
  xls_BOOLERR(error.data(), 8, &b.st);
  error = le({0, 2, 0, 0x012A});
  xls_BOOLERR(error.data(), 8, &b.st);
  std::vector<unsigned char> mulrk = le({3, 2, 0, 2, 0});
  mulrk.resize(4);
  for (int v : {1, 2, 3}) {
    append(mulrk, le({0}));
    append(mulrk, le({(v << 2) | 2, 0}));
  }
  append(mulrk, le({4}));
  xls_5_MULRK(mulrk.data(), int(mulrk.size()), &b.st);
  std::vector<unsigned char> mulblank = le({4, 5, 0, 0, 3});
  xls_5_MULBLANK(mulblank.data(), int(mulblank.size()), &b.st);
  std::vector<unsigned char> label = le({5, 0, 0, 0});
  xls_LABEL(label.data(), int(label.size()), &b.st);
  EXPECT_EQ(b.cells(),
            "(D4|P10,|) A!B3: 59\n"
            "(D4|P10,|) A!B3: 1521\n"
            "(D4|P10,|) A!B3: 1461\n"
            "(B0|P10,|) A!A1: 1\n"
            "('|P10,|) A!B1; ERR#DIV/0  =XLERR(7)\n"
            "('|P10,|) A!C1: NA\n"
            "(Gf|P10,|) A!C4: 1\n"
            "(Gf|P10,|) A!D4: 2\n"
            "(Gf|P10,|) A!E4: 3\n"
            "('|P10,|) A!A6: \n");
}

// A FORMULA body at A1 with the result bytes and the tokens given.
std::vector<unsigned char> formula(std::vector<unsigned char> result, std::vector<unsigned char> tokens) {
  std::vector<unsigned char> body = le({0, 0, 0});
  append(body, result);
  append(body, le({0, 0, 0, int(tokens.size())}));
  append(body, tokens);
  return body;
}

TEST(XlsCells, FormulaLines) {
  Book b;
  b.plainFormats(1);
  b.st.formulaId = 777;  // differs from whatever formula id this process wrote last
  const std::vector<unsigned char> plus = {0x24, 0, 0, 0, 0xC0, 0x1E, 1, 0, 0x03};
  auto f = formula(ieee(3), plus);
  xls_5_FORMULA(f.data(), int(f.size()), &b.st);
  xls_5_FORMULA(f.data(), int(f.size()), &b.st);
  b.st.formulaId = 778;
  xls_5_FORMULA(f.data(), int(f.size()), &b.st);
  // No value kind 3; a boolean result; a formula that cannot be translated.
  f = formula({3, 0, 0, 0, 0, 0, 0xFF, 0xFF}, plus);
  xls_5_FORMULA(f.data(), int(f.size()), &b.st);
  f = formula({1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, {0x1D, 1});
  xls_5_FORMULA(f.data(), int(f.size()), &b.st);
  f = formula(ieee(7), {0x20, 0, 0, 0, 0, 0, 0, 0});
  xls_5_FORMULA(f.data(), int(f.size()), &b.st);
  const std::string text = b.cells();
  EXPECT_NE(text.find("(Gf|P10,|) A!A1; 3  =A:A1+1\nFormula: 777\n(Gf|P10,|) A!A1; 3  =A:A1+1\n"
                      "(Gf|P10,|) A!A1; 3  =A:A1+1\nFormula: 778\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("(Gf|P10,|) A!A1;   =A:A1+1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("(Bf|P10,|) A!A1; 1  =TRUE()\n"), std::string::npos) << text;
  EXPECT_NE(text.find("('|P10,|) A!A1: Problem in formula:  Value (7)  ={** Array Arguments Unsupported\n  **}\n"),
            std::string::npos)
      << text;
}

TEST(XlsStrings, Biff8StringsAndSharedTable) {
  Book b;
  size_t used = 0;
  // 3 characters 16-bit with 2 runs; 8-bit plain; 8-bit with runs; empty.
  std::vector<unsigned char> s = {3, 0, 9, 2, 0, 'a', 0, 'b', 0, 'c', 0};
  s.resize(s.size() + 8);
  EXPECT_EQ(xls_8_decode_unicode(s.data(), s.size(), &used, &b.st), "abc");
  EXPECT_EQ(used, 19u);
  s = {3, 0, 0, 'x', 'y', 'z'};
  EXPECT_EQ(xls_8_decode_SST_unicode(s.data(), 0, s.size(), &used, &b.st), "xyz");
  EXPECT_EQ(used, 6u);
  s = {3, 0, 8, 2, 0, 'x', 'y', 'z', 0, 0, 0, 0, 0, 0, 0, 0};
  xls_8_decode_SST_unicode(s.data(), 0, s.size(), &used, &b.st);
  EXPECT_EQ(used, 16u);
  s = {0, 0, 0};
  EXPECT_EQ(xls_8_decode_SST_unicode(s.data(), 0, s.size(), &used, &b.st), "");
  EXPECT_EQ(used, 3u);
  // A bullet has no character: "?" and one report for the workbook.
  s = {2, 0, 1, 0x22, 0x20, 0x22, 0x20};
  EXPECT_EQ(xls_8_decode_unicode(s.data(), s.size(), &used, &b.st), "??");
  EXPECT_EQ(errors.size(), 1u);

  // An SST split by a CONTINUE whose options byte switches to 16-bit characters,
  // then a string that starts in the CONTINUE.
  std::vector<unsigned char> sst = {2, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 'a', 'b'};
  b.st.pieceEnds = {uint32_t(sst.size())};
  append(sst, {1, 'c', 0, 'd', 0, 1, 0, 0, 'e'});
  b.st.pieceEnds.push_back(uint32_t(sst.size()));
  xls_8_SST(sst.data(), int(sst.size()), &b.st);
  EXPECT_EQ(b.st.sst, (std::vector<std::string>{"abcd", "e"}));
  // A count past the body: the strings there are kept and the shortage reported.
  errors.clear();
  sst = {9, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 'q', 40, 0, 0, 'r'};
  b.st.pieceEnds = {uint32_t(sst.size())};
  xls_8_SST(sst.data(), int(sst.size()), &b.st);
  EXPECT_EQ(b.st.sst, (std::vector<std::string>{"q"}));
  EXPECT_EQ(errors.size(), 1u);
  // LABELSST of a missing string: an empty cell and a report.
  std::vector<unsigned char> cell = le({0, 0, 0, 7, 0});
  xls_8_LABELSST(cell.data(), int(cell.size()), &b.st);
  EXPECT_EQ(errors.size(), 2u);
}

TEST(XlsSheets, NamesWithDigitsAndProtection) {
  Book b;
  for (const char* name : {"2001", "Q1 2001", "Budget2001"}) {
    std::vector<unsigned char> body = {0, 0, 0, 0, 0, 0, uint8_t(std::strlen(name)), 0};
    for (const char* p = name; *p; ++p) body.push_back(uint8_t(*p));
    xls_8_BOUNDSHEET(body.data(), int(body.size()), &b.st);
  }
  EXPECT_EQ(b.st.sheetNames, (std::vector<std::string>{"___2001", "___Q1 2001", "Budget2001"}));
  EXPECT_EQ(b.st.sheetCount, 3);
  std::vector<unsigned char> on = le({1});
  b.st.sheet = -1;
  EXPECT_EQ(xls_PROTECT(on.data(), 2, &b.st), 1);  // the workbook's, not a sheet's
  b.st.sheet = 0;
  xls_PROTECT(on.data(), 2, &b.st);
  EXPECT_EQ(b.st.sheetProtected, 1);
  // EXTERNSHEET records past 1,535 after one EXTERNCOUNT are ignored; a name that
  // starts with 3 keeps it as "|".
  const std::vector<unsigned char> count = le({2000});
  xls_EXTERNCOUNT(count.data(), 2, &b.st);
  const std::vector<unsigned char> ext = {3, 3, 'a', 3};
  for (int i = 0; i < 1536; ++i) xls_EXTERNSHEET(ext.data(), int(ext.size()), &b.st);
  EXPECT_EQ(b.st.externSheets.size(), 1535u);
  EXPECT_EQ(b.st.externSheets[0].at(0), "|a|");
  xls_5_EOF(nullptr, 0, &b.st);
  EXPECT_EQ(b.st.sheetProtected, 0);
  EXPECT_EQ(b.st.sheet, 1);
}

TEST(XlsFormula, TokenWalker) {
  Book b;
  const struct {
    std::vector<unsigned char> tokens;
    const char* text;
    int result;
  } cases[] = {
      {{0x24, 0, 0, 0, 0xC0, 0x1E, 1, 0, 0x03}, "A:A1+1", 0},
      {{0x44, 2, 0, 1, 0}, "A:$B$3", 0},
      {{0x24, 0, 0, 0, 0xC0, 0x1E, 5, 0, 0x13, 0x08}, "A:A1&(-5)", 0},
      {{0x24, 0, 0, 0, 0xC0, 0x24, 0, 0, 1, 0xC0, 0x08}, "A:A1&A:B1", 0},
      {{0x1E, 50, 0, 0x14}, "0.500000", 0},
      {{0x24, 0, 0, 0, 0xC0, 0x14}, "(A:A1)/100", 0},
      {{0x16}, "0", 0},
      {{0x2A, 0, 0, 0, 0}, "ERR", 0},
      {{0x7E}, "", 0},
      {{0x20, 0, 0, 0, 0, 0, 0, 0, 0x1E, 1, 0, 0x03}, "{** Array Arguments Unsupported **}+1", 1},
      // A union is the arguments of a SUM; alone it has no form and the cell keeps
      // its value. An intersection is the range both cover, none Excel's #NULL!.
      {{0x25, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0, 0x25, 2, 0, 3, 0, 0, 0xC0, 1, 0xC0, 0x10, 0x15, 0x22, 1, 4, 0},
       "SUM(A:A1..A:B2,A:A3..A:B4)", 0},
      {{0x25, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0, 0x25, 2, 0, 3, 0, 0, 0xC0, 1, 0xC0, 0x10},
       "(A:A1..A:B2,A:A3..A:B4)", 1},
      {{0x25, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0, 0x25, 1, 0, 2, 0, 1, 0xC0, 2, 0xC0, 0x0F}, "A:B2", 0},
      {{0x25, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0, 0x25, 2, 0, 3, 0, 0, 0xC0, 1, 0xC0, 0x0F}, "ERROR()", 0},
      {{0x17, 2, 0, 'h', 'i'}, "\"hi\"", 0},
      {{0x1F, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0x15}, "(1.5)", 0},
      {{0x1D, 0}, "FALSE()", 0},
      // An error constant keeps its kind; #N/A is NA().
      {{0x1C, 7}, "XLERR(7)", 0},
      {{0x1C, 0x2A}, "NA()", 0},
      {{0x03}, "", 14},
      {{0x24, 0, 0}, "", 1},  // cut off inside its operand
  };
  for (const auto& c : cases) {
    const int result = XlsParseExpression(c.tokens.data(), int(c.tokens.size()), 0, 0, 1, 0, nullptr, nullptr, &b.st);
    std::string text;
    LotGetopd(&text, 0);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(result, c.result) << c.text;
  }
  LotPushopd("left over");
  EXPECT_EQ(XlsParseExpression(nullptr, 0, 0, 0, 1, 0, nullptr, nullptr, &b.st), 0);
  EXPECT_EQ(LotStackDepth(), 0);
  // A BIFF2-4 reference after a sheet token is not translated.
  b.st.biff5 = b.st.biff8 = 0;
  const std::vector<unsigned char> external = {0x1A, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0x24, 0, 0xC0, 0, 0x1B, 0, 0, 0, 0};
  XlsParseExpression(external.data(), int(external.size()), 0, 0, 1, 0, nullptr, nullptr, &b.st);
  std::string text;
  LotGetopd(&text, 0);
  EXPECT_EQ(text, "External reference (not supported)");
  EXPECT_EQ(b.st.externSheetIndex, 3);
}

// Intersected unions meet part by part: those of a formula's size (32 parts each)
// give their common ranges; past the bound the cell keeps its value, where three
// unions of 40 references (under 800 bytes of formula) made a text of 16,000 parts
// and three of 200 one of 40 MB.
TEST(XlsFormula, IntersectedUnionsStayBounded) {
  const auto unions = [](int count, int parts) {
    std::vector<unsigned char> t;
    for (int u = 0; u < count; ++u) {
      for (int i = 0; i < parts; ++i) {
        t.insert(t.end(), {0x24, uint8_t(i % 2), 0, 0, 0xC0});  // A1 or A2
        if (i) t.push_back(0x10);
      }
      if (u) t.push_back(0x0F);
    }
    t.insert(t.end(), {0x22, 1, 4, 0});  // SUM of it
    return t;
  };
  Book b;
  std::vector<unsigned char> t = unions(2, 32);
  EXPECT_EQ(XlsParseExpression(t.data(), int(t.size()), 0, 0, 1, 0, nullptr, nullptr, &b.st), 0);
  std::string text;
  LotGetopd(&text, 0);
  // Of the 1,024 pairs those of the same cell meet: A1 16 x 16 times, then A2.
  EXPECT_EQ(text.rfind("SUM(A:A1,A:A1,", 0), 0u) << text.substr(0, 80);
  EXPECT_EQ(std::count(text.begin(), text.end(), ','), 2 * 16 * 16 - 1);
  EXPECT_EQ(text.substr(text.size() - 11), ",A:A2,A:A2)");
  t = unions(3, 40);
  EXPECT_EQ(XlsParseExpression(t.data(), int(t.size()), 0, 0, 1, 0, nullptr, nullptr, &b.st), 1);
  LotGetopd(&text, 0);
  EXPECT_LT(text.size(), 100u) << text.substr(0, 80);
}

// Function tokens with their argument translators: the call text left on the stack,
// the walker's result and the depth of the stack after it.
TEST(XlsFormula, FunctionCalls) {
  const std::vector<unsigned char> a1 = {0x24, 0, 0, 0, 0xC0}, a1b2 = {0x25, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0},
                                   a1a5 = {0x25, 0, 0, 4, 0, 0, 0xC0, 0, 0xC0};
  auto num = [](int n) { return std::vector<unsigned char>{0x1E, uint8_t(n), 0}; };
  auto cat = [](std::initializer_list<std::vector<unsigned char>> parts) {
    std::vector<unsigned char> v;
    for (const auto& p : parts) append(v, p);
    return v;
  };
  auto fixed = [](int n) { return std::vector<unsigned char>{0x21, uint8_t(n), uint8_t(n >> 8)}; };
  auto var = [](int count, int n) { return std::vector<unsigned char>{0x22, uint8_t(count), uint8_t(n), uint8_t(n >> 8)}; };
  const struct {
    std::vector<unsigned char> tokens;
    const char* text;
    int result;
    bool date1904 = false;
  } cases[] = {
      {cat({num(1), fixed(15)}), "SIN(1)", 0},
      {cat({num(1), num(2), var(0x82, 5)}), "AVG(1,2)", 0},
      {cat({num(1), var(1, 368 + 15)}), "SIN(1)", 0},
      {cat({num(1), var(0x7F, 15)}), "SIN(1)", 0},
      {cat({fixed(19)}), "PI()", 0},
      {cat({num(1), {0x19, 0x10, 0, 0}}), "SUM(1)", 0},
      {cat({a1, num(1), num(2), var(3, 100)}), "CHOOSE((A:A1)+(-1),1,2)", 0},
      {cat({{0x17, 1, 0, 's'}, num(3), num(2), fixed(31)}), "MID(\"s\",2,2)", 0},
      {cat({{0x17, 1, 0, 's'}, {0x17, 1, 0, 't'}, var(2, 124)}), "XLFIND(\"s\",\"t\")", 0},
      {cat({{0x17, 1, 0, 's'}, {0x17, 1, 0, 't'}, num(2), var(3, 124)}), "XLFIND(\"s\",\"t\",2)", 0},
      {cat({a1b2, num(1), var(2, 62)}), "IRR(1,A:A1..A:B2)", 0},
      {cat({a1b2, num(1), num(2), fixed(61)}), "MIRR(1,2,A:A1..A:B2)", 0},
      {cat({a1b2, num(2), num(3), var(3, 29)}), "INDEX(A:A1..A:B2,2,1)", 0},
      {cat({a1a5, num(4), var(2, 29)}), "INDEX(A:A1..A:A5,0,3)", 0},
      {cat({a1b2, num(4), var(2, 29)}), "INDEX(A:A1..A:B2,3,0)", 0},
      // Row or column 0 of a range written out: that whole column or row.
      {cat({a1b2, num(0), num(2), var(3, 29)}), "A:B1..A:B2", 0},
      {cat({a1b2, num(2), num(0), var(3, 29)}), "A:A2..A:B2", 0},
      {cat({a1b2, a1a5, var(2, 228)}), "SUMPRODUCT(A:A1..A:B2,A:A1..A:A5)", 0},
      {cat({num(1), num(0), var(2, 37)}), "XLOR(1,0)", 0},
      {cat({num(1), num(0), num(0), var(3, 37)}), "XLOR(1,0,0)", 0},
      {cat({num(0), var(1, 38)}), "IF(#NOT#(0),TRUE(),FALSE())", 0},
      {cat({num(5), num(2), var(2, 13)}), "XLTEXT(5,\"$#,##0.00;($#,##0.00)\")", 0},
      {cat({num(5), a1, var(2, 13)}), "+(5)", 0},
      {cat({num(5), {0x17, 4, 0, '0', '.', '0', '0'}, fixed(48)}), "XLTEXT(5,\"0.00\")", 0},
      {cat({num(100), fixed(69)}), "YEARABS(100)", 0},
      {cat({num(100), fixed(69)}), "YEARABS(1562)", 0, true},
      {cat({a1, fixed(69)}), "YEARABS(A:A1)", 0, true},
      // Where the spreadsheet's function means something else, Excel's meaning.
      {cat({num(2), fixed(25)}), "XLINT(2)", 0},
      {cat({num(7), num(1), var(2, 197)}), "XLTRUNC(7,1)", 0},
      {cat({num(7), var(1, 197)}), "INT(7)", 0},
      {cat({num(7), num(3), fixed(39)}), "XLMOD(7,3)", 0},
      {cat({a1b2, var(1, 62)}), "IRR(0.1,A:A1..A:B2)", 0},
      {cat({num(0), num(12), num(9), var(3, 59)}), "XLPMT(0,12,9)", 0},
      {cat({num(0), num(2), num(3), num(4), var(4, 57)}), "XLFV(0,2,3,4)", 0},
      {cat({num(1), num(0), num(1), var(3, 36)}), "XLAND(1,0,1)", 0},
      {cat({a1, var(1, 3)}), "XLISERROR(A:A1)", 0},
      {cat({num(1), var(1, 3)}), "XLISERROR(1)", 0},
      {cat({a1, var(1, 2)}), "ISNA(A:A1)", 0},
      {cat({num(1), var(1, 2)}), "XLISNA(1)", 0},
      {cat({num(2), num(1), num(1), fixed(65)}), "XLDATE(2,1,1)", 0},
      {cat({num(1), num(2), var(2, 1)}), "IF(1,2,FALSE())", 0},
      {cat({num(8), num(2), var(2, 109)}), "(LN(8)/LN(2))", 0},
      {cat({num(5), fixed(26)}), "XLSIGN(5)", 0},
      {cat({a1, {0x17, 1, 0, 's'}, var(2, 336)}), "((A:A1)&(\"s\"))", 0},
      {cat({num(4), var(1, 32)}), "LENGTH((4)&\"\")", 0},
      {cat({a1, {0x17, 1, 0, 'x'}, {0x0B}}), "XLEQ(A:A1,\"x\")", 0},
      {cat({a1, a1, {0x09}}), "XLLT(A:A1,A:A1)", 0},
      {cat({{0x17, 1, 0, 'x'}, {0x17, 1, 0, 'X'}, {0x0E}}), "XLNE(\"x\",\"X\")", 0},
      {cat({a1, num(7), {0x0D}}), "A:A1>7", 0},
      {cat({a1a5, {0x17, 1, 0, 'x'}, {0x0B}}), "XLEQ(A:A1..A:A5,\"x\")", 0},
      {cat({a1, var(1, 190)}), "IF(ISSTRING(A:A1),FALSE(),TRUE())", 0},
      // Nested calls each name their argument once.
      {cat({num(9), num(7), fixed(39), num(5), fixed(39), fixed(25), fixed(25)}), "XLINT(XLINT(XLMOD(XLMOD(9,7),5)))", 0},
      {cat({a1, {0x17, 3, 0, '0', '0', '0'}, fixed(48)}),
       "XLTEXT(A:A1,\"000\")",
       0},
      {cat({a1, {0x17, 4, 0, 'y', 'y', '/', 'm'}, fixed(48)}), "XLTEXT(A:A1,\"yy/m\")", 0},
      {cat({fixed(15)}), "", 14},
      {cat({num(1), var(3, 4)}), "", 14},
  };
  for (const auto& c : cases) {
    Book b;
    b.st.date1904 = c.date1904;
    const int result = XlsParseExpression(c.tokens.data(), int(c.tokens.size()), 0, 0, 1, 0, nullptr, nullptr, &b.st);
    std::string text;
    LotGetopd(&text, 0);
    EXPECT_EQ(result, c.result) << c.text;
    if (c.result != 14) {
      EXPECT_EQ(text, c.text);
      EXPECT_EQ(LotStackDepth(), 1) << c.text;
    }
  }
}

// Functions the suite lacks go to the host: its answer decides the walker's result,
// the stored answer and the name in the call; a name definition never asks.
TEST(XlsFormula, UnsupportedFunctionsAndAddIns) {
  const std::vector<unsigned char> fixedCall = {0x1E, 1, 0, 0x1E, 2, 0, 0x1E, 0, 0, 0x21, 14, 0};
  const struct {
    int answer, row;
    const char* text;
    int result, lastAnswer;
    const char* log;
  } cases[] = {
      {0, 4, "FIXED(1,2,0)", 1, 0, "A:A5 Problem string inserted for formula with unknown function FIXED"},
      {1, 4, "FIXED(1,2,0)", 1, 1, "A:A5 Last known value inserted for formula with unknown function FIXED"},
      {2, 4, "a substitute longer than the buffer it lands in(1,2,0)", 0, 0,
       "A:A5 'a substitute longer than the buffer it lands in' inserted for unknown function FIXED"},
      {0, -1, "FIXED(1,2,0)", 1, 1, nullptr},
  };
  for (const auto& c : cases) {
    Book b;
    formulaAnswer = c.answer;
    b.st.lastAnswer = 0;
    const int result = XlsParseExpression(fixedCall.data(), int(fixedCall.size()), c.row, c.row < 0 ? -1 : 0, 1, 0,
                                          nullptr, nullptr, &b.st);
    std::string text;
    LotGetopd(&text, 0);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(result, c.result) << c.text;
    EXPECT_EQ(b.st.lastAnswer, c.lastAnswer) << c.text;
    if (c.log) {
      ASSERT_EQ(logs.size(), 1u);
      EXPECT_EQ(logs[0], c.log);
    } else {
      EXPECT_TRUE(logs.empty());
    }
    if (c.answer < 2) {
      EXPECT_EQ(XlsGetExtNameResponse("FIXED", 0, &b.st), c.answer == 1 || c.row < 0 ? 1 : 2);
    }
  }
  formulaAnswer = 2;
  Book b;
  std::string text;
  // An add-in called through row 255: its name operand gives the call its name.
  LotResetstk();
  LotPushopd("PRICE");
  LotPushopd("1");
  LotPushopd("2");
  EXPECT_EQ(PTGfunc(255, 3, 0, 0, &b.st), 0);
  LotGetopd(&text, 0);
  EXPECT_EQ(text, "PRICE(1,2)");
  EXPECT_EQ(LotStackDepth(), 1);
  EXPECT_EQ(PTGfunc(255, 3, 0, 0, &b.st), 14);
  // A function number past the table goes to the host as unknown.
  logs.clear();
  formulaAnswer = 1;
  LotResetstk();
  EXPECT_EQ(PTGfunc(400, 0, 0, 0, &b.st), 1);
  LotGetopd(&text, 0);
  EXPECT_EQ(text, "FUNCTION400()");
  ASSERT_EQ(logs.size(), 1u);
  formulaAnswer = 2;
}

// The cell line of a formula whose function the suite lacks, as the host answers.
TEST(XlsCells, UnsupportedFunctionCellLines) {
  const struct {
    int answer;
    const char* line;
  } cases[] = {
      {0, "('|P10,|) A!A1: Problem in formula:  Value (7)  =FIXED(1,2,0)\n"},
      {1, "(Gf|P10,|) A!A1; 7  =7\n"},
      {2, "(Gf|P10,|) A!A1; 7  =a substitute longer than the buffer it lands in(1,2,0)\n"},
  };
  for (const auto& c : cases) {
    Book b;
    b.plainFormats(1);
    formulaAnswer = c.answer;
    const auto f = formula(ieee(7), {0x1E, 1, 0, 0x1E, 2, 0, 0x1E, 0, 0, 0x21, 14, 0});
    xls_5_FORMULA(f.data(), int(f.size()), &b.st);
    EXPECT_NE(b.cells().find(c.line), std::string::npos) << b.cells();
    EXPECT_EQ(logs.size(), 1u);
  }
  formulaAnswer = 2;
}

// References to other sheets and other workbooks: BIFF8 through the EXTERNSHEET and
// SUPBOOK tables, BIFF5 by the sheets in the token.
TEST(XlsFormula, ThreeDReferences) {
  const struct {
    bool biff8;
    std::vector<unsigned char> tokens;
    int answer;
    const char* text;
    int result;
  } cases[] = {
      {true, {0x3A, 0, 0, 2, 0, 1, 0xC0}, 2, "B:B3", 0},
      {true, {0x3A, 1, 0, 2, 0, 1, 0xC0}, 2, "A:B3..C:B3", 0},
      {true, {0x3B, 1, 0, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0}, 2, "A:A1..C:B2", 0},
      {true, {0x3A, 2, 0, 2, 0, 1, 0xC0}, 2, "other.xls!Data:B3", 0},
      {true, {0x3A, 2, 0, 2, 0, 1, 0xC0}, 0, "other.xls!Data:B3", 1},
      {true, {0x3B, 2, 0, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0}, 2, "other.xls!DataA:A1..A:B2", 0},
      {true, {0x3A, 9, 0, 2, 0, 1, 0xC0}, 2, "Unknown_Reference", 1},
      {true, {0x3A, 3, 0, 2, 0, 1, 0xC0}, 2, "ERROR()", 1},
      {false, {0x3B, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0, 0, 1}, 2, "A:A1..B:B2", 0},
      {false, {0x3A, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 2, 0xC0, 1}, 2, "C:B3", 0},
      {true, {0x3A, 0, 0, 2, 0}, 2, "", 1},  // cut off
  };
  for (const auto& c : cases) {
    Book b(c.biff8);
    b.st.supBooks = {XlsSupBook{}, XlsSupBook{"other.xls", {"Data"}, false}};
    b.st.externSheets8 = {{0, 1, 1}, {0, 0, 2}, {1, 0, 0}, {0, 0xFFFE, 0xFFFE}};
    formulaAnswer = c.answer;
    const int result = XlsParseExpression(c.tokens.data(), int(c.tokens.size()), 0, 0, 1, 0, nullptr, nullptr, &b.st);
    std::string text;
    LotGetopd(&text, 0);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(result, c.result) << c.text;
  }
  // A reference whose answer was "last value" is not asked about again.
  Book b;
  b.st.supBooks = {XlsSupBook{"other.xls", {"Data"}, false}};
  b.st.externSheets8 = {{0, 0, 0}};
  formulaAnswer = 1;
  const std::vector<unsigned char> ref = {0x3A, 0, 0, 2, 0, 1, 0xC0};
  EXPECT_EQ(XlsParseExpression(ref.data(), int(ref.size()), 0, 0, 1, 0, nullptr, nullptr, &b.st), 1);
  EXPECT_EQ(logs.size(), 1u);
  EXPECT_EQ(XlsParseExpression(ref.data(), int(ref.size()), 0, 0, 1, 0, nullptr, nullptr, &b.st), 1);
  EXPECT_EQ(logs.size(), 1u);
  EXPECT_EQ(LotStackDepth(), 0);
  formulaAnswer = 2;
}

// The range-name rules: which names the spreadsheet cannot take and their new names.
TEST(XlsNames, RangeNameRules) {
  const struct {
    const char* name;
    int bad;
    const char* renamed;
  } cases[] = {
      {"Sales", 0, "Sales"},         {"AB", 1, "___AB"},          {"1Q_total", 1, "___1Q_total"},
      {"Tot.Q1", 1, "Tot_Q1"},       {"Q1total", 1, "___Q1total"}, {"Abc!x", 0, "Abc_x"},
      {"My Name", 1, "___My_Name"},     {"Abc\\d", 1, "Abc_d"},      {"_ab$c", 1, "_ab_c"},
      {"", 1, "___"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BadRange(c.name), c.bad) << c.name;
    std::string renamed;
    EXPECT_EQ(IsValidRngName(c.name, &renamed) != 0, std::string(c.renamed) != c.name) << c.name;
    EXPECT_EQ(renamed, c.renamed);
  }
  Book b;
  std::string renamed;
  RenBadRng("Sales", &renamed, &b.st);
  RenBadRng("Tot.Q1", &renamed, &b.st);
  ASSERT_EQ(b.st.renames.size(), 1u);
  EXPECT_EQ(b.st.renames[0].second, "Tot_Q1");
}

// NAME records of both versions: sheet suffixes, built-in names, renamed names with
// their one report, a name that its new name would make a second one, and a
// definition that is no range.
TEST(XlsNames, NameRecordsAndReports) {
  auto name = [](bool biff8, const std::string& text, int sheet, int flags, const std::vector<unsigned char>& tokens) {
    std::vector<unsigned char> body = le({flags});
    body.push_back(0);
    body.push_back(uint8_t(text.size()));
    append(body, le({int(tokens.size()), biff8 ? 0 : sheet, biff8 ? sheet : 0, 0, 0, 0}));
    body.resize(14);
    if (biff8) body.push_back(0);
    body.insert(body.end(), text.begin(), text.end());
    append(body, tokens);
    return body;
  };
  const std::vector<unsigned char> area = {0x3B, 0, 0, 0, 0, 4, 0, 0, 0, 2, 0};  // A:A1..A:C5
  const std::vector<unsigned char> sum = {0x1E, 1, 0, 0x1E, 2, 0, 0x03};
  Book b;
  b.st.supBooks = {XlsSupBook{}};
  b.st.externSheets8 = {{0, 0, 0}};
  const std::vector<std::vector<unsigned char>> records = {
      name(true, "Sales", 0, 0, area),       name(true, "Data", 2, 0, area), name(true, "AB", 0, 0, area),
      name(true, "\x06", 1, 0x20, area),     name(true, "Tot.Q1", 0, 0, area), name(true, "Tot-Q1", 0, 0, area),
      name(true, "Total", 0, 0, sum),        name(true, "Secret", 0, 1, area),
  };
  for (const auto& r : records) xls_8_NAME(r.data(), int(r.size()), &b.st);
  EXPECT_EQ(b.st.nameCount, 8);
  const char* const texts[] = {"Sales", "Data_2", "AB", "Print_Area_1", "Tot.Q1", "Tot-Q1", "Total", "Secret"};
  const char* const dump[] = {"Sales", "Data_2", "___AB", "Print_Area_1", "Tot_Q1", "Tot_Q1_2", "Total", "Secret"};
  ASSERT_EQ(b.st.definedNames.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(b.st.definedNames[i].name, texts[i]);
    EXPECT_EQ(b.st.definedNames[i].dumpName(), dump[i]);
  }
  const std::vector<std::string> reports = {
      "0 NOTE:AB renamed to ___AB because it was an invalid range name ",
      "0 NOTE:Tot.Q1 renamed to Tot_Q1 because it was an invalid range name ",
      "0 NOTE:Tot-Q1 renamed to Tot_Q1_2 because it was an invalid range name ",
      "0 NOTE:Total is an expression not a range, expression substituted. ",
  };
  EXPECT_EQ(errors, reports);
  const std::string text = b.cells();
  for (const char* n : {"Sales", "Data_2", "___AB", "Tot_Q1", "Tot_Q1_2"})
    EXPECT_NE(text.find(std::string("Named Range, Name: .") + n + ". Coordinate: A:A1..A:C5"), std::string::npos) << n;
  // Hidden names and built-in ones are not ranges of the dump; a use of a name is
  // its definition, and a name past the table is unknown.
  EXPECT_EQ(text.find("Secret"), std::string::npos);
  EXPECT_EQ(text.find("Print_Area"), std::string::npos);
  const std::vector<unsigned char> uses = {0x23, 7, 0, 0, 0, 0x23, 9, 0, 0, 0, 0x03};
  EXPECT_EQ(XlsParseExpression(uses.data(), int(uses.size()), 0, 0, 1, 0, nullptr, nullptr, &b.st), 2);
  std::string formula;
  LotGetopd(&formula, 0);
  EXPECT_EQ(formula, "1+2+???");
  // The table of names has no limit: the 600th name of a workbook is found.
  Book many;
  for (int i = 0; i < 600; ++i) {
    const auto r = name(true, "Name" + std::to_string(i), 0, 0, {0x1E, uint8_t(i), uint8_t(i >> 8)});
    xls_8_NAME(r.data(), int(r.size()), &many.st);
  }
  const std::vector<unsigned char> last = {0x23, 0x58, 0x02, 0, 0};
  EXPECT_EQ(XlsParseExpression(last.data(), int(last.size()), 0, 0, 1, 0, nullptr, nullptr, &many.st), 0);
  LotGetopd(&formula, 0);
  EXPECT_EQ(formula, "599");
  // BIFF5: the sheet number at 6, the report ends in a full stop.
  Book b5(false);
  const auto r5 = name(false, "x1", 3, 0, {0x1E, 1, 0});
  xls_5_NAME(r5.data(), int(r5.size()), &b5.st);
  ASSERT_EQ(b5.st.definedNames.size(), 1u);
  EXPECT_EQ(b5.st.definedNames[0].dumpName(), "___x1_3");
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front(), "0 NOTE:x1_3 renamed to ___x1_3 because it was an invalid range name. ");
}

// Names of one reference with relative parts: their relative named-range line, and
// their use in C5 counted from C5; a name of absolute parts is a plain range.
TEST(XlsNames, RelativeNames) {
  const struct {
    bool biff8;
    std::vector<unsigned char> tokens;
    const char *line, *use;
  } cases[] = {
      // BIFF8 3-D cell: one row up, one column left.
      {true, {0x3A, 0, 0, 0xFF, 0xFF, 0xFF, 0xC0},
       "Relative Named Range, Name: .near. tCol:-1 tRow:-1 tSheet:0 bCol:-1 bRow:-1 bSheet:0 tColAbs:0 tRowAbs:0 "
       "tSheetAbs:1 bColAbs:0 bRowAbs:0 bSheetAbs:1\n",
       "A:B4"},
      // BIFF8 area: column A absolute, rows relative 0..2.
      {true, {0x25, 0, 0, 2, 0, 0, 0x80, 0, 0x80},
       "Relative Named Range, Name: .near. tCol:0 tRow:0 tSheet:0 bCol:0 bRow:2 bSheet:0 tColAbs:1 tRowAbs:0 "
       "tSheetAbs:1 bColAbs:1 bRowAbs:0 bSheetAbs:1\n",
       "A:$A5..A:$A7"},
      // BIFF5 3-D cell of this book: 14-bit row -1, column +2.
      {false, {0x3A, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0xFF, 0xFF, 2},
       "Relative Named Range, Name: .near. tCol:2 tRow:-1 tSheet:1 bCol:2 bRow:-1 bSheet:1 tColAbs:0 tRowAbs:0 "
       "tSheetAbs:1 bColAbs:0 bRowAbs:0 bSheetAbs:1\n",
       "B:E4"},
      {true, {0x3A, 0, 0, 4, 0, 2, 0}, "Named Range, Name: .near. Coordinate: A:C5..A:C5\n", "A:$C$5"},
  };
  for (const auto& c : cases) {
    Book b(c.biff8);
    b.st.supBooks = {XlsSupBook{}};
    b.st.externSheets8 = {{0, 0, 0}};
    std::vector<unsigned char> body = le({0, 0x0400 | 0, int(c.tokens.size()), 0, 0, 0, 0});
    body[2] = 0, body[3] = 4;
    body.resize(14);
    if (c.biff8) body.push_back(0);
    append(body, {'n', 'e', 'a', 'r'});
    append(body, c.tokens);
    c.biff8 ? xls_8_NAME(body.data(), int(body.size()), &b.st) : xls_5_NAME(body.data(), int(body.size()), &b.st);
    // (The dump cuts lines at 80 characters, a blank starting each continuation.)
    const std::string dump = std::regex_replace(b.cells(), std::regex("\n "), "");
    EXPECT_NE(dump.find(c.line), std::string::npos) << c.use << "\n" << dump;
    const std::vector<unsigned char> use = c.biff8 ? std::vector<unsigned char>{0x23, 1, 0, 0, 0}
                                                   : std::vector<unsigned char>{0x23, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(XlsParseExpression(use.data(), int(use.size()), 4, 2, 1, 0, nullptr, nullptr, &b.st), 0);
    std::string text;
    LotGetopd(&text, 0);
    EXPECT_EQ(text, c.use);
  }
}

// External names: add-in functions, names of other books and names nothing
// resolves, through the name tokens of both versions.
TEST(XlsNames, ExternalNames) {
  auto externName = [](bool biff8, const std::string& text) {
    std::vector<unsigned char> body = le({0, 0, 0});
    body.push_back(uint8_t(text.size()));
    if (biff8) body.push_back(0);
    body.insert(body.end(), text.begin(), text.end());
    return body;
  };
  const struct {
    std::vector<unsigned char> tokens;
    int answer;
    const char* text;
    int result;
  } cases[] = {
      // PRICE of the add-in book, called through function 255.
      {{0x39, 0, 0, 1, 0, 0, 0, 0x1E, 1, 0, 0x1E, 2, 0, 0x22, 3, 0xFF, 0}, 2, "PRICE(1,2)", 0},
      {{0x39, 0, 0, 2, 0, 0, 0}, 2, "a substitute longer than the buffer it lands in", 0},
      {{0x39, 0, 0, 2, 0, 0, 0}, 0, "MYFUNC", 1},
      {{0x39, 1, 0, 1, 0, 0, 0}, 1, "other.xls!Rate", 1},
      {{0x39, 1, 0, 7, 0, 0, 0}, 1, "Unknown_Reference", 1},
      {{0x39, 5, 0, 1, 0, 0, 0}, 1, "Unknown_Reference", 1},
  };
  for (const auto& c : cases) {
    Book b;
    const std::vector<unsigned char> addIn = le({1, 0x3A01}), other = {1, 0, 9, 0, 0, 'o', 't', 'h', 'e', 'r', '.', 'x', 'l', 's'};
    xls_8_SUPBOOK(addIn.data(), int(addIn.size()), &b.st);
    for (const char* n : {"PRICE", "MYFUNC"}) {
      const auto r = externName(true, n);
      xls_8_EXTERNNAME(r.data(), int(r.size()), &b.st);
    }
    xls_8_SUPBOOK(other.data(), int(other.size()), &b.st);
    const auto rate = externName(true, "Rate");
    xls_8_EXTERNNAME(rate.data(), int(rate.size()), &b.st);
    b.st.externSheets8 = {{0, 0xFFFE, 0xFFFE}, {1, 0, 0}};
    formulaAnswer = c.answer;
    const int result = XlsParseExpression(c.tokens.data(), int(c.tokens.size()), 4, 2, 1, 0, nullptr, nullptr, &b.st);
    std::string text;
    LotGetopd(&text, 0);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(result, c.result) << c.text;
    EXPECT_EQ(LotStackDepth(), 1) << c.text;
    if (std::string(c.text) == "Unknown_Reference") {
      ASSERT_FALSE(logs.empty());
      EXPECT_EQ(logs[0], "A:C5: Unable to resolve external function/reference Unknown_Reference will be used");
    }
    if (c.answer < 2) {
      EXPECT_EQ(XlsGetExtNameResponse(c.text, 0, &b.st), c.answer == 1 ? 1 : 2) << c.text;
    }
  }
  // BIFF5: the names of an EXTERNSHEET follow its book; a negative sheet index
  // names this workbook's names from 1, "ERROR()" past them.
  Book b(false);
  const std::vector<unsigned char> sheet = {10, 1, 'b', 'o', 'o', 'k', '.', 'x', 'l', 's', 3};
  xls_EXTERNSHEET(sheet.data(), int(sheet.size()), &b.st);
  const auto rate = externName(false, "Rate");
  xls_EXTERNNAME(rate.data(), int(rate.size()), &b.st);
  b.st.definedNames = {XlsDefinedName{"Two", {0x1E, 2, 0}, 0, "", false, false}};
  formulaAnswer = 1;
  const struct {
    int sheetIndex, name;
    const char* text;
    int result;
  } biff5[] = {{1, 1, "book.xls\\!Rate", 1}, {-1, 1, "2", 0}, {-1, 2, "ERROR()", 2}, {1, 0, "Unknown_Reference", 1}};
  for (const auto& c : biff5) {
    std::vector<unsigned char> tokens = {0x39};
    append(tokens, le({c.sheetIndex, 0, 0, 0, 0, c.name, 0, 0, 0, 0, 0, 0}));
    const int result = XlsParseExpression(tokens.data(), int(tokens.size()), 0, 0, 1, 0, nullptr, nullptr, &b.st);
    std::string text;
    LotGetopd(&text, 0);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(result, c.result) << c.text;
  }
  formulaAnswer = 2;
}

// Names whose definitions use names: one that names itself, and a chain in which
// each name adds the next to itself, whose text doubles at every step. Neither is
// expanded without end: a name met inside its own definition, or once a formula's
// expansions are spent, makes the formula a problem.
TEST(XlsNames, NamesInsideTheirOwnDefinitionsAreWrittenByName) {
  Book b;
  const auto nameToken = [](int index) { return std::vector<unsigned char>{0x23, uint8_t(index + 1), 0, 0, 0}; };
  auto self = nameToken(0);
  append(self, {0x1E, 1, 0, 0x03});  // Self + 1
  b.st.definedNames = {XlsDefinedName{"Self", self, 0, "", false, false}};
  const int kChain = 40;
  for (int i = 1; i <= kChain; ++i) {
    std::vector<unsigned char> tokens = {0x1E, 1, 0};
    if (i < kChain) {
      tokens = nameToken(i + 1);
      append(tokens, nameToken(i + 1));
      tokens.push_back(0x03);  // next + next
    }
    b.st.definedNames.push_back(XlsDefinedName{std::string(1, 'N').append(std::to_string(i)), tokens, 0, "", false, false});
  }
  for (const int index : {0, 1}) {
    const auto tokens = nameToken(index);
    const int result = XlsParseExpression(tokens.data(), int(tokens.size()), 0, 0, 1, 0, nullptr, nullptr, &b.st);
    std::string text;
    LotGetopd(&text, 0);
    LotPopopds(1);
    EXPECT_NE(result & 2, 0) << "name " << index;
    EXPECT_LT(text.size(), 100000u) << "name " << index;
  }
}

// Encoded paths of other workbooks, of a SUPBOOK and of a BIFF5 EXTERNSHEET.
TEST(XlsNames, EncodedPaths) {
  const struct {
    std::string encoded;
    const char *book, *sheet, *piped;
  } cases[] = {
      {"\x01" "Cdir\x03" "file.xls", "C:\\dir\\file.xls", "C:\\dir\\file.xls", "C:\\dir|file.xls"},
      {"\x04" "up.xls", "..\\up.xls", "..\\up.xls", "..\\up.xls"},
      {"\x02\x05x:y", "\\xy", "\\x:y", "\\x:y"},
      {"\x03\x04", "", "\\..\\", "|..\\"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(XlsDecodeSupBook(c.encoded, &out), c.encoded.size());
    EXPECT_EQ(out, c.book);
    XlsDecodeExtSheet(c.encoded, &out, 0);
    EXPECT_EQ(out, c.sheet);
    XlsDecodeExtSheet(c.encoded, &out, 1);
    EXPECT_EQ(out, c.piped);
  }
  // Through the records: an encoded SUPBOOK path and sheet, and BIFF5's EXTERNSHEET.
  Book b;
  const std::vector<unsigned char> supbook = {1, 0, 10, 0, 0, 1, 1, 'C', 'd', 3, 'a', '.', 'x', 'l', 's',
                                              5, 0, 0, 'S', 'a', 'l', 'e', 's'};
  xls_8_SUPBOOK(supbook.data(), int(supbook.size()), &b.st);
  ASSERT_EQ(b.st.supBooks.size(), 1u);
  EXPECT_EQ(b.st.supBooks[0].name, "C:\\d\\a.xls");
  EXPECT_EQ(b.st.supBooks[0].sheetNames, std::vector<std::string>{"Sales"});
  const std::vector<unsigned char> externSheet = {7, 1, 1, 'D', 'b', 3, 'S', 'h'};
  xls_EXTERNSHEET(externSheet.data(), int(externSheet.size()), &b.st);
  EXPECT_EQ(b.st.externSheets.at(0).at(0), "D:\\b\\Sh");
}

// A command-equivalent function: two bytes in BIFF2-3, three later; its value is
// the cell's last one, and the tokens after it are still read.
TEST(XlsFormula, CommandEquivalentToken) {
  for (bool biff3 : {true, false}) {
    Book b(false);
    if (biff3) b.st.biff5 = 0;
    std::vector<unsigned char> tokens = {0x1E, 1, 0, 0x38, 1, 9};
    if (!biff3) tokens.push_back(0);
    append(tokens, {0x1E, 2, 0, 0x03});
    EXPECT_EQ(XlsParseExpression(tokens.data(), int(tokens.size()), 0, 0, 1, 0, nullptr, nullptr, &b.st), 1);
    std::string text;
    LotGetopd(&text, 0);
    EXPECT_EQ(text, "ERR+2");
    EXPECT_EQ(LotStackDepth(), 1);
    const std::vector<unsigned char> under = {0x38, 3, 9, 0};
    EXPECT_EQ(XlsParseExpression(under.data(), biff3 ? 3 : 4, 0, 0, 1, 0, nullptr, nullptr, &b.st), 14);
  }
}

// Header and footer texts with Excel's section, field and font codes: the texts of
// each line's left, centre and right parts and their fonts.
TEST(XlsSheets, HeaderAndFooterCodes) {
  const struct {
    const char* text;
    std::vector<std::vector<std::string>> lines;  // left, centre, right of each line
  } cases[] = {
      {"&LPage &P&RPrinted &D", {{"Page #p", "", "Printed #d"}}},
      {"plain", {{"", "plain", ""}}},
      {"&CA\nB", {{"", "A", ""}, {"", "B", ""}}},
      {"&C&Z &&x &A of &N &F &T", {{"", "&Z &x #s of #c #n #t", ""}}},
      {"&L&\"Arial,Bold\"&12X", {{"X", "", ""}}},
      {"&R&\"Mono\"&n5y", {{"", "", "y"}}},
  };
  for (const auto& c : cases) {
    Book b;
    XlsFillHdrFtr(c.text, 0, &b.st);
    ASSERT_EQ(b.st.hdrFtr.header.size(), c.lines.size()) << c.text;
    for (size_t n = 0; n < c.lines.size(); ++n)
      for (int p = 0; p < 3; ++p) EXPECT_EQ(b.st.hdrFtr.header[n].texts[p], c.lines[n][size_t(p)]) << c.text;
  }
  Book b;
  XlsFillHdrFtr("&L&\"Arial,Bold Italic\"&12X&R&B&U&7Y", 1, &b.st);
  ASSERT_EQ(b.st.hdrFtr.footer.size(), 1u);
  const XlsHdrFtrFont& x = b.st.hdrFtr.footer[0].fonts[0];
  EXPECT_EQ(b.st.typefaces[size_t(x.typeface)], "Arial");
  EXPECT_EQ(x.bold, 1);
  EXPECT_EQ(x.italic, 1);
  EXPECT_EQ(x.size, 12);
  const XlsHdrFtrFont& y = b.st.hdrFtr.footer[0].fonts[2];
  EXPECT_EQ(y.bold, 1);
  EXPECT_EQ(y.underline, 1);
  EXPECT_EQ(y.size, 7);
  EXPECT_EQ(y.typeface, 0);
  EXPECT_TRUE(b.st.hdrFtr.header.empty());
}

// Page setup and zoom records: paper and orientation, the fields a SETUP without
// valid paper still gives, and zoom ratios.
TEST(XlsSheets, PageSetupAndZoom) {
  const struct {
    int paper, options;
    int landscape, width, height, scale, draft, noColor, order;
  } setups[] = {
      {9, 0x02, 0, 8500, 11000, 75, 0, 0, 0},
      {9, 0x00, 1, 11000, 8500, 75, 0, 0, 0},
      {5, 0x02, 0, 8500, 14000, 75, 0, 0, 0},
      {3, 0x00, 1, 11693, 8268, 75, 0, 0, 0},
      {5, 0x04 | 0x10 | 0x08 | 0x01, 0, 8500, 11000, 100, 1, 1, 1},
  };
  for (const auto& c : setups) {
    Book b;
    std::vector<unsigned char> body = le({c.paper, 75, 3, 2, 1});
    body.push_back(uint8_t(c.options));
    body.resize(34, 0);
    EXPECT_EQ(xls_SETUP(body.data(), int(body.size()), &b.st), 0);
    EXPECT_EQ(b.st.page.landscape, c.landscape) << c.paper << " " << c.options;
    EXPECT_EQ(b.st.page.paperWidth, c.width) << c.paper << " " << c.options;
    EXPECT_EQ(b.st.page.paperHeight, c.height) << c.paper << " " << c.options;
    EXPECT_EQ(b.st.page.scale, c.scale);
    EXPECT_EQ(b.st.page.draft, c.draft);
    EXPECT_EQ(b.st.page.noColor, c.noColor);
    EXPECT_EQ(b.st.page.pageOrder, c.order);
    EXPECT_EQ(b.st.page.firstPage, 3);
    EXPECT_EQ(b.st.page.fitWidth, 2);
  }
  const struct {
    int numerator, denominator, zoom;
  } zooms[] = {{3, 2, 150}, {1, 3, 33}, {5, 0, 100}};
  for (const auto& z : zooms) {
    Book b;
    const std::vector<unsigned char> body = le({z.numerator, z.denominator});
    xls_SCL(body.data(), int(body.size()), &b.st);
    EXPECT_EQ(b.st.zoom, z.zoom) << z.numerator << "/" << z.denominator;
  }
  Book b;
  const std::vector<unsigned char> margin = ieee(0.7509);
  xls_LEFTMARGIN(margin.data(), 8, &b.st);
  EXPECT_EQ(b.st.page.leftMargin, 750);
  EXPECT_EQ(XlsRunHandler(xls_TOPMARGIN, margin.data(), 7, &b.st), 1);  // too short: passed over
  // A margin the page set-up cannot hold in thousandths of an inch is refused and
  // the one before it kept.
  const struct {
    double inches;
    int status, kept;
  } margins[] = {{32.7, 0, 32700}, {-32.7, 0, -32700}, {32.768, 1, 750}, {-4.49e273, 1, 750}};
  for (const auto& m : margins) {
    Book c;
    const std::vector<unsigned char> body = ieee(m.inches);
    EXPECT_EQ(xls_LEFTMARGIN(body.data(), 8, &c.st), m.status) << m.inches;
    EXPECT_EQ(c.st.page.leftMargin, m.kept) << m.inches;
  }
}

TEST(XlsReports, NumbersAndCoordinates) {
  Book b;
  for (const auto& r : std::vector<std::pair<double, int>>{{2.5, 3}, {-2.5, -3}, {2.49, 2}, {0, 0}})
    EXPECT_EQ(round_int(r.first), r.second) << r.first;
  for (const auto& w : std::vector<std::pair<int, int>>{{2560, 9}, {218, -1}, {219, 1}, {437, 1}, {438, 1}})
    EXPECT_EQ(do_col_width(w.first), w.second) << w.first;
  const unsigned char zero[8] = {}, negZero[8] = {0, 0, 0, 0, 0, 0, 0, 0x80};
  const unsigned char inf[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x7F}, negInf[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0xFF};
  EXPECT_EQ(Xls2Ieee(zero, 8), 0);
  EXPECT_TRUE(std::signbit(Xls2Ieee(negZero, 8)));
  EXPECT_EQ(Xls2Ieee(inf, 8), 0);
  EXPECT_TRUE(std::signbit(Xls2Ieee(negInf, 8)));
  const unsigned char rk[4] = {7, 0, 0, 0};
  double v;
  XLSRkToNum(rk, &v);
  EXPECT_DOUBLE_EQ(v, 0.01);
  char counted[] = {6, 'a', 3, 'b', 3, 'c'};
  cntlcToPipe(counted);
  EXPECT_EQ(std::string(counted, 6), std::string("\x06" "a|b\x03" "c", 6));
  // The invalid-coordinate reports stop at the 21st of the process.
  logs.clear();
  int reported = 0;
  for (int i = 0; i < 22; ++i) reported += Error_If_Invalid(40000, 0, 0);
  EXPECT_EQ(reported, 22);
  EXPECT_EQ(logs.size(), 41u);
  EXPECT_EQ(logs.back().rfind("More than 20 Invalid Coordinate Errors", 0), 0u);
  EXPECT_EQ(Error_If_Invalid(0, 702, 256), 0);
  // The host's substitute is cut to the caller's buffer.
  char text[16] = "XNPV";
  formulaAnswer = 2;
  EXPECT_EQ(UnsupportedFunc(text, sizeof text, 0, 0, 0, &b.st), 2);
  EXPECT_STREQ(text, "a substitute lo");
  EXPECT_EQ(UnsupportedFunc(text, sizeof text, -1, 0, 0, &b.st), 1);
  ErrorMessage("bad", nullptr, 1, 2, 0);
  ErrorMessage("worse", nullptr, -1, 2, 0);
  EXPECT_EQ(errors[errors.size() - 2], "0 A:C2 Problem: bad ");
  EXPECT_EQ(errors.back(), "0 NOTE:worse ");
}

TEST(XlsReports, ObjectsTheFilterCannotConvert) {
  // A BIFF5 picture (type 8, id 3) from B2 to D5, as the host answers for it.
  std::vector<unsigned char> obj = le({1, 0, 8, 3, 0, 1, 500, 1, 0, 3, 0, 4, 250});
  const struct {
    int answer;
    const char* dump;
    const char* report;
  } cases[] = {
      {0,
       "Graphic Obj Start: ~B:Unknown Picture 3 ~\nObject Plane: B\n"
       "Top Corner B:B2 xoff = 0.500000 yoff = 0.000000\nBot Corner B:D5 xoff = 0.000000 yoff = 0.250000\n"
       "Object Attrs: Hidden:0, Locked:0, Print:1, Link:0, NoBorder:0\n\nGraphic Obj End: ~B:Unknown Picture 3 ~\n",
       "0 Placeholder inserted for B:Unknown Picture 3  at B:B2 as picture was unable to be decoded."},
      {1, "('||) B!A11: WARNING: Unknown object, B:Unknown Picture 3 , was at B:B2.\n",
       "0 Warning string inserted at end of sheet for B:Unknown Picture 3  at B:B2."},
      {1, "('||) B!A12: WARNING: Unknown object, B:Unknown Picture 3 , was at B:B2.\n", nullptr},
      {2, "", "0 Unknown object B:Unknown Picture 3  at B:B2 ignored."},
  };
  Book b(false);
  b.st.sheet = 1;
  b.st.dimensions[3] = 9;
  XLS_Palette_Defined(&b.st);
  XLS_Typefaces_Defined(&b.st);
  for (const auto& c : cases) {
    objectAnswer = c.answer;
    const std::string before = b.cells();
    errors.clear();
    EXPECT_EQ(xls_5_OBJ(obj.data(), int(obj.size()), &b.st), 0);
    EXPECT_EQ(b.cells().substr(before.size()), c.dump);
    if (c.report) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0], c.report);
    }
  }
  objectAnswer = 1;
}

TEST(XlsDumpFrame, HeaderColumnsAndEnd) {
  char path[] = "/tmp/xlsframeXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  KvSafeWriter target;
  FILE* out = Aopenfile(path, &target);
  ASSERT_NE(out, nullptr);
  ARealName(out, "in.xls");
  RangeRecord r;
  r.first = {0, 0, 1, 0, 0, 0};
  r.last = {21, 8, 1, 0, 0, 0};
  XLrangerec(out, r, "OLE_VIEW");
  Acolwidth3(out, 0, 9, 12);
  EXPECT_EQ(closefile(out, &target), 0);
  FILE* in = std::fopen(path, "r");
  std::string all;
  for (int c; (c = std::fgetc(in)) != EOF;) all += char(c);
  std::fclose(in);
  std::remove(path);
  EXPECT_EQ(all.rfind("*BEGIN SPREADSHEETS VERSION=500/430 ENCODING=7BIT\nSpreadsheet Dump Rev 5.00 Line Length 80\n"
                      "** \"Revstamp (libkvxls)\" @(#)Version: ",
                      0),
            0u)
      << all;
  EXPECT_NE(all.find("Current Doc Real Name: in.xls\nNamed Range, Name: .OLE_VIEW. Coordinate: B:A1..B:V9\n"
                     "Column Widths: A:12 B:12 C:12 D:12 E:12 F:12 G:12 H:12 \nColumn Widths: I:12 J:12 \n"
                     "Spreadsheet End\n*END SPREADSHEETS\n"),
            std::string::npos)
      << all;
}

}  // namespace

namespace {

// A BIFF8 OBJ record: the common object data, the further sub-records, the end.
std::vector<unsigned char> obj8(int type, int id, const std::vector<unsigned char>& more = {}) {
  std::vector<unsigned char> r = le({0x15, 18, type, id, 0x6011, 0, 0, 0, 0, 0, 0});
  append(r, more);
  append(r, le({0, 0}));
  return r;
}

// A drawing record: header and body.
std::vector<unsigned char> drawRec(int verInst, int type, const std::vector<unsigned char>& body, int stated = -1) {
  std::vector<unsigned char> r = le({verInst, type});
  const uint32_t n = stated < 0 ? uint32_t(body.size()) : uint32_t(stated);
  append(r, le({int(n & 0xFFFF), int(n >> 16)}));
  append(r, body);
  return r;
}

// One shape anchored from B3 to D6.
std::vector<unsigned char> shapeDrawing(int stated = -1) {
  std::vector<unsigned char> kids = drawRec(0x12, 0xF00A, le({1025, 0, 0xA00, 0}));
  append(kids, drawRec(0, 0xF010, le({0, 1, 100, 2, 50, 3, 0, 5, 0}), stated));
  return drawRec(15, 0xF004, kids);
}

// The picture formula of an embedded object made by the application, in storage 0x2A.
std::vector<unsigned char> pictureFormula(const std::string& app) {
  std::vector<unsigned char> f(21, 0);
  f[18] = uint8_t(app.size());
  f.insert(f.end(), app.begin(), app.end());
  if (app.size() % 2 == 0) f.push_back(0);
  append(f, {0x2A, 0, 0, 0});
  std::vector<unsigned char> r = le({9, int(f.size() - 4)});
  r.insert(r.end(), f.begin() + 4, f.end());
  return r;
}

}  // namespace

TEST(XlsObjects, Biff8ObjectsByKind) {
  const struct {
    const char* what;
    int type;
    std::vector<unsigned char> drawing;  // empty: no MSODRAWING before the object
    std::vector<unsigned char> more;
    int result;
    const char* report;
    const char* log;
  } cases[] = {
      {"rectangle", 2, shapeDrawing(), {}, 0, nullptr, "Embedding B:Rectangle 4"},
      {"check box", 11, shapeDrawing(), {}, 0, "0 Unknown object B:Checkbox 4 at B:B3 ignored.", nullptr},
      {"embedded document", 8, shapeDrawing(), pictureFormula("Word.Document.8"), 0,
       "0 Unknown object B:Picture 4 at B:B3 ignored.", nullptr},
      {"comment", 25, shapeDrawing(), {}, 1, nullptr, "Unable to import B:Comment 4"},
      {"text box", 6, shapeDrawing(), {}, 1, nullptr, "Unable to import B:Text 4"},
      {"button", 7, shapeDrawing(), {}, 0, nullptr, nullptr},
      {"malformed drawing", 2, shapeDrawing(1 << 20), {}, 1, nullptr, "Unable to import B:Rectangle 4"},
      {"malformed, with its application", 8, shapeDrawing(1 << 20), pictureFormula("Excel.Sheet.8"), 1, nullptr,
       "Unable to import B:Picture 4 (Excel.Sheet.8)"},
      {"no drawing", 9, {}, {}, 1, nullptr, "Unable to import B:Polygon 4"},
  };
  objectAnswer = 2;
  XlsEnableDrawings();
  for (const auto& c : cases) {
    Book b;
    b.st.sheet = 1;
    if (!c.drawing.empty()) xls_8_MSODRAWING(c.drawing.data(), int(c.drawing.size()), &b.st);
    const std::vector<unsigned char> r = obj8(c.type, 4, c.more);
    EXPECT_EQ(xls_8_OBJ(r.data(), int(r.size()), &b.st), c.result) << c.what;
    EXPECT_FALSE(b.st.drawingPending) << c.what;
    EXPECT_EQ(errors, c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{}) << c.what;
    EXPECT_EQ(logs, c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{}) << c.what;
  }
  objectAnswer = 1;
}

TEST(XlsObjects, ApplicationAndStorageOfEmbeddedObjects) {
  std::string app, storage;
  for (const char* name : {"Word.Document.8", "Excel.Sheet"}) {  // odd and even lengths
    const std::vector<unsigned char> r = obj8(8, 1, pictureFormula(name));
    ASSERT_TRUE(Find_Obj_App(r.data(), int(r.size()), &app, &storage)) << name;
    EXPECT_EQ(app, name);
    EXPECT_EQ(storage, "MBD0000002A");
  }
  // A formula cut before its storage number, and a record without one.
  std::vector<unsigned char> cut = obj8(8, 1, pictureFormula("Word.Document.8"));
  cut.resize(cut.size() - 6);
  EXPECT_FALSE(Find_Obj_App(cut.data(), int(cut.size()), &app, &storage));
  const std::vector<unsigned char> none = obj8(2, 1);
  EXPECT_FALSE(Find_Obj_App(none.data(), int(none.size()), &app, &storage));
  EXPECT_EQ(Get_Obj_Des(30), "Microsoft Office Drawing");
  EXPECT_EQ(Get_Obj_Des(10), "Unknown Object");
}
