// The macro editor's debugger over the host's debugger state: a run stopped three
// calls deep, the buttons' log lines as a table, the stop messages the host sends,
// entering and leaving debug mode, the log's history, the macro command and the
// remote client's buttons; the panel in a window of the test's own, its buttons
// clicked on the display; and the macro editor itself on a private X server.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "layoutfixture.h"
#include "socktesting.h"
#include "xserver.h"

#include "kvapptext.h"
#include "kvhostsvc.h"
#include "kvjava.h"
#include "kvmsgq.h"
#include "kvregistry.h"
#include "kvtasks.h"
#include "kvwindow.h"
#include "ofruntime.h"
#include "wpapp.h"
#include "wpcall.h"
#include "wpdebug.h"
#include "wpevent.h"
#include "wpmain.h"
#include "wpbead.h"
#include "wpnotice.h"
#include "wppara.h"
#include "wpput.h"
#include "wptop.h"
#include "wputils.h"
// Last: the X headers' macros would spoil the headers above.
#include <gdk/gdkx.h>

namespace {

// The prompt's answer the test's own "YES_NO_PROMPT@" gives, and what it was asked.
int gPromptAnswer = 0;
std::vector<std::string> gPrompts;

int promptInterpreter(const char* name, uintptr_t* result, uintptr_t args) {
  if (std::string(name) != "YES_NO_PROMPT@") return KEL_NO_SUCH_FUNCTION;
  gPrompts.emplace_back(KvStrPtrFromArray(args, 0));
  if (result) *result = KvMakeIntData(gPromptAnswer);
  return 0;
}

// A macro file of five lines: line 3 is empty, line 4 names a variable.
const char* const kLines[] = {"MACRO MAIN", "  CALL SUB1", "", "  COUNT = COUNT + 1", "END"};

class DebugTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    if (!TaskInfo(0)) KvTaskStart(KvTask{0, "kvhost"}, -1);
    kvRunningTask = 0;
    std::string flow;
    for (const char* l : kLines) flow += para(l);
    readFlow(flow);
    WpAppState& a = WpAppOf(wp);
    a.macroEditor = wp->macroEditor = true;
    a.taskMode = WP_MODE_ME;
    std::filesystem::create_directories(dir);
    a.path = path;
    std::ofstream(path) << "MACRO MAIN\n";
    before = KelSetInterpreter(promptInterpreter);
    gPrompts.clear();
    gPromptAnswer = 0;
  }
  void TearDown() override {
    if (run >= 0) KvTaskEnd(run);
    KelSetInterpreter(before);
    KelClrAllBreaks();
    KelSetErrorBreak(0);
    while (KelNumDebuggers() > 0) KelDetachDebugger();
    KvFlushMessages(0);
    std::filesystem::remove_all(dir);
    LayoutTest::TearDown();
  }
  // A run stopped in SUB2, called from SUB1, called from MAIN, waiting for the
  // debugger; SUB2 has the variable COUNT.
  void stopThreeDeep(const std::string& file) {
    run = KvTaskStart(KvTask{KV_APP_KEL, "macro"}, 0);
    ASSERT_GE(run, 1);
    KelDebugRecord* r = KelTaskDebugRecord(run);
    r->stopped = r->waiting = true;
    r->frames.resize(3);
    const char* names[] = {"SUB2", "SUB1", "MAIN"};
    const int lines[] = {4, 9, 2};
    for (int i = 0; i < 3; ++i) {
      r->frames[size_t(i)].function = names[i];
      r->frames[size_t(i)].line = lines[i];
      r->frames[size_t(i)].file = file;
    }
    r->frames[0].variables["COUNT"] = KelHeldData(KvMakeIntData(41));
    KelSetDebuggedTask(run);
  }
  int32_t runUid() const { return TaskInfo(run)->uid; }
  // The stop the host reports, taken from the editor's queue through its event routine.
  void deliverStop(int state) {
    ASSERT_EQ(KelDbgReportStop(state), 1);
    int32_t kind = 0;
    unsigned char bytes[KV_MES_MAX];
    size_t length = 0;
    ASSERT_EQ(KvTimedGetMessage(0, 0, &kind, bytes, sizeof bytes, &length), 1);
    ASSERT_EQ(kind, 185);
    uint32_t changes = 0;
    bool quick = false;
    WpEventRoutine(wp, kind, bytes, length, &changes, &quick);
  }
  std::vector<std::string> log() const {
    const auto& h = WpDebugOf(wp).history;
    return {h.begin(), h.end()};
  }
  // The lines logged by one action.
  std::vector<std::string> logged(const std::function<void()>& action) {
    const size_t from = WpDebugOf(wp).history.size();
    action();
    const auto& h = WpDebugOf(wp).history;
    return {h.begin() + long(from), h.end()};
  }
  void cursorOnLine(int line, int offset) {
    WpMarkLeftArea(wp, line - 1);
    wp->selStart.offset += offset;
    wp->selEnd = wp->selStart;
  }
  int bells() { return WpUiNotesOf(wp).bells; }

  const std::string dir = ::testing::TempDir() + "wpdebug_" + std::to_string(getpid());
  const std::string path = dir + "/main.kel";
  int run = -1;
  KelInterpreter before = nullptr;
};

