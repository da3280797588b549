// The bead model, pooled records and the edit primitives, on documents built
// through the model's own operations.
#include <cstring>

#include "docfixture.h"
#include "wpassert.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"

// The document grows by one construct per step, with structureProblems() asked after each, so a
// failure points at the insertion that broke the structure. insert() returns the index just behind
// what it inserted, which is why at can be handed on from step to step. The closing comparison
// takes in the whole dump, so a change of order or attributes here changes what built.dump has to
// hold.
TEST_F(DocTest, BuildingADocumentKeepsItsStructureAndDumpsAsTheFixture) {
  ASSERT_EQ(structureProblems(), "");
  int at = addParagraph(wp->flowStart + 1, "First paragraph");
  EXPECT_EQ(structureProblems(), "");
  std::vector<EdBead*> table = row({"a1", "b1"});
  std::vector<EdBead*> second = row({"a2", "b2"});
  // Both rows go in with one call, so they stand next to each other with no bead between them.
  table.insert(table.end(), second.begin(), second.end());
  at = insert(at, table);
  EXPECT_EQ(structureProblems(), "");
  auto* sect = static_cast<EdSectionBead*>(bead(ED_SECTION));
  sect->breakKind = 2;
  at = insert(at, {text("Section one ends"), bead(ED_PARAGRAPH), sect});
  EXPECT_EQ(structureProblems(), "");
  auto* framed = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
  framed->attrs->frame.frameType = 2;
  framed->attrs->frame.v.width = 2000;
  at = insert(at, {text("In a frame"), framed});
  EXPECT_EQ(structureProblems(), "");
  at = insert(at, {field(1), text("date"), bead(ED_FIELD_SPLIT), field(29),
                   text("x"), bead(ED_FIELD_SPLIT), text("inner"), bead(ED_FIELD_END),
                   bead(ED_FIELD_END), bead(ED_PARAGRAPH)});
  EXPECT_EQ(structureProblems(), "");
  auto* ref = field(4);
  std::strcpy(ref->footnoteName, "fn1");
  at = insert(at, {ref, bead(ED_FIELD_SPLIT), text("1"), bead(ED_FIELD_END)});
  auto* body = static_cast<EdNamedStartBead*>(bead(ED_FOOTNOTE_START));
  std::strcpy(body->name, "fn1");
  // flowEnd is read only now because the insertions into the main flow have pushed it back. The
  // footnote body goes behind it and carries the same name as the reference field, "fn1".
  int bodyAt = wp->flowEnd + 1;
  insert(bodyAt, {body, text("Footnote text"), bead(ED_PARAGRAPH), bead(ED_FOOTNOTE_END)});
  EXPECT_EQ(structureProblems(), "");
  auto* hf = static_cast<EdNamedStartBead*>(bead(ED_HDRFTR_START));
  std::strcpy(hf->name, "_KV_HF_1");
  insert(EdSearchForBeadType(wp, 1, ED_FOOTNOTE_END) + 1,
         {hf, text("Header"), bead(ED_PARAGRAPH), bead(ED_HDRFTR_END)});
  EXPECT_EQ(structureProblems(), "");
  EXPECT_EQ(dump(), readFile(KV_TEST_DATA "/built.dump"));
}

TEST_F(DocTest, InsertedFieldBeadsTakeTheirNestingLevel) {
  int at = wp->flowStart + 1;
  insert(at, {field(29), text("a"), text("b"), bead(ED_FIELD_SPLIT), text("c"),
              bead(ED_FIELD_END)});
  // All six beads, START and END included, lie at level 1. The bead that stood at index at before
  // is now at + 6, outside the field, at level 0.
  for (int i = at; i < at + 6; ++i) EXPECT_EQ(EdFieldLevel(wp->beads[i]), 1) << i;
  EXPECT_EQ(EdFieldLevel(wp->beads[at + 6]), 0);
  // The same field inside the first one's value.
  insert(at + 5, {field(29), bead(ED_FIELD_SPLIT), bead(ED_FIELD_END)});
  for (int i = at + 5; i < at + 8; ++i) EXPECT_EQ(EdFieldLevel(wp->beads[i]), 2) << i;
  // The inner field takes at + 5 to at + 7, so the outer END has moved from at + 5 to at + 8. Both
  // searches have to pass the inner END at at + 7, whose level is 2.
  EXPECT_EQ(EdGetMatchingMarker(wp, at), at + 8);
  EXPECT_EQ(EdSearchForFieldEnd(wp, at), at + 8);
}

