// The WordPerfect 5 writer's raster pictures: a raster object of a frame names a
// Sun raster side file; its colour map and rows become a WPG 1 colour map and a
// run-length-encoded placed bitmap (type 0x14) in the box's picture. A raster
// object that only repeats an earlier identifier is converted again from the
// earlier side file. Sun raster headers are big-endian.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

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
  int idStep = 0, posStep = 0, sizeStep = 0;
  int16_t id = 0;
  int32_t px[3]{}, py[3]{};
  int32_t rot = 360, llx = 0, lly = 0, urx = 0, ury = 0;
  std::vector<RasterEntry> list;
};
RasterState ras;

constexpr uint8_t kByteMasks[8] = {0xFF, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

uint32_t getLong(const uint8_t* b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }

void trace(int level, const char* text) {
  if (Display > level) fputs(text, stdout);
}

struct RfHeader {
  uint32_t width = 0, height = 0, depth = 0, length = 0, type = 0, mapType = 0, mapLength = 0;
  bool compressed = false;
};

bool getRfHeader(FILE* f, RfHeader& h, long fileSize) {
  uint8_t head[32];
  if (fread(head, 1, 32, f) != 32) return false;
  if (Display > 1) {
    printf("Header: ");
    for (int i = 0; i < 16; i++) printf("%2.2x ", head[i]);
    printf("\n");
  }
  if (head[0] != 0x59 || head[1] != 0xA6 || head[2] != 0x6A || head[3] != 0x95) return false;
  h.width = getLong(head + 4);
  h.height = getLong(head + 8);
  h.depth = getLong(head + 12);
  h.length = getLong(head + 16);
  h.type = getLong(head + 20);
  h.compressed = h.type > 1;
  h.mapType = getLong(head + 24);
  h.mapLength = getLong(head + 28);
  if (h.mapType > 1) h.mapType = h.depth == 8 ? 2 : 0;
  // Only a full 256-entry map is read; no map length means no map.
  if (h.mapLength != 768) h.mapType = 0;
  if (Display > 1)
    printf("Raster header Done: W=%lu, H=%lu, D=%lu, L=%lu, MT=%lu, ML=%lu.\n", (unsigned long)h.width,
           (unsigned long)h.height, (unsigned long)h.depth, (unsigned long)h.length, (unsigned long)h.mapType,
           (unsigned long)h.mapLength);
  // The header must fit the file: its map, and rows that the data can hold.
  if (h.width == 0 || h.height == 0 || h.width > 32767 || h.height > 32767) return false;
  int64_t data = int64_t(fileSize) - 32 - int64_t(h.mapLength);
  if (data < 0) return false;
  int64_t row = h.depth == 1 ? (h.width + 15) / 16 * 2 : h.width;
  if (!h.compressed && row * int64_t(h.height) > data) return false;
  if (h.compressed && row * int64_t(h.height) > data * 86) return false;
  return true;
}

bool putColorMap(FILE* f, const RfHeader& h) {
  if (h.mapType == 0) return true;
  const uint8_t rec[8] = {0x0E, 0xFF, 0x04, 0x03, 0x00, 0x00, 0x00, 0x01};
  uint8_t planes[768];
  if (fread(planes, 1, 768, f) != 768) return false;
  for (uint8_t b : rec) PutWpgCh(b);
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

bool putBitMap(FILE* f, const RfHeader& h) {
  if (fseek(f, long(32 + h.mapLength), SEEK_SET) != 0 || !gr5.WpgFile) return false;
  fflush(gr5.WpgFile);
  long start = ftell(gr5.WpgFile);
  int n, rowLen;
  uint8_t mask = 0xFF;
  if (h.depth == 1) {
    n = int((h.width + 7) / 8);
    rowLen = int((h.width + 15) / 16 * 2);
    mask = kByteMasks[h.width % 8];
  } else if (h.depth == 8) {
    n = int(h.width);
    // Rows are padded to 16 bits.
    rowLen = !h.compressed && h.length ? int(h.length / h.height) : int((h.width + 1) & ~1u);
    if (rowLen < n) rowLen = int((h.width + 1) & ~1u);
  } else {
    return false;
  }
  // 5.1: the placed bitmap with rotation and corners; 5.0: the plain bitmap.
  bool placed = g5.ProgVer == 51;
  uint8_t rec[26] = {uint8_t(placed ? 0x14 : 0x0B), 0xFF, 0x00, 0x80, 0x00, 0x00};
  uint8_t* at = rec + 6;
  if (placed) {
    for (int32_t v : {ras.rot, ras.llx, ras.lly, ras.urx, ras.ury}) {
      PutWp5Short(at, v);
      at += 2;
    }
  }
  for (int v : {int(h.width), int(h.height), int(h.depth), 150, 150}) {
    PutWp5Short(at, v);
    at += 2;
  }
  if (Display > 1 && placed) printf("Writing W=%ld, H=%ld, D=%ld.\n", long(h.width), long(h.height), long(h.depth));
  for (uint8_t* b = rec; b < at; b++) PutWpgCh(*b);
  int32_t bitRecLength = placed ? 20 : 10;
  std::vector<uint8_t> row(static_cast<size_t>(rowLen)), prev(static_cast<size_t>(rowLen));
  std::vector<uint8_t> out;
  bool havePrev = false;
  int repeats = 0;
  auto flushRepeats = [&] {
    if (repeats == 0) return;
    PutWpgCh(0);
    PutWpgCh(repeats);
    bitRecLength += 2;
    repeats = 0;
  };
  for (uint32_t r = 0; r < h.height && ErrType == 0; r++) {
    std::fill(row.begin(), row.end(), 0);
    if (h.compressed) {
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
    } else {
      size_t got = fread(row.data(), 1, size_t(rowLen), f);
      if (got == 0) break;
    }
    // A set bit of a Sun raster is black, of a WPG bitmap white.
    if (h.depth == 1)
      for (int i = 0; i < n; i++) row[size_t(i)] = uint8_t(~row[size_t(i)]);
    row[size_t(n - 1)] &= mask;
    if (havePrev && memcmp(row.data(), prev.data(), size_t(n)) == 0) {
      if (++repeats == 255) flushRepeats();
      continue;
    }
    flushRepeats();
    out.clear();
    encodeRow(row.data(), n, out);
    for (uint8_t b : out) PutWpgCh(b);
    bitRecLength += int32_t(out.size());
    prev.swap(row);
    havePrev = true;
  }
  flushRepeats();
  if (ErrType) return false;
  long end = ftell(gr5.WpgFile);
  uint8_t len[4];
  PutWp5Short(len, int(((uint32_t(bitRecLength) >> 16) & 0xFFFF) | 0x8000));
  PutWp5Short(len + 2, int(bitRecLength & 0xFFFF));
  fflush(gr5.WpgFile);
  if (fseek(gr5.WpgFile, start + 2, SEEK_SET) != 0 || fwrite(len, 1, 4, gr5.WpgFile) != 4 ||
      fseek(gr5.WpgFile, end, SEEK_SET) != 0)
    return false;
  gr5.ImageSizeCurr += 6 + bitRecLength;
  if (Display > 1) printf("Done with bitmap at %lx in WpgFile.\n", static_cast<unsigned long>(end));
  return true;
}

void processRaster(const std::string& name) {
  if (Display > 1) printf("Opening file %s.\n", name.c_str());
  FILE* f = fopen(name.c_str(), "rb");
  if (!f) return;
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
  struct stat st;
  long fileSize = fstat(fileno(f), &st) == 0 ? long(st.st_size) : 0;
  RfHeader h;
  bool ok = getRfHeader(f, h, fileSize) && putColorMap(f, h) && putBitMap(f, h);
  if (!ok) {
    fflush(gr5.WpgFile);
    if (fseek(gr5.WpgFile, mark, SEEK_SET) != 0 || ftruncate(fileno(gr5.WpgFile), mark) != 0)
      ReportError(VD_ERR_WRITE);
    gr5.ImageSizeCurr = size;
    trace(1, "Error in raster, removed.\n");
  } else {
    gr5.grContents = 1;
  }
  fclose(f);
}

int32_t roundHalfUp(double v) { return int32_t(std::floor(v + 0.5)); }

// The picture's rotation and corners from its three points: P0 and P1 along its
// top edge, P1 and P2 at opposite corners.
void setRaster() {
  const int32_t *X = ras.px, *Y = ras.py;
  ras.rot = 360;
  if (Y[0] == Y[1] && X[0] == X[2]) {
    if (Y[1] < Y[2]) {
      ras.rot = 0;
      ras.llx = X[0];
      ras.lly = Y[2];
      ras.urx = X[1];
      ras.ury = Y[1];
    } else {
      ras.rot = 180;
      ras.llx = X[1];
      ras.lly = Y[1];
      ras.urx = X[0];
      ras.ury = Y[2];
    }
  } else {
    double theta = X[0] == X[1] && Y[0] == Y[1] ? 0 : std::atan2(double(Y[0] - Y[1]), double(X[1] - X[0]));
    int32_t rot = roundHalfUp(theta * 180 / 3.14159265);
    while (rot < 0) rot += 360;
    while (rot > 359) rot -= 360;
    ras.rot = rot;
    int32_t cx = (X[1] + X[2]) / 2, cy = (Y[1] + Y[2]) / 2;
    double phi = std::atan2(double(Y[2] - Y[1]), double(X[1] - X[2]));
    double alpha = phi - theta;
    if (alpha > 3.14159265) alpha -= 6.2831853;
    if (alpha < -3.14159265) alpha += 6.2831853;
    double dx = X[1] - X[2], dy = Y[1] - Y[2];
    double r = 0.5 * std::sqrt(dx * dx + dy * dy);
    int32_t w = roundHalfUp(r * std::cos(alpha)), hh = roundHalfUp(r * std::sin(alpha));
    ras.llx = cx - w;
    ras.lly = cy + hh;
    ras.urx = cx + w;
    ras.ury = cy - hh;
  }
  if (g5.ProgVer == 50) {
    // The picture is the box.
    Wp5Box& box = gr5.BoxCurr;
    box.x += ras.llx;
    box.y += ras.ury;
    box.width = uint32_t(ras.urx - ras.llx);
    box.height = uint32_t(ras.lly - ras.ury);
    box.rasterExtra = ras.rot;
  }
  int32_t bh = int32_t(gr5.BoxCurr.height), bw = int32_t(gr5.BoxCurr.width);
  ras.lly = bh - ras.lly;
  ras.ury = bh - ras.ury;
  if (int16_t(ras.llx) < 0) ras.llx = 0;
  if (int16_t(ras.lly) < 0) ras.lly = 0;
  if (int16_t(ras.urx) < 0) ras.urx = bw;
  if (int16_t(ras.ury) < 0) ras.ury = bh;
}

}  // namespace

void Owp5RfReset() { ras = RasterState{}; }

void Owp5RfInitRaster() { ras.idStep = ras.posStep = ras.sizeStep = 0; }

void StartRasterObj() {
  Owp5RfInitRaster();
  gr5.VectorObject = 1;
}

void GetRasterID() {
  if (ras.idStep == 2) ras.id = int16_t(IControl);
  ras.idStep++;
}

void GetRasterPos() {
  if (ras.posStep < 3) {
    ras.px[ras.posStep] = GrCoord(LControl) + gr5.XOff;
    ras.py[ras.posStep] = GrCoord(YControl) + gr5.YOff;
    if (ras.posStep == 2) setRaster();
  }
  if (ras.posStep < 1000) ras.posStep++;
}

void GetRasterSize() {
  if (ras.sizeStep == 1 && g5.ProgVer == 50) {
    // The second size is in pixels at 150 dots per inch.
    gr5.BoxCurr.innerWidth = int32_t(8 * int64_t(LControl));
    gr5.BoxCurr.innerHeight = int32_t(8 * int64_t(YControl));
  }
  if (ras.sizeStep < 1000) ras.sizeStep++;
}

void RecordRasterObject() {
  std::string name = SControl;
  if (int(ras.list.size()) < kMaxRasters) ras.list.push_back({ras.id, name});
  processRaster(name);
}

bool Owp5RfRasterIsDuplicate() { return ras.idStep == 3 && ras.sizeStep == 1; }

void RepeatRasterObject() {
  for (const RasterEntry& e : ras.list)
    if (e.id == ras.id) {
      processRaster(e.file);
      return;
    }
}
