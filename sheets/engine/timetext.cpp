// Time texts, read by the host's time reader with the document's time separator,
// decimal character and day-half texts.
#include "timetext.h"

#include <string>

#include "sstime.h"
#include "ssutil.h"

namespace {

// A symbol text of the record: up to four characters from the offset.
std::string symbolText(const NumberSymbols* s, int at, const char* byDefault) {
  std::string t;
  for (int i = 0; s && i < 4 && s->bytes[at + i]; ++i) t += char(s->bytes[at + i]);
  return t.empty() ? byDefault : t;
}

}  // namespace

int GetValidTime(SSX* ctx, const char* text, double* fraction, int* format) {
  *fraction = 0;
  *format = 0;
  const NumberSymbols* sym = ctx && ctx->symbols ? ctx->symbols : ssGetUTsym(0);
  const char separator = sym && sym->bytes[NUMSYM_TIMESEP] ? char(sym->bytes[NUMSYM_TIMESEP]) : ':';
  const char decimal = sym && sym->bytes[NUMSYM_DECIMAL] ? char(sym->bytes[NUMSYM_DECIMAL]) : '.';
  KvTimeRec time;
  int seconds = 0, dayHalf = 0;
  if (!ss_parsetime(text, separator, decimal, symbolText(sym, NUMSYM_AM, "AM").c_str(),
                    symbolText(sym, NUMSYM_PM, "PM").c_str(), &time, &seconds, &dayHalf))
    return 0;
  const double value = TimeBuild(&time);
  if (value < 0) return 0;
  *fraction = value;
  // Time format numbers: 0 h:mm:ss AM/PM, 1 h:mm AM/PM, 2 h:mm:ss, 3 h:mm.
  *format = (dayHalf ? 0 : 2) + (seconds ? 0 : 1);
  return 1;
}
