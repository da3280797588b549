// The written forms of columns, rows, sheets, cells and ranges, and centring.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "attrpool.h"
#include "cellput.h"
#include "dedirexp.h"
#include "entrysvc.h"
#include "refparse.h"
#include "refstr.h"
#include "sheetdoc.h"
#include "shared.h"
#include "sheetstore.h"
#include "kvtaskmem.h"
#include "kvbuiltins.h"
#include "typeface.h"
#include "sshost.h"
#include "winlayout.h"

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

// A relative range seen from a cell: absolute parts as stored with "$", relative ones
// moved by the cell (wrapping off the top and the left); resolving it orders the range.
TEST(RefStr, RelativeRangesFromACell) {
  SheetDoc d;
  const Coord at{9, 3, 1};  // B:D10
  auto rel = [](int32_t rowA, int colA, int sheetA, int rowB, int colB, int sheetB, int absA, int absB) {
    RRng r{};
    r.rowA = rowA, r.colA = int16_t(colA), r.sheetA = int16_t(sheetA);
    r.rowB = rowB, r.colB = int16_t(colB), r.sheetB = int16_t(sheetB);
    // Marks as three bits: sheet 4, column 2, row 1.
    r.sheetAAbs = absA >> 2 & 1, r.colAAbs = absA >> 1 & 1, r.rowAAbs = absA & 1;
    r.sheetBAbs = absB >> 2 & 1, r.colBAbs = absB >> 1 & 1, r.rowBAbs = absB & 1;
    return r;
  };
  struct {
    RRng ref;
    const char* text;
    Rng range;
  } const rows[] = {
      {rel(0, 0, 0, 0, 0, 0, 7, 7), "$A:$A$1", {0, 0, 0, 0, 0, 0}},
      {rel(0, 0, 0, 0, 0, 0, 0, 0), "B:D10", {9, 9, 3, 1, 3, 1}},
      {rel(-1, -1, 0, 2, 1, 0, 0, 0), "B:C9..B:E12", {8, 11, 2, 1, 4, 1}},
      {rel(4, 2, 0, 0, 0, 0, 7, 0), "$A:$C$5..B:D10", {4, 9, 2, 0, 3, 1}},
      // The same cell with other marks is two ends.
      {rel(9, 0, 0, 0, 0, 0, 1, 0), "B:D$10..B:D10", {9, 9, 3, 1, 3, 1}},
      {rel(-10, -4, -1, 0, 0, 0, 0, 0), "A:ZZ32767..B:D10", {9, 32766, 3, 0, 701, 1}},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(text([&](char* o) { getRfullrngstr(d.ctx, o, &r.ref, &at); }), r.text) << r.text;
    Rng got{};
    ssSplRngFromRef(d.ctx, &got, &r.ref, &at);
    EXPECT_EQ(std::memcmp(&got, &r.range, sizeof got), 0)
        << r.text << ": " << got.row1 << ".." << got.row2 << " " << got.col1 << ".." << got.col2 << " "
        << got.sheet1 << ".." << got.sheet2;
  }
}

// A view's text: the sheet's prefix and the view's name; the colon goes with an
// unnamed view unless the empty form is asked for.
TEST(RefStr, ViewTexts) {
  SheetDoc d;
  mkplate(d.ctx, 1);
  d.ctx->doc->plates[1].name = static_cast<char*>(TaskCalloc(d.ctx->om.heap, 1, 8));
  std::strcpy(d.ctx->doc->plates[1].name, "Costs");
  const uint32_t named = mkshared(d.ctx, "Summer");
  struct {
    int sheet;
    uint32_t name;
    int showEmpty, lettersOnly;
    const char* text;
  } const rows[] = {
      {0, named, 0, 0, "A:Summer"},   {1, named, 0, 0, "Costs:Summer"}, {1, named, 0, 1, "B:Summer"},
      {0, 0, 0, 0, "A"},              {0, 0, 1, 0, "A:"},                {1, 0, 0, 0, "Costs"},
      {1, 0, 1, 1, "B:"},
  };
  for (const auto& r : rows) {
    ViewObj view{};
    view.sheet = int16_t(r.sheet);
    view.name = r.name;
    char out[SS_DSP_BUFFER];
    const int n = xgetviewstr(d.ctx, out, &view, r.showEmpty, r.lettersOnly);
    EXPECT_STREQ(out, r.text) << r.sheet << " " << r.showEmpty << r.lettersOnly;
    EXPECT_EQ(n, int(std::strlen(r.text)));
  }
  // Names as long as names can be: the text is cut at the buffer.
  const std::string longName(1025, 'n');
  mkplate(d.ctx, 2);
  d.ctx->doc->plates[2].name = static_cast<char*>(TaskCalloc(d.ctx->om.heap, 1, longName.size() + 1));
  std::strcpy(d.ctx->doc->plates[2].name, longName.c_str());
  ViewObj view{};
  view.sheet = 2;
  view.name = mkshared(d.ctx, longName.c_str());
  char out[SS_DSP_BUFFER];
  EXPECT_EQ(xgetviewstr(d.ctx, out, &view, 0, 0), int(SS_DSP_BUFFER) - 1);
  EXPECT_EQ(std::string(out), (longName + ":" + longName).substr(0, SS_DSP_BUFFER - 1));
}

