// The Interleaf reader's images: their headers in three layouts (the object's own
// arguments in versions 5 and 6, or four binary data lists), the raster table
// that lets later images repeat a raster by number, and the pixel data list,
// whose rows go through the raster library into a Sun raster side file
// "vdimage.N" named in the stream.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "il5.h"
#include "raster/sunras.h"
#include "vdio.h"
#include "vifrec.h"

int ImageVersion = 0;

namespace {
int32_t BoundULX, BoundULY, BoundURX, BoundURY, BoundLLX, BoundLLY;
int32_t DefWidth, DefHeight;
int32_t CropULX, CropULY, CropLRX, CropLRY;
int32_t ImOriginX, ImOriginY;
int32_t ImWidth, ImHeight, ImDepth, RasterFormat;
uint32_t ImLength;
int32_t MapLength;
int32_t colorIndex = 7;
int32_t ImBreakCount, breakpointcount;
int32_t RasterID, LastRasterID;
bool imageiscopy = true;
int ImHeadStep = 0;
int listItemsLeft = 0;  // items of a version-6 list still to pass over

constexpr int kRasters = 500;
struct RasterEntry {
  int32_t number;
  char name[80];
};
RasterEntry raster[kRasters];
int rstrIndex = 0;
int ImNum = 0;
char ImFileName[kVdPathMax];
sunrecord sunImage;

bool measuring() { return Il5Is(SkipContent); }

// The compressed raster's tables: how far a code moves in the row, and the bits
// it changes there (0: none, the code is a prefix).
struct RasterCodes {
  uint8_t advance[256], mask[256];
  RasterCodes() {
    static const uint8_t kGroups[15] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80,
                                        0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0};
    static const uint8_t kHigh[57] = {
        0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0,
        0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0x1F, 0x3E, 0x7C, 0xF8,
        0x3F, 0x7E, 0xFC, 0x7F, 0xFE, 0xFF, 0xA0, 0x90, 0x88, 0x84, 0x82, 0x81, 0x50, 0x48, 0x44,
        0x42, 0x41, 0x28, 0x24, 0x22, 0x21, 0x14, 0x12, 0x11, 0x0A, 0x09, 0x05};
    for (int b = 0; b < 256; ++b) {
      advance[b] = uint8_t(b < 0x80 ? b & 7 : b < 0xC0 ? b - 0x80 : 0);
      mask[b] = b >= 0x08 && b < 0x80 ? kGroups[b / 8 - 1] : b >= 0xC1 && b <= 0xF9 ? kHigh[b - 0xC1] : 0;
    }
  }
};
const RasterCodes kCodes;

// The colour map's entry of a colour number or index, kept inside the map.
const Il5Color& mapEntry(int index) { return rgbMap[index >= 0 && index < kIl5Colors ? index : 7]; }

// n hexadecimal digits (white space between them passed over); another character
// ends the data list and is left unread.
uint32_t getHex(int digits, int count) {
  uint32_t value = 0;
  for (int n = 0; n < digits && ErrType == 0;) {
    int c = Il5Peek();
    if (c < 0) return value;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      Il5Get();
      continue;
    }
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) {
      il5State &= ~uint32_t(InPlotData);
      PlotCount = 0;
      return value;
    }
    Il5Get();
    value = value * 16 + uint32_t(v);
    ++n;
  }
  PlotCount -= count;
  return value;
}
uint32_t GetXByte() { return getHex(2, 1); }
uint32_t GetXInt() { return getHex(4, 2); }
uint32_t GetXLongHex() { return getHex(8, 4); }

long GetLongInt() {
  Il5SkipWhite();
  bool negative = Il5Peek() == '-';
  if (negative) Il5Get();
  long v = 0;
  for (int c; (c = Il5Peek()) >= 0;) {
    if (c >= '0' && c <= '9') {
      v = v * 10 + (c - '0');
      if (v > 0x7fffffffL) v = 0x7fffffffL;
    } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      break;
    }
    Il5Get();
  }
  return negative ? -v : v;
}

// A length of the binary header in thousandths of an inch.
int32_t headerUnits(uint32_t v) { return int32_t((uint64_t(v) * 10 + 6144) / 12288); }

