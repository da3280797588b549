// The status line in the process: the text "WP_STATUS_LINE@" makes of the cursor's
// status and its cut, messages of macros against the program's, the remote
// client's notice, the zoom button's toggle, option grids, the equation tool bar's
// palettes; and drops of text and file names on the work area.
#include <gtest/gtest.h>

#include "layoutfixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>
#include <string>

#include "dsmain.h"
#include "dswindow.h"
#include "fmmain.h"
#include "kvjava.h"
#include "kvmsgcat.h"
#include "kvmsgq.h"
#include "kvtaskmem.h"
#include "kvwindow.h"
#include "ofruntime.h"
#include "wpapp.h"
#include "wpbltn.h"
#include "wpevaluators.h"
#include "wpframe.h"
#include "wpmain.h"
#include "wpnotice.h"
#include "wpstatus.h"
#include "wpundo.h"
#include "wpwords.h"

namespace {

// The status line's macro as a test gives it: a fixed answer or a failure code.
std::string gAnswer;
// Nonzero makes statusMacro return this code before it writes a result, so a set gAnswer has no
// effect while a failure is set.
int gFailure = 0;
// Counts calls for the status line's macro alone, failed ones included. Tests read it to tell a
// refresh that asked for a new text from one that did nothing.
int gCalls = 0;
int statusMacro(WPX*, const char* name, const KelData* args, int count, KelData* result) {
  if (std::strcmp(name, "WP_STATUS_LINE@") != 0) return 4106;
  ++gCalls;
  if (gFailure) return gFailure;
  std::string text = gAnswer;
  // With no fixed answer the text is built from the status record passed as the single argument,
  // so tests see what the real record yields.
  if (text.empty() && count == 1) text = WpStatusText(args[0]);
  *result = KvMakeStrData(int(text.size()), text.c_str());
  return 0;
}

// Gives each test a formatted document of two paragraphs with the cursor in the first, and puts
// statusMacro in the global macro hook. The hook, gAnswer, gFailure and gCalls outlive a test, so
// SetUp resets them and TearDown puts the earlier hook back.
class StatusTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    // Saved before it is overwritten; TearDown has no other source for the earlier hook.
    saved_ = WpFieldMacroHook;
    WpFieldMacroHook = statusMacro;
    gAnswer.clear();
    gFailure = gCalls = 0;
    readFlow(para("First paragraph.") + para("Second paragraph."));
    DsInitWpInstance(wp, 0, 0, 8500, 11000);
    FmInit(wp);
    FmFormatDoc(wp);
    WpSetUnaryCursor(wp, wp->flowStart + 1, 0, true);
  }
  void TearDown() override {
    WpFieldMacroHook = saved_;
    KvJavaClearNotices();
    LayoutTest::TearDown();
  }
  // A reference to the live text, not a copy: each call reads what the line holds at that moment.
  const std::string& shown() { return WpUiNotesOf(wp).statusLine; }

 private:
  int (*saved_)(WPX*, const char*, const KelData*, int, KelData*) = nullptr;
};

TEST_F(StatusTest, TheRefreshShowsTheStatusOnceForEachChangeCutTo199Characters) {
  WpRefreshStatusLine(wp);
  EXPECT_EQ(gCalls, 1);
  // Finding the prefix at position 0 checks the start alone; the line figure after it depends on
  // the layout.
  EXPECT_EQ(shown().rfind("Page 1 of 1   Line ", 0), 0u) << shown();
  WpRefreshStatusLine(wp);
  EXPECT_EQ(gCalls, 1) << "an unchanged status is not shown again";
  // The cursor in the second paragraph changes the record.
  WpSetUnaryCursor(wp, wp->flowEnd - 1, 0, true);
  // 250 characters go in and 199 come out, so the last 51 are dropped.
  gAnswer = std::string(250, 'x');
  WpRefreshStatusLine(wp);
  EXPECT_EQ(gCalls, 2);
  EXPECT_EQ(shown(), std::string(199, 'x'));
  // A failing macro shows its code's message (none here: empty).
  wp->overtype = true;
  gFailure = 4106;
  WpRefreshStatusLine(wp);
  EXPECT_EQ(gCalls, 3);
  // KvGetStr may give null for a code without a message, and a std::string can't be compared with
  // a null pointer; hence the empty text in that case.
  EXPECT_EQ(shown(), KvGetStr(4106) ? KvGetStr(4106) : "");
}

