// The graphics module as the sheet's charts reach it: loaded by the host through the
// module's lazy imports, with a window-less graphic holding charts built in the
// graphic's memory, and the module's own functions looked up in the loaded library
// (its graphic table, chart release, macro arrays and writer are its own copies).
// The graphic's record is the module's: only chartgfx.cpp, which includes no sheet
// header, reads it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "chart.h"

struct GE;

struct ChartGraphic {
  void* lib = nullptr;
  GE* ge = nullptr;
  int uid = 0;
  int task;   // each graphic its own task, whose memory ends with it

  ChartGraphic();
  ~ChartGraphic();
  void* sym(const char* name) const;
  void* gloc(size_t n);
  // A chart of the kind with one x and one y axis.
  Chart& addChart(const char* name, int kind);
  void addSeries(const char* chart, const char* name, int seriesType = 0);
  Chart& chartNamed(const char* name);
  ChartGroup& series(const char* chart, const char* name);
  // The series' points as the module's macro arrays give them: "y0,y1,.../type"
  // ("x:" and the x values first when the point has any).
  std::vector<std::string> macroPoints(const char* chart, const char* name);
  // The document as the module writes it.
  std::string written();
};
