#include "wpframe.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "dsmain.h"
#include "dswindow.h"
#include "kvactive.h"
#include "kvappframe.h"
#include "kvgewidgets.h"
#include "kvjava.h"
#include "kvmenubar.h"
#include "kvmessagebox.h"
#include "kvmsgq.h"
#include "kvrecord.h"
#include "kvruler.h"
#include "kvsched.h"
#include "kvsymbols.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "kvwindow.h"
#include "kvwmprops.h"
#include "ofruntime.h"
#include "wpinsert.h"
#include "wpnotice.h"
#include "wpstatus.h"
#include "wpundo.h"
#include "xlt.h"

namespace {

constexpr int kScrollBarPixels = 16;
// The zoom button's press reaches the window's task as this message.
constexpr int32_t kMesZoom = 105;

std::map<const WPX*, WpFrameWidgets>& frames() {
  static std::map<const WPX*, WpFrameWidgets> table;
  return table;
}

WPX* gCurrent = nullptr;

int pixelsOf(int mils) { return mils * 75 / 1000; }

// A numbered profile entry: the host's number, else the stand-alone profile's line.
int profileNumber(int code) {
  if (const int v = UPnumVal(code)) return v;
  const char* text = UPbyName(std::to_string(code).c_str());
  return text ? std::atoi(text) : 0;
}

WPX* instanceOfShell(GtkWidget* shell) {
  return shell ? static_cast<WPX*>(g_object_get_data(G_OBJECT(shell), "kv-wpx")) : nullptr;
}

gboolean noExpose(GtkWidget* widget, GdkEvent* event, gpointer wp) {
  DsNoExposeCallback(widget, event, static_cast<WPX*>(wp));
  return FALSE;
}

// A new size of the work area reaches the task as a re-framing system event.
gboolean reFramed(GtkWidget*, GdkEventConfigure* event, gpointer wpx) {
  auto* wp = static_cast<WPX*>(wpx);
  const DsDisplay* d = DsStateOf(wp);
  if (d && (event->width != d->winWidth || event->height != d->winHeight))
    KvSendReFramed(wp->task, event->width, event->height);
  return FALSE;
}

void dragReceived(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data, guint info,
                  guint time, gpointer wpx) {
  wp_drag_data_received(widget, context, x, y, data, info, time, wpx);
}

void zoomClicked(GtkButton* button, gpointer wpx) { DCZoomCallback(GTK_WIDGET(button), wpx); }

// The shell going away takes the frame's records with it.
void shellDestroyed(GtkWidget* shell, gpointer) {
  WPX* wp = instanceOfShell(shell);
  if (!wp) return;
  KvWPDestroyWPAppWidgets(shell, wp);
  frames().erase(wp);
  if (gCurrent == wp) gCurrent = nullptr;
}

// The status line of an instance shown in its frame's status area. A message of
// the program tells of work it does before the window is served again (a save):
// it is sent to the screen at once, or it would reach it only with the text that
// takes it back.
void showStatus(WPX* wp, const char* text) {
  WpFrameWidgets* f = WpFrameOf(wp);
  if (!f) return;
  XmUpdatePermStatusMessage(f->status, text);
  if (WpUiNotesOf(wp).tempStatusMsg && f->status && f->status->window)
    gdk_display_flush(gdk_drawable_get_display(f->status->window));
}

// A status text the client shows goes out at once, not with the next batch.
void statusNotice(WPX* wp, int number, KelData value) {
  KvJavaUnQueuedNotifier(wp, number, value);
  KvJavaWriteSomeStuff(wp);
}

// What the user types in a window reaches the host's macro recorder; a command
// (a paste) is recorded as the statement the module's symbol of its number names
// (the block's start asked here, so that a frame links none of the built-ins).
void recordStep(int code, int value) {
  if (code != KEL_REC_STATEMENT) {
    KelRecord(code, value);
  } else if (const char* name = KelSymbolName(KelGetModuleStartInd("wp_syms") + value)) {
    KelRecord(code, name);
  }
}

const bool gStatusShown = (WpStatusAreaHook = showStatus, WpStatusNoticeHook = statusNotice,
                           WpKelRecordHook = recordStep, true);

// What the work area offers for the PRIMARY and the CLIPBOARD selections.
GtkTargetEntry target(const char* name) { return GtkTargetEntry{const_cast<gchar*>(name), 0, 0}; }
void offerSelectionTargets(GtkWidget* work) {
  static GtkTargetEntry primary[] = {
      target("LENGTH"),         target("_KV_WP_FILE"),        target("_KV_GR_FILE"),
      target("_KV_GRGR_FILE"),  target("_KV_SS_FILE"),        target("_KV_SS_INSET_FILE"),
      target("_KV_EQN_FILE"),   target("_KV_KEL_DATA"),       target("_KV_QUERY_DATA"),
      target("_KV_KEL_TABLE"),  target("_KV_INSET"),          target("KV_PRIMARY_XFER"),
      target("KV_CLIPBOARD_XFER"), target("INCR"),            target("TIMESTAMP"),
      target("MULTIPLE"),       target("CLIPBOARD"),          target("PRIMARY"),
      target("_KV_BUILDER_OBJECT"), target("_KV_GR_PAGE_FILE"), target("STRING"),
  };
  static GtkTargetEntry clipboard[] = {target("STRING"), target("TEXT"), target("COMPOUND_TEXT")};
  static const GdkAtom clipboardAtom = gdk_atom_intern("CLIPBOARD", FALSE);
  gtk_selection_add_targets(work, GDK_SELECTION_PRIMARY, primary, G_N_ELEMENTS(primary));
  gtk_selection_add_targets(work, clipboardAtom, clipboard, G_N_ELEMENTS(clipboard));
}

// A ruler record of the kind with the host's ruler of that kind, made for the
// parent shell's instance.
KvWidget* createRuler(GtkWidget* parent, int kind) {
  KvWidget* r = CrtWidget(kind, parent, "");
  AddToWindowList(r);
  if (kind == KV_WIDGET_HRULER) {
    r->widget = gtk_apphruler_new();
    gtk_apphruler_show_cursor_pos(r->widget, 1);
  } else {
    r->widget = gtk_appvruler_new();
  }
  if (WPX* wp = instanceOfShell(parent); wp && WpFrameRulerHook) WpFrameRulerHook(wp, kind, r->widget);
  return r;
}

void setRulerShown(KvWidget* r, bool shown) {
  if (!r) return;
  if (shown)
    r->flags |= KV_WIDGET_SHOWN;
  else
    r->flags &= uint8_t(~KV_WIDGET_SHOWN);
}

// The busy pointer over the frame of the task that is working.
void busyOverCallingTasksFrame() {
  auto* wp = static_cast<WPX*>(KvGetTaskWPXData(THIMpid()));
  const DsDisplay* d = wp ? wp->display : nullptr;
  if (d && d->windowState && d->windowState->shell) KvPutBusyCursor(d->windowState->shell);
}

}  // namespace

