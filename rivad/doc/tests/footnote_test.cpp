// Fields, footnotes, header/footer names and frames on documents built through the
// model.
#include <gtest/gtest.h>

#include <cstring>

#include "editfixture.h"
#include "wpapp.h"
#include "wpapply.h"
#include "wpbead.h"
#include "wpfield.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpstyles.h"
#include "wppara.h"
#include "wpnotice.h"
#include "wpput.h"
#include "wpundo.h"

namespace {

// The tests place their beads at the start of the main flow, ahead of what the fixture's document
// already holds. Beads are addressed by index, so an insertion or split shifts the index of every
// bead behind it, and the tests work out positions again after each edit.
class FieldOpsTest : public EditTest {
protected:
  int at() const { return wp->flowStart + 1; }
};

TEST_F(FieldOpsTest, FootnoteBodiesAreNumberedAndFollowTheMainFlow) {
  const int t = at();
  addParagraph(t, "body text");
  // The names "1" and "2" expected below are counted up from this value, which stands at 2 after
  // the second insertion.
  wp->lastFootnoteNum = 0;
  wp->selStart = wp->selEnd = {t, 4};
  wp->undoRecording = true;
  WpInsertFootnote(wp, "footnote");
  EXPECT_EQ(lastUndoLabel(wp), "Insert Footnote");
  // Offset 4 splits "body text", so "body" stays at t and the field start takes t + 1.
  const int f1 = t + 1;
  ASSERT_EQ(WpClassOf(wp, f1), ED_FIELD_START);
  WpVerifyFootnoteBody(wp, f1);
  const int b1 = WpGetMatchingFootnoteBody(wp, f1);
  ASSERT_NE(b1, 0);
  // The body lies beyond flowEnd, outside the main flow, and the last step of the test relies on
  // that. b1 is an index and goes stale with the next insertion, so the later lookups start from
  // the field again.
  EXPECT_GT(b1, wp->flowEnd);
  EXPECT_STREQ(WpBead<EdNamedStartBead>(wp, b1)->name, "1");
  EXPECT_STREQ(WpBead<EdFieldStartBead>(wp, f1)->footnoteName, "1");
  EXPECT_EQ(WpBead<EdFieldStartBead>(wp, f1)->footnoteKind, 0);
  // The body begins with a "footnote_body" field and ends with its paragraph.
  EXPECT_EQ(WpClassOf(wp, b1 + 1), ED_FIELD_START);
  EXPECT_STREQ(EdBeadText(WpBead<EdTextBead>(wp, b1 + 2)), "footnote_body");
  // A second reference, at the document's end, gets "2" and kind 1.
  wp->selStart = wp->selEnd = {t, 0};
  // At offset 0 no text is left in front of the field, so the new field start takes t itself and
  // the first reference moves up behind it.
  WpInsertFootnote(wp, "footnote -endDoc");
  WpVerifyFootnoteBody(wp, t);
  EXPECT_STREQ(WpBead<EdFieldStartBead>(wp, t)->footnoteName, "2");
  EXPECT_EQ(WpBead<EdFieldStartBead>(wp, t)->footnoteKind, 1);
  EXPECT_NE(WpGetMatchingFootnoteBody(wp, t), 0);
  EXPECT_EQ(wp->lastFootnoteNum, 2);
  EXPECT_EQ(structureProblems(), "");
  // Outside the main flow nothing is inserted.
  const int beads = wp->numBeads;
  // The cursor now stands in the body of the second footnote, and the unchanged bead count shows
  // that the call put in neither a reference nor a body.
  wp->selStart = wp->selEnd = {WpGetMatchingFootnoteBody(wp, t) + 1, 0};
  WpInsertFootnote(wp, "footnote");
  EXPECT_EQ(wp->numBeads, beads);
}

TEST_F(FieldOpsTest, HeaderFooterNamesCount) {
  wp->lastHdrFtrNum = 4;
  char a[32], b[32];
  EdGenerateHdrFtrName(wp, a);
  EdGenerateHdrFtrName(wp, b);
  // A null buffer uses up no number: the counter goes from 4 to 5 and 6 with the two names and is
  // still 6 after this call.
  EdGenerateHdrFtrName(wp, nullptr);
  EXPECT_STREQ(a, "_KV_HF_5");
  EXPECT_STREQ(b, "_KV_HF_6");
  EXPECT_EQ(wp->lastHdrFtrNum, 6);
}

TEST_F(FieldOpsTest, InsertedFieldsTakeTheTypingAttributesAndEvaluate) {
  const int t = at();
  auto* bold = text("ab");
  bold->attrs->text.v.textFlags = WP_TF_BOLD;
  bold->attrs->text.textMask = WP_TM_BOLD;
  insert(t, {bold, bead(ED_PARAGRAPH)});
  wp->selStart = wp->selEnd = {t, 2};
  const int f = WpInsertField(wp, "date");
  // Offset 2 is the end of "ab", so nothing is split and the field start comes directly after the
  // bold text.
  ASSERT_EQ(f, t + 1);
  auto* field = WpBead<EdFieldStartBead>(wp, f);
  EXPECT_EQ(field->fieldType, 1);
  // The insertion evaluates the field itself, so the flag is already clear before either
  // evaluation function is called.
  EXPECT_EQ(field->fieldFlags & ED_FLD_OUTDATED, 0);
  const int placeholder = EdSearchForFieldSplit(wp, f) + 1;
  // The placeholder gave way to the date (style code 4, "MM/DD/YYYY").
  EXPECT_EQ(std::strlen(EdBeadText(WpBead<EdTextBead>(wp, placeholder))), 10u);
  EXPECT_TRUE(WpBead<EdTextBead>(wp, placeholder)->attrs->text.v.textFlags & WP_TF_BOLD);
  // The saved value is held apart from the text on display: its bead has an empty text mask, while
  // the bead in the document carries the bold taken over from "ab".
  ASSERT_NE(field->savedValue, nullptr);
  EXPECT_EQ(static_cast<EdTextBead*>(field->savedValue[0])->attrs->text.textMask, 0);
  // Out-of-date fields are brought up to date by both evaluations.
  for (bool all : {true, false}) {
    // The flag is raised on a copy that then replaces the bead. One bead goes in for one, so f
    // still names the field start afterwards.
    auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[f]));
    copy->fieldFlags |= ED_FLD_OUTDATED;
    edReplaceBead(wp, f, copy);
    // The cursor goes into the bead after the field start, inside the field, so that
    // WpEvalSelectedFields has this field to find.
    wp->selStart = wp->selEnd = {f + 1, 1};
    if (all)
      WpEvalAllFields(wp);
    else
      WpEvalSelectedFields(wp);
    EXPECT_EQ(WpBead<EdFieldStartBead>(wp, f)->fieldFlags & ED_FLD_OUTDATED, 0) << all;
  }
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(FieldOpsTest, FormattingAFrameWithNoneRemovesIt) {
  const int t = at();
  auto* p = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
  // In these tests type 2 marks a paragraph that is in a frame, and 0 is what a paragraph has when
  // no frame was ever set on it.
  p->attrs->frame.frameType = 2;
  p->attrs->frame.v.width = 1000;
  insert(t, {text("framed"), p});
  wp->selStart = wp->selEnd = {t, 1};
  WpSetFrameX(wp, 3, 1, 500);
  auto* fr = &WpBead<EdParagraphBead>(wp, t + 1)->attrs->frame;
  EXPECT_EQ(fr->frameType, 2);
  EXPECT_EQ(fr->v.xpos, 500);
  // The second argument of WpSetFrameX is found in bits 2 to 4 and the third in bits 5 and 6: 3
  // and 1 give 12 + 32 = 44, and 44 >> 2 is 11, whose low three bits are 3. The width set earlier
  // must survive the change.
  EXPECT_EQ((fr->v.frameBits >> 2) & 7, 3u);
  EXPECT_EQ((fr->v.frameBits >> 5) & 3, 1u);
  EXPECT_EQ(fr->v.width, 1000);
  EXPECT_TRUE(wp->frameSelected);
  wp->selStart = wp->selEnd = {t, 1};
  WpSetFrameWidth(wp, 2000);
  EXPECT_EQ(WpBead<EdParagraphBead>(wp, t + 1)->attrs->frame.v.width, 2000);
  // Setting a width also raises bit 11 of frameBits, besides storing the number.
  EXPECT_TRUE(WpBead<EdParagraphBead>(wp, t + 1)->attrs->frame.v.frameBits & (1u << 11));
  wp->selStart = wp->selEnd = {t, 1};
  // Null attributes take the frame away, but the type becomes 1 and not 0. A nonzero type
  // therefore does not mean that the paragraph is framed.
  WpFormatFrame(wp, nullptr);
  EXPECT_EQ(WpBead<EdParagraphBead>(wp, t + 1)->attrs->frame.frameType, 1);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(FieldOpsTest, FramingTextMakesItAParagraphOfItsOwn) {
  const int t = at();
  addParagraph(t, "abcdef");
  WpFrameAttrs v{};
  v.width = 3000;
  // The selection covers "cd". Cutting before and after it turns one paragraph of two beads into
  // three paragraphs of six beads, with the frame on the middle one only.
  wp->selStart = {t, 2};
  wp->selEnd = {t, 4};
  wp->undoRecording = true;
  WpInsertFrame(wp, &v);
  EXPECT_EQ(lastUndoLabel(wp), "Insert Frame");
  EXPECT_EQ(texts(t, t + 5), "ab|cd|ef");
  const int kinds[] = {ED_TEXT, ED_PARAGRAPH, ED_TEXT, ED_PARAGRAPH, ED_TEXT, ED_PARAGRAPH};
  // The classes are asserted first because frameType below reads the beads at t + 1, t + 3 and t +
  // 5 as paragraphs.
  for (int k = 0; k < 6; ++k) ASSERT_EQ(WpClassOf(wp, t + k), kinds[k]) << k;
  auto frameType = [&](int i) { return WpBead<EdParagraphBead>(wp, i)->attrs->frame.frameType; };
  EXPECT_EQ(frameType(t + 1), 0);
  EXPECT_EQ(frameType(t + 3), 2);
  EXPECT_EQ(WpBead<EdParagraphBead>(wp, t + 3)->attrs->frame.v.width, 3000);
  EXPECT_EQ(frameType(t + 5), 0);
  EXPECT_TRUE(wp->frameSelected);
  EXPECT_EQ(wp->selStart.bead, t + 2);
  // Without a selection a new empty paragraph before the cursor's is framed.
  wp->selStart = wp->selEnd = {t + 4, 1};
  // The cursor is inside "ef", yet the text is not split. The new paragraph takes t + 4, "ef"
  // moves to t + 5 and its own paragraph bead to t + 6, which stays unframed.
  WpInsertFrame(wp, &v);
  EXPECT_EQ(WpClassOf(wp, t + 4), ED_PARAGRAPH);
  EXPECT_EQ(frameType(t + 4), 2);
  EXPECT_EQ(frameType(t + 6), 0);
  EXPECT_EQ(texts(t + 4, t + 6), "ef");
  // No values: nothing.
  const int beads = wp->numBeads;
  // Null means something else here than for WpFormatFrame, which removes a frame when given null.
  WpInsertFrame(wp, nullptr);
  EXPECT_EQ(wp->numBeads, beads);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(FieldOpsTest, TypingAttributesGivenAtTheCursorReachANewField) {
  const int t = at();
  addParagraph(t, "plain");
  wp->selStart = wp->selEnd = {t, 0};
  WpTextAttrs italic{};
  italic.textFlags = WP_TF_ITALIC;
  WpApplyAttrs(wp, WP_TM_ITALIC, &italic);
  // One round starts with typing attributes that are not current, the other with attributes
  // declared current. The field must come out italic in both, and the insertion must not change
  // which of the two states holds.
  for (bool current : {false, true}) {
    wp->typingAttrsKnown = false;
    if (current) WpDontUpdateTypingAttrs(wp);
    EXPECT_EQ(WpAreTypingAttrsCurrent(wp), current);
    // The bead is read from the selection each time, since the first round's insertion has moved
    // the cursor.
    const int f = EdInsertField(wp, wp->selStart.bead, "date");
    const int placeholder = EdSearchForFieldSplit(wp, f) + 1;
    const WpTextGroup& g = WpBead<EdTextBead>(wp, placeholder)->attrs->text;
    EXPECT_TRUE(g.textMask & WP_TM_ITALIC);
    EXPECT_TRUE(g.v.textFlags & WP_TF_ITALIC);
    // The insertion made new beads and moved the cursor, yet typing attributes
    // that were the cursor's stay so.
    EXPECT_EQ(WpAreTypingAttrsCurrent(wp), current);
  }
  // Once the cursor moves they are not current any more.
  wp->selStart = wp->selEnd = {wp->selStart.bead, 2};
  EXPECT_FALSE(WpAreTypingAttrsCurrent(wp));
  // What was given for typing at the cursor wins over what the place gives.
  WpTextAttrs current{};
  // The mask starts at 0, so the italic bit can only come from the call, even though the
  // attributes were just found not to be current.
  uint32_t mask = 0;
  WpFieldTypingAttributesCurrent(wp, &current, &mask);
  EXPECT_TRUE(mask & WP_TM_ITALIC);
  EXPECT_TRUE(current.textFlags & WP_TF_ITALIC);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(FieldOpsTest, MacroFieldsRunFromTheSelectionOrTheCursor) {
  const int t = at();
  insert(t, {text("before"), fieldWith(16, {"macro", "Go"}), text("macro Go"), bead(ED_FIELD_SPLIT), text("v"),
             bead(ED_FIELD_END), text("after"), bead(ED_PARAGRAPH)});
  // The field runs from f to f + 4: start, code text at f + 1, split at f + 2, value "v" at f + 3
  // and end. "after" is at f + 5, so the last case selects only text behind the field.
  const int f = t + 1;
  struct Case {
    const char* what;
    WpLoc start, end;
    int ran;
  } cases[] = {
      {"cursor in the value", {f + 3, 0}, {f + 3, 0}, 1},
      {"cursor outside", {t, 1}, {t, 1}, 0},
      {"selection over the field", {t, 1}, {f + 5, 2}, 1},
      {"selection without one", {f + 5, 1}, {f + 5, 3}, 0},
  };
  auto* security = WpMacroSecurityForbiddenHook;
  WpMacroSecurityForbiddenHook = [](const char*) { return 0; };
  for (const Case& c : cases) {
    // Without this the run counted for one case would still be there in the next, and "cursor
    // outside" would see 1 instead of 0.
    WpForgetEditEffects(wp);
    wp->selStart = c.start;
    wp->selEnd = c.end;
    EXPECT_EQ(WpExecuteMacroField(wp), c.ran) << c.what;
    EXPECT_EQ(WpEditEffectsOf(wp).macroFieldsRun, c.ran) << c.what;
    if (c.ran) {
      EXPECT_EQ(WpEditEffectsOf(wp).lastMacroField, f) << c.what;
    }
  }
  WpMacroSecurityForbiddenHook = security;
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(FieldOpsTest, FramingAWholeHeaderKeepsAParagraphOutsideTheFrame) {
  // The style has to be in the document because the paragraph added outside the frame is expected
  // to carry it.
  auto* hf = style("HdrFtr", "Normal");
  WpInsertStyle(wp, hf, nullptr, false, false);
  const int h = wp->flowEnd + 1;
  auto* start = static_cast<EdNamedStartBead*>(bead(ED_HDRFTR_START));
  std::snprintf(start->name, sizeof start->name, "_KV_HF_1");
  insert(h, {start, text("page"), bead(ED_PARAGRAPH), bead(ED_HDRFTR_END)});
  // The selection takes in all of the header's content, from the start of "page" to behind its
  // paragraph bead. With everything framed, one more paragraph bead must appear at h + 3, which
  // pushes the end bead to h + 4.
  wp->selStart = {h + 1, 0};
  wp->selEnd = {h + 2, 1};
  WpFrameAttrs v{};
  v.width = 2000;
  wp->undoRecording = true;
  WpInsertFrame(wp, &v);
  ASSERT_EQ(WpClassOf(wp, h + 3), ED_PARAGRAPH);
  EXPECT_EQ(WpClassOf(wp, h + 4), ED_HDRFTR_END);
  EXPECT_EQ(WpBead<EdParagraphBead>(wp, h + 2)->attrs->frame.frameType, 2);
  EXPECT_EQ(WpBead<EdParagraphBead>(wp, h + 3)->attrs->frame.frameType, 0);
  EXPECT_STREQ(WpBead<EdParagraphBead>(wp, h + 3)->attrs->styleName, "HdrFtr");
  EXPECT_EQ(lastUndoLabel(wp), "Insert Frame");
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(FieldOpsTest, FramesGetABorderWhenTheProfileAsks) {
  struct Case {
    const char* what;
    int profile;
    uint32_t ownBorder;  // the paragraph's border mask before
    // A value of 0xF stands for a border added on four sides. A paragraph that already has a
    // border of its own keeps just that one, even with the profile set.
    uint32_t after;
  } cases[] = {
      {"profile unset", 0, 0, 0},
      {"unbordered paragraph", 1, 0, 0xF},
      {"paragraph with a top border", 1, 1u << WP_BORDER_TOP, 1u << WP_BORDER_TOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UPSetNumVal(7357, c.profile);
    const int t = at();
    auto* p = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
    p->attrs->border.borderMask = c.ownBorder;
    // Width 3 differs from the 14 of an added border, so an overwritten top line would show.
    p->attrs->border.v.lines[WP_BORDER_TOP].width = c.ownBorder ? 3 : 0;
    insert(t, {text("boxed"), p});
    wp->selStart = {t, 0};
    // Ending behind the paragraph bead selects the whole paragraph, so nothing is split and the
    // paragraph is still at t + 1.
    wp->selEnd = {t + 1, 1};
    WpFrameAttrs v{};
    WpInsertFrame(wp, &v);
    const WpBorderGroup& g = WpBead<EdParagraphBead>(wp, t + 1)->attrs->border;
    EXPECT_EQ(WpBead<EdParagraphBead>(wp, t + 1)->attrs->frame.frameType, 2);
    EXPECT_EQ(g.borderMask, c.after);
    for (int k : {WP_BORDER_LEFT, WP_BORDER_RIGHT, WP_BORDER_TOP, WP_BORDER_BOTTOM}) {
      if (c.after == 0xF) {
        EXPECT_EQ(g.v.lines[k].width, 14) << k;
        EXPECT_STREQ(g.v.lines[k].color, "Black") << k;
        EXPECT_EQ(g.v.lines[k].lineFlags, 0) << k;
      }
    }
    if (c.ownBorder) {
      EXPECT_EQ(g.v.lines[WP_BORDER_TOP].width, 3);
    }
    EXPECT_EQ(structureProblems(), "");
    // Removing the text and its paragraph lets the next case start from the same document.
    edDeleteSomeBeads(wp, t, 2);
  }
  // The setting is made without reference to wp and would outlast this document, so it goes back
  // to 0 for the tests that follow.
  UPSetNumVal(7357, 0);
}

}  // namespace
