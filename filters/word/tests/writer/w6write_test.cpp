// The conversion writer's bead list and driver, in process on the Word 97 fixture.
#include "w6write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <utility>
#include <strings.h>
#include <string>
#include <vector>

#include "w6attr.h"
#include "w6chp.h"
#include "w6pap.h"
#include "w6sep.h"
#include "wpnames.h"

#include "w6global.h"
#include "w6read.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpnav.h"
#include "wpput.h"
#include "w6field.h"
#include "w6series.h"
#include <unistd.h>
#include <cmath>
#include "commandoutput.h"
#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtstate.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "mlread.h"
#include "w6picout.h"
#include "w8draw.h"
#include "w8drawout.h"
#include "xlt.h"
#include "../wordvariant.h"

namespace {

int widen(char16_t* dst, const char* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  return i;
}

struct Converted {
  FilterGlobal* g = nullptr;
  explicit Converted(const char* path = KV_TEST_DATA "/textflow.doc") {
    ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
    table[15].func = reinterpret_cast<OleGenericFunc>(&StgOpenStorage);
    table[17].func = reinterpret_cast<OleGenericFunc>(&widen);
    LoadOleExportFuncsC(table);
    FilterGlobalConstructor(&g);
    g->inputPath = path;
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

// The worked examples of the attribute conversion, on a converted document whose
// style section is in place.
TEST(Attributes, LengthsSectionsAndBorders) {
  for (auto [twips, mils] : std::vector<std::pair<int, int>>{
           {0, 0}, {1440, 1000}, {-1440, -1000}, {720, 500}, {1, 1}, {-1, -1}, {15, 10}, {20, 14}, {-400, -278}}) {
    EXPECT_EQ(mils, W6Mils(twips)) << twips;
  }
  Converted c(KV_TEST_DATA "/attrs.doc");
  // A landscape section: the sheet's portrait size and the flag; a negative top
  // margin stays negative; page numbers restarted at 2 after an odd-page break
  // start at 3; a single column writes no gutter.
  SEP sep;
  W6ConstructSep(c.g, &sep, nullptr, nullptr);
  sep.dmOrientPage = 1;
  sep.xaPage = 15840;
  sep.yaPage = 12240;
  sep.dyaTop = static_cast<uint16_t>(-1440);
  sep.bkc = 4;
  sep.fPgnRestart = 1;
  sep.pgnStart = 2;
  auto* s = static_cast<EdSectionBead*>(EDBeadAlloc(c.g->doc, ED_SECTION));
  OutSectAttr(c.g, &sep, s);
  EXPECT_EQ(1, s->orientation);
  EXPECT_EQ(8500, s->pageWidth);
  EXPECT_EQ(11000, s->pageHeight);
  EXPECT_EQ(-1000, s->topMargin);
  EXPECT_EQ(3, s->breakKind);  // odd page
  EXPECT_EQ(1, s->pageNumCtl);
  EXPECT_EQ(3, s->pageNumVal);
  EXPECT_EQ(1, s->columns);
  EXPECT_EQ(0, s->gutterWidth);
  EdFreeBead(c.g->doc, s);

  // Border widths: a Word 97 width byte 8 (one point) is 14 mils; a Word 6 width
  // of 1 (0.75 point) is 10 mils.
  const BRC one{8, 1, 6, 0};
  WpBorderGroup set{};
  OutBorders(c.g, W6_BM_TOP | W6_BM_BETWEEN | W6_BM_INSIDEH, &one, nullptr, nullptr, nullptr, &one, nullptr, nullptr,
             &set);
  EXPECT_EQ(14, set.v.lines[WP_BORDER_TOP].width);
  EXPECT_EQ(WpColorName(c.g->doc, "Red"), set.v.lines[WP_BORDER_TOP].color);
  EXPECT_EQ((1u << WP_BORDER_TOP) | (1u << WP_BORDER_HORIZ), set.borderMask);
  c.g->wordVersion = 0;
  const BRC w6{1, 3, 1, 2};
  WpBorderGroup set6{};
  OutBorders(c.g, W6_BM_LEFT, nullptr, &w6, nullptr, nullptr, nullptr, nullptr, nullptr, &set6);
  EXPECT_EQ(10, set6.v.lines[WP_BORDER_LEFT].width);
  EXPECT_EQ(1, set6.v.lines[WP_BORDER_LEFT].lineFlags);  // type 3: double
  EXPECT_EQ(28, set6.v.horizontalMargin);                // 2 points of space
  c.g->wordVersion = 2;
}

int colourBeads(WPX* wp, const char* name) {
  int n = 0;
  for (int i = 1; i < wp->numBeads; ++i)
    if (wp->beads[i]->beadClass == ED_COLOR &&
        static_cast<EdColorBead*>(wp->beads[i])->def.name == WpColorName(wp, name))
      ++n;
  return n;
}

TEST(Attributes, GreyShadingAndTextUnderIt) {
  Converted c(KV_TEST_DATA "/attrs.doc");
  WPX* wp = c.g->doc;
  // 25 % grey with automatic colours: "Black Shd 25" (black 63) once, however
  // often; the text keeps its colour.
  const uint16_t grey25 = static_cast<uint16_t>(5 << 10);
  for (int i = 0; i < 3; ++i) {
    WpBorderGroup set{};
    OutShading(c.g, -1, &grey25, &set);
    EXPECT_EQ(6, set.v.shadingStyle);
    EXPECT_EQ(WpColorName(wp, "Black Shd 25"), set.v.fgColor);
  }
  ASSERT_EQ(1, colourBeads(wp, "Black Shd 25"));
  for (int i = 1; i < wp->numBeads; ++i)
    if (wp->beads[i]->beadClass == ED_COLOR &&
        static_cast<EdColorBead*>(wp->beads[i])->def.name == WpColorName(wp, "Black Shd 25")) {
      EXPECT_EQ(63, static_cast<EdColorBead*>(wp->beads[i])->def.k);
      EXPECT_EQ(ED_STYLE_END, wp->beads[i + 1]->beadClass);
    }
  // 90 % grey, and solid black, make the paragraph's first uncoloured text white;
  // solid red does not; a text that has a colour keeps it.
  struct {
    uint16_t shd;
    bool coloured, white;
  } cases[] = {{static_cast<uint16_t>(13 << 10), false, true},
               {static_cast<uint16_t>(1 << 10 | 1), false, true},
               {static_cast<uint16_t>(1 << 10 | 6), false, false},
               {static_cast<uint16_t>(5 << 10), false, false},
               {static_cast<uint16_t>(13 << 10), true, false}};
  for (const auto& k : cases) {
    auto* t = static_cast<EdTextBead*>(AddBeadP(c.g, EDBeadAllocText(wp, "x")));
    if (k.coloured) {
      t->attrs->text.textMask |= WP_TM_COLOR;
      t->attrs->text.v.color = WpColorName(wp, "Blue");
    }
    AddCurrentTextBeadToIndexList(c.g);
    WpBorderGroup set{};
    OutShading(c.g, 0, &k.shd, &set);
    EXPECT_EQ(k.white, t->attrs->text.v.color == WpColorName(wp, "White")) << k.shd;
    DelTextBeadIndexList(c.g);
  }
}

TEST(Attributes, ParagraphsAndRows) {
  Converted c(KV_TEST_DATA "/attrs.doc");
  WPX* wp = c.g->doc;
  auto para = [&](PAP p) {
    // The document owns the bead.
    auto* b = static_cast<EdParagraphBead*>(AddBeadType(c.g, ED_PARAGRAPH));
    OutParaAttr(c.g, &p, nullptr, &b->attrs, nullptr);
    return b;
  };
  PAP p{};
  p.dxaLeft = 1440;
  p.dxaLeft1 = -720;
  p.mask[PAPM_DXALEFT.byte] |= PAPM_DXALEFT.bit | PAPM_DXALEFT1.bit;
  EdParagraphBead* b = para(p);
  EXPECT_EQ(1000, b->attrs->para.v.leftIndent);
  EXPECT_EQ(500, b->attrs->para.v.firstIndent);
  // Exact spacing of 240 twips, then double spacing.
  struct {
    int16_t dyaLine, mult;
    int mode, height;
  } spacing[] = {{-240, 0, 5, 167}, {480, 1, 6, 2000}, {360, 0, 4, 250}};
  for (const auto& k : spacing) {
    PAP q{};
    q.dyaLine = k.dyaLine;
    q.fMultLinespace = k.mult;
    q.mask[PAPM_LSPD.byte] |= PAPM_LSPD.bit;
    EdParagraphBead* s = para(q);
    EXPECT_EQ(k.mode, s->attrs->para.v.lineSpacingMode2) << k.dyaLine;
    EXPECT_EQ(k.height, s->attrs->para.v.lineSpacingCountHeight) << k.dyaLine;
  }
  // A frame with only dyaAbs -8 and pcVert 2 is centred vertically on the margin;
  // one whose properties are all zero is "noFrame".
  PAP f{};
  f.dyaAbs = static_cast<uint16_t>(-8);
  f.pc = 2 << 4;
  f.mask[PAPM_DYAABS.byte] |= PAPM_DYAABS.bit | PAPM_PCVERT.bit;
  EdParagraphBead* framed = para(f);
  EXPECT_EQ(2, framed->attrs->frame.frameType);
  EXPECT_EQ(1u, (framed->attrs->frame.v.frameBits >> 7) & 3);  // centre
  EXPECT_EQ(1u, (framed->attrs->frame.v.frameBits >> 9) & 3);  // margin relative
  PAP z{};
  z.mask[PAPM_WR.byte] |= PAPM_WR.bit;
  EXPECT_EQ(1, para(z)->attrs->frame.frameType);
  // Tabs: a left tab with a dot leader and a cleared one that the style lacks.
  PAP t{};
  t.itbdMac = 2;
  t.rgdxaTab[0] = 1440;
  t.rgtbd[0] = 3 | 1 << 3;
  t.rgdxaTab[1] = 2880;
  t.rgtbd[1] = 0x80;
  EdParagraphBead* tabs = para(t);
  ASSERT_EQ(2, tabs->attrs->numTabs);
  EXPECT_EQ(static_cast<int16_t>(0xFFFF), tabs->attrs->localTabs);
  EXPECT_EQ(1000, WpRecTabs(tabs->attrs)[0].position);
  EXPECT_EQ(3, WpRecTabs(tabs->attrs)[0].tabKind);
  EXPECT_EQ('.', WpRecTabs(tabs->attrs)[0].decimalChar);
  EXPECT_EQ('.', WpRecTabs(tabs->attrs)[0].leader[0]);
  EXPECT_EQ(WP_TAB_DELETED, WpRecTabs(tabs->attrs)[1].tabKind);

  // A row of three cells, the second and third merged, exactly 400 twips high.
  PAP row{};
  row.fTtp = 1;
  row.hasTap = 1;
  row.tap.itcMac = 3;
  row.tap.dyaRowHeight = -400;
  const int16_t edges[] = {0, 1440, 2880, 4320};
  std::memcpy(row.tap.rgdxaCenter, edges, sizeof edges);
  row.tap.rgtc[1].flags = TC_FIRST_MERGED;
  row.tap.rgtc[2].flags = TC_MERGED;
  // A row of n cells, each a text and its paragraph: the row's slot.
  auto cells = [&](int n, const PAP& end) {
    W6TableRowStart(c.g);
    const int slot = wp->numBeads - 1;
    for (int i = 0; i < n; ++i) {
      AddBeadP(c.g, EDBeadAllocText(wp, "cell"));
      AddBeadType(c.g, ED_PARAGRAPH);
      W6TableCellEnd(c.g);
    }
    W6TableRowEnd(c.g, &end);
    return slot;
  };
  const int rowSlot = cells(3, row);
  auto* r = static_cast<EdRowStartBead*>(wp->beads[rowSlot]);
  EXPECT_EQ(1, r->heightMode);
  EXPECT_EQ(278, r->height);
  std::vector<int> widths;
  std::vector<bool> last;
  for (int i = rowSlot; i < wp->numBeads; ++i)
    if (wp->beads[i]->beadClass == ED_CELL_END) {
      auto* cell = static_cast<EdCellEndBead*>(wp->beads[i]);
      widths.push_back(cell->attrs->width);
      last.push_back(cell->cellFlags & ED_CELL_LASTINROW);
    }
  EXPECT_EQ((std::vector<int>{1000, 2000}), widths);
  EXPECT_EQ((std::vector<bool>{false, true}), last);

  // A row of 34 cells: the 33rd and 34th join the 32nd, their text kept in it.
  PAP all{};
  all.fTtp = all.hasTap = 1;
  all.tap.itcMac = 32;
  const int wide = cells(34, all);
  int cellEnds = 0, texts = 0;
  for (int i = wide; i < wp->numBeads; ++i) {
    cellEnds += wp->beads[i]->beadClass == ED_CELL_END;
    texts += wp->beads[i]->beadClass == ED_TEXT;
  }
  EXPECT_EQ(32, cellEnds);
  EXPECT_EQ(34, texts);
  EXPECT_EQ(ED_CELL_END, wp->beads[wp->numBeads - 1]->beadClass);
  EXPECT_TRUE(static_cast<EdCellEndBead*>(wp->beads[wp->numBeads - 1])->cellFlags & ED_CELL_LASTINROW);
}

TEST(StyleSection, NamesColoursAndOrder) {
  Converted c(KV_TEST_DATA "/attrs.doc");
  WPX* wp = c.g->doc;
  EXPECT_STREQ("TOC 7 ", NextRealStyleName(c.g, 25));
  EXPECT_STREQ("Plain Text", NextRealStyleName(c.g, 90));
  EXPECT_EQ(nullptr, NextRealStyleName(c.g, 91));
  // White is no ink at all, black is black only.
  auto colour = [&](const char* name) {
    for (int i = 1; i < wp->numBeads; ++i)
      if (wp->beads[i]->beadClass == ED_COLOR && static_cast<EdColorBead*>(wp->beads[i])->def.name == WpColorName(wp, name))
        return static_cast<EdColorBead*>(wp->beads[i])->def;
    return WpColorDef{};
  };
  const WpColorDef white = colour("White"), black = colour("Black");
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), (std::vector<int>{white.c, white.m, white.y, white.k}));
  EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), (std::vector<int>{black.c, black.m, black.y, black.k}));
  // The styles stand before the colours; after "Normal" they are in name order,
  // each name once, and every parent is among them.
  std::vector<std::string> seen;
  std::vector<std::string> parents;
  bool colours = false;
  for (int i = 1; i < wp->numBeads && wp->beads[i]->beadClass != ED_STYLE_END; ++i) {
    if (wp->beads[i]->beadClass == ED_COLOR) colours = true;
    if (wp->beads[i]->beadClass != ED_STYLE) continue;
    EXPECT_FALSE(colours);
    const WpStyleRec* r = static_cast<EdStyleBead*>(wp->beads[i])->attrs;
    if (r->parentName) parents.push_back(r->parentName);
    if (std::strcmp(r->styleName, "Normal") != 0 && !seen.empty() && seen.back() != "Normal") {
      EXPECT_LT(strcasecmp(seen.back().c_str(), r->styleName), 0) << r->styleName;
    }
    seen.push_back(r->styleName);
  }
  for (const std::string& p : parents) EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), p)) << p;
  EXPECT_GE(seen.size(), 5u);
  // A paragraph style whose base comes later in the sheet is still written after it.
  std::vector<W6Style>& st = c.g->styles;
  ASSERT_GE(st.size(), 3u);
  std::swap(st[1], st[2]);
  st[1].istdBase = 2;
  st[2].istdBase = W6_ISTD_NIL;
  st[1].sgc = st[2].sgc = 1;
  st[1].present = st[2].present = true;
  const std::vector<int> order = SortStyleSheet(c.g);
  const auto at = [&](int i) { return std::find(order.begin(), order.end(), i) - order.begin(); };
  EXPECT_LT(at(2), at(1));
}

