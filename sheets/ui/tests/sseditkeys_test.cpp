// The edit line, pointing, the key table and the drag rules on a document without a
// window on the display: typed texts, edit keys, commits, the table read as data,
// the dispatcher's gates, the host's key rows and the sizes a drag gives.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cellput.h"
#include "sscelledit.h"
#include "evalsheet.h"
#include "entrysvc.h"
#include "formatrange.h"
#include "kvwindow.h"
#include "marks.h"
#include "sheetstore.h"
#include "ssdragmode.h"
#include "ssedline.h"
#include "sskeybind.h"
#include "sskeys.h"
#include "ssloop.h"
#include "ssprofile.h"
#include "sspoint.h"
#include "sstabs.h"
#include "kvbuiltins.h"
#include "kvregistry.h"
#include "refstr.h"
#include "ssregions.h"
#include "ssstroke.h"
#include "ssunits.h"
#include "winlayout.h"

namespace {

// A document whose window has its two editors set up (measured 8 pixels a byte).
struct EditDoc : EvalSheet {
  EditDoc() {
    ssGridView(ctx).workWidth = 600;
    InitEditLine(ctx);
    go("A1");
  }
  ~EditDoc() {
    EditOff(ctx);
    ssForgetEditState(ctx);
  }
  void go(const char* a1) { ctx->curWin->openCell = at(a1); }
  SSEditLine* line() { return ssEditLine(ctx); }
  std::string text() { return ssActiveEditor(ctx)->text; }
  int type(const std::string& s) {
    int refused = 0;
    ctx->macroError = 0;
    HandleTyping(ctx, ssActiveEditor(ctx), s.c_str(), &refused);
    return refused;
  }
  std::string entry(const char* a1) {
    char out[1200] = "";
    getEntryString(ctx, id(a1), out, sizeof out);
    return out;
  }
};

}  // namespace

// Typing opens the edit in both editors, which hold the same text; Return-less commit
// stores through the loader; an empty commit clears the cell; a refused commit keeps
// the edit open with the text and the cursor.
TEST(EditLine, TypeCommitAndRefusal) {
  EditDoc d;
  d.put("C3", "old");
  d.go("C3");
  EXPECT_EQ(d.type("=1+"), 0);
  EXPECT_TRUE(ssEditing(d.ctx));
  EXPECT_STREQ(ssEditLine(d.ctx)->text, ssInCellEditor(d.ctx)->text);
  EXPECT_EQ(d.type("2"), 0);
  EXPECT_EQ(AutoClose(d.ctx, ssActiveEditor(d.ctx)), 1);
  EXPECT_FALSE(ssEditing(d.ctx));
  EXPECT_EQ(d.entry("C3"), "=1+2");
  EXPECT_EQ(AutoClose(d.ctx, ssActiveEditor(d.ctx)), 2) << "nothing open";
  // A syntax error: the edit stays open with its text.
  d.type("=1+(");
  const int cursor = ssActiveEditor(d.ctx)->cursor;
  EXPECT_EQ(AutoClose(d.ctx, ssActiveEditor(d.ctx)), 0);
  EXPECT_TRUE(ssEditing(d.ctx));
  EXPECT_EQ(d.text(), "=1+(");
  EXPECT_EQ(ssActiveEditor(d.ctx)->cursor, cursor);
  EditOff(d.ctx);
  EXPECT_EQ(d.entry("C3"), "=1+2") << "cancel leaves the cell";
  // Typing into an idle editor replaces the shown entry; an empty text clears.
  PostFrd(d.ctx, 1);
  EXPECT_EQ(std::string(d.line()->text), "=1+2");
  d.type("x");
  EXPECT_EQ(d.text(), "x");
  HandleEditLineKeyEvent(d.ctx, ssActiveEditor(d.ctx), 4);
  EXPECT_EQ(AutoClose(d.ctx, ssActiveEditor(d.ctx)), 1);
  EXPECT_EQ(d.id("C3") ? int(CellPtr(d.ctx, d.id("C3"))->kind) : int(SS_KIND_BLANK), int(SS_KIND_BLANK));
}

// With the edit line hidden the in-cell editor edits alone; with both off no edit
// opens.
TEST(EditLine, EditorsShown) {
  EditDoc d;
  ssSetEditMappedInfo(d.ctx, 0, 1);
  EXPECT_EQ(ssEditLineStripHeight(d.ctx), 0);
  d.go("B2");
  d.type("4");
  ASSERT_TRUE(ssEditing(d.ctx));
  EXPECT_EQ(AutoClose(d.ctx, ssActiveEditor(d.ctx)), 1);
  EXPECT_EQ(d.entry("B2"), "4");
  d.type("5");
  ssSetEditMappedInfo(d.ctx, 0, 0);
  EXPECT_FALSE(ssEditing(d.ctx)) << "switching both off cancels";
  EXPECT_EQ(d.type("6"), 1);
  EXPECT_EQ(d.entry("B2"), "4");
  ssSetEditMappedInfo(d.ctx, 1, 1);
}

