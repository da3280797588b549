// GIF: the reader (every image of the file on a page of its own, a colour map of
// the colours it uses, a mask for its transparent colour) and the writer of one
// 1- or 8-bit image as plain GIF87a or interlaced GIF89a.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtpage.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "kvbytes.h"
#include "lzwdecode.h"
#include "setpxval.h"

namespace {

// One slot of a global or local colour table. `used` is filled from the decoder's report and
// decides whether the slot reaches the page's colour map; `transparent` is passed on as that map
// entry's flag.
struct GifColour {
  uint8_t used, r, g, b, transparent;
};

// The next block's introducer; a file that ends between blocks reads as ending in
// its trailer.
int nextBlock(KvByteReader& in) { return in.atEnd() ? 59 : in.u8(); }

// Sub-blocks passed over up to their terminator or the end of the file.
void skipSubBlocks(KvByteReader& in) {
  // At the end of the file nextBlock answers 59, not 0, so the atEnd test is what ends the loop
  // there. The min lets a cut sub-block run out without a KvByteError.
  for (int n = nextBlock(in); n != 0 && !in.atEnd(); n = nextBlock(in)) in.skip(std::min(size_t(n), in.remaining()));
}

ImageData* imageData(thing* t) { return t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr; }

// Packs the used slots into consecutive map entries and rewrites the pixels to match: if slots 3
// and 7 are used they become entries 0 and 1, and a pixel of 7 becomes 1. The new numbers are
// counted here from 0, so the image's map has to be empty on entry.
void gif_make_colormap(GE* ge, CvtState* st, ImageData* im, GifColour* table, int bits, bool haveFlags) {
  // The default colours fill the image's own map, the last one (the call answers
  // the last entry's index, not the map's).
  if (!haveFlags) {
    MakeVanillaCmap(ge, nullptr);
    return;
  }
  const int n = std::min(1 << bits, 256);
  int remap[256];
  int added = 0;
  // A pixel value outside the table, such as 9 with a table of 8, has no slot to follow and falls
  // to entry 0.
  for (int i = 0; i < 256; i++) remap[i] = 0;
  for (int i = 0; i < n; i++) {
    if (!table[i].used) continue;
    char name[24];
    std::snprintf(name, sizeof name, "Color%d", added);
    LoadRGBCmapEntry(ge, st, im->cmapNumber, 0, table[i].r, table[i].g, table[i].b, table[i].transparent, name);
    remap[i] = added++;
  }
  for (int y = 0; y < im->height; y++) {
    uint8_t* row = im->pixels + size_t(y) * size_t(im->rowBytes);
    for (int x = 0; x < im->width; x++) row[x] = uint8_t(remap[row[x]]);
  }
}

// Sets a mask bit for an opaque pixel and leaves it 0 for a transparent one, leftmost pixel in the
// high bit: x = 10 is bit 0x20 of byte 1. It looks the pixels up in the finished map, so it must
// run after gif_make_colormap. Without a valid map the whole image is opaque.
void gif_make_mask(GE* ge, ImageData* im) {
  if (!im->mask) return;
  const cmap* map = im->cmapNumber >= 0 && im->cmapNumber < ge->cmapCount ? &ge->cmaps[im->cmapNumber] : nullptr;
  // The loop below can set bits but not clear them, so the mask has to start at zero.
  std::memset(im->mask, 0, size_t(im->maskRowBytes) * size_t(im->height));
  for (int y = 0; y < im->height; y++) {
    const uint8_t* row = im->pixels + size_t(y) * size_t(im->rowBytes);
    uint8_t* m = im->mask + size_t(y) * size_t(im->maskRowBytes);
    for (int x = 0; x < im->width; x++) {
      const bool seeThru = map && row[x] < map->count && (map->entries[row[x]].key & kColorTransparent);
      if (!seeThru) m[x / 8] = uint8_t(m[x / 8] | (0x80 >> (x % 8)));
    }
  }
}

}  // namespace

