// The font manager library's entries for the host: its function table for the
// class "FontManager" and its exit.
#pragma once

#include "kvvalue.h"
#include "ssaddinentry.h"

extern "C" {
SSAddinFuncEntry* KvGetCallInfo();
// Releases the library's state; the integer -1.
KelData fmgExit();
}
