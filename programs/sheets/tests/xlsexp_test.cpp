// The Excel targets of sheetexp: the record layer, the number-format texts and the
// function tables as tables of cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "exptree.h"
#include "imputil.h"
#include "oleaccess.h"
#include "recbytes.h"
#include "sheetexp.h"
#include "stg.h"
#include "xl5fmt.h"
#include "xlscolour.h"
#include "xlsform.h"
#include "xlsrec.h"
#include "xlstabs.h"

namespace {

using namespace expo;

// The bytes the calls wrote through the older writer's plain file.
template <typename F>
std::string recorded(F calls) {
  // With the flag off, records go to the plain file xlsFP; with it on they go to xlsStream, as the
  // continuation case further down shows. Setting it here keeps the capture independent of what an
  // earlier case left behind.
  xlsExcel5 = false;
  return recordedThrough(xlsFP, calls);
}

// The builders run while the table is being initialised, so every record has been captured before
// the first comparison.
TEST(ExportExcel, RecordBuildersLayOutTheirFields) {
  // The double 0.001 with its lowest byte first, as the record stores it.
  const uint8_t delta[8] = {0xFC, 0xA9, 0xF1, 0xD2, 0x4D, 0x62, 0x50, 0x3F};
  // One integer token: 0x1E, then the 16-bit value 5. The cases that pass it with length 3 expect
  // these three bytes at the end of the record.
  const uint8_t tokens[3] = {0x1E, 0x05, 0x00};
  struct Case {
    const char* what;
    std::string bytes;
    // The whole record as hex pairs: id, data length, data, each number with its low byte first.
    // NUMBER 1.0 reads 03 02 for id 0x0203, 0E 00 for 14 bytes, then row 1, column 2, format 15
    // and the eight bytes of the double.
    const char* expected;
  } cases[] = {
      {"LHRECORD has no data", recorded([] { XlsLHRecord(); }), "94 00 00 00"},
      {"empty HEADER holds its length byte", recorded([] { XlsHeader(""); }), "14 00 01 00 00"},
      {"FOOTER", recorded([] { XlsFooter("&P"); }), "15 00 03 00 02 26 50"},
      {"fixed length wins: BOF3", recorded([] {
         // The call asks for 2 bytes but 6 are written, because this record has a fixed length.
         // The buffer has to be cleared first, or bytes of an earlier record would show up in the
         // expected zeros.
         ClearXlsRecBuf();
         WriteXLSRec(XR_BOF3, XlsRecBuf, 2);
       }),
       "09 02 06 00 00 00 00 00 00 00"},
      {"COLINFO of column 5 alone", recorded([] { XlsColInfo(5, 5, 2560, 15, 0); }),
       "7D 00 0C 00 05 00 05 00 00 0A 0F 00 00 00 02 00"},
      {"NUMBER 1.0", recorded([] { XlsNumber(1, 2, 15, 1.0); }),
       "03 02 0E 00 01 00 02 00 0F 00 00 00 00 00 00 00 F0 3F"},
      {"NUMBER -2.5", recorded([] { XlsNumber(0, 0, 0, -2.5); }),
       "03 02 0E 00 00 00 00 00 00 00 00 00 00 00 00 00 04 C0"},
      {"NUMBER 0", recorded([] { XlsNumber(0, 0, 0, 0.0); }),
       "03 02 0E 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"LABEL with its zero byte", recorded([] { XlsLabel(0, 1, 16, "ab"); }),
       "04 02 0B 00 00 00 01 00 10 00 02 00 61 62 00"},
      {"BLANK", recorded([] { XlsBlank(3, 4, 21); }), "01 02 06 00 03 00 04 00 15 00"},
      {"BOOLERR", recorded([] { XlsBoolErr(0, 0, 15, 1); }), "05 02 08 00 00 00 00 00 0F 00 01 00"},
      {"DIMENSIONS", recorded([] { XlsDimensions(0, 3, 0, 2); }),
       "00 02 0A 00 00 00 03 00 00 00 02 00 00 00"},
      {"DELTA 0.001", recorded([&] { XlsDelta(delta); }), "10 00 08 00 FC A9 F1 D2 4D 62 50 3F"},
      {"DEFAULTROWHEIGHT", recorded([] { XlsDefaultRowHeight(12.75); }), "25 02 04 00 00 00 FF 00"},
      {"CALCMODE", recorded([] { XlsCalcMode(1); }), "0D 00 02 00 01 00"},
      {"1904", recorded([] { Xls1904(0); }), "22 00 02 00 00 00"},
      {"TOPMARGIN", recorded([] { XlsTopMargin(1.0); }), "28 00 08 00 00 00 00 00 00 00 F0 3F"},
      {"FONT", recorded([] { XlsFont(200, 1, 0x7FFF, "Arial"); }),
       "31 02 0C 00 C8 00 01 00 FF 7F 05 41 72 69 61 6C"},
      {"FORMAT of BIFF3", recorded([] { XlsFormat("0.00"); }), "1E 00 05 00 04 30 2E 30 30"},
      {"STRING", recorded([] { XlsString("x"); }), "07 02 03 00 01 00 78"},
      {"SELECTION", recorded([] { XlsSelection(2, 1); }),
       "1D 00 0F 00 03 02 00 01 00 00 00 01 00 02 00 02 00 01 01"},
      {"WINDOW2 with gridlines", recorded([] { XlsWindow2(true, 0, 0); }),
       "3E 02 0A 00 B6 00 00 00 00 00 00 00 00 00"},
      {"ROW placeholder", recorded([] { XlsRow(4, 0, 3, 255, 0); }),
       "08 02 10 00 04 00 00 00 03 00 FF 00 00 00 00 00 40 01 00 00"},
      {"built-in STYLE", recorded([] { XlsStyle(0, true, 0, 0xFF, nullptr); }), "93 02 04 00 00 80 00 FF"},
      {"user STYLE", recorded([] { XlsStyle(16, false, 0, 0, "S"); }), "93 02 04 00 10 00 01 53"},
      {"SETUP", recorded([] { XlsSetup(1, 100, 1, 1, 1, 0x44); }),
       "A1 00 0C 00 01 00 64 00 01 00 01 00 01 00 44 00"},
      {"NAME", recorded([&] { XlsName(0, 0, 0, "N", 3, tokens); }),
       "18 02 0A 00 00 00 00 01 03 00 4E 1E 05 00"},
      {"FORMULA of BIFF3/4, a number", recorded([&] { XlsFormula(0, 0, 15, 1.0, 3, tokens, 0, false); }),
       "06 02 15 00 00 00 00 00 0F 00 00 00 00 00 00 00 F0 3F 02 00 03 00 1E 05 00"},
      {"FORMULA of BIFF5, a boolean", recorded([&] { XlsFormula(0, 0, 15, 2.0, 3, tokens, 1, true); }),
       "06 00 19 00 00 00 00 00 0F 00 01 00 01 00 00 00 FF FF 02 00 00 00 00 00 03 00 1E 05 00"},
      {"FORMULA, a string", recorded([&] { XlsFormula(0, 0, 15, 0, 0, tokens, 2, false); }),
       "06 02 12 00 00 00 00 00 0F 00 00 00 00 00 00 00 FF FF 02 00 00 00"},
      {"FORMULA, error 7", recorded([&] { XlsFormula(0, 0, 15, 0, 0, tokens, 7, false); }),
       "06 02 12 00 00 00 00 00 0F 00 02 00 07 00 00 00 FF FF 02 00 00 00"},
      {"GCW straight to the file", recorded([] { XlsUnknown(); }),
       "AB 00 22 00 20 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF "
       "FF FF FF FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, hex(c.bytes)) << c.what;
}

// The three calls share one buffer, so each comparison covers just the bytes its own encoder has
// to fill: four, two and eight.
TEST(ExportExcel, IntelEncoders) {
  uint8_t b[8] = {};
  WriteINTELLong(b, 0x12345678u);
  EXPECT_EQ("78 56 34 12", hex(std::string(reinterpret_cast<char*>(b), 4)));
  WriteINTELShort(b, 0x06BE);
  EXPECT_EQ("BE 06", hex(std::string(reinterpret_cast<char*>(b), 2)));
  // Negative zero comes out without its sign bit, as plain zero. The buffer still starts with BE
  // 06 34 12 from the calls above, so the zeros must come from this call.
  Write8ByteIeee(b, -0.0);
  EXPECT_EQ("00 00 00 00 00 00 00 00", hex(std::string(reinterpret_cast<char*>(b), 8)));
}

// Stands in for the host's callback that turns bytes into 16-bit characters. It stops at count or
// at the zero byte, returns the number converted and writes no terminator. Going through unsigned
// char keeps bytes above 127 from being sign-extended.
int widen(char16_t* dst, const char* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  return i;
}

// A record longer than 2080 data bytes must be split: 3000 bytes become a first record of 2080 and
// a CONTINUE record of 920. The test writes through a real OLE stream and then reads the raw bytes
// back.
TEST(ExportExcel, LongExcel5RecordsContinue) {
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
  // The slot numbers are the contract with the loader: 15 opens a storage, 16 creates one and 17
  // widens text. The other slots stay zero.
  table[15].func = reinterpret_cast<OleGenericFunc>(&StgOpenStorage);
  table[16].func = reinterpret_cast<OleGenericFunc>(&StgCreateDocfile);
  table[17].func = reinterpret_cast<OleGenericFunc>(&widen);
  LoadOleExportFuncsC(table);
  OleHandle* tmp = CreateOleStgTemp();
  ASSERT_NE(nullptr, tmp);
  xlsStream = CreateOleStream(tmp, "Book");
  ASSERT_NE(nullptr, xlsStream);
  // From here on records go to xlsStream. The flag is cleared again before the first later ASSERT
  // that could leave the test early, so other cases don't inherit it.
  xlsExcel5 = true;
  std::string data(3000, '\0');
  // The pattern repeats every 256 bytes and 2080 is 8 * 256 + 32, so the continuation must begin
  // with 0x20. A second part that wrongly restarted at the beginning of the data would begin with
  // 0x00.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i & 0xFF);
  WriteXLSRec(XR_EXTERNNAME, reinterpret_cast<const uint8_t*>(data.data()), 3000);
  XlsEOF();
  xlsExcel5 = false;
  // Three headers of 4 bytes plus the data make 3012; the end record has no data.
  EXPECT_EQ(4 + 2080 + 4 + 920 + 4, TellOle(xlsStream));
  // The stream underneath holds the record, its continuation and the end.
  IStream* written = xlsStream->table->entries[xlsStream->index].stream;
  std::string back(3012, '\0');
  uint32_t got = 0;
  // Writing left the position at the end, so the read has to go back to the start first.
  ASSERT_EQ(S_OK, written->Seek(0, 0, nullptr));
  ASSERT_EQ(S_OK, written->Read(back.data(), 3012, &got));
  ASSERT_EQ(3012u, got);
  // The bytes are already copied into back, so the stream can be closed before they are compared.
  // The stream goes first, then the storage that holds it.
  EXPECT_EQ(1, CloseStream(xlsStream));
  xlsStream = nullptr;
  CloseOleStgTemp(tmp);
  OleGlobalDestructor(tmp);
  // Id 0x0223 and length 0x0820, which is 2080.
  EXPECT_EQ("23 02 20 08", hex(back.substr(0, 4)));
  EXPECT_EQ(data.substr(0, 2080), back.substr(4, 2080));
  // Id 0x003C is CONTINUE and 0x0398 is 920. Its header sits at 4 + 2080 = 2084, so its data
  // starts at 2088.
  EXPECT_EQ("3C 00 98 03", hex(back.substr(2084, 4)));
  EXPECT_EQ(data.substr(2080), back.substr(2088, 920));
  EXPECT_EQ("0A 00 00 00", hex(back.substr(3008)));
}

TEST(ExportExcel, NumberFormatTexts) {
  struct Case {
    int dest;
    // Taken up by code 0xB00, which means "use the default style". A default that is itself 0xB00
    // ends in General instead of referring to itself again.
    int defaultStyle;
    // The high byte selects the kind of format and, for the numeric kinds, the low byte gives the
    // decimals: 0x202 is kind 2 with two places, "0.00". A low byte of 0x0F asks for no fixed
    // places, which gives General for kind 2 but "0" for kind 3.
    int code;
    const char* text;
  } cases[] = {
      {DEST_XL5, 0, 0x202, "0.00"},
      {DEST_XL5, 0, 0x20F, "General"},
      {DEST_XL5, 0, 0x30F, "0"},
      {DEST_XL5, 0, 0x502, "$#,##0.00_);($#,##0.00)"},
      {DEST_XL5, 0, 0x50F, "$#,##0_);($#,##0)"},
      {DEST_XL5, 0, 0x701, "0.0%"},
      {DEST_XL5, 0, 0x403, "0.000E+00"},
      {DEST_XL5, 0, 0x60F, "#,##0_);(#,##0)"},
      {DEST_XL5, 0, 0x100, "B"},
      {DEST_XLS, 0, 0xB00, "General"},
      {DEST_XLS, 0x702, 0xB00, "0.00%"},
      {DEST_XLS, 0xB00, 0xB00, "General"},
      {DEST_XL5, 0, 0x804, "mm/dd/yy"},
      {DEST_XLS, 0, 0x804, "dd.mm.yy"},
      {DEST_XLS, 0, 0x80F, "mmmm\\ yyyy"},
      {DEST_XLS, 0, 0xA01, "h:mm\\ AM/PM"},
      {DEST_XLS, 0, 0xA07, "General"},
      {DEST_XLS, 0, 0xF00, "General"},
      {DEST_XLS, 0, 0x30E, "0.00000000000000"},
  };
  for (const Case& c : cases) {
    // The conversion takes the target and the default style from globals, so both must be set
    // before each call. The target matters for dates: 0x804 gives a different text for each of the
    // two.
    destSS = c.dest;
    XlsDefNumStyle = c.defaultStyle;
    EXPECT_EQ(c.text, KvToXLSFormatString(c.code)) << std::hex << c.code;
  }
  std::string t = "0";
  // The request for 15 places is cut to the shorter run in the expected text, and the same call
  // adds the decimal point.
  DOZEROS(t, 15);
  EXPECT_EQ("0.#########", t);
  XlsDefNumStyle = 0;
}

TEST(ExportExcel, FunctionLookup) {
  struct Case {
    int dest;
    // Switches the set of known functions for DEST_XLS: with it CEILING is found as 288, while
    // PRICE and DCOUNT are not found.
    bool rev4;
    const char* name;
    // What number means depends on kind: the token byte for an operator (3 is the 03 that ends
    // "+A1+1"), Excel's function index for a built-in, 255 for an add-in function and -1 when
    // nothing matches.
    int kind, number;
    // Whether the arguments must be rewritten before the call is written. HLOOKUP and XHLOOKUP
    // share index 101, but just the second has a handler.
    bool handler;
  } cases[] = {
      {DEST_XL5, false, "+", XLSF_OPERATOR, 3, false},
      {DEST_XL5, false, "<>", XLSF_OPERATOR, 14, false},
      {DEST_XL5, false, "%", XLSF_NONE, -1, false},
      {DEST_XL5, false, "LOG", XLSF_BUILTIN, 23, false},
      // The suite's INT cuts towards zero as TRUNC does; its ISERROR leaves #N/A out
      // as ISERR does. The hidden functions of Excel's meaning are Excel's own.
      {DEST_XL5, false, "INT", XLSF_BUILTIN, 197, false},
      {DEST_XL5, false, "ISERROR", XLSF_BUILTIN, 126, false},
      {DEST_XL5, false, "XLINT", XLSF_BUILTIN, 25, false},
      {DEST_XL5, false, "XLISERROR", XLSF_BUILTIN, 3, false},
      {DEST_XL5, false, "XLMOD", XLSF_BUILTIN, 39, false},
      {DEST_XL5, false, "XLFIND", XLSF_BUILTIN, 124, false},
      {DEST_XL5, false, "YEARABS", XLSF_BUILTIN, 69, false},
      {DEST_XLS, false, "XLDATE", XLSF_BUILTIN, 65, false},
      {DEST_XL5, false, "ISNUMBER", XLSF_BUILTIN, 128, false},
      {DEST_XL5, false, "DOLLAR", XLSF_BUILTIN, 13, true},
      {DEST_XL5, false, "DCOUNT", XLSF_BUILTIN, 40, false},
      {DEST_XL5, false, "XDCOUNT", XLSF_BUILTIN, 40, false},
      {DEST_XL5, false, "HLOOKUP", XLSF_BUILTIN, 101, false},
      {DEST_XL5, false, "XHLOOKUP", XLSF_BUILTIN, 101, true},
      {DEST_XL5, false, "MID", XLSF_BUILTIN, 31, true},
      {DEST_XL5, false, "PRICE", XLSF_ADDIN, 255, false},
      {DEST_XL5, false, "AVG", XLSF_BUILTIN, 5, false},
      {DEST_XL5, false, "VIEWGET", XLSF_NONE, -1, false},
      {DEST_XLS, true, "PRICE", XLSF_NONE, -1, false},
      {DEST_XLS, true, "DCOUNT", XLSF_NONE, -1, false},
      {DEST_XLS, false, "CEILING", XLSF_NONE, -1, false},
      {DEST_XLS, true, "CEILING", XLSF_BUILTIN, 288, false},
      {DEST_XLS, true, "TINV", XLSF_NONE, -1, false},
      {DEST_XLS, false, "SPELLING.CHECK", XLSF_BUILTIN, 260, false},
  };
  for (const Case& c : cases) {
    destSS = c.dest;
    XLSRev4 = c.rev4;
    XlsFuncFound f;
    EXPECT_EQ(c.number, KvToXLSFunc(c.name, &f)) << c.name;
    EXPECT_EQ(c.kind, f.kind) << c.name;
    EXPECT_EQ(c.handler, f.handler != nullptr) << c.name;
  }
  destSS = DEST_XL5;
  XlsFuncFound f;
  KvToXLSFunc("SUM", &f);
  // -1 marks a variable number of arguments, so the formula has to store the count with the call.
  EXPECT_EQ(-1, f.argc);
  EXPECT_EQ(0, XlsAreaClass);
  KvToXLSFunc("AVEDEV", &f);
  // The lookup also sets this global as a side effect, and it decides how an area argument is
  // encoded. In the token cases below, A1..B2 starts with 25 inside SUM but with 65 inside AVEDEV.
  EXPECT_EQ(11, XlsAreaClass);
  KvToXLSFunc("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", &f);
  // The name that was not found is kept for reporting, cut to 31 of its 36 characters here.
  EXPECT_STREQ("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", XlsMissingFunc);
  // The add-in's place is its place in the sheet's list, else its own number + 1.
  KvToXLSFunc("PRICE", &f);
  EXPECT_EQ(7, f.addin);
  // PRICE has number 6. Without a list its place was 6 + 1 = 7; in this list it stands second, so
  // its place becomes 2.
  const std::vector<int> used = {13, 6};
  XlsSheetAddIns = &used;
  KvToXLSFunc("PRICE", &f);
  EXPECT_EQ(2, f.addin);
  // The global points at a local vector, so it must be cleared before the test returns.
  XlsSheetAddIns = nullptr;
  XLSRev4 = false;
}

// The formula after the handler of its outer call.
std::string handled(const char* formula) {
  destSS = DEST_XL5;
  // Nodes live in shared storage, so the tree of the previous formula is dropped before a new one
  // is built.
  FtreeReset();
  const uint16_t root = KvBuildTree(formula);
  if (!root) return "(no tree)";
  XlsFuncFound f;
  // The root node is the outermost call, and its text is the function name to look up. Handlers of
  // nested calls are not run here.
  KvToXLSFunc(getnodeP(root).text, &f);
  if (!f.handler) return "(no handler)";
  int16_t restart = 0;
  // The handler changes the tree in place, so printing the same root afterwards shows the
  // rewritten arguments. A non-zero return means the arguments can't be converted.
  if (f.handler(root, &restart) != 0) return "(status)";
  char out[OUTSTR_SIZE];
  // KvPrintTree returns the length and the terminator is set here.
  out[KvPrintTree(root, out)] = 0;
  return out;
}

// Positions that count from 0 in the suite count from 1 in Excel, hence 1+(...), with brackets
// that keep a compound argument whole. MIRR and IRR change the order of their arguments, and
// STRING turns its number of decimals into a format text, so 2 becomes "0.00".
TEST(ExportExcel, ArgumentHandlers) {
  const char* cases[][2] = {
      {"MID(A1,0,3)", "MID(A1,1+(0),3)"},
      {"REPLACE(A1,2,1,\"x\")", "REPLACE(A1,1+(2),1,\"x\")"},
      {"FIND(\"a\",A1,0)", "FIND(\"a\",A1,1+(0))"},
      {"CHOOSE(A1,1,2)", "CHOOSE(1+(A1),1,2)"},
      {"MIRR(A1..A3,B1,C1)", "MIRR(C1,A1..A3,B1)"},
      {"IRR(B1,A1..A3)", "IRR(A1..A3,B1)"},
      {"INDEX(A1..C3,B1,C1)", "INDEX(A1..C3,1+(C1),1+(B1),1)"},
      {"STRING(A1,2,2)", "STRING(A1,\"0.00\")"},
      {"STRING(A1)", "STRING(A1,\"0\")"},
      {"STRING(A1,7)", "STRING(A1,\"0%\")"},
      {"STRING(A1,B1,2)", "STRING(A1,\"General\")"},
      {"STRING(A1,B1+1,2)", "(status)"},
      {"DCOUNT(A1..B3,0,C1..C2)", "(no handler)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c[1], handled(c[0])) << c[0];
}

}  // namespace

namespace {

TEST(ExportExcel, AShortStreamWriteEndsTheRunWithItsError) {
  ResetExport();
  xlsExcel5 = true;
  xlsStream = nullptr;  // no open stream: the write transfers nothing
  ::testing::internal::CaptureStderr();
  // A value the exit can't be mistaken for: if XlsEOF returned normally, status would stay -1 and
  // the check for 1 would fail.
  int status = -1;
  try {
    XlsEOF();
  } catch (const SheetsExit& e) {
    status = e.code;
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  xlsExcel5 = false;
  ResetExport();
  EXPECT_EQ(1, status);
  EXPECT_NE(std::string::npos, said.find("Input/output error")) << said;
}

}  // namespace

namespace {

// The tokens of a formula for the target, or the status when it has one.
std::string tokensOf(int dest, bool rev4, const char* formula) {
  // Target and revision are globals read during the conversion. The revision is put back before
  // the first return, so each way out leaves it false; the target stays as set.
  destSS = dest;
  XLSRev4 = rev4;
  uint8_t tokens[XLS_TOKENS];
  int status = 0;
  bool isVolatile = false;
  const int n = XLScopyexpr(formula, tokens, &status, &isVolatile);
  XLSRev4 = false;
  // A negative count means the text is not a formula, as with "2", which lacks the leading sign.
  // It is tested before status, and a count is used as a length just when both checks pass.
  if (n < 0) return "(no formula)";
  if (status) return "(status " + std::to_string(status) + ")";
  return std::string(isVolatile ? "volatile " : "") + hex(std::string(reinterpret_cast<char*>(tokens), size_t(n)));
}

TEST(ExportExcel, FormulaTokens) {
  struct Case {
    int dest;
    const char* formula;
    // Operands come before their operator. "+A1+1" is 44 00 C0 00 (row 0 with both relative bits,
    // column 0), 1E 01 00 (integer 1) and 03 (add); $A$1 has the relative bits clear. 70000
    // doesn't fit 16 bits and is stored as a double after 1F. In PRICE the name token counts as an
    // argument, so one argument gives the count 02 before FF 00.
    const char* tokens;
  } cases[] = {
      {DEST_XL5, "+A1+1", "44 00 C0 00 1E 01 00 03"},
      {DEST_XL5, "+$A$1*2.5", "44 00 00 00 1F 00 00 00 00 00 00 04 40 05"},
      {DEST_XL5, "+70000", "1F 00 00 00 00 00 17 F1 40"},
      {DEST_XL5, "+SUM(A1..B2)", "25 00 C0 01 C0 00 01 42 01 04 00"},
      {DEST_XL5, "+AVEDEV(A1..B2)", "65 00 C0 01 C0 00 01 42 01 0D 01"},
      {DEST_XL5, "+NOW()", "volatile 41 4A 00"},
      {DEST_XL5, "+-A1", "44 00 C0 00 13"},
      {DEST_XL5, "+(A1)", "44 00 C0 00 15"},
      {DEST_XL5, "+A1#AND#B1", "44 00 C0 00 44 00 C0 01 42 02 24 00"},
      {DEST_XL5, "+#NOT#A1", "44 00 C0 00 42 01 26 00"},
      {DEST_XL5, "+A1#XOR#B1", "(status 1)"},
      {DEST_XL5, "+\"abc\"", "17 03 61 62 63"},
      {DEST_XL5, "+MID(A1,0,3)", "44 00 C0 00 1E 01 00 1E 00 00 15 03 1E 03 00 41 1F 00"},
      {DEST_XL5, "+CHOOSE(A1,1,2)", "1E 01 00 44 00 C0 00 15 03 1E 01 00 1E 02 00 42 03 64 00"},
      {DEST_XL5, "+B:A1", "5A FF FF 00 00 00 00 00 00 00 00 01 00 01 00 00 C0 00"},
      {DEST_XL5, "+FOO(1)", "(status 1)"},
      {DEST_XL5, "+A1>=2", "44 00 C0 00 1E 02 00 0C"},
      {DEST_XL5, "2", "(no formula)"},
      {DEST_XLS, "+CEILING(A1,1)", "(status 1)"},
      {DEST_XL5, "+PRICE(A1)",
       "39 01 00 00 00 00 00 00 00 00 00 07 00 00 00 00 00 00 00 00 00 00 00 00 00 44 00 C0 00 42 02 FF 00"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.tokens, tokensOf(c.dest, false, c.formula)) << c.formula;
  // Kept outside the table because the loop passes false for the revision. The function index 288
  // is 0x0120, stored as 20 01.
  EXPECT_EQ("44 00 C0 00 1E 01 00 41 20 01", tokensOf(DEST_XLS, true, "+CEILING(A1,1)"));
}

TEST(ExportExcel, DeepFormulasStopAtThePendingBound) {
  // Sixty nested calls stay open until the innermost 1 is reached, which is more than the
  // converter keeps pending. It must answer with a status instead of writing past its storage.
  std::string deep = "+";
  for (int i = 0; i < 60; ++i) deep += "ABS(";
  deep += "1";
  for (int i = 0; i < 60; ++i) deep += ")";
  EXPECT_EQ("(status 1)", tokensOf(DEST_XL5, false, deep.c_str()));
}

}  // namespace

namespace {

TEST(ExportExcel, PaletteColours) {
  // Colours are given as ink amounts, so an untouched entry has no ink and is white. Entry 2
  // becomes 255 - 155 = 100 red, with no green or blue.
  std::vector<ColourEntry> map(3);
  map[1].k = 255;
  map[2].c = 155, map[2].m = 255, map[2].y = 255;  // RGB 100, 0, 0
  EXPECT_EQ(9, KvToXLSColor(0, map));   // white
  EXPECT_EQ(8, KvToXLSColor(1, map));   // black
  EXPECT_EQ(16, KvToXLSColor(2, map));  // dark red
  EXPECT_EQ(8, KvToXLSColor(128, map));
  EXPECT_EQ(8, KvToXLSColor(7, map));   // not in the map
  // Red, green, blue and the expected palette index. Strength picks between a bright and a dark
  // entry: green at 200 gives the bright 11, blue at 100 the dark 18.
  const int rgb[][4] = {
      {255, 0, 0, 10},   {0, 200, 0, 11}, {0, 0, 255, 12},   {0, 0, 100, 18},  {255, 255, 0, 13},
      {100, 100, 0, 19}, {255, 0, 255, 14}, {0, 255, 255, 15}, {0, 100, 100, 21}, {128, 128, 128, 23},
      {200, 200, 200, 22},
  };
  for (const auto& c : rgb) EXPECT_EQ(c[3], XlsColorFromRGB(c[0], c[1], c[2])) << c[0] << "," << c[1] << "," << c[2];
}

}  // namespace

namespace {

// KvToXl5SetUpLists reads the styles from Xl5Doc and fills Xl5List, both globals. They are emptied
// before and after each test so that no styles or list positions carry over.
class Excel5Formats : public ::testing::Test {
 protected:
  void SetUp() override {
    destSS = DEST_XL5;
    Xl5Doc = Xl5Document{};
    Xl5List = Xl5Lists{};
  }
  void TearDown() override {
    Xl5Doc = Xl5Document{};
    Xl5List = Xl5Lists{};
  }
};

TEST_F(Excel5Formats, StylesShareFontsAndFormats) {
  Xl5Style plain;
  plain.numberFormat = 0x202;  // "0.00", built in
  Xl5Style shaded = plain;
  shaded.pattern = 1;
  shaded.patternColour1 = 6;
  shaded.patternColour2 = 50;
  Xl5Style dated;
  dated.numberFormat = 0x804;  // "mm/dd/yy", no built-in
  // These bits come out below as weight 700 and height 720, which is 36 points in twips.
  dated.attrs = 0x1 | (4u << 19);
  dated.fontColour = 60;
  Xl5Doc.styles = {plain, shaded, dated, plain};
  KvToXl5SetUpLists();
  // Numbering starts at 16, after the fixed formats written ahead of the list. The fourth style
  // equals the first and gets the same index, so four styles need three entries.
  EXPECT_EQ((std::vector<int>{16, 17, 18, 16}), Xl5List.styleXF);
  // Index 9 is past the four styles and falls back to format 0.
  EXPECT_EQ(0, GetXFIdxFromSPIdx(9));
  ASSERT_EQ(3u, Xl5List.xfs.size());
  EXPECT_EQ(2, Xl5List.xfs[0].format);
  EXPECT_EQ(Xl5List.xfs[0].font, Xl5List.xfs[1].font);
  EXPECT_EQ(6, Xl5List.xfs[0].font);  // position 0 plus 5, past the unused index 4
  // "mm/dd/yy" has no built-in number here, so it gets 164, while "0.00" above uses the built-in
  // 2.
  EXPECT_EQ(164, Xl5List.xfs[2].format);
  ASSERT_EQ(2u, Xl5List.fonts.size());
  EXPECT_EQ(720, Xl5List.fonts[1].height);
  EXPECT_EQ(700, Xl5List.fonts[1].weight);
  EXPECT_EQ(8, Xl5List.fonts[1].colour);
  // Solid: the second colour is the foreground, the background 0.
  EXPECT_EQ(1, Xl5List.xfs[1].pattern);
  EXPECT_EQ(0, Xl5List.xfs[1].fore);
  EXPECT_EQ(0, Xl5List.xfs[1].back);
  EXPECT_EQ(0, KvToXl5Color(50, 8));
  // A colour number outside the range gives the fallback passed in, which is also how font colour
  // 60 became 8 above.
  EXPECT_EQ(9, KvToXl5Color(60, 9));
  // Literal characters are escaped with a backslash and the three-letter year is widened to four.
  EXPECT_EQ("mmm\\ d\\,\\ yyyy", Xl5FormatText("mmm d, yyy"));
  EXPECT_EQ("mm/dd/yy", Xl5FormatText("dddd"));
  EXPECT_EQ("0.0%", Xl5FormatText("0.0%"));
  // The alignment sits in the high four bits; the low ones are ignored, and 0x50 has no
  // counterpart and gives 0.
  const int aligns[][2] = {{0x10, 1}, {0x20, 3}, {0x30, 2}, {0x40, 4}, {0x50, 0}, {0x0F, 0}};
  for (const auto& a : aligns) EXPECT_EQ(a[1], KvToXLSAlign(a[0])) << a[0];
}

TEST_F(Excel5Formats, AnEmptyWorkbookWritesTheFixedRecords) {
  const std::string bytes = recorded([] {
    Xls5Write_FontList();
    Xls5Write_FormatList();
    Xls5Write_XFormatList();
    Xls5Write_Styles();
  });
  // FONT 0 of 280 twips, then the four fixed fonts.
  EXPECT_EQ("31 00 14 00 18 01 00 00 FF 7F 90 01 00 00 00 02 00 00 05 41 72 69 61 6C", hex(bytes.substr(0, 24)));
  EXPECT_EQ("31 00 14 00 C8 00 01 00 FF 7F BC 02", hex(bytes.substr(24, 12)));
  // Each of the five fonts takes 4 header bytes and 20 data bytes.
  const size_t formats = 5 * 24;
  EXPECT_EQ("1E 04 1A 00 05 00 17 22 24 22", hex(bytes.substr(formats, 10)));
  size_t at = formats;
  const int lengths[8] = {23, 28, 29, 34, 50, 41, 58, 49};
  for (int n : lengths) {
    // The length byte follows the 4-byte header and the 2-byte format number. A record is
    // therefore 4 + 3 + n bytes, and a wrong length would also put every later offset out.
    EXPECT_EQ(n, static_cast<unsigned char>(bytes[at + 6]));
    at += 4 + 3 + size_t(n);
  }
  EXPECT_EQ("E0 00 10 00 00 00 00 00 F5 FF 20 00 C0 20 00 00 00 00 00 00", hex(bytes.substr(at, 20)));
  EXPECT_EQ("E0 00 10 00 00 00 00 00 F5 FF 20 F4 C0 20", hex(bytes.substr(at + 20, 14)));
  // The last of the 16 fixed formats is the first one for cells: 01 00 replaces the F5 FF of the
  // style formats before it.
  EXPECT_EQ("E0 00 10 00 00 00 00 00 01 00 20 00 C0 20", hex(bytes.substr(at + 15 * 20, 14)));
  at += 16 * 20;
  EXPECT_EQ("93 02 04 00 10 80 03 FF 93 02 04 00 11 80 06 FF", hex(bytes.substr(at, 16)));
  // Six style records of 8 bytes must end the output exactly, so an extra record fails here too.
  EXPECT_EQ(at + 6 * 8, bytes.size());
}

TEST_F(Excel5Formats, XFRecordWords) {
  Xl5XF x;
  x.font = 6;
  x.format = 164;
  x.lock = 1;
  x.wrap = 1;
  x.halign = 2;
  x.pattern = 1;
  x.fore = 10;
  x.back = 0;
  // Four pairs of line style and colour. The third pair, 5 and 10, is packed into the pattern word
  // and the other three share the two border words, so distinct values reveal any swapped side.
  const uint8_t sides[8] = {1, 8, 2, 9, 5, 10, 6, 11};
  std::memcpy(x.side, sides, 8);
  // align 2|8|0x20|0x400|0x800|0x1000|0x2000|0x4000; colour 10+0x2000; pattern 1|5<<6|10<<9;
  // borders 1|2<<3|6<<6|8<<9; colours 9|11<<7.
  EXPECT_EQ("E0 00 10 00 06 00 A4 00 01 00 2A 7C 0A 20 41 15 91 11 89 05",
            hex(recorded([&] { Xls5Write_XFormat(x); })));
}

}  // namespace
