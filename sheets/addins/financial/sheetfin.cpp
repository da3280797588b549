// The financial add-in: forty functions whose handlers read and check their
// arguments, call one routine of the financial mathematics and return its result.
#include <climits>
#include <cstdlib>

#include "kvdump.h"
#include "ssaddin.h"
#include "ssfinmath.h"

namespace {

// The texts this library raises; each passes through the glossary when raised.
const char* SSANotEnoughArgs = "Not enough arguments";
const char* SSATooManyArgs = "Too many arguments";
const char* SSACalcErr = "Calculation Error";
const char* SSADateErr = "Invalid date was specified";
const char* SSAValueErr = "Invalid value was specified";

SSAddinFuncEntry* ssFinFuncTable = nullptr;

[[noreturn]] void notEnough() { ssaddin::raise(SSANotEnoughArgs); }

KelData result(double r) { return ssaddin::finish(r, SSACalcErr); }

using Routine = double (*)(const double* a);
constexpr int kMany = INT_MAX;

// How a handler reading by position takes its arguments: the counts it accepts, per
// argument 'r' a date rounded to the day, 'd' a date as it stands, 'v' a number; the
// optional argument (its index, -1 for none) is read when the count exceeds its
// index ('c') or when its element is not null ('n'), else it is the default.
struct ByPosition {
  int low, high;
  const char* kinds;
  int optional;
  char rule;
  double otherwise;
};

KelData byPosition(KelData args, const ByPosition& s, Routine routine) {
  int n = KvArraySize(args);
  if (n < s.low || n > s.high) notEnough();
  double a[12];
  int count = 0;
  for (const char* k = s.kinds; *k; ++k, ++count) {
    int i = count;
    if (i == s.optional) {
      bool read = s.rule == 'c' ? n > i : ssaddin::given(args, i);
      a[i] = read ? KvFloatFromArray(args, i) : s.otherwise;
    } else {
      a[i] = *k == 'r' ? double(KvIntFromArray(args, i)) : KvFloatFromArray(args, i);
    }
  }
  for (int i = 0; i < count; ++i)
    if (s.kinds[i] == 'r' || s.kinds[i] == 'd') ssAbortIfBadDate(a[i]);
  return result(routine(a));
}

// How a walking handler takes its arguments: the required ones, their kinds as for
// ByPosition, and the optional one after them (index `required`), read when more
// arguments than that were given: a missing element then raises when `mustHave`,
// else reads as 0; with fewer arguments it is the default.
struct ByWalking {
  int required;
  const char* kinds;   // one more than required when there is an optional argument
  bool mustHave;
  double otherwise;
};

KelData byWalking(KelData args, const ByWalking& s, Routine routine) {
  int n = KvArraySize(args);
  if (n < s.required) notEnough();
  KvListWalkerInit(args);
  double a[12];
  int count = 0;
  for (const char* k = s.kinds; *k; ++k, ++count) {
    int i = count;
    if (i >= s.required && n <= i) {
      a[i] = s.otherwise;
      continue;
    }
    KelData d = KvListWalkerNext();
    if (!d && (i < s.required || s.mustHave)) notEnough();
    a[i] = d ? KvFloatFromDataPtr(d) : 0;
  }
  for (int i = 0; i < count; ++i)
    if (s.kinds[i] == 'd') ssAbortIfBadDate(a[i]);
  return result(routine(a));
}

constexpr ByPosition kCoupon{3, kMany, "rrvv", 3, 'c', 0};
constexpr ByPosition kDiscount{4, kMany, "rrvvv", 4, 'c', 0};
constexpr ByPosition kAtMaturity{5, kMany, "rrdvvv", 5, 'c', 0};
constexpr ByPosition kBill{3, 3, "rrv", -1, 0, 0};
constexpr ByPosition kDuration{5, 6, "rrvvvv", 5, 'n', 0};
constexpr ByWalking kLoan{6, "vvvvvv", false, 0};
constexpr ByWalking kTwo{2, "vv", false, 0};
constexpr ByWalking kDiscRate{4, "ddvvv", false, 0};
constexpr ByWalking kOddFirst{8, "ddddvvvvv", false, 0};
constexpr ByWalking kOddLast{7, "dddvvvvv", false, 0};
constexpr ByWalking kAmortize{6, "vddvvvv", false, 0};

// The number list of argument i; "Not enough arguments" (after releasing the list
// given) when there is none.
double* numberList(KelData args, int i, double* release = nullptr) {
  double* list = getValuesFromDataPtr(KvArrayElement(args, i));
  if (!list) {
    std::free(release);
    notEnough();
  }
  return list;
}

// Every date of the list checked; both lists released before a date error.
void checkDates(double* values, double* dates) {
  for (int i = 1; i <= int(dates[0]); ++i)
    if (dates[i] < SS_FIRST_DATE || dates[i] > SS_LAST_DATE) {
      double bad = dates[i];
      std::free(values);
      std::free(dates);
      ssAbortIfBadDate(bad);
      return;  // the lists are gone: nothing more of them is read
    }
}

KelData rounding(KelData args, double (*routine)(double, double)) {
  int n = KvArraySize(args);
  if (n < 1 || n > 2) notEnough();
  for (int i = 0; i < n; ++i)
    if (!ssaddin::given(args, i)) notEnough();
  return result(routine(KvFloatFromArray(args, 0), n == 2 ? KvFloatFromArray(args, 1) : 0));
}

}  // namespace

