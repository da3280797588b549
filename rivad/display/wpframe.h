// The frame of a Dedir document window: the shell with the menu bar, the rulers
// above and left of the work area (the drawing area the display draws into), the
// scroll bars, the corner with the zoom button, the status line and, in the macro
// editor, the debugger panel; and what text or a file dropped on the work area does.
#pragma once

#include <cstdint>

#include "kvmenubar.h"
#include "wpdoc.h"

typedef struct _GdkDrawable GdkWindow;
typedef struct _GtkWidget GtkWidget;
typedef struct _GdkDragContext GdkDragContext;
typedef struct _GtkSelectionData GtkSelectionData;
struct TmWindowState;
struct KvWidget;

// The widgets of an instance's frame; a part the frame has not (yet) got is null.
struct WpFrameWidgets {
  GtkWidget* shell = nullptr;
  GtkWidget* menuBar = nullptr;
  GtkWidget* work = nullptr;
  GtkWidget* status = nullptr;
  GtkWidget* hScroll = nullptr;
  GtkWidget* vScroll = nullptr;
  GtkWidget* corner = nullptr;
  GtkWidget* zoomButton = nullptr;
  GtkWidget* debugPanel = nullptr;
  KvWidget* hRuler = nullptr;
  KvWidget* vRuler = nullptr;
  bool batch = false;  // built for no local display: nothing is shown
};
// The frame of the instance, or null.
WpFrameWidgets* WpFrameOf(WPX* wp);
// The instance whose window was made current last, or null.
WPX* WpCurrentFrameInstance();

// The host's frame constructor: builds the frame for the request (sizes in mils)
// and shows it unless the request asks for no local display; 0. A request without
// a window number builds nothing.
int wpCreateAppFrameWindow(void* wpx, TmWindowState* state);
// Packs the frame's widgets into the shell and shows them (none in a batch run).
void KvRealizeWPAppWidgets(GtkWidget* shell, WPX* wp);
// Destroys the scroll bars, the status area, the corner, the rulers and the work
// area.
void KvWPDestroyWPAppWidgets(GtkWidget* shell, WPX* wp);
// The menus' command status the shell asks (KvWPCmdStatus, set by the module's
// menus when it has them).
extern KvCmdStatusCallback WpFrameCmdStatusHook;
// The X window of the work area, or none.
GdkWindow* getDrawableFromWPWorkWindow(WPX* wp);
// The work area's allocated size in pixels, or 0 and 0.
void getSizeFromWPWorkWindow(WPX* wp, int* width, int* height);

// The rulers: made once with the frame; shown and hidden by the ruler built-ins,
// each change readjusting the zoom.
void RuveCreateWpRuler(WPX* wp);
void RuveAddWpRuler(WPX* wp);
void RuveRemoveWpRuler(WPX* wp);
KvWidget* KvCreateWPHRuler(GtkWidget* parent);
KvWidget* KvCreateWPVRuler(GtkWidget* parent);
// The rulers' state, where the task links it: reset before the frame makes its
// rulers, and told of the ruler widgets (kind 45 or 46; null when the frame takes
// them down).
extern void (*WpRulerInitializeHook)(WPX* wp);
extern void (*WpFrameRulerHook)(WPX* wp, int kind, GtkWidget* ruler);

// Drops on the work area: "STRING" (info 1) is text typed in at the cursor, and
// "text/plain" (info 2) a file name the task's file-drop macro gets. Only 8-bit
// data is taken, up to its length; trailing carriage returns, line feeds and NULs
// are dropped, and an empty drop is ignored.
void wp_drag_data_received(GtkWidget* widget, GdkDragContext* context, int x, int y, GtkSelectionData* data,
                           unsigned info, unsigned time, void* wpx);
// The same for drop data already taken from the toolkit.
void WpDropData(WPX* wp, const unsigned char* data, int length, int format, unsigned info);
// Inserts the text at the cursor as one undo step "Drop text"; a document only
// viewed rings the bell instead.
void wpDropString(WPX* wp, const char* text);
// Sends the task its drop event with the file name (a leading "file:" removed). A
// name longer than WP_DROP_NAME_MAX is refused with a message; 0 when sent.
constexpr int WP_DROP_NAME_MAX = 1025;
int wpDropFile(WPX* wp, const char* name);
// The macro editor's debugger panel, made by the debugger where it is linked (the
// module); without it the frame has none.
extern GtkWidget* (*WpDebugPanelHook)(WPX* wp);
