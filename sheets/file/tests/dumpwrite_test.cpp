// The dump writer on small documents: the sections it writes, the cell lines by kind
// and mode, formula numbering, padding, and saving over an existing file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cellput.h"
#include "dumptext.h"
#include "dumpwrite.h"
#include "funcs.h"
#include "rowcol.h"
#include "calcvalue.h"
#include "comments.h"
#include "formula.h"
#include "shared.h"
#include "uisvc.h"
#include "sheetdoc.h"
#include "recalc.h"
#include "sshost.h"
#include "ssutil.h"
#include "xlt.h"

namespace {

class Writer : public ::testing::Test {
 protected:
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  void SetUp() override { ssLoadVocabulary(ctx); }
  void number(int col, int row, double v) {
    Coord c{row, int16_t(col), 0};
    ASSERT_NE(PutCell(ctx, 0, &c, SS_KIND_NUMBER, v, 0, 0, 0), 0u);
  }
  void typed(int col, int row, const char* text) {
    ctx->curWin->openCell = Coord{row, int16_t(col), 0};
    ASSERT_NE(LoadCell(ctx, text), 0u) << text;
  }
  std::string dump(int mode, int encrypt = 0) { return keptDump(ctx, mode, encrypt); }
  static std::vector<std::string> lines(const std::string& text) { return dumpLines(text); }
  static std::vector<std::string> cellLines(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& l : lines(text))
      if (l.rfind("(", 0) == 0 || l.rfind("P (", 0) == 0 || l.rfind("Formula:", 0) == 0) out.push_back(l);
    return out;
  }
};

TEST_F(Writer, EmptyDocumentHasTheSectionsAndNoCells) {
  const auto all = lines(dump(SS_DUMP_NORMAL));
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(all.front().rfind("*BEGIN SPREADSHEETS VERSION=430/", 0), 0u) << all.front();
  EXPECT_EQ(all.back(), "*END SPREADSHEETS");
  auto has = [&](const std::string& l) { return std::find(all.begin(), all.end(), l) != all.end(); };
  EXPECT_TRUE(has("Spreadsheet Dump Rev 5.00 Line Length 80"));
  EXPECT_TRUE(has("TYPEFACE TABLE"));
  EXPECT_TRUE(has("Attr Table Start"));
  EXPECT_TRUE(has("Attr Table End"));
  EXPECT_TRUE(has("Date Numbers Standard"));
  EXPECT_TRUE(cellLines(dump(SS_DUMP_NORMAL)).empty());
}

// A formula line: its head up to the separator, then (the value is whatever the
// last calculation left) two spaces and the tail.
bool formulaLine(const std::string& line, const std::string& head, const std::string& tail) {
  return line.rfind(head, 0) == 0 && line.size() >= head.size() + tail.size() + 2 &&
         line.compare(line.size() - tail.size() - 2, std::string::npos, "  " + tail) == 0;
}

TEST_F(Writer, CellLinesByKindAndMode) {
  number(0, 0, 42);
  number(1, 0, 2.5);
  typed(0, 1, "say \"hi\"");
  typed(1, 2, "=1+2");
  typed(2, 2, "=1+2");
  typed(3, 2, "=1+2");
  const auto normal = cellLines(dump(SS_DUMP_NORMAL));
  ASSERT_EQ(normal.size(), 7u);
  EXPECT_EQ(normal[0], "(DN||) A!A1: 42");
  EXPECT_EQ(normal[1], "(DN||) A!B1: 2.5");
  EXPECT_EQ(normal[2], "('DN||) A!A2: say \"hi\"");
  EXPECT_TRUE(formulaLine(normal[3], "(DN||) A!B3; ", "=1+2")) << normal[3];
  ASSERT_EQ(normal[4].rfind("Formula: ", 0), 0u) << normal[4];
  const std::string id = normal[4].substr(9);
  EXPECT_TRUE(formulaLine(normal[5], "(DN||) A!C3. ", id)) << normal[5];
  EXPECT_TRUE(formulaLine(normal[6], "(DN||) A!D3. ", id)) << normal[6];

  // Export: every formula in full and no numbers.
  const auto exported = cellLines(dump(SS_DUMP_EXPORT));
  ASSERT_EQ(exported.size(), 6u);
  for (int i = 3; i < 6; ++i) {
    const std::string col(1, char('B' + i - 3));
    EXPECT_TRUE(formulaLine(exported[size_t(i)], "(DN||) A!" + col + "3; ", "=1+2")) << exported[size_t(i)];
  }
  // Local decimal: constants take the document's character.
  NumberSymbols comma{};
  comma.bytes[NUMSYM_DECIMAL] = ',';
  NumberSymbols* saved = ctx->symbols;
  ctx->symbols = &comma;
  const auto local = cellLines(dump(SS_DUMP_LOCAL_DECIMAL));
  ctx->symbols = saved;
  EXPECT_EQ(local[1], "(DN||) A!B1: 2,5");
}

