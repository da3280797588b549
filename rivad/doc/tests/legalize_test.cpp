// The directed legalizer: each rule over a table of selections, in both
// directions, with and without field protection.
#include <gtest/gtest.h>

#include "editfixture.h"
#include "wpcompile.h"
#include "wpcursor.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpbead.h"
#include "wpmarks.h"
#include "wpnotice.h"
#include "wptable.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class Legalize : public EditTest {
protected:
  int text1 = 0, field = 0, method = 0, split = 0, value = 0, end = 0, text2 = 0, para = 0, section = 0;
  void SetUp() override {
    EditTest::SetUp();
    text1 = wp->flowStart + 1;
    insert(text1, {text("abc"), fieldWith(1, {"date"}), text("M"), bead(ED_FIELD_SPLIT), text("Vv"),
                   bead(ED_FIELD_END), text("de"), bead(ED_PARAGRAPH)});
    field = text1 + 1, method = text1 + 2, split = text1 + 3, value = text1 + 4, end = text1 + 5;
    text2 = text1 + 6, para = text1 + 7;
    section = wp->flowEnd - 1;
    while (WpClassOf(wp, section) != ED_SECTION) --section;
  }
};

std::string str(WpLoc l) { return std::to_string(l.bead) + ":" + std::to_string(l.offset); }

