// The printout's layout on a sheet measured by a font whose every character is 100
// mils wide and 200 mils high: printed sizes, text fitting, the used area, the breaks
// that apply, the cutting into pages and the fit-to-pages scale.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "evalsheet.h"
#include "kvtextmeasure.h"
#include "objtable.h"
#include "prtdraw.h"
#include "prtlayout.h"
#include "ssbleed.h"
#include "viewspans.h"
#include "winlayout.h"

namespace {

long fixedWidth(const char*, int, int, int, const char* text, int length) {
  long n = 0;
  for (int i = 0; i < length && text[i]; ++i) ++n;
  return n * 100;
}
int fixedHeight(const char*, int, int, int, int* ascent) {
  if (ascent) *ascent = 150;
  return 200;
}

struct PrintSheet : EvalSheet {
  PrintSheet() {
    KvTextMeasurer = {fixedWidth, fixedHeight};
    AllocMemForPrintStruct(ctx);
    SetUpCharFontsAndSizes(ctx, FontRecord{0, 10, 0, 0});
  }
  ~PrintSheet() {
    if (ctx->print && ctx->print->prtViewId) ssDelPrintView(ctx, ctx->print->prtViewId);
    FreeAndNullPrintVariables(ctx);
    KvTextMeasurer = {nullptr, nullptr};
  }
  ViewObj* view() { return static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view)); }
  // Prepares the main view of sheet 0 for print; the preparation's status.
  int prepare() {
    EXPECT_EQ(ssSetViewForPrint(ctx, "", 0), 0);
    return InsInitialize(ctx, ctx->print->prtView, 0, 1, FontRecord{0, 10, 0, 0}, "");
  }
  // Cuts into pages of room w x h: "firstCol-lastCol/firstRow-lastRow" per page.
  std::string cut(int32_t w, int32_t h) {
    PrintPageList list;
    if (!FormatSS(ctx, &list, w, h)) return "fail";
    std::string out;
    for (const PrintPage& p : list.pages)
      out += std::to_string(p.firstCol) + "-" + std::to_string(p.lastCol) + "/" + std::to_string(p.firstRow) + "-" +
             std::to_string(p.lastRow) + (p.continues ? "+" : "") + " ";
    return out;
  }
};

TEST(PrintUnits, ColumnAndRowSizesAndPointConversion) {
  PrintSheet s;
  PrintState& p = *s.ctx->print;
  EXPECT_EQ(p.prtCharWidth, 100);
  EXPECT_EQ(p.prtColMargin, 39);
  EXPECT_EQ(p.prtTextInset, 19);
  ViewObj* v = s.view();
  v->colWidths[0] = 10;
  EXPECT_EQ(SSGetPrtColPixelWidth(s.ctx, v, 0), 1039);
  v->defRowHeight = 12;
  EXPECT_EQ(SSGetPrtRowPixelHeight(s.ctx, v, 5), 206);
  EXPECT_EQ(SSIypointtomil(s.ctx, 12), 167);
  EXPECT_EQ(SSIymiltopoints(s.ctx, 1000), 72);
}

TEST(PrintUnits, TextExtentAndSplit) {
  PrintSheet s;
  const FontRecord f{0, 10, 0, 0};
  int breakAt = 0, fit = 0;
  int32_t width = 0;
  // Fits: the room is reported, not the text's width.
  EXPECT_EQ(SSImgInqTxExtent16(s.ctx, "abc", f, 1000, &breakAt, &fit, &width), 0);
  EXPECT_EQ(width, 1000);
  EXPECT_EQ(fit, 3);
  // Exactly the room with the last character.
  EXPECT_EQ(SSImgInqTxExtent16(s.ctx, "abcd", f, 399, &breakAt, &fit, &width), 1);
  EXPECT_EQ(fit, 3);
  // A word break: back over the spaces to the word's end.
  EXPECT_EQ(SSImgInqTxExtent16(s.ctx, "ab  cdefg", f, 600, &breakAt, &fit, &width), 2);
  EXPECT_EQ(fit, 6);
  EXPECT_EQ(breakAt, 2);
  std::string first, rest;
  EXPECT_EQ(SSImgSplitString16(s.ctx, "abcdefgh", 350, f, &first, &rest, &width), -1);
  EXPECT_EQ(first, "abc");
  EXPECT_EQ(rest, "defgh");
  EXPECT_EQ(SSImgSplitString16(s.ctx, "ab", 350, f, &first, &rest, &width), 0);
  EXPECT_EQ(first, "ab");
}

