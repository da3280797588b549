// Reading a picture into colour-map indices or bits. Colours are taken exactly while
// the picture has at most 256 of them (so an RGB value survives the map); a picture
// with more is mapped onto a 3-3-2 cube of 256 colours.
#include "kvimtoximage.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "kvrasterfile.h"

namespace {

constexpr int kNoFile = kKvRasterNoFile, kUnreadable = kKvRasterUnreadable;
// This is 67108864 pixels, so 8192 x 8192 just passes; as RGBA that is 256 MiB.
constexpr int64_t kMaxPixels = int64_t(1) << 26;

// Bytes for a row of bits, rounded up to an even count: 9 bits take 2 bytes, 17 bits take 4.
int evenBytes(int bits) {
  const int b = (bits + 7) / 8;
  return b + (b & 1);
}

// Each ink is the complement of its light and k stays 0: pure red becomes c 0, m 255, y 255.
KvImageColour fromRgb(int r, int g, int b) {
  return {uint8_t(255 - r), uint8_t(255 - g), uint8_t(255 - b), 0, false};
}

// RGBA samples (alpha 255 opaque) to indices, map and mask.
void fromRgba(const std::vector<uint8_t>& rgba, int w, int h, bool hasAlpha, KvImage* out) {
  out->width = w, out->height = h, out->depth = 8;
  out->rowBytes = w + (w & 1);
  out->pixels.assign(size_t(out->rowBytes) * size_t(h), 0);
  std::map<uint32_t, int> index;
  bool overflow = false;
  // Pixels to be masked out take no map entry; the 257th distinct colour among the others ends the
  // count.
  for (size_t i = 0; i + 3 < rgba.size() && !overflow; i += 4) {
    if (hasAlpha && rgba[i + 3] < 128) continue;
    const uint32_t key = uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2];
    if (index.count(key)) continue;
    if (index.size() == 256) overflow = true;
    else index.emplace(key, int(index.size()));
  }
  out->map.clear();
  if (overflow) {
    // v is read as rrrgggbb, the same bit layout the pixel loop packs below; the two must agree.
    for (int v = 0; v < 256; v++) out->map.push_back(fromRgb((v >> 5) * 255 / 7, ((v >> 2) & 7) * 255 / 7, (v & 3) * 255 / 3));
  } else {
    // A wholly transparent picture has no colours, so one white entry is kept for index 0, which
    // its pixels hold.
    out->map.resize(std::max<size_t>(index.size(), 1), fromRgb(255, 255, 255));
    for (const auto& [key, i] : index) out->map[size_t(i)] = fromRgb(int(key >> 16), int((key >> 8) & 255), int(key & 255));
  }
  if (hasAlpha) {
    out->maskRowBytes = evenBytes(w);
    out->mask.assign(size_t(out->maskRowBytes) * size_t(h), 0);
  }
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      if (hasAlpha && p[3] < 128) continue;
      const uint32_t key = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      // In the cube, orange (255, 128, 0) packs to 7 << 5 | 4 << 2 | 0 = 240.
      const int v = overflow ? ((p[0] >> 5) << 5) | ((p[1] >> 5) << 2) | (p[2] >> 6) : index[key];
      out->pixels[size_t(y) * size_t(out->rowBytes) + size_t(x)] = uint8_t(v);
      if (hasAlpha) out->mask[size_t(y) * size_t(out->maskRowBytes) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
}

int readPbm(FILE* f, bool plain, KvImage* out) {
  int w = 0, h = 0;
  auto skip = [&] {
    int c;
    while ((c = std::fgetc(f)) != EOF) {
      if (c == '#') {
        while ((c = std::fgetc(f)) != EOF && c != '\n') {}
      } else if (!std::isspace(c)) {
        std::ungetc(c, f);
        return;
      }
    }
  };
  skip();
  if (std::fscanf(f, "%d", &w) != 1) return kUnreadable;
  skip();
  if (std::fscanf(f, "%d", &h) != 1) return kUnreadable;
  if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxPixels) return kUnreadable;
  // Just one byte is taken after the height: in the packed form the pixels begin right behind it.
  std::fgetc(f);
  out->width = w, out->height = h, out->depth = 1;
  out->rowBytes = evenBytes(w);
  out->pixels.assign(size_t(out->rowBytes) * size_t(h), 0);
  // Rows in the file are not padded to even: at width 17 it holds 3 bytes where the row has 4, the
  // last staying 0.
  const size_t fileRow = size_t(w + 7) / 8;
  for (int y = 0; y < h; y++) {
    uint8_t* row = &out->pixels[size_t(y) * size_t(out->rowBytes)];
    if (!plain) {
      if (std::fread(row, 1, fileRow, f) != fileRow) return kUnreadable;
      // Clears the unused low bits: width 10 leaves 2 pixels in the last byte, so the mask is
      // 0xC0.
      if (w % 8) row[fileRow - 1] &= uint8_t(0xFF << (8 - w % 8));
      continue;
    }
    for (int x = 0; x < w; x++) {
      int c;
      // Digits may stand without spaces between them, so they are read as characters, not numbers.
      do c = std::fgetc(f);
      while (c != EOF && c != '0' && c != '1');
      if (c == EOF) return kUnreadable;
      if (c == '1') row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
  }
  return 0;
}

int readPng(FILE* f, KvImage* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return kUnreadable;
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> rgba;
  std::vector<png_bytep> rows;
  // libpng reports an error by jumping back here, so this branch also ends a failure in the calls
  // below.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return kUnreadable;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (w == 0 || h == 0 || int64_t(w) * int64_t(h) > kMaxPixels) {
    png_destroy_read_struct(&png, &info, nullptr);
    return kUnreadable;
  }
  const int type = png_get_color_type(png, info);
  const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  // These bring palette, grey and 16-bit pictures to 4 bytes a pixel, as the rows are sized; they
  // must be set before png_read_update_info.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  rgba.resize(size_t(w) * size_t(h) * 4);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; y++) rows[y] = &rgba[size_t(y) * size_t(w) * 4];
  png_read_image(png, rows.data());
  png_uint_32 rx = 0, ry = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER) {
    // Pels a metre to pels an inch: 2835 * 254 / 10000 gives 72.
    out->info[0] = int32_t(rx * 254 / 10000), out->info[1] = int32_t(ry * 254 / 10000);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  fromRgba(rgba, int(w), int(h), alpha, out);
  return 0;
}

}  // namespace

