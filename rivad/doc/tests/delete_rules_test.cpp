// Deletion under the protection rules: bodies and cells keep their last paragraph
// mark, a protected framed mark loses its frame, locked cells keep their text in
// form mode, marks follow a cut inside a text bead, and emptied flows and headers
// are repaired.
#include <string>
#include <vector>

#include "editfixture.h"
#include "wpbead.h"
#include "wpdelete.h"
#include "wpmarks.h"
#include "wpput.h"
#include "wpnotice.h"
#include "wptop.h"
#include "wpundo.h"

namespace {

class DeleteTest : public EditTest {
protected:
  // "first" and "last" as the flow's only paragraphs: their text beads.
  void twoParagraphs(bool framedLast = false) {
    first = wp->flowStart + 1;
    addParagraph(first, "first");
    last = first + 2;
    addParagraph(last, "last");
    if (framedLast) {
      auto* p = static_cast<EdParagraphBead*>(edCopyBead(wp, wp->beads[last + 1]));
      p->attrs->frame.frameType = 2;
      p->attrs->frame.v.width = 3000;
      edReplaceBead(wp, last + 1, p);
    }
    edDeleteBead(wp, last + 2);  // the skeleton's empty paragraph
  }
  // A row of cells, each "text" + PARAGRAPH + CELL_END with the given flags.
  int cellRow(int at, std::vector<std::string> cells, std::vector<uint8_t> flags = {}) {
    std::vector<EdBead*> beads{bead(ED_ROW_START)};
    for (size_t i = 0; i < cells.size(); ++i) {
      beads.push_back(text(cells[i].c_str()));
      beads.push_back(bead(ED_PARAGRAPH));
      auto* ce = static_cast<EdCellEndBead*>(bead(ED_CELL_END));
      if (i < flags.size()) ce->cellFlags = flags[i];
      if (i + 1 == cells.size()) ce->cellFlags |= ED_CELL_LASTINROW;
      beads.push_back(ce);
    }
    return insert(at, beads);
  }
  std::vector<int> flowClasses() {
    std::vector<int> out;
    for (int i = wp->flowStart + 1; i < wp->flowEnd; ++i) out.push_back(WpClassOf(wp, i));
    return out;
  }
  void select(WpLoc a, WpLoc b) {
    wp->selStart = a;
    wp->selEnd = b;
  }
  int first = 0, last = 0;
};

constexpr int T = ED_TEXT, P = ED_PARAGRAPH, S = ED_SECTION;

TEST_F(DeleteTest, TheMainFlowKeepsItsLastParagraphMark) {
  struct Case {
    const char* what;
    bool framed;
    int from;  // offset in "last"; -1: select all
    const char* texts;
    std::vector<int> classes;
  } cases[] = {
      {"middle of the last paragraph through its mark", false, 2, "first|la", {T, P, T, P, S}},
      {"the whole last paragraph from its start", false, 0, "first", {T, P, S}},
      {"a framed mark that is kept loses its frame", true, 2, "first|la", {T, P, T, P, S}},
      {"everything", false, -1, "", {P, S}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    twoParagraphs(c.framed);
    if (c.from < 0) WpSelectAll(wp);
    else select({last, c.from}, {last + 1, 1});
    WpDelete(wp);
    EXPECT_EQ(flowTexts(), c.texts);
    EXPECT_EQ(flowClasses(), c.classes);
    int mark = wp->flowEnd - 2;
    ASSERT_EQ(WpClassOf(wp, mark), ED_PARAGRAPH);
    EXPECT_EQ(WpBead<EdParagraphBead>(wp, mark)->attrs->frame.frameType, 0);
    EXPECT_EQ(structureProblems(), "");
    // Back to the skeleton for the next case.
    EdDelete(wp, WpRange{{wp->flowStart + 1, 0}, {wp->flowEnd - 1, 1}});
  }
}

TEST_F(DeleteTest, ACellKeepsItsLastParagraphMark) {
  int at = wp->flowStart + 1;
  cellRow(at, {"abc", "de"});
  select({at + 1, 1}, {at + 2, 1});  // from inside "abc" through the cell's mark
  WpDelete(wp);
  EXPECT_EQ(flowTexts(), "a|de");
  EXPECT_EQ(WpClassOf(wp, at + 2), ED_PARAGRAPH);
  EXPECT_EQ(WpClassOf(wp, at + 3), ED_CELL_END);
  EXPECT_EQ(structureProblems(), "");
}

// A cell emptied from its first bead keeps its mark; after a mark in the cell the
// last paragraph goes whole.
TEST_F(DeleteTest, ACellEmptiedFromItsStartKeepsItsMark) {
  int at = wp->flowStart + 1;
  cellRow(at, {"abc", "de"});
  WpRange r{{at + 1, 0}, {at + 2, 1}};
  EdLegalDelete(wp, &r);
  EXPECT_EQ(flowTexts(), "de");
  EXPECT_EQ(WpClassOf(wp, at + 1), ED_PARAGRAPH);
  EXPECT_EQ(WpClassOf(wp, at + 2), ED_CELL_END);
  edInsertBead(wp, at + 1, bead(ED_PARAGRAPH));
  edInsertBead(wp, at + 2, text("x"));
  r = {{at + 2, 0}, {at + 3, 1}};  // "x" and the cell's last mark, after the first mark
  EdLegalDelete(wp, &r);
  EXPECT_EQ(WpClassOf(wp, at + 1), ED_PARAGRAPH);
  EXPECT_EQ(WpClassOf(wp, at + 2), ED_CELL_END);
  EXPECT_EQ(structureProblems(), "");
}

// The cell's mark inside a field that the range begins before: the field gives
// way to its value, as an undo step of its own, and the mark stays.
TEST_F(DeleteTest, ACellsMarkInAFieldValueUnfieldsTheField) {
  int at = wp->flowStart + 1;
  auto* ce = static_cast<EdCellEndBead*>(bead(ED_CELL_END));
  ce->cellFlags = ED_CELL_LASTINROW;
  insert(at, {bead(ED_ROW_START), text("ab"), field(7), text("m"), bead(ED_FIELD_SPLIT), text("val"),
              bead(ED_PARAGRAPH), bead(ED_FIELD_END), ce});
  WpUndoActivate(wp, true);
  const std::string before = dump();
  select({at + 1, 1}, {at + 7, 1});  // from inside "ab" through the FIELD_END
  WpDelete(wp);
  EXPECT_EQ(flowTexts(), "a");
  EXPECT_EQ(WpClassOf(wp, at + 2), ED_PARAGRAPH);
  EXPECT_EQ(WpClassOf(wp, at + 3), ED_CELL_END);
  EXPECT_EQ(EdFieldLevel(wp->beads[at + 2]), 0);
  EXPECT_EQ(structureProblems(), "");
  EXPECT_EQ(WpUndo(wp), 0);
  EXPECT_EQ(dump(), before);
}

TEST_F(DeleteTest, FormModeEmptiesTheCellsOfARowButTheLockedOne) {
  int at = wp->flowStart + 1;
  int after = cellRow(at, {"kept", "gone", "also"}, {ED_CELL_LOCKED, 0, 0});
  wp->formMode = true;
  select({at, 0}, {after - 1, 1});
  WpDelete(wp);
  EXPECT_EQ(flowTexts(), "kept");
  EXPECT_EQ(structureProblems(), "");
}

// An editable field inside the selection goes whole; one that is not keeps its
// method and value, and the text after it still goes; from inside an editable
// field's value only the value goes.
TEST_F(DeleteTest, FormModeKeepsFieldsThatAreNotEditable) {
  struct Case {
    bool editable;
    int from;  // the bead the selection starts on, from the text before the field
    const char* texts;
  } cases[] = {{true, 0, ""}, {true, 1, "a"}, {false, 0, "m|v"}, {false, 1, "a|m|v"}, {true, 4, "a|m"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.editable ? " editable" : " not editable"));
    int at = wp->flowStart + 1;
    EdFieldStartBead* f = field(7);
    insert(at, {text("a"), f, text("m"), bead(ED_FIELD_SPLIT), text("v"), bead(ED_FIELD_END), text("b")});
    auto* fs = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[at + 1]));
    fs->fieldFlags = c.editable ? ED_FLD_EDITABLE : 0;
    edReplaceBead(wp, at + 1, fs);
    wp->formMode = true;
    select({at + c.from, 0}, {at + 6, 1});
    WpDelete(wp);
    EXPECT_EQ(flowTexts(), c.texts);
    EXPECT_EQ(structureProblems(), "");
    wp->formMode = false;
    EdDelete(wp, WpRange{{wp->flowStart + 1, 0}, {wp->flowEnd - 1, 1}});
  }
}

