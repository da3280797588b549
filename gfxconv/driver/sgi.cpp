// The SGI image reader (verbatim and run-length rows, one or two bytes a sample,
// either byte order) and writer (verbatim, or run-length coded with byte-order
// choice 0). Row 0 of a file is the bottom row of the picture.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "cvtstream.h"
#include "gfxconv.h"
#include "imgquant.h"
#include "kvbytes.h"

namespace {

constexpr int kIrisMagic = 474;
// Rows may share their run-length code, so a small file can claim a picture far
// larger than its bytes could code row by row (a run of 127 samples in two bytes):
// such a picture is held to this many pixels.
constexpr int64_t kSharedRowsPixels = int64_t(1) << 27;
constexpr int kSamplesPerCodeByte = 64;

ImageData* imageData(thing* t) { return t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr; }

// The open image: its header fields and, for run-length storage, its row tables.
struct IrisImage {
  int magic = kIrisMagic, storage = 0, bpc = 1, dimension = 0, xsize = 0, ysize = 0, zsize = 0;
  uint32_t min = 0, max = 0, colormap = 0;
  bool swap = false;
  std::vector<uint32_t> rowStart, rowSize;
  const std::vector<uint8_t>* bytes = nullptr;

  // The next word of the file's byte order.
  uint32_t word(KvByteReader& r) const { return swap ? r.le16() : r.be16(); }
  uint32_t dword(KvByteReader& r) const { return swap ? r.le32() : r.be32(); }
  size_t tableIndex(int y, int z) const { return dimension == 1 ? 0 : dimension == 2 ? size_t(y) : size_t(y) + size_t(z) * ysize; }
};

// Reads the header (either byte order) and the row tables; 0, or the status after
// the message.
int iopen(const std::vector<uint8_t>& b, IrisImage* im) {
  KvByteReader r(b.data(), b.size());
  const char* cut = "iopen: error on read of image header\n";
  try {
    r.need(512);
    im->bytes = &b;
    const uint8_t m0 = r.u8(), m1 = r.u8();
    if (m0 == 0xDA && m1 == 0x01) im->swap = true;
    else if (!(m0 == 0x01 && m1 == 0xDA)) {
      std::fprintf(stderr, "iopen: bad magic in image file\n");
      return kGfxBadStructure;
    }
    const uint32_t type = im->word(r);
    im->storage = int(type >> 8);
    im->bpc = int(type & 0xFF);
    im->dimension = int(im->word(r));
    im->xsize = int(im->word(r));
    im->ysize = int(im->word(r));
    im->zsize = int(im->word(r));
    im->min = im->dword(r);
    im->max = im->dword(r);
    r.seek(104);
    im->colormap = im->dword(r);
    if (im->dimension < 2) im->ysize = 1;
    if (im->dimension < 3) im->zsize = 1;
    if ((im->storage != 0 && im->storage != 1) || (im->bpc != 1 && im->bpc != 2) || im->dimension < 1 ||
        im->dimension > 3 || im->xsize < 1 || im->ysize < 1 || im->zsize < 1)
      return kGfxBadStructure;
    r.seek(512);
    if (im->storage == 1) {
      cut = "iopen: error on read of rowstart\n";
      const size_t n = size_t(im->ysize) * size_t(im->zsize);
      r.need(n * 8);
      im->rowStart.resize(n);
      im->rowSize.resize(n);
      for (uint32_t& start : im->rowStart) start = im->dword(r);
      for (uint32_t& size : im->rowSize) size = im->dword(r);
    } else {
      cut = nullptr;
      r.need(size_t(im->xsize) * size_t(im->ysize) * size_t(im->zsize) * size_t(im->bpc));
    }
  } catch (const KvByteError&) {
    if (cut) std::fputs(cut, stderr);
    return kGfxShortRead;
  }
  return 0;
}

// Expands run-length code of items of the given size into xsize samples; a run past
// the row or the code's end is cut there. False when the code ends before its row.
bool img_rle_expand(const IrisImage& im, size_t at, size_t length, int itemSize, std::vector<uint16_t>* out) {
  const std::vector<uint8_t>& b = *im.bytes;
  KvByteReader r(b.data(), std::min(b.size(), at + length));
  uint16_t* o = out->data();
  const size_t n = out->size();
  size_t x = 0;
  try {
    r.seek(at);
    auto item = [&] { return itemSize == 1 ? uint32_t(r.u8()) : im.word(r); };
    while (!r.atEnd()) {
      const uint32_t c = item();
      const uint32_t count = c & 0x7F;
      if (count == 0) return true;
      if (c & 0x80) {
        if (itemSize == 1) {
          // Bytes: a literal run copied whole, cut at the row's end.
          const uint8_t* p = r.bytes(count);
          for (uint32_t i = 0; i < count && x < n; i++) o[x++] = p[i];
        } else {
          for (uint32_t i = 0; i < count; i++) {
            const uint32_t v = item();
            if (x < n) o[x++] = uint16_t(v);
          }
        }
      } else {
        const uint16_t v = uint16_t(item());
        const size_t k = std::min<size_t>(count, n - x);
        std::fill(o + x, o + x + k, v);
        x += k;
      }
    }
  } catch (const KvByteError&) {
  }
  return false;
}

// One row of one channel as samples; false when its data are not in the file.
bool iris_getrow(const IrisImage& im, std::vector<uint16_t>* out, int y, int z) {
  if (im.dimension < 3) z = 0;
  if (im.dimension < 2) y = 0;
  if (im.storage == 1) {
    const size_t i = im.tableIndex(y, z);
    return img_rle_expand(im, im.rowStart[i], im.rowSize[i], im.bpc, out);
  }
  const size_t at = 512 + (im.dimension == 3 ? size_t(z) * im.xsize * im.ysize + size_t(y) * im.xsize
                           : im.dimension == 2 ? size_t(y) * im.xsize : 0) * size_t(im.bpc);
  KvByteReader r(im.bytes->data(), im.bytes->size());
  try {
    r.seek(at);
    for (int x = 0; x < im.xsize; x++) (*out)[size_t(x)] = uint16_t(im.bpc == 1 ? r.u8() : im.word(r));
  } catch (const KvByteError&) {
    return false;
  }
  return true;
}

// Run-length code of a row of byte samples: literal stretches up to the first three
// equal samples, repeats, runs of at most 126, then a 0.
void img_rle_compact(const uint8_t* s, int count, std::vector<uint8_t>* out) {
  int i = 0;
  while (i < count) {
    int start = i;
    while (i + 2 < count && !(s[i] == s[i + 1] && s[i + 1] == s[i + 2])) i++;
    if (i + 2 >= count) i = std::max(start, count - 2);
    for (int n = i - start; n > 0;) {
      const int run = std::min(n, 126);
      out->push_back(uint8_t(0x80 | run));
      out->insert(out->end(), s + start, s + start + run);
      start += run;
      n -= run;
    }
    if (i >= count) break;
    const uint8_t v = s[i];
    int n = 0;
    while (i + n < count && s[i + n] == v) n++;
    i += n;
    while (n > 0) {
      const int run = std::min(n, 126);
      out->push_back(uint8_t(run));
      out->push_back(v);
      n -= run;
    }
  }
  out->push_back(0);
}

void put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = uint8_t(x >> 8);
  v[at + 1] = uint8_t(x);
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  put16(v, at, x >> 16);
  put16(v, at + 2, x & 0xFFFF);
}

}  // namespace

