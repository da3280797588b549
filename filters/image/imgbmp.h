// Windows bitmaps, from BMP files or as device-independent bitmaps held in memory
// (no file header): 1-bit pictures keep one bit a pixel with a foreground and a
// background colour, 2- to 8-bit pictures become indices into a colour map of
// their own, 16- to 32-bit pictures become 24-bit RGB. Read through the metafile
// byte layer, so one code reads files and memory.
#pragma once

#include <cstdint>
#include <cstdio>

#include "mfcore.h"

struct GE;
struct CvtState;

// The file named by the context, or the bytes of byteSource (the file header
// skipped when the context's kBmpNoFileHeader flag is set). 0, or 1 when there is
// no input or the picture is larger than its input can hold. *rowsRead, when
// given, receives the rows the data filled (run-length data may end before the
// height; the rows after stay blank).
int bmpRead(GE* ge, CvtState* cvt, MfByteGetter byteSource, int* rowsRead = nullptr);
// A DIB held in memory; with place non-zero the picture fills the context's picture
// rectangle. 24-bit pictures are reduced to 8 bits. 0, or 1 on failure.
int bmpReadForEscher(GE* ge, CvtState* cvt, const uint8_t* data, int length, int place);

struct BmpInfo {
  uint32_t headerSize;
  int32_t width, height;
  int32_t planes, bits;
  uint32_t compression;  // 0 none, 1 8-bit runs, 2 4-bit runs, 3 bit fields
  int64_t imageSize;
  int32_t xPelsPerMeter, yPelsPerMeter;
  uint32_t colorsUsed, colorsImportant;
  uint32_t colors[256];  // 0x00BBGGRR
  uint32_t masks[3];     // red, green, blue
};

// One run-length row of 4- or 8-bit pixels from data (size bytes) into row (at
// most width pixels). The bytes consumed; *end set at the end of the bitmap.
int BmpGetScanLine8(uint8_t* row, int width, const uint8_t* data, size_t size, int bits, bool* end);
int get_shift_from_mask(uint32_t mask);
// Decodes size bytes of DIB bits (rows bottom-up, top-down for a negative height)
// into the picture's pixels by bit count and compression; what the data does not
// hold stays blank. The rows the data filled.
struct ImageData;
int BmpLoadImageData(const uint8_t* data, size_t size, ImageData* im, const BmpInfo& info);
// The bytes of width x height pixels of the bit count, rows padded to 32 bits.
int64_t get_dib_size(const BmpInfo& info);
void BmpError(const char* text);
