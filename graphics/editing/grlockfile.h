// The document's file lock, taken as a document is opened and released as it is
// freed or saved under another name.
#pragma once

struct GE;

// Releases the document's file lock when it is held.
void grUnlockFile(GE* ge, const char* path, int readOnly);
// Takes the document's file lock (nothing when it is held already). Asked for the
// lock, the host may answer reading only (another holder has it): *readOnly is set.
// 0 or the host's error.
int grLockFile(GE* ge, const char* path, int lockWanted, int* readOnly);
