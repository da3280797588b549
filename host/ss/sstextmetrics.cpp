// Text measuring over the printer metrics at 1000 dots per inch, whose units are
// mils. Sizes are asked of the font layer in ten-thousandths of a point.
#include "sstextmetrics.h"

#include "fontlayer.h"

namespace {

TargetFontMetrics* metricsOf(const char* face, int size, int bold, int italic) {
  TargetFontMetrics* tfm = nullptr;
  if (!face || size <= 0 || !kvGetTargetFontMetrics(face, bold ? 1 : 0, italic ? 1 : 0, size * 10000, &tfm)) return nullptr;
  return tfm;
}

}  // namespace

long ImgTextWidth(const char* face, int size, int bold, int italic, const char* text, int length) {
  TargetFontMetrics* tfm = metricsOf(face, size, bold, italic);
  if (!tfm || !text) return 0;
  long width = 0;
  for (int i = 0; i < length && text[i]; ++i)
    if (const XCharStruct* box = targetCharStruct(static_cast<unsigned char>(text[i]), tfm)) width += box->width;
  return width;
}