// Display texts of numbers in a field: the general number shown fixed when the
// decimal point lies inside the field, else cut with too-big characters; bars;
// the zero display switch.
TEST(DisplayText, WidthsBarsAndZeros) {
  SheetDoc d;
  auto shown = [&](double v, int style, int precision, int width, int forScreen) {
    const Coord at{0, 0, 0};
    const uint32_t id = PutCell(d.ctx, 2, &at, SS_KIND_NUMBER, v, 0, 0, 0);
    AttrSet set{};
    set.given = ASET_STYLE;
    set.style.code = uint8_t(style);
    set.style.prec = uint8_t(precision);
    ssSetCellAllAttrs(d.ctx, CellPtr(d.ctx, id), &set);
    char out[SS_DSP_BUFFER];
    NewDspStr(d.ctx, id, nullptr, width, out, forScreen);
    return std::string(out);
  };
  struct Row {
    double value;
    int style, precision, width, forScreen;
    std::string text;
  } const rows[] = {
      {123456.789, 2, 15, 9, 0, "123456.8"},
      {123456.789, 2, 15, 8, 0, "123457"},
      {123456789, 2, 15, 5, 0, "123**"},
      {123456789, 2, 15, 1, 0, "*"},
      {123456.789, 2, 15, -1, 0, "123456.789"},
      {42, 2, 15, 10, 1, "42 "},
      {250, 9, 0, 5, 0, std::string(200, '*') + " "},
      {3.7, 9, 0, 5, 0, "*** "},
      {-1, 9, 0, 5, 0, ""},
      {0, 1, 0, 10, 0, "FALSE "},
  };
  for (const Row& r : rows)
    EXPECT_EQ(shown(r.value, r.style, r.precision, r.width, r.forScreen), r.text) << r.value << " w" << r.width;
  const int saved = showZeroValues;
  showZeroValues = 0;
  EXPECT_EQ(shown(0, 2, 15, 10, 1), "");
  EXPECT_EQ(shown(0, 2, 15, 10, 0), "");
  EXPECT_EQ(shown(5, 2, 15, 10, 1), "5 ");
  showZeroValues = saved;
}

namespace {
std::string gUserFormatCell;
KelData userFormatX(KelData args) {
  // The value and the cell's description come in; the text and a bold style format go out.
  const KelData cell = KvArrayElement(args, 1);
  gUserFormatCell = std::string(KvStrPtrFromArray(cell, 3)) + "|" + KvStrPtrFromArray(cell, 4) + "|" +
                    KvStrPtrFromArray(cell, 7) + "|" + std::to_string(KvIntFromArray(cell, 8)) + "|" +
                    std::to_string(KvIntFromArray(cell, 0));
  const std::string shown = std::string(1, '<').append(std::to_string(int(KvFloatFromArray(args, 0)))).append(1, '>');
  KelData format = KvAddIntToArray(KvMakeArray(1), 0, 1);
  return KvAddArrayToArray(KvAddStrToArray(KvMakeArray(2), 0, shown.c_str()), 1, format);
}
constexpr KelBuiltin kUserFormats[] = {{"ss_user_format_x", userFormatX}};
}  // namespace

// The user's formats X and Y come from their macros: X's answer is the text and its
// style format goes to the cell; Y, with no macro, shows the number as general.
TEST(DisplayText, UserFormatsComeFromTheirMacros) {
  SheetDoc d;
  KelRegisterBuiltins(kUserFormats);
  auto styled = [&](int row, double v, int style) {
    const Coord at{row, 0, 0};
    const uint32_t id = PutCell(d.ctx, 2, &at, SS_KIND_NUMBER, v, 0, 0, 0);
    AttrSet set{};
    set.given = ASET_STYLE | ASET_FONT;
    set.style.code = uint8_t(style);
    set.style.prec = 3;
    set.font = FontRecord{uint8_t(ssGetAddFontFace(d.ctx, "Courier")), 255, uint8_t(0x0F | 7 << 4), 0};
    ssSetCellAllAttrs(d.ctx, CellPtr(d.ctx, id), &set);
    return GetCell(d.ctx, 0, row, 0);
  };
  const uint32_t x = styled(0, 42, 12), y = styled(1, 7.5, 13);
  char out[SS_DSP_BUFFER];
  NewDspStr(d.ctx, x, nullptr, -1, out, 1);
  EXPECT_STREQ(out, "<42>");
  EXPECT_EQ(gUserFormatCell, "Courier|WorkArea Foreground|user_format_x|3|0");
  EXPECT_EQ(SS_GET_CELL_BOLD(d.ctx, x), 1);  // the answer's style format applied
  NewDspStr(d.ctx, x, nullptr, -1, out, 1);
  EXPECT_EQ(gUserFormatCell.substr(gUserFormatCell.size() - 2), "-1");  // bold now
  NewDspStr(d.ctx, y, nullptr, -1, out, 1);
  EXPECT_STREQ(out, "7.5 ");
  NewDspStr(d.ctx, x, nullptr, 3, out, 0);  // too wide for three: cut as numbers are
  EXPECT_EQ(std::string(out).size(), 3u);
}

TEST(RefStr, PageLabels) {
  SheetDoc d;
  struct { int rowPage, colPage; const char* label; } cases[] = {
      {0, 0, "1"}, {1, 2, "2B"}, {-1, 1, "A"}, {9, 27, "10AA"}, {-1, 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text([&](char* o) { getPageStr(d.ctx, c.rowPage, c.colPage, o); }), c.label) << c.rowPage << "," << c.colPage;
  EXPECT_EQ(text([&](char* o) { getDspPageNum(d.ctx, 1, 2, o); }), "Page 2B  ");
}
