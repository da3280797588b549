// The MacPaint reader (with or without its MacBinary header) and the Targa reader
// (colour-mapped, true-colour and grey, plain or run-length coded).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "imgquant.h"
#include "kvbytes.h"

namespace {

// Decodes three raster formats into image things of the conversion state. The readers share one
// course: load the whole input into memory, check the header before trusting a size from it, make
// the image through the state, then unpack rows straight into its pixels. The MacPaint and Targa
// readers treat data that stops early as a success with a warning that marks the input cut short,
// while imgRead answers an error code. Targa pixels pass through TgaPixels, which hides run-length
// coding, and then through the colour map or tgaColour, and the finished 24-bit picture may be
// reduced to 8 bits.
ImageData* imageData(thing* t) { return t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr; }

constexpr int kNotOpened = 6;
constexpr int kMptNotMacPaint = 31;
// The three agree: 576 one-bit pixels are 72 bytes, and the row loop relies on that.
constexpr int kMptColumns = 576, kMptRows = 720, kMptRowBytes = 72;


}  // namespace

// A negative count means it is not known: negative rows selects the first message whatever total
// is, and a negative total the one without a row total. The caller still returns success, so
// cutShort is what carries the loss onward.
void gfxWarnShortRows(GfxState* in, int rows, int total) {
  if (rows < 0)
    std::fprintf(stderr, "Error: %s ends before its last row; the rows read are written.\n", in->fileName);
  else if (total < 0)
    std::fprintf(stderr, "Error: %s ends after %d rows, before its end of page; the rows read are written.\n",
                 in->fileName, rows);
  else
    std::fprintf(stderr, "Error: %s ends after %d of its %d rows; the rows read are written.\n", in->fileName, rows,
                 total);
  in->cutShort = true;
}

// Here narrow counts the short rows, and first is the pixel count printed for the first of them.
// It sets the same flag as gfxWarnShortRows.
void gfxWarnNarrowRows(GfxState* in, int narrow, int rows, int width, int first) {
  std::fprintf(stderr, "Error: %d of the %d rows of %s end before its width of %d pixels (the first after %d); the rows are written padded white.\n",
               narrow, rows, in->fileName, width, first);
  in->cutShort = true;
}

