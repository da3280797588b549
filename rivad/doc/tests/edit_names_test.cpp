// Glossaries, named marks, numbering series, outline levels and document
// variables, each changed through the edit primitives.
#include <gtest/gtest.h>

#include <cstring>

#include "editfixture.h"
#include "wpbead.h"
#include "wpgloss.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpvars.h"

namespace {

// Adding the comparison itself counts 1 for a match and 0 otherwise. A result of 1 therefore shows
// both that the notice was queued and that repeated requests were merged into one item.
int notices(WPX* wp, int code) {
  int n = 0;
  for (const WpActionItem& i : WpPendingActionItems(wp)) n += i.kind == WP_ACT_NOTICE && i.number == code;
  return n;
}

}  // namespace

TEST_F(EditTest, AGlossaryCreatedTwiceHoldsTheSecondContent) {
  for (const char* content : {"first", "second"}) {
    // Cleared on each pass, so the single notice expected below comes from this pass alone. The
    // second pass covers replacing a glossary, the first creating one.
    WpClearActionItems(wp);
    WpStrToGlossary(wp, "x", content);
    EXPECT_EQ(notices(wp, WP_NOTICE_GLOSSARIES), 1) << content;
  }
  int g = EdFindGlossaryByName(wp, "x");
  ASSERT_NE(g, 0);
  // The search from bead 1 returns the first glossary start of any name. Equality means no copy
  // from the first pass stands in front of g, and the check on end + 1 below shows that none
  // follows it.
  EXPECT_EQ(EdFindGlossaryByName(wp, "x"), EdTrySearchForBeadType(wp, 1, ED_GLOSSARY_START, 0));
  int end = EdGetMatchingMarker(wp, g);
  EXPECT_EQ(texts(g, end), "second");
  EXPECT_EQ(WpClassOf(wp, end + 1), ED_STYLE_END);
  EXPECT_EQ(WpBead<EdGlossaryStartBead>(wp, g)->live, 1u);
  EXPECT_EQ(structureProblems(), "");

  // Renaming happens in place: the start bead keeps index g, and its live count goes from 1 to the
  // 0 passed here. The next call returns 0 because "x" no longer exists.
  EXPECT_EQ(WpSetGlossaryInfo(wp, "x", "y", 0), 1);
  EXPECT_EQ(WpSetGlossaryInfo(wp, "x", "z", 0), 0);
  EXPECT_EQ(EdFindGlossaryByName(wp, "y"), g);
  EXPECT_EQ(WpBead<EdGlossaryStartBead>(wp, g)->live, 0u);
  EXPECT_EQ(WpDeleteGlossary(wp, "y"), 1);
  EXPECT_EQ(WpDeleteGlossary(wp, "y"), 0);
  // A result of 0 means not found, which works because bead 0 is never a glossary start in this
  // search from 1.
  EXPECT_EQ(EdTrySearchForBeadType(wp, 1, ED_GLOSSARY_START, 0), 0);
}

