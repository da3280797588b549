// The print job: views of a sheet prepared, cut into pages, scaled and drawn into
// the host's print stream, which the host's print finish turns into the printout;
// and the formula listing, written to a text file instead of a printout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "prtlayout.h"

struct PrintViewEntry {
  std::string viewName;
  int32_t sheet;
};

struct PrintRequest {
  std::vector<PrintViewEntry> views;
  int32_t colorDevice = 1;
  int16_t deviceKind = 0;        // 0: ask the host
  std::string deviceName;
  FontRecord font{0, 255, 0, 0};
  int32_t firstPage = 1, lastPage = 9999;
  int32_t firstAcross = 0, lastAcross = 0;
  int32_t landscape = 0;
  std::string finishText1, finishText2;
  int32_t finishInt1 = 0, finishInt2 = 0;
  int32_t centerHoriz = 0, centerVert = 0, printHeaders = 0;
  std::string rangeText;
  uintptr_t finishArray = 0;
};

// The request for every page of the document's page set-up to the output file.
PrintRequest ssPrintRequestFromSetup(SSX* ctx, const char* outputFile);

// 0 on success; 1 with errorTitle and errorText set; else the status of the print
// stream or of the print finish.
int16_t PrintSS(SSX* ctx, PrintRequest* request);

// A temporary view "zzz1", "zzz2", ... showing only the range (onlyRange) or hiding
// what lies around it, made from the named view in viewName (a sheet prefix is
// dropped; none or an unknown name: the window's view), with the window view's
// titles when asked. viewName receives the new name (room for 1,100 characters).
// The index of the view among the temporary views, -1 without a range.
int PrintRange(SSX* ctx, const Rng* range, const char* rangeText, int onlyRange, char* viewName, int copyTitles,
               int sheet);

// The listing of the first sheet's shown cells to the file; 0, or ErrnoErr's code
// (with the path in the pending error text) when the file cannot be written.
int PrintFormulas(SSX* ctx, const PrintRequest* request, const char* path);
// An n-space line, and up to n characters of a text put into it from a column.
void clear_line(char* line, int n);
void out_field(char* line, const char* text, int column, int n);
