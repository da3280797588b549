// Raster images: a Sun raster side file, read by the kit's raster library, becomes
// one device-independent bitmap in a META_STRETCHDIB record, placed by the corner
// points of its object. The raster file is consumed when it is a side file of the
// chain; a raster that cannot be read leaves no record and the graphic goes on.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "sunras.h"
#include "vdio.h"
#include "wmf.h"

namespace {
// Indexed by the width modulo 8: the mask keeps that many leading bits of a byte, and remainder 0
// keeps all eight. Width 10 gives 2, so 0xC0 keeps two pixels.
constexpr uint8_t byteMaskMap[8] = {0xFF, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

// Reduces the three corners to an upright box, p0 being the corner shared by the edges to p1 and
// p2, and leaves it in the place fields that Omf4WriteBitmap reads.
void Omf4RotateBitmap() {
  OmfImage& g = *currentImage;
  const OmfPoint p0 = g.points[0], p1 = g.points[1], p2 = g.points[2];
  int32_t left, bottom, right, top;
  if (p0.y == p1.y && p0.x == p2.x) {
    if (p0.y < p2.y) left = p2.x, bottom = p2.y, right = p1.x, top = p1.y;
    else left = p1.x, bottom = p1.y, right = p2.x, top = p2.y;
  } else {
    constexpr double kPi = 3.14159265, k2Pi = 6.2831853;
    // A turned box is turned back about the middle of its diagonal p1-p2; a0 is the angle of the
    // edge p0-p1, h half the diagonal. Corners (100,300), (100,100), (200,300) give a0 = 90
    // degrees, centre (150,200), dx = 100, dy = 50: left 50, right 250, top 150, bottom 250.
    double a0 = (p0.y == p1.y && p0.x == p1.x) ? 0 : atan2(double(p0.y) - p1.y, double(p1.x) - p0.x);
    int32_t mx = int32_t((int64_t(p1.x) + p2.x) / 2), my = int32_t((int64_t(p2.y) + p1.y) / 2);
    double a1 = atan2(double(p2.y) - p1.y, double(p1.x) - p2.x) - a0;
    if (a1 > kPi) a1 -= k2Pi;
    if (a1 < -kPi) a1 += k2Pi;
    double h = sqrt(pow(double(p2.y) - p1.y, 2) + pow(double(p1.x) - p2.x, 2)) * 0.5;
    int32_t dx = Omf3Trunc(floor(cos(a1) * h + 0.5)), dy = Omf3Trunc(floor(sin(a1) * h + 0.5));
    right = mx + dx, left = mx - dx, top = my - dy, bottom = my + dy;
  }
  if (!grContents) {
    bottom = g.height - bottom;
    top = g.height - top;
  }
  // The edges are judged as signed 16-bit numbers, the size of the record's fields, so 40000
  // counts as negative just as -1 does.
  if (int16_t(left) < 0) left = 0;
  if (int16_t(bottom) < 0) bottom = 0;
  if (int16_t(right) < 0) right = g.width;
  if (int16_t(top) < 0) top = g.height;
  g.placeLeft = left, g.placeBottom = bottom, g.placeRight = right, g.placeTop = top;
}

// The record of a raster the library has read; false when a write failed.
bool Omf4WriteBitmap(sunrecord& s) {
  OmfImage& g = *currentImage;
  const uint32_t w = s.width, h = s.height, depth = s.depth;
  g.imgWidth = w, g.imgHeight = h, g.imgDepth = depth;
  uint32_t entries = depth == 8 ? 256 : depth == 1 ? 2 : 0;
  std::vector<uint8_t> table(size_t(entries) * 4, 0);
  // The map holds three planes of equal length, hence the division; palette entries past its end
  // stay black.
  uint32_t mapped = s.maptype == 1 && s.red ? s.maplength / 3 : 0;
  if (mapped) {
    for (uint32_t i = 0; i < entries && i < mapped; ++i) {
      table[4 * i] = s.blue[i];
      table[4 * i + 1] = s.green[i];
      table[4 * i + 2] = s.red[i];
    }
  } else if (depth == 1) {
    // Without a map a set bit of a raster is black.
    table[0] = table[1] = table[2] = 0xFF;
  }
  const uint32_t rowBytes = s.rowbytes;
  const uint32_t padded = (rowBytes + 3) & ~3u;
  // 28 bytes of record header and parameters, 40 of bitmap header, then palette and rows padded to
  // 4 bytes (10 become 12). The sum is even, so halving it into words is exact.
  const uint64_t bytes = 28 + 40 + table.size() + uint64_t(padded) * h;
  if (bytes / 2 > 0xFFFFFFFFu) return false;
  const uint32_t words = uint32_t(bytes / 2);
  int32_t dx, dy, dw, dh;
  // While grContents is 0 the raster goes to (0, 0) at its pixel size, whatever its corners say.
  if (!grContents) {
    dx = dy = 0, dw = int32_t(w), dh = int32_t(h);
    grContents = 1;
  } else {
    dx = g.placeLeft, dy = g.placeTop;
    dw = std::abs(g.placeLeft - g.placeRight), dh = std::abs(g.placeTop - g.placeBottom);
    g.hasContent = true;
  }
  // Fields not stored below, such as the source offset and the upper halves of the 32-bit width
  // and height, rely on this zero fill.
  uint8_t head[68] = {};
  Omf1StoreLong(head, words);
  Omf1StoreShortInt(head + 4, 0x0F43);
  Omf1StoreLong(head + 6, 0x00CC0020);
  Omf1StoreShortInt(head + 10, 0);
  Omf1StoreShortInt(head + 12, h);
  Omf1StoreShortInt(head + 14, w);
  Omf1StoreShortInt(head + 20, uint32_t(dh));
  Omf1StoreShortInt(head + 22, uint32_t(dw));
  Omf1StoreShortInt(head + 24, uint32_t(dy));
  Omf1StoreShortInt(head + 26, uint32_t(dx));
  uint8_t* info = head + 28;
  Omf1StoreLong(info, 40);
  Omf1StoreShortInt(info + 4, w & 0xFFFF);
  Omf1StoreShortInt(info + 8, h & 0xFFFF);
  Omf1StoreShortInt(info + 12, 1);
  Omf1StoreShortInt(info + 14, depth);
  Omf1StoreLong(info + 32, entries);
  Omf1StoreLong(info + 36, entries);
  Omf1WriteBlock(sizeof head, head);
  Omf1WriteBlock(table.size(), table.data());
  std::vector<uint8_t> row(padded, 0);
  // Bitmap rows run bottom-up, so the last raster row goes first. The copy never touches the
  // padding bytes, which stay 0.
  for (uint32_t r = h; r-- > 0;) {
    memcpy(row.data(), s.data + size_t(r) * rowBytes, rowBytes);
    if (depth == 1 && rowBytes) row[rowBytes - 1] &= byteMaskMap[w % 8];
    if (depth == 24)
      for (uint32_t i = 0; i + 2 < rowBytes; i += 3) std::swap(row[i], row[i + 2]);
    Omf1WriteBlock(padded, row.data());
  }
  // The record header went out as a plain block, not through Omf1Record, so its size is reported
  // here.
  OmfSetMaximumRecord(words);
  return !Omf1OutputFailed();
}

void Omf4ProcessBitmap() {
  OmfImage& g = *currentImage;
  char path[kVdPathMax];
  snprintf(path, sizeof path, "%s", g.rasterName);
  FILE* f = VdFileOpen(path, "r");
  if (!f) {
    ++omfLostPictures;
    Omf6ConsumeSideFile(path);
    return;
  }
  auto s = std::make_unique<sunrecord>();
  initerrors();
  // The mask is a global of the raster library and is put back after reading, whether or not that
  // succeeded.
  uint32_t mask = suncontrolmask;
  suncontrolmask = kSunReadEncoded;  // the rows as they are: no depth reduction, no flips
  initsun(*s, path, f);
  readsun(*s);
  suncontrolmask = mask;
  // The result must be taken before initerrors is called again.
  bool read = errorsflag == 0;
  initerrors();
  if (!read) {
    ++omfLostPictures;
    if (Display >= 1) printf("towmf: raster %s cannot be read\n", path);
  } else if (!Omf4WriteBitmap(*s)) {
    ReportError(VD_ERR_WRITE);
  }
  suncleanup(*s);
  fclose(f);
  Omf6ConsumeSideFile(path);
}
}  // namespace

void Omf4InitializeBitmap() {
  OmfImage& g = *currentImage;
  g.scaledImage = true;
  g.ftDrawing = true;
  g.bmpPoints = g.bmpSizes = g.bmpProgspec = 0;
}

// The first three points are corners in twips, shifted by the origin, and the third triggers the
// placement, so origin and height must be known by then. Points after the fifth are ignored.
void Omf4ReadBitmapCoord(int32_t x, int32_t y) {
  OmfImage& g = *currentImage;
  int n = g.bmpPoints;
  if (n >= 5) return;
  g.bmpPoints = uint8_t(n + 1);
  if (n < 3) {
    g.points[n] = {Omf6ConvertToTwips(x) + g.originX, Omf6ConvertToTwips(y) + g.originY};
    if (n == 2) Omf4RotateBitmap();
  } else {
    g.points[n] = {x, y};  // the pixel window: left column, top row; right column, bottom row
  }
}

void Omf4DefineBitmapSize() {
  OmfImage& g = *currentImage;
  if (g.bmpSizes < 255) ++g.bmpSizes;
}

void Omf4GetBitmapID(int32_t value) {
  OmfImage& g = *currentImage;
  // The third value is the id. The count stops at 255 because wrapping round would reach 3 again.
  if (g.bmpProgspec < 255) ++g.bmpProgspec;
  if (g.bmpProgspec == 3) g.bitmapId = value;
}

// Writes the record at once, so the corners must have been read before the name arrives.
void Omf4RegisterBitmap(const char* name) {
  OmfImage& g = *currentImage;
  snprintf(g.rasterName, sizeof g.rasterName, "%s", name);
  Omf4ProcessBitmap();
}
