// The statistics add-in's handlers relating two sets of numbers or testing a
// hypothesis: each takes the argument array and returns one number, or raises its
// error text.
#pragma once

#include "kvvalue.h"

extern "C" {
KelData V_CORREL(KelData args);
KelData V_COVAR(KelData args);
KelData V_PEARSON(KelData args);
KelData V_RSQ(KelData args);
KelData V_SLOPE(KelData args);
KelData V_INTERCEPT(KelData args);
KelData V_STEYX(KelData args);
KelData V_FORCAST(KelData args);
KelData V_FTEST(KelData args);
KelData V_TTEST(KelData args);
KelData V_ZTEST(KelData args);
// Not in the table: the least-squares coefficients, intercept first, as an array.
KelData V_LINEST(KelData args);
}
