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

void PutImageRaster() {
  if (ImageVersion == 6) {
    for (int c; (c = Il5Get()) >= 0 && c != 'X';) {
    }
    Il5Get();
    Il5Get();
    ImLength = uint32_t(GetLongInt());
    Il5Get();
  }
  if (RasterFormat == 1) return;  // compressed rasters are not decoded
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
  initerrors();
  initsun(sunImage, ImFileName, file);
  sunImage.ownsFile = file != nullptr;
  if (!rasterFits()) {
    ++il5Unconverted;
    errorsflag = SUN_TOO_LARGE;
  }
  setsunhead(sunImage, uint32_t(ImWidth), uint32_t(ImHeight), uint32_t(ImDepth), uint32_t(MapLength));
  // While the library's error is set the data is read and dropped.
  if (MapLength != 0) PutImageColorMap();
  if (ImDepth == 24) {
    process24bit();
  } else {
    PutImageRaster();
  }
  writesun(sunImage);
  suncleanup(sunImage);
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

void Il5StartImage(int version) {
  ImageVersion = version == 20 ? 6 : version == 18 ? 5 : 0;
  ImHeadStep = 0;
  imageiscopy = true;
  listItemsLeft = 0;
}

void Il5EndImage() {
  if (imageiscopy && !measuring()) ProcessImageRaster();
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
