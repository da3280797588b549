// Metafile images and pattern brushes: the DIBs of the WMF stretched-DIB records
// become IMAGE things stretched to their destination (a monochrome mask and the
// picture drawn after it merged into one masked picture), those of
// DIBCreatePatternBrush entries of the document's fill list.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "imgbmp.h"
#include "imgquant.h"
#include "cvtprim.h"
#include "imgread.h"
#include "mfemf.h"
#include "mfwmf.h"

namespace {

constexpr uint32_t kRopSrcCopy = 0xCC0020, kRopSrcAnd = 0x8800C6, kRopSrcInvert = 0x660046, kRopNotSrcAnd = 0x220326,
                   kRopSrcPaint = 0xEE0086;


// The DIB header at a parameter word, its colour table (count entries from the
// table word on) and the word where its bits start.
struct Dib {
  BmpInfo info;
  int count;
  size_t bitsWord;
  int64_t size;
};

// The table holds as many colours as the header says it uses (all 2^bits when it
// says 0), in EMF as in WMF: a picture of few colours has its bits right after
// them. Fields the record cuts short read as 0: a header without its size has no
// picture the checks let through, colours past the record's end are black.
Dib readDib(const MfRecord& rec, size_t headerWord, size_t tableWord) {
  Dib d{};
  BmpInfo& i = d.info;
  const KvByteReader p = rec.reader();
  const size_t b = 2 * headerWord;
  i.headerSize = p.le32AtOr(b, 0);
  i.width = int32_t(p.le32AtOr(b + 4, 0));
  i.height = int32_t(p.le32AtOr(b + 8, 0));
  i.planes = p.le16AtOr(b + 12, 0);
  i.bits = p.le16AtOr(b + 14, 0);
  i.compression = p.le32AtOr(b + 16, 0);
  i.imageSize = p.le32AtOr(b + 20, 0);
  i.xPelsPerMeter = int32_t(p.le32AtOr(b + 24, 0));
  i.yPelsPerMeter = int32_t(p.le32AtOr(b + 28, 0));
  i.colorsUsed = p.le32AtOr(b + 32, 0);
  if (i.bits == 16) i.masks[0] = 0x7C00, i.masks[1] = 0x03E0, i.masks[2] = 0x001F;
  if (i.bits == 24) {
    d.count = 0;
  } else {
    const int64_t all = i.bits > 0 && i.bits <= 8 ? int64_t(1) << i.bits : 0;
    d.count = int(std::min<int64_t>(i.colorsUsed == 0 ? all : i.colorsUsed, 256));
  }
  for (int k = 0; k < d.count; k++) {
    const size_t at = 2 * tableWord + 4 * size_t(k);
    i.colors[k] = uint32_t(p.u8AtOr(at, 0)) << 16 | uint32_t(p.u8AtOr(at + 1, 0)) << 8 | p.u8AtOr(at + 2, 0);
  }
  d.bitsWord = tableWord + 2 * size_t(d.count);
  d.size = i.imageSize > 0 ? i.imageSize : get_dib_size(i);
  return d;
}

// The bits of a DIB from its bits word to the record's end, bounded by its size.
std::vector<uint8_t> dibBits(const MfRecord& rec, const Dib& d) {
  const int64_t inRecord = std::max<int64_t>(2 * (int64_t(rec.wordCount()) - int64_t(d.bitsWord)), 0);
  std::vector<uint8_t> bits(size_t(std::clamp<int64_t>(d.size, 0, inRecord)));
  if (!bits.empty()) std::memcpy(bits.data(), rec.reader().bytesAt(2 * d.bitsWord, bits.size()), bits.size());
  return bits;
}

// Whether the DIB is a picture the record can hold: uncompressed bits must lie in
// it, run-length bits may not inflate past deflate's ratio.
bool dibFits(const MfRecord& rec, const Dib& d) {
  const BmpInfo& i = d.info;
  if (i.width <= 0 || i.width > 0xFFFFFF || i.height == 0 || std::abs(int64_t(i.height)) > 0xFFFFFF) return false;
  const int depth = i.bits == 1 ? 1 : i.bits <= 8 ? 8 : 24;
  const int64_t picture = imgRowBytes(depth, i.width) * std::abs(int64_t(i.height));
  const int64_t recordBytes = 2 * int64_t(rec.wordCount()) + 1;
  return imgSizeFits(picture, kImgMaxBytes) && picture <= 1032 * recordBytes;
}

void clearMark(ThingAttr& a, int word) { a.set[word / 8] = uint8_t(a.set[word / 8] & ~(1u << (word % 8))); }

void clearImageAttrs(CvtState* cvt) {
  for (int w : {TA_FILL_PAT, TA_FILL_TYPE, TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_LINE_BG}) {
    cvt->curAttrs.w[w] = 0;
    clearMark(cvt->curAttrs, w);
  }
}

// The picture of a DIB at a position; WMF pictures default to 150 dots per inch,
// EMF ones to 96.
thing* bmp_read_for_mf(MfReader* r, GE* ge, CvtState* cvt, const MfRecord& rec, const Dib& d, Point pos,
                       int defaultRes) {
  const BmpInfo& i = d.info;
  int xRes = defaultRes, yRes = defaultRes;
  if (i.xPelsPerMeter && i.yPelsPerMeter) {
    xRes = int(2.54 * i.xPelsPerMeter / 100 + 0.5);
    yRes = int(2.54 * i.yPelsPerMeter / 100 + 0.5);
    if (xRes <= 0 || yRes <= 0) xRes = yRes = defaultRes;
  }
  cvt->xRes = xRes;
  cvt->yRes = yRes;
  cvt->imgHeight = std::abs(i.height);
  cvt->imgWidth = i.width;
  cvt->imgDepth = i.bits == 1 ? 1 : i.bits <= 8 ? 8 : 24;
  thing* t = CvtImage(ge, cvt, pos.x, pos.y);
  if (!t) return nullptr;
  t->attr.w[TA_THICKNESS] = 0;
  auto* im = static_cast<ImageData*>(t->data);
  if (im->depth == 1) {
    taSet(t->attr, TA_FILL_FG, MfGetColor(r, i.colors[0]));
    taSet(t->attr, TA_FILL_BG, MfGetColor(r, i.colors[1]));
  } else if (im->depth == 8) {
    im->cmapNumber = MfAddColorMap(ge, cvt, d.count, i.colors);
  }
  const std::vector<uint8_t> bits = dibBits(rec, d);
  BmpLoadImageData(bits.data(), bits.size(), im, i);
  if (im->depth == 24) image_24_to_8(ge, cvt, t, 0);
  return t;
}

// The picture stretched to its destination rectangle, which runs from the position
// by the signed width and height: a negative one mirrors the picture about its start,
// as the programs that write mirrored pictures mean it.
void stretchTo(MfReader* r, GE* ge, thing* t, Point pos, int width, int height) {
  auto* im = static_cast<ImageData*>(t->data);
  const int x1 = ge->pageOriginX + pos.x, y1 = ge->pageOriginY + pos.y;
  const int x2 = MfSaturate(int64_t(x1) + xgemils(r, width)), y2 = MfSaturate(int64_t(y1) + ygemils(r, height));
  auto* pts = static_cast<Point*>(gloc(ge, 5 * sizeof(Point)));
  if (!pts) return;
  const Point corners[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  std::memcpy(pts, corners, sizeof corners);
  gfree(ge, im->corners.pts);
  im->corners.pts = pts;
  im->corners.npts = 5;
  calcExtents(ge, t);
}

GroupData* group(GE* ge) { return ge->paintList ? static_cast<GroupData*>(ge->paintList->data) : nullptr; }

// Takes the member at index out of the current group and disposes of it.
void dropMember(GE* ge, int index) {
  if (GroupData* g = group(ge); g && index >= 0 && index < g->count) removeFromGroup(ge, ge->paintList, index);
}

// A mask ORed onto the page (white where the picture goes) and the picture ANDed
// over it (white around its content): the pair programs write for a picture with a
// transparent part, a turned one among them. Both may have many colours.
bool paintThenAnd(uint32_t previousRop, uint32_t rop) { return previousRop == kRopSrcPaint && rop == kRopSrcAnd; }

int wmf_image_needs_merge(const thing* prev, const thing* next, uint32_t previousRop, uint32_t rop, bool* drop) {
  *drop = false;
  if (rop == kRopSrcCopy || !prev || !next || prev->kind != IMAGE) return 0;
  const auto* a = static_cast<const ImageData*>(prev->data);
  const auto* b = static_cast<const ImageData*>(next->data);
  const Extent &e = prev->extent, &f = next->extent;
  if (e.left != f.left || e.top != f.top || e.right != f.right || e.bottom != f.bottom) return 0;
  if (a->height != b->height || a->width != b->width) return 0;
  if (a->depth != b->depth || (a->depth == 8 && paintThenAnd(previousRop, rop))) return 1;
  *drop = true;
  return 0;
}

// Whether a pixel of an 8-bit mask is light (more white than black).
bool lightPixel(GE* ge, const ImageData* im, int x, int y) {
  if (im->cmapNumber < 0 || im->cmapNumber >= ge->cmapCount) return false;
  const cmap& map = ge->cmaps[im->cmapNumber];
  const int i = im->pixels[size_t(y) * size_t(im->rowBytes) + size_t(x)];
  if (i >= map.count) return false;
  const NamedColor& c = map.entries[i];
  const int r = 255 - std::min(c.cyan + c.black, 255), g = 255 - std::min(c.magenta + c.black, 255),
            b = 255 - std::min(c.yellow + c.black, 255);
  return 30 * r + 59 * g + 11 * b >= 100 * 128;
}

void wmf_merge_images(MfReader* r, GE* ge, CvtState* cvt, thing* prev, thing* next, uint32_t rop) {
  const bool colourMask = paintThenAnd(uint32_t(r->lastImageOp), rop);
  const bool prevIsMask = colourMask || static_cast<ImageData*>(prev->data)->depth == 1;
  thing* maskThing = prevIsMask ? prev : next;
  thing* picture = prevIsMask ? next : prev;
  const bool inverted = prevIsMask ? uint32_t(r->lastImageOp) == kRopSrcInvert : rop == kRopNotSrcAnd;
  GroupData* g = group(ge);
  const int maskIndex = g ? g->count - (prevIsMask ? 2 : 1) : -1;
  auto* pic = static_cast<ImageData*>(picture->data);
  const auto* mask = static_cast<const ImageData*>(maskThing->data);
  if (pic->mask && pic->depth == 8 && pic->cmapNumber >= 0 && pic->cmapNumber < ge->cmapCount) {
    // A set mask bit is the mask's colour-table entry 0, black in the masks
    // programs write: ANDed onto the page it clears the place where the picture
    // is then drawn, so those pixels are painted and the others are left out.
    // The picture's colour map is not touched: marking its colours transparent
    // would also take out the same colours inside the painted part (the black
    // of the picture itself).
    std::memset(pic->mask, 0, size_t(pic->height) * size_t(pic->maskRowBytes));
    for (int y = 0; y < pic->height; y++)
      for (int x = 0; x < pic->width; x++) {
        const size_t m = size_t(y) * size_t(pic->maskRowBytes) + size_t(x / 8);
        bool painted;
        if (colourMask) {
          painted = lightPixel(ge, mask, x, y);
        } else {
          const bool set = m < size_t(mask->height) * size_t(mask->rowBytes) && (mask->pixels[m] & (0x80 >> (x % 8)));
          painted = set != inverted;
        }
        if (painted) pic->mask[m] = uint8_t(pic->mask[m] | (0x80 >> (x % 8)));
      }
  }
  // A mask of colours takes its colour map with it; the picture's map, made after
  // it, moves down a place unless the document renumbered it already.
  const int maskMap = mask->cmapNumber, pictureMap = pic->cmapNumber, maps = ge->cmapCount;
  dropMember(ge, maskIndex);
  if (colourMask && ge->cmapCount < maps && pic->cmapNumber == pictureMap && pictureMap > maskMap) pic->cmapNumber--;
  cvt->curPart = picture;
}

}  // namespace

// StretchDIBits (0x0F43) and StretchBlt with a DIB (0x0B41).
int MfDIImage(MfReader* r, GE* ge, CvtState* cvt, const MfRecord& rec) {
  if (rec.size < 32) return kMfBadDibRecord;
  const bool stretchDib = rec.function == 0x0F43;
  const size_t k = stretchDib ? 11 : 10;  // the header word
  clearImageAttrs(cvt);
  const uint32_t rop = rec.reader().le32At(0);
  const int headerSize = int(rec.reader().le32At(2 * k));
  const Dib d = readDib(rec, k, size_t(std::clamp(headerSize, 0, 0xFFFF) + 1) / 2 + k);
  if (!dibFits(rec, d)) return 0;
  const int dx = rec.word(k - 1), dy = rec.word(k - 2), dw = rec.word(k - 3), dh = rec.word(k - 4);
  const Point pos{xgemils(r, dx - r->cur->winOrgX), ygemils(r, dy - r->cur->winOrgY)};
  const bool follows = stretchDib && r->lastFunction == 0x0F43;
  thing* prev = follows ? cvt->curPart : nullptr;
  thing* t = bmp_read_for_mf(r, ge, cvt, rec, d, pos, 150);
  if (!t) return 0;
  if (stretchDib && !follows && rop == kRopSrcAnd) t->attr.w[TA_FILL_BG] = 0;
  stretchTo(r, ge, t, pos, dw, dh);
  if (!stretchDib) return 0;
  if (follows && prev) {
    if (rop == kRopSrcInvert) prev->attr.w[TA_FILL_BG] = 0;
    bool drop = false;
    if (wmf_image_needs_merge(prev, t, uint32_t(r->lastImageOp), rop, &drop)) {
      wmf_merge_images(r, ge, cvt, prev, t, rop);
    } else if (drop) {
      cvt->curPart = prev;
      if (GroupData* g = group(ge)) dropMember(ge, g->count - 1);
    }
  }
  r->lastImageOp = int(rop);
  return 0;
}

namespace {

// The fill-list entry and pattern brush of a DIB; row0 gives the parameter word
// of a 1-bit pattern's row r and the fore and back colours are the 1-bit ones.
std::unique_ptr<MfObject> dibPattern(MfReader* r, GE* ge, CvtState* cvt, const MfRecord& rec, const Dib& d,
                                     int64_t (*rowWord)(const MfRecord&, int), uint32_t fore, uint32_t back) {
  auto o = std::make_unique<MfObject>();
  o->kind = kMfPatternBrush;
  if (!dibFits(rec, d)) {
    o->kind = kMfBrush;  // a DIB the record cannot hold draws as a null brush
    o->style = 1;
    return o;
  }
  auto* fills = static_cast<GeNamedFill*>(regloc(ge, ge->fills, sizeof(GeNamedFill) * size_t(ge->fillCount + 1)));
  if (!fills) return nullptr;
  ge->fills = fills;
  GeNamedFill& f = fills[ge->fillCount++];
  std::memset(&f, 0, sizeof f);
  o->fillIndex = ge->fillCount - 1;
  const std::string name = "Fill " + std::to_string(ge->fillCount);
  f.name = static_cast<char*>(gloc(ge, name.size() + 1));
  if (f.name) std::memcpy(f.name, name.c_str(), name.size() + 1);
  const BmpInfo& i = d.info;
  const int width = i.width, height = std::abs(i.height);
  f.width = width;
  f.height = height;
  const int depth = i.bits == 1 ? 1 : i.bits <= 8 ? 8 : 24;
  const int rowBytes = depth == 1 ? (((width + 7) / 8) + 1) & ~1 : cvtRowBytes(depth, width);
  f.rows = static_cast<uint8_t**>(gloc(ge, sizeof(uint8_t*) * size_t(height)));
  if (!f.rows) {
    f.height = 0;
    return o;
  }
  for (int y = 0; y < height; y++) {
    f.rows[y] = static_cast<uint8_t*>(gloc(ge, size_t(std::max(rowBytes, 1))));
    if (f.rows[y]) std::memset(f.rows[y], 0, size_t(rowBytes));
  }
  if (depth == 1) {
    o->fore = fore;
    o->back = back;
    f.cmapNumber = 0;
    f.depth = 0;
    // Only the first 8 pixels of each row are kept.
    for (int y = 0; y < height; y++) {
      const int64_t at = rowWord(rec, y);
      if (at >= 0 && at < int64_t(rec.wordCount()) && f.rows[y]) f.rows[y][0] = rec.reader().u8At(2 * size_t(at));
    }
    return o;
  }
  ImageData im{};
  im.width = width;
  im.height = height;
  im.depth = depth;
  im.rowBytes = rowBytes;
  std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(height));
  im.pixels = pixels.data();
  const std::vector<uint8_t> bits = dibBits(rec, d);
  BmpLoadImageData(bits.data(), bits.size(), &im, i);
  for (int y = 0; y < height; y++)
    if (f.rows[y]) std::memcpy(f.rows[y], &pixels[size_t(y) * size_t(rowBytes)], size_t(rowBytes));
  f.depth = depth;
  if (depth == 8) f.cmapNumber = MfAddColorMap(ge, cvt, d.count, i.colors);
  if (depth == 24) pattern_24_to_8(ge, cvt, &f, 0);
  (void)r;
  return o;
}

// An EMF record as 16-bit words, low half first.
MfRecord halves(const EMfRecord& rec) {
  MfRecord m{uint32_t(rec.size / 2), int(rec.type), {}};
  m.params.reserve(4 * rec.words.size());
  for (uint32_t w : rec.words)
    for (int k = 0; k < 4; k++) m.params.push_back(uint8_t(w >> (8 * k)));
  return m;
}

}  // namespace

