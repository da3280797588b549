// The dump reader: documents written and read back, hand-written lines and their
// messages, and truncated texts, which must end the load cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cellput.h"
#include "comments.h"
#include "dumpread.h"
#include "dumptext.h"
#include "dumpwrite.h"
#include "formula.h"
#include "funcs.h"
#include "objtable.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "revfilt.h"
#include "afileinfo.h"
#include "shared.h"
#include "ssutil.h"
#include "zarray.h"

namespace {

std::string dumpOf(SSX* ctx) { return keptDump(ctx); }

const char* const kHead = "*BEGIN SPREADSHEETS VERSION=430/320 ENCODING=7BIT\n";
const char* const kTail = "*END SPREADSHEETS\n";

TEST(Reader, DocumentRoundTripsByteForByte) {
  DumpDoc a;
  a.typed(0, 0, 0, "42");
  a.typed(1, 0, 0, "0.1");
  a.typed(0, 1, 0, "say \"hi\" \\ there");
  a.typed(0, 2, 0, std::string(300, 'L').c_str());
  a.typed(2, 3, 0, "=1+2");
  a.typed(3, 3, 0, "=1+2");
  a.typed(4, 3, 0, "=A1*2");
  a.typed(26, 9, 3, "far");
  a.typed(0, 0, 27, "=A:A1");
  ssDoAddCommentLine(a.ctx, "Title", "a book");
  // Results as a calculation leaves them (nothing here calculates).
  const_cast<CellObj*>(a.cell(2, 3))->value = 3;
  const_cast<CellObj*>(a.cell(3, 3))->value = 3;
  const_cast<CellObj*>(a.cell(4, 3))->value = 84;
  const_cast<CellObj*>(a.cell(0, 0, 27))->value = 42;
  const std::string first = dumpOf(a.ctx);

  DumpDoc b;
  ASSERT_EQ(b.load(first), 0);
  EXPECT_TRUE(ssDumpReader().errors.empty()) << ssDumpReader().errors.front();
  const std::string second = dumpOf(b.ctx);
  EXPECT_EQ(renumbered(second), renumbered(first));
  DumpDoc c;
  ASSERT_EQ(c.load(second), 0);
  EXPECT_EQ(dumpOf(c.ctx), second);
  ASSERT_NE(b.cell(3, 3), nullptr);
  EXPECT_EQ(b.cell(3, 3)->content, b.cell(2, 3)->content);   // one shared formula
  EXPECT_EQ(b.cell(26, 9, 3)->kind, SS_KIND_TEXT);
  EXPECT_EQ(b.cell(0, 0)->value, 42);
}

TEST(Reader, NotAvailableAndErrorConstantsComeBack) {
  DumpDoc a;
  Coord na{0, 0, 0}, err{1, 0, 0};
  ASSERT_NE(PutCell(a.ctx, 0, &na, SS_KIND_NA, 0, 0, 0, 0), 0u);
  ASSERT_NE(PutCell(a.ctx, 0, &err, SS_KIND_ERROR, 0, 0, 0, 0), 0u);
  a.typed(2, 0, 0, "-7");
  const std::string text = dumpOf(a.ctx);
  DumpDoc b;
  ASSERT_EQ(b.load(text), 0);
  ASSERT_TRUE(b.cell(0, 0) && b.cell(0, 1) && b.cell(2, 0));
  EXPECT_EQ(b.cell(0, 0)->kind, SS_KIND_NA);
  EXPECT_EQ(b.cell(0, 1)->kind, SS_KIND_ERROR);
  EXPECT_EQ(b.cell(2, 0)->kind, SS_KIND_NUMBER);
  EXPECT_EQ(dumpOf(b.ctx), text);
}

// A document whose own forms are other than English reads the English file alike,
// and keeps its own forms and the file's currency afterwards.
TEST(Reader, EnglishFormsWhateverTheDocumentUses) {
  DumpDoc d;
  NumberSymbols local = *d.ctx->symbols;
  local.bytes[NUMSYM_DECIMAL] = ',';
  local.bytes[NUMSYM_GROUP] = '.';
  NumberSymbols* own = d.ctx->symbols;
  d.ctx->symbols = &local;
  const char ownComment = commentChar, ownArgSep = d.ctx->argSep;
  commentChar = '!';
  d.ctx->argSep = ';';
  const std::string text = std::string(kHead) +
                           "Symbols -EUR- - - 3 0 0 0 1\n"
                           "(DN||) A!A1; 0  =1.5+1\n"
                           "(DN||) A!A2; 0  =SUM({1,2;3,4});note\n"
                           "(DN||) A!A3: 2.5\n" +
                           kTail;
  const int status = d.load(text);
  EXPECT_EQ(d.ctx->symbols, &local);
  EXPECT_EQ(commentChar, '!');
  EXPECT_EQ(d.ctx->argSep, ';');
  EXPECT_EQ(local.bytes[NUMSYM_DECIMAL], ',');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(local.bytes + NUMSYM_CURRENCY), 3), "EUR");
  EXPECT_EQ(local.bytes[NUMSYM_CUR_PLACE], 1);
  d.ctx->symbols = own;
  commentChar = ownComment;
  d.ctx->argSep = ownArgSep;
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(ssDumpReader().errors.empty()) << ssDumpReader().errors.front();
  for (int row : {0, 1}) {
    ASSERT_NE(d.cell(0, row), nullptr) << row;
    EXPECT_LT(d.cell(0, row)->kind, SS_KIND_NUMBER) << row;
  }
  char shown[FORM_TEXT_MAX + 1];
  GetDspForm(d.ctx, d.cell(0, 1)->content, shown, 0, 1, 0);
  EXPECT_STREQ(shown, "=SUM({1,2;3,4});note");
  EXPECT_EQ(d.cell(0, 2)->value, 2.5);
}