// Loads the whole file into memory, then walks its blocks with `c` as the introducer of the one at
// hand. Once the LZW buffers exist, failures leave the loop by break or by the caught KvByteError,
// not by return, so that the buffers are destroyed at the end.
int gifRead(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  FILE* f = cvtGetFP(ge, in->fileName, "r");
  if (!f) return kGfxCannotOpen;
  std::vector<uint8_t> file;
  {
    struct stat sb {};
    if (f != stdin && (fstat(fileno(f), &sb) != 0 || !S_ISREG(sb.st_mode))) {
      std::fclose(f);
      return kGfxShortRead;
    }
    gfxReadAll(f, &file);
    if (f != stdin) std::fclose(f);
    // A regular file must yield as many bytes as fstat promised; stdin has no size to compare
    // with.
    if (f != stdin && file.size() != size_t(sb.st_size)) return kGfxShortRead;
  }
  if (file.size() < 6 || (std::memcmp(file.data(), "GIF89a", 6) != 0 && std::memcmp(file.data(), "GIF87a", 6) != 0))
    return 25624;
  LzwDecoder d{};
  // The file's length bounds the code bytes that any one image can gather into d.input.
  if (lzw_create_buffers(ge, st, &d, int32_t(file.size()))) return kGfxNoMemory;
  d.readCode = ReadCodeGif;
  KvByteReader bytes(file.data(), file.size());
  bytes.skip(6);
  const bool verbose = in->infoMode;
  bool first = true, cut = false;
  int status = 0;
  // A file cut inside a block's fields (a header, a colour table, an extension's
  // head) keeps the images before it and says so.
  try {
    const int screenW = bytes.le16(), screenH = bytes.le16();
    const int packed = bytes.u8();
    bytes.skip(1);
    const int aspect = bytes.u8();
    if (aspect) std::fprintf(stderr, "Non-zero aspect ratio detected: %f.\n", (aspect + 15) / 64.0);
    if (verbose) std::printf("screen dims: %dx%d.\n", screenW, screenH);
    GifColour global[256] = {}, local[256] = {};
    const bool haveGlobal = packed & 0x80;
    // The low three bits hold the table size as a power of two less one: 0 gives 2 colours, 7
    // gives 256.
    const int globalBits = (packed & 7) + 1;
    if (haveGlobal) {
      if (verbose)
        std::printf("%s is %dx%d, %d bits per pixel, (%d colors).\n", in->fileName, screenW, screenH, globalBits,
                    1 << globalBits);
      for (int i = 0; i < (1 << globalBits); i++) {
        global[i].r = bytes.u8();
        global[i].g = bytes.u8();
        global[i].b = bytes.u8();
      }
    } else if (verbose) {
      std::printf("Warning! No colortable in this file.\n");
    }
    // The resolution divides the image offsets further down, so it must not stay at zero.
    if (st->xRes < 1) st->xRes = 75;
    if (st->yRes < 1) st->yRes = 75;
    int c = nextBlock(bytes);
    for (;;) {
      if (c == 59) break;
      if (c == 33) {
        // An extension the file's end cuts is taken as the file's end: no image is
        // lost with it.
        try {
          const int label = bytes.u8();
          if (label == 0xF9) {
            // Passes the block size, then after the flags the two delay bytes, then after the
            // index the block's terminator.
            bytes.skip(1);
            const int p = bytes.u8();
            bytes.skip(2);
            const int index = bytes.u8();
            bytes.skip(1);
            if ((p & 1) && haveGlobal) global[index].transparent = 1;
          } else if (label == 0x01) {
            // One size byte and the twelve bytes of the text grid's fields, before the text's own
            // sub-blocks.
            bytes.skip(13);
            skipSubBlocks(bytes);
          } else if (label == 0xFE) {
            while (!bytes.atEnd() && bytes.u8() != 0) {
            }
          } else if (label == 0xFF) {
            bytes.skip(12);
            skipSubBlocks(bytes);
          }
        } catch (const KvByteError&) {
          // With the reader at its end, the nextBlock below answers 59 and the loop stops as at a
          // trailer.
          bytes.seek(bytes.size());
        }
        c = nextBlock(bytes);
        continue;
      }
      // A byte that introduces no known block is stepped over, one at a time, until a 33, 44 or 59
      // turns up or the file ends.
      if (c != 44) {
        if (bytes.atEnd()) break;
        c = bytes.u8();
        continue;
      }
      const int left = bytes.le16(), top = bytes.le16(), w = bytes.le16(), h = bytes.le16();
      const int ipacked = bytes.u8();
      const bool haveLocal = ipacked & 0x80, interlaced = ipacked & 0x40;
      const int localBits = (ipacked & 7) + 1;
      int colours = haveGlobal ? 1 << globalBits : 0;
      if (haveLocal) {
        for (int i = 0; i < (1 << localBits); i++) {
          GifColour& e = local[i];
          e.used = e.transparent = 0;
          e.r = bytes.u8();
          e.g = bytes.u8();
          e.b = bytes.u8();
        }
        colours = 256;
      }
      if (verbose) {
        std::printf("Reading a %d by %d %sinterlaced image...", w, h, interlaced ? "" : "non-");
        std::printf("%s is %dx%d, %d colors  ", in->fileName, w, h, colours);
      }
      // The cap of 11 keeps the first code width at 12 bits or less, the widest a GIF code may be.
      // A usual value of 8 gives clear code 256, end code 257, first free code 258 and a width of
      // 9.
      const int m = std::min<int>(bytes.u8(), 11);
      d.clearCode = 1 << m;
      d.endCode = d.clearCode + 1;
      d.firstFree = d.nextFree = d.clearCode + 2;
      d.initialWidth = d.width = m + 1;
      d.flags = uint8_t(kLzwLateChange | (interlaced ? kLzwInterlaced : 0));
      lzw_set_max_code(&d);
      d.codeMask = (1 << d.width) - 1;
      d.maxLiteral = d.clearCode - 1;
      // The decoder is shared by the file's images, so its position and counters go back to zero
      // for each.
      d.bitPos = 0;
      d.stackCount = 0;
      d.row = d.column = d.pass = 0;
      d.inputBytes = 0;
      d.rowsDone = 0;
      // Joins the sub-blocks into one run without their length bytes, because a code's bits may
      // begin in one sub-block and end in the next.
      for (int n = nextBlock(bytes); n != 0 && !bytes.atEnd(); n = nextBlock(bytes)) {
        const size_t take = std::min(size_t(n), bytes.remaining());
        bytes.read(d.input + d.inputBytes, take);
        d.inputBytes += int32_t(take);
      }
      // A size the file's data cannot fill is refused before the image is made: n
      // codes (of 3 bits at least) expand to at most n (n + 1) / 2 bytes.
      const int64_t codes = int64_t(d.inputBytes) * 8 / 3 + 1;
      // Three bytes of data give 3 * 8 / 3 + 1 = 9 codes and at most 45 pixels, so a 7 by 7 image
      // is refused with them and a 5 by 9 one passes. The first test caps the area at 2^30 pixels.
      if (int64_t(w) * h > int64_t(1) << 30 || int64_t(w) * h > codes * (codes + 1) / 2) {
        status = kGfxNoMemory;
        break;
      }
      st->imgWidth = w;
      st->imgHeight = h;
      // The first image goes on the page already there; later ones append their own.
      if (!first) cvtAppendPage(ge, st, &st->curAttrs);
      // Pixel offsets become thousandths of an inch, rounded: 30 pixels at 75 per inch give 400.
      const int x = int(left * 1000.0 / st->xRes + 0.5), y = int(top * 1000.0 / st->yRes + 0.5);
      thing* t = CvtImageThing(ge, st, 8, x, y);
      ImageData* im = imageData(t);
      if (!im) {
        status = kGfxNoMemory;
        break;
      }
      if (verbose) std::printf("done. Decompressing...\n");
      d.base = im->pixels;
      d.rowStride = im->rowBytes;
      d.rowLength = w;
      d.rows = h;
      GifColour* table = haveLocal ? local : haveGlobal ? global : nullptr;
      uint8_t used[256] = {};
      d.used = table ? used : nullptr;
      lzw_decompress(ge, st, &d);
      // An image whose codes run out early is kept, with a warning, and does not fail the read.
      if (d.rowsDone < h) gfxWarnShortRows(in, d.rowsDone, h);
      if (verbose) std::printf("done.\n");
      if (table)
        for (int i = 0; i < 256; i++) table[i].used = uint8_t(table[i].used | used[i]);
      // Without a table `global` is passed merely to fill the argument; the false flag makes the
      // call return before reading it.
      gif_make_colormap(ge, st, im, table ? table : global, haveLocal ? localBits : globalBits, table != nullptr);
      gif_make_mask(ge, im);
      if (haveLocal) std::memset(local, 0, sizeof local);
      first = false;
      c = nextBlock(bytes);
      if (c == 59 || in->firstImageOnly) break;
    }
  } catch (const KvByteError&) {
    cut = true;
    if (!first) {
      std::fprintf(stderr, "Error: %s ends inside a block after its images; the images read are written.\n",
                   in->fileName);
      in->cutShort = true;
    }
  }
  if (ge->pageCount > 0) {
    ge->curPage = 0;
    ge->paintList = &ge->pages[0].group;
  }
  lzw_destroy_buffers(ge, st, &d);
  // An earlier failure keeps its own status. A cut after at least one image leaves the status 0
  // and is reported through cutShort instead.
  if (!status && first && (cut || bytes.atEnd())) {
    std::fprintf(stderr, "Error: %s ends before its first image.\n", in->fileName);
    status = kGfxShortRead;
  }
  return status;
}

