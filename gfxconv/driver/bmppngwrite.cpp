// The BMP writer (40-byte information header, uncompressed, 1, 8 or 24 bits) and
// the palette PNG writer of one image, the last thing of the current page.
#include <png.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cmaps.h"
#include "cvtstate.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "setpxval.h"

namespace {

// Gives null both for a missing thing and for one that is no image, so callers need a single test.
ImageData* imageData(thing* t) { return t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr; }

void rgbOf(const NamedColor& c, uint8_t* r, uint8_t* g, uint8_t* b) {
  int rr, gg, bb;
  cmyk2rgb(c.cyan, c.magenta, c.yellow, c.black, &rr, &gg, &bb);
  *r = uint8_t(rr), *g = uint8_t(gg), *b = uint8_t(bb);
}

// A map number outside the document's maps gives null: the BMP writer then states no 8-bit
// palette, and the PNG writer leaves its palette black.
const cmap* mapOf(GE* ge, const ImageData* im) {
  return im->cmapNumber >= 0 && im->cmapNumber < ge->cmapCount ? &ge->cmaps[im->cmapNumber] : nullptr;
}

// Low byte first, the order BMP headers require: 0x1234 is stored as 34 12.
void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// A document colour word's RGB (map 0), for the two colours of a 1-bit image.
void docColour(GE* ge, int index, uint8_t* r, uint8_t* g, uint8_t* b) {
  // An index outside the map leaves the three bytes untouched, so the defaults the caller set
  // beforehand stand.
  if (ge->cmapCount > 0 && index >= 0 && index < ge->cmaps[0].count) rgbOf(ge->cmaps[0].entries[index], r, g, b);
}

// The alpha of each palette entry: clear for a transparent entry that only pixels
// outside the picture's mask take (a GIF's transparent colour, the ground of a
// drawing where nothing is drawn), so that such pixels stay clear rather than show
// the colour that stands in for them; none when no entry is clear. An entry that
// a shown pixel takes stays opaque.
std::vector<png_byte> clearEntries(GE* ge, const ImageData* im) {
  const cmap* map = mapOf(ge, im);
  if (im->depth != 8 || !map || !im->mask || im->maskRowBytes <= 0) return {};
  enum : uint8_t { kUnused, kHidden, kShown };
  std::array<uint8_t, 256> use{};
  for (int y = 0; y < im->height; y++) {
    const uint8_t* row = im->pixels + size_t(y) * size_t(im->rowBytes);
    const uint8_t* mask = im->mask + size_t(y) * size_t(im->maskRowBytes);
    for (int x = 0; x < im->width; x++) {
      // One shown pixel settles an entry for good; kHidden only ever replaces kUnused, so the
      // order of the pixels does not matter.
      uint8_t& u = use[row[x]];
      // Mask bits run from the high bit down, and a set bit means shown: x = 10 tests 0x20 in byte
      // 1.
      if (mask[x / 8] & (0x80 >> (x % 8))) u = kShown;
      else if (u == kUnused) u = kHidden;
    }
  }
  std::vector<png_byte> alpha;
  for (int i = 0; i < map->count && i < 256; i++)
    if (use[size_t(i)] == kHidden && (map->entries[i].key & kColorTransparent)) {
      // The vector ends at the last clear entry, and the gaps are filled opaque: clear entries 2
      // and 5 give 255 255 0 255 255 0. PNG takes palette entries past the end of the list as
      // opaque.
      alpha.resize(size_t(i) + 1, 255);
      alpha[size_t(i)] = 0;
    }
  return alpha;
}

}  // namespace

