// The display stream of a window a remote client shows. Drawing reaches the client
// through a device wrapped round the window's own: each call draws as before and is
// then sent, so that the renderer knows nothing of the client.
#include "gejava.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "cmaps.h"
#include "cvtutl2.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gemarks.h"
#include "gemenu.h"
#include "gecmds.h"
#include "gepage.h"
#include "gepalette.h"
#include "geribbon.h"
#include "geview.h"
#include "kvgrdevice.h"
#include "kvjava.h"
#include "kvregistry.h"
#include "kvtasks.h"
#include "kvtext.h"
#include "kvwindow.h"
#include "xlt.h"

// Mirrors the drawing and the state of a graphic to a remote client as numbered messages.
// geSetRemote marks the graphic and swaps in a device whose drawing calls run the saved local
// device first and then pass the same data to the gJava functions, which turn units into pixels
// and send arrays. A record kept for each graphic remembers the attributes sent last, so that
// later messages carry just the differences, and whether drawing awaits a flush. Opening,
// reloading or resizing the window makes the next message carry all attributes again. The
// remaining functions report scrolling, zoom, selection, palette, colours and menus, and do
// nothing for a graphic that is not remote.
extern int TmAmSE;

namespace {

// What the stream keeps for one client: whether attributes went out since the window
// opened (or was resized), the record sent last, whether anything was drawn since
// the display cache was cleared, and the size of the client's window in units.
struct Remote {
  bool attrsSent = false;
  // Meaningful only while attrsSent is true; until then java_make_attr sends the full set and
  // fills it.
  FillPattern last{};
  // Drawing sets both. Clearing the display cache resets dirty and flushing it resets unflushed,
  // so one can be false while the other is true.
  bool dirty = false, unflushed = false;
  int32_t width = 0, height = 0;
};

// Keyed by address, so a graphic's record has to be erased before the graphic goes; otherwise a
// new one at the same address would inherit its state.
std::unordered_map<const GE*, Remote>& remotes() {
  static std::unordered_map<const GE*, Remote> map;
  return map;
}

// Creates a default record on first use, so callers need no test for a missing one.
Remote& remoteOf(GE* ge) { return remotes()[ge]; }

// Prefers the task's remote window, then the task's uid, and uses the graphic's own id only when
// it has no task.
int32_t windowOf(GE* ge) {
  const KvTask* t = TaskInfo(ge->pid);
  if (t && t->remoteWindowId) return t->remoteWindowId;
  return t ? t->uid : ge->gfxId;
}

// The numbered messages of the stream all leave here; the window announcement and the menu items
// have calls of their own.
void send(GE* ge, int code, KelData value) { KvJavaNotifier(windowOf(ge), code, value); }

// The index of the colour of the list nearest a colour (RGB in the low three bytes).
uint8_t nearestColour(const std::vector<uint32_t>& colours, uint32_t c) {
  // Compares squared RGB distance and ignores the top byte. The strict comparison lets the first
  // of two equally near colours win, and an empty list gives 0. For 0x404040 against black and
  // white the distances are 12288 and 109443, so black is chosen. The list must hold at most 256
  // colours for the index to fit its byte.
  int best = 0;
  int64_t bestDistance = INT64_MAX;
  for (size_t k = 0; k < colours.size(); k++) {
    const int dr = int(c >> 16 & 255) - int(colours[k] >> 16 & 255), dg = int(c >> 8 & 255) - int(colours[k] >> 8 & 255),
              db = int(c & 255) - int(colours[k] & 255);
    const int64_t d = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
    if (d < bestDistance) bestDistance = d, best = int(k);
  }
  return uint8_t(best);
}

// An embedded object's picture for a remote client is painted off the screen: at
// most this many pixels.
constexpr int64_t kMaxCanvasPixels = 4096 * 4096;

// Drawing is sent only while no print stream is recorded.
bool drawing(GE* ge) { return geIsRemote(ge) && !TmAmSE; }

int px(int32_t units) { return conv_i_p32(units); }

KelData rectArray(int x, int y, int width, int height) {
  KelData r = KvMakeArray(0);
  r = KvAddIntToArray(r, 0, x);
  r = KvAddIntToArray(r, 1, y);
  r = KvAddIntToArray(r, 2, width);
  return KvAddIntToArray(r, 3, height);
}

// A clip x0, y0, x1, y1 (inclusive, device units) as [x, y, width, height] in pixels.
KelData clipArray(const int32_t* clip) {
  if (!clip) return KV_NULL;
  const int x0 = px(clip[0]), y0 = px(clip[1]);
  // The far edge is inclusive, hence the + 1. Converting both edges and subtracting, instead of
  // converting the width, lets neighbouring clips meet without a gap from rounding.
  return rectArray(x0, y0, px(clip[2] + 1) - x0, px(clip[3] + 1) - y0);
}

// A device call's clip box as x0, y0, x1, y1 (inclusive) in `box`; null for none.
const int32_t* cornersOf(const GeClipBox* clip, int32_t* box) {
  // The result points into the caller's box, which must stay in scope while the corners are used.
  // x = 100 with width 50 becomes 100 to 149.
  if (!clip) return nullptr;
  box[0] = clip->x, box[1] = clip->y, box[2] = clip->x + clip->width - 1, box[3] = clip->y + clip->height - 1;
  return box;
}

uint32_t packNone(const NamedColor& c, uint32_t none) {
  return (c.key & kColorTransparent) ? none : pack_java_rgb(c);
}

// The big-endian writer of the attribute values.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes() { b.reserve(100); }
  // Writes the low n bytes, highest first: put(0x0102, 2) appends 01 02. Higher bytes are dropped.
  void put(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; i--) b.push_back(uint8_t(v >> (8 * i)));
  }
};

bool sameColour(const NamedColor& a, const NamedColor& b) {
  return a.key == b.key && a.cyan == b.cyan && a.magenta == b.magenta && a.yellow == b.yellow && a.black == b.black;
}

// A fill bitmap: the colour count, the colours and a byte a cell (an index of the
// map, or 1 for a set bit of a one-bit bitmap without one).
void putBitmap(Bytes& out, const FillSlot& s) {
  const auto* map = static_cast<const cmap*>(s.bitmapCmap);
  // A count of 0 goes out for a one-bit bitmap and for an 8-bit one without a map; a negative
  // count is taken as 0.
  const int colours = s.bitmapDepth == 8 && map ? std::max(map->count, 0) : 0;
  out.put(uint32_t(colours), 4);
  for (int i = 0; i < colours; i++) out.put(pack_java_rgb(map->entries[i]), 4);
  auto* const* rows = reinterpret_cast<uint8_t* const*>(s.bitmap);
  for (int r = 0; r < s.bitmapHeight; r++)
    for (int c = 0; c < s.bitmapWidth; c++) {
      // A missing row is written as zeros, so the block keeps its length of 4 + 4 * colours +
      // width * height bytes, which the reader needs as no length is sent.
      const uint8_t* row = rows ? rows[r] : nullptr;
      uint8_t v = 0;
      // One-bit rows hold the leftmost cell in the high bit: cell 10 is byte 1, mask 0x20.
      if (row) v = s.bitmapDepth == 8 ? row[c] : ((row[c >> 3] & (0x80 >> (c & 7))) ? 1 : 0);
      out.put(v, 1);
    }
}

bool sameBitmap(const FillSlot& a, const FillSlot& b) {
  // The bitmap and its map are compared by address, not cell by cell.
  return a.bitmap == b.bitmap && a.bitmapCmap == b.bitmapCmap && a.bitmapDepth == b.bitmapDepth;
}

