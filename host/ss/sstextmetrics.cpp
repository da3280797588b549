// The spreadsheet's text measuring goes through the font set-up's table, so that
// the programs that never start the font layer do not link it.
#include "sstextmetrics.h"

#include "kvtextmeasure.h"

long ImgTextWidth(const char* face, int size, int bold, int italic, const char* text, int length) {
  return KvTextMeasurer.width ? KvTextMeasurer.width(face, size, bold, italic, text, length) : 0;
}

int SSImgTextHeight(const char* face, int size, int bold, int italic, int* ascent) {
  if (KvTextMeasurer.height) return KvTextMeasurer.height(face, size, bold, italic, ascent);
  if (ascent) *ascent = 0;
  return 0;
}
