// The statistics add-in's descriptive handlers: each takes the argument array and
// returns one value, or raises its error text.
#pragma once

#include <cstdint>

#include "kvvalue.h"

extern "C" {
KelData V_AVEDEV(KelData args);
KelData V_DEVSQ(KelData args);
KelData V_GEOMEAN(KelData args);
KelData V_HARMEAN(KelData args);
KelData V_KURT(KelData args);
KelData V_SKEWNESS(KelData args);
KelData V_MODE(KelData args);
KelData V_LARGE(KelData args);
KelData V_SMALL(KelData args);
KelData V_PERCENTILE(KelData args);
KelData V_QUARTILE(KelData args);
KelData V_PERCENTRANK(KelData args);
KelData V_RANK(KelData args);
KelData V_STANDARDIZE(KelData args);
KelData V_TRIMMEAN(KelData args);
KelData V_AVERAGE(KelData args);
KelData V_MEDIAN(KelData args);
KelData V_STDDEV(KelData args);
KelData V_STDDEVP(KelData args);
KelData V_VARIANCE(KelData args);
}

// FREQUENCY's handler (not exported under its name) and its counting: nb + 1
// counts of the data per interval ending at each bound, the last for the rest; all
// -1 for bounds out of order; null without data; one -1 without bounds. The counts
// come from the task heap.
KelData FREQUENCY(KelData args);
int32_t* ssFREQUENCY(const double* data, const double* bounds, int nd, int nb);
void Error_Freq(int32_t* counts, int nb);