// 1096 bytes are taken, a 1097th is refused with 20542; a protected cell refuses the
// first key with 20543.
TEST(EditLine, LengthAndProtection) {
  EditDoc d;
  EXPECT_EQ(d.type(std::string(1095, 'a')), 0);
  EXPECT_EQ(d.type("b"), 0);
  EXPECT_EQ(d.text().size(), 1096u);
  EXPECT_EQ(d.type("c"), 1);
  EXPECT_EQ(d.ctx->macroError, 20542);
  EXPECT_EQ(d.text().size(), 1096u);
  EditOff(d.ctx);
  const Rng b2{1, 1, 1, 0, 1, 0};
  d.put("B2", "5");
  ProtectRange(d.ctx, &b2, 1);
  d.go("B2");
  EXPECT_EQ(d.type("7"), 1);
  EXPECT_EQ(d.ctx->macroError, 20543);
  EXPECT_FALSE(ssEditing(d.ctx));
}

// The edit keys and their edges.
TEST(EditLine, EditKeys) {
  struct Case {
    const char* text;
    int cursor, hlStart, hlEnd;  // hlStart -1: no highlight
    int code;
    const char* after;
    int cursorAfter;
  } cases[] = {
      {"abc", 0, -1, 0, 4, "abc", 0},     // Backspace at 0
      {"abc", 3, -1, 0, 3, "abc", 3},     // Delete at the end
      {"abc", 2, -1, 0, 4, "ac", 1},
      {"abc", 1, -1, 0, 3, "ac", 1},
      {"abcdef", 5, 1, 3, 4, "aef", 1},   // with a highlight both delete it
      {"abcdef", 0, 1, 3, 3, "aef", 1},
      {"abcdef", 2, -1, 0, 7, "ab", 2},   // to the end
      {"abcdef", 2, -1, 0, 8, "cdef", 0}, // from the start
      {"one two", 5, -1, 0, 5, "one ", 4},
      {"abc", 1, -1, 0, 13, "abc", 3},
  };
  for (const Case& c : cases) {
    EditDoc d;
    d.type(c.text);
    SSEditLine* e = ssActiveEditor(d.ctx);
    SetCursorAtIndex(d.ctx, e, c.cursor);
    if (c.hlStart >= 0) SelectEditLineText(d.ctx, e, c.hlStart, c.hlEnd);
    EXPECT_EQ(HandleEditLineKeyEvent(d.ctx, e, c.code), 1);
    EXPECT_EQ(d.text(), c.after) << c.text << " " << c.code;
    EXPECT_EQ(e->cursor, c.cursorAfter) << c.text << " " << c.code;
    EXPECT_STREQ(ssOtherEditor(d.ctx, e)->text, e->text);
  }
  // Home: after a label prefix with the setting, 0 in an empty text.
  EditDoc d;
  const int keep = SSPrefixText;
  SSPrefixText = 1;
  d.type("'x");
  HandleEditLineKeyEvent(d.ctx, ssActiveEditor(d.ctx), 14);
  EXPECT_EQ(ssActiveEditor(d.ctx)->cursor, 1);
  HandleEditLineKeyEvent(d.ctx, ssActiveEditor(d.ctx), 7);
  HandleEditLineKeyEvent(d.ctx, ssActiveEditor(d.ctx), 8);
  HandleEditLineKeyEvent(d.ctx, ssActiveEditor(d.ctx), 14);
  EXPECT_EQ(ssActiveEditor(d.ctx)->cursor, 0);
  SSPrefixText = keep;
  // Escape cancels.
  EXPECT_EQ(HandleEditLineKeyEvent(d.ctx, ssActiveEditor(d.ctx), 43), 1);
  EXPECT_FALSE(ssEditing(d.ctx));
}

// A text exactly filling the usable width stays on one line; one byte more wraps it
// and the edit line grows by a line height plus 2 pixels.
TEST(EditLine, Wrapping) {
  EditDoc d;
  SSEditLine* e = d.line();
  const int usable = e->textRight - e->textLeft + 1;
  const std::string many(400, 'm');
  bool exact = false;
  const int fit = NumCharsInWidth(e, many.c_str(), int(many.size()), usable, &exact);
  ASSERT_GT(fit, 5);
  ASSERT_LE(ssEditTextWidth(e, many.c_str(), fit), usable);
  ASSERT_GT(ssEditTextWidth(e, many.c_str(), fit + 1), usable);
  EXPECT_EQ(getStrHeightInLines(e, many.substr(0, size_t(fit)).c_str()), 1);
  const int height = e->height;
  d.type(many.substr(0, size_t(fit)));
  EXPECT_EQ(e->lines, 1);
  d.type("m");
  EXPECT_EQ(e->lines, 2);
  EXPECT_EQ(e->height, height + e->lineHeight + 2);
  EXPECT_EQ(e->lineLengths[0], fit);
  EXPECT_EQ(e->lineLengths[1], 1);
  // Positions and pixels.
  int x = 0, y = 0;
  XYFromEditPos(e, fit + 1, &x, &y);
  EXPECT_EQ(y, e->lineHeight);
  EXPECT_EQ(x, e->textLeft + ssEditTextWidth(e, "m", 1));
  const int w3 = ssEditTextWidth(e, "mmm", 3), w4 = ssEditTextWidth(e, "mmmm", 4);
  EXPECT_EQ(EditPosFromXY(e, e->textLeft + (w3 + w4) / 2 + 1, 2), 4) << "past the middle of the character";
  EXPECT_EQ(EditPosFromXY(e, e->textLeft + w3 + 1, 2), 3);
  EXPECT_EQ(NumCharsInWidth(e, "abc", 3, 0, nullptr), 0);
}

