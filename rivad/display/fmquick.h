// Quick formatting of typing: the few lines around the cursor re-laid on the
// formatter's page and on the display's copy of it and redrawn at once, the rest of
// the page left to idle-time repair. Before an edit the places of the cursor's line
// are recorded (one per page a header, footer or heading row shows it on); after
// it the lines are re-laid from there.
#pragma once

#include <vector>

#include "fmtypes.h"

// One recorded place of the cursor's line.
struct FmQuickLocation {
  int page, rect, urect, line;  // line: the first line to re-lay
  bool inFirstWord;             // the cursor lay in its line's first word
  bool fromPrevLine;            // re-laying starts at the line before the cursor's
  WpLoc start;                  // where re-laying starts, its bead one less (0 stays 0)
};

void FmSetQuickFormatLocation(WPX* wp);
void FmSetQuickFormatInfo(WPX* wp, const FmLine* line, WpLoc cursor, int pageNum, int rectIndex, int urectIndex,
                          int lineIndex);
const std::vector<FmQuickLocation>& FmQuickLocations(WPX* wp);
// Mode 0 after typing, 1 after a new paragraph, 2 after erase-backward.
void FmQuickFormat(WPX* wp, int mode);
// After typing with the incremental switch on: typedCount characters typed, at
// most maxLines re-laid per place; idle-time repair is owed only when the re-laid
// lines changed more than the typing itself.
void FmIncrementalQuickFormat(WPX* wp, int mode, int typedCount, int maxLines);
// 1 when the re-laid line fits its urect.
int FmQuickMakeRoomForLine(WPX* wp, FmLine* line, FmLine* displayLine);
// After a quick format: the dirty marks of the recorded places' rects and urects
// that the re-laid lines made unnecessary are cleared, on the page and its display
// copy, where every line is clean and in place.
void FmQuickAdjustDirty(WPX* wp);
// Marks dirty what comes before the line in the document (the line before it, the
// urect before its urect, or the end of the rect before its rect); 1 when
// something was marked.
int FmDirtyPrecedingData(WPX* wp, FmLine* line);
// Removes the urects and lines whose ranges were invalidated.
void FmRemoveNullData(WPX* wp);
// Idle-time repair of the quick-formatted pages; nonzero when it stopped because
// a host message is waiting.
int FmDoQuickBackGroundWork(WPX* wp);
// Idle-time repair owed; quick formatting happened (the main loop clears it).
bool FmQuickPending(WPX* wp);
bool FmQuickDone(WPX* wp);
void FmClearQuickDone(WPX* wp);
// Whether a host message is waiting (the host's; a test may set it).
extern bool (*FmHostMessageWaiting)(WPX* wp);
