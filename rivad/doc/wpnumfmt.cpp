// Numbering styles. Letters follow the user's profile: column style (A … Z, AA, AB
// …) or doubled style (A … Z, AA, BB …).
#include "wpnumfmt.h"

#include <cctype>
#include <cstdio>

#include "kvvalue.h"
#include "ofruntime.h"
#include "wpinsettypes.h"
#include "wpnames.h"
#include "wpnotice.h"
#include "xlt.h"

const char* wpBadFieldValue() { return XLT2("Bad field value", "???"); }

namespace {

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
    if (n > 26 * 26 * 26 * 26) return wpBadFieldValue();
    while (n > 0) {
      const int d = (n - 1) % 26;
      s.insert(s.begin(), char('A' + d));
      n = (n - 1) / 26;
    }
    return s;
  }
  const int r = (n - 1) / 26;
  if (r > 32) return wpBadFieldValue();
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
    return wpBadFieldValue();
  KelData args[2] = {KvMakeIntData(n), KvMakeIntData(u)};
  KelData result = KV_NULL;
  const int status = WpFieldMacroHook(wp, macro.c_str(), args, 2, &result);
  std::string t;
  if (status == 0 && result && KvIsString(result)) t = KvStrPtrFromDataPtr(result);
  for (KelData d : {args[0], args[1], result})
    if (d) KvFreeData(d);
  return t.empty() ? wpBadFieldValue() : t;
}

}  // namespace

void WpNumFormat(WPX* wp, std::string* text, int n, int format) {
  std::string t;
  switch (format) {
    case 0: t = std::to_string(n); break;
    case 1: case 2: t = wpLetteredListString(n); break;
    case 3: case 4: t = wpRomanNumeralString(n); break;
    default: t = format >= 1000 ? userFormat(wp, n, format - 1000) : wpBadFieldValue(); break;
  }
  if ((format == 2 || format == 4) && t != wpBadFieldValue()) lower(t);
  *text += t;
}
