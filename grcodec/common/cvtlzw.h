// LZW compression of image rows and masks in graphics text documents. A bitmap is
// carried as one stream in the layout of the Unix compress program (magic bytes
// 0x1F 0x9D, a flags byte, variable-width codes packed least significant bit
// first), each byte of it passed through the document's text encoder (BIT6 or HEX)
// and ended by the encoder's row end marker.
//
// The code width and block mode persist between calls: reading a stream takes them
// from its flags byte, and the next compression writes with them.
#pragma once

#include <cstdint>

#include "cvtstream.h"

// The text encoder when compressing, the decoder when decompressing.
union CvtTextCodec {
  CvtEncodeFn encode;
  CvtDecodeFn decode;
};

constexpr int kLzwOk = 0, kLzwFailed = 1, kLzwExpanded = 2;

// Compresses rows x rowBytes bytes of the bitmap through the encoder (decompress 0,
// the column the writer's line has reached), or decompresses the next stream of the
// input through the decoder into the bitmap, never writing past rows x rowBytes
// bytes (decompress 1). 0 on success; 1 on failure (bad magic bytes, a code width
// above 16, no data, a damaged stream); 2 when a compression came out larger than
// its input (the output is complete all the same).
int ReadWriteLZW(GE* ge, CvtState* st, int column, int rows, int rowBytes, uint8_t* bitmap, CvtTextCodec codec,
                 int decompress);
