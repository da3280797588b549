// The table, cell and form built-ins and the getters and setters of cells, entry
// fields, borders and the print request, on documents read in this process, and a
// table built by kvhost call and printed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../../fuzz/wpinstance.h"
#include "dsprint.h"
#include "kvdatafile.h"
#include "kvhostsvc.h"
#include "suitedirs.h"
#include "wpapp.h"
#include "wpcall.h"
#include "wpcompile.h"
#include "wpkelbead.h"
#include "wpkelcell.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wptable.h"
#include "wpcalltest.h"
#include "wptestdoc.h"
#include "wptestrun.h"
#include "wpvars.h"

namespace {

// Doc and the printed-table test both build their text as kHead, a flow, then kTail. The flow
// alone decides the bead indices, so the file written to disk and the document held in memory
// number their beads alike.
const char kHead[] =
    "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n<end_styles>\n"
    "<start_flow>\n";
const char kTail[] = "<section pageWidth:12240 pageHeight:15840>\n<end_flow>\n<start_vars>\n<end_vars>\n<end_document>\n*END RIVAD\n";

// Each call gives a text bead followed directly by its paragraph bead, which is why the tests
// write the end of a paragraph as the text's bead plus one, offset 1. The string goes in as it
// stands, so a caller whose text holds quotes must escape them for the document first.
std::string para(const std::string& s) { return "<text \"" + s + "\">\n<para \"Normal\">\n"; }
// The cell end comes after the cell's text and paragraph, so a search forward from the text
// reaches the end of its own cell. The attributes are pasted in unquoted, and a string value among
// them needs its own quotes, as in id:"c1id".
std::string cell(const std::string& s, const std::string& attrs) { return para(s) + "<cell_end " + attrs + ">\n"; }
// The method is the first text inside the field and the value is the text after field_value.
// methodText and fieldBefore depend on this order: the one reads the bead right after the field
// start, the other searches back from the value.
std::string entry(const std::string& method, const std::string& value) {
  return "<start_field fieldType:26>\n<text \"" + method + "\">\n<field_value>\n<text \"" + value +
         "\">\n<end_field>\n";
}

// Before., a row a1 | b1 | c1 (c1 locked, with an id and an enter macro), a row
// a2 | b2 | c2, then two paragraphs with entry fields and After.
const std::string kTable =
    para("Before.") + "<row_start>\n" + cell("a1", "width:2000") + cell("b1", "width:3000") +
    cell("c1", "width:2000 locked id:\"c1id\" enterMacro:\"go\" lastCellInRow") + "<row_start>\n" +
    cell("a2", "width:2000") + cell("b2", "width:3000") + cell("c2", "width:2000 lastCellInRow") +
    "<text \"Name: \">\n" + entry("entry name -enterMacro go -maxChars 8", "Ann") + "<para \"Normal\">\n" +
    "<text \"Town: \">\n" + entry("entry town -locked", "Rome") + "<para \"Normal\">\n" + para("After.");

struct Doc : WpTestDoc {
  explicit Doc(const std::string& flow) : WpTestDoc(kHead + flow + kTail) {}

  // Finds the first text bead whose whole text equals s, by a linear walk from bead 1. Edits
  // renumber beads, so the tests call this again after a change instead of keeping an old index. A
  // miss marks the test failed but does not stop it, and the caller goes on with bead 0. The texts
  // looked up must be unique in the document, or the earlier one wins.
  int textBead(const char* s) const {
    for (int i = 1; i < wp->numBeads; ++i)
      if (WpClassOf(wp, i) == ED_TEXT && std::strcmp(EdBeadText(WpBead<EdTextBead>(wp, i)), s) == 0) return i;
    ADD_FAILURE() << "no text " << s;
    return 0;
  }
  // Searches forward from the text, so the text must stand in a cell. For one in front of the
  // table, such as "Before.", the answer would be the end of the first cell.
  int cellOf(const char* s) const { return EdSearchForBeadType(wp, textBead(s), ED_CELL_END); }
  int fieldBefore(const char* valueText) const {
    return EdSearchBackForBeadType(wp, textBead(valueText), ED_FIELD_START);
  }
  // Writes the selection straight into the instance, with no check of order or range. Leaving out
  // the last argument also clears a column selection left by an earlier call.
  void select(WpLoc s, WpLoc e, int columns = 0) {
    wp->selStart = s;
    wp->selEnd = e;
    wp->selColumns = columns;
  }
  // Every bead as its macro array, written out.
  std::string snapshot() const {
    std::string out;
    for (int i = 1; i < wp->numBeads; ++i) {
      KelData a = WpBeadForKel(wp, i);
      char* bytes;
      int length;
      // The bytes are appended by length, so a zero byte inside a value is kept, and they are
      // copied before the buffer is destroyed. Comparing two snapshots therefore compares every
      // bead from 1 up, whichever of them a call touched.
      KelWriteDataToBuf(a, &bytes, &length);
      out.append(bytes, size_t(length)).push_back('\n');
      KelDestroyDataBuf();
      KvFreeData(a);
    }
    return out;
  }
  // The labels come back along with the counts and are released against the instance's task,
  // though only the number of undo steps is used.
  int undoSteps() const {
    int undo = 0, redo = 0, depth = 0;
    char *undoLabel = nullptr, *redoLabel = nullptr;
    WpUndoStatus(wp, &undo, &undoLabel, &redo, &redoLabel, &depth);
    TaskFree(wp->task, undoLabel);
    TaskFree(wp->task, redoLabel);
    return undo;
  }
  // Joins the field's compiled words with a bar, so the tests see where one word ends and the next
  // begins. A quoted prompt shows as -promptText|your name; had the quotes been lost it would read
  // -promptText|your|name.
  std::string method(int fieldStart) const {
    auto* f = WpBead<EdFieldStartBead>(wp, fieldStart);
    std::string m;
    for (int k = 0; k < f->numArgs; ++k) m.append(k ? "|" : "").append(EdFieldArg(f, k));
    return m;
  }
  std::string methodText(int fieldStart) const { return EdBeadText(WpBead<EdTextBead>(wp, fieldStart + 1)); }
};

using Outcome = wpcalltest::Outcome;
// The built-in on arguments the call owns (freed afterwards).
Outcome doIt(WPX* wp, int code, std::vector<KelData> args = {}) {
  // The arguments are freed whether the call succeeded or gave an error code, since the error
  // comes back inside the outcome. A value handed in must not be used again. The result stays with
  // the caller to free.
  const Outcome o = wpcalltest::doIt(wp, code, args);
  for (KelData a : args) KvFreeData(a);
  return o;
}

// Null entries are not written, so those places keep what a new array holds and read back as null.
// KvWriteArray's return value has to replace the old handle on each step. The callers free only
// the outermost array built this way.
KelData arr(std::vector<KelData> v) {
  KelData a = KvMakeArray(int(v.size()));
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] != KV_NULL) a = KvWriteArray(a, int(i), v[i]);
  return a;
}
KelData num(int n) { return KvMakeIntData(n); }
KelData str(const char* s) { return KvMakeStrData(-1, s); }
// Truth is -1 in these values, and flags read back from the built-ins are compared with -1, not 1.
KelData yes() { return KvMakeIntData(-1); }
// A range is a pair of places, each a bead and an offset: [[start bead, start offset], [end bead,
// end offset]].
KelData range(WpLoc s, WpLoc e) { return arr({arr({num(s.bead), num(s.offset)}), arr({num(e.bead), num(e.offset)})}); }
// An 18-element cell attribute value with only the given elements.
KelData cellValue(std::vector<std::pair<int, KelData>> elements) {
  // Elements not given stay null, which tells the setter to leave that attribute alone. Setting
  // only element 9 of an entry field, for instance, leaves its -maxChars 8 in place.
  KelData a = KvMakeArray(18);
  for (auto& [i, v] : elements) a = KvWriteArray(a, i, v);
  return a;
}
bool isNull(KelData a, int i) { return WpKelElement(a, i) == KV_NULL; }
std::string textAt(KelData a, int i) { return WpKelTextAt(a, i); }

