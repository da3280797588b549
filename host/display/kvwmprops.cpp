/*
 * Sets window manager properties on a realized shell and shows a busy pointer over its whole
 * window tree. KvPutBusyCursor walks the tree through cover, which records the pointer each window
 * had, and files the result in the shared busyShells list. uncover gives the pointers back,
 * reached from KvClearBusyCursors or, when the shell is unrealized first, from shellGone. While a
 * window is recorded there, KvBusyCursorKeeps changes the recorded pointer instead of the shown
 * one.
 */
#include "kvwmprops.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The program's arguments as the system started it.
std::vector<std::string> commandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t from = 0;
  while (from < all.size()) {
    // The bytes "a\0\0b\0" give "a", "" and "b": an empty argument is kept, and the zero ending
    // the last one adds none.
    const size_t end = all.find('\0', from);
    args.push_back(all.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  if (args.empty()) args.emplace_back(g_get_prgname() ? g_get_prgname() : "kvhost");
  return args;
}

// A window under the busy pointer and the pointer it had of its own (null: its
// parent's), taken back when the busy pointer goes.
struct Covered {
  GdkWindow* window;
  GdkCursor* own;
};
struct BusyShell {
  GtkWidget* shell;
  std::vector<Covered> covered;
};
std::vector<BusyShell>& busyShells() {
  static std::vector<BusyShell> list;
  return list;
}

void cover(GdkWindow* window, GdkCursor* busy, std::vector<Covered>* covered) {
  GdkCursor* own = gdk_window_get_cursor(window);
  // The getter hands out no reference, so the cursor and the window are both referenced here;
  // uncover drops the two references.
  if (own) gdk_cursor_ref(own);
  g_object_ref(window);
  covered->push_back({window, own});
  gdk_window_set_cursor(window, busy);
  for (GList* c = gdk_window_peek_children(window); c; c = c->next) cover(GDK_WINDOW(c->data), busy, covered);
}

void shellGone(GtkWidget* shell, gpointer);

void uncover(BusyShell& b) {
  for (Covered& c : b.covered) {
    // A window may be destroyed while the busy pointer shows; the reference keeps its object
    // readable for this test.
    if (!GDK_WINDOW_DESTROYED(c.window)) gdk_window_set_cursor(c.window, c.own);
    if (c.own) gdk_cursor_unref(c.own);
    g_object_unref(c.window);
  }
  b.covered.clear();
  g_signal_handlers_disconnect_by_func(b.shell, reinterpret_cast<gpointer>(shellGone), nullptr);
}

void shellGone(GtkWidget* shell, gpointer) {
  auto& list = busyShells();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->shell == shell) {
      // The entry is uncovered before it is erased, and the loop ends there because erase
      // invalidates the iterator.
      uncover(*it);
      list.erase(it);
      return;
    }
}

}  // namespace

void ZXmHammerStandardProperties(GtkWidget* shell) {
  if (!shell || !shell->window) return;
  std::vector<std::string> args = commandLine();
  std::vector<char*> argv;
  // These point into args, which must stay unchanged until XSetWMProperties has returned.
  for (std::string& a : args) argv.push_back(a.data());
  GdkWindow* top = gdk_window_get_toplevel(shell->window);
  // Null names and hints leave the title, icon name, size and class as they are.
  XSetWMProperties(GDK_WINDOW_XDISPLAY(top), GDK_WINDOW_XID(top), nullptr, nullptr, argv.data(), int(argv.size()),
                   nullptr, nullptr, nullptr);
}

void KvAllowShellResize(GtkWidget* shell, bool allow) {
  if (shell && GTK_IS_WINDOW(shell)) gtk_window_set_resizable(GTK_WINDOW(shell), allow ? TRUE : FALSE);
}

void KvRaiseAndFocusShell(GtkWidget* shell) {
  if (!shell || !shell->window) return;
  gdk_window_raise(shell->window);
  gdk_window_focus(shell->window, gdk_x11_display_get_user_time(gtk_widget_get_display(shell)));
}

void KvPutBusyCursor(GtkWidget* shell) {
  if (!shell || !shell->window || KvShellIsBusy(shell)) return;
  static GdkCursor* busy = gdk_cursor_new(GDK_WATCH);
  BusyShell b{shell, {}};
  cover(shell->window, busy, &b.covered);
  // The handler runs before the widget's own unrealize step, while the shell's window still
  // exists.
  g_signal_connect(shell, "unrealize", G_CALLBACK(shellGone), nullptr);
  busyShells().push_back(std::move(b));
}

void KvClearBusyCursors() {
  auto& list = busyShells();
  if (list.empty()) return;
  for (BusyShell& b : list) uncover(b);
  list.clear();
}

bool KvShellIsBusy(GtkWidget* shell) {
  for (const BusyShell& b : busyShells())
    if (b.shell == shell) return true;
  return false;
}

bool KvBusyCursorKeeps(GdkWindow* window, GdkCursor* cursor) {
  for (BusyShell& b : busyShells())
    for (Covered& c : b.covered)
      if (c.window == window) {
        // Referenced before the old one is released, since both may be the same cursor.
        if (cursor) gdk_cursor_ref(cursor);
        if (c.own) gdk_cursor_unref(c.own);
        c.own = cursor;
        return true;
      }
  return false;
}
