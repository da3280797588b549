// The hand-over of a glyph image, read on the display, to whoever draws a text at the
// time.
#include "imgtext.h"

#include <gdk/gdk.h>

void digitizeFillText(void* view, GdkImage* image, int x, int y, int height, int width, FillPattern* fill) {
  if (imgTextSink.paint && view && view == imgTextSink.view) imgTextSink.paint(view, image, x, y, height, width, fill);
  if (fillTextLogCount < kImgTextLogSize) {
    FillTextCall& c = fillTextLog[fillTextLogCount];
    c = FillTextCall{view, x, y, height, width, 0, fill};
    for (int r = 0; image && r < height && r < image->height; r++)
      for (int col = 0; col < width && col < image->width; col++) c.setBits += gdk_image_get_pixel(image, col, r) != 0;
  }
  fillTextLogCount++;
}
