// The cursor, selection and view built-ins and the table built-ins on a real
// document in the word processor's task: where beads stand in a table, the rows and
// cells edited and checked for a sound structure, the errors that leave the document
// as it was, the paragraph, word and selection moves, the marker sets, the keys that
// reach the moves, kvhost call on a document, and the keys pressed in a real window.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dsmain.h"
#include "kvkeys.h"
#include "socktesting.h"
#include "wpbead.h"
#include "wpcalltest.h"
#include "wplegal.h"
#include "wplink.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wptable.h"
#include "xserver.h"

namespace {

using namespace wpcalltest;

// A paragraph, an empty paragraph, a table of two rows of two cells, and one more
// paragraph.
const char kDoc[] =
    "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n<end_styles>\n"
    "<start_flow>\n<text \"Alpha beta gamma\">\n<para \"Normal\">\n<para \"Normal\">\n"
    "<row_start>\n<text \"a1\">\n<para \"Normal\">\n<cell_end>\n<text \"b1\">\n<para \"Normal\">\n<cell_end lastCellInRow>\n"
    "<row_start>\n<text \"a2\">\n<para \"Normal\">\n<cell_end>\n<text \"b2\">\n<para \"Normal\">\n<cell_end lastCellInRow>\n"
    "<text \"After the table\">\n<para \"Normal\">\n"
    "<section pageWidth:12240 pageHeight:15840>\n<end_flow>\n<end_document>\n*END RIVAD\n";

std::string writeDoc(const Dir& d, const char* text = kDoc) { return writeDocText(d, text); }

std::string legality(WPX* wp) {
  char** lines = nullptr;
  int count = 0;
  WpCheckDocumentLegality(wp, 0, true, 0, nullptr, &count, &lines);
  std::string out;
  for (char** l = lines; l && *l; ++l) out += *l;
  WpFreeLegalityLines(wp, lines);
  return out;
}

// The beads of a class in document order.
std::vector<int> beadsOf(WPX* wp, int cls) {
  std::vector<int> v;
  for (int i = 1; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == cls) v.push_back(i);
  return v;
}

int textBead(WPX* wp, const std::string& text) {
  for (int i = 1; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_TEXT && EdBeadText(WpBead<EdTextBead>(wp, i)) == text) return i;
  return 0;
}

KelData loc(int bead, int offset) { return ints({bead, offset}); }
KelData range(int b1, int o1, int b2, int o2) {
  KelData r = KvMakeArray(2);
  r = KvWriteArray(r, 0, loc(b1, o1));
  return KvWriteArray(r, 1, loc(b2, o2));
}
int num(const Outcome& o) { return KvIntFromDataPtr(o.result); }
// [[b1, o1], [b2, o2]] of a range value.
std::vector<int> rangeInts(KelData r) {
  std::vector<int> v;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) v.push_back(KvIntFromArray(KvArrayElement(r, i), j));
  return v;
}
// The text between the selection's ends.
std::string selectedText(WPX* wp) {
  std::string t;
  for (int b = wp->selStart.bead; b <= wp->selEnd.bead && b < wp->numBeads; ++b) {
    if (WpClassOf(wp, b) != ED_TEXT) continue;
    const std::string s = EdBeadText(WpBead<EdTextBead>(wp, b));
    const size_t from = b == wp->selStart.bead ? size_t(wp->selStart.offset) : 0;
    const size_t to = b == wp->selEnd.bead ? size_t(wp->selEnd.offset) : s.size();
    if (from < to) t += s.substr(from, to - from);
  }
  return t;
}

std::vector<int> selection(WPX* wp) {
  return {wp->selStart.bead, wp->selStart.offset, wp->selEnd.bead, wp->selEnd.offset};
}