// --- Writing ------------------------------------------------------------------------

namespace {

// State of one image being written: nextPixel supplies colour indexes in file order, output packs
// codes into bits, and putByte gathers the bytes into sub-blocks. The caller sets im, out,
// interlaced and initSize; gif_compress derives the code fields from initSize.
struct GifEncoder {
  const ImageData* im;
  int pad = 0, col = 0, row = 0, pass = 0, bit = 0;
  bool interlaced = false;
  const uint8_t* cursor = nullptr;
  FILE* out;
  uint32_t acc = 0;
  int accBits = 0;
  uint8_t packet[256];
  int packetCount = 0;
  int clearCode, endCode, initSize, width, maxCode, nextFree;
  bool clearPending = false;
  std::vector<int32_t> hash;
  std::vector<uint16_t> codes;

  void flushPacket() {
    // An empty packet must not be written, since a length of 0 would end the image data.
    if (packetCount > 0) {
      std::fputc(packetCount, out);
      std::fwrite(packet, 1, size_t(packetCount), out);
      packetCount = 0;
    }
  }
  void putByte(int b) {
    packet[packetCount++] = uint8_t(b);
    if (packetCount >= 254) flushPacket();
  }
  // Adds a code above the pending bits, lowest bits first. A single pixel of value 1 with initSize
  // 2 gives the 3-bit codes 4, 1 and 5, which pack to 332 and leave as bytes 0x4C and 0x01.
  void output(int code) {
    acc &= (uint32_t(1) << accBits) - 1;
    acc |= uint32_t(code) << accBits;
    accBits += width;
    while (accBits >= 8) {
      putByte(int(acc & 0xFF));
      acc >>= 8;
      accBits -= 8;
    }
    // The width changes after the code is packed, so a clear code still goes out at the old width.
    // At 12 bits the limit is 4096, which nextFree can reach but not pass, so the width stops
    // there.
    if (nextFree > maxCode || clearPending) {
      if (clearPending) {
        width = initSize + 1;
        maxCode = (1 << width) - 1;
        clearPending = false;
      } else {
        width++;
        maxCode = width == 12 ? 4096 : (1 << width) - 1;
      }
    }
    if (code == endCode) {
      // Fewer than 8 bits are left here, so one byte padded with zeros finishes the stream.
      while (accBits > 0) {
        putByte(int(acc & 0xFF));
        acc >>= 8;
        accBits -= 8;
      }
      accBits = 0;
      flushPacket();
    }
  }
  // The next pixel, or -1 after the last row.
  int nextPixel() {
    if (row >= im->height) return -1;
    const uint8_t* line = im->pixels + size_t(row) * size_t(im->rowBytes);
    int p;
    // A set bit gives index 0 and a clear one index 1, matching the black, white order of the
    // table written for 1-bit images.
    if (im->depth == 1) p = (line[col / 8] & (0x80 >> (col % 8))) ? 0 : 1;
    else p = line[col];
    if (++col >= im->width) {
      col = 0;
      advanceRow();
    }
    return p;
  }
  void advanceRow() {
    if (!interlaced) {
      row++;
      return;
    }
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    row += step[pass];
    // Short images can have empty passes, hence a loop: with height 2, row 0 is followed by starts
    // 4 and 2, both too far, and then row 1. A height of 10 gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    while (row >= im->height && pass < 3) {
      pass++;
      row = start[pass];
    }
  }
};

