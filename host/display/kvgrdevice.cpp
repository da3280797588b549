// The display's drawing device for graphics: polylines and Bezier segments filled and
// stroked with the path attributes, rectangles filled, in the raster function of the
// attributes and within the clip box and clip outline.
#include "kvgrdevice.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtstate.h"
#include "gedevtable.h"
#include "gedoc.h"
#include "imgglom.h"
#include "imgraster.h"
#include "imgse.h"
#include "imgtext.h"
#include "kvgc.h"
#include "kvtext.h"
#include "ofruntime.h"
#include "suitedirs.h"

namespace {

constexpr int kBezierSteps = 16;

// A widget's window, or an off-screen pixmap drawn into as it is.
GdkDrawable* windowOf(void* drawable) {
  auto* w = static_cast<GtkWidget*>(drawable);
  if (w && GTK_IS_WIDGET(w)) return w->window;
  return drawable && GDK_IS_PIXMAP(drawable) ? GDK_DRAWABLE(drawable) : nullptr;
}

// The pixel of a colour; in xor it is taken against the paper, so that black shows
// black on white and a second drawing takes it off again. Feedback in the paper's
// own colour would not show at all: it inverts instead.
GdkColor colourOf(const NamedColor& c, int function) {
  GdkColor g{};
  // The screen pixels of recent colours are kept, 64 by a hash of the colour: things
  // drawn one after another, and the cells of a picture, mostly share few colours.
  struct Known {
    uint32_t cmyk;
    unsigned long pixel;
    bool set;
  };
  static Known known[64];
  const uint32_t cmyk = uint32_t(c.cyan) | uint32_t(c.magenta) << 8 | uint32_t(c.yellow) << 16 | uint32_t(c.black) << 24;
  Known& k = known[(cmyk * 2654435761u) >> 26];
  if (!k.set || k.cmyk != cmyk) k = {cmyk, KvPixelFromCMYK(c.cyan, c.magenta, c.yellow, c.black, 255), true};
  const unsigned long lastPixel = k.pixel;
  g.pixel = function == 0 ? KvWhitePixel() : function == 15 ? KvBlackPixel() : lastPixel;
  if (function == 6) {
    g.pixel ^= KvWhitePixel();
    if (g.pixel == 0) g.pixel = KvWhitePixel() ^ KvBlackPixel();
  }
  return g;
}

// The raster functions of the attributes: 0 clear, 3 copy, 6 xor, 10 invert, 15 set.
// Clear and set mean the paper and the ink: on a display whose black is pixel 0 the
// bitwise forms would draw frames white on white, so they copy white and black.
GdkFunction functionOf(int f) {
  switch (f) {
    case 6: return GDK_XOR;
    case 10: return GDK_INVERT;
    default: return GDK_COPY;
  }
}

GdkPoint pixel(const Point& p) { return {gint16(std::clamp(conv_i_p32(p.x), -32768, 32767)), gint16(std::clamp(conv_i_p32(p.y), -32768, 32767))}; }

// A polyline record as pixels: straight points as they are, pairs of points with
// their control points as cubic segments. Into a buffer the caller keeps, so that a
// page of small things does not take a heap block for each.
void flattenInto(const GePolyRecord& r, std::vector<GdkPoint>& out) {
  out.clear();
  if (r.controlCount <= 0 || !r.controls) {
    for (int i = 0; i < r.pointCount; i++) out.push_back(pixel(r.points[i]));
    return;
  }
  for (int i = 0; i + 1 < r.pointCount && i + 1 < r.controlCount; i += 2) {
    const Point &a = r.points[i], &b = r.controls[i], &c = r.controls[i + 1], &d = r.points[i + 1];
    for (int s = out.empty() ? 0 : 1; s <= kBezierSteps; s++) {
      const double t = double(s) / kBezierSteps, u = 1 - t;
      const double x = u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x;
      const double y = u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y;
      out.push_back(pixel({int32_t(x), int32_t(y)}));
    }
  }
}

std::vector<GdkPoint> flatten(const GePolyRecord& r) {
  std::vector<GdkPoint> out;
  flattenInto(r, out);
  return out;
}

// The rectangle whose four corners, in order and closed or not, the points are; false
// for any other outline. The server fills and frames such a rectangle as it does the
// polygon of its corners, and faster.
bool uprightRectangle(const std::vector<GdkPoint>& p, GdkRectangle& r) {
  const size_t n = p.size();
  if (n != 4 && !(n == 5 && p[4].x == p[0].x && p[4].y == p[0].y)) return false;
  const bool across = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
  const bool down = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
  if (!across && !down) return false;
  const int x0 = std::min(p[0].x, p[2].x), x1 = std::max(p[0].x, p[2].x);
  const int y0 = std::min(p[0].y, p[2].y), y1 = std::max(p[0].y, p[2].y);
  r = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

GdkRectangle clipRectangle(const GeClipBox& clip) {
  const int x0 = conv_i_p32(clip.x), y0 = conv_i_p32(clip.y);
  return {x0, y0, conv_i_p32(clip.x + clip.width) - x0, conv_i_p32(clip.y + clip.height) - y0};
}

// The pixels a call may touch: its clip box (all of the drawable without one) within
// every outline of its clip path.
GdkRegion* clipRegion(const GeClipBox* clip, const GeClipOutline* outline) {
  GdkRectangle r = clip ? clipRectangle(*clip) : GdkRectangle{-32768, -32768, 65535, 65535};
  GdkRegion* region = gdk_region_rectangle(&r);
  for (int i = 0; outline && i < outline->count; i++) {
    std::vector<GdkPoint> p = flatten(outline->records[i]);
    if (p.size() < 3) continue;
    GdkRegion* shape = gdk_region_polygon(p.data(), int(p.size()), GDK_EVEN_ODD_RULE);
    gdk_region_intersect(region, shape);
    gdk_region_destroy(shape);
  }
  return region;
}

// The device's GCs, kept between calls (for one drawable), each with the raster
// function and the clip box (device units) and, when given, the clip outline as a
// region, set again only when they changed. Outlines are stroked with a GC of their
// own, so that a page of things filled in many colours and framed in one sends the
// frames' colour once instead of twice a thing.
struct CachedGc {
  GdkDrawable* drawable = nullptr;
  GdkGC* gc = nullptr;
  GeClipBox clip{0, 0, -1, -1};
  bool outlined = false;
  int lineWidth = -1;
  GdkLineStyle lineStyle = GDK_LINE_SOLID;
  GdkFunction function = GDK_COPY;
  // The foreground pixel last given to the GC: runs of things in one colour send it once.
  unsigned long foreground = 0;
  bool foregroundSet = false;
};
enum { kFillGc, kLineGc };
CachedGc kept[2];
// The one the last gcFor gave.
CachedGc* cur = &kept[kFillGc];

void setForeground(GdkGC* gc, const GdkColor& c) {
  if (cur->foregroundSet && cur->foreground == c.pixel) return;
  gdk_gc_set_foreground(gc, &c);
  cur->foreground = c.pixel;
  cur->foregroundSet = true;
}

GdkGC* gcFor(GdkDrawable* w, const GeClipBox* clip, const GeClipOutline* outline, int function, int which = kFillGc) {
  cur = &kept[which];
  CachedGc& cached = *cur;
  if (cached.drawable != w) {
    if (cached.gc) g_object_unref(cached.gc);
    cached = CachedGc{w, gdk_gc_new(w)};
  }
  GdkGC* gc = cached.gc;
  if (functionOf(function) != cached.function) {
    cached.function = functionOf(function);
    gdk_gc_set_function(gc, cached.function);
  }
  const bool outlined = outline && outline->count > 0;
  const GeClipBox box = clip ? *clip : GeClipBox{0, 0, -1, -1};
  if (!outlined && !cached.outlined && std::memcmp(&box, &cached.clip, sizeof box) == 0) return gc;
  cached.clip = box;
  cached.outlined = outlined;
  if (!clip) {
    gdk_gc_set_clip_region(gc, nullptr);
    return gc;
  }
  if (!outlined) {
    GdkRectangle r = clipRectangle(*clip);
    gdk_gc_set_clip_rectangle(gc, &r);
    return gc;
  }
  GdkRegion* region = clipRegion(clip, outline);
  gdk_gc_set_clip_region(gc, region);
  gdk_region_destroy(region);
  return gc;
}

// --- Fills ---------------------------------------------------------------------------
// Numbered patterns and gradients are painted as the rasteriser paints them, so that
// the window shows what a converted picture shows: the patterns are the suite's
// pattern file's (pattern n of a fill is the file's pattern of id n + 1), anchored at
// the shape's box, and a gradient is the rasteriser's fill map of the shape's box.

// The built-in patterns of the suite's pattern file, in the language folder of the
// suite's directory as the converter finds them; loaded again only when the suite's
// directory changes. Without the file every pattern is empty and a patterned fill is
// solid.
const bmap& builtInPatterns() {
  static bmap loaded{};
  static std::string loadedFor;
  static bool once = false;
  const std::string suite = RuveCorvexDir ? RuveCorvexDir : "";
  if (once && suite == loadedFor) return loaded;
  for (int i = 0; i < loaded.patternCount; i++) std::free(loaded.patterns[i].bits);
  std::free(loaded.patterns);
  loaded = bmap{};
  CvtState cvt{};
  // The look-up names the process's language folder too: that stays as it was.
  char* const languageFolder = KvLangDir;
  cvt.dataDir = suite.empty() ? nullptr : standalonegetlangdir(suite.c_str(), nullptr);
  KvLangDir = languageFolder;
  load_bit_patterns(nullptr, &cvt, &loaded);
  once = true;
  loadedFor = suite;
  return loaded;
}

const BitPattern* patternOf(const FillSlot& f) { return KvBuiltInPattern(f.patternIndex); }

NamedColor mixed(const NamedColor& fore, const NamedColor& back, double share) {
  NamedColor c = fore;
  auto mix = [share](uint8_t f, uint8_t b) { return uint8_t(std::lround(b + (int(f) - int(b)) * share)); };
  c.cyan = mix(fore.cyan, back.cyan), c.magenta = mix(fore.magenta, back.magenta);
  c.yellow = mix(fore.yellow, back.yellow), c.black = mix(fore.black, back.black);
  return c;
}

// Kinds: 0 built-in pattern, 1 named fill, 2 linear, 3 radial, 4 rectangular and 6
// bilinear gradient, 5 a share in per mille of the foreground over the background.
// A pattern whose two colours are one, or that the pattern file lacks, is solid.
bool solidFill(const FillSlot& f) {
  if (f.patternKind == 5) return true;
  if (f.patternKind == 0) return !patternOf(f) || cvt_get_rgb(f.foreColor) == cvt_get_rgb(f.backColor);
  return f.patternKind == 1 && !f.bitmap;
}

NamedColor solidColour(const FillSlot& f) {
  if (f.patternKind == 5) return mixed(f.foreColor, f.backColor, std::clamp(f.patternIndex, 0, 1000) / 1000.0);
  return f.foreColor;
}

// A 1-bit picture of rows from the top, most significant bit first, as a stipple.
GdkBitmap* stippleOf(GdkDrawable* w, const uint8_t* packed, int width, int height) {
  const int rowBytes = (width + 7) / 8;
  // GDK's bitmaps take the least significant bit first.
  std::vector<gchar> bits(size_t(rowBytes) * size_t(height));
  for (int y = 0; y < height; y++)
    for (int b = 0; b < rowBytes; b++) {
      const uint8_t v = packed[y * rowBytes + b];
      uint8_t r = 0;
      for (int k = 0; k < 8; k++)
        if (v & (0x80 >> k)) r |= uint8_t(1 << k);
      bits[size_t(y * rowBytes + b)] = gchar(r);
    }
  return gdk_bitmap_create_from_data(w, bits.data(), width, height);
}

// A named fill shown in the colours of its own map: one of a byte a pixel that has
// a map with colours. Any other, a byte a pixel whose map is missing among them, is
// shown by the bits of its rows in the slot's two colours, as the converter paints
// it.
const cmap* tileMap(const FillSlot& f) {
  const auto* map = static_cast<const cmap*>(f.bitmapCmap);
  return f.bitmapDepth == 8 && map && map->count > 0 ? map : nullptr;
}

// A named fill of a colour map as a tile in its colours, painted with a GC of its
// own: the fill's GC is clipped to the polygon, which the tile's corner lies outside.
GdkPixmap* tileOf(GdkDrawable* w, const FillSlot& f) {
  const cmap* map = tileMap(f);
  const auto* const* rows = reinterpret_cast<const uint8_t* const*>(f.bitmap);
  GdkPixmap* tile = gdk_pixmap_new(w, f.bitmapWidth, f.bitmapHeight, -1);
  GdkGC* gc = gdk_gc_new(tile);
  for (int y = 0; y < f.bitmapHeight; y++)
    for (int x = 0; x < f.bitmapWidth; x++) {
      const int entry = rows[y][x];
      GdkColor c{};
      if (entry < map->count) {
        const NamedColor& e = map->entries[entry];
        c.pixel = KvPixelFromCMYK(e.cyan, e.magenta, e.yellow, e.black, 255);
      } else {
        c.pixel = KvBlackPixel();
      }
      gdk_gc_set_foreground(gc, &c);
      gdk_draw_point(tile, gc, x, y);
    }
  g_object_unref(gc);
  return tile;
}

// A gradient: the rasteriser's fill map of the shape's box, its pixels put where the
// GC's clip lets them. A box of more than kMapPixels (a shape zoomed far in) has its
// map made at a fraction of its size, each pixel shown as a square of pixels.
constexpr int64_t kMapPixels = int64_t(1) << 20;

void gradientFill(GdkDrawable* w, GdkGC* gc, const FillPattern& attr, const std::vector<GdkPoint>& p,
                  const GdkRectangle& box, const GdkRectangle& shown) {
  int scale = 1;
  while (int64_t(box.width / scale + 1) * (box.height / scale + 1) > kMapPixels) scale *= 2;
  std::vector<Point> points;
  points.reserve(p.size());
  for (const GdkPoint& q : p) points.push_back({(q.x - box.x) / scale, (q.y - box.y) / scale});
  CvtState cvt{};
  Point* lists[1] = {points.data()};
  const int counts[1] = {int(points.size())};
  create_gmap(nullptr, &cvt, &attr, 1, counts, lists, 0);
  const gmap* m = cvt.fillMap;
  if (m && shown.width > 0 && shown.height > 0) {
    std::vector<guchar> rgb(size_t(shown.width) * size_t(shown.height) * 3, 255);
    for (int y = 0; y < shown.height; y++) {
      const int my = (shown.y + y - box.y) / scale - m->y;
      if (my < 0 || my >= m->height) continue;
      for (int x = 0; x < shown.width; x++) {
        const int mx = (shown.x + x - box.x) / scale - m->x;
        if (mx < 0 || mx >= m->width) continue;
        std::memcpy(&rgb[(size_t(y) * size_t(shown.width) + size_t(x)) * 3], m->data + int64_t(my) * m->rowBytes + 3 * mx, 3);
      }
    }
    gdk_draw_rgb_image(w, gc, shown.x, shown.y, shown.width, shown.height, GDK_RGB_DITHER_NONE, rgb.data(),
                       shown.width * 3);
  }
  destroy_fillmap(nullptr, &cvt);
}

// A two-colour pattern (a numbered one, or the bits of a named fill), stippled from
// the shape's box's corner: both colours, or only the bits of the colour that is not
// transparent.
void patternFill(GdkDrawable* w, GdkGC* gc, const FillSlot& f, const BitPattern& pattern, int function,
                 std::vector<GdkPoint>& p, const GdkRectangle& box) {
  const bool clearFore = cvt_get_rgb(f.foreColor) == kRgbTransparent, clearBack = cvt_get_rgb(f.backColor) == kRgbTransparent;
  if (clearFore && clearBack) return;
  std::vector<uint8_t> bits(pattern.bits, pattern.bits + size_t(pattern.rowBytes) * size_t(pattern.height));
  if (clearFore)
    for (uint8_t& b : bits) b = uint8_t(~b);
  GdkBitmap* stipple = stippleOf(w, bits.data(), pattern.width, pattern.height);
  GdkColor fore = colourOf(clearFore ? f.backColor : f.foreColor, function), back = colourOf(f.backColor, function);
  gdk_gc_set_foreground(gc, &fore);
  gdk_gc_set_background(gc, &back);
  gdk_gc_set_stipple(gc, stipple);
  gdk_gc_set_ts_origin(gc, box.x, box.y);
  gdk_gc_set_fill(gc, clearFore || clearBack ? GDK_STIPPLED : GDK_OPAQUE_STIPPLED);
  gdk_draw_polygon(w, gc, TRUE, p.data(), int(p.size()));
  g_object_unref(stipple);
}

// A fill that is not one colour: a pattern or named fill stippled or tiled, or a
// gradient's fill map, within the polygon, the clip box and the clip outline.
void fillPolygon(GdkDrawable* w, std::vector<GdkPoint>& p, const FillPattern& attr, int function,
                 const GeClipBox* clip, const GeClipOutline* outline) {
  const FillSlot& f = attr.fill;
  GdkGC* gc = gdk_gc_new(w);
  gdk_gc_set_function(gc, functionOf(function));
  GdkRegion* region = clipRegion(clip, outline);
  GdkRegion* shape = gdk_region_polygon(p.data(), int(p.size()), GDK_EVEN_ODD_RULE);
  gdk_region_intersect(region, shape);
  GdkRectangle box, shown;
  gdk_region_get_clipbox(shape, &box);
  gdk_region_get_clipbox(region, &shown);
  gdk_region_destroy(shape);
  gdk_gc_set_clip_region(gc, region);
  gdk_region_destroy(region);
  if (f.patternKind == 0 && !(attr.fillFlags2 & 2)) {
    patternFill(w, gc, f, *patternOf(f), function, p, box);
  } else if (f.patternKind == 1 && !(attr.fillFlags2 & 2) && !tileMap(f)) {
    // The first bits of each row, as many as the fill is wide.
    const auto* const* rows = reinterpret_cast<const uint8_t* const*>(f.bitmap);
    BitPattern bits{0, nullptr, f.bitmapWidth, f.bitmapHeight, (f.bitmapWidth + 7) / 8, nullptr};
    std::vector<uint8_t> packed(size_t(bits.rowBytes) * size_t(bits.height));
    for (int y = 0; y < bits.height; y++) std::memcpy(&packed[size_t(y) * size_t(bits.rowBytes)], rows[y], size_t(bits.rowBytes));
    bits.bits = packed.data();
    patternFill(w, gc, f, bits, function, p, box);
  } else if (f.patternKind == 1 && !(attr.fillFlags2 & 2)) {
    GdkPixmap* tile = tileOf(w, f);
    gdk_gc_set_tile(gc, tile);
    gdk_gc_set_ts_origin(gc, box.x, box.y);
    gdk_gc_set_fill(gc, GDK_TILED);
    gdk_draw_polygon(w, gc, TRUE, p.data(), int(p.size()));
    g_object_unref(tile);
  } else {
    gradientFill(w, gc, attr, p, box, shown);
  }
  g_object_unref(gc);
}

// While a print stream is recorded, the polylines go into it as one path record, in
// device units (mils at the print zoom), curves flattened into their points.
void record(int count, const FillPattern* attr, const GePolyRecord* records, const GeClipBox* clip) {
  std::vector<std::vector<Point>> points;
  std::vector<path> paths;
  paths.reserve(size_t(std::max(count, 0)));
  for (int i = 0; i < count; i++) {
    const GePolyRecord& r = records[i];
    if (r.controlCount <= 0 || !r.controls) {
      // Straight points go as they are.
      if (r.pointCount > 0 && r.points) paths.push_back({r.pointCount, 0, r.points, nullptr});
      continue;
    }
    if (points.empty()) points.reserve(size_t(count));
    std::vector<Point>& out = points.emplace_back();
    {
      for (int k = 0; k + 1 < r.pointCount && k + 1 < r.controlCount; k += 2) {
        const Point &a = r.points[k], &b = r.controls[k], &c = r.controls[k + 1], &d = r.points[k + 1];
        for (int step = out.empty() ? 0 : 1; step <= kBezierSteps; step++) {
          const double t = double(step) / kBezierSteps, u = 1 - t;
          out.push_back({int32_t(u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x),
                         int32_t(u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y)});
        }
      }
    }
    if (!out.empty()) paths.push_back({int32_t(out.size()), 0, out.data(), nullptr});
  }
  if (paths.empty()) return;
  const int32_t box[4] = {clip ? clip->x : 0, clip ? clip->y : 0, clip ? clip->width : 0, clip ? clip->height : 0};
  kv_se_pline(nullptr, int(paths.size()), attr, paths.data(), clip ? box : nullptr, nullptr);
}

void polyline(GE*, void* drawable, int count, const FillPattern* attr, const GePolyRecord* records,
              const GeClipBox* clip, const GeClipOutline* outline) {
  if (TmAmSE) {
    if (attr) record(count, attr, records, clip);
    return;
  }
  GdkDrawable* w = windowOf(drawable);
  if (!w || !attr) return;
  // A clip outline is made into a region for each GC it is set on: the one GC then.
  const bool outlined = outline && outline->count > 0;
  GdkGC* fillGc = nullptr;
  GdkGC* lineGc = nullptr;
  static std::vector<GdkPoint> p;
  for (int i = 0; i < count; i++) {
    flattenInto(records[i], p);
    if (p.empty()) continue;
    GdkRectangle box;
    const bool upright = uprightRectangle(p, box);
    if ((attr->fillFlags & 0x02) && p.size() > 2) {
      if (solidFill(attr->fill)) {
        if (!fillGc) fillGc = gcFor(w, clip, outline, attr->lineJoin, kFillGc);
        cur = &kept[kFillGc];
        setForeground(fillGc, colourOf(solidColour(attr->fill), attr->lineJoin));
        if (upright)
          gdk_draw_rectangle(w, fillGc, TRUE, box.x, box.y, box.width, box.height);
        else
          gdk_draw_polygon(w, fillGc, TRUE, p.data(), int(p.size()));
      } else {
        fillPolygon(w, p, *attr, attr->lineJoin, clip, outline);
      }
    }
    if (attr->fillFlags & 0x04) {
      if (!lineGc) lineGc = outlined && fillGc ? fillGc : gcFor(w, clip, outline, attr->lineJoin, outlined ? kFillGc : kLineGc);
      cur = &kept[outlined ? kFillGc : kLineGc];
      GdkGC* gc = lineGc;
      setForeground(gc, colourOf(attr->line.foreColor, attr->lineJoin));
      const int width = std::max(0, conv_i_p32(attr->lineWidth));
      const GdkLineStyle style = attr->lineStyle ? GDK_LINE_ON_OFF_DASH : GDK_LINE_SOLID;
      if (width != cur->lineWidth || style != cur->lineStyle) {
        gdk_gc_set_line_attributes(gc, width, style, GDK_CAP_BUTT, GDK_JOIN_MITER);
        cur->lineWidth = width;
        cur->lineStyle = style;
      }
      // A closed upright rectangle in solid lines drawn over is framed as the line of its
      // corners. Dashes and xor keep the line, whose dash phase and corner pixels the
      // server may treat otherwise.
      if (upright && p.size() == 5 && style == GDK_LINE_SOLID && cur->function == GDK_COPY)
        gdk_draw_rectangle(w, gc, FALSE, box.x, box.y, box.width, box.height);
      else
        gdk_draw_lines(w, gc, p.data(), int(p.size()));
    }
  }
}

void segment(GE* ge, void* drawable, const FillPattern* attr, const GePolyRecord* record, const GeClipBox* clip) {
  polyline(ge, drawable, 1, attr, record, clip, nullptr);
}

void fillRect(GE*, void* drawable, int deviceUnits, int x, int y, int width, int height, int function, int pattern,
              const cmap* maps, int foreground, int, int, int, const GeClipBox* clip) {
  // A print stream records paths only: the screen stays as it is.
  if (TmAmSE) return;
  GdkDrawable* w = windowOf(drawable);
  if (!w) return;
  GdkGC* gc = gcFor(w, clip, nullptr, function == 0 ? 3 : function);
  // Pattern 0 is the paper, the others the desk's grey; a plain copy takes the
  // foreground entry of the map it is given, clear and set the paper and the ink.
  GdkColor c{};
  c.pixel = pattern == 0 ? KvWhitePixel() : KvPixelFromCMYK(0, 0, 0, 64, 255);
  if (pattern == 0 && function == 15) c.pixel = KvBlackPixel();
  if (pattern == 0 && function == 3 && maps && maps->entries && foreground >= 0 && foreground < maps->count)
    c = colourOf(maps->entries[foreground], 3);
  setForeground(gc, c);
  if (deviceUnits) {
    const int x1 = conv_i_p32(x + width), y1 = conv_i_p32(y + height);
    x = conv_i_p32(x), y = conv_i_p32(y);
    width = x1 - x, height = y1 - y;
  }
  gdk_draw_rectangle(w, gc, TRUE, x, y, width, height);
}

// Grid points in device units, within x0, x1, y0, y1 (device units), in black.
std::vector<GdkPoint> gridPixels(int count, const GeGridPoint* points) {
  std::vector<GdkPoint> out(size_t(std::max(count, 0)));
  for (int i = 0; i < count; i++) out[size_t(i)] = pixel({points[i].x, points[i].y});
  return out;
}

GdkGC* gridGc(GdkDrawable* w, const int32_t* clip) {
  const GeClipBox box{clip[0], clip[2], clip[1] - clip[0] + 1, clip[3] - clip[2] + 1};
  GdkGC* gc = gcFor(w, &box, nullptr, 3);
  GdkColor c{};
  c.pixel = KvBlackPixel();
  setForeground(gc, c);
  gdk_gc_set_line_attributes(gc, 0, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
  cur->lineWidth = 0;
  cur->lineStyle = GDK_LINE_SOLID;
  return gc;
}

// The rubber band: exclusive-or lines in white, so that drawing a band twice leaves
// the window as it was.
void ppLine(GE*, void* drawable, int count, const Point* points) {
  GdkDrawable* w = windowOf(drawable);
  if (!w || count < 2) return;
  GdkGC* gc = gcFor(w, nullptr, nullptr, 6);
  GdkColor c{};
  c.pixel = KvWhitePixel();
  setForeground(gc, c);
  if (cur->lineWidth != 0 || cur->lineStyle != GDK_LINE_SOLID) {
    cur->lineWidth = 0;
    cur->lineStyle = GDK_LINE_SOLID;
    gdk_gc_set_line_attributes(gc, 0, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
  }
  std::vector<GdkPoint> line;
  line.reserve(size_t(count));
  for (int i = 0; i < count; i++) line.push_back(pixel(points[i]));
  gdk_draw_lines(w, gc, line.data(), count);
}

void drawLines(GE*, void* drawable, int count, const GeGridPoint* points, const int32_t* clip) {
  if (TmAmSE) return;
  GdkDrawable* w = windowOf(drawable);
  if (!w || count < 2) return;
  std::vector<GdkPoint> p = gridPixels(count, points);
  gdk_draw_lines(w, gridGc(w, clip), p.data(), count);
}

void drawPoints(GE*, void* drawable, int count, const GeGridPoint* points, const int32_t* clip) {
  if (TmAmSE) return;
  GdkDrawable* w = windowOf(drawable);
  if (!w || count < 1) return;
  std::vector<GdkPoint> p = gridPixels(count, points);
  gdk_draw_points(w, gridGc(w, clip), p.data(), count);
}

// A selection handle: a square of five pixels inverted about the point, or beside
// it on the side its alignment names (-1 before, 1 after, 0 centred).
void drawHandle(GE*, void* drawable, int x, int y, int, int alignX, int alignY, const GeClipBox* clip) {
  if (TmAmSE) return;
  GdkDrawable* w = windowOf(drawable);
  if (!w) return;
  GdkGC* gc = gcFor(w, clip, nullptr, 10);
  const int px = conv_i_p32(x) - 2 + 3 * alignX, py = conv_i_p32(y) - 2 + 3 * alignY;
  gdk_draw_rectangle(w, gc, TRUE, px, py, 5, 5);
}

// An image of 1 bit (set bits black), 8 bits (entries of its colour map) or 24 bits
// (red, green and blue) drawn over
// the device box of its corners, each screen pixel taking the image pixel under it.
// While a print stream is open the image goes into it as one image record: its
// corners in device units, its rows packed to whole words as the stream's readers
// expect them.
void recordImage(GE* ge, const uint8_t* data, const GeImageRecord* image, const FillPattern* attr,
                 const ImageData* thingData, int zoomX, int zoomY, const cmap* map, const GeClipBox* clip) {
  if (!data || !image || !thingData || !thingData->corners.pts || thingData->corners.npts < 4) return;
  if (image->width <= 0 || image->height <= 0 || image->depth <= 0 || image->rowBytes <= 0) return;
  const int64_t packed = (int64_t(image->width) * image->depth + 15) / 16 * 2;
  if (packed > image->rowBytes) return;
  std::vector<uint8_t> rows;
  const uint8_t* pixels = data;
  if (packed != image->rowBytes) {
    rows.resize(size_t(packed) * size_t(image->height));
    for (int y = 0; y < image->height; y++)
      std::memcpy(&rows[size_t(y) * size_t(packed)], data + size_t(y) * size_t(image->rowBytes), size_t(packed));
    pixels = rows.data();
  }
  Point corners[5];
  for (int i = 0; i < 5; i++) {
    const Point p = thingData->corners.pts[i < thingData->corners.npts ? i : 0];
    corners[i] = {int32_t((int64_t(p.x) - ge->viewX) * zoomX / 1000 + ge->winRect[0]),
                  int32_t((int64_t(p.y) - ge->viewY) * zoomY / 1000 + ge->winRect[1])};
  }
  path placement{5, 0, corners, nullptr};
  const SeImage picture{image->height, image->width, image->depth, int32_t(packed), 0, pixels, nullptr, nullptr, 0};
  const int32_t box[4] = {clip ? clip->x : 0, clip ? clip->y : 0, clip ? clip->width : 0, clip ? clip->height : 0};
  kv_se_pimage(nullptr, &corners[0].x, &picture, attr, &placement, 1.0, 1.0, image->depth == 8 ? map : nullptr,
               clip ? box : nullptr);
}

void putImage(GE* ge, void* drawable, int, const uint8_t* data, const GeImageRecord* image, const FillPattern* attr,
              const ImageData* thingData, int zoomX, int zoomY, const cmap* map, const GeClipBox* clip) {
  if (TmAmSE) {
    recordImage(ge, data, image, attr, thingData, zoomX, zoomY, map, clip);
    return;
  }
  GdkDrawable* w = windowOf(drawable);
  if (!w || !data || !image || !thingData || !thingData->corners.pts || thingData->corners.npts < 3) return;
  if (image->width <= 0 || image->height <= 0 || (image->depth != 1 && image->depth != 8 && image->depth != 24)) return;
  // A row shorter than the picture's width of pixels (a damaged record) would be
  // read past its end: nothing is drawn, as for the recorded picture.
  if (int64_t(image->width) * image->depth > int64_t(image->rowBytes) * 8) return;
  const Point a = thingData->corners.pts[0], b = thingData->corners.pts[2];
  auto devX = [&](int32_t x) { return conv_i_p32(int32_t((int64_t(x) - ge->viewX) * zoomX / 1000 + ge->winRect[0])); };
  auto devY = [&](int32_t y) { return conv_i_p32(int32_t((int64_t(y) - ge->viewY) * zoomY / 1000 + ge->winRect[1])); };
  const int x0 = std::min(devX(a.x), devX(b.x)), y0 = std::min(devY(a.y), devY(b.y));
  const int width = std::abs(devX(b.x) - devX(a.x)), height = std::abs(devY(b.y) - devY(a.y));
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return;
  std::vector<guchar> rgb(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; y++) {
    const uint8_t* row = data + size_t(int64_t(y) * image->height / height) * size_t(image->rowBytes);
    for (int x = 0; x < width; x++) {
      const int sx = int(int64_t(x) * image->width / width);
      guchar* out = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
      if (image->depth == 24) {
        std::memcpy(out, row + size_t(sx) * 3, 3);
        continue;
      }
      unsigned long pixel;
      if (image->depth == 1) {
        pixel = (row[sx >> 3] & (0x80 >> (sx & 7))) ? KvBlackPixel() : KvWhitePixel();
      } else {
        const int entry = row[sx];
        pixel = map && entry < map->count ? colourOf(map->entries[entry], 3).pixel : KvBlackPixel();
      }
      out[0] = guchar(pixel >> 16), out[1] = guchar(pixel >> 8), out[2] = guchar(pixel);
    }
  }
  GdkGC* gc = gcFor(w, clip, nullptr, 3);
  gdk_draw_rgb_image(w, gc, x0, y0, width, height, GDK_RGB_DITHER_NONE, rgb.data(), width * 3);
}

}  // namespace

const BitPattern* KvBuiltInPattern(int index) {
  const bmap& b = builtInPatterns();
  for (int i = 0; i < b.patternCount; i++)
    if (b.patterns[i].id == index + 1 && b.patterns[i].bits && b.patterns[i].width > 0 && b.patterns[i].height > 0)
      return &b.patterns[i];
  return nullptr;
}

void KvGdkDeviceForget(void* drawable) {
  for (CachedGc& k : kept) {
    if (!k.gc || k.drawable != windowOf(drawable)) continue;
    g_object_unref(k.gc);
    k = CachedGc{};
  }
}

int conv_i_p32(int units) { return int(int64_t(units) * 3 / 40); }

void TmBblt(void* drawable, const int16_t* r) {
  if (TmAmSE || !r || r[1] != 3) return;
  GdkDrawable* w = windowOf(drawable);
  if (!w) return;
  const int width = conv_i_p32(r[4]), height = conv_i_p32(r[5]);
  if (width <= 0 || height <= 0) return;
  GdkGC* gc = gdk_gc_new(w);
  // Parts of the source the window does not hold come as exposures of the
  // destination, which the window's owner paints.
  gdk_gc_set_exposures(gc, TRUE);
  gdk_draw_drawable(w, gc, w, conv_i_p32(r[10]), conv_i_p32(r[11]), conv_i_p32(r[2]), conv_i_p32(r[3]), width,
                    height);
  g_object_unref(gc);
}

const GeDevice& KvGdkDevice() {
  static const GeDevice device = [] {
    GeDevice d{};
    d.polyline = polyline;
    d.segment = segment;
    d.fillRect = fillRect;
    d.drawLines = drawLines;
    d.drawPoints = drawPoints;
    d.drawHandle = drawHandle;
    d.putImage = putImage;
    d.ppLine = ppLine;
    d.recording = [] { return TmAmSE; };
    return d;
  }();
  return device;
}