TEST(WpTableBuiltins, WhereBeadsStandInATable) {
  Dir d;
  ASSERT_EQ(probed(writeDoc(d), [&](WPX* wp) {
    const std::vector<int> rows = beadsOf(wp, ED_ROW_START), cells = beadsOf(wp, ED_CELL_END);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(cells.size(), 4u);
    const int alpha = textBead(wp, "Alpha beta gamma"), b2 = textBead(wp, "b2"), a1 = textBead(wp, "a1");
    struct Case {
      int code, bead, extra;
      int result;  // a number, or a truth as -1 and 0
    } cases[] = {
        // A row's start is in the table but in none of its cells.
        {2193, rows[0], 0, -1}, {2194, rows[0], 0, 0},
        {2193, b2, 0, -1},      {2194, b2, 0, -1},
        {2193, alpha, 0, 0},    {2194, alpha, 0, 0},
        // Index 0 is not refused by the check.
        {2193, 0, 0, 0},
        {2198, b2, 0, cells[3]}, {2198, alpha, 0, 0},
        {2199, b2, 0, 1},        {2199, a1, 0, 0},
        {2200, rows[1], 0, 1},   {2200, a1, 0, 0},
        {2201, b2, 0, 2},
        {2202, a1, 0, rows[1]},  {2202, b2, 0, 0},  // the last row has no next
        {2203, b2, 0, rows[0]},  {2203, rows[0], 0, 0},
    };
    for (const Case& c : cases) {
      const Outcome o = doIt(wp, c.code, {KvMakeIntData(c.bead), KvMakeIntData(c.extra)});
      ASSERT_EQ(o.code, 0) << c.code << " " << c.bead << " " << o.text;
      EXPECT_EQ(num(o), c.result) << c.code << " on " << c.bead;
    }
    // The ranges of a row, of a cell and of the n-th cell.
    Outcome row = doIt(wp, 2195, {KvMakeIntData(b2)});
    EXPECT_EQ(KvIntFromArray(row.result, 0), -1);
    EXPECT_EQ(rangeInts(KvArrayElement(row.result, 1)), (std::vector<int>{rows[1], 0, cells[3], 1}));
    Outcome cell = doIt(wp, 2196, {KvMakeIntData(b2)});
    EXPECT_EQ(rangeInts(KvArrayElement(cell.result, 1)), (std::vector<int>{b2, 0, cells[3], 1}));
    EXPECT_EQ(KvIntFromArray(doIt(wp, 2196, {KvMakeIntData(rows[0])}).result, 0), 0);
    Outcome nth = doIt(wp, 2197, {KvMakeIntData(rows[0]), KvMakeIntData(1)});
    EXPECT_EQ(rangeInts(nth.result), (std::vector<int>{textBead(wp, "b1"), 0, cells[1], 1}));

    // Markers between two rows are passed over on the way to the next row.
    wp->undoRecording = true;
    wp->selStart = wp->selEnd = {rows[1], 0};
    ASSERT_EQ(doIt(wp, 2178, {str("between"), KvMakeIntData(0), KvMakeIntData(0), KvMakeIntData(0), KvMakeIntData(0)}).code, 0);
    const std::vector<int> after = beadsOf(wp, ED_ROW_START);
    ASSERT_GT(after[1], rows[1]) << "the markers stand in front of the second row";
    EXPECT_EQ(num(doIt(wp, 2202, {KvMakeIntData(a1)})), after[1]);
    EXPECT_EQ(num(doIt(wp, 2203, {KvMakeIntData(after[1] + 1)})), rows[0]);
    EXPECT_EQ(legality(wp), "");
  }), 0);
}