// Larger than the 4096 possible codes, so a probe finds a free slot; prime, so that any step
// reaches the whole table.
constexpr int kHashSize = 5003;

// LZW with a hash table: `current` is the code of the longest string matched so far, and a pair of
// it and the next pixel either continues the match or becomes a new code. Needs at least one
// pixel.
void gif_compress(GifEncoder& e) {
  e.hash.assign(kHashSize, -1);
  e.codes.assign(kHashSize, 0);
  e.clearCode = 1 << e.initSize;
  e.endCode = e.clearCode + 1;
  e.nextFree = e.clearCode + 2;
  e.width = e.initSize + 1;
  e.maxCode = (1 << e.width) - 1;
  std::fputc(e.initSize, e.out);
  e.output(e.clearCode);
  int current = e.nextPixel();
  if (current < 0) current = 0;
  for (int p = e.nextPixel(); p >= 0; p = e.nextPixel()) {
    // Codes stay below 4096, so 12 bits hold `current` and the key is unique to the pair: pixel 2
    // after code 5 gives 8197, first tried at slot 37. Keys are never negative, which leaves -1 to
    // mark a free slot.
    const int32_t key = (int32_t(p) << 12) + current;
    int slot = (p << 4) ^ current;
    bool found = false;
    if (e.hash[size_t(slot)] == key) {
      found = true;
    } else if (e.hash[size_t(slot)] >= 0) {
      const int step = slot == 0 ? 1 : kHashSize - slot;
      for (;;) {
        slot -= step;
        if (slot < 0) slot += kHashSize;
        if (e.hash[size_t(slot)] == key) {
          found = true;
          break;
        }
        if (e.hash[size_t(slot)] < 0) break;
      }
    }
    if (found) {
      current = e.codes[size_t(slot)];
      continue;
    }
    // Must come before nextFree grows: output compares nextFree with maxCode, and counting the new
    // string first would widen the codes one too early.
    e.output(current);
    current = p;
    if (e.nextFree < 4096) {
      e.codes[size_t(slot)] = uint16_t(e.nextFree++);
      e.hash[size_t(slot)] = key;
    } else {
      // The code space is full: the strings are forgotten, and clearPending is set before the
      // clear code goes out so that the width drops right after it. `codes` can keep old values,
      // as it is read just where a key matches.
      e.hash.assign(kHashSize, -1);
      e.nextFree = e.clearCode + 2;
      e.clearPending = true;
      e.output(e.clearCode);
    }
  }
  e.output(current);
  e.output(e.endCode);
}

