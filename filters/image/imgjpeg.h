// JPEG pictures read into 8-bit IMAGE things (greys get a 256-grey map, colour is
// quantised to at most 256 colours by the library) and pictures written as JPEG.
// Results: 0; 1 a library error or a picture too large for its input; 2 the data
// end before the picture's last row (the picture is made, its missing rows grey);
// 6 the file cannot be opened; 8 no complete JPEG header.
#pragma once

#include <cstdint>
#include <cstdio>

struct GE;
struct CvtState;
struct thing;

constexpr int kJpegLibraryError = 1;
constexpr int kJpegCut = 2;
constexpr int kJpegNoFile = 6;
constexpr int kJpegNoHeader = 8;

int jpegRead(GE* ge, CvtState* cvt);
int jpegReadFromFile(GE* ge, CvtState* cvt, FILE* file);
// JPEG bytes held in memory; with place non-zero the picture fills the context's
// picture rectangle.
int jpegReadForEscher(GE* ge, CvtState* cvt, const uint8_t* data, int length, int place);

// The last picture of the current page, to the file named by the context.
int jpegWrite(GE* ge, CvtState* cvt, int quality);
// Writes the picture to path and keeps the file open in the context; 0, or 1 when
// the file cannot be opened or the library fails.
int jpeg_write(GE* ge, CvtState* cvt, thing* t, int quality, const char* path);
// The picture encoded into a new block from the document (both outputs cleared
// first, and left so on failure). 0, or 1 on a library error.
int jpegWriteToBuffer(GE* ge, CvtState* cvt, thing* t, uint8_t** data, int* length, int quality);
// Appends n bytes to the context's memory output through its scratch buffer
// (grown by whole blocks to hold them). 0, or 1 when a buffer cannot grow.
int jpego_output(GE* ge, CvtState* cvt, const uint8_t* bytes, int n);
