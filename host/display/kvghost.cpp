// Floating-region ghosts kept as pixmaps of the region's look and of what it covers.
#include "kvghost.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <map>

namespace {

struct Store {
  GdkPixmap* look = nullptr;
  GdkPixmap* under = nullptr;
};

std::map<int32_t, Store>& stores() {
  static std::map<int32_t, Store> s;
  return s;
}

GdkDrawable* drawableOf(void* d) {
  auto* w = static_cast<GtkWidget*>(d);
  if (w && GTK_IS_WIDGET(w)) return w->window;
  return d && GDK_IS_PIXMAP(d) ? GDK_DRAWABLE(d) : nullptr;
}

// The part of the region at (x, y) inside the clip, as an offset into the region and
// a size; false when nothing of it shows.
bool visiblePart(const KvGhost* g, int x, int y, int* ox, int* oy, int* w, int* h) {
  const int x0 = std::max(x, g->clipX), y0 = std::max(y, g->clipY);
  const int x1 = std::min(x + g->width, g->clipX + g->clipW), y1 = std::min(y + g->height, g->clipY + g->clipH);
  if (x1 <= x0 || y1 <= y0) return false;
  *ox = x0 - x, *oy = y0 - y, *w = x1 - x0, *h = y1 - y0;
  return true;
}

void restore(GdkDrawable* d, GdkGC* gc, const Store& s, const KvGhost* g) {
  int ox, oy, w, h;
  if (visiblePart(g, g->x, g->y, &ox, &oy, &w, &h))
    gdk_draw_drawable(d, gc, s.under, ox, oy, g->x + ox, g->y + oy, w, h);
}

void saveAndDraw(GdkDrawable* d, GdkGC* gc, const Store& s, KvGhost* g, int x, int y) {
  g->x = x, g->y = y, g->w = g->width, g->h = g->height;
  int ox, oy, w, h;
  if (!visiblePart(g, x, y, &ox, &oy, &w, &h)) return;
  gdk_draw_drawable(s.under, gc, d, x + ox, y + oy, ox, oy, w, h);
  gdk_draw_drawable(d, gc, s.look, ox, oy, x + ox, y + oy, w, h);
}

}  // namespace

void KvMoveRegion(void* drawable, int kind, KvGhost* g, int x, int y) {
  GdkDrawable* d = drawableOf(drawable);
  if (!d || !g || g->width <= 0 || g->height <= 0) return;
  auto& all = stores();
  auto it = g->handle ? all.find(g->handle) : all.end();
  GdkGC* gc = gdk_gc_new(d);
  if (kind == 0) {
    if (it == all.end()) {
      static int32_t next = 0;
      g->handle = ++next > 0 ? next : (next = 1);
      Store s;
      s.look = gdk_pixmap_new(d, g->width, g->height, -1);
      s.under = gdk_pixmap_new(d, g->width, g->height, -1);
      int ox, oy, w, h;
      if (visiblePart(g, x, y, &ox, &oy, &w, &h)) gdk_draw_drawable(s.look, gc, d, x + ox, y + oy, ox, oy, w, h);
      it = all.emplace(g->handle, s).first;
    }
    saveAndDraw(d, gc, it->second, g, x, y);
  } else if (it != all.end()) {
    restore(d, gc, it->second, g);
    if (kind == 1) {
      saveAndDraw(d, gc, it->second, g, x, y);
    } else {
      g_object_unref(it->second.look);
      g_object_unref(it->second.under);
      all.erase(it);
      g->handle = 0;
    }
  }
  g_object_unref(gc);
}
