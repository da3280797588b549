// Text and paragraph attributes, indents, tab stops and euro faces applied to
// documents built through the model.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "wpapp.h"
#include "editfixture.h"
#include "eqnedit.h"
#include "wpapply.h"
#include "wpbead.h"
#include "wpborder.h"
#include "wpinsert.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpput.h"
#include "wpread.h"
#include "wpresolve.h"
#include "wptable.h"
#include "wpundo.h"
#include "wpwrite.h"

namespace {

// Fixture for applying attributes to a live document. The helpers take a bead index and look the
// bead up again on each call, because an edit may split, replace or shift beads. A test should
// therefore keep indexes and not pointers across an edit.
class ApplyTest : public EditTest {
protected:
  // First position inside the flow, just after the bead at flowStart. It is computed on each call,
  // so it still holds after beads before the flow change in number.
  int at() const { return wp->flowStart + 1; }
  const WpTextGroup& textOf(int i) { return *WpBeadTextGroup(wp->beads[i]); }
  WpParaRec* paraOf(int i) { return WpBead<EdParagraphBead>(wp, i)->attrs; }
  // Packs each stored stop into one int, position * 10 + kind, so a whole list compares in one
  // expectation: a stop at 1030 of kind 1 gives 10301. The WP_TAB_KIND mask strips the deleted
  // bit, so a deleted stop looks here like a plain one.
  std::vector<int> stops(int para) {
    std::vector<int> out;
    const WpTabStop* t = WpRecTabs(paraOf(para));
    for (int k = 0; k < paraOf(para)->numTabs; ++k) out.push_back(t[k].position * 10 + (t[k].tabKind & WP_TAB_KIND));
    return out;
  }
  // A paragraph "text" with local left stops at the positions.
  int paraWithStops(std::vector<int> positions) {
    auto* p = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
    // The record must have room for the stops before they are written. The call can hand back
    // another record, so its result has to go back into the bead.
    p->attrs = edNormalizePooledParaAttrsSize(wp, p->attrs, int(positions.size()));
    p->attrs->localTabs = -1;
    for (size_t k = 0; k < positions.size(); ++k) WpRecTabs(p->attrs)[k].position = positions[k];
    // The text goes in at at() and its paragraph bead right after it, which is why at() + 1 is the
    // paragraph's index and p - 1 its text in the tests below.
    insert(at(), {text("text"), p});
    return at() + 1;
  }
  // The leading :: reaches the free function; without it the name would find this method, which
  // takes no argument.
  std::string lastUndoLabel() { return ::lastUndoLabel(wp); }
};

// An attribute already in force through the style is not stored again on the text. One that
// differs is stored even when its value is off, since the mask bit says "specified here" and the
// flag bit carries the value.
TEST_F(ApplyTest, BoldIsSetOnlyWhereItChangesTheResolvedValue) {
  // The top style is bold.
  auto* top = WpBead<EdStyleBead>(wp, 3);
  // The style is changed on a copy that then takes the place of bead 3, so the document sees the
  // new attributes through a bead replacement.
  auto* copy = static_cast<EdStyleBead*>(edCopyBead(wp, top));
  copy->attrs->text.v.textFlags = WP_TF_BOLD;
  copy->attrs->text.textMask = WP_TM_BOLD;
  edReplaceBead(wp, 3, copy);
  const int t = at();
  addParagraph(t, "abcdef");
  WpTextAttrs bold{};
  bold.textFlags = WP_TF_BOLD;
  WpRange r{{t, 0}, {t, 6}};
  // All six characters already resolve to bold through the top style, so the mask stays 0. The
  // null third argument means that nothing is to be dropped back to inheritance.
  edApplyAttrs(wp, WP_TM_BOLD, nullptr, &bold, &r);
  EXPECT_EQ(textOf(t).textMask, 0);
  // Not bold on the middle: the text splits and the middle gets the flag, value off.
  WpTextAttrs plain{};
  r = {{t, 2}, {t, 4}};
  edApplyAttrs(wp, WP_TM_BOLD, nullptr, &plain, &r);
  // Offsets 2 to 4 cut "abcdef" into ab, cd and ef. The new middle bead is t + 1, and the pieces
  // on either side keep an empty mask.
  EXPECT_EQ(texts(t, t + 3), "ab|cd|ef");
  EXPECT_EQ(textOf(t + 1).textMask, WP_TM_BOLD);
  EXPECT_EQ(textOf(t + 1).v.textFlags & WP_TF_BOLD, 0);
  EXPECT_EQ(textOf(t).textMask, 0);
  // Set and inherit both: dropping wins.
  const uint32_t inherit = WP_TM_BOLD;
  r = {{t + 1, 0}, {t + 1, 2}};
  // Bold is named both as an attribute to set and, through inherit, as one to drop. The middle
  // ends with mask 0 and so is bold again by the style.
  edApplyAttrs(wp, WP_TM_BOLD, &inherit, &bold, &r);
  EXPECT_EQ(textOf(t + 1).textMask, 0);
  EXPECT_EQ(structureProblems(), "");
}

// With a selection the attributes go onto the selected text beads; with a collapsed one they go
// into the typing attributes and the text is left as it is.
TEST_F(ApplyTest, SelectionTypingAndResettingAttributes) {
  const int t = at();
  insert(t, {text("ab"), text("cd"), bead(ED_PARAGRAPH)});
  WpTextAttrs italic{};
  italic.textFlags = WP_TF_ITALIC;
  wp->selStart = {t, 0};
  wp->selEnd = {t + 1, 2};
  // Recording is switched on after the text is inserted, so the undo label read below comes from
  // the attribute edits.
  wp->undoRecording = true;
  WpApplyAttrs(wp, WP_TM_ITALIC, &italic);
  EXPECT_EQ(textOf(t).textMask, WP_TM_ITALIC);
  EXPECT_EQ(textOf(t + 1).textMask, WP_TM_ITALIC);
  // A selection ending at offset 0 of a bead leaves that bead alone.
  wp->selStart = {t, 0};
  wp->selEnd = {t + 1, 0};
  // The selection runs from the start of "ab" to offset 0 of "cd", so it holds no character of
  // "cd": the first bead loses its italic and the second keeps it.
  WpResetSelelectedTextAttrs(wp);
  EXPECT_EQ(lastUndoLabel(), "Attributes");
  EXPECT_EQ(textOf(t).textMask, 0);
  EXPECT_EQ(textOf(t + 1).textMask, WP_TM_ITALIC);
  // Without a selection the typing attributes take it.
  wp->selEnd = wp->selStart;
  // Cleared first, so that the bold bit found afterwards must come from this call.
  wp->typingFlags = 0;
  WpTextAttrs bold{};
  bold.textFlags = WP_TF_BOLD;
  WpApplyAttrs(wp, WP_TM_BOLD, &bold);
  EXPECT_TRUE(wp->typingFlags & WP_TM_BOLD);
  EXPECT_TRUE(wp->typingAttrs.textFlags & WP_TF_BOLD);
  EXPECT_EQ(textOf(t).textMask, 0);
}

// Paragraph attributes land on the paragraph bead that ends each selected text, even where the
// selection covers part of that text.
TEST_F(ApplyTest, ParagraphAttributesAndIndents) {
  const int t = at();
  // addParagraph returns the index after what it added, so one less is the paragraph bead: with t
  // = 10 the text is at 10, p1 is 11, the second text 12 and p2 13.
  const int p1 = addParagraph(t, "one") - 1;
  const int p2 = addParagraph(p1 + 1, "two") - 1;
  wp->selStart = {t, 1};
  wp->selEnd = {p2 - 1, 1};
  WpParaAttrs v{};
  // Above the highest level; it is stored as 9, while the spacing beside it goes through
  // unchanged.
  v.level = 12;
  v.preParaSpacing = 100;
  WpApplyParaAttrs(wp, WP_PM_LEVEL | WP_PM_PRESPACING, &v);
  for (int p : {p1, p2}) {
    EXPECT_EQ(paraOf(p)->para.v.level, 9);
    EXPECT_EQ(paraOf(p)->para.v.preParaSpacing, 100);
    EXPECT_EQ(paraOf(p)->para.paraMask, WP_PM_LEVEL | WP_PM_PRESPACING);
  }
  // The second of the three values becomes the left indent. Just the indents change: the spacing
  // of 100 set before survives, and p1, outside the range, keeps a left indent of 0.
  EdSetParaIndents(wp, {{p2 - 1, 0}, {p2 - 1, 3}}, 10, 20, 30);
  EXPECT_EQ(paraOf(p2)->para.v.leftIndent, 20);
  EXPECT_EQ(paraOf(p2)->para.v.preParaSpacing, 100);
  EXPECT_EQ(paraOf(p1)->para.v.leftIndent, 0);
  EXPECT_TRUE(paraOf(p2)->para.paraMask & WP_PM_RIGHTINDENT);
  // The saved paragraph bead replaces the selected paragraphs.
  wp->savedParaBead = edCopyBead(wp, wp->beads[p2]);
  wp->selStart = {t, 0};
  wp->selEnd = {t, 1};
  WpApplySavedAtts(wp);
  EXPECT_EQ(paraOf(p1)->para.v.leftIndent, 20);
  EdFreeBead(wp, wp->savedParaBead);
  wp->savedParaBead = nullptr;
  EXPECT_EQ(structureProblems(), "");
}

// Each case builds a paragraph with the stops in before, runs one operation over its text and
// compares the packed list. Stops within 20 units of a position count as being there, which
// decides between changing a stop and adding one.
TEST_F(ApplyTest, TabStopsNearPositions) {
  struct Case {
    const char* what;
    // Plain positions; the stops made from them are read back as kind 0, so 1000 shows as 10000
    // when untouched. An insert at 1010 finds 1000 and changes its kind, giving 10001, whereas
    // 1030 is 30 away and becomes a stop of its own, 10301.
    std::vector<int> before;
    std::function<void(WpRange)> op;
    std::vector<int> after;  // position * 10 + kind
  } cases[] = {
      {"right tab near a left one", {1000}, [&](WpRange r) { EdInsertTabInRange(wp, 1010, 1, nullptr, nullptr, r); },
       {10001}},
      {"new stop beyond the locus", {1000}, [&](WpRange r) { EdInsertTabInRange(wp, 1030, 1, nullptr, nullptr, r); },
       {10000, 10301}},
      {"delete the first near", {980, 1000}, [&](WpRange r) { EdDeleteTabInRange(wp, 995, r); }, {10000}},
      {"move to its place", {500, 1000, 1500}, [&](WpRange r) { EdMoveTabInRange(wp, 1000, 2000, r); },
       {5000, 15000, 20000}},
      {"set", {500}, [&](WpRange r) {
         // Setting replaces the list as a whole: 500 is gone afterwards. The deleted stop at 200
         // is stored along with the other, and shows as 2002 because the packing leaves out its
         // deleted bit.
         WpTabStop s[2] = {};
         s[0].position = 100;
         s[1].position = 200;
         s[1].tabKind = 2 | WP_TAB_DELETED;
         WpSetTabsInRange(wp, s, 2, r);
       },
       {1000, 2002}},
      {"inherit", {500}, [&](WpRange r) { WpInheritTabsInRange(wp, r); }, {}},
  };
  for (const Case& c : cases) {
    const int p = paraWithStops(c.before);
    c.op({{p - 1, 0}, {p - 1, 2}});
    EXPECT_EQ(stops(p), c.after) << c.what;
    // Removes the text and paragraph again, so the next case starts from the same document.
    edDeleteSomeBeads(wp, p - 1, 2);
  }
  const int p = paraWithStops({1000});
  // Kind 5 is refused with an error code. Kind 4 returns 0, yet the stored list is afterwards
  // still the one stop at 1000.
  EXPECT_EQ(EdInsertTabInRange(wp, 10, 5, nullptr, nullptr, {{p - 1, 0}, {p, 0}}), WP_ERR_TAB_KIND);
  EXPECT_EQ(EdInsertTabInRange(wp, 10, 4, nullptr, nullptr, {{p - 1, 0}, {p, 0}}), 0);
  EXPECT_EQ(stops(p), std::vector<int>{10000});
  // The locus includes its edge: a distance of 20 is near, 21 is not.
  EXPECT_TRUE(inTabLocus(wp, 1000, 1020));
  EXPECT_FALSE(inTabLocus(wp, 1000, 1021));
}

// A euro sign in a face without the glyph is split off into a bead of its own with another face;
// text whose face has the glyph stays whole.
TEST_F(ApplyTest, EuroSignsGetAFaceWithTheGlyph) {
  const int t = at();
  // The literal is broken after \xa4 because a hex escape takes in all hex digits that follow, and
  // the d and e would become part of it.
  auto* helv = text("abc\xa4"
                    "de");
  helv->attrs->text.v.face = WpFontName(wp, "Helvetica");
  helv->attrs->text.textMask = WP_TM_FACE;
  auto* swiss = text("x\xa4");
  swiss->attrs->text.v.face = WpFontName(wp, "Swiss");
  swiss->attrs->text.textMask = WP_TM_FACE;
  insert(t, {helv, swiss, bead(ED_PARAGRAPH)});
  WpEuroFontFix(wp);
  // The Helvetica bead becomes three: abc, the sign and de, of which just the sign moves to Swiss.
  // The Swiss bead with x and the sign is not split. It now stands at t + 3, two places further on
  // than before.
  EXPECT_EQ(texts(t, t + 3), "abc|\xa4|de|x\xa4");
  EXPECT_STREQ(textOf(t + 1).v.face, "Swiss");
  EXPECT_STREQ(textOf(t).v.face, "Helvetica");
  EXPECT_STREQ(textOf(t + 2).v.face, "Helvetica");
  struct Case {
    const char* from;
    const char* to;
  } faces[] = {{"Zapf Chancery", "Shelly"}, {"Avant Garde", "Century Schoolbook"}, {"Times", "Dutch"},
               {"Courier", "Courier Swa"}};
  for (const Case& c : faces) {
    WpTextAttrs a{};
    a.face = WpFontName(wp, c.from);
    // Works on a loose attribute record and replaces its face in place; the substitute depends on
    // the face it starts from.
    WpSetEuroFont(wp, &a);
    EXPECT_STREQ(a.face, c.to);
  }
  EXPECT_TRUE(WpFontHasEuro("Shelley"));
  EXPECT_FALSE(WpFontHasEuro("Shelly"));
}

// One mask bit for each border line. A cell or paragraph uses the four sides, while H and V name
// the inner lines of a block of cells.
constexpr uint32_t L = 1u << WP_BORDER_LEFT, R = 1u << WP_BORDER_RIGHT, T = 1u << WP_BORDER_TOP,
                   B = 1u << WP_BORDER_BOTTOM, H = 1u << WP_BORDER_HORIZ, V = 1u << WP_BORDER_VERT;

// H and V have no place of their own in a cell, so they are turned into sides: H gives the bottom
// of the upper cells and the top of the lower ones, V the right of the left cells and the left of
// the right ones. An outer side goes only to the cells on that edge.
TEST_F(ApplyTest, CellBlockBordersDrawTheOuterLinesOnceAndTheGridInside) {
  struct Case {
    const char* what;
    uint32_t mask;
    uint32_t cells[4];  // border masks of the cells, row by row
  } cases[] = {
      {"horizontal line", H, {B, B, T, T}},
      {"vertical line", V, {R, L, R, L}},
      {"outer top and left", T | L, {T | L, T, L, 0}},
      {"grid and outer right and bottom", H | V | R | B, {B | R, B | L | R, T | R | B, T | L | R | B}},
  };
  WpBorderAttrs v{};
  // Line k is 10 + k wide, so the width found in a cell tells which of the given lines it was
  // taken from.
  for (int k = 0; k < WP_BORDER_LINES; ++k) v.lines[k] = {int16_t(10 + k), 0, 0, WpColorName(wp, "Red")};
  v.dropShadow = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int t = at();
    std::vector<EdBead*> beads = row({"a", "b"});
    for (EdBead* b : row({"c", "d"})) beads.push_back(b);
    insert(t, beads);
    // A row of two cells is five beads: row start, text, cell end, text, cell end. The cell ends
    // of the first row are thus at t + 2 and t + 4, those of the second at t + 7 and t + 9, and
    // the table takes ten beads.
    const int cells[4] = {t + 2, t + 4, t + 7, t + 9};
    wp->selStart = {t + 1, 0};
    wp->selEnd = {t + 8, 1};
    ASSERT_EQ(WpBorderTypeFromCursor(wp), WP_BORDERS_BLOCK);
    wp->undoRecording = true;
    // The drop shadow is asked for as well, but the masks expected below hold side bits alone, so
    // a block of cells does not take it.
    WpApplyBorderAttrs(wp, &v, c.mask | WP_BM_DROPSHADOW);
    // Four cells change, yet the whole application is one undo step.
    EXPECT_EQ(undoSteps(), std::vector<std::string>{"Attributes"});
    WpUndoClear(wp);
    wp->undoRecording = false;
    for (int k = 0; k < 4; ++k) {
      const WpBorderGroup& g = WpBead<EdCellEndBead>(wp, cells[k])->attrs->border;
      EXPECT_EQ(g.borderMask, c.cells[k]) << "cell " << k;
      // An inner line is the given grid line; an outer one the given line itself.
      if (g.borderMask & B) {
        // Cells 0 and 1 are the upper row, whose bottom is the inner horizontal line; cells 2 and
        // 3 have the block's real bottom.
        EXPECT_EQ(g.v.lines[WP_BORDER_BOTTOM].width, k < 2 ? 10 + WP_BORDER_HORIZ : 10 + WP_BORDER_BOTTOM);
      }
      if (g.borderMask & L) {
        // Odd cells stand in the right column, so their left side is the inner vertical line.
        EXPECT_EQ(g.v.lines[WP_BORDER_LEFT].width, k % 2 ? 10 + WP_BORDER_VERT : 10 + WP_BORDER_LEFT);
      }
    }
    EXPECT_EQ(structureProblems(), "");
    edDeleteSomeBeads(wp, t, 10);
  }
}

