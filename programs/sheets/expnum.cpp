// The export program's number reader and display formatter. The formatter works
// in fixed stack buffers: each form is at most a few dozen characters, and a
// number too large for the integer conversion goes through "%.*f" into a buffer
// sized for any double.
#include "expnum.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imputil.h"

namespace expo {

const ParseSymbols* special_symbols_ptr = nullptr;

namespace {

const ParseSymbols USAchars;

constexpr int kMaxDigits = 61;

// tolower of the C locale, in which the program runs: only A to Z change.
inline int asciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

bool ciPrefix(const char* text, const char* word, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (asciiLower((unsigned char)text[i]) != asciiLower((unsigned char)word[i])) return false;
  return true;
}

}  // namespace

double readNumber(const char* text, const char** end) {
  const size_t length = std::strlen(text);
  double value = 0;
  const std::from_chars_result r = std::from_chars(text, text + length, value);
  if (r.ec == std::errc() && r.ptr == text + length) {
    if (end) *end = r.ptr;
    return value;
  }
  char* stop = nullptr;
  value = std::strtod(text, &stop);
  if (end) *end = stop;
  return value;
}

namespace {

// Whether the text after its blanks (p) is a plain decimal number, as nearly every
// value is: none of the currency, grouping, percent or exponent forms apply, and
// it reads as itself. *fraction gets its decimals.
bool plainForm(const char* p, const ParseSymbols& sym, const char* cur, size_t curLen, int* fraction) {
  if (!*p || (curLen && ciPrefix(p, cur, curLen)) || sym.decimal != '.') return false;
  const char* q = p + (*p == '-');
  int count = 0, significant = 0;
  *fraction = 0;
  bool point = false;
  for (;; ++q) {
    if (*q >= '0' && *q <= '9') {
      if (*q != '0' || significant) ++significant;
      ++count;
      if (point) ++*fraction;
    } else if (*q == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  return !*q && count > 0 && significant <= kMaxDigits;
}

const ParseSymbols& parseSymbols() { return special_symbols_ptr ? *special_symbols_ptr : USAchars; }

}  // namespace

bool plainDecimal(const char* text, double* value, int* decimals) {
  const ParseSymbols& sym = parseSymbols();
  const char* cur = sym.currency ? sym.currency : "";
  int fraction = 0;
  if (*text == ' ' || !plainForm(text, sym, cur, std::strlen(cur), &fraction)) return false;
  if (value) *value = plainDecimalValue(text);
  if (decimals) *decimals = fraction > 9 ? 9 : fraction;
  return true;
}

double plainDecimalValue(const char* text) {
  const double v = readNumber(text + (*text == '-'));
  return *text == '-' ? -v : v;
}

bool fixedFormIsText(const char* text) {
  const bool negative = *text == '-';
  const char* p = text + negative;
  const char* q = p;
  while (*q >= '0' && *q <= '9') ++q;
  const size_t whole = size_t(q - p);
  if (whole == 0 || whole > 5 || (whole > 1 && *p == '0')) return false;
  bool zero = whole == 1 && *p == '0';
  if (*q == '.') {
    const char* fraction = q + 1;
    const size_t decimals = std::strlen(fraction);
    if (decimals == 0 || decimals > 9 || fraction[decimals - 1] == '0') return false;
    // A fraction below 1e-7 goes to the exponent form.
    if (zero && std::strncmp(fraction, "0000000", 7) == 0) return false;
    zero = false;
  }
  return !(negative && zero);
}

int ParseNum(int, const char* text, int* format, int* decimals, double* value) {
  *format = NUMFMT_GENERAL;
  *decimals = 0;
  *value = 0;
  const ParseSymbols& sym = parseSymbols();
  const char* cur = sym.currency ? sym.currency : "";
  const size_t curLen = std::strlen(cur);
  const char* p = text;
  while (*p == ' ') ++p;
  if (!*p) return 0;
  if (int fraction = 0; plainForm(p, sym, cur, curLen, &fraction)) {
    *value = plainDecimalValue(p);
    *decimals = fraction > 9 ? 9 : fraction;
    return 1;
  }
  int fmt = NUMFMT_GENERAL;
  bool negative = false, paren = false, closed = false;
  auto skipBlanks = [&] { while (*p == ' ') ++p; };
  if (curLen && ciPrefix(p, cur, curLen)) {
    fmt = NUMFMT_CURRENCY;
    p += curLen;
    skipBlanks();
    if (*p == '-') negative = true, ++p, skipBlanks();
  } else if (*p == '(') {
    negative = paren = true;
    ++p;
    skipBlanks();
    if (curLen && ciPrefix(p, cur, curLen)) {
      fmt = NUMFMT_CURRENCY;
      p += curLen;
      skipBlanks();
    } else {
      fmt = NUMFMT_COMMA;
    }
  } else if (*p == '-') {
    negative = true;
    ++p;
    skipBlanks();
  }
  std::string number;
  int significant = 0, fraction = 0, expDigits = 0;
  bool seenDigit = false, seenPoint = false, inExponent = false;
  bool haveFirst = false;
  while (*p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      if (inExponent) {
        number += c;
        ++expDigits;
        ++p;
        continue;
      }
      seenDigit = true;
      if (c != '0') haveFirst = true;
      if (haveFirst) ++significant;
      if (significant <= kMaxDigits) number += c;
      else if (!seenPoint) number += '0';  // keeps the magnitude of a long integer
      if (seenPoint) ++fraction;
      ++p;
      continue;
    }
    if (c == ' ') break;
    if (c == sym.decimal) {
      if (inExponent || seenPoint) return 0;
      seenPoint = true;
      number += '.';
      ++p;
      continue;
    }
    if (c == sym.thousands) {
      if (fmt == NUMFMT_GENERAL) fmt = NUMFMT_COMMA;
      else if (fmt != NUMFMT_CURRENCY && fmt != NUMFMT_COMMA) return 0;
      ++p;
      continue;
    }
    if ((c == 'e' || c == 'E') && fmt == NUMFMT_GENERAL && seenDigit) {
      fmt = NUMFMT_EXPONENT;
      inExponent = true;
      number += 'e';
      ++p;
      if (*p == '-') number += '-', ++p;
      else if (*p == '+') ++p;
      continue;
    }
    if (c == '%' && fmt == NUMFMT_GENERAL) {
      fmt = NUMFMT_PERCENT;
      ++p;
      break;
    }
    if (c == ')' && paren) {
      closed = true;
      ++p;
      break;
    }
    if (curLen && (fmt == NUMFMT_GENERAL || fmt == NUMFMT_COMMA) && ciPrefix(p, cur, curLen)) {
      fmt = NUMFMT_CURRENCY;
      p += curLen;
      if (paren && *p == ')') closed = true, ++p;
      break;
    }
    return 0;
  }
  while (*p == ' ') ++p;
  if (*p || !seenDigit || (inExponent && expDigits == 0) || (paren && !closed)) return 0;
  const int reportedDecimals = fraction > 9 ? 9 : fraction;
  if (inExponent && !haveFirst) {
    // A zero mantissa: the number 0 whatever its exponent.
    *value = 0;
    *format = reportedDecimals + 4 > 13 ? 13 : reportedDecimals + 4;
    *decimals = reportedDecimals;
    return 1;
  }
  double v = readNumber(number.c_str());
  // Every double is a number, the smallest (denormal) ones too; only a text beyond
  // the double range, or so small that it would read as 0, is not.
  if (!std::isfinite(v) || (v == 0 && haveFirst)) {
    *format = NUMFMT_RANGE;
    return 0;
  }
  if (negative) v = -v;
  if (fmt == NUMFMT_PERCENT) v /= 100;
  *value = v;
  *format = fmt;
  *decimals = reportedDecimals;
  return 1;
}

// ---- plain numbers ---------------------------------------------------------------------

namespace {

// The first precision from the least that reads back as the value.
std::string roundTrip(double value, const char* format, int least) {
  char text[64];
  for (int digits = least; digits < 17; ++digits) {
    std::snprintf(text, sizeof text, format, digits, value);
    if (readNumber(text) == value) return text;
  }
  std::snprintf(text, sizeof text, format, 17, value);
  return text;
}

}  // namespace

std::string plainNumber(double value) { return roundTrip(value, "%.*g", 15); }
std::string plainExponentNumber(double value) { return roundTrip(value, "%.*E", 6); }

// ---- display formatting ------------------------------------------------------------

namespace {

constexpr double kRound[10] = {0.500000000100001, 0.050000000100001, 0.005000000100001, 0.000500000100001,
                               5.0000100001e-05,  5.000100001e-06,  5.00100001e-07,    5.0100001e-08,
                               5.100001e-09,      5.10001e-10};
constexpr char TooBigChar = '*';
// Enough for "%.*f" of the largest double with nine decimals.
constexpr size_t kWide = 340;
}  // namespace
constexpr size_t kFormOut = EXPO_FORM_OUT;
namespace {

// The digits of a fixed-point text, leaving out the sign, one leading "0" and ".".
int countDigits(const char* s) {
  int n = 0;
  const char* p = s;
  if (*p == '-') ++p;
  if (p[0] == '0') ++p;
  for (; *p; ++p)
    if (*p >= '0' && *p <= '9') ++n;
  return n;
}

// The decimal digits of the number at the end of the buffer, at least width of
// them (zeros in front); returns where they begin.
char* digitsBefore(char* end, unsigned long long n, int width) {
  char* p = end;
  do {
    *--p = char('0' + n % 10);
    n /= 10;
    --width;
  } while (n);
  while (width-- > 0) *--p = '0';
  return p;
}

void basicForm(double v, int d, char* out, size_t size) {
  if (d < 10 && std::fabs(v) <= 2147483647.0) {
    char digits[64];
    filtFloatFormat(digits, v >= 0 ? v + kRound[d] : v - kRound[d], d);
    CopyBounded(out, size, digits);
  } else {
    std::snprintf(out, size, "%.*f", d, v);
  }
}

// Removes the zeros after the decimal character, then a trailing decimal character.
void stripZeros(std::string& s, char decimal) {
  if (s.find(decimal) == std::string::npos) return;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == decimal) s.pop_back();
}

std::string basic(double v, int d, char decimal) {
  char out[kFormOut];
  int length = 0;
  filt_do_basic(v, d, out, &length, decimal);
  return out;
}

// The comma form of |v| with its sign apart.
std::string grouped(double v, int d, char decimal, char thousands, bool* negative) {
  std::string b = basic(v, d, decimal);
  *negative = !b.empty() && b[0] == '-';
  if (*negative) b.erase(0, 1);
  const size_t point = b.find(decimal);
  const std::string whole = b.substr(0, point), rest = point == std::string::npos ? "" : b.substr(point);
  std::string out;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0 && thousands) out += thousands;
    out += whole[i];
  }
  return out + rest;
}