TEST(Reader, HandWrittenLines) {
  DumpDoc d;
  const std::string text = std::string(kHead) +
      "** \"Author\" someone\n"
      "Spreadsheet Dump Rev 5.00 Line Length 30\n"
      "(DN||) A!A1: 12.5\n"
      "('DN||) A!B1: a\\b\"c\n"
      "(DN||) A!C1: \n"
      "A!D1: untyped means text\n"
      "B2: 7\n"
      "(DN||) A!E1; 3  =100000000000+\n"
      " 2\n"
      "Formula: 9\n"
      "(DN||) A!F1. 3  9\n"
      "(DN||) A!G1; \"a \\\"q\\\"\"  =\"a \"\n"
      "\n"
      "  an indented line is skipped\n"
      "Unknown Keyword: 1\n" + kTail + "after the ender: ignored\n";
  ASSERT_EQ(d.load(text), 0);
  EXPECT_TRUE(ssDumpReader().errors.empty()) << ssDumpReader().errors.front();
  EXPECT_EQ(d.kind(0, 0), SS_KIND_NUMBER);
  EXPECT_EQ(d.kind(1, 0), SS_KIND_TEXT);
  EXPECT_EQ(d.kind(2, 0), -1);   // attributes only: no cell
  EXPECT_EQ(d.kind(3, 0), SS_KIND_TEXT);
  EXPECT_EQ(d.kind(1, 1), SS_KIND_TEXT);   // no attribute string
  EXPECT_EQ(d.kind(4, 0), SS_KIND_FORM_NUM);
  EXPECT_EQ(d.kind(5, 0), SS_KIND_FORM_NUM);
  EXPECT_EQ(d.kind(6, 0), SS_KIND_FORM_TEXT);
  EXPECT_EQ(d.kind(7, 0), -1);
  ASSERT_NE(d.cell(5, 0), nullptr);
  EXPECT_EQ(d.cell(0, 0)->value, 12.5);
  EXPECT_EQ(d.cell(4, 0)->value, 3);
  EXPECT_EQ(d.cell(5, 0)->content, d.cell(4, 0)->content);
  char formula[FORM_TEXT_MAX + 1];
  dGetDspForm(d.ctx, d.cell(4, 0)->content, formula, 4, 0, 0);
  EXPECT_STREQ(formula, "=100000000000+2");   // joined from its continuation
  bool author = false;
  for (int i = 0; i < d.ctx->doc->nComments; ++i)
    author = author || (std::string(d.ctx->doc->comments[2 * i]) == "Author" &&
                        std::string(d.ctx->doc->comments[2 * i + 1]) == "someone");
  EXPECT_TRUE(author);
}