// ---- cell attributes -----------------------------------------------------------------------------

TEST(WpKelCells, AttributesOfSelectedCellsArePresentWhereTheyAgree) {
  Doc d(kTable);
  WPX* wp = d.wp;
  const int a1 = d.textBead("a1"), b1Cell = d.cellOf("b1");
  struct Case {
    const char* what;
    WpLoc start, end;
    bool locked, unlocked;
    int width;  // -1: null
    const char* id;
  };
  // The first row is a1 of width 2000, b1 of 3000 and the locked c1 of 2000. Unlocked only, a1 and
  // b1 pass and disagree, so the width is null. Locked only, c1 alone passes and gives 2000 and
  // its id. A cursor, where start and end are equal, counts as its whole cell. With neither filter
  // no cell passes.
  const Case cases[] = {
      {"two cells of different widths", {a1, 0}, {b1Cell, 1}, true, true, -1, ""},
      {"the whole row, unlocked only", {a1, 0}, {d.cellOf("c1"), 1}, false, true, -1, ""},
      {"the whole row, locked only", {a1, 0}, {d.cellOf("c1"), 1}, true, false, 2000, "c1id"},
      {"a cursor in a cell", {a1, 1}, {a1, 1}, true, true, 2000, ""},
      {"neither filter", {a1, 0}, {b1Cell, 1}, false, false, 0, ""},
  };
  for (const Case& c : cases) {
    d.select(c.start, c.end);
    // The arguments ask for locked ones, unlocked ones, and entry fields instead of cells. The
    // last is 0 here; the entry field test below passes true for it.
    const Outcome o = doIt(wp, 2492, {num(c.locked), num(c.unlocked), num(0)});
    ASSERT_EQ(o.code, 0) << c.what << ": " << o.text;
    ASSERT_EQ(KvArraySize(o.result), 18) << c.what;
    if (c.width < 0) EXPECT_TRUE(isNull(o.result, 0)) << c.what;
    else EXPECT_EQ(WpKelIntAt(o.result, 0), c.width) << c.what;
    EXPECT_EQ(textAt(o.result, 7), c.id) << c.what;
    // Element 6 is expected in every case, even when no cell passes the filters, unlike the
    // margins and alignment checked next.
    EXPECT_FALSE(isNull(o.result, 6)) << c.what;
    if (c.locked || c.unlocked) {
      // The cells agree on their margins and alignment; lastCellInRow only when one cell is seen.
      EXPECT_FALSE(isNull(o.result, 1)) << c.what;
      EXPECT_FALSE(isNull(o.result, 5)) << c.what;
    } else {
      EXPECT_TRUE(isNull(o.result, 1)) << c.what;
      EXPECT_TRUE(isNull(o.result, 17)) << c.what;
    }
    KvFreeData(o.result);
  }
}

TEST(WpKelCells, SettingCellAttributesIsOneUndoStepOverThePassingCells) {
  Doc d(kTable);
  WPX* wp = d.wp;
  const std::string before = d.snapshot();
  d.select({d.textBead("a1"), 0}, {d.cellOf("c1"), 1});
  // The two middle arguments admit unlocked cells only, so a1 and b1 are changed and c1 is passed
  // over although it is selected. Alignment is given as 6, and 6 & 3 leaves 2.
  const Outcome o = doIt(wp, 2493, {cellValue({{0, num(2500)}, {9, str("enter")}, {5, num(6)}, {17, num(0)}}),
                                    num(0), yes(), num(0)});
  ASSERT_EQ(o.code, 0) << o.text;
  EXPECT_EQ(d.undoSteps(), 1);
  for (const char* t : {"a1", "b1"}) {
    auto* c = WpBead<EdCellEndBead>(wp, d.cellOf(t));
    EXPECT_EQ(c->attrs->width, 2500) << t;
    EXPECT_STREQ(c->enterMacro, "enter") << t;
    EXPECT_EQ(c->attrs->cellAlign & 3, 2) << t;  // masked to two bits
  }
  // The locked cell did not pass; element 17 is never stored.
  auto* c1 = WpBead<EdCellEndBead>(wp, d.cellOf("c1"));
  EXPECT_EQ(c1->attrs->width, 2000);
  EXPECT_STREQ(c1->enterMacro, "go");
  EXPECT_TRUE(WpBead<EdCellEndBead>(wp, d.cellOf("c1"))->cellFlags & ED_CELL_LASTINROW);
  // One undo has to bring back both cells, and the snapshot proves it for the rest of the document
  // too.
  WpUndo(wp);
  EXPECT_EQ(d.snapshot(), before);
  // No passing cell: nothing recorded.
  WpUndoClear(wp);
  // The undo list has just been cleared, so the count below speaks for this call alone. The only
  // selected cell is locked and the filter asks for unlocked ones; that is a success that changes
  // nothing, not an error.
  d.select({d.textBead("c1"), 0}, {d.cellOf("c1"), 1});
  ASSERT_EQ(doIt(wp, 2493, {cellValue({{0, num(900)}}), num(0), yes(), num(0)}).code, 0);
  EXPECT_EQ(d.undoSteps(), 0);
  EXPECT_EQ(d.snapshot(), before);
}

