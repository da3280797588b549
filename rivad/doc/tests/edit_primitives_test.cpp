// The edit primitives: splitting text beads, copying and moving ranges, table ids
// across material put between rows, dependent fields and action items, and the
// undo records each primitive leaves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "editfixture.h"
#include "wpassert.h"
#include "wpbead.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpundo.h"
#include "wpvars.h"

namespace {

const char* textOf(WPX* wp, int i) { return EdBeadText(WpBead<EdTextBead>(wp, i)); }

}  // namespace

TEST_F(EditTest, SplittingATextBeadMakesTwoNewBeadsAndMovesReferences) {
  int at = wp->flowStart + 1;
  insert(at, {text("hello")});
  uint32_t oldNum = wp->beads[at]->beadNum;
  wp->selStart = {at, 1};
  wp->selEnd = {at, 4};
  WpAddNamedMark(wp, "m", at, 2);
  WpLoc loc{at, 2};
  edSplitBead(wp, &loc);
  EXPECT_STREQ(textOf(wp, at), "he");
  EXPECT_STREQ(textOf(wp, at + 1), "llo");
  EXPECT_GT(wp->beads[at]->beadNum, oldNum);
  EXPECT_GT(wp->beads[at + 1]->beadNum, oldNum);
  EXPECT_EQ(wp->beads[at]->beadNum == wp->beads[at + 1]->beadNum, false);
  EXPECT_EQ(static_cast<EdTextBead*>(wp->beads[at])->attrs,
            static_cast<EdTextBead*>(wp->beads[at + 1])->attrs);
  EXPECT_EQ(loc.bead, at + 1);
  EXPECT_EQ(loc.offset, 0);
  // References before the cut stay in the head, the others follow the tail.
  EXPECT_EQ(wp->selStart.bead, at);
  EXPECT_EQ(wp->selStart.offset, 1);
  EXPECT_EQ(wp->selEnd.bead, at + 1);
  EXPECT_EQ(wp->selEnd.offset, 2);
  EXPECT_EQ(WpGetNamedMark(wp, "m")->loc.bead, at + 1);
  EXPECT_EQ(WpGetNamedMark(wp, "m")->loc.offset, 0);
  EXPECT_EQ(structureProblems(), "");

  // At a bead boundary nothing is split; an equation is stepped over.
  int before = wp->numBeads;
  for (WpLoc l : {WpLoc{at, 0}, WpLoc{at, 2}}) {
    edSplitBead(wp, &l);
    EXPECT_EQ(wp->numBeads, before);
  }
  insert(at, {bead(ED_EQUATION)});
  WpBead<EdEquationBead>(wp, at)->numToks = 3;
  wp->eqnMode = true;
  WpLoc inEqn{at, 1};
  edSplitBead(wp, &inEqn);
  wp->eqnMode = false;
  EXPECT_EQ(inEqn.bead, at + 1);
  EXPECT_EQ(inEqn.offset, 0);
  EXPECT_EQ(WpClassOf(wp, at), ED_EQUATION);
}

TEST_F(EditTest, WholeBeadRangesCoverExactlyTheRangedText) {
  struct Case {
    WpLoc start, end;  // bead relative to the first of "abcd", "efgh"
    const char* covered;
  } cases[] = {
      {{0, 1}, {0, 3}, "bc"},     // inside one bead
      {{0, 1}, {0, 4}, "bcd"},    // to the bead's end
      {{0, 2}, {1, 2}, "cd|ef"},  // across beads
      {{0, 0}, {1, 4}, "abcd|efgh"},
      {{1, 0}, {1, 1}, "e"},
      {{0, 3}, {1, 0}, "d"},      // ending at the start of the next bead
  };
  int at = wp->flowStart + 1;
  for (const Case& c : cases) {
    insert(at, {text("abcd"), text("efgh")});
    WpRange r{{at + c.start.bead, c.start.offset}, {at + c.end.bead, c.end.offset}};
    edSplitStartAndEndBeads(wp, &r);
    EXPECT_EQ(r.start.offset, 0) << c.covered;
    EXPECT_EQ(r.end.offset, edBeadEnd(wp, r.end.bead)) << c.covered;
    EXPECT_EQ(texts(r.start.bead, r.end.bead), c.covered);
    int para = EdSearchForBeadType(wp, at, ED_PARAGRAPH);
    std::string all = texts(at, para);
    all.erase(std::remove(all.begin(), all.end(), '|'), all.end());
    EXPECT_EQ(all, "abcdefgh") << c.covered;
    EXPECT_EQ(structureProblems(), "") << c.covered;
    edDeleteSomeBeads(wp, at, para - at);
  }
}

