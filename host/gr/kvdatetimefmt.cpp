/*
 * Copies two fixed pattern tables into the caller's records through fill, which leaves record 0
 * cleared and unused in both.
 */
#include "kvdatetimefmt.h"

#include <cstring>

namespace {

// The spreadsheet's date format numbers 1 to 15 and time format numbers 0 to 3.
constexpr const char* kDates[] = {"mmmm d, yyyy", "mmm d, yyyy", "d mmm yy",   "mm/dd/yy",    "dd.mm.yy",
                                  "yyyy-mm-dd",   "yy-mm-dd",    "yyyy mm dd", "yy mm dd",    "yyyymmdd",
                                  "yymmdd",       "dd/mm/yy",    "dd.mm.yyyy", "mmm dd, yyyy", "mmmm yyyy"};
constexpr const char* kTimes[] = {"h:mm:ss AM/PM", "h:mm AM/PM", "h:mm:ss", "h:mm"};

template <size_t N>
int fill(DateTimeFormatRecord* records, int room, const char* const (&names)[N]) {
  if (!records || room <= 0) return 0;
  // Clearing all the room first leaves a zero after each copied pattern, since strncpy writes at
  // most 603 characters.
  std::memset(records, 0, sizeof(DateTimeFormatRecord) * size_t(room));
  int used = 0;
  // With room for 10 records the loop stops at k = 9, so records 1 to 9 are used; a room of 1
  // gives 0.
  for (size_t k = 0; k < N && int(k) + 1 < room; k++, used++) {
    std::strncpy(records[k + 1].text, names[k], sizeof records[k + 1].text - 1);
    records[k + 1].inUse = 1;
  }
  return used;
}

}  // namespace

void load_datetime_formats(DateTimeFormatRecord* dates, int dateRoom, DateTimeFormatRecord* times, int timeRoom,
                           int* dateCount, int* timeCount) {
  const int d = fill(dates, dateRoom, kDates);
  const int t = fill(times, timeRoom, kTimes);
  if (dateCount) *dateCount = d;
  if (timeCount) *timeCount = t;
}