TEST(WpTableBuiltins, ErrorsLeaveTheDocumentAsItWas) {
  Dir d;
  ASSERT_EQ(probed(writeDoc(d), [&](WPX* wp) {
    wp->undoRecording = true;
    const std::string before = saved(wp);
    const int alpha = textBead(wp, "Alpha beta gamma"), a1 = textBead(wp, "a1");
    const int row = beadsOf(wp, ED_ROW_START)[0];
    const int past = wp->numBeads;
    KelData oneRow = KvMakeArray(0);
    oneRow = KvAddDataToArray(oneRow, 0, ints({ED_TEXT}));  // not a row start
    using Case = CallCase;
    const Case cases[] = {
        {2193, {KvMakeIntData(past)}, 19486, "", "WP_IS_BEAD_IN_TABLE@"},
        {2203, {KvMakeIntData(past + 5)}, 19486, "", "WP_GET_PREV_ROW@"},
        {2204, {KvMakeIntData(past), str("x")}, 19486, "", "WP_PUT_TEXT_IN_CELL@"},
        {2206, {KvMakeIntData(past)}, 19486, "", "WP_DELETE_ROW@"},
        {2197, {KvMakeIntData(alpha), KvMakeIntData(0)}, 4135, "Passed bead not in table", "WP_FIND_NTH_CELL@"},
        {2199, {KvMakeIntData(row)}, 4135, "Passed bead not in cell", "WP_COL_NUM@"},
        {2200, {KvMakeIntData(alpha)}, 4135, "Passed bead not in table", "WP_ROW_NUM@"},
        {2204, {KvMakeIntData(alpha), str("x")}, 4135, "Passed bead is not in a cell or entry field",
         "WP_PUT_TEXT_IN_CELL@"},
        {2206, {KvMakeIntData(alpha)}, 4135, "Passed bead not in table", "WP_DELETE_ROW@"},
        {2207, {KvMakeIntData(row), KvMakeIntData(1)}, 4135, "Passed bead not in table", "WP_DELETE_CELL(S)@"},
        {2208, {KvMakeIntData(alpha), KvMakeIntData(0)}, 4135, "Passed bead not in table", "WP_SPLIT_ROW@"},
        {2209, {KvMakeIntData(alpha), str(",")}, 4135, "Passed bead not in table", "WP_REMOVE_ROW@"},
        {2210, {KvMakeIntData(alpha)}, 4135, "Passed bead not in table", "WP_MERGE_ROW@"},
        {2211, {loc(a1, 0), oneRow, KvMakeIntData(0)}, 4135, "Cannot insert rows into a cell", "WP_INSERT_ROWS@"},
        {2211, {loc(alpha, 0), oneRow, KvMakeIntData(0)}, 4135, "Passed beads are not table rows", "WP_INSERT_ROWS@"},
        {2211, {loc(past, 0), oneRow, KvMakeIntData(0)}, 19486, "", "WP_INSERT_ROWS@"},
        {2211, {loc(1, 0), oneRow, KvMakeIntData(0)}, 19486, "", "WP_INSERT_ROWS@"},  // before the flow
        {2212, {loc(alpha, 0), oneRow, KvMakeIntData(0)}, 4135, "Passed location not in table", "WP_INSERT_ROWS@"},
        {2213, {ints({2, 2, 0, 0, 0, 0, 0, 0, 0}), loc(a1, 0)}, 4135, "Cannot insert a table into a cell",
         "WP_INSERT_TABLE@"},
        {2213, {ints({0, 2, 0, 0, 0, 0, 0, 0, 0}), loc(alpha, 0)}, 4135, "Passed table settings are not valid",
         "WP_INSERT_TABLE@"},
        {2213, {ints({100000, 100000, 0, 0, 0, 0, 0, 0, 0}), loc(alpha, 0)}, 4135,
         "Passed table settings are not valid", "WP_INSERT_TABLE@"},
        {2213, {ints({2, 2, 0, 0, 0, 0, 0, 0, 0}), loc(alpha, 999)}, 19486, "", "WP_INSERT_TABLE@"},
    };
    const int32_t steps = wp->undoCount;
    for (const Case& c : cases) {
      const Outcome o = doIt(wp, c.code, c.args);
      EXPECT_EQ(o.code, c.error) << c.code;
      EXPECT_EQ(o.text, c.text) << c.code;
      EXPECT_EQ(o.detail, c.detail) << c.code;
      EXPECT_EQ(wp->undoDepth, 0) << c.code;
    }
    EXPECT_EQ(wp->undoCount, steps) << "no step was made";
    EXPECT_EQ(saved(wp), before);
    // An empty array inserts nothing and makes no undo step.
    const Outcome none = doIt(wp, 2211, {loc(alpha, 0), KvMakeArray(0), KvMakeIntData(0)});
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.result, KV_NULL);
    EXPECT_EQ(wp->undoCount, steps);
    EXPECT_EQ(saved(wp), before);

    // A view-only document refuses each guarded code of the family with its name.
    wp->viewOnly = true;
    for (int code = 2193; code <= 2213; ++code) {
      const WpKelName* name = WpKelNameOf(code);
      if (!name) continue;
      const Outcome o = doIt(wp, code, {KvMakeIntData(past)});
      EXPECT_EQ(o.code, 19480) << code;
      EXPECT_EQ(o.detail, name->name);
    }
    wp->viewOnly = false;
    EXPECT_EQ(saved(wp), before);
  }), 0);
}

