// Text drawn by the rasteriser and into the SE drawing stream: the switch that sends
// the text engine's output to the stream, the stream's text record, the text boxes
// of a raster and the painting of a text fill through a glyph's one-bit image.
#pragma once

#include <cstdint>

struct Kvtext;
struct FillPattern;
typedef struct _GdkImage GdkImage;

// Non-zero while drawing goes to the SE drawing stream instead of the screen.
extern int TmAmSE;

// Writes a laid-out text into the SE stream as one text record (none for a text
// without characters) and draws its bullets; pass 2 drop shadow, 1 counter-shadow,
// 0 the text. 0 for a null text, else 1.
int seText(Kvtext* text, const int32_t* clip, int pass);
// The text records seText has written, its bullets' own records included: a reader
// of the stream learns from it how many records a text box left there.
extern int seTextRecords;
// Hands the glyph image at (x, y) of the view to the sink of that view; a text box
// of a raster paints its fill through the image's set bits (runs starting right of
// or below the raster draw nothing).
void digitizeFillText(void* view, GdkImage* image, int x, int y, int height, int width, FillPattern* fill);

// Who is handed the glyphs of the text whose view context is view: set only while
// that text is drawn. draw, when given, draws another text into the same view at the
// view's zoom (a bullet of that text, which is a text of its own).
struct ImgTextSink {
  void* view;
  void (*paint)(void* view, GdkImage* image, int x, int y, int height, int width, FillPattern* fill);
  char* (*draw)(void* view, Kvtext* text);
};
extern ImgTextSink imgTextSink;

struct GE;
struct CvtState;
struct thing;
struct Extent;
// Draws a text box (other things go to digitizePart) into the raster of cvt: pass 0
// the text with its local shadow or emboss, pass 1 only a back shadow. 0, or 1 when
// the engine fails or no display is open for its fonts.
int digitizeTextboxPart(GE* ge, thing* t, CvtState* cvt, const Extent& rect, int pass);
// The text engine's colour set-up over colour map 0, once a process: KvColors from
// the map, white and black found (or put at entries 2 and 1), and TarnPixels with
// the white index at 0 and the black one elsewhere.
void init_pixels(GE* ge);
extern uint32_t TarnPixels[256];

struct FillTextCall {
  void* view;
  int x, y, height, width;
  int setBits;  // set pixels of the image within height x width
  FillPattern* fill;
};
constexpr int kImgTextLogSize = 64;
extern FillTextCall fillTextLog[kImgTextLogSize];
extern int fillTextLogCount;
void imgTextLogClear();
