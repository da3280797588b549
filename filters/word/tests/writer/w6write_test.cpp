// The conversion writer's bead list and driver, in process on the Word 97 fixture.
#include "w6write.h"

#include <gtest/gtest.h>

#include <vector>

#include "w6global.h"
#include "w6read.h"
#include "wpbead.h"

namespace {

int widen(char16_t* dst, const char* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  return i;
}

struct Converted {
  FilterGlobal* g = nullptr;
  Converted() {
    ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
    table[15].func = reinterpret_cast<OleGenericFunc>(&StgOpenStorage);
    table[17].func = reinterpret_cast<OleGenericFunc>(&widen);
    LoadOleExportFuncsC(table);
    FilterGlobalConstructor(&g);
    g->inputPath = KV_TEST_DATA "/textflow.doc";
    ReadInputFile(g);
    WriteDocument(g);
  }
  ~Converted() { FilterGlobalDestructor(g); }
  std::vector<int> classes() const {
    std::vector<int> c;
    for (int i = 1; i < g->doc->numBeads; ++i) c.push_back(g->doc->beads[i]->beadClass);
    return c;
  }
};

TEST(BeadList, TheDocumentIsFramedAndTerminated) {
  Converted c;
  WPX* wp = c.g->doc;
  ASSERT_GT(wp->numBeads, 8);
  EXPECT_EQ(nullptr, wp->beads[0]);
  EXPECT_EQ(nullptr, wp->beads[wp->numBeads]);
  const std::vector<int> k = c.classes();
  EXPECT_EQ(ED_DOCUMENT_START, k.front());
  EXPECT_EQ(ED_STYLE_START, k[1]);
  // The section closes the flow; the variables follow it.
  const size_t flowEnd = static_cast<size_t>(wp->flowEnd) - 1;
  EXPECT_EQ((std::vector<int>{ED_SECTION, ED_FLOW_END, ED_DOCVARS_START}),
            std::vector<int>(k.begin() + static_cast<long>(flowEnd) - 1, k.begin() + static_cast<long>(flowEnd) + 2));
  EXPECT_EQ((std::vector<int>{ED_DOCVARS_END, ED_DOCUMENT_END}), std::vector<int>(k.end() - 2, k.end()));
  EXPECT_EQ(ED_FLOW_START, wp->beads[wp->flowStart]->beadClass);
  EXPECT_EQ(ED_FLOW_END, wp->beads[wp->flowEnd]->beadClass);
  // Five paragraphs, the last one's page break in front of its text.
  int paragraphs = 0;
  for (int cls : k) paragraphs += cls == ED_PARAGRAPH;
  EXPECT_EQ(5, paragraphs);
}

TEST(BeadList, SlotsOutsideTheArrayAndTheListOperations) {
  Converted c;
  WPX* wp = c.g->doc;
  const int n = wp->numBeads;
  EXPECT_EQ(nullptr, GetBeadP(c.g, -1));
  EXPECT_EQ(nullptr, GetBeadP(c.g, n));
  EXPECT_EQ(wp->beads[n - 1], GetBeadP(c.g, n - 1));
  // The index list takes text beads only.
  AddBeadP(c.g, EDBeadAllocText(wp, "x"));
  AddCurrentTextBeadToIndexList(c.g);
  AddBeadType(c.g, ED_PARAGRAPH);
  AddCurrentTextBeadToIndexList(c.g);
  EXPECT_EQ(std::vector<int32_t>{n}, c.g->textBeadIndexes);
  DelTextBeadIndexList(c.g);
  EXPECT_TRUE(c.g->textBeadIndexes.empty());
  // Deleting moves the later beads down; inserting moves them on.
  EdBead* last = wp->beads[n + 1];
  DelBeadP(c.g, n);
  EXPECT_EQ(n + 1, wp->numBeads);
  EXPECT_EQ(last, wp->beads[n]);
  EXPECT_EQ(nullptr, wp->beads[n + 1]);
  EdBead* page = EDBeadAlloc(wp, ED_PAGE_BREAK);
  InsertBeadP(c.g, n, page);
  EXPECT_EQ(page, wp->beads[n]);
  EXPECT_EQ(last, wp->beads[n + 1]);
  EXPECT_EQ(nullptr, wp->beads[n + 2]);
}

}  // namespace
