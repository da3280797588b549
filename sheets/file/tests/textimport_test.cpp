// Text imports into a sheet from real files: data files in every mode and
// delimiter setting, delimited imports with qualifiers and run modes (checked
// against a CSV that Gnumeric writes), fixed columns, and line reading.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cellput.h"
#include "funcs.h"
#include "kvvalue.h"
#include "objtable.h"
#include "ofruntime.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "textimport.h"
#include "uifiles.h"

namespace fs = std::filesystem;

namespace {

class TextImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ssimport" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    ssLoadVocabulary(ctx);
    SSAsciiDelimiter = 32;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The settings this test runs with (read once per process).
  void Profile(const std::string& lines) {
    Write("profile", lines);
    ASSERT_EQ(standaloneReadProfile((dir_ / "profile").c_str()), 0);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  // What typing would re-create each cell of the first rows: "" for no cell.
  std::string Entry(int col, int row) {
    const uint32_t id = GetCell(ctx, col, row, 0);
    if (!id || !CellPtr(ctx, id)) return "";
    char text[4096] = "";
    getEntryString(ctx, id, text, sizeof text);
    return text;
  }
  // The entries of a block, "|" between cells, a line per row.
  std::string Block(int col, int row, int cols, int rows) {
    std::string out;
    for (int r = row; r < row + rows; ++r) {
      for (int c = col; c < col + cols; ++c) out.append(c > col ? "|" : "").append(Entry(c, r));
      out += "\n";
    }
    return out;
  }
  bool IsNumber(int col, int row) {
    const CellObj* c = CellPtr(ctx, GetCell(ctx, col, row, 0));
    return c && !CellIsText(ctx, c->kind) && !CellIsFormula(ctx, c->kind) && !CellIsError(ctx, c->kind);
  }

  SheetDoc doc;
  SSX* ctx = doc.ctx;
  fs::path dir_;
};

TEST_F(TextImportTest, DataFileModesAndDelimiters) {
  // Settings stay for the rest of the run and the first one read wins: the quote
  // setting is left unset here (it counts as 0) for a later case to set.
  Profile("7413: 1\n");
  // Mode 1: each line into one cell, down the rows, from the start cell.
  const std::string lines = Write("lines.txt", "first line\n\n" + std::string(1200, 'x') + "\n12\n");
  Rng r{1, 1, 2, 0, 2, 0};
  ReadDataFile(ctx, lines.c_str(), 1, &r);
  EXPECT_EQ(Entry(2, 1), "first line");
  EXPECT_EQ(Entry(2, 2), "");
  // A line longer than 1,095 characters is read in pieces, each a line.
  EXPECT_EQ(Entry(2, 3).size(), 1095u);
  EXPECT_EQ(Entry(2, 4).size(), 105u);
  EXPECT_EQ(Entry(2, 5), "12");
  EXPECT_TRUE(IsNumber(2, 5));
  EXPECT_EQ(r.row1, 1);
  EXPECT_EQ(r.row2, 5);
  EXPECT_EQ(r.col2, 2);

  // Mode 0: lines go to successive columns.
  Rng across{10, 10, 0, 0, 0, 0};
  ReadDataFile(ctx, Write("across.txt", "a\nb\nc\n").c_str(), 0, &across);
  EXPECT_EQ(Entry(0, 10) + Entry(1, 10) + Entry(2, 10), "abc");
  EXPECT_EQ(across.col2, 2);

  // Grid tokens: text may hold single blanks; numbers stand alone.
  SSAsciiDelimiter = 300;
  Rng grid{20, 20, 0, 0, 0, 0};
  ReadDataFile(ctx, Write("grid.txt", "New York  12.5\n10 20\n\"two  words\" 3\n").c_str(), 2, &grid);
  EXPECT_EQ(Block(0, 20, 3, 3), "New York|12.5|\n10|20|\ntwo  words|3|\n");
  EXPECT_TRUE(IsNumber(1, 20));
  EXPECT_TRUE(IsNumber(0, 21));
  EXPECT_FALSE(IsNumber(0, 20));

  // Comma separated (file type 12) without the quote setting: the comma splits a
  // quoted field, whose first part is text still beginning with the quote.
  Rng csv{30, 30, 0, 0, 0, 0};
  SSReadDataFile(ctx, Write("q.csv", "\"a,b\",7\n").c_str(), 12, &csv);
  EXPECT_EQ(Block(0, 30, 3, 1), "\"a|b\"|7\n");
  EXPECT_FALSE(IsNumber(0, 30));
  EXPECT_TRUE(IsNumber(2, 30));
  EXPECT_EQ(SSAsciiDelimiter, 300);  // restored after the call
  EXPECT_EQ(csv.col2, 2);

  // An unreadable file is refused with its message and changes nothing.
  Rng none{40, 40, 0, 0, 0, 0};
  ReadDataFile(ctx, (dir_ / "missing.txt").c_str(), 1, &none);
  EXPECT_EQ(ctx->macroError, 20567);
  EXPECT_EQ(none.row2, 40);
}

// With the quote setting a quoted field keeps its delimiters and is text.
TEST_F(TextImportTest, QuotedFieldsOfADataFile) {
  Profile("7386: 1\n");
  Rng r{0, 0, 0, 0, 0, 0};
  SSReadDataFile(ctx, Write("q.csv", "\"a,b\",7,\"12\"\n\"x\",\n").c_str(), 12, &r);
  EXPECT_EQ(Block(0, 0, 3, 2), "a,b|7|12\nx||\n");
  EXPECT_FALSE(IsNumber(2, 0));
  EXPECT_TRUE(IsNumber(1, 0));
  // A quoted field holding a line break is one field: the rows after it stay.
  Rng broken{10, 10, 0, 0, 0, 0};
  SSReadDataFile(ctx, Write("nl.csv", "\"two\nlines\",7\nnext,8\n").c_str(), 12, &broken);
  EXPECT_EQ(Block(0, 10, 2, 2), "two\nlines|7\nnext|8\n");
  EXPECT_EQ(broken.row2, 11);
  // A file that ends inside a quoted field: its lines are taken one by one, and
  // the status line names the line the field began on.
  Rng open{20, 20, 0, 0, 0, 0};
  SSReadDataFile(ctx, Write("open.csv", "a,1\n\"b,2\nc,3\n").c_str(), 12, &open);
  EXPECT_EQ(Block(0, 20, 2, 3), "a|1\nb,2|\nc|3\n");
  EXPECT_STREQ(ctx->structStrs[SSSTR_MESSAGE], "Import complete: the quoted field of line 2 is not closed.");
}

// Delimited imports: run modes, qualifiers, line ranges, line ends and records
// spanning lines, as a table of files and the cells they give.
TEST_F(TextImportTest, DelimitedImports) {
  Profile("7413: 1\n2098: _\n");
  const struct {
    const char* text;
    const char* delimiters;
    const char* qualifiers;
    int run, first, limit;
    const char* cells;  // the block of 4 columns by 3 rows from A1
    const char* message = "Import complete...";
  } cases[] = {
      {"a,,b\n", ",", "\"", SS_RUN_EACH, 1, 0, "a||b|\n|||\n|||\n"},
      {"a,,b\n", ",", "\"", SS_RUN_COLLAPSE, 1, 0, "a|b||\n|||\n|||\n"},
      {"one field  second   third\n", " ", "", SS_RUN_TWO_OR_MORE, 1, 0, "one field|second|third|\n|||\n|||\n"},
      {"\"12\",12,\"x,y\"\n", ",", "\"", SS_RUN_EACH, 1, 0, "12|12|x,y|\n|||\n|||\n"},
      {"a;b\r\nc;d\r\n", ";", "", SS_RUN_EACH, 1, 0, "a|b||\nc|d||\n|||\n"},
      {"a;b\rc;d\r", ";", "", SS_RUN_EACH, 1, 0, "a|b||\nc|d||\n|||\n"},
      {"1\n2\n3\n4\n5\n6\n7\n8\n", ",", "", SS_RUN_EACH, 3, 5, "3|||\n4|||\n5|||\n"},
      {"  pad  ,\tx\n", ",", "", SS_RUN_EACH, 1, 0, "pad|_x||\n|||\n|||\n"},
      {"=1+,'q\n", ",", "", SS_RUN_EACH, 1, 0, "=1+|'q||\n|||\n|||\n"},
      // A qualified field holding line breaks is one field, its line breaks
      // replaced like other control characters; the later rows stay in place.
      {"\"a\nb\",x\nc,d\n", ",", "\"", SS_RUN_EACH, 1, 0, "a_b|x||\nc|d||\n|||\n"},
      {"1,\"x\r\n\r\ny\",2\r\n3,4\r\n", ",", "\"", SS_RUN_EACH, 1, 0, "1|x__y|2|\n3|4||\n|||\n"},
      {"h\n\"a\nb\",c\nd\ne\n", ",", "\"", SS_RUN_EACH, 1, 2, "h|||\na_b|c||\n|||\n"},
      // A qualifier inside a field opens nothing beyond its line.
      {"x,5\" pipe,y\nz\n", ",", "\"", SS_RUN_EACH, 1, 0, "x|5 pipe,y||\nz|||\n|||\n"},
      // The file ends inside a qualified field: lines are taken one by one, and the
      // status line says where the field began.
      {"a\n\"b,c\nd,e\n", ",", "\"", SS_RUN_EACH, 1, 0, "a|||\nb,c|||\nd|e||\n",
       "Import complete: the quoted field of line 2 is not closed."},
  };
  for (const auto& c : cases) {
    SheetDoc fresh;
    ssLoadVocabulary(fresh.ctx);
    SSX* saved = ctx;
    ctx = fresh.ctx;
    ImportDelimited(ctx, Write("d.txt", c.text).c_str(), c.first, c.limit, c.delimiters, c.qualifiers, c.run);
    EXPECT_EQ(Block(0, 0, 4, 3), c.cells) << c.text;
    EXPECT_STREQ(ctx->structStrs[SSSTR_MESSAGE], c.message) << c.text;
    ctx = saved;
  }
  // A line feed among the delimiters puts every field in one row, wrapping after
  // column 700.
  std::string many;
  for (int i = 0; i < 705; ++i) many += std::to_string(i) + "\n";
  ImportDelimited(ctx, Write("span.txt", many).c_str(), 1, 0, ",\n", "", SS_RUN_EACH);
  EXPECT_EQ(Entry(700, 0), "700");
  EXPECT_EQ(Entry(0, 1), "701");
  EXPECT_EQ(Entry(3, 1), "704");
  // An unreadable file is passed over in silence.
  ImportDelimited(ctx, (dir_ / "none").c_str(), 1, 0, ",", "", SS_RUN_EACH);
}

// A CSV that Gnumeric writes (quotes, embedded commas, quotes and line breaks,
// CR LF line ends) imports to the cells Gnumeric itself reads from it, a line
// break replaced like any control character.
TEST_F(TextImportTest, GnumericCsvImportsAsGnumericReadsIt) {
  if (std::system("command -v ssconvert >/dev/null") != 0) GTEST_SKIP() << "no ssconvert";
  Profile("7413: 0\n2098: _\n");
  Write("in.csv", "name,note,amount\n\"Smith, J\",\"said \"\"hi\"\"\",12.5\nplain,\"\"\"x\"\"\",3\n"
                  "\"two\nlines\",\"a,\nb\",4\nlast,row,5\n");
  const std::string gnumeric = (dir_ / "g.csv").string();
  ASSERT_EQ(std::system(("ssconvert " + (dir_ / "in.csv").string() + " " + gnumeric + " 2>/dev/null").c_str()), 0);
  // Gnumeric's own CSV, with CR LF line ends, read back by Gnumeric cell by cell.
  std::ifstream g(gnumeric);
  std::string text((std::istreambuf_iterator<char>(g)), std::istreambuf_iterator<char>());
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string path = Write("crlf.csv", crlf);
  ImportDelimited(ctx, path.c_str(), 1, 0, ",", "\"", SS_RUN_EACH);
  EXPECT_EQ(Block(0, 0, 3, 5),
            "name|note|amount\nSmith, J|said \"hi\"|12.5\nplain|\"x\"|3\ntwo_lines|a,_b|4\nlast|row|5\n");
}

// Fixed columns: fields cut at character positions, trimmed; a position 0 gives
// an empty first field; a last line without its end still gives its last field.
TEST_F(TextImportTest, FixedColumns) {
  const int positions[] = {0, 4, 9};
  const std::string path = Write("cols.txt", "skip\nab  cdef 42\nxy   z    7");
  ImportColumns(ctx, path.c_str(), 2, 0, positions, 3);
  EXPECT_EQ(Block(0, 0, 4, 2), "|ab|cdef|42\n|xy|z|7\n");
  EXPECT_TRUE(IsNumber(3, 1));
  // An unreadable file is reported and the task goes on.
  ImportColumns(ctx, (dir_ / "none").c_str(), 1, 0, positions, 3);
  EXPECT_EQ(ctx->macroError, 20567);
}

TEST_F(TextImportTest, LinesAndHelpers) {
  const std::string path = Write("l.txt", "a\r\nb\rc\n" + std::string(3000, 'z'));
  FILE* f = std::fopen(path.c_str(), "rb");
  std::vector<std::string> lines;
  for (;;) {
    char* line = get_import_line(ctx, f);
    const std::string text = line;
    std::free(line);
    if (text.empty()) break;
    lines.push_back(text);
  }
  std::fclose(f);
  EXPECT_EQ(lines, (std::vector<std::string>{"a\r\n", "b\r", "c\n", std::string(3000, 'z')}));
  char text[] = "\"ab\x01\"c\"";
  EXPECT_EQ(strip_char(text, '"', '#'), 1);
  EXPECT_STREQ(text, "ab#c");
  char doubled[] = "\"a \"\"b\"\"\"";
  strip_char(doubled, '"', ' ');
  EXPECT_STREQ(doubled, "a \"b\"");
  char* quoted = escape_initial_quotes(ctx, "'x");
  EXPECT_STREQ(quoted, "''x");
  std::free(quoted);
  EXPECT_TRUE(is_column(4, (const int[]){1, 4}, 2));
  EXPECT_FALSE(is_delimiter(0, ","));
}

// The macro functions take their arguments as one array.
TEST_F(TextImportTest, MacroFunctions) {
  const std::string path = Write("m.txt", "5;6\n");
  KelData args = KvMakeArray(0);
  args = KvAddStrToArray(args, 0, path.c_str());
  args = KvAddIntToArray(args, 1, 1);
  args = KvAddIntToArray(args, 2, 0);
  args = KvAddStrToArray(args, 3, ";");
  args = KvAddStrToArray(args, 4, "");
  args = KvAddIntToArray(args, 5, 0);
  const int before = SSDisplayUpdateRequests(ctx);
  EXPECT_EQ(SSKelDelimImport(ctx, args), KV_NULL);
  KvFreeData(args);
  EXPECT_EQ(Block(0, 0, 2, 1), "5|6\n");
  EXPECT_EQ(SSDisplayUpdateRequests(ctx), before + 1);

  KelData ascii = KvMakeArray(0);
  ascii = KvAddStrToArray(ascii, 0, Write("a.txt", "7 8\n").c_str());
  ascii = KvAddIntToArray(ascii, 1, 11);
  ascii = KvAddStrToArray(ascii, 2, "C4");
  SSKelAsciiImport(ctx, ascii);
  KvFreeData(ascii);
  EXPECT_EQ(Block(2, 3, 2, 1), "7|8\n");
}

}  // namespace