int KvIMtoXImage(const char* path, KvImage* out) {
  *out = KvImage{};
  if (!path) return kNoFile;
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path, "rb"), std::fclose);
  if (!f) return kNoFile;
  unsigned char head[8] = {};
  const size_t n = std::fread(head, 1, sizeof head, f.get());
  if (n >= 2 && head[0] == 'P' && (head[1] == '4' || head[1] == '1')) {
    std::fseek(f.get(), 2, SEEK_SET);
    const int code = readPbm(f.get(), head[1] == '1', out);
    // A failed reader may have set sizes already, so the caller gets an empty picture.
    if (code) *out = KvImage{};
    return code;
  }
  if (n == 8 && png_sig_cmp(head, 0, 8) == 0) {
    std::rewind(f.get());
    const int code = readPng(f.get(), out);
    if (code) *out = KvImage{};
    return code;
  }
  // The raster reader takes the path, not the stream, so the file is closed first.
  f.reset();
  KvRaster raster;
  if (const int code = KvReadRasterFile(path, &raster)) return code;
  // Filling with 255 makes the alpha bytes opaque; the copy below writes the other three.
  std::vector<uint8_t> rgba(size_t(raster.width) * size_t(raster.height) * 4, 255);
  for (size_t i = 0, j = 0; i + 2 < raster.rgb.size(); i += 3, j += 4) std::memcpy(&rgba[j], &raster.rgb[i], 3);
  fromRgba(rgba, raster.width, raster.height, false, out);
  return 0;
}