std::string currencyText(const char* currency) {
  std::string c = currency ? currency : "";
  for (char& ch : c)
    if (ch == '_') ch = ' ';
  return c;
}

std::string money(double v, int d, char decimal, char thousands, const char* currency, bool leading, bool strip) {
  bool negative = false;
  std::string n = grouped(v, d, decimal, thousands, &negative);
  if (strip) stripZeros(n, decimal);
  const std::string c = currencyText(currency);
  std::string out = leading ? c + n : n + c;
  return negative ? "(" + out + ")" : out;
}

}  // namespace

void filtFloatFormat(char* out, double v, int d) {
  // As "%s%lld" and ".%0*lld" would write it, cut to the 40 bytes of out; by hand,
  // since every number written goes through here.
  const double whole = std::trunc(v);
  const long long ip = (long long)whole;
  char text[96];
  char* const end = text + sizeof text - 1;
  *end = 0;
  char* p = end;
  if (d > 0) {
    double scale = 1;
    for (int i = 0; i < d; ++i) scale *= 10;
    const long long frac = (long long)(std::fabs(v - whole) * scale);
    p = digitsBefore(p, (unsigned long long)frac, d);
    *--p = '.';
  }
  p = digitsBefore(p, ip < 0 ? 0ULL - (unsigned long long)ip : (unsigned long long)ip, 0);
  if (ip < 0 || (v < 0 && ip == 0)) *--p = '-';
  CopyBounded(out, 40, p);
}

