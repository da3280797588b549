// Colour reduction to 8 bits: the exact-colour check, the quick 3-3-2 method, the
// picture and fill entries, and the 1-bit ordered dither.
#include "imgquant.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtstate.h"
#include "gedoc.h"

// Tested by debugLine alone, which flushes stdout after its text so that a progress line shows
// before a long reduction starts.
int32_t qntDebug = 0;
// Conv24to8 fills this in before it calls a method. The methods write their indices through pic8
// and their palette into the final arrays, and leave the palette size in numColors for
// copyPalette. A second reduction started before the first has copied its palette would overwrite
// it.
QuantState qnt;

namespace {

// k x e / 16 rounded half away from zero, for e in -256..255, by e + 256.
int32_t tbl1[512], tbl3[512], tbl5[512], tbl7[512];

// Rows of the 4 x 4 ink pattern of each level; level n has 16 - n ink bits.
constexpr uint8_t DitherBits[17][4] = {
    {0xf, 0xf, 0xf, 0xf}, {0xe, 0xf, 0xf, 0xf}, {0xe, 0xf, 0xb, 0xf}, {0xa, 0xf, 0xb, 0xf}, {0xa, 0xf, 0xa, 0xf},
    {0xa, 0xd, 0xa, 0xf}, {0xa, 0xd, 0xa, 0x7}, {0xa, 0x5, 0xa, 0x7}, {0xa, 0x5, 0xa, 0x5}, {0x8, 0x5, 0xa, 0x5},
    {0x8, 0x5, 0x2, 0x5}, {0x0, 0x5, 0x2, 0x5}, {0x0, 0x5, 0x0, 0x5}, {0x0, 0x4, 0x0, 0x5}, {0x0, 0x4, 0x0, 0x1},
    {0x0, 0x0, 0x0, 0x1}, {0x0, 0x0, 0x0, 0x0}};

void debugLine(const char* text) {
  if (qntDebug) {
    std::fputs(text, stdout);
    std::fflush(stdout);
  }
}

int clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Copies the first n palette entries out of qnt. The clamp keeps the copies inside the 256-byte
// arrays on both sides, and trans may be null when the caller has no use for the flags.
void copyPalette(uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t* trans, int n) {
  n = std::clamp(n, 0, 256);
  std::memcpy(red, qnt.finalRed, size_t(n));
  std::memcpy(green, qnt.finalGreen, size_t(n));
  std::memcpy(blue, qnt.finalBlue, size_t(n));
  if (trans) std::memcpy(trans, qnt.finalTrans, size_t(n));
}

// The position of key in the ascending keys, or where it would go (found false).
int findKey(const uint32_t* keys, int count, uint32_t key, bool& found) {
  // Binary search over both ends inclusive. When the key is missing, low ends at the first larger
  // key, which is the insertion point: for keys 10, 20, 30 and key 25 it returns 2. An empty list
  // gives high = -1 and returns 0.
  int low = 0, high = count - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    if (key < keys[mid]) {
      high = mid - 1;
    } else if (key > keys[mid]) {
      low = mid + 1;
    } else {
      found = true;
      return mid;
    }
  }
  found = false;
  return low;
}

// Red sits in the top bits, so ascending keys order the exact palette by red, then green, then
// blue.
uint32_t keyAt(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

// A new colour map from the reduction's palette; its number.
int cmapFromPalette(GE* ge, CvtState* cvt, const uint8_t* r, const uint8_t* g, const uint8_t* b, const uint8_t* t,
                    int n) {
  // NewCmapperfromRGB is handed int arrays, so the bytes are widened here. n must not exceed 256;
  // the callers pass the count that Conv24to8 returned.
  int red[256], green[256], blue[256], trans[256];
  for (int i = 0; i < n; i++) {
    red[i] = r[i];
    green[i] = g[i];
    blue[i] = b[i];
    trans[i] = t[i];
  }
  return NewCmapperfromRGB(ge, cvt, red, green, blue, n, 1, trans);
}

}  // namespace

