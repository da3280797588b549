// The macro editor's debugger panel and its actions over the host's debugger. The
// interpreter's state (breakpoints, the stopped run's frames and variables, the
// responses a stopped run waits for) is the host's; this file shows it, logs what
// each action did and keeps the document view-only while the debugger is attached.
#include "wpdebug.h"

#include <gtk/gtk.h>
#include <strings.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "dscursor.h"
#include "dsremote.h"
#include "dsscroll.h"
#include "fmrefs.h"
#include "keldebug.h"
#include "kvapptext.h"
#include "kvgrsvc.h"
#include "kvjava.h"
#include "kvmsgcat.h"
#include "kvregistry.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpframe.h"
#include "wpmain.h"
#include "wpnotice.h"
#include "wppara.h"
#include "wpput.h"
#include "wpread.h"
#include "wptop.h"
#include "wputils.h"
#include "wpwords.h"
#include "wpwrite.h"
#include "xlt.h"

// Drives a macro debugger from buttons, command names or a remote client's labels, all of which
// end in the same callbacks. A callback first makes its instance's task current, then asks the
// host to set breakpoints, look up frames or resume the run. Stop messages come back through
// WpDebuggerTalk, which stores the run's id for Proceeder, switches the document to the stopped
// file, marks the line and resets the frame level. The per-instance state from WpDebugOf ties this
// together: its level selects the frame that Up, Down and Print work on, and its debuggedFile
// decides whether a line may be marked.
const char* const WpDebugButtonLabels[WP_DBG_CONTROLS] = {
    "Break", "Continue", "Step", "Next", "Clear", "Clear All", "Up",
    "Down", "Help", "Print", "Where", "Run", "Quit", "Catch Errors"};

