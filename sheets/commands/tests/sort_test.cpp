// Sort of rows and columns: the order of mixed columns, ties, key reduction, formulas
// and formats that travel with their rows, and 1,000 rows against GNU sort.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cellput.h"
#include "dumptext.h"
#include "formula.h"
#include "names.h"
#include "recalc.h"
#include "rowcol.h"
#include "shared.h"
#include "sort.h"

namespace {

struct SortDoc : DumpDoc {
  // A cell as CSV text: a number in full, a text as it stands, empty for none.
  std::string text(int col, int row) {
    const CellObj* c = cell(col, row);
    if (!c || c->kind == SS_KIND_BLANK) return "";
    if (c->kind >= SS_KIND_TEXT && c->kind <= SS_KIND_FILE_TEXT2) return StrText(ctx, c->content);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", c->value);
    return buf;
  }
  std::string csv(int rows, int cols) {
    std::string out;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) out.append(c ? "," : "").append(text(c, r));
      out += '\n';
    }
    return out;
  }
};

Rng area(int cols, int rows) { return Rng{0, rows - 1, 0, 0, int16_t(cols - 1), 0}; }

TEST(Sort, MixedColumnsSortEmptiesNumbersThenTexts) {
  for (int ascending : {1, 0}) {
    SortDoc d;
    const char* keys[5] = {"3", nullptr, "'b", "1", "'a"};
    for (int r = 0; r < 5; ++r) {
      if (keys[r]) d.typed(0, r, 0, keys[r]);
      d.typed(1, r, 0, std::to_string(r + 1).c_str());   // where the row came from
    }
    const Rng r = area(2, 5);
    SortRange(d.ctx, &r, 1, 0, -1, -1, ascending, 1, 1, 0);
    const std::string want = ascending ? ",2\n1,4\n3,1\na,5\nb,3\n" : "b,3\na,5\n3,1\n1,4\n,2\n";
    EXPECT_EQ(d.csv(5, 2), want) << ascending;
  }
}

TEST(Sort, TiesKeepTheirOrderInBothDirections) {
  for (int ascending : {1, 0}) {
    SortDoc d;
    const char* keys[4] = {"2", "1", "2", "1"};
    for (int r = 0; r < 4; ++r) {
      d.typed(0, r, 0, keys[r]);
      d.typed(1, r, 0, std::to_string(r + 1).c_str());
    }
    const Rng r = area(2, 4);
    SortRange(d.ctx, &r, 1, 0, 0, -1, ascending, !ascending, 1, 0);   // a second key in the other order
    EXPECT_EQ(d.csv(4, 2), ascending ? "1,2\n1,4\n2,1\n2,3\n" : "2,1\n2,3\n1,2\n1,4\n") << ascending;
  }
}

TEST(Sort, RepeatedKeysAreDropped) {
  struct Case {
    int k1, k2, k3, o1, o2, o3;
    int n, k2After, k3After;
  };
  const Case cases[] = {
      {0, 0, -1, 1, 1, 1, 1, -1, -1},   // same key, same order
      {0, 0, -1, 1, 0, 1, 2, 0, -1},    // opposite order: kept
      {0, 0, 2, 1, 1, 0, 2, 2, -1},     // the third moves up
      {0, 1, 1, 1, 0, 0, 2, 1, -1},
      {0, 1, 2, 1, 1, 1, 3, 1, 2},
  };
  for (const Case& c : cases) {
    int k1 = c.k1, k2 = c.k2, k3 = c.k3, o2 = c.o2, o3 = c.o3;
    EXPECT_EQ(setNumKeysSort(nullptr, &k1, &k2, &k3, c.o1, &o2, &o3), c.n);
    EXPECT_EQ(k2, c.k2After);
    EXPECT_EQ(k3, c.k3After);
  }
}