void Init24to8() {
  for (int e = -256; e < 256; e++) {
    // Rounding works on the magnitude and the sign goes back on afterwards, so opposite errors get
    // opposite shares: 9 gives 4 in the 7/16 table and -9 gives -4. Dividing the negative sum
    // directly, (-63 + 8) / 16, would give -3.
    const int a = std::abs(e), s = e < 0 ? -1 : 1;
    tbl1[e + 256] = s * ((1 * a + 8) / 16);
    tbl3[e + 256] = s * ((3 * a + 8) / 16);
    tbl5[e + 256] = s * ((5 * a + 8) / 16);
    tbl7[e + 256] = s * ((7 * a + 8) / 16);
  }
}

// Succeeds when the picture has at most maxColours distinct colours. The first pass collects them
// in a sorted list, the second writes each pixel's position in that list. It returns 0 as soon as
// one colour too many turns up, before anything in qnt or the output is touched, so another method
// can start afresh.
int QuickCheck(GE*, CvtState* cvt, const uint8_t* pic24, int width, int height, int maxColours, int useMask) {
  uint32_t keys[256];
  uint8_t flags[256];
  int count = 0;
  const int limit = std::min(maxColours, 256);
  const thing* part = cvt ? cvt->curPart : nullptr;
  const ImageData* im = part && part->kind == IMAGE ? static_cast<const ImageData*>(part->data) : nullptr;
  // Keeps keys and flags sorted in step by shifting the tails of both arrays. A key already
  // present keeps its first flag and succeeds even when the list is full; false means a new colour
  // found no room.
  auto insert = [&](uint32_t key, uint8_t flag) {
    bool found;
    const int at = findKey(keys, count, key, found);
    if (found) return true;
    if (count >= limit) return false;
    std::memmove(keys + at + 1, keys + at, sizeof(uint32_t) * size_t(count - at));
    std::memmove(flags + at + 1, flags + at, size_t(count - at));
    keys[at] = key;
    flags[at] = flag;
    count++;
    return true;
  };
  // Without a mask on the current image the flags are not consulted, and the palette's
  // transparency is written as 0 throughout.
  const bool maskMode = useMask && im && im->mask;
  if (maskMode) {
    // Backwards, so that a colour takes the flag of its last pixel in storage order.
    for (int r = height - 1; r >= 0; r--)
      for (int c = width - 1; c >= 0; c--) {
        const uint8_t* p = pic24 + size_t(r) * size_t(im->rowBytes) + 3 * size_t(c);
        const bool painted = im->mask[size_t(r) * size_t(im->maskRowBytes) + size_t(c / 8)] & (0x80 >> (c % 8));
        if (!insert(keyAt(p), painted ? 0 : 1)) return 0;
      }
  } else {
    // Neighbouring pixels mostly share their colour: a key equal to the one before
    // is not looked up again.
    const size_t n = size_t(width) * size_t(height);
    uint32_t last = 0;
    for (size_t i = 0; i < n; i++) {
      const uint32_t key = keyAt(pic24 + 3 * i);
      // The test on i is needed because last starts at 0, which is also the key of black: a black
      // first pixel would otherwise be skipped and be missing from the list.
      if (i > 0 && key == last) continue;
      if (!insert(key, 0)) return 0;
      last = key;
    }
  }
  uint8_t* out = qnt.pic8;
  // With alignment on, an odd width takes one padding byte per row. The step is made before each
  // row except the first, so a width of 5 starts its rows at 0, 6, 12, and the padding bytes
  // themselves are not written.
  const bool skip = qnt.alignFlag && (width & 1);
  for (int r = 0; r < height; r++) {
    if (skip && r > 0) out++;
    uint32_t lastKey = 0;
    uint8_t lastIndex = 0;
    for (int c = 0; c < width; c++) {
      const uint32_t key = keyAt(pic24 + 3 * (size_t(r) * size_t(width) + size_t(c)));
      if (c == 0 || key != lastKey) {
        bool found;
        // The result fits a byte because the list holds at most 256 keys. Runs of equal colour
        // reuse lastIndex and skip the search.
        lastIndex = uint8_t(findKey(keys, count, key, found));
        lastKey = key;
      }
      *out++ = lastIndex;
    }
  }
  for (int i = 0; i < count; i++) {
    qnt.finalRed[i] = uint8_t(keys[i] >> 16);
    qnt.finalGreen[i] = uint8_t(keys[i] >> 8);
    qnt.finalBlue[i] = uint8_t(keys[i]);
    qnt.finalTrans[i] = maskMode ? flags[i] : 0;
  }
  qnt.numColors = count;
  return 1;
}