TEST_F(DebugTest, TheButtonsOnARunStoppedThreeCallsDeep) {
  ASSERT_EQ(WpToggleDebugMode(wp), 1);
  stopThreeDeep(path);
  deliverStop(1);
  EXPECT_EQ(WpDebugOf(wp).runId, runUid());
  struct Case {
    const char* what;
    void (*action)(GtkWidget*, void*);
    int line, offset;  // the cursor before the action (line 0: where it is)
    std::vector<std::string> lines;
    bool bell;
  };
  const std::string in = " in " + path;
  const Case cases[] = {
      {"where, the stopped level first", WhereCallback, 0, 0,
       {"SUB2: 4" + in, "SUB1: 9" + in, "MAIN: 2" + in}, false},
      {"down at the stopped level", DownCallback, 0, 0, {"Cannot go down, already at bottom"}, true},
      {"up", UpCallback, 0, 0, {"up to SUB1: 9" + in}, false},
      {"up again", UpCallback, 0, 0, {"up to MAIN: 2" + in}, false},
      {"up at the top", UpCallback, 0, 0, {"Cannot go up, already at top"}, true},
      {"down", DownCallback, 0, 0, {"down to SUB1: 9" + in}, false},
      {"down to the stopped level", DownCallback, 0, 0, {"down to SUB2: 4" + in}, false},
      {"print on an empty line", PrintCallback, 3, 0, {"Nothing selected to print."}, false},
      {"print a variable", PrintCallback, 4, 3, {"*print COUNT in SUB2", "COUNT = 41"}, false},
      {"print a name the frame lacks", PrintCallback, 1, 1, {"No variable 'MACRO' in macro SUB2"}, false},
      {"run on an empty line", RunCallback, 3, 0, {"Nothing selected to run."}, false},
      {"break", BreakCallback, 2, 0, {"*break at line 2" + in}, false},
      {"clear", ClearCallback, 2, 0, {"*clear break at line 2" + in}, false},
      {"clear where none is", ClearCallback, 2, 0, {"no breakpoint at line 2" + in + " to clear"}, true},
      {"clear all", ClrallCallback, 0, 0, {"*clear all breakpoints"}, false},
      {"continue", ContCallback, 0, 0, {"*continuing..."}, false},
  };
  for (const Case& c : cases) {
    if (c.line) cursorOnLine(c.line, c.offset);
    const int bellsBefore = bells();
    EXPECT_EQ(logged([&] { c.action(nullptr, wp); }), c.lines) << c.what;
    EXPECT_EQ(bells() > bellsBefore, c.bell) << c.what;
  }
  EXPECT_TRUE(KelTaskBreakPoints(0).empty());
  // A breakpoint is the host's, on the macro file's line of the cursor.
  cursorOnLine(4, 2);
  BreakCallback(nullptr, wp);
  ASSERT_EQ(KelTaskBreakPoints(0).size(), 1u);
  EXPECT_EQ(KelTaskBreakPoints(0)[0].function, path);
  EXPECT_EQ(KelTaskBreakPoints(0)[0].line, 4);
  StepCallback(nullptr, wp);
  NextCallback(nullptr, wp);
  QuitCallback(nullptr, wp);
  EXPECT_EQ(KelTaskDebugRecord(run)->responses, (std::deque<int>{3, 4, 5, 2}));
}

