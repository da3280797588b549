// The string built-ins: the text routines on plain texts, then the handlers that fetch
// the arguments from the call frame and give texts back as shared strings.
// Characters are bytes of the document's 8-bit text; case follows Latin-1.
#include "bistring.h"

#include <algorithm>
#include <cmath>

#include "biargs.h"
#include "biref.h"
#include "builtins.h"
#include "calcvalue.h"
#include "funcs.h"
#include "numcmp.h"
#include "numfmt.h"
#include "ofruntime.h"
#include "ssdatestr.h"
#include "ssutil.h"
#include "xltext.h"

namespace {

constexpr int SS_OK = 39, SS_BADNUM = 9, SS_BADREF = 12, SS_FAIL = 18;

// Latin-1 lower-casing: A..Z and 192..222 other than 215 (the multiplication sign).
int toLowerLatin1(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 192 && c <= 222 && c != 215) ? c + 32 : c;
}

template <typename F>
std::string mapBytes(const std::string& text, F f) {
  std::string out(text);
  for (char& ch : out) ch = char(f((unsigned char)ch));
  return out;
}

// Only space, vertical tab and form feed separate words for PROPER.
bool iswhtspace(int c) { return c == ' ' || c == 11 || c == 12; }

// Whether find occurs in text at position p, over the length of find.
bool occursAt(const std::string& text, size_t p, const std::string& find, bool ignoreCase) {
  if (text.size() - p < find.size()) return false;
  if (ignoreCase) return Astrncmp(text.c_str() + p, find.c_str(), int(find.size())) == 0;
  return text.compare(p, find.size(), find) == 0;
}

}  // namespace

long long ssTruncCount(double x) {
  // Beyond 1e15 every count is past every text limit anyway; clamping keeps the
  // conversion defined (a NaN counts as 0).
  if (!(x == x)) return 0;
  if (x > 1e15) return 1000000000000000LL;
  if (x < -1e15) return -1000000000000000LL;
  return (long long)std::trunc(x);
}

int ssStrFind(const std::string& find, const std::string& text, long long start, bool ignoreCase,
              double* position) {
  long long len = (long long)text.size();
  if (start < 0 || start >= len) return SS_BADREF;
  // A rest shorter than the text sought: FIND fails, SEARCH calls it a bad position.
  if (len - start < (long long)find.size()) return ignoreCase ? SS_BADREF : SS_FAIL;
  for (size_t p = size_t(start); p + find.size() <= text.size(); ++p)
    if (occursAt(text, p, find, ignoreCase)) {
      *position = double(p);
      return SS_OK;
    }
  return SS_FAIL;
}

int ssStrUpper(const std::string& text, std::string* out) {
  if (text.size() > SS_TEXT_LIMIT) return SS_BADNUM;
  *out = mapBytes(text, Atoupper);
  return SS_OK;
}

int ssStrLower(const std::string& text, std::string* out) {
  if (text.size() > SS_TEXT_LIMIT) return SS_BADNUM;
  *out = mapBytes(text, toLowerLatin1);
  return SS_OK;
}

int ssStrProper(const std::string& text, std::string* out) {
  if (text.size() > SS_TEXT_LIMIT) return SS_BADNUM;
  out->assign(text);
  bool wordStart = true;
  for (char& ch : *out) {
    int c = (unsigned char)ch;
    if (iswhtspace(c)) {
      wordStart = true;
      continue;
    }
    ch = char(wordStart ? Atoupper(c) : toLowerLatin1(c));
    wordStart = false;
  }
  return SS_OK;
}

// PROPER as a workbook gives it: a letter after anything but a letter is a capital.
int ssStrProperAfterAny(const std::string& text, std::string* out) {
  if (text.size() > SS_TEXT_LIMIT) return SS_BADNUM;
  out->assign(text);
  bool wordStart = true;
  for (char& ch : *out) {
    const int c = (unsigned char)ch;
    const bool letter = Atoupper(c) != toLowerLatin1(c);
    ch = char(letter ? (wordStart ? Atoupper(c) : toLowerLatin1(c)) : c);
    wordStart = !letter;
  }
  return SS_OK;
}