// Walks one line through both kinds of message in turn. The order of the calls matters, since each
// expectation depends on which message was standing before it and on the running count in gCalls.
TEST_F(StatusTest, MessagesOfMacrosStandAgainstThoseOfTheProgram) {
  WpDisplayUserStatusMsg(wp, "user");
  WpDisplayTempStatusMsg(wp, "temporary");
  EXPECT_EQ(shown(), "user");
  WpClearTempStatusMsg(wp);
  EXPECT_EQ(shown(), "user");
  WpDisplayTempUserStatusMsg(wp, "macro's temporary");
  EXPECT_EQ(shown(), "user");
  WpRefreshStatusLine(wp);
  EXPECT_EQ(gCalls, 0) << "no refresh over a user message";
  WpClearUserStatusMsg(wp);
  // Clearing leaves the line empty; the status itself comes back only with the next refresh.
  EXPECT_EQ(shown(), "");
  WpRefreshStatusLine(wp);
  EXPECT_EQ(gCalls, 1);
  // Cleared, a user message leaves the status to be shown again, unchanged or not.
  WpDisplayUserStatusMsg(wp, "again");
  WpClearUserStatusMsg(wp);
  // The cursor has not moved since the last refresh, so a second macro call can come only from the
  // user message having been shown and cleared.
  WpRefreshStatusLine(wp);
  EXPECT_EQ(gCalls, 2);
  WpDisplayTempStatusMsg(wp, "temporary");
  EXPECT_EQ(shown(), "temporary");
  WpDisplayTempUserStatusMsg(wp, "macro's temporary");
  EXPECT_EQ(shown(), "temporary");
  WpClearTempStatusMsg(wp);
  EXPECT_EQ(shown(), "");
  // The same call that had no effect over the program's message gets through now that the line is
  // empty.
  WpDisplayTempUserStatusMsg(wp, "macro's temporary");
  EXPECT_EQ(shown(), "macro's temporary");
  // The program's message stands through refreshes until it is taken back, also by
  // an empty message; then the status shows again.
  WpDisplayTempStatusMsg(wp, "Saving...");
  WpRefreshStatusLine(wp);
  EXPECT_EQ(shown(), "Saving...");
  // Still 2: the refresh under a standing program message does not even ask the macro.
  EXPECT_EQ(gCalls, 2);
  WpDisplayTempStatusMsg(wp, nullptr);
  EXPECT_EQ(shown(), "");
  WpRefreshStatusLine(wp);
  EXPECT_EQ(gCalls, 3);
  EXPECT_EQ(shown().rfind("Page 1 of 1", 0), 0u) << shown();
}