TEST(Sort, FormulasAndFormatsTravelWithTheirRows) {
  SortDoc d;
  SSX* ctx = d.ctx;
  d.typed(0, 0, 0, "20");
  d.typed(1, 0, 0, "=A1*2");
  d.typed(0, 1, 0, "10");
  d.typed(1, 1, 0, "=A1+A2");   // reads the row above: it would leave the sheet
  addCellToRowList(ctx, nullptr, 0, 1, 2, 7);   // C2: a formatted empty place
  const Rng r = area(3, 2);
  SortRange(ctx, &r, 1, 0, -1, -1, 1, 1, 1, 0);
  char text[FORM_TEXT_MAX + 1];
  GetDspForm(ctx, d.cell(1, 0)->content, text, 1, 0, 0);
  EXPECT_STREQ(text, "=ERR+A1");
  GetDspForm(ctx, d.cell(1, 1)->content, text, 1, 1, 0);
  EXPECT_STREQ(text, "=A2*2");
  ReCalc(ctx, 0);
  EXPECT_EQ(d.cell(1, 1)->value, 40);
  const Coord c1{0, 2, 0}, c2{1, 2, 0};
  EXPECT_EQ(getEmptyCellListItem(ctx, &c1), 7);
  EXPECT_EQ(getEmptyCellListItem(ctx, &c2), 0);
  EXPECT_EQ(GetCell(ctx, 0, 0, SS_SORT_SHEET), 0u);   // the scratch area is left empty
}

TEST(Sort, TheUsersOfANameOverTheRangeAreCalculatedAgain) {
  SortDoc d;
  SSX* ctx = d.ctx;
  d.typed(0, 0, 0, "3");
  d.typed(0, 1, 0, "1");
  d.typed(0, 2, 0, "2");
  RRng def{};
  def.rowA = def.rowB = 0;   // A1
  absolutifyRRng(ctx, &def);
  RedefName(ctx, NameLookup(ctx, "top"), &def);
  d.typed(2, 0, 0, "=top*10");
  d.typed(3, 0, 0, "=7");
  ReCalc(ctx, 0);
  ctx->doc->calcMode = 1;   // manual: what the sort marks stays marked
  const Rng r{0, 2, 0, 0, 0, 0};
  SortRange(ctx, &r, 1, 0, -1, -1, 1, 1, 1, 0);
  EXPECT_TRUE(d.cell(2, 0)->hasFlag(CELL_F_OBS));
  EXPECT_FALSE(d.cell(3, 0)->hasFlag(CELL_F_OBS));
  ReCalc(ctx, 0);
  EXPECT_EQ(d.cell(2, 0)->value, 10);
}

TEST(Sort, AColumnSortLeavesBlanksWhereTheDataWasEmpty) {
  SortDoc d;
  d.typed(0, 0, 0, "2");
  d.typed(1, 0, 0, "1");
  d.typed(1, 1, 0, "x");
  d.typed(0, 1, 0, "y");
  const Rng r{0, 2, 0, 0, 1, 0};
  d.typed(0, 2, 0, "5");   // A3 holds data, B3 is empty
  SortRange(d.ctx, &r, 0, 0, -1, -1, 1, 1, 1, 0);
  EXPECT_EQ(d.text(0, 0), "1");
  EXPECT_EQ(d.text(1, 2), "5");
  ASSERT_NE(d.cell(0, 2), nullptr);
  EXPECT_EQ(d.cell(0, 2)->kind, SS_KIND_BLANK);
}

// 1,000 rows of a number and a text, sorted here and by GNU sort over the same CSV.
TEST(Sort, AThousandRowsSortAsGnuSortDoes) {
  struct Case {
    int key1, key2;
    const char* options;
  };
  const Case cases[] = {
      {0, -1, "-s -t, -g -k1,1"},
      {1, -1, "-s -t, -f -k2,2"},
      {0, 1, "-s -t, -k1,1g -k2,2f"},
  };
  for (const Case& k : cases) {
    SortDoc d;
    unsigned seed = 12345;
    auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int r = 0; r < 1000; ++r) {
      const Coord a{r, 0, 0}, b{r, 1, 0};
      const double v = next() % 4 == 0 ? double(next() % 50) / 4 : double(next() % 100) - 50;
      PutCell(d.ctx, 2, &a, SS_KIND_NUMBER, v, 0, 0, 0);
      std::string t;
      for (int n = int(next() % 6) + 1; n > 0; --n) t += letters[next() % 52];
      PutCell(d.ctx, 2, &b, SS_KIND_TEXT, 0, mkshared(d.ctx, t.c_str()), 0, 0);
    }
    char path[] = "/tmp/sorttestXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path) << d.csv(1000, 2);
    const Rng r = area(2, 1000);
    SortRange(d.ctx, &r, 1, k.key1, k.key2, -1, 1, 1, 1, 0);
    const std::string command = std::string("LC_ALL=C sort ") + k.options + " " + path;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string expected;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) expected.append(buf, n);
    EXPECT_EQ(pclose(p), 0);
    unlink(path);
    EXPECT_EQ(d.csv(1000, 2), expected) << k.options;
  }
}

}  // namespace