void putWord(FILE* f, int v) {
  std::fputc(v & 0xFF, f);
  std::fputc((v >> 8) & 0xFF, f);
}

void cmykToRgb(const NamedColor& c, int* r, int* g, int* b) { cmyk2rgb(c.cyan, c.magenta, c.yellow, c.black, r, g, b); }

// The colour written for the transparent entry: a grey no entry has as its red.
void gif_pick_transparent_rgb(const cmap* map, int* r, int* g, int* b) {
  const int n = std::min(map->count, 256);
  bool taken[256] = {};
  for (int i = 0; i < n; i++) {
    int rr, gg, bb;
    cmykToRgb(map->entries[i], &rr, &gg, &bb);
    taken[rr] = true;
  }
  // Reds of 0, 1 and 3 in a map of three give the grey 2, 2, 2. If the reds cover the whole of 0
  // to n - 1, the first entry with its green shifted by one is used.
  for (int v = 0; v < n; v++)
    if (!taken[v]) {
      *r = *g = *b = v;
      return;
    }
  cmykToRgb(map->entries[0], r, g, b);
  *g = *g == 255 ? 254 : *g + 1;
}

// Returns the index of the first transparent entry, or -1 for a 1-bit image, for plain GIF87a or
// when there is none. The caller writes the transparency extension from it.
int gif_write_colormap(GE* ge, const ImageData* im, FILE* f, bool gif89) {
  if (im->depth == 1) {
    for (int v : {0, 0, 0, 255, 255, 255}) std::fputc(v, f);
    return -1;
  }
  const cmap* map = im->cmapNumber >= 0 && im->cmapNumber < ge->cmapCount ? &ge->cmaps[im->cmapNumber] : nullptr;
  int transparent = -1;
  const int n = map ? std::min(map->count, 256) : 0;
  for (int i = 0; i < n; i++) {
    int r, g, b;
    cmykToRgb(map->entries[i], &r, &g, &b);
    if (gif89 && transparent < 0 && (map->entries[i].key & kColorTransparent)) {
      transparent = i;
      gif_pick_transparent_rgb(map, &r, &g, &b);
    }
    std::fputc(r, f);
    std::fputc(g, f);
    std::fputc(b, f);
  }
  // The header announces 256 entries for an 8-bit image, so a shorter map is filled up with black.
  for (int i = n; i < 256; i++)
    for (int k = 0; k < 3; k++) std::fputc(0, f);
  return transparent;
}

}  // namespace

