// The written forms of columns, rows, sheets, cells and ranges, and centring.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "refstr.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "kvtaskmem.h"
#include "sshost.h"

namespace {

template <class F>
std::string text(F f) {
  char out[1100] = "";
  f(out);
  return out;
}

}  // namespace

TEST(RefStr, ColumnsRowsAndSheets) {
  SheetDoc d;
  struct {
    int col;
    const char* text;
  } const cols[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {701, "ZZ"}, {702, "!A"}, {702 + 27, "!AB"},
                    {0xFFFF & ~3, "D"}};
  for (const auto& c : cols) {
    char out[40];
    const int n = getcolstr(d.ctx, out, c.col);
    EXPECT_STREQ(out, c.text) << c.col;
    EXPECT_EQ(n, int(std::strlen(c.text)));
  }
  struct {
    int row, form;
    const char* text;
  } const rows[] = {{0, 2, "1"},    {0, 0, "   1"}, {0, 1, "0001"},     {12344, 0, "12345"},
                    {32766, 2, "32767"}, {0xFFFE, 2, "2"}, {0xFFFB, 0, "5"}};
  for (const auto& r : rows)
    EXPECT_EQ(text([&](char* o) { getrowstr(d.ctx, o, r.row, r.form); }), r.text) << r.row << " " << r.form;
  EXPECT_EQ(text([&](char* o) { getplatestr(d.ctx, o, 0, 0); }), "A:");
  EXPECT_EQ(text([&](char* o) { getplatestr(d.ctx, o, 27, 1); }), "AB:");
  mkplate(d.ctx, 1);
  d.ctx->doc->plates[1].name = static_cast<char*>(TaskCalloc(d.ctx->om.heap, 1, 8));
  std::strcpy(d.ctx->doc->plates[1].name, "Costs");
  EXPECT_EQ(text([&](char* o) { getplatestr(d.ctx, o, 1, 0); }), "Costs:");
  EXPECT_EQ(text([&](char* o) { getplatestr(d.ctx, o, 1, 1); }), "B:");
  char name[40];
  EXPECT_EQ(getPlateName(d.ctx, name, 1), 1);
  EXPECT_EQ(getPlateName(d.ctx, name, 0), 0);
}

TEST(RefStr, CellsRangesAndCentring) {
  SheetDoc d;
  const Rng one{1, 1, 1, 0, 1, 0}, many{1, 8, 1, 0, 3, 0};
  EXPECT_EQ(text([&](char* o) { getfullrngstr(d.ctx, o, &one); }), "A:B2");
  EXPECT_EQ(text([&](char* o) { getfullrngstr(d.ctx, o, &many); }), "A:B2..A:D9");
  const Coord c{11, 1, 0};
  EXPECT_EQ(text([&](char* o) { getfullstrcord(d.ctx, o, &c); }), "A:B12");
  struct {
    const char* in;
    int width;
    const char* out;
  } const rows[] = {{"ab", 5, " ab  "}, {"ab", 6, "  ab  "}, {"abc", 3, "abc"}, {"abcd", 2, "abcd"}, {"", 2, "  "}};
  for (const auto& r : rows) {
    char buf[32];
    std::strcpy(buf, r.in);
    center(d.ctx, buf, r.width);
    EXPECT_STREQ(buf, r.out) << r.in << " " << r.width;
  }
}