TEST(WpTableBuiltins, RowsAndCellsEditedStaySoundAndUndoAsOneStep) {
  Dir d;
  ASSERT_EQ(probed(writeDoc(d), [&](WPX* wp) {
    wp->undoRecording = true;
    const int alpha = textBead(wp, "Alpha beta gamma");
    // A 3 by 3 table in front of the first paragraph, its location given back.
    const int32_t steps = wp->undoCount;
    Outcome table = doIt(wp, 2213, {ints({3, 3, 1500, 0, 0, 0, 0, 0, 0}), loc(alpha, 6)});
    ASSERT_EQ(table.code, 0) << table.text;
    EXPECT_EQ(wp->undoCount, steps + 1);
    std::vector<int> rows = beadsOf(wp, ED_ROW_START);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(textBead(wp, "Alpha "), rows[0] - 2) << "the paragraph was split at the location";
    EXPECT_EQ(num(doIt(wp, 2201, {KvMakeIntData(rows[0])})), 3);
    EXPECT_EQ(legality(wp), "");

    // Text into a cell, counted in its row and column.
    const int cell = rows[1] + 3;  // the second row's second cell
    ASSERT_TRUE(WpClassOf(wp, cell) == ED_PARAGRAPH);
    ASSERT_EQ(doIt(wp, 2204, {KvMakeIntData(cell), str("middle")}).code, 0);
    const int middle = textBead(wp, "middle");
    ASSERT_NE(middle, 0);
    EXPECT_EQ(num(doIt(wp, 2199, {KvMakeIntData(middle)})), 1);
    EXPECT_EQ(num(doIt(wp, 2200, {KvMakeIntData(middle)})), 1);

    struct Step {
      int code;
      std::vector<KelData> args;
      size_t rows;
      int cellsInFirst;
    };
    rows = beadsOf(wp, ED_ROW_START);
    const Step steps2[] = {
        {2208, {KvMakeIntData(rows[0]), KvMakeIntData(0)}, 6, 1},  // split after the first cell
        {2210, {KvMakeIntData(rows[0])}, 5, 3},                    // and merged again
        {2207, {KvMakeIntData(rows[0] + 1), KvMakeIntData(2)}, 5, 1},
        {2206, {KvMakeIntData(rows[0])}, 4, 3},
    };
    for (const Step& s : steps2) {
      const int32_t before = wp->undoCount;
      const Outcome o = doIt(wp, s.code, s.args);
      ASSERT_EQ(o.code, 0) << s.code << " " << o.text;
      EXPECT_EQ(wp->undoCount, before + 1) << s.code;
      EXPECT_EQ(beadsOf(wp, ED_ROW_START).size(), s.rows) << s.code;
      EXPECT_EQ(num(doIt(wp, 2201, {KvMakeIntData(beadsOf(wp, ED_ROW_START)[0])})), s.cellsInFirst) << s.code;
      EXPECT_EQ(legality(wp), "") << s.code;
      EXPECT_TRUE(wp->selStart.bead >= 1 && wp->selStart.bead < wp->numBeads) << s.code;
    }

    // Rows made of beads: a row of two cells after the first row, then a cell in it.
    KelData beads = KvMakeArray(0);
    int n = 0;
    beads = KvAddDataToArray(beads, n++, ints({ED_ROW_START}));
    for (int c = 0; c < 2; ++c) {
      beads = KvAddDataToArray(beads, n++, ints({ED_PARAGRAPH}));
      beads = KvAddDataToArray(beads, n++, ints({ED_CELL_END}));
    }
    rows = beadsOf(wp, ED_ROW_START);
    Outcome inserted = doIt(wp, 2211, {loc(rows[0], 0), beads, KvMakeIntData(0)});
    ASSERT_EQ(inserted.code, 0) << inserted.text;
    const std::vector<int> r = rangeInts(inserted.result);
    ASSERT_EQ(WpClassOf(wp, r[0]), ED_ROW_START);
    EXPECT_EQ(num(doIt(wp, 2201, {KvMakeIntData(r[0])})), 2);
    EXPECT_EQ(num(doIt(wp, 2202, {KvMakeIntData(rows[0])})), r[0]);
    KelData one = KvMakeArray(0);
    one = KvAddDataToArray(one, 0, ints({ED_PARAGRAPH}));
    one = KvAddDataToArray(one, 1, ints({ED_CELL_END}));
    // In front of a row's first cell, given by the row's start.
    ASSERT_EQ(doIt(wp, 2212, {loc(r[0], 0), one, KvMakeIntData(-1)}).code, 0);
    EXPECT_EQ(num(doIt(wp, 2201, {KvMakeIntData(r[0])})), 3);
    EXPECT_EQ(legality(wp), "");

    // A row removed into a paragraph, its cells joined by the separator.
    ASSERT_EQ(doIt(wp, 2204, {KvMakeIntData(r[0] + 1), str("left")}).code, 0);
    const int left = textBead(wp, "left");
    ASSERT_EQ(doIt(wp, 2209, {KvMakeIntData(left), str(" | ")}).code, 0);
    EXPECT_FALSE(WpBeadInRow(wp, textBead(wp, "left")));
    EXPECT_NE(textBead(wp, " | "), 0);
    EXPECT_EQ(legality(wp), "");

    // Tables one after the other at the end of the flow, where no paragraph follows
    // the first to be split: two tables, kept apart by a paragraph of their own.
    for (int i = 0; i < 2; ++i) {
      const Outcome o = doIt(wp, 2213, {ints({1, 2, 1000, 0, 0, 0, 0, 0, 0}), loc(wp->flowEnd - 1, 0)});
      ASSERT_EQ(o.code, 0) << o.text;
    }
    const std::vector<int> last = beadsOf(wp, ED_ROW_START);
    EXPECT_EQ(num(doIt(wp, 2202, {KvMakeIntData(last[last.size() - 2])})), 0) << "two tables";
    EXPECT_EQ(legality(wp), "");
  }), 0);
}