// The device the window had, and the wrapper that also sends each call.
GeDevice& inner() {
  // Filled by wrapDevice. It starts out all null, and an entry may stay null, so each wrapper
  // tests its pointer before calling through.
  static GeDevice d{};
  return d;
}

void wrapPolyline(GE* ge, void* drawable, int count, const FillPattern* attr, const GePolyRecord* records,
                  const GeClipBox* clip, const GeClipOutline* outline) {
  if (inner().polyline) inner().polyline(ge, drawable, count, attr, records, clip, outline);
  if (!drawing(ge)) return;
  int32_t box[4];
  gJavaPolyline(ge, count, records, attr, cornersOf(clip, box));
}

void wrapSegment(GE* ge, void* drawable, const FillPattern* attr, const GePolyRecord* record, const GeClipBox* clip) {
  if (inner().segment) inner().segment(ge, drawable, attr, record, clip);
  // A segment is a polyline of one record, so the client needs no separate message for it.
  if (drawing(ge)) gJavaPolyline(ge, 1, record, attr, nullptr);
}

void wrapFillRect(GE* ge, void* drawable, int deviceUnits, int x, int y, int width, int height, int function,
                  int pattern, const cmap* maps, int foreground, int background, int originX, int originY,
                  const GeClipBox* clip) {
  if (inner().fillRect)
    inner().fillRect(ge, drawable, deviceUnits, x, y, width, height, function, pattern, maps, foreground, background,
                     originX, originY, clip);
  if (!drawing(ge)) return;
  auto colour = [&](int i, uint32_t none) {
    return maps && maps->entries && i >= 0 && i < maps->count ? packNone(maps->entries[i], none) : none;
  };
  if (!deviceUnits) {
    // Pixels already: back to units for the sender, which converts.
    x = x * 40 / 3, y = y * 40 / 3, width = width * 40 / 3, height = height * 40 / 3;
  }
  int32_t box[4];
  gJavaFillrectUnits(ge, x, y, width, height, pattern, function, colour(foreground, 0xFF000000u),
                     colour(background, 0xFFFFFFFFu), cornersOf(clip, box));
}

void wrapHandle(GE* ge, void* drawable, int x, int y, int kind, int alignX, int alignY, const GeClipBox* clip) {
  if (inner().drawHandle) inner().drawHandle(ge, drawable, x, y, kind, alignX, alignY, clip);
  if (!drawing(ge)) return;
  int32_t box[4];
  gJavaDot(ge, x, y, kind, cornersOf(clip, box));
}

// Shared by the line and point grids, which differ in the lines value of 1 or 0. The clip is read
// without a test, so it must not be null when there are points to send.
void sendGrid(GE* ge, int count, const GeGridPoint* points, int lines, const int32_t* clip) {
  if (!drawing(ge) || count < 1) return;
  std::vector<int16_t> xy;
  xy.reserve(size_t(count) * 2);
  for (int i = 0; i < count; i++) xy.push_back(points[i].x), xy.push_back(points[i].y);
  // The grid's clip is x0, x1, y0, y1.
  const int32_t box[4] = {clip[0], clip[2], clip[1], clip[3]};
  gJavaGrid(ge, count, xy.data(), lines, box);
}

void wrapLines(GE* ge, void* drawable, int count, const GeGridPoint* points, const int32_t* clip) {
  if (inner().drawLines) inner().drawLines(ge, drawable, count, points, clip);
  sendGrid(ge, count, points, 1, clip);
}

void wrapPoints(GE* ge, void* drawable, int count, const GeGridPoint* points, const int32_t* clip) {
  if (inner().drawPoints) inner().drawPoints(ge, drawable, count, points, clip);
  sendGrid(ge, count, points, 0, clip);
}

void wrapPutImage(GE* ge, void* drawable, int task, const uint8_t* data, const GeImageRecord* image,
                  const FillPattern* attr, const ImageData* thingData, int zoomX, int zoomY, const cmap* map,
                  const GeClipBox* clip) {
  if (inner().putImage) inner().putImage(ge, drawable, task, data, image, attr, thingData, zoomX, zoomY, map, clip);
  // Corners 0 and 2 give the placement, so at least three are needed.
  if (!drawing(ge) || !data || !image || !thingData || !thingData->corners.pts || thingData->corners.npts < 3) return;
  if (image->width <= 0 || image->height <= 0 || image->rowBytes <= 0) return;
  if (image->depth != 1 && image->depth != 8) return;  // the client takes one byte a pixel at most
  // A one-bit image whose two fill colours are both see-through shows nothing.
  if (image->depth == 1 && attr && (attr->fill.foreColor.key & kColorTransparent) &&
      (attr->fill.backColor.key & kColorTransparent))
    return;
  // These are opposite corners of the image. Taking the smaller of each pair below finds the top
  // left even when the image is flipped.
  const Point a = thingData->corners.pts[0], b = thingData->corners.pts[2];
  // From document to window: subtract the view origin, scale by zoom in thousandths, then add the
  // window's corner. An offset of 2000 at zoom 500 lands 1000 units from that corner. The product
  // is 64-bit because a coordinate times the zoom can exceed 32 bits.
  auto devX = [&](int32_t x) { return px(int32_t((int64_t(x) - ge->viewX) * zoomX / 1000 + ge->winRect[0])); };
  auto devY = [&](int32_t y) { return px(int32_t((int64_t(y) - ge->viewY) * zoomY / 1000 + ge->winRect[1])); };
  const int32_t rect[4] = {std::min(devX(a.x), devX(b.x)), std::min(devY(a.y), devY(b.y)), image->width,
                           image->height};
  // Mask rows are padded to whole bytes, so 10 pixels take 2.
  const int maskRow = (image->width + 7) / 8;
  std::vector<uint8_t> mask(size_t(maskRow) * size_t(image->height), 0);
  std::vector<uint8_t> pixels;
  if (image->depth == 8) pixels.resize(size_t(image->width) * size_t(image->height));
  for (int y = 0; y < image->height; y++) {
    const uint8_t* row = data + size_t(y) * size_t(image->rowBytes);
    // The image's mask is used only if its rows are long enough for the width; otherwise m stays
    // null and all pixels count as set.
    const uint8_t* m = thingData->mask && thingData->maskRowBytes >= maskRow
                           ? thingData->mask + size_t(y) * size_t(thingData->maskRowBytes)
                           : nullptr;
    for (int x = 0; x < image->width; x++) {
      bool set;
      if (image->depth == 8) {
        // Copied cell by cell because the source rows may be padded to rowBytes while the sent
        // pixels are packed at the image width.
        pixels[size_t(y) * size_t(image->width) + size_t(x)] = row[x];
        set = m ? (m[x >> 3] & (0x80 >> (x & 7))) != 0 : true;
      } else {
        // A one-bit image has no pixels to send: its own bits become the mask, and the attributes
        // sent with it supply the colours.
        set = (row[x >> 3] & (0x80 >> (x & 7))) != 0;
      }
      if (set) mask[size_t(y) * size_t(maskRow) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
  }
  int32_t box[4];
  java_put_image(ge, rect, mask.data(), image->depth == 8 ? pixels.data() : nullptr, map, attr, cornersOf(clip, box));
}

void wrapPPLine(GE* ge, void* drawable, int count, const Point* points) {
  if (inner().ppLine) inner().ppLine(ge, drawable, count, points);
  if (!geIsRemote(ge) || count < 1) return;
  std::vector<int32_t> xy;
  for (int i = 0; i < count; i++) xy.push_back(points[i].x), xy.push_back(points[i].y);
  gJavaLinePreview(ge, count, xy.data());
}

void wrapClearDots(GE* ge, const int32_t* area) {
  if (inner().clearDots) inner().clearDots(ge, area);
  gJavaClearDots(ge, area);
}

void wrapGetImage(GE* ge, void* drawable, int task, const int32_t* rect, int colour, GeImageRecord* image,
                  cmap* map) {
  // The client's window holds the pixels: what it gave is the grab.
  if (gJavaGetImage(ge, colour, image, map)) return;
  // Reached for a graphic that is not remote or when no image record was passed. For a remote
  // graphic whose client gave no pixels the function has already returned, so the local window is
  // not grabbed instead.
  if (inner().getImage) inner().getImage(ge, drawable, task, rect, colour, image, map);
}

// One entry serves as the mark for the whole table, so polyline must stay among those wrapDevice
// replaces.
bool wrapped() { return geDevice().polyline == wrapPolyline; }

void wrapDevice() {
  // Wrapping twice would store the wrappers as the inner device, and each call would then recurse
  // without end.
  if (wrapped()) return;
  inner() = geDevice();
  // Starting from a copy keeps the entries that have no wrapper working as before.
  GeDevice d = inner();
  d.polyline = wrapPolyline;
  d.segment = wrapSegment;
  d.fillRect = wrapFillRect;
  d.drawHandle = wrapHandle;
  d.drawLines = wrapLines;
  d.drawPoints = wrapPoints;
  d.putImage = wrapPutImage;
  d.ppLine = wrapPPLine;
  d.clearDots = wrapClearDots;
  d.getImage = wrapGetImage;
  geInstallDevice(d);
}

KelData intList(std::initializer_list<int> values) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (int v : values) a = KvAddIntToArray(a, i++, v);
  return a;
}

}  // namespace