extern "C" {

void ssAbortIfBadDate(double date) { ssaddin::checkDate(date, SSADateErr); }

// The list comes from the C library's heap and is released with free.
double* getValuesFromDataPtr(KelData value) { return ssaddin::collectNumbers(value, std::calloc); }

#define KV_FIN_HANDLER(name, kinds, how, call) \
  KelData name(KelData args) {                \
    return how(args, kinds, [](const double* a) { return call; }); \
  }

KV_FIN_HANDLER(COUPDAYBS, kCoupon, byPosition, ssCOUPDAYBS(a[0], a[1], a[2], a[3]))
KV_FIN_HANDLER(COUPDAYS, kCoupon, byPosition, ssCOUPDAYS(a[0], a[1], a[2], a[3]))
KV_FIN_HANDLER(COUPDAYSNC, kCoupon, byPosition, ssCOUPDAYSNC(a[0], a[1], a[2], a[3]))
KV_FIN_HANDLER(COUPNCD, kCoupon, byPosition, ssCOUPNCD(a[0], a[1], a[2], a[3]))
KV_FIN_HANDLER(COUPNUM, kCoupon, byPosition, ssCOUPNUM(a[0], a[1], a[2], a[3]))
KV_FIN_HANDLER(COUPPCD, kCoupon, byPosition, ssCOUPPCD(a[0], a[1], a[2], a[3]))
KV_FIN_HANDLER(EFFECT, (ByPosition{2, 2, "vv", -1, 0, 0}), byPosition, ssEFFECT(a[0], a[1]))
KV_FIN_HANDLER(NOMINAL, kTwo, byWalking, ssNOMINAL(a[0], a[1]))
KV_FIN_HANDLER(PRICE, (ByPosition{6, 7, "rrvvvvv", 6, 'n', 0}), byPosition,
               ssPRICE(a[0], a[1], a[2], a[3], a[4], a[5], a[6]))
KV_FIN_HANDLER(YIELD, (ByPosition{6, kMany, "rrvvvvv", 6, 'c', 0}), byPosition,
               ssYIELD(a[0], a[1], a[2], a[3], a[4], a[5], a[6]))
KV_FIN_HANDLER(PRICEDISC, kDiscount, byPosition, ssPRICEDISC(a[0], a[1], a[2], a[3], a[4]))
KV_FIN_HANDLER(RECEIVED, kDiscount, byPosition, ssRECEIVED(a[0], a[1], a[2], a[3], a[4]))
KV_FIN_HANDLER(YIELDDISC, (ByPosition{4, 5, "rrvvv", 4, 'n', 0}), byPosition,
               ssYIELDDISC(a[0], a[1], a[2], a[3], a[4]))
KV_FIN_HANDLER(PRICEMAT, kAtMaturity, byPosition, ssPRICEMAT(a[0], a[1], a[2], a[3], a[4], a[5]))
KV_FIN_HANDLER(YIELDMAT, kAtMaturity, byPosition, ssYIELDMAT(a[0], a[1], a[2], a[3], a[4], a[5]))
KV_FIN_HANDLER(TBILLEQ, (ByPosition{3, 3, "ddv", -1, 0, 0}), byPosition, ssTBILLEQ(a[0], a[1], a[2]))
KV_FIN_HANDLER(TBILLPRICE, kBill, byPosition, ssTBILLPRICE(a[0], a[1], a[2]))
KV_FIN_HANDLER(TBILLYIELD, kBill, byPosition, ssTBILLYIELD(a[0], a[1], a[2]))
KV_FIN_HANDLER(DURATION, kDuration, byPosition, ssDURATION(a[0], a[1], a[2], a[3], a[4], a[5]))
KV_FIN_HANDLER(MDURATION, kDuration, byPosition, ssMDURATION(a[0], a[1], a[2], a[3], a[4], a[5]))
KV_FIN_HANDLER(ACCRINT, (ByPosition{6, 7, "rrrvvvv", 6, 'n', 0}), byPosition,
               ssACCRINT(a[0], a[1], a[2], a[3], a[4], a[5], a[6]))
KV_FIN_HANDLER(CUMIPMT, kLoan, byWalking, ssCUMIPMT(a[0], a[1], a[2], a[3], a[4], a[5]))
KV_FIN_HANDLER(CUMPRINC, kLoan, byWalking, ssCUMPRINC(a[0], a[1], a[2], a[3], a[4], a[5]))
KV_FIN_HANDLER(DB, (ByWalking{4, "vvvvv", true, 12}), byWalking, ssDB(a[0], a[1], a[2], a[3], a[4]))
KV_FIN_HANDLER(DISC, kDiscRate, byWalking, ssDISC(a[0], a[1], a[2], a[3], a[4]))
KV_FIN_HANDLER(INTRATE, kDiscRate, byWalking, ssINTRATE(a[0], a[1], a[2], a[3], a[4]))
KV_FIN_HANDLER(DOLLARDE, kTwo, byWalking, ssDOLLARDE(a[0], a[1]))
KV_FIN_HANDLER(DOLLARFR, kTwo, byWalking, ssDOLLARFR(a[0], a[1]))
KV_FIN_HANDLER(ODDFPRICE, kOddFirst, byWalking,
               ssODDFPRICE(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]))