// ---- entry fields -----------------------------------------------------------------------------------

TEST(WpKelCells, EntryFieldOptionsAreEditedAsTheCompilerReadsThem) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, KelData>> set;
    std::string words;  // the compiled words afterwards
  };
  // Each case starts from entry name -enterMacro go -maxChars 8. In the fifth, element 7 replaces
  // the name, 0 adds -minWidth 1500, 6 adds -locked, 12 adds -case 2, and 11 set to 0 drops
  // -maxChars. The case with a value of -locked shows that it must remain the argument of -nextId
  // and not turn into an option of its own.
  const Case cases[] = {
      {"the enter macro removed", {{9, str("")}}, "entry|name|-maxChars|8"},
      {"a spaced prompt quoted", {{14, str("your name")}}, "entry|name|-enterMacro|go|-maxChars|8|-promptText|your name"},
      {"quotes and backslashes stay one word", {{8, str("a \"b\" \\c -locked")}},
       "entry|name|-enterMacro|go|-maxChars|8|-dblClickMacro|a \"b\" \\c -locked"},
      {"a value that looks like an option", {{16, str("-locked")}}, "entry|name|-enterMacro|go|-maxChars|8|-nextId|-locked"},
      {"flags, id, width and case", {{6, yes()}, {7, str("who")}, {0, num(1500)}, {12, num(2)}, {11, num(0)}},
       "entry|who|-enterMacro|go|-minWidth|1500|-locked|-case|2"},
      {"values equal to the field's", {{9, str("go")}, {11, num(8)}, {6, num(0)}}, "entry|name|-enterMacro|go|-maxChars|8"},
  };
  for (const Case& c : cases) {
    // A fresh document for each case, so that no edit builds on the one before.
    Doc d(kTable);
    WPX* wp = d.wp;
    const int field = d.fieldBefore("Ann");
    // The selection runs from the label in front of the field to the end of its value, offset 3
    // being the length of "Ann". The town field lies outside it and must keep its words.
    d.select({d.textBead("Name: "), 0}, {d.textBead("Ann"), 3});
    const Outcome o = doIt(wp, 2493, {cellValue(c.set), yes(), yes(), yes()});
    ASSERT_EQ(o.code, 0) << c.what << ": " << o.text;
    EXPECT_EQ(d.method(field), c.words) << c.what << " (" << d.methodText(field) << ")";
    // The value is kept, the other field is untouched.
    EXPECT_EQ(WpClassOf(wp, d.textBead("Ann")), ED_TEXT);
    EXPECT_EQ(d.method(d.fieldBefore("Rome")), "entry|town|-locked") << c.what;
  }
  // The compiled values read back in field mode.
  Doc d(kTable);
  d.select({d.textBead("Name: "), 0}, {d.textBead("Ann"), 3});
  ASSERT_EQ(doIt(d.wp, 2493, {cellValue({{14, str("say \"hi\"")}}), yes(), yes(), yes()}).code, 0);
  EXPECT_EQ(d.undoSteps(), 1);
  // Selected anew because the edit rewrote the method and the old indices may no longer fit. The
  // prompt must come back with its inner quotes but without those added to keep it one word.
  d.select({d.textBead("Name: "), 0}, {d.textBead("Ann"), 3});
  Outcome got = doIt(d.wp, 2492, {yes(), yes(), yes()});
  EXPECT_EQ(textAt(got.result, 14), "say \"hi\"");
  EXPECT_EQ(textAt(got.result, 9), "go");
  EXPECT_EQ(WpKelIntAt(got.result, 11), 8);
  // Element 1, which the cell test finds present for cells that agree, has no value for an entry
  // field.
  EXPECT_TRUE(isNull(got.result, 1));
  KvFreeData(got.result);
}

TEST(WpKelCells, FormInformationOfCellsAndOfTheFieldAtTheCursor) {
  Doc d(kTable);
  WPX* wp = d.wp;
  d.select({d.textBead("a1"), 0}, {d.cellOf("c2"), 1});
  Outcome cells = doIt(wp, 2494, {num(0)});
  ASSERT_EQ(cells.code, 0) << cells.text;
  // Of the six cells only c1 is locked, so the counts are 1 locked and 5 unlocked. Its id and its
  // enter macro are the entries found in the lists at elements 2 and 4.
  EXPECT_EQ(WpKelIntAt(cells.result, 0), 1);
  EXPECT_EQ(WpKelIntAt(cells.result, 1), 5);
  EXPECT_EQ(KvArraySize(WpKelElement(cells.result, 2)), 1);
  EXPECT_EQ(textAt(WpKelElement(cells.result, 4), 0), "go");
  KvFreeData(cells.result);
  // A cursor in an entry field's value: that field, which becomes the selection.
  const int rome = d.textBead("Rome"), field = d.fieldBefore("Rome");
  d.select({rome, 2}, {rome, 2});
  Outcome fields = doIt(wp, 2494, {yes()});
  // The town field is locked, so the counts turn round to 1 and 0. The call also has a side
  // effect: a bare cursor inside the value grows to a selection around the field, which the two
  // bounds below check.
  EXPECT_EQ(WpKelIntAt(fields.result, 0), 1);
  EXPECT_EQ(WpKelIntAt(fields.result, 1), 0);
  EXPECT_EQ(textAt(WpKelElement(fields.result, 2), 0), "town");
  EXPECT_LE(wp->selStart.bead, field + 1);
  EXPECT_GE(wp->selEnd.bead, rome);
  KvFreeData(fields.result);
}

// ---- the table built-ins ------------------------------------------------------------------------------