// Turns cyan, magenta, yellow and black into 0xFFRRGGBB. Cyan 255 with the rest 0 gives
// 0xFF00FFFF. A transparent colour gives 0xFFFFFF, whose zero top byte sets it apart from opaque
// white, 0xFFFFFFFF.
uint32_t pack_java_rgb(const NamedColor& c) {
  if (c.key & kColorTransparent) return 0xFFFFFF;
  const uint32_t r = uint32_t(255 - c.cyan - c.black) & 255, g = uint32_t(255 - c.magenta - c.black) & 255,
                 b = uint32_t(255 - c.yellow - c.black) & 255;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// Exchanges red and blue and forces the top byte to FF: 0xFF112233 becomes 0xFF332211. A value
// with a zero top byte, such as a packed transparent colour, becomes 0.
uint32_t swap_java_rgb(uint32_t packed) {
  if (packed <= 0xFFFFFF) return 0;
  return 0xFF000000u | (packed & 0xFF) << 16 | (packed & 0xFF00) | (packed >> 16 & 0xFF);
}

bool geIsRemote(GE* ge) { return ge && (ge->shellFlags & kGeShellRemote); }

void geSetRemote(GE* ge, bool on) {
  if (on) {
    ge->shellFlags |= kGeShellRemote;
    // A fresh record also clears anything left from an earlier remote session, so the first
    // message carries the full attributes.
    remoteOf(ge) = Remote{};
    wrapDevice();
  } else {
    ge->shellFlags &= uint8_t(~kGeShellRemote);
    // The wrapped device stays installed; with the flag off the wrappers just pass calls to the
    // inner one.
    geForgetRemote(ge);
  }
}

// Harmless for a graphic without a record.
void geForgetRemote(GE* ge) { remotes().erase(ge); }

void geJavaResetAttrs(GE* ge) {
  if (geIsRemote(ge)) remoteOf(ge).attrsSent = false;
}

// Returns [mask, values]. Bit n of the mask says item n is present, and the values follow in
// rising bit order without tags, so order and byte widths are part of the format. The call also
// records the attributes as sent, so the result has to be sent or later differences will be wrong.
KelData java_make_attr(GE* ge, const FillPattern* attr, int full) {
  static const FillPattern none{};
  const FillPattern& a = attr ? *attr : none;
  Remote& r = remoteOf(ge);
  // A full set goes out on request or when nothing has been sent since the last reset.
  const bool all = full || !r.attrsSent;
  const FillPattern& o = r.last;
  uint32_t mask = 0;
  Bytes out;
  // If only the line style changes, to 2, the mask is 00 00 00 20 and the values are the single
  // byte 02.
  auto item = [&](int bit, bool differs, uint32_t value, int bytes) {
    if (!all && !differs) return;
    mask |= 1u << bit;
    out.put(value, bytes);
  };
  // A positive width is at least one pixel wide for the client.
  auto width = [](int32_t w) { return w > 0 ? std::max(px(w), 1) : 0; };
  const bool lineOn = a.fillFlags & 4, fillOn = a.fillFlags & 2;
  item(0, a.lineJoin != o.lineJoin, uint32_t(a.lineJoin), 2);
  item(1, lineOn != bool(o.fillFlags & 4), lineOn ? 1 : 0, 1);
  item(2, fillOn != bool(o.fillFlags & 2), fillOn ? 1 : 0, 1);
  item(3, (a.shadowKind != 0) != (o.shadowKind != 0), a.shadowKind != 0 ? 1 : 0, 1);
  item(4, (a.fillFlags2 & 1) != (o.fillFlags2 & 1), a.fillFlags2 & 1, 1);
  item(5, a.lineStyle != o.lineStyle, uint32_t(a.lineStyle), 1);
  // Compared in client pixels, so a change of units that leaves the pixel width alone sends
  // nothing.
  item(6, width(a.lineWidth) != width(o.lineWidth), uint32_t(width(a.lineWidth)), 4);
  // A slot takes ten bits starting at first: nine plain items and the bitmap. The line slot covers
  // bits 7 to 16 and the fill slot 17 to 26.
  auto slot = [&](int first, const FillSlot& s, const FillSlot& p) {
    item(first, !sameColour(s.foreColor, p.foreColor), packNone(s.foreColor, 0xFF000000u), 4);
    item(first + 1, !sameColour(s.backColor, p.backColor), packNone(s.backColor, 0xFFFFFFFFu), 4);
    item(first + 2, s.patternKind != p.patternKind, uint32_t(s.patternKind), 1);
    item(first + 3, s.patternIndex != p.patternIndex, uint32_t(s.patternIndex), 4);
    item(first + 4, s.gradient1 != p.gradient1, uint32_t(s.gradient1), 4);
    item(first + 5, s.gradient2 != p.gradient2, uint32_t(s.gradient2), 4);
    item(first + 6, s.gradient3 != p.gradient3, uint32_t(s.gradient3), 4);
    item(first + 7, s.bitmapWidth != p.bitmapWidth, uint32_t(s.bitmapWidth), 4);
    item(first + 8, s.bitmapHeight != p.bitmapHeight, uint32_t(s.bitmapHeight), 4);
    // The bitmap goes out only if it has cells and it, its map, its depth or its size changed, or
    // everything is sent. Width and height come earlier as items of their own, because the bitmap
    // block does not repeat them.
    if (s.bitmapHeight > 0 && s.bitmapWidth > 0 && s.bitmap &&
        (all || !sameBitmap(s, p) || s.bitmapWidth != p.bitmapWidth || s.bitmapHeight != p.bitmapHeight)) {
      mask |= 1u << (first + 9);
      putBitmap(out, s);
    }
  };
  slot(7, a.line, o.line);
  slot(17, a.fill, o.fill);
  item(27, !sameColour(a.shadowColor, o.shadowColor), pack_java_rgb(a.shadowColor), 4);
  item(28, a.shadowKind != o.shadowKind, uint32_t(a.shadowKind), 1);
  item(29, a.shadowOffsetX != o.shadowOffsetX, uint32_t(a.shadowOffsetX), 4);
  item(30, a.shadowOffsetY != o.shadowOffsetY, uint32_t(a.shadowOffsetY), 4);
  // Must follow the last comparison, since o refers to this same record. The copy is shallow, and
  // its bitmap pointers are later compared but not followed.
  r.last = a;
  r.attrsSent = true;
  // The mask goes out highest byte first, like the values.
  uint8_t m[4] = {uint8_t(mask >> 24), uint8_t(mask >> 16), uint8_t(mask >> 8), uint8_t(mask)};
  KelData v = KvMakeArray(0);
  v = KvAddBinaryToArray(v, 0, 4, m);
  return KvAddBinaryToArray(v, 1, int(out.b.size()), out.b.data());
}

// ---- drawing ------------------------------------------------------------------------

void gJavaFillrectUnits(GE* ge, int x, int y, int width, int height, int pattern, int function, uint32_t fg,
                        uint32_t bg, const int32_t* clip) {
  if (!drawing(ge)) return;
  (void)function;
  // Both edges are converted and then subtracted, so fills that touch in units also touch in
  // pixels.
  const int x0 = px(x), y0 = px(y);
  KelData v = KvMakeArray(0);
  v = KvWriteArray(v, 0, rectArray(x0, y0, px(x + width) - x0, px(y + height) - y0));
  KelData colours = KvMakeArray(0);
  colours = KvAddIntToArray(colours, 0, int(fg));
  colours = KvAddIntToArray(colours, 1, int(bg));
  colours = KvAddIntToArray(colours, 2, pattern);
  colours = KvAddIntToArray(colours, 3, 3);
  v = KvWriteArray(v, 1, colours);
  v = KvWriteArray(v, 2, clipArray(clip));
  // Marks the record for gJavaClearDisplayCache and gJavaFlushIfDrawn, which otherwise send
  // nothing.
  remoteOf(ge).dirty = remoteOf(ge).unflushed = true;
  send(ge, 801, v);
}

extern "C" void gJavaFillrect(GE* ge, const int32_t* rect, int pattern, int kind, uint32_t fg, uint32_t bg,
                              const int32_t*, const int32_t* clip) {
  if (!rect) return;
  // The rectangle holds inclusive corners, so 100 to 199 is 100 wide. The colours arrive with red
  // and blue exchanged and are turned round for the client.
  gJavaFillrectUnits(ge, rect[0], rect[1], rect[2] - rect[0] + 1, rect[3] - rect[1] + 1, pattern, kind,
                     swap_java_rgb(fg), swap_java_rgb(bg), clip);
}

extern "C" void gJavaCursor(GE* ge, const int32_t* points, int count, const int32_t* clip) {
  if (!drawing(ge) || !points || count < 1) return;
  KelData xy = KvMakeArray(0);
  // points holds count pairs of x and y, so 2 * count values are read.
  for (int i = 0; i < 2 * count; i++) xy = KvAddIntToArray(xy, i, px(points[i]));
  KelData v = KvMakeArray(0);
  v = KvWriteArray(v, 0, xy);
  v = KvAddIntToArray(v, 1, 0);
  if (clip) v = KvWriteArray(v, 2, clipArray(clip));
  remoteOf(ge).dirty = remoteOf(ge).unflushed = true;
  send(ge, 802, v);
}

void gJavaDot(GE* ge, int x, int y, int value, const int32_t* clip) {
  if (!drawing(ge)) return;
  KelData v = KvMakeArray(0);
  KelData at = KvMakeArray(0);
  at = KvAddIntToArray(at, 0, px(x));
  at = KvAddIntToArray(at, 1, px(y));
  v = KvWriteArray(v, 0, at);
  v = KvAddIntToArray(v, 1, value);
  if (clip) v = KvWriteArray(v, 2, clipArray(clip));
  remoteOf(ge).dirty = remoteOf(ge).unflushed = true;
  send(ge, 802, v);
}

void gJavaPolyline(GE* ge, int count, const GePolyRecord* records, const FillPattern* attr, const int32_t* clip) {
  // Returns before java_make_attr is called, so attributes are not marked as sent by a message
  // that does not go out.
  if (!drawing(ge) || count < 0 || (count > 0 && !records)) return;
  KelData paths = KvMakeArray(0);
  // Starts inside out, so the first point sets all four sides. It is kept in pixels.
  int32_t box[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  // Converts the points and widens the box as it goes; control points pass through it too and so
  // count toward the box.
  auto points = [&](const Point* p, int n) {
    KelData xy = KvMakeArray(0);
    for (int i = 0; i < n; i++) {
      const int x = px(p[i].x), y = px(p[i].y);
      xy = KvAddIntToArray(xy, 2 * i, x);
      xy = KvAddIntToArray(xy, 2 * i + 1, y);
      box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
      box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
    }
    return xy;
  };
  for (int i = 0; i < count; i++) {
    const GePolyRecord& r = records[i];
    // An empty record still takes its place as none, so that path i in the message stays record i.
    if (r.pointCount <= 0 || !r.points) {
      paths = KvWriteArray(paths, i, KV_NULL);
      continue;
    }
    KelData one = KvMakeArray(0);
    one = KvWriteArray(one, 0, points(r.points, r.pointCount));
    one = KvWriteArray(one, 1, r.controlCount > 0 && r.controls ? points(r.controls, r.controlCount) : KV_NULL);
    paths = KvWriteArray(paths, i, one);
  }
  // Still inside out means no point was met, and an empty box at 0 is sent instead of the extreme
  // values.
  if (box[0] > box[2]) box[0] = box[1] = box[2] = box[3] = 0;
  (void)clip;
  KelData v = KvMakeArray(0);
  v = KvWriteArray(v, 0, paths);
  v = KvWriteArray(v, 1, java_make_attr(ge, attr, 0));
  v = KvWriteArray(v, 2, intList({box[0], box[1], box[2], box[3]}));
  remoteOf(ge).dirty = remoteOf(ge).unflushed = true;
  send(ge, 803, v);
}

void java_put_image(GE* ge, const int32_t* rect, const uint8_t* mask, const uint8_t* pixels, const cmap* map,
                    const FillPattern* attr, const int32_t* clip) {
  // The rectangle is x, y, width and height already in pixels, unlike the corner rectangles in
  // units that other functions take.
  if (!drawing(ge) || !rect || rect[2] <= 0 || rect[3] <= 0) return;
  const int width = rect[2], height = rect[3];
  KelData image = KvMakeArray(0);
  for (int i = 0; i < 4; i++) image = KvAddIntToArray(image, i, rect[i]);
  const size_t maskBytes = size_t(height) * size_t((width + 7) / 8);
  std::vector<uint8_t> zero;
  // Without a mask all bits are set, so the whole rectangle is painted.
  if (!mask) zero.assign(maskBytes, 0xFF), mask = zero.data();
  image = KvAddBinaryToArray(image, 4, int(maskBytes), mask);
  // Elements 5 and 6 go together: the pixels are indexes into the table. Without pixels the image
  // is just its mask, and both are left out.
  if (pixels) {
    image = KvAddBinaryToArray(image, 5, width * height, pixels);
    // The client's colour table: 256 entries of four bytes, the map's first 256.
    uint8_t table[1024] = {};
    // Without a map the table stays all zero; map entries past 256 could not be named by a byte
    // and are dropped.
    const int n = map && map->entries ? std::min(map->count, 256) : 0;
    for (int i = 0; i < n; i++) {
      const uint32_t c = pack_java_rgb(map->entries[i]);
      // Written as A, R, G, B whatever the byte order of the machine.
      for (int k = 0; k < 4; k++) table[4 * i + k] = uint8_t(c >> (24 - 8 * k));
    }
    image = KvAddBinaryToArray(image, 6, int(sizeof table), table);
  }
  KelData v = KvMakeArray(0);
  v = KvWriteArray(v, 0, image);
  v = KvWriteArray(v, 1, java_make_attr(ge, attr, 0));
  if (clip) v = KvWriteArray(v, 2, clipArray(clip));
  remoteOf(ge).dirty = remoteOf(ge).unflushed = true;
  send(ge, 804, v);
}

extern "C" void gJavaMaskBits(GE* ge, const int32_t* rect, const uint8_t* bits, const int32_t* clip) {
  if (!rect) return;
  // The corners are inclusive units; the result is x, y, width and height in pixels. The bits must
  // have rows of (width + 7) / 8 bytes for this converted width.
  const int32_t r[4] = {px(rect[0]), px(rect[1]), px(rect[2] + 1) - px(rect[0]), px(rect[3] + 1) - px(rect[1])};
  if (!bits) return;
  // pathAttr is sent below, so stale attributes have to be refreshed first.
  if (ge->viewFlags & kGePathAttrStale) gsetWin(ge);
  java_put_image(ge, r, bits, nullptr, nullptr, ge->pathAttr, clip);
}

void gJavaGrid(GE* ge, int count, const int16_t* points, int value, const int32_t* clip) {
  if (!drawing(ge) || count < 1 || !points) return;
  KelData xy = KvMakeArray(0);
  // The points are flat x, y pairs, so 2 * count values are read.
  for (int i = 0; i < 2 * count; i++) xy = KvAddIntToArray(xy, i, px(points[i]));
  KelData v = KvMakeArray(0);
  v = KvWriteArray(v, 0, xy);
  v = KvAddIntToArray(v, 1, value);
  v = KvWriteArray(v, 2, clipArray(clip));
  remoteOf(ge).dirty = remoteOf(ge).unflushed = true;
  send(ge, 807, v);
}

void gJavaLinePreview(GE* ge, int count, const int32_t* xy) {
  if (!geIsRemote(ge) || count < 1 || !xy) return;
  KelData v = KvMakeArray(0);
  // A flat list of coordinates with no attributes or clip. The preview leaves dirty and unflushed
  // alone, so it neither calls for a flush nor counts as drawing.
  for (int i = 0; i < 2 * count; i++) v = KvAddIntToArray(v, i, px(xy[i]));
  send(ge, 809, v);
}

void gJavaClearDisplayCache(GE* ge) {
  if (!geIsRemote(ge)) return;
  Remote& r = remoteOf(ge);
  // Nothing drawn since the last clear means the client's cache is already empty, so a repeated
  // clear costs no message.
  if (!r.dirty) return;
  r.dirty = false;
  send(ge, 810, KV_NULL);
}

void gJavaFlushDisplayCache(GE* ge) {
  if (!geIsRemote(ge)) return;
  // Reset before sending. Unlike the clear, this sends even when nothing is pending;
  // gJavaFlushIfDrawn is the conditional form.
  remoteOf(ge).unflushed = false;
  send(ge, 811, KV_NULL);
  statMsg(ge, 0, 0);
}

void gJavaFlushIfDrawn(GE* ge) {
  if (geIsRemote(ge) && remoteOf(ge).unflushed) gJavaFlushDisplayCache(ge);
}

void gJavaClearDots(GE* ge, const int32_t* area) {
  if (!drawing(ge)) return;
  KelData v = KvMakeArray(0);
  if (area) {
    // The empty array is what goes out when no area is given; with an area it is replaced, so it
    // is freed first.
    KvFreeData(v);
    v = intList({px(area[0]), px(area[1]), px(area[2]), px(area[3])});
  }
  send(ge, 812, v);
}

// Returns 0 only if the graphic is not remote or no image record was passed. A 1 means the request
// is settled here, even if there are no pixels or memory runs out; *image is then untouched, so
// the caller should set it beforehand.
int gJavaGetImage(GE* ge, int colour, GeImageRecord* image, cmap* map) {
  if (!geIsRemote(ge) || !image) return 0;
  const int w = ge->macroImageWidth, h = ge->macroImageHeight;
  const uint8_t* argb = ge->macroImage;
  if (!argb || w <= 0 || h <= 0) return 1;
  // Each pixel is four bytes A, R, G, B, as the client's colours are.
  auto rgbAt = [&](size_t i) {
    return uint32_t(argb[4 * i + 1]) << 16 | uint32_t(argb[4 * i + 2]) << 8 | argb[4 * i + 3];
  };
  const size_t n = size_t(w) * size_t(h);
  if (!colour) {
    const int row = (w + 7) / 8;
    // The rows are padded to whole bytes, and the memory comes from the graphic's own allocator.
    auto* bits = static_cast<uint8_t*>(gloc(ge, size_t(row) * size_t(h)));
    if (!bits) return 1;
    std::memset(bits, 0, size_t(row) * size_t(h));
    // A set bit is a dark pixel.
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const uint32_t c = rgbAt(size_t(y) * size_t(w) + size_t(x));
        // A weighted brightness from 0 to 255. Pure red gives 76 and is dark, so its bit is set;
        // pure green gives 149 and is left clear.
        const int luma = (299 * int(c >> 16) + 587 * int(c >> 8 & 255) + 114 * int(c & 255)) / 1000;
        if (luma < 128) bits[size_t(y) * size_t(row) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
      }
    *image = {w, h, 1, row, bits};
    return 1;
  }
  auto* pixels = static_cast<uint8_t*>(gloc(ge, n));
  if (!pixels) return 1;
  // The map takes the first 256 colours met; a later colour takes the nearest of them.
  std::vector<uint32_t> colours;
  std::unordered_map<uint32_t, uint8_t> index;
  for (size_t i = 0; i < n; i++) {
    const uint32_t c = rgbAt(i);
    auto found = index.find(c);
    // Once 256 colours are held, a new one is neither stored nor indexed, and falls through to the
    // nearest match below.
    if (found == index.end() && colours.size() < 256) {
      found = index.emplace(c, uint8_t(colours.size())).first;
      colours.push_back(c);
    }
    if (found != index.end()) {
      pixels[i] = found->second;
      continue;
    }
    pixels[i] = nearestColour(colours, c);
  }
  if (map)
    for (size_t k = 0; k < colours.size(); k++) {
      const uint32_t c = colours[k];
      // The map stores cyan, magenta and yellow, so each component is the complement of red, green
      // and blue, with black at 0.
      loadCmapEntry(ge, map, nullptr, 0, 0, 255 - int(c >> 16), 255 - int(c >> 8 & 255), 255 - int(c & 255), 0);
    }
  *image = {w, h, 8, w, pixels};
  return 1;
}

// Takes over the image value: it is freed here when it cannot be sent and becomes part of the
// message otherwise. The caller must not free it.
void geJavaSendInsetImage(GE* ge, KelData image, const int32_t* rect) {
  if (!drawing(ge) || !rect) {
    KvFreeData(image);
    return;
  }
  // Both refreshes come before java_make_attr, which reads ge->pathAttr and remembers it as sent.
  gsetSysAttrs(ge);
  if (ge->viewFlags & kGePathAttrStale) gsetWin(ge);
  KelData v = KvMakeArray(0);
  v = KvWriteArray(v, 0, image);
  v = KvWriteArray(v, 1, java_make_attr(ge, ge->pathAttr, 0));
  // Here element 2 is the rectangle the image is to fill, from inclusive corners in units, where
  // java_put_image puts a clip.
  v = KvWriteArray(v, 2, rectArray(px(rect[0]), px(rect[1]), px(rect[2] + 1) - px(rect[0]), px(rect[3] + 1) - px(rect[1])));
  remoteOf(ge).dirty = remoteOf(ge).unflushed = true;
  send(ge, 804, v);
}

void* geJavaInsetCanvas(int width, int height) {
  // The size is checked in 64 bits, as the product of two large ints would overflow. Null is also
  // returned when there is no display, so callers must test the result.
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxCanvasPixels || !KvDisplayOpen()) return nullptr;
  GtkWidget* window = gtk_offscreen_window_new();
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, width, height);
  // With its own painting declared and double buffering off, GTK neither fills the background nor
  // draws through a buffer, so direct drawing stays in the window.
  gtk_widget_set_app_paintable(area, TRUE);
  gtk_widget_set_double_buffered(area, FALSE);
  gtk_container_add(GTK_CONTAINER(window), area);
  gtk_widget_show_all(window);
  // The area needs its GDK window before the white fill below can draw into it.
  gtk_widget_realize(area);
  // White under whatever the owner leaves unpainted.
  gdk_draw_rectangle(area->window, area->style->white_gc, TRUE, 0, 0, width, height);
  return area;
}

