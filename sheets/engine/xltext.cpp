#include "xltext.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sscalendar.h"

namespace {

const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

char lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

// One piece of a section: a literal text, or a run of one code letter.
struct Piece {
  bool literal;
  std::string text;   // the literal, or the code's run ("yyyy", "0", "#,", "AM/PM"...)
};

// The sections of the picture at its unquoted semicolons.
std::vector<std::string> sections(const std::string& picture) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < picture.size(); ++i) {
    const char c = picture[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '\\' && i + 1 < picture.size()) {
      out.back() += picture.substr(i, 2);
      ++i;
      continue;
    }
    if (!quoted && c == ';') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// The pieces of one section, literals already unquoted; [colour] and [condition]
// brackets are left out.
std::vector<Piece> pieces(const std::string& s, bool* isDate) {
  std::vector<Piece> out;
  auto literal = [&](const std::string& t) {
    if (!out.empty() && out.back().literal) out.back().text += t;
    else out.push_back({true, t});
  };
  *isDate = false;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i], l = lower(c);
    if (c == '"') {
      const size_t end = s.find('"', i + 1);
      literal(s.substr(i + 1, (end == std::string::npos ? s.size() : end) - i - 1));
      i = end == std::string::npos ? s.size() : end + 1;
    } else if (c == '\\' && i + 1 < s.size()) {
      literal(s.substr(i + 1, 1)), i += 2;
    } else if (c == '_' && i + 1 < s.size()) {
      literal(" "), i += 2;
    } else if (c == '*' && i + 1 < s.size()) {
      i += 2;
    } else if (c == '[') {
      const size_t end = s.find(']', i);
      i = end == std::string::npos ? s.size() : end + 1;
    } else if (s.compare(i, 5, "AM/PM") == 0 || s.compare(i, 5, "am/pm") == 0) {
      out.push_back({false, "AM/PM"}), i += 5, *isDate = true;
    } else if (s.compare(i, 3, "A/P") == 0 || s.compare(i, 3, "a/p") == 0) {
      out.push_back({false, "A/P"}), i += 3, *isDate = true;
    } else if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 's') {
      size_t run = 1;
      while (i + run < s.size() && lower(s[i + run]) == l) ++run;
      out.push_back({false, std::string(run, l)});
      i += run;
      *isDate = true;
    } else if (c == '0' || c == '#' || c == '?' || c == '.' || c == ',' || c == '%') {
      out.push_back({false, std::string(1, c)}), ++i;
    } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      out.push_back({false, s.substr(i, 2)}), i += 2;
    } else {
      literal(std::string(1, c)), ++i;
    }
  }
  return out;
}

std::string twoDigits(int n) {
  char t[16];
  std::snprintf(t, sizeof t, "%02d", n);
  return t;
}

bool dateText(double value, const std::vector<Piece>& ps, std::string* out) {
  if (!(value >= 0 && value < 2958466)) return false;
  int failure = 0;
  const double day = std::floor(value);
  long seconds = std::lround((value - day) * 86400);
  double whole = day;
  if (seconds >= 86400) seconds -= 86400, whole += 1;
  int y = 1900, m = 1, d = 0;
  if (whole >= 1) {
    y = int(ssYearAbs(whole, &failure));
    m = int(ssMonth(whole, &failure));
    d = int(ssDay(whole, &failure));
    if (failure) return false;
  }
  const int hour = int(seconds / 3600), minute = int(seconds / 60 % 60), second = int(seconds % 60);
  bool twelve = false;
  for (const Piece& p : ps) twelve |= !p.literal && (p.text == "AM/PM" || p.text == "A/P");
  std::string t;
  for (size_t k = 0; k < ps.size(); ++k) {
    const Piece& p = ps[k];
    if (p.literal) {
      t += p.text;
      continue;
    }
    const size_t n = p.text.size();
    const char c = p.text[0];
    if (c == 'y') {
      t += n <= 2 ? twoDigits(y % 100) : std::to_string(y);
    } else if (c == 'd') {
      t += n == 1 ? std::to_string(d) : n == 2 ? twoDigits(d) : n == 3 ? std::string(kDays[long(whole + 6) % 7], 3)
                                                                      : kDays[long(whole + 6) % 7];
    } else if (c == 'm') {
      // Minutes after an hour or before seconds; the month otherwise.
      bool minutes = false;
      for (size_t b = k; b-- > 0;)
        if (!ps[b].literal) {
          minutes = ps[b].text[0] == 'h';
          break;
        }
      for (size_t a = k + 1; a < ps.size() && !minutes; ++a)
        if (!ps[a].literal) {
          minutes = ps[a].text[0] == 's';
          break;
        }
      if (minutes && n <= 2) t += n == 1 ? std::to_string(minute) : twoDigits(minute);
      else if (n == 1) t += std::to_string(m);
      else if (n == 2) t += twoDigits(m);
      else if (n == 3) t += std::string(kMonths[m - 1], 3);
      else if (n == 5) t += kMonths[m - 1][0];
      else t += kMonths[m - 1];
    } else if (c == 'h') {
      const int h = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
      t += n == 1 ? std::to_string(h) : twoDigits(h);
    } else if (c == 's') {
      t += n == 1 ? std::to_string(second) : twoDigits(second);
    } else if (p.text == "AM/PM") {
      t += hour < 12 ? "AM" : "PM";
    } else if (p.text == "A/P") {
      t += hour < 12 ? "A" : "P";
    } else {
      t += p.text;   // a digit place or point among date parts stands for itself
    }
  }
  *out = t;
  return true;
}

