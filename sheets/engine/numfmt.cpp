// Number formatting. do_basic rounds by adding a small table value and truncating, so
// a value typed with p decimals shows those decimals exactly, and never shows more
// than 15 significant digits: the digits beyond are written as zeros.
#include "numfmt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ofruntime.h"

namespace {

// Added to (subtracted from, for negatives) the value before truncation to p decimals.
constexpr double kPrecTable[10] = {0.500000000100001, 0.050000000100001, 0.005000000100001,
                                   0.000500000100001, 0.000050000100001, 0.000005000100001,
                                   0.000000500100001, 0.000000050100001, 0.000000005100001,
                                   0.000000000510001};

std::string printfFixed(double x, int p) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", p, x);
  return buf;
}

std::string printfExp(double x, int p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", p, x);
  return buf;
}

std::string fixedText(double x, int p) {
  // A NaN fails every comparison: it goes to printf with the numbers too large for
  // the integer digits.
  if (p > 9 || !(std::fabs(x) <= 2147483647.0)) return printfFixed(x, p);
  return ssFloatFormat(x < 0 ? x - kPrecTable[p] : x + kPrecTable[p], p);
}

// Significant characters: after a leading "-" and one leading "0", every character
// but ".".
int significant(const std::string& t, bool* hasPoint) {
  size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  if (i < t.size() && t[i] == '0') ++i;
  int n = 0;
  *hasPoint = false;
  for (; i < t.size(); ++i) {
    if (t[i] == '.') *hasPoint = true;
    else ++n;
  }
  return n;
}

// Trailing zeros after the decimal character go, then a bare decimal character.
void stripZeros(std::string& t, char decimal) {
  if (t.find(decimal) == std::string::npos) return;
  while (!t.empty() && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == decimal) t.pop_back();
}

// The mantissa of an exponent text stripped the same way, the exponent kept.
void stripMantissa(std::string& t, char decimal) {
  size_t e = t.find_first_of("eE");
  std::string mant = t.substr(0, e), exp = e == std::string::npos ? "" : t.substr(e);
  stripZeros(mant, decimal);
  t = mant + exp;
}

void pointToDecimal(std::string& t, char decimal) {
  size_t e = t.find_first_of("eE");
  size_t dot = t.find('.');
  if (dot != std::string::npos && dot < e) t[dot] = decimal;
}

bool noNegativeParens() {
  static int value = [] {
    const char* v = UPbyName("ssNoNegativeParens");
    return v ? std::atoi(v) : 0;
  }();
  return value != 0;
}

std::string currencyText(const NumFmtSymbols& sym) {
  std::string c = sym.currency;
  for (char& ch : c)
    if (ch == '_') ch = ' ';
  return c;
}

}  // namespace

NumFmtSymbols ssNumFmtSymbols(const NumberSymbols* record) {
  const unsigned char* r = record ? record->bytes : nullptr;
  NumFmtSymbols s;
  if (!r) return s;
  if (r[NUMSYM_DECIMAL]) s.decimalChar = char(r[NUMSYM_DECIMAL]);
  s.thousandsSep = char(r[NUMSYM_GROUP]);
  s.currencyFirst = r[NUMSYM_CUR_PLACE] == 0;
  size_t n = 0;
  while (n < 6 && r[NUMSYM_CURRENCY + n]) ++n;
  s.currency.assign(reinterpret_cast<const char*>(r + NUMSYM_CURRENCY), n);
  return s;
}

std::string ssFloatFormat(double x, int p) {
  long long ip = (long long)std::trunc(x);
  // Every cell shown goes through here: the digits are written without printf.
  char buf[64];
  char* end = buf;
  if (ip == 0 && x < 0) *end++ = '-';
  end = std::to_chars(end, buf + sizeof buf, ip).ptr;
  std::string t(buf, end);
  if (p > 0) {
    // At most 9 decimals reach here (do_basic prints longer ones with printf).
    static constexpr double kTens[10] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    p = std::min(p, 9);
    long long frac = (long long)std::trunc(std::fabs(x - double(ip)) * kTens[p]);
    std::string digits = std::to_string(frac);
    t += '.';
    if (digits.size() < size_t(p)) t.append(size_t(p) - digits.size(), '0');
    t += digits;
  }
  return t;
}

