// Text drawn by the rasteriser and into the SE drawing stream: the switch that sends
// the text engine's output to the stream, the stream's text record and the painting
// of a text fill through a glyph's one-bit image. The stream writer and the raster
// fill are not part of this library yet: until they are, both entries keep a log of
// their calls (with the arguments that matter to a caller), and do nothing else.
#pragma once

#include <cstdint>

struct Kvtext;
struct FillPattern;
typedef struct _GdkImage GdkImage;

// Non-zero while drawing goes to the SE drawing stream instead of the screen.
extern int TmAmSE;

// Writes a laid-out text into the SE stream; pass 2 drop shadow, 1 counter-shadow,
// 0 the text. 0 for a null text, else 1.
int seText(Kvtext* text, const int32_t* clip, int pass);
// Paints the fill through the set bits of the one-bit image at (x, y) of the view.
void digitizeFillText(void* view, GdkImage* image, int x, int y, int height, int width, FillPattern* fill);

struct SeTextCall {
  Kvtext* text;
  int pass;
  int hasClip;
  int32_t clip[4];
};
struct FillTextCall {
  void* view;
  int x, y, height, width;
  int setBits;  // set pixels of the image within height x width
  FillPattern* fill;
};
constexpr int kImgTextLogSize = 64;
extern SeTextCall seTextLog[kImgTextLogSize];
extern int seTextLogCount;  // calls made; the log keeps the first kImgTextLogSize
extern FillTextCall fillTextLog[kImgTextLogSize];
extern int fillTextLogCount;
void imgTextLogClear();
