// The editing, bead and location built-ins on small documents read in the process:
// the toggles, undo steps a macro opens, deleting words, the bead array's reads,
// inserts, splits and searches, pages of locations, errors that leave the document
// as it was; the names through the host program; and the editing keys typed into
// the real window, the saved file read back by the WordPerfect peer and printed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kvdatafile.h"
#include "kvhostsvc.h"
#include "fmmain.h"
#include "layoutfixture.h"
#include "socktesting.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpkelbead.h"
#include "wpmain.h"
#include "wpnav.h"
#include "wpresolve.h"
#include "wpcalltest.h"
#include "wptestrun.h"
#include "wpundo.h"
#include "wpwords.h"
#include "xserver.h"

namespace {

using wpcalltest::argFile;
using wpcalltest::call;
using wpcalltest::Dir;
using wpcalltest::ints;
using wpcalltest::kBin;
using wpcalltest::Outcome;
using wpcalltest::str;

// The arguments and results of the calls, freed when the test ends.
std::vector<KelData> gMade;

// Each handle is noted in gMade before the vector is moved into the call, and the result after it,
// so a test frees neither. A handle may therefore be passed here only once: a second pass would
// list it twice and TearDown would free it twice. To reuse a value, pass a KvCopyData of it.
Outcome doIt(WPX* wp, int code, std::vector<KelData> args = {}) {
  gMade.insert(gMade.end(), args.begin(), args.end());
  Outcome o = wpcalltest::doIt(wp, code, std::move(args));
  gMade.push_back(o.result);
  return o;
}

KelData n(int v) { return KvMakeIntData(v); }
// A location goes to the built-ins as an array of bead number and character offset within that
// bead.
KelData loc(WPX* wp, int bead, int offset) { return WpKelLocationArray(wp, {bead, offset}); }

// The fixture for the tests that call built-ins by number on a document in the process. Each test
// reads a small flow, sets the selection by hand, runs codes through doIt and then looks at both
// the returned values and the fields of wp.
class KelEdit : public LayoutTest {
 protected:
  // gMade is shared by the tests of this program, so it is emptied once its values are freed;
  // otherwise the next TearDown would free them again.
  void TearDown() override {
    for (KelData v : gMade) KvFreeData(v);
    gMade.clear();
    LayoutTest::TearDown();
  }
  // Undo recording is switched on here because the tests step back with 2004 and compare undoCount
  // with a value taken after the read.
  void read(const std::string& flow, const std::string& styles = "") {
    readFlow(flow, styles);
    wp->undoRecording = true;
  }
  int last() const { return wp->numBeads - 1; }
  // Reads from bead 1 to the end of the last bead. The end of a paragraph comes out as a space,
  // which is why a document of "abcdef" is expected as "abcdef ".
  std::string all() const { return edGetRawText(wp, {{1, 0}, {last(), edBeadEnd(wp, last())}}, true, false); }
  // The first TEXT bead holding the text.
  int textBead(const std::string& t) const {
    // The whole text of the bead must match, not a part of it. Bead numbers shift when an edit
    // splits or joins text, so tests search again after editing. The search starts at 1, which
    // leaves 0 free to mean that nothing was found.
    for (int i = 1; i < wp->numBeads; ++i)
      if (WpClassOf(wp, i) == ED_TEXT && t == EdBeadText(WpBead<EdTextBead>(wp, i))) return i;
    return 0;
  }
  // Writes the two ends straight into the document, with no check and no reordering, so the caller
  // passes them in document order and within the beads.
  void select(int b0, int o0, int b1, int o1) {
    wp->selStart = {b0, o0};
    wp->selEnd = {b1, o1};
  }
  // Flag word and record over the selection.
  uint32_t agreeing(WpTextAttrs* rec) {
    // The flag word tells which attributes are the same over the whole selection, and the record
    // holds their values. A bold bit in the record therefore means something only when WP_TM_BOLD
    // is set in the flags, and the tests check both.
    uint32_t flags = 0;
    WpResolveSelectedTextAttrs(wp, &flags, rec);
    return flags;
  }
};

TEST_F(KelEdit, ToggleOverPartlyBoldTextMakesAllBoldThenNone) {
  read("<text \"plain \"><text \"bold\" bold>\n<para \"Normal\">\n");
  const int first = textBead("plain "), second = textBead("bold");
  // The selection starts in one bead and ends in the next: 4 is the length of "bold", so both
  // texts are covered completely.
  select(first, 0, second, 4);
  ASSERT_EQ(doIt(wp, 2015).code, 0);
  WpTextAttrs rec{};
  EXPECT_TRUE(agreeing(&rec) & WP_TM_BOLD);
  EXPECT_TRUE(rec.textFlags & WP_TF_BOLD) << "all of it bold";
  ASSERT_EQ(doIt(wp, 2015).code, 0);
  EXPECT_TRUE(agreeing(&rec) & WP_TM_BOLD);
  EXPECT_FALSE(rec.textFlags & WP_TF_BOLD) << "none of it bold";
  EXPECT_EQ(all(), "plain bold ");
  // Each toggle is one undo step, and undo gives back the partly bold text.
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2004).result), -1);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2004).result), -1);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2004).result), 0) << "nothing more to undo is false";
  // The undo that found nothing has not disturbed the steps already undone, so a redo still
  // succeeds.
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2005).result), -1);
}