TEST(WpKelForms, TableBuiltInsEdgeCases) {
  Doc d(kTable);
  WPX* wp = d.wp;
  const int before = d.textBead("Before."), a1 = d.textBead("a1");
  // 2449 without a cell block: the selection once, then the end.
  d.select({before, 1}, {before, 4});
  // 2449 works as an iterator. The first call gets true and zeros, and answers with a found flag,
  // a range, and the place to go on from in elements 2 and 3. Those two are handed back in the
  // next call, which reports 0 when nothing is left.
  Outcome first = doIt(wp, 2449, {yes(), num(0), num(0)});
  ASSERT_EQ(first.code, 0) << first.text;
  EXPECT_EQ(WpKelIntAt(first.result, 0), -1);
  // Element 1 is the range, its element 1 the end, and that one's element 1 the offset: the 4 that
  // was selected.
  EXPECT_EQ(WpKelIntAt(WpKelElement(WpKelElement(first.result, 1), 1), 1), 4);
  Outcome second = doIt(wp, 2449, {yes(), num(WpKelIntAt(first.result, 2)), num(WpKelIntAt(first.result, 3))});
  EXPECT_EQ(WpKelIntAt(second.result, 0), 0);
  KvFreeData(first.result);
  KvFreeData(second.result);
  // 2448 on plain text: no reason.
  Outcome ok = doIt(wp, 2448, {range({before, 0}, {before, 7})});
  EXPECT_EQ(ok.code, 0);
  EXPECT_EQ(std::string(KvStrPtrFromDataPtr(ok.result)), "");
  KvFreeData(ok.result);
  // 2416 and 2417 inside and outside the table.
  struct Range {
    int code, bead, flag;
    int first, last;
  };
  // For b2 the column runs down both rows, from the text of b1 to the end of cell b2. The table
  // runs from its first row start, the bead just before a1, to the end of cell c2. Outside a table
  // the flag is 0 and no range is read.
  const Range ranges[] = {
      {2416, before, 0, 0, 0},
      {2416, d.textBead("b2"), -1, d.textBead("b1"), d.cellOf("b2")},
      {2417, before, 0, 0, 0},
      {2417, d.textBead("b2"), -1, a1 - 1, d.cellOf("c2")},
  };
  for (const Range& r : ranges) {
    Outcome o = doIt(wp, r.code, {num(r.bead)});
    ASSERT_EQ(o.code, 0) << r.code << ": " << o.text;
    EXPECT_EQ(WpKelIntAt(o.result, 0), r.flag) << r.code;
    if (r.flag) {
      KelData rg = WpKelElement(o.result, 1);
      EXPECT_EQ(WpKelIntAt(WpKelElement(rg, 0), 0), r.first) << r.code;
      EXPECT_EQ(WpKelIntAt(WpKelElement(rg, 1), 0), r.last) << r.code;
    }
    KvFreeData(o.result);
  }
  // Tab and Shift-Tab: a1 to b1 to c1 to a2; Shift-Tab from a1 goes in front of the table.
  d.select({a1, 0}, {a1, 0});
  // Each Tab starts from the selection the last one left. The locked c1 is visited too, because
  // the document is not a form; in form mode it is skipped. The new selection covers the whole
  // cell, from its text to its cell end.
  for (const char* next : {"b1", "c1", "a2"}) {
    ASSERT_EQ(KvIntFromDataPtr(doIt(wp, 2275, {num(0)}).result), -1);
    EXPECT_EQ(wp->selStart.bead, d.textBead(next)) << next;
    EXPECT_EQ(wp->selEnd.bead, d.cellOf(next)) << next;
  }
  d.select({d.textBead("c2"), 0}, {d.textBead("c2"), 0});
  // From the last cell the argument decides: with 0 the cursor leaves the table, beyond the end of
  // c2 and with no column selection, and with true it goes round to a1.
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2275, {num(0)}).result), -1);
  EXPECT_GT(wp->selStart.bead, d.cellOf("c2"));
  EXPECT_EQ(wp->selColumns, 0);
  d.select({d.textBead("c2"), 0}, {d.textBead("c2"), 0});
  ASSERT_EQ(KvIntFromDataPtr(doIt(wp, 2275, {yes()}).result), -1);
  EXPECT_EQ(wp->selStart.bead, a1) << "wrapped to the first cell";
  ASSERT_EQ(KvIntFromDataPtr(doIt(wp, 2276, {num(0)}).result), -1);
  // The bead a1 - 1 is the row start, so anything below it is in front of the table.
  EXPECT_LT(wp->selStart.bead, a1 - 1);
  d.select({before, 0}, {before, 0});
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2275, {num(0)}).result), 0) << "outside a table nothing moves";
  EXPECT_EQ(wp->selStart.bead, before);
}

// Each setting is applied to a2 and b2 while c2 stays outside the selection, so c2 shows whether a
// call reaches too far. The later steps then move cells about in this same table, which is why the
// beads are looked up by text each time.
TEST(WpKelForms, CellSettingsSwapsAndRows) {
  Doc d(kTable);
  WPX* wp = d.wp;
  d.select({d.textBead("a2"), 0}, {d.cellOf("b2"), 1});
  struct Setting {
    int code;
    KelData arg;
    // A pointer to the member the built-in should write, so that one loop can check a different
    // field of the cell for each code.
    const char* EdCellEndBead::*field;
    const char* want;
  };
  const Setting settings[] = {
      {2484, str("first"), &EdCellEndBead::entryId, "first"},
      {2491, str("then"), &EdCellEndBead::nextId, "then"},
      {2485, str("dbl"), &EdCellEndBead::doubleClickMacro, "dbl"},
      {2486, str("in"), &EdCellEndBead::enterMacro, "in"},
      {2487, str("out"), &EdCellEndBead::exitMacro, "out"},
  };
  for (const Setting& s : settings) {
    ASSERT_EQ(doIt(wp, s.code, {s.arg}).code, 0) << s.code;
    for (const char* t : {"a2", "b2"}) EXPECT_STREQ(WpBead<EdCellEndBead>(wp, d.cellOf(t))->*s.field, s.want) << s.code;
    EXPECT_EQ(WpBead<EdCellEndBead>(wp, d.cellOf("c2"))->*s.field, nullptr) << s.code;
  }
  ASSERT_EQ(doIt(wp, 2483, {yes()}).code, 0);
  EXPECT_TRUE(WpBead<EdCellEndBead>(wp, d.cellOf("a2"))->cellFlags & ED_CELL_LOCKED);
  // Swapping a1 with c1, then shifting a2 in front of c2.
  ASSERT_EQ(doIt(wp, 2273, {num(d.textBead("a1")), num(1), num(d.textBead("c1")), num(1)}).code, 0);
  // The first row now reads c1, b1, a1.
  EXPECT_LT(d.textBead("c1"), d.textBead("b1"));
  EXPECT_LT(d.textBead("b1"), d.textBead("a1"));
  // A shift moves one cell and closes the gap, where a swap trades two: a2, b2, c2 becomes b2, a2,
  // c2.
  ASSERT_EQ(doIt(wp, 2274, {num(d.textBead("a2")), num(1), num(d.textBead("c2")), num(1)}).code, 0);
  EXPECT_LT(d.textBead("b2"), d.textBead("a2"));
  EXPECT_LT(d.textBead("a2"), d.textBead("c2"));
  // A range made a row: at the separator, or one cell with an empty separator.
  Doc rows(para("x|y|z") + para("one|two"));
  const int x = rows.textBead("x|y|z");
  Outcome made = doIt(rows.wp, 2396, {range({x, 0}, {x + 1, 1}), str("|"), num(6000)});
  ASSERT_EQ(made.code, 0) << made.text;
  EXPECT_EQ(WpClassOf(rows.wp, KvIntFromDataPtr(made.result)), ED_ROW_START);
  // Two separators make three cells, and the given width of 6000 is shared among them, 2000 each.
  EXPECT_EQ(WpNumCellsInRow(rows.wp, rows.textBead("y")), 3);
  EXPECT_EQ(WpBead<EdCellEndBead>(rows.wp, rows.cellOf("z"))->attrs->width, 2000);
  const int one = rows.textBead("one|two");
  // With an empty separator the text is not split: its bar stays in it as an ordinary character
  // and the row has a single cell.
  ASSERT_EQ(doIt(rows.wp, 2396, {range({one, 0}, {one + 1, 1}), str("")}).code, 0);
  EXPECT_EQ(WpNumCellsInRow(rows.wp, rows.textBead("one|two")), 1);
}

