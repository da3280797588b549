// Text and paragraph attributes, indents, tab stops and euro faces applied to
// documents built through the model.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "editfixture.h"
#include "wpapply.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpundo.h"

namespace {

class ApplyTest : public EditTest {
protected:
  int at() const { return wp->flowStart + 1; }
  const WpTextGroup& textOf(int i) { return *WpBeadTextGroup(wp->beads[i]); }
  WpParaRec* paraOf(int i) { return WpBead<EdParagraphBead>(wp, i)->attrs; }
  std::vector<int> stops(int para) {
    std::vector<int> out;
    const WpTabStop* t = WpRecTabs(paraOf(para));
    for (int k = 0; k < paraOf(para)->numTabs; ++k) out.push_back(t[k].position * 10 + (t[k].tabKind & WP_TAB_KIND));
    return out;
  }
  // A paragraph "text" with local left stops at the positions.
  int paraWithStops(std::vector<int> positions) {
    auto* p = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
    p->attrs = edNormalizePooledParaAttrsSize(wp, p->attrs, int(positions.size()));
    p->attrs->localTabs = -1;
    for (size_t k = 0; k < positions.size(); ++k) WpRecTabs(p->attrs)[k].position = positions[k];
    insert(at(), {text("text"), p});
    return at() + 1;
  }
  std::string lastUndoLabel() { return wp->undoLog ? wp->undoLog->label : ""; }
};

TEST_F(ApplyTest, BoldIsSetOnlyWhereItChangesTheResolvedValue) {
  // The top style is bold.
  auto* top = WpBead<EdStyleBead>(wp, 3);
  auto* copy = static_cast<EdStyleBead*>(edCopyBead(wp, top));
  copy->attrs->text.v.textFlags = WP_TF_BOLD;
  copy->attrs->text.textMask = WP_TM_BOLD;
  edReplaceBead(wp, 3, copy);
  const int t = at();
  addParagraph(t, "abcdef");
  WpTextAttrs bold{};
  bold.textFlags = WP_TF_BOLD;
  WpRange r{{t, 0}, {t, 6}};
  edApplyAttrs(wp, WP_TM_BOLD, nullptr, &bold, &r);
  EXPECT_EQ(textOf(t).textMask, 0);
  // Not bold on the middle: the text splits and the middle gets the flag, value off.
  WpTextAttrs plain{};
  r = {{t, 2}, {t, 4}};
  edApplyAttrs(wp, WP_TM_BOLD, nullptr, &plain, &r);
  EXPECT_EQ(texts(t, t + 3), "ab|cd|ef");
  EXPECT_EQ(textOf(t + 1).textMask, WP_TM_BOLD);
  EXPECT_EQ(textOf(t + 1).v.textFlags & WP_TF_BOLD, 0);
  EXPECT_EQ(textOf(t).textMask, 0);
  // Set and inherit both: dropping wins.
  const uint32_t inherit = WP_TM_BOLD;
  r = {{t + 1, 0}, {t + 1, 2}};
  edApplyAttrs(wp, WP_TM_BOLD, &inherit, &bold, &r);
  EXPECT_EQ(textOf(t + 1).textMask, 0);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(ApplyTest, SelectionTypingAndResettingAttributes) {
  const int t = at();
  insert(t, {text("ab"), text("cd"), bead(ED_PARAGRAPH)});
  WpTextAttrs italic{};
  italic.textFlags = WP_TF_ITALIC;
  wp->selStart = {t, 0};
  wp->selEnd = {t + 1, 2};
  wp->undoRecording = true;
  WpApplyAttrs(wp, WP_TM_ITALIC, &italic);
  EXPECT_EQ(textOf(t).textMask, WP_TM_ITALIC);
  EXPECT_EQ(textOf(t + 1).textMask, WP_TM_ITALIC);
  // A selection ending at offset 0 of a bead leaves that bead alone.
  wp->selStart = {t, 0};
  wp->selEnd = {t + 1, 0};
  WpResetSelelectedTextAttrs(wp);
  EXPECT_EQ(lastUndoLabel(), "Attributes");
  EXPECT_EQ(textOf(t).textMask, 0);
  EXPECT_EQ(textOf(t + 1).textMask, WP_TM_ITALIC);
  // Without a selection the typing attributes take it.
  wp->selEnd = wp->selStart;
  wp->typingFlags = 0;
  WpTextAttrs bold{};
  bold.textFlags = WP_TF_BOLD;
  WpApplyAttrs(wp, WP_TM_BOLD, &bold);
  EXPECT_TRUE(wp->typingFlags & WP_TM_BOLD);
  EXPECT_TRUE(wp->typingAttrs.textFlags & WP_TF_BOLD);
  EXPECT_EQ(textOf(t).textMask, 0);
}

TEST_F(ApplyTest, ParagraphAttributesAndIndents) {
  const int t = at();
  const int p1 = addParagraph(t, "one") - 1;
  const int p2 = addParagraph(p1 + 1, "two") - 1;
  wp->selStart = {t, 1};
  wp->selEnd = {p2 - 1, 1};
  WpParaAttrs v{};
  v.level = 12;
  v.preParaSpacing = 100;
  WpApplyParaAttrs(wp, WP_PM_LEVEL | WP_PM_PRESPACING, &v);
  for (int p : {p1, p2}) {
    EXPECT_EQ(paraOf(p)->para.v.level, 9);
    EXPECT_EQ(paraOf(p)->para.v.preParaSpacing, 100);
    EXPECT_EQ(paraOf(p)->para.paraMask, WP_PM_LEVEL | WP_PM_PRESPACING);
  }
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

TEST_F(ApplyTest, TabStopsNearPositions) {
  struct Case {
    const char* what;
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
    edDeleteSomeBeads(wp, p - 1, 2);
  }
  const int p = paraWithStops({1000});
  EXPECT_EQ(EdInsertTabInRange(wp, 10, 5, nullptr, nullptr, {{p - 1, 0}, {p, 0}}), WP_ERR_TAB_KIND);
  EXPECT_EQ(EdInsertTabInRange(wp, 10, 4, nullptr, nullptr, {{p - 1, 0}, {p, 0}}), 0);
  EXPECT_EQ(stops(p), std::vector<int>{10000});
  EXPECT_TRUE(inTabLocus(wp, 1000, 1020));
  EXPECT_FALSE(inTabLocus(wp, 1000, 1021));
}

TEST_F(ApplyTest, EuroSignsGetAFaceWithTheGlyph) {
  const int t = at();
  auto* helv = text("abc\xa4"
                    "de");
  helv->attrs->text.v.face = WpFontName(wp, "Helvetica");
  helv->attrs->text.textMask = WP_TM_FACE;
  auto* swiss = text("x\xa4");
  swiss->attrs->text.v.face = WpFontName(wp, "Swiss");
  swiss->attrs->text.textMask = WP_TM_FACE;
  insert(t, {helv, swiss, bead(ED_PARAGRAPH)});
  WpEuroFontFix(wp);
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
    WpSetEuroFont(wp, &a);
    EXPECT_STREQ(a.face, c.to);
  }
  EXPECT_TRUE(WpFontHasEuro("Shelley"));
  EXPECT_FALSE(WpFontHasEuro("Shelly"));
}

}  // namespace
