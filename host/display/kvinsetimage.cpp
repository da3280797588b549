// Off-screen pictures of insets: GDK pixmaps of the widget's screen, carried in
// macro values under a tag of their own.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "kvgrdevice.h"
#include "kvinset.h"

namespace {

constexpr char kImageTag[8] = {'i', 'n', 's', 'e', 't', 'i', 'm', 0};

struct Tagged {
  char tag[8];
  KvInsetImage image;
};

// The pixmaps made here and not yet destroyed: a value naming any other is refused.
std::set<void*>& live() {
  static std::set<void*> maps;
  return maps;
}

int pixels(int32_t units) { return int(int64_t(units) * 3 / 40); }

}  // namespace

int KvGetSizeOfWidget(void* widget, int* width, int* height) {
  *width = *height = 0;
  auto* w = static_cast<GtkWidget*>(widget);
  if (!w || !GTK_IS_WIDGET(w) || !w->window) return 1;
  *width = w->allocation.width, *height = w->allocation.height;
  return 0;
}

int KvGetPosOfWidget(void* widget, int* x, int* y) {
  *x = *y = 0;
  auto* w = static_cast<GtkWidget*>(widget);
  if (!w || !GTK_IS_WIDGET(w) || !w->window) return 1;
  // A widget without a window of its own draws at its allocation in its parent's.
  if (GTK_WIDGET_NO_WINDOW(w)) *x = w->allocation.x, *y = w->allocation.y;
  return 0;
}

int create_inset_image(void* widget, const int32_t* rect, KvInsetImage* out) {
  *out = KvInsetImage{};
  auto* w = static_cast<GtkWidget*>(widget);
  if (!w || !GTK_IS_WIDGET(w) || !w->window) return 1;
  const int width = pixels(rect[2]), height = pixels(rect[3]);
  if (width < 1 || height < 1 || width > 8192 || height > 8192) return 1;
  GdkPixmap* map = gdk_pixmap_new(w->window, width, height, -1);
  if (!map) return 1;
  live().insert(map);
  *out = KvInsetImage{map, rect[0], rect[1], rect[2], rect[3]};
  return 0;
}

void KvDestroyInsetImage(KvInsetImage* image) {
  if (image->pixmap && live().erase(image->pixmap)) {
    KvGdkDeviceForget(image->pixmap);
    g_object_unref(image->pixmap);
  }
  *image = KvInsetImage{};
}

KelData KvMakeInsetImageData(const KvInsetImage* image) {
  Tagged t{};
  std::memcpy(t.tag, kImageTag, sizeof t.tag);
  t.image = *image;
  return KvMakeBinaryData(int(sizeof t), &t);
}

int extractInsetImageFromDataPtr(KelData value, KvInsetImage* out) {
  *out = KvInsetImage{};
  if (!KvIsBinary(value) || KvBinarySize(value) != int(sizeof(Tagged))) return 1;
  Tagged t;
  std::memcpy(&t, KvBinaryBytesPtr(value), sizeof t);
  if (std::memcmp(t.tag, kImageTag, sizeof t.tag) != 0 || !live().count(t.image.pixmap)) return 1;
  *out = t.image;
  return 0;
}

void KvSlideshow(void* widget, const KvInsetImage* image, const int32_t* visible) {
  auto* w = static_cast<GtkWidget*>(widget);
  if (!w || !GTK_IS_WIDGET(w) || !w->window || !image || !image->pixmap) return;
  const int x0 = pixels(visible[0]), y0 = pixels(visible[1]);
  const int x1 = pixels(visible[2]), y1 = pixels(visible[3]);
  const int ix = pixels(image->x), iy = pixels(image->y);
  if (x1 < x0 || y1 < y0) return;
  GdkGC* gc = gdk_gc_new(w->window);
  gdk_draw_drawable(w->window, gc, GDK_DRAWABLE(image->pixmap), x0 - ix, y0 - iy, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  g_object_unref(gc);
}