TEST(WpKelForms, FormModeOffThenOn) {
  Doc d(kTable);
  WPX* wp = d.wp;
  // The mark is planted first, so that its absence after form mode is switched off shows that the
  // call removed it.
  WpAddNamedMark(wp, "$$PrevSelectedCell$$", d.textBead("a1"), 0);
  ASSERT_EQ(doIt(wp, 2482, {num(0)}).code, 0);
  EXPECT_EQ(WpGetNamedMark(wp, "$$PrevSelectedCell$$"), nullptr);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2481).result), 0);
  // The cursor is put on the flow's start bead on purpose; switching form mode on must move it
  // forward from there. The mode is also kept in a document variable, read back below, whose value
  // is released with WpFreeDocVar.
  d.select({wp->flowStart, 0}, {wp->flowStart, 0});
  ASSERT_EQ(doIt(wp, 2482, {yes()}).code, 0);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2481).result), -1);
  EXPECT_GT(wp->selStart.bead, wp->flowStart) << "the cursor stands where it can";
  KelData v = WpGetDocVar(wp, "DocIsForm@");
  EXPECT_EQ(KvIntFromDataPtr(v), -1);
  WpFreeDocVar(wp, v);
}

// In a form Tab steps through the unlocked entry areas in order, or to the area a
// next id names, and wraps at the end of the flow.
TEST(WpKelForms, TabInAFormStepsThroughTheEntryAreas) {
  Doc d(kTable);
  WPX* wp = d.wp;
  ASSERT_EQ(doIt(wp, 2482, {yes()}).code, 0);
  const int ann = d.textBead("Ann");
  d.select({d.textBead("a2"), 0}, {d.textBead("a2"), 0});
  // a2, b2, c2, the name field (the town field and c1 are locked), then round to a1.
  struct Step {
    int start, end;
  };
  // The indices can be worked out ahead of the loop because Tab moves only the selection. A cell
  // is selected up to its cell end, the name field's value up to the bead after its text.
  const Step steps[] = {{d.textBead("b2"), d.cellOf("b2")}, {d.textBead("c2"), d.cellOf("c2")}, {ann, ann + 1},
                        {d.textBead("a1"), d.cellOf("a1")}};
  for (const Step& s : steps) {
    ASSERT_EQ(KvIntFromDataPtr(doIt(wp, 2275, {num(0)}).result), -1);
    EXPECT_EQ(wp->selStart.bead, s.start);
    EXPECT_EQ(wp->selEnd.bead, s.end);
  }
  // A next id leads from a1 past b1 to the cell of that id; one naming a locked
  // cell leads nowhere.
  d.select({d.textBead("b2"), 0}, {d.textBead("b2"), 0});
  ASSERT_EQ(doIt(wp, 2484, {str("there")}).code, 0);
  struct Jump {
    const char* nextId;
    const char* to;
  };
  // Without a next id Tab would go from a1 to b1. With "there" it lands on b2, which has just been
  // given that id. With "c1id" it stays on a1, since c1 is locked, yet the call still answers
  // true. The cursor is put back on a1 each time because the first jump moved it.
  for (const Jump& j : {Jump{"there", "b2"}, Jump{"c1id", "a1"}}) {
    d.select({d.textBead("a1"), 0}, {d.textBead("a1"), 0});
    ASSERT_EQ(doIt(wp, 2491, {str(j.nextId)}).code, 0);
    ASSERT_EQ(KvIntFromDataPtr(doIt(wp, 2275, {num(0)}).result), -1);
    EXPECT_EQ(wp->selStart.bead, d.textBead(j.to)) << j.nextId;
  }
}

