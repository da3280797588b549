// Images of converted documents. In a 1-bit image a set bit is drawn in the fill
// foreground colour (1, black) and a clear bit in the background colour (2, white);
// 8-bit pixels index the image's own colour map; 24-bit pixels are R, G, B.
#include "cvtimage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtprim.h"
#include "gedoc.h"

namespace {

// Creates the images of converted documents, receives their rows and changes their depth and size.
// The sizes, depth and resolutions wait in the state until CvtImage builds a thing from them, adds
// it to the paint list and leaves it in curPart, where cvtWriteScanline and cvt24to8 find it. Rows
// are padded to an even byte count at 1 and 8 bits but not at 24, so pixels are addressed through
// rowBytes, not the width. imageOf gives null for a null thing or another kind, which the
// functions use as their first test.
ImageData* imageOf(const thing* t) {
  return t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr;
}

// Rounds up to whole 16-bit units: 16 columns take 2 bytes, 17 take 4.
int maskRowBytes(int columns) { return ((columns + 15) / 8) & ~1; }

// The paint-list slot of a thing, or -1.
int slotOf(GE* ge, const thing* t) {
  if (!ge->paintList || !ge->paintList->data) return -1;
  const auto* g = static_cast<const GroupData*>(ge->paintList->data);
  for (int i = 0; i < g->count; i++)
    if (g->members[i] == t) return i;
  return -1;
}

// Takes slot i out of the paint list without disposing of what it holds.
void unlinkSlot(GE* ge, int i) {
  // The slot must be valid. The later things move up in order, and the caller must keep or place
  // the unlinked one.
  auto* g = static_cast<GroupData*>(ge->paintList->data);
  std::memmove(&g->members[i], &g->members[i + 1], sizeof(thing*) * size_t(g->count - i - 1));
  g->count--;
}

int64_t luminance(int r, int g, int b) { return (30 * r + 59 * g + 11 * b) / 100; }

// Negative sizes are refused because they would turn into huge counts when cast to size_t.
bool pixelsFit(const ImageData* im) {
  return im->height >= 0 && im->rowBytes >= 0 && im->pixels;
}

}  // namespace

// 17 columns take 4 bytes at depth 1, 18 at depth 8 and 51 at depth 24, which has no padding.
int cvtRowBytes(int depth, int columns) {
  if (depth == 1) return ((columns + 15) / 8) & ~1;
  if (depth == 8) return (columns + 1) & ~1;
  return 3 * columns;
}

// Sets the size when the flags ask for it, then gives an image without an outline one from its
// extent. An outline already there is kept.
void checkOlin(GE* ge, CvtState* st, thing* t, int flags) {
  Extent& e = t->extent;
  if ((flags & 0x200) && !(flags & 0x004) && st->xRes > 0) {
    // Both extents come from the x resolution.
    const int64_t w = (int64_t(st->imgWidth) * 1000 + st->xRes - 1) / st->xRes;
    // Rounds up, and the far edge is inclusive: 100 pixels at 75 give (100000 + 74) / 75 = 1334,
    // so the edge lies 1333 after the start.
    const int64_t h = (int64_t(st->imgHeight) * 1000 + st->xRes - 1) / st->xRes;
    e.right = int32_t(e.left + w - 1);
    e.bottom = int32_t(e.top + h - 1);
  }
  ImageData* im = imageOf(t);
  if (!im || im->corners.npts != 0) return;
  auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * 5));
  if (!pts) return;
  // A closed outline: the fifth point repeats the first.
  const Point outline[5] = {{e.left, e.top}, {e.right, e.top}, {e.right, e.bottom}, {e.left, e.bottom},
                            {e.left, e.top}};
  std::memcpy(pts, outline, sizeof outline);
  // The old points are freed only once the new block exists, so a failed allocation leaves the
  // outline as it was.
  gfree(ge, im->corners.pts);
  im->corners.pts = pts;
  im->corners.npts = 5;
}