// Header and footer slots from a hand-set header plex: which story each slot
// names, by version, facing pages and title page.
TEST(Sections, HeaderAndFooterSlots) {
  Converted c;
  FilterGlobal* g = c.g;
  auto section = [g](int version, bool facing, bool title, uint8_t grpfIhdt) {
    g->wordVersion = version;
    g->dop.w00 = facing ? kDopFacingPages : 0;
    g->hdrFtrNames.clear();
    SEP sep;
    W6ConstructSep(g, &sep, nullptr, nullptr);
    sep.fTitlePage = title ? 1 : 0;
    sep.grpfIhdt = grpfIhdt;
    auto* s = static_cast<EdSectionBead*>(EDBeadAlloc(g->doc, ED_SECTION));
    OutSectAttr(g, &sep, s);
    std::vector<std::string> slots;
    for (int hf : {WP_HF_ODD_HEADER, WP_HF_EVEN_HEADER, WP_HF_FIRST_HEADER, WP_HF_ODD_FOOTER, WP_HF_EVEN_FOOTER,
                   WP_HF_FIRST_FOOTER}) {
      std::string v = std::to_string(s->hdrFtrMode[hf]);
      for (const HdrFtrRecord& r : g->hdrFtrNames)
        if (std::strcmp(r.name, s->hdrFtrName[hf]) == 0) (v += ':') += std::to_string(r.cpStart - g->fib.ccpText);
      slots.push_back(v);
    }
    EdFreeBead(g->doc, s);
    return slots;
  };
  const int32_t ccpFtn = static_cast<int32_t>(g->fib.ccpFtn);
  // Stories at 0, 10, 20, 30, 40, 50, 60 (the sixth one empty), all after the notes.
  g->hdrFtrCps = {0, 10, 20, 30, 40, 50, 50, 60};
  g->hdrFtrCount = 7;
  g->hdrFtrLastCp = 70;
  const auto at = [ccpFtn](int cp) { return std::string(1, ':') += std::to_string(cp + ccpFtn); };
  // Word 6 without facing pages: the even header is consumed unnamed, the odd
  // header takes the next story, even footer unnamed, odd footer the fourth.
  g->hdrFtrIndex = 0;
  EXPECT_EQ((std::vector<std::string>{"1" + at(10), "0", "0", "1" + at(30), "0", "0"}), section(0, false, false, 0x0F));
  EXPECT_EQ(4, g->hdrFtrIndex);
  // With facing pages and a title page; the first footer's bit is clear: "None".
  g->hdrFtrIndex = 0;
  EXPECT_EQ((std::vector<std::string>{"1" + at(10), "2" + at(0), "2" + at(40), "1" + at(30), "2" + at(20), "3"}),
            section(1, true, true, 0x1F));
  // No header bits: nothing is set.
  g->hdrFtrIndex = 0;
  EXPECT_EQ((std::vector<std::string>{"0", "0", "0", "0", "0", "0"}), section(0, true, true, 0));
  // Word 97: six stories a section; the empty sixth changes nothing, the second
  // section runs out after its first story.
  g->hdrFtrIndex = 0;
  EXPECT_EQ((std::vector<std::string>{"1" + at(10), "2" + at(0), "2" + at(40), "1" + at(30), "2" + at(20), "1"}),
            section(2, true, true, 0));
  EXPECT_EQ(6, g->hdrFtrIndex);
  EXPECT_EQ((std::vector<std::string>{"2", "2" + at(50), "0", "2", "3", "0"}), section(2, true, false, 0));
  g->hdrFtrLastCp = -1;
  EXPECT_EQ((std::vector<std::string>{"0", "0", "0", "0", "0", "0"}), section(2, true, true, 0));
  g->wordVersion = 2;
}

// The reference field of a note: method text and value by the kind of mark, the
// counter shared by footnotes and endnotes, and a CP that is no reference.
TEST(Notes, ReferenceFields) {
  Converted c;
  FilterGlobal* g = c.g;
  g->footnotes.name = "Footnote$";
  g->footnotes.count = 3;
  g->footnotes.refCps = {5, 9, 12, 20};
  g->footnotes.frd = {1, 0, 0};
  g->footnotes.txtCps = {0, 4, 8, 12, 13};
  g->endnotes.name = "Endnote$";
  g->endnotes.count = 1;
  g->endnotes.refCps = {15, 20};
  g->endnotes.frd = {1};
  g->endnotes.txtCps = {0, 6, 7};
  g->doc->lastFootnoteNum = 0;
  g->footnoteList.clear();
  struct {
    int32_t cp;
    const char* mark;
    const char* font;
    const char* method;
    const char* value;
  } const cases[] = {
      {5, nullptr, nullptr, "footnote -series \"Footnote$\" ", "1"},
      {9, "*", nullptr, "footnote -series \"Footnote$\" -text \"*\"", "*"},
      {12, "F", "Wingdings", "footnote -series \"Footnote$\" -dtext \"F\"", "F"},
      {15, nullptr, nullptr, "footnote -endDoc -series \"Endnote$\" ", "4"},
  };
  CHP chp{};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.cp);
    const int first = g->doc->numBeads;
    InsertFootnoteReference(g, k.cp, &chp, nullptr, k.mark, k.font);
    ASSERT_EQ(first + 5, g->doc->numBeads);
    auto* f = static_cast<EdFieldStartBead*>(g->doc->beads[first]);
    EXPECT_EQ(4, f->fieldType);
    EXPECT_TRUE(f->fieldFlags & ED_FLD_OUTDATED);
    EXPECT_EQ(k.cp == 15 ? 1 : 0, f->footnoteKind);
    EXPECT_STREQ(k.value, f->footnoteName);
    EXPECT_STREQ(k.method, EdBeadText(static_cast<EdTextBead*>(g->doc->beads[first + 1])));
    EXPECT_EQ(ED_FIELD_SPLIT, g->doc->beads[first + 2]->beadClass);
    EXPECT_STREQ(k.value, EdBeadText(static_cast<EdTextBead*>(g->doc->beads[first + 3])));
    EXPECT_EQ(ED_FIELD_END, g->doc->beads[first + 4]->beadClass);
  }
  // The records keep the notes' text ranges after their stories' starts.
  ASSERT_EQ(4u, g->footnoteList.size());
  const int32_t ftn = static_cast<int32_t>(g->fib.ccpText);
  EXPECT_EQ(ftn + 4, g->footnoteList[1].cpStart);
  EXPECT_EQ(ftn + 8, g->footnoteList[1].cpEnd);
  EXPECT_EQ(0, g->footnoteList[1].autoNumber);
  EXPECT_EQ(static_cast<int32_t>(g->fib.ccpText + g->fib.ccpFtn + g->fib.ccpHdd + g->fib.ccpAtn),
            g->footnoteList[3].cpStart);
  EXPECT_TRUE(IsCustomFootnoteReference(g, 9));
  EXPECT_FALSE(IsCustomFootnoteReference(g, 5));
  EXPECT_FALSE(IsCustomFootnoteReference(g, 20));  // the plex's end is no note
  const int before = g->doc->numBeads;
  InsertFootnoteReference(g, 6, &chp, nullptr, nullptr);
  EXPECT_EQ(before, g->doc->numBeads);
  EXPECT_EQ(4u, g->footnoteList.size());
}

