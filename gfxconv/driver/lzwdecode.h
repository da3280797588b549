// The variable-width LZW decoder of the GIF reader (and later the TIFF reader):
// codes in, bytes stored row by row into an image's pixel rows, in plain or
// interlaced row order, with an optional table of the values that occurred.
#pragma once

#include <cstdint>

struct GE;
struct CvtState;
struct LzwDecoder;
struct LzwStrings;

using LzwCodeReader = int32_t (*)(GE*, CvtState*, LzwDecoder*);

constexpr uint8_t kLzwInterlaced = 0x01, kLzwLateChange = 0x08;
constexpr int kLzwStackSize = 2049, kLzwTableSize = 4096;

struct LzwDecoder {
  uint8_t flags;
  LzwCodeReader readCode;
  int32_t lastCode, width, threshold, nextFree, codeMask, endCode, clearCode, firstChar, expanding, previous,
      justRead, initialWidth, firstFree, maxLiteral, stackCount, bitPos, bitLimit, inputSize, pass;
  int32_t* stack;
  int32_t* prefix;
  int32_t* suffix;
  int32_t samplesPerPixel, column, row, rowStride, rowLength, rows, colourBits;
  uint8_t* rowStart;
  uint8_t* input;
  uint8_t* base;
  uint8_t* used;
  int32_t inputBytes;  // coded bytes in the input buffer
  int32_t rowsDone;    // rows filled, whatever their order
  LzwStrings* strings;  // the codes' strings, made by lzw_create_buffers
};

int lzw_create_buffers(GE* ge, CvtState* st, LzwDecoder* d, int32_t inputSize);
void lzw_destroy_buffers(GE* ge, CvtState* st, LzwDecoder* d);
int lzw_decompress(GE* ge, CvtState* st, LzwDecoder* d);
int32_t ReadCodeGif(GE* ge, CvtState* st, LzwDecoder* d);
// Codes most significant bit first, as TIFF's LZW strips hold them.
int32_t ReadCodeTif(GE* ge, CvtState* st, LzwDecoder* d);
void lzw_set_max_code(LzwDecoder* d);
