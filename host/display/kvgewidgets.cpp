#include "kvgewidgets.h"

#include <gtk/gtk.h>

#include <vector>

#include "kvwindow.h"

namespace {

struct Palette {
  std::vector<GtkWidget*> buttons;
  KvPaletteCallback callback;
  void* data;
  bool updating = false;
};

void toggled(GtkToggleButton* button, gpointer p) {
  auto* palette = static_cast<Palette*>(p);
  if (palette->updating || !gtk_toggle_button_get_active(button)) return;
  for (size_t i = 0; i < palette->buttons.size(); i++)
    if (palette->buttons[i] == GTK_WIDGET(button)) palette->callback(palette->data, int(i));
}

}  // namespace

GtkWidget* ZXmCreatePalette(const char* const* labels, int count, KvPaletteCallback callback, void* data) {
  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  gtk_widget_set_name(box, "palette");
  auto* palette = new Palette{{}, callback, data};
  g_object_set_data_full(G_OBJECT(box), "kv-palette", palette, [](gpointer p) { delete static_cast<Palette*>(p); });
  GSList* group = nullptr;
  for (int i = 0; i < count; i++) {
    GtkWidget* b = gtk_radio_button_new_with_label(group, labels[i]);
    group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(b));
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    gtk_widget_set_name(b, labels[i]);
    GTK_WIDGET_UNSET_FLAGS(b, GTK_CAN_FOCUS);
    gtk_box_pack_start(GTK_BOX(box), b, FALSE, FALSE, 0);
    g_signal_connect(b, "toggled", G_CALLBACK(toggled), palette);
    palette->buttons.push_back(b);
  }
  return box;
}

void KvPaletteSetButton(GtkWidget* box, int button) {
  auto* palette = box ? static_cast<Palette*>(g_object_get_data(G_OBJECT(box), "kv-palette")) : nullptr;
  if (!palette || button < 0 || size_t(button) >= palette->buttons.size()) return;
  palette->updating = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(palette->buttons[size_t(button)]), TRUE);
  palette->updating = false;
}

GtkWidget* ZXmCreateStatusArea() {
  GtkWidget* status = gtk_label_new(" ");
  gtk_widget_set_name(status, "status");
  gtk_misc_set_alignment(GTK_MISC(status), 0, 0.5);
  return status;
}

void KvStatusAreaSet(GtkWidget* status, const char* text) {
  if (status) gtk_label_set_text(GTK_LABEL(status), text && *text ? text : " ");
}

void KvSetCursorShape(GtkWidget* work, int handle, int tool) {
  if (!work) return;
  const char* name = "left ptr";
  if (handle == -1) name = "fleur";
  else if (handle == 8 || handle == 2) name = "left right ";
  else if (handle == 4 || handle == 1) name = "up down";
  else if (handle != 0) name = "cross";
  else if (tool == 1 || tool == 13) name = "left ptr";
  else if (tool != 0) name = "cross hair";
  KVDefineAppCursor(work, ZXmBindCursor(name));
}
