// The TIFF reader (both byte orders; uncompressed, PackBits and LZW strips; bilevel,
// grey, palette and RGB images; one page per directory) and the writer of one
// uncompressed single-strip image.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstream.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "fax.h"
#include "kvbytes.h"
#include "lzwdecode.h"

namespace {

constexpr int kTifBadOrder = 25679, kTifBadMagic = 25680, kTifBadDirectory = 25681,
              kTifBadCompression = kGfxUnsupported;

ImageData* imageData(thing* t) { return t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr; }

// The file in memory, its values read in its byte order through the bounded
// reader: a read past the end throws KvByteError, except the Or forms, which give
// 0 for a value the file leaves out.
struct TifFile {
  std::vector<uint8_t> bytes;
  KvByteReader r{nullptr, 0};
  bool little = false;

  bool holds(uint64_t at, uint64_t n) const { return r.fits(size_t(at), size_t(n)); }
  uint32_t shortAt(uint64_t at) const { return little ? r.le16At(size_t(at)) : r.be16At(size_t(at)); }
  uint32_t longAt(uint64_t at) const { return little ? r.le32At(size_t(at)) : r.be32At(size_t(at)); }
  uint32_t shortAtOr(uint64_t at) const { return little ? r.le16AtOr(size_t(at), 0) : r.be16AtOr(size_t(at), 0); }
  uint32_t longAtOr(uint64_t at) const { return little ? r.le32AtOr(size_t(at), 0) : r.be32AtOr(size_t(at), 0); }
  // A resolution outside the file reads as 0, which takes the default.
  double rationalAtOr(uint64_t at) const {
    const uint32_t n = longAtOr(at), d = longAtOr(at + 4);
    return d ? double(n) / d : 0.0;
  }
};

struct TifEntry {
  uint16_t tag, type;
  uint32_t count, value;
  uint64_t valueAt;  // where the value field stands in the file
};

struct TifDirectory {
  std::vector<TifEntry> entries;
  uint32_t width = 0, length = 0, bitsPerPixel = 0, bytesPerRow = 0;
  uint32_t bitsPerSample = 1, compression = 1, photometric = 0, fillOrder = 1;
  std::vector<uint32_t> stripOffsets, stripByteCounts, colormap;
  uint32_t colormapMax = 0;
  uint32_t samplesPerPixel = 1, rowsPerStrip = 0, planar = 1, predictor = 1;
  // The meaning of a fourth sample of RGB (ExtraSamples): 1 alpha already
  // multiplied into the colour, 2 alpha on its own, 0 unspecified.
  uint32_t extraSample = 0;
  // RGB with a fourth sample of transparency, read into a 24-bit picture.
  bool alpha = false;
  // What the reader does not take, named in the refusal.
  std::string unsupported;
  uint32_t subfileType = 0, thresholding = 1, orientation = 1, minSample = 0, maxSample = 0;
  uint32_t greyResponseUnit = 0, group3Options = 0, resolutionUnit = 0;
  bool tiled = false;  // TileWidth or TileOffsets: the picture is in tiles, not strips
  double xRes = 75.0, yRes = 75.0;
  std::string maker;
  uint32_t next = 0;
};

// The values of an entry: one in its value field, more at its offset, as SHORT or
// LONG by its type. A count the file cannot hold is refused.
bool tif_read_array(TifFile& f, const TifEntry& e, std::vector<uint32_t>* out) {
  const uint32_t size = e.type == 3 ? 2 : 4;
  if (e.count == 0 || uint64_t(e.count) * size > f.r.size()) return false;
  const uint64_t at = uint64_t(e.count) * size <= 4 ? e.valueAt : e.value;
  if (!f.holds(at, uint64_t(e.count) * size)) return false;
  out->resize(e.count);
  for (uint32_t i = 0; i < e.count; i++)
    (*out)[i] = size == 2 ? f.shortAt(at + 2 * uint64_t(i)) : f.longAt(at + 4 * uint64_t(i));
  return true;
}

// 0, or 25608 when the directory lies outside the file.
int tif_read_ifd(TifFile& f, uint64_t at, TifDirectory* d) {
  try {
    const uint32_t n = f.shortAt(at);
    if (!f.holds(at + 2, uint64_t(n) * 12 + 4)) return kGfxShortRead;
    d->entries.resize(n);
    for (uint32_t i = 0; i < n; i++) {
      const uint64_t e = at + 2 + 12 * uint64_t(i);
      TifEntry& t = d->entries[i];
      t.tag = uint16_t(f.shortAt(e));
      t.type = uint16_t(f.shortAt(e + 2));
      t.count = f.longAt(e + 4);
      t.valueAt = e + 8;
      t.value = t.type == 3 && t.count == 1 ? f.shortAt(e + 8) : f.longAt(e + 8);
    }
    d->next = f.longAt(at + 2 + 12 * uint64_t(n));
  } catch (const KvByteError&) {
    return kGfxShortRead;
  }
  return 0;
}

int tif_parse_tags(TifFile& f, TifDirectory* d) {
  for (const TifEntry& e : d->entries) {
    switch (e.tag) {
      case 256: d->width = e.value; break;
      case 257: d->length = e.value; break;
      // Samples' sizes outside the file read as 0, which the checks refuse.
      case 258: d->bitsPerSample = e.count > 1 ? f.shortAtOr(e.count * 2 <= 4 ? e.valueAt : e.value) : e.value; break;
      case 254:
      case 255: d->subfileType = e.value; break;
      case 259: d->compression = e.value; break;
      case 263: d->thresholding = e.value; break;
      case 274: d->orientation = e.value; break;
      case 280: d->minSample = e.value; break;
      case 281: d->maxSample = e.value; break;
      case 290: {
        // Kept as the unit it names: 10 to the power of the value.
        uint32_t unit = 1;
        for (uint32_t i = 0; i < e.value && i < 9; i++) unit *= 10;
        d->greyResponseUnit = unit;
        break;
      }
      case 292: d->group3Options = e.value; break;
      case 322:
      case 324: d->tiled = true; break;
      case 296: d->resolutionUnit = e.value; break;
      case 262: d->photometric = e.value; break;
      case 266: d->fillOrder = e.value; break;
      case 273:
        if (!tif_read_array(f, e, &d->stripOffsets)) return kGfxBadStructure;
        break;
      case 277: d->samplesPerPixel = e.value; break;
      case 278: d->rowsPerStrip = e.value; break;
      case 279:
        if (!tif_read_array(f, e, &d->stripByteCounts)) return kGfxBadStructure;
        break;
      case 282: d->xRes = f.rationalAtOr(e.value); break;
      case 283: d->yRes = f.rationalAtOr(e.value); break;
      case 284: d->planar = e.value; break;
      case 317: d->predictor = e.value; break;
      case 338: d->extraSample = e.value; break;
      case 320:
        if (!tif_read_array(f, e, &d->colormap)) return kGfxBadStructure;
        for (uint32_t v : d->colormap) d->colormapMax = std::max(d->colormapMax, v);
        break;
      case 271:
        if (e.count > 4 && f.holds(e.value, e.count))
          d->maker.assign(reinterpret_cast<const char*>(f.r.bytesAt(e.value, e.count)), e.count);
        else if (e.count <= 4)
          d->maker.assign(reinterpret_cast<const char*>(f.r.bytesAt(e.valueAt, e.count)), e.count);
        break;
      default: break;
    }
  }
  return 0;
}

int tif_check_ifd(TifDirectory* d) {
  // 16-bit samples of grey or RGB pixels are read as 8-bit ones; a 16-bit index
  // has no colour in a map of 256.
  // Four samples of RGB are colour and transparency, as other writers write a
  // picture with alpha.
  d->alpha = d->samplesPerPixel == 4 && d->photometric == 2 && d->planar == 1 &&
             (d->bitsPerSample == 8 || d->bitsPerSample == 16);
  const bool wide = d->bitsPerSample == 16 && (d->samplesPerPixel == 1 || d->samplesPerPixel == 3 || d->alpha) &&
                    d->planar == 1 && d->photometric != 3 && d->colormap.empty();
  // What the reader does not take is named: a file of tiles has no strips, and a
  // two-dimensional Group 3 file holds codes the one-dimensional decoder cannot read.
  if (d->tiled && d->stripOffsets.empty()) {
    d->unsupported = "a picture in tiles";
    return kTifBadDirectory;
  }
  if (d->compression == 3 && (d->group3Options & 1)) {
    d->unsupported = "two-dimensional Group 3 coding (T4Options 1)";
    return kFaxBadCode;
  }
  if (d->stripOffsets.empty() || (d->planar == 2 && d->stripOffsets.size() < d->samplesPerPixel) ||
      d->samplesPerPixel == 2 ||
      (d->bitsPerSample != 1 && d->bitsPerSample != 2 && d->bitsPerSample != 4 && d->bitsPerSample != 8 && !wide))
    return kTifBadDirectory;
  const uint32_t c = d->compression;
  auto refuse = [&](const std::string& what) {
    d->unsupported = what;
    return kTifBadCompression;
  };
  if (!((c >= 1 && c <= 5) || c == 32773)) {
    const char* name = c == 6 || c == 7 ? " (JPEG)" : c == 8 || c == 32946 ? " (Deflate)" : "";
    return refuse("compression " + std::to_string(c) + name);
  }
  // The fax compressions code one bit a pixel.
  if (c >= 2 && c <= 4 && (d->bitsPerSample != 1 || d->samplesPerPixel != 1))
    return refuse("fax compression of " + std::to_string(d->bitsPerSample) + "-bit samples");
  // Four samples are four 1-bit planes (four of 4 bits are taken as such), read
  // uncompressed or PackBits.
  if (d->samplesPerPixel == 4 && d->bitsPerSample == 4) d->bitsPerSample = 1;
  if (d->samplesPerPixel == 4 && !d->alpha && (d->bitsPerSample != 1 || (c != 1 && c != 32773)))
    return refuse("four samples a pixel of this kind");
  if (d->samplesPerPixel != 1 && d->samplesPerPixel != 3 && d->samplesPerPixel != 4)
    return refuse(std::to_string(d->samplesPerPixel) + " samples a pixel");
  if (d->samplesPerPixel == 3 && d->planar != 1) return refuse("planar configuration " + std::to_string(d->planar));
  if (d->samplesPerPixel == 3 && d->bitsPerSample != 8 && !wide)
    return refuse(std::to_string(d->bitsPerSample) + "-bit colour samples");
  if (d->width < 1 || d->length < 1) return kTifBadDirectory;
  // The picture's pixels: a 16-bit sample becomes one byte.
  d->bitsPerPixel = d->alpha ? 24 : std::min<uint32_t>(d->bitsPerSample, 8) * d->samplesPerPixel;
  if (d->rowsPerStrip == 0 || d->rowsPerStrip > d->length) d->rowsPerStrip = d->length;
  d->bytesPerRow = uint32_t((uint64_t(d->bitsPerSample) * d->width * (d->planar == 1 ? d->samplesPerPixel : 1) + 7) / 8);
  // A resolution is a ratio of two 32-bit counts: one past what the picture's (an
  // int) holds is as good as none.
  const auto usable = [](double r) { return r >= 37 && r <= INT32_MAX; };
  if (!usable(d->xRes)) d->xRes = usable(d->yRes) ? d->yRes : 75;
  if (!usable(d->yRes)) d->yRes = d->xRes;
  if (!gfxImageFits(d->width, d->length, d->bitsPerPixel == 24 ? 24 : d->bitsPerPixel == 1 ? 1 : 8))
    return kGfxNoMemory;
  return 0;
}

void loadEntry(GE* ge, CvtState* st, ImageData* im, int i, int r, int g, int b, const char* name = nullptr) {
  char text[24];
  if (!name) std::snprintf(text, sizeof text, "Color%d", i);
  LoadRGBCmapEntry(ge, st, im->cmapNumber, 0, r, g, b, 0, name ? name : text);
}

void tif_make_colormap(GE* ge, CvtState* st, const TifDirectory& d, ImageData* im) {
  if (d.photometric == 3 || !d.colormap.empty()) {
    const size_t n = d.colormap.size() / 3;
    // A 16-bit map value's high byte is its 8-bit level: writers store a level as
    // level x 257 or as level x 256, and both come back whole (a rounded division
    // turns the second form's 255 into 254, a level short of the other readers).
    auto level = [&](uint32_t v) { return int(d.colormapMax > 255 ? (v >> 8) & 255 : v); };
    for (size_t i = 0; i < n && i < 256; i++)
      loadEntry(ge, st, im, int(i), level(d.colormap[i]), level(d.colormap[n + i]), level(d.colormap[2 * n + i]));
    return;
  }
  // The default colours go into the image's own map, the last (the call answers an
  // entry's index).
  if (d.photometric == 2 && d.bitsPerPixel == 8) {
    MakeVanillaCmap(ge, nullptr);
    return;
  }
  if (d.photometric == 2 && d.bitsPerPixel == 4) {
    static const struct {
      const char* name;
      uint8_t r, g, b;
    } kSixteen[16] = {{"Black", 0, 0, 0},          {"Blue", 0, 0, 127},         {"Green", 0, 127, 0},
                      {"Cyan", 0, 127, 127},       {"Red", 127, 0, 0},          {"Magenta", 127, 0, 127},
                      {"Brown", 127, 127, 0},      {"Lt Gray", 192, 192, 192},  {"Dk Gray", 64, 64, 64},
                      {"Lt Blue", 0, 0, 255},      {"Lt Green", 0, 255, 0},     {"Lt Cyan", 0, 255, 255},
                      {"Lt Red", 255, 0, 0},       {"Lt Magenta", 255, 0, 255}, {"Yellow", 255, 255, 0},
                      {"White", 255, 255, 255}};
    for (int i = 0; i < 16; i++) loadEntry(ge, st, im, i, kSixteen[i].r, kSixteen[i].g, kSixteen[i].b, kSixteen[i].name);
    return;
  }
  if (d.photometric == 2 && d.bitsPerPixel == 24) return;
  // Greys from black to white; white is zero in interpretation 0, so its levels run
  // downwards. (Levels of 4 and 2 bits stood in the middle of their steps, 7 to 247
  // and 32 to 224: neither black nor white.)
  const int n = 1 << std::min<uint32_t>(d.bitsPerSample, 8);
  for (int i = 0; i < n; i++) {
    const int j = d.photometric == 0 && n < 256 ? n - 1 - i : i;
    const int grey = n == 256 ? j : j * 255 / (n - 1);
    loadEntry(ge, st, im, i, grey, grey, grey);
  }
}

// A strip's coded bytes: from its offset to its byte count, or the end of the file.
uint64_t tif_strip_bytes(const TifFile& f, const TifDirectory& d, size_t s) {
  const uint64_t at = d.stripOffsets[s];
  if (at >= f.r.size()) return 0;
  const uint64_t n = f.r.size() - at;
  return s < d.stripByteCounts.size() && d.stripByteCounts[s] ? std::min<uint64_t>(n, d.stripByteCounts[s]) : n;
}

// Where strip s ends: at its byte count, or the end of the file.
uint64_t tif_strip_end(const TifFile& f, const TifDirectory& d, size_t s) {
  return std::min<uint64_t>(d.stripOffsets[s], f.r.size()) + tif_strip_bytes(f, d, s);
}

// A PackBits row from the data at *at: literal runs of n + 1 bytes, repeats of 1 - n,
// -128 skipped; a run passing the end of the row is cut there. The bytes of the row
// made, fewer than n when the data ends early; with no row the data is only walked.
uint32_t tif_unpack_bits_row(const TifFile& f, uint64_t* at, uint64_t end, uint8_t* row, uint32_t n) {
  uint32_t x = 0;
  end = std::min<uint64_t>(end, f.r.size());
  while (x < n && *at < end) {
    const int c = int8_t(f.r.u8At(size_t((*at)++)));
    if (c >= 0) {
      const uint64_t run = std::min<uint64_t>(uint64_t(c) + 1, end - *at);
      const uint32_t k = uint32_t(std::min<uint64_t>(run, n - x));
      if (row && k) std::memcpy(row + x, f.r.bytesAt(size_t(*at), k), k);
      x += k;
      *at += run;
    } else if (c != -128) {
      if (*at >= end) break;
      const uint8_t v = f.r.u8At(size_t((*at)++));
      const uint32_t k = std::min<uint32_t>(uint32_t(1 - c), n - x);
      if (row) std::memset(row + x, v, k);
      x += k;
    }
  }
  return x;
}

// Takes a row's n bytes from *at, uncompressed or PackBits; false, with the report
// of the row, when the strip (ending at end) or the file ends first. With no row the
// data is only walked.
bool tif_take_row(const TifFile& f, bool packbits, uint64_t* at, uint64_t end, uint8_t* row, uint32_t n, uint32_t y) {
  if (packbits ? tif_unpack_bits_row(f, at, end, row, n) == n : f.holds(*at, n) && *at + n <= end) {
    if (!packbits) {
      if (row) std::memcpy(row, f.r.bytesAt(size_t(*at), n), n);
      *at += n;
    }
    return true;
  }
  std::fprintf(stderr, "Read failed at line %d\n", int(y));
  return false;
}

// Unpacks 2- and 4-bit rows to a pixel a byte, high bits first, in place from the end.
void unpackRow(uint8_t* row, uint32_t width, uint32_t bits) {
  const uint32_t per = 8 / bits, mask = (1u << bits) - 1;
  for (uint32_t x = width; x-- > 0;)
    row[x] = uint8_t((row[x / per] >> (8 - bits * (x % per + 1))) & mask);
}

bool inverted(const TifDirectory& d) {
  return (d.bitsPerPixel == 1 && d.photometric == 1) || (d.bitsPerPixel == 8 && d.photometric == 0 && d.colormap.empty());
}

// A row of 16-bit samples (in the file's byte order) as 8-bit ones, as the common
// readers give them: a grey level is its sample's high byte (as a colour map's
// value is), a colour sample is scaled to 255 with rounding; the rest of the row
// is cleared. The row's bytes of pixels, as the picture holds them.
uint32_t narrowRow(const TifFile& f, const TifDirectory& d, uint8_t* row, size_t size) {
  if (d.bitsPerSample != 16) return d.bytesPerRow;
  const uint32_t n = d.width * d.samplesPerPixel;
  const int high = f.little ? 1 : 0;
  for (uint32_t i = 0; i < n; i++) {
    const uint32_t v = uint32_t(row[2 * i + high]) << 8 | row[2 * i + 1 - high];
    row[i] = d.samplesPerPixel == 1 ? uint8_t(v >> 8) : uint8_t((v * 255 + 32767) / 65535);
  }
  std::fill(row + n, row + size, uint8_t(0));
  return n;
}

// Horizontal differences of 16-bit samples: each sample after a pixel's first is
// the difference from the same sample of the pixel before, modulo 65536.
void undoWideDifferences(const TifFile& f, const TifDirectory& d, uint8_t* row) {
  const int high = f.little ? 1 : 0;
  const uint32_t n = d.width * d.samplesPerPixel, spp = d.samplesPerPixel;
  for (uint32_t i = spp; i < n; i++) {
    uint8_t* s = row + 2 * i;
    const uint8_t* p = s - 2 * spp;
    const uint32_t v = ((uint32_t(s[high]) << 8 | s[1 - high]) + (uint32_t(p[high]) << 8 | p[1 - high])) & 0xFFFF;
    s[high] = uint8_t(v >> 8);
    s[1 - high] = uint8_t(v);
  }
}

// A row of colour and transparency (8 bits a sample) as the picture's colour alone,
// composited onto black as the PNG reader composites a picture with alpha; an
// alpha already multiplied in leaves the colour as it is.
void compositeRow(const TifDirectory& d, uint8_t* row) {
  for (uint32_t x = 0; x < d.width; x++) {
    const uint32_t a = row[4 * x + 3];
    for (uint32_t c = 0; c < 3; c++) {
      const uint32_t v = row[4 * x + c];
      row[3 * x + c] = uint8_t(d.extraSample == 1 ? v : (v * a + 127) / 255);
    }
  }
}

void finishRow(const TifDirectory& d, uint8_t* row, uint32_t rowBytes) {
  if (d.alpha) compositeRow(d, row);
  else if (d.bitsPerPixel == 2 || d.bitsPerPixel == 4) unpackRow(row, d.width, d.bitsPerPixel);
  else if (inverted(d))
    for (uint32_t i = 0; i < rowBytes; i++) row[i] = uint8_t(~row[i]);
}

// Uncompressed and PackBits rows, the file positioned at each strip's offset at the
// strip's first row. A file from the maker "Island" keeps to the first strip.
// The rows, uncompressed or PackBits, into the picture; with no picture the strips
// are only walked, to learn whether they hold every row before it is made.
int tif_read_rows(TifFile& f, const TifDirectory& d, ImageData* im) {
  std::vector<uint8_t> row(im ? std::max<size_t>(d.bytesPerRow, size_t(im->rowBytes)) : 0);
  const bool island = d.maker.compare(0, 6, "Island") == 0;
  uint64_t at = d.stripOffsets[0], end = island ? f.r.size() : tif_strip_end(f, d, 0);
  for (uint32_t y = 0; y < d.length; y++) {
    const uint32_t strip = y / d.rowsPerStrip;
    if (y % d.rowsPerStrip == 0 && strip < d.stripOffsets.size() && !island) {
      at = d.stripOffsets[strip];
      end = tif_strip_end(f, d, strip);
    }
    std::fill(row.begin(), row.end(), 0);
    if (!tif_take_row(f, d.compression == 32773, &at, end, im ? row.data() : nullptr, d.bytesPerRow, y))
      return kGfxShortRead;
    if (!im) continue;
    finishRow(d, row.data(), narrowRow(f, d, row.data(), row.size()));
    std::memcpy(im->pixels + size_t(y) * size_t(im->rowBytes), row.data(), size_t(im->rowBytes));
  }
  return 0;
}

// Four 1-bit planes into one value a pixel, plane k giving bit k: in separate strips
// (four groups, one row of each plane a row) or with the planes' bytes taking turns.
// With no picture the strips are only walked, as for tif_read_rows.
int tif_read_planes4(TifFile& f, const TifDirectory& d, ImageData* im) {
  const uint32_t planeBytes = (d.width + 7) / 8;
  const bool packbits = d.compression == 32773;
  std::vector<uint8_t> planes[4];
  for (auto& p : planes) p.assign(planeBytes, 0);
  std::vector<uint8_t> mixed(size_t(planeBytes) * 4);
  const size_t perGroup = d.stripOffsets.size() / 4;
  uint64_t at[4] = {d.stripOffsets[0], 0, 0, 0}, end[4] = {tif_strip_end(f, d, 0), 0, 0, 0};
  for (uint32_t y = 0; y < d.length; y++) {
    const uint32_t strip = y / d.rowsPerStrip;
    if (d.planar == 2) {
      if (y % d.rowsPerStrip == 0 && strip < perGroup)
        for (size_t g = 0; g < 4; g++) {
          at[g] = d.stripOffsets[g * perGroup + strip];
          end[g] = tif_strip_end(f, d, g * perGroup + strip);
        }
      for (size_t g = 0; g < 4; g++) {
        std::fill(planes[g].begin(), planes[g].end(), 0);
        if (!tif_take_row(f, packbits, &at[g], end[g], im ? planes[g].data() : nullptr, planeBytes, y))
          return kGfxShortRead;
      }
    } else {
      if (y % d.rowsPerStrip == 0 && strip < d.stripOffsets.size()) {
        at[0] = d.stripOffsets[strip];
        end[0] = tif_strip_end(f, d, strip);
      }
      std::fill(mixed.begin(), mixed.end(), 0);
      if (!tif_take_row(f, packbits, &at[0], end[0], im ? mixed.data() : nullptr, uint32_t(mixed.size()), y))
        return kGfxShortRead;
      if (!im) continue;
      for (uint32_t i = 0; i < planeBytes; i++)
        for (size_t g = 0; g < 4; g++) planes[g][i] = mixed[4 * size_t(i) + g];
    }
    if (!im) continue;
    uint8_t* row = im->pixels + size_t(y) * size_t(im->rowBytes);
    for (uint32_t x = 0; x < d.width && x < uint32_t(im->rowBytes); x++) {
      uint8_t v = 0;
      for (int g = 0; g < 4; g++)
        if ((planes[g][x / 8] >> (7 - x % 8)) & 1) v = uint8_t(v | 1 << g);
      row[x] = v;
    }
  }
  return 0;
}

// Codes most significant bit first.

void tif_lzw_strip_init(LzwDecoder* d, bool compat) {
  d->stackCount = 0;
  d->maxLiteral = 255;
  d->clearCode = 256;
  d->endCode = 257;
  d->firstFree = d->nextFree = 258;
  d->width = d->initialWidth = 9;
  d->flags = uint8_t((d->flags & ~kLzwLateChange) | (compat ? kLzwLateChange : 0));
  lzw_set_max_code(d);
  d->codeMask = 511;
  d->bitPos = 0;
  d->column = 0;
  d->previous = d->expanding = d->firstChar = 0;
}

// The first row the LZW strips cannot reach, or the length when they could fill
// every row: n codes (of 9 bits at least) expand to at most n (n + 1) / 2 bytes,
// and none to more than the table's entries. So a few bytes claiming a huge picture
// are refused before it is made.
uint32_t tif_lzw_reach(const TifFile& f, const TifDirectory& d) {
  uint64_t most = 0;
  for (size_t s = 0; s < d.stripOffsets.size() && d.stripOffsets[s] < f.r.size(); s++) {
    const uint64_t codes = tif_strip_bytes(f, d, s) * 8 / 9 + 1;
    most += codes <= 2 * uint64_t(kLzwTableSize) ? codes * (codes + 1) / 2 : codes * kLzwTableSize;
  }
  return uint32_t(std::min<uint64_t>(most / std::max<uint32_t>(d.bytesPerRow, 1), d.length));
}

// Each strip decoded on its own from its offset, into its rows of the image;
// *rowsMade: the rows its codes filled.
int tif_read_lzw(GE* ge, CvtState* st, TifFile& f, const TifDirectory& d, ImageData* im, uint32_t* rowsMade) {
  const bool wide = d.bitsPerSample == 16;
  if (d.predictor == 2 && d.bitsPerSample != 8 && !wide) return kGfxShortRead;
  // Packed, 16-bit and transparent rows are decoded as the file holds them and
  // unpacked after.
  const bool packed = d.bitsPerPixel == 2 || d.bitsPerPixel == 4 || d.bitsPerSample == 16 || d.alpha;
  std::vector<uint8_t> rows;
  LzwDecoder dec{};
  if (lzw_create_buffers(ge, st, &dec, 1)) return kGfxNoMemory;
  uint8_t* own = dec.input;
  const uint64_t first = d.stripOffsets[0];
  const bool compat = f.r.u8AtOr(size_t(first), 1) == 0 && (f.r.u8AtOr(size_t(first) + 1, 0) & 1);
  dec.readCode = compat ? ReadCodeGif : ReadCodeTif;
  // The decoder undoes the differences of 8-bit samples; those of 16-bit ones are
  // undone row by row below.
  if (d.predictor == 2 && !wide) {
    dec.flags = uint8_t(dec.flags | 1 << 1);
    dec.samplesPerPixel = int32_t(d.planar == 1 ? d.samplesPerPixel : 1);
  }
  if (packed) rows.assign(size_t(d.bytesPerRow) * d.length, 0);
  dec.base = packed ? rows.data() : im->pixels;
  dec.rowStride = packed ? int32_t(d.bytesPerRow) : im->rowBytes;
  dec.rowLength = int32_t(packed || d.bitsPerPixel == 1 ? d.bytesPerRow : d.bitsPerPixel == 24 ? 3 * d.width : d.width);
  for (size_t s = 0; s < d.stripOffsets.size(); s++) {
    const uint64_t at = d.stripOffsets[s];
    if (at >= f.r.size()) break;
    const uint64_t n = tif_strip_bytes(f, d, s);
    tif_lzw_strip_init(&dec, compat);
    dec.input = const_cast<uint8_t*>(f.r.bytesAt(size_t(at), size_t(n)));
    dec.inputBytes = int32_t(std::min<uint64_t>(n, 1u << 30));
    dec.row = int32_t(std::min<uint64_t>(uint64_t(s) * d.rowsPerStrip, d.length));
    dec.rows = int32_t(std::min<uint64_t>(uint64_t(s + 1) * d.rowsPerStrip, d.length));
    if (dec.row >= dec.rows) break;
    lzw_decompress(ge, st, &dec);
  }
  dec.input = own;
  *rowsMade = uint32_t(dec.rowsDone);
  lzw_destroy_buffers(ge, st, &dec);
  for (uint32_t y = 0; y < d.length; y++) {
    uint8_t* dst = im->pixels + size_t(y) * size_t(im->rowBytes);
    if (wide) {
      uint8_t* src = rows.data() + size_t(y) * d.bytesPerRow;
      if (d.predictor == 2) undoWideDifferences(f, d, src);
      finishRow(d, src, narrowRow(f, d, src, d.bytesPerRow));
      std::memcpy(dst, src, size_t(im->rowBytes));
    } else if (d.alpha) {
      uint8_t* src = rows.data() + size_t(y) * d.bytesPerRow;
      compositeRow(d, src);
      std::memcpy(dst, src, size_t(im->rowBytes));
    } else if (packed) {
      std::memcpy(dst, rows.data() + size_t(y) * d.bytesPerRow, d.bytesPerRow);
      unpackRow(dst, d.width, d.bitsPerPixel);
    } else if (inverted(d)) {
      for (int i = 0; i < im->rowBytes; i++) dst[i] = uint8_t(~dst[i]);
    }
  }
  return 0;
}

// CCITT strips, each holding rows per strip rows; the image is made by the decoder.
// Black is zero in interpretation 1, so the decoded bits are turned over.
// *rowsMade: the rows the strips' codes gave, fewer than the picture's when they end
// early (Group 4 rows past them stay blank).
int tif_read_fax(GE* ge, CvtState* st, TifFile& f, const TifDirectory& d, uint32_t* rowsMade, FaxNarrowRows* narrow) {
  std::vector<FaxStrip> strips;
  for (size_t s = 0; s < d.stripOffsets.size(); s++)
    strips.push_back({d.stripOffsets[s], s < d.stripByteCounts.size() ? d.stripByteCounts[s] : 0,
                      int(std::min(d.rowsPerStrip, d.length))});
  int decoded = 0;
  const int status = faxDecodeStrips(ge, st, f.r.bytesAt(0, f.r.size()), f.r.size(), strips.data(), strips.size(),
                                     int(d.compression), int(d.fillOrder), int(d.width), int(d.length), &decoded,
                                     narrow);
  *rowsMade = uint32_t(std::min<int64_t>(std::max(decoded, 0), d.length));
  if (d.photometric == 1 && st->curPart) {
    ImageData* im = imageData(st->curPart);
    if (im && im->pixels)
      for (size_t i = 0, n = size_t(im->rowBytes) * size_t(im->height); i < n; i++) im->pixels[i] = uint8_t(~im->pixels[i]);
  }
  return status;
}

// The page's picture; *rowsMade: the rows its data filled (all but for LZW strips
// that end early). A picture is made only when its strips can fill it: uncompressed
// and PackBits strips are walked first, LZW strips must be long enough to expand to
// its rows, fax strips make their picture as they are decoded.
int tif_read_image(GE* ge, CvtState* st, TifFile& f, const TifDirectory& d, uint32_t* rowsMade,
                   FaxNarrowRows* narrow) {
  st->xRes = int(d.xRes);
  st->yRes = int(d.yRes);
  st->imgWidth = int(d.width);
  st->imgHeight = int(d.length);
  *rowsMade = d.length;
  if (d.compression >= 2 && d.compression <= 4) return tif_read_fax(ge, st, f, d, rowsMade, narrow);
  const bool planes4 = d.samplesPerPixel == 4 && !d.alpha;
  if (d.compression == 5) {
    const uint32_t reach = tif_lzw_reach(f, d);
    if (reach < d.length) {
      std::fprintf(stderr, "Read failed at line %d\n", int(reach));
      return kGfxShortRead;
    }
  } else if (const int status = planes4 ? tif_read_planes4(f, d, nullptr) : tif_read_rows(f, d, nullptr)) {
    return status;
  }
  const int depth = d.bitsPerPixel == 1 ? 1 : d.bitsPerPixel == 24 ? 24 : 8;
  thing* t = CvtMakeThing(ge, st, depth);
  ImageData* im = imageData(t);
  if (!im) return kGfxNoMemory;
  if (depth == 8) tif_make_colormap(ge, st, d, im);
  if (planes4) return tif_read_planes4(f, d, im);
  return d.compression == 5 ? tif_read_lzw(ge, st, f, d, im, rowsMade) : tif_read_rows(f, d, im);
}

// The directory as the verbose mode shows it.
void tif_dump_ifd(const TifDirectory& d) {
  std::printf("filetype %d\nfiletype %d\n", int(d.subfileType), int(d.subfileType));
  std::printf("width %d\nlength %d\nbits_per_sample %d\ncompression %d\ninterpretation %d\n", int(d.width),
              int(d.length), int(d.bitsPerSample), int(d.compression), int(d.photometric));
  std::printf("thresholding %d\nfillorder %d\n", int(d.thresholding), int(d.fillOrder));
  if (!d.stripOffsets.empty()) {
    std::printf("strip_offset");
    for (uint32_t v : d.stripOffsets) std::printf(" %d", int(v));
    std::printf("\n");
  }
  std::printf("orientation %d\nsamples_per_pixel %d\nrows per strip %d\n", int(d.orientation),
              int(d.samplesPerPixel), int(d.rowsPerStrip));
  std::printf("strip byte counts");
  for (uint32_t v : d.stripByteCounts) std::printf(" %d", int(v));
  std::printf("\nmin sample value %d\nmax sample value %d\n", int(d.minSample), int(d.maxSample));
  std::printf("x resolution %f\ny resolution %f\nPlanar Configuration %d\n", d.xRes, d.yRes, int(d.planar));
  std::printf("gray response unit %d\nGroup 3 Options %x\nResolution unit %d\n", int(d.greyResponseUnit),
              unsigned(d.group3Options), int(d.resolutionUnit));
  if (!d.colormap.empty()) {
    std::printf("colormap\n");
    const size_t n = d.colormap.size() / 3;
    for (size_t i = 0; i < n; i++)
      std::printf("%ld %ld %ld\n", long(d.colormap[i]), long(d.colormap[n + i]), long(d.colormap[2 * n + i]));
  }
}

}  // namespace

