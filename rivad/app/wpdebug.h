// The macro editor's debugger: debug mode attaches the task to the host's macro
// debugger and shows a panel of buttons and a log under the document; the host's
// stop messages mark the line the debugged run stopped at, and the buttons set
// breakpoints, step, continue, quit, walk the call stack and print variables.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "wpdoc.h"

typedef struct _GtkWidget GtkWidget;

// The panel's controls in this order (the last a check button).
enum : int {
  WP_DBG_BREAK, WP_DBG_CONTINUE, WP_DBG_STEP, WP_DBG_NEXT, WP_DBG_CLEAR, WP_DBG_CLEAR_ALL, WP_DBG_UP,
  WP_DBG_DOWN, WP_DBG_HELP, WP_DBG_PRINT, WP_DBG_WHERE, WP_DBG_RUN, WP_DBG_QUIT, WP_DBG_CATCH_ERRORS,
  WP_DBG_CONTROLS
};
// Their labels, untranslated (each is shown through XLT2 in the context "Debugger
// button").
extern const char* const WpDebugButtonLabels[WP_DBG_CONTROLS];

struct WpDebugPanel {
  GtkWidget* controls[WP_DBG_CONTROLS] = {};
  GtkWidget* table = nullptr;
  GtkWidget* logScroll = nullptr;
  GtkWidget* log = nullptr;
  GtkWidget* box = nullptr;
};

// The log keeps this many lines of history; the oldest go first.
constexpr size_t WP_DEBUG_LOG_LINES = 2000;

// What an instance keeps for its debugger (the debug-mode flag is WpAppState's
// debugMode, which the menus read too).
struct WpDebugState {
  std::string debuggedFile;  // absolute path of the edited macro file; empty outside debug mode
  int32_t runId = 0;         // unique id of the stopped run's task, from the last stop message
  int level = 0;             // the stack level shown, 0 where the run stopped
  int viewOnlyValue = 0;     // in debug mode 2 when the document was view-only before, else 1
  WpDebugPanel panel;
  std::deque<std::string> history;
  bool errorLines = false;   // the document shows compile error lines
};
WpDebugState& WpDebugOf(WPX* wp);

// The panel: an empty horizontal box when hidden (no macro editor), else the
// controls in a table and the log beside them; made hidden.
GtkWidget* WpCreateMEDebugWidget(WpDebugPanel* panel, bool hidden, WPX* wp);
void WpCreateMEDebugControls(WpDebugPanel* panel, WPX* wp);
using WpDebugCallback = void (*)(GtkWidget* widget, void* wpx);
GtkWidget* WpCreateButton(const char* label, WpDebugCallback callback, WPX* wp);
GtkWidget* WpCreateToggle(const char* label, WpDebugCallback callback, WPX* wp);
GtkWidget* WpCreateTextBox();
// Shows or hides the panel; "Catch Errors" takes the debugger's error-break setting
// and the log is emptied.
void WpShowMEAppDebugWidgets(WpDebugPanel* panel, bool show);

// Enters or leaves debug mode: 1, or 0 when the user declined to leave a stopped run.
int WpToggleDebugMode(WPX* wp);
// A debugger message (kind 185): the first word 10004, then the packed
// [state, line, run id, file, macro name].
void WpDebuggerTalk(WPX* wp, const void* data, size_t length);
// The log: a line appended to the panel's text and scrolled into view, and a line kept
// in the history; a remote client gets either as a notice.
void WpAddLogStr(WPX* wp, const char* text);
void WpBuildLogStr(WPX* wp, const char* text);
// Shows another macro file when the run stopped in one; a file that cannot be read
// is logged and the document stays.
void switchMacroFile(WPX* wp, const char* file);
// Selects the first character of paragraph n (from 0) and scrolls to it.
void WpMarkLeftArea(WPX* wp, int n);
// Selects the word at the cursor; its text, trimmed.
void wpWordMarked(WPX* wp, std::string* out);
// The host's yes-or-no question ("YES_NO_PROMPT@"); 0 when it cannot be asked.
int yes_no_prompt(const char* text, const char* title);
// Deletes the compile error lines of the document; the modified flag stays.
void WpDeleteErrLines(WPX* wp);
void wpPrintBeadClass(WPX* wp, int bead);
void WpGotoNextError();
void WpGotoPrevError();

// The buttons' actions, also run by the macro command 2040 and a remote client's
// buttons (with no widget).
void BreakCallback(GtkWidget* widget, void* wpx);
void ContCallback(GtkWidget* widget, void* wpx);
void StepCallback(GtkWidget* widget, void* wpx);
void NextCallback(GtkWidget* widget, void* wpx);
void ClearCallback(GtkWidget* widget, void* wpx);
void ClrallCallback(GtkWidget* widget, void* wpx);
void UpCallback(GtkWidget* widget, void* wpx);
void DownCallback(GtkWidget* widget, void* wpx);
void HelpCallback(GtkWidget* widget, void* wpx);
void PrintCallback(GtkWidget* widget, void* wpx);
void WhereCallback(GtkWidget* widget, void* wpx);
void RunCallback(GtkWidget* widget, void* wpx);
void QuitCallback(GtkWidget* widget, void* wpx);
void ErrorCallback(GtkWidget* widget, void* wpx);
// Hands the stopped run its response (2 quit, 3 continue, 4 step, 5 next).
int Proceeder(WPX* wp, int mode);
// The macro command 2040: the action of that name (ignoring case); false for none.
bool WpDebugCommand(WPX* wp, const char* command);
// A remote client's button: the action whose translated label it is.
void WpJavaDebuggerButtonPress(WPX* wp, const char* label);