TEST_F(DeleteTest, MarksFollowACutInsideATextBead) {
  int at = wp->flowStart + 1;
  addParagraph(at, "abcdefgh");
  WpAddNamedMark(wp, "after", at, 6);
  WpAddNamedMark(wp, "inside", at, 3);
  WpAddNamedMark(wp, "before", at, 1);
  EdDelete(wp, WpRange{{at, 2}, {at, 5}});
  EXPECT_EQ(texts(at, at), "abfgh");
  EXPECT_EQ(WpGetNamedMark(wp, "after")->loc.offset, 3);
  EXPECT_EQ(WpGetNamedMark(wp, "inside")->loc.offset, 2);
  EXPECT_EQ(WpGetNamedMark(wp, "before")->loc.offset, 1);
  WpDeleteAllNamedMarks(wp);
}

TEST_F(DeleteTest, EmptiedFlowsAndHeadersAreRepaired) {
  // The main flow's every bead: a fresh paragraph and section come back.
  EdDelete(wp, WpRange{{wp->flowStart + 1, 0}, {wp->flowEnd - 1, 1}});
  EXPECT_EQ(flowClasses(), (std::vector<int>{P, S}));
  // A header's only paragraph: a new one goes in front of its end.
  auto* h = static_cast<EdNamedStartBead*>(bead(ED_HDRFTR_START));
  std::strcpy(h->name, "_KV_HF_1");
  int hs = wp->flowEnd + 1;
  insert(hs, {h, text("head"), bead(ED_PARAGRAPH), bead(ED_HDRFTR_END)});
  EdDelete(wp, WpRange{{hs + 1, 0}, {hs + 2, 1}});
  EXPECT_EQ(WpClassOf(wp, hs + 1), ED_PARAGRAPH);
  EXPECT_EQ(WpClassOf(wp, hs + 2), ED_HDRFTR_END);
  // Through the rules, text cut from the header's paragraph leaves its mark.
  insert(hs + 1, {text("again")});
  WpRange r{{hs + 1, 2}, {hs + 2, 1}};
  EdLegalDelete(wp, &r);
  EXPECT_EQ(texts(hs + 1, hs + 1), "ag");
  EXPECT_EQ(WpClassOf(wp, hs + 2), ED_PARAGRAPH);
  EXPECT_EQ(structureProblems(), "");
}

// Removing a paragraph mark in front of text that has no mark of its own after it
// puts a copy in, as an undo step merged into the deletion's.
TEST_F(DeleteTest, TextInFrontOfADeletedRangeKeepsAParagraphMark) {
  int at = wp->flowStart + 1;
  addParagraph(at, "keep cut");
  edDeleteBead(wp, at + 2);  // the skeleton's empty paragraph
  insert(at + 2, {text("tail")});  // text after the flow's last mark, before the section
  WpUndoActivate(wp, true);
  const std::string before = dump();
  WpUndoStart(wp, "Delete");
  WpRange r{{at, 4}, {at + 2, 4}};
  WpProtectParaMaterial(wp, &r);
  EdDelete(wp, &r);
  WpUndoEnd(wp, "Delete");
  EXPECT_EQ(flowTexts(), "keep");
  EXPECT_EQ(WpClassOf(wp, at + 1), ED_PARAGRAPH);
  EXPECT_EQ(undoSteps(), std::vector<std::string>{"Delete"});
  EXPECT_EQ(WpUndo(wp), 0);
  EXPECT_EQ(dump(), before);
}

}  // namespace
