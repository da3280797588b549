// fromwp6: the bitmaps of WPG 2 pictures. Each bitmap's pixels (1, 2, 4 or 8
// bits, plain or run-length coded) are decoded into a Sun raster side file
// beside the target, and the stream gets a graphic object naming that file.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fromwp6.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "wpg2.h"

namespace {

constexpr int kLineBuffer = 2048;

struct Raster {
  FILE* file;
  int depthCode;
  long scanPos, lineBytes, lineBytesPadded, linesLeft;
  uint8_t prevLine[kLineBuffer], curLine[kLineBuffer];
};

void writeScanLine(Raster& r) {
  if (r.linesLeft <= 0) return;
  if (fwrite(r.curLine, 1, size_t(r.lineBytesPadded), r.file) != size_t(r.lineBytesPadded)) ReportError(VD_ERR_WRITE);
  memcpy(r.prevLine, r.curLine, size_t(r.lineBytesPadded));
  r.scanPos = 0;
  r.linesLeft--;
}

void writeScan(Raster& r, int byte) {
  if (r.linesLeft <= 0) return;
  switch (r.depthCode) {
    case 1: case 4: r.curLine[r.scanPos++] = uint8_t(byte); break;
    case 2:
      for (int shift = 6; shift >= 0; shift -= 2) r.curLine[r.scanPos++] = uint8_t(byte >> shift & 3);
      break;
    case 3:
      r.curLine[r.scanPos++] = uint8_t(byte >> 4 & 15);
      r.curLine[r.scanPos++] = uint8_t(byte & 15);
      break;
    default: return;
  }
  // Wide pixels of the line's last byte may run past the pixels of the line.
  if (r.scanPos >= r.lineBytes) writeScanLine(r);
}

void writeColorMap(FILE* f) {
  Wp6GraphicsBox& g = wpg2;
  uint8_t(*pal)[3] = g.bmpPaletteSet ? g.bmpPalette : g.docPalette;
  for (int k = 0; k < 3; k++)
    for (int i = 0; i < 256; i++)
      if (fputc(pal[i][k], f) == EOF) ReportError(VD_ERR_WRITE);
  g.bmpPaletteSet = 0;
}

// The most lines `bytes` bytes of bitmap data can make. A source byte is at most
// four pixels (2-bit pixels). Coded, one byte gives at most 1024 source bytes (a
// two-byte run of 256 steps of 8) or 128 lines (a two-byte repeat of 256 rows).
long reachableLines(long bytes, int depthCode, bool coded, long lineBytes) {
  long pixels = depthCode == 2 ? 4 : depthCode == 3 ? 2 : 1;
  if (!coded) return bytes * pixels / lineBytes + 1;
  return bytes * std::max(128L, 1024 * pixels / lineBytes + 1) + 1;
}

void processBMP(Wp6Stretch& in) {
  Wp6GraphicsBox& g = wpg2;
  long w = in.u16(), h = in.u16();
  int d = in.u8(), c = in.u8();
  Iwp6sPutSgnXYControl(GRPOINT, 0, 0);
  Iwp6sPutSgnXYControl(GRPOINT, int32_t(w - 1), int32_t(h - 1));
  Iwp6sPutIControl(PROGSPEC, 0);
  static Raster r;
  memset(&r, 0, sizeof r);  // cleared: padding never carries another image's bytes
  r.depthCode = d;
  int depth = d == 1 ? 1 : 8;
  r.lineBytes = d == 1 ? (w + 7) / 8 : w;
  r.lineBytesPadded = (r.lineBytes + 1) & ~1L;
  r.linesLeft = h;
  if (w == 0 || h == 0) return;  // no pixels: nothing to leave out
  // Depth codes outside 1 to 4 give no pixels, and a line must fit its buffer
  // with the two pixels a last 4-bit byte may add: such a bitmap is left out.
  if (d < 1 || d > 4) {
    Iwp6ReportLoss("A bitmap has a depth code other than 1 to 4: the picture is left out.\n");
    return;
  }
  if (r.lineBytesPadded + 4 > kLineBuffer) {
    Iwp6ReportLoss("A bitmap's lines are wider than 2044 bytes: the picture is left out.\n");
    return;
  }
  // Lines that data cut short lacks are completed from the line buffer; a bitmap
  // that claims more lines than its data could ever make is damaged, and
  // completing it would write a raster of many megabytes from a few bytes.
  if (h > reachableLines(in.end - in.at, d, c != 0, r.lineBytes)) {
    Iwp6ReportLoss("A bitmap claims more lines than its data can hold: the picture is left out.\n");
    return;
  }
  r.file = Iwp6gOpenSideFile();
  if (!r.file) {
    ReportError(VD_ERR_OPEN_DST);
    return;
  }
  // Type 1, the standard raster layout (type 0 is the old one, which readers
  // of the format refuse).
  if (!VdWriteSunHeader(r.file, uint32_t(w), uint32_t(h), uint32_t(depth), uint32_t(r.lineBytesPadded * h), 1,
                        depth == 8 ? 1 : 0, depth == 8 ? 768 : 0))
    ReportError(VD_ERR_WRITE);
  if (depth == 8) writeColorMap(r.file);
  Iwp6sPutIControl(PROGSPEC, unsigned(g.sideFileCount) & 0xFFFF);
  Iwp6sPutXYControl(GRSIZE, uint32_t(w), uint32_t(h));
  Iwp6sPutIControl(PROGSPEC, 0);
  Iwp6sPutXYControl(GRSIZE, uint32_t(depth), uint32_t(r.lineBytesPadded * h));
  int unit = 1, last = 0xFF;
  auto repeat = [&](long n, int byte) {
    for (long i = 0; i < n && r.linesLeft > 0; i++) writeScan(r, byte);
  };
  while (r.linesLeft > 0 && !ErrType) {
    if (in.over) {
      // The data ended: the remaining lines are completed with what the line holds.
      writeScanLine(r);
      continue;
    }
    if (!c) {
      writeScan(r, in.u8());
      continue;
    }
    int b = in.u8();
    if (b <= wpg2rec::kLiteralMax) {
      for (long i = 0; i < long(b + 1) * unit && r.linesLeft > 0 && !in.over; i++) writeScan(r, in.u8());
    } else if (b == wpg2rec::kRunUnit) {
      unit = std::clamp(in.u8(), 1, 8);
    } else if (b == wpg2rec::kXorLine) {
      for (long i = 0; i < r.lineBytesPadded; i++) r.curLine[i] ^= r.prevLine[i];
      writeScanLine(r);
    } else if (b == wpg2rec::kZeroRun) {
      repeat(long(in.u8() + 1) * unit, 0x00);
    } else if (b <= wpg2rec::kRunLast) {
      last = in.u8();
      repeat(long((b & 0x7F) + 1) * unit, last);
    } else if (b == wpg2rec::kRepeatLast) {
      repeat(in.u8() + 1, last);
    } else if (b == wpg2rec::kRepeatRows) {
      int n = in.u8();
      for (int i = 0; i <= n && r.linesLeft > 0; i++) {
        memcpy(r.curLine, r.prevLine, size_t(r.lineBytesPadded));
        writeScanLine(r);
      }
    } else {
      repeat(long(in.u8() + 1) * unit, 0xFF);
    }
  }
  fclose(r.file);
  r.file = nullptr;
  if (!ErrType) Iwp6sPutSControl(GRFILE, g.sideFileName);
}

}  // namespace

