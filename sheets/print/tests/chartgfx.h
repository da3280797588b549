// The graphics module as the sheet's charts reach it: loaded by the host through the
// module's lazy imports, with a window-less graphic holding charts built in the
// graphic's memory, and the module's own functions looked up in the loaded library
// (its graphic table, chart release, macro arrays and writer are its own copies).
// The graphic's record is the module's: only chartgfx.cpp, which includes no sheet
// header, reads it.
#pragma once

#include <cstddef>
#include <cstdint>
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
  // The document as the module writes it; with rev21 in the older revision-2.1 form.
  std::string written(bool rev21 = false);
  // The native text read into the graphic by the module's codec: 0 or its error.
  int read(char* text, int length);
  // A rectangle on the graphic's current page (a first page made when it has none).
  void addRect(int x1, int y1, int x2, int y2);

  // A window of the graphic on the display, and a chart set up to be built over it
  // (the module's defaults; its frame the window's view), which takes the place of
  // the graphic's charts: false without a window.
  bool openWindow(int width, int height);
  Chart& addDrawnChart(const char* name, int kind);
  // Builds the chart, draws the window and grabs it with xwd, read through netpbm
  // (and kept as a PNG at png): the rows of pixels as 0xRRGGBB, width x height.
  std::vector<unsigned> drawnWindow(const char* chart, const std::string& png, int* width, int* height);
  // A value's page position on a chart axis, as the module maps it.
  int32_t coord(const char* chart, int dimension, double value, int flag = 0);
  // Page units to window pixels at the window's zoom.
  int pixelX(int32_t units) const;
  int pixelY(int32_t units) const;
  bool windowOpen = false;
};