// Every error of these built-ins leaves the document as it was.
TEST(WpKelForms, ErrorsLeaveTheDocumentUnchanged) {
  Doc d(kTable);
  WPX* wp = d.wp;
  const std::string before = d.snapshot();
  // Valid beads are below numBeads, so past is the first index outside the document.
  const int past = wp->numBeads, b = d.textBead("Before.");
  struct Case {
    int code;
    std::vector<KelData> args;
    int error;
    std::string text, detail;
  };
  // A bead index out of range, or a range whose end comes before its start, gives 19486 with no
  // text. A legal index in the wrong kind of place gives 4135 with a message. The range from
  // "Name: " stops inside the field's method text, so it would cut the field in two.
  const Case cases[] = {
      {2416, {num(past)}, 19486, "", "WP_GET_RANGE_OF_COLUMN@"},
      {2417, {num(past + 100)}, 19486, "", "WP_GET_RANGE_OF_TABLE@"},
      {2396, {range({b, 0}, {past, 0}), str("|")}, 19486, "", "WP_PUT_RANGE_IN_ROW@"},
      {2396, {range({b + 2, 0}, {b, 0}), str("|")}, 19486, "", "WP_PUT_RANGE_IN_ROW@"},
      {2396, {range({d.textBead("a1"), 0}, {d.textBead("b1"), 1}), str("|")}, 4135, "Range already in table",
       "WP_PUT_RANGE_IN_ROW@"},
      {2396, {range({d.textBead("Name: "), 0}, {d.fieldBefore("Ann") + 1, 3}), str("|")}, 4135,
       "Cell must contain complete fields", "WP_PUT_RANGE_IN_ROW@"},
      {2273, {num(b), num(1), num(d.textBead("a1")), num(1)}, 4135, "Passed bead not in table", "WP_SWAP_CELLS@"},
      {2273, {num(d.textBead("a1")), num(4), num(d.textBead("a2")), num(1)}, 4135, "Passed bead not in table",
       "WP_SWAP_CELLS@"},
      {2274, {num(0), num(1), num(d.textBead("a2")), num(1)}, 19486, "", "WP_SHIFT_CELLS@"},
      {2448, {range({past, 0}, {past, 1})}, 19486, "", ""},
  };
  for (const Case& c : cases) {
    const Outcome o = doIt(wp, c.code, c.args);
    EXPECT_EQ(o.code, c.error) << c.code;
    EXPECT_EQ(o.text, c.text) << c.code;
    EXPECT_EQ(o.detail, c.detail) << c.code;
    EXPECT_EQ(d.snapshot(), before) << c.code;
    EXPECT_EQ(wp->undoDepth, 0) << c.code;
  }
  // The picture and inset setters refuse what names no picture or inset.
  d.select({b, 0}, {b, 3});
  struct Direct {
    KelData (*call)(WPX*, KelData);
    KelData arg;
    std::string text;
  };
  // Each picture case gets one check further than the one before: no data at all, a type of 0, a
  // legal type with no bead given and no picture selected, and then a bead that is no picture.
  const Direct direct[] = {
      {WpKelFormatPicture, KV_NULL, "NULL picture data passed"},
      {WpKelFormatPicture, arr({num(0), num(0)}), "Illegal picture type code passed"},
      {WpKelFormatPicture, arr({num(0), num(2), num(0)}), "No picture of desired type is selected"},
      {WpKelFormatPicture, arr({num(0), num(2), num(past)}), "Passed bead must be a Bitmap bead"},
      {WpKelSetInsetProperties, arr({str("x")}), "No object selected"},
  };
  // These functions are called directly, not by number, so caught turns their errors into an
  // outcome that can be compared.
  for (const Direct& c : direct) {
    const Outcome o = wpcalltest::caught([&] { return c.call(wp, c.arg); });
    KvFreeData(c.arg);
    EXPECT_EQ(o.code, 4135) << c.text;
    EXPECT_EQ(o.text, c.text);
    EXPECT_EQ(d.snapshot(), before) << c.text;
  }
  // The getters answer the same kind of question with null and raise no error.
  EXPECT_EQ(WpKelGetInsetProperties(wp, num(b)), KV_NULL);
  EXPECT_EQ(WpKelGetPictureFormat(wp, KV_NULL), KV_NULL);
}

// ---- borders and the print request ----------------------------------------------------------------

TEST(WpKelCells, BordersPresentOnlyWhereTheSelectionAgrees) {
  Doc d(para("one") + para("two"));
  WPX* wp = d.wp;
  const int one = d.textBead("one"), two = d.textBead("two");
  KelData line = arr({num(20), num(0), str("Black")});
  // Element 0 is the left line and element 7 the horizontal margin; the rest are null and leave
  // the paragraph's other borders as they are.
  KelData left = arr({line, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, num(90)});
  d.select({one, 0}, {one, 3});
  WpKelSetCurrentBorderAttrs(wp, left);
  KvFreeData(left);
  KelData mine = WpKelGetCurrentBorderAttrs(wp);
  EXPECT_EQ(WpKelIntAt(WpKelElement(mine, 0), 0), 20);
  EXPECT_EQ(WpKelIntAt(mine, 7), 90);
  KvFreeData(mine);
  // Now both paragraphs are selected. Only "one" has the line and the margin of 90, so those two
  // elements turn null, while the right line, which neither was given, still counts as agreement.
  d.select({one, 0}, {two, 3});
  KelData both = WpKelGetCurrentBorderAttrs(wp);
  EXPECT_TRUE(isNull(both, 0)) << "the paragraphs differ in their left line";
  EXPECT_TRUE(isNull(both, 7)) << "and in their horizontal margin";
  EXPECT_FALSE(isNull(both, 1)) << "they agree on the right line";
  KvFreeData(both);
  // An empty array, and lines that are empty arrays, give no mask.
  WpBorderAttrs rec{};
  // Starts as 1 so that the 0 expected below must have been written by the call.
  uint32_t mask = 1;
  KelData none = KvMakeArray(0);
  WpBorderAttrsFromKel(wp, none, &rec, &mask);
  KvFreeData(none);
  EXPECT_EQ(mask, 0u);
  KelData empties = arr({KvMakeArray(0), KvMakeArray(0)});
  WpBorderAttrsFromKel(wp, empties, &rec, &mask);
  EXPECT_EQ(mask, 0u);
  KvFreeData(empties);
}

// Element 3 of the array is the setup name and element 11 the device type. When the device is left
// blank the request takes "setupA" from the setup; a device that is given, "ps", wins over it.
TEST(WpKelCells, PrintRequestTakesTheSetupNameAsDeviceTypeWhenNoneIsGiven) {
  Doc d(para("one"));
  struct Case {
    const char* device;
    const char* want;
  };
  for (const Case& c : {Case{"", "setupA"}, Case{"ps", "ps"}}) {
    KelData v = arr({str("lp"), str("/tmp/out"), str(""), str("setupA"), num(2), num(0), yes(), num(0), num(0), num(3),
                     num(4), str(c.device), str("opt"), arr({str("o1")})});
    WpPrintRequest r;
    WpKelPrintRequestFromKel(d.wp, v, &r);
    EXPECT_EQ(r.deviceType, c.want);
    EXPECT_EQ(r.printer, "lp");
    EXPECT_EQ(r.outputFile, "/tmp/out");
    EXPECT_EQ(r.setupName, "setupA");
    EXPECT_EQ(r.copies, 2);
    EXPECT_EQ(r.color, -1);
    EXPECT_EQ(r.all, 0);
    EXPECT_EQ(r.firstPage, 3);
    EXPECT_EQ(r.lastPage, 4);
    EXPECT_EQ(r.deviceOption, "opt");
    EXPECT_EQ(std::string(KvStrPtrFromArray(r.options, 0)), "o1");
    // The options value in the request is released on its own, apart from the array the request
    // was read from.
    KvFreeData(r.options);
    KvFreeData(v);
  }
}

}  // namespace