// The text of a form's entry field, given by its start, is replaced as a cell's is.
TEST(WpTableBuiltins, TextIntoAnEntryField) {
  Dir d;
  const char entry[] =
      "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n<end_styles>\n"
      "<start_flow>\n<text \"Name: \">\n<start_field fieldType:26>\n<text \"entry n -maxChars 20\">\n<field_value>\n"
      "<text \"old\">\n<end_field>\n<para \"Normal\">\n<section pageWidth:12240 pageHeight:15840>\n<end_flow>\n"
      "<end_document>\n*END RIVAD\n";
  ASSERT_EQ(probed(writeDoc(d, entry), [&](WPX* wp) {
    wp->undoRecording = true;
    const std::vector<int> fields = beadsOf(wp, ED_FIELD_START);
    ASSERT_EQ(fields.size(), 1u);
    const int32_t steps = wp->undoCount;
    const Outcome o = doIt(wp, 2204, {KvMakeIntData(fields[0]), str("new text")});
    ASSERT_EQ(o.code, 0) << o.text;
    EXPECT_EQ(wp->undoCount, steps + 1);
    EXPECT_EQ(textBead(wp, "old"), 0);
    EXPECT_GT(textBead(wp, "new text"), fields[0]);
    EXPECT_EQ(legality(wp), "");
    // The field's method is no cell and starts no field.
    const Outcome e = doIt(wp, 2204, {KvMakeIntData(fields[0] + 1), str("x")});
    EXPECT_EQ(e.code, 4135);
    EXPECT_EQ(e.detail, "WP_PUT_TEXT_IN_CELL@");
  }), 0);
}

TEST(WpCursorBuiltins, ParagraphWordAndCollapseMoves) {
  Dir d;
  ASSERT_EQ(probed(writeDoc(d), [&](WPX* wp) {
    const int alpha = textBead(wp, "Alpha beta gamma"), after = textBead(wp, "After the table");
    const int emptyPara = alpha + 2;
    ASSERT_EQ(WpClassOf(wp, emptyPara), ED_PARAGRAPH);
    auto at = [&](int b, int o) { wp->selStart = wp->selEnd = {b, o}; };
    struct Case {
      const char* what;
      int code;
      WpLoc from;
      int result;  // truth, or 1 for a null result
      std::vector<int> to;
    } cases[] = {
        {"at the start of the first paragraph", 2093, {alpha, 0}, 0, {alpha, 0, alpha, 0}},
        {"inside a paragraph", 2093, {alpha, 7}, -1, {alpha, 0, alpha, 0}},
        {"at a paragraph's start", 2093, {after, 0}, -1, {textBead(wp, "b2"), 0, textBead(wp, "b2"), 0}},
        {"to the next paragraph", 2097, {alpha, 3}, -1, {emptyPara, 0, emptyPara, 0}},
        {"to the previous word", 2135, {alpha, 11}, 1, {alpha, 6, alpha, 6}},
        {"to the next word", 2136, {alpha, 1}, 1, {alpha, 6, alpha, 6}},
        {"a collapsed cursor of the main flow stays", 2113, {alpha, 4}, 1, {alpha, 4, alpha, 4}},
    };
    for (const Case& c : cases) {
      at(c.from.bead, c.from.offset);
      const Outcome o = doIt(wp, c.code);
      ASSERT_EQ(o.code, 0) << c.what << ": " << o.text;
      if (c.result == 1) EXPECT_EQ(o.result, KV_NULL) << c.what;
      else EXPECT_EQ(num(o), c.result) << c.what;
      EXPECT_EQ(selection(wp), c.to) << c.what;
    }
    // At the document's end the next word leaves the selection as it was.
    ASSERT_EQ(doIt(wp, 2042).code, 0);
    const std::vector<int> end = selection(wp);
    EXPECT_EQ(doIt(wp, 2136).code, 0);
    EXPECT_EQ(selection(wp), end);
    // A selection collapses to its start; the typing attributes are taken afresh.
    wp->selStart = {alpha, 2};
    wp->selEnd = {alpha, 9};
    wp->typingAttrsKnown = false;
    ASSERT_EQ(doIt(wp, 2113).code, 0);
    EXPECT_EQ(selection(wp), (std::vector<int>{alpha, 2, alpha, 2}));
    // Selecting left three times from the end of a word, then the whole paragraph.
    at(alpha, 5);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(doIt(wp, 2128).code, 0);
    EXPECT_EQ(selection(wp), (std::vector<int>{alpha, 2, alpha, 5}));
    EXPECT_EQ(rangeInts(doIt(wp, 2137).result), (std::vector<int>{alpha, 2, alpha, 5}));
    EXPECT_EQ(num(doIt(wp, 2177, {KvMakeIntData(0)})), 1);
    Outcome first = doIt(wp, 2174, {KvMakeIntData(0)});
    EXPECT_EQ(KvIntFromArray(first.result, 0), -1);
    EXPECT_EQ(rangeInts(KvArrayElement(first.result, 1)), (std::vector<int>{alpha, 2, alpha, 5}));
    ASSERT_EQ(doIt(wp, 2183).code, 0);
    EXPECT_EQ(wp->selStart.offset, 0);
    EXPECT_GE(wp->selEnd.bead, alpha + 1);
  }), 0);
}

