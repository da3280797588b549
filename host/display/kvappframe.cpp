#include "kvappframe.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::vector<KvWidget*>& windowList() {
  static std::vector<KvWidget*> list;
  return list;
}

// A magnifier on the button's face, 14 by 14.
const char* const kZoomDown[] = {
    "14 14 3 1",
    "  c None",
    ". c #000000",
    "o c #FFFFFF",
    "   ....       ",
    "  .oooo.      ",
    " .oooooo.     ",
    ".oooooooo.    ",
    ".oo....oo.    ",
    ".oooooooo.    ",
    ".oooooooo.    ",
    " .oooooo.     ",
    "  .oooo..     ",
    "   .... ..    ",
    "         ..   ",
    "          ..  ",
    "           .. ",
    "            ..",
};

}  // namespace

KvWidget* CrtWidget(int kind, GtkWidget* parent, const char* name) {
  auto* r = new KvWidget;
  r->kind = kind;
  r->parent = parent;
  r->name = name ? name : "";
  return r;
}

void AddToWindowList(KvWidget* record) {
  if (record && !KvWidgetListed(record)) windowList().push_back(record);
}

bool KvWidgetListed(const KvWidget* record) {
  const auto& list = windowList();
  return std::find(list.begin(), list.end(), record) != list.end();
}

void KvXtDestroyWidget(KvWidget* record) {
  if (!record) return;
  auto& list = windowList();
  list.erase(std::remove(list.begin(), list.end(), record), list.end());
  KvXtDestroyWidget(record->widget);
  delete record;
}

void KvXtDestroyWidget(GtkWidget* widget) {
  if (widget) gtk_widget_destroy(widget);
}

GtkWidget* XmCreateCorner(GtkWidget*) {
  GtkWidget* corner = gtk_hbox_new(FALSE, 0);
  gtk_widget_set_name(corner, "corner");
  gtk_widget_set_size_request(corner, KV_CORNER_PIXELS, KV_CORNER_PIXELS);
  return corner;
}

GtkWidget* KvCreatePicture(const char* name) {
  if (!name || std::strcmp(name, "zoomdn") != 0) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_xpm_data(const_cast<const char**>(kZoomDown));
  GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
  g_object_unref(pixbuf);
  gtk_widget_set_name(image, name);
  return image;
}
