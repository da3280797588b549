// The suite bitmap: read in its text form (the codec's), its signature form and its old
// headerless form, written in the text form.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "afileinfo.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "imgread.h"
#include "imtext.h"
#include "kvbytes.h"
#include "setpxval.h"

namespace {

// Reads a suite bitmap in one of three forms and writes it in the text form. imRead opens the
// input and picks the reader by the first bytes: '*' for the text form, 'K' and 'V' for the
// signature form, anything else for the old form. Each reader continues from where imRead left the
// stream, which imRead closes afterwards unless it is stdin. The hotspot passes between reading
// and writing through gfxHotspot.
constexpr int kImCannotOpen = 6, kImShort = 8, kImBadHeader = 30;
// imRead returns the status of imReadText unchanged, so both must use the same code for an image
// that is too large.
static_assert(kCvtNoPixels == kGfxNoMemory, "the text form's too-large code is the converter's");

ImageData* imageData(thing* t) { return t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr; }

// Whether a regular file still holds n bytes (a pipe is read as far as it goes).
bool fileHolds(FILE* f, int64_t n) {
  struct stat sb {};
  if (fstat(fileno(f), &sb) != 0 || !S_ISREG(sb.st_mode)) return true;
  return imgFileLeft(f) >= n;
}

int readSignatureForm(GE* ge, GfxState* in, FILE* f) {
  CvtState* st = &in->cvt;
  uint8_t h[9];
  if (std::fread(h, 1, 9, f) != 9) return kImShort;
  KvByteReader r(h, sizeof h);
  const int width = r.be16(), height = r.be16(), depth = r.be16();
  const bool hasMask = r.u8() != 0;
  const int colours = r.be16();
  if (depth != 1 && depth != 8) return kImNotThis;
  if (!gfxImageFits(width, height, depth)) return kGfxNoMemory;
  // Rows the file cannot hold are refused before the image is made.
  const int64_t rowsNeed = int64_t(depth == 1 ? (width + 7) / 8 : width) * height + (depth == 8 ? 3 * colours : 0);
  // Ten by four pixels need 2 * 4 = 8 bytes at depth 1, and at depth 8 with 256 colours 40 + 768 =
  // 808. A mask is not counted; its own reads below report a short file.
  if (!fileHolds(f, rowsNeed)) return kImShort;
  st->imgWidth = width;
  st->imgHeight = height;
  in->depth = depth;
  thing* t = CvtMakeThing(ge, st, depth);
  ImageData* im = imageData(t);
  if (!im) return kGfxNoMemory;
  if (depth == 8) {
    for (int i = 0; i < colours; i++) {
      uint8_t rgb[3];
      if (std::fread(rgb, 1, 3, f) != 3) return kImShort;
      char name[24];
      std::snprintf(name, sizeof name, "color%d", i);
      LoadRGBCmapEntry(ge, st, im->cmapNumber, 0, rgb[0], rgb[1], rgb[2], 0, name);
    }
  }
  // An image of no columns has no row bytes to read or copy.
  if (width == 0) return 0;
  const size_t fileRow = depth == 1 ? size_t(width + 7) / 8 : size_t(width);
  std::vector<uint8_t> row(fileRow);
  for (int y = 0; y < height; y++) {
    if (std::fread(row.data(), 1, fileRow, f) != fileRow) return kImShort;
    // A row in the file and one in the image can differ in length, so the shorter one limits the
    // copy.
    std::memcpy(im->pixels + size_t(y) * size_t(im->rowBytes), row.data(), std::min(fileRow, size_t(im->rowBytes)));
  }
  if (hasMask && im->mask) {
    const size_t maskRow = size_t(width + 7) / 8;
    row.resize(maskRow);
    for (int y = 0; y < height; y++) {
      if (std::fread(row.data(), 1, maskRow, f) != maskRow) return kImShort;
      std::memcpy(im->mask + size_t(y) * size_t(im->maskRowBytes), row.data(),
                  std::min(maskRow, size_t(im->maskRowBytes)));
    }
  }
  return 0;
}

int readOldForm(GE* ge, GfxState* in, FILE* f, int lead) {
  CvtState* st = &in->cvt;
  // lead is the OR of the first two bytes: 0 and 1 give 1, while 1 and 2 give 3 and are refused.
  // With 1 the rest of the header has 6 bytes, two of them passed over; with 0 it is just the 4 of
  // width and height.
  if (lead != 0 && lead != 1) return kImNotThis;
  uint8_t h[6];
  const size_t need = lead == 1 ? 6 : 4;
  if (std::fread(h, 1, need, f) != need) return kImShort;
  KvByteReader r(h, need);
  if (lead == 1) r.skip(2);
  const int width = r.le16(), height = r.le16();
  st->imgWidth = in->pixWidth = width;
  st->imgHeight = in->pixHeight = height;
  mlKvColormap(ge);
  st->xRes = st->yRes = 75;
  st->imgDepth = in->depth = 1;
  const size_t fileRow = size_t(width + 7) / 8, n = fileRow * size_t(height);
  if (!fileHolds(f, int64_t(n))) return kImShort;
  std::vector<uint8_t> data(n);
  if (std::fread(data.data(), 1, n, f) != n) return kImShort;
  thing* t = CvtImage(ge, st, 0, 0);
  ImageData* im = imageData(t);
  if (!im) return kGfxNoMemory;
  for (int y = 0; y < height; y++)
    for (size_t x = 0; x < fileRow && x < size_t(im->rowBytes); x++)
      im->pixels[size_t(y) * size_t(im->rowBytes) + x] = BitSpin(data[size_t(y) * fileRow + x]);
  return 0;
}

}  // namespace