// The digits of a whole number (at most 17 significant, the rest zeros).
std::string wholeDigits(double v) {
  char t[400];
  std::snprintf(t, sizeof t, "%.0f", v);
  return t;
}

std::string numberText(double value, const std::vector<Piece>& ps, bool sign) {
  // The digit places before and after the point, the exponent, percent and scaling.
  int intZeros = 0, fracZeros = 0, fracPlaces = 0, percent = 0, scale = 0, expDigits = 0;
  bool point = false, thousands = false, exponent = false;
  size_t first = ps.size(), last = 0;
  for (size_t k = 0; k < ps.size(); ++k) {
    const Piece& p = ps[k];
    if (p.literal) continue;
    const char c = p.text[0];
    if (c == '%') {
      ++percent;
      continue;
    }
    if (c == 'E' || c == 'e') {
      exponent = true;
      for (size_t a = k + 1; a < ps.size() && !ps[a].literal && ps[a].text[0] == '0'; ++a) ++expDigits;
      last = k;
      break;
    }
    if (c != '0' && c != '#' && c != '?' && c != '.' && c != ',') continue;
    first = std::min(first, k);
    last = k;
    if (c == '.') point = true;
    else if (c == ',') {
      // A comma between digit places groups thousands; one after the last divides.
      bool digitAfter = false;
      for (size_t a = k + 1; a < ps.size() && !ps[a].literal; ++a)
        if (ps[a].text[0] == '0' || ps[a].text[0] == '#' || ps[a].text[0] == '?') {
          digitAfter = true;
          break;
        } else if (ps[a].text[0] == '.') {
          break;
        }
      if (digitAfter && !point) thousands = true;
      else if (!digitAfter) ++scale;
    } else if (point) {
      ++fracPlaces;
      if (c != '#') fracZeros = fracPlaces;
    } else if (c != '#') {
      ++intZeros;
    }
  }
  double v = std::fabs(value) * std::pow(100.0, percent) / std::pow(1000.0, scale);
  std::string digits;
  if (exponent) {
    int e = 0;
    if (v != 0) {
      e = int(std::floor(std::log10(v))) - std::max(intZeros, 1) + 1;
      v /= std::pow(10.0, e);
    }
    char t[64];
    std::snprintf(t, sizeof t, "%.*f", fracPlaces, v);
    if (std::strtod(t, nullptr) >= std::pow(10.0, std::max(intZeros, 1))) {
      ++e;
      std::snprintf(t, sizeof t, "%.*f", fracPlaces, v / 10);
    }
    digits = t;
    std::string ex = std::to_string(std::abs(e));
    if (int(ex.size()) < expDigits) ex.insert(0, size_t(expDigits) - ex.size(), '0');
    digits += std::string("E") + (e < 0 ? "-" : "+") + ex;
  } else {
    const double rounded = std::floor(v * std::pow(10.0, fracPlaces) + 0.5);
    std::string all = wholeDigits(rounded);
    if (int(all.size()) <= fracPlaces) all.insert(0, size_t(fracPlaces + 1) - all.size(), '0');
    std::string whole = all.substr(0, all.size() - size_t(fracPlaces)), fraction = all.substr(whole.size());
    while (int(fraction.size()) > fracZeros && !fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (whole == "0" && intZeros == 0) whole.clear();
    while (int(whole.size()) < intZeros) whole.insert(0, "0");
    if (thousands)
      for (int at = int(whole.size()) - 3; at > 0; at -= 3) whole.insert(size_t(at), ",");
    digits = whole + (point ? "." + fraction : "");
    if (value != 0 && rounded == 0) sign = false;   // -0.001 by "0.00" is 0.00
  }
  std::string t = sign ? "-" : "";
  bool placed = false;
  for (size_t k = 0; k < ps.size(); ++k) {
    const Piece& p = ps[k];
    if (p.literal) t += p.text;
    else if (p.text == "%") t += '%';
    else if (k >= first && k <= last + (exponent ? size_t(expDigits) : 0)) {
      if (!placed) t += digits;
      placed = true;
    } else if (!exponent || k < first) {
      t += p.text;
    }
  }
  if (!placed) t += first == ps.size() && !percent ? "" : digits;
  return t;
}

}  // namespace

bool ssWorkbookText(double value, const std::string& picture, std::string* out) {
  std::vector<std::string> s = sections(picture);
  std::string section = s[0];
  bool sign = value < 0;
  if (value < 0 && s.size() >= 2) section = s[1], sign = false;
  else if (value == 0 && s.size() >= 3) section = s[2];
  bool isDate = false;
  const std::vector<Piece> ps = pieces(section, &isDate);
  std::string lowerPicture;
  for (char c : section) lowerPicture += lower(c);
  if (lowerPicture == "general" || section.empty()) {
    char t[64];
    std::snprintf(t, sizeof t, "%.10g", value);
    *out = t;
    return true;
  }
  if (isDate) return dateText(value, ps, out);
  *out = numberText(value, ps, sign);
  return true;
}
