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

int pixels(int64_t units) { return int(units * 3 / 40); }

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
  *out = KvInsetImage{};
  out->pixmap = map;
  out->x = rect[0], out->y = rect[1], out->width = rect[2], out->height = rect[3];
  return 0;
}

namespace {

void destroyMap(void* map) {
  if (map && live().erase(map)) {
    KvGdkDeviceForget(map);
    g_object_unref(map);
  }
}

GdkPixmap* newMap(GtkWidget* w, int width, int height) {
  if (width < 1 || height < 1 || width > 8192 || height > 8192) return nullptr;
  GdkPixmap* map = gdk_pixmap_new(w->window, width, height, -1);
  if (map) live().insert(map);
  return map;
}

GtkWidget* realized(void* widget) {
  auto* w = static_cast<GtkWidget*>(widget);
  return w && GTK_IS_WIDGET(w) && w->window ? w : nullptr;
}

}  // namespace

void KvDestroyInsetImage(KvInsetImage* image) {
  for (void* map : {image->pixmap, image->finalMap, image->flyinMap, image->txbxMap, image->dimMap}) destroyMap(map);
  *image = KvInsetImage{};
}

void KvClearFinalPmap(KvInsetImage* image) {
  destroyMap(image->finalMap);
  destroyMap(image->flyinMap);
  destroyMap(image->dimMap);
  image->finalMap = image->flyinMap = image->dimMap = nullptr;
  std::fill(std::begin(image->flyin), std::end(image->flyin), 0);
  std::fill(std::begin(image->dim), std::end(image->dim), 0);
}

namespace {

// A rectangle (x, y, width, height in device units within the widget) in the
// image's pixels, cut to the image: false when nothing of it is left.
bool withinImage(const KvInsetImage* image, const int32_t* r, int* out) {
  const int ix = pixels(image->x), iy = pixels(image->y);
  out[0] = std::max(pixels(r[0]), ix), out[1] = std::max(pixels(r[1]), iy);
  out[2] = std::min(pixels(int64_t(r[0]) + r[2]), ix + pixels(image->width));
  out[3] = std::min(pixels(int64_t(r[1]) + r[3]), iy + pixels(image->height));
  return out[2] > out[0] && out[3] > out[1];
}

// Pixels (x0, y0, x1, y1) to device units (x, y, width, height), rounded up so that
// each comes back to the same pixel.
int32_t unitsOfPixels(int p) { return int32_t((int64_t(p) * 40 + 2) / 3); }

void unitsOf(const int* p, int32_t* out) {
  out[0] = unitsOfPixels(p[0]), out[1] = unitsOfPixels(p[1]);
  out[2] = unitsOfPixels(p[2] - p[0]), out[3] = unitsOfPixels(p[3] - p[1]);
}

}  // namespace

int create_txbx_pmap(void* widget, KvInsetImage* image, int32_t firstStep) {
  GtkWidget* w = realized(widget);
  if (!w || !image->pixmap) return 1;
  destroyMap(image->txbxMap);
  image->txbxMap = newMap(w, pixels(image->width), pixels(image->height));
  image->txbxStep = image->txbxMap ? firstStep : 0;
  return image->txbxMap ? 0 : 1;
}

void KvClearTxbxPmap(KvInsetImage* image) {
  destroyMap(image->txbxMap);
  image->txbxMap = nullptr;
  image->txbxStep = 0;
}

int create_dimbullet_pmap(void* widget, KvInsetImage* image, const int32_t* rect) {
  GtkWidget* w = realized(widget);
  if (!w || !image->pixmap) return 1;
  destroyMap(image->dimMap);
  image->dimMap = nullptr;
  std::fill(std::begin(image->dim), std::end(image->dim), 0);
  int p[4];
  if (!withinImage(image, rect, p)) return 1;
  image->dimMap = newMap(w, p[2] - p[0], p[3] - p[1]);
  if (!image->dimMap) return 1;
  unitsOf(p, image->dim);
  return 0;
}

int create_final_pmap(void* widget, KvInsetImage* image) {
  GtkWidget* w = realized(widget);
  if (!w || !image->pixmap) return 1;
  destroyMap(image->finalMap);
  image->finalMap = newMap(w, pixels(image->width), pixels(image->height));
  return image->finalMap ? 0 : 1;
}

int create_flyin_pmap(void* widget, KvInsetImage* image, const int32_t* band) {
  GtkWidget* w = realized(widget);
  if (!w || !image->finalMap) return 1;
  const int ix = pixels(image->x), iy = pixels(image->y);
  int p[4];
  if (!withinImage(image, band, p)) return 1;
  destroyMap(image->flyinMap);
  GdkPixmap* map = newMap(w, p[2] - p[0], p[3] - p[1]);
  image->flyinMap = map;
  if (!map) return 1;
  // A list's band is cut from the picture of the whole list.
  void* from = image->txbxMap ? image->txbxMap : image->finalMap;
  GdkGC* gc = gdk_gc_new(map);
  gdk_draw_drawable(map, gc, GDK_DRAWABLE(from), p[0] - ix, p[1] - iy, 0, 0, p[2] - p[0], p[3] - p[1]);
  g_object_unref(gc);
  unitsOf(p, image->flyin);
  return 0;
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
  // A step's pictures count only while they are there.
  if (!live().count(t.image.finalMap)) t.image.finalMap = nullptr;
  if (!live().count(t.image.flyinMap)) t.image.flyinMap = nullptr;
  if (!live().count(t.image.txbxMap)) t.image.txbxMap = nullptr, t.image.txbxStep = 0;
  if (!live().count(t.image.dimMap)) t.image.dimMap = nullptr;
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

void KvAnimateObject(void* widget, const KvInsetImage* image, int, int speed) {
  GtkWidget* w = realized(widget);
  if (!w || !image || !image->pixmap) return;
  const int32_t all[4] = {image->x, image->y, image->x + image->width - 1, image->y + image->height - 1};
  if (!image->finalMap || !image->flyinMap) {
    KvSlideshow(widget, image, all);
    return;
  }
  const int ix = pixels(image->x), iy = pixels(image->y), iw = pixels(image->width), ih = pixels(image->height);
  const int bx = pixels(image->flyin[0]), by = pixels(image->flyin[1]);
  int bw = 0, bh = 0;
  gdk_drawable_get_size(GDK_DRAWABLE(image->flyinMap), &bw, &bh);
  // Each frame is put together off the screen and shown at once: the picture before
  // the step with the band on its way up from below the image.
  GdkPixmap* frame = gdk_pixmap_new(w->window, iw, ih, -1);
  if (!frame) {
    KvSlideshow(widget, image, all);
    return;
  }
  GdkGC* gc = gdk_gc_new(w->window);
  const int frames = 6 * (1 + std::clamp(speed, 0, 2));
  for (int f = 1; f < frames; f++) {
    gdk_draw_drawable(frame, gc, GDK_DRAWABLE(image->pixmap), 0, 0, 0, 0, iw, ih);
    const int y = by + (iy + ih - by) * (frames - f) / frames;
    gdk_draw_drawable(frame, gc, GDK_DRAWABLE(image->flyinMap), 0, 0, bx - ix, y - iy, bw, bh);
    gdk_draw_drawable(w->window, gc, frame, 0, 0, ix, iy, iw, ih);
    gdk_flush();
    g_usleep(10000);
  }
  g_object_unref(frame);
  // The step ends with its finished picture.
  gdk_draw_drawable(w->window, gc, GDK_DRAWABLE(image->finalMap), 0, 0, ix, iy, iw, ih);
  g_object_unref(gc);
}