// The word a double click selects.
TEST(EditLine, WordBounds) {
  struct Case {
    const char* text;
    int pos;
    const char* word;  // null: none
  } cases[] = {
      {"=A1+12.5*2", 5, "12.5"},       // a digit of a decimal number
      {"=SUM(B1..C4)", 5, "B1"},      // a letter of a dotted range
      {"=SUM(B1..C4)", 6, "B1..C4"},  // a digit of it
      {"one two", 3, nullptr},         // a blank in a label
      {"one two", 5, "two"},
      {"abc", 9, nullptr},
  };
  for (const Case& c : cases) {
    EditDoc d;
    d.type(c.text);
    int a = 0, b = 0;
    const int found = ssEditLineGetWord(d.ctx, ssActiveEditor(d.ctx), c.pos, &a, &b);
    if (!c.word) {
      EXPECT_EQ(found, 0) << c.text;
      continue;
    }
    ASSERT_EQ(found, 1) << c.text;
    EXPECT_EQ(std::string(c.text + a, size_t(b - a + 1)), c.word) << c.text;
  }
  int s = 0, e = 0;
  EXPECT_EQ(get_bound_ptrs("f(a,b)", 6, &s, &e, 4, "(,)"), 1);
  EXPECT_EQ(s, 4);
  EXPECT_EQ(e, 4);
}

// Brackets: the cursor after an opener goes after its partner, nesting counted.
TEST(EditLine, Brackets) {
  EditDoc d;
  d.type("=(1+(2))+3");
  SSEditLine* e = ssActiveEditor(d.ctx);
  SetCursorAtIndex(d.ctx, e, 2);
  ssEditLineShowBrackets(d.ctx, e);
  EXPECT_EQ(e->cursor, 8);
  ssEditLineShowBrackets(d.ctx, e);
  EXPECT_EQ(e->cursor, 2) << "back from the closer";
}

// Pointing: after an operator the arrows insert the full address of the cell below
// and replace it; '.' makes a range; a label never points; a click without a
// pointing character closes the bracket.
TEST(Pointing, KeysDotAndLabels) {
  EditDoc d;
  d.go("B1");
  d.type("=A1+");
  EXPECT_TRUE(ssEditState(d.ctx).pointing);
  DspFkey(d.ctx, 49);
  EXPECT_EQ(d.text(), "=A1+A:B2");
  DspFkey(d.ctx, 49);
  EXPECT_EQ(d.text(), "=A1+A:B3");
  EXPECT_EQ(d.ctx->curWin->openCell.row, 0) << "the open cell stays";
  d.type(".");
  EXPECT_EQ(d.text(), "=A1+A:B3..B3");
  DspFkey(d.ctx, 49);
  EXPECT_EQ(d.text(), "=A1+A:B3..A:B4");
  d.type("*");
  EXPECT_TRUE(ssEditState(d.ctx).pointing) << "a pointing character points again";
  EXPECT_EQ(SSHandlePointMode(d.ctx, 0, 5, 2, 5, 2), 1);
  EXPECT_EQ(d.text(), "=A1+A:B3..A:B4*C6");
  EXPECT_EQ(AutoClose(d.ctx, ssActiveEditor(d.ctx)), 1);
  // Shift+Down while pointing turns the reference into a range.
  d.go("B1");
  d.type("=");
  DspFkey(d.ctx, 49);
  ssHandleShiftArrowKeys(d.ctx, 1, 1);
  EXPECT_EQ(d.text(), "=A:B2..A:B3");
  EditOff(d.ctx);
  d.go("D1");
  d.type("=SUM(A1");
  EXPECT_EQ(SSHandlePointMode(d.ctx, 0, 3, 3, 3, 3), 0);
  EXPECT_EQ(d.text(), "=SUM(A1)");
  EditOff(d.ctx);
  d.type("label ");
  EXPECT_FALSE(ssEditState(d.ctx).pointing);
  EXPECT_EQ(SSHandlePointMode(d.ctx, 0, 3, 3, 3, 3), 0);
  EXPECT_EQ(d.text(), "label ");
  // A highlight is replaced by the pointed reference.
  EditOff(d.ctx);
  d.type("=A1+Z9");
  SelectEditLineText(d.ctx, ssActiveEditor(d.ctx), 4, 5);
  EXPECT_EQ(SSHandlePointMode(d.ctx, 0, 1, 1, 2, 1), 1);
  EXPECT_EQ(d.text(), "=A1+B2..B3");
}