// A copy changes nothing of the document: a step undone just before it can still be
// redone, whether the copy takes part of a bead (the markers split it) or all of it.
TEST_F(KelEdit, CopyAfterAnUndoKeepsTheRedo) {
  // Offsets of the copied part within the 13 characters of "plain words  ": 1 to 4 lies inside the
  // bead, 0 to 13 is the whole of it.
  struct Case {
    int from, to;
  };
  for (const Case& c : {Case{1, 4}, Case{0, 13}}) {
    read(para("plain words  "));
    const int b = textBead("plain words  ");
    select(b, 0, b, 5);
    ASSERT_EQ(doIt(wp, 2015).code, 0);
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2004).result), -1);
    // Bold on the first five characters had split the bead. Finding the full text in one bead
    // again shows that undo joined the pieces, and gives the number to use from here on.
    const int b2 = textBead("plain words  ");
    ASSERT_NE(b2, 0);
    select(b2, c.from, b2, c.to);
    ASSERT_EQ(doIt(wp, 2007).code, 0);
    // Three spaces at the end: two belong to the text and one stands for the paragraph end.
    EXPECT_EQ(all(), "plain words   ");
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2005).result), -1) << c.from << ": the bold step is redone";
    // After the redo only "plain" is bold, so it has a bead of its own and can be found by that
    // text.
    const int bold = textBead("plain");
    ASSERT_NE(bold, 0) << c.from;
    select(bold, 0, bold, 5);
    WpTextAttrs rec{};
    EXPECT_TRUE(agreeing(&rec) & WP_TM_BOLD);
    EXPECT_TRUE(rec.textFlags & WP_TF_BOLD) << c.from;
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2004).result), -1);
    EXPECT_EQ(all(), "plain words   ") << c.from;
  }
}

// Code 2017 toggles underline and 2016 italic. Any uniform underline counts as on, so the first
// toggle clears the double kind instead of changing it to single.
TEST_F(KelEdit, UnderlineToggleRemovesAUniformDoubleUnderlineAndItalicGoesOn) {
  read(para("underlined twice", "double-underline"));
  const int b = textBead("underlined twice");
  select(b, 0, b, 16);
  ASSERT_EQ(doIt(wp, 2017).code, 0);
  WpTextAttrs rec{};
  EXPECT_TRUE(agreeing(&rec) & WP_TM_UNDERLINE);
  EXPECT_EQ(rec.textFlags & WP_TF_UNDERLINE, 0);
  ASSERT_EQ(doIt(wp, 2017).code, 0);
  agreeing(&rec);
  // The underline field holds a kind, not just on or off. Shifted down by 6 it gives the number of
  // the kind, and 1 is single.
  EXPECT_EQ((rec.textFlags & WP_TF_UNDERLINE) >> 6, 1) << "a second toggle gives the single kind";
  ASSERT_EQ(doIt(wp, 2016).code, 0);
  agreeing(&rec);
  EXPECT_TRUE(rec.textFlags & WP_TF_ITALIC);
  EXPECT_EQ((rec.textFlags & WP_TF_UNDERLINE) >> 6, 1) << "italic leaves the underline";
}