int tifRead(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  FILE* fp = st->file;
  if (!fp) fp = cvtGetFP(ge, in->fileName, "r");
  if (!fp) return kGfxCannotOpen;
  TifFile f;
  gfxReadAll(fp, &f.bytes);
  if (fp != stdin) std::fclose(fp);
  st->file = nullptr;
  f.r = KvByteReader(f.bytes.data(), f.bytes.size());
  const uint32_t order = f.r.le16AtOr(0, 0);
  if (f.r.size() < 8 || (order != 0x4949 && order != 0x4D4D)) return kTifBadOrder;
  f.little = order == 0x4949;
  if (f.shortAt(2) != 42) return kTifBadMagic;
  uint64_t offset = f.longAt(4);
  int page = 0;
  std::vector<uint64_t> seen;
  while (offset != 0) {
    // A directory met twice ends the chain.
    if (std::find(seen.begin(), seen.end(), offset) != seen.end()) break;
    seen.push_back(offset);
    TifDirectory d;
    int status = tif_read_ifd(f, offset, &d);
    if (!status) status = tif_parse_tags(f, &d);
    if (!status) status = tif_check_ifd(&d);
    if (!d.unsupported.empty())
      std::fprintf(stderr, "Error: %s: page %d: %s is not supported\n", in->fileName, page + 1, d.unsupported.c_str());
    if (status) {
      if (page == 0) return status;
      break;
    }
    if (in->infoMode) {
      tif_dump_ifd(d);
      return 0;
    }
    if (page > 0) cvtAppendPage(ge, st, &st->curAttrs);
    uint32_t rows = 0;
    FaxNarrowRows narrow;
    status = tif_read_image(ge, st, f, d, &rows, &narrow);
    if (!status && rows < d.length) gfxWarnShortRows(in, int(rows), int(d.length));
    if (!status && narrow.count) gfxWarnNarrowRows(in, narrow.count, int(rows), int(d.width), narrow.first);
    // A page that ends in a bad fax code keeps the rows before it.
    if (status == kFaxBadCode && page > 0 && st->curPart) status = 0;
    if (status) {
      if (page == 0) return status;
      auto* g = ge->paintList ? static_cast<GroupData*>(ge->paintList->data) : nullptr;
      // Taken off the page, which disposes of it.
      if (g && g->count > 0 && imageData(g->members[g->count - 1])) cvt_remove_from_plist(ge, g->count - 1);
      break;
    }
    in->depth = st->imgDepth;
    page++;
    if (in->firstImageOnly) break;
    offset = d.next;
  }
  if (ge->pageCount > 0) {
    ge->curPage = 0;
    ge->paintList = &ge->pages[0].group;
  }
  return 0;
}