// A file that names no open cell leaves the window's open cell where it was, not on
// the last cell read (here on the third sheet, while the first is shown).
TEST(Reader, NoOpenCellInTheFileKeepsTheWindowsOwn) {
  DumpDoc d;
  ASSERT_NE(d.ctx->curWin, nullptr);
  const std::string text = std::string(kHead) + "Spreadsheet Dump Rev 5.00 Line Length 80\n"
                           "('DN||) A!A1: sheet A\n('DN||) B!C3: sheet B\n('DN||) C!D4: sheet C\n" + kTail;
  ASSERT_EQ(d.load(text), 0);
  const Coord open = d.ctx->curWin->openCell;
  EXPECT_EQ(open.sheet, 0);
  EXPECT_EQ(open.row, 0);
  EXPECT_EQ(open.col, 0);
}

// Sections that this writer does not write are read all the same: each custom
// style is kept as it stands, and the lines after the section load as before.
TEST(Reader, CustomStylesAreKeptAsTheyStand) {
  DumpDoc d;
  const std::string text = std::string(kHead) +
      "Spreadsheet Dump Rev 5.00 Line Length 80\n"
      "CUSTOM STYLES\n"
      "Thousands #,##0\n"
      "(DN||) A!A1: not a cell here\n"
      "END CUSTOM STYLES\n"
      "(DN||) A!A1: 4\n" + kTail;
  ASSERT_EQ(d.load(text), 0);
  EXPECT_TRUE(ssDumpReader().errors.empty());
  ASSERT_EQ(ssCustomStyleCount(d.ctx), 2);
  EXPECT_STREQ(ssCustomStyle(d.ctx, 0), "Thousands #,##0");
  EXPECT_STREQ(ssCustomStyle(d.ctx, 1), "(DN||) A!A1: not a cell here");
  EXPECT_EQ(ssCustomStyle(d.ctx, 2), nullptr);
  ASSERT_NE(d.cell(0, 0), nullptr);
  EXPECT_EQ(d.cell(0, 0)->value, 4);
}

// Numbers, as constants and as a formula's last value, read as strtod reads them,
// bit for bit: short plain decimals, the longest and the first too long, signs,
// zeros, a bare point, exponents, hex and leading zeros.
TEST(Reader, NumbersReadAsStrtodReadsThem) {
  const char* const numbers[] = {"0.13", "79992.13", "5", "-0", "-0.0", "0.1", "0.30000000000000004", "1.",
                                 "123456789012345", "1234567890123456", "12345678901234.5", "0.000000000000001",
                                 "-987654.321", "007.50", "2.5e3", "1E-5", "0x10", "9007199254740993"};
  for (const char* n : numbers) {
    DumpDoc d;
    const std::string text = std::string(kHead) + "(DN||) A!A1: " + n + "\n(DN||) A!B1; " + n + "  =1+2\n" + kTail;
    ASSERT_EQ(d.load(text), 0) << n;
    const double want = std::strtod(n, nullptr);
    for (int col : {0, 1}) {
      ASSERT_NE(d.cell(col, 0), nullptr) << n;
      EXPECT_EQ(std::memcmp(&d.cell(col, 0)->value, &want, sizeof want), 0) << n << " in column " << col;
    }
  }
}

