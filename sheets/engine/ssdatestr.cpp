// Date and time texts of serial numbers. The parts come from the host's calendar, the
// fallback number from the number formatter; this file only lays them out in the
// format numbers that cell styles and the dump store.
#include "ssdatestr.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "numfmt.h"
#include "sscalendar.h"
#include "ssutil.h"

namespace {

// One letter per part: B the month's name, b its three-letter form, m its number in
// two digits; d the day, D the day in two digits; Y the full year, y its last two
// digits. Every other character stands for itself. Indexed by the date format number.
constexpr const char* kDateFormats[] = {
    "B d, Y", "B d, Y", "b d, Y", "d b y", "m/D/y", "D.m.y", "Y-m-D", "y-m-D",
    "Y m D",  "y m D",  "YmD",    "ymD",   "D/m/y", "D.m.Y", "b D, Y", "B Y",
};
constexpr int kDefaultDateFormat = 4;

struct TimeFormat {
  bool seconds;
  bool twelveHour;
};
// Indexed by the time format number; a number beyond the list is format 0.
constexpr TimeFormat kTimeFormats[] = {{true, true}, {false, true}, {true, false}, {false, false}};

// The month's name as the C library gives it for the process's language.
std::string monthName(int month, bool full) {
  struct tm tm {};
  tm.tm_mon = month - 1;
  char buf[64];
  size_t n = std::strftime(buf, sizeof buf, full ? "%B" : "%b", &tm);
  return std::string(buf, n);
}

std::string twoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n % 100);
  return buf;
}

bool dateText(double serial, int format, std::string* out) {
  int failDay = 0, failMonth = 0, failYear = 0;
  int day = int(ssDay(serial, &failDay)), month = int(ssMonth(serial, &failMonth));
  int year = int(ssYearAbs(serial, &failYear));
  if (failDay || failMonth || failYear) return false;
  const int count = int(sizeof kDateFormats / sizeof kDateFormats[0]);
  const char* pattern = kDateFormats[format >= 0 && format < count ? format : kDefaultDateFormat];
  out->clear();
  for (const char* p = pattern; *p; ++p) switch (*p) {
      case 'B': *out += monthName(month, true); break;
      case 'b': *out += monthName(month, false); break;
      case 'm': *out += twoDigits(month); break;
      case 'd': *out += std::to_string(day); break;
      case 'D': *out += twoDigits(day); break;
      case 'Y': *out += std::to_string(year); break;
      case 'y': *out += twoDigits(year); break;
      default: *out += *p;
    }
  return true;
}

// A text of the symbol record, NUL-terminated within its width; the fallback when
// the record leaves it empty.
std::string symbolText(const unsigned char* record, int at, size_t width, const char* fallback) {
  const char* p = reinterpret_cast<const char*>(record + at);
  size_t n = strnlen(p, width);
  return n ? std::string(p, n) : std::string(fallback);
}

bool timeText(SSX* ctx, double serial, int format, std::string* out) {
  int failHour = 0, failMinute = 0, failSecond = 0;
  int hour = int(ssHour(serial, &failHour)), minute = int(ssMinute(serial, &failMinute));
  int second = int(ssSecond(serial, &failSecond));
  if (failHour || failMinute || failSecond) return false;
  const int count = int(sizeof kTimeFormats / sizeof kTimeFormats[0]);
  const TimeFormat f = kTimeFormats[format >= 0 && format < count ? format : 0];
  const unsigned char* sym = ctx && ctx->symbols ? ctx->symbols->bytes : ssGetUTsym(0)->bytes;
  const char sep = sym[NUMSYM_TIMESEP] ? char(sym[NUMSYM_TIMESEP]) : ':';
  int shown = f.twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
  *out = std::to_string(shown) + sep + twoDigits(minute);
  if (f.seconds) *out += sep + twoDigits(second);
  // The AM and PM texts are five bytes each in the record.
  if (f.twelveHour)
    *out += ' ' + (hour < 12 ? symbolText(sym, NUMSYM_AM, 5, "AM") : symbolText(sym, NUMSYM_PM, 5, "PM"));
  return true;
}

void copyText(const std::string& text, char* out, size_t size) {
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The text when there is one and it fits; otherwise the fallback and 0.
int finish(SSX* ctx, double serial, bool made, const std::string& text, char* out, size_t size,
           int notForScreen) {
  if (!out || size == 0) return 0;
  if (made && text.size() < size) {
    copyText(text, out, size);
    return 1;
  }
  std::string fallback = "########";
  if (notForScreen) {
    char number[101];   // a general number at 15 digits needs far less
    FmtNumber(ssNumFmtSymbols(ctx ? ctx->symbols : nullptr), serial, 2, 15, number, sizeof number, 0);
    fallback = number;
  }
  copyText(fallback + ' ', out, size);
  return 0;
}

}  // namespace

int getDateStr(SSX* ctx, double serial, int format, char* out, size_t size, int notForScreen) {
  std::string text;
  bool made = dateText(serial, format, &text);
  return finish(ctx, serial, made, text, out, size, notForScreen);
}

int getTimeStr(SSX* ctx, double serial, int format, char* out, size_t size, int notForScreen) {
  std::string text;
  bool made = timeText(ctx, serial, format, &text);
  return finish(ctx, serial, made, text, out, size, notForScreen);
}