TEST_F(StatusTest, ARemoteClientHearsEachNewTextOnce) {
  wp->remoteClient = true;
  KvJavaClearNotices();
  // Each text goes out on the client's channel as it is sent.
  const std::string log = ::testing::TempDir() + "wpstatus_remote_" + std::to_string(getpid()) + ".log";
  // A file left by an earlier process with the same id would add to the line counts below.
  std::remove(log.c_str());
  KvJavaSetLog(log);
  // Opens and reads the file anew at each call, so it can look at the log while sending is still
  // going on.
  const auto lines = [&] {
    std::ifstream in(log);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  };
  WpSetStatusLine(wp, "Page 1");
  EXPECT_EQ(lines().size(), 1u) << "the first text went out at once";
  WpSetStatusLine(wp, "Page 1");
  WpDisplayUserStatusMsg(wp, "Page 2");
  KvJavaSetLog("");
  const std::vector<std::string> sent = lines();
  std::remove(log.c_str());
  // Three texts were sent, but the repeated "Page 1" adds no line. The test stops here on another
  // count, because the entries are indexed next.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].rfind("633 ", 0), 0u) << sent[0];
  EXPECT_NE(sent[1].find("Page 2"), std::string::npos) << sent[1];
  ASSERT_EQ(KvJavaNotices().size(), 2u);
  const KvJavaNotice& first = KvJavaNotices()[0];
  EXPECT_EQ(first.number, 633);
  EXPECT_TRUE(first.unqueued);
  // Element 0 of a notice's value is the flag, 0 for this plain text and 2 for the user message
  // below; element 1 is the text.
  EXPECT_EQ(KvIntFromArray(first.value, 0), 0);
  EXPECT_STREQ(KvStrPtrFromArray(first.value, 1), "Page 1");
  EXPECT_EQ(KvIntFromArray(KvJavaNotices()[1].value, 0), 2) << "the user message flag";
  WpRefreshStatusLine(wp);
  EXPECT_EQ(gCalls, 0) << "a remote client makes its own status line";
  wp->remoteClient = false;
}

TEST_F(StatusTest, TheStatusRecordAndItsText) {
  WpSetUnaryCursor(wp, wp->flowEnd - 1, 0, true);
  WpStatus s;
  WpGetStatus(wp, &s);
  EXPECT_EQ(s.w[WP_ST_PAGENUM], 1);
  EXPECT_EQ(s.w[WP_ST_PAGECOUNT], wp->numPages);
  EXPECT_EQ(s.w[WP_ST_PARANUM], 2);
  EXPECT_EQ(s.w[WP_ST_PARACOUNT], 2);
  EXPECT_EQ(s.w[WP_ST_ZOOMFACTOR], 100);
  EXPECT_EQ(s.w[WP_ST_INTABLE], 0);
  EXPECT_EQ(s.fieldText(), nullptr);
  WpStatus t = s;
  EXPECT_EQ(wpCompareStatus(wp, &s, &t), 0);
  t.w[WP_ST_MODIFIED] = 1;
  EXPECT_NE(wpCompareStatus(wp, &s, &t), 0);
  // Field texts compare by their text.
  char a[] = " In {x}", b[] = " In {x}", c[] = " In {y}";
  // The record's words are integers, and this one carries a pointer to the text. a and b hold
  // equal text at different addresses, so comparing the words alone would report a difference.
  s.w[WP_ST_FIELDMETHOD] = reinterpret_cast<intptr_t>(a);
  t = s;
  t.w[WP_ST_FIELDMETHOD] = reinterpret_cast<intptr_t>(b);
  EXPECT_EQ(wpCompareStatus(wp, &s, &t), 0);
  t.w[WP_ST_FIELDMETHOD] = reinterpret_cast<intptr_t>(c);
  EXPECT_NE(wpCompareStatus(wp, &s, &t), 0);
  t.w[WP_ST_FIELDMETHOD] = 0;
  EXPECT_NE(wpCompareStatus(wp, &s, &t), 0);

  struct Case {
    int page, pages, y, frame, table, cols;
    const char* field;
    const char* text;
  };
  // The position is in thousandths of an inch: 1250 gives 1.25 and 10000 gives 10.00. Page 0
  // prints as a dash and drops the total, so "of 4" is missing in the last case, and a column
  // count of 0 is left out even inside a table.
  const Case cases[] = {
      {2, 3, 1250, 0, 0, 0, nullptr, "Page 2 of 3   Line 1.25\""},
      {1, 1, 0, 1, 1, 3, " In {PAGE}", "Page 1 of 1   Line 0.00\"   Frame   Table   Cols 3   In {PAGE}"},
      {0, 4, 10000, 0, 1, 0, nullptr, "Page -   Line 10.00\"   Table"},
  };
  for (const Case& k : cases) {
    WpStatus r{};
    r.w[WP_ST_PAGENUM] = k.page, r.w[WP_ST_PAGECOUNT] = k.pages, r.w[WP_ST_VERTICALPOSITION] = k.y;
    r.w[WP_ST_INFRAME] = k.frame, r.w[WP_ST_INTABLE] = k.table, r.w[WP_ST_COLCOUNT] = k.cols;
    r.w[WP_ST_FIELDMETHOD] = reinterpret_cast<intptr_t>(k.field);
    KelData data = WpStatusToData(&r);
    ASSERT_EQ(KvArraySize(data), WP_STATUS_WORDS);
    EXPECT_EQ(WpStatusText(data), k.text);
    // The array made by WpStatusToData belongs to the caller, so each round frees its own.
    KvFreeData(data);
  }
}