TEST(Reader, ValuesOnlyLoadsResultsAsConstants) {
  DumpDoc d;
  const std::string text = std::string(kHead) +
      "(DN||) A!A1; 3  =1+2\n"
      "Formula: 4\n"
      "(DN||) A!A2. 3  4\n"
      "(DN||) A!A3; \"x\"  =\"x\"\n"
      "(DN||) A!A4; junk  =1\n" + kTail;
  ssSetReadText(d.ctx, text.data(), text.size());
  ASSERT_EQ(LoadPellum(d.ctx, nullptr, 0, 0, 1), 0);
  EXPECT_EQ(d.kind(0, 0), SS_KIND_NUMBER);
  EXPECT_EQ(d.cell(0, 0)->value, 3);
  EXPECT_EQ(d.kind(0, 1), SS_KIND_NUMBER);
  EXPECT_EQ(d.kind(0, 2), SS_KIND_TEXT);
  EXPECT_EQ(d.kind(0, 3), SS_KIND_TEXT);
}

TEST(Reader, MalformedLinesAreNotedAndSkipped) {
  struct Case { const char* line; const char* message; };
  const Case cases[] = {
      {"(DN||  A!A1: 1", "Expected closing paren on style setting"},
      {"(DN||)A!A1: 1", "Expected a space after the style spec"},
      {"(DN||) A!!1: 1", "Not a cell coordinate"},
      {"(DN||) A!A1:1", "Coordinate not followed by a space"},
      {"(DN||) A!A1; 3", "Missing formula"},
      {"(DN||) A!A1; \"never closed", "Missing formula"},
      {"(DN||) A!A1. 3  77", "Formula Lost"},
      {"(DN||) A!A1; 3  =1+*", "Trouble with cell"},
  };
  for (const Case& c : cases) {
    DumpDoc d;
    ASSERT_EQ(d.load(std::string(kHead) + c.line + "\n" + kTail), 0) << c.line;
    ASSERT_EQ(ssDumpReader().errors.size(), 1u) << c.line;
    EXPECT_EQ(ssDumpReader().errors[0].rfind(std::string(c.message) + ": ", 0), 0u)
        << ssDumpReader().errors[0];
  }
}

// A formula the reader cannot compile keeps the value its line gives, a number or
// a text; the note goes to the error log, and no cell of the sheet holds it.
TEST(Reader, AnUnreadableFormulaKeepsItsValueAndWritesNoCell) {
  DumpDoc d;
  ASSERT_EQ(d.load(std::string(kHead) + "(DN||) A!B1; 3  =1+*\n(DN||) A!B2; \"kept\"  =NOSUCH((\n" + kTail), 0);
  ASSERT_EQ(ssDumpReader().errors.size(), 2u);
  EXPECT_EQ(ssDumpReader().errors[0], "Trouble with cell: A:B1: =1+*");
  ASSERT_NE(d.cell(1, 0), nullptr);
  EXPECT_EQ(d.kind(1, 0), SS_KIND_NUMBER);
  EXPECT_EQ(d.cell(1, 0)->value, 3);
  EXPECT_EQ(d.kind(1, 1), SS_KIND_TEXT);
  EXPECT_STREQ(StrText(d.ctx, d.cell(1, 1)->content), "kept");
  for (int row = 0; row < 8; ++row) EXPECT_EQ(d.cell(0, row), nullptr) << row;
  EXPECT_EQ(d.ctx->doc->modified, 0);
}

TEST(Reader, TruncatedAndForeignTextsEndCleanly) {
  DumpDoc a;
  a.typed(0, 0, 0, "=1+2");
  a.typed(0, 1, 0, std::string(200, 'x').c_str());
  a.typed(1, 1, 0, "\"q\"");
  const std::string full = dumpOf(a.ctx);
  for (size_t cut = 0; cut < full.size(); cut += 7) {
    DumpDoc d;
    const std::string part = full.substr(0, cut);
    const int status = d.load(part);
    if (cut == 0) {
      EXPECT_NE(status, 0);
    }
  }
  DumpDoc d;
  EXPECT_NE(d.load("*BEGIN RIVAD VERSION=430/320 ENCODING=7BIT\n*END RIVAD\n"), 0);
  EXPECT_NE(d.load("not a dump at all\n"), 0);
  EXPECT_NE(d.load(""), 0);
}