// The line of the cell at (col, row) of sheet 0 among the cell lines.
std::string lineOf(const std::vector<std::string>& cells, const std::string& coord) {
  for (const auto& l : cells)
    if (l.find(") " + coord + ":") != std::string::npos || l.find(") " + coord + ";") != std::string::npos)
      return l;
  return "";
}

// Not-available and error constants carry the codes a formula reading them gets,
// not the zero they hold as numbers.
TEST_F(Writer, NotAvailableAndErrorConstantsCarryTheirCodes) {
  Coord na{0, 0, 0}, err{0, 1, 0};
  ASSERT_NE(PutCell(ctx, 0, &na, SS_KIND_NA, 0, 0, 0, 0), 0u);
  ASSERT_NE(PutCell(ctx, 0, &err, SS_KIND_ERROR, 0, 0, 0, 0), 0u);
  const auto cells = cellLines(dump(SS_DUMP_NORMAL));
  std::string na17, err17;
  BestDspStr(ctx, sSPLNA, na17, false);
  BestDspStr(ctx, sSPLERROR, err17, false);
  EXPECT_EQ(lineOf(cells, "A!A1"), "(DN||) A!A1: " + na17);
  EXPECT_EQ(lineOf(cells, "A!B1"), "(DN||) A!B1: " + err17);
}

TEST_F(Writer, CellBeyondTheSingleLetters) {
  Coord c{0, 26, 26};
  ASSERT_NE(PutCell(ctx, 0, &c, SS_KIND_NUMBER, 5, 0, 0, 0), 0u);
  EXPECT_EQ(lineOf(cellLines(dump(SS_DUMP_NORMAL)), "AA!AA1"), "(DN||) AA!AA1: 5");
}

// A document of another language writes the English forms, gets its own back after
// the write, and its text reads back in an English document to the same formula.
TEST_F(Writer, FileFormsWhateverTheDocumentUses) {
  typed(0, 0, "=SUM({1,2;3,4})+1.5;note");
  number(1, 0, 2.5);
  ReCalc(ctx, 0);
  // The document's forms (as a document with "." between thousands has them).
  NumberSymbols local = *ctx->symbols;
  local.bytes[NUMSYM_DECIMAL] = ',';
  local.bytes[NUMSYM_GROUP] = '.';
  NumberSymbols* own = ctx->symbols;
  ctx->symbols = &local;
  const char ownComment = commentChar;
  const char ownArgSep = ctx->argSep;
  commentChar = '!';
  ctx->argSep = ';';
  char shown[FORM_TEXT_MAX + 1];
  GetDspForm(ctx, CellPtr(ctx, GetCell(ctx, 0, 0, 0))->content, shown, 0, 0, 0);
  EXPECT_STREQ(shown, "=SUM({1;2!3;4})+1,5!note");   // shown as it is typed there
  const std::string normal = dump(SS_DUMP_NORMAL);
  const auto displayed = cellLines(dump(SS_DUMP_DISPLAYED));
  const auto local3 = cellLines(dump(SS_DUMP_LOCAL_DECIMAL));
  EXPECT_EQ(ctx->symbols, &local);
  EXPECT_EQ(commentChar, '!');
  EXPECT_EQ(ctx->argSep, ';');
  ctx->symbols = own;
  commentChar = ownComment;
  ctx->argSep = ownArgSep;

  const std::string formula = lineOf(cellLines(normal), "A!A1");
  EXPECT_TRUE(formulaLine(formula, "(DN||) A!A1; 11.5", "=SUM({1,2;3,4})+1.5;note")) << formula;
  EXPECT_EQ(lineOf(displayed, "A!B1"), "(DN||) A!B1: 2.5");   // as displayed, in English
  EXPECT_EQ(lineOf(local3, "A!B1"), "(DN||) A!B1: 2,5");      // the document's own character
  EXPECT_TRUE(formulaLine(lineOf(local3, "A!A1"), "(DN||) A!A1; 11.5", "=SUM({1,2;3,4})+1.5;note"));
  DumpDoc english;
  ASSERT_EQ(english.load(normal), 0);
  EXPECT_TRUE(english.errors().empty()) << english.errors().front();
  const CellObj* back = english.cell(0, 0);
  ASSERT_NE(back, nullptr);
  ASSERT_LT(back->kind, SS_KIND_NUMBER);
  char text[FORM_TEXT_MAX + 1];
  GetDspForm(english.ctx, back->content, text, 0, 0, 0);
  EXPECT_STREQ(text, "=SUM({1,2;3,4})+1.5;note");
}