TEST(WpCursorBuiltins, SettingTheSelectionMarkersAndParagraphRanges) {
  Dir d;
  ASSERT_EQ(probed(writeDoc(d), [&](WPX* wp) {
    wp->undoRecording = true;
    const int alpha = textBead(wp, "Alpha beta gamma"), emptyPara = alpha + 2;
    // The selection as given, the bar's end-of-line wish from the low byte.
    struct Set {
      KelData range;
      int eol;
      std::vector<int> selection;
      int eolRequest;
    } sets[] = {
        {range(alpha, 1, alpha, 4), 0, {alpha, 1, alpha, 4}, 0},
        {range(alpha, 3, alpha, 3), 0x101, {alpha, 3, alpha, 3}, 1},
        // Ends the wrong way round are put in order, places outside the document
        // brought inside it.
        {range(alpha, 9, alpha, 2), 0, {alpha, 2, alpha, 9}, 0},
        {range(-4, -1, alpha, 2), 0, {alpha, 0, alpha, 2}, 0},
    };
    for (Set& s : sets) {
      wp->stickyX = 40;
      wp->selColumns = 2;
      ASSERT_EQ(doIt(wp, 2150, {s.range, KvMakeIntData(s.eol)}).code, 0);
      EXPECT_EQ(selection(wp), s.selection);
      EXPECT_EQ(wp->eolRequest, s.eolRequest);
      EXPECT_EQ(wp->stickyX, -1);
      EXPECT_EQ(num(doIt(wp, 2175)), 0) << "the whole-cell flag is cleared";
      EXPECT_EQ(wp->selAnchor.start.bead, s.selection[0]);
    }
    EXPECT_EQ(KvIntFromArray(doIt(wp, 2068).result, 0), alpha);

    // Paragraph ranges: with and without the paragraph bead; a paragraph of its
    // bead alone is empty at its start.
    EXPECT_EQ(num(doIt(wp, 2184, {KvMakeIntData(alpha)})), alpha + 1);
    EXPECT_EQ(num(doIt(wp, 2184, {KvMakeIntData(wp->numBeads + 3)})), 0);
    struct Para {
      int bead, withMark;
      int found;
      std::vector<int> range;
    } paras[] = {
        {alpha, 1, -1, {alpha, 0, alpha + 1, 1}},
        {alpha, 0, -1, {alpha, 0, alpha, 16}},
        {emptyPara, 0, -1, {emptyPara, 0, emptyPara, 0}},
    };
    for (const Para& p : paras) {
      Outcome o = doIt(wp, 2185, {KvMakeIntData(p.bead), KvMakeIntData(p.withMark)});
      EXPECT_EQ(KvIntFromArray(o.result, 0), p.found) << p.bead;
      EXPECT_EQ(rangeInts(KvArrayElement(o.result, 1)), p.range) << p.bead << " " << p.withMark;
    }
    // Marker sets: none under a name without markers; the set that holds a place.
    Outcome none = doIt(wp, 2192, {str("nothing"), loc(alpha, 3)});
    EXPECT_EQ(KvIntFromArray(none.result, 0), 0);
    EXPECT_EQ(KvIntFromArray(none.result, 1), -1);
    ASSERT_EQ(doIt(wp, 2150, {range(alpha, 2, alpha, 6), KvMakeIntData(0)}).code, 0);
    const int32_t steps = wp->undoCount;
    ASSERT_EQ(doIt(wp, 2178, {str("words"), KvMakeIntData(0), KvMakeIntData(0), KvMakeIntData(0), KvMakeIntData(0)}).code, 0);
    EXPECT_EQ(wp->undoCount, steps + 1);
    Outcome set = doIt(wp, 2179, {str("words"), KvMakeIntData(0)});
    ASSERT_EQ(KvIntFromArray(set.result, 0), -1);
    const std::vector<int> marked = rangeInts(KvArrayElement(set.result, 1));
    EXPECT_EQ(KvIntFromArray(doIt(wp, 2179, {str("words"), KvMakeIntData(1)}).result, 0), 0);
    Outcome holds = doIt(wp, 2192, {str("words"), loc(marked[0], marked[1])});
    EXPECT_EQ(KvIntFromArray(holds.result, 0), -1);
    EXPECT_EQ(KvIntFromArray(holds.result, 1), 0);
    Outcome outside = doIt(wp, 2192, {str("words"), loc(marked[2], marked[3])});
    EXPECT_EQ(KvIntFromArray(outside.result, 1), -1) << "the end is not inside";
    ASSERT_EQ(doIt(wp, 2180, {str("words")}).code, 0);
    EXPECT_EQ(KvIntFromArray(doIt(wp, 2179, {str("words"), KvMakeIntData(0)}).result, 0), 0);

    // A selection kept and given back with its whole-cell flag.
    const int after = textBead(wp, "After the table");
    ASSERT_EQ(doIt(wp, 2150, {range(after, 1, after, 3), KvMakeIntData(0)}).code, 0);
    EXPECT_EQ(num(doIt(wp, 2181, {str("kept")})), 0);
    ASSERT_EQ(doIt(wp, 2150, {range(after, 5, after, 5), KvMakeIntData(0)}).code, 0);
    ASSERT_EQ(doIt(wp, 2182, {str("kept"), KvMakeIntData(0)}).code, 0);
    EXPECT_EQ(selectedText(wp), "ft");
    EXPECT_EQ(legality(wp), "");

  }), 0);
}

