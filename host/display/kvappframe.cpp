/*
 * Creates the frame's widget records, tracks the listed ones in one shared list and builds the
 * frame's small parts. A record starts unlisted and without a widget; the caller sets the widget
 * and lists the record. Destroying the record removes it from the list before its memory goes, so
 * the list keeps no pointer to it. The zoom picture is decoded from the XPM text below.
 */
#include "kvappframe.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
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

// The picture of a one-character-a-pixel XPM whose colours are "None" or #RRGGBB,
// made here: the toolkit's XPM reader is a module it loads from disk the first time.
GdkPixbuf* pixbufOfXpm(const char* const* xpm) {
  // The first string holds width, height, number of colours and characters per pixel; "14 14 3 1"
  // passes, and anything but one character per pixel is refused.
  int width = 0, height = 0, colours = 0, chars = 0;
  if (std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &chars) != 4 || chars != 1 || width < 1 ||
      height < 1)
    return nullptr;
  guint32 rgba[256] = {};  // by the pixel's character; "None" stays clear
  bool clear = false;
  for (int i = 1; i <= colours; ++i) {
    const char* line = xpm[i];
    // The search starts after the pixel's own character, which may itself be a space, as in the
    // "None" entry.
    const char* value = std::strstr(line + 1, " c ");
    if (!value) return nullptr;
    value += 3;
    unsigned rgb = 0;
    if (std::strncmp(value, "None", 4) == 0) {
      clear = true;
      continue;
    }
    if (std::sscanf(value, "#%6x", &rgb) != 1) return nullptr;
    // Packed as red, green, blue, alpha from the top byte down: #FFFFFF becomes 0xFFFFFFFF and
    // #000000 becomes 0x000000FF, opaque black.
    rgba[static_cast<unsigned char>(line[0])] = rgb << 8 | 0xFF;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, clear, 8, width, height);
  // Pixels take four bytes with alpha and three without. Rows must be stepped by the stride, since
  // the library may pad them.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf), step = clear ? 4 : 3;
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < height; ++y) {
    // Pixel rows follow the header and the colours, so with 3 colours row 0 is string 4.
    const char* row = xpm[1 + colours + y];
    for (int x = 0; x < width; ++x) {
      const guint32 c = rgba[static_cast<unsigned char>(row[x])];
      guchar* p = pixels + y * stride + x * step;
      p[0] = guchar(c >> 24), p[1] = guchar(c >> 16), p[2] = guchar(c >> 8);
      if (clear) p[3] = guchar(c);
    }
  }
  return pixbuf;
}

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

// Also frees a record that was never listed. The inner call picks the toolkit-widget overload,
// which accepts a record whose widget was never set.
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

// The argument is not used: the corner comes back without a parent, for the caller to place.
GtkWidget* XmCreateCorner(GtkWidget*) {
  GtkWidget* corner = gtk_hbox_new(FALSE, 0);
  gtk_widget_set_name(corner, "corner");
  gtk_widget_set_size_request(corner, KV_CORNER_PIXELS, KV_CORNER_PIXELS);
  return corner;
}

GtkWidget* KvCreatePicture(const char* name) {
  if (!name || std::strcmp(name, "zoomdn") != 0) return nullptr;
  GdkPixbuf* pixbuf = pixbufOfXpm(kZoomDown);
  if (!pixbuf) return nullptr;
  GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
  // The image holds its own reference, so this gives up only the one from creation.
  g_object_unref(pixbuf);
  gtk_widget_set_name(image, name);
  return image;
}
