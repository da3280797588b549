// Typing at the cursor: the characters kept, smart quotes and sentence spacing,
// overtype, entry cells that fill and advance, Backspace that would join
// paragraphs of two styles, and the limits of a flow.
#include <cstring>
#include <string>
#include <vector>

#include "editfixture.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpnotice.h"
#include "wpput.h"
#include "wpstyles.h"
#include "wptop.h"

namespace {

// Types and deletes at a cursor in a small document and compares the resulting beads. A test
// places the cursor, sends characters or a deletion through the editing calls, then checks the
// text with texts, the whole document with dump, or the bells and status line noted for the user
// interface. Tests that loop over cases remove their beads at the end of a pass, so the next case
// starts from the same positions. The last two tests check flow limits, paragraph moves and
// selections instead of typing.
class TypingTest : public EditTest {
protected:
  // A paragraph of the text before the skeleton's empty one; its text bead.
  int paragraph(const char* s) {
    // The paragraph takes two beads, its text at the returned index and its mark after it, which
    // is why callers delete two.
    int at = wp->flowStart + 1;
    addParagraph(at, s);
    return at;
  }
  // Start and end at one place make a cursor without a selection. The anchor is left as it is.
  void cursor(int bead, int offset) { wp->selStart = wp->selEnd = {bead, offset}; }
};

TEST_F(TypingTest, ControlCharactersAreDropped) {
  struct Case {
    // One literal is split after its hex escapes because a following b or c would count as a
    // further hex digit: \x01b would be the single character 0x1b.
    std::string typed;
    const char* kept;
  } cases[] = {{"\x01", ""}, {"\x7f", ""}, {"\x96", ""}, {"a\x01" "b\x7f" "c", "abc"},
               {"\t", "\t"}, {"\n", "\n"}, {"\x80", "\x80"}, {"\xa0", "\xa0"}};
  for (const Case& c : cases) {
    int t = paragraph("");
    cursor(t, 0);
    WpInsertWTextAtCursor(wp, c.typed.c_str(), false, false);
    // The cast prints the byte as a positive number, 150 for 0x96, also where char is signed.
    EXPECT_EQ(texts(t, t), c.kept) << int(static_cast<unsigned char>(c.typed[0]));
    edDeleteSomeBeads(wp, t, 2);
  }
}

TEST_F(TypingTest, SmartQuotesAndSentenceSpacing) {
  struct Case {
    // The value works as two bits: 1 turns typed quotes into doubled ones, 2 governs spacing, 3
    // does both and 0 leaves typing alone.
    int mode;
    const char* before;
    int at;  // cursor offset; -1 the end
    const char* typed;
    // A quote opens after a space and closes after a word whose quote is open. Two spaces stay
    // after a full stop, while a word gets one and the second is dropped; a third space after a
    // full stop is dropped too.
    const char* after;
  } cases[] = {
      {1, "say ", -1, "\"", "say ``"},
      {1, "say ``hi", -1, "\"", "say ``hi''"},
      {1, "``a'' b ", -1, "\"", "``a'' b ``"},
      {0, "say ", -1, "\"", "say \""},
      {2, "end.", -1, "  ", "end.  "},
      {2, "word", -1, "  ", "word "},
      {2, "end.  ", -1, " ", "end.  "},
      {2, "a b", 1, " ", "a b"},  // moves over the space that is there
      {3, "end.", -1, " \"x", "end. ``x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " + " + c.typed);
    int t = paragraph(c.before);
    wp->smartTyping = uint8_t(c.mode);
    cursor(t, c.at < 0 ? int(std::strlen(c.before)) : c.at);
    // Characters go in one at a time because the result for one depends on those before it: after
    // "word" the first space is kept and the second, now following a space, is not.
    for (const char* p = c.typed; *p; ++p) WPInsertWCharAtCursor(wp, *p, false);
    EXPECT_EQ(texts(t, t), c.after);
    if (std::strcmp(c.before, "a b") == 0) {
      // The text is unchanged in this case, so the move from offset 1 to 2 is the sole sign that
      // the space was handled.
      EXPECT_EQ(wp->selStart.offset, 2);
    }
    edDeleteSomeBeads(wp, t, 2);
  }
}

TEST_F(TypingTest, OvertypeReplacesTheCharactersAfterTheCursor) {
  int t = paragraph("abcdef");
  wp->overtype = true;
  cursor(t, 0);
  WpInsertWTextAtCursor(wp, "XYZ", false, false);
  // Three typed characters replace abc and leave def; with plain insertion the result would be
  // XYZabcdef.
  EXPECT_EQ(texts(t, t + 1), "XYZdef");
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(TypingTest, AFullEntryCellAdvancesToTheNextArea) {
  struct Case {
    int caseMode;
    const char* first;
  } cases[] = {{0, "abc"}, {2, "ABC"}};
  for (const Case& c : cases) {
    int at = wp->flowStart + 1;
    // The row is laid out as row start, then a paragraph mark and a cell end for both cells, five
    // beads in all.
    std::vector<EdBead*> row{bead(ED_ROW_START)};
    for (int k = 0; k < 2; ++k) {
      auto* ce = static_cast<EdCellEndBead*>(bead(ED_CELL_END));
      if (k == 0) {
        ce->maxChars = 3;
        // The case mode shares the byte with the flag bits, so it is shifted into its own place.
        // Mode 0 keeps abc and mode 2 makes it ABC.
        ce->cellFlags = uint8_t(ED_CELL_NEXTIFFULL | (c.caseMode << ED_CELL_CASE_SHIFT));
        ce->promptText = "second cell";
      } else {
        ce->cellFlags = ED_CELL_LASTINROW;
      }
      row.push_back(bead(ED_PARAGRAPH));
      row.push_back(ce);
    }
    insert(at, row);
    wp->formMode = true;
    cursor(at + 1, 0);
    WpInsertWTextAtCursor(wp, "abcde", false, false);
    // Typing adds one text bead to both cells, so the first now ends at at + 3 and the second runs
    // from at + 4 to at + 6. That also makes seven beads to delete. The limit of 3 splits abcde
    // into abc and de.
    EXPECT_EQ(texts(at, at + 3), c.first);
    EXPECT_EQ(texts(at + 4, at + 6), "de");
    // The first cell carries a prompt text, yet the status line must be empty once typing has
    // ended in the second.
    EXPECT_EQ(WpUiNotesOf(wp).statusLine, "");
    EXPECT_EQ(structureProblems(), "");
    wp->formMode = false;
    edDeleteSomeBeads(wp, at, 7);
  }
}

TEST_F(TypingTest, AFullEntryFieldAdvancesToTheNextField) {
  auto entry = [&](int maxChars, uint8_t flags) {
    EdFieldStartBead* f = field(26);
    f->block[WP_FLD_MAX_CHARS] = maxChars;
    f->entryFlags = flags;
    // The value lies between the split and the end bead. It starts out empty, so its place is the
    // end bead itself, three beads after the start.
    return std::vector<EdBead*>{f, text("m"), bead(ED_FIELD_SPLIT), bead(ED_FIELD_END)};
  };
  int at = wp->flowStart + 1;
  std::vector<EdBead*> beads = entry(2, uint8_t(2 | 1 << 3));  // next if full, lower case
  beads.push_back(text(" and "));
  for (EdBead* b : entry(0, 0)) beads.push_back(b);
  insert(at, beads);
  wp->formMode = true;
  cursor(at + 3, 0);  // the first field's value, empty
  WpInsertWTextAtCursor(wp, "ABCD", false, false);
  // The limit of 2 and the lower-case flag belong to the first field: AB becomes ab there, and CD
  // passes to the second field unaltered. That field's limit of 0 does not stop the two
  // characters.
  EXPECT_EQ(texts(at, at + 11), "m|ab| and |m|CD");
  EXPECT_EQ(WpUiNotesOf(wp).bells, 0);
  EXPECT_EQ(structureProblems(), "");
}

// A macro a cell names runs only when the host's macro security allows it.
std::vector<std::string> gMacroCalls;
// Kept at file level with the call list because the hook lambdas below capture nothing and cannot
// reach a test's locals.
bool gMacrosForbidden = true;

TEST_F(TypingTest, ACellsExitMacroRunsOnlyWhenAllowed) {
  // A nonzero answer forbids the macro, so the first pass expects no call and the second exactly
  // one.
  WpMacroSecurityForbiddenHook = [](const char*) { return gMacrosForbidden ? 1 : 0; };
  WpKelCallByNameHook = [](const char* macro, int bead) {
    gMacroCalls.push_back(std::string(macro) + "@" + std::to_string(bead));
    return 0;
  };
  for (bool forbidden : {true, false}) {
    gMacrosForbidden = forbidden;
    gMacroCalls.clear();
    int at = wp->flowStart + 1;
    auto* first = static_cast<EdCellEndBead*>(bead(ED_CELL_END));
    // With room for one character, typing ab fills the cell with a and leaves it for b, which is
    // what brings the exit macro up.
    first->maxChars = 1;
    first->cellFlags = ED_CELL_NEXTIFFULL;
    first->exitMacro = "leaveCell";
    auto* second = static_cast<EdCellEndBead*>(bead(ED_CELL_END));
    second->cellFlags = ED_CELL_LASTINROW;
    insert(at, {bead(ED_ROW_START), bead(ED_PARAGRAPH), first, bead(ED_PARAGRAPH), second});
    wp->formMode = true;
    cursor(at + 1, 0);
    WpInsertWTextAtCursor(wp, "ab", false, false);
    // The macro is given the bead of the cell being left. That cell end was inserted at at + 2 and
    // stands at at + 3 once the typed text bead is in front of it.
    EXPECT_EQ(gMacroCalls, forbidden ? std::vector<std::string>{}
                                     : std::vector<std::string>{"leaveCell@" + std::to_string(at + 3)});
    wp->formMode = false;
    edDeleteSomeBeads(wp, at, 7);
  }
  // The hooks are global, so they are cleared to keep later tests from calling these lambdas.
  WpMacroSecurityForbiddenHook = nullptr;
  WpKelCallByNameHook = nullptr;
}

TEST_F(TypingTest, DeleteTakesAFieldWholeAndStopsAtItsEnd) {
  int at = wp->flowStart + 1;
  insert(at, {text("a"), field(7), text("m"), bead(ED_FIELD_SPLIT), text("v"), bead(ED_FIELD_END), text("b")});
  const std::string before = dump();
  cursor(at + 5, 0);  // on the FIELD_END
  // On the field's end bead nothing is deleted: the bell rings once and the dump must match
  // exactly, as removing that bead alone would leave the field open.
  WpDeleteChar(wp);
  EXPECT_EQ(WpUiNotesOf(wp).bells, 1);
  EXPECT_EQ(dump(), before);
  cursor(at + 1, 0);  // on the FIELD_START
  WpDeleteChar(wp);
  // From the start bead the deletion takes five beads, start to end with method and value, so b
  // moves up to directly follow a.
  EXPECT_EQ(texts(at, at + 2), "a|b");
  EXPECT_EQ(WpClassOf(wp, at + 1), ED_TEXT);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(TypingTest, BackspaceJoinsOnlyParagraphsOfOneStyle) {
  WpInsertStyle(wp, style("Heading", "Normal"), nullptr, false, false);
  int at = wp->flowStart + 1;
  addParagraph(at, "title", "Heading");
  addParagraph(at + 2, "body");
  const std::string before = dump();
  cursor(at + 2, 0);
  WpEraseBackward(wp);
  // The refused join rings the bell and changes neither text nor cursor.
  EXPECT_EQ(WpUiNotesOf(wp).bells, 1);
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(wp->selStart.bead, at + 2);
  // Of one style they join; Backspace then takes a character.
  addParagraph(at + 2, "more", "Heading");
  cursor(at + 2, 0);
  WpEraseBackward(wp);
  // The count is still the one from the refused join, which shows that this join rang no bell.
  EXPECT_EQ(WpUiNotesOf(wp).bells, 1);
  EXPECT_EQ(texts(at, at + 1), "title|more");
  WpEraseBackward(wp);
  EXPECT_EQ(texts(at, at + 1), "titl|more");
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(TypingTest, FlowLimitsOfBodies) {
  auto* f = static_cast<EdNamedStartBead*>(bead(ED_FOOTNOTE_START));
  std::strcpy(f->name, "fn1");
  // The footnote body is placed right behind the main flow, giving the lookup two flows to tell
  // apart.
  int fs = wp->flowEnd + 1;
  insert(fs, {f, text("note"), bead(ED_PARAGRAPH), bead(ED_FOOTNOTE_END)});
  WpRange r{};
  ASSERT_TRUE(WpFlowLimits(wp, fs + 1, &r));
  // Flow limits include the start and end beads themselves, unlike the range limits checked
  // further down.
  EXPECT_EQ(r.start.bead, fs);
  EXPECT_EQ(r.end.bead, fs + 3);
  ASSERT_TRUE(WpFlowLimits(wp, wp->flowStart + 1, &r));
  EXPECT_EQ(r.start.bead, wp->flowStart);
  // Bead 2 lies ahead of the main flow, so there is no flow to report.
  EXPECT_FALSE(WpFlowLimits(wp, 2, &r));
  // After the last body: none.
  EXPECT_FALSE(WpFlowLimits(wp, fs + 4, &r));
  // The range of the body: from its first visible place to its last mark.
  ASSERT_TRUE(WpRangeLimits(wp, {fs + 1, 2}, &r));
  EXPECT_EQ(r.start.bead, fs + 1);
  EXPECT_EQ(r.start.offset, 0);
  // The range ends on the paragraph mark; the footnote's own start and end beads stay outside it.
  EXPECT_EQ(r.end.bead, fs + 2);
}

TEST_F(TypingTest, ParagraphPlacements) {
  int first = paragraph("one");
  addParagraph(first + 2, "two");
  WpGotoPara(wp, 1);  // paragraphs count from 0
  EXPECT_EQ(wp->selStart.bead, first + 2);
  EXPECT_EQ(WpParaNumberOfCursor(wp), 1);
  // The selection starts and ends inside two paragraphs, so both ends have to be moved outwards.
  wp->selStart = {first, 1};
  wp->selEnd = {first + 2, 1};
  WpSelectWholeParas(wp);
  EXPECT_EQ(wp->selStart.bead, first);
  EXPECT_EQ(wp->selStart.offset, 0);
  // The end of the second paragraph's mark, legalized to the start of the bead after.
  EXPECT_EQ(wp->selEnd.bead, first + 4);
  EXPECT_EQ(wp->selEnd.offset, 0);
  // The anchor must be widened along with the selection, or the two would disagree about where it
  // ends.
  EXPECT_EQ(wp->selAnchor.end.bead, first + 4);
  WpSelectAll(wp);
  EXPECT_EQ(wp->selStart.bead, wp->flowStart + 1);
  EXPECT_EQ(wp->selEnd.bead, wp->flowEnd - 1);
}

}  // namespace
