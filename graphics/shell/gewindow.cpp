// The graphic's window: GTK+ 2 top level with a drawing area, the display's device
// installed for it, and an expose redrawing the screen.
#include "gewindow.h"

#include <gtk/gtk.h>

#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "kvgrdevice.h"

namespace {

gboolean exposed(GtkWidget* area, GdkEventExpose*, gpointer data) {
  g_object_set_data(G_OBJECT(area), "kv-exposed", GINT_TO_POINTER(1));
  drawScreen(static_cast<GE*>(data));
  return TRUE;
}

// Pixels to device units: 40/3 units a pixel.
int units(int pixels) { return int(int64_t(pixels) * 40 / 3); }

}  // namespace

int geOpenWindow(GE* ge, int width, int height) {
  if (!gtk_init_check(nullptr, nullptr)) return 0;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, width, height);
  gtk_container_add(GTK_CONTAINER(window), area);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  // The document draws its own background; no clearing before an expose.
  gtk_widget_set_app_paintable(area, TRUE);
  gtk_widget_set_double_buffered(area, FALSE);
  g_signal_connect(area, "expose-event", G_CALLBACK(exposed), ge);
  ge->shell = window;
  ge->workWidget = area;
  const int32_t r[4] = {0, 0, units(width) - 1, units(height) - 1};
  for (int i = 0; i < 4; i++) ge->winRect[i] = ge->viewRect[i] = r[i];
  gsetClip(ge, r);
  geInstallDevice(KvGdkDevice());
  gtk_widget_show_all(window);
  // The window is ready once its first expose is drawn; a later one would repaint
  // over whatever the caller draws now.
  while (!g_object_get_data(G_OBJECT(area), "kv-exposed")) gtk_main_iteration();
  geFlushDisplay();
  return 1;
}

void geCloseWindow(GE* ge) {
  if (!ge->shell) return;
  KvGdkDeviceForget(ge->workWidget);
  gtk_widget_destroy(static_cast<GtkWidget*>(ge->shell));
  ge->shell = nullptr;
  ge->workWidget = nullptr;
  geFlushDisplay();
}

void geFlushDisplay() {
  gdk_flush();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_flush();
}
