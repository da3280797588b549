// Images of converted documents: IMAGE things made from the conversion state's
// image fields, their rows, masks and outlines, conversions between 1-, 8- and
// 24-bit images (Floyd-Steinberg dithering down to 1 bit), two-grey images made
// monochrome, nearest-neighbour scaling, and the byte helpers of picture readers.
#pragma once

#include <cstdint>
#include <cstdio>

#include "cvtstate.h"

struct GE;

constexpr int kCvtNoPixels = 25609;

// Bytes of one row: 1-bit rows are 16-bit aligned, 8-bit rows even, 24-bit three a pixel.
int cvtRowBytes(int depth, int columns);

thing* CvtImage(GE* ge, CvtState* st, int x, int y);
thing* CvtImageThing(GE* ge, CvtState* st, int depth, int x, int y);
thing* CvtMakeThing(GE* ge, CvtState* st, int depth);
void checkOlin(GE* ge, CvtState* st, thing* t, int flags);
int mlCreateImgMask(GE* ge, thing* image, void* unused, int fill);
// Row r counts from 1 and must lie within the image's rows; *size is the byte size
// of the pixel buffer in hand, grown to r rows when smaller.
int cvtWriteScanline(GE* ge, CvtState* st, const uint8_t* row, int r, int* size);
void cvtCheckImages(GE* ge, CvtState* st);
thing* cvtColorToMono(GE* ge, CvtState* st, thing* image, int replace);
thing* cvtMonoTo8BitColor(GE* ge, void* unused, thing* image, void* unused2);
thing* cvtTo24BitColor(GE* ge, void* unused, thing* image);
// grey: width x rows values, 0 black to 255 white; align 16 or 8 bits a row.
void FloydSteinbergDither(const uint16_t* grey, int width, int rows, int align, uint8_t* out);
int cvtScale(GE* ge, CvtState* st, int srcRowBytes, int srcRows, const uint8_t* src, int dstRowBytes, int dstRows,
             uint8_t* dst, int factor);
void cvt24to8(GE* ge, CvtState* st);
void imageBox(const thing* t, Extent* box);
void cvtSetBit(void* unused, void* unused2, uint8_t* row, int x, int on);
void ppm_writeppminit(FILE* file, int width, int height);
void Swapshort(uint8_t* buffer, int n);
void Swaplong(uint8_t* buffer, int n);
void valToMem(uint32_t value, uint8_t* bytes, int n);