// Returns 0 on success and 1 for a thing that is no image or for lack of memory. The fill is a
// byte value, so 255 sets all bits.
int mlCreateImgMask(GE* ge, thing* image, void*, int fill) {
  ImageData* im = imageOf(image);
  if (!im) return 1;
  im->maskRowBytes = maskRowBytes(im->width);
  const size_t n = size_t(im->height) * size_t(im->maskRowBytes);
  gfree(ge, im->mask);
  // At least one byte is requested, so that an image of no size still gets a block and null can
  // only mean failure.
  im->mask = static_cast<uint8_t*>(gloc(ge, std::max<size_t>(n, 1)));
  if (!im->mask) return 1;
  std::memset(im->mask, fill, n);
  return 0;
}

// x and y count from the page origin. A null result leaves nothing on the paint list.
thing* CvtImage(GE* ge, CvtState* st, int x, int y) {
  // A negative size is no image (the state's sizes start at -1, "not given").
  if (st->xRes == 0 || st->yRes == 0 || st->imgHeight < 0 || st->imgWidth < 0) return nullptr;
  thing* t = CvtPartGenesis2(ge, st, IMAGE, &st->curAttrs);
  if (!t) return nullptr;
  t->extent.left = x + ge->pageOriginX;
  t->extent.top = y + ge->pageOriginY;
  // The left and top edges must be set before this call, which derives the other two and the
  // outline from them.
  checkOlin(ge, st, t, 0x200);
  ImageData* im = imageOf(t);
  im->height = st->imgHeight;
  im->width = st->imgWidth;
  im->depth = st->imgDepth;
  im->rowBytes = cvtRowBytes(im->depth, im->width);
  const size_t n = size_t(im->height) * size_t(im->rowBytes);
  im->pixels = static_cast<uint8_t*>(gloc(ge, std::max<size_t>(n, 1)));
  // checkOlin reports nothing, so a failed outline shows only as null points here.
  bool ok = im->pixels != nullptr && im->corners.pts != nullptr;
  if (ok) std::memset(im->pixels, 0, n);
  // Images of other depths than 1 get a mask with all bits set; 1-bit images get none here.
  if (ok && im->depth != 1) ok = mlCreateImgMask(ge, t, nullptr, 255) == 0;
  if (!ok) {
    disposeThing(ge, t, 1);
    return nullptr;
  }
  // Added only when complete, so the failure path above can dispose of the thing without touching
  // the list.
  cvtAddToPaintList(ge, t, -1);
  st->curPart = t;
  return t;
}

// Missing resolutions (-1) become 75, each axis on its own; a resolution of 0 is still refused by
// CvtImage.
thing* CvtImageThing(GE* ge, CvtState* st, int depth, int x, int y) {
  mlKvColormap(ge);
  if (st->xRes == -1) st->xRes = 75;
  if (st->yRes == -1) st->yRes = 75;
  st->imgDepth = depth;
  thing* t = CvtImage(ge, st, x, y);
  if (!t) return nullptr;
  st->curPart = t;
  t->attr.w[TA_THICKNESS] = 0;
  ImageData* im = imageOf(t);
  im->cmapNumber = 0;
  if (depth == 8) {
    // The new map is empty, and the caller has to fill it. If none can be made the image stays on
    // map 0.
    const int map = MakeNewCmap(ge);
    if (map > 0) im->cmapNumber = map;
  }
  return t;
}

thing* CvtMakeThing(GE* ge, CvtState* st, int depth) { return CvtImageThing(ge, st, depth, 0, 0); }

// Rows count from 1. The caller keeps in size how many bytes the pixel block has, and the function
// raises it when the block grows.
int cvtWriteScanline(GE* ge, CvtState* st, const uint8_t* row, int r, int* size) {
  ImageData* im = imageOf(st->curPart);
  if (!im || !im->pixels) return kCvtNoPixels;
  // Rows beyond the image's height are refused: the buffer never outgrows the image.
  if (r < 1 || r > std::max(im->height, st->imgHeight) || im->rowBytes <= 0) return kCvtNoPixels;
  // With 4 bytes a row, row 3 needs 12 bytes and is written at offset 8.
  const int need = r * im->rowBytes;
  if (*size < need) {
    auto* grown = static_cast<uint8_t*>(regloc(ge, im->pixels, size_t(need)));
    if (!grown) return kCvtNoPixels;
    // Only the added part is cleared, so rows already written stay and skipped ones read as zero.
    std::memset(grown + std::max(*size, 0), 0, size_t(need - std::max(*size, 0)));
    im->pixels = grown;
    *size = need;
  }
  // Copies the shorter of the two row lengths; the rest of the image's row keeps its bytes.
  const int n = std::min(st->imgRowBytes > 0 ? st->imgRowBytes : im->rowBytes, im->rowBytes);
  std::memcpy(im->pixels + size_t(r - 1) * size_t(im->rowBytes), row, size_t(n));
  return 0;
}