void filt_do_basic(double v, int d, char* out, int* length, char decimal) {
  char first[kWide];
  basicForm(v, d, first, sizeof first);
  int n = countDigits(first);
  if (n <= 15 && (n <= 14 || d == 0)) {
    // Few enough digits to keep them all, as nearly every number has: only the
    // decimal character changes.
    if (char* point = std::strchr(first, '.')) *point = decimal;
    const size_t size = std::strlen(first);
    CopyBounded(out, kFormOut, first);
    *length = int(size);
    return;
  }
  std::string text = first;
  int d2 = d;
  if (n > 14 && d > 0) {
    d2 = d + 14 - n;
    if (d2 < 0) d2 = 0;
    char again[kWide];
    basicForm(v, d2, again, sizeof again);
    text = again;
    n = countDigits(again);
  }
  if (n > 15) {
    int counted = 0;
    bool skippedZero = false;
    for (size_t i = 0; i < text.size(); ++i) {
      char& c = text[i];
      if (c < '0' || c > '9') continue;
      if (!skippedZero && c == '0' && (i == 0 || (i == 1 && text[0] == '-'))) {
        skippedZero = true;
        continue;
      }
      if (++counted > 15) c = '0';
    }
  }
  if (d2 == 0 && d >= 1 && d <= 14) text += '.';
  if (std::strchr(first, '.') && d2 < d) text.append(size_t(d - d2), '0');
  const size_t point = text.find('.');
  if (point != std::string::npos) text[point] = decimal;
  CopyBounded(out, kFormOut, text.c_str());
  *length = int(text.size());
}