void Iwp6rReadBitmap(Wp6Stretch& in, long children, long recordEnd) {
  Iwp6gCharacterization(in);
  Wp6Point p = Iwp6gReadPoint(in), q = Iwp6gReadPoint(in);
  in.seek(recordEnd);
  Iwp6sPutBControl(FRAMPROP, 2);
  Iwp6sPutBControl(GROBJECT, 1);
  Iwp6sPutIControl(PROGSPEC, 0);
  Iwp6sPutIControl(GRROTATE, 0);
  int64_t w = std::llabs(int64_t(q.x) - p.x), h = std::llabs(int64_t(q.y) - p.y);
  Iwp6sWriteGraphSize(uint32_t(w), uint32_t(h));
  Iwp6sWriteVectorPoint(p.x, int32_t(p.y + h));
  Iwp6sWriteVectorPoint(int32_t(p.x + w), int32_t(p.y + h));
  Iwp6sWriteVectorPoint(p.x, p.y);
  for (long k = 0; k < children && !in.over && !ErrType; k++) {
    Wp6WpgRecord child;
    if (!Iwp6gReadRecord(in, &child)) break;
    long end = child.data + child.size;
    Wp6Stretch data(child.data, std::min(end, in.end));
    const bool palette = child.type == wpg2rec::kPalette8 || child.type == wpg2rec::kPalette16;
    if (palette) Iwp6gaReadColorPalette(data, 27, child.type);
    else if (child.type == wpg2rec::kBitmapData) processBMP(data);
    // A palette or pixel record too short for what it holds.
    if (data.cut && palette) Iwp6ReportLoss("A bitmap's palette is cut short: the colours after the cut are not the picture's.\n");
    else if (data.cut) Iwp6ReportLoss("A bitmap's data is cut short: the lines it lacks repeat the last line read.\n");
    in.seek(end);
  }
  Iwp6sPutBControl(GROBJECT, 0);
  Iwp6sPutBControl(FRAMPROP, 1);
}