// Captures the canvas, reduces it to at most 256 colours and sends it. The canvas is used up by
// the call, even if ge is null or the capture fails, and must not be touched afterwards.
void geJavaSendCanvas(GE* ge, void* canvas, const int32_t* rect) {
  auto* area = static_cast<GtkWidget*>(canvas);
  if (!area) return;
  const int w = area->allocation.width, h = area->allocation.height;
  GdkPixbuf* shot = ge && w > 0 && h > 0 && area->window
                        ? gdk_pixbuf_get_from_drawable(nullptr, area->window, nullptr, 0, 0, 0, 0, w, h)
                        : nullptr;
  if (shot) {
    const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* bytes = gdk_pixbuf_get_pixels(shot);
    std::vector<uint8_t> pixels(size_t(w) * size_t(h));
    std::vector<uint32_t> colours;
    std::unordered_map<uint32_t, uint8_t> index;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        // The rows may be padded and a pixel may have an alpha byte, so stride and channel count
        // come from the pixbuf.
        const guchar* p = bytes + size_t(y) * size_t(stride) + size_t(x) * size_t(channels);
        const uint32_t c = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        auto found = index.find(c);
        if (found == index.end()) {
          if (colours.size() < 256) {
            found = index.emplace(c, uint8_t(colours.size())).first;
            colours.push_back(c);
          } else {
            // The nearest match is remembered in the index, so a colour that repeats is searched
            // for once. The list itself stays at 256, which keeps the table and the byte indexes
            // in range.
            found = index.emplace(c, nearestColour(colours, c)).first;
          }
        }
        pixels[size_t(y) * size_t(w) + size_t(x)] = found->second;
      }
    // The pixels have been copied out by now, so the capture can go.
    g_object_unref(shot);
    // The client's image element: the whole canvas painted, a byte a pixel and the
    // colour table, four bytes an entry, 0xFFRRGGBB first byte first.
    uint8_t table[1024] = {};
    // Table entries past the last colour found stay zero; no pixel refers to them.
    for (size_t i = 0; i < colours.size(); i++)
      for (int k = 0; k < 4; k++) table[4 * i + size_t(k)] = uint8_t(colours[i] >> (24 - 8 * k));
    const std::vector<uint8_t> mask(size_t(h) * size_t((w + 7) / 8), 0xFF);
    KelData image = KvMakeArray(0);
    // The image's own rectangle is 0, 0, w, h; where it goes on the page is decided by rect in the
    // call below.
    for (int i = 0; i < 4; i++) image = KvAddIntToArray(image, i, i < 2 ? 0 : i == 2 ? w : h);
    image = KvAddBinaryToArray(image, 4, int(mask.size()), mask.data());
    image = KvAddBinaryToArray(image, 5, int(pixels.size()), pixels.data());
    image = KvAddBinaryToArray(image, 6, int(sizeof table), table);
    geJavaSendInsetImage(ge, image, rect);
  }
  // Destroying the offscreen window takes the drawing area inside it along.
  gtk_widget_destroy(gtk_widget_get_toplevel(area));
}

