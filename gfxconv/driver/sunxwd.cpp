// The Sun raster reader (either byte order, plain and run-length rows) and writer,
// and the X window dump reader (both byte orders, 1-, 8- and 24-bit ZPixmaps) and
// writer. The readers' results are their codes less 25600.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "byteorder.h"
#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtstream.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "kvbytes.h"

namespace {

// Both read entry points return this when gfxReadInput fails. It is already on the reduced scale,
// so kBase is not taken from it.
constexpr int kNotOpened = 6;
constexpr int kBase = 25600;

// Gives null for a null thing and for one that is not an image, so callers need only one test of
// the result.
ImageData* imageData(thing* t) { return t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr; }

void putBe32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 3; i >= 0; i--) v.push_back(uint8_t(x >> (8 * i)));
}


// --- Sun raster ---

struct SunHeader {
  // The eight words stand in file order, because ReadSunHeader fills the struct by position.
  uint32_t magic, width, height, depth, length, type, maptype, maplength;
};

constexpr uint32_t kSunMagic = 0x59A66A95u;

// The run-length decoder, its pending repeat kept from one row to the next.
struct SunRuns {
  // Held by reference, so the file's bytes must outlive the decoder.
  const std::vector<uint8_t>& bytes;
  size_t at;
  // Repeats of value still owed. They carry over when a run is longer than the rest of a row.
  int count = 0;
  uint8_t value = 0;

  // Bytes stored; -1 at the end of the data.
  int sunRastEncodedLine(uint8_t* row, int n) {
    for (int i = 0; i < n; i++) {
      // Owed repeats are served before new input is read, so a row can be filled without consuming
      // a byte.
      if (count > 0) {
        row[i] = value;
        count--;
        continue;
      }
      if (at >= bytes.size()) return -1;
      const uint8_t c = bytes[at++];
      // 0x80 is the escape byte; every other byte stands for itself.
      if (c != 0x80) {
        row[i] = c;
        continue;
      }
      if (at >= bytes.size()) return -1;
      const uint8_t k = bytes[at++];
      // The pair 80 00 is how a literal 0x80 is coded; it has no value byte after it.
      if (k == 0) {
        row[i] = 0x80;
        continue;
      }
      if (at >= bytes.size()) return -1;
      value = bytes[at++];
      row[i] = value;
      // One copy has just been stored, so k more are owed: 80 03 41 gives four bytes of 41, and k
      // = 255 gives the maximum of 256.
      count = k;
    }
    return n;
  }
};