// Borders put on a table and a paragraph must come back from a saved document with the same masks,
// widths, flags and colours.
TEST_F(ApplyTest, AppliedBordersSaveAndReadBack) {
  const int t = at();
  std::vector<EdBead*> beads = row({"a", "b"});
  for (EdBead* b : row({"c", "d"})) beads.push_back(b);
  const int p = addParagraph(insert(t, beads), "boxed") - 1;
  WpBorderAttrs v{};
  // Widths run 20, 30, 40 and so on and the line flag alternates, so lines swapped or lost on the
  // way to the buffer and back would show in the string.
  for (int k = 0; k < WP_BORDER_LINES; ++k) v.lines[k] = {int16_t(20 + 10 * k), uint16_t(k % 2), 0, WpColorName(wp, "Red")};
  wp->selStart = {t + 1, 0};
  wp->selEnd = {t + 8, 1};
  WpApplyBorderAttrs(wp, &v, H | V | T);
  wp->selStart = {p - 1, 0};
  wp->selEnd = {p, 1};
  WpApplyBorderAttrs(wp, &v, L | R);
  auto* sec = WpBead<EdSectionBead>(wp, wp->flowEnd - 1);
  sec->columns = 1;
  sec->pageWidth = 12240;
  sec->pageHeight = 15840;
  // Border masks and the widths and colours of the lines they give, bead by bead.
  auto borders = [](WPX* doc) {
    std::string out;
    for (int i = doc->flowStart; i < doc->flowEnd; ++i) {
      const WpBorderGroup* g = WpClassOf(doc, i) == ED_CELL_END    ? &WpBead<EdCellEndBead>(doc, i)->attrs->border
                               : WpClassOf(doc, i) == ED_PARAGRAPH ? &WpBead<EdParagraphBead>(doc, i)->attrs->border
                                                                   : nullptr;
      // Beads other than cell ends and paragraphs add nothing to the string.
      if (!g) continue;
      out += std::to_string(g->borderMask);
      for (int k = 0; k < WP_BORDER_LINES; ++k)
        if (g->borderMask & (1u << k))
          out.append(1, ' ').append(std::to_string(g->v.lines[k].width) + "/" +
                                    std::to_string(g->v.lines[k].lineFlags) + "/" +
                                    (g->v.lines[k].color ? g->v.lines[k].color : "-"));
      out += ";";
    }
    return out;
  };
  // Colours are written out as names, so the strings of two documents can be compared although
  // each holds its own pointers.
  const std::string before = borders(wp);
  // The entries are the four cells, the boxed paragraph and the last paragraph, which has none. In
  // the first, mask 14 is right 2, top 4 and bottom 8: the right side comes from V with 70/1, the
  // top from T with 40/0 and the bottom from H with 60/0.
  EXPECT_EQ(before, "14 70/1/Red 40/0/Red 60/0/Red;13 70/1/Red 40/0/Red 60/0/Red;6 70/1/Red 60/0/Red;"
                    "5 70/1/Red 60/0/Red;3 20/0/Red 30/1/Red;0;");
  WpDocFile file;
  std::string saved;
  ASSERT_EQ(WpWriteDocToBuffer(wp, &file, &saved, false), 0);
  // Reading goes into a separate document, so what it shows must have come from the buffer. It is
  // not the fixture's, and the test frees it itself.
  WPX* back = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  ASSERT_EQ(WpReadDocBuffer(back, &info, saved.c_str()), 0) << info.errorText;
  EXPECT_EQ(borders(back), before);
  WpFreeGlobalStruct(back);
}