TEST_F(StatusTest, TheZoomButtonTogglesBetweenTwoZooms) {
  DsDisplay* d = DsState(wp);
  ASSERT_EQ(d->zoom, 100);
  d->fitPageWidth = true;
  WpRespondToZoomButton(wp);
  EXPECT_EQ(d->zoom, 120);
  EXPECT_FALSE(d->fitPageWidth);
  // Number 7349 keeps the zoom just left, which is where the next press returns: 100 to 120 stores
  // 100, then 120 to 100 stores 120.
  EXPECT_EQ(UPnumVal(7349), 100);
  WpRespondToZoomButton(wp);
  EXPECT_EQ(d->zoom, 100);
  EXPECT_EQ(UPnumVal(7349), 120);
  // Setting the zoom by other means leaves the stored 120 alone, so the next press goes from 75 to
  // 120 and stores 75.
  DsSetZoomFactor(wp, 75, 75, 1);
  WpRespondToZoomButton(wp);
  EXPECT_EQ(d->zoom, 120) << "back to the zoom the button left last";
  EXPECT_EQ(UPnumVal(7349), 75);
  ASSERT_FALSE(WpUiNotesOf(wp).dialogPokes.empty());
  EXPECT_EQ(WpUiNotesOf(wp).dialogPokes.back(), 10128);
  // The stored number is not part of the document, so it is reset for whatever runs next.
  UPSetNumVal(7349, 0);
}

TEST(OptionGrid, RowsAndColumnsUnderTheItemLimit) {
  struct Case {
    const char* limit;
    int count, rows, columns;
  };
  // Columns are the count divided by the limit, rounded up, and rows the count divided by the
  // columns, rounded up: 25 under 10 gives 3 columns and 9 rows. An unset, zero or negative limit
  // acts as 30, so 61 gives 3 columns and 21 rows. No items still give one column.
  const Case cases[] = {
      {"10", 25, 9, 3}, {"10", 10, 10, 1}, {"10", 11, 6, 2}, {nullptr, 30, 30, 1},
      {nullptr, 31, 16, 2}, {"0", 45, 23, 2}, {"-4", 61, 21, 3}, {"10", 0, 0, 1},
  };
  for (const Case& c : cases) {
    UPSetByName("kvOptionItemLimit", c.limit);
    // Starting at -1, a value no case expects, shows up a result that was never written.
    int rows = -1, columns = -1;
    WpRowColSize(nullptr, c.count, &rows, &columns);
    EXPECT_EQ(rows, c.rows) << c.count << " " << (c.limit ? c.limit : "unset");
    EXPECT_EQ(columns, c.columns) << c.count << " " << (c.limit ? c.limit : "unset");
  }
  UPSetByName("kvOptionItemLimit", nullptr);
}