WpFrameWidgets* WpFrameOf(WPX* wp) {
  auto it = frames().find(wp);
  return it == frames().end() ? nullptr : &it->second;
}

WPX* WpCurrentFrameInstance() { return gCurrent; }

KvCmdStatusCallback WpFrameCmdStatusHook = nullptr;

int wpCreateAppFrameWindow(void* wpx, TmWindowState* state) {
  auto* wp = static_cast<WPX*>(wpx);
  DsDisplay* d = DsState(wp);
  const char* title = state->title && *state->title ? state->title : XLT2("window title", "nameless");
  // A macro being recorded learns which window its next steps go to.
  KelRecord(KEL_REC_WINDOW_TITLE, title);
  const int width = pixelsOf(state->widthMils), height = pixelsOf(state->heightMils);
  state->widthPixels = width;
  state->heightPixels = height;
  state->scaleX = state->scaleY = 1000;
  if (!state->window) return 0;
  const bool local = !(state->stateFlags & 1);
  GtkWidget* shell = KVtAppCreateShell(title, "Dedir");
  if (state->iconName && *state->iconName) gtk_window_set_icon_name(GTK_WINDOW(shell), state->iconName);
  if (state->minWidthMils > 0 || state->minHeightMils > 0) {
    GdkGeometry g{};
    g.min_width = std::max(pixelsOf(state->minWidthMils), 1);
    g.min_height = std::max(pixelsOf(state->minHeightMils), 1);
    gtk_window_set_geometry_hints(GTK_WINDOW(shell), nullptr, &g, GDK_HINT_MIN_SIZE);
  }
  gtk_window_move(GTK_WINDOW(shell), pixelsOf(state->x), pixelsOf(state->y));
  KvAllowShellResize(shell, true);
  g_object_set_data(G_OBJECT(shell), "kv-wpx", wp);
  WpFrameWidgets& f = frames()[wp];
  f = WpFrameWidgets{};
  f.shell = shell;
  f.batch = !local;
  g_signal_connect(shell, "destroy", G_CALLBACK(shellDestroyed), nullptr);
  if (local) gCurrent = wp;
  // The shell's box: the menu bar goes on its top.
  gtk_container_add(GTK_CONTAINER(shell), gtk_vbox_new(FALSE, 0));
  if (WpFrameCmdStatusHook) KvSetShellCmdStatus(shell, wp->task, wp, WpFrameCmdStatusHook);
  if (local) f.menuBar = CreateOrChangeMenuBar(shell);

  RuveCreateWpRuler(wp);
  // The rulers-shown view option comes from the profile entry of the editor mode
  // when the frame is made.
  const int rulerEntry = wp->macroEditor ? 7352 : wp->htmlMode ? 7338 : 7340;
  if (!d->helpWindow && profileNumber(rulerEntry)) d->rulersShown = true;
  const bool rulersShown = d->rulersShown || (state->viewFlags & (1u << 6));
  setRulerShown(f.hRuler, rulersShown);
  setRulerShown(f.vRuler, rulersShown);

  GtkWidget* work = gtk_drawing_area_new();
  gtk_widget_set_name(work, "work");
  gtk_widget_set_size_request(work, width, height);
  gtk_widget_set_double_buffered(work, FALSE);
  GTK_WIDGET_SET_FLAGS(work, GTK_CAN_FOCUS);
  g_signal_connect(work, "no-expose-event", G_CALLBACK(noExpose), wp);
  g_signal_connect(work, "configure-event", G_CALLBACK(reFramed), wp);
  // The work area draws no focus mark: the toolkit's repaint of the whole area on a
  // change of focus (the frame's first focus among them) would draw it all again.
  for (const char* signal : {"focus-in-event", "focus-out-event"})
    g_signal_connect(work, signal, G_CALLBACK(+[](GtkWidget*, GdkEventFocus*, gpointer) { return TRUE; }), nullptr);
  g_signal_connect(work, "drag-data-received", G_CALLBACK(dragReceived), wp);
  static GtkTargetEntry dropTypes[] = {{const_cast<gchar*>("STRING"), 0, 1},
                                       {const_cast<gchar*>("text/plain"), 0, 2}};
  gtk_drag_dest_set(work, GTK_DEST_DEFAULT_ALL, dropTypes, 2, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
  offerSelectionTargets(work);
  KvSetWorkAreaEvents(work, shell, wp->task, state->window);
  f.work = work;

  f.status = ZXmCreateStatusArea();
  gtk_widget_set_size_request(f.status, width, KV_STATUS_AREA_PIXELS);

  f.vScroll = gtk_vscrollbar_new(nullptr);
  gtk_widget_set_name(f.vScroll, "vscroll");
  gtk_widget_set_size_request(f.vScroll, kScrollBarPixels, -1);
  DsVScrollGtkSetCallback(f.vScroll, wp);
  f.hScroll = gtk_hscrollbar_new(nullptr);
  gtk_widget_set_name(f.hScroll, "hscroll");
  gtk_widget_set_size_request(f.hScroll, -1, kScrollBarPixels);
  DsHScrollGtkSetCallback(f.hScroll, wp);

  f.corner = XmCreateCorner(shell);
  if (state->flags & TM_ZOOM_BUTTON) {
    f.zoomButton = gtk_button_new();
    gtk_widget_set_name(f.zoomButton, "zoomup");
    gtk_button_set_relief(GTK_BUTTON(f.zoomButton), GTK_RELIEF_NONE);
    GTK_WIDGET_UNSET_FLAGS(f.zoomButton, GTK_CAN_FOCUS);
    if (GtkWidget* picture = KvCreatePicture("zoomdn")) gtk_container_add(GTK_CONTAINER(f.zoomButton), picture);
    gtk_widget_set_tooltip_text(f.zoomButton, XLT("Toggle Zoom"));
    gtk_box_pack_start(GTK_BOX(f.corner), f.zoomButton, TRUE, TRUE, 0);
    g_signal_connect(f.zoomButton, "clicked", G_CALLBACK(zoomClicked), wp);
  }

  d->workWidget = work;
  d->vScrollBar = f.vScroll;
  d->hScrollBar = f.hScroll;
  KvRealizeWPAppWidgets(shell, wp);
  if (local) {
    // The work area is a window of the server's own from the start, so that it is
    // mapped with the frame rather than made again and exposed after it.
    gtk_widget_realize(work);
    gdk_window_ensure_native(work->window);
    gtk_widget_show(shell);
  } else {
    gtk_widget_realize(shell);
    gtk_widget_realize(work);
  }
  state->shell = shell;
  state->work = work;
  KvSyncDisplay();
  if (local) {
    // Long work of the task (reading, converting) shows the busy pointer on its frame.
    XmHourglassService = busyOverCallingTasksFrame;
    // The document is read and laid out before the task first waits: busy until then.
    KvPutBusyCursor(shell);
    ZXmHammerStandardProperties(shell);
    KvRaiseAndFocusShell(shell);
  }
  return 0;
}

GtkWidget* (*WpDebugPanelHook)(WPX* wp) = nullptr;

void KvRealizeWPAppWidgets(GtkWidget* shell, WPX* wp) {
  WpFrameWidgets* f = WpFrameOf(wp);
  if (!f || !shell) return;
  // The shell's box, which holds the menu bar on top when there is one.
  GtkWidget* a = gtk_bin_get_child(GTK_BIN(shell));
  if (!a) {
    a = gtk_vbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(shell), a);
  }
  GtkWidget* b = gtk_hbox_new(FALSE, 0);
  GtkWidget* c = gtk_vbox_new(FALSE, 0);
  GtkWidget* dBox = gtk_vbox_new(FALSE, 0);
  GtkWidget* e = gtk_hbox_new(FALSE, 0);
  if (f->menuBar && !gtk_widget_get_parent(f->menuBar)) gtk_box_pack_start(GTK_BOX(a), f->menuBar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(a), b, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(b), c, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(b), dBox, FALSE, FALSE, 0);
  GtkWidget* hRuler = f->hRuler ? f->hRuler->widget : nullptr;
  GtkWidget* vRuler = f->vRuler ? f->vRuler->widget : nullptr;
  if (hRuler) gtk_box_pack_start(GTK_BOX(c), hRuler, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), e, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(c), f->hScroll, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dBox), f->vScroll, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(dBox), f->corner, FALSE, FALSE, 0);
  if (vRuler) gtk_box_pack_start(GTK_BOX(e), vRuler, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(e), f->work, TRUE, TRUE, 0);
  gtk_widget_grab_focus(f->work);
  // The debugger panel is the macro editor's, below the document.
  if (!f->debugPanel && WpDebugPanelHook) f->debugPanel = WpDebugPanelHook(wp);
  if (f->debugPanel) gtk_box_pack_start(GTK_BOX(a), f->debugPanel, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(a), f->status, FALSE, FALSE, 0);
  if (f->batch) return;
  for (GtkWidget* w : {a, b, c, e, dBox, f->hScroll, f->vScroll, f->corner, f->work, f->status}) gtk_widget_show(w);
  if (f->menuBar) gtk_widget_show_all(f->menuBar);
  if (f->zoomButton) gtk_widget_show_all(f->zoomButton);
  if (hRuler && (f->hRuler->flags & KV_WIDGET_SHOWN)) gtk_widget_show(hRuler);
  if (vRuler && (f->vRuler->flags & KV_WIDGET_SHOWN)) gtk_widget_show(vRuler);
}

