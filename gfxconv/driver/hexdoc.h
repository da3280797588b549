// The suite's hexadecimal wrapping of binary data (the HEX document): a header
// line of its own document type, data lines of a blank and up to 78 upper-case
// hexadecimal digits, and the trailer line. Embedded pictures are stored this way
// inside drawings.
#pragma once

#include <cstddef>

constexpr int kHexRefused = 10245;  // already a suite document, or not a HEX document
constexpr int kHexBadData = 1;      // a data line that breaks the layout

// The data wrapped; the text (from task, freed with TaskFree) and its length
// without the terminating zero. 0 or kHexRefused.
int HEXBinToHexBuffer(int task, const char* data, int length, char** text, int* textLength);
// The data of a HEX document; 0, kHexBadData, kHexRefused or the header parser's
// code. The buffer is freed on every error.
int HEXHexToBinBuffer(int task, const char* text, int length, char** data, int* dataLength);
