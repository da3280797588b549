// The names of the chart kinds, series types, point types and trend kinds.
#include "chart.h"

// Pairs the names of chart kinds, series types, point types and trend kinds with their numbers,
// each entry standing at the index equal to its number; kinds 9 and 10 share one name, so that
// name alone cannot tell them apart.
const ChartCode bg_chart_types[kChartKindCount] = {
    {"percent", 0}, {"cat-val", 1},  {"val-val", 2},    {"histogram", 3},  {"spider", 4},     {"strata", 5},
    {"surface", 6}, {"cent-val", 7}, {"neg-strata", 8}, {"val-strata", 9}, {"val-strata", 10},
};

const ChartCode bg_types[kSeriesTypeCount] = {
    {"line", 0},
    {"curve", 1},
    {"bar", 2},
    {"league bar", 3},
    {"custom bar", 4},
    {"bubble", 5},
    {"hlco1", 6},
    {"strata", 7},
    {"pie", 8},
    {"hlco2", 9},
    {"stacked bar", 10},
    {"stacked custom bar", 11},
    {"stacked strata", 12},
    {"hilo1", 13},
    {"hilo2", 14},
    {"trendline", 15},
    {"hlco3", 16},
    {"hilo3", 17},
    {"percentage bar", 18},
    {"percentage strata", 19},
};

// A null point takes the chart's null format as its type when histogram bars are weighed.
const ChartCode bg_datapoint_types[kPointTypeCount] = {
    {"plot", 0}, {"substitute", 1}, {"span", 2}, {"gap", 3}, {"null", 4},
};

const ChartCode bg_trend_types[kTrendKindCount] = {
    {"linear", 0}, {"log10", 1}, {"power", 2}, {"exponential", 3}, {"polynomial", 4}, {"moving avg", 5},
};
