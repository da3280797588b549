// Numbering styles. Letters follow the user's profile: column style (A … Z, AA, AB
// …) or doubled style (A … Z, AA, BB …).
#include "wpnumber.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "kvvalue.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpevaluators.h"
#include "wpexecute.h"
#include "wpfield.h"
#include "wpgloss.h"
#include "wpnames.h"
#include "wpnotice.h"
#include "wpput.h"
#include "wputils.h"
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

namespace {

// A user format u: the macro named by element 1 of the document variable
// "UserSeries<u>" turns n into text; "???" when anything is missing, forbidden or
// fails.
std::string userFormat(WPX* wp, int n, int u) {
  char var[32];
  std::snprintf(var, sizeof var, "%s%d", "UserSeries", u);
  KelData v = WpGetDocVar(wp, var);
  std::string macro;
  if (v && KvIsArray(v) && KvArraySize(v) > 1 && KvIsString(KvArrayElement(v, 1)))
    macro = KvStrPtrFromArray(v, 1);
  WpFreeDocVar(wp, v);
  if (macro.empty() || !WpMacroSecurityForbiddenHook || WpMacroSecurityForbiddenHook(macro.c_str()) ||
      !WpFieldMacroHook)
    return badValue();
  KelData args[2] = {KvMakeIntData(n), KvMakeIntData(u)};
  KelData result = KV_NULL;
  const int status = WpFieldMacroHook(wp, macro.c_str(), args, 2, &result);
  std::string t;
  if (status == 0 && result && KvIsString(result)) t = KvStrPtrFromDataPtr(result);
  for (KelData d : {args[0], args[1], result})
    if (d) KvFreeData(d);
  return t.empty() ? badValue() : t;
}

}  // namespace

void WpNumFormat(WPX* wp, std::string* text, int n, int format) {
  std::string t;
  switch (format) {
    case 0: t = std::to_string(n); break;
    case 1: case 2: t = wpLetteredListString(n); break;
    case 3: case 4: t = wpRomanNumeralString(n); break;
    default: t = format >= 1000 ? userFormat(wp, n, format - 1000) : badValue(); break;
  }
  if ((format == 2 || format == 4) && t != badValue()) lower(t);
  *text += t;
}

// ---------------------------------------------------------------------------
// Series fields.

int EdFindSeriesByName(WPX* wp, const char* name) { return name ? WpFindSeries(wp, name) : 0; }

void wpNumGen(WPX* wp, std::string* text, int level, const int32_t* values, const int32_t* formats,
              const char (*separators)[31], bool withSeparator) {
  if (withSeparator && separators) text->append(separators[level], strnlen(separators[level], 31));
  if (values[level] >= 0)
    WpNumFormat(wp, text, values[level] + 1, formats[level]);
  else
    *text = badValue();
}

int EdEvalNumberField(WPX* wp, int f, EdBead*** value) {
  auto* field = WpBead<EdFieldStartBead>(wp, f);
  if (field->block[WP_SER_LEVEL] > 9) return WP_FLD_ERR_CANNOT;
  if (field->block[WP_SER_COUNTERS] < 0) {
    // Not numbered yet: count on from the series' previous field in the flow.
    int32_t counters[WP_SERIES_LEVELS];
    if (EdExecuteSeriesFlowPrevValue(wp, field->seriesName, f - 1, true, counters)) {
      EdExecuteSeriesCurrValue(wp, f, counters, false);
      field = WpBead<EdFieldStartBead>(wp, f);
    }
  }
  // A field still not numbered shows "???" on level 0.
  const int level = field->block[WP_SER_LEVEL] < 0 ? 0 : field->block[WP_SER_LEVEL];
  const int s = EdFindSeriesByName(wp, field->seriesName);
  const EdSeriesBead* series = s ? WpBead<EdSeriesBead>(wp, s) : nullptr;
  for (int k = 2; k < field->numArgs; ++k) {
    const char* a = EdFieldArg(field, k);
    if (a && std::strcmp(a, "-noDisplay") == 0) {
      *value = WpValueList(wp, nullptr, 0);
      return 0;
    }
  }
  static const int32_t plainFormats[WP_SERIES_LEVELS] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4};
  const int32_t* formats = series ? series->formats : plainFormats;
  const int32_t* values = field->block + WP_SER_COUNTERS;
  std::string t;
  // The series texts fill their fields when at their longest.
  auto text = [](const char* field, size_t size) { return std::string(field, strnlen(field, size)); };
  if (series) t = text(series->leader, 101) + text(series->leaders[level], 101);
  if (series && series->multiLevel) {
    // A first shown level outside 0..level would read beyond the levels kept.
    int first = series->from[level];
    if (first < 0 || first > level) first = 0;
    wpNumGen(wp, &t, first, values, formats, series->seps, false);
    for (int k = first + 1; k <= level; ++k) wpNumGen(wp, &t, k, values, formats, series->seps, true);
  } else {
    wpNumGen(wp, &t, level, values, formats, nullptr, false);
  }
  if (series) t += text(series->trailers[level], 101) + text(series->trailer, 101);
  EdBead* b = EDBeadAllocMbText(wp, t.c_str());
  *value = WpValueList(wp, &b, 1);
  return 0;
}