// The key table as data: every bound code's handler, argument and flags.
TEST(KeyTable, EveryEntry) {
  struct Row {
    std::vector<int> codes;
    const char* name;
    std::vector<int> args;
    int flags;
  } rows[] = {
      {{4, 58, 84}, "OpClKey", {0}, 11},       {{8, 111}, "ClrKey", {0}, 0},
      {{9, 45}, "LeftRightKeys", {1}, 11},     {{10, 46}, "LeftRightKeys", {-1}, 11},
      {{13, 65}, "GotoSection", {1}, 10},      {{14, 60}, "GotoSection", {0}, 10},
      {{62, 63}, "GotoSection", {2, 3}, 10},   {{17, 18, 19, 20}, "GotoSection", {5, 4, 6, 7}, 10},
      {{32}, "RegenKey", {1}, 11},             {{33}, "HelpKey", {0}, 11},
      {{34}, "PickKey", {0}, 26},              {{35}, "ClosKey", {0}, 11},
      {{36, 37}, "PageRows", {-1, 1}, 11},     {{38, 39}, "PageColumns", {1, -1}, 11},
      {{40, 41, 42}, "SSRedefWindow", {0}, 11},
      {{43}, "EscKey", {0}, 11},               {{44}, "CalcKey", {0}, 11},
      {{83}, "CalcKey", {0}, 9},               {{113}, "CalcKey", {0}, 0},
      {{47, 59}, "RetKey", {1, -1}, 11},       {{48, 49}, "UpDownKeys", {-1, 1}, 11},
      {{50, 51}, "ScrollRows", {-1, 1}, 10},   {{52, 53}, "ScrollColumns", {-1, 1}, 10},
      {{54}, "SSReadThumbs", {0}, 15},         {{55}, "MarkKey", {0}, 26},
      {{56}, "PostMenu", {17}, 11},            {{64, 67, 107}, "PostMenu", {8}, 10},
      {{97, 98, 99, 101, 105, 106}, "PostMenu", {0, 1, 2, 4, 13, 40}, 8},
      {{100, 102, 103, 104}, "PostMenu", {3, 5, 6, 7}, 0},
      {{61, 66}, "GotoMark", {0, 1}, 10},      {{68, 112}, "DelKey", {0}, 0},
      {{69, 108}, "MovKey", {0}, 0},           {{70, 109}, "CopyKey", {0}, 0},
      {{71, 110}, "PasteMgr", {0}, 0},         {{72, 73}, "IncColWidth", {-1, 1}, 0},
      {{74}, "DispVersion", {0}, 3},
      {{75}, "Insert_One_RowCol", {1}, 8},     {{93}, "Insert_One_RowCol", {0}, 8},
      {{82}, "UndoKey", {0}, 11},              {{114}, "UndoKey", {0}, 0},
      {{85}, "GotoRedo", {0}, 10},             {{94}, "GotoRedo", {0}, 8},
      {{95, 96}, "GotoUndo", {0}, 8},          {{115, 116, 117, 118}, "GotoGoto", {2, 3, 0, 1}, 10},
      {{119}, "GotoHelp", {0}, 10},           {{86, 87}, "ToggleAttrs", {1, 2}, 0},
      {{92}, "DrawGraphs", {0}, 8},
  };
  std::vector<bool> bound(SS_KEY_COUNT);
  for (const Row& r : rows)
    for (size_t i = 0; i < r.codes.size(); ++i) {
      const SSKeyEntry& k = ssKeyEntry(r.codes[i]);
      bound[size_t(r.codes[i])] = true;
      ASSERT_TRUE(k.handler) << r.codes[i];
      EXPECT_STREQ(k.name, r.name) << r.codes[i];
      EXPECT_EQ(k.argument, r.args[r.args.size() == 1 ? 0 : i]) << r.codes[i];
      EXPECT_EQ(k.flags, r.flags) << r.codes[i];
    }
  // Every other code is unbound.
  for (int c = 0; c < SS_KEY_COUNT; ++c) {
    if (bound[size_t(c)]) continue;
    EXPECT_EQ(ssKeyEntry(c).handler, nullptr) << c;
  }
}