int ssStrLeft(const std::string& text, long long n, std::string* out) {
  if (n < 0) return SS_BADREF;
  if (text.size() > SS_TEXT_LIMIT) return SS_BADNUM;
  *out = text.substr(0, size_t(std::min<long long>(n, (long long)text.size())));
  return SS_OK;
}

int ssStrRight(const std::string& text, long long n, std::string* out) {
  if (text.size() > SS_TEXT_LIMIT) return SS_BADNUM;
  long long len = (long long)text.size();
  n = std::max(0LL, std::min(n, len));
  *out = text.substr(size_t(len - n));
  return SS_OK;
}

int ssStrMid(const std::string& text, long long start, long long n, std::string* out) {
  if (start < 0 || n < 0 || text.size() > SS_TEXT_LIMIT) return SS_BADNUM;
  long long len = (long long)text.size();
  if (start >= len) {
    out->clear();
    return SS_OK;
  }
  if (start + n >= len) n = len - start;
  *out = text.substr(size_t(start), size_t(n));
  return SS_OK;
}

int ssStrTrim(const std::string& text, std::string* out) {
  if (text.size() > SS_TEXT_LIMIT) return SS_BADNUM;
  out->clear();
  bool pendingSpace = false;
  for (char ch : text) {
    if (ch == ' ') {
      pendingSpace = !out->empty();
      continue;
    }
    if (pendingSpace) out->push_back(' ');
    pendingSpace = false;
    out->push_back(ch);
  }
  return SS_OK;
}

std::string ssStrChar(double n) {
  // The low 8 bits of the truncated number, as two's complement would keep them.
  double low = std::fmod(std::trunc(n), 256.0);
  if (!(low == low)) low = 0;
  if (low < 0) low += 256.0;
  int c = int(low);
  return c ? std::string(1, char(c)) : std::string();
}

int ssStrCode(const std::string& text) { return text.empty() ? 0 : (unsigned char)text[0]; }

int ssStrReplace(const std::string& old, long long start, long long n, const std::string& repl,
                 std::string* out) {
  long long len = (long long)old.size();
  if (start < 0 || start > len) return SS_BADREF;
  if (start == len) {
    if (old.size() + repl.size() > SS_TEXT_LIMIT) return SS_BADNUM;
    *out = old + repl;
    return SS_OK;
  }
  // A negative count would take the tail from before the start.
  if (n < 0 || start + n > len) return SS_BADNUM;
  std::string r = old.substr(0, size_t(start)) + repl + old.substr(size_t(start + n));
  if (r.size() > SS_TEXT_LIMIT) return SS_BADNUM;
  *out = std::move(r);
  return SS_OK;
}

int ssStrRepeat(const std::string& text, long long n, std::string* out) {
  if (n < 0 || double(text.size()) * double(n) > SS_TEXT_LIMIT) return SS_BADNUM;
  out->clear();
  // An empty text passes the limit for any count: repeating it would only spin.
  if (text.empty()) return SS_OK;
  for (long long i = 0; i < n; ++i) out->append(text);
  return SS_OK;
}

int ssStrSubstitute(const std::string& text, const std::string& old, const std::string& repl,
                    long long nth, std::string* out) {
  out->clear();
  // An empty old text occurs nowhere: the text comes back as it is.
  bool all = nth == -1;
  long long seen = 0;
  size_t p = 0;
  while (p < text.size()) {
    if (!old.empty() && occursAt(text, p, old, true)) {
      ++seen;
      if (all || seen == nth) {
        out->append(repl);
        p += old.size();
        if (out->size() > SS_TEXT_LIMIT) return SS_BADNUM;
        continue;
      }
    }
    out->push_back(text[p++]);
    if (out->size() > SS_TEXT_LIMIT) return SS_BADNUM;
  }
  return SS_OK;
}

// ---- the handlers ------------------------------------------------------------------

