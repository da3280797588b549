/*
 * Turns a number into chart text. FormatNumber settles non-finite values first, then picks a
 * writer by kind; currency, comma, fixed and percentage share fixed, which does the rounding,
 * grouping and sign. The writers return whole strings, and the cut to the caller's buffer happens
 * once at the end.
 */
#include "kvnumformat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxText = 1025;

// Fixed decimals with the style's decimal character, the integer part grouped in
// threes when asked.
std::string fixed(double v, int decimals, char decimal, char thousands, bool group) {
  // The largest double has 309 digits before the point, so it fits even with 15 decimals.
  char buf[400];
  const int d = std::clamp(decimals, 0, 15);
  // Halves round away from zero, as the sheet shows them.
  double a = std::fabs(v);
  const double scale = std::pow(10.0, d);
  // 2.5 with no decimals gives 3 here, where printf alone would give 2; from a scaled 1e15 up the
  // value is left to printf.
  if (a * scale < 1e15) a = std::round(a * scale) / scale;
  std::snprintf(buf, sizeof buf, "%.*f", d, a);
  std::string digits = buf, frac;
  if (size_t dot = digits.find('.'); dot != std::string::npos) {
    frac = digits.substr(dot + 1);
    digits.resize(dot);
  }
  if (group && thousands)
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), 1, thousands);
  // -0.001 at 2 decimals prints as 0.00, so it gets no minus.
  bool zero = std::all_of(buf, buf + std::strlen(buf), [](char ch) { return ch == '0' || ch == '.'; });
  std::string out = (v < 0 && !zero ? "-" : "") + digits;
  if (!frac.empty()) out += std::string(1, decimal ? decimal : '.') + frac;
  return out;
}

// At most 10 significant digits, no trailing zeros, exponent form only when the
// plain form would be long.
std::string general(double v, char decimal) {
  // Zero is below 1e-9 and would otherwise come out in exponent form.
  if (v == 0) return "0";
  char buf[64];
  const double a = std::fabs(v);
  if (a >= 1e15 || a < 1e-9) std::snprintf(buf, sizeof buf, "%.9E", v);
  else std::snprintf(buf, sizeof buf, "%.10g", v);
  std::string s = buf;
  if (s.find('E') != std::string::npos) {
    size_t e = s.find('E');
    // 1.500000000E+20 becomes 1.5E+20; the %g form needs no trimming.
    std::string mant = s.substr(0, e), exp = s.substr(e);
    while (mant.find('.') != std::string::npos && (mant.back() == '0' || mant.back() == '.')) mant.pop_back();
    s = mant + exp;
  }
  if (decimal && decimal != '.') std::replace(s.begin(), s.end(), '.', decimal);
  return s;
}

std::string scientific(double v, int decimals, char decimal) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", std::clamp(decimals, 0, 15), v);
  std::string s = buf;
  if (decimal && decimal != '.') std::replace(s.begin(), s.end(), '.', decimal);
  return s;
}

const char* word(const char* w, const char* fallback) { return w && w[0] ? w : fallback; }

std::string date(double v) {
  // Day 0 is 1899-12-30; the civil date from the day count.
  const long days = long(std::floor(v)) - 25569 + 719468;  // to days since 0000-03-01
  // The subtraction makes the division round down for negative day counts.
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  // Value 45000 runs as days 738899, era 5, doe 8414, yoe 23, doy 14, mp 0, giving 3/15/2023.
  const long doe = days - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  // The counted year starts in March, which puts the leap day last; January and February therefore
  // belong to the next civil year.
  const long d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
  const long y = yoe + era * 400 + (m <= 2);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%ld/%ld/%ld", m, d, y);
  return buf;
}

std::string time(double v, const KvNumberStyle& s) {
  double f = v - std::floor(v);
  // 0.9999 rounds to minute 1440, which the remainder turns into 0, written 12:00 AM.
  long minutes = long(std::lround(f * 1440)) % 1440;
  const long h = minutes / 60, m = minutes % 60;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%ld:%02ld %s", h % 12 == 0 ? 12 : h % 12, m,
                h < 12 ? word(s.beforeNoon, "AM") : word(s.afterNoon, "PM"));
  return buf;
}

}  // namespace

int FormatNumber(double value, const KvNumberStyle& s, char* out, size_t size) {
  if (!out || size == 0) return 0;
  std::string text;
  if (!std::isfinite(value)) text = std::isnan(value) ? "NaN" : value > 0 ? "Inf" : "-Inf";
  else switch (s.kind) {
    // The sign goes before the dollar: -1234.5 gives -$1,234.50 with two decimals and a comma.
    case 1: text = (value < 0 ? "-$" : "$") + fixed(std::fabs(value), s.decimals, s.decimal, s.thousands, true); break;
    case 2: text = fixed(value, s.decimals, s.decimal, s.thousands, true); break;
    case 3: text = fixed(value, s.decimals, s.decimal, s.thousands, false); break;
    case 5: text = scientific(value, s.decimals, s.decimal); break;
    case 6: text = fixed(value * 100, s.decimals, s.decimal, s.thousands, false) + "%"; break;
    case 7: text = date(value); break;
    case 8: text = value != 0 ? word(s.trueText, "True") : word(s.falseText, "False"); break;
    case 10: text = time(value, s); break;
    default: text = general(value, s.decimal);
  }
  // size is at least 1 here, so the subtraction cannot wrap; size 5 cuts 123456 to 1234 and
  // returns 4.
  const size_t n = std::min(text.size(), std::min(size, kMaxText) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return int(n);
}