TEST_F(ApplyTest, ParagraphBordersAndAnEmptyMask) {
  const int t = at();
  const int p1 = addParagraph(t, "one") - 1;
  const int p2 = addParagraph(p1 + 1, "two") - 1;
  WpBorderAttrs v{};
  v.lines[WP_BORDER_TOP] = {7, 1, 0, WpColorName(wp, "Blue")};
  v.lines[WP_BORDER_LEFT].width = 99;  // not in the mask
  wp->selStart = {t, 1};
  wp->selEnd = {p2 - 1, 1};
  const int beforeBeads = wp->numBeads;
  wp->undoRecording = true;
  // An empty mask must not leave an undo step with nothing in it.
  WpApplyBorderAttrs(wp, &v, 0);
  EXPECT_TRUE(undoEntries(wp).empty());
  WpApplyBorderAttrs(wp, &v, T);
  EXPECT_EQ(undoSteps(), std::vector<std::string>{"Attributes"});
  for (int p : {p1, p2}) {
    const WpBorderGroup& g = paraOf(p)->border;
    EXPECT_EQ(g.borderMask, T);
    EXPECT_EQ(g.v.lines[WP_BORDER_TOP].width, 7);
    EXPECT_EQ(g.v.lines[WP_BORDER_TOP].lineFlags, 1);
    // The width of 99 was given without its mask bit and must not reach the paragraph.
    EXPECT_EQ(g.v.lines[WP_BORDER_LEFT].width, 0);
  }
  // The document's last paragraph lies after the selection and stays without borders.
  EXPECT_EQ(paraOf(wp->flowEnd - 2)->border.borderMask, 0u);
  // Both ends of the selection fall inside a text, but paragraph borders do not split it, so the
  // bead count stays the same.
  EXPECT_EQ(wp->numBeads, beforeBeads);
  EXPECT_EQ(structureProblems(), "");
}

