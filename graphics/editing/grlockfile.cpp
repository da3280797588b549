// The document's file lock, taken when the document is opened and released when it
// is closed.
#include "gedoc.h"
#include "grlockfile.h"
#include "kvhostsvc.h"

int grLockFile(GE* ge, const char* path, int lockWanted, int* readOnly) {
  if (ge->fileRec.modFlags & kGeLockHeld) return 0;
  int ro = lockWanted ? *readOnly : 1;
  if (const int code = AFTaskLockFile(path, ge->pid, &ro, 0)) return code;
  if (lockWanted) *readOnly = ro;
  ge->fileRec.modFlags |= kGeLockHeld;
  return 0;
}

void grUnlockFile(GE* ge, const char* path, int readOnly) {
  if (!(ge->fileRec.modFlags & kGeLockHeld)) return;
  if (path) AFTaskUnlockFile(path, ge->pid, readOnly);
  ge->fileRec.modFlags &= uint8_t(~kGeLockHeld);
}