TEST_F(EditTest, CopyAndMoveOfARange) {
  int at = wp->flowStart + 1;
  insert(at, {text("one"), text("two"), text("three")});
  // Copy "ne|tw" to the start of "three".
  WpRange result;
  WpCopyBeads(wp, {{at, 1}, {at + 1, 2}}, false, {at + 2, 0}, &result);
  EXPECT_EQ(flowTexts(), "one|two|ne|tw|three");
  EXPECT_EQ(texts(result.start.bead, result.end.bead), "ne|tw");
  EXPECT_EQ(result.start.offset, 0);
  EXPECT_EQ(structureProblems(), "");

  // Move "tw" (the copy) into the middle of "one": the source goes.
  WpRange moved;
  WpCopyBeads(wp, {{at + 3, 0}, {at + 3, 2}}, true, {at, 2}, &moved);
  EXPECT_EQ(flowTexts(), "on|tw|e|two|ne|three");
  EXPECT_EQ(texts(moved.start.bead, moved.end.bead), "tw");
  EXPECT_EQ(WpGetNamedMark(wp, "$$CopyBeads$$"), nullptr);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(EditTest, MaterialBetweenRowsSplitsTheTableAndItsRemovalJoinsIt) {
  int at = insert(wp->flowStart + 1, row({"a"}));
  int second = insert(at, row({"b"}));
  uint32_t id = WpBead<EdRowStartBead>(wp, wp->flowStart + 1)->tableId;
  ASSERT_EQ(WpBead<EdRowStartBead>(wp, at)->tableId, id);
  (void)second;
  addParagraph(at, "between");
  int secondRow = at + 2;
  ASSERT_EQ(WpClassOf(wp, secondRow), ED_ROW_START);
  uint32_t split = WpBead<EdRowStartBead>(wp, secondRow)->tableId;
  EXPECT_NE(split, id);
  EXPECT_EQ(structureProblems(), "");
  edDeleteSomeBeads(wp, at, 2);
  EXPECT_EQ(WpBead<EdRowStartBead>(wp, at)->tableId, id);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(EditTest, PrimitivesLogTheirUndoRecords) {
  int at = wp->flowStart + 1;
  wp->undoRecording = true;
  WpUndoStart(wp, "Edit");
  insert(at, {text("a"), text("b"), text("c")});
  edInsertBead(wp, at, text("z"));
  edReplaceBead(wp, at, text("y"));
  edDeleteSomeBeads(wp, at + 1, 2);
  edDeleteBead(wp, at);
  WpUndoEnd(wp, "Edit");
  wp->undoRecording = false;
  struct Rec {
    uint32_t kind;
    int index, n;
  } expected[] = {  // oldest first
      {WP_UNDO_STEP_START, 0, 1}, {WP_UNDO_INSERT, at, 3}, {WP_UNDO_INSERT, at, 1},
      {WP_UNDO_CHANGE, at, 1},    {WP_UNDO_DELETE, at + 1, 2}, {WP_UNDO_DELETE, at, 1},
      {WP_UNDO_STEP_END, 0, 1}};
  std::vector<UndoEntry> log = undoEntries(wp);
  ASSERT_EQ(log.size(), std::size(expected));
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].kind, expected[i].kind) << i;
    EXPECT_EQ(log[i].index, expected[i].index) << i;
    EXPECT_EQ(log[i].n, expected[i].n) << i;
  }
  EXPECT_EQ(flowTexts(), "c");
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(EditTest, EditsInAFieldMethodMarkTheFieldAndQueueItsSeries) {
  int at = wp->flowStart + 1;
  EdFieldStartBead* f = field(3);
  std::strcpy(f->seriesName, "fig");
  insert(at, {f, text("method"), bead(ED_FIELD_SPLIT), text("value"), bead(ED_FIELD_END)});
  WpBead<EdFieldStartBead>(wp, at)->fieldFlags = 0;
  wp->fieldsNeedEval = false;
  WpClearActionItems(wp);
  // The host's developer log hears of every field marked.
  char log[] = "/tmp/wpfieldlogXXXXXX";
  close(mkstemp(log));
  setenv("KVLOG", log, 1);

  // An edit of the value leaves the field alone.
  edReplaceBead(wp, at + 3, text("other"));
  EXPECT_FALSE(WpBead<EdFieldStartBead>(wp, at)->fieldFlags & ED_FLD_OUTDATED);
  EXPECT_FALSE(wp->fieldsNeedEval);
  EXPECT_EQ(readFile(log), "");

  // An edit of the method marks it and renumbers its series.
  edReplaceBead(wp, at + 1, text("changed"));
  EXPECT_TRUE(WpBead<EdFieldStartBead>(wp, at)->fieldFlags & ED_FLD_OUTDATED);
  EXPECT_TRUE(wp->fieldsNeedEval);
  EXPECT_EQ(readFile(log), "wpFieldNeedsEvaluation: bead " + std::to_string(at) + "\n");
  unsetenv("KVLOG");
  unlink(log);
  const auto& items = WpPendingActionItems(wp);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, WP_ACT_SERIES);
  EXPECT_EQ(items[0].name, "fig");
  EXPECT_EQ(items[0].index, at);
}