int gifWrite(GE* ge, GfxState* out, int plain) {
  FILE* f = cvtGetFP(ge, out->fileName, "w+");
  if (!f) {
    std::fprintf(stderr, "Could not open file: %s\n", out->fileName);
    return kGfxCannotOpen;
  }
  thing* t = gfxLastThing(ge);
  ImageData* im = imageData(t);
  if (!im || !im->pixels || (im->depth != 1 && im->depth != 8)) {
    if (f != stdout) std::fclose(f);
    return 1;
  }
  out->cvt.imgWidth = im->width;
  out->cvt.imgHeight = im->height;
  if (plain) out->gif89 = false;
  const bool gif89 = out->gif89;
  std::fwrite(gif89 ? "GIF89a" : "GIF87a", 1, 6, f);
  putWord(f, im->width);
  putWord(f, im->height);
  // Bit 0x80 announces a global table and the low three bits its size: 7 for 256 entries, 0 for 2.
  // This must agree with what gif_write_colormap writes.
  std::fputc(im->depth == 8 ? 0xE7 : 0x80, f);
  std::fputc(0, f);
  std::fputc(0, f);
  const int transparent = gif_write_colormap(ge, im, f, gif89);
  if (transparent >= 0) {
    // The graphic control extension applies to the image after it, so it goes before the image
    // descriptor.
    for (int v : {0x21, 0xF9, 0x04, 1, 0, 0, transparent, 0}) std::fputc(v, f);
  }
  std::fputc(44, f);
  putWord(f, 0);
  putWord(f, 0);
  putWord(f, im->width);
  putWord(f, im->height);
  // The interlace bit has to agree with e.interlaced, which sets the order the rows are sent in.
  std::fputc(gif89 ? 0x40 : 0, f);
  GifEncoder e;
  e.im = im;
  e.out = f;
  e.interlaced = gif89;
  // GIF allows no initial code size below 2, even for two colours.
  e.initSize = im->depth == 1 ? 2 : 8;
  // An image without pixels gets just the code size byte, and the terminator below then closes its
  // empty data.
  if (im->width > 0 && im->height > 0) gif_compress(e);
  else std::fputc(e.initSize, f);
  std::fputc(0, f);
  std::fputc(59, f);
  return cvtEndOutput(f);
}