void gJavaClearForText(GE* ge, thing* text) {
  if (!geIsRemote(ge) || !text) return;
  // The placeholder a text stands for is hidden too, by its own frame: its text is
  // left out of it for the moment.
  thing* holder = nullptr;
  // Looks for the placeholder whose part is this text, stopping at the first. Without one, holder
  // stays null and only the text is hidden.
  if (text->flags[1] & F1_TEMPLATED)
    if (GroupData* g = geMembers(ge->paintList))
      for (int i = 0; i < g->count && !holder; i++)
        if (TemplateData* d = gePlaceholder(g->members[i]); d && d->part == text) holder = g->members[i];
  hidePart(ge, text);
  if (holder) {
    gePlaceholder(holder)->part = nullptr;
    hidePart(ge, holder);
  }
  // The flag is raised for this one redraw and lowered right after, so it must not already be in
  // use by the caller.
  ge->shellFlags |= kGeShellScrolling;
  doPicture(ge, 1);
  ge->shellFlags &= uint8_t(~kGeShellScrolling);
  // Restores the link cut above. It has to wait for the redraw, and leaving it out would separate
  // the placeholder from its text.
  if (holder) gePlaceholder(holder)->part = text;
}

// ---- view notices --------------------------------------------------------------------

namespace {

// The ruler element: [zoom, scroll start, scroll end, page start plus margin, page
// end less margin], each from the printable area's origin.
KelData ruler(GE* ge, bool vertical) {
  const GePrintInfo& p = ge->printInfo;
  const int zoom = vertical ? ge->zoomY : ge->zoomX;
  const int page = vertical ? ge->pageOriginY : ge->pageOriginX;
  // Margins run left, top, right, bottom: the horizontal ruler uses 0 and 2, the vertical one 1
  // and 3.
  const int m0 = vertical ? p.margins[1] : p.margins[0], m1 = vertical ? p.margins[3] : p.margins[2];
  // The printable area starts inside the page's first margin.
  const int origin = page + m0;
  const int a0 = vertical ? ge->scrollArea[1] : ge->scrollArea[0], a1 = vertical ? ge->scrollArea[3] : ge->scrollArea[2];
  const int size = vertical ? p.pageHeight : p.pageWidth;
  // As origin is page + m0, the fourth element works out to 0 and the last to the page size less
  // both margins: 8500 with margins of 1000 gives 6500.
  return intList({zoom, a0 - origin, a1 - origin, page + m0 - origin, page + size - origin - m1});
}

// [units an inch, grid spacing, major ticks, decimals, unit name].
KelData units(GE* ge) {
  const bool metric = ge->aidFlags & 0x40;
  const int spacing = ge->cvt.gridSpacing;
  // Centimetres go with 394 and one decimal, inches with 1000 and two.
  KelData u = intList({metric ? 394 : 1000, spacing, metric ? 394 : 1000, metric ? 1 : 2});
  return KvAddStrToArray(u, 4, metric ? XLT("cm") : XLT("in"));
}

void scroll(GE* ge, int code, bool vertical) {
  if (!geIsRemote(ge)) return;
  // The message is position, visible extent, ruler and units, with the same layout for both
  // directions; the code alone tells them apart.
  KelData v = KvMakeArray(0);
  v = KvAddIntToArray(v, 0, vertical ? ge->scrollPosY : ge->scrollPosX);
  v = KvAddIntToArray(v, 1, vertical ? ge->visibleH : ge->visibleW);
  v = KvWriteArray(v, 2, ruler(ge, vertical));
  v = KvWriteArray(v, 3, units(ge));
  send(ge, code, v);
}

// In pixel mode the resolution of the pixel editor stands in for the zoom.
int zoomOf(GE* ge) { return (ge->modeFlags & kGeModePixels) ? pxGetRez(ge, ge->pxState) : ge->zoomX; }

}  // namespace

