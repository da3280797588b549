// The page setup, header and footer and print built-ins: the page setup as its
// 17-element macro array, the header and footer arrays, the manual break list of a
// view, and the print job a macro starts (views, a range over sheets, or a formula
// listing to a file).
#pragma once

#include <string>
#include <vector>

#include "kvvalue.h"
#include "prtjob.h"
#include "ssx.h"

KelData SSKelGetPageSetup(SSX* ctx);                          // 1079
KelData SSKelSetPageSetup(SSX* ctx, KelData setup);           // 1078
KelData SSKelGetHdrsFtrs(SSX* ctx);                           // 1091
KelData SSKelSetHdrsFtrs(SSX* ctx, KelData array);            // 1090
KelData SSKelGetHdrFtrSizes(SSX* ctx);                        // 1115
KelData SSKelPageBreakList(SSX* ctx, KelData view);           // 1021
KelData SSKelPageBreaksToggle(SSX* ctx);                      // 1066
KelData SSKelPrintDoc(SSX* ctx, KelData job, KelData file);   // 1063

// Stores a page setup (margins and size in thousandths of an inch); 1 when the
// page layout shown changed, which marks the page breaks for computing again.
int SSSetPageSetup(SSX* ctx, int landscape, int printHeaders, int32_t left, int32_t right, int32_t top,
                   int32_t bottom, int32_t width, int32_t height, int fit, int pagesWide, int pagesTall,
                   int notBeyond);

// A print array read into a request: its views (a range prints one temporary view
// per sheet, each also listed in temps for the caller to delete), pages, device and
// the job's texts and numbers. With background set, a view text starting with "="
// names the views of a background print. 0; -1 when such a text names no views; or
// the message number of a range text that does not read.
int ssKelReadPrintJob(SSX* ctx, KelData job, bool background, PrintRequest* req,
                      std::vector<PrintViewEntry>* temps);
// A view text split into the view's name and the sheet its prefix names (0 without).
PrintViewEntry ssKelSplitView(SSX* ctx, const std::string& text);