// The difference between an old and a new record is carried over to a third one, and whatever was
// not edited keeps the target's own value. The result is 1 when the target changed and 0 when it
// did not.
TEST_F(ApplyTest, ChangedAttributesGoOntoTheTarget) {
  auto attrs = [&](uint16_t flags, int16_t size) {
    WpTextAttrs a{};
    a.textFlags = flags;
    a.size = size;
    return a;
  };
  struct Case {
    const char* what;
    // Old size 12, new size 14 and target 10 end in 14. With 12 on both sides there is no edit, so
    // the target keeps its 10. If the target already has 14 the edit changes nothing and the
    // result is 0.
    WpTextAttrs oldV;
    uint32_t oldMask;
    WpTextAttrs newV;
    uint32_t newMask;
    WpTextAttrs target;
    uint32_t targetMask;
    int changed;
    uint16_t flags;
    int16_t size;
    uint32_t mask;
  } cases[] = {
      {"bold given", attrs(0, 0), 0, attrs(WP_TF_BOLD, 0), WP_TM_BOLD, attrs(WP_TF_ITALIC, 0), WP_TM_ITALIC, 1,
       WP_TF_BOLD | WP_TF_ITALIC, 0, WP_TM_BOLD | WP_TM_ITALIC},
      {"bold dropped", attrs(WP_TF_BOLD, 0), WP_TM_BOLD, attrs(0, 0), 0, attrs(WP_TF_BOLD | WP_TF_ITALIC, 0),
       WP_TM_BOLD | WP_TM_ITALIC, 1, WP_TF_ITALIC, 0, WP_TM_ITALIC},
      {"size changed", attrs(0, 12), WP_TM_SIZE, attrs(0, 14), WP_TM_SIZE, attrs(0, 10), WP_TM_SIZE, 1, 0, 14,
       WP_TM_SIZE},
      {"nothing edited", attrs(0, 12), WP_TM_SIZE, attrs(0, 12), WP_TM_SIZE, attrs(0, 10), WP_TM_SIZE, 0, 0, 10,
       WP_TM_SIZE},
      {"edit already there", attrs(0, 12), WP_TM_SIZE, attrs(0, 14), WP_TM_SIZE, attrs(0, 14), WP_TM_SIZE, 0, 0, 14,
       WP_TM_SIZE},
  };
  // Taken by value, because the call writes into target and targetMask.
  for (Case c : cases) {
    EXPECT_EQ(WpApplyChangedCharAttrs(wp, &c.oldV, c.oldMask, &c.newV, c.newMask, &c.target, &c.targetMask),
              c.changed)
        << c.what;
    EXPECT_EQ(c.target.textFlags, c.flags) << c.what;
    EXPECT_EQ(c.target.size, c.size) << c.what;
    EXPECT_EQ(c.targetMask, c.mask) << c.what;
  }
  // The line-spacing mode, count height and separation travel together.
  WpParaAttrs po{}, pn{}, pt{};
  po.lineSpacingMode2 = 4;
  po.lineSpacingCountHeight = 1000;
  pn.lineSpacingMode2 = 5;
  pn.lineSpacingCountHeight = 1200;
  pn.lineSpacingSep = 10;
  pt.leftIndent = 360;
  uint32_t ptMask = WP_PM_LEFTINDENT;
  // The target had no line spacing at all and takes the three values and their mask bits together,
  // while its left indent of 360 remains.
  EXPECT_EQ(WpApplyChangedParaAttrs(wp, &po, WP_PM_LINEGROUP, &pn, WP_PM_LINEGROUP, &pt, &ptMask), 1);
  EXPECT_EQ(pt.lineSpacingMode2, 5);
  EXPECT_EQ(pt.lineSpacingCountHeight, 1200);
  EXPECT_EQ(pt.lineSpacingSep, 10);
  EXPECT_EQ(pt.leftIndent, 360);
  EXPECT_EQ(ptMask, WP_PM_LEFTINDENT | WP_PM_LINEGROUP);
  // A line's width, kind and colour are edits of their own.
  WpBorderAttrs bo{}, bn{}, bt{};
  bo.lines[WP_BORDER_TOP] = {5, 0, 0, WpColorName(wp, "Red")};
  bn.lines[WP_BORDER_TOP] = {8, 0, 0, WpColorName(wp, "Red")};
  bt.lines[WP_BORDER_TOP] = {5, 1, 0, WpColorName(wp, "Blue")};
  uint32_t btMask = T;
  // Old and new differ in width alone, 5 against 8. The target's top line gets the 8 and keeps its
  // own flag 1 and its blue.
  EXPECT_EQ(WpApplyChangedBorderAttrs(wp, &bo, T, &bn, T, &bt, &btMask), 1);
  EXPECT_EQ(bt.lines[WP_BORDER_TOP].width, 8);
  EXPECT_EQ(bt.lines[WP_BORDER_TOP].lineFlags, 1);
  EXPECT_STREQ(bt.lines[WP_BORDER_TOP].color, "Blue");
  EXPECT_EQ(btMask, T);
}