TEST_F(EditTest, GlossariesLeaveOutFootnoteReferences) {
  // The list ends with a null pointer, from which WpCreateGlossary knows its length. One of the
  // two fields carries text between its start and its split, so leaving out the field beads alone
  // would let "1" slip into the glossary.
  std::vector<EdBead*> content{text("a"),
                               field(4), text("1"), bead(ED_FIELD_SPLIT), bead(ED_FIELD_END),
                               field(4), bead(ED_FIELD_SPLIT), bead(ED_FIELD_END),
                               text("b"), nullptr};
  // Field levels as in a document, so that the dropped field is found whole.
  WpCreateGlossary(wp, content.data(), "g");
  int g = EdFindGlossaryByName(wp, "g");
  int end = EdGetMatchingMarker(wp, g);
  // With the start at g, "a" is at g + 1, "b" at g + 2 and the end marker at g + 3, so both fields
  // are gone with all their beads.
  EXPECT_EQ(end - g, 3);
  EXPECT_EQ(texts(g, end), "a|b");
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(EditTest, FootnoteBarGlossariesEndWithAParagraph) {
  WpStrToGlossary(wp, "footnoteBar", "----");
  int g = EdFindGlossaryByName(wp, "footnoteBar");
  int end = EdGetMatchingMarker(wp, g);
  EXPECT_EQ(WpClassOf(wp, end - 1), ED_PARAGRAPH);
  // An ordinary name gets none.
  WpStrToGlossary(wp, "plain", "----");
  // The lookup is repeated because adding a glossary can shift the beads, so the earlier index
  // must not be reused.
  g = EdFindGlossaryByName(wp, "plain");
  EXPECT_EQ(WpClassOf(wp, EdGetMatchingMarker(wp, g) - 1), ED_TEXT);
  EXPECT_TRUE(WpNameIsFootnoteBarGlossary(wp, "EndnoteBar@"));
  EXPECT_FALSE(WpNameIsFootnoteBarGlossary(wp, "endnoteBar"));
}

TEST_F(EditTest, NamedMarksAreKeptNewestFirst) {
  WpClearActionItems(wp);
  WpAddNamedMark(wp, "a", 3, 0);
  WpAddNamedMark(wp, "b", 4, 1);
  WpAddNamedMark(wp, "a", 5, 2);  // moves, does not add
  EXPECT_EQ(WpGetNumNamedMarks(wp), 2);
  // Setting "a" again gives it bead 5 but leaves its place in the list, so "b", the newest name
  // added, still comes first. An index equal to the count, 2 here, gives null.
  EXPECT_STREQ(WpGetNamedMarkNum(wp, 0)->name, "b");
  EXPECT_STREQ(WpGetNamedMarkNum(wp, 1)->name, "a");
  EXPECT_EQ(WpGetNamedMarkNum(wp, 2), nullptr);
  EXPECT_EQ(WpGetNamedMark(wp, "a")->loc.bead, 5);
  EXPECT_EQ(notices(wp, WP_NOTICE_MARKS), 1);  // merged
  WpDeleteNamedMark(wp, "a");
  // Deleting an unknown name changes nothing: the count goes from 2 to 1 through the deletion of
  // "a" alone.
  WpDeleteNamedMark(wp, "missing");
  EXPECT_EQ(WpGetNumNamedMarks(wp), 1);
  WpDeleteAllNamedMarks(wp);
  EXPECT_EQ(WpGetNumNamedMarks(wp), 0);
}

namespace {

// The two lists run in parallel: shown[k] belongs to fields[k], and its length is the level of
// that field. For example {1, 1} expects a field on level 2 that shows 1 on both levels.
struct SeriesCase {
  std::vector<std::vector<std::string>> fields;  // arguments of each field
  std::vector<std::vector<int>> shown;           // shown counters up to each level
};

}  // namespace

TEST_F(EditTest, SeriesFieldsCountAsTheirArgumentsSay) {
  const SeriesCase cases[] = {
      {{{"seq"}, {"seq"}, {"seq"}, {"seq", "-set", "10"}, {"seq"}}, {{1}, {2}, {3}, {10}, {11}}},
      {{{"seq"}, {"seq", "-level", "2"}}, {{1}, {1, 1}}},
      {{{"seq"}, {"seq", "-noIncrement"}, {"seq"}}, {{1}, {1}, {2}}},
      {{{"seq", "-set", "-4"}, {"seq"}}, {{0}, {1}}},
  };
  for (const SeriesCase& c : cases) {
    int at = wp->flowStart + 1;
    std::vector<int> starts;
    for (const auto& args : c.fields) {
      EdFieldStartBead* f = fieldWith(3, args);
      std::strcpy(f->seriesName, "fig");
      // Each field takes three beads (start, split, end), so the third one starts at at + 6.
      // Inserting in ascending order keeps the indexes already in starts valid.
      int index = at + 3 * int(starts.size());
      starts.push_back(index);
      insert(index, {f, bead(ED_FIELD_SPLIT), bead(ED_FIELD_END)});
    }
    EdExecuteSeries(wp, "fig");
    for (size_t k = 0; k < starts.size(); ++k) {
      auto* f = WpBead<EdFieldStartBead>(wp, starts[k]);
      const std::vector<int>& want = c.shown[k];
      // Levels are stored from zero, so a field given "-level 2" holds 1 here.
      EXPECT_EQ(f->block[WP_SER_LEVEL], int(want.size()) - 1) << k;
      // Counters are stored one below what is shown: after "-set 10" the slot holds 9. "-set -4"
      // is held at a shown 0, stored as -1, and the next field shows 1. The slot after the field's
      // own level must hold -1.
      for (size_t l = 0; l < want.size(); ++l)
        EXPECT_EQ(f->block[WP_SER_COUNTERS + l] + 1, want[l]) << "field " << k << " level " << l;
      EXPECT_EQ(f->block[WP_SER_COUNTERS + want.size()], -1) << k;
    }
    // Removing every field of this case lets the next one number its "fig" fields from the start.
    edDeleteSomeBeads(wp, at, 3 * int(starts.size()));
    EXPECT_EQ(structureProblems(), "");
  }
}

TEST_F(EditTest, DefiningASeriesReplacesOneOfTheSameName) {
  // Builds a definition of seven elements: name, ten formats that all equal fmt, a number, and
  // leader and trailer at 5 and 6. Elements 3 and 4 are left unset on purpose for the check of the
  // separators. The caller frees the result.
  auto def = [](const char* name, int fmt) {
    KelData formats = KvMakeArray(10);
    for (int i = 0; i < 10; ++i) formats = KvAddIntToArray(formats, i, fmt);
    KelData a = KvMakeArray(7);
    a = KvAddStrToArray(a, 0, name);
    a = KvAddArrayToArray(a, 1, formats);
    a = KvAddIntToArray(a, 2, 1);
    a = KvAddStrToArray(a, 5, "(");
    a = KvAddStrToArray(a, 6, ")");
    return a;
  };
  for (int fmt : {1, 2}) {
    KelData d = def("fig", fmt);
    WpDefineSeries(wp, d);
    KvFreeData(d);
  }
  int s = EdTrySearchForBeadType(wp, 1, ED_SERIES, 0);
  ASSERT_NE(s, 0);
  // Nothing is found behind the first series, so the second definition replaced the first. The
  // last format, 2 instead of 1, shows that its content was taken over too.
  EXPECT_EQ(EdTrySearchForBeadType(wp, s + 1, ED_SERIES, 0), 0);
  auto* b = WpBead<EdSeriesBead>(wp, s);
  EXPECT_STREQ(b->name, "fig");
  EXPECT_EQ(b->formats[9], 2);
  EXPECT_STREQ(b->leader, "(");
  EXPECT_STREQ(b->trailer, ")");
  EXPECT_STREQ(b->seps[0], "");  // missing parts of the definition stay empty
  // Definitions that are not arrays give an unnamed series and do not crash.
  WpDefineSeries(wp, KvMakeIntData(3));
  WpDeleteSeries(wp, "fig");
  WpDeleteSeries(wp, "");
  // Finding no series from bead 1 on needs both deletions to have worked, as "fig" and the unnamed
  // series are separate beads.
  EXPECT_EQ(EdTrySearchForBeadType(wp, 1, ED_SERIES, 0), 0);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(EditTest, OutlineLevelsStayWithinZeroToNine) {
  int para = wp->flowStart + 1;
  ASSERT_EQ(WpClassOf(wp, para), ED_PARAGRAPH);
  // Goes through the bead array on every call, since a level change may put another bead or
  // attribute record in place; a pointer kept from before could be stale.
  auto levelOf = [&] { return WpBead<EdParagraphBead>(wp, para)->attrs->para.v.level; };
  wp->selStart = wp->selEnd = {para, 0};
  WpPromoteParas(wp, false);
  EXPECT_EQ(levelOf(), 0);
  // Twelve steps from level 0 run three past the limit, so the level must stop at 9. The single
  // promotion afterwards gives 8, which shows that the extra steps were not remembered.
  for (int i = 0; i < 12; ++i) WpDemoteParas(wp, true);
  EXPECT_EQ(levelOf(), 9);
  auto* rec = WpBead<EdParagraphBead>(wp, para)->attrs;
  EXPECT_TRUE(rec->para.paraMask & WP_PM_LEVEL);
  EXPECT_TRUE(rec->para.paraMask & WP_PM_INDENTTOLEVEL);
  WpPromoteParas(wp, false);
  EXPECT_EQ(levelOf(), 8);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(EditTest, DocumentVariablesAreSetRenamedAndDeleted) {
  KelData v = KvMakeStrData(-1, "Report");
  WpSetDocVar(wp, "Title$", v);
  KvFreeData(v);
  v = KvMakeIntData(7);
  WpSetDocVar(wp, "Title$", v);  // replaces
  KvFreeData(v);
  EXPECT_EQ(WpGetDocVarInt(wp, "Title$"), 7);
  int at = EdFindDocVar(wp, "Title$");
  // The end marker directly follows the variable, so setting it twice left one bead holding 7 and
  // not a second one beside the string.
  EXPECT_EQ(WpClassOf(wp, at + 1), ED_DOCVARS_END);
  EXPECT_EQ(EdTrySearchForBeadType(wp, at + 1, ED_DOCVAR, 0), 0);

  WpSetDocWVarField(wp, "Title$", 3);
  EXPECT_EQ(WpBead<EdDocVarBead>(wp, at)->fieldWatch, 3u);
  WpRenameDocVar(wp, "Title$", "Heading$");
  EXPECT_EQ(EdFindDocVar(wp, "Title$"), 0);
  // The value moves with the variable to its new name, while the old name is no longer found.
  EXPECT_EQ(WpGetDocVarInt(wp, "Heading$"), 7);
  EXPECT_EQ(WpDeleteDocVar(wp, "Heading$"), 1);
  EXPECT_EQ(WpDeleteDocVar(wp, "Heading$"), 0);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(EditTest, ObjectAndGraphicsBeadsAreMadeOncePerName) {
  const char data[] = "abc";
  int o = WpCreateNewObjectBead(wp, "doc1", 2, 3, 3, data);
  EXPECT_EQ(WpClassOf(wp, o + 1), ED_DOCVARS_START);
  // The name alone decides: the second call returns the existing bead and ignores its zero sizes
  // and null data. The checks below confirm that the three bytes of the first call are still
  // there.
  EXPECT_EQ(WpCreateNewObjectBead(wp, "doc1", 0, 0, 0, nullptr), o);
  auto* b = WpBead<EdObjectBead>(wp, o);
  EXPECT_EQ(b->dataLen, 3u);
  EXPECT_EQ(std::memcmp(EdBeadData(b), "abc", 3), 0);
  int g = WpCreateNewGraphicsBead(wp, "pic");
  EXPECT_EQ(WpCreateNewGraphicsBead(wp, "pic"), g);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(EditTest, TheSelectionBecomesAGlossaryButCellsDoNot) {
  int at = wp->flowStart + 1;
  insert(at, {text("hello"), text("world")});
  WpSelectionToGlossary(wp, "none");  // no selection, no glossary
  EXPECT_EQ(EdFindGlossaryByName(wp, "none"), 0);
  wp->selStart = {at + 1, 3};  // either order of the ends
  wp->selEnd = {at, 1};
  WpSelectionToGlossary(wp, "sel");
  int g = EdFindGlossaryByName(wp, "sel");
  ASSERT_NE(g, 0);
  // The range runs from offset 1 of "hello" to offset 3 of "world", giving "ello" and "wor",
  // although selStart is the later of the two ends.
  EXPECT_EQ(texts(g, EdGetMatchingMarker(wp, g)), "ello|wor");
  EXPECT_EQ(structureProblems(), "");
  wp->selColumns = 1;
  // The exit happens in a child process, so the test process itself goes on to its normal
  // teardown.
  EXPECT_EXIT(WpSelectionToGlossary(wp, "cells"), testing::ExitedWithCode(1), "");
}