// Turns grey values into bits, a set bit being dark, and carries each pixel's error to its
// neighbours. The output needs rowBytes * rows bytes: for a width of 17 that is 4 a row with align
// 16 and 3 otherwise.
void FloydSteinbergDither(const uint16_t* grey, int width, int rows, int align, uint8_t* out) {
  const int rowBytes = align == 16 ? ((width + 15) / 8) & ~1 : (width + 7) / 8;
  std::memset(out, 0, size_t(rowBytes) * size_t(rows));
  // One spare cell at each end takes the errors that fall outside the row, so the edge pixels need
  // no special case; pixel x has cell x + 1.
  std::vector<int16_t> thisErr(size_t(width) + 2), nextErr(size_t(width) + 2, 0);
  // The first row starts from a little noise, so that flat greys do not dither into
  // the same regular pattern on every row; the noise comes from a generator of a fixed
  // seed whose sequence the language defines, so that one picture gives the same bits
  // on every run and every machine (a seed from the clock and the process changed the
  // bits from run to run, and a shared generator would change the caller's sequence).
  std::minstd_rand noise(1);
  // Gives values from -64 to 63.
  for (int16_t& e : thisErr) e = int16_t(63 - int(noise() % 128));
  bool leftToRight = true;
  for (int y = 0; y < rows; y++) {
    std::fill(nextErr.begin(), nextErr.end(), 0);
    const uint16_t* in = grey + size_t(y) * size_t(width);
    uint8_t* line = out + size_t(y) * size_t(rowBytes);
    // Rows alternate in direction, and dir mirrors the neighbours that receive the error.
    const int dir = leftToRight ? 1 : -1;
    for (int i = 0; i < width; i++) {
      const int x = leftToRight ? i : width - 1 - i;
      const int v = in[x] + thisErr[size_t(x + 1)];
      int error;
      // A value of 100 sets the bit and passes on 100, as 43 ahead and 18, 31 and 6 below; 200
      // leaves the bit clear and passes on -55.
      if (v <= 128) {
        line[x >> 3] = uint8_t(line[x >> 3] | (0x80 >> (x & 7)));
        error = v;
      } else {
        error = v - 255;
      }
      const size_t ahead = size_t(x + 1 + dir), here = size_t(x + 1), behind = size_t(x + 1 - dir);
      thisErr[ahead] = int16_t(thisErr[ahead] + error * 7 / 16);
      nextErr[here] = int16_t(nextErr[here] + error * 5 / 16);
      nextErr[behind] = int16_t(nextErr[behind] + error * 3 / 16);
      nextErr[ahead] = int16_t(nextErr[ahead] + error * 1 / 16);
    }
    // The errors gathered for the next row become the current ones; the other buffer is cleared
    // when that row starts.
    std::swap(thisErr, nextErr);
    leftToRight = !leftToRight;
  }
}