// The style pass on a hand-made style section: "Normal" stays first, the others
// come in name order whatever their case, and a repeated name goes.
TEST(PostProcessing, StylesByNameWithoutDuplicates) {
  Converted c;
  FilterGlobal* g = c.g;
  WPX* wp = g->doc;
  const int start = EdSearchBackForBeadType(wp, wp->flowStart, ED_STYLE_START);
  ASSERT_GT(start, 0);
  while (wp->beads[start + 1]->beadClass != ED_STYLE_END) DelBeadP(g, start + 1);
  int at = start + 1;
  for (const char* name : {"Normal", "Title", "body", "Heading 1", "Body"}) {
    auto* b = static_cast<EdStyleBead*>(EDBeadAlloc(wp, ED_STYLE));
    b->attrs->styleName = WpStyleName(wp, name);
    InsertBeadP(g, at++, b);
  }
  InsertBeadP(g, at, EDBeadAlloc(wp, ED_COLOR));
  const int beads = wp->numBeads;
  SortStyleByName(g);
  std::vector<std::string> names;
  for (int i = start + 1; wp->beads[i]->beadClass != ED_STYLE_END; ++i)
    names.push_back(wp->beads[i]->beadClass == ED_STYLE ? static_cast<EdStyleBead*>(wp->beads[i])->attrs->styleName
                                                         : "colour");
  EXPECT_EQ((std::vector<std::string>{"Normal", "body", "Heading 1", "Title", "colour"}), names);
  EXPECT_EQ(beads - 1, wp->numBeads);
  EXPECT_EQ(nullptr, wp->beads[wp->numBeads]);
  EXPECT_EQ(ED_FLOW_START, wp->beads[wp->flowStart]->beadClass);
  // A document without fields passes the field pass unchanged.
  std::vector<EdBead*> before(wp->beads, wp->beads + wp->numBeads);
  PostProcess(g);
  EXPECT_EQ(before, std::vector<EdBead*>(wp->beads, wp->beads + wp->numBeads));
}

// A header story of its closing paragraph mark only gives an empty body; a whole
// story its paragraph.
TEST(Notes, HeaderBodies) {
  Converted c(KV_TEST_DATA "/notes.doc");
  FilterGlobal* g = c.g;
  ASSERT_GE(g->hdrFtrCps.size(), 3u);
  const int32_t hdd = static_cast<int32_t>(g->fib.ccpText + g->fib.ccpFtn);
  int32_t story = -1;
  for (size_t i = 0; i + 1 < g->hdrFtrCps.size() && story < 0; ++i)
    if (g->hdrFtrCps[i + 1] - g->hdrFtrCps[i] > 3) story = static_cast<int32_t>(i);
  ASSERT_GE(story, 0);
  const int32_t end = hdd + g->hdrFtrCps[static_cast<size_t>(story) + 1];
  g->hdrFtrNames.clear();
  HdrFtrRecord whole{"whole", hdd + g->hdrFtrCps[static_cast<size_t>(story)], end};
  HdrFtrRecord mark{"mark", end - 1, end};
  g->hdrFtrNames = {whole, mark};  // written newest first
  const int first = g->doc->numBeads;
  OutHdrFtrs(g);
  std::vector<int> classes;
  for (int i = first; i < g->doc->numBeads; ++i) classes.push_back(g->doc->beads[i]->beadClass);
  ASSERT_GE(classes.size(), 5u);
  EXPECT_EQ((std::vector<int>{ED_HDRFTR_START, ED_HDRFTR_END, ED_HDRFTR_START, ED_TEXT}),
            std::vector<int>(classes.begin(), classes.begin() + 4));
  EXPECT_STREQ("mark", static_cast<EdNamedStartBead*>(g->doc->beads[first])->name);
  EXPECT_EQ((std::vector<int>{ED_PARAGRAPH, ED_HDRFTR_END}), std::vector<int>(classes.end() - 2, classes.end()));
  g->wordVersion = 9;
  EXPECT_THROW(OutHdrFtrs(g), W6Exit);
  g->wordVersion = 2;
}

namespace {

// A field of Word type flt evaluated on the top of a fresh stack: the Dedir type,
// the method and the result's fate, the series name of the start bead it opened
// and the classes of the beads it added.
struct Evaluated {
  int type = 0;
  std::string method;
  int keep = 1;
  std::string series;
  std::vector<int> beads;
};

Evaluated evaluate(FilterGlobal* g, int flt, const char* instruction, bool word97 = true) {
  g->fieldStack.assign(1, W6FieldEntry{});
  const FLD f{19, flt, 0};
  const int first = g->doc->numBeads;
  if (word97) {
    W8EvalFieldInstr(g, nullptr, &f, instruction);
  } else {
    W6EvalFieldInstr(g, nullptr, &f, instruction);
    if (g->fieldStack.back().fieldType > 0) InsertFieldType(g);
  }
  Evaluated e;
  const W6FieldEntry& t = g->fieldStack.back();
  e.type = t.fieldType;
  e.method = t.method;
  e.keep = t.keepResult;
  for (int i = first; i < g->doc->numBeads; ++i) e.beads.push_back(g->doc->beads[i]->beadClass);
  if (!e.beads.empty() && e.beads[0] == ED_FIELD_START)
    e.series = static_cast<EdFieldStartBead*>(g->doc->beads[first])->seriesName;
  g->fieldStack.clear();
  return e;
}

const char* const kHyperlinkTail = " -textStyle \"html_hyperlink_text\" -noEval";

}  // namespace

// Instructions of each kind as the evaluators make them into Dedir fields, text
// or nothing.
TEST(Fields, InstructionsBecomeMethods) {
  Converted c;
  FilterGlobal* g = c.g;
  const std::vector<int> opened{ED_FIELD_START, ED_TEXT, ED_FIELD_SPLIT};
  struct {
    int flt;
    const char* instruction;
    bool word97;
    int type;
    std::string method;
    int keep;
    const char* series;
  } const cases[] = {
      {31, " DATE \\@ \"dd.MM.yyyy\" ", true, 1, "date 0 ", 1, ""},
      {31, " DATE ", false, 1, "date 0 ", 1, ""},
      {32, " TIME \\@ \"HH:mm\" ", true, 2, "time ", 1, ""},
      {33, " PAGE ", true, 19, "page_number ", 1, ""},
      {26, " NUMPAGES ", false, 20, "page_count ", 1, ""},
      {12, " SEQ Figure \\* ARABIC ", true, 3, "series Figure", 1, "Figure"},
      {12, " SEQ Figure \\r 3 ", true, 3, "series Figure -set 3", 1, "Figure -set 3"},
      {12, " SEQ Figure \\h ", true, 0, "", 1, ""},
      {12, " SEQ Figure \\h \\* ARABIC ", true, 3, "series Figure", 1, "Figure"},
      {12, " SEQ Table \\* ARABIC ", false, 3, "series Table", 1, "Table"},
      {36, " INCLUDE report.doc ", true, 8, "include report.doc", 1, ""},
      // A name the compiler would split is one escaped argument.
      {36, " INCLUDE \"C:\\\\a.doc\" ", true, 8, "include \"C:\\\\\\\\a.doc\"", 1, ""},
      {38, " ASK name \"Who?\" ", true, 0, "", 0, ""},
      {6, " SET x 1 ", true, 0, "", 0, ""},
      {6, " SET x 1 ", false, 0, "", 1, ""},
      {39, " FILLIN \"Name?\" ", true, 0, "", 0, ""},
      {39, " FILLIN \"Name?\" ", false, 0, "", 1, ""},
      {3, " REF Target \\h ", true, 0, "", 1, ""},
      {88, " HYPERLINK \"a.htm\" ", true, 16, "macro \"WP_HYPERLINK@\" -pass \"\" -pass \"a.htm\"" + std::string(kHyperlinkTail), 1, ""},
      {88, " HYPERLINK \"a.htm\" \\l \"x\" ", true, 16,
       "macro \"WP_HYPERLINK@\" -pass \"x\" -pass \"a.htm\"" + std::string(kHyperlinkTail), 1, ""},
      {88, " HYPERLINK \\l \"x\" ", true, 16,
       "macro \"WP_HYPERLINK@\" -pass \"x\" -pass \"\"" + std::string(kHyperlinkTail), 1, ""},
      {88, " HYPERLINK \"my file.htm\" \\o \"tip\" ", true, 16,
       "macro \"WP_HYPERLINK@\" -pass \"\" -pass \"my file.htm\"" + std::string(kHyperlinkTail), 1, ""},
      {88, " HYPERLINK ", true, 0, "", 1, ""},
      {88, " LINKTO x ", true, 16, "Cannot interpret hyperlink field text: LINKTO", 1, ""},
      {88, " HYPERLINK \"a.htm\" ", false, 0, "", 1, ""},
      {95, " ADDIN x ", true, 0, "", 1, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.instruction);
    const Evaluated e = evaluate(g, k.flt, k.instruction, k.word97);
    EXPECT_EQ(k.type, e.type);
    EXPECT_EQ(k.method, e.type ? e.method : "");
    EXPECT_EQ(k.keep, e.keep);
    EXPECT_EQ(k.type ? opened : std::vector<int>{}, e.beads);
    EXPECT_EQ(k.series, e.series);
  }
}

