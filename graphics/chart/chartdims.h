// The axes of a chart by dimension: 0 x, 1 y, 2 z; any other number is x.
#pragma once

#include "chart.h"

namespace chartdims {

inline ChartAxis*& axesOf(Chart* c, int dimension) {
  return dimension == 1 ? c->yAxes : dimension == 2 ? c->zAxes : c->xAxes;
}
inline int32_t& countOf(Chart* c, int dimension) {
  return dimension == 1 ? c->yAxisCount : dimension == 2 ? c->zAxisCount : c->xAxisCount;
}
inline int32_t& axisIndexOf(ChartGroup& g, int dimension) {
  return dimension == 1 ? g.yAxisIndex : dimension == 2 ? g.zAxisIndex : g.xAxisIndex;
}

}  // namespace chartdims