void gJavaSetVScroll(GE* ge) { scroll(ge, 602, true); }
void gJavaSetHScroll(GE* ge) { scroll(ge, 603, false); }

int geJavaViewFlags(GE* ge) {
  // Picks one bit of viewPrefs. The preferences are reordered for the client: bit 5 goes to bit 0
  // and bit 0 to bit 4, so viewPrefs 0x21 alone gives 17.
  const auto pref = [&](int n) { return (ge->viewPrefs >> n) & 1; };
  return pref(5) | pref(4) << 1 | pref(6) << 2 | pref(3) << 3 | pref(0) << 4 | pref(1) << 5 |
         ((ge->displayFlags & kGeDispG) ? 1 : 0) << 6 | pref(2) << 7 | ((ge->optionFlags & 0x02) ? 1 : 0) << 8 |
         ((ge->optionFlags & 0x01) ? 1 : 0) << 9 | ((ge->modeFlags & kGeModePixels) ? 1 : 0) << 10 |
         (ge->zoomToFit ? 1 : 0) << 11;
}

void gePackageViewPrefsForJava(GE* ge) {
  if (geIsRemote(ge)) send(ge, 813, intList({geJavaViewFlags(ge), zoomOf(ge)}));
}

void gePackageModeForJava(GE* ge) {
  if (geIsRemote(ge)) send(ge, 814, intList({ge->docKind, ge->presView}));
}

