// The financial add-in's mathematics: coupon schedules, day counts and accrued
// interest; bond prices, yields and durations; discounted securities, Treasury
// bills and dated cash flows; loan sums, depreciation, rates and rounding. Every
// routine takes plain doubles (dates as serial days) and returns a double, or the
// error number SS_ERROR_NUMBER when an input is invalid; none raises an error.
// Number lists hold their count in element 0 and the numbers after it.
#pragma once

extern "C" {
// Offers the add-in's calculations as functions with C linkage, whose names therefore cannot be
// overloaded. Several come in pairs that undo one another, such as ssPRICE and ssYIELD, ssDISC and
// ssPRICEDISC, ssEFFECT and ssNOMINAL, or ssDOLLARDE and ssDOLLARFR. The coupon routines share one
// set of rules: a frequency of 1, 2 or 4 and a maturity after the settlement. No call depends on
// an earlier one.
double ssCOUPDAYBS(double settlement, double maturity, double frequency, double basis);
double ssCOUPDAYS(double settlement, double maturity, double frequency, double basis);
double ssCOUPDAYSNC(double settlement, double maturity, double frequency, double basis);
double ssCOUPNCD(double settlement, double maturity, double frequency, double basis);
double ssCOUPNUM(double settlement, double maturity, double frequency, double basis);
double ssCOUPPCD(double settlement, double maturity, double frequency, double basis);
// The dates must satisfy issue < settlement <= firstInterest, although the settlement stands third
// in the list.
double ssACCRINT(double issue, double firstInterest, double settlement, double rate, double par,
                 double frequency, double basis);
double ssACCRINTM(double issue, double maturity, double rate, double par, double basis);

double ssPRICE(double settlement, double maturity, double rate, double yld, double redemption,
               double frequency, double basis);
double ssYIELD(double settlement, double maturity, double rate, double pr, double redemption,
               double frequency, double basis);
// The result is in years; coupon and yld are yearly rates given as fractions, 0.08 for 8%.
double ssDURATION(double settlement, double maturity, double coupon, double yld, double frequency,
                  double basis);
double ssMDURATION(double settlement, double maturity, double coupon, double yld, double frequency,
                   double basis);
// Needs issue < settlement < firstCoupon < maturity, with no two of them equal.
double ssODDFPRICE(double settlement, double maturity, double issue, double firstCoupon, double rate,
                   double yld, double redemption, double frequency, double basis);
double ssODDFYIELD(double settlement, double maturity, double issue, double firstCoupon, double rate,
                   double pr, double redemption, double frequency, double basis);
// The last coupon date must lie before the settlement.
double ssODDLPRICE(double settlement, double maturity, double lastCoupon, double rate, double yld,
                   double redemption, double frequency, double basis);
double ssODDLYIELD(double settlement, double maturity, double lastCoupon, double rate, double pr,
                   double redemption, double frequency, double basis);
double ssPRICEMAT(double settlement, double maturity, double issue, double rate, double yld, double basis);
double ssYIELDMAT(double settlement, double maturity, double issue, double rate, double pr, double basis);

double ssDISC(double settlement, double maturity, double pr, double redemption, double basis);
double ssINTRATE(double settlement, double maturity, double investment, double redemption, double basis);
double ssPRICEDISC(double settlement, double maturity, double discount, double redemption, double basis);
double ssRECEIVED(double settlement, double maturity, double investment, double discount, double basis);
double ssYIELDDISC(double settlement, double maturity, double pr, double redemption, double basis);
// The maturity may be at most one calendar year after the settlement. The same day is accepted
// here, while ssTBILLYIELD refuses it.
double ssTBILLPRICE(double settlement, double maturity, double discount);
double ssTBILLYIELD(double settlement, double maturity, double pr);
double ssTBILLEQ(double settlement, double maturity, double discount);
// Both lists must have the same count. dates is not const because its elements are passed to
// x_date by address.
double ssXNPV(double rate, double* values, double* dates);
double ssXIRR(double* values, double* dates, double guess);

// type is 0 for payments at the end of a period and 1 for payments at its start. For a positive pv
// the sum comes back negative.
double ssCUMIPMT(double rate, double nper, double pv, double startPeriod, double endPeriod, double type);
double ssCUMPRINC(double rate, double nper, double pv, double startPeriod, double endPeriod, double type);
// month is the number of months in the first year, 1 to 12.
double ssDB(double cost, double salvage, double life, double period, double month);
double ssEFFECT(double nominalRate, double npery);
double ssNOMINAL(double effectRate, double npery);
double ssFVSCHEDULE(double principal, const double* rates);
double ssDOLLARDE(double dollar, double fraction);
double ssDOLLARFR(double dollar, double fraction);
// A negative digits rounds to the left of the point: -2 works in hundreds.
double ssROUNDDOWN(double number, double digits);
double ssROUNDUP(double number, double digits);
double ssFLOOR(double number, double significance);
double ssCEILING(double number, double significance);
double getIntPrt(double x);
double ssAMORDEGRC(double cost, double purchased, double firstPeriod, double salvage, double period,
                   double rate, double basis);
double ssAMORLINC(double cost, double purchased, double firstPeriod, double salvage, double period,
                  double rate, double basis);
}
