// Printing: every page of the document drawn through the screen's own drawing
// code with the scales set to the printer's resolution, into the host's print
// stream, which the host's print finish turns into the printer's language. A merge
// print runs the page pass once per data record inside one job.
#pragma once

#include <cstdint>
#include <string>

#include "dsdraw.h"
#include "fmtypes.h"
#include "kvvalue.h"

struct TmWindowState;

// A print job as the command line or the print macro fills it; printing keeps what
// it changes of the instance in the saved fields and puts it back at the end.
struct WpPrintRequest {
  std::string printer;      // printer name
  std::string outputFile;   // file the finished job is written to
  std::string mergeSource;  // data document of a merge print (empty: no merge)
  std::string setupName;
  std::string deviceType;   // print device type and option (WpSetPrintDevice)
  std::string deviceOption;
  int32_t copies = 1;
  int32_t banner = 0;
  int32_t color = 1;  // colour output (the host's PFSetColordev)
  int32_t change = 0;
  int32_t all = 1;        // every page; else firstPage to lastPage (1-based)
  int32_t firstPage = 1;
  int32_t lastPage = 1;
  KelData options = 0;    // handed to the host with the finished job
  // Saved by WpPrintStart.
  int32_t savedDefDev = 0;
  int32_t savedYScaleDen = 0, savedYScaleNum = 0, savedXScaleDen = 0, savedXScaleNum = 0;
  TmWindowState* savedWindowState = nullptr;
  int32_t savedPrintDevice = 0;
  std::string streamPath;  // the print stream's temporary file
};

// 0 on success, else a status with the failure's texts in DsPrintMessage and
// DsPrintMessageArg.
int16_t WpPrint(WPX* wp, WpPrintRequest* request);
int WpPrintStart(WPX* wp, WpPrintRequest* request);
int WpPrintDoc(WPX* wp, WpPrintRequest* request);
int WpPrintEnd(WPX* wp, WpPrintRequest* request);
void WpResetPrintState(WPX* wp, WpPrintRequest* request);
// Marks the fields that ask to be refreshed before printing out of date.
void WpPrintPrep(WPX* wp);
// The instance's print device for a printer type (an empty type: the default one).
int WpSetPrintDevice(WPX* wp, const char* printerType, const char* printerClass);
// The left edge of the ink on the page, in mils, for the stream's page header.
int DsEffectiveLeftMarginInMilsForSE(WPX* wp, FmPage* fmPage);

// The message and its argument a failed print leaves for the caller's report.
const char* DsPrintMessage(WPX* wp);
const char* DsPrintMessageArg(WPX* wp);

// While the instance prints into an open stream, a drawing record goes to the
// stream (true); otherwise false and the caller keeps it.
bool DsPrintCall(WPX* wp, const DsDrawCall& call);