// The same idea at the level of whole beads: what changed from the first bead to the second is put
// onto the third, here for text, paragraphs, cells and rows.
TEST_F(ApplyTest, RestoringEditsOntoBeads) {
  // Text: the pooled target gets a private record with the edit.
  auto* before = text("old");
  auto* after = text("new");
  after->attrs->text.v.textFlags = WP_TF_BOLD;
  after->attrs->text.textMask = WP_TM_BOLD;
  const int t = at();
  addParagraph(t, "value");
  EdBead* target = edCopyBead(wp, wp->beads[t]);
  // Puts the target on a pooled record, which others may share and which must not be written to.
  EdSetBeadAttrs(target, EdAddPooledAttrs(wp, EdBeadAttrs(target)));
  // Comparing a bead with itself yields no edit, so the target keeps its pooled record. A private
  // one is made only when there is something to write.
  EXPECT_EQ(WpRestoreTextAttrs(wp, before, before, target), 0);
  EXPECT_TRUE(EdBeadAttrs(target)->poolFlags & WP_POOLED);
  EXPECT_EQ(WpRestoreTextAttrs(wp, before, after, target), 1);
  EXPECT_FALSE(EdBeadAttrs(target)->poolFlags & WP_POOLED);
  EXPECT_EQ(WpBeadTextGroup(target)->textMask, WP_TM_BOLD);
  // The bead in the document, from which the target was copied, is untouched.
  EXPECT_EQ(textOf(t).textMask, 0);
  // Paragraphs: the style and the local tab stops too.
  auto* p0 = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
  auto* p1 = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
  p1->attrs->styleName = WpStyleName(wp, "Quote");
  p1->attrs = edNormalizePooledParaAttrsSize(wp, p1->attrs, 1);
  p1->attrs->localTabs = -1;
  WpRecTabs(p1->attrs)[0].position = 500;
  p1->attrs->para.v.firstIndent = 100;
  p1->attrs->para.paraMask = WP_PM_FIRSTINDENT;
  auto* pt = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
  pt->attrs->para.v.rightIndent = 50;
  pt->attrs->para.paraMask = WP_PM_RIGHTINDENT;
  EXPECT_EQ(WpRestoreParaAttrs(wp, p0, p1, pt), 1);
  EXPECT_STREQ(pt->attrs->styleName, "Quote");
  ASSERT_EQ(pt->attrs->numTabs, 1);
  EXPECT_EQ(pt->attrs->localTabs, -1);
  EXPECT_EQ(WpRecTabs(pt->attrs)[0].position, 500);
  EXPECT_EQ(pt->attrs->para.paraMask, WP_PM_FIRSTINDENT | WP_PM_RIGHTINDENT);
  EXPECT_EQ(pt->attrs->para.v.rightIndent, 50);
  // The target already holds the edit, so a second run changes nothing and returns 0.
  EXPECT_EQ(WpRestoreParaAttrs(wp, p0, p1, pt), 0);
  // Cells: width and margins; rows: not the heading mark or the table id.
  auto* c0 = static_cast<EdCellEndBead*>(bead(ED_CELL_END));
  auto* c1 = static_cast<EdCellEndBead*>(bead(ED_CELL_END));
  auto* ct = static_cast<EdCellEndBead*>(bead(ED_CELL_END));
  c0->attrs->width = ct->attrs->width = 100;
  c1->attrs->width = 200;
  // The margin is 5 both before and after, hence no edit, and the target's own 9 stays; the width
  // went from 100 to 200 and is carried over.
  c0->attrs->topCellMargin = c1->attrs->topCellMargin = 5;
  ct->attrs->topCellMargin = 9;
  EXPECT_EQ(WpRestoreCellAttrs(wp, c0, c1, ct), 1);
  EXPECT_EQ(ct->attrs->width, 200);
  EXPECT_EQ(ct->attrs->topCellMargin, 9);
  auto* r0 = static_cast<EdRowStartBead*>(bead(ED_ROW_START));
  auto* r1 = static_cast<EdRowStartBead*>(bead(ED_ROW_START));
  auto* rt = static_cast<EdRowStartBead*>(bead(ED_ROW_START));
  r1->heightMode = 1;
  r1->height = 300;
  r1->heading = 1;
  r1->tableId = 9;
  rt->tableId = 3;
  EXPECT_EQ(WpRestoreRowAttrs(wp, r0, r1, rt), 1);
  EXPECT_EQ(rt->height, 300);
  EXPECT_EQ(rt->heightMode, 1);
  // The heading mark differs between r0 and r1 too, but it is left out of the transfer, as is the
  // table id: the row keeps its own 3.
  EXPECT_EQ(rt->heading, 0u);
  EXPECT_EQ(rt->tableId, 3u);
  EXPECT_EQ(WpRestoreRowAttrs(wp, r0, r0, rt), 0);
  // None of these beads was put into the document, so the test has to free them.
  for (EdBead* b : std::initializer_list<EdBead*>{before, after, target, p0, p1, pt, c0, c1, ct, r0, r1, rt})
    EdFreeBead(wp, b);
  EXPECT_EQ(structureProblems(), "");
}