// The dispatcher: flag bit 0 gates keys during an edit (20538) but not the scroll
// keys, bit 3 clear marks the document changed, unbound codes give 0, 117 and 118 act
// directly, 3300 to 3304 reach the last entries, and from the keyboard every code
// above 96 but the shifted arrows does nothing.
TEST(KeyTable, Dispatch) {
  EditDoc d;
  d.ctx->doc->modified = 0;
  d.go("B2");
  EXPECT_EQ(DspFkey(d.ctx, 49), 0);
  EXPECT_EQ(d.ctx->curWin->openCell.row, 2);
  EXPECT_EQ(d.ctx->doc->modified, 0) << "bit 3 set";
  d.type("5");
  d.ctx->macroError = 0;
  EXPECT_EQ(DspFkey(d.ctx, 8), 0);
  EXPECT_EQ(d.ctx->macroError, 20538);
  EXPECT_TRUE(ssEditing(d.ctx));
  d.ctx->macroError = 0;
  DspFkey(d.ctx, 51);
  EXPECT_NE(d.ctx->macroError, 20538) << "scroll keys act while editing";
  EXPECT_EQ(DspFkey(d.ctx, 47), 1) << "Return commits";
  EXPECT_EQ(d.entry("B3"), "5");
  EXPECT_EQ(d.ctx->curWin->openCell.row, 3);
  const Rng b3{2, 2, 1, 0, 1, 0};
  PutMark(d.ctx, &b3);
  d.ctx->doc->modified = 0;
  EXPECT_EQ(DspFkey(d.ctx, 8), 1);
  EXPECT_EQ(d.ctx->doc->modified, 1) << "bit 3 clear";
  EXPECT_EQ(d.id("B3") ? int(CellPtr(d.ctx, d.id("B3"))->kind) : int(SS_KIND_BLANK), int(SS_KIND_BLANK));
  EXPECT_EQ(DspFkey(d.ctx, 0), 0);
  EXPECT_EQ(DspFkey(d.ctx, 120), 0);
  d.ctx->doc->clipState = 3;
  EXPECT_EQ(DspFkey(d.ctx, 118), 1);
  EXPECT_EQ(d.ctx->doc->clipState, 0);
  PutMark(d.ctx, &b3);
  EXPECT_EQ(InfoMarks(d.ctx, 0), 1);
  EXPECT_EQ(SSHandleLogicalKeyEvent(d.ctx, 117), 0);
  EXPECT_EQ(InfoMarks(d.ctx, 0), 1) << "the keyboard's 117 does nothing";
  EXPECT_EQ(DspFkey(d.ctx, 117), 1);
  EXPECT_EQ(InfoMarks(d.ctx, 0), 0);
  EXPECT_STREQ(ssKeyEntry(SS_KEY_FIRST_GOTO + 4).name, "GotoHelp");
  EXPECT_EQ(DspFkey(d.ctx, 3304), 0);
  // Shift+Down twice widens one mark.
  d.go("B4");
  SSHandleLogicalKeyEvent(d.ctx, 3403);
  SSHandleLogicalKeyEvent(d.ctx, 3403);
  ASSERT_EQ(InfoMarks(d.ctx, 0), 1);
  Rng m{};
  GetMark(d.ctx, 0, 0, &m);
  EXPECT_EQ(m.row1, 3);
  EXPECT_EQ(m.row2, 5);
  EXPECT_EQ(m.col1, 1);
  EXPECT_EQ(m.col2, 1);
  EXPECT_EQ(d.ctx->curWin->openCell.row, 3);
  // Tab while editing commits and moves right even while pointing.
  d.go("C1");
  d.type("=1+");
  DspFkey(d.ctx, 49);
  ASSERT_TRUE(ssEditState(d.ctx).pointing);
  EXPECT_EQ(DspFkey(d.ctx, 45), 1);
  EXPECT_EQ(d.entry("C1"), "=1+C2");
  EXPECT_FALSE(ssEditing(d.ctx));
  EXPECT_EQ(d.ctx->curWin->openCell.col, 3);
}

// Return with movement 2 commits without moving; the delivery offers the key to the
// editor first.
TEST(KeyTable, ReturnSettingAndDelivery) {
  EditDoc d;
  const int keep = SSCursorMovement;
  SSCursorMovement = 2;
  d.go("A5");
  d.type("7");
  EXPECT_EQ(DspFkey(d.ctx, 47), 1);
  EXPECT_EQ(d.entry("A5"), "7");
  EXPECT_EQ(d.ctx->curWin->openCell.row, 4);
  SSCursorMovement = 1;
  d.type("8");
  DspFkey(d.ctx, 47);
  EXPECT_EQ(d.ctx->curWin->openCell.col, 1);
  SSCursorMovement = keep;
  d.type("ab");
  EXPECT_EQ(ssDeliverLogicalKey(d.ctx, 4, 0), 1) << "Backspace reaches the editor";
  EXPECT_EQ(d.text(), "a");
  ssDeliverLogicalKey(d.ctx, 43, 0);
  EXPECT_FALSE(ssEditing(d.ctx));
}

