// The statistics add-in's descriptive handlers: each takes the argument array and
// returns one value, or raises its error text.
#pragma once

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