// The notice is one number: 1, 2 and 4 say that bold, italic or underline was set, and 16, 32 and
// 64 that its new value is on. All three set with just italic on gives 7 + 32 = 39.
TEST_F(ApplyTest, RemoteClientsHearOfBoldItalicAndUnderline) {
  struct Case {
    uint32_t set;
    uint16_t flags;
    int sent;  // -1: nothing sent
  } cases[] = {
      {WP_TM_BOLD, WP_TF_BOLD, 1 | 16},
      {WP_TM_ITALIC, 0, 2},
      {WP_TM_UNDERLINE, 2u << 6, 4 | 64},
      {WP_TM_BOLD | WP_TM_ITALIC | WP_TM_UNDERLINE | WP_TM_SIZE, WP_TF_ITALIC, 7 | 32},
      {WP_TM_SIZE | WP_TM_FACE, WP_TF_BOLD, -1},
  };
  for (const Case& c : cases) {
    // Clears the recorded effects, so the counts belong to this case alone.
    WpForgetEditEffects(wp);
    WpTextAttrs v{};
    v.textFlags = c.flags;
    WpJavaUpdateExpressLine(wp, c.set, &v);
    const WpEditEffects& fx = WpEditEffectsOf(wp);
    EXPECT_EQ(fx.expressLineNotices, c.sent < 0 ? 0 : 1) << c.set;
    if (c.sent >= 0) {
      EXPECT_EQ(fx.lastExpressLine, c.sent) << c.set;
    }
  }
  // Typing attributes set without a selection tell an attached client.
  WpForgetEditEffects(wp);
  WpTextAttrs bold{};
  bold.textFlags = WP_TF_BOLD;
  WpApplyAttrs(wp, WP_TM_BOLD, &bold);
  // No client is attached yet, so the bold is kept for typing without a notice. Once remoteClient
  // is set the same call sends 17, that is bold set (1) and on (16).
  EXPECT_EQ(WpEditEffectsOf(wp).expressLineNotices, 0);
  EXPECT_EQ(WpEditEffectsOf(wp).cursorsRemoved, 1);
  EXPECT_EQ(wp->cursorTypingFlags, WP_TM_BOLD);
  wp->remoteClient = true;
  WpApplyAttrs(wp, WP_TM_BOLD, &bold);
  EXPECT_EQ(WpEditEffectsOf(wp).expressLineNotices, 1);
  EXPECT_EQ(WpEditEffectsOf(wp).lastExpressLine, 17);
}

