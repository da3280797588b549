// The host's windows over the toolkit: opening the display, top-level shells, and
// the X events of a window's work area sent to the task that owns it as messages of
// kind 200 (KvXEvent). While the display is open the tasks wait for messages in the
// toolkit's loop, so that events keep arriving while a task waits.
#pragma once

#include <cstddef>
#include <cstdint>

typedef struct _GtkWidget GtkWidget;

// The event record of a kind-200 message: int32 fields, the kinds numbered as the
// toolkit's first releases did (2 expose, 3 motion, 4 button press, 5 the second press
// of a double click, 7 button release, 8 key press, 10 and 11 the pointer entering and
// leaving, 22 configure, 13 the exposure after a copy-scroll). Wheel scrolls are
// button 4 (up) and 5 (down) presses; an exposure's button is the number of
// exposures still to follow. The time is the server's, in milliseconds.
enum : int32_t {
  KV_EV_DELETE = 0, KV_EV_EXPOSE = 2, KV_EV_MOTION = 3, KV_EV_BUTTON_PRESS = 4, KV_EV_DOUBLE_PRESS = 5,
  KV_EV_BUTTON_RELEASE = 7, KV_EV_KEY_PRESS = 8, KV_EV_KEY_RELEASE = 9, KV_EV_ENTER = 10, KV_EV_LEAVE = 11,
  KV_EV_GRAPHICS_EXPOSE = 13, KV_EV_CONFIGURE = 22,
};
constexpr int32_t KV_MES_XEVENT = 200;
struct KvXEvent {
  int32_t type;
  int32_t window;      // the host window number
  int32_t x, y, width, height;
  int32_t button, state, keyval;
  uint32_t time;
};
// The event loops' clock: the time of day, or the milliseconds a test set (0 goes
// back to the real time); the milliseconds from earlier to later.
struct timeval;
void KvGetTimeOfDay(timeval* now);
void KvSetTimeOfDayMs(int64_t ms);
int64_t KvSubtractTime(const timeval* later, const timeval* earlier);
// A system event (message kind 204) of kind 3: the work area was re-framed; words 5
// and 6 are its new width and height in pixels.
constexpr int32_t KV_MES_SYSEVENT = 204;
void KvSendReFramed(int task, int width, int height);
// The toolkit's double-click interval in milliseconds.
int DoubleMillisec();

// Opens the display once; 1 when there is one. The queue's wait runs the toolkit
// from then on.
int KvDisplayOpen();
// Starts reading the system's font configuration in the background, so that the
// first window's labels find it read; for a task about to open the display.
void KvStartFontConfiguration();
bool KvDisplayIsOpen();

// A top-level shell with the title and class name, not yet shown.
GtkWidget* KVtAppCreateShell(const char* title, const char* className);
// Sends the work area's X events to the task as messages of kind 200, with the host
// window number; a deleted shell sends a KV_EV_DELETE event.
void KvSetWorkAreaEvents(GtkWidget* work, GtkWidget* shell, int task, int window);
// The work area's motions with a button held go to its task before the toolkit sees
// them (no other handler of the work area's motions runs then); outside a grab only.
void KvTakeWorkAreaDragMotions(GtkWidget* work);
// The work area of the running task's host window of that number (the one given to
// KvSetWorkAreaEvents), null when the task has none of that number.
GtkWidget* WidgetOfWindow(int window);
// Runs the toolkit until its pending events are handled.
void KvSyncDisplay();
// Takes out of the task's queue the exposures of its host window that lie inside
// the width and height from the corner: called before the task draws that whole
// area, they were sent before the server saw the drawing, which covers them. The
// number taken out.
size_t KvDropCoveredExposes(int task, int window, int width, int height);
// While a host dialog waits, the dialog's loop runs on top of the task that asked, so
// no task's own loop takes its messages: a task's handler given here gets its windows'
// exposures and re-framings (kind-200 events of types 2 and 22) meanwhile, as its loop
// would, with the task made current. A null handler forgets the task's.
using KvWaitRepaint = void (*)(void* data, const KvXEvent* event);
void KvSetWaitRepaint(int task, KvWaitRepaint repaint, void* data);
// Hands the exposures and re-framings queued for the tasks with a handler to it.
void KvRepaintWhileWaiting();

// Pointers by name, on the toolkit's cursor font: "top side", "bottom side", "right
// side", "left side", "cross", "left ptr", "cross hair", "fleur", "top left", "bottom
// left", "top right", "left right ", "bottom right", "up down", "hand2". Each name is
// bound once per process; null for a name not known.
typedef struct _GdkCursor GdkCursor;
GdkCursor* ZXmBindCursor(const char* name);
// The host's pointer for placing a chart.
GdkCursor* KvChartCursor();
// The widget's pointer; null restores the default one. Nothing before the widget has
// its window.
void KVDefineAppCursor(GtkWidget* widget, GdkCursor* cursor);

// A document window asked for by an editor task: the window-state record the task
// fills (sizes in mils) and keeps while the window lives. The host numbers the
// window and calls the record's frame constructor, which builds the shell and the
// work area and puts them, with the work area's size in pixels, into the record.
constexpr uint8_t TM_ZOOM_BUTTON = 1u << 3;
struct TmWindowState {
  uint8_t flags;       // bit 0 always set; TM_ZOOM_BUTTON: the frame has a zoom button
  uint8_t viewFlags;   // bit 6: rulers shown
  uint8_t stateFlags;  // bit 0: not shown locally; bit 1 always set
  int32_t x, y, widthMils, heightMils;
  int32_t minWidthMils, minHeightMils, maxWidthMils, maxHeightMils;
  uint32_t eventMask;
  int32_t windowKind, instanceKind;
  const char* title;
  const char* iconName;
  int32_t taskWord;
  void* data;  // the editor's instance
  int (*frame)(void* data, TmWindowState* state);
  // Set by the host and the frame constructor.
  int32_t window;
  GtkWidget* shell;
  GtkWidget* work;
  int32_t widthPixels, heightPixels;
  // The window's scale against the document in thousandths, 1000 and 1000 as the
  // frame makes it.
  int32_t scaleX, scaleY;
};
// Opens the display, numbers the window and builds it through the frame
// constructor; 0 with the window and work-area handles, else a non-zero code (1:
// no display, or the constructor's failure).
int TmCreate(int32_t* window, int32_t* workWindow, TmWindowState* state);
// The record of a window handle, or null.
TmWindowState* TmWindowOf(int32_t window);
// The title of a window's shell and the name its icon shows.
void TmNewTitle(int32_t window, const char* title, const char* icon);
// Takes a window down.
void TmDestroy(int32_t window);

// A scroll bar of a task's window was moved: the record is {scrolling type, 0,
// value}, the type 2 a jump to the value, 3 and 4 a step forward and back, 5 and 6 a
// page forward and back. The task gets a scroll event (kind 205): four int32, the
// horizontal reason, the vertical reason, the horizontal value, the vertical value;
// reasons 1 step forward, 2 step back, 3 page forward, 4 page back, 5 jump, 0 none.
constexpr int32_t KV_MES_SCROLL = 205;
void VScrollBarHasBeenMoved(int task, const int32_t* record);
void HScrollBarHasBeenMoved(int task, const int32_t* record);