TEST_F(StatusTest, TheEquationToolBarAndItsPalettes) {
  EXPECT_EQ(EqnToolBarHt(wp), 0);
  WpAppOf(wp).taskMode = WP_MODE_EQ;
  EXPECT_EQ(EqnToolBarHt(wp), 34);
  WpAppOf(wp).taskMode = WP_MODE_WP;
  init_icon_labels();
  init_icon_labels();
  init_eqn_spaces();  // each set-up runs once
  // One entry per palette is checked at index. A null icon skips that check, and number 0 stands
  // for an entry that has no macro but a label of one character.
  struct Case {
    const char* button;
    int entries, index;
    const char* icon;
    int number;
  };
  const Case cases[] = {
      {"d_spacer", 6, 0, "spacer1", 434}, {"d_fence", 20, 19, "fence5", 329},
      {"d_frac", 8, 6, "sqroot", 411},    {"d_supscr", 13, 3, "superl", 339},
      {"d_sumpie", 28, 27, "capss", 410}, {"d_intgl", 28, 21, "1sint", 376},
      {"d_bar", 4, 1, "obar2", 331},      {"d_arrow", 6, 0, "rarowu", 416},
      {"d_cupcap", 0, 0, nullptr, 0},     {"d_matrix", 6, 5, "3x3matx", 424},
      {"eq_logr", 26, 0, "Symbol", 0},    {"eq_upgr", 26, 0, "Symbol", 0},
      {"eq_rel", 17, 0, "Symbol", 0},     {"eq_set", 10, 0, "Symbol", 0},
      {"eq_spec", 8, 0, "Symbol", 0},     {"eq_gen", 18, 0, "Symbol", 0},
      {"eq_arr", 11, 0, "Symbol", 0},
  };
  for (const Case& c : cases) {
    const WpEqnIcon* p = WpEqnPalette(c.button);
    ASSERT_NE(p, nullptr) << c.button;
    // A palette ends at the entry whose icon is null. A separator has an empty icon instead, so it
    // is counted and does not end the loop.
    int n = 0;
    while (p[n].icon) ++n;
    EXPECT_EQ(n, c.entries) << c.button;
    if (!c.icon) continue;
    EXPECT_STREQ(p[c.index].icon, c.icon) << c.button;
    EXPECT_EQ(p[c.index].macro, c.number ? WPKelMacroId(c.number) : 0) << c.button;
    if (!c.number) {
      EXPECT_EQ(std::strlen(p[c.index].label), 1u) << c.button;
    }
  }
  // The separator of the fractions' palette runs nothing.
  const WpEqnIcon* fractions = WpEqnPalette("d_frac");
  EXPECT_STREQ(fractions[5].icon, "");
  EXPECT_EQ(fractions[5].macro, 0);
  EXPECT_EQ(WpEqnPalette("d_none"), nullptr);
}

// ---- drops --------------------------------------------------------------------------

class DropTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    readFlow(para("Text"));
    WpUndoEnable(wp, true);
    WpUndoActivate(wp, true);
    WpSetUnaryCursor(wp, wp->flowStart + 1, 4, false);
    // Last in the set-up, so that droppedFile finds nothing but what the test's own drops have
    // sent.
    KvFlushMessages(wp->task);
  }
  void TearDown() override {
    KvFlushMessages(wp->task);
    LayoutTest::TearDown();
  }
  std::string text() { return edGetRawText(wp, WpRange{{wp->flowStart, 0}, {wp->flowEnd, 0}}, false, false); }
  // Passes the length along, so zero bytes inside the data reach WpDropData. In these tests info 1
  // drops text and info 2 a file name.
  void drop(const std::string& data, unsigned info, int format = 8) {
    WpDropData(wp, reinterpret_cast<const unsigned char*>(data.data()), int(data.size()), format, info);
  }
  // The drop event the task sent itself, or empty.
  std::string droppedFile() {
    int32_t kind = 0;
    unsigned char bytes[KV_MES_MAX] = {};
    size_t length = 0;
    // Takes the message off the queue, so each call answers for one drop and a second call without
    // a new drop gives an empty string.
    if (KvTimedGetMessage(wp->task, 0, &kind, bytes, sizeof bytes, &length) != 1) return "";
    EXPECT_EQ(kind, KV_MES_SYSEVENT);
    EXPECT_EQ(length, 1148u);
    int32_t words[5];
    // Copied out because the byte buffer need not be aligned for 32-bit words.
    std::memcpy(words, bytes, sizeof words);
    EXPECT_EQ(words[0], 5);
    EXPECT_EQ(words[4], 0);
    // The path follows the five words, 5 times 4 bytes, and is read up to its first zero byte.
    return reinterpret_cast<const char*>(bytes + 20);
  }
};

