// The WordPerfect 5 writer's raster pictures: a raster object of a frame names a
// Sun raster side file; its colour map and rows become a WPG 1 colour map and a
// run-length-encoded placed bitmap (type 0x14) in the box's picture. A raster
// object that only repeats an earlier identifier is converted again from the
// earlier side file. Sun raster headers are big-endian.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kvbytes.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"
#include "wp5.h"
#include "wp5gr.h"

namespace {

constexpr int kMaxRasters = 50;

struct RasterEntry {
  int32_t id;
  std::string file;
};

struct RasterState {
  int RasterIDStep = 0, RasterPosStep = 0, RasterSizeStep = 0;
  int16_t RasterID = 0;
  int32_t px[3]{}, py[3]{};
  int32_t RasterRot = 360, RasterLLX = 0, RasterLLY = 0, RasterURX = 0, RasterURY = 0;
  std::vector<RasterEntry> RasList;  // its size is the count of known rasters
};
RasterState ras;

constexpr uint8_t ByteMasks[8] = {0xFF, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

void trace(int level, const char* text) {
  if (Display > level) fputs(text, stdout);
}

// The trace of 16 bytes.
void Dump16(const uint8_t* bytes) {
  for (int i = 0; i < 16; i++) printf("%2.2x ", bytes[i]);
  printf("\n");
}

// The record heads: the plain bitmap (5.0), the placed bitmap with rotation
// and corners (5.1), both at 150 dots per inch, and the 256-entry colour map.
constexpr uint8_t BitmapRec[16] = {0x0B, 0xFF, 0x00, 0x80, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0x96, 0x00, 0x96, 0x00};
constexpr uint8_t Bitmap2Rec[26] = {0x14, 0xFF, 0x00, 0x80, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0,
                                    0,    0,    0,    0,    0,    0,    0, 0, 0, 0x96, 0x00, 0x96, 0x00};
constexpr uint8_t ColorRec[8] = {0x0E, 0xFF, 0x04, 0x03, 0x00, 0x00, 0x00, 0x01};

// Writes n bytes of the bitmap record and counts them in its length.
void PutScanLine(const uint8_t* bytes, size_t n, int32_t& BitRecLength) {
  for (size_t i = 0; i < n; i++) PutWpgCh(bytes[i]);
  BitRecLength += int32_t(n);
}

struct RfHeader {
  uint32_t Width = 0, Height = 0, Depth = 0, Length = 0, RfType = 0, MapType = 0, MapLength = 0;
  bool Compressed = false;
};

// The bytes of one row as the side file holds it: 1-bit rows padded to 16 bits;
// 8-bit rows of length / height bytes, or of the width padded to 16 bits when the
// header gives no length, one too short for the width, or compressed rows.
int64_t RowLength(const RfHeader& h) {
  if (h.Depth == 1) return (int64_t(h.Width) + 15) / 16 * 2;
  const int64_t given = !h.Compressed && h.Length ? h.Length / h.Height : 0;
  return given < h.Width ? (int64_t(h.Width) + 1) & ~int64_t(1) : given;
}

// What a side raster lost: the whole picture (unreadable, a bad header, too
// few rows for its header) or the rows after the end of compressed data.
enum class RasterLoss { None, Unreadable, BadHeader, CutShort, RowsCut };

RasterLoss GetRfHeader(FILE* RfFile, RfHeader& h, long fileSize) {
  uint8_t RfHead[32];
  if (fread(RfHead, 1, 32, RfFile) != 32) return RasterLoss::BadHeader;
  if (Display > 1) {
    printf("Header: ");
    Dump16(RfHead);
  }
  // The magic, then seven values, high byte first.
  KvByteReader head(RfHead, sizeof RfHead);
  if (head.be32() != 0x59A66A95u) return RasterLoss::BadHeader;
  h.Width = head.be32();
  h.Height = head.be32();
  h.Depth = head.be32();
  h.Length = head.be32();
  h.RfType = head.be32();
  h.Compressed = h.RfType > 1;
  h.MapType = head.be32();
  h.MapLength = head.be32();
  if (h.MapType > 1) h.MapType = h.Depth == 8 ? 2 : 0;
  // Only a full 256-entry map is read; no map length means no map.
  if (h.MapLength != 768) h.MapType = 0;
  if (Display > 1)
    printf("Raster header Done: W=%lu, H=%lu, D=%lu, L=%lu, MT=%lu, ML=%lu.\n", (unsigned long)h.Width,
           (unsigned long)h.Height, (unsigned long)h.Depth, (unsigned long)h.Length, (unsigned long)h.MapType,
           (unsigned long)h.MapLength);
  // The header must fit the file: its map, and rows that the data can hold.
  if (h.Width == 0 || h.Height == 0 || h.Width > 32767 || h.Height > 32767) return RasterLoss::BadHeader;
  int64_t data = int64_t(fileSize) - 32 - int64_t(h.MapLength);
  if (data < 0) return RasterLoss::CutShort;
  // The rows as PutBitMap reads them: a length of many gigabytes for a few
  // bytes of rows would have it take rows of gigabytes.
  int64_t row = h.Depth == 1 ? RowLength(h) : std::max(int64_t(h.Width), RowLength(h));
  if (!h.Compressed && row * int64_t(h.Height) > data) return RasterLoss::CutShort;
  if (h.Compressed && row * int64_t(h.Height) > data * 86) return RasterLoss::CutShort;
  return RasterLoss::None;
}

bool PutColorMap(FILE* f, const RfHeader& h) {
  if (h.MapType == 0) return true;
  uint8_t planes[768];
  if (fread(planes, 1, 768, f) != 768) return false;
  for (uint8_t b : ColorRec) PutWpgCh(b);
  for (int i = 0; i < 256; i++) {
    PutWpgCh(planes[i]);
    PutWpgCh(planes[256 + i]);
    PutWpgCh(planes[512 + i]);
  }
  gr5.ImageSizeCurr += 776;
  trace(1, "Done with color map.\n");
  return ErrType == 0;
}

// Encodes one row: runs of a value as 80+count value (0xFF runs as 80 count),
// other bytes as count and the bytes.
void encodeRow(const uint8_t* row, int n, std::vector<uint8_t>& out) {
  int i = 0;
  while (i < n) {
    if (i + 1 < n && row[i] == row[i + 1]) {
      uint8_t v = row[i];
      int limit = v == 0xFF ? 255 : 127;
      int k = 1;
      while (i + k < n && row[i + k] == v && k < limit) k++;
      if (v == 0xFF) {
        out.push_back(0x80);
        out.push_back(uint8_t(k));
      } else {
        out.push_back(uint8_t(0x80 + k));
        out.push_back(v);
      }
      i += k;
      continue;
    }
    int start = i;
    while (i < n && i - start < 127 && !(i + 1 < n && row[i] == row[i + 1])) i++;
    out.push_back(uint8_t(i - start));
    out.insert(out.end(), row + start, row + i);
  }
}

// Writes the bitmap record; cut tells whether the file ended before its last row
// was full (the rows it holds are written, the rest left out).
bool PutBitMap(FILE* f, const RfHeader& h, bool& cut) {
  if (fseek(f, long(32 + h.MapLength), SEEK_SET) != 0 || !gr5.WpgFile) return false;
  fflush(gr5.WpgFile);
  long start = ftell(gr5.WpgFile);
  int n;
  const int64_t rowLen = RowLength(h);
  uint8_t mask = 0xFF;
  if (h.Depth == 1) {
    n = int((h.Width + 7) / 8);
    mask = ByteMasks[h.Width % 8];
  } else if (h.Depth == 8) {
    n = int(h.Width);
  } else {
    return false;
  }
  // 5.1: the placed bitmap with rotation and corners; 5.0: the plain bitmap.
  bool placed = g5.ProgVer == 51;
  uint8_t rec[26];
  memcpy(rec, placed ? Bitmap2Rec : BitmapRec, placed ? sizeof Bitmap2Rec : sizeof BitmapRec);
  uint8_t* at = rec + 6;
  if (placed) {
    for (int32_t v : {ras.RasterRot, ras.RasterLLX, ras.RasterLLY, ras.RasterURX, ras.RasterURY}) {
      PutWp5Short(at, v);
      at += 2;
    }
  }
  for (int v : {int(h.Width), int(h.Height), int(h.Depth)}) {
    PutWp5Short(at, v);
    at += 2;
  }
  at += 4;  // the resolution
  if (Display > 1 && placed) printf("Writing W=%ld, H=%ld, D=%ld.\n", long(h.Width), long(h.Height), long(h.Depth));
  for (uint8_t* b = rec; b < at; b++) PutWpgCh(*b);
  int32_t BitRecLength = placed ? 20 : 10;
  std::vector<uint8_t> row(static_cast<size_t>(rowLen)), prev(static_cast<size_t>(rowLen));
  std::vector<uint8_t> out;
  bool havePrev = false;
  int repeats = 0;
  auto flushRepeats = [&] {
    if (repeats == 0) return;
    const uint8_t count[2] = {0, uint8_t(repeats)};
    PutScanLine(count, 2, BitRecLength);
    repeats = 0;
  };
  uint32_t r = 0;
  for (; r < h.Height && ErrType == 0; r++) {
    std::fill(row.begin(), row.end(), 0);
    if (h.Compressed) {
      int got = 0;
      int c;
      while (got < rowLen && (c = getc(f)) != EOF) {
        if (c != 0x80) {
          row[size_t(got++)] = uint8_t(c);
          continue;
        }
        int k = getc(f);
        if (k == EOF) break;
        if (k == 0) {
          row[size_t(got++)] = 0x80;
          continue;
        }
        int v = getc(f);
        if (v == EOF) break;
        // A run is stopped at the row's end.
        for (int j = 0; j <= k && got < rowLen; j++) row[size_t(got++)] = uint8_t(v);
      }
      if (got == 0) break;
      if (got < rowLen) cut = true;
    } else {
      size_t got = fread(row.data(), 1, size_t(rowLen), f);
      if (got == 0) break;
      if (got < size_t(rowLen)) cut = true;
    }
    // A set bit of a Sun raster is black, of a WPG bitmap white.
    if (h.Depth == 1)
      for (int i = 0; i < n; i++) row[size_t(i)] = uint8_t(~row[size_t(i)]);
    row[size_t(n - 1)] &= mask;
    if (havePrev && memcmp(row.data(), prev.data(), size_t(n)) == 0) {
      if (++repeats == 255) flushRepeats();
      continue;
    }
    flushRepeats();
    out.clear();
    encodeRow(row.data(), n, out);
    PutScanLine(out.data(), out.size(), BitRecLength);
    prev.swap(row);
    havePrev = true;
  }
  flushRepeats();
  if (r < h.Height) cut = true;
  if (ErrType) return false;
  long end = ftell(gr5.WpgFile);
  uint8_t len[4];
  PutWp5Short(len, int(((uint32_t(BitRecLength) >> 16) & 0xFFFF) | 0x8000));
  PutWp5Short(len + 2, int(BitRecLength & 0xFFFF));
  fflush(gr5.WpgFile);
  if (fseek(gr5.WpgFile, start + 2, SEEK_SET) != 0 || fwrite(len, 1, 4, gr5.WpgFile) != 4 ||
      fseek(gr5.WpgFile, end, SEEK_SET) != 0)
    return false;
  gr5.ImageSizeCurr += 6 + BitRecLength;
  if (Display > 1) printf("Done with bitmap at %lx in WpgFile.\n", static_cast<unsigned long>(end));
  return true;
}

// A picture left out, or drawn without the rows its file lacks, is a loss of
// the run: the rest of the document is still written.
void ReportRasterLoss(RasterLoss why) {
  if (ErrType) return;  // a write error, reported as itself
  switch (why) {
    case RasterLoss::None:
      break;
    case RasterLoss::Unreadable:
      ReportLoss("A picture's raster file cannot be read: the picture is left out.\n", OutFileName);
      break;
    case RasterLoss::BadHeader:
      ReportLoss("A picture's raster file is not a 1- or 8-bit raster this writer reads: the picture is left out.\n",
                 OutFileName);
      break;
    case RasterLoss::CutShort:
      ReportLoss("A picture's raster file is cut short: the picture is left out.\n", OutFileName);
      break;
    case RasterLoss::RowsCut:
      ReportLoss("A picture's raster file is cut short: the rows it lacks are left out.\n", OutFileName);
      break;
  }
}

void ProcessRaster(const std::string& RfFileName) {
  if (Display > 1) printf("Opening file %s.\n", RfFileName.c_str());
  FILE* f = fopen(RfFileName.c_str(), "rb");
  const bool missing = !f && errno == ENOENT;
  struct stat st;
  if (f && (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))) {
    fclose(f);
    f = nullptr;
  }
  if (!f) {
    // A file that is not there is named, as every writer names it.
    if (missing) ReportMissingPicture(RfFileName.c_str());
    else ReportRasterLoss(RasterLoss::Unreadable);
    return;
  }
  trace(1, "Open succeeded.\n");
  gr5.NoFill = 1;
  PutFillAttributes();
  PutLineAttributes();
  if (!gr5.WpgFile) {
    fclose(f);
    return;
  }
  fflush(gr5.WpgFile);
  long mark = ftell(gr5.WpgFile);
  int32_t size = gr5.ImageSizeCurr;
  long fileSize = long(st.st_size);
  RfHeader h;
  RasterLoss why = GetRfHeader(f, h, fileSize);
  bool cut = false;
  if (why == RasterLoss::None && !(PutColorMap(f, h) && PutBitMap(f, h, cut)))
    why = h.Depth == 1 || h.Depth == 8 ? RasterLoss::CutShort : RasterLoss::BadHeader;
  if (why != RasterLoss::None) {
    fflush(gr5.WpgFile);
    if (fseek(gr5.WpgFile, mark, SEEK_SET) != 0 || ftruncate(fileno(gr5.WpgFile), mark) != 0)
      ReportError(VD_ERR_WRITE);
    gr5.ImageSizeCurr = size;
    trace(1, "Error in raster, removed.\n");
    ReportRasterLoss(why);
  } else {
    gr5.grContents = 1;
    if (cut) ReportRasterLoss(RasterLoss::RowsCut);
  }
  fclose(f);
}

int32_t roundHalfUp(double v) { return int32_t(std::floor(v + 0.5)); }

// The picture's rotation and corners from its three points: P0 and P1 along its
// top edge, P1 and P2 at opposite corners.
void SetRaster() {
  const int32_t *X = ras.px, *Y = ras.py;
  ras.RasterRot = 360;
  if (Y[0] == Y[1] && X[0] == X[2]) {
    if (Y[1] < Y[2]) {
      ras.RasterRot = 0;
      ras.RasterLLX = X[0];
      ras.RasterLLY = Y[2];
      ras.RasterURX = X[1];
      ras.RasterURY = Y[1];
    } else {
      ras.RasterRot = 180;
      ras.RasterLLX = X[1];
      ras.RasterLLY = Y[1];
      ras.RasterURX = X[0];
      ras.RasterURY = Y[2];
    }
  } else {
    double theta = X[0] == X[1] && Y[0] == Y[1] ? 0 : std::atan2(double(Y[0] - Y[1]), double(X[1] - X[0]));
    int32_t rot = roundHalfUp(theta * 180 / 3.14159265);
    while (rot < 0) rot += 360;
    while (rot > 359) rot -= 360;
    ras.RasterRot = rot;
    int32_t cx = (X[1] + X[2]) / 2, cy = (Y[1] + Y[2]) / 2;
    double phi = std::atan2(double(Y[2] - Y[1]), double(X[1] - X[2]));
    double alpha = phi - theta;
    if (alpha > 3.14159265) alpha -= 6.2831853;
    if (alpha < -3.14159265) alpha += 6.2831853;
    double dx = X[1] - X[2], dy = Y[1] - Y[2];
    double r = 0.5 * std::sqrt(dx * dx + dy * dy);
    int32_t w = roundHalfUp(r * std::cos(alpha)), hh = roundHalfUp(r * std::sin(alpha));
    ras.RasterLLX = cx - w;
    ras.RasterLLY = cy + hh;
    ras.RasterURX = cx + w;
    ras.RasterURY = cy - hh;
  }
  if (g5.ProgVer == 50) {
    // The picture is the box.
    Wp5Box& box = gr5.BoxCurr;
    box.x += ras.RasterLLX;
    box.y += ras.RasterURY;
    box.width = uint32_t(ras.RasterURX - ras.RasterLLX);
    box.height = uint32_t(ras.RasterLLY - ras.RasterURY);
    box.rasterExtra = ras.RasterRot;
  }
  int32_t bh = int32_t(gr5.BoxCurr.height), bw = int32_t(gr5.BoxCurr.width);
  ras.RasterLLY = bh - ras.RasterLLY;
  ras.RasterURY = bh - ras.RasterURY;
  if (int16_t(ras.RasterLLX) < 0) ras.RasterLLX = 0;
  if (int16_t(ras.RasterLLY) < 0) ras.RasterLLY = 0;
  if (int16_t(ras.RasterURX) < 0) ras.RasterURX = bw;
  if (int16_t(ras.RasterURY) < 0) ras.RasterURY = bh;
}

// The point of the record just read, in the picture's units.
void GetXYpos(int32_t& x, int32_t& y) {
  x = GrCoord(LControl) + gr5.XOff;
  y = GrCoord(YControl) + gr5.YOff;
}

}  // namespace