TEST(WpCursorBuiltins, CursorSpotViewAndDrawables) {
  Dir d;
  ASSERT_EQ(probed(writeDoc(d), [&](WPX* wp) {
    DsDisplay* ds = DsState(wp);
    const int spot[6] = {10, 20, 30, 40, 50, 60};
    std::copy(spot, spot + 6, ds->cursorSpot);
    ds->xScaleNum = ds->yScaleNum = 300;
    ds->xScaleDen = ds->yScaleDen = 4000;
    // Pixels to mils, rounded up: window, page and document pairs.
    const int pairs[][3] = {{0, 134, 267}, {1, 400, 534}, {2, 667, 800}, {7, 400, 534}};
    for (const auto& p : pairs) {
      Outcome o = doIt(wp, 2072, {KvMakeIntData(p[0])});
      EXPECT_EQ(KvIntFromArray(o.result, 0), p[1]) << p[0];
      EXPECT_EQ(KvIntFromArray(o.result, 1), p[2]) << p[0];
    }
    // The whole-cell flag and the HTML mode.
    ASSERT_EQ(doIt(wp, 2176, {KvMakeIntData(2)}).code, 0);
    EXPECT_EQ(num(doIt(wp, 2175)), 2);
    EXPECT_TRUE(wp->rulerChanged[0]);
    ASSERT_EQ(doIt(wp, 2052, {KvMakeIntData(1)}).code, 0);
    EXPECT_EQ(wp->htmlMode, 1);
    // A drawable handle the display does not know, or the bytes of an address,
    // draw nothing.
    const uint32_t bogus = 0x7fff1234;
    KelData handles[] = {KvMakeIntData(12345), KvMakeBinaryData(4, &bogus), str("x")};
    for (KelData h : handles) {
      KelData render = KvMakeArray(0);
      render = KvAddDataToArray(render, 0, h);
      render = KvAddDataToArray(render, 1, KvMakeArray(0));
      render = KvAddDataToArray(render, 2, KvMakeArray(0));
      EXPECT_EQ(doIt(wp, 2054, {render}).code, 0);
    }
    Outcome zero = doIt(wp, 2055, {KvMakeIntData(3)});
    EXPECT_EQ(KvArraySize(zero.result), 4);
    EXPECT_EQ(KvIntFromArray(zero.result, 2), 0);
    // Pages and screens move the view without an error in a task with no window.
    for (int code : {2036, 2037, 2041, 2042, 2066, 2067, 2070, 2118, 2120, 2121, 2122, 2125, 2126, 2127, 2129,
                     2130, 2131, 2132, 2134, 2166, 2168, 2242, 2243, 2047})
      EXPECT_EQ(doIt(wp, code, {KvMakeIntData(0)}).code, 0) << code;
    EXPECT_EQ(num(doIt(wp, 2260, {str("no such target")})), 0);
    EXPECT_EQ(legality(wp), "");
    // None of them changes a view-only document or is refused there.
    wp->viewOnly = true;
    const std::string before = saved(wp);
    for (int code : {2041, 2120, 2128, 2137, 2150})
      EXPECT_EQ(doIt(wp, code, {code == 2150 ? range(3, 0, 3, 2) : KV_NULL}).code, 0) << code;
    EXPECT_EQ(saved(wp), before);
    wp->viewOnly = false;
  }), 0);
}