// 2142 opens a step under a label and 2143 closes it with the same label. The edits made between
// them, typing by 2257 and the hard space by 2062, count as one step, and undoDepth must be back
// at 0 afterwards.
TEST_F(KelEdit, MacroUndoStepsKeepTheirLabelsAndTypingGoesInThem) {
  read(para("text"));
  const int b = textBead("text");
  // Offset 4 is the end of "text", so the typed words follow it.
  select(b, 4, b, 4);
  const int steps = wp->undoCount;
  ASSERT_EQ(doIt(wp, 2142, {str("Mine Untranslated")}).code, 0);
  ASSERT_EQ(doIt(wp, 2257, {str(" more")}).code, 0);
  ASSERT_EQ(doIt(wp, 2062).code, 0);
  ASSERT_EQ(doIt(wp, 2143, {str("Mine Untranslated")}).code, 0);
  EXPECT_EQ(wp->undoDepth, 0);
  EXPECT_EQ(wp->undoCount, steps + 1) << "a2 omitted: a step of its own";
  EXPECT_EQ(all(), "text more\xA0 ");
  Outcome status = doIt(wp, 2225);
  ASSERT_TRUE(KvIsArray(status.result));
  // Element 0 is the number of steps and element 1 the label of the step just closed, given back
  // exactly as the macro passed it.
  EXPECT_EQ(KvIntFromArray(status.result, 0), steps + 1);
  EXPECT_STREQ(KvStrPtrFromArray(status.result, 1), "Mine Untranslated");
  EXPECT_STREQ(KvStrPtrFromArray(status.result, 3), "");
  // A merged step is undone with the one before.
  ASSERT_EQ(doIt(wp, 2142, {str("Joined"), n(-1)}).code, 0);
  // With -1 as its second argument 2142 merges: undoCount stays at steps + 1, and the single undo
  // below takes away this edit together with the typed text.
  ASSERT_EQ(doIt(wp, 2013).code, 0);
  ASSERT_EQ(doIt(wp, 2143, {str("Joined")}).code, 0);
  EXPECT_EQ(wp->undoCount, steps + 1);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2004).result), -1);
  EXPECT_EQ(all(), "text ");
  ASSERT_EQ(doIt(wp, 2144).code, 0);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2004).result), 0);
}

// With a selection 2095 deletes just that: offsets 1 to 3 of "one" are "ne", leaving "o". With
// only a cursor it takes the word around it.
TEST_F(KelEdit, DeleteWordTakesTheSelectionOrTheWordAroundTheCursor) {
  read(para("one two three four"));
  const int b = textBead("one two three four");
  select(b, 1, b, 3);
  ASSERT_EQ(doIt(wp, 2095).code, 0);
  EXPECT_EQ(all(), "o two three four ") << "exactly the selection";
  const int c = textBead("o two three four");
  // In "o two three four" offset 3 is the "w" of "two", so "two" and the space after it go.
  select(c, 3, c, 3);
  ASSERT_EQ(doIt(wp, 2095).code, 0);
  EXPECT_EQ(all(), "o three four ") << "the word with its space";
  // Select all keeps the view where it is.
  ASSERT_EQ(doIt(wp, 2014).code, 0);
  EXPECT_TRUE(WpAppOf(wp).loop.suppressNextScroll);
  // Select all runs from the bead after flowStart to the bead before flowEnd; the two bounding
  // beads stay outside the selection.
  EXPECT_EQ(wp->selStart.bead, wp->flowStart + 1);
  EXPECT_EQ(wp->selEnd.bead, wp->flowEnd - 1);
}