void KvWPDestroyWPAppWidgets(GtkWidget*, WPX* wp) {
  WpFrameWidgets* f = WpFrameOf(wp);
  if (!f) return;
  for (GtkWidget** w : {&f->hScroll, &f->vScroll, &f->status, &f->corner, &f->work}) {
    KvXtDestroyWidget(*w);
    *w = nullptr;
  }
  f->zoomButton = nullptr;
  if (WpFrameRulerHook) {
    if (f->hRuler) WpFrameRulerHook(wp, KV_WIDGET_HRULER, nullptr);
    if (f->vRuler) WpFrameRulerHook(wp, KV_WIDGET_VRULER, nullptr);
  }
  KvXtDestroyWidget(f->hRuler);
  KvXtDestroyWidget(f->vRuler);
  f->hRuler = f->vRuler = nullptr;
  if (DsDisplay* d = DsStateOf(wp)) d->workWidget = d->hScrollBar = d->vScrollBar = nullptr;
}

GdkWindow* getDrawableFromWPWorkWindow(WPX* wp) {
  const DsDisplay* d = DsStateOf(wp);
  return d && d->workWidget ? d->workWidget->window : nullptr;
}

void getSizeFromWPWorkWindow(WPX* wp, int* width, int* height) {
  const DsDisplay* d = DsStateOf(wp);
  *width = *height = 0;
  if (!d || !d->workWidget) return;
  *width = d->workWidget->allocation.width;
  *height = d->workWidget->allocation.height;
}

