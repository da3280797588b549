// PNG pictures from files or memory (always decoded from memory: a file is read
// whole first), and the zlib helpers of the metafile readers and writers.
// Results: 0; 25606 the file cannot be opened; 25608 the file cannot be read, has
// no PNG signature, is damaged or truncated, or is too large; 25609 no memory.
#pragma once

#include <cstddef>
#include <cstdint>

struct GE;
struct CvtState;

constexpr int kImgNoInput = 25606;
constexpr int kImgUnreadable = 25608;
constexpr int kImgNoMemory = 25609;

int pngRead(GE* ge, CvtState* cvt);
// With place non-zero the picture fills the context's picture rectangle; 24-bit
// pictures are reduced to 8 bits.
int pngReadFromBuffer(GE* ge, CvtState* cvt, const uint8_t* data, int length, int place);
int pngReadForEscher(GE* ge, CvtState* cvt, const uint8_t* data, int length, int place);
int png_process_buffer(GE* ge, CvtState* cvt, const uint8_t* data, int length);

// A new block from the document with the data inflated (room for 4 x *size bytes)
// or deflated (room for *size bytes); *size becomes the result's length. Null on
// failure, or when the stated size is above 256 MiB or 1032 times the length.
uint8_t* do_zlib_uncompress(GE* ge, const uint8_t* data, size_t length, size_t* size);
uint8_t* do_zlib_compress(GE* ge, const uint8_t* data, size_t length, size_t* size);