void Owp5RfReset() { ras = RasterState{}; }

void Owp5RfInitRaster() { ras.RasterIDStep = ras.RasterPosStep = ras.RasterSizeStep = 0; }

void StartRasterObj() {
  Owp5RfInitRaster();
  gr5.VectorObject = 1;
}

void GetRasterID() {
  if (ras.RasterIDStep == 2) ras.RasterID = int16_t(IControl);
  ras.RasterIDStep++;
}

void GetRasterPos() {
  if (ras.RasterPosStep < 3) {
    GetXYpos(ras.px[ras.RasterPosStep], ras.py[ras.RasterPosStep]);
    if (ras.RasterPosStep == 2) SetRaster();
  }
  if (ras.RasterPosStep < 1000) ras.RasterPosStep++;
}

void GetRasterSize() {
  if (ras.RasterSizeStep == 1 && g5.ProgVer == 50) {
    // The second size is in pixels at 150 dots per inch.
    gr5.BoxCurr.innerWidth = int32_t(8 * int64_t(LControl));
    gr5.BoxCurr.innerHeight = int32_t(8 * int64_t(YControl));
  }
  if (ras.RasterSizeStep < 1000) ras.RasterSizeStep++;
}

void RecordRasterObject() {
  std::string name = SControl;
  if (int(ras.RasList.size()) < kMaxRasters) ras.RasList.push_back({ras.RasterID, name});
  ProcessRaster(name);
}

bool Owp5RfRasterIsDuplicate() { return ras.RasterIDStep == 3 && ras.RasterSizeStep == 1; }

void RepeatRasterObject() {
  for (const RasterEntry& e : ras.RasList)
    if (e.id == ras.RasterID) {
      ProcessRaster(e.file);
      return;
    }
}
