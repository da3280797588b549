// Numbering styles. Letters follow the user's profile: column style (A … Z, AA, AB
// …) or doubled style (A … Z, AA, BB …).
#include "wpnumber.h"

#include <cctype>

#include "ofruntime.h"
#include "xlt.h"

namespace {

const char* badValue() { return XLT2("Bad field value", "???"); }

void lower(std::string& s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

std::string wpRomanNumeralString(int n) {
  std::string s;
  if (n <= 0) return s;
  s.append(size_t(n / 1000), 'M');
  n %= 1000;
  static const char* const letters = "IVXLCDM";
  // Index of the letter of each power below a thousand: C, X, I.
  for (int p = 100, li = 4; p >= 1; p /= 10, li -= 2) {
    const int d = n / p;
    n %= p;
    const char one = letters[li], five = letters[li + 1], ten = letters[li + 2];
    if (d == 9) {
      s += one;
      s += ten;
    } else if (d == 4) {
      s += one;
      s += five;
    } else {
      if (d >= 5) s += five;
      s.append(size_t(d >= 5 ? d - 5 : d), one);
    }
  }
  return s;
}

std::string wpLetteredListString(int n) {
  std::string s;
  if (n <= 0) return s;
  if (UPnumVal(7339) != 0) {
    if (n > 26 * 26 * 26 * 26) return badValue();
    while (n > 0) {
      const int d = (n - 1) % 26;
      s.insert(s.begin(), char('A' + d));
      n = (n - 1) / 26;
    }
    return s;
  }
  const int r = (n - 1) / 26;
  if (r > 32) return badValue();
  s.assign(size_t(r + 1), char('A' + n - 26 * r - 1));
  return s;
}

void WpNumFormat(WPX*, std::string* text, int n, int format) {
  std::string t;
  switch (format) {
    case 0: t = std::to_string(n); break;
    case 1: case 2: t = wpLetteredListString(n); break;
    case 3: case 4: t = wpRomanNumeralString(n); break;
    default: t = badValue(); break;
  }
  if ((format == 2 || format == 4) && t != badValue()) lower(t);
  *text += t;
}