TEST(PrintView, UsedAreaBreaksAndTotals) {
  PrintSheet s;
  EXPECT_EQ(s.prepare(), kMsgViewEmpty);
  ssDelPrintView(s.ctx, s.ctx->print->prtViewId);
  s.put("C4", "7");
  s.put("A2", "x");
  ViewObj* v = s.view();
  for (int c = 0; c < 5; ++c) v->colWidths[c] = 10;
  v->defRowHeight = 12;
  // Breaks at row 0 and column 0 never apply; row 3 and column B do.
  for (uint32_t e : {0u, 3u, 0xFFFFu ^ 0u, 0xFFFFu ^ 1u}) zAppendId(s.ctx, v->pageBreaks, e);
  ASSERT_EQ(s.prepare(), 0);
  PrintState& p = *s.ctx->print;
  EXPECT_EQ(p.prtLastRow, 3);
  EXPECT_EQ(p.prtLastCol, 2);
  ASSERT_EQ(p.prtNumRowBreaks, 1);
  ASSERT_EQ(p.prtNumColBreaks, 1);
  EXPECT_EQ(p.prtBreaks[0], 3);
  EXPECT_EQ(p.prtBreaks[1], 1);
  EXPECT_EQ(p.prtTotalWidth, 39 + 3 * 1039);
  EXPECT_EQ(p.prtTotalHeight, 39 + 4 * 206);
  EXPECT_EQ(p.prtRowHdrWidth, 7 * 100 + 39);
  EXPECT_EQ(p.prtColHdrHeight, 200 + 39);
}

TEST(PrintView, OverflowingTextWidensThePrintout) {
  PrintSheet s;
  ViewObj* v = s.view();
  for (int c = 0; c < 8; ++c) v->colWidths[c] = 10;
  s.put("A1", "1");
  s.put("B1", std::string(35, 'x').c_str());  // 3,500 mils in a column of 1,000
  ssHideLines(s.ctx, s.ctx->curWin->view, false, 3, 3);
  ASSERT_EQ(s.prepare(), 0);
  // 2,500 - 19 mils run beyond B: three shown columns (D is hidden) are added.
  EXPECT_EQ(s.ctx->print->prtTotalWidth, 39 + 5 * 1039);
}

TEST(PrintPages, AcrossThenDownWithBreaksAndWideLines) {
  PrintSheet s;
  ViewObj* v = s.view();
  for (int c = 0; c < 10; ++c) v->colWidths[c] = 10;
  v->colWidths[4] = 50;  // 5,039 mils: wider than the room
  v->defRowHeight = 12;
  s.put("G6", "1");
  ASSERT_EQ(s.prepare(), 0);
  PrintState& p = *s.ctx->print;
  p.prtRowHdrWidth = p.prtColHdrHeight = 0;
  // Room for cells 3,000 - 19 mils across: two columns a page; 1,000 - 19 down: four rows.
  EXPECT_EQ(s.cut(3000, 1000), "0-1/0-3 2-3/0-3+ 4-4/0-3+ 5-6/0-3+ 0-1/4-5 2-3/4-5+ 4-4/4-5+ 5-6/4-5+ ");
  // A manual column break at D ends the page before it; the break on the page's first
  // column makes no empty page.
  p.prtBreaks = {2, 3};
  p.prtNumRowBreaks = 1;
  p.prtNumColBreaks = 1;
  EXPECT_EQ(s.cut(3000, 1000), "0-1/0-1 2-2/0-1+ 3-3/0-1+ 4-4/0-1+ 5-6/0-1+ 0-1/2-5 2-2/2-5+ 3-3/2-5+ 4-4/2-5+ 5-6/2-5+ ");
}

