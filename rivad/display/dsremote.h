// The remote display client: the requests it sends (checked, then carried out on
// the instance), the cursor and view notices it is sent, one gob as the record the
// client rebuilds it from, and the difference of a gob or a line between the copy
// the client holds and the new layout.
#pragma once

#include <vector>

#include "fmtypes.h"
#include "kvvalue.h"

// The client's two built-ins: [page, rect, urect, line] of the line holding the
// location (an index not found stays null), and a page's whole array (a negative
// page number: the first page reaching below top and starting above bottom, in
// pixels), put into the cache; null when there is none.
KelData WpJavaLineOfLoc(WPX* wp, WpLoc loc);
KelData WpJavaFetchPage(WPX* wp, int page, int top, int bottom);
// Attaches a remote client to the instance: from now on it is told of layout
// changes instead of anything being drawn.
void WpJavaAttach(WPX* wp);
// Whether the instance's document was opened read-only, which the client is told
// when a document loads; the application sets it, and without one it is false.
extern bool (*DsReadOnlyHook)(WPX* wp);
// The remote client's request of that number with its data (taken over and freed):
// 1 for the numbers 2499 to 2520, which are handled; 0 for any other. A request
// whose data has not the kinds and the length the number needs changes nothing.
int WPJavaDidMsg(WPX* wp, int number, KelData data);
// A picture the client asks for by its id (the bead a hint): notice 611 with [id,
// bitmap], the bitmap [width, height, pixels] in the picture's shown size, the
// pixels a binary of red, green and blue bytes, rows top first. Nothing for an id
// no picture carries; a picture too big to send says so and sends nothing.
void DsJavaGetGraphic(WPX* wp, int bead, int id);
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
// The whole records the client rebuilds a page from; building a page's array
// marks it as held by the client.
KelData DsCreateKelPageForJava(WPX* wp, FmPage* page);
KelData DsCreateKelRectForJava(WPX* wp, FmRect* rect);
KelData DsCreateKelUrectForJava(WPX* wp, FmURect* urect);
KelData DsCreateKelLineForJava(WPX* wp, FmLine* line);
KelData WpJvUtlLocFromLoc(WpLoc loc);
// Sends a page whole (old page null: notice 604) or what changed from the copy the
// client holds (622 to 626, then 616); nothing for a page the client never got.
void DjUpdatePage(WPX* wp, FmPage* oldPage, FmPage* newPage);
// Sends whole every cached page on the client's view that it does not hold yet.
void DsVerifyJavaClientPages(WPX* wp);
void DjUpdateRect(WPX* wp, FmRect* oldRect, FmRect* newRect, int page, int rect);
void DjUpdateUrect(WPX* wp, FmURect* oldUrect, FmURect* newUrect, int page, int rect, int urect);
// The block move of the lines an insertion pushed down (notice 626): the y shift
// each line of the moved list gets, *first the first moved old line (-1: none).
std::vector<int> DjMoveLines(WPX* wp, FmURect* oldUrect, FmURect* newUrect, int page, int rect, int urect,
                             int* first);
// Forgets the picture ids handed out so far: every picture gets a new one.
void DsResetJavaImageCache();
// The task description the client starts from (notice 14 for a new task, 601 when
// the document is read again): the view options and the task's state flags, the
// page size in pixels (mils, 8500 by 11000 when not set; the height at most 550).
// The title and state are the task's start arguments, passed on as they came.
void WPJavaNotifyNewWPTask(WPX* wp, const char* title, int state, int pageWidth, int pageHeight);
void WPJavaNotifyReload(WPX* wp, const char* title, int state, int pageWidth, int pageHeight);