// The first edit of a field's value keeps the value as it was in the field, so
// that evaluating the field again can keep the edit; later edits leave it.
TEST_F(EditTest, ValueEditsPreserveTheFieldsValueOnce) {
  int at = wp->flowStart + 1;
  insert(at, {field(7), text("m"), bead(ED_FIELD_SPLIT), text("v1"), text("v2"), bead(ED_FIELD_END)});
  auto savedTexts = [&] {
    std::string out;
    EdBead** v = WpBead<EdFieldStartBead>(wp, at)->savedValue;
    for (int k = 0; v && v[k]; ++k) out += std::string(k ? "|" : "") + EdBeadText(static_cast<EdTextBead*>(v[k]));
    return out;
  };
  edReplaceBead(wp, at + 1, text("method"));
  EXPECT_EQ(WpBead<EdFieldStartBead>(wp, at)->savedValue, nullptr);
  wp->undoRecording = true;
  edReplaceBead(wp, at + 4, text("edited"));
  wp->undoRecording = false;
  EXPECT_EQ(savedTexts(), "v1|v2");
  std::vector<std::string> labels;
  for (const UndoEntry& r : undoEntries(wp))
    if (r.kind == WP_UNDO_STEP_START) labels.push_back(r.label);
  EXPECT_EQ(labels, std::vector<std::string>{"Preserve Field Attrs"});
  edReplaceBead(wp, at + 3, text("again"));
  EXPECT_EQ(savedTexts(), "v1|v2");
  EXPECT_EQ(flowTexts(), "method|again|edited");
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(EditTest, InsertedMaterialQueuesItsActionItemsOnceEach) {
  int at = wp->flowStart + 1;
  WpClearActionItems(wp);
  EdFieldStartBead* early = field(3);
  std::strcpy(early->seriesName, "s");
  EdFieldStartBead* late = field(3);
  std::strcpy(late->seriesName, "s");
  insert(at, {early, bead(ED_FIELD_SPLIT), bead(ED_FIELD_END), late, bead(ED_FIELD_SPLIT),
              bead(ED_FIELD_END), bead(ED_PARAGRAPH), bead(ED_SECTION)});
  // Both fields name one series: one item, at the earlier field.
  std::vector<std::pair<int, int>> got;
  for (const WpActionItem& i : WpPendingActionItems(wp)) got.push_back({i.kind, i.index});
  std::vector<std::pair<int, int>> want{{WP_ACT_SERIES, at}, {WP_ACT_SECTION, at + 7}};
  EXPECT_EQ(got, want);
  // A marker alone queues nothing; a series item before the main flow is dropped.
  WpClearActionItems(wp);
  insert(at, {bead(ED_MARKER)});
  WpAddActionListItem(wp, {WP_ACT_SERIES, "s", 0, 2});
  EXPECT_TRUE(WpPendingActionItems(wp).empty());
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(EditTest, ChangedObjectsOutdateTheFieldsThatShowThem) {
  int obj = wp->numBeads - 1;
  auto* o = static_cast<EdObjectBead*>(bead(ED_OBJECT));
  std::strcpy(o->name, "chart1");
  edInsertBead(wp, obj, o);
  int at = wp->flowStart + 1;
  insert(at, {fieldWith(7, {"inset", "chart1"}), bead(ED_FIELD_SPLIT), bead(ED_FIELD_END),
              fieldWith(7, {"inset", "other"}), bead(ED_FIELD_SPLIT), bead(ED_FIELD_END)});
  for (int i : {at, at + 3}) WpBead<EdFieldStartBead>(wp, i)->fieldFlags = 0;
  int objAt = EdSearchForBeadType(wp, 1, ED_OBJECT);
  edReplaceBead(wp, objAt, edCopyBead(wp, wp->beads[objAt]));
  EXPECT_TRUE(WpBead<EdFieldStartBead>(wp, at)->fieldFlags & ED_FLD_OUTDATED);
  EXPECT_FALSE(WpBead<EdFieldStartBead>(wp, at + 3)->fieldFlags & ED_FLD_OUTDATED);
  EXPECT_EQ(WpPendingActionItems(wp).back().kind, WP_ACT_OBJECT);
  EXPECT_EQ(WpPendingActionItems(wp).back().name, "chart1");
}

TEST_F(EditTest, ArrayEditsShowTheBusyCursor) {
  int at = wp->flowStart + 1;
  insert(at, {text("a"), text("b")});
  EXPECT_EQ(WpEditEffectsOf(wp).busyCursor, 1);
  edDeleteBead(wp, at);
  EXPECT_EQ(WpEditEffectsOf(wp).busyCursor, 1);
  edDeleteSomeBeads(wp, at, 1);
  EXPECT_EQ(WpEditEffectsOf(wp).busyCursor, 2);
  edDeleteSomeBeads(wp, at, 0);
  EXPECT_EQ(WpEditEffectsOf(wp).busyCursor, 2);
}

TEST_F(EditTest, InsertingCopiesOfDocumentBeads) {
  int at = wp->flowStart + 1;
  insert(at, {text("a"), text("b")});
  EdInsertBeads(wp, at + 2, 2, at);
  EXPECT_EQ(flowTexts(), "a|b|a|b");
  EXPECT_NE(wp->beads[at], wp->beads[at + 2]);
  EXPECT_EQ(structureProblems(), "");
}

// Moving the end of the flow's last paragraph away, or copying text behind the
// last PARAGRAPH, leaves every paragraph ended by a PARAGRAPH with the attributes
// it had.
TEST_F(EditTest, MovesAndCopiesKeepTheLastParagraphsEnd) {
  int first = wp->flowStart + 1;
  int second = addParagraph(first, "first");
  addParagraph(second, "second", "Heading");
  const char* heading = WpBead<EdParagraphBead>(wp, second + 1)->attrs->styleName;
  // The empty paragraph of the new document goes, so the styled one is last.
  edDeleteBead(wp, second + 2);
  ASSERT_EQ(WpClassOf(wp, second + 2), ED_SECTION);
  wp->selStart = wp->selEnd = {second, 4};
  WpRange moved;
  WpCopyBeads(wp, {{second, 3}, {second + 1, 1}}, true, {first, 0}, &moved);
  EXPECT_EQ(flowTexts(), "ond|first|sec");
  EXPECT_EQ(structureProblems(), "");
  std::vector<int> classes;
  for (int i = wp->flowStart + 1; i < wp->flowEnd; ++i) classes.push_back(WpClassOf(wp, i));
  EXPECT_EQ(classes, (std::vector<int>{ED_TEXT, ED_PARAGRAPH, ED_TEXT, ED_PARAGRAPH, ED_TEXT, ED_PARAGRAPH,
                                       ED_SECTION}));
  // The paragraph left behind keeps the moved paragraph's style; so does the copy.
  EXPECT_EQ(WpBead<EdParagraphBead>(wp, wp->flowEnd - 2)->attrs->styleName, heading);
  EXPECT_EQ(WpBead<EdParagraphBead>(wp, wp->flowStart + 2)->attrs->styleName, heading);
  EXPECT_EQ(texts(moved.start.bead, moved.end.bead), "ond");
  // The cursor that stood in the moved text stands where it was taken from.
  EXPECT_EQ(wp->selStart.bead, wp->flowEnd - 2);
  EXPECT_EQ(wp->selStart.offset, 0);

  // Text copied behind the last PARAGRAPH gets a paragraph of its own.
  WpRange copied;
  WpCopyBeads(wp, {{wp->flowStart + 1, 0}, {wp->flowStart + 1, 2}}, false, {wp->flowEnd - 1, 0}, &copied);
  EXPECT_EQ(flowTexts(), "ond|first|sec|on");
  EXPECT_EQ(texts(copied.start.bead, copied.end.bead), "on");
  EXPECT_EQ(WpClassOf(wp, copied.end.bead + 1), ED_PARAGRAPH);
  EXPECT_EQ(WpClassOf(wp, copied.end.bead + 2), ED_SECTION);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(EditTest, CursorsMoveToWhereTheyCanStand) {
  int at = wp->flowStart + 1;
  insert(at, {text("ab"), field(1), text("method"), bead(ED_FIELD_SPLIT), text("value"), bead(ED_FIELD_END)});
  struct Case {
    const char* what;
    bool methodsShown;
    WpLoc from, to;
  } cases[] = {
      {"in the text", false, {at, 1}, {at, 1}},
      {"at a text's end", false, {at, 2}, {at + 1, 0}},
      {"in a hidden method", false, {at + 2, 3}, {at + 3, 0}},
      {"in a shown method", true, {at + 2, 3}, {at + 2, 3}},
      {"in a hidden value", true, {at + 4, 1}, {at + 5, 0}},
      {"in the style section", false, {2, 0}, {wp->flowStart + 1, 0}},
      // Never past the last paragraph mark: in front of it, not of the last section.
      {"at the flow's end", false, {wp->flowEnd, 0}, {wp->flowEnd - 2, 0}},
      {"on the last section", false, {wp->flowEnd - 1, 0}, {wp->flowEnd - 2, 0}},
  };
  for (const Case& c : cases) {
    wp->showFieldMethods = c.methodsShown;
    wp->selStart = wp->selEnd = c.from;
    WpLegalizeCursor(wp);
    EXPECT_EQ(wp->selStart.bead, c.to.bead) << c.what;
    EXPECT_EQ(wp->selStart.offset, c.to.offset) << c.what;
    EXPECT_EQ(wp->selEnd.bead, c.to.bead) << c.what;
  }
  wp->showFieldMethods = false;
  WpLoc outside{wp->numBeads, 0};
  EXPECT_THROW(WpLegalizeLoc(wp, &outside), WpAssertion);
}

TEST_F(EditTest, CustomShadedCellsGetTheirPictureMade) {
  std::vector<EdBead*> r = row({"plain", "shaded"});
  auto* shaded = static_cast<EdCellEndBead*>(r[4]);
  shaded->attrs->border.v.shadingStyle = 22;
  shaded->attrs->border.v.fillName = WpTagName(wp, "dots");
  const WpEditEffects& fx = WpEditEffectsOf(wp);
  int before = fx.graphicsHandles;
  insert(wp->flowStart + 1, r);
  EXPECT_EQ(fx.graphicsHandles, before + 1);
  EXPECT_TRUE(WpCellHasCustomShading(wp, wp->flowStart + 5));
  EXPECT_FALSE(WpCellHasCustomShading(wp, wp->flowStart + 3));
}

TEST_F(EditTest, TheEmulationVariableSwitchesTheOlderLineBreaking) {
  auto set = [&](int v) {
    KelData value = KvMakeIntData(v);
    WpSetDocVar(wp, "Emulate21@", value);
    KvFreeData(value);
  };
  set(1);
  EXPECT_TRUE(wp->emulate21);
  EXPECT_EQ(wp->dirtyFirst, 1);
  EXPECT_EQ(wp->dirtyLast, wp->numBeads - 1);
  set(0);
  EXPECT_FALSE(wp->emulate21);
  set(1);
  EXPECT_EQ(WpDeleteDocVar(wp, "Emulate21@"), 1);
  EXPECT_FALSE(wp->emulate21);
}