// Series of list-number fields: AUTONUM fields count on from the document's lists,
// LISTNUM takes the first list no number has used; symbols and picture links.
TEST(Fields, NumbersSymbolsAndPictureLinks) {
  Converted c;
  FilterGlobal* g = c.g;
  g->lsts.assign(3, LST{});
  g->lsts[0].used = 1;
  g->autonumIx = -1;
  EXPECT_EQ("series MSWList3 ", evaluate(g, 54, " AUTONUM ").method);
  EXPECT_EQ("series MSWList4 ", evaluate(g, 54, " AUTONUM ").method);
  EXPECT_EQ("series MSWList1 NumberDefault -set 3", evaluate(g, 90, " LISTNUM NumberDefault \\s 3 ").method);
  EXPECT_EQ(1, g->lsts[1].used);
  EXPECT_EQ("series MSWList2 ", evaluate(g, 90, " LISTNUM ").method);
  EXPECT_EQ(0, evaluate(g, 54, " AUTONUM ", false).type);

  struct {
    const char* instruction;
    const char* text;
    const char* face;
    int size;
  } const symbols[] = {{" SYMBOL 183 \\f \"Symbol\" \\s 10 ", "\xB7", "Symbol", 10},
                       {" SYMBOL 0xB7 ", "\xB7", nullptr, 0},
                       {" SYMBOL \\f \"Symbol\" ", nullptr, nullptr, 0}};
  for (const auto& k : symbols) {
    SCOPED_TRACE(k.instruction);
    const int first = g->doc->numBeads;
    const Evaluated e = evaluate(g, 57, k.instruction);
    EXPECT_EQ(0, e.type);
    if (!k.text) {
      EXPECT_TRUE(e.beads.empty());
      continue;
    }
    ASSERT_EQ(std::vector<int>{ED_TEXT}, e.beads);
    auto* b = static_cast<EdTextBead*>(g->doc->beads[first]);
    EXPECT_STREQ(k.text, EdBeadText(b));
    EXPECT_EQ(k.face != nullptr, (b->attrs->text.textMask & WP_TM_FACE) != 0);
    if (k.face) {
      EXPECT_STREQ(k.face, b->attrs->text.v.face);
    }
    EXPECT_EQ(k.size != 0, (b->attrs->text.textMask & WP_TM_SIZE) != 0);
    if (k.size) {
      EXPECT_EQ(k.size, b->attrs->text.v.size);
    }
  }

  struct {
    int lid;
    const char* instruction;
    const char* link;
  } const links[] = {{1033, " INCLUDEPICTURE \\d \"C:\\\\pics\\\\a.gif\" ", "link \"C:\\\\pics\\\\a.gif\""},
                     {1036, " INCLUREIMAGE \"b.gif\" ", "link \"b.gif\""},
                     {1036, " INCLUDEPICTURE \"b.gif\" ", "link \"b.gif\""},
                     {1031, " INCLUREIMAGE \"b.gif\" ", ""}};
  for (const auto& k : links) {
    SCOPED_TRACE(k.instruction);
    g->fib.lid = static_cast<uint16_t>(k.lid);
    g->linkMethod.clear();
    EXPECT_TRUE(evaluate(g, 67, k.instruction).beads.empty());
    EXPECT_EQ(k.link, g->linkMethod);
  }
}

// The reader on a hand-made field table: nesting, an instruction ending at a
// nested field, a dead field that names an index entry, fields nested deeper than
// the stack holds, and tables that do not fit the text.
TEST(Fields, ReadingThroughTheTable) {
  Converted c;
  FilterGlobal* g = c.g;
  g->wordVersion = 0;
  g->fib.ccpText = 1000;
  FieldTable& t = g->fldMain;
  auto mark = [&t](int32_t cp, int ch, int flt = 0) {
    t.cps.push_back(cp);
    t.flds.push_back(FLD{ch, flt, 0});
    t.count = static_cast<int32_t>(t.flds.size());
  };
  // Feeds text from cp on: '{' '|' '}' are the marks, the rest characters.
  auto feed = [g](int32_t cp, const std::string& text) {
    std::string written;
    for (char ch : text) {
      if (ch == '{') BeginReadField(g, cp);
      else if (ch == '|') EndReadFieldInstr(g, cp);
      else if (ch == '}') EndReadField(g);
      else if (W6FieldChar(g, cp, static_cast<unsigned char>(ch))) written += ch;
      ++cp;
    }
    return written;
  };
  auto methods = [g](int from) {
    std::vector<std::string> m;
    for (int i = from; i + 1 < g->doc->numBeads; ++i)
      if (g->doc->beads[i]->beadClass == ED_FIELD_START)
        m.push_back(EdBeadText(static_cast<EdTextBead*>(g->doc->beads[i + 1])));
    return m;
  };
  // {PAGE{NUMPAGES|3}|1}: the outer instruction ends at the inner field.
  const std::string text = "{ PAGE { NUMPAGES |3} |1}";
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '{') mark(static_cast<int32_t>(i), 19, i == 0 ? 33 : 26);
    else if (text[i] == '|') mark(static_cast<int32_t>(i), 20);
    else if (text[i] == '}') mark(static_cast<int32_t>(i), 21);
  t.cps.push_back(static_cast<int32_t>(text.size()));
  int first = g->doc->numBeads;
  W6ResetFields(g);
  EXPECT_EQ("3 1", feed(0, text));
  EXPECT_EQ((std::vector<std::string>{"page_number ", "page_count "}), methods(first));
  EXPECT_TRUE(g->fieldStack.empty());
  int ends = 0;
  for (int i = first; i < g->doc->numBeads; ++i) ends += g->doc->beads[i]->beadClass == ED_FIELD_END;
  EXPECT_EQ(2, ends);

  // Not in the table: a dead field, its text dropped; "xe " names an index field.
  first = g->doc->numBeads;
  BeginReadField(g, 500);
  ASSERT_EQ(1u, g->fieldStack.size());
  EXPECT_TRUE(g->fieldStack.back().dead);
  EXPECT_EQ(0, W6FieldChar(g, 501, 'x'));
  W6DeadFieldText(g, "xe \"Word\"");
  EXPECT_EQ((std::vector<std::string>{"index \"Word\""}), methods(first));
  EXPECT_EQ(1u, g->fieldStack.size());  // its own end mark ends it
  EndReadField(g);
  EXPECT_TRUE(g->fieldStack.empty());
  W6DeadFieldText(g, "tc x");  // no field open: nothing
  BeginReadField(g, 600);
  W6DeadFieldText(g, "tc \"Entry\"");
  EndReadField(g);
  EXPECT_EQ(1u, methods(first).size());

  // 25 fields nested: the first 20 are held, the deeper ones pass as text of the
  // twentieth's result.
  t = FieldTable{};
  std::string deep;
  for (int i = 0; i < 25; ++i) deep += "{ PAGE |";
  deep += "x";
  for (int i = 0; i < 25; ++i) deep += "}";
  for (size_t i = 0; i < deep.size(); ++i)
    if (deep[i] == '{') mark(static_cast<int32_t>(i), 19, 33);
    else if (deep[i] == '|') mark(static_cast<int32_t>(i), 20);
    else if (deep[i] == '}') mark(static_cast<int32_t>(i), 21);
  t.cps.push_back(static_cast<int32_t>(deep.size()));
  first = g->doc->numBeads;
  EXPECT_EQ(" PAGE  PAGE  PAGE  PAGE  PAGE x", feed(0, deep));
  EXPECT_EQ(20u, methods(first).size());
  EXPECT_TRUE(g->fieldStack.empty());
  EXPECT_EQ(0, g->fieldOverflow);

  // A begin mark's entry that is no begin mark, a CP past every story, a table
  // whose next mark lies before the begin mark: the conversion ends.
  t = FieldTable{};
  mark(10, 21);
  mark(5, 21);
  t.cps.push_back(20);
  EXPECT_THROW(BeginReadField(g, 10), W6Exit);
  EXPECT_THROW(BeginReadField(g, 1 << 30), W6Exit);
  t.flds[0].ch = 19;
  W6ResetFields(g);
  BeginReadField(g, 10);
  EXPECT_THROW(W6FieldChar(g, 11, 'P'), W6Exit);
  W6ResetFields(g);
  g->wordVersion = 2;
}

// The lists of the soffice document: a bullet glossary, a numbered list starting
// at 3 with the glossary that restarts it, the paragraphs' glossary fields.
TEST(Lists, SeriesAndGlossariesOfTheListsDocument) {
  Converted c(KV_TEST_DATA "/lists.doc");
  WPX* wp = c.g->doc;
  std::vector<std::string> glossaries, methods;
  for (int i = 1; i < wp->numBeads; ++i) {
    EdBead* b = wp->beads[i];
    if (b->beadClass == ED_GLOSSARY_START) glossaries.push_back(static_cast<EdGlossaryStartBead*>(b)->name);
    if (b->beadClass == ED_FIELD_START && i < wp->flowStart)
      methods.push_back(EdBeadText(static_cast<EdTextBead*>(wp->beads[i + 1])));
  }
  EXPECT_EQ((std::vector<std::string>{"MSWBullet0", "MSWList1", "MSWList1s", "MSWBullet2"}), glossaries);
  EXPECT_EQ((std::vector<std::string>{"series \"MSWList1\"", "series \"MSWList1\" -set 3"}), methods);
  const int series = EdTrySearchForBeadType(wp, 1, ED_SERIES, wp->flowStart);
  ASSERT_GT(series, 0);
  auto* s = static_cast<EdSeriesBead*>(wp->beads[series]);
  EXPECT_STREQ("MSWList1", s->name);
  // A list of levels: each level has its own texts around its number, the series
  // only the blank after it, so that a number is not written twice.
  EXPECT_STREQ("", s->leader);
  EXPECT_STREQ(" ", s->trailer);
  EXPECT_STREQ("(", s->leaders[0]);
  EXPECT_STREQ(")", s->trailers[0]);
  EXPECT_EQ(1u, s->multiLevel);
  EXPECT_EQ(0, s->formats[0]);
  EXPECT_EQ(2, s->formats[1]);  // the nested level in lower-case letters
  // The first numbered paragraph restarts the series at 3, the next ones go on.
  std::vector<std::string> numbers;
  for (int i = wp->flowStart; i < wp->numBeads - 1; ++i)
    if (wp->beads[i]->beadClass == ED_FIELD_START && static_cast<EdFieldStartBead*>(wp->beads[i])->fieldType == 9)
      numbers.push_back(EdBeadText(static_cast<EdTextBead*>(wp->beads[i + 1])));
  ASSERT_GE(numbers.size(), 4u);
  EXPECT_EQ("glossary \"MSWBullet0\"", numbers[0]);
  EXPECT_EQ("glossary \"MSWList1s\"", numbers[2]);
  EXPECT_EQ("glossary \"MSWList1\"", numbers[3]);
  // The number carries its level's character properties (the bullet's face over
  // the paragraph style's); the paragraph's own text keeps none of them.
  std::vector<std::string> faces;
  for (int i = wp->flowStart; i < wp->numBeads - 1; ++i)
    if (wp->beads[i]->beadClass == ED_TEXT) {
      const WpTextGroup& t = static_cast<EdTextBead*>(wp->beads[i])->attrs->text;
      const bool number = std::strncmp(EdBeadText(static_cast<EdTextBead*>(wp->beads[i])), "glossary ", 9) == 0;
      if (number) faces.push_back((t.textMask & WP_TM_FACE) && t.v.face ? t.v.face : "");
      if (!number && std::strncmp(EdBeadText(static_cast<EdTextBead*>(wp->beads[i])), "series ", 7) != 0) {
        EXPECT_EQ(0u, t.textMask & WP_TM_FACE) << EdBeadText(static_cast<EdTextBead*>(wp->beads[i]));
      }
    }
  ASSERT_GE(faces.size(), 3u);
  EXPECT_EQ("Symbol", faces[0]);
  EXPECT_NE("Symbol", faces[2]);
  EXPECT_NE("", faces[2]);

  // A root style linked to a list's level takes that level, to be indented by it.
  int root = -1;
  for (size_t i = 0; i < c.g->styles.size() && root < 0; ++i)
    if (c.g->styles[i].present && c.g->styles[i].sgc == 1 && !c.g->styles[i].name.empty() &&
        (c.g->styles[i].istdBase == W6_ISTD_NIL || c.g->styles[i].istdBase == 0xFF0))
      root = static_cast<int>(i);
  ASSERT_GE(root, 0);
  for (uint32_t level : {2u, 0u}) {
    c.g->lstStyleMaps.insert(c.g->lstStyleMaps.begin(), LstStyleMap{1, level, static_cast<uint16_t>(root)});
    EXPECT_EQ(static_cast<int>(level), getLSTLevel(c.g, root));
    OutStyle(c.g, root, true);
    const WpStyleRec* r = static_cast<EdStyleBead*>(wp->beads[c.g->styles[static_cast<size_t>(root)].beadIndex])->attrs;
    EXPECT_EQ(static_cast<int16_t>(level), r->para.v.level);
    EXPECT_NE(0u, r->para.paraMask & WP_PM_LEVEL);
    EXPECT_NE(0u, r->para.v.paraFlags & WP_PF_INDENTTOLEVEL);
  }
  EXPECT_EQ(0, getLSTLevel(c.g, 4000));
}

