// The directed legalizer: each rule over a table of selections, in both
// directions, with and without field protection.
#include <gtest/gtest.h>

#include "editfixture.h"
#include "wpcursor.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpbead.h"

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
