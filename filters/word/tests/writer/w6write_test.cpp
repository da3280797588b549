// The conversion writer's bead list and driver, in process on the Word 97 fixture.
#include "w6write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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
#include "wpnav.h"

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
        if (std::strcmp(r.name, s->hdrFtrName[hf]) == 0) v += ":" + std::to_string(r.cpStart - g->fib.ccpText);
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
  const auto at = [ccpFtn](int cp) { return ":" + std::to_string(cp + ccpFtn); };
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