std::string do_basic(const NumFmtSymbols& sym, double x, int p) {
  std::string t = fixedText(x, p);
  bool hadPoint;
  int count = significant(t, &hadPoint);
  int p2 = p;
  if (count >= 16 && p >= 1) {
    p2 = std::max(0, p - count + 16);
    t = fixedText(x, p2);
    bool again;
    count = significant(t, &again);
  }
  if (count > 15) {
    size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    if (i < t.size() && t[i] == '0') ++i;
    for (int seen = 0; i < t.size(); ++i) {
      if (t[i] == '.') continue;
      if (++seen > 15) t[i] = '0';
    }
  }
  if (p2 == 0 && p >= 1 && p <= 14) t += '.';
  if (hadPoint && p2 < p && p != 15) t.append(size_t(p - p2), '0');
  if (p == 15 && p2 > 0) stripZeros(t, '.');
  size_t dot = t.find('.');
  if (dot != std::string::npos) t[dot] = sym.decimalChar;
  return t;
}

std::string FmtComma(const NumFmtSymbols& sym, double x, int p) {
  std::string t = do_basic(sym, x, p), out;
  size_t i = 0;
  bool negative = !t.empty() && t[0] == '-';
  bool parens = negative && !noNegativeParens();
  if (negative) {
    out += parens ? sym.negOpen : '-';
    i = 1;
  }
  size_t end = t.find(sym.decimalChar, i);
  if (end == std::string::npos) end = t.size();
  for (size_t k = i; k < end; ++k) {
    if (k > i && (end - k) % 3 == 0 && sym.thousandsSep) out += sym.thousandsSep;
    out += t[k];
  }
  out += t.substr(end);
  if (parens) out += sym.negClose;
  return out;
}

std::string FmtMoney(const NumFmtSymbols& sym, double x, int p) {
  std::string n = FmtComma(sym, x, p), c = currencyText(sym);
  if (!n.empty() && n[0] == sym.negOpen && x < 0) return std::string(1, sym.negOpen) + c + n.substr(1);
  return c + n;
}

std::string FmtMoneyT(const NumFmtSymbols& sym, double x, int p) {
  std::string n = FmtComma(sym, x, p), c = currencyText(sym);
  if (x < 0 && !n.empty() && n.back() == sym.negClose && n[0] == sym.negOpen)
    return n.substr(0, n.size() - 1) + c + sym.negClose;
  return n + c;
}

