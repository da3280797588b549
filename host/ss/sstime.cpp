// The time reader.
#include "sstime.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace {

// Up to maxDigits digits at the start of t; their count in *digits.
bool digitsAt(std::string_view& t, int maxDigits, int* value, int* digits) {
  *value = 0;
  *digits = 0;
  // The cast keeps isdigit defined for bytes that are negative where char is signed.
  while (!t.empty() && *digits < maxDigits && std::isdigit(static_cast<unsigned char>(t.front()))) {
    *value = *value * 10 + (t.front() - '0');
    t.remove_prefix(1);
    ++*digits;
  }
  return *digits > 0;
}

bool eatWord(std::string_view& t, const char* word) {
  // A null or empty day-half text matches nothing and leaves the text untouched, so such a caller
  // gets 24-hour reading.
  const size_t n = word ? std::strlen(word) : 0;
  if (n == 0 || t.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(t[i])) != std::toupper(static_cast<unsigned char>(word[i]))) return false;
  t.remove_prefix(n);
  return true;
}

void skipBlanks(std::string_view& t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
}

}  // namespace

int ss_parsetime(const char* text, char separator, char decimal, const char* am, const char* pm, KvTimeRec* out,
                 int* withSeconds, int* withDayHalf) {
  *out = KvTimeRec{};
  *withSeconds = *withDayHalf = 0;
  if (!text) return 0;
  std::string_view t(text);
  skipBlanks(t);
  int h, m, s = 0, ms = 0, n;
  // The hour may have one digit or two. "123:00" stops after 12, finds '3' where the separator
  // belongs and is refused.
  if (!digitsAt(t, 2, &h, &n) || t.empty() || t.front() != separator) return 0;
  t.remove_prefix(1);
  if (!digitsAt(t, 2, &m, &n) || n != 2) return 0;
  if (!t.empty() && t.front() == separator) {
    t.remove_prefix(1);
    if (!digitsAt(t, 2, &s, &n) || n != 2) return 0;
    *withSeconds = 1;
    if (!t.empty() && t.front() == decimal) {
      t.remove_prefix(1);
      int fraction, digits;
      if (!digitsAt(t, 3, &fraction, &digits)) return 0;
      // Scales by digits read: ".5" is 500 ms, ".25" is 250. In ".1239" the first three digits
      // give 123 and the loop below drops the 9 without rounding.
      ms = fraction * (digits == 1 ? 100 : digits == 2 ? 10 : 1);
      while (!t.empty() && std::isdigit(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    }
  }
  skipBlanks(t);
  const bool morning = eatWord(t, am), evening = !morning && eatWord(t, pm);
  skipBlanks(t);
  if (!t.empty() || m > 59 || s > 59) return 0;
  if (morning || evening) {
    if (h < 1 || h > 12) return 0;
    // 12 % 12 is 0, so 12 AM becomes hour 0 and 12 PM hour 12, while 1 PM becomes 13.
    h = h % 12 + (evening ? 12 : 0);
    *withDayHalf = 1;
  } else if (h > 23) {
    // On a 0 return *out is still all zero, but *withSeconds may already be 1.
    return 0;
  }
  *out = KvTimeRec{int16_t(h), int16_t(m), int16_t(s), int16_t(ms)};
  return 1;
}