// Returns the image itself if it is 1-bit already or no image, and null on failure. With replace
// the original may be disposed of, so the caller must go on with the result. The state's sizes,
// depth and current part change too.
thing* cvtColorToMono(GE* ge, CvtState* st, thing* image, int replace) {
  ImageData* im = imageOf(image);
  if (!im || im->depth <= 1) return image;
  if (!pixelsFit(im) || im->cmapNumber < 0 || im->cmapNumber >= ge->cmapCount) return nullptr;
  const cmap& map = ge->cmaps[im->cmapNumber];
  // At least 256 long, so that each byte value has an entry; values beyond the map count as black.
  std::vector<uint16_t> lum(size_t(std::max(map.count, 256)), 0);
  for (int i = 0; i < map.count; i++) {
    int r, g, b;
    ExtractRGBCmapEntry(ge, nullptr, im->cmapNumber, i, &r, &g, &b);
    lum[size_t(i)] = uint16_t(luminance(r, g, b));
  }
  const size_t n = size_t(im->height) * size_t(im->rowBytes);
  std::vector<uint16_t> grey(n);
  for (size_t i = 0; i < n; i++) grey[i] = lum[im->pixels[i]];
  st->imgWidth = im->width;
  st->imgHeight = im->height;
  thing* mono = CvtMakeThing(ge, st, 1);
  if (!mono) return nullptr;
  // The new thing was made at position 0, 0, so it takes over the original's extent.
  mono->extent = image->extent;
  ImageData* out = imageOf(mono);
  std::vector<uint8_t> bits(size_t(((im->rowBytes + 15) / 8) & ~1) * size_t(im->height) + 1);
  // Whole stored rows are dithered, padding included. An 8-bit row of 17 columns has 18 bytes, and
  // both numbers give a 4-byte bit row, so the result can be copied as one block.
  FloydSteinbergDither(grey.data(), im->rowBytes, im->height, 16, bits.data());
  std::memcpy(out->pixels, bits.data(), std::min(bits.size(), size_t(out->rowBytes) * size_t(out->height)));
  mono->attr.w[TA_FILL_FG] = 1;
  mono->attr.w[TA_FILL_BG] = 2;
  if (replace) {
    const int old = slotOf(ge, image), added = slotOf(ge, mono);
    if (old >= 0 && added >= 0) {
      // The new thing leaves the slot it was added in and takes the original's, which keeps the
      // drawing order. This counts on its having been added behind the original.
      unlinkSlot(ge, added);
      static_cast<GroupData*>(ge->paintList->data)->members[old] = mono;
      // Disposed of only after its slot holds the new thing, so the list does not point at freed
      // memory.
      disposeThing(ge, image, 1);
    }
  }
  return mono;
}

void cvtCheckImages(GE* ge, CvtState* st) {
  if (!ge->paintList || !ge->paintList->data) return;
  auto* g = static_cast<GroupData*>(ge->paintList->data);
  for (int i = 0; i < g->count; i++) {
    const ImageData* im = imageOf(g->members[i]);
    if (!im || im->depth != 8 || im->cmapNumber < 0 || im->cmapNumber >= ge->cmapCount) continue;
    const cmap& map = ge->cmaps[im->cmapNumber];
    if (map.count != 2) continue;
    const NamedColor &a = map.entries[0], &b = map.entries[1];
    auto pureGrey = [](const NamedColor& e) { return e.cyan == 0 && e.magenta == 0 && e.yellow == 0; };
    // K is a byte, so a difference of 255 means one entry is black and the other white. The result
    // takes the same slot, and the loop can go on by index.
    if (pureGrey(a) && pureGrey(b) && std::abs(a.black - b.black) == 255) cvtColorToMono(ge, st, g->members[i], 1);
  }
}

// Returns the image itself if it is no 1-bit image, so a caller must compare the two before
// disposing of either.
thing* cvtMonoTo8BitColor(GE* ge, void*, thing* image, void*) {
  ImageData* im = imageOf(image);
  if (!im || im->depth > 1) return image;
  if (!pixelsFit(im)) return nullptr;
  thing* copy = tCopy(ge, image, 1, 1, 1, 1);
  if (!copy) return nullptr;
  ImageData* c = imageOf(copy);
  const int map = MakeNewCmap(ge);
  const int rowBytes = cvtRowBytes(8, im->width);
  auto* pixels = static_cast<uint8_t*>(gloc(ge, std::max<size_t>(size_t(rowBytes) * size_t(im->height), 1)));
  // Both are checked before the copy is changed, so a failure only has to free the block and
  // dispose of the copy.
  if (map < 0 || !pixels) {
    gfree(ge, pixels);
    disposeThing(ge, copy, 1);
    return nullptr;
  }
  createCmap(ge, map);
  for (int y = 0; y < im->height; y++)
    for (int x = 0; x < rowBytes; x++) {
      const bool inside = x < im->width;
      // The highest bit is the leftmost pixel: x 10 is mask 0x20 in byte 1. Set gives 1 and clear
      // 2, the black and white entries of createCmap; padding columns get 2.
      const bool set = inside && (im->pixels[size_t(y) * size_t(im->rowBytes) + size_t(x >> 3)] & (0x80 >> (x & 7)));
      pixels[size_t(y) * size_t(rowBytes) + size_t(x)] = set ? 1 : 2;
    }
  gfree(ge, c->pixels);
  c->pixels = pixels;
  c->depth = 8;
  c->rowBytes = rowBytes;
  c->cmapNumber = map;
  return copy;
}