// While the recorder runs, Return records the open cell's entry and the movement.
TEST(KeyTable, ReturnRecords) {
  EditDoc d;
  static std::vector<std::string> lines;
  lines.clear();
  SSMacroRecorder rec{1000, [](int id) { return id == 1219 ? "stay" : id == 1221 ? "down" : "?"; },
                      [](int, const char* text) { lines.push_back(text); }};
  SSMacroRecorder* keep = SSRecorder;
  const int movement = SSCursorMovement;
  SSRecorder = &rec;
  SSCursorMovement = 2;
  d.ctx->recording = 1;
  d.go("A1");
  d.type("say \"hi\"");
  DspFkey(d.ctx, 47);
  SSCursorMovement = 0;
  DspFkey(d.ctx, 47);
  d.ctx->recording = 0;
  SSRecorder = keep;
  SSCursorMovement = movement;
  const std::vector<std::string> tail(lines.end() - std::min<ptrdiff_t>(3, ptrdiff_t(lines.size())), lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"type@(\"say \\\"hi\\\"\")", "stay()", "down()"}));
}

// The host's key rows: each gives its logical code (and its edit code while a cell is
// edited); plain characters are edit keys with their text.
TEST(KeyTable, HostRows) {
  struct Row {
    uint32_t keysym, state;
    int key, editCode, editorCode;
  } rows[] = {
      {GDK_Up, 0, 48, -1, -1},        {GDK_Down, 0, 49, -1, -1},     {GDK_Right, 0, 9, -1, -1},
      {GDK_Left, 0, 10, -1, -1},      {GDK_Return, 0, 47, -1, -1},   {GDK_Return, 1, 59, -1, -1},
      {GDK_Tab, 0, 45, -1, -1},       {GDK_ISO_Left_Tab, 1, 46, -1, -1}, {GDK_Escape, 0, 43, -1, -1},
      {GDK_Page_Up, 0, 36, -1, -1},   {GDK_Page_Down, 0, 37, -1, -1}, {GDK_F2, 0, 4, 0, -1},
      {GDK_F9, 0, 44, -1, -1},        {GDK_Delete, 0, 8, 3, -1},     {GDK_z, 4, 82, -1, -1},
      {GDK_Left, 1, 3400, -1, -1},    {GDK_Right, 1, 3401, -1, -1},  {GDK_Up, 1, 3402, -1, -1},
      {GDK_Down, 1, 3403, -1, -1},    {GDK_BackSpace, 0, 8, 4, -1},  {GDK_x, 4, 69, -1, -1},
      {GDK_c, 4, 70, -1, -1},         {GDK_v, 4, 71, -1, -1},        {GDK_Home, 0, -1, -1, 14},
      {GDK_End, 0, -1, -1, 13},       {GDK_k, 4, -1, -1, 7},         {GDK_u, 4, -1, -1, 8},
  };
  const SSMenuBar* bar = KelFindMenuBar(0);
  for (const Row& r : rows) {
    const SSKeyAnswer a = ProcessKeyEvent(bar, r.keysym, r.state | 0x10 /* Num Lock */);
    ASSERT_TRUE(a.bound) << r.keysym;
    if (r.key >= 0) {
      EXPECT_EQ(a.binding->code, SS_KEL_LOGICAL_KEY);
      EXPECT_STREQ(a.binding->macro, "KelbSSCall");
      EXPECT_EQ(a.binding->key, r.key) << r.keysym;
      EXPECT_EQ(a.binding->editCode, r.editCode) << r.keysym;
    } else {
      EXPECT_TRUE(a.editKey);
      EXPECT_EQ(a.binding->code, r.editorCode) << r.keysym;
    }
  }
  SSKeyAnswer a = ProcessKeyEvent(bar, 'A', 1);
  EXPECT_TRUE(a.editKey);
  EXPECT_STREQ(a.text, "A");
  a = ProcessKeyEvent(bar, GDK_KP_7, 0);
  EXPECT_STREQ(a.text, "7");
  a = ProcessKeyEvent(bar, 'q', 4);
  EXPECT_FALSE(a.bound);
  EXPECT_TRUE(a.bell);
}