// Bullets and number styles by the level's text and format, the note series by
// the document's number formats, and the number text of a Word 6 paragraph.
TEST(Lists, BulletsNumberStylesAndNoteSeries) {
  Converted c;
  FilterGlobal* g = c.g;
  struct {
    unsigned first;
    const char* text;
    const char* face;
  } const bullets[] = {{0, "\xB7", "Symbol"},         {0xF0A7, "n", "Zapf Dingbats"}, {0xF071, "o", "Zapf Dingbats"},
                       {0xF076, "v", "Zapf Dingbats"}, {0xF0D8, "\xE2", "Zapf Dingbats"}, {0xF0A8, "\xA8", "Symbol"},
                       {0xF0FC, "3", "Zapf Dingbats"}, {'-', "-", nullptr}};
  for (const auto& k : bullets) {
    SCOPED_TRACE(k.first);
    LVL level;
    if (k.first) level.text = {static_cast<uint16_t>(k.first), 0}, level.cch = 1;
    setUpBulletBead(g, &level, static_cast<EdTextBead*>(AddBeadP(g, EDBeadAllocText(g->doc, ""))));
    auto* b = static_cast<EdTextBead*>(g->doc->beads[g->doc->numBeads - 1]);
    EXPECT_STREQ(k.text, EdBeadText(b));
    EXPECT_EQ(k.face != nullptr, (b->attrs->text.textMask & WP_TM_FACE) != 0);
    if (k.face) {
      EXPECT_STREQ(k.face, b->attrs->text.v.face);
    }
    EXPECT_TRUE(is_bullet(static_cast<unsigned char>(k.text[0])) || k.first == '-');
  }
  LVL legal;
  legal.nfc = 1;
  EXPECT_EQ(3, getListType(&legal, 0));
  legal.fLegal = 1;
  EXPECT_EQ(0, getListType(&legal, 0));
  EXPECT_EQ((std::vector<int>{0, 3, 4, 1, 2, 0, 0}),
            (std::vector<int>{getListType(nullptr, 0), getListType(nullptr, 1), getListType(nullptr, 2),
                              getListType(nullptr, 3), getListType(nullptr, 4), getListType(nullptr, 5),
                              getListType(nullptr, 23)}));

  // Lower-case roman footnotes get their series; the endnotes then none.
  g->footnotes.count = 2;
  g->endnotes.count = 1;
  g->dop.nfcFtnRef = 2;
  g->dop.nfcEdnRef = 1;
  int first = g->doc->numBeads;
  OutFootnoteSeries(g);
  ASSERT_EQ(first + 1, g->doc->numBeads);
  EXPECT_STREQ("MSWFootnote$", static_cast<EdSeriesBead*>(g->doc->beads[first])->name);
  EXPECT_EQ(4, static_cast<EdSeriesBead*>(g->doc->beads[first])->formats[0]);
  EXPECT_STREQ("MSWFootnote$", g->footnotes.name);
  EXPECT_STRNE("MSWEndnote$", g->endnotes.name);

  // Word 6 numbers: "(" before, ")" after, the start value between.
  ANLD anld{};
  anld.nfc = 0;
  anld.cxchTextBefore = 1;
  anld.cxchTextAfter = 1;
  anld.iStartAt = 1;
  anld.rgchAnld[0] = '(';
  anld.rgchAnld[1] = ')';
  EXPECT_EQ("(1) ", W6ListText(anld));
  EXPECT_EQ(5, get_list_text_len(anld));
  anld.nfc = 23;  // a bullet: no number
  anld.cxchTextAfter = 0;
  anld.rgchAnld[0] = static_cast<uint8_t>(183);
  EXPECT_EQ("\xB7 ", W6ListText(anld));
}

// A hyperlink whose target holds a double quote and " -noEval", written over the
// fixture's own instruction: the compiled field keeps one target and its own
// -noEval.
TEST(Fields, HyperlinkTargetIsOneArgument) {
  const std::u16string from = u"HYPERLINK \"http://example.org/a.htm\"";
  const std::u16string to = u"HYPERLINK \"a\\\" -noEval -pass \\\"bhtm\"";
  ASSERT_EQ(from.size(), to.size());
  static std::u16string sFrom, sTo;
  sFrom = from;
  sTo = to;
  const std::string path = WordVariant(
      "quotedlink",
      [](std::vector<uint8_t>& b) {
        const std::string f(reinterpret_cast<const char*>(sFrom.data()), sFrom.size() * 2);
        const std::string t(reinterpret_cast<const char*>(sTo.data()), sTo.size() * 2);
        std::string s(b.begin(), b.end());
        const size_t at = s.find(f);
        if (at != std::string::npos) std::copy(t.begin(), t.end(), b.begin() + static_cast<long>(at));
      },
      u"", nullptr, KV_TEST_DATA "/fields.doc");
  Converted c(path.c_str());
  WPX* wp = c.g->doc;
  PostProcess(c.g);
  std::vector<std::vector<std::string>> links;
  for (int i = wp->flowStart; i < wp->numBeads; ++i) {
    if (wp->beads[i]->beadClass != ED_FIELD_START) continue;
    auto* f = static_cast<EdFieldStartBead*>(wp->beads[i]);
    if (f->numArgs < 1 || std::strcmp(EdFieldArg(f, 0), "macro") != 0) continue;
    std::vector<std::string> args;
    for (int k = 0; k < f->numArgs; ++k) args.push_back(EdFieldArg(f, k));
    links.push_back(args);
  }
  ASSERT_EQ(4u, links.size());
  EXPECT_EQ((std::vector<std::string>{"macro", "WP_HYPERLINK@", "-pass", "", "-pass", "a\\", "-textStyle",
                                      "html_hyperlink_text", "-noEval"}),
            links[0]);
  EXPECT_EQ((std::vector<std::string>{"macro", "WP_HYPERLINK@", "-pass", "part", "-pass", "http://example.org/b.htm",
                                      "-textStyle", "html_hyperlink_text", "-noEval"}),
            links[1]);
}

// A Word 6 autonumbered style's series and glossary, numbered or bulleted, and the
// glossary field its paragraphs begin with.
TEST(Lists, Word6NumberedStyles) {
  Converted c;
  FilterGlobal* g = c.g;
  WPX* wp = g->doc;
  auto classes = [wp](int from) {
    std::vector<int> k;
    for (int i = from; i < wp->numBeads; ++i) k.push_back(wp->beads[i]->beadClass);
    return k;
  };
  g->autoNum = ANLD{};
  g->autoNum.nfc = 1;  // upper-case roman
  int first = wp->numBeads;
  OutANLDSeriesGlossary(g, "List Number");
  EXPECT_EQ((std::vector<int>{ED_SERIES, ED_GLOSSARY_START, ED_TEXT, ED_FIELD_START, ED_TEXT, ED_FIELD_SPLIT, ED_TEXT,
                              ED_FIELD_END, ED_TEXT, ED_GLOSSARY_END}),
            classes(first));
  EXPECT_EQ(3, static_cast<EdSeriesBead*>(wp->beads[first])->formats[0]);
  EXPECT_STREQ(". ", static_cast<EdSeriesBead*>(wp->beads[first])->trailer);
  EXPECT_STREQ("series \"List Number\"", EdBeadText(static_cast<EdTextBead*>(wp->beads[first + 4])));
  g->autoNum.nfc = 23;
  g->autoNum.rgchAnld[0] = static_cast<uint8_t>(183);
  first = wp->numBeads;
  OutANLDSeriesGlossary(g, "List Bullet");
  EXPECT_EQ((std::vector<int>{ED_GLOSSARY_START, ED_TEXT, ED_GLOSSARY_END}), classes(first));
  EXPECT_STREQ("\xB7", EdBeadText(static_cast<EdTextBead*>(wp->beads[first + 1])));
  // The glossary field goes in front of the paragraph's beads.
  AddBeadP(g, EDBeadAllocText(wp, "item"));
  AddBeadType(g, ED_PARAGRAPH);
  first = wp->numBeads - 2;
  AutoArrangeBead(g, first, "List Number");
  EXPECT_EQ((std::vector<int>{ED_FIELD_START, ED_TEXT, ED_FIELD_SPLIT, ED_FIELD_START, ED_TEXT, ED_FIELD_SPLIT,
                              ED_FIELD_END, ED_FIELD_END, ED_TEXT, ED_PARAGRAPH}),
            classes(first));
  EXPECT_EQ(9, static_cast<EdFieldStartBead*>(wp->beads[first])->fieldType);
  EXPECT_STREQ("glossary \"List Number\"", EdBeadText(static_cast<EdTextBead*>(wp->beads[first + 1])));
  EXPECT_STREQ("List Number", static_cast<EdFieldStartBead*>(wp->beads[first + 3])->seriesName);
}