TEST_F(Legalize, RulesOverATableOfSelections) {
  struct Case {
    const char* what;
    WpLoc start, end;
    bool backwards, protect, codesShown;
    WpLoc wantStart, wantEnd;
  };
  const int last = section - 1;
  const Case cases[] = {
      {"an end before the start collapses", {text2, 1}, {text1, 1}, false, false, false, {text2, 1}, {text2, 1}},
      {"a start past its text moves on", {text1, 3}, {text1, 3}, false, false, false, {field, 0}, {field, 0}},
      {"an end at offset 0 ends the bead before", {text1, 1}, {text2, 0}, false, false, false, {text1, 1},
       {end, edBeadEnd(wp, end)}},
      {"a hidden method: forwards to the value", {method, 0}, {method, 0}, false, false, false, {value, 0}, {value, 0}},
      {"a hidden method: backwards to the field", {method, 0}, {method, 0}, true, false, false, {field, 0},
       {field, 0}},
      {"a protected value: out after the field", {value, 1}, {value, 1}, false, true, false, {text2, 0}, {text2, 0}},
      {"a protected value: out in front, backwards", {value, 1}, {value, 1}, true, true, false, {field, 0},
       {field, 0}},
      {"a protected value unprotected", {value, 1}, {value, 1}, false, false, false, {value, 1}, {value, 1}},
      {"a hidden value: forwards after the field", {value, 1}, {value, 1}, false, false, true, {text2, 0}, {text2, 0}},
      {"a hidden value: backwards to the split", {value, 1}, {value, 1}, true, false, true, {split, 0}, {split, 0}},
      {"half a field takes all of it", {text1, 1}, {value, 1}, false, false, false, {text1, 1},
       {end, edBeadEnd(wp, end)}},
      {"the flow's start bead", {wp->flowStart, 0}, {wp->flowStart, 0}, false, false, false, {text1, 0}, {text1, 0}},
      {"the flow's start, backwards: found ahead", {wp->flowStart, 0}, {wp->flowStart, 0}, true, false, false,
       {text1, 0}, {text1, 0}},
      {"codes shown: not on a field's end", {end, 0}, {end, 0}, false, false, true, {text2, 0}, {text2, 0}},
      {"codes shown: back to its split", {end, 0}, {end, 0}, true, false, true, {split, 0}, {split, 0}},
      {"no flow: the main flow's start", {1, 0}, {1, 0}, false, false, false, {text1, 0}, {text1, 0}},
      {"never the last section", {text1, 0}, {section, 1}, false, false, false, {text1, 0},
       {last, edBeadEnd(wp, last)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wp->showFieldMethods = c.codesShown;
    wp->selStart = c.start;
    wp->selEnd = c.end;
    WpDirectedLegalizeCursor(wp, c.backwards, c.protect);
    EXPECT_EQ(str(wp->selStart), str(c.wantStart));
    EXPECT_EQ(str(wp->selEnd), str(c.wantEnd));
  }
  wp->showFieldMethods = false;
}

// In form mode a locked cell is left for the next unlocked cell of its table in
// the direction (taken whole when the range took in the locked cell's end), or
// for the text beside the table when every other cell is locked.
TEST_F(Legalize, FormsLeaveLockedCells) {
  std::vector<EdBead*> beads = row({"a", "b", "c"});
  const int rowAt = para + 1;
  insert(rowAt, beads);
  const int a = rowAt + 1, b = rowAt + 3, c = rowAt + 5, ceB = rowAt + 4, ceC = rowAt + 6;
  const int after = ceC + 1;
  auto lock = [&](int cellEnd, bool on) {
    auto* copy = static_cast<EdCellEndBead*>(edCopyBead(wp, wp->beads[cellEnd]));
    copy->cellFlags = uint8_t(on ? copy->cellFlags | ED_CELL_LOCKED : copy->cellFlags & ~ED_CELL_LOCKED);
    edReplaceBead(wp, cellEnd, copy);
  };
  lock(ceB, true);
  struct Case {
    const char* what;
    WpLoc start, end;
    bool backwards;
    WpLoc wantStart, wantEnd;
  };
  auto run = [&](const Case& c) {
    SCOPED_TRACE(c.what);
    wp->selStart = c.start;
    wp->selEnd = c.end;
    WpDirectedLegalizeCursor(wp, c.backwards, 1);
    EXPECT_EQ(str(wp->selStart), str(c.wantStart));
    EXPECT_EQ(str(wp->selEnd), str(c.wantEnd));
  };
  wp->formMode = false;
  run({"not in form mode", {b, 0}, {b, 0}, false, {b, 0}, {b, 0}});
  wp->formMode = true;
  run({"forwards to the next cell", {b, 0}, {b, 0}, false, {c, 0}, {c, 0}});
  run({"backwards to the previous", {b, 0}, {b, 0}, true, {a, 0}, {a, 0}});
  run({"a range over the locked cell's end takes the next whole", {b, 0}, {c, 1}, false, {c, 0}, {ceC, 1}});
  lock(rowAt + 2, true);
  lock(ceC, true);
  run({"all locked: after the table", {b, 0}, {b, 0}, false, {after, 0}, {after, 0}});
  run({"all locked, backwards: the paragraph before", {b, 0}, {b, 0}, true, {para, 0}, {para, 0}});
  wp->formMode = false;
}

class FormLegalize : public Legalize {
 protected:
  int rowAt = 0, a = 0, b = 0, c = 0, ceA = 0, ceB = 0, ceC = 0, after = 0;
  void SetUp() override {
    Legalize::SetUp();
    insert(para + 1, row({"a", "b", "c"}));
    rowAt = para + 1;
    a = rowAt + 1, ceA = rowAt + 2, b = rowAt + 3, ceB = rowAt + 4, c = rowAt + 5, ceC = rowAt + 6;
    after = ceC + 1;
    wp->formMode = true;
  }
  void TearDown() override {
    wp->formMode = wp->strictFormLocking = false;
    Legalize::TearDown();
  }
  void lock(int cellEnd, bool on) {
    auto* copy = static_cast<EdCellEndBead*>(edCopyBead(wp, wp->beads[cellEnd]));
    copy->cellFlags = uint8_t(on ? copy->cellFlags | ED_CELL_LOCKED : copy->cellFlags & ~ED_CELL_LOCKED);
    edReplaceBead(wp, cellEnd, copy);
  }
  void legalize(WpLoc start, WpLoc end, bool backwards = false) {
    wp->selStart = start;
    wp->selEnd = end;
    WpDirectedLegalizeCursor(wp, backwards, 1);
  }
};

// A strictly locked form: the cursor rests only in entry areas, the next one after
// it, else the previous one; a range that holds one becomes it.
TEST_F(FormLegalize, StrictFormsKeepTheCursorInEntryAreas) {
  wp->strictFormLocking = true;
  lock(ceA, true);
  lock(ceC, true);
  struct Case {
    const char* what;
    WpLoc start, end;
    bool backwards;
    WpLoc wantStart, wantEnd;
  } cases[] = {
      {"before the form: the next area", {text1, 1}, {text1, 1}, false, {b, 0}, {b, 0}},
      {"backwards finds none before: the next one", {text1, 1}, {text1, 1}, true, {b, 0}, {b, 0}},
      {"a locked cell: the next area", {a, 0}, {a, 0}, false, {b, 0}, {b, 0}},
      {"after the form: the previous area", {after, 0}, {after, 0}, false, {b, 0}, {b, 0}},
      {"in the unlocked cell: stays", {b, 0}, {b, 0}, false, {b, 0}, {b, 0}},
      {"a range over the form: its one area whole", {text1, 0}, {after, 0}, false, {b, 0}, {ceB, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    legalize(k.start, k.end, k.backwards);
    EXPECT_EQ(str(wp->selStart), str(k.wantStart));
    EXPECT_EQ(str(wp->selEnd), str(k.wantEnd));
  }
  // Without an entry area the rule finds nothing and the cursor stays where the
  // other rules leave it.
  lock(ceB, true);
  legalize({text1, 1}, {text1, 1});
  EXPECT_EQ(str(wp->selStart), str({text1, 1}));
}

// Leaving a cell runs its exit macro, then the entered cell's enter macro, each
// with the cell-end bead and the cell's id; a macro the host's security forbids is
// skipped; the entered cell's prompt shows.
std::vector<std::string> gCalls;
TEST_F(FormLegalize, FormMacrosRunExitBeforeEnter) {
  wp->formMode = false;
  auto macros = [&](int cell, const char* enter, const char* exit) {
    wp->selStart = wp->selEnd = {cell, 0};
    WpSetCellEntryMacro(wp, enter);
    WpSetCellExitMacro(wp, exit);
  };
  macros(a, "EnterA", "ExitA");
  macros(b, "EnterB", "Bad");
  macros(c, "", "");
  wp->formMode = true;
  gCalls.clear();
  WpMacroSecurityForbiddenHook = [](const char* m) { return std::strcmp(m, "Bad") == 0 ? 1 : 0; };
  WpFormMacroCallHook = [](const char* m, int bead, const char* name, KelData*) {
    gCalls.push_back(std::string(m) + " " + std::to_string(bead) + " '" + name + "'");
    return 0;
  };
  legalize({a, 0}, {a, 0});
  legalize({a, 1}, {a, 1});  // the same cell: nothing
  legalize({b, 0}, {b, 0});
  legalize({c, 0}, {c, 0});  // b's exit forbidden, c has none
  legalize({text1, 0}, {text1, 0});
  EXPECT_EQ(gCalls, (std::vector<std::string>{"EnterA " + std::to_string(ceA) + " ''",
                                             "ExitA " + std::to_string(ceA) + " ''",
                                             "EnterB " + std::to_string(ceB) + " ''"}));
  EXPECT_EQ(WpGetNamedMark(wp, "$$PrevSelectedCell$$"), nullptr);
  // A failing macro's texts come up in an error box.
  WpFormMacroCallHook = [](const char*, int, const char*, KelData* result) {
    *result = KvAddStrToArray(KvAddStrToArray(KvMakeArray(2), 0, "it broke"), 1, "EnterA");
    return 7;
  };
  const size_t boxes = WpUiNotesOf(wp).errorBoxes.size();
  legalize({a, 0}, {a, 0});
  ASSERT_EQ(WpUiNotesOf(wp).errorBoxes.size(), boxes + 1);
  EXPECT_EQ(WpUiNotesOf(wp).errorBoxes.back(), "EnterA: it broke");
  EXPECT_TRUE(wp->formMode);
  WpMacroSecurityForbiddenHook = nullptr;
  WpFormMacroCallHook = nullptr;
}

// An entry field entered and left runs its enter and exit macros with its tag, and
// shows its prompt.
TEST_F(Legalize, EntryFieldsRunTheirMacrosWithTheirTag) {
  EdFieldStartBead* f = DocTest::field(26);
  f->fieldFlags |= 1;  // its value takes input
  f->entryNames[WP_ENTRY_ENTER_MACRO] = "EnterF";
  f->entryNames[WP_ENTRY_EXIT_MACRO] = "ExitF";
  f->entryNames[WP_ENTRY_TAG] = "tag1";
  f->entryNames[WP_ENTRY_PROMPT_TEXT] = "Type your name";
  const int at = para + 1;
  insert(at, {f, text("m"), bead(ED_FIELD_SPLIT), text("v"), bead(ED_FIELD_END), text("x"), bead(ED_PARAGRAPH)});
  gCalls.clear();
  WpMacroSecurityForbiddenHook = [](const char*) { return 0; };
  WpFormMacroCallHook = [](const char* m, int bead, const char* name, KelData*) {
    gCalls.push_back(std::string(m) + " " + std::to_string(bead) + " '" + name + "'");
    return 0;
  };
  wp->formMode = true;
  wp->selStart = wp->selEnd = {at + 3, 0};
  WpDirectedLegalizeCursor(wp, 0, 1);
  EXPECT_EQ(WpUiNotesOf(wp).statusLine, "Type your name");
  wp->selStart = wp->selEnd = {at + 5, 0};
  WpDirectedLegalizeCursor(wp, 0, 1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"EnterF " + std::to_string(at) + " 'tag1'",
                                             "ExitF " + std::to_string(at) + " 'tag1'"}));
  wp->formMode = false;
  WpMacroSecurityForbiddenHook = nullptr;
  WpFormMacroCallHook = nullptr;
}

// A selection inside one cell up to its end becomes that cell; one over cells of
// a row takes the whole row; the main flow's place is tagged.
TEST_F(FormLegalize, CellsAndRowsAndTheMainFlowTag) {
  wp->formMode = false;
  legalize({b, 0}, {ceB, 1});
  EXPECT_EQ(str(wp->selStart), str({b, 0}));
  EXPECT_EQ(wp->selColumns, 1);
  wp->selColumns = 0;
  legalize({a, 0}, {b, 1});
  EXPECT_EQ(str(wp->selStart), str({rowAt, 0}));
  EXPECT_EQ(str(wp->selEnd), str({ceC, edBeadEnd(wp, ceC)}));
  const WpNamedMark* tag = WpGetNamedMark(wp, "$$MainFlowCursor$$");
  ASSERT_TRUE(tag);
  EXPECT_EQ(str(tag->loc), str({rowAt, 0}));
}

// A range from one cell into another ends at the row's end: from before the last
// cell's end, and from a row's start (which goes with its cells or not at all).
TEST_F(FormLegalize, ARangeOverCellsEndsAtTheEndOfARow) {
  wp->formMode = false;
  const int row2 = after;
  insert(row2, row({"d", "e"}));
  const WpLoc rowEnd{ceC, edBeadEnd(wp, ceC)};
  struct Case {
    const char* what;
    WpLoc start, end;
  } cases[] = {
      {"into the last cell", {a, 0}, {c, 1}},
      {"onto the next row's start", {b, 0}, {row2, 1}},
      {"up to the first text of the next row", {a, 0}, {row2 + 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    legalize(k.start, k.end);
    EXPECT_EQ(str(wp->selStart), str({rowAt, 0}));
    EXPECT_EQ(str(wp->selEnd), str(rowEnd));
  }
}

// Where the cursor may stand by bead class; a field's split and end by the codes
// shown.
TEST_F(Legalize, WhereTheCursorMayStand) {
  EXPECT_TRUE(WpCursorCanBeInFrontOfBead(wp, text1));
  EXPECT_TRUE(WpCursorCanBeInFrontOfBead(wp, field));
  EXPECT_TRUE(WpCursorCanBeInFrontOfBead(wp, para));
  EXPECT_FALSE(WpCursorCanBeInFrontOfBead(wp, wp->flowStart));
  EXPECT_FALSE(WpCursorCanBeInFrontOfBead(wp, split));
  EXPECT_TRUE(WpCursorCanBeInFrontOfBead(wp, end));
  wp->showFieldMethods = true;
  EXPECT_TRUE(WpCursorCanBeInFrontOfBead(wp, split));
  EXPECT_FALSE(WpCursorCanBeInFrontOfBead(wp, end));
  wp->showFieldMethods = false;
}

}  // namespace