// The sizes and steps a drag gives.
TEST(DragModes, Rules) {
  EvalSheet s;
  ssScreenScale(s.ctx).charWidth = 8;
  const int px6 = SSypointtopix(s.ctx, 6), px200 = SSypointtopix(s.ctx, 200), px12 = SSypointtopix(s.ctx, 12);
  struct {
    int distance, points;
  } heights[] = {{-5, 6}, {0, 6}, {px6, 6}, {px12, 12}, {px200, 200}, {px200 + 80, 200}};
  for (const auto& h : heights) EXPECT_EQ(ssDragRowHeight(s.ctx, h.distance), h.points) << h.distance;
  struct {
    int distance, width;
  } widths[] = {{-3, 1}, {7, 1}, {8, 1}, {80, 10}, {254 * 8, 254}, {300 * 8, 254}};
  for (const auto& w : widths) EXPECT_EQ(ssDragColWidth(s.ctx, w.distance), w.width) << w.distance;
  // Auto-scroll: 8-pixel characters, 10 pixels out one column, 50 five.
  EXPECT_EQ(ssAutoScrollLines(10, 8), 1);
  EXPECT_EQ(ssAutoScrollLines(50, 8), 5);
  EXPECT_EQ(ssAutoScrollLines(23, 8), 1);
  EXPECT_EQ(ssAutoScrollLines(24, 8), 2);
  EXPECT_EQ(ssAutoScrollKey(0, 10, 0, 0, true), 53);
  EXPECT_EQ(ssAutoScrollKey(0, 130, 0, 0, true), 38);
  EXPECT_EQ(ssAutoScrollKey(130, 0, 0, 0, true), 39);
  EXPECT_EQ(ssAutoScrollKey(0, 0, 5, 0, false), 50);
  EXPECT_EQ(ssAutoScrollKey(0, 0, 0, 101, false), 37);
  EXPECT_EQ(ssAutoScrollKey(0, 0, 0, 0, false), 0);
  // A frame of 19 by 50 pixels makes no object.
  EXPECT_FALSE(ssFrameBigEnough(19, 50));
  EXPECT_FALSE(ssFrameBigEnough(50, 19));
  EXPECT_TRUE(ssFrameBigEnough(20, 20));
  // The fill box: right first, then only down turns it down.
  int dir = ssFillDirection(0, 0, 1);
  EXPECT_EQ(dir, 2);
  dir = ssFillDirection(dir, 0, 1);
  EXPECT_EQ(dir, 2);
  dir = ssFillDirection(dir, 1, 0);
  EXPECT_EQ(dir, 1);
  EXPECT_EQ(ssFillDirection(dir, 0, 0), 1);
  EXPECT_EQ(ssFillDirection(0, 0, 0), 0);
  EXPECT_EQ(ssFillDirection(5, 1, 1), -1);
  // Whole-column marks B:D are sized together.
  const Rng bd{-1, SS_LAST_ROW, 1, 0, 3, 0};
  PutMark(s.ctx, &bd);
  EXPECT_EQ(ssChangeColWidth(s.ctx, 2, 0, 17), 3);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(getColWidth(s.ctx, s.ctx->curWin->view, c), 17) << c;
  EXPECT_NE(getColWidth(s.ctx, s.ctx->curWin->view, 4), 17);
  Coord p{4, 3, 0}, a{1, 1, 0};
  Rng r = extendMarkWithStrokePoint(s.ctx, &p, &a);
  EXPECT_EQ(r.row1, 1);
  EXPECT_EQ(r.row2, 4);
  p = Coord{-1, 3, 0};
  r = extendMarkWithStrokePoint(s.ctx, &p, &a);
  EXPECT_EQ(r.row2, SS_LAST_ROW);
}

// The mouse in an editor: a click places the cursor, Shift-click inside a highlight
// moves its nearer end (exactly on an end nothing changes), a double click selects
// the word, a drag the bytes passed over.
TEST(EditLine, MouseInEditor) {
  EditDoc d;
  d.type("one two three");
  SSEditLine* e = ssActiveEditor(d.ctx);
  auto xOf = [&](int pos) {
    int x = 0, y = 0;
    XYFromEditPos(e, pos, &x, &y);
    return x;
  };
  auto event = [&](int type, int pos, int state) {
    KvXEvent ev{};
    ev.type = type;
    ev.x = xOf(pos);
    ev.y = 2;
    ev.state = state;
    ev.button = 1;
    HandleEditLineEvent(d.ctx, e, &ev, 0, nullptr);
  };
  event(KV_EV_BUTTON_PRESS, 4, 0);
  event(KV_EV_BUTTON_RELEASE, 4, 0);
  EXPECT_EQ(e->cursor, 4);
  EXPECT_TRUE(ssEditState(d.ctx).textCursorMode);
  struct Case {
    int pos, start, end;
  } shifts[] = {{5, 5, 9}, {8, 4, 7}, {4, 4, 9}, {10, 4, 9}, {2, 2, 9}, {12, 4, 11}};
  for (const Case& c : shifts) {
    SelectEditLineText(d.ctx, e, 4, 9);
    event(KV_EV_BUTTON_PRESS, c.pos, 1);
    event(KV_EV_BUTTON_RELEASE, c.pos, 1);
    EXPECT_EQ(e->highlighted, 1) << c.pos;
    EXPECT_EQ(e->hlStart, c.start) << c.pos;
    EXPECT_EQ(e->hlEnd, c.end) << c.pos;
  }
  event(KV_EV_BUTTON_PRESS, 9, 0);
  event(KV_EV_DOUBLE_PRESS, 9, 0);
  event(KV_EV_BUTTON_RELEASE, 9, 0);
  EXPECT_EQ(e->hlStart, 8);
  EXPECT_EQ(e->hlEnd, 12);
  event(KV_EV_BUTTON_PRESS, 1, 0);
  event(KV_EV_MOTION, 1, 0x100);
  event(KV_EV_MOTION, 3, 0x100);
  event(KV_EV_BUTTON_RELEASE, 3, 0);
  EXPECT_EQ(e->cursor, 3);
}