namespace {

// The buttons' actions in the order of the controls.
const WpDebugCallback kActions[WP_DBG_CONTROLS] = {
    BreakCallback, ContCallback, StepCallback,  NextCallback,  ClearCallback, ClrallCallback, UpCallback,
    DownCallback,  HelpCallback, PrintCallback, WhereCallback, RunCallback,   QuitCallback,   ErrorCallback};

// A remote client's buttons and "Catch Errors" switch reach the debugger through the
// editing core's notices.
void remoteButton(WPX* wp, const char* label) { WpJavaDebuggerButtonPress(wp, label); }
void remoteErrorBreak(WPX*, bool on) { KelSetErrorBreak(on ? 1 : 0); }
// The second argument is the hidden flag: an instance without the macroEditor flag gets just an
// empty box, with no buttons and no log.
GtkWidget* framePanel(WPX* wp) { return WpCreateMEDebugWidget(&WpDebugOf(wp).panel, !WpAppOf(wp).macroEditor, wp); }
// Initialising this constant is what fills the three hooks, through the comma operator; the value
// true itself carries nothing.
const bool remoteHooks = (WpDebuggerButtonHook = remoteButton, WpErrorBreakHook = remoteErrorBreak,
                          WpDebugPanelHook = framePanel, true);

// Bounds the walk in WhereCallback: levels 0 to 149 are logged at most, so a deeply recursive
// macro cannot flood the log.
constexpr int kMaxLevels = 150;

// A log text: translated first, then formatted.
std::string format(const char* text, ...) {
  // The translated text is used as the format, so a translation must keep the same conversions in
  // the same order as the original.
  const char* translated = XLT(text);
  va_list args;
  va_start(args, text);
  va_list again;
  // The first vsnprintf only measures and uses up its argument list, so the second one needs a
  // copy taken beforehand.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, translated, args);
  va_end(args);
  std::string out(n > 0 ? size_t(n) : 0, '\0');
  // The size includes the terminating null, which lands on the string's own terminator. A
  // formatting error gives a negative n and an empty string.
  if (n > 0) std::vsnprintf(out.data(), size_t(n) + 1, translated, again);
  va_end(again);
  return out;
}

void keepInHistory(WpDebugState& d, const char* text) {
  // The oldest line goes before the new one is added, so the history never grows past
  // WP_DEBUG_LOG_LINES through this function.
  if (d.history.size() >= WP_DEBUG_LOG_LINES) d.history.pop_front();
  d.history.emplace_back(text ? text : "");
}

void remoteLogNotice(WPX* wp, const char* text) {
  if (!wp->remoteClient) return;
  // The notice 645 carries a two-element array: the number 647, then the text, with null sent as
  // an empty string.
  KelData value = KvAddStrToArray(KvAddIntToArray(KvMakeArray(2), 0, 647), 1, text ? text : "");
  KvJavaNotifier(wp, 645, value);
}

// Every line the debugger logs goes to the history and the panel's log.
void logLine(WPX* wp, const std::string& text) {
  // WpAddLogStr writes to the panel and the remote client but not to the history, so the line is
  // kept here first.
  keepInHistory(WpDebugOf(wp), text.c_str());
  WpAddLogStr(wp, text.c_str());
}

void logWithBell(WPX* wp, const std::string& text) {
  logLine(wp, text);
  WpRingTheBell(wp);
  // gdk_beep needs an open GDK display, which a task without a window may not have; both
  // conditions are tested for that reason.
  if (wp->display && gdk_display_get_default()) gdk_beep();
}

// The callbacks' user data is the instance; its task becomes the current one.
WPX* instanceOf(void* wpx) {
  auto* wp = static_cast<WPX*>(wpx);
  VfyContext(wp->task);
  return wp;
}

std::string upper(std::string s) {
  // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
  // have.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A selection that spans several words, such as "A B", is refused as well as an empty one, since
// Print and Run take a single name.
bool usableWord(const std::string& word) { return !word.empty() && word.find_first_of(" \t") == std::string::npos; }

std::string documentPath(WPX* wp) { return WpAppOf(wp).path; }

// The absolute form of a path, without following links: the working directory in
// front of a relative one, "." and ".." folded.
std::string absolutePath(const std::string& path) {
  // An empty path stays empty; joined to the working directory it would turn into the name of a
  // directory. With /home/u as working directory, "m/../lib/a" becomes /home/u/lib/a. Links are
  // not resolved, so two names of one file compare as different.
  if (path.empty()) return path;
  std::filesystem::path p(path);
  if (p.is_relative()) {
    std::error_code ec;
    p = std::filesystem::current_path(ec) / p;
  }
  return p.lexically_normal().string();
}

void setViewOnly(WPX* wp, int value) {
  WpAppState& a = WpAppOf(wp);
  wp->viewOnly = value != 0;
  // The flag lives in three places that must agree: the instance, the read information and the
  // session variable, where true is -1 as for the macros' other booleans here.
  a.readInfo.viewOnly = wp->viewOnly;
  KelData v = KvMakeIntData(wp->viewOnly ? -1 : 0);
  WpSetSessionVar(wp, "ViewOnly$", v);
  KvFreeData(v);
}

// Marks the line of a stack frame when it lies in the debugged file.
void markFrameLine(WPX* wp, const std::string& file, int line) {
  if (!file.empty() && absolutePath(file) == WpDebugOf(wp).debuggedFile) WpMarkLeftArea(wp, line - 1);
}

void connectClicked(GtkWidget* w, const char* signal, WpDebugCallback callback, WPX* wp) {
  g_signal_connect(w, signal, G_CALLBACK(callback), wp);
}

int fontHeight(GtkWidget* widget, const char* fontName) {
  PangoFontDescription* font = pango_font_description_from_string(fontName);
  PangoContext* context = gtk_widget_get_pango_context(widget);
  PangoFontMetrics* metrics = pango_context_get_metrics(context, font, nullptr);
  const int height = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
  pango_font_metrics_unref(metrics);
  pango_font_description_free(font);
  // The fallback keeps the scroll step above zero when the font reports no height.
  return height > 0 ? height : 10;
}

void applyFont(GtkWidget* widget, gpointer font) {
  gtk_widget_modify_font(widget, static_cast<PangoFontDescription*>(font));
  // Setting the font on a container does not reach its children, so the function calls itself on
  // them; this is how the labels inside the buttons get it.
  if (GTK_IS_CONTAINER(widget)) gtk_container_foreach(GTK_CONTAINER(widget), applyFont, font);
}

}  // namespace

WpDebugState& WpDebugOf(WPX* wp) {
  (void)remoteHooks;
  // The state is made on first use, so callers need no test for it. The reference is good as long
  // as the instance's application state holds the pointer.
  auto& d = WpAppOf(wp).debug;
  if (!d) d = std::make_shared<WpDebugState>();
  return *d;
}

// ---- the panel ----------------------------------------------------------------------

GtkWidget* WpCreateButton(const char* label, WpDebugCallback callback, WPX* wp) {
  GtkWidget* b = gtk_button_new_with_label(label);
  connectClicked(b, "clicked", callback, wp);
  return b;
}

GtkWidget* WpCreateToggle(const char* label, WpDebugCallback callback, WPX* wp) {
  GtkWidget* b = gtk_check_button_new_with_label(label);
  connectClicked(b, "toggled", callback, wp);
  return b;
}

GtkWidget* WpCreateTextBox() { return gtk_app_text_new(); }

void WpCreateMEDebugControls(WpDebugPanel* panel, WPX* wp) {
  // One index serves the labels, kActions and the WP_DBG_ constants, so a new control must take
  // the same position in all three.
  for (int i = 0; i < WP_DBG_CONTROLS; ++i) {
    const char* label = XLT2("Debugger button", WpDebugButtonLabels[i]);
    panel->controls[i] = i == WP_DBG_CATCH_ERRORS ? WpCreateToggle(label, kActions[i], wp)
                                                  : WpCreateButton(label, kActions[i], wp);
    // The widget's name stays untranslated while its label is translated, so the name is the same
    // in each language.
    gtk_widget_set_name(panel->controls[i], WpDebugButtonLabels[i]);
  }
}

GtkWidget* WpCreateMEDebugWidget(WpDebugPanel* panel, bool hidden, WPX* wp) {
  *panel = WpDebugPanel{};
  panel->box = gtk_hbox_new(FALSE, 0);
  gtk_widget_set_name(panel->box, "debugger");
  // The frame shows its children at once; the panel waits for debug mode.
  gtk_widget_set_no_show_all(panel->box, TRUE);
  // All the other panel pointers are still null here; WpShowMEAppDebugWidgets and WpAddLogStr test
  // for that.
  if (hidden) return panel->box;
  WpCreateMEDebugControls(panel, wp);
  // Column 0 rows 0 to 3, column 1 rows 0 to 4, column 2 rows 0 to 3, and the check
  // button in row 5 over the first two columns.
  struct Place {
    // A control takes one row and the given number of columns. Catch Errors, with 0, 5, 2, is
    // attached from column 0 to 2 and from row 5 to 6.
    int control, column, row, columns;
  };
  static const Place kPlaces[] = {
      {WP_DBG_BREAK, 0, 0, 1}, {WP_DBG_CONTINUE, 0, 1, 1},  {WP_DBG_STEP, 0, 2, 1},  {WP_DBG_NEXT, 0, 3, 1},
      {WP_DBG_CLEAR, 1, 0, 1}, {WP_DBG_CLEAR_ALL, 1, 1, 1}, {WP_DBG_UP, 1, 2, 1},    {WP_DBG_DOWN, 1, 3, 1},
      {WP_DBG_HELP, 1, 4, 1},  {WP_DBG_PRINT, 2, 0, 1},     {WP_DBG_WHERE, 2, 1, 1}, {WP_DBG_RUN, 2, 2, 1},
      {WP_DBG_QUIT, 2, 3, 1},  {WP_DBG_CATCH_ERRORS, 0, 5, 2}};
  panel->table = gtk_table_new(6, 3, TRUE);
  for (const Place& p : kPlaces)
    gtk_table_attach(GTK_TABLE(panel->table), panel->controls[p.control], guint(p.column),
                     guint(p.column + p.columns), guint(p.row), guint(p.row + 1),
                     GtkAttachOptions(GTK_FILL | GTK_EXPAND), GtkAttachOptions(GTK_FILL | GTK_EXPAND), 6, 4);
  gtk_box_pack_start(GTK_BOX(panel->box), panel->table, FALSE, FALSE, 0);
  panel->log = WpCreateTextBox();
  gtk_widget_set_name(panel->log, "debugLog");
  panel->logScroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(panel->logScroll), GTK_POLICY_ALWAYS, GTK_POLICY_ALWAYS);
  gtk_container_set_border_width(GTK_CONTAINER(panel->logScroll), 1);
  gtk_container_add(GTK_CONTAINER(panel->logScroll), panel->log);
  gtk_box_pack_start(GTK_BOX(panel->box), panel->logScroll, TRUE, TRUE, 0);
  // The small dialog font throughout; the log scrolls by one of its lines.
  PangoFontDescription* font = pango_font_description_from_string(KvDlgMiniFontName());
  // The font is applied after the whole tree is built, because only widgets already inside the box
  // are reached. GTK keeps its own copy, so the description can be freed right after.
  applyFont(panel->box, font);
  pango_font_description_free(font);
  const int step = fontHeight(panel->log, KvDlgMiniFontName());
  GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(panel->logScroll));
  GtkAdjustment* h = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(panel->logScroll));
  v->step_increment = step;
  h->step_increment = step;
  return panel->box;
}

