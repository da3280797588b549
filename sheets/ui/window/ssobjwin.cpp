// The window's side of placed objects: what the object code asks the window to
// paint (empty frames, button faces, handles, drag outlines), the objects drawn again
// wherever cells were repainted under them, and buttons pushed with the pointer.
#include "ssobjwin.h"
#include "ssframe.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <map>
#include <string>

#include "entrysvc.h"
#include "kvgc.h"
#include "objdraw.h"
#include "objdrag.h"
#include "objgeom.h"
#include "objlist.h"
#include "ssgc.h"
#include "ssgrid.h"
#include "ssobj.h"
#include "ssobjtext.h"

namespace {

// The button held down with the pointer, per context.
std::map<const SSX*, const SSObj*>& pushed() {
  static std::map<const SSX*, const SSObj*> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}

GdkGC* gcFor(SSX* ctx, GdkDrawable** d) {
  *d = ssGridDrawable(ctx);
  return *d ? SSDrawingGC(ctx, *d) : nullptr;
}

GdkRectangle workArea(const SSX* ctx) {
  const int32_t* a = ctx->curWin->workRect;
  return GdkRectangle{a[0], a[1], a[2], a[3]};
}

// An object with no picture of its own: a white face with a frame (dashed for a
// linked document, none for a borderless object); a button: the raised face with
// its title centred.
void paintFrame(SSX* ctx, const SSObj* obj, SSRect r, SSRect clip) {
  GdkDrawable* d;
  GdkGC* gc = gcFor(ctx, &d);
  if (!gc) return;
  GdkRectangle c{clip.x, clip.y, clip.width, clip.height};
  gdk_gc_set_clip_rectangle(gc, &c);
  if (obj->type == SSOBJ_BUTTON) {
    const auto it = pushed().find(ctx);
    SSDrawWorkAreaButton(ctx, r.x, r.y, r.width, r.height, obj->title ? obj->title : obj->name,
                         it != pushed().end() && it->second == obj);
  } else {
    GdkColor white{};
    white.pixel = KvWhitePixel();
    gdk_gc_set_foreground(gc, &white);
    gdk_draw_rectangle(d, gc, TRUE, r.x, r.y, r.width, r.height);
    GdkColor black{};
    black.pixel = KvBlackPixel();
    gdk_gc_set_foreground(gc, &black);
    if (!(obj->flags[2] & OBJ_F3_NO_BORDER) && r.width > 1 && r.height > 1) {
      if (ssObjLinked(obj)) gdk_gc_set_line_attributes(gc, 0, GDK_LINE_ON_OFF_DASH, GDK_CAP_BUTT, GDK_JOIN_MITER);
      gdk_draw_rectangle(d, gc, FALSE, r.x, r.y, r.width - 1, r.height - 1);
      gdk_gc_set_line_attributes(gc, 0, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
    }
  }
  gdk_gc_set_clip_rectangle(gc, nullptr);
}

// Inversion, clipped to the work area and the rectangle given.
template <typename Draw>
void inverted(SSX* ctx, const GdkRectangle* clip, Draw draw) {
  GdkDrawable* d;
  GdkGC* gc = gcFor(ctx, &d);
  if (!gc || !ctx->curWin) return;
  GdkRectangle c = workArea(ctx);
  if (clip && !gdk_rectangle_intersect(&c, clip, &c)) return;
  gdk_gc_set_clip_rectangle(gc, &c);
  gdk_gc_set_function(gc, GDK_INVERT);
  draw(d, gc);
  gdk_gc_set_function(gc, GDK_COPY);
  gdk_gc_set_line_attributes(gc, 0, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
  gdk_gc_set_clip_rectangle(gc, nullptr);
}

void outline(SSX* ctx, SSRect r, bool dashed) {
  if (r.width <= 0 || r.height <= 0) return;
  inverted(ctx, nullptr, [&](GdkDrawable* d, GdkGC* gc) {
    if (dashed) {
      static const gint8 dashes[] = {4, 4};
      gdk_gc_set_dashes(gc, 0, const_cast<gint8*>(dashes), 2);
      gdk_gc_set_line_attributes(gc, 0, GDK_LINE_ON_OFF_DASH, GDK_CAP_BUTT, GDK_JOIN_MITER);
    }
    gdk_draw_rectangle(d, gc, FALSE, r.x, r.y, std::max(0, r.width - 1), std::max(0, r.height - 1));
  });
}

// The eight 6 by 6 squares centred on the corners and the middles of the sides.
void drawHandles(SSX* ctx, SSRect r, const GdkRectangle* clip) {
  int32_t xs[8], ys[8];
  ssObjHandlePoints(r, xs, ys);
  inverted(ctx, clip, [&](GdkDrawable* d, GdkGC* gc) {
    for (int i = 0; i < 8; ++i) gdk_draw_rectangle(d, gc, TRUE, xs[i] - 3, ys[i] - 3, 6, 6);
  });
}

// The object code's handle request toggles: a marked object loses its handles, a
// selected one that is not marked gets them.
void toggleHandles(SSX* ctx, const SSObj* obj, SSRect r) {
  WinObjEntry* e = ssGetObjFromWinList(ctx, obj);
  if (!e) return;
  if (e->spare) {
    drawHandles(ctx, r, nullptr);
    e->spare = 0;
  } else if (obj->flags[3] & OBJ_F4_SELECTED) {
    drawHandles(ctx, r, nullptr);
    e->spare = 1;
  }
}

}  // namespace

void ssInstallObjectPainters() {
  ssButtonSizerHook = [](SSX* ctx, SSObj* obj, const char* title, int autoSize) {
    if (autoSize) ssAutoSetButtonDim(ctx, obj, title);
    else ssInitButtonText(ctx, obj);
  };
  ssObjFramePainterHook = &paintFrame;
  ssObjDrawableHook = [](SSX* ctx) -> void* {
    const SSFrame* f = ssFrame(ctx);
    return f ? f->work : nullptr;
  };
  ssOutlinePainterHook = &outline;
  ssHandlePainterHook = &toggleHandles;
}

int ssObjMarked(SSX* ctx, const SSObj* obj) {
  const WinObjEntry* e = ssGetObjFromWinList(ctx, obj);
  return e && e->spare ? 1 : 0;
}

void ssRedispObjectsInRect(SSX* ctx, const GdkRectangle* clip, bool wholeWindow) {
  SSWin* w = ctx->curWin;
  if (!w || !w->objList || w->nObjList <= 0 || !ssGridDrawable(ctx)) return;
  const SSRect c = clip ? SSRect{clip->x, clip->y, clip->width, clip->height} : SSRect{};
  // The window's list is in stacking order, the topmost last.
  for (int i = 0; i < w->nObjList; ++i) {
    const WinObjEntry& e = w->objList[i];
    SSObj* o = e.name ? GetNamedObj(ctx, e.name) : nullptr;
    if (!o || ssObjHidden(o) || ssObjIncomplete(o)) continue;
    if (clip && !RectsIntersect(SSRect{e.x, e.y, e.width, e.height}, c, nullptr)) continue;
    SSDrawGraphicObj(ctx, o, clip ? &c : nullptr);
  }
  // Handles: a whole repaint wiped them all; a partial one only inside the clip, where
  // inverting them again restores them and outside which nothing changes.
  for (int i = 0; i < w->nObjList; ++i) {
    WinObjEntry& e = w->objList[i];
    SSObj* o = e.name ? GetNamedObj(ctx, e.name) : nullptr;
    const bool selected = o && !ssObjHidden(o) && !ssObjIncomplete(o) && (o->flags[3] & OBJ_F4_SELECTED);
    if (wholeWindow) {
      e.spare = selected ? 1 : 0;
      if (selected) drawHandles(ctx, SSRect{e.x, e.y, e.width, e.height}, nullptr);
    } else if (e.spare) {
      drawHandles(ctx, SSRect{e.x, e.y, e.width, e.height}, clip);
    }
  }
}

void ssPushButton(SSX* ctx, SSObj* button) {
  pushed()[ctx] = button;
  SSDrawGraphicObj(ctx, button, nullptr);
  gdk_flush();
}

int ssReleaseButton(SSX* ctx, SSObj* button, int x, int y) {
  pushed().erase(ctx);
  SSDrawGraphicObj(ctx, button, nullptr);
  gdk_flush();
  const SSRect* r = ssGetObjRectFromWinList(ctx, button);
  const bool inside = r && x >= r->x && x < r->x + r->width && y >= r->y && y < r->y + r->height;
  if (!inside || !button->macro || !*button->macro) return 0;
  // The macro runs as a task of its own, told which button started it; a document's
  // macros run only while the host allows them.
  return ssRunCellMacro(ctx, button->macro, button->name);
}
