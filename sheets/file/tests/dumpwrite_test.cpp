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
#include "sheetdoc.h"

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

TEST_F(Writer, DisplayedModeWritesConstantsOnly) {
  number(0, 0, 7);
  typed(1, 0, "=1+2");
  for (const auto& l : cellLines(dump(SS_DUMP_DISPLAYED))) {
    EXPECT_EQ(l.find(';'), std::string::npos) << l;
    EXPECT_NE(l.find(": "), std::string::npos) << l;
  }
}

TEST_F(Writer, LongLinesAreFoldedInTheFile) {
  std::string text(200, 'w');
  typed(0, 0, text.c_str());
  const std::string file = dump(SS_DUMP_NORMAL);
  std::istringstream in(file);
  for (std::string physical; std::getline(in, physical);)
    EXPECT_LE(physical.size(), size_t(SS_DUMP_LINE_LENGTH));
  EXPECT_EQ(cellLines(file).at(0), "('DN||) A!A1: " + text);
}

TEST_F(Writer, EncryptedBodyIsPaddedToBlocks) {
  number(0, 0, 1);
  for (int encrypt : {0, 1}) {
    const std::string text = dump(SS_DUMP_NORMAL, encrypt);
    const size_t header = text.find('\n') + 1;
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
}

TEST_F(SaveDir, SaveToAMissingDirectoryFailsAndChangesNothing) {
  const std::string path = dir + "/no/such/book.ks";
  EXPECT_NE(DumpPellum(ctx, 5.0, path.c_str(), SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0), 0);
  EXPECT_FALSE(ssDumpWriter().dumping);
  EXPECT_EQ(ssDumpWriter().buffer.data, nullptr);
  EXPECT_TRUE(entries().empty());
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
  EXPECT_EQ(slurp(path), direct);
  // The text form names no file of its own: the temporary file it went through is gone.
  EXPECT_EQ(viaFile, viaBuffer);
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