TEST_F(DocTest, TablesGetIdsThatSplitAndJoin) {
  int at = insert(wp->flowStart + 1, row({"a"}));
  int second = at;
  // The second row lands directly behind the first, so it joins that table and takes its id.
  insert(at, row({"b"}));
  uint32_t id = WpBead<EdRowStartBead>(wp, wp->flowStart + 1)->tableId;
  EXPECT_NE(id, 0u);
  EXPECT_EQ(WpBead<EdRowStartBead>(wp, second)->tableId, id);
  // Replacing a ROW_START by a copy with id 0 keeps the old id.
  auto* copy = static_cast<EdRowStartBead*>(edCopyBead(wp, wp->beads[second]));
  copy->tableId = 0;
  edReplaceBead(wp, second, copy);
  EXPECT_EQ(WpBead<EdRowStartBead>(wp, second)->tableId, id);
  // The counter stands at 2^31 - 1, and the next new table starts again at 1. The row goes in just
  // before the closing section, with the paragraph between it and the earlier rows, so it forms a
  // table of its own and needs a new id.
  wp->lastTableId = 2147483647u;
  insert(wp->flowEnd - 1, row({"c"}));
  EXPECT_EQ(wp->lastTableId, 1u);
}

TEST_F(DocTest, ReplacingByAnotherClassIsAnAssertion) {
  EdBead* b = bead(ED_COLUMN_BREAK);
  try {
    edReplaceBead(wp, wp->flowStart + 1, b);
    FAIL() << "no assertion";
  } catch (const WpAssertion& e) {
    EXPECT_STREQ(e.what(), "assertion failed at line 1046 of file pgms/wp/wpput\n");
  }
  // The assertion came before the replacement took the bead, so the test still owns it.
  EdFreeBead(wp, b);
}