TEST_F(DebugTest, AStopMessageMarksItsLineAndLogsItsState) {
  ASSERT_EQ(WpToggleDebugMode(wp), 1);
  stopThreeDeep(path);
  struct Case {
    int state;
    std::string text;
    bool bell;
  };
  const Case cases[] = {{1, "stopped at line", false}, {4, "stopped at line", false}, {5, "stopped at line", false},
                        {2, "quit at line", false},    {3, "cont at line", false},     {6, "error at line", true},
                        {9, "??? at ", false}};
  for (const Case& c : cases) {
    WpDebugOf(wp).level = 2;
    WpSetUnaryCursor(wp, wp->flowStart, 0, false);
    const int bellsBefore = bells();
    EXPECT_EQ(logged([&] { deliverStop(c.state); }),
              std::vector<std::string>{c.text + " 4 in SUB2:" + path}) << c.state;
    EXPECT_EQ(bells() > bellsBefore, c.bell) << c.state;
    EXPECT_EQ(WpDebugOf(wp).level, 0);
    // Line 4's first character is selected.
    EXPECT_EQ(WpParaNumberOfCursor(wp), 3) << c.state;
    EXPECT_EQ(wp->selEnd.offset - wp->selStart.offset, 1);
  }
  // State 0 shows nothing; a message that is no stop is left alone.
  EXPECT_TRUE(logged([&] { deliverStop(0); }).empty());
  const unsigned char notAStop[] = {0x15, 0x27, 0, 0, 0, 0, 0, 9};
  const unsigned char tooLong[] = {0x14, 0x27, 0, 0, 0x7f, 0xff, 0xff, 0xff, 1};
  const unsigned char garbage[] = {0x14, 0x27, 0, 0, 0, 0, 0, 3, 0xff, 0xff, 0xff};
  for (const auto& [bytes, n] : {std::pair{notAStop, sizeof notAStop}, std::pair{tooLong, sizeof tooLong},
                                 std::pair{garbage, sizeof garbage}})
    EXPECT_TRUE(logged([&] { WpDebuggerTalk(wp, bytes, n); }).empty());
  EXPECT_TRUE(logged([&] { WpDebuggerTalk(wp, notAStop, 3); }).empty());
}

