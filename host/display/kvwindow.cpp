#include "kvwindow.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <sys/time.h>

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "kvgrsvc.h"
#include "kvsockchan.h"
#include "kvtaskcall.h"
#include "kvmsgq.h"
#include "kvprompts.h"
#include "kvtasks.h"
#include "kvwmprops.h"

namespace {

bool displayOpen = false;

gboolean timeUp(gpointer fired) {
  *static_cast<bool*>(fired) = true;
  return FALSE;
}

// The queue's wait: the toolkit's loop runs until a message came (an event handler
// sent it) or the time is up.
void toolkitWait(int32_t timeoutMs, bool (*wake)(void*), void* arg) {
  // A task that waits for input is no longer busy.
  KvClearBusyCursors();
  // An event already waiting (a drag's next motion) is handled without setting a timer
  // for the wait first.
  if (g_main_context_iteration(nullptr, FALSE) && wake(arg)) return;
  bool fired = false;
  guint source = timeoutMs >= 0 ? g_timeout_add(guint(timeoutMs), timeUp, &fired) : 0;
  while (!fired && !wake(arg)) {
    if (KvSockWatchedCount() == 0) {
      g_main_context_iteration(nullptr, TRUE);
      continue;
    }
    // The host's channels (a remote client's connection) are watched beside the
    // toolkit's events: each turn takes what the toolkit has, then waits a little
    // for the channels.
    while (g_main_context_iteration(nullptr, FALSE) && !wake(arg)) {
    }
    if (!wake(arg)) KvSockRunEvents(10);
  }
  if (source && !fired) g_source_remove(source);
}

struct Target {
  int task, window;
  bool dragMotions = false;  // motions with a button held skip the toolkit
};

void send(const Target* t, KvXEvent e) {
  e.window = t->window;
  KvSendMes(t->task, KV_MES_XEVENT, &e, sizeof e);
}

gboolean onEvent(GtkWidget* widget, GdkEvent* event, gpointer data) {
  const auto* t = static_cast<const Target*>(data);
  KvXEvent e{};
  switch (event->type) {
    case GDK_EXPOSE: {
      e.type = KV_EV_EXPOSE;
      const GdkRectangle& a = event->expose.area;
      e.x = a.x, e.y = a.y, e.width = a.width, e.height = a.height;
      e.button = event->expose.count;  // exposures still to follow
      break;
    }
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
      e.type = event->type == GDK_BUTTON_PRESS    ? KV_EV_BUTTON_PRESS
               : event->type == GDK_2BUTTON_PRESS ? KV_EV_DOUBLE_PRESS
                                                  : KV_EV_BUTTON_RELEASE;
      e.x = int32_t(event->button.x), e.y = int32_t(event->button.y);
      e.button = int32_t(event->button.button), e.state = int32_t(event->button.state);
      e.time = event->button.time;
      if (event->type != GDK_BUTTON_RELEASE) KvNoteAllMousePoints = 1;
      // A click in the work area gives it the keyboard back, as on a desktop: a button
      // of the frame that took the focus (and may since have been destroyed with it)
      // would otherwise keep every key from the task.
      if (event->type == GDK_BUTTON_PRESS && !gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
      break;
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
      e.type = event->type == GDK_ENTER_NOTIFY ? KV_EV_ENTER : KV_EV_LEAVE;
      e.x = int32_t(event->crossing.x), e.y = int32_t(event->crossing.y);
      e.time = event->crossing.time;
      break;
    case GDK_SCROLL:
      if (event->scroll.direction != GDK_SCROLL_UP && event->scroll.direction != GDK_SCROLL_DOWN) return FALSE;
      e.type = KV_EV_BUTTON_PRESS;
      e.x = int32_t(event->scroll.x), e.y = int32_t(event->scroll.y);
      e.button = event->scroll.direction == GDK_SCROLL_UP ? 4 : 5;
      e.state = int32_t(event->scroll.state);
      e.time = event->scroll.time;
      break;
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      e.type = event->type == GDK_KEY_PRESS ? KV_EV_KEY_PRESS : KV_EV_KEY_RELEASE;
      e.keyval = int32_t(event->key.keyval), e.state = int32_t(event->key.state);
      e.time = event->key.time;
      break;
    case GDK_CONFIGURE:
      e.type = KV_EV_CONFIGURE;
      e.x = event->configure.x, e.y = event->configure.y;
      e.width = event->configure.width, e.height = event->configure.height;
      break;
    case GDK_MOTION_NOTIFY:
      if (!KvNoteAllMousePoints) {
        // Only the latest of the motions waiting goes to the task.
        GdkEvent* next = gdk_event_peek();
        const bool later = next && next->type == GDK_MOTION_NOTIFY && next->motion.window == event->motion.window;
        if (next) gdk_event_free(next);
        if (later) return TRUE;
      }
      e.type = KV_EV_MOTION;
      e.x = int32_t(event->motion.x), e.y = int32_t(event->motion.y), e.state = int32_t(event->motion.state);
      e.time = event->motion.time;
      break;
    default:
      return FALSE;
  }
  send(t, e);
  if ((e.type == KV_EV_EXPOSE || e.type == KV_EV_CONFIGURE) && KvOpenPromptDialog()) KvRepaintWhileWaiting();
  // The task takes every key of its work area: the toolkit's own focus moves on the
  // arrows and Tab would otherwise carry the focus away from it.
  return e.type == KV_EV_KEY_PRESS || e.type == KV_EV_KEY_RELEASE;
}

// A drag's motion over a work area that takes them goes to its task straight: the
// toolkit's own pass (a tooltip query up the widget tree, the motion signal through
// every parent) costs several times the band the task draws for it. Under a grab (a
// menu, a scroll bar's slider) the toolkit routes the motion as usual.
void dispatch(GdkEvent* event, gpointer) {
  constexpr unsigned kButtons = GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK;
  if (event->type == GDK_MOTION_NOTIFY && (event->motion.state & kButtons) && event->motion.window &&
      !gtk_grab_get_current()) {
    gpointer widget = nullptr;
    gdk_window_get_user_data(event->motion.window, &widget);
    if (widget && GTK_IS_WIDGET(widget)) {
      const auto* t = static_cast<const Target*>(g_object_get_data(G_OBJECT(widget), "kv-event-target"));
      if (t && t->dragMotions) {
        onEvent(GTK_WIDGET(widget), event, const_cast<Target*>(t));
        return;
      }
    }
  }
  gtk_main_do_event(event);
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  send(static_cast<const Target*>(data), KvXEvent{KV_EV_DELETE, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  return TRUE;  // the task decides; the shell stays until it is destroyed
}

}  // namespace

int KvDisplayOpen() {
  if (!displayOpen) {
    if (!gtk_init_check(nullptr, nullptr)) return 0;
    displayOpen = true;
    KvSetQueueWait(toolkitWait);
    gdk_event_handler_set(dispatch, nullptr, nullptr);
    KvInstallUserAlerts();
  }
  return 1;
}

void KvStartFontConfiguration() {
  // The toolkit's default font map reads the configuration in a thread of its own;
  // made now, that reading overlaps the toolkit's start and the document's reading.
  static bool started = false;
  if (started) return;
  started = true;
  pango_cairo_font_map_get_default();
}

bool KvDisplayIsOpen() { return displayOpen; }

GtkWidget* KVtAppCreateShell(const char* title, const char* className) {
  GtkWidget* shell = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(shell), title ? title : "");
  gtk_window_set_wmclass(GTK_WINDOW(shell), className ? className : "kvhost", className ? className : "kvhost");
  return shell;
}

namespace {
// The work areas by task and host window number, each forgotten when it is destroyed.
std::map<std::pair<int, int>, GtkWidget*>& workAreas() {
  static std::map<std::pair<int, int>, GtkWidget*> m;
  return m;
}
}  // namespace

GtkWidget* WidgetOfWindow(int window) {
  const auto it = workAreas().find({THIMpid(), window});
  return it == workAreas().end() ? nullptr : it->second;
}

void KvSetWorkAreaEvents(GtkWidget* work, GtkWidget* shell, int task, int window) {
  workAreas()[{task, window}] = work;
  g_signal_connect(work, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     for (auto it = workAreas().begin(); it != workAreas().end();)
                       it = it->second == w ? workAreas().erase(it) : std::next(it);
                   }),
                   nullptr);
  auto* t = new Target{task, window};
  g_object_set_data_full(G_OBJECT(work), "kv-event-target", t, [](gpointer p) { delete static_cast<Target*>(p); });
  gtk_widget_add_events(work, GDK_EXPOSURE_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                  GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_SCROLL_MASK |
                                  GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                  GDK_STRUCTURE_MASK);
  for (const char* signal : {"expose-event", "button-press-event", "button-release-event", "scroll-event",
                             "key-press-event", "key-release-event", "configure-event", "motion-notify-event",
                             "enter-notify-event", "leave-notify-event"})
    g_signal_connect(work, signal, G_CALLBACK(onEvent), t);
  if (shell) g_signal_connect(shell, "delete-event", G_CALLBACK(onDelete), t);
}

