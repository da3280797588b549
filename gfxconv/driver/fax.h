// The CCITT coders' entry for TIFF strips and their error numbers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cvtstate.h"

struct GE;

constexpr int kFaxUndefinedCode = 25611;  // a Group 4 code of no mode
constexpr int kFaxNoData = 25612;         // no row decoded
constexpr int kFaxBadCode = 25657;        // a Group 3 bit pattern of no code
constexpr int kFaxBadHeader = 25661;

// One strip of CCITT data in the file's bytes: its offset, its byte count (0: to the
// end) and the rows it holds.
struct FaxStrip {
  uint64_t offset = 0, length = 0;
  int rows = 0;
};

// Decodes the strips (compression 2 modified Huffman, 3 Group 3, 4 Group 4; fill
// order 1 most significant bit first) into a 1-bit image thing of the width: Group 4
// of the full height, Group 3 of the rows decoded. 0, or the decoder's error, the
// image then holding the rows decoded before it; *rowsDecoded: the rows the codes
// gave.
// Rows of fewer pixels than the width (their codes end early) are padded white;
// *narrow counts them, the first one's pixels in first.
struct FaxNarrowRows {
  int count = 0;
  int first = 0;
};
int faxDecodeStrips(GE* ge, CvtState* st, const uint8_t* data, size_t size, const FaxStrip* strips, size_t count,
                    int compression, int fillOrder, int width, int height, int* rowsDecoded = nullptr,
                    FaxNarrowRows* narrow = nullptr);