int irisRead(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  const bool fullColour = st->imgDepth == 24;
  // The library opens its file itself: "stdin" is a file name here.
  FILE* f = std::fopen(in->fileName, "r");
  if (!f) return kGfxCannotOpen;
  std::vector<uint8_t> b;
  gfxReadAll(f, &b);
  std::fclose(f);
  st->file = nullptr;
  IrisImage im;
  if (const int s = iopen(b, &im)) return s;
  if (st->verbose) {
    const char* slash = std::strrchr(in->fileName, '/');
    std::printf("%s\n", slash ? slash + 1 : in->fileName);
    std::printf("xsize: %5d\nysize: %5d\nzsize: %5d\nmin: %5d\nmax: %5d\nBytes Per Pixel: %d\n", im.xsize, im.ysize,
                im.zsize, int(im.min), int(im.max), im.bpc);
    static const char* const kKinds[] = {"NORMAL", "DITHERED", "SCREEN", "COLORMAP"};
    if (im.colormap < 4) std::printf("Colormap %s\n", kKinds[im.colormap]);
    else std::printf("Colormap %8x\n", im.colormap);
    std::printf(im.storage == 1 ? "type rle\n" : "type verbatim\n");
    return 0;
  }
  // Grey images (one or two channels of more than two levels) are read as grey;
  // two-byte samples give their high byte.
  const bool colour = im.zsize >= 3, bilevel = !colour && im.max <= 1;
  const int depth = colour ? 24 : bilevel ? 1 : 8;
  if (!gfxImageFits(im.xsize, im.ysize, depth)) return kGfxNoMemory;
  const int64_t pixels = int64_t(im.xsize) * im.ysize;
  if (im.storage == 1 && pixels * (colour ? 3 : 1) > kSamplesPerCodeByte * int64_t(b.size()) &&
      pixels > kSharedRowsPixels) {
    std::fprintf(stderr, "iopen: image too large\n");
    return kGfxNoMemory;
  }
  st->imgWidth = im.xsize;
  st->imgHeight = im.ysize;
  st->xRes = st->yRes = 75;
  thing* t = CvtMakeThing(ge, st, depth);
  ImageData* image = imageData(t);
  if (!image) return kGfxNoMemory;
  in->depth = depth;
  if (depth == 8)
    for (int i = 0; i < 256; i++) {
      char name[24];
      std::snprintf(name, sizeof name, "Color%d", i);
      LoadRGBCmapEntry(ge, st, image->cmapNumber, 0, i, i, i, 0, name);
    }
  const int shift = im.bpc == 2 ? 8 : 0;
  std::vector<uint16_t> row[3];
  for (auto& r : row) r.assign(size_t(im.xsize), 0);
  int status = 0;
  for (int i = 0; i < im.ysize; i++) {
    const int y = im.ysize - 1 - i;
    uint8_t* dst = image->pixels + size_t(i) * size_t(image->rowBytes);
    for (int z = 0; z < (colour ? 3 : 1); z++)
      if (!iris_getrow(im, &row[z], y, z)) status = kGfxShortRead;
    for (int x = 0; x < im.xsize; x++) {
      if (colour) {
        for (int z = 0; z < 3; z++) dst[3 * x + z] = uint8_t(row[z][size_t(x)] >> shift);
      } else if (bilevel) {
        if (row[0][size_t(x)] == 0) dst[x / 8] = uint8_t(dst[x / 8] | (0x80 >> (x % 8)));
      } else {
        dst[x] = uint8_t(row[0][size_t(x)] >> shift);
      }
    }
  }
  if (status) return status;
  if (!colour) return image_24_to_8(ge, st, t, 0) ? kGfxNoMemory : 0;
  return gfxKeepOrReduce(ge, in, t, fullColour) ? 0 : kGfxNoMemory;
}