int mptRead(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  std::vector<uint8_t> b;
  if (!gfxReadInput(ge, in, &b)) return kNotOpened;
  // Must come before the type is compared, since that reads bytes 65 to 68.
  if (b.size() < 128) return kMptNotMacPaint;
  const bool macBinary = std::memcmp(&b[65], "PNTG", 4) == 0 || std::memcmp(&b[65], "pntg", 4) == 0;
  // Later offsets build on this: the rows start at 512 without the MacBinary header and at 128 +
  // 512 = 640 with it.
  const size_t header = macBinary ? 128 : 0;
  // Version 0 (the file carries no patterns of its own) is as much MacPaint as 2.
  KvByteReader r(b.data(), b.size());
  if (r.remaining() < header + 512) return kMptNotMacPaint;
  if (!macBinary) {
    const uint32_t version = r.be32();
    if (version != 2 && version != 0) return kMptNotMacPaint;
  }
  if (st->verbose) {
    if (!macBinary) {
      std::fprintf(stderr, "No MacBinary Header\nVersion 2\n");
    } else {
      // The name's bytes run from 2 to 64, just below the type at 65, so a larger length byte is
      // held to 63 for printing.
      const int n = std::min<int>(b[1], 63);
      std::fprintf(stderr, "zerobyte %d\nname length %d\nname %.*s\n", b[0], b[1], n, reinterpret_cast<const char*>(&b[2]));
      std::fprintf(stderr, "creator %.4s\ntype %.4s\n", reinterpret_cast<const char*>(&b[69]), reinterpret_cast<const char*>(&b[65]));
      r.seek(83);
      const int dataFork = r.sbe32(), resourceFork = r.sbe32(), created = r.sbe32();
      const uint32_t modified = r.be32();
      r.seek(128);
      std::fprintf(stderr, "datafork_size %d\nrsrcfork_size %d\ncreation_date %d\nmodif_date %u\nVersion %d\n", dataFork,
                   resourceFork, created, modified, r.sbe32());
    }
  }
  mlKvColormap(ge);
  st->xRes = st->yRes = 75;
  st->imgWidth = kMptColumns;
  st->imgHeight = kMptRows;
  st->imgDepth = 1;
  thing* t = CvtImage(ge, st, 0, 0);
  // imageData answers null for a null thing as well as for one that is not an image, so this
  // single test covers both before t is used.
  ImageData* im = imageData(t);
  if (!im) return kGfxNoMemory;
  t->attr.w[TA_THICKNESS] = 0;
  in->depth = 1;
  // PackBits rows; a run passing the row's end is cut there.
  size_t at = header + 512;
  int y = 0;
  for (; y < kMptRows; y++) {
    uint8_t* row = im->pixels + size_t(y) * size_t(im->rowBytes);
    int x = 0;
    while (x < kMptRowBytes && at < b.size()) {
      // The count byte is signed: 2 copies the next three bytes, and -3 (0xFD) repeats the next
      // byte four times.
      const int f = int8_t(b[at++]);
      if (f < 0) {
        if (at >= b.size()) break;
        const uint8_t v = b[at++];
        for (int i = 0; i < 1 - f && x < kMptRowBytes; i++) row[x++] = v;
      } else {
        // Literal bytes beyond the row are still consumed, though not stored; otherwise the next
        // row would start in the middle of this packet.
        for (int i = 0; i <= f && at < b.size(); i++, at++)
          if (x < kMptRowBytes) row[x++] = b[at];
      }
    }
    // Only the end of the data leaves a row unfilled. Stopping before y advances makes y the
    // number of complete rows; the bytes already stored in the partial row stay.
    if (x < kMptRowBytes) break;
  }
  if (y < kMptRows) gfxWarnShortRows(in, y, kMptRows);
  return 0;
}

namespace {

constexpr int kTgaImageType = 50, kTgaNoMap = 51, kTgaPixelSize = 52, kTgaMapSize = 53;

// A cursor over the pixel data. It holds b by reference, so the vector must outlive it, and its
// packet state survives from call to call, which lets a packet run across the end of a row. The
// pixel size must be 1 to 4 to fit last and the caller's buffer.
struct TgaPixels {
  const std::vector<uint8_t>& b;
  size_t at;
  int bytes;          // of one pixel in the file
  bool rle;
  int count = 0;      // pixels of the current packet still to come
  bool repeat = false;
  uint8_t last[4] = {};

  // The next pixel's bytes; false at the end of the data.
  bool TgaGetPixel(uint8_t* out) {
    if (rle && count == 0) {
      if (at >= b.size()) return false;
      const uint8_t p = b[at++];
      repeat = p >= 0x80;
      // Both kinds hold 1 to 128 pixels: 0x80 gives a run of 1 and 0xFF of 128, while 0x00 gives 1
      // literal pixel and 0x7F gives 128.
      count = repeat ? p - 127 : p + 1;
      if (repeat) {
        if (at + size_t(bytes) > b.size()) return false;
        std::memcpy(last, &b[at], size_t(bytes));
        at += size_t(bytes);
      }
    }
    if (rle) count--;
    if (rle && repeat) {
      std::memcpy(out, last, size_t(bytes));
      return true;
    }
    // Literal packets and uncoded files share this path; a pixel cut by the end of the data is
    // refused whole.
    if (at + size_t(bytes) > b.size()) return false;
    std::memcpy(out, &b[at], size_t(bytes));
    at += size_t(bytes);
    return true;
  }
};

// A colour of 8, 15/16, 24 or 32 bits as red, green, blue (five-bit channels scaled
// to the full range).
void tgaColour(const uint8_t* p, int bits, uint8_t* rgb) {
  if (bits == 8) {
    rgb[0] = rgb[1] = rgb[2] = p[0];
  } else if (bits == 15 || bits == 16) {
    const int lo = p[0], hi = p[1];
    // Red is bits 10 to 14, green straddles the two bytes and blue is the low five bits; the top
    // bit is dropped. Bytes E0 03 give green (3 << 3) | 7 = 31, scaled to 255.
    const int c[3] = {(hi & 0x7C) >> 2, ((hi & 3) << 3) | (lo >> 5), lo & 0x1F};
    for (int i = 0; i < 3; i++) rgb[i] = uint8_t(c[i] * 255 / 31);
  } else {
    // The file stores blue first; a fourth byte is ignored.
    rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0];
  }
}

