// The BMP and DIB reader.
#include "imgbmp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtstate.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "imgquant.h"
#include "imgread.h"
#include "mlread.h"

namespace {

// Turns a BMP file, or a bitmap in memory without a file header, into an image thing. bmpRead
// parses the headers and colour table and checks the claimed sizes against the bytes at hand
// before it reads the pixel data into one buffer. BmpProcessBitmap then sets size, resolution and
// colours in the conversion state, makes the image and has BmpLoadImageData pick a row reader by
// bit count. The row readers return how many rows they got, so short data gives a partial picture
// and not a failure. bmpReadForEscher wraps the same path for bitmap data handed over in memory.
void (*bmpErrorFunc)(const char*) = BmpError;

struct BmpFileHeader {
  int type;
  uint32_t size;
  int reserved[2];
  uint32_t offset;
};

void BmpReadFileHeader(MfInput& input, BmpFileHeader* h) {
  KvByteReader in = input.read(14);
  h->type = in.le16();
  h->size = in.le32();
  h->reserved[0] = in.sle16();
  h->reserved[1] = in.sle16();
  h->offset = in.le32();
}

// The bytes the input holds after the current position.
int64_t bytesLeft(CvtState* cvt, FILE* f) { return f ? imgFileLeft(f) : imgMemoryLeft(cvt); }

// Skips n bytes; false when the input ends first (a header size read past the end
// of a short file claims four thousand million bytes).
bool skipBytes(GE* ge, CvtState* cvt, FILE* f, int64_t n) {
  if (n > bytesLeft(cvt, f)) return false;
  if (f) return std::fseek(f, long(n), SEEK_CUR) == 0;
  // Memory input has to be stepped through MfGetByte to move its position; the test above bounds
  // the loop.
  for (int64_t i = 0; i < n; i++) MfGetByte(ge, cvt, f);
  return true;
}

// The information header with its masks and colour table. A header longer than
// the 40 bytes read (the later versions) is skipped up to the colour table. False
// when the input ends inside the header.
bool BmpReadBitmapInfo(GE* ge, CvtState* cvt, FILE* f, MfInput& input, BmpInfo* info) {
  *info = BmpInfo{};
  info->headerSize = input.read(4).le32();
  int64_t read = 4;
  if (info->headerSize == 12) {
    KvByteReader in = input.read(8);
    info->width = in.sle16();
    info->height = in.sle16();
    info->planes = in.le16();
    info->bits = in.le16();
    read = 12;
  } else {
    KvByteReader in = input.read(36);
    info->width = in.sle32();
    info->height = in.sle32();
    info->planes = in.le16();
    info->bits = in.le16();
    info->compression = in.le32();
    info->imageSize = in.sle32();
    info->xPelsPerMeter = in.sle32();
    info->yPelsPerMeter = in.sle32();
    info->colorsUsed = in.le32();
    info->colorsImportant = in.le32();
    read = 40;
  }
  // These 5-5-5 masks are the default for 16 bits, overwritten below when the file brings its own.
  if (info->bits == 16) {
    info->masks[0] = 0x7C00;
    info->masks[1] = 0x03E0;
    info->masks[2] = 0x001F;
  }
  if (info->compression == 3 && (info->bits == 16 || info->bits == 32)) {
    KvByteReader in = input.read(12);
    for (uint32_t& m : info->masks) m = in.le32();
    read += 12;
  }
  // A 108-byte header with compression 3 has 40 + 12 bytes read and 56 to skip. With a 40-byte
  // header the masks lie after it, so nothing is skipped.
  if (info->headerSize > 40 && !skipBytes(ge, cvt, f, std::max<int64_t>(int64_t(info->headerSize) - read, 0)))
    return false;
  if (info->bits > 0 && info->bits < 16) {
    const int n = 1 << std::min(info->bits, 8);
    // Table entries take 3 bytes after the 12-byte header and 4 after the others. The colour is
    // packed with red in the low byte: file bytes 255, 0, 0 give 0xFF0000, which is blue.
    const size_t entry = info->headerSize == 12 ? 3 : 4;
    KvByteReader in = input.read(size_t(n) * entry);
    for (int i = 0; i < n; i++) {
      const uint32_t b = in.u8(), g = in.u8(), r = in.u8();
      in.skip(entry - 3);
      info->colors[i] = b << 16 | g << 8 | r;
    }
  }
  return true;
}

// Whether the input's bytes can hold the picture the header claims: uncompressed
// rows must all be there; a run pair gives at most 255 pixels, so run-length data
// holds at most 128 pixels a byte.
bool BmpRowsFit(const BmpInfo& info, int64_t available) {
  if (info.compression == 1 || info.compression == 2)
    return int64_t(info.width) * std::abs(int64_t(info.height)) <= 128 * available;
  const int64_t rows = get_dib_size(info);
  // get_dib_size gives -1 when the size overflows, and that must not pass as a small size.
  return rows >= 0 && rows <= available;
}

int bmp_getColormapEntry(GE* ge, CvtState* cvt, const char* name, uint32_t cmyk) {
  return NoDupLoadCmapEntry(ge, cvt, 0, int(cmyk & 0xFF), int((cmyk >> 8) & 0xFF), int((cmyk >> 16) & 0xFF),
                            int(cmyk >> 24), 0, name);
}

// Source row r lands on picture row destRow(r): bottom-up unless top-down.
struct RowPlan {
  int rows;
  bool topDown;
  // In a bottom-up picture of 10 rows, source row 0 goes to picture row 9.
  int dest(int r) const { return topDown ? r : rows - 1 - r; }
};

// Source rows are padded to 4 bytes, so a width of 33 takes 8. The bits are inverted so that a set
// bit stands for colour-table entry 0, which BmpProcessBitmap counts on when it chooses the
// foreground.
int bmap_read_1_bit(const uint8_t* data, size_t size, ImageData* im, const RowPlan& plan) {
  const size_t src = size_t((int64_t(im->width) + 31) & ~int64_t(31)) / 8;
  const size_t n = std::min(size_t(im->rowBytes), src);
  int r = 0;
  for (; r < plan.rows && (size_t(r) + 1) * src <= size; r++) {
    uint8_t* out = im->pixels + size_t(plan.dest(r)) * size_t(im->rowBytes);
    for (size_t i = 0; i < n; i++) out[i] = uint8_t(~data[size_t(r) * src + i]);
  }
  return r;
}

int bmap_read_4_bit(const uint8_t* data, size_t size, ImageData* im, const RowPlan& plan, uint32_t compression) {
  if (compression == 0 || compression == 3) {
    // Two pixels share a byte and rows are padded to 4 bytes: a width of 9 rounds up to 16 pixels,
    // or 8 bytes. The tests against rowBytes drop padding pixels that would run past the picture's
    // row.
    const size_t src = size_t((int64_t(im->width) + 7) & ~int64_t(7)) / 2;
    int r = 0;
    for (; r < plan.rows && (size_t(r) + 1) * src <= size; r++) {
      uint8_t* out = im->pixels + size_t(plan.dest(r)) * size_t(im->rowBytes);
      for (size_t i = 0; i < src; i++) {
        const uint8_t v = data[size_t(r) * src + i];
        if (2 * i < size_t(im->rowBytes)) out[2 * i] = v >> 4;
        if (2 * i + 1 < size_t(im->rowBytes)) out[2 * i + 1] = v & 15;
      }
    }
    return r;
  }
  if (compression != 2) return 0;
  size_t at = 0;
  bool end = false;
  int r = 0;
  while (r < plan.rows && !end && at < size) {
    uint8_t* out = im->pixels + size_t(plan.dest(r)) * size_t(im->rowBytes);
    const int used = BmpGetScanLine8(out, im->width, data + at, size - at, 4, &end);
    at += size_t(used);
    if (used == 0) break;
    if (used != 2) r++;
  }
  return r;
}

int bmap_read_8_bit(const uint8_t* data, size_t size, ImageData* im, const RowPlan& plan, uint32_t compression) {
  int r = 0;
  if (compression == 0 || compression == 3) {
    const size_t src = size_t((int64_t(im->width) + 3) & ~int64_t(3));
    const size_t n = std::min(size_t(im->rowBytes), src);
    for (; r < plan.rows && (size_t(r) + 1) * src <= size; r++)
      std::memcpy(im->pixels + size_t(plan.dest(r)) * size_t(im->rowBytes), data + size_t(r) * src, n);
    return r;
  }
  if (compression != 1 && compression != 2) return 0;
  size_t at = 0;
  bool end = false;
  while (r < plan.rows && !end && at < size) {
    const int used =
        BmpGetScanLine8(im->pixels + size_t(plan.dest(r)) * size_t(im->rowBytes), im->width, data + at, size - at, 8, &end);
    if (used == 0) break;
    at += size_t(used);
    // An end mark after pixels still closes a row: 5, 7, 0, 1 is five pixels and uses 4 bytes. An
    // empty line, 0, 0, uses 2 bytes but leaves end false, so it counts as a row.
    if (end && used == 2) break;  // the end mark alone is no row
    r++;
  }
  return r;
}

// 16-, 24- and 32-bit rows: bytes a pixel, rows of image size / height bytes.
int bmap_read_rgb(const uint8_t* data, size_t size, ImageData* im, const RowPlan& plan, const BmpInfo& info) {
  if (info.compression != 0 && info.compression != 3) return 0;
  // The row length comes from the image size, which bmpRead fills in when the header gives none. A
  // length too short for the pixels is refused, or the last row would be read past its end.
  const size_t src = size_t(info.imageSize / std::max(plan.rows, 1));
  const int bpp = info.bits / 8;
  if (src < size_t(bpp) * size_t(im->width)) return 0;
  int shift[3];
  for (int k = 0; k < 3; k++) shift[k] = get_shift_from_mask(info.masks[k]);
  int r = 0;
  for (; r < plan.rows && (size_t(r) + 1) * src <= size; r++) {
    const uint8_t* in = data + size_t(r) * src;
    uint8_t* out = im->pixels + size_t(plan.dest(r)) * size_t(im->rowBytes);
    for (int x = 0; x < im->width; x++, in += bpp, out += 3) {
      if (bpp == 2) {
        const uint32_t v = uint32_t(in[0] | in[1] << 8);
        for (int k = 0; k < 3; k++) {
          const uint32_t m = info.masks[k];
          // Scales the masked field to 0..255: 0x4000 under mask 0x7C00 is 16 of 31, giving 131. A
          // zero mask gives 0, which avoids a division by zero.
          out[k] = m ? uint8_t(double((v & m) >> shift[k]) / double(m >> shift[k]) * 255.0) : 0;
        }
      } else {
        // Pixels are stored blue first and written red first; at 32 bits the fourth byte is
        // stepped over.
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    }
  }
  return r;
}

int BmpProcessBitmap(GE* ge, CvtState* cvt, const BmpInfo& info, const uint8_t* data, size_t size, int* rowsRead) {
  int xRes = 75, yRes = 75;
  // Pixels per metre become pixels per inch, rounded: 2835 gives 72. When either value is missing
  // or comes out below 1, both axes fall back to 75.
  if (info.xPelsPerMeter != 0 && info.yPelsPerMeter != 0) {
    xRes = int(2.54 * info.xPelsPerMeter / 100 + 0.5);
    yRes = int(2.54 * info.yPelsPerMeter / 100 + 0.5);
    if (xRes <= 0 || yRes <= 0) xRes = yRes = 75;
  }
  cvt->xRes = xRes;
  cvt->yRes = yRes;
  cvt->imgHeight = info.height < 0 ? -info.height : info.height;
  cvt->imgWidth = info.width;
  cvt->imgDepth = info.bits == 1 ? 1 : info.bits <= 8 ? 8 : 24;
  // Set bits are drawn in the foreground colour, and are the ink, the darker of
  // the two colours, as every writer of a 1-bit format takes them: colour-table
  // entry 0, unless entry 0 is the lighter (as gfxconv and some others write a
  // black and white picture), when the bits are taken the other way round.
  auto lightness = [](uint32_t c) { return (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF); };
  const bool lightFirst = info.bits == 1 && lightness(info.colors[0]) > lightness(info.colors[1]);
  // The swap of colours here and the second inversion after loading belong together; changing one
  // alone would give a negative.
  if (info.bits == 1) {
    uint32_t cmyk;
    Mfrgb2cmyk(info.colors[lightFirst ? 0 : 1], &cmyk);
    taSet(cvt->curAttrs, TA_FILL_BG, bmp_getColormapEntry(ge, cvt, "color_bg", cmyk));
    Mfrgb2cmyk(info.colors[lightFirst ? 1 : 0], &cmyk);
    taSet(cvt->curAttrs, TA_FILL_FG, bmp_getColormapEntry(ge, cvt, "color_fg", cmyk));
  }
  // CvtImage is passed no size, so the size, resolution and depth must be in cvt before this call.
  thing* t = CvtImage(ge, cvt, 0, 0);
  if (!t) return 1;
  t->attr.w[TA_THICKNESS] = 0;
  auto* im = static_cast<ImageData*>(t->data);
  // The colour map has 2 to the power of the bit count entries: 16 for 4 bits, 256 for 8.
  if (im->depth == 8) im->cmapNumber = MfAddColorMap(ge, cvt, 1 << std::clamp(info.bits, 1, 8), info.colors);
  const int rows = BmpLoadImageData(data, size, im, info);
  if (rowsRead) *rowsRead = rows;
  if (lightFirst)
    for (int64_t i = 0; i < int64_t(im->height) * im->rowBytes; i++) im->pixels[i] = uint8_t(~im->pixels[i]);
  return 0;
}

}  // namespace

// The picture must already have the depth that suits info.bits: 1 for 1, 8 for 4 and 8, 24 for the
// rest. Its own height gives the row count; the header's height gives only the direction.
int BmpLoadImageData(const uint8_t* data, size_t size, ImageData* im, const BmpInfo& info) {
  const RowPlan plan{im->height, info.height < 0};
  switch (info.bits) {
    case 1: return bmap_read_1_bit(data, size, im, plan);
    case 4: return bmap_read_4_bit(data, size, im, plan, info.compression);
    case 8: return bmap_read_8_bit(data, size, im, plan, info.compression);
    case 16:
    case 24:
    case 32: return bmap_read_rgb(data, size, im, plan, info);
    default: return 0;  // other bit counts leave the picture blank
  }
}

// Rows are rounded up to 4 bytes: 3 pixels of 24 bits are 72 bits, rounded to 96, so 12 bytes. The
// result is -1 when the total does not fit.
int64_t get_dib_size(const BmpInfo& info) {
  // bits (16 bits) times width (31) fits; times the height it may not.
  const int64_t row = ((int64_t(info.bits) * info.width + 31) & ~int64_t(31)) / 8;
  int64_t size;
  if (row < 0 || __builtin_mul_overflow(row, std::abs(int64_t(info.height)), &size)) return -1;
  return size;
}

void BmpError(const char* text) { std::fprintf(stderr, "%s\n", text); }

int get_shift_from_mask(uint32_t mask) {
  // Without this return the loop would never end on a zero mask; 0x03E0 gives 5.
  if (!mask) return 0;
  int s = 0;
  while (!(mask & 1)) mask >>= 1, s++;
  return s;
}

// Decodes one run-length row and returns the bytes used, from which the caller goes on. A row ends
// at a mark or with the data, not at the width; pixels beyond the width are counted but not
// written.
int BmpGetScanLine8(uint8_t* row, int width, const uint8_t* data, size_t size, int bits, bool* end) {
  size_t at = 0;
  int x = 0;
  auto put = [&](int v) {
    if (x < width) row[x] = uint8_t(v);
    x++;
  };
  while (at + 2 <= size) {
    const int n = data[at], v = data[at + 1];
    at += 2;
    if (n > 0) {
      // A 4-bit run alternates the two halves of its byte: count 5 with 0x12 gives 1, 2, 1, 2, 1.
      for (int i = 0; i < n; i++) put(bits == 4 ? (i % 2 ? v & 15 : v >> 4) : v);
      continue;
    }
    if (v == 0) break;  // end of line
    if (v == 1 || v == 2) {  // end of bitmap; a position jump is not followed
      *end = true;
      break;
    }
    const size_t bytes = bits == 4 ? size_t((v + 1) / 2) : size_t(v);
    // Literal pixels are padded to an even byte count: five 4-bit pixels take 3 bytes and one of
    // padding. Without this the next pair would be read one byte off.
    const size_t padded = bytes + (bytes & 1);
    for (int i = 0; i < v; i++) {
      const size_t b = at + (bits == 4 ? size_t(i / 2) : size_t(i));
      if (b >= size) break;
      put(bits == 4 ? (i % 2 ? data[b] & 15 : data[b] >> 4) : data[b]);
    }
    at = std::min(size, at + padded);
  }
  // A single leftover byte cannot form a pair, so it is counted as used and the caller's loop
  // ends.
  if (at + 2 > size && at < size) at = size;
  return int(at);
}

int bmpRead(GE* ge, CvtState* cvt, MfByteGetter byteSource, int* rowsRead) {
  bmpErrorFunc = BmpError;
  if (cvt->fileName && *cvt->fileName) cvt->file = cvtGetFP(ge, cvt->fileName, "r");
  if (!byteSource && !cvt->file) return 1;
  // Must be set before the header is read, as skipBytes takes its bytes through this pointer.
  MfGetByte = byteSource ? byteSource : MfReadByte;
  FILE* f = cvt->file;
  auto closeFile = [&] {
    if (cvt->file) std::fclose(cvt->file);
    cvt->file = nullptr;
  };
  MfInput input(ge, cvt, f);
  BmpFileHeader fh{};
  if (!cvtTest(cvt, kBmpNoFileHeader)) BmpReadFileHeader(input, &fh);
  BmpInfo info;
  if (!BmpReadBitmapInfo(ge, cvt, f, input, &info)) {
    bmpErrorFunc("bitmap: the file ends inside its header");
    closeFile();
    return 1;
  }
  const int64_t height = std::abs(int64_t(info.height));
  if (info.imageSize <= 0) info.imageSize = get_dib_size(info);
  const int depth = info.bits == 1 ? 1 : info.bits <= 8 ? 8 : 24;
  // The picture's bytes only of a width that is one: a negative width times the
  // height is no size.
  const bool widthFits = info.width > 0 && info.width <= 0xFFFFFF;
  // A pixel of 0 bits (or another count no bitmap has) gives rows of no bytes that
  // any file "holds", however many the header claims.
  const bool bitsKnown = info.bits == 1 || info.bits == 4 || info.bits == 8 || info.bits == 16 || info.bits == 24 ||
                         info.bits == 32;
  const int64_t pictureBytes = widthFits ? imgRowBytes(depth, info.width) * height : 0;
  // In a file the pixels start at the offset the file header gives, not necessarily right after
  // the colour table. Without a file header, reading goes on from the current position.
  if (f && !cvtTest(cvt, kBmpNoFileHeader)) std::fseek(f, long(fh.offset), SEEK_SET);
  const int64_t available = f ? imgFileLeft(f) : imgMemoryLeft(cvt);
  // These checks must come before the buffer is sized from the header's number. The width test
  // stands first because BmpRowsFit multiplies by the width, and the decoded size has its own
  // limit because run-length data grows.
  if (!widthFits || !bitsKnown || !imgSizeFits(info.imageSize, available) || !BmpRowsFit(info, available) ||
      !imgSizeFits(pictureBytes, kImgMaxBytes)) {
    bmpErrorFunc("bitmap: the picture's size does not fit its data");
    closeFile();
    return 1;
  }
  taSet(cvt->curAttrs, TA_SHADOW_COLOR, 1);
  std::vector<uint8_t> data(size_t(info.imageSize));
  MfReadBytes(ge, cvt, f, data.data(), data.size());
  // Verbose mode only prints the header: no image is made, rowsRead is not written, and the result
  // is still 0.
  if (cvt->verbose) {
    std::printf("Bitmap file type %d\n", fh.type);
    std::printf("width in pixels %d\n", info.width);
    std::printf("height in scanlines %d\n", info.height);
    std::printf("number of planes %d\n", info.planes);
    std::printf("bits per pixel %d\n", info.bits);
    std::printf("coding method %d\n", int(info.compression));
    std::printf("image size %d\n", int(info.imageSize));
    std::printf("x resolution %d\n", info.xPelsPerMeter);
    std::printf("y resolution %d\n", info.yPelsPerMeter);
    std::printf("colors used %d\n", int(info.colorsUsed));
    std::printf("imp colors first %d\n", int(info.colorsImportant));
    closeFile();
    return 0;
  }
  closeFile();
  mlKvColormap(ge);
  return BmpProcessBitmap(ge, cvt, info, data.data(), data.size(), rowsRead);
}

int bmpReadForEscher(GE* ge, CvtState* cvt, const uint8_t* data, int length, int place) {
  cvt->picRectWord = 0;
  // The name is set aside so that bmpRead does not open that file, and put back before each
  // return.
  char* name = cvt->fileName;
  cvt->fileName = nullptr;
  if (!data || length <= 0) {
    cvt->fileName = name;
    return 1;
  }
  int result;
  try {
    cvtInitInputStream(ge, cvt, reinterpret_cast<const char*>(data));
    // The stream is set up from a pointer alone, so the length has to be given after it.
    cvt->inSize = length;
    cvtSet(cvt, kBmpNoFileHeader);
    result = bmpRead(ge, cvt, MfCvtByte);
  } catch (const CvtEndOfInput&) {
    // Data that ends early lands here, so the flag and the file name are still restored and the
    // caller gets 1.
    result = 1;
  }
  cvtClear(cvt, kBmpNoFileHeader);
  cvt->fileName = name;
  if (result) return result;
  thing* t = cvt->curPart;
  // A 24-bit picture is reduced to 8 bits before it is placed; if that fails, it is not placed and
  // the result is 1.
  if (t && t->kind == IMAGE && static_cast<ImageData*>(t->data)->depth == 24 && image_24_to_8(ge, cvt, t, 0)) return 1;
  if (place) imgPlacePicture(ge, cvt, t);
  return 0;
}