int irisWrite(GE* ge, GfxState* out) {
  thing* t = gfxLastThing(ge);
  ImageData* im = imageData(t);
  if (!im || !im->pixels) return 1;
  out->cvt.curPart = t;
  const int xsize = im->width, ysize = im->height, zsize = im->depth == 1 ? 1 : 3;
  if (xsize > 65535 || ysize > 65535) return 1;
  const bool rle = out->byteOrderChoice == 0;
  const int dimension = zsize == 3 ? 3 : ysize != 1 ? 2 : 1;
  // Channel rows from the top of the picture down, each as bytes.
  int rgbOf[256][3] = {};
  if (im->depth == 8)
    for (int i = 0; i < 256 && im->cmapNumber >= 0 && im->cmapNumber < ge->cmapCount; i++)
      if (i < ge->cmaps[im->cmapNumber].count)
        ExtractRGBCmapEntry(ge, nullptr, im->cmapNumber, i, &rgbOf[i][0], &rgbOf[i][1], &rgbOf[i][2]);
  std::vector<uint8_t> channels[3];
  for (int z = 0; z < zsize; z++) channels[z].resize(size_t(xsize) * size_t(ysize));
  for (int i = 0; i < ysize; i++) {
    const uint8_t* src = im->pixels + size_t(i) * size_t(im->rowBytes);
    const size_t y = size_t(ysize - 1 - i) * size_t(xsize);
    for (int x = 0; x < xsize; x++) {
      uint8_t v[3];
      if (im->depth == 1) v[0] = (src[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
      else if (im->depth == 8) v[0] = uint8_t(rgbOf[src[x]][0]), v[1] = uint8_t(rgbOf[src[x]][1]), v[2] = uint8_t(rgbOf[src[x]][2]);
      else v[0] = src[3 * x], v[1] = src[3 * x + 1], v[2] = src[3 * x + 2];
      for (int z = 0; z < zsize; z++) channels[z][y + size_t(x)] = v[z];
    }
  }
  std::vector<uint8_t> head(512, 0);
  put16(head, 0, kIrisMagic);
  put16(head, 2, rle ? 0x0101 : 0x0001);
  put16(head, 4, uint32_t(dimension));
  put16(head, 6, uint32_t(xsize));
  put16(head, 8, uint32_t(ysize));
  put16(head, 10, uint32_t(zsize));
  // The samples' range, 0 to 255, whatever the picture holds: readers scale the
  // samples by the header's maximum (a picture whose lightest sample is 242 would
  // read lighter), or take 255 as white whatever it says (a bilevel picture of
  // samples 0 and 1 would read black).
  put32(head, 12, 0);
  put32(head, 16, 255);
  std::memcpy(&head[24], "no name", 7);
  std::vector<uint8_t> data;
  if (rle) {
    // The tables, then the rows in the order written: the top row's channels first.
    const size_t n = size_t(ysize) * size_t(zsize);
    std::vector<uint8_t> tables(8 * n);
    size_t end = 512 + 8 * n;
    for (int i = 0; i < ysize; i++) {
      const int y = ysize - 1 - i;
      for (int z = 0; z < zsize; z++) {
        const size_t before = data.size();
        img_rle_compact(&channels[z][size_t(y) * size_t(xsize)], xsize, &data);
        const size_t index = size_t(y) + size_t(z) * size_t(ysize), length = data.size() - before;
        put32(tables, 4 * index, uint32_t(end));
        put32(tables, 4 * (n + index), uint32_t(length));
        end += length;
      }
    }
    head.insert(head.end(), tables.begin(), tables.end());
  } else {
    for (int z = 0; z < zsize; z++) data.insert(data.end(), channels[z].begin(), channels[z].end());
  }
  FILE* f = std::fopen(out->fileName, "w");
  if (!f) {
    std::fprintf(stderr, "iopen: cannot open output file\n");
    return 1;
  }
  // A large write goes past the stream's buffer: its failure's reason is kept here.
  errno = 0;
  const bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
                  std::fwrite(data.data(), 1, data.size(), f) == data.size();
  const int err = errno ? errno : EIO;
  const int ended = cvtEndOutput(f);
  if (!ok) errno = err;
  return ok ? ended : 1;
}
