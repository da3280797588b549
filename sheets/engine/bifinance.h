// The financial built-ins: annuities of the older (payment first) and newer (rate
// first, with future value and timing) generations, discounted cash flows, rates and
// terms, and depreciation. The iterative and depreciation cores are exposed for the
// tests.
#pragma once

#include <cstdint>

#include "ssx.h"

// The internal rate of return of count cash flows, Newton steps from the guess; the
// status is set to 9 when a step cannot be formed.
double ssCalcIRR(SSX* ctx, const double* values, int count, double guess, int16_t* status);
// The double-declining depreciation of one period; status 1 when a power fails, 40
// when a logarithm cannot be formed (a rate of 1 or more).
double FindDDB(SSX* ctx, double cost, double salvage, double life, double period, double factor,
               int16_t* status);
// VDB's depreciation from start to end; the status of an impossible input (9, also
// for a walk of more than ten million periods) or 39.
int ssVDB(SSX* ctx, double cost, double salvage, double life, double start, double end,
          double factor, bool noSwitch, double* out);
// IRATE's rate by goal seeking from the guess; the status or 39.
int ssIRATE(SSX* ctx, double nper, double pmt, double pv, double fv, double type, double guess,
            double* out);