// Returns 0 when the file is written, and also when there is no file name and so nothing to do;
// otherwise 1.
int bmpWrite(GE* ge, GfxState* out) {
  if (!out->fileName[0]) return 0;
  thing* t = gfxLastThing(ge);
  ImageData* im = imageData(t);
  if (!im || !im->pixels) return 1;
  out->cvt.curPart = t;
  out->cvt.imgWidth = im->width;
  out->cvt.imgHeight = im->height;
  const int bits = im->depth == 1 ? 1 : im->depth == 24 ? 24 : 8;
  // BMP rows fill whole groups of four bytes: 13 bytes become 16. The sums are in 64 bits so that
  // a large image cannot overflow before the size test.
  const int64_t rowSize = (int64_t(im->rowBytes) + 3) / 4 * 4;
  const int64_t imageSize = rowSize * im->height;
  // With this limit the file size, header and palette included, still fits the header's unsigned
  // 32-bit fields.
  if (imageSize > (int64_t(1) << 31)) return 1;
  const cmap* map = mapOf(ge, im);
  const uint32_t colours = bits == 1 ? 2 : bits == 8 ? uint32_t(map ? std::min(map->count, 256) : 0) : 0;
  const int mw = t->extent.right - t->extent.left, mh = t->extent.bottom - t->extent.top;
  // Resolution in pixels per metre: 300 pixels across an extent of 1000 give 11811. An empty
  // extent gives 0 instead of a division by zero.
  const uint32_t xPels = mw > 0 ? uint32_t(int64_t(im->width) * 39370 / mw) : 0;
  const uint32_t yPels = mh > 0 ? uint32_t(int64_t(im->height) * 39370 / mh) : 0;
  // The pixels start after both headers and four bytes per colour: 62 for a 1-bit image, 1078 for
  // a full 256-colour map.
  const uint32_t offset = 14 + 40 + colours * 4;
  std::vector<uint8_t> head;
  head.push_back('B');
  head.push_back('M');
  put32(head, uint32_t(offset + imageSize));
  put16(head, 0);
  put16(head, 0);
  put32(head, offset);
  put32(head, 40);
  put32(head, uint32_t(im->width));
  // A positive height declares the rows bottom-up, which the copying loop below must match.
  put32(head, uint32_t(im->height));
  put16(head, 1);
  put16(head, uint32_t(bits));
  put32(head, 0);
  put32(head, uint32_t(imageSize));
  put32(head, xPels);
  put32(head, yPels);
  put32(head, colours);
  put32(head, colours);
  if (bits == 1) {
    uint8_t fg[3] = {0, 0, 0}, bg[3] = {255, 255, 255};
    docColour(ge, t->attr.w[TA_FILL_BG], &bg[0], &bg[1], &bg[2]);
    docColour(ge, t->attr.w[TA_FILL_FG], &fg[0], &fg[1], &fg[2]);
    // Background is index 0 and foreground index 1, so set bits take the foreground. Palette
    // entries are stored blue, green, red, zero.
    for (const uint8_t* c : {bg, fg}) head.insert(head.end(), {c[2], c[1], c[0], 0});
  } else {
    for (uint32_t i = 0; i < colours; i++) {
      uint8_t r, g, b;
      rgbOf(map->entries[i], &r, &g, &b);
      head.insert(head.end(), {b, g, r, 0});
    }
  }
  std::vector<uint8_t> data;
  try {
    // Zero filling also sets the padding bytes at the end of each row, which the copy does not
    // reach.
    data.assign(size_t(imageSize), 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  for (int y = 0; y < im->height; y++) {
    // The top row goes last: with height 3, y = 0 lands in row 2.
    uint8_t* row = data.data() + size_t(im->height - 1 - y) * size_t(rowSize);
    const uint8_t* src = im->pixels + size_t(y) * size_t(im->rowBytes);
    std::memcpy(row, src, size_t(im->rowBytes));
    // BMP wants blue first, so the red and blue bytes trade places in the copy; the document's
    // pixels stay as they are.
    if (bits == 24)
      for (int x = 0; x < im->width; x++) std::swap(row[3 * x], row[3 * x + 2]);
  }
  FILE* f = cvtGetFP(ge, out->fileName, "w+");
  if (!f) return 1;
  bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
            std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Standard output is flushed but left open. The flush or close comes before "&& ok" so that it
  // runs even after a failed write, and its own failure counts too.
  if (f == stdout) ok = std::fflush(f) == 0 && ok;
  else ok = std::fclose(f) == 0 && ok;
  return ok ? 0 : 1;
}

namespace {

struct PngSink {
  std::vector<uint8_t> bytes;
};

// libpng hands over its output in successive pieces, which are appended in order.
void pngBufferWrite(png_structp png, png_bytep data, png_size_t n) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->bytes.insert(sink->bytes.end(), data, data + n);
}

}  // namespace

// Encodes a 1-bit or 8-bit image in memory; other depths are refused. On success the buffer comes
// from gloc and the caller releases it with gfree; on failure it is null and the length 0.
int pngWriteToBuffer(GE* ge, CvtState*, thing* image, uint8_t** buffer, int* length) {
  *buffer = nullptr;
  *length = 0;
  ImageData* im = imageData(image);
  if (!im || !im->pixels || (im->depth != 1 && im->depth != 8)) return kGfxShortRead;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return kGfxNoMemory;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return kGfxNoMemory;
  }
  PngSink sink;
  std::vector<png_color> palette;
  // libpng reports an error by jumping back here, where its structures are released.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return kGfxShortRead;
  }
  png_set_write_fn(png, &sink, pngBufferWrite, nullptr);
  png_set_IHDR(png, info, png_uint_32(im->width), png_uint_32(im->height), im->depth, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (im->depth == 8) {
    // All 256 entries are written whatever the map's count, so no 8-bit pixel can point past the
    // palette.
    palette.assign(256, png_color{0, 0, 0});
    const cmap* map = mapOf(ge, im);
    for (int i = 0; map && i < map->count && i < 256; i++)
      rgbOf(map->entries[i], &palette[size_t(i)].red, &palette[size_t(i)].green, &palette[size_t(i)].blue);
  } else {
    palette = {png_color{0, 0, 0}, png_color{255, 255, 255}};
  }
  png_set_PLTE(png, info, palette.data(), int(palette.size()));
  const std::vector<png_byte> alpha = clearEntries(ge, im);
  // Transparency has to be set before png_write_info, which writes the chunks that precede the
  // pixels.
  if (!alpha.empty()) png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
  png_write_info(png, info);
  // Set bits (black) are palette index 0: the library inverts only grey rows, so
  // 1-bit rows are inverted here.
  std::vector<uint8_t> inverted(size_t(im->rowBytes));
  const int passes = png_set_interlace_handling(png);
  for (int p = 0; p < passes; p++)
    for (int y = 0; y < im->height; y++) {
      uint8_t* row = im->pixels + size_t(y) * size_t(im->rowBytes);
      if (im->depth == 1) {
        // The inversion goes into a separate row, so the image in the document keeps its bits for
        // later use.
        for (size_t i = 0; i < inverted.size(); i++) inverted[i] = uint8_t(~row[i]);
        row = inverted.data();
      }
      png_write_row(png, row);
    }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  *buffer = static_cast<uint8_t*>(gloc(ge, sink.bytes.size()));
  if (!*buffer) return kGfxNoMemory;
  std::memcpy(*buffer, sink.bytes.data(), sink.bytes.size());
  *length = int(sink.bytes.size());
  return 0;
}

int pngWrite(GE* ge, GfxState* out) {
  FILE* f = cvtGetFP(ge, out->fileName, "w+");
  if (!f) return kGfxCannotOpen;
  // If the last thing is no image, the size is left alone and pngWriteToBuffer returns the
  // refusal.
  thing* t = gfxLastThing(ge);
  if (ImageData* im = imageData(t)) {
    out->cvt.imgWidth = im->width;
    out->cvt.imgHeight = im->height;
  }
  uint8_t* buffer = nullptr;
  int length = 0;
  int status = pngWriteToBuffer(ge, &out->cvt, t, &buffer, &length);
  // Write and close failures are reported only when no earlier status is set, so the first cause
  // is the one returned.
  if (!status && std::fwrite(buffer, 1, size_t(length), f) != size_t(length)) status = kGfxCannotOpen;
  if (f == stdout) std::fflush(f);
  else if (std::fclose(f) != 0 && !status) status = kGfxCannotOpen;
  gfree(ge, buffer);
  return status;
}