// Zero marks an unsupported size, and tgaRead uses it as its validity test.
int bytesOf(int bits) { return bits == 8 ? 1 : bits == 15 || bits == 16 ? 2 : bits == 24 ? 3 : bits == 32 ? 4 : 0; }

}  // namespace

int tgaRead(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  // The depth asked for on entry is noted before the image is made and used only at the end, where
  // 24 keeps full colour and another value leads to the reduction.
  const bool fullColour = st->imgDepth == 24;
  std::vector<uint8_t> b;
  if (!gfxReadInput(ge, in, &b)) return kNotOpened;
  if (b.size() < 18) return kTgaImageType;
  KvByteReader r(b.data(), b.size());
  // The raw header bytes serve the verbose listing; the reader then goes back to take the same
  // bytes as fields.
  const uint8_t* h = r.bytes(18);
  r.seek(0);
  const int idLength = r.u8(), mapType = r.u8(), type = r.u8();
  const int first = r.le16(), length = r.le16(), entryBits = r.u8();
  r.skip(4);  // the origin
  const int width = r.le16(), height = r.le16(), pixelBits = r.u8(), descriptor = r.u8();
  const int interleave = descriptor >> 6;
  const bool top = descriptor & 0x20;
  if (st->verbose) {
    const char* const names[] = {"IDLength", "CoMapType", "ImgType", "Index_lo", "Index_hi", "Length_lo", "Length_hi",
                                 "CoSize", "X_org_lo", "X_org_hi", "Y_org_lo", "Y_org_hi", "Width_lo", "Width_hi",
                                 "Height_lo", "Height_hi", "PixelSize"};
    for (int i = 0; i < 17; i++) std::printf("%s = %d\n", names[i], h[i]);
    std::printf("AttBits = %d\nRsrvd = %d\nOrgBit = %d\nIntrLve = %d\n", descriptor & 15, (descriptor >> 4) & 1,
                top ? 1 : 0, interleave);
    std::printf("%d rows  %d cols\n", height, width);
    // Verbose only lists the header: no image is made, and the type is not yet checked.
    return 0;
  }
  if (type == 0 || (type > 3 && (type < 9 || type > 11))) return kTgaImageType;
  const bool mapped = type == 1 || type == 9;
  if (mapped && mapType != 1) return kTgaNoMap;
  // A colour-mapped image needs 8-bit indices and a supported entry size; for the others the pixel
  // size itself must be supported.
  if (mapped ? !bytesOf(entryBits) || pixelBits != 8 : !bytesOf(pixelBits)) return kTgaPixelSize;
  size_t at = 18 + size_t(idLength);
  // The colour map: applied to the indices of a colour-mapped image.
  std::vector<uint8_t> map;
  // A map is read even when the image does not use it, because at has to move past it to reach the
  // pixels.
  if (mapType == 1) {
    if (first + length + 1 > 16383) return kTgaMapSize;
    const int eb = bytesOf(entryBits);
    if (!eb) return kTgaPixelSize;
    // Checked once for the whole map, so the loop below can read entries without a test of its
    // own. The subtraction brings the shared codes into this reader's small range: 25609 becomes
    // 9.
    if (at + size_t(length) * size_t(eb) > b.size()) return kGfxBadStructure - 25600;
    // Entries below first stay black, so an index from the file can address the map directly.
    map.assign(size_t(first + length) * 3, 0);
    for (int i = 0; i < length; i++, at += size_t(eb)) tgaColour(&b[at], entryBits, &map[size_t(first + i) * 3]);
  }
  if (width < 1 || height < 1) return kGfxBadStructure - 25600;
  // A run packet of two bytes gives at most 128 pixels of three bytes each.
  if (!gfxInputHolds(width, height, 24, int64_t(b.size() - std::min(at, b.size())), 192))
    return kGfxNoMemory - 25600;
  st->xRes = st->yRes = 75;
  st->imgWidth = width;
  st->imgHeight = height;
  thing* t = CvtMakeThing(ge, st, 24);
  ImageData* im = imageData(t);
  if (!im) return kGfxNoMemory - 25600;
  TgaPixels px{b, at, bytesOf(pixelBits), type >= 9};
  int read = 0;
  bool more = true;
  for (int i = 0; i < height && more; i++) {
    // From here r is the destination row, hiding the byte reader, and i is the row's position in
    // the file. For a height of 6, two-way interleave sends rows 0 to 5 to 0, 2, 4, 1, 3, 5;
    // four-way at a height of 8 gives 0, 4, 1, 5, 2, 6, 3, 7.
    int r = i;
    if (interleave == 1) r = 2 * i < height ? 2 * i : 2 * (i - height / 2) + 1;
    else if (interleave == 2)
      r = 4 * i < height ? 4 * i
          : 2 * i < height ? 4 * (i - height / 4) + 1
          : 4 * i < 3 * height ? 4 * (i - height / 2) + 2
                               : 4 * (i - height / 2 - height / 4) + 3;
    // Without the top bit the rows count from the bottom, so the flip follows the interleave: row
    // 0 of 6 lands on 5.
    if (!top) r = height - r - 1;
    // The pointer below needs a row inside the image; a result outside it falls back to the file
    // position.
    if (r < 0 || r >= height) r = i;
    uint8_t* row = im->pixels + size_t(r) * size_t(im->rowBytes);
    for (int x = 0; x < width; x++) {
      uint8_t p[4];
      if (!px.TgaGetPixel(p)) {
        more = false;
        break;
      }
      if (mapped) {
        const size_t e = size_t(p[0]) * 3;
        // An index beyond the map takes its first entry.
        static const uint8_t kNone[3] = {};
        // The last choice, black, is for a map with no entries at all.
        std::memcpy(row + 3 * x, e + 3 <= map.size() ? &map[e] : map.size() >= 3 ? map.data() : kNone, 3);
      } else {
        tgaColour(p, pixelBits, row + 3 * x);
      }
    }
    // A row broken off by the end of the data keeps its pixels but is not counted.
    if (more) read++;
  }
  if (read < height) gfxWarnShortRows(in, read, height);
  return gfxKeepOrReduce(ge, in, t, fullColour) ? 0 : kGfxNoMemory - 25600;
}