void WpShowMEAppDebugWidgets(WpDebugPanel* panel, bool show) {
  // Used for showing and hiding alike. Each widget is handled singly because the box is excluded
  // from show-all, and null ones are skipped since a hidden panel has only its box.
  if (!panel || !panel->box) return;
  GtkWidget* parts[] = {panel->table, panel->log, panel->logScroll, panel->box};
  for (GtkWidget* c : panel->controls)
    if (c) show ? gtk_widget_show(c) : gtk_widget_hide(c);
  for (GtkWidget* w : parts)
    if (w) show ? gtk_widget_show(w) : gtk_widget_hide(w);
  // The check button takes the host's current setting. If this changes the button, GTK emits
  // "toggled" and ErrorCallback writes the same setting back.
  if (GtkWidget* t = panel->controls[WP_DBG_CATCH_ERRORS])
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(t), KelGetErrorBreak());
  // The visible log starts empty after each switch, in both directions; the history in the debug
  // state is left as it is.
  if (panel->log) KvAppTextClear(panel->log);
}

// ---- the log ------------------------------------------------------------------------

void WpAddLogStr(WPX* wp, const char* text) {
  const WpDebugPanel& p = WpDebugOf(wp).panel;
  if (p.log) {
    KvAppTextAppend(p.log, text);
    KvAppTextAppend(p.log, "\n");
    GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(p.logScroll));
    // The highest valid scroll value is the upper bound less one page: 500 and 120 give 380. A log
    // shorter than a page gives a negative number, which becomes 0.
    const double end = v->upper - v->page_size;
    gtk_adjustment_set_value(v, end > 0 ? end : 0);
  }
  remoteLogNotice(wp, text);
}

