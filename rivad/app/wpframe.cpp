/*
 * Builds the GTK window of a document and afterwards answers questions about its work area.
 * wpCreateAppFrameWindow sets the drawing area and the vertical scroll bar side by side above the
 * horizontal one, connects their callbacks with the WPX as data, and stores the widgets in both
 * the host's TmWindowState and the document's DsDisplay. The two look-up functions read the work
 * widget from that DsDisplay, so they answer null or zero sizes until it is set. Later size
 * changes go from the configure handler to the document's task.
 */
#include "wpframe.h"

#include <gtk/gtk.h>

#include "dsmain.h"
#include "dswindow.h"
#include "kvmenubar.h"
#include "kvwindow.h"
#include "xlt.h"

namespace {

constexpr int kScrollBarPixels = 16;

// Integer division drops the fraction: 8500 mils give 637500 / 1000 = 637 pixels.
int pixelsOf(int mils) { return mils * 75 / 1000; }

gboolean noExpose(GtkWidget* widget, GdkEvent* event, gpointer wp) {
  DsNoExposeCallback(widget, event, static_cast<WPX*>(wp));
  return FALSE;
}

// A new size of the work area reaches the task as a re-framing system event.
gboolean reFramed(GtkWidget*, GdkEventConfigure* event, gpointer wpx) {
  auto* wp = static_cast<WPX*>(wpx);
  const DsDisplay* d = DsStateOf(wp);
  // GTK also sends configure events for plain moves; comparing with the size the display holds
  // keeps those from re-framing the document.
  if (d && (event->width != d->winWidth || event->height != d->winHeight))
    KvSendReFramed(wp->task, event->width, event->height);
  return FALSE;
}

}  // namespace

// Read while a frame is being built, so setting it later affects only frames created after that.
KvCmdStatusCallback WpFrameCmdStatusHook = nullptr;

int wpCreateAppFrameWindow(void* wpx, TmWindowState* state) {
  auto* wp = static_cast<WPX*>(wpx);
  DsDisplay* d = DsState(wp);
  const char* title = state->title && *state->title ? state->title : XLT("nameless");
  const int width = pixelsOf(state->widthMils), height = pixelsOf(state->heightMils);
  if (!state->window) return 0;
  GtkWidget* shell = KVtAppCreateShell(title, "Dedir");
  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(shell), box);
  if (WpFrameCmdStatusHook) KvSetShellCmdStatus(shell, wp->task, wp, WpFrameCmdStatusHook);
  // Bit 0 of stateFlags asks for no local display: the menu bar is left out here, and further down
  // the widgets are realized but not shown.
  if (!(state->stateFlags & 1)) CreateOrChangeMenuBar(shell);
  GtkWidget* middle = gtk_hbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), middle, TRUE, TRUE, 0);
  GtkWidget* work = gtk_drawing_area_new();
  gtk_widget_set_name(work, "work");
  gtk_widget_set_size_request(work, width, height);
  // Without GTK's double buffering, drawing goes straight to the work window rather than through
  // an off-screen copy made for the expose event.
  gtk_widget_set_double_buffered(work, FALSE);
  // A drawing area does not accept the keyboard focus by default; gtk_widget_grab_focus below
  // needs this flag.
  GTK_WIDGET_SET_FLAGS(work, GTK_CAN_FOCUS);
  gtk_box_pack_start(GTK_BOX(middle), work, TRUE, TRUE, 0);
  GtkWidget* vscroll = gtk_vscrollbar_new(nullptr);
  gtk_widget_set_name(vscroll, "vscroll");
  gtk_widget_set_size_request(vscroll, kScrollBarPixels, -1);
  gtk_box_pack_start(GTK_BOX(middle), vscroll, FALSE, FALSE, 0);
  GtkWidget* hscroll = gtk_hscrollbar_new(nullptr);
  gtk_widget_set_name(hscroll, "hscroll");
  gtk_widget_set_size_request(hscroll, -1, kScrollBarPixels);
  gtk_box_pack_start(GTK_BOX(box), hscroll, FALSE, FALSE, 0);
  g_signal_connect(work, "no-expose-event", G_CALLBACK(noExpose), wp);
  g_signal_connect(work, "configure-event", G_CALLBACK(reFramed), wp);
  KvSetWorkAreaEvents(work, shell, wp->task, state->window);
  DsVScrollGtkSetCallback(vscroll, wp);
  DsHScrollGtkSetCallback(hscroll, wp);
  gtk_window_move(GTK_WINDOW(shell), pixelsOf(state->x), pixelsOf(state->y));
  state->shell = shell;
  state->work = work;
  state->widthPixels = width;
  state->heightPixels = height;
  // Filled in before the widgets are realized or shown, so callbacks running from then on find the
  // work widget and the scroll bars.
  d->workWidget = work;
  d->vScrollBar = vscroll;
  d->hScrollBar = hscroll;
  if (state->stateFlags & 1) {
    // Realizing creates the windows without mapping them, so getDrawableFromWPWorkWindow has a
    // drawable to give even when nothing appears on screen.
    gtk_widget_realize(shell);
    gtk_widget_realize(work);
  } else {
    gtk_widget_show_all(shell);
    gtk_widget_grab_focus(work);
  }
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return 0;
}

GdkWindow* getDrawableFromWPWorkWindow(WPX* wp) {
  const DsDisplay* d = DsStateOf(wp);
  // A widget's window stays null until it is realized, so callers must expect null even when the
  // work widget exists.
  return d && d->workWidget ? d->workWidget->window : nullptr;
}

void getSizeFromWPWorkWindow(WPX* wp, int* width, int* height) {
  const DsDisplay* d = DsStateOf(wp);
  *width = *height = 0;
  if (!d || !d->workWidget) return;
  *width = d->workWidget->allocation.width;
  *height = d->workWidget->allocation.height;
}
