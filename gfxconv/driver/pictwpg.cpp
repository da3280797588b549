// The PICT and WordPerfect graphics writers: the page as one picture (the drawing
// scan-converted, as for the other picture formats) of one byte a pixel with its
// colour table, in a version-2 PICT (a PackBitsRect) and in a WordPerfect 5.1
// graphics file (a palette and a bitmap record).
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "cvtutl2.h"
#include "gedoc.h"
#include "gfxconv.h"

namespace {

// The picture as rows of one byte a pixel and its colours: an 8-bit image's map, a
// 1-bit image's white and black (a set bit is black).
struct Indexed {
  int width = 0, height = 0;
  std::vector<uint8_t> rows;  // width bytes a row
  std::vector<std::array<uint8_t, 3>> colours;
};

bool indexedOf(GE* ge, GfxState* out, Indexed* p) {
  const ImageData* im = gfxLastImage(ge, out);
  if (!im || (im->depth != 1 && im->depth != 8) || im->width < 1 || im->height < 1) return false;
  p->width = im->width, p->height = im->height;
  p->rows.resize(size_t(im->width) * size_t(im->height));
  for (int y = 0; y < im->height; y++) {
    const uint8_t* src = im->pixels + size_t(y) * size_t(im->rowBytes);
    uint8_t* dst = &p->rows[size_t(y) * size_t(im->width)];
    for (int x = 0; x < im->width; x++) dst[x] = im->depth == 8 ? src[x] : uint8_t((src[x / 8] >> (7 - x % 8)) & 1);
  }
  if (im->depth == 1) {
    p->colours = {{255, 255, 255}, {0, 0, 0}};
    return true;
  }
  p->colours.resize(256);
  for (int i = 0; i < 256; i++) {
    int rgb[3];
    gfxColourOf(ge, im, i, rgb);
    p->colours[size_t(i)] = {uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2])};
  }
  return true;
}

void be16(std::vector<uint8_t>& v, int x) {
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x));
}
void be32(std::vector<uint8_t>& v, uint32_t x) {
  be16(v, int(x >> 16));
  be16(v, int(x & 0xFFFF));
}
void le16(std::vector<uint8_t>& v, int x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}

// A row of bytes in runs: a repeat of three or more bytes as (repeat, byte), the rest
// as (literal, bytes), each at most max long; the codes are the format's.
template <typename Repeat, typename Literal>
void runsOf(const uint8_t* p, int n, int max, Repeat repeat, Literal literal) {
  int i = 0, start = 0;
  while (i < n) {
    int run = 1;
    while (i + run < n && run < max && p[i + run] == p[i]) run++;
    if (run < 3) {
      i += run;
      continue;
    }
    for (int k = start; k < i; k += max) literal(p + k, std::min(max, i - k));
    repeat(p[i], run);
    i += run;
    start = i;
  }
  for (int k = start; k < n; k += max) literal(p + k, std::min(max, n - k));
}

// PackBits: n - 1 before n literal bytes, 1 - n before a byte repeated n times.
std::vector<uint8_t> packBits(const uint8_t* p, int n) {
  std::vector<uint8_t> out;
  runsOf(
      p, n, 128, [&](uint8_t b, int count) { out.push_back(uint8_t(1 - count)), out.push_back(b); },
      [&](const uint8_t* q, int count) {
        out.push_back(uint8_t(count - 1));
        out.insert(out.end(), q, q + count);
      });
  return out;
}

void rect(std::vector<uint8_t>& v, int height, int width) {
  for (int x : {0, 0, height, width}) be16(v, x);
}

}  // namespace