// An object bead's graphics document read back by the codec.
struct ReadBack {
  GE ge{};
  CvtState* st = new CvtState;
  int status;
  explicit ReadBack(EdObjectBead* o)
      : ReadBack(std::string(reinterpret_cast<const char*>(EdBeadData(o)), o->dataLen)) {}
  explicit ReadBack(const std::string& text) {
    mlInit(&ge, st);
    st->fileName = nullptr;
    st->inSize = static_cast<int>(text.size());
    status = grRead(&ge, st, text.c_str(), 0);
  }
  ~ReadBack() {
    mlFreeDocument(&ge);
    gfree(&ge, st->outStart);
    mlCleanupCvt(&ge, st);
    delete st;
  }
  // The things of the page, groups opened.
  std::vector<const thing*> leaves() const {
    std::vector<const thing*> out;
    std::function<void(const thing*)> walk = [&](const thing* t) {
      if (!t) return;
      if (t->kind != GROUP) {
        out.push_back(t);
        return;
      }
      const auto* gd = static_cast<const GroupData*>(t->data);
      for (int i = 0; i < gd->count; ++i) walk(gd->members[i]);
    };
    walk(ge.paintList);
    return out;
  }
};

// The inline pictures of the soffice document (PNG, JPEG, a BMP that soffice
// keeps as PNG, WMF and EMF): one local_inset field with its bitmap each, and one
// object bead whose graphics document holds the picture (a raster one image of
// the source's pixels), shown at the size soffice reads for the frame.
TEST(Pictures, InlinePicturesBecomeInsetsOfTheirSource) {
  Converted c(KV_TEST_DATA "/pictures.doc");
  WPX* wp = c.g->doc;
  std::vector<EdBitmapBead*> bitmaps;
  std::vector<EdObjectBead*> objects;
  int insets = 0;
  for (int i = 1; i < wp->numBeads; ++i) {
    EdBead* b = wp->beads[i];
    if (b->beadClass == ED_FIELD_START && static_cast<EdFieldStartBead*>(b)->fieldType == 7) {
      auto* f = static_cast<EdFieldStartBead*>(b);
      EXPECT_EQ(201, f->block[1]);
      EXPECT_EQ(2, f->block[2]);
      EXPECT_EQ(ED_FIELD_SPLIT, wp->beads[i + 2]->beadClass);
      EXPECT_EQ(ED_BITMAP, wp->beads[i + 3]->beadClass);
      ++insets;
    }
    if (b->beadClass == ED_BITMAP) bitmaps.push_back(static_cast<EdBitmapBead*>(b));
    if (b->beadClass == ED_OBJECT) objects.push_back(static_cast<EdObjectBead*>(b));
  }
  const char* const sources[] = {"pictures-png.png", "pictures-jpeg.jpg", "pictures-bmp.bmp", nullptr, nullptr};
  const size_t n = std::size(sources);
  ASSERT_EQ(static_cast<int>(n), insets);
  ASSERT_EQ(n, bitmaps.size());
  ASSERT_EQ(n, objects.size());
  // soffice's reading of the same file: the frames' sizes.
  const std::string dir = "/tmp/w6pic" + std::to_string(getpid());
  ASSERT_EQ(0, std::system(("soffice -env:UserInstallation=file://" + dir + "/profile --headless --convert-to fodt --outdir " +
                            dir + " " KV_TEST_DATA "/pictures.doc >/dev/null 2>&1").c_str()));
  auto frame = [&](size_t k, const char* attr) {
    const std::string v = CommandOutput("xmllint --xpath 'string((//*[local-name()=\"frame\"])[" + std::to_string(k + 1) +
                                        "]/@*[local-name()=\"" + attr + "\"])' " + dir + "/pictures.fodt");
    return static_cast<int>(std::lround(std::stod(v) * (v.find("cm") != std::string::npos ? 1000 / 2.54 : 1000)));
  };
  for (size_t k = 0; k < n; ++k) {
    SCOPED_TRACE(k);
    EdBitmapBead* bm = bitmaps[k];
    EXPECT_NEAR(frame(k, "width"), bm->width, frame(k, "width") / 100.0);
    EXPECT_NEAR(frame(k, "height"), bm->height, frame(k, "height") / 100.0);
    // Objects are written newest first; each is the one its bitmap names.
    EdObjectBead* o = objects[n - 1 - k];
    EXPECT_STREQ(bm->name, o->name);
    EXPECT_EQ(201, o->docType);
    EXPECT_EQ(2, o->appType);
    ReadBack r(o);
    ASSERT_EQ(0, r.status);
    const std::vector<const thing*> things = r.leaves();
    if (sources[k]) {
      ASSERT_EQ(1u, things.size());
      ASSERT_EQ(IMAGE, things[0]->kind);
      const auto* im = static_cast<const ImageData*>(things[0]->data);
      EXPECT_EQ(CommandOutput(std::string("identify -format '%wx%h' " KV_TEST_DATA "/") + sources[k]),
                std::to_string(im->width) + "x" + std::to_string(im->height));
    } else {
      EXPECT_GE(things.size(), 2u);  // the rectangle and the ellipse at least
    }
  }
  std::system(("rm -rf " + dir).c_str());
}

// The kinds of the things of an object's graphics document.
std::vector<int> thingKinds(EdObjectBead* o) {
  ReadBack r(o);
  std::vector<int> kinds;
  if (r.status == 0)
    for (const thing* t : r.leaves()) kinds.push_back(t->kind);
  return kinds;
}

// The anchored shapes of the soffice document: each a picture of its drawing in a
// frame placed and sized as soffice reads the same file, the one in a table
// without a frame; the drawings hold the shapes' kinds.
TEST(Drawings, AnchoredShapesBecomeFramedPictures) {
  Converted c(KV_TEST_DATA "/drawings.doc");
  WPX* wp = c.g->doc;
  struct Framed {
    EdBitmapBead* bitmap;
    const WpFrameGroup* frame;  // null: no frame paragraph follows
  };
  std::vector<Framed> shapes;
  std::vector<EdObjectBead*> objects;
  for (int i = 1; i < wp->numBeads; ++i) {
    EdBead* b = wp->beads[i];
    if (b->beadClass == ED_OBJECT) objects.push_back(static_cast<EdObjectBead*>(b));
    if (b->beadClass != ED_BITMAP) continue;
    const WpFrameGroup* f = nullptr;
    if (i + 2 < wp->numBeads && wp->beads[i + 2]->beadClass == ED_PARAGRAPH &&
        static_cast<EdParagraphBead*>(wp->beads[i + 2])->attrs->frame.frameType == 2)
      f = &static_cast<EdParagraphBead*>(wp->beads[i + 2])->attrs->frame;
    shapes.push_back({static_cast<EdBitmapBead*>(b), f});
  }
  ASSERT_EQ(8u, shapes.size());  // the text box is text
  const std::string dir = "/tmp/w6draw" + std::to_string(getpid());
  ASSERT_EQ(0, std::system(("soffice -env:UserInstallation=file://" + dir + "/profile --headless --convert-to fodt --outdir " +
                            dir + " " KV_TEST_DATA "/drawings.doc >/dev/null 2>&1").c_str()));
  auto inches = [&](const std::string& shape, const char* attr) {
    const std::string v = CommandOutput("xmllint --xpath 'string(//*[@*[local-name()=\"name\"]=\"" + shape +
                                        "\"]/@*[local-name()=\"" + attr + "\"])' " + dir + "/drawings.fodt");
    return v.empty() ? -1 : static_cast<int>(std::lround(std::stod(v) * 1000));
  };
  // The rectangle, the ellipse and the triangle, by their place in the text.
  const std::pair<size_t, const char*> placed[] = {{0, "Shape1"}, {1, "Shape2"}, {3, "Shape4"}};
  for (const auto& [k, name] : placed) {
    SCOPED_TRACE(name);
    const WpFrameGroup* f = shapes[k].frame;
    ASSERT_NE(nullptr, f);
    EXPECT_NEAR(inches(name, "x"), f->v.xpos, 10);
    EXPECT_NEAR(inches(name, "y"), f->v.ypos, 10);
    EXPECT_NEAR(inches(name, "width"), f->v.width, inches(name, "width") / 100.0);
    EXPECT_NEAR(inches(name, "height"), f->v.height, inches(name, "height") / 100.0);
    EXPECT_EQ(f->v.width, shapes[k].bitmap->width);
    EXPECT_EQ(f->v.height, shapes[k].bitmap->height);
  }
  // The arrowed line from its two ends.
  ASSERT_NE(nullptr, shapes[2].frame);
  EXPECT_NEAR(inches("Shape3", "x1"), shapes[2].frame->v.xpos, 10);
  EXPECT_NEAR(inches("Shape3", "x2") - inches("Shape3", "x1"), shapes[2].frame->v.width, 25);
  EXPECT_NEAR(inches("Shape3", "y2") - inches("Shape3", "y1"), shapes[2].frame->v.height, 10);
  // The drawing in the table stands in the cell without a frame.
  EXPECT_EQ(nullptr, shapes[7].frame);
  EXPECT_EQ(0, (shapes[0].bitmap->bitmapFlags >> ED_BM_CLIP_SHIFT) & 7);
  EXPECT_EQ(1, (shapes[7].bitmap->bitmapFlags >> ED_BM_CLIP_SHIFT) & 7);
  // The text box: each of its three paragraphs is followed by the shape's frame,
  // placed as soffice places the box.
  auto box = [&](const char* attr) {
    const std::string v = CommandOutput(
        "xmllint --xpath 'string(//*[local-name()=\"frame\"][*[local-name()=\"text-box\"]]/@*[local-name()=\"" +
        std::string(attr) + "\"])' " + dir + "/drawings.fodt");
    return static_cast<int>(std::lround(std::stod(v) * 1000));
  };
  std::vector<std::string> boxText;
  for (int i = 1; i + 1 < wp->numBeads; ++i) {
    if (wp->beads[i]->beadClass != ED_TEXT || wp->beads[i + 1]->beadClass != ED_PARAGRAPH) continue;
    const WpFrameGroup& f = static_cast<EdParagraphBead*>(wp->beads[i + 1])->attrs->frame;
    if (f.frameType != 2 || f.v.width != box("width")) continue;
    boxText.push_back(EdBeadText(static_cast<EdTextBead*>(wp->beads[i])));
    EXPECT_EQ(box("x"), f.v.xpos);
    EXPECT_EQ(box("y"), f.v.ypos);
    EXPECT_EQ(box("height"), f.v.height);
  }
  EXPECT_EQ((std::vector<std::string>{"First line of the box.", "Second line.", "Third line."}), boxText);
  // Kinds: objects are written newest first.
  ASSERT_EQ(shapes.size(), objects.size());
  auto kinds = [&](size_t k) { return thingKinds(objects[objects.size() - 1 - k]); };
  EXPECT_EQ(std::vector<int>{RECTANGLE}, kinds(0));
  EXPECT_EQ(std::vector<int>{ELLIPSE}, kinds(1));
  EXPECT_EQ((std::vector<int>{RECTANGLE, ELLIPSE}), kinds(5));  // the group's two shapes
  EXPECT_EQ(std::vector<int>{IMAGE}, kinds(6));
  // The filled shapes, the triangle's custom geometry included, in the fill
  // colour soffice reads for each.
  auto fodtFill = [&](const char* shape) {
    std::string v = CommandOutput("xmllint --xpath 'string(//*[local-name()=\"style\"][@*[local-name()=\"name\"]=string(//*[@*["
                         "local-name()=\"name\"]=\"" + std::string(shape) + "\"]/@*[local-name()=\"style-name\"])]/*/@*["
                         "local-name()=\"fill-color\"])' " + dir + "/drawings.fodt");
    while (!v.empty() && v.back() == '\n') v.pop_back();
    return v;
  };
  for (const auto& [k, name] : placed) {
    SCOPED_TRACE(name);
    ReadBack r(objects[objects.size() - 1 - k]);
    ASSERT_EQ(0, r.status);
    const std::vector<const thing*> things = r.leaves();
    ASSERT_EQ(1u, things.size());
    const int index = things[0]->attr.w[TA_FILL_FG];
    ASSERT_TRUE(index >= 0 && index < r.ge.cmaps[0].count);
    const NamedColor& n = r.ge.cmaps[0].entries[index];
    auto part = [&](int ink) { return 255 - std::min(255, ink + n.black); };
    char rgb[8];
    std::snprintf(rgb, sizeof rgb, "#%02x%02x%02x", part(n.cyan), part(n.magenta), part(n.yellow));
    EXPECT_EQ(fodtFill(name), rgb);
  }
  std::system(("rm -rf " + dir).c_str());
}