// ---- rulers ------------------------------------------------------------------------

void RuveCreateWpRuler(WPX* wp) {
  WpFrameWidgets* f = WpFrameOf(wp);
  if (!f || f->hRuler) return;
  f->hRuler = KvCreateWPHRuler(f->shell);
  f->vRuler = KvCreateWPVRuler(f->shell);
}

void (*WpRulerInitializeHook)(WPX* wp) = nullptr;
void (*WpFrameRulerHook)(WPX* wp, int kind, GtkWidget* ruler) = nullptr;

KvWidget* KvCreateWPHRuler(GtkWidget* parent) {
  // The instance's ruler state starts afresh with the frame's rulers.
  if (WPX* wp = instanceOfShell(parent); wp && WpRulerInitializeHook) WpRulerInitializeHook(wp);
  return createRuler(parent, KV_WIDGET_HRULER);
}

KvWidget* KvCreateWPVRuler(GtkWidget* parent) { return createRuler(parent, KV_WIDGET_VRULER); }

void RuveAddWpRuler(WPX* wp) {
  RuveCreateWpRuler(wp);
  WpFrameWidgets* f = WpFrameOf(wp);
  if (!f) return;
  for (KvWidget* r : {f->hRuler, f->vRuler}) {
    if (!r || (r->flags & KV_WIDGET_SHOWN)) continue;
    if (r->widget && !f->batch) gtk_widget_show(r->widget);
    setRulerShown(r, true);
  }
  if (DsDisplay* d = DsStateOf(wp)) d->rulersShown = true;
  DsAdjustZoomFactor(wp);
}

