// The host's lists of date and time formats as the charts read them: the patterns
// of the spreadsheet's date and time format numbers, so that a chart and a sheet
// name the same formats alike.
#pragma once

#include <cstdint>

// One format record: a zero-terminated pattern, then a word that is positive while
// the record is in use.
struct DateTimeFormatRecord {
  char text[604];
  int32_t inUse;
};
static_assert(sizeof(DateTimeFormatRecord) == 608);

// Fills up to dateRoom date records and timeRoom time records: record 0 of each is
// not used, record k holds date format k and time format k - 1; the rest are cleared
// and not in use. The counts of records in use go to the two counts.
void load_datetime_formats(DateTimeFormatRecord* dates, int dateRoom, DateTimeFormatRecord* times, int timeRoom,
                           int* dateCount, int* timeCount);
