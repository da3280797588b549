/*
 * Keeps up to two GDK graphics contexts per SSX in one static map, each made on the first request
 * that brings a drawable. The XOR setters pass a null drawable, so they do nothing until the
 * drawing GC exists. After SSFreeGCs, a later request with a drawable makes new ones.
 */
#include "ssgc.h"

#include <gdk/gdk.h>

#include <map>

#include "colortab.h"
#include "kvgc.h"
#include "ssregions.h"

namespace {

struct WindowGCs {
  GdkGC* drawing = nullptr;
  GdkGC* copying = nullptr;
};

std::map<const SSX*, WindowGCs>& gcs() {
  static std::map<const SSX*, WindowGCs> m;
  return m;
}

unsigned long pixelOf(SSX* ctx, int color, int fallbackBlack) {
  if (const SSColorDef* c = SSGetColorFromIndex(ctx, color))
    return KvPixelFromCMYK(c->cmyk[0], c->cmyk[1], c->cmyk[2], c->cmyk[3], 255);
  // With no CMY, black 255 gives the foreground fallback and 0 the background one.
  return KvPixelFromCMYK(0, 0, 0, fallbackBlack, 255);
}

int patternOffset(SSX* ctx, int position, int vertical, int period) {
  const SSGridView& v = ssGridView(ctx);
  const int phase = vertical ? v.topPhase : v.leftPhase;
  // The second modulo keeps negative sums in range: position 3, phase -13, period 8 gives -2, then
  // 6.
  return ((position + phase % period) % period + period) % period;
}

void setForeground(GdkGC* gc, unsigned long pixel) {
  GdkColor c{};
  c.pixel = guint32(pixel);
  gdk_gc_set_foreground(gc, &c);
}

}  // namespace

unsigned long SSGetFgPixel(SSX* ctx, int color) { return pixelOf(ctx, color, 255); }
unsigned long SSGetBgPixel(SSX* ctx, int color) { return pixelOf(ctx, color, 0); }

int GetDashedPatternOffset(SSX* ctx, int position, int vertical) { return patternOffset(ctx, position, vertical, 8); }
int GetDottedPatternOffset(SSX* ctx, int position, int vertical) { return patternOffset(ctx, position, vertical, 2); }

GdkGC* SSDrawingGC(SSX* ctx, GdkDrawable* on) {
  GdkGC*& gc = gcs()[ctx].drawing;
  if (!gc && on) {
    gc = gdk_gc_new(on);
    setForeground(gc, KvBlackPixel());
    GdkColor bg{};
    bg.pixel = guint32(KvWhitePixel());
    gdk_gc_set_background(gc, &bg);
    gdk_gc_set_exposures(gc, TRUE);
  }
  return gc;
}

GdkGC* SSCopyingGC(SSX* ctx, GdkDrawable* on) {
  GdkGC*& gc = gcs()[ctx].copying;
  if (!gc && on) gc = gdk_gc_new(on);
  return gc;
}

void SetXORMode(SSX* ctx) {
  if (GdkGC* gc = SSDrawingGC(ctx, nullptr)) {
    // Under XOR this value turns black pixels white and white ones black.
    setForeground(gc, KvBlackPixel() ^ KvWhitePixel());
    gdk_gc_set_function(gc, GDK_XOR);
  }
}

void ResetXORMode(SSX* ctx) {
  if (GdkGC* gc = SSDrawingGC(ctx, nullptr)) {
    // Restores black, not whatever foreground was set before SetXORMode.
    setForeground(gc, KvBlackPixel());
    gdk_gc_set_function(gc, GDK_COPY);
  }
}

void SSFreeGCs(SSX* ctx) {
  // Uses find because indexing would insert an entry for an unknown context.
  auto it = gcs().find(ctx);
  if (it == gcs().end()) return;
  if (it->second.drawing) g_object_unref(it->second.drawing);
  if (it->second.copying) g_object_unref(it->second.copying);
  gcs().erase(it);
}