TEST_F(DocTest, DeletingMovesMarksAndSelectionIntoThePlaceOfTheDeletedBeads) {
  int at = insert(wp->flowStart + 1, {text("a"), text("b"), text("c"), text("d")});
  // The mark sits one character into "b", the first bead to be deleted.
  WpNamedMark mark{nullptr, {wp->flowStart + 2, 1}, "m"};
  wp->namedMarks = &mark;
  wp->selStart = {wp->flowStart + 1, 0};
  wp->selEnd = {at, 0};
  bool wasModified = wp->modified;
  edDeleteSomeBeads(wp, wp->flowStart + 2, 2);
  // With "b" and "c" gone, "d" moves to flowStart + 2. The mark keeps that index and its offset
  // falls from 1 to 0, while the selection end, behind the deleted beads, drops by 2.
  EXPECT_EQ(mark.loc.bead, wp->flowStart + 2);
  EXPECT_EQ(mark.loc.offset, 0);
  EXPECT_EQ(wp->selEnd.bead, at - 2);
  EXPECT_TRUE(wasModified || wp->modified);
  // The document must not keep a pointer to the local mark once the test returns.
  wp->namedMarks = nullptr;
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(DocTest, ChangingOnlyAMarkerIsNoModification) {
  insert(wp->flowStart + 1, {bead(ED_MARKER)});
  // Cleared after the insertion, so that only the replacement could set it again.
  wp->modified = false;
  edReplaceBead(wp, wp->flowStart + 1, edCopyBead(wp, wp->beads[wp->flowStart + 1]));
  EXPECT_FALSE(wp->modified);
}

TEST_F(DocTest, EveryCopyAndNormalizationTakesANewerNumber) {
  int at = insert(wp->flowStart + 1, {text("abcdef")});
  uint32_t before = wp->beads[at - 1]->beadNum;
  // The end of a range is exclusive: offsets 1 to 4 of "abcdef" give characters 1, 2 and 3, "bcd".
  // The beads come in an array closed by a null pointer, so an empty range gives an array holding
  // just that pointer.
  EdBead** one = WpRangeToBeadArray(wp, {{at - 1, 1}, {at - 1, 4}});
  ASSERT_NE(one[0], nullptr);
  EXPECT_EQ(one[1], nullptr);
  EXPECT_STREQ(EdBeadText(static_cast<EdTextBead*>(one[0])), "bcd");
  EXPECT_GT(one[0]->beadNum, before);
  EdBead** again = WpCopyBeadArray(wp, one);
  EXPECT_GT(again[0]->beadNum, one[0]->beadNum);
  EdBead** none = WpRangeToBeadArray(wp, {{at - 1, 2}, {at - 1, 2}});
  EXPECT_EQ(none[0], nullptr);
  // The caller owns the beads as well as the arrays, so the beads go first and the array after
  // them.
  for (EdBead** a : {one, again, none}) {
    for (int i = 0; a[i]; ++i) EdFreeBead(wp, a[i]);
    TaskFree(0, a);
  }
}

TEST_F(DocTest, CopiesOfFieldsAndBitmaps) {
  auto* f = field(29);
  // Two zeroed slots: one for the text bead, one left null to end the array.
  f->savedValue = static_cast<EdBead**>(TaskCalloc(0, 2, sizeof(EdBead*)));
  f->savedValue[0] = text("kept");
  auto* full = static_cast<EdFieldStartBead*>(edCopyBead(wp, f));
  auto* special = static_cast<EdFieldStartBead*>(edCopyBeadSpecial(wp, f));
  EXPECT_NE(full->savedValue, f->savedValue);
  EXPECT_STREQ(EdBeadText(static_cast<EdTextBead*>(full->savedValue[0])), "kept");
  EXPECT_EQ(special->savedValue, f->savedValue);
  // special shares its array with f. Clearing the pointer leaves f as the one owner when all three
  // beads are freed.
  special->savedValue = nullptr;
  for (EdBead* b : {static_cast<EdBead*>(f), static_cast<EdBead*>(full), static_cast<EdBead*>(special)})
    EdFreeBead(wp, b);

  auto* bm = static_cast<EdBitmapBead*>(bead(ED_BITMAP));
  EXPECT_EQ(bm->bitmapFlags, (1u << ED_BM_CLIP_SHIFT) | ED_BM_BIT4);
  EXPECT_TRUE(bm->bitmapFlags2 & ED_BM2_PROPORTIONAL);
  bm->pictureId = 7;
  bm->flags |= ED_FLAG15;
  bm->width = 300;
  bm->xScale = 2.5;
  auto* bc = static_cast<EdBitmapBead*>(edCopyBead(wp, bm));
  EXPECT_EQ(bc->pictureId, 0);
  EXPECT_FALSE(bc->flags & ED_FLAG15);
  EXPECT_EQ(bc->width, 300);
  EXPECT_EQ(bc->xScale, 2.5);
  EdFreeBead(wp, bm);
  EdFreeBead(wp, bc);

  for (auto [cls, inTable] : {std::pair{ED_CELL_END, true}, std::pair{ED_ROW_START, false}}) {
    EdBead* b = bead(cls);
    EXPECT_EQ(EdInTable(b), inTable) << cls;
    EdFreeBead(wp, b);
  }
}

TEST_F(DocTest, SectionGeometryIsRepaired) {
  struct Case {
    int orientation, width, height, left, right, binding, top, bottom, columns, gutter;
    int wantWidth, wantHeight, wantColumns, wantGutter;
  } cases[] = {
      {0, 0, 0, 1000, 1000, 0, 1000, 1000, 1, 0, 8500, 11000, 1, 0},
      {1, 0, 0, 1000, 1000, 0, 1000, 1000, 0, 0, 11000, 8500, 1, 0},
      {0, 1000, 1000, 3000, 3000, 500, 6000, 6000, 1, 0, 6500, 12000, 1, 0},
      // Text width 6500: three columns with gutters of 4000 leave nothing.
      {0, 8500, 11000, 1000, 1000, 0, 1000, 1000, 3, 4000, 8500, 11000, 3, 3212},
  };
  for (const Case& c : cases) {
    auto* s = static_cast<EdSectionBead*>(bead(ED_SECTION));
    s->orientation = c.orientation;
    s->pageWidth = c.width;
    s->pageHeight = c.height;
    s->leftMargin = c.left;
    s->rightMargin = c.right;
    s->bindingMargin = c.binding;
    s->topMargin = c.top;
    s->bottomMargin = c.bottom;
    s->columns = c.columns;
    s->gutterWidth = c.gutter;
    // The section is repaired in place. A missing page size becomes 8500 by 11000, swapped for
    // orientation 1, and 0 columns become 1. A page smaller than its margins grows to their sum:
    // 3000 + 3000 + 500 = 6500 wide, 6000 + 6000 = 12000 high. In the last case the two gutters
    // shrink to 3212 each, 6424 together, which leaves 76 of the 6500 for three columns.
    WpVerifySection(wp, s);
    EXPECT_EQ(s->pageWidth, c.wantWidth);
    EXPECT_EQ(s->pageHeight, c.wantHeight);
    EXPECT_EQ(s->columns, c.wantColumns);
    EXPECT_EQ(s->gutterWidth, c.wantGutter);
    EdFreeBead(wp, s);
  }
}
