// Number helpers of the Interleaf modules shared with other readers.
#include "ilnumbers.h"

#include <cstring>

// Turns numbers into roman numerals, display widths and file bytes. GetSymSize gets a roman width
// by building the numeral with IlRoman and measuring it. IlRoman subtracts the largest step that
// still fits, so 1994 gives m, cm, xc, iv.
void IlRoman(int value, bool capitals, char* out) {
  static constexpr struct {
    int value;
    const char* text;
  } kSteps[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  out[0] = 0;
  if (value < 1 || value > 3999) return;
  size_t n = 0;
  for (const auto& s : kSteps)
    for (; value >= s.value; value -= s.value)
      for (const char* t = s.text; *t; t++) out[n++] = capitals ? char(*t - 'a' + 'A') : *t;
  out[n] = 0;
}

int GetSymSize(int style, int value) {
  switch (style) {
    case 0: {
      int n = value < 0 ? 2 : 1;
      for (long v = value < 0 ? -long(value) : value; v >= 10; v /= 10) n++;
      return n;
    }
    case 1:
    case 2: {
      // The longest numeral, 3888, has 15 letters, which with the terminator fills the buffer
      // exactly. A value outside 1 to 3999 has width 0.
      char text[16];
      IlRoman(value, style == 1, text);
      return int(strlen(text));
    }
    case 3:
    case 4:
      return value < 27 ? 1 : 2;
    default:
      return 1;
  }
}

bool PutImageHeadVal(FILE* file, uint32_t value) {
  uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  return fwrite(b, 1, 4, file) == 4;
}