namespace {

// The writer's directory being built, in the output's byte order.
struct TifOut {
  bool big;
  std::vector<uint8_t> bytes;
  void put(uint32_t v, int n) {
    for (int i = 0; i < n; i++) bytes.push_back(uint8_t(big ? v >> (8 * (n - 1 - i)) : v >> (8 * i)));
  }
  // SHORT values of count 1 stand in the first two bytes of the value field.
  void DoTiffTag(uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
    put(tag, 2);
    put(type, 2);
    put(count, 4);
    if (type == 3 && count == 1) {
      put(value, 2);
      put(0, 2);
    } else {
      put(value, 4);
    }
  }
};

}  // namespace

int tifWrite(GE* ge, GfxState* out) {
  thing* t = gfxLastThing(ge);
  ImageData* im = imageData(t);
  if (!im || !im->pixels) return 1;
  out->cvt.curPart = t;
  const int depth = im->depth == 1 ? 1 : im->depth == 24 ? 24 : 8;
  const uint32_t w = uint32_t(im->width), h = uint32_t(im->height);
  const uint32_t n = depth == 1 ? 11 : 12;
  const uint32_t rowBytes = depth == 1 ? (w + 7) / 8 : depth == 8 ? w : 3 * w;
  const uint32_t data = depth == 1 ? 30 + 12 * n : depth == 8 ? 1566 + 12 * n : 36 + 12 * n;
  TifOut o{out->byteOrderChoice != 1, {}};
  o.bytes.insert(o.bytes.end(), {uint8_t(o.big ? 'M' : 'I'), uint8_t(o.big ? 'M' : 'I')});
  o.put(42, 2);
  o.put(8, 4);
  o.put(n, 2);
  // Sizes beyond a SHORT are written as LONG values.
  const uint32_t sizeType = w > 65535 || h > 65535 ? 4 : 3;
  o.DoTiffTag(255, 3, 1, 1);
  o.DoTiffTag(256, sizeType, 1, w);
  o.DoTiffTag(257, sizeType, 1, h);
  o.DoTiffTag(258, 3, depth == 24 ? 3 : 1, depth == 24 ? 30 + 12 * n : uint32_t(depth));
  o.DoTiffTag(259, 3, 1, 1);
  o.DoTiffTag(262, 3, 1, depth == 1 ? 0 : depth == 8 ? 3 : 2);
  o.DoTiffTag(273, 4, 1, data);
  o.DoTiffTag(277, 3, 1, depth == 24 ? 3 : 1);
  o.DoTiffTag(279, 4, 1, rowBytes * h);
  o.DoTiffTag(282, 5, 1, 14 + 12 * n);
  o.DoTiffTag(283, 5, 1, 22 + 12 * n);
  if (depth == 8) o.DoTiffTag(320, 3, 768, 30 + 12 * n);
  if (depth == 24) o.DoTiffTag(284, 3, 1, 1);
  o.put(0, 4);
  const int64_t mw = t->extent.right - t->extent.left, mh = t->extent.bottom - t->extent.top;
  o.put(uint32_t(int64_t(w) * 1000 / (1 + std::max<int64_t>(mw, 0))), 4);
  o.put(1, 4);
  o.put(uint32_t(int64_t(h) * 1000 / (1 + std::max<int64_t>(mh, 0))), 4);
  o.put(1, 4);
  if (depth == 8) {
    uint16_t map[3][256] = {};
    const cmap* m = im->cmapNumber >= 0 && im->cmapNumber < ge->cmapCount ? &ge->cmaps[im->cmapNumber] : nullptr;
    for (int i = 0; m && i < std::min(m->count, 256); i++) {
      int rgb[3];
      ExtractRGBCmapEntry(ge, nullptr, im->cmapNumber, i, &rgb[0], &rgb[1], &rgb[2]);
      for (int c = 0; c < 3; c++) map[c][i] = uint16_t(rgb[c] << 8 | rgb[c]);
    }
    for (auto& plane : map)
      for (uint16_t v : plane) o.put(v, 2);
  } else if (depth == 24) {
    for (int i = 0; i < 3; i++) o.put(8, 2);
  }
  FILE* f = cvtGetFP(ge, out->fileName, "w+");
  if (!f) return 1;
  bool ok = std::fwrite(o.bytes.data(), 1, o.bytes.size(), f) == o.bytes.size();
  for (uint32_t y = 0; ok && y < h; y++)
    ok = std::fwrite(im->pixels + size_t(y) * size_t(im->rowBytes), 1, rowBytes, f) == rowBytes;
  if (f == stdout) ok = std::fflush(f) == 0 && ok;
  else ok = std::fclose(f) == 0 && ok;
  return ok ? 0 : 1;
}