void WpBuildLogStr(WPX* wp, const char* text) {
  // Unlike WpAddLogStr, this keeps the line in the history and leaves the panel's log widget
  // alone.
  keepInHistory(WpDebugOf(wp), text);
  remoteLogNotice(wp, text);
}

// ---- debug mode ---------------------------------------------------------------------

int Proceeder(WPX* wp, int mode) { return KelDebugResponse(WpDebugOf(wp).runId, mode); }

int yes_no_prompt(const char* text, const char* title) {
  KelData t = KvMakeStrData(-1, text), c = KvMakeStrData(-1, title);
  uintptr_t result = KV_NULL;
  const int status = KelCallByName("YES_NO_PROMPT@", &result, 2, t, c);
  KvFreeData(t);
  KvFreeData(c);
  // A prompt that could not be run counts as 0, the same as a refusal, so WpToggleDebugMode then
  // stays in debug mode.
  const int answer = status == 0 ? KvIntFromDataPtr(result) : 0;
  KvFreeData(result);
  return answer;
}

int WpToggleDebugMode(WPX* wp) {
  WpDebugState& d = WpDebugOf(wp);
  WpAppState& a = WpAppOf(wp);
  if (!a.debugMode) {
    // Remembers whether the document was view-only before debugging: 2 if it was, 1 if not. On
    // leaving, 2 becomes 1 and 1 becomes 0, which gives setViewOnly the earlier state back.
    d.viewOnlyValue = wp->viewOnly ? 2 : 1;
    setViewOnly(wp, 1);
    if (KelAttachDebugger()) WpShowMEAppDebugWidgets(&d.panel, true);
    d.debuggedFile = absolutePath(documentPath(wp));
    d.level = 0;
  } else {
    // A stopped run is waiting for a response, so it is told to quit before the debugger is
    // detached. If the user declines, nothing has been changed yet and 0 is returned.
    if (KelDbgGetStopStatus()) {
      if (yes_no_prompt(XLT("Exiting Debugger mode will abort macro execution. Exit anyway?"), XLT("Debugger")) == 0)
        return 0;
      Proceeder(wp, 2);
    }
    d.viewOnlyValue = d.viewOnlyValue == 2 ? 1 : 0;
    setViewOnly(wp, d.viewOnlyValue);
    KelDetachDebugger();
    WpShowMEAppDebugWidgets(&d.panel, false);
    d.debuggedFile.clear();
  }
  a.debugMode = !a.debugMode;
  if (wp->remoteClient) {
    KvJavaNotifier(wp, 613, WpPackageViewPrefsForJava(wp));
    KvJavaNotifier(wp, 643, KvMakeIntData(d.viewOnlyValue));
  }
  WpFixTitle(wp, &a.readInfo);
  WpPokeDialogs(wp, 10022);
  return 1;
}