// The keys of the window run the moves through their names.
TEST(WpCursorBuiltins, KeysRunTheNamedMoves) {
  KvKeyTable table;
  KvParseKeyFile(slurp(std::string(KV_TEXTFONTS_SUITE) + "/keys/words.keys"), &table);
  const std::pair<const char*, int> keys[] = {
      {"Left", 2120}, {"Right", 2131}, {"Up", 2134}, {"Down", 2118}, {"Shift+Left", 2128}, {"Shift+Right", 2129},
      {"Shift+Up", 2126}, {"Shift+Down", 2127}, {"Home", 2041}, {"End", 2042}, {"Page_Up", 2125}, {"Page_Down", 2122},
  };
  for (const auto& [key, code] : keys) {
    KvKeyTable one;
    KvParseKeyFile(std::string(key) + " X", &one);
    ASSERT_EQ(one.keys.size(), 1u) << key;
    const WpKelName* name = WpKelNameOf(code);
    ASSERT_NE(name, nullptr) << code;
    EXPECT_FALSE(name->guarded) << name->name;
    bool bound = false;
    for (const KvKeyBinding& b : table.keys)
      if (b.keyval == one.keys[0].keyval && b.modifiers == one.keys[0].modifiers) bound = b.command == name->name;
    EXPECT_TRUE(bound) << key << " runs " << name->name;
  }
}

TEST(WpCallProgram, TableAndCursorNamesOnADocument) {
  Dir d;
  const std::string doc = writeDoc(d);
  argFile(d.file("table.kel"), KvAddDataToArray(KvAddDataToArray(KvMakeArray(0), 0, ints({2, 3, 0, 0, 0, 0, 0, 0, 0})),
                                               1, loc(6, 0)));
  argFile(d.file("bead.kel"), KvAddIntToArray(KvMakeArray(0), 0, 6));
  argFile(d.file("past.kel"), KvAddIntToArray(KvMakeArray(0), 0, 999));
  Ran r = call(doc, "WP_INSERT_TABLE_AT_LOC@ " + q(d.file("table.kel")) + " + WP_NUM_CELLS_IN_ROW@ " +
                        q(d.file("bead.kel")) + " + WP_CURSOR_TO_END_DOC@ + WP_CURSOR_LEFT@ + WP_SELECT_LEFT@ + WP_SAVE$");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("#3\n"), std::string::npos) << r.out;
  const std::string text = slurp(doc);
  size_t rows = 0;
  for (size_t at = 0; (at = text.find("<row_start", at)) != std::string::npos; ++at) ++rows;
  EXPECT_EQ(rows, 4u) << "two rows of the document and two new ones";
  Ran e = call(doc, "WP_GET_NEXT_ROW@ " + q(d.file("past.kel")));
  EXPECT_EQ(e.status, 1) << e.out;
  EXPECT_NE(e.out.find("error 19486"), std::string::npos) << e.out;
  EXPECT_EQ(slurp(doc), text);
}

// Keys pressed in a real window: End, Left and three Shift+Left select the last
// three characters of the text; typing replaces them and Ctrl+S saves.
TEST(WpCursorWindow, ArrowsAndShiftArrowsSelectWhatTypingReplaces) {
  if (!std::getenv("DISPLAY")) {
    if (std::getenv("KV_REQUIRE_DISPLAY")) FAIL() << "no display";
    GTEST_SKIP() << "no display";
  }
  kvtesting::PrivateXServer server({"-screen", "0", "1280x1024x24"});
  ASSERT_FALSE(server.display().empty()) << "no X server";
  Dir d;
  const std::string doc = writeDoc(d,
                                   "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n"
                                   "<style \"Normal\">\n<end_styles>\n<start_flow>\n<text \"Keys move abcdef\">\n"
                                   "<para \"Normal\">\n<section pageWidth:12240 pageHeight:15840>\n<end_flow>\n"
                                   "<end_document>\n*END RIVAD\n");
  const std::string x = "DISPLAY=" + server.display() + " ";
  const std::string cmd = x + "KVHOME=" + q(KV_TEXTFONTS_SUITE) + " exec " + std::string(KV_BIN_DIR) +
                          "/kvhost run libwords -T Keys -w8000 -h4000 -v " + q(doc) + " >/dev/null 2>&1";
  Child task = Fork([&] { execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr)); });
  std::string top;
  for (int i = 0; i < 100 && top.empty(); ++i) {
    std::istringstream(sh(x + "xdotool search --name '^Keys$'").out) >> top;
    if (top.empty()) usleep(100000);
  }
  ASSERT_FALSE(top.empty());
  const std::string before = slurp(doc);
  // Each key's command runs as a task of its own: typing waits until they have.
  for (const char* key : {"End", "shift+Left", "shift+Left", "shift+Left"}) {
    sh(x + "xdotool windowfocus --sync " + top + " key " + key);
    usleep(300000);
  }
  sh(x + "xdotool type --delay 50 XY");
  sh(x + "xdotool key --window " + top + " ctrl+s");
  for (int i = 0; i < 50 && slurp(doc) == before; ++i) usleep(100000);
  // End stops in front of the last paragraph mark, at the text's end; the three
  // characters before it are replaced.
  const std::string after = slurp(doc);
  EXPECT_NE(after.find("<text \"Keys move abcXY\">"), std::string::npos) << after;
}

}  // namespace
