// The metafile reader's byte layer and colour helpers, shared with the bitmap
// reader: the process-wide byte getter (a file, or the conversion's memory input),
// stretches of bytes read through it and parsed with the bounded reader, COLORREF (0x00BBGGRR) and packed CMYK
// (K << 24 | Y << 16 | M << 8 | C) conversions, and colour maps made from
// metafile colours.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "kvbytes.h"

struct GE;
struct CvtState;

// The next input byte, 0 to 255.
using MfByteGetter = int (*)(GE*, CvtState*, FILE*);
extern MfByteGetter MfGetByte;

// The file's next byte; the end of the file reads as 255.
int MfReadByte(GE* ge, CvtState* cvt, FILE* file);
// The conversion's own byte source (its memory input unwinds at its end).
int MfCvtByte(GE* ge, CvtState* cvt, FILE* file);

void Mfrgb2cmyk(uint32_t rgb, uint32_t* out);
// The suite's 8-bit characters as Unicode: Latin-1 from 160 (and below 128), and at
// 128 to 159 the characters the Windows set has there (the euro sign, dashes,
// quotes); 0 where the set has none. MfSuiteCharOf gives the way back, "?" for a
// code point the set has not.
uint32_t MfUnicodeOf(unsigned char c);
char MfSuiteCharOf(uint32_t code);
void Mfcmyk2rgb(uint32_t cmyk, uint32_t* out);
// A new colour map, with entries "Color %d" of the colours when they are given;
// its number.
int MfAddColorMap(GE* ge, CvtState* cvt, int count, const uint32_t* colours);

// Reads n bytes through the byte getter into out: a file or the conversion's
// memory input in one piece, any other getter byte by byte. Past the end a file
// reads as 255 and memory input unwinds as the byte source does.
void MfReadBytes(GE* ge, CvtState* cvt, FILE* file, uint8_t* out, size_t n);

// The input's next n bytes, read through the byte getter as MfReadBytes reads them,
// to be parsed by a bounded reader (little-endian). The buffer is kept for the next
// read, which ends the previous reader's use.
class MfInput {
 public:
  MfInput(GE* ge, CvtState* cvt, FILE* file) : ge_(ge), cvt_(cvt), file_(file) {}
  KvByteReader read(size_t n) {
    buf_.resize(n);
    MfReadBytes(ge_, cvt_, file_, buf_.data(), n);
    return KvByteReader(buf_.data(), n);
  }

 private:
  GE* ge_;
  CvtState* cvt_;
  FILE* file_;
  std::vector<uint8_t> buf_;
};