// The commas between the input and the next parenthesis or '>'.
int Il5grImageArgCount() {
  long at = Il5Tell();
  int commas = 0;
  for (int c; (c = Il5Get()) >= 0 && c != '(' && c != ')' && c != '>';) {
    if (c == '\\') {
      Il5Get();
    } else if (c == ',') {
      ++commas;
    }
  }
  Il5Seek(at);
  return commas;
}

void corners(bool write) {
  int32_t xs[3] = {BoundULX, BoundURX, BoundLLX}, ys[3] = {BoundULY, BoundURY, BoundLLY};
  for (int i = 0; i < 3; ++i) {
    if (write) {
      Iil5grWritePoint(xs[i], ys[i]);
    } else {
      Iil5grCheckScanPt(xs[i], ys[i]);
    }
  }
}

// The raster table rule at the raster number; true when the image repeats an
// earlier raster (the rest of its object is then read over).
bool rasterTableRule(int threshold) {
  int found = -1;
  for (int i = 0; i < rstrIndex; ++i) {
    if (raster[i].number == RasterID) {
      found = i;
      break;
    }
  }
  // A number reused by an image with a raster of its own gets the next number.
  if (found >= 0 && Il5grImageArgCount() > threshold) {
    RasterID = raster[rstrIndex - 1].number + 1;
    found = -1;
  }
  if (found >= 0) {
    if (!raster[found].name[0]) ReportError(4);
    if (ImageVersion == 6) PutIControl(PROGSPEC, int(RasterID));
    il5State &= ~uint32_t(InImageHead);
    SkipObj(0);
    return true;
  }
  if (rstrIndex < kRasters) {
    raster[rstrIndex].number = RasterID;
    raster[rstrIndex].name[0] = 0;
  } else {
    --rstrIndex;
  }
  if (ImageVersion == 6) PutIControl(PROGSPEC, int(RasterID));
  return false;
}

void headerDone() {
  il5State = (il5State & ~uint32_t(InImageHead)) | InImageRaster;
  imageiscopy = false;
}

void PutImageColorMap() {
  uint8_t red[256] = {}, green[256] = {}, blue[256] = {};
  if (ImDepth == 1) {
    const Il5Color &image = mapEntry(colorIndex), &fill = mapEntry(Il5FillIndex());
    red[0] = image.red, green[0] = image.green, blue[0] = image.blue;
    red[1] = fill.red, green[1] = fill.green, blue[1] = fill.blue;
  } else {
    // A map longer than 256 entries keeps its first 256.
    int n = MapLength / 3;
    for (uint8_t* plane : {red, green, blue})
      for (int i = 0; i < n; ++i) {
        uint8_t v = uint8_t(GetXByte());
        if (i < 256) plane[i] = v;
      }
  }
  setsuncolormap(sunImage, red, green, blue);
}

// Reads the compressed data list of the image into its rows.
void decodeRows(uint32_t width) {
  struct Context {
    uint32_t left, row;
  } ctx{ImLength, 0};
  auto next = [](void* c) -> int {
    auto* x = static_cast<Context*>(c);
    if (x->left == 0 || !Il5Is(InPlotData) || Il5AtEnd() || ErrType != 0) return -1;
    --x->left;
    int v = int(GetXByte());
    return Il5Is(InPlotData) ? v : -1;
  };
  auto store = [](void* c, const uint8_t* bytes, uint32_t) {
    auto* x = static_cast<Context*>(c);
    if (x->row < uint32_t(ImHeight)) setsunrow(sunImage, bytes, x->row);
    ++x->row;
  };
  il5State |= InPlotData;
  Il5DecodeRaster(next, &ctx, width, store);
}

}  // namespace