// ---- stop messages and other files ----------------------------------------------------

void WpDebuggerTalk(WPX* wp, const void* data, size_t length) {
  // The word 10004, then a value behind its 4-byte big-endian length, as every
  // message of a task carries its value; anything shorter or longer than it says is
  // not a stop.
  int32_t word = 0;
  // Eight bytes are the least a message can have: the word and the length of its value.
  if (!data || length < 8) return;
  // The bytes are copied out because the buffer need not be aligned for an int32_t.
  std::memcpy(&word, data, sizeof word);
  if (word != KEL_DEBUG_STOP_WORD) return;
  KelData stop = KV_NULL;
  if (!KvAsyncKelMessageData(data, length, &stop)) return;
  // Five elements are read below: state, line, run id, file and macro. A shorter array is freed
  // and ignored.
  if (!KvIsArray(stop) || KvArraySize(stop) < 5) {
    KvFreeData(stop);
    return;
  }
  WpDebugState& d = WpDebugOf(wp);
  const int state = KvIntFromArray(stop, 0), line = KvIntFromArray(stop, 1);
  // Proceeder answers with this id, so it is stored before any of the later steps, and even for
  // state 0, which is otherwise ignored.
  d.runId = KvIntFromArray(stop, 2);
  // Both strings are copied into std::string before the array that holds them is freed.
  const std::string file = absolutePath(KvStrPtrFromArray(stop, 3));
  const std::string macro = KvStrPtrFromArray(stop, 4);
  KvFreeData(stop);
  if (state == 0) return;
  // The switch comes first because it updates debuggedFile on success. If it was refused or
  // failed, the comparison below fails too and no line of the wrong document is marked; the stop
  // is still logged.
  switchMacroFile(wp, file.c_str());
  if (file == d.debuggedFile) WpMarkLeftArea(wp, line - 1);
  // A new stop starts at the innermost frame, whatever level Up had reached in the last one.
  d.level = 0;
  const char* what = state == 1 || state == 4 || state == 5 ? "stopped at line"
                     : state == 2                            ? "quit at line"
                     : state == 3                            ? "cont at line"
                     : state == 6                            ? "error at line"
                                                             : "??? at ";
  const std::string text = format("%s %d in %s:%s", XLT(what), line, macro.c_str(), file.c_str());
  state == 6 ? logWithBell(wp, text) : logLine(wp, text);
}

