// Chart numbers written in each format kind, with the separators, decimals and words
// of the style, and bounded by the buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kvnumformat.h"

namespace {

TEST(KvNumberFormat, EachKindWritesAsTheSheetShowsIt) {
  // The expected texts pin the rounding and padding rules. Kind 2 rounds -1234567.25 at one
  // decimal to .3, so a tie goes away from zero; kind 4 drops trailing zeros (0.3, not 0.30); kind
  // 3 turns -0.4 into "0" with no minus sign.
  struct Case {
    int kind, decimals;
    char thousands, decimal;
    double value;
    const char* text;
  } cases[] = {
      {0, 2, ',', '.', 20, "20"},
      {4, 2, ',', '.', 0.1 + 0.2, "0.3"},
      {4, 2, ',', '.', -2.5, "-2.5"},
      {4, 2, ',', ',', 2.5, "2,5"},
      {3, 2, ',', '.', 1234.567, "1234.57"},
      {3, 0, ',', '.', -0.4, "0"},
      {2, 1, ',', '.', -1234567.25, "-1,234,567.3"},
      {2, 0, '.', ',', 1234567, "1.234.567"},
      {1, 2, ',', '.', -1234.5, "-$1,234.50"},
      {5, 2, ',', '.', 12345, "1.23E+04"},
      {6, 1, ',', '.', 0.255, "25.5%"},
      {8, 0, ',', '.', 1, "Yes"},
      {8, 0, ',', '.', 0, "No"},
      {7, 0, ',', '.', 36526, "1/1/2000"},
      {10, 0, ',', '.', 0.75, "6:00 PM"},
      {10, 0, ',', '.', 0.25, "6:00 AM"},
      {11, 0, ',', '.', 1e20, "1E+20"},
  };
  for (const Case& k : cases) {
    const KvNumberStyle s{k.kind, k.decimals, k.thousands, k.decimal, "AM", "PM", "Yes", "No"};
    char out[64];
    FormatNumber(k.value, s, out, sizeof out);
    EXPECT_STREQ(out, k.text) << k.kind << " " << k.value;
  }
}

TEST(KvNumberFormat, TheTextIsBounded) {
  // The four words are null, so kind 2 has to format without them.
  const KvNumberStyle s{2, 15, ',', '.', nullptr, nullptr, nullptr, nullptr};
  char small[6];
  // Six bytes hold five characters and the terminator. The result counts what was written, not the
  // full length as snprintf would give.
  EXPECT_EQ(FormatNumber(123456789.0, s, small, sizeof small), 5);
  EXPECT_STREQ(small, "123,4");
  std::string big(4096, 'x');
  EXPECT_LE(FormatNumber(1e300, s, big.data(), big.size()), 1024) << "at most 1,024 characters";
  EXPECT_EQ(FormatNumber(NAN, s, small, sizeof small), 3);
  // With size 0 not even a terminator fits, and the result is 0.
  EXPECT_EQ(FormatNumber(1, s, small, 0), 0);
}

}  // namespace