// The edit key opens the cell with the cursor at the end and the left and right keys
// moving inside the text; without it they commit and move.
TEST(EditLine, EditKeyAndTextCursor) {
  EditDoc d;
  d.put("B2", "abc");
  d.go("B2");
  EXPECT_EQ(ssDeliverLogicalKey(d.ctx, 4, 0), 0);
  ASSERT_TRUE(ssEditing(d.ctx));
  EXPECT_EQ(d.text(), "abc");
  EXPECT_EQ(ssActiveEditor(d.ctx)->cursor, 3);
  EXPECT_EQ(ssDeliverLogicalKey(d.ctx, 10, 0), 1);
  EXPECT_EQ(ssActiveEditor(d.ctx)->cursor, 2);
  d.type("X");
  EXPECT_EQ(d.text(), "abXc");
  EditOff(d.ctx);
  d.type("new");
  ssDeliverLogicalKey(d.ctx, 10, 0);
  EXPECT_FALSE(ssEditing(d.ctx)) << "the left key commits";
  EXPECT_EQ(d.entry("B2"), "new");
  EXPECT_EQ(d.ctx->curWin->openCell.col, 0);
}

// Cancelling an edit that scrolled the window gives the saved top-left back; a
// macro's logical key enters what it put into the edit line first.
TEST(EditLine, CancelRestoresAndMacroKeys) {
  EditDoc d;
  d.go("C3");
  d.type("9");
  d.ctx->curWin->topLeft = Coord{20, 4, 0};
  EditOff(d.ctx);
  EXPECT_EQ(d.ctx->curWin->topLeft.row, 0);
  EXPECT_EQ(d.ctx->curWin->topLeft.col, 0);
  EXPECT_EQ(d.id("C3"), 0u);
  std::strcpy(ssEditLine(d.ctx)->text, "42");
  ssDeliverLogicalKey(d.ctx, 49, 1);
  EXPECT_EQ(d.entry("C3"), "42");
  EXPECT_EQ(d.ctx->curWin->openCell.row, 3);
}

namespace {
std::string gRenamed;
KelData noteRename(KelData args) {
  gRenamed = KvStrPtrFromArray(args, 0) ? KvStrPtrFromArray(args, 0) : "";
  return KV_NULL;
}
constexpr KelBuiltin kRename[] = {{"ss_change_sheet_name_dlg$", noteRename}};
}  // namespace

// A tab switch while a formula points at cells: the reference moves to the same
// cells of the new sheet, with Shift it spans the sheets; the edited cell stays open.
// A double click on a tab starts the rename dialog with the quoted name.
TEST(SheetTabs, SwitchWhilePointingAndRename) {
  EditDoc d;
  d.put("B:A1", "b");
  d.put("C:A1", "c");
  d.go("A1");
  d.type("=1+");
  DspFkey(d.ctx, 49);
  ASSERT_TRUE(ssEditState(d.ctx).pointing);
  char ref[200];
  const Coord a2{1, 0, 0};
  getfullstrcord(d.ctx, ref, &a2);
  ASSERT_EQ(d.text(), std::string("=1+") + ref);
  struct Step {
    int shift;
    const char* tab;
    Rng want;
  } const steps[] = {
      {0, "B", Rng{1, 1, 0, 1, 0, 1}},
      {1, "C", Rng{1, 1, 0, 1, 0, 2}},
  };
  for (const Step& st : steps) {
    ssHandlePPushedMsg(d.ctx, st.shift, st.tab);
    ASSERT_TRUE(ssEditing(d.ctx)) << st.tab;
    EXPECT_EQ(d.ctx->curWin->openCell.row, 0) << "the edited cell stays open";
    EXPECT_EQ(d.ctx->curWin->openCell.col, 0);
    EXPECT_EQ(d.ctx->curWin->openCell.sheet, 0);
    if (st.want.sheet1 == st.want.sheet2) {
      const Coord c{st.want.row1, st.want.col1, st.want.sheet1};
      getfullstrcord(d.ctx, ref, &c);
    } else {
      getfullrngstr(d.ctx, ref, &st.want);
    }
    EXPECT_EQ(d.text(), std::string("=1+") + ref) << st.tab;
  }
  EXPECT_EQ(DspFkey(d.ctx, 47), 1);
  EXPECT_EQ(d.entry("A:A1").substr(0, 3), "=1+");

  d.ctx->macroError = 0;
  ssRenameTabDialog(d.ctx, "B");
  EXPECT_EQ(d.ctx->macroError, KEL_NO_SUCH_FUNCTION) << "no dialog macro installed";
  KelRegisterBuiltins(kRename);
  ssRenameTabDialog(d.ctx, "B");
  EXPECT_EQ(gRenamed, "\"B\"");
}