int pictWrite(GE* ge, GfxState* out) {
  Indexed p;
  if (!indexedOf(ge, out, &p)) return 1;
  // Beyond the 16-bit coordinates of a PICT no picture is written.
  if (p.width > 32767 || p.height > 32767) return 1;
  std::vector<uint8_t> f(512, 0);
  be16(f, 0);  // the 16-bit size, which version 2 does not use
  rect(f, p.height, p.width);
  for (int op : {0x0011, 0x02FF, 0x0C00, 0xFFFE, 0}) be16(f, op);
  be32(f, 0x00480000), be32(f, 0x00480000);  // 72 dots an inch
  rect(f, p.height, p.width);
  be32(f, 0);
  be16(f, 0x001E);
  be16(f, 0x0001), be16(f, 10), rect(f, p.height, p.width);
  // The pixels: a PixMap of 8 bits, its colour table, source and destination, copy.
  const int rowBytes = (p.width + 1) & ~1;
  be16(f, 0x0098);
  be16(f, 0x8000 | rowBytes);
  rect(f, p.height, p.width);
  be16(f, 0), be16(f, 0), be32(f, 0);
  be32(f, 0x00480000), be32(f, 0x00480000);
  for (int v : {0, 8, 1, 8}) be16(f, v);
  be32(f, 0), be32(f, 0), be32(f, 0);
  be32(f, 0), be16(f, 0), be16(f, int(p.colours.size()) - 1);
  for (size_t i = 0; i < p.colours.size(); i++) {
    be16(f, int(i));
    for (uint8_t c : p.colours[i]) be16(f, c * 257);
  }
  rect(f, p.height, p.width);
  rect(f, p.height, p.width);
  be16(f, 0);
  std::vector<uint8_t> row(size_t(rowBytes), 0);
  for (int y = 0; y < p.height; y++) {
    std::copy_n(&p.rows[size_t(y) * size_t(p.width)], p.width, row.begin());
    if (rowBytes < 8) {
      f.insert(f.end(), row.begin(), row.end());
      continue;
    }
    const std::vector<uint8_t> packed = packBits(row.data(), rowBytes);
    if (rowBytes > 250) be16(f, int(packed.size()));
    else f.push_back(uint8_t(packed.size()));
    f.insert(f.end(), packed.begin(), packed.end());
  }
  if (f.size() % 2) f.push_back(0);
  be16(f, 0x00FF);
  return gfxWriteAll(ge, out, f, nullptr, 0) ? 0 : 1;
}

namespace {

// A record: its type, its length (one byte; 255 and 16 bits; or 255 and 31 bits in
// two halves, the high one marked) and its data.
void wpgRecord(std::vector<uint8_t>& f, int type, const std::vector<uint8_t>& data) {
  f.push_back(uint8_t(type));
  const size_t n = data.size();
  if (n < 255) {
    f.push_back(uint8_t(n));
  } else if (n < 0x8000) {
    f.push_back(255);
    le16(f, int(n));
  } else {
    f.push_back(255);
    le16(f, int(0x8000 | (n >> 16)));
    le16(f, int(n & 0xFFFF));
  }
  f.insert(f.end(), data.begin(), data.end());
}

}  // namespace

int wpgWrite(GE* ge, GfxState* out) {
  Indexed p;
  if (!indexedOf(ge, out, &p)) return 1;
  if (p.width > 32767 || p.height > 32767) return 1;
  const thing* t = out->cvt.curPart;
  // The picture's size in 1200ths of an inch, from its extent in thousandths.
  const auto size = [](int64_t mils) { return int(std::clamp<int64_t>(mils * 6 / 5, 1, 65535)); };
  std::vector<uint8_t> f = {0xFF, 'W', 'P', 'C', 16, 0, 0, 0, 1, 22, 1, 0, 0, 0, 0, 0};
  std::vector<uint8_t> d = {1, 0};
  le16(d, size(int64_t(t->extent.right) - t->extent.left));
  le16(d, size(int64_t(t->extent.bottom) - t->extent.top));
  wpgRecord(f, 0x0F, d);
  d.clear();
  le16(d, 0), le16(d, int(p.colours.size()));
  for (const auto& c : p.colours) d.insert(d.end(), c.begin(), c.end());
  wpgRecord(f, 0x0E, d);
  d.clear();
  for (int v : {p.width, p.height, 8, 75, 75}) le16(d, v);
  // Runs of at most 127: the high bit of a code marks a repeat.
  for (int y = 0; y < p.height; y++)
    runsOf(
        &p.rows[size_t(y) * size_t(p.width)], p.width, 127,
        [&](uint8_t b, int count) { d.push_back(uint8_t(0x80 | count)), d.push_back(b); },
        [&](const uint8_t* q, int count) {
          d.push_back(uint8_t(count));
          d.insert(d.end(), q, q + count);
        });
  wpgRecord(f, 0x0B, d);
  wpgRecord(f, 0x10, {});
  return gfxWriteAll(ge, out, f, nullptr, 0) ? 0 : 1;
}