TEST_F(KelEdit, StylesAndSavedParagraphAttributes) {
  read(para("first") + para("second"),
       "<style \"Heading\" parent \"Normal\" bold>\n");
  const Outcome names = doIt(wp, 2025);
  ASSERT_TRUE(KvIsArray(names.result));
  // Normal is listed first, though the styles text above declares only Heading.
  ASSERT_EQ(KvArraySize(names.result), 2);
  EXPECT_STREQ(KvStrPtrFromArray(names.result, 0), "Normal");
  EXPECT_STREQ(KvStrPtrFromArray(names.result, 1), "Heading");
  const int b = textBead("first");
  select(b, 0, b, 0);
  ASSERT_EQ(doIt(wp, 2026, {str("Heading"), n(0)}).code, 0);
  // The paragraph bead comes after its text, so the search starts at the text bead. From here on
  // this variable hides the para() helper, so no further flow can be built with it in this test.
  const int para = EdTrySearchForBeadType(wp, b, ED_PARAGRAPH, 0);
  EXPECT_STREQ(WpBead<EdParagraphBead>(wp, para)->attrs->styleName, "Heading");
  EXPECT_STREQ(KvStrPtrFromDataPtr(doIt(wp, 2027).result), "Heading");
  EXPECT_TRUE(KvIsArray(doIt(wp, 2024, {str("Heading")}).result));
  EXPECT_EQ(doIt(wp, 2024, {str("Missing")}).result, KV_NULL);
  // The paragraph attributes read back and set again change nothing that shows.
  const Outcome flagged = doIt(wp, 2250);
  ASSERT_TRUE(KvIsArray(flagged.result));
  const int steps = wp->undoCount;
  // A copy is passed because flagged.result is already in gMade. Setting the same attributes again
  // still records a step.
  EXPECT_EQ(doIt(wp, 2251, {KvCopyData(flagged.result)}).code, 0);
  EXPECT_EQ(wp->undoCount, steps + 1) << "one step";
  EXPECT_TRUE(KvIsArray(doIt(wp, 2248).result));
  // 2219 with nothing saved has no effect; once saved, new paragraphs take them.
  ASSERT_EQ(doIt(wp, 2219, {n(-1)}).code, 0);
  EXPECT_EQ(wp->defaultParaBead, nullptr);
  ASSERT_EQ(doIt(wp, 2079).code, 0);
  ASSERT_NE(wp->savedParaBead, nullptr);
  ASSERT_EQ(doIt(wp, 2219, {n(-1)}).code, 0);
  // The pointers themselves are equal: the default refers to the saved bead and is not a second
  // bead with the same attributes.
  EXPECT_EQ(wp->defaultParaBead, wp->savedParaBead);
  ASSERT_EQ(doIt(wp, 2081).code, 0);
  EXPECT_EQ(wp->defaultParaBead, nullptr) << "2081 turns the flag over";
  ASSERT_EQ(doIt(wp, 2226, {str("Heading"), n(-1), n(0)}).code, 0);
  // Searched afresh, since bead numbers from before an edit need not hold after it. Heading was
  // declared with Normal as its parent, so that is the name expected.
  const int moved = EdTrySearchForBeadType(wp, textBead("first"), ED_PARAGRAPH, 0);
  EXPECT_STREQ(WpBead<EdParagraphBead>(wp, moved)->attrs->styleName, "Normal") << "its paragraphs take the parent";
}

// The cell's text is followed by the cell end and not by a paragraph bead, so there is no
// paragraph to take tab stops from. The answer is an empty array with code 0, neither an error nor
// KV_NULL.
TEST_F(KelEdit, TabStopsOfACellWithoutAParagraphMarkAreNone) {
  read("<row_start>\n<text \"cell\">\n<cell_end width:2000 lastCellInRow>\n" + para("after"));
  const Outcome inCell = doIt(wp, 2169, {n(textBead("cell"))});
  ASSERT_EQ(inCell.code, 0) << inCell.text;
  ASSERT_TRUE(KvIsArray(inCell.result));
  EXPECT_EQ(KvArraySize(inCell.result), 0);
}

TEST_F(KelEdit, ErrorsLeaveTheDocumentAsItWas) {
  read(para("alpha beta") + "<marker \"M\">\n" + para("gamma"));
  const int text = textBead("alpha beta");
  // The offset after the last character, 10 for "alpha beta". It serves below as a split place
  // that must be refused, because the second half would be empty.
  const int end = edBeadEnd(wp, text);
  const int paraBead = EdTrySearchForBeadType(wp, text, ED_PARAGRAPH, 0);
  select(text, 0, text, 5);
  // One refused call: the code and its arguments, then the error number, message and detail
  // expected. The detail names the built-in, or the style for the two style errors.
  struct Case {
    int code;
    std::vector<KelData> args;
    int error;
    std::string text, detail;
  };
  // The locations and beads are built once, against the document as read. They stay valid through
  // the loop only because every call in the table fails without moving a bead. In the second 2078
  // case, three beads from last() - 1 would reach one past the end.
  const Case cases[] = {
      {2096, {}, 4135, "Not yet implemented", "WP_SELECTION_LARGER@"},
      {2103, {}, 4135, "Not yet implemented", "WP_SELECTION_SMALLER@"},
      {2106, {}, 4135, "Not yet implemented", "WP_TRANSPOSE_CHARS@"},
      {2029, {str("Missing"), str(""), n(0)}, 1, "Cannot replace non-existent style", "Missing"},
      {2226, {str("Normal"), n(0), n(0)}, 1, "Cannot delete top style", "Normal"},
      {2078, {n(0), n(1)}, 4135, "Invalid bead number", "WP_GET_BEADS@"},
      {2078, {n(last() - 1), n(3)}, 4135, "Invalid bead number", "WP_GET_BEADS@"},
      {2147, {n(text)}, 4135, "Passed bead not a paragraph", "WP_FIND_FIRST_IN_PARA@"},
      {2170, {n(text), WpBeadForKel(wp, paraBead)}, 4135, "Beads must be of the same class", "WP_REPLACE_BEAD@"},
      {2191, {loc(wp, paraBead, 0)}, 4135, "Passed location not in text bead", "WP_SPLIT_BEAD@"},
      {2191, {loc(wp, text, 0)}, 4135, "Split must occur after 1st character of text", "WP_SPLIT_BEAD@"},
      {2191, {loc(wp, text, end)}, 4135, "Split must occur after 1st character of text", "WP_SPLIT_BEAD@"},
      {2138, {loc(wp, last() + 5, 0), WpBeadForKel(wp, text)}, 4135, "Invalid location", "WP_INSERT_BEAD@"},
      {2023, {WpBeadForKel(wp, text), str(""), n(0)}, 4135, "Passed bead not a style", "WP_SET_STYLE@"},
  };
  const std::string before = all();
  const int beads = wp->numBeads;
  const uint32_t changes = wp->changeCount;
  // The state is compared after each call and not just at the end, so a call that changes
  // something or leaves an undo step open is named by its code.
  for (const Case& c : cases) {
    const Outcome o = doIt(wp, c.code, c.args);
    EXPECT_EQ(o.code, c.error) << c.code;
    EXPECT_EQ(o.text, c.text) << c.code;
    EXPECT_EQ(o.detail, c.detail) << c.code;
    EXPECT_EQ(wp->undoDepth, 0) << c.code;
    EXPECT_EQ(wp->numBeads, beads) << c.code;
    EXPECT_EQ(wp->changeCount, changes) << c.code;
  }
  EXPECT_EQ(all(), before);
  // A marker flag on a bead that is no marker opens no step either.
  const int steps = wp->undoCount;
  EXPECT_EQ(doIt(wp, 2153, {n(text), n(-1)}).code, 0);
  EXPECT_EQ(wp->undoCount, steps);
  EXPECT_EQ(wp->changeCount, changes);
}

