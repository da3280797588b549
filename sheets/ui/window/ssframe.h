// The document window on the display: its frame (menu bar, 28-pixel tab bar, work
// area with the scroll bars, the corner with the zoom button, the status line), the
// text and file references dropped onto its work area, and the task's event loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ssx.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkDragContext GdkDragContext;
typedef struct _GtkSelectionData GtkSelectionData;

// The widgets of a context's first window.
struct SSFrame {
  GtkWidget *shell = nullptr, *menuBar = nullptr, *tabBar = nullptr, *work = nullptr;
  GtkWidget *vscroll = nullptr, *hscroll = nullptr, *corner = nullptr, *zoom = nullptr, *status = nullptr;
  int window = 0;  // host window number
};
// The context's frame, null before mkwindow.
SSFrame* ssFrame(const SSX* ctx);

// Makes the task's first window on the display: the place and size of profile code
// 5368 (x, y, width and height in mils) fitted to the screen, the title of the
// document. 1, or 0 when there is no display.
int mkwindow(SSX* ctx, int state, const char* path, int notShownLocally);
// Closes the window (with the task).
void SSRemoveWindow(SSX* ctx);
// Adapts the current window to its new size: the configure event's, else the work
// area's own; the size is kept in mils, the grid laid out again and redrawn. 1.
struct KvXEvent;
int SSRedefWindow(SSX* ctx, const KvXEvent* configure);
// Whether the last SSRedefWindow changed the window's size.
bool ssWindowSizeChanged(const SSX* ctx);
// A notice of the window system (message kind 204: int32 kind, host window number,
// then the kind's data): kind 3 the work area was re-framed (width and height in
// words 5 and 6), kind 5 a file was dropped (the dropped-file message), which is
// linked into the sheet as an object at the cursor. Other kinds are returned
// unchanged; the handled ones give 0.
int SSSysEvent(SSX* ctx, const void* notice, size_t length, void* unused);
// Sets the window's title and icon title again.
void UpdateWinTitle(SSX* ctx, int w, int flag);

// A drop onto the work area: the first line of 8-bit data; a string (info 1) enters
// the cell under the point, a file reference (info 2) goes to the task's queue.
void ss_drag_data_received(GtkWidget* widget, GdkDragContext* drag, int x, int y, GtkSelectionData* data,
                           unsigned info, unsigned time, SSX* ctx);
void ssDropString(SSX* ctx, const char* text, int x, int y);
void ssDropFile(SSX* ctx, const char* reference, int x, int y);

// One turn of the event loop: takes messages until the display is to be updated or
// the task stops. ssMainLoop is the tidy-up after each turn.
int SSUImain(SSX* ctx, void* unused);
void ssMainLoop(SSX* ctx);
// Runs the loop until the stop flag is set (the window closed).
void ssRunEventLoop(SSX* ctx);
// An exposure or re-framing of the window taken while a host dialog waits (the
// host's wait-repaint handler, the context as data): handled as the loop does, and
// the window brought up to date at once.
void ssRepaintWhileWaiting(void* ctx, const KvXEvent* event);