TEST(Reader, ReadsFilesWithAndWithoutTheBuffer) {
  DumpDoc a;
  a.typed(0, 0, 0, "5");
  a.typed(1, 0, 0, std::string(500, 's').c_str());
  const std::string text = dumpOf(a.ctx);
  char path[] = "/tmp/ssdumpreadXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  { std::ofstream(path, std::ios::binary) << text; }
  for (const bool stream : {false, true}) {
    if (stream) setenv("SS_NO_READ_FROM_BUFFER", "1", 1);
    DumpDoc d;
    EXPECT_EQ(LoadPellum(d.ctx, path, 0, 0, 0), 0);
    EXPECT_EQ(dumpOf(d.ctx), text);
    unsetenv("SS_NO_READ_FROM_BUFFER");
  }
  unlink(path);
  DumpDoc d;
  EXPECT_NE(LoadPellum(d.ctx, "/nonexistent/dir/book.ks", 0, 0, 0), 0);
}

}  // namespace

namespace {

// Cell lines the format gives a meaning beyond the plain ones.
TEST(Reader, LinesThatEndTheLoadOrStayText) {
  // A cell past the last column, row or sheet can never be stored: the load ends there,
  // with what came before kept and nothing noted.
  for (const char* line : {"(DN||) A!A32768: 2", "(DN||) A!AAA1: 2", "A!ZZZ9: x", "(DN||) IW!A1: 2"}) {
    DumpDoc d;
    ASSERT_EQ(d.load(std::string(kHead) + "(DN||) A!A1: 1\n" + line + "\n(DN||) A!A3: 3\n" + kTail), 0) << line;
    EXPECT_EQ(d.kind(0, 0), SS_KIND_NUMBER) << line;
    EXPECT_EQ(d.kind(0, 2), -1) << line;
    EXPECT_TRUE(d.errors().empty()) << line;
    EXPECT_EQ(d.cell(0, 0, SS_LAST_SHEET + 1), nullptr) << line;   // the internal sheets stay the document's
  }
  // A new formula in a text format, or with no format, is the text it is; a numbered
  // one still takes its formula.
  DumpDoc d;
  ASSERT_EQ(d.load(std::string(kHead) +
                   "(DN||) A!A1; 3  =1+2\nFormula: 7\n"
                   "A!A2; 3  =1+2\n"
                   "('DN||) A!A3; 3  =1+2\n"
                   "A!A4. 3  7\n" + kTail),
            0);
  EXPECT_EQ(d.kind(0, 0), SS_KIND_FORM_NUM);
  for (int row : {1, 2}) {
    ASSERT_EQ(d.kind(0, row), SS_KIND_TEXT) << row;
    EXPECT_STREQ(StrText(d.ctx, d.cell(0, row)->content), "=1+2") << row;
  }
  EXPECT_EQ(d.kind(0, 3), SS_KIND_FORM_NUM);
  EXPECT_TRUE(d.errors().empty()) << d.errors().front();
}

TEST(Reader, CachedValuesOfDateStyledFormulas) {
  double serial = 0;
  int style = 0;
  DumpDoc probe;
  ASSERT_NE(GetValidDate(probe.ctx, "1/2/2000", &serial, &style), 0);
  struct Case { const char* line; int kind; double value; const char* text; };
  // Values-only: a date text reads as its date, an unreadable one in a date-styled
  // cell as text; elsewhere the leading number counts. A date serial of a dump
  // without standard date numbers gains the leap day of 1900, as a constant does.
  const Case cases[] = {
      {"(D1||) A!A1; 1/2/2000  =1", SS_KIND_NUMBER, serial, nullptr},
      {"(D1||) A!A1; 5xyz  =1", SS_KIND_TEXT, 0, "5xyz"},
      {"(DN||) A!A1; 5xyz  =1", SS_KIND_NUMBER, 5, nullptr},
      {"(D1||) A!A1; 36000  =1", SS_KIND_NUMBER, 36001, nullptr},
      {"(D1||) A!A1; 59  =1", SS_KIND_NUMBER, 59, nullptr},
      {"(DN||) A!A1; 36000  =1", SS_KIND_NUMBER, 36000, nullptr},
  };
  for (const Case& c : cases) {
    DumpDoc d;
    const std::string text = std::string(kHead) + c.line + "\n" + kTail;
    ssSetReadText(d.ctx, text.data(), text.size());
    ASSERT_EQ(LoadPellum(d.ctx, nullptr, 0, 0, 1), 0) << c.line;
    ASSERT_EQ(d.kind(0, 0), c.kind) << c.line;
    if (c.text) EXPECT_STREQ(StrText(d.ctx, d.cell(0, 0)->content), c.text) << c.line;
    else EXPECT_EQ(d.cell(0, 0)->value, c.value) << c.line;
  }
  // Kept as formulas, the date gives the cached value and the unreadable text none.
  DumpDoc d;
  ASSERT_EQ(d.load(std::string(kHead) + "(D1||) A!A1; 1/2/2000  =1\n(D1||) A!A2; 5xyz  =1\n" + kTail), 0);
  EXPECT_EQ(d.cell(0, 0)->value, serial);
  EXPECT_EQ(d.cell(0, 1)->value, 0);
}

TEST(Reader, EmbeddedDocumentsAreSkippedByPhysicalLines) {
  // The nested document is not folded: its own long line must not take its ender
  // along, and nested headers are counted.
  DumpDoc d;
  const std::string text = std::string(kHead) +
      "Graphic Obj Start: ~pic~\nObject Type: Graphics\n"
      "*BEGIN GRAPHICS VERSION=430/320 ENCODING=7BIT\n" + std::string(85, 'g') + "\n" +
      "*BEGIN RIVAD VERSION=430/320 ENCODING=7BIT\n" + std::string(80, 'r') + "\n*END RIVAD\n"
      "*ENDING is no ender\n" + std::string(160, 'h') + "\n*END GRAPHICS\n"
      "Graphic Obj End: ~pic~\n(DN||) A!A1: 7\n" + kTail;
  ASSERT_EQ(d.load(text), 0);
  ASSERT_EQ(d.kind(0, 0), SS_KIND_NUMBER);
  EXPECT_EQ(d.cell(0, 0)->value, 7);
  EXPECT_TRUE(d.errors().empty()) << d.errors().front();
}

TEST(Reader, ALoadedDocumentIsUnchangedAndFailuresAreReported) {
  DumpDoc a;
  a.typed(0, 0, 0, "5");
  a.typed(1, 0, 0, "=A1*2");
  ssDoAddCommentLine(a.ctx, "Title", "t");
  const std::string text = dumpOf(a.ctx);
  DumpDoc b;
  ASSERT_EQ(b.load(text), 0);
  EXPECT_EQ(b.ctx->doc->modified, 0);
  // Errors are reported, not written into the document.
  DumpDoc c;
  ASSERT_EQ(c.load(std::string(kHead) + "(DN||) A!A1:1\n" + kTail), 0);
  EXPECT_EQ(c.errors().size(), 1u);
  EXPECT_EQ(c.ctx->doc->modified, 0);
  // A load that fails says so to the user (or the running macro) as well.
  DumpDoc e;
  const int status = e.load("not a dump\n");
  EXPECT_NE(status, 0);
  EXPECT_EQ(e.ctx->macroError, status);
  DumpDoc f;
  EXPECT_EQ(LoadPellum(f.ctx, nullptr, 1, 0, 0), 1);
  EXPECT_EQ(f.ctx->macroError, 1);
}

}  // namespace

