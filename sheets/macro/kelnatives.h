// The package macros whose whole effect is one command of the macro entry, run on the
// interpreter's current spreadsheet task, and the entry itself, as built-ins of the
// host's registry.
#pragma once

#include "kvbuiltins.h"

// How a macro's argument array becomes the command's arguments.
enum SSNativeArgs : int {
  SS_NATIVE_ELEMENTS,  // elements 0 to 4 are arguments 1 to 5
  SS_NATIVE_WHOLE,     // the array is argument 1
  SS_NATIVE_EXPORT,    // [target, group code, others code] -> [target, format, group, others]
  SS_NATIVE_WHOLE_KIND,     // the array with the row's kind put in at kindAt is argument 1
  SS_NATIVE_ELEMENTS_KIND,  // elements as arguments, the kind put in as argument kindAt + 1
  SS_NATIVE_KIND_WHOLE,     // the kind is argument 1 and the array argument 2
  // A chart text set through the chart utilities: format is the sub-code x 10 + the
  // text's place. [object, (axis,) text] -> [sub-code, object, (axis,) texts with
  // the text at its place and the others absent]
  SS_NATIVE_CHART_TEXT,
  // [range text, print array or null] -> [print array with the range text as element 12]
  SS_NATIVE_PRINT_RANGE,
};
struct SSNativeMacro {
  const char* name;
  int code;
  SSNativeArgs args;
  int format;  // the export format of SS_NATIVE_EXPORT, the kind of the _KIND forms
  int kindAt = 0;
};
// The rows, sorted by name.
std::span<const SSNativeMacro> ssNativeMacros();
// Enters KelbSSCall and the macros above into the host's registry (once).
void ssRegisterNativeMacros();