TEST(PrintPages, HiddenBreakEndsThePageAtTheSpan) {
  PrintSheet s;
  ViewObj* v = s.view();
  for (int c = 0; c < 10; ++c) v->colWidths[c] = 5;
  v->defRowHeight = 12;
  s.put("F1", "1");
  ssHideLines(s.ctx, s.ctx->curWin->view, false, 2, 2);
  ASSERT_EQ(s.prepare(), 0);
  PrintState& p = *s.ctx->print;
  p.prtRowHdrWidth = p.prtColHdrHeight = 0;
  p.prtBreaks = {2};
  p.prtNumColBreaks = 1;
  EXPECT_EQ(s.cut(10000, 1000), "0-1/0-0 3-5/0-0+ ");
  EXPECT_EQ(GetNextRowColInView(p.prtView, 1, true), 3);
  EXPECT_EQ(GetPrevRowColInView(p.prtView, 3, true), 1);
  EXPECT_EQ(GetPrevRowColInView(p.prtView, 0, true), 0);
}

TEST(PrintPages, NoRoomFails) {
  PrintSheet s;
  s.put("A1", "1");
  ASSERT_EQ(s.prepare(), 0);
  EXPECT_EQ(s.cut(500, 1000), "fail");  // the row headers alone take 739 mils
}

TEST(PrintPages, BreakMarksCutThenCount) {
  PrintSheet s;
  ViewObj* v = s.view();
  for (int c = 0; c <= SS_LAST_COL; ++c) v->colWidths[c] = 255;
  for (int c = 0; c < 4; ++c) v->colWidths[c] = 10;  // 1,039 mils; the others the default
  v->defColWidth = 9;                                 // 939 mils
  s.put("A1", "1");
  ASSERT_EQ(s.prepare(), 0);
  PrintState& p = *s.ctx->print;
  p.prtRowHdrWidth = p.prtColHdrHeight = 0;
  p.prtBreaks = {9};
  p.prtNumColBreaks = 1;
  std::vector<int16_t> cols, rows;
  // 2,100 mils a page: two columns; cut up to D, then counted two by two, the break
  // at J starting a page.
  ASSERT_EQ(getRowColPageBrks(s.ctx, p.prtView, 2119, 1000, &cols, &rows, 0, 0, true, true), 1);
  ASSERT_GE(cols.size(), 8u);
  EXPECT_EQ(std::vector<int16_t>(cols.begin(), cols.begin() + 8), std::vector<int16_t>({1, 3, 5, 7, 8, 10, 12, 14}));
  EXPECT_EQ(cols.back(), 700);
  // Rows: no row has a height of its own, so after the first page every page holds
  // 981 / 206 = 4 rows.
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(std::vector<int16_t>(rows.begin(), rows.begin() + 3), std::vector<int16_t>({3, 7, 11}));
  EXPECT_EQ(getRowColPageBrks(s.ctx, p.prtView, 19, 1000, &cols, &rows, 0, 0, true, true), 0);
  // The document's stored paper of 0 x 0 gives no marks.
  s.ctx->doc->page.width = s.ctx->doc->page.height = 0;
  EXPECT_EQ(ssPrintPageBrks(s.ctx, "", 0, FontRecord{0, 10, 0, 0}, &cols, &rows, 0, 0, true, true, false), 0);
  EXPECT_TRUE(cols.empty() && rows.empty());
}

TEST(PrintScale, FitOneByOnePrintsAtNinetyNine) {
  PrintSheet s;
  s.put("A1", "1");
  ASSERT_EQ(s.prepare(), 0);
  int32_t w = 7500, h = 10000;
  ssSetZoomFactorAndSizes(s.ctx, 1, 1, &w, &h);
  EXPECT_EQ(s.ctx->print->prtScaleX, 99);
  EXPECT_EQ(w, int32_t(7500 / 0.99));
  int32_t x = 500, y = 500;
  PrintPage page{};
  page.width = 1000;
  page.height = 2000;
  getNewOffsets(s.ctx, 1, 1, 3000, 3001, page, &x, &y);
  EXPECT_EQ(x, 1500);
  EXPECT_EQ(y, 1000);
  s.ctx->print->prtScaleX = 50;
  s.ctx->print->mapLeft = 500;
  EXPECT_EQ(MapPrtX(s.ctx, 1500), 1000);
}

}  // namespace