namespace {

constexpr int kGemShort = 8, kGemVersion = 29, kGemEnd = 10;

}  // namespace

int imgRead(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  std::vector<uint8_t> b;
  if (!gfxReadInput(ge, in, &b)) {
    std::fprintf(stderr, "Error: %s unable to open \n", in->fileName);
    return kNotOpened;
  }
  if (b.size() < 16) {
    std::fprintf(stderr, "Error: %s File Read error \n", in->fileName);
    return kGemShort;
  }
  // Words are big-endian; a version read as 0x100 in the other order says so.
  int w[8];
  KvByteReader r(b.data(), b.size());
  for (int& v : w) v = r.le16();
  // File bytes 00 01 read little-endian give 0x100, so all eight words are swapped: a header
  // length stored as 00 08 goes from 0x800 to 8.
  if (w[0] == 0x100)
    for (int& v : w) v = (v >> 8) | ((v & 0xFF) << 8);
  const int version = w[0], hlen = w[1], planes = w[2], patlen = w[3], width = w[6], height = w[7];
  if (st->verbose)
    std::printf("version\t\t%d\nhlen\t\t%d\nplanes\t\t%d\npatlen\t\t%d\npxlen\t\t%d\npxht\t\t%d\nwidth\t\t%d\nheight\t\t%d\n",
                version, hlen, planes, patlen, w[4], w[5], width, height);
  if (version != 1) return kGemVersion;
  // The header length counts 16-bit words, so the eight words read above need at least 8, which is
  // 16 bytes.
  const size_t dataAt = size_t(hlen) * 2;
  if (dataAt < 16 || dataAt > b.size()) {
    std::fprintf(stderr, "Error: Unable to read header in %s \n", in->fileName);
    return kGfxShortRead;
  }
  // Only single-plane images are read.
  if (planes != 1 || width < 1 || height < 1) return kGfxBadStructure;
  st->xRes = st->yRes = 75;
  st->imgWidth = width;
  st->imgHeight = height;
  thing* t = CvtMakeThing(ge, st, 1);
  ImageData* im = imageData(t);
  if (!im) return kGfxNoMemory;
  in->depth = 1;
  const size_t rowBytes = size_t(width + 7) / 8;
  std::vector<uint8_t> line(rowBytes);
  size_t at = dataAt;
  // Reads one data byte, or answers false at the end, which the callers turn into kGemEnd even if
  // earlier lines are already in the image.
  auto next = [&](int* v) {
    if (at >= b.size()) return false;
    *v = b[at++];
    return true;
  };
  // Bytes past the end of the line are cut there.
  int y = 0;
  while (y < height) {
    // A repeat count holds for one decoded line only, so it starts again at 1.
    int repeat = 1;
    size_t x = 0;
    while (x < rowBytes) {
      int c, n;
      if (!next(&c)) return kGemEnd;
      if (c == 0) {
        if (!next(&n)) return kGemEnd;
        if (n == 0) {
          int skip;
          // The first of these bytes is consumed without being checked; the second says how many
          // rows the line now being decoded fills.
          if (!next(&skip) || !next(&repeat)) return kGemEnd;
          if (st->verbose) std::printf("Repcount of %d\n", repeat);
        } else {
          if (st->verbose) std::printf("Pattern run of %d repetitions\n", n);
          // The pattern is stored once and replayed n times, so the bounds test covers a single
          // copy and at advances by patlen once, after the replay.
          if (at + size_t(patlen) > b.size()) return kGemEnd;
          for (int r = 0; r < n; r++)
            for (int i = 0; i < patlen; i++)
              if (x < rowBytes) line[x++] = b[at + size_t(i)];
          at += size_t(patlen);
        }
      } else if (c == 0x80) {
        if (!next(&n)) return kGemEnd;
        if (st->verbose) std::printf("Bit string of %d bytes\n", n);
        for (int i = 0; i < n; i++) {
          int v;
          if (!next(&v)) return kGemEnd;
          if (x < rowBytes) line[x++] = uint8_t(v);
        }
      } else {
        if (st->verbose) std::printf("Solid run of %d bytes %s\n", c & 0x7F, c & 0x80 ? "on" : "off");
        // The top bit is the colour and the low seven the length: 0x85 stores five bytes of 0xFF,
        // 0x05 five of zero.
        for (int i = 0; i < (c & 0x7F) && x < rowBytes; i++) line[x++] = c & 0x80 ? 0xFF : 0;
      }
    }
    // A count of 0 still writes the line once, so y advances each time round; a count passing the
    // last row is cut there.
    for (int r = 0; r < std::max(repeat, 1) && y < height; r++, y++) {
      std::memcpy(im->pixels + size_t(y) * size_t(im->rowBytes), line.data(), rowBytes);
      if (st->verbose) std::printf("Wrote out line %d\n", y);
    }
  }
  return 0;
}
