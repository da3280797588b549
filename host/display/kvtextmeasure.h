// The font layer's text measuring as the spreadsheet asks for it, filled in by the
// font set-up (KvHostFontSetup) and empty before it. The font layer measures nothing
// until it is started, so an empty table answers as it would: no metrics. A program
// that never starts the font layer (the converters) thus measures through this table
// without taking in the font layer and the display code it carries.
#pragma once

struct KvTextMeasure {
  // The width of the first length characters in mils; 0 when the family has no metrics.
  long (*width)(const char* face, int size, int bold, int italic, const char* text, int length);
  // The height (ascent and descent) and the ascent (may be null) in mils; 0 when the
  // family has no metrics.
  int (*height)(const char* face, int size, int bold, int italic, int* ascent);
};
extern KvTextMeasure KvTextMeasurer;