TEST_F(DebugTest, AStopInAFileThatCannotBeReadKeepsTheDocument) {
  ASSERT_EQ(WpToggleDebugMode(wp), 1);
  stopThreeDeep(dir + "/missing.kel");
  const int beads = wp->numBeads;
  const std::vector<std::string> lines = logged([&] { deliverStop(1); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Cannot show " + dir + "/missing.kel: ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "stopped at line 4 in SUB2:" + dir + "/missing.kel");
  EXPECT_EQ(wp->numBeads, beads);
  EXPECT_EQ(WpAppOf(wp).path, path);
  EXPECT_EQ(WpDebugOf(wp).debuggedFile, path);
}

TEST_F(DebugTest, AStopInAnotherFileShowsThatFile) {
  ASSERT_EQ(WpToggleDebugMode(wp), 1);
  const std::string other = dir + "/other.kel";
  std::ofstream(other) << "MACRO OTHER\n  X = 1\n  Y = 2\n  COUNT = 3\nEND\n";
  stopThreeDeep(other);
  deliverStop(1);
  EXPECT_EQ(WpAppOf(wp).path, other);
  EXPECT_EQ(WpDebugOf(wp).debuggedFile, other);
  EXPECT_TRUE(wp->viewOnly);
  EXPECT_EQ(WpParaNumberOfCursor(wp), 3);
  wp->selStart.offset += 3;  // past the indent, in the name
  wp->selEnd = wp->selStart;
  std::string word;
  wpWordMarked(wp, &word);
  EXPECT_EQ(word, "COUNT");
}

TEST_F(DebugTest, DebugModeKeepsTheDocumentViewOnlyAndLeavingAStoppedRunAsks) {
  for (bool viewOnly : {false, true}) {
    wp->viewOnly = viewOnly;
    ASSERT_EQ(WpToggleDebugMode(wp), 1);
    EXPECT_TRUE(WpAppOf(wp).debugMode);
    EXPECT_TRUE(wp->viewOnly);
    EXPECT_EQ(KelNumDebuggers(), 1);
    EXPECT_EQ(WpDebugOf(wp).debuggedFile, path);
    ASSERT_EQ(WpToggleDebugMode(wp), 1);
    EXPECT_FALSE(WpAppOf(wp).debugMode);
    EXPECT_EQ(wp->viewOnly, viewOnly);
    KelData v = WpGetSessionVar(wp, "ViewOnly$");
    EXPECT_EQ(KvIntFromDataPtr(v), viewOnly ? -1 : 0);
    WpFreeSessionVar(wp, v);
    EXPECT_EQ(KelNumDebuggers(), 0);
    EXPECT_TRUE(gPrompts.empty());  // no run was stopped
  }
  // Leaving while a run is stopped asks; declining keeps debug mode and the run.
  wp->viewOnly = false;
  ASSERT_EQ(WpToggleDebugMode(wp), 1);
  stopThreeDeep(path);
  deliverStop(1);
  gPromptAnswer = 0;
  EXPECT_EQ(WpToggleDebugMode(wp), 0);
  ASSERT_EQ(gPrompts.size(), 1u);
  EXPECT_EQ(gPrompts[0], "Exiting Debugger mode will abort macro execution. Exit anyway?");
  EXPECT_TRUE(WpAppOf(wp).debugMode);
  EXPECT_TRUE(KelTaskDebugRecord(run)->responses.empty());
  // Agreeing quits the run.
  gPromptAnswer = 1;
  EXPECT_EQ(WpToggleDebugMode(wp), 1);
  EXPECT_FALSE(WpAppOf(wp).debugMode);
  EXPECT_EQ(KelTaskDebugRecord(run)->responses, std::deque<int>{2});
  EXPECT_FALSE(wp->viewOnly);
}

TEST_F(DebugTest, TheErrorLinesGoAndTheModifiedFlagStays) {
  for (int line : {4, 2}) {
    auto* e = static_cast<EdErrorBead*>(EDBeadAlloc(wp, ED_ERROR));
    std::snprintf(e->text, sizeof e->text, "syntax error");
    edInsertBead(wp, EdGetNthParaBead(wp, line - 1), e);
  }
  const int beads = wp->numBeads;
  for (bool modified : {false, true}) {
    wp->modified = modified;
    WpDebugOf(wp).errorLines = true;
    WpDeleteErrLines(wp);
    EXPECT_EQ(wp->modified, modified);
    EXPECT_FALSE(WpDebugOf(wp).errorLines);
  }
  EXPECT_EQ(wp->numBeads, beads - 2);
  for (int b = 1; b < wp->numBeads; ++b) EXPECT_NE(WpClassOf(wp, b), ED_ERROR);
  // The macro form.
  auto* e = static_cast<EdErrorBead*>(EDBeadAlloc(wp, ED_ERROR));
  std::snprintf(e->text, sizeof e->text, "syntax error");
  edInsertBead(wp, EdGetNthParaBead(wp, 0), e);
  WpKelDoIt(wp, 2020, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL);
  EXPECT_EQ(wp->numBeads, beads - 2);
}

TEST_F(DebugTest, TheLogHistoryKeepsTheLatest2000Lines) {
  for (int i = 0; i < 2003; ++i) WpBuildLogStr(wp, std::to_string(i).c_str());
  const auto& h = WpDebugOf(wp).history;
  ASSERT_EQ(h.size(), 2000u);
  EXPECT_EQ(h.front(), "3");
  EXPECT_EQ(h.back(), "2002");
}

TEST_F(DebugTest, TheMacroCommandsAndTheRemoteClientsButtons) {
  // Outside debug mode the command is refused.
  KelData where = KvMakeStrData(-1, "where");
  try {
    WpKelDoIt(wp, 2040, where, KV_NULL, KV_NULL, KV_NULL, KV_NULL);
    ADD_FAILURE() << "no error";
  } catch (const KelMacroError& e) {
    EXPECT_EQ(e.code, 4135);
    EXPECT_NE(e.text.find("Macro Editor debug mode"), std::string::npos) << e.text;
  }
  KvFreeData(where);
  KelData on = WpKelDoIt(wp, 2019, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL);
  EXPECT_EQ(KvIntFromDataPtr(on), -1);
  stopThreeDeep(path);
  for (const char* c : {"WHERE", "clearall", "nothing"}) {
    KelData command = KvMakeStrData(-1, c);
    KvFreeData(WpKelDoIt(wp, 2040, command, KV_NULL, KV_NULL, KV_NULL, KV_NULL));
    KvFreeData(command);
  }
  std::vector<std::string> expected = {"SUB2: 4 in " + path, "SUB1: 9 in " + path, "MAIN: 2 in " + path,
                                       "*clear all breakpoints"};
  EXPECT_EQ(log(), expected);
  // The remote client's button by its label, and its "Catch Errors" switch.
  WpJavaDebuggerButton(wp, "Down");
  EXPECT_EQ(log().back(), "Cannot go down, already at bottom");
  WpJavaDebuggerButton(wp, "Clear All ");
  EXPECT_EQ(log().back(), "Cannot go down, already at bottom");
  WpJavaSetErrorBreak(wp, true);
  EXPECT_TRUE(KelGetErrorBreak());
  WpJavaSetErrorBreak(wp, false);
  EXPECT_FALSE(KelGetErrorBreak());
  // A remote client gets each log line, and the view options and view-only value
  // when debug mode ends.
  wp->remoteClient = true;
  KvJavaClearNotices();
  WpJavaDebuggerButton(wp, "Down");
  gPromptAnswer = 1;
  ASSERT_EQ(WpToggleDebugMode(wp), 1);
  std::vector<std::string> notices;
  for (const KvJavaNotice& n : KvJavaNotices()) {
    std::string text = std::to_string(n.number);
    if (KvIsArray(n.value))
      text += " " + std::to_string(KvIntFromArray(n.value, 0)) + " " + KvStrPtrFromArray(n.value, 1);
    else if (n.number == 643)
      text += " " + std::to_string(KvIntFromDataPtr(n.value));
    notices.push_back(text);
  }
  KvJavaClearNotices();
  EXPECT_EQ(notices, (std::vector<std::string>{"645 647 Cannot go down, already at bottom", "613", "643 0"}));
}

// ---- the panel on the display -----------------------------------------------------------

std::string sh(const std::string& cmd) {
  std::string out;
  if (FILE* f = popen((cmd + " 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    pclose(f);
  }
  return out;
}

void pump(int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    usleep(10000);
  }
}

// Clicks the widget's middle with xdotool while the toolkit runs.
void click(const std::string& display, GtkWidget* w) {
  pump(100);
  gint x = 0, y = 0;
  gdk_window_get_origin(w->window, &x, &y);
  x += w->allocation.x + w->allocation.width / 2;
  y += w->allocation.y + w->allocation.height / 2;
  // Other test programs share the display, and a window of theirs may lie over the
  // panel: the panel is raised until the pointer rests on it, then clicked there.
  GdkWindow* top = gtk_widget_get_toplevel(w)->window;
  for (int tries = 0; tries < 30; ++tries) {
    gdk_window_raise(top);
    pump(50);
    sh("DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
    pump(50);
    gint wx = 0, wy = 0;
    GdkWindow* under = gdk_window_at_pointer(&wx, &wy);
    if (under && gdk_window_get_toplevel(under) == top) break;
  }
  const std::string cmd = "DISPLAY=" + display + " xdotool click 1";
  FILE* f = popen(cmd.c_str(), "r");
  ASSERT_NE(f, nullptr);
  // The click is handled while the test waits for xdotool.
  int fd = fileno(f);
  for (int i = 0; i < 300; ++i) {
    pump(10);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval none{0, 0};
    if (select(fd + 1, &set, nullptr, nullptr, &none) > 0) break;
  }
  pclose(f);
  pump(200);
}

std::string logText(const WpDebugPanel& p) {
  char* t = KvAppTextGet(p.log);
  std::string s = t ? t : "";
  g_free(t);
  return s;
}

// A click is made again until the panel shows what it does: a window of another
// test program on the shared display can come over the panel between the pointer's
// move and the click, and take the click.
void clickUntil(const std::string& display, GtkWidget* w, const std::function<bool()>& done) {
  for (int tries = 0; tries < 5 && !done(); ++tries) click(display, w);
}

TEST_F(DebugTest, ThePanelsButtonsClickedOnTheDisplay) {
  // The toolkit stays on its display for the process's life: the test's own display,
  // not a private server that ends with the test.
  const char* display = std::getenv("DISPLAY");
  int argc = 0;
  if (!display || !gtk_init_check(&argc, nullptr)) GTEST_SKIP() << "no X server";
  GtkWidget* shell = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // A title of the process's own: other test programs on the display may show a panel
  // and take it away while this one is grabbed by its name.
  const std::string title = "Debugger panel " + std::to_string(getpid());
  gtk_window_set_title(GTK_WINDOW(shell), title.c_str());
  WpDebugPanel& panel = WpDebugOf(wp).panel;
  GtkWidget* box = WpCreateMEDebugWidget(&panel, false, wp);
  gtk_container_add(GTK_CONTAINER(shell), box);
  gtk_window_set_default_size(GTK_WINDOW(shell), 640, 220);
  gtk_widget_show_all(shell);
  pump(200);
  // Made hidden: the frame's show-all leaves it to debug mode.
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(box));
  KelSetErrorBreak(1);
  ASSERT_EQ(WpToggleDebugMode(wp), 1);
  pump(300);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(box));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(panel.controls[WP_DBG_CATCH_ERRORS])));
  stopThreeDeep(path);
  deliverStop(1);
  clickUntil(display, panel.controls[WP_DBG_WHERE],
             [&] { return logText(panel).ends_with("MAIN: 2 in " + path + "\n"); });
  clickUntil(display, panel.controls[WP_DBG_DOWN],
             [&] { return logText(panel).ends_with("Cannot go down, already at bottom\n"); });
  clickUntil(display, panel.controls[WP_DBG_CATCH_ERRORS], [] { return !KelGetErrorBreak(); });
  EXPECT_FALSE(KelGetErrorBreak());
  const std::string expected = "stopped at line 4 in SUB2:" + path + "\nSUB2: 4 in " + path + "\nSUB1: 9 in " +
                               path + "\nMAIN: 2 in " + path + "\nCannot go down, already at bottom\n";
  EXPECT_EQ(logText(panel), expected);
  // The picture, for the eye: six rows of buttons and the log beside them.
  const std::string png = ::testing::TempDir() + "wpdebug_panel_" + std::to_string(getpid()) + ".png";
  // Taken by the toolkit from its own window: no other client has to find the
  // window among those that other test programs open and close meanwhile.
  gdk_flush();
  GdkPixbuf* picture = gdk_pixbuf_get_from_drawable(nullptr, shell->window, gdk_drawable_get_colormap(shell->window),
                                                    0, 0, 0, 0, shell->allocation.width, shell->allocation.height);
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(gdk_pixbuf_save(picture, png.c_str(), "png", nullptr, nullptr));
  g_object_unref(picture);
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  // Leaving (agreed to) hides the panel again; entering empties its log.
  gPromptAnswer = 1;
  ASSERT_EQ(WpToggleDebugMode(wp), 1);
  EXPECT_EQ(WpToggleDebugMode(wp), 1);
  EXPECT_EQ(logText(panel), "");
  ASSERT_EQ(WpToggleDebugMode(wp), 1);
  pump(100);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(box));
  gtk_widget_destroy(shell);
  panel = WpDebugPanel{};
  pump(100);
}

