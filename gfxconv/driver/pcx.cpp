// The PC Paintbrush reader: one plane of 1 or 8 bits, four planes of one bit, or
// three planes of 8 bits (red, green and blue scan lines), run-length coded, with
// the header's 16-colour palette or the 256-colour palette at the end of the file.
// Results are the reader's codes less 25600.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtstream.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "imgquant.h"
#include "kvbytes.h"

namespace {

constexpr int kPcxNotOpened = 6, kPcxShort = 8, kPcxUnsupported = 59, kPcxLying = 10, kPcxEnd = 1;

struct PcxHeader {
  int manufacturer, version, encoding, bits;
  int xmin, ymin, xmax, ymax, hres, vres;
  uint8_t ega[48];
  int planes, bytesPerLine, paletteInfo, hscreen, vscreen;
};

// The runs of the data: a byte with its two top bits set counts the byte after it.
struct PcxRuns {
  const std::vector<uint8_t>& bytes;
  size_t at = 128;
  int PcxEncget(int* value) {
    if (at >= bytes.size()) return -1;
    const uint8_t c = bytes[at++];
    if ((c & 0xC0) != 0xC0) {
      *value = c;
      return 1;
    }
    if (at >= bytes.size()) return -1;
    *value = bytes[at++];
    return c & 0x3F;
  }
  // A scan line; runs passing its end go on into the next. False at the end of the data.
  int pending = 0, value = 0;
  bool line(uint8_t* out, size_t n) {
    for (size_t i = 0; i < n;) {
      if (pending == 0) {
        const int count = PcxEncget(&value);
        if (count < 0) return false;
        pending = count;
        continue;
      }
      const size_t take = std::min(size_t(pending), n - i);
      std::memset(out + i, value, take);
      i += take;
      pending -= int(take);
    }
    return true;
  }
};

void loadColours(GE* ge, CvtState* st, ImageData* im, const uint8_t* rgb, int n) {
  for (int i = 0; i < n; i++) {
    char name[24];
    std::snprintf(name, sizeof name, "Color%d", i);
    LoadRGBCmapEntry(ge, st, im->cmapNumber, 0, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0, name);
  }
}

int PcxGetColorMap(GE* ge, CvtState* st, const PcxHeader& h, const std::vector<uint8_t>& b, size_t dataEnd,
                   ImageData* im, bool verbose) {
  std::vector<uint8_t> rgb;
  const bool tableAtEnd = h.version == 5 && b.size() >= 769 + 128 && dataEnd <= b.size() - 769 && b[b.size() - 769] == 12;
  if (tableAtEnd) {
    const uint8_t* p = &b[b.size() - 768];
    if (*std::max_element(p, p + 768) != 0) rgb.assign(p, p + 768);
  } else if (h.version == 5 && h.planes == 1 && im->depth == 8) {
    // The 256 colours of a one-plane picture follow its rows: a file cut there
    // has lost every colour.
    std::fprintf(stderr, "Error: the file ends before its colour table.\n");
    return kPcxEnd;
  }
  if (rgb.empty()) {
    if (std::all_of(h.ega, h.ega + 48, [](uint8_t v) { return v == 0; })) {
      const int n = im->depth == 8 && h.planes == 1 ? 256 : 16;
      for (int i = 0; i < n; i++) {
        const uint8_t g = uint8_t(n == 256 ? i : i * 17);
        rgb.insert(rgb.end(), {g, g, g});
      }
    } else {
      rgb.assign(h.ega, h.ega + 48);
    }
  }
  const int n = int(rgb.size() / 3);
  if (verbose) {
    for (int i = 0; i < n; i++) std::printf("  %d %d %d\n", rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    return 0;
  }
  loadColours(ge, st, im, rgb.data(), n);
  // An index beyond the map takes its first entry.
  const size_t pixels = size_t(im->rowBytes) * size_t(im->height);
  for (size_t i = 0; i < pixels; i++)
    if (im->pixels[i] >= n) im->pixels[i] = 0;
  return 0;
}

}  // namespace

int pcxRead(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  std::vector<uint8_t> b;
  if (!gfxReadInput(ge, in, &b)) return kPcxNotOpened;
  KvByteReader head(b.data(), b.size());
  if (head.remaining() < 128) return kPcxShort;
  PcxHeader h{};
  h.manufacturer = head.u8(), h.version = head.u8(), h.encoding = head.u8(), h.bits = head.u8();
  h.xmin = head.le16(), h.ymin = head.le16(), h.xmax = head.le16(), h.ymax = head.le16();
  h.hres = head.le16(), h.vres = head.le16();
  const uint8_t* ega = head.bytes(48);
  if (h.version != 0) std::memcpy(h.ega, ega, 48);
  head.skip(1);
  h.planes = head.u8(), h.bytesPerLine = head.le16(), h.paletteInfo = head.le16();
  h.hscreen = head.le16(), h.vscreen = head.le16();
  const bool verbose = st->verbose;
  // A 24-bit output asks for full colour (else a colour picture is reduced to 8 bits).
  const bool fullColour = st->imgDepth == 24;
  if (verbose) {
    std::printf("\nManufacturer : %d\nVersion : %d\nEncoding : %d\nBits per pixel (per plane) : %d\n", h.manufacturer,
                h.version, h.encoding, h.bits);
    std::printf("Window : Xmin = %d  Ymin = %d  Xmax = %d  Ymax = %d\n", h.xmin, h.ymin, h.xmax, h.ymax);
    std::printf("Horizontal Resolution : %d\nVertical Resolution : %d\nNumber of Planes : %d\n", h.hres, h.vres,
                h.planes);
    std::printf("Bytes per line : %d\nPalette Info : %d\nHorizontal Screen Size %d\nVertical Screen Size %d\n",
                h.bytesPerLine, h.paletteInfo, h.hscreen, h.vscreen);
  }
  const size_t scanLen = size_t(h.planes) * size_t(h.bytesPerLine);
  int depth;
  size_t capacity;  // pixels a scan line holds
  if (h.planes == 1 && h.bits == 1) depth = 1, capacity = scanLen * 8;
  else if (h.planes == 1 && h.bits == 8) depth = 8, capacity = scanLen;
  else if (h.planes == 4 && (h.bits == 1 || h.bits == 4)) depth = 8, capacity = scanLen * 2;
  else if (h.planes == 3 && h.bits == 8) depth = 24, capacity = size_t(h.bytesPerLine);
  else return kPcxUnsupported;
  // The picture's width is the window's; the scan lines hold it and their padding.
  const int columns = h.xmax - h.xmin + 1, rows = h.ymax - h.ymin + 1;
  if (columns < 1 || rows < 1 || size_t(columns) > capacity) return kPcxLying;
  // A run of two bytes gives at most 63 bytes of a scan line.
  if (!gfxInputHolds(columns, rows, depth, int64_t(b.size()) - 128, 64)) return kGfxNoMemory - 25600;
  st->xRes = st->yRes = 75;
  st->imgWidth = columns;
  st->imgHeight = rows;
  thing* t = CvtMakeThing(ge, st, depth);
  ImageData* im = t ? static_cast<ImageData*>(t->data) : nullptr;
  if (!im) return kGfxNoMemory - 25600;
  in->depth = depth;
  if (verbose) std::printf(depth == 1 ? "  Monochrome Image\n" : "  Color Image\n");
  PcxRuns runs{b};
  std::vector<uint8_t> line(scanLen);
  int status = 0;
  // Set bits are black in the image: the file's bits are inverted unless its colour 1
  // is the darker one (an empty palette is taken as black and white).
  const bool invert = depth == 1 && 3 * h.ega[3] + 6 * h.ega[4] + h.ega[5] >= 3 * h.ega[0] + 6 * h.ega[1] + h.ega[2];
  for (int y = 0; y < rows && !verbose; y++) {
    if (!runs.line(line.data(), scanLen)) {
      status = kPcxEnd;
      break;
    }
    uint8_t* dst = im->pixels + size_t(y) * size_t(im->rowBytes);
    if (h.planes == 1) {
      const size_t n = std::min(scanLen, size_t(depth == 1 ? (columns + 7) / 8 : columns));
      std::memcpy(dst, line.data(), n);
      if (invert)
        for (size_t i = 0; i < n; i++) dst[i] = uint8_t(~dst[i]);
    } else if (depth == 24) {
      const size_t bpl = size_t(h.bytesPerLine);
      for (int x = 0; x < columns; x++)
        for (size_t p = 0; p < 3; p++) dst[3 * size_t(x) + p] = line[p * bpl + size_t(x)];
    } else {
      const size_t bpl = size_t(h.bytesPerLine);
      for (int x = 0; x < columns; x++) {
        const size_t j = size_t(x) / 8;
        const int bit = 7 - x % 8;
        int v = 0;
        for (int p = 0; p < 4; p++) v |= ((line[p * bpl + j] >> bit) & 1) << p;
        dst[x] = uint8_t(v);
      }
    }
  }
  if (verbose) std::printf("Colormap :\n");
  if (!status && depth == 8) status = PcxGetColorMap(ge, st, h, b, runs.at, im, verbose);
  if (!status && depth == 24 && !verbose && !fullColour) {
    if (image_24_to_8(ge, st, t, 0)) return kGfxNoMemory - 25600;
    in->depth = 8;
  }
  return status;
}
