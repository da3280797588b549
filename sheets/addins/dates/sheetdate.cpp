// The date add-in: nine date functions whose handlers read and check their
// arguments and leave the date arithmetic to the spreadsheet module's own date
// routines, which the library binds when it is loaded.
#include <cstdio>

#include "bidate.h"
#include "kvdump.h"
#include "kvhostsvc.h"
#include "ssaddin.h"

namespace {

// The texts this library raises; each passes through the glossary when raised.
const char* SSANotEnoughArgs = "Not enough arguments";
const char* SSACalcErr = "Calculation Error";
const char* SSADateErr = "Invalid date was specified";

SSAddinFuncEntry* ssDateFuncTable = nullptr;

[[noreturn]] void notEnough() { ssaddin::raise(SSANotEnoughArgs); }

void needCount(KelData args, int low, int high) {
  int n = KvArraySize(args);
  if (n < low || n > high) notEnough();
}

// A date given as a date text (read as the spreadsheet reads one) or as a number.
double textOrNumberDate(KelData args, int i) {
  KelData d = KvArrayElement(args, i);
  if (KvIsString(d)) return ssDATEVALUE(KvStrPtrFromDataPtr(d));
  if (KvIsNumber(d)) return KvFloatFromDataPtr(d);
  notEnough();
}

// The argument as text; a number is printed first.
double fromText(KelData args, double (*read)(const char*)) {
  needCount(args, 1, 1);
  KelData d = KvArrayElement(args, 0);
  if (KvIsNumber(d)) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", KvFloatFromDataPtr(d));
    return read(text);
  }
  const char* text = KvStrPtrFromArray(args, 0);
  return read(text ? text : "");
}

double optional(KelData args, int i, double otherwise) {
  return ssaddin::given(args, i) ? KvFloatFromArray(args, i) : otherwise;
}

// A required argument of a walk.
double walked() {
  KelData d = KvListWalkerNext();
  if (!d) notEnough();
  return KvFloatFromDataPtr(d);
}

KelData result(double r) { return ssaddin::finish(r, SSACalcErr); }

// NETWORKDAYS and WORKDAY: the start and the second argument walked, then every
// number among the walked arguments after them a holiday, each a valid date; the
// routine gets the list, which is released before the result or a date error.
KelData withHolidays(KelData args, bool checkSecond, double (*routine)(double, double, const double*)) {
  int n = KvListWalkerInit(args);
  double start = walked();
  double second = walked();
  ssAbortIfBadDate(start);
  if (checkSecond) ssAbortIfBadDate(second);
  auto* holidays = static_cast<double*>(THIMpid_calloc(size_t(n - 2) + 1, sizeof(double)));
  int k = 0;
  for (int i = 2; i < n; ++i) {
    KelData d = KvListWalkerNext();
    if (!KvIsNumber(d)) continue;
    double day = KvFloatFromDataPtr(d);
    if (day < SS_FIRST_DATE || day > SS_LAST_DATE) {
      THIMpid_free(holidays);
      ssAbortIfBadDate(day);
    }
    holidays[++k] = day;
  }
  holidays[0] = k;
  double r = routine(start, second, holidays);
  THIMpid_free(holidays);
  return result(r);
}

// EDATE and EOMONTH: a start date and a number of months.
KelData monthsOn(KelData args, double (*routine)(double, double)) {
  needCount(args, 2, 2);
  double start = KvFloatFromArray(args, 0);
  ssAbortIfBadDate(start);
  return result(routine(start, KvFloatFromArray(args, 1)));
}

}  // namespace

extern "C" {

void ssAbortIfBadDate(double date) { ssaddin::checkDate(date, SSADateErr); }

// Kept for callers that gather numbers through this library: the list comes from
// the task heap and is released with THIMpid_free.
double* getValuesFromDataPtr(KelData value) { return ssaddin::collectNumbers(value, THIMpid_calloc); }

KelData DATEVALUE(KelData args) { return result(fromText(args, ssDATEVALUE)); }

KelData TIMEVALUE(KelData args) { return result(fromText(args, ssTIMEVALUE)); }

KelData DAYS360(KelData args) {
  needCount(args, 2, 3);
  double start = textOrNumberDate(args, 0), end = textOrNumberDate(args, 1);
  if (start == SS_ERROR_NUMBER || end == SS_ERROR_NUMBER) ssaddin::raise(SSACalcErr);
  ssAbortIfBadDate(start);
  ssAbortIfBadDate(end);
  return result(ssDAYS360(start, end, optional(args, 2, 0) != 0 ? 1 : 0));
}

KelData EDATE(KelData args) { return monthsOn(args, ssEDATE); }

KelData EOMONTH(KelData args) { return monthsOn(args, ssEOMONTH); }

KelData NETWORKDAYS(KelData args) { return withHolidays(args, true, ssNETWORKDAYS); }

KelData WEEKDAY(KelData args) {
  needCount(args, 1, 2);
  double date = textOrNumberDate(args, 0);
  if (date == SS_ERROR_NUMBER) ssaddin::raise(SSACalcErr);
  ssAbortIfBadDate(date);
  return result(ssWEEKDAY(date, optional(args, 1, 1)));
}

KelData WORKDAY(KelData args) { return withHolidays(args, false, ssWORKDAY); }

KelData YEARFRAC(KelData args) {
  needCount(args, 2, 3);
  double date[2];
  for (int i = 0; i < 2; ++i) {
    KelData d = KvArrayElement(args, i);
    date[i] = KvIsString(d) ? ssDATEVALUE(KvStrPtrFromDataPtr(d)) : KvFloatFromDataPtr(d);
    ssAbortIfBadDate(date[i]);
  }
  return result(ssYEARFRAC(date[0], date[1], optional(args, 2, 0)));
}

SSAddinFuncEntry* KvGetCallInfo() {
  static const SSAddinFunc funcs[] = {
      {"DATEVALUE", "DATEVALUE(date_string)", DATEVALUE},
      {"DAYS360", "DAYS360(start_date, end_date, method)", DAYS360},
      {"EDATE", "EDATE(start_date, months)", EDATE},
      {"EOMONTH", "EOMONTH(start_date, months)", EOMONTH},
      {"NETWORKDAYS", "NETWORKDAYS(start_date, end_date, holidays)", NETWORKDAYS},
      {"TIMEVALUE", "TIMEVALUE(time_string)", TIMEVALUE},
      {"WEEKDAY", "WEEKDAY(date_number, type)", WEEKDAY},
      {"WORKDAY", "WORKDAY(start_date, days, holidays)", WORKDAY},
      {"YEARFRAC", "YEARFRAC(start_date, end_date, basis)", YEARFRAC},
  };
  static const char* const categories[2] = {"DateTime", "DateTime"};
  ssDateFuncTable = ssaddin::buildTable(funcs, 9, categories, 9, 1);
  return ssDateFuncTable;
}

}  // extern "C"
