// A document of equations for the display and print tests: the quadratic formula,
// a sum with limits and a 2x2 matrix, each on a line of text between lines of text.
#pragma once

#include <string>
#include <vector>

#include "dsgob.h"
#include "layoutfixture.h"
#include "screenfixture.h"

namespace equationdoc {

inline std::string sym(const std::string& chars) { return "<tmpl symbol \"" + chars + "\" >\n"; }
inline std::string group(const std::string& inner) { return "<eqn_begin>\n" + inner + "<eqn_end>\n"; }
inline std::string equation(const std::string& inner) { return "<equation " + group(inner) + ">\n"; }

inline std::string threeEquations() {
  const std::string quadratic =
      equation(sym("x=") + "<tmpl over>\n" +
               group(sym("-b+") + "<tmpl sqrt>\n" + group(sym("b") + "<tmpl sup>\n" + group(sym("2")) + sym("-4ac"))) +
               group(sym("2a")));
  const std::string sum = equation("<tmpl sumupdn>\n" + group(sym("f(i)")) + group(sym("n")) + group(sym("i=1")));
  const std::string matrix = equation("<tmpl matrix matrixRows:2 matrixCols:2>\n" + group(sym("a")) + group(sym("b")) +
                                      group(sym("c")) + group(sym("d")));
  std::string flow;
  for (const std::string& e : {quadratic, sum, matrix})
    flow += para("Text above the equation.") + "<text \"Here: \">\n" + e + "<text \" and after.\">\n<para \"Normal\">\n" +
            para("Text below the equation.");
  return flow;
}

// The window rectangles of every gob of the cached pages, and of the equations.
inline void GobAreas(WPX* wp, std::vector<FmRectangle>* all, std::vector<FmRectangle>* equations) {
  EachCachedGob(wp, [&](FmGob& g) {
    int x, y, w, h;
    DsGetGobClearArea(wp, &g, &x, &y, &w, &h);
    all->push_back({x, y, w, h});
    if (g.kind == FM_EQN) equations->push_back({x, y, w, h});
    return false;
  });
}

}  // namespace equationdoc