namespace {

// Records what a page draws, with the clip each text was given.
struct Recorder : PrtWindowSink {
  std::vector<std::array<int32_t, 4>> lines;
  std::vector<std::pair<std::string, std::array<int32_t, 4>>> texts;  // no clip: all -1
  std::vector<int32_t> textX;
  Recorder() { ssPrtWindowSink = this; }
  ~Recorder() override { ssPrtWindowSink = nullptr; }
  void line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t, int, uint32_t) override {
    lines.push_back({x0, y0, x1, y1});
  }
  void fill(int32_t, int32_t, int32_t, int32_t, int, int, uint32_t, bool, uint32_t, bool) override {}
  void text(const char* t, int32_t x, int32_t, const char*, int, int, int, int, int, uint32_t,
            const int32_t* clip) override {
    textX.push_back(x);
    texts.push_back({t, clip ? std::array<int32_t, 4>{clip[0], clip[1], clip[2], clip[3]}
                             : std::array<int32_t, 4>{-1, -1, -1, -1}});
  }
};

}  // namespace

TEST(PrintClips, IntersectionOfClips) {
  struct {
    std::array<int32_t, 4> clip, rect, want;
  } const cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 6, 6}},
      {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 11, 11}},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}},
      {{0, 0, 10, 10}, {-50, 3, 20, 2}, {0, 3, 0, 0}},
  };
  for (const auto& c : cases) {
    std::array<int32_t, 4> clip = c.clip;
    getIntersectClip(clip.data(), c.rect.data());
    if (c.want[2] == 0) {
      EXPECT_EQ(clip, (std::array<int32_t, 4>{0, 0, 0, 0})) << c.rect[0];
    } else {
      EXPECT_EQ(clip, c.want) << c.rect[0];
    }
  }
}

// A sheet printed into another document's rectangle keeps its grid lines, headers and
// texts inside that rectangle; a font taller than its row is cut at the row.
TEST(PrintClips, AnInsetsRectangleHoldsGridHeadersAndTexts) {
  PrintSheet s;
  for (const char* at : {"A1", "B2", "C3", "D4"}) s.put(at, "word");
  ASSERT_EQ(s.prepare(), 0);
  PrintState& p = *s.ctx->print;
  p.prtScaleX = p.prtScaleY = 100;
  s.ctx->doc->page.grid = 1;
  PrintPageList list;
  ASSERT_EQ(FormatSS(s.ctx, &list, 20000, 20000), 1);
  const int32_t page[4] = {300, 250, 1500, 400};
  std::copy(page, page + 4, p.prtPageClip);
  p.prtClipFlags |= PRT_CLIP_PAGE_VALID;
  {
    Recorder r;
    PrintPage first = list.pages[0];
    ASSERT_EQ(DrawPage(s.ctx, 0, 0, &first, 1, 0, 0), 1);
    ASSERT_FALSE(r.lines.empty());
    int inside = 0;
    for (const auto& l : r.lines) {
      EXPECT_TRUE(l[0] >= page[0] && l[2] <= page[0] + page[2] && l[1] >= page[1] && l[3] <= page[1] + page[3])
          << l[0] << "," << l[1] << " " << l[2] << "," << l[3];
      inside += l[0] == l[2] || l[1] == l[3];
    }
    EXPECT_EQ(inside, int(r.lines.size()));
    ASSERT_FALSE(r.texts.empty());
    for (const auto& [text, clip] : r.texts) {
      EXPECT_GE(clip[0], page[0]) << text;
      EXPECT_GE(clip[1], page[1]) << text;
      EXPECT_LE(clip[0] + clip[2], page[0] + page[2] + 1) << text;
      EXPECT_LE(clip[1] + clip[3], page[1] + page[3] + 1) << text;
    }
  }
  // Without an inset: rows of 6 points are lower than the 200-mil font, so each cell
  // text is cut at its row, the full width across.
  p.prtClipFlags &= uint8_t(~PRT_CLIP_PAGE_VALID);
  p.prtView->defRowHeight = 6;
  const int32_t row = SSGetPrtRowPixelHeight(s.ctx, p.prtView, 0);
  ASSERT_LT(row, 200);
  Recorder r;
  PrintPage first = list.pages[0];
  ASSERT_EQ(DrawPage(s.ctx, 0, 0, &first, 0, 0, 0), 1);
  int cut = 0;
  for (const auto& [text, clip] : r.texts)
    if (text == "word") {
      EXPECT_EQ(clip[0], 0);
      EXPECT_EQ(clip[2], 32000);
      EXPECT_EQ(clip[3], row);
      ++cut;
    }
  EXPECT_EQ(cut, 4);
}

