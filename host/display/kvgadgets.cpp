/*
 * Places tab and push buttons on a GtkLayout and reports their clicks through a single callback
 * type. Each gadget carries a Hook, stored on the widget under "kv-gadget" and freed with it,
 * which the signal handlers look up to find the callback. A click never changes a tab's pressed
 * state; the module does that with gtk_tab_button_set_active.
 */
#include "kvgadgets.h"

#include <gtk/gtk.h>

#include <cstring>

#include "kvfontsetup.h"

namespace {

// Owned by the widget: attach allocates it and GObject calls freeHook when the widget goes or the
// key is set again.
struct Hook {
  KvGadgetCallback callback;
  void* data;
  bool quiet;  // set while the host changes the state itself
};

Hook* hookOf(GtkWidget* w) { return static_cast<Hook*>(g_object_get_data(G_OBJECT(w), "kv-gadget")); }

void freeHook(gpointer p) { delete static_cast<Hook*>(p); }

void attach(GtkWidget* w, KvGadgetCallback cb, void* data) {
  g_object_set_data_full(G_OBJECT(w), "kv-gadget", new Hook{cb, data, false}, freeHook);
}

// GDK sends a double click's second press before the GDK_2BUTTON_PRESS event, so the callback sees
// the reasons 1, 1 and then 4. Other mouse buttons go on to the toolkit.
gboolean pressed(GtkWidget* w, GdkEventButton* e, gpointer) {
  Hook* h = hookOf(w);
  if (!h || e->button != 1) return FALSE;
  // The toggle's own state is the module's to set: the click is reported only.
  if (e->type == GDK_2BUTTON_PRESS) h->callback(w, h->data, 4);
  else if (e->type == GDK_BUTTON_PRESS) h->callback(w, h->data, 1);
  // TRUE ends the handling before the toggle button's own handler, which would otherwise flip the
  // state.
  return TRUE;
}

void clicked(GtkWidget* w, gpointer) {
  if (Hook* h = hookOf(w); h && !h->quiet) h->callback(w, h->data, 1);
}

// The bar's buttons never take the keyboard: it stays with the work area, which a
// button destroyed and built again on the next layout would leave with no focus.
void place(GtkWidget* layout, GtkWidget* w, int x, int y, int width, int height, const char* tooltip) {
  gtk_widget_set_can_focus(w, FALSE);
  gtk_widget_set_size_request(w, width, height);
  if (tooltip) gtk_widget_set_tooltip_text(w, tooltip);
  gtk_layout_put(GTK_LAYOUT(layout), w, x, y);
  gtk_widget_show(w);
}

}  // namespace

GtkWidget* KVmCreateTabButtonGadget(GtkWidget* layout, const char* label, int x, int y, int width, int height,
                                    int active, KvGadgetCallback callback, void* data, const char* tooltip) {
  GtkWidget* w = gtk_toggle_button_new_with_label(label);
  gtk_widget_set_name(w, label);
  attach(w, callback, data);
  gtk_tab_button_set_active(w, active);
  g_signal_connect(w, "button-press-event", G_CALLBACK(pressed), nullptr);
  place(layout, w, x, y, width, height, tooltip);
  return w;
}

namespace {
// The host's button pictures, drawn as short texts.
const char* pictureText(const char* picture) {
  // A name that isn't in the table is shown as it stands, so "ssnext" gives ">" while a plain
  // label stays itself.
  static const char* const kPictures[][2] = {
      {"sspglft", "<<"}, {"ssprev", "<"}, {"ssnext", ">"}, {"sspgrgt", ">>"}, {"ssflnew", "+"}};
  for (const auto& p : kPictures)
    if (std::strcmp(p[0], picture) == 0) return p[1];
  return picture;
}
}  // namespace

GtkWidget* KVmCreatePushButtonGadget(GtkWidget* layout, const char* picture, int x, int y, int width, int height,
                                     KvGadgetCallback callback, void* data, const char* tooltip) {
  GtkWidget* w = gtk_button_new_with_label(pictureText(picture));
  gtk_widget_set_name(w, picture);
  attach(w, callback, data);
  g_signal_connect(w, "clicked", G_CALLBACK(clicked), nullptr);
  place(layout, w, x, y, width, height, tooltip);
  return w;
}

// The quiet mark covers only this call, because GTK emits the signals of a state change before the
// setter returns.
void gtk_tab_button_set_active(GtkWidget* tab, int active) {
  Hook* h = hookOf(tab);
  if (h) h->quiet = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(tab), active ? TRUE : FALSE);
  if (h) h->quiet = false;
}

int gtk_tab_button_get_active(GtkWidget* tab) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(tab)) ? 1 : 0; }

void KvXtSetSensitive(GtkWidget* widget, int sensitive) { gtk_widget_set_sensitive(widget, sensitive ? TRUE : FALSE); }

int SmallBasicStrlen(const char* label) {
  // Loaded on the first call and kept for the process, a failed load included.
  static GdkFont* font = KvScreenFont(kvDefaultSansSerifFont, 12, 1);
  if (font) return gdk_string_width(font, label);
  // Without the font each byte counts as 8 pixels, so "Sheet1" measures 48.
  return int(std::strlen(label)) * 8;
}