void switchMacroFile(WPX* wp, const char* file) {
  WpDebugState& d = WpDebugOf(wp);
  WpAppState& a = WpAppOf(wp);
  // The document is replaced only while exactly one debugger is attached, and not when it already
  // shows the file; a reload would lose the cursor position for nothing.
  if (!file || !*file || KelNumDebuggers() != 1 || absolutePath(file) == d.debuggedFile) return;
  // A file that cannot be read is logged and the document stays: the user keeps
  // the task and what it shows.
  if (int status = WpCanReadFile(file)) {
    logWithBell(wp, format("Cannot show %s: %s", file, KvGetStr(status)));
    return;
  }
  std::string previous;
  const std::string previousPath = a.path;
  // WpReadMainDoc replaces the document even when it fails, so a copy in memory is taken before it
  // runs.
  const bool havePrevious = WpWriteDocBuffer(wp, &a.readInfo.file, 0, true, &previous) == 0;
  bool readOnly = false;
  if (WpLockFile(wp, &a.readInfo, file)) {
    readOnly = true;
    WpUnlockFile(wp, &a.readInfo);
  }
  // WpReadMainDoc takes the file to read from this path, so it must be set before the call.
  a.path = file;
  d.debuggedFile = absolutePath(file);
  if (int16_t status = WpReadMainDoc(wp, nullptr, nullptr, readOnly)) {
    logWithBell(wp, format("Cannot show %s: %s", file, KvGetStr(status)));
    // The path and debuggedFile go back before the copy is read, so that the restored document
    // carries its own name and marks match it again.
    a.path = previousPath;
    d.debuggedFile = absolutePath(previousPath);
    if (havePrevious) WpReadMainDoc(wp, previous.c_str(), nullptr, true);
  }
  // In debug mode the document stays view-only whichever file it shows.
  setViewOnly(wp, 1);
  a.title.clear();
  WpFixTitle(wp, &a.readInfo);
}

void WpMarkLeftArea(WPX* wp, int n) {
  // The paragraph number counts from 0. A negative number, or one for which no paragraph bead is
  // found, leaves the selection untouched.
  const int para = n >= 0 ? EdGetNthParaBead(wp, n) : 0;
  if (!para) return;
  const int first = WpFindFirstBeadOfPara(wp, para);
  if (!first) return;
  // The cursor is erased while the selection still says where it was drawn; changing the selection
  // first would leave the old image behind.
  DsUnPaintCursor(wp);
  wp->selStart = wp->selEnd = {first, 0};
  // A line with text gets its first character selected as the mark, while an empty one gets just
  // the cursor at its start.
  if (WpClassOf(wp, first) == ED_TEXT && *EdBeadText(static_cast<EdTextBead*>(wp->beads[first])))
    wp->selEnd = {first, 1};
  if (wp->display) DsScrollToLocation(wp, wp->selStart);
  DsDrawCursor(wp);
}

void wpWordMarked(WPX* wp, std::string* out) {
  WpRange word{};
  // The word is looked up at the start of the selection, and the selection is then set to it, so
  // the user sees what Print or Run acts on.
  EdGetRangeOfWord(wp, wp->selStart, false, false, true, &word);
  DsUnPaintCursor(wp);
  wp->selStart = word.start;
  wp->selEnd = word.end;
  DsDrawCursor(wp);
  std::string text = edGetRawText(wp, word, false, false);
  // White space at both ends is dropped, so " count" gives "count". A range of nothing but white
  // space gives an empty string, which usableWord refuses.
  const size_t from = text.find_first_not_of(" \t\r\n");
  const size_t to = text.find_last_not_of(" \t\r\n");
  *out = from == std::string::npos ? std::string() : text.substr(from, to - from + 1);
}

void WpDeleteErrLines(WPX* wp) {
  // Error lines are not the user's edits, so removing them must not change whether the document
  // counts as modified.
  const bool modified = wp->modified;
  // Going down from the last bead, a deletion does not disturb the lower numbers still to be
  // visited. Bead 0 is not looked at.
  for (int b = wp->numBeads - 1; b > 0; --b) {
    if (WpClassOf(wp, b) != ED_ERROR) continue;
    // The formatter is told while the bead still exists under this number.
    FmBeadsChanged(wp, b, b);
    edDeleteBead(wp, b);
  }
  wp->modified = modified;
  WpDebugOf(wp).errorLines = false;
}

void wpPrintBeadClass(WPX* wp, int bead) {
  if (bead >= 0 && bead < wp->numBeads) std::printf("class=%d\n", WpClassOf(wp, bead));
}

// Compile errors are shown as error lines in the document; going from one to the next
// is the editor's own cursor movement.
void WpGotoNextError() {}
void WpGotoPrevError() {}

// ---- the buttons ----------------------------------------------------------------------

void BreakCallback(GtkWidget*, void* wpx) {
  WPX* wp = instanceOf(wpx);
  const int line = WpParaNumberOfCursor(wp) + 1;
  const std::string path = documentPath(wp);
  if (KelSetBreakPoint(path.c_str(), line, KV_NULL))
    logLine(wp, format("*break at line %d in %s", line, path.c_str()));
  else
    logWithBell(wp, format("*could not break at line %d in %s", line, path.c_str()));
}