void gePackagePageInfoForJava(GE* ge) {
  if (!geIsRemote(ge)) return;
  const Page* p = geCurrentPage(ge);
  // True is sent as -1 and false as 0. A missing current page counts as false.
  send(ge, 815, intList({ge->curPage, ge->pageCount, p && (p->pageFlags & 0x40) ? -1 : 0}));
}

void geJavaSelectionChange(GE* ge) {
  if (!geIsRemote(ge)) return;
  // Brings the counts up to date before any of them is read.
  countMarks(ge);
  // Stays 0 unless exactly one object is marked, so a mixed or empty selection reports no kind.
  int kind = 0;
  if (const GroupData* g = geMembers(ge->paintList); g && ge->markCount == 1)
    for (int i = 0; i < g->count; i++)
      if (g->members[i] && (g->members[i]->flags[0] & F0_SELECTED)) kind = g->members[i]->kind;
  // Bits 1, 2 and 4 are path editing, active text and undo available; active text with something
  // to undo gives 6.
  const int state = ((ge->modeFlags & kGeModePath) ? 1 : 0) | (ge->activeText ? 2 : 0) | (ge->undoCount > 0 ? 4 : 0);
  KelData v = KvMakeArray(0);
  v = KvWriteArray(v, 0, intList({ge->markCount, kind, state}));
  if (ge->markCount > 0) {
    // The position in this list is the position in the message less one, so the order is part of
    // the format. Three marked rectangles put 3 in element 4.
    const int32_t counts[25] = {ge->markedBoundTextBoxes, ge->markedTextBoxes, ge->markedEllipses, ge->markedRects,
                                ge->markedStrokes,        ge->markedPolylines, ge->markedColourImages,
                                ge->markedLines,          ge->markedGroups,    ge->markedRegularPolys,
                                ge->markedMonoImages,     ge->markedRoundRects, ge->markedCurves,
                                ge->markedInsets,         ge->markedLinkInsets, ge->markedEmbedInsets,
                                ge->markedInsetsB,        ge->markedInsetsA,    ge->markedInsetsC,
                                ge->markedTemplates,      ge->markedRegions,    ge->markedAxisGroups,
                                ge->markedMultiPath,      ge->markedShapes,     ge->markedAssociated};
    // Zero counts go out as none to keep the later positions in place. With nothing marked, the
    // elements are left out altogether.
    for (int i = 0; i < 25; i++)
      v = counts[i] ? KvAddIntToArray(v, i + 1, counts[i]) : KvWriteArray(v, i + 1, KV_NULL);
  }
  send(ge, 816, v);
}

void geJavaSendPaleteToggleInfo(GE* ge, int rulers, int colours, int tools, int pageBar) {
  // The first three are reduced to -1 or 0, while pageBar is passed on as it came.
  if (geIsRemote(ge)) send(ge, 817, intList({rulers ? -1 : 0, colours ? -1 : 0, tools ? -1 : 0, pageBar}));
}

void geJavaZoomInfo(GE* ge) {
  if (geIsRemote(ge)) send(ge, 818, intList({zoomOf(ge), ge->zoomToFit ? -1 : 0}));
}

void geJavaOutlineInfo(GE* ge) {
  if (!geIsRemote(ge)) return;
  // Without a template both flags are reported as off.
  const uint8_t f = ge->tmpl ? ge->tmpl->outlineFlags : 0;
  send(ge, 819, intList({(f & 0x20) ? -1 : 0, (f & 0x40) ? -1 : 0}));
}

namespace {

// [line width index, line style, fill pattern, line pattern, line ends, join, fill
// foreground and background, line foreground and background, shadow colour].
KelData paletteAttrs(GE* ge) {
  const GePaletteState& s = gePaletteState(ge);
  return intList({s.lineWidth, s.lineStyle, s.fillPattern, s.linePattern, s.lineEnd1, s.lineEnd2, s.lineJoin, s.fillFg,
                  s.fillBg, s.lineFg, s.lineBg, s.shadow});
}

KelData textAttrs(GE* ge) {
  const ThingAttr& a = ge->curAttr;
  KelData v = KvMakeArray(0);
  // An index outside the font table, a missing table or a null entry gives an empty name, so
  // element 0 is a string in each case.
  const char* font = a.w[TA_FONT] >= 0 && a.w[TA_FONT] < ge->fontCount && ge->fonts ? ge->fonts[a.w[TA_FONT]] : "";
  v = KvAddStrToArray(v, 0, font ? font : "");
  v = KvAddIntToArray(v, 1, a.w[TA_SIZE]);
  v = KvAddIntToArray(v, 2, a.w[TA_ITALICS]);
  v = KvAddIntToArray(v, 3, a.w[TA_UNDERLINE]);
  v = KvAddIntToArray(v, 4, a.w[TA_BOLD]);
  v = KvAddIntToArray(v, 5, a.w[TA_THRU]);
  return KvAddIntToArray(v, 6, a.w[TA_HOR_JUST]);
}

}  // namespace

