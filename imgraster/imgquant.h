// Colour reduction of 24-bit pictures to 8-bit indices with a colour map of at most
// 256 entries: the exact colours when there are few enough, else a fixed 3-3-2
// palette with error diffusion (mode 0), a median cut over the exact colour
// histogram (mode 2) or a box median cut over a 5-bit histogram (any other mode);
// and the expansion of an 8-bit picture into a 1-bit ordered dither four times its
// size. Input rasters are R, G, B, rows of exactly 3 x width bytes. One reduction
// at a time: the state is process-wide.
#pragma once

#include <cstdint>

struct GE;
struct CvtState;
struct thing;
struct GeNamedFill;

// Non-zero: the reduction prints its progress lines.
extern int32_t qntDebug;

// 0 success, 1 out of memory or a failed reduction (the 24-bit pixels are kept).
int image_24_to_8(GE* ge, CvtState* cvt, thing* t, int useMask);
int pattern_24_to_8(GE* ge, CvtState* cvt, GeNamedFill* fill, int useMask);
// Writes width x height indices (rows padded to even bytes when align is set) and
// count palette entries to the four arrays of 256 bytes. 0 success, 1 failure.
int Conv24to8(GE* ge, CvtState* cvt, const uint8_t* pic24, uint8_t* out, int width, int height, int ncolours,
              int mode, uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t* trans, int* count, int align,
              int useMask);
// Conv24to8's exact-colour check and quick method, on the reduction state it set.
int QuickCheck(GE* ge, CvtState* cvt, const uint8_t* pic24, int width, int height, int maxColours, int useMask);
int Quick24to8(const uint8_t* pic24, int width, int height);
void Init24to8();
// Expands the last picture of the current page into a new 1-bit picture.
void cvtDither(GE* ge, CvtState* cvt);

// The reduction state that the three methods share.
struct QuantState {
  const uint8_t* pic24;
  uint8_t* pic8;
  int width, height;
  int numColors;
  int alignFlag;
  uint8_t finalRed[256], finalGreen[256], finalBlue[256], finalTrans[256];
};
extern QuantState qnt;

// The two median-cut methods, on qnt: 0 success, 1 out of memory.
int boxMedianCut();                       // num_colors boxes over the 5-bit histogram
int ppmquant(const uint8_t* pic24, int width, int height, int newColors);