namespace {

// A suite directory whose revision filter turns "400/600" headers into current ones
// (or fails), and a temporary directory that must be left empty.
struct FilterDirs {
  std::filesystem::path root, suite, temp;
  explicit FilterDirs(const char* script) {
    char dir[] = "/tmp/ssloadrevXXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    root = dir;
    suite = root / "suite";
    temp = root / "tmp";
    std::filesystem::create_directories(suite / "filters");
    std::filesystem::create_directories(temp);
    // The filter is a service that runs the script beside it.
    const auto filter = suite / "filters" / "ss400500";
    std::filesystem::copy_file(KV_SCRIPT_FILTER, filter);
    std::ofstream(filter.string() + ".sh") << script;
    suitePath = suite.string();
    tempPath = temp.string();
    RuveCorvexDir = suitePath.data();
    RuveTempDir = tempPath.data();
  }
  ~FilterDirs() {
    RuveCorvexDir = nullptr;
    RuveTempDir = nullptr;
    std::filesystem::remove_all(root);
  }
  std::string suitePath, tempPath;
};

TEST(Reader, OtherRevisionsAreReadThroughTheFiltersCopy) {
  const std::string old = "*BEGIN SPREADSHEETS VERSION=400/600 ENCODING=7BIT\n(DN||) A!A1: 8\n" + std::string(kTail);
  {
    FilterDirs dirs("#!/bin/sh\nsed '1s|VERSION=400/600|VERSION=430/320|' \"$1\" > \"$2\"\n");
    const std::string path = (dirs.root / "old.ks").string();
    std::ofstream(path) << old;
    for (const bool fromFile : {true, false}) {
      DumpDoc d;
      ASSERT_EQ(fromFile ? LoadPellum(d.ctx, path.c_str(), 0, 0, 0) : d.load(old), 0) << fromFile;
      ASSERT_EQ(d.kind(0, 0), SS_KIND_NUMBER) << fromFile;
      EXPECT_EQ(d.cell(0, 0)->value, 8);
      EXPECT_TRUE(std::filesystem::is_empty(dirs.temp)) << fromFile;
    }
  }
  {
    // A filter that fails loads nothing and leaves nothing behind.
    FilterDirs dirs("#!/bin/sh\nexit 3\n");
    DumpDoc d;
    EXPECT_NE(d.load(old), 0);
    EXPECT_EQ(d.kind(0, 0), -1);
    EXPECT_TRUE(std::filesystem::is_empty(dirs.temp));
  }
  // Without a filter the document is refused as the header reader says.
  DumpDoc d;
  EXPECT_EQ(d.load(old), A_HDR_NEWER);
  EXPECT_EQ(d.kind(0, 0), -1);
}

}  // namespace