// Updated when a text form is read and used by imWrite; reading the other two forms leaves it as
// it was.
GfxHotspot gfxHotspot;

int imRead(GE* ge, GfxState* in) {
  FILE* f = cvtGetFP(ge, in->fileName, "r");
  if (!f) return kImCannotOpen;
  int status;
  const int c = std::fgetc(f);
  if (c == '*') {
    // The '*' is put back so that the header parser gets the whole line.
    std::ungetc(c, f);
    char line[4090];
    AFileInfo info{};
    if (!std::fgets(line, sizeof line, f)) {
      status = kImBadHeader;
    } else {
      const int h = AFileInfoFromHeader(line, &info);
      if ((h != 0 && h != A_HDR_NEWER) || info.docType != A_DOC_RASTER || info.minVersion > 400) {
        status = kImBadHeader;
      } else {
        // Starts from the present values and is copied back whatever the status, so they stay if
        // imReadText does not change them.
        ImHotspot hotspot;
        hotspot.x = gfxHotspot.x, hotspot.y = gfxHotspot.y;
        status = imReadText(ge, &in->cvt, f, info, &in->depth, &hotspot, gfxImageFits);
        gfxHotspot.x = hotspot.x, gfxHotspot.y = hotspot.y;
      }
    }
  } else {
    // An empty file and one of a single byte both end as kImShort.
    const int c2 = c == EOF ? EOF : std::fgetc(f);
    if (c2 == EOF) status = kImShort;
    else if (c == 'K' && c2 == 'V') status = readSignatureForm(ge, in, f);
    else status = readOldForm(ge, in, f, c | c2);
  }
  if (f != stdin) std::fclose(f);
  return status;
}

int imWrite(GE* ge, GfxState* out, uint8_t** buffer, int* length) {
  CvtState* st = &out->cvt;
  st->fileName = out->fileName;
  const ImageData* im = imageData(gfxLastThing(ge));
  // The last thing must be an image with data; otherwise 1 is returned before imWriteText is
  // called.
  if (!im) return 1;
  ImHotspot hotspot;
  hotspot.x = gfxHotspot.x, hotspot.y = gfxHotspot.y;
  return imWriteText(ge, st, im, hotspot, buffer, length);
}
