// What the two metafile writers share: objects and their reuse, colours, bitmaps,
// brushes, pens, flattened paths, arrowheads and the byte output.
#include "mfwrite.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cmaps.h"
#include "gedoc.h"
#include "imgglom.h"
#include "imgpath.h"
#include "imgraster.h"
#include "mfcore.h"

namespace mf {

// The replacement is created and selected before the old object is removed, so a change of pen
// briefly holds two slots and slot numbers alternate. With first_ 0, pen A takes 0, a brush takes
// 1, pen B takes 2 and frees 0, and pen C takes 0 again. The kind indexes four-element arrays, so
// it must stay between 0 and 3.
int Objects::use(const Obj& o, const std::function<void(int)>& create, const std::function<void(int)>& select,
                 const std::function<void(int)>& remove) {
  int& current = selected_[o.kind];
  if (current >= 0 && table_[size_t(current)] == o) {
    // After reselect() an equal object still exists in its slot; it only has to be selected again,
    // so no new slot is used and -1 is still returned.
    if (stale_[o.kind]) select(current);
    stale_[o.kind] = false;
    return -1;
  }
  stale_[o.kind] = false;
  int slot = -1;
  for (size_t i = size_t(first_); i < busy_.size(); i++)
    if (!busy_[i]) {
      slot = int(i);
      break;
    }
  if (slot < 0) {
    // Slots below first_ are entered as busy, so they are never handed out, yet size() counts
    // them. With first_ 1 the first object gets slot 1 and size() is 2.
    if (busy_.size() < size_t(first_)) {
      busy_.resize(size_t(first_), true);
      table_.resize(size_t(first_));
    }
    slot = int(busy_.size());
    busy_.push_back(false);
    table_.emplace_back();
  }
  busy_[size_t(slot)] = true;
  table_[size_t(slot)] = o;
  create(slot);
  select(slot);
  // Windows does not delete an object that is still selected in a device context, so the old one
  // goes only now that its successor has been selected.
  if (current >= 0) {
    remove(current);
    busy_[size_t(current)] = false;
    table_[size_t(current)] = Obj{};
  }
  current = slot;
  return slot;
}

namespace {
// The records of a saved state's clip, in the 16-bit and the enhanced numbering.
constexpr uint32_t kWmfSaveDC = 0x001E, kWmfIntersectClipRect = 0x0416, kWmfRestoreDC = 0x0127;
constexpr uint32_t kEmfIntersectClipRect = 30, kEmfSaveDC = 33, kEmfRestoreDC = 34;
}  // namespace

ClipScope::ClipScope(RecordList& w, const thing* t, bool enhanced, const std::function<int32_t(int64_t)>& x,
                     const std::function<int32_t(int64_t)>& y)
    : w_(w), enhanced_(enhanced) {
  Extent c;
  if (!thingClipBox(t, &c)) return;
  // Set only when a save record follows, so that the destructor writes exactly one restore for
  // each save.
  clipped_ = true;
  // The right and bottom edges of the rectangle are outside it.
  const int32_t left = x(c.left), top = y(c.top), right = x(c.right) + 1, bottom = y(c.bottom) + 1;
  w.clipSpan = std::max({w.clipSpan, int64_t(right) - left, int64_t(bottom) - top});
  if (enhanced) {
    w.add(kEmfSaveDC);
    // The reference points into the record vector; fill this record before adding another, which
    // may move them all.
    Record& r = w.add(kEmfIntersectClipRect);
    for (int32_t v : {left, top, right, bottom}) r.u32(v);
  } else {
    w.add(kWmfSaveDC);
    Record& r = w.add(kWmfIntersectClipRect);
    // The 16-bit record stores its parameters in reverse order, bottom first, and u16 keeps just
    // the low 16 bits of each.
    for (int32_t v : {bottom, right, top, left}) r.u16(v);
  }
}

// Minus one restores the most recently saved state, so nested scopes must end in reverse order, as
// local objects do. The record list has to outlive the scope.
ClipScope::~ClipScope() {
  if (!clipped_) return;
  if (enhanced_) w_.add(kEmfRestoreDC).u32(-1);
  else w_.add(kWmfRestoreDC).u16(-1);
  w_.objects.reselect();
}

int32_t scale(int64_t v) {
  const float s = 0.576f;
  // Adding or subtracting a half and then truncating does the rounding: 1000 gives 576, and -1
  // gives -1.076, hence -1. The clamp must come before the cast, because converting a double
  // outside the 32-bit range is undefined.
  const double scaled = double(s) * double(v);
  // Held to the 32-bit range, both signs alike, so that a negated size still fits.
  return int32_t(std::clamp(scaled < 0 ? scaled - 0.5 : scaled + 0.5, -2147483647.0, 2147483647.0));
}

namespace {

const NamedColor* entryOf(GE* ge, int map, int entry) {
  if (map < 0 || map >= ge->cmapCount || !ge->cmaps) return nullptr;
  const cmap& m = ge->cmaps[map];
  if (entry < 0 || entry >= m.count || !m.entries) return nullptr;
  return &m.entries[entry];
}

// Black is in the high byte and cyan in the low one; blendColor assembles its result in the same
// order for toRef.
uint32_t packed(const NamedColor& c) {
  return uint32_t(c.black) << 24 | uint32_t(c.yellow) << 16 | uint32_t(c.magenta) << 8 | c.cyan;
}

uint32_t toRef(uint32_t cmyk) {
  uint32_t rgb = 0;
  Mfcmyk2rgb(cmyk, &rgb);
  return rgb & 0xFFFFFF;
}

const ImageData* imageOf(const thing* t) {
  return t && t->kind == IMAGE ? static_cast<const ImageData*>(t->data) : nullptr;
}

}  // namespace

// A transparent entry still returns its colour, and a missing entry reports itself as not
// transparent; the caller decides what transparency means.
uint32_t entryColor(GE* ge, int map, int entry, bool* transparent) {
  const NamedColor* c = entryOf(ge, map, entry);
  if (transparent) *transparent = c && (c->key & kColorTransparent);
  return c ? toRef(packed(*c)) : 0;
}

uint32_t blendColor(GE* ge, int fg, int bg, int p, bool fromForeground) {
  const NamedColor* f = entryOf(ge, 0, fg);
  const NamedColor* b = entryOf(ge, 0, bg);
  // Without a background entry the foreground is used unmixed; without a foreground the result is
  // black.
  if (!f || !b) return f ? toRef(packed(*f)) : 0;
  const uint8_t fc[4] = {f->cyan, f->magenta, f->yellow, f->black};
  const uint8_t bc[4] = {b->cyan, b->magenta, b->yellow, b->black};
  uint32_t out = 0;
  for (int i = 0; i < 4; i++) {
    // The two forms differ through integer truncation. For foreground 255, background 0 and p 250,
    // the first gives 255 - 191 = 64 and the second 63. Components stay within 0 to 255 as long as
    // p is between 0 and 1000.
    const int v = fromForeground ? fc[i] + (bc[i] - fc[i]) * (1000 - p) / 1000 : bc[i] + (fc[i] - bc[i]) * p / 1000;
    out |= uint32_t(v & 0xFF) << (8 * i);
  }
  return toRef(out);
}

std::vector<uint8_t> Dib::info() const {
  // The record serves purely as a little-endian byte buffer here; its type is not used.
  Record r{};
  r.u32(40);
  r.u32(width);
  r.u32(height);
  r.u16(1);
  r.u16(depth);
  r.u32(0);
  // The image size counts padded rows and has to agree with what bits() produces: 10 pixels of 1
  // bit take 4 bytes a row, 3 pixels of 24 bits take 12.
  r.u32(int64_t((width * depth + 31) / 32 * 4) * height);
  r.u32(0);
  r.u32(0);
  // The colours the table holds: a reader takes none for a table of all 2^depth.
  r.u32(depth <= 8 ? int64_t(colours.size()) : 0);
  r.u32(0);
  for (uint32_t c : colours) {
    // A COLORREF has red in its low byte, while the table wants blue, green, red and a zero byte.
    r.body.push_back(uint8_t(c >> 16));
    r.body.push_back(uint8_t(c >> 8));
    r.body.push_back(uint8_t(c));
    r.body.push_back(0);
  }
  return r.body;
}

std::vector<uint8_t> Dib::bits() const {
  const size_t padded = size_t((int64_t(width) * depth + 31) / 32 * 4);
  const size_t used = std::min(padded, size_t(rowBytes));
  std::vector<uint8_t> out(padded * size_t(height), 0);
  for (int y = 0; y < height; y++) {
    // Output row 0 is the last source row. The rows must therefore hold at least rowBytes times
    // height bytes.
    const uint8_t* src = rows.data() + size_t(height - 1 - y) * size_t(rowBytes);
    uint8_t* dst = out.data() + size_t(y) * padded;
    if (depth == 24) {
      // Red and blue change places for the bitmap's blue-first order. The second condition stops
      // at the end of a source row shorter than the width needs; the remaining pixels stay zero.
      for (int x = 0; x < width && size_t(3 * x + 2) < size_t(rowBytes); x++) {
        dst[3 * x] = src[3 * x + 2];
        dst[3 * x + 1] = src[3 * x + 1];
        dst[3 * x + 2] = src[3 * x];
      }
      continue;
    }
    for (size_t i = 0; i < used; i++) dst[i] = invert ? uint8_t(~src[i]) : src[i];
  }
  return out;
}

// Pass a fresh Dib: invert is set for 1-bit images but not reset for the other depths.
bool imageDib(GE* ge, const thing* t, Dib* dib) {
  const ImageData* im = imageOf(t);
  if (!im || !im->pixels || im->width < 1 || im->height < 1 || im->rowBytes < 1) return false;
  dib->width = im->width;
  dib->height = im->height;
  // Any depth other than 1 or 24 is handled as one colour index per byte.
  dib->depth = im->depth == 1 ? 1 : im->depth == 24 ? 24 : 8;
  dib->rowBytes = im->rowBytes;
  dib->rows.assign(im->pixels, im->pixels + size_t(im->rowBytes) * size_t(im->height));
  dib->colours.clear();
  if (dib->depth == 1) {
    dib->colours = {entryColor(ge, 0, t->attr.w[TA_FILL_FG]), entryColor(ge, 0, t->attr.w[TA_FILL_BG])};
    dib->invert = true;
  } else if (dib->depth == 8) {
    const int map = im->cmapNumber;
    const int n = map >= 0 && map < ge->cmapCount ? std::min(ge->cmaps[map].count, 256) : 0;
    for (int i = 0; i < n; i++) dib->colours.push_back(entryColor(ge, map, i));
    // An empty table would be announced as 0 colours, which a reader takes for a full 256, so one
    // black entry stands in.
    if (dib->colours.empty()) dib->colours.push_back(0);
  }
  return true;
}

bool patternDib(GE* ge, CvtState* st, const thing* t, Dib* dib) {
  const ThingAttr& a = t->attr;
  const int kind = a.w[TA_FILL_TYPE], id = a.w[TA_FILL_PAT];
  dib->colours = {entryColor(ge, 0, a.w[TA_FILL_FG]), entryColor(ge, 0, a.w[TA_FILL_BG])};
  dib->depth = 1;
  // A pattern's set bits show its foreground: colour 0 of the table.
  dib->invert = true;
  if (kind == 1) {
    if (id < 0 || id >= ge->fillCount || !ge->fills) return false;
    const GeNamedFill& f = ge->fills[id];
    if (!f.rows || f.width < 1 || f.height < 1) return false;
    dib->width = f.width;
    dib->height = f.height;
    // A fill with its own colour map becomes an 8-bit bitmap, one index byte per pixel, and
    // replaces the two-colour setup made above.
    if (const cmap* map = namedFillColours(ge, f)) {
      const int n = std::min(map->count, 256);
      dib->depth = 8;
      dib->invert = false;
      dib->rowBytes = f.width;
      dib->colours.clear();
      for (int i = 0; i < n; i++) dib->colours.push_back(entryColor(ge, f.cmapNumber, i));
      dib->rows.clear();
      for (int y = 0; y < f.height; y++) dib->rows.insert(dib->rows.end(), f.rows[y], f.rows[y] + dib->rowBytes);
    } else {
      // Without colours of its own a fill paints its bits in the thing's two colours.
      dib->rowBytes = (f.width + 7) / 8;
      dib->rows = namedFillBits(f.rows, f.width, f.height);
    }
    return true;
  }
  BitPattern* p = GetBuiltInPatternFromID(ge, st, id);
  if (!p) return false;
  const bool ok = p->bits && p->width > 0 && p->height > 0;
  if (ok) {
    dib->width = p->width;
    dib->height = p->height;
    dib->rowBytes = p->rowBytes;
    dib->rows.assign(p->bits, p->bits + size_t(p->rowBytes) * size_t(p->height));
  }
  // The rows have been copied by now, and the pattern is released whether or not it was usable.
  freeBitPattern(p);
  return ok;
}

bool hasFill(const thing* t) { return (t->attr.set[0] & 0x07) != 0; }
bool hasLine(const thing* t) { return taIsSet(t->attr, TA_LINE_FG) || (t->attr.set[1] & 0x06) != 0; }

// The attribute is divided by 1000 to reach tenths of a degree, so 450000 becomes 450, or 45
// degrees. A run angle of 0 counts as not given and cannot straighten a rotated box.
int textAngle(const thing* box, const ThingAttr& run) {
  return (run.w[TA_ANGLE] ? run.w[TA_ANGLE] : box->attr.w[TA_ANGLE]) / 1000;
}

Brush brushFor(GE* ge, const thing* t, bool fromForeground, bool hollowTransparent) {
  const ThingAttr& a = t->attr;
  const int kind = a.w[TA_FILL_TYPE], id = a.w[TA_FILL_PAT], fg = a.w[TA_FILL_FG], bg = a.w[TA_FILL_BG];
  Brush b;
  struct Share {
    int id, perMille;
  };
  // Built-in patterns that are replaced by a solid mix, with the foreground's share: pattern 10
  // becomes 375 per mille foreground. Other ids stay bitmaps, whose pixels come from patternDib.
  static constexpr Share kShares[] = {{1, 250}, {2, 500}, {3, 750}, {4, 1000}, {10, 375}, {12, 125}, {13, 875},
                                      {21, 625}};
  if (kind == 0) {
    if (id == 0 || id == -1) return b;
    for (const Share& s : kShares)
      if (s.id == id) {
        b.form = Brush::kSolid;
        b.colour = blendColor(ge, fg, bg, s.perMille, fromForeground);
        return b;
      }
    b.form = Brush::kPattern;
    return b;
  }
  if (kind == 1) {
    b.form = Brush::kPattern;
    return b;
  }
  b.form = Brush::kSolid;
  // Here the id itself is the foreground share per mille. Only the two ends read a single entry
  // and can learn that it is transparent; a mix in between is never hollow.
  if (kind == 5) {
    bool transparent = false;
    if (id == 1000) b.colour = entryColor(ge, 0, fg, &transparent);
    else if (id == 0) b.colour = entryColor(ge, 0, bg, &transparent);
    else b.colour = blendColor(ge, fg, bg, id, fromForeground);
    if (transparent && hollowTransparent) b.form = Brush::kHollow;
    return b;
  }
  // Any other fill kind is painted solid black.
  b.colour = 0;
  return b;
}

Pen penFor(GE* ge, const thing* t, int defaultWidth) {
  const ThingAttr& a = t->attr;
  Pen p;
  if (taIsSet(a, TA_STYLE)) {
    switch (a.w[TA_STYLE]) {
      case 1: p.style = 1; break;
      case 2: p.style = 2; break;
      case 3: p.style = 3; break;
      case 5: p.style = 4; break;
      default: p.style = 0; break;
    }
  }
  int width = defaultWidth;
  // A thickness of 1 means the default width, not one mil.
  if (taIsSet(a, TA_THICKNESS)) width = a.w[TA_THICKNESS] == 1 ? defaultWidth : a.w[TA_THICKNESS];
  p.width = scale(width);
  if (taIsSet(a, TA_LINE_FG)) p.colour = entryColor(ge, 0, a.w[TA_LINE_FG]);
  // Windows draws a pen of width 0 one pixel wide, so a zero width needs the null style, 5, to
  // draw nothing.
  if (p.width == 0) p.style = 5;
  return p;
}

std::vector<Point> flatPoints(GE* ge, const path& p) {
  std::vector<Point> out;
  if (!p.pts || p.npts < 1) return out;
  // Without control points the path is already straight segments and is copied as it is.
  if (p.nctl == 0 || !p.ctl) return std::vector<Point>(p.pts, p.pts + p.npts);
  path bezier{};
  convertPath(ge, &p, &bezier);
  int count = 0;
  Point* flat = nullptr;
  convertPols(1, &bezier, &count, &flat);
  if (flat) out.assign(flat, flat + count);
  // The two results come from different allocators: the flattened points go back with free, the
  // intermediate path's arrays with gfree.
  std::free(flat);
  gfree(ge, bezier.pts);
  gfree(ge, bezier.ctl);
  return out;
}

bool arcEnds(GE* ge, const thing* t, Point* start, Point* end) {
  path outline{};
  getEllPath(ge, t, &outline);
  const bool ok = outline.npts >= 2 && outline.pts;
  if (ok) {
    *end = outline.pts[0];
    *start = outline.pts[outline.npts - 1];
  }
  // The outline is released on failure too; start and end are then left untouched.
  gfree(ge, outline.pts);
  gfree(ge, outline.ctl);
  return ok;
}

std::vector<std::vector<Point>> arrowHeads(GE* ge, const thing* t) {
  std::vector<std::vector<Point>> out;
  if (!t->paths || t->npaths < 1) return out;
  const int width = t->attr.w[TA_THICKNESS];
  // The head grows with the line: thickness 10 gives 830, and an unset or negative one gives 270.
  const int size = width > 0 ? width * 56 + 270 : 270;
  for (int end = 0; end < 2; end++) {
    ArrowRef ref{};
    // A style of 0 means no arrowhead at this end; the others are passed on counted from zero.
    const int style = end ? gCalcArrow2(ge, &t->paths[0], t, &ref) : gCalcArrow1(ge, &t->paths[0], t, &ref);
    if (!style) continue;
    // The outlines write into these stack arrays, eight points each, so the points are copied out
    // before the next end reuses them and nothing is freed.
    Point pts[2][8], ctl[2][8];
    path outline[2] = {{0, 0, pts[0], ctl[0]}, {0, 0, pts[1], ctl[1]}};
    gCreateArrowPath(ge, &ref, size, size, style - 1, outline);
    for (const path& p : outline)
      if (p.npts > 1) out.emplace_back(p.pts, p.pts + p.npts);
  }
  return out;
}

void ByteOut::put(int byte) {
  if (!hex_) {
    bytes.push_back(uint8_t(byte));
    return;
  }
  static const char kDigits[] = "0123456789abcdef";
  bytes.push_back(uint8_t(kDigits[(byte >> 4) & 15]));
  bytes.push_back(uint8_t(kDigits[byte & 15]));
  // Bytes are counted, not digits: 40 per line gives 80 digits. In hexadecimal mode perLine must
  // not be 0, and an incomplete last line gets no line end.
  if (++count_ % perLine_ == 0) bytes.push_back('\n');
}

}  // namespace mf