namespace {

#define BLT_ARGS                                                                                  \
  SSX *ctx, int16_t *status, [[maybe_unused]] int32_t *strResult,                                \
      [[maybe_unused]] uintptr_t *resultStyle, [[maybe_unused]] uintptr_t *arrayResult,          \
      [[maybe_unused]] Rng **refResult, [[maybe_unused]] int32_t *impliedStyle

// The status an argument of the wrong kind leaves: its own for an error operand or a
// missing argument, ERR#TYPE for any other kind.
int16_t wrongKind(SSX* ctx, int s) { return int16_t(IsSplError(ctx, s) || s == ARG_END ? s : ARG_WRONGKIND); }

// A text argument; false with the status set otherwise.
bool getStrArg(SSX* ctx, int16_t* status, std::string* out) {
  double v;
  int s = getArg(ctx, &v);
  if (s == ARG_TEXT) {
    *out = ssArgText(ctx, v);
    return true;
  }
  *status = wrongKind(ctx, s);
  return false;
}

bool getNumArg(SSX* ctx, int16_t* status, double* out) {
  int s = getArg(ctx, out);
  if (s == ARG_NUMBER) return true;
  *status = wrongKind(ctx, s);
  return false;
}

// An optional number argument: false with the status set for another kind; missing
// leaves the default.
bool getOptNumArg(SSX* ctx, int16_t* status, double* out, int16_t otherStatus,
                  bool* given = nullptr) {
  double v;
  int s = getArg(ctx, &v);
  if (given) *given = s != ARG_END;
  if (s == ARG_END) return true;
  if (s == ARG_NUMBER) {
    *out = v;
    return true;
  }
  *status = otherStatus ? otherStatus : int16_t(s);
  return false;
}

// The outcome of a text routine as the built-in's result.
double textOutcome(SSX* ctx, int16_t* status, int32_t* strResult, int st, const std::string& text) {
  if (st != ARG_OK) {
    *status = int16_t(st);
    return 0;
  }
  return ssTextResult(ctx, strResult, text);
}

double bltExact(BLT_ARGS) {
  std::string a, b;
  if (!getStrArg(ctx, status, &a) || !getStrArg(ctx, status, &b)) return 0;
  *status = ARG_OK;
  return a == b ? 1 : 0;
}

double findOrSearch(SSX* ctx, int16_t* status, bool ignoreCase) {
  std::string f, t;
  if (!getStrArg(ctx, status, &f) || !getStrArg(ctx, status, &t)) return 0;
  double start = 0;
  if (!getOptNumArg(ctx, status, &start, ignoreCase ? 0 : ARG_WRONGKIND)) return 0;
  double pos = 0;
  int st = ssStrFind(f, t, ssTruncCount(start), ignoreCase, &pos);
  *status = int16_t(st);
  return st == ARG_OK ? pos : st == ARG_FAIL ? sSPLFAILERR : 0;
}

double bltFind(BLT_ARGS) { return findOrSearch(ctx, status, false); }
double bltSearch(BLT_ARGS) { return findOrSearch(ctx, status, true); }

// FIND and SEARCH counting positions from 1, the start as well as the result; a
// start before the first character or past the text finds nothing.
double xlFindOrSearch(SSX* ctx, int16_t* status, bool ignoreCase) {
  std::string f, t;
  if (!getStrArg(ctx, status, &f) || !getStrArg(ctx, status, &t)) return 0;
  double start = 1;
  if (!getOptNumArg(ctx, status, &start, ARG_WRONGKIND)) return 0;
  const long long from = ssTruncCount(start) - 1;
  double pos = 0;
  int st = from < 0 ? SS_BADREF
           : f.empty() ? (from <= (long long)t.size() ? (pos = double(from), SS_OK) : SS_BADREF)
                       : ssStrFind(f, t, from, ignoreCase, &pos);
  if (st == SS_BADREF) st = SS_FAIL;
  *status = int16_t(st);
  return st == ARG_OK ? pos + 1 : st == ARG_FAIL ? sSPLFAILERR : 0;
}

// TEXT as a workbook gives it: the number by the workbook's picture. A text is
// its number when it reads as one, else it stays as it is.
double bltXLTEXT(BLT_ARGS) {
  double v;
  int s = getArg(ctx, &v);
  std::string text;
  if (s == ARG_TEXT) {
    text = ssArgText(ctx, v);
    int style, prec;
    if (!SSParseNum(ctx, 0, text.c_str(), &style, &prec, &v)) {
      std::string picture;
      if (!getStrArg(ctx, status, &picture)) return 0;
      return ssTextResult(ctx, strResult, text);
    }
  } else if (s != ARG_NUMBER) {
    *status = wrongKind(ctx, s);
    return 0;
  }
  std::string picture;
  if (!getStrArg(ctx, status, &picture)) return 0;
  if (!ssWorkbookText(v, picture, &text) || text.size() > SS_TEXT_LIMIT) {
    *status = ARG_NUMERR;
    return 0;
  }
  return ssTextResult(ctx, strResult, text);
}

double bltXLFIND(BLT_ARGS) { return xlFindOrSearch(ctx, status, false); }
double bltXLSEARCH(BLT_ARGS) { return xlFindOrSearch(ctx, status, true); }

double bltLength(BLT_ARGS) {
  ctx->arg.blankMode = 2;   // an empty cell is accepted: length 0
  double v;
  int s = getArg(ctx, &v);
  if (s == ARG_BLANK) return 0;
  if (s != ARG_TEXT) {
    *status = wrongKind(ctx, s);
    return 0;
  }
  return double(ssArgText(ctx, v).size());
}

double oneText(SSX* ctx, int16_t* status, int32_t* strResult,
               int (*f)(const std::string&, std::string*)) {
  std::string t, out;
  if (!getStrArg(ctx, status, &t)) return 0;
  return textOutcome(ctx, status, strResult, f(t, &out), out);
}

double bltUpper(BLT_ARGS) { return oneText(ctx, status, strResult, ssStrUpper); }
double bltLower(BLT_ARGS) { return oneText(ctx, status, strResult, ssStrLower); }
double bltProper(BLT_ARGS) { return oneText(ctx, status, strResult, ssStrProper); }
double bltXLPROPER(BLT_ARGS) { return oneText(ctx, status, strResult, ssStrProperAfterAny); }
double bltTrim(BLT_ARGS) { return oneText(ctx, status, strResult, ssStrTrim); }

double textAndCount(SSX* ctx, int16_t* status, int32_t* strResult,
                    int (*f)(const std::string&, long long, std::string*)) {
  std::string t, out;
  double n;
  if (!getStrArg(ctx, status, &t) || !getNumArg(ctx, status, &n)) return 0;
  return textOutcome(ctx, status, strResult, f(t, ssTruncCount(n), &out), out);
}

double bltLeft(BLT_ARGS) { return textAndCount(ctx, status, strResult, ssStrLeft); }
double bltRight(BLT_ARGS) { return textAndCount(ctx, status, strResult, ssStrRight); }
double bltRepeat(BLT_ARGS) { return textAndCount(ctx, status, strResult, ssStrRepeat); }

double bltMid(BLT_ARGS) {
  std::string t, out;
  double start, n;
  if (!getStrArg(ctx, status, &t) || !getNumArg(ctx, status, &start) || !getNumArg(ctx, status, &n))
    return 0;
  return textOutcome(ctx, status, strResult, ssStrMid(t, ssTruncCount(start), ssTruncCount(n), &out), out);
}

double bltChar(BLT_ARGS) {
  double n;
  if (!getNumArg(ctx, status, &n)) return 0;
  return ssTextResult(ctx, strResult, ssStrChar(n));
}

double bltCode(BLT_ARGS) {
  std::string t;
  if (!getStrArg(ctx, status, &t)) return 0;
  *status = ARG_OK;
  return ssStrCode(t);
}

double bltReplace(BLT_ARGS) {
  std::string old, repl, out;
  double start, n;
  if (!getStrArg(ctx, status, &old) || !getNumArg(ctx, status, &start) ||
      !getNumArg(ctx, status, &n) || !getStrArg(ctx, status, &repl))
    return 0;
  int st = ssStrReplace(old, ssTruncCount(start), ssTruncCount(n), repl, &out);
  return textOutcome(ctx, status, strResult, st, out);
}

double bltSubstitute(BLT_ARGS) {
  std::string t, old, repl, out;
  if (!getStrArg(ctx, status, &t) || !getStrArg(ctx, status, &old) || !getStrArg(ctx, status, &repl))
    return 0;
  double n = -1;
  if (!getOptNumArg(ctx, status, &n, ARG_WRONGKIND)) return 0;
  return textOutcome(ctx, status, strResult, ssStrSubstitute(t, old, repl, ssTruncCount(n), &out), out);
}

// STRING's formats 2..7 (general, fixed, scientific, currency, comma, percent) in a
// 100-character field with the document's symbols, and 8 and 10, the display's date
// and time texts in the date or time format numbered by the precision. False when
// the formatter gives no text.
bool ssFormatValue(SSX* ctx, double value, int format, int precision, std::string* out) {
  char text[101];
  if (format == 8 || format == 10) {
    auto dateOrTime = format == 8 ? getDateStr : getTimeStr;
    if (!dateOrTime(ctx, value, precision, text, sizeof text, 1)) return false;
  } else if (format >= 2 && format <= 7) {
    FmtNumber(ssNumFmtSymbols(ctx->symbols), value, format, precision, text, sizeof text, 0);
  } else {
    return false;
  }
  *out = text;
  return true;
}

double bltString(BLT_ARGS) {
  double v;
  int s = getArg(ctx, &v);
  if (s == ARG_TEXT) {
    ssFastForward(ctx);   // the format and precision do not apply to a text
    *strResult = 1;
    return double(strcopy(ctx, uint32_t(v)));
  }
  if (s != ARG_NUMBER) {
    // A missing value is too few arguments; any other kind, error operands
    // included, is the wrong kind.
    *status = s == ARG_END ? int16_t(ARG_END) : int16_t(ARG_WRONGKIND);
    return 0;
  }
  // precision 15, the default, means as many digits as needed; a given one is 0..9.
  double format = 2, precision = 15;
  bool precisionGiven = false;
  if (!getOptNumArg(ctx, status, &format, 0) ||
      !getOptNumArg(ctx, status, &precision, 0, &precisionGiven))
    return 0;
  // The bounds apply to the numbers as given, before they are truncated.
  if (format < 1 || format > 10 || (precisionGiven && (precision < 0 || precision > 9))) {
    *status = ARG_ERROR;
    return 0;
  }
  int fmt = int(format), prec = int(precision);
  std::string out;
  switch (fmt) {
    case 1: out = v != 0 ? TrueStr : FalseStr; break;
    case 9: {
      double n = std::min(std::trunc(v), 200.0);
      if (n > 0) out.assign(size_t(n), GraphChar);
      break;
    }
    default: {
      std::string text;
      // The numbers show at most 9 decimals; a date or time format keeps its number.
      bool numeric = fmt != 8 && fmt != 10;
      if (!ssFormatValue(ctx, v, fmt, numeric && prec == 15 ? 9 : prec, &text)) {
        *status = ARG_ERROR;
        return 0;
      }
      out = text;
    }
  }
  return ssTextResult(ctx, strResult, out);
}

}  // namespace

const BltBinding kStringBindings[] = {
    {77, bltExact},   {78, bltFind},       {91, bltSearch},
    {79, bltLength}, {80, bltUpper},     {81, bltLower},
    {88, bltProper}, {82, bltLeft},       {83, bltMid},
    {84, bltRight},   {85, bltTrim},       {86, bltChar},
    {87, bltCode},     {89, bltReplace}, {90, bltRepeat},
    {92, bltSubstitute}, {93, bltString},
    {BLT_XLFIND, bltXLFIND}, {BLT_XLSEARCH, bltXLSEARCH}, {BLT_XLTEXT, bltXLTEXT}, {BLT_XLPROPER, bltXLPROPER},
};
const size_t kStringBindingsCount = sizeof kStringBindings / sizeof kStringBindings[0];
