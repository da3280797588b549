// The attributes a user gave the parts of a chart, carried from the old chart object
// to one rebuilt from the same chart. The rebuilt parts take the chart's own
// attributes until the parts' attributes are kept with the chart.
#include "chart.h"

void copyChartAttrs(GE*, thing*, thing*, int) {}