KV_FIN_HANDLER(ODDFYIELD, kOddFirst, byWalking,
               ssODDFYIELD(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]))
KV_FIN_HANDLER(ODDLPRICE, kOddLast, byWalking, ssODDLPRICE(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]))
KV_FIN_HANDLER(ODDLYIELD, kOddLast, byWalking, ssODDLYIELD(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]))
KV_FIN_HANDLER(FLOOR, kTwo, byWalking, ssFLOOR(a[0], a[1]))
KV_FIN_HANDLER(CEILING, kTwo, byWalking, ssCEILING(a[0], a[1]))
KV_FIN_HANDLER(AMORDEGRC, kAmortize, byWalking, ssAMORDEGRC(a[0], a[1], a[2], a[3], a[4], a[5], a[6]))
KV_FIN_HANDLER(AMORLINC, kAmortize, byWalking, ssAMORLINC(a[0], a[1], a[2], a[3], a[4], a[5], a[6]))
#undef KV_FIN_HANDLER

KelData ROUNDDOWN(KelData args) { return rounding(args, ssROUNDDOWN); }
KelData ROUNDUP(KelData args) { return rounding(args, ssROUNDUP); }

KelData ACCRINTM(KelData args) {
  int n = KvArraySize(args);
  if (n < 4) notEnough();
  if (n > 5) ssaddin::raise(SSATooManyArgs);
  double issue = KvIntFromArray(args, 0), maturity = KvIntFromArray(args, 1);
  ssAbortIfBadDate(issue);
  ssAbortIfBadDate(maturity);
  double rate = KvFloatFromArray(args, 2), par = KvFloatFromArray(args, 3), basis = 0;
  if (rate <= 0 || par <= 0) ssaddin::raise(SSAValueErr);
  if (n == 5) {
    basis = KvFloatFromArray(args, 4);
    if (basis < 0 || basis > 4) ssaddin::raise(SSAValueErr);
  }
  return result(ssACCRINTM(issue, maturity, rate, par, basis));
}

KelData FVSCHEDULE(KelData args) {
  if (KvArraySize(args) != 2) notEnough();
  double principal = KvFloatFromArray(args, 0);
  double* rates = numberList(args, 1);
  double r = ssFVSCHEDULE(principal, rates);
  std::free(rates);
  return result(r);
}

KelData XIRR(KelData args) {
  int n = KvArraySize(args);
  if (n < 2) notEnough();
  double* values = numberList(args, 0);
  double* dates = numberList(args, 1, values);
  double guess = 0.1;
  if (n >= 3) {
    double* g = getValuesFromDataPtr(KvArrayElement(args, 2));
    if (g) guess = g[1];
    std::free(g);
  }
  checkDates(values, dates);
  double r = ssXIRR(values, dates, guess);
  std::free(values);
  std::free(dates);
  return result(r);
}

KelData XNPV(KelData args) {
  if (KvArraySize(args) < 3) notEnough();
  double* rates = numberList(args, 0);
  double rate = rates[1];
  std::free(rates);
  double* values = numberList(args, 1);
  double* dates = numberList(args, 2, values);
  checkDates(values, dates);
  double r = ssXNPV(rate, values, dates);
  std::free(values);
  std::free(dates);
  return result(r);
}