// A text from a column left of the page runs onto it: drawn whole from its source's
// place and cut to the page's empty columns it reaches; a hidden column between takes
// no room; a cell of its own in the first column keeps it out.
TEST(PrintClips, TextFromBeyondThePageEdgeRunsOntoIt) {
  const std::string longText(30, 'a');  // 3,000 mils: from A over B into C (D with B hidden)
  struct {
    const char* what;
    bool hideB;
    const char* inC;
    int32_t x, clipWidth;  // width 0: nothing runs in
  } const cases[] = {
      {"two columns before the page", false, nullptr, 19 - 2 * 1039, 1039},
      {"a hidden column between", true, nullptr, 19 - 1039, 2 * 1039},
      {"the first column holds a cell", false, "c", 0, 0},
  };
  for (const auto& c : cases) {
    PrintSheet s;
    s.put("A1", longText.c_str());
    s.put("F1", "f");
    if (c.inC) s.put("C1", c.inC);
    if (c.hideB) {
      ASSERT_EQ(HideCols(s.ctx, 1, 1), 1);
    }
    ASSERT_EQ(s.prepare(), 0);
    PrintState& p = *s.ctx->print;
    p.prtScaleX = p.prtScaleY = 100;
    ASSERT_EQ(SSGetPrtColPixelWidth(s.ctx, p.prtView, 0), 1039);
    s.ctx->printFlags |= SS_PRINTING;
    PrintPage page{0, 0, 2, 5, 0, 0, 4 * 1039, 206, 0, 0, 0, nullptr};
    Recorder r;
    ASSERT_EQ(DrawPage(s.ctx, 0, 0, &page, 0, 0, 0), 1) << c.what;
    s.ctx->printFlags &= uint8_t(~SS_PRINTING);
    size_t i = 0;
    while (i < r.texts.size() && r.texts[i].first != longText) ++i;
    if (c.clipWidth == 0) {
      EXPECT_EQ(i, r.texts.size()) << c.what;
      continue;
    }
    ASSERT_LT(i, r.texts.size()) << c.what;
    EXPECT_EQ(r.textX[i], c.x) << c.what;
    EXPECT_EQ(r.texts[i].second[0], 0) << c.what;
    EXPECT_EQ(r.texts[i].second[2], c.clipWidth) << c.what;
  }
}

TEST(PrintClips, UnsetFontPartsComeFromTheDefault) {
  const FontRecord defaults{3, 12, 0x01 | 0x10, 0};
  struct {
    FontRecord font, want;
  } const cases[] = {
      {{255, 255, 0, 0}, {3, 12, 0x11, 0}},
      {{1, 9, 0x04, 0}, {1, 9, 0x15, 0}},          // italic kept, bold and underline added
      {{1, 9, 0x02 | 0x20, 0}, {1, 9, 0x22, 0}},   // set parts left alone
  };
  for (const auto& c : cases) {
    FontRecord out{};
    merge_attrs(nullptr, c.font, defaults, &out);
    EXPECT_EQ(out.face, c.want.face);
    EXPECT_EQ(out.size, c.want.size);
    EXPECT_EQ(out.style, c.want.style) << int(c.font.style);
  }
}