void ClearCallback(GtkWidget*, void* wpx) {
  WPX* wp = instanceOf(wpx);
  const int line = WpParaNumberOfCursor(wp) + 1;
  const std::string path = documentPath(wp);
  if (KelClrBreakPoint(path.c_str(), line))
    logLine(wp, format("*clear break at line %d in %s", line, path.c_str()));
  else
    logWithBell(wp, format("no breakpoint at line %d in %s to clear", line, path.c_str()));
}

void ClrallCallback(GtkWidget*, void* wpx) {
  WPX* wp = instanceOf(wpx);
  logLine(wp, format("*clear all breakpoints"));
  KelClrAllBreaks();
}

void ContCallback(GtkWidget*, void* wpx) {
  WPX* wp = instanceOf(wpx);
  logLine(wp, format("*continuing..."));
  // The response modes used here are 2 to quit, 3 to continue, 4 for Step and 5 for Next.
  Proceeder(wp, 3);
}

void StepCallback(GtkWidget*, void* wpx) { Proceeder(instanceOf(wpx), 4); }
void NextCallback(GtkWidget*, void* wpx) { Proceeder(instanceOf(wpx), 5); }
void QuitCallback(GtkWidget*, void* wpx) { Proceeder(instanceOf(wpx), 2); }

void ErrorCallback(GtkWidget* widget, void* wpx) {
  // Called for its effect alone, making the instance's task current before the setting is changed.
  instanceOf(wpx);
  // A call by name passes no widget, so there is no button state to read and the setting stays.
  if (widget) KelSetErrorBreak(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)));
}

void UpCallback(GtkWidget*, void* wpx) {
  WPX* wp = instanceOf(wpx);
  WpDebugState& d = WpDebugOf(wp);
  std::string macro, file;
  int line = 0;
  // The next outer frame is asked for before the level changes, so a failed Up leaves the level on
  // a frame that exists.
  if (KelWhereBreak(&macro, &line, &file, d.level + 1)) {
    ++d.level;
    logLine(wp, format("up to %s: %d in %s", macro.c_str(), line, file.c_str()));
    switchMacroFile(wp, file.c_str());
  } else {
    logWithBell(wp, format("Cannot go up, already at top"));
  }
  // Marking follows the switch, since only a line in the file now shown can be marked.
  markFrameLine(wp, file, line);
}

void DownCallback(GtkWidget*, void* wpx) {
  WPX* wp = instanceOf(wpx);
  WpDebugState& d = WpDebugOf(wp);
  // Level 0 is the frame the run stopped in; nothing lies below it, and the level must not turn
  // negative.
  if (d.level == 0) {
    logWithBell(wp, format("Cannot go down, already at bottom"));
    return;
  }
  --d.level;
  std::string macro, file;
  int line = 0;
  if (KelWhereBreak(&macro, &line, &file, d.level)) {
    logLine(wp, format("down to %s: %d in %s", macro.c_str(), line, file.c_str()));
    switchMacroFile(wp, file.c_str());
  } else {
    logWithBell(wp, format("Cannot locate stack info"));
  }
  markFrameLine(wp, file, line);
}

void WhereCallback(GtkWidget*, void* wpx) {
  WPX* wp = instanceOf(wpx);
  std::string macro, file, lastFile;
  int line = 0, lastLine = 0;
  for (int level = 0; level < kMaxLevels && KelWhereBreak(&macro, &line, &file, level); ++level) {
    logLine(wp, format("%s: %d in %s", macro.c_str(), line, file.c_str()));
    lastFile = file;
    lastLine = line;
  }
  // After the loop these name the outermost frame reached. It is marked only if it lies in the
  // file already shown; neither the document nor the selected level changes.
  markFrameLine(wp, lastFile, lastLine);
}