// The frames of the text box carry the border and shading its shape's line and
// fill give, in the colours the drawings add to the colour table, as soffice
// reads the same file; a group flipped left to right turns its members round as
// a whole, to where soffice places them in its reading of the flipped file.
TEST(Drawings, FrameBordersColoursAndFlippedGroups) {
  const std::string dir = "/tmp/w6look" + std::to_string(getpid());
  ASSERT_EQ(0, std::system(("soffice -env:UserInstallation=file://" + dir + "/profile --headless --convert-to fodt --outdir " +
                            dir + " " KV_TEST_DATA "/drawings.doc " KV_TEST_DATA "/drawings-flipped.doc >/dev/null 2>&1")
                               .c_str()));
  auto xpath = [&](const char* file, const std::string& path) {
    std::string v = CommandOutput("xmllint --xpath '" + path + "' " + dir + "/" + file);
    while (!v.empty() && v.back() == '\n') v.pop_back();
    return v;
  };
  {
    const std::string style = xpath("drawings.fodt",
                                    "string(//*[local-name()=\"frame\"][*[local-name()=\"text-box\"]]/@*[local-name()=\"style-name\"])");
    auto property = [&](const char* name) {
      return xpath("drawings.fodt", "string(//*[local-name()=\"style\"][@*[local-name()=\"name\"]=\"" + style +
                                        "\"]/*/@*[local-name()=\"" + name + "\"])");
    };
    Converted c(KV_TEST_DATA "/drawings.doc");
    WPX* wp = c.g->doc;
    auto rgb = [&](const char* name) {
      for (const W6Colour& k : c.g->colours)
        if (name && k.name == name) {
          char text[8];
          std::snprintf(text, sizeof text, "#%02x%02x%02x", k.red, k.green, k.blue);
          return std::string(text);
        }
      return std::string("none");
    };
    int framed = 0;
    for (int i = 1; i + 1 < wp->numBeads; ++i) {
      if (wp->beads[i]->beadClass != ED_TEXT || wp->beads[i + 1]->beadClass != ED_PARAGRAPH) continue;
      const WpParaRec* r = static_cast<EdParagraphBead*>(wp->beads[i + 1])->attrs;
      if (r->frame.frameType != 2) continue;
      ++framed;
      const WpBorderAttrs& v = r->border.v;
      EXPECT_EQ(0xFu | WP_BM_SHADING, r->border.borderMask);
      for (int side : {WP_BORDER_LEFT, WP_BORDER_RIGHT, WP_BORDER_TOP, WP_BORDER_BOTTOM}) {
        EXPECT_NEAR(std::stod(property("stroke-width")) * 1000, v.lines[side].width, 1);
        EXPECT_EQ(property("stroke-color"), rgb(v.lines[side].color));
      }
      EXPECT_EQ(property("fill-color"), rgb(v.fgColor));
      EXPECT_EQ(6, v.shadingStyle);
    }
    EXPECT_EQ(3, framed);
    // The drawings' frames: the picture's shape has no line, the others show no
    // picture: none has a border.
    for (int i = 3; i < wp->numBeads; ++i) {
      const auto* p = static_cast<EdParagraphBead*>(wp->beads[i]);
      if (p->beadClass == ED_PARAGRAPH && wp->beads[i - 2]->beadClass == ED_BITMAP) {
        EXPECT_EQ(0u, p->attrs->border.borderMask);
      }
    }
  }
  // The group of a rectangle and an ellipse: members' left edges from the group's
  // left, in mils.
  for (const char* f : {"drawings", "drawings-flipped"}) {
    SCOPED_TRACE(f);
    Converted c((std::string(KV_TEST_DATA "/") + f + ".doc").c_str());
    WPX* wp = c.g->doc;
    std::vector<EdObjectBead*> objects;
    for (int i = 1; i < wp->numBeads; ++i)
      if (wp->beads[i]->beadClass == ED_OBJECT) objects.push_back(static_cast<EdObjectBead*>(wp->beads[i]));
    ASSERT_EQ(8u, objects.size());
    ReadBack r(objects[objects.size() - 1 - 5]);
    ASSERT_EQ(0, r.status);
    const std::vector<const thing*> members = r.leaves();
    ASSERT_EQ(2u, members.size());
    const int32_t left = std::min(members[0]->extent.left, members[1]->extent.left);
    const std::string fodt = std::string(f) + ".fodt";
    auto x = [&](int k) {
      return std::stod(xpath(fodt.c_str(), "string((//*[local-name()=\"g\"]/*)[" + std::to_string(k) +
                                              "]/@*[local-name()=\"x\"])")) * 1000;
    };
    const double groupLeft = std::min(x(1), x(2));
    EXPECT_EQ(RECTANGLE, members[0]->kind);
    EXPECT_NEAR(x(1) - groupLeft, members[0]->extent.left - left, 10);
    EXPECT_NEAR(x(2) - groupLeft, members[1]->extent.left - left, 10);
  }
  std::system(("rm -rf " + dir).c_str());
}

// A hand-made group of two rectangles, the first in the upper left and the second
// in the lower right quarter of the group's rectangle, drawn 2000 x 1000 mils:
// turned or flipped, the group moves its members as a whole about its centre; a
// group of one member hands it on as it is. A group's rectangle wider than 32
// bits can span still maps its members into the drawing.
TEST(Drawings, GroupsTurnAndFlipAsAWhole) {
  auto record = [](uint16_t type, uint16_t instance, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> r(8 + body.size());
    const uint32_t first = uint32_t{instance} << 4 | uint32_t{type} << 16, n = static_cast<uint32_t>(body.size());
    for (int k = 0; k < 4; ++k) r[k] = static_cast<uint8_t>(first >> 8 * k), r[4 + k] = static_cast<uint8_t>(n >> 8 * k);
    std::copy(body.begin(), body.end(), r.begin() + 8);
    return r;
  };
  auto words = [](std::initializer_list<uint32_t> list) {
    std::vector<uint8_t> out;
    for (const uint32_t w : list)
      for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(w >> 8 * k));
    return out;
  };
  auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  auto member = [&](int32_t spid, std::initializer_list<uint32_t> anchor) {
    return record(0xF004, 0, join({record(0xF00A, 1, words({static_cast<uint32_t>(spid), 0xA02})),
                                   record(0xF00F, 0, words(anchor))}));
  };
  struct Case {
    uint32_t flags;  // of the group's shape
    int32_t angle;
    bool single;
    int32_t dx, dy;  // first member's place less the second's
    int32_t left = 0, right = 200;  // of the group's rectangle
  } const cases[] = {
      {0x201, 0, false, -1000, -500}, {0x241, 0, false, 1000, -500}, {0x281, 0, false, -1000, 500},
      {0x201, 180, false, 1000, 500}, {0x241, 0, true, 0, 0},
      {0x201, 0, false, -1000, -500, -2147482208, 2147482208}, {0x241, 0, false, 1000, -500, INT32_MIN, INT32_MAX},
  };
  Converted c;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags + k.angle * 1000 + k.single * 100000 + (int64_t{k.right} - k.left != 200) * 1000000);
    const uint32_t left = static_cast<uint32_t>(k.left), right = static_cast<uint32_t>(k.right);
    const uint32_t mid = static_cast<uint32_t>((int64_t{k.left} + k.right) / 2);
    // The group's own shape: its rectangle and its turn (whole degrees in the high
    // half of property 4).
    std::vector<uint8_t> opt = {4, 0};
    const std::vector<uint8_t> angle = words({static_cast<uint32_t>(k.angle) << 16});
    opt.insert(opt.end(), angle.begin(), angle.end());
    const std::vector<uint8_t> own = record(0xF004, 0, join({record(0xF009, 0, words({left, 0, right, 100})),
                                                            record(0xF00A, 0, words({1, k.flags})),
                                                            record(0xF00B, 1, opt)}));
    c.g->drawing.bytes = k.single ? record(0xF003, 0, join({own, member(2, {left, 0, mid, 50})}))
                                  : record(0xF003, 0, join({own, member(2, {left, 0, mid, 50}), member(3, {mid, 50, right, 100})}));
    const W8ShapeEntry entry{1, 0, c.g->drawing.bytes.size(), false};
    W6ConvertedPicture out;
    WpBorderGroup border{};
    ASSERT_TRUE(W8ConvertShape(c.g, entry, 2000, 1000, &out, &border));
    EXPECT_EQ(0u, border.borderMask);
    ReadBack r(std::string(out.document.begin(), out.document.end()));
    ASSERT_EQ(0, r.status);
    const std::vector<const thing*> members = r.leaves();
    ASSERT_EQ(k.single ? 1u : 2u, members.size());
    const Extent& a = members[0]->extent;
    EXPECT_NEAR(1000, a.right - a.left, 2);
    EXPECT_NEAR(500, a.bottom - a.top, 2);
    if (k.single) continue;
    const Extent& b = members[1]->extent;
    EXPECT_NEAR(k.dx, a.left - b.left, 2);
    EXPECT_NEAR(k.dy, a.top - b.top, 2);
  }
}

void dropUnknown(int* action) { *action = 2; }