// Maps each pixel to a fixed palette index made of 3 red, 3 green and 2 blue bits, and spreads the
// remaining error over the unvisited neighbours. Just two rows of working values are held, the
// current one and the one below. It returns 1 when they can't be allocated.
int Quick24to8(const uint8_t* pic24, int width, int height) {
  Init24to8();
  for (int i = 0; i < 256; i++) {
    // Stretches the kept high bits over the full 0..255 range with rounding, so that the top level
    // is a true 255. The four blue levels come out as 0, 85, 170 and 255.
    qnt.finalRed[i] = uint8_t(((i & 0xE0) * 255 + 112) / 224);
    qnt.finalGreen[i] = uint8_t((((i << 3) & 0xE0) * 255 + 112) / 224);
    qnt.finalBlue[i] = uint8_t((((i << 6) & 0xC0) * 255 + 96) / 192);
  }
  const size_t rowValues = 3 * size_t(width);
  // At least one value is requested, so a zero width can't yield a null pointer that would be
  // taken for a failed allocation.
  int32_t* thisRow = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * std::max<size_t>(rowValues, 1)));
  int32_t* nextRow = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * std::max<size_t>(rowValues, 1)));
  if (!thisRow || !nextRow) {
    std::fprintf(stderr, " %s: unable to allocate memory in Quick24to8() \n", "Conv24to8");
    std::free(thisRow);
    std::free(nextRow);
    return 1;
  }
  auto load = [&](int32_t* row, int y) {
    const uint8_t* src = pic24 + size_t(y) * rowValues;
    for (size_t i = 0; i < rowValues; i++) row[i] = src[i];
  };
  // The first row goes into nextRow because the loop begins with a swap. After the swap, thisRow
  // holds the picture's values plus the error passed down from the row above, and nextRow is
  // reloaded for the row below.
  if (height > 0) load(nextRow, 0);
  uint8_t* out = qnt.pic8;
  const bool skip = qnt.alignFlag && (width & 1);
  for (int y = 0; y < height; y++) {
    std::swap(thisRow, nextRow);
    const bool lastRow = y == height - 1;
    if (!lastRow) load(nextRow, y + 1);
    if (skip && y > 0) out++;
    for (int x = 0; x < width; x++) {
      int32_t* p = thisRow + 3 * x;
      // Passed-on error can push a value outside 0..255. Clamping gives valid index bits and also
      // keeps each error within -255..255, so that e + 256 stays inside the 512-entry tables.
      const int r = clamp255(p[0]), g = clamp255(p[1]), b = clamp255(p[2]);
      const int index = (r & 0xE0) | ((g & 0xE0) >> 3) | ((b & 0xC0) >> 6);
      *out++ = uint8_t(index);
      // Red 100 keeps the bits 96, whose palette value is 109, so the error is -9. It passes on -4
      // to the right, -3 below, -2 below left and -1 below right.
      const int err[3] = {r - qnt.finalRed[index], g - qnt.finalGreen[index], b - qnt.finalBlue[index]};
      const bool lastCol = x == width - 1;
      for (int k = 0; k < 3; k++) {
        const int e = err[k] + 256;
        if (!lastCol) p[3 + k] += tbl7[e];
        // The edge tests drop the shares that would fall outside the picture; they are not given
        // to other neighbours.
        if (!lastRow) {
          int32_t* below = nextRow + 3 * x + k;
          below[0] += tbl5[e];
          if (x > 0) below[-3] += tbl3[e];
          if (!lastCol) below[3] += tbl1[e];
        }
      }
    }
  }
  std::free(thisRow);
  std::free(nextRow);
  return 0;
}