// ---- a table built by kvhost call --------------------------------------------------------------

namespace {

// Writes the macro value as a kvhost call argument file (and frees it); the path.
std::string kelFile(const wpcalltest::Dir& d, const std::string& name, KelData args) {
  wpcalltest::argFile(d.file(name), args);
  return d.file(name);
}

}  // namespace

// A bead array of the class with the given elements.
KelData beadValue(int cls, std::vector<std::pair<int, KelData>> elements) {
  // The array starts with one place, for the class, and later elements may lie far beyond it, such
  // as 40 for a row start. The handle returned by each write must therefore be kept. With no
  // elements given, the class alone describes the bead.
  KelData a = KvMakeArray(1);
  a = KvWriteArray(a, 0, num(cls));
  for (auto& [i, v] : elements) a = KvWriteArray(a, i, v);
  return a;
}

// Two rows made of ranges, a heading row inserted above them from bead values, one
// cell made wider through the selection, saved and printed.
TEST(WpKelFormsProgram, ATableBuiltByCallsPrintsItsCellsInRows) {
  wpcalltest::Dir d;
  const std::string flow = para("Fruit table") + para("apple|fruit|3") + para("kale|leaf|12") + para("After the table.");
  const std::string doc = d.file("table.kw");
  std::ofstream(doc) << kHead + flow + kTail;
  // Each call runs here too, on the same document, so that the next call's bead
  // indices are known; the rows are made from the last up.
  Doc here(flow);
  std::string calls;
  int n = 0;
  // Runs one built-in twice over: it writes the arguments to a file for the program's later run
  // and calls the built-in here at once. A named macro's file holds the bare argument list; a call
  // by number goes through KelbWpxCall, whose file holds the code, a null and the argument list.
  // The result belongs to the caller.
  const auto add = [&](int code, const char* name, std::vector<KelData> args) {
    KelData file = KvMakeArray(0);
    if (name) {
      // Copied because doIt frees the originals when the call here is done.
      for (size_t i = 0; i < args.size(); ++i) file = KvAddDataToArray(file, int(i), KvCopyData(args[i]));
    } else {
      KelData inner = KvMakeArray(0);
      for (size_t i = 0; i < args.size(); ++i) inner = KvAddDataToArray(inner, int(i), KvCopyData(args[i]));
      file = KvAddDataToArray(file, 0, num(code));
      file = KvAddDataToArray(file, 1, KV_NULL);
      file = KvAddDataToArray(file, 2, inner);
    }
    const std::string path = kelFile(d, "call" + std::to_string(n++) + ".kel", file);
    // The calls are strung together with plus signs, in the order they are made here, and the
    // final WP_SAVE$ closes the expression. The running number in the file name keeps one call's
    // arguments from overwriting another's.
    calls += std::string(name ? name : "KelbWpxCall") + " " + q(path) + " + ";
    const Outcome o = doIt(here.wp, code, args);
    EXPECT_EQ(o.code, 0) << code << ": " << o.text;
    return o.result;
  };
  for (const char* t : {"kale|leaf|12", "apple|fruit|3"}) {
    const int bead = here.textBead(t);
    KvFreeData(add(2396, "WP_PUT_RANGE_IN_ROW@", {range({bead, 0}, {bead + 1, 1}), str("|"), num(7200)}));
  }
  KelData heading = KvMakeArray(0);
  int k = 0;
  // The heading is a flat list of ten beads: the row start with its heading flag, then a text, a
  // paragraph and a cell end for each of the three names. The width of 2400 matches the rows
  // below, where 7200 is shared by three cells.
  heading = KvAddDataToArray(heading, k++, beadValue(ED_ROW_START, {{40, yes()}}));
  for (const char* t : {"Name", "Kind", "Size"}) {
    heading = KvAddDataToArray(heading, k++, beadValue(ED_TEXT, {{2, str(t)}}));
    heading = KvAddDataToArray(heading, k++, beadValue(ED_PARAGRAPH, {}));
    heading = KvAddDataToArray(heading, k++, beadValue(ED_CELL_END, {{20, num(2400)}}));
  }
  const int appleRow = EdSearchBackForBeadType(here.wp, here.textBead("apple"), ED_ROW_START);
  KvFreeData(add(2211, "WP_INSERT_ROWS@", {arr({num(appleRow), num(0)}), heading, yes()}));
  // Looked up after the insertion, which pushed the row of apple further down. 2150 sets the
  // selection that 2493 then works on, so the order of these two calls matters.
  const int apple = here.textBead("apple");
  KvFreeData(add(2150, nullptr, {range({apple, 0}, {apple, 5}), num(0)}));
  KvFreeData(add(2493, nullptr, {cellValue({{0, num(3600)}}), yes(), yes(), num(0)}));
  calls += "WP_SAVE$";
  Ran r = wpcalltest::call(doc, calls);
  ASSERT_EQ(r.status, 0) << r.out;
  {
    // The saved table: a heading row on top, and the widened cell beside the others.
    WPX* saved = WpAllocGlobalStuct(0, 0);
    WpReadInfo info;
    ASSERT_EQ(WpReadDocBuffer(saved, &info, slurp(doc).c_str()), 0);
    const int row = EdSearchForBeadType(saved, 1, ED_ROW_START);
    EXPECT_TRUE(WpBead<EdRowStartBead>(saved, row)->heading);
    EXPECT_EQ(WpNumCellsInRow(saved, row), 3);
    int apples = 0;
    // Goes through every text that stands in a cell and finds its width at the next cell end. Only
    // the cell of apple was selected, so it alone has 3600, while fruit beside it and kale below
    // it keep 2400. The count makes the test fail if apple is missing, since the width check would
    // then never run.
    for (int i = 1; i < saved->numBeads; ++i) {
      if (WpClassOf(saved, i) != ED_TEXT || !WpBeadInCell(saved, i)) continue;
      const std::string t = EdBeadText(WpBead<EdTextBead>(saved, i));
      const int width = WpBead<EdCellEndBead>(saved, EdSearchForBeadType(saved, i, ED_CELL_END))->attrs->width;
      if (t == "apple") {
        EXPECT_EQ(width, 3600);
        ++apples;
      } else if (t == "fruit" || t == "kale") {
        EXPECT_EQ(width, 2400) << t;
      }
    }
    EXPECT_EQ(apples, 1);
    EXPECT_EQ(WpFuzzLegalityReport(saved), "");
    WpFreeGlobalStruct(saved);
  }
  // Printing runs as a batch with DISPLAY removed, so it has to work without any X server.
  Ran print = sh("env -u DISPLAY TMPDIR=" + q(d.path) + " KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " + wpcalltest::kBin +
                 "/kvhost run libwords -B -v " + q(doc) + " -P -file " + q(d.file("out.ps")));
  ASSERT_EQ(print.status, 0) << print.out;
  ASSERT_EQ(sh("ps2pdf " + q(d.file("out.ps")) + " " + q(d.file("out.pdf"))).status, 0);
  // The -layout option keeps text that stands side by side on the page on one line of output,
  // which the row check below relies on.
  Ran text = sh("pdftotext -layout " + q(d.file("out.pdf")) + " -");
  ASSERT_EQ(text.status, 0) << text.out;
  // Each row's three cells stand on one line, left to right, in the rows' order.
  std::vector<std::string> printed;
  std::istringstream in(text.out);
  for (std::string line; std::getline(in, line);)
    if (line.find_first_not_of(" \f") != std::string::npos) printed.push_back(line);
  const std::vector<std::vector<std::string>> rows = {{"Name", "Kind", "Size"}, {"apple", "fruit", "3"}, {"kale", "leaf", "12"}};
  // Not set back between rows, so each row is sought from the line of the one before, and a row
  // printed out of order is not found.
  size_t at = 0;
  for (const auto& row : rows) {
    while (at < printed.size() && printed[at].find(row[0]) == std::string::npos) ++at;
    ASSERT_LT(at, printed.size()) << row[0] << " not printed:\n" << text.out;
    const std::string& line = printed[at];
    // Each word is sought after the end of the one to its left, so the match also proves the
    // order. If the second is missing, the third search starts from the first word, because adding
    // to npos would wrap round.
    const size_t a = line.find(row[0]), b = line.find(row[1], a + row[0].size()),
                 c = line.find(row[2], b == std::string::npos ? a : b + row[1].size());
    EXPECT_NE(b, std::string::npos) << line;
    EXPECT_NE(c, std::string::npos) << line;
  }
  EXPECT_EQ(text.out.find("|"), std::string::npos) << "the separators became cell boundaries";
}