void KvTakeWorkAreaDragMotions(GtkWidget* work) {
  if (auto* t = work ? static_cast<Target*>(g_object_get_data(G_OBJECT(work), "kv-event-target")) : nullptr)
    t->dragMotions = true;
}

void KvSyncDisplay() {
  if (!displayOpen) return;
  gdk_flush();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

size_t KvDropCoveredExposes(int task, int window, int width, int height) {
  struct Area {
    int window, width, height;
  } area{window, width, height};
  return KvDropMessages(
      task,
      [](int32_t kind, const void* data, size_t length, void* arg) {
        if (kind != KV_MES_XEVENT || length != sizeof(KvXEvent)) return false;
        KvXEvent e;
        std::memcpy(&e, data, sizeof e);
        const auto* a = static_cast<const Area*>(arg);
        return e.type == KV_EV_EXPOSE && e.window == a->window && e.x >= 0 && e.y >= 0 && e.x + e.width <= a->width &&
               e.y + e.height <= a->height;
      },
      &area);
}

namespace {
// The handlers by task and data (a task may have several windows).
using WaitRepaints = std::map<std::pair<int, void*>, KvWaitRepaint>;
WaitRepaints& waitRepaints() {
  static WaitRepaints m;
  return m;
}

// Takes the task's queued exposures and re-framings out, in order.
std::vector<KvXEvent> takeRepaints(int task) {
  std::vector<KvXEvent> events;
  KvDropMessages(
      task,
      [](int32_t kind, const void* data, size_t length, void* arg) {
        if (kind != KV_MES_XEVENT || length != sizeof(KvXEvent)) return false;
        KvXEvent e;
        std::memcpy(&e, data, sizeof e);
        if (e.type != KV_EV_EXPOSE && e.type != KV_EV_CONFIGURE) return false;
        static_cast<std::vector<KvXEvent>*>(arg)->push_back(e);
        return true;
      },
      &events);
  return events;
}
}  // namespace

void KvSetWaitRepaint(int task, KvWaitRepaint repaint, void* data) {
  if (repaint) waitRepaints()[{task, data}] = repaint;
  else waitRepaints().erase({task, data});
}

void KvRepaintWhileWaiting() {
  // A handler's drawing runs the toolkit, which may queue more: those are taken by
  // the next turn here, not by a second pass inside the first.
  static bool serving = false;
  if (serving) return;
  serving = true;
  const int previous = THIMpid();
  for (bool more = true; more;) {
    more = false;
    const WaitRepaints handlers = waitRepaints();
    for (auto first = handlers.begin(); first != handlers.end();) {
      const int task = first->first.first;
      const auto end = handlers.upper_bound({task, reinterpret_cast<void*>(UINTPTR_MAX)});
      const std::vector<KvXEvent> events = takeRepaints(task);
      more = more || !events.empty();
      if (!events.empty()) VfyContext(task);
      for (const KvXEvent& e : events)
        for (auto h = first; h != end; ++h)
          // A handler may take a window down (and forget its handler) on the way.
          if (waitRepaints().count(h->first)) h->second(h->first.second, &e);
      first = end;
    }
  }
  if (previous > 0) VfyContext(previous);
  serving = false;
}

GdkCursor* ZXmBindCursor(const char* name) {
  static const struct {
    const char* name;
    GdkCursorType type;
  } kNames[] = {
      {"top side", GDK_TOP_SIDE},       {"bottom side", GDK_BOTTOM_SIDE},
      {"right side", GDK_RIGHT_SIDE},   {"left side", GDK_LEFT_SIDE},
      {"cross", GDK_CROSS},             {"left ptr", GDK_LEFT_PTR},
      {"cross hair", GDK_CROSSHAIR},    {"fleur", GDK_FLEUR},
      {"top left", GDK_TOP_LEFT_CORNER}, {"bottom left", GDK_BOTTOM_LEFT_CORNER},
      {"top right", GDK_TOP_RIGHT_CORNER}, {"left right ", GDK_SB_H_DOUBLE_ARROW},
      {"bottom right", GDK_BOTTOM_RIGHT_CORNER}, {"up down", GDK_SB_V_DOUBLE_ARROW},
      {"hand2", GDK_HAND2},
  };
  static std::map<std::string, GdkCursor*> bound;
  if (!name || !gdk_display_get_default()) return nullptr;
  if (auto it = bound.find(name); it != bound.end()) return it->second;
  for (const auto& n : kNames)
    if (std::strcmp(n.name, name) == 0) return bound[name] = gdk_cursor_new(n.type);
  return nullptr;
}

GdkCursor* KvChartCursor() {
  static GdkCursor* chart = gdk_display_get_default() ? gdk_cursor_new(GDK_PLUS) : nullptr;
  return chart;
}

void KVDefineAppCursor(GtkWidget* widget, GdkCursor* cursor) {
  if (widget && widget->window && !KvBusyCursorKeeps(widget->window, cursor))
    gdk_window_set_cursor(widget->window, cursor);
}

namespace {
std::map<int32_t, TmWindowState*>& tmWindows() {
  static std::map<int32_t, TmWindowState*> windows;
  return windows;
}
}  // namespace

int TmCreate(int32_t* window, int32_t* workWindow, TmWindowState* state) {
  *window = *workWindow = 0;
  if (!state || !state->frame || !KvDisplayOpen()) return 1;
  static int32_t next = 0;
  state->window = ++next;
  if (const int rc = state->frame(state->data, state)) return rc;
  tmWindows()[state->window] = state;
  *window = state->window;
  *workWindow = state->window;
  return 0;
}

TmWindowState* TmWindowOf(int32_t window) {
  auto it = tmWindows().find(window);
  return it == tmWindows().end() ? nullptr : it->second;
}

void TmNewTitle(int32_t window, const char* title, const char* icon) {
  TmWindowState* s = TmWindowOf(window);
  if (!s || !s->shell) return;
  gtk_window_set_title(GTK_WINDOW(s->shell), title ? title : "");
  if (GdkWindow* w = s->shell->window) gdk_window_set_icon_name(w, icon ? icon : "");
}

void TmDestroy(int32_t window) {
  auto it = tmWindows().find(window);
  if (it == tmWindows().end()) return;
  if (it->second->shell) gtk_widget_destroy(it->second->shell);
  it->second->shell = it->second->work = nullptr;
  tmWindows().erase(it);
}

namespace {
int64_t gTestMs = 0;
}  // namespace

void KvGetTimeOfDay(timeval* now) {
  if (gTestMs) {
    now->tv_sec = time_t(gTestMs / 1000);
    now->tv_usec = suseconds_t(gTestMs % 1000 * 1000);
    return;
  }
  gettimeofday(now, nullptr);
}

void KvSetTimeOfDayMs(int64_t ms) { gTestMs = ms; }

int64_t KvSubtractTime(const timeval* later, const timeval* earlier) {
  return (int64_t(later->tv_sec) - earlier->tv_sec) * 1000 + (int64_t(later->tv_usec) - earlier->tv_usec) / 1000;
}

void KvSendReFramed(int task, int width, int height) {
  int32_t event[8] = {3, 0, 0, 0, 0, width, height, 0};
  KvSendMes(task, KV_MES_SYSEVENT, event, sizeof event);
}

int DoubleMillisec() {
  gint ms = 250;
  if (GtkSettings* s = gdk_display_get_default() ? gtk_settings_get_default() : nullptr)
    g_object_get(s, "gtk-double-click-time", &ms, nullptr);
  return ms;
}

namespace {
// The scrolling type of the record as the reason of a scroll event.
void scrollBarMoved(int task, int bar, const int32_t* record) {
  int32_t reason = 0;
  switch (record[0]) {
    case 2: reason = 5; break;
    case 3: reason = 1; break;
    case 4: reason = 2; break;
    case 5: reason = 3; break;
    case 6: reason = 4; break;
    default: return;
  }
  int32_t event[4] = {0, 0, 0, 0};
  event[bar] = reason;
  event[2 + bar] = record[2];
  KvSendMes(task, KV_MES_SCROLL, event, sizeof event);
}
}  // namespace

void VScrollBarHasBeenMoved(int task, const int32_t* record) { scrollBarMoved(task, 1, record); }
void HScrollBarHasBeenMoved(int task, const int32_t* record) { scrollBarMoved(task, 0, record); }