// Tries the exact colours first and falls back to the method chosen by mode. ncolours below 1
// becomes 255 and above 256 becomes 256. On failure the four palette arrays and count are left
// unwritten.
int Conv24to8(GE* ge, CvtState* cvt, const uint8_t* pic24, uint8_t* out, int width, int height, int ncolours,
              int mode, uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t* trans, int* count, int align,
              int useMask) {
  if (ncolours < 1) ncolours = 255;
  ncolours = std::min(ncolours, 256);
  qnt.pic24 = pic24;
  qnt.pic8 = out;
  qnt.width = width;
  qnt.height = height;
  qnt.numColors = ncolours;
  qnt.alignFlag = align;
  // Clears the flags an earlier reduction may have left.
  std::memset(qnt.finalTrans, 0, size_t(ncolours));
  if (QuickCheck(ge, cvt, pic24, width, height, ncolours, useMask)) {
    debugLine("No color compression was necessary.\n");
    copyPalette(red, green, blue, trans, qnt.numColors);
    *count = qnt.numColors;
    return 0;
  }
  qnt.numColors = ncolours;
  int result;
  if (mode == 0) {
    debugLine("Doing 'quick' 24-bit to 8-bit conversion.");
    result = Quick24to8(pic24, width, height);
  } else if (mode == 2) {
    debugLine("Doing 'best' 24-bit to 8-bit conversion.");
    result = ppmquant(pic24, width, height, ncolours);
  } else {
    debugLine("Doing 'slow' 24-bit to 8-bit conversion.");
    result = boxMedianCut();
  }
  if (result) return 1;
  copyPalette(red, green, blue, trans, qnt.numColors);
  *count = qnt.numColors;
  return 0;
}

// Returns 0 without doing anything for a thing that is not a 24-bit image. Otherwise the new
// pixels replace the old ones only after the reduction has succeeded, so a failure leaves the
// picture whole.
int image_24_to_8(GE* ge, CvtState* cvt, thing* t, int useMask) {
  if (!t || t->kind != IMAGE || !t->data) return 0;
  auto* im = static_cast<ImageData*>(t->data);
  if (im->depth != 24) return 0;
  // QuickCheck finds the picture's mask through curPart, so this must be set before Conv24to8
  // runs.
  cvt->curPart = t;
  cvt->imgWidth = im->width;
  cvt->imgHeight = im->height;
  const int rowBytes = cvtRowBytes(8, im->width);
  const size_t n = size_t(rowBytes) * size_t(std::max(im->height, 0));
  auto* pixels = static_cast<uint8_t*>(gloc(ge, std::max<size_t>(n, 1)));
  if (!pixels) return 1;
  // The reduction steps over the padding byte of odd-width rows, so the zero it shows comes from
  // here.
  std::memset(pixels, 0, n);
  uint8_t red[256], green[256], blue[256], trans[256];
  int count = 0;
  if (Conv24to8(ge, cvt, im->pixels, pixels, im->width, im->height, 256, cvt->quantMode, red, green, blue, trans,
                &count, 1, useMask)) {
    gfree(ge, pixels);  // the picture keeps its 24-bit pixels
    return 1;
  }
  im->cmapNumber = cmapFromPalette(ge, cvt, red, green, blue, trans, count);
  gfree(ge, im->pixels);
  im->pixels = pixels;
  im->rowBytes = rowBytes;
  im->depth = 8;
  cvt->imgDepth = 8;
  return 0;
}