// Fills h and returns 0, or returns a refusal code and leaves h alone, except for a bad map
// length, which is found after h is set. With verbose it also prints the header and the colour
// map.
int ReadSunHeader(const std::vector<uint8_t>& b, SunHeader* h, bool verbose) {
  KvByteReader r(b.data(), b.size());
  if (r.remaining() < 32) return 25655;
  uint32_t f[8];
  for (uint32_t& v : f) v = r.be32();
  // A first word equal to the reversed magic marks a file of the other byte order, and then all
  // eight words are turned, not just the magic.
  if (f[0] == byteOrderInt(kSunMagic))
    for (uint32_t& v : f) v = byteOrderInt(v);
  if (f[0] != kSunMagic) return 25655;
  *h = SunHeader{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
  // A colour map the file does not hold is a lying header.
  if (h->maplength > b.size() - 32) return 25610;
  if (verbose) {
    std::printf("ras_magic %X\nras_width %d\nras_height %d\nras_depth %d\nras_length %d\nras_type %d\n", h->magic,
                int(h->width), int(h->height), int(h->depth), int(h->length), int(h->type));
    std::printf("ras_maptype %d\nras_maplength %d\n\n", int(h->maptype), int(h->maplength));
    // The map is three planes, all reds, then all greens, then all blues. With maplength 9, n is 3
    // and the first colour is bytes 32, 35 and 38 of the file.
    const uint32_t n = h->maplength / 3;
    for (uint32_t i = 0; i < n; i++) std::printf("%d %d %d\n", b[32 + i], b[32 + n + i], b[32 + 2 * n + i]);
    std::printf("\n");
  }
  return 0;
}

// Checks everything the header claims before CvtMakeThing makes the picture, then loads the
// colours and decodes row by row. A failure in the run-length data is returned only after the rows
// decoded so far are in the image.
int sunRead(GE* ge, GfxState* in, const std::vector<uint8_t>& b) {
  CvtState* st = &in->cvt;
  SunHeader h{};
  if (const int s = ReadSunHeader(b, &h, st->verbose)) return s;
  // A verbose run ends here with success: the header has been printed and no picture is made.
  if (st->verbose) return 0;
  // The refusals name their reason (the run's own message names only the file).
  if (h.type > 3) {
    std::fprintf(stderr, "Error: %s: a Sun raster of type %u is not supported\n", in->fileName, unsigned(h.type));
    return 25651;
  }
  if (h.depth != 1 && h.depth != 8 && h.depth != 24) {
    std::fprintf(stderr, "Error: %s: a Sun raster of depth %u is not supported (1, 8 and 24 are)\n", in->fileName,
                 unsigned(h.depth));
    return 25651;
  }
  if (h.depth == 24 && h.maplength > 0) return 25656;
  // The casts make a size of 2^31 or more negative, so it is refused together with zero.
  if (int32_t(h.width) < 1 || int32_t(h.height) < 1) return 25614;
  // A run of three bytes gives at most 256 picture bytes.
  if (!gfxInputHolds(h.width, h.height, int(h.depth), int64_t(b.size()) - 32 - h.maplength, 86)) return 25609;
  const uint8_t* map = &b[32];
  const uint32_t colours = h.maplength / 3;
  // all_of is true for an empty range, so an 8-bit file without a map is refused here along with
  // one whose map is all zero.
  if (h.depth == 8 && std::all_of(map, map + h.maplength, [](uint8_t v) { return v == 0; })) return 25616;
  st->xRes = st->yRes = 75;
  // CvtMakeThing is passed only the depth, so the size has to be in st before the call.
  st->imgWidth = int(h.width);
  st->imgHeight = int(h.height);
  thing* t = CvtMakeThing(ge, st, int(h.depth));
  ImageData* im = imageData(t);
  if (!im) return 25609;
  in->depth = int(h.depth);
  const size_t dataAt = 32 + size_t(h.maplength);
  const size_t pixels = size_t(im->rowBytes) * size_t(im->height);
  // Every row of the file is padded to 16 bits, a 24-bit row of odd width too.
  const size_t fileRow = h.depth == 24 ? (size_t(im->rowBytes) + 1) & ~size_t(1) : size_t(im->rowBytes);
  // Entries past 256 are not loaded, since a one-byte pixel cannot name them. The three reads step
  // through the red, green and blue planes.
  for (uint32_t i = 0; h.depth == 8 && i < colours && i < 256; i++) {
    char name[24];
    std::snprintf(name, sizeof name, "Color%u", i);
    LoadRGBCmapEntry(ge, st, im->cmapNumber, 0, map[i], map[colours + i], map[2 * colours + i], 0, name);
  }
  int status = 0;
  // Holds a row as the file has it, padding included: 9 image bytes of a 24-bit row take 10 here.
  std::vector<uint8_t> row(fileRow);
  // Made once outside the loop, because a run may start in one row and end in a later one.
  SunRuns runs{b, dataAt};
  int y = 0;
  for (; y < im->height && !status; y++) {
    uint8_t* dst = im->pixels + size_t(y) * size_t(im->rowBytes);
    // Coded rows have no fixed length and must be decoded in order; plain rows are found by their
    // number.
    if (h.type == 2) {
      if (runs.sunRastEncodedLine(row.data(), int(fileRow)) < 0) status = 25657;
    } else {
      // Plain rows the file ends before are reported; the rows read are kept.
      if (b.size() - dataAt < (size_t(y) + 1) * fileRow) break;
      std::memcpy(row.data(), &b[dataAt + size_t(y) * fileRow], fileRow);
    }
    // Copies only the image's bytes, which drops the pad byte of an odd 24-bit row.
    std::memcpy(dst, row.data(), size_t(im->rowBytes));
    // The standard and byte-encoded types keep a pixel's bytes blue first; only
    // the RGB type keeps red first.
    if (h.depth == 24 && h.type != 3)
      for (int x = 0; x < im->width; x++) std::swap(dst[3 * x], dst[3 * x + 2]);
  }
  // After the break y is the number of whole rows read, which is the count the warning needs.
  if (!status && y < im->height) gfxWarnShortRows(in, y, im->height);
  // A pixel beyond the colour map takes its first entry.
  if (h.depth == 8)
    for (size_t i = 0; i < pixels; i++)
      if (im->pixels[i] >= colours) im->pixels[i] = 0;
  return status;
}

// --- X window dump ---

constexpr int kXwdFields = 25;
// The order is that of the header's 32-bit words and the values index h. X_NCOLORS is 19, so it
// lies at byte 76; the last value, 24, goes with kXwdFields of 25.
enum XwdField {
  X_HEADER_SIZE, X_VERSION, X_FORMAT, X_DEPTH, X_WIDTH, X_HEIGHT, X_XOFFSET, X_BYTE_ORDER, X_BITMAP_UNIT,
  X_BIT_ORDER, X_BITMAP_PAD, X_BITS_PER_PIXEL, X_BYTES_PER_LINE, X_VISUAL, X_RED_MASK, X_GREEN_MASK, X_BLUE_MASK,
  X_BITS_PER_RGB, X_MAP_ENTRIES, X_NCOLORS, X_WIN_WIDTH, X_WIN_HEIGHT, X_WIN_X, X_WIN_Y, X_WIN_BORDER,
};

// Holds the first ten bytes of a twelve-byte file entry; the last two are not kept.
struct XwdColour {
  uint32_t pixel;
  uint16_t red, green, blue;
};

// Swaps the nibbles, then the pairs, then the single bits: 0x01 becomes 0x10, 0x40 and finally
// 0x80.
uint8_t reverseBits(uint8_t v) {
  v = uint8_t((v & 0xF0) >> 4 | (v & 0x0F) << 4);
  v = uint8_t((v & 0xCC) >> 2 | (v & 0x33) << 2);
  return uint8_t((v & 0xAA) >> 1 | (v & 0x55) << 1);
}

// A mask's value scaled to 8 bits.
int maskChannel(uint32_t pixel, uint32_t mask) {
  // A zero mask has no set bit, so the search for its lowest one below would not end.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) shift++;
  // The mask moved down to bit 0 is the channel's largest value, provided its bits are contiguous.
  const uint32_t top = mask >> shift;
  // Mask 0xF800 and pixel 0x8000 give shift 11, top 31 and value 16, so 16 * 255 / 31 = 131. The
  // product is taken in 64 bits because a wide mask would overflow 32.
  return int(uint64_t((pixel & mask) >> shift) * 255 / top);
}

// Expects h already turned to the host's order; swapped only adds the first line.
void xwdVerbose(const uint32_t* h, bool swapped) {
  if (swapped) std::printf("Reading VaxOrder:\n");
  static const struct {
    const char* label;
    int field;
  } kLines[] = {{"ncolors         ", X_NCOLORS},       {"red_mask        ", X_RED_MASK},
                {"green_mask      ", X_GREEN_MASK},    {"blue_mask       ", X_BLUE_MASK},
                {"header_size     ", X_HEADER_SIZE},   {"file_version    ", X_VERSION},
                {"bitmap_unit     ", X_BITMAP_UNIT},   {"bitmap_pad      ", X_BITMAP_PAD},
                {"bits_per_rgb    ", X_BITS_PER_RGB},  {"colormap_entries", X_MAP_ENTRIES},
                {"window_width    ", X_WIN_WIDTH},     {"window_height   ", X_WIN_HEIGHT},
                {"window_x        ", X_WIN_X},         {"window_y        ", X_WIN_Y},
                {"window_bdrwidth ", X_WIN_BORDER},    {"bytes_per_line  ", X_BYTES_PER_LINE},
                {"byte_order      ", X_BYTE_ORDER},    {"bitmap_bit_order", X_BIT_ORDER},
                {"bits_per_pixel  ", X_BITS_PER_PIXEL}, {"visual_class    ", X_VISUAL}};
  for (const auto& l : kLines) std::printf("XwdHdr.%s %d\n", l.label, int(h[l.field]));
}

// Checks the header, loads the colour entries, makes the picture and copies the rows, then fits
// the pixels to the image's own map (8 bits) or bit order and polarity (1 bit). Rows the file
// lacks are reported and the others kept.
int xwdToImage(GE* ge, GfxState* in, const std::vector<uint8_t>& b) {
  CvtState* st = &in->cvt;
  const bool verbose = st->verbose;
  if (b.size() < 4 * kXwdFields) {
    std::fprintf(stderr, "%s Error: corrupt header in xwd file.\n", in->fileName);
    return 25661;
  }
  uint32_t h[kXwdFields];
  for (int i = 0; i < kXwdFields; i++) std::memcpy(&h[i], &b[size_t(4 * i)], 4);
  // Fields are read little-endian first; a format of 2 read so names a big-endian file.
  const bool swapped = h[X_FORMAT] == 0x02000000u;
  if (swapped)
    for (uint32_t& v : h) v = byteOrderInt(v);
  if (verbose) xwdVerbose(h, swapped);
  // A format other than 2 is let through at a depth of 1, where the rows are read in the same way.
  if (h[X_FORMAT] != 2 && h[X_DEPTH] > 1) {
    std::fprintf(stderr, "%s isn't ZPixmap format xwd file.\n", in->fileName);
    return 25664;
  }
  // A 24-bit dump takes its colours from its masks and may hold no colour entries.
  const uint64_t ncolors = h[X_NCOLORS], mapAt = h[X_HEADER_SIZE];
  // The order of the tests matters: mapAt is compared with the size first, so the subtraction
  // cannot wrap. ncolors is 64 bits wide, so the product cannot overflow, and the file's size
  // bounds the vector made below.
  if ((ncolors == 0 && h[X_DEPTH] != 24) || mapAt > b.size() || ncolors * 12 > b.size() - mapAt) {
    std::fprintf(stderr, "Error: %s has corrupted colormap. \n", in->fileName);
    return 25651;
  }
  std::vector<XwdColour> colours(ncolors);
  for (size_t i = 0; i < ncolors; i++) {
    const uint8_t* e = &b[mapAt + 12 * i];
    XwdColour& c = colours[i];
    std::memcpy(&c.pixel, e, 4);
    std::memcpy(&c.red, e + 4, 2);
    std::memcpy(&c.green, e + 6, 2);
    std::memcpy(&c.blue, e + 8, 2);
    if (swapped) {
      c.pixel = byteOrderInt(c.pixel);
      c.red = byteOrderShort(c.red);
      c.green = byteOrderShort(c.green);
      c.blue = byteOrderShort(c.blue);
    }
  }
  if (verbose) {
    std::printf("Before Processing:\n");
    for (size_t i = 0; i < ncolors; i++)
      std::printf("byte %d: pixel %d red %d green %d blue %d\n", int(i), int(colours[i].pixel), colours[i].red,
                  colours[i].green, colours[i].blue);
    std::printf("\n");
  }
  const uint32_t depth = h[X_DEPTH], bpp = h[X_BITS_PER_PIXEL], bpl = h[X_BYTES_PER_LINE];
  if (depth != 1 && depth != 8 && depth != 24) {
    std::fprintf(stderr, "Error: xwd files of depth %d not supported.", int(depth));
    return 25665;
  }
  if (bpp == 32 && depth != 24) return 25610;
  if (int32_t(h[X_WIDTH]) < 1 || int32_t(h[X_HEIGHT]) < 1) return 25610;
  if (!gfxImageFits(h[X_WIDTH], h[X_HEIGHT], int(depth))) return 25609;
  // Rows too short for their pixels are a lying header.
  if (uint64_t(bpl) * 8 < uint64_t(h[X_WIDTH]) * bpp) return 25610;
  const size_t rowsAt = mapAt + 12 * ncolors;
  // Counts whole rows only. A row length of 0 gives 0 rows instead of a division by zero, and the
  // test below then refuses the file.
  const size_t held = bpl && b.size() > rowsAt ? (b.size() - rowsAt) / bpl : 0;
  // A height the file holds not a sixteenth of (a damaged number) makes no picture:
  // made, its blank rows were a picture of hundreds of megabytes.
  if (held * 16 < h[X_HEIGHT]) {
    std::fprintf(stderr, "Error: %s holds %zu of the %u rows its header gives; no picture is made.\n", in->fileName,
                 held, unsigned(h[X_HEIGHT]));
    return 25608;
  }
  st->imgWidth = int(h[X_WIDTH]);
  st->imgHeight = int(h[X_HEIGHT]);
  thing* t = CvtMakeThing(ge, st, int(depth));
  ImageData* im = imageData(t);
  if (!im) return 25609;
  in->depth = int(depth);
  const size_t rows = std::min<size_t>(im->height, held);
  if (rows < size_t(im->height))
    gfxWarnShortRows(in, int(rows), im->height);
  // The byte order of the image data, a header field of its own, independent of swapped, which
  // concerns the header and the colour entries.
  const bool msbFirst = h[X_BYTE_ORDER] == 1;
  for (size_t y = 0; y < rows; y++) {
    // Rows in the file are bpl bytes apart, which may be more than the image's rowBytes.
    const uint8_t* src = &b[rowsAt + y * bpl];
    uint8_t* dst = im->pixels + y * size_t(im->rowBytes);
    if (bpp == 32 || (bpp == 24 && depth == 24)) {
      // Each pixel of three or four bytes in the image's byte order, its channels by
      // the masks.
      const uint32_t rm = h[X_RED_MASK] ? h[X_RED_MASK] : 0xFF0000, gm = h[X_GREEN_MASK] ? h[X_GREEN_MASK] : 0xFF00,
                     bm = h[X_BLUE_MASK] ? h[X_BLUE_MASK] : 0xFF;
      // Bounded to one file row. The earlier check of bpl against width and bpp ensures that the
      // row holds all its pixels.
      KvByteReader pixels(src, bpl);
      for (int x = 0; x < im->width; x++) {
        uint32_t v = 0;
        if (bpp == 32) {
          v = msbFirst ? pixels.be32() : pixels.le32();
        } else {
          // Separate declarations fix the order of the three reads; calls inside one expression
          // could run in any order.
          const uint32_t b0 = pixels.u8(), b1 = pixels.u8(), b2 = pixels.u8();
          v = msbFirst ? b0 << 16 | b1 << 8 | b2 : b2 << 16 | b1 << 8 | b0;
        }
        dst[3 * x] = uint8_t(maskChannel(v, rm));
        dst[3 * x + 1] = uint8_t(maskChannel(v, gm));
        dst[3 * x + 2] = uint8_t(maskChannel(v, bm));
      }
    } else {
      // The shorter of the two lengths, so neither the file's row nor the image's is overrun.
      std::memcpy(dst, src, std::min<size_t>(bpl, size_t(im->rowBytes)));
    }
  }
  const size_t pixels = size_t(im->rowBytes) * size_t(im->height);
  if (depth == 8) {
    bool used[256] = {};
    // Marks the entries the pixels name, counting a value beyond the colours as entry 0. The
    // remapping further down must use the same rule, or it would look up an index that was not
    // set.
    for (size_t i = 0; i < pixels; i++) used[im->pixels[i] < ncolors ? im->pixels[i] : 0] = true;
    int largest = 0;
    for (size_t i = 0; i < std::min<size_t>(ncolors, 256); i++)
      if (used[i]) largest = std::max({largest, int(colours[i].red), int(colours[i].green), int(colours[i].blue)});
    // Maps a file pixel to its place among the loaded colours: if only 3, 7 and 9 are used they
    // become 0, 1 and 2.
    uint8_t index[256] = {};
    int loaded = 0;
    for (size_t i = 0; i < std::min<size_t>(ncolors, 256); i++) {
      if (!used[i]) continue;
      char name[24];
      std::snprintf(name, sizeof name, "Color%d", int(i));
      // One used channel above 255 marks the entries as 16-bit and passes 8; otherwise 0 is
      // passed, as sunRead does for its byte values.
      LoadRGBCmapEntry(ge, st, im->cmapNumber, largest > 255 ? 8 : 0, colours[i].red, colours[i].green,
                       colours[i].blue, 0, name);
      if (verbose)
        std::printf("byte value %d: red %d green %d blue %d : ax = %d\n", int(i), colours[i].red, colours[i].green,
                    colours[i].blue, loaded);
      index[i] = uint8_t(loaded++);
    }
    // A verbose run stops after listing the colours, with the pixels still holding the file's
    // values.
    if (verbose) return 0;
    for (size_t i = 0; i < pixels; i++) im->pixels[i] = index[im->pixels[i] < ncolors ? im->pixels[i] : 0];
  } else if (depth == 1) {
    const bool bitMsb = h[X_BIT_ORDER] == 1;
    // The image keeps its leftmost pixel in the top bit, so bytes that start at the low bit are
    // reversed.
    if (!bitMsb) {
      for (size_t i = 0; i < pixels; i++) im->pixels[i] = reverseBits(im->pixels[i]);
    } else if (!msbFirst) {
      // Bits run from the top but bytes from the low end, so each pair of bytes is exchanged: 12
      // 34 56 78 becomes 34 12 78 56. An odd last byte stays where it is.
      for (int y = 0; y < im->height; y++)
        for (int x = 0; x + 1 < im->rowBytes; x += 2)
          std::swap(im->pixels[size_t(y) * size_t(im->rowBytes) + size_t(x)],
                    im->pixels[size_t(y) * size_t(im->rowBytes) + size_t(x) + 1]);
    }
    // A set bit is black in the image. When entry 1 is not darker than entry 0, judged by green
    // alone, the bits are inverted; equal greens invert too, and a single entry leaves them as
    // they are.
    if (ncolors >= 2 && !(colours[1].green < colours[0].green))
      for (size_t i = 0; i < pixels; i++) im->pixels[i] = uint8_t(~im->pixels[i]);
  }
  return 0;
}

}  // namespace

