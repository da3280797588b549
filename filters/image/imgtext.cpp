// The stream's text entry (a call log until its writer exists) and the hand-over of
// glyph images to whoever draws a text at the time.
#include "imgtext.h"

#include <gdk/gdk.h>

#include <cstring>

// Records text calls in two fixed arrays and passes glyph images on to a registered sink. The
// counters go on rising past the 64 stored entries, so a reader of a log must cap its index at
// kImgTextLogSize; imgTextLogClear resets the counters and leaves the old entries in place.
int TmAmSE = 0;
SeTextCall seTextLog[kImgTextLogSize];
int seTextLogCount = 0;
FillTextCall fillTextLog[kImgTextLogSize];
int fillTextLogCount = 0;

void imgTextLogClear() {
  seTextLogCount = 0;
  fillTextLogCount = 0;
}

int seText(Kvtext* text, const int32_t* clip, int pass) {
  if (!text) return 0;
  if (seTextLogCount < kImgTextLogSize) {
    SeTextCall& c = seTextLog[seTextLogCount];
    c.text = text;
    c.pass = pass;
    c.hasClip = clip != nullptr;
    if (clip) std::memcpy(c.clip, clip, sizeof c.clip);
    else std::memset(c.clip, 0, sizeof c.clip);
  }
  seTextLogCount++;
  return 1;
}

ImgTextSink imgTextSink{};

void digitizeFillText(void* view, GdkImage* image, int x, int y, int height, int width, FillPattern* fill) {
  if (imgTextSink.paint && view && view == imgTextSink.view) imgTextSink.paint(view, image, x, y, height, width, fill);
  if (fillTextLogCount < kImgTextLogSize) {
    FillTextCall& c = fillTextLog[fillTextLogCount];
    c = FillTextCall{view, x, y, height, width, 0, fill};
    // Bounded by both the stated size and the image, so no pixel is asked for outside it; a null
    // image counts 0.
    for (int r = 0; image && r < height && r < image->height; r++)
      for (int col = 0; col < width && col < image->width; col++) c.setBits += gdk_image_get_pixel(image, col, r) != 0;
  }
  fillTextLogCount++;
}
