/*
 * Forwards macro aborts to SSBellMsg and copies to KelbCopyFile, whose result returns unchanged.
 */
#include "macrosvc.h"

#include "entrysvc.h"
#include "kvmodules.h"

void SSKelAbort(SSX* ctx, int error, const char* text, KelData) {
  SSBellMsg(ctx, error, text, nullptr);
}

int ssCopyFile(SSX*, const char* source, const char* target) { return KelbCopyFile(source, target); }