TEST_F(KelEdit, BeadArrayReadsSearchesAndSlots) {
  read(para("alpha beta") + "<marker \"M\">\n" + para("gamma"));
  const int text = textBead("alpha beta");
  // Four classes are asked for from the last bead but one. Two exist; the other two come back as
  // 0, where 2078 refuses such a range with an error.
  const Outcome classes = doIt(wp, 2145, {n(last() - 1), n(4)});
  ASSERT_TRUE(KvIsArray(classes.result));
  ASSERT_EQ(KvArraySize(classes.result), 4);
  EXPECT_EQ(KvIntFromArray(classes.result, 0), WpClassOf(wp, last() - 1));
  EXPECT_EQ(KvIntFromArray(classes.result, 1), WpClassOf(wp, last()));
  EXPECT_EQ(KvIntFromArray(classes.result, 2), 0) << "past the array";
  EXPECT_EQ(KvIntFromArray(classes.result, 3), 0);
  // A count of 0 is taken as 1, and a start before the array reads as 0.
  const Outcome low = doIt(wp, 2145, {n(-1), n(0)});
  EXPECT_EQ(KvArraySize(low.result), 1);
  EXPECT_EQ(KvIntFromArray(low.result, 0), 0);
  // Markers are found by name. Bead 0 is the answer for a name that is not there, so a real marker
  // always has a number above it.
  const int marker = KvIntFromDataPtr(doIt(wp, 2152, {str("M")}).result);
  ASSERT_GT(marker, text);
  EXPECT_EQ(WpClassOf(wp, marker), ED_MARKER);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2152, {str("N")}).result), 0);
  // Forwards with a limit of 0 searches to the last bead; a stop class ends it.
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2146, {n(1), n(ED_MARKER), n(1), n(0), n(0)}).result), marker);
  // The paragraph bead of "alpha beta" lies before the marker, so the stop class ends the search
  // first and the result is 0.
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2146, {n(1), n(ED_MARKER), n(1), n(0), n(ED_PARAGRAPH)}).result), 0);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2146, {n(last()), n(ED_MARKER), n(0), n(1), n(0)}).result), marker);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2188, {n(1), n(ED_TEXT), n(1), n(0), n(0)}).result), text);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2151, {n(text)}).result), 10);
  // Offsets count from 0: "alpha" fills 0 to 4, the space is 5 and "b" is 6.
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2149, {loc(wp, text, 6)}).result), 'b');
  // Offset 7 is inside "beta", and the word found runs from 6 to 10, its end offset being one past
  // the last letter.
  const Outcome word = doIt(wp, 2148, {loc(wp, text, 7), n(0), n(1), n(0)});
  WpRange r{};
  WpRangeFromKel(wp, word.result, &r);
  EXPECT_EQ(r.start.offset, 6);
  EXPECT_EQ(r.end.offset, 10);
  // Paragraphs are counted from 0, so 1 asks for the second, and 9, beyond the last, gives
  // KV_NULL.
  const Outcome second = doIt(wp, 2076, {n(1)});
  WpRangeFromKel(wp, second.result, &r);
  EXPECT_EQ(r.start.bead, marker) << "the marker begins the second paragraph";
  EXPECT_EQ(r.end.bead, textBead("gamma") + 1);
  EXPECT_EQ(doIt(wp, 2076, {n(9)}).result, KV_NULL);
  const Outcome got = doIt(wp, 2077, {WpKelRangeArray(wp, {{text, 0}, {text, 5}})});
  EXPECT_STREQ(KvStrPtrFromDataPtr(got.result), "alpha");
  // The text slots: a text kept, an empty one clears.
  EXPECT_STREQ(KvStrPtrFromDataPtr(doIt(wp, 2157).result), "");
  // 2158 and 2160 write two separate slots, read back by 2157 and 2159. The second write must not
  // disturb the first.
  doIt(wp, 2158, {str("kept")});
  doIt(wp, 2160, {str("other")});
  EXPECT_STREQ(KvStrPtrFromDataPtr(doIt(wp, 2157).result), "kept");
  EXPECT_STREQ(KvStrPtrFromDataPtr(doIt(wp, 2159).result), "other");
  doIt(wp, 2158, {str("")});
  EXPECT_STREQ(KvStrPtrFromDataPtr(doIt(wp, 2157).result), "");
  // As with 2145, a count of 0 gives one bead.
  const Outcome beads = doIt(wp, 2078, {n(text), n(0)});
  EXPECT_EQ(KvArraySize(beads.result), 1);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2223, {n(text)}).result), 0);
}