// Gives null, not the image, when the depth is 24 already. A 1-bit image goes through an 8-bit
// copy first, so that one table lookup serves both depths.
thing* cvtTo24BitColor(GE* ge, void*, thing* image) {
  ImageData* im = imageOf(image);
  if (!im || im->depth == 24 || !pixelsFit(im)) return nullptr;
  thing* copy = im->depth == 1 ? cvtMonoTo8BitColor(ge, nullptr, image, nullptr) : tCopy(ge, image, 1, 1, 1, 1);
  ImageData* c = imageOf(copy);
  if (!c || c->cmapNumber < 0 || c->cmapNumber >= ge->cmapCount) {
    if (copy) disposeThing(ge, copy, 1);
    return nullptr;
  }
  // Starts at zero, so pixel values beyond the map come out black.
  uint8_t table[256][3] = {};
  const cmap& map = ge->cmaps[c->cmapNumber];
  for (int i = 0; i < std::min(map.count, 256); i++) {
    const NamedColor& e = map.entries[i];
    const int k = e.black;
    // Ink and K add up and stop at black: 28 + 27 gives 200, while 200 + 100 gives 0.
    table[i][0] = uint8_t(e.cyan + k >= 256 ? 0 : 255 - (e.cyan + k));
    table[i][1] = uint8_t(e.magenta + k >= 256 ? 0 : 255 - (e.magenta + k));
    table[i][2] = uint8_t(e.yellow + k >= 256 ? 0 : 255 - (e.yellow + k));
  }
  const int rowBytes = cvtRowBytes(24, c->width);
  auto* pixels = static_cast<uint8_t*>(gloc(ge, std::max<size_t>(size_t(rowBytes) * size_t(c->height), 1)));
  if (!pixels) {
    disposeThing(ge, copy, 1);
    return nullptr;
  }
  for (int y = 0; y < c->height; y++)
    for (int x = 0; x < c->width; x++)
      std::memcpy(pixels + size_t(y) * size_t(rowBytes) + size_t(x) * 3,
                  table[c->pixels[size_t(y) * size_t(c->rowBytes) + size_t(x)]], 3);
  gfree(ge, c->pixels);
  c->pixels = pixels;
  c->depth = 24;
  c->rowBytes = rowBytes;
  c->cmapNumber = 0;
  return copy;
}

// Scales by repeating or dropping whole bytes. A null source means the last thing on the paint
// list, which must be an image, and a null destination makes a new image. Returns 0, or 1 on
// failure.
int cvtScale(GE* ge, CvtState* st, int srcRowBytes, int srcRows, const uint8_t* src, int dstRowBytes, int dstRows,
             uint8_t* dst, int factor) {
  const ImageData* source = nullptr;
  if (!src) {
    if (!ge->paintList || !ge->paintList->data) return 1;
    const auto* g = static_cast<const GroupData*>(ge->paintList->data);
    source = g->count > 0 ? imageOf(g->members[g->count - 1]) : nullptr;
    // Scaling an image into its own pixels is refused, since bytes would be overwritten before
    // they are read.
    if (!source || !source->pixels || source->pixels == dst) return 1;
    srcRowBytes = source->rowBytes;
    srcRows = source->height;
    src = source->pixels;
  }
  if (dstRowBytes <= 0 || dstRows <= 0) {
    // The factor is needed only to fill in a missing size; with both sizes given it may be 0.
    if (factor == 0) return 1;
    if (dstRowBytes <= 0) dstRowBytes = srcRowBytes * factor;
    if (dstRows <= 0) dstRows = srcRows * factor;
  }
  if (srcRowBytes <= 0 || srcRows <= 0 || dstRowBytes <= 0 || dstRows <= 0) return 1;
  if (!dst) {
    st->imgHeight = dstRows;
    st->imgWidth = source ? source->width * factor : dstRowBytes;
    const int depth = source ? source->depth : 1;
    const int map = source ? source->cmapNumber : 0;
    thing* made = CvtMakeThing(ge, st, depth);
    if (!made) return 1;
    ImageData* out = imageOf(made);
    // The pixel values are copied unchanged, so the new image must use the source's map to show
    // the same colours.
    if (source) out->cmapNumber = map;
    dst = out->pixels;
    // The image's own row length counts from here on, as padding can make it differ from the one
    // computed.
    dstRowBytes = out->rowBytes;
  }
  for (int r = 0; r < dstRows; r++) {
    // 3 rows scaled to 6 read 0, 0, 1, 1, 2, 2. The product is taken in 64 bits so that it cannot
    // overflow, and the result stays below srcRows.
    const int sr = int(int64_t(r) * srcRows / dstRows);
    for (int c = 0; c < dstRowBytes; c++) {
      const int sc = int(int64_t(c) * srcRowBytes / dstRowBytes);
      dst[size_t(r) * size_t(dstRowBytes) + size_t(c)] = src[size_t(sr) * size_t(srcRowBytes) + size_t(sc)];
    }
  }
  return 0;
}

