// The dump reader: documents written and read back, hand-written lines and their
// messages, and truncated texts, which must end the load cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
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
