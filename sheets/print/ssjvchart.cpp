// The remote client's pictures of placed objects: the object is brought up to date
// (a chart whose data changed is recomputed first), painted by its application into
// a pixmap of its on-sheet size, read back and encoded as a binary PPM.
#include "ssjvchart.h"

#include <gdk/gdk.h>

#include <string>

#include "charts.h"
#include "kvjava.h"
#include "kvtasks.h"
#include "kvwindow.h"
#include "objdraw.h"
#include "objlist.h"
#include "ssunits.h"
#include "uisvc.h"
#include "xlt.h"

KelData getJavaBitmap(const unsigned char* rgb, int width, int height, int stride, int channels) {
  std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  const size_t head = ppm.size();
  ppm.resize(head + size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        ppm[head + (size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
            char(rgb[size_t(y) * size_t(stride) + size_t(x) * size_t(channels) + size_t(c)]);
  return KvMakeBinaryData(int(ppm.size()), ppm.data());
}

void ssDrawChartForJava(SSX* ctx, SSObj* obj, void* pixmap, int open, int32_t* rect) {
  if (obj->type == SSOBJ_CHART) ssVfyChartUpdate(ctx, obj);
  rect[0] = rect[1] = 0;
  rect[2] = obj->width;
  rect[3] = obj->height;
  double fx = 1, fy = 1;
  ssInsetScaleFactors(ctx, obj, &fx, &fy);
  InsetPaint p;
  p.dst = SSRect{0, 0, SSxpixtomil(ctx, obj->width), SSypixtomil(ctx, obj->height)};
  p.xScale = fx * obj->xScale;
  p.yScale = fy * obj->yScale;
  p.open = open != 0;
  p.print = false;
  if (obj->instanceId > 0) ssDoDrawInsetObj(ctx, pixmap, obj, p);
}

KelData ssJavaGetChart(SSX* ctx, const char* name) {
  SSObj* obj = name ? GetNamedObj(ctx, name) : nullptr;
  if (!obj || !ctx->curWin) return 0;
  // The sheet is tested first: bringing the sizes up to date with the window's view
  // anchors the object on that view's sheet, which would move an object of another.
  if (ssObjSheet(obj) != ctx->curWin->curSheet) return 0;
  ssObjSrcSizeFromDstSize(ctx, obj, 0);
  if (!KvDisplayOpen() || obj->width <= 0 || obj->height <= 0) return 0;
  GdkWindow* root = gdk_get_default_root_window();
  // One pixmap of the object's size at the display's depth, painted white first.
  GdkPixmap* pix = obj->width <= 8192 && obj->height <= 8192
                       ? gdk_pixmap_new(root, obj->width, obj->height, gdk_visual_get_system()->depth)
                       : nullptr;
  GdkPixbuf* image = nullptr;
  if (pix) {
    GdkGC* gc = gdk_gc_new(pix);
    GdkColor white{0, 0xffff, 0xffff, 0xffff};
    gdk_gc_set_rgb_fg_color(gc, &white);
    gdk_draw_rectangle(pix, gc, TRUE, 0, 0, obj->width, obj->height);
    g_object_unref(gc);
    int32_t rect[4];
    ssDrawChartForJava(ctx, obj, pix, 0, rect);
    image = gdk_pixbuf_get_from_drawable(nullptr, pix, gdk_drawable_get_colormap(root), 0, 0, 0, 0, rect[2], rect[3]);
    g_object_unref(pix);
  }
  if (!image) {
    KvJavaNotifier(ctx, 0, KvMakeStrData(-1, XLT("!Could not get image: Image too Big")));
    return 0;
  }
  const KelData bitmap = getJavaBitmap(gdk_pixbuf_get_pixels(image), gdk_pixbuf_get_width(image),
                                       gdk_pixbuf_get_height(image), gdk_pixbuf_get_rowstride(image),
                                       gdk_pixbuf_get_n_channels(image));
  g_object_unref(image);
  KelData out = KvMakeArray(0);
  out = KvAddStrToArray(out, 0, obj->name);
  out = KvAddDataToArray(out, 1, bitmap);
  return out;
}

uintptr_t KvssJavaGetChart(const char* name) {
  // The context of the calling task serves the call, as for the other entries.
  SSX* ctx = KvGetSSTaskInfo(THIMpid());
  return ctx ? uintptr_t(ssJavaGetChart(ctx, name)) : 0;
}