int sunrastRead(GE* ge, GfxState* in) {
  std::vector<uint8_t> bytes;
  if (!gfxReadInput(ge, in, &bytes)) return kNotOpened;
  const int s = sunRead(ge, in, bytes);
  // Success has to stay 0, hence the test; a failure such as 25655 becomes 55.
  return s ? s - kBase : 0;
}

// Writes a big-endian file of the standard type, with a map for 8-bit pictures only. Returns 0, or
// 1 when there is no image or the write fails.
int sunrastWrite(GE* ge, GfxState* out) {
  ImageData* im = gfxLastImage(ge, out);
  if (!im) return 1;
  // 24-bit rows are written blue first and padded to 16 bits, as the standard
  // type keeps them.
  const bool deep = im->depth == 24;
  const size_t fileRow = deep ? (size_t(im->rowBytes) + 1) & ~size_t(1) : size_t(im->rowBytes);
  const uint32_t length = uint32_t(fileRow * size_t(im->height));
  std::vector<uint8_t> head;
  putBe32(head, kSunMagic);
  putBe32(head, uint32_t(im->width));
  putBe32(head, uint32_t(im->height));
  putBe32(head, uint32_t(im->depth));
  putBe32(head, length);
  putBe32(head, 1);
  putBe32(head, im->depth == 8 ? 1 : 0);
  // Three planes of 256 bytes, written in full however few colours the image has; gfxColourOf
  // gives black for the rest.
  putBe32(head, im->depth == 8 ? 768 : 0);
  if (im->depth == 8) {
    uint8_t map[3][256] = {};
    for (int i = 0; i < 256; i++) {
      int rgb[3];
      gfxColourOf(ge, im, i, rgb);
      for (int c = 0; c < 3; c++) map[c][i] = uint8_t(rgb[c]);
    }
    for (auto& plane : map) head.insert(head.end(), plane, plane + 256);
  }
  // Rows of 1 and 8 bits go out just as they lie in memory; only 24-bit rows need rebuilding.
  if (!deep) return gfxWriteAll(ge, out, head, im->pixels, length) ? 0 : 1;
  // Starts as zeros, so the pad byte of an odd row is written as 0.
  std::vector<uint8_t> rows(length);
  for (int y = 0; y < im->height; y++) {
    const uint8_t* src = im->pixels + size_t(y) * size_t(im->rowBytes);
    uint8_t* dst = &rows[size_t(y) * fileRow];
    for (int x = 0; x < im->width; x++) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  return gfxWriteAll(ge, out, head, rows.data(), rows.size()) ? 0 : 1;
}

int xwdRead(GE* ge, GfxState* in) {
  std::vector<uint8_t> bytes;
  if (!gfxReadInput(ge, in, &bytes)) return kNotOpened;
  const int s = xwdToImage(ge, in, bytes);
  return s ? s - kBase : 0;
}

// Writes a big-endian dump that xwdToImage reads back through its swapped path: header, colour
// entries, then rows. Returns 0, or 1 when there is no image or the write fails.
int xwdWrite(GE* ge, GfxState* out) {
  ImageData* im = gfxLastImage(ge, out);
  if (!im) return 1;
  const bool mapped = im->depth == 8;
  // Null when the image's map number is outside the document's maps; an 8-bit picture is then
  // written with no colour entries.
  const cmap* m = im->cmapNumber >= 0 && im->cmapNumber < ge->cmapCount ? &ge->cmaps[im->cmapNumber] : nullptr;
  const uint32_t colours = mapped ? uint32_t(m ? std::min(m->count, 256) : 0) : im->depth == 24 ? 256 : 2;
  const uint32_t d = uint32_t(im->depth), w = uint32_t(im->width), hgt = uint32_t(im->height);
  // A 24-bit picture is a TrueColor dump: 32 bits a pixel, its channels named by
  // the masks, as readers of dumps expect of that depth.
  const bool deep = im->depth == 24;
  const uint32_t bpp = deep ? 32 : d, rowBytes = deep ? 4 * w : uint32_t(im->rowBytes);
  // The values follow the order of XwdField. The header size of 100 is 25 words of 4 bytes, so the
  // colour entries start right after it, and both order fields are 1, most significant first.
  const uint32_t fields[kXwdFields] = {100, 7, 2, d, w, hgt, 0, 1, 8, 1, deep ? 32u : 8u, bpp, rowBytes,
                                       mapped ? 3u : deep ? 4u : 0u, deep ? 0xFF0000u : 0, deep ? 0xFF00u : 0,
                                       deep ? 0xFFu : 0, deep ? 8u : d, colours, colours, w, hgt, 0, 0, 0};
  std::vector<uint8_t> head;
  for (uint32_t f : fields) putBe32(head, f);
  // Appends one twelve-byte colour entry: the pixel, three 16-bit channels and two closing bytes.
  auto entry = [&](uint32_t pixel, int r, int g, int b) {
    putBe32(head, pixel);
    for (int v : {r, g, b}) {
      // Writing the byte twice spreads 8 bits over the full 16-bit range: 0x80 becomes 0x8080 and
      // 255 becomes 65535.
      head.push_back(uint8_t(v));
      head.push_back(uint8_t(v));
    }
    head.push_back(7);
    head.push_back(0);
  };
  if (mapped) {
    for (uint32_t i = 0; i < colours; i++) {
      int rgb[3];
      gfxColourOf(ge, im, int(i), rgb);
      entry(i, rgb[0], rgb[1], rgb[2]);
    }
  } else if (deep) {
    // The ramp of each channel, as a TrueColor visual's map holds it.
    for (uint32_t i = 0; i < colours; i++) entry(i << 16 | i << 8 | i, int(i), int(i), int(i));
  } else {
    // Entry 0 is white and entry 1 black, matching the image's set bits, so xwdToImage does not
    // invert them when it reads the file back.
    entry(0, 255, 255, 255);
    entry(1, 0, 0, 0);
  }
  if (!deep) return gfxWriteAll(ge, out, head, im->pixels, size_t(im->rowBytes) * size_t(im->height)) ? 0 : 1;
  std::vector<uint8_t> rows(size_t(rowBytes) * hgt);
  for (uint32_t y = 0; y < hgt; y++)
    for (uint32_t x = 0; x < w; x++) {
      const uint8_t* src = im->pixels + size_t(y) * size_t(im->rowBytes) + 3 * x;
      // The offset of 1 leaves the first byte of each pixel 0. The bytes 0, R, G, B form the
      // big-endian value 0x00RRGGBB, which the masks in the header describe.
      std::copy(src, src + 3, &rows[size_t(y) * rowBytes + 4 * x + 1]);
    }
  return gfxWriteAll(ge, out, head, rows.data(), rows.size()) ? 0 : 1;
}

// Writes the buffer and closes the output; false on a short write.
bool gfxWriteAll(GE* ge, GfxState* out, const std::vector<uint8_t>& head, const uint8_t* data, size_t n) {
  FILE* f = cvtGetFP(ge, out->fileName, "w+");
  if (!f) return false;
  // An empty part is skipped and counts as written; once the head fails, the data is not tried.
  bool ok = (head.empty() || std::fwrite(head.data(), 1, head.size(), f) == head.size()) &&
            (n == 0 || std::fwrite(data, 1, n, f) == n);
  // Standard output is flushed but left open. The call stands before ok in both branches, so the
  // stream is flushed or closed even after a failed write, and an error that shows only then still
  // counts.
  if (f == stdout) ok = std::fflush(f) == 0 && ok;
  else ok = std::fclose(f) == 0 && ok;
  return ok;
}

// The image's colour i as 8-bit red, green, blue (0 beyond its map).
void gfxColourOf(GE* ge, const ImageData* im, int i, int rgb[3]) {
  // Cleared first, so a missing map or an index past its end leaves black.
  rgb[0] = rgb[1] = rgb[2] = 0;
  if (im->cmapNumber >= 0 && im->cmapNumber < ge->cmapCount && i < ge->cmaps[im->cmapNumber].count)
    ExtractRGBCmapEntry(ge, nullptr, im->cmapNumber, i, &rgb[0], &rgb[1], &rgb[2]);
}

// The last image of the current page, made the current part.
ImageData* gfxLastImage(GE* ge, GfxState* out) {
  thing* t = gfxLastThing(ge);
  ImageData* im = imageData(t);
  // An image without pixels counts as none, so the writers can use im->pixels unchecked.
  if (!im || !im->pixels) return nullptr;
  // Set only once an image is found; on failure the earlier current part stays.
  out->cvt.curPart = t;
  return im;
}