int pattern_24_to_8(GE* ge, CvtState* cvt, GeNamedFill* fill, int useMask) {
  if (!fill || !fill->rows || fill->width <= 0 || fill->height <= 0) return 0;
  const size_t w = size_t(fill->width), h = size_t(fill->height);
  const int rowBytes = cvtRowBytes(8, fill->width);
  // The fill stores its rows separately, while Conv24to8 wants one block with rows of exactly 3 x
  // width bytes.
  std::vector<uint8_t> in(3 * w * h), out(size_t(rowBytes) * h, 0);
  for (size_t r = 0; r < h; r++) std::memcpy(&in[3 * w * r], fill->rows[r], 3 * w);
  uint8_t red[256], green[256], blue[256], trans[256];
  int count = 0;
  if (Conv24to8(ge, cvt, in.data(), out.data(), fill->width, fill->height, 256, cvt->quantMode, red, green, blue,
                trans, &count, 1, useMask))
    return 1;
  // The new rows are all allocated before an old one is released, so running out of memory part
  // way leaves the fill with its 24-bit rows.
  std::vector<uint8_t*> rows(h, nullptr);
  for (size_t r = 0; r < h; r++) {
    rows[r] = static_cast<uint8_t*>(gloc(ge, size_t(rowBytes)));
    if (!rows[r]) {
      for (uint8_t* row : rows) gfree(ge, row);
      return 1;
    }
    std::memcpy(rows[r], &out[size_t(rowBytes) * r], size_t(rowBytes));
  }
  fill->cmapNumber = cmapFromPalette(ge, cvt, red, green, blue, trans, count);
  for (size_t r = 0; r < h; r++) {
    gfree(ge, fill->rows[r]);
    fill->rows[r] = rows[r];
  }
  fill->depth = 8;
  cvt->imgDepth = 8;
  return 0;
}

void cvtDither(GE* ge, CvtState* cvt) {
  if (!ge->paintList || !ge->paintList->data) return;
  const auto* list = static_cast<const GroupData*>(ge->paintList->data);
  if (list->count < 1) return;
  // The last member of the list is the source. The function returns without making a picture
  // unless that is an 8-bit image with pixels.
  const thing* src = list->members[list->count - 1];
  if (!src || src->kind != IMAGE || !src->data) return;
  const auto* in = static_cast<const ImageData*>(src->data);
  if (in->depth == 1 || in->depth != 8 || !in->pixels) return;
  cvt->imgWidth = 4 * in->width;
  cvt->imgHeight = 4 * in->height;
  thing* t = CvtMakeThing(ge, cvt, 1);
  if (!t) return;
  auto* out = static_cast<ImageData*>(t->data);
  // Indices the colour map doesn't cover stay at level 0, which is solid ink.
  int level[256] = {};
  if (in->cmapNumber >= 0 && in->cmapNumber < ge->cmapCount) {
    const cmap& map = ge->cmaps[in->cmapNumber];
    auto f = [](int s) { return s < 256 ? 255 - s : 0; };
    for (int i = 0; i < std::min(map.count, 256); i++) {
      const NamedColor& e = map.entries[i];
      // The three light values add up to 0..765; dividing by 45 gives 0..17, and the cap folds 17
      // into 16, the level without ink. A grey with black 128 gives 3 x 127 = 381, level 8, so
      // half of the 16 bits are ink.
      level[i] = std::min((f(e.cyan + e.black) + f(e.magenta + e.black) + f(e.yellow + e.black)) / 45, 16);
    }
  }
  for (int y = 0; y < in->height; y++) {
    const uint8_t* row = in->pixels + size_t(y) * size_t(in->rowBytes);
    for (int x = 0; x < in->rowBytes; x++) {
      const uint8_t* cell = DitherBits[level[row[x]]];
      for (int i = 0; i < 4; i++) {
        // A source pixel becomes 4 bits on each of 4 output rows, so two pixels share a byte, the
        // even one in the high half. Pixel x = 5 goes to the low half of byte 2. The bits are
        // or-ed in, which relies on the output starting at zero.
        const size_t at = size_t(4 * y + i) * size_t(out->rowBytes) + size_t(x / 2);
        if (size_t(x / 2) >= size_t(out->rowBytes)) continue;
        out->pixels[at] = uint8_t(out->pixels[at] | (x % 2 == 0 ? cell[i] << 4 : cell[i]));
      }
    }
  }
}