TEST_F(Writer, VocabularyIsEnglishWhileWriting) {
  typed(0, 0, "=1#AND#0");
  const uint32_t form = CellPtr(ctx, GetCell(ctx, 0, 0, 0))->content;
  const int translating = TrEnglishTrLocal_Enabled;
  const int english = SSLangIsEnglish;
  TrEnglishTrLocal_Enabled = 1;
  LoadStringIntoGlossary("SS operator", "#AND#", "#UND#");
  SSLangIsEnglish = 0;
  getBlocks(ctx, 1, 0);
  char shown[FORM_TEXT_MAX + 1];
  GetDspForm(ctx, form, shown, 0, 0, 0);
  const std::string before = shown;
  const std::string line = lineOf(cellLines(dump(SS_DUMP_NORMAL)), "A!A1");
  GetDspForm(ctx, form, shown, 0, 0, 0);
  const std::string after = shown;
  LoadStringIntoGlossary("SS operator", "#AND#", "#AND#");   // the later entry wins
  TrEnglishTrLocal_Enabled = translating;
  SSLangIsEnglish = english;
  getBlocks(ctx, 1, 0);
  EXPECT_EQ(before, "=1#UND#0");
  EXPECT_TRUE(formulaLine(line, "(DN||) A!A1; ", "=1#AND#0")) << line;
  EXPECT_EQ(after, "=1#UND#0");
}

// A line longer than one formatted piece is cut, and keeps its end: the next line
// stays a line of its own.
TEST_F(Writer, OverlongLineIsCutAndEnded) {
  ssDoAddCommentLine(ctx, "Long", std::string(5000, 'c').c_str());
  const auto all = lines(dump(SS_DUMP_NORMAL));
  const auto comment = std::find_if(all.begin(), all.end(), [](const std::string& l) { return l.rfind("** \"Long\" ", 0) == 0; });
  ASSERT_NE(comment, all.end());
  EXPECT_EQ(comment->size(), 4102u);
  EXPECT_EQ(comment[1], "Num ExtLinks: 0");
}

TEST_F(Writer, DisplayedModeWritesConstantsOnly) {
  number(0, 0, 7);
  typed(1, 0, "=1+2");
  typed(2, 0, "=\"a\"&\"b\"");
  ReCalc(ctx, 0);
  const std::string text = dump(SS_DUMP_DISPLAYED);
  for (const auto& l : cellLines(text)) {
    EXPECT_EQ(l.find(';'), std::string::npos) << l;
    EXPECT_NE(l.find(": "), std::string::npos) << l;
  }
  // Read back, the formulas are constants of their values: a text result a text.
  DumpDoc back;
  ASSERT_EQ(back.load(text), 0);
  ASSERT_EQ(back.kind(1, 0), SS_KIND_NUMBER);
  EXPECT_EQ(back.cell(1, 0)->value, 3);
  ASSERT_EQ(back.kind(2, 0), SS_KIND_TEXT);
  EXPECT_STREQ(StrText(back.ctx, back.cell(2, 0)->content), "ab");
}

TEST_F(Writer, LongLinesAreFoldedInTheFile) {
  std::string text(200, 'w');
  typed(0, 0, text.c_str());
  const std::string file = dump(SS_DUMP_NORMAL);
  std::istringstream in(file);
  for (std::string physical; std::getline(in, physical);)
    EXPECT_LE(physical.size(), size_t(SS_DUMP_LINE_LENGTH));
  EXPECT_EQ(cellLines(file).at(0), "('DN||) A!A1: " + text);
  // A text longer than a display line or a formatted piece is kept whole, and one
  // that holds a newline stays one line of the file: no part of a text is ever read
  // as a line of its own, and the line break reads back as one.
  const std::string texts[] = {std::string(6000, 'v'), "two\nCalculation On Command"};
  for (int row = 1; row <= 2; ++row) {
    Coord c{row, 0, 0};
    ASSERT_NE(PutCell(ctx, 0, &c, SS_KIND_TEXT, 0, mkshared(ctx, texts[row - 1].c_str()), 0, 0), 0u);
  }
  const std::string again = dump(SS_DUMP_NORMAL);
  DumpDoc back;
  const int16_t mode = back.ctx->doc->calcMode;
  ASSERT_EQ(back.load(again), 0);
  EXPECT_EQ(back.ctx->doc->calcMode, mode);
  ASSERT_EQ(back.kind(0, 1), SS_KIND_TEXT);
  EXPECT_EQ(StrText(back.ctx, back.cell(0, 1)->content), texts[0]);
  ASSERT_EQ(back.kind(0, 2), SS_KIND_TEXT);
  EXPECT_STREQ(StrText(back.ctx, back.cell(0, 2)->content), texts[1].c_str());
}