void RuveRemoveWpRuler(WPX* wp) {
  WpFrameWidgets* f = WpFrameOf(wp);
  if (!f) return;
  for (KvWidget* r : {f->hRuler, f->vRuler}) {
    if (!r || !(r->flags & KV_WIDGET_SHOWN)) continue;
    if (r->widget) gtk_widget_hide(r->widget);
    setRulerShown(r, false);
  }
  if (DsDisplay* d = DsStateOf(wp)) d->rulersShown = false;
  DsAdjustZoomFactor(wp);
}

// ---- drops -------------------------------------------------------------------------

void WpDropData(WPX* wp, const unsigned char* data, int length, int format, unsigned info) {
  if (!wp || format != 8 || !data || length <= 0) return;
  // The data is another client's: only its length is trusted, never a terminator.
  std::string text(reinterpret_cast<const char*>(data), size_t(length));
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == '\0')) text.pop_back();
  text.resize(std::strlen(text.c_str()));
  if (text.empty()) return;
  if (info == 1) wpDropString(wp, text.c_str());
  if (info == 2) wpDropFile(wp, text.c_str());
}

void wp_drag_data_received(GtkWidget*, GdkDragContext* context, int, int, GtkSelectionData* data, unsigned info,
                           unsigned time, void* wpx) {
  auto* wp = static_cast<WPX*>(wpx);
  const bool taken = data && gtk_selection_data_get_format(data) == 8 && gtk_selection_data_get_length(data) > 0;
  if (taken)
    WpDropData(wp, gtk_selection_data_get_data(data), gtk_selection_data_get_length(data),
               gtk_selection_data_get_format(data), info);
  if (context) gtk_drag_finish(context, taken ? TRUE : FALSE, FALSE, time);
}

