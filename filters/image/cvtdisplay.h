// The display a filter opens for font access: the text engine measures with real
// X fonts even when nothing is shown, so the filter's state opens the display the
// host names and sets up the font layer over the suite directory.
#pragma once

#include "cvtdisplayrec.h"

// Status of cvtInitFonts without a display, and when the font layer fails.
constexpr int kCvtNoDisplay = 25617;
constexpr int kCvtNoFonts = 25618;

// Opens the display (once per process: an open one is kept) and sets up the font
// layer: 0, kCvtNoDisplay or kCvtNoFonts.
int cvtInitFonts(CvtDisplay* cvt);
// Sets up the toolkit with ["--display", name] when the host named a display.
void cvt_open_display(CvtDisplay* cvt);
// Appends a copy of text to the allocated list of *count strings, which grows by
// ten entries whenever the count is a multiple of ten.
void geflt_copy_arg_to_arglist(const char* text, int* count, char*** list);
// Marks the display and the font cache closed; the connection itself stays.
void cvt_close_display(CvtDisplay* cvt);