void gJavaSetPalette(GE* ge) {
  if (!geIsRemote(ge)) return;
  KelData v = KvMakeArray(0);
  const GePaletteState& s = gePaletteState(ge);
  KelData names = KV_NULL;
  if (!s.names.empty()) {
    names = KvMakeArray(0);
    for (size_t i = 0; i < s.names.size(); i++) names = KvAddStrToArray(names, int(i), s.names[i].c_str());
  }
  v = KvWriteArray(v, 0, names);
  // A negative tool means none is chosen, and is sent as none.
  v = s.tool >= 0 ? KvAddIntToArray(v, 1, s.tool) : KvWriteArray(v, 1, KV_NULL);
  // Colours travel in this element, and gJavaSetColors fills it; here it is an empty array.
  v = KvWriteArray(v, 2, KvMakeArray(0));
  v = KvWriteArray(v, 3, paletteAttrs(ge));
  v = KvWriteArray(v, 4, textAttrs(ge));
  send(ge, 806, v);
}

void gJavaSetColors(GE* ge) {
  if (!geIsRemote(ge)) return;
  const std::vector<GeColorItem> items = geColorList(ge);
  KelData names = KvMakeArray(0), icons = KvMakeArray(0), first = KvMakeArray(0), second = KvMakeArray(0);
  // The four lists run in parallel: entry i of each describes the same colour.
  for (size_t i = 0; i < items.size(); i++) {
    names = KvAddStrToArray(names, int(i), items[i].name.c_str());
    icons = KvAddStrToArray(icons, int(i), items[i].icon.c_str());
    first = KvAddIntToArray(first, int(i), int(swap_java_rgb(items[i].colour)));
    second = KvAddIntToArray(second, int(i), int(swap_java_rgb(items[i].second)));
  }
  KelData lists = KvMakeArray(0);
  lists = KvWriteArray(lists, 0, names);
  lists = KvWriteArray(lists, 1, icons);
  lists = KvWriteArray(lists, 2, first);
  lists = KvWriteArray(lists, 3, second);
  KelData v = KvMakeArray(0);
  // Uses the same message as gJavaSetPalette, with names, tool and text attributes left as empty
  // arrays. The palette attributes are sent by both.
  v = KvWriteArray(v, 0, KvMakeArray(0));
  v = KvWriteArray(v, 1, KvMakeArray(0));
  v = KvWriteArray(v, 2, lists);
  v = KvWriteArray(v, 3, paletteAttrs(ge));
  v = KvWriteArray(v, 4, KvMakeArray(0));
  send(ge, 806, v);
}

void geJavaRightMouse(GE* ge, const GeRmMenu& m) {
  if (!geIsRemote(ge)) return;
  KelData v = KvMakeArray(0);
  // labels, macros and enabled are read by the same index, so all three must be equally long.
  for (size_t i = 0; i < m.labels.size(); i++) {
    KelData item = KvMakeArray(0);
    item = KvAddStrToArray(item, 0, m.labels[i].c_str());
    item = KvAddStrToArray(item, 1, m.macros[i].c_str());
    item = KvWriteArray(item, 2, KV_NULL);
    item = KvAddIntToArray(item, 3, m.enabled[i] ? 1 : 0);
    v = KvWriteArray(v, int(i), item);
  }
  send(ge, 26, v);
}

// ---- the client's window ---------------------------------------------------------------

namespace {

void announce(GE* ge, const char* title, int width, int height, int reload) {
  Remote& r = remoteOf(ge);
  // Kept in units, as gJavaGetWindowSize returns them, while the client is told pixels.
  r.width = width, r.height = height;
  // A newly opened or reloaded window has no attributes to build on, so the next message must
  // carry them all.
  r.attrsSent = false;
  KvJavaInitOrReloadNotify(windowOf(ge), title, ge->menuBar, 315, px(width), px(height), KV_NULL, reload ? 202 : 6,
                           reload);
}

}  // namespace

void GEJavaNewWindow(GE* ge, const char* title, int menuBar, int width, int height) {
  if (!geIsRemote(ge)) return;
  // Stored first because announce sends the menu bar from the graphic.
  ge->menuBar = menuBar;
  JavaXmitMenuBar(windowOf(ge));
  KvSetJavaDisplayInfo(ge->pid, windowOf(ge));
  KelCallByName("POST_GE_IMAGES$", nullptr, 0);
  announce(ge, title, width, height, 0);
}

// Announces the window again with the reload code. The menu bar is stored but not transmitted as
// it is for a new window.
void GEJavaReloadWindow(GE* ge, const char* title, int menuBar, int width, int height) {
  if (!geIsRemote(ge)) return;
  ge->menuBar = menuBar;
  announce(ge, title, width, height, 1);
}

void geJavaSetDlgLabels(GE* ge) {
  if (!geIsRemote(ge)) return;
  static const char* const pairs[][2] = {
      {"grUpdate@", "GR_SAVE_DLG@"},           {"grSave_As@", "GR_SAVE_AS_DLG@"},
      {"grDeletePage@", "GR_DELETE_PAGE_DLG@"}, {"grDuplicatePage@", "GR_DUPLICATE_PAGE@"},
      {"grInsertPage@", "GR_INSERT_PAGE_DLG@"}, {"grGoToPage@", "GR_JUMP_TO_PAGE@"},
      {"grFirstPage@", "GR_FIRST_PAGE@"},       {"grPrevPage@", "GR_PREVIOUS_PAGE@"},
      {"grNextPage@", "GR_NEXT_PAGE_DLG@"},     {"grFinalPage@", "GR_LAST_PAGE@"}};
  for (const auto& p : pairs) {
    // Starts as none, so the KvFreeData below gets a defined value even if the macro fails and
    // sets nothing.
    uintptr_t label = KV_NULL;
    if (KelCallByName(p[0], &label, 0) == 0 && KvCanBeString(label)) {
      // Copied into a string because the label value is freed after the item is set. If the macro
      // fails or gives no string, that menu item keeps its label.
      const std::string text = KvStrFromDataPtr(label);
      JVSetMenuItem(windowOf(ge), p[1], text.c_str(), 0, 0);
    }
    KvFreeData(label);
  }
  if (ge->fileRec.flags & (kGeFileReadOnly | 0x10))
    JVSetMenuItem(windowOf(ge), "GR_DELETE_DOC_DLG@", XLT("Delete"), 1, 1);
}

void gJavaMenuLabels(GE* ge) { geJavaSetDlgLabels(ge); }

int gJavaGetWindowSize(GE* ge, int* width, int* height) {
  if (!geIsRemote(ge)) return 0;
  // The sizes are in units and are 0 until the window is announced or sized. For a graphic that is
  // not remote the outputs are left untouched and the result is 0.
  const Remote& r = remoteOf(ge);
  if (width) *width = r.width;
  if (height) *height = r.height;
  return 1;
}

void geJavaSetWindowSize(GE* ge, int width, int height) {
  if (!geIsRemote(ge)) return;
  Remote& r = remoteOf(ge);
  r.width = width, r.height = height;
  // The client starts afresh after a resize, so the next drawing message sends the full
  // attributes.
  r.attrsSent = false;
}