TEST_F(DropTest, DroppedTextLosesItsLineEndsAndIsOneUndoStep) {
  const std::string before = text();
  // The explicit length 8 keeps the closing zero byte, which a plain literal would lose: five
  // characters of text, two of line end and the zero.
  drop(std::string(" more\r\n\0", 8), 1);
  // The cursor stands at offset 4, right after "Text", so what followed those four characters must
  // come after the insertion unchanged.
  EXPECT_EQ(text(), "Text more" + before.substr(4));
  int undo = 0, redo = 0, depth = 0;
  char *undoLabel = nullptr, *redoLabel = nullptr;
  WpUndoStatus(wp, &undo, &undoLabel, &redo, &redoLabel, &depth);
  ASSERT_NE(undoLabel, nullptr);
  EXPECT_STREQ(undoLabel, "Drop text");
  // WpUndoStatus hands its labels over to the caller, who returns them to the task's memory.
  TaskFree(wp->task, undoLabel);
  if (redoLabel) TaskFree(wp->task, redoLabel);
  WpUndo(wp);
  EXPECT_EQ(text(), before);
  // Data of another format, and data that is only line ends, change nothing.
  drop(" wide", 1, 16);
  drop("\r\n\r\n", 1);
  drop("", 1);
  EXPECT_EQ(text(), before);
  EXPECT_EQ(droppedFile(), "");
  wp->viewOnly = true;
  drop("viewed", 1);
  EXPECT_EQ(text(), before);
  // One bell in the whole test: the view-only drop rang it, while the ignored drops before it were
  // silent.
  EXPECT_EQ(WpUiNotesOf(wp).bells, 1);
  wp->viewOnly = false;
}

TEST_F(DropTest, ADroppedFileReachesTheTaskAsItsPathAndALongNameIsRefused) {
  struct Case {
    std::string data, sent;
  };
  // The third case appends this from position 1, so with its slash the path is exactly
  // WP_DROP_NAME_MAX characters and is still sent.
  const std::string longest(WP_DROP_NAME_MAX, 'n');
  const Case cases[] = {
      {"file:/tmp/letter.kw\r\n", "/tmp/letter.kw"},
      {"/tmp/plain.txt", "/tmp/plain.txt"},
      {std::string("file:/").append(longest, 1), std::string(1, '/').append(longest, 1)},
      {std::string("/tmp/a\0b", 8), "/tmp/a"},
  };
  for (const Case& c : cases) {
    drop(c.data, 2);
    EXPECT_EQ(droppedFile(), c.sent) << c.data.size();
  }
  EXPECT_TRUE(WpUiNotesOf(wp).errorBoxes.empty());
  // Here the slash comes on top of the full name, one character over the limit, so an error box
  // appears and no message is sent.
  drop("file:/" + longest, 2);
  EXPECT_EQ(droppedFile(), "") << "never sent cut short";
  ASSERT_EQ(WpUiNotesOf(wp).errorBoxes.size(), 1u);
  EXPECT_EQ(WpUiNotesOf(wp).errorBoxes[0], "The name of the dropped file is too long");
}

}  // namespace