namespace {

TEST(Reader, NativeDocumentsAreTold) {
  DumpDoc d;
  struct Case { const char* text; int native; };
  const Case headers[] = {
      {"*BEGIN SPREADSHEETS VERSION=430/320 ENCODING=7BIT", 1},
      {"*BEGIN SPREADSHEETS VERSION=400/600 ENCODING=7BIT", 1},   // another revision
      {"*BEGIN RIVAD VERSION=430/320 ENCODING=7BIT", 0},
      {"Spreadsheet Dump Rev 5.00 Line Length 80", 0},
      {"", 0},
  };
  for (const Case& c : headers) EXPECT_EQ(docIsRev3(d.ctx, c.text), c.native) << c.text;
  const Case names[] = {{"book.ks", 1}, {"/a.b/book.ks", 1}, {"book.ks.bak", 0}, {"book.KS", 0}, {"ks", 0}, {"", 0}};
  for (const Case& c : names) EXPECT_EQ(wasNativeCorvexSSDoc(d.ctx, c.text), c.native) << c.text;
  char path[] = "/tmp/sssizeXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "12345", 5), 5);
  close(fd);
  EXPECT_EQ(getFileSize(path), 5);
  unlink(path);
  EXPECT_EQ(getFileSize(path), -1);
}

}  // namespace

