// Macro errors go to the host, which unwinds to the built-in's caller; the call entry
// raises them again in the calling task.
#include "wpkelabort.h"

#include "kvhostsvc.h"

int WPrethrowKelError = 0;

void WpKelAbort(int number, const char* detail, const char* text) {
  WPrethrowKelError = 1;
  KelStrAbort(number, text ? text : "", detail ? detail : "");
}

void WpKelStrAbort(int number, const char* text, const char* detail) { WpKelAbort(number, detail, text); }

void WpKelAbort(WPX*, int status) { WpKelAbort(status, nullptr, nullptr); }