void wpDropString(WPX* wp, const char* text) {
  // A document only viewed takes no dropped text, as it takes no typing.
  if (wp->viewOnly) {
    WpRingTheBell(wp);
    return;
  }
  const char* label = XLT("Drop text");
  WpUndoStart(wp, label);
  WpInsertText(wp, text);
  WpUndoEnd(wp, label);
}

int wpDropFile(WPX* wp, const char* name) {
  if (!name) return -1;
  if (std::strncmp(name, "file:", 5) == 0) name += 5;
  const size_t length = std::strlen(name);
  if (length > size_t(WP_DROP_NAME_MAX)) {
    // A name cut short would open another file: the drop is refused whole.
    const std::string shown = XLT("The name of the dropped file is too long");
    WpErrorBox(wp, shown.c_str());
    SuperMessage(shown.c_str());
    return -1;
  }
  unsigned char message[1148] = {};
  int32_t words[5] = {5, 0, 0, 0, 0};
  if (const DsDisplay* d = DsStateOf(wp)) words[1] = d->tmWindow, words[2] = d->tmWorkWindow;
  std::memcpy(message, words, sizeof words);
  std::memcpy(message + 20, name, length);  // the rest stays zero: always terminated
  return KvSendMes(wp->task, KV_MES_SYSEVENT, message, sizeof message) == 0 ? 0 : -1;
}

// ---- the zoom button ----------------------------------------------------------------

void CSetZoomButtonState(int state) {
  WpFrameWidgets* f = WpFrameOf(WpCurrentFrameInstance());
  if (!f || !f->zoomButton) return;
  const GtkStateType wanted = state ? GTK_STATE_ACTIVE : GTK_STATE_NORMAL;
  if (GTK_WIDGET_STATE(f->zoomButton) != wanted) gtk_widget_set_state(f->zoomButton, wanted);
}

void DCZoomCallback(GtkWidget*, void* clientData) {
  auto* wp = static_cast<WPX*>(clientData);
  if (!wp) wp = WpCurrentFrameInstance();
  if (!wp || wp->magic != WPX_MAGIC) return;
  // The click is the user turning to this window: its task is the one worked with.
  KvSetActiveTask(wp->task);
  KvSendMes(wp->task, kMesZoom, nullptr, 0);
}