TEST_F(KelEdit, InsertBeadAtTheThreePlacesAndSplit) {
  read(para("abcdef"));
  const int b = textBead("abcdef");
  // This value does not depend on the document it was taken from: the loop reads the flow anew for
  // each case and goes on inserting copies of it.
  KelData bead = WpBeadForKel(wp, b);
  struct Case {
    int offset;
    int place;  // from b
    std::string text;
  };
  // Before the bead, after it, and between the halves of a split.
  const Case cases[] = {{0, 0, "abcdefabcdef "}, {6, 1, "abcdefabcdef "}, {3, 1, "abcabcdefdef "}};
  // A fresh document each time puts the text back at bead b. Offset 0 puts the new bead at b and
  // offset 6 puts it at b + 1. Offset 3 splits the text into "abc" and "def" and puts the new bead
  // between them, also at b + 1.
  for (const Case& c : cases) {
    read(para("abcdef"));
    const int steps = wp->undoCount;
    // doIt hands its arguments to gMade, so a copy goes in and the original is freed by hand at
    // the end of the test.
    const Outcome o = doIt(wp, 2138, {loc(wp, b, c.offset), KvCopyData(bead)});
    ASSERT_EQ(o.code, 0) << o.text;
    EXPECT_EQ(KvIntFromDataPtr(o.result), b + c.place) << c.offset;
    EXPECT_EQ(all(), c.text) << c.offset;
    EXPECT_EQ(wp->undoCount, steps + 1);
    doIt(wp, 2004);
    EXPECT_EQ(all(), "abcdef ") << "one step undoes it";
  }
  // The last case was undone, so the document is "abcdef" once more. Two copies go in at b and b +
  // 1, and the returned range ends at offset 6, the end of the second. An empty array inserts
  // nothing and gives KV_NULL.
  const Outcome many = doIt(wp, 2139, {loc(wp, b, 0), KvAddDataToArray(KvAddDataToArray(KvMakeArray(0), 0, KvCopyData(bead)), 1, KvCopyData(bead))});
  WpRange r{};
  WpRangeFromKel(wp, many.result, &r);
  EXPECT_EQ(r.start.bead, b);
  EXPECT_EQ(r.end.bead, b + 1);
  EXPECT_EQ(r.end.offset, 6);
  EXPECT_EQ(doIt(wp, 2139, {loc(wp, b, 0), KvMakeArray(0)}).result, KV_NULL);
  // Outside equation mode an equation is not inserted, and that is no error.
  const int beads = wp->numBeads;
  const Outcome equation = doIt(wp, 2138, {loc(wp, b, 0), ints({ED_EQUATION})});
  EXPECT_EQ(equation.code, 0) << equation.text;
  EXPECT_EQ(KvIntFromDataPtr(equation.result), b);
  EXPECT_EQ(wp->numBeads, beads);
  // Three beads of "abcdef" stand here. Splitting the first at 2 leaves "ab" at b and "cdef" at b
  // + 1, with the two others after them.
  ASSERT_EQ(doIt(wp, 2191, {loc(wp, b, 2)}).code, 0);
  EXPECT_STREQ(EdBeadText(WpBead<EdTextBead>(wp, b)), "ab");
  EXPECT_STREQ(EdBeadText(WpBead<EdTextBead>(wp, b + 1)), "cdef");
  // The range from offset 1 of "ab" to offset 2 of "cdef" removes "b" and "cd". What remains is
  // "a", "ef" and the two whole texts.
  const Outcome left = doIt(wp, 2140, {WpKelRangeArray(wp, {{b, 1}, {b + 1, 2}})});
  EXPECT_EQ(all(), "aefabcdefabcdef ");
  KvFreeData(bead);
}

