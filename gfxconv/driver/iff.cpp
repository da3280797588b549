// The IFF interleaved bitmap reader: a bitmap header, an optional colour map and
// viewport mode, and the rows of bit planes, plain or ByteRun1 coded.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cvtimage.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "kvbytes.h"

namespace {

constexpr int kIffNotOpened = 6, kIffNotIlbm = 25, kIffBadRow = 1, kIffNoMemory = 9, kIffNoHeader = 26,
              kIffNoBody = 27, kIffPlanes = 28, kIffCompression = kGfxUnsupported;


}  // namespace

int iffRead(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  // A 24-bit output asks for full colour (else the picture is reduced to 8 bits).
  const bool fullColour = st->imgDepth == 24;
  std::vector<uint8_t> b;
  if (!gfxReadInput(ge, in, &b)) return kIffNotOpened;
  KvByteReader r(b.data(), b.size());
  if (r.remaining() < 12 || std::memcmp(r.bytes(4), "FORM", 4) != 0) return kIffNotIlbm;
  const uint64_t formEnd = std::min<uint64_t>(uint64_t(r.be32()) + 8, b.size());
  if (std::memcmp(r.bytes(4), "ILBM", 4) != 0) return kIffNotIlbm;
  int width = 0, height = 0, planes = 0, masking = 0, compression = 0, xAspect = 0, yAspect = 0;
  uint32_t mode = 0;
  std::vector<uint8_t> cmap;
  const uint8_t* body = nullptr;
  size_t bodySize = 0;
  // Chunks until the body; a chunk cut off by the end of the file ends the walk.
  for (uint64_t at = 12; at + 8 <= formEnd && !body;) {
    r.seek(at);
    const uint8_t* c = r.bytes(4);
    const uint32_t size = r.be32();
    if (size > r.remaining()) {
      if (std::memcmp(c, "BODY", 4) == 0) return 8;
      return kIffBadRow;
    }
    r.pushLimit(size);
    if (std::memcmp(c, "BMHD", 4) == 0 && size >= 20) {
      width = r.be16(), height = r.be16();
      r.skip(4);
      planes = r.u8(), masking = r.u8(), compression = r.u8();
      r.skip(3);
      xAspect = r.u8(), yAspect = r.u8();
    } else if (std::memcmp(c, "CMAP", 4) == 0) {
      const uint8_t* entries = r.bytes(size / 3 * 3);
      cmap.assign(entries, entries + size / 3 * 3);
    } else if (std::memcmp(c, "CAMG", 4) == 0 && size >= 4) {
      mode = r.be32();
    } else if (std::memcmp(c, "BODY", 4) == 0) {
      body = r.bytes(size);
      bodySize = size_t(size);
    }
    r.popLimit();
    at += 8 + uint64_t(size) + (size & 1);
  }
  if (width == 0) {
    std::fprintf(stderr, "Error: %s has no bitmap header \n", in->fileName);
    return kIffNoHeader;
  }
  if (!body) {
    std::fprintf(stderr, "Error: %s has no pixel data \n", in->fileName);
    return kIffNoBody;
  }
  if (xAspect != yAspect) std::fprintf(stderr, "Warning: %s has non-square pixels\n", in->fileName);
  const bool ham = mode & 0x800;
  // Indices of more than ten planes are not held.
  if (planes < 1 || planes > 10 || (ham && planes < 3)) {
    std::fprintf(stderr, "Error: %s has large number of planes \n", in->fileName);
    return kIffPlanes;
  }
  int colours = int(cmap.size() / 3);
  if (mode & 0x80) {
    for (int i = 0; i < colours; i++)
      for (int k = 0; k < 3; k++) cmap.push_back(uint8_t(cmap[size_t(3 * i + k)] / 2));
    colours *= 2;
  }
  const int hamBits = ham ? planes - 2 : 0, hamMask = (1 << hamBits) - 1, greyMax = (1 << planes) - 1;
  if (compression != 0 && compression != 1) {
    std::fprintf(stderr, "Error: %s has an unknown compression \n", in->fileName);
    return kIffCompression;
  }
  if (!gfxImageFits(width, height, 24)) return kIffNoMemory;
  st->xRes = st->yRes = 75;
  st->imgWidth = width;
  st->imgHeight = height;
  thing* t = CvtMakeThing(ge, st, 24);
  auto* im = t ? static_cast<ImageData*>(t->data) : nullptr;
  if (!im) return kIffNoMemory;
  const size_t planeRow = size_t((width + 15) / 8) & ~size_t(1);
  const int rowPlanes = planes + (masking == 1 ? 1 : 0);
  std::vector<uint8_t> row(planeRow);
  std::vector<uint16_t> index(static_cast<size_t>(width));
  size_t at = 0;
  int status = 0;
  for (int y = 0; y < height && !status; y++) {
    std::fill(index.begin(), index.end(), 0);
    for (int p = 0; p < rowPlanes && !status; p++) {
      if (compression == 0) {
        if (at + planeRow > bodySize) status = 8;
        else std::memcpy(row.data(), body + at, planeRow), at += planeRow;
      } else {
        // ByteRun1: c < 0x80 copies c + 1 bytes, 0x80 is nothing, others repeat 257 - c times.
        size_t x = 0;
        while (x < planeRow && !status) {
          if (at >= bodySize) {
            status = kIffBadRow;
            break;
          }
          const int c = body[at++];
          if (c < 0x80) {
            if (at + size_t(c) + 1 > bodySize || x + size_t(c) + 1 > planeRow) status = kIffBadRow;
            else std::memcpy(&row[x], body + at, size_t(c) + 1), at += size_t(c) + 1, x += size_t(c) + 1;
          } else if (c > 0x80) {
            const size_t n = size_t(257 - c);
            if (at >= bodySize || x + n > planeRow) status = kIffBadRow;
            else std::memset(&row[x], body[at++], n), x += n;
          }
        }
      }
      if (p >= planes || status) continue;
      for (int x = 0; x < width; x++)
        if (row[size_t(x) / 8] & (0x80 >> (x % 8))) index[size_t(x)] = uint16_t(index[size_t(x)] | (1 << p));
    }
    uint8_t* dst = im->pixels + size_t(y) * size_t(im->rowBytes);
    uint8_t held[3] = {0, 0, 0};
    for (int x = 0; x < width; x++) {
      const int v = index[size_t(x)];
      uint8_t* px = dst + 3 * x;
      if (ham) {
        const int kind = v >> hamBits, low = v & hamMask;
        // Colours are of eight bits, the colour map's as they are; a value that
        // modifies gives the high hamBits bits of its component and the low bits
        // stay, as the display and the peers make it (kept as hamBits-bit values,
        // the picture went nearly black).
        if (kind == 0) {
          if (low < colours) std::memcpy(held, &cmap[size_t(3 * low)], 3);
          else held[0] = held[1] = held[2] = uint8_t(low * 255 / hamMask);
        } else {
          uint8_t& c = held[kind == 1 ? 2 : kind == 2 ? 0 : 1];
          c = uint8_t(low << (8 - hamBits) | (c & ((1 << (8 - hamBits)) - 1)));
        }
        std::memcpy(px, held, 3);
      } else if (colours > 0) {
        // An index beyond the map takes its first entry.
        std::memcpy(px, &cmap[size_t(3 * (v < colours ? v : 0))], 3);
      } else {
        // Without a map the indices are greys from black to white.
        px[0] = px[1] = px[2] = uint8_t(v * 255 / greyMax);
      }
    }
  }
  if (status) return status;
  return gfxKeepOrReduce(ge, in, t, fullColour) ? 0 : kIffNoMemory;
}
