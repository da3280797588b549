// Insert legality (material and location properties and the reasons an insert is
// refused), where beads stand with respect to fields, protection, unfielding and
// the navigation finds, on read documents that stay legal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corefixture.h"
#include "kvtaskmem.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpexecute.h"
#include "wpfield.h"
#include "wpfieldloc.h"
#include "wpfind.h"
#include "wpfldstruct.h"
#include "wpmaterial.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpundo.h"

namespace {

// Each document loaded below ends its body with this section.
const std::string kSection = "<section pageWidth:12240 pageHeight:15840>\n";

// The result reads as five beads in a row: start, method text, split, value text, end. The tests
// rely on that, so f + 1 is the method, f + 2 the split and f + 3 the value. With an empty value
// the text line is dropped and the end follows the split directly.
std::string field(const std::string& method, const std::string& value = "v") {
  return "<start_field>\n<text \"" + method + "\">\n<field_value>\n" + (value.empty() ? "" : "<text \"" + value + "\">\n") +
         "<end_field>\n";
}
// Two beads, the text and then the paragraph that closes it, so the text stands one before its
// paragraph bead.
std::string para(const std::string& t) { return "<text \"" + t + "\">\n<para \"Normal\">\n"; }

// Two kinds of input meet here. Loaded documents are probed by bead index, found with nth, while
// loose beads from make and cell are gathered into arrays and measured as insert material without
// entering the document. Such loose beads belong to the test until reasons or props frees them.
class FieldStructTest : public CoreTest {
protected:
  // n counts from zero. The class test comes first, so n only drops on a bead of the wanted class:
  // nth(ED_PARAGRAPH, 1) passes one paragraph and returns the second. The scan begins at bead 1,
  // which leaves 0 free to mean that there is no such bead.
  int nth(int beadClass, int n, int from = 1) {
    for (int i = from; i < wp->numBeads; ++i)
      if (WpClassOf(wp, i) == beadClass && n-- == 0) return i;
    return 0;
  }
  // The bead is allocated but not linked into the document. Level 0 is for beads outside fields;
  // the beads that form a field in loose material get level 1.
  EdBead* make(int beadClass, int level = 0, uint16_t extra = 0) {
    EdBead* b = EDBeadAlloc(wp, beadClass);
    EdSetFieldLevel(b, level);
    b->flags |= extra;
    return b;
  }
  // The mark for the last cell is what ends a row, so a row built by hand needs it on its final
  // cell and on no earlier one.
  EdCellEndBead* cell(bool last) {
    auto* c = static_cast<EdCellEndBead*>(make(ED_CELL_END, 0, ED_IN_TABLE));
    if (last) c->cellFlags |= ED_CELL_LASTINROW;
    return c;
  }
  // Consumes the beads, so each call needs a fresh set. An empty result means the insert is
  // allowed, because a null error string becomes "".
  std::string reasons(std::vector<EdBead*> beads, uint8_t location) {
    WpMaterialProps m;
    WpMaterialProperties(wp, beads.data(), int(beads.size()), &m);
    // The beads can go here because the error string is made from the summary in m and the
    // location alone.
    for (EdBead* b : beads) EdFreeBead(wp, b);
    char* text = WpInsertErrorString(wp, location, &m, false);
    std::string out = text ? text : "";
    // The message is allocated from the task, so it is copied into the std::string first and then
    // released.
    if (text) TaskFree(wp->task, text);
    return out;
  }
  // Frees its beads like reasons does, but hands back the raw summary. A test that checks two
  // members of the same material through separate calls has to build the material twice.
  WpMaterialProps props(std::vector<EdBead*> beads) {
    WpMaterialProps m;
    WpMaterialProperties(wp, beads.data(), int(beads.size()), &m);
    for (EdBead* b : beads) EdFreeBead(wp, b);
    return m;
  }
  // Document-form material that is one local inset of document type 203.
  std::vector<EdBead*> inset(bool picture) {
    auto* start = static_cast<EdFieldStartBead*>(make(ED_FIELD_START, 1));
    start->fieldType = 7;
    start->block[1] = 203;
    // Slot 0 holds no bead; real material starts at index 1, just as nth starts at bead 1 in a
    // document. The field beads are at level 1, while the flow, paragraph and section beads around
    // them stay at level 0.
    std::vector<EdBead*> b{nullptr, make(ED_FLOW_START), start, make(ED_FIELD_SPLIT, 1)};
    // Pushed between the split and the end, so the bitmap is part of the field's value.
    if (picture) b.push_back(make(ED_BITMAP, 1));
    for (EdBead* x : {make(ED_FIELD_END, 1), make(ED_PARAGRAPH), make(ED_SECTION), make(ED_FLOW_END)}) b.push_back(x);
    return b;
  }
};

// A refusal depends on material and location together: text with a section is refused in a header
// or a cell, yet gives no reason at location 0.
TEST_F(FieldStructTest, RefusedInsertsGiveTheirReasons) {
  load(doc(para("a") + kSection));
  EXPECT_EQ(reasons({}, 0), "Illegal insertion material.");
  // An end without a start and, next, a start without split or end are both reported with the same
  // message.
  EXPECT_EQ(reasons({make(ED_FIELD_END)}, 0), "Unbalanced or partial fields.");
  EXPECT_EQ(reasons({make(ED_FIELD_START, 1), make(ED_TEXT, 1)}, 0), "Unbalanced or partial fields.");
  // Location bits combine. One section bead breaks two rules here, and each gives its own line,
  // with a newline between them but none after the last.
  EXPECT_EQ(reasons({make(ED_TEXT), make(ED_SECTION)}, WP_LOC_HDRFTR | WP_LOC_CELL),
            "Can't put sections in headers or footers.\nCan't put sections in cells.");
  // Type 4 makes the field a footnote reference, the same type that the document in
  // NavigationFinds gives its reference to "fn1".
  auto* ref = static_cast<EdFieldStartBead*>(make(ED_FIELD_START, 1));
  ref->fieldType = 4;
  EXPECT_EQ(reasons({ref, make(ED_FIELD_SPLIT, 1), make(ED_FIELD_END, 1)}, WP_LOC_FOOTNOTE),
            "Can't put footnote references in footnotes.");
  EXPECT_EQ(reasons({make(ED_TEXT), make(ED_PAGE_BREAK)}, WP_LOC_CELL), "Can't put page or column breaks in cells.");
  EXPECT_EQ(reasons({make(ED_ROW_START), make(ED_TEXT, 0, ED_IN_TABLE), cell(true)}, WP_LOC_CELL),
            "Can't put cells in cells.");
  EXPECT_EQ(reasons({make(ED_TEXT), make(ED_SECTION)}, 0), "");
  // Cells in cells and frames are the paste's own business.
  WpMaterialProps m{0, 1, 0, 0, 0};
  char* text = WpInsertErrorString(wp, WP_LOC_CELL, &m, true);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(problems(), "");
}

TEST_F(FieldStructTest, MaterialPropertiesOfRowsAndInsets) {
  load(doc(para("a") + kSection));
  // Takes the number of cells per row. {2, 3} gives a row start and two paragraph and cell end
  // pairs, then a row start and three pairs: 12 beads, 2 rows, 5 cells. Beads are made anew on
  // every call because props frees them.
  auto rows = [&](std::vector<int> cells) {
    std::vector<EdBead*> b;
    for (int n : cells) {
      b.push_back(make(ED_ROW_START));
      for (int k = 0; k < n; ++k) {
        b.push_back(make(ED_PARAGRAPH, 0, ED_IN_TABLE));
        b.push_back(cell(k + 1 == n));
      }
    }
    return props(b);
  };
  EXPECT_EQ(rows({2, 2}).flags & WP_MAT_IRREGULAR, 0);
  EXPECT_EQ(rows({2, 2}).rows, 2);
  EXPECT_EQ(rows({2, 2}).cells, 4);
  // Rows of two and three cells differ in length, which is enough to make the material irregular.
  EXPECT_EQ(rows({2, 3}).flags & WP_MAT_IRREGULAR, WP_MAT_IRREGULAR);
  // Text outside cells mixed with rows.
  std::vector<EdBead*> mixed{make(ED_TEXT), make(ED_ROW_START), make(ED_PARAGRAPH, 0, ED_IN_TABLE), cell(true)};
  EXPECT_EQ(props(mixed).flags & WP_MAT_IRREGULAR, WP_MAT_IRREGULAR);
  // The field start says 203 both times. A bitmap in the value turns the reported type into 201;
  // without one, 203 is reported unchanged.
  EXPECT_EQ(props(inset(true)).insetDocType, 201);
  EXPECT_EQ(props(inset(false)).insetDocType, 203);
  // The whole of flags2 is compared, so the bit for ending in a paragraph must be clear: this
  // material closes with a section and a flow end. The open flow below stops at a paragraph and
  // has both bits.
  EXPECT_EQ(props(inset(false)).flags2, WP_MAT2_DOCUMENT);
  // A flow left open is illegal material.
  std::vector<EdBead*> open{nullptr, make(ED_FLOW_START), make(ED_TEXT), make(ED_PARAGRAPH)};
  WpMaterialProps p = props(open);
  EXPECT_EQ(p.flags & WP_MAT_ILLEGAL, WP_MAT_ILLEGAL);
  EXPECT_EQ(p.flags2, WP_MAT2_DOCUMENT | WP_MAT2_ENDS_IN_PARA);
}

// Undo puts the cursor back where a step began; a place inside a part of a field
// that is not shown moves to the start of the outermost field hiding it.
TEST_F(FieldStructTest, LocationsLeaveTheHiddenPartsOfFields) {
  // The outer field holds start, method, split and value text at offsets 0 to 3. The inner field
  // starts at offset 4 and its five beads reach offset 8, so the outer end is at inner + 5.
  load(doc("<start_field>\n<text \"m\">\n<field_value>\n<text \"v\">\n" + field("inner", "w") + "<end_field>\n" +
           para("a") + kSection));
  const int outer = nth(ED_FIELD_START, 0), inner = nth(ED_FIELD_START, 1);
  // The fixed offsets below are only meaningful with this layout, so the test stops here if it
  // differs.
  ASSERT_EQ(inner, outer + 4);
  const int innerValue = inner + 3, outerEnd = inner + 5;
  struct Case {
    const char* what;
    // With false the method sides are hidden, with true the value sides. That is why "inner
    // method" moves to inner in the first case but to outer in the second: the whole inner field
    // lies in the outer value, and the outermost hiding field wins.
    bool methods;
    int bead;
    int legalAt;  // 0: stays
  } cases[] = {
      {"outer method", false, outer + 1, outer},   {"outer split", false, outer + 2, outer},
      {"outer value", false, outer + 3, 0},        {"inner start", false, inner, 0},
      {"inner method", false, inner + 1, inner},   {"inner value", false, innerValue, 0},
      {"outer end", false, outerEnd, 0},           {"text after", false, outerEnd + 1, 0},
      {"outer method", true, outer + 1, 0},        {"outer split", true, outer + 2, 0},
      {"outer value", true, outer + 3, outer},     {"inner start", true, inner, outer},
      {"inner method", true, inner + 1, outer},    {"inner value", true, innerValue, outer},
      {"outer end", true, outerEnd, outer},        {"outer start", true, outer, 0},
  };
  for (const Case& c : cases) {
    wp->showFieldMethods = c.methods;
    WpLoc loc{c.bead, c.legalAt ? 0 : 1};
    // The call returns true when the place was already legal and otherwise changes loc itself, so
    // both the answer and the resulting bead are checked.
    EXPECT_EQ(WpLegalFieldLocation(wp, &loc), c.legalAt == 0) << c.what << " " << c.methods;
    EXPECT_EQ(loc.bead, c.legalAt ? c.legalAt : c.bead) << c.what << " " << c.methods;
  }
  // A step begun with the cursor in the hidden method is undone with the cursor
  // before the field.
  wp->showFieldMethods = false;
  wp->undoRecording = true;
  // Set before WpUndoStart, since the step remembers where the cursor stood when it began.
  wp->selStart = wp->selEnd = {outer + 1, 1};
  const int after = outerEnd + 1;
  WpUndoStart(wp, "Change");
  // Replacing a bead after the field by its own copy gives the step something to undo while
  // leaving the field's beads alone, so the hidden start position alone decides where the cursor
  // lands.
  edReplaceBead(wp, after, edCopyBead(wp, wp->beads[after]));
  WpUndoEnd(wp, "Change");
  ASSERT_EQ(WpUndo(wp), 0);
  EXPECT_EQ(wp->selStart.bead, outer);
  EXPECT_EQ(wp->selStart.offset, 0);
}

TEST_F(FieldStructTest, LocationsInCellsNotesAndFields) {
  load(doc("<row_start>\n" + para("c") + "<cell_end lastCellInRow>\n" + field("date") + para("a") + kSection,
           "<style \"Normal\">\n", "<start_footnote \"fn1\">\n" + para("note") + "<end_footnote>\n"));
  const int f = nth(ED_FIELD_START, 0);
  struct Case {
    const char* what;
    int bead;
    uint8_t props;
  } cases[] = {
      {"cell text", nth(ED_TEXT, 0), WP_LOC_CELL},
      {"field start", f, 0},
      {"method", f + 1, WP_LOC_METHOD},
      {"split", f + 2, WP_LOC_METHOD},
      {"value", f + 3, WP_LOC_VALUE},
      {"footnote", nth(ED_FOOTNOTE_START, 0) + 1, WP_LOC_FOOTNOTE},
  };
  for (const Case& c : cases) {
    uint8_t got;
    WpLocationProperties(wp, {c.bead, 0}, &got);
    EXPECT_EQ(got, c.props) << c.what;
  }
}

// The glossary body has a page break, which a cell refuses. Evaluating the field in the cell
// therefore leaves the refusal message as its value and sets the error flag, instead of inserting
// the body.
TEST_F(FieldStructTest, AValueThatMayNotStandInACellShowsWhy) {
  load(doc("<row_start>\n" + field("glossary G", "") + para("c") + "<cell_end lastCellInRow>\n" + para("z") + kSection,
           "<style \"Normal\">\n<start_glossary \"G\">\n<text \"x\">\n<page_break>\n<end_glossary>\n"));
  const int f = EdEvaluateField(wp, nth(ED_FIELD_START, 0));
  // Split and end are looked up after evaluation because the value, empty at load, has grown. The
  // range between them covers the value alone.
  EXPECT_EQ(shape(EdSearchForFieldSplit(wp, f) + 1, EdSearchForFieldEnd(wp, f) - 1),
            "Can't put page or column breaks in cells.");
  EXPECT_TRUE(WpBead<EdFieldStartBead>(wp, f)->fieldFlags & ED_FLD_ERROR);
  EXPECT_EQ(problems(), "");
}

TEST_F(FieldStructTest, WhereBeadsStandInFields) {
  // An outer glossary-free field whose value holds a nested field.
  load(doc("<start_field>\n<text \"plain\">\n<field_value>\n<text \"x\">\n" + field("date") + "<end_field>\n" +
           para("a") + kSection));
  const int outer = nth(ED_FIELD_START, 0), inner = nth(ED_FIELD_START, 1);
  const int split = EdSearchForFieldSplit(wp, outer), innerEnd = EdSearchForFieldEnd(wp, inner);
  struct Case {
    const char* what;
    int got, want;
  } cases[] = {
      {"start of a top field, enclosing", WpGetFieldStart(wp, outer, true), 0},
      {"start of a top field", WpGetFieldStart(wp, outer, false), outer},
      {"nested start, enclosing", WpGetFieldStart(wp, inner, true), outer},
      {"nested end", WpGetFieldStart(wp, innerEnd, false), inner},
      {"outermost of nested value", WpGetOutermostFieldStart(wp, inner + 3), outer},
      {"split is on the method side", WpBeadInFieldValue(wp, split), 0},
      {"bead after the split", WpBeadInFieldValue(wp, split + 1), outer},
      {"method", WpBeadInFieldMethod(wp, outer + 1), outer},
      {"nested method", WpBeadInFieldMethodNested(wp, inner + 1), inner},
      {"cursor on a field end", WpCursorInFieldValue(wp, innerEnd), inner},
      {"full field", WpBeadInFullField(wp, inner + 1), 1},
      {"outside", WpBeadInFullField(wp, nth(ED_PARAGRAPH, 0)), 0},
      {"protected by default", WpBeadInProtectedField(wp, inner + 1), inner},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // Starting from -1 shows that the failing call below really writes 0 to the split and does not
  // leave it untouched.
  int entrySplit = -1, entryEnd = -1;
  EXPECT_EQ(WpGetEntryFieldBounds(wp, inner, &entrySplit, &entryEnd), innerEnd);
  EXPECT_EQ(entrySplit, EdSearchForFieldSplit(wp, inner));
  // Bounds are given only for a field start. The method bead one further on gets 0.
  EXPECT_EQ(WpGetEntryFieldBounds(wp, inner + 1, &entrySplit, &entryEnd), 0);
  EXPECT_EQ(entrySplit, 0);
  // Protection is looked up from the inside outwards. Once the inner field is released the outer
  // one still covers the bead, and only when both are released is the answer 0.
  WpProtectField(wp, inner, false);
  EXPECT_EQ(WpBeadInProtectedField(wp, inner + 1), outer);
  WpProtectField(wp, outer, false);
  EXPECT_EQ(WpBeadInProtectedField(wp, inner + 1), 0);
  EXPECT_EQ(problems(), "");
}

TEST_F(FieldStructTest, OptionsOfArguments) {
  load(doc(field("link a -htmlAnchor top -x") + field("link b -htmlAnchor") + para("a") + kSection));
  const int a = EdCompileField(wp, nth(ED_FIELD_START, 0));
  const int b = EdCompileField(wp, nth(ED_FIELD_START, 1));
  // Arguments count from zero with the method name first: link, a, -htmlAnchor, top, -x. So the
  // tag is 2, and 0 is a real match for "link".
  EXPECT_EQ(WpFindFieldTag(wp, a, "-htmlAnchor"), 2);
  EXPECT_EQ(WpFindFieldTag(wp, a, "link"), 0);
  // The value is the argument after the tag, returned as a task allocation that the caller frees.
  // In the second field the tag comes last, so there is no value and the result is null.
  char* v = WpFindFieldTagValue(wp, a, "-htmlAnchor");
  ASSERT_TRUE(v);
  EXPECT_STREQ(v, "top");
  TaskFree(wp->task, v);
  EXPECT_EQ(WpFindFieldTagValue(wp, b, "-htmlAnchor"), nullptr);
}

TEST_F(FieldStructTest, UnfieldKeepsPageNumbersAndTurnsDatesIntoText) {
  load(doc(para("a") + field("page_number", "???") + field("date", "12/28/2026") + field("merge m", "[Merge 'm']") +
           para("b") + kSection));
  for (int k = 0; k < 3; ++k) EdCompileField(wp, nth(ED_FIELD_START, k));
  wp->selStart = {nth(ED_TEXT, 0), 0};
  wp->selEnd = {nth(ED_PARAGRAPH, 1), 0};
  // With false the call only reports that something in the selection can be unfielded; all three
  // fields must still be there afterwards.
  EXPECT_EQ(WpUnField(wp, false), 1);
  EXPECT_EQ(nth(ED_FIELD_START, 2) != 0, true);  // doIt 0 changes nothing
  EXPECT_EQ(WpUnField(wp, true), 1);
  EXPECT_EQ(flow(), "aP{page_number:???}12/28/2026{merge m:[Merge 'm']}bPS");
  // The page number and merge fields survive the first run, so a second run finds nothing to
  // convert and returns 0.
  EXPECT_EQ(WpUnField(wp, true), 0);
  EXPECT_EQ(problems(), "");
  writtenTwice();
}

TEST_F(FieldStructTest, UnfieldingAValueListLeavesImmuneFields) {
  load(doc(para("a") + kSection));
  auto fieldOf = [&](int type, int level) {
    auto* f = static_cast<EdFieldStartBead*>(make(ED_FIELD_START, level));
    f->fieldType = type;
    return f;
  };
  // Eight beads form two fields. The type 1 field is reduced to a single text bead, and the type
  // 19 field keeps its start, split and end, which leaves four.
  EdBead* beads[] = {fieldOf(1, 1), make(ED_TEXT, 1), make(ED_FIELD_SPLIT, 1), EDBeadAllocMbText(wp, "d"),
                     make(ED_FIELD_END, 1), fieldOf(19, 1), make(ED_FIELD_SPLIT, 1), make(ED_FIELD_END, 1)};
  EdBead** list = WpValueList(wp, beads, 8);
  WpUnFieldBeadArray(wp, list);
  std::vector<int> classes;
  // The list is changed in place and ends with a null entry, so its length is found by walking it.
  for (int i = 0; list[i]; ++i) classes.push_back(list[i]->beadClass);
  EXPECT_EQ(classes, (std::vector<int>{ED_TEXT, ED_FIELD_START, ED_FIELD_SPLIT, ED_FIELD_END}));
  WpFreeValueList(wp, list, true);
}

TEST_F(FieldStructTest, NavigationFinds) {
  load(doc(field("xref_source s", "main") + field("hyper_target t") + field("index entry") +
               "<text \"r\">\n<start_field fieldType:4 botPage footnote \"fn1\">\n<text \"footnote\">\n"
               "<field_value>\n<text \"1\">\n<end_field>\n" + para("p1") + kSection + para("p2") + para("p3") + kSection,
           "<style \"Normal\">\n",
           "<start_footnote \"fn1\">\n" + field("xref s -mainFlow") + para("note") + "<end_footnote>\n"));
  // Fields 0 to 3 are in the body. Field 4 is the xref inside the footnote, compiled separately
  // below.
  for (int k = 0; k < 4; ++k) EdCompileField(wp, nth(ED_FIELD_START, k));
  const int source = nth(ED_FIELD_START, 0), target = nth(ED_FIELD_START, 1), entry = nth(ED_FIELD_START, 2);
  const int fn = nth(ED_FOOTNOTE_START, 0);
  EXPECT_EQ(WpFindFootnoteRef(wp, fn), nth(ED_FIELD_START, 3));
  const int noteRef = EdCompileField(wp, nth(ED_FIELD_START, 4));
  // The search begins inside the footnote. Only with the last argument true does it reach the
  // source in the main flow; the same call with false finds nothing.
  EXPECT_EQ(WpFindXrefSource(wp, noteRef, "s", 2, true), source);
  EXPECT_EQ(WpFindXrefSource(wp, noteRef, "s", 2, false), 0);
  EXPECT_EQ(WpFindXrefSource(wp, target, "s", 0, false), 0);
  EXPECT_EQ(WpFindXrefSource(wp, target, "s", 1, false), source);
  EXPECT_EQ(WpFindHyperTarget(wp, source, "t", true), target);
  EXPECT_EQ(WpFindHyperTarget(wp, source, "t", false), 0);
  EXPECT_EQ(WpGotoIndex(wp, "entry"), 1);
  EXPECT_EQ(wp->selStart.bead, entry);
  EXPECT_EQ(WpGotoHyperTarget(wp, "none"), 0);

  // Paragraphs by number: past the end and below 1 go to the last one.
  const int lastPara = nth(ED_PARAGRAPH, 2);
  for (int n : {99, 0, -3}) {
    // The note's own paragraph comes after p3 in the bead order but is not counted, so the last
    // paragraph is p3 and the cursor lands on its text.
    WpFindParaNumber(wp, n);
    EXPECT_EQ(wp->selStart.bead, lastPara - 1) << n;
  }
  WpFindParaNumber(wp, 2);
  // Numbers count from one. Paragraph 2 begins right after the bead that ends paragraph 1, which
  // here is the section bead ahead of the text p2.
  EXPECT_EQ(wp->selStart.bead, nth(ED_PARAGRAPH, 0) + 1);

  // Sections: from the first to the second; none after the last.
  wp->selStart = wp->selEnd = {source, 0};
  const int second = nth(ED_SECTION, 1);
  EXPECT_EQ(WpFindNextSection(wp, true), 1);
  EXPECT_EQ(wp->selEnd.bead, second);
  // From the last paragraph bead there is no further section: the call returns 0 and start and end
  // remain on one bead. Going back from there reaches the first bead of the first section, which
  // is source.
  wp->selStart = wp->selEnd = {second - 1, 0};
  EXPECT_EQ(WpFindNextSection(wp, false), 0);
  EXPECT_EQ(wp->selStart.bead, wp->selEnd.bead);
  EXPECT_EQ(WpFindPrevSection(wp, false), 1);
  EXPECT_EQ(wp->selStart.bead, source);
  EXPECT_EQ(problems(), "");
}

}  // namespace