std::unique_ptr<MfObject> MfDIPattern(MfReader* r, GE* ge, CvtState* cvt, const MfRecord& rec) {
  // The DIB's rows from the record's end backwards: its top row becomes row 0.
  auto fromEnd = [](const MfRecord& rc, int y) { return int64_t(rc.size) - 5 - 2 * int64_t(y); };
  return dibPattern(r, ge, cvt, rec, readDib(rec, 2, 22), fromEnd, r->cur->bkColor, r->cur->textColor);
}

std::unique_ptr<MfObject> EMfDIPattern(MfReader* r, GE* ge, CvtState* cvt, const EMfRecord& rec) {
  if (rec.words.size() < 2 || rec.words[1] != 0) {
    auto o = std::make_unique<MfObject>();
    o->kind = kMfBrush;  // a DIB of palette indices draws as a null brush
    o->style = 1;
    return o;
  }
  const MfRecord m = halves(rec);
  const Dib d = readDib(m, 12, 32);
  // Rows in file order, one 32-bit word (two halves) each from word 18.
  auto inOrder = [](const MfRecord&, int y) { return 2 * (18 + int64_t(y)); };
  return dibPattern(r, ge, cvt, m, d, inOrder, d.info.colors[1], d.info.colors[0]);
}

int EMfDIImage(MfReader* r, GE* ge, CvtState* cvt, const EMfRecord& rec) {
  const bool stretchBlt = rec.type == 77;
  auto w = [&](size_t i) { return i < rec.words.size() ? int32_t(rec.words[i]) : 0; };
  const uint32_t rop = uint32_t(w(stretchBlt ? 8 : 15));
  const int x = w(4), y = w(5);
  const int dw = w(stretchBlt ? 6 : 16), dh = w(stretchBlt ? 7 : 17);
  if (rop == 0xF00021) {  // pattern copy: a rectangle in the current brush
    cvt->curAttrs.w[TA_THICKNESS] = 0;
    CvtRect(ge, cvt, xgemils(r, x), ygemils(r, y), xgemils(r, int64_t(x) + dw), ygemils(r, int64_t(y) + dh));
    return 0;
  }
  clearImageAttrs(cvt);
  if (stretchBlt && w(23) == 0 && w(24) == 0) return 0;
  const MfRecord m = halves(rec);
  const Dib d = readDib(m, stretchBlt ? 50 : 36, stretchBlt ? 70 : 56);
  if (!dibFits(m, d)) return 0;
  const Point pos{xgemils(r, int64_t(x) - r->cur->winOrgX), ygemils(r, int64_t(y) - r->cur->winOrgY)};
  // The picture fills its destination, as the WMF records' do: its pixel count and
  // resolution alone make a picture drawn at another size.
  if (thing* t = bmp_read_for_mf(r, ge, cvt, m, d, pos, 96); t && dw && dh) stretchTo(r, ge, t, pos, dw, dh);
  return 0;
}
