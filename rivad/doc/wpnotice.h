// What the editing core asks of the host, the display and the application beyond
// the document itself: the bell, information and error messages, temporary status
// messages and the status line, the Undo and Redo menu texts, the undo state sent
// to a remote client, the action list, scrolling to the quick-formatted line, the
// typing attributes, macro recording and the macros a form names. The module runs
// without a window here: each is recorded on the instance for the application to
// replay and for tests to read; macro recording and macro calls go to the hooks a
// host installs.
#pragma once

#include <string>
#include <vector>

#include "kvvalue.h"
#include "wpdoc.h"
#include "wpstatus.h"

struct WpUiNotes {
  int bells = 0;
  std::vector<int> infoMessages;       // catalogue numbers, oldest first
  std::vector<std::string> infoArgs;   // the argument each was shown with
  std::vector<std::string> errorBoxes; // texts of error boxes
  std::vector<std::string> tempStatus; // temporary status messages shown
  std::string statusLine;              // the text the status line shows
  // The status line's state: a macro's message stands (user) or a program's
  // temporary one; the status record last shown; the zoom the zoom button goes
  // back to (0: none remembered).
  bool userStatusMsg = false, tempStatusMsg = false;
  bool lastStatusKept = false;
  WpStatus lastStatus{};
  int rememberedZoom = 0;
  std::string undoMenu = "Undo", redoMenu = "Redo";
  int undoStateSends = 0;   // remote-client undo state messages
  int actionListRuns = 0;   // the action list processed
  std::vector<int> dialogPokes;   // the dialog pokes sent, oldest first
  std::vector<int> wheelScrolls;  // the vertical action of each wheel scroll
  int scrolls = 0;          // scrolled to the quick-formatted line
  int cursorHides = 0;      // cursor hidden before an edit
  // Requests of a remote client handed to the application: key presses, ruler
  // events, debugger buttons and the debugger's stop-on-error switch (-1: not set).
  int remoteKeys = 0;
  std::vector<std::string> debuggerButtons;
  int errorBreak = -1;
};
WpUiNotes& WpUiNotesOf(WPX* wp);
void WpForgetUiNotes(WPX* wp);

void WpRingTheBell(WPX* wp);
// Tells the open dialogs and windows of the instance (allTasks: of every task) of a
// change by a poke code with a value (null for none, borrowed). The host's delivery
// is installed with the macro entries; the instance is the owner its dialogs listen
// under. WpHavePokeListeners: whether any of the instance's would hear the code.
void WpPokeDialogs(WPX* wp, int code, KelData data = KV_NULL, bool allTasks = false);
int WpHavePokeListeners(WPX* wp, int code);
extern int (*WpPokeDialogsHook)(const void* owner, int code, KelData data);
extern int (*WpHavePokeListenersHook)(const void* owner, int code);
// A remote client's key press, ruler event, debugger button and "Catch Errors"
// switch, recorded for the application's event loop and debugger.
void WpJavaKeyPress(WPX* wp, KelData keyEvent);
// The event loop types a remote key's text through this (none: keys are only counted).
extern void (*WpJavaTypedTextHook)(WPX* wp, const char* text);
// The task's link to a remote display client, where the module's task code is linked:
// attaching one when the host runs the task for a client (true then), and handing a
// request of the client to the display (1 when it took the data over).
extern bool (*WpAttachRemoteClientHook)(WPX* wp);
extern int (*WpRemoteRequestHook)(WPX* wp, int code, KelData data);
void WpJavaRulerEvent(WPX* wp, KelData rulerEvent);
// The ruler installs its handler of the client's ruler drags (none: they are dropped).
extern void (*WpJavaRulerEventHook)(WPX* wp, KelData rulerEvent);
void WpJavaDebuggerButton(WPX* wp, const char* label);
void WpJavaSetErrorBreak(WPX* wp, bool on);
// The macro editor's debugger, where it is linked, takes both.
extern void (*WpDebuggerButtonHook)(WPX* wp, const char* label);
extern void (*WpErrorBreakHook)(WPX* wp, bool on);
// The host's information message of a catalogue number, with its argument.
void WpInfoMessage(WPX* wp, int number, const char* arg);
// The host's error box with a text (code 2).
void WpErrorBox(WPX* wp, const char* text);
// The texts of the Undo and Redo menu entries, and their message to a remote
// client when the instance has one.
void WpSetUndoMenuTexts(WPX* wp, const char* undoText, const char* redoText);
void WpJavaSetUndoState(WPX* wp);
// Runs the pending action items of a phase through the runner the application
// installs (wpaction.h); without one they are all handed over at once.
void WpProcessActionList(WPX* wp, int phase, int force);
extern void (*WpActionListHook)(WPX* wp, int phase, int force);
void DsScrollToQuickFormatLine(WPX* wp);
// Set by the display when it shows an instance: the scroll itself.
extern void (*WpScrollToQuickFormatLineHook)(WPX* wp);
// Mode 0 takes the typing attributes afresh when the selection or the change count
// moved since they were taken, -1 always, 1 only declares the present ones current.
void WpUpdateTypingAttrs(WPX* wp, int mode);

// Macro recording: the host adds an event (22 a typed character) with its value
// to the macro being recorded. None without a host.
extern void (*WpKelRecordHook)(int code, int value);
// Starts a macro task of the host running the named macro with its argument text;
// 1 when it started. None without a host.
extern int (*WpNewMacroTaskHook)(WPX* wp, const char* macro, const char* argument);
void WpKelRecord(int code, int value);
// Macros that document content names (a form area's exit macro) run only when the
// host's macro-security test allows them; without a host none is allowed. The call
// gets the area's bead index and the macro's name; its status is the result.
extern int (*WpMacroSecurityForbiddenHook)(const char* macro);
extern int (*WpKelCallByNameHook)(const char* macro, int bead);
int WpRunContentMacro(const char* macro, int bead);