namespace {

// How many times the document's formula hash lists the formula.
int hashEntries(SSX* ctx, uint32_t form) {
  int n = 0;
  for (int b = 0; b < FORM_HASH_BUCKETS; ++b) {
    const uint32_t bucket = zReadArray(ctx, ctx->doc->formHash, nullptr, b, nullptr);
    for (int i = 0, m = zSizeArray(ctx, bucket); i < m; ++i)
      n += zReadArray(ctx, bucket, nullptr, i, nullptr) == form ? 1 : 0;
  }
  return n;
}

TEST(Reader, NumberedFormulaLinesTakeTheOneFormula) {
  const int kCells = 300;
  std::string text = std::string(kHead) + "(DN||) A!A1; 1  =B1+1\nFormula: 7\n";
  for (int row = 2; row <= kCells; ++row) text += "(DN||) A!A" + std::to_string(row) + ". 1  7\n";
  text += kTail;
  DumpDoc d;
  ASSERT_EQ(d.load(text), 0);
  const uint32_t form = d.cell(0, 0)->content;
  ASSERT_EQ(d.cell(0, kCells - 1)->content, form);
  EXPECT_EQ(hashEntries(d.ctx, form), 1);
  EXPECT_EQ(static_cast<const FormObj*>(ObjPtr(d.ctx, form))->refs, kCells);
  // Written back as one full line and numbered lines, and given up with its last cell.
  EXPECT_NE(renumbered(dumpOf(d.ctx)).find("(DN||) A!A300. 1  #0\n"), std::string::npos);
  for (int row = 0; row < kCells; ++row) {
    const Coord at{row, 0, 0};
    RemoveCell(d.ctx, &at);
  }
  EXPECT_EQ(hashEntries(d.ctx, form), 0);
}

TEST(Reader, ArrayFormulaKeepsItsOutputRange) {
  const std::string line = "(DN||) A!E1; 0  ~A:E1..A:E3~  +TRANSPOSE(A1..C1)";
  DumpDoc d;
  ASSERT_EQ(d.load(std::string(kHead) + line + "\n" + kTail), 0);
  EXPECT_TRUE(d.errors().empty()) << d.errors().front();
  const std::string saved = dumpOf(d.ctx);
  EXPECT_NE(saved.find(line + "\n"), std::string::npos) << saved;
  DumpDoc again;
  ASSERT_EQ(again.load(saved), 0);
  EXPECT_EQ(dumpOf(again.ctx), saved);
}

TEST(Reader, TextEndingInsideAFoldedLineStoresNothingOfIt) {
  DumpDoc a;
  a.typed(0, 0, 0, "7");
  a.typed(0, 1, 0, std::string(200, 'w').c_str());
  const std::string full = dumpOf(a.ctx);
  const size_t start = full.find("A!A2: ");
  ASSERT_NE(start, std::string::npos);
  // Cut after the first physical line, and after the first continuation.
  const size_t first = full.find('\n', start) + 1;
  for (const size_t cut : {first, full.find('\n', first) + 1}) {
    DumpDoc d;
    ASSERT_EQ(d.load(full.substr(0, cut)), 0);
    EXPECT_EQ(d.kind(0, 0), SS_KIND_NUMBER);
    EXPECT_EQ(d.kind(0, 1), -1) << cut;
  }
  DumpDoc d;
  EXPECT_EQ(d.load(""), -1);
}

TEST(Reader, DefaultFaceNamedByTheFileIsKept) {
  // Another writer lists the default face; a format with a font part refers to it as
  // face 0. Saved back, the file is the same.
  DumpDoc a;
  const std::string plain = dumpOf(a.ctx);
  const std::string table = "TYPEFACE TABLE\nEND TYPEFACE TABLE\n";
  const std::string attrs = "Attr Table End\n";
  std::string text = plain;
  ASSERT_NE(text.find(table), std::string::npos);
  text.replace(text.find(table), table.size(), "TYPEFACE TABLE\nHelvetica\nEND TYPEFACE TABLE\n");
  text.insert(text.find(attrs), "<(DN|B|) >\n");
  const std::string ender = kTail;
  text.insert(text.find(ender), "(DN|B|) A!A1: 5\n(DN||) A!A2: 6\n");
  const std::string corner = "Bottom Right Corner A:A1\n";
  text.replace(text.find(corner), corner.size(), "Bottom Right Corner A:A2\n");
  DumpDoc d;
  ASSERT_EQ(d.load(text), 0);
  EXPECT_EQ(dumpOf(d.ctx), text);
}

}  // namespace
