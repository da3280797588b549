// Macintosh QuickDraw pictures (versions 1 and 2): every drawing opcode becomes a
// thing with the current pen, pattern, colour and text attributes; bit and pixel
// maps become images.
#pragma once

struct GE;
struct CvtState;

// The next byte of an embedded picture, or -1 at its end.
using PictByteSource = int (*)(GE* ge, CvtState* st);

// pictRead's results beside 0.
constexpr int kPictNothingDrawn = 1;  // the input ended before anything was drawn
constexpr int kPictCut = 2;           // the input ended before the picture's end: what came before is drawn
constexpr int kPictCannotOpen = 6, kPictNoInput = 10, kPictNotPict = 83, kPictBadLength = 77;
constexpr int kPictBadPixelSize = 78;  // a pixel map of a size other than 1, 2, 4, 8, 16 or 32 bits
constexpr int kPictBadVersion = 25600;  // an unsupported version
constexpr int kPictNesting = 255;       // groups nested beyond 63, or a group end without a group
constexpr int kPictNoPlanes = 25609;    // the colour planes of a bit map cannot be allocated

// frame, when given, receives left, top, width and height of the picture frame.
int pictRead(GE* ge, CvtState* st, PictByteSource source, int frame[4]);