uint32_t Il5DecodeRaster(int (*next)(void*), void* ctx, uint32_t rowBytes,
                         void (*row)(void*, const uint8_t*, uint32_t)) {
  if (rowBytes == 0) return 0;
  std::vector<uint8_t> line(rowBytes, 0);
  uint32_t rows = 0, i = 0;
  bool prefix = false;
  auto emit = [&] {
    row(ctx, line.data(), rowBytes);
    ++rows;
  };
  auto put = [&](uint8_t v) {
    if (i < rowBytes) line[i] = v;
    ++i;
  };
  auto fill = [&](uint32_t n, uint8_t c) {
    for (uint32_t k = 0; k < n && i < rowBytes; ++k) line[i++] = c;
  };
  // The next row given byte by byte, as it stands.
  auto literal = [&]() {
    for (uint32_t k = 0; k < rowBytes; ++k) {
      int v = next(ctx);
      if (v < 0) return false;
      line[k] = uint8_t(v);
    }
    i = 0;
    return true;
  };
  // A row of runs of white (00) and black (FF), bits formed where colours change.
  auto runs = [&]() -> int {  // 0 go on with the next code, 1 end, -1 input ended
    std::fill(line.begin(), line.end(), 0);
    i = 0;
    uint8_t c = 0;
    bool p = false;
    auto bits = [&](int x) {
      uint8_t out = 0;
      for (int bit = 7; bit >= 0; --bit) {
        if (x & (1 << bit)) c ^= 0xFF;
        out = uint8_t(out << 1 | (c & 1));
      }
      put(out);
    };
    for (;;) {
      int b = next(ctx);
      if (b < 0) return -1;
      bool setP = false;
      if (b == 0xFC || b == 0xFA || b == 0xFF) {
        fill(rowBytes, c);
        emit();
        i = 0;
        if (b == 0xFF) return 1;
        if (b == 0xFA && !literal()) return -1;
        return 0;
      }
      if (b >= 0x09 && b <= 0xBF) {
        uint32_t n = kCodes.advance[b];
        if (p && b < 0x80) n *= 64;
        fill(n, c);
        if (b < 0x48) {
          c ^= 0xFF;
          put(uint8_t(c == 0 ? 0xFF << (b >> 3) : 0xFF >> (8 - (b >> 3))));
        } else if (b < 0x80) {
          put(uint8_t((1 << ((b >> 3) & 7)) ^ c));
        } else {
          setP = true;
        }
      } else if (b >= 0xC1 && b <= 0xC8) {
        c ^= 0xFF;
        put(uint8_t(c == 0 ? 0xFF << (b - 0xC0) : 0xFF >> (0xC8 - b)));
      } else if (b >= 0xC9 && b <= 0xCF) {
        put(uint8_t((1 << ((b >> 3) & 7)) ^ c));
      } else if ((b >= 0x01 && b <= 0x07) || b == 0xC0) {
        uint32_t n = uint32_t(b & 7) * (p ? 64 : 1);
        fill(n, c);
        int x = next(ctx);
        if (x < 0) return -1;
        bits(x);
      } else if (b >= 0xD0 && b <= 0xF9) {
        bits(kCodes.mask[b]);
      }
      p = setP;
    }
  };
  for (;;) {
    int b = next(ctx);
    if (b < 0) break;
    bool setP = false;
    if (b == 0xFC) {
      emit();
      i = 0;
    } else if (b == 0xFA) {
      emit();
      if (!literal()) break;
    } else if (b == 0xFF) {
      emit();
      return rows;
    } else if (b == 0xFB) {
      int r = runs();
      if (r != 0) return rows;
    } else if (b == 0xFD || b == 0xFE || (b < 0x80 && (b & 7) == 0)) {
      // nothing
    } else if ((b >= 0x01 && b <= 0x07) || b == 0xC0) {
      i += uint32_t(b & 7) * (prefix ? 64 : 1);
      int x = next(ctx);
      if (x < 0) break;
      if (i < rowBytes) line[i] ^= uint8_t(x);
      ++i;
    } else {
      i += kCodes.advance[b] * (prefix && b < 0x80 ? 64u : 1u);
      if (kCodes.mask[b] == 0) {
        setP = true;
      } else {
        if (i < rowBytes) line[i] ^= kCodes.mask[b];
        ++i;
      }
    }
    if (i > rowBytes) i = rowBytes;
    prefix = setP;
  }
  return rows;
}