TEST_F(Writer, EncryptedBodyIsPaddedToBlocks) {
  number(0, 0, 1);
  for (int encrypt : {0, 1}) {
    const std::string text = dump(SS_DUMP_NORMAL, encrypt);
    // Counted from the header line's newline.
    const size_t header = text.find('\n');
    const size_t ender = text.find("*END SPREADSHEETS\n");
    ASSERT_NE(ender, std::string::npos);
    const size_t endOfEnder = ender + std::strlen("*END SPREADSHEETS\n");
    if (encrypt) {
      EXPECT_NE(text.find("ENCRYPTED=ON"), std::string::npos);
      EXPECT_EQ((text.size() - header) % 64, 0u);
    } else {
      EXPECT_EQ(text.size(), endOfEnder);
    }
  }
}

class SaveDir : public Writer {
 protected:
  std::string dir;
  void SetUp() override {
    Writer::SetUp();
    char tmpl[] = "/tmp/ssdumpXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
          out.push_back(e->d_name);
      closedir(d);
    }
    return out;
  }
  static std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
};

TEST_F(SaveDir, SaveReplacesTheFileWithTheBufferText) {
  number(0, 0, 3);
  const std::string path = dir + "/book.ks";
  { std::ofstream(path) << "old contents that are longer than nothing\n"; }
  ASSERT_EQ(DumpPellum(ctx, 5.0, path.c_str(), SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0), 0);
  EXPECT_FALSE(ssDumpWriter().dumping);
  const std::string saved = slurp(path);
  // The file holds exactly the text a kept buffer holds, and nothing is left beside it.
  std::string kept = dump(SS_DUMP_NORMAL);
  const std::string realName = "Current Doc Real Name: ";
  kept.replace(kept.find(realName) + realName.size(), 0, path);
  EXPECT_EQ(saved, kept);
  EXPECT_EQ(entries(), std::vector<std::string>{"book.ks"});
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  // Saved again, an existing file keeps the permissions it has.
  chmod(path.c_str(), 0600);
  ASSERT_EQ(DumpPellum(ctx, 5.0, path.c_str(), SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0), 0);
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(SaveDir, KeptBufferWritesNoFile) {
  number(0, 0, 3);
  const std::string path = dir + "/book.ks";
  ssDumpWriter().keepBuffer = true;
  ASSERT_EQ(DumpPellum(ctx, 5.0, path.c_str(), SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0), 0);
  ssDumpWriter().keepBuffer = false;
  const SSWriteBuf& b = ssDumpWriter().buffer;
  const std::string text(b.data, size_t(b.length));
  ssFreeWriteBuf(ctx, &ssDumpWriter().buffer);
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(text.rfind("*BEGIN SPREADSHEETS", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 18), "*END SPREADSHEETS\n");
}

TEST_F(SaveDir, SaveToAMissingDirectoryFailsAndChangesNothing) {
  const std::string path = dir + "/no/such/book.ks";
  NumberSymbols* own = ctx->symbols;
  const char argSep = ctx->argSep, comment = commentChar;
  EXPECT_NE(DumpPellum(ctx, 5.0, path.c_str(), SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0), 0);
  EXPECT_FALSE(ssDumpWriter().dumping);
  EXPECT_EQ(ctx->symbols, own);
  EXPECT_EQ(ctx->argSep, argSep);
  EXPECT_EQ(commentChar, comment);
  EXPECT_EQ(ctx->fileFlag, 0);
  EXPECT_EQ(ssDumpWriter().buffer.data, nullptr);
  EXPECT_TRUE(entries().empty());
}

// Two saves differ at most in the time they were made.
std::string withoutTime(std::string text) {
  const std::string key = "** \"Last Modified\" ";
  if (const size_t at = text.find(key); at != std::string::npos)
    text.erase(at + key.size(), text.find('\n', at) - at - key.size());
  return text;
}

// A save names who saved when, with which version; the document keeps what it read.
TEST_F(SaveDir, SaveStampsTheRevisionComments) {
  const std::pair<const char*, const char*> stored[] = {
      {"Creator", "the first"}, {"Revisor", "someone before"}, {"Last Modified", "long ago"},
      {"Last Modified Version", "4 (1)"}};
  for (const auto& [name, value] : stored) ssDoAddCommentLine(ctx, name, value);
  char user[256];
  ssGetUserName(ctx, user, sizeof user);
  std::string saved;
  ASSERT_EQ(ssDumpDocument(ctx, (dir + "/book.ks").c_str(), SS_DUMP_NORMAL, &saved), 0);
  const auto all = lines(saved);
  auto has = [&](const std::string& l) { return std::find(all.begin(), all.end(), l) != all.end(); };
  EXPECT_TRUE(has("** \"Creator\" the first"));
  EXPECT_TRUE(has(std::string("** \"Revisor\" ") + user));
  EXPECT_TRUE(has("** \"Last Modified Version\" 5 (1416005)"));
  EXPECT_FALSE(has("** \"Last Modified\" long ago"));
  // The plain write gives the stored texts back, as a loaded document holds them.
  const auto plain = lines(dump(SS_DUMP_NORMAL));
  for (const auto& [name, value] : stored)
    EXPECT_NE(std::find(plain.begin(), plain.end(), "** \"" + std::string(name) + "\" " + value), plain.end()) << name;
}

TEST_F(SaveDir, DocumentTextWithAndWithoutTheBuffer) {
  number(0, 0, 7);
  typed(1, 0, "=A1+1");
  const std::string path = dir + "/book.ks";
  std::string viaBuffer, viaFile;
  ASSERT_EQ(ssDumpDocument(ctx, path.c_str(), SS_DUMP_NORMAL, &viaBuffer), 0);
  setenv("SS_NO_WRITE_TO_BUFFER", "1", 1);
  ASSERT_EQ(ssDumpDocument(ctx, path.c_str(), SS_DUMP_NORMAL, &viaFile), 0);
  // Saving through the writer's own file gives the same bytes as through the buffer.
  ASSERT_EQ(ssDumpDocument(ctx, path.c_str(), SS_DUMP_NORMAL, nullptr), 0);
  const std::string direct = slurp(path);
  unsetenv("SS_NO_WRITE_TO_BUFFER");
  ASSERT_EQ(ssDumpDocument(ctx, path.c_str(), SS_DUMP_NORMAL, nullptr), 0);
  EXPECT_EQ(withoutTime(slurp(path)), withoutTime(direct));
  // The text form names no file of its own: the temporary file it went through is gone.
  EXPECT_EQ(withoutTime(viaFile), withoutTime(viaBuffer));
  EXPECT_EQ(entries(), std::vector<std::string>{"book.ks"});
  EXPECT_EQ(ssDumpWriter().buffer.data, nullptr);
}

TEST_F(Writer, ClipboardHoldsTheRangeWithItsRowFormats) {
  number(0, 0, 1);
  number(5, 0, 2);   // outside the range
  number(1, 1, 3);
  typed(0, 2, "=A1*2");
  AddFormatToRowCol(ctx, 0, 1, 1, 0);
  addCellToRowList(ctx, nullptr, 0, 1, 8, 1);   // a formatted empty cell right of the range
  const Rng range{0, 2, 0, 0, 1, 0};
  std::string text;
  char name[256] = "";
  ASSERT_EQ(SSWriteToClipBoard(ctx, &text, name, sizeof name, &range), 0);
  EXPECT_NE(access(name, F_OK), 0);   // taken into the caller's contents and deleted
  const auto all = lines(text);
  auto has = [&](const std::string& l) { return std::find(all.begin(), all.end(), l) != all.end(); };
  EXPECT_TRUE(has("ClipBoard File: Range:A:A1..A:B3 Type:Copy"));
  // The row's whole list, though its formatted cell lies right of the range.
  EXPECT_NE(text.find("\nFormat Row A !2:(DN||)  \nRow List A !2: 8-8:"), std::string::npos) << text;
  const auto cells = cellLines(text);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0], "(DN||) A!A1: 1");
  EXPECT_EQ(cells[1], "(DN||) A!B2: 3");
  EXPECT_TRUE(formulaLine(cells[2], "(DN||) A!A3; ", "=A1*2"));   // export mode: no "Formula:"
  // Without contents the file is left to the caller.
  ASSERT_EQ(SSWriteToClipBoard(ctx, nullptr, name, sizeof name, &range), 0);
  std::ifstream f(name, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), text);
  unlink(name);
}

}  // namespace