void filtFmtComma(double v, int d, char* out, char decimal, char thousands) {
  bool negative = false;
  const std::string n = grouped(v, d, decimal, thousands, &negative);
  std::snprintf(out, kFormOut, "%s", (negative ? "(" + n + ")" : n).c_str());
}

void filtFmtMoney(double v, int d, char* out, char decimal, char thousands, const char* currency, int leading) {
  (void)leading;
  std::snprintf(out, kFormOut, "%s", money(v, d, decimal, thousands, currency, true, false).c_str());
}

void filtFmtMoneyT(double v, int d, char* out, char decimal, char thousands, const char* currency, int) {
  std::snprintf(out, kFormOut, "%s", money(v, d, decimal, thousands, currency, false, false).c_str());
}

namespace {

// The fixed-point forms of the general and fixed styles the way filt_do_basic's
// common path makes them (few enough digits to keep them all), zeros stripped as
// asked, straight into out; false for a number that takes another path.
bool fixedForm(double v, int d, bool strip, char* out, size_t size, char decimal) {
  if (!(d < 10 && std::fabs(v) <= 2147483647.0)) return false;
  char digits[64];
  filtFloatFormat(digits, v >= 0 ? v + kRound[d] : v - kRound[d], d);
  const int n = countDigits(digits);
  if (!(n <= 15 && (n <= 14 || d == 0))) return false;
  size_t length = std::strlen(digits);
  char* point = static_cast<char*>(std::memchr(digits, '.', length));
  if (point) *point = decimal;
  if (strip && std::memchr(digits, decimal, length)) {
    while (length && digits[length - 1] == '0') --length;
    if (length && digits[length - 1] == decimal) --length;
  }
  if (length > size - 1) return false;
  std::memcpy(out, digits, length);
  out[length] = 0;
  return true;
}

}  // namespace

void filtFmtNumber(double v, int style, char* out, size_t size, char decimal, char thousands, const char* currency,
                   int leading) {
  if (size == 0) return;
  const int kind = style & 0x0F00, digits = style & 0x000F;
  const bool floating = digits == 15;
  const int d = digits > 9 ? 9 : digits;
  // Nearly every number is written in one of these.
  if (kind == 0x200 || kind == 0xB00) {
    const double a = std::fabs(v);
    if (!(floating && (a > 1e11 || (a > 1e-305 && a <= 1e-8))) &&
        fixedForm(v, d, d != 0 && a < 1e11, out, size, decimal))
      return;
  } else if (kind == 0x300 && fixedForm(v, d, floating, out, size, decimal)) {
    return;
  }
  std::string text;
  switch (kind) {
    case 0x200:
    case 0xB00: {
      const double a = std::fabs(v);
      if (floating && (a > 1e11 || (a > 1e-305 && a <= 1e-8))) {
        char e[64];
        std::snprintf(e, sizeof e, "%.*e", 9, v);
        std::string s = e;
        const size_t at = s.find('e');
        std::string mantissa = s.substr(0, at), exponent = s.substr(at);
        stripZeros(mantissa, '.');
        const size_t point = mantissa.find('.');
        if (point != std::string::npos) mantissa[point] = decimal;
        text = mantissa + exponent;
      } else {
        text = basic(v, d, decimal);
        if (d != 0 && a < 1e11) stripZeros(text, decimal);
      }
      break;
    }
    case 0x300:
      text = basic(v, d, decimal);
      if (floating) stripZeros(text, decimal);
      break;
    case 0x400: {
      char e[64];
      std::snprintf(e, sizeof e, "%.*e", d, v);
      std::string s = e;
      const size_t at = s.find('e');
      std::string mantissa = basic(std::strtod(s.substr(0, at).c_str(), nullptr), d, decimal);
      if (floating) stripZeros(mantissa, decimal);
      text = mantissa + s.substr(at);
      break;
    }
    case 0x500:
      text = money(v, d, decimal, thousands, currency, leading != 0, floating);
      break;
    case 0x600: {
      bool negative = false;
      text = grouped(v, d, decimal, thousands, &negative);
      if (floating) stripZeros(text, decimal);
      if (negative) text = "(" + text + ")";
      break;
    }
    case 0x700:
      text = basic(v * 100, d, decimal);
      if (floating) stripZeros(text, decimal);
      text += '%';
      break;
    default:
      break;
  }
  if (text.size() > size - 1) {
    text.resize(size >= 2 ? size - 2 : 0);
    if (size >= 2) text += TooBigChar;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
}

}  // namespace expo