namespace {

void PutImageRaster() {
  if (ImageVersion == 6) {
    for (int c; (c = Il5Get()) >= 0 && c != 'X';) {
    }
    Il5Get();
    Il5Get();
    ImLength = uint32_t(GetLongInt());
    Il5Get();
  }
  // Compressed rasters are decoded for the older editions when the fourth
  // argument asks for it; otherwise their rows stay clear.
  bool decode = RasterFormat == 1 && il5Edition && il5Edition->graphOutput != 0;
  if (RasterFormat == 1 && !decode) return;
  if (errorsflag) {
    // Nothing is stored: the data is read and dropped.
    il5State |= InPlotData;
    for (uint32_t n = 0; n < ImLength && Il5Is(InPlotData) && !Il5AtEnd() && ErrType == 0; ++n) GetXByte();
    return;
  }
  uint32_t width = ImDepth == 8   ? uint32_t(ImWidth) + ((ImWidth & 1) && ImageVersion != 6 ? 1 : 0)
                   : ImDepth == 1 ? (uint32_t(ImWidth) + 15) / 16 * 2
                                  : getbytewidth(sunImage);
  if (width == 0) return;
  if (decode) return decodeRows(std::max(width, getbytewidth(sunImage)));
  std::vector<uint8_t> row(std::max(width, getbytewidth(sunImage)) + 1);
  il5State |= InPlotData;
  uint32_t filled = 0, number = 0;
  for (uint32_t n = 0; n < ImLength && Il5Is(InPlotData) && !Il5AtEnd() && ErrType == 0; ++n) {
    uint8_t v = uint8_t(GetXByte());
    if (!Il5Is(InPlotData)) break;
    row[filled++] = v;
    if (filled == width) {
      if (number < uint32_t(ImHeight)) setsunrow(sunImage, row.data(), number);
      ++number;
      filled = 0;
    }
  }
  if (filled && number < uint32_t(ImHeight)) setsunrow(sunImage, row.data(), number);
}

void process24bit() {
  if (errorsflag) {
    il5State |= InPlotData;
    for (uint32_t n = 0; n < ImLength && Il5Is(InPlotData) && !Il5AtEnd() && ErrType == 0; ++n) GetXByte();
    return;
  }
  uint32_t w = uint32_t(ImWidth), plane = w + (w & 1);
  std::vector<uint8_t> planes(3 * size_t(plane)), row(3 * size_t(w) + 1);
  il5State |= InPlotData;
  uint64_t consumed = 0;
  for (uint32_t r = 0; r < uint32_t(ImHeight) && consumed < ImLength && Il5Is(InPlotData) && !Il5AtEnd() &&
                       ErrType == 0 && !errorsflag;
       ++r) {
    for (uint8_t& b : planes) b = uint8_t(GetXByte());
    consumed += planes.size();
    for (uint32_t i = 0; i < w; ++i) {
      row[3 * i] = planes[i];
      row[3 * i + 1] = planes[plane + i];
      row[3 * i + 2] = planes[2 * plane + i];
    }
    setsunrow(sunImage, row.data(), r);
  }
}

// The largest raster an image may make: a picture the input could not have
// described (beyond a generous ratio to its size) is not written.
bool rasterFits() {
  if (ImWidth <= 0 || ImHeight <= 0) return false;
  struct stat st;
  uint64_t source = InFile && fstat(fileno(InFile), &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
  uint64_t bytes = (uint64_t(ImWidth) * uint32_t(ImDepth > 0 ? ImDepth : 8) + 7) / 8 * uint64_t(ImHeight);
  return bytes <= std::min<uint64_t>(kSunMaxData, 256 * source + (uint64_t(1) << 20));
}

void writeSideFile() {
  FILE* file = VdCreateSideFile(Il5TargetDir(), "vdimage", &ImNum, ImFileName, sizeof ImFileName);
  if (rstrIndex < kRasters) {
    // The table keeps 79 characters of the name.
    size_t n = std::min(strlen(ImFileName), sizeof raster[rstrIndex].name - 1);
    memcpy(raster[rstrIndex].name, ImFileName, n);
    raster[rstrIndex].name[n] = 0;
    ++rstrIndex;
  }
  // When memory runs short the raster is made once more from the same data, its
  // rows then kept in a temporary file.
  const long data = Il5Tell();
  const bool fits = rasterFits();
  for (int attempt = 0; attempt < 2; ++attempt) {
    initerrors();
    tmpFILEswitch = uint8_t(attempt);
    if (attempt) {
      Il5Seek(data);
      if (file) rewind(file);
    }
    initsun(sunImage, ImFileName, file);
    sunImage.ownsFile = false;
    if (!fits) errorsflag = SUN_TOO_LARGE;
    setsunhead(sunImage, uint32_t(ImWidth), uint32_t(ImHeight), uint32_t(ImDepth), uint32_t(MapLength));
    // While the library's error is set the data is read and dropped.
    if (MapLength != 0) PutImageColorMap();
    if (ImDepth == 24) {
      process24bit();
    } else {
      PutImageRaster();
    }
    writesun(sunImage);
    const bool retry = errorsflag == SUN_MEMORY && attempt == 0;
    suncleanup(sunImage);
    if (!retry) break;
  }
  if (!fits) ++il5Unconverted;
  tmpFILEswitch = 0;
  if (file) {
    // The side file is the record's to close: an empty one is removed.
    sunImage.file = file;
    sunImage.ownsFile = true;
    suncleanup(sunImage);
  }
  // A side file left empty is removed: the stream names none.
  if (!file || (statusflag & 2)) ImFileName[0] = 0;
}
}  // namespace

void Il5InitImages() {
  ImageVersion = 0;
  rstrIndex = 0;
  ImNum = 0;
  RasterID = LastRasterID = 0;
  colorIndex = 7;
  MapLength = 0;
}

void Il5NewDiagramImages(bool reading) {
  if (reading) rstrIndex = 0;
  LastRasterID = RasterID = 0;
}

void Il5StartImage(int version, int older) {
  ImageVersion = older == 6 ? 7 : older ? 0 : version == 20 ? 6 : version == 18 ? 5 : 0;
  ImHeadStep = 0;
  imageiscopy = true;
  listItemsLeft = 0;
}

void Il5EndImage() {
  if (imageiscopy && !measuring()) ProcessImageRaster();
}

// The header of an older edition's version-6 image, its arguments numbered one
// past the older ones (their objects have no reserved third argument).
void ProcessImageOldHead(int& arg) {
  switch (arg - 1) {
    case 3: BoundULX = GetRoundThous(); break;
    case 4: BoundULY = GetRoundThous(); break;
    case 5: BoundURX = GetRoundThous(); break;
    case 6: BoundURY = GetRoundThous(); break;
    case 7: BoundLLX = GetRoundThous(); break;
    case 8:
      BoundLLY = GetRoundThous();
      if (measuring()) {
        corners(false);
        SkipObj(0);
      }
      break;
    case 9: CropULX = int32_t(GetLongInt()); break;
    case 10: CropULY = int32_t(GetLongInt()); break;
    case 11: CropLRX = int32_t(GetLongInt()); break;
    case 12: CropLRY = int32_t(GetLongInt()); break;
    case 13:
      ImBreakCount = breakpointcount = int32_t(Il5GetInteger());
      if (ImBreakCount <= 0) arg += 2;
      break;
    case 14: GetIlDouble(); break;
    case 15:
      GetIlDouble();
      if (--ImBreakCount > 0) arg = 14;
      break;
    case 16: case 17: case 18: Il5GetInteger(); break;
    case 19: DefWidth = GetRoundThous(); break;
    case 20: DefHeight = GetRoundThous(); break;
    case 21:
      RasterID = int32_t(Il5GetInteger());
      if (RasterID <= LastRasterID) {
        // A raster drawn before: the image refers to it by number.
        il5State &= ~uint32_t(InImageHead);
        SkipObj(0);
      } else {
        LastRasterID = RasterID;
      }
      break;
    case 33: ImWidth = int32_t(GetLongInt()); break;
    case 34: ImHeight = int32_t(GetLongInt()); break;
    case 35:
      ImDepth = int32_t(Il5GetInteger());
      MapLength = 0;
      break;
    case 36: RasterFormat = int32_t(Il5GetInteger()); break;
    case 37:
      ImLength = uint32_t(GetLongInt());
      headerDone();
      break;
    default: SkipArg(); break;
  }
}

void ProcessImage4Head(int& arg) {
  switch (arg) {
    case 4: BoundULX = GetRoundThous(); break;
    case 5: BoundULY = GetRoundThous(); break;
    case 6: BoundURX = GetRoundThous(); break;
    case 7: BoundURY = GetRoundThous(); break;
    case 8: BoundLLX = GetRoundThous(); break;
    case 9:
      BoundLLY = GetRoundThous();
      if (measuring()) {
        corners(false);
        SkipObj(0);
      }
      break;
    case 10: CropULX = int32_t(GetLongInt()); break;
    case 11: CropULY = int32_t(GetLongInt()); break;
    case 12: CropLRX = int32_t(GetLongInt()); break;
    case 13: CropLRY = int32_t(GetLongInt()); break;
    case 14: case 19: case 20: case 23: Il5GetInteger(); break;
    case 15:
      ImBreakCount = breakpointcount = int32_t(Il5GetInteger());
      if (ImBreakCount <= 0) arg += 2;
      break;
    case 16: GetIlDouble(); break;
    case 17:
      GetIlDouble();
      if (--ImBreakCount > 0) arg = 15;
      break;
    case 18: {
      int32_t number = int32_t(Il5GetInteger());
      colorIndex = 7;
      for (int i = 0; i < rgbMax && i < kIl5Colors; ++i) {
        if (rgbMap[i].number == number) {
          colorIndex = i;
          break;
        }
      }
      break;
    }
    case 21: DefWidth = GetRoundThous(); break;
    case 22: DefHeight = GetRoundThous(); break;
    case 24:
      RasterID = int32_t(Il5GetInteger());
      rasterTableRule(17);
      break;
    case 36: ImOriginX = int32_t(GetLongInt()); break;
    case 37: ImOriginY = int32_t(GetLongInt()); break;
    case 38: ImWidth = int32_t(GetLongInt() - ImOriginX + 1); break;
    case 39: ImHeight = int32_t(GetLongInt() - ImOriginY + 1); break;
    case 40: {
      ImDepth = int32_t(Il5GetInteger());
      auto plain = [](int index) {
        int32_t n = mapEntry(index).number;
        return n == 0 || n == 7;
      };
      MapLength = ImDepth == 1 && !(plain(Il5FillIndex()) && plain(colorIndex)) ? 6 : 0;
      break;
    }
    case 41: RasterFormat = int32_t(Il5GetInteger()); break;
    case 42:
      ImLength = uint32_t(GetLongInt());
      headerDone();
      break;
    default: SkipArg(); break;
  }
}

void ProcessImage6Head(int& arg) {
  if (arg < 4 || arg > 55) return;
  switch (arg) {
    case 7: BoundULX = GetRoundThous(); break;
    case 8: BoundULY = GetRoundThous(); break;
    case 9: BoundURX = GetRoundThous(); break;
    case 10: BoundURY = GetRoundThous(); break;
    case 11: BoundLLX = GetRoundThous(); break;
    case 12:
      BoundLLY = GetRoundThous();
      DefWidth = abs(BoundURX - BoundLLX);
      DefHeight = abs(BoundURY - BoundLLY);
      if (measuring()) {
        corners(false);
        SkipObj(0);
      } else {
        PutXYControl(GRSIZE, DefWidth, DefHeight);
        corners(true);
      }
      break;
    case 15: CropULX = int32_t(GetLongInt()); break;
    case 16:
      CropULY = int32_t(GetLongInt());
      if (!measuring()) PutXYControl(GRPOINT, CropULX, CropULY);
      break;
    case 17: CropLRX = int32_t(GetLongInt()); break;
    case 18:
      CropLRY = int32_t(GetLongInt());
      if (!measuring()) PutXYControl(GRPOINT, CropLRX, CropLRY);
      break;
    case 22: case 27: case 32: case 37: {
      long n = Il5GetInteger();
      if (n <= 0) {
        ++arg;
      } else {
        listItemsLeft = int(std::min(n, 100000L)) * 2;
      }
      break;
    }
    case 23: case 28: case 33: case 38:
      SkipArg();
      if (--listItemsLeft > 0) --arg;
      break;
    case 39: colorIndex = int32_t(Il5GetInteger()); break;
    case 40: Il5GetInteger(); break;
    case 42:
      RasterID = int32_t(Il5GetInteger());
      rasterTableRule(12);
      break;
    case 48: ImOriginX = int32_t(GetLongInt()); break;
    case 49: ImOriginY = int32_t(GetLongInt()); break;
    case 50: ImWidth = int32_t(GetLongInt()); break;
    case 51: ImHeight = int32_t(GetLongInt()); break;
    case 52: ImDepth = int32_t(Il5GetInteger()); break;
    case 53: RasterFormat = int32_t(Il5GetInteger()); break;
    case 55:
      MapLength = 3 * int32_t(std::min(Il5GetInteger(), 256L));
      headerDone();
      break;
    default: SkipArg(); break;
  }
}

void Il5ImageListCount(long count) {
  if (ImageVersion != 6 || !Il5Is(InImageRaster)) return;
  if (ImDepth == 8) {
    MapLength = int32_t(std::min(count, 768L));
  } else {
    ImLength = uint32_t(count);
  }
}

// Leaves the image from inside one of its data lists: the rest of the list and
// its ')' are read over, then the rest of the image object.
static void leaveImageFromList() {
  for (int c; (c = Il5Get()) >= 0 && c != ')';) {
  }
  Il5CloseDataList();
  il5State &= ~uint32_t(InImageHead | InImageRaster);
  SkipObj(0);
}

void ProcessImage3Head() {
  switch (ImHeadStep) {
    case 0: {
      DefWidth = headerUnits(GetXLongHex());
      DefHeight = headerUnits(GetXLongHex());
      if (!measuring()) PutXYControl(GRSIZE, DefWidth, DefHeight);
      BoundULX = headerUnits(GetXLongHex());
      BoundULY = headerUnits(GetXLongHex());
      BoundURX = headerUnits(GetXLongHex());
      BoundURY = headerUnits(GetXLongHex());
      BoundLLX = headerUnits(GetXLongHex());
      BoundLLY = headerUnits(GetXLongHex());
      if (measuring()) {
        corners(false);
        leaveImageFromList();
        return;
      }
      corners(true);
      GetXInt();  // the sub-editor
      CropULX = int32_t(GetXInt());
      CropULY = int32_t(GetXInt());
      PutXYControl(GRPOINT, CropULX, CropULY);
      CropLRX = int32_t(GetXInt());
      CropLRY = int32_t(GetXInt());
      PutXYControl(GRPOINT, CropLRX, CropLRY);
      ImBreakCount = breakpointcount = int32_t(GetXInt());
      ImHeadStep = ImBreakCount == 0 ? 2 : 1;
      break;
    }
    case 1:
      for (int i = 0; i < ImBreakCount && Il5Is(InPlotData | InImageHead); ++i) GetXInt();
      ImHeadStep = 2;
      break;
    case 2:
      RasterID = int32_t(GetXInt());
      PutIControl(PROGSPEC, int(RasterID));
      if (RasterID > LastRasterID) {
        LastRasterID = RasterID;
        ImHeadStep = 3;
      } else {
        leaveImageFromList();
      }
      break;
    default:
      ImWidth = int32_t(GetXInt());
      ImHeight = int32_t(GetXInt());
      PutXYControl(GRSIZE, ImWidth, ImHeight);
      ImDepth = int32_t(GetXInt());
      for (int i = 0; i < 9; ++i) GetXInt();
      RasterFormat = int32_t(GetXInt());
      ImLength = GetXLongHex();
      headerDone();
      break;
  }
}

void ProcessImageRaster() {
  if (measuring()) {
    leaveImageFromList();
    return;
  }
  PutXYControl(GRSIZE, DefWidth, DefHeight);
  corners(true);
  PutXYControl(GRPOINT, CropULX, CropULY);
  PutXYControl(GRPOINT, CropLRX, CropLRY);
  PutIControl(PROGSPEC, int(breakpointcount));
  PutIControl(PROGSPEC, int(RasterID));
  if (imageiscopy) return;
  writeSideFile();
  PutXYControl(GRSIZE, long(sunImage.width), long(sunImage.height));
  PutIControl(PROGSPEC, 0);
  PutXYControl(GRSIZE, long(sunImage.depth), long(sunImage.length));
  if (ImFileName[0]) PutSControl(GRFILE, ImFileName);
  // The data list ends here; the rest of the image is read over.
  for (int c; (c = Il5Peek()) >= 0 && c != '(';) {
    Il5Get();
    if (c == ')') break;
  }
  Il5CloseDataList();
  SkipObj(0);
  il5State &= ~uint32_t(InImageRaster);
}
