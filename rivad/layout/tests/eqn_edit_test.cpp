// Equation editing: typing, templates around selections, deletion and the widening
// of selections, nudges, styles, attributes, pile alignment and the matrix at the
// cursor; typing and templates are one undo step each.
#include <gtest/gtest.h>

#include "eqnfixture.h"
#include "fmutils.h"
#include "wpnames.h"
#include "wpundo.h"

namespace {

// The labels of the undo steps recorded, oldest first.
std::vector<std::string> steps(WPX* wp) {
  std::vector<std::string> out;
  for (const WpUndoRecordInfo& r : WpUndoRecords(wp))
    if ((r.kind & WP_UNDO_KIND) == WP_UNDO_STEP_START) out.push_back(r.label);
  return out;
}

}  // namespace

TEST_F(EqnTest, TypingMakesOneSymbolPerCharacterInOneUndoStep) {
  struct Case {
    const char* text;
    const char* shape;
    int cursor;
  } cases[] = {{"a b", "(ab)", 3}, {"a\nb", "(a/b)", 4}, {" \t", "()", 1}, {"", "()", 1}};
  for (const Case& c : cases) {
    emptyEquation();
    wp->undoRecording = true;
    WpUndoClear(wp);
    EqnInsertText(wp, c.text);
    EXPECT_EQ(shape(), c.shape) << c.text;
    EXPECT_EQ(wp->selStart.offset, c.cursor) << c.text;
    EXPECT_EQ(steps(wp), std::vector<std::string>(c.shape == std::string("()") ? 0 : 1, kEqnTypingLabel)) << c.text;
  }
  // Typing after a bold-flagged symbol is bold; after a plain one, plain.
  readEquation("<eqn_begin>\n<tmpl symbol \"a\" bold>\n<tmpl symbol \"b\" >\n<eqn_end>\n");
  cursor(2);
  EqnInsertText(wp, "c");
  EXPECT_EQ(toks()[2].attrFlags, WP_TM_BOLD);
  cursor(4);
  EqnInsertText(wp, "d");
  EXPECT_EQ(toks()[4].attrFlags, 0u);
}