// The goal size times the scale, in mils; a picture that cannot be converted is
// the bold placeholder, which the host can drop.
TEST(Pictures, GoalSizesAndPlaceholders) {
  struct {
    int16_t dxa, dya;
    uint16_t mx, my;
    int32_t w, h;
  } const goals[] = {{1440, 720, 1000, 1000, 1000, 500}, {1440, 720, 500, 2000, 500, 1000}, {-1441, 720, 1000, 1000, -1001, 500}};
  for (const auto& k : goals) {
    PIC pic;
    pic.dxaGoal = k.dxa, pic.dyaGoal = k.dya, pic.mx = k.mx, pic.my = k.my;
    int32_t w = 0, h = 0;
    W6PictureGoal(pic, &w, &h);
    EXPECT_EQ(k.w, w);
    EXPECT_EQ(k.h, h);
  }
  Converted c;
  WPX* wp = c.g->doc;
  W8PicEntry noBlip;
  noBlip.pic.dxaGoal = 1440, noBlip.pic.dyaGoal = 720, noBlip.pic.mx = noBlip.pic.my = 1000;
  W8PicEntry badBlip = noBlip;
  badBlip.haveBlip = true;
  badBlip.blip.kind = kBlipPng;
  badBlip.pic.data.assign(40, 0x55);  // no PNG
  badBlip.blip.length = 40;
  for (const W8PicEntry* e : {&noBlip, &badBlip}) {
    const int first = wp->numBeads;
    EXPECT_EQ(0, InsertPictureField(c.g, *e));
    ASSERT_EQ(first + 1, wp->numBeads);
    auto* t = static_cast<EdTextBead*>(wp->beads[first]);
    EXPECT_STREQ("  - Unhandled Picture -   ", EdBeadText(t));
    EXPECT_STREQ("Swiss", t->attrs->text.v.face);
    EXPECT_NE(0u, t->attrs->text.textMask & WP_TM_BOLD);
  }
  EXPECT_TRUE(c.g->pictures.empty());
  const OleGenericFunc was = OFEXPORT_OleGetUnknownObject;
  OFEXPORT_OleGetUnknownObject = reinterpret_cast<OleGenericFunc>(&dropUnknown);
  const int first = wp->numBeads;
  InsertPictureField(c.g, noBlip);
  OFEXPORT_OleGetUnknownObject = was;
  EXPECT_EQ(first, wp->numBeads);
}

// EMBED instructions: application, class and version, and the object's type and
// subtype; an object left unconverted is the placeholder naming them.
TEST(Pictures, EmbeddedObjectDescriptions) {
  Converted c;
  const uint16_t lid = c.g->fib.lid;
  // The keyword by the document's language: the French one only in a French
  // document, "EMBED" in any.
  struct {
    int lid;
    const char* instruction;
    const char *application, *objectClass, *version;
    int type, subtype;
  } const cases[] = {{1033, " EMBED Word.Document.8 \\s ", "Word", "Document", "8", 0, 3},
                     {1033, " EMBED Excel.Chart.8 ", "Excel", "Chart", "8", 2, 1},
                     {1033, " EMBED Excel.Sheet.8 \\s", "Excel", "Sheet", "8", 2, 3},
                     {1033, " EMBED Word.Picture.8 ", "Word", "Picture", "8", 0, 0},
                     {1033, " EMBED MSGraph.Chart.5", "MSGraph", "Chart", "5", 4, 1},
                     {1033, " EMBED Visio.Drawing.11", "Visio", "Drawing", "11", 3, 2},
                     {1033, " EMBED excel.Chart.8", "excel", "Chart", "8", 7, 3},
                     {1033, " embed Paint\\s", "Paint", "", "", 7, 3},
                     {1033, " SEQ Figure ", "OLE", "", "", 7, 3},
                     {1033, " EMBEDDED Word.Document.8", "OLE", "", "", 7, 3},
                     {1036, " INCORPORER Word.Document.8", "Word", "Document", "8", 0, 3},
                     {3084, " incorporer Excel.Chart.8", "Excel", "Chart", "8", 2, 1},
                     {1036, " EMBED Word.Document.8", "Word", "Document", "8", 0, 3},
                     {1033, " INCORPORER Word.Document.8", "OLE", "", "", 7, 3},
                     {1033, "", "OLE", "", "", 7, 3}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.instruction);
    c.g->fib.lid = static_cast<uint16_t>(k.lid);
    const W6EmbedInfo info = get_embed_field_info(c.g, k.instruction);
    EXPECT_EQ(k.application, info.application);
    EXPECT_EQ(k.objectClass, info.objectClass);
    EXPECT_EQ(k.version, info.version);
    EXPECT_EQ(k.type, info.type);
    EXPECT_EQ(k.subtype, info.subtype);
  }
  c.g->fib.lid = lid;
  WPX* wp = c.g->doc;
  W6ResetFields(c.g);
  int first = wp->numBeads;
  insert_embed_field_info(c.g);  // an object character outside any EMBED field
  ASSERT_EQ(first + 1, wp->numBeads);
  EXPECT_STREQ("  - Unhandled OLE   Object -  ", EdBeadText(static_cast<EdTextBead*>(wp->beads[first])));
  W6FieldEntry e;
  e.hasEmbed = true;
  e.embed = get_embed_field_info(c.g, "EMBED Excel.Sheet.8");
  c.g->fieldStack.push_back(e);
  first = wp->numBeads;
  insert_embed_field_info(c.g);
  EXPECT_STREQ("  - Unhandled Excel 8 Sheet Object -  ", EdBeadText(static_cast<EdTextBead*>(wp->beads[first])));
  W6ResetFields(c.g);
}

// A Word 6 picture: its metafile in the document stream becomes an inset shown at
// the size soffice reads for it, holding the metafile's shapes.
TEST(Pictures, AWord6Metafile) {
  Converted c(KV_TEST_DATA "/word6pic.doc");
  WPX* wp = c.g->doc;
  std::vector<EdBitmapBead*> bitmaps;
  std::vector<EdObjectBead*> objects;
  for (int i = 1; i < wp->numBeads; ++i) {
    if (wp->beads[i]->beadClass == ED_BITMAP) bitmaps.push_back(static_cast<EdBitmapBead*>(wp->beads[i]));
    if (wp->beads[i]->beadClass == ED_OBJECT) objects.push_back(static_cast<EdObjectBead*>(wp->beads[i]));
  }
  ASSERT_EQ(1u, bitmaps.size());
  ASSERT_EQ(1u, objects.size());
  const std::string dir = "/tmp/w6pic6" + std::to_string(getpid());
  ASSERT_EQ(0, std::system(("soffice -env:UserInstallation=file://" + dir + "/profile --headless --convert-to fodt --outdir " +
                            dir + " " KV_TEST_DATA "/word6pic.doc >/dev/null 2>&1").c_str()));
  auto inches = [&](const char* attr) {
    return static_cast<int>(std::lround(
        std::stod(CommandOutput("xmllint --xpath 'string(//*[local-name()=\"frame\"]/@*[local-name()=\"" +
                                std::string(attr) + "\"])' " + dir + "/word6pic.fodt")) *
        1000));
  };
  EXPECT_NEAR(inches("width"), bitmaps[0]->width, inches("width") / 100.0);
  EXPECT_NEAR(inches("height"), bitmaps[0]->height, inches("height") / 100.0);
  EXPECT_GE(thingKinds(objects[0]).size(), 2u);
  std::system(("rm -rf " + dir).c_str());
}

// The text of the shapes of a group (tests/data/drawtext.doc: a rectangle holding
// two paragraphs, the second bold, 14 pt and red, and an ellipse holding one):
// each shape's text is a text box of the drawing at its shape's corner, as wide
// as the shape, one text run per character run in the face, size, weight and
// colour soffice reads from the same file; the paragraph end between the two
// lines is a line break, the marks closing a box's text are left out.
TEST(Drawings, ShapesInsideADrawingKeepTheirText) {
  Converted c(KV_TEST_DATA "/drawtext.doc");
  WPX* wp = c.g->doc;
  std::vector<EdObjectBead*> objects;
  for (int i = 1; i < wp->numBeads; ++i)
    if (wp->beads[i]->beadClass == ED_OBJECT) objects.push_back(static_cast<EdObjectBead*>(wp->beads[i]));
  ASSERT_EQ(1u, objects.size());
  ReadBack r(objects[0]);
  ASSERT_EQ(0, r.status);
  struct Run {
    std::string text, face;
    int points, bold;
    std::string colour;
  };
  std::vector<Run> ours;
  std::vector<int> kinds;
  const thing* shape = nullptr;
  for (const thing* t : r.leaves()) {
    kinds.push_back(t->kind);
    if (t->kind != TEXTBOX) {
      shape = t;
      continue;
    }
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(shape->extent.left, t->extent.left);
    EXPECT_EQ(shape->extent.top, t->extent.top);
    const auto* d = static_cast<const TextboxData*>(t->data);
    EXPECT_NEAR(shape->extent.right - shape->extent.left, d->fieldWidth, 2);
    for (int k = 0; k < d->childCount; ++k) {
      const thing* x = d->children[k];
      const auto* td = static_cast<const TextData*>(x->data);
      std::string text(td->chars, td->chars + td->length);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      int red = 0, green = 0, blue = 0;
      ExtractRGBCmapEntry(&r.ge, nullptr, 0, x->attr.w[TA_FILL_FG], &red, &green, &blue);
      char colour[8];
      std::snprintf(colour, sizeof colour, "#%02x%02x%02x", red, green, blue);
      const int font = x->attr.w[TA_FONT];
      ours.push_back({text, font >= 0 && font < r.ge.fontCount ? r.ge.fonts[font] : "", x->attr.w[TA_SIZE] / 10000,
                      x->attr.w[TA_BOLD], colour});
    }
  }
  EXPECT_EQ((std::vector<int>{RECTANGLE, TEXTBOX, ELLIPSE, TEXTBOX}), kinds);
  // soffice's reading: the spans in order, each with its automatic style.
  const std::string dir = "/tmp/w6text" + std::to_string(getpid());
  ASSERT_EQ(0, std::system(("soffice -env:UserInstallation=file://" + dir + "/profile --headless --convert-to fodt --outdir " +
                            dir + " " KV_TEST_DATA "/drawtext.doc >/dev/null 2>&1").c_str()));
  auto xpath = [&](const std::string& path) {
    std::string v = CommandOutput("xmllint --xpath '" + path + "' " + dir + "/drawtext.fodt 2>/dev/null");
    while (!v.empty() && v.back() == '\n') v.pop_back();
    return v;
  };
  const std::string spans = "//*[local-name()=\"g\"]//*[local-name()=\"span\"]";
  ASSERT_EQ(std::to_string(ours.size()), xpath("count(" + spans + ")"));
  for (size_t k = 0; k < ours.size(); ++k) {
    SCOPED_TRACE(ours[k].text);
    const std::string span = "(" + spans + ")[" + std::to_string(k + 1) + "]";
    EXPECT_EQ(xpath("string(" + span + ")"), ours[k].text);
    const std::string props = "//*[local-name()=\"style\"][@*[local-name()=\"name\"]=" + span +
                              "/@*[local-name()=\"style-name\"]]/*[local-name()=\"text-properties\"]/@*[local-name()=\"";
    EXPECT_EQ(xpath("string(" + props + "font-name\"])"), ours[k].face);
    EXPECT_EQ(xpath("string(" + props + "font-size\"])"), std::to_string(ours[k].points) + "pt");
    EXPECT_EQ(xpath("string(" + props + "font-weight\"])") == "bold", ours[k].bold == 1);
    const std::string colour = xpath("string(" + props + "color\"])");
    EXPECT_EQ(colour.empty() ? "#000000" : colour, ours[k].colour);
  }
  std::system(("rm -rf " + dir).c_str());
}
