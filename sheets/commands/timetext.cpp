// Time texts. The host's date reader already reads a time after a date with the
// symbols in force, so a time alone is read as the time of a fixed day.
#include "timetext.h"

#include <string>

#include "sshost.h"

namespace {
constexpr int kTimeStyle = 10;
}

int GetValidTime(SSX* ctx, const char* text, double* fraction, int* style) {
  *fraction = 0;
  *style = 0;
  if (!text) return 0;
  std::string dated = "1/1/1900 ";
  dated += text;
  struct tm tm {};
  int dateStyle = 0;
  special_symbols_ptr = ctx && ctx->symbols ? ctx->symbols->bytes : nullptr;
  int ok = kvParseDate(dated.c_str(), 1, &tm, &dateStyle);
  special_symbols_ptr = nullptr;
  // A text of blanks only would read as the day alone.
  if (!ok || dated.find_first_not_of(' ', 9) == std::string::npos) return 0;
  *fraction = ((tm.tm_hour * 60.0 + tm.tm_min) * 60.0 + tm.tm_sec) / 86400.0;
  *style = kTimeStyle;
  return 1;
}