// Changes the current image's buffer and layout to 8 bits but converts no pixel values. If the
// block cannot be resized the image stays as it was.
void cvt24to8(GE* ge, CvtState* st) {
  ImageData* im = imageOf(st->curPart);
  if (!im) return;
  const int rowBytes = cvtRowBytes(8, im->width);
  auto* pixels = static_cast<uint8_t*>(regloc(ge, im->pixels, std::max<size_t>(size_t(rowBytes) * size_t(im->height), 1)));
  if (!pixels) return;
  im->pixels = pixels;
  im->rowBytes = rowBytes;
  im->depth = 8;
}

// Leaves the box untouched when the thing has no outline, so the caller should set it beforehand.
void imageBox(const thing* t, Extent* box) {
  const path* p = nullptr;
  if (t->kind == IMAGE && t->data) p = &static_cast<const ImageData*>(t->data)->corners;
  if ((t->kind == TEXTBOX || t->kind == STXTBOX) && t->data) p = &static_cast<const TextboxData*>(t->data)->bounder;
  if (!p || !p->pts || p->npts < 1) return;
  // Four points are enough, as a fifth repeats the first in a closed outline.
  const int n = std::min(p->npts, 4);
  *box = {p->pts[0].x, p->pts[0].y, p->pts[0].x, p->pts[0].y};
  for (int i = 1; i < n; i++) {
    box->left = std::min(box->left, p->pts[i].x);
    box->top = std::min(box->top, p->pts[i].y);
    box->right = std::max(box->right, p->pts[i].x);
    box->bottom = std::max(box->bottom, p->pts[i].y);
  }
}

// Only sets bits; with on 0 the old bit stays, so the row should start out cleared.
void cvtSetBit(void*, void*, uint8_t* row, int x, int on) {
  if (on) row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
}

// The header of a binary PPM; R, G, B bytes without row padding must follow, the layout of 24-bit
// images here.
void ppm_writeppminit(FILE* file, int width, int height) { std::fprintf(file, "P6\n%d %d\n255\n", width, height); }

// n counts bytes, and an odd last byte stays: 1 2 3 4 5 becomes 2 1 4 3 5.
void Swapshort(uint8_t* buffer, int n) {
  for (int i = 0; i + 1 < n; i += 2) std::swap(buffer[i], buffer[i + 1]);
}

// Reverses each group of four, 1 2 3 4 to 4 3 2 1; up to three bytes left over stay as they are.
void Swaplong(uint8_t* buffer, int n) {
  for (int i = 0; i + 3 < n; i += 4) {
    std::swap(buffer[i], buffer[i + 3]);
    std::swap(buffer[i + 1], buffer[i + 2]);
  }
}

// Writes the highest byte first: 0x1234 in 4 bytes is 00 00 12 34. With too few bytes the high
// part is lost, so 0x123456 in 2 gives 34 56.
void valToMem(uint32_t value, uint8_t* bytes, int n) {
  for (int i = n - 1; i >= 0; i--) {
    bytes[i] = uint8_t(value & 0xFF);
    value >>= 8;
  }
}