// 2069 counts pages from 0 and 2218 from 1, so the same location on the first page gives 0 and 1.
TEST_F(KelEdit, PageOfALocationCountsFromZeroAndFromOne) {
  read(para("on the first page") + "<page_break>\n" + para("on the second"));
  // The formatter is set up before any location is asked for its page.
  FmInit(wp);
  const int first = textBead("on the first page"), second = textBead("on the second");
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2069, {loc(wp, first, 0)}).result), 0);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2218, {loc(wp, first, 0)}).result), 1);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2218, {loc(wp, second, 0)}).result), 2);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2214, {loc(wp, first, 0), n(-1)}).result), 12240 - 2 * 1440);
}

// ---- the host program ----------------------------------------------------------------------

TEST(KelEditProgram, NamesTypeSplitAndUndoOnADocument) {
  Dir d;
  const std::string doc = wpcalltest::gpl(d);
  argFile(d.file("type.kel"), KvAddStrToArray(KvMakeArray(0), 0, "Typed"));
  // The names joined by + run in turn on one document, each file of arguments standing after the
  // name it belongs to. Two undos and a redo leave an undone step behind when the copy runs.
  Ran r = call(doc, "WP_TYPE@ " + q(d.file("type.kel")) + " + WP_RETURN_KEY@ + WP_BOLD@ + WP_UNDO@ + WP_UNDO@ + WP_REDO@"
                    " + WP_COPY@");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
  // The outer array is the argument list, and its single entry is the location, bead 1 at offset
  // 0. Without the nesting, 1 and 0 would be two arguments.
  argFile(d.file("start.kel"), KvAddDataToArray(KvMakeArray(0), 0, ints({1, 0})));
  Ran e = call(doc, "WP_SPLIT_BEAD@ " + q(d.file("start.kel")));
  // An error in a built-in ends the host with status 1 and prints the number, the message and the
  // detail, separated by colons.
  EXPECT_EQ(e.status, 1) << e.out;
  EXPECT_NE(e.out.find("error 4135: Passed location not in text bead: WP_SPLIT_BEAD@"), std::string::npos) << e.out;
}

// ---- the keys in the window ------------------------------------------------------------------

// The task's window on the display, ended with the test.
struct WindowTask {
  // window holds the id that xdotool found. It stays empty if the window never appeared, which the
  // test must check before sending keys.
  std::string display, window;
  Child child;
  WindowTask(const std::string& disp, const std::string& options, const std::string& title) : display(disp) {
    // exec replaces the shell with kvhost, so the child process is the program itself and ending
    // the child ends the window too.
    const std::string cmd = "DISPLAY=" + disp + " KVHOME=" + q(KV_TEXTFONTS_SUITE) + " exec " + kBin +
                            "/kvhost run libwords -T " + title + " " + options + " >/dev/null 2>&1";
    child = Fork([&] { execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr)); });
    // Looks up to 100 times, a tenth of a second apart, so about ten seconds in all. The title is
    // anchored at both ends so that a longer title does not match.
    for (int i = 0; i < 100 && window.empty(); ++i) {
      std::istringstream ids(x("xdotool search --name " + q("^" + title + "$")).out);
      ids >> window;
      if (window.empty()) usleep(100000);
    }
  }
  Ran x(const std::string& cmd) const { return sh("DISPLAY=" + display + " " + cmd); }
  // Each key's command runs as a task of its own: the next key waits a moment.
  void keys(const std::string& names) const {
    // Key names are separated by spaces, and each is sent in a command of its own to this window's
    // id.
    std::istringstream each(names);
    for (std::string key; each >> key;) {
      x("xdotool key --window " + window + " " + key);
      usleep(300000);
    }
  }
  // Unlike keys(), this names no window: the text goes to whichever window has the focus, so the
  // window must be focused first.
  void type(const std::string& text) const { x("xdotool type --delay 40 " + q(text)); }
};