SSAddinFuncEntry* KvGetCallInfo() {
  static const SSAddinFunc funcs[] = {
      {"COUPDAYBS", "COUPDAYBS(settlement, maturity, frequency, basis)", COUPDAYBS},
      {"COUPDAYS", "COUPDAYS(settlement, maturity, frequency, basis)", COUPDAYS},
      {"COUPDAYSNC", "COUPDAYSNC(settlement, maturity, frequency, basis)", COUPDAYSNC},
      {"COUPNCD", "COUPNCD(settlement, maturity, frequency, basis)", COUPNCD},
      {"COUPNUM", "COUPNUM(settlement, maturity, frequency, basis)", COUPNUM},
      {"COUPPCD", "COUPPCD(settlement, maturity, frequency, basis)", COUPPCD},
      {"EFFECT", "EFFECT(nominal_rate, npery)", EFFECT},
      {"PRICE", "PRICE(settlement, maturity, rate, yld, redemption, frequency, basis)", PRICE},
      {"PRICEDISC", "PRICEDISC(settlement, maturity, discount, redemption, basis)", PRICEDISC},
      {"PRICEMAT", "PRICEMAT(settlement, maturity, issue, rate, yld, basis)", PRICEMAT},
      {"RECEIVED", "RECEIVED(settlement, maturity, investment, discount, basis)", RECEIVED},
      {"TBILLEQ", "TBILLEQ(settlement, maturity, discount)", TBILLEQ},
      {"TBILLPRICE", "TBILLPRICE(settlement, maturity, discount)", TBILLPRICE},
      {"TBILLYIELD", "TBILLYIELD(settlement, maturity, pr)", TBILLYIELD},
      {"YIELD", "YIELD(settlement, maturity, rate, pr, redemption, frequency, basis)", YIELD},
      {"DURATION", "DURATION(settlement, maturity, coupon, yld, frequency, basis)", DURATION},
      {"MDURATION", "MDURATION(settlement, maturity, coupon, yld, frequency, basis)", MDURATION},
      {"YIELDDISC", "YIELDDISC(settlement, maturity, pr, redemption, basis)", YIELDDISC},
      {"ACCRINT", "ACCRINT(issue,first_interest, settlement, rate, par, frequency, basis)", ACCRINT},
      {"ACCRINTM", "ACCRINTM(issue,maturity, rate, par, basis)", ACCRINTM},
      {"CUMIPMT", "CUMIPMT(rate, nper, pv, start_period, end_period, type)", CUMIPMT},
      {"CUMPRINC", "CUMPRINC(rate, nper, pv, start_period, end_period, type)", CUMPRINC},
      {"DB", "DB(cost, salvage, life, period, month)", DB},
      {"DISC", "DISC(settlement, maturity, pr, redemption, basis)", DISC},
      {"DOLLARDE", "DOLLARDE(f_dollar, fraction)", DOLLARDE},
      {"DOLLARFR", "DOLLARFR(d_dollar, fraction)", DOLLARFR},
      {"FVSCHEDULE", "FVSCHEDULE(principal, schedule)", FVSCHEDULE},
      {"INTRATE", "INTRATE(settlement, maturity, investment, redemption, basis)", INTRATE},
      {"NOMINAL", "NOMINAL(effect_rate, npery)", NOMINAL},
      {"ODDFPRICE", "ODDFPRICE(settlement, maturity, issue, first_coupon, rate, yld, redemption, frequency, basis)",
       ODDFPRICE},
      {"ODDFYIELD", "ODDFYIELD(settlement, maturity, issue, first_coupon, rate, pr, redemption, frequency, basis)",
       ODDFYIELD},
      {"ODDLPRICE", "ODDLPRICE(settlement, maturity, last_coupon, rate, yld, redemption, frequency, basis)",
       ODDLPRICE},
      {"ODDLYIELD", "ODDLYIELD(settlement, maturity, last_coupon, rate, pr, redemption, frequency, basis)",
       ODDLYIELD},
      {"XIRR", "XIRR(values, dates, guess)", XIRR},
      {"XNPV", "XNPV(rates, values, dates)", XNPV},
      {"YIELDMAT", "YIELDMAT(settlement, maturity, issue, rate, pr, basis)", YIELDMAT},
      {"ROUNDDOWN", "ROUNDDOWN(number, number_digits)", ROUNDDOWN},
      {"ROUNDUP", "ROUNDUP(number, number_digits)", ROUNDUP},
      {"FLOOR", "FLOOR(number, significance)", FLOOR},
      {"CEILING", "CEILING(number, significance)", CEILING},
  };
  static const char* const categories[2] = {"Financial", "Math"};
  ssFinFuncTable = ssaddin::buildTable(funcs, 40, categories, 36, 1);
  return ssFinFuncTable;
}

}  // extern "C"