void PrintCallback(GtkWidget*, void* wpx) {
  WPX* wp = instanceOf(wpx);
  std::string word;
  wpWordMarked(wp, &word);
  // The name is looked up in capitals, so the case used in the macro's text does not matter here.
  word = upper(word);
  if (!usableWord(word)) {
    logLine(wp, format("Nothing selected to print."));
    return;
  }
  WpDebugState& d = WpDebugOf(wp);
  std::string macro;
  // Only the macro's name is wanted, for the messages; the level is the one Up and Down have
  // selected.
  KelWhereBreak(&macro, nullptr, nullptr, d.level);
  // The variable's name, then its index text ("[2][1]", ".FIELD").
  const size_t cut = word.find_first_of(".[");
  // TABLE[2][1] splits into TABLE and [2][1]. Without a dot or bracket, cut is npos, the whole
  // word is the name and the index is empty.
  const std::string name = word.substr(0, cut);
  const std::string index = cut == std::string::npos ? std::string() : word.substr(cut);
  KelData value = KV_NULL, formats = KV_NULL;
  if (!KelFetchVar(name.c_str(), d.level, &value, &formats)) {
    logLine(wp, format("No variable '%s' in macro %s", name.c_str(), macro.c_str()));
    return;
  }
  if (!index.empty())
    logLine(wp, format("*print %s(%s) in %s", name.c_str(), index.c_str(), macro.c_str()));
  else
    logLine(wp, format("*print %s in %s", name.c_str(), macro.c_str()));
  // Counts just the brackets at the very front, which are skipped in the text passed on: [2][1]
  // gives depth 1 and the text 2][1], while .FIELD gives 0 and stays whole.
  int depth = 0;
  while (depth < int(index.size()) && index[size_t(depth)] == '[') ++depth;
  KelData lines = KelArrayThatDescribesDatum(name.c_str(), value, index.c_str() + depth, depth, formats);
  // The lines are logged one by one, so each takes an entry of its own in the history.
  for (int i = 0; i < KvArraySize(lines); ++i) logLine(wp, KvStrPtrFromArray(lines, i));
  KvTaskFreeKelData(wp->task, lines);
}

void RunCallback(GtkWidget*, void* wpx) {
  WPX* wp = instanceOf(wpx);
  std::string word;
  wpWordMarked(wp, &word);
  word = upper(word);
  if (!usableWord(word)) {
    logLine(wp, format("Nothing selected to run."));
    return;
  }
  logLine(wp, format("*run %s", word.c_str()));
  // RUN@ receives a single string, for example "1 MYMACRO".
  const std::string argument = "1 " + word;
  KelData arg = KvMakeStrData(int(argument.size()), argument.c_str());
  KelbNewTask("RUN@", arg);
  KvFreeData(arg);
  // The instance's task is made current again once the new task has been started.
  VfyContext(wp->task);
}

void HelpCallback(GtkWidget*, void* wpx) {
  WPX* wp = instanceOf(wpx);
  KelData arg = KvMakeStrData(-1, "me_debug");
  KelbNewTask("HELP_FROM_C$", arg);
  KvFreeData(arg);
  VfyContext(wp->task);
}

// ---- commands by name -----------------------------------------------------------------

bool WpDebugCommand(WPX* wp, const char* command) {
  // Names match without regard to case, so CLEARALL finds clearAll, and are not translated. Catch
  // Errors has no entry, because its action reads the state of a widget and none is passed here.
  struct Command {
    const char* name;
    WpDebugCallback action;
  };
  static const Command kCommands[] = {
      {"break", BreakCallback}, {"clear", ClearCallback}, {"clearAll", ClrallCallback}, {"cont", ContCallback},
      {"down", DownCallback},   {"help", HelpCallback},   {"next", NextCallback},       {"print", PrintCallback},
      {"quit", QuitCallback},   {"run", RunCallback},     {"step", StepCallback},       {"up", UpCallback},
      {"where", WhereCallback}};
  for (const Command& c : kCommands)
    if (command && strcasecmp(c.name, command) == 0) {
      c.action(nullptr, wp);
      return true;
    }
  return false;
}

void WpJavaDebuggerButtonPress(WPX* wp, const char* label) {
  if (!label) return;
  // Stops before Catch Errors, which does nothing without a widget; a remote client sets that
  // through remoteErrorBreak. Labels are compared in their translated form and exactly, so the
  // client must send the text as the panel would show it.
  for (int i = 0; i < WP_DBG_CATCH_ERRORS; ++i)
    if (std::strcmp(label, XLT2("Debugger button", WpDebugButtonLabels[i])) == 0) {
      kActions[i](nullptr, wp);
      return;
    }
}