TEST(KelEditKeys, ReturnBackspaceDeleteBoldOverASelectedWordUndoAndRedoAreSavedAndPrinted) {
  // Without a display the test is skipped, unless KV_REQUIRE_DISPLAY is set, when it fails
  // instead. The window itself opens on the private server started next.
  if (!std::getenv("DISPLAY")) {
    if (std::getenv("KV_REQUIRE_DISPLAY")) FAIL() << "no display";
    GTEST_SKIP() << "no display";
  }
  kvtesting::PrivateXServer server({"-screen", "0", "1280x1024x24"});
  ASSERT_FALSE(server.display().empty());
  Dir d;
  const std::string doc = d.file("keys.kw");
  {
    // The task lives only in this block, so its window is gone before the saved file is read,
    // converted and printed.
    WindowTask task(server.display(), "-w8000 -h4000 -c " + q(doc), "Keys");
    ASSERT_FALSE(task.window.empty());
    usleep(500000);
    task.x("xdotool windowfocus --sync " + task.window);
    // The "x" is typed only for BackSpace to remove, and Return then starts the second paragraph.
    task.type("First linex");
    task.keys("BackSpace Return");
    // The cursor ends at offset 15. Four Lefts bring it to 11, before " end", and four with Shift
    // select 7 to 11, which is "bold".
    task.type("Second bold end");
    // Shift+Left over the word before " end", Ctrl+B makes it bold; undo takes the
    // bold away, a copy of the last letter leaves the undone step, and redo gives
    // the bold back.
    task.keys("Left Left Left Left shift+Left shift+Left shift+Left shift+Left ctrl+b ctrl+z End shift+Left ctrl+c "
              "ctrl+y");
    // At the document's start, Delete takes its first character.
    task.keys("Home Delete ctrl+s");
    // Waits up to five seconds for the saved file to appear.
    for (int i = 0; i < 50 && !std::filesystem::exists(doc); ++i) usleep(100000);
    ASSERT_TRUE(std::filesystem::exists(doc));
    // The file can exist before it is completely written, so a little more time is given.
    usleep(300000);
    // The picture is for a person to look at; no check reads it. The process number in its name
    // keeps runs apart.
    task.x("xwd -silent -id " + task.window + " | xwdtopnm | pnmtopng > " + q(::testing::TempDir() + std::to_string(getpid()) + "_wpkeledit_keys.png"));
  }
  const std::string saved = slurp(doc);
  EXPECT_NE(saved.find("<text \"bold\" bold"), std::string::npos) << "only the selected word is bold\n" << saved;
  std::filesystem::create_directories(d.file("mods"));
  // The driver is pointed at mods with -p, so the two filters it is asked for are linked there.
  for (const char* p : {"fromkv4", "towp6"})
    std::filesystem::create_symlink(kBin + "/" + p, d.file(std::string("mods/") + p));
  Ran converted = sh("cd " + q(d.path) + " && " + kBin + "/convdriver -p mods -im fromkv4 -om towp6 keys.kw");
  ASSERT_EQ(converted.status, 0) << converted.out;
  // Delete at the document's start took the "F", hence "irst line". The "x" is gone too, and
  // Return shows as a line break.
  EXPECT_EQ(sh("wpd2text " + q(d.file("keys.kw.doc"))).out, "irst line\nSecond bold end\n");
  // Printed, the word Ctrl+B made bold is in the bold face.
  Ran printed = sh("env -u DISPLAY KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " + kBin + "/kvhost run libwords -B -v " + q(doc) +
                   " -P -file " + q(d.file("keys.ps")));
  ASSERT_EQ(printed.status, 0) << printed.out;
  ASSERT_EQ(sh("ps2pdf " + q(d.file("keys.ps")) + " " + q(d.file("keys.pdf"))).status, 0);
  const std::string fonts = sh("pdffonts " + q(d.file("keys.pdf"))).out;
  // The space after each name matters: "Times-Bold " does not match Times-BoldItalic, so only the
  // plain bold face satisfies it.
  EXPECT_NE(fonts.find("Times-Bold "), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("Times-Roman "), std::string::npos) << fonts;
}

}  // namespace
