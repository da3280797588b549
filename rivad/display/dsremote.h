// The remote display client: the requests it sends (checked, then carried out on
// the instance), the cursor and view notices it is sent, one gob as the record the
// client rebuilds it from, and the difference of a gob or a line between the copy
// the client holds and the new layout.
#pragma once

#include "fmtypes.h"
#include "kvvalue.h"

// The remote client's request of that number with its data (taken over and freed):
// 1 for the numbers 2499 to 2520, which are handled; 0 for any other. A request
// whose data has not the kinds and the length the number needs changes nothing.
int WPJavaDidMsg(WPX* wp, int number, KelData data);
// The cursor notice's value ([sequence number, cursor value]) when the cursor
// changed since the last one, else null.
KelData WpPackageCursorForJava(WPX* wp);
// Sends notice 607 when the cursor changed.
void WpSendCursorToJava(WPX* wp);
KelData WpPackageViewPrefsForJava(WPX* wp);
// Fonts the client shows as pictures.
bool WpIsJavaImageFont(const char* face);
// One gob's record (null when it cannot be built).
KelData DsCreateKelGobForJava(WPX* wp, FmGob* gob);
// Null for no change, the integer 1 for the whole gob, else the array of changes.
KelData DsDiffGobForJavaClient(WPX* wp, FmGob* a, FmGob* b, int yShift);
// The line message (notice 625) of the changes from the old line to the new; 1
// when it was sent.
int DjUpdateLine(WPX* wp, FmLine* oldLine, int yShift, FmLine* newLine, int page, int rect, int urect, int line);
// Forgets the picture ids handed out so far: every picture gets a new one.
void DsResetJavaImageCache();