// ---- the macro editor on a private X server -----------------------------------------

// The picture of a window as the X server has it.
std::string grab(const std::string& display, const std::string& window) {
  return sh("DISPLAY=" + display + " xwd -silent -id " + window + " | xwdtopnm");
}

std::string settled(const std::string& display, const std::string& window) {
  std::string last = grab(display, window);
  for (int i = 0; i < 30; ++i) {
    usleep(200000);
    std::string now = grab(display, window);
    if (now == last && !now.empty()) return now;
    last = now;
  }
  return last;
}

// The pixels two pictures of one size differ in; -1 for pictures of other sizes.
int differing(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return -1;
  int n = 0;
  for (size_t i = 0; i + 2 < a.size(); i += 3) n += a.compare(i, 3, b, i, 3) != 0;
  return n;
}

TEST(MacroEditor, F5EntersDebugModeWhichKeepsTheMacroFromTyping) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
  kvtesting::PrivateXServer server({"-screen", "0", "1280x1024x24"});
  if (server.display().empty()) GTEST_SKIP() << "no X server";
  const std::string dir = ::testing::TempDir() + "wpdebug_me_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/main.kel";
  std::ofstream(file) << "MACRO MAIN\n  CALL SUB1\n\n  COUNT = COUNT + 1\nEND\n";
  const std::string cmd = "DISPLAY=" + server.display() + " KVHOME='" + KV_TEXTFONTS_SUITE + "' exec " +
                          KV_BIN_DIR + "/kvhost run libwords MEthimble -T MeDebug -w6000 -h3000 -v '" + file +
                          "' >/dev/null 2>&1";
  Child editor = Fork([&] { execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr)); });
  std::string top;
  for (int i = 0; i < 100 && top.empty(); ++i) {
    std::istringstream ids(sh("DISPLAY=" + server.display() + " xdotool search --name '^MeDebug$'"));
    ids >> top;
    if (top.empty()) usleep(100000);
  }
  ASSERT_FALSE(top.empty()) << "the macro editor shows no window";
  const std::string x = "DISPLAY=" + server.display() + " xdotool ";
  const std::string shown = settled(server.display(), top);
  // Debug mode shows the panel below the macro, which is view-only: a typed character
  // changes nothing; the Down button logs that the run is at its bottom.
  sh(x + "windowfocus --sync " + top + " key F5");
  const std::string entered = settled(server.display(), top);
  EXPECT_GT(differing(entered, shown), 1000) << "no debugger panel";
  sh(x + "windowfocus --sync " + top + " type --delay 30 'zz'");
  const std::string debugging = settled(server.display(), top);
  const int changed = differing(debugging, entered);
  EXPECT_GE(changed, 0);
  EXPECT_LT(changed, 40) << "typing changed the macro in debug mode";
  sh(x + "mousemove --window " + top + " 100 188 click 1");
  EXPECT_GT(differing(settled(server.display(), top), debugging), 40) << "the Down button logged nothing";
  sh("DISPLAY=" + server.display() + " xwd -silent -id " + top + " | xwdtopnm | pnmtopng > '" + dir +
     "/debugging.png'");
  // Leaving debug mode gives the typing back.
  sh(x + "windowfocus --sync " + top + " key F5");
  settled(server.display(), top);
  sh(x + "windowfocus --sync " + top + " type --delay 30 'zz'");
  EXPECT_GT(differing(settled(server.display(), top), shown), 40) << "typing does not reach the macro after debug mode";
  std::filesystem::remove_all(dir);
}

}  // namespace