void FmtNumber(const NumFmtSymbols& sym, double x, int style, int p, char* out, size_t size, int full) {
  if (!out || size == 0) return;
  if (style == 16) style = 2, p = 15;
  const int p0 = p;
  if (!full && p > 9) p = 9;
  const bool trimNine = p0 == 15 && p == 9;
  // The general style on the screen, for a number below a million (and not so small
  // that it takes an exponent): its nine decimals, as do_basic gives them with at most
  // 15 significant digits and no rounding beyond its table, their zeros stripped.
  // Written in place: most numbers of a sheet take this way.
  const double ax = std::fabs(x);
  const double y = x < 0 ? x - kPrecTable[9] : x + kPrecTable[9];
  const long long ip = ax < 1e6 ? (long long)std::trunc(y) : 0;
  if ((style == 2 || style == 11) && trimNine && (ax == 0 || (ax > 1e-8 && ax < 1e6)) && ip > -1000000 &&
      ip < 1000000) {
    const long long frac = (long long)std::trunc(std::fabs(y - double(ip)) * 1e9);
    char text[64];
    char* end = text;
    if (ip == 0 && y < 0) *end++ = '-';
    end = std::to_chars(end, text + 24, ip).ptr;
    *end++ = sym.decimalChar;
    char digits[24];
    const size_t n = size_t(std::to_chars(digits, digits + sizeof digits, frac).ptr - digits);
    if (n < 9) end = std::fill_n(end, 9 - n, '0');
    end = std::copy_n(digits, n, end);
    size_t length = size_t(end - text);
    while (length && text[length - 1] == '0') --length;
    if (length && text[length - 1] == sym.decimalChar) --length;
    if (length > size - 1) {
      length = size - 1;
      if (size > 2) text[length - 1] = sym.overflowChar;
    }
    std::memcpy(out, text, length);
    out[length] = 0;
    return;
  }
  std::string t;
  switch (style) {
    case 2:
    case 11: {
      double ax = std::fabs(x);
      if (!full && p0 == 15 && (ax > 1e11 || (ax > 1e-305 && ax <= 1e-8))) {
        t = printfExp(x, p);
        pointToDecimal(t, sym.decimalChar);
        stripMantissa(t, sym.decimalChar);
      } else {
        t = do_basic(sym, x, p);
        if (p != 0 && p != 15 && x < 1e11) stripZeros(t, sym.decimalChar);
      }
      break;
    }
    case 3:
      t = do_basic(sym, x, p);
      if (trimNine) stripZeros(t, sym.decimalChar);
      break;
    case 4: {
      if (p == 15) {
        t = printfExp(x, 9);
        pointToDecimal(t, sym.decimalChar);
      } else {
        std::string e = printfExp(x, p);
        size_t at = e.find_first_of("eE");
        double mant = std::strtod(e.substr(0, at).c_str(), nullptr);
        t = do_basic(sym, mant, p) + (at == std::string::npos ? "" : e.substr(at));
      }
      if (p == 15 || trimNine) stripMantissa(t, sym.decimalChar);
      break;
    }
    case 5:
    case 6: {
      t = style == 6 ? FmtComma(sym, x, p) : sym.currencyFirst ? FmtMoney(sym, x, p) : FmtMoneyT(sym, x, p);
      if (trimNine) {
        // The marks after the number stay where they are while its zeros go.
        std::string tail;
        if (!t.empty() && t.back() == sym.negClose && x < 0) tail = std::string(1, sym.negClose), t.pop_back();
        std::string c = currencyText(sym);
        if (style == 5 && !sym.currencyFirst && !c.empty() && t.size() >= c.size() &&
            t.compare(t.size() - c.size(), c.size(), c) == 0) {
          tail = c + tail;
          t.resize(t.size() - c.size());
        }
        stripZeros(t, sym.decimalChar);
        t += tail;
      }
      break;
    }
    case 7:
      t = do_basic(sym, 100 * x, p);
      if (trimNine) stripZeros(t, sym.decimalChar);
      t += '%';
      break;
    default: break;
  }
  if (t.size() > size - 1) {
    t.resize(size - 1);
    if (size > 2) t.back() = sym.overflowChar;
  }
  std::memcpy(out, t.c_str(), t.size() + 1);
}

void SSEntryLineNumber(const NumFmtSymbols& sym, char* out, size_t size, double x, int force) {
  if (!out || size == 0) return;
  char printed[64];
  std::snprintf(printed, sizeof printed, "%.14e", x);
  const double ax = std::fabs(x);
  bool exponent = force || ax > 1e20 || (ax > 1e-305 && ax < 1e-20);
  const char* e = std::strchr(printed, 'e');
  const int n = e ? std::atoi(e + 1) : 0;
  std::string digits;
  for (const char* p = printed; p != e && *p; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const bool negative = x < 0;
  std::string t;
  if (!exponent) {
    if (negative) t += '-';
    if (n < 0) {
      t += "0.";
      t.append(size_t(-n - 1), '0');
      t += digits;
    } else {
      std::string whole = digits.substr(0, std::min(digits.size(), size_t(n) + 1));
      whole.append(size_t(n) + 1 - whole.size(), '0');
      t += whole;
      if (digits.size() > size_t(n) + 1) t.append(1, '.').append(digits, size_t(n) + 1);
    }
    exponent = t.size() > 21;
  }
  if (exponent) {
    t.clear();
    if (negative) t += '-';
    t += digits[0];
    if (digits.size() > 1) t.append(1, '.').append(digits, 1);
    t += 'e';
    t += std::to_string(n);
  }
  pointToDecimal(t, sym.decimalChar);
  if (t.size() > size - 1) t.resize(size - 1);
  std::memcpy(out, t.c_str(), t.size() + 1);
}

int BestDspStr(SSX* ctx, double value, std::string& out, bool localize) {
  char buf[40];
  // The shortest general form of 17 digits, as "%.17g" writes it; to_chars gives
  // the same text for finite numbers without the locale and format parsing.
  if (std::isfinite(value)) {
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 17);
    out.assign(buf, r.ptr);
  } else {
    std::snprintf(buf, sizeof buf, "%.17g", value);
    out = buf;
  }
  if (localize && ctx->symbols) {
    if (const auto dot = out.find('.'); dot != std::string::npos)
      out[dot] = char(ctx->symbols->bytes[NUMSYM_DECIMAL]);
  }
  return int(out.size());
}