TEST_F(EqnTest, TemplatesOpenAtTheirFirstSlotAndTakeALegalSelection) {
  emptyEquation();
  wp->undoRecording = true;
  EqnInsertTemplate(wp, EQN_FRACTION, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(shape(), "(<4.0>()())");
  EXPECT_EQ(wp->selStart.offset, 3);  // in the empty numerator
  EqnInsertText(wp, "x");
  EXPECT_EQ(shape(), "(<4.0>(x)())");
  EXPECT_EQ(steps(wp), (std::vector<std::string>{kEqnTypingLabel, kEqnTypingLabel}));

  // A fence around a selection holds it between its brackets.
  readEquation("<eqn_begin>\n<tmpl symbol \"ab\" >\n<eqn_end>\n");
  cursor(1, 3);
  EqnInsertTemplate(wp, EQN_FENCE, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(shape(), "(<2.0>(ab))");
  // Typing over a selection replaces it.
  readEquation("<eqn_begin>\n<tmpl symbol \"abc\" >\n<eqn_end>\n");
  cursor(1, 3);
  EqnInsertText(wp, "z");
  EXPECT_EQ(shape(), "(zc)");
  // A matrix of 2 × 2 cells, and a space.
  emptyEquation();
  EqnInsertTemplate(wp, EQN_MATRIX, 0, 2, 2, 1, 3, 1, 1);
  EXPECT_EQ(shape(), "(<9.0>()()()())");
  EXPECT_EQ(toks()[1].aligns, 1u | 3u << 8 | 3u << 16);
  EXPECT_EQ(EqnGetMatrixTokofCursor(wp), &toks()[1]);
  cursor(5);
  EXPECT_EQ(EqnGetMatrixTokofCursor(wp), &toks()[1]);
  cursor(1);
  EqnInsertTemplate(wp, EQN_SYMBOL, EQN_SYM_SPACE, 300, 0, 0, 0, 0, 0);
  EXPECT_EQ(std::string(toks()[1].text, 4), std::string("\0\0\x01\x2c", 4));
  cursor(1);
  EXPECT_EQ(EqnGetMatrixTokofCursor(wp), nullptr);
}

TEST_F(EqnTest, SelectionsWidenToWholeTemplates) {
  // ( a <4.0> ( b c ) ( d ) e )   offsets: a 1, frac 2, ( 3, b 4, c 5, ) 6, ( 7, d 8, ) 9, e 10
  const std::string body = "<eqn_begin>\n<tmpl symbol \"a\" >\n<tmpl over>\n<eqn_begin>\n<tmpl symbol \"bc\" >\n"
                           "<eqn_end>\n<eqn_begin>\n<tmpl symbol \"d\" >\n<eqn_end>\n<tmpl symbol \"e\" >\n<eqn_end>\n";
  readEquation(body);
  ASSERT_EQ(shape(), "(a<4.0>(bc)(d)e)");
  struct Case {
    int from, to, wantFrom, wantTo;
  } cases[] = {
      {4, 8, 2, 10},   // numerator into denominator: the whole fraction
      {1, 2, 1, 2},    // already whole
      {4, 5, 4, 5},    // inside one slot
      {1, 5, 1, 2},    // into the fraction short of its middle: before it
      {1, 8, 1, 10},   // beyond its middle: the whole fraction
      {8, 11, 10, 11}, // starting past the fraction's middle: after it
      {0, 12, 1, 11},  // the whole equation's content
  };
  for (const Case& c : cases) {
    WpRange r{{eb, c.from}, {eb, c.to}};
    EqnLegalizeRange(wp, &r);
    EXPECT_EQ(r.start.offset, c.wantFrom) << c.from << "-" << c.to;
    EXPECT_EQ(r.end.offset, c.wantTo) << c.from << "-" << c.to;
  }
  // Deleting half a fraction only widens the selection; deleting again removes it.
  WpRange r{{eb, 4}, {eb, 8}};
  EXPECT_EQ(EqnDeleteToks(wp, &r, nullptr), 0);
  EXPECT_EQ(shape(), "(a<4.0>(bc)(d)e)");
  EXPECT_EQ(r.start.offset, 2);
  EXPECT_EQ(r.end.offset, 10);
  EqnToken* out = nullptr;
  EXPECT_EQ(EqnDeleteToks(wp, &r, &out), 8);
  EXPECT_EQ(shape(), "(ae)");
  EXPECT_EQ(out[0].type, uint32_t(EQN_FRACTION));
  FmFree(wp, out);
  WpRange all{{eb, 1}, {eb, 3}};
  EqnDeleteToks(wp, &all, nullptr);
  EXPECT_EQ(shape(), "()");
}

TEST_F(EqnTest, NudgesMoveTopLevelTemplatesOnly) {
  emptyEquation();
  EqnInsertTemplate(wp, EQN_FRACTION, 0, 0, 0, 0, 0, 0, 0);
  EqnInsertTemplate(wp, EQN_ROOT, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(shape(), "(<4.0>(<5.0>())())");
  cursor(1, 9);
  EqnApplyNudge(wp, 10, -5);
  EqnApplyNudge(wp, 1, 1);
  EXPECT_EQ(toks()[1].xnudge, 11);
  EXPECT_EQ(toks()[1].ynudge, -4);
  EXPECT_EQ(toks()[3].xnudge, 0);
  EqnSetNudge(wp, 3, 4);
  EXPECT_EQ(toks()[1].xnudge, 3);
  // The nudge moves the gobs the fraction lays out.
  EqnFormatBead(wp, eb);
  const int nudgedX = eq()->tree->gobs[1].x, nudgedY = eq()->tree->gobs[1].y;
  EXPECT_EQ(eq()->tree->gobs[1].eqnCode, 1024);
  EqnSetNudge(wp, 0, 0);
  EqnFormatBead(wp, eb);
  EXPECT_EQ(nudgedX - eq()->tree->gobs[1].x, 3);
  EXPECT_EQ(nudgedY - eq()->tree->gobs[1].y, 4);
}

TEST_F(EqnTest, StylesAndAttributesOfTheSelection) {
  readEquation("<eqn_begin>\n<tmpl symbol \"ab\" >\n<eqn_end>\n");
  cursor(1, 3);
  EXPECT_EQ(EqnGetStyle(wp), EqnHashName(wp, "Math"));
  uint32_t flags = 0;
  WpTextAttrs a{};
  EqnResolveSelectedTextAttrs(wp, &flags, &a);
  EXPECT_TRUE(flags & WP_TM_ITALIC);  // equation text reports italic
  EXPECT_TRUE(a.textFlags & WP_TF_ITALIC);
  EXPECT_EQ(a.face, WpFontName(wp, "Times"));

  WpTextAttrs bold{};
  bold.textFlags = WP_TF_BOLD;
  cursor(1, 2);
  EqnSetStyle(wp, "Vector", &bold, WP_TM_BOLD);
  EXPECT_EQ(toks()[1].style, EqnHashName(wp, "Vector"));
  EXPECT_TRUE(eqnIsMathStyle(wp, toks()[2].style));
  cursor(1, 3);
  EXPECT_EQ(EqnGetStyle(wp), nullptr);  // mixed
  EqnResolveSelectedTextAttrs(wp, &flags, &a);
  EXPECT_EQ(flags, 0u);
  // Attributes applied to the selection agree afterwards.
  EqnApplyAttrs(wp, WP_TM_BOLD, &bold);
  cursor(2, 3);
  EqnResolveSelectedTextAttrs(wp, &flags, &a);
  EXPECT_TRUE(flags & WP_TM_BOLD);
  EXPECT_TRUE(a.textFlags & WP_TF_BOLD);
  // The bead's number renews, so the layout rebuilds the tree.
  const uint32_t before = eq()->beadNum;
  EqnApplyAttrs(wp, WP_TM_BOLD, &bold);
  EXPECT_NE(eq()->beadNum, before);
}

TEST_F(EqnTest, PileAlignmentOfTheCursorsPile) {
  readEquation("<eqn_begin>\n<tmpl symbol \"a\" >\n<eqn_end>\n");
  EXPECT_EQ(EqnGetPileAlignType(wp), -1);
  EqnInsertText(wp, "\nb");
  EXPECT_EQ(EqnGetPileAlignType(wp), 0);
  EXPECT_EQ(EqnSetPileAlignType(wp, EQN_ALIGN_RIGHT), EQN_ALIGN_RIGHT);
  EXPECT_EQ(toks()[0].type, uint32_t(EQN_ALIGN_RIGHT));
  EXPECT_EQ(EqnGetPileAlignType(wp), EQN_ALIGN_RIGHT);
  EXPECT_NE(saved().find("pileAlign:rightAlign"), std::string::npos);
}