// In equation mode the offsets of a selection count tokens in the equation bead, and typing or
// applying attributes works on those tokens instead of on text beads.
TEST_F(ApplyTest, TypingAndAttributesInsideAnEquation) {
  const int t = at();
  insert(t, {bead(ED_EQUATION), bead(ED_PARAGRAPH)});
  wp->beads[t] = EqnAddEmptyEquation(wp, WpBead<EdEquationBead>(wp, t));
  wp->eqnMode = true;
  // Offset 1 lies between the two tokens an empty equation starts with. Each typed character
  // becomes a token there, so xyz ends as tokens 1 to 3 of five, with the cursor at offset 4.
  wp->selStart = wp->selEnd = {t, 1};
  WpInsertText(wp, "xy");
  WpInsertText(wp, "z");
  auto* eq = WpBead<EdEquationBead>(wp, t);
  ASSERT_EQ(eq->numToks, 5);
  std::string chars;
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(EdEqnTokens(eq)[i].kind, EQN_TMPL);
    EXPECT_EQ(EdEqnTokens(eq)[i].type, 1u);
    EXPECT_STREQ(EdEqnTokens(eq)[i].style, "Math");
    chars += EdEqnTokens(eq)[i].text[0];
  }
  EXPECT_EQ(chars, "xyz");
  EXPECT_EQ(wp->selStart.offset, 4);
  // Bold on the first two tokens only.
  wp->selStart = {t, 1};
  wp->selEnd = {t, 3};
  WpTextAttrs bold{};
  bold.textFlags = WP_TF_BOLD;
  WpApplyAttrs(wp, WP_TM_BOLD, &bold);
  uint32_t flags = 0;
  WpTextAttrs a{};
  EqnResolveSelectedTextAttrs(wp, &flags, &a);
  EXPECT_TRUE(flags & WP_TM_BOLD);
  EXPECT_TRUE(a.textFlags & WP_TF_BOLD);
  // Fetched again after the edit, since the earlier pointer may belong to a bead that is no longer
  // in the document.
  eq = WpBead<EdEquationBead>(wp, t);
  EXPECT_EQ(EdEqnTokens(eq)[3].attrFlags & WP_TM_BOLD, 0u);
  // Typing after bold text continues in bold.
  wp->selStart = wp->selEnd = {t, 3};
  WpInsertText(wp, "w");
  eq = WpBead<EdEquationBead>(wp, t);
  EXPECT_EQ(EdEqnTokens(eq)[3].text[0], 'w');
  EXPECT_TRUE(EdEqnTokens(eq)[3].attrs.textFlags & WP_TF_BOLD);
  wp->eqnMode = false;
  EXPECT_EQ(structureProblems(), "");
}

}  // namespace