namespace {

TEST(WpKelCells, InsetPropertiesReadAndChangedThroughTheMethod) {
  // The doubled escapes leave backslash and quote in the document, so the method reads local_inset
  // "object1" -picture. The field has no value text between field_value and end_field.
  Doc d(para("Before.") + "<start_field fieldType:7>\n<text \"local_inset \\\"object1\\\" -picture\">\n<field_value>\n"
        "<end_field>\n<para \"Normal\">\n" + para("After."));
  WPX* wp = d.wp;
  const int field = EdSearchForBeadType(wp, 1, ED_FIELD_START);
  KelData got = WpKelGetInsetProperties(wp, num(field));
  ASSERT_NE(got, KV_NULL);
  EXPECT_EQ(textAt(got, 0), "object1");
  EXPECT_EQ(WpKelIntAt(got, 5), -1) << "a local inset is embedded";
  EXPECT_EQ(WpKelIntAt(got, 6), -1) << "shown as a picture";
  EXPECT_TRUE(isNull(got, 3));
  KvFreeData(got);
  // A filter macro longer than the stored 100 characters is cut; the shrink flag
  // and an object name are added; the whole change is one undo step.
  d.select({field, 0}, {EdSearchForFieldEnd(wp, field), 1});
  const std::string longMacro(140, 'm');
  // Null elements leave their property as it is; only the filter macro, the shrink flag and the
  // name are set. The macro of 140 characters is cut to 100 and the name to 30, as the reads below
  // confirm.
  KelData set = arr({KV_NULL, KV_NULL, KV_NULL, str(longMacro.c_str()), KV_NULL, KV_NULL, KV_NULL, KV_NULL, yes(),
                     str("a view name that is longer than thirty characters")});
  const std::string before = d.snapshot();
  const Outcome o = wpcalltest::caught([&] { return WpKelSetInsetProperties(wp, set); });
  KvFreeData(set);
  ASSERT_EQ(o.code, 0) << o.text;
  EXPECT_EQ(KvIntFromDataPtr(o.result), 0);
  EXPECT_EQ(d.undoSteps(), 1);
  // Searched for again, since the change may have put a new field in the old one's place.
  const int now = EdSearchForBeadType(wp, 1, ED_FIELD_START);
  const std::string method = d.methodText(now);
  EXPECT_NE(method.find("-cvt \"" + longMacro.substr(0, 100) + "\""), std::string::npos) << method;
  EXPECT_NE(method.find("-shrinkToFit"), std::string::npos) << method;
  // Given no bead, the getter reads the selected inset, so this also shows that the selection
  // still covers the field after the change.
  KelData after = WpKelGetInsetProperties(wp, KV_NULL);
  EXPECT_EQ(textAt(after, 3), longMacro.substr(0, 100));
  EXPECT_EQ(textAt(after, 9).size(), 30u);
  EXPECT_EQ(WpKelIntAt(after, 8), -1);
  KvFreeData(after);
  WpUndo(wp);
  EXPECT_EQ(d.snapshot(), before);
}

TEST(WpKelCells, PrintingToAFile) {
  Doc d(para("Printed words"));
  // The process id keeps test runs going on at the same time from writing to one file.
  const std::string out = ::testing::TempDir() + "wpkelcell_print_" + std::to_string(getpid()) + ".ps";
  // The array stops after the page range, with no device type, option or options list, so a
  // shorter request than the one in the test above must be accepted too.
  KelData v = arr({str(""), str(out.c_str()), str(""), str(""), num(1), num(0), num(0), num(0), yes(), num(1), num(1)});
  const Outcome o = wpcalltest::caught([&] { return WpKelPrint(d.wp, v); });
  KvFreeData(v);
  ASSERT_EQ(o.code, 0) << o.text;
  // The finished job is written where the request asks (the page's drawing is the
  // display's and is checked by the printed table above).
  ASSERT_TRUE(std::filesystem::exists(out));
  EXPECT_GT(std::filesystem::file_size(out), 0u);
  std::filesystem::remove(out);
}

}  // namespace
